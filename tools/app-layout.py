#!/usr/bin/env python3
"""Gives each area of the application its folder.

Moves the files of src/app that still sit flat (in src/app or at the top of src/app/GUI) into
their area's folder with `git mv`, their tests into the mirrored folder of tests/, and rewrites
every quoted include and CMake source list that names a moved file. Files are matched by name
pattern, so files added later beside the old ones land with their area on the next run; a
second run changes nothing.

    tools/app-layout.py           move, rewrite, print what moved
    tools/app-layout.py --dry-run print what would move, change nothing
    tools/app-layout.py --loops   print the include loops among src/app's folders, counted
                                  once with the start-up (main.cpp, startup.*, processobjects.*) in
                                  src/app and once as a node of its own, since it builds everything
    tools/app-layout.py --check   fail when src/app's folders, the start-up a node of its own,
                                  include each other in a loop (./test.sh runs it)

Run it from anywhere inside the repository; it works on the tracked files of the worktree.
"""

import argparse
import fnmatch
import os
import re
import shutil
import subprocess
import sys
from collections import defaultdict

# (folder the files sit in now, name patterns, area folder). The first match wins.
SOURCE_AREAS = [
    ("src/app", ["renderhandler.*", "renderqueue.*", "filerender.*", "scenepreview.*",
                 "framestepper.*", "videoencoder.*", "encoderoutput.*",
                 "renderinstancesettings.*", "outputsettings.*", "outputsettingsprofile.*",
                 "rendersettings.*", "audiohandler.*"], "src/app/Render"),
    # the main window's layout: its panes' nodes sit above the areas they show
    ("src/app/GUI", ["*wrappernode.*", "widgetstacknode.*", "layouthandler.*"],
     "src/app/GUI/MainWindow"),
    # the window's docks and bars, and the widgets it lends the core, built from the areas
    ("src/app/GUI", ["fillstrokesettings.*", "bookmarkedbrushes.*", "bookmarkedcolors.*",
                     "kwidgetsimpl.*"], "src/app/GUI/MainWindow"),
    # the rows' highlight overlay: the object tree draws it, the timeline only places it
    ("src/app/GUI", ["timelinehighlightwidget.*"], "src/app/GUI/ObjectTree"),
    ("src/app/GUI/Timeline", ["timelinehighlightwidget.*"], "src/app/GUI/ObjectTree"),
    ("src/app/GUI", ["timeline*.*", "keysview*.*", "graphvalueaxis.*", "framescrollbar.*",
                     "animationdockwidget.*", "changewidthwidget.*", "dopesheetmode.*",
                     "graphmode.*", "rangedrag.*", "keysgesture.*"], "src/app/GUI/Timeline"),
    ("src/app/GUI", ["boxscroll*.*", "boxsinglewidget*.*", "boxtargetwidget.*",
                     "boolpropertywidget.*", "singlewidget.*", "scrollwidget*.*",
                     "scrollvisiblepartbase.*", "minimalscrollwidget.*", "filesource*.*"],
     "src/app/GUI/ObjectTree"),
    ("src/app/GUI", ["canvaswindow*.*", "glwindow.*", "glimagepresenter.*"],
     "src/app/GUI/CanvasWindow"),
    ("src/app/GUI", ["renderwidget*.*", "renderinstancewidget*.*", "outputsettingsdisplay*.*",
                     "rendersettingsdisplay*.*", "outputprofileslistbutton.*"],
     "src/app/GUI/RenderQueue"),
    ("src/app/GUI/Dialogs", ["outputsettingsdialog.*", "rendersettingsdialog.*",
                             "outputprofilesdialog.*", "renderoutputwidget.*"],
     "src/app/GUI/RenderQueue"),
    ("src/app/GUI", ["mainwindow*.*"], "src/app/GUI/MainWindow"),
    # the colour widgets' GL programs live in the shared context the effects loader builds
    ("src/app/GUI/ColorWidgets", ["colorwidgetshaders.h", "colorwidgetshaders.cpp"], "src/app"),
]

