#include "PartBuilder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "MIL/para/MDL/MilFixtures.h"
#include "pk/api/pk.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/Point.h"
#include "pk/geometry/Surface.h"
#include "pk/store/Builder.h"

namespace topotest {

namespace {

using kivu::pk::geom::Vec3;
using kivu::pk::store::Builder;
using kivu::pk::store::Tag;
namespace geom = kivu::pk::geom;

// Builds a solid of planar faces (and, through its extras, ring edges and cylinders). Loops list
// vertex indices, the outer loop counter-clockwise about the face's outward normal, holes clockwise.
class Solid {
public:
    Solid() {
        miltest::StartKernel();
        const auto parts = b.SolidBody();
        body = parts.body;
        shell = parts.shell;
    }

    int Vertex(const Vec3& p) {
        positions.push_back(p);
        vertices.push_back(b.Vertex(body, b.Point(body, std::make_shared<geom::Point>(p))));
        return static_cast<int>(vertices.size()) - 1;
    }

    // A planar face with the normal given (or from its first loop) and polygon loops.
    Tag PlaneFace(const std::vector<std::vector<int>>& loops, Vec3 normal = {0, 0, 0}) {
        const std::vector<int>& outer = loops.front();
        if (geom::Norm(normal) == 0.0) {
            for (size_t i = 0; i < outer.size(); ++i) {
                const Vec3& p = positions[static_cast<size_t>(outer[i])];
                const Vec3& q = positions[static_cast<size_t>(outer[(i + 1) % outer.size()])];
                normal = normal + Vec3{(p.y - q.y) * (p.z + q.z), (p.z - q.z) * (p.x + q.x), (p.x - q.x) * (p.y + q.y)};
            }
        }
        normal = geom::Normalized(normal);
        const Vec3 origin = outer.empty() ? Vec3{0, 0, 0} : positions[static_cast<size_t>(outer[0])];
        const Tag face = b.Face(body, shell, 0, Plane(origin, normal), true);
        for (const std::vector<int>& loop : loops) {
            const Tag l = b.Loop(face);
            for (size_t i = 0; i < loop.size(); ++i) Fin(l, loop[i], loop[(i + 1) % loop.size()]);
        }
        faces.push_back(face);
        return face;
    }

    Tag Plane(const Vec3& origin, const Vec3& normal) {
        const Vec3 helper = std::abs(normal.z) < 0.9 ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
        const Vec3 x = geom::Normalized(geom::Cross(helper, normal));
        return b.Surface(body, PK_CLASS_plane, std::make_shared<geom::Plane>(geom::PlaneData{origin, normal, x}));
    }

    // A full circle about the z axis at height z: an edge without vertices.
    Tag Ring(double z, double r) {
        const Tag c = b.Curve(body, PK_CLASS_circle,
                              std::make_shared<geom::Circle>(geom::CircleData{{0, 0, z}, {0, 0, 1}, {1, 0, 0}, r}));
        return b.Edge(body, 0, 0, c);
    }

    // The fin of a straight edge from vertex i to vertex j, making the edge on first use.
    void Fin(Tag loop, int i, int j) {
        const auto key = std::make_pair(std::min(i, j), std::max(i, j));
        auto it = edges.find(key);
        if (it == edges.end()) {
            const Vec3& p = positions[static_cast<size_t>(i)];
            const Vec3& q = positions[static_cast<size_t>(j)];
            const Tag c = b.Curve(body, PK_CLASS_line,
                                  std::make_shared<geom::Line>(geom::LineData{p, geom::Normalized(q - p)}));
            it = edges.emplace(key, std::make_pair(b.Edge(body, vertices[static_cast<size_t>(i)],
                                                          vertices[static_cast<size_t>(j)], c),
                                                   i))
                     .first;
        }
        b.Fin(loop, it->second.first, it->second.second == i);
    }

    // The four sides of the box [x0, x1] x [y0, y1] between the vertex rings low and high (each
    // counter-clockwise seen from above).
    void Sides(const std::vector<int>& low, const std::vector<int>& high) {
        const size_t n = low.size();
        for (size_t i = 0; i < n; ++i) {
            const size_t j = (i + 1) % n;
            PlaneFace({{low[i], low[j], high[j], high[i]}});
        }
    }

