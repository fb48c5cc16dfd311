"""The window's geometry, title and colours as the test scripts need them, read from the
program's own headers, scene/window_geometry.h and scene/window_appearance.h, so that each
number has one home."""

import ast
import operator
import pathlib
import re

SCENE = pathlib.Path(__file__).resolve().parents[2] / "scene"
GEOMETRY_HEADER = SCENE / "window_geometry.h"
APPEARANCE_HEADER = SCENE / "window_appearance.h"

_INTEGER = re.compile(r"^inline constexpr int32_t (k\w+) = ([^;]+);", re.MULTILINE)
_TEXT = re.compile(r'^inline constexpr char (k\w+)\[\] = "([^"\\]*)";', re.MULTILINE)
_FLOATS = re.compile(r"^inline constexpr float (k\w+)\[3\] = \{([^}]*)\};", re.MULTILINE)
_FLOAT = re.compile(r"^\s*(\d+\.\d*)f\s*$")
# C++ integer arithmetic; its division truncates toward zero.
_OPERATORS = {ast.Add: operator.add, ast.Sub: operator.sub, ast.Mult: operator.mul,
              ast.Div: lambda a, b: int(a / b)}


def _value(node, known, text):
    if isinstance(node, ast.Constant) and type(node.value) is int:
        return node.value
    if isinstance(node, ast.Name) and node.id in known:
        return known[node.id]
    if isinstance(node, ast.BinOp) and type(node.op) in _OPERATORS:
        return _OPERATORS[type(node.op)](_value(node.left, known, text),
                                         _value(node.right, known, text))
    raise ValueError(f"{GEOMETRY_HEADER}: cannot read {text!r}: integers, earlier names and "
                     "+ - * / only")


def _float(text):
    found = _FLOAT.match(text)
    if not found:
        raise ValueError(f"{APPEARANCE_HEADER}: cannot read {text!r}: a plain float literal "
                         "only")
    return float(found.group(1))


def _read_headers():
    known = {}
    for name, text in _INTEGER.findall(GEOMETRY_HEADER.read_text()):
        known[name] = _value(ast.parse(text, mode="eval").body, known, text)
    appearance = APPEARANCE_HEADER.read_text()
    known.update(_TEXT.findall(appearance))
    for name, text in _FLOATS.findall(appearance):
        known[name] = tuple(_float(piece) for piece in text.split(","))
    return known


def _constant(name):
    if name not in _CONSTANTS:
        raise ValueError(f"neither {GEOMETRY_HEADER} nor {APPEARANCE_HEADER} defines {name}")
    return _CONSTANTS[name]


def _stored(colour):
    """A colour as an 8-bit buffer stores it: each channel the nearest of 255 steps."""
    return tuple(round(c * 255) for c in colour)


_CONSTANTS = _read_headers()
WINDOW_WIDTH = _constant("kWindowWidth")
WINDOW_HEIGHT = _constant("kWindowHeight")
SCREEN_OFFSET_X = _constant("kScreenOffsetX")
SCREEN_OFFSET_Y = _constant("kScreenOffsetY")
CLICK_ORIGIN_X = _constant("kClickOriginX")
CLICK_ORIGIN_Y = _constant("kClickOriginY")
TITLE = _constant("kWindowTitle")
BACKGROUND = _stored(_constant("kBackgroundColour"))
OUTLINE = _stored(_constant("kOutlineColour"))


def light_xy(click):
    """The light's x and y after a left-button press at the window pixel click, counted
    from the top left."""
    return click[0] - CLICK_ORIGIN_X, CLICK_ORIGIN_Y - click[1]
