// Pockets from a rim walk: a pocket whose floor was not found is found through its walls. A wall
// carries a convex rim edge whose opposite edge is convex too and concave edges that give the
// wall's direction; the rim is followed from a start coedge along the convex edges of the
// neighbouring walls, backward and forward. Each step takes the wall-loop walking tests: the chain
// reference of LacksChainDirection, the step past coedges along the axis of FindNextOffAxisCoEdge,
// and the blend stops of IsOppositeCoEdgeNear and IsBlendRunBlocked.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVSurface.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "profiles/QVFaceUtil.h"

namespace {

// A null coedge gives 8, which is neither a rim code nor a concave one, so the result of a failed
// step can be tested without a null check of its own.
int WalkCode(const QVCoEdge& c) {
    if (c.IsNull())
        return 8;
    return McPocketRunCache::GetEdgeConvexity(c.GetEdge());
}

int WalkIsRimCode(int code) {
    return code == 0 || code == 2 ? 1 : 0;
}

int WalkIsConcaveCode(int code) {
    return code == 1 || code == 3 ? 1 : 0;
}

// The coedges of the coedge's loop, in loop order, and its index there.
std::vector<int> WalkLoopOf(const QVCoEdge& c, int& index) {
    std::vector<int> out;
    index = -1;
    QVTagList tags;
    c.GetLoop().GetCoEdges(tags);
    for (int i = 0; i < tags.num_entry(); ++i) {
        if (tags[i] == c.GetTag())
            index = static_cast<int>(out.size());
        out.push_back(tags[i]);
    }
    return out;
}

// Steps cyclically: in a loop of four, going back from index 0 gives (0 + 3) % 4 = 3. The result
// is null when the coedge is not found in its own loop.
QVCoEdge WalkStep(const QVCoEdge& c, int forward) {
    int i = 0;
    const std::vector<int> loop = WalkLoopOf(c, i);
    if (i < 0 || loop.empty())
        return QVCoEdge();
    const int n = static_cast<int>(loop.size());
    return QVCoEdge(loop[(i + (forward ? 1 : n - 1)) % n]);
}

// In these vector classes % is the dot product, and * between two vectors is the cross product.
double WalkLength(const QVVector& v) {
    return std::sqrt(v % v);
}

// The position projected onto the plane through the point perpendicular to the axis.
QVPosition WalkProject(const QVPosition& p, const QVPosition& point, const QVUnitVector& axis) {
    const QVVector d = p - point;
    return p - axis * (d % axis);
}

// The starting value 7 matches none of the types tested in this file, so a face whose type is not
// set gets no special treatment.
int WalkSimplifiedType(const QVFace& face) {
    int type = 7;
    int cached = 0;
    face.GetSimplifiedSurfaceType(type, cached);
    return type;
}

int WalkIsPlanarFace(const QVFace& face) {
    return GetFaceSurfaceKind(face) == 0 ? 1 : 0;
}

int WalkIsPlanarCoEdgeFace(const QVCoEdge& c) {
    return c.GetFace().IsNull() ? 0 : IsFacePlanar(c.GetFace()).GetValue();
}

} // namespace

// Answers whether the walk stays on the current face; on 0 WalkWallLoop crosses to the next one.
// Positions are first projected along the axis, so climbing or falling does not count, only the
// direction seen from above.
int ContinuesWallWalk(const QVCoEdge& current, const QVVector& reference, const QVPosition& point,
                      const QVUnitVector& axis, int forward) {
    if (current.IsNull() || (reference % reference) == 0.0)
        return 0;
    const QVCoEdge next = WalkStep(current, forward);
    if (next.IsNull())
        return 0;
    // Coedges along the axis (a step of the rim seen end on) are passed over to the first one
    // that runs across it, in the walking sense.
    const QVCoEdge used = forward ? FindNextOffAxisCoEdge(current, axis) : FindPreviousOffAxisCoEdge(current, axis);
    if (used.IsNull())
        return 0;
    const int planar = WalkIsPlanarCoEdgeFace(current);
    const QVPosition origin = planar ? current.GetMidPos() : point;
    const QVPosition a = WalkProject(GetCoEdgeStartPos(used), origin, axis);
    const QVPosition e = WalkProject(GetCoEdgeEndPos(used), origin, axis);
    const QVVector n = normalise(reference);
    int result = 0;
    // On a planar face the reference is a direction of travel, and the next coedge has to advance
    // along it; one at right angles to it already fails.
    if (planar) {
        result = normalise(e - a) % n > 1e-11 ? 1 : 0;
    } else {
        // On a curved face the turn about the point is compared instead. The midpoint splits it in
        // two, since the ends alone would not show which way round a long arc runs. Either half
        // turning against the reference gives 0.
        const QVPosition b = WalkProject(used.GetMidPos(), origin, axis);
        result = normalise((a - point) * (b - point)) % n < -1e-11 || normalise((b - point) * (e - point)) % n < -1e-11
                     ? 0
                     : 1;
    }
    // The direction alone is not enough. The next coedge, and the off-axis one where it is
    // another, must have the very code of the current one, so a change from 0 to 2 also ends the
    // walk on this face although both are convex.
    if (result == 1) {
        if (WalkCode(next) != WalkCode(current))
            return 0;
        if (used.GetTag() != next.GetTag() && WalkCode(used) != WalkCode(current))
            return 0;
    }
    return result;
}

