#!/usr/bin/python3
"""The page in a real headless Chromium: serves the built page on 127.0.0.1, drives it with
keys and a click through Selenium, and compares every frame's canvas with the snapshot
tool's pictures and its overlay with prismadel-hud-replay's lines for the same events.

The page's own frame requests are held back (requestAnimationFrame is replaced before the
page loads), so the test runs one frame at a time and reads the canvas within the same task,
before the browser presents and clears it."""

import argparse
import base64
import os
import signal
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
from window_test import BLACK, CLICK, SHADER_ORDER, TITLE, TestFailed, expect  # noqa: E402

from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

SERVE = os.path.join(HERE, "..", "..", "scripts", "serve-web")
STEP_TIMEOUT = 10.0
TIMED_FRAMES = 100

# Pictures of the mesh layer, as snapshot tool arguments.
STATES = {"start": []}
STATES.update({f"shader{s}": ["--shader", str(s)] for s in SHADER_ORDER})
STATES.update({
    "material2": ["--material", "2"],
    "outlines": ["--material", "2", "--wireframe"],
    "light": ["--material", "2", "--light", "{},{},1500".format(*light_xy(CLICK))],
})

# The run: inputs (the WebDriver key, the replay tool's event) and frames (the picture the
# canvas must show, None for the overlay alone). Every frame's overlay is compared.
SPACE = (Keys.SPACE, "key:32")
SCRIPT = [("frame", "first"), ("frame", "start")]
for _shader in SHADER_ORDER:
    # The first frame after SPACE draws the new shader and still names the old one.
    SCRIPT += [("input", SPACE), ("frame", f"shader{_shader}"), ("frame", None)]
SCRIPT += [
    ("input", (Keys.TAB, "key:9")), ("frame", "material2"),
    ("input", (Keys.F2, "special:2")), ("frame", "outlines"),
    ("input", (Keys.F2, "special:2")), ("frame", "material2"),
    ("click", CLICK), ("frame", "light"),
    ("input", ("a", "key:97")), ("frame", None),
]

# Installed before the page's own scripts run.
FRAME_GATE = """
(() => {
  const queue = [];
  let requests = 0;
  window.requestAnimationFrame = (callback) => { queue.push(callback); return ++requests; };
  const keys = [];
  document.addEventListener('keydown', (e) => keys.push([e.key, e.defaultPrevented]));
  window.frameGate = { queue, keys, requests: () => requests };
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


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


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
        stop_process(server)
    raise TestFailed("the page's server did not start")


def stop_process(proc):
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def process_identity(pid):
    """Parent id and start time of a live process, None once it has gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[1]), fields[19]
    except (OSError, IndexError, ValueError):
        return None


def with_descendants(pid):
    """pid and every live descendant, each with its start time, so that a reused id is never
    mistaken for one of them."""
    children = {}
    for entry in filter(str.isdigit, os.listdir("/proc")):
        identity = process_identity(int(entry))
        if identity:
            children.setdefault(identity[0], []).append((int(entry), identity[1]))
    found, todo = [(pid, process_identity(pid)[1])], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child[0])
    return found


def start_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ["--headless=new", "--use-gl=swiftshader", "--enable-unsafe-swiftshader",
                 "--window-size=1280,1100", f"--user-data-dir={profile}",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--no-first-run", "--disable-quic",
                 "--disable-dev-shm-usage"]:  # a container's /dev/shm may be tiny
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    service = Service("/usr/bin/chromedriver")
    return webdriver.Chrome(service=service, options=options)


def stop_browser(driver):
    """Quits through WebDriver, then ends by id whatever of the browser is left."""
    processes = with_descendants(driver.service.process.pid)
    try:
        driver.quit()
    finally:
        for pid, start in processes:
            identity = process_identity(pid)
            if identity and identity[1] == start:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass  # ended on its own in between


def replay_hud(tool):
    events = [arg[1] if kind == "input" else f"click:{arg[0]},{arg[1]}" if kind == "click"
              else "frame" for kind, arg in SCRIPT]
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


def wait_for_frame(driver):
    deadline = time.monotonic() + STEP_TIMEOUT
    while not driver.execute_script("return window.frameGate.queue.length"):
        if time.monotonic() > deadline:
            raise TestFailed("the page asked for no frame within 10 s")
        time.sleep(0.002)


def step(driver, read):
    wait_for_frame(driver)
    result = driver.execute_script(STEP, read)
    if read:
        rgb = base64.b64decode(result["rgb"])
        result["picture"] = images.Picture(result["width"], result["height"], bytearray(rgb))
    return result


