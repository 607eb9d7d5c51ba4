#!/usr/bin/env python3
"""The level author: a compact list of sections per level -> the level templates and assets.

Each level below is a short list of sections (bone lines, gates, droppings, hands, tunnels)
with the gap before each one; this script lays them out along +z, adds the road, kerbs, field
and scenery around them, a finish tower of the level's height, and writes

  content/templates/levels/LevelN.json    the level template (track, sections, Finish marker)
  content/Levels/N.json                   the Level asset (template, sky, what it introduces)
  content/templates/towers/TowerP.json    a tower of P markers with P - 1 confetti bursts,
                                          built from the finish rig's own tower
  content/scenes/game.json                levelCount

The written JSON is the game's data: readable and editable by hand, but edits are lost the
next time this script runs. Run it from the repository root:

  python3 scripts/levels.py            # write everything
  python3 scripts/levels.py --check    # fail if the written files differ from what it makes
  python3 scripts/levels.py --summary  # per level: length, bones, hazards, tower, first hazard

Coordinates: x across the track (walkable -5..5), z along the run, the dog starting at z 0.
"""
import copy
import json
import os
import random
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(ROOT, "content")

# ------------------------------------------------------------------ pieces
BONE, BALL, HYDRANT, PIPE, POOP = "Bone", "Ball", "Hydrant", "Pipe", "Poop"
TEMPLATE = {BONE: "templates/Bone", BALL: "templates/Ball", HYDRANT: "templates/Hydrant",
            PIPE: "templates/Pipe", POOP: "templates/Poop"}
HALF_X = {BONE: 0.8, BALL: 0.97, HYDRANT: 0.6, PIPE: 1.5, POOP: 0.5}   # collider half-widths
HALF_Z = {BONE: 0.5, BALL: 0.97, HYDRANT: 0.6, PIPE: 0.5, POOP: 0.5}
HAZARDS = (BALL, HYDRANT, PIPE, POOP)
HAND_KINDS = {"Right": "templates/hands/HandRight", "Left": "templates/hands/HandLeft",
              "Pet": "templates/hands/HandPet"}
HAND_HOLD = {"Right": -3.2, "Left": 3.2, "Pet": 3.2}
EXITS = {  # wall trigger: the side wall bounding its exit lane and where it stands
    "Left": ("TunnelWallLeft", "SideWallRight", -1.5),
    "Right": ("TunnelWallRight", "SideWallLeft", 1.5),
    "BigLeft": ("TunnelWallBigLeft", "SideWallRight", 1.5),
    "BigRight": ("TunnelWallBigRight", "SideWallLeft", -1.5),
}


def num(v, places=2):
    """A coordinate as the JSON should hold it: no float noise, integers without a point."""
    v = round(float(v), places)
    return int(v) if v == int(v) else v


def near(v):
    """A scenery coordinate: a tenth of a unit is close enough."""
    return num(v, 1)


# A section is a list of (kind, x, dz) with kind one of the pieces above, or a special section
# built by hand() or tunnel(). Helpers for the common shapes:
def line(x0, x1, n, dz=0.0, step=2.5):
    """n bones from x0 to x1 (a straight line or a slant), `step` apart along z."""
    return [(BONE, x0 + (x1 - x0) * i / max(1, n - 1), dz + step * i) for i in range(n)]


def curve(xs, dz=0.0, step=2.5):
    """Bones at the given xs, one every `step` units."""
    return [(BONE, x, dz + step * i) for i, x in enumerate(xs)]


def row(*items, dz=0.0):
    """Pieces side by side: row((HYDRANT, -2), (BALL, 2))."""
    return [(k, x, dz) for k, x in items]


