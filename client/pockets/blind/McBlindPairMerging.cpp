// Pocket pair merging: two kind-4 pockets that are one opening seen from its two ends, or two
// halves of one pocket open on both sides. An opposed pair becomes one kind-9 pocket; a through
// pair is dropped and its wall and bottom faces go back to growth as free faces.
#include <algorithm>
#include <cmath>
#include <vector>

#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketCompletionMarks.h"
#include "pockets/model/QVMcPocketFeature.h"

// Keyed by feature id, with value 1 for each pocket that MergeOpposedPocketPair has built.
AQVOrderedMap<int, int> g_mergedPocketIds;

namespace {

// A zero tag counts as not planar, so callers need no test of their own.
int PairIsPlanar(int face) {
    return face != 0 && GetFaceSurfaceKind(QVFace(face)) == 0 ? 1 : 0;
}

AQVList<int> PairWallsAndBottoms(const QVMcPocketFeature* pocket) {
    AQVList<int> faces;
    if (pocket)
        pocket->CollectFaceLists1And4(faces);
    return faces;
}

AQVList<int> PairOpeningFaces(const QVMcPocketFeature* pocket) {
    AQVList<int> faces;
    if (pocket)
        pocket->AppendFaceLists5And6(faces);
    return faces;
}

// The coedges of the face's outer loop and of each inner loop, loop by loop.
QVTagList PairOuterCoEdges(const QVFace& face) {
    QVTagList coedges;
    const QVLoop outer = face.GetOuterLoop();
    if (!outer.IsNull())
        outer.GetCoEdges(coedges);
    return coedges;
}

// Keeps the coedges of each inner loop in a list of its own; a face without inner loops gives an
// empty vector.
std::vector<QVTagList> PairInnerLoopCoEdges(const QVFace& face) {
    std::vector<QVTagList> loops;
    QVTagList inner;
    GetFaceOuterInnerLoops(face, nullptr, &inner);
    for (int i = 0; i < inner.num_entry(); ++i) {
        QVTagList coedges;
        QVLoop(inner[i]).GetCoEdges(coedges);
        loops.push_back(coedges);
    }
    return loops;
}

double PairArea(int face) {
    return McPocketRunCache::GetFaceArea(QVFace(face));
}

// The interval [lo, hi] of two ranges' overlap counts as empty when it is shorter than QV_RESABS
// or inverted.
int PairIsThinOverlap(double lowA, double highA, double lowB, double highB) {
    // Ranges that only touch count as apart: [0, 10] and [10, 20] give low = high = 10, which is
    // thin, while [0, 10] and [4, 20] share 4 to 10 and are not.
    const double low = std::max(lowA, lowB);
    const double high = std::min(highA, highB);
    return high < low + QV_RESABS ? 1 : 0;
}

} // namespace

// Compares each pair of loops once and acts when the first pocket's walls and bottoms include all
// of the second's. The tee groove merge is tried before the through test. In both cases the
// pockets on the opening faces are dropped with the pair, but only a through pair gives its faces
// back in freed.
void McBlindPocketRecognizer::MergePocketPairs(AQVList<QVMcPocketFeature*>& loops,
                                               AQVList<QVMcPocketFeature*>& features, AQVList<int>& freed) {
    const int n = loops.GetCount();
    if (n == 0)
        return;
    // Deletion waits until the scan has ended, because a dropped pocket keeps its slot in loops
    // and is read again later: the q dropped at position j becomes p when i reaches j.
    AQVList<QVMcPocketFeature*> dropped;
    // Only pockets taken out of the run's list are the run's to delete.
    const auto drop = [&](QVMcPocketFeature* pocket) {
        // Remove tells whether the pocket was in the run's list. Its marks go in either case, so
        // no face still points to it.
        const int owned = features.Remove(pocket);
        RemoveMcPocketFeatureMarks(pocket);
        if (owned)
            dropped.AddUnique(pocket);
    };
    for (int i = 0; i + 1 < n; ++i) {
        QVMcPocketFeature* p = loops[i];
        if (!p)
            continue;
        // Copied before any merging, so the faces are still at hand for freed after p has been
        // dropped.
        const AQVList<int> w = PairWallsAndBottoms(p);
        for (int j = i + 1; j < n; ++j) {
            QVMcPocketFeature* q = loops[j];
            if (!q)
                continue;
            if (!w.ContainsAll(PairWallsAndBottoms(q)))
                continue;
            // The opening faces of both pockets are put in one list, which the through test
            // expects to hold exactly two.
            AQVList<int> openings = PairOpeningFaces(p);
            q->AppendFaceLists5And6(openings);
            if (MergeOpposedPocketPair(p, q, features)) {
                DropFacePockets(openings, features, &dropped);
                drop(p);
                drop(q);
                break;
            }
            if (IsThroughPocketPair(openings, p, q, features)) {
                DropFacePockets(openings, features, &dropped);
                drop(p);
                drop(q);
                // The new pocket of an opposed pair takes over its faces, so only this branch
                // releases walls and bottoms.
                freed.AddAllUnique(w);
                break;
            }
        }
    }
    // The scan is over: the dropped pockets that no longer belong to the run go.
    for (int i = 0; i < dropped.GetCount(); ++i)
        if (!features.Find(dropped[i]))
            delete dropped[i];
}

