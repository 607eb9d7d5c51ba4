/*
 * Checks a level template against the level-building rules by reading its JSON alone, and returns
 * each break as a LevelFinding. CheckLevelTemplate parses the level, then LevelCheck::Run flattens
 * its sections into Pieces, template copies with world x and z extents worked out from their
 * colliders. The pieces are sorted by near edge before the checks that group hazards into rows or
 * look for the first one. Templates caches the parsed files that supply colliders and the dog's
 * run numbers. Findings gather in one shared vector in the order of the checks, and only a missing
 * Finish marker ends Run early.
 */
#include "game/level_grammar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

constexpr double kHalf = 5.0;  // the walkable half-width: the back rig's limits on the open track
constexpr double kExitHalf = 5.3;  // the side exits reach a little further out
constexpr double kGapMin = 8.0;    // between sections
constexpr double kGapMax = 15.0;
constexpr double kSlack =
    0.1;  // a piece's collider may be resized a little without moving every level
constexpr double kLaneMin = 1.0;  // free room for the dog's centre through a row of obstacles
constexpr double kRowJoin = 1.0;  // hazards this close along z stand in one row

// These count as obstacles for the ghost and lane checks. Poop is left out here and joins them
// only through Piece::Hazard, which the snap, tunnel and reach checks use.
const std::set<std::string> kObstacles = {"templates/Ball", "templates/Hydrant", "templates/Pipe"};
// Where each kind of hand holds the dog.
const std::map<std::string, double> kHands = {{"templates/hands/HandRight", -3.2},
                                              {"templates/hands/HandLeft", 3.2},
                                              {"templates/hands/HandPet", 3.2}};
// A wall trigger: the side wall that bounds its exit lane, that wall's face towards the lane
// (its lowest or highest x) and where that face may stand.
struct Wall {
    std::string side;
    // True when the lane lies at lower x than the wall, so the face is the wall's x0; false takes
    // x1.
    bool faceIsMin;
    double lo, hi;
};
// In the first entry the lane runs at lower x than SideWallRight, whose x0 must stand from -2.5 to
// -1: a face at -1.5 passes and one at -0.9 is a fault.
const std::map<std::string, Wall> kWalls = {
    {"templates/tunnel/TunnelWallLeft", {"templates/tunnel/SideWallRight", true, -2.5, -1.0}},
    {"templates/tunnel/TunnelWallRight", {"templates/tunnel/SideWallLeft", false, 1.0, 2.5}},
    {"templates/tunnel/TunnelWallBigLeft", {"templates/tunnel/SideWallRight", true, 0.5, 2.0}},
    {"templates/tunnel/TunnelWallBigRight", {"templates/tunnel/SideWallLeft", false, -2.0, -0.5}},
};
const std::string kMouth = "templates/tunnel/Entry";
const std::string kTube = "templates/tunnel/Tunnel";
const std::string kRing = "templates/tunnel/OuterRing";
const std::string kExit = "templates/tunnel/TunnelExit";
const std::string kBone = "templates/Bone";
const std::string kPoop = "templates/Poop";

// A number as the messages write it: up to six significant digits, no trailing zeros.
std::string G(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}
// Keeps two decimals and rounds, so a measured 0.999 is printed as 1.00 even though the check
// compared the unrounded value.
std::string F2(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    return buffer;
}

double Num(const json& v, double fallback) {
    return v.is_number() ? v.get<double>() : fallback;
}
// Reads one number of an array such as position or size. A missing key, a value that is no array,
// a short array or an entry that is no number all give the fallback, so callers never test the
// shape themselves.
double At(const json& obj, const char* key, std::size_t i, double fallback) {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_array() || it->size() <= i) return fallback;
    return Num((*it)[i], fallback);
}
std::string Str(const json& obj, const char* key) {
    if (!obj.is_object()) return {};
    auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}
// Returns a reference in both cases, to the object's own array or to one static empty array, so
// callers can loop without a null test. The reference lives only as long as the JSON passed in.
const json& Children(const json& obj) {
    static const json none = json::array();
    if (!obj.is_object()) return none;
    auto it = obj.find("children");
    return it != obj.end() && it->is_array() ? *it : none;
}
// Gives the first component of that type; the pointer aims into the JSON passed in and is valid
// only while that document lives.
const json* Component(const json& obj, const std::string& type) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find("components");
    if (it == obj.end() || !it->is_array()) return nullptr;
    for (const json& c : *it) {
        if (Str(c, "type") == type) return &c;
    }
    return nullptr;
}

