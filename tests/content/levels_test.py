#!/usr/bin/env python3
"""Lint of the level templates: every level named by a Level asset follows the level grammar.

A level template is the track, then its sections (one child object each: a bone line, a gate,
droppings, a tunnel, a hand), then an empty object named "Finish". The rules:

  finish    the Finish marker is the last child, empty, on the centre line, beyond every piece
  track     the road runs from behind the start to past the finish tower
  spacing   8 to 15 units between sections (and before the finish), none overlapping
  ghost     an obstacle leaves ghost time x run speed + 5 units before the next hand, tunnel
            mouth, tunnel wall, tunnel exit or the finish (the dog's collider is off that long)
  hand      the hand stands on the side where it holds the dog, its volume spans the track,
            and the lane it snaps the dog into is clear of obstacles and droppings for as long
            as the longest dog that can arrive there is in it (from its tail on arrival to its
            head when the tail leaves the hand)
  tunnel    mouth, pieces at the mouth's x, one wall trigger, side walls that match its exit,
            exit, in that order; the mouth spans the track and its lane is clear like a hand's
  inside    every piece stands inside the track's walkable half-width
  lane      every row of obstacles leaves an open lane the dog fits through
  bones     enough bones to climb the whole tower, and more bones than droppings
  tower     a level's own tower (the Track's "Tower": "Steps" and "Confetti") has P >= 2 markers
            and at least P - 1 confetti bursts; the bones rule counts its markers

Footprints come from the pieces' own templates (their colliders, scaled), the run numbers from
the dog and finish templates. The broken fixtures at the end show that each rule catches its
fault; then every shipped level is checked.

usage: levels_test.py CONTENT_DIR
"""
import glob
import json
import os
import sys

content = sys.argv[1]
HALF = 5.0          # the walkable half-width: the back rig's limits on the open track
EXIT_HALF = 5.3     # the side exits reach a little further out
GAP = (8.0, 15.0)   # between sections
SLACK = 0.1         # a piece's collider may be resized a little without moving every level
LANE_MIN = 1.0      # free room for the dog's centre through a row of obstacles

OBSTACLES = {"templates/Ball", "templates/Hydrant", "templates/Pipe"}
HANDS = {"templates/hands/HandRight": -3.2, "templates/hands/HandLeft": 3.2,
         "templates/hands/HandPet": 3.2}   # where each kind holds the dog
WALLS = {  # wall trigger -> the side wall that bounds its exit lane, that wall's face towards the
           # lane (its lowest or highest x) and where that face may stand
    "templates/tunnel/TunnelWallLeft": ("templates/tunnel/SideWallRight", "min", (-2.5, -1.0)),
    "templates/tunnel/TunnelWallRight": ("templates/tunnel/SideWallLeft", "max", (1.0, 2.5)),
    "templates/tunnel/TunnelWallBigLeft": ("templates/tunnel/SideWallRight", "min", (0.5, 2.0)),
    "templates/tunnel/TunnelWallBigRight": ("templates/tunnel/SideWallLeft", "max", (-2.0, -0.5)),
}
MOUTH, PIECE, RING, EXIT = ("templates/tunnel/" + n for n in ("Entry", "Tunnel", "OuterRing", "TunnelExit"))
BONE, POOP = "templates/Bone", "templates/Poop"


def load(path):
    with open(path) as f:
        return json.loads("".join(l for l in f if not l.lstrip().startswith("//")))


_templates = {}


def template(path):
    if path not in _templates:
        _templates[path] = load(os.path.join(content, path + ".json"))
    return _templates[path]


def component(obj, kind):
    return next((c for c in obj.get("components", []) if c.get("type") == kind), None)


def run_numbers():
    dog = template("templates/Dog")
    speed = component(dog, "PlayerMovement")["_moveSpeed"]
    ghost = component(dog, "UISettings").get("ghostTime", 1.0)
    start = component(dog, "DogParts")["startScaleZ"]
    half = component(next(c for c in dog["children"] if c["name"] == "Collider"), "BoxCollider")["size"][0] / 2
    points = len(component(template("templates/Finish"), "EndBehaviours")["pointPositions"])
    return ghost * speed + 5.0, start, half, points


