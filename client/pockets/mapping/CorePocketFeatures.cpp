// The core pocket mapper's features: one pocket, slot or boss per shape of the recognizer's
// feature tree, with face lists by role, axis, depth, end and volume types and profile sheets,
// related to one another by the links between their feature volumes; a slot or boss with the
// features it is again when reached through its end faces chained behind it.
#include <map>
#include <vector>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/ModelGeometryQueries.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "ffeature/topology/AqvFeatureFaceSet.h"
#include "geometry/QVTolerance.h"
#include "kerdepen/API/FeatureTree.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/CMfgOutlineBuilder.h"
#include "parameterizers/descriptors/AQS.h"
#include "parameterizers/descriptors/CMfgAQSAnalyzer.h"
#include "pockets/mapping/CMfgCorePocketMapper.h"

namespace {

// The relation between the features of two related shapes: 1 when the shared faces bound the
// first shape's volume and are volume faces of the second's, else none (-1).
int RelationCode(AQS* shape, AQS* other) {
    AQVFeatureFaceSet* a = shape ? shape->GetFaceSet() : nullptr;
    AQVFeatureFaceSet* b = other ? other->GetFaceSet() : nullptr;
    if (!a || !b) return -1;
    int i = 0;
    for (AQVFeatureRelation* r = a->GetRelations(); r && i < 1000000; r = r->next, ++i)
        if (r->related == b) return IsForwardRelation(r->code) ? 1 : -1;
    return -1;
}

// Removes a face from the first of the lists that holds it.
void Withdraw(int face, std::initializer_list<AQVList<int>*> lists) {
    for (AQVList<int>* list : lists) {
        if (!list->Find(face)) continue;
        list->remove(face, nullptr);
        return;
    }
}

// A chamfer or fillet with a support other than kinds 1 and 4 whose first spring coedges of its two
// sides do not follow each other around their loop: its springs are split apart.
int HasSplitSprings(const CflFeatureData& data) {
    if (data.HasSupportOtherThan1Or4() != 1) return 0;
    const AQVList<int>& side1 = data.GetSide1Edges();
    const AQVList<int>& side2 = data.GetSide2Edges();
    if (side1.GetCount() == 0 || side2.GetCount() == 0) return 0;
    const QVCoEdge first(side1[0]);
    const int second = side2[0];
    return second != first.GetNext().GetTag() && second != CoEdgePrevious(first).GetTag() ? 1 : 0;
}

// 1 when a chamfer or fillet of the shape lies on the feature's bottom (a face of its sides is a
// FaceIds5 face) with its springs split apart.
int HasSplitBottomBlend(const AQVList<CflFeature*>& blends, const AQVList<int>& bottomFaces) {
    for (int i = 0; i < blends.GetCount(); ++i) {
        CflFeatureData* data = blends[i] ? blends[i]->GetData() : nullptr;
        if (!data || !HasSplitSprings(*data)) continue;
        for (const AQVList<int>* side : {&data->GetSide1Faces(), &data->GetSide2Faces()})
            for (int k = 0; k < side->GetCount(); ++k)
                if (bottomFaces.Find((*side)[k])) return 1;
    }
    return 0;
}

// Whether the feature has faces of its own to report: the volume's faces (its walls and floor) and
// those its profile sheets add.
bool HasOwnFaces(CMfgMillingFeature& feature) {
    AQVList<int> faces;
    feature.GetFaces(faces);
    return faces.GetCount() > 0;
}

// The planar faces among the end faces of a slot or boss (its FaceIds5, then its FaceIds6 faces),
// each once.
void SlotEndFaces(CMfgMillingFeature& feature, AQVList<int>& out) {
    AQVList<int> ends;
    feature.GetFaceIds5(ends);
    feature.GetFaceIds6(ends);
    for (int i = 0; i < ends.GetCount(); ++i) {
        int kind = -1, approximated = 0;
        if (ends[i] && GetFaceSurfaceKindAndApprox(QVFace(ends[i]), kind, approximated) && kind == 0)
            out.AddUnique(ends[i]);
    }
}

// Links the features of a group, each to the next (the first owns the rest); the first, or null
// for an empty group.
CMfgMillingFeature* ChainGroup(const std::vector<CMfgMillingFeature*>& group) {
    for (size_t i = 0; i + 1 < group.size(); ++i) group[i]->SetNextFeature(group[i + 1]);
    return group.empty() ? nullptr : group.front();
}

}  // namespace

