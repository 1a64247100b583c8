// The chamfer and fillet library's own entity attributes:
// - CflAttribute, in an edge kind and a face kind, under "TRX_CFLFEATURE_ATTRIBUTE": a plain mark;
// - CflSmartEdgeAttrib under "CflSmartEdgeAttrib": for each of the two coedges of an edge, the
//   role of the coedge in a blend: the support kind (1 to 4) of the blend side it bounds, with the
//   side number, or 6 / 7 for a coedge of the blend's fourth / fifth coedge list, or 0.
// Removing an attribute detaches the kernel attribute and deletes the object. Finds give null, and
// the smart-edge removal does nothing, while the definition does not exist.
#pragma once

#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/MILAttrib.h"
#include "MIL/para/MDL/MILEntity.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "containers/AQVList.h"

class CflFeature;

class CflAttribute : public MOD_ATTRIB {
public:
    explicit CflAttribute(const MILEntity& owner);
    ~CflAttribute() override = default;
};

class CflEdgeAttribute : public CflAttribute {
public:
    explicit CflEdgeAttribute(const MILEntity& owner) : CflAttribute(owner) {}
};

class CflFaceAttribute : public CflAttribute {
public:
    explicit CflFaceAttribute(const MILEntity& owner) : CflAttribute(owner) {}
};

class CflSmartEdgeAttrib;

struct CflSmartCoEdgeInfo {
    int kind = 0; // 0 no role; 1-4 support kind of the side; 6 / 7 fourth / fifth list coedge
    int side = 0; // 1 or 2 for a side's coedge; 0 until set
    CflSmartEdgeAttrib* owner = nullptr;

    int GetKind() const { return kind; }
    void SetKind(int value) { kind = value; }
    void SetSide(int value) { side = value; }
};

class CflSmartEdgeAttrib : public MOD_ATTRIB {
public:
    CflSmartEdgeAttrib(const QVEdge& edge, const MDLAttribDef* definition);
    ~CflSmartEdgeAttrib() override;

    // The record of the edge's first coedge for that coedge, else the other record.
    CflSmartCoEdgeInfo* GetCoEdgeInfo(const QVCoEdge& coedge) const;
    CflSmartCoEdgeInfo* GetFirstCoEdgeInfo() const { return firstCoEdgeInfo; }
    CflSmartCoEdgeInfo* GetSecondCoEdgeInfo() const { return secondCoEdgeInfo; }

private:
    int m_firstCoEdge;
    CflSmartCoEdgeInfo* firstCoEdgeInfo;
    CflSmartCoEdgeInfo* secondCoEdgeInfo;
};

void CreateCflAttributeDefinition(const MILEntity& sample);
void DeleteCflAttributeDefinition();
CflAttribute* FindCflAttribute(const MILEntity& entity);
int DetachCflAttribute(const MILEntity& entity);
// Each call attaches another attribute; null for a tag that is no entity.
CflFaceAttribute* AttachCflFaceAttribute(int face);
CflEdgeAttribute* AttachCflEdgeAttribute(int edge);
// Removes every CflAttribute from the body's faces and edges.
void RemoveCflAttributes(const QVBody& body);

void CreateSmartEdgeAttribDefinition(const MILEntity& sample);
void DeleteSmartEdgeAttribDefinition();
CflSmartEdgeAttrib* GetSmartEdgeAttrib(const QVEdge& edge);
CflSmartEdgeAttrib* FindSmartEdgeAttrib(const QVEdge& edge);
CflSmartCoEdgeInfo* FindSmartCoEdgeInfo(const QVCoEdge& coedge);
void RemoveSmartEdgeAttrib(const QVEdge& edge);
// Fills the records of the coedges of the feature's first blend face (outer loops, then inner).
void SetSmartEdgeAttribs(const CflFeature* feature);
// Removes the attribute of every edge of the feature's first blend face.
void RemoveSmartEdgeAttribs(const CflFeature* feature);
int SetSmartEdgeAttribsOfList(const AQVList<CflFeature*>& features);
int RemoveSmartEdgeAttribsOfList(const AQVList<CflFeature*>& features);
