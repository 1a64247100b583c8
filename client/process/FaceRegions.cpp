/*
 * Answers questions about sets of faces: how many connected pieces they form, how large they are,
 * which faces meet the corners of their boundary, and in which order regions lie along a
 * direction. The topological walks cross an edge by going from a coedge to its partner, whose face
 * is the neighbour. No state is kept between calls.
 */
#include "process/FaceRegions.h"

#include <vector>

#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "geometry/PointSetUtil.h"

// Grows one set at a time from the first face left over, across shared edges. With faces 1, 2, 3
// where only 1 and 2 share an edge, 1 takes in 2, then 3 starts a second set, and the answer is 2.
// An empty list gives 0.
int CountConnectedFaceSets(const AQVList<int>& faces) {
    AQVList<int> left(faces);
    int sets = 0;
    while (left.GetCount() > 0) {
        AQVList<int> set;
        set.Append(left[0]);
        left.remove(0);
        ++sets;
        // Every face joins the set at most once, so the walk ends after the list's count.
        for (int i = 0; i < set.GetCount() && set.GetCount() < faces.GetCount(); ++i) {
            QVTagList coedges;
            MILFace(set[i]).GetCoEdges(coedges);
            for (int c = 0; c < coedges.GetCount(); ++c) {
                const MILFace across = MILCoEdge(coedges[c]).GetPartner().GetFace();
                const int tag = across.GetTag();
                // Skips an edge with no face across it, and a neighbour that is outside the list
                // or already in a set.
                if (tag == 0 || !left.Find(tag)) continue;
                set.AddUnique(tag);
                left.Remove(tag);
            }
        }
    }
    return sets;
}

double TotalFaceArea(const AQVList<int>& faces) {
    if (faces.GetCount() == 0) return -1.0;
    double total = 0.0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const MILResult<double> area = MILFace(faces[i]).GetArea();
        // A face whose area fails adds nothing, so a list of failing faces gives 0, while an empty
        // list gives -1.
        if (area.IsOk()) total += area.GetValue();
    }
    return total;
}

namespace {

// Bound of one walk round a vertex; a damaged body must not hang it.
constexpr int kMaxVertexSteps = 100000;

int Partner(int coedge) { return coedge ? MILCoEdge(coedge).GetPartner().GetTag() : 0; }
int Previous(int coedge) { return coedge ? MILCoEdge(coedge).GetPrevious().GetTag() : 0; }
int FaceOf(int coedge) { return coedge ? MILCoEdge(coedge).GetFace().GetTag() : 0; }

}  // namespace

int CollectFacesAroundBoundaryVertices(const AQVList<int>& faces, AQVList<int>* out,
                                       const std::function<void(int)>& visitor) {
    QVRegion region(faces, 1);
    AQVList<QVBoundary*>* lists[2] = {&region.GetInnerBoundaryList(), &region.GetBoundaryList()};
    for (AQVList<QVBoundary*>* list : lists) {
        for (int b = 0; b < list->GetCount(); ++b) {
            const QVBoundary* boundary = (*list)[b];
            for (int f = 0; boundary && f < boundary->GetCount(); ++f) {
                const QVFin* fin = (*boundary)[f];
                int q = fin->GetCoEdge().GetTag();
                const int n = fin->GetNext() ? fin->GetNext()->GetCoEdge().GetTag() : 0;
                // A corner that only the two faces of the corner share needs no walk round it.
                const int rotate = Previous(Partner(q)) == Partner(n) ? 0 : 1;
                AQVList<int> met;
                int lastFace = 0;
                for (int step = 0; step < kMaxVertexSteps; ++step) {
                    // A missing coedge ends the whole collection with 0; faces added up to then
                    // stay in the out list.
                    if (!q) return 0;
                    const int across = FaceOf(Partner(q));
                    if (across && across != lastFace) {
                        if (out) out->AddUnique(across);
                        lastFace = across;
                    }
                    if (!rotate) break;
                    // One step round the corner: the partner lies in the face across the edge, and
                    // the coedge before it ends at the same vertex.
                    q = Previous(Partner(q));
                    // The walk is complete once it reaches the partner of the next boundary
                    // coedge; otherwise a coedge met before ends it.
                    if (q && Partner(q) == n) break;
                    if (q && visitor) visitor(q);
                    if (q && !met.AddUnique(q)) break;
                }
            }
        }
    }
    return 1;
}

void SortRegionsAlongDirection(const QVPosition& point, const QVVector& direction, AQVList<QVRegion*>& regions) {
    const int count = regions.GetCount();
    if (count < 2) return;
    std::vector<QVPosition> positions(static_cast<std::size_t>(count));
    std::vector<int> placed(static_cast<std::size_t>(count), 0);
    AQV_Lin_List line;
    for (int i = 0; i < count; ++i) {
        QVRegion* region = regions[i];
        if (!region || region->GetBoundaryList().GetCount() == 0) continue;
        const QVBoundary* first = region->GetBoundaryList()[0];
        if (!first || first->GetCount() == 0 || !(*first)[0]) continue;
        const QVPosition mid = QVCoEdge((*first)[0]->GetCoEdge().GetTag()).GetMidPos();
        positions[static_cast<std::size_t>(i)] = mid.project(point, direction);
        placed[static_cast<std::size_t>(i)] = 1;
        // The line holds addresses into the vector, which has its full size from the start and so
        // never moves them.
        line.push(&positions[static_cast<std::size_t>(i)]);
    }
    PointSetUtil().SortPositionsAlongDirection(direction, line, 0);
    AQVList<QVRegion*> ordered;
    for (int k = 0; k < line.num_entry(); ++k) {
        const QVPosition* p = static_cast<const QVPosition*>(line[k]);
        // Sorting rearranges the pointers, not the positions, so the offset is still the region's
        // index: a pointer to positions[2] brings back regions[2].
        ordered.Append(regions[static_cast<int>(p - positions.data())]);
    }
    for (int i = 0; i < count; ++i) {
        // Regions without a usable boundary follow the sorted ones in their old order, so none is
        // lost.
        if (!placed[static_cast<std::size_t>(i)]) ordered.Append(regions[i]);
    }
    regions.RemoveAll();
    regions.AddAll(ordered);
}