class Templates {
public:
    explicit Templates(const engine::data::FileSource& source) : source_(source) {}
    /// The parsed template (null JSON when it cannot be read).
    const json& Get(const std::string& path) {
        // Callers keep the returned reference while they load other templates, as ReadRunNumbers
        // does with the dog. That works because std::map does not move its entries on insertion; a
        // container that relocates them would leave such references dangling.
        auto found = cache_.find(path);
        if (found != cache_.end()) return found->second;
        json parsed;
        if (std::optional<std::string> bytes = source_.Read(path + ".json")) {
            // The last two arguments turn exceptions off and let comments stand in the JSON.
            // Broken text comes back as a discarded value, which becomes null and is cached like a
            // missing file, so it is read only once.
            parsed = json::parse(*bytes, nullptr, false, true);
            if (parsed.is_discarded()) parsed = json();
        }
        return cache_.emplace(path, std::move(parsed)).first->second;
    }

private:
    const engine::data::FileSource& source_;
    std::map<std::string, json> cache_;
};

// The initial values serve as fallbacks wherever the dog's template lacks a number.
struct RunNumbers {
    double speed = 10.0;
    double ghost = 1.0;
    double startLength = 3.0;
    double dogHalf = 0.45;  // half the collider's width
    int points = 0;
    // The distance an obstacle needs before the next piece the dog must touch: with the initial
    // values 1 * 10 + 5 = 15 units.
    [[nodiscard]] double Clear() const { return ghost * speed + 5.0; }
};

RunNumbers ReadRunNumbers(Templates& templates) {
    RunNumbers n;
    const json& dog = templates.Get("templates/Dog");
    if (const json* pm = Component(dog, "PlayerMovement"))
        n.speed = Num(pm->value("_moveSpeed", json()), n.speed);
    if (const json* ui = Component(dog, "UISettings"))
        n.ghost = Num(ui->value("ghostTime", json()), n.ghost);
    if (const json* parts = Component(dog, "DogParts")) {
        n.startLength = Num(parts->value("startScaleZ", json()), n.startLength);
    }
    for (const json& child : Children(dog)) {
        if (Str(child, "name") != "Collider") continue;
        // The fallback is twice the current half, so a box without a size leaves dogHalf as it
        // was.
        if (const json* box = Component(child, "BoxCollider"))
            n.dogHalf = At(*box, "size", 0, 2 * n.dogHalf) / 2;
    }
    if (const json* end = Component(templates.Get("templates/Finish"), "EndBehaviours")) {
        // Counts the markers of the shared finish tower; Run replaces the number when a level
        // brings its own. Without the list it stays 0.
        auto it = end->find("pointPositions");
        if (it != end->end() && it->is_array()) n.points = static_cast<int>(it->size());
    }
    return n;
}

// A template copy in a level, in world units: its template, x, z and the x/z extent of its
// collider (the copy's own collider entry, if it has one, replaces the template's).
struct Piece {
    // pointer is the copy's JSON path inside the level, which a finding prints so that the piece
    // can be found.
    std::string tpl, name, pointer;
    double x = 0, z = 0;
    bool rotated = false;
    double x0 = 0, x1 = 0, z0 = 0, z1 = 0;
    // World x of the template's child named Hand; empty when there is none, which the hand check
    // treats as a fault.
    std::optional<double> figureX;

    // The extent has to pass both sides by itself: -5 to 5 covers a half of 5, while -6 to 4 does
    // not, though it is as wide.
    [[nodiscard]] bool Covers(double half) const { return x0 <= -half && x1 >= half; }
    [[nodiscard]] std::string Describe() const { return name + " at z " + G(z); }
    [[nodiscard]] bool Obstacle() const { return kObstacles.count(tpl) != 0; }
    [[nodiscard]] bool Hazard() const { return Obstacle() || tpl == kPoop; }
    [[nodiscard]] bool Hand() const { return kHands.count(tpl) != 0; }
};

Piece MakePiece(Templates& templates, const json& obj, const std::string& pointer, double x,
                double z, double sx, double sz) {
    Piece p;
    p.tpl = Str(obj, "template");
    p.name = obj.contains("name") ? Str(obj, "name") : std::string("?");
    p.pointer = pointer;
    p.x = x;
    p.z = z;
    // Any rotation entry counts, even one that turns nothing, because the extents below are worked
    // out without rotation.
    p.rotated = obj.contains("rotation");
    double cx = 0, cz = 0, sizeX = 1, sizeZ = 1;
    const json& tpl = templates.Get(p.tpl);
    // The template comes first, so the copy's own collider has the last word. A box is merged
    // value by value: a copy that gives only a size keeps the template's centre. A sphere sets all
    // values anew, with radius 0.5 and centre 0 where they are absent. With no collider at all the
    // piece counts as a 1 by 1 box around its origin.
    for (const json* source : {&tpl, &obj}) {
        if (const json* box = Component(*source, "BoxCollider")) {
            cx = At(*box, "center", 0, cx);
            cz = At(*box, "center", 2, cz);
            sizeX = At(*box, "size", 0, sizeX);
            sizeZ = At(*box, "size", 2, sizeZ);
        } else if (const json* sphere = Component(*source, "SphereCollider")) {
            const double d = 2 * Num(sphere->value("radius", json()), 0.5);
            cx = At(*sphere, "center", 0, 0.0);
            cz = At(*sphere, "center", 2, 0.0);
            sizeX = sizeZ = d;
        }
    }
    // The centre offset and the size both scale with the copy: at x 2 with scale 2, centre 0.5 and
    // size 1, mx is 3 and hx is 1, so the piece reaches from 2 to 4. The abs keeps x0 below x1
    // when a negative scale mirrors the piece.
    const double mx = x + cx * sx, mz = z + cz * sz;
    const double hx = std::abs(sizeX * sx) / 2, hz = std::abs(sizeZ * sz) / 2;
    p.x0 = mx - hx;
    p.x1 = mx + hx;
    p.z0 = mz - hz;
    p.z1 = mz + hz;
    for (const json& child : Children(tpl)) {
        if (Str(child, "name") == "Hand") p.figureX = x + At(child, "position", 0, 0.0) * sx;
    }
    return p;
}

