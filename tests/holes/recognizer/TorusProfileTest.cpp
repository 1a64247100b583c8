// The profile arc of a torus segment, computed when its parameter record is first asked for it:
// three points of the torus's cross-section circle and that circle's centre.
#include <gtest/gtest.h>

#include <cmath>

#include "RecognizerTestSupport.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"

namespace {

TEST(TorusSegmentProfile, TwoFacesGiveThePointsOfTheirSharedEdge) {
    // Two faces of a segment: the profile points come from the first edge the two faces share, in
    // the order middle := its end, start := its start, end := its middle. Here the two halves of the
    // split hole share straight seams, so no circle fits and the centre stays unset.
    const int body = holefixtures::MakeHoleFixture(holefixtures::HoleFixture::SplitThroughHole);
    std::vector<int> halves;
    for (int f : holefixtures::HoleFixtureFaces(body))
        if (GetFaceSurfaceKind(QVFace(f)) == 1) halves.push_back(f);
    ASSERT_EQ(halves.size(), 2u);
    QVHoleFeature hole;
    hole.GetFaces().Add(halves[0]);
    hole.GetFaces().Add(halves[1]);
    hole.SetShape(5);
    QVHoleTorusParam* param = new QVHoleTorusParam(&hole);
    hole.SetHoleParam(param);
    QVHoleRecognizer recognizer;  // installs the profile computation in the records
    QVPosition centre, start, middle, end;
    param->GetProfileStart(start);
    param->GetProfileMiddle(middle);
    param->GetProfileEnd(end);
    param->GetProfileCentre(centre);
    EXPECT_TRUE(centre == QVPosition());
    // A seam runs along Z at radius 4 through the whole block.
    EXPECT_NEAR(std::hypot(start.x(), start.y()), 0.004, 1e-6);
    EXPECT_NEAR(std::fabs(start.z() - middle.z()), 0.020, 1e-6);
    EXPECT_NEAR(end.z(), 0.010, 1e-6);
    EXPECT_NEAR(std::hypot(end.x() - start.x(), end.y() - start.y()), 0.0, 1e-6);
}

TEST(TorusSegmentProfile, OtherShapesGetNoProfile) {
    QVHoleFeature hole;
    hole.SetShape(1);
    QVHoleTorusParam* param = new QVHoleTorusParam(&hole);
    hole.SetHoleParam(param);
    QVHoleRecognizer recognizer;
    recognizer.ComputeProfileArcPoints(&hole);
    recognizer.ComputeProfileArcPoints(nullptr);
    QVPosition centre;
    param->GetProfileCentre(centre);
    EXPECT_TRUE(centre == QVPosition());
    std::vector<QVPosition> points;
    AQVList<int> none, some;
    some.Add(1);
    EXPECT_EQ(FindCommonEdgePoints(none, some, points), 0);
    EXPECT_TRUE(points.empty());
}

}  // namespace

namespace {

int CountSessionParts() {
    int n = 0;
    PK_PART_t* parts = nullptr;
    PK_SESSION_ask_parts(&n, &parts);
    PK_MEMORY_free(parts);
    return n;
}

TEST(TorusSegmentProfile, TheSectionLeavesNoBodyBehind) {
    // Sectioning a hole face's sheet through its axis: the sheet and every piece of both sides go
    // again, whether or not the pieces give a profile.
    const int body = holefixtures::MakeHoleFixture(holefixtures::HoleFixture::ThroughHole);
    int wall = 0;
    for (int f : holefixtures::HoleFixtureFaces(body))
        if (GetFaceSurfaceKind(QVFace(f)) == 1) wall = f;
    ASSERT_NE(wall, 0);
    QVHoleFeature hole;
    hole.GetFaces().Add(wall);
    QVTagList coedges;
    GetFaceAllLoopEdges(QVFace(wall), &coedges);
    hole.GetEnd2CoEdges().Add(coedges[0]);
    QVHoleTorusParam* param = new QVHoleTorusParam(&hole);
    param->SetAxis(0.0, 0.0, 1.0);
    param->SetEnd1AxisPoint(QVPosition(0, 0, 0.02));
    param->SetEnd1Extreme(QVPosition(0.004, 0, 0.02));
    hole.SetHoleParam(param);
    const int before = CountSessionParts();
    std::vector<QVPosition> points;
    const int found = GetTorusProfilePointsBySection(&hole, param, hole.GetFaces(), points);
    EXPECT_EQ(CountSessionParts(), before);
    // The seam where the two halves meet is a straight line of the wall along the axis.
    ASSERT_EQ(found, 1);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_NEAR(std::hypot(points[0].x(), points[0].y()), 0.004, 1e-6);
}

}  // namespace

