// The removal volume of a swept cut, the normal of the plane its path lies in, and the section of
// the volume by that plane.
//
// Every body made here that the caller does not receive is deleted before the step returns: the
// body copy when its faces cannot be found or deleted, the tool copy of the subtraction, and every
// section piece but the chosen one.
#include <cmath>
#include <vector>

#include "SweepFeature/SweepSectionSupport.h"
#include "SweepFeature/WQCSweepRecognizer.h"
#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"

using namespace sweep_section;

// Looks at the listed faces that share an edge with the end face; a class of 0 from
// ConvexityToward on one of them gives 0. Zero tags, the end face itself and faces apart from it
// have no say, so a list without neighbours returns 1.
int WQCSweepRecognizer::MeetsWithoutConvexEdge(const AQVList<int>& faces, int endFace) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        const int face = faces[i];
        if (!face || face == endFace || !ShareEdge(face, endFace)) continue;
        if (ConvexityToward(face, endFace) == 0) return 0;
    }
    return 1;
}

// Faces of a copy have tags of their own, so they are matched by place: the copy lies where the
// original does, and an interior point of the original face must lie on its counterpart. A face
// without a match adds nothing, so the result can be shorter than the input.
QVTagList WQCSweepRecognizer::MapFacesToCopy(const AQVList<int>& faces, const QVTagList& copyFaces) {
    QVTagList mapped;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const int face = faces[i];
        if (!face) continue;
        const QVPosition p = InteriorPoint(face);
        for (int k = 0; k < copyFaces.num_entry(); ++k) {
            const int candidate = copyFaces[k];
            if (!candidate || !PointOnFace(candidate, p)) continue;
            // Lying on the candidate is not enough where faces meet or overlap; the interior
            // points must also coincide or the surfaces agree.
            if (InteriorPoint(candidate).distance(p) < kTightTolerance ||
                AreFacesOnSameSurface(QVFace(face), QVFace(candidate))) {
                mapped.PushUnique(candidate);
                break;
            }
        }
    }
    return mapped;
}

// Removes the cut's faces from a copy so that the body closes over the cut, then subtracts the
// original, which leaves the filled space. A block of 1000 with a slot of 40 has volume 960;
// healed it is 1000, and 1000 - 960 = 40. The caller owns the returned body; a null body means a
// copy or the face removal failed.
QVBody WQCSweepRecognizer::MakeRemovalVolume(const QVBody& body, const AQVList<int>& faces) {
    QVBody healed = body.Copy();
    if (healed.IsNull()) return QVBody();
    QVTagList copyFaces;
    healed.GetAllFaces(copyFaces);
    const QVTagList mapped = MapFacesToCopy(faces, copyFaces);
    // DeleteBlends is tried just when the local delete fails. With no mapped face neither is
    // called.
    if (mapped.num_entry() == 0 ||
        (!healed.DeleteFacesLocalCheck(mapped) && !healed.DeleteBlends(mapped))) {
        DeleteBodyIfAlive(healed);
        return QVBody();
    }
    // A second copy serves as the tool, so the caller's body is not handed to the subtraction.
    QVBody tool = body.Copy();
    if (!tool.IsNull()) {
        healed.TrySubtract(tool);
        DeleteBodyIfAlive(tool);
    }
    return healed;
}

// Follows edges from the start edge until one arrives at the far end face, and returns the chain
// including that edge. A walk that stops short returns an empty chain, so callers need not tell
// partial rails from full ones.
QVTagList WQCSweepRecognizer::TraceRailEdges(int startEdge, const QVTagList& pool, int farEnd) {
    QVTagList chain;
    if (!startEdge) return chain;
    chain.push(startEdge);
    int current = startEdge;
    // Each step appends a pool edge not yet in the chain, so the pool bounds the walk.
    for (int step = 0; step <= pool.num_entry(); ++step) {
        QVPosition s, e;
        EdgeEnds(current, s, e);
        // An edge arrives when exactly one of its ends is on the far face; an edge lying in that
        // face has both ends on it and does not count. The loop runs one round more than the pool
        // has edges, so the last edge appended is still tested here.
        if (PointOnFace(farEnd, s) != PointOnFace(farEnd, e)) return chain;
        int next = 0;
        for (int i = 0; i < pool.num_entry() && !next; ++i) {
            const int candidate = pool[i];
            if (!candidate || chain.find(candidate)) continue;
            QVPosition cs, ce;
            EdgeEnds(candidate, cs, ce);
            // The chords point away from the shared vertex.
            QVVector a, b;
            if (!ChordsFromSharedEnd(s, e, cs, ce, a, b)) continue;
            // The angle is measured between chords leaving the common end: a straight continuation
            // gives 180 degrees, a square corner 90. The limit accepts a bend of 135 and turns
            // away the corner edges of the section. The first fit in pool order wins.
            if (AngleDegrees(a.normalize(), b.normalize()) > 110.0 + QV_RESABS) next = candidate;
        }
        if (!next) break;
        chain.push(next);
        current = next;
    }
    chain.clear();
    return chain;
}

