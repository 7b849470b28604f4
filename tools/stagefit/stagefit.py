#!/usr/bin/env python3
"""stagefit: nudges a stage's section layouts until the stage checker is content with them.

    tools/stagefit/stagefit.py [--check BIN] [--content DIR] [--min PX] [--max PX]
                               [--step UNITS] [--rounds N] STAGE

Plays the stage with the stage checker (build/release/tools/stagecheck/stagecheck --verbose)
and reads, for every throw, the catching window around the release and what bounds it on
either side. While the stage is lost or a window is narrower than --min pixels it moves what
bounds the narrowest window, sideways only and by --step scene units a round:

  - an obstacle, prop or held catcher that blocks the path, or whose sway it passes too
    closely, steps away from the path;
  - the aimed catcher steps towards the middle when the paths that reach it leave the screen,
    and away from the middle when they simply miss it (a wider target seen more side-on).

While the narrowest window is wider than --max it does the opposite to the narrowest window it
can narrow; a narrowing that loses the stage or leaves a window under --min is taken back, and
that group is left alone from then on. Once content, it hangs every gem over the winning path
of its section. Positions stay inside the section, and the groups under Targets keep their
distance from one another. The templates under
content/resources/Prefabs/Sections are edited in place (only the changed "position" arrays),
so the result is reviewed and committed like any hand edit; the stage checker stays the judge.
"""

import argparse
import json
import math
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
SECTIONS = pathlib.PurePosixPath("resources/Prefabs/Sections")
GEM = "Prefabs/Gem"

MAX_X = {"Targets": 3.3, "Goal": 3.2}  # how far from the middle a group may stand
MIN_APART = 1.0  # distance kept between two groups under Targets (x-z plane)

THROW = re.compile(r"section (\d+): release x (\d+), window (\d+) px")
ROW = re.compile(r"^\s*(\d+)\s+(\d+)\s+(\d+)\s+(\d+) px\s+(\S+)\s+(\d+)/(\d+)\s+(\S+)")
# "<column>[ off| sway] (<object path> at <x> <z>)", "<column> (nothing)" or "the screen edge"
EDGE = re.compile(r"(\d+)(?: (off|sway))? \((?:(\S+) at (-?[\d.]+) (-?[\d.]+)|nothing)\)")


def check(binary, content, stage):
    """The checker's verdict on one stage: (won, [throws]); each throw a dict."""
    out = subprocess.run([binary, "--verbose", "--content-dir", str(content), str(stage)],
                         capture_output=True, text=True).stdout
    won, throws = False, []
    for line in out.splitlines():
        row = ROW.match(line)
        if row and int(row.group(1)) == stage:
            won = row.group(8) == "won"
        m = THROW.search(line)
        if m:
            throws.append({"section": int(m.group(1)), "release": int(m.group(2)),
                           "window": int(m.group(3))})
        if "release path meets:" in line and throws:
            throws[-1]["reaches"] = line.split("release path meets:", 1)[1].strip()
        if "release path dots:" in line and throws:
            dots = line.split("release path dots:", 1)[1].split()
            throws[-1]["dots"] = [tuple(float(v) for v in d.split(",")) for d in dots]
        if "bounded by:" in line and throws:
            left, right = line.split("bounded by:", 1)[1].split(", right ", 1)
            throws[-1]["left"] = edge(left.replace("left ", "", 1))
            throws[-1]["right"] = edge(right)
    return won, throws


def edge(text):
    m = EDGE.search(text)
    if not m:
        return {"kind": "screen"}
    kind = m.group(2) or ("blocked" if m.group(3) else "nothing")
    return {"kind": kind, "column": int(m.group(1)), "path": m.group(3),
            "at": (float(m.group(4)), float(m.group(5))) if m.group(3) else None}


class Section:
    """One section template: its groups under Targets and Goal, edited in place."""

    def __init__(self, content, name):
        self.path = content / SECTIONS / (name + ".json")
        self.text = self.path.read_text()
        doc = json.loads(self.text)
        self.groups = {}  # name -> (group, position); gems are kept apart in self.gems
        self.gems = {}
        for group in doc.get("children", []):
            if group.get("name") in MAX_X:
                for child in group.get("children", []):
                    pos = list(child.get("position", [0, 0, 0]))
                    if child.get("template") == GEM:
                        self.gems[child["name"]] = pos
                    else:
                        self.groups[child["name"]] = (group["name"], pos)

    def move(self, name, dx):
        """Moves a group sideways by dx if it stays inside and apart; whether it moved."""
        group, pos = self.groups[name]
        x = round(pos[0] + dx, 2)
        if abs(x) > MAX_X[group]:
            return False
        if group == "Targets":
            for other, (g, p) in self.groups.items():
                if other != name and g == "Targets" and math.hypot(x - p[0], pos[2] - p[2]) < MIN_APART:
                    return False
        return self._write(name, pos, x)

    def place_gem(self, name, x):
        """Puts a gem at x, where it hangs over the path."""
        pos = self.gems[name]
        return abs(x) <= MAX_X["Targets"] and self._write(name, pos, round(x, 2))

    def _write(self, name, pos, x):
        found = [m.start() for m in re.finditer(r'"name": "%s"' % re.escape(name), self.text)]
        if len(found) != 1:
            raise SystemExit("stagefit: %s: the name %s is not unique" % (self.path, name))
        arr = re.compile(r'"position": \[[^\]]*\]').search(self.text, found[0])
        between = self.text[found[0]:arr.start()]
        if "{" in between or "}" in between:
            raise SystemExit("stagefit: %s: %s has no position of its own" % (self.path, name))
        pos[0] = x
        self.text = (self.text[:arr.start()] + '"position": [%s]' % ", ".join(fmt(v) for v in pos)
                     + self.text[arr.end():])
        self.path.write_text(self.text)
        return True


