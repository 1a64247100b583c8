/*
 * Builds small solids and sheets with OCCT, passes them into the kernel session and returns kernel
 * tags for the faces the tests need. The pocket makers share one path: cut, fuse or round a fresh
 * block, import the result through ToBody, then let SortFaces give each face box to a lambda that
 * assigns a role from known coordinates. Roles are found only after import, because the tags exist
 * only in the kernel body. A failed OCCT step returns early with the part's body still 0. The
 * dimensions in the cutting calls and in the lambdas describe the same geometry, so they must
 * change together.
 */
#include "OcctPocketParts.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Trsf.hxx>

#include <cmath>

#include "../MIL/para/MDL/MilFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "pk/bridge/Bridge.h"
#include "pk/store/Store.h"

namespace paramtest {

namespace {

constexpr double kOcctPi = 3.14159265358979323846;

// Replaces the shape only when the boolean reports success; on failure the caller's shape is left
// as it was. Success does not mean that material was removed: a tool that misses the shape also
// gives true.
bool Cut(TopoDS_Shape& shape, const TopoDS_Shape& tool) {
    BRepAlgoAPI_Cut cut(shape, tool);
    if (!cut.IsDone()) return false;
    shape = cut.Shape();
    return true;
}

TopoDS_Shape Block() { return BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(40, 30, 20)).Shape(); }

// Rounds the edges of the shape that the test picks from their boxes.
template <class Pick>
bool Round(TopoDS_Shape& shape, double radius, Pick pick) {
    // The explorer reaches an edge once through each face that uses it, so an edge of a solid
    // comes up twice. The fillet builder ignores an edge it already holds, and n counts visits
    // rather than distinct edges, which is enough for the test against zero.
    BRepFilletAPI_MakeFillet make(shape);
    int n = 0;
    for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next()) {
        // OCCT enlarges the box by the edge's tolerance, so even a straight vertical edge has a
        // small width in x and y. The pick functions therefore compare with Near and not for
        // equality.
        Bnd_Box box;
        BRepBndLib::Add(it.Current(), box);
        double x0, y0, z0, x1, y1, z1;
        box.Get(x0, y0, z0, x1, y1, z1);
        if (pick(x0, y0, z0, x1, y1, z1)) {
            make.Add(radius, TopoDS::Edge(it.Current()));
            ++n;
        }
    }
    // A pick that matches no edge counts as failure, so a wrong coordinate in a predicate cannot
    // pass off an unrounded shape as a rounded one.
    if (n == 0) return false;
    make.Build();
    if (!make.IsDone()) return false;
    shape = make.Shape();
    return true;
}

// Imports the shape and returns its body tag, or 0 when the conversion or the import fails. The
// shape is taken by value, so the NURBS conversion replaces only the local copy. That conversion
// has to come before the bridge call, since it decides which surfaces and curves the kernel
// receives.
int ToBody(TopoDS_Shape shape, bool nurbs) {
    miltest::StartKernel();
    if (nurbs) {
        BRepBuilderAPI_NurbsConvert convert(shape, Standard_True);
        if (!convert.IsDone()) return 0;
        shape = convert.Shape();
    }
    kivu::pk::bridge::FromShapeOptions options;
    kivu::pk::store::Tag body = 0;
    const kivu::pk::bridge::Status st =
        kivu::pk::bridge::ShapeToBody(kivu::pk::store::TheSession(), shape, options, body);
    return st.ok() ? static_cast<int>(body) : 0;
}

// The absolute tolerance is wide enough for the small enlargement of OCCT boxes (20.0000001 counts
// as 20) and far below the gaps between the planes that the pickers tell apart, which are 1 or
// more.
bool Near(double a, double b) { return std::fabs(a - b) < 1e-5; }

// The faces of the body with their boxes, handed to the role picker.
template <class Sort>
void SortFaces(int body, Sort sort) {
    // Faces arrive in the order the body lists them, and so do the entries of a vector filled
    // straight from the lambda. Where a maker promises an order by role, it collects the faces in
    // separate variables first and arranges them afterwards.
    QVTagList faces;
    QVBody(body).GetAllFaces(faces);
    for (int i = 0; i < faces.num_entry(); ++i) {
        const QVBox box = QVFace(faces[i]).GetBox();
        sort(faces[i], box.low(), box.high());
    }
}

