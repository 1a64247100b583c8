// Edge convexity from either side of an edge: sharp, smooth, flat, folded and laminar edges, closed
// edges, and concave edges at a vertex.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILEdgeConvexity.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MilFixtures.h"
#include "TestPaths.h"
#include "pk/api/pk.h"
#include "pk/ops/OcctReference.h"
#include "pk/xt/StepImport.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Classified {
    int code = -1;
    double angle = -1.0;
    int value = -1;
    int status = -1;
};

Classified Mid(int fin) {
    Classified c;
    const MILResult<int> r = MILCoEdge(fin).GetMidConvexity(c.code, c.angle);
    c.value = r.GetValue();
    c.status = r.GetStatus();
    return c;
}

// Checks the middle, start and end classification of every co-edge of an edge.
void ExpectEdge(const char* what, int edge, int code, double angle) {
    const std::vector<int> fins = miltest::FinsOf(edge);
    ASSERT_EQ(fins.size(), 2u) << what;
    for (int fin : fins) {
        const Classified mid = Mid(fin);
        EXPECT_EQ(mid.status, MIL_OK) << what;
        EXPECT_EQ(mid.value, 1) << what;
        EXPECT_EQ(mid.code, code) << what;
        EXPECT_NEAR(mid.angle, angle, 1e-6) << what;
        for (int end = 0; end < 2; ++end) {
            int c = -1;
            double a = -1.0;
            const MILCoEdge coedge(fin);
            const MILResult<int> r = end ? coedge.GetEndConvexity(c, a) : coedge.GetStartConvexity(c, a);
            EXPECT_EQ(r.GetValue(), 1) << what;
            EXPECT_EQ(c, code) << what << (end ? " end" : " start");
            EXPECT_NEAR(a, angle, 1e-6) << what;
        }
        double qvAngle = -1.0;
        EXPECT_EQ(QVCoEdge(fin).GetConvexity(&qvAngle), code) << what;
        EXPECT_NEAR(qvAngle, angle, 1e-6) << what;
    }
}

// The body written to a file and read back with every surface and curve as a B-spline; 0 when any
// step fails.
int NurbsCopyOf(int body, const std::string& stem) {
    namespace fs = std::filesystem;
    const fs::path folder(kivu::test::ProcessTempDir());
    const fs::path plain = folder / (stem + ".step"), nurbs = folder / (stem + "-nurbs.step");
    std::string why;
    std::vector<PK_PART_t> copy;
    if (kivu::pk::xt::SendStep({body}, plain.string(), why) != PK_ERROR_no_errors ||
        !kivu::pk::ops::WriteNurbsStepCopy(plain.string(), nurbs.string(), why) ||
        kivu::pk::xt::ReceiveStep(nurbs.string(), copy, why) != PK_ERROR_no_errors)
        copy.clear();
    std::error_code ignored;
    fs::remove(plain, ignored);
    fs::remove(nurbs, ignored);
    return copy.size() == 1 ? copy[0] : 0;
}

// How many co-edges of the body classify (at their middle) with each code.
std::map<int, int> CodeCounts(int body) {
    std::map<int, int> counts;
    for (int edge : miltest::EdgesOf(body))
        for (int fin : miltest::FinsOf(edge)) ++counts[Mid(fin).code];
    return counts;
}

}  // namespace

TEST(ConvexityTest, SharpSmoothAndFlatEdges) {
    const miltest::Prism block = miltest::MakeBlockPrism();
    for (int edge : miltest::EdgesOf(block.body)) ExpectEdge("block", edge, EDGE_CONVEX, kPi / 2);

    // The L's inner corner is concave; its other edges are convex.
    const miltest::Prism l = miltest::MakeLBlock();
    ExpectEdge("L inner corner", l.lateralEdges[3], EDGE_CONCAVE, 3 * kPi / 2);
    ExpectEdge("L outer corner", l.lateralEdges[2], EDGE_CONVEX, kPi / 2);
    ExpectEdge("L cap edge at the inner corner", l.bottomEdges[3], EDGE_CONVEX, kPi / 2);

    // A convex fillet meets its planes tangentially; so does a concave one.
    const miltest::Prism fillet = miltest::MakeFilletedBlock();
    ExpectEdge("convex fillet start", fillet.lateralEdges[2], EDGE_SMOOTH_CONVEX, 0.0);
    ExpectEdge("convex fillet end", fillet.lateralEdges[3], EDGE_SMOOTH_CONVEX, 0.0);
    ExpectEdge("fillet cap edge", fillet.bottomEdges[2], EDGE_CONVEX, kPi / 2);
    const miltest::Prism concave = miltest::MakeFilletedLBlock();
    ExpectEdge("concave fillet start", concave.lateralEdges[3], EDGE_SMOOTH_CONCAVE, 0.0);
    ExpectEdge("concave fillet end", concave.lateralEdges[4], EDGE_SMOOTH_CONCAVE, 0.0);

    // Two coplanar faces split by an edge.
    const miltest::Prism split = miltest::MakeSplitBlock();
    ExpectEdge("split face", split.lateralEdges[1], EDGE_SMOOTH_FLAT, 0.0);
}

