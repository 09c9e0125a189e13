#!/usr/bin/python3
"""Reads the program's window through AT-SPI, as a screen reader does.

Usage: atspi_window.py NAME...   prints, one line each, "NAME<TAB>VALUE" for the controls of
that accessible name: a slider's value, a text box's text. "strip-box" prints the strip's
plot extents on screen as "x y width height"; "box:NAME" the extents of the control NAME,
"box:PARENT/NAME" of the control NAME inside the one named PARENT (a panel's Float button);
"desc:ROLE:NAME" the description of the control of that role and name; "showing:ROLE" the
names of the controls of that role that are on screen now, with the panel each is in.
"""
import sys
import time

import pyatspi


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1)


def program():
    desktop = pyatspi.Registry.getDesktop(0)
    for _ in range(100):
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and (app.name or "").startswith("smartcar-replay"):
                return app
        time.sleep(0.1)
    sys.exit("atspi_window: the program is not on the accessibility bus")


def main():
    app = program()
    nodes = list(walk(app))
    for name in sys.argv[1:]:
        if name == "strip-box":
            strip = next(n for n in nodes if n.name == "运行全程" and n.getRoleName() == "slider")
            box = strip.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            print(f"{box.x} {box.y} {box.width} {box.height}")
            continue
        if name.startswith("box:"):
            path = name[4:].split("/")
            within = nodes
            for part in path[:-1]:
                parent = next((n for n in within if n.name == part), None)
                within = list(walk(parent)) if parent is not None else []
            node = next((n for n in within if n.name == path[-1]), None)
            if node is None:
                print("?")
                continue
            box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            print(f"{box.x} {box.y} {box.width} {box.height}")
            continue
        if name.startswith("showing:"):
            role = name[8:]
            for node in nodes:
                if node.getRoleName() != role:
                    continue
                states = node.getState()
                if not (states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_VISIBLE)):
                    continue
                box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                if box.width <= 0 or box.height <= 0:
                    continue
                owner = node.parent
                while owner is not None and not owner.name:
                    owner = owner.parent
                print(f"{role}\t{owner.name if owner is not None else '?'} {box.width}x{box.height}")
            continue
        if name.startswith("desc:"):
            role, _, wanted = name[5:].partition(":")
            node = next((n for n in nodes if n.name == wanted and n.getRoleName() == role), None)
            print(f"{name}\t{node.description if node is not None else '?'}")
            continue
        for node in nodes:
            if node.name != name:
                continue
            role = node.getRoleName()
            if role == "slider":
                print(f"{name}\t{int(node.queryValue().currentValue)}")
                break
            if role == "text":
                print(f"{name}\t{node.queryText().getText(0, -1)}")
                break
        else:
            print(f"{name}\t?")


main()
