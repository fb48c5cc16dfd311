"""The soak test: run under tests/with-xvfb, it starts prismadel-probe (the program built to
report its frames with the heap in use, and its settings at exit), sends the window thousands
of random key presses and left and right clicks with xdotool, and checks that frames keep
coming, that memory stays put, that no sanitizer speaks, and that the settings end within
their bounds and exactly where a model of the key and mouse bindings says they must. Escape
ends it with status 0."""

import argparse
import os
import random
import re
import struct
import subprocess
import sys
import tempfile
import threading
import time

from tests.e2e.geometry import (SCREEN_OFFSET_X, SCREEN_OFFSET_Y, WINDOW_HEIGHT, WINDOW_WIDTH,
                                light_xy)
from tests.e2e.window_test import TestFailed, expect, find_window, xdotool

REPORT_EVERY = 10  # frames between the probe's reports
BASELINE_FRAME = 100  # memory is reported after this many frames and at the end
# Under glutBitmapCharacter the software driver (llvmpipe) takes a further 1 MiB block near
# frame 365 and keeps it, and swaps one for a fresh one every ~365 frames after, which
# grows the resident size in steps of 1 MiB whenever the heap has no hole to take it. So the
# bounds hold from this frame on, past the driver's warm-up: a tight one on the heap in use,
# a loose one on the resident size.
SETTLED_FRAME = 800
# The heap in use is ~0.5 MiB higher in the odd report that falls while the driver holds one
# of its 512 KiB blocks: compared are medians of this many reports.
HEAP_WINDOW = 10
LIVENESS_TIMEOUT = 20.0  # seconds for new frames to show after a batch of events
BATCH = 150  # events per xdotool invocation


def f32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


STEP = f32(0.1)

# Keys as xdotool names them, with the character code the keyboard callback receives, or
# None for a special key. Escape comes only at the end.
BOUND_KEYS = [("Tab", 9), ("space", 32), ("F2", None)] + [
    (name, ord(name)) for letter in "azolws" for name in (letter, letter.upper())]
UNBOUND_KEYS = [
    ("b", ord("b")), ("Q", ord("Q")), ("x", ord("x")), ("E", ord("E")), ("1", ord("1")),
    ("9", ord("9")), ("semicolon", ord(";")), ("slash", ord("/")), ("minus", ord("-")),
    ("Return", 13), ("BackSpace", 8), ("Delete", 127),
    ("F1", None), ("F3", None), ("F12", None), ("Left", None), ("Right", None),
    ("Up", None), ("Down", None), ("Home", None), ("End", None), ("Page_Up", None),
    ("Page_Down", None), ("Insert", None)]


class Model:
    """The settings as the bindings must leave them, from the load values on."""

    def __init__(self):
        self.material, self.shader, self.wireframe = 1, 3, False
        self.ambient, self.intensity = f32(0.2), f32(0.7)
        self.x, self.y, self.z = 500.0, 300.0, 1500.0

    @staticmethod
    def _raise(value):
        return f32(value + STEP) if value < 1.0 else 1.0

    @staticmethod
    def _lower(value):
        return f32(value - STEP) if value > 0.0 else 0.0

    def key(self, name, code):
        if code is None:
            self.wireframe ^= name == "F2"
            return
        upper = chr(code).upper() if chr(code).isascii() and chr(code).isalpha() else None
        if code == 9:
            self.material = 0 if self.material >= 8 else self.material + 1
        elif code == 32:
            self.shader = 0 if self.shader >= 5 else self.shader + 1
        elif upper == "A":
            self.ambient = self._raise(self.ambient)
        elif upper == "Z":
            self.ambient = self._lower(self.ambient)
        elif upper == "O":
            self.intensity = self._raise(self.intensity)
        elif upper == "L":
            self.intensity = self._lower(self.intensity)
        elif upper == "W":
            self.z = f32(self.z - 5.0)
        elif upper == "S":
            self.z = f32(self.z + 5.0)

    def click(self, button, x, y):
        if button == 1:
            self.x, self.y = map(float, light_xy((x, y)))


def click_position(rng):
    """Anywhere in the window, with its edges and corners often."""
    kind = rng.random()
    if kind < 0.1:
        return rng.choice([0, WINDOW_WIDTH - 1]), rng.choice([0, WINDOW_HEIGHT - 1])
    if kind < 0.35:
        side = rng.randrange(4)
        if side < 2:
            return rng.randrange(WINDOW_WIDTH), (0, WINDOW_HEIGHT - 1)[side]
        return (0, WINDOW_WIDTH - 1)[side - 2], rng.randrange(WINDOW_HEIGHT)
    return rng.randrange(WINDOW_WIDTH), rng.randrange(WINDOW_HEIGHT)


