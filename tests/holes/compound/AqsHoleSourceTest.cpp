// The hole-information source over shape descriptors, on the counterbore part: a descriptor for the
// bore and one for the drill below it, related to each other, read through the interface, the
// shape-list adjacency queries and the feature dimensions entry.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "CollectorParts.h"
#include "MIL/para/MDL/QVFace.h"
#include "ffeature/topology/AqvFeatureFaceSet.h"
#include "holes/compound/CompoundHoleShapeTests.h"
#include "holes/compound/QVCompoundHole.h"
#include "holes/compound/QVCompoundHoleTemplate.h"
#include "holes/compound/WQAQVHoleInfoInterface.h"
#include "parameterizers/QVOutlineShape.h"
#include "parameterizers/descriptors/AQS.h"

using comptest::CollectorPart;

namespace {

// A circular outline of the radius at the height, or an irregular one when radius < 0.
QVOutlineShape* Outline(double radius, double z) {
    auto* o = new QVOutlineShape(1);
    o->SetName(radius < 0 ? "IRREGULAR" : "CIRCLE");
    o->GetParameter(0)->SetName("R");
    o->GetParameter(0)->SetValue(radius < 0 ? 0.0 : radius);
    o->SetLocation(QVPosition(0, 0, z));
    return o;
}

// The faces of the counterbore part: drill wall (r 3), bore wall (r 6), the step (z 15), the top
// (z 20) and the bottom (z 0).
struct CounterborePart {
    int body = 0, drill = 0, bore = 0, step = 0, top = 0, bottom = 0;
};

CounterborePart MakeCounterborePart() {
    CounterborePart p;
    p.body = comptest::MakeCollectorPart(CollectorPart::Counterbore);
    if (!p.body) return p;
    const std::vector<int> drill = comptest::FacesOfRadius(p.body, 0.003);
    const std::vector<int> bore = comptest::FacesOfRadius(p.body, 0.006);
    const std::vector<int> step = comptest::PlanesAtHeight(p.body, 0.015);
    const std::vector<int> top = comptest::PlanesAtHeight(p.body, 0.02);
    const std::vector<int> bottom = comptest::PlanesAtHeight(p.body, 0.0);
    if (drill.size() != 1 || bore.size() != 1 || step.size() != 1 || top.size() != 1 || bottom.size() != 1) return p;
    p.drill = drill[0], p.bore = bore[0], p.step = step[0], p.top = top[0], p.bottom = bottom[0];
    return p;
}

// A depression's face set: the wall (kind 0) and its two ends (kind 1 nodes, naming the face the
// end lies on and, for a closed end, that face as its end face).
AQVFeatureFaceSet* HoleFaceSet(int id, int wall, int end1, int end1Face, int end2, int end2Face) {
    auto* set = new AQVFeatureFaceSet();
    set->SetId(id);
    set->SetMaterialFlag(0);
    set->FirstChain().Append(wall, wall, 0);
    set->FirstChain().Append(end1, end1Face, 1);
    set->FirstChain().Append(end2, end2Face, 1);
    return set;
}

// Owns the descriptors of a shape list.
struct Shapes {
    AQV_Lin_List list;
    std::vector<std::unique_ptr<AQS>> owned;
    AQS* Add(AQS* d) {
        owned.emplace_back(d);
        list.push(d);
        return d;
    }
};

// The bore (id 1, radius 6 at both ends, from the top down to the step) and the drill (id 2,
// radius 3, from the step down to the bottom), related both ways.
struct CounterboreShapes : Shapes {
    AQS* bore = nullptr;
    AQS* drill = nullptr;
    explicit CounterboreShapes(const CounterborePart& p, double boreTop = 0.006, double boreStep = 0.006) {
        bore = Add(new CIRCULAR_SHP_AQS(1, Outline(boreTop, 0.02), Outline(boreStep, 0.015)));
        bore->SetFaceSet(HoleFaceSet(1, p.bore, p.top, 0, p.step, p.step));
        bore->SetDirection(QVVector(0, 0, -1));
        bore->SetDepth(0.005);
        drill = Add(new CIRCULAR_SHP_AQS(2, Outline(0.003, 0.015), Outline(0.003, 0.0)));
        drill->SetFaceSet(HoleFaceSet(2, p.drill, p.step, 0, p.bottom, 0));
        drill->SetDirection(QVVector(0, 0, -1));
        drill->SetDepth(0.015);
        bore->GetFaceSet()->AddRelation(drill->GetFaceSet(), 0);
        drill->GetFaceSet()->AddRelation(bore->GetFaceSet(), 4);
    }
};

}  // namespace

