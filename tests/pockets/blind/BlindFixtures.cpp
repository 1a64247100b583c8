/*
 * Builds small solids with OCCT and turns them into modeller bodies on which the tests run. A
 * builder combines boxes, cylinders and prisms through Cut, Fuse and Rounded, then hands the shape
 * to ToPart, which converts it and collects the face tags. A failed Boolean or fillet records a
 * test failure and gives a null shape, which ToPart turns into an empty Part with body 0. The
 * lookup functions then find faces and coedges by geometry or adjacency, so tests need not know
 * the order of the faces. Cutting tools usually overshoot the block where a pocket is open, which
 * avoids coincident faces there.
 */
#include "BlindFixtures.h"

#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>

#include <cmath>

#include "MIL/para/MDL/QVFace.h"
#include "MilFixtures.h"
#include "PocketFixtures.h"
#include "geometry/QVBox.h"
#include "modelutil/TopologyAccessors.h"

namespace blindtest {

namespace {

// The tolerance is absolute and strict, which suits the vertex coordinates compared here; it does
// not scale with the part.
bool Near(double a, double b) {
    return std::fabs(a - b) < 1e-6;
}

TopoDS_Shape Box(double x0, double y0, double z0, double x1, double y1, double z1) {
    return BRepPrimAPI_MakeBox(gp_Pnt(x0, y0, z0), gp_Pnt(x1, y1, z1)).Shape();
}

TopoDS_Shape Cut(const TopoDS_Shape& a, const TopoDS_Shape& b) {
    BRepAlgoAPI_Cut cut(a, b);
    // EXPECT records the failure but lets the code run on, hence the second check before the shape
    // is read.
    EXPECT_TRUE(cut.IsDone());
    return cut.IsDone() ? cut.Shape() : TopoDS_Shape();
}

TopoDS_Shape Fuse(const TopoDS_Shape& a, const TopoDS_Shape& b) {
    BRepAlgoAPI_Fuse fuse(a, b);
    EXPECT_TRUE(fuse.IsDone());
    return fuse.IsDone() ? fuse.Shape() : TopoDS_Shape();
}

// The pocket tool with the edges that pass the test rounded.
template <class Test> TopoDS_Shape Rounded(const TopoDS_Shape& tool, double radius, Test test) {
    BRepFilletAPI_MakeFillet fillet(tool);
    // The explorer reaches an edge through each face that uses it, so the same edge can come up
    // more than once.
    for (TopExp_Explorer it(tool, TopAbs_EDGE); it.More(); it.Next()) {
        const TopoDS_Edge edge = TopoDS::Edge(it.Current());
        // The test sees only the two end points, not the curve between them. It must treat both
        // ends alike, because their order depends on the edge.
        const gp_Pnt a = BRep_Tool::Pnt(TopExp::FirstVertex(edge));
        const gp_Pnt b = BRep_Tool::Pnt(TopExp::LastVertex(edge));
        if (test(a, b))
            fillet.Add(radius, edge);
    }
    fillet.Build();
    EXPECT_TRUE(fillet.IsDone());
    return fillet.IsDone() ? fillet.Shape() : TopoDS_Shape();
}

// Body 0 with no faces marks a part that could not be made, whether the shape was null or the
// conversion returned 0.
Part ToPart(const TopoDS_Shape& shape, bool nurbs) {
    Part part;
    if (shape.IsNull())
        return part;
    part.body = pockettest::ToBody(shape, nurbs);
    if (part.body == 0)
        return part;
    part.faces = miltest::FacesOf(part.body);
    return part;
}

} // namespace

Part MakePart(Shape shape, bool nurbs) {
    const TopoDS_Shape block = Box(0, 0, 0, 20, 20, 10);
    // The tool ends at z = 12, two above the block, so the cut opens the top and the tool's own
    // top face leaves no trace.
    const TopoDS_Shape tool = Box(5, 5, 5, 15, 15, 12);
    TopoDS_Shape result;
    switch (shape) {
    case Shape::Sharp:
        result = Cut(block, tool);
        break;
    // A vertical edge runs from z = 5 to z = 12 and has only one end at 12, so it is rounded
    // together with the four floor edges.
    case Shape::FloorFillets:
        // Every edge of the tool but its top ones, which lie above the block.
        result = Cut(block, Rounded(tool, 1.5, [](const gp_Pnt& a, const gp_Pnt& b) {
                         return !(Near(a.Z(), 12.0) && Near(b.Z(), 12.0));
                     }));
        break;
    // Equal x and y at both ends select just the four vertical edges; the floor edges stay sharp.
    case Shape::CornerRadii:
        result = Cut(block, Rounded(tool, 2.0, [](const gp_Pnt& a, const gp_Pnt& b) {
                         return Near(a.X(), b.X()) && Near(a.Y(), b.Y());
                     }));
        break;
    // The boss starts exactly at the floor, z = 5, so the fuse joins it to the block, and it ends
    // 2 below the rim.
    case Shape::Boss:
        result = Fuse(Cut(block, tool), Box(9, 9, 5, 11, 11, 8));
        break;
    case Shape::Round:
        result = Cut(block,
                     BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10, 10, 5), gp_Dir(0, 0, 1)), 4.0, 7.0).Shape());
        break;
    case Shape::Open:
        result = Cut(block, Box(5, 5, 5, 15, 25, 12));
        break;
    // The second tool passes through space already emptied and removes new material only between z
    // = 2 and z = 5, leaving a ledge 3 wide around it.
    case Shape::Stepped:
        result = Cut(Cut(block, tool), Box(8, 8, 2, 12, 12, 12));
        break;
    // The lower box is wider in x only: it leaves ceilings at z = 5 over 3 < x < 5 and 15 < x <
    // 17, while the walls y = 5 and y = 15 run on flush.
    case Shape::Undercut:
        result = Cut(Cut(block, tool), Box(3, 5, 2, 17, 15, 5));
        break;
    }
    return ToPart(result, nurbs);
}

