#!/usr/bin/env python3
"""Fails when a folder under src/ includes a header its layer may not depend on.

Every library exports src/ as its include root, so the compiler would let any folder include
any other; this test holds the layering instead. A folder's own headers are included by bare
name; another folder's as "folder/name.h". Qt is allowed everywhere but in the record format
and the whole-run library, which keep to the standard library and the system's headers.
Usage: layering_test.py SRC_FOLDER
"""
import pathlib
import re
import sys

# Which folders each folder may include, besides its own.
ALLOWED = {
    "records": set(),
    "runs": {"records"},
    "replay": {"records", "runs"},
    "algorithm": {"records"},
    "controls": {"records"},
    "charts": {"controls", "records"},
    "playback": {"controls", "records"},
    "images": {"controls", "records", "playback"},
    "session": {"records", "runs", "replay", "controls"},
    "overview": {"records", "runs", "controls", "images", "charts", "session"},
    "camera": {"records", "runs", "controls", "images", "overview", "session"},
    "report": {"records", "runs", "controls", "images", "overview", "camera", "session"},
    # The program's window, in rooms of its own.
    "app/jobs": {"records", "runs", "replay", "controls"},
    "app/drawing": {"records", "runs", "controls", "charts", "images", "overview", "camera",
                    "session"},
    "app/panels": {"records", "runs", "replay", "controls", "charts", "playback", "images", "overview",
                   "camera", "session", "report", "app/jobs"},
    "app/window": {"records", "runs", "replay", "controls", "charts", "playback", "images", "overview",
                   "camera", "session", "report", "app/jobs", "app/drawing", "app/panels"},
}
# Folders that only hold folders of the table.
GROUPS = {"app"}
NO_QT = {"records", "runs", "replay", "algorithm"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)


def folder_of(name: str) -> str:
    """The folder an include names: "app/panels/x.h" is in app/panels, "runs/x.h" in runs."""
    parts = name.split("/")
    return "/".join(parts[:2]) if parts[0] in GROUPS and len(parts) > 2 else parts[0]


def problems(src: pathlib.Path):
    folders = []
    for p in sorted(src.iterdir()):
        if not p.is_dir():
            continue
        if p.name in GROUPS:
            stray = [f.name for f in p.iterdir() if f.suffix in {".h", ".cpp"}]
            if stray:
                yield f"src/{p.name}/ holds only folders, not {', '.join(stray)}"
            folders += sorted(f"{p.name}/{q.name}" for q in p.iterdir() if q.is_dir())
        else:
            folders.append(p.name)
    for folder in folders:
        if folder not in ALLOWED:
            yield f"src/{folder}/ has no row in the table of allowed dependencies"
            continue
        for path in sorted((src / folder).rglob("*")):
            if path.suffix not in {".h", ".cpp"}:
                continue
            where = path.relative_to(src.parent)
            for kind, name in INCLUDE.findall(path.read_text(encoding="utf-8")):
                if kind == "<":
                    if folder in NO_QT and name.startswith("Q"):
                        yield f"{where}: <{name}>: src/{folder}/ does not use Qt"
                    continue
                if "/" not in name:
                    if not (path.parent / name).exists():
                        yield f'{where}: "{name}" is not a header of src/{folder}/'
                    continue
                other = folder_of(name)
                if other != folder and other not in ALLOWED[folder]:
                    yield f'{where}: "{name}": src/{folder}/ may not depend on src/{other}/'


def main() -> int:
    found = list(problems(pathlib.Path(sys.argv[1])))
    for problem in found:
        print(problem)
    print(f"{len(found)} includes against the layering")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
