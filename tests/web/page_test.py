#!/usr/bin/python3
"""The page in a real browser engine, Chromium, Firefox ESR or WebKitGTK: serves the built page
on 127.0.0.1, drives it with keys, clicks, taps and its buttons, and compares every frame's
canvas with the snapshot tool's pictures and its overlay with prismadel-hud-replay's lines for
the same events. Then it takes the drawing context away and gives it back, stops the page with
Escape, and loads it again in a 600-pixel-wide window, where the canvas must fit, a tap land on
the pixel under it, and the Escape button stop it.

The page's own frame requests are held back: the test serves a copy of the page whose head
first replaces requestAnimationFrame, so the test runs one frame at a time and reads the canvas
within the same task, before the browser presents and clears it. The same script notes the
keys that reach the page and the errors its scripts raise or log."""

import argparse
import base64
import os
import socket
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ProcessPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import images  # noqa: E402
from geometry import WINDOW_HEIGHT, WINDOW_WIDTH, light_xy  # noqa: E402
import window_test  # noqa: E402  # the desktop window test: its steps and checks
from window_test import BLACK, CLICK, SHADER_ORDER, STEP_TIMEOUT, TITLE  # noqa: E402
from window_test import TestFailed, expect  # noqa: E402

import browsers  # noqa: E402

SERVE = os.path.join(HERE, "..", "..", "scripts", "serve-web")
TIMED_FRAMES = 100
WIDE, NARROW = 1280, 600  # viewport widths, CSS pixels
# In the narrow window: a point on the right half of the pyramid, CSS pixels of the viewport,
# each well inside one canvas pixel once scaled (1024 / 600 canvas pixels per CSS pixel).
TAP = (397, 186)

# Pictures of the mesh layer, as snapshot tool arguments.
STATES = {"start": []}
STATES.update({f"shader{s}": ["--shader", str(s)] for s in SHADER_ORDER})
STATES.update({
    "material2": ["--material", "2"],
    "outlines": ["--material", "2", "--wireframe"],
    "light": ["--material", "2", "--light", "{},{},1500".format(*light_xy(CLICK))],
})

# The run: inputs (a key, a button or a click) and frames (the picture the canvas must show,
# None for the overlay alone). Every frame's overlay is compared.
SCRIPT = [("frame", "first"), ("frame", "start")]
for _shader in SHADER_ORDER:
    # The first frame after SPACE draws the new shader and still names the old one.
    SCRIPT += [("key", "SPACE"), ("frame", f"shader{_shader}"), ("frame", None)]
SCRIPT += [
    ("key", "TAB"), ("frame", "material2"),
    ("key", "F2"), ("frame", "outlines"),
    ("key", "F2"), ("frame", "material2"),
    ("click", CLICK), ("frame", "light"),
    ("key", "a"), ("frame", None),
]
# The buttons, pressed with the mouse one after the other, must show what the same keys
# show: the pictures are the snapshot tool's of those keys, replayed through the window's
# handlers after the run so far. Then SPACE as a key: the keys must still work, and a button
# that kept the focus would take it as a press of its own.
_pressed = ["a"]
for _number, _name in enumerate(["O", "L", "Z", "A", "W", "S", "F2", "F2", "TAB", "SPACE"]):
    _pressed.append(_name)
    STATES[f"button {_number + 1}, {_name}"] = STATES["light"] + ["--keys", " ".join(_pressed)]
    SCRIPT += [("button", _name), ("frame", f"button {_number + 1}, {_name}")]
STATES["key after buttons"] = STATES["light"] + ["--keys", " ".join(_pressed + ["SPACE"])]
SCRIPT += [("frame", None), ("key", "SPACE"), ("frame", "key after buttons"), ("frame", None)]
OUTLINED = {"outlines", "button 7, F2"}  # lines may lie a pixel off the snapshot's

