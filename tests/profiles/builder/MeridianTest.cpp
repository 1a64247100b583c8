// Meridian sections of the faces of a stepped shaft through the half-plane y = 0, x >= 0.
#include <gtest/gtest.h>

#include <cmath>

#include "BuilderFixtures.h"
#include "KernelFixtures.h"
#include "MIL/para/MDL/QVFace.h"
#include "modelutil/TopologyAccessors.h"
#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "pk/api/pk.h"
#include "process/ProcessFixtures.h"
#include "profiles/builder/ProfileBuilder.h"

namespace {

// The side face of the shaft whose radius is r.
int SideFace(int shaft, double r) {
    for (int face : processtest::Faces(shaft)) {
        const QVFace f(face);
        // Planar faces are passed over first, because the flat end of a shaft section can reach
        // the same x as its side.
        if (f.GetPlaneNormal().len() > 0.5) continue;
        const QVBox box = f.GetBox();
        // A cylinder about the z axis reaches x = r in its box, which tells the radius 5 side from
        // the radius 3 side without asking for the surface.
        if (std::fabs(box.high().x() - r) < 1e-6) return face;
    }
    return 0;
}

// The circular edges of the face, lowest first.
std::vector<int> CircleEdges(int face) {
    QVTagList edges;
    QVFace(face).GetEdges(edges);
    std::vector<int> out;
    for (int i = 0; i < edges.num_entry(); ++i)
        if (GetEdgeCurveKind(QVEdge(edges[i])) == 1) out.push_back(edges[i]);
    // The order of edges in the face is not relied on: the two circles are put in order of height,
    // so that the first can stand for the lower end in a record. Any other number of circles is
    // returned unsorted, and the caller asserts that there are two.
    if (out.size() == 2 && GetEdgeStartPos(QVEdge(out[0])).z() > GetEdgeStartPos(QVEdge(out[1])).z())
        std::swap(out[0], out[1]);
    return out;
}

TEST(MeridianSections, CoaxialCylindersGiveTheirGeneratorsBetweenTheirEdges) {
    mdltest::StartKernel();
    const int shaft = buildertest::MakeShaft();
    QVBody half = buildertest::MeridianSheet();
    struct Case {
        double radius;
        double low;
        double high;
    };
    // The shaft steps from radius 5 to radius 3 at z = 10 and ends at z = 16, so the two
    // generators follow on from each other in height.
    for (const Case& c : {Case{5.0, 0.0, 10.0}, Case{3.0, 10.0, 16.0}}) {
        const int face = SideFace(shaft, c.radius);
        ASSERT_NE(face, 0) << c.radius;
        const std::vector<int> edges = CircleEdges(face);
        ASSERT_EQ(edges.size(), 2u) << c.radius;
        // Both ends are fixed by edges, so the builder has to find where these circles cross the
        // half-plane. The test keeps ownership of the record and deletes it itself.
        ProfileEdgeRecord* record = new ProfileEdgeRecord(face, edges[0], edges[1]);
        ProfileBuilderOptions options;
        options.SetAxis(QVUnitVector(0, 0, 1), QVPosition(0, 0, 0));
        ProfileBuilder builder;
        // The axis reaches the builder through its options, so the copy has to come before the
        // call that adds the segment.
        options.CopyInto(builder);
        QVSegmentList* profile = new QVSegmentList;
        ASSERT_EQ(builder.AddMeridianSegment(&record, &profile, half), 1) << c.radius;
        ASSERT_EQ(profile->GetCount(), 1);
        const QVPosition a = SegmentStartPos((*profile)[0]), b = SegmentEndPos((*profile)[0]);
        EXPECT_NEAR(a.x(), c.radius, 1e-6);
        EXPECT_NEAR(b.x(), c.radius, 1e-6);
        // Both ends have y = 0, so the generator lies in the section plane; with x equal to the
        // radius it is on the side x >= 0.
        EXPECT_NEAR(std::fabs(a.y()) + std::fabs(b.y()), 0.0, 1e-6);
        // The lower and higher end are sorted out here, since the direction of the segment is not
        // part of what is tested.
        EXPECT_NEAR(std::fmin(a.z(), b.z()), c.low, 1e-6);
        EXPECT_NEAR(std::fmax(a.z(), b.z()), c.high, 1e-6);
        // Distance is measured square to the z axis: sqrt(3 * 3 + 4 * 4) = 5, and the height 7
        // plays no part.
        EXPECT_DOUBLE_EQ(builder.DistanceToAxis(QVPosition(3, 4, 7)), 5.0);
        ProfileBuilder::FreeProfileSegmentList(profile);
        delete record;
    }
    // Without an axis nothing is made, and the distance to the axis is 0.
    ProfileBuilder bare;
    // The record names a real face, so the result of 0 comes from the missing axis and not from a
    // null face.
    ProfileEdgeRecord* record = new ProfileEdgeRecord(SideFace(shaft, 5.0), QVPosition(), QVPosition());
    QVSegmentList* profile = new QVSegmentList;
    EXPECT_EQ(bare.AddMeridianSegment(&record, &profile, half), 0);
    EXPECT_EQ(profile->GetCount(), 0);
    EXPECT_EQ(bare.DistanceToAxis(QVPosition(3, 4, 7)), 0.0);
    ProfileBuilder::FreeProfileSegmentList(profile);
    delete record;
    // The half-plane sheet serves both cases and the bare builder, so it is deleted last.
    half.DeleteBody();
    buildertest::DeleteBody(shaft);
}

}  // namespace

