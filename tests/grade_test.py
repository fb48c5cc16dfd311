"""prismadel-grade on a class that the tests' own learner renderer draws: students with no
mistake, with one, with a pair, with an accepted one, and hostile submissions (a missing file,
a wrong size, links out of the folder, a name with every special character). Their statuses,
scores and tags; Gradescope's fields; JUnit XML that parses; TAP 14 that node-tap's parser
reads; nothing outside the submissions read; copies of our pictures flagged, and failed where
the assignment says so; three shares under GNU parallel, summarised,
equal to one run byte for byte; a share missing refused; Gradescope's run_autograder and
GitHub Classroom's exit status."""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
RUN_AUTOGRADER = os.path.join(HERE, "..", "docs", "examples", "gradescope", "run_autograder")

LOAD = "shader=3&material=1&ambient=0.2&light-intensity=0.7&light=500,300,1500&outlines=off"
BEHIND = "shader=3&material=1&ambient=0.2&light-intensity=0.7&light=320,-170,-320&outlines=off"
GOURAUD = "shader=2&material=7"
TESTS = [("start-up", LOAD, 2, "startup.png"), ("light behind #1", "?" + BEHIND, 1,
                                                     "pictures/behind.ppm"),
         ("gouraud", GOURAUD, 1, "gouraud.tga")]
ODD_NAME = b"eve \"quoted\" & <b>`tick` \n\x01\xff"

# Each student: the mistakes planted, and what each test must say: (status, tags).
STUDENTS = {
    b"alice": ([], [("passed", []), ("passed", []), ("passed", [])]),
    b"bob": (["reversed-light"], [("failed", ["reversed-light"])] * 3),
    b"carol": (["gamma"], [("passed", ["gamma"])] * 3),  # accepted by the assignment
    b"dave": (["no-ambient", "truncated-bytes"], [("failed", ["no-ambient", "truncated-bytes"])] * 3),
}
CANARY = "not the student's"


