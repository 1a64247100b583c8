// Steps of filling a pocket candidate from a seed face: the wall-side coedges of a loop, the test
// of the bottom against its walls, the sorting of walls by tangency, and the blends adopted as
// walls or as rim faces.
#include <cmath>

#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/blind/McBlindPocketRecognizer.h"

namespace {

// Fills a pocket record from a seed face and the coedges of one of its loops. FillPocketCandidate
// runs the steps in a fixed order: rim faces are collected and repaired, the bottom is checked
// against its walls, corner edges are found, walls are sorted, and blends are brought in last. The
// steps pass their results on through the record's face lists, so a step moved forward would read
// lists that are not yet filled. Two of the steps can reject the candidate, which is then left
// partly filled.
AQVList<int> LoopCoEdges(const QVFace& face, bool outerOnly) {
    QVTagList coedges;
    if (outerOnly)
        McPocketRunCache::GetFaceLoopEdges(face, &coedges, nullptr);
    else
        GetFaceAllLoopEdges(face, &coedges);
    AQVList<int> list;
    for (int i = 0; i < coedges.num_entry(); ++i)
        list.Add(coedges[i]);
    return list;
}

int IsInnerLoopCoEdge(const QVCoEdge& coedge) {
    QVTagList inner;
    GetFaceOuterInnerLoops(coedge.GetFace(), nullptr, &inner);
    return inner.find(coedge.GetLoop().GetTag()) ? 1 : 0;
}

} // namespace

// Steps over each concave coedge to its wall, then looks from the wall's own concave coedges for
// those that lead back to the seed face. These form the chain from which a loop candidate's rim is
// collected. A return of 0 rejects the candidate, and out may hold entries by then.
int McBlindPocketRecognizer::CollectBoundaryCoEdges(McPocketRecord* candidate, const QVTagList& coedges,
                                                    QVTagList& out) {
    if (!m_context.AnyCoEdgeResolvesConcave(coedges, 0, 1))
        return 0;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge c(coedges[i]);
        const int seed = c.GetFace().GetTag();
        QVCoEdge resolved;
        CflFeature* blend = nullptr;
        int mark = 0;
        if (!m_context.ResolveBlendedConcaveEdge(c, resolved, blend, mark, 0, 1) || resolved.IsNull())
            continue;
        const QVFace wall = resolved.GetFace();
        const AQVList<int> wallCoEdges = LoopCoEdges(wall, false);
        for (int k = 0; k < wallCoEdges.GetCount(); ++k) {
            QVCoEdge across;
            CflFeature* x = nullptr;
            int m = 0;
            if (!m_context.ResolveBlendedConcaveEdge(QVCoEdge(wallCoEdges[k]), across, x, m, 0, 1) ||
                across.IsNull())
                continue;
            QVTagList faces;
            CollectEdgeFinFaces(across.GetEdge(), faces);
            // The edge reached from the wall must border the seed face; concave edges towards
            // other neighbours of the wall are ignored.
            if (faces.find(seed))
                out.PushUnique(across.GetTag());
        }
        QVCoEdge opposite;
        m_context.FindOppositeCoEdgeAcrossBlends(resolved, opposite, 1, 0, 0, 0);
        if (opposite.IsNull())
            continue;
        QVCoEdge beyond;
        CflFeature* x = nullptr;
        int m = 0;
        // The far edge of the wall resolves to nothing. The record is flagged, and the candidate
        // is rejected unless the generic protrusions setting is on.
        if (!m_context.ResolveBlendedEdge(opposite, beyond, x, m, 1)) {
            if (candidate)
                candidate->AuxFlag5 = 1;
            if (m_settings.GetGenericProtrusions() == 0)
                return 0;
        }
    }
    return 1;
}

// Tells whether the walls all make the same angle with the one bottom face, by comparing dot
// products of normals. Anything but exactly one bottom, or fewer than two walls, counts as alike.
int McBlindPocketRecognizer::WallsMeetBottomAlike(const AQVList<int>& bottoms, const AQVList<int>& walls,
                                                  int markCheck) {
    if (bottoms.GetCount() != 1)
        return 1;
    const int bottom = bottoms[0];
    if (markCheck) {
        // This test comes before the wall count, so a phase-one bottom marked as blocked gives 0
        // even with a single wall.
        int blocked = 0;
        if (m_phaseOneFaces.Find(bottom) && g_bottomFaceBlocked.Lookup(bottom, blocked) && blocked == 1)
            return 0;
    }
    if (walls.GetCount() < 2)
        return 1;
    const QVUnitVector n = m_context.GetCachedPlaneNormal(QVFace(bottom));
    double previous = 0.0;
    for (int i = 0; i < walls.GetCount(); ++i) {
        const double d = n % m_context.GetCachedPlaneNormal(QVFace(walls[i]));
        // Each value is compared with the one before it, not with the first. Values 0, 0, 0.5 fail
        // at the third wall, while steps smaller than the tolerance can add up unnoticed.
        if (i > 0 && !(previous + QV_RESABS > d && d > previous - QV_RESABS))
            return 0;
        previous = d;
    }
    return 1;
}

