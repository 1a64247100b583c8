// The face-set growth route of the generic milling recognizer (single-level and multi-level
// recognition from seed faces) and the assignment of leftover faces to the features around them.
//
// On this route the given faces are seeds: the face set first grows over concave neighbours and
// over the faces of blends, then the island, loop and depression phases repeat while the features
// found keep growing the face set over their borders.
#include "genmill/GenerMillRecognizer.h"

#include "featuremodel/CflRecords.h"
#include "genmill/GMBoundaryTools.h"
#include "profiles/QVRegion.h"

#include <vector>

namespace {

// One level of a depth-first growth walk: the faces of the level and the next one to look at.
struct GrowthFrame {
    explicit GrowthFrame(const AQVList<int>& list) : faces(list) {}
    AQVList<int> faces;
    // Advanced before a deeper frame is pushed, so when that frame is popped the walk resumes at
    // the next face of this level.
    int at = 0;
};

}  // namespace

// Works on a copy of m_faces because the growth calls add to that list; faces added on the way are
// not treated as seeds themselves.
void GenerMillRecognizer::SeedGrowth() {
    const AQVList<int> seeds(m_faces);
    for (int i = 0; i < seeds.GetCount(); ++i) {
        // Built afresh: a record the seed had already is replaced.
        if (GenerMillFaceInfo* old = FindFaceInfo(seeds[i])) {
            // The key must go before the delete: BuildFaceInfo looks the face up and deletes
            // whatever record it finds, so an entry left here would be freed twice.
            m_faceInfos.RemoveKey(seeds[i]);
            delete old;
        }
        GenerMillFaceInfo* info = BuildFaceInfo(seeds[i]);
        if (!info) continue;
        if (info->m_concaveInnerFaces.GetCount() > 0) AddFacesWithNeighbours(AQVList<int>(info->m_concaveInnerFaces));
        if (m_multiLevel == 1 && info->m_otherInnerFaces.GetCount() > 0)
            AddFacesWithNeighbours(AQVList<int>(info->m_otherInnerFaces));
        GrowOverNeighbours(AQVList<int>(info->m_concaveOuterFaces));
    }
    EnsureBlendFeatures(m_inputFaces);
}

// Adds each face it reaches to both m_faces and m_inputFaces and asks step where to go next. For
// faces A, B where step gives C for A, the order is A, C, B. A step may itself start another walk
// over the same two lists, as the one in GrowOverNeighbours does.
void GenerMillRecognizer::GrowDepthFirst(const AQVList<int>& faces,
                                         const std::function<AQVList<int>(const GenerMillFaceInfo&)>& step) {
    if (faces.GetCount() == 0) return;
    EnsureBlendFeatures(faces);
    // Depth first, as a recursion over each new face's neighbours would go, on explicit frames.
    std::vector<GrowthFrame> frames;
    frames.emplace_back(faces);
    while (!frames.empty()) {
        GrowthFrame& top = frames.back();
        if (top.at >= top.faces.GetCount()) {
            frames.pop_back();
            continue;
        }
        const int f = top.faces[top.at++];
        // Membership in either list counts as visited. Since a face is entered in both before its
        // step runs, loops of neighbouring faces end and no face is expanded twice. A face without
        // a record still stays in the lists.
        if (m_faces.Find(f) || m_inputFaces.Find(f)) continue;
        m_faces.Add(f);
        m_inputFaces.Add(f);
        const GenerMillFaceInfo* info = GetOrBuildFaceInfo(f);
        if (!info) continue;
        const AQVList<int> next = step(*info);
        if (next.GetCount() == 0) continue;
        EnsureBlendFeatures(next);
        // May reallocate the vector and invalidate top, so top must not be used after this point
        // in the iteration.
        frames.emplace_back(next);
    }
}

