#include "genmill/mapping/CMfgGenericMillingFeatureMapper.h"

#include <new>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/AqvProgress.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgGenericMillingFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgUserFeature.h"
#include "genmill/GenerMillRecognizer.h"
#include "grouping/CMfgFeatureGrouper.h"
#include "modelutil/TopologyAccessors.h"
#include "process/CMfgMappingContext.h"

namespace {

constexpr int kGenericCategory = 4;
constexpr int kStartEvent = 50;  // "Generic Milling Feature Recognition Starts"
constexpr int kEndEvent = 51;    // "Generic Milling Feature Recognition Ends"

// The object the kind table names for a feature that was not analysed against an axis, with its
// subtype set; null for a kind outside 0 to 6 or when it cannot be allocated.
CMfgGenericMillingFeature* MakeGenericFeature(int kind) {
    CMfgGenericMillingFeature* feature = nullptr;
    int subtype = 0;
    switch (kind) {
        case 0: feature = new (std::nothrow) CMfgGenericSlotFeature; subtype = 1; break;
        case 1: feature = new (std::nothrow) CMfgGenericBossFeature; subtype = 1; break;
        case 2: feature = new (std::nothrow) CMfgGenericPocketFeature; subtype = 1; break;
        case 3: feature = new (std::nothrow) CMfgGenericPocketFeature; subtype = 2; break;
        case 4: feature = new (std::nothrow) CMfgGenericBossFeature; subtype = 2; break;
        case 5: feature = new (std::nothrow) CMfgGenericPocketFeature; subtype = 3; break;
        case 6: feature = new (std::nothrow) CMfgGenericSlotFeature; subtype = 2; break;
        default: return nullptr;
    }
    if (feature) feature->SetGenericKind(subtype);
    return feature;
}

int CountChildren(CMfgFeature* feature) {
    CMfgPtrList list;
    return feature->GetChildFeatures(list);
}

int CountParents(CMfgFeature* feature) {
    CMfgPtrList list;
    return feature->GetParentFeatures(list);
}

void RemoveFromList(CMfgPtrList& list, const void* item) {
    while (CMfgPtrList::POSITION pos = list.Find(item)) list.RemoveAt(pos);
}

// Deletes the recognizer's chains (each with its features) and empties the list.
void FreeChains(AQVList<GMFeatureChain*>& chains) {
    chains.DeleteAll();
    chains.RemoveAll();
}

// Sends one progress event with the percentage given; the application's answer (0: stop).
int SendProgress(CMfgProgressRecord& record, int event, double progress) {
    record.SetCode(event);
    if (record.GetInfo()) record.GetInfo()->SetProgress(progress);
    return aqv_invoke_progress_callback(&record);
}

}  // namespace

CMfgGenericMillingFeatureMapper::~CMfgGenericMillingFeatureMapper() {
    // The objects of a run have been handed over by now; the lists only point at them. The base
    // class empties the process-wide recognition caches.
    m_results.RemoveAll();
    m_featureMap.RemoveAll();
}

void CMfgGenericMillingFeatureMapper::SetSetupAxis(const QVVector& direction, const QVPosition& point) {
    m_direction = QVVector(direction.x(), direction.y(), direction.z());
    m_axisPoint = QVPosition(point.x(), point.y(), point.z());
}

void CMfgGenericMillingFeatureMapper::SetSetupAxis(const double direction[3], const double point[3]) {
    SetSetupAxis(QVVector(direction[0], direction[1], direction[2]), QVPosition(point[0], point[1], point[2]));
}