# Installed before the page's own scripts run.
FRAME_GATE = """
(() => {
  const queue = [];
  let requests = 0;
  window.requestAnimationFrame = (callback) => { queue.push(callback); return ++requests; };
  const keys = [];
  document.addEventListener('keydown', (e) => keys.push([e.key, e.defaultPrevented]));
  const errors = [];
  window.addEventListener('error', (e) => errors.push(String(e.message)));
  window.addEventListener('unhandledrejection', (e) => errors.push(String(e.reason)));
  const error = console.error;
  console.error = (...args) => { errors.push(args.join(' ')); error.apply(console, args); };
  window.frameGate = { queue, keys, errors, requests: () => requests };
})();
"""

# Runs the frames asked for so far, waits for their drawing to finish and reads the canvas
# (top row first, RGB) and the overlay. arguments[0]: whether to read the whole canvas.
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
return {frames: due.length, ms, width: w, height: h, rgb, hud};
"""

# Where the canvas, the overlay's drawing space and the buttons lie in the viewport, and
# whether the page is wider than it.
LAYOUT = """
const box = (e) => { const r = e.getBoundingClientRect();
                     return [r.left, r.top, r.width, r.height]; };
const m = document.getElementById('hud').getScreenCTM();
const root = document.documentElement;
return {viewport: root.clientWidth, overflow: root.scrollWidth - root.clientWidth,
        canvas: box(document.getElementById('prismadel')), hud: [m.e, m.f, m.a, m.d],
        buttons: [...document.querySelectorAll('#keys button')].map(
            (b) => [b.dataset.key, b.textContent, b.disabled, ...box(b)])};
"""

# The buttons' data-key names, in the row's order.
BUTTON_KEYS = ["A", "Z", "O", "L", "W", "S", "SPACE", "TAB", "F2", "Escape"]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def gated_copy(page_dir, directory):
    """The built page with the frame gate first in its head, the rest as built."""
    copy = os.path.join(directory, "page")
    os.mkdir(copy)
    for name in ("prismadel.js", "prismadel.wasm"):
        os.symlink(os.path.join(os.path.abspath(page_dir), name), os.path.join(copy, name))
    with open(os.path.join(page_dir, "index.html")) as f:
        html = f.read()
    expect(html.count("<head>") == 1, "the page has no single <head>")
    with open(os.path.join(copy, "index.html"), "w") as f:
        f.write(html.replace("<head>", "<head>\n<script>" + FRAME_GATE + "</script>"))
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


def replay_event(kind, arg):
    """An entry of SCRIPT as prismadel-hud-replay takes it: a button as its key."""
    if kind in ("key", "button"):
        return "key:" + arg
    return f"click:{arg[0]},{arg[1]}" if kind == "click" else "frame"


def replay_hud(tool):
    events = [replay_event(kind, arg) for kind, arg in SCRIPT]
    out = subprocess.run([tool, *events], check=True, capture_output=True, text=True).stdout
    frames = []
    for line in out.splitlines():
        if line.startswith("frame "):
            frames.append([])
        else:
            x, y, text = line.split(" ", 2)
            frames[-1].append((text, float(x), float(y)))
    return frames


def check_hud(shown, expected, height, what):
    expect(len(shown) == len(expected) == 20, f"{what}: {len(shown)} overlay lines")
    for i, ((text, x, y), (want, wx, wy)) in enumerate(zip(shown, expected)):
        expect(text == want, f"{what}: overlay line {i + 1} reads {text!r}, not {want!r}")
        expect((float(x), float(y)) == (wx, height - wy),
               f"{what}: overlay line {i + 1} at ({x}, {y}), not ({wx}, {height - wy})")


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


def button_point(engine, key):
    """The middle of a button's box, in whole CSS pixels of the viewport."""
    for name, _, _, left, top, width, height in engine.run(LAYOUT)["buttons"]:
        if name == key:
            return int(left + width / 2), int(top + height / 2)
    raise TestFailed(f"no button with data-key {key!r}")


def pixel_under(point, canvas):
    """The canvas pixel under a point of the viewport, the canvas at (left, top, width,
    height) there."""
    left, top, width, height = canvas
    return (int((point[0] - left) * WINDOW_WIDTH / width),
            int((point[1] - top) * WINDOW_HEIGHT / height))