Part MakeCombPocket(int teeth) {
    TopoDS_Shape shape = Cut(Box(0, 0, 0, 40, 40, 20), Box(5, 5, 5, 35, 35, 25));
    TopTools_ListOfShape arguments;
    arguments.Append(shape);
    TopTools_ListOfShape tools;
    for (int i = 0; i < teeth; ++i) {
        // Teeth are 0.1 thick at a pitch of 0.27, so gaps of 0.17 remain. Up to 108 teeth stay
        // clear of the wall y = 35: the last one, i = 107, spans y = 34.89 to 34.99.
        const double y = 6.0 + 0.27 * i;
        tools.Append(Box(5, y, 8, 6, y + 0.1, 9));
    }
    // One fuse takes all the teeth as tools, instead of one Boolean per tooth.
    BRepAlgoAPI_Fuse fuse;
    fuse.SetArguments(arguments);
    fuse.SetTools(tools);
    fuse.Build();
    EXPECT_TRUE(fuse.IsDone());
    return ToPart(fuse.IsDone() ? fuse.Shape() : TopoDS_Shape(), false);
}

Part MakeBlock() {
    return ToPart(Box(0, 0, 0, 20, 20, 10), false);
}

Part MakeTinyFeatures() {
    // This length is tiny but still well above OCCT's default tolerance of 1e-7, so the edges do
    // not collapse to points.
    const double w = 0.0005;
    const TopoDS_Shape pocket = Cut(Box(0, 0, 0, 20, 20, 10), Box(5, 5, 9, 5 + w, 5 + w, 11));
    return ToPart(Fuse(pocket, Box(15, 15, 10, 15 + w, 15 + w, 11)), false);
}

Part MakeShallowKink() {
    BRepBuilderAPI_MakePolygon polygon;
    polygon.Add(gp_Pnt(0, 0, 0));
    polygon.Add(gp_Pnt(20, 0, 0));
    polygon.Add(gp_Pnt(20, 0, 10.5));
    // The top rises by 0.5 over the 10 units from here to x = 20, a slope of 0.05.
    polygon.Add(gp_Pnt(10, 0, 10));
    polygon.Add(gp_Pnt(0, 0, 10));
    polygon.Close();
    const TopoDS_Face section = BRepBuilderAPI_MakeFace(polygon.Wire()).Face();
    return ToPart(BRepPrimAPI_MakePrism(section, gp_Vec(0, 20, 0)).Shape(), false);
}

