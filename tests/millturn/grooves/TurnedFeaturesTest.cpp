// The turned-profile model's handles over entities, edge elements and groove records, and the
// hand-over of a region's groove records to turned features.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GrooveFixtures.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/AaqvFeature.h"
#include "millturn/grooves/TqvEdgeElement.h"
#include "millturn/grooves/TqvTurnedProfile.h"

namespace {

using namespace groovetest;

TEST(TurnedProfileModel, EmptyHandlesAnswerNeutralValues) {
    TqvEdge edge;
    TqvVertex vertex;
    TqvEdgeElem element;
    TqvFeature feature(nullptr);
    // The value 42 is a marker: getters on an empty handle leave the caller's variable as it was.
    // The position below is preset for the same reason.
    int tag = 42;
    edge.GetCoEdgeTag(tag);
    element.GetFirstFaceTag(tag);
    feature.GetBodyTag(tag);
    EXPECT_EQ(tag, 42);
    EXPECT_EQ(edge.GetBlendKind(), 2);
    EXPECT_EQ(edge.IsCornerBlend(), 0);
    EXPECT_EQ(edge.GetElementCount(), 0);
    double p[3] = {1, 2, 3};
    vertex.GetPosition(p);
    EXPECT_EQ(p[2], 3.0);
    EXPECT_EQ(feature.GetName(), nullptr);
    EXPECT_EQ(feature.GetFeatureClass(), 3);
    EXPECT_EQ(feature.GetSubType(), 6);
    EXPECT_EQ(feature.GetVirtualSideIndex(), 0);
    EXPECT_EQ(feature.GetTrimEnd(), 0);
    double d[3];
    double m[6];
    EXPECT_EQ(feature.GetDirectionAndDimensions(d, m[0], m[1], m[2], m[3], m[4], m[5]), 0);
    // The partner getter differs from the tag getters: it overwrites its argument with null when
    // there is no partner. The pointer starts out non-null so that this shows.
    TqvFeature* partner = &feature;
    feature.GetPartner(partner);
    EXPECT_EQ(partner, nullptr);
    AQVList<TqvEdgeElem*> none;
    EXPECT_EQ(feature.FillElements(none), 0);

    // A fresh record answers the unset class and sub type too, and its own virtual side -1.
    TqvFeature fresh(new AaqvFeature("OD Square Groove"));
    EXPECT_EQ(fresh.GetFeatureClass(), 3);
    EXPECT_EQ(fresh.GetSubType(), 6);
    EXPECT_EQ(fresh.GetVirtualSideIndex(), -1);
}

TEST(TurnedProfileModel, EdgeHandlesReadBlendsElementsAndNeighbours) {
    // The chain a, line, b is linked by hand in both directions, because the edge handle finds its
    // end vertices through the line's links and the vertex handle finds the next edge through its
    // own.
    AaqvVertex a(QVPosition(1, 2, 0)), b(QVPosition(3, 2, 0));
    AaqvLine line{QVCoEdge()};
    line.prev = &a;
    line.next = &b;
    a.next = &line;
    b.prev = &line;
    AaqvChamfer chamfer(line, 1);
    AaqvArc arc{QVCoEdge()};
    AaqvFillet fillet(arc);
    // Blend kinds are 0 for a chamfer, 1 for a fillet and 2 for an edge that is neither, the same
    // answer an empty handle gives. They are separate from the entity kinds 3 and 4 checked below.
    EXPECT_EQ(TqvEdge(&chamfer).GetBlendKind(), 0);
    EXPECT_EQ(TqvEdge(&fillet).GetBlendKind(), 1);
    EXPECT_EQ(TqvEdge(&line).GetBlendKind(), 2);
    EXPECT_EQ(TqvEdge(&fillet).IsCornerBlend(), 1);
    EXPECT_EQ(chamfer.GetKind(), 3);
    EXPECT_EQ(fillet.GetKind(), 4);

    TqvEdge edge(&line);
    TqvVertex start, end;
    edge.GetStartVertex(start);
    edge.GetEndVertex(end);
    double p[3];
    end.GetPosition(p);
    EXPECT_EQ(p[0], 3.0);
    EXPECT_EQ(p[1], 2.0);
    TqvEdge back;
    // Going from the edge to its start vertex and on to the next edge must return to the same line
    // entity, which shows that the handles refer to the chain and do not copy it.
    start.GetNextEdge(back);
    AaqvEdge* wrapped = nullptr;
    back.GetEntity(wrapped);
    EXPECT_EQ(wrapped, &line);

    TqvEdgeElement first, second;
    first.start = QVPosition(1, 2, 0);
    first.faceTags.Append(7);
    // Four additions leave two elements: the repeated one and the null are ignored, and the order
    // of first addition is kept.
    line.AddElement(&first);
    line.AddElement(&second);
    line.AddElement(&first);
    line.AddElement(nullptr);
    EXPECT_EQ(edge.GetElementCount(), 2);
    TqvEdgeElem h1, h2, h3;
    AQVList<TqvEdgeElem*> three;
    three.Append(&h1);
    three.Append(&h2);
    three.Append(&h3);
    // Three handles for two elements are refused as a whole. The first handle is still empty
    // afterwards, so a failed call leaves no partial filling.
    EXPECT_EQ(edge.FillElements(three), 0);
    TqvEdgeElement* element = nullptr;
    h1.GetElement(element);
    EXPECT_EQ(element, nullptr);
    AQVList<TqvEdgeElem*> two;
    two.Append(&h1);
    two.Append(&h2);
    EXPECT_EQ(edge.FillElements(two), 1);
    h2.GetElement(element);
    EXPECT_EQ(element, &second);
    AQVList<int> tags;
    h1.GetFaceTags(tags);
    ASSERT_EQ(tags.GetCount(), 1);
    EXPECT_EQ(tags[0], 7);
}

TEST(TurnedProfileModel, FeatureHandlesReadTheRecordsGeometry) {
    auto part = MakeProfilePart(ORingGrooveShaft());
    ASSERT_TRUE(part->profile);
    // The record starts at the groove's right rim and takes three edges: wall, bottom, wall. Edges
    // are therefore numbered 0 to 2 with the bottom at 1, and vertices 0 to 3. The bottom is
    // 0.0196 - 0.0160 = 0.0036 long, and vertex 3 is the left rim.
    TqvFeature feature(MakeGrooveRecord("OD Square Groove", VertexAt(*part->profile, 0.0196, 0.010), 3).release());
    EXPECT_STREQ(feature.GetName(), "OD Square Groove");
    EXPECT_EQ(feature.GetFeatureClass(), 0);
    EXPECT_EQ(feature.GetEdgeCount(), 3);
    EXPECT_EQ(feature.GetBottomIndex(), 1);
    int closingClass = -1;
    feature.GetClosingClass(closingClass);
    EXPECT_EQ(closingClass, 0);
    TqvEdge bottom;
    feature.GetEdge(bottom, 1);
    double length = 0.0;
    bottom.GetLength(length);
    EXPECT_NEAR(length, 0.0036, 1e-9);
    int face = 0;
    bottom.GetAdjacentFaceTag(face);
    EXPECT_NE(face, 0);
    TqvVertex last;
    feature.GetVertex(last, 3);
    double p[3];
    last.GetPosition(p);
    EXPECT_NEAR(p[0], 0.0160, 1e-12);
    EXPECT_NEAR(p[1], 0.010, 1e-12);
    TqvEntity entity;
    feature.GetEntity(entity, 2);
    int index = 0;
    // Looking up the entity fetched by index 2 must give that index back; it starts at 0 so that
    // an unwritten result fails.
    EXPECT_EQ(feature.FindEntity(entity, &index), 1);
    EXPECT_EQ(index, 2);
    double matrix[9], translation[3], scale = 0.0;
    int rotate = -1, reflect = -1, shear = -1;
    feature.GetPlacement(matrix, translation, scale, rotate, reflect, shear);
    EXPECT_EQ(matrix[0], 1.0);
    EXPECT_EQ(matrix[1], 0.0);
    EXPECT_EQ(scale, 1.0);
    // All three flags were preset to -1, so flags left unwritten would add up to -3 and fail.
    EXPECT_EQ(rotate + reflect + shear, 0);
}

TEST(MakeTurnedFeatures, EveryGrooveBecomesOneTurnedFeatureWithItsMeasuresAndPartner) {
    // The groove records refer to entities of these profiles, so the parts are held in variables
    // that outlive the turned features measured below.
    auto oring = MakeProfilePart(ORingGrooveShaft());
    auto ring = MakeProfilePart(RetainingRingGrooveShaft());
    auto bore = MakeProfilePart(BoreGrooveBushing());
    ASSERT_TRUE(oring->profile && ring->profile && bore->profile);
    AaqvFeature* a = MakeGrooveRecord("OD Square Groove", VertexAt(*oring->profile, 0.0196, 0.010), 3).release();
    AaqvFeature* b = MakeGrooveRecord("OD Square Groove", VertexAt(*ring->profile, 0.034, 0.008), 3).release();
    AaqvFeature* c = MakeGrooveRecord("ID Square Groove", VertexAt(*bore->profile, 0.010, 0.005), 3).release();
    // This record is never put in the list, so no turned feature stands for it, and the third
    // groove's partner has to come out as null.
    AaqvFeature outside("OD Square Groove");
    a->SetPartner(b);
    c->SetPartner(&outside);
    AQV_Lin_List records;
    records.push(a);
    // A null entry in the middle is skipped without leaving a gap: four entries become three
    // features in the order of the list.
    records.push(nullptr);
    records.push(b);
    records.push(c);

    AQVList<TqvFeature*> features;
    MakeTurnedFeatures(records, features);
    ASSERT_EQ(features.GetCount(), 3);
    EXPECT_EQ(features[0]->GetFeature(), a);
    EXPECT_EQ(features[1]->GetFeature(), b);
    EXPECT_EQ(features[2]->GetFeature(), c);
    TqvFeature* partner = nullptr;
    features[0]->GetPartner(partner);
    // The partner set on the record has been translated into the turned feature made for that
    // record. The link runs one way: the second record has no partner of its own.
    EXPECT_EQ(partner, features[1]);
    features[1]->GetPartner(partner);
    EXPECT_EQ(partner, nullptr);
    partner = features[0];
    features[2]->GetPartner(partner);
    EXPECT_EQ(partner, nullptr);

    struct Expected {
        double direction[3];
        double bottomWidth, wallDistance, width, minDepth, maxDepth, bottomRadius;
    };
    // The walls are straight and of equal height, so the three widths agree and both depths agree.
    // For the first groove the width is 0.0196 - 0.0160 = 0.0036 and the depth 0.010 - 0.0085 =
    // 0.0015. The direction points out of the groove: away from the axis on a shaft, towards it in
    // the bore, where the bottom radius is 0.005 + 0.0015 = 0.0065.
    const Expected expected[] = {{{0, 1, 0}, 0.0036, 0.0036, 0.0036, 0.0015, 0.0015, 0.0085},
                                 {{0, 1, 0}, 0.0012, 0.0012, 0.0012, 0.0006, 0.0006, 0.0074},
                                 {{0, -1, 0}, 0.005, 0.005, 0.005, 0.0015, 0.0015, 0.0065}};
    for (int i = 0; i < 3; ++i) {
        double d[3], m[6];
        ASSERT_EQ(features[i]->GetDirectionAndDimensions(d, m[0], m[1], m[2], m[3], m[4], m[5]), 1);
        const Expected& e = expected[i];
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(d[k], e.direction[k], 1e-9) << i;
        const double want[6] = {e.bottomWidth, e.wallDistance, e.width, e.minDepth, e.maxDepth, e.bottomRadius};
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(m[k], want[k], 1e-9) << i << " measure " << k;
    }

    // An empty list adds nothing; a record listed twice is handed over once.
    AQV_Lin_List empty;
    MakeTurnedFeatures(empty, features);
    // The function appends to the list it is given and does not clear it, so the three earlier
    // features are still there.
    EXPECT_EQ(features.GetCount(), 3);
    AaqvFeature* twice = new AaqvFeature("OD V Groove");
    AQV_Lin_List repeated;
    repeated.push(twice);
    repeated.push(twice);
    MakeTurnedFeatures(repeated, features);
    // The count rises from 3 to 4, not 5. Two features holding the same record would each delete
    // it when the list is emptied.
    EXPECT_EQ(features.GetCount(), 4);

    // The turned features own the records.
    features.DeleteAll();
}

}  // namespace