void CMfgCorePocketMapper::AdoptFeatureTree(FTree* tree) {
    if (tree == m_tree) return;
    aqv_delete_feature_tree(m_tree);
    m_tree = tree;
}

int CMfgCorePocketMapper::MapFeatureTree() {
    if (!m_tree) return 0;
    AQV_Lin_List& shapes = m_tree->shapes;
    std::map<AQS*, CMfgFeature*> memo;
    // The feature of a shape, made on first sight; fresh tells whether it was made now.
    auto featureOf = [&](AQS* shape, bool& fresh) -> CMfgFeature* {
        fresh = false;
        const auto seen = memo.find(shape);
        if (seen != memo.end()) return seen->second;
        CMfgFeature* feature = CreateFeature(shape);
        memo[shape] = feature;
        fresh = feature != nullptr;
        return feature;
    };
    auto append = [&](CMfgFeature* f) {
        if (f && !m_features.Find(f)) m_features.AddTail(f);
    };
    for (int i = 0; i < shapes.num_entry(); ++i) {
        auto* shape = static_cast<AQS*>(shapes[i]);
        bool freshF = false;
        CMfgFeature* f = featureOf(shape, freshF);
        if (!f) continue;
        AQV_Lin_List related;
        const int n = aqv_tree_related_shapes(&shapes, shape, related);
        if (freshF && n == 0) append(f);
        for (int j = 0; j < n; ++j) {
            auto* other = static_cast<AQS*>(related[j]);
            bool freshG = false;
            CMfgFeature* g = featureOf(other, freshG);
            if (!g) {
                if (freshF && j == 0) append(f);
                continue;
            }
            const int code = RelationCode(shape, other);
            if (f->GetType() != 8) {
                if (code >= 0) {
                    f->AddParentFeature(g, code);
                    g->AddChildFeature(f);
                }
                if (freshF && j == 0) append(f);
            } else {
                auto* host = dynamic_cast<CMfgMillingFeature*>(g);
                if (code >= 0 && host && host->AddIsland(f)) {
                    f->AddParentFeature(g, code);
                    // An island is reached through its host only.
                    CMfgPtrList islands;
                    if (auto* boss = dynamic_cast<CMfgMillingFeature*>(f)) boss->GetIslands(islands);
                    for (auto pos = islands.GetHeadPosition(); pos;) {
                        void* island = islands.GetNext(pos);
                        if (auto at = m_features.Find(island)) m_features.RemoveAt(at);
                    }
                    if (auto at = m_features.Find(f)) m_features.RemoveAt(at);
                } else if (freshF && j == 0) {
                    append(f);
                }
            }
            if (freshG) append(g);
        }
    }
    return m_features.IsEmpty() ? 0 : 1;
}

CMfgFeature* CMfgCorePocketMapper::CreateFeature(AQS* shape) {
    if (!m_tree || !shape) return nullptr;
    CMfgAQSAnalyzer analyzer;
    const int type = analyzer.GetFeatureTypeCode(shape, &m_tree->shapes, m_local);
    if (type != 4 && type != 6 && type != 8) return nullptr;
    CMfgFeatureFactory factory;
    auto* feature = dynamic_cast<CMfgMillingFeature*>(factory.CreateFeature(type, nullptr));
    if (!feature) return nullptr;
    feature->SetCategory(1);
    if (type == 4) FillMillingFeature(shape, feature);
    else if (type == 6) feature = MapSlot(shape, feature);
    else feature = MapBoss(shape, feature);
    if (!feature) return nullptr;
    // A volume whose own faces are all faces the extraction made (no face of the part stands behind
    // them: the fill of a pocket a few tolerances deep on B-surfaces leaves such faces, and they are
    // taken off again as a volume of their own) is no feature of the part.
    if (!HasOwnFaces(*feature)) {
        delete feature;
        return nullptr;
    }
    return feature;
}

