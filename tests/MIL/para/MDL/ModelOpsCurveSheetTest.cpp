// Curves, surfaces and planar sheets made by the modelling-operations object.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MIL/para/MDL/QVModelOps.h"
#include "MilFixtures.h"
#include "ModelOpsFixtures.h"
#include "geometry/QVTolerance.h"
#include "pk/api/pk.h"

namespace {

int ClassOf(int tag) {
    PK_CLASS_t cls = 0;
    PK_ENTITY_ask_class(tag, &cls);
    return cls;
}

QVPosition Eval(int curve, double t) {
    PK_VECTOR_t p[1];
    PK_CURVE_eval(curve, t, 0, p);
    return QVPosition(p[0].coord[0], p[0].coord[1], p[0].coord[2]);
}

// The corners of a closed polygon as the flat coordinate array of the sheet builders.
std::vector<double> Coordinates(const std::vector<QVPosition>& points) {
    std::vector<double> out;
    for (const QVPosition& p : points)
        for (int k = 0; k < 3; ++k) out.push_back(p[k]);
    return out;
}

std::vector<int> PolygonLines(const std::vector<QVPosition>& points) {
    std::vector<int> lines;
    for (size_t i = 0; i < points.size(); ++i) lines.push_back(opstest::Line(points[i], points[(i + 1) % points.size()]));
    return lines;
}

QVBox BoxOf(int body) {
    PK_BOX_t box;
    PK_TOPOL_find_box(body, &box);
    return QVBox(QVPosition(box.coord[0], box.coord[1], box.coord[2]), QVPosition(box.coord[3], box.coord[4], box.coord[5]));
}

const std::vector<QVPosition> kRectangle = {QVPosition(0, 0, 1), QVPosition(6, 0, 1), QVPosition(6, 4, 1),
                                            QVPosition(0, 4, 1)};

}  // namespace

TEST(ModelOpsCurves, LinesAndCirclesRefuseDegenerateInput) {
    opstest::StartKernel();
    QVModelOps ops;
    const QVPosition o(1, 2, 3);
    // Coincidence is the fixed 1e-8, not the linear tolerance.
    EXPECT_TRUE(ops.CreateLine(o, o + QVVector(1e-9, 0, 0)).IsNull());
    EXPECT_TRUE(ops.CreateLine(o, o + QVVector(0, 1e-7, 0)).IsValid());
    const QVCurve line = ops.CreateLine(o, o + QVVector(0, 0, 5));
    ASSERT_TRUE(line.IsValid());
    EXPECT_EQ(ClassOf(line.GetTag()), PK_CLASS_line);
    EXPECT_TRUE(ops.CreateCircle(o, QVUnitVector(0, 0, 1), 0.0).IsNull());
    EXPECT_TRUE(ops.CreateCircle(o, QVNullUnitVector, 2.0).IsNull());
    EXPECT_TRUE(ops.CreateCircle(o, QVUnitVector(0, 0, 1), 1e-12).IsValid());
    EXPECT_EQ(ClassOf(ops.CreateCircle(o, QVUnitVector(0, 1, 0), 2.0).GetTag()), PK_CLASS_circle);
    EXPECT_TRUE(ops.CreateSplineThroughPoints(nullptr, 3).IsNull());
    const QVPosition pts[3] = {QVPosition(0, 0, 0), QVPosition(1, 1, 0), QVPosition(2, 0, 0)};
    EXPECT_EQ(ClassOf(ops.CreateSplineThroughPoints(pts, 3).GetTag()), PK_CLASS_bcurve);
}

