// The surface-type recognizer: the evaluation adapter over kernel surfaces, the sample grid with its
// normals and curvatures, the analyzer's tests and the recognition handle on B-surface twins of
// planes, cylinders, cones, spheres and tori, and on a general B-surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/SrAnalyzer.h"
#include "MIL/para/MDL/SrRecognizer.h"
#include "MilFixtures.h"

namespace {

// A surface given by formulas, counting the calls it answers; fail makes every call fail.
class FormulaSurface : public SrSurfaceTrait {
public:
    enum Kind { kPlane, kCylinder };
    FormulaSurface(Kind kind, double radius, bool fail = false) : m_kind(kind), m_radius(radius), m_fail(fail) {}

    int Evaluate(const double uv[2], double p[3], int* order, double du[3], double dv[3], double duu[3],
                 double dvv[3], double duv[3]) const override {
        ++evaluations;
        if (m_fail) return 1;
        const double u = uv[0], v = uv[1], r = m_radius;
        auto put = [](double* out, double x, double y, double z) {
            out[0] = x;
            out[1] = y;
            out[2] = z;
        };
        if (m_kind == kPlane) {
            put(p, u, v, 2.0);
            put(du, 1, 0, 0);
            put(dv, 0, 1, 0);
            put(duu, 0, 0, 0);
            put(dvv, 0, 0, 0);
        } else {
            // u around the z axis, v along it.
            put(p, r * std::cos(u), r * std::sin(u), v);
            put(du, -r * std::sin(u), r * std::cos(u), 0);
            put(dv, 0, 0, 1);
            put(duu, -r * std::cos(u), -r * std::sin(u), 0);
            put(dvv, 0, 0, 0);
        }
        put(duv, 0, 0, 0);
        if (order) *order = 2;
        return 0;
    }
    int GetParameterBox(double low[2], double high[2]) const override {
        ++boxes;
        if (m_fail) return 1;
        low[0] = m_kind == kPlane ? -1.0 : 0.0;
        low[1] = 0.0;
        high[0] = m_kind == kPlane ? 8.0 : 1.5;
        high[1] = 4.5;
        return 0;
    }

    mutable int evaluations = 0;
    mutable int boxes = 0;

private:
    Kind m_kind;
    double m_radius;
    bool m_fail;
};

QVVector V(const double p[3]) { return QVVector(p[0], p[1], p[2]); }

MILSurface SurfaceOf(int face) { return MILFace(face).GetSurface(); }

}  // namespace

TEST(SurfaceRecognizerTest, AdapterWritesDerivativesInArgumentOrderAndNothingOnFailure) {
    // The cylinder twin: u around the z axis, v along it.
    const SrAppSurface app(SurfaceOf(miltest::MakeCylinderTwin(3.0, 5.0)));
    double low[2] = {0, 0}, high[2] = {0, 0};
    ASSERT_EQ(app.GetParameterBox(low, high), 0);
    const double uv[2] = {0.5 * (low[0] + high[0]), 0.5 * (low[1] + high[1])};
    double p[3], du[3], dv[3], duu[3], dvv[3], duv[3];
    int order = -5;
    ASSERT_EQ(app.Evaluate(uv, p, &order, du, dv, duu, dvv, duv), 0);
    EXPECT_EQ(order, 2);
    EXPECT_NEAR(std::hypot(p[0], p[1]), 3.0, 1e-9);
    // Su runs around the axis, Sv along it, Svv is zero on a line of the profile.
    EXPECT_NEAR(du[2], 0.0, 1e-9);
    EXPECT_NEAR(std::hypot(dv[0], dv[1]), 0.0, 1e-9);
    EXPECT_GT(V(duu).len(), 1e-6);
    EXPECT_NEAR(V(dvv).len(), 0.0, 1e-9);
    // A null order pointer is allowed.
    double q[3];
    EXPECT_EQ(app.Evaluate(uv, q, nullptr, du, dv, duu, dvv, duv), 0);
    EXPECT_NEAR(q[2], p[2], 1e-12);

    // A null surface fails and leaves every output as it was.
    const SrAppSurface none{MILSurface()};
    double untouched[3] = {7, 7, 7};
    int order2 = 9;
    EXPECT_EQ(none.Evaluate(uv, untouched, &order2, du, dv, duu, dvv, duv), 1);
    EXPECT_EQ(order2, 9);
    EXPECT_EQ(untouched[0], 7.0);
    double l2[2] = {5, 5}, h2[2] = {6, 6};
    EXPECT_EQ(none.GetParameterBox(l2, h2), 1);
    EXPECT_EQ(l2[0], 5.0);
    EXPECT_EQ(h2[1], 6.0);
}