// Walls at unequal angles do not reject the candidate by themselves. It is rejected when one of
// its phase-one walls, taken as the bottom, meets the floor and the other walls alike, for then
// that wall fits the role of bottom better.
int McBlindPocketRecognizer::CheckBottomAgainstWalls(McPocketRecord* candidate) {
    if (WallsMeetBottomAlike(candidate->FloorFaces, candidate->WallFaces, 0))
        return 1;
    AQVList<int> phaseOneWalls;
    for (int i = 0; i < candidate->WallFaces.GetCount(); ++i)
        if (m_phaseOneFaces.Find(candidate->WallFaces[i]))
            phaseOneWalls.Add(candidate->WallFaces[i]);
    if (phaseOneWalls.GetCount() == 0 || candidate->WallFaces.GetCount() < 2)
        return 1;
    for (int i = 0; i < phaseOneWalls.GetCount(); ++i) {
        const int w = phaseOneWalls[i];
        AQVList<int> bottom;
        bottom.Add(w);
        AQVList<int> others(candidate->FloorFaces);
        others.AddAll(candidate->WallFaces);
        // Each call is repeated until Remove finds nothing, so that no copy of w remains among its
        // own walls.
        while (others.Remove(w)) {
        }
        if (WallsMeetBottomAlike(bottom, others, 1))
            return 0;
    }
    return 1;
}

// Splits WallFaces in three: Faces2 takes walls with a tangent junction, Faces7 those whose corner
// junction lies level with or under the bottom, and WallFaces keeps the rest. The first pass looks
// at corner edges, the second at the edge a wall shares with the bottom.
void McBlindPocketRecognizer::SortWallFaces(McPocketRecord* candidate) {
    if (!candidate || candidate->FloorFaces.GetCount() == 0)
        return;
    const QVFace bottom(candidate->FloorFaces[0]);
    QVPosition point;
    QVUnitVector normal;
    m_context.GetFacePlane(bottom, point, normal);
    // The sorting works on a copy that stays whole until both passes are done, so a lookup of a
    // neighbouring wall does not depend on which walls were already sorted.
    AQVList<int> walls(candidate->WallFaces);
    const AQVList<int>& corners = candidate->CornerEdges;
    AQVList<int> tangent;
    AQVList<int> below;
    for (int i = 0; i < walls.GetCount(); ++i) {
        const int w = walls[i];
        const AQVList<int> outer = LoopCoEdges(QVFace(w), true);
        for (int k = 0; k < outer.GetCount(); ++k) {
            const QVCoEdge c(outer[k]);
            const QVCoEdge n = c.GetNext();
            // Only a junction at a corner edge counts; the corner lists are looked at before the
            // junction's tangents are.
            const bool cIn = corners.Find(c.GetEdge().GetTag()) != 0;
            const bool nIn = !n.IsNull() && corners.Find(n.GetEdge().GetTag()) != 0;
            if (!cIn && !nIn)
                continue;
            if (McPocketRunCache::ClassifyTangentCoEdgeJunction(c, n) != 1)
                continue;
            // Takes whichever of the two coedges lies on a corner edge; if both do, the following
            // one is used.
            const QVCoEdge at = cIn && !nIn ? c : n;
            CflFeature* blend = nullptr;
            int mark = 0;
            const QVCoEdge beyond = m_context.GetCoEdgeAcrossBlend(at, blend, mark);
            if (!beyond.IsNull() && walls.Find(beyond.GetFace().GetTag())) {
                // No listed wall lies beyond the junction. A direction from the bottom's point to
                // the coedge's midpoint with no positive part along the normal puts the wall in
                // below.
                tangent.AddUnique(w);
            } else if (normalise(at.GetMidPos() - point) % QVVector(normal) < QV_RESABS) {
                below.AddUnique(w);
            }
        }
    }
    for (int i = 0; i < walls.GetCount(); ++i) {
        const int w = walls[i];
        const QVCoEdge p = McPocketRunCache::GetCoEdgeBetweenFaces(QVFace(w), bottom);
        if (p.IsNull())
            continue;
        bool done = false;
        // The junction after the shared coedge is tried first, the one before it second. The
        // classifier gets the pair in loop order both times.
        for (int forward = 1; forward >= 0 && !done; --forward) {
            const QVCoEdge n = forward ? p.GetNext() : QVCoEdge(p.GetPrevious());
            if (n.IsNull() ||
                McPocketRunCache::ClassifyTangentCoEdgeJunction(forward ? p : n, forward ? n : p) != 1)
                continue;
            bool counts = true;
            const QVFace across = n.GetAdjacentFace();
            CflFeature* feature = nullptr;
            if (!across.IsNull() && m_context.GetFaceCflFeature(across.GetTag(), feature) && feature &&
                feature->GetData() &&
                (feature->GetData()->GetSide1Faces().Find(bottom.GetTag()) ||
                 feature->GetData()->GetSide2Faces().Find(bottom.GetTag()))) {
                const QVCoEdge after = forward ? n.GetNext() : QVCoEdge(n.GetPrevious());
                const QVVector reference = forward ? QVVector(normal) : -QVVector(normal);
                // Beside a blend that touches the bottom, the junction is not counted when the
                // next coedge runs straight along the normal, or against it when walking
                // backwards.
                if (!after.IsNull() && QVVector(after.GetMidTangent()) == reference)
                    counts = false;
            }
            if (counts) {
                if (!below.Find(w))
                    tangent.AddUnique(w);
                // Set even if the wall was already in below, which ends the search and also keeps
                // the inner-loop rule from applying to it.
                done = true;
            }
        }
        if (!done && IsInnerLoopCoEdge(p))
            tangent.AddUnique(w);
    }
    walls.RemoveList(tangent);
    walls.RemoveList(below);
    candidate->Faces7 = below;
    candidate->Faces2 = tangent;
    candidate->WallFaces = walls;
}

