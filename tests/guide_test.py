"""The guide's commands, run as pasted from the repository root after `make run`, against
the build under test: each must succeed, print what the guide says it prints, and write
the very pictures that the guide shows above it, byte for byte. A picture the guide does
not show may be written only by a command whose output the guide gives (a worked example
that counts something); any other would go unchecked. Every file of the repository that
the guide names must exist."""

import argparse
import difflib
import os
import re
import sys
import tempfile

from scripts import guide_commands

# A code span naming a file of the repository, as "In the code: `render/span.cpp`" does.
FILE_SPAN = re.compile(
    r"`((?:app|bench|docs|overlay|render|scene|scripts|tests|tools|web)/[^`\s]+)`")


def check(command, guide_dir, build_dir, source_dir):
    """The faults of one command, each one line."""
    with tempfile.TemporaryDirectory() as work:
        done = guide_commands.run(command, build_dir, source_dir, work)
        if done.returncode != 0:
            last = (done.stderr.strip().splitlines() or ["(nothing on standard error)"])[-1]
            return [f"exit status {done.returncode}: {last}"]
        faults = []
        if command.output is not None and done.stdout != command.output:
            diff = difflib.unified_diff(command.output.splitlines(), done.stdout.splitlines(),
                                        "the guide", "the command", lineterm="", n=0)
            faults.append("prints otherwise: " + " | ".join(list(diff)[2:]))
        written = guide_commands.written_pictures(work)
        for path in command.pictures:
            name = os.path.basename(path)
            if name not in written:
                faults.append(f"writes no {name}, which is shown above it as {path}")
                continue
            with open(os.path.join(work, name), "rb") as a, \
                    open(os.path.join(guide_dir, path), "rb") as b:
                if a.read() != b.read():
                    faults.append(f"writes a {name} that differs from {path}")
        if command.output is None:
            shown = {os.path.basename(p) for p in command.pictures}
            faults += [f"writes {name}, which no picture above it shows"
                       for name in written if name not in shown]
        return faults


def missing_files(markdown, source_dir):
    """The repository files that the guide names in code spans that do not exist."""
    named = {m.group(1) for m in FILE_SPAN.finditer(markdown)}
    return sorted(p for p in named if not os.path.exists(os.path.join(source_dir, p)))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--guide", required=True, help="the guide's Markdown file")
    parser.add_argument("--build", required=True, help="the build that stands for build/release")
    parser.add_argument("--source", required=True, help="the repository root")
    args = parser.parse_args()

    with open(args.guide, encoding="utf-8") as f:
        markdown = f.read()
    commands, faults = guide_commands.parse(markdown)
    faults += [f"names {p}, which does not exist" for p in missing_files(markdown, args.source)]
    if not commands:
        faults.append("no command found")
    guide_dir = os.path.dirname(os.path.abspath(args.guide))
    for command in commands:
        for fault in check(command, guide_dir, args.build, args.source):
            faults.append(f"line {command.line}: {command.text.splitlines()[0]}: {fault}")
    for fault in faults:
        print(f"{args.guide}: {fault}")
    pictures = sum(len(c.pictures) for c in commands)
    outputs = sum(c.output is not None for c in commands)
    print(f"{len(commands)} commands run: {pictures} pictures and {outputs} outputs compared, "
          f"{len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
