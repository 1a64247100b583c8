// Section records from the walls of pockets, slots and machining volumes, given as a closed loop
// of rim edges with candidate wall faces, or as a closed loop of faces.
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/KernelGeometryOps.h"
#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/QVEntityOps.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/builder/ProfileBuilder.h"

namespace {

// Compares tags, so only the very same edge counts, not another edge in the same place.
int WallFaceHoldsEdge(const QVFace& face, int edge) {
    QVTagList edges;
    face.GetEdges(edges);
    for (int i = 0; i < edges.num_entry(); ++i)
        if (edges[i] == edge) return 1;
    return 0;
}

// One end of the edge is enough. onSurface chooses the looser test, against the whole surface
// behind the face instead of its trimmed area.
int WallFaceHoldsEnd(const QVFace& face, int edge, int onSurface) {
    QVPosition ends[2];
    if (!GetEdgeEndPoints(QVEdge(edge), &ends[0], &ends[1])) return 0;
    for (const QVPosition& p : ends) {
        if (!onSurface) {
            if (IsPointOnFace(face, p, 0) == 1) return 1;
            continue;
        }
        QVPosition nearest;
        if (GetClosestPointOnGeometry(GetSurfaceOfFace(face).GetEntity(), p, nearest) &&
            nearest.distance(p) < QV_RESABS)
            return 1;
    }
    return 0;
}

}  // namespace

// The loop is closed: with four faces, index 3 has face 0 as next and face 2 as previous. With two
// faces, next and previous are the same. For shorter lists or an index out of range the outputs
// are not written, so callers start them at 0.
void ProfileBuilder::GetLoopNeighbours(int i, const AQVList<int>& faces, int& current, int& next,
                                       int& previous) const {
    const int n = faces.GetCount();
    if (n <= 1 || i < 0 || i >= n) return;
    current = faces[i];
    next = faces[i + 1 < n ? i + 1 : 0];
    previous = faces[i > 0 ? i - 1 : n - 1];
}

// Without a list nothing is excluded, and an index out of range also gives 1.
int ProfileBuilder::IsFaceNotExcluded(int i, const AQVList<int>& faces, int, const AQVList<int>* excluded) const {
    if (!excluded || i < 0 || i >= faces.GetCount()) return 1;
    return excluded->Find(faces[i]) ? 0 : 1;
}

// Adds one record for each pair of neighbouring rim edges for which a face is found, starting at
// the earlier edge and ending at the later one. Pairs without a match are skipped, so the records
// may cover only part of the loop.
void ProfileBuilder::FindFacesAtEdgeLoopCorners(const AQVList<int>& edges, const AQVList<int>& faces,
                                                AQV_Lin_List& records) const {
    const int n = edges.GetCount();
    // Without rim edges only a single face can be handled. Its record is bounded by the end
    // positions of the first outer coedge, not by edges.
    if (n == 0) {
        if (faces.GetCount() != 1) return;
        QVTagList outer;
        GetFaceOuterInnerLoops(QVFace(faces[0]), &outer, nullptr);
        if (outer.num_entry() == 0) return;
        const QVCoEdge first = QVLoop(outer[0]).GetFirstCoEdge();
        if (first.IsNull()) return;
        records.add(new ProfileEdgeRecord(faces[0], GetCoEdgeStartPos(first), GetCoEdgeEndPos(first)));
        return;
    }
    // The face matched last is barred from the next match, so that one face cannot take two
    // corners in a row. A corner without a match leaves this value as it is.
    int remembered = 0;
    for (int i = 0; i < n; ++i) {
        const int b = edges[i];
        const int a = edges[i + 1 < n ? i + 1 : 0];
        if (b == 0 || a == 0) continue;
        int match = 0;
        // The passes go from strict to loose: the face holds both edges, then touches an end of
        // each, then only its surface does. All faces are tried at one level before the next, so a
        // loose match cannot displace a strict one.
        for (int pass = 0; pass < 3 && match == 0; ++pass) {
            for (int k = 0; k < faces.GetCount() && match == 0; ++k) {
                const int face = faces[k];
                if (face == 0 || face == remembered) continue;
                const QVFace f(face);
                const int holds = pass == 0 ? WallFaceHoldsEdge(f, b) && WallFaceHoldsEdge(f, a)
                                            : WallFaceHoldsEnd(f, b, pass == 2) && WallFaceHoldsEnd(f, a, pass == 2);
                if (holds) match = face;
            }
        }
        if (match == 0) continue;
        remembered = match;
        records.add(new ProfileEdgeRecord(match, b, a));
    }
}

