#!/usr/bin/env python3
"""Two runepo-headless processes meet through the menu's online page: one opens a game there and
waits, the other types its address and joins. The host must stand on the character select of
the online game when its run ends, and the guest must have played it as the guest.

usage: online_page_host.py HEADLESS MATERIAL"""
import json
import os
import socket
import subprocess
import sys
import tempfile
import time

# To the online page: the versus page, then its online item.
TO_PAGE = ["60 tap DOWN", "63 tap Z", "180 tap DOWN", "183 tap DOWN", "186 tap Z"]


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    headless, material = sys.argv[1], os.path.abspath(sys.argv[2])
    port = free_port()
    scripts = {
        # Opens a game on the page's first row and waits there.
        "host": TO_PAGE + ["300 tap Z"],
        # The join list, its address row, the address typed and Enter, then the host's code.
        "guest": TO_PAGE + ["300 tap DOWN", "303 tap Z", "360 tap Z", "370 text 127.0.0.1:" + str(port),
                            "375 tap RETURN", "380 text k3m7x", "385 tap RETURN"],
    }
    # The host's run ends first, on the character select; the guest's sees it leave.
    frames = {"host": 1000, "guest": 1600}
    with tempfile.TemporaryDirectory(prefix="runepo-online-page-") as tmp:
        runs = {}
        for role in ("host", "guest"):
            work = os.path.join(tmp, role)
            os.makedirs(os.path.join(work, "SaveData"))
            os.symlink(material, os.path.join(work, "Material"))
            with open(os.path.join(work, "SaveData", "NetData.dat"), "w", encoding="utf-8") as f:
                f.write(f"{port}\n{role}\n")
            script = os.path.join(tmp, role + ".txt")
            with open(script, "w", encoding="utf-8") as f:
                f.write("\n".join(scripts[role]) + "\n")
            args = [headless, "--workdir", work, "--start-scene", "3", "--joypads", "0", "--frames",
                    str(frames[role]), "--input", script, "--report", os.path.join(tmp, role + ".json"),
                    "--code", "K3M7X"]
            runs[role] = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            time.sleep(1.0)
        for role, p in runs.items():
            out, _ = p.communicate(timeout=120)
            if p.returncode != 0:
                print(f"{role} exited with {p.returncode}:\n{out.decode(errors='replace')}")
                return 1
        failures = []
        for role in runs:
            with open(os.path.join(tmp, role + ".json"), encoding="utf-8") as f:
                report = json.load(f)
            print(role, json.dumps({k: report.get(k) for k in ("exit", "sceneId", "net")}))
            if role == "host" and report.get("sceneId") != 4:
                failures.append(f"{role} ended on screen {report.get('sceneId')}, not the character select")
            if (report.get("net") or {}).get("role") != role:
                failures.append(f"{role} played online as {(report.get('net') or {}).get('role')}")
            if report["settings"]["mode"] != 4:
                failures.append(f"{role} left mode {report['settings']['mode']}")
        for f in failures:
            print("FAILED: " + f)
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
