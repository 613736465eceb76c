#!/usr/bin/env python3
"""Writes kelo's own simple icon drawings, the two toolbar button backgrounds, the splash
picture and appresources.qrc. Run it from anywhere after changing a drawing; the written
files are kept in the repository so that building needs no Python."""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
INK = "#d8d8d8"
ACCENT = "#ff9b3d"
RED = "#e04848"


def svg(size, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
            'viewBox="0 0 %d %d">\n%s\n</svg>\n' % (size, size, size, size, body))


def line(x1, y1, x2, y2, color=INK, width=2):
    return ('<line x1="%g" y1="%g" x2="%g" y2="%g" stroke="%s" stroke-width="%g" '
            'stroke-linecap="round"/>' % (x1, y1, x2, y2, color, width))


def poly(points, fill=INK, stroke="none", closed=True):
    tag = "polygon" if closed else "polyline"
    pts = " ".join("%g,%g" % p for p in points)
    extra = ' stroke-width="2" stroke-linejoin="round" stroke-linecap="round"'
    return '<%s points="%s" fill="%s" stroke="%s"%s/>' % (tag, pts, fill, stroke, extra)


def circle(cx, cy, r, fill="none", stroke=INK, width=2):
    return ('<circle cx="%g" cy="%g" r="%g" fill="%s" stroke="%s" stroke-width="%g"/>'
            % (cx, cy, r, fill, stroke, width))


def rect(x, y, w, h, fill="none", stroke=INK, width=2, rx=0):
    return ('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s" stroke="%s" '
            'stroke-width="%g"/>' % (x, y, w, h, rx, fill, stroke, width))


def path(d, fill="none", stroke=INK, width=2):
    return ('<path d="%s" fill="%s" stroke="%s" stroke-width="%g" stroke-linecap="round" '
            'stroke-linejoin="round"/>' % (d, fill, stroke, width))


def arrow(direction, s=22):
    m = s / 2
    tips = {"up": [(m, 5), (5, 15), (s - 5, 15)], "down": [(m, s - 5), (5, 7), (s - 5, 7)],
            "left": [(5, m), (15, 5), (15, s - 5)], "right": [(s - 5, m), (7, 5), (7, s - 5)]}
    return poly(tips[direction])


def eye(open_=True):
    body = path("M3 11 Q11 3 19 11 Q11 19 3 11 Z")
    if open_:
        return body + circle(11, 11, 2.5, fill=INK, width=1)
    return body + line(4, 18, 18, 4, RED)


def lock(closed=True):
    shackle = "M7 10 V7 a4 4 0 0 1 8 0 V10" if closed else "M7 10 V7 a4 4 0 0 1 8 0"
    return rect(5, 10, 12, 9, fill=INK, width=1) + path(shackle)


def speaker(muted):
    body = poly([(3, 8), (7, 8), (12, 4), (12, 18), (7, 14), (3, 14)])
    if muted:
        return body + line(15, 8, 20, 14, RED) + line(20, 8, 15, 14, RED)
    return body + path("M15 7 Q19 11 15 15")


def letter_block(pattern):
    """A 5 x 5 grid drawing; '#' cells are filled. Used for the small letter icons."""
    out = []
    for row, text in enumerate(pattern):
        for col, ch in enumerate(text):
            if ch == "#":
                out.append(rect(3 + col * 3.2, 3 + row * 3.2, 3.2, 3.2, fill=INK, stroke="none"))
    return "".join(out)


LETTERS = {
    "c": [".###.", "#....", "#....", "#....", ".###."],
    "g": [".###.", "#....", "#.##.", "#..#.", ".###."],
    "cg": ["##.##", "#..#.", "#..#.", "#..##", "##.##"],
}

