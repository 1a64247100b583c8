// The face projector and the visibility analysis on small solids and on their B-surface copies:
// flat levels become visible faces at their depths, the edges between them find the model edges and
// side faces behind them, uncovered regions (openings) are reported, a sloped face is projected by
// its loops and lies below the flat face beside it, and faces hidden behind nearer ones leave no
// trace on the projection sheet. The orientation tests and the projection order as tables; an edge
// limit near the sheet's edge count either stops the analysis or leaves its answer as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "ProjectionFixtures.h"
#include "containers/AQVList.h"
#include "genmill/CMfgPerimeterFeatureFinder.h"
#include "genmill/FaceOrientation.h"
#include "genmill/PerimeterCurveOperations.h"
#include "genmill/QVFaceProjector.h"
#include "geometry/QVBox.h"
#include "geometry/QVPosition.h"
#include "geometry/QVUnitVector.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/revolution/HalfPlaneSheet.h"
#include "pk/api/pk.h"
#include "pk/api/pk_ops.h"

using genmill::CompareProjections;
using genmill::QVFaceProjection;
using genmill::QVFaceProjector;
using genmill::QVProjectionSet;
using genmill::QVVisibilityInfo;
using genmill::QVVisibleEdge;
using genmill::QVVisibleFace;

namespace {

// The plane lies 10 beyond the body's box along +z.
QVPosition PlaneAbove(int body) {
    const QVBox box = QVBody(body).GetBox();
    return QVPosition(box.low()[0], box.low()[1], box.high()[2] + 10.0);
}

// What the analysis without an edge limit gives for the body seen along `z` from above its box:
// the edge count of the projection sheet it imprints and the number of faces it shows (both -1
// when it fails).
struct UnlimitedAnalysis {
    int sheetEdges = -1;
    int visibleFaces = -1;
};
UnlimitedAnalysis AnalyseUnlimited(int body, const QVUnitVector& z) {
    UnlimitedAnalysis out;
    QVFaceProjector projector;
    QVVisibilityInfo* info = nullptr;
    if (projector.Analyse(QVBody(body), gmtest::AllFacesOf(body), PlaneAbove(body), z, info) == 1 && info) {
        out.sheetEdges = static_cast<int>(mdltest::EdgesOf(info->GetProjectionSheet()).size());
        out.visibleFaces = info->GetVisibleFaces().GetCount();
    }
    delete info;
    return out;
}

double SheetArea(int body) {
    double area = 0.0;
    for (int f : mdltest::FacesOf(body)) area += QVFace(f).GetArea();
    return area;
}

// The visible face whose depth is `depth`; null when none is.
const QVVisibleFace* FaceAtDepth(const QVVisibilityInfo& info, double depth) {
    for (int i = 0; i < info.GetVisibleFaces().GetCount(); ++i)
        if (std::fabs(info.GetVisibleFaces()[i]->m_depth - depth) < 1e-6) return info.GetVisibleFaces()[i];
    return nullptr;
}

// The visible edges whose sheet edge's middle has the x coordinate (within 1e-6) and lies inside
// the outline (both sides visible faces).
std::vector<const QVVisibleEdge*> InnerEdgesAtX(const QVVisibilityInfo& info, double x) {
    std::vector<const QVVisibleEdge*> out;
    for (int i = 0; i < info.GetVisibleEdges().GetCount(); ++i) {
        const QVVisibleEdge* e = info.GetVisibleEdges()[i];
        if (!e->m_upperFace || !e->m_lowerFace) continue;
        if (std::fabs(QVEdge(e->m_sheetEdges[0]).GetMidPos()[0] - x) < 1e-6) out.push_back(e);
    }
    return out;
}

using gmtest::AllFacesOf;
using gmtest::kVariants;
using gmtest::MakeVariant;
using gmtest::Variant;

// The planar face of the body whose outward normal and height match (B-surface copies included).
int FaceFacing(int body, const QVUnitVector& n, double z) { return gmtest::PlaneFace(body, n[0], n[1], n[2], z); }

// Two round bosses of different heights on a block, their tops' circles crossing.
int CrossingBosses() {
    const int block = gmtest::Block(-10, -10, 0, 15, 10, 5);
    return gmtest::Unite(gmtest::Unite(block, gmtest::Cylinder(0, 0, 3, 5, 12)), gmtest::Cylinder(4, 0, 3, 5, 9));
}

}  // namespace

TEST(FaceOrientation, TheTestsAlongAndAgainstADirection) {
    struct Row {
        const char* face;
        QVUnitVector direction;
        int along, alongSideOn, against, againstSideOn;
        int classified, classifiedSideOn;  // ClassifyFaceAlong
    };
    const QVUnitVector z(0, 0, 1), minusZ(0, 0, -1), x(1, 0, 0);
    const Row rows[] = {
        {"top", z, 1, 0, 0, 0, 1, 0},        {"top", minusZ, 0, 0, 1, 0, 0, 0},
        {"top", x, 0, 1, 0, 1, 0, 1},        {"hole wall", z, 0, 1, 0, 1, 0, 1},
        {"hole wall", x, 1, 0, 1, 0, 1, 0},
    };
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        const int body = MakeVariant(gmtest::BlockWithHole, v);
        ASSERT_NE(body, 0);
        const int top = FaceFacing(body, z, 10.0);
        const std::vector<int> curved = gmtest::CurvedFaces(body);
        ASSERT_NE(top, 0);
        ASSERT_EQ(curved.size(), 1u);
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.face) + " " + std::to_string(row.direction[0]) + " " +
                         std::to_string(row.direction[2]));
            const QVFace face(std::string(row.face) == "top" ? top : curved[0]);
            int sideOn = 7;
            EXPECT_EQ(CanFaceAlong(face, row.direction, sideOn), row.along);
            EXPECT_EQ(sideOn, row.alongSideOn);
            sideOn = 7;
            EXPECT_EQ(CanFaceAgainst(face, row.direction, sideOn), row.against);
            EXPECT_EQ(sideOn, row.againstSideOn);
            int edgeClass = 9, normalClass = 9;
            sideOn = 0;
            EXPECT_EQ(ClassifyFaceAlong(face, row.direction, edgeClass, normalClass, sideOn), row.classified);
            EXPECT_EQ(sideOn, row.classifiedSideOn);
            // A plane that passes is never sampled: both classes are 1.
            if (row.classified == 1 && std::string(row.face) == "top") {
                EXPECT_EQ(edgeClass, 1);
                EXPECT_EQ(normalClass, 1);
            }
        }
        // The hole wall seen across its axis: its sampled normals point both ways.
        int e = 0, n = 0, s = 0;
        ASSERT_EQ(ClassifyFaceAlong(QVFace(curved[0]), x, e, n, s), 1);
        EXPECT_EQ(n, 2);
        PK_ENTITY_delete(1, &body);
    }
}

TEST(FaceOrientation, ASphereIsNeverRejected) {
    mdltest::StartKernel();
    PK_AXIS2_sf_t frame{};
    frame.axis = {{0, 0, 1}};
    frame.ref_direction = {{1, 0, 0}};
    PK_BODY_t sphere = PK_ENTITY_null;
    ASSERT_EQ(PK_BODY_create_solid_sphere(3.0, &frame, &sphere), PK_ERROR_no_errors);
    const int face = mdltest::FacesOf(sphere)[0];
    for (const QVUnitVector d : {QVUnitVector(0, 0, 1), QVUnitVector(1, 0, 0)}) {
        int sideOn = 0, e = 0, n = 0;
        EXPECT_EQ(CanFaceAlong(QVFace(face), d, sideOn), 1);
        EXPECT_EQ(CanFaceAgainst(QVFace(face), d, sideOn), 1);
        EXPECT_EQ(ClassifyFaceAlong(QVFace(face), d, e, n, sideOn), 1);
        EXPECT_EQ(n, 2);
        EXPECT_EQ(sideOn, 0);
    }
    PK_ENTITY_delete(1, &sphere);
}

TEST(FaceProjector, TheProjectionOrderRunsEdgeClassesFirstThenNearToFar) {
    struct Row {
        int edgeA;
        double nearA;
        int edgeB;
        double nearB;
        int expected;  // 1: a after b
    };
    const Row rows[] = {
        {1, 5.0, 1, 7.0, -1}, {1, 7.0, 1, 5.0, 1},  {0, 1.0, 1, 9.0, 1},
        {2, 9.0, 0, 1.0, -1}, {0, 3.0, 0, 4.0, -1}, {1, 5.0, 1, 5.0 + 1e-9, 1},
    };
    for (const Row& row : rows) {
        QVFaceProjection a, b;
        a.m_edgeClass = row.edgeA;
        a.m_nearDepth = row.nearA;
        b.m_edgeClass = row.edgeB;
        b.m_nearDepth = row.nearB;
        QVFaceProjection* pa = &a;
        QVFaceProjection* pb = &b;
        EXPECT_EQ(CompareProjections(pa, pb), row.expected) << row.edgeA << " " << row.nearA << " / " << row.edgeB
                                                             << " " << row.nearB;
    }
}

TEST(FaceProjector, ASteppedBlockSeenFromAboveShowsTwoLevels) {
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        const int body = MakeVariant(gmtest::SteppedBlock, v);
        ASSERT_NE(body, 0);
        const mdltest::FailureRecorder recorder;
        QVFaceProjector projector;
        const QVUnitVector z(0, 0, 1);
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            QVVisibilityInfo* info = nullptr;
            ASSERT_EQ(projector.Analyse(QVBody(body), AllFacesOf(body), PlaneAbove(body), z, info), 1);
            ASSERT_NE(info, nullptr);
            // The plane lies at z = 30: the step's top at depth 10, the lower top at depth 20.
            ASSERT_EQ(info->GetVisibleFaces().GetCount(), 2);
            const QVVisibleFace* step = FaceAtDepth(*info, 10.0);
            const QVVisibleFace* lower = FaceAtDepth(*info, 20.0);
            ASSERT_NE(step, nullptr);
            ASSERT_NE(lower, nullptr);
            EXPECT_EQ(step->m_isFlat, 1);
            EXPECT_EQ(step->m_method, 1);
            EXPECT_EQ(step->m_modelFaces.GetCount(), 1);
            EXPECT_EQ(step->m_modelFaces[0], FaceFacing(body, z, 20.0));
            EXPECT_EQ(lower->m_modelFaces[0], FaceFacing(body, z, 10.0));
            EXPECT_NEAR(SheetArea(info->GetSilhouetteBody()), 6000.0, 1e-6);

            // The step edge: the nearer level above, the model edge on the step's top and the step wall
            // hanging below it.
            const std::vector<const QVVisibleEdge*> inner = InnerEdgesAtX(*info, 50.0);
            ASSERT_EQ(inner.size(), 1u);
            EXPECT_EQ(inner[0]->m_upperFace, step);
            EXPECT_EQ(inner[0]->m_lowerFace, lower);
            ASSERT_EQ(inner[0]->m_modelEdges.GetCount(), 1);
            const QVPosition mid = QVEdge(inner[0]->m_modelEdges[0]).GetMidPos();
            EXPECT_NEAR(mid[0], 50.0, 1e-6);
            EXPECT_NEAR(mid[2], 20.0, 1e-6);
            ASSERT_EQ(inner[0]->m_sideFaces.GetCount(), 1);
            EXPECT_EQ(inner[0]->m_sideFaces[0], FaceFacing(body, QVUnitVector(1, 0, 0), 15.0));
            // The outline edges have only an upper face.
            int outline = 0;
            for (int i = 0; i < info->GetVisibleEdges().GetCount(); ++i)
                if (!info->GetVisibleEdges()[i]->m_lowerFace) {
                    ++outline;
                    EXPECT_NE(info->GetVisibleEdges()[i]->m_upperFace, nullptr);
                }
            EXPECT_EQ(outline, 6);
            // Five walls lie along the direction; a second run reports its own, not both runs'.
            AQVList<int> side;
            projector.GetSideFaces(side);
            EXPECT_EQ(side.GetCount(), 5);
            delete info;
        }
        EXPECT_TRUE(recorder.Texts().empty()) << recorder.LastMessage();
        PK_ENTITY_delete(1, &body);
    }
}