// The pocket of MakeFilletedPocket with its floor edges rounded by floorRadius (none for 0).
OcctPocket RoundedPocket(bool nurbs, double floorRadius) {
    OcctPocket part;
    // The tool ends at z = 25, above the block's top at 20, so the cut opens the pocket fully and
    // no tool face coincides with the top face. The tool's own top edges never reach the part.
    TopoDS_Shape tool = BRepPrimAPI_MakeBox(gp_Pnt(10, 8, 12), gp_Pnt(30, 22, 25)).Shape();
    // The tool's vertical edges, then its bottom edges (its floor's rim, arcs included).
    if (!Round(tool, 3.0, [](double x0, double y0, double, double x1, double y1, double) {
            return Near(x0, x1) && Near(y0, y1);
        }))
        return part;
    // The corners must be rounded before this step: the rim at z = 12 then consists of four lines
    // and four arcs, and the pick takes them all, so the floor blend runs on round the corners.
    // With radius 0 the step is skipped.
    if (floorRadius > 0.0 && !Round(tool, floorRadius, [](double, double, double z0, double, double, double z1) {
            return Near(z0, 12) && Near(z1, 12);
        }))
        return part;
    TopoDS_Shape shape = Block();
    if (!Cut(shape, tool)) return part;
    part.body = ToBody(shape, nurbs);
    SortFaces(part.body, [&part, floorRadius](int face, const QVPosition& lo, const QVPosition& hi) {
        // Keeps the faces whose box fits the pocket's footprint, which drops the block's sides and
        // bottom, as they reach x = 0 or 40 or y = 0 or 30. The top face is tested before this is
        // used, because it is just as wide.
        const bool inside = lo.x() > 10 - 1e-5 && hi.x() < 30 + 1e-5 && lo.y() > 8 - 1e-5 && hi.y() < 22 + 1e-5;
        if (Near(lo.z(), 20) && Near(hi.z(), 20)) {
            part.top = face;
        } else if (!inside) {
            return;
        } else if (Near(lo.z(), 12) && Near(hi.z(), 12)) {
            part.floors.push_back(face);
        } else if (hi.z() < 12 + floorRadius + 1e-5) {
            // With radius 1 the blends end at z = 13 while walls and corners reach 20. With radius
            // 0 the limit is just above 12, so nothing qualifies. The floor would pass this test
            // too, so it has to be taken first.
            part.floorBlends.push_back(face);
        } else if (Near(lo.x(), hi.x()) || Near(lo.y(), hi.y())) {
            // A planar wall has no extent in x or in y, whereas a corner fillet's box measures 3
            // by 3 and falls through to the last branch.
            part.walls.push_back(face);
        } else {
            part.corners.push_back(face);
        }
    });
    return part;
}

}  // namespace

OcctPocket MakeFilletedPocket(bool nurbs) { return RoundedPocket(nurbs, 1.0); }

OcctPocket MakeRoundedCornerPocket(bool nurbs) { return RoundedPocket(nurbs, 0.0); }

OcctPocket MakeFilletSidedPocket(bool nurbs) {
    OcctPocket part;
    TopoDS_Shape tool = BRepPrimAPI_MakeBox(gp_Pnt(10, 8, 12), gp_Pnt(30, 22, 25)).Shape();
    // Selects the single tool edge along y at x = 30, z = 12. The fillet's axis then lies at x =
    // 24, z = 18, which is where the floor and the wall x = 30 end.
    if (!Round(tool, 6.0, [](double x0, double, double z0, double x1, double, double z1) {
            return Near(x0, 30) && Near(x1, 30) && Near(z0, 12) && Near(z1, 12);
        }))
        return part;
    TopoDS_Shape shape = Block();
    if (!Cut(shape, tool)) return part;
    part.body = ToBody(shape, nurbs);
    // The fillet is recognised by elimination: its box is 6 wide in x and 14 in y, so it is
    // neither flat like a wall nor level like the floor. Its test therefore has to stay last.
    SortFaces(part.body, [&part](int face, const QVPosition& lo, const QVPosition& hi) {
        const bool inside = lo.x() > 10 - 1e-5 && hi.x() < 30 + 1e-5 && lo.y() > 8 - 1e-5 && hi.y() < 22 + 1e-5;
        if (Near(lo.z(), 20) && Near(hi.z(), 20)) part.top = face;
        else if (!inside) return;
        else if (Near(lo.z(), 12) && Near(hi.z(), 12)) part.floors.push_back(face);
        else if (Near(lo.x(), hi.x()) || Near(lo.y(), hi.y())) part.walls.push_back(face);
        else part.floorBlends.push_back(face);
    });
    return part;
}

