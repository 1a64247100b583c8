// Face-level geometry of generic holes: the hole-face kind and axis of a face, whether its normal
// points toward its axis (a hole, side 1) or away from it (a boss, side 2), two small geometry
// tests, and the two face attributes with which the generic-hole model marks faces.
//
// Hole-face kinds: 1 or 3 cone or cylinder read from the surface, 2 or 4 read from the face
// (approximated geometry), 5 torus from the surface, 6 torus from the face, 0 any other surface.
#pragma once

#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/MILAttrib.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// The cached hole-face kind and surface kind of a face. Every object is also linked, newest
// first, into the class's global list, so that all of them can be deleted at once.
class WHLFACE_ATTRIB : public MOD_ATTRIB {
public:
    WHLFACE_ATTRIB(const MILEntity& owner, const MDLAttribDef* definition, int holeKind, int surfaceKind);
    ~WHLFACE_ATTRIB() override;
    int GetHoleKind() const { return m_holeKind; }
    int GetSurfaceKind() const { return m_surfaceKind; }

private:
    int m_holeKind;
    int m_surfaceKind;
};

// One integer value per entity, linked like the face attribute.
class WHLMOF_ATTRIBUTE : public MOD_ATTRIB {
public:
    WHLMOF_ATTRIBUTE(const MILEntity& owner, const MDLAttribDef* definition, int value);
    ~WHLMOF_ATTRIBUTE() override;
    int GetValue() const { return m_value; }

private:
    int m_value;
};

// 0 with the cached values when the face has a face attribute; 1 when the face has no surface;
// else computes the kind (and the surface kind), attaches them and answers 0.
int GetHoleFaceKind(int face, int& kind, int* surfaceKind = nullptr);
// The axis point and direction and two radii of a face of the kind (a cone: radius and half
// angle; a torus: major and minor radius), outputs zeroed first; 0, or 1 for another kind or a
// face without surface.
int GetHoleFaceAxis(int face, int kind, QVPosition& point, QVUnitVector& direction, double& radius1, double& radius2);
// 0 with side 1 (normal toward the axis) or 2 (away from it); 1 when the face has no surface, its
// kind is not 1 to 6, or it cannot be classified (side 0). Kind 0 means: look it up.
int ClassifyHoleFaceSide(int face, int& side, int kind = 0);
// 1 when d2 is parallel to d1 (either sense) and p2 lies on the line (p1, d1) within QV_RESABS.
int IsSameAxis(const QVVector& d1, const QVPosition& p1, const QVVector& d2, const QVPosition& p2);
// The angle the co-edges sweep around the point (each as start-to-mid plus mid-to-end). The list is
// consumed: it is emptied on return.
void SumLoopAngles(AQVList<int>& coedges, const QVPosition& point, double& angle);

// Attaches a new face attribute; the attribute then found on the face.
WHLFACE_ATTRIB* SetWhlFaceAttrib(int face, int holeKind, int surfaceKind);
WHLFACE_ATTRIB* FindWhlFaceAttrib(int face);
// Deletes every face attribute object (removing it from its face); their number.
int DeleteAllWhlFaceAttributes();
void DefineWhlFaceAttrib();
void UndefineWhlFaceAttrib();

WHLMOF_ATTRIBUTE* SetWhlMofAttribute(int entity, int value);
WHLMOF_ATTRIBUTE* FindWhlMofAttribute(int entity);
int DeleteAllWhlMofAttributes();
void DefineWhlMofAttribute();
void UndefineWhlMofAttribute();
