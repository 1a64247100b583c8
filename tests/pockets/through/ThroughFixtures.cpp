/*
 * Builds the solids the through-pocket tests run on and finds their faces by position. MakePart
 * carves each shape with OCCT primitives and booleans, then hands the result to
 * pockettest::ToBody, which makes the body, on B-surfaces when asked, and miltest::FacesOf lists
 * its faces. A failed OCCT step records a test failure and yields a null shape, so the caller gets
 * a part with body 0 and no faces. The finders at the end go by normals and bounding boxes, so a
 * test can name a face without relying on tags or face order.
 */
#include "ThroughFixtures.h"

#include <gtest/gtest.h>

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Ax2.hxx>

#include <cmath>

#include "MIL/para/MDL/QVFace.h"
#include "MilFixtures.h"
#include "PocketFixtures.h"
#include "geometry/QVBox.h"
#include "modelutil/TopologyAccessors.h"

namespace throughtest {

namespace {

bool Near(double a, double b) {
    return std::fabs(a - b) < 1e-6;
}

TopoDS_Shape Box(double x0, double y0, double z0, double x1, double y1, double z1) {
    return BRepPrimAPI_MakeBox(gp_Pnt(x0, y0, z0), gp_Pnt(x1, y1, z1)).Shape();
}

TopoDS_Shape Cylinder(const gp_Pnt& base, const gp_Dir& axis, double radius, double height) {
    return BRepPrimAPI_MakeCylinder(gp_Ax2(base, axis), radius, height).Shape();
}

// A cylinder along z whose seam lies on the side the direction points to: kept out of the part's
// walls, so that the B-surface copy has the analytic part's faces (the boolean splits a wall at the
// seam, and only the analytic halves merge again, lying on one surface).
TopoDS_Shape CylinderSeamAt(const gp_Pnt& base, const gp_Dir& seam, double radius, double height) {
    // The third argument of gp_Ax2 is the X direction, where the cylinder's angle is 0 and its
    // seam runs.
    return BRepPrimAPI_MakeCylinder(gp_Ax2(base, gp_Dir(0, 0, 1), seam), radius, height).Shape();
}

// The prism of the triangle along z by the height.
TopoDS_Shape Triangle(const gp_Pnt& a, const gp_Pnt& b, const gp_Pnt& c, double height) {
    // Standard_True closes the wire from the third point back to the first; a face needs a closed
    // outline.
    BRepBuilderAPI_MakePolygon polygon(a, b, c, Standard_True);
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(polygon.Wire()).Face();
    return BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, height)).Shape();
}

TopoDS_Shape Cut(const TopoDS_Shape& a, const TopoDS_Shape& b) {
    // EXPECT_TRUE doesn't leave the function, so the null shape returned on failure is what tells
    // MakePart that there is no result.
    BRepAlgoAPI_Cut cut(a, b);
    EXPECT_TRUE(cut.IsDone());
    return cut.IsDone() ? cut.Shape() : TopoDS_Shape();
}

TopoDS_Shape Fuse(const TopoDS_Shape& a, const TopoDS_Shape& b) {
    BRepAlgoAPI_Fuse fuse(a, b);
    EXPECT_TRUE(fuse.IsDone());
    return fuse.IsDone() ? fuse.Shape() : TopoDS_Shape();
}

// The shape with the edges that pass the test rounded.
template <class Test> TopoDS_Shape Rounded(const TopoDS_Shape& shape, double radius, Test test) {
    BRepFilletAPI_MakeFillet fillet(shape);
    // The explorer meets an edge once for each face it borders, so the same edge passes the test
    // twice; the builder ignores an edge it already holds. Only the end vertices are tested, in
    // either order, so the test must be symmetric in its two points.
    for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next()) {
        const TopoDS_Edge edge = TopoDS::Edge(it.Current());
        if (test(BRep_Tool::Pnt(TopExp::FirstVertex(edge)), BRep_Tool::Pnt(TopExp::LastVertex(edge))))
            fillet.Add(radius, edge);
    }
    fillet.Build();
    EXPECT_TRUE(fillet.IsDone());
    return fillet.IsDone() ? fillet.Shape() : TopoDS_Shape();
}

bool Inside(double v, double lo, double hi) {
    // The limits count as inside, with a slack of 1e-6. The box of a planar face has almost no
    // thickness, so a point on the face would otherwise fail by rounding.
    return v > lo - 1e-6 && v < hi + 1e-6;
}

bool BoxHolds(const QVBox& box, const QVPosition& p) {
    const QVPosition lo = box.low();
    const QVPosition hi = box.high();
    for (int i = 0; i < 3; ++i)
        if (!Inside(p[i], lo[i], hi[i]))
            return false;
    return true;
}

} // namespace