TEST(ConvexityTest, FoldedSheetsAndLaminarEdges) {
    struct Case {
        const char* what;
        miltest::Prism sheet;
        int code;
    } cases[] = {
        {"flat fold", miltest::MakeFlatFold(), EDGE_FOLDED_FLAT},
        {"fold into a convex arc", miltest::MakeCurvedFold(true), EDGE_FOLDED_CONCAVE},
        {"fold into a concave arc", miltest::MakeCurvedFold(false), EDGE_FOLDED_CONVEX},
    };
    for (const Case& c : cases) {
        const std::vector<int> fins = miltest::FinsOf(c.sheet.lateralEdges[1]);
        ASSERT_EQ(fins.size(), 2u) << c.what;
        for (int fin : fins) {
            const Classified mid = Mid(fin);
            EXPECT_EQ(mid.code, c.code) << c.what;
            EXPECT_NEAR(mid.angle, kPi, 1e-6) << c.what;
        }
        // The sheet's open edges have no face across them.
        const std::vector<int> laminar = miltest::FinsOf(c.sheet.bottomEdges[0]);
        ASSERT_EQ(laminar.size(), 1u) << c.what;
        const Classified none = Mid(laminar[0]);
        EXPECT_EQ(none.code, EDGE_UNCLASSIFIED) << c.what;
        EXPECT_EQ(none.angle, 0.0);
        EXPECT_EQ(none.value, 0);
        EXPECT_EQ(none.status, MIL_OK);
    }
}

TEST(ConvexityTest, ClosedEdgesClassifyAtThePartnersNearestPoint) {
    // The ring's circular edges are closed; each is classified alike from both sides.
    const int body = mdltest::ReceiveBody("xt/nut.x_t");
    ASSERT_NE(body, 0);
    int closed = 0;
    for (int edge : miltest::EdgesOf(body)) {
        const std::vector<int> fins = miltest::FinsOf(edge);
        if (fins.size() != 2) continue;
        const MILCoEdge coedge(fins[0]);
        QVPosition start, end;
        coedge.GetStartEndParamsPos(nullptr, nullptr, &start, &end);
        if (!(start == end)) continue;
        ++closed;
        const Classified a = Mid(fins[0]);
        const Classified b = Mid(fins[1]);
        EXPECT_EQ(a.value, 1);
        EXPECT_TRUE(a.code == EDGE_CONVEX || a.code == EDGE_CONCAVE) << a.code;
        EXPECT_EQ(a.code, b.code);
        EXPECT_NEAR(a.angle, b.angle, 1e-6);
    }
    EXPECT_GT(closed, 0);
}

TEST(ConvexityTest, ConcaveEdgeAtVertexAndFailures) {
    // The L's bottom edge (10, 4) -> (4, 4) ends at the inner corner's vertex.
    const miltest::Prism l = miltest::MakeLBlock();
    const int fin = miltest::FinOf(l.bottomEdges[2], l.cap0);
    ASSERT_NE(fin, 0);
    int answer = -1;
    EXPECT_EQ(MILCoEdge(fin).HasConcaveEdgeAtVertex(1, answer).GetValue(), 1);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(QVCoEdge(fin).HasConcaveEdgeAtVertex(0), 0);
    EXPECT_EQ(QVCoEdge().HasConcaveEdgeAtVertex(0), 4);

    // A failing classification leaves code and angle as they were.
    int code = 42;
    double angle = 4.2;
    EXPECT_EQ(MILCoEdge(mdltest::kDeadTag).GetConvexityAt(0.0, 0.0, code, angle).GetStatus(), MIL_NOT_AN_ENTITY);
    EXPECT_EQ(code, 42);
    EXPECT_EQ(angle, 4.2);
    EXPECT_EQ(QVCoEdge().GetConvexity(nullptr), EDGE_UNCLASSIFIED);
}

TEST(ConvexityTest, NormalCurvatureAcrossFillets) {
    // Positive across a convex blend, negative across a concave one, with the face sense applied.
    const miltest::Prism convex = miltest::MakeFilletedBlock();
    const int convexFin = miltest::FinOf(convex.lateralEdges[2], convex.sides[2]);
    const MILResult<double> up = MILCoEdge(convexFin).GetNormalCurvature(2.0);
    EXPECT_EQ(up.GetStatus(), MIL_OK);
    EXPECT_NEAR(up.GetValue(), 0.5, 1e-9);
    const miltest::Prism concave = miltest::MakeFilletedLBlock();
    const int concaveFin = miltest::FinOf(concave.lateralEdges[3], concave.sides[3]);
    EXPECT_NEAR(QVCoEdge(concaveFin).GetNormalCurvature(2.0), -0.5, 1e-9);
}

TEST(ConvexityTest, BSurfaceCopiesClassifyAsTheirAnalyticBodies) {
    // On B-surfaces the tangent edges of a fillet are told convex or concave by the curvature
    // across them alone.
    const struct {
        const char* what;
        miltest::Prism prism;
        int smooth;
    } cases[] = {
        {"convex fillet", miltest::MakeFilletedBlock(), EDGE_SMOOTH_CONVEX},
        {"concave fillet", miltest::MakeFilletedLBlock(), EDGE_SMOOTH_CONCAVE},
    };
    for (const auto& c : cases) {
        const std::map<int, int> analytic = CodeCounts(c.prism.body);
        ASSERT_EQ(analytic.count(c.smooth), 1u) << c.what;
        EXPECT_EQ(analytic.at(c.smooth), 4) << c.what;
        const int copy = NurbsCopyOf(c.prism.body, std::string("convexity-") + c.what);
        ASSERT_NE(copy, 0) << c.what;
        EXPECT_EQ(CodeCounts(copy), analytic) << c.what;
    }
}
