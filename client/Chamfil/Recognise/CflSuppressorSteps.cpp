// The suppressor's face-deletion step and the search for the sharp edges a suppression created.
#include <cmath>
#include <vector>

#include "Chamfil/Recognise/CflChains.h"
#include "Chamfil/Recognise/CflRecognition.h"
#include "Chamfil/Recognise/CflSuppressor.h"
#include "Chamfil/Recognise/CflSuppressorChains.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILLoop.h"
#include "MIL/para/MDL/MILPartitionMark.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVVertex.h"
#include "geometry/QVIntersect3D.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// Zero of the chamfer angle test and the apex test (not part-scaled).
constexpr double kStepZero = 1e-8;

// Passes null through, so callers test the returned record once instead of testing the feature and
// its record separately.
CflFeatureData* StepDataOf(const CflFeature* feature) {
    return feature ? feature->GetData() : nullptr;
}

// Looks at the first blend face of the record alone; a feature without a record gives 0, the value
// used here for no face.
int StepBlendFaceOf(const CflFeature* feature) {
    CflFeatureData* data = StepDataOf(feature);
    return data ? data->GetBlendFaces().FirstOrZero() : 0;
}

// One fresh recognition of the blend faces given, with the default fillet parameters and the given
// faces only; the caller owns what is found.
void StepRecognizeAgain(const AQVList<int>& faces, AQVList<CflFeature*>& found) {
    CflFilletParams params;
    init_cfl_fillet_params(&params);
    CflRecognitionFlag kind = 0;
    aqv_cfl_recognize_fillets(faces, found, &params, &kind);
}

// A missing record counts as not plain, so a recognition that yields no data can never replace a
// feature's record.
bool StepPlainSupports(const CflFeatureData* data) {
    return data && data->HasSupportOtherThan1Or4() == 0;
}

// Compares each coordinate on its own, so the tolerance region is a box around the point; a
// difference of exactly QV_RESABS already counts as apart.
bool StepSamePosition(const QVPosition& a, const QVPosition& b) {
    return std::fabs(a.x() - b.x()) < QV_RESABS && std::fabs(a.y() - b.y()) < QV_RESABS &&
           std::fabs(a.z() - b.z()) < QV_RESABS;
}

bool StepEdgeEnds(int edge, QVPosition& start, QVPosition& end) {
    return GetEdgeEndPoints(QVEdge(edge), &start, &end) != 0;
}

// The data records and variable-fillet radii of a chain's features, to be put back.
class StepRecordSnapshot {
public:
    // Has to be built before the refresh methods run, since it copies the records as they stand at
    // that moment. Features without a record are left out, and radii are copied for geometry kind
    // 2 alone, the kind whose end radii the refresh changes.
    explicit StepRecordSnapshot(CflChain* chain) {
        const AQVList<CflFeature*> feats = chain->GetFeatures();
        for (int i = 0; i < feats.GetCount(); ++i) {
            CflFeature* f = feats[i];
            if (!f || !f->GetData())
                continue;
            Entry e{f, *f->GetData(), {}};
            if (f->GetGeom() && f->GetGeom()->GetKind() == 2) {
                const auto* v = static_cast<const CflVariableEdgeFillet*>(f->GetGeom());
                e.radii.assign(v->GetRadii(), v->GetRadii() + v->GetSampleCount());
            }
            m_entries.push_back(e);
        }
    }
    // Writes the copies back through the feature pointers, so the features must still exist.
    // Calling it more than once gives the same result, as the stored copies are not used up.
    void Restore() {
        for (Entry& e : m_entries) {
            *e.feature->GetData() = e.data;
            // The kind is tested again before the cast; an entry with no saved radii gets its
            // record back and its geometry is left alone.
            if (!e.radii.empty() && e.feature->GetGeom() && e.feature->GetGeom()->GetKind() == 2)
                static_cast<CflVariableEdgeFillet*>(e.feature->GetGeom())->SetRadii(e.radii.data());
        }
    }

private:
    // The feature is referenced, not owned, while the record and radii are held by value, so later
    // changes to the feature do not reach them.
    struct Entry {
        CflFeature* feature;
        CflFeatureData data;
        std::vector<double> radii;
    };
    std::vector<Entry> m_entries;
};

} // namespace