Part MakePart(Shape shape, bool bsurfaces) {
    const TopoDS_Shape plate = Box(0, 0, 0, 20, 20, 5);
    const TopoDS_Shape block = Box(0, 0, 0, 20, 20, 10);
    TopoDS_Shape result;
    // Cleared by the shapes whose neighbouring faces on one surface must stay separate; ToBody
    // gets it at the end.
    bool merge = true;
    switch (shape) {
    case Shape::SquareHole:
        // The tool runs from z = -1 to 6 through a plate from 0 to 5, so none of its ends coincide
        // with a plate face. The other cuts overshoot in the same way.
        result = Cut(plate, Box(7, 6, -1, 13, 14, 6));
        break;
    case Shape::FilletedHole:
        // The hole's top edges: both ends at z = 5 inside the hole's outline.
        result = Rounded(Cut(plate, Box(7, 6, -1, 13, 14, 6)), 1.0, [](const gp_Pnt& a, const gp_Pnt& b) {
            // The plate's own top edges also lie at z = 5, but their ends are at x and y of 0 or
            // 20, outside 7 to 13 and 6 to 14, so only the hole's four edges pass.
            return Near(a.Z(), 5) && Near(b.Z(), 5) && Inside(a.X(), 7, 13) && Inside(b.X(), 7, 13) &&
                   Inside(a.Y(), 6, 14) && Inside(b.Y(), 6, 14);
        });
        break;
    case Shape::Lens: {
        // The discs overlap from x = 8 to 12 and their circles cross at (10, 6) and (10, 14), 3
        // across and 4 along from each centre. The seams at x = 2 and x = 18 fall outside the
        // overlap.
        BRepAlgoAPI_Common common(CylinderSeamAt(gp_Pnt(7, 10, -1), gp_Dir(-1, 0, 0), 5, 7),
                                  CylinderSeamAt(gp_Pnt(13, 10, -1), gp_Dir(1, 0, 0), 5, 7));
        EXPECT_TRUE(common.IsDone());
        result = Cut(plate, common.Shape());
        break;
    }
    case Shape::Obround: {
        // The seams, at x = 8 and x = 12, lie within the box from 6 to 14, so the fuse swallows
        // them and the round ends carry none.
        TopoDS_Shape tool =
            Fuse(Box(6, 8, -1, 14, 12, 6), CylinderSeamAt(gp_Pnt(6, 10, -1), gp_Dir(1, 0, 0), 2, 7));
        tool = Fuse(tool, CylinderSeamAt(gp_Pnt(14, 10, -1), gp_Dir(-1, 0, 0), 2, 7));
        result = Cut(plate, tool);
        break;
    }
    case Shape::SplitObround: {
        // The seams on the far side of each end: the boolean splits each end wall there, and the
        // halves stay apart on the analytic part too.
        TopoDS_Shape tool =
            Fuse(Box(6, 8, -1, 14, 12, 6), CylinderSeamAt(gp_Pnt(6, 10, -1), gp_Dir(-1, 0, 0), 2, 7));
        tool = Fuse(tool, CylinderSeamAt(gp_Pnt(14, 10, -1), gp_Dir(1, 0, 0), 2, 7));
        result = Cut(plate, tool);
        merge = false;
        break;
    }
    case Shape::BlindRecess:
        result = Cut(plate, Box(7, 6, 2, 13, 14, 6));
        break;
    case Shape::BlindHole:
        result = Cut(plate, Cylinder(gp_Pnt(10, 10, 2), gp_Dir(0, 0, 1), 2, 4));
        break;
    case Shape::Tube:
        // The radial cutter starts on the tube's axis at x = 0 and ends at x = 12, beyond the
        // outer radius of 10, so it pierces the wall on one side only.
        result = Cut(Cut(Cylinder(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), 10, 30),
                         Cylinder(gp_Pnt(0, 0, -1), gp_Dir(0, 0, 1), 7, 32)),
                     Cylinder(gp_Pnt(0, 0, 15), gp_Dir(1, 0, 0), 2, 12));
        break;
    case Shape::CornerNotch:
        result = Cut(block, Box(15, 15, -1, 21, 21, 11));
        break;
    case Shape::FilletedNotch:
        result = Rounded(Cut(block, Box(15, 15, -1, 21, 21, 11)), 1.5, [](const gp_Pnt& a, const gp_Pnt& b) {
            // Only the vertical edge where the two notch walls meet has both ends at x = 15, y =
            // 15.
            return Near(a.X(), 15) && Near(a.Y(), 15) && Near(b.X(), 15) && Near(b.Y(), 15);
        });
        break;
    case Shape::SteppedNotch:
        result = Cut(Cut(block, Box(15, 15, -1, 21, 21, 11)), Box(-1, 15, -1, 15, 21, 3));
        break;
    case Shape::QuarterRound:
        result = Cut(block, Cylinder(gp_Pnt(20, 20, -1), gp_Dir(0, 0, 1), 5, 12));
        break;
    case Shape::SplitNotches: {
        // The fuse keeps the border at x = 10 in the top and bottom. Each triangle has one side on
        // that border, so its opening lies between two coplanar faces instead of being an inner
        // loop of one; merging them would lose this.
        TopoDS_Shape two = Fuse(Box(0, 0, 0, 10, 20, 5), Box(10, 0, 0, 20, 20, 5));
        two = Cut(two, Triangle(gp_Pnt(10, 2, -1), gp_Pnt(7, 5, -1), gp_Pnt(10, 8, -1), 7));
        result = Cut(two, Triangle(gp_Pnt(10, 12, -1), gp_Pnt(7, 15, -1), gp_Pnt(10, 18, -1), 7));
        merge = false;
        break;
    }
    case Shape::ThroughAndBlind:
        result = Cut(Cut(Box(0, 0, 0, 40, 20, 5), Box(5, 5, -1, 15, 15, 6)), Box(25, 5, 2, 35, 15, 6));
        break;
    case Shape::SteppedSlots:
        result = Cut(Cut(Box(0, 0, 0, 40, 40, 20), Box(10, -1, 10, 20, 25, 21)), Box(-1, 25, 5, 20, 32, 21));
        break;
    case Shape::ChamferExit: {
        BRepFilletAPI_MakeChamfer chamfer(block);
        // The edge is picked by both ends having x = 20 and z = 10; a distance of 4 takes the
        // bevel from z = 6 on the side to x = 16 on the top.
        for (TopExp_Explorer it(block, TopAbs_EDGE); it.More(); it.Next()) {
            const TopoDS_Edge edge = TopoDS::Edge(it.Current());
            const gp_Pnt a = BRep_Tool::Pnt(TopExp::FirstVertex(edge));
            const gp_Pnt b = BRep_Tool::Pnt(TopExp::LastVertex(edge));
            if (Near(a.X(), 20) && Near(b.X(), 20) && Near(a.Z(), 10) && Near(b.Z(), 10))
                chamfer.Add(4.0, edge);
        }
        chamfer.Build();
        EXPECT_TRUE(chamfer.IsDone());
        if (chamfer.IsDone())
            result = Cut(chamfer.Shape(), Box(-1, 8, 5, 21, 12, 8));
        break;
    }
    }
    Part part;
    // Reached with a null shape when a boolean, fillet or chamfer failed; tests check for body 0
    // before using the part.
    if (result.IsNull())
        return part;
    part.body = pockettest::ToBody(result, bsurfaces, merge);
    if (part.body)
        part.faces = miltest::FacesOf(part.body);
    return part;
}