def wall(lo, hi, kind=HYDRANT, dz=0.0):
    """Pieces of `kind` closing the stretch lo..hi of the track (at most 0.4 units between them,
    too narrow for the dog)."""
    w = 2 * HALF_X[kind]
    n = max(1, int(-(-(hi - lo + 0.4) // (w + 0.4))))  # ceil
    if n == 1:  # one piece, kept on the track
        return [(kind, min(max((lo + hi) / 2, -5 + w / 2), 5 - w / 2), dz)]
    first, last = lo + w / 2, hi - w / 2
    return [(kind, first + (last - first) * i / (n - 1), dz) for i in range(n)]


def gate(*gaps, kind=HYDRANT, dz=0.0, edge=5.0):
    """A row across the track, open only where `gaps` say: (centre, width) pairs. The rest of
    the track is closed by pieces of `kind`."""
    out, x = [], -edge
    for c, w in sorted(gaps):
        # a strip at the kerb narrower than a piece stays open: it only widens the door
        if c - w / 2 - x > (2 * HALF_X[kind] if x == -edge else 0.3):
            out += wall(x, c - w / 2, kind, dz)
        x = c + w / 2
    if edge - x > 2 * HALF_X[kind]:
        out += wall(x, edge, kind, dz)
    return out


class Special:
    def __init__(self, kind, **args):
        self.kind, self.args = kind, args


def hand(side, extra=()):
    """A petting hand; `side` Right holds the dog at x -3.2, Left or Pet at +3.2."""
    return Special("hand", side=side, extra=list(extra))


def tunnel(exit, pieces=5, bones=(), after=()):
    """A tunnel at the centre with `pieces` tube pieces, then its exit wall: Left, Right, BigLeft
    or BigRight. `bones`: dz inside the tube (the dog runs at x 0 there); `after`: (kind, x, dz)
    pieces in the exit lane, dz from the wall trigger."""
    return Special("tunnel", exit=exit, pieces=pieces, bones=list(bones), after=list(after))


# ------------------------------------------------------------------ the levels
# Each level: number, what it introduces, sky, tower markers P, the first section's z, then
# (gap before, name, note, section) for each section; the last gap is the run to the finish.
SKIES = ["sky_morning", "sky_sunset", "sky_mint", "sky_lavender"]

LEVELS = []


def level(n, introduces, points, sections, finish_gap=15.0, first_z=12.0):
    LEVELS.append(dict(n=n, introduces=introduces, points=points, sections=sections,
                       finish_gap=finish_gap, first_z=first_z, sky=SKIES[(n - 1) % len(SKIES)]))


G = 10.0  # the usual gap between sections
# Where the first hazard may begin at the soonest: four seconds of running at 10 units/s in
# front of the dog's nose (the dog starts with its front 1.5 units ahead of z 0), and a little.
FIRST_HAZARD = 44.0

level(1, "steering: drag to collect bones", 13, [
    (0, "Bones 1", "Straight down the middle: the first bones come to the dog.", line(0, 0, 3)),
    (G, "Bones 2", "A slant to the right: drag to follow it.", line(0.6, 3.2, 4)),
    (G, "Bones 3", "And back across to the left.", line(2, -3, 5)),
    (G, "Bones 4", "A wide S along the left.", curve([-3.4, -3.8, -3.4, -2.4])),
    (12, "Hydrant 1", "One hydrant in the middle, seen from far off: either side is open.", row((HYDRANT, 0))),
    (G, "Bones 5", "Round it on the right, then in to the middle.", line(3, 0.5, 4)),
    (G, "Bones 6", "Home along the centre.", line(0, 0, 3)),
], finish_gap=15)

level(2, "obstacles: go round hydrants and balls", 13, [
    (0, "Bones 1", "A line on the right to start.", line(2.5, 2.5, 3)),
    (G, "Bones 2", "It keeps to the right, clear of what comes.", line(2.8, 3.2, 3)),
    (13, "Gate 1", "Two hydrants left of the middle: the bones kept the dog clear of them.",
     row((HYDRANT, -1.4), (HYDRANT, 0))),
    (G, "Bones 3", "Along the right.", line(3, 2.4, 3)),
    (G, "Gate 2", "A ball on the left, far from the line.", row((BALL, -3.2))),
    (G, "Bones 4", "In towards the middle.", line(1.6, 0.6, 3)),
    (G, "Gate 3", "Hydrant and ball: the lane between them.", row((HYDRANT, -2.8), (BALL, 3))),
    (G, "Bones 5", "Down the middle.", line(0, 0, 4)),
    (G, "Gate 4", "A ball on the right, a hydrant on the left: the middle stays open.",
     row((BALL, 3.2), (HYDRANT, -2.8))),
    (G, "Bones 6", "Last bones, a little left.", line(-0.8, -1.6, 3)),
    (12, "Gate 5", "The last hydrant on the centre line.", row((HYDRANT, 0))),
])

level(3, "droppings cost a bone", 14, [
    (0, "Bones 1", "A zigzag to warm up.", curve([-1, 0, 1, 0, -1])),
    (G, "Bones 2", "Left.", line(-2.8, -2.8, 3)),
    (14, "Droppings 1", "A dropping in the middle: step around it.", row((POOP, 0))),
    (G, "Bones 3", "Bones lead right...", line(1, 3, 4)),
    (G, "Droppings 2", "... past a dropping on the right edge.", row((POOP, 4.2), (POOP, -1.5))),
    (G, "Bones 4", "Back in to the middle.", line(1.6, 0, 4)),
    (G, "Gate 1", "A hydrant pair; the centre is open.", row((HYDRANT, -3), (HYDRANT, 3))),
    (G, "Bones 5", "Along the centre.", line(0, 0, 3)),
    (G, "Droppings 3", "Droppings in line: weave between them.", row((POOP, -2.2), (POOP, 2.2)) + row((POOP, 0), dz=3)),
    (G, "Bones 6", "Home on the left.", line(-1.5, -3, 4)),
    (12, "Gate 2", "A ball on the centre line.", row((BALL, 0.2))),
])

level(4, "a petting hand holds the dog and fills the hearts", 15, [
    (0, "Bones 1", "Down the left.", line(-3, -1.8, 3)),
    (G, "Bones 2", "A sweep to the right.", line(-1, 2.6, 4)),
    (13, "Gate 1", "Ball and hydrant: the lane is the middle-right.", row((BALL, -2.4), (HYDRANT, -0.2)) + row((HYDRANT, 4.2))),
    (G, "Bones 3", "Along the right.", line(2, 2, 3)),
    (15, "Hand 1", "A petting hand on the right: it takes the dog and pets it.", hand("Pet")),
    (G, "Bones 4", "From the hand, back across.", line(2.8, -0.4, 4)),
    (G, "Gate 2", "Two balls, a wide gap between them.", row((BALL, -3.2), (BALL, 2))),
    (G, "Bones 5", "", line(-1, -1, 3)),
    (G, "Droppings 1", "A dropping beside the line.", row((POOP, 1)) + curve([-1.5], dz=1.5)),
    (G, "Bones 6", "", line(-2, -3.2, 3)),
    (15, "Hand 2", "A hand on the left this time.", hand("Right")),
    (G, "Bones 7", "", line(-3.2, -2, 4)),
    (G, "Gate 3", "Hydrants on the right; the left is open.", row((HYDRANT, 0.4), (HYDRANT, 3.6))),
    (G, "Bones 8", "", line(-2.2, -1.2, 2)),
])

level(5, "a tunnel takes the steering and picks the exit", 15, [
    (0, "Bones 1", "A short line right of centre.", line(1, 1, 2)),
    (G, "Bones 2", "A slant out to the left.", line(0, -3, 3)),
    (13, "Gate 1", "Hydrants close the track but for the lane the bones led to.", gate((-3, 4)) + [(BONE, -3.2, 0)]),
    (G, "Bones 3", "Keep to the lane; the tunnel takes the dog wherever it is.", line(-3, -2.6, 3)),
    (15, "Tunnel 1", "A tunnel: it runs the dog through, one bone inside, out to the left.",
     tunnel("Left", 5, bones=[3])),
    (G, "Bones 4", "Out of the exit lane.", line(-3.6, -2.4, 3)),
    (G, "Gate 2", "A ball and hydrants; the door is where the exit lane runs.", gate((-2.4, 2.6), kind=HYDRANT) + row((BALL, 3.4))),
    (G, "Bones 5", "", line(-2.4, -2.4, 1)),
    (G, "Droppings 1", "A pair of droppings across the middle.", row((POOP, -0.6), (POOP, 1.4))),
    (G, "Bones 6", "", line(-1, 2.6, 3)),
    (15, "Tunnel 2", "A second tunnel, out to the right.", tunnel("Right", 4)),
    (G, "Bones 7", "", line(3.6, 3.6, 1)),
    (G, "Gate 3", "Hydrants close the centre: stay right.", wall(-4.4, 1.8)),
])

level(6, "pipes: a wide bar across a lane", 16, [
    (0, "Bones 1", "A long diagonal from right to left.", line(3, -2, 5)),
    (13, "Pipe 1", "A pipe across the middle: go round either end.", row((PIPE, 0))),
    (G, "Bones 2", "", line(2.2, 0.2, 1)),
    (G, "Pipe 2", "Two pipes; the gap is between them.", row((PIPE, -3.2), (PIPE, 2.6))),
    (G, "Bones 3", "", line(-0.4, -0.4, 2)),
    (15, "Hand 1", "A hand on the left.", hand("Right")),
    (G, "Bones 4", "", line(-3, 0, 4)),
    (G, "Gate 1", "Pipe and hydrant.", row((PIPE, 3.2), (HYDRANT, -1.4))),
    (G, "Bones 5", "", line(0.8, 0.8, 2)),
    (G, "Pipe 3", "A pipe on the left, a ball on the right: the middle lane.", row((PIPE, -3.4), (BALL, 3.6))),
    (G, "Bones 6", "", curve([0.4, 1.6, 2.8])),
    (G, "Droppings 1", "", row((POOP, 3.4), (POOP, -0.2))),
    (G, "Bones 7", "", line(1.8, 1.8, 2)),
    (12, "Pipe 4", "Two pipes close the left.", row((PIPE, -3.5), (PIPE, -0.5))),
])

level(7, "a hydrant slalom", 16, [
    (0, "Bones 1", "Centre, then right.", curve([0, 0.8, 1.6, 2.4])),
    (13, "Gate 1", "A ball on the right.", row((BALL, 3), (HYDRANT, -3.8))),
    (G, "Bones 2", "", line(0, -2.4, 4)),
    (G, "Slalom 1", "The slalom: hydrants left, right, left, each leaving one side open.",
     wall(-1.2, 5.0, dz=0) + wall(-5.0, 1.0, dz=22) + wall(-1.2, 5.0, dz=44)
     + [(BONE, -3.1, 0), (BONE, 3, 22), (BONE, -3.1, 44)]),
    (G, "Bones 3", "", line(-3, -1, 1)),
    (15, "Hand 1", "A petting hand on the right.", hand("Pet")),
    (G, "Bones 4", "", line(3, 1, 1)),
    (G, "Gate 2", "", row((PIPE, -2.4), (HYDRANT, 3.6))),
    (G, "Bones 5", "", line(1.4, 1.4, 1)),
    (G, "Slalom 2", "A tighter slalom: the long dog keeps to the channel the hydrants leave.",
     wall(-5.0, -1.1, dz=0) + wall(1.1, 5.0, dz=9) + wall(-5.0, -1.1, dz=18) + line(0, 0, 3, step=9)),
    (G, "Bones 6", "", line(3.2, 2.2, 2)),
])

level(8, "bones that lure towards a hazard", 17, [
    (0, "Bones 1", "A line on the left, then in.", line(-2.6, -0.6, 3)),
    (13, "Gate 1", "", row((HYDRANT, 1.6), (HYDRANT, 3.8))),
    (G, "Lure 1", "Bones lead straight at a hydrant: leave the line before it.",
     line(-2.5, -2.5, 3) + row((HYDRANT, -2.5), dz=9)),
    (G, "Bones 2", "", line(0, 2, 1)),
    (G, "Lure 2", "A line into droppings.", line(2.6, 2.6, 3) + row((POOP, 2.6), (POOP, 0.6), dz=8.5)),
    (G, "Bones 3", "", line(-0.8, -2.8, 1)),
    (15, "Tunnel 1", "A tunnel out to the left.", tunnel("Left", 4)),
    (G, "Bones 4", "", line(-3.8, -2, 1)),
    (G, "Lure 3", "Bones swing right into a ball.", curve([-1, 0, 1, 2]) + row((BALL, 2.4), (HYDRANT, -3.8), dz=9.5)),
    (G, "Bones 5", "", line(-1.2, -1.2, 1)),
    (G, "Gate 2", "", row((PIPE, -3.5), (PIPE, 3.5))),
    (G, "Bones 6", "", line(0.2, 0.2, 1)),
    (12, "Lure 4", "The last bones run into a pipe.", line(3, 3, 2) + row((PIPE, 3), (HYDRANT, -1), dz=7)),
])

level(9, "the wide tunnel exits", 17, [
    (0, "Bones 1", "An S across the middle.", curve([-1.5, -0.5, 0.5, 1.5, 0.5])),
    (13, "Gate 1", "", row((BALL, -2.2), (HYDRANT, 3.8))),
    (G, "Bones 2", "", line(1.6, 0, 1)),
    (15, "Tunnel 1", "A tunnel with a wide exit on the right.",
     tunnel("BigRight", 5, bones=[3, 7], after=[(BONE, 2.6, 3)])),
    (G, "Bones 3", "", line(2.4, 0.4, 2)),
    (G, "Gate 2", "Three hydrants: two gaps.", row((HYDRANT, -3.4), (HYDRANT, 0), (HYDRANT, 3.4))),
    (G, "Bones 4", "", line(-1.7, -1.7, 2)),
    (G, "Droppings 1", "", row((POOP, -1.7), (POOP, 1.2)) + row((POOP, -3.8), dz=3)),
    (G, "Bones 5", "", line(-0.3, -0.3, 2)),
    (15, "Tunnel 2", "A wide exit on the left.", tunnel("BigLeft", 5, after=[(BONE, -2.4, 3)])),
    (G, "Bones 6", "", line(-1.4, -3.2, 2)),
    (G, "Gate 3", "", row((BALL, 1.6), (HYDRANT, 4.2))),
    (G, "Bones 7", "", line(-2, -2, 2)),
    (12, "Gate 4", "Hydrants across the right.", wall(-0.2, 5)),
])

level(10, "a hand straight after a tunnel exit", 18, [
    (0, "Bones 1", "Far left, then across.", line(-3.4, 1.6, 5)),
    (13, "Gate 1", "", row((PIPE, -1.4), (BALL, 3.8))),
    (G, "Bones 2", "", line(1.8, 1.8, 1)),
    (G, "Gate 2", "", row((HYDRANT, 0), (HYDRANT, -2.6), (BALL, 3.8)) + [(BONE, 1.7, 0)]),
    (G, "Bones 3", "", line(-1.3, -1.3, 2)),
    (15, "Tunnel 1", "A tunnel out to the left, and a hand waiting in the exit lane.",
     tunnel("Left", 4, bones=[3])),
    (8, "Hand 1", "The hand holds the dog where the exit left it.", hand("Right")),
    (G, "Bones 4", "", line(-3, 0, 4)),
    (G, "Gate 3", "", row((HYDRANT, 1.6), (HYDRANT, 3.8), (PIPE, -3.5))),
    (G, "Bones 5", "", line(-1, -1, 2)),
    (G, "Droppings 1", "", row((POOP, -1), (POOP, 1.4)) + curve([-2.8], dz=1)),
    (G, "Bones 6", "", line(2.6, 2.6, 2)),
    (15, "Tunnel 2", "Out to the right, a pet hand right after.", tunnel("Right", 4)),
    (8, "Hand 2", "", hand("Pet")),
    (G, "Bones 7", "", line(3.2, 2.6, 2)),
    (12, "Gate 4", "A hydrant wall with one door.", gate((2.4, 2.6))),
])

level(11, "a risk-or-reward split: bones in the narrow lane", 18, [
    (0, "Bones 1", "A fan to the right.", curve([0, 1, 2, 3, 3.6])),
    (13, "Gate 1", "", row((HYDRANT, -0.6), (BALL, -3.6))),
    (G, "Bones 2", "", line(1.6, 1.6, 1)),
    (G, "Split 1", "The split: a wide lane on the right, bones in the narrow gap on the left.",
     row((HYDRANT, -4.2), (HYDRANT, -1.3), (PIPE, 1.1)) + [(BONE, -2.75, 0)]),
    (G, "Bones 3", "", line(-2.7, -1, 1)),
    (15, "Hand 1", "", hand("Pet")),
    (G, "Bones 4", "", line(2.6, 0.6, 2)),
    (G, "Split 2", "Again: three bones between two balls, or the open right edge.",
     row((BALL, -4.03), (BALL, -0.4), (HYDRANT, 1.6)) + curve([-2.2, -2.2, -2.2], dz=-2.5)),
    (G, "Bones 5", "", line(-1, 1, 2)),
    (G, "Droppings 1", "", row((POOP, 1), (POOP, 3)) + row((POOP, -1), dz=3)),
    (G, "Bones 6", "", line(-2.4, -2.4, 2)),
    (15, "Tunnel 1", "", tunnel("BigRight", 4, bones=[3])),
    (G, "Bones 7", "", line(0.6, 3, 2)),
    (12, "Split 3", "The last split: a bone in the door of a hydrant wall.",
     gate((3.2, 2.0), (-2.6, 3.2)) + [(BONE, 3.2, 0)]),
])

level(12, "droppings woven through a bone line", 19, [
    (0, "Bones 1", "A line down the right edge.", line(3.8, 3.8, 4)),
    (13, "Gate 1", "", row((PIPE, 2.6), (HYDRANT, -2.4)) + [(BONE, -0.3, 0)]),
    (G, "Bones 2", "", line(-0.3, -1.6, 1)),
    (G, "Weave 1", "A bone line with droppings on both sides: keep exactly to it.",
     line(-1.6, -1.6, 4) + row((POOP, -3.2), (POOP, 0), dz=2.5) + row((POOP, -3.4), (POOP, 0.2), dz=6.5)),
    (G, "Bones 3", "", line(-1, 1.6, 1)),
    (G, "Gate 2", "", row((BALL, 0), (BALL, 3.8), (HYDRANT, -3.6))),
    (G, "Bones 4", "", line(2, 2, 1)),
    (15, "Hand 1", "", hand("Left")),
    (G, "Weave 2", "Out of the hand into a weave.",
     curve([3.2, 2.4, 1.6, 0.8]) + row((POOP, 1.2), dz=1.2) + row((POOP, -0.2), dz=3.8) + row((POOP, -0.6), dz=7.5)),
    (G, "Bones 5", "", line(0.4, 0.4, 2)),
    (G, "Gate 3", "", gate((0.4, 2.4), (4, 1.6))),
    (G, "Bones 6", "", line(0.4, -2.4, 2)),
    (G, "Droppings 1", "", row((POOP, -0.8), (POOP, 1.8))),
    (G, "Bones 7", "", line(-2.4, -2.4, 2)),
    (12, "Gate 4", "", row((BALL, -2.4), (PIPE, 2.4))),
])

level(13, "a pipe chicane", 19, [
    (0, "Bones 1", "A slant from left of centre to the right.", line(-1, 2.8, 4)),
    (13, "Gate 1", "", row((BALL, -3.4), (HYDRANT, 0.8)) + [(BONE, 2.8, 0)]),
    (G, "Bones 2", "", line(3, 2.8, 1)),
    (G, "Chicane 1", "Pipes from alternate sides: steer in an S, a bone in every door.",
     row((PIPE, -3.5), (PIPE, -0.6)) + row((PIPE, 3.5), (PIPE, 0.6), dz=20) + row((PIPE, -3.5), (PIPE, -0.6), dz=40)
     + [(BONE, 2.9, 0), (BONE, -2.9, 20), (BONE, 2.9, 40)]),
    (G, "Bones 3", "", line(2.2, 2.2, 1)),
    (15, "Tunnel 1", "", tunnel("Left", 5, bones=[3, 7])),
    (G, "Bones 4", "", line(-3.4, -2.2, 1)),
    (G, "Gate 2", "", gate((-2.2, 2.4), (3.6, 2))),
    (G, "Bones 5", "", line(-2.2, -0.2, 2)),
    (G, "Chicane 2", "Pipes from alternate sides, close together: the long dog keeps to the channel between them.",
     row((PIPE, -2.6)) + row((PIPE, 2.4), dz=6) + row((PIPE, -2.6), dz=12)),
    (G, "Bones 6", "", line(-3.4, -3.4, 3)),
    (15, "Hand 1", "", hand("Right")),
    (G, "Bones 7", "", line(-2.6, 0.4, 4)),
    (12, "Gate 3", "", row((PIPE, -3.5), (HYDRANT, 0.6))),
])

level(14, "a gate waiting in the tunnel's exit lane", 20, [
    (0, "Bones 1", "A line hugging the left kerb.", line(-4, -3, 4)),
    (13, "Gate 1", "", row((HYDRANT, -1.6), (PIPE, 2.4))),
    (G, "Bones 2", "", line(0.2, 0.2, 2)),
    (15, "Tunnel 1", "A tunnel out to the right, and a gate across the exit lane.",
     tunnel("Right", 4, bones=[3])),
    (G, "Gate 2", "The gate: the exit lane is half closed.", row((HYDRANT, 4.4), (HYDRANT, 2.8), (BALL, -1.4))),
    (G, "Bones 3", "", line(1.8, 0, 2)),
    (G, "Gate 3", "", gate((-3, 2), (1.8, 2))),
    (G, "Bones 4", "", line(1.8, 1.8, 2)),
    (G, "Droppings 1", "", row((POOP, 0.2), (POOP, 3.4))),
    (G, "Bones 5", "", line(1.8, -1.2, 4)),
    (15, "Tunnel 2", "A wide exit on the left, with a ball in it.", tunnel("BigLeft", 4)),
    (G, "Gate 4", "", row((BALL, -2.8), (HYDRANT, 3.4), (HYDRANT, 1.8))),
    (G, "Bones 6", "", line(-0.4, -0.4, 2)),
    (G, "Gate 5", "", gate((-0.4, 2), (4.2, 1.6))),
    (G, "Bones 7", "", line(-1.6, -3.4, 2)),
    (15, "Hand 1", "", hand("Right")),
    (G, "Bones 8", "", line(-3, 2, 4)),
])

level(15, "two gates close together: the long dog must fit both", 20, [
    (0, "Bones 1", "A quick zigzag.", curve([-1.5, 1.5, -1.5, 0.5])),
    (13, "Gate 1", "", row((PIPE, -2.8), (BALL, 3.4))),
    (G, "Bones 2", "", line(0.6, 0.6, 1)),
    (G, "Squeeze 1", "Two gates four units apart, their doors offset: the long body spans both.",
     gate((0.5, 2.2)) + gate((0, 2.2), dz=4) + [(BONE, 0.25, 2)]),
    (G, "Bones 3", "", line(0.3, 0.3, 2)),
    (15, "Hand 1", "", hand("Right")),
    (G, "Bones 4", "", line(-3, 1, 3)),
    (G, "Gate 2", "", gate((-1, 2), (3.0, 2.4))),
    (G, "Bones 5", "", line(3, 2.9, 3)),
    (G, "Squeeze 2", "Again, further right.", gate((2.6, 2.2)) + gate((3.2, 2.2), dz=4) + [(BONE, 2.9, 2)]),
    (G, "Bones 6", "", line(3, 3, 3)),
    (15, "Tunnel 1", "", tunnel("BigRight", 5, bones=[3, 7])),
    (G, "Bones 7", "", line(1, 1, 3)),
    (12, "Gate 3", "", gate((1, 2.4), (-3.6, 2.0))),
])

level(16, "two tunnels back to back", 21, [
    (0, "Bones 1", "Right, then a step left.", line(2.4, 2.4, 3) + line(0.8, 0.8, 2, dz=7.5)),
    (13, "Gate 1", "", gate((0.8, 2.6), (-3.8, 1.8))),
    (G, "Bones 2", "", line(0.8, -0.4, 2)),
    (15, "Tunnel 1", "Two tunnels: out to the left...", tunnel("Left", 4, bones=[3])),
    (G, "Bones 3", "", line(-3.6, -2, 2)),
    (G, "Tunnel 2", "... and straight into the next, out to the right.", tunnel("Right", 4, bones=[3])),
    (8, "Gate 2", "A gate close after the exit: the door is left of the lane.", gate((1.2, 2), (-3, 2))),
    (G, "Bones 4", "", line(1.2, 2.4, 2)),
    (G, "Bones 5", "", line(-2, -2, 2)),
    (G, "Droppings 1", "", row((POOP, -0.6), (POOP, -3.6)) + row((POOP, 1.4), dz=3)),
    (G, "Bones 6", "", line(-2.2, -1.4, 4)),
    (G, "Gate 3", "", gate((0.6, 2.0))),
    (G, "Bones 7", "", line(0.6, 0.6, 2)),
    (15, "Hand 1", "", hand("Pet")),
    (G, "Bones 8", "", line(3, 3, 2)),
    (12, "Gate 4", "", gate((3.4, 2), kind=BALL)),
])

level(17, "a funnel of balls", 21, [
    (0, "Bones 1", "A slow slant to the right.", line(0, 3, 5)),
    (13, "Gate 1", "", gate((3, 2.4), (-1.6, 2.4))),
    (G, "Bones 2", "", line(3, 1.2, 2)),
    (G, "Funnel 1", "Balls narrow the track in three steps towards the middle.",
     gate((-1.2, 5.4), kind=BALL) + gate((-0.4, 3.6), kind=BALL, dz=6) + gate((0.2, 2.2), kind=BALL, dz=12)
     + [(BONE, 0.2, 12)]),
    (G, "Bones 3", "", line(0.2, 2, 2)),
    (15, "Tunnel 1", "", tunnel("BigLeft", 4, bones=[3])),
    (G, "Bones 4", "", line(-2, -2, 2)),
    (G, "Gate 2", "", gate((-2.6, 2.4), (1.8, 2.4))),
    (G, "Bones 5", "", line(1.8, 1.8, 2)),
    (G, "Droppings 1", "", row((POOP, 1.8), (POOP, -0.4)) + row((POOP, 3.6), dz=3) + curve([3], dz=6)),
    (G, "Bones 6", "", line(1.8, -0.6, 2)),
    (15, "Hand 1", "", hand("Right")),
    (G, "Bones 7", "", line(-3, -1, 3)),
    (G, "Funnel 2", "A second funnel, opening to the right.",
     gate((0, 3.6), kind=BALL) + gate((0.6, 2.2), kind=BALL, dz=7)),
    (G, "Bones 8", "", line(1.4, 1.4, 3)),
])

level(18, "a hand on each side, one after the other", 22, [
    (0, "Bones 1", "The centre, then two steps left.", line(0, 0, 2) + line(-1.6, -3, 3, dz=5)),
    (13, "Gate 1", "", gate((-2.8, 2.2), (2.2, 2.2))),
    (G, "Bones 2", "", line(2.2, 2.2, 2)),
    (G, "Gate 2", "", gate((1.2, 2.2), kind=PIPE)),
    (G, "Bones 3", "", line(1.2, 0, 2)),
    (15, "Hand 1", "A hand on the left side...", hand("Right")),
    (8, "Hand 2", "... then one on the right: the dog is carried across.", hand("Left")),
    (G, "Bones 4", "", line(3, 1, 2)),
    (G, "Gate 3", "", gate((1, 2), (-3.6, 1.8))),
    (G, "Bones 5", "", line(1, 1, 2)),
    (G, "Droppings 1", "", row((POOP, 1), (POOP, -1.2)) + row((POOP, 3.2), dz=3)),
    (G, "Bones 6", "", line(-0.8, -3, 3)),
    (15, "Tunnel 1", "", tunnel("Right", 5, bones=[3, 7])),
    (G, "Bones 7", "", line(3.6, 2, 3)),
    (G, "Gate 4", "", gate((2, 2.0), (-2.2, 2.0))),
    (G, "Bones 8", "", line(-2.2, -2.2, 3)),
    (12, "Gate 5", "", gate((-1.4, 2.0), kind=BALL)),
])

level(19, "the gauntlet: a slalom with bones in its doors", 22, [
    (0, "Bones 1", "A long line down the left.", line(-2, -2, 5)),
    (13, "Gate 1", "", gate((-2, 2.4), (2.8, 2))),
    (G, "Bones 2", "", line(-2, 0, 2)),
    (G, "Gauntlet 1", "Hydrant walls with one door each, a bone in every door.",
     gate((0.5, 2.2)) + [(BONE, 0.5, 0)] + gate((0, 2.2), dz=9) + [(BONE, 0, 9)]
     + gate((0.5, 2.2), dz=18) + [(BONE, 0.5, 18)]),
    (G, "Bones 3", "", line(1.6, 3.2, 2)),
    (15, "Tunnel 1", "", tunnel("BigLeft", 4, bones=[3])),
    (G, "Bones 4", "", line(0, -2, 2)),
    (G, "Gate 2", "", gate((-2, 2.0), (3, 2.0))),
    (G, "Bones 5", "", line(-2, -2, 3)),
    (15, "Hand 1", "", hand("Right")),
    (G, "Bones 6", "", line(-3, -0.6, 3)),
    (G, "Gauntlet 2", "A faster gauntlet of balls.",
     gate((-0.2, 2.4), kind=BALL) + gate((0.4, 2.4), kind=BALL, dz=9) + gate((-0.2, 2.4), kind=BALL, dz=18)),
    (G, "Bones 7", "", line(-0.8, -0.8, 3)),
    (12, "Gate 3", "", gate((-3.6, 2.0), (0.1, 2.2))),
])

level(20, "the grand tour: every piece, and a last staircase of gates", 23, [
    (0, "Bones 1", "A wide S through the whole track.", curve([-3, -2, -1, 0, 1, 1.5])),
    (13, "Gate 1", "", gate((1.5, 2.2), (-3.4, 2)) + [(BONE, 1.5, 0)]),
    (G, "Bones 2", "", line(1.5, 1.5, 3)),
    (15, "Tunnel 1", "", tunnel("Right", 4, bones=[3])),
    (G, "Gate 2", "", gate((3.6, 2.2), (-0.6, 2))),
    (G, "Bones 3", "", line(3.2, 1.2, 3)),
    (G, "Slalom 1", "", gate((0.6, 2.2)) + gate((0, 2.2), dz=9)),
    (G, "Bones 4", "", line(-1, -3, 3)),
    (15, "Hand 1", "", hand("Right")),
    (G, "Bones 5", "", line(-3, 0, 3)),
    (G, "Droppings 1", "", row((POOP, 0), (POOP, -2.2)) + row((POOP, 2), dz=3) + curve([1], dz=0)),
    (G, "Bones 6", "", line(0.7, 0.7, 3)),
    (G, "Staircase 1", "The staircase: three gates whose doors step right, a narrow channel for the long dog.",
     gate((0.4, 2.2)) + gate((0.75, 2.2), dz=9) + gate((1.1, 2.2), dz=18)),
    (G, "Bones 7", "", line(3, 2, 2)),
])


# ------------------------------------------------------------------ layout
def extent(kind, dz):
    return dz - HALF_Z[kind], dz + HALF_Z[kind]


def piece_obj(kind, x, z, name):
    y = 1 if kind == BALL else 0
    return {"template": TEMPLATE[kind], "name": name, "position": [num(x), y, num(z)]}


class Counter:
    def __init__(self):
        self.n = {}

    def __call__(self, what):
        self.n[what] = self.n.get(what, 0) + 1
        return f"{what} {self.n[what]}"


def tunnel_children(t, names):
    kids, pieces = [], t.args["pieces"]
    kids.append({"template": "templates/tunnel/Entry", "name": names("Tunnel Mouth"), "position": [0, 0, 0]})
    for i in range(pieces):
        kids.append({"template": "templates/tunnel/Tunnel", "name": names("Tunnel Piece"), "position": [0, 0, 2 + 2 * i]})
        if i % 2 == 0 and i + 1 < pieces:
            kids.append({"template": "templates/tunnel/OuterRing", "name": names("Ring"), "position": [0, 0, 3 + 2 * i]})
    for dz in t.args["bones"]:
        kids.append(piece_obj(BONE, 0, dz, names("Bone")))
    wall_z = 2 * pieces + 2
    wall_t, side_t, side_x = EXITS[t.args["exit"]]
    kids.append({"template": "templates/tunnel/" + wall_t, "name": names(wall_t), "position": [0, 0, wall_z]})
    for kind, x, dz in t.args["after"]:
        kids.append(piece_obj(kind, x, wall_z + dz, names(kind)))
    kids.append({"template": "templates/tunnel/" + side_t, "name": names(side_t),
                 "position": [side_x, 0, wall_z + 4], "scale": [1, 1, 8]})
    kids.append({"template": "templates/tunnel/TunnelExit", "name": names("TunnelExit"), "position": [0, 0, wall_z + 9]})
    return kids, (-0.5, wall_z + 9.5)


def layout(lv):
    """The level's sections as objects along +z, and facts for the summary."""
    names = Counter()
    out, z, end = [], None, None
    facts = dict(bones=0, hazards={k: 0 for k in HAZARDS}, hands=0, tunnels=0, first_hazard=None,
                 rows=[])
    for gap, name, note, sec in lv["sections"]:
        if isinstance(sec, Special):
            if sec.kind == "hand":
                kids = [{"template": HAND_KINDS[sec.args["side"]], "name": names("Hand" + sec.args["side"]),
                         "position": [0, 0, 0]}]
                span = (-2.5, 2.5)
                facts["hands"] += 1
            else:
                kids, span = tunnel_children(sec, names)
                facts["tunnels"] += 1
                facts["bones"] += len(sec.args["bones"]) + len(sec.args["after"])
        else:
            kids = []
            for kind, x, dz in sec:
                kids.append(piece_obj(kind, x, dz, names(kind)))
            span = (min(extent(k, dz)[0] for k, _, dz in sec), max(extent(k, dz)[1] for k, _, dz in sec))
        z = lv["first_z"] - span[0] if z is None else end + gap - span[0]
        end = z + span[1]
        if not isinstance(sec, Special):
            for kind, x, dz in sec:
                if kind == BONE:
                    facts["bones"] += 1
                else:
                    facts["hazards"][kind] += 1
                    hz = z + dz - HALF_Z[kind]
                    if facts["first_hazard"] is None or hz < facts["first_hazard"]:
                        facts["first_hazard"] = hz
        out.append((note, {"name": name, "position": [0, 0, num(z)], "children": kids}))
    finish = num(end + lv["finish_gap"])
    if facts["first_hazard"] is not None and facts["first_hazard"] < FIRST_HAZARD:
        # the first hazard no sooner than four seconds in: slide the whole level on
        return layout(dict(lv, first_z=lv["first_z"] + FIRST_HAZARD - facts["first_hazard"]))
    return out, finish, facts


# ------------------------------------------------------------------ the track and scenery
def track(n, finish, points):
    rnd = random.Random(1000 + n)
    road0, road_len = -30, finish + 70 + 30
    kids = [
        {"template": "templates/track/Grass", "name": "Grass", "position": [0, 0, -50], "scale": [1, 1, num(road_len + 40)]},
        {"template": "templates/track/Road", "name": "Road", "position": [0, 0, road0], "scale": [1, 1, num(road_len)]},
        {"template": "templates/track/Edge", "name": "Edge Left", "position": [-5.8, 0, road0], "scale": [1, 1, num(road_len)]},
        {"template": "templates/track/Edge", "name": "Edge Right", "position": [5.8, 0, road0], "scale": [1, 1, num(road_len)]},
    ]
    names = Counter()
    far = finish + 60
    for side in (-1, 1):
        z = -20 + rnd.uniform(0, 15)
        while z < far:  # fence runs of two or three pieces, gaps between them
            for _ in range(rnd.choice((2, 3))):
                if z < far:
                    kids.append({"template": "templates/track/Fence",
                                 "position": [7.4 * side, 0, near(z)]})
                z += 10
            z += rnd.uniform(35, 60)
    for side in (-1, 1):
        z = -30 + rnd.uniform(0, 6)
        while z < far + 20:  # trees: a near row and a far one
            x = side * rnd.uniform(11, 15) if rnd.random() < 0.6 else side * rnd.uniform(16, 27)
            # clear of the tower and the end camera beside the track
            if not (finish - 8 < z < finish + 30 and side > 0 and abs(x) < 20):
                s = round(rnd.uniform(0.8, 1.25), 1)
                kids.append({"template": "templates/track/Tree",
                             "position": [near(x), 0, near(z)], "rotation": {"euler": [0, rnd.randrange(360), 0]},
                             "scale": [num(s), num(s * rnd.uniform(0.9, 1.15)), num(s)]})
            z += rnd.uniform(5, 10)
    for side in (-1, 1):
        z = -30 + rnd.uniform(0, 20)
        while z < far:
            s = rnd.uniform(0.8, 1.2)
            kids.append({"template": "templates/track/Bush",
                         "position": [near(side * rnd.uniform(8.4, 9.4)), 0, near(z)],
                         "rotation": {"euler": [0, rnd.randrange(360), 0]}, "scale": [num(s), num(s), num(s)]})
            z += rnd.uniform(8, 45)
    z, side = rnd.uniform(-10, 20), rnd.choice((-1, 1))
    while z < far + 40:
        kids.append({"template": "templates/track/Hill",
                     "position": [near(side * rnd.uniform(48, 66)), 0, near(z)],
                     "scale": [near(rnd.uniform(42, 66)), near(rnd.uniform(14, 21)), near(rnd.uniform(35, 60))]})
        z += rnd.uniform(40, 60)
        side = side if rnd.random() < 0.35 else -side
    kids.append({"template": f"templates/towers/Tower{points}", "name": "Tower", "position": [0, 0, finish]})
    return {"name": "Track", "children": kids}


# ------------------------------------------------------------------ towers
def load(path):
    with open(path) as f:
        return json.loads("".join(l for l in f if not l.lstrip().startswith("//")))


def tower(points):
    """The finish rig's tower with `points` markers and points - 1 confetti bursts. Up to ten
    markers they stand 1.2 apart, as in the rig; a taller count squeezes them (their steps
    thinner, their hearts smaller) into the same height, so the end camera frames every tower
    alike."""
    rig = load(os.path.join(CONTENT, "templates/Finish.json"))
    base_tower = next(c for c in rig["children"] if c["name"] == "Tower")
    base_confetti = next(c for c in rig["children"] if c["name"] == "Confetti")
    base_points = base_tower["children"]
    y0 = base_points[0]["position"][1]
    rise = base_points[1]["position"][1] - y0
    top = base_points[-1]["position"][1]
    step = min(rise, (top - y0) / (points - 1))
    steps = []
    for i in range(points):
        p = copy.deepcopy(base_points[0] if i == 0 else base_points[1 + (i - 1) % (len(base_points) - 1)])
        p["name"] = f"Point {i}"
        p["position"] = [0, num(y0 + step * i), 0]
        if step < rise:  # thinner steps, and markers small enough not to touch
            for c in p["children"]:
                if c["name"] == "Step":
                    c["scale"] = [1, num(step / rise), 1]
                elif c["name"] == "Marker":
                    c["scale"] = [num(v * max(0.55, step / rise)) for v in c["scale"]]
        steps.append(p)
    burst = base_confetti["children"]
    lift = burst[0]["position"][1] - (base_points[1]["position"][1] + base_tower["position"][1] * 0)
    confetti = []
    for i in range(1, points):
        c = copy.deepcopy(burst[(i - 1) % len(burst)])
        c["name"] = f"Confetti {i}"
        c["position"] = [0, num(y0 + step * i + lift), c["position"][2]]
        confetti.append(c)
    return {"name": "Tower", "children": [
        {"name": "Steps", "position": base_tower["position"], "children": steps},
        {"name": "Confetti", "position": base_confetti["position"], "children": confetti}]}


# ------------------------------------------------------------------ writing
def dump(obj):
    return json.dumps(obj, separators=(", ", ": "))


def level_text(lv):
    sections, finish, facts = layout(lv)
    lines = [f"// Level {lv['n']}: {lv['introduces']}. Written by scripts/levels.py: edit the list there.",
             f'{{"name": "Level {lv["n"]}", "children": [',
             " // The track: road, kerbs, field and scenery from behind the start to past the finish,",
             f" // and the finish tower of {lv['points']} markers.",
             " " + dump(track(lv["n"], finish, lv["points"])).replace(', {"template"', ',\n  {"template"') + ","]
    for note, obj in sections:
        if note:
            lines.append(" // " + note)
        lines.append(" " + dump(obj) + ",")
    lines.append(" // The scene's finish rig (the Final gate, the end figure) is moved here.")
    lines.append(" " + dump({"name": "Finish", "position": [0, 0, finish]}))
    lines.append("]}")
    return "\n".join(lines) + "\n", finish, facts


def tower_text(points):
    return (f"// A finish tower of {points} markers (Point 0 at its foot) and {points - 1} confetti bursts.\n"
            "// Written by scripts/levels.py from the finish rig's own tower.\n" + dump(tower(points)) + "\n")


# Whether the Level asset carries the designer's note of what the level introduces.
ASSET_INTRODUCES = True


def asset_text(lv):
    asset = {"type": "Level", "levelTemplate": {"template": f"templates/levels/Level{lv['n']}"},
             "skybox": {"asset": f"materials/{lv['sky']}"}}
    if ASSET_INTRODUCES:
        asset["introduces"] = lv["introduces"]
    return dump(asset) + "\n"


def outputs():
    files = {}
    for lv in LEVELS:
        text, finish, facts = level_text(lv)
        lv["finish"], lv["facts"] = finish, facts
        files[f"templates/levels/Level{lv['n']}.json"] = text
        files[f"Levels/{lv['n']}.json"] = asset_text(lv)
    for p in sorted({lv["points"] for lv in LEVELS}):
        files[f"templates/towers/Tower{p}.json"] = tower_text(p)
    game = open(os.path.join(CONTENT, "scenes/game.json")).read()
    files["scenes/game.json"] = re.sub(r'"levelCount": \d+', f'"levelCount": {len(LEVELS)}', game)
    return files


LATERAL = 8.0   # units/s sideways a player manages comfortably (the steering does more)
CLEAR = 0.45 + 0.2  # the dog's half-width and a little room, from a hazard's edge


def comfort(lv):
    """Where the level asks more than a comfortable run gives: a row whose door the dog cannot
    reach from the last row's door. The dog's collider is one box at its back rig's x, as long
    as the dog (3 units and one per bone): while any row lies alongside the body it cannot move
    sideways past it, so rows closer than the body share a door, and a move between doors
    needs the stretch between the tail leaving one row and the head meeting the next."""
    sections, finish, facts = layout(lv)
    pieces, resets = [], []
    for _, sec in sections:
        z0 = sec["position"][2]
        for k in sec["children"]:
            t, x, z = k["template"], k["position"][0], z0 + k["position"][2]
            kind = next((n for n, tp in TEMPLATE.items() if tp == t), None)
            if kind:
                pieces.append((kind, x, z))
            elif "hands/" in t:
                resets.append((z + 2.5, HAND_HOLD[t.split("Hand")[-1]], 0))
            elif t.endswith("TunnelExit"):
                wall = next(c for c in sec["children"] if "TunnelWall" in c["template"])["template"]
                lane = {"TunnelWallLeft": (-5, -2.5), "TunnelWallRight": (2.5, 5),
                        "TunnelWallBigLeft": (-5, 0.5), "TunnelWallBigRight": (-0.5, 5)}[wall.split("/")[-1]]
                resets.append((z, lane, 1))
    hazards = sorted((p for p in pieces if p[0] != BONE), key=lambda p: p[2])
    rows = []
    for p in hazards:
        if rows and p[2] - rows[-1][-1][2] < 1.5:
            rows[-1].append(p)
        else:
            rows.append([p])
    bones_before = lambda z: sum(1 for k, _, bz in pieces if k == BONE and bz < z)
    allowed_prev, z_prev, notes = [(-5.0, 5.0)], -10.0, []
    for r in rows:
        z = min(p[2] - HALF_Z[p[0]] for p in r)
        length = 3 + bones_before(z)
        for rz, lane, front in resets:
            if z_prev < rz < z:
                allowed_prev = [lane] if isinstance(lane, tuple) else [(lane, lane)]
                # a hand lets go when the tail leaves it, a tunnel's exit when the head meets it
                z_prev = rz - length * front
        budget = max(0.0, (z - z_prev - length) / 10.0) * LATERAL
        reach = [(a - budget, b + budget) for a, b in allowed_prev]
        free, x = [], -5.0
        for a, b in sorted((px - HALF_X[k] - CLEAR + 0.45, px + HALF_X[k] + CLEAR - 0.45) for k, px, _ in r):
            if a > x:
                free.append((x, a))
            x = max(x, b)
        free.append((x, 5.0))
        # the dog's centre must keep CLEAR from each edge; the kerb leaves it 0.45
        doors = [(a + (CLEAR if a > -5 else 0.45), b - (CLEAR if b < 5 else 0.45)) for a, b in free]
        doors = [(a, b) for a, b in doors if b >= a]
        ok = [(max(a, c), min(b, d)) for a, b in reach for c, d in doors if min(b, d) >= max(a, c)]
        if not ok:
            notes.append(f"row at z {z:.0f} (dog {length} long): no door within reach "
                         f"({', '.join(f'{a:.1f}..{b:.1f}' for a, b in doors)})")
            ok = doors
        allowed_prev, z_prev = ok, max(p[2] + HALF_Z[p[0]] for p in r)
    return notes


def summary():
    print("level  length  bones  P  spare  first hazard  hazards")
    for lv in LEVELS:
        f = lv["facts"]
        print(f"{lv['n']:5}  {lv['finish']:6.1f}  {f['bones']:5}  {lv['points']:2}  {f['bones'] - lv['points'] + 1:5}"
              f"  {f['first_hazard']:12.1f}  {f['hazards']} hands {f['hands']} tunnels {f['tunnels']}")
        for note in comfort(lv):
            print("       " + note)


def repeats():
    """Levels that share an opening (their first two sections) or an ending (their last two)."""
    def shape(sections):
        return repr([sec if not isinstance(sec, Special) else (sec.kind, sorted(sec.args.items()))
                     for _, _, _, sec in sections])
    seen, out = {}, []
    for lv in LEVELS:
        for what, part in (("opening", lv["sections"][:2]), ("ending", lv["sections"][-2:])):
            key = (what, shape(part))
            if key in seen:
                out.append(f"levels {seen[key]} and {lv['n']} share their {what}")
            seen.setdefault(key, lv["n"])
    return out


def main():
    if repeats():
        sys.exit("levels: " + "; ".join(repeats()))
    files = outputs()
    if "--check" in sys.argv:
        stale = [p for p, t in files.items()
                 if not os.path.exists(os.path.join(CONTENT, p)) or open(os.path.join(CONTENT, p)).read() != t]
        if stale:
            print("levels: out of date (run scripts/levels.py): " + ", ".join(stale))
            sys.exit(1)
        print(f"levels: {len(LEVELS)} levels up to date")
        return
    if "--summary" in sys.argv:
        summary()
        return
    os.makedirs(os.path.join(CONTENT, "templates/towers"), exist_ok=True)
    for p, t in files.items():
        with open(os.path.join(CONTENT, p), "w") as f:
            f.write(t)
    for stale in os.listdir(os.path.join(CONTENT, "Levels")):
        if stale.endswith(".json") and int(stale[:-5]) > len(LEVELS):
            os.remove(os.path.join(CONTENT, "Levels", stale))
    for stale in os.listdir(os.path.join(CONTENT, "templates/towers")):
        if "templates/towers/" + stale not in files:
            os.remove(os.path.join(CONTENT, "templates/towers", stale))
    summary()


main()
