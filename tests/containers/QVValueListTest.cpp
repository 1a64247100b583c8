/*
 * Pins down what callers of the named, typed value list can rely on: Set and Get calls return 1
 * when they succeed and 0 when they are refused, a refused Get leaves the caller's variable alone,
 * and a value keeps its own copy of names and text. The value classes are tested on their own
 * first, then through the list. Each test builds its own objects, so no state passes between
 * tests, but within a test later checks depend on the earlier sets and removals.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "containers/QVValueList.h"

namespace {

// Copies the names out in list order, so that content and order can be compared in one step. Each
// entry must have a name, because a std::string cannot be built from a null pointer.
std::vector<std::string> Names(const QVValueList& list) {
    std::vector<std::string> names;
    const AQVList<QVValue*>& values = list.GetValues();
    for (int i = 0; i < values.GetCount(); ++i) names.push_back(values[i]->GetName());
    return names;
}

TEST(QVValue, KindCodes) {
    QVValue base;
    QVBoolVal flag;
    QVLongVal integer;
    QVDoubleVal real;
    QVStringVal text;
    const QVValue* values[] = {&base, &flag, &integer, &real, &text};
    // The position in the array doubles as the expected code, so the order above matters: base is
    // 0, flag 1, integer 2, real 3 and text 4.
    for (int kind = 0; kind < 5; ++kind) EXPECT_EQ(values[kind]->GetType(), kind);
    EXPECT_EQ(flag.GetValue(), 0);
    EXPECT_EQ(integer.GetValue(), 0);
    EXPECT_EQ(real.GetValue(), 0.0);
    EXPECT_EQ(text.GetValue(), nullptr);
    EXPECT_EQ(base.GetName(), nullptr);
    flag.SetValue(-123456);
    EXPECT_EQ(flag.GetValue(), -123456) << "a flag keeps any 32-bit value";
    integer.SetValue(INT64_MIN);
    EXPECT_EQ(integer.GetValue(), INT64_MIN);
}

TEST(QVValue, NameAndTextAreOwnCopies) {
    char buffer[] = "Is_Clustered";
    QVValue* value = new QVStringVal;
    value->SetName(buffer);
    static_cast<QVStringVal*>(value)->SetValue(buffer);
    // The change comes after both setters; a value that kept the caller's pointer would now read
    // "Xs_Clustered".
    buffer[0] = 'X';
    EXPECT_STREQ(value->GetName(), "Is_Clustered");
    EXPECT_STREQ(static_cast<QVStringVal*>(value)->GetValue(), "Is_Clustered");
    value->SetName("second");
    EXPECT_STREQ(value->GetName(), "second");
    delete value;  // through the base: frees name and text
}

TEST(QVValueList, KindOfANameIsFixedByItsFirstSet) {
    QVValueList list;
    EXPECT_EQ(list.SetLongValue("ChainDegree", 3), 1);
    std::int64_t degree = 0;
    EXPECT_EQ(list.GetLongValue("ChainDegree", &degree), 1);
    EXPECT_EQ(degree, 3);
    EXPECT_EQ(list.SetLongValue("ChainDegree", 5), 1);
    // The second set has to overwrite the entry; appending another one would make the count 2.
    EXPECT_EQ(list.GetValues().GetCount(), 1);
    EXPECT_EQ(list.GetLongValue("ChainDegree", &degree), 1);
    EXPECT_EQ(degree, 5);

    EXPECT_EQ(list.SetBoolValue("ChainDegree", 1), 0);
    // 77 was never stored in the list, so finding it again after the refused Get shows that the
    // output was not written.
    std::int32_t flag = 77;
    EXPECT_EQ(list.GetBoolValue("ChainDegree", &flag), 0);
    EXPECT_EQ(flag, 77);
    EXPECT_EQ(list.GetLongValue("ChainDegree", &degree), 1);
    EXPECT_EQ(degree, 5);

    // Each kind refuses the others.
    list.SetBoolValue("MergeChain", 1);
    list.SetDoubleValue("Ratio", 0.25);
    list.SetStringValue("Shape", "round");
    struct Case {
        const char* name;
        int kind;
    };
    // The kinds are the codes GetType returns. For {"Ratio", 3} the two double calls must return 1
    // and the other six 0.
    const Case cases[] = {{"MergeChain", 1}, {"ChainDegree", 2}, {"Ratio", 3}, {"Shape", 4}};
    for (const Case& c : cases) {
        // The starting values differ from what is stored under each name, so a refused Get that
        // still wrote its output would show in the checks below.
        std::int32_t b = -1;
        std::int64_t l = -1;
        double r = -1;
        const char* s = "untouched";
        EXPECT_EQ(list.GetBoolValue(c.name, &b), c.kind == 1 ? 1 : 0) << c.name;
        EXPECT_EQ(list.GetLongValue(c.name, &l), c.kind == 2 ? 1 : 0) << c.name;
        EXPECT_EQ(list.GetDoubleValue(c.name, &r), c.kind == 3 ? 1 : 0) << c.name;
        EXPECT_EQ(list.GetStringValue(c.name, &s), c.kind == 4 ? 1 : 0) << c.name;
        EXPECT_EQ(list.SetBoolValue(c.name, 0), c.kind == 1 ? 1 : 0) << c.name;
        EXPECT_EQ(list.SetLongValue(c.name, 0), c.kind == 2 ? 1 : 0) << c.name;
        EXPECT_EQ(list.SetDoubleValue(c.name, 0), c.kind == 3 ? 1 : 0) << c.name;
        EXPECT_EQ(list.SetStringValue(c.name, "x"), c.kind == 4 ? 1 : 0) << c.name;
        if (c.kind != 1) {
            EXPECT_EQ(b, -1);
        }
        if (c.kind != 2) {
            EXPECT_EQ(l, -1);
        }
        if (c.kind != 3) {
            EXPECT_EQ(r, -1);
        }
        if (c.kind != 4) {
            EXPECT_STREQ(s, "untouched");
        }
    }
    double absent = 4.5;
    EXPECT_EQ(list.GetDoubleValue("Absent", &absent), 0);
    EXPECT_EQ(absent, 4.5);
}

TEST(QVValueList, StringValuesHoldTheirOwnText) {
    QVValueList list;
    std::string text = "blind";
    list.SetStringValue("Kind", text.c_str());
    text[0] = 'X';
    const char* got = nullptr;
    ASSERT_EQ(list.GetStringValue("Kind", &got), 1);
    EXPECT_STREQ(got, "blind");
    EXPECT_NE(got, text.c_str());
    list.SetStringValue("Kind", "through");
    // The pointer is fetched again because the one from before the second set belongs to text that
    // has been replaced.
    list.GetStringValue("Kind", &got);
    EXPECT_STREQ(got, "through");
}

TEST(QVValueList, NamesAreExactAndOrderIsKept) {
    QVValueList list;
    list.SetBoolValue("MergeChain", 1);
    // This differs from the first name only in case and must become an entry of its own; if it
    // overwrote the first, the flag read below would be 0 instead of 1.
    list.SetBoolValue("mergechain", 0);
    list.SetLongValue("ClusterDegree", 2);
    list.SetLongValue("ChainDegree", 3);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"MergeChain", "mergechain", "ClusterDegree", "ChainDegree"}));
    std::int32_t flag = -1;
    list.GetBoolValue("MergeChain", &flag);
    EXPECT_EQ(flag, 1);
    // One letter short of a stored name, which a prefix comparison would wrongly accept.
    EXPECT_EQ(list.FindValue("MergeChai"), nullptr);
    EXPECT_EQ(list.FindValue(nullptr), nullptr);
    EXPECT_EQ(list.SetLongValue(nullptr, 1), 0);

    EXPECT_EQ(list.RemoveValue("Absent"), 0);
    EXPECT_EQ(list.RemoveValue("ClusterDegree"), 1);
    EXPECT_EQ(list.FindValue("ClusterDegree"), nullptr);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"MergeChain", "mergechain", "ChainDegree"}));
    // A removed name starts afresh, so it goes to the end instead of back to its former third
    // place.
    EXPECT_EQ(list.SetLongValue("ClusterDegree", 4), 1);
    EXPECT_EQ(Names(list).back(), "ClusterDegree");

    QVValueList copy(list);
    // Only a value changes here, not a name, so the two lists can still be expected to have equal
    // names at the end.
    list.SetLongValue("ChainDegree", 9);
    std::int64_t degree = 0;
    copy.GetLongValue("ChainDegree", &degree);
    EXPECT_EQ(degree, 3) << "a copy holds its own values";
    EXPECT_EQ(Names(copy), Names(list));
}

}  // namespace