TEST(ModelOpsCurves, ArcFollowsTheCircleAndLeavesNothingWhenAnEndIsOff) {
    opstest::StartKernel();
    QVModelOps ops;
    const QVPosition c(1, 1, 0);
    const QVUnitVector z(0, 0, 1);
    const QVCurve arc = ops.CreateArc(c, z, 2.0, QVPosition(3, 1, 0), QVPosition(1, 3, 0));
    ASSERT_TRUE(arc.IsValid());
    EXPECT_EQ(ClassOf(arc.GetTag()), PK_CLASS_bcurve);
    PK_INTERVAL_t t;
    ASSERT_EQ(PK_CURVE_ask_interval(arc.GetTag(), &t), PK_ERROR_no_errors);
    EXPECT_TRUE(Eval(arc.GetTag(), t.value[0]) == QVPosition(3, 1, 0));
    EXPECT_TRUE(Eval(arc.GetTag(), t.value[1]) == QVPosition(1, 3, 0));
    // The quarter turn positively about z: its middle lies at 45 degrees.
    const QVPosition mid = Eval(arc.GetTag(), 0.5 * (t.value[0] + t.value[1]));
    EXPECT_NEAR(mid.distance(c), 2.0, 1e-4);
    EXPECT_GT(mid.x(), 1.0);
    EXPECT_GT(mid.y(), 1.0);

    const int from = opstest::NextTag();
    EXPECT_TRUE(ops.CreateArc(c, z, 2.0, QVPosition(3, 1, 0), QVPosition(1, 3 + 2 * QV_RESABS, 0)).IsNull());
    EXPECT_EQ(opstest::LiveEntitiesSince(from), 0);
}

TEST(ModelOpsSurfaces, PlanesConesAndSheetsOnSurfaces) {
    opstest::StartKernel();
    QVModelOps ops;
    QVSurface plane(4242);
    EXPECT_EQ(ops.CreatePlane(QVPosition(0, 0, 0), QVVector(0, 0, 1e-10), plane), 0);
    EXPECT_EQ(plane.GetTag(), 4242);
    ASSERT_EQ(ops.CreatePlane(QVPosition(0, 0, 2), QVVector(0, 0, 3), plane), 1);
    EXPECT_EQ(ClassOf(plane.GetTag()), PK_CLASS_plane);

    QVBody sheet;
    const int parts = opstest::PartCount();
    EXPECT_EQ(ops.MakeSheetFromSurface(QVSurface(987654321), QVParBox(QVInterval(0, 1), QVInterval(0, 1)), sheet), 0);
    EXPECT_EQ(opstest::PartCount(), parts);
    ASSERT_EQ(ops.MakeSheetFromSurface(plane, QVParBox(QVInterval(-1, 2), QVInterval(0, 4)), sheet), 1);
    EXPECT_NEAR(opstest::Amount(sheet.GetTag()), 12.0, 1e-6);

    QVSurface cone(7);
    const double r = 2.0, half = 0.3, bad = -1.0;
    EXPECT_EQ(ops.CreateCone(&r, &half, QVPosition(0, 0, 0), QVVector(0, 0, 1), QVVector(1, 0, 0), cone), 1);
    EXPECT_TRUE(cone.IsValid());
    EXPECT_EQ(ops.CreateCone(&bad, &half, QVPosition(0, 0, 0), QVVector(0, 0, 1), QVVector(1, 0, 0), cone), 0);
    EXPECT_TRUE(cone.IsNull());  // a refused cone stores the null surface
}