// Looks through Faces3 for blend faces of topological type 1 and angle type 2 and turns those that
// border a wall but no floor into walls.
void McBlindPocketRecognizer::AdoptChamferFaces(McPocketRecord* candidate) {
    if (!candidate || candidate->Blends.GetCount() == 0 || candidate->Faces3.GetCount() == 0 ||
        candidate->WallFaces.GetCount() == 0)
        return;
    // The index moves on by hand, because removing an entry brings the next one to the same
    // position.
    for (int i = 0; i < candidate->Faces3.GetCount();) {
        const int s = candidate->Faces3[i];
        CflFeature* feature = nullptr;
        if (!m_context.GetFaceCflFeature(s, feature) || !feature || !feature->GetData() ||
            !feature->GetGeom() || feature->GetTopologicalType() != 1 ||
            feature->GetGeom()->GetAngleType() != 2) {
            ++i;
            continue;
        }
        CflFeatureData* data = feature->GetData();
        int touching = 0;
        for (const AQVList<int>* springs : {&data->GetSide1Edges(), &data->GetSide2Edges()}) {
            for (int k = 0; k < springs->GetCount(); ++k) {
                const QVFace across = QVCoEdge((*springs)[k]).GetAdjacentFace();
                if (!across.IsNull() &&
                    (candidate->WallFaces.Find(across.GetTag()) || candidate->Faces3.Find(across.GetTag())))
                    ++touching;
            }
        }
        // Neighbours on both sides are counted together. From two upwards the feature leaves
        // Blends, but its face stays in Faces3.
        if (touching >= 2) {
            candidate->Blends.Remove(feature);
            ++i;
            continue;
        }
        bool onWalls = false;
        bool onBottom = false;
        for (const AQVList<int>* sides : {&data->GetSide1Faces(), &data->GetSide2Faces()}) {
            for (int k = 0; k < sides->GetCount(); ++k) {
                const int f = (*sides)[k];
                onWalls = onWalls || candidate->WallFaces.Find(f) || candidate->Faces2.Find(f);
                onBottom = onBottom || candidate->FloorFaces.Find(f);
            }
        }
        if (onWalls && !onBottom) {
            candidate->Faces3.remove(i);
            candidate->WallFaces.AddUnique(s);
        } else {
            ++i;
        }
    }
}

void McBlindPocketRecognizer::AddFilletNeighbours(McPocketRecord* candidate, const AQVList<int>& avoid,
                                                  const QVUnitVector& normal) {
    McPocketRecognitionContext fresh;
    for (int i = 0; i < candidate->Blends2.GetCount(); ++i) {
        CflFeature* feature = candidate->Blends2[i];
        if (!feature || feature->GetTopologicalType() != 1 || !feature->GetData())
            continue;
        CflFeatureData* data = feature->GetData();
        for (const AQVList<int>* springs : {&data->GetSide1Edges(), &data->GetSide2Edges()}) {
            for (int k = 0; k < springs->GetCount(); ++k) {
                const QVCoEdge spring((*springs)[k]);
                const QVFace f = spring.GetAdjacentFace();
                CflFeature* blend = nullptr;
                // Neighbours that are blend faces themselves are passed over, so the search does
                // not run from one blend into the next.
                if (f.IsNull() || (fresh.GetFaceCflFeature(f.GetTag(), blend) && blend))
                    continue;
                // Leaves out faces that point the same way as the floor, such as a top face, and
                // faces that were in the rim at the start.
                if (QVVector(GetFaceDirection(f)) == QVVector(normal) || avoid.Find(f.GetTag()))
                    continue;
                const int code = McPocketRunCache::GetCoEdgeConvexity(spring);
                // Codes 1 and 3 make the neighbour a wall and code 0 puts it in Faces3; both kinds
                // also join Faces9. Other codes add nothing.
                if (code == 1 || code == 3) {
                    candidate->WallFaces.AddUnique(f.GetTag());
                    candidate->Faces9.AddUnique(f.GetTag());
                } else if (code == 0) {
                    candidate->Faces3.AddUnique(f.GetTag());
                    candidate->Faces9.AddUnique(f.GetTag());
                }
            }
        }
    }
}

