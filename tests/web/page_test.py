"""The page in a real browser engine, Chromium, Firefox ESR or WebKitGTK: serves the built page
on 127.0.0.1, drives it with keys, clicks, taps and its buttons, and compares every frame's
canvas with the snapshot tool's pictures, its overlay with prismadel-hud-replay's lines for
the same events, and its probe panel with the snapshot tool's --probe for the pixel under the
pointer. Along the way it checks what a keyboard alone can reach, what a screen reader is told
(in Chromium from its accessibility tree), the saved picture and the console. Then it takes
the drawing context away and gives it back, stops the page with Escape, takes the context away
once more, and loads the page again in a phone-wide window, where the canvas must fit, a tap
land on the pixel under it (or probe it, in probe mode), the settings read at 11 pixels or
more, and the Escape button stop it. Last come the guide's pages, their structure and what
axe, the accessibility checker, finds there (tests/web/guide_page.py). The server is checked to
hand out the page's own files only.

The page's own frame requests are held back: the test serves a copy of the page whose head
first replaces requestAnimationFrame, so the test runs one frame at a time and reads the canvas
within the same task, before the browser presents and clears it. The same script notes the
keys that reach the page, what its scripts log, what its live region says, and the pictures it
saves."""

import argparse
import base64
import collections
import io
import itertools
import json
import math
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ProcessPoolExecutor

from PIL import Image

from tests.e2e import images
from tests.e2e import window_test  # the desktop window test: its steps and checks
from tests.e2e.geometry import TITLE, WINDOW_HEIGHT, WINDOW_WIDTH, light_xy
from tests.e2e.window_test import BLACK, CLICK, SHADER_ORDER, STEP_TIMEOUT, TestFailed, expect
from tests.web import browsers, guide_page
from tests.web.server_checks import SERVED_LIST, check_server, check_server_holds, start_server

HERE = os.path.dirname(os.path.abspath(__file__))

TIMED_FRAMES = 100
# Viewports, CSS pixels: the main run's, where the picture shows pixel for pixel with its
# overlay; those every load must fit, the whole picture in view; the phones'.
WIDE = (1920, 1080)
VIEWPORTS = [(1920, 1080), (1366, 768), (1280, 1024), (390, 844), (320, 568)]
NARROW, NARROWEST = (390, 844), (320, 568)
BESIDE_FROM = 1280  # the probe panel's first lines beside the picture from this width up
FULL_SIZE = (1600, 1000)  # the picture 1:1 wherever the viewport is at least this
SMALLEST_TEXT = 11  # CSS pixels
# In the narrow window: the canvas pixel a finger taps, on the right half of the pyramid.
TAP_PIXEL = (677, 317)
# Canvas pixels the pointer probes (picture coordinates, from the top left): beside the apex,
# where three triangles and, with F2, two outlines write; in the narrow window, where a
# finger probes; after Escape, once no frame comes.
PROBED = (511, 399)
TAP_PROBED = (450, 420)
STOPPED_PROBED = (600, 400)
# What Emscripten's GL emulation says at every load, on the console as warnings. It cannot be
# turned off without changing Emscripten (the README says so); anything else fails the test.
EMSCRIPTEN_LINES = [
    "WARNING: using emscripten GL emulation. This is a collection of limited workarounds, do "
    "not expect it to work.",
    "WARNING: using emscripten GL immediate mode emulation. This is very limited in what it "
    "supports",
]
# Files of the build folder that the server must not hand out, as paths of the page.
NOT_SERVED = ["CMakeCache.txt", "libprismadel_core.a", "build.ninja", SERVED_LIST, "CMakeFiles/",
              "guide/", "guide/../CMakeCache.txt", "%2e%2e/CMakeLists.txt"]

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
OUTLINED = {"outlines", "button 7, F2", "focused F2"}  # lines may lie a pixel off the snapshot's
LAST = "last"

# Installed before the page's own scripts run.
FRAME_GATE = """
(() => {
  const queue = [];
  let requests = 0;
  window.requestAnimationFrame = (callback) => { queue.push(callback); return ++requests; };
  const keys = [];
  // keyCode as GLUT reads it: some engines name the key of Shift+Tab otherwise than Tab.
  document.addEventListener('keydown', (e) => keys.push(
      [e.keyCode, e.shiftKey, e.defaultPrevented, e.target.id || e.target.tagName]));
  const errors = [], logged = [];
  window.addEventListener('error', (e) => errors.push(String(e.message)));
  window.addEventListener('unhandledrejection', (e) => errors.push(String(e.reason)));
  for (const level of ['error', 'warn', 'info', 'log', 'debug']) {
    const original = console[level];
    console[level] = (...args) => {
      (level === 'error' ? errors : logged).push(args.join(' '));
      original.apply(console, args);
    };
  }
  // What the live region says: each text it is given, once the page is there.
  const said = new MutationObserver(() => {});
  document.addEventListener('DOMContentLoaded', () => said.observe(
      document.getElementById('said'), {childList: true, characterData: true, subtree: true}));
  // A saved picture does not reach the disk: its name and bytes are kept here.
  const saved = [];
  document.addEventListener('click', (e) => {
    const link = e.target.closest && e.target.closest('a[download]');
    if (!link) return;
    e.preventDefault();
    fetch(link.href).then((r) => r.blob()).then((blob) => {
      const reader = new FileReader();
      reader.onload = () => saved.push([link.download, reader.result.split(',')[1]]);
      reader.readAsDataURL(blob);
    });
  }, true);
  window.frameGate = { queue, keys, errors, logged, said, saved, requests: () => requests };
})();
"""

# The probe panel: the window pixel it names, its history's text, and whether that and the
# note that it no longer follows are shown.
PROBE_PANEL = """(() => {
  const panel = document.getElementById('probe');
  const history = document.getElementById('probe-history');
  const text = (id) => document.getElementById(id).textContent;
  return {pixel: [panel.dataset.x, panel.dataset.y].map(Number), text: history.textContent,
          shown: !history.hidden, ended: !document.getElementById('probe-ended').hidden,
          pinned: panel.dataset.pinned === 'true',
          first: [text('probe-pixel'), text('probe-stored'), text('probe-verdict')]};
})"""

# The probe panel's details: each write's heading and notes, the six-shader table's rows
# (name cell, whether marked current, the swatch's colour and the stored text, the notes'
# codes), the diagram's arrows, and each term's line with its swatch's colour.
PROBE_DETAILS = """return (() => {
  const details = document.getElementById('probe-details');
  const swatch = (element) => getComputedStyle(element.querySelector('.swatch')).backgroundColor;
  return {shown: !details.hidden,
          notes: [...document.querySelectorAll('#probe-notes > li')].map((li) =>
              [li.querySelector('b').textContent,
               ...[...li.querySelectorAll('li')].map((note) => note.textContent)]),
          rows: [...document.querySelectorAll('#probe-shaders tr')].slice(1).map((tr) =>
              [tr.cells[0].textContent, tr.getAttribute('aria-current') === 'true',
               swatch(tr.cells[1]), tr.cells[1].textContent, tr.cells[3].textContent]),
          caption: document.querySelector('#probe-shaders caption')?.textContent,
          vectors: [...document.querySelectorAll('#probe-vectors svg [data-vector]')].map(
              (arrow) => arrow.dataset.vector),
          terms: [...document.querySelectorAll('#probe-terms li')].map((li) =>
              [li.textContent, swatch(li)])};
})()"""

# Runs the frames asked for so far, waits for their drawing to finish and reads the canvas
# (top row first, RGB), the overlay, its plain-text copy, what the live region was given, the
# canvas's accessible name, the focused element and the probe panel. arguments[0]: whether
# to read the canvas.
STEP = """
const gate = window.frameGate;
const due = gate.queue.splice(0, gate.queue.length);
const start = performance.now();
for (const callback of due) callback(start);
const canvas = document.getElementById('prismadel');
const gl = canvas.getContext('webgl') || canvas.getContext('webgl2');  // the page's own
const w = canvas.width, h = canvas.height;
const one = new Uint8Array(4);
gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, one);
const ms = performance.now() - start;
let rgb = null;
if (arguments[0]) {
  const rgba = new Uint8Array(4 * w * h);
  gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
  const out = new Uint8Array(3 * w * h);
  for (let row = 0; row < h; ++row) {
    const from = 4 * w * (h - 1 - row), to = 3 * w * row;
    for (let x = 0; x < w; ++x) {
      out[to + 3 * x] = rgba[from + 4 * x];
      out[to + 3 * x + 1] = rgba[from + 4 * x + 1];
      out[to + 3 * x + 2] = rgba[from + 4 * x + 2];
    }
  }
  let text = '';
  for (let i = 0; i < out.length; i += 0x8000) {
    text += String.fromCharCode.apply(null, out.subarray(i, i + 0x8000));
  }
  rgb = btoa(text);
}
const hud = [...document.getElementById('hud').children].map(
    (line) => [line.textContent, line.getAttribute('x'), line.getAttribute('y')]);
const plain = [...document.querySelectorAll('#settings-lines li')].map((li) => li.textContent);
const said = gate.said.takeRecords().filter((r) => r.type === 'childList' && r.addedNodes.length)
    .map((r) => [...r.addedNodes].map((n) => n.textContent).join(''));
const focused = document.activeElement;
return {frames: due.length, ms, width: w, height: h, rgb, hud, plain, said,
        name: canvas.getAttribute('aria-label'),
        focus: focused.dataset.key || focused.id || focused.tagName,
        probe: """ + PROBE_PANEL + """()};
"""