// Bounds the face by its edges toward the previous and next faces. On 0 the sides that were found
// stay in pair, and ProcessFaceLoopCorners builds on them.
int ProfileBuilder::AddEdgeBoundedRecord(int i, const AQVList<int>& faces, QVCoEdge pair[2],
                                         AQV_Lin_List& records) const {
    int current = 0, next = 0, previous = 0;
    GetLoopNeighbours(i, faces, current, next, previous);
    pair[0] = QVCoEdge();
    pair[1] = QVCoEdge();
    if (current == 0) return 0;
    const QVFace face(current);
    QVTagList coedges;
    GetFaceAllLoopEdges(face, &coedges);
    for (int k = 0; k < coedges.num_entry(); ++k) {
        const QVCoEdge coedge(coedges[k]);
        const int across = coedge.GetAdjacentFace().GetTag();
        // The first coedge toward each neighbour is kept. In a loop of two faces both tests name
        // the same face, so the first coedge becomes the start and the second the end.
        if (across == previous && pair[0].IsNull()) {
            pair[0] = coedge;
        } else if (across == next && pair[1].IsNull()) {
            pair[1] = coedge;
        }
    }
    if (previous == next) {
        // In a loop of two faces a side still open gets the coedge found directly between them, so
        // both ends may come to rest on one edge.
        for (int side = 0; side < 2; ++side)
            if (pair[side].IsNull()) pair[side] = GetCoEdgeBetweenFaces(face, QVFace(next), nullptr);
    }
    const QVEdge startEdge = pair[0].IsNull() ? QVEdge() : pair[0].GetEdge();
    const QVEdge endEdge = pair[1].IsNull() ? QVEdge() : pair[1].GetEdge();
    if (startEdge.IsNull() || endEdge.IsNull()) return 0;
    records.add(new ProfileEdgeRecord(current, startEdge.GetTag(), endEdge.GetTag()));
    return 1;
}

// Accepts only a unique crossing curve, or the line of two planes. The caller must delete the
// resulting curve; after the line case curves is empty and only curve holds it.
int ProfileBuilder::FindSingleFacePairCurve(const QVFace& face, const QVFace& neighbour, QVTagList& curves,
                                            const QVTagList* spare, QVCurve& curve) const {
    // Two planar faces that are not parallel: the line of their planes, 1 when made.
    auto planesLine = [&]() {
        QVPosition p1, p2;
        QVUnitVector n1, n2;
        if (!GetPlanarFaceParams(face, p1, n1) || !GetPlanarFaceParams(neighbour, p2, n2)) return 0;
        const QVVector a(n1), b(n2);
        const QVVector along = a * b;
        // Parallel planes have no such line. The limit also keeps det, the squared length of this
        // cross product, away from zero.
        if (!(along.len() > 1e-6)) return 0;
        // The point of the line nearest p1: p1 + s a + t b on both planes.
        const double ab = a % b, d2 = (p2 - p1) % b, det = 1.0 - ab * ab;
        const int line = CreateLineEntity(p1 + a * (-ab * d2 / det) + b * (d2 / det), along);
        if (!line) return 0;
        DeleteCurves(curves);
        curve = QVCurve(line);
        return 1;
    };
    // Planar faces on B-surfaces meet only where their bounded patches overlap: a piece of the
    // line of their planes, which may stop short of the section plane at a patch's own edge. They
    // meet along the whole line of their planes, as the same faces on plane surfaces do: the line
    // is made at once, without cutting the patches.
    const int patches = GetSurfaceOfFace(face).IsBSurface() || GetSurfaceOfFace(neighbour).IsBSurface();
    if (patches && planesLine()) return 1;
    QVGeomUtil().SurfaceSurfaceXn(GetSurfaceOfFace(face), GetSurfaceOfFace(neighbour), curves);
    if (curves.num_entry() == 1) {
        curve = QVCurve(curves[0]);
        return 1;
    }
    // With B-surfaces the line has already been tried above, so it is not tried again.
    if (curves.num_entry() == 0 && !patches && planesLine()) return 1;
    // Curves listed in spare are deleted together with the found ones on this path, while the
    // caller's spare list still names them. The duplicate check prevents deleting one twice.
    if (spare)
        for (int i = 0; i < spare->num_entry(); ++i)
            if (!FindTagInList(curves, (*spare)[i], nullptr)) curves.push((*spare)[i]);
    DeleteCurves(curves);
    return 0;
}

