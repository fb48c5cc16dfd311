"""The window's geometry as the test scripts need it, read from the program's own header,
app/window_geometry.h, so the numbers have one home."""

import ast
import operator
import pathlib
import re

HEADER = pathlib.Path(__file__).resolve().parents[2] / "app" / "window_geometry.h"

_DEFINITION = re.compile(r"^inline constexpr int32_t (k\w+) = ([^;]+);", re.MULTILINE)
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
    raise ValueError(f"{HEADER}: cannot read {text!r}: integers, earlier names and + - * / "
                     "only")


def _read_header():
    known = {}
    for name, text in _DEFINITION.findall(HEADER.read_text()):
        known[name] = _value(ast.parse(text, mode="eval").body, known, text)
    return known


def _constant(name):
    if name not in _CONSTANTS:
        raise ValueError(f"{HEADER} defines no {name}")
    return _CONSTANTS[name]


_CONSTANTS = _read_header()
WINDOW_WIDTH = _constant("kWindowWidth")
WINDOW_HEIGHT = _constant("kWindowHeight")
SCREEN_OFFSET_X = _constant("kScreenOffsetX")
SCREEN_OFFSET_Y = _constant("kScreenOffsetY")
CLICK_ORIGIN_X = _constant("kClickOriginX")
CLICK_ORIGIN_Y = _constant("kClickOriginY")


def light_xy(click):
    """The light's x and y after a left-button press at the window pixel click, counted
    from the top left."""
    return click[0] - CLICK_ORIGIN_X, CLICK_ORIGIN_Y - click[1]