def fmt(v):
    return str(int(v)) if float(v).is_integer() else ("%.2f" % v).rstrip("0")


def node_of(path):
    """(template name, group name) for an object path inside a section, else None."""
    parts = path.split("/")
    for i, p in enumerate(parts):
        if p.endswith("(Clone)") and i + 2 < len(parts) and parts[i + 1] in MAX_X:
            return p[: -len("(Clone)")], parts[i + 2]
    return None


def plan(content, throw, widen):
    """The moves that would widen (or narrow) this throw's window: {(template, group): +-1}."""
    sense = 1 if widen else -1
    moves = {}
    for side, sign in (("left", -1), ("right", 1)):
        e = throw.get(side, {})
        node = node_of(e["path"]) if e.get("path") else None
        if not node:
            continue
        x = Section(content, node[0]).groups[node[1]][1][0]
        if e["kind"] in ("blocked", "sway"):
            # Away from where the ball was (or, right on it, away from the window's side).
            gap = x - e["at"][0]
            moves[node] = (math.copysign(1, gap) if abs(gap) > 0.05 else sign) * sense
        elif e["kind"] == "off":
            moves[node] = -math.copysign(1, x) * sense
    if not moves and throw.get("reaches"):
        # Bounded by misses on both sides: the catcher itself sets the width.
        node = node_of(throw["reaches"])
        if node:
            x = Section(content, node[0]).groups[node[1]][1][0]
            moves[node] = math.copysign(1, x) * sense
    return moves


def apply(content, moves, step):
    """Makes the moves; the texts of the templates as they were before, if anything moved."""
    before = {}
    for (template, group), direction in list(moves.items()):
        section = Section(content, template)
        before.setdefault(section.path, section.text)
        if not section.move(group, direction * step):
            del moves[(template, group)]
    return before if moves else None


def path_x(dots, z):
    """The x of the path where it crosses z (None when it never does)."""
    for (x0, z0), (x1, z1) in zip(dots, dots[1:]):
        if z0 <= z <= z1 and z1 > z0:
            return x0 + (x1 - x0) * (z - z0) / (z1 - z0)
    return None


def place_gems(content, throws):
    """Hangs every gem over the winning path of its section (the first throw's, then the next
    throw's for a second gem, and so on); whether any moved."""
    moved = False
    by_section = {}
    for t in throws:
        node = node_of(t.get("reaches") or "")
        if node and t.get("dots"):
            by_section.setdefault(node[0], []).append(t["dots"])
    for template, paths in by_section.items():
        section = Section(content, template)
        for i, name in enumerate(sorted(section.gems)):
            x = path_x(paths[min(i, len(paths) - 1)], section.gems[name][2])
            if x is not None and abs(x - section.gems[name][0]) > 0.02:
                moved |= section.place_gem(name, x)
    return moved


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--check", default=str(ROOT / "build/release/tools/stagecheck/stagecheck"))
    ap.add_argument("--content", default=str(ROOT / "content"))
    ap.add_argument("--min", type=int, default=14)
    ap.add_argument("--max", type=int, default=1000)
    ap.add_argument("--step", type=float, default=0.1)
    ap.add_argument("--rounds", type=int, default=30)
    ap.add_argument("stage", type=int)
    a = ap.parse_args()
    content = pathlib.Path(a.content)
    gems_placed = False
    frozen = set()  # groups whose narrowing was taken back
    undo = None  # (texts before, groups moved) of the last narrowing
    for r in range(a.rounds):
        won, throws = check(a.check, content, a.stage)
        narrow = min((t["window"] for t in throws), default=0)
        print("stage %d round %d: %s, windows %s" % (a.stage, r, "won" if won else "lost",
                                                     [t["window"] for t in throws]))
        sys.stdout.flush()
        if won and a.min <= narrow <= a.max:
            if not gems_placed:
                gems_placed = True
                if place_gems(content, throws):
                    continue  # the gems moved: check once more
            return 0
        if not throws:
            return 1
        if undo and (not won or narrow < a.min):
            # Narrowing went too far (the release left the window): take it back for good.
            for path, text in undo[0].items():
                path.write_text(text)
            frozen |= undo[1]
            undo = None
            continue
        undo = None
        if not won and narrow >= a.min:
            # The model's windows held but a real throw did not: widen the last one.
            moves, widen = plan(content, throws[-1], True), True
        elif narrow < a.min or not won:
            moves, widen = plan(content, min(throws, key=lambda t: t["window"]), True), True
        else:
            widen, moves = False, {}
            for t in sorted(throws, key=lambda t: t["window"]):
                moves = {n: d for n, d in plan(content, t, False).items() if n not in frozen}
                if moves:
                    break
        before = apply(content, moves, a.step)
        if before is None:
            print("stage %d: nothing left to move" % a.stage)
            return 1
        if not widen:
            undo = (before, set(moves))
    return 1


if __name__ == "__main__":
    sys.exit(main())
