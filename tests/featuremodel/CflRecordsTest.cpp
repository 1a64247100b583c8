/*
 * Exercises the blend records: geometry objects with a kind and an angle type, features that hold
 * data, geometry and links to other features, and the list of edge records inside a feature. Much
 * of it concerns ownership: a source is changed or deleted before its clone is read, and a deleted
 * feature must vanish from the lists of those that remain. DataOnFace and EdgeRecord return raw
 * pointers that the receiving feature or list is meant to own, so the tests never delete them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "featuremodel/CflRecords.h"

namespace {

TEST(CflGeometry, KindsAndAngleTypes) {
    const double positive[3] = {1.0, 2.0, 0.5};
    // One negative radius among three is enough to move the expected angle type from 2 to 1.
    const double mixed[3] = {1.0, -2.0, 0.5};
    struct Case {
        const char* what;
        std::shared_ptr<CflGeom> geom;
        int kind, angleType;
    } cases[] = {
        {"constant radius 0", std::make_shared<CflConstEdgeFillet>(0.0, 1.0), 1, 2},
        {"constant concave", std::make_shared<CflConstEdgeFillet>(-0.5, 1.0), 1, 1},
        {"variable without samples", std::make_shared<CflVariableEdgeFillet>(nullptr, nullptr, 0, QVVector()), 2, 2},
        {"variable convex", std::make_shared<CflVariableEdgeFillet>(positive, nullptr, 3, QVVector()), 2, 2},
        {"variable one negative", std::make_shared<CflVariableEdgeFillet>(mixed, nullptr, 3, QVVector()), 2, 1},
        {"vertex radius 0", std::make_shared<CflVertexFillet>(0.0), 3, 2},
        {"vertex concave", std::make_shared<CflVertexFillet>(-0.5), 3, 1},
        {"chamfer convex", std::make_shared<CflEdgeChamfer>(0.5, 0.0, 1.0), 4, 2},
        {"chamfer one negative", std::make_shared<CflEdgeChamfer>(0.5, -0.5, 1.0), 4, 1},
        {"vertex chamfer", std::make_shared<CflVertexChamfer>(), 5, 0},
    };
    // In the table, angle type 1 goes with a negative radius or angle, and 2 with none, which
    // includes zero and a fillet without samples. The vertex chamfer has neither and expects 0.
    for (const Case& c : cases) {
        EXPECT_EQ(c.geom->GetKind(), c.kind) << c.what;
        EXPECT_EQ(c.geom->GetAngleType(), c.angleType) << c.what;
        // Clone returns a raw pointer that the caller owns; the unique_ptr frees it at the end of
        // each round.
        std::unique_ptr<CflGeom> copy(c.geom->Clone());
        EXPECT_EQ(copy->GetKind(), c.kind) << c.what;
        // The values come back as a plain list of numbers, so all kinds can be compared here
        // without a cast to the concrete class.
        EXPECT_EQ(CflGeomValues(copy.get()), CflGeomValues(c.geom.get())) << c.what;
    }
}

TEST(CflGeometry, VariableFilletOwnsItsSamples) {
    double radii[2] = {1.0, 2.0};
    double p0[3] = {0, 0, 0}, p1[3] = {1, 2, 3};
    const double* points[2] = {p0, p1};
    // Allocated on the heap so that it can be deleted before the clone is read.
    auto* source = new CflVariableEdgeFillet(radii, points, 2, QVVector(0, 0, 1));
    source->SetAngle(0.75);
    radii[0] = 9.0;  // the fillet copied the arrays
    p1[2] = 9.0;
    std::unique_ptr<CflGeom> clone(source->Clone());
    delete source;
    // The cast is unchecked and holds only because the clone was made from a variable fillet.
    const auto* v = static_cast<const CflVariableEdgeFillet*>(clone.get());
    ASSERT_EQ(v->GetSampleCount(), 2);
    EXPECT_EQ(v->GetRadii()[0], 1.0);
    EXPECT_EQ(v->GetSamplePositions()[1][2], 3.0);
    EXPECT_EQ(v->GetAngle(), 0.75);
    QVVector direction;
    v->GetDirection(direction);
    EXPECT_EQ(direction.z(), 1.0);

    const double ends[2] = {4.0, 5.0};
    // radii[0] is 9.0 by now, so the 5.0 expected below can only come from SetEndRadii.
    CflVariableEdgeFillet one(radii, nullptr, 1, QVVector());
    one.SetEndRadii(ends);
    EXPECT_EQ(one.GetRadii()[0], 5.0);  // one sample is both ends and keeps the second value
    // Without samples there is no radius to write: nothing happens.
    CflVariableEdgeFillet none(nullptr, nullptr, 0, QVVector());
    none.SetEndRadii(ends);
    EXPECT_EQ(none.GetSampleCount(), 0);
    EXPECT_EQ(none.GetRadii(), nullptr);
}

// Builds data with a single blend face. The callers pass the pointer straight to a CflFeature
// constructor and keep no copy of it.
CflFeatureData* DataOnFace(int face) {
    auto* data = new CflFeatureData;
    data->GetBlendFaces().Append(face);
    return data;
}

TEST(CflFeatureModel, NeighbourListsKeepOneEntryAndForgetDeletedBlends) {
    CflFeature a(1, 1, nullptr, new CflConstEdgeFillet(1.0, 0.0));
    // b is on the heap because its deletion is the step under test, while a lives until the test
    // ends and can be inspected afterwards.
    auto* b = new CflFeature(1, 1, nullptr, new CflConstEdgeFillet(1.0, 0.0));
    EXPECT_EQ(a.AddCrossNeighbour(b), 1);
    EXPECT_EQ(a.AddCrossNeighbour(b), 0);
    EXPECT_EQ(a.AddRestingFeature(b), 1);
    EXPECT_EQ(b->AddSupportFeature(&a), 1);
    EXPECT_EQ(a.AddSecondCrossNeighbour(b), 1);
    // The second add of b returned 0 and must have left the list at one entry.
    EXPECT_EQ(a.GetCrossNeighbours().GetCount(), 1);
    // A deleted blend leaves every list that named it, and takes its own links along.
    delete b;
    EXPECT_EQ(a.GetCrossNeighbours().GetCount(), 0);
    EXPECT_EQ(a.GetRestingFeatures().GetCount(), 0);
    EXPECT_EQ(a.GetSecondCrossNeighbours().GetCount(), 0);
    auto* c = new CflFeature(2, 1, nullptr, nullptr);
    // Here only c names a, the reverse of the case with d below. Since a is destroyed after c, a
    // leftover link back to c would point at freed memory by then.
    c->AddSupportFeature(&a);
    delete c;  // a must not be left believing c names it
    auto* d = new CflFeature(2, 1, nullptr, nullptr);
    a.AddCrossNeighbour(d);
    delete d;
    EXPECT_EQ(a.GetCrossNeighbours().GetCount(), 0);
}

TEST(CflFeatureModel, CloneIsDeepAndStandsAlone) {
    auto* records = new AQVList<CflEdgeFeature*>;
    auto* record = new CflEdgeFeature;
    record->m_edge = 42;
    record->m_length = 2.5;
    records->Append(record);
    auto* source = new CflFeature(2, 1, DataOnFace(7), new CflEdgeChamfer(0.5, 0.7, 1.5), records);
    CflFeature neighbour(1, 1, nullptr, nullptr);
    source->AddCrossNeighbour(&neighbour);
    source->SetSuppressed(1);
    // The clone gets its own data, geometry and edge records and keeps the suppressed mark. Links
    // to other blends stay with the source, so its neighbour list is expected to be empty although
    // the source has one entry.
    CflFeature* clone = cfl_feature_clone(source);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->IsSuppressed(), 1);
    EXPECT_EQ(clone->GetCrossNeighbours().GetCount(), 0);
    EXPECT_EQ(clone->GetLeafChain(), nullptr);
    ASSERT_EQ(clone->GetEdgeFeatures()->GetCount(), 1);
    // The address comparison has to come before the source is deleted, as record belongs to the
    // source's list.
    EXPECT_NE((*clone->GetEdgeFeatures())[0], record);
    EXPECT_NE(clone->GetData(), source->GetData());
    // With the source gone, the values read below must come from the clone's own copies; a shared
    // pointer would now dangle.
    delete source;
    EXPECT_EQ((*clone->GetEdgeFeatures())[0]->m_edge, 42);
    EXPECT_EQ((*clone->GetEdgeFeatures())[0]->m_length, 2.5);
    EXPECT_EQ(clone->GetData()->GetBlendFaces().FirstOrZero(), 7);
    EXPECT_EQ(static_cast<CflEdgeChamfer*>(clone->GetGeom())->GetAngle2(), 0.7);
    delete clone;

    // Only the marker value 1 counts as suppressed.
    CflFeature odd(1, 1, nullptr, new CflVertexFillet(1.0));
    odd.SetSuppressed(3);
    std::unique_ptr<CflFeature> oddClone(cfl_feature_clone(&odd));
    EXPECT_EQ(odd.IsSuppressed(), 0);
    EXPECT_EQ(oddClone->IsSuppressed(), 0);
    EXPECT_EQ(cfl_feature_clone(nullptr), nullptr);
    // A blend made without an edge-feature list gets an empty one.
    EXPECT_EQ(odd.GetEdgeFeatures()->GetCount(), 0);
}

TEST(CflFeatureModel, CollectFacesAddsEachBlendFaceOnce) {
    CflFeature a(1, 1, DataOnFace(5), new CflConstEdgeFillet), b(1, 1, DataOnFace(5), new CflConstEdgeFillet),
        c(2, 1, DataOnFace(6), new CflEdgeChamfer);
    AQVList<CflFeature*> features;
    features.Append(&a);
    features.Append(nullptr);
    features.Append(&b);
    features.Append(&c);
    AQVList<int> faces;
    // The list already holds 6, so the face of c is a duplicate of an entry that was there before
    // the call, while the 5 of b duplicates the one just added for a. With the null entry skipped,
    // the result is 6, 5.
    faces.Append(6);
    CollectCflFeatureFaces(features, faces);
    ASSERT_EQ(faces.GetCount(), 2);
    EXPECT_EQ(faces[0], 6);
    EXPECT_EQ(faces[1], 5);
}

TEST(CflFeatureModel, PresentationValuesRoundTrip) {
    // How many numbers are expected depends on the kind: two for kind 1, one for kind 3, none for
    // kind 5. They are compared exactly, so a value must pass through unchanged, sign included.
    const std::vector<std::pair<int, std::vector<double>>> cases = {
        {1, {-2.0, 1.5}}, {2, {0, 0, 0, 1, 1, 2, 3, -2}}, {3, {4.0}}, {4, {1.5, 0.5, 0.7}}, {5, {}}};
    for (const auto& [kind, values] : cases) {
        std::unique_ptr<CflGeom> g(CflMakeGeom(kind, values));
        ASSERT_NE(g, nullptr) << kind;
        EXPECT_EQ(g->GetKind(), kind);
        EXPECT_EQ(CflGeomValues(g.get()), values) << kind;
    }
    // The kinds run from 1 to 5; another number gives null instead of some default geometry.
    EXPECT_EQ(CflMakeGeom(6, {}), nullptr);
    // The round trip above would still pass if writing and reading swapped two positions in the
    // same way. Reading through the getters fixes the layout: width 1.5 comes first, then the
    // first angle 0.5.
    std::unique_ptr<CflGeom> chamfer(CflMakeGeom(4, {1.5, 0.5, 0.7}));
    EXPECT_EQ(static_cast<CflEdgeChamfer*>(chamfer.get())->GetWidth(), 1.5);
    EXPECT_EQ(static_cast<CflEdgeChamfer*>(chamfer.get())->GetAngle1(), 0.5);
}

}  // namespace

namespace {

// Sets just the edge and its two faces; the other fields stay as the constructor leaves them. The
// result is meant to be handed to a list.
CflEdgeFeature* EdgeRecord(int edge, int face1, int face2) {
    auto* record = new CflEdgeFeature;
    record->m_edge = edge;
    record->m_face1 = face1;
    record->m_face2 = face2;
    return record;
}

// Copies the tags into a std::vector, which the test framework can compare and print as a whole.
std::vector<int> EdgeTagsOf(const CflEdgeFeatureList& list) {
    const AQVList<int> tags = list.GetEdgeTags();
    std::vector<int> out;
    for (int i = 0; i < tags.GetCount(); ++i) out.push_back(tags[i]);
    return out;
}

// Records are found by their edge, the earlier of two on one edge first; a reset record keeps its
// place with a 0 edge, so the later one is found next; null entries are passed over everywhere.
TEST(CflEdgeFeatureList, RecordsByEdgeTag) {
    {
        CflEdgeFeatureList list;
        CflEdgeFeature* first = EdgeRecord(5, 1, 2);
        CflEdgeFeature* second = EdgeRecord(5, 3, 4);
        CflEdgeFeature* other = EdgeRecord(9, 1, 3);
        // Add returns the list itself, which is what lets the next line chain its calls.
        EXPECT_EQ(&list.Add(first), &list);
        // The null takes a place in the list but has no tag: four entries give the three tags 5,
        // 5, 9, and GetCount stays 4 below.
        list.Add(nullptr).Add(second).Add(other);
        EXPECT_EQ(list.FindByEdge(5), first);
        EXPECT_EQ(list.FindByEdge(9), other);
        EXPECT_EQ(list.FindByEdge(7), nullptr);
        EXPECT_EQ(EdgeTagsOf(list), (std::vector<int>{5, 5, 9}));

        list.ResetEdgeFeature(5);
        // Reading first here relies on the reset clearing the record in place; if it deleted the
        // record, this pointer would dangle.
        EXPECT_EQ(first->m_edge, 0);
        EXPECT_EQ(first->m_face1, 0);
        EXPECT_EQ(first->m_face2, 0);
        EXPECT_EQ(list.GetCount(), 4);
        EXPECT_EQ(list.FindByEdge(5), second);
        EXPECT_EQ(EdgeTagsOf(list), (std::vector<int>{0, 5, 9}));
        // No record lies on edge 7, so nothing may change; other still having face 1 serves as the
        // sample.
        list.ResetEdgeFeature(7);
        EXPECT_EQ(other->m_face1, 1);
    }
    // A blend takes the records of a plain list into a list of its own.
    auto* plain = new AQVList<CflEdgeFeature*>;
    plain->Append(EdgeRecord(11, 0, 0));
    // From here on plain is neither used nor deleted by the test, as the blend is expected to take
    // it over together with its record.
    auto* blend = new CflFeature(1, 1, nullptr, nullptr, plain);
    ASSERT_NE(blend->GetEdgeFeatures(), nullptr);
    EXPECT_NE(blend->GetEdgeFeatures()->FindByEdge(11), nullptr);
    EXPECT_EQ(EdgeTagsOf(*blend->GetEdgeFeatures()), (std::vector<int>{11}));
    delete blend;
}

}  // namespace
