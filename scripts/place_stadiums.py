#!/usr/bin/env python3
"""Places each level's stadium and the colours of its season in the thirty level scenes.

A level gains one object, right after its GoalArea and at the goal's place:
    {"name": "Stadium", "prefab": "stadium_<look>", "position": [x, y, z of the GoalArea]}
with <look> amateur, league1, season1, season2 or season3, and its stands and flags take the colours
of the look below (the crowd's three rows, the two flags). Running it again changes nothing more.
The course generator emits the same; this script is for the level files as they are until it does.

    scripts/place_stadiums.py            # rewrites assets/scenes/NN_*.json of the thirty levels
    scripts/place_stadiums.py --check    # exits 1 if a level lacks its stadium or its colours
"""
import copy
import json
import re
import sys
from pathlib import Path

SCENES = Path(__file__).resolve().parent.parent / "assets" / "scenes"

# The look of each league and season: (first level, last level) by build index, the stadium
# prefab, the crowd's rows and the flags.
LOOKS = [
    ((3, 8), "amateur", ["#e53935", "#fdd835", "#1e88e5"], ["#d32f2f", "#1e88e5"]),
    ((11, 16), "league1", ["#ffffff", "#1565c0", "#ffffff"], ["#1565c0", "#ffffff"]),
    ((22, 27), "season1", ["#d32f2f", "#ffffff", "#d32f2f"], ["#d32f2f", "#ffffff"]),
    ((29, 34), "season2", ["#00897b", "#ffffff", "#00897b"], ["#00897b", "#ffffff"]),
    ((36, 41), "season3", ["#ffd600", "#212121", "#ffd600"], ["#ffd600", "#212121"]),
]


def look_of(index):
    for (first, last), name, crowd, flags in LOOKS:
        if first <= index <= last:
            return name, crowd, flags
    return None


def dressed(objects, look):
    """The level's objects with its stadium placed and its stands and flags in the look's colours."""
    name, crowd, flags = look
    out = []
    for o in objects:
        if o.get("name") == "Stadium":
            continue
        if o.get("prefab") == "stand":
            o.setdefault("overrides", {})
            for row, colour in enumerate(crowd):
                o["overrides"].setdefault("@Crowd%d" % (row + 1), {}).setdefault("render", {})["color"] = colour
        if o.get("prefab") == "flags":
            o.setdefault("overrides", {})
            for side, colour in zip("LR", flags):
                o["overrides"].setdefault("@Flag" + side, {}).setdefault("render", {})["color"] = colour
        out.append(o)
        if o.get("name") == "GoalArea":
            out.append({"name": "Stadium", "prefab": "stadium_" + name, "position": list(o.get("position", [0, 0, 0]))})
    return out


def write(path, scene):
    # The layout the course generator writes: one object a line.
    lines = ["{", '  "name": %s,' % json.dumps(scene["name"], ensure_ascii=False), '  "objects": [']
    objs = [json.dumps(o, ensure_ascii=False) for o in scene["objects"]]
    lines += ["    " + o + ("," if i + 1 < len(objs) else "") for i, o in enumerate(objs)]
    lines += ["  ]", "}", ""]
    path.write_text("\n".join(lines), encoding="utf-8")


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for path in sorted(SCENES.glob("[0-9][0-9]_*.json")):
        index = int(path.name[:2])
        look = look_of(index)
        if not look or not re.search(r"_level_\d\.json$", path.name):
            continue
        scene = json.loads(path.read_text(encoding="utf-8"))
        before = json.dumps(scene["objects"], sort_keys=True)
        scene["objects"] = dressed(copy.deepcopy(scene["objects"]), look)
        if json.dumps(scene["objects"], sort_keys=True) == before:
            continue
        stale.append(path.name)
        if not check:
            write(path, scene)
    if check and stale:
        print("without their stadium or colours: " + ", ".join(stale), file=sys.stderr)
        return 1
    if not check:
        print("dressed %d levels" % len(stale))
    return 0


if __name__ == "__main__":
    sys.exit(main())
