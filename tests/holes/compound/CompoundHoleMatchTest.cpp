#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "HandChains.h"
#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/MDLMessage.h"
#include "featuremodel/AqvProgress.h"
#include "holes/compound/CompoundHoleShapeTests.h"
#include "holes/compound/QVCompoundHole.h"
#include "holes/compound/QVCompoundHoleTemplate.h"
#include "holes/compound/WQHoleInfoInterface.h"

namespace {

const double kDeg = 3.14159265358979 / 180.0;

// The hole mapper's template list, released with the object.
struct MapperTemplates {
    MapperTemplates() { AddHoleMapperCompoundHoleTemplates(&list); }
    ~MapperTemplates() { aqv_free_compound_hole_templates(&list); }
    AQV_Lin_List* list = nullptr;
};

struct Matches {
    ~Matches() { aqv_free_compound_hole_matches(list); }
    QVCompoundHole* At(int i) const { return static_cast<QVCompoundHole*>((*list)[i]); }
    AQV_Lin_List* list = nullptr;
};

struct MatchCase {
    const char* what;
    std::vector<HandSegment> segments;
    const char* name;
    std::map<std::string, double> values;
};

QVHoleChain* MakeFrom(HandChains& chains, const std::vector<HandSegment>& segments) {
    switch (segments.size()) {
        case 1: return chains.Make({segments[0]});
        case 2: return chains.Make({segments[0], segments[1]});
        case 3: return chains.Make({segments[0], segments[1], segments[2]});
        default: return chains.Make({segments[0], segments[1], segments[2], segments[3]});
    }
}

}  // namespace

// Each kind of hole the hole mapper knows, read from its opening downwards, is matched by the
// template of its name and gets the named values of its shape.
TEST(CompoundHoleMatch, MapperTemplatesNameEachHoleKindAndFillItsValues) {
    const std::vector<MatchCase> cases = {
        {"counterbore", {Cyl(6, 4), Cyl(3, 10, 2, 1)}, "HOLECTRBORE", {{"BD", 12}, {"BT", 4}, {"HD", 6}, {"HT", 10}}},
        {"counterbore with drill point",
         {Cyl(6, 4), Cyl(3, 10), Cone(3, 0, 1.7, 59 * kDeg, 2, 1)},
         "HOLECTRBORE",
         {{"BD", 12}, {"BT", 4}, {"HD", 6}, {"HT", 10}, {"AT", 1.7}, {"AA", 59 * kDeg}}},
        {"countersink", {Cone(5, 3, 2, 45 * kDeg), Cyl(3, 10)}, "HOLECTRSUNK", {{"CD", 10}, {"CT", 2}, {"HD", 6}, {"HT", 10}}},
        {"countersink with drill point",
         {Cone(5, 3, 2, 45 * kDeg), Cyl(3, 10), Cone(3, 0, 1.7, 59 * kDeg, 2, 1)},
         "HOLECTRSUNK",
         {{"CD", 10}, {"CT", 2}, {"HD", 6}, {"HT", 10}, {"AT", 1.7}, {"AA", 59 * kDeg}}},
        {"counterdrill", {Cyl(3, 5), Cone(3, 2, 1, 45 * kDeg), Cyl(2, 8)}, "HOLECTRDRILL", {{"DD", 6}, {"DT", 5}, {"HD", 4}, {"HT", 8}}},
        {"counterdrill with drill point",
         {Cyl(3, 5), Cone(3, 2, 1, 45 * kDeg), Cyl(2, 8), Cone(2, 0, 1.2, 59 * kDeg, 2, 1)},
         "HOLECTRDRILL",
         {{"DD", 6}, {"DT", 5}, {"HD", 4}, {"HT", 8}, {"AT", 1.2}, {"AA", 59 * kDeg}}},
        {"drilled hole with point", {Cyl(2.5, 9), Cone(2.5, 0, 1.5, 59 * kDeg, 2, 1)}, "SIMPLEHOLE",
         {{"HD", 5}, {"HT", 9}, {"AT", 1.5}, {"AA", 59 * kDeg}}},
        {"plain cylinder", {Cyl(2.5, 9)}, "SIMPLEHOLE", {{"HD", 5}, {"HT", 9}}},
        {"taper", {Cone(4, 3, 10, 5 * kDeg)}, "TAPERHOLE", {{"HD", 8}, {"HT", 10}, {"BA", 5 * kDeg}}},
        {"taper with drill point",
         {Cone(4, 3, 10, 5 * kDeg), Cone(3, 0, 1.8, 59 * kDeg, 2, 1)},
         "TAPERHOLE",
         {{"HD", 8}, {"HT", 10}, {"BA", 5 * kDeg}, {"AA", 118 * kDeg}, {"AT", 1.8}}},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        HandChains chains;
        MakeFrom(chains, c.segments);
        MapperTemplates templates;
        Matches matches;
        ASSERT_EQ(aqv_match_compound_holes(chains.Chains(), QVVector(), &matches.list, templates.list), 1);
        QVCompoundHole* match = matches.At(0);
        EXPECT_STREQ(match->GetName(), c.name);
        EXPECT_EQ(match->GetSegmentCount(), static_cast<int>(c.segments.size()));
        for (const auto& [key, value] : c.values) {
            EXPECT_TRUE(match->HasValue(key.c_str())) << key;
            EXPECT_NEAR(match->GetNumber(key.c_str()), value, 1e-12) << key;
        }
        int written = 0;
        for (QVCompoundHoleParam* node = match->GetParams(); node; node = node->GetNext()) ++written;
        EXPECT_EQ(written, static_cast<int>(c.values.size()));
    }
}