// Only faces of kinds 1 and 3 need their bounds to run in a set direction; on other kinds the
// curves stay as they are.
void ProfileBuilder::OrientBoundingCurvesOnCurvedFace(const QVFace& face, const QVCoEdge& startCoEdge,
                                                      const QVCoEdge& endCoEdge, QVCurve& startCurve,
                                                      QVCurve& endCurve) const {
    const int kind = GetFaceSurfaceKind(face);
    if (kind != 1 && kind != 3) return;
    OrientCurveAlongCoEdge(face, startCoEdge, startCurve);
    OrientCurveAlongCoEdge(face, endCoEdge, endCurve);
}

// Turns the curve to run with the coedge, taking the face sense into account. Both directions are
// compared near the coedge's middle, as on a bent curve tangents from different places say nothing
// about each other. Without a coedge the curve is unchanged.
void ProfileBuilder::OrientCurveAlongCoEdge(const QVFace& face, const QVCoEdge& coedge, QVCurve& curve) const {
    if (coedge.IsNull() || curve.IsNull()) return;
    QVUnitVector along = coedge.GetMidTangent();
    if (face.GetSense().GetValue() == 0) along = -along;
    QVPosition closest;
    double t = 0.0;
    if (!GetClosestPointOnCurve(curve, coedge.GetMidPos(), closest, &t)) return;
    QVUnitVector tangent;
    EvalCurveAt(curve, t, &tangent);
    // A right angle counts as agreement, so only a clearly opposite curve is reversed.
    if ((along % tangent) >= 0.0) return;
    QVCurve reversed = curve.GetReversed();
    if (reversed.IsNull()) return;
    // The curve passed in is deleted and replaced by a new one. Any list that still holds the old
    // tag must be updated by the caller.
    DeleteCurveEntity(curve);
    curve = reversed;
}

// Leaves the two curves with the caller, who still has to delete them.
void ProfileBuilder::AddCurveBoundedRecord(const QVFace& face, const QVCurve& startCurve, const QVCurve& endCurve,
                                           AQV_Lin_List& records) const {
    ProfileEdgeRecord* record =
        new ProfileEdgeRecord(GetSurfaceOfFace(face).GetTag(), startCurve.GetTag(), endCurve.GetTag(), 0);
    // The record is built on the surface's tag and then given the face's, because other code reads
    // GetTag as a face, as DirectionFaceNormal does.
    record->SetTag(face.GetTag());
    records.add(record);
}

// Deletes the curves themselves, not just the list entries, so any QVCurve with one of these tags
// is dead afterwards. Zero tags are skipped.
void ProfileBuilder::DeleteCurves(QVTagList& curves) const {
    for (int i = 0; i < curves.num_entry(); ++i) {
        QVCurve curve(curves[i]);
        if (curves[i] != 0) DeleteCurveEntity(curve);
    }
    curves.clear();
}

