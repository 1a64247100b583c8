// The planar outline classifier on the top faces of OCCT prisms over lines and arcs, each once
// with its kernel lines and circles and once as a copy whose curves and surfaces are all NURBS:
// both give the shape named, with the sizes listed, and the copy gives every value the analytic
// face gives; so do sheets over such outlines whose edges are B-curves, split as the profile
// sheets of free-form parts carry them. The classifier measures a face's outline once for all its
// shape tests; each test run on its own measures the face afresh, and the two give the same values
// to the last bit.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "OcctPocketParts.h"
#include "parameterizers/QVOutlineShape.h"

namespace {

using paramtest::ArcTo;
using paramtest::To;

struct Classified {
    std::string name;
    std::map<std::string, double> values;
};

Classified Classify(int face) {
    Classified out;
    QVOutlineShape* shape = nullptr;
    ClassifyFaceOutline(&face, shape);
    const std::unique_ptr<QVOutlineShape> owned(shape);
    if (!shape) return out;
    out.name = shape->GetName() ? shape->GetName() : "";
    for (int i = 0; i < shape->GetParameterCount(); ++i)
        out.values[shape->GetParameter(i)->GetName()] = shape->GetParameter(i)->GetValue();
    return out;
}

// The classifier's sequence of shape tests, each test measuring the face on its own, with the
// values in the slots the classifier gives them.
int FindKindTestByTest(int face, double Q[20]) {
    if (IsRoundedRectangleOutline(face, Q[0], Q[1], Q[2], Q + 3)) return 2;
    if (IsObroundOutline(face, Q[0], Q[1], Q[2], Q + 3, Q + 6)) return 5;
    if (IsCircleOutline(face, Q[0], Q[1], Q[2], Q[3])) return 3;
    if (IsUOutline(face, Q)) return 6;
    if (IsTeeOutline(face, Q)) return 7;
    if (IsIrregularOutline(face, Q[0])) return 4;
    return 0;
}

}  // namespace

