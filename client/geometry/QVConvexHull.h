// Convex hulls of point sets and the boxes fitted to them.
//
// The planar hull by an angular scan (FitConvexHull2D), the planar outline of 3-D points seen along
// a direction (FindConvexHull2DInUserDir), the box of least base area about a direction
// (FindTightBoundingBoxInUserDir) and the box of least volume about the facet normals of the 3-D
// hull (FindTightestBoundingBox). All of them work on pointers to the caller's positions and never
// change those positions.
//
// The object holds one padding value, read only by FindTightestBoundingBox: -1 chooses the
// tolerances from the data, 0 or more is an explicit padding, anything else is rejected.
//
// The static members below the public interface are the working steps the fitting members share.
#pragma once

#include <vector>

#include "containers/AQVLinList.h"
#include "geometry/QV3DBox.h"
#include "geometry/QVPosition.h"
#include "geometry/QVTessFacet.h"
#include "geometry/QVTransf.h"
#include "geometry/QVUnitVector.h"

// Tolerances of one 3-D hull fit.
struct HullFitContext {
    double pointTolerance = 2.2250738585072014e-308;
    double planeTolerance = 2.2250738585072014e-308;
    int explicitPadding = 0;
};

// A directed edge of a hull face.
struct HullEdge {
    const QVPosition* start = nullptr;
    const QVPosition* end = nullptr;
    // The reverse edge: start and end exchanged, compared as positions within 1e-8.
    int IsTwinOf(const HullEdge& other) const;
};

// A triangle of the 3-D hull, its corners pointing at the caller's points. The corner order fixes
// the normal by the right-hand rule; the hull orders every face so that it points outwards.
struct HullFace {
    QVPosition centroid;
    QVUnitVector normal;
    const QVPosition* q0 = nullptr;
    const QVPosition* q1 = nullptr;
    const QVPosition* q2 = nullptr;
    HullEdge edges[3];

    // Sets the corners, the edges (q0,q1), (q1,q2), (q2,q0), the centroid and the normal; nothing
    // when a corner is null.
    void SetCorners(const QVPosition* a, const QVPosition* b, const QVPosition* c);
    // (p - centroid) % normal.
    double SignedDistance(const QVPosition& p) const;
};

class QVConvexHull {
public:
    // The padding value starts as the smallest positive normalised double.
    QVConvexHull();
    ~QVConvexHull() {}
    QVConvexHull(const QVConvexHull&) = default;
    QVConvexHull& operator=(const QVConvexHull& other);

    void SetPaddingValue(double padding) { m_padding = padding; }
    double GetPaddingValue() const { return m_padding; }

    // Planar hull of points given in a coordinate plane through the origin (as a rule z = 0), scanned
    // from the point of least angle from the reference vector about the origin. On return the list
    // holds the hull in scan order and every removed point has been appended to removed. 0 and both
    // lists unchanged for fewer than three points. Not reentrant: the angular sort keeps its start
    // point in module state.
    int FitConvexHull2D(const QVVector& reference, AQV_Lin_List& points, AQV_Lin_List& removed);

    // Appends to outline new positions (the caller owns them): the convex outline of the points seen
    // along the direction, counter-clockwise about it, on the plane of the lowest point along it.
    // depth receives the extent of the points along the direction. 0 on failure.
    int FindConvexHull2DInUserDir(const QVUnitVector& direction, const AqvLinkList<const QVPosition>& points,
                                  AqvLinkList<QVPosition>& outline, double& depth) const;

    // The box of least base area whose height runs along the direction, origin at the lowest level
    // of the points along it. 0 with the box untouched on failure.
    int FindTightBoundingBoxInUserDir(const QVUnitVector& direction, const AqvLinkList<const QVPosition>& points,
                                      QV3DBox& box) const;

    // The box of least volume among the boxes whose height runs along a facet normal of the 3-D hull
    // of the points, enlarged by the padding. Reorders the caller's vector. 0 with the box untouched
    // for a rejected padding, a failed hull, or when no box could be fitted.
    int FindTightestBoundingBox(std::vector<QVPosition*>& points, QV3DBox& box) const;

    // ---------------------------------------------------------------------------------------------
    // Working steps.
    // ---------------------------------------------------------------------------------------------

    // Counter-clockwise angle from a to b in [0, 2 pi) for vectors in a coordinate plane (seen from
    // the positive side of its normal axis); the unsigned angle for other vectors.
    static double PlanarAngle(const QVVector& a, const QVVector& b);

    // Copies of the non-null points in a frame whose z axis is the direction (+z for modes 0 and 1,
    // -z for mode -1), the transform back to the caller's frame (mode 0 only), and the least and
    // greatest z of the copies. mode: 1 direction is +z, -1 it is -z, 0 rotated. 0 for fewer than
    // three points, a null first point or a null direction.
    static int ProjectAlongDirection(const QVUnitVector& direction, const std::vector<const QVPosition*>& points,
                                     std::vector<QVPosition>& work, QVTransf& back, double& zmin, double& zmax,
                                     int& mode);

    // Andrew's monotone chain over x and y: sorts points in place and appends the outline to
    // outline, counter-clockwise from the point of least x (then least y), collinear points dropped.
    // 1 when outline then holds more than two points.
    static int MonotoneChainHull2D(std::vector<QVPosition>& points, std::vector<QVPosition>& outline);

    // The incremental 3-D hull. Reorders points (left sorted by z). hullPoints receives the corners
    // of every hull face followed by the points left outside by failed expansions; facets receives a
    // new facet per hull face (the caller deletes them). 0 for a degenerate set or a null point.
    static int ConvexHull3D(HullFitContext& context, std::vector<QVPosition*>& points,
                            std::vector<const QVPosition*>& hullPoints, std::vector<QVTessFacet*>& facets);

    // The flat rectangle of least area about the counter-clockwise outline (z = 0), with one side on
    // an edge of the outline, the closing edge included. 0 for fewer than three vertices.
    static int MinimumAreaRectangle(const std::vector<QVPosition>& outline, QV3DBox& rectangle);

    // The box of least base area about the direction for one point list.
    static int FitTightBoxAlongDirection(const QVUnitVector& direction, const std::vector<const QVPosition*>& points,
                                         QV3DBox& box);

private:
    double m_padding;
};
