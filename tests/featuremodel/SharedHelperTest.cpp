/*
 * Checks small value types without starting the kernel: null handles, the tag an edge handle takes
 * over, and the values kept by records and parameters.
 */
#include <gtest/gtest.h>

#include "MIL/para/MDL/QVBody.h"
#include "featuremodel/ProfileEdgeRecord.h"
#include "featuremodel/QVHoleRecords.h"

namespace {

TEST(SharedHelpers, HandlesRecordsAndWrapAngle) {
    const QVBody none;
    EXPECT_EQ(none != 0, 0);
    EXPECT_EQ(QVBody(42) != 0, 1);

    QVEdge target(9);
    // A default edge has tag 0, and the target's 9 must give way to it; the old tag is no
    // fallback.
    EXPECT_EQ(InitEdgeHandle(target, MILEdge()).GetTag(), 0);
    EXPECT_EQ(InitEdgeHandle(target, MILEdge(17)).GetTag(), 17);

    // A record without curve copies deletes nothing; its direction counts only once marked.
    ProfileEdgeRecord* record = new ProfileEdgeRecord(5, 0, 0);
    EXPECT_EQ(record->GetDirectionMark(), 0);
    record->SetDirection(QVUnitVector(0, 1, 0));
    record->SetDirectionMark(1);
    EXPECT_EQ(record->GetDirection().y(), 1.0);
    delete record;

    QVHoleParam param;
    EXPECT_EQ(param.GetWrapAngle(), 0.0);
    param.wrapAngle = 3.0;
    EXPECT_EQ(param.GetWrapAngle(), 3.0);
}

}  // namespace