# Tests follow the code they test; shared fixtures stay where every program finds them.
TEST_AREAS = [
    ("tests/app", ["render*_test.cpp", "outputsettings*_test.cpp", "audiooutput_test.cpp",
                   "encoderoutput_test.cpp"],
     "tests/app/Render"),
    ("tests/app/GUI", ["wrappernode_test.cpp", "layouthandler_test.cpp", "layouts_test.cpp",
                       "fillstrokesettings_test.cpp"],
     "tests/app/GUI/MainWindow"),
    ("tests/app/GUI", ["timeline*_test.cpp", "keysview*_test.cpp", "framescrollbar*_test.cpp"],
     "tests/app/GUI/Timeline"),
    ("tests/app/GUI", ["boxrows_test.cpp", "boxdrop_test.cpp", "scrolllist_test.cpp",
                       "soundrows_test.cpp", "filesdock_test.cpp"], "tests/app/GUI/ObjectTree"),
    ("tests/app/GUI", ["canvaswindow*_test.cpp", "glwindow*_test.cpp"],
     "tests/app/GUI/CanvasWindow"),
    ("tests/app/GUI", ["renderwidget*_test.cpp"], "tests/app/GUI/RenderQueue"),
    ("tests/app/GUI/Dialogs", ["outputsettingsdialog_test.cpp", "rendersettingsdialog_test.cpp"],
     "tests/app/GUI/RenderQueue"),
    ("tests/app/GUI", ["mainwindow*_test.cpp"], "tests/app/GUI/MainWindow"),
]

SOURCE_EXTENSIONS = (".h", ".cpp", ".hpp", ".cc", ".in")
INCLUDE = re.compile(r'^(\s*#\s*include\s*")([^"]+)(".*)$')
# the folders a quoted include is looked up in after the includer's own, in this order
INCLUDE_ROOTS = ["src/app", "src/core", "tests"]
CMAKE_FILES = ["src/app/CMakeLists.txt", "tests/CMakeLists.txt", "bench/CMakeLists.txt"]
CMAKE_PATH = re.compile(r'(?<![\w./${}-])((?:\$\{(?:PROJECT_SOURCE_DIR|CMAKE_SOURCE_DIR|'
                        r'CMAKE_CURRENT_SOURCE_DIR)\}/)?[\w./-]+\.(?:cpp|h|qrc|in))(?![\w.])')
TEST_PROGRAM = re.compile(r'^\s*(?:kelo_app_test_program|kelo_test_program)\(\s*([\w/]+)')


def git(*args):
    return subprocess.run(["git", *args], check=True, capture_output=True,
                          text=True).stdout


def tracked_files():
    return [f for f in git("ls-files", "-z").split("\0") if f and os.path.exists(f)]


def planned_moves(files):
    """Old path -> new path for every tracked file that still sits outside its area."""
    moves = {}
    for path in files:
        folder, name = os.path.split(path)
        for source, patterns, target in SOURCE_AREAS + TEST_AREAS:
            if folder == source and any(fnmatch.fnmatch(name, p) for p in patterns):
                moves[path] = os.path.join(target, name)
                break
    return moves


def resolve(includer, text, exists):
    """The repository path a quoted include of includer finds, or None (system, generated)."""
    for base in [os.path.dirname(includer)] + INCLUDE_ROOTS:
        candidate = os.path.normpath(os.path.join(base, text))
        if exists(candidate):
            return candidate
    return None


def spelled(includer, target, exists):
    """How includer, at its place, names target: by name in its own folder, otherwise from
    the first include root that holds target and finds it first."""
    if os.path.dirname(includer) == os.path.dirname(target):
        return os.path.basename(target)
    for root in INCLUDE_ROOTS:
        if target.startswith(root + "/"):
            text = os.path.relpath(target, root)
            if resolve(includer, text, exists) == target:
                return text
    return os.path.relpath(target, os.path.dirname(includer))


def is_code(path):
    return path.startswith(("src/", "tests/", "bench/")) and path.endswith(SOURCE_EXTENSIONS)


def rewrite_includes(files, moves):
    """Rewrites the includes of every code file for the tree after moves; returns the files
    changed (by their new paths). Runs before the move, reading the old tree."""
    old = set(files)
    new = {moves.get(f, f) for f in files}
    changed = []
    for path in filter(is_code, files):
        with open(path, encoding="utf-8") as f:
            lines = f.read().split("\n")
        here = moves.get(path, path)
        out = []
        for line in lines:
            m = INCLUDE.match(line)
            target = m and resolve(path, m.group(2), old.__contains__)
            if target and (target in moves or path in moves):
                text = spelled(here, moves.get(target, target), new.__contains__)
                line = m.group(1) + text + m.group(3)
            out.append(line)
        if out != lines:
            with open(path, "w", encoding="utf-8") as f:
                f.write("\n".join(out))
            changed.append(here)
    return changed