// Every template copy under `obj` (which is at x, z with scale sx, sz), in world units.
void PiecesOf(Templates& templates, const json& obj, const std::string& pointer, double x, double z,
              double sx, double sz, bool rotated, std::vector<Piece>& out) {
    // The position is scaled by the parents before this object's own scale joins in, so the order
    // of these four lines matters: under a parent of scale 2, a child at 3 stands 6 away, whatever
    // its own scale. Rotations are not applied to positions, only passed down as a flag.
    x += At(obj, "position", 0, 0.0) * sx;
    z += At(obj, "position", 2, 0.0) * sz;
    sx *= At(obj, "scale", 0, 1.0);
    sz *= At(obj, "scale", 2, 1.0);
    if (obj.is_object() && obj.contains("template")) {
        Piece p = MakePiece(templates, obj, pointer, x, z, sx, sz);
        p.rotated = p.rotated || rotated;
        out.push_back(std::move(p));
    }
    const json& children = Children(obj);
    // Walks the children written in the level; children inside a template file are not visited, so
    // a copy counts as one piece.
    for (std::size_t i = 0; i < children.size(); ++i) {
        PiecesOf(templates, children[i], pointer + "/children/" + std::to_string(i), x, z, sx, sz,
                 rotated || (obj.is_object() && obj.contains("rotation")), out);
    }
}

// Sets of x, as sorted disjoint closed intervals.
using Intervals = std::vector<std::pair<double, double>>;

// Grows each interval by the same amount on both sides, cuts it to lo..hi and merges what now
// touches. It needs sorted input, since it compares only with the last interval written. For
// example -2..-1 and 1..2 grown by 1.5 become -3.5..0.5 and -0.5..3.5, which merge into -3.5..3.5.
Intervals Dilate(const Intervals& in, double by, double lo, double hi) {
    Intervals out;
    for (auto [a, b] : in) {
        a = std::max(lo, a - by);
        b = std::min(hi, b + by);
        if (!out.empty() && a <= out.back().second) {
            out.back().second = std::max(out.back().second, b);
        } else {
            out.emplace_back(a, b);
        }
    }
    return out;
}

