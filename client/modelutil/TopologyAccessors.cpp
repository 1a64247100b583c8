/*
 * Turns status-carrying queries on face, edge, co-edge and loop handles into plain values or 0/1
 * answers, rewrapping the kernel-level handles by their tags. Two costlier answers, the co-edges
 * of a face's loops and a point inside it, go through one process-wide memo keyed by face tag.
 * That memo holds while MDLShapeRevision keeps giving the same non-zero number; a search result is
 * stored only if the number did not move during the search. The loop answer also regroups the
 * classified loops, so that inner loops winding once round a torus count with the outer ones.
 */
#include "modelutil/TopologyAccessors.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/KernelGeometryOps.h"
#include "MIL/para/MDL/MDLShapeRevision.h"
#include "MIL/para/MDL/MILCurve.h"
#include "MIL/para/MDL/ModelGeometryQueries.h"
#include "modelutil/FaceInsidePoints.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/FaceSurfaceParams.h"

// Fold a raw kind once only: the numbers overlap, so raw 7 becomes 5, and folding that 5 again
// would give 4.
int FoldFaceSurfaceKind(int faceKind) {
    switch (faceKind) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4: return faceKind;
        case 5:
        case 6: return 4;
        default: return 5;
    }
}

// Negative values fold to 8 as well, and 8 stays 8, so folding twice does no harm.
int FoldCurveKind(int curveKind) { return curveKind >= 0 && curveKind <= 7 ? curveKind : 8; }

QVPosition GetEdgeStartPos(const QVEdge& edge) { return edge.GetStartPos().Value(); }

// The curve record carries the start point in entries 0 to 2 and the end point in 3 to 5; the last
// two entries are not used here.
int GetEdgeEndPoints(const QVEdge& edge, QVPosition* start, QVPosition* end) {
    double record[8];
    if (edge.GetCurveParams(record).GetStatus() != MIL_OK) return 0;
    if (start) *start = QVPosition(record[0], record[1], record[2]);
    if (end) *end = QVPosition(record[3], record[4], record[5]);
    return 2;
}

QVCoEdge GetEdgeFirstCoEdge(const QVEdge& edge) { return QVCoEdge(edge.GetFirstCoEdge().GetTag()); }
QVCurve GetCurveOfEdge(const QVEdge& edge) { return QVCurve(edge.GetCurve().GetTag()); }
QVCurve GetEdgeAttachedCurve(const QVEdge& edge) { return QVCurve(edge.GetEdgeCurve().GetTag()); }

int GetEdgeCurveKind(const QVEdge& edge) {
    int type = 8;
    if (edge.GetCurveType(type, 1).GetStatus() != MIL_OK) return 8;
    return FoldCurveKind(type);
}

// The status is not looked at. Both outputs are overwritten in any case, with the tags the two
// local handles hold after the call.
void GetEdgeFaces(const QVEdge& edge, QVFace& first, QVFace& second) {
    MDLFace a, b;
    edge.GetAdjFaces(a, b);
    first = QVFace(a.GetTag());
    second = QVFace(b.GetTag());
}

QVVertex GetEdgeStartVertex(const QVEdge& edge) { return QVVertex(edge.GetStartVertex().GetTag()); }
QVVertex GetEdgeEndVertex(const QVEdge& edge) { return QVVertex(edge.GetEndVertex().GetTag()); }
QVBox GetEdgeBox(const QVEdge& edge) { return edge.GetBox().Value(); }

// The parameter is written only on success, but closest goes straight to the query, so read it
// only when the result is 1.
int GetClosestPointOnEdge(const QVEdge& edge, const QVPosition& point, QVPosition& closest, double* t) {
    double param = 0.0;
    const MILResult<int> r = edge.GetClosestPointOn(point, closest, param);
    if (r.GetStatus() != MIL_OK || r.GetValue() != 1) return 0;
    if (t) *t = param;
    return 1;
}

// Goes over all co-edges rather than the two adjacent faces, so an edge where three faces meet
// yields all three. Faces already in the caller's list are not added again.
int CollectEdgeFinFaces(const QVEdge& edge, QVTagList& faces) {
    QVTagList coedges;
    edge.GetAllCoEdges(coedges);
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const MILFace face = MILCoEdge(coedges[i]).GetFace();
        // A co-edge without a valid face is passed over, so no null tag enters the list.
        if (face.IsValid()) faces.PushUnique(face.GetTag());
    }
    return 1;
}

