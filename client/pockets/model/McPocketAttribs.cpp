#include "pockets/model/McPocketAttribs.h"

#include "MIL/para/MDL/ModelGeometryQueries.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace {

MOD_ATTRIB_DEF* g_featureFaceDef = nullptr;
MOD_ATTRIB_DEF* g_supportFaceDef = nullptr;
MOD_ATTRIB_DEF* g_cflFaceDef = nullptr;
MOD_ATTRIB_DEF* g_visibleFaceDef = nullptr;
MOD_ATTRIB_DEF* g_visibleEdgeDef = nullptr;

MOD_ATTRIB_DEF* Definition(MOD_ATTRIB_DEF*& slot, const char* name) {
    if (!slot)
        slot = CreateModAttribDef(name);
    return slot;
}

template <class A> A* Find(const MILEntity& owner, const MOD_ATTRIB_DEF* definition) {
    if (!definition || owner.IsNull())
        return nullptr;
    return dynamic_cast<A*>(FindAttrib(owner, definition));
}

// Removes the attribute from the owner and deletes it.
void Remove(const MILEntity& owner, const MOD_ATTRIB_DEF* definition) {
    if (!definition || owner.IsNull())
        return;
    MILAttrib* found = FindAttrib(owner, definition);
    if (!found)
        return;
    RemoveAttrib(owner, definition);
    delete found;
}

} // namespace

McPocketCflFaceAttribute::~McPocketCflFaceAttribute() {
    delete m_feature;
    m_feature = nullptr;
}

QVMcPocketFeature* GetPocketFeature(int face) {
    auto* attrib = Find<McPocketFeatureFaceAttrib>(GetFaceEntity(QVFace(face)), g_featureFaceDef);
    return attrib ? attrib->GetPocketFeature() : nullptr;
}

void AttachPocketFeatureFaceAttribs(QVMcPocketFeature* pocket) {
    if (!pocket)
        return;
    auto attach = [&](const AQVList<int>& faces) {
        for (int i = 0; i < faces.GetCount(); ++i) {
            const QVEntity owner = GetFaceEntity(QVFace(faces[i]));
            if (owner.IsNull() || GetPocketFeature(faces[i]))
                continue;
            new McPocketFeatureFaceAttrib(owner, Definition(g_featureFaceDef, "McPocketFeatureFaceAttrib"),
                                          pocket);
        }
    };
    attach(pocket->GetFaceList1());
    attach(pocket->GetFaceList2());
    attach(pocket->GetFaceList7());
    if (pocket->GetKind() == 1)
        attach(pocket->GetFaceList4());
}

void RemovePocketFeatureFaceAttribs(const AQVList<int>& faces, const QVMcPocketFeature* pocket) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVEntity owner = GetFaceEntity(QVFace(faces[i]));
        auto* attrib = Find<McPocketFeatureFaceAttrib>(owner, g_featureFaceDef);
        if (attrib && attrib->GetPocketFeature() == pocket)
            Remove(owner, g_featureFaceDef);
    }
}

QVMcPocketFeature* GetSupportPocketFeature(int face) {
    auto* attrib = Find<McPocketSupportFaceAttrib>(GetFaceEntity(QVFace(face)), g_supportFaceDef);
    return attrib ? attrib->GetPocketFeature() : nullptr;
}

void AttachPocketSupportFaceAttribs(QVMcPocketFeature* pocket) {
    if (!pocket)
        return;
    const AQVList<int>& faces = pocket->GetFaceList6();
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVEntity owner = GetFaceEntity(QVFace(faces[i]));
        if (owner.IsNull() || Find<McPocketSupportFaceAttrib>(owner, g_supportFaceDef))
            continue;
        new McPocketSupportFaceAttrib(owner, Definition(g_supportFaceDef, "McPocketSupportFaceAttrib"),
                                      pocket);
    }
}

void RemovePocketSupportFaceAttribs(const AQVList<int>& faces, const QVMcPocketFeature* pocket) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVEntity owner = GetFaceEntity(QVFace(faces[i]));
        auto* attrib = Find<McPocketSupportFaceAttrib>(owner, g_supportFaceDef);
        if (attrib && attrib->GetPocketFeature() == pocket)
            Remove(owner, g_supportFaceDef);
    }
}

McPocketCflFaceAttribute* GetMcPocketCflFaceAttribute(int face) {
    if (face == 0)
        return nullptr;
    return Find<McPocketCflFaceAttribute>(GetFaceEntity(QVFace(face)), g_cflFaceDef);
}

int AttachMcPocketCflFaceAttribute(int face, CflFeature* feature) {
    if (face == 0)
        return 0;
    const QVEntity owner = GetFaceEntity(QVFace(face));
    if (owner.IsNull() || GetMcPocketCflFaceAttribute(face))
        return 0;
    new McPocketCflFaceAttribute(owner, Definition(g_cflFaceDef, "McPocketCflFaceAttribute"), feature);
    return 1;
}

void MarkMcPocketCflFaces(const AQVList<int>& faces, AQVList<CflFeature*>& features) {
    AQVList<int> rest(faces);
    AQVList<CflFeature*> held;
    for (int i = 0; i < features.GetCount(); ++i) {
        CflFeature* feature = features[i];
        if (!feature)
            continue;
        const int first = feature->GetData() ? feature->GetData()->GetBlendFaces().FirstOrZero() : 0;
        if (AttachMcPocketCflFaceAttribute(first, feature)) {
            held.Add(feature);
            rest.Remove(first);
        } else {
            delete feature; // no face holds it, so nothing else would delete it
        }
    }
    features = held;
    for (int i = 0; i < rest.GetCount(); ++i)
        AttachMcPocketCflFaceAttribute(rest[i], nullptr);
}

void RemoveMcPocketCflFaceAttribute(int face) {
    Remove(GetFaceEntity(QVFace(face)), g_cflFaceDef);
}

QVVisibleFace* GetMcPocketVisibleFace(int face) {
    auto* attrib = Find<McPocketVisibleFaceAttrib>(GetFaceEntity(QVFace(face)), g_visibleFaceDef);
    return attrib ? attrib->GetVisibleFace() : nullptr;
}

QVVisibleEdge* GetMcPocketVisibleEdge(int edge) {
    auto* attrib = Find<McPocketVisibleEdgeAttrib>(GetEdgeEntity(QVEdge(edge)), g_visibleEdgeDef);
    return attrib ? attrib->GetVisibleEdge() : nullptr;
}

void AttachMcPocketVisibleFace(int face, QVVisibleFace* visible) {
    const QVEntity owner = GetFaceEntity(QVFace(face));
    if (owner.IsNull())
        return;
    Remove(owner, g_visibleFaceDef);
    new McPocketVisibleFaceAttrib(owner, Definition(g_visibleFaceDef, "McPocketVisibleFaceAttrib"), visible);
}

void AttachMcPocketVisibleEdge(int edge, QVVisibleEdge* visible) {
    const QVEntity owner = GetEdgeEntity(QVEdge(edge));
    if (owner.IsNull())
        return;
    Remove(owner, g_visibleEdgeDef);
    new McPocketVisibleEdgeAttrib(owner, Definition(g_visibleEdgeDef, "McPocketVisibleEdgeAttrib"), visible);
}

void RemoveMcPocketVisibleFace(int face) {
    Remove(GetFaceEntity(QVFace(face)), g_visibleFaceDef);
}
void RemoveMcPocketVisibleEdge(int edge) {
    Remove(GetEdgeEntity(QVEdge(edge)), g_visibleEdgeDef);
}