// Shapes whose sizes do not make the hole kind their codes suggest are left without a match.
TEST(CompoundHoleMatch, SizesThatBreakAKindLeaveTheChainUnmatched) {
    const std::vector<std::pair<const char*, std::vector<HandSegment>>> cases = {
        {"bore step below the tolerance", {Cyl(3.00005, 4), Cyl(3, 10)}},
        {"bore over the size limit", {Cyl(50.001, 4), Cyl(3, 10)}},
        {"countersink cone missing the cylinder", {Cone(5, 3.0002, 2, 45 * kDeg), Cyl(3, 10)}},
        {"widening single cone", {Cone(3, 4, 10, 5 * kDeg)}},
        {"drill point wider than its hole", {Cyl(2.5, 9), Cone(2.7, 0, 1.5, 59 * kDeg, 2, 1)}},
        {"four cylinders", {Cyl(6, 4), Cyl(3, 10), Cyl(2, 3), Cyl(1, 3)}},
    };
    for (const auto& [what, segments] : cases) {
        SCOPED_TRACE(what);
        HandChains chains;
        MakeFrom(chains, segments);
        MapperTemplates templates;
        Matches matches;
        EXPECT_EQ(aqv_match_compound_holes(chains.Chains(), QVVector(), &matches.list, templates.list), 0);
        ASSERT_NE(matches.list, nullptr);
        EXPECT_EQ(matches.list->num_entry(), 0);
    }
}

