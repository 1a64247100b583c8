// The part's box kept for a pocket run: found once for the run's part while the run lasts, never
// handed to another body, given back to an enclosing run by a nested one, and found afresh once the
// run has ended.
#include <gtest/gtest.h>

#include "MIL/para/MDL/QVBody.h"
#include "PocketFixtures.h"
#include "geometry/QVBox.h"
#include "geometry/QVTransf.h"
#include "pockets/model/McPocketPartBox.h"

namespace {

void ExpectSameBox(const QVBox& a, const QVBox& b, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(a.low().x(), b.low().x());
    EXPECT_EQ(a.low().y(), b.low().y());
    EXPECT_EQ(a.low().z(), b.low().z());
    EXPECT_EQ(a.high().x(), b.high().x());
    EXPECT_EQ(a.high().y(), b.high().y());
    EXPECT_EQ(a.high().z(), b.high().z());
}

void Move(QVBody& body, const QVVector& by) { ASSERT_EQ(body.Transform(GetTranslateTransf(by)).GetValue(), 1); }

} // namespace

TEST(McPocketPartBox, KeptForTheRunsPartOnlyWhileTheRunLasts) {
    QVBody part(pockettest::MakeChamferedRimPocket().body);
    QVBody other(pockettest::MakeSplitWasher());
    ASSERT_FALSE(part.IsNull());
    ASSERT_FALSE(other.IsNull());
    const QVBox first = part.GetBox();
    ExpectSameBox(McPocketPartBox::Of(part), first, "no run: the body's own box");
    {
        const McPocketPartBox::Scope run(part.GetTag());
        ExpectSameBox(McPocketPartBox::Of(part), first, "the run's part");
        // Moved here only to tell a kept box from one found afresh.
        Move(part, QVVector(5, 0, 1));
        ExpectSameBox(McPocketPartBox::Of(part), first, "kept for the run");
        ExpectSameBox(McPocketPartBox::Of(other), other.GetBox(), "another body: its own box");
        Move(other, QVVector(0, 3, 0));
        ExpectSameBox(McPocketPartBox::Of(other), other.GetBox(), "another body: found afresh");
        {
            const McPocketPartBox::Scope nested(other.GetTag());
            ExpectSameBox(McPocketPartBox::Of(part), part.GetBox(), "a nested run over another part");
            ExpectSameBox(McPocketPartBox::Of(other), other.GetBox(), "the nested run's part");
        }
        ExpectSameBox(McPocketPartBox::Of(part), first, "the enclosing run again");
        const McPocketPartBox::Scope none(0);
        ExpectSameBox(McPocketPartBox::Of(part), part.GetBox(), "a run without a part keeps nothing");
    }
    ExpectSameBox(McPocketPartBox::Of(part), part.GetBox(), "the run has ended");
    EXPECT_NE(part.GetBox().low().x(), first.low().x());
}
