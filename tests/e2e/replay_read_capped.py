#!/usr/bin/env python3
"""runepo-headless --replay reads a file as the game reads a kept replay, never more than a replay
can be: an endless file (/dev/zero) and a huge one end at once with a refusal instead of being
read whole.

usage: replay_read_capped.py HEADLESS
"""
import json
import os
import subprocess
import sys
import tempfile


def main():
    headless = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory(prefix="runepo-capped-") as tmp:
        huge = os.path.join(tmp, "huge.rpl")
        with open(huge, "wb") as f:
            f.write(b"RUNEPORP")
            f.truncate(200 << 20)  # 200 MB, sparse
        for path in ("/dev/zero", huge):
            report = os.path.join(tmp, "report.json")
            try:
                done = subprocess.run([headless, "--workdir", os.path.join(tmp, "work"), "--replay", path,
                                       "--report", report], capture_output=True, text=True, timeout=120)
            except subprocess.TimeoutExpired:
                failures.append(f"{path}: still reading after two minutes")
                continue
            if done.returncode != 0:
                failures.append(f"{path}: exited {done.returncode}: {done.stderr}")
                continue
            with open(report, encoding="utf-8") as f:
                status = json.load(f)["replay"]["status"]
            if status == "ok":
                failures.append(f"{path}: read as a replay")
            print(f"{path}: {status}")
    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