int CMfgGenericMillingFeatureMapper::Map(int* workBody, CMfgPtrList& features, int* outBody,
                                         CMfgMappingContext* context) {
    const int body = workBody ? *workBody : 0;
    if (body == 0 || !context) return 0;
    if (outBody) *outBody = body;
    // A sheet body has no material to mill; its open edges have no faces across.
    if (QVBody(body).IsSheet()) return 0;
    m_results.RemoveAll();
    m_featureMap.RemoveAll();
    const CMfgFaceMap map = context->GetFaceMap();

    CMfgProgressRecord record(kStartEvent, new (std::nothrow) CMfgCallBackInfo);
    if (!SendProgress(record, kStartEvent, 0.0)) {
        record.DeleteInfo();
        return 0;
    }

    QVTagList all;
    QVBody(body).GetAllFaces(all);
    AQVList<int> faces;
    for (int i = 0; i < all.GetCount(); ++i) faces.Add(all[i]);
    AQVList<int> excluded;
    CollectExcludedFaces(m_inputFeatures, excluded, context);
    faces.RemoveList(excluded);

    GenerMillOptions options;
    options.excludedFaces = excluded;
    AQVList<GMFeatureChain*> chains;
    try {
        GMRecognizeOnBody(body, faces, chains, options);
    } catch (...) {
        // A run that failed part way hands on nothing it made.
        FreeChains(chains);
    }
    if (chains.GetCount() > 0) {
        CreateFeatures(chains, 0);
        LinkChildFeatures(chains);
        CreateFeatureChains(chains);
    }
    FreeChains(chains);
    m_featureMap.RemoveAll();

    for (CMfgPtrList::POSITION pos = m_results.GetHeadPosition(); pos;) {
        auto* chain = dynamic_cast<CMfgFeatureChain*>(static_cast<CMfgFeature*>(m_results.GetNext(pos)));
        if (!chain) continue;
        CMfgPtrList members;
        chain->GetFeatures(members);
        context->TranslateFeatureList(map, members);
    }
    features.AddTailList(&m_results);
    m_results.RemoveAll();

    // The end event goes out whether or not anything was found, so that every start has its end.
    SendProgress(record, kEndEvent, 100.0);
    record.DeleteInfo();
    return features.IsEmpty() ? 0 : 1;
}

int CMfgGenericMillingFeatureMapper::MapLocal(AQVList<int>& faces, int* workBody, CMfgPtrList& features,
                                              int* outBody, CMfgMappingContext* context) {
    const int body = workBody ? *workBody : 0;
    if (outBody) *outBody = body;
    if (body == 0 || !context) return 0;
    if (QVBody(body).IsSheet()) return 0;
    m_results.RemoveAll();
    m_featureMap.RemoveAll();
    const CMfgFaceMap map = context->GetFaceMap();

    AQVList<int> excluded;
    CollectExcludedFaces(m_inputFeatures, excluded, context);
    faces.RemoveList(excluded);
    if (faces.GetCount() == 0) return 0;

    GenerMillOptions options;
    options.direction = m_direction;
    options.axisPoint = m_axisPoint;
    options.useDirection = m_useDirection;
    options.excludedFaces = excluded;
    const int mode = GetLocalMode();
    if (mode == 1 || mode == 2) options.growFaces = 1;
    if (mode == 4) options.multiLevel = 1;
    if (mode == 3) options.singleLevel = 1;

    AQVList<GMFeatureChain*> chains;
    try {
        GMRecognizeOnFaces(faces, chains, options);
    } catch (...) {
        FreeChains(chains);
    }
    if (chains.GetCount() > 0) {
        CreateFeatures(chains, 1);
        LinkChildFeatures(chains);
    }
    FreeChains(chains);
    m_featureMap.RemoveAll();

    context->TranslateFeatureList(map, m_results);
    features.AddTailList(&m_results);
    const int made = m_results.IsEmpty() ? 0 : 1;
    // The caller owns the features from here on: the mapper keeps no pointer to them, so that a
    // feature the caller deletes is never reached through the mapper again (nor handed out twice
    // by a later run of the same mapper).
    m_results.RemoveAll();
    return made;
}

void CMfgGenericMillingFeatureMapper::RemoveGenericFeatures(CMfgPtrList& features) {
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        const CMfgPtrList::POSITION at = pos;
        auto* feature = static_cast<CMfgFeature*>(features.GetNext(pos));
        if (!feature || feature->GetCategory() != kGenericCategory) continue;
        CMfgFeatureGrouper().DetachFeature(feature);
        features.RemoveAt(at);
        RemoveFromList(m_results, feature);
        // A feature listed twice goes once.
        RemoveFromList(features, feature);
        pos = features.GetHeadPosition();
        delete feature;
    }
}

