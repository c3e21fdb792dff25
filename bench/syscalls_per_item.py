#!/usr/bin/env python3
"""System calls per item of one run of an end-to-end benchmark.

Runs a benchmark under `strace -ff -ttt -T` (a file per thread and process),
or reads such a trace again with --trace, and counts the calls made while the
benchmark's Nth action ran: from the main thread's start of that action's
thread to that thread's exit. The in-process service stand-in is told from the
client by its threads: the thread that accepts connections and every thread it
started. Outside programs started by the benchmark itself (restic, duplicity,
a disk writer) are left out; those the client or the stand-in start are
counted on their side.

    E2E_FILES=1000 E2E_BYTES=20000000 taskset -c 2-7 bench/syscalls_per_item.py \\
        --items 1000 --action 1 --stop-at '^e2e_backup first' -- build/bench/bench/bench_e2e_backup

The restore benchmark's tree restore is its fourth action (two backups and the
listing come first); stdbuf lets its buffered lines reach --stop-at:

    ... --items 1000 --action 4 --stop-at '^# e2e_restore_tree ours' -- stdbuf -oL build/bench/bench/bench_e2e_restore

The time of a call is its wall time inside the kernel (strace -T), as
`strace -c -w` sums it: calls that wait (futex, poll) lead that column, so a
third column ranks the others.
"""
import argparse
import collections
import os
import re
import signal
import subprocess
import sys
import tempfile

CALL = re.compile(r"^(\d+\.\d+) (\w+)\(")
DURATION = re.compile(r"<(\d+\.\d+)>$")
CLONE = re.compile(r"^\d+\.\d+ (clone3?|fork|vfork)\(.*\) += (\d+)")


class Task:
    def __init__(self, tid):
        self.tid = tid
        self.parent = None
        self.thread = False  # started with CLONE_THREAD: shares its parent's process
        self.calls = []  # (timestamp, name, seconds)
        self.children = []  # (timestamp, tid)
        self.program = None
        self.accepts = False

    def start(self):
        return self.calls[0][0] if self.calls else 0.0

    def end(self):
        return self.calls[-1][0] if self.calls else 0.0


def read_trace(folder, prefix="t"):
    tasks = {}
    for name in os.listdir(folder):
        head, _, tid = name.rpartition(".")
        if head != prefix or not tid.isdigit():
            continue
        task = tasks.setdefault(int(tid), Task(int(tid)))
        with open(os.path.join(folder, name), errors="replace") as lines:
            for line in lines:
                line = line.rstrip("\n")
                call = CALL.match(line)
                if not call or line.endswith("<unfinished ...>"):
                    continue
                duration = DURATION.search(line)
                task.calls.append((float(call.group(1)), call.group(2), float(duration.group(1)) if duration else 0.0))
                clone = CLONE.match(line)
                if clone:
                    child = tasks.setdefault(int(clone.group(2)), Task(int(clone.group(2))))
                    child.parent = task.tid
                    child.thread = "CLONE_THREAD" in line
                    task.children.append((float(call.group(1)), child.tid))
                elif call.group(2) == "execve" and " = 0" in line and task.program is None:
                    task.program = line.split('"')[1]
                elif call.group(2) in ("accept", "accept4"):
                    task.accepts = True
    return tasks


def descendants(tasks, root):
    found, todo = set(), [root]
    while todo:
        tid = todo.pop()
        found.add(tid)
        todo.extend(child for _, child in tasks[tid].children if child in tasks)
    return found


def classify(tasks):
    """The main thread, its action threads in order, and each task's side."""
    main = next(t.tid for t in tasks.values() if t.parent is None and t.children)
    threads = [tid for _, tid in sorted(tasks[main].children) if tasks[tid].thread]
    service = next(tid for tid in threads if tasks[tid].accepts)
    side = {tid: "stand-in" for tid in descendants(tasks, service)}
    side[main] = "client"
    for _, child in tasks[main].children:
        # The benchmark's own outside programs belong to neither side.
        if not tasks[child].thread:
            side.update((tid, "outside") for tid in descendants(tasks, child))
    ours = descendants(tasks, main)
    for tid in tasks:
        if tid not in side:
            side[tid] = "client" if tid in ours else "outside"
    return main, [tid for tid in threads if tid != service], side


