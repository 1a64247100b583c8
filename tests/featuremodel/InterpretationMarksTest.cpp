// The interpretation listing of a chain under the fixed (collapsed) and settled (stops-here) marks,
// with and without the validity filter, and the validity rule itself.
#include <gtest/gtest.h>

#include <string>

#include "featuremodel/CMfgFeature.h"

namespace {

// A feature of a chosen type whose profile sheets and depth are present or not.
class Alternative : public CMfgFeature {
public:
    Alternative(char name, int type, int valid) : m_name(name), m_type(type), m_valid(valid) {}
    int GetType() override { return m_type; }
    void GetFaces(AQVList<int>&) override {}
    int HasProfileSheetsAndDepth() override { return m_valid; }
    char Name() const { return m_name; }

private:
    char m_name;
    int m_type, m_valid;
};

std::string Names(const CMfgPtrList& list) {
    std::string out;
    for (CMfgPtrList::POSITION pos = list.GetHeadPosition(); pos;)
        out += static_cast<Alternative*>(list.GetNext(pos))->Name();
    return out;
}

TEST(InterpretationMarks, ListingAndCountUnderFixedAndSettled) {
    struct Case {
        int headValid, fixed, settled, validOnly;
        const char* listed;  // chain a (head), b (invalid slot), c
    } cases[] = {
        {1, 0, 0, 0, "abc"}, {1, 0, 0, 1, "ac"}, {0, 0, 0, 1, "c"},
        {1, 1, 0, 0, "a"},   {0, 1, 0, 1, "a"},  {1, 1, 1, 1, "a"},
        {1, 0, 1, 0, "a"},   {1, 0, 1, 1, "a"},  {0, 0, 1, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "valid " << c.headValid << " fixed " << c.fixed << " settled "
                                        << c.settled << " filter " << c.validOnly);
        auto* a = new Alternative('a', 6, c.headValid);
        auto* b = new Alternative('b', 6, 0);
        auto* c3 = new Alternative('c', 6, 1);
        a->SetNextFeature(b);
        b->SetNextFeature(c3);
        a->SetChainCollapsed(c.fixed);
        a->SetChainStopsHere(c.settled);
        CMfgPtrList list;
        const int n = a->GetChainFeatures(list, c.validOnly);
        EXPECT_EQ(Names(list), c.listed);
        EXPECT_EQ(n, static_cast<int>(std::string(c.listed).size()));
        EXPECT_EQ(a->CountChainFeatures(c.validOnly), n);
        delete a;  // with b and c
    }
}

TEST(InterpretationMarks, TheHeadGoesInFrontOfWhatTheListHeld) {
    Alternative a('a', 4, 1), b('b', 8, 0), held('x', 4, 1);
    a.SetNextFeature(&b);
    CMfgPtrList list;
    list.AddTail(&held);
    EXPECT_EQ(a.GetChainFeatures(list, 1), 2);  // b is a boss: valid without sheets
    EXPECT_EQ(Names(list), "axb");
    a.SetNextFeature(nullptr);
}

TEST(InterpretationMarks, OnlyPocketsAndSlotsNeedSheetsAndDepth) {
    struct Case {
        int type, sheets, valid;
    } cases[] = {{4, 0, 0}, {4, 1, 1}, {6, 0, 0}, {6, 1, 1}, {8, 0, 1}, {3, 0, 1}, {14, 0, 1}};
    for (const Case& c : cases) {
        Alternative f('f', c.type, c.sheets);
        EXPECT_EQ(CMfgFeature::IsValidInterpretation(&f), c.valid) << c.type << " " << c.sheets;
    }
    EXPECT_EQ(CMfgFeature::IsValidInterpretation(nullptr), 0);
}

}  // namespace
