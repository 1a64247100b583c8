// Results and entity handles of the kernel interface layers: the rules every handle class follows.
#include <gtest/gtest.h>

#include <type_traits>

#include "MIL/para/MDL/MDL.h"
#include "MIL/para/MDL/MDLAssemblyInstance.h"

namespace {

template <class H>
class MDLHandleRules : public ::testing::Test {};

using AllHandles =
    ::testing::Types<MDLBody, MDLFace, MDLLoop, MDLCoEdge, MDLEdge, MDLVertex, MDLCurve, MDLSurface,
                     MDLAssemblyInstance, MDLEntity, MILBody, MILFace, MILLoop, MILCoEdge, MILEdge, MILVertex,
                     MILCurve, MILSurface, MILEntity, QVBody, QVFace, QVLoop, QVCoEdge, QVEdge, QVVertex, QVCurve,
                     QVSurface, QVEntity>;
TYPED_TEST_SUITE(MDLHandleRules, AllHandles);

// The body is compiled and run once for each type in AllHandles, so a new handle class comes under
// these rules by joining that list.
TYPED_TEST(MDLHandleRules, HoldsOneTagAndComparesByIt) {
    using H = TypeParam;
    // Equal size rules out a virtual function or an extra data member, in the derived layers as
    // much as in the base.
    static_assert(sizeof(H) == sizeof(int), "a handle is its tag and nothing else");
    static_assert(std::is_trivially_copyable_v<H>, "handles are plain values");

    // The array is declared without an initialiser, so the zero tags must come from the handle's
    // own default constructor.
    H defaults[3];
    for (const H& h : defaults) {
        EXPECT_EQ(h.GetTag(), 0);
        EXPECT_EQ(h.IsNull(), 1);
        EXPECT_EQ(h.IsValid(), 0);
        EXPECT_EQ(h.TagEquals(0), 1);
    }
    EXPECT_EQ(defaults[0] == defaults[1], 1);

    // Two separate handles on tag 41 must be equal and a third on 42 must differ: identity is the
    // number, not the object.
    H a(41), b(41), c(42);
    EXPECT_EQ(a.IsValid(), 1);
    EXPECT_EQ(a.IsNull(), 0);
    EXPECT_EQ(a == b, 1);
    EXPECT_EQ(a != b, 0);
    EXPECT_EQ(a == c, 0);
    EXPECT_EQ(a != c, 1);
    EXPECT_EQ(a != 41, 0);
    EXPECT_EQ(a != 42, 1);
    EXPECT_EQ(a.TagEquals(41), 1);

    // Going through a reference makes the next line a self-assignment, which must leave tag 41 in
    // place.
    H& self = a;
    a = self;
    EXPECT_EQ(a.GetTag(), 41);
    a = c;
    EXPECT_EQ(a.GetTag(), 42);
    a = 7;
    EXPECT_EQ(a.GetTag(), 7);
}

TEST(MILHandleLayers, QVHandlesAreBuiltFromTheMILHandleOfTheirKind) {
    const MILFace milFace(17);
    // The QV handle takes over the tag of the MIL handle: 17 goes in and 17 comes out.
    const QVFace face(milFace);
    EXPECT_EQ(face.GetTag(), 17);
    const MILCoEdge milCoEdge(18);
    EXPECT_EQ(QVCoEdge(milCoEdge).GetTag(), 18);
    // A QV handle is a MIL handle is an MDL handle: they compare through the MDL kind.
    const MDLFace& asMdl = face;
    EXPECT_EQ(asMdl == MDLFace(17), 1);
}

TEST(MILResultRecord, KeepsItsInitialValueUntilSet) {
    MILResult<int> count;
    EXPECT_EQ(count.GetStatus(), MIL_OK);
    EXPECT_EQ(count.GetValue(), 0);
    MILResult<MDLEdge> edge;
    EXPECT_EQ(edge.GetValue().IsNull(), 1);
    MILResult<QVBox> box;
    EXPECT_EQ(box.GetValue().empty(), 1);

    // Status and value are independent: setting a failing status afterwards keeps the 1.5, and a
    // copy carries both.
    MILResult<double> started(1.5, MIL_OK);
    started.SetStatus(MIL_NOT_APPLICABLE);
    EXPECT_EQ(started.GetValue(), 1.5);
    MILResult<double> copy = started;
    EXPECT_EQ(copy.GetStatus(), MIL_NOT_APPLICABLE);
    EXPECT_EQ(copy.GetValue(), 1.5);
}

}  // namespace
