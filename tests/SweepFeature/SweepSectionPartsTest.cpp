#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/KernelGeometryOps.h"
#include "profiles/ProfileBuilder.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVFace.h"
#include "RegionFixtures.h"
#include "SweepFeature/SweepSectionRecord.h"
#include "SweepFeature/WQCSweepFeature.h"
#include "SweepFeature/WQCSweepRecognizer.h"
#include "SweepFixtures.h"
#include "geometry/QVPosition.h"
#include "modelutil/TopologyAccessors.h"

namespace sectionparts {

class SweepSectionParts : public ::testing::Test {
protected:
    void SetUp() override { mdltest::StartKernel(); }
};

int Near(double a, double b) { return std::fabs(a - b) < 1e-6; }

AQVList<int> Where(int body, double (*coordinate)(double, double, double), double value) {
    return sweeptest::FacesWhere(body, [&](double x, double y, double z) { return Near(coordinate(x, y, z), value); });
}
double X(double x, double, double) { return x; }
double Y(double, double y, double) { return y; }
double Z(double, double, double z) { return z; }

int SharedCount(int a, int b) { return GetSharedEdges(QVFace(a), QVFace(b)).num_entry(); }

// The end-face choice among the faces around the slot: the two top faces share one plane and are
// left out of the planar faces; the end faces share no edge; the walls meet the floor concavely
// and the top faces convexly.
TEST_F(SweepSectionParts, EndFaceChoiceTests) {
    for (const int nurbs : {0, 1}) {
        SCOPED_TRACE(nurbs ? "on B-surfaces" : "analytic");
        const int slot = nurbs ? regiontest::NurbsCopyOf(sweeptest::MakeSlotBlock()) : sweeptest::MakeSlotBlock();
        const AQVList<int> tops = Where(slot, Z, 10), floor = Where(slot, Z, 6), wall = Where(slot, Y, 7);
        const AQVList<int> front = Where(slot, X, 0), back = Where(slot, X, 40);
        ASSERT_EQ(tops.GetCount(), 2);
        ASSERT_EQ(floor.GetCount(), 1);
        ASSERT_EQ(front.GetCount(), 1);
        ASSERT_EQ(back.GetCount(), 1);
        WQCSweepRecognizer r(nullptr);

        AQVList<int> around;
        around.AddAll(tops);
        around.Append(front[0]);
        around.Append(back[0]);
        AQVList<int> distinct;
        EXPECT_EQ(r.GetDistinctPlanarFaces(around, distinct), 1);
        ASSERT_EQ(distinct.GetCount(), 2);
        EXPECT_EQ(distinct[0], front[0]);
        EXPECT_EQ(distinct[1], back[0]);
        // Without two faces on one plane every planar face stays, in order.
        AQVList<int> apart;
        apart.Append(back[0]);
        apart.Append(tops[0]);
        apart.Append(front[0]);
        EXPECT_EQ(r.GetDistinctPlanarFaces(apart, distinct), 1);
        EXPECT_EQ(distinct.GetCount(), 3);

        AQVList<int> pair;
        r.FindUnattachedPair(apart, pair);
        ASSERT_EQ(pair.GetCount(), 2);
        EXPECT_EQ(pair[0], back[0]);
        EXPECT_EQ(pair[1], front[0]);
        AQVList<int> touching, none;
        touching.Append(wall[0]);
        touching.Append(floor[0]);
        r.FindUnattachedPair(touching, none);
        EXPECT_EQ(none.GetCount(), 0);

        AQVList<int> walls;
        walls.Append(wall[0]);
        EXPECT_EQ(r.IsNotConvexlyAttached(floor[0], walls), 1);
        const int topOnWall = SharedCount(tops[0], wall[0]) ? tops[0] : tops[1];
        EXPECT_EQ(r.IsNotConvexlyAttached(topOnWall, walls), 0);
        EXPECT_EQ(r.IsNotConvexlyAttached(front[0], floor), 0);
        EXPECT_EQ(r.IsNotConvexlyAttached(floor[0], tops), 1) << "meets no face of the list";
    }
}

// Rails: one per edge of the first ring, as long as the rings hold as many edges; an equal length
// within QV_RESABS is no longer either way.
TEST_F(SweepSectionParts, RailsFromRingEdges) {
    const int bar = sweeptest::MakeBar();
    std::vector<int> edges;
    for (const int face : sweeptest::Faces(bar)) {
        const AQVList<int> own = [&] {
            QVTagList coedges;
            GetFaceLoopEdges(QVFace(face), &coedges, nullptr);
            AQVList<int> e;
            for (int i = 0; i < coedges.num_entry(); ++i) e.AddUnique(QVCoEdge(coedges[i]).GetEdge().GetTag());
            return e;
        }();
        for (int i = 0; i < own.GetCount(); ++i)
            if (std::find(edges.begin(), edges.end(), own[i]) == edges.end()) edges.push_back(own[i]);
    }
    ASSERT_GE(edges.size(), 6u);
    WQCSweepRecognizer r(nullptr);
    AQVList<int> a, b, c;
    a.Append(edges[0]);
    a.Append(edges[1]);
    b.Append(edges[2]);
    b.Append(edges[3]);
    c.Append(edges[4]);
    AQVList<AQVList<int>*> rings;
    rings.Append(&a);
    rings.Append(&b);
    rings.Append(&c);
    AQVList<QVEdgeRegion*> rails;
    EXPECT_EQ(r.BuildRails(rings, rails), 2);
    for (int i = 0; i < rails.GetCount(); ++i) EXPECT_EQ(rails[i]->GetEdges().GetCount(), 2) << "rail " << i;
    EXPECT_EQ(rails[0]->GetEdges()[1], edges[2]);
    EXPECT_EQ(CompareEdgeRegionsByLength(rails[0], rails[0]), 0);
    r.ReverseRails(rails);
    EXPECT_EQ(rails[1]->GetEdges()[0], edges[3]);
    DeleteEdgeRegions(rails);
    AQVList<AQVList<int>*> empty;
    EXPECT_EQ(r.BuildRails(empty, rails), 0);
}

// The curve tests of the region recognition: three collinear points give no chord normal; a
// circle has no line direction, a straight spline has its chord's.
TEST_F(SweepSectionParts, CurveChordNormalAndLineDirection) {
    QVCurve line(CreateLineEntity(QVPosition(0, 0, 0), QVVector(1, 0, 0)));
    QVCurve circle(CreateCircleEntity(QVPosition(0, 0, 0), QVVector(0, 0, 1), QVVector(1, 0, 0), 5.0));
    QVCurve straight(CreateSplineThrough({QVPosition(0, 0, 0), QVPosition(1, 1, 0), QVPosition(3, 3, 0)}));
    QVCurve bent(CreateSplineThrough({QVPosition(0, 0, 0), QVPosition(2, 1, 0), QVPosition(4, 0, 0)}));
    ASSERT_FALSE(line.IsNull() || circle.IsNull() || straight.IsNull() || bent.IsNull());
    QVUnitVector n;
    EXPECT_EQ(GetCurveChordNormal(straight, n), 0);
    EXPECT_EQ(GetCurveChordNormal(circle, n), 1);
    EXPECT_NEAR(std::fabs(QVVector(n).z()), 1.0, 1e-9);
    EXPECT_EQ(GetCurveChordNormal(bent, n), 1);
    EXPECT_NEAR(std::fabs(QVVector(n).z()), 1.0, 1e-9);
    QVUnitVector d;
    EXPECT_EQ(GetCurveLineDirection(circle, d), 0);
    EXPECT_EQ(GetCurveLineDirection(bent, d), 0);
    ASSERT_EQ(GetCurveLineDirection(line, d), 1);
    EXPECT_NEAR(QVVector(d).x(), 1.0, 1e-9);
    ASSERT_EQ(GetCurveLineDirection(straight, d), 1);
    EXPECT_NEAR(QVVector(d).x(), std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(QVVector(d).y(), std::sqrt(0.5), 1e-6);
}

// Requests the section path turns down: too few faces, end faces that are not planar, a band
// without two boundaries in mode 2; and end faces without holes add no passage but are marked.
TEST_F(SweepSectionParts, RefusalsAndPlainEndFaces) {
    const int tube = sweeptest::MakeBentTube();
    const AQVList<int> sides = sweeptest::CurvedFaces(tube), caps = sweeptest::PlanarFaces(tube);
    WQCSweepRecognizer r(nullptr);
    WQCSweepFeature* f = nullptr;
    AQVList<int> one;
    one.Append(caps[0]);
    EXPECT_EQ(r.RecognizeFromEndFaces(one, &f), 0);
    EXPECT_EQ(r.RecognizeBySections(AQVList<int>(), caps, &f), 0);
    EXPECT_EQ(r.RecognizeBySections(sides, one, &f), 0);
    AQVList<int> curvedEnds;
    curvedEnds.Append(sides[0]);
    curvedEnds.Append(caps[0]);
    EXPECT_EQ(r.RecognizeWithPlanarEnds(sides, curvedEnds, 2, &f), 0);
    const int slot = sweeptest::MakeSlotBlock();
    const AQVList<int> slotFaces = sweeptest::FacesWhere(
        slot, [](double, double y, double z) { return Near(y, 7) || Near(y, 13) || Near(z, 6); });
    AQVList<int> slotEnds;
    slotEnds.AddAll(Where(slot, X, 0));
    slotEnds.AddAll(Where(slot, X, 40));
    SweepSectionRecord refused;
    refused.stage = 2;
    EXPECT_EQ(r.BuildSections(slotFaces, slotEnds, refused), 0);
    EXPECT_EQ(f, nullptr);

    SweepSectionRecord record;
    record.stage = 2;
    ASSERT_EQ(r.BuildSections(sides, caps, record), 1);
    ASSERT_EQ(r.ClassifySweep(record), 1);
    const int before = record.faces.GetCount();
    EXPECT_EQ(r.AddInnerPassages(record), 1);
    EXPECT_EQ(record.done, 1);
    EXPECT_EQ(record.faces.GetCount(), before);

    // From the two caps alone: the side faces are walked from the first cap's loop to the other.
    ASSERT_EQ(r.RecognizeFromEndFaces(caps, &f), 1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetFaces().GetCount(), 3);
    EXPECT_EQ(f->GetSweepKind(), 0);
    delete f;
}

}  // namespace sectionparts

#include "parameterizers/QVSweepParameterizer.h"
#include "parameterizers/QVUtilPocketFeature.h"

namespace sectionparts {

// The section profile of the slot's walls and floor, closed by a top face, at the block's end
// planes and in between: a build that reports success has made a sheet. On the B-surface copy the
// top face's patch does not reach across the slot, yet its plane does, and closes the profile.
TEST_F(SweepSectionParts, SectionProfileSucceedsOnlyWithASheet) {
    for (const int nurbs : {0, 1}) {
        SCOPED_TRACE(nurbs ? "on B-surfaces" : "analytic");
        const int slot = nurbs ? regiontest::NurbsCopyOf(sweeptest::MakeSlotBlock()) : sweeptest::MakeSlotBlock();
        AQVList<int> walls = sweeptest::FacesWhere(
            slot, [](double, double y, double z) { return Near(y, 7) || Near(y, 13) || Near(z, 6); });
        ASSERT_EQ(walls.GetCount(), 3);
        WQCSweepRecognizer r(nullptr);
        AQVList<int> closing;
        ASSERT_EQ(r.FindProfileClosingFace(walls, closing), 1);
        for (const double x : {0.0, 20.0, 40.0}) {
            SCOPED_TRACE(x);
            QVUtilPocketFeature carrier;
            carrier.SetWalls(walls);
            carrier.SetSideFaces(closing);
            QVSweepParameterizer parameterizer;
            int mode = 0;
            QVBody body;
            const int made = parameterizer.BuildSweepProfile(&carrier, QVPosition(x, 10, 8), QVVector(1, 0, 0), body,
                                                             &mode);
            EXPECT_EQ(made == 1, !body.IsNull());
            EXPECT_EQ(made, 1);
            if (!body.IsNull()) {
                EXPECT_NEAR(body.GetFirstFace().GetArea(0.01), 6.0 * 4.0, 1e-3);
            }
            if (!body.IsNull()) body.DeleteBody();
        }
    }
}

// The section profile across the slot by planes square to the block, turned about one axis and
// turned about two: every section is the slot's 6 x 4 rectangle stretched by the plane's slant,
// area 24 / |n.x| for the plane's unit normal n.
TEST_F(SweepSectionParts, SectionProfileAtSlantedPlanes) {
    struct Slant {
        const char* label;
        QVVector normal;
    };
    const Slant slants[] = {{"square", QVVector(1, 0, 0)},
                            {"about z", QVVector(1, 0.5, 0)},
                            {"about y", QVVector(1, 0, 0.3)},
                            {"about two axes", QVVector(1, 0.4, 0.25)}};
    for (const int nurbs : {0, 1}) {
        SCOPED_TRACE(nurbs ? "on B-surfaces" : "analytic");
        const int slot = nurbs ? regiontest::NurbsCopyOf(sweeptest::MakeSlotBlock()) : sweeptest::MakeSlotBlock();
        AQVList<int> walls = sweeptest::FacesWhere(
            slot, [](double, double y, double z) { return Near(y, 7) || Near(y, 13) || Near(z, 6); });
        ASSERT_EQ(walls.GetCount(), 3);
        AQVList<int> closing;
        ASSERT_EQ(WQCSweepRecognizer(nullptr).FindProfileClosingFace(walls, closing), 1);
        for (const Slant& slant : slants) {
            SCOPED_TRACE(slant.label);
            QVUtilPocketFeature carrier;
            carrier.SetWalls(walls);
            carrier.SetSideFaces(closing);
            int mode = 0;
            QVBody body;
            ASSERT_EQ(QVSweepParameterizer().BuildSweepProfile(&carrier, QVPosition(20, 10, 8), slant.normal, body,
                                                               &mode),
                      1);
            ASSERT_FALSE(body.IsNull());
            EXPECT_EQ(body.GetNumFaces(), 1);
            const double nx = slant.normal.x() / slant.normal.len();
            EXPECT_NEAR(body.GetFirstFace().GetArea(0.01), 24.0 / nx, 1e-3);
            QVTagList edges;
            body.GetAllEdges(edges);
            EXPECT_EQ(edges.num_entry(), 4);
            body.DeleteBody();
        }
    }
}

// The curve where two faces of the slot meet, as the section profile bounds a face by its
// neighbours: a wall and the top face or the floor meet in the line of their planes, on the
// B-surface copy too, where the line runs on past the patches' own edges; the two parallel walls
// meet in no curve.
TEST_F(SweepSectionParts, FacePairCurvesOfTheSlot) {
    for (const int nurbs : {0, 1}) {
        SCOPED_TRACE(nurbs ? "on B-surfaces" : "analytic");
        const int slot = nurbs ? regiontest::NurbsCopyOf(sweeptest::MakeSlotBlock()) : sweeptest::MakeSlotBlock();
        const AQVList<int> wall = Where(slot, Y, 7), otherWall = Where(slot, Y, 13), floor = Where(slot, Z, 6);
        const AQVList<int> top = sweeptest::FacesWhere(slot, [](double, double y, double z) { return Near(z, 10) && y < 7; });
        ASSERT_EQ(wall.GetCount() + otherWall.GetCount() + floor.GetCount() + top.GetCount(), 4);
        struct Case {
            const char* label;
            int neighbour;
            int found;
            double z;  // of the line, along x at y = 7
        } cases[] = {
            {"top face", top[0], 1, 10.0},
            {"floor", floor[0], 1, 6.0},
            {"parallel wall", otherWall[0], 0, 0.0},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            QVTagList curves;
            QVCurve curve;
            EXPECT_EQ(ProfileBuilder().FindSingleFacePairCurve(QVFace(wall[0]), QVFace(c.neighbour), curves, nullptr,
                                                              curve),
                      c.found);
            if (!c.found) {
                EXPECT_EQ(curves.num_entry(), 0);
                continue;
            }
            ASSERT_FALSE(curve.IsNull());
            EXPECT_EQ(GetCurveKind(curve), 0);
            for (const double x : {-10.0, 20.0, 50.0}) {
                QVPosition closest;
                ASSERT_EQ(GetClosestPointOnCurve(curve, QVPosition(x, 7, c.z), closest, nullptr), 1);
                EXPECT_NEAR((closest - QVPosition(x, 7, c.z)).len(), 0.0, 1e-7) << x;
            }
            DeleteCurveEntity(curve);
        }
    }
}

}  // namespace sectionparts
