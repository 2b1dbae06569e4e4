#!/usr/bin/env python3
"""Time to the first picture, as a player sees it: from the program's start to the first pixel that
is not black in the middle of its window on the X server, at each window multiple.

usage: first_picture.py --game RUNEPO --material DIR_OR_K32 [--before OLD_RUNEPO] [--starts N]
                        [--multiples 1,2,3] [--audio]

Each start runs in a fresh Xvfb with a black root, just large enough for the multiple (640 x 480,
1312 x 1024, 1952 x 1504), in a fresh working folder whose SaveData/WindowScale.dat holds the
multiple and whose Material is a link to --material (a folder, or a .k32 archive as an installed
copy reads). A 64 x 64 square in the middle of the screen (the middle of the centred window) is
read every 2 ms until a pixel in it is not black, and the window's creation and mapping are
heard from the X server meanwhile. bench/present_probe.c is preloaded to log the game's presents,
so each start also says which present brought the first picture and how bright it was.
Figures per build and multiple, median of N starts (default 5), in ms from the program's start:
  mapped         the X server mapped the game's window
  1st present    the game's first present returned (the probe's clock, the same as this one's)
  picture        the first pixel that is not black was read back from the X server
  present #      which present that picture came from (1: the first)
  peak           the brightest channel in the square then (0..255)
Without --audio the game gets SDL's dummy sound driver, so that a machine without a sound device
does not time its search for one. Run it on a quiet machine: other processes disturb every figure.
"""
import argparse
import ctypes
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_bench  # noqa: E402