TEST(SurfaceRecognizerTest, GridSamplesNodesNormalsAndCurvatures) {
    {
        FormulaSurface plane(FormulaSurface::kPlane, 0.0);
        sr::SrSampleGrid* grid = sr::CreateSampleGrid(&plane);
        EXPECT_EQ(plane.boxes, 1);
        EXPECT_EQ(plane.evaluations, 100);
        ASSERT_EQ(grid->RowCount(), 10);
        ASSERT_EQ(grid->ColumnCount(), 10);
        // The end rows and columns lie on the interval ends, nine equal steps apart.
        EXPECT_DOUBLE_EQ(grid->SampleAt(0, 0).parameters.du(), -1.0);
        EXPECT_NEAR(grid->SampleAt(9, 9).parameters.du(), 8.0, 1e-12);
        EXPECT_NEAR(grid->SampleAt(9, 9).parameters.dv(), 4.5, 1e-12);
        EXPECT_NEAR(grid->SampleAt(1, 2).parameters.du(), 0.0, 1e-12);
        EXPECT_NEAR(grid->SampleAt(1, 2).parameters.dv(), 1.0, 1e-12);
        grid->AllNormals(grid->VectorList());
        ASSERT_EQ(grid->VectorList()->Count(), 100);
        EXPECT_TRUE(grid->VectorList()->At(57) == QVVector(0, 0, 1));
        EXPECT_EQ(grid->MeanCurvature(0), 0.0);
        EXPECT_EQ(grid->MeanCurvature(1), 0.0);
        EXPECT_EQ(grid->MoreCurvedFamily(), 1);  // a tie
        // Equal end lines: the first line is the wider one, the direction runs from the last to it.
        QVVector direction;
        EXPECT_EQ(grid->WiderEnd(0, direction), 0);
        EXPECT_TRUE(direction == QVVector(0, -4.5, 0));
        // A transposed copy swaps the indices.
        EXPECT_NEAR(grid->SampleCopy(1, 2, 7).parameters.du(), grid->SampleAt(7, 2).parameters.du(), 0.0);
        // Lines and curvature components that the grid does not have give empty lists and no
        // shape, however the caller names them.
        struct Line {
            int family, index;
        };
        for (const Line l : {Line{0, 10}, Line{1, -1}, Line{2, 0}, Line{-1, 3}}) {
            SCOPED_TRACE(testing::Message() << "family " << l.family << " index " << l.index);
            grid->LinePositions(l.family, l.index, grid->VectorList());
            EXPECT_EQ(grid->VectorList()->Count(), 0);
            const sr::SrIsoLine line(l.family, 0.0, -1, l.index);
            EXPECT_EQ(grid->IsIsoLineStraight(line), 0);
            EXPECT_EQ(grid->IsIsoLineDegenerate(line), 0);
            grid->GetIsoLineCurvatures(line, grid->GetWorkValues(), 0);
            EXPECT_EQ(grid->GetWorkValues().Count(), 0);
        }
        for (int component : {-1, 2}) {
            grid->GetCurvatures(grid->GetWorkValues(), component);
            EXPECT_EQ(grid->GetWorkValues().Count(), 0);
        }
        EXPECT_EQ(grid->WiderEnd(2, direction), 0);
        EXPECT_TRUE(direction == QVVector());
        delete grid;
    }
    {
        FormulaSurface cylinder(FormulaSurface::kCylinder, 2.0);
        sr::SrSampleGrid* grid = sr::CreateSampleGrid(&cylinder);
        // The circles (u varying) bend by 1/R towards the axis, away from the outward normal.
        for (int i : {0, 4, 9})
            for (int j : {0, 5}) {
                EXPECT_NEAR(grid->CurvatureAt(0, 0, i, j), -0.5, 1e-12);
                EXPECT_NEAR(grid->CurvatureAt(0, 1, i, j), 0.0, 1e-12);
            }
        EXPECT_EQ(grid->MoreCurvedFamily(), 0);
        grid->LinePositions(0, 3, grid->VectorList());
        ASSERT_EQ(grid->VectorList()->Count(), 10);
        EXPECT_NEAR(grid->VectorList()->At(9).z(), 1.5, 1e-12);  // column 3: v = 1.5 throughout
        EXPECT_NEAR(grid->VectorList()->At(0).x(), 2.0, 1e-12);
        delete grid;
    }
    {
        // Grid size settings below 2 give a 2 x 2 grid over the whole box, so that the spacing
        // and the end-line tests stay defined; the settings themselves are left as they are.
        struct Settings {
            int rows, columns;
        };
        for (const Settings s : {Settings{1, 1}, Settings{0, 5}, Settings{-3, 1}}) {
            const int rows = sr::SR_GRID_ROWS, columns = sr::SR_GRID_COLUMNS;
            sr::SR_GRID_ROWS = s.rows;
            sr::SR_GRID_COLUMNS = s.columns;
            FormulaSurface plane(FormulaSurface::kPlane, 0.0);
            sr::SrAnalyzer analyzer(sr::CreateSampleGrid(&plane));
            sr::SR_GRID_ROWS = rows;
            sr::SR_GRID_COLUMNS = columns;
            const sr::SrSampleGrid& grid = *analyzer.Grid();
            const int expectRows = std::max(s.rows, 2), expectColumns = std::max(s.columns, 2);
            ASSERT_EQ(grid.RowCount(), expectRows);
            ASSERT_EQ(grid.ColumnCount(), expectColumns);
            EXPECT_EQ(plane.evaluations, expectRows * expectColumns);
            EXPECT_NEAR(grid.SampleAt(expectRows - 1, 0).parameters.du(), 8.0, 1e-12);
            EXPECT_NEAR(grid.SampleAt(0, expectColumns - 1).parameters.dv(), 4.5, 1e-12);
            EXPECT_EQ(analyzer.TestPlane(nullptr), 1);
            EXPECT_EQ(analyzer.TestTaperedExtrusion(nullptr), 0);
        }
    }
    {
        // Nothing evaluates: default samples, no normals, zero means, family 1.
        FormulaSurface broken(FormulaSurface::kPlane, 0.0, true);
        sr::SrSampleGrid* grid = sr::CreateSampleGrid(&broken);
        EXPECT_EQ(grid->SampleAt(3, 3).order, -1);
        EXPECT_EQ(grid->SampleAt(3, 3).curvature[0], 10001.0);
        EXPECT_EQ(grid->SampleAt(9, 9).parameters.du(), 0.0);
        grid->AllNormals(grid->VectorList());
        EXPECT_EQ(grid->VectorList()->Count(), 0);
        EXPECT_EQ(grid->MeanCurvature(0), 0.0);
        EXPECT_EQ(grid->MoreCurvedFamily(), 1);
        sr::SrAnalyzer analyzer(grid);
        EXPECT_EQ(analyzer.TestPlane(nullptr), 0);
        EXPECT_EQ(analyzer.TestTaperedExtrusion(nullptr), 0);
        EXPECT_EQ(analyzer.TestRevolution(nullptr), 0);
    }
}