namespace {

int Identifier(int tag) { return GetEntityIdentifier(tag); }

}  // namespace

int GetEdgeIdentifier(const QVEdge& edge) { return Identifier(edge.GetTag()); }

QVPosition GetCoEdgeStartPos(const QVCoEdge& coedge) { return coedge.GetStartPos().Value(); }
QVPosition GetCoEdgeEndPos(const QVCoEdge& coedge) { return coedge.GetEndPos().Value(); }

// A co-edge given as its own partner has nothing on the other side. It becomes the null handle, so
// callers test for null instead of comparing handles.
QVCoEdge GetPartnerCoEdge(const QVCoEdge& coedge) {
    const MILCoEdge partner = coedge.GetPartner();
    return partner == coedge ? QVCoEdge() : QVCoEdge(partner.GetTag());
}

int GetCoEdgeExtremesAlongDir(const QVCoEdge& coedge, const QVUnitVector& direction, QVPosition& highest,
                              QVPosition& lowest) {
    const MILResult<int> r = coedge.GetExtremePoints(direction, highest, lowest);
    return r.GetStatus() == MIL_OK ? 1 : 0;
}

int GetLoopTag(const QVLoop& loop) { return loop.GetTag(); }

QVSurface GetSurfaceOfFace(const QVFace& face) { return QVSurface(face.GetSurface().GetTag()); }
QVBody GetBodyOfFace(const QVFace& face) { return QVBody(face.GetBody().GetTag()); }
QVEntity GetFaceEntity(const QVFace& face) { return QVEntity(face.GetEntity().GetTag()); }

// kind is set on failure too: the status is checked again when folding, so a type left behind by a
// failed query is not used and 7 folds to 5.
int GetFaceSurfaceKindAndApprox(const QVFace& face, int& kind, int& approximated) {
    int type = 7;
    approximated = 0;
    const MILResult<int> r = face.GetSurfaceType(type, approximated);
    kind = FoldFaceSurfaceKind(r.GetStatus() == MIL_OK ? type : 7);
    return r.GetStatus() == MIL_OK ? 1 : 0;
}

int GetFaceSurfaceKind(const QVFace& face) {
    int kind = 5, approximated = 0;
    GetFaceSurfaceKindAndApprox(face, kind, approximated);
    return kind;
}

// On success the result is the layer's own value, not a plain 1. A failure gives 0 and kind 5, and
// the other outputs then carry no meaning.
int GetFaceSurfaceData(const QVFace& face, int& kind, int& approximated, QVPosition& point, QVUnitVector& axis,
                       double& first, double& second) {
    int type = 7;
    const MILResult<int> r = GetFaceSurfaceParams(face, type, approximated, point, axis, first, second);
    kind = FoldFaceSurfaceKind(r.GetStatus() == MIL_OK ? type : 7);
    return r.GetStatus() == MIL_OK ? r.GetValue() : 0;
}