// The given faces come in whatever their edges; from there an ordinary face leads on only over
// concave outer edges, a blend over all its outer edges. Inner loops are not followed.
void GenerMillRecognizer::AddFacesWithNeighbours(const AQVList<int>& faces) {
    GrowDepthFirst(faces, [](const GenerMillFaceInfo& info) {
        AQVList<int> next(info.m_concaveOuterFaces);
        if (info.IsBlend()) next.AddAll(info.m_otherOuterFaces);
        return next;
    });
}

// Unlike AddFacesWithNeighbours, this walk also enters the inner loops of each face it reaches.
// Those nested walks finish before the concave outer neighbours are visited, so a face they have
// taken is skipped here and not expanded again.
void GenerMillRecognizer::GrowOverNeighbours(const AQVList<int>& faces) {
    GrowDepthFirst(faces, [this](const GenerMillFaceInfo& info) {
        CflFeature* blend = info.m_blendFeature;
        if (blend && blend->GetTopologicalType() != 2 && blend->GetData()) {
            // The blends next to this one along its chain come in with it.
            const AQVList<int> chained(blend->GetData()->GetFourthIdListFaces());
            EnsureBlendFeatures(chained);
            for (int i = 0; i < chained.GetCount(); ++i) {
                const int x = chained[i];
                if (m_faces.Find(x) || m_inputFaces.Find(x)) continue;
                const GenerMillFaceInfo* xi = GetOrBuildFaceInfo(x);
                if (!xi || !xi->IsBlend()) continue;
                // Entered directly, not through next, so the walk does not go on from a chained
                // blend to its own neighbours.
                m_faces.Add(x);
                m_inputFaces.Add(x);
            }
        }
        const AQVList<int> concaveInner(info.m_concaveInnerFaces);
        const AQVList<int> otherInner(info.m_otherInnerFaces);
        AQVList<int> next(info.m_concaveOuterFaces);
        if (concaveInner.GetCount() > 0) AddFacesWithNeighbours(concaveInner);
        if (m_multiLevel == 1 && otherInner.GetCount() > 0) AddFacesWithNeighbours(otherInner);
        return next;
    });
}

// Lets through blends and faces with a concave outer neighbour. As a side effect, faces that had
// no record get one.
void GenerMillRecognizer::KeepFacesWithNeighbours(const AQVList<int>& faces, AQVList<int>& out) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        const GenerMillFaceInfo* info = GetOrBuildFaceInfo(faces[i]);
        if (info && (info->IsBlend() || info->m_concaveOuterFaces.GetCount() > 0)) out.AddUnique(faces[i]);
    }
}

// The phases run at least once, even with m_multiLevel at 0 on entry; GrowFeatures then sets the
// flag that decides on another round.
void GenerMillRecognizer::RunGrowthLoop() {
    do {
        FindTopFaceIslands();
        FindLoopFeatures();
        FindDepressions(0);
        GrowFeatures();
    } while (m_multiLevel == 1);
}

void GenerMillRecognizer::GrowFeatures() {
    if (m_features.GetCount() == 0) m_multiLevel = 0;
    int grown = 0;
    // Fixed before the loop, so a feature appended while it runs would wait for the next call.
    const int count = m_features.GetCount();
    for (int i = 0; i < count; ++i) {
        GenerMillFeature* feature = m_features[i];
        // Each feature is grown once over all rounds. A round with no feature left to grow clears
        // m_multiLevel below, which ends RunGrowthLoop.
        if (!feature || m_grownFeatures.Find(feature)) continue;
        grown = 1;
        m_grownFeatures.Add(feature);
        gmtools::RegionListGuard guard;
        AQVList<int> inner;
        BuildRegionsAndInnerEdges(AQVList<int>(feature->CSFs), guard.regions, inner);
        GrowFeatureOverBoundary(guard.regions, inner, feature);
    }
    // Replaces m_faces as a whole, so it has to wait until the features are grown:
    // GrowFeatureOverBoundary compares the size of that list before and after.
    RefreshWorkingFaces();
    if (!grown) m_multiLevel = 0;
}