TEST(FaceProjector, EdgesSeenAskewMapToTheModelEdgesBehindThem) {
    // Seen along directions tilted off every axis the projected edges run askew, the plane cuts the
    // boxes of the model edges at a slant, and every visible edge still finds the straight model
    // edges whose projections run through the middle of its sheet edge.
    const QVUnitVector directions[] = {QVUnitVector(0, -0.5, std::sqrt(0.75)),
                                       QVUnitVector(0.48, -0.6, 0.64)};
    for (const Variant& v : kVariants)
        for (const QVUnitVector& d : directions) {
            SCOPED_TRACE(std::string(v.name) + (d[0] == 0.0 ? ", tilted about x" : ", tilted about two axes"));
            const int body = MakeVariant(gmtest::SteppedBlock, v);
            ASSERT_NE(body, 0);
            const mdltest::FailureRecorder recorder;
            const QVBox box = QVBody(body).GetBox();
            const QVPosition high = box.high();
            const QVPosition plane(high[0] + 50.0 * d[0], high[1] + 50.0 * d[1], high[2] + 50.0 * d[2]);
            const auto onPlane = [&](const QVPosition& p) {
                const double s = (p[0] - plane[0]) * d[0] + (p[1] - plane[1]) * d[1] + (p[2] - plane[2]) * d[2];
                return QVPosition(p[0] - s * d[0], p[1] - s * d[1], p[2] - s * d[2]);
            };
            // The distance in the plane from the point to the projection of the straight edge.
            const auto inPlane = [&](int edge, const QVPosition& p) {
                const QVPosition a = onPlane(GetEdgeStartPos(QVEdge(edge))), b = onPlane(QVEdge(edge).GetEndPos());
                const QVPosition q = onPlane(p);
                double ab = 0.0, aq = 0.0;
                for (int k = 0; k < 3; ++k) {
                    ab += (b[k] - a[k]) * (b[k] - a[k]);
                    aq += (q[k] - a[k]) * (b[k] - a[k]);
                }
                const double t = ab > 0.0 ? std::fmin(1.0, std::fmax(0.0, aq / ab)) : 0.0;
                return q.distance(QVPosition(a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])));
            };
            QVFaceProjector projector;
            QVVisibilityInfo* info = nullptr;
            ASSERT_EQ(projector.Analyse(QVBody(body), AllFacesOf(body), plane, d, info), 1);
            ASSERT_NE(info, nullptr);
            // The outline of the block and the step's edge between the two levels, at the least.
            ASSERT_GE(info->GetVisibleEdges().GetCount(), 7);
            for (int i = 0; i < info->GetVisibleEdges().GetCount(); ++i) {
                const QVVisibleEdge* e = info->GetVisibleEdges()[i];
                ASSERT_NE(e->m_upperFace, nullptr);
                const QVPosition mid = QVEdge(e->m_sheetEdges[0]).GetMidPos();
                ASSERT_GT(e->m_modelEdges.GetCount(), 0) << "sheet edge at " << mid[0] << ", " << mid[1] << ", " << mid[2];
                for (int m = 0; m < e->m_modelEdges.GetCount(); ++m) EXPECT_LT(inPlane(e->m_modelEdges[m], mid), 1e-6);
            }
            delete info;
            EXPECT_TRUE(recorder.Texts().empty()) << recorder.LastMessage();
            PK_ENTITY_delete(1, &body);
        }
}

TEST(FaceProjector, EveryCircleOfAPerforatedPlateMapsToTheModelCircleBehindIt) {
    // Seen from above, each level of the plate is one visible face holding a circle per hole, and
    // every visible edge on a circle searches the projections of its face for the model edge
    // behind it: it finds the circle of its own hole at its own level (the top face's rim or the
    // counterbore floor's rim round the through hole), never one of another hole or level, and
    // every such circle is found. Plates of 1, 4 and 9 holes.
    const QVUnitVector z(0, 0, 1);
    for (const Variant& v : kVariants)
        for (const int side : {1, 2, 3}) {
            SCOPED_TRACE(std::string(v.name) + ", " + std::to_string(side * side) + " holes");
            const int body = MakeVariant([side] { return gmtest::PerforatedPlate(side); }, v);
            ASSERT_NE(body, 0);
            const mdltest::FailureRecorder recorder;
            // The hole a point lies on the circle of (-1 for none), and the circle's radius.
            const auto holeOf = [side](const QVPosition& p, double& radius) {
                const int i = static_cast<int>(std::floor(p[0] / 20.0)), j = static_cast<int>(std::floor(p[1] / 20.0));
                if (i < 0 || j < 0 || i >= side || j >= side) return -1;
                radius = std::hypot(p[0] - (20.0 * i + 10.0), p[1] - (20.0 * j + 10.0));
                return std::fabs(radius - 3.0) < 1e-6 || std::fabs(radius - 6.0) < 1e-6 ? i * side + j : -1;
            };
            // The model circles: the top rims (radius 6 at z = 6) and the floor rims (radius 3 at z = 4).
            std::set<int> circles;
            for (int e : mdltest::EdgesOf(body)) {
                const QVPosition mid = QVEdge(e).GetMidPos();
                double r = 0.0;
                if (holeOf(mid, r) >= 0 && std::fabs(mid[2] - (r > 4.5 ? 6.0 : 4.0)) < 1e-6) circles.insert(e);
            }
            ASSERT_EQ(circles.size(), static_cast<size_t>(2 * side * side));
            QVFaceProjector projector;
            QVVisibilityInfo* info = nullptr;
            ASSERT_EQ(projector.Analyse(QVBody(body), AllFacesOf(body), PlaneAbove(body), z, info), 1);
            ASSERT_NE(info, nullptr);
            std::set<int> found;
            for (int i = 0; i < info->GetVisibleEdges().GetCount(); ++i) {
                const QVVisibleEdge* e = info->GetVisibleEdges()[i];
                const QVPosition mid = QVEdge(e->m_sheetEdges[0]).GetMidPos();
                double r = 0.0;
                const int hole = holeOf(mid, r);
                if (hole < 0 || !e->m_upperFace) continue;
                ASSERT_GT(e->m_modelEdges.GetCount(), 0) << "sheet edge at " << mid[0] << ", " << mid[1];
                for (int m = 0; m < e->m_modelEdges.GetCount(); ++m) {
                    const int model = e->m_modelEdges[m];
                    const QVPosition at = QVEdge(model).GetMidPos();
                    double mr = 0.0;
                    EXPECT_TRUE(circles.count(model)) << "hole " << hole << " maps to an edge at z = " << at[2];
                    EXPECT_EQ(holeOf(at, mr), hole);
                    EXPECT_NEAR(mr, r, 1e-6);
                    found.insert(model);
                }
            }
            EXPECT_EQ(found, circles);
            delete info;
            EXPECT_TRUE(recorder.Texts().empty()) << recorder.LastMessage();
            PK_ENTITY_delete(1, &body);
        }
}

TEST(FaceProjector, AHoleLeavesAnUncoveredRegionBoundByTheWallBelowIt) {
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        const int body = MakeVariant(gmtest::BlockWithHole, v);
        ASSERT_NE(body, 0);
        const mdltest::FailureRecorder recorder;
        QVFaceProjector projector;
        AQVList<int> silhouettes, uncovered;
        QVVisibilityInfo* info = nullptr;
        ASSERT_EQ(projector.AnalyseAndReport(QVBody(body), AllFacesOf(body), PlaneAbove(body), QVUnitVector(0, 0, 1),
                                             silhouettes, uncovered, info),
                  1);
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(uncovered.GetCount(), 1);
        EXPECT_NEAR(SheetArea(uncovered[0]), 25.0 * M_PI, 1e-3);
        ASSERT_EQ(silhouettes.GetCount(), 1);
        EXPECT_NEAR(SheetArea(silhouettes[0]), 1600.0, 1e-3);
        // The top and the opening; the circle between them maps to the top's circular edge, with the
        // hole's wall below it.
        ASSERT_EQ(info->GetVisibleFaces().GetCount(), 2);
        const std::vector<int> curved = gmtest::CurvedFaces(body);
        ASSERT_FALSE(curved.empty());
        int circles = 0;
        for (int i = 0; i < info->GetVisibleEdges().GetCount(); ++i) {
            const QVVisibleEdge* e = info->GetVisibleEdges()[i];
            if (!e->m_lowerFace) continue;
            ++circles;
            EXPECT_EQ(e->m_lowerFace->m_modelFaces.GetCount(), 0);
            ASSERT_EQ(e->m_modelEdges.GetCount(), 1);
            EXPECT_NEAR(QVEdge(e->m_modelEdges[0]).GetMidPos()[2], 10.0, 1e-6);
            ASSERT_EQ(e->m_sideFaces.GetCount(), 1);
            EXPECT_TRUE(std::find(curved.begin(), curved.end(), e->m_sideFaces[0]) != curved.end());
        }
        EXPECT_GE(circles, 1);
        for (int i = 0; i < silhouettes.GetCount(); ++i) QVBody(silhouettes[i]).DeleteBody();
        for (int i = 0; i < uncovered.GetCount(); ++i) QVBody(uncovered[i]).DeleteBody();
        delete info;
        EXPECT_TRUE(recorder.Texts().empty()) << recorder.LastMessage();
        PK_ENTITY_delete(1, &body);
    }
}

TEST(FaceProjector, ASlopedFaceIsProjectedByItsLoopsAndLiesBelowTheFlatFaceBesideIt) {
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        const int body = MakeVariant(gmtest::ChamferedBlock, v);
        ASSERT_NE(body, 0);
        const mdltest::FailureRecorder recorder;
        QVFaceProjector projector;
        QVVisibilityInfo* info = nullptr;
        ASSERT_EQ(projector.Analyse(QVBody(body), AllFacesOf(body), PlaneAbove(body), QVUnitVector(0, 0, 1), info),
                  1);
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(info->GetVisibleFaces().GetCount(), 2);
        const QVVisibleFace* flat = nullptr;
        const QVVisibleFace* slope = nullptr;
        for (int i = 0; i < 2; ++i)
            (info->GetVisibleFaces()[i]->m_isFlat ? flat : slope) = info->GetVisibleFaces()[i];
        ASSERT_NE(flat, nullptr);
        ASSERT_NE(slope, nullptr);
        EXPECT_EQ(flat->m_method, 1);
        // The slope by its loops, the B-surface one's B-curves projected exactly as well (no outline
        // traced from a mesh).
        EXPECT_EQ(slope->m_method, 2);
        EXPECT_NEAR(SheetArea(info->GetSilhouetteBody()), 800.0, 1e-3);
        // Both sides lie at one depth: the flat side is the upper face; the edge is the top's edge at
        // x = 35 and nothing hangs below it.
        const std::vector<const QVVisibleEdge*> inner = InnerEdgesAtX(*info, 35.0);
        ASSERT_EQ(inner.size(), 1u);
        EXPECT_EQ(inner[0]->m_upperFace, flat);
        EXPECT_EQ(inner[0]->m_lowerFace, slope);
        ASSERT_EQ(inner[0]->m_modelEdges.GetCount(), 1);
        EXPECT_NEAR(QVEdge(inner[0]->m_modelEdges[0]).GetMidPos()[0], 35.0, 1e-6);
        EXPECT_EQ(inner[0]->m_sideFaces.GetCount(), 0);
        delete info;
        EXPECT_TRUE(recorder.Texts().empty()) << recorder.LastMessage();
        PK_ENTITY_delete(1, &body);
    }
}

