#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "geometry/QVGaussSphere.h"
#include "geometry/QVTolerance.h"

namespace {

// The sphere the accessibility analysis works on: unit radius, both steps pi / 100.
class AnalysisSphere : public ::testing::Test {
protected:
    void SetUp() override
    {
        sphere = std::make_unique<QVGaussSphere>(1.0, QVPosition(), step, step);
        sphere->CreateSphericalFacets(facets);
    }

    const double step = QV_PI / 100.0;
    std::unique_ptr<QVGaussSphere> sphere;
    std::vector<SphericalFacet*> facets;
};

std::set<const QVPosition*> VerticesOf(const std::vector<SphericalFacet*>& facets)
{
    std::set<const QVPosition*> vertices;
    for (const SphericalFacet* f : facets)
        for (int i = 0; i < 3; ++i)
            vertices.insert(f->GetVertex(i));
    return vertices;
}

}  // namespace

TEST_F(AnalysisSphere, HasTheFacetAndVertexCountsOfTheAnalysis)
{
    // 200 top facets, 98 middle rows of 400, 200 bottom facets, on 99 rings of 200 and two poles.
    ASSERT_EQ(facets.size(), 39600u);
    EXPECT_EQ(sphere->GetNumberOfFacets(), 39600);
    EXPECT_EQ(sphere->GetNumberOfVertices(), 19802);
    EXPECT_EQ(VerticesOf(facets).size(), 19802u);
    for (size_t i = 0; i < facets.size(); ++i) {
        ASSERT_EQ(facets[i]->GetFacetID(), static_cast<long>(i));
        ASSERT_EQ(sphere->GetFacet(static_cast<long>(i)), facets[i]);
    }
    // Every vertex lies on the unit sphere about the origin.
    for (const QVPosition* v : VerticesOf(facets))
        ASSERT_NEAR(v->len(), 1.0, 1e-12);
}

TEST_F(AnalysisSphere, CapsShareTheirPoleAndTheLastColumnClosesOnTheFirst)
{
    const QVPosition* north = facets[0]->GetVertex(0);
    const QVPosition* south = facets[39599]->GetVertex(0);
    EXPECT_NEAR(north->z(), 1.0, 1e-15);
    EXPECT_NEAR(south->z(), -1.0, 1e-15);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(facets[i]->GetVertex(0), north);
        ASSERT_EQ(facets[39400 + i]->GetVertex(0), south);
    }
    // The pole's facet list holds the top cap, in creation order.
    const std::vector<int>* ids = sphere->GetFacetIdsOfVertex(north);
    ASSERT_NE(ids, nullptr);
    ASSERT_EQ(ids->size(), 200u);
    EXPECT_EQ(ids->front(), 0);
    EXPECT_EQ(ids->back(), 199);

    // Facet 199 takes the theta = 0 vertex of the first column as its second azimuth corner.
    EXPECT_EQ(facets[199]->GetVertex(2), facets[0]->GetVertex(1));
    EXPECT_EQ(facets[39599]->GetVertex(2), facets[39400]->GetVertex(1));
    // Neighbouring top facets share their common corner.
    EXPECT_EQ(facets[0]->GetVertex(2), facets[1]->GetVertex(1));
}

TEST(GaussSphere, CartesianAndPolarCoordinates)
{
    const double R = 2.0;
    const QVGaussSphere sphere(R, QVPosition(5, 5, 5), 0.1, 0.1);
    struct Case {
        double phi, theta;
        double x, y, z;
    };
    const Case cases[] = {
        {0.0, 1.3, 0.0, 0.0, R},                                        // north pole, any azimuth
        {QV_PI, 0.0, R * std::sin(QV_PI), 0.0, R * std::cos(QV_PI)},   // about (3.2e-15 R, 0, -R)
        {QV_PI / 2, QV_PI / 2, R * std::cos(QV_PI / 2), R, R * std::cos(QV_PI / 2)},
        {QV_PI / 4, 0.0, R * std::sqrt(0.5), 0.0, R * std::sqrt(0.5)},
    };
    for (const Case& c : cases) {
        QVPosition p;
        sphere.GetCartesianCordinates(SphericalCordinate(c.phi, c.theta), p);
        EXPECT_NEAR(p.x(), c.x, 1e-14) << c.phi << " " << c.theta;
        EXPECT_NEAR(p.y(), c.y, 1e-14) << c.phi << " " << c.theta;
        EXPECT_NEAR(p.z(), c.z, 1e-14) << c.phi << " " << c.theta;
    }
    QVPosition south;
    sphere.GetCartesianCordinates(SphericalCordinate(QV_PI, 0.0), south);
    EXPECT_GT(south.x(), 3e-15 * R);
    EXPECT_LT(south.x(), 4e-15 * R);

    // Polar angles: the azimuth is moved into [0, 2 pi); the centre is not subtracted.
    SphericalCordinate c;
    sphere.GetPolarCordinates(QVPosition(0, -2, 0), c);
    EXPECT_NEAR(c.theta, 1.5 * QV_PI, 1e-14);
    EXPECT_NEAR(c.phi, QV_PI / 2, 1e-14);
    // A point a rounding error outside the sphere still gets a polar angle.
    sphere.GetPolarCordinates(QVPosition(0, 0, -R * (1 + 1e-15)), c);
    EXPECT_FALSE(std::isnan(c.phi));
    EXPECT_NEAR(c.phi, std::acos(-1.0), 1e-15);

    EXPECT_DOUBLE_EQ(sphere.GetDeltaTheta(), 0.1);
    EXPECT_DOUBLE_EQ(sphere.GetCenterOfSphere().x(), 5.0);
}

