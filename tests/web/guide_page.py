"""The guide's pages as the page's server hands them out, in a browser engine: the guide and
the gallery it links to, each at a wide and a phone-wide viewport. Each has a link back to
the page; the guide has a table of contents reaching every heading, and a link to the
gallery. Commands, their outputs and the formulas are each marked and styled as what they
are, one block for each of the guide's; every block that scrolls can take the focus and has
a name, and the page itself never scrolls sideways. Then axe, the accessibility checker,
injected into the page, must find nothing against WCAG 2.1 A and AA or its best practices."""

import json
import os
import time

from scripts import guide_commands
from tests.e2e.window_test import STEP_TIMEOUT, TestFailed, expect

HERE = os.path.dirname(os.path.abspath(__file__))
GUIDE_SOURCE = os.path.join(HERE, "..", "..", "docs", "how-it-works.md")
GUIDE, GALLERY = "how-it-works.html", "gallery.html"
WIDTHS = (1280, 320)  # CSS pixels
AXE_RULES = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "best-practice"]
KINDS = ("command", "output", "formula")

FACTS = """
const main = document.querySelector('main');
const headings = [...main.querySelectorAll('h2, h3')].filter(h => !h.closest('nav'));
const toc = [...document.querySelectorAll('nav a')].map(a => a.getAttribute('href'));
const blocks = {};
const looks = {};
for (const kind of JSON.parse(arguments[0])) {
  const pres = [...document.querySelectorAll(`.block.${kind} > pre`)];
  blocks[kind] = pres.length;
  if (pres.length) {
    const s = getComputedStyle(pres[0]);
    looks[kind] = [s.backgroundColor, s.fontFamily, s.fontStyle, s.borderLeftWidth].join(' / ');
  }
}
const root = document.documentElement;
const scrolling = [...document.querySelectorAll('body *')].filter(e => {
  const s = getComputedStyle(e);
  return e.scrollWidth > e.clientWidth + 1 && ['auto', 'scroll'].includes(s.overflowX);
});
return {
  title: document.title,
  back: !!document.querySelector('header a.back-to-page[href^="index.html"]'),
  gallery: !!main.querySelector('a[href="gallery.html"]'),
  unreached: headings.filter(h => !toc.includes('#' + h.id)).map(h => h.textContent),
  headings: headings.length,
  blocks: blocks,
  pres: document.querySelectorAll('pre').length,
  looks: looks,
  scrolling: scrolling.length,
  unnamed: scrolling.filter(e => e.tabIndex < 0 || !e.getAttribute('aria-label'))
      .map(e => e.tagName + ' ' + e.textContent.slice(0, 40)),
  overflow: [root.scrollWidth, root.clientWidth],
};
"""
INJECT = """
const script = document.createElement('script');
script.textContent = arguments[0];
document.head.appendChild(script);
window.axeFound = null;
axe.run(document, {runOnly: JSON.parse(arguments[1])}).then(
  r => { window.axeFound = r.violations.map(v => `${v.id} (${v.nodes.length}: ` +
                                            v.nodes.slice(0, 2).map(n => n.target).join(', ') +
                                            ')'); },
  e => { window.axeFound = ['axe failed: ' + e]; });
"""


def run_axe(engine, axe):
    """What axe, its source given, finds against the rules, as one line each."""
    engine.run(INJECT, axe, json.dumps(AXE_RULES))
    deadline = time.monotonic() + STEP_TIMEOUT
    while (found := engine.run("return window.axeFound")) is None:
        if time.monotonic() > deadline:
            raise TestFailed(f"axe gave no answer within {STEP_TIMEOUT:.0f} s")
        time.sleep(0.05)
    return found


def check_page(engine, url, name, width, axe):
    engine.load(url + name)
    facts = engine.run(FACTS, json.dumps(KINDS))
    what = f"{name} at {width} pixels"
    expect(facts["back"], f"{what}: no link back to the page")
    scroll, viewport = facts["overflow"]
    expect(scroll <= viewport, f"{what}: the page scrolls sideways, {scroll} pixels wide")
    expect(not facts["unnamed"], f"{what}: scrolling blocks that cannot take the focus or "
           f"have no name: {facts['unnamed'][:3]}")
    found = run_axe(engine, axe)
    expect(not found, f"{what}: axe finds {'; '.join(found)}")
    return facts


def check_guide(engine, url, axe_path, note):
    """The guide and the gallery at each width; notes what it saw."""
    try:
        with open(axe_path, encoding="utf-8") as f:
            axe = f.read()
    except OSError as error:
        raise TestFailed(f"no axe at {axe_path} ({error.strerror}): the fixture web_tools "
                         "installs it with npm")
    with open(GUIDE_SOURCE, encoding="utf-8") as f:
        commands, _ = guide_commands.parse(f.read())
    wanted = {"command": len(commands), "output": sum(c.output is not None for c in commands)}
    for width in WIDTHS:
        engine.set_width(width, 900)
        shown = engine.run("return document.documentElement.clientWidth")
        guide = check_page(engine, url, GUIDE, shown, axe)
        expect(guide["gallery"], f"{GUIDE}: no link to {GALLERY}")
        expect(guide["headings"] > 20 and not guide["unreached"],
               f"{GUIDE}: headings the table of contents does not reach: {guide['unreached']}")
        blocks = guide["blocks"]
        expect(all(blocks[k] == n for k, n in wanted.items()) and blocks["formula"] > 0 and
               sum(blocks.values()) == guide["pres"],
               f"{GUIDE}: blocks {blocks} of {guide['pres']}, for {wanted['command']} commands "
               f"and {wanted['output']} outputs")
        looks = guide["looks"]
        expect(len(set(looks.values())) == len(KINDS), f"{GUIDE}: the kinds look alike: {looks}")
        gallery = check_page(engine, url, GALLERY, shown, axe)
        note(f"the guide at {shown} pixels: {guide['headings']} headings in its contents, "
             f"{blocks} blocks styled apart, {guide['scrolling']} blocks scrolling sideways, "
             f"each focusable and named, no sideways scroll of the page; the gallery "
             f"({gallery['title']!r}) linked and served; axe finds nothing on either "
             f"({', '.join(AXE_RULES)})")
