"""The picture and its answer: the keyboard's cursor, the marks, a pin, the share link and
the snapshot command, a link that cannot be read, and starting again after Escape."""

import json
import os
import shlex
import subprocess

from tests.e2e import images
from tests.e2e import window_test  # the desktop window test: its steps and checks
from tests.e2e.geometry import WINDOW_HEIGHT, WINDOW_WIDTH, light_xy
from tests.e2e.window_test import expect
from tests.web import browsers
from tests.web.page_common import (LAYOUT, SHARE, STOPPED_SAID, WIDE, button_point, canvas_point,
                                   check_axe, check_saved, check_stopped, check_whole_canvas,
                                   element_point, png_texts, probe_text, read_png, send,
                                   set_viewport, step, wait_until)
from tests.web.page_frames import run_frame
from tests.web.page_probe import check_probe, check_probe_details
from tests.web.page_states import Frame


# The load values and a pinned pixel, as a link's query.
SHARED_LOAD = ("shader=3&material=1&ambient=0.2&light-intensity=0.7&light=500,300,1500"
               "&outlines=off&pin=511,399")


# The keyboard's cursor starts at the picture's centre; these keys take it to CURSOR.
CURSOR_KEYS = ["SHIFT+RIGHT"] * 3 + ["DOWN"] * 2


CURSOR = (542, 402)
CENTRE = (512, 400)  # where the keyboard's cursor stands at load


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


def check_keyboard_pin(engine, note):
    """On a page opened from a link with a pin: P at the keyboard's cursor (the centre, as at
    any load) pins its pixel, P again lets that pin go, and a third pins it again; while a pin
    holds the arrows move the cursor and its mark, the panel staying on the pin, until P pins
    the cursor's pixel."""
    def panel():
        return step(engine, False)["probe"]

    centre = [CENTRE[0], WINDOW_HEIGHT - 1 - CENTRE[1]]
    send(engine, "p")
    pinned = panel()
    expect(pinned["pinned"] and pinned["pixel"] == centre,
           f"P at the cursor, the link's pin elsewhere: the panel {pinned}")
    send(engine, "P")
    unpinned = panel()
    marks = engine.run(MARKS)
    expect(not unpinned["pinned"] and unpinned["ended"] and marks["pin"] is None,
           f"P at the pinned cursor: the panel {unpinned}, the pin's mark {marks['pin']}")
    send(engine, "p")
    for _ in range(2):
        send(engine, "RIGHT")
    moved = panel()
    marks = engine.run(MARKS)
    expect(moved["pinned"] and moved["pixel"] == centre and
           marks["hover"] == f"translate({CENTRE[0] + 2.5} {CENTRE[1] + 0.5})",
           f"the arrows with a pin: the panel {moved}, the cursor's mark {marks['hover']}")
    send(engine, "p")
    anew = panel()
    expect(anew["pinned"] and anew["pixel"] == [centre[0] + 2, centre[1]],
           f"P at the moved cursor: the panel {anew}")
    note(f"P at the cursor pinned {CENTRE}, P again let it go, a third P pinned it; two "
         f"arrows moved the cursor's mark to {marks['hover']} with the panel kept on the pin, "
         f"and P pinned the cursor's pixel {CENTRE[0] + 2},{CENTRE[1]}")


