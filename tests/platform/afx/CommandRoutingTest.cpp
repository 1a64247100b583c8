/*
 * Checks how CCmdTarget finds a handler for a command through message maps that are chained from a
 * derived class to its base. The handlers append a name to a shared list, so a test sees which one
 * ran, or that none did. Update entries are asked through a CCmdUI, and their answer decides
 * whether the command itself is carried out. A last test covers the text length of
 * CString::Format.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx/afx.h"

namespace {

// A base and a derived command target: the derived class overrides one command of its base, adds a
// range, and disables one command through its update entry.
class RoutingBase : public CCmdTarget {
public:
    std::vector<std::string> calls;
    void OnOne() { calls.push_back("base-one"); }
    void OnTwo() { calls.push_back("base-two"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RoutingBase, CCmdTarget)
ON_COMMAND(101, OnOne)
ON_COMMAND(102, OnTwo)
END_MESSAGE_MAP()

class RoutingDerived : public RoutingBase {
public:
    // OnUpdateGuarded reads this, so setting it disables command 300 without touching the map.
    bool busy = false;
    void OnOneAgain() { calls.push_back("derived-one"); }
    void OnRange(UINT id) { calls.push_back("range-" + std::to_string(id)); }
    void OnGuarded() { calls.push_back("guarded"); }
    void OnUpdateGuarded(CCmdUI* ui) { ui->Enable(!busy); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RoutingDerived, RoutingBase)
ON_COMMAND(101, OnOneAgain)
ON_COMMAND_RANGE(200, 205, OnRange)
ON_COMMAND(300, OnGuarded)
ON_UPDATE_COMMAND_UI(300, OnUpdateGuarded)
END_MESSAGE_MAP()

TEST(CommandRouting, DerivedEntriesComeFirstAndBaseEntriesStillServe) {
    RoutingDerived target;
    // The ids 199 and 206 lie one outside each end of the range 200 to 205, which shows that both
    // ends belong to it.
    struct Case {
        UINT id;
        BOOL handled;
        const char* call;
    } cases[] = {{101, TRUE, "derived-one"}, {102, TRUE, "base-two"}, {200, TRUE, "range-200"},
                 {205, TRUE, "range-205"},   {206, FALSE, nullptr},   {199, FALSE, nullptr}};
    for (const Case& c : cases) {
        target.calls.clear();
        EXPECT_EQ(target.OnCmdMsg(c.id, CN_COMMAND, nullptr, nullptr), c.handled) << c.id;
        if (c.call) {
            ASSERT_EQ(target.calls.size(), 1u) << c.id;
            EXPECT_EQ(target.calls[0], c.call);
        } else {
            EXPECT_TRUE(target.calls.empty()) << c.id;
        }
    }
}

TEST(CommandRouting, OtherNotificationCodesDoNotReachCommandHandlers) {
    RoutingDerived target;
    // Id 101 has handlers in both maps, but they are entered for CN_COMMAND, so the code has to
    // match as well as the id.
    EXPECT_FALSE(target.OnCmdMsg(101, EN_CHANGE, nullptr, nullptr));
    EXPECT_TRUE(target.calls.empty());
}

TEST(CommandRouting, HandlerInfoReportsWithoutCalling) {
    RoutingDerived target;
    // Both fields start as null, so the checks below prove that the lookup filled them in.
    AFX_CMDHANDLERINFO info{nullptr, nullptr};
    EXPECT_TRUE(target.OnCmdMsg(102, CN_COMMAND, nullptr, &info));
    // The entry for 102 stands in the base map, yet the target reported is the object that was
    // asked.
    EXPECT_EQ(info.pTarget, &target);
    EXPECT_NE(info.pmf, nullptr);
    EXPECT_TRUE(target.calls.empty());
}

TEST(CommandRouting, DisabledCommandIsRefusedUntilEnabledAgain) {
    RoutingDerived target;
    CCmdUI state;
    // busy is still false here, so the update handler enables the command.
    EXPECT_TRUE(target.OnCmdMsg(300, CN_UPDATE_COMMAND_UI, &state, nullptr));
    EXPECT_TRUE(state.m_bEnabled);

    target.busy = true;
    EXPECT_FALSE(target.IsCommandEnabled(300));
    // The map has a matching ON_COMMAND entry, but the update handler is consulted first and its
    // refusal makes the call answer FALSE.
    EXPECT_FALSE(target.OnCmdMsg(300, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(target.calls.empty());
    // Commands without an update entry are always enabled.
    EXPECT_TRUE(target.IsCommandEnabled(102));

    target.busy = false;
    EXPECT_TRUE(target.OnCmdMsg(300, CN_COMMAND, nullptr, nullptr));
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0], "guarded");
}

TEST(CommandRouting, PlainTargetHandlesNothing) {
    CCmdTarget target;
    EXPECT_FALSE(target.OnCmdMsg(101, CN_COMMAND, nullptr, nullptr));
    CCmdUI state;
    EXPECT_FALSE(target.OnCmdMsg(101, CN_UPDATE_COMMAND_UI, &state, nullptr));
}

TEST(StringFormat, GrowsToTheText) {
    CString text;
    text.Format("File Size %dbytes exceeds Max Limit of %dMB", 1000001, 1);
    EXPECT_EQ(text, "File Size 1000001bytes exceeds Max Limit of 1MB");
    const std::string wide(5000, 'x');
    // The result has 5000 letters and the bar, 5001 characters, so a fixed buffer of a smaller
    // size would cut it.
    text.Format("%s|", wide.c_str());
    EXPECT_EQ(text.GetLength(), 5001);
}

} // namespace