TEST(FaceProjector, FacesHiddenBehindNearerFacesLeaveNoTrace) {
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        const int body = MakeVariant(gmtest::TeeBlock, v);
        ASSERT_NE(body, 0);
        const mdltest::FailureRecorder recorder;
        QVFaceProjector projector;
        QVVisibilityInfo* info = nullptr;
        ASSERT_EQ(projector.Analyse(QVBody(body), AllFacesOf(body), PlaneAbove(body), QVUnitVector(0, 0, 1), info),
                  1);
        ASSERT_NE(info, nullptr);
        // Only the cap is seen; the two base tops under it are dropped and not imprinted, so the
        // sheet holds the cap's region and the outer region only.
        ASSERT_EQ(info->GetVisibleFaces().GetCount(), 1);
        EXPECT_EQ(info->GetVisibleFaces()[0]->m_modelFaces[0], FaceFacing(body, QVUnitVector(0, 0, 1), 25.0));
        EXPECT_EQ(QVBody(info->GetProjectionSheet()).GetNumFaces(), 2);
        for (int i = 0; i < info->GetVisibleEdges().GetCount(); ++i)
            EXPECT_EQ(info->GetVisibleEdges()[i]->m_lowerFace, nullptr);
        delete info;
        EXPECT_TRUE(recorder.Texts().empty()) << recorder.LastMessage();
        PK_ENTITY_delete(1, &body);
    }
}

TEST(PerimeterCurveOperations, OnlyFacesInsideANeighboursInnerLoopAndSeenAlongTheDirectionAreKept) {
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        const int body = MakeVariant(gmtest::BlockWithHole, v);
        ASSERT_NE(body, 0);
        const std::vector<int> curved = gmtest::CurvedFaces(body);
        ASSERT_FALSE(curved.empty());
        const int wall = curved[0];
        const int side = FaceFacing(body, QVUnitVector(1, 0, 0), 5.0);
        ASSERT_NE(side, 0);
        struct Row {
            QVUnitVector direction;
            std::vector<int> expected;
        } rows[] = {
            // Across its axis the hole's wall is seen; the side wall lies in no neighbour's inner loop.
            {QVUnitVector(1, 0, 0), {wall}},
            // Along its axis the hole's wall is side-on and is not seen.
            {QVUnitVector(0, 0, 1), {}},
        };
        for (const Row& row : rows) {
            AQVList<int> faces;
            faces.Add(side);
            faces.Add(wall);
            faces.Add(wall);
            KeepFacesInNeighbourInnerLoops(faces, row.direction);
            ASSERT_EQ(faces.GetCount(), static_cast<int>(row.expected.size())) << row.direction[2];
            for (size_t i = 0; i < row.expected.size(); ++i) EXPECT_EQ(faces[static_cast<int>(i)], row.expected[i]);
        }
        PK_ENTITY_delete(1, &body);
    }
}

TEST(FaceProjector, AProjectionCopyOwnsItsSheetAndMapsItsOwnEdges) {
    const int body = gmtest::SteppedBlock();
    QVFaceProjector projector;
    const QVUnitVector z(0, 0, 1);
    const QVPosition plane = PlaneAbove(body);
    QVFaceProjection* source = nullptr;
    ASSERT_EQ(projector.CreateProjection(FaceFacing(body, z, 20.0), plane, z, source), 1);
    ASSERT_NE(source, nullptr);
    QVProjectionSet* set = nullptr;
    ASSERT_EQ(projector.CreateProjectionSet(QVBody(body), AllFacesOf(body), plane, z, set), 1);
    ASSERT_EQ(projector.ProjectFace(*source, plane, z, set->m_templateSheet), 1);
    EXPECT_EQ(source->m_method, 1);
    EXPECT_EQ(source->m_edgeMap.GetCount(), 4);
    {
        const QVFaceProjection copy(*source);
        EXPECT_NE(copy.m_projectedBody, source->m_projectedBody);
        EXPECT_EQ(copy.m_method, source->m_method);
        EXPECT_DOUBLE_EQ(copy.m_nearDepth, source->m_nearDepth);
        ASSERT_EQ(copy.m_edgeMap.GetCount(), 4);
        for (int e : mdltest::EdgesOf(copy.m_projectedBody)) {
            int model = 0;
            ASSERT_TRUE(copy.m_edgeMap.Lookup(e, model));
            int original = 0;
            for (int s : mdltest::EdgesOf(source->m_projectedBody))
                if (QVEdge(s).GetMidPos().distance(QVEdge(e).GetMidPos()) < 1e-8) source->m_edgeMap.Lookup(s, original);
            EXPECT_EQ(model, original);
        }
    }
    // The copy took its sheet with it; the source's is still there.
    EXPECT_EQ(QVBody(source->m_projectedBody).GetNumFaces(), 1);
    delete source;
    set->m_projectionSheet.DeleteBody();
    projector.ReleaseProjectionSet(set);
    PK_ENTITY_delete(1, &body);
}

// Two plates joined by a wall, side x side cells: in each a hole through both, a hole through the
// lower plate alone (hidden under the upper one) and a window through the upper plate alone onto the
// lower one. Seen from above, each hidden circle splits the upper plate's top into one more region
// showing that face, and the lower plate's top shows in every window, regions apart from one
// another. Every region and group that shows a face holds the one projection of it (the result owns
// it once), and every circle of the view still finds the model circle behind it.
TEST(FaceProjector, RegionsAndGroupsShowingOneFaceShareItsProjection) {
    const QVUnitVector z(0, 0, 1);
    for (const Variant& v : kVariants)
        for (const int side : {1, 2}) {
            SCOPED_TRACE(std::string(v.name) + ", " + std::to_string(side) + " x " + std::to_string(side));
            const double width = 20.0 * side;
            const int body = MakeVariant(
                [side, width] {
                    int b = gmtest::Unite(gmtest::Unite(gmtest::Block(0, 0, 0, width, width, 4),
                                                        gmtest::Block(-4, 0, 0, 0, width, 14)),
                                          gmtest::Block(0, 0, 10, width, width, 14));
                    for (int i = 0; i < side; ++i)
                        for (int j = 0; j < side; ++j) {
                            const double x = 20.0 * i + 10.0, y = 20.0 * j + 10.0;
                            b = gmtest::Subtract(b, gmtest::Cylinder(x, y, 3.0, -1, 15));
                            b = gmtest::Subtract(b, gmtest::Cylinder(x + 5.0, y + 5.0, 2.0, -1, 5));
                            b = gmtest::Subtract(b, gmtest::Cylinder(x - 5.0, y - 5.0, 2.0, 9, 15));
                        }
                    return b;
                },
                v);
            ASSERT_NE(body, 0);
            const mdltest::FailureRecorder recorder;
            QVFaceProjector projector;
            QVVisibilityInfo* info = nullptr;
            ASSERT_EQ(projector.Analyse(QVBody(body), AllFacesOf(body), PlaneAbove(body), z, info), 1);
            ASSERT_NE(info, nullptr);
            const int upperTop = FaceFacing(body, z, 14.0), lowerTop = FaceFacing(body, z, 4.0);
            std::map<int, const QVFaceProjection*> projectionOf;
            int windows = 0, upperRegions = 0;
            for (int i = 0; i < info->GetVisibleFaces().GetCount(); ++i) {
                const QVVisibleFace* f = info->GetVisibleFaces()[i];
                std::set<int> faces;
                for (int p = 0; p < f->m_projections.GetCount(); ++p) {
                    const QVFaceProjection* projection = f->m_projections[p];
                    EXPECT_TRUE(faces.insert(projection->m_face).second) << "a face's projection held twice";
                    const auto known = projectionOf.emplace(projection->m_face, projection).first;
                    EXPECT_EQ(known->second, projection) << "two projections of one face";
                }
                if (f->m_modelFaces.Find(lowerTop)) ++windows;
                if (f->m_modelFaces.Find(upperTop)) upperRegions += f->m_regions.GetCount();
            }
            EXPECT_EQ(windows, side * side);
            EXPECT_GE(upperRegions, 1 + side * side);
            // Every circle of the view between a face and what lies below maps to a model circle.
            int circles = 0;
            for (int i = 0; i < info->GetVisibleEdges().GetCount(); ++i) {
                const QVVisibleEdge* e = info->GetVisibleEdges()[i];
                if (!e->m_upperFace || !e->m_lowerFace) continue;
                ++circles;
                ASSERT_GT(e->m_modelEdges.GetCount(), 0)
                    << "sheet edge at " << QVEdge(e->m_sheetEdges[0]).GetMidPos()[0] << ", "
                    << QVEdge(e->m_sheetEdges[0]).GetMidPos()[1];
            }
            EXPECT_GE(circles, 2 * side * side);
            delete info;
            EXPECT_TRUE(recorder.Texts().empty()) << recorder.LastMessage();
            PK_ENTITY_delete(1, &body);
        }
}

// A flat face on a B-surface projects onto a sheet on the plane itself, so that the silhouette's
// booleans meet planes, not B-surfaces: the sheet keeps the face's outline, area and side.
TEST(FaceProjector, AFlatFaceProjectsOntoASheetOnThePlaneInEitherForm) {
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        const int body = MakeVariant(gmtest::SteppedBlock, v);
        ASSERT_NE(body, 0);
        const mdltest::FailureRecorder recorder;
        QVFaceProjector projector;
        const QVUnitVector z(0, 0, 1);
        const QVPosition plane = PlaneAbove(body);
        QVProjectionSet* set = nullptr;
        ASSERT_EQ(projector.CreateProjectionSet(QVBody(body), AllFacesOf(body), plane, z, set), 1);
        for (const double top : {20.0, 10.0}) {
            SCOPED_TRACE(top);
            QVFaceProjection* projection = nullptr;
            ASSERT_EQ(projector.CreateProjection(FaceFacing(body, z, top), plane, z, projection), 1);
            ASSERT_EQ(projector.ProjectFace(*projection, plane, z, set->m_templateSheet), 1);
            EXPECT_EQ(projection->m_method, 1);
            const std::vector<int> faces = mdltest::FacesOf(projection->m_projectedBody);
            ASSERT_EQ(faces.size(), 1u);
            QVPosition onPlane;
            QVUnitVector normal;
            ASSERT_EQ(GetPlaneSurfaceParams(GetSurfaceOfFace(QVFace(faces[0])), onPlane, normal), 1);
            EXPECT_NEAR(onPlane[2], plane[2], 1e-9);
            ASSERT_EQ(GetPlanarFaceParams(QVFace(faces[0]), onPlane, normal), 1);
            EXPECT_NEAR(normal[2], 1.0, 1e-12);
            EXPECT_NEAR(SheetArea(projection->m_projectedBody), 3000.0, 1e-6);
            EXPECT_EQ(projection->m_edgeMap.GetCount(), 4);
            for (int e : mdltest::EdgesOf(projection->m_projectedBody))
                EXPECT_NEAR(QVEdge(e).GetMidPos()[2], plane[2], 1e-6);
            delete projection;
        }
        set->m_projectionSheet.DeleteBody();
        projector.ReleaseProjectionSet(set);
        // The silhouette the flat faces make lies on planes alone.
        QVVisibilityInfo* info = nullptr;
        ASSERT_EQ(projector.Analyse(QVBody(body), AllFacesOf(body), plane, z, info), 1);
        ASSERT_NE(info, nullptr);
        for (int f : mdltest::FacesOf(info->GetSilhouetteBody())) {
            QVPosition p;
            QVUnitVector n;
            EXPECT_EQ(GetPlaneSurfaceParams(GetSurfaceOfFace(QVFace(f)), p, n), 1);
        }
        delete info;
        EXPECT_TRUE(recorder.Texts().empty()) << recorder.LastMessage();
        PK_ENTITY_delete(1, &body);
    }
}

