// Faces whose normals all lie on one side of the plane are projected exactly from their loops, on
// OCCT-made parts and their B-surface copies: a hole's rim round and a countersink (bands with no
// outer loop) become annuli bounded by two circles, a fillet along a straight pocket edge a rectangle,
// a tilted disc an ellipse, each edge mapped to the model edge it comes from; and the whole analysis
// of the rim-rounded hole seen from above keeps the projection sheet to those few exact edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "ProjectionFixtures.h"
#include "containers/AQVList.h"
#include "genmill/QVFaceProjector.h"
#include "geometry/QVBox.h"
#include "geometry/QVPosition.h"
#include "geometry/QVUnitVector.h"
#include "pk/api/pk.h"

namespace exactprojection {
namespace {

using genmill::QVFaceProjection;
using genmill::QVFaceProjector;
using genmill::QVVisibilityInfo;
using gmtest::AreaOf;
using gmtest::kVariants;
using gmtest::Variant;

// The face whose box holds the point and lies within the box [low, high] (widened by 1e-3).
int FaceInBox(int body, const QVPosition& low, const QVPosition& high) {
    for (int f : mdltest::FacesOf(body)) {
        const QVBox box = QVFace(f).GetBox();
        bool inside = true;
        for (int k = 0; k < 3; ++k)
            inside = inside && box.low()[k] > low[k] - 1e-3 && box.high()[k] < high[k] + 1e-3 &&
                     box.high()[k] - box.low()[k] > 0.5 * (high[k] - low[k]) - 1e-3;
        if (inside) return f;
    }
    return 0;
}

struct Case {
    const char* name;
    std::function<int()> make;
    // The face projected: the one lying within this box.
    QVPosition low, high;
    double area;
    // The analytic face's sheet: its edges' curve classes (the B-surface copy has as many edges).
    std::vector<int> curves;
};

TEST(ExactProjection, OneSidedFacesProjectOntoTheirExactLoops) {
    const std::vector<Case> cases = {
        {"rim round", gmtest::RimRoundedHoleBlock, QVPosition(14, 14, 9), QVPosition(26, 26, 10), M_PI * (36.0 - 25.0),
         {PK_CLASS_circle, PK_CLASS_circle}},
        {"countersink", gmtest::CountersunkBlock, QVPosition(14, 14, 7), QVPosition(26, 26, 10), M_PI * (36.0 - 9.0),
         {PK_CLASS_circle, PK_CLASS_circle}},
        {"floor fillet along a straight edge", gmtest::FloorFilletedPocketBlock, QVPosition(10, 10, 10),
         QVPosition(50, 12, 12), 80.0, {PK_CLASS_line, PK_CLASS_line, PK_CLASS_line, PK_CLASS_line}},
        {"tilted disc", gmtest::TiltedCylinder, QVPosition(-3, -8.66 - 1.5, 5 - 2.6), QVPosition(3, -8.66 + 1.5, 5 + 2.6),
         M_PI * 9.0 * 0.5, {PK_CLASS_ellipse}},
    };
    const QVUnitVector up(0, 0, 1);
    for (const Case& c : cases)
        for (const Variant& v : kVariants) {
            SCOPED_TRACE(std::string(c.name) + " " + v.name);
            const int body = gmtest::MakeVariant(c.make, v);
            ASSERT_NE(body, 0);
            const int face = FaceInBox(body, c.low, c.high);
            ASSERT_NE(face, 0);
            const mdltest::FailureRecorder recorder;
            const QVPosition planePoint(0, 0, 40);
            QVFaceProjector projector;
            QVFaceProjection* projection = nullptr;
            ASSERT_EQ(projector.CreateProjection(face, planePoint, up, projection), 1);
            ASSERT_NE(projection, nullptr);
            // The fillet's end arcs run down and up: its edge class is 2, its normals one-sided.
            EXPECT_EQ(projection->m_edgeClass, c.curves.size() == 4 ? 2 : 1);
            EXPECT_EQ(projection->m_normalClass, 1);
            QVBody templateSheet;
            ASSERT_EQ(projector.MakeBoundedPlaneSheet(planePoint, up, QVBox(QVPosition(-100, -100, 40), QVPosition(100, 100, 40)),
                                                      templateSheet),
                      1);
            ASSERT_EQ(projector.ProjectFace(*projection, planePoint, up, templateSheet), 1);
            EXPECT_EQ(projection->m_method, 2);
            const int sheet = projection->m_projectedBody;
            ASSERT_NE(sheet, 0);
            EXPECT_NEAR(AreaOf(sheet), c.area, 1e-6 * c.area);
            EXPECT_NEAR(projection->m_projectedBox.low()[2], 40.0, 1e-7);
            EXPECT_NEAR(projection->m_projectedBox.high()[2], 40.0, 1e-7);
            // Exact edges, not chords of a traced outline, each mapped to the model edge it comes from
            // (the fillet's ends, arcs seen edge on, too).
            const std::vector<int> edges = mdltest::EdgesOf(sheet);
            std::vector<int> classes;
            for (int e : edges) classes.push_back(mdltest::EdgeCurveClass(e));
            std::sort(classes.begin(), classes.end());
            ASSERT_EQ(classes.size(), c.curves.size());
            for (size_t i = 0; i < classes.size(); ++i) {
                if (v.nurbs)
                    EXPECT_TRUE(classes[i] == PK_CLASS_bcurve || classes[i] == PK_CLASS_line) << classes[i];
                else
                    EXPECT_EQ(classes[i], c.curves[i]);
            }
            EXPECT_EQ(projection->m_edgeMap.GetCount(), static_cast<int>(edges.size()));
            EXPECT_TRUE(recorder.Texts().empty()) << recorder.LastMessage();
            delete projection;
            templateSheet.DeleteBody();
            PK_ENTITY_delete(1, &body);
        }
}

TEST(ExactProjection, TheRimRoundedHoleSeenFromAboveKeepsToExactEdges) {
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        const int body = gmtest::MakeVariant(gmtest::RimRoundedHoleBlock, v);
        ASSERT_NE(body, 0);
        AQVList<int> faces;
        for (int f : mdltest::FacesOf(body)) faces.Add(f);
        const mdltest::FailureRecorder recorder;
        QVFaceProjector projector;
        AQVList<int> silhouettes, uncovered;
        QVVisibilityInfo* info = nullptr;
        ASSERT_EQ(projector.AnalyseAndReport(QVBody(body), faces, QVPosition(0, 0, 20), QVUnitVector(0, 0, 1), silhouettes,
                                             uncovered, info),
                  1);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(projector.WasTooComplex(), 0);
        // The opening is the hole's own circle, the silhouette the whole square.
        ASSERT_EQ(uncovered.GetCount(), 1);
        EXPECT_NEAR(AreaOf(uncovered[0]), 25.0 * M_PI, 1e-6);
        ASSERT_EQ(silhouettes.GetCount(), 1);
        EXPECT_NEAR(AreaOf(silhouettes[0]), 1600.0, 1e-6);
        // The top, the round and the opening; the sheet's edges are its own four, the square's four
        // and the round's two circles (a traced outline gives each circle dozens of chords).
        EXPECT_EQ(info->GetVisibleFaces().GetCount(), 3);
        EXPECT_LE(mdltest::EdgesOf(info->GetProjectionSheet()).size(), 10u);
        // The analytic round's two circles (the B-surface copy's square is of B-curves as well).
        int circles = 0;
        for (int e : mdltest::EdgesOf(info->GetProjectionSheet())) circles += mdltest::EdgeCurveClass(e) == PK_CLASS_circle;
        EXPECT_EQ(circles, v.nurbs ? 0 : 2);
        for (int i = 0; i < silhouettes.GetCount(); ++i) QVBody(silhouettes[i]).DeleteBody();
        for (int i = 0; i < uncovered.GetCount(); ++i) QVBody(uncovered[i]).DeleteBody();
        delete info;
        EXPECT_TRUE(recorder.Texts().empty()) << recorder.LastMessage();
        PK_ENTITY_delete(1, &body);
    }
}

}  // namespace
}  // namespace exactprojection