TEST(SurfaceRecognizerTest, AnalyzerOnFormulaSurfaces) {
    FormulaSurface plane(FormulaSurface::kPlane, 0.0);
    sr::SrAnalyzer flat(sr::CreateSampleGrid(&plane));
    sr::SrPlaneFit p;
    ASSERT_EQ(flat.TestPlane(&p), 1);
    EXPECT_TRUE(p.normal == QVVector(0, 0, 1));
    EXPECT_TRUE(p.point == flat.Grid()->SampleAt(5, 5).position);
    sr::SrTaperFit untouched;
    EXPECT_EQ(flat.TestTaperedExtrusion(&untouched), 0);
    EXPECT_EQ(untouched.halfAngle, -1.0);
    EXPECT_EQ(flat.TestRevolution(nullptr), 0);
    EXPECT_EQ(flat.TestCone(nullptr), 0);
    EXPECT_EQ(flat.TestTorus(nullptr), 0);
    EXPECT_EQ(flat.TestSphere(nullptr), 0);

    FormulaSurface cylinder(FormulaSurface::kCylinder, 2.0);
    sr::SrAnalyzer round(sr::CreateSampleGrid(&cylinder));
    EXPECT_EQ(round.TestPlane(nullptr), 0);
    sr::SrTaperFit t;
    ASSERT_EQ(round.TestTaperedExtrusion(&t), 1);
    EXPECT_NEAR(t.halfAngle, 0.0, 1e-9);
    EXPECT_EQ(std::abs(parallel(t.direction, QVVector(0, 0, 1))), 1);
    EXPECT_EQ(t.profile.family, 0);
    EXPECT_EQ(t.profilePlanar, 1);
    sr::SrConeFit c;
    ASSERT_EQ(round.TestCone(&c), 1);
    EXPECT_NEAR(c.radius, 2.0, 1e-9);
    EXPECT_NEAR(c.halfAngle, 0.0, 1e-9);
    EXPECT_NEAR(std::hypot(c.point.x(), c.point.y()), 0.0, 1e-9);
    EXPECT_EQ(std::abs(parallel(c.axis, QVVector(0, 0, 1))), 1);
    // A second call gives the same answer.
    sr::SrConeFit again;
    ASSERT_EQ(round.TestCone(&again), 1);
    EXPECT_TRUE(again.point == c.point);
    EXPECT_EQ(round.TestRevolution(nullptr), 1);
    EXPECT_EQ(round.TestSphere(nullptr), 0);
}

