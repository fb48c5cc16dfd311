"""The main run's script: the settings the frames show, as snapshot tool arguments, and the
inputs and frames in order, with what each frame must show, say, save and probe."""

import collections

from tests.e2e.geometry import light_xy
from tests.e2e.window_test import CLICK, SHADER_ORDER


# Canvas pixels the pointer probes (picture coordinates, from the top left): beside the apex,
# where three triangles and, with F2, two outlines write; in the narrow window, where a
# finger probes; after Escape, once no frame comes.
PROBED = (511, 399)


STOPPED_PROBED = (600, 400)


# A frame: the picture the canvas must show (None for the overlay alone), the sentence the
# live region must say after it (None: nothing), the file name of a picture it must save, and
# the canvas pixel whose history the probe panel must show for that picture (ENDED: the
# panel keeps its last history and says that it no longer follows).
Frame = collections.namedtuple("Frame", "picture said saved probe", defaults=(None, None, None))


ENDED = "ended"


# Pictures of the mesh layer, as snapshot tool arguments.
STATES = {"start": []}


STATES.update({f"shader{s}": ["--shader", str(s)] for s in SHADER_ORDER})


STATES.update({
    "material2": ["--material", "2"],
    "outlines": ["--material", "2", "--wireframe"],
    "light": ["--material", "2", "--light", "{},{},1500".format(*light_xy(CLICK))],
})


SHADER_SAID = ["Pixel shader: Normal Map.", "Pixel shader: Light Direction Map.",
               "Pixel shader: Plain.", "Pixel shader: Flat.", "Pixel shader: Gouraud.",
               "Pixel shader: Phong."]  # SPACE after SPACE, from the load value


LIGHT = "Light Position: ({}, {}, {{}}).".format(*light_xy(CLICK))


# The run: inputs and frames. Every frame's overlay is compared, and what the live region
# said after it. Inputs: a key to whatever has the focus (the picture, from the load on), a
# click on the canvas, the mouse moved over a canvas pixel, a button pressed with the mouse,
# Tab or Shift+Tab with the focus then expected on a control (its data-key, or its id), and a
# key to a focused button.
SCRIPT = [("frame", Frame("first")), ("frame", Frame("start"))]


for _shader, _said in zip(SHADER_ORDER, SHADER_SAID):
    # The first frame after SPACE draws the new shader and still names the old one.
    SCRIPT += [("key", "SPACE"), ("frame", Frame(f"shader{_shader}", _said)), ("frame", Frame(None))]


# The pointer probes from "point" on, following the keys; the click moves the light and the
# probe along with the pointer; the first button pressed takes the pointer off the canvas.
SCRIPT += [
    ("key", "TAB"), ("frame", Frame("material2", "Material name: Bronze.")),
    ("point", PROBED), ("frame", Frame("material2", probe=PROBED)),
    ("key", "F2"), ("frame", Frame("outlines", "Wireframe: on.", probe=PROBED)),
    ("key", "F2"), ("frame", Frame("material2", "Wireframe: off.", probe=PROBED)),
    ("click", CLICK), ("frame", Frame("light", LIGHT.format(1500), probe=CLICK)),
    ("key", "a"), ("frame", Frame(None, "Ambient Intensity: 0.3.")),
]


# The buttons, pressed with the mouse one after the other, must show what the same keys
# show: the pictures are the snapshot tool's of those keys, replayed through the window's
# handlers after the run so far. Then SPACE as a key: the keys must still work, and a button
# that kept the focus would take it as a press of its own.
_BUTTON_SAID = ["Light Intensity: 0.8.", "Light Intensity: 0.7.", "Ambient Intensity: 0.2.",
                "Ambient Intensity: 0.3.", LIGHT.format(1495), LIGHT.format(1500),
                "Wireframe: on.", "Wireframe: off.", "Material name: Chrome.",
                "Pixel shader: Normal Map."]


_pressed = ["a"]


for _number, (_name, _said) in enumerate(zip(["O", "L", "Z", "A", "W", "S", "F2", "F2", "TAB",
                                                "SPACE"], _BUTTON_SAID)):
    _pressed.append(_name)
    _state = f"button {_number + 1}, {_name}"
    STATES[_state] = STATES["light"] + ["--keys", " ".join(_pressed)]
    SCRIPT += [("button", _name),
               ("frame", Frame(_state, _said, probe=ENDED if _number == 0 else None))]


def _after(name, *keys):
    """A state of the keys so far and then these."""
    _pressed.extend(keys)
    STATES[name] = STATES["light"] + ["--keys", " ".join(_pressed)]
    return name


SAVED = "prismadel-light-direction-map-chrome.png"


SCRIPT += [("frame", Frame(None)), ("key", "SPACE"),
           ("frame", Frame(_after("key after buttons", "SPACE"), "Pixel shader: Light Direction "
                           "Map.")),
           ("frame", Frame(None)),
           ("button", "save-picture"), ("frame", Frame("key after buttons", saved=SAVED))]


# The keyboard alone: Shift+Tab leaves the picture for the link that skips to the buttons
# after it, Enter there leads to them, and Tab and Shift+Tab move between them, where Space
# and Enter press them; Shift+Tab from the first comes back to the picture, where TAB steps
# the material again. An engine that cannot press a focused control with a key leaves the
# picture for the skip link and the guide's link before it, and comes back.
KEYBOARD = ([("move", ("SHIFT+TAB", "to-controls")), ("move", ("ENTER", "controls"))] +
            [("move", ("TAB", key)) for key in ["A", "Z", "O", "L", "W", "S", "SPACE", "TAB", "F2"]] + [
    ("frame", Frame(None)),
    ("press", ("SPACE", "F2")), ("frame", Frame(_after("focused F2", "F2"), "Wireframe: on.")),
    ("press", ("ENTER", "F2")),
    ("frame", Frame(_after("F2 again", "F2"), "Wireframe: off.")),
    ("move", ("TAB", "Escape")), ("move", ("TAB", "save-picture")), ("frame", Frame(None)),
    ("press", ("ENTER", "save-picture")), ("frame", Frame("F2 again", saved=SAVED)),
    ("move", ("TAB", "probe-mode"))] +
    [("move", ("SHIFT+TAB", key)) for key in ["save-picture", "Escape", "F2", "TAB", "SPACE", "S",
                                              "W", "L", "O", "Z", "A", "prismadel"]] + [
    ("key", "TAB"), ("frame", Frame(_after("last", "TAB"), "Material name: Copper.")),
    ("frame", Frame(None)),
])


KEYBOARD_WITHOUT_PRESSES = [
    ("move", ("SHIFT+TAB", "to-controls")), ("move", ("SHIFT+TAB", "guide-link")),
    ("move", ("TAB", "to-controls")), ("move", ("TAB", "prismadel")),
    ("key", "TAB"), ("frame", Frame("last", "Material name: Copper.")), ("frame", Frame(None)),
]




LAST = "last"


def script_for(engine):
    return SCRIPT + (KEYBOARD if engine.presses_focused_buttons else KEYBOARD_WITHOUT_PRESSES)
