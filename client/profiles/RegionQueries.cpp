// Queries of face sets through their regions: connection, outer boundary, connected pieces and
// closed chains of faces.
#include <cmath>

#include <vector>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVParBox.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/ModelQueryBodies.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFaceUtil.h"
#include "profiles/QVRegion.h"

namespace {

// The union of the boxes of the boundary's edges.
QVBox RegionQueryBoundaryBox(const QVBoundary& boundary) {
    QVBox box;
    for (int i = 0; i < boundary.GetCount(); ++i) {
        // Null entries and edges whose box query fails add nothing, so the box can still be empty
        // at the end; the caller reads that as a diagonal of 0.
        if (!boundary[i]) continue;
        const MILResult<QVBox> edgeBox = MILEdge(boundary[i]->GetCoEdge().GetEdge().GetTag()).GetBox();
        if (edgeBox.IsOk()) box |= edgeBox.Value();
    }
    return box;
}

// Projects the curves of the edges along the sheet's normal onto it and imprints them, reaching as
// far as maxDistance (the modelling-operations imprint only takes curves that already lie on the
// body). 1 when the kernel imprinted them.
int ImprintEdgesOnSheetAlongNormal(const QVBody& sheet, const AQVList<int>& edges, double maxDistance) {
    // The two arrays go to the kernel side by side, so entry i of both must come from the same
    // edge. An edge that fails either query is therefore added to neither.
    std::vector<PK_CURVE_t> curves;
    std::vector<PK_INTERVAL_t> intervals;
    for (int i = 0; i < edges.GetCount(); ++i) {
        PK_CURVE_t curve = 0;
        PK_INTERVAL_t interval{};
        if (PK_EDGE_ask_curve(edges[i], &curve) != PK_ERROR_no_errors || !curve) continue;
        if (PK_EDGE_find_interval(edges[i], &interval) != PK_ERROR_no_errors) continue;
        curves.push_back(curve);
        intervals.push_back(interval);
    }
    if (curves.empty()) return 0;
    PK_BODY_imprint_cus_normal_o_t options;
    // The macro fills the whole option structure with defaults, so it has to run before
    // max_distance is set or it would overwrite it.
    PK_BODY_imprint_cus_normal_o_m(options);
    options.max_distance = maxDistance;
    PK_TOPOL_track_r_t tracking{};
    const PK_ERROR_code_t error = PK_BODY_imprint_cus_normal(sheet.GetTag(), static_cast<int>(curves.size()),
                                                             curves.data(), intervals.data(), 1e-6, &options,
                                                             &tracking);
    if (error != PK_ERROR_no_errors) return 0;
    // The kernel allocates the arrays inside the tracking record; they are released here because
    // nothing reads them.
    PK_TOPOL_track_r_f(&tracking);
    return 1;
}

}  // namespace

int QVFaceUtil::ImprintEdgesAlongNormal(const QVBody& sheet, const AQVList<int>& edges, double maxDistance) {
    if (sheet.IsNull() || edges.GetCount() == 0) return 0;
    return ImprintEdgesOnSheetAlongNormal(sheet, edges, maxDistance);
}