// Finds the pockets through the marks on the faces. Where one pocket marks several of them,
// AddUnique keeps it from being listed twice. A pocket not in features loses its marks but is not
// passed on for deletion.
void McBlindPocketRecognizer::DropFacePockets(const AQVList<int>& faces, AQVList<QVMcPocketFeature*>& features,
                                              AQVList<QVMcPocketFeature*>* dropped) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        McPocketFeatureFaceAttrib* mark = GetMcPocketFeatureFaceAttrib(faces[i]);
        QVMcPocketFeature* pocket = mark ? mark->GetFeature() : nullptr;
        if (!pocket)
            continue;
        const int owned = features.Remove(pocket);
        RemoveMcPocketFeatureMarks(pocket);
        if (dropped && owned)
            dropped->AddUnique(pocket);
    }
}

// Every condition has to hold: two planar openings of equal area facing opposite ways, each with
// one inner loop, the same surroundings, walls perpendicular to the openings, no other pocket in
// between, and no blend at the rims.
int McBlindPocketRecognizer::IsThroughPocketPair(const AQVList<int>& openings, QVMcPocketFeature* p,
                                                 QVMcPocketFeature* q, const AQVList<QVMcPocketFeature*>& features) {
    if (openings.GetCount() != 2 || !p)
        return 0;
    const AQVList<int> walls = PairWallsAndBottoms(p);
    for (int i = 0; i < walls.GetCount(); ++i) {
        CflFeature* blend = nullptr;
        // A wall may be a blend or a plane; any other surface rules the pair out.
        const int isBlend = m_context.GetFaceCflFeature(walls[i], blend) && blend ? 1 : 0;
        if (!isBlend && !PairIsPlanar(walls[i]))
            return 0;
    }
    const int a = openings[0];
    const int b = openings[1];
    if (!PairIsPlanar(a) || !PairIsPlanar(b))
        return 0;
    const double areaA = PairArea(a);
    const double areaB = PairArea(b);
    // Written as a negated range so that an area that is not a number is refused as well.
    if (!(areaA < areaB + QV_RESABS && areaA > areaB - QV_RESABS))
        return 0;
    for (int k = 0; k < 2; ++k) {
        const int face = openings[k];
        if (McPocketFeatureFaceAttrib* mark = GetMcPocketFeatureFaceAttrib(face)) {
            QVMcPocketFeature* owner = mark->GetFeature();
            if (!owner)
                continue;
            // An opening face that already belongs to a pocket is acceptable only if that pocket
            // has something in its list 3.
            if (owner->GetFaceList3().GetCount() == 0)
                return 0;
        }
        if (QVFace(face).GetNumInnerLoops() != 1)
            return 0;
    }
    if (!HaveMatchingNeighbours(openings))
        return 0;
    const AQVList<int>& edges = p->GetCornerEdges();
    for (int i = 0; i < edges.GetCount(); ++i) {
        // The corner edges of the first pocket must all be of the convexity codes 0, 2 or 5; a
        // single other code rejects the pair.
        const int code = McPocketRunCache::GetEdgeConvexity(QVEdge(edges[i]));
        if (code != 0 && code != 2 && code != 5)
            return 0;
    }
    if (!q || IsPairBoxOccupied(openings, p, q, features))
        return 0;
    const QVUnitVector na = QVFace(a).GetPlaneNormal();
    const QVUnitVector nb = QVFace(b).GetPlaneNormal();
    // Openings at the two ends of a passage face away from each other: normals (0,0,1) and
    // (0,0,-1) give -1. Two faces pointing the same way give 1 and fail.
    const double ab = na % nb;
    if (!(ab > -1.0 - QV_RESABS && ab < -1.0 + QV_RESABS))
        return 0;
    for (int i = 0; i < walls.GetCount(); ++i) {
        // The product must be about 0, so the walls run straight from one opening to the other. A
        // tilted wall or a bottom parallel to the openings fails.
        const double d = QVFace(walls[i]).GetPlaneNormal() % na;
        if (!(d > -QV_RESABS && d < QV_RESABS))
            return 0;
    }
    // No blend lines the opening: across every inner-loop edge lies the face the blend-aware
    // crossing reaches.
    for (int k = 0; k < 2; ++k) {
        for (const QVTagList& loop : PairInnerLoopCoEdges(QVFace(openings[k]))) {
            for (int i = 0; i < loop.num_entry(); ++i) {
                const QVCoEdge c(loop[i]);
                CflFeature* x = nullptr;
                int mark = 0;
                // If a blend lay at this edge, the crossing would step over it and arrive at a
                // different face than the direct partner's. Equal faces therefore show that the
                // wall meets the opening directly.
                const QVCoEdge r = m_context.GetCoEdgeAcrossBlend(c, x, mark);
                if (r.IsNull() || GetPartnerCoEdge(c).GetFace() != r.GetFace())
                    return 0;
            }
        }
    }
    return 1;
}