OcctPocket MakeThroughSlotPart(bool nurbs) {
    OcctPocket part;
    TopoDS_Shape shape = Block();
    // The tool passes the block by 1 at y = -1, y = 31 and z = 21, so the slot is open at both
    // ends and at the top without coincident faces.
    if (!Cut(shape, BRepPrimAPI_MakeBox(gp_Pnt(15, -1, 10), gp_Pnt(25, 31, 21)).Shape())) return part;
    part.body = ToBody(shape, nurbs);
    SortFaces(part.body, [&part](int face, const QVPosition& lo, const QVPosition& hi) {
        if (Near(lo.z(), 10) && Near(hi.z(), 10)) part.floors.push_back(face);
        if (Near(lo.z(), 10) && Near(hi.z(), 20) && (Near(lo.x(), 15) || Near(lo.x(), 25)) && Near(lo.x(), hi.x()))
            part.walls.push_back(face);
        // Only the block's sides y = 0 and y = 30 are flat in y. The slot stops at z = 10, so each
        // of them stays one U-shaped face.
        if (Near(lo.y(), hi.y())) part.ends.push_back(face);
        // The slot splits the block's top into two faces, x from 0 to 15 and from 25 to 40; the
        // first one listed is kept.
        if (Near(lo.z(), 20) && Near(hi.z(), 20) && part.top == 0) part.top = face;
    });
    return part;
}

OcctPocket MakeSteppedPocket(bool nurbs) {
    OcctPocket part;
    TopoDS_Shape shape = Block();
    // The second tool also reaches z = 21, but above z = 14 it meets only space the first cut has
    // emptied. It therefore leaves the upper floor as a ring and the upper walls untouched.
    if (!Cut(shape, BRepPrimAPI_MakeBox(gp_Pnt(10, 8, 14), gp_Pnt(30, 22, 21)).Shape()) ||
        !Cut(shape, BRepPrimAPI_MakeBox(gp_Pnt(15, 11, 8), gp_Pnt(25, 19, 21)).Shape()))
        return part;
    part.body = ToBody(shape, nurbs);
    std::vector<int> upper, lower;
    int deep = 0, step = 0;
    SortFaces(part.body, [&](int face, const QVPosition& lo, const QVPosition& hi) {
        if (Near(lo.z(), 20) && Near(hi.z(), 20)) part.top = face;
        if (Near(lo.z(), 8) && Near(hi.z(), 8)) deep = face;
        if (Near(lo.z(), 14) && Near(hi.z(), 14)) step = face;
        const bool vertical = Near(lo.x(), hi.x()) || Near(lo.y(), hi.y());
        // The z range separates the two sets: upper walls span 14 to 20, lower ones 8 to 14. The
        // block's sides are vertical as well but span 0 to 20, so they match neither.
        if (vertical && Near(lo.z(), 14) && Near(hi.z(), 20)) upper.push_back(face);
        if (vertical && Near(lo.z(), 8) && Near(hi.z(), 14)) lower.push_back(face);
    });
    // Set from named variables so that the deeper floor comes first whatever the body's face
    // order. The list has two entries even when a floor was not found; that entry is then 0.
    part.floors = {deep, step};
    part.walls = upper;
    part.walls.insert(part.walls.end(), lower.begin(), lower.end());
    return part;
}

