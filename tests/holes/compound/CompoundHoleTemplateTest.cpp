/*
 * Exercises the steps that lead up to a compound hole match and the records that come out of one.
 * Symbol names become integer codes, holes are read into sequences of those codes, and templates
 * whose codes fit a sequence become the candidates. The hole data reaches the sequence builders
 * through a WQWhlInfoInterface bound to hand-made chains. Candidate search takes its templates
 * from a shared current list, which has to be set before the search and cleared afterwards. Many
 * calls return newly made arrays or lists, so the tests also show what the caller must release and
 * what an answer of 0 or 1 really says.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HandChains.h"
#include "MIL/para/MDL/AqvNotification.h"
#include "holes/compound/CompoundHoleShapeTests.h"
#include "holes/compound/CompoundHoleTemplateFromFaces.h"
#include "holes/compound/QVCompoundHole.h"
#include "holes/compound/QVCompoundHoleTemplate.h"
#include "holes/compound/WQHoleInfoInterface.h"

namespace {

// Copies the codes by pointer and count into a vector, so that a whole sequence is compared at
// once and a failure prints both sides.
std::vector<int> CodesOf(const QVCompoundHoleTemplate* t) {
    return std::vector<int>(t->GetCodes(), t->GetCodes() + t->GetCodeCount());
}

// The names are copied, so the result stays usable after the list is released. Entries are cast
// without a check: the list must hold templates and nothing else.
std::vector<std::string> NamesOf(AQV_Lin_List* list) {
    std::vector<std::string> names;
    for (int i = 0; i < list->num_entry(); ++i) names.emplace_back(static_cast<QVCompoundHoleTemplate*>((*list)[i])->name);
    return names;
}

// Selection of candidates reads the current template list.
struct CurrentTemplates {
    // Set and reset are tied to a scope, so the shared setting does not leak into the next test
    // even when an assertion leaves the test early.
    explicit CurrentTemplates(AQV_Lin_List* list) { SetCurrentTemplateList(list); }
    ~CurrentTemplates() { SetCurrentTemplateList(nullptr); }
};

}  // namespace

TEST(CompoundHoleTemplate, SymbolNamesAndEndSigns) {
    // Names match whole and by case: "cyl" and "CYLX" get 1, the same answer as an empty or null
    // name. Code 1 therefore means "no such symbol" as well as the name UNDEFINED_SYMBOL itself.
    const std::vector<std::pair<const char*, int>> symbols = {
        {"EMPTY_STRING", 0}, {"UNDEFINED_SYMBOL", 1}, {"CYL", 2}, {"CONE", 3}, {"COND", 4}, {"CONI", 5},
        {"CONAPX", 6},       {"+", 7},                {"-", 8},   {"TOR", 1},  {"SPH", 1},  {"", 1},
        {"cyl", 1},          {"CYLX", 1},             {nullptr, 1}};
    for (const auto& [name, code] : symbols) EXPECT_EQ(GetSegmentSymbolCode(name), code) << (name ? name : "null");

    // The alphabet leaves out 0 and 1, the empty and the undefined symbol. The array belongs to
    // the caller.
    int count = 0;
    int* alphabet = GetSegmentAlphabet(&count);
    EXPECT_EQ(std::vector<int>(alphabet, alphabet + count), (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
    delete[] alphabet;

    // Codes 4 and 8 have no sign and answer like the out-of-range values -1 and 9, so an empty
    // sign does not show which of the two was passed.
    const std::vector<std::pair<int, std::string>> signs = {{0, "+"}, {2, "+"}, {5, "+"}, {1, "-"}, {3, "-"},
                                                            {6, "-"}, {4, ""},  {8, ""},  {-1, ""}, {9, ""}};
    for (const auto& [code, sign] : signs) EXPECT_EQ(EndCodeSign(code), sign) << code;
}

// Exact templates need a sequence of their length; open ones every sequence beginning with their
// codes, an open template without codes every sequence.
TEST(CompoundHoleTemplate, CandidatesByLengthAndPrefix) {
    const char* two[] = {"CYL", "CYL"};
    const char* three[] = {"+", "CYL", "-"};
    AQV_Lin_List* list = new AQV_Lin_List();
    list->push(new QVCompoundHoleTemplate("EXACT2", two, 2, nullptr, nullptr, 0));
    list->push(new QVCompoundHoleTemplate("OPEN3", three, 3, nullptr, nullptr, 1));
    list->push(new QVCompoundHoleTemplate("OPEN0", nullptr, 0, nullptr, nullptr, 1));
    CurrentTemplates current(list);
    struct Case {
        std::vector<int> codes;
        std::vector<std::string> expected;
    };
    // {2, 2, 2} begins with the codes of EXACT2 but is one too long for it. {7, 2, 8, 7, 4, 8}
    // begins with 7, 2, 8 ("+", "CYL", "-") and so fits OPEN3, while {7, 2} ends before the third
    // code and {8, 2, 8, 7} differs at the first. The expected names stand in list order.
    const std::vector<Case> cases = {
        {{2, 2}, {"EXACT2", "OPEN0"}},
        {{2, 2, 2}, {"OPEN0"}},
        {{7, 2, 8}, {"OPEN3", "OPEN0"}},
        {{7, 2, 8, 7, 4, 8}, {"OPEN3", "OPEN0"}},
        {{7, 2}, {"OPEN0"}},
        {{8, 2, 8, 7}, {"OPEN0"}},
    };
    for (const Case& c : cases) {
        AQV_Lin_List* found = FindCandidateTemplates(c.codes.data(), static_cast<int>(c.codes.size()));
        EXPECT_EQ(NamesOf(found), c.expected);
        // Just the result list is released here. Its templates still belong to the searched list,
        // which the next case uses again.
        delete found;
    }
    // Searches must stay above this line, because the guard clears the current list only when the
    // test ends.
    aqv_free_compound_hole_templates(&list);
}

// Cones read as "COND" or "CONI" by the reading direction; near-cylinders as "CYL"; apex cones are
// asked with the last-segment flag only for the last hole of two or more.
TEST(CompoundHoleTemplate, ShapeCodesOfSegments) {
    HandChains chains;
    // The first cone's radii differ by 0.00005, so it reads as a cylinder (2) both ways. The
    // second grows from 3 to 3.2 on the way down, which gives 5 (CONI) going down and 4 (COND)
    // going up.
    QVHoleChain* chain = chains.Make({Cone(3, 3.00005, 4, 0.00005), Cone(3, 3.2, 4, 0.05), Cyl(2, 3)});
    WQWhlInfoInterface info(&chains.Chains());
    AQV_Lin_List holes;
    for (int i = 0; i < 3; ++i) holes.push(chain->GetHoles()[i]);
    int* down = BuildShapeCodes(&info, &holes, QVUnitVector(0, 0, -1));
    EXPECT_EQ(std::vector<int>(down, down + 3), (std::vector<int>{2, 5, 2}));
    delete[] down;
    // Turning the direction does not reorder the result: codes follow the list, so the cone stays
    // in the middle. A caller that wants a true backwards reading has to reverse the holes as
    // well.
    int* up = BuildShapeCodes(&info, &holes, QVUnitVector(0, 0, 1));
    EXPECT_EQ(std::vector<int>(up, up + 3), (std::vector<int>{2, 4, 2}));
    delete[] up;

    // A narrowing cone that ends the list, entered through an open end, closes like a drill point.
    QVHoleChain* pointed = chains.Make({Cyl(3, 5), Cone(3, 2, 1, 0.5, 2, 2)});
    AQV_Lin_List pair;
    pair.push(pointed->GetHoles()[0]);
    pair.push(pointed->GetHoles()[1]);
    int* codes = BuildShapeCodes(&info, &pair, QVUnitVector(0, 0, -1));
    EXPECT_EQ(std::vector<int>(codes, codes + 2), (std::vector<int>{2, 6}));
    delete[] codes;
    // The cone ends at radius 2, not 0, so it passes for an apex cone (6) only as the last of
    // several holes. Alone in a list it is a plain narrowing cone, 4.
    AQV_Lin_List single;
    single.push(pointed->GetHoles()[1]);
    codes = BuildShapeCodes(&info, &single, QVUnitVector(0, 0, -1));
    EXPECT_EQ(codes[0], 4);
    delete[] codes;
    int count = 0;
    AQV_Lin_List group;
    group.push(pointed);
    // In the signed sequence the same cone stays 4 although it is the last hole, so a signed
    // template for this shape needs "COND" where an unsigned one needs "CONAPX".
    codes = BuildSignedCodes(&info, &group, &pair, QVUnitVector(0, 0, -1), &count, 0);
    EXPECT_EQ(std::vector<int>(codes, codes + count), (std::vector<int>{7, 2, 7, 7, 4, 7}));
    delete[] codes;

    // A torus or sphere has no symbol of its own; a segment without parameters fails the sequence.
    QVHoleChain* odd = chains.Make({Cyl(3, 5), Cyl(3, 5)});
    // Only the shape is changed and the parameters stay, so the holes can still be read and each
    // gives 1 instead of failing the sequence.
    odd->GetHoles()[0]->SetShape(5);
    odd->GetHoles()[1]->SetShape(7);
    AQV_Lin_List rounded;
    rounded.push(odd->GetHoles()[0]);
    rounded.push(odd->GetHoles()[1]);
    codes = BuildShapeCodes(&info, &rounded, QVUnitVector(0, 0, -1));
    EXPECT_EQ(std::vector<int>(codes, codes + 2), (std::vector<int>{1, 1}));
    delete[] codes;
    // One unreadable hole voids the whole sequence, even though the two before it read well. The
    // answer is null, so there is no array to delete.
    QVHoleFeature bare;
    rounded.push(&bare);
    EXPECT_EQ(BuildShapeCodes(&info, &rounded, QVUnitVector(0, 0, -1)), nullptr);
}

// A hole without end codes is missing from the signed sequence; reversing swaps the signs.
TEST(CompoundHoleTemplate, SignedCodesSkipHolesWithoutEnds) {
    HandChains chains;
    QVHoleChain* chain = chains.Make({Cyl(6, 4, 2, 1), Cyl(3, 10, 2, 1)});
    WQWhlInfoInterface info(&chains.Chains());
    AQV_Lin_List holes;
    holes.push(chain->GetHoles()[0]);
    holes.push(chain->GetHoles()[1]);
    AQV_Lin_List group;
    group.push(chain);
    int count = 0;
    // End types 2 and 1 read as "+" and "-", so a hole read forwards is 7, 2, 8. The last
    // argument, 1, reverses the reading, which makes it 8, 2, 7.
    int* codes = BuildSignedCodes(&info, &group, &holes, QVUnitVector(0, 0, -1), &count, 1);
    EXPECT_EQ(std::vector<int>(codes, codes + count), (std::vector<int>{8, 2, 7, 8, 2, 7}));
    delete[] codes;
    // Without a chain in the group no end codes are found, so both holes drop out. The count tells
    // this, not the pointer; delete[] is right for an array and for null alike.
    AQV_Lin_List noGroup;
    codes = BuildSignedCodes(&info, &noGroup, &holes, QVUnitVector(0, 0, -1), &count, 0);
    EXPECT_EQ(count, 0);
    delete[] codes;
}

TEST(CompoundHoleTemplate, BuildingAndReleasingLists) {
    AQV_Lin_List* list = nullptr;
    const int kinds[] = {0, 10, 13, 12};
    const char* names[] = {"ZERO", "BORE", "THIRTEEN", "PLAIN"};
    // Kinds 0 and 13 are skipped together with their names, so names keep pairing by index: "BORE"
    // goes with kind 10 and "PLAIN" with kind 12. A skipped kind does not change the answer, and
    // the list is made by the call because it came in as null.
    EXPECT_EQ(aqv_add_compound_hole_templates(&list, 4, kinds, names), 1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(NamesOf(list), (std::vector<std::string>{"BORE", "PLAIN"}));
    EXPECT_EQ(CodesOf(static_cast<QVCompoundHoleTemplate*>((*list)[0])), (std::vector<int>{2, 2}));

    // An application template without callbacks accepts every candidate and writes nothing.
    const char* one[] = {"CYL"};
    // Adding a single application template does not create a list as the call for kinds does: with
    // a null list it answers 0, so the caller has to make the list first.
    AQV_Lin_List* none = nullptr;
    EXPECT_EQ(aqv_add_compound_hole_template(&none, "X", one, 1, nullptr, nullptr, 0), 0);
    EXPECT_EQ(aqv_add_compound_hole_template(&list, "ANY", one, 1, nullptr, nullptr, 0), 1);
    QVCompoundHoleTemplate* any = nullptr;
    const char* anyName = nullptr;
    ASSERT_EQ(aqv_get_compound_hole_template(list, 2, &any, &anyName), 1);
    EXPECT_STREQ(anyName, "ANY");
    // An index past the end and a null list both answer 0. They must leave the output as it was,
    // since the template fetched at index 2 is still used below.
    EXPECT_EQ(aqv_get_compound_hole_template(list, 3, &any, &anyName), 0);
    EXPECT_EQ(aqv_get_compound_hole_template(nullptr, 0, &any, &anyName), 0);
    AQV_Lin_List holes;
    // Null callbacks end up as callable ones. They work even without a hole source, and the
    // filler's 1 says nothing about values having been written.
    EXPECT_EQ(any->shapeTest(nullptr, &holes, QVVector(), any), 1);
    QVCompoundHole match("ANY", holes, QVVector());
    EXPECT_EQ(any->filler(nullptr, &match, any), 1);
    EXPECT_EQ(match.GetParams(), nullptr);
    // With neither a source nor a template the wrappers answer 0, where the default callbacks
    // above answered 1.
    EXPECT_EQ(aqv_call_template_predicate(nullptr, &holes, QVVector(), nullptr), 0);
    EXPECT_EQ(aqv_call_template_filler(nullptr, &match, nullptr), 0);

    // The fetched template belongs to the list, so it may be used only above this line.
    EXPECT_EQ(aqv_free_compound_hole_templates(&list), 1);
    AQV_Lin_List* empty = nullptr;
    EXPECT_EQ(aqv_free_compound_hole_templates(&empty), 0);

    // The first and last entries share the name "HOLE", so a name does not identify a template;
    // the codes do. The first is cone, cylinder, cone, cylinder, apex cone, the last just cylinder
    // and apex cone.
    AQV_Lin_List* defaults = nullptr;
    ASSERT_EQ(aqv_create_default_compound_hole_templates(&defaults), 1);
    ASSERT_EQ(defaults->num_entry(), 12);
    auto* first = static_cast<QVCompoundHoleTemplate*>((*defaults)[0]);
    auto* last = static_cast<QVCompoundHoleTemplate*>((*defaults)[11]);
    EXPECT_STREQ(first->name, "HOLE");
    EXPECT_EQ(CodesOf(first), (std::vector<int>{4, 2, 4, 2, 6}));
    EXPECT_STREQ(last->name, "HOLE");
    EXPECT_EQ(CodesOf(last), (std::vector<int>{2, 6}));
    EXPECT_EQ(aqv_delete_compound_hole_templates(&defaults), 1);

    // The order is part of what is checked, because the first accepting candidate wins a match.
    // Names repeat where one kind of hole has several sequences, such as a counterbore with and
    // without a drill point.
    AQV_Lin_List* mapper = nullptr;
    ASSERT_EQ(AddHoleMapperCompoundHoleTemplates(&mapper), 1);
    EXPECT_EQ(NamesOf(mapper), (std::vector<std::string>{"HOLECTRSUNK", "HOLECTRSUNK", "HOLECTRBORE", "HOLECTRBORE",
                                                         "HOLECTRDRILL", "HOLECTRDRILL", "SIMPLEHOLE", "SIMPLEHOLE",
                                                         "TAPERHOLE", "TAPERHOLE", "TAPERHOLE"}));
    aqv_free_compound_hole_templates(&mapper);
}

TEST(CompoundHoleTemplate, MatchRecordAccessors) {
    HandChains chains;
    QVHoleChain* chain = chains.Make({Cyl(6, 4), Cyl(3, 10)});
    // A half angle of 0.3 is planted in a segment marked as a cylinder, so that the 0 expected
    // below cannot come from the stored value. The cast relies on cylinder segments carrying a
    // QVHoleConeParam too.
    chain->GetHoles()[0]->SetShape(1);
    static_cast<QVHoleConeParam*>(chain->GetHoles()[0]->GetHoleParam())->SetHalfAngle(0.3);
    AQV_Lin_List holes;
    holes.push(chain->GetHoles()[0]);
    holes.push(chain->GetHoles()[1]);
    QVCompoundHole match("M", holes, QVVector(0, 0, -1));
    // The record now holds two holes but counts one segment, so index 1 lies past the end although
    // a hole is stored there.
    match.SetSegmentCount(1);

    QVHoleFeature* segment = nullptr;
    EXPECT_EQ(aqv_get_compound_hole_segment(&match, 0, &segment), 1);
    EXPECT_EQ(segment, chain->GetHoles()[0]);
    // The answer is 1 even past the end, so a caller has to test the pointer. With a null record
    // the answer is 1 again and the pointer is not written at all, so it needs a value beforehand.
    EXPECT_EQ(aqv_get_compound_hole_segment(&match, 1, &segment), 1);
    EXPECT_EQ(segment, nullptr);
    QVHoleFeature* untouched = chain->GetHoles()[1];
    EXPECT_EQ(aqv_get_compound_hole_segment(nullptr, 0, &untouched), 1);
    EXPECT_EQ(untouched, chain->GetHoles()[1]);

    // A cylinder reports half angle 0 whatever its cone record holds.
    double r1 = -1, r2 = -1, angle = -1, depth = -1;
    EXPECT_EQ(aqv_get_segment_dimensions(chain->GetHoles()[0], &r1, &r2, &angle, &depth), 1);
    EXPECT_EQ(angle, 0.0);
    EXPECT_EQ(r1, 6.0);
    EXPECT_EQ(depth, 4.0);
    EXPECT_EQ(aqv_get_segment_dimensions(nullptr, &r1, &r2, &angle, &depth), 0);

    // The two setters treat a null record differently: this one answers 1, the one for typed
    // values below answers 0.
    EXPECT_EQ(aqv_set_compound_hole_parameter(nullptr, "HD", 1.0), 1);
    EXPECT_EQ(aqv_set_compound_hole_parameter(&match, "HD", 1.0), 1);
    EXPECT_EQ(aqv_set_compound_hole_parameter(&match, "HD", 2.0), 1);
    EXPECT_EQ(match.GetNumber("HD"), 2.0);  // the later value hides the earlier
    QVCompoundHoleValue text;
    text.kind = 3;
    // The source string is overwritten after the call, so reading "label" back shows that the
    // record keeps its own copy. The parameter list starts with the newest value, which is why "T"
    // comes before the numbers, and a text value read as a real gives 0.
    std::string source = "label";
    text.text = source.c_str();
    EXPECT_EQ(aqv_set_compound_hole_value(nullptr, "T", text), 0);
    EXPECT_EQ(aqv_set_compound_hole_value(&match, "T", text), 1);
    source = "changed";
    EXPECT_STREQ(match.GetParams()->GetText(), "label");
    EXPECT_EQ(match.GetParams()->GetReal(), 0.0);

    void* item = nullptr;
    EXPECT_EQ(aqv_get_list_item(&holes, 1, &item), 1);
    EXPECT_EQ(item, chain->GetHoles()[1]);

    // Eight bytes hold seven letters and the terminator. The answer is 1 although the name was
    // cut, so it cannot be used to detect a short buffer.
    char name[8];
    QVCompoundHole longName("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", holes, QVVector());
    EXPECT_EQ(aqv_get_compound_hole_name(&longName, name, sizeof name), 1);
    EXPECT_STREQ(name, "ABCDEFG");
}

TEST(CompoundHoleTemplate, MatchEntriesOverSourcesAndKinds) {
    AQV_Lin_List* templates = nullptr;
    AddHoleMapperCompoundHoleTemplates(&templates);
    AQVList<QVHoleChain*> none;
    // This marker pointer is never dereferenced. It makes an output that was left alone
    // distinguishable from one that was set to null.
    AQV_Lin_List* out = reinterpret_cast<AQV_Lin_List*>(0x1);
    EXPECT_EQ(aqv_match_compound_holes(none, QVVector(), &out, templates), 0);
    EXPECT_EQ(out, reinterpret_cast<AQV_Lin_List*>(0x1));
    EXPECT_EQ(aqv_match_compound_holes_by_kind(&none, QVVector(), &out, templates, 3), 0);
    EXPECT_EQ(out, reinterpret_cast<AQV_Lin_List*>(0x1));
    // Kind 2 with no chains also answers 0, but it does make an empty list that the caller must
    // free. An answer of 0 alone therefore does not tell whether the output was written.
    EXPECT_EQ(aqv_match_compound_holes_by_kind(&none, QVVector(), &out, templates, 2), 0);
    ASSERT_NE(out, reinterpret_cast<AQV_Lin_List*>(0x1));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->num_entry(), 0);
    EXPECT_EQ(aqv_free_compound_hole_matches(out), 1);
    // Null counts as success here, unlike the release of a null template list, which answers 0.
    EXPECT_EQ(aqv_free_compound_hole_matches(nullptr), 1);

    HandChains chains;
    chains.Make({Cyl(6, 4), Cyl(3, 10)});
    chains.Make({Cone(5, 3, 2, 0.7), Cyl(3, 10)});
    AQV_Lin_List* matches = nullptr;
    EXPECT_EQ(aqv_match_compound_holes_by_kind(&chains.Chains(), QVVector(), &matches, templates, 2), 2);
    ASSERT_NE(matches, nullptr);
    // Chain numbers count from 0, so the match of the second chain carries 1.
    EXPECT_EQ(static_cast<QVCompoundHole*>((*matches)[1])->GetChainNumber(), 1);
    aqv_free_compound_hole_matches(matches);
    EXPECT_EQ(aqv_match_compound_holes(chains.Chains(), QVVector(), &matches, nullptr), 0);
    aqv_free_compound_hole_templates(&templates);
}

// The hole-information source over recognized chains.
TEST(CompoundHoleTemplate, RecognizedChainSourceAnswers) {
    HandChains chains;
    QVHoleChain* boss = chains.Make({Cyl(3, 5)});
    boss->GetHoles()[0]->SetVolumeType(2);
    QVHoleChain* empty = chains.Make({});
    QVHoleChain* hole = chains.Make({Cyl(3, 5, 2, 5)});
    WQWhlInfoInterface info(&chains.Chains());
    AQV_Lin_List* list = info.GetChainList();
    // The list passed in is edited in place. The chain whose only hole has volume type 2 goes,
    // while the chain without holes stays, so users of the list must cope with an empty chain.
    EXPECT_EQ(info.RemoveExcludedChains(list), 1);
    ASSERT_EQ(list->num_entry(), 2);
    EXPECT_EQ((*list)[0], empty);
    EXPECT_EQ((*list)[1], hole);
    delete list;
    // A source bound to no chains still returns a list, empty rather than null, and the caller
    // deletes it as usual.
    WQWhlInfoInterface unbound;
    list = unbound.GetChainList();
    EXPECT_EQ(list->num_entry(), 0);
    EXPECT_EQ(unbound.GetChainCount(), 0);
    delete list;

    // End codes follow the chain direction: a hole turned against it swaps them; type 5 gives 8.
    AQV_Lin_List group;
    group.push(hole);
    int* codes = nullptr;
    int count = 0;
    // The codes come in the order the chain passes the ends: type 2 gives 0, which has the sign
    // "+", and type 5 gives 8, which has none.
    ASSERT_EQ(info.GetEndCodes(&group, hole->GetHoles()[0], &codes, count), 1);
    EXPECT_EQ(std::vector<int>(codes, codes + count), (std::vector<int>{0, 8}));
    delete[] codes;
    // Only the chain is turned and the hole keeps its own direction, so the same two ends are now
    // met the other way round.
    const double up[3] = {0, 0, 1};
    hole->SetDirection(up);
    ASSERT_EQ(info.GetEndCodes(&group, hole->GetHoles()[0], &codes, count), 1);
    EXPECT_EQ(std::vector<int>(codes, codes + count), (std::vector<int>{8, 0}));
    delete[] codes;
    AQV_Lin_List noChains;
    // A group without chains makes the call fail, and the array is not deleted here because the
    // last one has already been released.
    EXPECT_EQ(info.GetEndCodes(&noChains, hole->GetHoles()[0], &codes, count), 0);

    // Apex cones: a radius of 0 always; otherwise only the last, narrowing segment entered open.
    QVHoleChain* cones = chains.Make({Cone(4, 0, 3, 0.5, 1, 1), Cone(4, 2, 3, 0.5, 2, 2), Cone(4, 2, 3, 0.5, 1, 2)});
    // Only the first cone reaches radius 0. The other two stop at 2, so for them the flag and an
    // end type decide.
    QVHoleFeature* point = cones->GetHoles()[0];
    QVHoleFeature* openCone = cones->GetHoles()[1];
    QVHoleFeature* closedCone = cones->GetHoles()[2];
    EXPECT_EQ(info.IsApexCone(point, 0), 1);
    EXPECT_EQ(info.IsApexCone(point, 1), 1);
    EXPECT_EQ(info.IsApexCone(openCone, 0), 0);
    EXPECT_EQ(info.IsApexCone(openCone, 1), 1);
    EXPECT_EQ(info.IsApexCone(closedCone, 1), 1);  // its first end, where it is left, is open
    // Closing that one end turns the answer to 0 while the radii still narrow from 4 to 2, so the
    // radii alone do not make an apex cone.
    closedCone->SetEnd1Type(1);
    EXPECT_EQ(info.IsApexCone(closedCone, 1), 0);
}

// A taught chain is read as entry sign, shape, exit sign per hole; a face set that is not exactly
// the chain's faces gives no template.
TEST(CompoundHoleTemplate, TemplatesTaughtFromAChain) {
    HandChains chains;
    QVHoleChain* chain = chains.Make({Cyl(6, 4, 2, 1), Cone(3, 0, 2, 0.9, 1, 1)});
    chain->GetHoles()[0]->GetFaces().Append(11);
    chain->GetHoles()[1]->GetFaces().Append(12);
    std::vector<std::string> names;
    // Each hole gives three names: end types 2 and 1 become "+" and "-", types 1 and 1 become "-"
    // twice, and the bottom radius of 0 makes the cone "CONAPX".
    ASSERT_EQ(BuildTemplateCodeNames(chain, names), 1);
    EXPECT_EQ(names, (std::vector<std::string>{"+", "CYL", "-", "-", "CONAPX", "-"}));

    AQV_Lin_List* list = nullptr;
    AQVList<int> faces;
    // The faces are given in the opposite order to the chain's holes: they are compared as a set,
    // so 12, 11 fits 11, 12.
    faces.Append(12);
    faces.Append(11);
    ASSERT_EQ(AppendTemplateFromHoleChain(&list, "TAUGHT", chain, faces, 0), 1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(CodesOf(static_cast<QVCompoundHoleTemplate*>((*list)[0])), (std::vector<int>{7, 2, 8, 8, 6, 8}));
    // Face 13 belongs to no hole of the chain, so the set is now too large. The call answers 0 and
    // the list keeps its one template.
    faces.Append(13);
    EXPECT_EQ(AppendTemplateFromHoleChain(&list, "EXTRA", chain, faces, 0), 0);
    EXPECT_EQ(list->num_entry(), 1);
    aqv_free_compound_hole_templates(&list);
}