def check_limit_and_start_here(engine, url, note):
    """O at the light's highest intensity changes nothing, and the live region says so, once;
    after Escape, Start again from this state opens the link of the state shown."""
    heard = []
    for _ in range(4):
        send(engine, "o")
        heard.append(step(engine, False)["said"])
    sentence = "Light intensity is already at its highest."
    expect(heard[2] == ["Light Intensity: 1."] and heard[3] == [sentence],
           f"O four times from 0.7: the live region said {heard}")
    link, _ = engine.run(SHARE)
    send(engine, "ESC")
    if engine.run("return window.frameGate.queue.length"):
        step(engine, False)
    check_stopped(engine, "Escape")
    engine.run("document.getElementById('start-again-here').click()")
    wait_until(engine, f"return location.href === {json.dumps(link)} && window.frameGate && "
               "window.frameGate.queue.length", "Start again from this state opened no link")
    step(engine, False)
    result = step(engine, False)
    expect(result["plain"][2] == "Light Intensity: 1",
           f"started again from the state shown: the settings read {result['plain'][:4]}")
    note(f"O at the highest intensity: {sentence!r} said once; after Escape, Start again from "
         f"this state opened {link!r}, its light intensity 1")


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
               "!window.frameGate.saidRecords.length && "
               "!window.frameGate.said.takeRecords().length && window.frameGate.queue.length",
               "Start again loaded no fresh page")
    run_frame(engine, Frame("first"), 1, load_hud[0], expected, note)
    run_frame(engine, Frame("start"), 2, load_hud[1], expected, note)
    note(f"{'Enter on the focused Escape button' if engine.presses_focused_buttons else 'Escape'}"
         f": {STOPPED_SAID!r} said, the notice in view, the focus on Start again; "
         f"{'Enter' if engine.presses_focused_buttons else 'a click'} there: a fresh load, "
         f"the first frame black, then the whole canvas as the snapshot's start")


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
    check_keyboard_pin(engine, note)
    check_limit_and_start_here(engine, url, note)
    engine.load(url)
    step(engine, False)
    check_start_again(engine, expected, load_hud, note)


def check_bad_link(engine, url, note):
    """A link whose query cannot be read: named on the page as text, never as markup, and
    the page starts from its load values."""
    engine.load(url + "?" + SHARED_LOAD + "&%3Cimg%20src=x%3E=1")
    step(engine, False)
    result = step(engine, True)
    fault = engine.run("const f = document.getElementById('link-fault');"
                       "return [f.hidden, f.textContent, f.children.length]")
    expect(not fault[0] and 'a setting the page does not know, "%3Cimg%20src"' in fault[1] and
           not fault[2], f"a link with an unknown setting: the page says {fault}")
    expect(result["plain"][3] == "Light Position: (500, 300, 1500)" and
           not result["probe"]["shown"],
           f"a link that cannot be read: the settings {result['plain'][:5]}, the panel "
           f"{result['probe']}")
    note(f"a link with an unknown setting: {fault[1]!r}, as text; the load values kept")
    # A setting named as the tool names it, or past the length a message quotes.
    texts = []
    for query, said in (("shader=2&pixel=569,339", '"pixel"; did you mean "pin"?'),
                        ("x" * 40 + "=1", '"' + "x" * 32 + "\u2026\"")):
        engine.load(url + "?" + query)
        step(engine, False)
        texts.append(engine.run("return document.getElementById('link-fault').textContent"))
        expect(said in texts[-1], f"a link ?{query}: the page says {texts[-1]!r}")
    note(f"links with settings it does not know: {texts}")
    # A link that names some settings only: the rest take their load values.
    engine.load(url + "?light-intensity=4")
    step(engine, False)
    result = step(engine, False)
    hidden = engine.run("return document.getElementById('link-fault').hidden")
    expect(hidden and result["plain"][:4] == [
        "Ambient Intensity: 0.2", "Light Colour: (255, 255, 255)", "Light Intensity: 4",
        "Light Position: (500, 300, 1500)"],
           f"a link of one setting: the fault hidden {hidden}, the settings {result['plain'][:4]}")
    note("a link of one setting, ?light-intensity=4: read, the rest at their load values")


def run_broken(engine, url, note):
    """A page whose Emscripten lacks an internal it uses names it, on the page."""
    engine.load(url)
    wait_until(engine, "return !document.getElementById('page-fault').hidden",
               "a missing Emscripten internal not named on the page")
    text = engine.run("return document.getElementById('page-fault').textContent")
    expect("GLUT.onKeyup" in text, f"the page says {text!r}")
    note(f"Emscripten without GLUT.onKeyup: the page says {text!r}")
