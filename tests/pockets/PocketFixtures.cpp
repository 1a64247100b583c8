/*
 * Builds small solids from OCCT boxes, cylinders, boolean cuts, fillets and chamfers, and passes
 * them through ToBody into the kernel session. Fillets are put on the cutting tool before the cut,
 * so the block takes over the tool's rounded shape, while the rim chamfer is worked on the
 * finished pocket. A failed OCCT step is recorded with EXPECT_TRUE, which does not stop the test,
 * so a caller still has to check for a body of 0. The builders that return a PocketPart sort its
 * faces with Classify, whose limits are tied to the dimensions of the block and pocket built here.
 */
#include "PocketFixtures.h"

#include <gtest/gtest.h>

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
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
#include "pk/bridge/Bridge.h"
#include "pk/store/Store.h"
#include "pk/api/pk.h"

namespace pockettest {

namespace {

bool Near(double a, double b) {
    // The tolerance is absolute: 5.0000005 counts as 5, 5.00001 does not.
    return std::fabs(a - b) < 1e-6;
}

// The end points of an edge.
void Ends(const TopoDS_Edge& edge, gp_Pnt& a, gp_Pnt& b) {
    // The vertices are taken without regard to the edge's orientation, so a and b may come in
    // either order; callers put the same condition on both.
    a = BRep_Tool::Pnt(TopExp::FirstVertex(edge));
    b = BRep_Tool::Pnt(TopExp::LastVertex(edge));
}

// Sorts the body's faces by where they lie: the top at z = 10, the floor at z = 5, walls the vertical
// planes of the pocket, every other face of the pocket a blend.
void Classify(PocketPart& part) {
    part.faces = miltest::FacesOf(part.body);
    for (int f : part.faces) {
        const QVFace face(f);
        const QVUnitVector n = face.GetPlaneNormal();
        const QVBox box = face.GetBox();
        const QVPosition lo = box.low();
        const QVPosition hi = box.high();
        // A unit normal has length 1, so a shorter vector than 0.5 is read as "no plane".
        const bool planar = n.len() > 0.5;
        // The 1 wide chamfer widens the rim from [5, 15] to [4, 16]; the extra 0.01 keeps those
        // faces inside. The block's outer faces reach 0 or 20 and end up only in `faces`.
        const bool inside = lo.x() > 3.99 && hi.x() < 16.01 && lo.y() > 3.99 && hi.y() < 16.01;
        if (planar && Near(lo.z(), 10.0) && Near(hi.z(), 10.0) && lo.x() < 1e-6) {
            part.top = f;
        } else if (planar && inside && Near(lo.z(), 5.0) && Near(hi.z(), 5.0)) {
            part.floor = f;
        } else if (planar && inside && std::fabs(n.z()) < 1e-6 &&
                   (Near(lo.x(), hi.x()) || Near(lo.y(), hi.y()))) {
            // Walls are listed in the body's face order, so an index names no particular side.
            part.walls.push_back(f);
        } else if (inside) {
            // A 45 degree chamfer is planar too, but its normal has |z| of about 0.7, so it fails
            // the wall test and lands here.
            part.blends.push_back(f);
        }
    }
}

// The tool with every edge rounded but those of its top (at height `top`), or a null shape when the
// rounding fails.
TopoDS_Shape RoundedBelow(const TopoDS_Shape& tool, double radius, double top) {
    BRepFilletAPI_MakeFillet rounded(tool);
    // The explorer meets each box edge once per adjoining face; naming an edge again adds no
    // second fillet.
    for (TopExp_Explorer it(tool, TopAbs_EDGE); it.More(); it.Next()) {
        gp_Pnt a;
        gp_Pnt b;
        const TopoDS_Edge edge = TopoDS::Edge(it.Current());
        Ends(edge, a, b);
        // Both ends must be at the top to leave an edge sharp. An upright edge has only one end
        // there, so the four uprights and the four bottom edges are rounded.
        if (!(Near(a.Z(), top) && Near(b.Z(), top)))
            rounded.Add(radius, edge);
    }
    rounded.Build();
    EXPECT_TRUE(rounded.IsDone());
    // Shape() throws when the build failed, hence the null shape for callers to test.
    return rounded.IsDone() ? rounded.Shape() : TopoDS_Shape();
}

TopoDS_Shape Block() {
    return BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 20, 10)).Shape();
}

} // namespace