def check_layout(engine, width, what):
    """The canvas fits the viewport, keeping its aspect, pixel for pixel when it can; the
    overlay's drawing space lies on the canvas's pixels; the buttons, all there, fit too."""
    layout = engine.run(LAYOUT)
    fit = min(WINDOW_WIDTH, layout["viewport"])
    scale = fit / WINDOW_WIDTH
    canvas = [0, 0, fit, WINDOW_HEIGHT * scale]
    # The viewport may be narrower than the window by a scroll bar.
    expect(width - 20 <= layout["viewport"] <= width,
           f"{what}: the viewport is {layout['viewport']} pixels wide")
    expect(layout["overflow"] <= 0, f"{what}: the page is {layout['overflow']} pixels wider "
           "than the viewport")
    expect(all(abs(a - b) < 1e-3 for a, b in zip(layout["canvas"], canvas)),
           f"{what}: canvas at {layout['canvas']}, not {canvas}")
    expect(all(abs(a - b) < 1e-3 for a, b in zip(layout["hud"], [0, 0, scale, scale])),
           f"{what}: the overlay's drawing space maps (x, y) to (e + a x, f + d y) with "
           f"e, f, a, d = {layout['hud']}, not 0, 0, {scale}, {scale}")
    buttons = layout["buttons"]
    expect([b[0] for b in buttons] == BUTTON_KEYS,
           f"{what}: buttons {[b[0] for b in buttons]}, not {BUTTON_KEYS}")
    outside = [b[0] for b in buttons if b[3] < 0 or b[3] + b[5] > layout["viewport"]]
    expect(not outside, f"{what}: buttons {outside} reach past the viewport")
    return layout


def check_labels(layout, help_lines, what):
    """Each button reads its key and what the key does, as the overlay's key help says it;
    Escape, which has no help line, says that it stops the page."""
    does = {"Escape": "Stop"}
    for text, _, _ in help_lines:
        does[text.split()[0]] = text.split("= ", 1)[1].rstrip(": ")
    for key, label, *_ in layout["buttons"]:
        want = f"{key} {does.get(key)}"
        expect(" ".join(label.split()) == want, f"{what}: button {key} reads {label!r}, not "
               f"{want!r}")
    return [" ".join(b[1].split()) for b in layout["buttons"]]


def check_console(engine, what):
    errors = engine.run("return window.frameGate.errors")
    expect(not errors, f"{what}: the page's scripts raised or logged errors: {errors}")
    engine_errors = engine.console_errors()
    expect(not engine_errors, f"{what}: {engine.name}'s console shows errors: {engine_errors}")
    return "no error" if engine_errors is not None else (
        "no error from the page's scripts (its own console cannot be read)")


def check_stopped(engine, what):
    """After Escape: the page says how to start again, the buttons are off, no frame comes."""
    wait_until(engine, "return !document.getElementById('stopped').hidden",
               f"{what}: no restart hint")
    text = engine.run("return document.getElementById('stopped').textContent")
    expect("Reload" in text, f"{what}: the hint reads {text!r}")
    if engine.run("return window.frameGate.queue.length"):
        step(engine, False)  # a frame asked for before Escape may still run
    asked = engine.run("return window.frameGate.requests()")
    time.sleep(0.5)
    later = engine.run("return window.frameGate.requests()")
    expect(later == asked, f"{what}: {later - asked} frames asked for in the 0.5 s after")
    enabled = [b[0] for b in engine.run(LAYOUT)["buttons"] if not b[2]]
    expect(not enabled, f"{what}: buttons {enabled} still enabled")
    return text


