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

With --crowd, N spectators instead: the nearest blocks of a 1200-seat grandstand in front of the
camera in the crowd material (30 seats each), the rest bare, all in view and near enough to be
drawn, and nothing that moves but them.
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
STAND_SEATS = 1200  # the grandstand's size, whatever the crowd on it
DRAWN_WITHIN = 36  # the renderer draws no spectator farther from the eye (crowd.h)


def crowd_scene(n):
    """A grandstand facing the camera whose nearest N seats hold spectators (the crowd material),
    the rest of its rows bare (the stand material, the same blocks in the same colour): scenes of any
    crowd size draw the same stand, so that what they differ by is the spectators alone. Every seat is
    in view and near enough to be drawn; the front rows are near enough to get every face."""
    blocks = max(1, math.ceil(n / SEATS_PER_BLOCK))
    rows = max(blocks, math.ceil(STAND_SEATS / SEATS_PER_BLOCK))
    eye = (0, 10, 2)
    objects = [
        {"name": "Camera", "position": list(eye), "rotation": [13, 0, 0], "camera": {"far": 800}},
        # A stadium's light: its crowd moves, so every frame is drawn as in a level.
        {"name": "Stadium", "scenery": True, "light": {"fog": 0.004}},
        {"name": "Pitch", "position": [0, -0.5, 7], "render": {"material": "grass", "shape": "box", "size": [30, 1, 14], "color": "#3f9b42"}},
    ]
    for i in range(rows):
        y, z = 0.3 + 0.4 * i, 14 + 0.5 * i
        # The farthest seat of the row, on the block's top at its end.
        if math.dist(eye, (12, y + 0.3, z)) > DRAWN_WITHIN - 1:
            sys.exit(f"make_stress_scene.py: row {i} of the stand lies past the distance spectators are drawn from")
        # Turned so that the row runs across the view and the spectators face the camera (-z).
        objects.append({"name": f"Block{i}", "position": [0, y, z], "rotation": [0, -90, 0],
                        "render": {"material": "crowd" if i < blocks else "stand", "shape": "box", "size": [0.6, 0.6, 24],
                                   "color": "#1e88e5"}})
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