// The piece of a plane inside a box: the rectangle where the plane is square to the box or turned
// about one of its axes and cuts through its inside; nothing where it is oblique to every axis, lies
// on a side of the box or misses it.
TEST(ModelOpsSurfaces, PlanePieceInABoxIsItsRectangleOrNothing) {
    opstest::StartKernel();
    QVModelOps ops;
    const QVBox box(QVPosition(0, 0, 0), QVPosition(4, 3, 2));
    struct Case {
        const char* name;
        QVPosition point;
        QVVector normal;
        double area;  // 0: no sheet
        double lo[3], hi[3];
    } cases[] = {
        {"across z", QVPosition(1, 1, 1), QVVector(0, 0, 1), 12.0, {0, 0, 1}, {4, 3, 1}},
        {"across y, facing down it", QVPosition(9, 1.5, -7), QVVector(0, -1, 0), 8.0, {0, 1.5, 0}, {4, 1.5, 2}},
        {"across x", QVPosition(2, 0, 0), QVVector(1, 0, 0), 6.0, {2, 0, 0}, {2, 3, 2}},
        {"across -z near the bottom", QVPosition(0, 0, 0.01), QVVector(0, 0, -1), 12.0, {0, 0, 0.01}, {4, 3, 0.01}},
        {"turned about z", QVPosition(2, 1.5, 1), QVVector(1, 1, 0), 6.0 * std::sqrt(2.0), {0.5, 0, 0}, {3.5, 3, 2}},
        {"turned about x", QVPosition(2, 1.5, 1), QVVector(0, 1, 1), 8.0 * std::sqrt(2.0), {0, 0.5, 0}, {4, 2.5, 2}},
        {"oblique to every axis", QVPosition(2, 1.5, 1), QVVector(1, 1, 1), 0.0, {}, {}},
        {"turned about z, beside the box", QVPosition(9, 1.5, 1), QVVector(1, 1, 0), 0.0, {}, {}},
        {"on a side of the box", QVPosition(0, 0, 2), QVVector(0, 0, 1), 0.0, {}, {}},
        {"beside the box", QVPosition(0, 0, 5), QVVector(0, 0, 1), 0.0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVSurface plane;
        ASSERT_EQ(ops.CreatePlane(c.point, c.normal, plane), 1);
        const int parts = opstest::PartCount();
        QVBody sheet;
        const int made = ops.MakeSheetOfPlaneInBox(plane, box, sheet);
        if (c.area == 0.0) {
            EXPECT_EQ(made, 0);
            EXPECT_TRUE(sheet.IsNull());
            EXPECT_EQ(opstest::PartCount(), parts);
            continue;
        }
        ASSERT_EQ(made, 1);
        ASSERT_FALSE(sheet.IsNull());
        EXPECT_EQ(opstest::PartCount(), parts + 1);
        EXPECT_NEAR(opstest::Amount(sheet.GetTag()), c.area, 1e-9);
        const std::vector<int> faces = opstest::FacesOf(sheet.GetTag());
        ASSERT_EQ(faces.size(), 1u);
        const QVVector n = opstest::FaceNormal(faces[0]);
        EXPECT_NEAR(n % normalise(c.normal), 1.0, 1e-12);
        PK_BOX_t b;
        ASSERT_EQ(PK_TOPOL_find_box(sheet.GetTag(), &b), PK_ERROR_no_errors);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(b.coord[k], c.lo[k], 1e-6) << k;
            EXPECT_NEAR(b.coord[k + 3], c.hi[k], 1e-6) << k;
        }
        sheet.DeleteBody();
    }
}