void CMfgGenericMillingFeatureMapper::CollectExcludedFaces(CMfgPtrList& earlier, AQVList<int>& out,
                                                           CMfgMappingContext* context) {
    for (CMfgPtrList::POSITION pos = earlier.GetHeadPosition(); pos;) {
        auto* feature = static_cast<CMfgFeature*>(earlier.GetNext(pos));
        if (!feature) continue;
        AQVList<int> L;
        feature->GetFaces(L);
        AQVList<int> D;
        D.AddAllUnique(L);
        out.AddAllUnique(L);
        const int category = feature->GetCategory();
        if (category == 1 || category == 2) {
            if (auto* milling = dynamic_cast<CMfgMillingFeature*>(feature)) {
                CMfgPtrList islands;
                milling->GetIslands(islands);
                for (CMfgPtrList::POSITION i = islands.GetHeadPosition(); i;) {
                    auto* island = static_cast<CMfgFeature*>(islands.GetNext(i));
                    if (island) island->GetFaces(L);
                }
                D.AddAllUnique(L);
            }
        }
        AQVList<int> T;
        TranslateFaces(D, T, context);
        out.AddAllUnique(T.GetCount() > 0 ? T : L);
    }
}

void CMfgGenericMillingFeatureMapper::TranslateFaces(const AQVList<int>& faces, AQVList<int>& out,
                                                     CMfgMappingContext* context) {
    if (!context) return;
    const CMfgFaceMap reverse = context->GetReverseFaceMap();
    for (int i = 0; i < faces.GetCount(); ++i) {
        int working = 0;
        if (reverse.Lookup(faces[i], working)) out.AddUnique(working);
    }
}

void CMfgGenericMillingFeatureMapper::CreateFeatures(const AQVList<GMFeatureChain*>& chains, int local) {
    for (int c = 0; c < chains.GetCount(); ++c) {
        const GMFeatureChain* chain = chains[c];
        if (!chain) continue;
        for (int m = 0; m < chain->m_features.GetCount(); ++m) {
            GenerMillFeature* g = chain->m_features[m];
            if (!g || g->CSFs.GetCount() == 0 || m_featureMap.Contains(g)) continue;
            if (g->m_valid == 1 && CreateCAxisFeature(g, local)) continue;
            CMfgGenericMillingFeature* feature = MakeGenericFeature(g->m_kind);
            if (!feature) continue;
            feature->SetCSFs(g->CSFs);
            feature->SetBottomFaces(g->BottomFaces);
            feature->SetTopFaces(g->TopFaces);
            feature->SetBottomCoedges(g->BottomEdges);
            feature->SetTopCoedges(g->TopEdges);
            feature->SetSSFs(g->SSFs);
            feature->SetSFFs(g->SFFs);
            feature->SetCategory(kGenericCategory);
            m_featureMap.SetAt(g, feature);
            if (local == 1) m_results.AddTail(feature);
        }
    }
}

int CMfgGenericMillingFeatureMapper::CreateCAxisFeature(GenerMillFeature* g, int local) {
    if (!g) return 0;
    const int kind = g->m_kind == 4 ? 3 : (g->m_kind == 6 ? 1 : 2);
    auto* feature = new (std::nothrow) CMfgCAxisFeature(kind);
    if (!feature) return 0;
    feature->SetCategory(kGenericCategory);
    feature->SetFaceIds5(g->BottomFaces);
    feature->SetFaceIds6(g->TopFaces);
    feature->SetSSFs(g->SSFs);
    feature->SetCSFs(g->CSFs);
    feature->SetEndType(1);
    feature->SetVolumeType(1);
    if (g->m_side == 2) {
        feature->SetEndType(3);
        AQVList<int> ends(g->TopFaces);
        ends.AddAllUnique(g->BottomFaces);
        feature->SetSEFs(ends);
    } else if (g->m_kind == 4) {
        feature->SetVolumeType(2);
        feature->SetCEFs(g->TopFaces);
        feature->SetSEFs(g->BottomFaces);
    } else {
        feature->SetCEFs(g->BottomFaces);
        feature->SetSEFs(g->TopFaces);
    }
    feature->SetMaxDepth(g->m_depth);
    ComputeCAxisDirection(g);
    const double axis[3] = {g->m_axis.x(), g->m_axis.y(), g->m_axis.z()};
    feature->SetAxis(axis);
    m_featureMap.SetAt(g, feature);
    if (local == 1) m_results.AddTail(feature);
    return 1;
}