SCREENS = {1: (640, 480), 2: (1312, 1024), 3: (1952, 1504)}
SQUARE = 64
POLL_NS = 2_000_000
GIVE_UP_NS = 10_000_000_000
EXIT_AT_FRAME = 60
SUBSTRUCTURE_NOTIFY = 1 << 19
CREATE_NOTIFY, MAP_NOTIFY = 16, 19
Z_PIXMAP = 2


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class Screen:
    """One X connection that reads the middle of the screen and hears windows made and mapped."""

    def __init__(self, display, size):
        self.x11 = x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XGetImage.restype = ctypes.POINTER(XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.dpy = x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open " + display)
        self.root = x.XDefaultRootWindow(self.dpy)
        x.XSelectInput(self.dpy, self.root, SUBSTRUCTURE_NOTIFY)
        x.XSync(self.dpy, 0)
        self.origin = (size[0] // 2 - SQUARE // 2, size[1] // 2 - SQUARE // 2)
        self.event = (ctypes.c_long * 24)()

    def window_events(self):
        """The kinds of the window events that have arrived (made, mapped, ...)."""
        kinds = []
        while self.x11.XPending(self.dpy):
            self.x11.XNextEvent(self.dpy, self.event)
            kinds.append(ctypes.cast(self.event, ctypes.POINTER(ctypes.c_int))[0])
        return kinds

    def brightest(self):
        """The brightest channel of any pixel in the middle square (0: all black)."""
        image = self.x11.XGetImage(self.dpy, self.root, self.origin[0], self.origin[1], SQUARE, SQUARE,
                                   0xFFFFFFFF, Z_PIXMAP)
        if not image:
            return 0
        i = image.contents
        raw = ctypes.string_at(i.data, i.bytes_per_line * i.height)
        self.x11.XFree(i.data)
        self.x11.XFree(image)
        if i.bits_per_pixel != 32:
            return max(raw)
        # 32-bit pixels with the padding byte beside the colour bytes: only the three colours count.
        return max(max(raw[0::4]), max(raw[1::4]), max(raw[2::4]))

    def close(self):
        self.x11.XCloseDisplay(self.dpy)


def start_xvfb(size):
    # A black root ("-br"), so that whatever is not black in the window's middle is the game's.
    return window_bench.start_xvfb(f"{size[0]}x{size[1]}", ("-br",))


def one_start(game, material, probe, multiple, audio):
    """The figures of one start, in ms from the program's start (None where not seen)."""
    size = SCREENS[multiple]
    xvfb, display = start_xvfb(size)
    work = tempfile.mkdtemp(prefix="runepo-first-picture-")
    os.symlink(os.path.abspath(material), os.path.join(work, os.path.basename(material.rstrip("/"))))
    os.makedirs(os.path.join(work, "SaveData"))
    with open(os.path.join(work, "SaveData", "WindowScale.dat"), "w") as f:
        f.write(f"{multiple}\n")
    log = os.path.join(work, "probe.txt")
    # The probe ends the game, its log written, a little after the first picture can be expected.
    env = dict(os.environ, DISPLAY=display, LD_PRELOAD=probe, RUNEPO_PROBE_OUT=log,
               RUNEPO_PROBE_EXIT_AT=str(EXIT_AT_FRAME))
    if not audio:
        env["SDL_AUDIODRIVER"] = "dummy"
    screen = Screen(display, size)
    figures = {"made": None, "mapped": None, "picture": None, "peak": 0}
    game_process = None
    try:
        start = time.monotonic_ns()
        game_process = subprocess.Popen([game], cwd=work, env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        tick = start
        while time.monotonic_ns() - start < GIVE_UP_NS and game_process.poll() is None:
            now = time.monotonic_ns()
            for kind in screen.window_events():
                if kind == CREATE_NOTIFY and figures["made"] is None:
                    figures["made"] = now
                if kind == MAP_NOTIFY and figures["mapped"] is None:
                    figures["mapped"] = now
            peak = screen.brightest()
            if peak:
                figures["picture"], figures["peak"] = time.monotonic_ns(), peak
                break
            tick += POLL_NS
            pause = tick - time.monotonic_ns()
            if pause > 0:
                time.sleep(pause / 1e9)
    finally:
        if game_process:
            try:
                game_process.wait(timeout=GIVE_UP_NS / 1e9)
            except subprocess.TimeoutExpired:
                game_process.kill()
                game_process.wait()
        screen.close()
        xvfb.terminate()
        xvfb.wait()
    presents = []
    with open(log) as f:
        for line in f:
            kind, *values = line.split()
            if kind == "present":
                presents.append(int(values[0]))
    shutil.rmtree(work, ignore_errors=True)
    out = {k: (v - start) / 1e6 if v is not None else None for k, v in figures.items() if k != "peak"}
    out["peak"] = figures["peak"]
    out["present"] = (presents[0] - start) / 1e6 if presents else None
    # The picture read back came from the last present that returned before it was read.
    out["which"] = sum(p <= figures["picture"] for p in presents) if figures["picture"] else None
    return out


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def row(name, multiple, starts):
    def ms(key):
        m = median([s[key] for s in starts])
        return f"{m:7.0f}" if m is not None else "      -"
    pictures = [s["picture"] for s in starts if s["picture"] is not None]
    spread = f"{min(pictures):.0f}..{max(pictures):.0f}" if pictures else "-"
    which = sorted(s["which"] for s in starts if s["which"] is not None)
    peaks = sorted(s["peak"] for s in starts)
    return (f"{name:8} {multiple}x {ms('mapped')} {ms('present')} {ms('picture')}   {spread:>11}   "
            f"{','.join(map(str, which)):>9}   {','.join(map(str, peaks))}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--game", required=True)
    parser.add_argument("--material", required=True, help="the Material folder or Material.k32")
    parser.add_argument("--before", help="an older build, measured the same way")
    parser.add_argument("--starts", type=int, default=5)
    parser.add_argument("--multiples", default="1,2,3")
    parser.add_argument("--audio", action="store_true", help="leave SDL's sound driver as the system has it")
    args = parser.parse_args()
    for tool in ("Xvfb", "cc", "pkg-config"):
        if not shutil.which(tool):
            sys.exit(f"first_picture.py needs {tool}")
    builds = ([("before", os.path.abspath(args.before))] if args.before else []) + [("game", os.path.abspath(args.game))]
    multiples = [int(m) for m in args.multiples.split(",")]
    folder = tempfile.mkdtemp(prefix="runepo-first-picture-probe-")
    try:
        probe = window_bench.build_probe(folder)
        print(f"ms from the program's start, median of {args.starts} starts")
        print("build    x   mapped 1st present picture   (least..most)   present #   peak")
        for multiple in multiples:
            # The builds take turns, so that a machine busier for a while weighs on both alike.
            starts = {name: [] for name, _ in builds}
            for _ in range(args.starts):
                for name, game in builds:
                    starts[name].append(one_start(game, args.material, probe, multiple, args.audio))
            for name, _ in builds:
                print(row(name, multiple, starts[name]), flush=True)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
