// Attributes and relations on hand-made graphs: the comparison at each level with its tolerance,
// levels that switch an object off, the angle kinds, the relations' measures, the prototype lists
// and the evaluation of a graph with its category levels.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "HandGraphs.h"
#include "udf/graph/UdfPrototypes.h"

namespace {

using namespace udfgraphtest;

// Only the tests that read the prototype lists or evaluate a whole graph use this fixture. The
// plain tests construct their kinds directly and do without the lists.
class UdfVocabulary : public ::testing::Test {
protected:
    void SetUp() override { InitUdfGraphVocabulary(); }
    void TearDown() override { TermUdfGraphVocabulary(); }
};

// Binds a prototype to one entity and returns the result as its concrete type. create_if_holds
// hands back a heap object through made, and the returned pointer takes ownership. If the kind
// does not hold, made stays null and so does the result, which callers can test before using it.
template <class A, class T> std::unique_ptr<A> Bound(const A& prototype, const T& entity) {
    udf_attrib<T>* made = nullptr;
    EXPECT_TRUE(prototype.create_if_holds(entity, made));
    return std::unique_ptr<A>(dynamic_cast<A*>(made));
}

TEST(UdfAttrib, RealAttributeLevelsAndTolerances) {
    udf_graph g;
    udf_node* a = AddNode(g, {});
    udf_node* b = AddNode(g, {});
    // 1.2 is no multiple of a right angle. That matters here, because udf_angle refuses right
    // angles and Bound would then return null.
    const udf_arc* stored = AddArc(g, a, b, {0, 1.2});
    const auto angle = Bound(udf_angle(), *stored);
    ASSERT_TRUE(angle);
    EXPECT_EQ(angle->value(), 1.2);
    EXPECT_EQ(angle->level(), 1);
    EXPECT_EQ(angle->tolerance(), 1e-6);
    struct Case {
        double measured;
        int level;
        double tolerance;  // set first (which sets level 0), then the level
        bool holds;
    };
    // The bound value is 1.2 and a tolerance of -1 keeps the default 1e-6. Level 1 accepts a value
    // within the tolerance: 5e-7 away holds, 2e-6 away does not. Level 2 wants more than the
    // tolerance above (1.5 holds, 1.4 does not) and level 3 the same below (0.9 holds, 1.0 does
    // not). Level 5 accepts 1.9, 0.7 away, so its limit is not the tolerance. Level 6 refuses even
    // the equal value, and level 0 accepts 99.
    const Case cases[] = {
        {1.2 + 5e-7, 1, -1, true},  {1.2 + 2e-6, 1, -1, false}, {1.3, 1, 0.2, true},   {1.5, 2, 0.2, true},
        {1.4, 2, 0.2, false},       {0.9, 3, 0.2, true},        {1.0, 3, 0.2, false},  {0.5, 4, 0.0, false},
        {1.9, 5, -1, true},         {2.0, 5, -1, false},        {1.2, 6, -1, false},   {99.0, 0, -1, true},
        {std::nan(""), 1, 0.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.measured << " at level " << c.level);
        // A fresh clone per case keeps one case's level and tolerance from leaking into the next.
        std::unique_ptr<udf_attrib<udf_arc>> copy(angle->clone());
        if (c.tolerance >= 0)
            copy->set_tolerance(c.tolerance);
        // In the opposite order set_tolerance would put the level back to 0, and cases expected to
        // fail, such as 1.4 at level 2, would hold.
        copy->set_level(c.level);
        const udf_arc* measured = AddArc(g, a, b, {0, c.measured});
        // The argument -1 means that the attribute's own level decides.
        EXPECT_EQ(copy->holds_at_level(*measured, -1), c.holds);
        // A level argument overrides the own level; a negative own level holds at every level.
        EXPECT_TRUE(copy->holds_at_level(*measured, 0));
        copy->set_level(-1);
        EXPECT_TRUE(copy->holds_at_level(*measured, 1));
    }
    // Setting a tolerance leaves the attribute at level 0: it holds everywhere.
    std::unique_ptr<udf_attrib<udf_arc>> loose(angle->clone());
    // 0.1 is 1.1 away from the bound 1.2, more than the tolerance of 0.5, so only level 0 can
    // explain that the check below holds.
    loose->set_tolerance(0.5);
    EXPECT_TRUE(loose->holds_at_level(*AddArc(g, a, b, {0, 0.1}), -1));
}

TEST(UdfAttrib, IntegerAttributeLevels) {
    udf_graph g;
    // The bound value is -1, the same as the hole's; the boss has 1.
    const auto sense = Bound(udf_volume_sense(), *AddNode(g, {2, {}, {}, -1}));
    const udf_node* hole = AddNode(g, {2, {}, {}, -1});
    const udf_node* boss = AddNode(g, {2, {}, {}, 1});
    // Level 1 accepts the equal value only. Level 2 also accepts the larger 1, level 3 accepts -1
    // but not 1, and level 4 refuses even the equal value.
    const struct {
        int level;
        bool onHole, onBoss;
    } cases[] = {{0, true, true}, {1, true, false}, {2, true, true}, {3, true, false}, {4, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        sense->set_level(c.level);
        EXPECT_EQ(sense->holds_at_level(*hole, -1), c.onHole);
        EXPECT_EQ(sense->holds_at_level(*boss, -1), c.onBoss);
    }
    std::ostringstream text;
    // The loop leaves level 4 behind, and the level is part of the text compared below.
    sense->set_level(1);
    sense->write_xml(text, nullptr);
    EXPECT_EQ(text.str(), "<attribute id=\"20\" name=\"udf_volume_sense\">\n<Value>-1</Value>\n<Level>1</Level>\n"
                          "<Tol>0.000000</Tol>\n</attribute>\n");
}

TEST(UdfAttrib, AngleKindsAndLineAngles) {
    // A deviation of 5e-11 still counts as a right angle, which also absorbs the rounding in
    // kHalfPi. Negative multiples and zero count too.
    EXPECT_TRUE(IsRightMultiple(kHalfPi + 5e-11));
    EXPECT_TRUE(IsRightMultiple(-2 * kHalfPi));
    EXPECT_TRUE(IsRightMultiple(0.0));
    EXPECT_FALSE(IsRightMultiple(0.7854));
    // Lines have no sense of direction, so opposite vectors enclose 0 and not pi. Two zero vectors
    // give exactly 0 instead of a NaN from a division by their length.
    EXPECT_NEAR(LineAngle(QVVector(1, 0, 0), QVVector(-1, 0, 0)), 0.0, 1e-12);
    EXPECT_NEAR(LineAngle(QVVector(1, 0, 0), QVVector(0, 1, 0)), kHalfPi, 1e-12);
    EXPECT_EQ(LineAngle(QVVector(), QVVector()), 0.0);

    udf_graph g;
    udf_node* a = AddNode(g, {});
    udf_node* b = AddNode(g, {});
    udf_attrib<udf_arc>* made = nullptr;
    const udf_arc* right = AddArc(g, a, b, {0, kHalfPi});
    const udf_arc* slanted = AddArc(g, a, b, {0, 0.7});
    // The two kinds exclude each other: a right angle goes to udf_right_angle, another angle to
    // udf_angle. Each success hands over a new object, which is deleted before made is reused.
    EXPECT_FALSE(udf_angle().create_if_holds(*right, made));
    EXPECT_TRUE(udf_angle().create_if_holds(*slanted, made));
    delete made;
    EXPECT_TRUE(udf_right_angle().create_if_holds(*right, made));
    delete made;
    // An arc without edge values gets none of the angle kinds.
    const udf_arc* bare = g.AddArcRecord(g.new_edge(a->GetKitNode(), b->GetKitNode()), udf_arc_data());
    for (const udf_attrib<udf_arc>* kind : std::initializer_list<const udf_attrib<udf_arc>*>{
             new udf_angle, new udf_right_angle, new udf_analytic_angle, new udf_right_analytic_angle}) {
        EXPECT_FALSE(kind->create_if_holds(*bare, made)) << kind->name();
        delete kind;
    }
    std::ostringstream text;
    // A clone of an unbound prototype shows the kind's defaults: value 0, level 1 and tolerance
    // 1e-6. Unlike the integer attribute, this real one also writes high and low.
    std::unique_ptr<udf_attrib<udf_arc>>(udf_angle().clone())->write_xml(text, nullptr);
    EXPECT_EQ(text.str(), "<attribute id=\"1\" name=\"udf_angle\">\n<high>0.000000</high>\n<low>0.000000</low>\n"
                          "<Value>0.000000</Value>\n<Level>1</Level>\n<Tol>0.000001</Tol>\n</attribute>\n");
}

TEST(UdfAttrib, RelationMeasures) {
    udf_graph g;
    const QVVector z(0, 0, 1);
    // top and bottom must stay the first two nodes added, since the relation text at the end of
    // this test expects them as parents 0 and 1.
    udf_node* top = AddNode(g, {0, z, {0, 0, 10}});
    udf_node* bottom = AddNode(g, {0, -z, {0, 0, 0}});
    udf_node* side = AddNode(g, {0, {1, 0, 0}, {0, 0, 0}});
    // The axis is turned by 0.5 in the xz plane, so its angle to z is exactly the 0.5 expected
    // below.
    udf_node* tilted = AddNode(g, {0, {std::sin(0.5), 0, std::cos(0.5)}, {0, 0, 0}});
    udf_node* coplanar = AddNode(g, {0, z, {5, 3, 10}});
    // Surface type 2 stands for a cylinder here, 1 for a cone and 0 for a plane. cone2 has a
    // reversed axis on the same line as cone1, while cone3 is shifted by 1 in x and so lies on a
    // parallel axis.
    udf_node* cylinder = AddNode(g, {2, z, {0, 0, 0}});
    udf_node* cone1 = AddNode(g, {1, z, {0, 0, 0}});
    udf_node* cone2 = AddNode(g, {1, -z, {0, 0, 4}});
    udf_node* cone3 = AddNode(g, {1, z, {1, 0, 4}});
    udf_node* cylinder2 = AddNode(g, {2, z, {0, 0, 4}});
    // measured and holds differ on purpose: two planes at a right angle can be measured, giving
    // half pi, yet are not coaxial. The temporaries bound to the reference member kind live as
    // long as the array, because brace initialisation of an aggregate extends their lifetime; a
    // constructor taking the reference would leave it dangling.
    const struct {
        const char* name;
        const udf_relation<udf_node>& kind;
        const udf_node *a, *b;
        bool measured;
        double value;
        bool holds;
    } cases[] = {
        {"opposite planes", udf_coaxial(), top, bottom, true, 0.0, true},
        {"planes at a right angle", udf_coaxial(), top, side, true, kHalfPi, false},
        {"planes half a radian apart", udf_coaxial(), top, tilted, true, 0.5, false},
        {"plane and cylinder", udf_coaxial(), top, cylinder, false, 0, false},
        {"coplanar planes", udf_codefined(), top, coplanar, true, 0.0, true},
        {"parallel planes apart", udf_codefined(), top, bottom, false, 0, false},
        {"cones on one axis", udf_codefined(), cone1, cone2, true, 0.0, true},
        {"cones on offset axes", udf_codefined(), cone1, cone3, false, 0, false},
        {"coaxial cylinders", udf_codefined(), cylinder, cylinder2, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // measure is reached through the angle relation type. A kind that is not one would make
        // this reference cast throw and fail the test.
        const auto& kind = dynamic_cast<const udf_angle_relation<udf_node>&>(c.kind);
        double value = -1;
        EXPECT_EQ(kind.measure(*c.a, *c.b, value), c.measured);
        if (c.measured) {
            EXPECT_NEAR(value, c.value, 1e-9);
        }
        // Reset for each case, so that a non-null made below belongs to this pair. The parents
        // must come back in the order they were passed.
        udf_relation<udf_node>* made = nullptr;
        EXPECT_EQ(kind.create_if_holds(*c.a, *c.b, made), c.holds);
        if (made) {
            EXPECT_EQ(made->parent1(), c.a);
            EXPECT_EQ(made->parent2(), c.b);
            delete made;
        }
    }
    // Straight arcs that share a node along one line; without a common node; a circle.
    udf_arc* ab = AddArc(g, top, bottom, {0, kHalfPi, 0, {1, 0, 0}});
    // The direction is opposite to that of ab, which still counts as parallel.
    udf_arc* bc = AddArc(g, bottom, side, {0, kHalfPi, 0, {-1, 0, 0}});
    udf_arc* cd = AddArc(g, side, tilted, {0, kHalfPi, 0, {1, 0, 0}});
    // This arc shares top with ab and has the same direction, so its curve type is the only reason
    // left for the refusal.
    udf_arc* ring = AddArc(g, top, side, {0, kHalfPi, 1, {1, 0, 0}});
    double value = -1;
    EXPECT_TRUE(udf_parallel_edge().holds(*ab, *bc, value));
    EXPECT_FALSE(udf_parallel_edge().measure(*ab, *cd, value));
    EXPECT_FALSE(udf_parallel_edge().measure(*ab, *ring, value));

    // The angle comparison: level 0 with its tolerance, every other level within 0.01.
    udf_relation<udf_node>* made = nullptr;
    ASSERT_TRUE(udf_coaxial().create_if_holds(*top, *bottom, made));
    std::unique_ptr<udf_relation<udf_node>> coaxial(made);
    // The relation was bound at angle 0, so 0.009 is inside the limit of 0.01 and 0.0101 just
    // outside.
    udf_node* near = AddNode(g, {0, {std::sin(0.009), 0, std::cos(0.009)}, {}});
    udf_node* off = AddNode(g, {0, {std::sin(0.0101), 0, std::cos(0.0101)}, {}});
    EXPECT_TRUE(coaxial->holds_at_level(*top, *near, -1));
    EXPECT_FALSE(coaxial->holds_at_level(*top, *off, -1));
    // Setting the tolerance also selects level 0. Unlike an attribute, a relation still compares
    // there, and strictly: with tolerance 0 even the exact angle 0 of the original pair is
    // refused.
    coaxial->set_tolerance(0.0);
    EXPECT_FALSE(coaxial->holds_at_level(*top, *bottom, -1));
    std::ostringstream text;
    coaxial->set_level(1);
    coaxial->write_xml(text, nullptr);
    EXPECT_EQ(text.str(), "<relation id=\"24\" name=\"udf_coaxial\">\n<Parent1>0</Parent1>\n<Parent2>1</Parent2>\n"
                          "<Value>0.000000</Value>\n<Level>1</Level>\n<Tol>0.000000</Tol>\n</relation>\n");
}

// Works on prototype lists as well as on the attributes of a node or arc, as both hold pointers to
// objects with a name. Copying into strings makes the comparison go by text and not by address.
std::vector<std::string> Names(const auto& list) {
    std::vector<std::string> names;
    for (const auto& p : list)
        names.push_back(p->name());
    return names;
}

// The order counts as well as the content: the evaluation test below picks a node's attributes by
// index.
TEST_F(UdfVocabulary, PrototypeListsInOrder) {
    EXPECT_EQ(Names(udf_node_attrib_prototypes()),
              (std::vector<std::string>{"udf_surface_type", "udf_dts1", "udf_dts2", "udf_dts3", "udf_dts4", "udf_dts5",
                                        "udf_dts6", "udf_dts7", "udf_dts8", "udf_dts9", "udf_dts11", "udf_dts13",
                                        "udf_volume_sense"}));
    EXPECT_EQ(Names(udf_arc_attrib_prototypes()),
              (std::vector<std::string>{"udf_convexity", "udf_angle", "udf_analytic_angle", "udf_right_angle",
                                        "udf_right_analytic_angle", "udf_arc_length"}));
    EXPECT_EQ(Names(udf_node_relation_prototypes()), (std::vector<std::string>{"udf_coaxial", "udf_codefined"}));
    EXPECT_EQ(Names(udf_arc_relation_prototypes()), (std::vector<std::string>{"udf_parallel_edge"}));
    // Runs parallel to the node names above. A DTS kind's id is its number plus 4, so udf_dts11
    // has 15.
    const int ids[] = {19, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 17, 20};
    for (std::size_t i = 0; i < 13; ++i)
        EXPECT_EQ(udf_node_attrib_prototypes()[i]->type_id(), ids[i]);
    // The second call checks that terminating an already empty vocabulary does no harm. TearDown
    // terminates once more after the lists are rebuilt.
    TermUdfGraphVocabulary();
    TermUdfGraphVocabulary();
    EXPECT_TRUE(udf_node_attrib_prototypes().empty());
    EXPECT_TRUE(udf_arc_relation_prototypes().empty());
    InitUdfGraphVocabulary();
    // Still 13: the new start fills the lists afresh and does not append to old entries.
    EXPECT_EQ(udf_node_attrib_prototypes().size(), 13u);
}

TEST_F(UdfVocabulary, EvaluationAndCategoryLevels) {
    udf_graph g;
    const QVVector z(0, 0, 1);
    udf_node* top = AddNode(g, {0, z, {0, 0, 10}, 0, 4});
    udf_node* bottom = AddNode(g, {0, -z, {0, 0, 0}});
    udf_node* wall = AddNode(g, {2, z, {0, 0, 0}, -1});
    AddArc(g, top, wall, {0, kHalfPi});
    // With 0.7 this arc gets the plain angle kind, whereas the first arc has a right angle. It is
    // the second arc added, hence index 1 below.
    AddArc(g, bottom, wall, {1, 0.7});
    g.EvaluateNodeAndArcAttributes();
    g.EvaluateRelations();
    // Every node kind applies; the arcs carry convexity, one of the two dihedral kinds and length.
    ASSERT_EQ(top->GetAttribs().size(), 13u);
    EXPECT_STREQ(top->GetAttribs()[0]->name(), "udf_surface_type");
    EXPECT_EQ(dynamic_cast<udf_dts&>(*top->GetAttribs()[1]).value(), 4);
    const std::vector<std::string> arcKinds = Names(g.GetArcs()[1]->GetAttribs());
    EXPECT_EQ(arcKinds, (std::vector<std::string>{"udf_convexity", "udf_angle", "udf_arc_length"}));
    // The opposite planes are coaxial, each holding the relation; the cylinder is related to none.
    ASSERT_EQ(top->GetRelations().size(), 1u);
    ASSERT_EQ(bottom->GetRelations().size(), 1u);
    EXPECT_TRUE(wall->GetRelations().empty());
    // Each node has its own relation object, with itself as first parent, so the pair appears here
    // the other way round.
    EXPECT_EQ(bottom->GetRelations()[0]->parent1(), bottom);
    EXPECT_EQ(bottom->GetRelations()[0]->parent2(), top);

    // Category 7 touches the DTS kinds 3 and 7 only; category 4 all of them.
    g.SetCategoryLevel(7, 3, 0.5);
    for (const auto& a : top->GetAttribs()) {
        // Each node kind is integer valued, so the cast must succeed for all 13 attributes.
        const auto* v = dynamic_cast<const udf_value_attrib<udf_node, int>*>(a.get());
        ASSERT_TRUE(v);
        // The category test limits the comparison of kind numbers to the DTS kinds.
        const bool touched = a->is_in_category(4) && (a->kind_number() == 3 || a->kind_number() == 7);
        // Touched kinds must show level 3 together with tolerance 0.5, so the level has to be
        // applied after the tolerance, which would otherwise reset it to 0.
        EXPECT_EQ(v->level(), touched ? 3 : 1) << a->name();
        EXPECT_EQ(v->tolerance(), touched ? 0.5 : 0.0) << a->name();
    }
    // A level of -1 switches the relation off: it now holds even for top and wall, a plane and a
    // cylinder that it cannot measure, and even when level 1 is asked for.
    g.SetCategoryLevel(2, -1, -1);
    EXPECT_TRUE(top->GetRelations()[0]->holds_at_level(*top, *wall, 1));
}

}  // namespace
