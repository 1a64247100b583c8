/*
 * Keeps two kinds of kernel attribute on faces and edges, each under its own definition held in a
 * file-wide pointer. The attach and get functions create the definition on demand, lookups return
 * null while it is absent, and the delete functions reset the pointer so that it can be made anew.
 * SetSmartEdgeAttribs records which role each coedge around a blend face plays, for later lookup
 * by coedge; RemoveSmartEdgeAttribs takes the records off again and has to run while the face and
 * the definition still exist.
 */
#include "Chamfil/Recognise/CflEntityAttribs.h"

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILEdge.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/TopologyAccessors.h"

namespace {

MOD_ATTRIB_DEF* g_cflAttributeDef = nullptr;
MOD_ATTRIB_DEF* g_smartEdgeDef = nullptr;

bool EaIsEntity(int tag) {
    return tag != 0 && MDLIsEntity(tag);
}

// The coedges of the face's outer loops followed by those of its inner loops.
AQVList<int> EaLoopCoEdges(int face) {
    QVTagList outer, inner;
    GetFaceLoopEdges(QVFace(face), &outer, &inner);
    AQVList<int> out;
    for (int i = 0; i < outer.GetCount(); ++i)
        out.Append(outer[i]);
    for (int i = 0; i < inner.GetCount(); ++i)
        out.Append(inner[i]);
    return out;
}

int EaFaceAcross(int coedge) {
    return QVCoEdge(coedge).GetAdjacentFace().GetTag();
}

} // namespace

// Reads the definition pointer at construction, so it must be set first; the attach functions
// below see to that.
CflAttribute::CflAttribute(const MILEntity& owner) : MOD_ATTRIB(owner, g_cflAttributeDef) {}

void CreateCflAttributeDefinition(const MILEntity&) {
    if (!g_cflAttributeDef)
        g_cflAttributeDef = CreateModAttribDef("TRX_CFLFEATURE_ATTRIBUTE");
}

void DeleteCflAttributeDefinition() {
    if (g_cflAttributeDef)
        DeleteModAttribDef(g_cflAttributeDef);
    g_cflAttributeDef = nullptr;
}

CflAttribute* FindCflAttribute(const MILEntity& entity) {
    if (!g_cflAttributeDef || !EaIsEntity(entity.GetTag()))
        return nullptr;
    return dynamic_cast<CflAttribute*>(FindAttrib(entity, g_cflAttributeDef));
}

int DetachCflAttribute(const MILEntity& entity) {
    if (!g_cflAttributeDef || !EaIsEntity(entity.GetTag()) || !FindCflAttribute(entity))
        return 0;
    return RemoveAttrib(entity, g_cflAttributeDef);
}

CflFaceAttribute* AttachCflFaceAttribute(int face) {
    if (!EaIsEntity(face))
        return nullptr;
    const MILEntity entity = QVFace(face).GetEntity();
    CreateCflAttributeDefinition(entity);
    return new CflFaceAttribute(entity);
}

CflEdgeAttribute* AttachCflEdgeAttribute(int edge) {
    if (!EaIsEntity(edge))
        return nullptr;
    const MILEntity entity = QVEdge(edge).GetEntity();
    CreateCflAttributeDefinition(entity);
    return new CflEdgeAttribute(entity);
}

// Tags are gathered before anything is removed; at most 1000 removals are tried per entity, which
// bounds the loop.
void RemoveCflAttributes(const QVBody& body) {
    QVTagList faces, edges;
    body.GetAllFaces(faces);
    body.GetAllEdges(edges);
    for (const QVTagList* list : {&faces, &edges}) {
        for (int i = 0; i < list->GetCount(); ++i) {
            const MILEntity entity((*list)[i]);
            // Several attributes may hang on one entity: each removal takes one object off.
            for (int guard = 0; guard < 1000; ++guard) {
                CflAttribute* found = FindCflAttribute(entity);
                if (!found)
                    break;
                delete found;
                DetachCflAttribute(entity);
            }
        }
    }
}

// The tag of the edge's first coedge is fixed here and later decides which record a coedge gets.
// Both records belong to this object and point back to it.
CflSmartEdgeAttrib::CflSmartEdgeAttrib(const QVEdge& edge, const MDLAttribDef* definition)
    : MOD_ATTRIB(edge.GetEntity(), definition), m_firstCoEdge(MILEdge(edge).GetFirstCoEdge().GetTag()),
      firstCoEdgeInfo(new CflSmartCoEdgeInfo), secondCoEdgeInfo(new CflSmartCoEdgeInfo) {
    firstCoEdgeInfo->owner = this;
    secondCoEdgeInfo->owner = this;
}

CflSmartEdgeAttrib::~CflSmartEdgeAttrib() {
    delete firstCoEdgeInfo;
    delete secondCoEdgeInfo;
    firstCoEdgeInfo = nullptr;
    secondCoEdgeInfo = nullptr;
}

// Whether the coedge lies on this edge is not checked: a foreign one gets the second record, so
// callers must pass one of the edge's own.
CflSmartCoEdgeInfo* CflSmartEdgeAttrib::GetCoEdgeInfo(const QVCoEdge& coedge) const {
    return coedge.GetTag() == m_firstCoEdge ? firstCoEdgeInfo : secondCoEdgeInfo;
}

void CreateSmartEdgeAttribDefinition(const MILEntity&) {
    if (!g_smartEdgeDef)
        g_smartEdgeDef = CreateModAttribDef("CflSmartEdgeAttrib");
}