Part MakeTurnedFlat() {
    const TopoDS_Shape shaft =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)), 10.0, 30.0).Shape();
    // The flat at z = 8 on radius 10 has a half width of sqrt(100 - 64) = 6, so it spans y = -6 to
    // 6; the box is larger on every other side.
    return ToPart(Cut(shaft, Box(-1, -11, 8, 31, 11, 11)), false);
}

Part MakeSidePocket(bool nurbs) {
    // The tool starts at x = -1 to break through the side, and material 3 thick stays above the
    // pocket.
    return ToPart(Cut(Box(0, 0, 0, 20, 20, 10), Box(-1, 5, 3, 10, 15, 7)), nurbs);
}

Part MakeRoundBossPocket(bool nurbs, double scale) {
    const TopoDS_Shape pocket = Cut(Box(0, 0, 0, 20, 20, 10), Box(5, 5, 5, 15, 15, 12));
    const TopoDS_Shape part =
        Fuse(pocket, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10, 10, 5), gp_Dir(0, 0, 1)), 2.0, 3.0).Shape());
    if (scale == 1.0)
        return ToPart(part, nurbs);
    // Scaling about the origin moves the part as well as resizing it: with factor 2 the boss has
    // radius 4 about (20, 20).
    gp_Trsf scaling;
    scaling.SetScale(gp_Pnt(0, 0, 0), scale);
    return ToPart(BRepBuilderAPI_Transform(part, scaling, true).Shape(), nurbs);
}

int PlanarFace(const Part& part, const QVVector& normal, const QVPosition& inside) {
    for (int f : part.faces) {
        const QVFace face(f);
        const QVUnitVector n = face.GetPlaneNormal();
        // A normal shorter than 0.5 cannot be a unit normal, so such a face is passed over. The
        // direction is compared with its sign, so opposite walls are told apart.
        if (n.len() < 0.5 || !(QVVector(n) == normal))
            continue;
        const QVBox box = face.GetBox();
        const QVPosition lo = box.low();
        const QVPosition hi = box.high();
        bool in = true;
        // The box of a face parallel to the axes has no thickness, so the slack of 1e-6 absorbs
        // rounding. This tests the box, not the face: a position over an opening in the face also
        // counts, and the first match wins.
        for (int i = 0; i < 3; ++i)
            in = in && inside[i] > lo[i] - 1e-6 && inside[i] < hi[i] + 1e-6;
        if (in)
            return f;
    }
    return 0;
}

// The normals point out of the material into the pocket, so the wall y = 5 is sought with +y.
// Entries 0 and 2 are opposite walls, as are 1 and 3; a height outside a wall gives 0 in its
// place.
std::vector<int> PocketWalls(const Part& part, double z) {
    return {PlanarFace(part, QVVector(0, 1, 0), QVPosition(10, 5, z)),
            PlanarFace(part, QVVector(-1, 0, 0), QVPosition(15, 10, z)),
            PlanarFace(part, QVVector(0, -1, 0), QVPosition(10, 15, z)),
            PlanarFace(part, QVVector(1, 0, 0), QVPosition(5, 10, z))};
}

std::vector<int> CurvedFaces(const Part& part) {
    std::vector<int> curved;
    for (int f : part.faces)
        if (GetFaceSurfaceKind(QVFace(f)) != 0)
            curved.push_back(f);
    return curved;
}

Part MakeThroughOpening(Opening opening, bool nurbs) {
    const TopoDS_Shape block = Box(0, 0, 0, 20, 20, 10);
    switch (opening) {
    case Opening::Plain:
        return ToPart(Cut(block, Box(5, 5, -1, 15, 15, 11)), nurbs);
    case Opening::BlendedRim:
        // The rim edges exist only once the opening is cut, so the rounding works on the result
        // and not on the tool.
        return ToPart(Rounded(Cut(block, Box(5, 5, -1, 15, 15, 11)), 1.0,
                              [](const gp_Pnt& a, const gp_Pnt& b) {
                                  // The limits 4.9 and 15.1 take in the opening's corners at 5 and
                                  // 15 but not the block's at 0 and 20. With the test on z this
                                  // leaves eight edges, four at each end.
                                  const auto inside = [](const gp_Pnt& p) {
                                      return p.X() > 4.9 && p.X() < 15.1 && p.Y() > 4.9 && p.Y() < 15.1;
                                  };
                                  const bool end = Near(a.Z(), b.Z()) && (Near(a.Z(), 0.0) || Near(a.Z(), 10.0));
                                  return end && inside(a) && inside(b);
                              }),
                      nurbs);
    case Opening::TwoHoles:
        return ToPart(Cut(Cut(block, Box(3, 5, -1, 8, 15, 11)), Box(12, 5, -1, 17, 15, 11)), nurbs);
    }
    return Part();
}