# Where the canvas, the overlay's drawing space, the settings text, the probe panel and the
# buttons lie in the viewport, whether the page is wider than it, and the overlay's display.
LAYOUT = """
const box = (e) => { const r = e.getBoundingClientRect();
                     return [r.left, r.top, r.width, r.height]; };
const hud = document.getElementById('hud');
const m = hud.getScreenCTM();
const root = document.documentElement;
const lines = document.getElementById('probe-lines');
return {viewport: root.clientWidth, height: root.clientHeight,
        overflow: root.scrollWidth - root.clientWidth,
        canvas: box(document.getElementById('prismadel')),
        first: lines.hidden ? null : ['probe-pixel', 'probe-stored', 'probe-verdict'].map(
            (id) => box(document.getElementById(id))),
        hud: getComputedStyle(hud).display === 'none' ? null : [m.e, m.f, m.a, m.d],
        settings: box(document.getElementById('settings')),
        probe: box(document.getElementById('probe')),
        buttons: [...document.querySelectorAll('#controls button')].map(
            (b) => [b.dataset.key || b.id, b.textContent, b.disabled, ...box(b)])};
"""

# The text the page shows a reader where the settings, the key help and the probe are: each
# element's words, font size in CSS pixels, and whether it is shown at all.
TEXT_SIZES = """
const shown = (e) => { const r = e.getBoundingClientRect();
                       return r.width > 1 && r.height > 1 && e.checkVisibility(); };
return [...document.querySelectorAll('#settings-lines li, #controls button, #controls kbd, ' +
                                     '#probe > :not([hidden])')].map(
    (e) => [e.textContent, parseFloat(getComputedStyle(e).fontSize), shown(e)]);
"""

# Starts fetching each path of the page; the answers' statuses land in frameGate.fetched.
FETCH = """
const gate = window.frameGate;
gate.fetched = {};
for (const path of JSON.parse(arguments[0])) {
  fetch(path).then((r) => { gate.fetched[path] = r.status; },
                   (e) => { gate.fetched[path] = String(e); });
}
"""

# The buttons' data-key names and the ids of the save and probe-mode buttons, in the page's
# order.
KEY_BUTTONS = ["A", "Z", "O", "L", "W", "S", "SPACE", "TAB", "F2"]  # those with a help line
BUTTON_KEYS = KEY_BUTTONS + ["Escape", "save-picture", "probe-mode"]


def gated_copy(page_dir, directory, name="page", script=None):
    """The built folder with the frame gate first in the page's head, and the page's script
    replaced where another is given: the served files copied (the server hands out nothing
    that leads out of its folder), the rest of the folder, which it must not hand out, linked."""
    copy = os.path.join(directory, name)
    os.mkdir(copy)
    with open(os.path.join(page_dir, SERVED_LIST)) as f:
        served = f.read().split()
    for entry in served:
        if entry == "prismadel.js" and script is not None:
            with open(os.path.join(copy, entry), "w") as f:
                f.write(script)
        elif entry != "index.html":
            os.makedirs(os.path.dirname(os.path.join(copy, entry)), exist_ok=True)
            shutil.copyfile(os.path.join(page_dir, entry), os.path.join(copy, entry))
    for entry in os.listdir(page_dir):
        if not os.path.lexists(os.path.join(copy, entry)) and entry != "index.html":
            os.symlink(os.path.join(os.path.abspath(page_dir), entry), os.path.join(copy, entry))
    with open(os.path.join(page_dir, "index.html")) as f:
        html_text = f.read()
    expect(html_text.count("<head>") == 1, "the page has no single <head>")
    with open(os.path.join(copy, "index.html"), "w") as f:
        f.write(html_text.replace("<head>", "<head>\n<script>" + FRAME_GATE + "</script>"))
    return copy


def check_fetches(engine, served):
    """From the page: every file the server lists comes, nothing else of the folder does."""
    paths = served + NOT_SERVED
    engine.run(FETCH, json.dumps(paths))
    wait_until(engine, f"return Object.keys(window.frameGate.fetched).length === {len(paths)}",
               "the page's fetches did not all finish")
    fetched = engine.run("return window.frameGate.fetched")
    wrong = {p: s for p, s in fetched.items() if s != (200 if p in served else 404)}
    expect(not wrong, f"from the page, statuses {wrong} (200 for the served files, 404 else)")
    # The engine's console notes each 404, and nothing else.
    other = [m for m in engine.console_messages() or [] if "404" not in m]
    expect(not other, f"the fetches: {engine.name}'s console shows {other}")
    return f"{len(served)} served files 200, {', '.join(NOT_SERVED)} 404"


def replay_event(kind, arg):
    """An entry of SCRIPT as prismadel-hud-replay takes it: a button as its key; None for an
    input that reaches no handler."""
    if kind in ("key", "button") and arg != "save-picture":
        return "key:" + arg
    if kind == "press" and arg[1] in KEY_BUTTONS:
        return "key:" + arg[1]
    if kind == "click":
        return f"click:{arg[0]},{arg[1]}"
    return "frame" if kind == "frame" else None


def script_for(engine):
    return SCRIPT + (KEYBOARD if engine.presses_focused_buttons else KEYBOARD_WITHOUT_PRESSES)


def replay_hud(tool, script):
    events = [e for e in (replay_event(kind, arg) for kind, arg in script) if e]
    out = subprocess.run([tool, *events], check=True, capture_output=True, text=True).stdout
    frames = []
    for line in out.splitlines():
        if line.startswith("frame "):
            frames.append([])
        else:
            x, y, text = line.split(" ", 2)
            frames[-1].append((text, float(x), float(y)))
    return frames


def check_hud(result, expected, what):
    shown, height = result["hud"], result["height"]
    expect(len(shown) == len(expected) == 20, f"{what}: {len(shown)} overlay lines")
    for i, ((text, x, y), (want, wx, wy)) in enumerate(zip(shown, expected)):
        expect(text == want, f"{what}: overlay line {i + 1} reads {text!r}, not {want!r}")
        expect((float(x), float(y)) == (wx, height - wy),
               f"{what}: overlay line {i + 1} at ({x}, {y}), not ({wx}, {height - wy})")
    expect(result["plain"] == [text for text, _, _ in expected],
           f"{what}: the settings as text read {result['plain']}")


def wait_until(engine, script, what):
    deadline = time.monotonic() + STEP_TIMEOUT
    while not engine.run(script):
        if time.monotonic() > deadline:
            raise TestFailed(f"{what} within {STEP_TIMEOUT:.0f} s")
        time.sleep(0.002)


def step(engine, read):
    wait_until(engine, "return window.frameGate.queue.length", "the page asked for no frame")
    result = engine.run(STEP, read)
    if read:
        rgb = base64.b64decode(result["rgb"])
        result["picture"] = images.Picture(result["width"], result["height"], bytearray(rgb))
    return result


def check_frame(name, result, expected, what):
    """The canvas of one frame against the snapshot of its settings."""
    picture, want = result["picture"], expected[name]
    if name in OUTLINED:
        ok, detail = window_test.outlines_show(want)(picture)
    else:
        ok, detail = window_test.mesh_matches(want)(picture)
    expect(ok, f"{what}: {detail}")


def check_whole_canvas(result, want, what):
    """Background and mesh: the blue of every frame after the first, the mesh as the
    snapshot's."""
    bad = images.mismatches(result["picture"], want.picture, range(WINDOW_WIDTH * WINDOW_HEIGHT))
    expect(not bad, f"{what}: {len(bad)} pixels differ by more than 1: "
           + images.describe(result["picture"], bad))


def check_saved(engine, name, result, what):
    """The picture saved after the frame: its name, and the canvas's pixels exactly."""
    wait_until(engine, "return window.frameGate.saved.length", f"{what}: no picture saved")
    saved = engine.run("return window.frameGate.saved.splice(0)")
    expect(len(saved) == 1, f"{what}: {len(saved)} pictures saved at once")
    file_name, data = saved[0]
    expect(file_name == name, f"{what}: saved as {file_name!r}, not {name!r}")
    png = base64.b64decode(data)
    with Image.open(io.BytesIO(png)) as image:
        expect(image.format == "PNG" and image.size == (WINDOW_WIDTH, WINDOW_HEIGHT),
               f"{what}: saved a {image.format} of {image.size}")
        rgba = image.convert("RGBA")
        opaque = rgba.getextrema()[3] == (255, 255)
        rgb = rgba.convert("RGB").tobytes()
    expect(opaque, f"{what}: the saved picture is not opaque")
    bad = [i for i in range(WINDOW_WIDTH * WINDOW_HEIGHT)
           if rgb[3 * i:3 * i + 3] != result["picture"].rgb[3 * i:3 * i + 3]]
    expect(not bad, f"{what}: {len(bad)} pixels of the saved picture differ from the canvas: "
           + images.describe(result["picture"], bad))
    return png


