// The extrusion description of a prism-like body: a body of k + 2 faces whose planar profile face
// of k edges has an opposite planar face with the same neighbours, all met at right angles, is a
// straight extrusion of that profile. The queries only read the model.
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"
#include "geometry/QVUnitVector.h"

// The description of a prism-like body. It owns no kernel entity.
class ExtrusionInfo {
public:
    ExtrusionInfo(const QVFace& profile, const QVFace& end, const QVUnitVector& direction, double depth);
    ExtrusionInfo(const ExtrusionInfo&) = default;
    ExtrusionInfo& operator=(const ExtrusionInfo& other);
    ~ExtrusionInfo();

    // The direction of extrusion: the profile face's outward normal negated, pointing into the body.
    QVUnitVector m_direction;
    // The distance from the end face to the profile face along the profile's outward normal.
    double m_depth;
    QVFace m_profileFace;
    QVFace m_endFace;
};

// 1 with the description whose profile face has the largest area (of areas within QV_RESABS the
// one found last); 0 with result unchanged when the body is no such extrusion.
int FindBodyExtrusion(const QVBody& body, ExtrusionInfo& result);
// The description with the profile face, when an end face for it is found among the remaining
// faces (which it then leaves); a new record owned by the caller, or null.
ExtrusionInfo* FindExtrusionEndFace(QVTagList& remaining, const QVFace& profile, const QVBody& body);
