#!/usr/bin/env python3
"""Fails on any include under a source tree that breaks the rules of its rooms.

A room is a folder of src/ (the longest one that holds the file): the platform base and its
device rooms, the month model, the change log, the files, the screen, the editor, the dialogs,
the shell, the cash count and the books commands. Each room may include its own headers and those of the rooms
it uses (USES); main.cpp at the root may include anything. Headers from outside the project
that only one room may use (ncurses, cairo, dirent, ...) are kept to it (EXTERNAL);
operating-system headers to the platform rooms.

  check_layers.py SRC_DIR     prints each offending include as FILE:LINE and exits 1
"""
import fnmatch
import pathlib
import re
import sys

BASE = "platform"
PROCESS = "platform/process"
TERMINAL = "platform/terminal"
DOS = "platform/dos"
PRINTER = "platform/printer"
PLATFORM_ROOMS = {BASE, PROCESS, TERMINAL, DOS, PRINTER}

# Which rooms each room may include, besides itself. The device rooms never include each other.
USES = {
    BASE: set(),
    PROCESS: {BASE},
    TERMINAL: {BASE, PROCESS},
    DOS: {BASE, PROCESS},
    PRINTER: {BASE, PROCESS},
    "ledger": {BASE},
    "changelog": {"ledger", BASE, PROCESS, DOS},
    "files": {"changelog", "ledger", BASE, PROCESS, DOS},
    "screen": {BASE, TERMINAL},
    "editor": {"screen", "ledger", BASE, TERMINAL},
    "dialogs": {"screen", "files", "changelog", "ledger", BASE, TERMINAL, DOS},
    "till": {"files", "changelog", "ledger", BASE, PROCESS, DOS, PRINTER},
    "shell": {"dialogs", "editor", "screen", "files", "changelog", "ledger", "till"} | PLATFORM_ROOMS,
    "books": {"files", "changelog", "ledger", BASE, PROCESS, DOS},
    # The cash report: the figures of the books, drawn as a document by the printer room.
    "report": {"books", "files", "changelog", "ledger", BASE, PROCESS, DOS, PRINTER},
}

# Outside headers that belong to some rooms only (patterns over the included name).
EXTERNAL = [
    (("curses.h", "ncurses*.h", "ncursesw/*", "term.h", "termios.h"), {TERMINAL}),
    # The terminal's character set, and that of names typed on the command line.
    (("langinfo.h", "iconv.h"), {TERMINAL, BASE}),
    (("cairo*.h", "cairo/*", "fontconfig/*", "ft2build.h", "freetype/*"), {PRINTER}),
    (("dirent.h",), {DOS}),
    # Files are opened through DosFiles: no room keeps a stream of its own on one.
    (("fstream",), {DOS}),
    (("spawn.h", "sys/wait.h"), {PROCESS, PRINTER}),
    # The log's hash and its JSON lines.
    (("openssl/*", "nlohmann/*"), {"changelog"}),
    (("ini.h", "INIReader.h"), {"books"}),
]
# Headers of the operating system rather than of C++: only the platform rooms talk to it.
SYSTEM = ("unistd.h", "fcntl.h", "poll.h", "signal.h", "dlfcn.h", "limits.h", "stdlib.h",
          "sys/*", "pwd.h", "errno.h")

QUOTED = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
ANGLED = re.compile(r"^\s*#\s*include\s+<([^>]+)>")


def room_of(relative: pathlib.PurePosixPath):
    """The room of a path below src/ (a file or an included header); None for the root."""
    folder = "/".join(relative.parts[:-1])
    while folder:
        if folder in USES:
            return folder
        folder = folder.rpartition("/")[0]
    return None if len(relative.parts) == 1 else relative.parts[0]


def external_rule(header: str):
    for patterns, rooms in EXTERNAL:
        if any(fnmatch.fnmatch(header, p) for p in patterns):
            return rooms
    if any(fnmatch.fnmatch(header, p) for p in SYSTEM):
        return PLATFORM_ROOMS
    return None


def violations(root: pathlib.Path):
    found = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        relative = pathlib.PurePosixPath(path.relative_to(root).as_posix())
        own = room_of(relative)
        if own is None:
            continue  # the root (main.cpp) sees everything
        if own not in USES:
            found.append(f"{relative}:1: {own}/ is no known room")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            where = f"{relative}:{number}"
            quoted = QUOTED.match(line)
            if quoted:
                header = quoted.group(1)
                target = room_of(pathlib.PurePosixPath(header))
                if target is None or target == own:
                    continue  # a bare name is local
                if target not in USES:
                    found.append(f"{where}: unknown room in {header}")
                elif target not in USES[own]:
                    found.append(f"{where}: {own}/ must not include {header}")
                continue
            angled = ANGLED.match(line)
            if angled:
                rooms = external_rule(angled.group(1))
                if rooms is not None and own not in rooms:
                    found.append(f"{where}: {own}/ must not include <{angled.group(1)}>")
    return found


def main(argv):
    if len(argv) != 2:
        print("usage: check_layers.py SRC_DIR", file=sys.stderr)
        return 2
    found = violations(pathlib.Path(argv[1]))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
