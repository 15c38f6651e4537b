#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
# play_report.py - turns the records of bench/present_probe.cpp into play_bench.sh's figures.
#   play_report.py GAME START_RECORD... -- GAME_RECORD...
import statistics
import sys

SCENES = {0: "title", 4: "result", 5: "break", 7: "score", 8: "charge"}


def Read(path):
    record = {"peak_kib": 0, "calls": [], "frames": []}
    try:
        lines = open(path).read().splitlines()
    except OSError:
        return None
    for line in lines:
        kind, _, rest = line.partition(" ")
        if kind == "peak_kib":
            record["peak_kib"] = int(rest)
        elif kind == "call":
            name, began, ended = rest.split("|")
            record["calls"].append((name, float(began), float(ended)))
        elif kind == "frame":
            fields = rest.split() + ["1", "0"]          # older records lack countdown and score
            presented, cpu, made, scene, countdown, score = fields[:6]
            record["frames"].append((float(presented), float(cpu), int(made), int(scene), float(countdown),
                                     int(score)))
    return record


def Percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


# Index of the first frame after `after` that matches.
def FirstFrame(frames, test, after=0):
    for i in range(after, len(frames)):
        if test(frames[i]):
            return i
    return None


def Moments(frames):
    """(name, frame index) of each first appearance in a whole game."""
    moments = []
    charge = FirstFrame(frames, lambda f: f[3] == 8)
    if charge is not None:
        moments.append(("first Z (charge)", charge))
        wind = FirstFrame(frames, lambda f: f[3] == 8 and f[4] <= 0, charge + 1)
        if wind is not None:
            moments.append(("wind first shown", wind))
    brk = FirstFrame(frames, lambda f: f[3] == 5)
    if brk is not None:
        moments.append(("first break", brk))
        smash = FirstFrame(frames, lambda f, s=frames[brk][5]: f[3] == 5 and f[5] > s, brk + 1)
        if smash is not None:
            moments.append(("first smash", smash))
    for scene, name in ((4, "result screen"), (7, "score screen")):
        index = FirstFrame(frames, lambda f, s=scene: f[3] == s)
        if index is not None:
            moments.append((name, index))
    return moments


def Main():
    game = sys.argv[1]
    split = sys.argv.index("--")
    paths = lambda names: [p for p in names if "." not in p.rsplit("/", 1)[-1]]
    starts = [r for r in map(Read, paths(sys.argv[2:split])) if r and r["frames"]]
    games = [r for r in map(Read, paths(sys.argv[split + 1:])) if r and r["frames"]]
    print(f"== {game}")
    if starts:
        firsts = [r["frames"][0][0] for r in starts]
        print(f"first present: median {statistics.median(firsts):.0f} ms of {len(firsts)} starts "
              f"({', '.join(f'{t:.0f}' for t in firsts)})")
        middle = sorted(starts, key=lambda r: r["frames"][0][0])[len(starts) // 2]
        print("  start-up of the median start (ms since launch: began .. ended):")
        for name, began, ended in middle["calls"]:
            if began <= middle["frames"][0][0]:
                print(f"    {began:7.1f} .. {ended:7.1f}  {ended - began:6.1f}  {name}")
        print(f"    {middle['frames'][0][0]:7.1f}                  first present")
    for n, record in enumerate(games, 1):
        frames = record["frames"]
        times = [f[0] for f in frames]
        intervals = [b - a for a, b in zip(times, times[1:])]  # intervals[i - 1] ends at frame i
        if not intervals:
            continue
        median = statistics.median(intervals)
        print(f"game {n}: {len(frames)} frames; interval median {median:.2f} ms, p99 "
              f"{Percentile(intervals, 0.99):.2f} ms, max {max(intervals):.2f} ms; "
              f"peak resident {record['peak_kib'] / 1024:.1f} MiB")
        moments = Moments(frames)
        marked = set()
        for name, index in moments:
            window = [intervals[i - 1] for i in range(max(index, 1), min(index + 3, len(frames)))]
            marked.update(range(index, index + 3))
            longest = max(window) if window else 0
            print(f"  {name:18s} longest interval {longest:7.2f} ms ({longest / median:.2f}x median)")
        charge = [intervals[i - 1] for i in range(1, len(frames))
                  if frames[i][3] == 8 and frames[i - 1][3] == 8 and i not in marked]
        if charge:
            middle = statistics.median(charge)
            print(f"  charge scene: {1000 / middle:.1f} fps median (frame time {middle:.2f} ms) over "
                  f"{len(charge)} frames")
        cpu = [frames[i][1] - frames[i - 1][1] for i in range(1, len(frames))
               if frames[i][3] == 8 and frames[i - 1][3] == 8 and i not in marked]
        if cpu:
            print(f"  process CPU per charge frame: median {statistics.median(cpu):.2f} ms over {len(cpu)} frames")


Main()
