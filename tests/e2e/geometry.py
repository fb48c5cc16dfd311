"""The window's geometry as the tests need it: its size, where the renderer's centred units
put their origin, and where a click puts the light."""

WINDOW_WIDTH = 1024
WINDOW_HEIGHT = 800
SCREEN_OFFSET_X = 512
SCREEN_OFFSET_Y = 400
# A click at window pixel (x, y), from the top left, puts the light at
# (x - CLICK_ORIGIN_X, CLICK_ORIGIN_Y - y).
CLICK_ORIGIN_X = 312
CLICK_ORIGIN_Y = 600


def light_xy(click):
    return click[0] - CLICK_ORIGIN_X, CLICK_ORIGIN_Y - click[1]