TEST(AqsHoleSource, ChainsGeometryAndGroupsOfDescriptors) {
    const CounterborePart part = MakeCounterborePart();
    ASSERT_NE(part.drill, 0);
    CounterboreShapes shapes(part);
    // A plane-only descriptor is no hole; a protrusion is a hole-like descriptor that matching leaves out.
    AQS* plane = shapes.Add(new AQS(3, nullptr, nullptr));
    auto* planeSet = new AQVFeatureFaceSet();
    planeSet->SetId(3);
    planeSet->FirstChain().Append(part.top, part.top, 0);
    plane->SetFaceSet(planeSet);
    AQS* boss = shapes.Add(new CIRCULAR_SHP_AQS(4, Outline(0.003, 0.0), Outline(0.003, 0.02)));
    boss->SetFaceSet(HoleFaceSet(4, part.drill, part.top, 0, part.bottom, 0));
    boss->GetFaceSet()->SetMaterialFlag(1);

    WQAQVHoleInfoInterface unbound;
    EXPECT_EQ(unbound.GetChainList(), nullptr);
    EXPECT_EQ(unbound.GetChainCount(), 0);
    WQAQVHoleInfoInterface info(&shapes.list);
    EXPECT_EQ(info.HasSource(), 1);
    EXPECT_EQ(info.GetChainCount(), 4);
    std::unique_ptr<AQV_Lin_List> chains(info.GetChainList());
    ASSERT_EQ(chains->num_entry(), 3);
    EXPECT_EQ((*chains)[0], shapes.bore);
    EXPECT_EQ((*chains)[1], shapes.drill);
    EXPECT_EQ((*chains)[2], boss);
    EXPECT_EQ(info.RemoveExcludedChains(chains.get()), 1);
    ASSERT_EQ(chains->num_entry(), 2);
    EXPECT_EQ(info.GetHoleId(shapes.drill), 2);
    EXPECT_EQ(info.GetHoleId(nullptr), -1);

    // Geometry: the wall's axis (a cylinder: angle 0), the sizes as the two radii.
    QVPosition point;
    QVVector direction;
    double angle = -1, radiusA = 0, radiusB = 0, length = 0;
    ASSERT_EQ(info.GetHoleGeometry(shapes.drill, point, direction, angle, radiusA, radiusB, length), 1);
    EXPECT_NEAR(std::fabs(direction.z()), 1.0, 1e-9);
    EXPECT_NEAR(std::hypot(point.x(), point.y()), 0.0, 1e-9);
    EXPECT_NEAR(angle, 0.0, 1e-9);
    EXPECT_NEAR(radiusA, 0.003, 1e-9);
    EXPECT_NEAR(radiusB, 0.003, 1e-9);
    EXPECT_NEAR(length, 0.015, 1e-9);
    EXPECT_EQ(info.GetHoleGeometry(nullptr, point, direction, angle, radiusA, radiusB, length), 0);
    EXPECT_EQ(info.IsApexCone(shapes.drill, 1), 0);
    EXPECT_EQ(info.IsSpherical(shapes.drill) + info.IsToroidal(shapes.drill), 0);

    // Both walls lie on one axis: one group, taken from the end of the work list; the direction is
    // the wall axis of the first descriptor taken.
    AQV_Lin_List group;
    QVVector groupDirection;
    ASSERT_EQ(info.TakeNextGroup(chains.get(), groupDirection, &group), 1);
    EXPECT_EQ(chains->num_entry(), 0);
    ASSERT_EQ(group.num_entry(), 2);
    EXPECT_EQ(group[0], shapes.drill);
    EXPECT_NEAR(std::fabs(groupDirection.z()), 1.0, 1e-9);
    EXPECT_EQ(info.TakeNextGroup(chains.get(), groupDirection, &group), 0);

    // The group's holes: the first descriptor and its neighbour, in adjacency order.
    AQV_Lin_List holes;
    int kind3 = 7, chainIndex = 7;
    ASSERT_EQ(info.TakeGroupHoles(&group, &holes, nullptr, kind3, chainIndex), 1);
    EXPECT_EQ(kind3, 7);
    EXPECT_EQ(chainIndex, -1);
    EXPECT_EQ(group.num_entry(), 0);
    ASSERT_EQ(holes.num_entry(), 2);
    EXPECT_EQ(holes[0], shapes.bore);
    EXPECT_EQ(holes[1], shapes.drill);
    EXPECT_EQ(info.TakeGroupHoles(&group, &holes, nullptr, kind3, chainIndex), 0);

    // Outer ends: the bore's top is open and the drill's bottom is open (kind 1 ends); the given
    // direction stands.
    EXPECT_EQ(GetAQSOuterEnd(shapes.bore, shapes.drill)->GetFace().GetTag(), part.top);
    EXPECT_EQ(GetAQSOuterEnd(shapes.drill, shapes.bore)->GetFace().GetTag(), part.bottom);
    EXPECT_EQ(HasClosedOuterEnds(&holes), 0);
    EXPECT_EQ(info.IsReversibleGroup(&holes), 0);
    QVVector v;
    ASSERT_EQ(info.GetGroupDirection(&holes, v, QVVector(0, 0, -1), 0), 1);
    EXPECT_TRUE(v == QVVector(0, 0, -1));
    AQV_Lin_List empty;
    EXPECT_EQ(info.GetGroupDirection(&empty, v, QVVector(0, 0, -1), 0), 0);
    EXPECT_EQ(HasClosedOuterEnds(&empty), 0);
}