class Piece:
    """A template copy in a level, in world units: its template, x, z and the x/z extent of its
    collider (the copy's own collider entry, if it has one, replaces the template's)."""

    def __init__(self, obj, x, z, sx, sz):
        self.template, self.name = obj.get("template"), obj.get("name", "?")
        self.x, self.z = x, z
        self.rotated = "rotation" in obj
        shape = {"center": [0, 0, 0], "size": [1, 1, 1]}
        for source in (template(self.template), obj):
            box = component(source, "BoxCollider")
            sphere = component(source, "SphereCollider")
            if box:
                shape = {"center": box.get("center", shape["center"]), "size": box.get("size", shape["size"])}
            elif sphere:
                d = 2 * sphere.get("radius", 0.5)
                shape = {"center": sphere.get("center", [0, 0, 0]), "size": [d, d, d]}
        cx, cz = x + shape["center"][0] * sx, z + shape["center"][2] * sz
        hx, hz = abs(shape["size"][0] * sx) / 2, abs(shape["size"][2] * sz) / 2
        self.x0, self.x1, self.z0, self.z1 = cx - hx, cx + hx, cz - hz, cz + hz
        figure = next((c for c in template(self.template).get("children", []) if c.get("name") == "Hand"), None)
        self.figure_x = x + figure["position"][0] * sx if figure else None

    def covers(self, half):
        return self.x0 <= -half and self.x1 >= half

    def __repr__(self):
        return f"{self.name} at z {self.z:g}"


def pieces_of(obj, x=0.0, z=0.0, sx=1.0, sz=1.0, rotated=False):
    """Every template copy under `obj` (which is at x, z with scale sx, sz), in world units."""
    p = obj.get("position", [0, 0, 0])
    s = obj.get("scale", [1, 1, 1])
    x, z = x + p[0] * sx, z + p[2] * sz
    sx, sz = sx * s[0], sz * s[2]
    out = []
    if "template" in obj:
        piece = Piece(obj, x, z, sx, sz)
        piece.rotated = piece.rotated or rotated
        out.append(piece)
    for child in obj.get("children", []):
        out += pieces_of(child, x, z, sx, sz, rotated or "rotation" in obj)
    return out


def level_tower(level):
    """The markers and confetti bursts of the level's own tower (the Track's "Tower", a template
    with "Steps" and "Confetti"), or None when the level uses the finish rig's tower."""
    track = next((c for c in level.get("children", []) if c.get("name") == "Track"), {})
    tower = next((c for c in track.get("children", []) if c.get("name") == "Tower"), None)
    if tower is None:
        return None
    kids = {c.get("name"): c.get("children", []) for c in template(tower["template"]).get("children", [])}
    return len(kids.get("Steps", [])), len(kids.get("Confetti", []))