namespace {

// Samples of the coedge from start to end: its ends, with its middle when the edge is curved.
void WalkSampleCoEdge(const QVCoEdge& c, std::vector<QVPosition>& points) {
    points.push_back(GetCoEdgeStartPos(c));
    if (GetEdgeCurveKind(c.GetEdge()) != 0)
        points.push_back(c.GetMidPos());
    points.push_back(GetCoEdgeEndPos(c));
}

// A free function has no access to the recognizer's m_context, so it opens a context of its own
// and releases it before returning. The feature is only tested for null and not handed out.
int WalkIsBlendFace(const QVFace& face) {
    McPocketRecognitionContext context;
    CflFeature* blend = nullptr;
    const int found = context.GetFaceCflFeature(face.GetTag(), blend) && blend ? 1 : 0;
    free_pocket_recognition_context(&context);
    return found;
}

int WalkHasNonConvexInnerEdge(const QVFace& face) {
    QVFaceUtil util;
    return util.FaceHasNonConvexInnerEdge(face.GetTag());
}

} // namespace

// Looks for an S shape across the axis. For the projected points (0,0), (1,0), (1,1), (2,1) the
// first turn is 1 and becomes the reference, the second is -1, and the result is 1. Turns of one
// sense only, or fewer than three distinct points, give 0.
int RimTurnsBothWays(const QVCoEdge& first, const QVCoEdge& second, const QVUnitVector& axis) {
    std::vector<QVPosition> points;
    WalkSampleCoEdge(first, points);
    WalkSampleCoEdge(second, points);
    if (points.empty())
        return 0;
    const QVPosition origin = points[0];
    std::vector<QVPosition> polyline;
    for (const QVPosition& p : points) {
        const QVPosition q = WalkProject(p, origin, axis);
        // The end of the first coedge and the start of the second usually coincide. Without this
        // test they would form a segment of no length, whose cross product is zero and hides the
        // turn at the joint.
        if (polyline.empty() || WalkLength(q - polyline.back()) > QV_RESABS)
            polyline.push_back(q);
    }
    QVVector reference;
    int haveReference = 0;
    // Written as i + 2 < size because the size is unsigned, and subtracting 2 from a short
    // polyline would wrap round.
    for (std::size_t i = 0; i + 2 < polyline.size(); ++i) {
        const QVVector cross = (polyline[i + 1] - polyline[i]) * (polyline[i + 2] - polyline[i + 1]);
        if (!haveReference) {
            if (WalkLength(cross) > 1e-8) {
                reference = cross;
                haveReference = 1;
            }
            continue;
        }
        if (cross % reference < -1e-11)
            return 1;
    }
    return 0;
}