// A surface that throws from its evaluation once told to: the handle lets nothing out, and a build
// that fails leaves it without analysis, also after an earlier build stood.
class ThrowingSurface : public SrSurfaceTrait {
public:
    int Evaluate(const double uv[2], double p[3], int* order, double du[3], double dv[3], double duu[3],
                 double dvv[3], double duv[3]) const override {
        if (throwing) throw std::runtime_error("evaluation");
        return plane.Evaluate(uv, p, order, du, dv, duu, dvv, duv);
    }
    int GetParameterBox(double low[2], double high[2]) const override { return plane.GetParameterBox(low, high); }
    FormulaSurface plane{FormulaSurface::kPlane, 0.0};
    bool throwing = false;
};

TEST(SurfaceRecognizerTest, AFailedBuildLeavesTheHandleWithoutAnalysis) {
    ThrowingSurface surface;
    SrRecognizer handle(&surface);
    ASSERT_EQ(handle.Build(), 0);
    EXPECT_EQ(handle.IsPlane(), 0);
    surface.throwing = true;
    EXPECT_EQ(handle.Build(), 1);
    EXPECT_EQ(handle.IsPlane(), 1);
    double point[3] = {9, 9, 9}, normal[3] = {9, 9, 9};
    EXPECT_EQ(handle.GetPlane(point, normal), 1);
    EXPECT_EQ(point[0], 9.0);
    EXPECT_EQ(normal[2], 9.0);
}

