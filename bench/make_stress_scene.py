#!/usr/bin/env python3
"""Writes a stress scene: N sliding hazards (the courses' `platform1` sliders, each between its two
end posts) in rows on one pitch, seen by a fixed camera from above the near end. The posts are
static, the sliders kinematic, so the scene costs what a course full of sliders costs.

With --pile, N dynamic boxes and balls all start inside one another above the pitch: every pair
touches at once, the pathological case the physics step bounds.

    bench/make_stress_scene.py 1000 > /tmp/stress_1000.json
    bench/make_stress_scene.py --pile 2000 > /tmp/pile_2000.json
    bench/make_stress_scene.py --crowd 1200 > /tmp/crowd_1200.json
    build/release/pitchburst-sim --file /tmp/stress_1000.json --duration 10 --quiet

With --crowd, N spectators instead: blocks of the crowd material (30 seats each) in a grandstand
in front of the camera, all in view and near enough to be drawn, and nothing that moves but them.
"""
import json
import math
import sys


def scene(n):
    columns = max(1, math.ceil(math.sqrt(n / 2)))  # twice as many rows as columns: a long course
    rows = math.ceil(n / columns)
    lane, spacing = 6.0, 2.0
    width, length = columns * lane, rows * spacing
    objects = [
        {"name": "Camera", "position": [0, 10 + width * 0.25, -8], "rotation": [32, 0, 0], "camera": {"far": 800}},
        {"name": "Pitch", "tag": "Ground", "position": [0, -0.5, length / 2],
         "collider": {"shape": "box", "size": [width + 2, 1, length + 4]},
         "render": {"shape": "box", "size": [width + 2, 1, length + 4], "color": "#3f9b42"}},
    ]
    for i in range(n):
        row, col = divmod(i, columns)
        x0 = -width / 2 + lane * (col + 0.5)
        z = 1 + row * spacing
        name = f"Slider{i}"
        objects.append({
            "name": name, "tag": "engel", "position": [x0 + (i % 5 - 2) * 0.5, 0.55, z],
            "collider": {"shape": "box", "size": [1.2, 1, 0.5]}, "body": {"kind": "kinematic"},
            "render": {"shape": "box", "size": [1.2, 1, 0.5], "color": "#e53935"},
            "components": [{"type": "platform1", "fields": {"platform": name, "platform_hiz": 2 + (i % 7) * 0.25}}]})
        for side, dx in (("L", -lane / 2 + 0.2), ("R", lane / 2 - 0.2)):
            objects.append({
                "name": f"{name}{side}", "tag": "platform", "position": [x0 + dx, 0.55, z],
                "collider": {"shape": "box", "size": [0.2, 1, 0.6]},
                "render": {"shape": "box", "size": [0.2, 1, 0.6], "color": "#ffffff"}})
    return {"name": f"stress_{n}", "objects": objects}


def pile(n):
    objects = [
        {"name": "Camera", "position": [0, 12, -14], "rotation": [30, 0, 0], "camera": {"far": 400}},
        {"name": "Pitch", "tag": "Ground", "position": [0, -0.5, 0],
         "collider": {"shape": "box", "size": [60, 1, 60]},
         "render": {"shape": "box", "size": [60, 1, 60], "color": "#3f9b42"}},
    ]
    for i in range(n):
        # Within a metre of each other: every body overlaps nearly every other.
        x, y, z = ((i * 37) % 100) / 100 - 0.5, 2 + ((i * 53) % 100) / 100, ((i * 71) % 100) / 100 - 0.5
        shape = "sphere" if i % 3 == 0 else "box"
        size = [0.6, 0.6, 0.6]
        objects.append({
            "name": f"Body{i}", "tag": "engel", "position": [x, y, z],
            "collider": {"shape": shape, "size": size}, "body": {"kind": "dynamic", "mass": 1},
            "render": {"shape": shape, "size": size, "color": "#e53935" if i % 2 else "#fdd835"}})
    return {"name": f"pile_{n}", "objects": objects}


SEATS_PER_BLOCK = 30  # a block 24 units long seats one every 0.8


def crowd_scene(n):
    """A grandstand of N spectators facing the camera, every one of them in view and near enough to
    be drawn (within 48 units): rows of 30 climbing away from the pitch."""
    blocks = max(1, math.ceil(n / SEATS_PER_BLOCK))
    objects = [
        {"name": "Camera", "position": [0, 8, 0], "rotation": [5, 0, 0], "camera": {"far": 800}},
        # A stadium's light: its crowd moves, so every frame is drawn as in a level.
        {"name": "Stadium", "scenery": True, "light": {"fog": 0.004}},
        {"name": "Pitch", "position": [0, -0.5, 10], "render": {"material": "grass", "shape": "box", "size": [30, 1, 20], "color": "#3f9b42"}},
    ]
    for i in range(blocks):
        # Turned so that the row runs across the view and the spectators face the camera (-z).
        objects.append({"name": f"Block{i}", "position": [0, 0.3 + 0.45 * i, 20 + 0.6 * i], "rotation": [0, -90, 0],
                        "render": {"material": "crowd", "shape": "box", "size": [0.6, 0.6, 24], "color": "#1e88e5"}})
    return {"name": f"crowd_{n}", "objects": objects}


def main():
    args = sys.argv[1:]
    mode = args[0] if args[:1] in (["--pile"], ["--crowd"]) else None
    if mode:
        args = args[1:]
    if len(args) != 1 or not args[0].isdigit() or int(args[0]) < 1:
        sys.exit("usage: make_stress_scene.py [--pile | --crowd] N  (N sliding hazards, N bodies in one pile, "
                 "or N spectators; N >= 1)")
    n = int(args[0])
    json.dump(pile(n) if mode == "--pile" else crowd_scene(n) if mode == "--crowd" else scene(n), sys.stdout, indent=1)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
