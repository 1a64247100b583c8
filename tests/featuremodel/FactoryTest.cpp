/*
 * Drives the factory through its type codes, then checks the holes, hole chains and information
 * records that go with the features it makes. A code and an optional name go in, and the tests
 * read back the type, category, accessor family and starting values; a code the factory does not
 * make gives null. The caller owns a made feature, so tests hold it in a unique_ptr. An
 * information record stays attached to the feature it was made for and is not deleted by the
 * tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "featuremodel/CMfgCompoundHole.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgFeatureInfo.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgGenericMillingFeature.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgHoleGrooveFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgPerimeterFeature.h"
#include "featuremodel/CMfgSweepFeature.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/QVHoleRecords.h"

namespace {

TEST(Factory, MadeCodesAnswerTheirTypeAndStartUncategorised) {
    CMfgFeatureFactory factory;
    for (int code : {1, 2, 9, 11, 12, 13, 14, 15, 16, 40, 55}) {
        std::unique_ptr<CMfgFeature> f(factory.CreateFeature(code, "T"));
        ASSERT_NE(f, nullptr) << code;
        EXPECT_EQ(f->GetType(), code);
        EXPECT_EQ(f->GetCategory(), 8);
        AQVList<int> faces;
        f->GetFaces(faces);
        EXPECT_EQ(faces.GetCount(), 0);
    }
    // These give null, the ones between valid codes as well as those outside the range. Type 29,
    // which the container tests use for a block, is among them.
    for (int code : {-1, 0, 3, 10, 17, 18, 21, 29, 35, 36, 41, 42, 47, 50, 54, 58, 1000})
        EXPECT_EQ(factory.CreateFeature(code, nullptr), nullptr) << code;
}

// Which accessor family a made object must offer.
enum class Family { Hole, HoleChain, Milling, Turn, Fillet, CflChain, Edge, Generic, HoleGroove, Perimeter, OpenProfile };

// A dynamic_cast also accepts derived classes, so this tells whether an object offers a family's
// accessors, not its exact class. Code 5, for instance, makes a C-axis feature and passes as
// Milling. Tests read a false as the wrong class, so a new family needs its own case.
bool IsOfFamily(CMfgFeature* f, Family family) {
    switch (family) {
        case Family::Hole: return dynamic_cast<CMfgHoleFeature*>(f) != nullptr;
        case Family::HoleChain: return dynamic_cast<CMfgHoleChain*>(f) != nullptr;
        case Family::Milling: return dynamic_cast<CMfgMillingFeature*>(f) != nullptr;
        case Family::Turn: return dynamic_cast<CMfgTurnFeature*>(f) != nullptr;
        case Family::Fillet: return dynamic_cast<CMfgFilletFeature*>(f) != nullptr;
        case Family::CflChain: return dynamic_cast<CMfgCflChain*>(f) != nullptr;
        case Family::Edge: return dynamic_cast<CMfgEdgeFeature*>(f) != nullptr;
        case Family::Generic: return dynamic_cast<CMfgGenericMillingFeature*>(f) != nullptr;
        case Family::HoleGroove: return dynamic_cast<CMfgHoleGrooveFeature*>(f) != nullptr;
        case Family::Perimeter: return dynamic_cast<CMfgPerimeterFeature*>(f) != nullptr;
        case Family::OpenProfile: return dynamic_cast<CMfgOpenProfileFeature*>(f) != nullptr;
    }
    return false;
}

TEST(Factory, EveryCodeOfTheTableMakesItsClass) {
    // The code goes in and the other three are expected back. Type equals code in each row except
    // 39, which comes back as type 9. The category is 8 except for codes 45, 56 and 57, which
    // start in 10, 11 and 12.
    struct Case {
        int code, type, category;
        Family family;
    };
    const Case cases[] = {
        {1, 1, 8, Family::Hole},        {2, 2, 8, Family::HoleChain},   {4, 4, 8, Family::Milling},
        {5, 5, 8, Family::Milling},     {6, 6, 8, Family::Milling},     {7, 7, 8, Family::Milling},
        {8, 8, 8, Family::Milling},     {9, 9, 8, Family::Fillet},      {11, 11, 8, Family::HoleChain},
        {12, 12, 8, Family::HoleChain}, {13, 13, 8, Family::HoleChain}, {14, 14, 8, Family::HoleChain},
        {15, 15, 8, Family::HoleChain}, {16, 16, 8, Family::HoleChain}, {19, 19, 8, Family::Turn},
        {20, 20, 8, Family::Turn},      {22, 22, 8, Family::Turn},      {23, 23, 8, Family::Turn},
        {24, 24, 8, Family::Turn},      {25, 25, 8, Family::Turn},      {26, 26, 8, Family::Turn},
        {27, 27, 8, Family::Turn},      {28, 28, 8, Family::Milling},   {30, 30, 8, Family::Turn},
        {31, 31, 8, Family::Turn},      {32, 32, 8, Family::Turn},      {33, 33, 8, Family::Turn},
        {34, 34, 8, Family::Turn},      {39, 9, 8, Family::Fillet},     {40, 40, 8, Family::CflChain},
        {43, 43, 8, Family::Milling},   {44, 44, 8, Family::Milling},   {45, 45, 10, Family::Edge},
        {46, 46, 8, Family::Generic},   {55, 55, 8, Family::HoleGroove}, {56, 56, 11, Family::Perimeter},
        {57, 57, 12, Family::OpenProfile},
    };
    CMfgFeatureFactory factory;
    // Counts the rows that were really made. The total is compared with 37 after the loop, so a
    // row dropped by accident fails the test, and adding one means raising that number.
    int made = 0;
    for (const Case& c : cases) {
        std::unique_ptr<CMfgFeature> f(factory.CreateFeature(c.code, "N"));
        ASSERT_NE(f, nullptr) << c.code;
        ++made;
        EXPECT_EQ(f->GetType(), c.type) << c.code;
        EXPECT_EQ(f->GetCategory(), c.category) << c.code;
        EXPECT_TRUE(IsOfFamily(f.get(), c.family)) << c.code;
        EXPECT_EQ(f->GetScaleFactor(), 1.0) << c.code;
        AQVList<int> faces;
        f->GetFaces(faces);
        EXPECT_EQ(faces.GetCount(), 0) << c.code;
        // The checks on starting values run only where the cast succeeds; features of other
        // families skip them.
        if (CMfgMillingFeature* m = dynamic_cast<CMfgMillingFeature*>(f.get())) {
            EXPECT_EQ(m->GetSubType(), 2) << c.code;
            EXPECT_EQ(m->GetDraftType(), 1) << c.code;
            // Code 5 is the one milling code that starts with machining type 3; the others start
            // with 0.
            EXPECT_EQ(m->GetMachiningType(), c.code == 5 ? 3 : 0) << c.code;
            ASSERT_NE(m->GetExtraBodies(), nullptr);
        }
        if (CMfgTurnFeature* t = dynamic_cast<CMfgTurnFeature*>(f.get())) {
            // Filled with nines so that a GetDirection that returned 1 without writing the axis
            // would be noticed.
            double axis[3] = {9, 9, 9};
            EXPECT_EQ(t->GetDirection(axis), 1);
            EXPECT_EQ(axis[0], 0.0);
            EXPECT_EQ(t->GetFeatureLocation(), 0);
        }
    }
    EXPECT_EQ(made, 37);
    std::unique_ptr<CMfgFeature> caxis(factory.CreateFeature(5, nullptr));
    // The static_cast relies on code 5 making exactly this class, as the factory does.
    EXPECT_EQ(static_cast<CMfgCAxisFeature*>(caxis.get())->GetCAxisKind(), 0);
    // The comparison is exact, so the blank at the end of the label is part of what is expected.
    EXPECT_STREQ(GetMillingFeatureLabel(caxis.get()), "CAxis Island ");
}

// The name is null for each of these codes, so creation must not depend on one being given.
TEST(Factory, PerimeterOpenProfileAndChamferCodes) {
    CMfgFeatureFactory factory;
    for (int code : {56, 57}) {
        std::unique_ptr<CMfgFeature> f(factory.CreateFeature(code, nullptr));
        ASSERT_NE(f, nullptr) << code;
        EXPECT_EQ(f->GetType(), code);
    }
    std::unique_ptr<CMfgFeature> f(factory.CreateFeature(39, nullptr));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetType(), 9);
}

TEST(Factory, UserCompoundHoleKeepsItsOwnName) {
    char name[] = "MYHOLE";
    CMfgFeatureFactory factory;
    std::unique_ptr<CMfgFeature> f(factory.CreateFeature(16, name));
    // Overwriting the caller's buffer shows that the hole holds a copy of the name. The
    // replacement has six characters like the original, so it fits the array with its terminator.
    std::strcpy(name, "xxxxxx");
    auto* hole = dynamic_cast<CMfgUserDefinedCompoundHole*>(f.get());
    ASSERT_NE(hole, nullptr);
    EXPECT_STREQ(hole->GetName(), "MYHOLE");
    std::unique_ptr<CMfgFeature> plain(factory.CreateFeature(1, "ignored"));
    EXPECT_EQ(plain->GetType(), 1);
}

TEST(Factory, FeatureInfoByCategory) {
    CMfgFeatureFactory factory;
    EXPECT_EQ(factory.CreateFeatureInfo(nullptr), nullptr);
    // The feature is made from code 2 in each round, so only the category decides the record: 0
    // gives a drilling record, 1 and 2 a milling one. For 5 and 8 both casts must fail, which a
    // null and a record of another kind would both satisfy.
    struct Case {
        int category;
        bool drilling, milling;
    } cases[] = {{0, true, false}, {1, false, true}, {2, false, true}, {5, false, false}, {8, false, false}};
    for (const Case& c : cases) {
        std::unique_ptr<CMfgFeature> f(factory.CreateFeature(2, nullptr));
        f->SetCategory(c.category);
        CMfgFeatureInfo* info = factory.CreateFeatureInfo(f.get());
        // The feature gives back the same pointer, so it keeps the record and the test must not
        // delete it.
        EXPECT_EQ(f->GetFeatureInfo(), info);
        EXPECT_EQ(dynamic_cast<CMfgDrillingFeatureInfo*>(info) != nullptr, c.drilling) << c.category;
        EXPECT_EQ(dynamic_cast<CMfgMillingFeatureInfo*>(info) != nullptr, c.milling) << c.category;
    }
}

TEST(CompoundHole, BottomAngleDefaultAndScaling) {
    CMfgCounterBoreHole bore;
    EXPECT_EQ(bore.GetBottomAngle(), 0.0);
    // Either zero stands for no angle given and is replaced on setting; a negative zero compares
    // equal to zero and takes the same path. Before any call the getter still answers 0.0.
    for (double given : {0.0, -0.0}) {
        bore.SetBottomAngle(given);
        // The comparison is exact, so the stored value has to be this rounded literal and not pi
        // at full double precision.
        EXPECT_EQ(bore.GetBottomAngle(), 3.1415926535898);
    }
    bore.SetBottomAngle(0.5);
    EXPECT_EQ(bore.GetBottomAngle(), 0.5);

    CMfgCounterDrillHole drill;
    drill.SetHoleDiameter(10);
    drill.SetBottomAngle(2.0);
    drill.SetSinkAngle(1.5);
    drill.SetSinkDepth(3);
    drill.SetScaleFactor(2.0);
    // Setting the factor changes nothing by itself; this call applies it. Lengths are multiplied,
    // 10 to 20 and 3 to 6, while both angles keep their values, since scaling a shape does not
    // change its angles.
    drill.ScaleParameters();
    EXPECT_EQ(drill.GetHoleDiameter(), 20);
    EXPECT_EQ(drill.GetSinkDepth(), 6);
    EXPECT_EQ(drill.GetBottomAngle(), 2.0);
    EXPECT_EQ(drill.GetSinkAngle(), 1.5);

    CMfgTaperHole taper;
    taper.SetDiameter(1);
    taper.SetDepth(2);
    taper.SetBottomDepth(3);
    taper.SetTaperAngle(0.1);
    taper.SetScaleFactor(2.0);
    taper.ScaleParameters();
    EXPECT_EQ(taper.GetDiameter(), 2);
    EXPECT_EQ(taper.GetDepth(), 4);
    EXPECT_EQ(taper.GetBottomDepth(), 6);
    EXPECT_EQ(taper.GetTaperAngle(), 0.1);
}

TEST(CompoundHole, SimpleHoleDirectionOnlyWithOneSegment) {
    // Builds a segment whose axis has an x component of 1. The parameter block is attached before
    // the record is handed to the feature, since the direction is read from there.
    auto segment = []() {
        CMfgHoleFeature* f = new CMfgHoleFeature;
        QVHoleFeature* hole = new QVHoleFeature;
        hole->param = new QVHoleParam;
        hole->param->axis[0] = 1.0;
        f->SetHoleFeature(hole);
        return f;
    };
    CMfgSimpleHole simple;
    CMfgPtrList one;
    one.AddTail(segment());
    simple.AddHoleFeatures(one);
    double dir[3] = {0, 0, 0};
    EXPECT_EQ(simple.GetDirection(dir), 1);
    EXPECT_EQ(dir[0], 1.0);
    CMfgPtrList more;
    more.AddTail(segment());
    // The second call adds to the first, so the hole now has two segments and no longer answers
    // with a direction.
    simple.AddHoleFeatures(more);
    double untouched[3] = {5, 5, 5};
    EXPECT_EQ(simple.GetDirection(untouched), 0);
    EXPECT_EQ(untouched[0], 5.0);
    CMfgCounterSunkHole sunk;
    CMfgPtrList single;
    single.AddTail(segment());
    sunk.AddHoleFeatures(single);
    // A countersunk hole gives no direction even with a single segment, so the rule above belongs
    // to the simple hole only.
    EXPECT_EQ(sunk.GetDirection(untouched), 0);
}

TEST(FeatureInfo, PointsNamesAndFaceLists) {
    CMfgMillingFeatureInfo info(nullptr);
    info.SetName("pocket");
    EXPECT_STREQ(info.GetName(), "pocket");
    info.SetName("");
    EXPECT_EQ(info.GetName(), nullptr);
    const double pts[6] = {1, 2, 3, 4, 5, 6};
    info.SetPoints(2, pts);
    // A zero count and a null array are both ignored, so the two points stored before remain.
    info.SetPoints(0, pts);
    info.SetPoints(3, nullptr);
    const double* stored = nullptr;
    EXPECT_EQ(info.GetPoints(&stored), 2);
    // Points lie one after another as x, y, z, so index 5 is the z of the second point.
    EXPECT_EQ(stored[5], 6);
    AQVList<int> lists[2];
    lists[0].Append(7);
    lists[1].Append(8);
    lists[1].Append(9);
    info.SetFaceIdLists(2, lists);
    AQVList<int> out;
    out.Append(1);
    // Lists are numbered from 1, so 2 means the second one, holding 8 and 9. An index of 3 is past
    // the end and still empties the caller's list, and 0 is out of range too.
    EXPECT_EQ(info.GetFaceIdList(2, out), 2);
    EXPECT_EQ(info.GetFaceIdList(3, out), 0);
    EXPECT_EQ(out.GetCount(), 0);
    EXPECT_EQ(info.GetFaceIdList(0, out), 0);
}

// One segment is enough to show the index rule: segments count from 1, so 0 and 2 are refused and
// the output position keeps its nines. The two ends get different x values, 1 and 2, so the result
// tells which end was used.
TEST(FeatureInfo, ArcPointsNeedASegmentInRange) {
    CMfgHoleChain chain;
    QVHoleChain* recognized = new QVHoleChain;
    recognized->direction[2] = 1.0;
    chain.SetHoleChain(recognized);
    CMfgHoleFeature* seg = new CMfgHoleFeature;
    QVHoleFeature* hole = new QVHoleFeature;
    hole->param = new QVHoleParam;
    hole->param->end1Extreme = QVPosition(1, 0, 0);
    hole->param->end2Extreme = QVPosition(2, 0, 5);
    seg->SetHoleFeature(hole);
    CMfgPtrList list;
    list.AddTail(seg);
    chain.AddHoleFeatures(list);
    CMfgDrillingFeatureInfo info(&chain);
    QVPosition p(9, 9, 9), a, b;
    EXPECT_EQ(info.GetEnd1ArcPoints(0, p, a, b), 0);
    EXPECT_EQ(info.GetEnd1ArcPoints(2, p, a, b), 0);
    EXPECT_EQ(p.x(), 9.0);
    ASSERT_EQ(info.GetEnd1ArcPoints(1, p, a, b), 1);
    EXPECT_EQ(p.x(), 2.0);  // use-end-one off: end 2
    // std::cos takes radians, so the point is expected 10 radians round a circle of radius 2, at
    // an x of about -1.678.
    EXPECT_NEAR(a.x(), 2.0 * std::cos(10.0), 1e-9);
    info.SetUseEndOne(1);
    ASSERT_EQ(info.GetEnd1ArcPoints(1, p, a, b), 1);
    EXPECT_EQ(p.x(), 1.0);
    // With no feature behind it the record has no segment to look up, so index 1 fails as well.
    CMfgDrillingFeatureInfo orphan(nullptr);
    EXPECT_EQ(orphan.GetEnd2ArcPoints(1, p, a, b), 0);
}

}  // namespace