ICONS = {
    "c": letter_block(LETTERS["c"]),
    "g": letter_block(LETTERS["g"]),
    "cg": letter_block(LETTERS["cg"]),
    "capFlat": line(4, 11, 14, 11, INK, 6) + line(14, 5, 14, 17, ACCENT, 1),
    "capRound": path("M4 8 H14 a3 3 0 0 1 0 6 H4", fill=INK, width=0) + line(14, 5, 14, 17, ACCENT, 1),
    "capSquare": rect(4, 8, 13, 6, fill=INK, stroke="none") + line(14, 5, 14, 17, ACCENT, 1),
    "joinBevel": poly([(4, 18), (4, 6), (8, 4), (18, 4)], fill="none", stroke=INK, closed=False),
    "joinMiter": poly([(4, 18), (4, 4), (18, 4)], fill="none", stroke=INK, closed=False),
    "joinRound": path("M4 18 V9 a5 5 0 0 1 5 -5 H18"),
    "childRecording": circle(11, 11, 4, fill=RED, stroke="none") + circle(11, 11, 7, width=1),
    "recording": circle(11, 11, 6, fill=RED, stroke="none"),
    "notRecording": circle(11, 11, 6),
    "childrenHidden": eye(False) + rect(2, 2, 18, 18, width=1),
    "childrenHiddenSmall": eye(False),
    "childrenVisible": eye(True) + rect(2, 2, 18, 18, width=1),
    "childrenVisibleSmall": eye(True),
    "hidden": eye(False),
    "visible": eye(True),
    "locked": lock(True),
    "unlocked": lock(False),
    "muted": speaker(True),
    "unmuted": speaker(False),
    "close": line(5, 5, 17, 17) + line(17, 5, 5, 17),
    "dockClose": line(6, 6, 16, 16, INK, 1.5) + line(16, 6, 6, 16, INK, 1.5),
    "dockMaximize": rect(5, 5, 12, 12, width=1.5),
    "down-arrow": arrow("down"),
    "up-arrow": arrow("up"),
    "left-arrow": arrow("left"),
    "right-arrow": arrow("right"),
    "kelo": path("M5 17 C5 5 17 5 17 11 C17 17 9 17 9 11", stroke=ACCENT, width=2.5),
    "keloDebug": path("M5 17 C5 5 17 5 17 11 C17 17 9 17 9 11", stroke=RED, width=2.5),
    "fill_none": rect(4, 4, 14, 14) + line(4, 18, 18, 4, RED),
    "promoteToLayer": rect(4, 12, 14, 6, width=1.5) + arrow("up"),
}


def tool(body):
    return svg(24, body)


CHECKABLE = {
    "boxTransform": poly([(6, 4), (6, 18), (10, 14), (13, 20), (15, 19), (12, 13), (17, 13)]),
    "circleCreate": circle(12, 12, 7),
    "colorize": path("M6 18 L14 6 L18 10 L8 20 Z", fill=ACCENT, stroke=INK, width=1),
    "drawPath": path("M4 18 C8 4 14 20 20 6"),
    "erase": rect(5, 9, 14, 8, fill=INK, rx=2) + line(5, 20, 19, 20, INK, 1),
    "horizontalLines": line(5, 8, 19, 8) + line(5, 12, 19, 12) + line(5, 16, 19, 16),
    "lockAlpha": lock(True) + circle(17, 17, 3, fill=ACCENT, stroke="none"),
    "loop": path("M6 14 a6 5 0 1 1 12 0") + poly([(18, 14), (15, 10), (21, 10)]),
    "nullCreate": circle(12, 12, 3) + line(12, 3, 12, 8) + line(12, 16, 12, 21) + line(3, 12, 8, 12) + line(16, 12, 21, 12),
    "onlySelectedVisible": eye(True) + rect(2, 2, 20, 20, width=1),
    "paint": path("M5 19 C5 15 9 15 9 19 Z", fill=INK) + line(9, 15, 19, 5, INK, 2.5),
    "paintCrop": path("M7 3 V17 H21 M3 7 H17 V21"),
    "paintMove": line(12, 4, 12, 20) + line(4, 12, 20, 12) + poly([(12, 2), (9, 6), (15, 6)]),
    "pathCreate": path("M4 18 L10 6 L20 14") + rect(8, 4, 4, 4, fill=INK, width=1),
    "pick": path("M5 19 L13 11 M11 9 L15 5 L19 9 L15 13 Z"),
    "pointTransform": poly([(6, 4), (6, 18), (10, 14), (13, 20), (15, 19), (12, 13), (17, 13)], fill="none", stroke=INK),
    "rectCreate": rect(5, 6, 14, 12),
    "textCreate": line(6, 6, 18, 6) + line(12, 6, 12, 19),
}


def align(edge):
    bars = {"Left": line(5, 4, 5, 20) + rect(7, 7, 10, 4, fill=INK) + rect(7, 13, 6, 4, fill=INK),
            "Right": line(19, 4, 19, 20) + rect(7, 7, 10, 4, fill=INK) + rect(11, 13, 6, 4, fill=INK),
            "Top": line(4, 5, 20, 5) + rect(7, 7, 4, 10, fill=INK) + rect(13, 7, 4, 6, fill=INK),
            "Bottom": line(4, 19, 20, 19) + rect(7, 7, 4, 10, fill=INK) + rect(13, 11, 4, 6, fill=INK),
            "Center": line(12, 4, 12, 20) + rect(7, 7, 10, 4, fill=INK) + rect(9, 13, 6, 4, fill=INK),
            "VCenter": line(4, 12, 20, 12) + rect(7, 7, 4, 10, fill=INK) + rect(13, 9, 4, 6, fill=INK)}
    return bars[edge]


