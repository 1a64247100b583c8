/*
 * Builds test parts by cutting an Open CASCADE tool solid from a block or shaft, converts the
 * result with pockettest::ToBody, and records the body's faces. FloorPocket then works on such a
 * body by tag: it takes the faces around a given floor from OuterNeighbours and fills a pocket
 * feature's lists from them, turning to OuterEdges when corner edges are missing.
 */
#include "ProfilerFixtures.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <TopoDS_Face.hxx>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MilFixtures.h"
#include "PocketFixtures.h"
#include "PocketTestSupport.h"
#include "modelutil/TopologyAccessors.h"

namespace profilertest {

Part MakeSlot(bool nurbs) {
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(30, 20, 10)).Shape();
    // The tool: the stadium outline at z = 5 swept up beyond the top, so that the floor is one face.
    const gp_Pnt a(10, 6, 5), b(20, 6, 5), c(20, 14, 5), d(10, 14, 5);
    BRepBuilderAPI_MakeWire wire;
    wire.Add(BRepBuilderAPI_MakeEdge(a, b).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(b, gp_Pnt(24, 10, 5), c).Value()).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(c, d).Edge());
    // Each arc runs through its middle point, here (6, 10), and starts where the previous edge
    // ended, so the four edges join into one closed wire.
    wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(d, gp_Pnt(6, 10, 5), a).Value()).Edge());
    const TopoDS_Face outline = BRepBuilderAPI_MakeFace(wire.Wire(), true).Face();
    // The sweep of 7 from z = 5 ends at z = 12, 2 above the block's top.
    const TopoDS_Shape tool = BRepPrimAPI_MakePrism(outline, gp_Vec(0, 0, 7)).Shape();
    BRepAlgoAPI_Cut cut(block, tool);
    // A failed expectation is recorded but does not stop the function. A body of 0 leaves the face
    // list empty.
    EXPECT_TRUE(cut.IsDone());
    Part part;
    part.body = pockettest::ToBody(cut.Shape(), nurbs);
    if (part.body != 0)
        part.faces = miltest::FacesOf(part.body);
    return part;
}

Part MakeShaftFlat(bool nurbs) {
    const TopoDS_Shape shaft = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)), 10, 40).Shape();
    // At z = 6 the shaft is 8 wide on either side of the axis (10² - 6² = 8²), so the box's y
    // range of -20 to 20 overshoots it and only x = 10 and x = 30 form end walls.
    const TopoDS_Shape tool = BRepPrimAPI_MakeBox(gp_Pnt(10, -20, 6), gp_Pnt(30, 20, 20)).Shape();
    BRepAlgoAPI_Cut cut(shaft, tool);
    EXPECT_TRUE(cut.IsDone());
    Part part;
    part.body = pockettest::ToBody(cut.Shape(), nurbs);
    if (part.body != 0)
        part.faces = miltest::FacesOf(part.body);
    return part;
}

// A face met again along the loop keeps its first position, so the result can be shorter than that
// of OuterEdges.
std::vector<int> OuterNeighbours(int face) {
    QVTagList all;
    QVTagList outer;
    GetAdjacentFacesByLoop(QVFace(face), all, &outer, nullptr);
    std::vector<int> faces;
    for (int i = 0; i < outer.num_entry(); ++i)
        if (std::find(faces.begin(), faces.end(), outer[i]) == faces.end())
            faces.push_back(outer[i]);
    return faces;
}

std::vector<int> OuterEdges(int face) {
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    std::vector<int> edges;
    for (int i = 0; i < outer.num_entry(); ++i)
        edges.push_back(QVCoEdge(outer[i]).GetEdge().GetTag());
    return edges;
}

QVMcPocketFeature* FloorPocket(int floor, const QVPosition& onFloor) {
    // The caller receives the raw pointer; nothing here deletes it.
    auto* pocket = new QVMcPocketFeature;
    pocket->SetKind(1);
    pocket->SetAxis(QVVector(0, 0, -1));
    pocket->SetReferencePoint(QVVector(onFloor.x(), onFloor.y(), onFloor.z()));
    pocket->GetFaceList4().Add(floor);
    const std::vector<int> walls = OuterNeighbours(floor);
    for (int f : walls) {
        pocket->GetFaceList1().Add(f);
        pocket->GetFaceList9().Add(f);
    }
    // The corner edges: wall i meets wall i + 1 along edge i (the loop closing on the first wall).
    for (size_t i = 0; i < walls.size() && walls.size() > 1; ++i) {
        // Adding the size before subtracting 1 keeps the unsigned index from wrapping: with four
        // walls, i = 0 pairs wall 3 with wall 0.
        const int edge = pockettest::SharedEdge(walls[(i + walls.size() - 1) % walls.size()], walls[i]);
        if (edge != 0)
            pocket->GetEdgeList8().Add(edge);
    }
    // Walls that meet only at points (floor fillets ending in corner blends): the boundary loop is
    // the floor's own outer loop.
    if (pocket->GetEdgeList8().GetCount() < static_cast<int>(walls.size())) {
        // One missing corner is enough to drop those already found, so the list never mixes corner
        // edges with floor edges. A single wall also ends up here, as the loop above skips it.
        pocket->GetEdgeList8().RemoveAll();
        for (int e : OuterEdges(floor))
            pocket->GetEdgeList8().Add(e);
    }
    return pocket;
}

} // namespace profilertest