// ---- Face deletion --------------------------------------------------------------------------------

int CflSuppressor::SuppressByFaceDeletion(int body, CflChain* chain) {
    // Returns 1 after a deletion that held, otherwise 0. The order matters: refuse early, save the
    // records, refresh them, collect the old edges, delete, and only then either restore the
    // records or search for created edges.
    if (!chain)
        return 0;
    if (params.refuseInteracting == 1 && CflChainHasInteraction(chain))
        return 0;
    // Assigned faces go together with the blend faces, each once. A 0 in either list means no face
    // and must not reach the kernel as a tag.
    AQVList<int> faces = chain->GetBlendFaces();
    faces.AddAllUnique(chain->GetAssignedFaces());
    faces.Remove(0);
    // The refreshed records stand only when the faces go: a refused or failed deletion puts the
    // records and end radii back as they were.
    StepRecordSnapshot snapshot(chain);
    RefreshSupportKinds(chain);
    RefreshVariableFilletEnds(chain);
    // The edges are gathered while the blend faces still exist; after the deletion their tags
    // could no longer be asked for their boundary.
    AQVList<int> edges;
    for (int i = 0; i < faces.GetCount(); ++i)
        edges.AddAllUnique(CflFaceEdges(faces[i]));
    // An apex blend is refused here, after the refresh, so it ends with result 0 and takes the
    // same restoring path as a failed deletion.
    const int r = IsApexVertexBlend(chain) ? 0 : DeleteBlendFaces(body, faces);
    if (r != 1)
        snapshot.Restore();
    if (r == 1) {
        // Edges that bounded the deleted faces stop counting as known. If one of them stays in the
        // healed body as a sharp edge between the supports, it can then be recorded as created;
        // left in the list, it would be filtered out.
        knownEdges.RemoveList(edges);
        // Must be set before the created edges are recorded, because MigrateFeatureToEdges skips
        // side faces that are not in this list.
        currentFaces = CflBodyFaces(body);
        chain->SetSuppressed(1);
        RecordCreatedEdges(body, chain);
    }
    return r;
}

// Tries up to two kernel operations on the same faces and returns 1 as soon as one succeeds and
// leaves a body that passes the check. An empty face list is a failure, not a success with nothing
// to do.
int CflSuppressor::DeleteBlendFaces(int body, const AQVList<int>& faces) {
    if (faces.GetCount() == 0)
        return 0;
    QVTagList tags;
    faces.CopyToTagList(tags);
    QVBody handle(body);
    // A deletion the kernel accepts but whose healed body fails the kernel's check counts as
    // failed: the body goes back to the mark before the next way is tried.
    MILPartitionMark mark;
    mark.Make(handle);
    // Turns a kernel result into 1 or 0: a result other than 1 is a failure, and a result of 1
    // counts only if the body also passes the check. After a rollback the mark is kept, so that
    // the second way can use it too.
    auto sound = [&](int done) {
        if (done != 1)
            return 0;
        if (handle.IsClean())
            return 1;
        if (mark.GetTag() != 0)
            mark.GoTo(handle);
        return 0;
    };
    int r = 0;
    if (params.deleteFaces != 0)
        r = sound(handle.DeleteFaces(tags));
    // Runs when face deletion is switched off as well as when it failed, since r is 0 in both
    // cases. With both switches off the method returns 0 and the body is not touched.
    if (r == 0 && params.deleteBlends != 0)
        r = sound(handle.DeleteBlends(tags));
    // The mark is released on success and failure alike, after both ways have had their use of it.
    if (mark.GetTag() != 0)
        mark.Delete(handle);
    return r;
}

