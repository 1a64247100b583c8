#include <gtest/gtest.h>

#include <string>

#include "HandChains.h"
#include "featuremodel/CMfgCompoundHole.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "holes/compound/CompoundHoleMapping.h"
#include "holes/compound/QVCompoundHole.h"

namespace {

// Match records made by hand: one per chain, over all its holes, along its direction.
struct HandMatches {
    ~HandMatches() { aqv_free_compound_hole_matches(list); }
    QVCompoundHole* Add(const char* name, QVHoleChain* chain, int segments = -1, double dz = -1) {
        AQV_Lin_List holes;
        for (int i = 0; i < chain->GetHoleCount(); ++i) holes.push(chain->GetHoles()[i]);
        auto* record = new QVCompoundHole(name, holes, QVVector(0, 0, dz));
        if (segments >= 0) record->SetSegmentCount(segments);
        list->push(record);
        return record;
    }
    AQV_Lin_List* list = new AQV_Lin_List();
};

// The features made by a mapping run, deleted with the object (each owns its chain and holes).
struct MadeFeatures {
    ~MadeFeatures() {
        while (!made.IsEmpty()) delete static_cast<CMfgFeature*>(made.RemoveHead());
    }
    CMfgFeature* At(int i) {
        CMfgPtrList::POSITION pos = features.GetHeadPosition();
        CMfgFeature* feature = nullptr;
        for (int k = 0; pos && k <= i; ++k) feature = static_cast<CMfgFeature*>(features.GetNext(pos));
        return feature;
    }
    CMfgPtrList made, features;
    CMfgChainFeatureMap map;
    AQVList<QVHoleChain*> leftOver;
};

int MemberCount(CMfgFeature* feature) {
    CMfgPtrList members;
    static_cast<CMfgHoleChain*>(feature)->GetHoleFeatures(members);
    return members.GetCount();
}

}  // namespace

// The record's name alone chooses the feature class; an unknown name gives a user-defined compound
// hole carrying it, a name too long for the name field is cut instead of overrunning it.
TEST(CompoundHoleMapping, RecordNamesChooseTheFeature) {
    const std::string longName(40, 'Q');
    const std::vector<std::pair<std::string, int>> cases = {
        {"HOLECTRBORE", 11}, {"HOLECTRDRILL", 12}, {"HOLECTRSUNK", 13}, {"SIMPLEHOLE", 14},
        {"TAPERHOLE", 15},   {"USERHOLE", 16},     {"holectrbore", 16}, {longName, 16}};
    for (const auto& [name, type] : cases) {
        SCOPED_TRACE(name);
        HandChains chains;
        QVHoleChain* chain = chains.Make({Cyl(2, 4)});
        HandMatches matches;
        matches.Add(name.c_str(), chain);
        MadeFeatures out;
        ASSERT_EQ(MapCompoundHoles(out.made, chains.Chains(), 1, matches.list, out.features, out.map, out.leftOver), 1);
        chains.Release(chain);
        CMfgFeature* feature = out.At(0);
        ASSERT_NE(feature, nullptr);
        EXPECT_EQ(feature->GetType(), type);
        EXPECT_EQ(feature->GetCategory(), 0);
        EXPECT_EQ(static_cast<CMfgHoleChain*>(feature)->GetHoleChain(), chain);
        EXPECT_EQ(MemberCount(feature), 1);
        CMfgFeature* mapped = nullptr;
        EXPECT_EQ(out.map.Lookup(chain, mapped), 1);
        EXPECT_EQ(mapped, feature);
        if (type == 16) {
            const std::string expected = name.substr(0, kCompoundHoleNameField - 1);
            EXPECT_EQ(static_cast<CMfgUserDefinedCompoundHole*>(feature)->GetName(), expected);
        }
    }
}

// Named values become the dimensions of each class; bottom angles are doubled except on taper
// holes, and a missing angle stands for a flat bottom.
TEST(CompoundHoleMapping, NamedValuesBecomeDimensions) {
    HandChains chains;
    QVHoleChain* bore = chains.Make({Cyl(6, 4), Cyl(3, 10)});
    QVHoleChain* taper = chains.Make({Cone(4, 3, 10, 0.1)});
    QVHoleChain* simple = chains.Make({Cyl(2.5, 9)});
    QVHoleChain* sunk = chains.Make({Cone(5, 3, 2, 0.7), Cyl(3, 10)});
    HandMatches matches;
    QVCompoundHole* b = matches.Add("HOLECTRBORE", bore);
    for (auto [key, value] : {std::pair{"HD", 6.0}, {"HT", 10.0}, {"BD", 12.0}, {"BT", 4.0}, {"AA", 0.5}, {"AT", 1.5}})
        b->AddNumber(key, value);
    QVCompoundHole* t = matches.Add("TAPERHOLE", taper);
    for (auto [key, value] : {std::pair{"HD", 8.0}, {"HT", 10.0}, {"BA", 0.1}, {"AA", 0.5}}) t->AddNumber(key, value);
    QVCompoundHole* s = matches.Add("SIMPLEHOLE", simple);
    s->AddNumber("HD", 5.0);
    s->AddNumber("HT", 9.0);
    QVCompoundHole* k = matches.Add("HOLECTRSUNK", sunk);
    for (auto [key, value] : {std::pair{"CD", 10.0}, {"CT", 2.0}, {"HD", 6.0}, {"HT", 10.0}}) k->AddNumber(key, value);
    MadeFeatures out;
    MapCompoundHoles(out.made, chains.Chains(), 4, matches.list, out.features, out.map, out.leftOver);
    for (QVHoleChain* chain : {bore, taper, simple, sunk}) chains.Release(chain);

    auto* cb = static_cast<CMfgCounterBoreHole*>(out.At(0));
    EXPECT_EQ(cb->GetHoleDiameter(), 6.0);
    EXPECT_EQ(cb->GetHoleDepth(), 10.0);
    EXPECT_EQ(cb->GetBoreDiameter(), 12.0);
    EXPECT_EQ(cb->GetBoreDepth(), 4.0);
    EXPECT_EQ(cb->GetBottomAngle(), 1.0);
    EXPECT_EQ(cb->GetBottomDepth(), 1.5);
    EXPECT_EQ(MemberCount(cb), 2);

    auto* th = static_cast<CMfgTaperHole*>(out.At(1));
    EXPECT_EQ(th->GetDiameter(), 8.0);
    EXPECT_EQ(th->GetTaperAngle(), 0.1);
    EXPECT_EQ(th->GetBottomAngle(), 0.5);

    auto* sh = static_cast<CMfgSimpleHole*>(out.At(2));
    EXPECT_EQ(sh->GetHoleDiameter(), 5.0);
    EXPECT_EQ(sh->GetBottomAngle(), kMfgFlatBottomAngle);
    EXPECT_EQ(sh->GetBottomDepth(), 0.0);

    auto* cs = static_cast<CMfgCounterSunkHole*>(out.At(3));
    EXPECT_EQ(cs->GetSinkDiameter(), 10.0);
    EXPECT_EQ(cs->GetSinkDepth(), 2.0);
    EXPECT_NEAR(cs->GetSinkAngle(), 1.4, 1e-12);  // twice the first member's cone angle
}