TEST(ModelOpsSurfaces, SweepConvertsOtherCurveClassesAndKeepsNoTemporaries) {
    opstest::StartKernel();
    QVModelOps ops;
    const int circle = opstest::Circle(QVPosition(0, 0, 0), QVVector(0, 0, 1), 3.0);
    int trimmed = 0, ifail = 1;
    const double t0 = 0.0, t1 = 2.0;
    CRTRCU(&circle, &t0, &t1, &trimmed, &ifail);
    ASSERT_EQ(ifail, 0);
    struct Case {
        const char* name;
        int curve;
        int live;
    } cases[] = {{"circle as it is", circle, 1}, {"trimmed curve through a B-curve", trimmed, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int from = opstest::NextTag();
        QVSurface swept;
        ASSERT_EQ(ops.SweepCurve(QVCurve(c.curve), QVVector(0, 0, 5), swept), 1);
        // The surface, with the B-curve it is swept from when the kernel keeps that as its profile;
        // the copy of the given curve is gone.
        EXPECT_EQ(opstest::LiveEntitiesSince(from), c.live);
        const int to = opstest::NextTag();
        for (int t = from; t < to; ++t) EXPECT_NE(ClassOf(t), ClassOf(c.curve));
        double uv[2] = {0, 0};
        EXPECT_EQ(swept.GetParam(Eval(circle, 1.0) + QVVector(0, 0, 2), uv), 1);
    }
    QVSurface untouched(55);
    EXPECT_EQ(ops.SweepCurve(QVCurve(987654321), QVVector(0, 0, 1), untouched), 0);
    EXPECT_EQ(untouched.GetTag(), 55);
}

TEST(ModelOpsSurfaces, ExtensionRecordOfAnotherKindExtendsToTheBox) {
    opstest::StartKernel();
    QVModelOps ops;
    PK_SURF_t patch = 0;
    ASSERT_EQ(PK_FACE_ask_surf(miltest::MakeBumpyTwin(), &patch), PK_ERROR_no_errors);
    PK_UVBOX_t before;
    ASSERT_EQ(PK_SURF_ask_uvbox(patch, &before), PK_ERROR_no_errors);
    auto width = [](const PK_UVBOX_t& b) { return (b.param[2] - b.param[0]) + (b.param[3] - b.param[1]); };
    const QVBox box(QVPosition(-3, -3, -10), QVPosition(12, 12, 10));
    const QVSurfaceExtension other{1, 0.5}, byDistance{2, 0.5};
    struct Case {
        const char* name;
        const QVSurfaceExtension* record;
    } cases[] = {{"no record: to the box", nullptr}, {"kind 1: to the box", &other}, {"kind 2: by the distance", &byDistance}};
    double grown[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].name);
        QVSurface extended;
        ASSERT_EQ(ops.ExtendSurface(nullptr, QVSurface(patch), box, extended, cases[i].record), 1);
        EXPECT_NE(extended.GetTag(), patch);  // a copy is extended; the face's surface stays
        PK_UVBOX_t after;
        ASSERT_EQ(PK_SURF_ask_uvbox(extended.GetTag(), &after), PK_ERROR_no_errors);
        grown[i] = width(after) - width(before);
        EXPECT_GT(grown[i], 0.0);
    }
    EXPECT_NEAR(grown[0], grown[1], 1e-9);
    EXPECT_GT(std::fabs(grown[2] - grown[0]), 1e-6);
    PK_UVBOX_t still;
    PK_SURF_ask_uvbox(patch, &still);
    EXPECT_EQ(width(still), width(before));
    QVSurface out(9);
    EXPECT_EQ(ops.ExtendSurface(nullptr, QVSurface(987654321), box, out, nullptr), 0);
    EXPECT_EQ(out.GetTag(), 9);
}

