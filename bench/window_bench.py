#!/usr/bin/env python3
"""The real window measured under Xvfb at 1x scale, against the headless backend, and against an
older build of the game.

usage: window_bench.py --game RUNEPO --headless RUNEPO_HEADLESS --material DIR [--before OLD_RUNEPO]
                       [--screen WxH] [--cpu-only]

Each game runs from its start (logo, title, the title's COM demonstration, a two-field match) in a
640 x 480 virtual display (--screen: another size; the game opens at the largest whole multiple
that fits, 2x from 1312 x 1024, 3x from 1952 x 1504) with bench/present_probe.c preloaded, which
logs present and key times. --cpu-only measures the processor time alone.
Figures:
  cpu      processor time of the process per frame over frames 1260..3060 (the demonstration),
           read by the probe from the process's own clock, and the same frames run by
           runepo-headless; the ratio window / headless. Both as played (the window paced to 60
           frames per second) and flat out (the probe turns the limiter's sleeps into no-ops and
           ends the game after frame 3060), which compares the two backends under the same
           conditions: runepo-headless never sleeps, and on a machine whose processor loses its
           caches or clock while a process sleeps, the same frame costs several times more when it
           follows a sleep (bench/screen_bench's BM_TitleDemoFrame/paced shows it headless)
  pacing   present-to-present intervals over 3600 frames of the demonstration, after it has loaded
           its round: mean, standard deviation, maximum, how many are over 25 ms
  latency  a key press sent to the X server -> the return of the present of the frame that read it
           (and from the poll that delivered it), over 20 presses on the menu
  startup  process start -> the first present's return
  rss      peak resident memory (VmHWM) after the demonstration's match
Run it under the build lock: other processes on the machine disturb every figure.
"""
import argparse
import ctypes
import os
import random
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
CPU_FRAMES = (1260, 3060)
SCREEN = "640x480"
PACING_FRAMES = (1200, 4800)  # after the demonstration has loaded its round


def build_probe(folder):
    flags = subprocess.run(["pkg-config", "--cflags", "sdl2"], capture_output=True, text=True, check=True)
    out = os.path.join(folder, "present_probe.so")
    subprocess.run(["cc", "-O2", "-shared", "-fPIC", *flags.stdout.split(), "-o", out,
                    os.path.join(HERE, "present_probe.c"), "-ldl"], check=True)
    return out


def start_xvfb(screen=None, extra=()):
    """A fresh Xvfb of `screen` ("WxH", the bench's own by default) and its display name."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", (screen or SCREEN) + "x24",
                             *extra, "-nolisten", "tcp"], pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    if not number.strip():
        xvfb.kill()
        raise RuntimeError("Xvfb did not start")
    return xvfb, ":" + number.decode().strip()


class Keyboard:
    """Key presses through the XTEST extension, timed on CLOCK_MONOTONIC as the probe is."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.dpy = self.x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open " + display)

    def tap(self, name):
        code = self.x11.XKeysymToKeycode(self.dpy, self.x11.XStringToKeysym(name.encode()))
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        self.x11.XSync(self.dpy, 0)
        sent = time.monotonic_ns()
        time.sleep(0.05)
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        self.x11.XSync(self.dpy, 0)
        return sent


def peak_rss_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:  # the probe ended the game
        pass
    return 0


def run_window(game, material, probe, seconds, keys=(), extra_env=None):
    """Runs the game for `seconds` (or until the probe ends it); `keys` are (seconds from start, key
    name). Returns the probe's log, the key send times and the peak resident memory."""
    xvfb, display = start_xvfb()
    work = tempfile.mkdtemp(prefix="runepo-window-bench-")
    os.symlink(material, os.path.join(work, "Material"))
    log = os.path.join(work, "probe.txt")
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", LD_PRELOAD=probe, RUNEPO_PROBE_OUT=log,
               **(extra_env or {}))
    keyboard = Keyboard(display)
    t0 = time.monotonic()
    game_process = subprocess.Popen([game], cwd=work, env=env, stderr=subprocess.DEVNULL)
    sent, pending, rss = [], sorted(keys), 0
    try:
        while time.monotonic() - t0 < seconds and game_process.poll() is None:
            if pending and time.monotonic() - t0 >= pending[0][0]:
                sent.append(keyboard.tap(pending.pop(0)[1]))
            rss = max(rss, peak_rss_kb(game_process.pid))
            time.sleep(0.02 if pending else 0.25)
    finally:
        game_process.kill()
        game_process.wait()
        xvfb.terminate()
        xvfb.wait()
    events = {"start": [], "present": [], "key": [], "cpu": {}}
    with open(log) as f:
        for line in f:
            kind, *values = line.split()
            if kind == "cpu":
                events["cpu"][int(values[0])] = int(values[1])
            else:
                events[kind].append(int(values[0]))
    shutil.rmtree(work, ignore_errors=True)
    return events, sent, rss


def cpu_per_frame(events):
    """Processor ms per frame over CPU_FRAMES, from the probe's readings of the process clock."""
    cpu = events["cpu"]
    return (cpu[CPU_FRAMES[1]] - cpu[CPU_FRAMES[0]]) / 1e6 / (CPU_FRAMES[1] - CPU_FRAMES[0])


