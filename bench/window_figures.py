#!/usr/bin/env python3
"""The window's figures at each multiple, for one build or two side by side: time to the first
picture, peak resident memory and processor time per frame.

usage: window_figures.py --game RUNEPO --material DIR [--before OLD_RUNEPO] [--starts N]
                         [--multiples 1,2,3]

Runs under Xvfb with bench/present_probe.c preloaded, as bench/window_bench.py does, on a display
just large enough for each multiple (640 x 480 for 1x, 1312 x 1024 for 2x, 1952 x 1504 for 3x):
a game that opens at the largest multiple that fits opens at that one.
Figures per build and multiple:
  first picture  process start -> the return of the first present, over N starts (default 7):
                 median, least and most
  peak rss       VmHWM over frames 1..3060 (the logo, the title and its COM demonstration)
  cpu            processor time per frame over frames 1260..3060 as played (paced to 60 fps)
Run it under the build lock: other processes on the machine disturb every figure.
"""
import argparse
import os
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_bench  # noqa: E402

SCREENS = {1: "640x480", 2: "1312x1024", 3: "1952x1504"}


def first_picture_ms(game, material, probe, starts):
    """Start -> first present in ms, one figure per start; each run ends after a few frames."""
    out = []
    for _ in range(starts):
        events, _, _ = window_bench.run_window(game, material, probe, 20, extra_env={"RUNEPO_PROBE_EXIT_AT": "3"})
        if events["present"] and events["start"]:
            out.append((events["present"][0] - events["start"][0]) / 1e6)
    return out


def played(game, material, probe):
    """(peak rss in MiB, cpu ms per frame) over frames 1..3060 as played."""
    last = window_bench.CPU_FRAMES[1]
    events, _, rss = window_bench.run_window(game, material, probe, 120, extra_env={"RUNEPO_PROBE_EXIT_AT": str(last)})
    return rss / 1024, window_bench.cpu_per_frame(events)


def measure(name, game, material, probe, multiples, starts):
    rows = []
    for multiple in multiples:
        window_bench.SCREEN = SCREENS[multiple]
        starts_ms = first_picture_ms(game, material, probe, starts)
        rss, cpu = played(game, material, probe)
        row = (name, multiple, statistics.median(starts_ms), min(starts_ms), max(starts_ms), rss, cpu)
        print(f"{name} {multiple}x: first picture median {row[2]:.0f} ms (least {row[3]:.0f}, most {row[4]:.0f}, "
              f"{len(starts_ms)} starts); peak rss {rss:.1f} MiB; cpu {cpu:.3f} ms/frame "
              f"({cpu / (1000 / 60) * 100:.1f} % of a frame)")
        sys.stdout.flush()
        rows.append(row)
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--material", required=True)
    parser.add_argument("--before")
    parser.add_argument("--starts", type=int, default=7)
    parser.add_argument("--multiples", default="1,2,3")
    args = parser.parse_args()
    multiples = [int(m) for m in args.multiples.split(",")]
    material = os.path.realpath(args.material)
    probe_dir = tempfile.mkdtemp(prefix="runepo-probe-")
    probe = window_bench.build_probe(probe_dir)
    rows = []
    builds = [("after", args.game)] + ([("before", args.before)] if args.before else [])
    for name, game in builds:
        rows += measure(name, os.path.realpath(game), material, probe, multiples, args.starts)
    print("\n| build | multiple | first picture median (least..most) | peak RSS | CPU per frame |")
    print("|---|---|---|---|---|")
    for name, multiple, median, least, most, rss, cpu in sorted(rows, key=lambda r: (r[1], r[0])):
        print(f"| {name} | {multiple}x | {median:.0f} ms ({least:.0f}..{most:.0f}) | {rss:.1f} MiB | {cpu:.3f} ms |")
    shutil.rmtree(probe_dir, ignore_errors=True)


if __name__ == "__main__":
    main()