TEST(ModelOpsSheets, CurveLoopsBecomeCheckedPlanarSheets) {
    opstest::StartKernel();
    QVModelOps ops;
    const std::vector<double> corners = Coordinates(kRectangle);
    struct Case {
        const char* name;
        QVUnitVector normal;
    } cases[] = {{"normal along the loop's turning", QVUnitVector(0, 0, 1)},
                 {"normal against it: the second attempt", QVUnitVector(0, 0, -1)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> lines = PolygonLines(kRectangle);
        const QVBody sheet = ops.MakeSheetFromCurves(4, lines.data(), corners.data(), c.normal, nullptr, 0.0);
        ASSERT_TRUE(sheet.IsValid());
        EXPECT_NEAR(opstest::Amount(sheet.GetTag()), 24.0, 1e-6);
        ASSERT_EQ(opstest::FacesOf(sheet.GetTag()).size(), 1u);
        EXPECT_EQ(opstest::EdgesOf(sheet.GetTag()).size(), 4u);
        EXPECT_NEAR(std::fabs(opstest::FaceNormal(opstest::FacesOf(sheet.GetTag())[0]).z()), 1.0, 1e-9);
    }
    // One closed curve: its whole interval, a disc.
    const int circle = opstest::Circle(QVPosition(1, 1, 0), QVVector(0, 0, 1), 2.0);
    const double centre[3] = {3, 1, 0};
    const QVBody disc = ops.MakeSheetFromCurves(1, &circle, centre, QVUnitVector(0, 0, 1), nullptr, 0.0);
    ASSERT_TRUE(disc.IsValid());
    EXPECT_NEAR(opstest::Amount(disc.GetTag()), 4.0 * QV_PI, 1e-4);
}

TEST(ModelOpsSheets, FailedSheetsLeaveTheSessionAsTheyFoundIt) {
    opstest::StartKernel();
    QVModelOps ops;
    const std::vector<int> lines = PolygonLines(kRectangle);
    std::vector<QVPosition> off = kRectangle;
    off[2] = off[2] + QVVector(0, 0, QV_RESABS * 1.5);
    const std::vector<double> offCorners = Coordinates(off);
    const std::vector<double> corners = Coordinates(kRectangle);
    // Lines that do not close: the wire is made, but no face can fill it.
    std::vector<int> open = lines;
    open[3] = opstest::Line(QVPosition(0, 4, 1), QVPosition(0, 0.5, 1));
    std::vector<double> openCorners = corners;
    const int parts = opstest::PartCount();
    const int from = opstest::NextTag();
    EXPECT_TRUE(ops.MakeSheetFromCurves(4, lines.data(), offCorners.data(), QVUnitVector(0, 0, 1), nullptr, 0.0).IsNull());
    EXPECT_TRUE(ops.MakeSheetFromCurves(0, lines.data(), corners.data(), QVUnitVector(0, 0, 1), nullptr, 0.0).IsNull());
    const int twisted[4] = {lines[0], lines[2], lines[1], lines[3]};
    EXPECT_TRUE(ops.MakeSheetFromCurves(4, twisted, corners.data(), QVUnitVector(0, 0, 1), nullptr, 0.0).IsNull());
    const QVInterval bounds[4] = {QVInterval(0, 6), QVInterval(0, 4), QVInterval(0, 6), QVInterval(0, 1)};
    EXPECT_TRUE(ops.MakeSheetFromBoundedCurves(4, lines.data(), bounds, QVUnitVector(0, 0, 1), 0.0).IsNull());
    const QVPosition points[3] = {QVPosition(0, 0, 0), QVPosition(4, 0, 0), QVPosition(0, 4, 0)};
    const int badKinds[3] = {0, 2, 0};
    EXPECT_TRUE(ops.MakeSheetFromProfile(3, points, QVUnitVector(0, 0, 1), badKinds, nullptr, nullptr).IsNull());
    const int arcKinds[3] = {0, 1, 0};
    const double wrongRadii[3] = {0, 1.0, 0};
    const QVPosition centres[3] = {QVPosition(), QVPosition(2, 2, 0), QVPosition()};
    EXPECT_TRUE(ops.MakeSheetFromProfile(3, points, QVUnitVector(0, 0, 1), arcKinds, wrongRadii, centres).IsNull());
    EXPECT_EQ(opstest::PartCount(), parts);
    EXPECT_EQ(opstest::LiveEntitiesSince(from), 0);
}

TEST(ModelOpsSheets, ProfilesOfLinesAndArcs) {
    opstest::StartKernel();
    QVModelOps ops;
    const int lineKinds[4] = {0, 0, 0, 0};
    const QVBody rectangle = ops.MakeSheetFromProfile(4, kRectangle.data(), QVUnitVector(0, 0, 1), lineKinds, nullptr, nullptr);
    ASSERT_TRUE(rectangle.IsValid());
    EXPECT_NEAR(opstest::Amount(rectangle.GetTag()), 24.0, 1e-6);

    // A half circle: the arc turns positively about the profile normal, so it bulges towards +y
    // when it runs from (4, 0) back to (0, 0) about +z, and towards -y about -z.
    const QVPosition d[2] = {QVPosition(0, 0, 0), QVPosition(4, 0, 0)};
    const int kinds[2] = {0, 1};
    const double radii[2] = {0.0, 2.0};
    const QVPosition centres[2] = {QVPosition(), QVPosition(2, 0, 0)};
    struct Case {
        QVUnitVector normal;
        double bulge;
    } cases[] = {{QVUnitVector(0, 0, 1), 2.0}, {QVUnitVector(0, 0, -1), -2.0}};
    for (const Case& c : cases) {
        const QVBody half = ops.MakeSheetFromProfile(2, d, c.normal, kinds, radii, centres);
        ASSERT_TRUE(half.IsValid());
        EXPECT_NEAR(opstest::Amount(half.GetTag()), 2.0 * QV_PI, 1e-4);
        const QVBox box = BoxOf(half.GetTag());
        EXPECT_NEAR(c.bulge > 0 ? box.high().y() : box.low().y(), c.bulge, 1e-3);
    }
    EXPECT_TRUE(ops.MakeSheetFromProfile(1, d, QVUnitVector(0, 0, 1), kinds, radii, centres).IsNull());
    EXPECT_TRUE(ops.MakeSheetFromProfile(2, d, QVUnitVector(QVVector(0, 0, QV_RESABS / 2)), kinds, radii, centres).IsNull());
    EXPECT_TRUE(ops.MakeSheetFromProfile(2, d, QVUnitVector(0, 0, 1), kinds, nullptr, centres).IsNull());
}

TEST(ModelOpsSheets, BlockFillsTheBoxWhateverTheDirection) {
    opstest::StartKernel();
    QVModelOps ops;
    const QVBox box(QVPosition(1, 2, 3), QVPosition(5, 4, 9));
    for (const QVUnitVector& d : {QVUnitVector(0, 0, -1), QVUnitVector(0, 0, 1)}) {
        const QVBody block = ops.CreateBlockBodyFromBox(d, box);
        ASSERT_TRUE(block.IsValid());
        EXPECT_NEAR(opstest::Amount(block.GetTag()), 48.0, 1e-6);
        EXPECT_TRUE(BoxOf(block.GetTag()).low() == box.low());
        EXPECT_TRUE(BoxOf(block.GetTag()).high() == box.high());
    }
    const int parts = opstest::PartCount();
    EXPECT_TRUE(ops.CreateBlockBodyFromBox(QVUnitVector(0, 0, 1), QVBox(QVPosition(0, 0, 1), QVPosition(3, 3, 1))).IsNull());
    EXPECT_EQ(opstest::PartCount(), parts);
}

TEST(ModelOpsSheets, SheetFromExplicitTopology) {
    opstest::StartKernel();
    QVModelOps ops;
    int nE = 0, nR = 0;
    int classes[13], parents[20], children[20], senses[20];
    ASSERT_EQ(ops.GetProfileSheetTopology(4, nE, nR, classes, parents, children, senses), 1);
    const std::vector<int> lines = PolygonLines(kRectangle);
    const std::vector<double> points = Coordinates(kRectangle);
    // Attached against its sense, the plane's normal -z makes the face look along +z, the way the
    // first loop turns.
    QVSurface plane;
    ASSERT_EQ(ops.CreatePlane(QVPosition(0, 0, 1), QVVector(0, 0, -1), plane), 1);
    const int surfaces[1] = {plane.GetTag()};
    const int sheet = ops.MakeSheetFromTopology(0, nE, classes, points.data(), lines.data(), surfaces, nR, parents,
                                                children, senses);
    ASSERT_NE(sheet, 0);
    EXPECT_NEAR(opstest::Amount(sheet), 24.0, 1e-6);
    ASSERT_EQ(opstest::FacesOf(sheet).size(), 1u);
    EXPECT_NEAR(opstest::FaceNormal(opstest::FacesOf(sheet)[0]).z(), 1.0, 1e-9);
    EXPECT_EQ(ops.MakeSheetFromTopology(0, nE, classes, nullptr, lines.data(), surfaces, nR, parents, children, senses), 0);
}

TEST(ModelOpsSheets, ExplicitTopologyArrays) {
    QVModelOps ops;
    int nE = 0, nR = 0;
    int classes[11], parents[16], children[16], senses[16];
    ASSERT_EQ(ops.GetProfileSheetTopology(3, nE, nR, classes, parents, children, senses), 1);
    EXPECT_EQ(nE, 11);
    EXPECT_EQ(nR, 16);
    const int expectClasses[11] = {5005, 5004, 5004, 5003, 5003, 5002, 5002, 5002, 5001, 5001, 5001};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(classes[i], expectClasses[i]) << i;
    // Loop 3 runs up the edges, loop 4 down them; the last edge closes back to the first vertex.
    EXPECT_EQ(children[4], 5);
    EXPECT_EQ(senses[4], 1);
    EXPECT_EQ(children[7], 7);
    EXPECT_EQ(senses[7], -1);
    EXPECT_EQ(parents[14], 7);
    EXPECT_EQ(children[14], 10);
    EXPECT_EQ(children[15], 8);
}
