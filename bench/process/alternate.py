#!/usr/bin/env python3
"""Times whole processes against each other, alternating them run by run so that a change of the
machine's load falls on all alike, and prints each one's median wall and processor time.

  alternate.py RUNS -- COMMAND... -- COMMAND... [-- COMMAND...]

The commands' output is discarded. Each round runs the commands in order and the next round in the
reverse order. The last line gives the first command's medians over the second's, e.g. a whole
`kivu-part recognize --json FILE` over `occt_step_read FILE`.
"""
import os
import statistics
import sys
import time


def parse(argv):
    if len(argv) < 3 or not argv[0].isdigit() or argv[1] != "--":
        sys.exit(__doc__.strip())
    runs = int(argv[0])
    commands, current = [], None
    for word in argv[1:]:
        if word == "--":
            current = []
            commands.append(current)
        else:
            current.append(word)
    if runs < 1 or not commands or any(not c for c in commands):
        sys.exit(__doc__.strip())
    return runs, commands


def run(command, devnull):
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        try:
            os.dup2(devnull, 1)
            os.dup2(devnull, 2)
            os.execvp(command[0], command)
        finally:
            os._exit(127)
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    return wall, usage.ru_utime + usage.ru_stime, os.waitstatus_to_exitcode(status)


def main(argv):
    runs, commands = parse(argv)
    walls = [[] for _ in commands]
    cpus = [[] for _ in commands]
    codes = [set() for _ in commands]
    devnull = os.open(os.devnull, os.O_WRONLY)
    for round_ in range(runs):
        order = range(len(commands)) if round_ % 2 == 0 else reversed(range(len(commands)))
        for k in order:
            wall, cpu, code = run(commands[k], devnull)
            walls[k].append(1e3 * wall)
            cpus[k].append(1e3 * cpu)
            codes[k].add(code)
    for k, command in enumerate(commands):
        print(f"{' '.join(command)}\n  wall median {statistics.median(walls[k]):.2f} ms (min {min(walls[k]):.2f}), "
              f"cpu median {statistics.median(cpus[k]):.2f} ms, exit status {sorted(codes[k])}")
    if len(commands) > 1:
        print(f"first over second: wall {statistics.median(walls[0]) / statistics.median(walls[1]):.3f}, "
              f"cpu {statistics.median(cpus[0]) / statistics.median(cpus[1]):.3f}")


if __name__ == "__main__":
    main(sys.argv[1:])