Part MakeOpenSlot(bool nurbs) {
    return ToPart(Cut(Box(0, 0, 0, 20, 20, 10), Box(5, 5, -1, 15, 25, 11)), nurbs);
}

Part MakeRoundedSlot(bool nurbs) {
    const TopoDS_Shape tool = Rounded(Box(5, 5, -1, 15, 25, 11), 2.0, [](const gp_Pnt& a, const gp_Pnt& b) {
        // Only the corners at y = 5 are rounded; those at y = 25 lie outside the block and would
        // not show.
        return Near(a.X(), b.X()) && Near(a.Y(), b.Y()) && Near(a.Y(), 5.0);
    });
    return ToPart(Cut(Box(0, 0, 0, 20, 20, 10), tool), nurbs);
}

Part MakeOpenPocketRoundedLip(bool nurbs) {
    const TopoDS_Shape open = Cut(Box(0, 0, 0, 20, 20, 10), Box(5, 5, 5, 15, 25, 12));
    return ToPart(Rounded(open, 1.0,
                          [](const gp_Pnt& a, const gp_Pnt& b) {
                              // After the cut this picks one edge, from (5, 20, 5) to (15, 20, 5).
                              return Near(a.Y(), 20.0) && Near(b.Y(), 20.0) && Near(a.Z(), 5.0) &&
                                     Near(b.Z(), 5.0);
                          }),
                  nurbs);
}

// --- Covered floors and blend-bounded faces ----------------------------------------------------

int CoEdgeTowards(int face, int other) {
    QVTagList outer;
    // Only the outer loop is asked for, so a neighbour across an inner loop, such as a boss
    // standing on a floor, gives 0. If the faces share several edges, the first in loop order is
    // returned.
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i)
        if (QVCoEdge(outer[i]).GetAdjacentFace().GetTag() == other)
            return outer[i];
    return 0;
}

Part MakeOverhangPocket(bool nurbs) {
    const TopoDS_Shape pocket = Cut(Box(0, 0, 0, 20, 20, 10), Box(5, 5, 5, 15, 15, 12));
    // The slab also touches the walls y = 5 and y = 15 and leaves a gap 2 high above the floor.
    return ToPart(Fuse(pocket, Box(5, 5, 7, 10, 15, 8)), nurbs);
}

Part MakeBridgedPocket(bool nurbs) {
    const TopoDS_Shape pocket = Cut(Box(0, 0, 0, 20, 20, 10), Box(5, 5, 5, 15, 15, 12));
    return ToPart(Fuse(pocket, Box(5, 9, 7, 15, 11, 8)), nurbs);
}

Part MakeBlindHoleBlock(bool nurbs) {
    const TopoDS_Shape hole = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10, 10, 6), gp_Dir(0, 0, 1)), 2.0, 6.0).Shape();
    return ToPart(Cut(Box(0, 0, 0, 20, 20, 10), hole), nurbs);
}

Part MakeChamferedCornerNotch(bool nurbs) {
    BRepBuilderAPI_MakePolygon section;
    // The section lies at y = -5 and is swept 10 along y, so it meets the block for y < 5. Its
    // closing edge from (2, 15) to (12, 10) stays above the top and cuts nothing.
    for (const gp_Pnt& p : {gp_Pnt(12, -5, 10), gp_Pnt(17, -5, 5), gp_Pnt(25, -5, 5), gp_Pnt(25, -5, 15),
                            gp_Pnt(2, -5, 15)})
        section.Add(p);
    section.Close();
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(section.Wire(), true).Face();
    const TopoDS_Shape tool = BRepPrimAPI_MakePrism(face, gp_Vec(0, 10, 0)).Shape();
    return ToPart(Cut(Box(0, 0, 0, 20, 20, 10), tool), nurbs);
}