int ToBody(const TopoDS_Shape& shape, bool nurbs, bool mergeFaces) {
    miltest::StartKernel();
    // This copy shares its geometry with the caller's shape; the conversion is told to copy, so
    // the caller's surfaces stay as they are.
    TopoDS_Shape converted = shape;
    if (nurbs)
        converted = BRepBuilderAPI_NurbsConvert(shape, Standard_True).Shape();
    kivu::pk::bridge::FromShapeOptions options;
    options.merge_faces = mergeFaces;
    kivu::pk::store::Tag body = 0;
    const kivu::pk::bridge::Status status =
        kivu::pk::bridge::ShapeToBody(kivu::pk::store::TheSession(), converted, options, body);
    EXPECT_TRUE(status.ok()) << status.message;
    return status.ok() ? static_cast<int>(body) : 0;
}

PocketPart MakeFilletedPocket(bool nurbs) {
    PocketPart part;
    // The tool reaches above the block so that its top edges, left sharp, lie outside it.
    const TopoDS_Shape tool = RoundedBelow(BRepPrimAPI_MakeBox(gp_Pnt(5, 5, 5), gp_Pnt(15, 15, 12)).Shape(), 1.5, 12.0);
    if (tool.IsNull())
        return part;
    // With radius 1.5 the flat floor shrinks to [6.5, 13.5] in x and y, and the walls begin at z =
    // 6.5.
    BRepAlgoAPI_Cut cut(Block(), tool);
    EXPECT_TRUE(cut.IsDone());
    if (!cut.IsDone())
        return part;
    part.body = ToBody(cut.Shape(), nurbs);
    if (part.body)
        Classify(part);
    return part;
}

int MakePocketPlate(int pockets, double fillet, bool nurbs) {
    // Pockets are 6 wide at a pitch of 10, which leaves 4 of material beside each. Two pockets
    // give a plate 24 long with pockets at [4, 10] and [14, 20].
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(10.0 * pockets + 4.0, 14, 10)).Shape();
    for (int i = 0; i < pockets; ++i) {
        // Each tool reaches above the plate so that its top edges, left sharp, lie outside it.
        TopoDS_Shape tool = BRepPrimAPI_MakeBox(gp_Pnt(10.0 * i + 4.0, 2, 5), gp_Pnt(10.0 * i + 10.0, 12, 12)).Shape();
        // A fillet of 0 skips the rounding; otherwise the rounded tool replaces the box before it
        // is tested.
        if (fillet > 0.0 && (tool = RoundedBelow(tool, fillet, 12.0)).IsNull())
            return 0;
        BRepAlgoAPI_Cut cut(plate, tool);
        EXPECT_TRUE(cut.IsDone());
        if (!cut.IsDone())
            return 0;
        plate = cut.Shape();
    }
    return ToBody(plate, nurbs);
}

