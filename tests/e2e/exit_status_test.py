"""The exit status of the programs that open a window, with the leak checker on where the
build is sanitised: run under tests/with-xvfb, the window closed with Escape after drags out of
it and the snapshot tool's --window picture must both end with status 0, the leaks the OpenGL driver leaves
behind at exit being no fault of theirs."""

import argparse
import os
import subprocess
import sys
import tempfile
import time

from tests.e2e.window_test import STEP_TIMEOUT, TestFailed, expect, find_window, xdotool


def leak_checked():
    """The environment with LeakSanitizer on, whatever the caller's options say: the later
    of two settings of one option counts."""
    options = os.environ.get("ASAN_OPTIONS", "")
    return dict(os.environ, ASAN_OPTIONS=(options + ":" if options else "") + "detect_leaks=1")


def check_window(app):
    proc = subprocess.Popen([app], env=leak_checked(), stderr=subprocess.PIPE, text=True)
    try:
        find_window()
        time.sleep(0.5)  # a few frames drawn
        # Drags pressed inside the window and released outside it, above and below.
        for outside in ((5, 5), (1200, 900)):
            xdotool("mousemove", "300", "300", "mousedown", "1", "mousemove", *map(str, outside),
                    "mouseup", "1")
        xdotool("mousemove", "300", "300", "key", "Escape")
        _, err = proc.communicate(timeout=STEP_TIMEOUT)
    except subprocess.TimeoutExpired:
        raise TestFailed(f"the window still runs {STEP_TIMEOUT:.0f} s after Escape")
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    expect(proc.returncode == 0, f"the window: exit status {proc.returncode} after Escape; "
                                 f"it said:\n{err}")
    return "the window: status 0 after two drags out of it and Escape"


def check_snapshot(snapshot, directory):
    png = os.path.join(directory, "w.png")
    done = subprocess.run([snapshot, "--window", "-o", png], env=leak_checked(),
                          capture_output=True, text=True, timeout=60)
    expect(done.returncode == 0 and os.path.getsize(png) > 0,
           f"prismadel-snapshot --window -o w.png: exit status {done.returncode}; it said:\n"
           f"{done.stderr}")
    return "prismadel-snapshot --window -o w.png: status 0"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--app", required=True)
    parser.add_argument("--snapshot", required=True)
    args = parser.parse_args()
    if "DISPLAY" not in os.environ:
        sys.exit("exit_status_test: no DISPLAY; run it through tests/with-xvfb")
    try:
        with tempfile.TemporaryDirectory() as directory:
            said = [check_snapshot(args.snapshot, directory), check_window(args.app)]
    except TestFailed as failure:
        print(f"exit_status FAILED: {failure}", file=sys.stderr)
        return 1
    print("exit_status passed: " + "; ".join(said))
    return 0


if __name__ == "__main__":
    sys.exit(main())