Intervals Intersect(const Intervals& a, const Intervals& b) {
    Intervals out;
    for (const auto& [a0, a1] : a) {
        for (const auto& [b0, b1] : b) {
            const double lo = std::max(a0, b0), hi = std::min(a1, b1);
            // Touching ends count: they give an interval of one point, a single x where the dog
            // still fits.
            if (lo <= hi) out.emplace_back(lo, hi);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The farthest any point of [lo, hi] is from the set (which must not be empty).
double WorstDistance(const Intervals& set, double lo, double hi) {
    // The farthest point is either an end of the range or the middle of a gap between two
    // intervals. For -3..-2 and 2..3 within -4.5..4.5 the ends are 1.5 away and the middle is 2
    // away, so the answer is 2.
    double worst = std::max(0.0, set.front().first - lo);
    worst = std::max(worst, hi - set.back().second);
    for (std::size_t i = 1; i < set.size(); ++i) {
        worst = std::max(worst, (set[i].first - set[i - 1].second) / 2);
    }
    return worst;
}

std::string Describe(const Intervals& set) {
    std::string out;
    for (const auto& [a, b] : set) {
        if (!out.empty()) out += ", ";
        out += a == b ? G(a) : G(a) + " to " + G(b);
    }
    return out.empty() ? "nowhere" : out;
}

// Meant for one level: pieces_ is only ever added to, so a second Run on the same object would mix
// two levels. It keeps references to the template cache and the findings, which must both outlive
// it.
class LevelCheck {
public:
    LevelCheck(Templates& templates, std::string label, std::vector<LevelFinding>& out)
        : templates_(templates),
          label_(std::move(label)),
          out_(out),
          n_(ReadRunNumbers(templates)) {}

    void Run(const json& level);

private:
    // Builds the line as label, JSON path, rule and text, separated by colons; an empty path is
    // written as a single slash.
    void Fault(const std::string& rule, const std::string& pointer, const std::string& text) {
        out_.push_back(
            {rule, label_ + ": " + (pointer.empty() ? "/" : pointer) + ": " + rule + ": " + text});
    }
    // Takes the longest the dog can be at z: its starting length plus one unit for each bone lying
    // wholly before it, as if all were collected and none lost. With a start of 3 and 4 bones
    // passed it is 7.
    [[nodiscard]] double LongestDog(double z) const {
        double bones = 0;
        for (const Piece& p : pieces_) {
            if (p.tpl == kBone && p.z1 <= z) ++bones;
        }
        return n_.startLength + bones;
    }
    void SnapLaneClear(const std::string& rule, const Piece& snap, double x, bool held);
    void Tunnels(const std::vector<std::pair<std::string, std::vector<Piece>>>& sections,
                 const std::vector<std::string>& pointers);
    void Lanes();
    void Fairness();

    Templates& templates_;
    std::string label_;
    std::vector<LevelFinding>& out_;
    RunNumbers n_;
    std::vector<Piece> pieces_;  // by near edge
};

// Checks the marker and the road first, then gathers and sorts the pieces, and only then measures
// them. Later checks depend on that order, as they read pieces_ and finishZ.
void LevelCheck::Run(const json& level) {
    const json& children = Children(level);
    // The rest measures distances to this marker and skips the last child in its loops, so nothing
    // further can be checked without it.
    if (children.empty() || Str(children.back(), "name") != "Finish") {
        Fault("finish", "/children", "the last child is not the Finish marker");
        return;
    }
    const std::string markerPointer = "/children/" + std::to_string(children.size() - 1);
    const json& marker = children.back();
    const auto components = marker.find("components");
    if (marker.contains("template") || !Children(marker).empty() ||
        (components != marker.end() && !components->empty())) {
        Fault("finish", markerPointer, "the Finish marker is not an empty object");
    }
    const double finishZ = At(marker, "position", 2, 0.0);
    if (At(marker, "position", 0, 0.0) != 0.0) {
        Fault("finish", markerPointer, "the Finish marker is off the centre line");
    }

    // The road.
    std::string trackPointer = "/children";
    // Start at opposite infinities so that the first road piece sets both ends.
    double roadFrom = std::numeric_limits<double>::infinity();
    double roadTo = -std::numeric_limits<double>::infinity();
    bool road = false;
    for (std::size_t i = 0; i + 1 < children.size(); ++i) {
        if (Str(children[i], "name") != "Track") continue;
        trackPointer = "/children/" + std::to_string(i);
        for (const json& r : Children(children[i])) {
            if (Str(r, "template") != "templates/track/Road") continue;
            const double z = At(r, "position", 2, 0.0);
            road = true;
            roadFrom = std::min(roadFrom, z);
            // A road piece starts at its z and is as long as its z scale: at -20 with scale 100 it
            // ends at 80.
            roadTo = std::max(roadTo, z + At(r, "scale", 2, 1.0));
        }
        break;
    }
    // A level's own tower (the Track's "Tower", a template with "Steps" and "Confetti"): P
    // markers need at least P - 1 confetti bursts, and the bones count against its markers.
    int points = n_.points;
    for (std::size_t i = 0; i + 1 < children.size(); ++i) {
        if (Str(children[i], "name") != "Track") continue;
        const json& track = Children(children[i]);
        for (std::size_t t = 0; t < track.size(); ++t) {
            if (Str(track[t], "name") != "Tower" || !track[t].contains("template")) continue;
            int steps = 0, bursts = 0;
            for (const json& part : Children(templates_.Get(Str(track[t], "template")))) {
                if (Str(part, "name") == "Steps") steps = static_cast<int>(Children(part).size());
                if (Str(part, "name") == "Confetti")
                    bursts = static_cast<int>(Children(part).size());
            }
            // Replaces the shared tower's count even when this tower is at fault, so the bones
            // check below measures against the level's own tower.
            points = steps;
            if (steps < 2 || bursts < steps - 1) {
                Fault("tower", "/children/" + std::to_string(i) + "/children/" + std::to_string(t),
                      "a tower of " + std::to_string(steps) + " markers with " +
                          std::to_string(bursts) + " confetti bursts (it needs P - 1)");
            }
        }
        break;
    }

    // The road has to begin at z -10 or earlier and reach at least 20 units past the Finish
    // marker.
    if (!road || roadFrom > -10 || roadTo < finishZ + 20) {
        Fault("track", trackPointer,
              "the road does not run from behind the start to past the finish tower");
    }

    std::vector<std::pair<std::string, std::vector<Piece>>> sections;
    std::vector<std::string> sectionPointers;
    for (std::size_t i = 0; i + 1 < children.size(); ++i) {
        // The Track's children are scenery to these checks: they join neither the sections nor
        // pieces_.
        if (Str(children[i], "name") == "Track") continue;
        std::vector<Piece> ps;
        const std::string pointer = "/children/" + std::to_string(i);
        PiecesOf(templates_, children[i], pointer, 0, 0, 1, 1, false, ps);
        // A child without any template copy is no section, so spacing is measured across it.
        if (ps.empty()) continue;
        const std::string name = children[i].contains("name") ? Str(children[i], "name") : "?";
        sections.emplace_back(name, ps);
        sectionPointers.push_back(pointer);
        // The pieces are held twice: per section for spacing and the tunnel rules, and in one list
        // for checks that run across sections.
        pieces_.insert(pieces_.end(), ps.begin(), ps.end());
    }
    // RowsOf and the first-hazard check rely on this order by near edge. The list must not change
    // afterwards, because rows keep pointers into it.
    std::stable_sort(pieces_.begin(), pieces_.end(),
                     [](const Piece& a, const Piece& b) { return a.z0 < b.z0; });
    for (const Piece& p : pieces_) {
        if (p.z1 > finishZ) {
            Fault("finish", p.pointer, "pieces stand beyond the Finish marker");
            // One finding is enough here, however many pieces stand too far.
            break;
        }
    }

    // Spacing.
    struct Span {
        double z0, z1;
        std::string name, pointer;
    };
    std::vector<Span> spans;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        double z0 = std::numeric_limits<double>::infinity(), z1 = -z0;
        for (const Piece& p : sections[i].second) {
            z0 = std::min(z0, p.z0);
            z1 = std::max(z1, p.z1);
        }
        spans.push_back({z0, z1, sections[i].first, sectionPointers[i]});
    }
    std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
        // Name breaks the last tie, so sections at the same place are still reported in a steady
        // order.
        return std::tie(a.z0, a.z1, a.name) < std::tie(b.z0, b.z1, b.name);
    });
    // Added after the sort as a span of no length, so the gap from the last section to the finish
    // is judged by the same rule.
    spans.push_back({finishZ, finishZ, "Finish", markerPointer});
    for (std::size_t i = 1; i < spans.size(); ++i) {
        const double gap = spans[i].z0 - spans[i - 1].z1;
        // With the slack, gaps from 7.9 to 15.1 pass. Overlapping sections give a negative gap and
        // fail as too close.
        if (gap < kGapMin - kSlack || gap > kGapMax + kSlack) {
            Fault("spacing", spans[i].pointer,
                  G(gap) + " units from " + spans[i - 1].name + " to " + spans[i].name + " (want " +
                      G(kGapMin) + " to " + G(kGapMax) + ")");
        }
    }

    // Ghost time after obstacles.
    std::vector<std::pair<double, std::string>> sensitive;
    for (const Piece& p : pieces_) {
        if (p.Hand() || p.tpl == kMouth || p.tpl == kExit || kWalls.count(p.tpl) != 0) {
            sensitive.emplace_back(p.z0, p.Describe());
        }
    }
    sensitive.emplace_back(finishZ, "the finish");
    for (const Piece& o : pieces_) {
        if (!o.Obstacle()) continue;
        for (const auto& [z, what] : sensitive) {
            // Measured from the obstacle's own z, not its edge. With a clear distance of 15, an
            // obstacle at 100 clashes with a hand starting at 114 but not with one at 115.
            if (o.z < z && z < o.z + n_.Clear()) {
                Fault("ghost", o.pointer,
                      what + " is " + G(z - o.z) + " units after " + o.Describe() + " (want " +
                          G(n_.Clear()) + ")");
            }
        }
    }

    // Hands.
    for (const Piece& h : pieces_) {
        if (!h.Hand()) continue;
        const double hold = kHands.at(h.tpl);
        // Compares only the sides: the hand's figure and the x where it holds the dog must both be
        // negative or both not.
        if (!h.figureX || (*h.figureX < 0) != (hold < 0)) {
            Fault("hand", h.pointer,
                  h.Describe() + " stands on the side away from where it holds the dog");
        }
        if (!h.Covers(kHalf)) {
            Fault("hand", h.pointer,
                  h.Describe() + ": its volume does not span the track, the dog can miss it");
        }
        // True for held, because a hand keeps the dog in its lane beyond the volume's far edge,
        // unlike a tunnel mouth.
        SnapLaneClear("hand", h, hold, true);
    }

    Tunnels(sections, sectionPointers);

    // Inside the track.
    for (const Piece& p : pieces_) {
        const bool spanning =
            p.Hand() || kWalls.count(p.tpl) != 0 || p.tpl == kMouth || p.tpl == kExit;
        // Pieces that must span the track are let off, as their volumes may reach past its edges.
        // The small tolerance absorbs rounding from the scaled sums.
        if (!spanning && (p.x0 < -kHalf - 1e-6 || p.x1 > kHalf + 1e-6)) {
            Fault(
                "inside", p.pointer,
                p.Describe() + " reaches outside the track (x " + G(p.x0) + " to " + G(p.x1) + ")");
        }
        // The extents ignore rotation, so for a turned piece the other checks would measure the
        // wrong box.
        if (p.rotated)
            Fault("inside", p.pointer,
                  p.Describe() + " is turned; pieces stand square to the track");
    }

    Lanes();

    int bones = 0, droppings = 0;
    for (const Piece& p : pieces_) {
        bones += p.tpl == kBone;
        droppings += p.tpl == kPoop;
    }
    // Two conditions: at least one bone per marker, and strictly more bones than droppings. For 10
    // markers, 12 bones with 12 droppings still fail.
    if (bones < points || bones <= droppings) {
        Fault("bones", "/children",
              std::to_string(bones) + " bones, " + std::to_string(droppings) +
                  " droppings, a tower of " + std::to_string(points) + " steps");
    }

    Fairness();
}

