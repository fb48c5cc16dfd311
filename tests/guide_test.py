"""The guide's commands, run as pasted in order from the repository root after `make run`,
against the build under test, in a copy of the repository's files that git tracks: each must
succeed, print what the guide says it prints, and write the very pictures that the guide
shows above it, byte for byte. A picture the guide does not show may be written only by a
command whose output the guide gives (a worked example that counts something); any other
would go unchecked. Every number in the prose is quoted from a fenced block or checked
against the command it comes from (tests/guide_prose.py). Once all have run, `git status` in
the copy must be clean: whatever they write lies where git ignores it. Every file of the
repository that the guide names must exist."""

import argparse
import difflib
import os
import re
import shutil
import subprocess
import sys
import tempfile

from scripts import guide_commands
from tests import guide_prose

# A code span naming a file of the repository, as "In the code: `render/span.cpp`" does.
FILE_SPAN = re.compile(
    r"`((?:app|bench|docs|overlay|render|scene|scripts|tests|tools|web)/[^`\s]+)`")
STATUS_SHOWN = 5  # lines of an unclean `git status` quoted in the fault


def git(args, cwd):
    """Runs git in cwd with no configuration but the repository's own, so that no global
    ignore list hides a file; returns its standard output, or raises with its message."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("GIT_")}
    env.update(GIT_CONFIG_GLOBAL=os.devnull, GIT_CONFIG_NOSYSTEM="1")
    done = subprocess.run(["git", "-c", "user.name=guide test", "-c", "user.email=guide@test",
                           "-c", "commit.gpgsign=false", *args], cwd=cwd, env=env,
                          capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError(f"git {args[0]} in {cwd}: {done.stderr.strip()}")
    return done.stdout


def copy_repository(source_dir, root):
    """Copies the files of the source's working tree that git tracks or would track into root,
    and commits them there, so that `git status` in root is clean."""
    listed = git(["ls-files", "-z", "--cached", "--others", "--exclude-standard"], source_dir)
    for path in filter(None, listed.split("\0")):
        if os.path.lexists(os.path.join(source_dir, path)):  # a deletion not yet committed
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            shutil.copy2(os.path.join(source_dir, path), os.path.join(root, path),
                         follow_symlinks=False)
    git(["init", "-q"], root)
    git(["add", "-A"], root)
    git(["commit", "-q", "--no-verify", "-m", "the tree under test"], root)


def check(command, done, written, root, guide_dir):
    """The faults of one command that has run in root, each one line."""
    if done.returncode != 0:
        last = (done.stderr.strip().splitlines() or ["(nothing on standard error)"])[-1]
        return [f"exit status {done.returncode}: {last}"]
    faults = []
    if command.output is not None and done.stdout != command.output:
        diff = difflib.unified_diff(command.output.splitlines(), done.stdout.splitlines(),
                                    "the guide", "the command", lineterm="", n=0)
        faults.append("prints otherwise: " + " | ".join(list(diff)[2:]))
    for shown in command.pictures:
        path = guide_commands.picture_path(shown)
        if path not in written:
            faults.append(f"writes no {path}, which is shown above it as {shown}")
            continue
        with open(os.path.join(root, path), "rb") as a, \
                open(os.path.join(guide_dir, shown), "rb") as b:
            if a.read() != b.read():
                faults.append(f"writes a {path} that differs from {shown}")
    if command.output is None:
        expected = set(map(guide_commands.picture_path, command.pictures))
        faults += [f"writes {path}, which no picture above it shows"
                   for path in written if path not in expected]
    return faults


def run_commands(markdown, commands, guide_dir, build_dir, source_dir):
    """Runs the commands in order in a copy of the repository, then the prose's checks;
    returns their faults and those of `git status` after them."""
    faults = []
    with tempfile.TemporaryDirectory() as root:
        try:
            copy_repository(source_dir, root)
        except RuntimeError as failure:
            return [f"cannot copy the repository to run the commands in: {failure}"]
        guide_commands.set_up(root, build_dir, source_dir)
        for command, done, written in guide_commands.run_in_order(commands, root):
            faults += [f"line {command.line}: {command.text.splitlines()[0]}: {fault}"
                       for fault in check(command, done, written, root, guide_dir)]
        faults += guide_prose.faults(markdown, lambda marker: guide_prose.run_check(marker, root))
        status = git(["status", "--porcelain", "--untracked-files=all"], root).splitlines()
        if status:
            more = f" and {len(status) - STATUS_SHOWN} more" if len(status) > STATUS_SHOWN else ""
            faults.append(f"the commands leave `git status` unclean: "
                          f"{' | '.join(status[:STATUS_SHOWN])}{more}")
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
    faults += run_commands(markdown, commands, guide_dir, args.build, args.source)
    for fault in faults:
        print(f"{args.guide}: {fault}")
    pictures = sum(len(c.pictures) for c in commands)
    outputs = sum(c.output is not None for c in commands)
    checks = sum(m.kind == "check" for m in guide_prose.markers(markdown))
    print(f"{len(commands)} commands run in order: {pictures} pictures and {outputs} outputs "
          f"compared; {len(guide_prose.numbers(markdown))} prose numbers quoted or checked, "
          f"by {checks} checks; `git status` looked at after them; {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
