// A six-sided passage through a block, crossed by passages along the block that cut away all of its
// walls over two heights and, between them, the half of its walls on one side: between the two
// crossings only three pieces of its walls remain, open on one side and swept between the crossings.
// Those pieces are the passage's walls: they belong to its through pockets, not to a through slot of
// their own.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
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

constexpr double kPi = 3.14159265358979323846;

// A block a x b x c on z = z0 centred on (cx, cy), turned by `degrees` about z.
PK_BODY_t Block(double cx, double cy, double z0, double a, double b, double c, double degrees = 0) {
    PK_AXIS2_sf_t frame{};
    frame.location = {{cx, cy, z0}};
    frame.axis = {{0, 0, 1}};
    frame.ref_direction = {{std::cos(degrees * kPi / 180), std::sin(degrees * kPi / 180), 0}};
    PK_BODY_t block = PK_ENTITY_null;
    return PK_BODY_create_solid_block(a, b, c, &frame, &block) == PK_ERROR_no_errors ? block : 0;
}

bool Boolean(PK_BODY_t target, PK_BODY_t tool, bool subtract) {
    int count = 0;
    PK_BODY_t* bodies = nullptr;
    const PK_ERROR_code_t e = subtract ? PK_BODY_subtract_bodies(target, 1, &tool, &count, &bodies)
                                       : PK_BODY_intersect_bodies(target, 1, &tool, &count, &bodies);
    if (e != PK_ERROR_no_errors)
        return false;
    PK_MEMORY_free(bodies);
    return count == 1;
}

struct PassageCase {
    const char* name;
    double widths[3];  // across each pair of flats
    double turns[3];   // the directions of the three pairs of flats, degrees about z
};

// The six-sided prism along z through (50, 30): three slabs intersected; the first pair of flats
// faces along y.
PK_BODY_t SixSidedTool(const PassageCase& c) {
    PK_BODY_t tool = Block(50, 30, -10, 80, c.widths[0], 60, c.turns[0]);
    for (int i = 1; i < 3 && tool; ++i) {
        PK_BODY_t slab = Block(50, 30, -10, 80, c.widths[i], 60, c.turns[i]);
        if (!slab || !Boolean(tool, slab, false))
            return 0;
    }
    return tool;
}

// The block 100 x 60 x 40 with the passage along z, crossed along x over z 12 to 18 and 28 to 34
// across its whole width, and over z 16 to 30 on its side beyond y = 30.
PK_BODY_t MakeCrossedPassage(const PassageCase& c) {
    if (!kivu::pk::EnsureSession().ok())
        return 0;
    PK_BODY_t block = Block(50, 30, 0, 100, 60, 40);
    PK_BODY_t tools[] = {SixSidedTool(c), Block(50, 30, 12, 120, 40, 6), Block(50, 30, 28, 120, 40, 6),
                         Block(50, 40, 16, 120, 20, 14)};
    if (!block)
        return 0;
    for (PK_BODY_t tool : tools)
        if (!tool || !Boolean(block, tool, true))
            return 0;
    return block;
}

std::vector<FeatureRecord> RecognizeBody(PK_BODY_t body, bool nurbs) {
    return pockettest::RecognizePocketsOfBody(body, "crossed_passage", nurbs);
}

bool AlongZ(const FeatureRecord& f) { return f.direction && std::fabs(std::fabs((*f.direction)[2]) - 1.0) < 1e-6; }

TEST(CrossedPassage, TheWallPiecesBetweenTwoCrossingsBelongToThePassage) {
    const PassageCase cases[] = {{"a hexagonal passage 16 across its flats", {16, 16, 16}, {90, 30, 150}},
                                 {"an irregular six-sided passage", {14, 18, 20}, {90, 25, 140}}};
    for (const PassageCase& c : cases)
        for (bool nurbs : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (nurbs ? ", B-surface copy" : ", analytic"));
            const std::vector<FeatureRecord> features = RecognizeBody(MakeCrossedPassage(c), nurbs);
            // Along the passage nothing but its through pockets (the segments above and below the
            // crossings, six walls each), which hold the pieces between the crossings too.
            int pockets = 0;
            size_t faces = 0;
            for (const FeatureRecord& f : features) {
                ASSERT_TRUE(f.milling.has_value()) << f.display;
                if (!AlongZ(f))
                    continue;
                EXPECT_EQ(f.display, "Pocket");
                EXPECT_EQ(f.milling->endType, "THROUGH TYPE");
                ++pockets;
                faces += f.faces.size();
            }
            EXPECT_GE(pockets, 1);
            EXPECT_GT(faces, 12u);
        }
}

} // namespace