int QVFaceUtil::IsFaceSetConnected(const AQVList<int>& faces) {
    // An empty set and a single face count as connected without any grouping.
    if (faces.GetCount() < 2) return 1;
    AQVList<QVRegion*> regions;
    GroupFacesIntoRegions(faces, regions, 1);
    // The count is taken before the list is deleted, as the regions belong to this method.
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
    // With several boundaries, the one whose box has the longest diagonal is taken as the outer
    // one. A 10 by 10 outline has a diagonal of about 14.1 and a 2 by 2 hole in it about 2.8, so
    // the outline wins whichever comes first.
    double largest = 0.0;
    for (int i = 0; i < boundaries.GetCount(); ++i) {
        if (!boundaries[i]) continue;
        const QVBox box = RegionQueryBoundaryBox(*boundaries[i]);
        const double diagonal = box.empty() ? 0.0 : (box.high() - box.low()).len();
        // The comparison is strict: of two equal diagonals the earlier boundary stays, and one
        // with an empty box is never chosen. Each new largest replaces the coedges gathered so
        // far.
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
    // One edge is appended per coedge with no check for duplicates, so an edge that the boundary
    // runs along twice is listed twice.
    for (int i = 0; i < coedges.GetCount(); ++i) out.Append(QVCoEdge(coedges[i]).GetEdge().GetTag());
}

namespace {

// Calls `group` with every connected piece of the faces in turn, faces joining a piece through the
// faces `adjacent` names across them. Breadth-first; every face joins a piece once, so the walk ends.
template <class Adjacent, class Group>
void WalkConnectedFaceGroups(const AQVList<int>& faces, Adjacent adjacent, Group group) {
    // The working copy holds the faces that have not yet joined a piece; the caller's list stays
    // whole because membership is tested against it below.
    AQVList<int> work(faces);
    while (work.GetCount() > 0) {
        AQVList<int> piece;
        piece.Append(work[0]);
        work.remove(0);
        // The piece is its own queue: its count is read again on each pass, so faces appended
        // below are visited too. For a strip A-B-C it grows from A to A, B and then to A, B, C.
        for (int i = 0; i < piece.GetCount(); ++i) {
            QVTagList across;
            adjacent(piece[i], across);
            for (int k = 0; k < across.num_entry(); ++k) {
                const int face = across[k];
                // Neighbours outside the given set are passed over, so two pieces that touch only
                // through such a face stay apart.
                if (!face || !faces.Find(face) || piece.Find(face)) continue;
                piece.Append(face);
                // Taking the face out of the working list keeps it from starting a second piece
                // later.
                work.Remove(face);
            }
        }
        group(piece);
    }
}

}  // namespace

// Each group is a new list on the heap that the caller has to free, which DeleteFaceGroups does.
// The piece has to be copied because it goes out of scope after each call.
void QVFaceUtil::SplitIntoConnectedFaceGroups(const AQVList<int>& faces, AQVList<AQVList<int>*>& groups) {
    WalkConnectedFaceGroups(
        faces, [](int face, QVTagList& across) { GetAdjacentFacesByLoop(QVFace(face), across, nullptr, nullptr); },
        [&](const AQVList<int>& piece) { groups.Append(new AQVList<int>(piece)); });
}

// Counts the pieces without storing them. Neighbours come from GetAdjacentFaces here, but from
// GetAdjacentFacesByLoop in SplitIntoConnectedFaceGroups.
int QVFaceUtil::CountConnectedFaceGroups(const AQVList<int>& faces) {
    int count = 0;
    WalkConnectedFaceGroups(
        faces, [](int face, QVTagList& across) { GetAdjacentFaces(QVFace(face), across); },
        [&](const AQVList<int>&) { ++count; });
    return count;
}

// Frees the lists but leaves their pointers in groups, so the entries must not be used afterwards.
// The number returned includes null entries.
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

// Walks greedily from the first face, taking the first unused neighbour from the set at each step
// and never going back. Four walls A, B, C, D round a box give 1 if the walk reaches D and D also
// borders A. A single face gives 0, since it has no other face to step to.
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
        // At a dead end the faces walked so far stay in chain, so a caller that gets 0 may still
        // find it filled.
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
        // The index wraps so that the last face is paired with the first: four faces give the
        // pairs 0-1, 1-2, 2-3 and 3-0. With no faces the loop body is not entered, so the
        // remainder by zero is never taken.
        const QVCoEdge coedge = GetCoEdgeBetweenFaces(QVFace(faces[i]), QVFace(faces[(i + 1) % n]), nullptr);
        if (!coedge.IsNull()) out.push(coedge.GetTag());
    }
    // This is the number of faces, not of coedges found; a pair without a common coedge adds
    // nothing to out.
    return n;
}