namespace {

TEST(HoleEndSides, AWallTurnsTowardsTheAxisOfAHoleAndAwayFromABoss) {
    struct Case {
        holefixtures::HoleFixture kind;
        int side;
    } cases[] = {{holefixtures::HoleFixture::ThroughHole, 1}, {holefixtures::HoleFixture::CylindricalBoss, 2}};
    for (const Case& c : cases) {
        const int body = holefixtures::MakeHoleFixture(c.kind);
        int wall = 0;
        for (int f : holefixtures::HoleFixtureFaces(body))
            if (GetFaceSurfaceKind(QVFace(f)) == 1) wall = f;
        ASSERT_NE(wall, 0);
        QVTagList coedges;
        GetFaceAllLoopEdges(QVFace(wall), &coedges);
        ASSERT_GE(coedges.GetCount(), 2);
        QVHoleFeature hole;
        hole.SetShape(1);
        QVHoleConeParam* param = new QVHoleConeParam(&hole);
        param->SetAxis(0.0, 0.0, 1.0);
        param->SetRadius(0.005);
        hole.SetHoleParam(param);
        int side = -1;
        GetFaceSideAtCoEdge(param, QVCoEdge(coedges[0]), QVCoEdge(coedges[1]), side);
        EXPECT_EQ(side, c.side) << holefixtures::HoleFixtureName(c.kind);
        // Missing inputs leave the answer as it was.
        side = -1;
        GetFaceSideAtCoEdge(nullptr, QVCoEdge(coedges[0]), QVCoEdge(coedges[1]), side);
        GetFaceSideAtCoEdge(param, QVCoEdge(), QVCoEdge(coedges[1]), side);
        EXPECT_EQ(side, -1);
    }
}

}  // namespace

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>

#include "pk/api/pk_part_report.h"
#include "pk/bridge/Bridge.h"
#include "pk/store/Store.h"