TEST(AqsHoleSource, AdjacencyQueriesById) {
    const CounterborePart part = MakeCounterborePart();
    ASSERT_NE(part.drill, 0);
    CounterboreShapes shapes(part);
    EXPECT_EQ(GetShapeNeighbourCount(&shapes.list, 1), 1);
    EXPECT_EQ(GetShapeNeighbourCount(&shapes.list, 99), 0);
    EXPECT_EQ(FindShapeById(&shapes.list, 2), shapes.drill);
    EXPECT_EQ(FindShapeById(&shapes.list, 99), nullptr);
    int neighbour = 0, code = -1;
    ASSERT_EQ(GetShapeNeighbour(&shapes.list, 2, 1, neighbour, code), 1);
    EXPECT_EQ(neighbour, 1);
    EXPECT_EQ(code, 4);
    EXPECT_EQ(GetShapeNeighbour(&shapes.list, 2, 2, neighbour, code), 0);
    EXPECT_EQ(GetShapeNeighbour(&shapes.list, 2, 0, neighbour, code), 0);
    // The two face sets both hold the step: the bore records it as its end face, the drill not.
    int contact = 0, face = 0, own = -1, theirs = -1;
    ASSERT_EQ(GetShapeNeighbourContact(&shapes.list, 1, 1, neighbour, code, contact, face, own, theirs), 1);
    EXPECT_EQ(neighbour, 2);
    EXPECT_EQ(contact, 1);
    EXPECT_EQ(face, part.step);
    EXPECT_EQ(own, part.step);
    EXPECT_EQ(theirs, 0);
    int count = -1;
    ASSERT_EQ(CountRelatedShapes(&shapes.list, 1, count), 1);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(CountRelatedShapes(&shapes.list, 99, count), 1);
    EXPECT_EQ(count, 0);
}

