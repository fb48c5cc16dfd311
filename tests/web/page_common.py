"""What the page test's parts share: the viewports, the scripts run in the page (the
frame gate, a step of one frame, the layout, the probe panel), and the steps and checks
that every part takes: a frame, a key, a saved picture, the console, axe."""

import base64
import io
import math
import os
import shutil
import subprocess
import time

from PIL import Image

from tests.e2e import images
from tests.e2e.geometry import WINDOW_HEIGHT, WINDOW_WIDTH
from tests.e2e.window_test import STEP_TIMEOUT, TestFailed, expect
from tests.web import browsers, guide_page
from tests.web.server_checks import SERVED_LIST


HERE = os.path.dirname(os.path.abspath(__file__))


# Viewports, CSS pixels: the main run's, where the picture shows pixel for pixel with its
# overlay; those every load must fit, the whole picture in view; the phones'.
WIDE = (1920, 1080)


VIEWPORTS = [(1920, 1080), (1366, 768), (1280, 1024), (390, 844), (320, 568)]


NARROW, NARROWEST = (390, 844), (320, 568)


BESIDE_FROM = 1280  # the probe panel's first lines beside the picture from this width up


FULL_SIZE = (1600, 1000)  # the picture 1:1 wherever the viewport is at least this


SMALLEST_TEXT = 11  # CSS pixels
OVERLAY_TEXT = 10  # the least the overlay's text, scaled with the canvas, may read at


# What Emscripten's GL emulation says at every load, on the console as warnings. It cannot be
# turned off without changing Emscripten (docs/page.md says so); anything else fails the test.
EMSCRIPTEN_LINES = [
    "WARNING: using emscripten GL emulation. This is a collection of limited workarounds, do "
    "not expect it to work.",
    "WARNING: using emscripten GL immediate mode emulation. This is very limited in what it "
    "supports",
]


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
  // What the live region says: each text it is given, once the page is there, kept until a
  // step reads it, whether it was given during a frame or, as for a key, between two.
  const saidRecords = [];
  const said = new MutationObserver((records) => saidRecords.push(...records));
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
  window.frameGate = { queue, keys, errors, logged, said, saidRecords, saved,
                       requests: () => requests };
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
               ...[...li.querySelectorAll('li')].map((note) =>
                   [note.textContent, note.querySelector('a').getAttribute('href')])]),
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
const said = [...gate.saidRecords.splice(0), ...gate.said.takeRecords()]
    .filter((r) => r.type === 'childList' && r.addedNodes.length)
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
        first: lines.hidden ? null : ['probe-stored', 'probe-verdict', 'probe-pixel'].map(
            (id) => box(document.getElementById(id))),
        hud: getComputedStyle(hud).display === 'none' ? null : [m.e, m.f, m.a, m.d],
        hudFont: parseFloat(getComputedStyle(hud).fontSize),
        caption: getComputedStyle(document.getElementById('picture-caption')).display === 'none'
                 ? null : [document.getElementById('picture-caption').textContent,
                           ...box(document.getElementById('picture-caption'))],
        verdict: box(document.getElementById('verdict')),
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


def check_whole_canvas(result, want, what):
    """Background, mesh and outlines: the canvas is the snapshot's picture to the bit, the
    page handing WebGL the core's bytes and the core's line pixels."""
    bad = images.mismatches(result["picture"], want.picture, range(WINDOW_WIDTH * WINDOW_HEIGHT),
                            tolerance=0)
    expect(not bad, f"{what}: {len(bad)} pixels differ from the snapshot's: "
           + images.describe(result["picture"], bad))


def check_mesh(result, want, what):
    """The mesh's pixels, on a first frame's black, as the snapshot's to the bit."""
    bad = images.mismatches(result["picture"], want.picture, want.covered, tolerance=0)
    expect(not bad, f"{what}: {len(bad)} mesh pixels differ from the snapshot's: "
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


def size_to(engine, viewport, note):
    """Sizes the viewport; returns the size it got, which some engines keep above a minimum
    width, and says so."""
    shown = set_viewport(engine, *viewport)
    if shown != tuple(viewport):
        note(f"{engine.name}'s viewport is {shown[0]} x {shown[1]}, not {viewport[0]} x "
             f"{viewport[1]}: the checks for {viewport} are made there")
    return shown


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


def expect_no_frames(engine, what):
    asked = engine.run("return window.frameGate.requests()")
    time.sleep(0.5)
    later = engine.run("return window.frameGate.requests()")
    expect(later == asked, f"{later - asked} frames asked for in the 0.5 s {what}")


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


SHARE = """return [document.getElementById('share-link').value,
                   document.getElementById('snapshot-command').value]"""


# "Save the picture" pressed (the button's click, as a press of it gives).
SAVE = "document.getElementById('save-picture').click()"


def read_png(path):
    with Image.open(path) as image:
        return images.Picture(image.width, image.height,
                              bytearray(image.convert("RGB").tobytes()))


def check_axe(engine, axe_path, what):
    """axe finds nothing on the page as it is, against WCAG 2.1 A and AA and its best
    practices."""
    with open(axe_path, encoding="utf-8") as f:
        found = guide_page.run_axe(engine, f.read())
    expect(not found, f"{what}: axe finds {'; '.join(found)}")
    return f"{what}: axe finds nothing"
