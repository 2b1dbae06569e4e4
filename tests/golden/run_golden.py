#!/usr/bin/env python3
"""Runs one golden-frame case through runepo-headless and compares the captured frame exactly with
its reference picture.

usage: run_golden.py HEADLESS CASE.json MATERIAL_DIR OUT_DIR [--update]

A case is a JSON file:
  args    extra runepo-headless arguments (the work folder and the shot are added here)
  input   input script text (lines), optional
  frame   the frame whose presented picture is compared
  golden  reference picture, relative to this folder (tests/golden/NAME.png)
  binary_files  files to place in the work folder first: {path: "hex bytes"}
  env     environment variables for the run, optional (the locale is C, Japanese, unless set here)

On a mismatch the actual frame (NAME.actual.png) and a diff picture (NAME.diff.png: differing pixels
red over a dimmed copy of the reference) are written to OUT_DIR. --update rewrites the reference.
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib


def read_png(path):
    """Width, height and rows of RGB triples of an 8-bit RGB or RGBA, non-interlaced PNG."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(f"{path}: only 8-bit RGB/RGBA non-interlaced pictures are read")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        base = y * (stride + 1)
        filt, line = raw[base], bytearray(raw[base + 1:base + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if filt == 1:
                line[i] = (line[i] + a) & 255
            elif filt == 2:
                line[i] = (line[i] + b) & 255
            elif filt == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif filt == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        rows.append(bytes(line) if channels == 3 else bytes(v for i, v in enumerate(line) if i % 4 != 3))
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\x00" + row for row in rows)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def diff_rows(want, got):
    rows, count = [], 0
    for w, g in zip(want, got):
        row = bytearray()
        for i in range(0, len(w), 3):
            if w[i:i + 3] == g[i:i + 3]:
                row += bytes(v // 3 for v in w[i:i + 3])
            else:
                row += b"\xff\x00\x00"
                count += 1
        rows.append(bytes(row))
    return rows, count


def main():
    headless, case_path, material, out_dir = sys.argv[1:5]
    material = os.path.abspath(material)
    update = "--update" in sys.argv[5:]
    case = json.load(open(case_path, encoding="utf-8"))
    name = os.path.splitext(os.path.basename(case_path))[0]
    golden = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(case_path))), case["golden"])
    with tempfile.TemporaryDirectory(prefix="runepo-golden-") as tmp:
        work = os.path.join(tmp, "work")
        os.makedirs(work)
        os.symlink(material, os.path.join(work, "Material"))
        # The message catalogues lie beside the Material tree in the game folder.
        locale = os.path.join(os.path.dirname(material), "locale")
        if os.path.isdir(locale):
            os.symlink(locale, os.path.join(work, "locale"))
        for rel, hexbytes in case.get("binary_files", {}).items():
            path = os.path.join(work, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as out:
                out.write(bytes.fromhex(hexbytes))
        shot = os.path.join(tmp, "shot.png")
        args = [headless, "--workdir", work, "--frames", str(case["frame"]), "--shot", f"{case['frame']}={shot}"]
        if "input" in case:
            script = os.path.join(tmp, "input.txt")
            with open(script, "w", encoding="utf-8") as out:
                out.write("\n".join(case["input"]) + "\n")
            args += ["--input", script]
        args += case.get("args", [])
        # The C locale speaks the game's own Japanese; a case may name another ("env").
        env = dict(os.environ, LC_ALL="C", LC_MESSAGES="", LANG="C")
        env.update(case.get("env", {}))
        run = subprocess.run(args, capture_output=True, text=True, timeout=600, env=env)
        if run.returncode != 0 or not os.path.exists(shot):
            print(f"FAILED {name}: runepo-headless exited with {run.returncode}\n{run.stderr}")
            return 1
        if update:
            shutil.copyfile(shot, golden)
            print(f"updated {case['golden']}")
            return 0
        width, height, got = read_png(shot)
        if not os.path.exists(golden):
            print(f"FAILED {name}: no reference picture {golden}")
            return 1
        gw, gh, want = read_png(golden)
        if (gw, gh) != (width, height):
            print(f"FAILED {name}: frame is {width}x{height}, reference {gw}x{gh}")
            return 1
        rows, count = diff_rows(want, got)
        if count:
            os.makedirs(out_dir, exist_ok=True)
            actual = os.path.join(out_dir, f"{name}.actual.png")
            diff = os.path.join(out_dir, f"{name}.diff.png")
            shutil.copyfile(shot, actual)
            write_png(diff, width, height, rows)
            print(f"FAILED {name}: {count} pixels differ; see {actual} and {diff}")
            return 1
    print(f"ok {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