int RemoveClaimedFaces(McPocketRecord* candidate, const AQVList<int>& claimed) {
    for (int i = 0; i < claimed.GetCount(); ++i)
        while (candidate->WallFaces.Remove(claimed[i])) {
        }
    AQVList<int> rim(candidate->Faces9);
    rim.RemoveList(claimed);
    // If all rim faces are claimed, Faces9 is kept as it was and does not become empty.
    if (rim.GetCount() > 0)
        candidate->Faces9 = rim;
    return 1;
}

int McBlindPocketRecognizer::IsStraightBlendedRim(McPocketRecord* candidate, const QVTagList& coedges) {
    return candidate ? IsSharpRimBoundary(*candidate, coedges) : 0;
}

void McBlindPocketRecognizer::AdjustStraightBlendedRim(McPocketRecord* candidate, const QVTagList& coedges) {
    // A blended pocket along sharp edges: the faces beyond its chamfers join its rim.
    if (candidate)
        AddChamferedRimWalls(*candidate, coedges);
}

void McBlindPocketRecognizer::AddFilletNeighbourFaces(McPocketRecord* candidate) {
    if (!candidate || candidate->FloorFaces.GetCount() == 0)
        return;
    const QVUnitVector normal = m_context.GetCachedPlaneNormal(QVFace(candidate->FloorFaces[0]));
    // A copy taken before the call, since Faces9 grows while the neighbours are added and must not
    // change what is avoided.
    const AQVList<int> rim(candidate->Faces9);
    AddFilletNeighbours(candidate, rim, normal);
    InsertCornerBlends(candidate);
}

int McBlindPocketRecognizer::FillPocketCandidate(int seed, const QVTagList& coedges, int loop, int found,
                                                 McPocketRecord* candidate) {
    if (!candidate)
        return 0;
    candidate->Kind = 1;
    QVTagList chain;
    if (loop) {
        // A loop candidate becomes kind 4 and takes its rim from the chain; kind 1 uses the given
        // coedges directly.
        candidate->Kind = 4;
        if (!CollectBoundaryCoEdges(candidate, coedges, chain))
            return 0;
    }
    candidate->FloorFaces.RemoveAll();
    candidate->FloorFaces.Add(seed);
    CollectRimFaces(candidate, loop ? chain : coedges);
    if (m_claimedFaces.GetCount() > 0)
        RemoveClaimedFaces(candidate, m_claimedFaces);
    // Tested after the claimed faces are gone, because their removal can be what leaves a
    // candidate without walls.
    if (candidate->Kind == 1 && found != 0 && candidate->WallFaces.GetCount() == 0)
        candidate->IsOpen = 1;
    if (IsAxisCentredBottom(candidate))
        candidate->IsMillTurnFlat = 1;
    AQVList<int> walked;
    for (int i = 0; i < coedges.num_entry(); ++i)
        walked.Add(coedges[i]);
    RemoveRimBlendFaces(candidate);
    RepairRim(candidate, walked);
    if (!CheckBottomAgainstWalls(candidate))
        return 0;
    // Corner edges must be known before the walls are sorted, as SortWallFaces looks at junctions
    // on those edges. Kind 4 keeps its walls unsorted.
    FindCornerEdges(candidate);
    if (candidate->Kind != 4)
        SortWallFaces(candidate);
    if (candidate->IsMillTurnFlat == 0)
        m_context.CollectPocketCflFeatures(candidate, coedges);
    AddFilletNeighbourFaces(candidate);
    if (IsStraightBlendedRim(candidate, coedges))
        AdjustStraightBlendedRim(candidate, coedges);
    // Runs after the fillet neighbours are added, since they can extend both Faces3 and WallFaces,
    // which this step searches.
    AdoptChamferFaces(candidate);
    m_context.OrientPocketWallPair(*candidate, coedges);
    return 1;
}