// The limits of the tests lie at the tolerance: inside they accept, just outside they reject.
TEST(CompoundHoleMatch, ToleranceBandsOfTheShapeTests) {
    struct Band {
        const char* what;
        std::vector<HandSegment> segments;
        int kind;
        int accepted;
    };
    const std::vector<Band> bands = {
        {"countersink meets within R", {Cone(5, 3.00009, 2, 45 * kDeg), Cyl(3, 10)}, 11, 1},
        {"countersink misses by 2R", {Cone(5, 3.0002, 2, 45 * kDeg), Cyl(3, 10)}, 11, 0},
        {"60 degree countersink", {Cone(5, 3, 2, 30 * kDeg), Cyl(3, 10)}, 11, 1},
        {"90 degree countersink", {Cone(5, 3, 2, 45 * kDeg), Cyl(3, 10)}, 11, 1},
        {"bore radius just inside the limit", {Cyl(50.00005, 4), Cyl(3, 10)}, 10, 1},
        {"bore radius over the limit", {Cyl(50.001, 4), Cyl(3, 10)}, 10, 0},
        {"hole radius over the limit", {Cyl(60, 4), Cyl(50.001, 10)}, 10, 0},
        {"drill point of any angle", {Cone(5, 3, 2, 45 * kDeg), Cyl(3, 10), Cone(3, 0, 9, 10 * kDeg, 2, 1)}, 9, 1},
        {"drill point narrower than the hole", {Cone(5, 3, 2, 45 * kDeg), Cyl(3, 10), Cone(2.5, 0, 9, 10 * kDeg)}, 9, 0},
        {"too few holes", {Cyl(6, 4)}, 10, 0},
    };
    for (const Band& band : bands) {
        SCOPED_TRACE(band.what);
        HandChains chains;
        QVHoleChain* chain = MakeFrom(chains, band.segments);
        WQWhlInfoInterface info(&chains.Chains());
        AQV_Lin_List holes;
        for (int i = 0; i < chain->GetHoleCount(); ++i) holes.push(chain->GetHoles()[i]);
        QVHoleShapeTest test = nullptr;
        QVHoleParameterFiller filler = nullptr;
        ASSERT_EQ(CompoundHoleTemplateCallbacks(band.kind, &test, &filler), 1);
        EXPECT_EQ(test(&info, &holes, QVVector(0, 0, -1), nullptr), band.accepted);
        EXPECT_EQ(test(nullptr, &holes, QVVector(0, 0, -1), nullptr), 0);
    }
}

// A kind's filler writes nothing and answers 0 when the last segment it reads cannot be read;
// kind 6 has no drill point and writes no bottom depth.
TEST(CompoundHoleMatch, FillersWriteOnlyWhatTheirShapeHas) {
    HandChains chains;
    QVHoleChain* chain = chains.Make({Cyl(3, 5), Cone(3, 2, 1, 45 * kDeg), Cyl(2, 8)});
    WQWhlInfoInterface info(&chains.Chains());
    AQV_Lin_List holes;
    for (int i = 0; i < 3; ++i) holes.push(chain->GetHoles()[i]);
    QVCompoundHole full("HOLECTRDRILL", holes, QVVector(0, 0, -1));
    EXPECT_EQ(CompoundHoleFiller6(&info, &full, nullptr), 1);
    EXPECT_FALSE(full.HasValue("AT"));
    EXPECT_NEAR(full.GetNumber("DD"), 6, 1e-12);

    // Only the last read of a kind's order decides: kind 6 reads segments 2, 0, 1.
    QVCompoundHole withoutLast("HOLECTRDRILL", holes, QVVector(0, 0, -1));
    withoutLast.SetSegmentCount(1);
    EXPECT_EQ(CompoundHoleFiller6(&info, &withoutLast, nullptr), 0);  // segment 1 is missing
    EXPECT_EQ(withoutLast.GetParams(), nullptr);
    QVCompoundHole withoutFirstRead("HOLECTRDRILL", holes, QVVector(0, 0, -1));
    withoutFirstRead.SetSegmentCount(2);
    EXPECT_EQ(CompoundHoleFiller6(&info, &withoutFirstRead, nullptr), 1);
    EXPECT_EQ(withoutFirstRead.GetNumber("HD"), 0.0);  // segment 2 read as zeros
    EXPECT_NEAR(withoutFirstRead.GetNumber("DD"), 6, 1e-12);
}

// With no template the run says so through the kernel layer's message hook and answers 0; an
// empty chain list with templates answers 1 and makes nothing.
TEST(CompoundHoleMatch, EmptyTemplateListIsReportedThroughTheMessageHook) {
    static std::vector<std::string> heard;
    heard.clear();
    SetMessageHook(
        [](int code, void* data) {
            if (code == MIL_MESSAGE_FAILURE_TEXT) heard.emplace_back(static_cast<const char*>(data));
            return 1;
        },
        nullptr);
    HandChains chains;
    chains.Make({Cyl(6, 4), Cyl(3, 10)});
    WQWhlInfoInterface info(&chains.Chains());
    AQV_Lin_List empty;
    AQV_Lin_List results;
    EXPECT_EQ(MatchCompoundHoles(&info, QVVector(), &empty, &results), 0);
    EXPECT_EQ(MatchCompoundHoles(nullptr, QVVector(), &empty, &results), 0);
    SetMessageHook(nullptr, nullptr);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], "No compound hole template available\n");

    MapperTemplates templates;
    AQVList<QVHoleChain*> none;
    WQWhlInfoInterface nothing(&none);
    EXPECT_EQ(MatchCompoundHoles(&nothing, QVVector(), templates.list, &results), 1);
    EXPECT_EQ(results.num_entry(), 0);
}

