// The QV convenience operations: the MIL answer without its status.
#include <gtest/gtest.h>

#include <functional>

#include "KernelFixtures.h"
#include "MilFixtures.h"
#include "MIL/para/MDL/MDL.h"
#include "pk/api/pk.h"

namespace {

using namespace mdltest;

TEST(QVConvenience, ADeadHandleGivesTheInitialValueAndStillReportsTheFailure) {
    StartKernel();
    const int dead = kDeadTag;
    // Starts away from the default so that the edge's circle query can be shown to leave it alone.
    // That query has to run before the Evaluate call, which is given the same variable.
    QVPosition centre(1, 1, 1);
    QVVector axis;
    double radius = 0.0, uv[2] = {0.0, 0.0};
    QVUnitVector normal;
    // Each entry makes one call on a dead handle and tells whether the plain default came back.
    // The captures are references, so the entries share the outputs above and their order matters.
    const std::function<bool()> calls[] = {
        [&] { return QVEdge(dead).GetMidPos() == QVPosition(); },
        [&] { return QVEdge(dead).GetEndPos() == QVPosition(); },
        [&] { return QVEdge(dead).GetCircleParams(centre, axis, radius) == 0 && centre == QVPosition(1, 1, 1); },
        [&] { return QVEdge(dead).IsOnEdge(QVPosition()) == 0; },
        [&] { return QVFace(dead).GetNormalAtPos(QVPosition()) == QVUnitVector(); },
        [&] { return QVFace(dead).GetPlaneNormal() == QVUnitVector(); },
        [&] { return QVFace(dead).GetBox().empty() == 1; },
        [&] { return QVFace(dead).GetNumInnerLoops() == 0; },
        [&] { return QVFace(dead).GetNext().IsNull() == 1; },
        [&] { return QVBody(dead).Copy().IsNull() == 1; },
        [&] { return QVBody(dead).GetNumFaces() == 0; },
        [&] { return QVCoEdge(dead).GetNext().IsNull() == 1; },
        [&] { return CoEdgePrevious(QVCoEdge(dead)).IsNull() == 1; },
        [&] { return QVCoEdge(dead).GetMidPos() == QVPosition(); },
        [&] { return QVCoEdge(dead).GetMidTangent() == QVUnitVector(); },
        [&] { return QVSurface(dead).Evaluate(0.0, 0.0, centre, normal) == 0; },
        [&] { return QVSurface(dead).GetParam(QVPosition(), uv) == 0; },
        [&] { return QVSurface(dead).Copy().IsNull() == 1; },
        [&] { return QVCurve(dead).GetReversed().IsNull() == 1; },
        [&] { return QVCurve(dead).GetCircleParams(centre, axis, radius) == 0; },
    };
    int i = 0;
    for (const auto& call : calls) {
        // Puts the entry's index into a failure message, since the lambdas have no names.
        SCOPED_TRACE(i++);
        // A new recorder for each call, so the first message it holds belongs to this call.
        FailureRecorder recorder;
        EXPECT_TRUE(call());
        // Stops here when nothing was reported, because front() on an empty list is undefined.
        ASSERT_FALSE(recorder.Messages().empty());
        EXPECT_EQ(recorder.Messages().front(), "Not an Entity");
    }
}

TEST(QVConvenience, EdgesAndCoEdges) {
    const int body = ReceiveBody("xt/ring.x_t");
    const QVEdge line(FirstOf(EdgesOf(body), [](int e) { return EdgeCurveClass(e) == PK_CLASS_line; }));
    QVPosition start, end;
    line.GetStartEndParamsPos(nullptr, nullptr, &start, &end);
    EXPECT_EQ(line.GetEndPos(), end);
    // On a straight edge the midpoint is halfway between the ends, so it can be worked out without
    // the curve.
    EXPECT_EQ(line.GetMidPos(), interpolate(0.5, start, end));
    EXPECT_EQ(line.IsOnEdge(line.GetMidPos()), 1);
    QVPosition centre;
    QVVector axis;
    double radius = 0.0;
    // A line is a valid edge but no circle, so the answer is 0 just as for a dead handle.
    EXPECT_EQ(line.GetCircleParams(centre, axis, radius), 0);

    const QVEdge ring(EdgesOf(ReceiveBody("xt/nut.x_t")).at(0));
    ASSERT_EQ(ring.GetCircleParams(centre, axis, radius), 1);
    EXPECT_GT(radius, 0.0);
    // A midpoint taken on the curve stands one radius from the centre; the average of an arc's two
    // distinct ends would lie closer in.
    EXPECT_NEAR(ring.GetMidPos().distance(centre), radius, 1e-9);

    const QVCoEdge fin(FinsOf(line.GetTag()).at(0));
    const QVCoEdge next = fin.GetNext();
    ASSERT_FALSE(next.IsNull());
    // Next and previous have to undo each other around the loop.
    EXPECT_EQ(CoEdgePrevious(next), fin);
    EXPECT_EQ(fin.GetMidPos(), line.GetMidPos());
    const QVUnitVector tangent = fin.GetMidTangent();
    const QVVector along = (end - start).normalize();
    // Both vectors have length 1, so their product is 1 when the fin runs along its edge and -1
    // when it runs against it.
    EXPECT_NEAR(tangent % along, fin.GetSense().GetValue() == 1 ? 1.0 : -1.0, 1e-9);
}

TEST(QVConvenience, FaceNormalsInnerLoopsAndNeighbours) {
    const int body = ReceiveBody("xt/ring.x_t");
    // 0 means not found yet. The loop keeps the last face that fits, and the assertions after it
    // stop the test if the part lacks one of the three.
    int planarReversed = 0, cylinderReversed = 0, threeLoops = 0;
    for (int f : FacesOf(body)) {
        PK_SURF_t s = 0;
        PK_LOGICAL_t orientation = 1;
        PK_FACE_ask_oriented_surf(f, &s, &orientation);
        // A false orientation means that the face's normal is opposite to its surface's, the case
        // in which a forgotten flip shows.
        if (ClassOf(s) == PK_CLASS_plane && !orientation) planarReversed = f;
        if (ClassOf(s) == PK_CLASS_cyl && !orientation) cylinderReversed = f;
        if (LoopsOf(f).size() == 3) threeLoops = f;
    }
    ASSERT_NE(planarReversed, 0);
    ASSERT_NE(cylinderReversed, 0);
    ASSERT_NE(threeLoops, 0);

    PK_SURF_t plane = 0;
    PK_FACE_ask_surf(planarReversed, &plane);
    PK_PLANE_sf_t sf;
    PK_PLANE_ask(plane, &sf);
    const QVUnitVector planeNormal(QVVector(sf.basis_set.axis.coord));
    // The expected normal is read straight from the kernel's plane and turned round, so the face's
    // answer must include its orientation.
    EXPECT_EQ(QVFace(planarReversed).GetPlaneNormal(), -planeNormal);
    // A cylinder has no single normal, so the query gives the default vector.
    EXPECT_EQ(QVFace(cylinderReversed).GetPlaneNormal(), QVUnitVector());

    // A reversed cylindrical face: its outward normal points to the axis.
    const QVFace cylinderFace(cylinderReversed);
    const MILSurface cylinder = cylinderFace.GetSurface();
    QVPosition axisPoint, onFace;
    QVUnitVector axis, normal;
    double radius = 0.0, halfAngle = 0.0;
    cylinder.GetConeParams(axisPoint, radius, halfAngle, axis);
    double uv[4];
    cylinderFace.GetUVBounds(uv);
    // The bounds come as low u, high u, low v, high v, so this evaluates the middle of the face's
    // parameter box. The surface's own normal is received but not used.
    cylinder.Evaluate(0.5 * (uv[0] + uv[1]), 0.5 * (uv[2] + uv[3]), onFace, normal);
    const QVUnitVector outward = cylinderFace.GetNormalAtPos(onFace);
    // Projecting the point onto the axis gives its foot there; the difference points straight
    // inwards and has the length of the radius.
    const QVVector toAxis = onFace.project(axisPoint, axis) - onFace;
    EXPECT_NEAR(outward % toAxis.normalize(), 1.0, 1e-9);

    // Three loops less the outer one.
    EXPECT_EQ(QVFace(threeLoops).GetNumInnerLoops(), 2);
    const int nut = ReceiveBody("xt/nut.x_t");
    for (int f : FacesOf(nut)) {
        PK_SURF_t s = 0;
        PK_FACE_ask_surf(f, &s);
        // Planar annuli have one hole; the bands between the two circles have none.
        EXPECT_EQ(QVFace(f).GetNumInnerLoops(), ClassOf(s) == PK_CLASS_plane ? 1 : 0);
    }

    const std::vector<int> faces = FacesOf(body);
    // The neighbour order has to match the kernel's face list, and the last face has no successor
    // instead of wrapping round to the first.
    EXPECT_EQ(QVFace(faces[0]).GetNext().GetTag(), faces[1]);
    EXPECT_TRUE(QVFace(faces.back()).GetNext().IsNull());
    EXPECT_EQ(QVFace(faces[0]).GetBox() == MDLFace(faces[0]).GetBox().GetValue(), 1);
}

TEST(QVConvenience, BodiesSurfacesAndCurves) {
    const QVBody body(ReceiveBody("xt/nut.x_t"));
    const QVBody copy = body.Copy();
    ASSERT_FALSE(copy.IsNull());
    EXPECT_NE(copy, body);
    EXPECT_EQ(copy.GetNumFaces(), 4);

    const QVSurface plane(MakePlane(QVPosition(0, 0, 1), QVVector(0, 0, 1)));
    double uv[2];
    ASSERT_EQ(plane.GetParam(QVPosition(3, 4, 1), uv), 1);
    QVPosition back;
    QVUnitVector normal;
    ASSERT_EQ(plane.Evaluate(uv[0], uv[1], back, normal), 1);
    EXPECT_EQ(back, QVPosition(3, 4, 1));
    // The point lies 1 above the plane z = 1. It is not projected: a point off the surface gets 0.
    EXPECT_EQ(plane.GetParam(QVPosition(3, 4, 2), uv), 0);
    EXPECT_FALSE(plane.Copy().IsNull());

    const QVCurve circle(MakeCircle(QVPosition(0, 0, 0), QVVector(0, 0, 1), 1.5));
    const QVCurve reversed = circle.GetReversed();
    ASSERT_FALSE(reversed.IsNull());
    QVPosition centre;
    QVVector axis;
    double radius = 0.0;
    ASSERT_EQ(reversed.GetCircleParams(centre, axis, radius), 1);
    EXPECT_DOUBLE_EQ(radius, 1.5);
    // Reversing keeps the centre line and the radius but turns the axis over, from +z to -z.
    EXPECT_NEAR(axis % QVVector(0, 0, 1), -1.0, 1e-12);
    // From parameter 0 to 1 is one radian, so at radius 1.5 the length is 1.5.
    EXPECT_NEAR(circle.GetLength(0.0, 1.0), 1.5, 1e-9);
}

// The sphere query answers 1 only for a spherical face, analytic or recognized from a B-surface
// through the simplified-geometry cache.
TEST(QVConvenience, SphereParamsOfFaces) {
    StartKernel();
    PK_AXIS2_sf_t frame;
    // Away from the origin, so that an answer that ignored the sphere's placement would fail.
    frame.location = {{1, 2, 3}};
    frame.axis = {{0, 0, 1}};
    frame.ref_direction = {{1, 0, 0}};
    PK_BODY_t ball = 0;
    ASSERT_EQ(PK_BODY_create_solid_sphere(2.0, &frame, &ball), PK_ERROR_no_errors);
    ASSERT_EQ(FacesOf(ball).size(), 1u);
    const int nut = ReceiveBody("xt/nut.x_t");
    ASSERT_FALSE(FacesOf(nut).empty());
    struct Case {
        const char* what;
        int face;
        int found;
        QVPosition centre;
        double radius;
    } cases[] = {
        {"analytic sphere", FacesOf(ball)[0], 1, QVPosition(1, 2, 3), 2.0},
        {"B-surface sphere", miltest::MakeSphereTwin(4.0), 1, QVPosition(0, 0, 0), 4.0},
        {"no sphere", FacesOf(nut)[0], 0, QVPosition(), 0.0},
        {"dead face", kDeadTag, 0, QVPosition(), 0.0},
    };
    for (const Case& c : cases) {
        // Reset for each case, so that a result from the sphere before cannot carry over.
        QVPosition centre(9, 9, 9);
        double radius = -1.0;
        ASSERT_EQ(QVFace(c.face).GetSphereParams(centre, radius), c.found) << c.what;
        // In the rows without a sphere the centre and radius are only fillers and are not
        // compared.
        if (!c.found) continue;
        EXPECT_NEAR(centre.x(), c.centre.x(), 1e-6) << c.what;
        EXPECT_NEAR(centre.y(), c.centre.y(), 1e-6) << c.what;
        EXPECT_NEAR(centre.z(), c.centre.z(), 1e-6) << c.what;
        EXPECT_NEAR(radius, c.radius, 1e-6) << c.what;
    }
}

}  // namespace
