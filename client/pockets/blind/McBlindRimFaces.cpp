// The rim of a pocket candidate from the chain of coedges around its bottom face: the walls and
// side faces met across the chain, in rim order; the axis-centred bottom test; corner blends put
// into the rim between their walls.
#include <cmath>

#include "MIL/para/MDL/QVSurface.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketRunCache.h"

namespace {

// A face listed on both sides is counted once. CollectRimFaces depends on that count to tell a
// blend between two faces from one resting on more.
AQVList<int> SideFaces(CflFeatureData* data) {
    AQVList<int> faces(data->GetSide1Faces());
    faces.AddAllUnique(data->GetSide2Faces());
    return faces;
}

// Zero tags are dropped and repeats merged, so a caller can open the entries as faces without
// checking them first.
AQVList<int> AdjacentFaces(int face) {
    QVTagList all;
    McPocketRunCache::GetAdjacentFacesByLoop(QVFace(face), all, nullptr, nullptr);
    AQVList<int> faces;
    for (int i = 0; i < all.num_entry(); ++i)
        if (all[i])
            faces.AddUnique(all[i]);
    return faces;
}

int IsStraight(const QVCoEdge& coedge) {
    return coedge.GetSimpleCurveKind(nullptr, nullptr) == 0 ? 1 : 0;
}

} // namespace

// Both neighbours of the coedge in its loop must have convexity code 1 and border the same face,
// and all three edges must be straight. CollectRimFaces uses this to keep the face found at such
// an edge out of the sides and the rim, unless it already counts as a wall. A null coedge or
// neighbour gives 0.
int IsCoEdgeInStraightNotch(const QVCoEdge& c) {
    if (c.IsNull())
        return 0;
    const QVCoEdge q = c.GetNext();
    const QVCoEdge r(c.GetPrevious());
    if (q.IsNull() || r.IsNull() || McPocketRunCache::GetCoEdgeConvexity(q) != 1 ||
        McPocketRunCache::GetCoEdgeConvexity(r) != 1)
        return 0;
    if (q.GetAdjacentFace() != r.GetAdjacentFace())
        return 0;
    return IsStraight(c) && IsStraight(q) && IsStraight(r) ? 1 : 0;
}

namespace {

// Walks the face's outer coedges on from `reach.next`, adding the face reached across a blend from
// each; stops after the first reached face that `stopAt` lists, else marks the walk complete.
void WalkBlendReach(const QVFace& face, McPocketRunCache::BlendReach& reach, const AQVList<int>* stopAt) {
    McPocketRecognitionContext context;
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, nullptr);
    for (; reach.next < outer.num_entry(); ++reach.next) {
        QVCoEdge reached;
        CflFeature* blend = nullptr;
        int mark = 0;
        if (!context.ResolveBlendedEdge(QVCoEdge(outer[reach.next]), reached, blend, mark, 1) ||
            reached.IsNull())
            continue;
        const int g = reached.GetFace().GetTag();
        // The face is recorded before the stop test, so a hit is always the last entry;
        // IsFaceBlendLinkedToList relies on that after the call.
        reach.faces.push_back(g);
        if (stopAt && stopAt->Find(g)) {
            // The return skips the loop's own increment. Without this step the next call would
            // resolve the same coedge again and record its face twice.
            ++reach.next;
            return;
        }
    }
    // This is reached only when the coedges run out, so a later miss against the recorded faces is
    // final and needs no more blend lookups.
    reach.walked = true;
}

} // namespace

void CollectSmoothContinuationFaces(const QVFace& face, AQVList<int>& faces) {
    faces.RemoveAll();
    if (face.IsNull())
        return;
    McPocketRunCache* cache = McPocketRunCache::Active();
    if (cache && cache->OwnsFace(face.GetTag())) {
        const auto it = cache->smoothContinuations.find(face.GetTag());
        if (it != cache->smoothContinuations.end()) {
            for (const int g : it->second)
                faces.AddUnique(g);
            return;
        }
        CollectSmoothContinuationFacesUncached(face, faces);
        // The entry is made only once the computation is finished, so finding one means a complete
        // answer. An empty result is kept too, which saves evaluating a face without continuations
        // again.
        std::vector<int>& kept = cache->smoothContinuations[face.GetTag()];
        for (int i = 0; i < faces.GetCount(); ++i)
            kept.push_back(faces[i]);
        return;
    }
    CollectSmoothContinuationFacesUncached(face, faces);
}

