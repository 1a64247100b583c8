/*
 * Builds small solids with OCCT from boxes, cylinders, fillets and chamfers, and gives tests their
 * faces as integer tags. MakePart composes the shape for one case, has pockettest::ToBody turn it
 * into a body and records that body's faces. FaceAt and FacesAt search this record by a point in
 * space, so tests name faces by coordinates instead of by creation order. ToList and Sorted carry
 * tags between the two list types and put them in a comparable order.
 */
#include "GMPhaseFixtures.h"

#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <cmath>

#include "MIL/para/MDL/QVFace.h"
#include "MilFixtures.h"
#include "PocketFixtures.h"

namespace gmfix {

namespace {

bool GMFixNear(double a, double b) { return std::fabs(a - b) < 1e-6; }
bool GMFixInside(double v, double lo, double hi) { return v > lo - 1e-6 && v < hi + 1e-6; }

TopoDS_Shape GMFixBox(double x0, double y0, double z0, double x1, double y1, double z1) {
    return BRepPrimAPI_MakeBox(gp_Pnt(x0, y0, z0), gp_Pnt(x1, y1, z1)).Shape();
}

// A failed operation is recorded as a nonfatal test failure and gives a null shape, so the caller
// keeps running.
TopoDS_Shape GMFixCut(const TopoDS_Shape& a, const TopoDS_Shape& b) {
    BRepAlgoAPI_Cut cut(a, b);
    EXPECT_TRUE(cut.IsDone());
    return cut.IsDone() ? cut.Shape() : TopoDS_Shape();
}

TopoDS_Shape GMFixFuse(const TopoDS_Shape& a, const TopoDS_Shape& b) {
    BRepAlgoAPI_Fuse fuse(a, b);
    EXPECT_TRUE(fuse.IsDone());
    return fuse.IsDone() ? fuse.Shape() : TopoDS_Shape();
}

TopoDS_Shape GMFixVerticalHole(double x, double y, double radius, double z0, double z1) {
    return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, z0), gp_Dir(0, 0, 1)), radius, z1 - z0).Shape();
}

}  // namespace