OcctPocket MakeArcSlot(bool nurbs) {
    OcctPocket part;
    // The third argument turns the cylinder's starting direction to 60 degrees, so a sweep of 60
    // degrees ends at 120, symmetric about x = 20. From z = 14 the height 7 reaches 21, above the
    // block's top.
    const gp_Ax2 axis(gp_Pnt(20, -10, 14), gp_Dir(0, 0, 1), gp_Dir(std::cos(kOcctPi / 3), std::sin(kOcctPi / 3), 0));
    TopoDS_Shape outer = BRepPrimAPI_MakeCylinder(axis, 26, 7, kOcctPi / 3).Shape();
    const TopoDS_Shape inner = BRepPrimAPI_MakeCylinder(axis, 20, 7, kOcctPi / 3).Shape();
    TopoDS_Shape shape = Block();
    // The first cut turns the outer sector into a ring sector, and only then is it taken from the
    // block. In the other order the slot would be a full wedge without an inner wall.
    if (!Cut(outer, inner) || !Cut(shape, outer)) return part;
    part.body = ToBody(shape, nurbs);
    int innerWall = 0, outerWall = 0;
    SortFaces(part.body, [&](int face, const QVPosition& lo, const QVPosition& hi) {
        if (Near(lo.z(), 20) && Near(hi.z(), 20)) part.top = face;
        if (Near(lo.z(), 14) && Near(hi.z(), 14)) part.floors.push_back(face);
        if (!Near(lo.z(), 14) || !Near(hi.z(), 20)) return;
        // The walls' lowest points are at their ends, at 60 and 120 degrees: y = -10 + 20 sin 60,
        // about 7.32, for the inner wall and -10 + 26 sin 60, about 12.52, for the outer. The
        // limit 7.5 below lies between them.
        const double dx = hi.x() - lo.x(), dy = hi.y() - lo.y();
        if (dx < 1e-5 || dy < 1e-5) return;
        // The end faces are planes through the axis at 60 and 120 degrees: 3 wide in x, about 5.2
        // in y; the walls are arcs at least 20 wide in x.
        if (dx < 4.0)
            part.ends.push_back(face);
        else if (lo.y() < 7.5)
            innerWall = face;
        else
            outerWall = face;
    });
    part.walls = {innerWall, outerWall};
    return part;
}

OcctPocket MakeRoundPost(bool nurbs) {
    OcctPocket part;
    const TopoDS_Shape post = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 15, 20), gp_Dir(0, 0, 1)), 5, 6).Shape();
    // The post's base lies in the block's top plane. Fusing removes the disc they share, so the
    // top face remains as one face with an inner loop around the post.
    BRepAlgoAPI_Fuse fuse(Block(), post);
    if (!fuse.IsDone()) return part;
    part.body = ToBody(fuse.Shape(), nurbs);
    SortFaces(part.body, [&](int face, const QVPosition& lo, const QVPosition& hi) {
        if (Near(lo.z(), 20) && Near(hi.z(), 20)) part.floors.push_back(face);
        if (Near(lo.z(), 26) && Near(hi.z(), 26)) part.top = face;
        if (Near(lo.z(), 20) && Near(hi.z(), 26)) part.walls.push_back(face);
    });
    return part;
}

OcctPocket MakeRecessedPost(bool nurbs) {
    OcctPocket part;
    TopoDS_Shape shape = Block();
    if (!Cut(shape, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 15, 15), gp_Dir(0, 0, 1)), 8, 6).Shape()))
        return part;
    BRepAlgoAPI_Fuse fuse(shape, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 15, 15), gp_Dir(0, 0, 1)), 5, 7).Shape());
    if (!fuse.IsDone()) return part;
    part.body = ToBody(fuse.Shape(), nurbs);
    SortFaces(part.body, [&](int face, const QVPosition& lo, const QVPosition& hi) {
        if (Near(lo.z(), 20) && Near(hi.z(), 20)) part.floors.push_back(face);
        if (Near(lo.z(), 22) && Near(hi.z(), 22)) part.top = face;
        // The groove's outer cylinder also starts at z = 15 but ends at 20, so the upper limit 22
        // selects the post alone.
        if (Near(lo.z(), 15) && Near(hi.z(), 22)) part.walls.push_back(face);
    });
    return part;
}

