#!/usr/bin/env python3
"""Writes the pictures the built-in style sheet names, drawn here as text: '#' the
colour of the picture, '.' clear. Run from this folder; the files it writes are committed."""
import struct
import zlib

CHECK = [
    "...........",
    "..........#",
    ".........##",
    "........##.",
    "#......##..",
    "##....##...",
    ".##..##....",
    "..####.....",
    "...##......",
    "...........",
    "...........",
]
UP = [
    "...#...",
    "..###..",
    ".#####.",
    "#######",
]


def write_png(path, rows, color):
    width, height = len(rows[0]), len(rows)
    pixel = {"#": bytes(color + (255,)), ".": bytes((0, 0, 0, 0))}
    raw = b"".join(b"\0" + b"".join(pixel[c] for c in r) for r in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


write_png("checkbox/Checkbox_checked_normal.png", CHECK, (255, 255, 255))
write_png("checkbox/Checkbox_checked_disabled.png", CHECK, (150, 150, 150))
write_png("arrows/up-arrow.png", UP, (255, 255, 255))
write_png("arrows/down-arrow.png", UP[::-1], (255, 255, 255))