QVLoop GetFaceFirstLoop(const QVFace& face) { return QVLoop(GetFirstProperLoop(face).GetTag()); }
int GetFaceLoops(const QVFace& face, QVTagList& loops) { return GetProperLoops(face, loops).GetValue(); }
void GetFaceOuterInnerLoops(const QVFace& face, QVTagList* outer, QVTagList* inner) {
    ClassifyFaceLoops(face, outer, inner);
}
int GetFaceNumLoops(const QVFace& face) { return CountFaceLoops(face).GetValue(); }
int GetFaceNumOuterLoops(const QVFace& face) { return CountFaceOuterLoops(face).GetValue(); }
int GetFaceNumEdges(const QVFace& face) { return face.GetNumEdges().GetValue(); }
namespace {

// The turn (radians, signed) of an angle sequence, each step taken the short way round.
double SummedTurn(const std::vector<double>& angles) {
    double turn = 0.0;
    for (std::size_t i = 0; i < angles.size(); ++i) {
        // The modulo closes the ring from the last angle back to the first, so the sum is a whole
        // multiple of 2 pi up to rounding. The two loops below bring the step into (-pi, pi]: from
        // 170 to -170 degrees the raw step is -340 and becomes +20.
        double step = angles[(i + 1) % angles.size()] - angles[i];
        while (step > M_PI) step -= 2.0 * M_PI;
        while (step <= -M_PI) step += 2.0 * M_PI;
        turn += step;
    }
    return turn;
}

// 1 when the loop of a torus-shaped face winds once round the torus axis or round its tube (as
// the end circles of a bent tube's torus band do), by the loop's sampled points.
int WindsRoundTorus(const QVFace& face, int loop) {
    // Each sample gets two angles, one round the torus axis and one round the tube; the loop winds
    // when either sequence adds up to one full turn.
    int kind = 0, approximated = 0;
    QVPosition centre;
    QVUnitVector axis;
    double major = 0.0, minor = 0.0;
    // The approximated flag is not consulted: kind 3 counts whether the torus is exact or
    // approximated.
    if (!GetFaceSurfaceData(face, kind, approximated, centre, axis, major, minor) || kind != 3) return 0;
    const QVVector a(axis);
    // An axis shorter than 0.5 is no unit vector, and the tube angle below needs a real major
    // radius to find the tube's centre.
    if (a.len() < 0.5 || major <= 0.0) return 0;
    // Builds e1 and e2 perpendicular to the axis; * is the cross product and % the dot product. An
    // axis within about 6 degrees of x gives a cross product shorter than 0.1, so y is used
    // instead.
    QVVector e1 = a * QVVector(1.0, 0.0, 0.0);
    if (e1.len() < 0.1) e1 = a * QVVector(0.0, 1.0, 0.0);
    e1 = QVVector(normalise(e1));
    const QVVector e2 = a * e1;
    AqvLinkList<int> coedges;
    MILLoop(loop).GetCoEdges(coedges);
    std::vector<double> round, tube;
    // Samples must lie less than half a turn apart, or the short way round would be the wrong way.
    // A full circle as one co-edge gets 12 samples, 30 degrees apart, as do two half circles with
    // 6 each.
    const int perCoEdge = coedges.num_entry() == 1 ? 12 : 6;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const MILCoEdge coedge(coedges[i]);
        double t0 = 0.0, t1 = 0.0;
        coedge.GetStartEndParamsPos(&t0, &t1, nullptr, nullptr);
        // k stops before t1, because the end of this co-edge is the first sample of the next one.
        for (int k = 0; k < perCoEdge; ++k) {
            QVPosition p;
            coedge.EvalAtParam(t0 + k * (t1 - t0) / perCoEdge, &p, nullptr, nullptr);
            const QVVector d = p - centre;
            const QVVector radial = d - a * (d % a);
            // A point on the axis has no angle round it, so the loop is not judged and stays as it
            // was classified.
            if (radial.len() < 1e-9) return 0;
            round.push_back(std::atan2(radial % e2, radial % e1));
            const QVVector r = QVVector(normalise(radial));
            // Vector from the nearest point of the tube's centre circle to the sample. Its parts
            // along the axis and along the radius give the angle round the tube.
            const QVVector off = d - r * major;
            tube.push_back(std::atan2(off % a, off % r));
        }
    }
    // Only a loop without co-edges ends here, since a single co-edge already gives 12 samples.
    if (round.size() < 3) return 0;
    const double full = 2.0 * M_PI;
    // The end circle of a bent tube turns 2 pi round the tube and 0 round the axis, while an
    // ordinary hole gives 0 for both. The outer fabs lets the loop run either way; 1e-3 only has
    // to absorb rounding.
    return std::fabs(std::fabs(SummedTurn(round)) - full) < 1e-3 || std::fabs(std::fabs(SummedTurn(tube)) - full) < 1e-3
               ? 1
               : 0;
}

}  // namespace

namespace {

// Answers about faces kept while the kernel's shape revision stays the number they were found at:
// the same number means the very same shapes, so a face's loops and inner point are what they
// were. Any change of a shape drops them all.
struct RevisionMemo {
    // Holds co-edge tags, not loop tags. An entry whose classified is false records a failed
    // classification, so the search is not repeated at the same revision.
    struct Loops {
        bool classified = false;
        std::vector<int> outer, inner;
    };
    // 0 means nothing was kept yet. Now turns a kernel answer of 0 away, so 0 never labels stored
    // answers.
    std::uint64_t revision = 0;
    std::unordered_map<int, Loops> loops;
    std::unordered_map<int, QVPosition> innerPoints;
    // Not reset when the revision changes; the counts run on for the life of the process.
    TopologyAnswerCounts counts;

