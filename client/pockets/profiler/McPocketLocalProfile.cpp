// The local profile of a pocket: the strategies in their order, the first that stores a profile
// sheet ends the search.
#include <optional>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/McPocketProfiler.h"
#include "pockets/profiler/ProfilerSupport.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"

namespace {

using mcprofiler::AsPosition;
using mcprofiler::UnitAxis;

QVTagList ToTagList(const AQVList<int>& items) {
    QVTagList tags;
    for (int i = 0; i < items.GetCount(); ++i)
        tags.push(items[i]);
    return tags;
}

} // namespace

int McPocketProfiler::StoreProfileSheet(QVMcPocketFeature* pocket, QVBody& sheet, McPocketSheetModel* model) {
    if (sheet.IsNull())
        return 0;
    pocket->SetSheetBodyTag(sheet.GetTag());
    RegisterProfileSheet(pocket, model);
    return 1;
}

int McPocketProfiler::MakeCoEdgeLoopProfile(QVMcPocketFeature* pocket, McPocketSheetModel* model) {
    if (!pocket || !model)
        return 0;
    QVTagList edges;
    AQVList<int>& loop = pocket->GetCoEdgeLoop();
    for (int i = 0; i < loop.GetCount(); ++i) {
        const int edge = QVCoEdge(loop[i]).GetEdge().GetTag();
        if (edge != 0)
            edges.push(edge);
    }
    if (edges.num_entry() == 0)
        return 0;
    QVBody sheet = TheModelOps().MakeSheetFromEdges(edges, nullptr, 0, UnitAxis(pocket->GetAxis()), 0);
    return StoreProfileSheet(pocket, sheet, model);
}

void McPocketProfiler::MakeLocalProfile(QVMcPocketFeature* pocket, int body, McPocketSheetModel* model) {
    // The part body bounds the section plane of the section profiles.
    if (body != 0)
        SetBody(QVBody(body));
    if (!pocket || !model || pocket->GetBoundaryBlendFlag() != 0 || pocket->GetSubKind() != 0)
        return;
    const int kind = pocket->GetKind();
    AQVList<int>& floors = pocket->GetFaceList4();
    AQVList<int> walls = pocket->GetFaceList2();
    walls.AddAllUnique(pocket->GetFaceList7());
    AQVList<int> sides;
    pocket->AppendFaceLists5And6(sides);

    if (pocket->UsesBoundarySection() == 1) {
        MakeEdgeFaceSectionProfile(pocket, model);
        return;
    }

    if (pocket->HasCoEdgeLoop() == 1 && MakeCoEdgeLoopProfile(pocket, model) == 1)
        return;

    int singleFace = 1;
    int edgeSheet = 1;
    if (pocket->HasVisibleEdges() || kind == 2 || kind == 3 || kind == 4 || kind == 5 || pocket->IsTwoWallSlot()) {
        singleFace = 0;
        edgeSheet = 0;
    }

    if (walls.GetCount() > 0 && sides.GetCount() > 0 && MakeSingleSurfaceWallProfile(pocket, model) != 0)
        return;

    // The floors' region only where a strategy below reads it: the strategies above make new
    // sheets and leave the floors as they were, so the region is the same built here.
    std::optional<QVRegion> region;
    if (singleFace || edgeSheet)
        region.emplace(floors, 1);
    if (singleFace && region->GetBoundaryList().GetCount() > 1 && m_settings.GetReferenceBodyMode() == 0 &&
        m_settings.GetSkipSheetModel() == 0)
        singleFace = 0;

    if (singleFace && floors.GetCount() > 0) {
        QVBody sheet = CreateFaceSheetBody(QVFace(floors[0]));
        if (StoreProfileSheet(pocket, sheet, model))
            return;
    }

    if (edgeSheet) {
        AQVList<int> outer;
        QVBoundary* boundary = region->GetLargestOuterBoundary();
        // The edges of the one outer loop, or of the largest of several.
        if (boundary)
            mcprofiler::GetBoundingEdgeTags(*boundary, outer);
        if (outer.GetCount() > 0) {
            QVBody sheet =
                TheModelOps().MakeSheetFromEdges(ToTagList(outer), nullptr, 0, UnitAxis(pocket->GetAxis()), 0);
            if (StoreProfileSheet(pocket, sheet, model))
                return;
        }
    }

    if (pocket->IsTwoWallSlot() && MakeTwoWallProfile(pocket, model) != 0)
        return;

    if (MakeEdgeLoopProfile(pocket, model) == 0 && pocket->AllowsUntaperedWallRetry() == 1)
        MakeUntaperedWallProfile(pocket, model);
}