OcctPocket MakeRoundBottomGroove(bool overhang, bool nurbs) {
    OcctPocket part;
    // The profile in the plane y = -1, run from the top of the left wall round to the opening.
    const auto at = [](double x, double z) { return gp_Pnt(x, -1, z); };
    // The edges are added in running order because each new edge must meet the wire built so far;
    // the last one closes it at (14, 21).
    BRepBuilderAPI_MakeWire wire;
    wire.Add(BRepBuilderAPI_MakeEdge(at(14, 21), at(14, 8)).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(at(14, 8), at(20, 6), at(26, 8)).Value()).Edge());
    if (overhang) {
        wire.Add(BRepBuilderAPI_MakeEdge(at(26, 8), at(18, 14)).Edge());
        wire.Add(BRepBuilderAPI_MakeEdge(at(18, 14), at(18, 21)).Edge());
        wire.Add(BRepBuilderAPI_MakeEdge(at(18, 21), at(14, 21)).Edge());
    } else {
        wire.Add(BRepBuilderAPI_MakeEdge(at(26, 8), at(26, 21)).Edge());
        wire.Add(BRepBuilderAPI_MakeEdge(at(26, 21), at(14, 21)).Edge());
    }
    if (!wire.IsDone()) return part;
    BRepBuilderAPI_MakeFace profile(wire.Wire(), Standard_True);
    if (!profile.IsDone()) return part;
    TopoDS_Shape shape = Block();
    // The profile lies at y = -1, so a sweep of 32 ends at y = 31 and the groove passes through
    // both ends of the block.
    if (!Cut(shape, BRepPrimAPI_MakePrism(profile.Face(), gp_Vec(0, 32, 0)).Shape())) return part;
    part.body = ToBody(shape, nurbs);
    int left = 0, right = 0, upper = 0;
    SortFaces(part.body, [&](int face, const QVPosition& lo, const QVPosition& hi) {
        if (Near(lo.x(), 14) && Near(hi.x(), 26) && lo.z() < 7 && Near(hi.z(), 8)) part.floors.push_back(face);
        if (Near(lo.x(), 14) && Near(hi.x(), 14)) left = face;
        if (Near(lo.x(), 26) && Near(hi.x(), 26)) right = face;
        // The leaning wall is flat in no axis, so it is known by its whole box, x from 18 to 26
        // and z from 8 to 14. With the overhang there is no face at x = 26, so this and the test
        // above never compete for the same variable.
        if (Near(lo.x(), 18) && Near(hi.x(), 26) && Near(lo.z(), 8) && Near(hi.z(), 14)) right = face;
        if (Near(lo.x(), 18) && Near(hi.x(), 18)) upper = face;
    });
    part.walls = {left, right};
    if (overhang) part.walls.push_back(upper);
    return part;
}

OcctClosedChamber MakeClosedChamber(bool footFillets, bool nurbs, double low) {
    OcctClosedChamber part;
    TopoDS_Shape shape = Block();
    const TopoDS_Shape chamber = BRepPrimAPI_MakeBox(gp_Pnt(10, low, 5), gp_Pnt(30, 25, 10)).Shape();
    const TopoDS_Shape core = BRepPrimAPI_MakeBox(gp_Pnt(17, 12, 5), gp_Pnt(23, 18, 10)).Shape();
    TopoDS_Shape cavity = chamber;
    // Taking the core out of the chamber tool first means that cutting with the remainder leaves
    // the core standing as block material, joined to floor and ceiling.
    if (!Cut(cavity, core)) return part;
    if (!Cut(shape, cavity)) return part;
    // The neck starts at z = 9, inside the chamber, so that it surely breaks through the ceiling
    // at 10. This relies on low being below 6: with a larger value the neck would reach past the
    // chamber's side and cut a notch below the ceiling.
    if (!Cut(shape, BRepPrimAPI_MakeBox(gp_Pnt(11, 6, 9), gp_Pnt(15, 24, 21)).Shape())) return part;
    if (footFillets && !Round(shape, 1.0, [](double x0, double y0, double z0, double x1, double y1, double z1) {
            return Near(z0, 5) && Near(z1, 5) && x0 > 17 - 1e-5 && x1 < 23 + 1e-5 && y0 > 12 - 1e-5 &&
                   y1 < 18 + 1e-5;
        }))
        return part;
    part.body = ToBody(shape, nurbs);
    SortFaces(part.body, [&part, low](int face, const QVPosition& lo, const QVPosition& hi) {
        // Keeps only faces within the chamber's height. The neck's walls run from 10 to 20 and the
        // block's sides from 0 to 20, so both drop out here.
        if (lo.z() < 5 - 1e-5 || hi.z() > 10 + 1e-5) return;
        const bool flatZ = Near(lo.z(), hi.z());
        if (flatZ && Near(lo.z(), 5)) {
            part.floor = face;
        } else if (flatZ && Near(lo.z(), 10)) {
            part.ceiling = face;
        } else if (hi.z() < 6 + 1e-5) {
            // Foot fillets of radius 1 end at z = 6, while the walls reach 10. Without fillets
            // nothing matches and the list stays empty.
            part.footBlends.push_back(face);
        } else if ((Near(lo.x(), hi.x()) && (Near(lo.x(), 10) || Near(lo.x(), 30))) ||
                   (Near(lo.y(), hi.y()) && (Near(lo.y(), low) || Near(lo.y(), 25)))) {
            part.walls.push_back(face);
        } else {
            part.coreWalls.push_back(face);
        }
    });
    return part;
}