// A neighbour across an outer edge continues the face when it has the same surface kind, its
// normal is within 6 degrees at the edge, and its radius of curvature across the edge matches.
// Faces belonging to a blend are left out, and inner loops are not searched.
void CollectSmoothContinuationFacesUncached(const QVFace& face, AQVList<int>& faces) {
    faces.RemoveAll();
    if (face.IsNull())
        return;
    const int kind = GetFaceSurfaceKind(face);
    const QVUnitVector plane = McPocketRunCache::GetFacePlaneNormal(face);
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, nullptr);
    McPocketRecognitionContext context;
    for (int i = 0; i < outer.num_entry(); ++i) {
        const QVCoEdge s(outer[i]);
        const QVCoEdge r = GetPartnerCoEdge(s);
        if (r.IsNull())
            continue;
        const QVFace g = r.GetFace();
        CflFeature* blend = nullptr;
        if (g.IsNull() || (context.GetFaceCflFeature(g.GetTag(), blend) && blend))
            continue;
        // Two faces on planes meet at the angle of their planes: one well clear of the limit, either
        // way round the normals point, is not a smooth continuation, and the normals at the edge are
        // not evaluated.
        if (plane.len() > 0.5) {
            // The cosine 0.99 is about 8.1 degrees, wider than the 6 degrees (0.1047 radians)
            // tested below. Faces without a plane normal have length 0 here and go on to the full
            // test.
            const QVUnitVector otherPlane = McPocketRunCache::GetFacePlaneNormal(g);
            if (otherPlane.len() > 0.5 && std::fabs(plane % otherPlane) < 0.99)
                continue;
        }
        const QVUnitVector na = face.GetNormalAtPos(s.GetMidPos());
        const QVUnitVector nb = g.GetNormalAtPos(r.GetMidPos());
        const double cosine = na % nb;
        if (!(std::acos(cosine) < 0.10471975511965978) || GetFaceSurfaceKind(g) != kind)
            continue;
        double ka = context.GetNormalCurvatureAcrossCoEdge(s);
        double kb = context.GetNormalCurvatureAcrossCoEdge(r);
        // Curvatures smaller than 1e-8 of either sign become +1e-8. This avoids a division by zero
        // and lets flat match flat: 1e8 - 1e8 is 0, while flat against a radius of 5 gives 1e8 - 5
        // and fails.
        if (std::fabs(ka) < 1e-8)
            ka = 1e-8;
        if (std::fabs(kb) < 1e-8)
            kb = 1e-8;
        // Radii are compared, not curvatures, so the tolerance is a length. Curvatures 0.2 and 0.2
        // give 5 - 5 = 0 and match; 0.2 and 0.25 give 5 - 4 = 1 and do not.
        if (std::fabs(1.0 / ka - 1.0 / kb) < 1e-8)
            faces.AddUnique(g.GetTag());
    }
}

// Answers whether a blend on one of the face's outer edges leads to a listed face. For a face the
// cache owns, progress is shared between calls with different lists: if one call stops at the
// third coedge, a later one resumes at the fourth.
int IsFaceBlendLinkedToList(const QVFace& face, const AQVList<int>& faces) {
    if (face.IsNull() || faces.GetCount() == 0)
        return 0;
    McPocketRunCache* cache = McPocketRunCache::Active();
    if (cache && cache->OwnsFace(face.GetTag())) {
        // The faces reached so far answer first; the walk goes on from where it stopped only
        // when none of them is listed, so the blend lookups run in the same order as uncached.
        McPocketRunCache::BlendReach& reach = cache->blendReaches[face.GetTag()];
        for (const int g : reach.faces)
            if (faces.Find(g))
                return 1;
        if (reach.walked)
            return 0;
        // Only a face added by this walk can be the hit, since the older ones were checked above.
        // The size comparison also keeps back() from being called on an empty vector.
        const std::size_t before = reach.faces.size();
        WalkBlendReach(face, reach, &faces);
        return reach.faces.size() > before && faces.Find(reach.faces.back()) ? 1 : 0;
    }
    return IsFaceBlendLinkedToListUncached(face, faces);
}

int IsFaceBlendLinkedToListUncached(const QVFace& face, const AQVList<int>& faces) {
    if (face.IsNull() || faces.GetCount() == 0)
        return 0;
    McPocketRecognitionContext context;
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i) {
        QVCoEdge reached;
        CflFeature* blend = nullptr;
        int mark = 0;
        if (context.ResolveBlendedEdge(QVCoEdge(outer[i]), reached, blend, mark, 1) && !reached.IsNull() &&
            faces.Find(reached.GetFace().GetTag()))
            return 1;
    }
    return 0;
}