namespace {

// The surface type decides the source: the axis for type 1 without a cone angle, the extrusion
// direction for type 5, none for types 2 and 3. Other faces need a straight surface direction,
// taken from a concave outer edge where possible. The direction is written only when the result is
// 1.
int MeasureWallDirectionAtCoEdge(const QVCoEdge& coedge, QVUnitVector& direction, const QVUnitVector* reference) {
    const QVFace face = coedge.GetFace();
    const int type = WalkSimplifiedType(face);
    if (type == 2 || type == 3)
        return 0;
    const QVPosition mid = coedge.GetMidPos();
    const QVUnitVector t = coedge.GetMidTangent();
    const QVUnitVector n = face.GetNormalAtPos(mid);
    // Normal cross tangent lies in the face, across the coedge. The orient helper turns a vector
    // to that side, so a line read in either sense gives the same direction; one nearly
    // perpendicular to it keeps its sign.
    const QVVector w = n * t;
    const auto orient = [&w](const QVVector& v) { return normalise(v % w <= -1e-8 ? -v : v); };
    if (type == 1) {
        QVPosition origin;
        double radius = 0.0;
        double half = 1.0;
        QVUnitVector axis;
        if (face.GetConeParams(origin, radius, half, axis).GetStatus() != 0 || std::fabs(half) > 1e-8)
            return 0;
        direction = axis;
        return 1;
    }
    if (type == 5) {
        QVUnitVector along;
        double taper = 0.0;
        if (face.GetExtrusionParams(along, taper).GetStatus() != 0)
            return 0;
        direction = orient(along);
        return 1;
    }
    const QVSurface surface = GetSurfaceOfFace(face);
    QVVector d1;
    QVVector d2;
    double k1 = 0.0;
    double k2 = 0.0;
    QVUnitVector normal;
    if (!surface.EvalAtPos(McPocketRunCache::GetFaceInnerPoint(face), d1, k1, d2, k2, normal))
        return 0;
    // A surface curved in both principal directions has no straight line to serve as the wall's
    // direction.
    if (std::fabs(k1) > 1e-8 && std::fabs(k2) > 1e-8)
        return 0;
    const QVVector straight = std::fabs(k1) > 1e-8 ? d2 : d1;
    QVTagList outer;
    const QVLoop loop = face.GetOuterLoop();
    if (!loop.IsNull())
        loop.GetCoEdges(outer);
    for (int i = 0; i < outer.num_entry(); ++i) {
        const QVCoEdge c(outer[i]);
        if (!WalkIsConcaveCode(WalkCode(c)))
            continue;
        QVVector e1;
        QVVector e2;
        double c1 = 0.0;
        double c2 = 0.0;
        QVUnitVector en;
        if (!surface.EvalAtPos(c.GetMidPos(), e1, c1, e2, c2, en))
            continue;
        const QVUnitVector l = c.GetMidTangent();
        // The products a and b split the edge's tangent over the principal directions, and c1*a*a
        // + c2*b*b is the surface's curvature along it. With c1 = 0.1 and c2 = 0 an edge along e2
        // gives 0 and is accepted, while one along e1 gives 0.1 and is passed over.
        const double a = e1 % l;
        const double b = e2 % l;
        if (std::fabs(c1 * a * a + c2 * b * b) > 1e-8)
            continue;
        if (reference && parallel(l, *reference) == 0)
            continue;
        direction = orient(l);
        return 1;
    }
    if (type != 0) {
        direction = orient(straight);
        return 1;
    }
    // On a plane every direction is straight, so without a suitable concave edge the direction has
    // to come from outside: the normal of a planar face across the coedge, if the two planes are
    // at right angles.
    const QVFace across = GetPartnerCoEdge(coedge).GetFace();
    if (!across.IsNull() && WalkIsPlanarFace(across)) {
        const QVUnitVector m = across.GetPlaneNormal();
        if (std::fabs(n % m) < QV_RESABS) {
            direction = orient(m);
            return 1;
        }
    }
    return 0;
}

// The key compares exact bits. References that differ in the last digit, or 0.0 and -0.0, get
// entries of their own, which costs another measurement but cannot mix up two answers.
std::uint64_t WallDirectionBits(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

int GetWallDirectionAtCoEdge(const QVCoEdge& coedge, QVUnitVector& direction, const QVUnitVector* reference) {
    if (coedge.IsNull())
        return 0;
    // The answer depends on the part's geometry and the reference alone, and the rim walks ask it
    // again for the coedges of every rim they pass: a run measures a coedge of the part once per
    // reference. The direction is left as it was where there is none.
    McPocketRunCache* cache = McPocketRunCache::Active();
    // Without an active run, or for a coedge the run's part does not own, the direction is
    // measured afresh and nothing is stored.
    if (!cache || !cache->OwnsCoEdge(coedge.GetTag()))
        return MeasureWallDirectionAtCoEdge(coedge, direction, reference);
    McPocketRunCache::WallDirectionKey key;
    key.coedge = coedge.GetTag();
    if (reference) {
        key.referenced = true;
        key.reference = {WallDirectionBits(reference->x()), WallDirectionBits(reference->y()),
                         WallDirectionBits(reference->z())};
    }
    auto known = cache->wallDirections.find(key);
    if (known == cache->wallDirections.end()) {
        QVUnitVector measured;
        // Measuring goes into a local, and a failure is stored as well, so a coedge without a
        // direction is not measured again either.
        const int found = MeasureWallDirectionAtCoEdge(coedge, measured, reference);
        known = cache->wallDirections.emplace(key, std::make_pair(found, measured)).first;
    }
    if (known->second.first)
        direction = known->second.second;
    return known->second.first;
}

QVCoEdge McBlindPocketRecognizer::OppositeRimCoEdge(const QVCoEdge& coedge, int nearest) {
    QVCoEdge opposite;
    m_context.FindOppositeCoEdgeAcrossBlends(coedge, opposite, 1, 0, nearest, 0);
    return opposite;
}

int McBlindPocketRecognizer::IsRimCoEdge(const QVCoEdge& coedge) {
    if (!WalkIsRimCode(WalkCode(coedge)))
        return 0;
    const QVCoEdge opposite = OppositeRimCoEdge(coedge, 0);
    return !opposite.IsNull() && WalkIsRimCode(WalkCode(opposite)) ? 1 : 0;
}

// The cheaper tests come first: the outer loop needs a convex and a concave edge, both looked up
// through blends, and no inner edge may be non-convex. Only then is a rim coedge searched for,
// which with a non-zero mode means walking the rim.
int McBlindPocketRecognizer::IsRimStartFace(const QVFace& face, int mode) {
    QVTagList outer;
    const QVLoop loop = face.GetOuterLoop();
    if (!loop.IsNull())
        loop.GetCoEdges(outer);
    if (outer.num_entry() == 0)
        return 0;
    int convex = 0;
    int concave = 0;
    for (int i = 0; i < outer.num_entry(); ++i) {
        const QVCoEdge c(outer[i]);
        QVCoEdge r;
        CflFeature* x = nullptr;
        int n = 0;
        if (!convex && m_context.ResolveBlendedEdge(c, r, x, n, 1))
            convex = 1;
        if (!concave && m_context.ResolveBlendedConcaveEdge(c, r, x, n, 1, 1))
            concave = 1;
    }
    if (!convex || !concave || WalkHasNonConvexInnerEdge(face))
        return 0;
    AQVList<int> coedges;
    for (int i = 0; i < outer.num_entry(); ++i)
        coedges.Add(outer[i]);
    return FindFirstRimCoEdge(coedges, mode).IsNull() ? 0 : 1;
}

QVCoEdge McBlindPocketRecognizer::FindFirstRimCoEdge(const AQVList<int>& coedges, int mode) {
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge c(coedges[i]);
        if (!IsRimCoEdge(c))
            continue;
        QVUnitVector direction;
        // A rim coedge without a wall direction ends the search with null; the coedges after it
        // are not tried.
        if (!GetWallDirectionAtCoEdge(c, direction, nullptr))
            return QVCoEdge();
        AQVList<int> chain;
        if (mode == 0 || WalkRim(c, direction, chain))
            return c;
    }
    return QVCoEdge();
}

QVCoEdge McBlindPocketRecognizer::FindRimStartCoEdge(const QVFace& face) {
    QVTagList outer;
    const QVLoop loop = face.GetOuterLoop();
    if (!loop.IsNull())
        loop.GetCoEdges(outer);
    AQVList<int> coedges;
    for (int i = 0; i < outer.num_entry(); ++i)
        coedges.Add(outer[i]);
    return FindLongestRimCoEdge(coedges);
}

// Walks the rim from each suitable coedge and keeps the one with the longest chain; of equal
// lengths the first stays. A coedge without a wall direction ends the search, but the best found
// so far is still returned.
QVCoEdge McBlindPocketRecognizer::FindLongestRimCoEdge(const AQVList<int>& coedges) {
    double best = -DBL_MAX;
    QVCoEdge result;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge c(coedges[i]);
        if (!IsRimCoEdge(c))
            continue;
        QVUnitVector direction;
        if (!GetWallDirectionAtCoEdge(c, direction, nullptr))
            break;
        // A coedge parallel to the wall's direction runs up the wall and not along its rim.
        if (parallel(c.GetMidTangent(), direction) != 0)
            continue;
        AQVList<int> chain;
        if (!WalkRim(c, direction, chain))
            continue;
        const double length = GetCoEdgeListLength(chain);
        if (length > best) {
            best = length;
            result = c;
        }
    }
    return result;
}

