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
import html.parser
import io
import itertools
import json
import math
import os
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.parse
import urllib.request
from concurrent.futures import ProcessPoolExecutor

from PIL import Image

from tests.e2e import images
from tests.e2e import window_test  # the desktop window test: its steps and checks
from tests.e2e.geometry import TITLE, WINDOW_HEIGHT, WINDOW_WIDTH, light_xy
from tests.e2e.window_test import BLACK, CLICK, SHADER_ORDER, STEP_TIMEOUT, TestFailed, expect
from tests.web import browsers, guide_page

HERE = os.path.dirname(os.path.abspath(__file__))

SERVE = os.path.join(HERE, "..", "..", "scripts", "serve-web")
SERVED_LIST = "served-files.txt"
TIMED_FRAMES = 100
WIDE, NARROW, NARROWEST = 1280, 390, 320  # viewport widths, CSS pixels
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
# The keyboard alone: Shift+Tab leaves the picture for the buttons before it, where Tab and
# Shift+Tab move between them and Space and Enter press them; Tab from the last one (the
# probe mode's) comes back to the picture, where TAB steps the material again.
# A press of a focused button, and its frame, is left out where the engine cannot press one
# with a key: F2 twice leaves the same picture either way.
KEYBOARD = [
    ("move", ("SHIFT+TAB", "probe-mode")), ("move", ("SHIFT+TAB", "save-picture")),
    ("frame", Frame(None)),
    ("move", ("SHIFT+TAB", "Escape")), ("move", ("SHIFT+TAB", "F2")),
    ("press", ("SPACE", "F2")), ("frame", Frame(_after("focused F2", "F2"), "Wireframe: on.")),
    ("press", ("ENTER", "F2")),
    ("frame", Frame(_after("F2 again", "F2"), "Wireframe: off.")),
    ("move", ("TAB", "Escape")), ("move", ("TAB", "save-picture")), ("frame", Frame(None)),
    ("press", ("ENTER", "save-picture")), ("frame", Frame("F2 again", saved=SAVED)),
    ("move", ("TAB", "probe-mode")), ("move", ("TAB", "prismadel")),
    ("key", "TAB"), ("frame", Frame(_after("last", "TAB"), "Material name: Copper.")),
    ("frame", Frame(None)),
]
KEYBOARD_WITHOUT_PRESSES = [event for i, event in enumerate(KEYBOARD)
                            if event[0] != "press" and KEYBOARD[i - 1][0] != "press"]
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
  return {pixel: [panel.dataset.x, panel.dataset.y].map(Number), text: history.textContent,
          shown: !history.hidden, ended: !document.getElementById('probe-ended').hidden};
})"""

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
return {viewport: root.clientWidth, overflow: root.scrollWidth - root.clientWidth,
        canvas: box(document.getElementById('prismadel')),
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


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def gated_copy(page_dir, directory):
    """The built folder with the frame gate first in the page's head; the rest as built, the
    files the server must not hand out included."""
    copy = os.path.join(directory, "page")
    os.mkdir(copy)
    for name in os.listdir(page_dir):
        if name != "index.html":
            os.symlink(os.path.join(os.path.abspath(page_dir), name), os.path.join(copy, name))
    with open(os.path.join(page_dir, "index.html")) as f:
        html_text = f.read()
    expect(html_text.count("<head>") == 1, "the page has no single <head>")
    with open(os.path.join(copy, "index.html"), "w") as f:
        f.write(html_text.replace("<head>", "<head>\n<script>" + FRAME_GATE + "</script>"))
    return copy


def start_server(page_dir):
    """The page's server on a free port; a port taken in between is tried again."""
    for _ in range(3):
        port = free_port()
        server = subprocess.Popen([SERVE, page_dir], env=dict(os.environ, PORT=str(port)),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + STEP_TIMEOUT
        while server.poll() is None and time.monotonic() < deadline:
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
                return server, port
            except OSError:
                time.sleep(0.05)
        browsers.end_processes(browsers.with_descendants(server.pid))
        server.wait()
    raise TestFailed("the page's server did not start")


class Links(html.parser.HTMLParser):
    """The addresses a page links to or shows."""

    def __init__(self):
        super().__init__()
        self.addresses = []

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if (tag, name) in (("a", "href"), ("img", "src")):
                self.addresses.append(value)


def status_of(url):
    try:
        with urllib.request.urlopen(url, timeout=STEP_TIMEOUT) as reply:
            return reply.status, reply.read()
    except urllib.error.HTTPError as error:
        return error.code, b""


def check_server(page_dir, port, note):
    """A second server on the same port says so in one line and exits 1, printing no URL; the
    server answers on 127.0.0.1 only; each page it serves links only to what it serves."""
    second = subprocess.run([SERVE, page_dir], env=dict(os.environ, PORT=str(port)),
                            capture_output=True, text=True, timeout=STEP_TIMEOUT)
    lines = second.stderr.splitlines()
    expect(second.returncode == 1 and not second.stdout and len(lines) == 1 and
           str(port) in lines[0],
           f"serve-web on the busy port {port}: status {second.returncode}, stdout "
           f"{second.stdout!r}, stderr {second.stderr!r}")
    try:
        socket.create_connection(("127.0.0.2", port), timeout=1).close()
        raise TestFailed(f"the server answers on 127.0.0.2:{port}, not on 127.0.0.1 only")
    except ConnectionRefusedError:
        pass
    base = f"http://127.0.0.1:{port}/"
    with open(os.path.join(page_dir, SERVED_LIST)) as f:
        served = f.read().split()
    pages = [name for name in served if name.endswith(".html")]
    dead = []
    for name in pages:
        links = Links()
        links.feed(status_of(base + name)[1].decode())
        for address in links.addresses:
            target = urllib.parse.urljoin(base + name, address)
            if target.startswith(base) and status_of(target.split("#")[0])[0] != 200:
                dead.append(f"{name}: {address}")
    expect(pages and not dead, f"dead links: {dead}")
    note(f"server: a second one on port {port} says {lines[0]!r} and exits 1; nothing on "
         f"127.0.0.2; {len(served)} files served, every link of {pages} answered")
    return served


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
    with Image.open(io.BytesIO(base64.b64decode(data))) as image:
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


def probe_text(snapshot, argv, pixel):
    """What the snapshot tool prints as the history of the picture pixel under argv."""
    return subprocess.run([snapshot, *argv, "--probe", f"{pixel[0]},{pixel[1]}"], check=True,
                          capture_output=True, text=True).stdout


def check_probe(panel, want, pixel, picture, what):
    """The probe panel shows the history the snapshot tool gave for the picture pixel, names
    its window pixel and follows; with the canvas where it is exact (no outline), the stored
    colour in the history is the canvas's there."""
    window = [pixel[0], WINDOW_HEIGHT - 1 - pixel[1]]
    expect(panel["shown"] and not panel["ended"] and panel["pixel"] == window,
           f"{what}: the probe panel names window pixel {panel['pixel']} (shown "
           f"{panel['shown']}, ended {panel['ended']}), not {window} for picture pixel {pixel}")
    if panel["text"] != want:
        lines = itertools.zip_longest(panel["text"].splitlines(True), want.splitlines(True))
        line, wanted = next((a, b) for a, b in lines if a != b)
        raise TestFailed(f"{what}: the probe panel reads {line!r}, where the snapshot tool "
                         f"says {wanted!r}")
    said = next(line for line in want.splitlines() if line.startswith("Stored"))
    if picture is not None:
        stored = "Stored ({}, {}, {})".format(*picture.pixel(*pixel))
        expect(said.startswith(stored), f"{what}: the history says {said!r}, the canvas there "
               f"is {stored}")
    return said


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
    """The middle of a button's box, in whole CSS pixels of the viewport."""
    for name, _, _, left, top, width, height in engine.run(LAYOUT)["buttons"]:
        if name == key:
            return int(left + width / 2), int(top + height / 2)
    raise TestFailed(f"no button {key!r}")


def check_layout(engine, width, what):
    """The canvas fits the viewport, keeping its aspect, pixel for pixel when it can, with
    the overlay on it; scaled, the overlay gives way to the settings as text under it. The
    probe panel lies beside or below it, and the buttons, all there, fit too."""
    layout = engine.run(LAYOUT)
    viewport = layout["viewport"]
    left, top, canvas_width, canvas_height = layout["canvas"]
    # The viewport may be narrower than the window by a scroll bar.
    expect(width - 20 <= viewport <= width, f"{what}: the viewport is {viewport} pixels wide")
    expect(layout["overflow"] <= 0, f"{what}: the page is {layout['overflow']} pixels wider "
           "than the viewport")
    # Engines lay boxes out in fractions of a pixel: Firefox in sixtieths.
    expect(left >= 0 and left + canvas_width <= viewport and
           abs(canvas_height - canvas_width * WINDOW_HEIGHT / WINDOW_WIDTH) < 0.05 and
           (canvas_width == WINDOW_WIDTH or width < WIDE),
           f"{what}: the canvas at {layout['canvas']}")
    scaled = canvas_width != WINDOW_WIDTH
    if scaled:
        expect(layout["hud"] is None, f"{what}: the overlay shows on the scaled canvas")
        expect(layout["settings"][1] >= top + canvas_height and layout["settings"][3] > 100,
               f"{what}: the settings as text at {layout['settings']}, not under the canvas")
    else:
        expect(layout["hud"] is not None and
               all(abs(a - b) < 1e-3 for a, b in zip(layout["hud"], [left, top, 1, 1])),
               f"{what}: the overlay's drawing space maps (x, y) to (e + a x, f + d y) with "
               f"e, f, a, d = {layout['hud']}, not {left}, {top}, 1, 1")
    p_left, p_top, p_width, p_height = layout["probe"]
    beside = p_left >= left + canvas_width or p_top >= top + canvas_height
    expect(beside and p_left >= 0 and p_left + p_width <= viewport,
           f"{what}: the probe panel at {layout['probe']}, not beside or below the canvas at "
           f"{layout['canvas']} within the viewport")
    buttons = layout["buttons"]
    expect([b[0] for b in buttons] == BUTTON_KEYS,
           f"{what}: buttons {[b[0] for b in buttons]}, not {BUTTON_KEYS}")
    outside = [b[0] for b in buttons if b[3] < 0 or b[3] + b[5] > viewport]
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
    expect(images_named == [name], f"{what}: images in the tree named {images_named}, not "
           f"[{name!r}]")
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


def expect_no_frames(engine, what):
    asked = engine.run("return window.frameGate.requests()")
    time.sleep(0.5)
    later = engine.run("return window.frameGate.requests()")
    expect(later == asked, f"{later - asked} frames asked for in the 0.5 s {what}")


def lose_and_restore(engine, expected, last_hud, note):
    """While the frames run: they stop with the context and carry on when it is back."""
    text = lose_context(engine)
    note(f"context lost: frames stopped, the page says {' '.join(text.split())!r}; "
         f"console: {check_console(engine, 'the context lost')}")
    restore_context(engine)
    # The first frame is cleared to black, as at start-up; then the whole canvas as before.
    for number, whole in ((1, False), (2, True)):
        what = f"frame {number} after the context came back"
        result = step(engine, True)
        check_hud(result, last_hud, what)
        if whole:
            check_whole_canvas(result, expected[LAST], what)
        else:
            check_frame(LAST, result, expected, what)
    note("context restored: the frames carry on with the same settings, the mesh as the "
         "snapshot, then the whole canvas")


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


def check_stopped(engine, what):
    """After Escape: the page says how to start again, the buttons are off, no frame comes."""
    wait_until(engine, "return !document.getElementById('stopped').hidden",
               f"{what}: no restart hint")
    text = engine.run("return document.getElementById('stopped').textContent")
    expect("Reload" in text, f"{what}: the hint reads {text!r}")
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
                layout = check_layout(engine, WIDE, "the second frame")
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
    pressed = ("SPACE and Enter pressed F2; " if engine.presses_focused_buttons else
               f"(a key does not press a focused button in {engine.name}, see browsers.py); ")
    note(f"the keyboard alone: Shift+Tab left the picture for the probe-mode button, then the "
         f"save button, Escape's and F2's; {pressed}Tab moved on to Escape's, the save button"
         f"{' (Enter saved the picture)' if engine.presses_focused_buttons else ''}, the "
         f"probe-mode button and back to the picture, where TAB stepped the material")
    return results


def run_wide(engine, url, expected, hud_frames, served, note):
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
    note(f"after Escape the pointer probes with no frame: {STOPPED_PROBED} at once, {said!r}")


def narrow_to(engine, width, note):
    """Sizes the window; returns the width it got, which some engines keep above a minimum,
    and says so."""
    engine.set_width(width, 1100)
    viewport = engine.run("return document.documentElement.clientWidth")
    if viewport > width:
        note(f"{engine.name}'s window is no narrower than {viewport} pixels: the checks for "
             f"{width} pixels are made there")
        return viewport
    return width


def tap_probe(engine, layout, shown, light, snapshot, note):
    """In probe mode a tap probes and leaves the light; out of it the panel keeps the last
    history and says that it no longer follows."""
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
    said = check_probe(result["probe"], want, pixel, result["picture"], what)
    engine.press(browsers.TOUCH, *button_point(engine, "probe-mode"))
    panel = step(engine, False)["probe"]
    expect(mode() == "false" and panel["shown"] and panel["ended"] and panel["text"] == want,
           f"probe mode off (aria-pressed {mode()}): the probe panel {panel}")
    note(f"probe mode on: a tap at {tap} probed canvas pixel {pixel}, {said!r} as the snapshot "
         f"tool's --probe and the canvas, the light left where it was; probe mode off: the "
         f"history kept, no longer following")


def run_narrow(engine, url, snapshot, directory, note):
    """The page loaded again in a phone-wide window, pressed with a finger only."""
    engine.load(url)
    width = narrow_to(engine, NARROW, note)
    step(engine, False)
    what = f"a {width}-pixel window"
    layout = check_layout(engine, width, what)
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
    note(f"{what}: canvas at {layout['canvas'][2]:g} x {layout['canvas'][3]:g}, the overlay "
         f"given way to the settings as text under it, the buttons within the window, text "
         f"at {smallest:g} pixels or more; a tap at {tap} put the light over canvas pixel "
         f"{pixel}, the mesh as the snapshot")
    if engine.sends_touches:
        tap_probe(engine, layout, shown, light, snapshot, note)
    else:
        note(f"{engine.name}'s driver presses a finger as the mouse: no tap in probe mode")
    width = narrow_to(engine, NARROWEST, note)
    what = f"a {width}-pixel window"
    check_layout(engine, width, what)
    note(f"{what}: text at {check_text_sizes(engine, what):g} pixels or more")

    engine.press(browsers.TOUCH, *button_point(engine, "Escape"))
    text = check_stopped(engine, "the Escape button")
    note(f"the Escape button, tapped: frames stopped, buttons off; the page says {text!r}")
    note(f"console: {check_console(engine, 'in the narrow window')}")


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
            engine = browsers.ENGINES[args.engine](os.path.join(directory, "profile"))
            note(f"{engine.name} started")
            hud_frames = replay_hud(args.hud_replay, script_for(engine))
            expected = {name: f.result() for name, f in futures.items()}
            url = f"http://127.0.0.1:{port}/"
            run_wide(engine, url, expected, hud_frames, served, note)
            run_narrow(engine, url, args.snapshot, directory, note)
            guide_page.check_guide(engine, url, args.axe, note)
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
