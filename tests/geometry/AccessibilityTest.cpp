#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "containers/AQVLinList.h"
#include "geometry/QVAccessiblityAlgo.h"
#include "geometry/QVTolerance.h"

namespace {

// Facets of a face set, known only by their normals (all the analysis reads of them).
class FacetSet {
public:
    FacetSet(std::initializer_list<QVVector> normals)
    {
        for (const QVVector& n : normals) {
            auto facet = std::make_unique<QVTessFacet>();
            const double components[3] = {n.x(), n.y(), n.z()};
            facet->SetNormal(components);
            list.PushIfNotNull(facet.get());
            owned.push_back(std::move(facet));
        }
    }

    AqvLinkList<QVTessFacet> list;
    std::vector<std::unique_ptr<QVTessFacet>> owned;
};

// Opens the clustering step to the tests.
class ClusterProbe : public QVAccessiblityAlgo {
public:
    using QVAccessiblityAlgo::CreateClustersofIntersectionPoints;
    using QVAccessiblityAlgo::GetClusterGap;
};

QVVector OnEquator(double theta) { return QVVector(std::cos(theta), std::sin(theta), 0.0); }

void ExpectDirection(const QVVector& got, const QVVector& want, double tol = 1e-9)
{
    EXPECT_NEAR(got.x(), want.x(), tol);
    EXPECT_NEAR(got.y(), want.y(), tol);
    EXPECT_NEAR(got.z(), want.z(), tol);
}

void ExpectDirections(const std::vector<QVVector>& got, const std::vector<QVVector>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectDirection(got[i], want[i]);
    }
}

int CountStatus(const QVAccessiblityAlgo& algo, char status)
{
    int count = 0;
    for (const SphericalFacet* f : algo.GetSphericalFacets())
        count += algo.GetFacetStatus(f->GetFacetID()) == status;
    return count;
}

// Every direction lies in the closed hemisphere of every normal, up to the sign tolerance.
void ExpectSeenByAll(const std::vector<QVVector>& directions, const std::vector<QVVector>& normals)
{
    for (const QVVector& d : directions) {
        EXPECT_NEAR(d.len(), 1.0, 1e-12);
        for (const QVVector& n : normals)
            EXPECT_GE(d % n, -1e-10);
    }
}

const double kStep = QV_PI / 100.0;

}  // namespace

TEST(Accessibility, EmptyFacetListLeavesEverythingEmpty)
{
    QVAccessiblityAlgo algo;
    ASSERT_EQ(algo.GetSphericalFacets().size(), 39600u);
    AqvLinkList<QVTessFacet> none;
    algo.PerformAccesiblityCheck(none);
    EXPECT_TRUE(algo.GetProbableVisibleDirections().empty());
    EXPECT_TRUE(algo.GetRankedDirections().empty());
    EXPECT_TRUE(algo.GetVisibleFacets().empty());
    EXPECT_EQ(algo.GetFacetStatus(0), QVAccessiblityAlgo::kUnclassified);
}

// One planar face: the sphere splits into the visible hemisphere, the band along the face's great
// circle and the hidden hemisphere; the directions are the crossing points on that circle.
TEST(Accessibility, SinglePlanarFaceGivesItsGreatCircle)
{
    FacetSet face{QVVector(0, 0, 1), QVVector(0, 0, 1)};
    QVAccessiblityAlgo algo;
    algo.PerformAccesiblityCheck(face.list);

    EXPECT_EQ(algo.GetNormalGroups().size(), 1u);
    // Top cap and 48 rows above the equator's band, the two rows touching the equator, the rest.
    EXPECT_EQ(CountStatus(algo, 'v'), 200 + 48 * 400);
    EXPECT_EQ(CountStatus(algo, 'p'), 2 * 400);
    EXPECT_EQ(CountStatus(algo, 'i'), 200 + 48 * 400);
    ASSERT_EQ(algo.GetVisibleFacets().size(), 19400u);
    for (const SphericalFacet* f : algo.GetVisibleFacets())
        for (int i = 0; i < 3; ++i)
            ASSERT_GT(f->GetVertex(i)->z(), 0.0);

    const std::vector<QVVector>& probable = algo.GetProbableVisibleDirections();
    ASSERT_EQ(probable.size(), 200u);  // the 200 equator vertices, once each
    for (const QVVector& d : probable) {
        ASSERT_NEAR(d.z(), 0.0, 1e-12);
        ASSERT_NEAR(d.len(), 1.0, 1e-12);
    }
    // Axis directions first, in the candidates' (x, then y) order, then the first two others.
    ExpectDirections(algo.GetRankedDirections(),
                     {QVVector(-1, 0, 0), QVVector(0, -1, 0), QVVector(0, 1, 0), QVVector(1, 0, 0),
                      OnEquator(101 * kStep), OnEquator(99 * kStep)});
}