namespace {

// Edge i runs from corner i - 1 to corner i. Adding the size before the modulo keeps the unsigned
// index from wrapping: with 4 corners, edge 0 starts at corner 3 and closes the outline.
bool MakeOutlineFace(const std::vector<OutlineCorner>& outline, TopoDS_Face& made) {
    BRepBuilderAPI_MakeWire wire;
    for (size_t i = 0; i < outline.size(); ++i) {
        const OutlineCorner& from = outline[(i + outline.size() - 1) % outline.size()];
        const OutlineCorner& to = outline[i];
        const gp_Pnt a(from.x, from.y, 0), b(to.x, to.y, 0);
        if (!to.arc) {
            wire.Add(BRepBuilderAPI_MakeEdge(a, b).Edge());
            continue;
        }
        const gp_Pnt c(to.cx, to.cy, 0);
        // The radius comes from the start point alone, so the end point must lie equally far from
        // the centre or the arc misses it. Clockwise arcs are made by flipping the circle's axis,
        // which lets the arc always follow the circle's own sense.
        const gp_Circ circle(gp_Ax2(c, gp_Dir(0, 0, to.ccw ? 1 : -1)), c.Distance(a));
        wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(circle, a, b, true).Value()).Edge());
    }
    if (!wire.IsDone()) return false;
    BRepBuilderAPI_MakeFace face(wire.Wire(), true);
    if (!face.IsDone()) return false;
    made = face.Face();
    return true;
}

// The B-curve of degree 1 from a to b, or, with a bow, the quadratic one whose middle pole lies
// off the middle of ab by twice the bow (square to ab in the plane z = 0), so that its middle
// lies off the line by the bow.
Handle(Geom_BSplineCurve) BCurveLine(const gp_Pnt& a, const gp_Pnt& b, double bow) {
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0.0;
    knots(2) = 1.0;
    TColStd_Array1OfInteger mults(1, 2);
    if (bow == 0.0) {
        TColgp_Array1OfPnt poles(1, 2);
        poles(1) = a;
        poles(2) = b;
        mults(1) = mults(2) = 2;
        return new Geom_BSplineCurve(poles, knots, mults, 1);
    }
    const gp_Vec ab(a, b);
    // The side vector points to the left of the direction from a to b, so a negative bow bends to
    // the right. A quadratic's middle takes half the weight of its middle pole: from (0, 0) to
    // (10, 0) with bow 0.5 the pole is (5, 1) and the middle (5, 0.5). The points a and b must
    // differ, as a zero vector cannot be normalized.
    const gp_Vec side = gp_Vec(-ab.Y(), ab.X(), 0).Normalized() * (2.0 * bow);
    TColgp_Array1OfPnt poles(1, 3);
    poles(1) = a;
    poles(2) = gp_Pnt(0.5 * (a.XYZ() + b.XYZ())).Translated(side);
    poles(3) = b;
    mults(1) = mults(2) = 3;
    return new Geom_BSplineCurve(poles, knots, mults, 2);
}

// The rational quadratic B-curve from a to b that a fillet's quarter circle traces on a plane
// seen edge on: poles a, b, b with weights 1, 1/sqrt(2), 1. It lies on the segment but stops at
// b with no speed (its last two poles coincide).
Handle(Geom_BSplineCurve) TracedBCurveLine(const gp_Pnt& a, const gp_Pnt& b) {
    TColgp_Array1OfPnt poles(1, 3);
    poles(1) = a;
    poles(2) = b;
    poles(3) = b;
    TColStd_Array1OfReal weights(1, 3);
    weights(1) = weights(3) = 1.0;
    // With this weight the curve is at sin 45 degrees, about 0.707 of the way to b, when its
    // parameter is at one half.
    weights(2) = std::sqrt(0.5);
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0.0;
    knots(2) = 1.0;
    TColStd_Array1OfInteger mults(1, 2);
    mults(1) = mults(2) = 3;
    return new Geom_BSplineCurve(poles, weights, knots, mults, 2);
}

}  // namespace