// A counterdrill takes its sink from its second member; with a single member both are 0.
TEST(CompoundHoleMapping, CounterDrillSinkFromItsSecondMember) {
    HandChains chains;
    QVHoleChain* full = chains.Make({Cyl(3, 5), Cone(3, 2, 1, 0.6), Cyl(2, 8)});
    QVHoleChain* single = chains.Make({Cyl(3, 5)});
    HandMatches matches;
    matches.Add("HOLECTRDRILL", full);
    matches.Add("HOLECTRDRILL", single);
    MadeFeatures out;
    MapCompoundHoles(out.made, chains.Chains(), 2, matches.list, out.features, out.map, out.leftOver);
    chains.Release(full);
    chains.Release(single);
    auto* first = static_cast<CMfgCounterDrillHole*>(out.At(0));
    EXPECT_NEAR(first->GetSinkAngle(), 1.2, 1e-12);
    EXPECT_NEAR(first->GetSinkDepth(), 1.0, 1e-12);
    auto* second = static_cast<CMfgCounterDrillHole*>(out.At(1));
    EXPECT_EQ(second->GetSinkAngle(), 0.0);
    EXPECT_EQ(second->GetSinkDepth(), 0.0);
}

// A chain of type 2 is never mapped; it lands once on the left-over list.
TEST(CompoundHoleMapping, DoubleBlindChainsAreLeftOver) {
    HandChains chains;
    QVHoleChain* chain = chains.Make({Cyl(6, 4), Cyl(3, 10)}, 2);
    chains.Chains().Append(chain);
    HandMatches matches;
    matches.Add("HOLECTRBORE", chain);
    matches.Add("HOLECTRBORE", chain);
    MadeFeatures out;
    EXPECT_EQ(MapCompoundHoles(out.made, chains.Chains(), 2, matches.list, out.features, out.map, out.leftOver), 1);
    EXPECT_EQ(out.features.GetCount(), 0);
    ASSERT_EQ(out.leftOver.GetCount(), 1);
    EXPECT_EQ(out.leftOver[0], chain);
}

// A record that covers fewer segments than the chain has holes shortens the chain; when it was
// read against the chain's direction the chain is turned round first.
TEST(CompoundHoleMapping, ChainsAreTrimmedToTheirRecords) {
    HandChains chains;
    QVHoleChain* along = chains.Make({Cyl(6, 1), Cyl(5, 1), Cyl(4, 1), Cyl(3, 1)});
    QVHoleChain* against = chains.Make({Cyl(6, 1), Cyl(5, 1), Cyl(4, 1), Cyl(3, 1, 2, 1)});
    QVHoleChain* whole = chains.Make({Cyl(6, 1), Cyl(5, 1)});
    QVHoleFeature* a0 = along->GetHoles()[0];
    QVHoleFeature* a1 = along->GetHoles()[1];
    QVHoleFeature* b2 = against->GetHoles()[2];
    QVHoleFeature* b3 = against->GetHoles()[3];
    HandMatches matches;
    matches.Add("R", along, 2);
    matches.Add("R", against, 2, 1);
    matches.Add("R", whole, 2, 1);
    TrimChainsToMatches(chains.Chains(), matches.list);

    ASSERT_EQ(along->GetHoleCount(), 2);
    EXPECT_EQ(along->GetHoles()[0], a0);
    EXPECT_EQ(along->GetHoles()[1], a1);

    ASSERT_EQ(against->GetHoleCount(), 2);
    EXPECT_EQ(against->GetHoles()[0], b3);
    EXPECT_EQ(against->GetHoles()[1], b2);
    double d[3];
    against->GetDirection(d);
    EXPECT_EQ(d[2], 1.0);
    double axis[3];
    b3->GetHoleParam()->GetAxis(axis);
    EXPECT_EQ(axis[2], 1.0);
    EXPECT_EQ(b3->GetEnd2Type(), 1);  // its closed end is now where it is entered
    EXPECT_EQ(b3->GetEnd1Type(), 2);
    EXPECT_TRUE(against->GetOrigin() == QVPosition(0, 0, -4));

    // A record covering the whole chain leaves it, also its direction, as it was.
    whole->GetDirection(d);
    EXPECT_EQ(whole->GetHoleCount(), 2);
    EXPECT_EQ(d[2], -1.0);
}
