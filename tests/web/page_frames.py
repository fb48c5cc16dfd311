"""The main run, frame by frame: each canvas, overlay, live region, saved picture and probe
panel, and what a screen reader and the console show."""

import json
import subprocess

from tests.e2e import images
from tests.e2e.geometry import WINDOW_HEIGHT, WINDOW_WIDTH
from tests.e2e.window_test import BLACK, GREEN, expect
from tests.web import browsers
from tests.web.page_common import (KEY_BUTTONS, WIDE, button_point, canvas_point, check_saved,
                                   check_mesh, check_whole_canvas, send, step, wait_until)
from tests.web.page_layout import check_layout
from tests.web.page_probe import check_probe
from tests.web.page_states import ENDED, PROBED, SCRIPT, script_for
from tests.web.server_checks import SERVED_LIST


TIMED_FRAMES = 100


# Files of the build folder that the server must not hand out, as paths of the page.
NOT_SERVED = ["CMakeCache.txt", "libprismadel_core.a", "build.ninja", SERVED_LIST, "CMakeFiles/",
              "guide/", "guide/../CMakeCache.txt", "%2e%2e/CMakeLists.txt"]


# Starts fetching each path of the page; the answers' statuses land in frameGate.fetched.
FETCH = """
const gate = window.frameGate;
gate.fetched = {};
for (const path of JSON.parse(arguments[0])) {
  fetch(path).then((r) => { gate.fetched[path] = r.status; },
                   (e) => { gate.fetched[path] = String(e); });
}
"""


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


def outline_pixels(canvas, picture):
    """How many green pixels the canvas and the snapshot's picture share."""
    green = bytes(GREEN)

    def greens(p):
        return {i for i in range(WINDOW_WIDTH * WINDOW_HEIGHT) if p.rgb[3 * i:3 * i + 3] == green}

    shown, drawn = greens(canvas), greens(picture)
    return (f"{len(shown & drawn)} outline pixels green in both the canvas and the snapshot's "
            f"picture, of {len(drawn)} in the picture and {len(shown)} on the canvas")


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
        check_mesh(result, want, what)
        black = [i for i in range(WINDOW_WIDTH * WINDOW_HEIGHT)
                 if i not in want.covered_set and picture.rgb[3 * i:3 * i + 3] != bytes(BLACK)]
        expect(not black, f"{what}: not black: " + images.describe(picture, black))
        expect(result["focus"] == "prismadel", f"at load the focus is on {result['focus']}")
        note("first frame: black, mesh as the snapshot, overlay lines as built; the picture "
             "has the focus")
    elif frame.picture is not None:
        check_whole_canvas(result, expected[frame.picture], what)
        if frame.picture == "outlines":
            note(f"{what}: {outline_pixels(result['picture'], expected['outlines'].picture)}")
    if frame.saved:
        check_saved(engine, frame.saved, result, what)
    if frame.probe == ENDED:
        expect(result["probe"]["shown"] and result["probe"]["ended"],
               f"{what}: the pointer off the canvas, the probe panel {result['probe']}")
    elif frame.probe:
        check_probe(result["probe"], expected[frame.picture, frame.probe], frame.probe,
                    result["picture"], what)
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