def pivot(where):
    spots = {"bottom": (12, 18), "hcenter": (12, 12), "left": (6, 12), "right": (18, 12),
             "top": (12, 6), "vcenter": (12, 12)}
    x, y = spots[where]
    return rect(5, 5, 14, 14, width=1) + circle(x, y, 2.5, fill=ACCENT, stroke="none")


def node(kind):
    centre = rect(9, 9, 6, 6, fill=INK, width=1)
    handles = {"Corner": path("M4 16 L12 12 L20 16"), "Smooth": path("M4 15 L12 12 L20 9"),
               "Symmetric": path("M5 12 H19") + circle(5, 12, 1.5, fill=INK) + circle(19, 12, 1.5, fill=INK),
               "Connect": path("M4 12 H20"), "Disconnect": path("M4 12 H9 M15 12 H20"),
               "Merge": path("M4 6 L12 12 L4 18 M20 6 L12 12 L20 18"),
               "New": line(12, 4, 12, 8) + line(10, 6, 14, 6)}
    return handles[kind] + centre


PLAIN = {
    "+": line(12, 5, 12, 19) + line(5, 12, 19, 12),
    "-": line(5, 12, 19, 12),
    "alignBottom": align("Bottom"), "alignCenter": align("Center"), "alignLeft": align("Left"),
    "alignRight": align("Right"), "alignTop": align("Top"), "alignVCenter": align("VCenter"),
    "brush+": line(6, 18, 14, 10, INK, 3) + line(17, 4, 17, 10) + line(14, 7, 20, 7),
    "brush-": line(6, 18, 14, 10, INK, 3) + line(14, 7, 20, 7),
    "dissolvedAndNormalNodes": rect(4, 9, 6, 6, fill=INK, width=1) + circle(17, 12, 3, fill=RED, stroke="none"),
    "dissolvedNodesOnly": circle(12, 12, 4, fill=RED, stroke="none"),
    "drawPathAutoChecked": path("M4 18 C8 4 14 20 20 6") + circle(18, 18, 3, fill=ACCENT, stroke="none"),
    "drawPathAutoUnchecked": path("M4 18 C8 4 14 20 20 6") + circle(18, 18, 3),
    "newEmpty": rect(6, 4, 12, 16, width=1.5) + line(12, 9, 12, 15) + line(9, 12, 15, 12),
    "nodeConnect": node("Connect"), "nodeCorner": node("Corner"),
    "nodeDisconnect": node("Disconnect"), "nodeMerge": node("Merge"), "nodeNew": node("New"),
    "nodeSmooth": node("Smooth"), "nodeSymmetric": node("Symmetric"),
    "normalNodesOnly": rect(9, 9, 6, 6, fill=INK, width=1),
    "onionDisabled": circle(10, 12, 6, width=1) + circle(14, 12, 6, width=1) + line(4, 20, 20, 4, RED),
    "onionEnabled": circle(10, 12, 6, width=1) + circle(14, 12, 6, fill=INK, width=1),
    "pause": rect(7, 5, 3, 14, fill=INK, stroke="none") + rect(14, 5, 3, 14, fill=INK, stroke="none"),
    "pivot-align-bottom": pivot("bottom"), "pivot-align-hcenter": pivot("hcenter"),
    "pivot-align-left": pivot("left"), "pivot-align-right": pivot("right"),
    "pivot-align-top": pivot("top"), "pivot-align-vcenter": pivot("vcenter"),
    "pivotGlobal": circle(12, 12, 7, width=1) + circle(12, 12, 2, fill=ACCENT, stroke="none"),
    "pivotLocal": rect(5, 5, 14, 14, width=1) + circle(12, 12, 2, fill=ACCENT, stroke="none"),
    "play": poly([(7, 5), (19, 12), (7, 19)]),
    "preview": rect(3, 6, 18, 12, width=1.5) + poly([(10, 9), (15, 12), (10, 15)]),
    "segmentCurve": path("M4 18 C4 6 20 18 20 6"),
    "segmentLine": line(4, 18, 20, 6),
    "stop": rect(6, 6, 12, 12, fill=INK, stroke="none"),
    "zoom": circle(10, 10, 5) + line(14, 14, 20, 20, INK, 3),
}