// Bounds each face by edges where it can and by curves otherwise. The return value is the number
// of faces in the loop, not of records added: excluded faces and those without two bounds add
// nothing yet are counted.
int ProfileBuilder::ProcessFaceLoopCorners(const AQVList<int>& faces, AQV_Lin_List& records,
                                           const AQVList<int>* excluded, int spare) const {
    const int n = faces.GetCount();
    if (n <= 1) return n;
    for (int i = 0; i < n; ++i) {
        if (!IsFaceNotExcluded(i, faces, spare, excluded)) continue;
        QVCoEdge pair[2];
        if (AddEdgeBoundedRecord(i, faces, pair, records)) continue;
        int current = 0, next = 0, previous = 0;
        GetLoopNeighbours(i, faces, current, next, previous);
        const QVFace face(current);
        QVTagList made;
        auto boundOf = [&](const QVCoEdge& coedge, int neighbour, QVCurve& curve) {
            const QVEdge edge = coedge.IsNull() ? QVEdge() : coedge.GetEdge();
            if (!edge.IsNull()) {
                // A copy is taken because the bounds are deleted at the end of each round, and the
                // edge's own curve must survive that.
                curve = GetCurveOfEdge(edge).Copy();
                return curve.IsNull() ? 0 : 1;
            }
            QVTagList crossings;
            if (!FindSingleFacePairCurve(face, QVFace(neighbour), crossings, nullptr, curve)) return 0;
            return 1;
        };
        QVCurve startCurve, endCurve;
        const int haveStart = boundOf(pair[0], previous, startCurve);
        // The end is not looked for when the start has failed; endCurve then stays null and is
        // left out of the cleanup.
        const int haveEnd = haveStart && boundOf(pair[1], next, endCurve);
        if (haveStart && haveEnd) {
            OrientBoundingCurvesOnCurvedFace(face, pair[0], pair[1], startCurve, endCurve);
            AddCurveBoundedRecord(face, startCurve, endCurve, records);
        }
        // The record holds its own copies.
        if (!startCurve.IsNull()) made.push(startCurve.GetTag());
        // The tags are read only now because orienting may have replaced the curves, and it is the
        // new ones that have to be deleted.
        if (!endCurve.IsNull()) made.push(endCurve.GetTag());
        DeleteCurves(made);
    }
    return n;
}

// Gathers all coedges toward each neighbour before choosing, where AddEdgeBoundedRecord takes the
// first. On 0 one side may still be filled, and CompleteFaceLoopRecords uses it.
int ProfileBuilder::FindCornerCoEdges(int i, const AQVList<int>& faces, QVCoEdge pair[2],
                                      const AQV_Lin_List& records) const {
    int current = 0, next = 0, previous = 0;
    GetLoopNeighbours(i, faces, current, next, previous);
    pair[0] = QVCoEdge();
    pair[1] = QVCoEdge();
    if (current == 0) return 0;
    QVTagList coedges, towardPrevious, towardNext;
    GetFaceAllLoopEdges(QVFace(current), &coedges);
    for (int k = 0; k < coedges.num_entry(); ++k) {
        const int across = QVCoEdge(coedges[k]).GetAdjacentFace().GetTag();
        // With two faces every shared coedge would fit both sides, so the first is given to the
        // start, the second to the end, and further ones are ignored.
        if (previous == next) {
            if (across != next) continue;
            if (towardPrevious.num_entry() == 0) {
                towardPrevious.push(coedges[k]);
            } else if (towardNext.num_entry() == 0) {
                towardNext.push(coedges[k]);
            }
            continue;
        }
        if (across == previous) towardPrevious.push(coedges[k]);
        if (across == next) towardNext.push(coedges[k]);
    }
    // The record of the previous face takes part in the choice, so the result depends on the
    // records already in the list and on the order in which faces are handled.
    KeepCoEdgesOfEndEdge(FindRecordOfFace(QVFace(previous), records), towardPrevious);
    ChooseCornerCoEdges(towardPrevious, towardNext, pair[0], pair[1], nullptr);
    const int both = !pair[0].IsNull() && !pair[0].GetEdge().IsNull() && !pair[1].IsNull() &&
                     !pair[1].GetEdge().IsNull();
    return both ? 1 : 0;
}