void CMfgCorePocketMapper::FillMillingFeature(AQS* shape, CMfgMillingFeature* feature) {
    const QVVector direction = shape->GetDirection();
    const double axis[3] = {direction.x(), direction.y(), direction.z()};
    feature->SetAxis(axis);
    feature->SetMaxDepth(shape->GetDepth());
    const AQVFeatureFaceSet* set = shape->GetFaceSet();
    feature->SetEndType(CorePocketEndType(set ? set->GetEndCode() : 3));
    feature->SetVolumeType(set ? CorePocketVolumeType(set->GetMaterialFlag()) : 0);
    // A bottom blend split between its springs leaves the walls to be cut through the fillets:
    // the outline builder makes the profiles from the feature's own faces.
    if (AssignFaceLists(shape, feature)) {
        CMfgOutlineBuilder().BuildOutlines(feature);
        return;
    }
    CMfgAQSAnalyzer analyzer;
    (void)analyzer.ComputeProfileSheets(shape, feature);
}

int CMfgCorePocketMapper::AssignFaceLists(AQS* shape, CMfgMillingFeature* feature) {
    AQVList<int> csf, ssf, cef, sef, vsf, ids5, ids6;
    const AQVFeatureFaceSet* set = shape->GetFaceSet();
    if (!set) return 0;
    for (const AQVFeatureFaceNode* n = set->FirstChain().GetHead(); n; n = n->GetNext()) {
        const int face = n->GetFace().GetTag();
        if (face == 0) continue;
        switch (n->GetKind()) {
        case 0:
            csf.AddUnique(face);
            break;
        case 1:
            cef.AddUnique(face);
            ids5.AddUnique(face);
            break;
        case 11:
            cef.AddUnique(face);
            ids6.AddUnique(face);
            break;
        default:
            break;
        }
    }
    for (const AQVFeatureFaceNode* n = set->SecondChain().GetHead(); n; n = n->GetNext()) {
        const int face = n->GetFace().GetTag();
        if (face == 0) continue;
        switch (n->GetKind()) {
        case 3:
        case 8:
            ssf.AddUnique(face);
            break;
        case 10:
            vsf.AddUnique(face);
            break;
        case 4:
        case 6:
            sef.AddUnique(face);
            ids5.AddUnique(face);
            break;
        case 2:
        case 5:
        case 7:
        case 9:
            sef.AddUnique(face);
            ids6.AddUnique(face);
            break;
        default:
            break;
        }
    }
    AQVList<int> withdrawn;
    for (const AQVFeatureFaceNode* n = set->BlendChain().GetHead(); n; n = n->GetNext()) {
        const int face = n->GetFace().GetTag();
        if (face == 0 || n->GetKind() == 2 || n->GetKind() < 0 || n->GetKind() > 11) continue;
        if (withdrawn.AddUnique(face)) Withdraw(face, {&csf, &cef, &ssf, &sef, &vsf});
    }
    const AQVList<CflFeature*>& blends = shape->GetBlendFeatures();
    for (int i = 0; i < blends.GetCount(); ++i) {
        CflFeatureData* data = blends[i] ? blends[i]->GetData() : nullptr;
        if (data && data->GetBlendFaces().GetCount() > 0)
            Withdraw(data->GetBlendFaces()[0], {&csf, &cef, &ssf, &sef, &vsf});
    }
    feature->SetCSFs(csf);
    feature->SetSSFs(ssf);
    feature->SetCEFs(cef);
    feature->SetSEFs(sef);
    feature->SetVSFs(vsf);
    feature->SetFaceIds5(ids5);
    feature->SetFaceIds6(ids6);
    return HasSplitBottomBlend(blends, ids5);
}