def png_texts(png):
    """The tEXt chunks of a PNG file, keyword to text."""
    texts, at = {}, 8
    while at + 12 <= len(png):
        length = int.from_bytes(png[at:at + 4], "big")
        if png[at + 4:at + 8] == b"tEXt":
            keyword, text = png[at + 8:at + 8 + length].split(b"\0", 1)
            texts[keyword.decode("latin-1")] = text.decode("latin-1")
        at += 12 + length
    return texts


def probe_text(snapshot, argv, pixel):
    """What the snapshot tool prints as the history of the picture pixel under argv."""
    return subprocess.run([snapshot, *argv, "--probe", f"{pixel[0]},{pixel[1]}"], check=True,
                          capture_output=True, text=True).stdout


def check_probe(panel, want, pixel, picture, what, pinned=False):
    """The probe panel shows the history the snapshot tool gave for the picture pixel, names
    its window pixel, says whether it is pinned and follows; its first lines are the
    history's pixel, stored colour and a verdict. With the canvas where it is exact (no
    outline), the stored colour in the history is the canvas's there."""
    window = [pixel[0], WINDOW_HEIGHT - 1 - pixel[1]]
    expect(panel["shown"] and not panel["ended"] and panel["pixel"] == window and
           panel["pinned"] == pinned,
           f"{what}: the probe panel names window pixel {panel['pixel']} (shown "
           f"{panel['shown']}, ended {panel['ended']}, pinned {panel['pinned']}), not "
           f"{window} for picture pixel {pixel} (pinned {pinned})")
    if panel["text"] != want:
        lines = itertools.zip_longest(panel["text"].splitlines(True), want.splitlines(True))
        line, wanted = next((a, b) for a, b in lines if a != b)
        raise TestFailed(f"{what}: the probe panel reads {line!r}, where the snapshot tool "
                         f"says {wanted!r}")
    said = next(line for line in want.splitlines() if line.startswith("Stored"))
    stored = said[len("Stored "):said.index(")") + 1]
    expect(panel["first"][:2] == [want.splitlines()[0], stored] and panel["first"][2],
           f"{what}: the panel's first lines read {panel['first']}")
    if picture is not None:
        stored = "Stored ({}, {}, {})".format(*picture.pixel(*pixel))
        expect(said.startswith(stored), f"{what}: the history says {said!r}, the canvas there "
               f"is {stored}")
    return said


def check_probe_details(engine, snapshot, argv, pixel, what):
    """Under its first lines the panel gives each write's notes, the pixel under all six
    shaders with the current one marked and a swatch of each stored colour, the vectors'
    diagram, and each term of each point with a swatch: all as the snapshot tool's
    --probe-shaders all says."""
    details = engine.run(PROBE_DETAILS)
    shaders = [json.loads(line) for line in subprocess.run(
        [snapshot, *argv, "--probe", f"{pixel[0]},{pixel[1]}", "--probe-shaders", "all",
         "--probe-format", "json"], check=True, capture_output=True, text=True).stdout.splitlines()]
    current = json.loads(subprocess.run(
        [snapshot, *argv, "--probe", f"{pixel[0]},{pixel[1]}", "--probe-format", "json"],
        check=True, capture_output=True, text=True).stdout)
    expect(details["shown"] and details["caption"], f"{what}: the details {details}")
    notes = [[f"Write {i + 1}, {'a point' if w['kind'] == 'point' else 'the outline'} of "
              f"triangle {w['triangle']}", *[n["text"] for n in w["notes"]]]
             for i, w in enumerate(current["writes"])]
    expect(details["notes"] == notes, f"{what}: the notes read {details['notes']}, not {notes}")
    rows = []
    for probe in shaders:
        marked = probe["shader"] == current["shader"]
        stored = "({}, {}, {})".format(*probe["stored"])
        last = probe["writes"][-1]["notes"] if probe["writes"] else []
        rows.append([probe["shader"] + (" (current)" if marked else ""), marked,
                     "rgb" + stored, stored, ", ".join(n["code"] for n in last) or "-"])
    expect(details["rows"] == rows, f"{what}: the shaders' table reads {details['rows']}, "
           f"not {rows}")
    arrows = {"Phong": ["N", "L", "R", "V"], "Gouraud": ["N", "L"],
              "Light Direction Map": ["N", "L"]}.get(current["shader"], [])
    expect(details["vectors"] == arrows, f"{what}: the diagram's arrows {details['vectors']}")
    points = [w for w in current["writes"] if w["kind"] == "point"]
    expect(len(details["terms"]) == sum(len(w) for w in [
        [k for k in ("diffuse", "ambient", "specular") if k in p] + ["colour"] for p in points]),
           f"{what}: the terms {details['terms']}")
    last = details["terms"][-1] if details["terms"] else ["", ""]
    stored = "({}, {}, {})".format(*current["stored"])
    expect(not points or (last[0].endswith(f"stored as {stored}") and last[1] == "rgb" + stored),
           f"{what}: the last colour {last}, not stored as {stored}")
    return f"{len(rows)} shaders, {len(arrows)} arrows, {len(details['terms'])} swatched terms"


def canvas_point(layout, pixel):
    """A point of the viewport, whole CSS pixels, over the given canvas pixel of a canvas
    shown pixel for pixel."""
    left, top = layout["canvas"][:2]
    return math.ceil(left) + pixel[0], math.ceil(top) + pixel[1]


def pixel_under(point, canvas):
    """The canvas pixel under a point of the viewport, the canvas at (left, top, width,
    height) there, worked out as Emscripten does."""
    left, top, width, height = canvas
    return (int((point[0] - left) * (WINDOW_WIDTH / width)),
            int((point[1] - top) * (WINDOW_HEIGHT / height)))


def tap_point(layout, pixel):
    """A point of the viewport, whole CSS pixels, that lies on the given canvas pixel or
    next to it, and well inside the one it lies on."""
    left, top, width, height = layout["canvas"]
    scale = width / WINDOW_WIDTH
    for dx in (0, 1, -1):
        for dy in (0, 1, -1):
            point = (round(left + (pixel[0] + 0.5) * scale) + dx,
                     round(top + (pixel[1] + 0.5) * scale) + dy)
            x = (point[0] - left) / scale
            y = (point[1] - top) / scale
            if all(0.1 < v - math.floor(v) < 0.9 for v in (x, y)):
                return point
    raise TestFailed(f"no point well inside a canvas pixel near {pixel}")


def button_point(engine, key):
    """The middle of a button's box, in whole CSS pixels of the viewport, scrolled into view
    if it is not."""
    engine.run("const b = [...document.querySelectorAll('#controls button')].find("
               "(b) => (b.dataset.key || b.id) === arguments[0]);"
               "const r = b.getBoundingClientRect();"
               "if (r.top < 0 || r.bottom > innerHeight) b.scrollIntoView({block: 'center'});", key)
    for name, _, _, left, top, width, height in engine.run(LAYOUT)["buttons"]:
        if name == key:
            return int(left + width / 2), int(top + height / 2)
    raise TestFailed(f"no button {key!r}")


def element_point(engine, element_id):
    """The middle of an element's box, in whole CSS pixels of the viewport."""
    left, top, width, height = engine.run(
        "const r = document.getElementById(arguments[0]).getBoundingClientRect();"
        "return [r.left, r.top, r.width, r.height]", element_id)
    return int(left + width / 2), int(top + height / 2)


def set_viewport(engine, width, height):
    """Sizes the viewport, correcting for the browser's frame where the engine sizes its
    window; returns the size it got, which a screen may keep smaller. A window takes its new
    size a little after it is asked to."""
    def settled(want):
        deadline = time.monotonic() + 2
        inner = engine.run("return [innerWidth, innerHeight]")
        while inner != want and time.monotonic() < deadline:
            time.sleep(0.05)
            inner = engine.run("return [innerWidth, innerHeight]")
        return inner

    engine.set_width(width, height)
    inner = settled([width, height])
    if inner != [width, height]:
        engine.set_width(2 * width - inner[0], 2 * height - inner[1])
        inner = settled([width, height])
    return tuple(inner)