int PlanarFace(const Part& part, const QVVector& normal, const QVPosition& inside) {
    for (int f : part.faces) {
        const QVFace face(f);
        const QVUnitVector n = face.GetPlaneNormal();
        // A normal shorter than 0.5 marks a face without a plane. The dot product must be almost
        // 1, so a face pointing the opposite way, at -1, is rejected too.
        if (n.len() < 0.5 || (n % QVUnitVector(normal)) < 1.0 - 1e-6)
            continue;
        // The box is tested, not the trimmed face, so a point over a hole in the face also
        // matches. The first match in face order wins; choose a point that only the wanted face's
        // box holds.
        if (BoxHolds(face.GetBox(), inside))
            return f;
    }
    return 0;
}

std::vector<int> FacesThrough(const Part& part, const QVPosition& inside) {
    std::vector<int> out;
    // A curved face can be listed for a point off its surface, since its box also covers the space
    // it bends around.
    for (int f : part.faces)
        if (BoxHolds(QVFace(f).GetBox(), inside))
            out.push_back(f);
    return out;
}

std::vector<int> FacesInside(const Part& part, const QVPosition& lo, const QVPosition& hi) {
    std::vector<int> out;
    const QVBox outer(lo, hi);
    for (int f : part.faces) {
        const QVBox box = QVFace(f).GetBox();
        // Both corners inside means the whole face is enclosed. With limits of 4.9 to 15.1 around
        // a hole from 5 to 15, its walls are found, while the plate's top, reaching from 0 to 40,
        // is left out.
        if (BoxHolds(outer, box.low()) && BoxHolds(outer, box.high()))
            out.push_back(f);
    }
    return out;
}

} // namespace throughtest
