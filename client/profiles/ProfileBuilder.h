// The profile builder: the short-lived object through which profiles (ordered lists of profile
// segments) are built and edited, and the small point, curve, edge and face queries of the profile
// utilities. Callers make a builder on the stack around their calls; the queries use none of its
// fields.
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "MIL/para/MDL/QVSurface.h"
#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// The options a builder is given: whether a build also chains and orients the segments and makes
// the profile sheet, the axis line of the meridian sections, and the analytic fall-back of the end
// point search.
class ProfileBuilderOptions {
public:
    ProfileBuilderOptions() = default;

    void SetMakeSheet(int makeSheet) { m_makeSheet = makeSheet; }
    int GetMakeSheet() const { return m_makeSheet; }
    void SetUseAnalyticFallback(int use) { m_useAnalyticFallback = use; }
    int GetUseAnalyticFallback() const { return m_useAnalyticFallback; }
    void SetAxis(const QVUnitVector& direction, const QVPosition& point) {
        m_axisDirection = direction;
        m_axisPoint = point;
    }
    void GetAxis(QVUnitVector& direction, QVPosition& point) const {
        direction = m_axisDirection;
        point = m_axisPoint;
    }

private:
    int m_makeSheet = 1;
    QVUnitVector m_axisDirection;
    QVPosition m_axisPoint;
    int m_useAnalyticFallback = 0;
};

// A circle (kind 1) read from an edge: centre, radius, a second size (the radius again), axis and a
// reference direction from the centre to the edge's middle. kind stays 8 when the edge is no circle.
struct ProfileEdgeCircle {
    QVPosition centre;
    double radius = 0.0;
    double second = 0.0;
    QVUnitVector axis;
    QVUnitVector reference;
    int kind = 8;
};

class ProfileBuilder {
public:
    ProfileBuilder() = default;
    ProfileBuilder(const ProfileBuilder&) = delete;
    ProfileBuilder& operator=(const ProfileBuilder&) = delete;
    // Deletes the builder's profile sheet when it has one.
    ~ProfileBuilder();

    // A kernel copy of the builder's profile sheet (the caller owns it), or the null body.
    QVBody GetBody() const;
    AQVOrderedMap<QVProfileSegment*, int> GetSegmentFaces() const { return m_segmentFaces; }
    void SetOptions(const ProfileBuilderOptions& options) { m_options = options; }
    const ProfileBuilderOptions& GetOptions() const { return m_options; }
    // The reference direction and point; stored as given, not normalised.
    QVUnitVector GetDirection() const { return m_direction; }
    void SetDirection(double x, double y, double z) {
        m_direction.set_x(x);
        m_direction.set_y(y);
        m_direction.set_z(z);
    }
    QVPosition GetOrigin() const { return m_origin; }
    void SetOrigin(const QVPosition& origin) { m_origin = origin; }

    // ---- Point, curve, edge and face queries ----

    // The two of the n points farthest apart along the axis line, the lower one along the axis
    // first (a later pair wins only by more than QV_RESABS). 0 for a null array, else 1; with fewer
    // than two points the outputs keep what they held.
    int ExtremePointsAlongAxis(int n, const QVPosition* points, const QVVector& axis, const QVPosition& axisPoint,
                               QVPosition& first, QVPosition& second) const;
    // Two vectors perpendicular to v and to each other, not normalised: a solves v's first
    // component not below QV_RESABS from (1, 1, 1), b = v x a. 0 when an output is missing or v is
    // null.
    int PerpendicularVectors(const QVVector& v, QVVector* a, QVVector* b) const;
    // 1 when F's surface normal stays the same across the co-edge's direction over F's parameter
    // box (sampled on an 8 x 8 grid inside the box); 1 also when the co-edge, F or G is null, 0 when
    // F has no surface.
    int IsFaceFlatAcrossCoEdge(const QVCoEdge& coedge, const QVFace& F, const QVFace& G) const;
    // The circle through three points; its axis points against their turning sense. 0 for collinear
    // points.
    int CircleThroughThreePoints(const QVPosition& p1, const QVPosition& p2, const QVPosition& p3, QVPosition& centre,
                                 QVUnitVector& axis, double& radius) const;
    // 1 when every face of P's body on Q's surface, other than Q and P, meets P at an edge.
    int SameSurfaceFacesAdjacent(const QVFace& P, const QVFace& Q) const;
    // Adds, once each, the faces of the list other than P that lie on P's surface.
    void FindFacesOnSameSurface(const QVFace& P, const QVTagList& faces, QVTagList& out) const;
    // The first listed face holding the edge, then the face across the edge's first co-edge when it
    // is listed; 1 when a face was found.
    int FindFacesOfEdge(const QVTagList& faces, const QVEdge& edge, QVTagList& out) const;
    // The first edge of the list through the point; out untouched when there is none.
    void FindEdgeAtPoint(const QVPosition& point, const QVTagList& edges, QVEdge& out) const;
    int IsPointOnAnyFace(const QVPosition& point, const QVTagList& faces) const;
    // 1 when the curve's ends lie within 1e-8 of each other.
    int IsClosedCurve(const QVCurve& curve) const;
    // 1 when the two points have the same parameter on the curve.
    int IsDegenerateCurveSpan(const QVCurve& curve, const QVPosition& a, const QVPosition& b) const;
    // 1 when the point lies within limit + QV_RESABS of the curve.
    int IsPointNearCurve(const QVCurve& curve, const QVPosition& point, double limit) const;
    // 1 with the record filled for a circular edge, else 0 with the record untouched.
    int GetEdgeCircle(const QVEdge& edge, ProfileEdgeCircle& circle) const;
    // Adds, once each, the circular edges of the listed faces other than the edge with the edge's
    // radius (within 1e-8) on the same axis line (within QV_RESABS). Nothing when the edge is null
    // or no circle.
    void FindCoaxialCircularEdges(const QVEdge& edge, const QVTagList& faces, QVTagList& out) const;
    // The running sense of the closed curve W from A to B against the faces of the record face's
    // surface that hold the start edge's coaxial circle through A: 1 when W's point half-way from A
    // to B lies on those faces and B follows A on W, or when it does not and B does not follow A;
    // else 2. code is written only when such faces are found.
    void ClosedCurveDirection(const QVFace& recordFace, const QVEdge& startEdge, const QVCurve& W,
                              const QVPosition& A, const QVPosition& B, int& code) const;
    QVSurface NullSurfaceHandle() const { return QVSurface(); }
    // 1 when P and Q meet the faces of the set at convex co-edges only and the first such co-edge
    // of P runs along P's or Q's direction (either sense); 0 when either has no direction.
    int FacesAlignedAlongCommonEdge(const QVFace& P, const QVFace& Q, const AQVList<int>& faces) const;

private:
    QVBody m_body;
    AQVOrderedMap<QVProfileSegment*, int> m_segmentFaces;
    ProfileBuilderOptions m_options;
    QVUnitVector m_direction;
    QVPosition m_origin;
};
