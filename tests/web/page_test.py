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
import os
import sys
import tempfile
import time
from concurrent.futures import ProcessPoolExecutor

from tests.e2e import window_test  # the desktop window test: its steps and checks
from tests.e2e.geometry import TITLE
from tests.e2e.window_test import TestFailed, expect
from tests.web import browsers, guide_page
from tests.web.page_common import (FULL_SIZE, LAYOUT, WIDE, canvas_point, check_console,
                                   check_stopped, gated_copy, probe_text, send, set_viewport, step)
from tests.web.page_compare import run_compare
from tests.web.page_context import lose_and_restore, lose_and_restore_stopped
from tests.web.page_frames import (TIMED_FRAMES, check_accessibility, check_fetches, replay_hud,
                                   run_script)
from tests.web.page_layout import run_viewports
from tests.web.page_narrow import run_narrow
from tests.web.page_probe import probe_stopped
from tests.web.page_states import ENDED, LAST, PROBED, SCRIPT, STATES, STOPPED_PROBED, script_for
from tests.web.page_workbench import SHARED_LOAD, check_bad_link, run_broken, run_workbench
from tests.web.server_checks import SERVED_LIST, check_server, check_server_holds, start_server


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
    note(pointer_cost(engine))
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


def pointer_cost(engine):
    """The main thread's time a frame, as the page itself times its frames (drawing and the
    work after), with the pointer off the picture and with it moving a pixel each frame over
    the pyramid; the difference is what moving the pointer costs."""
    layout = engine.run(LAYOUT)
    left, top, width, _ = layout["canvas"]
    engine.move(int(left + width + 40), int(top + 10))
    medians = []
    for moving in (False, True):
        for i in range(TIMED_FRAMES):
            if moving:
                engine.move(*canvas_point(layout, (420 + i, 300 + i)))
            step(engine, False)
        times = sorted(engine.run(f"return Module.frameTimes.slice(-{TIMED_FRAMES})"))
        medians.append(times[TIMED_FRAMES // 2])
    return (f"the page's own frame times: median {medians[0]:.2f} ms with the pointer off the "
            f"picture, {medians[1]:.2f} ms with it moving a pixel a frame over the pyramid: "
            f"{medians[1] - medians[0]:.2f} ms a frame for the moving pointer")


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
            run_compare(engine, url, args.snapshot, directory, args.axe, note)
            run_narrow(engine, url, args.snapshot, directory, args.axe, note)
            guide_page.check_guide(engine, url, args.axe, note)
            # Emscripten's Browser without one of the functions the page reaches into.
            internal = "onKeyup:function"
            expect(script.count(internal) == 1, f"prismadel.js defines {internal} "
                   f"{script.count(internal)} times")
            broken = gated_copy(args.page, directory, "broken",
                                script.replace(internal, "onKeyupGone:function"))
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
