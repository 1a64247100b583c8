/*
 * Samples the boundary of the region of directions that see each facet, using a triangulated unit
 * sphere. PerformAccesiblityCheck drives it: facet normals are grouped, the sphere's facets are
 * classified against each normal, and the crossing points found on the way are regrouped by great
 * circle, clustered, filtered and ranked. The stages hand data on through members, chiefly
 * m_facetPoints and then m_clusters, so they depend on running in that order. The facet lists hold
 * raw pointers into the sphere the object owns, which copying and assignment must keep paired with
 * it.
 */
#include "geometry/QVAccessiblityAlgo.h"

#include <cmath>
#include <iterator>
#include <set>
#include <utility>

#include "containers/AQVLinList.h"
#include "geometry/QVTolerance.h"

namespace {

// Band of the sign tests of dot products and angles.
constexpr double kSignTolerance = 1e-10;

QVVector ToVector(const QVPosition& p) { return QVVector(p.x(), p.y(), p.z()); }

// The angle starts at 0, so the result is defined even if the call leaves it untouched.
double AngleBetween(const QVVector& a, const QVVector& b)
{
    double angle = 0.0;
    a.angle(b, angle, 0);
    return angle;
}

// Equality as the maps see it: neither vector sorts before the other under CompareVector. Using ==
// here could disagree with the maps about which key is which.
bool SameKey(const QVVector& a, const QVVector& b)
{
    const CompareVector less;
    return !less(a, b) && !less(b, a);
}

int IsAxisDirection(const QVVector& v)
{
    static const QVVector axes[6] = {QVVector(1, 0, 0),  QVVector(0, 1, 0),  QVVector(0, 0, 1),
                                     QVVector(-1, 0, 0), QVVector(0, -1, 0), QVVector(0, 0, -1)};
    for (const QVVector& axis : axes)
        if (v == axis)
            return 1;
    return 0;
}

}  // namespace

QVAccessiblityAlgo::QVAccessiblityAlgo()
{
    // Facet ids are used as indices into m_status, which is sized by m_sphereFacets, so the list
    // filled here has to cover the sphere's ids from 0 without holes.
    const double step = QV_PI / 100.0;
    m_sphere = std::make_unique<QVGaussSphere>(1.0, QVPosition(0.0, 0.0, 0.0), step, step);
    m_sphere->CreateSphericalFacets(m_sphereFacets);
}

// The normal groups are copied as pointers, so both objects refer to the caller's same facets. The
// sphere and the two facet lists are left out of the initialisers because copied pointers would
// refer to the other object's sphere; without a sphere they stay empty.
QVAccessiblityAlgo::QVAccessiblityAlgo(const QVAccessiblityAlgo& other)
    : m_normalGroups(other.m_normalGroups),
      m_status(other.m_status),
      m_probableDirections(other.m_probableDirections),
      m_rankedDirections(other.m_rankedDirections),
      m_crossingPoints(other.m_crossingPoints),
      m_clusters(other.m_clusters),
      m_facetPoints(other.m_facetPoints)
{
    if (!other.m_sphere)
        return;
    // The copy's facet lists point into its own sphere, found again by id.
    m_sphere = std::make_unique<QVGaussSphere>(*other.m_sphere);
    m_sphereFacets.reserve(other.m_sphereFacets.size());
    for (const SphericalFacet* facet : other.m_sphereFacets)
        m_sphereFacets.push_back(m_sphere->GetFacet(facet->GetFacetID()));
    m_visibleFacets.reserve(other.m_visibleFacets.size());
    for (const SphericalFacet* facet : other.m_visibleFacets)
        m_visibleFacets.push_back(m_sphere->GetFacet(facet->GetFacetID()));
}