def make_batch(rng, window, model, count, tally):
    """One xdotool command line of count random events, applied to the model as well."""
    delay = rng.choice([0, 4, 8, 12, 16, 20])  # ms between events; 0 sends a burst
    args, keys = [], []

    def flush_keys():
        if keys:
            args.extend(["key", "--delay", str(delay), *keys])
            keys.clear()

    for _ in range(count):
        kind = rng.random()
        if kind < 0.2:
            button = rng.choice([1, 3])
            x, y = click_position(rng)
            flush_keys()
            args.extend(["mousemove", "--window", window, str(x), str(y),
                         "click", "--delay", str(delay), str(button)])
            model.click(button, x, y)
            tally["left clicks" if button == 1 else "right clicks"] += 1
        else:
            name, code = rng.choice(BOUND_KEYS if kind < 0.85 else UNBOUND_KEYS)
            keys.append(name)
            model.key(name, code)
            tally["keys"] += 1
    flush_keys()
    return args


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise TestFailed("no VmRSS in /proc/PID/status")


class FrameWatch:
    """Reads the probe's "frame N heap H" lines; notes the resident memory at the marked
    frames and keeps every heap figure."""

    def __init__(self, proc):
        self.proc = proc
        self.frames = 0
        self.heap = []  # (frame, KiB in use) per report
        self.resident_at = {BASELINE_FRAME: None, SETTLED_FRAME: None}  # KiB
        self.settings = None
        self.longest_gap = 0.0
        self.changed = threading.Condition()
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        last = time.monotonic()
        for line in self.proc.stdout:
            words = line.split()
            if words[:1] == ["frame"]:
                now = time.monotonic()
                with self.changed:
                    self.longest_gap = max(self.longest_gap, now - last)
                    last = now
                    self.frames = int(words[1])
                    self.heap.append((self.frames, int(words[3])))
                    for mark, kib in self.resident_at.items():
                        if kib is None and self.frames >= mark:
                            self.resident_at[mark] = resident_kib(self.proc.pid)
                    self.changed.notify_all()
            elif words[:1] == ["settings"]:
                it = iter(words[1:])
                self.settings = {name: float(value) for name, value in zip(it, it)}

    def heap_from(self, frame):
        """The median heap in use of the first reports from frame on; None if too few."""
        with self.changed:
            window = sorted([kib for f, kib in self.heap if f >= frame][:HEAP_WINDOW])
        return window[len(window) // 2] if len(window) == HEAP_WINDOW else None

    def heap_at_end(self):
        with self.changed:
            window = sorted(kib for _, kib in self.heap[-HEAP_WINDOW:])
        return window[len(window) // 2]

    def wait_beyond(self, frames, what):
        deadline = time.monotonic() + LIVENESS_TIMEOUT
        with self.changed:
            while self.frames <= frames:
                if self.proc.poll() is not None:
                    raise TestFailed(f"{what}: the program ended with status "
                                     f"{self.proc.returncode}")
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TestFailed(f"{what}: no frame beyond {frames} within "
                                     f"{LIVENESS_TIMEOUT:.0f} s")
                self.changed.wait(min(left, 0.5))
            return self.frames


def check_settings(got, model):
    expect(got is not None, "the program printed no settings at exit")
    expect(0 <= got["materialIndex"] <= 8, f"materialIndex {got['materialIndex']}")
    expect(0 <= got["activeShader"] <= 5, f"activeShader {got['activeShader']}")
    for name in ("ambientIntensity", "lightIntensity"):
        expect(-0.1 <= got[name] <= 1.1, f"{name} {got[name]} more than one step out of 0..1")
    want = {"materialIndex": model.material, "activeShader": model.shader,
            "ambientIntensity": model.ambient, "lightIntensity": model.intensity,
            "wireframe": int(model.wireframe), "lightX": model.x, "lightY": model.y,
            "lightZ": model.z}
    wrong = [f"{name} {f32(got[name])!r}, expected {value!r}" for name, value in want.items()
             if f32(got[name]) != value]
    expect(not wrong, "settings differ from the bindings' model: " + "; ".join(wrong))


SANITIZER_REPORT = re.compile(r"runtime error|AddressSanitizer|LeakSanitizer")


def run(args, proc, watch, errors, started):
    def step(text):
        print(f"[{time.monotonic() - started:6.2f} s] {text}", flush=True)

    window = find_window()
    watch.wait_beyond(BASELINE_FRAME - 1, "start-up")
    step(f"window {window}; {BASELINE_FRAME} frames drawn, resident memory "
         f"{watch.resident_at[BASELINE_FRAME]} KiB")

    rng = random.Random(args.seed)
    model = Model()
    tally = {"keys": 0, "left clicks": 0, "right clicks": 0}
    # Keys go to the window under the pointer: there is no window manager to give focus.
    xdotool("mousemove", "--window", window, "--sync", str(SCREEN_OFFSET_X),
            str(SCREEN_OFFSET_Y))  # the window centre
    sent = 0
    while sent < args.events:
        count = min(BATCH, args.events - sent)
        batch = make_batch(rng, window, model, count, tally)
        try:
            xdotool(*batch)
        except subprocess.CalledProcessError as failure:
            if proc.poll() is not None:
                raise TestFailed(f"the program ended with status {proc.returncode} within "
                                 f"events {sent + 1} to {sent + count}")
            raise TestFailed(f"xdotool failed: {failure.stderr.strip()}")
        sent += count
        at_end = watch.frames
        watch.wait_beyond(at_end, f"after {sent} events")
        if sent % (10 * BATCH) == 0 or sent == args.events:
            step(f"{sent} events sent, {watch.frames} frames drawn")

    # A full window of reports after the last event, and at least the frames asked for.
    frames = watch.wait_beyond(watch.frames + HEAP_WINDOW * REPORT_EVERY, "after the last event")
    while frames < args.min_frames:
        frames = watch.wait_beyond(frames, f"waiting for {args.min_frames} frames")
    resident, heap = resident_kib(proc.pid), watch.heap_at_end()
    step(f"{sent} events ({tally['keys']} keys, {tally['left clicks']} left and "
         f"{tally['right clicks']} right clicks), {frames} frames; longest wait between "
         f"frame reports {watch.longest_gap:.2f} s")
    for mark in (BASELINE_FRAME, SETTLED_FRAME):
        then, then_heap = watch.resident_at[mark], watch.heap_from(mark)
        if then is not None and then_heap is not None:
            step(f"after {mark} frames: resident {then} KiB, heap in use {then_heap} KiB; "
                 f"at the end {resident - then:+d} and {heap - then_heap:+d} KiB")
    step(f"at the end: resident {resident} KiB, heap in use {heap} KiB")
    settled, settled_heap = watch.resident_at[SETTLED_FRAME], watch.heap_from(SETTLED_FRAME)
    expect(settled_heap is not None and frames >= SETTLED_FRAME + 2 * HEAP_WINDOW * REPORT_EVERY,
           f"too few frames to bound the memory: {frames}")
    expect(abs(heap - settled_heap) <= args.heap_slack_kib,
           f"heap in use moved by {heap - settled_heap:+d} KiB after frame {SETTLED_FRAME}, "
           f"more than {args.heap_slack_kib} KiB")
    expect(args.rss_slack_kib < 0 or abs(resident - settled) <= args.rss_slack_kib,
           f"resident memory moved by {resident - settled:+d} KiB after frame {SETTLED_FRAME}, "
           f"more than {args.rss_slack_kib} KiB")

    xdotool("key", "Escape")
    try:
        status = proc.wait(timeout=10.0)
    except subprocess.TimeoutExpired:
        raise TestFailed("still running 10 s after Escape")
    watch.thread.join(timeout=5.0)
    errors.seek(0)  # the program shares the file's offset
    report = errors.read()
    expect(not SANITIZER_REPORT.search(report), "sanitizer report:\n" + report)
    expect(status == 0, f"exit status {status} after Escape; stderr:\n{report}")
    check_settings(watch.settings, model)
    step(f"Escape: status 0 after {watch.settings['frames']:.0f} frames; settings within "
         "bounds and as the model predicts: " + ", ".join(
             f"{k} {v:g}" for k, v in watch.settings.items() if k != "frames"))
    if report:
        print("the program's stderr:\n" + report, flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--app", required=True, help="prismadel-probe")
    parser.add_argument("--events", type=int, default=6000)
    parser.add_argument("--min-frames", type=int, default=1000)
    parser.add_argument("--heap-slack-kib", type=int, default=256,
                        help="how far the heap in use may move after the warm-up")
    parser.add_argument("--rss-slack-kib", type=int, default=3072,
                        help="how far the resident size may move after the warm-up; "
                        "negative: report it only")
    parser.add_argument("--seed", type=int, help="default: a fresh one, printed")
    args = parser.parse_args()
    if "DISPLAY" not in os.environ:
        sys.exit("soak_test: no DISPLAY; run it through tests/with-xvfb")
    if args.seed is None:
        args.seed = int.from_bytes(os.urandom(4), "little")
    print(f"soak: seed {args.seed} (rerun with --seed {args.seed}), {args.events} events",
          flush=True)

    started = time.monotonic()
    with tempfile.TemporaryFile("w+") as errors:
        proc = subprocess.Popen([args.app], stdout=subprocess.PIPE, stderr=errors, text=True)
        try:
            watch = FrameWatch(proc)
            run(args, proc, watch, errors, started)
        except TestFailed as failure:
            print(f"soak FAILED (seed {args.seed}): {failure}", file=sys.stderr)
            if proc.poll() is not None:
                errors.seek(0)
                print(errors.read(), file=sys.stderr)
            return 1
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
    print(f"soak passed in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
