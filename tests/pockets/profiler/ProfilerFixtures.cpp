#include "ProfilerFixtures.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MilFixtures.h"
#include "PocketFixtures.h"
#include "modelutil/TopologyAccessors.h"

namespace profilertest {

Part MakeSlot(bool nurbs) {
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(30, 20, 10)).Shape();
    TopoDS_Shape tool = BRepPrimAPI_MakeBox(gp_Pnt(10, 6, 5), gp_Pnt(20, 14, 12)).Shape();
    for (double x : {10.0, 20.0}) {
        const TopoDS_Shape end = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, 10, 5), gp_Dir(0, 0, 1)), 4.0, 7.0).Shape();
        BRepAlgoAPI_Fuse fuse(tool, end);
        EXPECT_TRUE(fuse.IsDone());
        tool = fuse.Shape();
    }
    BRepAlgoAPI_Cut cut(block, tool);
    EXPECT_TRUE(cut.IsDone());
    Part part;
    part.body = pockettest::ToBody(cut.Shape(), nurbs);
    if (part.body != 0)
        part.faces = miltest::FacesOf(part.body);
    return part;
}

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
    auto* pocket = new QVMcPocketFeature;
    pocket->SetKind(1);
    pocket->SetAxis(QVVector(0, 0, -1));
    pocket->SetReferencePoint(QVVector(onFloor.x(), onFloor.y(), onFloor.z()));
    pocket->GetFaceList4().Add(floor);
    for (int f : OuterNeighbours(floor)) {
        pocket->GetFaceList1().Add(f);
        pocket->GetFaceList9().Add(f);
    }
    for (int e : OuterEdges(floor))
        pocket->GetEdgeList8().Add(e);
    return pocket;
}

} // namespace profilertest