// More lenient than FindSingleFacePairCurve: the surfaces are always intersected first, and
// several crossings are not a failure as long as one passes over both faces. On success curves
// keeps all the crossings found, the chosen one included.
int ProfileBuilder::FindFacePairCurve(const QVFace& face, const QVFace& neighbour, QVTagList& curves,
                                      const QVTagList* spare, QVCurve& curve) const {
    QVGeomUtil().SurfaceSurfaceXn(GetSurfaceOfFace(face), GetSurfaceOfFace(neighbour), curves);
    if (curves.num_entry() == 1) {
        curve = QVCurve(curves[0]);
        return 1;
    }
    // Two planar faces on B-surfaces whose bounded patches do not reach each other still meet
    // along the line of their planes, as the same faces on plane surfaces do.
    QVPosition p1, p2;
    QVUnitVector n1, n2;
    if (curves.num_entry() == 0 && GetPlanarFaceParams(face, p1, n1) && GetPlanarFaceParams(neighbour, p2, n2)) {
        const QVVector a(n1), b(n2);
        const QVVector along = a * b;
        if (along.len() > 1e-6) {
            // The point of the line nearest p1: p1 + s a + t b on both planes.
            const double ab = a % b, d2 = (p2 - p1) % b, det = 1.0 - ab * ab;
            const int line = CreateLineEntity(p1 + a * (-ab * d2 / det) + b * (d2 / det), along);
            if (line) {
                curve = QVCurve(line);
                return 1;
            }
        }
    }
    // The first crossing whose middle lies on both faces wins. The middle is measured separately
    // over each face's box, so the two tests may look at different points of the curve.
    for (int i = 0; i < curves.num_entry(); ++i) {
        const QVCurve candidate(curves[i]);
        if (CurveMidPointOnFace(candidate, face) && CurveMidPointOnFace(candidate, neighbour)) {
            curve = candidate;
            return 1;
        }
    }
    if (spare)
        for (int i = 0; i < spare->num_entry(); ++i)
            if (!FindTagInList(curves, (*spare)[i], nullptr)) curves.push((*spare)[i]);
    DeleteCurves(curves);
    return 0;
}

// Takes what the rim edges give first, then fills in the faces that still lack a record: by corner
// coedges if both are found, otherwise by curves. A face for which neither works stays without
// one.
void ProfileBuilder::CompleteFaceLoopRecords(const AQVList<int>& edges, const AQVList<int>& faces,
                                             AQV_Lin_List& records) const {
    FindFacesAtEdgeLoopCorners(edges, faces, records);
    const int n = faces.GetCount();
    if (n <= 1) return;
    for (int i = 0; i < n; ++i) {
        // The list is searched afresh for each face, so records added earlier in this loop count
        // as well.
        if (FindRecordOfFace(QVFace(faces[i]), records)) continue;
        QVCoEdge pair[2];
        if (FindCornerCoEdges(i, faces, pair, records)) {
            // Every face must give its piece of the section, so a face whose corner edges are
            // known is bounded by them.
            records.add(new ProfileEdgeRecord(faces[i], pair[0].GetEdge().GetTag(), pair[1].GetEdge().GetTag()));
            continue;
        }
        int current = 0, next = 0, previous = 0;
        GetLoopNeighbours(i, faces, current, next, previous);
        const QVFace face(current);
        // Each side has its own list, because an intersection may yield several curves and all
        // those listed must be deleted once the bound is chosen.
        QVTagList startCurves, endCurves;
        QVCurve startCurve, endCurve;
        auto boundOf = [&](const QVCoEdge& coedge, int neighbour, QVTagList& curves, QVCurve& curve) {
            const QVEdge edge = coedge.IsNull() ? QVEdge() : coedge.GetEdge();
            if (!edge.IsNull()) {
                curve = GetCurveOfEdge(edge).Copy();
                if (!curve.IsNull()) curves.push(curve.GetTag());
                return curve.IsNull() ? 0 : 1;
            }
            return FindFacePairCurve(face, QVFace(neighbour), curves, nullptr, curve);
        };
        const int haveStart = boundOf(pair[0], previous, startCurves, startCurve);
        const int haveEnd = haveStart && boundOf(pair[1], next, endCurves, endCurve);
        if (haveStart && haveEnd) {
            // Orientation may replace a curve: the list entry follows it.
            const int oldStart = startCurve.GetTag(), oldEnd = endCurve.GetTag();
            OrientBoundingCurvesOnCurvedFace(face, pair[0], pair[1], startCurve, endCurve);
            AddCurveBoundedRecord(face, startCurve, endCurve, records);
            // OrientCurveAlongCoEdge has already deleted the curve behind the old tag. Left in the
            // list, that tag would be deleted a second time and the new curve would be missed.
            if (startCurve.GetTag() != oldStart) {
                startCurves.remove(oldStart);
                startCurves.push(startCurve.GetTag());
            }
            if (endCurve.GetTag() != oldEnd) {
                endCurves.remove(oldEnd);
                endCurves.push(endCurve.GetTag());
            }
        }
        // Runs whether or not a record was added, so crossings from a start that succeeded are
        // released even when the end failed.
        DeleteCurves(startCurves);
        DeleteCurves(endCurves);
    }
}