def check_level(level):
    """The grammar's faults in one level template (a parsed JSON object), as (rule, text) pairs."""
    clear, start_length, dog_half, points = run_numbers()
    errors = []

    def fault(rule, text):
        errors.append((rule, text))

    own = level_tower(level)
    if own is not None:
        points, bursts = own
        if points < 2 or bursts < points - 1:
            fault("tower", f"a tower of {points} markers with {bursts} confetti bursts (want P - 1)")

    children = level.get("children", [])
    if not children or children[-1].get("name") != "Finish":
        fault("finish", "the last child is not the Finish marker")
        return errors
    marker = children[-1]
    if "template" in marker or marker.get("components") or marker.get("children"):
        fault("finish", "the Finish marker is not an empty object")
    finish_z = marker.get("position", [0, 0, 0])[2]
    if marker.get("position", [0, 0, 0])[0] != 0:
        fault("finish", "the Finish marker is off the centre line")

    track = next((c for c in children if c.get("name") == "Track"), {})
    roads = [(r.get("position", [0, 0, 0])[2], r.get("position", [0, 0, 0])[2] + r.get("scale", [1, 1, 1])[2])
             for r in track.get("children", []) if r.get("template") == "templates/track/Road"]
    if not roads or min(a for a, _ in roads) > -10 or max(b for _, b in roads) < finish_z + 20:
        fault("track", "the road does not run from behind the start to past the finish tower")

    sections = []
    for child in children[:-1]:
        if child.get("name") == "Track":
            continue
        ps = pieces_of(child)
        if ps:
            sections.append((child.get("name", "?"), ps))
    pieces = sorted((p for _, ps in sections for p in ps), key=lambda p: p.z0)
    if any(p.z1 > finish_z for p in pieces):
        fault("finish", "pieces stand beyond the Finish marker")

    # spacing
    spans = sorted((min(p.z0 for p in ps), max(p.z1 for p in ps), name) for name, ps in sections)
    spans.append((finish_z, finish_z, "Finish"))
    for (a0, a1, a), (b0, b1, b) in zip(spans, spans[1:]):
        if not GAP[0] - SLACK <= b0 - a1 <= GAP[1] + SLACK:
            fault("spacing", f"{b0 - a1:g} units from {a} to {b} (want {GAP[0]:g} to {GAP[1]:g})")

    # ghost time after obstacles
    sensitive = [(p.z0, repr(p)) for p in pieces if p.template in HANDS or p.template in (MOUTH, EXIT)
                 or p.template in WALLS] + [(finish_z, "the finish")]
    for o in (p for p in pieces if p.template in OBSTACLES):
        for z, what in sensitive:
            if o.z < z < o.z + clear:
                fault("ghost", f"{what} is {z - o.z:g} units after {o!r} (want {clear:g})")

    def longest_dog(z):
        return start_length + sum(1 for p in pieces if p.template == BONE and p.z1 <= z)

    def snap_lane_clear(rule, snap, x, held):
        # The dog's collider is one box at the back rig's x, as long as the dog: snapped sideways,
        # all of it lands in the lane; a hand holds it there until its tail has left the volume.
        length = longest_dog(snap.z0)
        for h in pieces:
            if (h.template in OBSTACLES or h.template == POOP) and h.z1 > snap.z0 - length \
                    and h.z0 < snap.z1 + (length if held else 0) and h.x0 - dog_half < x < h.x1 + dog_half:
                fault(rule, f"{h!r} is in the lane {snap!r} snaps the dog into (x {x:g})")

    # hands
    for h in (p for p in pieces if p.template in HANDS):
        hold = HANDS[h.template]
        if h.figure_x is None or (h.figure_x < 0) != (hold < 0):
            fault("hand", f"{h!r} stands on the side away from where it holds the dog")
        if not h.covers(HALF):
            fault("hand", f"{h!r}: its volume does not span the track, the dog can miss it")
        snap_lane_clear("hand", h, hold, True)

    # tunnels
    for name, ps in sections:
        mouths = [p for p in ps if p.template == MOUTH]
        if not mouths:
            continue
        ps = sorted(ps, key=lambda p: p.z)
        mouth = mouths[0]
        walls = [p for p in ps if p.template in WALLS]
        exits = [p for p in ps if p.template == EXIT]
        tubes = [p for p in ps if p.template == PIECE]
        if len(mouths) != 1 or len(walls) != 1 or len(exits) != 1 or not tubes:
            fault("tunnel", f"{name}: wants one mouth, pieces, one wall trigger and one exit")
            continue
        wall, exit_ = walls[0], exits[0]
        side, face, (lo, hi) = WALLS[wall.template]
        sides = [p for p in ps if p.template.startswith("templates/tunnel/SideWall")]
        if not mouth.z < min(p.z for p in tubes) <= max(p.z for p in tubes) < wall.z < exit_.z:
            fault("tunnel", f"{name}: not in the order mouth, pieces, wall trigger, exit")
        if any(abs(p.x - mouth.x) > 1e-6 for p in tubes + [p for p in ps if p.template == RING]):
            fault("tunnel", f"{name}: pieces off the mouth's x, where the dog is snapped")
        if not sides:
            fault("tunnel", f"{name}: no side walls along the exit")
        for s in sides:
            inner = s.x0 if face == "min" else s.x1
            if s.template != side or not lo <= inner <= hi:
                fault("tunnel", f"{name}: {s.name} does not match the exit of {wall.name}")
            if s.z0 < wall.z - 1 or s.z1 > exit_.z + 1:
                fault("tunnel", f"{name}: {s.name} runs outside the stretch from wall trigger to exit")
        if any(p.template in OBSTACLES or p.template == POOP or p.template in HANDS for p in ps):
            fault("tunnel", f"{name}: hazards inside the tunnel section")
        if not mouth.covers(HALF):
            fault("tunnel", f"{name}: the mouth does not span the track, the dog can miss it")
        if not (wall.covers(EXIT_HALF) and exit_.covers(EXIT_HALF)):
            fault("tunnel", f"{name}: the wall trigger or exit does not span the track")
        snap_lane_clear("tunnel", mouth, mouth.x, False)

    # inside the track
    spanning = set(HANDS) | set(WALLS) | {MOUTH, EXIT}
    for p in pieces:
        if p.template not in spanning and (p.x0 < -HALF - 1e-6 or p.x1 > HALF + 1e-6):
            fault("inside", f"{p!r} reaches outside the track (x {p.x0:g} to {p.x1:g})")
        if p.rotated:
            fault("inside", f"{p!r} is turned; pieces stand square to the track")

    # open lanes through rows of obstacles
    obstacles = sorted((p for p in pieces if p.template in OBSTACLES), key=lambda p: p.z0)
    rows = []
    for o in obstacles:
        if rows and o.z0 < max(q.z1 for q in rows[-1]) + 1.0:
            rows[-1].append(o)
        else:
            rows.append([o])
    for row in rows:
        edge, room = -HALF, 0.0
        for a, b in sorted((q.x0 - dog_half, q.x1 + dog_half) for q in row):
            room = max(room, a - edge)
            edge = max(edge, b)
        room = max(room, HALF - edge)
        if room < LANE_MIN:
            fault("lane", f"the row at {row[0]!r} leaves {room:.2f} units for the dog (want {LANE_MIN:g})")

    bones = sum(1 for p in pieces if p.template == BONE)
    droppings = sum(1 for p in pieces if p.template == POOP)
    if bones < points or bones <= droppings:
        fault("bones", f"{bones} bones, {droppings} droppings, a tower of {points} steps")
    return errors


