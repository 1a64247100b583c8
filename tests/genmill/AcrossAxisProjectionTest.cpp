// Faces on cylinders and cones seen across their axis are projected exactly onto the trapezoid
// between the projections of their end arcs, also where they turn through the outline (which the
// loop methods cannot take): a bar lying on a block seen from either side, a sector spanning the
// outline, a cone frustum and a cone point lying on their side. Each side of the trapezoid that a
// model edge lies behind, and only such a side, is mapped to it. Faces along or askew to their axis,
// and B-surface faces, are left to the other methods; where the loops project exactly, the trapezoid
// is the same region; and a turned part seen from the side is projected exactly, its silhouette the
// profile's own rectangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "ProjectionFixtures.h"
#include "containers/AQVList.h"
#include "genmill/QVFaceProjector.h"
#include "geometry/QVBox.h"
#include "geometry/QVPosition.h"
#include "geometry/QVUnitVector.h"
#include "pk/api/pk.h"

namespace acrossaxis {
namespace {

using genmill::QVFaceProjection;
using genmill::QVFaceProjector;
using genmill::QVVisibilityInfo;
using gmtest::AreaOf;

// The one face of the body that is no plane.
int CurvedFace(int body) {
    const std::vector<int> curved = gmtest::CurvedFaces(body);
    EXPECT_EQ(curved.size(), 1u);
    return curved.empty() ? 0 : curved[0];
}

// A planar sheet in the plane through the point across the direction, reaching far beyond the parts.
int TemplateSheet(QVFaceProjector& projector, const QVPosition& planePoint, const QVUnitVector& direction) {
    QVBody sheet;
    const QVPosition low(planePoint[0] - 100, planePoint[1] - 100, planePoint[2] - 100);
    const QVPosition high(planePoint[0] + 100, planePoint[1] + 100, planePoint[2] + 100);
    EXPECT_EQ(projector.MakeBoundedPlaneSheet(planePoint, direction, QVBox(low, high), sheet), 1);
    return sheet.GetTag();
}

TEST(AcrossAxisProjection, CylindersAndConesAcrossTheirAxisProjectOntoTrapezoids) {
    struct Case {
        const char* name;
        std::function<int()> make;
        QVPosition planePoint;
        QVUnitVector direction;
        double area;
        QVPosition low, high;  // the projection's box
        int edges;             // all straight
        int mapped;            // edges with a model edge behind them
    };
    const double sin30 = 0.5;
    const std::vector<Case> cases = {
        // The bar's upper half: its end arcs turn through the outline at z = 15, where no model
        // edge lies; both lines where it meets the block project onto its foot at z = 10.
        {"bar on a block, along y", gmtest::SideBarBlock, QVPosition(20, 60, 10), QVUnitVector(0, 1, 0), 150.0,
         QVPosition(5, 60, 10), QVPosition(35, 60, 15), 4, 3},
        {"bar on a block, against y", gmtest::SideBarBlock, QVPosition(20, -20, 10), QVUnitVector(0, -1, 0), 150.0,
         QVPosition(5, -20, 10), QVPosition(35, -20, 15), 4, 3},
        // From 30 to 150 degrees about z, seen along x: y from 10 sin 30 up to the outline at 10.
        {"sector spanning the outline", [] { return gmtest::Sector(0, 0, 10, M_PI / 6, 2 * M_PI / 3); },
         QVPosition(40, 0, 0), QVUnitVector(1, 0, 0), 5.0 * 10.0 * (1.0 - sin30), QVPosition(40, 10 * sin30, 0),
         QVPosition(40, 10, 5), 4, 3},
        // A band: its end circles project onto its ends, its sides are outline.
        {"cone frustum lying along x", [] { return gmtest::LyingCone(6, 3, 10); }, QVPosition(5, 0, 20),
         QVUnitVector(0, 0, 1), 10.0 * (12.0 + 6.0) / 2.0, QVPosition(0, -6, 20), QVPosition(10, 6, 20), 4, 2},
        {"cone point lying along x", [] { return gmtest::LyingCone(4, 0, 8); }, QVPosition(4, 0, -20),
         QVUnitVector(0, 0, -1), 8.0 * 8.0 / 2.0, QVPosition(0, -4, -20), QVPosition(8, 4, -20), 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int body = c.make();
        ASSERT_NE(body, 0);
        const int face = CurvedFace(body);
        ASSERT_NE(face, 0);
        const mdltest::FailureRecorder recorder;
        QVFaceProjector projector;
        QVFaceProjection* made = nullptr;
        ASSERT_EQ(projector.CreateProjection(face, c.planePoint, c.direction, made), 1);
        std::unique_ptr<QVFaceProjection> projection(made);
        const int templateSheet = TemplateSheet(projector, c.planePoint, c.direction);
        ASSERT_EQ(projector.ProjectFace(*projection, c.planePoint, c.direction, QVBody(templateSheet)), 1);
        EXPECT_EQ(projection->m_method, 2);
        const int sheet = projection->m_projectedBody;
        ASSERT_NE(sheet, 0);
        EXPECT_NEAR(AreaOf(sheet), c.area, 1e-9 * c.area);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(projection->m_projectedBox.low()[k], c.low[k], 1e-6) << k;
            EXPECT_NEAR(projection->m_projectedBox.high()[k], c.high[k], 1e-6) << k;
        }
        // Its normal along the direction, as every projection's.
        const QVUnitVector n = QVBody(sheet).GetFirstFace().GetPlaneNormal();
        EXPECT_GT(n[0] * c.direction[0] + n[1] * c.direction[1] + n[2] * c.direction[2], 0.999);
        const std::vector<int> edges = mdltest::EdgesOf(sheet);
        EXPECT_EQ(static_cast<int>(edges.size()), c.edges);
        for (int e : edges) EXPECT_EQ(mdltest::EdgeCurveClass(e), PK_CLASS_line);
        EXPECT_EQ(projection->m_edgeMap.GetCount(), c.mapped);
        EXPECT_TRUE(recorder.Texts().empty()) << recorder.LastMessage();
        projection.reset();
        int tags[2] = {templateSheet, body};
        PK_ENTITY_delete(2, tags);
    }
}

TEST(AcrossAxisProjection, OtherFacesAreLeftToTheOtherMethods) {
    struct Case {
        const char* name;
        std::function<int()> make;
        QVUnitVector direction;
    };
    const std::vector<Case> cases = {
        {"a cylinder along its axis", [] { return gmtest::Sector(0, 0, 10, M_PI / 6, 2 * M_PI / 3); }, QVUnitVector(0, 0, 1)},
        {"a cylinder askew to its axis", gmtest::TiltedCylinder, QVUnitVector(0, 0, 1)},
        {"the B-surface copy of a bar across its axis", [] { return gmtest::MakeVariant(gmtest::SideBarBlock, {"", true}); },
         QVUnitVector(0, 1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int body = c.make();
        ASSERT_NE(body, 0);
        const mdltest::FailureRecorder recorder;
        QVFaceProjector projector;
        for (const int face : mdltest::FacesOf(body)) {
            QVBody out;
            EXPECT_EQ(projector.ProjectAcrossAxis(face, QVPosition(0, 0, 0), c.direction, out), 0);
            EXPECT_TRUE(out.IsNull());
        }
        EXPECT_TRUE(recorder.Texts().empty()) << recorder.LastMessage();
        PK_ENTITY_delete(1, &body);
    }
}

// A strip whose normals all lie on one side (from 100 to 170 degrees about z, seen along x) projects
// exactly from its loops, and the trapezoid is the same region.
TEST(AcrossAxisProjection, WhereTheLoopsProjectExactlyTheTrapezoidIsTheSameRegion) {
    const int body = gmtest::Sector(0, 0, 10, 100 * M_PI / 180, 70 * M_PI / 180);
    ASSERT_NE(body, 0);
    const int face = CurvedFace(body);
    ASSERT_NE(face, 0);
    const QVPosition planePoint(40, 0, 0);
    const QVUnitVector direction(1, 0, 0);
    QVFaceProjector projector;
    QVBody fromLoops, trapezoid;
    ASSERT_EQ(projector.ProjectLoopsExactly(face, planePoint, direction, fromLoops), 1);
    ASSERT_EQ(projector.ProjectAcrossAxis(face, planePoint, direction, trapezoid), 1);
    const double expected = 5.0 * 10.0 * (std::sin(100 * M_PI / 180) - std::sin(170 * M_PI / 180));
    EXPECT_NEAR(AreaOf(fromLoops.GetTag()), expected, 1e-9 * expected);
    EXPECT_NEAR(AreaOf(trapezoid.GetTag()), expected, 1e-9 * expected);
    const QVBox a = fromLoops.GetBox(), b = trapezoid.GetBox();
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(a.low()[k], b.low()[k], 1e-7) << k;
        EXPECT_NEAR(a.high()[k], b.high()[k], 1e-7) << k;
    }
    int tags[3] = {fromLoops.GetTag(), trapezoid.GetTag(), body};
    PK_ENTITY_delete(3, tags);
}

// Seen from the side (the perimeter's reverse mode, along x), a turned shaft's cylinders project
// onto rectangles: the analysis runs to its end, no face is traced from a mesh, and the silhouette
// is the profile, 20 x 20 and 10 x 20, with a model edge behind every visible edge but the outline's
// sides along the axis.
TEST(AcrossAxisProjection, ATurnedPartSeenFromTheSideIsProjectedExactly) {
    const int body = gmtest::SteppedShaft();
    ASSERT_NE(body, 0);
    const mdltest::FailureRecorder recorder;
    QVFaceProjector projector;
    projector.SetMode(1);
    projector.SetEdgeLimit(2 * static_cast<int>(mdltest::EdgesOf(body).size()) + 16);
    QVVisibilityInfo* made = nullptr;
    ASSERT_EQ(projector.Analyse(QVBody(body), gmtest::AllFacesOf(body), QVPosition(-30, 0, 20), QVUnitVector(-1, 0, 0),
                                made),
              1);
    std::unique_ptr<QVVisibilityInfo> info(made);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(projector.WasTooComplex(), 0);
    const int silhouette = info->GetSilhouetteBody();
    ASSERT_NE(silhouette, 0);
    EXPECT_NEAR(AreaOf(silhouette), 20.0 * 20.0 + 10.0 * 20.0, 1e-9);
    // Every silhouette edge lies on the profile's outline (a traced outline would stand off it by a
    // fraction of its grid's cell): its middle within rounding of it, in the plane x = -30.
    const auto fromProfile = [](const QVPosition& m) {
        const double corners[][2] = {{-10, 0}, {10, 0}, {10, 20}, {5, 20}, {5, 40}, {-5, 40}, {-5, 20}, {-10, 20}};
        double nearest = 1e300;
        for (int k = 0; k < 8; ++k) {
            const double* a = corners[k];
            const double* b = corners[(k + 1) % 8];
            const double dy = b[0] - a[0], dz = b[1] - a[1];
            const double t = std::clamp(((m[1] - a[0]) * dy + (m[2] - a[1]) * dz) / (dy * dy + dz * dz), 0.0, 1.0);
            nearest = std::min(nearest, std::hypot(m[1] - a[0] - t * dy, m[2] - a[1] - t * dz));
        }
        return std::hypot(nearest, m[0] + 30);
    };
    for (int e : mdltest::EdgesOf(silhouette)) {
        EXPECT_EQ(mdltest::EdgeCurveClass(e), PK_CLASS_line);
        const QVPosition m = QVEdge(e).GetMidPos();
        EXPECT_LT(fromProfile(m), 1e-7) << m[1] << " " << m[2];
    }
    // The shaft's ends and its shoulder lie across the view: at z = 0, 20 and 40.
    int mapped = 0;
    for (int i = 0; i < info->GetVisibleEdges().GetCount(); ++i) {
        const genmill::QVVisibleEdge* edge = info->GetVisibleEdges()[i];
        if (edge->m_modelEdges.GetCount() == 0) continue;
        ++mapped;
        const QVPosition m = QVEdge(edge->m_sheetEdges[0]).GetMidPos();
        EXPECT_TRUE(std::fabs(m[2]) < 1e-7 || std::fabs(m[2] - 20) < 1e-7 || std::fabs(m[2] - 40) < 1e-7) << m[2];
    }
    EXPECT_GT(mapped, 0);
    info.reset();
    EXPECT_TRUE(recorder.Texts().empty()) << recorder.LastMessage();
    PK_ENTITY_delete(1, &body);
}

}  // namespace
}  // namespace acrossaxis