Part MakePart(Shape shape, bool bsurfaces) {
    TopoDS_Shape result;
    bool merge = true;
    switch (shape) {
    case Shape::Plate:
        result = GMFixFuse(GMFixBox(0, 0, 0, 60, 40, 10), GMFixBox(5, 5, 10, 15, 15, 16));
        // The cutting boxes overshoot the plate, here to z = 11 over a top at z = 10, so that no
        // tool face coincides with the face it has to open.
        result = GMFixCut(result, GMFixBox(25, 5, 4, 35, 15, 11));
        result = GMFixCut(result, GMFixBox(45, 5, -1, 55, 15, 11));
        result = GMFixCut(result, GMFixBox(-1, 25, 6, 61, 30, 11));
        break;
    case Shape::FilletedBoss: {
        const TopoDS_Shape fused = GMFixFuse(GMFixBox(0, 0, 0, 40, 40, 10), GMFixBox(15, 15, 10, 25, 25, 16));
        BRepFilletAPI_MakeFillet fillet(fused);
        for (TopExp_Explorer it(fused, TopAbs_EDGE); it.More(); it.Next()) {
            const TopoDS_Edge edge = TopoDS::Edge(it.Current());
            const gp_Pnt a = BRep_Tool::Pnt(TopExp::FirstVertex(edge));
            const gp_Pnt b = BRep_Tool::Pnt(TopExp::LastVertex(edge));
            // Both ends must lie at z = 10 within the boss's square. That leaves out the boss's
            // upright edges, with one end at z = 16, and the plate's top edges, whose ends have
            // coordinates 0 or 40.
            if (GMFixNear(a.Z(), 10) && GMFixNear(b.Z(), 10) && GMFixInside(a.X(), 15, 25) &&
                GMFixInside(b.X(), 15, 25) && GMFixInside(a.Y(), 15, 25) && GMFixInside(b.Y(), 15, 25))
                fillet.Add(1.0, edge);
        }
        fillet.Build();
        EXPECT_TRUE(fillet.IsDone());
        if (fillet.IsDone()) result = fillet.Shape();
        break;
    }
    case Shape::TwoBosses:
        result = GMFixFuse(GMFixBox(0, 0, 0, 40, 20, 10), GMFixBox(5, 5, 10, 15, 15, 15));
        result = GMFixFuse(result, GMFixBox(25, 5, 10, 35, 15, 15));
        break;
    case Shape::HalfRod: {
        // The cylinder's seam lies along its bottom line, inside the plate.
        const gp_Ax2 axis(gp_Pnt(10, 10, 5), gp_Dir(1, 0, 0), gp_Dir(0, 0, -1));
        // The axis lies in the plate's top plane, z = 5, so the lower half of the cylinder merges
        // into the plate and the upper half stands out up to z = 8.
        result = GMFixFuse(GMFixBox(0, 0, 0, 40, 20, 5), BRepPrimAPI_MakeCylinder(axis, 3, 20).Shape());
        break;
    }
    case Shape::SplitHoles: {
        const TopoDS_Shape left = GMFixCut(GMFixBox(0, 0, 0, 10, 20, 5), GMFixVerticalHole(10, 6, 2, -1, 6));
        TopoDS_Shape right = GMFixCut(GMFixBox(10, 0, 0, 20, 20, 5), GMFixVerticalHole(10, 6, 2, -1, 6));
        // This hole spans x from 13 to 17, entirely in the right half, so its wall isn't divided
        // at x = 10 like that of the other hole.
        right = GMFixCut(right, GMFixVerticalHole(15, 14, 2, -1, 6));
        result = GMFixFuse(left, right);
        merge = false;
        break;
    }
    case Shape::ChamferedPassage: {
        const TopoDS_Shape plate = GMFixBox(0, 0, 0, 60, 40, 10);
        BRepFilletAPI_MakeChamfer chamfer(plate);
        for (TopExp_Explorer it(plate, TopAbs_EDGE); it.More(); it.Next()) {
            const TopoDS_Edge edge = TopoDS::Edge(it.Current());
            const gp_Pnt a = BRep_Tool::Pnt(TopExp::FirstVertex(edge));
            const gp_Pnt b = BRep_Tool::Pnt(TopExp::LastVertex(edge));
            if (GMFixNear(a.Y(), 40) && GMFixNear(b.Y(), 40) && GMFixNear(a.Z(), 10) && GMFixNear(b.Z(), 10))
                chamfer.Add(3.0, edge);
        }
        chamfer.Build();
        EXPECT_TRUE(chamfer.IsDone());
        // The chamfer falls from y = 37 at z = 10 to y = 40 at z = 7. The passage's wall at y = 39
        // therefore ends on it at z = 8, while the wall at y = 32 reaches the top face.
        if (chamfer.IsDone()) result = GMFixCut(chamfer.Shape(), GMFixBox(20, 32, -1, 30, 39, 11));
        break;
    }
    case Shape::Ball:
        result = BRepPrimAPI_MakeSphere(5.0).Shape();
        break;
    case Shape::Ring:
        result = BRepPrimAPI_MakeTorus(10.0, 2.0).Shape();
        break;
    }
    Part part;
    // A null shape gives body 0 and no faces, which tests can check before they use the part.
    if (result.IsNull()) return part;
    part.body = pockettest::ToBody(result, bsurfaces, merge);
    if (part.body) part.faces = miltest::FacesOf(part.body);
    return part;
}

// The first match in the order of part.faces wins. A point on a shared edge lies on several faces,
// so choose points inside a face.
int FaceAt(const Part& part, const QVPosition& point) {
    for (int f : part.faces) {
        if (QVFace(f).GetDistanceTo(point) < 1e-6) return f;
    }
    return 0;
}

std::vector<int> FacesAt(const Part& part, const std::vector<QVPosition>& points) {
    std::vector<int> out;
    for (const QVPosition& p : points) out.push_back(FaceAt(part, p));
    return out;
}

AQVList<int> ToList(const std::vector<int>& faces) {
    AQVList<int> list;
    for (int f : faces) list.Add(f);
    return list;
}

// Taken by value, so the caller's order stays as it was. Duplicates are kept and show up in
// comparisons.
std::vector<int> Sorted(std::vector<int> faces) {
    std::sort(faces.begin(), faces.end());
    return faces;
}

std::vector<int> Sorted(const AQVList<int>& faces) {
    std::vector<int> out;
    for (int i = 0; i < faces.GetCount(); ++i) out.push_back(faces[i]);
    return Sorted(out);
}

}  // namespace gmfix