def check_layout(engine, viewport, what):
    """At load, without scrolling: the whole canvas in view, keeping its aspect, 1:1 where
    the viewport is large enough, with the overlay on it only then; scaled, the overlay gives
    way to the settings as text under it. From BESIDE_FROM pixels wide up the probe panel's
    first lines (when shown) lie beside the canvas and in view; narrower, the panel lies
    below it and the key buttons come right under the picture, in a grid. The buttons, all
    there, fit the width."""
    layout = engine.run(LAYOUT)
    width, height = viewport
    shown_width, shown_height = layout["viewport"], layout["height"]
    left, top, canvas_width, canvas_height = layout["canvas"]
    # The viewport may be narrower than the window by a scroll bar.
    expect(width - 20 <= shown_width <= width and shown_height <= height,
           f"{what}: the viewport is {shown_width} x {shown_height}")
    expect(layout["overflow"] <= 0, f"{what}: the page is {layout['overflow']} pixels wider "
           "than the viewport")
    # Engines lay boxes out in fractions of a pixel: Firefox in sixtieths.
    expect(left >= 0 and top >= 0 and left + canvas_width <= shown_width + 0.05 and
           top + canvas_height <= shown_height + 0.05 and
           abs(canvas_height - canvas_width * WINDOW_HEIGHT / WINDOW_WIDTH) < 0.05,
           f"{what}: the canvas at {layout['canvas']}, not whole in a {shown_width} x "
           f"{shown_height} viewport")
    full = width >= FULL_SIZE[0] and height >= FULL_SIZE[1]
    expect(canvas_width == WINDOW_WIDTH or not full,
           f"{what}: the canvas is {canvas_width} wide, not 1:1, in a viewport of {viewport}")
    if layout["hud"] is None:
        expect(not full, f"{what}: no overlay on the canvas shown 1:1")
        expect(layout["settings"][1] >= top + canvas_height and layout["settings"][3] > 100,
               f"{what}: the settings as text at {layout['settings']}, not under the canvas")
    else:
        expect(canvas_width == WINDOW_WIDTH and
               all(abs(a - b) < 1e-3 for a, b in zip(layout["hud"], [left, top, 1, 1])),
               f"{what}: the overlay's drawing space maps (x, y) to (e + a x, f + d y) with "
               f"e, f, a, d = {layout['hud']}, not {left}, {top}, 1, 1")
    p_left, p_top, p_width, p_height = layout["probe"]
    buttons = layout["buttons"]
    if width >= BESIDE_FROM:
        expect(p_left >= left + canvas_width and p_left + p_width <= shown_width,
               f"{what}: the probe panel at {layout['probe']}, not beside the canvas at "
               f"{layout['canvas']} within the viewport")
        for box in layout["first"] or []:
            expect(box[0] >= left + canvas_width and box[1] >= 0 and
                   box[1] + box[3] <= shown_height,
                   f"{what}: a first line of the probe panel at {box}, not beside the canvas "
                   f"at {layout['canvas']} and in view")
    else:
        expect(p_top >= top + canvas_height and p_left >= 0 and p_left + p_width <= shown_width,
               f"{what}: the probe panel at {layout['probe']}, not below the canvas at "
               f"{layout['canvas']}")
        keys = [b for b in buttons if b[0] in KEY_BUTTONS]
        expect(all(b[4] >= top + canvas_height for b in keys) and
               len({round(b[4]) for b in keys}) < len(keys),
               f"{what}: the key buttons at {[b[3:] for b in keys]}, not in a grid under the "
               f"canvas")
    expect([b[0] for b in buttons] == BUTTON_KEYS,
           f"{what}: buttons {[b[0] for b in buttons]}, not {BUTTON_KEYS}")
    outside = [b[0] for b in buttons if b[3] < 0 or b[3] + b[5] > shown_width]
    expect(not outside, f"{what}: buttons {outside} reach past the viewport")
    return layout


def check_text_sizes(engine, what):
    """Every line of the settings and the key help, every button, and the probe panel's text
    shown read at 11 CSS pixels or more; returns the smallest size."""
    texts = engine.run(TEXT_SIZES)
    expect(len(texts) > 20, f"{what}: {len(texts)} texts of settings and buttons")
    small = [(text, size) for text, size, shown in texts if size < SMALLEST_TEXT or not shown]
    expect(not small, f"{what}: texts hidden or under {SMALLEST_TEXT} pixels: {small[:3]}")
    return min(size for _, size, _ in texts)


def check_labels(layout, help_lines, what):
    """Each key button reads its key and what the key does, as the overlay's key help says it;
    Escape, which has no help line, says that it stops the page. (The last two buttons are
    the save button and the probe mode's.)"""
    does = {"Escape": "Stop"}
    for text, _, _ in help_lines:
        does[text.split()[0]] = text.split("= ", 1)[1].rstrip(": ")
    for key, label, *_ in layout["buttons"][:-2]:
        want = f"{key} {does.get(key)}"
        expect(" ".join(label.split()) == want, f"{what}: button {key} reads {label!r}, not "
               f"{want!r}")
    return [" ".join(b[1].split()) for b in layout["buttons"]]


def check_console(engine, what):
    """The page's scripts raised and logged nothing but Emscripten's lines, and the engine's
    own console, where it can be read, shows nothing else either."""
    errors = engine.run("return window.frameGate.errors")
    expect(not errors, f"{what}: the page's scripts raised or logged errors: {errors}")
    logged = [line for line in engine.run("return window.frameGate.logged")
              if line not in EMSCRIPTEN_LINES]
    expect(not logged, f"{what}: the page's scripts logged {logged}")
    messages = engine.console_messages()
    if messages is None:
        return "nothing but Emscripten's lines from the page's scripts (the engine's own " \
               "console cannot be read)"
    other = [m for m in messages if not any(line in m for line in EMSCRIPTEN_LINES)]
    expect(not other, f"{what}: {engine.name}'s console shows {other}")
    return "nothing but Emscripten's lines"


def check_accessibility(engine, name, said, lines, what):
    """Chromium's accessibility tree: the picture an image with its name, the live region's
    words, a heading and a main landmark, and the settings once as text without the overlay's
    padding; None where the engine's tree cannot be read."""
    nodes = engine.accessibility_tree()
    if nodes is None:
        return None
    nodes = [n for n in nodes if not n.get("ignored")]
    by_id = {n["nodeId"]: n for n in nodes}

    def value(node, key):
        return node.get(key, {}).get("value")

    def text(node):
        own = value(node, "name") if value(node, "role") in ("StaticText", "text") else ""
        return (own or "") + "".join(text(by_id[c]) for c in node.get("childIds", [])
                                     if c in by_id)

    images_named = [value(n, "name") for n in nodes if value(n, "role") in ("image", "img")]
    # Besides the picture, at most the probe panel's diagram of the vectors, named for them.
    diagrams = images_named[1:]
    expect(images_named[:1] == [name] and len(diagrams) <= 1 and
           all(" vectors at picture pixel " in d or d.startswith("No vectors at ")
               for d in diagrams),
           f"{what}: images in the tree named {images_named}, not [{name!r}] and at most the "
           f"probe's diagram")
    live = [n for n in nodes if any(p["name"] == "live" and p["value"]["value"] == "polite"
                                    for p in n.get("properties", []))]
    live_roots = [n for n in live if n.get("parentId") not in {m["nodeId"] for m in live}]
    expect(len(live_roots) == 1 and text(live_roots[0]) == said,
           f"{what}: polite live regions say {[text(n) for n in live_roots]}, not [{said!r}]")
    roles = [value(n, "role") for n in nodes]
    headings = [value(n, "name") for n in nodes if value(n, "role") == "heading"]
    expect("main" in roles and headings[:1] == ["Prismadel"] and "Pixel probe" in headings,
           f"{what}: landmarks and headings {roles.count('main')} main, {headings}")
    words = [value(n, "name") or "" for n in nodes if value(n, "role") in ("StaticText", "text")]
    for line in lines:
        plain = " ".join(line.split())
        count = sum(w.strip() == plain for w in words)
        expect(count == 1, f"{what}: the line {plain!r} is in the tree {count} times")
    # The probe's history keeps its indents.
    history = engine.run("return document.getElementById('probe-history').textContent")
    padded = [w for w in words if "  " in w.strip() and w.strip() not in history]
    expect(not padded, f"{what}: text with the overlay's padding in the tree: {padded[:2]}")
    return f"the image named {name!r}, the live region saying {said!r}"


def lose_context(engine):
    """Takes the drawing context away through WEBGL_lose_context; the page must prevent the
    default, stop asking for frames and say so."""
    engine.run("""
        const canvas = document.getElementById('prismadel');
        const gl = canvas.getContext('webgl') || canvas.getContext('webgl2');
        const gate = window.frameGate;
        if (!gate.lose) {
          gate.lose = gl.getExtension('WEBGL_lose_context');
          canvas.addEventListener('webglcontextlost', (e) => gate.lost.push(e.defaultPrevented));
        }
        gate.lost = [];  // whether the page prevented the default, as it must
        gate.lose.loseContext();""")
    notice = "return !document.getElementById('context-lost').hidden"
    wait_until(engine, notice, "no notice of the lost context")
    expect(engine.run("return window.frameGate.lost") == [True],
           "the page did not prevent the default of webglcontextlost, so the browser may "
           "never give the context back")
    if engine.run("return window.frameGate.queue.length"):
        step(engine, False)  # asked for before the loss, it draws into nothing
    expect_no_frames(engine, "without a context")
    text = engine.run("return document.getElementById('context-lost').textContent")
    expect("reload" in text, f"the notice of the lost context says nothing to do: {text!r}")
    return text


def restore_context(engine):
    engine.run("window.frameGate.lose.restoreContext()")
    wait_until(engine, "return document.getElementById('context-lost').hidden",
               "the notice stays once the context is back")


def expect_nothing_saved(engine, what):
    time.sleep(0.3)  # a save's encoding and reading back take a moment
    saved = engine.run("return window.frameGate.saved.length")
    expect(saved == 0, f"{what}: {saved} picture(s) saved")


def expect_no_frames(engine, what):
    asked = engine.run("return window.frameGate.requests()")
    time.sleep(0.5)
    later = engine.run("return window.frameGate.requests()")
    expect(later == asked, f"{later - asked} frames asked for in the 0.5 s {what}")


GL_TABLES = "return Module.glTablesInUse()"
CONTEXT_CYCLES = 50


