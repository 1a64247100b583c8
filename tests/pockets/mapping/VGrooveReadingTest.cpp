// V grooves cut into the top of a block: two slanted walls meeting in a line. Open at both ends, a V
// groove is a through slot along its line (machined with a V cutter or a ball end mill along it): its
// direction is the line, its depth the groove's length, its profile the triangle of the walls and the
// mouth (an irregular outline whose bounds are the mouth's width and the groove's depth), and it is no
// corner slot. Read from either wall's normal it would be a step on a slanted floor, whose wall
// leans out: a corner slot with a steep draft. A groove that ends in a wall is not through; a step
// along the block's edge and a rectangular slot across it keep their readings.
#include <gtest/gtest.h>

#include <algorithm>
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

constexpr double kPi = 3.14159265358979323846;

// The block 100 x 60 x 40 over [0, 100] x [0, 60] x [0, 40].
constexpr double kLength = 100, kWidth = 60, kHeight = 40;

struct Vec {
    double x, y, z;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// A block a x b x c whose frame has its origin in the middle of the base, x along ref and z along axis.
PK_BODY_t Block(Vec origin, Vec axis, Vec ref, double a, double b, double c) {
    PK_AXIS2_sf_t frame{};
    frame.location = {{origin.x, origin.y, origin.z}};
    frame.axis = {{axis.x, axis.y, axis.z}};
    frame.ref_direction = {{ref.x, ref.y, ref.z}};
    PK_BODY_t block = PK_ENTITY_null;
    return PK_BODY_create_solid_block(a, b, c, &frame, &block) == PK_ERROR_no_errors ? block : 0;
}

PK_BODY_t StockBlock() { return Block({kLength / 2, kWidth / 2, 0}, {0, 0, 1}, {1, 0, 0}, kLength, kWidth, kHeight); }

bool Subtract(PK_BODY_t target, PK_BODY_t tool) {
    int count = 0;
    PK_BODY_t* bodies = nullptr;
    if (PK_BODY_subtract_bodies(target, 1, &tool, &count, &bodies) != PK_ERROR_no_errors)
        return false;
    PK_MEMORY_free(bodies);
    return true;
}

struct GrooveCase {
    const char* name;
    bool alongX;    // the groove runs along x (100 long) at y = 30, else along y (60 long) at x = 50
    double tilt;    // degrees between the first wall and the top, before the stretch
    double depth;   // before the stretch
    double stretch; // the tool is stretched along z about the top by this factor
    bool through;   // else the groove stops 20 short of the far end, in a wall
};

double Radians(double degrees) { return degrees * kPi / 180.0; }

// The groove's final depth and its width at the mouth.
double GrooveDepth(const GrooveCase& c) { return c.depth * c.stretch; }
double MouthWidth(const GrooveCase& c) {
    const double t = std::tan(Radians(c.tilt));
    return c.depth * (1.0 / t + t);
}
double GrooveLength(const GrooveCase& c) { return c.through ? (c.alongX ? kLength : kWidth) : (c.alongX ? kLength : kWidth) - 20; }

// The block with the groove: the tool is a block turned about the groove's line so that one of its
// edges is the groove's bottom line and its two faces there rise at tilt and 90 - tilt degrees,
// stretched along z about the top to give other angles.
PK_BODY_t MakeGroovedBlock(const GrooveCase& c) {
    if (!kivu::pk::EnsureSession().ok())
        return 0;
    const Vec line = c.alongX ? Vec{1, 0, 0} : Vec{0, 1, 0};
    const Vec across = Cross(line, {0, 0, 1});
    const double t = Radians(c.tilt);
    const Vec u = std::cos(t) * across + Vec{0, 0, std::sin(t)};
    const Vec w = -std::sin(t) * across + Vec{0, 0, std::cos(t)};
    const double size = (c.depth + 20) * 2;
    const double run = (c.alongX ? kLength : kWidth) + 20;
    // The tool's base middle sits half its size along u from the bottom line, so that its corner
    // edge is the line; the groove's length starts 10 before the block and ends 10 beyond it, or 20
    // short of the far end.
    const double middle = c.through ? run / 2 - 10 : (run - 40) / 2 - 10;
    const double length = c.through ? run : run - 40;
    const Vec bottom = (c.alongX ? Vec{middle, kWidth / 2, 0} : Vec{kLength / 2, middle, 0}) + Vec{0, 0, kHeight - c.depth};
    PK_BODY_t tool = Block(bottom + (size / 2) * u, w, u, size, length, size);
    PK_BODY_t block = StockBlock();
    if (!tool || !block)
        return 0;
    if (c.stretch != 1.0) {
        PK_TRANSF_sf_t sf{};
        sf.matrix[0][0] = sf.matrix[1][1] = sf.matrix[3][3] = 1.0;
        sf.matrix[2][2] = c.stretch;
        sf.matrix[2][3] = kHeight * (1.0 - c.stretch);
        PK_TRANSF_t transf = PK_ENTITY_null;
        if (PK_TRANSF_create(&sf, &transf) != PK_ERROR_no_errors ||
            PK_BODY_transform(tool, transf, 1e-6, nullptr, nullptr, nullptr) != PK_ERROR_no_errors)
            return 0;
    }
    return Subtract(block, tool) ? block : 0;
}

// The body written as a STEP file (its B-surface copy with `nurbs`) and recognized with the pockets
// family alone; the features of its one part.
std::vector<FeatureRecord> RecognizeBody(PK_BODY_t body, const std::string& stem, bool nurbs) {
    return pockettest::RecognizePocketsOfBody(body, stem, nurbs);
}

// A length in the file's unit (millimetres or metres) against millimetres.
void ExpectLength(double found, double millimetres, const char* what) {
    EXPECT_GT(found, 0.0) << what;
    EXPECT_NEAR(found / (found > 1.0 ? millimetres : millimetres / 1000.0), 1.0, 1e-4) << what;
}

std::set<int> FaceIndices(const FeatureRecord& f) {
    std::set<int> faces;
    for (const auto& face : f.faces)
        faces.insert(face.index);
    return faces;
}

TEST(VGrooveReading, AGrooveOpenAtBothEndsIsAThroughSlotAlongItsLine) {
    const GrooveCase cases[] = {
        {"a right-angled V 20 wide and 10 deep across the block", false, 45, 10, 1.0, true},
        {"a wide V 24 wide and 6 deep across the block", false, 45, 12, 0.5, true},
        {"a steep V 12 wide and 9 deep along the block", true, 45, 6, 1.5, true},
        {"a lopsided V with walls at 30 and 60 degrees along the block", true, 30, 8, 1.0, true},
    };
    for (const GrooveCase& c : cases)
        for (bool nurbs : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (nurbs ? ", B-surface copy" : ", analytic"));
            const std::vector<FeatureRecord> features = RecognizeBody(MakeGroovedBlock(c), "v_groove", nurbs);
            ASSERT_EQ(features.size(), 1u);
            const FeatureRecord& slot = features[0];
            EXPECT_EQ(slot.display, "Slot");
            EXPECT_EQ(FaceIndices(slot).size(), 2u);
            ASSERT_TRUE(slot.direction.has_value());
            const auto& d = *slot.direction;
            EXPECT_NEAR(std::fabs(c.alongX ? d[0] : d[1]), 1.0, 1e-6);
            ASSERT_TRUE(slot.milling.has_value());
            EXPECT_EQ(slot.milling->endType, "THROUGH TYPE");
            EXPECT_NE(slot.milling->slotType, "CORNER");
            ExpectLength(slot.milling->depth, GrooveLength(c), "length");
            EXPECT_EQ(slot.milling->shape, "IRREGULAR");
            const auto& sizes = slot.milling->sizes;
            const auto size = [&](const char* name) {
                const auto at = std::find_if(sizes.begin(), sizes.end(), [&](const auto& s) { return s.first == name; });
                return at == sizes.end() ? 0.0 : at->second;
            };
            ExpectLength(size("Bound Length"), std::max(MouthWidth(c), GrooveDepth(c)), "bound length");
            ExpectLength(size("Bound Width"), std::min(MouthWidth(c), GrooveDepth(c)), "bound width");
        }
}