def lose_and_restore(engine, expected, last_hud, note):
    """Takes the drawing context away and gives it back, through WEBGL_lose_context."""
    engine.run("""
        const canvas = document.getElementById('prismadel');
        const gl = canvas.getContext('webgl') || canvas.getContext('webgl2');
        const gate = window.frameGate;
        gate.lose = gl.getExtension('WEBGL_lose_context');
        gate.lost = [];  // whether the page prevented the default, as it must
        canvas.addEventListener('webglcontextlost', (e) => gate.lost.push(e.defaultPrevented));
        gate.lose.loseContext();""")
    notice = "return !document.getElementById('context-lost').hidden"
    wait_until(engine, notice, "no notice of the lost context")
    expect(engine.run("return window.frameGate.lost") == [True],
           "the page did not prevent the default of webglcontextlost, so the browser may "
           "never give the context back")
    if engine.run("return window.frameGate.queue.length"):
        step(engine, False)  # asked for before the loss, it draws into nothing
    asked = engine.run("return window.frameGate.requests()")
    time.sleep(0.5)
    later = engine.run("return window.frameGate.requests()")
    expect(later == asked, f"{later - asked} frames asked for in the 0.5 s without a context")
    text = engine.run("return document.getElementById('context-lost').textContent")
    expect("reload" in text, f"the notice of the lost context says nothing to do: {text!r}")
    console = check_console(engine, "the context lost")
    note(f"context lost: frames stopped, the page says {' '.join(text.split())!r}; "
         f"console: {console}")

    engine.run("window.frameGate.lose.restoreContext()")
    wait_until(engine, "return document.getElementById('context-lost').hidden",
               "the notice stays once the context is back")
    # The first frame is cleared to black, as at start-up; then the whole canvas as before.
    for number, whole in ((1, False), (2, True)):
        what = f"frame {number} after the context came back"
        result = step(engine, True)
        check_hud(result["hud"], last_hud, result["height"], what)
        if whole:
            check_whole_canvas(result, expected["key after buttons"], what)
        else:
            check_frame("key after buttons", result, expected, what)
    note("context restored: the frames carry on with the same settings, the mesh as the "
         "snapshot, then the whole canvas")


def run_wide(engine, url, expected, hud_frames, note):
    engine.load(url)
    frame_number = 0
    for kind, arg in SCRIPT:
        if kind == "key":
            engine.keys([browsers.KEYS.get(arg, arg)])
            continue
        if kind == "click":
            engine.press(browsers.MOUSE, *arg)  # the canvas is pixel for pixel at (0, 0)
            continue
        if kind == "button":
            engine.press(browsers.MOUSE, *button_point(engine, arg))
            continue
        what = f"frame {frame_number + 1} ({arg or 'overlay'})"
        result = step(engine, arg is not None)
        expect(result["frames"] == 1, f"{what}: {result['frames']} frames ran at once")
        check_hud(result["hud"], hud_frames[frame_number], result["height"], what)
        frame_number += 1
        if arg == "first":
            picture, want = result["picture"], expected["start"]
            expect((picture.width, picture.height) == (WINDOW_WIDTH, WINDOW_HEIGHT),
                   f"canvas size {picture.width} x {picture.height}")
            ok, detail = window_test.mesh_matches(want)(picture)
            expect(ok, f"{what}: {detail}")
            black = [i for i in range(WINDOW_WIDTH * WINDOW_HEIGHT)
                     if i not in want.covered_set and picture.rgb[3 * i:3 * i + 3] != bytes(BLACK)]
            expect(not black, f"{what}: not black: " + images.describe(picture, black))
            note("first frame: black, mesh as the snapshot, overlay lines as built")
        elif arg == "start":
            check_whole_canvas(result, expected["start"], what)
            labels = check_labels(check_layout(engine, WIDE, what), result["hud"][10:], what)
            note(f"second frame: the whole canvas as the snapshot, blue background; canvas and "
                 f"overlay pixel for pixel; buttons {labels}")
        elif arg is not None:
            check_frame(arg, result, expected, what)
    note("SPACE x 6, TAB, F2, F2, click, A; then the buttons O L Z A W S F2 F2 TAB SPACE and "
         "the key SPACE: each frame's mesh as the snapshot, each overlay as replayed, the "
         "shader name a frame late")

    keys = engine.run("return window.frameGate.keys")
    expect(keys and all(prevented for _, prevented in keys),
           f"keys that reached the browser: {[k for k, p in keys if not p]}")
    focused = engine.run("return document.activeElement === document.body")
    expect(focused, "the keys or the buttons moved the focus")
    title = engine.run("return document.title")
    expect(title == TITLE, f"page title {title!r}")
    # Black 12-pixel sans-serif, every blank kept.
    line = engine.run(
        "const s = getComputedStyle(document.getElementById('hud').children[0]);"
        "return [s.fontSize, s.fontFamily, s.fill, s.whiteSpace]")
    expect(line == ["12px", "sans-serif", "rgb(0, 0, 0)", "pre"], f"overlay style {line}")
    notice = engine.run("return document.getElementById('context-lost').hidden")
    expect(notice, "the notice of a lost context shows with the context there")
    note(f"{len(keys)} keys all kept from the browser, focus unmoved, title {title!r}, "
         f"overlay {line}")

    times = sorted(step(engine, False)["ms"] for _ in range(TIMED_FRAMES))
    note(f"frame time: median {times[TIMED_FRAMES // 2]:.1f} ms over {TIMED_FRAMES} frames "
         f"(callbacks and drawing finished; fastest {times[0]:.1f}, slowest {times[-1]:.1f})")

    lose_and_restore(engine, expected, hud_frames[-1], note)

    engine.keys([browsers.KEYS["ESC"]])
    text = check_stopped(engine, "Escape")
    notice = engine.run("return document.getElementById('context-lost').hidden")
    expect(notice, "the notice of a lost context shows after Escape")
    note(f"Escape: frames stopped, buttons off; the page says {text!r}")
    note(f"console: {check_console(engine, 'at the end')}")


