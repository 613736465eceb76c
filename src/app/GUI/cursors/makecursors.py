#!/usr/bin/env python3
"""Writes the canvas cursors, drawn here as text: '#' black, 'o' white, '.' clear.
Run from this folder after changing a drawing; the files it writes are committed."""
import struct
import zlib

# hot spot (4, 4) on the tool cursors: the cross's centre
CROSS = [
    "....#....",
    "....#....",
    "....#....",
    "....#....",
    "####.####",
    "....#....",
    "....#....",
    "....#....",
    "....#....",
]


def tool_cursor(badge):
    """The cross at the top left and the tool's badge below right of it, on 24 x 24."""
    rows = [["."] * 24 for _ in range(24)]
    for y, line in enumerate(CROSS):
        for x, c in enumerate(line):
            rows[y][x] = c
    for y, line in enumerate(badge):
        for x, c in enumerate(line):
            if c != ".":
                rows[11 + y][11 + x] = c
    return ["".join(r) for r in rows]


ELLIPSE = [
    "...#####...",
    ".##ooooo##.",
    "#ooo...ooo#",
    "#oo.....oo#",
    "#ooo...ooo#",
    ".##ooooo##.",
    "...#####...",
]
RECT = [
    "###########",
    "#ooooooooo#",
    "#oo.....oo#",
    "#oo.....oo#",
    "#oo.....oo#",
    "#ooooooooo#",
    "###########",
]
TEXT = [
    "#########",
    "#ooooooo#",
    "###ooo###",
    "..#ooo#..",
    "..#ooo#..",
    "..#ooo#..",
    "..#ooo#..",
    "..#####..",
]
# hot spot (0, 0): the arrow's tip, with a node square at its tail
NODE = [
    "#...............",
    "##..............",
    "#o#.............",
    "#oo#............",
    "#ooo#...........",
    "#oooo#..........",
    "#ooooo#.........",
    "#oooooo#........",
    "#ooooooo#.......",
    "#oooo#####......",
    "#oo#o#..........",
    "#o#.#o#.........",
    "##..#o#..#####..",
    "#....#o#.#ooo#..",
    ".....#o#.#ooo#..",
    "......#..#####..",
]
# hot spot (4, 4): the nib's point
PEN = [
    "................",
    "................",
    "................",
    "...##...........",
    "...#o##.........",
    "...#ooo##.......",
    "....#oooo##.....",
    ".....#ooooo#....",
    ".....#oo#oo#....",
    "......#ooooo#...",
    ".......#ooooo#..",
    "........#oooo##.",
    ".........##o####",
    "...........####.",
    "............##..",
    "................",
]
# hot spot (4, 4): the lead's point
PENCIL = [
    "................",
    "................",
    "................",
    "...##...........",
    "...###..........",
    "....#o#.........",
    ".....#o#........",
    "......#o#.......",
    ".......#o#......",
    "........#o#.....",
    ".........#o#....",
    "..........#o#...",
    "...........#o#..",
    "............###.",
    ".............##.",
    "................",
]
# 22 x 22, hot spot (2, 20): the dropper's tip
PICKER = [
    "......................",
    "................###...",
    "...............#ooo#..",
    "..............#ooooo#.",
    "..............#ooooo#.",
    "...........######ooo#.",
    "............#oooo##o#.",
    "...........#oo#oo#.#..",
    "..........#oo#.#o#....",
    ".........#oo#...#.....",
    "........#oo#..........",
    ".......#oo#...........",
    "......#oo#............",
    ".....#oo#.............",
    "....#oo#..............",
    "...#oo#...............",
    "...#o#................",
    "..#o#.................",
    "..##..................",
    "..#...................",
    "..#...................",
    "......................",
]


def crosshair(precise):
    """An open circle around the hot spot at the centre of 25 x 25; the precise one
    marks the centre itself."""
    size = 25
    c = size // 2
    rows = [["."] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            d2 = (x - c) ** 2 + (y - c) ** 2
            if 80 <= d2 <= 110:
                rows[y][x] = "#"
            elif 60 <= d2 < 80:
                rows[y][x] = "o"
    for i in range(size):
        # the cross's arms stop short of the centre, so the point painted on stays visible
        if abs(i - c) >= 4 and abs(i - c) <= 8:
            rows[c][i] = "#"
            rows[i][c] = "#"
    if precise:
        rows[c][c] = "#"
    return ["".join(r) for r in rows]


COLORS = {"#": (0, 0, 0, 255), "o": (255, 255, 255, 255), ".": (0, 0, 0, 0)}


def write_xpm(path, rows):
    name = path.replace("-", "_").replace(".", "_")
    lines = ["/* XPM */", "static const char *%s[] = {" % name]
    lines.append('"%d %d 3 1",' % (len(rows[0]), len(rows)))
    lines += ['". c None",', '"# c #000000",', '"o c #FFFFFF",']
    lines += ['"%s"%s' % (r, "," if i + 1 < len(rows) else "") for i, r in enumerate(rows)]
    lines.append("};")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def write_png(path, rows):
    width, height = len(rows[0]), len(rows)
    raw = b"".join(b"\0" + b"".join(bytes(COLORS[c]) for c in r) for r in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


write_xpm("cursor-node.xpm", NODE)
write_xpm("cursor-pen.xpm", PEN)
write_xpm("cursor-pencil.xpm", PENCIL)
write_xpm("cursor-ellipse.xpm", tool_cursor(ELLIPSE))
write_xpm("cursor-rect.xpm", tool_cursor(RECT))
write_xpm("cursor-text.xpm", tool_cursor(TEXT))
write_png("cursor_color_picker.png", PICKER)
write_png("cursor_crosshair_open.png", crosshair(False))
write_png("cursor_crosshair_precise_open.png", crosshair(True))