// A groove that ends in a wall is no through slot, and its line is not its direction.
TEST(VGrooveReading, AGrooveEndingInAWallIsNotThrough) {
    const GrooveCase cases[] = {{"a right-angled V across the block, ending 20 short", false, 45, 10, 1.0, false},
                                {"a wide V along the block, ending 20 short", true, 45, 12, 0.5, false}};
    for (const GrooveCase& c : cases)
        for (bool nurbs : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (nurbs ? ", B-surface copy" : ", analytic"));
            const std::vector<FeatureRecord> features = RecognizeBody(MakeGroovedBlock(c), "blind_v_groove", nurbs);
            ASSERT_FALSE(features.empty());
            for (const FeatureRecord& f : features) {
                if (!f.milling)
                    continue;
                EXPECT_NE(f.milling->endType, "THROUGH TYPE") << f.display;
            }
        }
}

// The neighbours: a rectangular slot across the block is a through slot of its three faces, not a
// corner slot; a step along the block's top edge stays a corner slot machined from above.
TEST(VGrooveReading, RectangularSlotsAndStepsKeepTheirReadings) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        {
            PK_BODY_t block = kivu::pk::EnsureSession().ok() ? StockBlock() : 0;
            PK_BODY_t tool = Block({50, 30, 30}, {0, 0, 1}, {1, 0, 0}, 16, 80, 20);
            ASSERT_TRUE(block && tool && Subtract(block, tool));
            const std::vector<FeatureRecord> features = RecognizeBody(block, "rectangular_slot", nurbs);
            ASSERT_EQ(features.size(), 1u);
            ASSERT_TRUE(features[0].milling.has_value());
            EXPECT_EQ(FaceIndices(features[0]).size(), 3u);
            EXPECT_EQ(features[0].milling->endType, "THROUGH TYPE");
            EXPECT_NE(features[0].milling->slotType, "CORNER");
        }
        {
            PK_BODY_t block = kivu::pk::EnsureSession().ok() ? StockBlock() : 0;
            PK_BODY_t tool = Block({50, 60, 28}, {0, 0, 1}, {1, 0, 0}, 110, 30, 20);
            ASSERT_TRUE(block && tool && Subtract(block, tool));
            const std::vector<FeatureRecord> features = RecognizeBody(block, "edge_step", nurbs);
            ASSERT_EQ(features.size(), 1u);
            ASSERT_TRUE(features[0].milling.has_value() && features[0].direction.has_value());
            EXPECT_NEAR(std::fabs((*features[0].direction)[2]), 1.0, 1e-6);
            EXPECT_EQ(features[0].milling->endType, "BLIND TYPE");
            EXPECT_EQ(features[0].milling->slotType, "CORNER");
        }
    }
}

} // namespace