void DeleteSmartEdgeAttribDefinition() {
    if (g_smartEdgeDef)
        DeleteModAttribDef(g_smartEdgeDef);
    g_smartEdgeDef = nullptr;
}

CflSmartEdgeAttrib* FindSmartEdgeAttrib(const QVEdge& edge) {
    if (!g_smartEdgeDef || !EaIsEntity(edge.GetTag()))
        return nullptr;
    return dynamic_cast<CflSmartEdgeAttrib*>(FindAttrib(edge.GetEntity(), g_smartEdgeDef));
}

// Looks before creating, so repeated calls return the same attribute instead of adding a second
// one.
CflSmartEdgeAttrib* GetSmartEdgeAttrib(const QVEdge& edge) {
    if (!EaIsEntity(edge.GetTag()))
        return nullptr;
    CreateSmartEdgeAttribDefinition(edge.GetEntity());
    if (CflSmartEdgeAttrib* found = FindSmartEdgeAttrib(edge))
        return found;
    return new CflSmartEdgeAttrib(edge, g_smartEdgeDef);
}

CflSmartCoEdgeInfo* FindSmartCoEdgeInfo(const QVCoEdge& coedge) {
    CflSmartEdgeAttrib* attrib = FindSmartEdgeAttrib(coedge.GetEdge());
    return attrib ? attrib->GetCoEdgeInfo(coedge) : nullptr;
}

void RemoveSmartEdgeAttrib(const QVEdge& edge) {
    if (edge.GetTag() == 0 || !g_smartEdgeDef || !EaIsEntity(edge.GetTag()))
        return;
    // The object is looked up first, since the lookup goes through the attribute that the next
    // line detaches.
    CflSmartEdgeAttrib* found = FindSmartEdgeAttrib(edge);
    RemoveAttrib(edge.GetEntity(), g_smartEdgeDef);
    delete found;
}

// Works in two passes. The first gives roles to coedges named in the feature's lists and collects
// the faces across each side; the second gives unassigned coedges the role of a side whose face
// they also border. Example: side 1 holds coedge 11 with support 2 and face 40 across; coedge 13,
// in no list but also facing 40, ends with kind 2 and side 1.
void SetSmartEdgeAttribs(const CflFeature* feature) {
    CflFeatureData* data = feature ? feature->GetData() : nullptr;
    if (!data)
        return;
    const AQVList<int> s1 = data->GetSide1Edges(), s2 = data->GetSide2Edges();
    const AQVList<int> l6 = data->GetFourthIdList(), l7 = data->GetFifthIdList();
    AQVList<int> g1, g2;
    const AQVList<int> coedges = EaLoopCoEdges(data->GetBlendFaces().FirstOrZero());
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge c(coedges[i]);
        CflSmartEdgeAttrib* attrib = GetSmartEdgeAttrib(c.GetEdge());
        CflSmartCoEdgeInfo* r = attrib ? attrib->GetCoEdgeInfo(c) : nullptr;
        if (!r)
            continue;
        // The order of the tests matters: a coedge found in several lists takes the first match,
        // side 1 before side 2 before the other two.
        if (s1.Find(c.GetTag())) {
            r->kind = data->GetSide1Support();
            r->side = 1;
            if (const int f = EaFaceAcross(c.GetTag()))
                g1.AddUnique(f);
        } else if (s2.Find(c.GetTag())) {
            r->kind = data->GetSide2Support();
            r->side = 2;
            if (const int f = EaFaceAcross(c.GetTag()))
                g2.AddUnique(f);
        } else if (l6.Find(c.GetTag())) {
            r->kind = 6;
        } else if (l7.Find(c.GetTag())) {
            r->kind = 7;
        } else {
            r->kind = 0;
        }
    }
    // Must wait until the first pass is done, as g1 and g2 are complete only then; kinds 6 and 7
    // are skipped.
    for (int i = 0; i < coedges.GetCount(); ++i) {
        CflSmartCoEdgeInfo* r = FindSmartCoEdgeInfo(QVCoEdge(coedges[i]));
        if (!r || r->kind != 0)
            continue;
        const int f = EaFaceAcross(coedges[i]);
        if (f && g1.Find(f)) {
            r->kind = data->GetSide1Support();
            r->side = 1;
        } else if (f && g2.Find(f)) {
            r->kind = data->GetSide2Support();
            r->side = 2;
        }
    }
}

// The attribute belongs to the edge, so both coedge records go, including one filled for a
// neighbouring blend.
void RemoveSmartEdgeAttribs(const CflFeature* feature) {
    CflFeatureData* data = feature ? feature->GetData() : nullptr;
    if (!data)
        return;
    const QVFace face(data->GetBlendFaces().FirstOrZero());
    if (!EaIsEntity(face.GetTag()))
        return;
    AqvLinkList<int> edges;
    face.GetEdges(edges);
    for (int i = 0; i < edges.GetCount(); ++i)
        RemoveSmartEdgeAttrib(QVEdge(edges[i]));
}

// The result is the length of the list, null features included, not the number of features marked.
int SetSmartEdgeAttribsOfList(const AQVList<CflFeature*>& features) {
    for (int i = 0; i < features.GetCount(); ++i)
        SetSmartEdgeAttribs(features[i]);
    return features.GetCount();
}

int RemoveSmartEdgeAttribsOfList(const AQVList<CflFeature*>& features) {
    for (int i = 0; i < features.GetCount(); ++i)
        RemoveSmartEdgeAttribs(features[i]);
    return features.GetCount();
}
