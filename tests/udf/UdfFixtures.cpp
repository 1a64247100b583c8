/*
 * Builds test plates with Open CASCADE: a box 30 wide and 20 high from which slots or pockets are
 * cut. The finished shape is turned into a kernel body, and only then are the cut faces found, by
 * comparing each face's box with the known dimensions, since no tags are carried over from the
 * modelling. If the conversion yields no body, the plate comes back with body 0 and no faces, so
 * callers must check it.
 */
#include "UdfFixtures.h"

#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <gp_Vec.hxx>

#include <cmath>

#include "MIL/para/MDL/QVFace.h"
#include "MilFixtures.h"
#include "PocketFixtures.h"

namespace udftest {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The outline is a trapezoid from the floor up to z 22, and a positive lean moves a top corner
// towards the middle. With depth 8 and a lean of 45 degrees the rise is 10, so that corner moves
// in by 10. The two shifts together must stay below the floor's width, or the sides cross.
TopoDS_Shape SlotTool(const Slot& s) {
    const double bottom = 20 - s.depth, rise = s.depth + 2;
    const double l = std::tan(s.leftLean * kPi / 180), r = std::tan(s.rightLean * kPi / 180);
    BRepBuilderAPI_MakePolygon outline(gp_Pnt(s.x - s.halfWidth, -1, bottom), gp_Pnt(s.x + s.halfWidth, -1, bottom),
                                       gp_Pnt(s.x + s.halfWidth - rise * r, -1, 22),
                                       gp_Pnt(s.x - s.halfWidth + rise * l, -1, 22), true);
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(outline.Wire(), true).Face();
    // The sweep runs from y -1 to 31, past both ends of the 30 wide plate, and the outline rises 2
    // above its top, so the cut leaves no thin skin.
    return BRepPrimAPI_MakePrism(face, gp_Vec(0, 32, 0)).Shape();
}

}  // namespace

// Rounds the edges along y where the slots' floors meet their walls.
TopoDS_Shape FilletFloorEdges(const TopoDS_Shape& shape, const std::vector<Slot>& slots, double radius) {
    BRepFilletAPI_MakeFillet fillet(shape);
    // The explorer reaches an edge once for each face it bounds, so a shared edge can be passed to
    // Add more than once.
    for (TopExp_Explorer e(shape, TopAbs_EDGE); e.More(); e.Next()) {
        const TopoDS_Edge edge = TopoDS::Edge(e.Current());
        const gp_Pnt a = BRep_Tool::Pnt(TopExp::FirstVertex(edge)), b = BRep_Tool::Pnt(TopExp::LastVertex(edge));
        for (const Slot& s : slots)
            if (std::fabs(a.Z() - (20 - s.depth)) < 1e-6 && std::fabs(b.Z() - a.Z()) < 1e-6 &&
                std::fabs(a.X() - b.X()) < 1e-6 && std::fabs(std::fabs(a.X() - s.x) - s.halfWidth) < 1e-6)
                fillet.Add(radius, edge);
    }
    fillet.Build();
    EXPECT_TRUE(fillet.IsDone());
    // A failed fillet is recorded as a test failure, and the unrounded shape is returned so the
    // caller still gets a valid shape to convert.
    return fillet.IsDone() ? fillet.Shape() : shape;
}

SlotPlate MakeSlotPlate(double length, const std::vector<Slot>& slots, bool bsurfaces, double floorFillet) {
    SlotPlate plate;
    TopoDS_Shape shape = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(length, 30, 20)).Shape();
    for (const Slot& s : slots) {
        BRepAlgoAPI_Cut cut(shape, SlotTool(s));
        EXPECT_TRUE(cut.IsDone());
        shape = cut.Shape();
    }
    if (floorFillet > 0) shape = FilletFloorEdges(shape, slots, floorFillet);
    plate.body = pockettest::ToBody(shape, bsurfaces);
    if (!plate.body) return plate;
    for (const Slot& s : slots) {
        // The order is fixed: left wall, floor, right wall. A face not found stays 0 and is
        // reported after the loop.
        std::vector<int> faces(3, 0);
        const double reach = s.halfWidth + 1e-6, bottom = 20 - s.depth;
        for (const int f : miltest::FacesOf(plate.body)) {
            const QVBox box = QVFace(f).GetBox();
            const QVPosition lo = box.low(), hi = box.high();
            // Keeps faces that lie within the floor's width, do not reach below the floor and run
            // the full 30 in y. A wall leaning outwards would pass the width limit, so leans must
            // not be negative.
            if (lo.x() < s.x - reach || hi.x() > s.x + reach || lo.z() < bottom - 1e-6 || hi.y() - lo.y() < 30 - 1e-6)
                continue;
            // The order of the tests matters. A fillet at an upright wall rises one radius above
            // the floor, and less than two at a wall leaning inwards, so it must be taken out
            // before the walls are told apart by side. Walls must therefore be at least two radii
            // high.
            if (hi.z() < bottom + 1e-6)
                faces[1] = f;
            else if (floorFillet > 0 && hi.z() < bottom + 2 * floorFillet)
                plate.fillets.push_back(f);
            else if ((lo.x() + hi.x()) / 2 < s.x)
                faces[0] = f;
            else
                faces[2] = f;
        }
        for (const int f : faces) EXPECT_NE(f, 0);
        plate.slots.push_back(faces);
    }
    return plate;
}

SlotPlate MakeThreeSlotPlate(bool bsurfaces, double floorFillet) {
    std::vector<Slot> slots(3);
    // The centres are 15, 45 and 75, evenly spaced on the 90 long plate; the other slot values
    // keep their defaults.
    for (int i = 0; i < 3; ++i) slots[static_cast<std::size_t>(i)].x = 15 + 30 * i;
    return MakeSlotPlate(90, slots, bsurfaces, floorFillet);
}

SlotPlate MakeThreePocketPlate(bool bsurfaces) {
    SlotPlate plate;
    TopoDS_Shape shape = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(90, 30, 20)).Shape();
    const double centres[] = {15, 45, 75};
    for (const double x : centres) {
        // Each pocket is 12 by 12 with its floor at 14, and the tool ends at 21, above the plate's
        // top at 20, so the pocket opens upwards.
        BRepAlgoAPI_Cut cut(shape, BRepPrimAPI_MakeBox(gp_Pnt(x - 6, 9, 14), gp_Pnt(x + 6, 21, 21)).Shape());
        EXPECT_TRUE(cut.IsDone());
        shape = cut.Shape();
    }
    plate.body = pockettest::ToBody(shape, bsurfaces);
    if (!plate.body) return plate;
    for (const double x : centres) {
        std::vector<int> faces;
        for (const int f : miltest::FacesOf(plate.body)) {
            const QVBox box = QVFace(f).GetBox();
            const QVPosition lo = box.low(), hi = box.high();
            if (lo.x() > x - 6 - 1e-6 && hi.x() < x + 6 + 1e-6 && lo.y() > 9 - 1e-6 && hi.y() < 21 + 1e-6 &&
                lo.z() > 14 - 1e-6)
                faces.push_back(f);
        }
        // Four walls and a floor, kept in the body's face order, unlike the fixed order of the
        // slot plates.
        EXPECT_EQ(faces.size(), 5u);
        plate.slots.push_back(faces);
    }
    return plate;
}

}  // namespace udftest