# ------------------------------------------------------------------ broken fixtures
def piece(tpl, x, z, **more):
    o = {"template": tpl, "name": tpl.split("/")[-1], "position": [x, 1 if tpl == "templates/Ball" else 0, z]}
    o.update(more)
    return o


def fixture():
    """A small sound level: bones, a gate, bones, a hand, a tunnel with a left exit, a dropping."""
    sections = [
        ("Bones", 12, [piece(BONE, 0, z) for z in (0, 2.5, 5, 7.5, 10)]),
        ("Gate", 32, [piece("templates/Hydrant", -2, 0), piece("templates/Ball", 2.5, 0)]),
        ("Bones 2", 42, [piece(BONE, -2.8, z) for z in (0, 2.5, 5, 7.5, 10)]),
        ("Hand", 65, [piece("templates/hands/HandRight", 0, 0)]),
        ("Tunnel", 80, [piece(MOUTH, 0, 0), piece(PIECE, 0, 2), piece(RING, 0, 3), piece(PIECE, 0, 4),
                        piece("templates/tunnel/TunnelWallLeft", 0, 6),
                        piece("templates/tunnel/SideWallRight", -1.5, 10, scale=[1, 1, 8]),
                        piece(EXIT, 0, 15)]),
        ("Droppings", 106, [piece(POOP, 2, 0)]),
    ]
    kids = [{"name": n, "position": [0, 0, z], "children": c} for n, z, c in sections]
    track = {"name": "Track", "children": [piece("templates/track/Road", 0, -20, scale=[1, 1, 180])]}
    return {"name": "Fixture", "children": [track] + kids + [{"name": "Finish", "position": [0, 0, 120]}]}


def section(level, name):
    return next(c for c in level["children"] if c["name"] == name)


def kids(level, name):
    return section(level, name)["children"]


def move(level, name, z):
    section(level, name)["position"][2] = z