// Looks across the boundary edges of the first region for faces not yet in m_inputFaces and grows
// from them.
void GenerMillRecognizer::GrowFeatureOverBoundary(AQVList<QVRegion*>& regions, const AQVList<int>& innerEdges,
                                                  GenerMillFeature* feature) {
    if (regions.GetCount() == 0 || !regions[0] || !feature) return;
    QVRegion* region = regions[0];
    const int start = m_faces.GetCount();
    int blend = 0;
    AQVList<QVBoundary*>& boundaries = region->GetBoundaryList();
    for (int b = 0; b < boundaries.GetCount(); ++b) {
        if (!boundaries[b]) continue;
        const AQVList<int> edges = gmtools::BoundaryEdges(*boundaries[b], &innerEdges);
        // Collects the faces on both sides of the boundary first, so their blends are prepared in
        // one call before any record is built.
        AQVList<int> near;
        for (int e = 0; e < edges.GetCount(); ++e) {
            int p = 0, q = 0;
            gmtools::EdgeFaces(edges[e], p, q);
            if (p) near.AddUnique(p);
            if (q) near.AddUnique(q);
        }
        EnsureBlendFeatures(near);
        for (int e = 0; e < edges.GetCount(); ++e) {
            int p = 0, q = 0;
            gmtools::EdgeFaces(edges[e], p, q);
            // At most one new face is taken per edge, p before q. With p = 11 already in
            // m_inputFaces and q = 12 not, s becomes 12; with both in the list the edge is
            // skipped.
            int s = 0;
            if (p != 0 && !m_inputFaces.Find(p))
                s = p;
            else if (q != 0 && !m_inputFaces.Find(q))
                s = q;
            else
                continue;
            GetOrBuildFaceInfo(s);
            // Marked even if nothing grows from it, so another edge of the same face is passed
            // over and the walks below do not come back to it. It joins m_faces only as a blend or
            // with a concave outer neighbour.
            m_inputFaces.Add(s);
            const GenerMillFaceInfo* info = FindFaceInfo(s);
            if (!info) continue;
            AQVList<int> G(info->m_concaveOuterFaces);
            if (info->IsBlend()) {
                m_faces.Add(s);
                AQVList<int> kept;
                // Neighbours over edges that are not concave are filtered first, because
                // GrowOverNeighbours would take in whatever it is handed.
                KeepFacesWithNeighbours(AQVList<int>(info->m_otherOuterFaces), kept);
                G.AddAll(kept);
                GrowOverNeighbours(G);
                blend = 1;
            } else if (G.GetCount() > 0) {
                m_faces.Add(s);
                if (info->m_concaveInnerFaces.GetCount() > 0) G.AddAll(info->m_concaveInnerFaces);
                if (info->m_otherInnerFaces.GetCount() > 0) G.AddAll(info->m_otherInnerFaces);
                GrowOverNeighbours(G);
            }
        }
    }
    if (blend == 1) AssignBlendFaces();
    m_multiLevel = m_faces.GetCount() != start ? 1 : blend;
}

// A single feature takes the faces into CSFs. Several features share them: with A and B, each face
// is listed in the SFFs of both, and its m_faceOwners entry ends up as B, the last one set.
// Returns the number of features served, or 0 for an empty list.
int GenerMillRecognizer::AssignFacesToFeatures(const AQVList<int>& faces, const AQVList<GenerMillFeature*>& features) {
    const int n = features.GetCount();
    if (n == 0) return 0;
    if (n == 1) {
        GenerMillFeature* feature = features[0];
        if (!feature) return 0;
        for (int i = 0; i < faces.GetCount(); ++i) {
            feature->CSFs.AddUnique(faces[i]);
            m_faceOwners.SetAt(faces[i], feature);
        }
        return 1;
    }
    for (int k = 0; k < n; ++k) {
        GenerMillFeature* feature = features[k];
        if (!feature) return 0;
        for (int i = 0; i < faces.GetCount(); ++i) {
            feature->SFFs.Add(faces[i]);
            m_faceOwners.SetAt(faces[i], feature);
        }
    }
    return n;
}
