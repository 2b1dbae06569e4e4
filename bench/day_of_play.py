#!/usr/bin/env python3
"""A day of play, or a short form of it: runepo-headless at full speed through three runs of a third
of the frames each - the title left alone with its COM demonstration, a survival run played again
and again, free COM battles one after another - with player 1 pressing now and then. The live kit
handles and the resident memory are sampled as it goes; after the first fifth of each run neither
may rise above what that fifth reached (memory: 8 MB of slack for the allocator). Handles are
counted together: a sample may fall on any screen of the run, and the screens hold different kinds.

usage: day_of_play.py HEADLESS MATERIAL_DIR TOTAL_FRAMES [SAMPLE_EVERY]
A whole day at 60 frames a second is 5184000 frames.
"""
import json
import os
import subprocess
import sys
import tempfile

RUNS = [
    ("title demonstration", ["--start-scene", "2"], False),
    ("survival", ["--start-scene", "4", "--set", "mode=3"], True),
    ("free COM battle", ["--start-scene", "4", "--set", "mode=5"], True),
]
MEMORY_SLACK_KB = 8192


def presses(frames):
    # Start pauses play and A takes "つづける"; on the other screens A and Start go on to the next game.
    lines = []
    for start in range(100, frames, 500):
        lines += [f"{start} tap SPACE", f"{start + 20} tap Z", f"{start + 40} tap Z", f"{start + 60} tap Z",
                  f"{start + 200} tap Z"]
    return lines


def main():
    headless, material, total = sys.argv[1], os.path.abspath(sys.argv[2]), int(sys.argv[3])
    every = int(sys.argv[4]) if len(sys.argv) > 4 else 100000
    frames = total // len(RUNS)
    failed = False
    for name, args, pressing in RUNS:
        with tempfile.TemporaryDirectory(prefix="runepo-day-") as tmp:
            work = os.path.join(tmp, "work")
            os.makedirs(work)
            os.symlink(material, os.path.join(work, "Material"))
            command = [headless, "--workdir", work, "--frames", str(frames), "--sample-every", str(every),
                       "--report", os.path.join(tmp, "report.json")] + args
            if pressing:
                script = os.path.join(tmp, "input.txt")
                with open(script, "w") as out:
                    out.write("\n".join(presses(frames)) + "\n")
                command += ["--input", script]
            run = subprocess.run(command, capture_output=True, text=True)
            if run.returncode != 0:
                print(f"FAILED {name}: runepo-headless exited with {run.returncode}\n{run.stderr}")
                failed = True
                continue
            report = json.load(open(os.path.join(tmp, "report.json")))
        samples = report["samples"]
        if report["exit"] != "frames" or len(samples) < 5:
            print(f"FAILED {name}: the run ended early ({report['exit']}, {len(samples)} samples)")
            failed = True
            continue
        settled = samples[: max(1, len(samples) // 5)]
        handles = lambda s: s["images"] + s["sounds"] + s["fonts"]
        handleLimit = max(handles(s) for s in settled)
        memoryLimit = max(s["residentKb"] for s in settled)
        print(f"{name}: {frames} frames")
        print("   frame  images  sounds  fonts  resident KB")
        for s in samples:
            print(f"{s['frame']:8d} {s['images']:7d} {s['sounds']:7d} {s['fonts']:6d} {s['residentKb']:12d}")
        for s in samples[len(settled):]:
            grown = ["live handles"] if handles(s) > handleLimit else []
            if s["residentKb"] > memoryLimit + MEMORY_SLACK_KB:
                grown.append("resident memory")
            if grown:
                print(f"FAILED {name}: {', '.join(grown)} grew by frame {s['frame']}")
                failed = True
                break
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
