// The turned-profile helpers: a value against a range, a handle's tag against a value, the closest
// point of a face.
#include <gtest/gtest.h>

#include <cmath>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "TurnedFixtures.h"
#include "turning/geometry/TurnedProfileHelpers.h"

namespace {

TEST(TurnedProfileHelpers, ValuesAgainstRangesAndTags) {
    const struct {
        int value, low, high, expected;
    } cases[] = {{-1, 0, 3, -1}, {0, 0, 3, 0}, {3, 0, 3, 0}, {4, 0, 3, 1}, {2, 2, 2, 0}};
    for (const auto& c : cases) EXPECT_EQ(IsOutsideRange(c.value, c.low, c.high), c.expected) << c.value;
    EXPECT_EQ(TagHandleDiffers(QVFace(7), 7), 0);
    EXPECT_EQ(TagHandleDiffers(QVFace(7), 8), 1);
    EXPECT_EQ(PassThrough(5), 5);
}

TEST(TurnedProfileHelpers, TheClosestPointOfAFaceLiesOnIt) {
    const int body = turntest::MakeFixtureBody(turntest::Fixtures()[7], false);  // bushing, radius 10
    QVTagList faces;
    QVBody(body).GetAllFaces(faces);
    bool seen = false;
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVPosition out(1, 2, 3);
        const QVFace face(faces[i]);
        EXPECT_EQ(&CopyClosestPointOnFace(face, QVPosition(30, 0, 15), out), &out);
        if (std::fabs(std::hypot(out.x(), out.y()) - 10.0) < 1e-6 && std::fabs(out.z() - 15.0) < 1e-6) seen = true;
        EXPECT_LT(face.GetDistanceTo(out), 1e-6);
    }
    EXPECT_TRUE(seen);  // the outer cylinder's nearest point lies on the radius through the position
    turntest::DeleteBody(body);
}

}  // namespace