void CMfgCorePocketMapper::FillSlot(AQS* shape, CMfgMillingFeature* feature) {
    FillMillingFeature(shape, feature);
    const AQVFeatureFaceSet* set = shape->GetFaceSet();
    switch (set ? set->GetKind() : 0) {
    case 3:
        feature->SetSlotType(2);
        break;
    case 6:
        feature->SetSlotType(3);
        break;
    case 7:
        feature->SetSlotType(4);
        break;
    default:
        break;
    }
}

void CMfgCorePocketMapper::FillBoss(AQS* shape, CMfgMillingFeature* feature) {
    FillMillingFeature(shape, feature);
    const AQVFeatureFaceSet* set = shape->GetFaceSet();
    switch (set ? set->GetKind() : 0) {
    case 2:
        feature->SetSlotType(1);
        break;
    case 3:
        feature->SetSlotType(2);
        break;
    case 5:
    case 6:
        feature->SetSlotType(3);
        break;
    case 7:
        feature->SetSlotType(4);
        break;
    default:
        feature->SetSlotType(0);
        break;
    }
}

std::vector<CMfgMillingFeature*> CMfgCorePocketMapper::MapSlotGroup(AQS* shape, CMfgMillingFeature* feature,
                                                                    int type) {
    const bool slot = type == 6;
    if (slot) FillSlot(shape, feature);
    else FillBoss(shape, feature);
    std::vector<CMfgMillingFeature*> group{feature};
    // The feature again as reached through each of its planar end faces that offers another
    // direction of access (against the face's normal): the shape is re-derived along it, and when it
    // is still a feature of the same type, the feature so reached joins the group.
    AQVList<int> ends;
    SlotEndFaces(*feature, ends);
    for (int i = 0; i < ends.GetCount(); ++i) {
        const MILResult<QVUnitVector> normal = GetPlanarFaceNormal(MILFace(ends[i]));
        if (normal.GetStatus() != 0) continue;
        const QVVector along = -QVVector(normal.GetValue());
        if (along.len() < QV_RESABS || parallel(shape->GetDirection(), along) == 1) continue;
        if (!shape->ReclassifyAlongDirection(along)) continue;
        CMfgAQSAnalyzer analyzer;
        if (analyzer.GetFeatureTypeCode(shape, m_tree ? &m_tree->shapes : nullptr, m_local) != type) continue;
        CMfgFeatureFactory factory;
        auto* reached = dynamic_cast<CMfgMillingFeature*>(factory.CreateFeature(type, nullptr));
        if (!reached) continue;
        reached->SetCategory(1);
        if (slot) FillSlot(shape, reached);
        else FillBoss(shape, reached);
        group.push_back(reached);
    }
    // With the profile filter, a slot reached several ways keeps only the ways that have both
    // profiles.
    if (slot && m_filterWithoutProfile && group.size() > 1) {
        std::vector<CMfgMillingFeature*> kept;
        for (CMfgMillingFeature* f : group) {
            if (f->GetTopProfileSheet() != 0 && f->GetBottomProfileSheet() != 0) kept.push_back(f);
            else delete f;
        }
        group.swap(kept);
    }
    return group;
}

CMfgMillingFeature* CMfgCorePocketMapper::MapSlot(AQS* shape, CMfgMillingFeature* feature) {
    return ChainGroup(MapSlotGroup(shape, feature, 6));
}

CMfgMillingFeature* CMfgCorePocketMapper::MapBoss(AQS* shape, CMfgMillingFeature* feature) {
    return ChainGroup(MapSlotGroup(shape, feature, 8));
}
