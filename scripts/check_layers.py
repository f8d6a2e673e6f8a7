#!/usr/bin/env python3
"""Fails on any #include "..." under a source tree that runs against the layer direction.

The layers, from the top: the shell and the books commands (siblings that never include each
other), files, ledger, screen, platform. A file may include its own layer and the ones below;
main.cpp at the root may include anything.

  check_layers.py SRC_DIR     prints each offending include as FILE:LINE and exits 1
"""
import pathlib
import re
import sys

RANK = {"platform": 0, "screen": 1, "ledger": 2, "files": 3, "shell": 4, "books": 4}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(relative: pathlib.PurePosixPath):
    return relative.parts[0] if len(relative.parts) > 1 else None


def violations(root: pathlib.Path):
    found = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        relative = pathlib.PurePosixPath(path.relative_to(root).as_posix())
        own = layer_of(relative)
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = layer_of(pathlib.PurePosixPath(match.group(1)))
            if own is None or target is None or target == own:
                continue  # the root (main.cpp) sees everything; a bare name is local
            if own not in RANK or target not in RANK:
                found.append(f"{relative}:{number}: unknown layer in {match.group(1)}")
            elif RANK[target] >= RANK[own]:
                found.append(f"{relative}:{number}: {own}/ must not include {match.group(1)}")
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