TEST(PerimeterFinder, FacesProjectOntoTheProjectionSheetAsAreasOrTraces) {
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        const int body = MakeVariant([] { return gmtest::Block(0, 0, 0, 100, 60, 10); }, v);
        ASSERT_NE(body, 0);
        CMfgPerimeterFeatureFinder finder;
        int sheet = 0;
        ASSERT_EQ(finder.MakeProjectionSheet(QVBody(body), QVUnitVector(0, 0, 1), sheet), 1);
        struct Row {
            const char* name;
            int face;
            double length;  // of the projected body's edges
        } rows[] = {
            {"the top: its outline", FaceFacing(body, QVUnitVector(0, 0, 1), 10.0), 320.0},
            {"a wall: its trace, top and bottom once", FaceFacing(body, QVUnitVector(0, -1, 0), 5.0), 100.0},
            {"a short wall", FaceFacing(body, QVUnitVector(1, 0, 0), 5.0), 60.0},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            ASSERT_NE(row.face, 0);
            AQVList<int> faces, curves;
            faces.Add(row.face);
            EXPECT_NEAR(finder.GetProjectedProfileLength(sheet, faces, curves), row.length, 1e-6);
            EXPECT_GT(curves.GetCount(), 0);
            for (int i = 0; i < curves.GetCount(); ++i) PK_ENTITY_delete(1, &curves[i]);
        }
        AQVList<int> faces, bodies;
        faces.Add(FaceFacing(body, QVUnitVector(0, 0, 1), 10.0));
        EXPECT_EQ(finder.ProjectFacesOnSheet(0, faces, bodies), 0);
        EXPECT_EQ(bodies.GetCount(), 0);
        PK_ENTITY_delete(1, &sheet);
        PK_ENTITY_delete(1, &body);
    }
}

TEST(FaceProjector, WallsAlongTheDirectionAloneLeaveAnEmptySilhouetteAndNoStrayBodies) {
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        const int body = MakeVariant(gmtest::SteppedBlock, v);
        ASSERT_NE(body, 0);
        const QVUnitVector z(0, 0, 1);
        AQVList<int> walls;
        for (int f : mdltest::FacesOf(body)) {
            const QVUnitVector n = QVFace(f).GetPlaneNormal();
            if (n != QVNullUnitVector && std::fabs(n[2]) < 1e-6) walls.Add(f);
        }
        ASSERT_EQ(walls.GetCount(), 5);
        int before = 0;
        ASSERT_EQ(PK_SESSION_ask_parts(&before, nullptr), PK_ERROR_no_errors);
        const mdltest::FailureRecorder recorder;
        QVFaceProjector projector;
        QVVisibilityInfo* info = nullptr;
        ASSERT_EQ(projector.Analyse(QVBody(body), walls, PlaneAbove(body), z, info), 1);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->GetVisibleFaces().GetCount(), 0);
        EXPECT_EQ(info->GetSilhouetteBody(), 0);
        AQVList<int> side;
        projector.GetSideFaces(side);
        EXPECT_EQ(side.GetCount(), 5);
        delete info;
        EXPECT_TRUE(recorder.Texts().empty()) << recorder.LastMessage();
        int after = 0;
        ASSERT_EQ(PK_SESSION_ask_parts(&after, nullptr), PK_ERROR_no_errors);
        EXPECT_EQ(after, before);
        PK_ENTITY_delete(1, &body);
    }
}

// The least edge count of an imprinted projection sheet, against the sheet the imprints really
// give: equal where every outline is straight (shared edges counted once, crossings splitting both
// edges), never above it where a circle takes part. Imprinting leaves the projected sheets as they
// were.
TEST(FaceProjector, TheLeastImprintedEdgeCountNeverExceedsTheImprintedSheet) {
    mdltest::StartKernel();
    const QVPosition origin(0, 0, 0);
    const QVUnitVector z(0, 0, 1);
    QVFaceProjector projector;
    auto rectangle = [&](double x0, double y0, double x1, double y1) {
        QVBody sheet;
        EXPECT_EQ(projector.MakeBoundedPlaneSheet(origin, z, QVBox(QVPosition(x0, y0, 0), QVPosition(x1, y1, 0)), sheet), 1);
        return sheet.GetTag();
    };
    auto disc = [&](double x, double y, double radius) {
        const int cylinder = gmtest::Cylinder(x, y, radius, 0.0, 5.0);
        const QVBody sheet = CreateFaceSheetBody(QVFace(gmtest::PlaneFace(cylinder, 0, 0, -1, 0.0)));
        PK_ENTITY_delete(1, &cylinder);
        return sheet.GetTag();
    };
    struct Case {
        const char* name;
        std::function<std::vector<int>()> make;
        bool straight;
    };
    const Case cases[] = {
        {"apart", [&] { return std::vector<int>{rectangle(0, 0, 10, 10), rectangle(20, 0, 30, 10)}; }, true},
        {"sharing an edge", [&] { return std::vector<int>{rectangle(0, 0, 10, 10), rectangle(10, 0, 20, 10)}; }, true},
        {"crossing", [&] { return std::vector<int>{rectangle(0, 0, 10, 10), rectangle(5, 5, 15, 15)}; }, true},
        {"one inside the other", [&] { return std::vector<int>{rectangle(0, 0, 30, 30), rectangle(10, 10, 20, 20)}; }, true},
        // Sides ending on another's side split it there, also where that side runs on beyond the
        // shorter one lying on it, or where the one ending stops a tenth of a nanometre short.
        {"a side along part of another", [&] { return std::vector<int>{rectangle(0, 0, 10, 10), rectangle(10, 2, 20, 8)}; }, true},
        {"a square standing on a side", [&] { return std::vector<int>{rectangle(0, 0, 10, 10), rectangle(2, 10, 8, 14)}; }, true},
        {"sides along one line, staggered",
         [&] { return std::vector<int>{rectangle(0, 0, 10, 10), rectangle(5, 0, 15, 8)}; }, true},
        {"one inside the other in a corner",
         [&] { return std::vector<int>{rectangle(0, 0, 20, 20), rectangle(0, 0, 10, 10)}; }, true},
        {"coinciding", [&] { return std::vector<int>{rectangle(0, 0, 10, 10), rectangle(0, 0, 10, 10)}; }, true},
        {"sides ending just short of another",
         [&] { return std::vector<int>{rectangle(0, 0, 10, 10), rectangle(10 + 1e-10, 2, 20, 8)}; }, true},
        // Ten micrometres apart nothing touches.
        {"a side beside another", [&] { return std::vector<int>{rectangle(0, 0, 10, 10), rectangle(10 + 1e-5, 2, 20, 8)}; }, true},
        {"a disc across a square", [&] { return std::vector<int>{rectangle(0, 0, 10, 10), disc(10, 5, 3)}; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVBody sheet;
        ASSERT_EQ(projector.MakeBoundedPlaneSheet(origin, z, QVBox(QVPosition(-10, -10, 0), QVPosition(40, 40, 0)), sheet), 1);
        const std::vector<int> projected = c.make();
        AQVList<int> list;
        std::vector<size_t> edgesBefore;
        for (int p : projected) {
            ASSERT_NE(p, 0);
            list.Add(p);
            edgesBefore.push_back(mdltest::EdgesOf(p).size());
        }
        const int least = genmill::CountLeastImprintedEdges(sheet, list);
        for (int p : projected) projector.ImprintProjection(QVBody(p), sheet);
        const int actual = static_cast<int>(mdltest::EdgesOf(sheet.GetTag()).size());
        if (c.straight)
            EXPECT_EQ(least, actual) << "imprinted " << actual;
        else
            EXPECT_LE(least, actual);
        // The sheet's own four edges and at least one edge of each outline.
        EXPECT_GE(least, 8);
        for (size_t i = 0; i < projected.size(); ++i) EXPECT_EQ(mdltest::EdgesOf(projected[i]).size(), edgesBefore[i]);
        for (int p : projected) PK_ENTITY_delete(1, &p);
        const int tag = sheet.GetTag();
        PK_ENTITY_delete(1, &tag);
    }
}

// The least edge count where circles and arcs take part, against the sheet the imprints really give
// (made from solids and from their B-surface copies, whose curves it may leave uncounted): never
// above it, and for the solids as made exactly the arcs and crossings that are sure.
TEST(FaceProjector, TheLeastImprintedEdgeCountCountsArcsAndTheirSureCrossings) {
    mdltest::StartKernel();
    const QVPosition origin(0, 0, 0);
    const QVUnitVector z(0, 0, 1);
    const double pi = std::acos(-1.0);
    QVFaceProjector projector;
    auto rectangle = [&](double x0, double y0, double x1, double y1) {
        QVBody sheet;
        EXPECT_EQ(projector.MakeBoundedPlaneSheet(origin, z, QVBox(QVPosition(x0, y0, 0), QVPosition(x1, y1, 0)), sheet), 1);
        return sheet.GetTag();
    };
    // The bottom face of the solid, as a sheet.
    auto bottom = [&](const std::function<int()>& make, const Variant& v) {
        const int solid = MakeVariant(make, v);
        const QVBody sheet = CreateFaceSheetBody(QVFace(gmtest::PlaneFace(solid, 0, 0, -1, 0.0)));
        PK_ENTITY_delete(1, &solid);
        return sheet.GetTag();
    };
    auto disc = [&](double x, double y, double radius, const Variant& v) {
        return bottom([=] { return gmtest::Cylinder(x, y, radius, 0.0, 5.0); }, v);
    };
    auto sector = [&](double from, double sweep, const Variant& v) {
        return bottom([=] { return gmtest::Sector(0, 0, 3, from, sweep); }, v);
    };
    // The left side of the rectangle crosses the sector's arc so far from its end along the arc.
    auto crossingNearTheEnd = [&](double along) { return 3.0 * std::cos(pi / 4 + along / 3.0); };
    struct Case {
        const char* name;
        std::function<std::vector<int>(const Variant&)> make;
        int least;  // for the solids as made; the bounding sheet's four edges included
    };
    const Case cases[] = {
        // Each circle split in two where they cross.
        {"two crossing circles", [&](const Variant& v) { return std::vector<int>{disc(0, 0, 3, v), disc(4, 0, 3, v)}; }, 8},
        // A circle touching a straight edge may share a stretch with it: it is left out.
        {"a circle tangent to a line",
         [&](const Variant& v) { return std::vector<int>{rectangle(0, 0, 10, 10), disc(13, 5, 3, v)}; }, 8},
        {"concentric circles", [&](const Variant& v) { return std::vector<int>{disc(5, 5, 4, v), disc(5, 5, 2, v)}; }, 6},
        // Arcs of one circle overlapping by a third of a turn: one counted, besides the four radii.
        {"two overlapping arcs of one circle",
         [&](const Variant& v) { return std::vector<int>{sector(0, 2 * pi / 3, v), sector(pi / 3, 2 * pi / 3, v)}; }, 9},
        // The rectangle's side crosses the arc and its radius within the tolerances of their ends:
        // no crossing is sure.
        {"an arc crossed by a segment near its end",
         [&](const Variant& v) {
             return std::vector<int>{rectangle(crossingNearTheEnd(6e-7), -1, 10, 10), sector(pi / 4, 2 * pi / 3, v)};
         },
         11},
        // A block's bottom standing on another's side: that side is split where the two sides end
        // on it.
        {"a square standing on a side",
         [&](const Variant& v) {
             return std::vector<int>{bottom([] { return gmtest::Block(0, 0, 0, 10, 10, 5); }, v),
                                     bottom([] { return gmtest::Block(2, 10, 0, 8, 14, 5); }, v)};
         },
         13},
        // Crossed well inside, the arc, its radius and the side are each split: the side twice.
        {"an arc crossed by a segment well inside",
         [&](const Variant& v) {
             return std::vector<int>{rectangle(crossingNearTheEnd(0.6), -1, 10, 10), sector(pi / 4, 2 * pi / 3, v)};
         },
         15},
    };
    for (const Variant& v : kVariants) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(v.name) + ", " + c.name);
            QVBody sheet;
            ASSERT_EQ(projector.MakeBoundedPlaneSheet(origin, z, QVBox(QVPosition(-10, -10, 0), QVPosition(40, 40, 0)), sheet), 1);
            const std::vector<int> projected = c.make(v);
            AQVList<int> list;
            for (int p : projected) {
                ASSERT_NE(p, 0);
                list.Add(p);
            }
            const int least = genmill::CountLeastImprintedEdges(sheet, list);
            for (int p : projected) projector.ImprintProjection(QVBody(p), sheet);
            const int actual = static_cast<int>(mdltest::EdgesOf(sheet.GetTag()).size());
            EXPECT_LE(least, actual);
            if (!v.nurbs) {
                EXPECT_EQ(least, c.least);
            }
            EXPECT_GE(least, 4);
            for (int p : projected) PK_ENTITY_delete(1, &p);
            const int tag = sheet.GetTag();
            PK_ENTITY_delete(1, &tag);
        }
    }
}