TEST(AqsHoleSource, MeasuredSizesOfIrregularDescriptors) {
    // An irregular outline: the sizes come from the end loops, the depth from their extreme points.
    const CounterborePart part = MakeCounterborePart();
    ASSERT_NE(part.drill, 0);
    Shapes shapes;
    AQS* bore = shapes.Add(new AQS(1, Outline(-1, 0.02), Outline(-1, 0.015)));
    bore->SetFaceSet(HoleFaceSet(1, part.bore, part.top, 0, part.step, part.step));
    double depth = 0, s1 = 0, s2 = 0;
    ASSERT_EQ(MeasureAQSHole(bore, QVVector(0, 0, 1), QVPosition(), depth, s1, s2), 1);
    EXPECT_NEAR(s1, 0.006, 1e-7);
    EXPECT_NEAR(s2, 0.006, 1e-7);
    EXPECT_NEAR(depth, 0.005, 1e-7);
    double larger = 0, smaller = 0, half = -1;
    ASSERT_EQ(GetAQSHoleSizes(bore, larger, smaller, half, depth), 1);
    EXPECT_NEAR(larger, 0.006, 1e-7);
    EXPECT_NEAR(half, 0.0, 1e-9);
    // Neither end with an end face: nothing to measure.
    Shapes open;
    AQS* drill = open.Add(new AQS(2, Outline(-1, 0.015), nullptr));
    drill->SetFaceSet(HoleFaceSet(2, part.drill, part.step, 0, part.bottom, 0));
    EXPECT_EQ(MeasureAQSHole(drill, QVVector(0, 0, 1), QVPosition(), depth, s1, s2), 0);
    EXPECT_EQ(MeasureAQSHole(nullptr, QVVector(0, 0, 1), QVPosition(), depth, s1, s2), 0);
    // Sizes of a circular descriptor; an unset size counts as 0.
    ASSERT_EQ(GetAQSSizeRange(bore, smaller, larger), 1);
    EXPECT_EQ(smaller, 0.0);
    EXPECT_EQ(larger, 0.0);
}

TEST(AqsHoleSource, FeatureHoleDimensions) {
    const CounterborePart part = MakeCounterborePart();
    ASSERT_NE(part.drill, 0);
    struct Case {
        const char* name;
        double first, second;      // the record's end radii
        double smaller, larger;    // reported
    } cases[] = {{"stored radii in order", 0.004, 0.006, 0.004, 0.006},
                 {"stored radii exchanged", 0.006, 0.004, 0.004, 0.006},
                 {"larger raised to the wall", 0.005, 0.004, 0.004, 0.006}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CounterboreShapes shapes(part, c.first, c.second);
        double smaller = 0, larger = 0, half = -1, depth = 0;
        ASSERT_EQ(aqv_get_feature_hole_dimensions(shapes.bore, &smaller, &larger, &half, &depth), 1);
        EXPECT_NEAR(smaller, c.smaller, 1e-9);
        EXPECT_NEAR(larger, c.larger, 1e-9);
        EXPECT_NEAR(half, 0.0, 1e-9);
        EXPECT_NEAR(depth, 0.005, 1e-9);
    }
    double untouched = 9;
    EXPECT_EQ(aqv_get_feature_hole_dimensions(nullptr, &untouched, &untouched, &untouched, &untouched), 0);
    EXPECT_EQ(untouched, 9);
}

// Kind 0 matches over a shape list: the counterbore's two descriptors are one counterbored hole.
TEST(AqsHoleSource, MatchingOverDescriptors) {
    const CounterborePart part = MakeCounterborePart();
    ASSERT_NE(part.drill, 0);
    AQV_Lin_List* templates = nullptr;
    AddHoleMapperCompoundHoleTemplates(&templates);
    ASSERT_NE(templates, nullptr);
    // A shape list without holes: an empty match list is handed out, with 0.
    AQV_Lin_List none;
    AQV_Lin_List* out = nullptr;
    EXPECT_EQ(aqv_match_compound_feature_holes(&none, QVVector(), &out, templates), 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->num_entry(), 0);
    aqv_free_compound_hole_matches(out);
    EXPECT_EQ(aqv_match_compound_holes_by_kind(nullptr, QVVector(), &out, templates, 0), 0);

    CounterboreShapes shapes(part);
    AQV_Lin_List* matches = nullptr;
    const int n = aqv_match_compound_holes_by_kind(&shapes.list, QVVector(), &matches, templates, 0);
    ASSERT_NE(matches, nullptr);
    EXPECT_EQ(n, matches->num_entry());
    ASSERT_GE(n, 1);
    char name[64] = "";
    aqv_get_compound_hole_name(static_cast<QVCompoundHole*>((*matches)[0]), name, sizeof name);
    // The bore over the drill is a counterbored hole of two segments.
    EXPECT_STREQ(name, "HOLECTRBORE");
    EXPECT_EQ(aqv_get_compound_hole_segment_count(static_cast<QVCompoundHole*>((*matches)[0])), 2);
    aqv_free_compound_hole_matches(matches);
    aqv_free_compound_hole_templates(&templates);
}