# Calls whose time is mostly spent waiting for another thread, a peer or a clock.
WAITS = {"futex", "poll", "ppoll", "select", "pselect6", "epoll_wait", "epoll_pwait", "accept", "accept4",
         "clock_nanosleep", "nanosleep", "wait4", "waitid"}


def report(title, calls, items):
    count = collections.Counter()
    seconds = collections.Counter()
    for name, duration in calls:
        count[name] += 1
        seconds[name] += duration
    total = sum(count.values())
    print(f"{title}: {total} calls, {total / items:.1f} per item, {sum(seconds.values()):.2f} s inside calls")
    columns = [
        ("top by count", [name for name, _ in count.most_common(10)]),
        ("top by time", [name for name, _ in seconds.most_common(10)]),
        ("top by time, waits aside", [name for name, _ in seconds.most_common() if name not in WAITS][:10]),
    ]
    print(("  " + "".join(f"{heading:<44}" for heading, _ in columns)).rstrip())
    for row in range(10):
        cells = [f"{names[row]:<18}{count[names[row]] / items:>7.2f}/item {seconds[names[row]]:>7.2f} s"
                 if row < len(names) else "" for _, names in columns]
        print("  " + "".join(f"{cell:<44}" for cell in cells).rstrip())


def analyse(folder, items, action):
    tasks = read_trace(folder)
    main, actions, side = classify(tasks)
    print(f"action threads of the main thread {main}:")
    for index, tid in enumerate(actions, 1):
        print(f"  {index}: thread {tid}, {tasks[tid].end() - tasks[tid].start():.2f} s")
    chosen = tasks[actions[action - 1]]
    start, end = chosen.start(), chosen.end()
    print(f"window: action {action}, {end - start:.2f} s under strace, {items} items")
    by_side = collections.defaultdict(list)
    programs = collections.Counter()
    for task in tasks.values():
        inside = [(name, d) for ts, name, d in task.calls if start <= ts <= end]
        if inside:
            by_side[side[task.tid]].extend(inside)
            if task.program and task.tid != main and side[task.tid] != "outside":
                programs[(side[task.tid], os.path.basename(task.program))] += 1
    for (who, program), n in sorted(programs.items()):
        print(f"  {who} started {program} {n} times in the window")
    report("client and stand-in", by_side["client"] + by_side["stand-in"], items)
    report("client", by_side["client"], items)
    report("stand-in", by_side["stand-in"], items)
    if by_side["outside"]:
        print(f"left out: {len(by_side['outside'])} calls of the benchmark's outside programs in the window")


def trace(command, folder, stop_at):
    """Runs the command under strace; stops it at the first output line matching stop_at."""
    run = subprocess.Popen(["strace", "-ff", "-ttt", "-T", "-o", os.path.join(folder, "t"), "--"] + command,
                           stdout=subprocess.PIPE, text=True, start_new_session=True)
    pattern = re.compile(stop_at) if stop_at else None
    for line in run.stdout:
        sys.stdout.write(line)
        if pattern and pattern.search(line):
            os.killpg(run.pid, signal.SIGKILL)
            break
    run.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--items", type=int, required=True, help="items the action handles (files of the tree)")
    parser.add_argument("--action", type=int, default=1, help="which action thread of the main thread, from 1")
    parser.add_argument("--trace", help="folder of an earlier trace to read instead of running the command")
    parser.add_argument("--keep", help="folder where the trace is written and kept")
    parser.add_argument("--stop-at", help="stop the benchmark at its first output line matching this")
    parser.add_argument("command", nargs="*")
    args = parser.parse_args()
    folder = args.trace
    if not folder:
        folder = args.keep or tempfile.mkdtemp(prefix="syscalls-")
        os.makedirs(folder, exist_ok=True)
        trace(args.command, folder, args.stop_at)
    analyse(folder, args.items, args.action)


if __name__ == "__main__":
    main()