// Only one step is followed: continuations of a continuation are not looked at. The list `out` is
// added to, not cleared, and may name a face already in `sides`, so the caller merges it uniquely.
void CollectContinuationSideFaces(const AQVList<int>& sides, const AQVList<int>& walls,
                                  const AQVList<int>& floors, AQVList<int>& out) {
    for (int i = 0; i < sides.GetCount(); ++i) {
        AQVList<int> continuation;
        CollectSmoothContinuationFaces(QVFace(sides[i]), continuation);
        for (int k = 0; k < continuation.GetCount(); ++k) {
            const int g = continuation[k];
            if (!walls.Find(g) && !floors.Find(g) && IsFaceBlendLinkedToList(QVFace(g), walls))
                out.AddUnique(g);
        }
    }
}

// Used when the face across a rim coedge is itself a blend face: the result decides whether the
// face beyond it may be a wall or only a side.
int McBlindPocketRecognizer::AcceptsBlendEdge(CflFeature* feature, const QVCoEdge& coedge) {
    if (!feature || coedge.IsNull())
        return 0;
    double angle = 0.0;
    const int code = McPocketRunCache::GetCoEdgeConvexity(coedge, &angle);
    const bool convex = code == 0 || code == 2;
    CflFeatureData* data = feature->GetData();
    if (data && data->HasSupportOtherThan1Or4()) {
        // For this group of blends, only a convex edge against a planar face (surface kind 0) is
        // refused.
        if (convex && GetFaceSurfaceKind(coedge.GetAdjacentFace()) == 0)
            return 0;
        return 1;
    }
    if (!convex)
        return 1;
    // Missing geometry gives sign 0, which fails the test below. A convex edge of the remaining
    // blends passes only if it turns by less than 5 degrees (0.0873 radians), the sign is 1 and
    // the side test agrees.
    const int sign = feature->GetGeom() ? feature->GetGeom()->GetAngleType() : 0;
    if (std::fabs(angle) < 0.08726646259971647 + QV_RESABS && sign == 1)
        return BlendSideAccepts(feature, coedge);
    return 0;
}

int McBlindPocketRecognizer::BlendSideAccepts(CflFeature* feature, const QVCoEdge& coedge) {
    // The coedge must be a spring edge of one side of the blend whose support faces lie on one
    // surface: the rim then steps from the blend onto the face it rests on.
    return IsBlendSideOnOneSurface(feature, coedge);
}

