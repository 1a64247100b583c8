#!/usr/bin/env python3
"""Damaged-file run of kivu-part: seeded mutants of the sample STEP and part files, each given to
`info`, `check` and `recognize` under a time limit.

Every run must end in one of two ways: success (exit 0), or a refusal (a non-zero exit with exactly
one line on standard error). A run killed by a signal is a crash, one stopped by the time limit a
hang (unless the same command on the undamaged sample is stopped too: "slow"), anything else (a
non-zero exit with no line or several lines) a bad failure. The mutants that misbehave are kept in
the output folder; the summary is printed and the exit status is 1 when any run misbehaved.

    tools/fuzz/run_mutants.py --tool build/tools/kivu-part --data /path/to/data --out DIR \
        [--count 200] [--seed 1] [--timeout 20] [--jobs 4]

Mutations: one to four changed bytes, a cut (the file truncated at a random place), a changed entity
name (the keyword of one STEP record replaced by another one found in the file), a changed reference
(one #N inside a record replaced by another one of the file), a number made extreme, a removed line
and a repeated run of bytes. Part files get the byte changes, cuts and repeats.
"""

import argparse
import concurrent.futures
import os
import random
import re
import subprocess
import sys

STEP_FOLDERS = ("step", "step-real")
PART_FOLDERS = ("xt", "xt-real")
STEP_EXTENSIONS = (".stp", ".step")
PART_EXTENSIONS = (".x_t", ".x_b", ".xmt_txt")
COMMANDS = ("info", "check", "recognize")
KEYWORD = re.compile(rb"=\s*([A-Z][A-Z0-9_]+)\s*\(")
REFERENCE = re.compile(rb"[,(]\s*(#[0-9]+)")
NUMBER = re.compile(rb"[,(]\s*(-?[0-9]+\.?[0-9]*(?:E[-+]?[0-9]+)?)\s*[,)]")
EXTREMES = [b"0", b"0.", b"-1", b"-1.", b"2147483647", b"-2147483648", b"99999999999", b"1.E308", b"-1.E308",
            b"1.E-320", b"1.E400"]


def samples(data):
    found = []
    for folders, extensions in ((STEP_FOLDERS, STEP_EXTENSIONS), (PART_FOLDERS, PART_EXTENSIONS)):
        for folder in folders:
            root = os.path.join(data, folder)
            for base, _, names in os.walk(root):
                for name in sorted(names):
                    if name.lower().endswith(extensions):
                        found.append(os.path.join(base, name))
    return sorted(found)


def mutate(rng, data, step):
    b = bytearray(data)
    kinds = ["bytes", "cut", "repeat"] + (["name", "line", "reference", "number"] if step else [])
    kind = rng.choice(kinds)
    if kind == "bytes" or not b:
        for _ in range(rng.randint(1, 4)):
            if b:
                b[rng.randrange(len(b))] = rng.randrange(256)
    elif kind == "cut":
        del b[rng.randrange(len(b)):]
    elif kind == "repeat":
        at = rng.randrange(len(b))
        b[at:at] = b[at:at + rng.randint(1, 512)]
    elif kind == "name":
        names = [m for m in KEYWORD.finditer(b)]
        if names:
            target = rng.choice(names)
            other = rng.choice(names).group(1)
            b[target.start(1):target.end(1)] = other
    elif kind == "reference":
        refs = [m for m in REFERENCE.finditer(b)]
        if refs:
            target = rng.choice(refs)
            other = rng.choice(refs).group(1)
            b[target.start(1):target.end(1)] = other
    elif kind == "number":
        numbers = [m for m in NUMBER.finditer(b)]
        if numbers:
            target = rng.choice(numbers)
            b[target.start(1):target.end(1)] = rng.choice(EXTREMES)
    elif kind == "line":
        lines = bytes(b).split(b"\n")
        if len(lines) > 1:
            del lines[rng.randrange(len(lines))]
        b = bytearray(b"\n".join(lines))
    return bytes(b), kind