// The edge limit of the projection sheet: an analysis stops (too complex) for every limit below the
// edge count of the sheet the unlimited analysis imprints, whether the outlines sure to be imprinted
// already exceed it or only the imprints themselves reach it, and goes through at that count.
TEST(FaceProjector, TheEdgeLimitStopsTheAnalysisBelowTheImprintedSheetsEdgeCount) {
    const int body = gmtest::TeeBlock();
    ASSERT_NE(body, 0);
    const QVUnitVector z(0, 0, 1);
    const UnlimitedAnalysis unlimited = AnalyseUnlimited(body, z);
    ASSERT_GE(unlimited.sheetEdges, 0);
    const int full = unlimited.sheetEdges, visible = unlimited.visibleFaces;
    ASSERT_GT(full, 4);
    int before = 0, after = 0;
    ASSERT_EQ(PK_SESSION_ask_parts(&before, nullptr), PK_ERROR_no_errors);
    for (const int limit : {1, 4, full - 1, full, full + 1}) {
        SCOPED_TRACE(limit);
        QVFaceProjector projector;
        projector.SetEdgeLimit(limit);
        QVVisibilityInfo* info = nullptr;
        const int answer = projector.Analyse(QVBody(body), AllFacesOf(body), PlaneAbove(body), z, info);
        const int stopped = limit < full ? 1 : 0;
        EXPECT_EQ(projector.WasTooComplex(), stopped);
        EXPECT_EQ(answer, 1 - stopped);
        if (!stopped) {
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->GetVisibleFaces().GetCount(), visible);
        }
        delete info;
    }
    ASSERT_EQ(PK_SESSION_ask_parts(&after, nullptr), PK_ERROR_no_errors);
    EXPECT_EQ(after, before);
    PK_ENTITY_delete(1, &body);
}

// Where the outlines sure to be imprinted already give the sheet more edges than the limit, the
// analysis stops before any imprint or silhouette step (the sheet keeps its own edges, no silhouette
// is made): with the limit one below the edge count of the sheet the unlimited analysis imprints, it
// stops; at that count it imprints the whole sheet. On the solids as made and on their B-surface
// copies, whose count takes the B-curves as the lines and circles they are.
//   - A face seen only through a hole of a nearer one, its own edges all under that face, surely
//     shows all the same. The floor's exact circle gives the sheet one edge where a traced outline
//     gave it dozens, so only the projections counted decide.
//   - Two round bosses of different heights on a block, their tops' circles crossing: seen from
//     above both tops surely show, and the sheet gets each circle split where they cross.
TEST(FaceProjector, SureOutlinesPastTheLimitStopTheAnalysisBeforeAnyImprint) {
    const QVUnitVector z(0, 0, 1);
    struct Case {
        const char* name;
        std::function<int()> make;
        int fewestEdges;  // the unlimited sheet has more
    };
    const Case cases[] = {{"a face seen through a hole", gmtest::UndercutHoleBlock, 4},
                          {"crossing circles", CrossingBosses, 8}};
    for (const Case& c : cases) {
        for (const Variant& v : kVariants) {
            SCOPED_TRACE(std::string(c.name) + ", " + v.name);
            const int body = MakeVariant(c.make, v);
            ASSERT_NE(body, 0);
            const int full = AnalyseUnlimited(body, z).sheetEdges;
            ASSERT_GT(full, c.fewestEdges);
            int partsBefore = 0, partsAfter = 0;
            ASSERT_EQ(PK_SESSION_ask_parts(&partsBefore, nullptr), PK_ERROR_no_errors);
            for (const int limit : {full - 1, full}) {
                SCOPED_TRACE(limit);
                QVFaceProjector projector;
                projector.SetEdgeLimit(limit);
                QVProjectionSet* set = nullptr;
                ASSERT_EQ(projector.CreateProjectionSet(QVBody(body), AllFacesOf(body), PlaneAbove(body), z, set), 1);
                ASSERT_NE(set, nullptr);
                const size_t own = mdltest::EdgesOf(set->m_projectionSheet.GetTag()).size();
                ASSERT_EQ(projector.BuildProjections(set), 1);
                const int stopped = limit < full ? 1 : 0;
                EXPECT_EQ(projector.WasTooComplex(), stopped);
                const size_t edges = mdltest::EdgesOf(set->m_projectionSheet.GetTag()).size();
                if (stopped) {
                    EXPECT_EQ(edges, own);
                    EXPECT_TRUE(set->m_silhouette.IsNull());
                } else {
                    EXPECT_EQ(edges, static_cast<size_t>(full));
                }
                projector.ReleaseProjectionSet(set);
            }
            ASSERT_EQ(PK_SESSION_ask_parts(&partsAfter, nullptr), PK_ERROR_no_errors);
            EXPECT_EQ(partsAfter, partsBefore);
            PK_ENTITY_delete(1, &body);
        }
    }
}

// A floor seen only through a slit of the face above it: the projection pass finds it showing
// from points beside the slit's edges, ten margins off them where the slit is wide and closer to
// them where it is narrower (a few margins), and then stops where its outline takes the sheet past
// the limit: before any imprint or silhouette step, with the verdict of the whole analysis (too
// complex below the sheet's count, the view of the unlimited analysis at it). Where the slit is only
// two margins wide no point is sure and the pass declines: the imprints stop the analysis as before.
// On the solids as made and on their B-surface copies.
TEST(FaceProjector, AFloorSeenThroughANarrowSlitStopsTheAnalysisWhereTheImprintsWould) {
    const QVUnitVector z(0, 0, 1);
    struct Case {
        const char* name;
        double width;
        bool passStops;
    };
    const Case cases[] = {{"a wide slit", 1.0, true},
                          {"a slit eight margins wide", 8e-5, true},
                          {"a slit three margins wide", 3e-5, true},
                          {"a slit two margins wide", 2e-5, false}};
    for (const Variant& v : kVariants)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(v.name) + ", " + c.name);
            const int body = MakeVariant([&] { return gmtest::SlitCavityBlock(c.width); }, v);
            ASSERT_NE(body, 0);
            const UnlimitedAnalysis unlimited = AnalyseUnlimited(body, z);
            ASSERT_GE(unlimited.sheetEdges, 0);
            const int full = unlimited.sheetEdges, visible = unlimited.visibleFaces;
            // The sheet's own edges, the slit and the floor's outline.
            ASSERT_GE(full, 12);
            int partsBefore = 0, partsAfter = 0;
            ASSERT_EQ(PK_SESSION_ask_parts(&partsBefore, nullptr), PK_ERROR_no_errors);
            for (const int limit : {full - 1, full}) {
                SCOPED_TRACE(limit);
                QVFaceProjector projector;
                projector.SetEdgeLimit(limit);
                QVProjectionSet* set = nullptr;
                ASSERT_EQ(projector.CreateProjectionSet(QVBody(body), AllFacesOf(body), PlaneAbove(body), z, set), 1);
                ASSERT_NE(set, nullptr);
                const size_t own = mdltest::EdgesOf(set->m_projectionSheet.GetTag()).size();
                ASSERT_EQ(projector.BuildProjections(set), 1);
                const int stopped = limit < full ? 1 : 0;
                EXPECT_EQ(projector.WasTooComplex(), stopped);
                const bool inThePass = set->m_silhouette.IsNull() && set->m_pendingSilhouette.GetCount() == 0 &&
                                       mdltest::EdgesOf(set->m_projectionSheet.GetTag()).size() == own;
                if (stopped) {
                    EXPECT_EQ(inThePass, c.passStops);
                }
                projector.ReleaseProjectionSet(set);
                if (stopped) continue;
                QVFaceProjector again;
                again.SetEdgeLimit(limit);
                QVVisibilityInfo* info = nullptr;
                ASSERT_EQ(again.Analyse(QVBody(body), AllFacesOf(body), PlaneAbove(body), z, info), 1);
                ASSERT_NE(info, nullptr);
                EXPECT_EQ(info->GetVisibleFaces().GetCount(), visible);
                delete info;
            }
            ASSERT_EQ(PK_SESSION_ask_parts(&partsAfter, nullptr), PK_ERROR_no_errors);
            EXPECT_EQ(partsAfter, partsBefore);
            PK_ENTITY_delete(1, &body);
        }
}

// A plate 60 x 60 x 5 with a grid of 4 x 4 square bosses 2 x 2 x 5, 12 apart: seen from above
// their tops lie at one depth and apart from each other, and each adds its own four edges to the
// projection sheet.
int PlateWithBossGrid() {
    int body = gmtest::Block(0, 0, 0, 60, 60, 5);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const double x = 11.0 + 12.0 * i, y = 11.0 + 12.0 * j;
            body = gmtest::Unite(body, gmtest::Block(x, y, 5, x + 2, y + 2, 10));
        }
    return body;
}