// A through chain that only matches from its far end is read backwards: the record lists the
// holes from the far end and carries the negated direction. A given direction turns that off.
TEST(CompoundHoleMatch, ReversibleChainsAreAlsoReadFromTheirOtherEnd) {
    HandChains chains;
    // A counterbore drilled from below: read downwards the hole is entered at the narrow end.
    QVHoleChain* chain = chains.Make({Cyl(3, 10), Cyl(6, 4)}, 3);
    MapperTemplates templates;
    {
        WQWhlInfoInterface info(&chains.Chains());
        AQV_Lin_List results;
        ASSERT_EQ(MatchCompoundHoles(&info, QVVector(), templates.list, &results), 1);
        ASSERT_EQ(results.num_entry(), 1);
        auto* match = static_cast<QVCompoundHole*>(results[0]);
        EXPECT_STREQ(match->GetName(), "HOLECTRBORE");
        EXPECT_EQ(match->GetHoles()[0], chain->GetHoles()[1]);
        EXPECT_EQ(match->GetHoles()[1], chain->GetHoles()[0]);
        EXPECT_TRUE(match->GetDirection() == QVVector(0, 0, 1));
        EXPECT_NEAR(match->GetNumber("BD"), 12, 1e-12);
        delete match;
    }
    {
        WQWhlInfoInterface info(&chains.Chains());
        AQV_Lin_List results;
        ASSERT_EQ(MatchCompoundHoles(&info, QVVector(0, 0, -1), templates.list, &results), 1);
        EXPECT_EQ(results.num_entry(), 0);
    }
    chain->SetChainType(1);  // blind: not reversible
    {
        WQWhlInfoInterface info(&chains.Chains());
        AQV_Lin_List results;
        ASSERT_EQ(MatchCompoundHoles(&info, QVVector(), templates.list, &results), 1);
        EXPECT_EQ(results.num_entry(), 0);
    }
}

namespace {

int g_firstSawHoles = -1;
int g_secondSawHoles = -1;

int RejectingTest(WQHoleInfoInterface*, AQV_Lin_List* holes, const QVVector&, QVCompoundHoleTemplate*) {
    g_firstSawHoles = holes->num_entry();
    return 0;
}

int AcceptingTest(WQHoleInfoInterface*, AQV_Lin_List* holes, const QVVector&, QVCompoundHoleTemplate*) {
    g_secondSawHoles = holes->num_entry();
    return 1;
}

}  // namespace

// Candidates are tried in list order; the first acceptance wins, a rejection leaves the next
// candidate all holes of the reading.
TEST(CompoundHoleMatch, CandidatesAreTriedInListOrder) {
    const char* codes[] = {"CYL", "CYL"};
    AQV_Lin_List* list = new AQV_Lin_List();
    list->push(new QVCompoundHoleTemplate("FIRST", codes, 2, RejectingTest, nullptr, 0));
    list->push(new QVCompoundHoleTemplate("SECOND", codes, 2, AcceptingTest, nullptr, 0));
    list->push(new QVCompoundHoleTemplate("THIRD", codes, 2, AcceptingTest, nullptr, 0));
    HandChains chains;
    chains.Make({Cyl(6, 4), Cyl(3, 10)});
    Matches matches;
    EXPECT_EQ(aqv_match_compound_holes(chains.Chains(), QVVector(), &matches.list, list), 1);
    EXPECT_STREQ(matches.At(0)->GetName(), "SECOND");
    EXPECT_EQ(g_firstSawHoles, 2);
    EXPECT_EQ(g_secondSawHoles, 2);
    aqv_free_compound_hole_templates(&list);
}