def run(tool, command, path, timeout):
    try:
        p = subprocess.run([tool, command, path], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                           timeout=timeout)
    except subprocess.TimeoutExpired:
        return "hang", ""
    err = p.stderr.decode("utf-8", "replace")
    # The progress lines of a run that lasts (what it is doing, every second) are not messages.
    progress = re.compile(r"^kivu-part: .*: (reading|recognizing .*) \(\d+ s\)$|^kivu-part: .*: recognized in ")
    lines = [l for l in err.split("\n") if l.strip() and not progress.match(l)]
    if p.returncode < 0:
        return "crash", "signal %d" % -p.returncode
    if p.returncode == 0:
        return "ok", ""
    if len(lines) == 1:
        return "refused", lines[0]
    return "bad", "exit %d with %d lines on standard error: %s" % (p.returncode, len(lines), " | ".join(lines)[:300])


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--tool", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--count", type=int, default=200)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--timeout", type=float, default=20.0)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--commands", default=",".join(COMMANDS))
    ap.add_argument("--log", help="a file that gets one line for every run: outcome, command, mutant, message")
    ap.add_argument("--keep", action="store_true", help="keep every mutant, not only those that misbehaved")
    args = ap.parse_args()
    commands = args.commands.split(",")

    sources = samples(args.data)
    if not sources:
        sys.exit("no sample files under " + args.data)
    os.makedirs(args.out, exist_ok=True)
    rng = random.Random(args.seed)
    mutants = []
    for i in range(args.count):
        src = rng.choice(sources)
        step = src.lower().endswith(STEP_EXTENSIONS)
        with open(src, "rb") as f:
            data, kind = mutate(rng, f.read(), step)
        ext = os.path.splitext(src)[1]
        path = os.path.join(args.out, "mutant%04d%s" % (i, ext))
        with open(path, "wb") as f:
            f.write(data)
        mutants.append((path, os.path.basename(src), kind))
    sources_by_name = {os.path.basename(src): src for src in sources}

    # A run stopped by the time limit counts as a hang only when the same command finishes within
    # the limit on the undamaged sample; otherwise it is "slow" (the sample itself is slow).
    baseline = {}

    def sample_finishes(command, src):
        if (command, src) not in baseline:
            baseline[(command, src)] = run(args.tool, command, src, args.timeout)[0] != "hang"
        return baseline[(command, src)]

    tally = {}
    findings = []
    log = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        jobs = {pool.submit(run, args.tool, c, m[0], args.timeout): (m, c) for m in mutants for c in commands}
        for job in concurrent.futures.as_completed(jobs):
            (path, src, kind), command = jobs[job]
            outcome, text = job.result()
            if outcome == "hang" and not sample_finishes(command, sources_by_name[src]):
                outcome, text = "slow", "the undamaged sample takes longer than the limit too"
            tally[(command, outcome)] = tally.get((command, outcome), 0) + 1
            log.append("%s %s %s (%s of %s): %s" % (outcome, command, os.path.basename(path), kind, src, text))
            if outcome in ("crash", "hang", "bad"):
                findings.append("%s %s %s (%s of %s): %s" % (outcome, command, os.path.basename(path), kind, src, text))

    if args.log:
        with open(args.log, "w") as f:
            f.write("\n".join(sorted(log)) + "\n")
    kept = {f.split()[2] for f in findings}
    for path, _, _ in mutants:
        if not args.keep and os.path.basename(path) not in kept:
            os.remove(path)
    print("%d mutants (seed %d), time limit %g s" % (len(mutants), args.seed, args.timeout))
    for command in commands:
        row = ", ".join("%s %d" % (o, tally.get((command, o), 0)) for o in ("ok", "refused", "crash", "hang", "bad", "slow"))
        print("%-9s %s" % (command, row))
    for f in sorted(findings):
        print(f)
    sys.exit(1 if findings else 0)


if __name__ == "__main__":
    main()
