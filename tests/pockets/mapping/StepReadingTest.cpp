// Steps cut along a block's top edges, each a floor under a wall, open at both ends and on top. A
// step is a slot machined from above down to its floor: its direction is the floor's normal, it has
// a floor (blind) and its depth is the wall's height. The side-step reading of the slot refinement,
// which takes the two faces the wall runs between as the ends of a through slot along the wall,
// stays out of it: it would give a through slot along the step, as deep as the block is long.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "pk/api/pk.h"
#include "pk/api/pk_boolean.h"
#include "pk/api/pk_part_report.h"
#include "pk/api/pk_topol.h"
#include "pk/ops/OcctReference.h"
#include "recognize/RecognizeCommand.h"
#include "RecognizedPockets.h"

namespace {

namespace fs = std::filesystem;
using kivu::recognize::FeatureRecord;

// A block a x b x c standing on z = z0 over [x, x + a] x [y, y + b], its sides turned by the
// reference direction (rx, ry) about z through the middle of its base; 0 when the kernel refuses it.
PK_BODY_t Block(double cx, double cy, double z0, double a, double b, double c, double rx = 1, double ry = 0) {
    PK_AXIS2_sf_t frame{};
    frame.location = {{cx, cy, z0}};
    frame.axis = {{0, 0, 1}};
    const double n = std::hypot(rx, ry);
    frame.ref_direction = {{rx / n, ry / n, 0}};
    PK_BODY_t block = PK_ENTITY_null;
    return PK_BODY_create_solid_block(a, b, c, &frame, &block) == PK_ERROR_no_errors ? block : 0;
}

struct StepCase {
    const char* name;
    bool alongX;   // the step runs along the top edge at y = 60 (100 long), else at x = 100 (60 long)
    double width;  // of the floor, across the step
    double depth;  // the wall's height
};

// The block 100 x 60 x 40 with a step along one of its top edges.
PK_BODY_t MakeSteppedBlock(const StepCase& c) {
    if (!kivu::pk::EnsureSession().ok())
        return 0;
    PK_BODY_t block = Block(50, 30, 0, 100, 60, 40);
    const double z = 40 - c.depth;
    PK_BODY_t tool = c.alongX ? Block(50, 60 - c.width / 2 + 5, z, 110, c.width + 10, c.depth + 5)
                              : Block(100 - c.width / 2 + 5, 30, z, c.width + 10, 70, c.depth + 5);
    if (!block || !tool)
        return 0;
    int count = 0;
    PK_BODY_t* bodies = nullptr;
    if (PK_BODY_subtract_bodies(block, 1, &tool, &count, &bodies) != PK_ERROR_no_errors)
        return 0;
    PK_MEMORY_free(bodies);
    return block;
}

// The block written as a STEP file (its B-surface copy with `nurbs`) and recognized with the
// pockets family alone.
std::vector<FeatureRecord> RecognizeStep(const StepCase& c, bool nurbs) {
    return pockettest::RecognizePocketsOfBody(MakeSteppedBlock(c), std::string("stepped_block_") + (c.alongX ? "x" : "y"),
                                              nurbs);
}

TEST(StepReading, AStepIsASlotMachinedFromAboveDownToItsFloor) {
    const StepCase cases[] = {{"a step 20 wide and 15 deep along the long edge", true, 20, 15},
                              {"a step 25 wide and 10 deep along the short edge", false, 25, 10}};
    for (const StepCase& c : cases)
        for (bool nurbs : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (nurbs ? ", B-surface copy" : ", analytic"));
            const std::vector<FeatureRecord> features = RecognizeStep(c, nurbs);
            ASSERT_EQ(features.size(), 1u);
            const FeatureRecord& slot = features[0];
            EXPECT_EQ(slot.display, "Slot");
            std::set<int> faces;
            for (const auto& f : slot.faces)
                faces.insert(f.index);
            EXPECT_EQ(faces.size(), 2u);
            ASSERT_TRUE(slot.direction.has_value());
            EXPECT_NEAR(std::fabs((*slot.direction)[2]), 1.0, 1e-6);
            ASSERT_TRUE(slot.milling.has_value());
            EXPECT_EQ(slot.milling->endType, "BLIND TYPE");
            EXPECT_EQ(slot.milling->slotType, "CORNER");
            // The wall's height, whatever the unit the file is read in (millimetres or metres).
            const double depth = slot.milling->depth;
            EXPECT_GT(depth, 0.0);
            EXPECT_NEAR(depth / (depth > 1.0 ? c.depth : c.depth / 1000.0), 1.0, 1e-6);
        }
}

} // namespace