// Expects FloorFaces to be filled and the chain to be in rim order, because duplicates are dropped
// by comparing with the previous face. WallFaces, Faces3 and Faces9 are replaced at the end, even
// by empty lists, while the two flags are only ever raised.
void McBlindPocketRecognizer::CollectRimFaces(McPocketRecord* candidate, const QVTagList& chain) {
    if (!candidate)
        return;
    AQVList<int> walls;
    AQVList<int> sides;
    AQVList<int> rim;
    int previous = 0;
    int first = 0;
    const int n = chain.num_entry();
    for (int i = 0; i < n; ++i) {
        const QVCoEdge c(chain[i]);
        QVCoEdge r;
        CflFeature* x = nullptr;
        int stop = 0;
        int withWidth = m_context.ResolveBlendedConcaveEdge(c, r, x, stop, 0, 1);
        if (!withWidth) {
            // The failed first attempt may have written to these outputs, so they are reset before
            // the wider lookup. A coedge that neither lookup resolves is skipped.
            x = nullptr;
            stop = 0;
            if (!m_context.ResolveBlendedEdge(c, r, x, stop, 1))
                continue;
        }
        if (x)
            candidate->AuxFlag3 = 1;
        if (stop) {
            candidate->AuxFlag4 = 1;
            continue;
        }
        const int b = c.GetFace().GetTag();
        const QVFace s = c.GetAdjacentFace();
        const QVUnitVector t = GetPartnerCoEdge(c).GetMidTangent();
        AQVList<int> tests;
        AQVList<int> sideFaces = x && x->GetData() ? SideFaces(x->GetData()) : AQVList<int>();
        // The faces to test depend on the blend. With no blend, or fewer than two side faces, it
        // is the face reached; with two, the one that is not the bottom; with more, an ordered
        // selection.
        if (!x || sideFaces.GetCount() < 2) {
            if (!r.IsNull())
                tests.Add(r.GetFace().GetTag());
        } else if (sideFaces.GetCount() == 2) {
            tests = sideFaces;
            tests.Remove(b);
        } else {
            AQVList<int> d(sideFaces);
            d.Remove(b);
            // A side face bordering the previous rim face goes first, so the rim continues from
            // where it stands. With side faces 12, 15 and 18 and only 15 next to the previous
            // face, the order is 15, 12, 18.
            if (previous) {
                const AQVList<int> around = AdjacentFaces(previous);
                for (int k = 0; k < d.GetCount(); ++k) {
                    if (around.Find(d[k])) {
                        tests.AddUnique(d[k]);
                        break;
                    }
                }
            }
            tests.AddAllUnique(d);
            // Faces on the bottom's own surface are not across the rim. Looping over `d` while
            // removing from `tests` keeps the indices valid.
            for (int k = 0; k < d.GetCount(); ++k)
                if (McPocketRunCache::AreFacesOnSameSurface(QVFace(d[k]), QVFace(b)) == 1)
                    tests.Remove(d[k]);
        }
        for (int k = 0; k < tests.GetCount(); ++k) {
            const int v = tests[k];
            CflFeature* y = nullptr;
            if (m_context.GetFaceCflFeature(v, y) && y && y->GetData()) {
                const AQVList<int> a = SideFaces(y->GetData());
                if (a.Find(s.GetTag()) || y->GetTopologicalType() == 2) {
                    candidate->AuxFlag4 = 1;
                    continue;
                }
                // A blend face resting on the bottom is passed over without a flag. The check
                // after this one also needs the bottom among the sides, so it can apply only when
                // the coedge itself resolved no blend.
                if (x && a.Find(b))
                    continue;
                const int sign = y->GetGeom() ? y->GetGeom()->GetAngleType() : 0;
                if (withWidth && y->GetData()->HasSupportOtherThan1Or4() && sign == 2 && a.Find(b)) {
                    candidate->AuxFlag4 = 1;
                    continue;
                }
            }
            const QVCoEdge between =
                s.IsNull() ? QVCoEdge() : McPocketRunCache::GetCoEdgeBetweenFaces(s, QVFace(v));
            // Acceptance is the default; it is questioned only when the face across is a blend
            // face sharing an edge with the tested face.
            int accepted = 1;
            CflFeature* sBlend = nullptr;
            if (!s.IsNull() && !between.IsNull() && m_context.GetFaceCflFeature(s.GetTag(), sBlend) && sBlend)
                accepted = AcceptsBlendEdge(sBlend, between);
            const int par = between.IsNull() ? 0 : parallel(between.GetMidTangent(), t);
            // With a blend and a planar face across, the tested face is taken only if `parallel`
            // gives -1 for the shared edge. No shared edge leaves 0, which is refused.
            const bool taken = !x || par == -1 || GetFaceSurfaceKind(s) != 0;
            if (taken) {
                if (withWidth && accepted == 1) {
                    walls.AddUnique(v);
                } else if (IsCoEdgeInStraightNotch(c)) {
                    continue;
                } else {
                    sides.AddUnique(v);
                }
                // Runs of the same face are entered once, and the last coedge does not repeat the
                // face that opened the rim: A, A, B, C, A becomes A, B, C. A face met again after
                // another one in between is kept twice, since the rim is a sequence and not a set.
                if (i == 0) {
                    rim.Add(v);
                    first = v;
                } else if (v != previous && (i != n - 1 || v != first)) {
                    rim.Add(v);
                }
            }
            previous = v;
        }
    }
    // Continuation faces join the sides only. They are not met across the chain, so they have no
    // place in the rim order.
    AQVList<int> extra;
    CollectContinuationSideFaces(sides, walls, candidate->FloorFaces, extra);
    sides.AddAllUnique(extra);
    candidate->WallFaces = walls;
    candidate->Faces3 = sides;
    candidate->Faces9 = rim;
}