BROKEN = [
    # (rule that catches it, the fault, how the sound fixture is broken)
    ("finish", "the marker is not the last child", lambda l: l["children"].append(l["children"].pop(-2))),
    ("finish", "a piece past the finish", lambda l: kids(l, "Droppings").append(piece(POOP, 0, 20))),
    ("track", "a road that stops short of the finish tower",
     lambda l: section(l, "Track")["children"][0].update(scale=[1, 1, 150])),
    ("spacing", "a section too soon after the last", lambda l: move(l, "Bones 2", 36)),
    ("spacing", "a long empty stretch", lambda l: section(l, "Finish")["position"].__setitem__(2, 140)),
    ("ghost", "a hand too soon after a gate", lambda l: move(l, "Gate", 50)),
    ("ghost", "the finish too soon after an obstacle",
     lambda l: kids(l, "Droppings").append(piece("templates/Pipe", -2, 0))),
    ("hand", "a Right hand mirrored onto the right side", lambda l: kids(l, "Hand")[0].update(scale=[-1, 1, 1])),
    ("hand", "a hand off the centre line, its volume short of the track",
     lambda l: kids(l, "Hand")[0].update(position=[3, 0, 0])),
    ("hand", "a dropping in the lane the hand holds the dog in",
     lambda l: kids(l, "Bones 2").append(piece(POOP, -3.2, 10))),
    ("hand", "a dropping in the hold lane just after the hand, reached while the long dog is held",
     lambda l: kids(l, "Hand").append(piece(POOP, -3.2, 8))),
    ("tunnel", "the exit before the wall trigger", lambda l: kids(l, "Tunnel")[-1].update(position=[0, 0, 5])),
    ("tunnel", "no wall trigger", lambda l: kids(l, "Tunnel").pop(4)),
    ("tunnel", "the side wall on the far side of a left exit",
     lambda l: kids(l, "Tunnel")[5].update(position=[1.5, 0, 10])),
    ("tunnel", "a side wall of the other kind", lambda l: kids(l, "Tunnel")[5].update(template="templates/tunnel/SideWallLeft")),
    ("tunnel", "a tunnel piece off the mouth's line", lambda l: kids(l, "Tunnel")[3].update(position=[1, 0, 4])),
    ("tunnel", "a dropping in the lane the mouth snaps the dog into", lambda l: kids(l, "Hand").append(piece(POOP, 0, 3))),
    ("inside", "a ball half off the road", lambda l: kids(l, "Gate")[1].update(position=[4.5, 1, 0])),
    ("inside", "a turned hydrant", lambda l: kids(l, "Gate")[0].update(rotation={"euler": [0, 90, 0]})),
    ("lane", "a gate that closes the track", lambda l: kids(l, "Gate").extend(
        [piece("templates/Hydrant", -4.2, 0), piece("templates/Pipe", 0.5, 0), piece("templates/Hydrant", 4.4, 0)])),
    ("bones", "too few bones for the tower", lambda l: kids(l, "Bones 2").__delitem__(slice(1, 5))),
    ("bones", "too few bones for the level's own tower", lambda l: section(l, "Track")["children"].append(
        {"template": "templates/towers/Tower" + str(max(TOWERS)), "name": "Tower"})),
    ("tower", "a tower short of confetti", lambda l: section(l, "Track")["children"].append(
        {"template": "Short tower", "name": "Tower"})),
]
# the level towers on disk, and a broken one of the fixtures'
TOWERS = [int(os.path.basename(p)[5:-5]) for p in glob.glob(os.path.join(content, "templates/towers/Tower*.json"))] or [0]
_templates["Short tower"] = {"name": "Tower", "children": [
    {"name": "Steps", "children": [{"name": f"Point {i}"} for i in range(5)]},
    {"name": "Confetti", "children": [{"name": "Confetti 1"}]}]}


def self_test():
    failures = []
    sound = check_level(fixture())
    if sound:
        failures.append(f"the sound fixture is reported: {sound}")
    for rule, why, change in BROKEN:
        level = fixture()
        change(level)
        found = check_level(level)
        if rule not in {r for r, _ in found}:
            failures.append(f"{why}: rule '{rule}' did not catch it (reported: {found})")
    return failures


def main():
    failures = self_test()
    assets = sorted(glob.glob(os.path.join(content, "Levels", "*.json")),
                    key=lambda p: int(os.path.basename(p)[:-5]))
    if not assets:
        failures.append("no Level assets in Levels/")
    for path in assets:
        asset = load(path)
        tpl = asset.get("levelTemplate", {}).get("template")
        name = os.path.relpath(path, content)
        if not tpl or not os.path.exists(os.path.join(content, tpl + ".json")):
            failures.append(f"{name}: no level template")
            continue
        for rule, text in check_level(template(tpl)):
            failures.append(f"{tpl}: {rule}: {text}")
    if failures:
        print("\n".join(failures))
        sys.exit(1)
    print(f"levels: {len(assets)} level templates follow the grammar; {len(BROKEN)} broken fixtures caught")


main()
