// The profile strategies built from wall and floor geometry and from section planes. Each stores a
// sheet only when the kernel made one, and answers 1 only then, so that the local profile goes on
// to its next strategy whenever a strategy made nothing.
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVInterval.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/McPocketProfiler.h"
#include "pockets/profiler/ProfilerSupport.h"

namespace {

using mcprofiler::UnitAxis;

QVPosition OnPlane(const QVPosition& p, const QVPosition& planePoint, const QVUnitVector& normal) {
    return p - ((p - planePoint) % normal) * normal;
}

// A straight wire edge between the two positions; the null edge when none was made. The wire body
// goes into `wire` for the caller to delete.
QVEdge MakeLineEdge(const QVPosition& a, const QVPosition& b, QVBody& wire) {
    QVCurve line = TheModelOps().CreateLine(a, b);
    if (line.IsNull())
        return QVEdge();
    QVInterval range;
    if (!GetCurveInterval(line, range, &a, &b) || !MakeCurveWireBody(line, range, wire) || wire.IsNull()) {
        DeleteCurveEntity(line);
        return QVEdge();
    }
    return QVEdge(wire.GetFirstEdge().GetTag());
}

} // namespace

int McPocketProfiler::MakeTwoWallProfile(QVMcPocketFeature* pocket, McPocketSheetModel* model) {
    if (!pocket || !model || pocket->GetFaceList4().GetCount() == 0 || pocket->GetFaceList2().GetCount() != 2)
        return 0;
    const QVFace floor(pocket->GetFaceList4()[0]);
    const QVFace a(pocket->GetFaceList2()[0]);
    const QVFace b(pocket->GetFaceList2()[1]);
    QVPosition floorPoint;
    QVUnitVector nf;
    QVPosition aPoint;
    QVUnitVector na;
    if (!GetPlanarFaceParams(floor, floorPoint, nf) || !GetPlanarFaceParams(a, aPoint, na))
        return 0;
    const QVVector cross = na * nf;
    if (cross.len() <= 0.0)
        return 0;
    const QVUnitVector d(cross.x(), cross.y(), cross.z());
    QVBody wall = CreateFaceSheetBody(a);
    if (wall.IsNull())
        return 0;
    QVPosition ahead;
    QVPosition behind;
    const int found = wall.FindExtremePoint(ahead, d, QVVector(), QVVector()) &&
                      wall.FindExtremePoint(behind, -d, QVVector(), QVVector());
    wall.DeleteBody();
    if (!found)
        return 0;
    const QVPosition inFloor = GetFaceInteriorPoint(floor);
    const QVPosition inB = GetFaceInteriorPoint(b);
    const QVPosition p1 = OnPlane(ahead, inFloor, nf);
    const QVPosition p2 = OnPlane(behind, inFloor, nf);
    const QVPosition p4 = OnPlane(p1, inB, na);
    const QVPosition p3 = OnPlane(p2, inB, na);

    const QVPosition corners[] = {p1, p2, p3, p4};
    QVBody wires[4];
    QVTagList edges;
    for (int i = 0; i < 4; ++i) {
        const QVEdge edge = MakeLineEdge(corners[i], corners[(i + 1) % 4], wires[i]);
        if (!edge.IsNull())
            edges.push(edge.GetTag());
    }
    QVBody sheet;
    if (edges.num_entry() == 4)
        sheet = TheModelOps().MakeSheetFromEdges(edges, nullptr, 0, UnitAxis(pocket->GetAxis()), 0);
    for (QVBody& w : wires)
        if (!w.IsNull())
            w.DeleteBody();
    return StoreProfileSheet(pocket, sheet, model);
}