// WallFaces must be settled first, because a candidate with walls is refused. The test needs a
// planar floor not perpendicular to the turning axis, and a neighbouring cone or torus that shares
// this axis.
int McBlindPocketRecognizer::IsAxisCentredBottom(McPocketRecord* candidate) {
    if (!candidate || candidate->Kind != 1 || candidate->WallFaces.GetCount() != 0)
        return 0;
    if (m_settings.GetMillTurnFlats() == 0)
        return 0;
    QVVector direction;
    QVVector axisPoint;
    m_settings.GetTurnAxis(direction, axisPoint);
    if (direction.x() == 0.0 && direction.y() == 0.0 && direction.z() == 0.0)
        return 0;
    if (candidate->FloorFaces.GetCount() == 0)
        return 0;
    const QVFace f(candidate->FloorFaces[0]);
    CflFeature* blend = nullptr;
    if (GetFaceSurfaceKind(f) != 0 || (m_context.GetFaceCflFeature(f.GetTag(), blend) && blend))
        return 0;
    int mark = 0;
    if (!m_context.AllFaceCoEdgesResolveConvex(f, blend, mark))
        return 0;
    if (parallel(m_context.GetCachedPlaneNormal(f), direction) != 0 || !m_context.IsPlanarFaceUnobstructed(f))
        return 0;
    const AQVList<int> neighbours = AdjacentFaces(f.GetTag());
    for (int i = 0; i < neighbours.GetCount(); ++i) {
        const QVFace g(neighbours[i]);
        QVPosition origin;
        QVUnitVector axis;
        const int kind = GetFaceSurfaceKind(g);
        bool found = false;
        if (kind == 1) {
            double radius = 0.0;
            double half = 0.0;
            found = g.GetConeParams(origin, radius, half, axis).GetStatus() == 0;
        } else if (kind == 3) {
            double major = 0.0;
            double minor = 0.0;
            found = g.GetTorusParams(origin, major, minor, axis).GetStatus() == 0;
        }
        if (!found || parallel(axis, direction) == 0)
            continue;
        const QVVector offset = origin - QVPosition(axisPoint.x(), axisPoint.y(), axisPoint.z());
        // The cross product's length is the distance from the axis times the length of
        // `direction`, so the tolerance is scaled alike. For direction (0,0,2) and offset (0,3,10)
        // it is 6, meaning 3 off the axis.
        if ((offset * direction).len() < QV_RESABS * direction.len())
            return 1;
    }
    return 0;
}

// Run this after CollectRimFaces, whose walls and rim order it reads. Only Faces9 changes; the
// blend is not made a wall.
void McBlindPocketRecognizer::InsertCornerBlends(McPocketRecord* candidate) {
    if (!candidate || candidate->FloorFaces.GetCount() == 0)
        return;
    const int bottom = candidate->FloorFaces[0];
    const AQVList<CflFeature*> blends(candidate->Blends);
    for (int i = 0; i < blends.GetCount(); ++i) {
        CflFeature* x = blends[i];
        if (!x || !x->GetData())
            continue;
        CflFeatureData* data = x->GetData();
        const int f = data->GetBlendFaces().GetCount() > 0 ? data->GetBlendFaces()[0] : 0;
        if (x->GetTopologicalType() == 2 || data->HasSupportOtherThan1Or4() || candidate->WallFaces.Find(f))
            continue;
        // A blend face sharing an edge with the bottom is left out, as is a blend without faces.
        if (!f || McPocketRunCache::GetSharedEdges(QVFace(f), QVFace(bottom)).num_entry() > 0)
            continue;
        const int sign = x->GetGeom() ? x->GetGeom()->GetAngleType() : 0;
        if (sign != 1)
            continue;
        // One rim index per side of the blend, -1 until a wall of that side is found in the rim.
        // They are looked up anew for each blend, so earlier insertions are taken into account.
        int positions[2] = {-1, -1};
        const AQVList<int>* sides[2] = {&data->GetSide1Faces(), &data->GetSide2Faces()};
        for (int s = 0; s < 2; ++s) {
            for (int k = 0; k < sides[s]->GetCount() && positions[s] < 0; ++k) {
                const int face = (*sides[s])[k];
                if (!candidate->WallFaces.Find(face))
                    continue;
                for (int j = 0; j < candidate->Faces9.GetCount(); ++j) {
                    if (candidate->Faces9[j] == face) {
                        positions[s] = j;
                        break;
                    }
                }
            }
        }
        // Both sides need a wall at different places in the rim. Walls at 1 and 2 put the blend at
        // index 2.
        if (positions[0] >= 0 && positions[1] >= 0 && positions[0] != positions[1])
            candidate->Faces9.InsertAt(f, positions[0] > positions[1] ? positions[0] : positions[1]);
    }
}
