#!/usr/bin/python3
"""The commands that docs/how-it-works.md prints, and a way to run them as a reader would.

The guide prints each command in a fenced block marked sh, to be pasted in order from the
repository root after `make run`; the first makes the folder they write into, build/guide,
which git ignores as it does all of build/. The pictures shown between the command before
it and this one are what it writes: each is written into build/guide under the picture's
own file name. A fenced block marked text right after a command is what the command prints.
Run as a script, this renders the guide's pictures under one directory of the guide's:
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
# Where the commands write, from the repository root.
OUTPUT_DIR = "build/guide"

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


def set_up(root, build_dir, source_dir):
    """Makes root look like the repository root after `make run`, as far as the commands
    reach: its build/release is build_dir, and its tests the source's unless root has its
    own."""
    os.makedirs(os.path.join(root, "build"), exist_ok=True)
    os.symlink(os.path.abspath(build_dir), os.path.join(root, "build", "release"))
    if not os.path.lexists(os.path.join(root, "tests")):
        os.symlink(os.path.join(os.path.abspath(source_dir), "tests"), os.path.join(root, "tests"))


def files_of(root):
    """Every file under root but git's own, with what changes when it is written; links to
    folders (build/release) are not followed."""
    found = {}
    for folder, folders, names in os.walk(root):
        if folder == root and ".git" in folders:
            folders.remove(".git")
        for name in names:
            path = os.path.join(folder, name)
            status = os.lstat(path)
            found[os.path.relpath(path, root)] = (status.st_ino, status.st_mtime_ns,
                                                  status.st_size)
    return found


def run_in_order(commands, root):
    """Runs the commands one after the other in root, as pasted into one shell there. Yields
    each command, its finished process and the files it wrote or changed, paths from root."""
    before = files_of(root)
    for command in commands:
        done = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", command.text], cwd=root,
                              capture_output=True, text=True, timeout=COMMAND_TIMEOUT)
        after = files_of(root)
        written = sorted(path for path, status in after.items() if before.get(path) != status)
        before = after
        yield command, done, written


def picture_path(shown):
    """Where a command writes the picture that the guide shows as `shown`, from the root."""
    return os.path.join(OUTPUT_DIR, os.path.basename(shown))


def render(guide, build_dir, under, output_dir):
    """Writes every picture that the guide shows under its directory `under` into
    output_dir, each made by the guide's own command; the first fault ends it."""
    with open(guide, encoding="utf-8") as f:
        commands, faults = parse(f.read())
    if faults:
        sys.exit(f"{guide}: {faults[0]}")
    source_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    prefix = under.rstrip("/") + "/"
    with tempfile.TemporaryDirectory() as root:
        set_up(root, build_dir, source_dir)
        for command, done, written in run_in_order(commands, root):
            shown = [p for p in command.pictures if p.startswith(prefix)]
            if not shown:
                continue  # what the others print is the guide test's to check
            if done.returncode != 0:
                sys.exit(f"{guide}: line {command.line}: exit status {done.returncode}\n"
                         f"{done.stderr}")
            for path in map(picture_path, shown):
                if path not in written:
                    sys.exit(f"{guide}: line {command.line}: the command writes no {path}")
                # Renamed into place, so that an interrupted run leaves no half picture.
                target = os.path.join(output_dir, os.path.basename(path))
                shutil.copyfile(os.path.join(root, path), target + ".partial")
                os.replace(target + ".partial", target)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(f"usage: {sys.argv[0]} GUIDE BUILD_DIR PICTURES_UNDER OUTPUT_DIR")
    render(*sys.argv[1:])