// Derives the plane from the shape of one rail. The pool takes the outer edges of the side faces;
// a rail start is an edge on a face bordering `first` with exactly one end on `first`.
// TraceRailEdges then follows the first rail start to `second`. Two rail starts are required
// although one is traced.
QVUnitVector WQCSweepRecognizer::PathPlaneNormalFromRails(int first, int second, const AQVList<int>& faces,
                                                          const QVBody&) {
    QVTagList railEdges;
    QVTagList pool;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const int face = faces[i];
        if (!face || face == first || face == second) continue;
        const QVTagList coedges = FirstOuterLoopCoEdges(face);
        const bool bordersFirst = ShareEdge(face, first) != 0;
        for (int k = 0; k < coedges.num_entry(); ++k) {
            const int edge = QVCoEdge(coedges[k]).GetEdge().GetTag();
            if (!edge) continue;
            pool.PushUnique(edge);
            if (!bordersFirst) continue;
            QVPosition s, e;
            EdgeEnds(edge, s, e);
            if (PointOnFace(first, s) != PointOnFace(first, e)) railEdges.PushUnique(edge);
        }
    }
    if (railEdges.num_entry() < 2) return QVNullUnitVector;
    const QVTagList chain = TraceRailEdges(railEdges[0], pool, second);
    if (chain.num_entry() == 0) return QVNullUnitVector;
    if (chain.num_entry() == 1) {
        QVPosition s, e, p;
        EdgeEnds(chain[0], s, e);
        // With a single edge, the bend shows at the point of the edge nearest the chord's middle.
        // For a quarter circle from (1,0) to (0,1) that point is (0.707,0.707), and the directions
        // to the two ends cross to (0,0,-1). On a straight edge they are opposite and their cross
        // product is zero, which fixes no plane.
        const QVPosition middle = s + (e - s) * 0.5;
        if (!GetClosestPointOnEdge(QVEdge(chain[0]), middle, p, nullptr)) return QVNullUnitVector;
        const QVVector toStart = (s - p).normalize();
        const QVVector toEnd = (e - p).normalize();
        return (toStart * toEnd).normalize();
    }
    QVPosition s0, e0, s1, e1;
    EdgeEnds(chain[0], s0, e0);
    EdgeEnds(chain[1], s1, e1);
    // The chords of the first two edges span the plane; the sign of the normal follows the edges'
    // own directions.
    return ((e0 - s0).normalize() * (e1 - s1).normalize()).normalize();
}

