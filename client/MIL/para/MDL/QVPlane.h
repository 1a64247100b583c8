// The plane record (a point and a unit normal), the plane of a coedge, and the small queries on the
// parts of the session and on the planar faces of a body.
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "containers/AQVLinList.h"
#include "geometry/QVBox.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class QVPlane {
public:
    QVPlane() = default;
    QVPlane(const QVPosition& point, const QVUnitVector& normal) : m_point(point), m_normal(normal) {}

    const QVPosition& Point() const { return m_point; }
    const QVUnitVector& Normal() const { return m_normal; }
    // 1 when the normals agree within 1e-9 and the other plane's point lies within 1e-6 of this
    // plane; planes with opposite normals are not coincident.
    int IsCoincident(const QVPlane& other) const;
    QVPlane Reversed() const { return QVPlane(m_point, -m_normal); }
    // Positive on the side the normal points to.
    double SignedDistance(const QVPosition& x) const;

private:
    QVPosition m_point;
    QVUnitVector m_normal;
};

struct QVCoEdgePlane {
    QVCoEdgePlane() = default;
    QVCoEdgePlane(const QVCoEdge& c, const QVPosition& point, const QVUnitVector& normal)
        : plane(point, normal), coedge(c) {}
    QVPlane plane;
    QVCoEdge coedge;
    int first = 0;
    int second = 0;
};

// Appends the tag of every part of the session; returns their number (0 when the kernel fails).
int AppendSessionParts(QVTagList& parts);
int CountSessionParts();
// The height of the step that the loop's side faces climb to a common opposite face; 1 when written.
int GetLoopStepHeight(const QVLoop& loop, double& height);
// The planar faces whose normal lies along the direction or against it; returns 1.
int FindPlanarFacesFacingDirection(const QVBody& body, const QVUnitVector& direction, QVTagList& faces);
// One planar face per distinct plane normal to each axis.
void SortPlanarFacesByAxis(int body, QVTagList& x, QVTagList& y, QVTagList& z);
// The faces with the largest and the smallest key along the axis (the start of the first coedge of
// their outer loop); the earlier face wins a tie.
void FindExtremeFacesInX(const QVTagList& faces, QVFace& largest, QVFace& smallest);
void FindExtremeFacesInY(const QVTagList& faces, QVFace& largest, QVFace& smallest);
void FindExtremeFacesInZ(const QVTagList& faces, QVFace& largest, QVFace& smallest);
QVFace FindNearestParallelPlanarFace(const QVBody& body, const QVFace& face);
void FindTopAndBottomPlanarFaces(const QVBody& body, QVFace& farthest, QVFace& nearest, const double direction[3]);
// The box of the old-style enquiry; both corners at the origin when it fails.
QVBox GetBodyBoxByEnquiry(const QVBody& body);
// The body whose old-style box has the longest diagonal; the first wins a tie.
void FindLargestBody(const QVTagList& bodies, QVBody& largest);
