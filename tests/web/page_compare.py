"""Compare your picture: the tool's own PNG dropped on the page differs nowhere; a learner's
picture chosen with the button gets the tool's very report, the map over the canvas (never in
it), a line in the pinned pixel's panel and one in the live region; a file that is no picture
is refused, on the page."""

import base64
import os
import subprocess

from tests.e2e import images
from tests.e2e.geometry import WINDOW_HEIGHT, WINDOW_WIDTH
from tests.e2e.window_test import expect
from tests.web.page_common import WIDE, check_axe, read_png, set_viewport, step, wait_until

# Hands a file to the page as a drop on the section, or as the file button's choice.
GIVE = """
const [name, data, how] = arguments;
const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
const files = new DataTransfer();
files.items.add(new File([bytes], name));
if (how === 'drop') {
  document.getElementById('compare').dispatchEvent(
      new DragEvent('drop', {dataTransfer: files, bubbles: true, cancelable: true}));
} else {
  const input = document.getElementById('compare-file');
  input.files = files.files;
  input.dispatchEvent(new Event('change', {bubbles: true}));
}
"""

SHOWN = """
const result = document.getElementById('compare-result');
const fault = document.getElementById('compare-fault');
return {result: !result.hidden, report: document.getElementById('compare-report').textContent,
        fault: fault.hidden ? null : fault.textContent,
        map: !document.getElementById('compare-map').hidden,
        compared: document.getElementById('probe-compared').hidden ? null :
                  document.getElementById('probe-compared').textContent};
"""

# Drops what the browser hands over for a folder, or for a file it cannot read or one too
# large to read: a File-like entry whose read fails, with the item's entry saying whether it
# is a directory, as a real drop gives them.
DROP_UNREADABLE = """
const [name, size, folder] = arguments;
const file = {name: name, size: size, arrayBuffer: () => Promise.reject(
    new DOMException('A requested file or directory could not be found', 'NotFoundError'))};
const event = new Event('drop', {bubbles: true, cancelable: true});
Object.defineProperty(event, 'dataTransfer', {value: {
  files: [file], items: [{webkitGetAsEntry: () => ({isDirectory: folder})}]}});
document.getElementById('compare').dispatchEvent(event);
"""

# The browser's PNG decoding made slow, so that a file chosen after a PNG is done first.
SLOW_DECODE = """
const decode = window.createImageBitmap;
window.createImageBitmap = (...args) =>
    new Promise((done) => setTimeout(done, 500)).then(() => decode(...args));
"""

LEARNER_STATE = ("shader=3&material=1&ambient=0.2&light-intensity=0.7&light=320,-170,-320"
                 "&outlines=off")


def give(engine, path, how):
    """Hands the file to the page and waits, a frame at a time, for its report or its fault;
    returns what the page shows and what its live region said meanwhile."""
    engine.run("document.getElementById('compare-result').hidden = true;"
               "document.getElementById('compare-fault').hidden = true;")
    with open(path, "rb") as f:
        data = base64.b64encode(f.read()).decode()
    engine.run(GIVE, os.path.basename(path), data, how)
    said = []
    for _ in range(400):
        said += [text for text in step(engine, False)["said"]]
        shown = engine.run(SHOWN)
        if shown["result"] or shown["fault"]:
            # The comparison may have ended after the frame took the live region's records.
            return shown, said + step(engine, False)["said"]
    wait_until(engine, "return false", f"{path}: no report and no fault")


def shown_after(engine, frames=40):
    """What the compare section shows once some frames have passed."""
    for _ in range(frames):
        step(engine, False)
    return engine.run(SHOWN)


def check_unreadable_and_quick(engine, ours, notes, note):
    """A folder, a file the browser cannot read and one too large are each refused with the
    reason; of a slow PNG and a text file chosen after it, only the text file is reported."""
    refused = {}
    for name, size, folder in (("pictures", 4096, True), ("gone.png", 1000, False),
                               ("huge.png", 2_500_000_000, False)):
        engine.run("document.getElementById('compare-fault').hidden = true;")
        engine.run(DROP_UNREADABLE, name, size, folder)
        refused[name] = shown_after(engine, 5)["fault"]
    want = {"pictures": "Not compared: pictures: a folder, not a picture.",
            "gone.png": "Not compared: gone.png: the browser cannot read it: A requested file "
                        "or directory could not be found.",
            "huge.png": "Not compared: huge.png: 2500000000 bytes, longer than any picture "
                        "the comparison takes (16 MiB)."}
    expect(refused == want, f"unreadable drops: the page says {refused}, not {want}")
    engine.run("document.getElementById('compare-result').hidden = true;"
               "document.getElementById('compare-fault').hidden = true;")
    engine.run(SLOW_DECODE)
    for path in (ours, notes):
        with open(path, "rb") as f:
            engine.run(GIVE, os.path.basename(path), base64.b64encode(f.read()).decode(),
                       "choose")
    last = shown_after(engine)
    expect(not last["result"] and
           last["fault"] == "Not compared: notes.txt: not a PNG, PPM or TGA picture.",
           f"a slow PNG, then a text file: the page shows {last}")
    note(f"a folder, an unreadable file and one of 2.5 GB refused: {list(refused.values())}; "
         f"a slow PNG then a text file: only {last['fault']!r}")