// The projection pass stops as soon as the outlines sure to be imprinted pass the edge limit, not
// only when their edges have grown by a quarter since it last counted them: for every limit from
// where the pass first counts up to the sheet's edge count, an analysis stops exactly when the
// limit lies below the edge count of the sheet the unlimited analysis imprints; where it stops in
// the projection pass (no imprint, no silhouette), the projections made pass the limit and none of
// them could have been left unmade. At and above the count it answers as without a limit.
TEST(FaceProjector, TheProjectionPassStopsOnTheFirstOutlineThatPassesTheLimit) {
    const QVUnitVector z(0, 0, 1);
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        const int body = MakeVariant(PlateWithBossGrid, v);
        ASSERT_NE(body, 0);
        const UnlimitedAnalysis unlimited = AnalyseUnlimited(body, z);
        ASSERT_GE(unlimited.sheetEdges, 0);
        const int full = unlimited.sheetEdges, visible = unlimited.visibleFaces;
        ASSERT_GT(full, 16 * 4);
        int partsBefore = 0, partsAfter = 0;
        ASSERT_EQ(PK_SESSION_ask_parts(&partsBefore, nullptr), PK_ERROR_no_errors);
        int stoppedInThePass = 0;
        for (int limit = 16; limit <= full + 1; ++limit) {
            SCOPED_TRACE(limit);
            QVFaceProjector projector;
            projector.SetEdgeLimit(limit);
            QVProjectionSet* set = nullptr;
            ASSERT_EQ(projector.CreateProjectionSet(QVBody(body), AllFacesOf(body), PlaneAbove(body), z, set), 1);
            ASSERT_NE(set, nullptr);
            const QVBody sheet = set->m_projectionSheet;
            const size_t own = mdltest::EdgesOf(sheet.GetTag()).size();
            ASSERT_EQ(projector.BuildProjections(set), 1);
            const int stopped = limit < full ? 1 : 0;
            EXPECT_EQ(projector.WasTooComplex(), stopped);
            if (stopped && set->m_silhouette.IsNull() && set->m_pendingSilhouette.GetCount() == 0 &&
                mdltest::EdgesOf(sheet.GetTag()).size() == own) {
                ++stoppedInThePass;
                // The projections are made in projection order, so the deepest made came last: without
                // any one of those the projections made keep within the limit.
                AQVList<int> made;
                double deepest = 0.0;
                for (int i = 0; i < set->m_projections.GetCount(); ++i) {
                    const QVFaceProjection* p = set->m_projections[i];
                    if (p->m_projectedBody == 0) continue;
                    made.Add(p->m_projectedBody);
                    deepest = std::fmax(deepest, p->m_nearDepth);
                }
                EXPECT_GT(genmill::CountLeastImprintedEdges(sheet, made), limit);
                for (int i = 0; i < set->m_projections.GetCount(); ++i) {
                    const QVFaceProjection* p = set->m_projections[i];
                    if (p->m_projectedBody == 0 || p->m_nearDepth < deepest - 1e-6) continue;
                    AQVList<int> fewer = made;
                    fewer.Remove(p->m_projectedBody);
                    EXPECT_LE(genmill::CountLeastImprintedEdges(sheet, fewer), limit) << "face " << p->m_face;
                }
            }
            projector.ReleaseProjectionSet(set);
            if (stopped) continue;
            QVFaceProjector again;
            again.SetEdgeLimit(limit);
            QVVisibilityInfo* info = nullptr;
            ASSERT_EQ(again.Analyse(QVBody(body), AllFacesOf(body), PlaneAbove(body), z, info), 1);
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->GetVisibleFaces().GetCount(), visible);
            delete info;
        }
        // Most limits below the count are settled by the boss tops alone.
        EXPECT_GT(stoppedInThePass, 16);
        ASSERT_EQ(PK_SESSION_ask_parts(&partsAfter, nullptr), PK_ERROR_no_errors);
        EXPECT_EQ(partsAfter, partsBefore);
        PK_ENTITY_delete(1, &body);
    }
}

namespace {

// What an analysis shows, in terms that do not depend on the tags of its own sheets: the model
// faces and depth of every visible face and the model edges of every visible edge, sorted.
struct SeenView {
    std::vector<std::pair<std::vector<int>, long>> faces;
    std::vector<std::vector<int>> edges;
    int sheetEdges = 0;
    bool operator==(const SeenView&) const = default;
};

// A base with a stem and a cap overhanging the base across: seen along z the cap's outline crosses
// the base's four times.
int OverhangingCap() {
    const int base = gmtest::Block(0, 0, 0, 40, 20, 10);
    const int stem = gmtest::Block(15, 5, 10, 25, 15, 20);
    const int cap = gmtest::Block(10, -5, 20, 30, 25, 25);
    return gmtest::Unite(gmtest::Unite(base, stem), cap);
}

// Three bars along y under three bars along x: seen along z each upper bar's outline crosses each
// lower bar's four times, so the imprinted sheet has far more edges than the outlines.
int BarLattice() {
    int lattice = 0;
    for (int i = 0; i < 3; ++i) {
        const int lower = gmtest::Block(10.0 * i + 2, 0, 0, 10.0 * i + 6, 30, 4);
        const int upper = gmtest::Block(0, 10.0 * i + 2, 4, 30, 10.0 * i + 6, 8);
        lattice = lattice == 0 ? gmtest::Unite(lower, upper) : gmtest::Unite(gmtest::Unite(lattice, lower), upper);
    }
    return lattice;
}

SeenView ViewOf(const QVVisibilityInfo& info) {
    SeenView view;
    auto sorted = [](const AQVList<int>& list) {
        std::vector<int> out;
        for (int i = 0; i < list.GetCount(); ++i) out.push_back(list[i]);
        std::sort(out.begin(), out.end());
        return out;
    };
    for (int i = 0; i < info.GetVisibleFaces().GetCount(); ++i) {
        const QVVisibleFace* f = info.GetVisibleFaces()[i];
        view.faces.emplace_back(sorted(f->m_modelFaces), std::lround(f->m_depth * 1e6));
    }
    for (int i = 0; i < info.GetVisibleEdges().GetCount(); ++i)
        view.edges.push_back(sorted(info.GetVisibleEdges()[i]->m_modelEdges));
    std::sort(view.faces.begin(), view.faces.end());
    std::sort(view.edges.begin(), view.edges.end());
    view.sheetEdges = static_cast<int>(mdltest::EdgesOf(info.GetProjectionSheet()).size());
    return view;
}

}  // namespace

// The outlines are imprinted on the sheet all at once after the silhouette steps; where those sure
// to show already take the sheet beyond the limit they are imprinted one by one between the steps,
// near the limit a projection that surely shows before its silhouette step, and a silhouette beyond
// the limit stops the analysis before the imprint. None of this may change the answer: on every
// solid (outlines crossing, as in a lattice whose crossings give the sheet far more edges than the
// outlines, circles crossing where arcs of other outlines end, holes and hidden faces among them),
// seen from above and (in the reverse mode) from below, with its faces on analytic surfaces and on
// B-surfaces, an analysis stops exactly when the limit lies below the edge count of the sheet the
// unlimited analysis imprints, and otherwise shows what the unlimited one shows (hidden faces still
// leave no trace on the sheet), leaving no body behind either way: for both sides of that count and
// for limits spread from half of it to far beyond twice it. The unlimited analysis of a B-surface
// copy shows as many faces at the same depths as that of the solid itself.
TEST(FaceProjector, EveryLimitStopsBelowTheSheetsCountAndOtherwiseAnswersAsWithoutALimit) {
    using Solid = gmtest::NamedSolid;
    const Solid solids[] = {{"stepped block", gmtest::SteppedBlock},
                            {"block with a hole", gmtest::BlockWithHole},
                            {"sloped face", gmtest::ChamferedBlock},
                            {"faces behind nearer faces", gmtest::TeeBlock},
                            {"tops at one depth apart from each other", gmtest::BossedPlate},
                            {"a cap over a base well inside it", gmtest::CappedStem},
                            {"a boss in a pocket's opening", gmtest::PocketWithBoss},
                            {"a cavity's floor seen through its opening", gmtest::UndercutHoleBlock},
                            {"a cavity's floor seen through a narrow slit", [] { return gmtest::SlitCavityBlock(3e-5); }},
                            {"a cap overhanging the base across", OverhangingCap},
                            {"a lattice of bars", BarLattice},
                            {"crossing circles", CrossingBosses}};
    using gmtest::View;
    const auto& views = gmtest::kAboveAndBelow;
    // The depths the analytic solids' unlimited analyses show, by solid and view.
    std::map<std::string, std::vector<long>> analyticDepths;
    for (const Variant& v : kVariants)
        for (const Solid& solid : solids)
            for (const View& view : views) {
                SCOPED_TRACE(std::string(v.name) + ", " + solid.name + ", " + view.name);
                const int body = MakeVariant(solid.make, v);
                ASSERT_NE(body, 0);
                const QVBox box = QVBody(body).GetBox();
                const QVPosition plane(box.low()[0], box.low()[1],
                                       view.side > 0 ? box.high()[2] + 10.0 : box.low()[2] - 10.0);
                const QVUnitVector direction(0, 0, view.side);
                auto analyse = [&](int limit, QVFaceProjector& projector) {
                    projector.SetMode(view.mode);
                    projector.SetEdgeLimit(limit);
                    QVVisibilityInfo* info = nullptr;
                    const int answer = projector.Analyse(QVBody(body), AllFacesOf(body), plane, direction, info);
                    return std::make_pair(answer, std::unique_ptr<QVVisibilityInfo>(info));
                };
                QVFaceProjector unlimited;
                const auto full = analyse(0, unlimited);
                ASSERT_EQ(full.first, 1);
                ASSERT_NE(full.second, nullptr);
                const SeenView seen = ViewOf(*full.second);
                ASSERT_GT(seen.sheetEdges, 4);
                std::vector<long> depths;
                for (const auto& face : seen.faces) depths.push_back(face.second);
                std::sort(depths.begin(), depths.end());
                const std::string key = std::string(solid.name) + ", " + view.name;
                if (!v.nurbs) {
                    analyticDepths[key] = depths;
                } else if (analyticDepths.count(key)) {
                    EXPECT_EQ(depths, analyticDepths[key]);
                }
                int partsBefore = 0, partsAfter = 0;
                ASSERT_EQ(PK_SESSION_ask_parts(&partsBefore, nullptr), PK_ERROR_no_errors);
                // No projection has more edges than the sheet and the body together.
                const int far = 2 * (seen.sheetEdges + static_cast<int>(mdltest::EdgesOf(body).size())) + 8;
                std::set<int> limits = {seen.sheetEdges - 1, seen.sheetEdges};
                for (int k = 0; k <= 12; ++k) limits.insert(seen.sheetEdges / 2 + k * (far - seen.sheetEdges / 2) / 12);
                for (const int limit : limits) {
                    SCOPED_TRACE(limit);
                    QVFaceProjector projector;
                    const auto limited = analyse(limit, projector);
                    const int stopped = limit < seen.sheetEdges ? 1 : 0;
                    EXPECT_EQ(projector.WasTooComplex(), stopped);
                    EXPECT_EQ(limited.first, 1 - stopped);
                    if (stopped) continue;
                    ASSERT_NE(limited.second, nullptr);
                    EXPECT_TRUE(ViewOf(*limited.second) == seen);
                }
                ASSERT_EQ(PK_SESSION_ask_parts(&partsAfter, nullptr), PK_ERROR_no_errors);
                EXPECT_EQ(partsAfter, partsBefore);
                PK_ENTITY_delete(1, &body);
            }
}

