#!/usr/bin/env python3
"""Plays an end-to-end case's scripted game through runepo-headless, then every replay the game
kept with --replay: each must reproduce its recorded round, and the last one exactly the result
the game itself reported (score, time, longest chain, outcome, win counts).

usage: replay_roundtrip.py HEADLESS CASE.json MATERIAL [--keep DIR]
  --keep DIR   copies the kept replays into DIR as <case>_<n>.rpl (to re-record tests/replays)
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

TWO_FIELD_MODES = (3, 4, 5)


def run(args):
    done = subprocess.run(args, capture_output=True, text=True, timeout=600)
    if done.returncode != 0:
        raise RuntimeError(f"{args} exited {done.returncode}: {done.stderr}")


def main():
    headless, case_path, material = sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3])
    keep = sys.argv[5] if len(sys.argv) > 5 and sys.argv[4] == "--keep" else None
    name = os.path.splitext(os.path.basename(case_path))[0]
    with open(case_path, encoding="utf-8") as f:
        case = json.load(f)
    failures = []
    with tempfile.TemporaryDirectory(prefix="runepo-replay-") as tmp:
        work = os.path.join(tmp, "work")
        os.makedirs(work)
        os.symlink(material, os.path.join(work, "Material"))
        script = os.path.join(tmp, "input.txt")
        with open(script, "w", encoding="utf-8") as out:
            out.write("\n".join(case.get("input", [])) + "\n")
        game_report = os.path.join(tmp, "game.json")
        run([headless, "--workdir", work, "--report", game_report, "--input", script] + case["args"])
        with open(game_report, encoding="utf-8") as f:
            settings = json.load(f)["settings"]

        folder = os.path.join(work, "SaveData", "Replays")
        # The rounds are numbered in the order they were played.
        rounds = sorted(f for f in os.listdir(folder) if re.fullmatch(r"Recent_\d{10}\.rpl", f))
        if not rounds:
            failures.append("the game kept no replay")
        results = []
        for n, round_file in enumerate(rounds):
            path = os.path.join(folder, round_file)
            replay_report = os.path.join(tmp, f"replay{n}.json")
            run([headless, "--workdir", work, "--replay", path, "--report", replay_report])
            with open(replay_report, encoding="utf-8") as f:
                replay = json.load(f)["replay"]
            if replay.get("status") != "ok" or not replay.get("matchesRecording"):
                failures.append(f"replay {n} does not reproduce its round: {replay}")
            results.append(replay)
            if keep:
                shutil.copy(path, os.path.join(keep, f"{name}_{n + 1}.rpl"))

        if results:
            last = results[-1]
            mode = settings["mode"]
            if mode in TWO_FIELD_MODES:
                outcome = "p1-won" if settings["p1WonLast"] else "p2-won" if settings["p2WonLast"] else "both-out"
            else:
                outcome = "time-up" if settings["resultFrames"] >= 10800 and mode == 2 else "knocked-out"
            want = {"score": settings["resultScore"], "time": settings["resultFrames"],
                    "chains": settings["maxChain"], "outcome": outcome,
                    "p1Wins": settings["p1Wins"], "p2Wins": settings["p2Wins"]}
            if mode in TWO_FIELD_MODES:
                want["score2"] = settings["resultScore2"]
            for key, value in want.items():
                if last.get(key) != value:
                    failures.append(f"replay {key} = {last.get(key)!r}, the game reported {value!r}")
    if failures:
        print(f"FAILED replay of {name}:")
        for f in failures:
            print("  " + f)
        return 1
    print(f"ok replay of {name} ({len(results)} rounds)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