def flat_out_cpu_per_frame(game, material, probe, runs=3):
    """The window's processor ms per frame with the limiter's sleeps turned off: the least of
    `runs` runs, as for the headless figure."""
    unpaced = {"RUNEPO_PROBE_UNPACED": "1", "RUNEPO_PROBE_EXIT_AT": str(CPU_FRAMES[1])}
    return min(cpu_per_frame(run_window(game, material, probe, 120, extra_env=unpaced)[0]) for _ in range(runs))


def headless_cpu_per_frame(headless, material):
    """Processor ms per frame of the same frames run headless: two runs, the difference."""
    def run(frames):
        work = tempfile.mkdtemp(prefix="runepo-headless-bench-")
        os.symlink(material, os.path.join(work, "Material"))
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        subprocess.run([headless, "--workdir", work, "--frames", str(frames)], check=True,
                       stdout=subprocess.DEVNULL)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        shutil.rmtree(work, ignore_errors=True)
        return (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)
    best = []
    for _ in range(3):
        best.append((run(CPU_FRAMES[1]) - run(CPU_FRAMES[0])) * 1000.0 / (CPU_FRAMES[1] - CPU_FRAMES[0]))
    return min(best)


def pacing(events):
    p = events["present"][PACING_FRAMES[0]:PACING_FRAMES[1] + 1]
    gaps = [(b - a) / 1e6 for a, b in zip(p, p[1:])]
    return statistics.mean(gaps), statistics.pstdev(gaps), max(gaps), len(gaps), sum(g > 25 for g in gaps)


def latencies(events, sent):
    """(sent -> present, poll -> present) in ms for each key press the game read."""
    presents, polls, out = events["present"], events["key"], []
    for s in sent:
        poll = next((k for k in polls if k >= s), None)
        if poll is None:
            continue
        shown = next((p for p in presents if p > poll), None)
        if shown is not None:
            out.append(((shown - s) / 1e6, (shown - poll) / 1e6))
    return out


def measure(name, game, material, probe, headless, cpu_only=False):
    flat = flat_out_cpu_per_frame(game, material, probe)
    print(f"{name}: flat out cpu {flat:.3f} ms/frame; window / headless flat out: {flat / headless:.2f}x")
    if cpu_only:
        events, _, _ = run_window(game, material, probe, 120, extra_env={"RUNEPO_PROBE_EXIT_AT": str(CPU_FRAMES[1])})
        cpu = cpu_per_frame(events)
        print(f"{name}: paced cpu {cpu:.3f} ms/frame (window paced / headless flat out: {cpu / headless:.2f}x)")
        sys.stdout.flush()
        return
    events, _, rss = run_window(game, material, probe, 85)
    startup = (events["present"][0] - events["start"][0]) / 1e6
    cpu = cpu_per_frame(events)
    mean, sd, worst, count, over = pacing(events)
    # The menu: Start on the title, then Down presses at random moments of the frame.
    rng = random.Random(13)
    keys = [(7.0, "space")] + [(10.0 + i * 0.35 + rng.random() * 0.1, "Down") for i in range(20)]
    key_events, sent, _ = run_window(game, material, probe, 19, keys)
    lat = latencies(key_events, sent[1:])
    startup2 = (key_events["present"][0] - key_events["start"][0]) / 1e6
    print(f"{name}: paced cpu {cpu:.3f} ms/frame (window paced / headless flat out: {cpu / headless:.2f}x); pacing over {count}: mean {mean:.3f} sd {sd:.3f} max {worst:.3f} ms, {over} over 25 ms; "
          f"startup {startup:.0f} / {startup2:.0f} ms; peak rss {rss / 1024:.1f} MiB")
    if lat:
        sent_ms = [a for a, _ in lat]
        poll_ms = [b for _, b in lat]
        print(f"{name}: latency over {len(lat)} presses: sent->present median {statistics.median(sent_ms):.2f} "
              f"mean {statistics.mean(sent_ms):.2f} max {max(sent_ms):.2f} ms; poll->present median "
              f"{statistics.median(poll_ms):.2f} max {max(poll_ms):.2f} ms")
        print(f"{name}: sent->present each: " + " ".join(f"{v:.1f}" for v in sent_ms))
    sys.stdout.flush()
    return cpu


def main():
    global SCREEN
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--headless", required=True)
    parser.add_argument("--material", required=True)
    parser.add_argument("--before")
    parser.add_argument("--screen", default="640x480")
    parser.add_argument("--cpu-only", action="store_true")
    args = parser.parse_args()
    SCREEN = args.screen
    material = os.path.realpath(args.material)
    probe_dir = tempfile.mkdtemp(prefix="runepo-probe-")
    probe = build_probe(probe_dir)
    headless = headless_cpu_per_frame(os.path.realpath(args.headless), material)
    print(f"headless: cpu {headless:.3f} ms/frame over frames {CPU_FRAMES[0]}..{CPU_FRAMES[1]}")
    measure("window", os.path.realpath(args.game), material, probe, headless, args.cpu_only)
    if args.before:
        measure("before", os.path.realpath(args.before), material, probe, headless, args.cpu_only)
    shutil.rmtree(probe_dir, ignore_errors=True)


if __name__ == "__main__":
    main()