// With an edge limit far beyond the sheet's count the projection pass runs and the analysis never
// comes near the limit: a projection the pass found showing (also through an opening of a nearer
// face, which the silhouette step's own test does not look for) then waits for the silhouette's union
// without being subtracted from the silhouette. It must answer as the analysis without a limit, which
// subtracts it: on solids with a floor seen through an opening, faces partly covered and faces
// hidden behind nearer ones (where nothing may wait), a knurled ring seen across its axis (grooves'
// flanks hidden by their neighbours together, which the limited analysis tells against the kept
// projections near them) and a perforated plate, seen from above and (in the reverse mode) from
// below, on analytic surfaces and on B-surfaces, the same projections are kept, the view is the same
// and the silhouette covers the same area.
TEST(FaceProjector, AProjectionFoundShowingByTheProjectionPassIsKeptAsTheSubtractionKeepsIt) {
    using Solid = gmtest::NamedSolid;
    const Solid solids[] = {{"a knurled ring of 10 grooves", [] { return gmtest::KnurledRing(10); }},
                            {"a perforated plate of 2 x 2 holes", [] { return gmtest::PerforatedPlate(2); }},
                            {"a cavity's floor seen through its opening", gmtest::UndercutHoleBlock},
                            {"a boss in a pocket's opening", gmtest::PocketWithBoss},
                            {"a drilled cap over a base", gmtest::DrilledCappedStem},
                            {"a cap over a base well inside it", gmtest::CappedStem},
                            {"faces behind nearer faces", gmtest::TeeBlock},
                            {"stepped block", gmtest::SteppedBlock}};
    using gmtest::View;
    const auto& views = gmtest::kAboveAndBelow;
    int waitedLonger = 0;
    for (const Variant& v : kVariants)
        for (const Solid& solid : solids)
            for (const View& view : views) {
                SCOPED_TRACE(std::string(v.name) + ", " + solid.name + ", " + view.name);
                const int body = MakeVariant(solid.make, v);
                ASSERT_NE(body, 0);
                const QVBox box = QVBody(body).GetBox();
                const QVPosition plane(box.low()[0], box.low()[1],
                                       view.side > 0 ? box.high()[2] + 10.0 : box.low()[2] - 10.0);
                const QVUnitVector direction(0, 0, view.side);
                struct Outcome {
                    SeenView seen;
                    std::vector<int> kept;
                    int waiting = 0;
                    double area = 0.0;
                };
                auto analyse = [&](int limit, Outcome& out) {
                    QVFaceProjector projector;
                    projector.SetMode(view.mode);
                    projector.SetEdgeLimit(limit);
                    QVVisibilityInfo* info = nullptr;
                    ASSERT_EQ(projector.Analyse(QVBody(body), AllFacesOf(body), plane, direction, info), 1);
                    const std::unique_ptr<QVVisibilityInfo> owned(info);
                    ASSERT_NE(owned, nullptr);
                    EXPECT_EQ(projector.WasTooComplex(), 0);
                    out.seen = ViewOf(*owned);
                    QVProjectionSet* set = nullptr;
                    ASSERT_EQ(
                        projector.CreateProjectionSet(QVBody(body), AllFacesOf(body), plane, direction, set), 1);
                    ASSERT_EQ(projector.BuildProjections(set), 1);
                    for (int i = 0; i < set->m_projections.GetCount(); ++i)
                        out.kept.push_back(set->m_projections[i]->m_face);
                    std::sort(out.kept.begin(), out.kept.end());
                    out.waiting = set->m_pendingSilhouette.GetCount();
                    projector.MakeSilhouetteWhole(*set);
                    ASSERT_FALSE(set->m_silhouette.IsNull());
                    out.area = SheetArea(set->m_silhouette.GetTag());
                    projector.ReleaseProjectionSet(set);
                };
                int partsBefore = 0, partsAfter = 0;
                ASSERT_EQ(PK_SESSION_ask_parts(&partsBefore, nullptr), PK_ERROR_no_errors);
                Outcome unlimited, far;
                analyse(0, unlimited);
                analyse(100 * unlimited.seen.sheetEdges, far);
                EXPECT_TRUE(far.seen == unlimited.seen);
                EXPECT_EQ(far.kept, unlimited.kept);
                EXPECT_NEAR(far.area, unlimited.area, 1e-9 * unlimited.area);
                if (far.waiting > unlimited.waiting) ++waitedLonger;
                ASSERT_EQ(PK_SESSION_ask_parts(&partsAfter, nullptr), PK_ERROR_no_errors);
                EXPECT_EQ(partsAfter, partsBefore);
                PK_ENTITY_delete(1, &body);
            }
    // The comparison means something only where a projection did wait that the analysis without a
    // limit subtracted.
    EXPECT_GT(waitedLonger, 0);
}

// The silhouette a projection set builds is the union of the projections it keeps, made one by one
// with plain unions: on solids whose nearer faces touch the faces below them, cover part of one (a
// cap overhanging part of a lower top) or hide them (also where the faces that hide one are two
// side by side), seen from above and (in the reverse mode) from below, with their faces on analytic
// surfaces and on B-surfaces, without an edge limit and with one at the sheet's edge count (which
// keeps the silhouette whole at every step and does not stop the analysis). Seen from above, the
// faces hidden behind nearer ones are the only ones dropped.
TEST(FaceProjector, TheSilhouetteIsTheUnionOfTheKeptProjections) {
    const auto overhang = [] {
        // A base 40 x 20 x 10, a stem x in [0, 10] up to z = 20 and a cap x in [0, 25] from z = 20
        // to 25: the cap covers the base's top from x = 10 to 25, the rest of it shows.
        const int base = gmtest::Block(0, 0, 0, 40, 20, 10);
        const int stem = gmtest::Block(0, 0, 10, 10, 20, 20);
        const int cap = gmtest::Block(0, 0, 20, 25, 20, 25);
        return gmtest::Unite(gmtest::Unite(base, stem), cap);
    };
    const auto twoCaps = [] {
        // A base 40 x 20 x 10, a stem x in [15, 25] up to z = 20, a cap x in [0, 20] up to z = 25
        // and one x in [20, 40] up to z = 22: each of the base's two tops lies under one cap.
        const int base = gmtest::Block(0, 0, 0, 40, 20, 10);
        const int stem = gmtest::Block(15, 0, 10, 25, 20, 20);
        const int left = gmtest::Block(0, 0, 20, 20, 20, 25);
        const int right = gmtest::Block(20, 0, 20, 40, 20, 22);
        return gmtest::Unite(gmtest::Unite(gmtest::Unite(base, stem), left), right);
    };
    struct Solid {
        const char* name;
        std::function<int()> make;
        double area;       // of the silhouette, from either side
        int keptFromAbove;  // projections kept seen from above
    };
    const double pi = std::acos(-1.0);
    const Solid solids[] = {{"stepped block", gmtest::SteppedBlock, 6000.0, 2},
                            {"block with a hole", gmtest::BlockWithHole, 1600.0 - 25.0 * pi, 1},
                            {"sloped face", gmtest::ChamferedBlock, 800.0, 2},
                            {"faces behind nearer faces", gmtest::TeeBlock, 800.0, 1},
                            {"tops at one depth apart from each other", gmtest::BossedPlate, 4000.0, 4},
                            {"a cap over part of a lower top", overhang, 800.0, 2},
                            {"two caps side by side over two lower tops", twoCaps, 800.0, 2},
                            {"a boss in a pocket's opening", gmtest::PocketWithBoss, 1600.0, 3}};
    using gmtest::View;
    const auto& views = gmtest::kAboveAndBelow;
    for (const Variant& v : kVariants)
        for (const Solid& solid : solids)
            for (const View& view : views) {
                SCOPED_TRACE(std::string(v.name) + ", " + solid.name + ", " + view.name);
                const int body = MakeVariant(solid.make, v);
                ASSERT_NE(body, 0);
                int partsBefore = 0, partsAfter = 0;
                ASSERT_EQ(PK_SESSION_ask_parts(&partsBefore, nullptr), PK_ERROR_no_errors);
                const QVBox box = QVBody(body).GetBox();
                const QVPosition plane(box.low()[0], box.low()[1],
                                       view.side > 0 ? box.high()[2] + 10.0 : box.low()[2] - 10.0);
                int sheetEdges = 0;
                for (const int limited : {0, 1}) {
                    SCOPED_TRACE(limited ? "edge limit at the sheet's edge count" : "no edge limit");
                    QVFaceProjector projector;
                    projector.SetMode(view.mode);
                    projector.SetEdgeLimit(limited ? sheetEdges : 0);
                    QVProjectionSet* set = nullptr;
                    ASSERT_EQ(projector.CreateProjectionSet(QVBody(body), AllFacesOf(body), plane,
                                                            QVUnitVector(0, 0, view.side), set),
                              1);
                    ASSERT_EQ(projector.BuildProjections(set), 1);
                    EXPECT_EQ(projector.WasTooComplex(), 0);
                    const int edges = static_cast<int>(mdltest::EdgesOf(set->m_projectionSheet.GetTag()).size());
                    if (limited) {
                        EXPECT_EQ(edges, sheetEdges);
                    } else {
                        sheetEdges = edges;
                    }
                    if (view.side > 0) {
                        EXPECT_EQ(set->m_projections.GetCount(), solid.keptFromAbove);
                    }
                    QVBody reference;
                    for (int i = 0; i < set->m_projections.GetCount(); ++i) {
                        QVBody copy = QVBody(set->m_projections[i]->m_projectedBody).Copy();
                        ASSERT_FALSE(copy.IsNull());
                        if (reference.IsNull()) {
                            reference = copy;
                        } else {
                            ASSERT_TRUE(reference.UniteAllowingPieces(copy));
                        }
                    }
                    ASSERT_FALSE(reference.IsNull());
                    // Sheets waiting for the union belong to their projections: one deleted before
                    // the union leaves a copy in its place, which the release deletes.
                    ASSERT_GT(set->m_projections.GetCount(), 0);
                    QVFaceProjection* nearest = set->m_projections[0];
                    set->m_projections.Remove(nearest);
                    set->TakeOverPending(nearest->m_projectedBody);
                    delete nearest;
                    projector.MakeSilhouetteWhole(*set);
                    EXPECT_EQ(set->m_pendingSilhouette.GetCount(), 0);
                    ASSERT_FALSE(set->m_silhouette.IsNull());
                    const int silhouette = set->m_silhouette.GetTag();
                    EXPECT_NEAR(SheetArea(silhouette), solid.area, 1e-6 * solid.area);
                    EXPECT_NEAR(SheetArea(silhouette), SheetArea(reference.GetTag()), 1e-9 * solid.area);
                    EXPECT_EQ(mdltest::FacesOf(silhouette).size(), mdltest::FacesOf(reference.GetTag()).size());
                    EXPECT_EQ(mdltest::EdgesOf(silhouette).size(), mdltest::EdgesOf(reference.GetTag()).size());
                    reference.DeleteBody();
                    projector.ReleaseProjectionSet(set);
                }
                PK_ENTITY_delete(1, &body);
                ASSERT_EQ(PK_SESSION_ask_parts(&partsAfter, nullptr), PK_ERROR_no_errors);
                EXPECT_EQ(partsAfter, partsBefore - 1);
            }
}

// Between the sheet's edge count and twice it, the union of the sheets waiting for the silhouette
// is made after the imprints only to be counted, and is put off where its edges surely keep within
// the limit. On a base under a cap on a stem, the cap overhanging two opposite sides of the base (the
// base's outline, imprinted last, crosses the cap's four times and so gives the sheet more edges
// than it has itself), seen from above and (in the reverse mode) from below, with its faces on
// analytic surfaces and on B-surfaces: under each such limit the analysis answers as without a limit,
// and the silhouette the projection set is left with, once asked for, is the union of the
// projections it kept.
TEST(FaceProjector, LimitsUpToTwiceTheSheetsCountAnswerAsWithoutALimit) {
    using gmtest::View;
    const auto& views = gmtest::kAboveAndBelow;
    for (const Variant& v : kVariants)
        for (const View& view : views) {
            SCOPED_TRACE(std::string(v.name) + ", " + view.name);
            const int body = MakeVariant(OverhangingCap, v);
            ASSERT_NE(body, 0);
            const QVBox box = QVBody(body).GetBox();
            const QVPosition plane(box.low()[0], box.low()[1],
                                   view.side > 0 ? box.high()[2] + 10.0 : box.low()[2] - 10.0);
            const QVUnitVector direction(0, 0, view.side);
            QVFaceProjector unlimited;
            unlimited.SetMode(view.mode);
            QVVisibilityInfo* info = nullptr;
            ASSERT_EQ(unlimited.Analyse(QVBody(body), AllFacesOf(body), plane, direction, info), 1);
            const std::unique_ptr<QVVisibilityInfo> full(info);
            ASSERT_NE(full, nullptr);
            const SeenView seen = ViewOf(*full);
            // The sheet's four sides, the cap's outline and the base's, split at the four crossings,
            // and the stem's.
            EXPECT_EQ(seen.sheetEdges, 4 + 4 + 4 + 8 + 4);
            int partsBefore = 0, partsAfter = 0;
            ASSERT_EQ(PK_SESSION_ask_parts(&partsBefore, nullptr), PK_ERROR_no_errors);
            for (int limit = seen.sheetEdges; limit < 2 * seen.sheetEdges; ++limit) {
                SCOPED_TRACE(limit);
                QVFaceProjector projector;
                projector.SetMode(view.mode);
                projector.SetEdgeLimit(limit);
                QVVisibilityInfo* limitedInfo = nullptr;
                const int answer = projector.Analyse(QVBody(body), AllFacesOf(body), plane, direction, limitedInfo);
                const std::unique_ptr<QVVisibilityInfo> limited(limitedInfo);
                EXPECT_EQ(projector.WasTooComplex(), 0);
                ASSERT_EQ(answer, 1);
                ASSERT_NE(limited, nullptr);
                EXPECT_TRUE(ViewOf(*limited) == seen);

                QVProjectionSet* set = nullptr;
                ASSERT_EQ(projector.CreateProjectionSet(QVBody(body), AllFacesOf(body), plane, direction, set), 1);
                ASSERT_EQ(projector.BuildProjections(set), 1);
                ASSERT_EQ(projector.WasTooComplex(), 0);
                EXPECT_EQ(set->m_projections.GetCount(), 2);
                QVBody reference;
                for (int i = 0; i < set->m_projections.GetCount(); ++i) {
                    QVBody copy = QVBody(set->m_projections[i]->m_projectedBody).Copy();
                    ASSERT_FALSE(copy.IsNull());
                    if (reference.IsNull()) {
                        reference = copy;
                    } else {
                        ASSERT_TRUE(reference.UniteAllowingPieces(copy));
                    }
                }
                ASSERT_FALSE(reference.IsNull());
                projector.MakeSilhouetteWhole(*set);
                EXPECT_EQ(set->m_pendingSilhouette.GetCount(), 0);
                ASSERT_FALSE(set->m_silhouette.IsNull());
                const double area = SheetArea(reference.GetTag());
                EXPECT_NEAR(SheetArea(set->m_silhouette.GetTag()), area, 1e-9 * area);
                const int tag = reference.GetTag();
                PK_ENTITY_delete(1, &tag);
                projector.ReleaseProjectionSet(set);
            }
            ASSERT_EQ(PK_SESSION_ask_parts(&partsAfter, nullptr), PK_ERROR_no_errors);
            EXPECT_EQ(partsAfter, partsBefore);
            PK_ENTITY_delete(1, &body);
        }
}

