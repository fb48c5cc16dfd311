"""The real window, driven and read back as a person would: run under tests/with-xvfb, it
starts the program, presses keys and clicks with xdotool, reads the window with xwd and
compares what it shows with the snapshot tool's pictures of the same settings, and at the
end with the tool's picture of the whole window after the same inputs."""

import argparse
import os
import signal
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ProcessPoolExecutor

from tests.e2e import images
from tests.e2e.geometry import BACKGROUND as BLUE
from tests.e2e.geometry import OUTLINE as GREEN
from tests.e2e.geometry import TITLE, WINDOW_HEIGHT, WINDOW_WIDTH, light_xy

BLACK = (0, 0, 0)
STEP_TIMEOUT = 10.0  # seconds for one change to show; a frame takes well under one
CLICK = (200, 650)  # window pixel, counted from the top left
# Where the overlay's text may show: ten status lines at the top left, ten key lines at
# the bottom left (rows from the top of the window).
OVERLAY_BOXES = [(0, 0, 600, 180), (0, 585, 600, WINDOW_HEIGHT)]
FIRST_LINE = (0, 0, 600, 25)  # the ambient line, baseline 20 rows below the top

# The settings of every step, as snapshot tool arguments, in the order they are shown.
SHADER_ORDER = [4, 5, 0, 1, 2, 3]  # SPACE from the load value 3
STATES = {"start": []}
STATES.update({f"shader{s}": ["--shader", str(s)] for s in SHADER_ORDER})
STATES.update({
    "material2": ["--material", "2"],
    "material3": ["--material", "3"],
    "outlines": ["--material", "3", "--wireframe"],
    "light": ["--material", "3", "--light", "{},{},1500".format(*light_xy(CLICK))],
})


# Every input run() gives the window before Escape, as the snapshot tool replays them.
REPLAY = ["--keys", " ".join(["SPACE"] * len(SHADER_ORDER) + ["TAB", "TAB", "F2", "F2"]),
          "--click", f"{CLICK[0]},{CLICK[1]}", "--keys", "a"]


class Expected:
    def __init__(self, picture, covered, outlines):
        self.picture = picture
        self.covered = covered  # sorted pixel indices the mesh plots inside the window
        self.covered_set = set(covered)
        self.outlines = outlines


def render_window(snapshot, directory):
    png = os.path.join(directory, "window.png")
    subprocess.run([snapshot, "--window", *REPLAY, "-o", png], check=True)
    return images.read_png(png)


def render(snapshot, directory, name, args):
    png = os.path.join(directory, name + ".png")
    points = os.path.join(directory, name + ".txt")
    subprocess.run([snapshot, *args, "-o", png, "--points", points], check=True)
    picture = images.read_png(png)
    with open(points) as f:
        covered, outlines = images.parse_points(f.read())
    return Expected(picture, sorted(covered), outlines)


class TestFailed(Exception):
    pass


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True,
                          text=True).stdout


def capture(window):
    dump = subprocess.run(["xwd", "-silent", "-id", window], check=True,
                          capture_output=True).stdout
    return images.parse_xwd(dump)


def in_boxes(index, boxes):
    column, row = index % WINDOW_WIDTH, index // WINDOW_WIDTH
    return any(l <= column < r and t <= row < b for l, t, r, b in boxes)


def background_faults(picture, expected, colour, text_boxes):
    """Pixels the mesh does not cover that are neither colour nor, inside text_boxes, the
    overlay's black text."""
    rgb, covered = picture.rgb, expected.covered_set
    target = bytes(colour)
    faults = []
    for i in range(WINDOW_WIDTH * WINDOW_HEIGHT):
        if i in covered:
            continue
        value = bytes(rgb[3 * i:3 * i + 3])
        if value == target:
            continue
        if value == bytes(BLACK) and in_boxes(i, text_boxes):
            continue
        faults.append(i)
    return faults


def mesh_matches(expected):
    def check(picture):
        bad = images.mismatches(picture, expected.picture, expected.covered)
        return not bad, f"{len(bad)} mesh pixels differ by more than 1: " + images.describe(
            picture, bad)
    return check