BACKGROUNDS = {
    "uncheckedBg": rect(1, 1, 22, 22, fill="#3a3a3a", stroke="#555555", width=1, rx=3),
    "checkedBg": rect(1, 1, 22, 22, fill="#5a6e8c", stroke="#8fb0e0", width=1, rx=3),
}

def curve_y(x):
    """A value curve across a 16 pixel square: up, down and back, one wave."""
    return round(7.5 - 5.5 * math.sin(2 * math.pi * x / 15))


def on_curve(x, y):
    # joined up: each column spans to where the next one starts
    a, b = curve_y(x), curve_y(min(x + 1, 15))
    return min(a, b) <= y <= max(a, b)


def key_end(x, y):
    """The two keys the curve runs between."""
    return (x <= 1 or x >= 14) and 6 <= y <= 9


# Small bitmaps scaled without vector sources: (width, height, pattern function)
BITMAPS = {
    "fill_brush": (16, 16, lambda x, y: (x - y) in (-1, 0, 1) or (x < 5 and y > 10)),
    "fill_flat": (16, 16, lambda x, y: 2 <= x <= 13 and 2 <= y <= 13),
    "fill_gradient": (16, 16, lambda x, y: 2 <= y <= 13 and (x * 7) % 16 < x),
    "fill_gradient_radial": (16, 16, lambda x, y: (x - 7.5) ** 2 + (y - 7.5) ** 2 < 40),
    "graphDisabled": (16, 16, lambda x, y: on_curve(x, y) or key_end(x, y)),
    "graphEnabled": (16, 16, lambda x, y: on_curve(x, y) or key_end(x, y) or y == 15),
    "graphProperty": (16, 16, lambda x, y: y == 15 - x or x == 0 or y == 15),
    "properties_fill": (16, 16, lambda x, y: 3 <= x <= 12 and 3 <= y <= 12),
    "properties_stroke_paint": (16, 16, lambda x, y: (x in (3, 12) and 3 <= y <= 12) or (y in (3, 12) and 3 <= x <= 12)),
    "settings_dots": (15, 5, lambda x, y: x % 6 in (1, 2) and y in (1, 2, 3) and x < 15),
    "split_h": (16, 16, lambda x, y: x in (7, 8) or y in (0, 15) or x in (0, 15)),
    "split_v": (16, 16, lambda x, y: y in (7, 8) or y in (0, 15) or x in (0, 15)),
}


def png(width, height, inside):
    rows = b""
    for y in range(height):
        rows += b"\0" + b"".join(
            bytes((216, 216, 216, 255)) if inside(x, y) else bytes(4) for x in range(width))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


# Wide enough for the welcome text to fit its area (16 % to 58 % of the height) at the
# splash's font; the art stays in the band above it, clear of the four text areas.
SPLASH = ('<svg xmlns="http://www.w3.org/2000/svg" width="960" height="560" '
          'viewBox="0 0 960 560">\n%s\n</svg>\n' % (
              rect(0, 0, 960, 560, fill="#262626", stroke="none")
              + path("M40 70 C40 16 104 16 104 43 C104 70 72 70 72 43", stroke=ACCENT, width=8)
              + path("M130 66 L330 66 M130 44 L280 44 M130 22 L300 22", width=5)))


def write(rel, data):
    full = os.path.join(HERE, rel)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(full, mode) as f:
        f.write(data)
    return rel


def main():
    files = []
    for name, body in ICONS.items():
        files.append(write("icons/%s.svg" % name, svg(22, body)))
    for name, (w, h, fn) in BITMAPS.items():
        files.append(write("icons/noInterpolation/%s.png" % name, png(w, h, fn)))
    for name, body in CHECKABLE.items():
        files.append(write("icons/toolbarButtons/checkable/%s.svg" % name, tool(body)))
    for name, body in PLAIN.items():
        files.append(write("icons/toolbarButtons/plain/%s.svg" % name, tool(body)))
    for name, body in BACKGROUNDS.items():
        files.append(write("icons/toolbarButtons/%s.svg" % name, tool(body)))
    files.append(write("pixmaps/splash.svg", SPLASH))
    entries = "\n".join("    <file>%s</file>" % f for f in sorted(files))
    write("appresources.qrc",
          '<!DOCTYPE RCC><RCC version="1.0">\n<qresource prefix="/">\n%s\n</qresource>\n</RCC>\n'
          % entries)


if __name__ == "__main__":
    main()