// Looks at edge blends (topological type 1) that have a support kind other than 1 or 4, and
// replaces the record only if recognizing the same blend faces gives exactly one feature with
// plain supports. In other cases the old record stays.
void CflSuppressor::RefreshSupportKinds(CflChain* chain) {
    if (!chain)
        return;
    const AQVList<CflFeature*> feats = chain->GetFeatures();
    for (int i = 0; i < feats.GetCount(); ++i) {
        CflFeature* f = feats[i];
        CflFeatureData* data = StepDataOf(f);
        if (!f || f->GetTopologicalType() != 1 || !data || !data->HasSupportOtherThan1Or4())
            continue;
        AQVList<CflFeature*> found;
        StepRecognizeAgain(data->GetBlendFaces(), found);
        if (found.GetCount() == 1 && found[0] && StepPlainSupports(found[0]->GetData())) {
            // The assignment overwrites the whole record, including this flag, which belongs to
            // the feature and not to the fresh recognition; it is therefore saved first and set
            // again afterwards.
            const int blocked = data->IsFlagA();
            *data = *found[0]->GetData();
            data->SetFlagA(blocked);
        }
        // The features found by the trial recognition are owned here and deleted on each round,
        // used or not; the record must be taken over before this.
        found.DeleteAll();
    }
}

// Takes the first and last radius from a fresh recognition of each variable fillet (geometry kind
// 2) and sets them as the end radii. Nothing changes unless exactly one feature is found and it is
// again of kind 2 with at least one sample.
void CflSuppressor::RefreshVariableFilletEnds(CflChain* chain) {
    if (!chain)
        return;
    const AQVList<CflFeature*> feats = chain->GetFeatures();
    for (int i = 0; i < feats.GetCount(); ++i) {
        CflFeature* f = feats[i];
        if (!f || !f->GetGeom() || f->GetGeom()->GetKind() != 2 || !f->GetData())
            continue;
        AQVList<CflFeature*> found;
        StepRecognizeAgain(f->GetData()->GetBlendFaces(), found);
        const CflFeature* g = found.GetCount() == 1 ? found[0] : nullptr;
        if (g && g->GetGeom() && g->GetGeom()->GetKind() == 2) {
            const auto* fresh = static_cast<const CflVariableEdgeFillet*>(g->GetGeom());
            const int n = fresh->GetSampleCount();
            if (n > 0) {
                double ends[2] = {fresh->GetRadii()[0], fresh->GetRadii()[n - 1]};
                const AQVList<int>& own = f->GetData()->GetSide1Edges();
                // Without a fresh record the feature's own list stands in for it, so the
                // comparison below finds equal edges and the radii are not swapped.
                const AQVList<int>& other = g->GetData() ? g->GetData()->GetSide1Edges() : own;
                // A different first edge on side 1 is taken to mean that the fresh fillet runs the
                // other way. With fresh end radii 2 and 5, own first edge 11 and fresh first edge
                // 14, the feature gets 5 and 2.
                if (own.GetCount() > 0 && other.GetCount() > 0 && own[0] != other[0])
                    std::swap(ends[0], ends[1]);
                static_cast<CflVariableEdgeFillet*>(f->GetGeom())->SetEndRadii(ends);
            }
        }
        found.DeleteAll();
    }
}