// A facet whose normal was never set constrains no direction: it must not turn the whole sphere into
// crossed facets and so hide the visible hemisphere of the others.
TEST(Accessibility, FacetWithoutNormalConstrainsNothing)
{
    FacetSet faces{QVVector(0, 0, 0), QVVector(0, 0, 1)};
    QVAccessiblityAlgo algo;
    algo.PerformAccesiblityCheck(faces.list);
    EXPECT_EQ(algo.GetNormalGroups().size(), 2u);
    EXPECT_EQ(algo.GetVisibleFacets().size(), 19400u);
    EXPECT_EQ(CountStatus(algo, 'p'), 800);
    EXPECT_EQ(algo.GetProbableVisibleDirections().size(), 200u);
}

TEST(Accessibility, OppositeNormalsLeaveOnlyTheCommonCircle)
{
    FacetSet slab{QVVector(0, 0, 1), QVVector(0, 0, -1)};
    QVAccessiblityAlgo algo;
    algo.PerformAccesiblityCheck(slab.list);

    EXPECT_EQ(algo.GetNormalGroups().size(), 2u);
    EXPECT_TRUE(algo.GetVisibleFacets().empty());
    EXPECT_EQ(CountStatus(algo, 'v'), 0);
    EXPECT_EQ(CountStatus(algo, 'p'), 800);
    EXPECT_EQ(CountStatus(algo, 'i'), 39600 - 800);
    // Each circle's crossing points lie on the other; parallel normals add no pairwise points.
    ASSERT_EQ(algo.GetProbableVisibleDirections().size(), 200u);
    for (const QVVector& d : algo.GetProbableVisibleDirections())
        ASSERT_NEAR(d.z(), 0.0, 1e-12);
    EXPECT_EQ(algo.GetRankedDirections().size(), 6u);
}

// Two faces at a right angle (a step): the region is a quarter sphere whose boundary is half of each
// great circle; the circles meet in (0, +-1, 0).
TEST(Accessibility, PerpendicularFacesBoundAQuarterSphere)
{
    FacetSet step{QVVector(0, 0, 1), QVVector(1, 0, 0)};
    QVAccessiblityAlgo algo;
    algo.PerformAccesiblityCheck(step.list);

    const std::vector<QVVector>& probable = algo.GetProbableVisibleDirections();
    ExpectSeenByAll(probable, {QVVector(0, 0, 1), QVVector(1, 0, 0)});
    // 101 equator points with x >= 0 and 101 meridian points with z >= 0, sharing (0, +-1, 0).
    EXPECT_EQ(probable.size(), 200u);
    for (const QVVector& d : probable)
        ASSERT_TRUE(std::fabs(d.z()) < 1e-12 || std::fabs(d.x()) < 1e-12);
    ExpectDirections(algo.GetRankedDirections(),
                     {QVVector(0, -1, 0), QVVector(0, 0, 1), QVVector(0, 1, 0), QVVector(1, 0, 0),
                      QVVector(0, -std::sin(49 * kStep), std::cos(49 * kStep)),
                      QVVector(0, -std::sin(48 * kStep), std::cos(48 * kStep))});
}

// A closed pocket (floor and four walls facing inward) is reachable from straight above only.
TEST(Accessibility, ClosedPocketIsReachedFromAbove)
{
    FacetSet pocket{QVVector(0, 0, 1), QVVector(1, 0, 0), QVVector(-1, 0, 0), QVVector(0, 1, 0),
                    QVVector(0, -1, 0)};
    QVAccessiblityAlgo algo;
    algo.PerformAccesiblityCheck(pocket.list);

    EXPECT_TRUE(algo.GetVisibleFacets().empty());
    ExpectDirections(algo.GetProbableVisibleDirections(), {QVVector(0, 0, 1)});
    ExpectDirections(algo.GetRankedDirections(), {QVVector(0, 0, 1)});
}

TEST(Accessibility, NormalsGroupWithinTheComparisonBand)
{
    struct Case {
        double dx;
        size_t groups;
    };
    for (const Case& c : {Case{1e-10, 1u}, Case{2e-10, 2u}, Case{0.0, 1u}}) {
        FacetSet faces{QVVector(0, 0, 1), QVVector(c.dx, 0, 1), QVVector(0, 0, 1)};
        QVAccessiblityAlgo algo;
        algo.PerformAccesiblityCheck(faces.list);
        ASSERT_EQ(algo.GetNormalGroups().size(), c.groups) << c.dx;
        // The group's key is the first facet's normal; every facet is listed in its group.
        const auto& first = *algo.GetNormalGroups().begin();
        EXPECT_EQ(first.second.front(), faces.owned[0].get());
        size_t members = 0;
        for (const auto& group : algo.GetNormalGroups())
            members += group.second.size();
        EXPECT_EQ(members, 3u);
    }
}

