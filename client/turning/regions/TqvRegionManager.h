// The turn region manager: divides the faces of a turned body into turn regions, one per pair of
// consecutive sections along the turning axis. A section is an edge of the body (edge form) or a
// point (point form); its section plane runs through the edge's middle or the point, square to the
// axis.
//
// Axial coordinates are signed distances along the axis direction from the world origin, not from
// the axis point.
//
// The manager owns its lists but never the regions: whoever takes the region list after the build
// owns them (the turn interface hands them to its caller, who wraps each in a region record).
#pragma once

#include <unordered_map>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVPlane.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "featuremodel/TurnRegions.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class QVRegion;

class TqvRegionManager {
public:
    TqvRegionManager() = default;
    // Edge form: the sections are the edges, sorted along the axis here.
    TqvRegionManager(const QVBody& body, const AQVList<int>& edges, const QVUnitVector& axis,
                     const QVPosition& axisPoint, int extendEnds);
    // Point form: the sections are the caller's points (three doubles each), sorted along the axis;
    // the caller keeps and frees the arrays.
    TqvRegionManager(const QVBody& body, const AQVList<double*>& points, const QVUnitVector& axis,
                     const QVPosition& axisPoint, int extendEnds);
    // No sections yet: the maker derives section points from a profile and sets them.
    TqvRegionManager(const QVBody& body, const QVUnitVector& axis, const QVPosition& axisPoint, int extendEnds);
    TqvRegionManager(const TqvRegionManager&) = delete;
    TqvRegionManager& operator=(const TqvRegionManager&) = delete;
    // Empties the region list without deleting the regions.
    virtual ~TqvRegionManager();

    AQVList<TqvRegion*>& GetRegions() { return m_regions; }
    int IsEndExtensionOn() const { return m_extendEnds; }
    int GetSectionCount() const { return m_sectionCount; }
    // Takes the point pointers (not the arrays) and sets the section count.
    void SetSectionPoints(const AQVList<double*>& points);

    // The regions of the whole body: its outer block profile about the axis, a section wherever the
    // outline passes between a face of revolution's meridian and a straight step over another face,
    // the regions between them, neighbours that share faces merged, and each region marked 2 when
    // it holds a face whose meridian the outline follows, else 0. 1 when regions were made; 0 on
    // any failure, with no region kept and no sheet left in the kernel.
    int MakeRegionsFromBlockProfile();
    // One region per pair of section edges; 0 only when the last region cannot be extended.
    int BuildRegionsFromEdges();
    // One region per pair of section points that holds faces; always 1.
    int BuildRegionsFromPoints();

    void SortSectionEdges();
    void SortSectionPoints();
    double AxialCoordinate(const QVPosition& p) const;

    // Region face selection.
    void CollectFacesBetweenSections(const QVPlane& a, const QVPlane& b, AQVList<int>& between,
                                     AQVList<int>& straddling) const;
    int IsPointBetweenSections(const QVPosition& m, const QVPlane& a, const QVPlane& b) const;
    int DoesFaceStraddleSections(int face, const QVPlane& a, const QVPlane& b) const;
    static int ArePointsOnOneSide(const QVPosition* points, int count, const QVPlane& plane);
    AQVList<int> GetConnectedFacesOfEdge(int edge, const AQVList<int>& faces) const;
    static void CollectConnectedFaces(int seed, const AQVList<int>& faces, AQVList<int>& out);
    AQVList<int> GetOuterConnectedFaces(const AQVList<int>& faces) const;
    void FindOuterAndInnerFaces(const AQVList<int>& faces, int& outer, int& inner) const;

    // End region extension.
    int HasCurvedEndFaces(int e1, int e2, const AQVList<int>& regionFaces) const;
    int HasTurnedFace(const AQVList<int>& faces) const;
    int IsTurnedFace(int face) const;
    static void RemovePlanarFaces(AQVList<int>& faces);
    int ExtendEndRegion(int i, AQVList<int>& out) const;
    int CompareEndFaceNormals(int i, const QVPosition& p, const QVVector& na, const QVVector& nb) const;
    void WalkEndFaces(int i, int start, int other, const AQVList<int>& stop, AQVList<int>& out) const;
    int ReachesOppositeEnd(int i, int face) const;
    int FaceReachesSection(const QVPosition& ref, int before, int face) const;
    int GetAxisSegmentCrossings(int face, int& count, QVPosition*& points) const;
    int IntersectFaceWithAxisSegment(const QVPosition& a, const QVPosition& b, int face, int& count,
                                     QVPosition*& points) const;
    int HasOutwardTurnedFace(const AQVList<int>& faces) const;
    void ExtendEndRegionFromPoints(const AQVList<int>& regionFaces, AQVList<int>& out) const;
    int IsFaceFacingOutward(int face) const;
    int IsFaceFacingInward(int face) const;

    // Region post-processing.
    void SeparateEndRegions(int firstExtended, int lastExtended);
    void AttachLeftoverFaces(const AQVList<int>& leftovers);
    void SplitDisconnectedRegions();
    int TouchesSectionPlane(QVRegion& set, const QVPosition& p, const QVPosition& q) const;
    int MakeSectionPointsFromProfile(int startCoEdge, const AQVOrderedMap<int, int>& edgeToFace,
                                     const AQVList<int>& marked, const AQVList<int>& ignored,
                                     AQVList<double*>* points) const;
    // Neighbours that share a face merged into one; the regions left numbered in axial order, each
    // told how many there are. 0 when there is no region.
    int MergeRegionsSharingFaces();
    static void SetRegionCounts(AQVList<TqvRegion*>& regions);
    int MarkRegionTypes(const AQVList<int>& marked);

    // The face's box, found once per manager: the body stays as it is while the manager works, and
    // the box of a free-form face (a thread's flank) costs its whole parameter domain.
    const QVBox& FaceBox(int face) const;
    // A point inside the face and the face's normal there, found once per manager for the same
    // reason: the radial tests ask them of the same faces again and again.
    struct InteriorSample {
        QVPosition point;
        QVUnitVector normal;
    };
    const InteriorSample& FaceInteriorSample(int face) const;
    // Takes the boxes and interior samples another manager of the same body found and this one has
    // not: they depend on the face alone, not on the axis or the sections.
    void TakeFaceSamples(const TqvRegionManager& other);

private:
    QVPosition SectionPosition(int i) const;
    QVPlane SectionPlane(int i) const { return QVPlane(SectionPosition(i), m_axis); }
    TqvRegion* MakeRegion(const AQVList<int>& faces, const AQVList<int>& straddling, int i, int n) const;
    int RadialDot(int face, double& d) const;
    QVInterval AxialInterval(const AQVList<int>& faces) const;

    int m_sectionCount = 0;
    AQVList<double*> m_points;
    AQVList<int> m_edges;
    QVUnitVector m_axis;
    AQVList<TqvRegion*> m_regions;
    QVBody m_body;
    QVPosition m_axisPoint;
    int m_extendEnds = 0;
    mutable std::unordered_map<int, QVBox> m_boxes;
    mutable std::unordered_map<int, InteriorSample> m_interior;
};

// The first face of the body whose surface is a cylinder or a cone; 0 when none is.
void FindFirstCylindricalFace(const QVBody& body, int& out);
// The first face of the list on a cylinder, cone, torus or surface of revolution; else the list's
// last face (0 for an empty list).
void FindFirstTurnedSurfaceFace(int& out, const AQVList<int>& faces);
// 1 when a face of a meets a face of b, both on cylinders or cones, across a convex edge.
int HasConvexCylinderJoint(const AQVList<int>& a, const AQVList<int>& b);
