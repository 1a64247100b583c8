#include <gtest/gtest.h>

#include "geometry/QVTessFacet.h"

namespace {

QVTessVertex* NewVertex(double x, double y, double z) { return new QVTessVertex(QVPosition(x, y, z)); }

void ExpectPosition(const QVPosition& p, double x, double y, double z)
{
    EXPECT_DOUBLE_EQ(p.x(), x);
    EXPECT_DOUBLE_EQ(p.y(), y);
    EXPECT_DOUBLE_EQ(p.z(), z);
}

}  // namespace

// The mesh builder shares one vertex among every facet meeting at a mesh point; the last facet to
// let go deletes it (a leak or a double free shows under the address sanitizer).
TEST(TessFacet, SharedVertexLivesUntilTheLastFacetLetsGo)
{
    QVTessVertex* shared = NewVertex(0, 0, 0);
    EXPECT_EQ(shared->GetRefCount(), 0);
    QVTessFacet* facets[3];
    for (int i = 0; i < 3; ++i) {
        QVTessVertex* corners[3] = {shared, NewVertex(1, i, 0), NewVertex(0, 1, i)};
        facets[i] = new QVTessFacet;
        facets[i]->SetVertices(corners);
    }
    EXPECT_EQ(shared->GetRefCount(), 3);
    delete facets[0];
    delete facets[1];
    EXPECT_EQ(shared->GetRefCount(), 1);
    ExpectPosition(shared->GetPosition(), 0, 0, 0);
    delete facets[2];  // deletes the shared vertex and the third facet's own two

    // A vertex that no facet holds is deleted by a single Release, whoever calls it.
    QVTessVertex* loose = NewVertex(1, 2, 3);
    EXPECT_EQ(loose->AddRef(), 1);
    EXPECT_EQ(loose->AddRef(), 2);
    EXPECT_EQ(loose->Release(), 1);
    EXPECT_EQ(loose->Release(), 0);
}

TEST(TessFacet, SetVerticesMovesReferencesAndRecomputesTheCentroid)
{
    QVTessVertex* a = NewVertex(0, 0, 0);
    QVTessVertex* b = NewVertex(3, 0, 0);
    QVTessVertex* c = NewVertex(0, 3, 0);
    QVTessVertex* d = NewVertex(0, 0, 6);
    QVTessVertex* first[3] = {a, b, c};
    QVTessFacet holder;  // keeps a, b, c alive so that their counts stay observable
    holder.SetVertices(first);

    QVTessFacet facet;
    facet.SetVertices(first);
    EXPECT_EQ(a->GetRefCount(), 2);
    ExpectPosition(facet.GetCentroid(), 1, 1, 0);

    // The same three again: counts and centroid are unchanged.
    facet.SetVertices(first);
    EXPECT_EQ(a->GetRefCount(), 2);
    EXPECT_EQ(b->GetRefCount(), 2);
    EXPECT_EQ(c->GetRefCount(), 2);
    ExpectPosition(facet.GetCentroid(), 1, 1, 0);

    // Other vertices: the old lose a reference, the new gain one.
    QVTessVertex* second[3] = {d, b, nullptr};
    facet.SetVertices(second);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(b->GetRefCount(), 2);
    EXPECT_EQ(c->GetRefCount(), 1);
    EXPECT_EQ(d->GetRefCount(), 1);
    // One third of the sum of the vertices present, even with a slot left empty.
    ExpectPosition(facet.GetCentroid(), 1, 0, 2);
    QVTessVertex* out[3] = {nullptr, nullptr, nullptr};
    facet.GetVertices(out);
    EXPECT_EQ(out[0], d);
    EXPECT_EQ(out[1], b);
    EXPECT_EQ(out[2], nullptr);

    // Null arrays are ignored.
    facet.SetVertices(nullptr);
    facet.GetVertices(nullptr);
    EXPECT_EQ(d->GetRefCount(), 1);
}

// A facet that is the only holder of its vertices and gets them back in another order keeps them:
// every new reference is taken before an old one is dropped.
TEST(TessFacet, VerticesPermutedWithinTheFacetSurvive)
{
    QVTessVertex* a = NewVertex(0, 0, 0);
    QVTessVertex* b = NewVertex(1, 0, 0);
    QVTessVertex* c = NewVertex(0, 1, 0);
    QVTessVertex* corners[3] = {a, b, c};
    QVTessFacet facet;
    facet.SetVertices(corners);

    QVTessVertex* rotated[3] = {b, c, a};
    facet.SetVertices(rotated);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(b->GetRefCount(), 1);
    EXPECT_EQ(c->GetRefCount(), 1);
    ExpectPosition(a->GetPosition(), 0, 0, 0);
    QVTessVertex* out[3];
    facet.GetVertices(out);
    EXPECT_EQ(out[0], b);
    EXPECT_EQ(out[2], a);

    // Assigning a facet its own vertices through a copy of itself is just as safe.
    facet = QVTessFacet(facet);
    EXPECT_EQ(a->GetRefCount(), 1);
}

TEST(TessFacet, CopiesShareVerticesButNotTheNormal)
{
    QVTessVertex* corners[3] = {NewVertex(0, 0, 0), NewVertex(3, 0, 0), NewVertex(0, 3, 0)};
    QVTessFacet source;
    source.SetVertices(corners);
    source.SetID(42);
    source.SetNormal(QVUnitVector(0, 0, 1));

    QVTessFacet copy(source);
    EXPECT_EQ(copy.GetID(), 42);
    EXPECT_EQ(corners[0]->GetRefCount(), 2);
    ExpectPosition(copy.GetCentroid(), 1, 1, 0);
    EXPECT_EQ(copy.GetNormal().x(), 0.0);  // the normal is not copied
    EXPECT_EQ(copy.GetNormal().y(), 0.0);
    EXPECT_EQ(copy.GetNormal().z(), 0.0);

    // Assignment takes id and vertices but keeps the target's own normal.
    QVTessFacet target;
    const double up[3] = {0, 1, 0};
    target.SetNormal(up);
    target = source;
    EXPECT_EQ(target.GetID(), 42);
    EXPECT_EQ(corners[1]->GetRefCount(), 3);
    EXPECT_DOUBLE_EQ(target.GetNormal().y(), 1.0);
    EXPECT_DOUBLE_EQ(target.GetNormal().z(), 0.0);

    QVTessFacet& alias = target;
    target = alias;  // self-assignment changes nothing
    EXPECT_EQ(corners[1]->GetRefCount(), 3);
}

TEST(TessFacet, NormalIsStoredAsGivenAndAreaComesFromTheVertices)
{
    QVTessFacet facet;
    EXPECT_DOUBLE_EQ(facet.GetArea(), 0.0);  // no vertices yet

    QVTessVertex* corners[3] = {NewVertex(0, 0, 0), NewVertex(1, 0, 0), NewVertex(0, 1, 0)};
    facet.SetVertices(corners);
    const double raw[3] = {0, 0, 2};
    facet.SetNormal(raw);
    EXPECT_DOUBLE_EQ(facet.GetNormal().z(), 2.0);  // not normalised
    EXPECT_DOUBLE_EQ(facet.GetArea(), 0.5);        // whatever the stored normal

    facet.SetNormal(QVUnitVector(3, 0, 4));
    EXPECT_DOUBLE_EQ(facet.GetNormal().x(), 0.6);
    EXPECT_DOUBLE_EQ(facet.GetNormal().z(), 0.8);
    EXPECT_DOUBLE_EQ(facet.GetArea(), 0.5);
}
