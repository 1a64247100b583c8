// The part links of copied bodies, the definition stack and the generator's progress report.
#include <gtest/gtest.h>

#include <vector>

#include "KernelFixtures.h"
#include "TurnedFixtures.h"
#include "turning/callback/TurnAttributes.h"

namespace {

TEST(TurnAttributes, ACopysFacesLeadToTheirSourceFaces) {
    const int body = turntest::MakeFixtureBody(turntest::Fixtures()[7], false);
    DefinePartLinkAttrib(MILEntity());
    ASSERT_NE(GetTurnPartLinkAttribDef(), nullptr);
    QVBody copy;
    CopyBodyWithPartLinks(copy, QVBody(body));
    ASSERT_NE(copy.GetTag(), 0);
    const std::vector<int> source = mdltest::FacesOf(body), copied = mdltest::FacesOf(copy.GetTag());
    ASSERT_EQ(source.size(), copied.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
        QVFace linked;
        EXPECT_EQ(GetPartLinkedFace(linked, QVFace(copied[i])).GetTag(), source[i]);
        EXPECT_EQ(GetPartLinkedFace(linked, QVFace(source[i])).GetTag(), source[i]);
    }
    // Clearing a copy's face leaves the source's link; detaching a source face deletes the shared
    // link, and the copy's face then finds none rather than a deleted one.
    QVFace linked;
    ClearPartLinkAttrib(QVFace(copied[0]));
    EXPECT_EQ(GetPartLinkedFace(linked, QVFace(copied[0])).GetTag(), 0);
    EXPECT_EQ(GetPartLinkedFace(linked, QVFace(source[0])).GetTag(), source[0]);
    DetachPartLink(QVFace(source[1]));
    EXPECT_EQ(GetPartLinkedFace(linked, QVFace(source[1])).GetTag(), 0);
    EXPECT_EQ(GetPartLinkedFace(linked, QVFace(copied[1])).GetTag(), 0);
    DetachPartLinksOfBody(QVBody(body));
    DetachPartLinksOfBody(copy);
    for (int face : copied) EXPECT_EQ(GetPartLinkedFace(linked, QVFace(face)).GetTag(), 0);
    DeletePartLinkAttribDef();
    EXPECT_EQ(GetPartLinkedFace(linked, QVFace(source[2])).GetTag(), 0);  // no definition: no link
    turntest::DeleteBody(copy.GetTag());
    turntest::DeleteBody(body);
}

TEST(TurnAttributes, PushedDefinitionsComeBackInReverseOrder) {
    EXPECT_EQ(PopPartLinkAttribDef(), nullptr);  // an empty stack leaves the slot empty
    DefinePartLinkAttrib(MILEntity());
    const MOD_ATTRIB_DEF* first = GetTurnPartLinkAttribDef();
    PushPartLinkAttribDef();
    EXPECT_EQ(GetTurnPartLinkAttribDef(), nullptr);
    DefinePartLinkAttrib(MILEntity());
    const MOD_ATTRIB_DEF* second = GetTurnPartLinkAttribDef();
    PushPartLinkAttribDef();
    DefinePartLinkAttrib(MILEntity());
    EXPECT_EQ(PopPartLinkAttribDef(), second);
    EXPECT_EQ(PopPartLinkAttribDef(), first);
    EXPECT_EQ(GetTurnPartLinkAttribDef(), first);
    DeletePartLinkAttribDef();
    DefineHcsLinkAttrib(MILEntity());
    DefineMaxFeatAttrib(MILEntity());
    EXPECT_NE(GetTurnHcsLinkAttribDef(), nullptr);
    EXPECT_NE(GetTurnMaxFeatAttribDef(), nullptr);
    DeleteHcsLinkAttribDef();
    DeleteMaxFeatAttribDef();
    EXPECT_EQ(GetTurnHcsLinkAttribDef(), nullptr);
    EXPECT_EQ(GetTurnMaxFeatAttribDef(), nullptr);
}

int g_seen = 0;
int Stop(TqvProfileProgress* progress) {
    g_seen = progress->code;
    return 0;
}

TEST(TurnAttributes, TheProfileProgressReportKeepsTheLastReply) {
    EXPECT_EQ(ReportTurnProfileProgress(), 1);
    EXPECT_EQ(GetTurnProfileGoOn(), 1);
    SetTurnProfileProgressCallback(&Stop);
    TurnProfileProgress().SetCode(75);
    EXPECT_EQ(ReportTurnProfileProgress(), 0);
    EXPECT_EQ(g_seen, 75);
    EXPECT_EQ(GetTurnProfileGoOn(), 0);
    SetTurnProfileProgressCallback(nullptr);
    EXPECT_EQ(ReportTurnProfileProgress(), 1);
}

// Counts its live instances, so that the test sees the report delete what it owns.
struct CountedData : TqvProfileProgressData {
    static int live;
    CountedData() { ++live; }
    ~CountedData() override { --live; }
};
int CountedData::live = 0;

TEST(TurnAttributes, TheProgressReportOwnsItsDataAndStoresInts) {
    {
        TqvProfileProgress report;
        auto* first = new CountedData;
        EXPECT_EQ(&report.SetData(first), &report);
        report.SetData(first);  // the same object again stays
        EXPECT_EQ(CountedData::live, 1);
        report.SetData(new CountedData);  // replacing deletes the old one
        EXPECT_EQ(CountedData::live, 1);
    }
    EXPECT_EQ(CountedData::live, 0);
    int value = 3;
    EXPECT_EQ(StoreProgressInt(&value, 42), &value);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(StoreProgressInt(nullptr, 7), nullptr);
}

}  // namespace
