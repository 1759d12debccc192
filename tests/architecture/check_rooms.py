#!/usr/bin/env python3
"""Checks the includes of src/ against the rooms of docs/architecture.md.

The table under "Rooms, bottom to top" lists each room and what it may include. A room may
only name rooms of earlier rows, so no room depends on a higher one and there is no cycle;
select and encode never include each other; every file under src/ belongs to a room; the
headers named private are included only in their own room; no host header is included
outside src/platform/.
"""
import os
import re
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SRC = os.path.join(ROOT, "src")
NOTE = os.path.join(ROOT, "docs", "architecture.md")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
ROW = re.compile(r"^\|\s*`([^`]+)`\s*\|([^|]*)\|")


def read_rooms(note):
    """The rooms in table order, each with the set of what it may include."""
    rooms, in_section = [], False
    for line in note.splitlines():
        if line.startswith("## "):
            in_section = line.startswith("## Rooms")
            continue
        match = ROW.match(line) if in_section else None
        if match:
            rooms.append((match.group(1), set(re.findall(r"`([^`]+)`", match.group(2)))))
    return rooms


def read_private(note):
    match = re.search(r"^Private to their rooms:(.*)$", note, re.M)
    return set(re.findall(r"`([^`]+)`", match.group(1))) if match else set()


def room_of(relative, names):
    """The room of a path relative to src/: the longest room folder that holds it."""
    if relative == "main.cc":
        return "main"
    best = None
    for name in names:
        if relative.startswith(name + "/") and (best is None or len(name) > len(best)):
            best = name
    return best


def check_table(rooms):
    problems, seen = [], set()
    for name, allowed in rooms:
        for target in sorted(allowed):
            base = next((r for r, _ in rooms if target == r or target.startswith(r + "/")), None)
            if base is None:
                problems.append(f"{name}: may include unknown `{target}`")
            elif base not in seen:
                problems.append(f"{name}: may include `{target}`, which is not below it")
        seen.add(name)
    for a, b in (("select", "encode"), ("encode", "select")):
        if any(r == a and b in allowed for r, allowed in rooms):
            problems.append(f"{a} may not include {b}")
    return problems


def allowed_include(header, own, allowed, names, private):
    target = room_of(header, names)
    if target is None:
        return False
    if target == own:
        return True
    if header in private:
        return False
    return target in allowed or header in allowed


def check_sources(rooms, private):
    names = [name for name, _ in rooms]
    allowed_of = dict(rooms)
    problems = []
    for folder, _, files in os.walk(SRC):
        for file in sorted(files):
            path = os.path.join(folder, file)
            relative = os.path.relpath(path, SRC).replace(os.sep, "/")
            own = room_of(relative, names)
            if own is None:
                problems.append(f"src/{relative}: in no room of the table")
                continue
            with open(path, encoding="utf-8", errors="replace") as source:
                text = source.read()
            for kind, header in INCLUDE.findall(text):
                if kind == "<":
                    host = header.endswith(".h") and not header.endswith("intrin.h")
                    if host and not own.startswith("platform/"):
                        problems.append(f"src/{relative}: host header <{header}>")
                elif not allowed_include(header, own, allowed_of[own], names, private):
                    problems.append(f"src/{relative}: {own} may not include \"{header}\"")
    return problems


def main():
    with open(NOTE, encoding="utf-8") as note_file:
        note = note_file.read()
    rooms = read_rooms(note)
    if not rooms:
        print("docs/architecture.md: no table of rooms found")
        return 1
    problems = check_table(rooms) + check_sources(rooms, read_private(note))
    for problem in problems:
        print(problem)
    print(f"{len(rooms)} rooms checked, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
