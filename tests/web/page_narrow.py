"""The page on a phone: pressed with a finger only, the canvas fitting, every text readable."""

from tests.e2e import window_test  # the desktop window test: its steps and checks
from tests.e2e.geometry import light_xy
from tests.e2e.window_test import expect
from tests.web import browsers
from tests.web.page_common import (NARROW, NARROWEST, button_point, check_axe, check_console,
                                   check_stopped, check_whole_canvas, pixel_under, probe_text,
                                   size_to, step, tap_point)
from tests.web.page_layout import check_layout, check_text_sizes
from tests.web.page_probe import check_probe


# In the narrow window: the canvas pixel a finger taps, on the right half of the pyramid.
TAP_PIXEL = (677, 317)


TAP_PROBED = (450, 420)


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


def check_caption_follows(engine, light_line, note):
    """Where the overlay gives way, the caption under the picture says the setting changed
    last with its value, as the overlay would: the light after the tap, then the ambient
    intensity after three presses of A."""
    def caption():
        return engine.run("return document.getElementById('picture-caption').textContent")

    after_tap = caption()
    for _ in range(3):
        engine.press(browsers.TOUCH, *button_point(engine, "A"))
        step(engine, False)
    after_a = caption()
    expect(after_tap.endswith("; " + light_line) and
           after_a.endswith("; Ambient Intensity: 0.5") and after_a.startswith("Pixel shader: "),
           f"the caption after the tap {after_tap!r}, after three presses of A {after_a!r}")
    note(f"the caption follows the change: {after_tap!r}, then {after_a!r}")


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
    check_whole_canvas(result, want, "the frame after the tap")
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

    check_caption_follows(engine, shown, note)

    engine.press(browsers.TOUCH, *button_point(engine, "Escape"))
    text = check_stopped(engine, "the Escape button")
    note(f"the Escape button, tapped: frames stopped, buttons off; the page says {text!r}")
    note(f"console: {check_console(engine, 'in the narrow window')}")