def run_narrow(engine, url, snapshot, directory, note):
    """The page loaded again in a narrow window, pressed with a finger only."""
    engine.set_width(NARROW, 1100)
    engine.load(url)
    step(engine, False)
    layout = check_layout(engine, NARROW, f"a {NARROW}-pixel window")
    pixel = pixel_under(TAP, layout["canvas"])
    light = light_xy(pixel)
    want = window_test.render(snapshot, directory, "tapped",
                              ["--light", f"{light[0]},{light[1]},1500"])
    engine.press(browsers.TOUCH, *TAP)
    result = step(engine, True)
    shown = result["hud"][3][0]
    expect(shown == f"Light Position: ({light[0]}, {light[1]}, 1500)",
           f"a tap at {TAP} of the viewport, over canvas pixel {pixel}: the overlay reads "
           f"{shown!r}")
    ok, detail = window_test.mesh_matches(want)(result["picture"])
    expect(ok, f"the frame after the tap: {detail}")
    note(f"a {NARROW}-pixel window: canvas and overlay at {layout['canvas'][2]:g} x "
         f"{layout['canvas'][3]:g}, the buttons within the window; a tap at {TAP} put the "
         f"light over canvas pixel {pixel}, the mesh as the snapshot")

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
    args = parser.parse_args()
    label = f"web_{args.engine}"

    started = time.monotonic()

    def note(text):
        print(f"[{time.monotonic() - started:5.2f} s] {text}", flush=True)

    for name in ("index.html", "prismadel.js", "prismadel.wasm"):
        if not os.path.isfile(os.path.join(args.page, name)):
            print(f"{label} FAILED: no {name} in {args.page}; build it with make web",
                  file=sys.stderr)
            return 1
    server = engine = None
    with tempfile.TemporaryDirectory() as directory, ProcessPoolExecutor() as pool:
        futures = {name: pool.submit(window_test.render, args.snapshot, directory, name, argv)
                   for name, argv in STATES.items()}
        try:
            hud_frames = replay_hud(args.hud_replay)
            server, port = start_server(gated_copy(args.page, directory))
            engine = browsers.ENGINES[args.engine](os.path.join(directory, "profile"))
            note(f"{engine.name} started")
            expected = {name: f.result() for name, f in futures.items()}
            url = f"http://127.0.0.1:{port}/"
            run_wide(engine, url, expected, hud_frames, note)
            run_narrow(engine, url, args.snapshot, directory, note)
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