namespace {

// Creates a solid sphere centred on the x axis at the given x and returns its tag; the caller
// deletes the body. A kernel error is reported as a test failure, but the function still returns.
int Sphere(double x, double radius) {
    PK_AXIS2_sf_t basis{};
    basis.location = {{x, 0.0, 0.0}};
    basis.axis = {{0.0, 0.0, 1.0}};
    basis.ref_direction = {{1.0, 0.0, 0.0}};
    PK_BODY_t body = 0;
    EXPECT_EQ(PK_BODY_create_solid_sphere(radius, &basis, &body), PK_ERROR_no_errors);
    return body;
}

TEST(MeridianSections, NormalsTurnTowardsTheAxisOnlyOffIt) {
    mdltest::StartKernel();
    ProfileBuilderOptions options;
    options.SetAxis(QVUnitVector(0, 0, 1), QVPosition(0, 0, 0));
    ProfileBuilder builder;
    options.CopyInto(builder);
    // Offset of a point at 45 degrees on a circle of radius 2, about 1.414. Ends at (-c, c) and
    // (c, c) from the centre lie on the circle, as c * c + c * c = 4.
    const double c = 2.0 * std::sqrt(0.5);
    struct Case {
        const char* name;
        double centreX;
        QVPosition start;
        QVPosition end;
        int switches;
    };
    // Arcs of great circles in the plane y = 0 over the top of spheres of radius 2.
    const Case cases[] = {
        {"off the axis", 3.0, {3.0 - c, 0, c}, {3.0 + c, 0, c}, 1},
        {"about the axis", 0.0, {-c, 0, c}, {c, 0, c}, 0},
    };
    for (const Case& k : cases) {
        const int sphere = Sphere(k.centreX, 2.0);
        const QVFace face(processtest::Faces(sphere)[0]);
        // The normal +y sets the sense of the arc from start to end: it runs over the top. With
        // the opposite normal the same ends would bound the long arc underneath.
        QVCurve arc = TheModelOps().CreateArc(QVPosition(k.centreX, 0, 0), QVUnitVector(0, 1, 0), 2.0, k.start, k.end);
        ASSERT_FALSE(arc.IsNull()) << k.name;
        // The middle of the parameter range must be at z = 2, the top of the sphere, which proves
        // that the short upper arc was made.
        EXPECT_NEAR(EvalCurveAt(arc, (GetCurveStartParam(arc) + GetCurveEndParam(arc)) / 2.0).z(), 2.0, 1e-3)
            << k.name;
        // Off the axis the arc runs from x = 1.586 to x = 4.414. The sphere's normal leans towards
        // the axis at the start and away from it at the end, hence one switch. About the axis the
        // ends are at x = -1.414 and x = 1.414, and the normal leans outwards at both.
        EXPECT_EQ(builder.CurveSwitchesAxisSide(arc, face, k.start, k.end, 0), k.switches) << k.name;
        // A sphere is neither a torus nor a surface of revolution.
        EXPECT_EQ(builder.FaceMeetsAxisBothWays(face), 0) << k.name;
        DeleteCurveEntity(arc);
        buildertest::DeleteBody(sphere);
    }
}

}  // namespace