def lose_and_restore(engine, expected, last_hud, note):
    """While the frames run: they stop with the context and carry on when it is back; after
    many losses nothing of the lost contexts is left in Emscripten's GL tables."""
    before = engine.run(GL_TABLES)
    lose_context(engine)  # sets up the extension and the page's watch
    restore_context(engine)
    step(engine, False)
    for _ in range(CONTEXT_CYCLES - 2):
        engine.run("window.frameGate.lose.loseContext()")
        wait_until(engine, "return !document.getElementById('context-lost').hidden",
                   "no notice of the lost context")
        restore_context(engine)
        step(engine, False)
    # "Save the picture" pressed just before the loss, and again while the context is lost:
    # the frame drawn into the lost context and the black one after the restore are not
    # saved; the next whole frame is, with the command that draws it.
    _, command = engine.run(SHARE)
    words = shlex.split(command)
    name = os.path.basename(words[words.index("-o") + 1])
    engine.run(SAVE)
    text = lose_context(engine)
    note(f"context lost: frames stopped, the page says {' '.join(text.split())!r}; "
         f"console: {check_console(engine, 'the context lost')}")
    engine.run(SAVE)
    waiting = engine.run("return document.getElementById('said').textContent")
    expect("once the browser gives the drawing context back" in waiting,
           f"Save pressed while the context is lost: the page says {waiting!r}")
    expect_nothing_saved(engine, "Save pressed around the loss, with no context")
    restore_context(engine)
    # The first frame is cleared to black, as at start-up; then the whole canvas as before.
    for number, whole in ((1, False), (2, True)):
        what = f"frame {number} after the context came back"
        result = step(engine, True)
        check_hud(result, last_hud, what)
        if whole:
            check_whole_canvas(result, expected[LAST], what)
            texts = png_texts(check_saved(engine, name, result, what))
            expect(texts == {"Comment": command, "Software": "Prismadel"},
                   f"{what}: the saved picture says {texts}")
        else:
            check_frame(LAST, result, expected, what)
            expect_nothing_saved(engine, what)
    note(f"Save pressed before the loss and while the context was lost: nothing saved until "
         f"the second frame after the restore, then {name}, the canvas's pixels exactly, its "
         f"Comment {command!r}")
    after = engine.run(GL_TABLES)
    expect(after == before and after["contexts"] == 1,
           f"after {CONTEXT_CYCLES} losses of the context Emscripten's GL tables hold {after}, "
           f"where they held {before}")
    note(f"context restored: the frames carry on with the same settings, the mesh as the "
         f"snapshot, then the whole canvas; after {CONTEXT_CYCLES} losses the GL tables hold "
         f"{after}, as before")


def lose_and_restore_stopped(engine, expected, last_hud, note):
    """After Escape: given back, the context gets the last picture once more, as it was, and
    the page still says how to start again."""
    lose_context(engine)
    restore_context(engine)
    result = step(engine, True)
    what = "the frame after the context came back, stopped"
    expect(result["frames"] == 1, f"{what}: {result['frames']} frames")
    check_hud(result, last_hud, what)
    check_whole_canvas(result, expected[LAST], what)
    expect_no_frames(engine, "after it")
    stopped = engine.run("return !document.getElementById('stopped').hidden")
    expect(stopped, f"{what}: the page no longer says that Escape stopped it")
    note("stopped, the context lost and given back: the last picture drawn once more, whole "
         "canvas as before, the stopped notice kept, no further frame")


STOPPED_SAID = "Escape stopped Prismadel. Start again restarts it from its load values."


def check_stopped(engine, what):
    """After Escape: the notice is in view with the button that starts again, which has the
    focus, the live region says so, the buttons are off, no frame comes."""
    wait_until(engine, "return !document.getElementById('stopped').hidden",
               f"{what}: no notice")
    text = " ".join(engine.run("return document.getElementById('stopped').textContent").split())
    expect("Start again" in text, f"{what}: the notice reads {text!r}")
    notice = engine.run("const r = document.getElementById('stopped').getBoundingClientRect();"
                        "return [r.top, r.bottom, innerHeight]")
    expect(0 <= notice[0] and notice[1] <= notice[2], f"{what}: the notice at {notice[:2]}, "
           f"out of a viewport {notice[2]} high")
    focus = engine.run("return document.activeElement.id")
    expect(focus == "start-again", f"{what}: the focus is on {focus!r}, not the button that "
           "starts again")
    said = engine.run("return document.getElementById('said').textContent")
    expect(said == STOPPED_SAID, f"{what}: the live region says {said!r}")
    if engine.run("return window.frameGate.queue.length"):
        step(engine, False)  # a frame asked for before Escape may still run
    expect_no_frames(engine, f"after {what}")
    enabled = [b[0] for b in engine.run(LAYOUT)["buttons"] if not b[2]]
    expect(not enabled, f"{what}: buttons {enabled} still enabled")
    return text


def send(engine, key):
    """A key, or SHIFT+ a key, as WebDriver names them."""
    if key.startswith("SHIFT+"):
        engine.chord(browsers.KEYS["SHIFT"], browsers.KEYS[key[len("SHIFT+"):]])
    else:
        engine.keys([browsers.KEYS.get(key, key)])


def run_frame(engine, frame, number, hud, expected, note):
    """Steps one frame and checks its canvas, overlay, live region and saved picture."""
    what = f"frame {number} ({frame.picture or 'overlay'})"
    result = step(engine, frame.picture is not None or frame.saved is not None)
    expect(result["frames"] == 1, f"{what}: {result['frames']} frames ran at once")
    check_hud(result, hud, what)
    said = [frame.said] if frame.said else []
    expect(result["said"] == said, f"{what}: the live region said {result['said']}, not {said}")
    if frame.picture == "first":
        picture, want = result["picture"], expected["start"]
        expect((picture.width, picture.height) == (WINDOW_WIDTH, WINDOW_HEIGHT),
               f"canvas size {picture.width} x {picture.height}")
        ok, detail = window_test.mesh_matches(want)(picture)
        expect(ok, f"{what}: {detail}")
        black = [i for i in range(WINDOW_WIDTH * WINDOW_HEIGHT)
                 if i not in want.covered_set and picture.rgb[3 * i:3 * i + 3] != bytes(BLACK)]
        expect(not black, f"{what}: not black: " + images.describe(picture, black))
        expect(result["focus"] == "prismadel", f"at load the focus is on {result['focus']}")
        note("first frame: black, mesh as the snapshot, overlay lines as built; the picture "
             "has the focus")
    elif frame.picture == "start":
        check_whole_canvas(result, expected["start"], what)
    elif frame.picture is not None:
        check_frame(frame.picture, result, expected, what)
    if frame.saved:
        check_saved(engine, frame.saved, result, what)
    if frame.probe == ENDED:
        expect(result["probe"]["shown"] and result["probe"]["ended"],
               f"{what}: the pointer off the canvas, the probe panel {result['probe']}")
    elif frame.probe:
        exact = None if frame.picture in OUTLINED else result["picture"]
        check_probe(result["probe"], expected[frame.picture, frame.probe], frame.probe, exact,
                    what)
    return result


def run_script(engine, expected, hud_frames, note):
    """The engine's script, frame by frame; returns the frame results by number."""
    layout = None
    results = []
    for index, (kind, arg) in enumerate(script_for(engine)):
        if index == len(SCRIPT):
            note(f"SPACE x 6, TAB, the pointer to {PROBED}, F2, F2, click, A; then the buttons "
                 "O L Z A W S F2 F2 TAB SPACE, the key SPACE and the save button: each frame's "
                 "mesh as the snapshot, each overlay and its text as replayed, the shader name "
                 "a frame late, one sentence said per change, the saved PNG as the canvas; the "
                 "probe panel as the snapshot tool's --probe for the pixel under the pointer, "
                 "following F2 and the click, its stored colour the canvas's, kept once the "
                 "pointer left")
        if kind == "frame":
            results.append(run_frame(engine, arg, len(results) + 1, hud_frames[len(results)],
                                     expected, note))
            if arg.picture == "start":
                layout = check_layout(engine, engine.run("return [innerWidth, innerHeight]"),
                                      "the second frame")
                expect(layout["canvas"][2] == WINDOW_WIDTH,
                       f"the canvas is not shown 1:1 in {WIDE}: {layout['canvas']}")
                labels = check_labels(layout, results[-1]["hud"][10:], "the second frame")
                note(f"second frame: the whole canvas as the snapshot, blue background; canvas "
                     f"and overlay pixel for pixel; buttons {labels}")
        elif kind == "key":
            send(engine, arg)
        elif kind == "click":
            engine.press(browsers.MOUSE, *canvas_point(layout, arg))
        elif kind == "point":
            engine.move(*canvas_point(layout, arg))
        elif kind == "button":
            engine.press(browsers.MOUSE, *button_point(engine, arg))
        elif kind == "press":
            send(engine, arg[0])
        elif kind == "move":
            send(engine, arg[0])
            focus = engine.run("const e = document.activeElement; "
                               "return e.dataset.key || e.id || e.tagName")
            expect(focus == arg[1], f"{arg[0]}: the focus went to {focus}, not {arg[1]}")
    if engine.presses_focused_buttons:
        note("the keyboard alone: Shift+Tab left the picture for the skip link, Enter led to "
             "the buttons, Tab moved through them, SPACE and Enter pressed F2, Enter saved the "
             "picture, and Shift+Tab from the first button came back to the picture, where "
             "TAB stepped the material")
    else:
        note(f"the keyboard alone (a key does not press a focused control in {engine.name}, "
             f"see browsers.py): Shift+Tab left the picture for the skip link and the guide's "
             f"link, Tab came back, and TAB stepped the material")
    return results


