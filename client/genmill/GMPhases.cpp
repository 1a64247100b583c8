// Feature creation and the phases that follow the island phase: the loop phase, the depressions
// (faces joined by concave edges), the relations of islands and nested features to the feature
// around them, the hand-out of free blend faces and the absorption of enclosed faces.
#include "genmill/GenerMillRecognizer.h"

#include <cstddef>
#include <memory>
#include <vector>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"

namespace {

int GMPhaseBlendSense(const CflFeature* blend) {
    const CflGeom* geom = blend ? blend->GetGeom() : nullptr;
    return geom ? geom->GetAngleType() : 0;
}

// The support faces of a blend: its side-1 faces, then its side-2 faces.
AQVList<int> GMSupportFaces(const CflFeature* blend) {
    AQVList<int> faces;
    CflFeatureData* data = blend ? blend->GetData() : nullptr;
    if (data) {
        faces.AddAll(data->GetSide1Faces());
        faces.AddAll(data->GetSide2Faces());
    }
    return faces;
}

}  // namespace

// Every candidate must be a free input face; the feature is analysed, may be discarded, and is
// registered as the owner of its faces.
GenerMillFeature* GenerMillRecognizer::CreateFeature(const AQVList<int>& candidates, const AQVList<int>& bottom,
                                                     const AQVList<int>& top, int rejectSingle, int island) {
    if (candidates.GetCount() == 0) return nullptr;
    AQVList<int> distinct, kept;
    for (int i = 0; i < candidates.GetCount(); ++i) {
        const int face = candidates[i];
        if (!distinct.AddUnique(face)) continue;
        if (!IsOwned(face) && m_inputFaces.Find(face)) kept.Add(face);
    }
    if (kept.GetCount() < distinct.GetCount()) return nullptr;
    if (rejectSingle == 1 && kept.GetCount() == 1) return nullptr;

    AQVList<int> ssf;
    for (int i = 0; i < kept.GetCount(); ++i) {
        QVTagList adjacent;
        GetAdjacentFacesByLoop(QVFace(kept[i]), adjacent, nullptr, nullptr);
        for (int k = 0; k < adjacent.num_entry(); ++k) {
            const int face = adjacent[k];
            if (face != 0 && !m_inputFaces.Find(face)) ssf.AddUnique(face);
        }
    }
    std::unique_ptr<GenerMillFeature> made(new GenerMillFeature);
    made->CSFs = kept;
    made->SSFs = ssf;
    made->BottomFaces = bottom;
    made->TopFaces = top;
    made->IsIsland = island;
    AnalyseFeature(made.get());
    if (made->m_valid == 0 && made->IsIsland == 1) made->m_kind = 1;
    GenerMillFeature* feature = made.release();
    DiscardRejectedFeature(feature);
    RegisterFeature(feature);
    return feature;
}

void GenerMillRecognizer::RegisterFeature(GenerMillFeature* feature) {
    if (!feature) return;
    m_features.AddUnique(feature);
    for (int i = 0; i < feature->CSFs.GetCount(); ++i) {
        if (feature->CSFs[i] != 0) m_faceOwners.SetAt(feature->CSFs[i], feature);
    }
    if (feature->m_valid == 1 && feature->m_side == 1 && feature->IsIsland == 0) {
        for (int i = 0; i < feature->BottomFaces.GetCount(); ++i) {
            if (feature->BottomFaces[i] != 0) m_faceOwners.SetAt(feature->BottomFaces[i], feature);
        }
    }
}

void GenerMillRecognizer::FindLoopFeatures() {
    AQVList<int> list(m_faces);
    list.AddAllUnique(m_loopHostFaces);
    if (list.GetCount() == 0) return;
    PutCoaxialFacesFirst(list);
    AQVList<int> done;
    for (int i = 0; i < list.GetCount(); ++i) {
        const int face = list[i];
        if (IsOwned(face)) continue;
        AQVList<int> group;
        if (m_useDirection == 1) {
            if (done.Find(face)) continue;
            const GenerMillFaceInfo* info = FindFaceInfo(face);
            if (info && info->m_isCoaxial == 1) {
                GetSameSurfaceGroup(face, group);
                done.AddAllUnique(group);
            }
        }
        if (group.GetCount() == 0) {
            CandidatesFromInnerLoops(face);
        } else {
            group.AddUnique(face);
            CandidatesFromGroupBoundaries(group);
        }
    }
    RefreshWorkingFaces();
}