// Copies first and swaps afterwards, so an exception while copying leaves this object unchanged.
// Sphere and facet lists change hands together; the sphere itself does not move in memory, so the
// pointers stay valid. The old contents are destroyed with the local copy.
QVAccessiblityAlgo& QVAccessiblityAlgo::operator=(const QVAccessiblityAlgo& other)
{
    if (this != &other) {
        QVAccessiblityAlgo copy(other);
        std::swap(m_normalGroups, copy.m_normalGroups);
        std::swap(m_status, copy.m_status);
        std::swap(m_visibleFacets, copy.m_visibleFacets);
        std::swap(m_probableDirections, copy.m_probableDirections);
        std::swap(m_rankedDirections, copy.m_rankedDirections);
        std::swap(m_sphere, copy.m_sphere);
        std::swap(m_sphereFacets, copy.m_sphereFacets);
        std::swap(m_crossingPoints, copy.m_crossingPoints);
        std::swap(m_clusters, copy.m_clusters);
        std::swap(m_facetPoints, copy.m_facetPoints);
    }
    return *this;
}

QVAccessiblityAlgo::~QVAccessiblityAlgo() = default;

char QVAccessiblityAlgo::GetFacetStatus(long id) const
{
    if (id < 0 || id >= static_cast<long>(m_status.size()))
        return kUnclassified;
    return m_status[static_cast<size_t>(id)];
}

// With both steps at pi / 100 this is about 0.0314 * 1.414 = 0.0444 radians, or 2.5 degrees.
double QVAccessiblityAlgo::GetClusterGap() const
{
    if (!m_sphere)
        return 0.0;
    const double dt = m_sphere->GetDeltaTheta();
    const double dp = m_sphere->GetDeltaPhi();
    return std::sqrt(dt * dt + dp * dp);
}

// ---------------------------------------------------------------------------------------------
// The check
// ---------------------------------------------------------------------------------------------

void QVAccessiblityAlgo::PerformAccesiblityCheck(const AqvLinkList<QVTessFacet>& facets)
{
    if (facets.num_entry() == 0 || !m_sphere)
        return;

    // Fills m_status, m_facetPoints and m_crossingPoints, on which all later steps draw.
    InitializeAccessibilityMatrix(facets);

    // Visible facets are gathered only now because a later normal can still turn a visible facet
    // partial or inaccessible.
    for (size_t id = 0; id < m_status.size(); ++id)
        if (m_status[id] == kVisible)
            if (SphericalFacet* facet = m_sphere->GetFacet(static_cast<long>(id)))
                m_visibleFacets.push_back(facet);

    // An entry is left here for each facet that ended as partial. With none there is no boundary
    // to sample, and the direction lists gain nothing even if visible facets were found.
    if (m_crossingPoints.empty())
        return;

    PointsByNormal circlePoints;
    GroupGreatCircleIntersectionPoints(circlePoints);
    CreateVisibleClustersofIntersectionPoints(circlePoints);

    // The pair points must join the clusters before the filter runs, so that they too are tested
    // against the other hemispheres.
    PointList pairPoints;
    CollectFacetVisibilityIntersectionPoints(m_clusters, pairPoints);
    CollectPointsOnTheGreatArc(pairPoints);
    FilterVisiblePointsInCluster();

    PointList probable;
    CollectProbableVisibleDirections(probable);
    // Ranking into a local list makes the limit of six count for this call alone, whatever
    // m_rankedDirections already holds.
    PointList ranked;
    RankProbableVisibileDirection(probable, ranked);

    m_probableDirections.insert(m_probableDirections.end(), probable.begin(), probable.end());
    m_rankedDirections.insert(m_rankedDirections.end(), ranked.begin(), ranked.end());

    // Comes last because pair points were appended at the ends of clusters and the filter may have
    // opened gaps. The directions were copied out before, so they are not affected.
    ReClusterVisiblePoints();
}