def rewrite_cmake(moves):
    """Rewrites the source lists; a path in a test program's list is relative to its folder."""
    changed = []
    for cmake in CMAKE_FILES:
        if not os.path.exists(cmake):
            continue
        home = os.path.dirname(cmake)
        with open(cmake, encoding="utf-8") as f:
            lines = f.read().split("\n")
        out, base = [], home
        for line in lines:
            program = TEST_PROGRAM.match(line)
            if program:
                base = os.path.join(home, program.group(1))

            def renamed(m, base=base):
                token = m.group(1)
                prefix, rest, where = "", token, base
                if token.startswith("${"):
                    prefix, rest = token.split("}/", 1)
                    prefix += "}/"
                    where = home if "CURRENT" in prefix else ""
                path = os.path.normpath(os.path.join(where, rest))
                if path not in moves:
                    return token
                return prefix + os.path.relpath(moves[path], where or ".")

            line = CMAKE_PATH.sub(renamed, line)
            if base != home and (line.strip().startswith(")") or
                                 (program and line.rstrip().endswith(")"))):
                base = home
            out.append(line)
        if out != lines:
            with open(cmake, "w", encoding="utf-8") as f:
                f.write("\n".join(out))
            changed.append(cmake)
    return changed


# the program's entry, its start-up and the process-wide objects it builds everything from
STARTUP = ["src/app/main.cpp", "src/app/startup.*", "src/app/processobjects.*"]


def include_graph(files, startup_apart=False):
    """Folder of src/app -> folders of src/app its files include; with startup_apart the
    start-up files count as a node of their own."""
    present = set(files)

    def node(path):
        if startup_apart and any(fnmatch.fnmatch(path, p) for p in STARTUP):
            return "src/app (start-up)"
        return os.path.dirname(path)

    edges = defaultdict(set)
    for path in files:
        if not (path.startswith("src/app/") and path.endswith(SOURCE_EXTENSIONS)):
            continue
        here = node(path)
        edges[here]
        with open(path, encoding="utf-8") as f:
            for line in f:
                m = INCLUDE.match(line.rstrip("\n"))
                target = m and resolve(path, m.group(2), present.__contains__)
                if target and target.startswith("src/app/") and node(target) != here:
                    edges[here].add(node(target))
    return edges


def strongly_connected(edges):
    """Tarjan's components, largest first."""
    index, low, stack, on, parts = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            part = []
            while True:
                w = stack.pop()
                on.discard(w)
                part.append(w)
                if w == v:
                    break
            parts.append(sorted(part))

    for v in sorted(edges):
        if v not in index:
            visit(v)
    return sorted(parts, key=len, reverse=True)


def print_loops(files, startup_apart):
    """Prints the loops; returns the size of the largest strongly connected set."""
    edges = include_graph(files, startup_apart)
    parts = strongly_connected(edges)
    apart = " (start-up apart)" if startup_apart else ""
    print(f"{len(edges)} nodes in src/app{apart}; largest include loop: {len(parts[0])}")
    for part in parts:
        if len(part) > 1:
            print("  loop: " + " ".join(p[len("src/"):] for p in part))
            for v in part:
                back = sorted(w for w in edges[v] if w in part)
                print(f"    {v[len('src/'):]} -> " + " ".join(w[len('src/'):] for w in back))
    return len(parts[0])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--dry-run", action="store_true", help="print the moves only")
    parser.add_argument("--loops", action="store_true", help="print the include loops only")
    parser.add_argument("--check", action="store_true",
                        help="fail when the folders include each other in a loop, start-up apart")
    args = parser.parse_args()
    os.chdir(git("rev-parse", "--show-toplevel").strip())
    files = tracked_files()
    if args.check:
        # the start-up builds everything; among the other folders no loop may come back
        if print_loops(files, True) > 1:
            print("src/app's folders include each other in a loop (listed above): a folder "
                  "lower down reaches up again", file=sys.stderr)
            return 1
        return 0
    if args.loops:
        print_loops(files, False)
        print_loops(files, True)
        return 0
    moves = planned_moves(files)
    for old, new in sorted(moves.items()):
        print(f"{old} -> {new}")
    if args.dry_run or not moves:
        if not moves:
            print("nothing to move")
        return 0
    edited = rewrite_includes(files, moves) + rewrite_cmake(moves)
    for old, new in sorted(moves.items()):
        os.makedirs(os.path.dirname(new), exist_ok=True)
        git("mv", old, new)
    # a renamed include may sort elsewhere in its block
    code = [f for f in edited if f.endswith((".h", ".cpp"))]
    if code and shutil.which("clang-format"):
        subprocess.run(["clang-format", "-i", *code], check=True)
    git("add", *edited)
    print(f"moved {len(moves)} files; rewrote includes or lists in {len(edited)} files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
