// Ray picking on a block: misses, the nearest hit over several rays, hits at a ray's own start that
// are skipped, and rays fired from inside the body.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MilFixtures.h"
#include "pk/api/pk.h"

namespace {

// The block [-5, 5] x [-5, 5] x [0, 10].
QVBody CubeBody() {
    miltest::StartKernel();
    PK_AXIS2_sf_t frame;
    frame.location = {{0, 0, 0}};
    frame.axis = {{0, 0, 1}};
    frame.ref_direction = {{1, 0, 0}};
    PK_BODY_t body = PK_ENTITY_null;
    // The frame is the centre of the base, so the block reaches 5 to each side in x and y but only
    // upwards in z.
    EXPECT_EQ(PK_BODY_create_solid_block(10, 10, 10, &frame, &body), PK_ERROR_no_errors);
    return QVBody(body);
}

struct PickCase {
    std::string name;
    QVVector direction;
    // Every ray of a case shares the one direction; only the starts differ.
    std::vector<QVPosition> starts;
    int expected;
    QVPosition hit;  // when expected is 1
};

TEST(BodyPickTest, NearestHitOverTheRays) {
    QVBody body = CubeBody();
    ASSERT_NE(body.GetTag(), 0);
    const QVVector down(0, 0, -1);
    const std::vector<PickCase> cases = {
        {"single ray onto the top", down, {QVPosition(0, 0, 20)}, 1, QVPosition(0, 0, 10)},
        {"first ray misses, second hits", down, {QVPosition(100, 0, 20), QVPosition(1, 2, 30)}, 1,
         QVPosition(1, 2, 10)},
        {"the nearer of two hits wins", down, {QVPosition(1, 0, 30), QVPosition(-2, 3, 12)}, 1,
         QVPosition(-2, 3, 10)},
        {"a later ray no nearer keeps the first", down, {QVPosition(1, 1, 12), QVPosition(2, 2, 12)}, 1,
         QVPosition(1, 1, 10)},
        {"a hit at the start is skipped", down, {QVPosition(0, 0, 10)}, 1, QVPosition(0, 0, 0)},
        {"from inside the body", QVVector(1, 0, 0), {QVPosition(0, 0, 5)}, 1, QVPosition(5, 0, 5)},
        {"a direction that is not unit", QVVector(0, 0, -7), {QVPosition(0, 0, 20)}, 1,
         QVPosition(0, 0, 10)},
        {"every ray misses", down, {QVPosition(100, 0, 20), QVPosition(0, 100, 20)}, 0, QVPosition()},
        {"fired away from the body", QVVector(0, 0, 1), {QVPosition(0, 0, 20)}, 0, QVPosition()},
        {"no rays", down, {}, 0, QVPosition()},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A point that no case expects, so a call that reports a hit without writing it fails the
        // comparisons.
        QVPosition hit(-99, -99, -99);
        // The nearest hit is measured from each ray's own start. Starts at z 30 and 12 above the
        // top at z 10 are 20 and 2 away, so the second wins; two starts at z 12 tie at 2 and the
        // first is kept. From (0, 0, 10) the hit at distance 0 does not count, and the bottom at z
        // 0 is found.
        const int got = body.PickNearestAlongRays(c.direction, c.starts.data(), static_cast<int>(c.starts.size()),
                                                  QVPosition(50, 50, 50), hit);
        ASSERT_EQ(got, c.expected);
        // After a miss there is no point to compare.
        if (c.expected != 1) continue;
        EXPECT_NEAR(hit.x(), c.hit.x(), 1e-6);
        EXPECT_NEAR(hit.y(), c.hit.y(), 1e-6);
        EXPECT_NEAR(hit.z(), c.hit.z(), 1e-6);
    }
}

TEST(BodyPickTest, NoBodyOrNoStartsGiveNoHit) {
    QVPosition hit;
    const QVPosition start(0, 0, 20);
    EXPECT_EQ(QVBody(0).PickNearestAlongRays(QVVector(0, 0, -1), &start, 1, QVPosition(), hit), 0);
    // The count claims three starts but the pointer is null, so the pointer has to be checked
    // before the count is used.
    EXPECT_EQ(CubeBody().PickNearestAlongRays(QVVector(0, 0, -1), nullptr, 3, QVPosition(), hit), 0);
}

}  // namespace