TEST(SurfaceRecognizerTest, HandleNamesTheTwinsAndRejectsAGeneralPatch) {
    struct Case {
        const char* name;
        int face;
        // 0 yes, 1 no: plane, tapered extrusion, cone, revolution, torus, sphere.
        int answers[6];
    } cases[] = {
        {"plane", miltest::MakePlaneTwin(), {0, 1, 1, 1, 1, 1}},
        {"cylinder", miltest::MakeCylinderTwin(3.0, 5.0), {1, 0, 0, 0, 1, 1}},
        {"cone", miltest::MakeConeTwin(2.0, 4.0, 3.0), {1, 0, 0, 0, 1, 1}},
        {"sphere", miltest::MakeSphereTwin(4.0), {1, 1, 1, 0, 0, 0}},
        {"torus", miltest::MakeTorusTwin(6.0, 1.5), {1, 1, 1, 0, 0, 1}},
        {"bumpy", miltest::MakeBumpyTwin(), {1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        const SrAppSurface app(SurfaceOf(c.face));
        SrRecognizer handle(&app);
        EXPECT_EQ(handle.IsPlane(), 1) << c.name << ": before Build";
        ASSERT_EQ(handle.Build(), 0) << c.name;
        const int answers[6] = {handle.IsPlane(),      handle.IsTaperedExtrusion(), handle.IsCone(),
                                handle.IsRevolution(), handle.IsTorus(),            handle.IsSphere()};
        for (int k = 0; k < 6; ++k) EXPECT_EQ(answers[k], c.answers[k]) << c.name << " question " << k;
    }

    double p[3], a[3], r1 = 0, r2 = 0;
    {
        const SrAppSurface app(SurfaceOf(miltest::MakePlaneTwin()));
        SrRecognizer handle(&app);
        handle.Build();
        ASSERT_EQ(handle.GetPlane(p, a), 0);
        EXPECT_EQ(parallel(V(a), QVVector(-0.3, -0.2, 1.0)) != 0, true);
        EXPECT_NEAR(p[2], 1.0 + 0.3 * p[0] + 0.2 * p[1], 1e-9);
        // A fetch for another kind fails and writes nothing.
        double untouched[3] = {9, 9, 9};
        double radius = 9;
        EXPECT_EQ(handle.GetSphere(untouched, &radius), 1);
        EXPECT_EQ(untouched[0], 9.0);
        EXPECT_EQ(radius, 9.0);
    }
    {
        const SrAppSurface app(SurfaceOf(miltest::MakeConeTwin(2.0, 4.0, 3.0)));
        SrRecognizer handle(&app);
        handle.Build();
        ASSERT_EQ(handle.GetCone(p, a, &r1, &r2), 0);
        // The widest circle of the patch, the axis from the narrow end towards the wide one.
        EXPECT_NEAR(r1, 4.0, 1e-6);
        EXPECT_NEAR(r2, std::atan2(2.0, 3.0), 1e-6);
        EXPECT_TRUE(V(p) == QVVector(0, 0, 3));
        EXPECT_TRUE(V(a) == QVVector(0, 0, 1));
        double direction[3], half = 0;
        int family = -1, planar = -1;
        ASSERT_EQ(handle.GetTaperedExtrusion(direction, &half, &family, nullptr, &planar), 0);
        EXPECT_TRUE(V(direction) == QVVector(0, 0, -1));  // towards the narrow end
        EXPECT_EQ(family, 0);
        EXPECT_EQ(planar, 1);
    }
    {
        const SrAppSurface app(SurfaceOf(miltest::MakeCylinderTwin(3.0, 5.0)));
        SrRecognizer handle(&app);
        handle.Build();
        ASSERT_EQ(handle.GetCone(p, a, &r1, &r2), 0);
        EXPECT_NEAR(r1, 3.0, 1e-6);
        EXPECT_NEAR(r2, 0.0, 1e-6);
        EXPECT_EQ(std::abs(parallel(V(a), QVVector(0, 0, 1))), 1);
    }
    {
        const SrAppSurface app(SurfaceOf(miltest::MakeSphereTwin(4.0)));
        SrRecognizer handle(&app);
        handle.Build();
        ASSERT_EQ(handle.GetSphere(p, &r1), 0);
        EXPECT_TRUE(V(p) == QVVector(0, 0, 0));
        EXPECT_NEAR(r1, 4.0, 1e-6);
        ASSERT_EQ(handle.GetTorus(p, a, &r1, &r2), 0);
        EXPECT_NEAR(r1, 0.0, 1e-6);
        EXPECT_NEAR(r2, 4.0, 1e-6);
    }
    {
        const SrAppSurface app(SurfaceOf(miltest::MakeTorusTwin(6.0, 1.5)));
        SrRecognizer handle(&app);
        handle.Build();
        ASSERT_EQ(handle.GetTorus(p, a, &r1, &r2), 0);
        EXPECT_TRUE(V(p) == QVVector(0, 0, 0));
        EXPECT_EQ(std::abs(parallel(V(a), QVVector(0, 0, 1))), 1);
        EXPECT_NEAR(r1, 6.0, 1e-6);
        EXPECT_NEAR(r2, 1.5, 1e-6);
        // Null radii are skipped; centre and axis are still written.
        double centre[3] = {9, 9, 9}, axis[3] = {9, 9, 9};
        ASSERT_EQ(handle.GetTorus(centre, axis, nullptr, nullptr), 0);
        EXPECT_TRUE(V(centre) == QVVector(0, 0, 0));
        int meridian = -1;
        ASSERT_EQ(handle.GetRevolution(p, a, nullptr, nullptr, &meridian), 0);
        EXPECT_EQ(meridian, 1);
    }
}

TEST(SurfaceRecognizerTest, FaceTypingOfAnUncachedFreeFormFaceAsksTheRecognizer) {
    struct Case {
        const char* name;
        int face;
        int type;
    } cases[] = {
        {"plane", miltest::MakePlaneTwin(), MIL_SURFACE_PLANE},
        {"cone", miltest::MakeConeTwin(2.0, 4.0, 3.0), MIL_SURFACE_CONE},
        {"sphere", miltest::MakeSphereTwin(4.0), MIL_SURFACE_SPHERE},
        {"torus", miltest::MakeTorusTwin(6.0, 1.5), MIL_SURFACE_TORUS},
        {"bumpy", miltest::MakeBumpyTwin(), MIL_SURFACE_OTHER},
    };
    for (const Case& c : cases) {
        int type = -1, fromCache = -1;
        ASSERT_EQ(MILFace(c.face).GetSimplifiedSurfaceType(type, fromCache).GetValue(), 1) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(fromCache, 1) << c.name;
        // The answer is kept on the face and read back from there.
        type = -1;
        MILFace(c.face).GetSimplifiedSurfaceType(type, fromCache);
        EXPECT_EQ(type, c.type) << c.name;
    }
}
