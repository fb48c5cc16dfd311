"""The probe panel: its history, first lines and details against the snapshot tool's --probe
and --probe-shaders for the same pixel."""

import itertools
import json
import subprocess

from tests.e2e.geometry import WINDOW_HEIGHT, WINDOW_WIDTH, light_xy
from tests.e2e.window_test import TestFailed, expect
from tests.web.page_common import (LAYOUT, PROBE_DETAILS, PROBE_PANEL, canvas_point, send, step,
                                   wait_until)
from tests.web.page_states import LAST, STOPPED_PROBED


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
              f"triangle {w['triangle']}",
              *[[f"{n['code']}: {n['text']}", f"how-it-works.html#note-{n['code']}"]
                for n in w["notes"]]]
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


# A pointer over the canvas at a point of the viewport, fractions and all, as a high-DPI
# screen gives them: it moves there and presses the left button there. Returns the point as
# the engine's events keep it (WebKitGTK keeps whole pixels only).
POINTER_AT = """
const canvas = document.getElementById('prismadel');
const init = {clientX: arguments[0], clientY: arguments[1], pointerType: 'mouse',
              isPrimary: true, button: 0, buttons: 1, bubbles: true};
const moved = new PointerEvent('pointermove', init);
canvas.dispatchEvent(moved);
canvas.dispatchEvent(new PointerEvent('pointerdown', init));
canvas.dispatchEvent(new PointerEvent('pointerup', {...init, buttons: 0}));
return [moved.clientX, moved.clientY];
"""
# Canvas pixels, fractions of them, a pointer is put at: near a pixel's edges and within.
POINTED = [(300.03, 150.97), (299.97, 150.03), (611.5, 420.25)]


def check_pointer_rule(engine, what):
    """A click and the probe name the same canvas pixel for a pointer anywhere on a scaled
    canvas, at fractional positions: the one that the pointer's position lies on."""
    agreed = []
    for point in POINTED:
        left, top, width, height = engine.run("const b = document.getElementById('prismadel')"
                                              ".getBoundingClientRect(); return [b.left, b.top,"
                                              " b.width, b.height]")
        client = [left + point[0] * width / WINDOW_WIDTH, top + point[1] * height / WINDOW_HEIGHT]
        client = engine.run(POINTER_AT, *client)
        result = step(engine, False)
        pixel = [int((client[0] - left) * WINDOW_WIDTH / width),
                 int((client[1] - top) * WINDOW_HEIGHT / height)]
        light = light_xy(pixel)
        window = [pixel[0], WINDOW_HEIGHT - 1 - pixel[1]]
        expect(result["plain"][3].startswith(f"Light Position: ({light[0]}, {light[1]}, ") and
               result["probe"]["pixel"] == window,
               f"{what}: a pointer at {client} over canvas pixel {pixel}: the light at "
               f"{result['plain'][3]!r}, the probe at window pixel {result['probe']['pixel']}, "
               f"not {window}")
        agreed.append(tuple(pixel))
    return agreed
