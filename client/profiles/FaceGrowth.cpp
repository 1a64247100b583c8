// Face-set boxes and the growth of a face set along a machining direction.
#include <cmath>

#include "MIL/para/MDL/QVCoEdge.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CoEdgeJunction.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFaceUtil.h"

// Builds boxes around face sets and grows a set from seed faces over neighbours that run parallel
// to a direction. CollectFacesAlongDirection drives the work: for each seed not yet covered it
// grows a set, boxes it and takes the body's faces that meet the box. The growth is recursive and
// relies on ClassifyFaceAgainstDirection for which faces to enter and on the convexity and tangent
// junctions of edges for where to stop. An empty list yields a default box.
QVBox QVFaceUtil::FaceListBox(const AQVList<int>& faces) {
    QVBox box;
    if (faces.GetCount() == 0) return box;
    box = QVFace(faces[0]).GetBox();
    for (int i = 1; i < faces.GetCount(); ++i) box |= QVFace(faces[i]).GetBox();
    return box;
}

// Appends to out without clearing it, so the returned count includes whatever the caller had in
// the list.
int QVFaceUtil::GetBodyFacesInBox(int body, const QVBox& box, AQVList<int>& out) {
    QVTagList faces;
    QVBody(body).GetAllFaces(faces);
    for (int i = 0; i < faces.num_entry(); ++i) {
        const QVBox faceBox = QVFace(faces[i]).GetBox();
        if ((box >> faceBox) || (box && faceBox)) out.Append(faces[i]);
    }
    return out.GetCount();
}

// Returns 1 for a face that turns against the direction or cannot be judged, and 0 otherwise.
// parallel is set to 1 but never reset, so callers pass in 0. For direction (0,0,-1), a plane with
// normal (0,0,1) has m = 1 and returns 1; one with normal (1,0,0) has m = 0, sets parallel and
// returns 0.
int QVFaceUtil::ClassifyFaceAgainstDirection(int face, const QVUnitVector& direction, int& parallel) {
    const int type = GetFaceSimplifiedTypeCached(face);
    if (type != 0 && type != 1 && type != 5) return 1;
    if (type == 0) {
        const QVUnitVector normal = GetFacePlaneNormalCached(face);
        const double m = -(normal % direction);
        if (m >= QV_RESABS) return 1;  // the plane faces against the direction
        if (std::fabs(m) < QV_RESABS) parallel = 1;
        return 0;
    }
    QVUnitVector axis;
    double h = 0.0;
    const QVFace handle(face);
    if (type == 1) {
        QVPosition point;
        double radius = 0.0;
        if (!handle.GetConeParams(point, radius, h, axis).IsOk()) return 1;
    } else if (!handle.GetExtrusionParams(axis, h).IsOk()) {
        return 1;
    }
    const double along = -(axis % direction);
    // Only a surface without taper whose axis runs along the direction, either way round, counts
    // as parallel.
    if (std::fabs(h) < QV_RESABS && (std::fabs(along - 1.0) < QV_RESABS || std::fabs(along + 1.0) < QV_RESABS)) {
        parallel = 1;
        return 0;
    }
    return 1;
}

int QVFaceUtil::HasTangentJunctionAtSharedEdges(int face, int other) {
    const QVTagList shared = GetSharedEdges(QVFace(face), QVFace(other));
    if (shared.num_entry() == 0) return 0;
    QVTagList all(shared);
    // The junction test works on one face's side of an edge, so the partner co-edges are added to
    // have both sides examined. The count comes from shared, which does not grow while all does.
    for (int i = 0; i < shared.num_entry(); ++i) all.push(GetPartnerCoEdge(QVCoEdge(shared[i])).GetTag());
    const ModelQueryCoEdges query;
    for (int i = 0; i < all.num_entry(); ++i) {
        const QVCoEdge s(all[i]);
        if (s.IsNull()) continue;
        // Each co-edge is tested at both its ends, first with its successor and then with its
        // predecessor.
        if (query.ClassifyTangentCoEdgeJunction(s, s.GetNext()) == 1) return 1;
        if (query.ClassifyTangentCoEdgeJunction(CoEdgePrevious(s), s) == 1) return 1;
    }
    return 0;
}

void QVFaceUtil::GrowFacesAlongDirection(int face, AQVList<int>& set, const QVUnitVector& direction) {
    // Every call enters a face that the set did not hold, so the recursion ends after as many
    // calls as the body has faces.
    if (!face || !set.AddUnique(face)) return;
    int parallel = 0;
    // A face classed 0 and not parallel stays in the set but ends the growth there.
    if (ClassifyFaceAgainstDirection(face, direction, parallel) != 1 && !parallel) return;
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i) {
        const QVCoEdge coedge(outer[i]);
        const int next = coedge.GetAdjacentFace().GetTag();
        if (!next || set.Find(next)) continue;
        int nextParallel = 0;
        // The returned class is ignored on purpose of the test below: a neighbour is entered only
        // when it is parallel.
        ClassifyFaceAgainstDirection(next, direction, nextParallel);
        if (!nextParallel) continue;
        const int code = coedge.GetConvexity();
        // Convexity codes 0 and 2 let the growth pass directly into the tangent check, which
        // blocks them if a tangent junction is found; other codes are never blocked.
        if ((code != 0 && code != 2) || HasTangentJunctionAtSharedEdges(face, next) == 0)
            GrowFacesAlongDirection(next, set, direction);
    }
}

int QVFaceUtil::CollectFacesAlongDirection(int body, const AQVList<int>& seeds, AQVList<int>& out,
                                           const QVUnitVector& direction) {
    for (int i = 0; i < seeds.GetCount(); ++i) {
        // A seed already swept in by an earlier seed's box needs no growth of its own.
        if (out.Find(seeds[i])) continue;
        AQVList<int> grown;
        GrowFacesAlongDirection(seeds[i], grown, direction);
        // The grown set only supplies the box; what reaches out is the body's faces that meet it.
        // The small expansion keeps faces that merely touch the box from being lost to rounding.
        QVBox box = FaceListBox(grown);
        box.expand(1000.0 * QV_RESABS);
        AQVList<int> inBox;
        GetBodyFacesInBox(body, box, inBox);
        out.AddAllUnique(inBox);
    }
    return seeds.GetCount();
}
