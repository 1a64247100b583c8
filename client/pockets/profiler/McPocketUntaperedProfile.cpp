// The two last resorts of the section profile: the retry for a pocket with upright walls, whose
// boundary edges are cut down to those along the axis, and the boundary loop of a through pocket
// whose walls gave no outline.
#include <cmath>

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/QVPocketParameterizer.h"
#include "parameterizers/QVUtilPocketFeature.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/McPocketProfiler.h"
#include "pockets/profiler/ProfilerFinalGeometry.h"
#include "pockets/profiler/ProfilerSupport.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"
#include "profiles/builder/ProfileBuilder.h"

namespace {

using mcprofiler::AsPosition;
using mcprofiler::UnitAxis;

// 1 when the edge runs along the axis (either way): its chord crossed with the axis is null.
bool RunsAlongAxis(const QVEdge& edge, const QVUnitVector& axis) {
    const QVVector chord = GetEdgeStartPos(edge) - edge.GetEndPos();
    if (chord.len() <= 0.0)
        return false;
    const QVVector cross = (chord / chord.len()) * axis;
    return std::fabs(cross.x()) <= QV_RESABS && std::fabs(cross.y()) <= QV_RESABS &&
           std::fabs(cross.z()) <= QV_RESABS;
}

} // namespace

int McPocketProfiler::MakeUntaperedWallProfile(QVMcPocketFeature* pocket, McPocketSheetModel* model) {
    if (!pocket || !model)
        return 0;
    const QVUnitVector axis = UnitAxis(pocket->GetAxis());
    AQVList<int> walls = pocket->GetFaceList1();
    AQVList<int> sides = pocket->GetFaceList3();
    AQVList<int> floors = pocket->GetFaceList4();
    AQVList<int> none;
    QVUtilPocketFeature record(walls, sides, floors, none, none, none, pocket->GetKind());
    QVPocketParameterizer parameterizer;
    const int axes = parameterizer.CheckPocketWallAxes(walls, &record, axis, nullptr);
    QVPocketTaperInfo taper;
    const int measured = parameterizer.ComputeWallTaper(&record, QVVector(axis.x(), axis.y(), axis.z()), &taper);
    // Only walls that stand upright along the axis, all at one measured angle.
    if ((axes != 1 && axes != 2) || !measured || !taper.IsUniform() || std::fabs(taper.GetTaperAngle()) > QV_RESABS)
        return 0;

    // The boundary edges along the axis stand for the loop from here on, whatever the outcome.
    AQVList<int> upright;
    AQVList<int>& loop = pocket->GetEdgeList8();
    for (int i = 0; i < loop.GetCount(); ++i)
        if (RunsAlongAxis(QVEdge(loop[i]), axis))
            upright.Add(loop[i]);
    pocket->SetCornerEdges(upright);

    ProfileBuilder builder;
    AQV_Lin_List records;
    builder.ProcessFaceLoopCorners(pocket->GetFaceList9(), records, nullptr, 0);
    return MakeSectionProfile(pocket, records, model) != 0 ? 1 : 0;
}

int McPocketProfiler::MakeBoundaryLoopProfile(QVMcPocketFeature* pocket, QVBody& sheet) {
    if (!pocket)
        return 0;
    QVRegion region(pocket->GetFaceList9(), 1);
    AQVList<QVBoundary*>& boundaries = region.GetBoundaryList();
    if (boundaries.GetCount() <= 1)
        return 0;
    const QVUnitVector axis = UnitAxis(pocket->GetAxis());
    const QVPosition position = AsPosition(pocket->GetPosition());
    // The loop that starts on the plane through the reference position, else the first.
    QVBoundary* chosen = FindBoundaryOnPlane(boundaries, position, axis);
    if (!chosen || chosen->GetCount() == 0 || !(*chosen)[0])
        return 0;

    // The face beyond the loop: a planar face the loop is a hole of, or a chamfer.
    const QVCoEdge partner((*chosen)[0]->GetCoEdge().GetPartner());
    if (partner.IsNull())
        return 0;
    const MILLoop beyondLoop = partner.MILCoEdge::GetLoop();
    const QVFace beyond(partner.MILCoEdge::GetFace().GetTag());
    bool accepted = false;
    if (IsOuterLoop(beyondLoop)) {
        CflFeature* blend = nullptr;
        accepted = m_context.GetFaceCflFeature(beyond.GetTag(), blend) && blend && blend->GetType() == 2;
    } else {
        accepted = !beyond.IsNull() && GetFaceSurfaceKind(beyond) == 0;
    }
    if (!accepted)
        return 0;

    AQVList<int> edges;
    mcprofiler::GetBoundingEdgeTags(*chosen, edges);
    QVTagList tags;
    for (int i = 0; i < edges.GetCount(); ++i)
        tags.push(edges[i]);
    if (tags.num_entry() == 0)
        return 0;
    QVBody made = TheModelOps().MakeSheetFromEdges(tags, nullptr, 0, -axis, 0);
    // Edges that do not quite meet are joined at the kernel precision of their ends.
    if (made.IsNull())
        made = TheModelOps().MakeSheetFromEdges(tags, nullptr, 0, -axis, 1);
    if (made.IsNull())
        return 0;
    if (made.GetNumFaces() < 1) {
        made.DeleteBody();
        return 0;
    }
    sheet = made;
    return 1;
}