// Compares the faces around the outer loops of the two openings by plane normal. On a plain block
// with a passage from top to bottom the four sides surround both, so each normal finds its equal.
// A blend along an outer edge, a neighbour that is not planar, or unequal counts give 0.
int McBlindPocketRecognizer::HaveMatchingNeighbours(const AQVList<int>& openings) {
    if (openings.GetCount() < 2)
        return 0;
    AQVList<int> neighbours[2];
    for (int k = 0; k < 2; ++k) {
        const QVTagList coedges = PairOuterCoEdges(QVFace(openings[k]));
        for (int i = 0; i < coedges.num_entry(); ++i) {
            const QVCoEdge c(coedges[i]);
            CflFeature* x = nullptr;
            int mark = 0;
            const QVFace across = GetPartnerCoEdge(c).GetFace();
            const QVCoEdge r = m_context.GetCoEdgeAcrossBlend(c, x, mark);
            if (r.IsNull() || across != r.GetFace())
                return 0;
            // A face met along several edges is counted once, which keeps the two counts
            // comparable.
            neighbours[k].AddUnique(across.GetTag());
        }
    }
    if (neighbours[0].GetCount() != neighbours[1].GetCount())
        return 0;
    for (int i = 0; i < neighbours[0].GetCount(); ++i) {
        if (!PairIsPlanar(neighbours[0][i]))
            return 0;
        const QVUnitVector m = QVFace(neighbours[0][i]).GetPlaneNormal();
        int matched = 0;
        for (int j = 0; j < neighbours[1].GetCount() && !matched; ++j) {
            if (!PairIsPlanar(neighbours[1][j]))
                return 0;
            const QVUnitVector o = QVFace(neighbours[1][j]).GetPlaneNormal();
            // Compares components and not just directions up to sign, so a normal of (1,0,0) does
            // not match one of (-1,0,0).
            matched = std::fabs(m.x() - o.x()) < QV_RESABS && std::fabs(m.y() - o.y()) < QV_RESABS &&
                              std::fabs(m.z() - o.z()) < QV_RESABS
                          ? 1
                          : 0;
        }
        if (!matched)
            return 0;
    }
    return 1;
}

