// The body check of solids revolved from profile sheets: for a sheet on one side of the axis the
// check leaves out the face-crossing test, for any other sheet it runs in full; either way its
// verdict is the kernel's full check's, and checked and repaired the body fares as under the
// repair from a full check.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MillTurnTestSupport.h"
#include "millturn/profile/AAQVMillTurn.h"

namespace {

struct SheetCase {
    std::string name;
    // The corners (x, z) of a quadrilateral in the plane y = 0, about the Z axis.
    std::vector<std::pair<double, double>> corners;
    bool valid;
};

QVBody MakeSheet(const SheetCase& c) {
    std::vector<QVPosition> points;
    for (const auto& [x, z] : c.corners) points.emplace_back(x, 0.0, z);
    const std::vector<int> kinds(points.size(), 0);
    const std::vector<double> radii(points.size(), 0.0);
    const std::vector<QVPosition> centres(points.size());
    return TheModelOps().MakeSheetFromProfile(static_cast<int>(points.size()), points.data(),
                                              QVUnitVector(0.0, 1.0, 0.0), kinds.data(), radii.data(),
                                              centres.data());
}

void PrintTo(const SheetCase& c, std::ostream* os) { *os << c.name; }

class RevolvedBodyCheck : public ::testing::TestWithParam<SheetCase> {};

TEST_P(RevolvedBodyCheck, GivesTheFullChecksVerdict) {
    const SheetCase& c = GetParam();
    mdltest::StartKernel();
    AAQVMillTurn recognizer;
    recognizer.SetAxisDirection(QVUnitVector(0.0, 0.0, 1.0));
    recognizer.SetAxisPoint(QVPosition(0.0, 0.0, 0.0));
    const int partsBefore = mttest::SessionParts();
    QVBody sheet = MakeSheet(c);
    ASSERT_FALSE(sheet.IsNull());
    QVBody result;
    recognizer.RevolveProfileBody(sheet, result);
    // The revolution itself may refuse a sheet across the axis; a body it makes is judged as the
    // full check judges it.
    if (!result.IsNull()) {
        EXPECT_EQ(recognizer.IsRevolvedBodyValid(result, sheet), result.IsClean() ? 1 : 0);
        EXPECT_EQ(recognizer.IsRevolvedBodyValid(result, sheet), c.valid ? 1 : 0);
        // Checked and repaired from one check, the body gets the verdict of the repair from a
        // full check of its own.
        QVBody copy = result.Copy();
        ASSERT_FALSE(copy.IsNull());
        EXPECT_EQ(recognizer.CheckAndRepairRevolvedBody(result, sheet), copy.CheckAndRepair());
        EXPECT_EQ(result.IsClean(), copy.IsClean());
        copy.DeleteBody();
        result.DeleteBody();
    } else {
        EXPECT_FALSE(c.valid) << "a sheet on one side of the axis gave no solid";
    }
    sheet.DeleteBody();
    EXPECT_EQ(mttest::SessionParts(), partsBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, RevolvedBodyCheck,
    ::testing::Values(SheetCase{"Ring", {{2, 0}, {10, 0}, {10, 5}, {2, 5}}, true},
                      SheetCase{"Disc", {{0, 0}, {10, 0}, {10, 5}, {0, 5}}, true},
                      SheetCase{"Cone", {{0, 0}, {10, 0}, {0, 5}}, true},
                      SheetCase{"AcrossTheAxis", {{-3, 0}, {10, 0}, {10, 5}, {-3, 5}}, false},
                      SheetCase{"CornerOverTheAxis", {{1, 0}, {10, 0}, {10, 5}, {-2, 5}}, false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
