"""A changed number in the guide's prose fails the guide test. The guide as it is must have no
fault in its prose; then each number of the prose that must be quoted or checked, its last
digit changed, one at a time, in a copy of the guide, must give one. The checks' commands
run once, from a folder set up as the repository root after `make run`, and what they print
stands for every copy."""

import argparse
import os
import re
import subprocess
import sys
import tempfile

from scripts import guide_commands
from tests import guide_prose


def changed(number):
    """The number with its last digit changed."""
    last = re.search(r"\d(?=\D*$)", number)
    return number[:last.start()] + str((int(last.group()) + 1) % 10) + number[last.end():]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--guide", required=True, help="the guide's Markdown file")
    parser.add_argument("--build", required=True, help="the build that stands for build/release")
    parser.add_argument("--source", required=True, help="the repository root")
    args = parser.parse_args()
    with open(args.guide, encoding="utf-8") as f:
        markdown = f.read()

    with tempfile.TemporaryDirectory() as root:
        guide_commands.set_up(root, args.build, args.source)
        os.makedirs(os.path.join(root, guide_commands.OUTPUT_DIR))
        printed = {}

        def run(marker):
            if marker.text not in printed:
                try:
                    printed[marker.text] = guide_prose.run_check(marker, root)
                except (RuntimeError, subprocess.TimeoutExpired) as failure:
                    printed[marker.text] = failure
            if isinstance(printed[marker.text], Exception):
                raise printed[marker.text]
            return printed[marker.text]

        faults = guide_prose.faults(markdown, run)
        if faults:
            print("\n".join(f"{args.guide}: {fault}" for fault in faults))
            print("the guide's prose has faults as it is: no number was changed")
            return 1
        numbers = guide_prose.numbers(markdown)
        unnoticed = []
        for number in numbers:
            copy = markdown[:number.start()] + changed(number.group()) + markdown[number.end():]
            if not guide_prose.faults(copy, run):
                line = markdown.count("\n", 0, number.start()) + 1
                unnoticed.append(f"line {line}: {number.group()!r} as {changed(number.group())!r}")
    for change in unnoticed:
        print(f"{args.guide}: a changed number passes, {change}")
    print(f"{len(numbers)} numbers of the prose changed one at a time, after "
          f"{len(printed)} checks: {len(unnoticed)} passed unnoticed")
    return 1 if unnoticed else 0


if __name__ == "__main__":
    sys.exit(main())