    // The memo at the shape revision now; null when the kernel cannot tell it.
    static RevisionMemo* Now() {
        // The pointer handed out stays valid, but a later call at a new revision empties the maps,
        // so keep no iterators or references into them across calls.
        static RevisionMemo memo;
        const std::uint64_t now = MDLShapeRevision();
        // Stored answers are left alone here; callers getting null search afresh and keep nothing.
        if (now == 0) return nullptr;
        if (memo.revision != now) {
            memo.loops.clear();
            memo.innerPoints.clear();
            memo.revision = now;
        }
        return &memo;
    }
};

// Classifies the loops, regroups them, then replaces each group by the co-edges of its loops. On
// failure both lists are empty and classified stays false.
RevisionMemo::Loops FindFaceLoopEdges(const QVFace& face) {
    RevisionMemo::Loops found;
    QVTagList outerLoops, innerLoops;
    if (ClassifyFaceLoops(MILFace(face.GetTag()), &outerLoops, &innerLoops).GetStatus() != MIL_OK) return found;
    found.classified = true;
    // A loop that winds once round a torus (the end circles of a torus band, like those of a
    // cylinder band) bounds the face as its outer loops do; only holes are inner. The loop's own
    // turn round the torus decides, so that a torus made a B-surface answers the same.
    QVTagList asOuter = outerLoops, asInner;
    // Winding loops are appended behind the classified outer loops, so the co-edges of the latter
    // come first.
    for (int i = 0; i < innerLoops.num_entry(); ++i) {
        if (WindsRoundTorus(face, innerLoops[i]))
            asOuter.push(innerLoops[i]);
        else
            asInner.push(innerLoops[i]);
    }
    // Repeats are dropped within one group, across its loops, and the order of first appearance is
    // kept.
    auto walk = [](const QVTagList& loops, std::vector<int>& coedges) {
        QVTagList listed;
        for (int i = 0; i < loops.num_entry(); ++i) {
            AqvLinkList<int> own;
            MILLoop(loops[i]).GetCoEdges(own);
            for (int k = 0; k < own.num_entry(); ++k) listed.PushUnique(own[k]);
        }
        for (int i = 0; i < listed.num_entry(); ++i) coedges.push_back(listed[i]);
    };
    walk(asOuter, found.outer);
    walk(asInner, found.inner);
    return found;
}

}  // namespace

// The memo is asked first, and only a miss leads to the search. Both ways end in the same fill, so
// a kept answer gives the caller the same lists as a fresh one.
void GetFaceLoopEdges(const QVFace& face, QVTagList* outer, QVTagList* inner) {
    // Added uniquely in loop order, as the walk over the loops adds them.
    auto fill = [&](const RevisionMemo::Loops& found) {
        if (!found.classified) return;
        if (outer)
            for (const int c : found.outer) outer->PushUnique(c);
        if (inner)
            for (const int c : found.inner) inner->PushUnique(c);
    };
    // Must be read before the search: it is compared with the revision afterwards to decide
    // whether the answer may be kept.
    const std::uint64_t before = MDLShapeRevision();
    if (RevisionMemo* memo = RevisionMemo::Now()) {
        const auto kept = memo->loops.find(face.GetTag());
        if (kept != memo->loops.end()) {
            ++memo->counts.loopsKept;
            fill(kept->second);
            return;
        }
    }
    // Both groups are searched even when the caller passes only one list, because the stored entry
    // serves later callers who want the other.
    const RevisionMemo::Loops found = FindFaceLoopEdges(face);
    // An answer whose search changed a shape vouches for no revision.
    if (RevisionMemo* memo = RevisionMemo::Now(); memo && memo->revision == before && face.GetTag() != 0) {
        // With revision 7 before the search and 8 after it, this is skipped and the answer only
        // goes to the caller. Tag 0 is kept out as well, since it names no particular face.
        memo->loops.emplace(face.GetTag(), found);
        ++memo->counts.loopsFound;
    }
    fill(found);
}

