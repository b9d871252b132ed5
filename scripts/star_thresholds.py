#!/usr/bin/env python3
"""Sets each level's star thresholds from its shipped solution, by the rule of docs/levels.md.

For every level scene with a solution (assets/scripts/levelNN_complete.txt) the solution is played
through pitchburst-sim; its time to the goal T and the health it has left H give
    three stars:  time <= T x 1.10, rounded up to the next half second, and health >= H
    two stars:    time <= T x 1.30, rounded up to the next half second
and the level file's "Panels" entry gets them as an override of its results panel:
    "Sonuc": {"components": [{"type": "sonuc_paneli", "fields":
              {"yildiz2_sure": ..., "yildiz3_sure": ..., "yildiz3_can": H}}]}
Nothing else in the file changes. With --check nothing is written: the script lists each level whose
file holds other values and exits 1 if there is one. thresholds() is the rule itself, for the course
generator to emit the same values.

Usage: scripts/star_thresholds.py [--check] [--sim PATH] [ASSETS_DIR]
"""

import json
import math
import os
import re
import subprocess
import sys

TWO_STARS = 1.30
THREE_STARS = 1.10


def half_up(seconds):
    return math.ceil(seconds * 2 - 1e-9) / 2


def number(v):
    return int(v) if float(v).is_integer() else v


def thresholds(seconds, health):
    """The results panel's fields for a level whose solution takes `seconds` and keeps `health`."""
    return {"yildiz2_sure": number(half_up(seconds * TWO_STARS)),
            "yildiz3_sure": number(half_up(seconds * THREE_STARS)),
            "yildiz3_can": number(health)}


RESULTS = re.compile(r'^results: scene (\d+) .* time ([0-9.]+) s health ([0-9.]+) ', re.M)


def solution_figures(sim, assets, index):
    script = os.path.join(assets, "scripts", "level%02d_complete.txt" % index)
    out = subprocess.run([sim, "--scene", str(index), "--script", script, "--quiet"], capture_output=True, text=True)
    m = RESULTS.search(out.stdout)
    if out.returncode != 0 or not m:
        raise RuntimeError("level %02d: the solution reached no results panel:\n%s%s" % (index, out.stdout[-400:], out.stderr))
    return float(m.group(2)), float(m.group(3))


def panels_span(text):
    start = text.index('{"name": "Panels"')
    depth, i, in_string = 0, start, False
    while True:
        c = text[i]
        if in_string:
            if c == "\\":
                i += 1
            elif c == '"':
                in_string = False
        elif c == '"':
            in_string = True
        elif c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
            if depth == 0:
                return start, i + 1
        i += 1


def with_thresholds(text, fields):
    start, end = panels_span(text)
    entry = json.loads(text[start:end])
    override = {"components": [{"type": "sonuc_paneli", "fields": fields}]}
    overrides = entry.setdefault("overrides", {})
    if overrides.get("Sonuc") == override:
        return text
    overrides["Sonuc"] = override
    if "\n" not in text[start:end]:
        return text[:start] + json.dumps(entry, ensure_ascii=False) + text[end:]
    # A level written by hand keeps its layout: the override goes on a line of its own.
    span = text[start:end]
    span = re.sub(r'\n\s*"Sonuc": .*?\n', "\n", span)
    line = '"Sonuc": ' + json.dumps(override, ensure_ascii=False)
    at = span.index('"overrides": {') + len('"overrides": {')
    indent = " " * (span.index('"overrides"') - span.rfind("\n", 0, span.index('"overrides"')) - 1 + 2)
    span = span[:at] + "\n" + indent + line + "," + span[at:]
    return text[:start] + span + text[end:]


def main(argv):
    check = "--check" in argv
    rest = [a for a in argv if a != "--check"]
    sim = "build/release/pitchburst-sim"
    if "--sim" in rest:
        at = rest.index("--sim")
        sim = rest[at + 1]
        del rest[at:at + 2]
    assets = rest[0] if rest else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
    scenes = os.path.join(assets, "scenes")
    faults = 0
    for name in sorted(os.listdir(scenes)):
        m = re.match(r"(\d\d)_.*_level_\d\.json$", name)
        if not m or not os.path.exists(os.path.join(assets, "scripts", "level%s_complete.txt" % m.group(1))):
            continue
        index = int(m.group(1))
        seconds, health = solution_figures(sim, assets, index)
        fields = thresholds(seconds, health)
        path = os.path.join(scenes, name)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        updated = with_thresholds(text, fields)
        if updated == text:
            continue
        if check:
            print("%s: the solution's %.2f s and health %g ask for %s" % (name, seconds, health, json.dumps(fields)))
            faults += 1
            continue
        with open(path, "w", encoding="utf-8") as f:
            f.write(updated)
        print("%s: %s" % (name, json.dumps(fields)))
    if check:
        print("%d level(s) off the rule" % faults)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