def run(driver, url, expected, hud_frames):
    started = time.monotonic()

    def note(text):
        print(f"[{time.monotonic() - started:5.2f} s] {text}", flush=True)

    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": FRAME_GATE})
    driver.get(url)
    canvas = driver.find_element("id", "prismadel")
    frame_number = 0
    for kind, arg in SCRIPT:
        if kind == "input":
            ActionChains(driver).send_keys(arg[0]).perform()
            continue
        if kind == "click":
            # Offsets count from the canvas centre; the canvas is the window's size.
            ActionChains(driver).move_to_element_with_offset(
                canvas, arg[0] - WINDOW_WIDTH // 2, arg[1] - WINDOW_HEIGHT // 2).click().perform()
            continue
        what = f"frame {frame_number + 1} ({arg or 'overlay'})"
        result = step(driver, arg is not None)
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
            # The whole canvas: the blue background too.
            bad = images.mismatches(result["picture"], expected["start"].picture,
                                    range(WINDOW_WIDTH * WINDOW_HEIGHT))
            expect(not bad, f"{what}: {len(bad)} pixels differ by more than 1: "
                   + images.describe(result["picture"], bad))
            note("second frame: the whole canvas as the snapshot, blue background")
        elif arg == "outlines":
            ok, detail = window_test.outlines_show(expected[arg])(result["picture"])
            expect(ok, f"{what}: {detail}")
        elif arg is not None:
            ok, detail = window_test.mesh_matches(expected[arg])(result["picture"])
            expect(ok, f"{what}: {detail}")
    note("SPACE x 6, TAB, F2, F2, click, A: each frame's mesh as the snapshot, each overlay "
         "as replayed, the shader name a frame late")

    keys = driver.execute_script("return window.frameGate.keys")
    expect(keys and all(prevented for _, prevented in keys),
           f"keys that reached the browser: {[k for k, p in keys if not p]}")
    focused = driver.execute_script("return document.activeElement === document.body")
    expect(focused, "the keys moved the focus")
    expect(driver.title == TITLE, f"page title {driver.title!r}")
    # Black 12-pixel sans-serif, every blank kept.
    line = driver.execute_script(
        "const s = getComputedStyle(document.getElementById('hud').children[0]);"
        "return [s.fontSize, s.fontFamily, s.fill, s.whiteSpace]")
    expect(line == ["12px", "sans-serif", "rgb(0, 0, 0)", "pre"], f"overlay style {line}")
    note(f"{len(keys)} keys all kept from the browser, focus unmoved, title {driver.title!r}, "
         f"overlay {line}")

    times = sorted(step(driver, False)["ms"] for _ in range(TIMED_FRAMES))
    note(f"frame time: median {times[TIMED_FRAMES // 2]:.1f} ms over {TIMED_FRAMES} frames "
         f"(callbacks and drawing finished; fastest {times[0]:.1f}, slowest {times[-1]:.1f})")

    ActionChains(driver).send_keys(Keys.ESCAPE).perform()
    stopped = driver.find_element("id", "stopped")
    expect(stopped.is_displayed() and "Reload" in stopped.text,
           f"no restart hint after Escape: {stopped.text!r}")
    if driver.execute_script("return window.frameGate.queue.length"):
        step(driver, False)  # a frame asked for before Escape may still run
    asked = driver.execute_script("return window.frameGate.requests()")
    time.sleep(0.5)
    later = driver.execute_script("return window.frameGate.requests()")
    expect(later == asked, f"{later - asked} frames asked for in the 0.5 s after Escape")
    note(f"Escape: frames stopped; the page says {stopped.text!r}")

    errors = [e for e in driver.get_log("browser") if e["level"] == "SEVERE"]
    expect(not errors, f"browser console errors: {errors}")
    note("browser console: no error")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--page", required=True, help="the built page's folder")
    parser.add_argument("--snapshot", required=True)
    parser.add_argument("--hud-replay", required=True)
    args = parser.parse_args()

    started = time.monotonic()
    for name in ("index.html", "prismadel.js", "prismadel.wasm"):
        if not os.path.isfile(os.path.join(args.page, name)):
            print(f"web FAILED: no {name} in {args.page}; build it with make web",
                  file=sys.stderr)
            return 1
    server = driver = None
    with tempfile.TemporaryDirectory() as directory, ProcessPoolExecutor() as pool:
        futures = {name: pool.submit(window_test.render, args.snapshot, directory, name, argv)
                   for name, argv in STATES.items()}
        try:
            hud_frames = replay_hud(args.hud_replay)
            server, port = start_server(args.page)
            driver = start_browser(os.path.join(directory, "profile"))
            expected = {name: f.result() for name, f in futures.items()}
            run(driver, f"http://127.0.0.1:{port}/", expected, hud_frames)
        except TestFailed as failure:
            print(f"web FAILED: {failure}", file=sys.stderr)
            return 1
        finally:
            if driver is not None:
                stop_browser(driver)
            if server is not None:
                stop_process(server)
    print(f"web passed in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
