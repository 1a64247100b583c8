// The perimeter module's further operations: the sense from the largest planar face, edge
// coverage, parameter boxes, and subtracting overlapping curves.
#include <gtest/gtest.h>

#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "containers/AQVLinList.h"
#include "genmill/PerimeterCurveOperations.h"
#include "geometry/QVUnitVector.h"
#include "pk/api/pk.h"
#include "pk/api/pk_boolean.h"
#include "pk/api/pk_ops.h"

namespace {

// The frame's origin is the centre of the block's base, so x and y take the midpoints while z
// takes z0. Status is checked with EXPECT because ASSERT cannot be used in a function that returns
// a value. Starting the kernel here lets a test make its first body without doing so itself.
PK_BODY_t CurveOpsBlock(double x0, double y0, double z0, double x1, double y1, double z1) {
    mdltest::StartKernel();
    PK_AXIS2_sf_t frame{};
    frame.location = {{(x0 + x1) / 2, (y0 + y1) / 2, z0}};
    frame.axis = {{0, 0, 1}};
    frame.ref_direction = {{1, 0, 0}};
    PK_BODY_t body = PK_ENTITY_null;
    EXPECT_EQ(PK_BODY_create_solid_block(x1 - x0, y1 - y0, z1 - z0, &frame, &body), PK_ERROR_no_errors);
    return body;
}

// Gives the first face in the body's order whose plane normal has this z component to within 1e-9,
// and 0 when none has.
int FaceLookingAlong(const QVBody& body, double z) {
    QVTagList faces;
    body.GetAllFaces(faces);
    for (int i = 0; i < faces.num_entry(); ++i)
        if (std::fabs(QVFace(faces[i]).GetPlaneNormal()[2] - z) < 1e-9) return faces[i];
    return 0;
}

// The bounded piece from x = a to x = b of a line along X.
QVCurve LineX(double a, double b) {
    // The full line is only needed for the trim and is deleted here; the caller must delete the
    // piece. a may be greater than b, which gives a piece running towards -x.
    QVCurve line = TheModelOps().CreateLine(QVPosition(a, 0, 0), QVPosition(b, 0, 0));
    QVCurve piece = MakeTrimmedCurve(line, QVPosition(a, 0, 0), QVPosition(b, 0, 0));
    DeleteCurveEntity(line);
    return piece;
}

TEST(PerimeterCurveOperations, TheLargestPlanarFaceChoosesTheSense) {
    // Top and bottom are 100 x 60 = 6000 each, so neither outweighs the other and the given sense
    // must survive both ways.
    const QVBody plate(CurveOpsBlock(0, 0, 0, 100, 60, 10));
    for (double z : {1.0, -1.0}) {
        QVUnitVector d(0, 0, z);
        OrientByLargestPlanarFace(plate, d);
        EXPECT_DOUBLE_EQ(d[2], z) << "top and bottom have one area";
    }
    // A step along one side leaves the top smaller than the bottom, which looks along -z.
    const PK_BODY_t stepped = CurveOpsBlock(0, 0, 0, 100, 60, 10);
    // The tool overshoots the plate by 1 at its outer sides and top, so no faces coincide in the
    // cut. It takes y < 10 above z = 5: the top keeps 100 x 50 = 5000 against the bottom's 6000.
    PK_BODY_t tool = CurveOpsBlock(-1, -1, 5, 101, 10, 11);
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    ASSERT_EQ(PK_BODY_subtract_bodies(stepped, 1, &tool, &n, &bodies), PK_ERROR_no_errors);
    // Frees only the returned array; the cut body lives on under the target's tag.
    PK_MEMORY_free(bodies);
    QVUnitVector d(0, 0, 1);
    OrientByLargestPlanarFace(QVBody(stepped), d);
    EXPECT_DOUBLE_EQ(d[2], -1.0);

    double tenth = 0.0;
    // The top's own edges are 100 and 60 long; the expected 1.0 is a tenth of the plate's height
    // 10, so the body's other edges count too.
    GetMinimumEdgeLengthTenth(QVFace(FaceLookingAlong(plate, 1)), tenth);
    EXPECT_NEAR(tenth, 1.0, 1e-9);
    // tenth still holds 1.0 here, so the 0 shows that it is overwritten.
    GetMinimumEdgeLengthTenth(QVFace(), tenth);
    EXPECT_EQ(tenth, 0.0) << "no body, no length";

    AQVList<int> top;
    top.Add(FaceLookingAlong(plate, 1));
    EXPECT_EQ(AnyEdgeMissesFacesAlong(top, plate, QVZAxis), 1) << "the top's own edges lie on it";
    EXPECT_EQ(AnyEdgeMissesFacesAlong(AQVList<int>(), plate, QVZAxis), 1);
}

TEST(PerimeterCurveOperations, ParameterBoxesOverlapOnlyStrictly) {
    // An end of one range strictly inside the matching range of the second box is enough: 0.5 lies
    // in (0, 1) although 5 to 6 is far off. Equal, touching and surrounding ranges have no such
    // end and give 0.
    const std::vector<double> box = {0, 1, 0, 1};
    struct Case {
        std::vector<double> other;
        int overlap;
    } cases[] = {{box, 0}, {{0.5, 2, 5, 6}, 1}, {{5, 6, 0.5, 0.7}, 1}, {{1, 2, 1, 2}, 0}, {{-1, 3, -1, 3}, 0}};
    for (const Case& c : cases) EXPECT_EQ(ParamBoxesOverlap(c.other, box), c.overlap);
    EXPECT_EQ(IsStrictlyBetween(0.5, 0, 1), 1);
    EXPECT_EQ(IsStrictlyBetween(1.0, 0, 1), 0);
    EXPECT_EQ(ParamBoxOverlapsAny(box, {}), 0);
}

TEST(PerimeterCurveOperations, SubtractingCurvesLeavesWhatTheyDoNotCover) {
    mdltest::StartKernel();
    // Shared by all the cases and the checks after them, so it is deleted only at the end.
    QVCurve p = LineX(0, 10);
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> tools;
        int answer;
        double low, high;
    } cases[] = {
        {"the second half covered", {{5, 15}}, 1, 0, 5},
        {"no curve", {}, 0, 0, 0},
        {"covered whole", {{-1, 11}}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AQVList<int> tools;
        // Keeps the curves for deletion, as the tag list holds only integers.
        std::vector<QVCurve> made;
        for (const auto& [a, b] : c.tools) {
            made.push_back(LineX(a, b));
            tools.Add(made.back().GetTag());
        }
        QVCurve result;
        const double tolerance = 1e-6;
        // Taking [5, 15] from [0, 10] leaves [0, 5]. An answer of 0 stands both for no tools and
        // for nothing left.
        EXPECT_EQ(SubtractCurves(p, tools, nullptr, &tolerance, result), c.answer);
        if (c.answer) {
            ASSERT_FALSE(result.IsNull());
            const double x0 = GetCurveStartPos(result)[0], x1 = GetCurveEndPos(result)[0];
            // Sorting the ends keeps the check free of the direction in which the remaining piece
            // runs.
            EXPECT_NEAR(std::min(x0, x1), c.low, 1e-6);
            EXPECT_NEAR(std::max(x0, x1), c.high, 1e-6);
            DeleteCurveEntity(result);
        }
        for (QVCurve& m : made) DeleteCurveEntity(m);
    }
    QVCurve back = LineX(10, 0);
    // The ends match crosswise, start to end; the shorter line below shares only x = 0, which is
    // not enough.
    EXPECT_EQ(CurvesShareEnds(p, back), 1);
    QVCurve shorter = LineX(0, 9);
    EXPECT_EQ(CurvesShareEnds(p, shorter), 0);
    AQVList<int> lengths;
    lengths.Add(p.GetTag());
    // A null tag among the curves adds nothing: 10 + 0 + 9 = 19.
    lengths.Add(0);
    lengths.Add(shorter.GetTag());
    EXPECT_NEAR(SumCurveLengths(lengths), 19.0, 1e-9);
    EXPECT_EQ(SumCurveLengths(AQVList<int>()), 0.0) << "no curve, no length";
    DeleteCurveEntity(back);
    DeleteCurveEntity(shorter);
    DeleteCurveEntity(p);
}

}  // namespace
