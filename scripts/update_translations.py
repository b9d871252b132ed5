#!/usr/bin/env python3
"""Brings the text catalogues of assets/lang up to date with the scenes.

Collects every text a player can see in the scenes and prefabs of assets/scenes:
  - the text of every text component ("text": {"text": ...}), overrides included;
  - every string field of a behaviour whose name ends in "_yazi" (words a behaviour shows);
  - the names of the balls the shop lists (the "name" of each record of a "toplar" field);
and every text that the code under src/ marks as one the player reads: the literal in
pb::player_text("...") or pb::player_text_with("...", ...), as gettext's xgettext finds its marks.
Texts without a letter ("15", "▶") are left out. The texts are written to assets/lang/pitchburst.pot,
and each LANG.po of assets/lang gets the texts it lacks, with an empty msgstr for its translator.
Nothing else in a .po changes. With --check nothing is written: the script lists each text that a
.po lacks or leaves empty and exits 1 if there is one.

Usage: scripts/update_translations.py [--check] [ASSETS_DIR [SOURCE_DIR]]
"""

import json
import os
import re
import sys


def has_letter(text):
    return any(c.isalpha() for c in text)


def collect(node, where, out):
    if isinstance(node, dict):
        text = node.get("text")
        if isinstance(text, dict) and isinstance(text.get("text"), str):
            add(text["text"], where, out)
        fields = node.get("fields")
        if isinstance(fields, dict):
            for key, value in fields.items():
                if key.endswith("_yazi") and isinstance(value, str):
                    add(value, where, out)
                if key == "toplar" and isinstance(value, list):
                    for record in value:
                        if isinstance(record, dict) and isinstance(record.get("name"), str):
                            add(record["name"], where, out)
        for value in node.values():
            collect(value, where, out)
    elif isinstance(node, list):
        for value in node:
            collect(value, where, out)


def add(text, where, out):
    if text and has_letter(text):
        out.setdefault(text, [])
        if where not in out[text]:
            out[text].append(where)


def scene_texts(assets):
    scenes = os.path.join(assets, "scenes")
    files = sorted(f for f in os.listdir(scenes) if f.endswith(".json"))
    files += sorted("prefabs/" + f for f in os.listdir(os.path.join(scenes, "prefabs")) if f.endswith(".json"))
    out = {}
    for name in files:
        with open(os.path.join(scenes, name), encoding="utf-8") as f:
            collect(json.load(f), name, out)
    return out


# The mark and its first argument, a plain literal (no concatenation, no macro).
CODE_MARK = re.compile(r'player_text(?:_with)?\(\s*"((?:[^"\\\n]|\\.)*)"')


def code_texts(src, out):
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(root, name)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for m in CODE_MARK.finditer(text):
                add(unquote('"' + m.group(1) + '"'), os.path.relpath(path, os.path.dirname(src)), out)
    return out


def quote(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n").replace("\t", "\\t") + '"'


def unquote(s):
    s = s.strip()
    if len(s) < 2 or s[0] != '"' or s[-1] != '"':
        raise ValueError("not a quoted string: " + s)
    body, out, i = s[1:-1], [], 0
    while i < len(body):
        c = body[i]
        if c == "\\" and i + 1 < len(body):
            out.append({"n": "\n", "t": "\t", '"': '"', "\\": "\\"}.get(body[i + 1], body[i + 1]))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def read_po(path):
    """msgid -> msgstr of a catalogue (the header entry left out)."""
    entries, msgid, msgstr, part = {}, None, None, None
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")

    def finish():
        if msgid is not None and msgstr is not None and msgid != "":
            entries[msgid] = msgstr

    for line in lines:
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        if line.startswith("msgid "):
            finish()
            msgid, msgstr, part = unquote(line[6:]), None, "id"
        elif line.startswith("msgstr "):
            msgstr, part = unquote(line[7:]), "str"
        elif line.startswith('"'):
            if part == "id":
                msgid += unquote(line)
            elif part == "str":
                msgstr += unquote(line)
    finish()
    return entries


def entry(text, places, translation=""):
    return "#: " + " ".join(places) + "\n" + "msgid " + quote(text) + "\nmsgstr " + quote(translation) + "\n"


def main(argv):
    check = "--check" in argv
    rest = [a for a in argv if a != "--check"]
    assets = rest[0] if rest else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
    src = rest[1] if len(rest) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    lang = os.path.join(assets, "lang")
    texts = code_texts(src, scene_texts(assets))
    pos = sorted(f for f in os.listdir(lang) if f.endswith(".po"))
    faults = 0
    if not check:
        with open(os.path.join(lang, "pitchburst.pot"), "w", encoding="utf-8") as f:
            f.write('# The texts of the scenes and the code; scripts/update_translations.py writes this file.\n')
            f.write('msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n')
            f.write("\n".join(entry(t, texts[t]) for t in sorted(texts)))
    for po in pos:
        path = os.path.join(lang, po)
        have = read_po(path)
        missing = [t for t in sorted(texts) if t not in have]
        for t in sorted(texts):
            if check and (t not in have or not have[t]):
                print("%s: %s %s (in %s)" % (po, "no translation of" if t not in have else "empty translation of",
                                             quote(t), ", ".join(texts[t])))
                faults += 1
        if check or not missing:
            continue
        with open(path, "a", encoding="utf-8") as f:
            for t in missing:
                f.write("\n" + entry(t, texts[t]))
        print("%s: %d new text(s) to translate" % (po, len(missing)))
    if check:
        print("%d text(s), %d catalogue(s), %d fault(s)" % (len(texts), len(pos), faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