// Collects into a fresh list first, so the caller's old entries are replaced, and the count is
// right even when no list is given.
int GetFaceAllLoopEdges(const QVFace& face, QVTagList* coedges) {
    QVTagList fresh;
    GetCoEdgesOfLoops(face, fresh);
    if (coedges) *coedges = fresh;
    return fresh.num_entry();
}

int GetFaceVertices(const QVFace& face, QVTagList& vertices) { return GetVertexTags(face, vertices).GetValue(); }

QVTagList GetSharedEdges(const QVFace& face, const QVFace& other) {
    QVTagList coedges;
    GetCoEdgesTowardFace(face, other, coedges);
    return coedges;
}

// The loop is written only when a co-edge was found; otherwise the caller's handle keeps its old
// value.
QVCoEdge GetCoEdgeBetweenFaces(const QVFace& face, const QVFace& other, QVLoop* loop) {
    MILCoEdge coedge;
    MILLoop found;
    FindCoEdgeBetweenFaces(face, coedge, other, &found);
    if (loop && coedge.IsValid()) *loop = QVLoop(found.GetTag());
    return QVCoEdge(coedge.GetTag());
}

int GetAdjacentFacesByLoop(const QVFace& face, QVTagList& all, QVTagList* outer, QVTagList* inner) {
    QVTagList outerFaces, innerFaces;
    const MILResult<int> r = GetAdjacentFacesByLoopKind(face, &outerFaces, &innerFaces);
    // On failure all three lists stay as they were, and the layer's value is passed on.
    if (r.GetStatus() != MIL_OK) return r.GetValue();
    all.PushAll(outerFaces);
    all.PushAll(innerFaces);
    if (outer) outer->PushAll(outerFaces);
    if (inner) inner->PushAll(innerFaces);
    return r.GetValue();
}

QVBody CreateFaceSheetBody(const QVFace& face) { return QVBody(face.CreateSheetBody().GetTag()); }

namespace {

// Only MIL_NOT_APPLICABLE leads to the corner search; with any other status the answer is what
// Value() gives.
QVPosition FindFaceInnerPoint(const QVFace& face) {
    const MILResult<QVPosition> r = GetPointInsideFace(face);
    if (r.GetStatus() == MIL_NOT_APPLICABLE) return GetPointInsideFaceAtCorner(face);
    return r.Value();
}

}  // namespace

// Follows the same protocol as GetFaceLoopEdges: read the revision, look up, search, and store
// only if the revision is unchanged and the tag is not 0.
QVPosition GetFaceInnerPoint(const QVFace& face) {
    const std::uint64_t before = MDLShapeRevision();
    if (RevisionMemo* memo = RevisionMemo::Now()) {
        const auto kept = memo->innerPoints.find(face.GetTag());
        if (kept != memo->innerPoints.end()) {
            ++memo->counts.innerPointsKept;
            return kept->second;
        }
    }
    const QVPosition found = FindFaceInnerPoint(face);
    if (RevisionMemo* memo = RevisionMemo::Now(); memo && memo->revision == before && face.GetTag() != 0) {
        memo->innerPoints.emplace(face.GetTag(), found);
        ++memo->counts.innerPointsFound;
    }
    return found;
}

// Asking for the memo also drops answers of an older revision, but not the counts. All counts are
// 0 when the kernel cannot tell its revision.
TopologyAnswerCounts GetTopologyAnswerCounts() {
    const RevisionMemo* memo = RevisionMemo::Now();
    return memo ? memo->counts : TopologyAnswerCounts();
}

QVPosition GetFaceInteriorPoint(const QVFace& face) { return GetFaceInnerPoint(face); }

int FindFaceExtremePos(const QVFace& face, const QVVector& d1, const QVVector& d2, const QVVector& d3,
                       QVPosition& extreme) {
    const MILResult<int> r = GetFaceExtremePos(face, d1, d2, d3, extreme);
    return r.GetStatus() == MIL_OK && r.GetValue() == 1 ? 1 : 0;
}

int GetFaceUVBox(const QVFace& face, double& uLow, double& uHigh, double& vLow, double& vHigh) {
    double box[4];
    if (face.GetUVBounds(box).GetStatus() != MIL_OK) return 0;
    uLow = box[0];
    uHigh = box[1];
    vLow = box[2];
    vHigh = box[3];
    return 1;
}

