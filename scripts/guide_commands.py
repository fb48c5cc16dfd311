#!/usr/bin/python3
"""The commands that docs/how-it-works.md prints, and a way to run them as a reader would.

The guide prints each command in a fenced block marked sh, to be pasted from the repository
root after `make run`. The pictures shown between the command before it and this one are
what it writes: each is written into the current directory under the picture's own file
name. A fenced block marked text right after a command is what the command prints. Run as
a script, this renders the guide's pictures under one directory of the guide's:
    scripts/guide_commands.py GUIDE BUILD_DIR PICTURES_UNDER OUTPUT_DIR
for example `scripts/guide_commands.py docs/how-it-works.md build/release guide docs/guide`.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field

# A program of the build, or one run on a private X server, with its arguments: the guide
# prints no such command elsewhere than in an sh block.
COMMAND = re.compile(r"(build/release/|tests/with-xvfb)\S* ")
COMMAND_TIMEOUT = 120  # seconds; a --window picture takes about one

FENCE = re.compile(r"^```(\w*)\n(.*?)^```$", re.M | re.S)
IMAGE = re.compile(r"!\[[^\]]*\]\(([^)\s]+)\)")
CODE_SPAN = re.compile(r"`([^`]+)`")


@dataclass
class Command:
    text: str
    line: int
    pictures: list = field(default_factory=list)  # paths from the guide's directory
    output: str = None  # what it prints, when the guide says


def parse(markdown):
    """The guide's commands, in order, and its faults (each "line N: what")."""
    commands, faults, shown = [], [], []
    after_command = False  # only prose since the last command
    position = 0

    def line_of(offset):
        return markdown.count("\n", 0, offset) + 1

    def prose(start, end):
        for span in CODE_SPAN.finditer(markdown, start, end):
            if COMMAND.match(span.group(1)):
                faults.append(f"line {line_of(span.start())}: a command outside an sh block")
        found = [(line_of(m.start()), m.group(1)) for m in IMAGE.finditer(markdown, start, end)]
        shown.extend(found)
        return not found

    for block in FENCE.finditer(markdown):
        after_command = prose(position, block.start()) and after_command
        position = block.end()
        kind, body, line = block.group(1), block.group(2), line_of(block.start())
        if kind == "sh":
            commands.append(Command(body.rstrip("\n"), line, [path for _, path in shown]))
            shown.clear()
            after_command = True
        elif kind == "text" and after_command and commands[-1].output is None:
            commands[-1].output = body
            after_command = False
        elif kind == "text":
            faults.append(f"line {line}: an output block that follows no command")
        elif COMMAND.match(body):
            faults.append(f"line {line}: a command in a block not marked sh")
    prose(position, len(markdown))
    faults += [f"line {line}: {path} is shown with no command after it" for line, path in shown]
    return commands, faults


def run(command, build_dir, source_dir, work_dir):
    """Runs one command in work_dir, set up to look like the repository root after `make run`:
    its build/release is build_dir, its tests the source's. Returns the finished process."""
    os.makedirs(os.path.join(work_dir, "build"))
    os.symlink(os.path.abspath(build_dir), os.path.join(work_dir, "build", "release"))
    os.symlink(os.path.join(os.path.abspath(source_dir), "tests"),
               os.path.join(work_dir, "tests"))
    return subprocess.run(["bash", "-e", "-o", "pipefail", "-c", command.text], cwd=work_dir,
                          capture_output=True, text=True, timeout=COMMAND_TIMEOUT)


def written_pictures(work_dir):
    return sorted(name for name in os.listdir(work_dir) if name.endswith(".png"))


def render(guide, build_dir, under, output_dir):
    """Writes every picture that the guide shows under its directory `under` into
    output_dir, each made by the guide's own command; the first fault ends it."""
    with open(guide, encoding="utf-8") as f:
        commands, faults = parse(f.read())
    if faults:
        sys.exit(f"{guide}: {faults[0]}")
    source_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    prefix = under.rstrip("/") + "/"
    for command in commands:
        names = [os.path.basename(p) for p in command.pictures if p.startswith(prefix)]
        if not names:
            continue
        with tempfile.TemporaryDirectory() as work:
            done = run(command, build_dir, source_dir, work)
            if done.returncode != 0:
                sys.exit(f"{guide}: line {command.line}: exit status {done.returncode}\n"
                         f"{done.stderr}")
            for name in names:
                if name not in written_pictures(work):
                    sys.exit(f"{guide}: line {command.line}: the command writes no {name}")
                # Renamed into place, so that an interrupted run leaves no half picture.
                target = os.path.join(output_dir, name)
                shutil.copyfile(os.path.join(work, name), target + ".partial")
                os.replace(target + ".partial", target)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(f"usage: {sys.argv[0]} GUIDE BUILD_DIR PICTURES_UNDER OUTPUT_DIR")
    render(*sys.argv[1:])