def run_wide(engine, url, expected, hud_frames, served, note):
    shown = set_viewport(engine, *WIDE)
    expect(shown[0] >= FULL_SIZE[0] and shown[1] >= FULL_SIZE[1],
           f"{engine.name}'s viewport is {shown}, not {WIDE}")
    engine.load(url)
    results = run_script(engine, expected, hud_frames, note)
    keys = engine.run("return window.frameGate.keys")
    at_picture = [(key, shift, prevented) for key, shift, prevented, target in keys
                  if target == "prismadel"]
    leaks = [key for key, shift, prevented in at_picture if prevented == (key == 9 and shift)]
    expect(at_picture and not leaks, f"keys at the picture that reached the browser, or Shift+"
           f"Tab kept from it (key codes): {leaks}")
    focused = engine.run("return document.activeElement.id")
    expect(focused == "prismadel", f"the focus ended on {focused!r}, not on the picture")
    title = engine.run("return document.title")
    expect(title == TITLE, f"page title {title!r}")
    # Black 12-pixel sans-serif, every blank kept.
    line = engine.run(
        "const s = getComputedStyle(document.getElementById('hud').children[0]);"
        "return [s.fontSize, s.fontFamily, s.fill, s.whiteSpace]")
    expect(line == ["12px", "sans-serif", "rgb(0, 0, 0)", "pre"], f"overlay style {line}")
    notice = engine.run("return document.getElementById('context-lost').hidden")
    expect(notice, "the notice of a lost context shows with the context there")
    note(f"{len(at_picture)} keys at the picture all kept from the browser but Shift+Tab, the "
         f"focus back on the picture, title {title!r}, overlay {line}")
    note(f"console: {check_console(engine, 'after the run')}")

    # What a screen reader is told after the first SPACE, and at the end.
    first_space = next(i for i, (kind, arg) in enumerate(SCRIPT) if kind == "key")
    frame = sum(kind == "frame" for kind, _ in SCRIPT[:first_space])
    after_space = results[frame]
    name = "Normal Map shading of the Brass pyramid, light at (500, 300, 1500)"
    expect(after_space["name"] == name,
           f"after SPACE the picture is named {after_space['name']!r}, not {name!r}")
    last = results[-1]
    tree = check_accessibility(engine, last["name"], "Material name: Copper.",
                               [text for text, _, _ in hud_frames[-1]], "at the end")
    note(f"after SPACE the picture's name: {after_space['name']!r}, the live region: "
         f"{after_space['said']}; accessibility tree at the end: {tree or 'cannot be read'}")

    # With the pointer off the canvas, as the script left it, and then probing.
    for probing in (False, True):
        if probing:
            engine.move(*canvas_point(engine.run(LAYOUT), PROBED))
        times = sorted(step(engine, False)["ms"] for _ in range(TIMED_FRAMES))
        note(f"frame time{' with the pointer probing' if probing else ''}: median "
             f"{times[TIMED_FRAMES // 2]:.1f} ms over {TIMED_FRAMES} frames (callbacks and "
             f"drawing finished; fastest {times[0]:.1f}, slowest {times[-1]:.1f})")
    note(f"fetched from the page: {check_fetches(engine, served)}")

    lose_and_restore(engine, expected, hud_frames[-1], note)

    send(engine, "ESC")
    text = check_stopped(engine, "Escape")
    notice = engine.run("return document.getElementById('context-lost').hidden")
    expect(notice, "the notice of a lost context shows after Escape")
    note(f"Escape: frames stopped, buttons off; the page says {text!r}")
    probe_stopped(engine, expected, note)
    lose_and_restore_stopped(engine, expected, hud_frames[-1], note)
    note(f"console: {check_console(engine, 'at the end')}")


def probe_stopped(engine, expected, note):
    """After Escape no frame comes: the pointer's pixel is probed at once."""
    engine.move(*canvas_point(engine.run(LAYOUT), STOPPED_PROBED))
    window = [STOPPED_PROBED[0], WINDOW_HEIGHT - 1 - STOPPED_PROBED[1]]
    wait_until(engine, f"return {PROBE_PANEL}().pixel.join() === '{window[0]},{window[1]}'",
               f"after Escape, the panel shows no probe of {STOPPED_PROBED}")
    said = check_probe(engine.run(f"return {PROBE_PANEL}()"), expected[LAST, STOPPED_PROBED],
                       STOPPED_PROBED, None, "after Escape")
    # The keyboard's cursor, one pixel right of the centre: said at once, as no frame comes.
    engine.run("document.getElementById('prismadel').focus()")
    send(engine, "RIGHT")
    heard = engine.run("return document.getElementById('said').textContent")
    colour = "({}, {}, {})".format(*expected[LAST].picture.pixel(513, 400))
    sentence = f"Cursor at pixel (513, 400), stored colour {colour}."
    expect(heard == sentence, f"after Escape, the cursor moved: the live region says {heard!r}")
    note(f"after Escape the pointer probes with no frame: {STOPPED_PROBED} at once, {said!r}; "
         f"the cursor moved right is said at once: {sentence!r}")


def size_to(engine, viewport, note):
    """Sizes the viewport; returns the size it got, which some engines keep above a minimum
    width, and says so."""
    shown = set_viewport(engine, *viewport)
    if shown != tuple(viewport):
        note(f"{engine.name}'s viewport is {shown[0]} x {shown[1]}, not {viewport[0]} x "
             f"{viewport[1]}: the checks for {viewport} are made there")
    return shown


def tap_probe(engine, layout, shown, light, snapshot, note):
    """In probe mode a tap pins the pixel under it and leaves the light; out of it the pin
    holds, and the panel goes on following it."""
    def mode():
        return engine.run("return document.getElementById('probe-mode').getAttribute("
                          "'aria-pressed')")

    engine.press(browsers.TOUCH, *button_point(engine, "probe-mode"))
    pressed = mode()
    tap = tap_point(layout, TAP_PROBED)
    pixel = pixel_under(tap, layout["canvas"])
    engine.press(browsers.TOUCH, *tap)
    result = step(engine, True)
    what = f"a tap in probe mode (aria-pressed {pressed}) at {tap}, over canvas pixel {pixel}"
    expect(pressed == "true" and result["plain"][3] == shown,
           f"{what}: the settings read {result['plain'][3]!r}")
    want = probe_text(snapshot, ["--light", f"{light[0]},{light[1]},1500"], pixel)
    said = check_probe(result["probe"], want, pixel, result["picture"], what, pinned=True)
    engine.press(browsers.TOUCH, *button_point(engine, "probe-mode"))
    panel = step(engine, False)["probe"]
    expect(mode() == "false" and panel["shown"] and not panel["ended"] and panel["pinned"] and
           panel["text"] == want,
           f"probe mode off (aria-pressed {mode()}): the probe panel {panel}")
    note(f"probe mode on: a tap at {tap} pinned canvas pixel {pixel}, {said!r} as the snapshot "
         f"tool's --probe and the canvas, the light left where it was; probe mode off: the "
         f"pin holds")


def run_narrow(engine, url, snapshot, directory, axe_path, note):
    """The page loaded again in a phone-sized window, pressed with a finger only."""
    viewport = size_to(engine, NARROW, note)
    engine.load(url)
    step(engine, False)
    what = f"a {viewport[0]} x {viewport[1]} viewport"
    layout = check_layout(engine, viewport, what)
    smallest = check_text_sizes(engine, what)
    tap = tap_point(layout, TAP_PIXEL)
    pixel = pixel_under(tap, layout["canvas"])
    light = light_xy(pixel)
    want = window_test.render(snapshot, directory, "tapped",
                              ["--light", f"{light[0]},{light[1]},1500"])
    engine.press(browsers.TOUCH, *tap)
    result = step(engine, True)
    shown = result["plain"][3]
    expect(shown == f"Light Position: ({light[0]}, {light[1]}, 1500)",
           f"a tap at {tap} of the viewport, over canvas pixel {pixel}: the settings read "
           f"{shown!r}")
    ok, detail = window_test.mesh_matches(want)(result["picture"])
    expect(ok, f"the frame after the tap: {detail}")
    note(f"{what}: canvas at {layout['canvas'][2]:g} x {layout['canvas'][3]:g}, the key "
         f"buttons in a grid under it, the overlay given way to the settings as text, text "
         f"at {smallest:g} pixels or more; a tap at {tap} put the light over canvas pixel "
         f"{pixel}, the mesh as the snapshot")
    if engine.sends_touches:
        tap_probe(engine, layout, shown, light, snapshot, note)
    else:
        note(f"{engine.name}'s driver presses a finger as the mouse: no tap in probe mode")
    viewport = size_to(engine, NARROWEST, note)
    what = f"a {viewport[0]} x {viewport[1]} viewport"
    note(f"{what}: text at {check_text_sizes(engine, what):g} pixels or more")
    note(check_axe(engine, axe_path, what))

    engine.press(browsers.TOUCH, *button_point(engine, "Escape"))
    text = check_stopped(engine, "the Escape button")
    note(f"the Escape button, tapped: frames stopped, buttons off; the page says {text!r}")
    note(f"console: {check_console(engine, 'in the narrow window')}")