int GetFaceIdentifier(const QVFace& face) { return Identifier(face.GetTag()); }

int GetFaceMassCentre(const QVFace& face, QVPosition& centre, double accuracy) {
    const MILResult<int> r = GetMassCentre(face, centre, accuracy);
    return r.GetStatus() == MIL_OK ? r.GetValue() : 0;
}

// The planarity test comes first, so a face that is not planar leaves point and normal untouched.
int GetPlanarFaceParams(const QVFace& face, QVPosition& point, QVUnitVector& normal) {
    if (IsFacePlanar(face).GetValue() != 1) return 0;
    const MILResult<int> r = face.GetPlaneParams(point, normal);
    return r.GetStatus() == MIL_OK ? 1 : 0;
}

int IsPointOnFace(const QVFace& face, const QVPosition& point, int excludeEdges) {
    return face.IsPointOnFace(point, excludeEdges).GetValue() == 1 ? 1 : 0;
}

int GetPlaneSurfaceParams(const QVSurface& surface, QVPosition& point, QVUnitVector& normal) {
    return surface.GetPlaneParams(point, normal).GetStatus() == MIL_OK ? 1 : 0;
}

int RemoveBodyRedundantTopology(const QVBody& body) {
    // The parameter is const, so the call is made on a local copy of the handle.
    QVBody target(body);
    const MILResult<int> r = target.RemoveRedundantTopology();
    return r.GetStatus() == MIL_OK && r.GetValue() == 1 ? 1 : 0;
}

// When the tag is missing, *index keeps its old value, so test the result before using it.
int FindTagInList(const QVTagList& list, int tag, int* index) {
    for (int i = 0; i < list.num_entry(); ++i) {
        if (list[i] == tag) {
            if (index) *index = i;
            return 1;
        }
    }
    return 0;
}

int AppendTagList(QVTagList& list, const QVTagList& other) {
    // A list appended to itself is copied first, so that the source does not grow while it is
    // read: {4, 9} becomes {4, 9, 4, 9}.
    if (&list == &other) {
        const QVTagList copy(other);
        return list.PushAll(copy);
    }
    return list.PushAll(other);
}

int GetEdgeEllipseParams(const QVEdge& edge, QVPosition& centre, double& majorRadius, QVVector& majorAxis,
                         double& minorRadius, QVVector& minorAxis) {
    const MILResult<int> r = edge.GetEllipseParams(centre, majorRadius, majorAxis, minorRadius, minorAxis);
    return r.GetStatus() == MIL_OK ? 1 : 0;
}

// 0.0 can also be a genuine start parameter, so the result alone does not reveal a failure.
double GetEdgeStartParam(const QVEdge& edge) {
    const MILResult<double> r = edge.GetStartParam();
    return r.GetStatus() == MIL_OK ? r.GetValue() : 0.0;
}

int GetCurveLineParams(const QVCurve& curve, QVPosition& point, QVVector& direction) {
    return curve.GetLineParams(point, direction).GetStatus() == MIL_OK ? 1 : 0;
}

QVPosition GetPlaneOrigin(const QVSurface& surface) {
    const MILResult<QVPosition> r = surface.GetPlanePosition();
    return r.GetStatus() == MIL_OK ? r.GetValue() : QVPosition(0.0, 0.0, 0.0);
}

int TagDiffers(const MDLTagHandle& handle, int tag) { return handle.GetTag() != tag ? 1 : 0; }

void SplitFacesBySurfaceType(const QVTagList& faces, QVTagList& planes, QVTagList& cylinders, QVTagList& tori,
                             QVTagList& spheres, QVTagList& others) {
    for (int i = 0; i < faces.num_entry(); ++i) {
        // The type is used raw, without folding. The status is dropped, and the preset 7 sends a
        // face whose type was not set to others, along with types 4 to 6.
        int type = 7, approximated = 0;
        MILFace(faces[i]).GetSurfaceType(type, approximated);
        switch (type) {
            case 0: planes.push(faces[i]); break;
            case 1: cylinders.push(faces[i]); break;
            case 3: tori.push(faces[i]); break;
            case 2: spheres.push(faces[i]); break;
            default: others.push(faces[i]); break;
        }
    }
}
