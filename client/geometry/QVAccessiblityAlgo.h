// Tool accessibility of a set of tessellation facets.
//
// The analysis describes the region of directions d with d . n >= 0 for every facet normal n (the
// directions from which every facet is seen) on a unit Gauss sphere, and proposes points of that
// region's boundary as tool directions. Every spherical facet is classified against the hemisphere
// of each distinct facet normal; where the great circle of a normal crosses spherical facets, the
// crossing points are collected per circle, clustered along it, joined by the intersection points
// of pairs of circles and filtered so that only points lying in every hemisphere remain. Those are
// the probable visible directions; up to six of them, coordinate-axis directions first, are the
// ranked directions.
//
// All directions are held by value, so the two output lists stay valid for as long as the object
// (and can be copied out) and nothing is left for the caller to free. One object serves one check:
// the normal groups and the outputs are not cleared between calls.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "geometry/CompareVector.h"
#include "geometry/QVGaussSphere.h"
#include "geometry/QVTessFacet.h"
#include "geometry/QVVector.h"

template <class T>
class AqvLinkList;

class QVAccessiblityAlgo {
public:
    using PointList = std::vector<QVVector>;
    using ClusterList = std::vector<PointList>;
    // Facets (the caller's, not owned) grouped by normals that are equal under CompareVector; the
    // key is the normal of the group's first facet.
    using NormalGroupMap = std::map<QVUnitVector, std::vector<const QVTessFacet*>, CompareVector>;
    using PointsByNormal = std::map<QVVector, PointList, CompareVector>;
    using ClusterMap = std::map<QVVector, ClusterList, CompareVector>;

    // Status of a spherical facet.
    static constexpr char kUnclassified = 0;
    static constexpr char kVisible = 'v';      // inside the positive hemisphere of every normal so far
    static constexpr char kPartial = 'p';      // crossed by the great circle of at least one normal
    static constexpr char kInaccessible = 'i'; // wholly inside a negative hemisphere; final

    // Builds the unit sphere about the origin with both steps pi / 100 (39,600 facets).
    QVAccessiblityAlgo();
    // Deep copies: the copy owns a sphere of its own.
    QVAccessiblityAlgo(const QVAccessiblityAlgo& other);
    QVAccessiblityAlgo& operator=(const QVAccessiblityAlgo& other);
    ~QVAccessiblityAlgo();

    // Runs the analysis on the facets and appends its results to the two output lists. An empty
    // list returns at once; null entries are skipped.
    void PerformAccesiblityCheck(const AqvLinkList<QVTessFacet>& facets);

    // Appends up to six of the candidates to result (counting what result already holds): first,
    // in candidate order, those equal to +x, +y, +z, -x, -y or -z; then the others in order.
    static void RankProbableVisibileDirection(const std::vector<QVVector>& candidates,
                                              std::vector<QVVector>& result);

    const std::vector<QVVector>& GetProbableVisibleDirections() const { return m_probableDirections; }
    const std::vector<QVVector>& GetRankedDirections() const { return m_rankedDirections; }

    // Spherical facets with status 'v' after the classification (owned by the sphere).
    const std::vector<SphericalFacet*>& GetVisibleFacets() const { return m_visibleFacets; }
    // All spherical facets in creation order (owned by the sphere).
    const std::vector<SphericalFacet*>& GetSphericalFacets() const { return m_sphereFacets; }
    // The status of a spherical facet; 0 for an id outside the sphere or before a check.
    char GetFacetStatus(long id) const;
    const NormalGroupMap& GetNormalGroups() const { return m_normalGroups; }
    // Clusters of boundary points per great circle, as the last check left them.
    const ClusterMap& GetClusters() const { return m_clusters; }
    const QVGaussSphere* GetGaussSphere() const { return m_sphere.get(); }

protected:
    using AngleOrder = std::multimap<double, QVVector>;

    // The largest angle between neighbouring points of one cluster: the diagonal of a sphere cell.
    double GetClusterGap() const;

    void InitializeAccessibilityMatrix(const AqvLinkList<QVTessFacet>& facets);
    void GroupFacets(const AqvLinkList<QVTessFacet>& facets);
    void ComputeCosValues(const SphericalFacet& facet, const QVVector& normal, double cosines[3]) const;
    void GetInterSectionPoints(const SphericalFacet& facet, const QVVector& normal,
                               PointList& points) const;
    void FindIntersectionPoints(const QVVector& a, const QVVector& b, const QVVector& normal,
                                PointList& points) const;
    void GroupGreatCircleIntersectionPoints(PointsByNormal& points) const;
    static void RemoveDuplicatePoints(PointsByNormal& points);
    static void RemoveDuplicatePoints(PointList& points);
    void CreateVisibleClustersofIntersectionPoints(const PointsByNormal& points);
    void CreateClustersofIntersectionPoints(const PointList& points, ClusterList& clusters) const;
    static void SortIntersectionPoints(const QVVector& from, const PointList& points,
                                       AngleOrder& sorted);
    static QVVector GetExtremeVector(double gap, const AngleOrder& sorted);
    static void ClusterTwoVectors(double gap, const AngleOrder& sorted, ClusterList& clusters);
    static void ClusterVectors(double gap, const AngleOrder& sorted, ClusterList& clusters);
    static void CollectFacetVisibilityIntersectionPoints(const ClusterMap& clusters,
                                                         PointList& result);
    void CollectPointsOnTheGreatArc(const PointList& pairPoints);
    static int IsWithinExtents(const PointList& cluster, const QVVector& point);
    void FilterVisiblePointsInCluster();
    void CollectProbableVisibleDirections(PointList& directions) const;
    void ReClusterVisiblePoints();

private:
    NormalGroupMap m_normalGroups;
    std::vector<char> m_status;
    std::vector<SphericalFacet*> m_visibleFacets;
    std::vector<QVVector> m_probableDirections;
    std::vector<QVVector> m_rankedDirections;
    std::unique_ptr<QVGaussSphere> m_sphere;
    std::vector<SphericalFacet*> m_sphereFacets;
    // Crossing points of the last normal that crossed each partial facet, by facet id.
    std::map<long, PointList> m_crossingPoints;
    ClusterMap m_clusters;
    // Crossing points of every normal on each facet, by facet id.
    std::map<long, PointsByNormal> m_facetPoints;
};