def run_viewports(engine, link, note):
    """A link with a pinned pixel, loaded at each of the VIEWPORTS: the whole picture in
    view, the panel's first lines beside it from BESIDE_FROM pixels wide up."""
    checked = []
    for viewport in VIEWPORTS:
        shown = set_viewport(engine, *viewport)
        if shown[0] < viewport[0] - 20 or shown[1] < viewport[1]:
            note(f"{engine.name} cannot show a {viewport[0]} x {viewport[1]} viewport (it "
                 f"gave {shown}): not checked there")
            continue
        engine.load(link)
        step(engine, False)
        step(engine, False)
        layout = check_layout(engine, shown, f"a {shown[0]} x {shown[1]} viewport, at load")
        expect(viewport[0] < BESIDE_FROM or layout["first"],
               f"{viewport}: the probe panel shows no first lines for the link's pin")
        checked.append(f"{shown[0]} x {shown[1]}: canvas {layout['canvas'][2]:g} wide")
    note(f"at load, the whole picture in view, the panel's first lines beside it from "
         f"{BESIDE_FROM} up: {'; '.join(checked)}")


# The load values and a pinned pixel, as a link's query.
SHARED_LOAD = ("shader=3&material=1&ambient=0.2&light-intensity=0.7&light=500,300,1500"
               "&outlines=off&pin=511,399")
# The keyboard's cursor starts at the picture's centre; these keys take it to CURSOR.
CURSOR_KEYS = ["SHIFT+RIGHT"] * 3 + ["DOWN"] * 2
CURSOR = (542, 402)
CURSOR_REST = 20  # frames after its last move, when a screen reader hears where it is
PINNED = (450, 420)  # clicked in probe mode
HOVERED = (300, 300)
# The marks over the picture: each one's transform, where it is shown.
MARKS = """
const at = (id) => { const e = document.getElementById(id);
                     return e.getAttribute('visibility') === 'hidden' ? null :
                            e.getAttribute('transform'); };
return {light: at('mark-light'), hover: at('mark-hover'), pin: at('mark-pin'),
        z: document.getElementById('mark-light-z').textContent};
"""
SHARE = """return [document.getElementById('share-link').value,
                   document.getElementById('snapshot-command').value]"""
# "Save the picture" pressed (the button's click, as a press of it gives).
SAVE = "document.getElementById('save-picture').click()"


def read_png(path):
    with Image.open(path) as image:
        return images.Picture(image.width, image.height,
                              bytearray(image.convert("RGB").tobytes()))


def check_cursor(engine, layout, snapshot, directory, note):
    """Arrows move the keyboard's cursor, the panel follows it, Enter places the light where
    a click at the cursor would, the light's marker goes there, and once the cursor has
    rested the live region says its pixel and stored colour."""
    for key in CURSOR_KEYS:
        send(engine, key)
    send(engine, "ENTER")
    result = step(engine, True)
    clicked = ["--click", f"{CURSOR[0]},{CURSOR[1]}"]
    light = light_xy(CURSOR)
    what = f"{' '.join(CURSOR_KEYS)} and Enter at the picture"
    expect(result["plain"][3] == f"Light Position: ({light[0]}, {light[1]}, 1500)",
           f"{what}: the settings read {result['plain'][4]!r}")
    want = window_test.render(snapshot, directory, "cursor", clicked)
    check_whole_canvas(result, want, what)
    said = check_probe(result["probe"], probe_text(snapshot, clicked, CURSOR), CURSOR,
                       result["picture"], what)
    marks = engine.run(MARKS)
    expect(marks["light"] == f"translate({CURSOR[0]} {CURSOR[1]})" and marks["z"] == "z 1500" and
           marks["hover"] == f"translate({CURSOR[0] + 0.5} {CURSOR[1] + 0.5})",
           f"{what}: the marks {marks}")
    heard = []
    for _ in range(CURSOR_REST):
        heard += step(engine, False)["said"]
    colour = "({}, {}, {})".format(*result["picture"].pixel(*CURSOR))
    sentence = f"Cursor at pixel ({CURSOR[0]}, {CURSOR[1]}), stored colour {colour}."
    expect(heard == [sentence], f"{what}: the live region said {heard}, not [{sentence!r}]")
    # A key that scrolls is the browser's, the picture focused or not.
    send(engine, "PAGEDOWN")
    wait_until(engine, "return window.scrollY > 0", "Page Down at the picture scrolled nothing")
    engine.run("window.scrollTo(0, 0)")
    note(f"{what}: the light at {light} as --click {CURSOR[0]},{CURSOR[1]} puts it, its marker "
         f"{marks['light']} labelled {marks['z']!r}, the panel following the cursor ({said!r}), "
         f"and once it rested {CURSOR_REST} frames the live region said {sentence!r}; Page Down "
         f"scrolled the page")
    return want, clicked


def check_marks_apart(engine, want, note):
    """The marks are over the canvas, never in it: hidden, the canvas is the same."""
    shown = step(engine, True)
    engine.run("document.getElementById('marks').style.display = 'none'")
    hidden = step(engine, True)
    engine.run("document.getElementById('marks').style.display = ''")
    expect(hidden["picture"].rgb == shown["picture"].rgb,
           "with #marks hidden the canvas is not what it was with them shown")
    check_whole_canvas(hidden, want, "#marks hidden")
    note("#marks hidden: the canvas byte for byte as with them shown, and as the snapshot")


def check_pin(engine, layout, snapshot, clicked, note):
    """In probe mode a click pins the pixel and leaves the light; the pin holds through keys,
    a hover previews another pixel and leaving the picture goes back to the pin; Enter at
    the cursor pins the cursor's pixel."""
    engine.press(browsers.MOUSE, *button_point(engine, "probe-mode"))
    engine.press(browsers.MOUSE, *canvas_point(layout, PINNED))
    result = step(engine, True)
    what = f"a click at {PINNED} in probe mode"
    light = light_xy(CURSOR)
    expect(result["plain"][3] == f"Light Position: ({light[0]}, {light[1]}, 1500)",
           f"{what}: the settings read {result['plain'][4]!r}")
    check_probe(result["probe"], probe_text(snapshot, clicked, PINNED), PINNED,
                result["picture"], what, pinned=True)
    details = check_probe_details(engine, snapshot, clicked, PINNED, what)
    marks = engine.run(MARKS)
    expect(marks["pin"] == f"translate({PINNED[0] + 0.5} {PINNED[1] + 0.5})",
           f"{what}: the marks {marks}")
    keys = []
    for key in ["a", "SPACE"]:
        send(engine, key)
        keys.append(key)
        step(engine, False)
        result = step(engine, True)
        argv = clicked + ["--keys", " ".join(keys)]
        check_probe(result["probe"], probe_text(snapshot, argv, PINNED), PINNED,
                    result["picture"], f"{what}, then {' '.join(keys)}", pinned=True)
        check_probe_details(engine, snapshot, argv, PINNED, f"{what}, then {' '.join(keys)}")
    engine.move(*canvas_point(layout, HOVERED))
    result = step(engine, True)
    check_probe(result["probe"], probe_text(snapshot, argv, HOVERED), HOVERED, result["picture"],
                f"the pointer over {HOVERED}, a pixel pinned")
    left, top, width, height = layout["canvas"]
    engine.move(int(left + width + 40), int(top + 10))
    result = step(engine, True)
    check_probe(result["probe"], probe_text(snapshot, argv, PINNED), PINNED, result["picture"],
                "the pointer off the picture", pinned=True)
    send(engine, "ENTER")
    result = step(engine, True)
    check_probe(result["probe"], probe_text(snapshot, argv, CURSOR), CURSOR, result["picture"],
                "Enter at the cursor in probe mode", pinned=True)
    engine.press(browsers.MOUSE, *button_point(engine, "probe-mode"))
    note(f"{what}: pinned, data-pinned true, crosshair {marks['pin']}, the light left; the pin "
         f"held through a and SPACE as --probe, a hover over {HOVERED} previewed it, off the "
         f"picture the panel went back to the pin; Enter at the cursor in probe mode pinned "
         f"{CURSOR}; the details beside it ({details}) as --probe-shaders all, the current "
         f"shader marked after SPACE too")
    return argv, result


