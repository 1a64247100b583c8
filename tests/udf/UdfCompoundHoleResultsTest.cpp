// The index accessors of compound-hole results on records made by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "containers/AQVLinList.h"
#include "udf/UdfCompoundHoleResults.h"

namespace {

// Sets up a list with one real record at index 0 and a null entry at index 1. The fixture owns the
// record through bore, and the list only borrows it.
class UdfCompoundHoleResults : public ::testing::Test {
protected:
    void SetUp() override {
        AQV_Lin_List holes;
        bore = std::make_unique<QVCompoundHole>("HOLECTRBORE", holes, QVVector(0, 0, -1));
        bore->SetSegmentCount(2);
        bore->AddNumber("DIAMETER", 6.5);
        QVCompoundHoleValue note;
        // Kind 3 carries its value as text and kind 0, below, as an integer. The parameters go in
        // as DIAMETER, THREAD, STEPS and are read newest first from position 1, so STEPS is 1,
        // THREAD 2 and DIAMETER 3.
        note.kind = 3;
        note.text = "M6";
        bore->AddValue("THREAD", note);
        QVCompoundHoleValue count;
        count.kind = 0;
        count.intValue = 4;
        bore->AddValue("STEPS", count);
        list.push(bore.get());
        list.push(nullptr);
    }
    std::unique_ptr<QVCompoundHole> bore;
    AQV_Lin_List list;
};

TEST_F(UdfCompoundHoleResults, RecordsAreReadByIndexAndBadIndexesTouchNothing) {
    EXPECT_EQ(GetCompoundHoleSegmentCount(&list, 0), 2);
    EXPECT_EQ(GetCompoundHoleSegmentCount2(&list, 0), 2);
    double d[3] = {9, 9, 9};
    ASSERT_EQ(GetCompoundHoleDirection(&list, 0, d), 1);
    EXPECT_EQ(d[2], -1.0);
    EXPECT_EQ(GetCompoundHoleParameterCount(&list, 0), 3);

    // A name of exactly size - 1 characters whole; a longer one cut.
    char name[12];
    // The name has 11 characters, so with its terminator it just fills the 12; a size of 5 leaves
    // room for 4, giving HOLE.
    ASSERT_EQ(GetCompoundHoleName(&list, 0, name, 12), 1);
    EXPECT_STREQ(name, "HOLECTRBORE");
    ASSERT_EQ(GetCompoundHoleName(&list, 0, name, 5), 1);
    EXPECT_STREQ(name, "HOLE");

    // Newest parameter first.
    double value = -1;
    ASSERT_EQ(GetCompoundHoleParameter(&list, 0, 3, name, 12, &value), 1);
    EXPECT_STREQ(name, "DIAMETER");
    EXPECT_EQ(value, 6.5);
    ASSERT_EQ(GetCompoundHoleParameter(&list, 0, 1, name, 12, &value), 1);
    EXPECT_STREQ(name, "STEPS");
    // STEPS holds the integer 4, not a real number, so this accessor still succeeds but gives 0.0.
    // The integer is read through GetCompoundHoleParameterValue below.
    EXPECT_EQ(value, 0.0);
    QVCompoundHoleValue v;
    ASSERT_EQ(GetCompoundHoleParameterValue(&list, 0, 2, name, 12, &v), 1);
    EXPECT_EQ(v.kind, 3);
    ASSERT_NE(v.text, nullptr);
    EXPECT_STREQ(v.text, "M6");
    // The text handed out must be a copy, not the record's own pointer (THREAD is second from the
    // head), because the caller frees it on the next line.
    EXPECT_NE(v.text, bore->GetParams()->GetNext()->GetText());
    EXPECT_EQ(FreeCompoundHoleText(v.text), 1);
    ASSERT_EQ(GetCompoundHoleParameterValue(&list, 0, 1, name, 12, &v), 1);
    EXPECT_EQ(v.kind, 0);
    EXPECT_EQ(v.intValue, 4);

    char* text = GetCompoundHoleParameterText(&list, 0);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), bore->GetText());
    EXPECT_EQ(FreeCompoundHoleText(text), 1);
    EXPECT_EQ(FreeCompoundHoleText(nullptr), 1);

    struct Bad {
        const char* what;
        const AQV_Lin_List* list;
        int index, position;
    };
    for (const Bad& b : {Bad{"null list", nullptr, 0, 1}, Bad{"index at the count", &list, 2, 1},
                         Bad{"negative index", &list, -1, 1}, Bad{"null record", &list, 1, 1},
                         Bad{"position 0", &list, 0, 0}, Bad{"position past the count", &list, 0, 4}}) {
        SCOPED_TRACE(b.what);
        // The buffers start with known contents, so a failed call that wrote anything would show.
        char buffer[8] = "keep";
        double out[3] = {7, 7, 7};
        double real = 7;
        EXPECT_EQ(GetCompoundHoleParameter(b.list, b.index, b.position, buffer, 8, &real), 0);
        EXPECT_EQ(GetCompoundHoleParameterValue(b.list, b.index, b.position, buffer, 8, &v), 0);
        EXPECT_STREQ(buffer, "keep");
        EXPECT_EQ(real, 7);
        // The rows with another position have a good list and index, so the accessors below, which
        // take no position, would rightly succeed on them.
        if (b.position != 1) continue;
        EXPECT_EQ(GetCompoundHoleName(b.list, b.index, buffer, 8), 0);
        EXPECT_STREQ(buffer, "keep");
        EXPECT_EQ(GetCompoundHoleDirection(b.list, b.index, out), 0);
        EXPECT_EQ(out[0], 7);
        EXPECT_EQ(GetCompoundHoleSegmentCount(b.list, b.index), 0);
        EXPECT_EQ(GetCompoundHoleParameterCount(b.list, b.index), 0);
        EXPECT_EQ(GetCompoundHoleParameterText(b.list, b.index), nullptr);
    }
}

}  // namespace