void QVAccessiblityAlgo::InitializeAccessibilityMatrix(const AqvLinkList<QVTessFacet>& facets)
{
    GroupFacets(facets);
    m_status.assign(m_sphereFacets.size(), kUnclassified);

    for (const auto& group : m_normalGroups) {
        const QVVector normal = group.first;
        // A facet without a normal constrains no direction.
        if (normal == QVNullVector)
            continue;
        for (const SphericalFacet* facet : m_sphereFacets) {
            const long id = facet->GetFacetID();
            char& status = m_status[static_cast<size_t>(id)];
            // One negative hemisphere is enough to rule a facet out, so no later normal can bring
            // it back.
            if (status == kInaccessible)
                continue;
            double cosines[3];
            ComputeCosValues(*facet, normal, cosines);
            // All three vertices must clear the tolerance. Cosines of 0.3, 0.2 and 0 therefore
            // fall through to the partial branch, since the circle touches a vertex.
            if (cosines[0] > kSignTolerance && cosines[1] > kSignTolerance &&
                cosines[2] > kSignTolerance) {
                // A facet crossed by an earlier circle stays partial, however clearly it lies
                // inside this hemisphere.
                if (status != kPartial)
                    status = kVisible;
            } else if (cosines[0] < -kSignTolerance && cosines[1] < -kSignTolerance &&
                       cosines[2] < -kSignTolerance) {
                status = kInaccessible;
                // Points collected from earlier normals go as well, so a facet ruled out adds
                // nothing to any circle.
                m_crossingPoints.erase(id);
                m_facetPoints.erase(id);
            } else {
                status = kPartial;
                PointList points;
                GetInterSectionPoints(*facet, normal, points);
                // Points are kept under each normal separately, since clustering later works
                // circle by circle. They are copied here before the list is moved into
                // m_crossingPoints below.
                PointList& mine = m_facetPoints[id][normal];
                mine.insert(mine.end(), points.begin(), points.end());
                m_crossingPoints[id] = std::move(points);
            }
        }
    }
}

// Facets with the same normal, such as the triangles of one flat face, share a group, so the
// sphere is classified once per direction and not once per facet.
void QVAccessiblityAlgo::GroupFacets(const AqvLinkList<QVTessFacet>& facets)
{
    const int count = facets.num_entry();
    for (int i = 0; i < count; ++i) {
        const QVTessFacet* facet = facets.GetAtOrNull(i);
        if (!facet)
            continue;
        m_normalGroups[facet->GetNormal()].push_back(facet);
    }
}

// The sphere is centred on the origin with radius 1, so a vertex position doubles as its
// direction. A missing vertex yields 0, which lies inside the tolerance band and makes the facet
// partial.
void QVAccessiblityAlgo::ComputeCosValues(const SphericalFacet& facet, const QVVector& normal,
                                          double cosines[3]) const
{
    for (int i = 0; i < 3; ++i) {
        const QVPosition* vertex = facet.GetVertex(i);
        cosines[i] = vertex ? normal % *vertex : 0.0;
    }
}

// Tests the edges 0-1, 1-2 and 2-0. With cosines 0.3, 0.2 and -0.1 the first edge is skipped and
// the other two give one point each. A vertex lying on the circle counts for both its edges, so
// the same point can appear twice; duplicates are removed after grouping.
void QVAccessiblityAlgo::GetInterSectionPoints(const SphericalFacet& facet, const QVVector& normal,
                                               PointList& points) const
{
    double cosines[3];
    ComputeCosValues(facet, normal, cosines);
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const QVPosition* a = facet.GetVertex(i);
        const QVPosition* b = facet.GetVertex(j);
        if (!a || !b)
            continue;
        const bool crosses = (cosines[i] < kSignTolerance && cosines[j] > -kSignTolerance) ||
                             (cosines[j] < kSignTolerance && cosines[i] > -kSignTolerance);
        if (crosses)
            FindIntersectionPoints(ToVector(*a), ToVector(*b), normal, points);
    }
}