// The chain is put together in forward order: the backward part, the coedge itself, then the
// forward part. It is empty whenever the result is 0. A face that already carries the pocket
// attribute is refused at once.
int McBlindPocketRecognizer::WalkRim(const QVCoEdge& coedge, const QVUnitVector& axis, AQVList<int>& chain) {
    chain.RemoveAll();
    if (coedge.IsNull() || GetMcPocketFeatureFaceAttrib(coedge.GetFace().GetTag()))
        return 0;
    if (!WalkRimBackward(coedge, axis, chain)) {
        chain.RemoveAll();
        return 0;
    }
    chain.AddUnique(coedge.GetTag());
    // The forward walk adds to the chain that already holds the backward part, so on a closed rim
    // it stops at the first coedge the backward walk has reached.
    if (WalkRimForward(coedge, axis, chain) && IsChainSpanValid(chain))
        return 1;
    chain.RemoveAll();
    return 0;
}

// The coedge moves to the opposite one only when the walk succeeds. The smooth flag is set for
// code 2 and never cleared here, so the caller has to start it at 0.
int McBlindPocketRecognizer::WalkOppositeRim(QVCoEdge& coedge, const QVUnitVector& axis, AQVList<int>& chain,
                                             int& smooth) {
    const QVCoEdge opposite = OppositeRimCoEdge(coedge, 0);
    if (opposite.IsNull() || !WalkIsRimCode(WalkCode(opposite)))
        return 0;
    const int result = WalkRim(opposite, axis, chain);
    if (result == 1) {
        coedge = opposite;
        if (WalkCode(opposite) == 2)
            smooth = 1;
    }
    return result;
}