def check_share(engine, url, argv, result, snapshot, directory, note):
    """The link and the command beside it: the command, run, draws the canvas's picture and
    prints the pin's history; the saved PNG and the tool's both carry it; the link, opened
    afresh, gives the same canvas, settings and panel."""
    link, command = engine.run(SHARE)
    expect(link.startswith(url + "?") and f"pin={CURSOR[0]},{CURSOR[1]}" in link,
           f"the share link reads {link!r}")
    words = shlex.split(command)
    expect(words[:1] == ["build/release/prismadel-snapshot"] and "-o" in words,
           f"the snapshot command reads {command!r}")
    out = os.path.join(directory, "shared.png")
    words[words.index("-o") + 1] = out
    ran = subprocess.run([snapshot, *words[1:]], capture_output=True, text=True)
    expect(ran.returncode == 0 and ran.stdout == result["probe"]["text"],
           f"{command}: status {ran.returncode}, {ran.stderr!r}, its history not the panel's")
    tool_picture = read_png(out)
    bad = images.mismatches(result["picture"], tool_picture, range(WINDOW_WIDTH * WINDOW_HEIGHT))
    expect(not bad, f"{command}: {len(bad)} pixels differ from the canvas: "
           + images.describe(result["picture"], bad))
    texts = {"Comment": command, "Software": "Prismadel"}
    with open(out, "rb") as f:
        tool_texts = png_texts(f.read())
    expect(tool_texts == texts, f"the tool's picture says {tool_texts}, not {texts}")
    engine.press(browsers.MOUSE, *button_point(engine, "save-picture"))
    saved = step(engine, True)
    name = "prismadel-normal-map-brass.png"
    page_texts = png_texts(check_saved(engine, name, saved, "the save after the pin"))
    expect(page_texts == texts, f"the page's saved picture says {page_texts}, not {texts}")
    note(f"share link {link!r}; beside it {command!r}, which, run, drew the canvas and printed "
         f"the panel's history; the saved PNG and the tool's carry it as Comment, with "
         f"Software = Prismadel")

    engine.load(link)
    step(engine, False)
    fresh = step(engine, True)
    expect(fresh["picture"].rgb == saved["picture"].rgb, "the shared link's canvas differs")
    expect(fresh["plain"] == saved["plain"], f"the shared link's settings read {fresh['plain']}, "
           f"not {saved['plain']}")
    expect(fresh["probe"] == saved["probe"], f"the shared link's panel shows {fresh['probe']}, "
           f"not {saved['probe']}")
    expect(engine.run(SHARE) == [link, command], "the shared link's page shares another state")
    note("the link, opened afresh: the same canvas byte for byte, the same settings, the same "
         "pinned history, the same link and command")


def check_start_again(engine, expected, load_hud, note):
    """Escape's button pressed with Enter (the focus moving on before the button is
    disabled), or Escape, then the button that starts again: the load's frames, black then
    blue."""
    if engine.presses_focused_buttons:
        engine.run("document.querySelector('#keys [data-key=Escape]').focus()")
        send(engine, "ENTER")
    else:
        send(engine, "ESC")
    if engine.run("return window.frameGate.queue.length"):
        step(engine, False)
    check_stopped(engine, "Escape")
    if engine.presses_focused_buttons:
        send(engine, "ENTER")
    else:
        engine.press(browsers.MOUSE, *element_point(engine, "start-again"))
    wait_until(engine, "return location.search === '' && window.frameGate && "
               "!window.frameGate.said.takeRecords().length && window.frameGate.queue.length",
               "Start again loaded no fresh page")
    run_frame(engine, Frame("first"), 1, load_hud[0], expected, note)
    run_frame(engine, Frame("start"), 2, load_hud[1], expected, note)
    note(f"{'Enter on the focused Escape button' if engine.presses_focused_buttons else 'Escape'}"
         f": {STOPPED_SAID!r} said, the notice in view, the focus on Start again; "
         f"{'Enter' if engine.presses_focused_buttons else 'a click'} there: a fresh load, "
         f"the first frame black, then the whole canvas as the snapshot's start")


def check_axe(engine, axe_path, what):
    """axe finds nothing on the page as it is, against WCAG 2.1 A and AA and its best
    practices."""
    with open(axe_path, encoding="utf-8") as f:
        found = guide_page.run_axe(engine, f.read())
    expect(not found, f"{what}: axe finds {'; '.join(found)}")
    return f"{what}: axe finds nothing"


def run_workbench(engine, url, snapshot, directory, expected, load_hud, axe_path, note):
    """The picture and its answer: the keyboard's cursor, the marks, a pin, the share link
    and the snapshot command, and starting again after Escape."""
    set_viewport(engine, *WIDE)
    engine.load(url)
    step(engine, False)
    step(engine, False)
    layout = engine.run(LAYOUT)
    want, clicked = check_cursor(engine, layout, snapshot, directory, note)
    check_marks_apart(engine, want, note)
    argv, result = check_pin(engine, layout, snapshot, clicked, note)
    check_share(engine, url, argv, result, snapshot, directory, note)
    note(check_axe(engine, axe_path, "the page with a pin, opened from its link"))
    check_start_again(engine, expected, load_hud, note)


def check_bad_link(engine, url, note):
    """A link whose query cannot be read: named on the page as text, never as markup, and
    the page starts from its load values."""
    engine.load(url + "?" + SHARED_LOAD + "&%3Cimg%20src=x%3E=1")
    step(engine, False)
    result = step(engine, True)
    fault = engine.run("const f = document.getElementById('link-fault');"
                       "return [f.hidden, f.textContent, f.children.length]")
    expect(not fault[0] and "a setting the page does not know" in fault[1] and not fault[2],
           f"a link with an unknown setting: the page says {fault}")
    expect(result["plain"][3] == "Light Position: (500, 300, 1500)" and
           not result["probe"]["shown"],
           f"a link that cannot be read: the settings {result['plain'][:5]}, the panel "
           f"{result['probe']}")
    note(f"a link with an unknown setting: {fault[1]!r}, as text; the load values kept")


def run_broken(engine, url, note):
    """A page whose Emscripten lacks an internal it uses names it, on the page."""
    engine.load(url)
    wait_until(engine, "return !document.getElementById('page-fault').hidden",
               "a missing Emscripten internal not named on the page")
    text = engine.run("return document.getElementById('page-fault').textContent")
    expect("Browser.calculateMouseEvent" in text, f"the page says {text!r}")
    note(f"Emscripten without Browser.calculateMouseEvent: the page says {text!r}")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--engine", required=True, choices=sorted(browsers.ENGINES))
    parser.add_argument("--page", required=True, help="the built page's folder")
    parser.add_argument("--snapshot", required=True)
    parser.add_argument("--hud-replay", required=True)
    parser.add_argument("--axe", required=True, help="axe-core's axe.min.js, for the guide")
    args = parser.parse_args()
    label = f"web_{args.engine}"

    started = time.monotonic()

    def note(text):
        print(f"[{time.monotonic() - started:5.2f} s] {text}", flush=True)

    for name in ("index.html", SERVED_LIST):
        if not os.path.isfile(os.path.join(args.page, name)):
            print(f"{label} FAILED: no {name} in {args.page}; build it with make web",
                  file=sys.stderr)
            return 1
    server = engine = None
    with tempfile.TemporaryDirectory() as directory, ProcessPoolExecutor() as pool:
        # The snapshot tool's pictures by state, and its probes by state and pixel.
        futures = {name: pool.submit(window_test.render, args.snapshot, directory, name, argv)
                   for name, argv in STATES.items()}
        probed = {(f.picture, f.probe) for kind, f in SCRIPT if kind == "frame" and
                  f.probe not in (None, ENDED)} | {(LAST, STOPPED_PROBED)}
        futures.update({(name, pixel): pool.submit(probe_text, args.snapshot, STATES[name], pixel)
                        for name, pixel in probed})
        try:
            page = gated_copy(args.page, directory)
            server, port = start_server(page)
            served = check_server(page, port, note)
            check_server_holds(directory, note)
            engine = browsers.ENGINES[args.engine](os.path.join(directory, "profile"))
            note(f"{engine.name} started")
            hud_frames = replay_hud(args.hud_replay, script_for(engine))
            expected = {name: f.result() for name, f in futures.items()}
            url = f"http://127.0.0.1:{port}/"
            run_wide(engine, url, expected, hud_frames, served, note)
            with open(os.path.join(directory, "page", "prismadel.js")) as f:
                script = f.read()
            pin_link = url + "?" + SHARED_LOAD
            run_viewports(engine, pin_link, note)
            check_bad_link(engine, url, note)
            run_workbench(engine, url, args.snapshot, directory, expected, hud_frames[:2],
                          args.axe, note)
            run_narrow(engine, url, args.snapshot, directory, args.axe, note)
            guide_page.check_guide(engine, url, args.axe, note)
            # Emscripten's Browser without one of the functions the page reaches into.
            internal = "calculateMouseEvent:function"
            expect(script.count(internal) == 1, f"prismadel.js defines {internal} "
                   f"{script.count(internal)} times")
            broken = gated_copy(args.page, directory, "broken",
                                script.replace(internal, "calculateMouseEventGone:function"))
            broken_server, broken_port = start_server(broken)
            try:
                run_broken(engine, f"http://127.0.0.1:{broken_port}/", note)
            finally:
                browsers.end_processes(browsers.with_descendants(broken_server.pid))
                broken_server.wait()
        except (TestFailed, browsers.EngineFailed) as failure:
            print(f"{label} FAILED: {failure}", file=sys.stderr)
            return 1
        finally:
            if engine is not None:
                engine.quit()
            if server is not None:
                browsers.end_processes(browsers.with_descendants(server.pid))
                server.wait()
    print(f"{label} passed in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