    // The walls of a pocket between its floor ring and its rim ring (each counter-clockwise seen
    // from above). Pocket walls face into the pocket: their loops run the other way round from
    // outer sides.
    void PocketWalls(const std::vector<int>& floor, const std::vector<int>& rim) {
        const size_t n = floor.size();
        for (size_t i = 0; i < n; ++i) {
            const size_t j = (i + 1) % n;
            PlaneFace({{floor[j], floor[i], rim[i], rim[j]}});
        }
    }

    // Four vertices of the rectangle at height z, counter-clockwise seen from above.
    std::vector<int> Rect(double x0, double y0, double x1, double y1, double z) {
        return {Vertex({x0, y0, z}), Vertex({x1, y0, z}), Vertex({x1, y1, z}), Vertex({x0, y1, z})};
    }

    static std::vector<int> Reversed(std::vector<int> v) { return {v.rbegin(), v.rend()}; }

    Part Done() { return Part{static_cast<int>(body), std::vector<int>(faces.begin(), faces.end())}; }

    Builder b;
    Tag body = 0, shell = 0;
    std::vector<Vec3> positions;
    std::vector<Tag> vertices;
    std::vector<Tag> faces;
    std::map<std::pair<int, int>, std::pair<Tag, int>> edges;  // edge and its start vertex
};

}  // namespace

Part MakeThroughSlot() {
    Solid s;
    // The profile in the (x, z) plane, counter-clockwise seen from -y, at y = 0 and y = 10.
    const std::vector<std::pair<double, double>> profile = {{0, 0}, {10, 0}, {10, 4}, {6, 4},
                                                            {6, 2}, {4, 2},  {4, 4},  {0, 4}};
    std::vector<int> front, back;
    for (const auto& [x, z] : profile) front.push_back(s.Vertex({x, 0, z}));
    for (const auto& [x, z] : profile) back.push_back(s.Vertex({x, 10, z}));
    auto side = [&](int i) {
        const int j = (i + 1) % 8;
        return std::vector<int>{front[static_cast<size_t>(i)], back[static_cast<size_t>(i)],
                                back[static_cast<size_t>(j)], front[static_cast<size_t>(j)]};
    };
    // Recorded order: bottom, left top, right top, floor, wall x = 4, wall x = 6, then the rest.
    s.PlaneFace({side(0)});  // bottom
    s.PlaneFace({side(6)});  // left top
    s.PlaneFace({side(2)});  // right top
    s.PlaneFace({side(4)});  // floor
    s.PlaneFace({side(5)});  // wall x = 4
    s.PlaneFace({side(3)});  // wall x = 6
    s.PlaneFace({side(1)});  // right side
    s.PlaneFace({side(7)});  // left side
    // The profile runs counter-clockwise about -y: as it stands for the front end, reversed for the back.
    s.PlaneFace({front}, {0, -1, 0});
    s.PlaneFace({Solid::Reversed(back)}, {0, 1, 0});
    return s.Done();
}

Part MakeBlindPocket() {
    Solid s;
    const std::vector<int> bottom = s.Rect(0, 0, 10, 10, 0);
    const std::vector<int> top = s.Rect(0, 0, 10, 10, 4);
    const std::vector<int> rim = s.Rect(3, 3, 7, 7, 4);
    const std::vector<int> floor = s.Rect(3, 3, 7, 7, 2);
    s.PlaneFace({top, Solid::Reversed(rim)}, {0, 0, 1});
    s.PlaneFace({floor}, {0, 0, 1});
    s.PocketWalls(floor, rim);
    s.PlaneFace({Solid::Reversed(bottom)}, {0, 0, -1});
    s.Sides(bottom, top);
    return s.Done();
}

Part MakePocketWithIsland() {
    Solid s;
    const std::vector<int> bottom = s.Rect(0, 0, 12, 12, 0);
    const std::vector<int> top = s.Rect(0, 0, 12, 12, 4);
    const std::vector<int> rim = s.Rect(2, 2, 10, 10, 4);
    const std::vector<int> floor = s.Rect(2, 2, 10, 10, 1);
    const std::vector<int> foot = s.Rect(5, 5, 7, 7, 1);
    const std::vector<int> head = s.Rect(5, 5, 7, 7, 3);
    s.PlaneFace({top, Solid::Reversed(rim)}, {0, 0, 1});
    s.PlaneFace({floor, Solid::Reversed(foot)}, {0, 0, 1});
    s.PocketWalls(floor, rim);
    s.PlaneFace({head}, {0, 0, 1});
    s.Sides(foot, head);
    s.PlaneFace({Solid::Reversed(bottom)}, {0, 0, -1});
    s.Sides(bottom, top);
    return s.Done();
}

Part MakeFilletedSlot() {
    using miltest::Arc;
    using miltest::Line;
    // The profile runs counter-clockwise seen from -y; a clockwise arc is a concave fillet.
    const miltest::Prism p = miltest::MakePrism({Line(0, 0), Line(10, 0), Line(10, 4), Line(7, 4),
                                                 Arc(7, 3, 6, 3, false), Line(6, 2), Arc(4, 2, 4, 3, false),
                                                 Line(3, 3), Line(3, 4), Line(0, 4)},
                                                10.0, true);
    const std::vector<int>& f = p.sides;
    return Part{p.body, {f[0], f[8], f[2], f[5], f[7], f[3], f[6], f[4], f[9], f[1], p.cap0, p.cap1}};
}

Part MakeCounterbore() {
    Solid s;
    const std::vector<int> bottom = s.Rect(-5, -5, 5, 5, 0);
    const std::vector<int> top = s.Rect(-5, -5, 5, 5, 6);
    const Tag topRing = s.Ring(6, 2);
    const Tag stepOuter = s.Ring(4, 2);
    const Tag stepInner = s.Ring(4, 1);
    const Tag bottomRing = s.Ring(0, 1);
    auto& b = s.b;
    auto cylinder = [&](double r) {
        return b.Surface(s.body, PK_CLASS_cyl,
                         std::make_shared<geom::Cylinder>(geom::CylinderData{{0, 0, 0}, {0, 0, 1}, r, {1, 0, 0}}));
    };
    // Top: the square, then the counterbore's rim clockwise seen from above (against the circle).
    const Tag topFace = b.Face(s.body, s.shell, 0, s.Plane({0, 0, 6}, {0, 0, 1}), true);
    {
        const Tag outer = b.Loop(topFace);
        for (size_t i = 0; i < 4; ++i) s.Fin(outer, top[i], top[(i + 1) % 4]);
        b.Fin(b.Loop(topFace), topRing, false);
    }
    s.faces.push_back(topFace);
    // The cylinders are used negatively: their face normals point towards the axis, out of the
    // material.
    const Tag bore = b.Face(s.body, s.shell, 0, cylinder(2), false);
    b.Fin(b.Loop(bore), topRing, true);
    b.Fin(b.Loop(bore), stepOuter, false);
    s.faces.push_back(bore);
    const Tag step = b.Face(s.body, s.shell, 0, s.Plane({0, 0, 4}, {0, 0, 1}), true);
    b.Fin(b.Loop(step), stepOuter, true);
    b.Fin(b.Loop(step), stepInner, false);
    s.faces.push_back(step);
    const Tag hole = b.Face(s.body, s.shell, 0, cylinder(1), false);
    b.Fin(b.Loop(hole), stepInner, true);
    b.Fin(b.Loop(hole), bottomRing, false);
    s.faces.push_back(hole);
    const Tag bottomFace = b.Face(s.body, s.shell, 0, s.Plane({0, 0, 0}, {0, 0, -1}), true);
    {
        const Tag outer = b.Loop(bottomFace);
        const std::vector<int> r = Solid::Reversed(bottom);
        for (size_t i = 0; i < 4; ++i) s.Fin(outer, r[i], r[(i + 1) % 4]);
        b.Fin(b.Loop(bottomFace), bottomRing, true);
    }
    s.faces.push_back(bottomFace);
    s.Sides(bottom, top);
    return s.Done();
}

Part MakeBlockWithBareTop() {
    Solid s;
    const std::vector<int> bottom = s.Rect(0, 0, 10, 10, 0);
    const std::vector<int> top = s.Rect(0, 0, 10, 10, 4);
    const Tag bare = s.b.Face(s.body, s.shell, 0, 0, true);
    const Tag loop = s.b.Loop(bare);
    for (size_t i = 0; i < 4; ++i) s.Fin(loop, top[i], top[(i + 1) % 4]);
    s.faces.push_back(bare);
    s.PlaneFace({Solid::Reversed(bottom)}, {0, 0, -1});
    s.Sides(bottom, top);
    return s.Done();
}

}  // namespace topotest