// Looks at the edges that leave the corners of the blend face and asks whether the straight ones,
// extended as lines, run through one point. SuppressByFaceDeletion does not try to delete such a
// blend.
int IsApexVertexBlend(CflChain* chain) {
    if (!chain)
        return 0;
    const AQVList<CflFeature*> feats = chain->GetFeatures();
    if (feats.GetCount() != 1 || !StepDataOf(feats[0]))
        return 0;
    const QVFace face(StepBlendFaceOf(feats[0]));
    QVTagList outer, inner;
    GetFaceLoopEdges(face, &outer, &inner);
    // Only a face with a single outer loop and no inner loop can qualify, so the corners form one
    // closed run.
    if (GetFaceNumOuterLoops(face) > 1 || inner.GetCount() > 0)
        return 0;
    AQVList<int> loop;
    for (int i = 0; i < outer.GetCount(); ++i)
        loop.Append(outer[i]);
    AQVList<int> candidates;
    for (int i = 0; i < loop.GetCount(); ++i) {
        const QVVertex vertex(QVCoEdge(loop[i]).GetStartVertex().GetTag());
        QVTagList edges;
        // More than three edges at a corner means more than one edge leaves the blend there, which
        // is not the simple pattern looked for.
        if (vertex.GetAllEdges(edges) > 3)
            return 0;
        for (int k = 0; k < edges.GetCount(); ++k) {
            AqvLinkList<int> fins;
            // Exactly two coedges are required because both are read just below; laminar and
            // non-manifold edges end the test here.
            if (MDLEdge(edges[k]).GetAllCoEdges(fins).GetValue() != 2)
                return 0;
            // An edge with a coedge in the loop bounds the blend itself. What remains is the edge
            // leading away from the corner.
            if (loop.Find(fins[0]) || loop.Find(fins[1]))
                continue;
            // Curve kind 0 is a straight line. Curved edges are passed over and do not refuse the
            // blend by themselves, but at least three straight ones must remain.
            if (GetEdgeCurveKind(QVEdge(edges[k])) == 0)
                candidates.Append(edges[k]);
        }
    }
    if (candidates.GetCount() < 3)
        return 0;
    QVPosition apex;
    // Intersects neighbouring candidates as lines given by point and direction. With three
    // candidates the pairs are 0-1 and 1-2: the first sets the apex and the second must meet it
    // within 1e-8. A pair without an intersection refuses the blend.
    for (int k = 0; k + 1 < candidates.GetCount(); ++k) {
        QVPosition p1, p2;
        QVVector d1, d2;
        if (!QVEdge(candidates[k]).GetLineParams(p1, d1) || !QVEdge(candidates[k + 1]).GetLineParams(p2, d2))
            return 0;
        QVPosition x;
        if (!QVIntersectLineLine(p1, p2, normalise(d1), normalise(d2), x))
            return 0;
        if (k == 0) {
            apex = x;
        } else if (!(x.distance(apex) < kStepZero)) {
            // The negated comparison also refuses a distance that is not a number, which a plain
            // "greater or equal" test would let through.
            return 0;
        }
    }
    return 1;
}

int DropMultiLoopBlendFaces(CflChain* chain, AQVList<int>& faces) {
    if (!chain)
        return 0;
    // Work goes on in a copy, so the early return for a feature without a record leaves the
    // caller's list unchanged even if faces were already dropped from the copy.
    AQVList<int> kept = faces;
    int dropped = 0;
    const AQVList<CflFeature*> feats = chain->GetFeatures();
    for (int i = 0; i < feats.GetCount(); ++i) {
        const CflFeature* f = feats[i];
        if (!f || f->GetTopologicalType() == 2)
            continue;
        CflFeatureData* data = f->GetData();
        if (!data)
            return 0;
        const int face = data->GetBlendFaces().FirstOrZero();
        if (!kept.Find(face) || GetFaceNumOuterLoops(QVFace(face)) <= 1)
            continue;
        QVTagList outer;
        GetFaceLoopEdges(QVFace(face), &outer, nullptr);
        AQVList<int> coedges;
        for (int k = 0; k < outer.GetCount(); ++k)
            coedges.AddUnique(outer[k]);
        // Compares counts, not the coedges themselves. A face whose outer loops hold 6 coedges
        // against 2 + 2 side edges is dropped; with 4 against 2 + 2 it stays.
        if (coedges.GetCount() != data->GetSide1Edges().GetCount() + data->GetSide2Edges().GetCount()) {
            kept.Remove(face);
            dropped = 1;
        }
    }
    if (dropped)
        faces = kept;
    return dropped;
}

// ---- Created edges --------------------------------------------------------------------------------

