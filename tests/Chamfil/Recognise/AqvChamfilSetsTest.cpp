/*
 * Checks the measures that AqvFillet and AqvChamfer take from a face and two of its coedges. Each
 * test builds a body, hands a face with its two bounding coedges to the constructor, and reads the
 * results back by zero-based parameter index. The fixture starts the kernel first, since the
 * bodies are kernel objects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Chamfil/Recognise/AqvChamfilSets.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILLoop.h"
#include "MIL/para/MDL/QVFace.h"
#include "MilFixtures.h"

namespace {

using miltest::Line;

class ChamfilSets : public ::testing::Test {
protected:
    void SetUp() override { miltest::StartKernel(); }
};

TEST_F(ChamfilSets, FilletRadiiAreOrderedWhicheverSpringComesFirst) {
    const int face = miltest::MakeConeTwin(2.0, 1.0, 3.0);  // a four-sided cone patch
    std::vector<int> generators;
    AqvLinkList<int> coedges;
    MILFace(face).GetFirstLoop().GetCoEdges(coedges);
    // Of the patch's four coedges, only the two of curve kind 0 are kept; they serve as the
    // springs.
    for (int i = 0; i < coedges.GetCount(); ++i)
        if (QVCoEdge(coedges[i]).GetSimpleCurveKind(nullptr, nullptr) == 0) generators.push_back(coedges[i]);
    // Stops here on any other count, because both entries are indexed below.
    ASSERT_EQ(generators.size(), 2u);
    for (int first : {0, 1}) {
        // The second pass swaps the springs, so a result that depended on their order would fail
        // one pass.
        const AqvFillet fillet(face, generators[static_cast<size_t>(first)],
                               generators[static_cast<size_t>(1 - first)], 0);
        const double minimum = fillet.GetParameterValue(0), maximum = fillet.GetParameterValue(1);
        EXPECT_GT(minimum, 0.0) << first;
        EXPECT_LT(minimum, maximum) << first;  // measured at the narrow and the wide end
        EXPECT_EQ(fillet.GetType(), 1);
        EXPECT_EQ(fillet.GetParameterValue(2), 0.0);
    }
    // A corner blend is not measured.
    const AqvFillet corner(face, generators[0], generators[1], 2);
    EXPECT_EQ(corner.GetParameterValue(0), -1.0);
    EXPECT_EQ(corner.GetParameterValue(1), -1.0);
    EXPECT_EQ(corner.IsSecondary(), 0);
}

TEST_F(ChamfilSets, ConstantFilletAndChamferMeasures) {
    const miltest::Prism filleted = miltest::MakeFilletedBlock();  // radius 2 on side 2
    const int fillet = filleted.sides[2];
    const AqvFillet f(fillet, miltest::FinOf(filleted.lateralEdges[2], fillet),
                      miltest::FinOf(filleted.lateralEdges[3], fillet), 1);
    // With a constant radius the minimum and maximum coincide.
    EXPECT_NEAR(f.GetParameterValue(0), 2.0, 1e-6);
    EXPECT_NEAR(f.GetParameterValue(1), 2.0, 1e-6);
    EXPECT_EQ(f.IsSecondary(), 1);
    EXPECT_NE(f.GetSheet(), 0);

    // 45 degrees with legs of 2 on the corner at (10, 10).
    const miltest::Prism chamfered =
        miltest::MakePrism({Line(0, 0), Line(10, 0), Line(10, 8), Line(8, 10), Line(0, 10)}, 4.0, true);
    const int chamfer = chamfered.sides[2];
    AqvChamfer c(chamfer, miltest::FinOf(chamfered.lateralEdges[2], chamfer),
                 miltest::FinOf(chamfered.lateralEdges[3], chamfer), 0);
    // The cut runs from (10, 8) to (8, 10): atan(2/2) is 0.785398, and the offset is the leg of 2,
    // not the cut's width of 2.828.
    EXPECT_NEAR(c.GetParameterValue(0), 3.14159265358979 / 4, 1e-6);
    EXPECT_NEAR(c.GetParameterValue(1), 2.0, 1e-6);

    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    c.Print(out);
    // A stream that was just written must be repositioned before it is read.
    std::rewind(out);
    std::string text;
    for (int ch = std::fgetc(out); ch != EOF; ch = std::fgetc(out)) text.push_back(static_cast<char>(ch));
    std::fclose(out);
    // Only the start of the text is compared, so further output may follow.
    EXPECT_EQ(text.rfind("Parameter 1, Name Angle, Val 0.785398\nParameter 2, Name Offset, Val 2.000000\n\n", 0), 0u);
    char* name = c.GetParameterName(1);
    EXPECT_STREQ(name, "Offset");
    // The name is an array the caller must free.
    delete[] name;
    EXPECT_EQ(c.GetParameterName(2), nullptr);
    c.Print(nullptr);  // nothing without a file
}

}  // namespace
