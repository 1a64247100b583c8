// Feature chains: the features of one connected group (features whose faces touch across an edge,
// directly or through other features of the group), handed out together.
#include "genmill/GenerMillRecognizer.h"

#include <vector>

int GenerMillRecognizer::BuildChains(AQVList<GMFeatureChain*>& out) {
    AQVList<GenerMillFeature*> pool(m_features);
    while (pool.GetCount() > 0) {
        GenerMillFeature* first = pool[0];
        if (!first || first->CSFs.GetCount() + first->SFFs.GetCount() == 0) {
            // Nothing to group: dropped from the pool without forming a group.
            pool.remove(0);
            continue;
        }
        AQVList<GenerMillFeature*> group;
        CollectConnectedFeatures(first, group, pool);
        if (group.GetCount() == 0) return 0;
        GMFeatureChain* chain = nullptr;
        BuildChain(group, chain);
        if (chain) out.Add(chain);
        pool.RemoveList(group);
    }
    return 1;
}

void GenerMillRecognizer::CollectConnectedFeatures(GenerMillFeature* feature, AQVList<GenerMillFeature*>& group,
                                                   const AQVList<GenerMillFeature*>& pool) {
    if (!feature) return;
    // Depth first over explicit frames, in the order a recursion over each feature's faces and
    // their neighbours would visit them, so that a long row of touching features cannot exhaust the
    // call stack.
    struct Frame {
        AQVList<int> neighbours;  // the neighbours of the feature's faces, in walking order
        int at = 0;
    };
    std::vector<Frame> frames;
    auto open = [&](GenerMillFeature* f) {
        group.AddUnique(f);
        frames.emplace_back();
        AQVList<int> faces(f->CSFs);
        faces.AddAll(f->SFFs);
        for (int i = 0; i < faces.GetCount(); ++i) {
            const GenerMillFaceInfo* info = FindFaceInfo(faces[i]);
            if (!info) continue;
            AQVList<int>& n = frames.back().neighbours;
            n.AddAll(info->m_concaveOuterFaces);
            n.AddAll(info->m_otherOuterFaces);
            n.AddAll(info->m_concaveInnerFaces);
            n.AddAll(info->m_otherInnerFaces);
        }
    };
    open(feature);
    while (!frames.empty()) {
        Frame& top = frames.back();
        if (top.at >= top.neighbours.GetCount()) {
            frames.pop_back();
            continue;
        }
        GenerMillFeature* owner = GetOwner(top.neighbours[top.at++]);
        if (owner && pool.Find(owner) && !group.Find(owner)) open(owner);
    }
}