void CflSuppressor::RecordCreatedEdges(int body, CflChain* chain) {
    // Works in two rounds: first each feature looks for its own created edges, then features left
    // empty are bridged from their neighbours. The second round needs the finished results of the
    // first.
    if (!chain)
        return;
    const AQVList<CflFeature*> feats = chain->GetFeatures();
    AQVList<int> bodyFaces;
    CflFeatureData::GetBodyFaces(bodyFaces);
    for (int i = 0; i < feats.GetCount(); ++i) {
        CflFeature* f = feats[i];
        if (!f)
            continue;
        if (f->GetData())
            f->GetData()->RepairSideFaces(bodyFaces);
        AQVList<CflFeature*> group;
        FindSameSupportFeatures(f, feats, group);
        MigrateFeatureToEdges(body, f, group);
    }
    // The first and last features have one neighbour only and are not bridged. Two empty features
    // in a row both stay empty, since each lacks a record on one side.
    for (int i = 1; i + 1 < feats.GetCount(); ++i) {
        CflFeature *a = feats[i - 1], *m = feats[i], *b = feats[i + 1];
        if (!a || !m || !b || !a->GetEdgeFeatures() || !m->GetEdgeFeatures() || !b->GetEdgeFeatures())
            continue;
        if (m->GetEdgeFeatures()->GetCount() == 0 && a->GetEdgeFeatures()->GetCount() > 0 &&
            b->GetEdgeFeatures()->GetCount() > 0)
            BridgeCreatedEdge(m, *a->GetEdgeFeatures(), *b->GetEdgeFeatures());
    }
}

// Walks the loops of the side 1 faces and takes the sharp edges whose other face is on side 2 and
// that are neither known nor claimed. Each becomes a record in the feature's created-edge list.
void CflSuppressor::MigrateFeatureToEdges(int, CflFeature* feature, const AQVList<CflFeature*>& group) {
    CflFeatureData* data = StepDataOf(feature);
    if (!feature || !feature->GetEdgeFeatures() || !data)
        return;
    const AQVList<int> s1 = data->GetSide1Faces(), s2 = data->GetSide2Faces();
    const int k1 = data->GetSide1Support(), k2 = data->GetSide2Support();
    CflLeafChain* leaf = feature->GetLeafChain();
    const int cliff = leaf ? leaf->IsCliffChain() : 0;
    // A support of kind 2 on either side gives no created edge here unless the feature's leaf
    // chain is a cliff chain.
    if (!cliff && (k1 == 2 || k2 == 2))
        return;
    const int planarChamfer = IsPlanarSidedEdgeChamfer(feature);
    AQVList<int> candidates;
    for (int i = 0; i < s1.GetCount(); ++i) {
        // The record may still name faces that have left the body; their tags must not be asked
        // for loops.
        if (!currentFaces.Find(s1[i]))
            continue;
        const AQVList<int> coedges = CflFaceLoopCoEdges(s1[i]);
        for (int k = 0; k < coedges.GetCount(); ++k) {
            const QVCoEdge c(coedges[k]);
            const int e = c.GetEdge().GetTag();
            const int p = CflFaceAcross(coedges[k]);
            if (e == 0 || CflIsSmoothEdge(e) || !s2.Find(p) || knownEdges.Find(e) || claimedEdges.Find(e))
                continue;
            // Two planar supports may meet in new edges that have nothing to do with this chamfer,
            // so the angle between them must also agree with the chamfer's own angles.
            if (planarChamfer && !ChamferAngleMatches(feature, c))
                continue;
            candidates.AddUnique(e);
        }
    }
    // Several blends between the same two faces see the same new edges. If two such blends leave
    // two edges, the first takes the one nearest to its reference points; the second then finds
    // one unclaimed edge and takes it without a distance test.
    if (group.GetCount() > 1 && group.Find(feature) && candidates.GetCount() > 1) {
        const int nearest = PickEdgeNearestReferencePoints(candidates, feature);
        candidates.RemoveAll();
        if (nearest)
            candidates.Append(nearest);
    }
    for (int i = 0; i < candidates.GetCount(); ++i) {
        const int e = candidates[i];
        auto* record = new CflEdgeFeature(e, CflEdgeOrientationFlag(e, s1, s2));
        record->SetSide(data->GetEndKind());
        feature->GetEdgeFeatures()->Append(record);
        // Claimed at once, so that the features handled after this one do not record the same edge
        // again.
        claimedEdges.Append(e);
        if (feature->GetGeom() && feature->GetGeom()->GetKind() == 2)
            ProjectFilletPointsOnEdge(feature, e);
    }
}