void GenerMillRecognizer::FindDepressions(int coaxialOnly) {
    if (m_faces.GetCount() == 0) return;
    AQVList<int> order(m_faces);
    PutCoaxialFacesFirst(order);
    for (int i = 0; i < order.GetCount(); ++i) {
        const int face = order[i];
        if (IsOwned(face)) continue;
        const GenerMillFaceInfo* info = FindFaceInfo(face);
        if (!info || info->IsBlend()) continue;
        if (coaxialOnly == 1 && info->m_isCoaxial != 1) continue;
        if (info->m_concaveOuterFaces.GetCount() == 0 && info->m_concaveInnerFaces.GetCount() == 0) continue;
        AQVList<int> faces;
        FloodConcave(face, faces);
        if (info->m_isCoaxial == 1) {
            AQVList<int> group;
            GetSameSurfaceGroup(face, group);
            for (int k = 0; k < group.GetCount(); ++k) FloodConcave(group[k], faces);
        }
        if (faces.GetCount() > 0) CreateFeature(faces, AQVList<int>(), AQVList<int>(), 1, 0);
    }
    RefreshWorkingFaces();
}

// The faces reached from the face over concave edges, depth first in the order a recursive walk
// would take (the walk keeps its own stack). A blend of sense 2 joins but stops the flood, and so
// does a blend without geometry.
void GenerMillRecognizer::FloodConcave(int face, AQVList<int>& faces) {
    struct Frame {
        std::vector<int> across;
        std::size_t next = 0;
    };
    // The concave neighbours of a face with a record; the face joins when it has any.
    auto frameOf = [&faces](int f, const GenerMillFaceInfo* info) {
        Frame frame;
        for (int i = 0; i < info->m_concaveOuterFaces.GetCount(); ++i) frame.across.push_back(info->m_concaveOuterFaces[i]);
        for (int i = 0; i < info->m_concaveInnerFaces.GetCount(); ++i) frame.across.push_back(info->m_concaveInnerFaces[i]);
        if (!frame.across.empty()) faces.AddUnique(f);
        return frame;
    };
    const GenerMillFaceInfo* info = FindFaceInfo(face);
    if (!info) return;
    std::vector<Frame> stack;
    stack.push_back(frameOf(face, info));
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next >= top.across.size()) {
            stack.pop_back();
            continue;
        }
        const int g = top.across[top.next++];
        if (faces.Find(g) || IsOwned(g)) continue;
        faces.Add(g);
        const GenerMillFaceInfo* gInfo = FindFaceInfo(g);
        if (!gInfo) continue;
        if (!gInfo->IsBlend() || (gInfo->m_blendFeature->GetGeom() && GMPhaseBlendSense(gInfo->m_blendFeature) != 2))
            stack.push_back(frameOf(g, gInfo));
    }
}

// An island standing in an inner loop of a face is placed under the feature that owns the face; a
// free face gets a feature of its own to hold it.
void GenerMillRecognizer::RelateIslands(const AQVList<int>& faces) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        const int h = faces[i];
        const GenerMillFaceInfo* info = FindFaceInfo(h);
        if (!info) continue;
        const AQVList<int> inner(info->m_concaveInnerFaces);
        for (int k = 0; k < inner.GetCount(); ++k) {
            GenerMillFeature* island = GetOwner(inner[k]);
            if (!island) continue;
            if (island->m_kind != 1 && island->m_kind != 4) continue;
            if (island->m_kind == 4 && m_islandHosts.Contains(island)) continue;
            GenerMillFeature* host = GetOwner(h);
            if (!host) {
                AQVList<int> single;
                single.Add(h);
                host = CreateFeature(single, AQVList<int>(), AQVList<int>(), 0, 0);
            }
            // A feature is never placed under itself.
            if (!host || host == island) continue;
            host->m_children.AddUnique(island);
            m_islandHosts.SetAt(island, host);
        }
    }
    RefreshWorkingFaces();
    RelateInnerLoopFeatures(faces);
}