TEST(GaussSphere, FacetEqualityComparesCornerSets)
{
    QVPosition a(0, 0, 1), b(1, 0, 0), c(0, 1, 0), d(0, -1, 0);
    QVPosition aNear(5e-7, 0, 1), aFar(2e-6, 0, 1);
    const SphericalFacet abc(&a, &b, &c);
    struct Case {
        SphericalFacet other;
        int equal;
    };
    const Case cases[] = {
        {SphericalFacet(&c, &a, &b), 1},      // same corners in another order
        {SphericalFacet(&aNear, &b, &c), 1},  // a corner within 1e-6
        {SphericalFacet(&aFar, &b, &c), 0},   // a corner beyond 1e-6
        {SphericalFacet(&a, &b, &d), 0},      // only two corners shared
    };
    for (const Case& k : cases)
        EXPECT_EQ(abc == &k.other, k.equal);
    EXPECT_EQ(abc == static_cast<const SphericalFacet*>(nullptr), 0);
    EXPECT_EQ(SphericalFacet() == &abc, 0);
}

// With a polar step that does not divide the half turn the last middle row closes on the south pole
// while the bottom cap is still built from pi - delta-phi.
TEST(GaussSphere, PolarStepThatDoesNotDivideTheHalfTurn)
{
    QVGaussSphere sphere(1.0, QVPosition(), QV_PI / 2, 0.3 * QV_PI);
    std::vector<SphericalFacet*> facets;
    sphere.CreateSphericalFacets(facets);
    // 4 columns: 4 top, 2 middle rows of 8, 4 bottom; poles and rings at 0.3, 0.6 and 0.7 pi.
    ASSERT_EQ(facets.size(), 24u);
    EXPECT_EQ(sphere.GetNumberOfVertices(), 14);
    const QVPosition* south = facets[20]->GetVertex(0);
    EXPECT_NEAR(south->z(), -1.0, 1e-15);
    // Second middle row (facets 12 to 19): its lower corners are the south pole.
    EXPECT_EQ(facets[12]->GetVertex(1), south);
    EXPECT_EQ(facets[12]->GetVertex(2), south);
    EXPECT_NEAR(facets[12]->GetVertex(0)->z(), std::cos(0.6 * QV_PI), 1e-12);
    // The bottom cap uses the ring at 0.7 pi, which no middle facet touches.
    EXPECT_NEAR(facets[20]->GetVertex(1)->z(), std::cos(0.7 * QV_PI), 1e-12);
    EXPECT_EQ(sphere.GetFacetIdsOfVertex(facets[20]->GetVertex(1))->size(), 2u);

    // A second call makes further facets, with further ids, over the same vertices.
    std::vector<SphericalFacet*> more;
    sphere.CreateSphericalFacets(more);
    ASSERT_EQ(more.size(), 24u);
    EXPECT_EQ(more.front()->GetFacetID(), 24);
    EXPECT_EQ(sphere.GetNumberOfVertices(), 14);
    EXPECT_EQ(more[0]->GetVertex(0), facets[0]->GetVertex(0));
}

TEST(GaussSphere, StepsThatAreNotPositiveCreateNothing)
{
    for (double step : {0.0, -0.1, std::nan("")}) {
        QVGaussSphere sphere(1.0, QVPosition(), step, 0.1);
        QVGaussSphere other(1.0, QVPosition(), 0.1, step);
        std::vector<SphericalFacet*> facets;
        sphere.CreateSphericalFacets(facets);
        other.CreateSphericalFacets(facets);
        EXPECT_TRUE(facets.empty());
    }
}

// A copy owns vertices and facets of its own: it survives the original and shares nothing with it.
TEST(GaussSphere, CopiesAreDeep)
{
    auto original = std::make_unique<QVGaussSphere>(1.0, QVPosition(), QV_PI / 4, QV_PI / 4);
    std::vector<SphericalFacet*> facets;
    original->CreateSphericalFacets(facets);
    const QVGaussSphere copy(*original);
    QVGaussSphere assigned(2.0, QVPosition(), 1.0, 1.0);
    assigned = *original;
    const std::set<const QVPosition*> originalVertices = VerticesOf(facets);
    original.reset();

    for (const QVGaussSphere* s : {&copy, static_cast<const QVGaussSphere*>(&assigned)}) {
        ASSERT_EQ(s->GetNumberOfFacets(), static_cast<int>(facets.size()));
        EXPECT_EQ(s->GetNumberOfVertices(), static_cast<int>(originalVertices.size()));
        const SphericalFacet* top0 = s->GetFacet(0);
        const SphericalFacet* top1 = s->GetFacet(1);
        ASSERT_NE(top0, nullptr);
        EXPECT_EQ(top0->GetVertex(0), top1->GetVertex(0));  // sharing kept
        EXPECT_EQ(originalVertices.count(top0->GetVertex(0)), 0u);
        EXPECT_NEAR(top0->GetVertex(0)->z(), 1.0, 1e-15);
        EXPECT_EQ(s->GetFacetIdsOfVertex(top0->GetVertex(0))->size(), 8u);
        EXPECT_DOUBLE_EQ(s->GetRadius(), 1.0);
    }
}