// Compares the first face of each side, in either order: supports 10 and 20 match 20 and 10. The
// feature itself is added even when it has no side faces, so the result is empty only for a null
// feature.
void CflSuppressor::FindSameSupportFeatures(CflFeature* feature, const AQVList<CflFeature*>& features,
                                            AQVList<CflFeature*>& out) const {
    CflFeatureData* data = StepDataOf(feature);
    if (data && data->GetSide1Faces().GetCount() > 0 && data->GetSide2Faces().GetCount() > 0) {
        const int a = data->GetSide1Faces()[0], b = data->GetSide2Faces()[0];
        for (int i = 0; i < features.GetCount(); ++i) {
            CflFeatureData* other = StepDataOf(features[i]);
            if (!other || other->GetSide1Faces().GetCount() == 0 || other->GetSide2Faces().GetCount() == 0)
                continue;
            const int c = other->GetSide1Faces()[0], d = other->GetSide2Faces()[0];
            if ((c == a && d == b) || (c == b && d == a))
                out.AddUnique(features[i]);
        }
    }
    if (feature)
        out.AddUnique(feature);
}

// Scores an edge by the distances from its midpoint to both reference points, added up, and takes
// the lowest. Distances 3 and 4 (7) win over 2 and 6 (8); on a tie the earlier edge stays. 0 means
// no choice was possible.
int CflSuppressor::PickEdgeNearestReferencePoints(const AQVList<int>& edges, CflFeature* feature) const {
    CflFeatureData* data = StepDataOf(feature);
    if (!data || edges.GetCount() == 0)
        return 0;
    QVPosition p1, p2;
    data->GetReferencePoints(p1, p2);
    int best = edges[0];
    const QVPosition m0 = QVEdge(best).GetMidPos();
    double bestScore = m0.distance(p1) + m0.distance(p2);
    for (int i = 1; i < edges.GetCount(); ++i) {
        const QVPosition m = QVEdge(edges[i]).GetMidPos();
        const double score = m.distance(p1) + m.distance(p2);
        if (score < bestScore) {
            best = edges[i];
            bestScore = score;
        }
    }
    return best;
}

// Handles a feature whose own supports gave no new edge: the edge is sought between the two faces
// that adjoin both supports. It is recorded only if it is the single new one and links the first
// created edges of the two neighbours.
void CflSuppressor::BridgeCreatedEdge(CflFeature* feature, AQVList<CflEdgeFeature*>& previous,
                                      AQVList<CflEdgeFeature*>& next) {
    if (!feature || !feature->GetEdgeFeatures() || previous.GetCount() == 0 || next.GetCount() == 0 ||
        !previous[0] || !next[0])
        return;
    const int a = previous[0]->m_edge, b = next[0]->m_edge;
    CflFeatureData* data = StepDataOf(feature);
    const AQVList<int> s1 = data ? data->GetSide1Faces() : AQVList<int>();
    const AQVList<int> s2 = data ? data->GetSide2Faces() : AQVList<int>();
    AQVList<int> common;
    FindCommonNeighbourFaces(s1, s2, common);
    // With fewer or more than two common neighbours there is no definite pair of faces to search
    // between, so nothing is recorded.
    if (common.GetCount() != 2)
        return;
    AQVList<int> fresh;
    FindNewSharedEdges(common[0], common[1], fresh);
    if (fresh.GetCount() != 1 || !EdgeBridgesEdges(fresh[0], a, b))
        return;
    auto* record = new CflEdgeFeature(fresh[0], CflEdgeOrientationFlag(fresh[0], s1, s2));
    record->SetSide(data ? data->GetEndKind() : 0);
    feature->GetEdgeFeatures()->Append(record);
    claimedEdges.Append(fresh[0]);
}

void CflSuppressor::FindCommonNeighbourFaces(const AQVList<int>& side1, const AQVList<int>& side2,
                                             AQVList<int>& out) const {
    if (side1.GetCount() == 0 || side2.GetCount() == 0)
        return;
    AQVList<int> n1, n2;
    const AQVList<int> c1 = CflFaceLoopCoEdges(side1[0]), c2 = CflFaceLoopCoEdges(side2[0]);
    for (int i = 0; i < c1.GetCount(); ++i)
        n1.AddUnique(CflFaceAcross(c1[i]));
    for (int i = 0; i < c2.GetCount(); ++i)
        n2.AddUnique(CflFaceAcross(c2[i]));
    // A laminar edge contributes 0 as the face across; without the test, two supports with laminar
    // edges would appear to share a neighbour.
    for (int i = 0; i < n1.GetCount(); ++i)
        if (n1[i] && n2.Find(n1[i]))
            out.AddUnique(n1[i]);
}