// The dog's collider is one box at the back rig's x, as long as the dog: snapped sideways, all
// of it lands in the lane; a hand holds it there until its tail has left the volume.
void LevelCheck::SnapLaneClear(const std::string& rule, const Piece& snap, double x, bool held) {
    const double length = LongestDog(snap.z0);
    for (const Piece& h : pieces_) {
        if (!h.Hazard()) continue;
        // The z window opens one dog length before the trigger, where the tail may still be, and
        // closes at its far edge, or one length later when held. With length 5 and a hand from 40
        // to 44, hazards between 35 and 49 count. Sideways, a hazard from -3 to -2 and a half
        // width of 0.45 block a lane at -3.2, since -3.45 is below it.
        if (h.z1 > snap.z0 - length && h.z0 < snap.z1 + (held ? length : 0.0) &&
            h.x0 - n_.dogHalf < x && x < h.x1 + n_.dogHalf) {
            Fault(rule, h.pointer,
                  h.Describe() + " is in the lane " + snap.Describe() + " snaps the dog into (x " +
                      G(x) + ")");
        }
    }
}

void LevelCheck::Tunnels(const std::vector<std::pair<std::string, std::vector<Piece>>>& sections,
                         const std::vector<std::string>& pointers) {
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const std::string& name = sections[s].first;
        const std::string& at = pointers[s];
        // A copy, so the section can be sorted here; the pointer lists below aim into it and last
        // for this pass only.
        std::vector<Piece> ps = sections[s].second;
        std::stable_sort(ps.begin(), ps.end(),
                         [](const Piece& a, const Piece& b) { return a.z < b.z; });
        std::vector<const Piece*> mouths, walls, exits, tubes, rings, sides;
        bool hazards = false;
        for (const Piece& p : ps) {
            if (p.tpl == kMouth) mouths.push_back(&p);
            if (kWalls.count(p.tpl) != 0) walls.push_back(&p);
            if (p.tpl == kExit) exits.push_back(&p);
            if (p.tpl == kTube) tubes.push_back(&p);
            if (p.tpl == kRing) rings.push_back(&p);
            // Matches on the start of the path, so both the left and the right side wall are
            // caught and a wrong one can be reported below.
            if (p.tpl.rfind("templates/tunnel/SideWall", 0) == 0) sides.push_back(&p);
            hazards = hazards || p.Hazard() || p.Hand();
        }
        // The mouth is what makes a section a tunnel; others are passed over.
        if (mouths.empty()) continue;
        // The checks below take the first entry of these lists, so the section is given up when
        // one is missing or doubled. Rings may be absent.
        if (mouths.size() != 1 || walls.size() != 1 || exits.size() != 1 || tubes.empty()) {
            Fault("tunnel", at, name + ": wants one mouth, pieces, one wall trigger and one exit");
            continue;
        }
        const Piece& mouth = *mouths[0];
        const Piece& wall = *walls[0];
        const Piece& exit = *exits[0];
        const Wall& rule = kWalls.at(wall.tpl);
        double tubeMin = std::numeric_limits<double>::infinity(), tubeMax = -tubeMin;
        for (const Piece* t : tubes) {
            tubeMin = std::min(tubeMin, t->z);
            tubeMax = std::max(tubeMax, t->z);
        }
        // All tube pieces have to lie strictly between the mouth and the wall trigger, so the
        // lowest and highest z are enough to test.
        if (!(mouth.z < tubeMin && tubeMax < wall.z && wall.z < exit.z)) {
            Fault("tunnel", at, name + ": not in the order mouth, pieces, wall trigger, exit");
        }
        bool off = false;
        for (const auto* group : {&tubes, &rings}) {
            for (const Piece* p : *group) off = off || std::abs(p->x - mouth.x) > 1e-6;
        }
        if (off) Fault("tunnel", at, name + ": pieces off the mouth's x, where the dog is snapped");
        if (sides.empty()) Fault("tunnel", at, name + ": no side walls along the exit");
        for (const Piece* side : sides) {
            // The face towards the lane, chosen by the wall trigger that was found and not by the
            // side wall's own template.
            const double inner = rule.faceIsMin ? side->x0 : side->x1;
            if (side->tpl != rule.side || inner < rule.lo || inner > rule.hi) {
                Fault("tunnel", side->pointer,
                      name + ": " + side->name + " does not match the exit of " + wall.name);
            }
            // A side wall may overrun the stretch by up to one unit at either end.
            if (side->z0 < wall.z - 1 || side->z1 > exit.z + 1) {
                Fault("tunnel", side->pointer,
                      name + ": " + side->name +
                          " runs outside the stretch from wall trigger to exit");
            }
        }
        if (hazards) Fault("tunnel", at, name + ": hazards inside the tunnel section");
        if (!mouth.Covers(kHalf))
            Fault("tunnel", mouth.pointer,
                  name + ": the mouth does not span the track, the dog can miss it");
        // Uses the wider half, because the exit lanes reach past the open track's limit.
        if (!(wall.Covers(kExitHalf) && exit.Covers(kExitHalf))) {
            Fault("tunnel", at, name + ": the wall trigger or exit does not span the track");
        }
        SnapLaneClear("tunnel", mouth, mouth.x, false);
    }
}