Part MakeTeeSlot(bool nurbs) {
    // The wide part ends at z = 6 where the neck begins, so the cuts join and leave lips 3 wide on
    // both sides.
    const TopoDS_Shape slot = Cut(Cut(Box(0, 0, 0, 20, 20, 10), Box(8, -1, 6, 12, 21, 11)), Box(5, -1, 2, 15, 21, 6));
    return ToPart(Fuse(slot, Box(2, 2, 10, 4, 4, 12)), nurbs);
}

Part MakeTeeGroove(bool nurbs) {
    return ToPart(Cut(Cut(Box(0, 0, 0, 20, 20, 10), Box(8, 8, 6, 12, 12, 11)), Box(5, 5, 2, 15, 15, 6)), nurbs);
}

Part MakeTeeGrooveAroundPost(bool nurbs) {
    const TopoDS_Shape pocket = Cut(Box(0, 0, 0, 20, 20, 10), Box(3, 3, 2, 17, 17, 11));
    // The post ends at z = 6 where the cap begins; the cap overhangs it by 2 and stays 4 away from
    // the pocket walls.
    return ToPart(Fuse(Fuse(pocket, Box(9, 9, 2, 11, 11, 6)), Box(7, 7, 6, 13, 13, 8)), nurbs);
}

Part MakeMushroomBoss(bool nurbs) {
    return ToPart(Fuse(Fuse(Box(0, 0, 0, 20, 20, 10), Box(9, 9, 10, 11, 11, 13)), Box(7, 7, 13, 13, 13, 15)), nurbs);
}

Part MakeRoundStepThroughSide(bool nurbs) {
    const TopoDS_Shape block = Fuse(Box(0, 0, 0, 20, 20, 10), Box(0, 0, 10, 20, 3, 12));
    // The circle reaches y = 22 and crosses y = 20 at x = 10 -/+ sqrt(16 - 4), about 6.54 and
    // 13.46. The tool's top at z = 13 also clears the ledge.
    const TopoDS_Shape tool = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10, 18, 5), gp_Dir(0, 0, 1)), 4.0, 8.0).Shape();
    return ToPart(Cut(block, tool), nurbs);
}

Part MakeLeaningSideSlot(bool nurbs) {
    BRepBuilderAPI_MakePolygon section;
    // The leaning side gains 1.125 in x over 9 in z, or 0.125 per unit, so extending it to z = 11
    // still puts it at x = 16 in the plane z = 10.
    for (const gp_Pnt& p : {gp_Pnt(5, -1, 2), gp_Pnt(15, -1, 2), gp_Pnt(16.125, -1, 11), gp_Pnt(5, -1, 11)})
        section.Add(p);
    section.Close();
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(section.Wire(), true).Face();
    return ToPart(Cut(Box(0, 0, 0, 20, 20, 10), BRepPrimAPI_MakePrism(face, gp_Vec(0, 22, 0)).Shape()), nurbs);
}

Part MakeRibOnStep(bool nurbs) {
    BRepBuilderAPI_MakePolygon section;
    for (const gp_Pnt& p : {gp_Pnt(5, 5, 8), gp_Pnt(9, 5, 8), gp_Pnt(7, 5, 10), gp_Pnt(5, 5, 10)})
        section.Add(p);
    section.Close();
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(section.Wire(), true).Face();
    const TopoDS_Shape rib = BRepPrimAPI_MakePrism(face, gp_Vec(0, 15, 0)).Shape();
    // The step is cut before the rib is added, because the cut would remove the rib too.
    return ToPart(Fuse(Cut(Box(0, 0, 0, 20, 20, 10), Box(5, -1, 8, 21, 21, 11)), rib), nurbs);
}

Part MakeBoxPocket(const QVPosition& low, const QVPosition& high) { return MakeBoxPocket(low, high, false); }

Part MakeBoxPocket(const QVPosition& low, const QVPosition& high, bool nurbs) {
    // A box that stays inside the block on all sides makes a closed cavity instead of a pocket.
    return ToPart(Cut(Box(0, 0, 0, 20, 20, 10), Box(low.x(), low.y(), low.z(), high.x(), high.y(), high.z())), nurbs);
}