void QVAccessiblityAlgo::FindIntersectionPoints(const QVVector& a, const QVVector& b,
                                                const QVVector& normal, PointList& points) const
{
    // The edge's great circle meets the normal's great circle along n x u; take the side of a.
    const QVUnitVector n = normalise(a * b);
    // The cross product lies in both planes, but its sign depends on the edge's direction. For a =
    // (0.8, 0.6, 0), b = (0.8, -0.6, 0) and normal (0, 1, 0) it is (1, 0, 0); with a and b
    // exchanged it is (-1, 0, 0), and the test against a turns it back to (1, 0, 0).
    const QVUnitVector x = normalise(n * normal);
    // A null x means that the edge runs along the circle itself, so there is no single crossing
    // point.
    if (x == QVNullVector)
        return;
    if (a % x > -kSignTolerance)
        points.push_back(x);
    else
        points.push_back(-x);
}

// Turns the points from facet-by-facet into circle-by-circle order. Neighbouring sphere facets
// share edges and report the same crossing, hence the clean-up at the end.
void QVAccessiblityAlgo::GroupGreatCircleIntersectionPoints(PointsByNormal& points) const
{
    for (const auto& facetEntry : m_facetPoints)
        for (const auto& [normal, list] : facetEntry.second) {
            PointList& merged = points[normal];
            merged.insert(merged.end(), list.begin(), list.end());
        }
    RemoveDuplicatePoints(points);
}

void QVAccessiblityAlgo::RemoveDuplicatePoints(PointsByNormal& points)
{
    for (auto& entry : points)
        RemoveDuplicatePoints(entry.second);
}

// Drops null vectors and points equivalent under CompareVector. The list also comes out sorted in
// that order, not in the order of insertion, which later decides the sequence of the probable
// directions.
void QVAccessiblityAlgo::RemoveDuplicatePoints(PointList& points)
{
    std::set<QVVector, CompareVector> unique;
    for (const QVVector& point : points)
        if (!(point == QVNullVector))
            unique.insert(point);
    points.assign(unique.begin(), unique.end());
}

// ---------------------------------------------------------------------------------------------
// Clustering along a great circle
// ---------------------------------------------------------------------------------------------

void QVAccessiblityAlgo::CreateVisibleClustersofIntersectionPoints(const PointsByNormal& points)
{
    for (const auto& [normal, list] : points) {
        ClusterList clusters;
        CreateClustersofIntersectionPoints(list, clusters);
        m_clusters[normal] = std::move(clusters);
    }
}

void QVAccessiblityAlgo::CreateClustersofIntersectionPoints(const PointList& points,
                                                            ClusterList& clusters) const
{
    if (!m_sphere || points.empty())
        return;
    if (points.size() == 1) {
        clusters.push_back(points);
        return;
    }
    // The x axis is just a fixed reference for finding a point that is followed by a gap. Sorting
    // again from that point puts it first, at angle 0, and the chain is cut into clusters from
    // there.
    const double gap = GetClusterGap();
    AngleOrder fromXAxis;
    SortIntersectionPoints(QVVector(1.0, 0.0, 0.0), points, fromXAxis);
    const QVVector extreme = GetExtremeVector(gap, fromXAxis);
    AngleOrder fromExtreme;
    SortIntersectionPoints(extreme, points, fromExtreme);
    if (points.size() == 2)
        ClusterTwoVectors(gap, fromExtreme, clusters);
    else
        ClusterVectors(gap, fromExtreme, clusters);
}

// A multimap is needed because different points can make the same angle with the reference, one on
// either side of it; a map would lose one of them.
void QVAccessiblityAlgo::SortIntersectionPoints(const QVVector& from, const PointList& points,
                                                AngleOrder& sorted)
{
    for (const QVVector& point : points)
        sorted.emplace(AngleBetween(from, point), point);
}

// Returns the first point whose successor is more than the gap away, or the last point if there is
// no such break. With a gap of 0.044 and points of one arc at angles 0.10, 0.13 and 0.50, it
// returns the one at 0.13.
QVVector QVAccessiblityAlgo::GetExtremeVector(double gap, const AngleOrder& sorted)
{
    if (sorted.size() < 2)
        return QVVector();
    auto next = sorted.begin();
    for (auto it = next++; next != sorted.end(); it = next++)
        if (AngleBetween(it->second, next->second) > gap + kSignTolerance)
            return it->second;
    return sorted.rbegin()->second;
}