void CMfgGenericMillingFeatureMapper::ComputeCAxisDirection(GenerMillFeature* g) {
    if (!g) return;
    int reference = 0;
    if (g->IsIsland == 1 && g->TopFaces.GetCount() > 0)
        reference = g->TopFaces[0];
    else if (g->IsIsland != 1 && g->m_side == 1 && g->BottomFaces.GetCount() > 0)
        reference = g->BottomFaces[0];
    QVPosition p;
    if (reference != 0) {
        p = GetFaceInteriorPoint(QVFace(reference));
    } else if (g->CSFs.GetCount() >= 2) {
        const QVPosition a = GetFaceInteriorPoint(QVFace(g->CSFs[0]));
        const QVPosition b = GetFaceInteriorPoint(QVFace(g->CSFs[1]));
        p = QVPosition(0.5 * (a.x() + b.x()), 0.5 * (a.y() + b.y()), 0.5 * (a.z() + b.z()));
    } else {
        return;
    }
    g->m_axis = normalise(p - p.project(m_axisPoint, m_direction));
}

void CMfgGenericMillingFeatureMapper::LinkChildFeatures(const AQVList<GMFeatureChain*>& chains) {
    for (int c = 0; c < chains.GetCount(); ++c) {
        const GMFeatureChain* chain = chains[c];
        if (!chain) continue;
        for (int m = 0; m < chain->m_features.GetCount(); ++m) {
            GenerMillFeature* g = chain->m_features[m];
            CMfgFeature* F = FindMapped(g);
            if (!F) continue;
            for (int k = 0; k < g->m_children.GetCount(); ++k) {
                GenerMillFeature* h = g->m_children[k];
                CMfgFeature* H = FindMapped(h);
                if (!H || H == F) continue;
                auto* milling = dynamic_cast<CMfgMillingFeature*>(F);
                if ((g->m_kind == 5 || g->m_kind == 6) && h->m_kind == 4 && milling) {
                    milling->AddIsland(H);
                    H->AddParentFeature(F, 2);
                    RemoveFromList(m_results, H);
                } else {
                    H->AddParentFeature(F, 1);
                    F->AddChildFeature(H);
                }
            }
        }
    }
}

void CMfgGenericMillingFeatureMapper::CreateFeatureChains(const AQVList<GMFeatureChain*>& chains) {
    // A feature placed under hosts of several chains is listed in the first chain that takes it
    // only: a chain owns its members, and one feature must not have two owners.
    AQVList<CMfgFeature*> chained;
    AQVList<GMFeatureChain*> work(chains);
    while (work.GetCount() > 0) {
        const GMFeatureChain* source = work[0];
        work.remove(0);
        if (!source) continue;
        auto* chain = new (std::nothrow) CMfgFeatureChain;
        if (!chain) continue;
        auto add = [&](CMfgFeature* feature) {
            if (!feature || chained.Find(feature)) return;
            chain->AddFeature(feature);
            chained.Add(feature);
        };
        for (int m = 0; m < source->m_features.GetCount(); ++m) {
            CMfgFeature* F = FindMapped(source->m_features[m]);
            if (!F) continue;
            if (CountChildren(F) > 0) {
                add(F);
                CMfgPtrList children;
                F->GetChildFeatures(children);
                for (CMfgPtrList::POSITION pos = children.GetHeadPosition(); pos;)
                    add(static_cast<CMfgFeature*>(children.GetNext(pos)));
            } else if (CountParents(F) == 0) {
                add(F);
            }
        }
        chain->SetCategory(kGenericCategory);
        m_results.AddTail(chain);
    }
}

CMfgFeature* CMfgGenericMillingFeatureMapper::FindMapped(GenerMillFeature* member) const {
    CMfgFeature* feature = nullptr;
    if (member) m_featureMap.Lookup(member, feature);
    return feature;
}