Part MakeSteppedSlot(bool nurbs) {
    const TopoDS_Shape wide = Cut(Box(0, 0, 0, 20, 20, 10), Box(5, -1, 6, 15, 21, 11));
    return ToPart(Cut(wide, Box(7, -1, 3, 13, 21, 11)), nurbs);
}

Part MakeTiltedBlock(double angle, bool nurbs) {
    gp_Trsf turn;
    // A positive angle turns +y towards +z, so the normal of the top leans towards -y.
    turn.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)), angle);
    return ToPart(BRepBuilderAPI_Transform(Box(0, 0, 0, 20, 20, 10), turn, true).Shape(), nurbs);
}

Part MakeOpenSlotRoundedRim(bool nurbs) {
    const TopoDS_Shape slot = Cut(Box(0, 0, 0, 20, 20, 10), Box(5, 5, -1, 15, 25, 11));
    return ToPart(Rounded(slot, 1.0,
                          [](const gp_Pnt& a, const gp_Pnt& b) {
                              // There is no upper limit on y because the side walls run to the
                              // open end at y = 20. Three edges pass: one along y = 5 and one
                              // along each side wall.
                              const auto onRim = [](const gp_Pnt& p) {
                                  return Near(p.Z(), 10.0) && p.X() > 4.9 && p.X() < 15.1 && p.Y() > 4.9;
                              };
                              return onRim(a) && onRim(b) && !(Near(a.Y(), 20.0) && Near(b.Y(), 20.0));
                          }),
                  nurbs);
}

Part MakeRoundedOpening(bool nurbs) {
    const TopoDS_Shape tool = Rounded(Box(5, 5, -1, 15, 15, 11), 2.0, [](const gp_Pnt& a, const gp_Pnt& b) {
        return Near(a.X(), b.X()) && Near(a.Y(), b.Y());
    });
    // Each wall keeps a flat strip 6 long, from 7 to 13, between its two corner radii.
    return ToPart(Cut(Box(0, 0, 0, 20, 20, 10), tool), nurbs);
}

Part MakeStraightStep(bool nurbs) {
    return ToPart(Cut(Box(0, 0, 0, 20, 20, 10), Box(-1, 10, 5, 21, 21, 11)), nurbs);
}

} // namespace blindtest

// --- Through slots cut into pieces and slot profiles -------------------------------------------------
namespace blindtest {

Part MakeSlotCrossedByHole(bool nurbs) {
    const TopoDS_Shape slotted = Cut(Box(0, 0, 0, 40, 20, 10), Box(5, 8, -1, 41, 12, 11));
    // The hole is wider than the slot: at y = 8 and y = 12 it meets the slot walls at x = 20 -/+
    // sqrt(12), about 16.54 and 23.46.
    const TopoDS_Shape hole =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 10, -1), gp_Dir(0, 0, 1)), 4.0, 12.0).Shape();
    return ToPart(Cut(slotted, hole), nurbs);
}

Part MakeRoundEndSlot(bool nurbs) {
    // The outline in z = 5 swept up: one floor face, one round end face.
    const Handle(Geom_TrimmedCurve) arc =
        GC_MakeArcOfCircle(gp_Pnt(15, 6, 5), gp_Pnt(19, 10, 5), gp_Pnt(15, 14, 5)).Value();
    // The edges are added end to end, since each must meet the wire built so far. The arc through
    // (19, 10) is tangent to both straight sides at x = 15, so the end wall joins them smoothly.
    BRepBuilderAPI_MakeWire wire;
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(5, 6, 5), gp_Pnt(15, 6, 5)).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(arc).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(15, 14, 5), gp_Pnt(5, 14, 5)).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(5, 14, 5), gp_Pnt(5, 6, 5)).Edge());
    const TopoDS_Face outline = BRepBuilderAPI_MakeFace(wire.Wire(), true).Face();
    const TopoDS_Shape tool = BRepPrimAPI_MakePrism(outline, gp_Vec(0, 0, 7)).Shape();
    return ToPart(Cut(Box(0, 0, 0, 20, 20, 10), tool), nurbs);
}

} // namespace blindtest