class Fault(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Fault(message)


def make_class(root, learner, snapshot):
    """The assignment and the submissions folder, and a canary file outside it whose read
    would show in its access time."""
    assignment = os.path.join(root, "assignment.json")
    with open(assignment, "w") as f:
        json.dump({"name": "Shading <1> & \"all\"", "accept": ["gamma"],
                   "tests": [{"name": n, "state": s, "points": p, "file": f}
                             for n, s, p, f in TESTS]}, f)
    subs = os.path.join(root, "subs").encode()
    for name, (plants, _) in STUDENTS.items():
        folder = os.path.join(subs, name)
        os.makedirs(os.path.join(folder, b"pictures"))
        for _, state, _, file in TESTS:
            args = [learner, "--state", state.lstrip("?"), "-o",
                    os.path.join(folder, file.encode())]
            for plant in plants:
                args += ["--plant", plant]
            subprocess.run(args, check=True)
    # One hands in our own pictures, each a PNG whatever its name says.
    copier = os.path.join(subs, b"grace")
    os.makedirs(os.path.join(copier, b"pictures"))
    for _, state, _, file in TESTS:
        subprocess.run([snapshot, "--state", state.lstrip("?"), "-o", "/dev/stdout"],
                       stdout=open(os.path.join(copier, file.encode()), "wb"), check=True)
    canary = os.path.join(root, "canary.png")
    with open(canary, "w") as f:
        f.write(CANARY)
    os.utime(canary, (0, 1e9))  # an access before the change: a read would move it on
    hostile = os.path.join(subs, ODD_NAME)
    os.makedirs(hostile)
    os.symlink(canary, os.path.join(hostile, b"startup.png"))  # a link out
    os.symlink(os.path.dirname(canary), os.path.join(hostile, b"pictures"))  # a folder link
    with open(os.path.join(hostile, b"gouraud.tga"), "wb") as f:  # a wrong size
        f.write(bytes([0, 0, 2]) + bytes(9) + bytes([128, 2, 224, 1, 24, 0]) + bytes(640 * 480 * 3))
    os.makedirs(os.path.join(subs, b"frank"))  # hands in nothing
    return assignment, subs, canary


def check_student(out, name, want):
    folder = os.path.join(out.encode(), b"students", name)
    with open(os.path.join(folder, b"results.json"), encoding="utf-8") as f:
        results = json.load(f)
    tests = results["tests"]
    got = [(t["status"], sorted(t["tags"])) for t in tests]
    expect(got == want, f"{name!r}: statuses and tags {got}, not {want}")
    expect(set(results) >= {"score", "output", "tests"} and all(
        set(t) >= {"name", "score", "max_score", "status", "output", "output_format", "tags",
                   "extra_data"} and t["output_format"] == "md" for t in tests),
        f"{name!r}: results.json lacks Gradescope's fields: {list(results)}")
    score = sum(p for (_, _, p, _), (status, _) in zip(TESTS, want) if status == "passed")
    expect(results["score"] == score, f"{name!r}: score {results['score']}, not {score}")
    suite = ElementTree.parse(os.path.join(folder, b"junit.xml")).getroot()
    failures = sum(status == "failed" for status, _ in want)
    cases = suite.findall("testcase")
    expect(suite.tag == "testsuite" and suite.get("tests") == str(len(TESTS)) and
           suite.get("failures") == str(failures) and
           [c.get("name") for c in cases] == [n for n, _, _, _ in TESTS] and
           all((c.find("failure") is not None) == (s == "failed") and
               (c.find("failure") is None or c.find("failure").get("message"))
               for c, (s, _) in zip(cases, want)),
           f"{name!r}: junit.xml {ElementTree.tostring(suite)[:300]!r}")
    return results, os.path.join(folder, b"results.tap")


def check_tap(parser_dir, path, want):
    with open(path, "rb") as f:
        tap = f.read()
    parsed = subprocess.run(["node", os.path.join(parser_dir, "node_modules", "tap-parser", "bin",
                                                  "cmd.cjs"), "-j", "0"],
                            input=tap, capture_output=True)  # exit 1 where a test failed
    events = json.loads(parsed.stdout)
    kinds = [e[0] for e in events]
    asserts = [e[1] for e in events if e[0] == "assert"]
    complete = next(e[1] for e in events if e[0] == "complete")
    expect(events[0] == ["version", 14] and "plan" in kinds and "extra" not in kinds and
           [a["name"] for a in asserts] == [n for n, _, _, _ in TESTS] and
           [a["ok"] for a in asserts] == [s == "passed" for s, _ in want] and
           all((a["diag"] is not None) == (not a["ok"]) for a in asserts) and
           complete["count"] == len(TESTS) and complete["fail"] == sum(not a["ok"] for a in asserts),
           f"{path!r}: TAP read as {events}")


def grade(tool, *args, **kwargs):
    return subprocess.run([tool, *args], capture_output=True, **kwargs)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--grade", required=True)
    parser.add_argument("--learner", required=True)
    parser.add_argument("--snapshot", required=True)
    parser.add_argument("--tap-parser", required=True, help="where tap-parser is installed")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as root:
        assignment, subs, canary = make_class(root, args.learner, args.snapshot)
        out = os.path.join(root, "out")
        run = grade(args.grade, assignment, subs, "--out", out)
        expect(run.returncode == 0, f"a class run: exit {run.returncode}: {run.stderr!r}")
        for name, (_, want) in STUDENTS.items():
            _, tap = check_student(out, name, want)
            check_tap(args.tap_parser, tap, want)
        hostile_want = [("failed", [])] * 3
        results, tap = check_student(out, ODD_NAME, hostile_want)
        check_tap(args.tap_parser, tap, hostile_want)
        messages = [t["extra_data"]["error"] for t in results["tests"]]
        expect(messages == ["startup.png: a symbolic link, refused and not read",
                            "pictures/behind.ppm: a symbolic link, refused and not read",
                            "gouraud.tga: 640 x 480 pixels; takes 1024 x 800, the window's size"],
               f"the hostile submission's reasons: {messages}")
        _, _ = check_student(out, b"frank", [("failed", [])] * 3)
        _, _ = check_student(out, b"grace", [("passed", [])] * 3)
        # Where this file system keeps access times at all: a file the test reads itself.
        control = os.path.join(root, "control.txt")
        with open(control, "w") as f:
            f.write(CANARY)
        os.utime(control, (0, 1e9))
        with open(control) as f:
            f.read()
        expect(os.stat(control).st_atime == 0 or os.stat(canary).st_atime == 0,
               "the canary outside the submissions was read")
        with open(os.path.join(out, "class.json"), "rb") as f:
            whole = f.read()
        summary = json.loads(whole)
        mistakes = {m["code"]: (m["submissions"], m["tests"]) for m in summary["mistakes"]}
        planted = {"reversed-light": (1, 3), "gamma": (1, 3), "no-ambient": (1, 3),
                   "truncated-bytes": (1, 3)}
        copies = [{"student": "grace", "test": name} for name, _, _, _ in TESTS]
        expect(summary["identical_to_reference"] == copies,
               f"class.json: identical pictures {summary['identical_to_reference']}")
        expect(mistakes == planted and summary["submissions"] == 7 and
               [s["name"] for s in summary["students"]] ==
               ["alice", "bob", "carol", "dave", "eve \"quoted\" & <b>`tick` \\x0a\\x01\\xff",
                "frank", "grace"] and
               {"tags": ["no-ambient", "truncated-bytes"], "tests": 3} in summary["together"],
               f"class.json: {json.dumps(summary)[:900]}")
        with open(os.path.join(out, "class.html"), encoding="utf-8") as f:
            page = f.read()
        expect("<svg role=\"img\"" in page and "how-it-works.html#mistake-reversed-light" in page
               and "<b>`" not in page, "class.html: no chart, no guide link, or a name not "
                                       "escaped")

        # Three shares under GNU parallel, then the summary: the same class.json.
        shared = os.path.join(root, "shared")
        split = subprocess.run(["parallel", "--halt", "now,fail=1", args.grade, assignment, subs,
                                "--out", shared, "--shard", "{}/3", ":::", "0", "1", "2"],
                               capture_output=True)
        expect(split.returncode == 0, f"three shares under parallel: {split.stderr!r}")
        early = grade(args.grade, "--summarise", shared)
        expect(early.returncode == 0, f"--summarise: {early.stderr!r}")
        with open(os.path.join(shared, "class.json"), "rb") as f:
            expect(f.read() == whole, "three shares summarised differ from one run")
        os.remove(os.path.join(shared, "shards", "1-of-3.json"))
        missing = grade(args.grade, "--summarise", shared, text=True)
        expect(missing.returncode != 0 and missing.stderr.count("\n") == 1 and
               "share 1 of 3 has no manifest" in missing.stderr,
               f"--summarise with a share missing: {missing.returncode} {missing.stderr!r}")
        inside = grade(args.grade, assignment, subs, "--out", os.path.join(subs, b"out"),
                       text=True)
        expect(inside.returncode != 0 and "lies inside" in inside.stderr,
               f"--out inside SUBMISSIONS: {inside.returncode} {inside.stderr!r}")

        # Gradescope's layout: the submission, the results, the assignment in source.
        autograder = os.path.join(root, "autograder")
        os.makedirs(os.path.join(autograder, "source"))
        os.makedirs(os.path.join(autograder, "results"))
        shutil.copytree(os.fsdecode(os.path.join(subs, b"bob")), os.path.join(autograder, "submission"))
        shutil.copy(assignment, os.path.join(autograder, "source", "assignment.json"))
        env = dict(os.environ, AUTOGRADER_ROOT=autograder,
                   PATH=os.path.dirname(args.grade) + os.pathsep + os.environ["PATH"])
        ran = subprocess.run([RUN_AUTOGRADER], env=env, capture_output=True, text=True)
        with open(os.path.join(autograder, "results", "results.json")) as f:
            scored = json.load(f)
        expect(ran.returncode == 0 and scored["score"] == 0 and
               [t["tags"] for t in scored["tests"]] == [["reversed-light"]] * 3,
               f"run_autograder: exit {ran.returncode} {ran.stderr!r}, score {scored['score']}")

        # GitHub Classroom judges by the exit status.
        statuses = [grade(args.grade, assignment, "--student", os.path.join(subs, name),
                          "--results", os.path.join(root, "one.json"),
                          "--fail-unless-passed").returncode for name in (b"alice", b"bob")]
        expect(statuses == [0, 1], f"--fail-unless-passed: exit {statuses}, not [0, 1]")

        # An assignment that does not pass a copy of ours.
        with open(assignment) as f:
            strict = dict(json.load(f), identical_passes=False)
        strict_path = os.path.join(root, "strict.json")
        with open(strict_path, "w") as f:
            json.dump(strict, f)
        copied = grade(args.grade, strict_path, "--student", os.path.join(subs, b"grace"),
                       "--results", os.path.join(root, "grace.json"), "--fail-unless-passed")
        with open(os.path.join(root, "grace.json")) as f:
            statuses = [t["status"] for t in json.load(f)["tests"]]
        expect(copied.returncode == 1 and statuses == ["failed"] * 3,
               f"a copy under identical_passes false: exit {copied.returncode}, {statuses}")
    print("grade: 6 students graded as planted, the hostile one refused with its reasons and "
          "nothing outside read; Gradescope's fields, JUnit XML and TAP 14 read back; three "
          "shares equal one run; run_autograder and --fail-unless-passed as they should")


if __name__ == "__main__":
    try:
        main()
    except Fault as fault:
        sys.exit(f"grade: {fault}")
