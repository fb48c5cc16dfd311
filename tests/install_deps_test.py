"""Each make command asks scripts/install-deps for its own packages: make run's are what the
window, the snapshot tool and the guide's commands need, with no test framework, browser,
Emscripten or qemu; each command's list holds what the ones it builds on hold; an unknown
command is refused."""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
INSTALL_DEPS = os.path.join(HERE, "..", "scripts", "install-deps")

# What make run must not bring: each heavy thing of the other commands.
NOT_FOR_RUN = ("chromium", "firefox", "webkit", "emscripten", "qemu", "gtest", "gmock",
               "benchmark", "selenium", "clang")
# What building and running the window and the tool cannot do without.
FOR_RUN = ("g++", "cmake", "freeglut3-dev", "libpng-dev", "libcli11-dev", "xvfb", "jq")


def packages(command):
    """The packages install-deps --print lists for command, each with its state here."""
    done = subprocess.run([INSTALL_DEPS, "--print", command], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"install-deps --print {command}: exit {done.returncode}: {done.stderr}")
    lines = [line.split() for line in done.stdout.splitlines()]
    bad = [line for line in lines if len(line) != 2 or line[1] not in ("installed", "missing")]
    if bad:
        sys.exit(f"install-deps --print {command}: lines not NAME installed|missing: {bad}")
    return [name for name, _ in lines]


def main():
    faults = []
    run = packages("run")
    faults += [f"make run installs {name}" for name in run
               if any(heavy in name for heavy in NOT_FOR_RUN)]
    faults += [f"make run lacks {name}" for name in FOR_RUN if name not in run]
    test, web = packages("test"), packages("web")
    platforms = packages("platforms")
    faults += [f"make test lacks {name}, which make {other} needs" for other, names in
               (("run", run), ("web", web)) for name in names if name not in test]
    faults += [f"make test-platforms lacks {name}" for name in test if name not in platforms]
    if "emscripten" not in web or "chromium" not in test or "qemu-user" not in platforms:
        faults.append("web, test or platforms lacks its own tool")
    unknown = subprocess.run([INSTALL_DEPS, "--print", "everything"], capture_output=True,
                             text=True)
    if unknown.returncode != 2 or unknown.stdout or unknown.stderr.count("\n") != 1:
        faults.append(f"an unknown command: exit {unknown.returncode}, {unknown.stderr!r}")
    if faults:
        sys.exit("\n".join(faults))
    print(f"install-deps: run {len(run)} packages, none of {', '.join(NOT_FOR_RUN)}; web "
          f"{len(web)}; test {len(test)}; platforms {len(platforms)}")


if __name__ == "__main__":
    main()
