// Partition marks around trial changes of a body.
#include <gtest/gtest.h>

#include "KernelFixtures.h"
#include "MIL/para/MDL/MDL.h"
#include "MIL/para/MDL/MILPartitionMark.h"
#include "pk/api/pk.h"

namespace {

using namespace mdltest;

bool IsLive(int tag) {
    PK_LOGICAL_t is = 0;
    PK_ENTITY_is(tag, &is);
    return is != 0;
}

TEST(MILPartitionMark, GoToRestoresABodyThatTheTrialDeleted) {
    const QVBody body(ReceiveBody("xt/nut.x_t"));
    MILPartitionMark mark;
    EXPECT_EQ(mark.IsRollbackOn(body), 1);
    ASSERT_EQ(mark.Make(body), 1);
    ASSERT_NE(mark.GetTag(), 0);

    const int tag = body.GetTag();
    ASSERT_EQ(PK_ENTITY_delete(1, &tag), 0);
    ASSERT_FALSE(IsLive(tag));
    EXPECT_EQ(mark.GoTo(body), 1);
    EXPECT_TRUE(IsLive(tag));
    EXPECT_EQ(body.GetNumFaces(), 4);

    // The mark stays held after a roll-back and can then be deleted once.
    EXPECT_EQ(mark.Delete(body), 1);
    EXPECT_EQ(mark.GetTag(), 0);
    EXPECT_EQ(mark.Delete(body), 0);
}

TEST(MILPartitionMark, NothingIsHeldForADeadBody) {
    StartKernel();
    MILPartitionMark mark;
    EXPECT_EQ(mark.Make(QVBody(kDeadTag)), 0);
    EXPECT_EQ(mark.GetTag(), 0);
    EXPECT_EQ(mark.GoTo(QVBody(kDeadTag)), 0);
    EXPECT_EQ(mark.Delete(QVBody(kDeadTag)), 0);
}

TEST(MILPartitionMark, ARollBackTheKernelRefusesIsReportedAsFailed) {
    const QVBody body(ReceiveBody("xt/nut.x_t"));
    MILPartitionMark earlier, later;
    ASSERT_EQ(earlier.Make(body), 1);
    ASSERT_EQ(later.Make(body), 1);
    // Rolling back to the earlier mark removes the later one from the partition.
    ASSERT_EQ(earlier.GoTo(body), 1);
    EXPECT_EQ(later.GoTo(body), 0);
    EXPECT_EQ(later.Delete(body), 0);
    EXPECT_EQ(earlier.Delete(body), 1);
}

}  // namespace