// Takes the box around both openings as the space of the passage and looks for another pocket
// whose box reaches into it. Only boxes are compared, so a pocket may count as occupying the space
// although its faces do not. The pair and the pockets marked on the openings are excepted.
int McBlindPocketRecognizer::IsPairBoxOccupied(const AQVList<int>& openings, QVMcPocketFeature* p,
                                               QVMcPocketFeature* q, const AQVList<QVMcPocketFeature*>& features) {
    if (openings.GetCount() < 2)
        return 0;
    const QVBox joint = QVFace(openings[0]).GetBox() | QVFace(openings[1]).GetBox();
    if (joint.empty())
        return 0;
    const McPocketFeatureFaceAttrib* markA = GetMcPocketFeatureFaceAttrib(openings[0]);
    const McPocketFeatureFaceAttrib* markB = GetMcPocketFeatureFaceAttrib(openings[1]);
    const QVMcPocketFeature* ownerA = markA ? markA->GetFeature() : nullptr;
    const QVMcPocketFeature* ownerB = markB ? markB->GetFeature() : nullptr;
    for (int i = 0; i < features.GetCount(); ++i) {
        const QVMcPocketFeature* r = features[i];
        if (!r || r == ownerA || r == ownerB || r == p || r == q)
            continue;
        const AQVList<int> faces = PairWallsAndBottoms(r);
        QVBox box;
        int any = 0;
        for (int k = 0; k < faces.GetCount(); ++k) {
            const QVBox b = QVFace(faces[k]).GetBox();
            if (b.empty())
                continue;
            // The first non-empty box is taken as it is, so the union covers only the pocket's own
            // faces.
            box = any ? (box | b) : b;
            any = 1;
        }
        if (!any)
            continue;
        // Boxes are apart as soon as they fail to overlap on one axis; only an overlap on all
        // three counts as occupied.
        if (PairIsThinOverlap(box.x_range().low(), box.x_range().high(), joint.x_range().low(), joint.x_range().high()) ||
            PairIsThinOverlap(box.y_range().low(), box.y_range().high(), joint.y_range().low(), joint.y_range().high()) ||
            PairIsThinOverlap(box.z_range().low(), box.z_range().high(), joint.z_range().low(), joint.z_range().high()))
            continue;
        return 1;
    }
    return 0;
}

// Each test that fails returns before anything has been built or listed, so the caller can still
// try the pair as a through pocket. The old pockets are not dropped here; that is left to
// MergePocketPairs.
int McBlindPocketRecognizer::MergeOpposedPocketPair(QVMcPocketFeature* p, QVMcPocketFeature* q,
                                                    AQVList<QVMcPocketFeature*>& features) {
    // A tee groove: the pair's smaller ring face is a floor whose single inner loop leads over
    // walls and concave edges to a face that faces the floor.
    if (m_settings.GetRecognizeTeeGrooves() == 0 || !p || !q || HasDirection() != 0)
        return 0;
    if (!ContainsPocketFaces(p, q))
        return 0;
    QVFace floor;
    QVFace other;
    if (!FindSmallerRingFace(p, q, floor) || !FindOtherConvexFace(p, q, floor, other))
        return 0;
    AQVList<int> groove;
    // Besides deciding, this fills groove, which becomes the walls of the new pocket and the basis
    // for the inner-loop blends.
    if (!IsTeeGrooveFloor(floor, groove))
        return 0;

    McPocketRecord candidate;
    candidate.Kind = 9;
    candidate.TeeFlag = 1;
    candidate.WallFaces = groove;
    candidate.CompletionMark = 1;
    candidate.SetSecondAxisFromSmallerFace(floor, other);
    CollectInnerLoopBlends(groove, floor, candidate.TeeBlendsB);
    CollectInnerLoopBlends(groove, other, candidate.TeeBlendsB);
    // TeeBlendsA must hold the outer-loop blends of both faces before their blend faces are
    // gathered into Faces3 below.
    CollectOuterLoopBlends(floor, candidate.TeeBlendsA);
    CollectOuterLoopBlends(other, candidate.TeeBlendsA);
    CollectBlendFacesOf(candidate.TeeBlendsA, floor, candidate.Faces3);
    CollectBlendFacesOf(candidate.TeeBlendsA, other, candidate.Faces3);
    // Faces3 is copied before the groove faces are added, so Faces9 holds blends and groove while
    // Faces3 keeps the blend faces alone.
    candidate.Faces9 = candidate.Faces3;
    candidate.Faces9.AddAllUnique(groove);

    QVMcPocketFeature* feature = nullptr;
    m_context.BuildPocketFeature(candidate, feature);
    // Without a feature nothing has been registered yet, so returning 0 leaves the features list
    // and the id map unchanged.
    if (!feature)
        return 0;
    g_mergedPocketIds.SetAt(feature->GetId(), 1);
    // The mark is stored under the feature's id, so it can be set only after the build has
    // produced one.
    if (candidate.CompletionMark == 1)
        McPocketCompletionMarks::Set(feature->GetId(), 1);
    features.AddUnique(feature);
    return 1;
}