def outlines_show(expected):
    """Mesh pixels as the snapshot has them, except along the lines, which may lie a pixel
    off OpenGL's; and near each green pixel of the snapshot a green one in the window."""
    def on_a_line(picture, i):
        column, row = i % WINDOW_WIDTH, i // WINDOW_WIDTH
        green = GREEN in (picture.pixel(column, row), expected.picture.pixel(column, row))
        return green and images.distance_to_outline(i, expected.outlines) <= 2.0

    def check(picture):
        bad = [i for i in images.mismatches(picture, expected.picture, expected.covered)
               if not on_a_line(picture, i)]
        if bad:
            return False, f"{len(bad)} mesh pixels differ: " + images.describe(picture, bad)
        want = [i for i in range(WINDOW_WIDTH * WINDOW_HEIGHT)
                if expected.picture.rgb[3 * i:3 * i + 3] == bytes(GREEN)]
        missing = [i for i in want if not green_near(picture, i)]
        if not want or missing:
            return False, (f"{len(missing)} of {len(want)} outline pixels have no green "
                           "within one pixel: " + images.describe(picture, missing))
        return True, ""
    return check


def green_near(picture, index):
    column, row = index % WINDOW_WIDTH, index // WINDOW_WIDTH
    for r in range(max(0, row - 1), min(WINDOW_HEIGHT, row + 2)):
        for c in range(max(0, column - 1), min(WINDOW_WIDTH, column + 2)):
            if picture.pixel(c, r) == GREEN:
                return True
    return False


def wait_for(window, what, check):
    """Reads the window until check accepts it; fails with check's last word."""
    deadline = time.monotonic() + STEP_TIMEOUT
    while True:
        picture = capture(window)
        ok, detail = check(picture)
        if ok:
            return picture
        if time.monotonic() > deadline:
            raise TestFailed(f"{what}: not seen within {STEP_TIMEOUT:.0f} s: {detail}")
        time.sleep(0.02)


def process_state(pid):
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0]


def wait_until_stopped(proc):
    deadline = time.monotonic() + STEP_TIMEOUT
    while process_state(proc.pid) != "T":
        if proc.poll() is not None:
            raise TestFailed(f"the program ended with status {proc.returncode} before its "
                             "first frame")
        if time.monotonic() > deadline:
            raise TestFailed("no first frame within 10 s")
        time.sleep(0.01)