// The outline of the set seen along the direction is made on a planar sheet: the sheet is cut to
// the set's enlarged box and the region's boundaries are imprinted on it along its normal. The
// faces of that sheet inside its one holed face then stand for the loops of the outline, and each
// loop collects the input faces that lie straight along the direction from its edges.
int QVFaceUtil::GroupFacesByProjectedLoops(const AQVList<int>& faces, const QVUnitVector& direction,
                                           AQVList<AQVList<int>*>& out) {
    AQVList<QVRegion*> regions;
    GroupFacesIntoRegions(faces, regions, 1);
    if (regions.GetCount() != 1 || faces.GetCount() == 0) {
        DeleteRegionList(regions);
        return 0;
    }
    const QVUnitVector d = normalise(direction);
    const QVPosition P = GetFaceInnerPointCached(faces[0]);
    QVBox B = FaceListBox(faces);
    // The depth c of the set along the direction sets all the distances. For c = 10 the plane lies
    // 11 behind a point of the set, which clears the set by at least 1, and the box grows by 15,
    // so the plane still passes through it.
    const double c = (B % d).length();
    B.expand(1.5 * c);
    QVModelOps ops;
    QVSurface plane;
    QVBody first;
    QVBody S;
    if (ops.CreatePlane(P - d * (1.1 * c), d, plane)) {
        // The plane's own range is unbounded: a square of the enlarged box's diagonal about the
        // plane's origin covers the box's shadow on it.
        const double half = B.empty() ? 0.0 : (B.high() - B.low()).len() + 1.1 * c;
        const QVParBox box(QVInterval(-half, half), QVInterval(-half, half));
        if (half > 0.0 && ops.MakeSheetFromSurface(plane, box, first)) {
            const ModelQueryBox query;
            query.FindFaceBoundedByBoxImprint(B, first, S);
        }
    }
    // The uncut sheet and the plane are only needed to make S. From here on S is the one body
    // left, and every later return has to delete it.
    if (!first.IsNull()) first.DeleteBody();
    if (!plane.IsNull()) plane.Delete();
    if (S.IsNull()) {
        DeleteRegionList(regions);
        return 0;
    }
    AQVList<QVBoundary*>& boundaries = regions[0]->GetBoundaryList();
    for (int b = 0; b < boundaries.GetCount(); ++b) {
        if (!boundaries[b]) continue;
        AQVList<int> edges;
        GetFinEdgeTags(*boundaries[b], edges);
        // An edge can lie c in front of the inner point and the sheet lies 1.1 c behind it, so 2.1
        // c is the farthest reach needed and 2.5 c covers it. The added constant keeps the reach
        // above zero for a flat set, where c is 0.
        ImprintEdgesOnSheetAlongNormal(S, edges, 2.5 * c + 1000.0 * QV_RESABS);
    }
    // The regions can go only now, because the boundaries read above belong to them.
    DeleteRegionList(regions);

    QVTagList sheetFaces;
    S.GetAllFaces(sheetFaces);
    QVTagList kept, holed;
    for (int i = 0; i < sheetFaces.num_entry(); ++i) {
        // Slivers left by the imprint are dropped, so they count neither as loops nor towards the
        // checks below.
        if (std::fabs(QVFace(sheetFaces[i]).GetArea(0.1)) < 100.0 * QV_RESABS) continue;
        kept.push(sheetFaces[i]);
        if (QVFace(sheetFaces[i]).GetNumInnerLoops() > 0) holed.push(sheetFaces[i]);
    }
    // Goes on only with at least three faces, exactly one of them with holes. That one, H, is the
    // part of the sheet around the outline.
    if (kept.num_entry() <= 2 || holed.num_entry() != 1) {
        S.DeleteBody();
        return 0;
    }
    const int H = holed[0];
    QVTagList loops;
    QVTagList innerOfH;
    GetFaceOuterInnerLoops(QVFace(H), nullptr, &innerOfH);
    if (innerOfH.num_entry() > 0) loops.push(innerOfH[0]);
    // F is the face that shares the most edges with H. Its outer loop is left out below, as H's
    // first inner loop already stands for that outline. Starting from -1 lets a face with no
    // shared edge be chosen too.
    int F = 0, most = -1;
    for (int i = 0; i < kept.num_entry(); ++i) {
        if (kept[i] == H) continue;
        const int shared = GetSharedEdges(QVFace(kept[i]), QVFace(H)).num_entry();
        if (shared > most) {
            most = shared;
            F = kept[i];
        }
    }
    for (int i = 0; i < kept.num_entry(); ++i) {
        if (kept[i] == H || kept[i] == F) continue;
        const QVLoop outer = QVFace(kept[i]).GetOuterLoop();
        if (!outer.IsNull()) loops.push(outer.GetTag());
    }
    for (int l = 0; l < loops.num_entry(); ++l) {
        AQVList<int> group;
        QVTagList coedges;
        QVLoop(loops[l]).GetCoEdges(coedges);
        for (int k = 0; k < coedges.num_entry(); ++k) {
            const QVPosition M = QVCoEdge(coedges[k]).GetEdge().GetMidPos();
            int found = 0;
            // The tolerance starts tight and grows tenfold, and all faces are tried at each step,
            // so a better aligned face wins over an earlier one that only fits loosely. Each edge
            // adds at most one face.
            for (double t = QV_RESNOR; !found && t < QV_RESABS; t *= 10.0) {
                for (int f = 0; f < faces.GetCount() && !found; ++f) {
                    const MILResult<QVPosition> Q = MILFace(faces[f]).GetClosestPointOn(M);
                    if (!Q.IsOk()) continue;
                    // The cosine between the direction and the line from the edge's middle to the
                    // face's closest point; it is 1 when the face lies straight ahead or straight
                    // behind.
                    const double along = std::fabs(normalise(Q.Value() - M) % d);
                    if (along > 1.0 - t && along < 1.0 + t) {
                        group.AddUnique(faces[f]);
                        found = 1;
                    }
                }
            }
        }
        // Loops that met no face leave no empty group. The lists are new and pass to the caller.
        if (group.GetCount() > 0) out.Append(new AQVList<int>(group));
    }
    S.DeleteBody();
    return out.GetCount() > 0 ? 1 : 0;
}
