#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/: a few tiny valid files each.
usage: make_seeds.py K32PACK TINY_OGG   (the built k32pack and tiny_ogg programs)"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "..", "corpus")


def put(family, name, data):
    folder = os.path.join(CORPUS, family)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def png(width, height, colour_type, depth, rows, extra=b"", interlace=0):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    header = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, interlace)
    raw = b"".join(b"\0" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def palette_extra():
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    return chunk(b"PLTE", bytes([255, 0, 0, 0, 255, 0])) + chunk(b"tRNS", bytes([128]))


def wav(channels, bits, rate, samples, extra=b""):
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * channels * bits // 8, channels * bits // 8, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", 16) + fmt + extra + b"data" + struct.pack("<I", len(samples)) + samples
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main():
    k32pack, tiny_ogg = sys.argv[1], sys.argv[2]
    for family in ("png", "sound", "archive", "stored_files", "input_script", "text", "net"):
        shutil.rmtree(os.path.join(CORPUS, family), ignore_errors=True)

    put("png", "rgba_2x2.png", png(2, 2, 6, 8, [bytes([255, 0, 0, 255, 0, 255, 0, 128]),
                                               bytes([0, 0, 255, 0, 255, 255, 255, 255])]))
    put("png", "palette_trns_2x2.png", png(2, 2, 3, 1, [b"\x40", b"\x80"], palette_extra()))
    put("png", "grey16_interlaced_3x3.png", png(3, 3, 0, 16, [b"\x00\x00\x80\x00\xff\xff"] * 3, interlace=1))

    put("sound", "mono8_22050.wav", wav(1, 8, 22050, bytes(range(0, 240, 8))))
    odd = b"LIST" + struct.pack("<I", 3) + b"abc"  # an odd-sized chunk written without its pad byte
    put("sound", "stereo16_44100_odd_chunk.wav", wav(2, 16, 44100, struct.pack("<8h", 0, 0, 1000, -1000, 2000, -2000, 0, 0), odd))
    put("sound", "mono_8000.ogg", subprocess.run([tiny_ogg, "300"], check=True, capture_output=True).stdout)

    with tempfile.TemporaryDirectory() as tmp:
        folder = os.path.join(tmp, "Material")
        os.makedirs(os.path.join(folder, "Sub"))
        for name, data in (("a.txt", b"hello"), ("Sub/b.bin", bytes(range(16))), ("empty", b"")):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        out = os.path.join(tmp, "Material.k32")
        subprocess.run([k32pack, folder, out], check=True, capture_output=True)
        with open(out, "rb") as f:
            put("archive", "three_entries.k32", f.read())

    keys = [(8, 200, 8), (4, 205, 4), (1, 208, 1), (2, 203, 2), (128, 44, 128), (16, 45, 16), (32, 46, 32),
            (128, 30, 128), (256, 31, 256), (512, 32, 512), (1024, 16, 1024), (2048, 17, 2048), (0, 1, 0),
            (8192, 57, 8192)]
    put("stored_files", "key_file", "".join(f"{a} {b} {c}\n" for a, b, c in keys).encode())
    put("stored_files", "option_file", f"1 0 12 {12 ^ 0x3A5C} \n".encode())
    put("stored_files", "music_config", b"-1\n0\n1500\n-1\n+20")
    names = b"".join((b"PLAYER%02d  " % i)[:10] + b"\0" for i in range(30))
    ranking = (struct.pack("<30i", *range(30, 0, -1)) + struct.pack("<30i", *range(30)) + names +
               b"\0\0" + struct.pack("<i", 3))
    assert len(ranking) == 576
    put("stored_files", "ranking", ranking)

    put("input_script", "script", b"# menu, then a round\n1 tap RETURN\n5 key Z down\n9 key z up\n"
                                  b"12 pad 1 8 down\n13 pad 1 8 up\n20 tap 57\n30 close\n")

    put("text", "shift_jis", "ランキング ｶﾀｶﾅ abc".encode("cp932"))
    put("text", "utf8", "名前 NO-NAME €𝄞".encode("utf-8"))
    put("text", "lead_byte_at_end", b"abc\x82")
    net_seeds()


def net_seeds():
    """One online packet of each kind and a discovery beacon (little-endian; texts are a length byte
    and the bytes)."""
    def text(t):
        b = t.encode("utf-8")
        return bytes([len(b)]) + b

    def packet(kind, body, version=None):
        return b"RNPN" + struct.pack("<HB", version or protocol, kind) + body

    protocol = 3
    versions = text("1.52") + struct.pack("<IH", 1, protocol)
    session = struct.pack("<Q", 0x1122334455667788)
    put("net", "hello", packet(0, versions + struct.pack("<Q", 99) + text("るねぽ") + b"\x00"))
    put("net", "hello_code", packet(0, versions + struct.pack("<Q", 99) + text("るねぽ") + text("K3M7X")))
    # A Hello of the protocol before join codes: only its versions can be read.
    put("net", "hello_protocol2", packet(0, text("1.52") + struct.pack("<IH", 1, 2) + struct.pack("<Q", 99) +
                                         text("るねぽ"), 2))
    put("net", "refuse_code", packet(2, versions + b"\x02"))
    put("net", "welcome", packet(1, session + struct.pack("<Q", 7) + text("Host") + bytes([1, 16, 1]) +
                                 struct.pack("<H", 100)))
    put("net", "refuse", packet(2, versions + b"\x01"))
    put("net", "inputs", packet(3, session + struct.pack("<HIB", 2, 40, 4) + struct.pack("<4H", 1, 8, 16, 31) +
                                struct.pack("<II", 38, 41)))
    put("net", "checksum", packet(4, session + struct.pack("<HIQ", 2, 600, 0xABCDEF)))
    put("net", "select", packet(5, session + bytes([11, 0xF7, 1])))  # handicap -9
    put("net", "pause", packet(6, session + b"\x01"))
    put("net", "next", packet(7, session + b"\x02"))
    put("net", "leave", packet(8, session + b"\x01"))
    put("net", "ping", packet(9, session + struct.pack("<I", 1234)))
    put("net", "pong", packet(10, session + struct.pack("<I", 1234)))
    # Summaries of a match where two machines parted: the round (paused by field 2), then a field
    # with its 112 cells two a byte.
    put("net", "match_summary", packet(11, session + struct.pack("<HIIIIbHBII", 2, 1259, 1199, 0xA1B2C3D4, 1000, 2,
                                                                 0, 2, 5000, 0x12345678)))
    cells = bytes([0x00] * 36 + [0x21, 0x43, 0x15] * 6 + [0x32, 0x51])
    put("net", "field_summary", packet(12, session + struct.pack("<HIB", 2, 1259, 1) + cells +
                                       struct.pack("<IiiiiidI", 0xBEEF, 1200, 3, 7, 60, 0, 9876.5, 42)))
    put("net", "beacon", b"RNPB\x01" + struct.pack("<H", 7360) + text("ホスト") + text("1.52"))


if __name__ == "__main__":
    main()