def find_window():
    deadline = time.monotonic() + STEP_TIMEOUT
    while True:
        found = subprocess.run(["xdotool", "search", "--name", f"^{TITLE}$"],
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[0]
        if time.monotonic() > deadline:
            raise TestFailed(f"no window named {TITLE!r}")
        time.sleep(0.02)


def expect(condition, message):
    if not condition:
        raise TestFailed(message)


def whole_window_is(picture):
    def check(window):
        rgb, want = window.rgb, picture.rgb
        bad = [i for i in range(WINDOW_WIDTH * WINDOW_HEIGHT)
               if rgb[3 * i:3 * i + 3] != want[3 * i:3 * i + 3]]
        return not bad, f"{len(bad)} pixels differ: " + images.describe(window, bad)
    return check


def run(args, expected, proc):
    started = time.monotonic()

    def step(text):
        print(f"[{time.monotonic() - started:5.2f} s] {text}", flush=True)

    # The first frame: the preloaded pause stops the program right after its first swap.
    wait_until_stopped(proc)
    window = find_window()
    step(f"first frame shown, window {window}")
    expect(xdotool("getwindowname", window).strip() == TITLE, "window title")
    geometry = subprocess.run(["xwininfo", "-id", window], check=True, capture_output=True,
                              text=True).stdout
    expect(f"Width: {WINDOW_WIDTH}" in geometry and f"Height: {WINDOW_HEIGHT}" in geometry,
           f"window size: {geometry}")
    first = capture(window)
    expect((first.width, first.height) == (WINDOW_WIDTH, WINDOW_HEIGHT), "captured size")
    ok, detail = mesh_matches(expected["start"])(first)
    expect(ok, "first frame: " + detail)
    faults = background_faults(first, expected["start"], BLACK, [])
    expect(not faults, "first frame not black: " + images.describe(first, faults))
    step("first frame: black, mesh as the snapshot")

    os.kill(proc.pid, signal.SIGCONT)
    later = wait_for(window, "a blue frame", lambda p: (p.pixel(1000, 400) == BLUE, "still "
                                                        f"{p.pixel(1000, 400)}"))
    later = wait_for(window, "start-up mesh", mesh_matches(expected["start"]))
    faults = background_faults(later, expected["start"], BLUE, OVERLAY_BOXES)
    expect(not faults, "later frame background: " + images.describe(later, faults))
    step("later frames: blue, start-up mesh as the snapshot")

    # Keys go to the window under the pointer: there is no window manager to give focus.
    xdotool("mousemove", "--window", window, "--sync", "900", "700")
    for shader in SHADER_ORDER:
        xdotool("key", "space")
        wait_for(window, f"shader {shader}", mesh_matches(expected[f"shader{shader}"]))
    step("SPACE six times: every shader as the snapshot")

    for material in (2, 3):
        xdotool("key", "Tab")
        wait_for(window, f"material {material}", mesh_matches(expected[f"material{material}"]))
    step("TAB twice: materials 2 and 3 as the snapshot")

    xdotool("key", "F2")
    outlined = wait_for(window, "outlines", outlines_show(expected["outlines"]))
    green = [i for i in range(WINDOW_WIDTH * WINDOW_HEIGHT)
             if expected["outlines"].picture.rgb[3 * i:3 * i + 3] == bytes(GREEN)]
    exact = sum(1 for i in green if outlined.rgb[3 * i:3 * i + 3] == bytes(GREEN))
    xdotool("key", "F2")
    wait_for(window, "outlines gone", mesh_matches(expected["material3"]))
    step(f"F2: green outlines as the snapshot ({exact} of {len(green)} line pixels exactly "
         "in place); F2 again: gone")

    xdotool("mousemove", "--window", window, "--sync", str(CLICK[0]), str(CLICK[1]),
            "click", "1")
    wait_for(window, "the light after the click", mesh_matches(expected["light"]))
    step(f"click at {CLICK}: the light moved as the snapshot predicts")

    before = capture(window)
    line = before.region(*FIRST_LINE)
    expect(bytes(BLACK) in line, "no overlay text in the first line")
    rest = before.region(0, FIRST_LINE[3], 420, 180)  # left of the mesh
    xdotool("key", "a")
    after = wait_for(window, "the first overlay line after A",
                     lambda p: (p.region(*FIRST_LINE) != line, "unchanged"))
    expect(after.region(0, FIRST_LINE[3], 420, 180) == rest,
           "A changed other status lines too")
    step("A: the overlay's first line changed")

    wait_for(window, "the whole window as prismadel-snapshot --window draws it",
             whole_window_is(expected["window"]))
    step("the whole window, overlay included, equals the snapshot tool's --window picture "
         "after the same inputs: 0 pixels differ")

    xdotool("key", "Escape")
    pressed = time.monotonic()
    try:
        status = proc.wait(timeout=2.0)
    except subprocess.TimeoutExpired:
        raise TestFailed("still running 2 s after Escape")
    expect(status == 0, f"exit status {status} after Escape")
    step(f"Escape: ended with status 0 after {time.monotonic() - pressed:.2f} s")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--app", required=True)
    parser.add_argument("--snapshot", required=True)
    parser.add_argument("--pause-library", required=True)
    args = parser.parse_args()
    if "DISPLAY" not in os.environ:
        sys.exit("window_test: no DISPLAY; run it through tests/with-xvfb")

    started = time.monotonic()
    with tempfile.TemporaryDirectory() as directory, ProcessPoolExecutor() as pool:
        futures = {name: pool.submit(render, args.snapshot, directory, name, argv)
                   for name, argv in STATES.items()}
        # The tool's window, titled as the program's, is gone before the program starts.
        whole = render_window(args.snapshot, directory)
        # A sanitised build wants its runtime first; the pause library is harmless before it.
        options = os.environ.get("ASAN_OPTIONS", "")
        env = dict(os.environ, LD_PRELOAD=args.pause_library,
                   ASAN_OPTIONS=(options + ":" if options else "") + "verify_asan_link_order=0")
        proc = subprocess.Popen([args.app], env=env)
        try:
            expected = {name: f.result() for name, f in futures.items()}
            expected["window"] = whole
            # A step whose picture equals the one before would pass without any change.
            order = ["start", *[f"shader{s}" for s in SHADER_ORDER], "material2",
                     "material3", "light"]
            for a, b in zip(order, order[1:]):
                differ = images.mismatches(expected[a].picture, expected[b].picture,
                                           expected[b].covered)
                expect(len(differ) > 1000, f"the pictures {a} and {b} hardly differ")
            run(args, expected, proc)
        except TestFailed as failure:
            print(f"e2e FAILED: {failure}", file=sys.stderr)
            return 1
        finally:
            if proc.poll() is None:
                os.kill(proc.pid, signal.SIGKILL)  # also ends a stopped process
                proc.wait()
    print(f"e2e passed in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