void CflSuppressor::FindNewSharedEdges(int faceA, int faceB, AQVList<int>& out) const {
    const AQVList<int> a = CflFaceEdges(faceA), b = CflFaceEdges(faceB);
    for (int i = 0; i < a.GetCount(); ++i) {
        const int e = a[i];
        if (!b.Find(e) || CflIsSmoothEdge(e) || knownEdges.Find(e) || claimedEdges.Find(e))
            continue;
        out.Append(e);
    }
}

// Tests both directions: with e running from A to B, it is enough that q has an end at A and r an
// end at B, or the reverse. If the end points of one of the edges cannot be had, the answer is 0.
int EdgeBridgesEdges(int e, int q, int r) {
    QVPosition e0, e1, q0, q1, r0, r1;
    if (!StepEdgeEnds(e, e0, e1) || !StepEdgeEnds(q, q0, q1) || !StepEdgeEnds(r, r0, r1))
        return 0;
    auto touches = [](const QVPosition& p, const QVPosition& a, const QVPosition& b) {
        return StepSamePosition(p, a) || StepSamePosition(p, b);
    };
    return (touches(e0, q0, q1) && touches(e1, r0, r1)) || (touches(e1, q0, q1) && touches(e0, r0, r1)) ? 1
                                                                                                        : 0;
}

// One planar face on each side is enough, even if that side also has curved faces. A positive
// answer makes MigrateFeatureToEdges apply the angle test.
int IsPlanarSidedEdgeChamfer(const CflFeature* feature) {
    CflFeatureData* data = StepDataOf(feature);
    if (!feature || !data || feature->GetType() != 2 || feature->GetTopologicalType() != 1)
        return 0;
    auto anyPlanar = [](const AQVList<int>& faces) {
        for (int i = 0; i < faces.GetCount(); ++i)
            if (GetFaceSurfaceKind(QVFace(faces[i])) == 0)
                return true;
        return false;
    };
    return anyPlanar(data->GetSide1Faces()) && anyPlanar(data->GetSide2Faces()) ? 1 : 0;
}

// Compares the angle between the face normals at the edge's middle with the sum of the chamfer's
// two angles. Angles of 45 and 45 degrees fit supports whose normals are 90 degrees apart.
// Geometry of another kind than 4 does not match.
int ChamferAngleMatches(const CflFeature* feature, const QVCoEdge& coedge) {
    const CflGeom* geom = feature ? feature->GetGeom() : nullptr;
    if (!geom || geom->GetKind() != 4)
        return 0;
    const QVVector n = CoEdgeFaceNormalAtMid(coedge);
    const QVVector m = CoEdgeFaceNormalAtMid(QVCoEdge(coedge.GetPartner().GetTag()));
    double dot = n % m;
    dot = dot > 1.0 ? 1.0 : (dot < -1.0 ? -1.0 : dot);
    // Using the lengths of both the cross and the dot product keeps the angle accurate near 0 and
    // 180 degrees, where an arc cosine would lose digits needed for the 1e-8 tolerance.
    const double theta = std::atan2((n * m).len(), dot);
    const auto* chamfer = static_cast<const CflEdgeChamfer*>(geom);
    const double a = std::fabs(chamfer->GetAngle1()) + std::fabs(chamfer->GetAngle2());
    return a - kStepZero < theta && theta < a + kStepZero ? 1 : 0;
}