// A template taught by example holds signed codes (entry sign, shape, exit sign per hole); such a
// chain matches in the signed pass, and an open template's record counts its triplets.
TEST(CompoundHoleMatch, SignedTemplatesMatchInTheSignedPass) {
    HandChains chains;
    chains.Make({Cyl(6, 4, 2, 1), Cyl(3, 10, 2, 1)});
    const char* exact[] = {"+", "CYL", "-", "+", "CYL", "-"};
    const char* open[] = {"+", "CYL", "-"};
    struct Case {
        const char** codes;
        int count;
        int open;
        int segments;
    };
    for (const Case& c : {Case{exact, 6, 0, 2}, Case{open, 3, 1, 1}}) {
        AQV_Lin_List* list = new AQV_Lin_List();
        ASSERT_EQ(aqv_add_compound_hole_template(&list, "TAUGHT", c.codes, c.count, nullptr, nullptr, c.open), 1);
        Matches matches;
        EXPECT_EQ(aqv_match_compound_holes(chains.Chains(), QVVector(), &matches.list, list), 1);
        ASSERT_NE(matches.list, nullptr);
        EXPECT_STREQ(matches.At(0)->GetName(), "TAUGHT");
        EXPECT_EQ(matches.At(0)->GetHoles().num_entry(), 2);  // the signed pass keeps all holes
        EXPECT_EQ(matches.At(0)->GetSegmentCount(), c.segments);
        aqv_free_compound_hole_templates(&list);
    }
}

// The simple and taper hole fillers report progress code 6; the filler's answer is ignored.
TEST(CompoundHoleMatch, ApplicationFillersReportProgressSix) {
    static std::vector<int> events;
    events.clear();
    aqv_set_progress_callback([](CMfgProgressRecord* record) {
        events.push_back(record->GetEvent());
        return 0;
    });
    HandChains chains;
    chains.Make({Cyl(2.5, 9)});
    MapperTemplates templates;
    Matches matches;
    EXPECT_EQ(aqv_match_compound_holes(chains.Chains(), QVVector(), &matches.list, templates.list), 1);
    aqv_set_progress_callback(nullptr);
    aqv_set_continue_flag(1);
    EXPECT_EQ(events, std::vector<int>{6});
    EXPECT_STREQ(matches.At(0)->GetName(), "SIMPLEHOLE");
}

namespace {

TEST(CompoundHoleMatchText, OneLineWithTheIdsAndTheValuesNewestFirst) {
    int a = 0, b = 0;
    AQV_Lin_List two;
    two.add(&a);
    two.add(&b);
    const AQV_Lin_List none;
    QVCompoundHole bore("HOLECTRBORE", two, QVVector(0, 0, 1));
    bore.SetChainNumber(7);
    bore.AddNumber("HD", 10.0);
    bore.AddNumber("HT", 2.5);
    EXPECT_EQ(bore.GetText(), "4#Name#HOLECTRBORE#Basic Feature Ids# 7  7  #HT#2.500000#HD#10.000000");

    // Without values the pair count is 2 and the line ends with the ids; without holes the ids are
    // one blank.
    QVCompoundHole bare("SIMPLEHOLE", none, QVVector(0, 0, 1));
    EXPECT_EQ(bare.GetText(), "2#Name#SIMPLEHOLE#Basic Feature Ids# ");

    // Integer values of kinds 0 and 1 read alike; a text value stands as it is.
    QVCompoundHole typed("TAPPED", two, QVVector(1, 0, 0));
    typed.SetChainNumber(3);
    QVCompoundHoleValue v;
    v.kind = 0;
    v.intValue = 4;
    typed.AddValue("N0", v);
    v.kind = 1;
    typed.AddValue("N1", v);
    v.kind = 3;
    v.text = "M6";
    typed.AddValue("TH", v);
    EXPECT_EQ(typed.GetText(), "5#Name#TAPPED#Basic Feature Ids# 3  3  #TH#M6#N1#4#N0#4");
}

} // namespace