// Each round either moves on within the loop of the current face or crosses to the neighbouring
// wall. The result is 0 only for a start that is not convex; after that it is 1 however short the
// walk was, and the caller judges the coedges found.
int McBlindPocketRecognizer::WalkWallLoop(const QVCoEdge& start, const QVUnitVector& axis, AQVList<int>& found,
                                              int forward) {
    const int startCode = WalkCode(start);
    if (!WalkIsRimCode(startCode))
        return 0;
    QVCoEdge current = start;
    QVPosition point;
    QVVector reference;
    int haveReference = 0;
    // Bounded by the faces' coedges: a rim that does not close stops at a repeat or a stop face.
    for (int guard = 0; guard < 100000; ++guard) {
        const QVCoEdge beyond = WalkStep(current, forward);
        // The chain reference is taken at each face's first coedge that gives one, through the
        // coedges walked so far where the coedge itself runs along the axis: those precede it in
        // the forward walk and follow it in the backward one, so that both climb a rim alike.
        if (!haveReference)
            haveReference = LacksChainDirection(current, axis, found, point, reference, forward) ? 0 : 1;
        if (haveReference && ContinuesWallWalk(current, reference, point, axis, forward)) {
            current = beyond;
        } else {
            haveReference = 0;
            const QVCoEdge previous = current;
            const QVFace f = beyond.GetFace();
            // The partner of the coedge beyond lies on the neighbouring face, and one more step in
            // the same sense leads to that face's own rim coedge.
            current = WalkStep(GetPartnerCoEdge(beyond), forward);
            const QVFace g = current.GetFace();
            QVUnitVector wall;
            // IsWallWalkStop has to come first, since it also catches a null face or coedge before
            // the other tests use them. The next wall must then run parallel to the axis.
            if (IsWallWalkStop(g, current, axis) || WalkHasNonConvexInnerEdge(g) ||
                !GetWallDirectionAtCoEdge(current, wall, &axis) || parallel(wall, axis) == 0)
                break;
            const QVCoEdge h = McPocketRunCache::GetCoEdgeBetweenFaces(f, g);
            if (h.IsNull())
                break;
            int last = 0;
            // Walls normally meet in a concave edge. Over any other edge only a blend face is
            // accepted, and its coedge is the last one taken.
            if (!WalkIsConcaveCode(WalkCode(h))) {
                if (!WalkIsBlendFace(g))
                    break;
                last = 1;
            }
            if (parallel(h.GetMidTangent(), axis) != 0) {
                if (WalkCode(current) != startCode)
                    break;
                // The arguments are swapped for the backward walk so that both coedges are sampled
                // in loop order and the turn between them is measured at their common end.
                if (!last && (forward ? RimTurnsBothWays(previous, current, axis)
                                      : RimTurnsBothWays(current, previous, axis)))
                    break;
            } else {
                // The two faces meet in an edge that does not follow the axis, so the coedge
                // leading up to it is given up too.
                found.Remove(previous.GetTag());
                break;
            }
            if (!found.AddUnique(current.GetTag()) || last)
                break;
            continue;
        }
        if (!found.AddUnique(current.GetTag()))
            break;
    }
    return 1;
}