namespace {

struct TorusFace {
    int face = 0;
    double major = 0.0, height = 0.0;  // the circle of the tube's centres, about Z (m)
    double minor = 0.001;              // the tube's radius (a sphere: major 0, minor its radius)
};

// The torus face of a hole fixture; or a one-face sheet on a torus about Z (major 4, minor 1, tube
// centres at z 10) whose face runs a whole turn from 1 radian, so that its seam lies off the plane
// y = 0.
TorusFace FixtureTorusFace(holefixtures::HoleFixture kind, bool nurbs) {
    holefixtures::HoleFixtureOptions options;
    options.nurbs = nurbs;
    TorusFace t;
    for (int f : holefixtures::HoleFixtureFaces(holefixtures::MakeHoleFixture(kind, options))) {
        int k = 0, approximated = 0;
        GetFaceSurfaceKindAndApprox(QVFace(f), k, approximated);
        if (k == 3) t.face = f;
    }
    return t;
}

// The one face of a sheet made from the OCCT face.
int SheetFace(const TopoDS_Shape& face) {
    kivu::pk::store::Tag body = 0;
    if (!kivu::pk::EnsureSession().ok() ||
        !kivu::pk::bridge::ShapeToBody(kivu::pk::store::TheSession(), face, {}, body).ok())
        return 0;
    QVTagList faces;
    QVBody(static_cast<int>(body)).GetAllFaces(faces);
    return faces.GetCount() == 1 ? faces[0] : 0;
}

// A spherical bottom: the cap of the sphere of radius 4 about (0, 0, 10) below latitude -0.5,
// reaching its pole.
TorusFace SphereCapFace(bool nurbs) {
    TorusFace t{0, 0.0, 0.010, 0.004};
    const gp_Ax3 frame(gp_Pnt(0, 0, t.height), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
    Handle(Geom_SphericalSurface) sphere = new Geom_SphericalSurface(frame, t.minor);
    TopoDS_Shape face = BRepBuilderAPI_MakeFace(sphere, 0.0, 2.0 * M_PI, -0.5 * M_PI, -0.5, 1e-7).Face();
    if (nurbs) face = BRepBuilderAPI_NurbsConvert(face, Standard_True).Shape();
    t.face = SheetFace(face);
    return t;
}

TorusFace SeamOffThePlaneTorusFace(bool nurbs) {
    TorusFace t{0, 0.004, 0.010};
    const gp_Ax3 frame(gp_Pnt(0, 0, t.height), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
    Handle(Geom_ToroidalSurface) torus = new Geom_ToroidalSurface(frame, t.major, 0.001);
    TopoDS_Shape face = BRepBuilderAPI_MakeFace(torus, 1.0, 1.0 + 2.0 * M_PI, M_PI, 1.5 * M_PI, 1e-7).Face();
    if (nurbs) face = BRepBuilderAPI_NurbsConvert(face, Standard_True).Shape();
    t.face = SheetFace(face);
    return t;
}

TEST(TorusSegmentProfile, AOneFaceTorusSegmentGivesItsProfileArcFromTheSection) {
    // The section through the axis and the end point halves the face; the edge the halves share in
    // the plane is the profile arc: its start, end and middle lie on the tube's circle (minor 1).
    struct Case {
        const char* name;
        TorusFace torus;
    };
    std::vector<Case> cases;
    for (bool nurbs : {false, true}) {
        TorusFace blind = FixtureTorusFace(holefixtures::HoleFixture::BlindFillet, nurbs);
        blind.major = 0.003, blind.height = 0.009;
        TorusFace bore = FixtureTorusFace(holefixtures::HoleFixture::FilletedCounterbore, nurbs);
        bore.major = 0.004, bore.height = 0.016;
        cases.push_back({nurbs ? "blind fillet, B-surface" : "blind fillet", blind});
        cases.push_back({nurbs ? "counterbore fillet, B-surface" : "counterbore fillet", bore});
        cases.push_back({nurbs ? "seam off the plane, B-surface" : "seam off the plane", SeamOffThePlaneTorusFace(nurbs)});
        cases.push_back({nurbs ? "spherical bottom, B-surface" : "spherical bottom", SphereCapFace(nurbs)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.torus.face, 0);
        QVHoleFeature hole;
        hole.GetFaces().Add(c.torus.face);
        hole.SetShape(5);
        QVHoleTorusParam* param = new QVHoleTorusParam(&hole);
        param->SetAxis(0.0, 0.0, 1.0);
        param->SetEnd1AxisPoint(QVPosition(0, 0, 0.02));
        param->SetEnd1Extreme(QVPosition(0.004, 0, 0.02));
        hole.SetHoleParam(param);
        const int before = CountSessionParts();
        std::vector<QVPosition> points;
        ASSERT_EQ(GetTorusProfilePointsBySection(&hole, param, hole.GetFaces(), points), 1);
        EXPECT_EQ(CountSessionParts(), before);
        ASSERT_EQ(points.size(), 3u);
        for (const QVPosition& q : points) {
            EXPECT_NEAR(q.y(), 0.0, 1e-7);
            EXPECT_NEAR(std::hypot(std::hypot(q.x(), q.y()) - c.torus.major, q.z() - c.torus.height), c.torus.minor,
                        1e-6);
        }
        EXPECT_GT(points[0].distance(points[1]), 1e-4);
        EXPECT_GT(points[2].distance(points[0]), 1e-4);
        EXPECT_GT(points[2].distance(points[1]), 1e-4);
    }
}

}  // namespace
