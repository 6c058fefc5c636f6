#!/usr/bin/python3
"""Idle figures of running programs, side by side, and the ratio of the first to the second.

    idle_figures.py <seconds> <name>=<pid> <name>=<pid>

Memory from /proc/<pid>/smaps_rollup (RSS, PSS, private dirty), then wake-ups over <seconds>: the
context switches (voluntary and not) of every thread, counted per thread between the two readings.
A thread that is there at both counts its difference, one started in between counts all of its
switches, one that ended in between counts nothing (never negatively).
"""
import os
import sys
import time


def memory_kb(pid):
    figures = {}
    with open(f"/proc/{pid}/smaps_rollup") as rollup:
        for line in rollup:
            parts = line.split()
            if len(parts) >= 2 and parts[0].endswith(":") and parts[1].isdigit():
                figures[parts[0][:-1]] = int(parts[1])
    return {"RSS": figures.get("Rss", 0), "PSS": figures.get("Pss", 0),
            "private dirty": figures.get("Private_Dirty", 0)}


def switches(pid):
    """{thread id: (name, switches)} of the process now."""
    threads = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as status:
                fields = dict(line.split(":", 1) for line in status if ":" in line)
        except FileNotFoundError:
            continue  # ended while we looked
        count = int(fields["voluntary_ctxt_switches"]) + int(fields["nonvoluntary_ctxt_switches"])
        threads[tid] = (fields["Name"].strip(), count)
    return threads


def wakeups(before, after, seconds):
    per_thread = []
    for tid, (name, count) in sorted(after.items(), key=lambda item: int(item[0])):
        start = before[tid][1] if tid in before else 0
        per_thread.append((tid, name, (count - start) / seconds))
    return per_thread


def main():
    seconds = float(sys.argv[1])
    programs = [argument.split("=", 1) for argument in sys.argv[2:4]]
    memory = {name: memory_kb(pid) for name, pid in programs}
    before = {name: switches(pid) for name, pid in programs}
    time.sleep(seconds)
    after = {name: switches(pid) for name, pid in programs}

    (first, _), (second, _) = programs
    print(f"{'idle memory':<16}{first:>14}{second:>14}{'ratio':>8}")
    for figure in ("RSS", "PSS", "private dirty"):
        a, b = memory[first][figure], memory[second][figure]
        print(f"{figure:<16}{a / 1024:>11.1f} MB{b / 1024:>11.1f} MB{a / b if b else float('nan'):>8.2f}")

    totals = {}
    for name, _ in programs:
        per_thread = wakeups(before[name], after[name], seconds)
        totals[name] = sum(rate for _, _, rate in per_thread)
        print(f"\nwake-ups of {name} over {seconds:.0f} s, per thread:")
        for tid, thread, rate in per_thread:
            print(f"  {tid:>8} {thread:<20}{rate:>8.3f}/s")
        print(f"  {'all threads':<29}{totals[name]:>8.3f}/s")
    ratio = totals[first] / totals[second] if totals[second] else float("nan")
    print(f"\nidle RSS ratio {first}/{second}: {memory[first]['RSS'] / memory[second]['RSS']:.2f}")
    print(f"idle wake-ups {first} {totals[first]:.3f}/s, {second} {totals[second]:.3f}/s, ratio {ratio:.2f}")


if __name__ == "__main__":
    main()