// Moves the sample positions of a variable fillet onto the curve of the created edge. A point for
// which no closest point is found keeps its old position, so the number of samples does not
// change.
void CflSuppressor::ProjectFilletPointsOnEdge(CflFeature* feature, int edge) const {
    CflGeom* geom = feature ? feature->GetGeom() : nullptr;
    if (!geom || geom->GetKind() != 2)
        return;
    auto* fillet = static_cast<CflVariableEdgeFillet*>(geom);
    const MILCurve curve = MILEdge(edge).GetCurve();
    std::vector<std::array<double, 3>> points = fillet->GetSamplePositions();
    std::vector<const double*> rows;
    for (auto& p : points) {
        QVPosition closest;
        if (GetClosestPointOnCurve(curve, QVPosition(p[0], p[1], p[2]), closest, nullptr))
            p = {closest.x(), closest.y(), closest.z()};
    }
    // The rows point into the points vector, so it must not grow or be destroyed before the
    // positions have been handed over.
    for (const auto& p : points)
        rows.push_back(p.data());
    if (!rows.empty())
        fillet->SetSamplePositions(rows.data());
}

// Smooth edges count as shared here too, unlike in FindNewSharedEdges.
int FacesShareEdge(int faceA, int faceB) {
    const AQVList<int> a = CflFaceEdges(faceA), b = CflFaceEdges(faceB);
    for (int i = 0; i < a.GetCount(); ++i)
        if (b.Find(a[i]))
            return 1;
    return 0;
}

void ExtendCreatedEdgesToVertexBlends(const AQVList<CflFeature*>& features) {
    for (int i = 0; i + 1 < features.GetCount(); ++i) {
        CflFeature *cur = features[i], *next = features[i + 1];
        if (!cur || !next || !cur->GetEdgeFeatures())
            return;
        AQVList<CflEdgeFeature*>& records = *cur->GetEdgeFeatures();
        // Requires an edge blend with exactly one record followed by a vertex blend. Once
        // extended, the edge blend has two records, so a second call leaves it alone.
        if (cur->GetTopologicalType() != 1 || next->GetTopologicalType() != 2 || records.GetCount() != 1 ||
            !records[0] || !next->GetData())
            continue;
        const int side = cur->GetData() ? cur->GetData()->GetEndKind() : 0;
        const AQVList<int> x = next->GetData()->GetFourthIdListFaces();
        const MILEdge e(records[0]->m_edge);
        const QVCoEdge first(e.GetFirstCoEdge().GetTag());
        bool recorded = false;
        // Tries the four coedges next to the created edge: next and previous on its first coedge,
        // then next and previous on the partner. The first that continues tangentially and borders
        // a face of the vertex blend's list is recorded.
        for (int k = 0; k < 4 && !recorded; ++k) {
            const QVCoEdge c = k < 2 ? first : QVCoEdge(first.GetPartner().GetTag());
            const QVCoEdge n = k % 2 == 0 ? c.GetNext() : CoEdgePrevious(c);
            if (c.IsNull() || n.IsNull() || !c.IsTangentTo(n))
                continue;
            QVFace f1, f2;
            GetEdgeFaces(n.GetEdge(), f1, f2);
            if (!x.Find(f1.GetTag()) && !x.Find(f2.GetTag()))
                continue;
            auto* record = new CflEdgeFeature(n.GetEdge().GetTag(), 0);
            record->SetSide(side);
            records.Append(record);
            recorded = true;
        }
        if (recorded)
            continue;
        // Fallback when no tangent continuation was found: if exactly two faces of the list are
        // still in this body, the edge between them is recorded instead.
        const int body = QVFace(first.GetFace().GetTag()).GetBody().GetTag();
        AQVList<int> kept;
        // The order of the tests matters: a tag in the list may no longer be a live entity, so
        // that is checked before its body is asked for.
        for (int k = 0; k < x.GetCount(); ++k)
            if (x[k] && MDLIsEntity(x[k]) && QVFace(x[k]).GetBody().GetTag() == body)
                kept.Append(x[k]);
        if (kept.GetCount() != 2)
            continue;
        const QVCoEdge between = GetCoEdgeBetweenFaces(QVFace(kept[0]), QVFace(kept[1]), nullptr);
        if (between.IsNull())
            continue;
        auto* record = new CflEdgeFeature(between.GetEdge().GetTag(), 0);
        record->SetSide(side);
        records.Append(record);
    }
}