// Two levels 0.65 micrometres apart with a round boss, seen from the side (mode 1, both ways along
// y): the outline has an edge that short, closer than the sheet builder's default tolerance joins
// curve ends. The silhouette is still made of the outer region's loop: one face whose edges all
// lie on the outline, and the visible edges with it, rather than the union of the projections,
// which keeps the seam where the boss's outline meets the block's and takes that seam (inside the
// outline) for a visible edge.
TEST(FaceProjector, AnOutlineEdgeShorterThanTheSheetToleranceStillBoundsTheSilhouette) {
    const double rise = 6.5e-7;
    // The outline in (x, z), anticlockwise.
    const double outline[][2] = {{0, 0},       {0.1, 0},     {0.1, 0.01 + rise}, {0.05, 0.01 + rise},
                                 {0.05, 0.01}, {0.04, 0.01}, {0.04, 0.03},       {0.02, 0.03},
                                 {0.02, 0.01}, {0, 0.01}};
    const int corners = static_cast<int>(sizeof(outline) / sizeof(outline[0]));
    const auto fromOutline = [&](const QVPosition& p) {
        double nearest = 1.0;
        for (int i = 0; i < corners; ++i) {
            const double* a = outline[i];
            const double* b = outline[(i + 1) % corners];
            const double dx = b[0] - a[0], dz = b[1] - a[1];
            const double t = std::clamp(((p.x() - a[0]) * dx + (p.z() - a[1]) * dz) / (dx * dx + dz * dz), 0.0, 1.0);
            nearest = std::min(nearest, std::hypot(p.x() - a[0] - t * dx, p.z() - a[1] - t * dz));
        }
        return nearest;
    };
    for (const Variant& v : kVariants)
        for (const double side : {-1.0, 1.0}) {
            SCOPED_TRACE(std::string(v.name) + (side > 0 ? ", along y" : ", against y"));
            const int body = MakeVariant([&] { return gmtest::NearlyLevelBlocksWithBoss(rise); }, v);
            ASSERT_NE(body, 0);
            QVFaceProjector projector;
            projector.SetMode(1);
            QVVisibilityInfo* info = nullptr;
            ASSERT_EQ(projector.Analyse(QVBody(body), AllFacesOf(body), QVPosition(0.05, 0.03 + 0.2 * side, 0.01),
                                        QVUnitVector(0, side, 0), info),
                      1);
            std::unique_ptr<QVVisibilityInfo> owned(info);
            ASSERT_NE(info, nullptr);
            const int silhouette = info->GetSilhouetteBody();
            ASSERT_NE(silhouette, 0);
            EXPECT_EQ(mdltest::FacesOf(silhouette).size(), 1u);
            EXPECT_NEAR(SheetArea(silhouette), 0.1 * 0.01 + 0.05 * rise + 0.02 * 0.02, 1e-9);
            for (const int e : mdltest::EdgesOf(silhouette)) {
                const QVPosition m = QVEdge(e).GetMidPos();
                EXPECT_LT(fromOutline(m), 1e-6) << "silhouette edge " << m.x() << " " << m.z();
            }
            EXPECT_GT(info->GetVisibleEdges().GetCount(), 0);
            for (int i = 0; i < info->GetVisibleEdges().GetCount(); ++i) {
                const QVPosition m = QVEdge(info->GetVisibleEdges()[i]->m_sheetEdges[0]).GetMidPos();
                EXPECT_LT(fromOutline(m), 1e-6) << "visible edge " << m.x() << " " << m.z();
            }
            owned.reset();
            PK_ENTITY_delete(1, &body);
        }
}

// A round bar lying on a block, seen from the side (mode 1, along y), at two sizes: on the solid the
// bar's outline edges along x have no model edge behind them and bound the silhouette, so the whole
// analysis ends with a visible edge that has no model edge; asked to stop once sure of that, the
// analysis stops as soon as the projections are made and answers 0, before any imprint. So it does
// also on the part a thousandth of the size, where the middle halves of those edges lie nearer
// than 100 QV_RESABS to the edges the bar's ends project to. On the B-surface copies the large
// bar stops alike, while every visible edge of the small one finds a model edge and nothing stops.
TEST(FaceProjector, AnOutlineEdgeWithoutAModelEdgeStopsTheAnalysisBeforeTheImprints) {
    struct Case {
        const char* name;
        std::function<int()> make;
        double scale;
        bool nurbs;
        int stops;
    };
    const Case cases[] = {{"40 x 40 x 10", gmtest::SideBarBlock, 1.0, false, 1},
                          {"a thousandth of that", gmtest::SmallSideBarBlock, 0.001, false, 1},
                          {"40 x 40 x 10, B-surface", gmtest::SideBarBlock, 1.0, true, 1},
                          {"a thousandth of that, B-surface", gmtest::SmallSideBarBlock, 0.001, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int body = MakeVariant(c.make, Variant{c.name, c.nurbs});
        ASSERT_NE(body, 0);
        const QVPosition plane(20 * c.scale, 60 * c.scale, 10 * c.scale);
        int answers[2] = {-1, -1}, inexact[2] = {-1, -1}, unmapped = 0;
        for (const int stop : {0, 1}) {
            QVFaceProjector projector;
            projector.SetMode(1);
            projector.SetStopWhenInexact(stop);
            QVVisibilityInfo* info = nullptr;
            answers[stop] = projector.Analyse(QVBody(body), AllFacesOf(body), plane, QVUnitVector(0, 1, 0), info);
            inexact[stop] = projector.WasInexact();
            std::unique_ptr<QVVisibilityInfo> owned(info);
            if (stop == 0 && info)
                for (int i = 0; i < info->GetVisibleEdges().GetCount(); ++i)
                    if (info->GetVisibleEdges()[i]->m_modelEdges.GetCount() == 0) ++unmapped;
        }
        EXPECT_EQ(answers[0], 1);
        EXPECT_EQ(inexact[0], 0);
        EXPECT_EQ(unmapped > 0 ? 1 : 0, c.stops);
        EXPECT_EQ(answers[1], c.stops ? 0 : 1);
        EXPECT_EQ(inexact[1], c.stops);
        PK_ENTITY_delete(1, &body);
    }
}

// A region of the projection sheet is judged by one point: what the projections behind that point
// show. Its inner point is taken between the middles of two of its edges. On a board whose side
// notch was traced a couple of micrometres off the side, the imprint leaves the board's region a
// sliver between the two outlines, and that point can fall in it (the odri board: the whole board
// was taken for the notch's face, and its perimeter was missed). The point the region is judged by
// lies inside it, clear of its boundary by the tolerance, wherever the region has room for one; a
// plain region keeps its inner point, and a strip narrower than the tolerance throughout has no
// other; so it is with the board turned in its plane, its edges slanting across the axes of the
// plane by which points are told to lie outside the region before the kernel is asked. (The regions
// are made as polygons, edges in order, so that the inner point's search meets the sliver's two
// edges first.)
TEST(FaceVisibility, ARegionIsJudgedByAPointClearOfItsBoundary) {
    mdltest::StartKernel();
    struct Case {
        const char* name;
        std::vector<QVPosition> corners;  // anticlockwise seen along +z
        int innerPointInSliver;
        int clearPointExists;
    };
    const std::vector<QVPosition> sliverBoard = {
        {-0.04, 0.023, 0},       {-0.04, 0.02, 0},    {-0.0399978, 0.0221988, 0}, {-0.0393008, 0.0215018, 0},
        {-0.0393008, 0.0178, 0}, {-0.04, 0.0178, 0}, {-0.04, -0.023, 0},         {0.04, -0.023, 0},
        {0.04, 0.023, 0}};
    // The board turned about z, so that its edges run slanting across the plane's axes.
    const auto turned = [&](double degrees) {
        const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
        std::vector<QVPosition> out;
        for (const QVPosition& p : sliverBoard) out.push_back(QVPosition(c * p[0] - s * p[1], s * p[0] + c * p[1], 0));
        return out;
    };
    const Case cases[] = {
        {"a board with a sliver beside a notch traced off its side", sliverBoard, 1, 1},
        {"the board with the sliver turned by 30 degrees", turned(30), 1, 1},
        {"the board with the sliver turned by 135 degrees", turned(135), 1, 1},
        {"a plain board", {{-0.04, -0.023, 0}, {0.04, -0.023, 0}, {0.04, 0.023, 0}, {-0.04, 0.023, 0}}, 0, 1},
        {"a strip narrower than the tolerance",
         {{0, 0, 0}, {0.08, 0, 0}, {0.08, 0.5 * QV_RESABS, 0}, {0, 0.5 * QV_RESABS, 0}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int sheet = 0;
        ASSERT_EQ(MakePolygonSheet(static_cast<int>(c.corners.size()), c.corners.data(), QVUnitVector(0, 0, 1), sheet), 1);
        const int region = QVBody(sheet).GetFirstFace().GetTag();
        ASSERT_NE(region, 0);
        const auto fromBoundary = [&](const QVPosition& p) {
            double nearest = 1e300;
            for (size_t i = 0; i < c.corners.size(); ++i) {
                const QVPosition& a = c.corners[i];
                const QVPosition& b = c.corners[(i + 1) % c.corners.size()];
                const double dx = b[0] - a[0], dy = b[1] - a[1];
                const double t = std::clamp(((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
                nearest = std::min(nearest, std::hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy));
            }
            return nearest;
        };
        const QVPosition inner = GetFaceInnerPoint(QVFace(region));
        if (c.innerPointInSliver) {
            EXPECT_LT(fromBoundary(inner), 1e-5);
        }
        const QVPosition judged = genmill::RegionPoint(region);
        EXPECT_EQ(IsPointOnFace(QVFace(region), judged, 1), 1);
        EXPECT_NEAR(judged[2], 0.0, 1e-12);
        if (c.clearPointExists) {
            EXPECT_GE(fromBoundary(judged), QV_RESABS);
        }
        if (!c.clearPointExists || !c.innerPointInSliver) {
            EXPECT_TRUE(judged == inner);
        }
        PK_ENTITY_delete(1, &sheet);
    }
}