TEST(ClassifyFaceOutline, OneMeasurementGivesWhatEachTestMeasuresAlone) {
    using paramtest::OutlineCorner;
    const double slant = std::atan2(2.0, 1.0);
    const std::vector<OutlineCorner> square = {To(15, 5), To(25, 5), To(25, 15), To(15, 15)};
    const std::vector<OutlineCorner> disc = {ArcTo(16, 10, 20, 10, true), ArcTo(24, 10, 20, 10, true)};
    const std::vector<OutlineCorner> rounded = {To(36, 0), ArcTo(40, 4, 36, 4, true), To(40, 16),
                                                ArcTo(36, 20, 36, 16, true), To(4, 20), ArcTo(0, 16, 4, 16, true),
                                                To(0, 4), ArcTo(4, 0, 4, 4, true)};
    struct Case {
        const char* what;
        std::vector<OutlineCorner> outline;
        std::vector<OutlineCorner> hole;
        const char* name;
        std::map<std::string, double> expected;
    } cases[] = {
        {"sharp rectangle", {To(0, 0), To(30, 0), To(30, 20), To(0, 20)}, {}, "RECTANGLE", {{"LENGTH", 30}, {"WIDTH", 20}}},
        {"rounded rectangle", rounded, {}, "RECTANGLE", {{"LENGTH", 40}, {"WIDTH", 20}, {"CORNER", 4}}},
        {"obround", {To(25, 0), ArcTo(25, 10, 25, 5, true), To(5, 10), ArcTo(5, 0, 5, 5, true)}, {}, "OBROUND",
         {{"LENGTH", 30}, {"WIDTH", 10}}},
        {"disc", disc, {}, "CIRCLE", {{"RADIUS", 4}}},
        // The side the U test measures the length of, split in two: after the walk's start, and
        // through it (the walk's last run goes on into its first).
        {"trapezoid whose top is split after the start",
         {To(17, 20), To(10, 20), To(0, 0), To(40, 0), To(30, 20)},
         {},
         "U",
         {{"WIDTH", 20}, {"HEIGHT", 20}, {"FIRST_ANGLE", slant}}},
        {"trapezoid whose top is split through the start",
         {To(10, 20), To(0, 0), To(40, 0), To(30, 20), To(17, 20)},
         {},
         "U",
         {{"WIDTH", 20}, {"HEIGHT", 20}, {"SECOND_ANGLE", slant}}},
        {"T whose cross bar's top is split in three",
         {To(20, 0), To(20, 20), To(30, 20), To(30, 30), To(20, 30), To(5, 30), To(0, 30), To(0, 20), To(10, 20),
          To(10, 0)},
         {},
         "TEE",
         {{"WIDTH", 10}, {"CROSS_BAR_WIDTH", 30}, {"DEPTH", 20}}},
        {"L with one rounded corner",
         {To(17, 0), ArcTo(20, 3, 17, 3, true), To(20, 10), To(10, 10), To(10, 20), To(0, 20), To(0, 0)},
         {},
         "IRREGULAR",
         {{"BOUNDLENGTH", 20}, {"BOUNDWIDTH", 20}, {"CORNER", 3}}},
        // More sides than the rectangle, U and tee walks take.
        {"comb of five teeth",
         {To(50, 0), To(50, 20), To(45, 20), To(45, 10), To(40, 10), To(40, 20), To(35, 20), To(35, 10), To(30, 10),
          To(30, 20), To(25, 20), To(25, 10), To(20, 10), To(20, 20), To(15, 20), To(15, 10), To(10, 10), To(10, 20),
          To(5, 20), To(5, 10), To(0, 10)},
         {},
         "IRREGULAR",
         {{"BOUNDLENGTH", 50}, {"BOUNDWIDTH", 20}, {"CORNER", 0}}},
        // Faces with a hole: the walks run on past the first loop's coedges into them again.
        {"sharp rectangle around a square hole",
         {To(0, 0), To(40, 0), To(40, 20), To(0, 20)},
         square,
         "IRREGULAR",
         {{"BOUNDLENGTH", 40}, {"BOUNDWIDTH", 20}, {"CORNER", 0}}},
        {"rounded rectangle around a round hole", rounded, disc, "IRREGULAR",
         {{"BOUNDLENGTH", 40}, {"BOUNDWIDTH", 20}, {"CORNER", 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool nurbs : {false, true}) {
            SCOPED_TRACE(nurbs ? "NURBS copy" : "analytic");
            const int face = paramtest::MakeOutlinePrismTop(c.outline, nurbs, c.hole);
            ASSERT_NE(face, 0);
            const Classified got = Classify(face);
            EXPECT_EQ(got.name, c.name);
            for (const auto& [key, value] : c.expected) {
                ASSERT_TRUE(got.values.count(key)) << key;
                EXPECT_NEAR(got.values.at(key), value, 1e-6) << key;
            }
            double P[20] = {}, Q[20] = {};
            const int kind = FindOutlineShapeKind(&face, P);
            EXPECT_EQ(FindKindTestByTest(face, Q), kind);
            for (int i = 0; i < 20; ++i) {
                // The bounding lengths of an irregular outline come after its test.
                if (kind == 4 && (i == 1 || i == 2)) continue;
                EXPECT_EQ(P[i], Q[i]) << "slot " << i;
            }
        }
    }
}

TEST(ClassifyFaceOutline, NurbsCopyGivesTheAnalyticShapeAndSizes) {
    const double slant = std::atan2(2.0, 1.0);
    struct Case {
        const char* what;
        std::vector<paramtest::OutlineCorner> outline;
        const char* name;
        std::map<std::string, double> expected;
    } cases[] = {
        {"sharp rectangle",
         {To(0, 0), To(30, 0), To(30, 20), To(0, 20)},
         "RECTANGLE",
         {{"LENGTH", 30}, {"WIDTH", 20}, {"CORNER", 0}, {"FIRST_RADIUS", 0}}},
        {"rectangle with corners of radius 4",
         {To(36, 0), ArcTo(40, 4, 36, 4, true), To(40, 16), ArcTo(36, 20, 36, 16, true), To(4, 20),
          ArcTo(0, 16, 4, 16, true), To(0, 4), ArcTo(4, 0, 4, 4, true)},
         "RECTANGLE",
         {{"LENGTH", 40}, {"WIDTH", 20}, {"CORNER", 4}, {"FIRST_RADIUS", 4}, {"SECOND_RADIUS", 4},
          {"THIRD_RADIUS", 4}, {"FOURTH_RADIUS", 4}}},
        {"obround", {To(25, 0), ArcTo(25, 10, 25, 5, true), To(5, 10), ArcTo(5, 0, 5, 5, true)}, "OBROUND",
         {{"LENGTH", 30}, {"WIDTH", 10}, {"CORNER", 5}}},
        {"disc of two half circles", {ArcTo(-6, 0, 0, 0, true), ArcTo(6, 0, 0, 0, true)}, "CIRCLE", {{"RADIUS", 6}}},
        {"isosceles trapezoid",
         {To(40, 0), To(30, 20), To(10, 20), To(0, 0)},
         "U",
         {{"WIDTH", 20}, {"HEIGHT", 20}, {"FIRST_ANGLE", slant}, {"SECOND_ANGLE", slant}, {"FIRST_RADIUS", 0}}},
        {"trapezoid with one corner of radius 3",
         {To(37, 0), ArcTo(40, 3, 37, 3, true), To(40, 20), To(20, 20), To(0, 0)},
         "U",
         {{"HEIGHT", 20}}},
        {"T with a centred stem",
         {To(20, 0), To(20, 20), To(30, 20), To(30, 30), To(0, 30), To(0, 20), To(10, 20), To(10, 0)},
         "TEE",
         {{"WIDTH", 10}, {"CROSS_BAR_WIDTH", 30}, {"DEPTH", 20}, {"CROSS_BAR_DEPTH", 10}, {"OFFSET", 10}}},
        {"T with the stem's inner corners rounded with radius 2",
         {To(20, 0), To(20, 18), ArcTo(22, 20, 22, 18, false), To(30, 20), To(30, 30), To(0, 30), To(0, 20),
          To(8, 20), ArcTo(10, 18, 8, 18, false), To(10, 0)},
         "TEE",
         {{"WIDTH", 10}, {"CROSS_BAR_WIDTH", 30}, {"DEPTH", 20}, {"CROSS_BAR_DEPTH", 10}, {"OFFSET", 10}}},
        // Sides and arcs split into several edges, as the faces of free-form copies and of
        // profiles built from split wall edges carry them: each run is one side or one arc.
        {"T whose cross bar's top is split in three",
         {To(20, 0), To(20, 20), To(30, 20), To(30, 30), To(20, 30), To(5, 30), To(0, 30), To(0, 20), To(10, 20),
          To(10, 0)},
         "TEE",
         {{"WIDTH", 10}, {"CROSS_BAR_WIDTH", 30}, {"DEPTH", 20}, {"CROSS_BAR_DEPTH", 10}, {"OFFSET", 10}}},
        {"rectangle whose first side and one corner arc are split in two",
         {To(20, 0), To(36, 0), ArcTo(38.828427125, 1.171572875, 36, 4, true), ArcTo(40, 4, 36, 4, true),
          To(40, 16), ArcTo(36, 20, 36, 16, true), To(4, 20), ArcTo(0, 16, 4, 16, true), To(0, 4),
          ArcTo(4, 0, 4, 4, true)},
         "RECTANGLE",
         {{"LENGTH", 40}, {"WIDTH", 20}, {"CORNER", 4}, {"FIRST_RADIUS", 4}, {"SECOND_RADIUS", 4},
          {"THIRD_RADIUS", 4}, {"FOURTH_RADIUS", 4}}},
        {"trapezoid whose base is split where the walk starts",
         {To(20, 0), To(40, 0), To(30, 20), To(10, 20), To(0, 0)},
         "U",
         {{"WIDTH", 20}, {"HEIGHT", 20}, {"FIRST_ANGLE", slant}, {"SECOND_ANGLE", slant}}},
        {"obround whose round ends are each split in two",
         {To(25, 0), ArcTo(30, 5, 25, 5, true), ArcTo(25, 10, 25, 5, true), To(5, 10), ArcTo(0, 5, 5, 5, true),
          ArcTo(5, 0, 5, 5, true)},
         "OBROUND",
         {{"LENGTH", 30}, {"WIDTH", 10}, {"CORNER", 5}}},
        {"L with one rounded corner",
         {To(17, 0), ArcTo(20, 3, 17, 3, true), To(20, 10), To(10, 10), To(10, 20), To(0, 20), To(0, 0)},
         "IRREGULAR",
         {{"BOUNDLENGTH", 20}, {"BOUNDWIDTH", 20}, {"CORNER", 3}}},
        {"slot opening with one round end",
         {To(20, 0), To(20, 6), To(8, 6), ArcTo(8, 0, 8, 3, true)},
         "IRREGULAR",
         {{"BOUNDLENGTH", 15}, {"BOUNDWIDTH", 6}, {"CORNER", 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Classified forms[2];
        for (bool nurbs : {false, true}) {
            SCOPED_TRACE(nurbs ? "NURBS copy" : "analytic");
            const int face = paramtest::MakeOutlinePrismTop(c.outline, nurbs);
            ASSERT_NE(face, 0);
            const Classified got = Classify(face);
            EXPECT_EQ(got.name, c.name);
            for (const auto& [key, value] : c.expected) {
                ASSERT_TRUE(got.values.count(key)) << key;
                EXPECT_NEAR(got.values.at(key), value, 1e-6) << key;
            }
            forms[nurbs ? 1 : 0] = got;
        }
        ASSERT_EQ(forms[1].values.size(), forms[0].values.size());
        for (const auto& [key, value] : forms[0].values) EXPECT_NEAR(forms[1].values[key], value, 1e-6) << key;
    }
}

// Profile sheets whose every edge is a B-curve, the sides split where fillets ended and the short
// pieces traced from them (they stop at their ends with no speed, where the kernel's end tangent
// cannot be trusted): each B-curve on a line or a circle counts as that line or arc, so the sheet
// gives the shape and sizes of its form with kernel lines and circles.
TEST(ClassifyFaceOutline, BCurvesOnLinesAndCirclesGiveTheShapeOfTheirLinesAndArcs) {
    struct Case {
        const char* what;
        std::vector<paramtest::OutlineCorner> outline;
        const char* name;
        std::map<std::string, double> expected;
    } cases[] = {
        {"sharp rectangle",
         {To(0, 0), To(15, 0), To(15, 8), To(0, 8)},
         "RECTANGLE",
         {{"LENGTH", 15}, {"WIDTH", 8}, {"CORNER", 0}, {"FIRST_RADIUS", 0}}},
        {"rectangle with one corner of radius 1",
         {To(0, 0), To(15, 0), To(15, 7), ArcTo(14, 8, 14, 7, true), To(0, 8)},
         "RECTANGLE",
         {{"LENGTH", 15}, {"WIDTH", 8}, {"CORNER", 0}, {"FIRST_RADIUS", 1}}},
        {"obround", {To(25, 0), ArcTo(25, 10, 25, 5, true), To(5, 10), ArcTo(5, 0, 5, 5, true)}, "OBROUND",
         {{"LENGTH", 30}, {"WIDTH", 10}, {"CORNER", 5}}},
        {"circle of one edge", {ArcTo(26, 10, 20, 10, true)}, "CIRCLE", {{"RADIUS", 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Classified forms[2];
        for (bool bcurves : {false, true}) {
            SCOPED_TRACE(bcurves ? "B-curves" : "lines and circles");
            const int face = paramtest::MakeOutlineSheetFace(c.outline, bcurves);
            ASSERT_NE(face, 0);
            const Classified got = Classify(face);
            EXPECT_EQ(got.name, c.name);
            for (const auto& [key, value] : c.expected) {
                const auto at = got.values.find(key);
                if (at == got.values.end())
                    ADD_FAILURE() << "no " << key;
                else
                    EXPECT_NEAR(at->second, value, 1e-9) << key;
            }
            forms[bcurves ? 1 : 0] = got;
        }
        EXPECT_EQ(forms[1].name, forms[0].name);
        if (forms[1].name != forms[0].name) continue;
        for (const auto& [key, value] : forms[0].values) EXPECT_NEAR(forms[1].values[key], value, 1e-9) << key;
    }
}

// A B-curve side bent off its line by more than the length resolution is no line: the rectangle
// it bounds is irregular, while a bend within the resolution still leaves the rectangle.
TEST(ClassifyFaceOutline, BCurveBentOffItsLineIsNoLine) {
    const std::vector<paramtest::OutlineCorner> rectangle = {To(0, 0), To(15, 0), To(15, 8), To(0, 8)};
    struct Case {
        double bow;
        const char* name;
    } cases[] = {{0.05, "IRREGULAR"}, {2e-5, "RECTANGLE"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bow);
        const int face = paramtest::MakeOutlineSheetFace(rectangle, true, c.bow);
        ASSERT_NE(face, 0);
        EXPECT_EQ(Classify(face).name, c.name);
    }
}

// The section of a through channel whose walls are parallel and of unequal heights: the floor
// rounded into both walls, the closing side slanted from one wall's top to the other's. The U is
// measured across its walls: the width their distance, the height the taller wall's over the
// floor, both floor corners' radii first; with kernel curves, as a NURBS copy and as a sheet of
// B-curves. A step on one wall makes the outline no U.
TEST(ClassifyFaceOutline, ChannelWithParallelWallsIsMeasuredAcrossItsWalls) {
    const double right = std::acos(0.0);
    // Floor from (0, 0) to (w, 0), walls of heights left and rightWall, floor corners of radius r.
    auto channel = [](double w, double left, double rightWall, double r) {
        return std::vector<paramtest::OutlineCorner>{To(w - r, 0),  ArcTo(w, r, w - r, r, true), To(w, rightWall),
                                                     To(0, left),   To(0, r),                    ArcTo(r, 0, r, r, true)};
    };
    struct Case {
        const char* what;
        std::vector<paramtest::OutlineCorner> outline;
        const char* name;
        std::map<std::string, double> expected;
    } cases[] = {
        {"taller left wall", channel(40, 20, 12, 3), "U",
         {{"WIDTH", 40}, {"HEIGHT", 20}, {"FIRST_ANGLE", right}, {"SECOND_ANGLE", right}, {"FIRST_RADIUS", 3},
          {"SECOND_RADIUS", 3}, {"THIRD_RADIUS", 0}, {"FOURTH_RADIUS", 0}}},
        {"taller right wall", channel(10, 4, 7, 1), "U",
         {{"WIDTH", 10}, {"HEIGHT", 7}, {"FIRST_RADIUS", 1}, {"SECOND_RADIUS", 1}}},
        {"tray channel in metres", channel(0.254, 0.0508, 0.035458, 0.00635), "U",
         {{"WIDTH", 0.254}, {"HEIGHT", 0.0508}, {"FIRST_RADIUS", 0.00635}, {"SECOND_RADIUS", 0.00635}}},
        {"step on the right wall",
         {To(37, 0), ArcTo(40, 3, 37, 3, true), To(40, 8), To(36, 8), To(36, 12), To(0, 20), To(0, 3),
          ArcTo(3, 0, 3, 3, true)},
         "IRREGULAR", {{"BOUNDLENGTH", 40}, {"BOUNDWIDTH", 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int form = 0; form < 3; ++form) {
            SCOPED_TRACE(form == 0 ? "analytic" : form == 1 ? "NURBS copy" : "B-curve sheet");
            const int face = form < 2 ? paramtest::MakeOutlinePrismTop(c.outline, form == 1)
                                      : paramtest::MakeOutlineSheetFace(c.outline, true);
            ASSERT_NE(face, 0);
            const Classified got = Classify(face);
            EXPECT_EQ(got.name, c.name);
            for (const auto& [key, value] : c.expected) {
                ASSERT_TRUE(got.values.count(key)) << key;
                EXPECT_NEAR(got.values.at(key), value, 1e-6 * std::max(1.0, value)) << key;
            }
        }
    }
}
