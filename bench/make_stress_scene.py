#!/usr/bin/env python3
"""Writes a stress scene: N sliding hazards (the courses' `platform1` sliders, each between its two
end posts) in rows on one pitch, seen by a fixed camera from above the near end. The posts are
static, the sliders kinematic, so the scene costs what a course full of sliders costs.

    bench/make_stress_scene.py 1000 > /tmp/stress_1000.json
    build/release/pitchburst-sim --file /tmp/stress_1000.json --duration 10 --quiet

With --crowd, N spectators instead: blocks of the crowd material (30 seats each) in terraces round
a pitch, all in view of the camera, and nothing that moves but them.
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


SEATS_PER_BLOCK = 30  # a block 24 units long seats one every 0.8


def crowd_scene(n):
    blocks = max(1, math.ceil(n / SEATS_PER_BLOCK))
    objects = [
        {"name": "Camera", "position": [0, 26, -52], "rotation": [22, 0, 0], "camera": {"far": 800}},
        {"name": "Pitch", "position": [0, -0.5, 12], "render": {"material": "grass", "shape": "box", "size": [20, 1, 30], "color": "#3f9b42"}},
    ]
    # Terraces on both sides of the pitch, a block on each step, facing in (their -x).
    per_side = math.ceil(blocks / 2)
    for i in range(blocks):
        side, step = (1, i // 2) if i % 2 == 0 else (-1, i // 2)
        x = side * (11 + 1.6 * step)
        objects.append({"name": f"Block{i}", "position": [x, 0.3 + 0.9 * step, 12], "rotation": [0, 0 if side > 0 else 180, 0],
                        "render": {"material": "crowd", "shape": "box", "size": [1.4, 0.6, 24], "color": "#1e88e5"}})
    assert per_side >= 1
    return {"name": f"crowd_{n}", "objects": objects}


def main():
    args = sys.argv[1:]
    crowd = args[:1] == ["--crowd"]
    if crowd:
        args = args[1:]
    if len(args) != 1 or not args[0].isdigit() or int(args[0]) < 1:
        sys.exit("usage: make_stress_scene.py [--crowd] N  (N sliding hazards, or N spectators; N >= 1)")
    json.dump(crowd_scene(int(args[0])) if crowd else scene(int(args[0])), sys.stdout, indent=1)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