TEST(Accessibility, RankingPutsAxisDirectionsFirstAndKeepsSix)
{
    std::vector<QVVector> ranked;
    QVAccessiblityAlgo::RankProbableVisibileDirection(
        {QVVector(0.6, 0.8, 0), QVVector(0, 0, 1), QVVector(1, 0, 0)}, ranked);
    ExpectDirections(ranked, {QVVector(0, 0, 1), QVVector(1, 0, 0), QVVector(0.6, 0.8, 0)});

    std::vector<QVVector> eight;
    for (int i = 0; i < 8; ++i)
        eight.push_back(OnEquator(0.1 + 0.1 * i));
    ranked.clear();
    QVAccessiblityAlgo::RankProbableVisibileDirection(eight, ranked);
    ExpectDirections(ranked, std::vector<QVVector>(eight.begin(), eight.begin() + 6));

    // Axis directions count within QV_RESABS per component; more than six are cut at six, and
    // what the result already holds counts towards the six.
    std::vector<QVVector> axes = {QVVector(0.7, 0.7, 0), QVVector(0, 0, -1), QVVector(5e-5, 1, 0),
                                  QVVector(-1, 0, 0),    QVVector(0, -1, 0), QVVector(1, 0, 0),
                                  QVVector(0, 0, 1),     QVVector(0, 1, 0)};
    ranked.clear();
    QVAccessiblityAlgo::RankProbableVisibileDirection(axes, ranked);
    ExpectDirections(ranked, {axes[1], axes[2], axes[3], axes[4], axes[5], axes[6]});
    ranked.assign(5, QVVector(0.6, 0, 0.8));
    QVAccessiblityAlgo::RankProbableVisibileDirection(axes, ranked);
    ASSERT_EQ(ranked.size(), 6u);
    ExpectDirection(ranked[5], axes[1]);
}

TEST(Accessibility, ClustersSplitAtGapsWiderThanACellDiagonal)
{
    ClusterProbe probe;
    const double gap = probe.GetClusterGap();
    EXPECT_NEAR(gap, std::sqrt(2.0) * kStep, 1e-15);  // about 0.0444 radians

    struct Case {
        std::vector<double> angles;
        std::vector<size_t> sizes;
    };
    const Case cases[] = {
        {{0.0}, {1}},
        {{0.0, 0.05}, {1, 1}},          // two points further apart than the gap
        {{0.0, 0.03}, {2}},             // closer
        {{0.0, 0.03, 0.06, 0.3}, {3, 1}},  // a last point after a gap stands alone
        {{0.0, 0.03, 0.2, 0.23, 0.26}, {2, 3}},  // ordered from the point before the first gap
    };
    for (const Case& c : cases) {
        std::vector<QVVector> points;
        for (double a : c.angles)
            points.push_back(OnEquator(a));
        QVAccessiblityAlgo::ClusterList clusters;
        probe.CreateClustersofIntersectionPoints(points, clusters);
        std::vector<size_t> sizes;
        for (const auto& cluster : clusters)
            sizes.push_back(cluster.size());
        EXPECT_EQ(sizes, c.sizes) << c.angles.size() << " points";
    }
}

// The results are values: they outlive the caller's facets and the object's copies, and a copy
// owns a sphere of its own.
TEST(Accessibility, ResultsOutliveTheFacetsAndSurviveCopies)
{
    auto algo = std::make_unique<QVAccessiblityAlgo>();
    {
        FacetSet face{QVVector(0, 0, 1)};
        algo->PerformAccesiblityCheck(face.list);
    }  // the caller frees its facets
    const QVAccessiblityAlgo copy(*algo);
    QVAccessiblityAlgo assigned;
    assigned = *algo;
    const std::vector<QVVector> ranked = algo->GetRankedDirections();
    algo.reset();

    for (const QVAccessiblityAlgo* a : {&copy, static_cast<const QVAccessiblityAlgo*>(&assigned)}) {
        ExpectDirections(a->GetRankedDirections(), ranked);
        EXPECT_EQ(a->GetProbableVisibleDirections().size(), 200u);
        ASSERT_EQ(a->GetVisibleFacets().size(), 19400u);
        const SphericalFacet* f = a->GetVisibleFacets().front();
        EXPECT_EQ(a->GetGaussSphere()->GetFacet(f->GetFacetID()), f);
        EXPECT_GT(f->GetVertex(1)->z(), 0.0);
    }

    // A second check on the copy adds to its groups (keyed by value, not by the freed facets).
    QVAccessiblityAlgo second(copy);
    FacetSet wall{QVVector(1, 0, 0)};
    second.PerformAccesiblityCheck(wall.list);
    EXPECT_EQ(second.GetNormalGroups().size(), 2u);
    EXPECT_EQ(second.GetRankedDirections().size(), 12u);
}
