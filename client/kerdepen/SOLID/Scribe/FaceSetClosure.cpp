// The boundary of a face set, its closure against the region and the pruning of faces that leave
// it open or meet the region across the junction convexity of the set's kind.
#include "kerdepen/SOLID/Scribe/FaceSetScribe.h"

#include <vector>

#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/callback/QVFeatureFaceSet.h"

namespace {

int AcrossFace(int coedge) { return coedge ? MILCoEdge(coedge).GetAdjacentFace().GetTag() : 0; }

}  // namespace

int GetFaceSetBoundaryCoEdges(const AQVList<int>& faces, AQVList<int>& coedges) {
    // The boundary co-edges: those of the set's faces whose face across is not in the set.
    AQVList<int> boundary;
    int total = 0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList loops;
        GetFaceAllLoopEdges(QVFace(faces[i]), &loops);
        total += loops.num_entry();
        for (int j = 0; j < loops.num_entry(); ++j) {
            const int across = AcrossFace(loops[j]);
            if (!across || !faces.Find(across)) boundary.AddUnique(loops[j]);
        }
    }
    // Loop by loop: from a boundary co-edge the next one is found by turning about the end vertex
    // through the set's faces. Every walk is bounded by the number of co-edges of the set.
    AQVList<int> used;
    const int bound = 4 * total + 4;
    for (int i = 0; i < boundary.GetCount(); ++i) {
        const int start = boundary[i];
        if (used.Find(start)) continue;
        int c = start;
        for (int step = 0; c && !used.Find(c) && step < bound; ++step) {
            used.Add(c);
            coedges.Add(c);
            int next = MILCoEdge(c).GetNext().GetTag();
            for (int turn = 0; next && !boundary.Find(next) && turn < bound; ++turn)
                next = MILCoEdge(MILCoEdge(next).GetPartner().GetTag()).GetNext().GetTag();
            c = next && boundary.Find(next) ? next : 0;
        }
    }
    return coedges.GetCount();
}

int CheckFaceSetClosure(QVScribeOptions&, const AQVList<int>& faces, const AQVList<int>& regionFaces,
                        const AQVList<int>& allowedEdges, AQVList<int>* offending) {
    int result = 1;
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList coedges;
        GetFaceAllLoopEdges(QVFace(faces[i]), &coedges);
        for (int j = 0; j < coedges.num_entry(); ++j) {
            const int across = AcrossFace(coedges[j]);
            if ((across && (faces.Find(across) || regionFaces.Find(across))) ||
                allowedEdges.Find(MILCoEdge(coedges[j]).GetEdge().GetTag()))
                continue;
            result = 0;
            if (!offending) return 0;
            offending->AddUnique(faces[i]);
        }
    }
    return result;
}

int PruneUnclosedFaces(QVScribeOptions& options, QVFeatureFaceSet* set, const AQVList<int>& allowedEdges) {
    if (!set) return 0;
    AQVList<int> kept(set->GetFaces()), offending;
    int closed = CheckFaceSetClosure(options, kept, set->GetOtherFaces(), allowedEdges, &offending);
    kept.RemoveList(offending);
    if (kept.GetCount() > 0) closed = CheckFaceSetClosure(options, kept, set->GetOtherFaces(), allowedEdges, nullptr);
    if (closed == 1) {
        set->SetFaces(kept);
        RemoveJunctionFaces(options, set);
    }
    return closed;
}

int PruneUnclosedFacesOnce(QVScribeOptions& options, QVFeatureFaceSet* set) {
    if (!set) return 0;
    AQVList<int> kept(set->GetFaces()), offending;
    const AQVList<int> none;
    const int closed = CheckFaceSetClosure(options, set->GetFaces(), set->GetOtherFaces(), none, &offending);
    kept.RemoveList(offending);
    set->SetFaces(kept);
    return closed;
}

int CollectJunctionFaces(QVScribeOptions&, QVFeatureFaceSet* set, AQVList<int>& faces) {
    if (!set) return 0;
    AQVList<int> boundary;
    GetFaceSetBoundaryCoEdges(set->GetFaces(), boundary);
    for (int i = 0; i < boundary.GetCount(); ++i) {
        const int across = AcrossFace(boundary[i]);
        if (!across || !set->GetOtherFaces().Find(across)) continue;
        const int code = QVCoEdge(boundary[i]).GetConvexity(nullptr);
        if ((set->GetKind() == 2 && code == 0) || (set->GetKind() == 1 && code == 1))
            faces.AddUnique(MILCoEdge(boundary[i]).GetFace().GetTag());
    }
    return faces.GetCount() > 0 ? 1 : 0;
}

int RemoveJunctionFaces(QVScribeOptions& options, QVFeatureFaceSet* set) {
    if (!set) return 0;
    AQVList<int> junctions;
    const int found = CollectJunctionFaces(options, set, junctions);
    AQVList<int> kept(set->GetFaces());
    kept.RemoveList(junctions);
    set->SetFaces(kept);
    return found;
}