// A feature across an inner loop of a face owned by another feature is placed under that feature,
// unless it is an island, already placed, or already holds that feature (no cycle).
void GenerMillRecognizer::RelateInnerLoopFeatures(const AQVList<int>& faces) {
    const GeomUtil util;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const int h = faces[i];
        const GenerMillFaceInfo* info = FindFaceInfo(h);
        if (!info || info->IsBlend() || info->m_innerCoEdgeCount == 0) continue;
        const AQVList<int> inner(info->m_otherInnerFaces);
        for (int k = 0; k < inner.GetCount(); ++k) {
            int g = inner[k];
            const GenerMillFaceInfo* first = FindFaceInfo(g);
            if (!first) continue;
            if (!IsOwned(g)) {
                if (!first->IsBlend()) continue;
                const QVCoEdge between = GetCoEdgeBetweenFaces(QVFace(h), QVFace(g), nullptr);
                g = util.GetCoEdgeAcrossSmoothEdge(between, 1, 0).GetFace().GetTag();
            }
            GenerMillFeature* nested = GetOwner(g);
            if (!nested || nested->m_kind == 1 || m_islandHosts.Contains(nested)) continue;
            GenerMillFeature* host = GetOwner(h);
            if (!host || host == nested || nested->m_children.Find(host)) continue;
            host->m_children.AddUnique(nested);
            m_islandHosts.SetAt(nested, host);
            if (!first->IsBlend()) continue;
            for (int j = 0; j < first->m_otherOuterFaces.GetCount(); ++j) {
                GenerMillFeature* other = GetOwner(first->m_otherOuterFaces[j]);
                if (!other || other == host || other->m_kind == 1 || m_islandHosts.Contains(other)) continue;
                host->m_children.AddUnique(other);
                m_islandHosts.SetAt(other, host);
            }
        }
    }
    RefreshWorkingFaces();
}

// A free blend face goes to the features of the faces it rests on.
void GenerMillRecognizer::AssignBlendFaces() {
    const AQVList<int> working(m_faces);
    for (int i = 0; i < working.GetCount(); ++i) {
        const int b = working[i];
        if (IsOwned(b)) continue;
        const GenerMillFaceInfo* info = FindFaceInfo(b);
        if (!info || !info->IsBlend()) continue;
        int kind = 7, fromCache = 0;
        if (!MILFace(b).GetSurfaceType(kind, fromCache).IsOk()) kind = 7;
        AQVList<GenerMillFeature*> features;
        AQVList<int> faces;
        if (kind == 4 || info->m_blendFeature->GetTopologicalType() == 2) {
            AQVList<int> around(info->m_otherOuterFaces);
            around.AddAll(info->m_concaveOuterFaces);
            for (int k = 0; k < around.GetCount(); ++k) {
                const GenerMillFaceInfo* nInfo = FindFaceInfo(around[k]);
                if (!nInfo || !nInfo->IsBlend()) continue;
                const AQVList<int> supports = GMSupportFaces(nInfo->m_blendFeature);
                for (int s = 0; s < supports.GetCount(); ++s) {
                    GenerMillFeature* owner = GetOwner(supports[s]);
                    if (!owner) continue;
                    faces.AddUnique(b);
                    features.AddUnique(owner);
                }
            }
        } else {
            const AQVList<int> supports = GMSupportFaces(info->m_blendFeature);
            for (int s = 0; s < supports.GetCount(); ++s) {
                GenerMillFaceInfo* sInfo = FindFaceInfo(supports[s]);
                if (!sInfo) continue;
                sInfo->m_otherInnerFaces.AddAllUnique(sInfo->m_concaveInnerFaces);
                GenerMillFeature* owner = GetOwner(supports[s]);
                if (owner && !sInfo->m_otherInnerFaces.Find(b)) {
                    features.AddUnique(owner);
                    faces.AddUnique(b);
                }
            }
        }
        AssignFacesToFeatures(faces, features);
    }
    RefreshWorkingFaces();
}

// A free face whose neighbours all belong to features goes to the feature of its first neighbour.
void GenerMillRecognizer::AbsorbEnclosedFaces() {
    const AQVList<int> working(m_faces);
    for (int i = 0; i < working.GetCount(); ++i) {
        const int f = working[i];
        if (IsOwned(f)) continue;
        GenerMillFaceInfo* info = FindFaceInfo(f);
        if (!info) continue;
        AQVList<int>& merged = info->m_concaveOuterFaces;
        merged.AddAllUnique(info->m_otherOuterFaces);
        const int n = merged.GetCount();
        int counted = 0;
        for (int k = 0; k < merged.GetCount();) {
            const int face = merged[k];
            if (FindFaceInfo(face)) {
                if (IsOwned(face)) ++counted;
                ++k;
            } else if (m_localMode == 1) {
                ++counted;
                merged.remove(k);
            } else {
                ++k;
            }
        }
        if (counted != n || merged.GetCount() == 0) continue;
        GenerMillFeature* owner = GetOwner(merged[0]);
        if (!owner || owner->m_kind == 4 || owner->m_kind == 5 || owner->m_kind == 6) continue;
        owner->CSFs.AddUnique(f);
        m_faceOwners.SetAt(f, owner);
    }
    RefreshWorkingFaces();
}
