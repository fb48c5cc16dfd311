"""The page's layout at each viewport: the whole picture in view, the overlay on it where its
text reads, the panel's first lines and the verdict in view beside or under it."""

from tests.e2e.geometry import WINDOW_HEIGHT, WINDOW_WIDTH
from tests.e2e.window_test import expect
from tests.web.page_common import (BESIDE_FROM, BUTTON_KEYS, FULL_SIZE, KEY_BUTTONS, LAYOUT,
                                   OVERLAY_TEXT, SMALLEST_TEXT, TEXT_SIZES, VIEWPORTS,
                                   set_viewport, step)
from tests.web.page_probe import check_pointer_rule


def check_layout(engine, viewport, what):
    """At load, without scrolling: the whole canvas in view, keeping its aspect, 1:1 where
    the viewport is large enough. The overlay is on it, scaled with it, wherever its text
    reads at OVERLAY_TEXT pixels or more; narrower, the overlay gives way to the settings as
    text under it, and a caption in view with the picture names its shader and material.
    From BESIDE_FROM pixels wide up the probe panel's first lines (when shown) lie beside the
    canvas and in view; narrower, the verdict lies right under the picture, both in view, the
    panel below it, and the key buttons come under the picture, in a grid. The buttons, all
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
    scale = canvas_width / WINDOW_WIDTH
    reads = layout["hudFont"] * scale >= OVERLAY_TEXT
    if layout["hud"] is None:
        expect(not reads, f"{what}: no overlay on the canvas, whose text would read at "
               f"{layout['hudFont'] * scale:.1f} pixels")
        expect(layout["settings"][1] >= top + canvas_height and layout["settings"][3] > 100,
               f"{what}: the settings as text at {layout['settings']}, not under the canvas")
        caption = layout["caption"]
        expect(caption and caption[0].startswith("Pixel shader: ") and
               "; Material name: " in caption[0] and caption[2] >= top + canvas_height - 0.05
               and caption[2] + caption[4] <= shown_height and (width >= BESIDE_FROM or
                                                                caption[2] < layout["verdict"][1]),
               f"{what}: the caption {caption}, not in view under the canvas")
    else:
        # Engines lay boxes out in fractions of a pixel.
        expect(reads and all(abs(a - b) < tolerance for a, b, tolerance in zip(
                   layout["hud"], [left, top, scale, scale], [0.05, 0.05, 1e-3, 1e-3])),
               f"{what}: the overlay's drawing space maps (x, y) to (e + a x, f + d y) with "
               f"e, f, a, d = {layout['hud']}, not {left}, {top}, {scale}, {scale}, or its "
               f"text reads at {layout['hudFont'] * scale:.1f} pixels only")
        expect(layout["caption"] is None, f"{what}: a caption {layout['caption']} besides "
               "the overlay")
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
        # The verdict right under the picture (and its caption); its stored colour and its
        # verdict, when shown, in view with it.
        v_left, v_top, v_width, v_height = layout["verdict"]
        expect(top + canvas_height - 0.05 <= v_top and
               v_left + v_width <= shown_width and
               all(box[1] + box[3] <= shown_height for box in (layout["first"] or [])[:2]),
               f"{what}: the verdict at {layout['verdict']}, its first lines at "
               f"{layout['first']}, not right under the canvas at {layout['canvas']} and in "
               f"view with it")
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
        pointed = check_pointer_rule(engine, f"a {shown[0]} x {shown[1]} viewport")
        checked.append(f"{shown[0]} x {shown[1]}: canvas {layout['canvas'][2]:g} wide, "
                       f"overlay {'on it' if layout['hud'] else 'as text under it'}, a click "
                       f"and the probe at {pointed}")
    note(f"at load, the whole picture in view, the panel's first lines beside it from "
         f"{BESIDE_FROM} up, under it narrower: {'; '.join(checked)}")