PocketPart MakeChamferedRimPocket() {
    PocketPart part;
    BRepAlgoAPI_Cut cut(Block(), BRepPrimAPI_MakeBox(gp_Pnt(5, 5, 5), gp_Pnt(15, 15, 12)).Shape());
    EXPECT_TRUE(cut.IsDone());
    if (!cut.IsDone())
        return part;
    const TopoDS_Shape pocket = cut.Shape();
    BRepFilletAPI_MakeChamfer chamfer(pocket);
    for (TopExp_Explorer it(pocket, TopAbs_EDGE); it.More(); it.Next()) {
        gp_Pnt a;
        gp_Pnt b;
        const TopoDS_Edge edge = TopoDS::Edge(it.Current());
        Ends(edge, a, b);
        // The rim edges run along x or y = 5 and 15 at z = 10. The block's own top edges share
        // that height but lie at 0 or 20, so the x and y limits drop them.
        const bool rim = Near(a.Z(), 10.0) && Near(b.Z(), 10.0) && a.X() > 4.9 && a.X() < 15.1 &&
                         b.X() > 4.9 && b.X() < 15.1 && a.Y() > 4.9 && a.Y() < 15.1 && b.Y() > 4.9 &&
                         b.Y() < 15.1;
        if (rim)
            chamfer.Add(1.0, edge);
    }
    chamfer.Build();
    EXPECT_TRUE(chamfer.IsDone());
    if (!chamfer.IsDone())
        return part;
    part.body = ToBody(chamfer.Shape(), false);
    if (part.body)
        Classify(part);
    return part;
}

int MakeStepEndingInVertexFillet(bool nurbs) {
    // The tool overshoots the block at x = -1, y = -1 and z = 11, so only its corner at (15, 8, 5)
    // shapes the step.
    const TopoDS_Shape tool = BRepPrimAPI_MakeBox(gp_Pnt(-1, -1, 5), gp_Pnt(15, 8, 11)).Shape();
    BRepFilletAPI_MakeFillet fillet(tool);
    for (TopExp_Explorer it(tool, TopAbs_EDGE); it.More(); it.Next()) {
        gp_Pnt a;
        gp_Pnt b;
        const TopoDS_Edge edge = TopoDS::Edge(it.Current());
        Ends(edge, a, b);
        const bool alongX = Near(a.Y(), 8.0) && Near(b.Y(), 8.0);
        const bool alongY = Near(a.X(), 15.0) && Near(b.X(), 15.0);
        // Each flag alone only says that the edge lies in a wall plane, so the tool's top edges at
        // z = 11 set one too. Height 5 picks the floor edges, and both flags together pick the
        // upright edge at (15, 8).
        if ((Near(a.Z(), 5.0) && Near(b.Z(), 5.0) && (alongX || alongY)) || (alongX && alongY))
            fillet.Add(1.0, edge);
    }
    fillet.Build();
    EXPECT_TRUE(fillet.IsDone());
    if (!fillet.IsDone())
        return 0;
    BRepAlgoAPI_Cut cut(Block(), fillet.Shape());
    EXPECT_TRUE(cut.IsDone());
    return cut.IsDone() ? ToBody(cut.Shape(), nurbs) : 0;
}

int MakeSplitWasher() {
    const double pi = 3.14159265358979323846;
    TopoDS_Shape halves[2];
    for (int i = 0; i < 2; ++i) {
        // The half turn starts at the frame's x direction: from +y it sweeps the half with x below
        // 0, from -y the other, so the two meet at x = 0.
        const gp_Ax2 frame(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(0, i == 0 ? 1 : -1, 0));
        BRepAlgoAPI_Cut ring(BRepPrimAPI_MakeCylinder(frame, 10.0, 2.0, pi).Shape(),
                             BRepPrimAPI_MakeCylinder(frame, 5.0, 2.0, pi).Shape());
        EXPECT_TRUE(ring.IsDone());
        halves[i] = ring.Shape();
    }
    BRepAlgoAPI_Fuse fuse(halves[0], halves[1]);
    EXPECT_TRUE(fuse.IsDone());
    // Merging is turned off because it would join the coplanar half rings this part exists to
    // provide.
    return fuse.IsDone() ? ToBody(fuse.Shape(), false, false) : 0;
}

int KernelBodyCount() {
    int n = 0;
    PK_PART_t* parts = nullptr;
    if (PK_SESSION_ask_parts(&n, &parts) != PK_ERROR_no_errors)
        return -1;
    // The kernel allocates the array and leaves it to the caller; only the count is needed.
    PK_MEMORY_free(parts);
    return n;
}

} // namespace pockettest