// Reads the first two entries unchecked, so the order must hold at least two points.
void QVAccessiblityAlgo::ClusterTwoVectors(double gap, const AngleOrder& sorted,
                                           ClusterList& clusters)
{
    const QVVector& p = sorted.begin()->second;
    const QVVector& q = std::next(sorted.begin())->second;
    if (AngleBetween(p, q) > gap) {
        clusters.push_back({p});
        clusters.push_back({q});
    } else {
        clusters.push_back({p, q});
    }
}

// Cuts the sorted chain wherever neighbours are further apart than the gap. Neighbour angles of
// 0.03, 0.50 and 0.03 with a gap of 0.044 give two clusters of two points. Needs at least two
// points.
void QVAccessiblityAlgo::ClusterVectors(double gap, const AngleOrder& sorted,
                                        ClusterList& clusters)
{
    PointList current;
    auto next = sorted.begin();
    for (auto it = next++; next != sorted.end(); it = next++) {
        // The final point is never visited as the left one of a pair, so the last turn has to
        // place it: alone after a gap, otherwise in the current cluster.
        const bool last = std::next(next) == sorted.end();
        current.push_back(it->second);
        if (AngleBetween(it->second, next->second) > gap + kSignTolerance) {
            clusters.push_back(std::move(current));
            current.clear();
            if (last)
                clusters.push_back({next->second});
        } else if (last) {
            current.push_back(next->second);
            clusters.push_back(std::move(current));
            current.clear();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Points shared by two great circles
// ---------------------------------------------------------------------------------------------

void QVAccessiblityAlgo::CollectFacetVisibilityIntersectionPoints(const ClusterMap& clusters,
                                                                  PointList& result)
{
    std::vector<QVVector> keys;
    for (const auto& entry : clusters)
        if (!(entry.first == QVNullVector))
            keys.push_back(entry.first);

    // Parallel and opposite normals describe the same great circle, and their cross product has no
    // direction, so such pairs must be left out.
    auto parallelToAny = [](const QVVector& v, const std::vector<QVVector>& list) {
        for (const QVVector& other : list)
            if (parallel(v, other) != 0)
                return true;
        return false;
    };

    std::vector<QVVector> taken;
    for (size_t i = 0; i < keys.size(); ++i) {
        const QVVector& u = keys[i];
        if (parallelToAny(u, taken))
            continue;
        std::vector<QVVector> paired;
        for (size_t j = i + 1; j < keys.size(); ++j) {
            const QVVector& w = keys[j];
            if (parallel(u, w) != 0 || parallelToAny(w, taken) || parallelToAny(w, paired))
                continue;
            // Two great circles meet in two opposite points, so both signs are kept: normals (1,
            // 0, 0) and (0, 1, 0) give (0, 0, 1) and (0, 0, -1). The filter later decides which of
            // them survive.
            const QVUnitVector m = normalise(u * w);
            result.push_back(m);
            result.push_back(-m);
            paired.push_back(w);
        }
        taken.push_back(u);
    }
    RemoveDuplicatePoints(result);
}

void QVAccessiblityAlgo::CollectPointsOnTheGreatArc(const PointList& pairPoints)
{
    const QVPosition centre = m_sphere ? m_sphere->GetCenterOfSphere() : QVPosition();
    for (const QVVector& point : pairPoints) {
        const QVPosition onSphere = centre + normalise(point);
        for (auto& [normal, clusters] : m_clusters) {
            // A great circle lies in the plane through the centre at right angles to its normal. A
            // pair point may lie on more circles than the two that produced it, so each circle is
            // tried.
            if (!onSphere.is_on_plane(centre, normalise(normal)))
                continue;
            for (PointList& cluster : clusters)
                if (cluster.size() >= 2 && IsWithinExtents(cluster, point))
                    cluster.push_back(point);
        }
    }
}

// Compares the point's angle from the cluster's front with the summed angles between neighbours.
// Steps of 0.03 and 0.04 give a span of 0.07, so a point at 0.05 is accepted and one at 0.10 is
// not.
int QVAccessiblityAlgo::IsWithinExtents(const PointList& cluster, const QVVector& point)
{
    if (cluster.size() < 2)
        return 0;
    double span = 0.0;
    for (size_t i = 0; i + 1 < cluster.size(); ++i)
        span += AngleBetween(cluster[i], cluster[i + 1]);
    const double angle = AngleBetween(cluster.front(), point);
    if (span > kSignTolerance)
        return (angle > -kSignTolerance && angle < span + kSignTolerance) ? 1 : 0;
    // A cluster with practically no span accepts only a point that coincides with its front.
    return (angle > span - kSignTolerance && angle < kSignTolerance) ? 1 : 0;
}

void QVAccessiblityAlgo::FilterVisiblePointsInCluster()
{
    // Every normal filters the other circles, also one whose own clusters empty on the way.
    std::vector<QVVector> normals;
    for (const auto& entry : m_clusters)
        normals.push_back(entry.first);

    for (const QVVector& u : normals) {
        for (auto it = m_clusters.begin(); it != m_clusters.end();) {
            // Points on a normal's own circle have a dot product of about 0 with it, so testing
            // them would tell nothing.
            if (SameKey(it->first, u)) {
                ++it;
                continue;
            }
            ClusterList& clusters = it->second;
            for (auto c = clusters.begin(); c != clusters.end();) {
                // Points on the boundary stay. For u = (0, 0, 1), the point (1, 0, 0) is kept and
                // (0, 0.6, -0.8) is removed.
                std::erase_if(*c, [&u](const QVVector& p) { return u % p < -kSignTolerance; });
                c = c->empty() ? clusters.erase(c) : std::next(c);
            }
            // Clusters and circles left without points are erased, so the later steps meet no
            // empty ones. Erasing returns the next iterator, which keeps the loop valid.
            it = clusters.empty() ? m_clusters.erase(it) : std::next(it);
        }
    }
}

// A pair point can sit in clusters of several circles, so duplicates are removed after flattening.
void QVAccessiblityAlgo::CollectProbableVisibleDirections(PointList& directions) const
{
    for (const auto& entry : m_clusters)
        for (const PointList& cluster : entry.second)
            directions.insert(directions.end(), cluster.begin(), cluster.end());
    RemoveDuplicatePoints(directions);
}

// Flattens each circle's clusters and builds them anew from the surviving points. Only the mapped
// values change, so iterating over the map stays valid.
void QVAccessiblityAlgo::ReClusterVisiblePoints()
{
    for (auto& entry : m_clusters) {
        PointList points;
        for (const PointList& cluster : entry.second)
            points.insert(points.end(), cluster.begin(), cluster.end());
        RemoveDuplicatePoints(points);
        ClusterList clusters;
        CreateClustersofIntersectionPoints(points, clusters);
        entry.second = std::move(clusters);
    }
}

// ---------------------------------------------------------------------------------------------
// Ranking
// ---------------------------------------------------------------------------------------------

void QVAccessiblityAlgo::RankProbableVisibileDirection(const std::vector<QVVector>& candidates,
                                                       std::vector<QVVector>& result)
{
    // Six leaves room for every coordinate-axis direction when the result starts empty and the
    // candidates are distinct.
    constexpr size_t kMaxRanked = 6;
    std::vector<QVVector> remaining;
    remaining.reserve(candidates.size());
    // With eight candidates and +z in fifth place, the result is +z followed by the first five of
    // the others, provided none of those is an axis direction.
    for (const QVVector& candidate : candidates) {
        if (result.size() < kMaxRanked && IsAxisDirection(candidate))
            result.push_back(candidate);
        else
            remaining.push_back(candidate);
    }
    for (const QVVector& candidate : remaining) {
        if (result.size() >= kMaxRanked)
            break;
        result.push_back(candidate);
    }
}
