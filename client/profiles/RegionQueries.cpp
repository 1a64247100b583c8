// Queries of face sets through their regions: connection, outer boundary, connected pieces and
// closed chains of faces.
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFaceUtil.h"
#include "profiles/QVRegion.h"

namespace {

// The union of the boxes of the boundary's edges.
QVBox RegionQueryBoundaryBox(const QVBoundary& boundary) {
    QVBox box;
    for (int i = 0; i < boundary.GetCount(); ++i) {
        if (!boundary[i]) continue;
        const MILResult<QVBox> edgeBox = MILEdge(boundary[i]->GetCoEdge().GetEdge().GetTag()).GetBox();
        if (edgeBox.IsOk()) box |= edgeBox.Value();
    }
    return box;
}

}  // namespace

int QVFaceUtil::IsFaceSetConnected(const AQVList<int>& faces) {
    if (faces.GetCount() < 2) return 1;
    AQVList<QVRegion*> regions;
    GroupFacesIntoRegions(faces, regions, 1);
    const int one = regions.GetCount() == 1 ? 1 : 0;
    DeleteRegionList(regions);
    return one;
}

void QVFaceUtil::GetOuterBoundaryCoEdges(const AQVList<int>& faces, AQVList<int>& out, int withInnerLoops) {
    QVRegion region(faces, withInnerLoops);
    AQVList<QVBoundary*>& boundaries = region.GetBoundaryList();
    if (boundaries.GetCount() == 0) return;
    if (boundaries.GetCount() == 1) {
        if (boundaries[0]) GetFinCoEdgeTags(*boundaries[0], out);
        return;
    }
    double largest = 0.0;
    for (int i = 0; i < boundaries.GetCount(); ++i) {
        if (!boundaries[i]) continue;
        const QVBox box = RegionQueryBoundaryBox(*boundaries[i]);
        const double diagonal = box.empty() ? 0.0 : (box.high() - box.low()).len();
        if (diagonal > largest) {
            largest = diagonal;
            out.RemoveAll();
            GetFinCoEdgeTags(*boundaries[i], out);
        }
    }
}

void QVFaceUtil::GetOuterBoundaryEdges(const AQVList<int>& faces, AQVList<int>& out, int withInnerLoops) {
    AQVList<int> coedges;
    GetOuterBoundaryCoEdges(faces, coedges, withInnerLoops);
    for (int i = 0; i < coedges.GetCount(); ++i) out.Append(QVCoEdge(coedges[i]).GetEdge().GetTag());
}

void QVFaceUtil::SplitIntoConnectedFaceGroups(const AQVList<int>& faces, AQVList<AQVList<int>*>& groups) {
    AQVList<int> work(faces);
    while (work.GetCount() > 0) {
        AQVList<int> group;
        group.Append(work[0]);
        work.remove(0);
        // Breadth-first; every face joins the group once, so the walk ends.
        for (int i = 0; i < group.GetCount(); ++i) {
            QVTagList across;
            GetAdjacentFacesByLoop(QVFace(group[i]), across, nullptr, nullptr);
            for (int k = 0; k < across.num_entry(); ++k) {
                const int face = across[k];
                if (!face || !faces.Find(face) || group.Find(face)) continue;
                group.Append(face);
                work.Remove(face);
            }
        }
        groups.Append(new AQVList<int>(group));
    }
}

int QVFaceUtil::DeleteFaceGroups(AQVList<AQVList<int>*>& groups) {
    const int n = groups.GetCount();
    for (int i = 0; i < n; ++i) delete groups[i];
    return n;
}

int QVFaceUtil::CompareFaceGroupSizes(AQVList<int>* const& a, AQVList<int>* const& b) {
    if (!a || !b) return 0;
    return a->GetCount() > b->GetCount() ? 1 : -1;
}

void QVFaceUtil::SortFaceGroupsBySize(AQVList<AQVList<int>*>& groups) {
    if (groups.GetCount() == 0) return;
    groups.Sort(&QVFaceUtil::CompareFaceGroupSizes);
}

int QVFaceUtil::CollectConnectedFaces(const AQVList<int>& faces, AQVList<int>& chain) {
    if (faces.GetCount() == 0) return 0;
    int current = faces[0];
    chain.Append(current);
    int walked = 1;
    // One face joins the chain per step and none twice, so the walk ends.
    do {
        QVTagList coedges;
        GetFaceAllLoopEdges(QVFace(current), &coedges);
        int next = 0;
        for (int i = 0; i < coedges.num_entry() && !next; ++i) {
            const int face = QVCoEdge(coedges[i]).GetAdjacentFace().GetTag();
            if (face && faces.Find(face) && !chain.Find(face)) next = face;
        }
        if (!next) return 0;
        chain.Append(next);
        current = next;
        ++walked;
    } while (walked < faces.GetCount());
    const QVCoEdge closing = GetCoEdgeBetweenFaces(QVFace(chain[0]), QVFace(chain[chain.GetCount() - 1]), nullptr);
    return closing.IsNull() ? 0 : 1;
}

int QVFaceUtil::GetChainCoEdges(const AQVList<int>& faces, QVTagList& out) {
    const int n = faces.GetCount();
    for (int i = 0; i < n; ++i) {
        const QVCoEdge coedge = GetCoEdgeBetweenFaces(QVFace(faces[i]), QVFace(faces[(i + 1) % n]), nullptr);
        if (!coedge.IsNull()) out.push(coedge.GetTag());
    }
    return n;
}
