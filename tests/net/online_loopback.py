#!/usr/bin/env python3
"""Two runepo-headless processes play an online versus over the loopback interface, either directly
or through a relay that delays every datagram 80 ms each way and loses 5 % of them. Both reports
must name the same result with no desync, and both machines must keep the same replay.

usage: online_loopback.py HEADLESS MATERIAL direct|relay"""
import heapq
import json
import os
import random
import socket
import subprocess
import sys
import tempfile
import threading
import time

FRAMES = 7200  # two minutes of real time at most; a round ends well before


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def script(seed):
    """Choose a character and a handicap, then press away until the run ends."""
    r = random.Random(seed)
    lines = ["60 tap Z", "70 tap Z"]
    frame = 320
    while frame < FRAMES:
        lines.append(f"{frame} tap {r.choice(['Z', 'Z', 'Z', 'LEFT', 'RIGHT'])}")
        frame += r.randint(4, 12)
    return "\n".join(lines) + "\n"


class Relay(threading.Thread):
    """A UDP relay between one joiner and the host: each datagram waits `delay` seconds and is lost
    with chance `loss`, in both directions."""

    def __init__(self, host_port, delay=0.080, loss=0.05):
        super().__init__(daemon=True)
        self.front = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.front.bind(("127.0.0.1", 0))
        self.back = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.back.bind(("127.0.0.1", 0))
        self.host = ("127.0.0.1", host_port)
        self.joiner = None
        self.delay, self.loss = delay, loss
        self.queue = []
        self.random = random.Random(7)
        self.running = True
        self.order = 0

    @property
    def port(self):
        return self.front.getsockname()[1]

    def run(self):
        for s in (self.front, self.back):
            s.settimeout(0.002)
        while self.running:
            for s in (self.front, self.back):
                try:
                    data, addr = s.recvfrom(65536)
                except (socket.timeout, BlockingIOError):
                    continue
                if s is self.front:
                    self.joiner = addr
                    target = (self.back, self.host)
                else:
                    target = (self.front, self.joiner)
                if self.random.random() < self.loss or target[1] is None:
                    continue
                self.order += 1
                heapq.heappush(self.queue, (time.monotonic() + self.delay, self.order, target, data))
            now = time.monotonic()
            while self.queue and self.queue[0][0] <= now:
                _, _, (sock, addr), data = heapq.heappop(self.queue)
                sock.sendto(data, addr)


def main():
    headless, material, kind = sys.argv[1], sys.argv[2], sys.argv[3]
    with tempfile.TemporaryDirectory() as tmp:
        port = free_port()
        relay = None
        join_port = port
        if kind == "relay":
            relay = Relay(port)
            relay.start()
            join_port = relay.port
        runs = {}
        for role in ("host", "guest"):
            work = os.path.join(tmp, role)
            os.makedirs(work)
            os.symlink(material, os.path.join(work, "Material"))
            with open(os.path.join(tmp, role + ".txt"), "w") as f:
                f.write(script(1 if role == "host" else 2))
            where = ["--host", str(port)] if role == "host" else ["--join", f"127.0.0.1:{join_port}"]
            where += ["--code", "K3M7X"]
            args = [headless, "--workdir", work, "--frames", str(FRAMES), "--rounds", "1",
                    "--set", "attackRate=10", "--input", os.path.join(tmp, role + ".txt"),
                    "--report", os.path.join(tmp, role + ".json")] + where
            runs[role] = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            time.sleep(0.3)
        for role, p in runs.items():
            out, _ = p.communicate(timeout=FRAMES / 60 + 60)
            if p.returncode != 0:
                print(f"{role} exited with {p.returncode}:\n{out.decode(errors='replace')}")
                return 1
        if relay:
            relay.running = False
        reports = {}
        for role in runs:
            with open(os.path.join(tmp, role + ".json")) as f:
                reports[role] = json.load(f)["net"]
        print(json.dumps(reports, indent=1))
        host, guest = reports["host"], reports["guest"]
        failures = []
        if host["result"] is None or guest["result"] is None:
            failures.append("a side kept no round")
        elif host["result"] != guest["result"]:
            failures.append("the two sides' results differ")
        if host["desyncs"] or guest["desyncs"]:
            failures.append("a desync")
        if host["replay"] and guest["replay"]:
            with open(host["replay"], "rb") as a, open(guest["replay"], "rb") as b:
                if a.read() != b.read():
                    failures.append("the two replays differ")
        if kind == "relay" and host["rollbacks"] + guest["rollbacks"] == 0:
            failures.append("no rollback through a slow line")
        for f in failures:
            print("FAIL:", f)
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