// Hazards in rows: each starts within kRowJoin of the farthest far edge of the row before.
std::vector<std::vector<const Piece*>> RowsOf(const std::vector<Piece>& pieces,
                                              bool (Piece::*kind)() const) {
    std::vector<std::vector<const Piece*>> rows;
    double far = -std::numeric_limits<double>::infinity();
    for (const Piece& p : pieces) {
        if (!(p.*kind)()) continue;
        // Compares with the farthest edge so far and not with the last piece's: after pieces at
        // 10..14 and 11..12, one starting at 14.5 still joins, as 14.5 is below 14 + 1. A gap of
        // exactly kRowJoin starts a new row. The input has to be sorted by near edge.
        if (!rows.empty() && p.z0 < far + kRowJoin) {
            rows.back().push_back(&p);
            far = std::max(far, p.z1);
        } else {
            rows.push_back({&p});
            far = p.z1;
        }
    }
    return rows;
}

void LevelCheck::Lanes() {
    for (const auto& row : RowsOf(pieces_, &Piece::Obstacle)) {
        std::vector<std::pair<double, double>> blocked;
        // Each obstacle is widened by half the dog on both sides, so what stays free is room for
        // the dog's centre and not for its body.
        for (const Piece* q : row) blocked.emplace_back(q->x0 - n_.dogHalf, q->x1 + n_.dogHalf);
        std::sort(blocked.begin(), blocked.end());
        double edge = -kHalf, room = 0.0;
        for (const auto& [a, b] : blocked) {
            room = std::max(room, a - edge);
            // The max keeps the edge from moving back when a narrow obstacle lies inside a wider
            // one. With a half width of 0.45, obstacles at -5..0 and 2..5 leave the centre
            // 0.45..1.55, which is 1.1 units and passes.
            edge = std::max(edge, b);
        }
        room = std::max(room, kHalf - edge);
        if (room < kLaneMin) {
            Fault("lane", row[0]->pointer,
                  "the row at " + row[0]->Describe() + " leaves " + F2(room) +
                      " units for the dog (want " + G(kLaneMin) + ")");
        }
    }
}