// The coedges are found going away from the start, so they are added in reverse: steps 4 and then
// 3 from a start 5 give 3, 4, and WalkRim adds the 5 behind them.
int McBlindPocketRecognizer::WalkRimBackward(const QVCoEdge& coedge, const QVUnitVector& axis, AQVList<int>& chain) {
    AQVList<int> found;
    if (!WalkWallLoop(coedge, axis, found, 0))
        return 0;
    for (int i = found.GetCount() - 1; i >= 0; --i)
        chain.AddUnique(found[i]);
    return 1;
}

int McBlindPocketRecognizer::WalkRimForward(const QVCoEdge& coedge, const QVUnitVector& axis, AQVList<int>& chain) {
    return WalkWallLoop(coedge, axis, chain, 1);
}

// A face that belongs to no pocket does not stop the walk here. One that does is passed only if it
// has type 0, its coedge is not concave, it is in the pocket's list of allowed faces, and the
// opposite coedge does not block it.
int McBlindPocketRecognizer::IsWallWalkStop(const QVFace& face, const QVCoEdge& current, const QVUnitVector& axis) {
    if (face.IsNull() || current.IsNull())
        return 1;
    McPocketFeatureFaceAttrib* mark = GetMcPocketFeatureFaceAttrib(face.GetTag());
    QVMcPocketFeature* pocket = mark ? mark->GetFeature() : nullptr;
    if (!pocket)
        return 0;
    if (WalkSimplifiedType(face) != 0 || WalkIsConcaveCode(WalkCode(current)))
        return 1;
    // GetFaceList7 stands in only when GetFaceList2 is empty; the two are not merged.
    AQVList<int> allowed(pocket->GetFaceList2());
    if (allowed.GetCount() == 0)
        allowed.AddAllUnique(pocket->GetFaceList7());
    if (!allowed.Find(face.GetTag()))
        return 1;
    const QVCoEdge q = OppositeRimCoEdge(current, 1);
    if (WalkIsConcaveCode(WalkCode(q))) {
        if (parallel(q.GetMidTangent(), axis) == 0 && IsOppositeCoEdgeNear(current, q))
            return 1;
    } else if (IsBlendRunBlocked(face, current, q)) {
        return 1;
    }
    // Passing such a face leaves its pocket's face list behind, in place of any earlier one.
    // FindWallChainPockets empties it once a pocket has been built.
    m_scratchFaces = pocket->GetFaceList7();
    return 0;
}

// Pockets are handed back through the features list; the result is 0 in every case. A face that
// yields no start, axis or chain is skipped and the next one is tried.
int McBlindPocketRecognizer::FindWallChainPockets(const AQVList<int>& faces, AQVList<QVMcPocketFeature*>& features) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVFace face(faces[i]);
        if (GetMcPocketFeatureFaceAttrib(face.GetTag()) || !IsRimStartFace(face, 1))
            continue;
        const QVCoEdge start = FindRimStartCoEdge(face);
        if (start.IsNull())
            continue;
        QVUnitVector axis;
        if (!GetWallDirectionAtCoEdge(start, axis, nullptr))
            continue;
        AQVList<int> a;
        AQVList<int> b;
        const int walkedA = WalkRim(start, axis, a);
        QVCoEdge opposite = start;
        int smooth = 0;
        const int walkedB = WalkOppositeRim(opposite, axis, b, smooth);
        const AQVList<int>* chosen = nullptr;
        // With both walks done the longer chain is chosen, and on equal lengths the opposite one.
        // A smooth opposite rim loses in any case: with lengths 40 for a and 55 for b, b is chosen
        // unless smooth is 1.
        if (walkedA && walkedB)
            chosen = !(GetCoEdgeListLength(b) < GetCoEdgeListLength(a)) && smooth == 0 ? &b : &a;
        else if (walkedA)
            chosen = &a;
        else if (walkedB)
            chosen = &b;
        if (!chosen)
            continue;
        if (BuildRimPocket(*chosen, a, b, axis, features))
            m_scratchFaces.RemoveAll();
    }
    return 0;
}

int McBlindPocketRecognizer::BuildRimPocket(const AQVList<int>& chosen, const AQVList<int>& first,
                                            const AQVList<int>& second, const QVUnitVector& axis,
                                            AQVList<QVMcPocketFeature*>& features) {
    // The rim chain is a wall chain; its two walks bound the walls across it.
    return MakeWallChainPocket(chosen, first, second, axis, features);
}