int MakeOutlineSheetFace(const std::vector<OutlineCorner>& outline, bool bcurves, double bow) {
    BRepBuilderAPI_MakeWire wire;
    for (size_t i = 0; i < outline.size(); ++i) {
        const OutlineCorner& from = outline[(i + outline.size() - 1) % outline.size()];
        const OutlineCorner& to = outline[i];
        const gp_Pnt a(from.x, from.y, 0), b(to.x, to.y, 0);
        if (to.arc) {
            const gp_Pnt c(to.cx, to.cy, 0);
            const gp_Circ circle(gp_Ax2(c, gp_Dir(0, 0, to.ccw ? 1 : -1)), c.Distance(a));
            Handle(Geom_Curve) curve;
            // A lone corner is its own predecessor, so a and b coincide and cannot bound an arc.
            // The whole circle is used instead; the corner then sets only the radius, not where
            // the circle starts.
            if (outline.size() == 1)
                curve = new Geom_Circle(circle);
            else
                curve = GC_MakeArcOfCircle(circle, a, b, true).Value();
            if (bcurves) curve = GeomConvert::CurveToBSplineCurve(curve);
            wire.Add(BRepBuilderAPI_MakeEdge(curve).Edge());
        } else if (!bcurves) {
            wire.Add(BRepBuilderAPI_MakeEdge(a, b).Edge());
        } else {
            const double length = a.Distance(b);
            // A line of length 10 is split at 9, one of length 1.5 at 0.75; at length 2 both rules
            // give 1. Consecutive corners must be distinct, since the length is a divisor.
            const gp_Pnt m = a.Translated(gp_Vec(a, b) * ((length > 2.0 ? length - 1.0 : 0.5 * length) / length));
            // Only edge 0, the one from the last corner to the first, takes the bow. If that edge
            // is an arc, the bow has no effect.
            wire.Add(BRepBuilderAPI_MakeEdge(Handle(Geom_Curve)(BCurveLine(a, m, i == 0 ? bow : 0.0))).Edge());
            wire.Add(BRepBuilderAPI_MakeEdge(Handle(Geom_Curve)(TracedBCurveLine(m, b))).Edge());
        }
    }
    if (!wire.IsDone()) return 0;
    BRepBuilderAPI_MakeFace face(wire.Wire(), true);
    if (!face.IsDone()) return 0;
    // No NURBS conversion here: it would also turn the plain lines and arcs into B-curves and
    // remove the difference that bcurves controls.
    const int body = ToBody(face.Face(), false);
    return body == 0 ? 0 : QVBody(body).GetFirstFace().GetTag();
}

int MakeOutlinePrismTop(const std::vector<OutlineCorner>& outline, bool nurbs,
                        const std::vector<OutlineCorner>& hole) {
    TopoDS_Face face;
    if (!MakeOutlineFace(outline, face)) return 0;
    TopoDS_Shape prism = BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, 2)).Shape();
    if (!hole.empty()) {
        TopoDS_Face inner;
        if (!MakeOutlineFace(hole, inner)) return 0;
        // The hole's prism runs from below the bottom to above the top.
        gp_Trsf down;
        // Lowered by 1 and swept by 4, the hole's tool spans z = -1 to 3 around the prism's 0 to
        // 2, so neither end of it coincides with a prism face.
        down.SetTranslation(gp_Vec(0, 0, -1));
        const TopoDS_Shape lowered = BRepBuilderAPI_Transform(inner, down, true).Shape();
        const TopoDS_Shape tool = BRepPrimAPI_MakePrism(lowered, gp_Vec(0, 0, 4)).Shape();
        if (!Cut(prism, tool)) return 0;
    }
    const int body = ToBody(prism, nurbs);
    int top = 0;
    // Only the top lies wholly at z = 2: the sides, those of the hole included, start at 0. The
    // result stays 0 when no face matches.
    SortFaces(body, [&top](int f, const QVPosition& lo, const QVPosition& hi) {
        if (Near(lo.z(), 2) && Near(hi.z(), 2)) top = f;
    });
    return top;
}

}  // namespace paramtest