void LevelCheck::Fairness() {
    const double frontStart = n_.startLength / 2;  // the dog stands centred on z 0
    const double width = 2 * n_.dogHalf;
    for (const Piece& p : pieces_) {
        if (!p.Hazard()) continue;
        // Timed from the dog's front, which starts half its length ahead of z 0: with length 3 and
        // speed 10, a hazard starting at 31.5 comes after 3 s.
        const double seconds = (p.z0 - frontStart) / n_.speed;
        if (seconds < kFirstHazardSeconds - 1e-9) {
            Fault("first", p.pointer,
                  "the first hazard, " + p.Describe() + ", comes " + F2(seconds) +
                      " s into the run (want " + G(kFirstHazardSeconds) + " s at " + G(n_.speed) +
                      " units/s)");
        }
        // The list is sorted by near edge, so the first hazard found is the earliest and no other
        // needs judging.
        break;
    }

    // Limits for the dog's centre that keep its whole width on the track: -4.55 to 4.55 with a
    // half width of 0.45.
    const double lo = -kHalf + n_.dogHalf, hi = kHalf - n_.dogHalf;
    Intervals reach = {{0.0, 0.0}};  // where the dog may be as its front leaves the last row
    double leftAt = frontStart;      // where its front was then (at the start: standing at x 0)
    bool known = true;               // false after a hand or a tunnel: it counts as anywhere
    std::vector<double> resets;      // where hands and tunnel exits let the dog go
    for (const Piece& p : pieces_) {
        if (p.Hand() || p.tpl == kExit) resets.push_back(p.z1);
    }
    // Carries reach, leftAt and known from row to row. Each pass finds the gaps the dog fits
    // through, asks whether it can get to one in time, and leaves the result as the starting point
    // for the next row. Droppings count here too, unlike in Lanes.
    for (const auto& row : RowsOf(pieces_, &Piece::Hazard)) {
        double z0 = row[0]->z0, z1 = row[0]->z1;
        std::vector<std::pair<double, double>> blocked;
        for (const Piece* q : row) {
            z0 = std::min(z0, q->z0);
            z1 = std::max(z1, q->z1);
            blocked.emplace_back(q->x0, q->x1);
        }
        std::sort(blocked.begin(), blocked.end());
        // The centre positions that clear the row with kGapMargin / 2 to spare on each side.
        Intervals fit;
        double edge = -kHalf;
        double widest = 0.0;
        auto gap = [&](double a, double b) {
            // Recorded even for gaps that are too narrow, since the message names the widest one.
            widest = std::max(widest, b - a);
            const double from = a + n_.dogHalf + kGapMargin / 2,
                         to = b - n_.dogHalf - kGapMargin / 2;
            // The tolerance lets a gap of exactly the needed width through as a single point, and
            // the max keeps that interval from turning inside out.
            if (from <= to + 1e-9) fit.emplace_back(from, std::max(from, to));
        };
        for (const auto& [a, b] : blocked) {
            if (a > edge) gap(edge, a);
            edge = std::max(edge, b);
        }
        if (edge < kHalf) gap(edge, kHalf);
        const std::string where = "the row at " + row[0]->Describe();
        if (fit.empty()) {
            Fault("reach", row[0]->pointer,
                  where + " leaves no gap of " + G(width + kGapMargin) + " units (the widest is " +
                      F2(widest) + "; the dog is " + G(width) + " wide)");
            // After an impassable row the dog is taken to be anywhere on the track, so the next
            // row is judged on its own and not blamed for this one.
            reach = {{lo, hi}};
            leftAt = z1;
            known = true;
            continue;
        }
        for (double r : resets) {
            // Looks only at hands and exits that let go between the last row and this one. From
            // there the dog's place is open, and leftAt moves up to the latest release.
            if (r > leftAt && r <= z0) {
                known = false;
                leftAt = r;
            }
        }
        // Both values are places of the dog's front along z: where the row comes into view, and
        // where the dog can begin to react to it.
        const double seen = z0 - kLookAhead;
        const double moves = seen + kReactionSeconds * n_.speed;
        const std::string how = " units (" + G(kSidewaysSpeed) + " units/s from " +
                                G(kReactionSeconds * 1000) + " ms after the row comes into view, " +
                                G(kLookAhead) + " units ahead)";
        // If the dog cleared the last row before this one came into view, it has had time to
        // wander, so its place is as open as after a hand.
        if (!known || leftAt <= seen) {
            // The dog may be anywhere when the row comes into view: the worst place counts.
            const double spread = kSidewaysSpeed * std::max(0.0, z0 - moves) / n_.speed;
            const double worst = WorstDistance(fit, lo, hi);
            // Only the nearest gap has to be within range, but it must be so from every starting
            // place.
            if (worst > spread + 1e-9) {
                Fault("reach", row[0]->pointer,
                      where + ": from the worst place on the track its gaps (x " + Describe(fit) +
                          ") are " + F2(worst) + " units away, and the dog moves " + F2(spread) +
                          how);
            }
            reach = fit;
        } else {
            // Still held by the row before (or standing at the start): it sets off when its
            // front leaves that row, and not before it can react to this one.
            const double from = std::max(leftAt, moves);
            // The later of the two limits counts, since the dog can neither step aside while level
            // with the last row nor move before it has reacted.
            const double spread = kSidewaysSpeed * std::max(0.0, z0 - from) / n_.speed;
            // Where the dog could be, spread by how far it can move and cut down to this row's
            // gaps. The narrower set is carried on, so rows that are passable one by one can still
            // fail as a chain.
            const Intervals next = Intersect(Dilate(reach, spread, lo, hi), fit);
            if (next.empty()) {
                Fault("reach", row[0]->pointer,
                      where + ": none of its gaps (x " + Describe(fit) +
                          ") can be reached from where the dog can be (x " + Describe(reach) +
                          "), moving " + F2(spread) + how);
                // Goes on from this row's gaps, so one unreachable row does not make each later
                // row fail as well.
                reach = fit;
            } else {
                reach = next;
            }
        }
        leftAt = z1;
        known = true;
    }
}

}  // namespace

// Returns an empty list when the level keeps all the rules. An unreadable file or one that is no
// JSON object gives a single finding under the rule "read", and the other checks are not run.
std::vector<LevelFinding> CheckLevelTemplate(const engine::data::FileSource& source,
                                             const std::string& templatePath) {
    std::vector<LevelFinding> out;
    const std::string file = templatePath + ".json";
    const std::string label = source.Label(file);
    const std::optional<std::string> bytes = source.Read(file);
    if (!bytes) {
        out.push_back({"read", label + ": the level template cannot be read"});
        return out;
    }
    const json level = json::parse(*bytes, nullptr, false, true);
    // Broken JSON comes back as a discarded value and not as an exception, so it is tested here
    // together with the wrong kind of root.
    if (level.is_discarded() || !level.is_object()) {
        out.push_back({"read", label + ": the level template is not a JSON object"});
        return out;
    }
    // The cache lives for this one call, so a later check reads changed templates afresh.
    Templates templates(source);
    LevelCheck(templates, label, out).Run(level);
    return out;
}