def run_compare(engine, url, snapshot, directory, axe_path, note):
    set_viewport(engine, *WIDE)
    engine.load(url)
    step(engine, False)
    ours = os.path.join(directory, "ours.png")
    subprocess.run([snapshot, "-o", ours], check=True)
    shown, said = give(engine, ours, "drop")
    expect("\n0 pixels differ by more than 1 and 0 by exactly 1" in shown["report"],
           f"the tool's own PNG, dropped: the page reports {shown['report'][:300]!r}")
    headline = "0 pixels differ: the pictures match within 1."
    expect(said.count(headline) == 1, f"the live region said {said}, not {headline!r} once")
    expect(shown["map"], "the map of differences is not over the canvas")
    # Laid over the canvas, never drawn into it: the canvas is still our picture to the bit.
    bad = images.mismatches(step(engine, True)["picture"], read_png(ours),
                            range(WINDOW_WIDTH * WINDOW_HEIGHT), tolerance=0)
    expect(not bad, f"with the map shown, {len(bad)} pixels of the canvas differ from ours")
    note(f"the tool's own PNG dropped: \"0 pixels differ\", the live region said {headline!r}")

    # A learner's picture under a light behind, normals flipped; chosen with the button.
    learner = os.path.join(os.path.dirname(snapshot), "tests", "prismadel-learner")
    theirs = os.path.join(directory, "flipped.ppm")
    subprocess.run([learner, "--state", LEARNER_STATE, "--plant", "flipped-normals", "-o",
                    theirs], check=True)
    engine.load(url + "?" + LEARNER_STATE + "&pin=600,300")
    step(engine, False)
    shown, said = give(engine, theirs, "choose")
    tool = subprocess.run([snapshot, "--state", LEARNER_STATE, "--compare", "flipped.ppm"],
                          cwd=directory, capture_output=True, text=True, check=True).stdout
    expect(shown["report"] == tool, "the page's report is not the tool's:\n"
           f"{shown['report'][:600]}\n---\n{tool[:600]}")
    expect("1. flipped-normals, a mistake" in tool, f"the tool says\n{tool[:600]}")
    headline = next((line for line in said if "flipped-normals" in line), None)
    expect(headline is not None, f"the live region said {said}")
    step(engine, False)
    shown = engine.run(SHOWN)
    expect(shown["compared"] and shown["compared"].startswith("Theirs (") and
           "ours with the diagnosis (" in shown["compared"],
           f"the pinned pixel's panel says {shown['compared']!r}")
    note(f"a learner's PPM chosen: the tool's report to the letter; said {headline!r}; the "
         f"pinned pixel: {shown['compared']!r}")
    note(check_axe(engine, axe_path, "the page with a picture compared"))

    notes = os.path.join(directory, "notes.txt")
    with open(notes, "w") as f:
        f.write("not a picture\n")
    shown, _ = give(engine, notes, "drop")
    expect(shown["fault"] == "Not compared: notes.txt: not a PNG, PPM or TGA picture.",
           f"a text file: the page says {shown['fault']!r}")
    note(f"a text file refused: {shown['fault']!r}")
    check_unreadable_and_quick(engine, ours, notes, note)
    check_guide_keeps_state(engine, url, note)


def check_guide_keeps_state(engine, url, note):
    """The guide's way back returns to the state the page showed, pin included, as the
    page's core wrote it out."""
    state = LEARNER_STATE + "&pin=600,300"
    engine.load(url + "?" + state)
    step(engine, False)
    engine.load(url + "how-it-works.html")
    back = engine.run("return [...document.querySelectorAll('a.back-to-page')]"
                      ".map((a) => a.getAttribute('href'))")
    expect(back == ["index.html?" + state],
           f"the guide's way back, after the page showed {state!r}: {back}")
    note(f"the guide's way back keeps the state: {back[0]!r}")
