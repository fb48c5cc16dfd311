"""The numbers in the guide's prose. Each is quoted from a fenced block of the guide (the
outputs are checked against their commands, the commands are what was run), or vouched for by
a comment of its own after the paragraph, list or table that holds it, which readers of the
guide do not see:

    N · V = ... = 0.478. So on a pixel ...

    <!-- check: COMMAND -->

COMMAND is run from the repository root, as the guide's commands are and after them; each
line it prints must appear, in order, in the paragraph (or list or table) before the comment.
A check may also stand for what the prose tells a reader to do, printing the prose's numbers
once it has tried them. The numbers of a paragraph that no command prints (the mesh's own
corners, say) are marked `<!-- given: why -->`. A whole number of one or two digits on its
own (row 1, W twice) needs neither."""

import re
import subprocess
from dataclasses import dataclass

# A comment on lines of its own; GitHub shows none, and the guide's page leaves them out.
MARKER = re.compile(r"^<!--\s*(check|given):\s*(.*?)\s*-->$", re.M | re.S)
CHECK_TIMEOUT = 60  # seconds
# What the prose is read without: fenced blocks, formulas (indented four), code spans,
# link targets and markers.
NOT_PROSE = re.compile(r"^```.*?^```$|^    [^\n]*$|`[^`\n]*`|\]\([^)\s]*\)|<!--.*?-->",
                       re.M | re.S)
NUMBER = r"-?\d+(?:\.\d+)?(?:e-?\d+)?"
# A number, or a list of them in brackets, "(103, 74, 14)"; in a command also one without,
# "569,339".
TOKEN = re.compile(rf"\({NUMBER}(?:, {NUMBER})+\)|(?<![\w.]){NUMBER}(?![\w]|\.\d)")
FENCED_TOKEN = re.compile(rf"\({NUMBER}(?:, {NUMBER})+\)|(?<![\w.]){NUMBER}(?:,{NUMBER})*"
                          r"(?![\w]|\.\d)")
SMALL = re.compile(r"-?\d{1,2}")


@dataclass
class Marker:
    kind: str  # "check" or "given"
    text: str  # the command, or why the numbers are given
    line: int
    scope: tuple  # the offsets of the prose it speaks for, up to the marker


def key(token):
    """A number or a list of them, as a key that ignores the blanks between them."""
    return tuple(re.findall(NUMBER, token))


def prose_of(markdown):
    """The markdown with all but its prose blanked, offsets kept."""
    return NOT_PROSE.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), markdown)


def markers(markdown):
    """The checks and the givens, each with the offsets of the block before it."""
    found = []
    for m in MARKER.finditer(markdown):
        end = m.start()
        # Back over blank lines and the markers before it, to the block they speak for.
        while True:
            end = len(markdown[:end].rstrip())
            before = markdown.rfind("\n\n", 0, end)
            if not MARKER.fullmatch(markdown[before + 2:end].strip()):
                break
            end = before
        start = markdown.rfind("\n\n", 0, end) + 2
        found.append(Marker(m.group(1), m.group(2),
                            markdown.count("\n", 0, m.start()) + 1, (start, end)))
    return found


def first_line(marker):
    return marker.text.splitlines()[0]


def run_check(marker, root):
    """The lines that a check's command prints, or raises with why it failed."""
    done = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", marker.text], cwd=root,
                          capture_output=True, text=True, timeout=CHECK_TIMEOUT)
    if done.returncode != 0:
        last = (done.stderr.strip().splitlines() or ["(nothing on standard error)"])[-1]
        raise RuntimeError(f"exit status {done.returncode}: {last}")
    return [line.strip() for line in done.stdout.splitlines() if line.strip()]


def vouched(prose, start, end, lines):
    """The spans of prose[start:end] that the lines are, in order, a blank in a line standing
    for any run of blanks and line breaks; or the first line that is not there."""
    spans, at = [], start
    for line in lines:
        found = re.compile(r"\s+".join(map(re.escape, line.split()))).search(prose, at, end)
        if not found:
            return line
        spans.append(found.span())
        at = found.end()
    return spans


def given(markdown, prose, marker):
    """The spans of the numbers a given covers: those it names, or else all of its block's."""
    named = {key(t) for t in TOKEN.findall(marker.text)}
    return [t.span() for t in TOKEN.finditer(prose, *marker.scope)
            if not named or key(t.group()) in named]


def numbers(markdown):
    """The numbers of the prose that must be quoted or checked, as matches."""
    prose = prose_of(markdown)
    givens = [span for marker in markers(markdown) if marker.kind == "given"
              for span in given(markdown, prose, marker)]
    return [t for t in TOKEN.finditer(prose)
            if not SMALL.fullmatch(t.group()) and t.span() not in givens]


def faults(markdown, run):
    """The prose's faults, each "line N: what"; run(marker) gives the lines that a check's
    command prints (run_check in the root), or raises with why it failed."""
    prose = prose_of(markdown)
    covered, found = [], []
    fenced = "\n".join(re.findall(r"^```\w*\n(.*?)^```$", markdown, re.M | re.S))
    # Each list, and each number in it, as a reader finds it in an output or a command.
    quoted = {key(t) for t in FENCED_TOKEN.findall(fenced)} | {
        (n,) for n in re.findall(NUMBER, fenced)}
    for marker in markers(markdown):
        if marker.kind == "given":
            said = {key(t.group()) for t in TOKEN.finditer(prose, *marker.scope)}
            found += [f"line {marker.line}: the given {t!r} is not in the prose it follows"
                      for t in TOKEN.findall(marker.text) if key(t) not in said]
            continue
        try:
            lines = run(marker)
        except (RuntimeError, subprocess.TimeoutExpired) as failure:
            found.append(f"line {marker.line}: the check `{first_line(marker)}`: {failure}")
            continue
        spans = vouched(prose, *marker.scope, lines) if lines else "(nothing)"
        if isinstance(spans, str):
            found.append(f"line {marker.line}: the check `{first_line(marker)}` prints "
                         f"{spans!r}, which the prose it follows does not say")
            continue
        covered += spans
        quoted |= {key(t) for line in lines for t in TOKEN.findall(line)} | {
            (n,) for line in lines for n in re.findall(NUMBER, line)}
    for token in numbers(markdown):
        if any(start <= token.start() < end for start, end in covered) or \
                key(token.group()) in quoted:
            continue
        found.append(f"line {markdown.count(chr(10), 0, token.start()) + 1}: "
                     f"{token.group()!r} is neither quoted from a fenced block nor marked")
    return found