// Derives the plane from the two end outlines without tracing rails. A direction `w` from the
// first outline toward the second is crossed with the first end's plane normal. A null vector is
// returned when an end has no side face on it or the direction is unusable.
QVUnitVector WQCSweepRecognizer::PathPlaneNormalFromEndLoops(int first, int second, const AQVList<int>& faces,
                                                             const QVBox& box) {
    QVTagList firstCoEdges, secondCoEdges;
    int firstSideFace = 0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const int face = faces[i];
        if (!face || face == first || face == second) continue;
        if (!firstSideFace) firstSideFace = face;
        if (ShareEdge(face, first)) {
            const QVCoEdge c = GetCoEdgeBetweenFaces(QVFace(first), QVFace(face), nullptr);
            if (!c.IsNull()) firstCoEdges.PushUnique(c.GetTag());
        }
        if (ShareEdge(face, second)) {
            const QVCoEdge c = GetCoEdgeBetweenFaces(QVFace(second), QVFace(face), nullptr);
            if (!c.IsNull()) secondCoEdges.PushUnique(c.GetTag());
        }
    }
    if (firstCoEdges.num_entry() == 0 || secondCoEdges.num_entry() == 0) return QVNullUnitVector;
    const int firstEdge = QVCoEdge(firstCoEdges[0]).GetEdge().GetTag();
    const QVPosition p0 = GetEdgeStartPos(QVEdge(firstEdge));
    // Keeps points level with p0 on at least one axis. With p0 = (1,2,0), the point (1,7,5) is
    // kept for its x, and (3,4,5) is dropped.
    auto sharesCoordinate = [&](const QVPosition& p) {
        for (int c = 0; c < 3; ++c)
            if (Within(p[c], p0[c])) return true;
        return false;
    };
    std::vector<QVPosition> kept;
    for (int i = 0; i < secondCoEdges.num_entry(); ++i) {
        QVPosition s, e;
        EdgeEnds(QVCoEdge(secondCoEdges[i]).GetEdge().GetTag(), s, e);
        if (sharesCoordinate(s)) kept.push_back(s);
        // A closed edge has one point for both ends, which must not count twice toward the two
        // points asked for below.
        if (s.distance(e) > QV_RESABS && sharesCoordinate(e)) kept.push_back(e);
    }
    QVVector w;
    // With too few points, the direction is a side face's normal, taken near the spot on the first
    // edge closest to the box centre.
    if (kept.size() < 2) {
        QVPosition q;
        GetClosestPointOnEdge(QVEdge(firstEdge), box.mid(), q, nullptr);
        if (firstSideFace) {
            const MILFace side(firstSideFace);
            const QVPosition near = side.GetClosestPointOn(q).GetValue();
            w = side.GetNormalAtPoint(near).GetValue();
        }
    } else {
        QVPosition far = kept[0];
        double best = p0.distance(far);
        for (size_t i = 1; i < kept.size(); ++i) {
            const double d = p0.distance(kept[i]);
            // The margin keeps the earlier point when two distances are equal but for rounding.
            if (d > best + kTightTolerance) {
                best = d;
                far = kept[i];
            }
        }
        w = far - p0;
    }
    const QVUnitVector planeNormal = UnitPlaneNormal(first);
    // A zero or parallel direction would give a zero cross product. For w = (0,5,5) and plane
    // normal (0,0,1) the result is (1,0,0).
    if (w == QVNullVector || parallel(w, planeNormal)) return QVNullUnitVector;
    return (w * planeNormal).normalize();
}

// Cuts the volume through its box centre and keeps one front piece. On success the caller owns
// `piece`, `sectionFace` is a face of it, and `endPlaneFaces` has two entries. `sectionFace` must
// come in null, or the search for it does not run.
int WQCSweepRecognizer::SectionRemovalVolume(int first, int second, const QVBody& volume,
                                             const QVUnitVector& normal, QVFace& sectionFace, QVBody& piece,
                                             QVTagList& endPlaneFaces) {
    const QVPosition centre = volume.GetBox().mid();
    QVTagList front, back;
    // This wraps the same tag, so the section acts on the caller's volume and not on a copy.
    QVBody sectioned(volume.GetTag());
    if (!sectioned.Section(centre, normal, front, back)) {
        // A failed section may still have listed pieces; 0 spares none of them.
        DeleteBodiesExcept(front, 0);
        DeleteBodiesExcept(back, 0);
        return 0;
    }
    const int keep = front.num_entry() > 0 ? front[0] : 0;
    DeleteBodiesExcept(front, keep);
    DeleteBodiesExcept(back, 0);
    // One side in a single piece is enough: 1 and 3 pass, 2 and 2 fail. The kept piece was spared
    // above and is deleted here.
    if (front.num_entry() != 1 && back.num_entry() != 1) {
        DeleteBodyIfAlive(keep);
        return 0;
    }
    if (!keep) return 0;
    piece = QVBody(keep);
    // The section face belongs to the piece, so it is reset when the piece is deleted.
    auto fail = [&]() {
        DeleteBodyIfAlive(piece);
        sectionFace = QVFace();
        return 0;
    };
    QVTagList faces;
    piece.GetAllFaces(faces);
    // The cut face is recognised by its plane: the first planar face whose normal is parallel to
    // the cutting normal.
    for (int i = 0; i < faces.num_entry() && sectionFace.IsNull(); ++i)
        if (IsPlanar(faces[i]) && IsParallelUnit(UnitPlaneNormal(faces[i]), normal, kTightTolerance))
            sectionFace = QVFace(faces[i]);
    if (sectionFace.IsNull()) return fail();
    // The section must be one simple outline, without holes and without a second outer loop.
    if (sectionFace.GetNumInnerLoops() > 0 || GetFaceNumOuterLoops(sectionFace) > 1) return fail();
    CollectEndPlaneFaces(faces, first, second, endPlaneFaces);
    if (endPlaneFaces.num_entry() != 2) return fail();
    return 1;
}
