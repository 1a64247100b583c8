// Face surface kinds and parameters, proper and outer loops, adjacency and points inside faces, on
// the prism fixtures, the B-surface twins and the nut sample (two annular planes, two full
// cylinders bounded by circles).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "HoleFixtures.h"
#include "KernelFixtures.h"
#include "MIL/para/MDL/CSimGeomCache.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/MDL.h"
#include "MIL/para/MDL/MDLMessage.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/ModelGeometryQueries.h"
#include "MilFixtures.h"
#include "modelutil/FaceInsidePoints.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"

namespace {

int KindOf(int face) {
    int kind = -1, approximated = -1;
    QVPosition p;
    QVUnitVector d;
    double a = 0, b = 0;
    GetFaceSurfaceParamsEx(MILFace(face), kind, approximated, p, d, a, b);
    return kind;
}

struct NutFaces {
    std::vector<int> planes, cylinders;
};

NutFaces LoadNut() {
    mdltest::StartKernel();
    NutFaces nut;
    for (int f : mdltest::FacesOf(mdltest::ReceiveBody("xt/nut.x_t"))) {
        (KindOf(f) == 0 ? nut.planes : nut.cylinders).push_back(f);
    }
    return nut;
}

double RadiusOf(int face) {
    int kind = 0, approximated = 0;
    QVPosition p;
    QVUnitVector d;
    double r = 0, h = 0;
    GetFaceSurfaceParamsEx(MILFace(face), kind, approximated, p, d, r, h);
    return r;
}

}  // namespace

TEST(FaceSurfaceParams, KindsAndParametersOfAnalyticAndFittedFaces) {
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeBlockPrism();
    const miltest::Prism fillet = miltest::MakeFilletedBlock();
    struct Case {
        const char* what;
        int face;
        int kind, approximated;
        double first;
    } cases[] = {
        {"planar side", block.sides[0], 0, 0, 0.0},
        {"convex fillet", fillet.sides[2], 1, 0, 2.0},
        {"B-surface cylinder", miltest::MakeCylinderTwin(3.0, 5.0), 1, 1, 3.0},
        {"B-surface sphere", miltest::MakeSphereTwin(2.5), 2, 1, 2.5},
        {"B-surface plane", miltest::MakePlaneTwin(), 0, 1, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int kind = -1, approximated = -1;
        QVPosition p;
        QVUnitVector d;
        double first = -1, second = -1;
        const MILResult<int> r = GetFaceSurfaceParamsEx(MILFace(c.face), kind, approximated, p, d, first, second);
        EXPECT_EQ(r.GetStatus(), 0);
        EXPECT_EQ(r.GetValue(), 1);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(approximated, c.approximated);
        EXPECT_NEAR(first, c.first, 1e-3);
        if (c.kind == 1) {
            EXPECT_NEAR(second, 0.0, 1e-6);  // cylinders report half-angle 0
        }
    }
    // The planar side y = 0 of the block: normal along -z for the side (0,0)-(10,0) seen from -y.
    int kind = -1, approximated = -1;
    QVPosition p;
    QVUnitVector n;
    double a = -1, b = -1;
    GetFaceSurfaceParamsEx(MILFace(block.sides[0]), kind, approximated, p, n, a, b);
    EXPECT_NEAR(std::fabs(n.z()), 1.0, 1e-9);
    EXPECT_NEAR(p.z(), 0.0, 1e-9);
    EXPECT_EQ(b, 0.0);
}

TEST(FaceSurfaceParams, PlainClassificationClearsEveryOutput) {
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeBlockPrism();
    struct Case {
        const char* what;
        int face;
        int status, value, kind, approximated;
        double first;
    } cases[] = {
        {"planar side", block.sides[0], 0, 1, 0, 0, 0.0},
        {"B-surface cylinder", miltest::MakeCylinderTwin(3.0, 5.0), 0, 1, 1, 1, 3.0},
        // Nothing simple fits: free-form, value 1, and no parameters at all.
        {"bumpy patch", miltest::MakeBumpyTwin(), 0, 1, 4, 1, 0.0},
        {"dead tag", mdltest::kDeadTag, -1, 0, 7, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Outputs preset to values that no face reports: none may survive the call.
        int kind = -1, approximated = -1;
        QVPosition p(-7, -7, -7);
        QVUnitVector d(QVVector(-7, -7, -7));
        double first = -7, second = -7;
        const MILResult<int> r = GetFaceSurfaceParams(MILFace(c.face), kind, approximated, p, d, first, second);
        if (c.status == 0) {
            EXPECT_EQ(r.GetStatus(), 0);
        } else {
            EXPECT_NE(r.GetStatus(), 0);
        }
        EXPECT_EQ(r.GetValue(), c.value);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(approximated, c.approximated);
        EXPECT_NEAR(first, c.first, 1e-3);
        if (c.kind != 1) {
            EXPECT_EQ(second, 0.0);
        }
        if (c.kind == 4 || c.kind == 7) {
            EXPECT_EQ(p, QVPosition(0, 0, 0));
            EXPECT_EQ(d.len(), 0.0);
        } else {
            EXPECT_NEAR(d.len(), 1.0, 1e-9);
        }
    }
}

TEST(FaceSurfaceParams, KernelOnlyPlanarTestsRevolutionAndDistance) {
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeBlockPrism();
    const miltest::Prism fillet = miltest::MakeFilletedBlock();
    const int twin = miltest::MakeCylinderTwin(3.0, 5.0);

    // The kernel's own type of a B-surface is free-form: kind 4, value 0, cache untouched.
    int kind = -1;
    QVPosition p;
    QVUnitVector d;
    double a = 0, b = 0;
    MILResult<int> r = GetKernelSurfaceParams(MILFace(twin), kind, p, d, a, b);
    EXPECT_EQ(r.GetStatus(), 0);
    EXPECT_EQ(r.GetValue(), 0);
    EXPECT_EQ(kind, 4);
    r = GetKernelSurfaceParams(MILFace(fillet.sides[2]), kind, p, d, a, b);
    EXPECT_EQ(r.GetValue(), 1);
    EXPECT_EQ(kind, 1);
    EXPECT_NEAR(a, 2.0, 1e-9);

    EXPECT_EQ(IsFacePlanar(MILFace(block.cap0)).GetValue(), 1);
    EXPECT_EQ(IsPlanarFace(MILFace(fillet.sides[2])).GetValue(), 0);
    EXPECT_EQ(IsFacePlanar(MILFace(mdltest::kDeadTag)).IsOk(), 0);

    // A plane is no surface of revolution.
    QVUnitVector axis;
    QVPosition axisPoint;
    EXPECT_EQ(GetRevolutionParams(MILFace(block.cap0), axis, axisPoint).GetStatus(), MIL_NOT_APPLICABLE);

    // The side (0,0)-(10,0) lies in z = 0 from x 0 to 10, y 0 to 4.
    EXPECT_NEAR(GetDistanceToFace(MILFace(block.sides[0]), QVPosition(5, 2, 0)).GetValue(), 0.0, 1e-9);
    EXPECT_NEAR(GetDistanceToFace(MILFace(block.sides[0]), QVPosition(5, 2, -3)).GetValue(), 3.0, 1e-9);
    EXPECT_NEAR(GetDistanceToFace(MILFace(block.sides[0]), QVPosition(13, 2, -4)).GetValue(), 5.0, 1e-9);
    EXPECT_EQ(AcceptFace(MILFace()).GetValue(), 1);
}

TEST(FaceLoops, ProperOuterAndInnerLoopsOfTheNut) {
    const NutFaces nut = LoadNut();
    ASSERT_EQ(nut.planes.size(), 2u);
    ASSERT_EQ(nut.cylinders.size(), 2u);
    for (int c : nut.cylinders) {
        // A full cylinder bounded by two circles: both loops wind about the axis, so both are outer.
        const MILFace face(c);
        EXPECT_EQ(CountFaceLoops(face).GetValue(), 2);
        EXPECT_EQ(CountFaceOuterLoops(face).GetValue(), 2);
        QVPosition apex(1, 1, 1);
        MILLoop apexLoop, baseLoop;
        EXPECT_EQ(GetConeApexAndLoops(face, apex, &apexLoop, &baseLoop).GetValue(), 0);
        EXPECT_TRUE(apexLoop.IsNull());
        EXPECT_TRUE(GetOuterProperLoop(face).IsValid());
        QVTagList faces;
        EXPECT_EQ(GetAdjacentFaces(face, faces).GetValue(), 2);  // the two annuli
    }
    for (int p : nut.planes) {
        const MILFace face(p);
        QVTagList outer, inner;
        EXPECT_EQ(ClassifyFaceLoops(face, &outer, &inner).GetValue(), 2);
        EXPECT_EQ(outer.num_entry(), 1);
        EXPECT_EQ(inner.num_entry(), 1);
        EXPECT_EQ(CountFaceInnerLoops(face).GetValue(), 1);
        EXPECT_EQ(GetOuterProperLoop(face).GetTag(), outer[0]);
        // Outer and inner co-edges and the faces across them: the outer and the inner cylinder.
        QVTagList outerFaces, innerFaces;
        EXPECT_EQ(GetAdjacentFacesByLoopKind(face, &outerFaces, &innerFaces).GetValue(), 2);
        ASSERT_EQ(outerFaces.num_entry(), 1);
        ASSERT_EQ(innerFaces.num_entry(), 1);
        EXPECT_GT(RadiusOf(outerFaces[0]), RadiusOf(innerFaces[0]));
        // A face bounded by closed edges without vertices lists the null vertex once.
        QVTagList vertices;
        EXPECT_EQ(GetVertexTags(face, vertices).GetValue(), 1);
    }
}

TEST(FaceLoops, ListsAreAppendedToAndCountedAfterTheCall) {
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeBlockPrism();
    const MILFace cap(block.cap0);
    QVTagList loops;
    EXPECT_EQ(GetProperLoops(cap, loops).GetValue(), 1);
    EXPECT_EQ(GetProperLoops(cap, loops).GetValue(), 2);
    QVTagList coedges;
    coedges.push(12345);
    EXPECT_EQ(GetCoEdgesOfLoops(cap, coedges).GetValue(), 5);
    QVTagList outer;
    EXPECT_EQ(GetCoEdgesByLoopKind(cap, &outer, nullptr).GetValue(), 4);
    QVTagList vertices;
    EXPECT_EQ(GetVertexTags(cap, vertices).GetValue(), 4);
    EXPECT_EQ(GetVertexTags(cap, vertices).GetValue(), 4);  // each vertex once
}

TEST(FaceLoops, CoEdgesBetweenFacesAndAdjacency) {
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeBlockPrism();
    const MILFace side0(block.sides[0]), side1(block.sides[1]), side2(block.sides[2]);
    const MILFace cap(block.cap0);

    QVTagList faces;
    EXPECT_EQ(GetAdjacentFaces(side0, faces).GetValue(), 4);
    EXPECT_FALSE(faces.find(side0.GetTag()));
    EXPECT_FALSE(faces.find(side2.GetTag()));
    EXPECT_EQ(AreFacesAdjacent(side0, side1), 1);
    EXPECT_EQ(AreFacesAdjacent(side0, side2), 0);
    EXPECT_EQ(AreFacesAdjacent(side0, MILFace()), 0);

    MILCoEdge c;
    MILLoop loop;
    const MILCoEdge found = FindCoEdgeBetweenFaces(side0, c, side1, &loop);
    ASSERT_TRUE(found.IsValid());
    EXPECT_EQ(found.GetAdjacentFace(), side1);
    EXPECT_EQ(found.GetFace(), side0);
    EXPECT_EQ(loop, found.GetLoop());

    QVTagList toward;
    EXPECT_EQ(GetCoEdgesTowardFace(side0, side1, toward).GetValue(), 1);
    ASSERT_EQ(toward.num_entry(), 1);
    EXPECT_EQ(toward[0], found.GetTag());
    QVTagList none;
    EXPECT_EQ(GetCoEdgesTowardFace(side0, side2, none).GetValue(), 1);
    EXPECT_EQ(none.num_entry(), 0);

    // The index counts the co-edges walked before the match.
    const int index = GetCoEdgeIndexTowardFace(side0, side1).GetValue();
    ASSERT_GE(index, 0);
    QVTagList order;
    GetCoEdgesOfLoops(side0, order);
    EXPECT_EQ(order[index], found.GetTag());
    EXPECT_EQ(GetCoEdgeIndexTowardFace(side0, side2).GetValue(), -1);

    // The co-edge of a shared edge on each of its faces.
    MILCoEdge onCap, onSide;
    const MILEdge edge(block.bottomEdges[0]);
    EXPECT_EQ(GetCoEdgeOfEdge(cap, onCap, edge).GetFace(), cap);
    EXPECT_EQ(GetCoEdgeOfEdge(side0, onSide, edge).GetFace(), side0);
    EXPECT_EQ(onCap.GetPartner(), onSide);
    EXPECT_TRUE(GetCoEdgeOfEdge(side2, onSide, edge).IsNull());
}

// The memo answers every ordered pair of faces (a face with itself too) as the walk toward the
// other face does, on every hole fixture, its B-surface copy and with the loops in reverse order:
// split walls, seams, cone apexes, faces with several loops.
TEST(FaceLoops, AdjacencyMemoAnswersAsTheWalkTowardTheOtherFace) {
    miltest::StartKernel();
    std::vector<holefixtures::HoleFixture> fixtures = holefixtures::AllHoleFixtures();
    fixtures.push_back(holefixtures::HoleFixture::ChamferedHole);
    fixtures.push_back(holefixtures::HoleFixture::HolesBesidePocket);
    for (int variant = 0; variant < 3; ++variant) {
        for (holefixtures::HoleFixture fixture : fixtures) {
            holefixtures::HoleFixtureOptions options;
            options.nurbs = variant == 1;
            options.reverseLoops = variant == 2;
            SCOPED_TRACE(testing::Message() << holefixtures::HoleFixtureName(fixture)
                                            << (options.nurbs ? ", B-surface copy" : "")
                                            << (options.reverseLoops ? ", loops reversed" : ""));
            const int body = holefixtures::MakeHoleFixture(fixture, options);
            ASSERT_NE(body, 0);
            const std::vector<int> faces = holefixtures::HoleFixtureFaces(body);
            FaceAdjacencyMemo memo;
            int adjacent = 0;
            for (int a : faces) {
                EXPECT_EQ(memo.SharesEdge(MILFace(a), MILFace()), 0);
                for (int b : faces) {
                    QVTagList toward;
                    GetCoEdgesTowardFace(MILFace(a), MILFace(b), toward);
                    const int expected = toward.num_entry() > 0 ? 1 : 0;
                    EXPECT_EQ(memo.SharesEdge(MILFace(a), MILFace(b)), expected) << "faces " << a << ", " << b;
                    adjacent += expected;
                }
            }
            EXPECT_GT(adjacent, 0);
            int dead = body;
            PK_ENTITY_delete(1, &dead);
        }
    }
}

TEST(FaceLoops, OuterLoopConvexity) {
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeBlockPrism();
    const miltest::Prism l = miltest::MakeLBlock();
    const miltest::Prism fillet = miltest::MakeFilletedBlock();
    struct Case {
        const char* what;
        int face;
        int convex;
    } cases[] = {
        {"square cap", block.cap0, 1},
        {"square top cap", block.cap1, 1},
        {"L-shaped cap", l.cap0, 0},
        {"L-shaped top cap", l.cap1, 0},
        {"cap with a convex fillet", fillet.cap0, 1},
        {"rectangular side", block.sides[1], 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MILResult<int> r = IsOuterLoopConvex(MILFace(c.face));
        EXPECT_EQ(r.GetStatus(), 0);
        EXPECT_EQ(r.GetValue(), c.convex);
    }
}

TEST(FaceLoops, ATorusRingWithoutAnOuterLoopCountsAsConvexWithoutAFailure) {
    // A ring of wall 5, height 10, its outer top edge rounded with radius 2: the profile spun a full
    // turn about the z axis. The round is a torus face between two circles that wind round the
    // torus; the kernel calls neither outer and the face is no cylinder or cone, so the face has no
    // outer loop.
    miltest::StartKernel();
    const miltest::Prism profile = miltest::MakePrism(
        {miltest::Line(5, 0), miltest::Line(10, 0), miltest::Arc(10, 8, 8, 8, true), miltest::Line(8, 10),
         miltest::Line(5, 10)},
        4.0, true);
    const MDLLoop loop = MDLFace(profile.cap1).GetFirstLoop().GetValue();
    const MILResult<MDLBody> ring = loop.RevolvePlanarLoop(QVPosition(0, 4, 0), QVUnitVector(0, 0, 1), 2 * M_PI);
    ASSERT_EQ(ring.GetStatus(), MIL_OK);
    const int torus = mdltest::FirstOf(mdltest::FacesOf(ring.GetValue().GetTag()), [](int f) {
        int surface = 0;
        PK_FACE_ask_surf(f, &surface);
        return mdltest::ClassOf(surface) == PK_CLASS_torus;
    });
    ASSERT_NE(torus, 0);
    ASSERT_EQ(CountFaceLoops(MILFace(torus)).GetValue(), 2);
    ASSERT_TRUE(GetOuterProperLoop(MILFace(torus)).IsNull());

    const mdltest::FailureRecorder recorder;
    const MILResult<int> r = IsOuterLoopConvex(MILFace(torus));
    EXPECT_EQ(r.GetStatus(), 0);
    EXPECT_EQ(r.GetValue(), 1);
    EXPECT_TRUE(recorder.Texts().empty()) << recorder.LastMessage();
}

TEST(FaceInsidePoints, PointsInsideFacesAndNearCorners) {
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeBlockPrism();
    const miltest::Prism l = miltest::MakeLBlock();
    for (int face : {block.cap0, block.sides[0], l.cap1, miltest::MakeCylinderTwin(3.0, 5.0)}) {
        const MILFace f(face);
        const MILResult<QVPosition> inside = GetPointInsideFace(f);
        ASSERT_EQ(inside.GetStatus(), 0);
        EXPECT_EQ(f.IsPointOnFace(inside.Value(), 1).GetValue(), 1);
        const QVPosition corner = GetPointInsideFaceAtCorner(f);
        EXPECT_EQ(f.IsPointOnFace(corner, 1).GetValue(), 1);
    }
    // Near a corner: within a small distance of one of the cap's corners.
    const QVPosition corner = GetPointInsideFaceAtCorner(MILFace(block.cap0));
    double nearest = 1e9;
    for (double x : {0.0, 10.0}) {
        for (double z : {0.0, 10.0}) nearest = std::fmin(nearest, (corner - QVPosition(x, 0, z)).len());
    }
    EXPECT_LT(nearest, 1.0);

    // An annulus: halfway between the circles, never in the hole.
    const NutFaces nut = LoadNut();
    const double r0 = RadiusOf(nut.cylinders[0]), r1 = RadiusOf(nut.cylinders[1]);
    for (int p : nut.planes) {
        const MILResult<QVPosition> inside = GetPointInsideFace(MILFace(p));
        ASSERT_EQ(inside.GetStatus(), 0);
        EXPECT_EQ(MILFace(p).IsPointOnFace(inside.Value(), 1).GetValue(), 1);
        // Single closed edges without vertices meet nowhere: no corner.
        const QVPosition none = GetPointInsideFaceAtCorner(MILFace(p));
        EXPECT_EQ(none, QVPosition(0, 0, 0));
    }
    EXPECT_NE(r0, r1);
}

// The failure reports of the kernel interface layer while it lives; the hook before comes back.
class FailureCount {
public:
    FailureCount() : m_hook(GetMessageHook()), m_data(GetMessageHookData()) { SetMessageHook(&Count, this); }
    ~FailureCount() { SetMessageHook(m_hook, m_data); }
    FailureCount(const FailureCount&) = delete;
    FailureCount& operator=(const FailureCount&) = delete;
    int Reports() const { return m_reports; }

private:
    static int Count(int code, void*) {
        if (code == MIL_MESSAGE_FAILURE_TEXT) ++static_cast<FailureCount*>(GetMessageHookData())->m_reports;
        return 1;
    }
    MILMessageHook m_hook;
    void* m_data;
    int m_reports = 0;
};

// A drill point ends in the cone's apex, an edge without a curve: the point inside the cone comes
// from its other edges, without asking the apex edge for a middle (a failure the kernel interface
// layer reports). The same on the part's B-surface copy.
TEST(FaceInsidePoints, AConeApexEdgeIsNotAskedForItsMiddle) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic part");
        holefixtures::HoleFixtureOptions options;
        options.nurbs = nurbs;
        const int body = holefixtures::MakeHoleFixture(holefixtures::HoleFixture::BlindDrillPoint, options);
        ASSERT_NE(body, 0);
        int apexFaces = 0;
        for (int face : holefixtures::HoleFixtureFaces(body)) {
            const MILFace f(face);
            QVTagList edges;
            f.GetEdges(edges);
            int bare = 0;
            for (int i = 0; i < edges.num_entry(); ++i) bare += MILEdge(edges[i]).GetCurve().IsNull() ? 1 : 0;
            if (bare == 0) continue;
            ++apexFaces;
            const FailureCount failures;
            const MILResult<QVPosition> inside = GetPointInsideFace(f);
            EXPECT_EQ(failures.Reports(), 0);
            ASSERT_EQ(inside.GetStatus(), 0);
            EXPECT_EQ(f.IsPointOnFace(inside.Value(), 1).GetValue(), 1);
        }
        EXPECT_EQ(apexFaces, 1) << "the drill point's cone";
        int dead = body;
        PK_ENTITY_delete(1, &dead);
    }
}

TEST(FaceInsidePoints, NoPointOnANullFace) {
    const MILResult<QVPosition> r = GetPointInsideFace(MILFace());
    EXPECT_EQ(r.GetStatus(), MIL_NOT_APPLICABLE);
    EXPECT_EQ(r.Value(), QVPosition(0, 0, 0));
}

TEST(FaceSurfaceParams, FittingAtACallersTolerance) {
    miltest::StartKernel();
    const MILFace cylinder(miltest::MakeCylinderTwin(3.0, 5.0));
    const MILFace plane(miltest::MakePlaneTwin());
    const MILFace bumpy(miltest::MakeBumpyTwin());
    const double before = GetSimGeomFitTolerance();

    int kind = -1;
    MILResult<int> r = GetSurfaceKindAtTolerance(cylinder, -1.0, kind);
    EXPECT_EQ(r.GetValue(), 0);
    EXPECT_EQ(kind, 7);
    EXPECT_EQ(GetSurfaceKindAtTolerance(cylinder, 0.0, kind).GetValue(), 1);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(GetSurfaceKindAtTolerance(cylinder, 0.001, kind).GetValue(), 1);
    EXPECT_EQ(kind, 1);
    // Nothing fits the bumpy patch: kind 7, value 1, and the tolerance stays as the caller set it.
    r = GetSurfaceKindAtTolerance(bumpy, 0.05, kind);
    EXPECT_EQ(r.GetValue(), 1);
    EXPECT_EQ(kind, 7);
    EXPECT_DOUBLE_EQ(GetSimGeomFitTolerance(), 0.05);

    QVPosition point;
    QVUnitVector normal;
    ASSERT_EQ(GetPlaneAtTolerance(plane, 0.001, point, normal).GetValue(), 1);
    const QVUnitVector expected = normalise(QVVector(-0.3, -0.2, 1.0));
    EXPECT_NEAR(std::fabs(normal % expected), 1.0, 1e-6);
    EXPECT_EQ(GetPlaneAtTolerance(bumpy, 0.001, point, normal).GetValue(), 0);

    double radius = 0, half = 0;
    QVUnitVector axis;
    ASSERT_EQ(GetConeAtTolerance(cylinder, 0.001, point, radius, half, axis).GetValue(), 1);
    EXPECT_NEAR(radius, 3.0, 1e-3);
    EXPECT_NEAR(half, 0.0, 1e-3);
    EXPECT_NEAR(std::fabs(axis.z()), 1.0, 1e-6);
    EXPECT_EQ(GetConeAtTolerance(bumpy, 0.001, point, radius, half, axis).GetValue(), 0);
    EXPECT_EQ(radius, 1.7976931348623157e308);
    EXPECT_EQ(half, 1.7976931348623157e308);

    // A fresh fit leaves the cache alone and the fitting tolerance at 0.001.
    QVPosition p;
    QVUnitVector d;
    double first = 0, second = 0;
    EXPECT_EQ(FitSurfaceParams(cylinder, kind, p, d, first, second).GetValue(), 1);
    EXPECT_EQ(kind, 1);
    EXPECT_NEAR(first, 3.0, 1e-3);
    EXPECT_EQ(FitSurfaceParams(bumpy, kind, p, d, first, second).GetValue(), 0);
    EXPECT_EQ(kind, 4);
    EXPECT_DOUBLE_EQ(GetSimGeomFitTolerance(), 0.001);
    SetSimGeomFitTolerance(before, 1);
}

TEST(FaceSurfaceParams, FreshShapeAnalysisLeavesTheCacheAlone) {
    miltest::StartKernel();
    struct Case {
        const char* what;
        int face;
        int kind;
        double first;  // -7: left as it was
    } cases[] = {
        {"B-surface plane", miltest::MakePlaneTwin(), 0, -7.0},
        {"B-surface cylinder", miltest::MakeCylinderTwin(3.0, 5.0), 1, 3.0},
        {"B-surface sphere", miltest::MakeSphereTwin(2.5), 2, 2.5},
        {"B-surface torus", miltest::MakeTorusTwin(5.0, 1.5), 3, 5.0},
        {"bumpy patch", miltest::MakeBumpyTwin(), 4, -7.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MILFace face(c.face);
        int kind = -1;
        QVPosition p(-7, -7, -7);
        QVUnitVector d;
        double first = -7, second = -7;
        const MILResult<int> r = AnalyseSurfaceParams(face, kind, p, d, first, second);
        EXPECT_EQ(r.GetStatus(), 0);
        EXPECT_EQ(r.GetValue(), 1);
        EXPECT_EQ(kind, c.kind);
        EXPECT_NEAR(first, c.first, 1e-3);
        if (c.kind == 4) {
            EXPECT_EQ(p, QVPosition(-7, -7, -7));  // nothing found: outputs untouched
        }
        char* text = GetFaceSimGeomText(face.GetEntity());
        EXPECT_EQ(text, nullptr);
        delete[] text;
    }
    int kind = -1;
    QVPosition p;
    QVUnitVector d;
    double first = 0, second = 0;
    EXPECT_NE(AnalyseSurfaceParams(MILFace(mdltest::kDeadTag), kind, p, d, first, second).GetStatus(), 0);
    EXPECT_EQ(kind, 7);

    // A cone (radius 1 at z = 0 growing to 3 at z = 4), by a fresh analysis and by the cached
    // classification: the half-angle atan(0.5), and the radius at the reported axis point on the
    // cone's line r = 1 + z / 2.
    const MILFace cone(miltest::MakeConeTwin(1.0, 3.0, 4.0));
    for (int cached = 0; cached < 2; ++cached) {
        SCOPED_TRACE(cached ? "cached classification" : "fresh analysis");
        int approximated = 0;
        const MILResult<int> r = cached ? GetFaceSurfaceParamsEx(cone, kind, approximated, p, d, first, second)
                                        : AnalyseSurfaceParams(cone, kind, p, d, first, second);
        EXPECT_EQ(r.GetValue(), 1);
        ASSERT_EQ(kind, 1);
        EXPECT_NEAR(std::fabs(second), std::atan(0.5), 1e-3);
        EXPECT_NEAR(std::hypot(p.x(), p.y()), 0.0, 1e-3);
        EXPECT_NEAR(first, 1.0 + p.z() / 2.0, 1e-3);
        EXPECT_NEAR(std::fabs(d.z()), 1.0, 1e-6);
    }
}

TEST(FaceSurfaceParams, PlaneOnlySimplificationIsCached) {
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeBlockPrism();
    const MILFace plane(miltest::MakePlaneTwin());
    const MILFace cylinder(miltest::MakeCylinderTwin(3.0, 5.0));
    int kind = -1, approximated = -1;

    // A kernel plane answers from the kernel, without touching the cache.
    EXPECT_EQ(GetSimplifiedPlaneKind(MILFace(block.cap0), kind, approximated).GetValue(), 1);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(approximated, 0);

    EXPECT_EQ(GetSimplifiedPlaneKind(plane, kind, approximated).GetValue(), 1);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(approximated, 1);
    QVPosition p;
    QVUnitVector n;
    ASSERT_EQ(plane.GetPlaneParams(p, n).GetStatus(), 0);  // the cached plane
    EXPECT_NEAR(std::fabs(n % normalise(QVVector(-0.3, -0.2, 1.0))), 1.0, 1e-6);

    // A cylinder is tested for a plane only: kind 4, and cached as not simplifiable, so that the
    // simplified query reports 4 for it too.
    EXPECT_EQ(GetSimplifiedPlaneKind(cylinder, kind, approximated).GetValue(), 1);
    EXPECT_EQ(kind, 4);
    EXPECT_EQ(approximated, 1);
    EXPECT_EQ(cylinder.GetSimplifiedSurfaceType(kind, approximated).GetValue(), 1);
    EXPECT_EQ(kind, 4);
    // Once the entry is cleared the recognizer finds the cylinder again.
    ClearSimplifiedSurface(cylinder);
    EXPECT_EQ(cylinder.GetSimplifiedSurfaceType(kind, approximated).GetValue(), 1);
    EXPECT_EQ(kind, 1);
    // A second plane-only query reads that cylinder from the cache.
    EXPECT_EQ(GetSimplifiedPlaneKind(cylinder, kind, approximated).GetValue(), 1);
    EXPECT_EQ(kind, 1);

    EXPECT_NE(GetSimplifiedPlaneKind(MILFace(mdltest::kDeadTag), kind, approximated).GetStatus(), 0);
    EXPECT_EQ(kind, 7);
}

namespace {

// The face of the body whose inner point lies on the plane z = height (model units), or 0.
int FaceAtHeight(int body, double height) {
    for (int f : holefixtures::HoleFixtureFaces(body))
        if (std::fabs(GetFaceInnerPoint(QVFace(f)).z() - height) < 1e-9 && KindOf(f) == 0) return f;
    return 0;
}

std::vector<int> Listed(const QVTagList& list) {
    std::vector<int> items;
    for (int i = 0; i < list.num_entry(); ++i) items.push_back(list[i]);
    return items;
}

}  // namespace

// A face's loop coedges and inner point are found once while the shapes stay: asked again they are
// taken as found, added uniquely to lists that already hold entries; a change of the body (scaled
// in place, every tag kept; a hole deleted and healed) is answered from the changed shapes.
TEST(TopologyAccessors, LoopEdgesAndInnerPointsFollowTheShapes) {
    miltest::StartKernel();
    for (const bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        holefixtures::HoleFixtureOptions options;
        options.nurbs = nurbs;
        const int body = holefixtures::MakeHoleFixture(holefixtures::HoleFixture::HolesBesidePocket, options);
        ASSERT_NE(body, 0);
        const int top = FaceAtHeight(body, 0.020);
        ASSERT_NE(top, 0);
        QVTagList outer, inner;
        GetFaceLoopEdges(QVFace(top), &outer, &inner);
        ASSERT_GT(inner.num_entry(), 0);
        const TopologyAnswerCounts first = GetTopologyAnswerCounts();
        // Into lists holding a stranger and an entry already listed.
        QVTagList outerAgain, innerAgain;
        outerAgain.push(-1);
        outerAgain.push(outer[0]);
        innerAgain.push(inner[inner.num_entry() - 1]);
        GetFaceLoopEdges(QVFace(top), &outerAgain, &innerAgain);
        std::vector<int> expectedOuter{-1};
        for (int c : Listed(outer)) expectedOuter.push_back(c);
        std::vector<int> expectedInner{inner[inner.num_entry() - 1]};
        for (int c : Listed(inner))
            if (c != expectedInner.front()) expectedInner.push_back(c);
        EXPECT_EQ(Listed(outerAgain), expectedOuter);
        EXPECT_EQ(Listed(innerAgain), expectedInner);
        const QVPosition point = GetFaceInnerPoint(QVFace(top));
        EXPECT_EQ(GetFaceInnerPoint(QVFace(top)), point);
        const TopologyAnswerCounts again = GetTopologyAnswerCounts();
        EXPECT_EQ(again.loopsKept, first.loopsKept + 1);
        EXPECT_GE(again.innerPointsKept, first.innerPointsKept + 1);

        // Scaled to twice its size about the origin: the top lies at z = 0.04 now.
        PK_TRANSF_sf_t sf{};
        for (int i = 0; i < 3; ++i) sf.matrix[i][i] = 1.0;
        sf.matrix[3][3] = 0.5;
        PK_TRANSF_t transf = 0;
        ASSERT_EQ(PK_TRANSF_create(&sf, &transf), PK_ERROR_no_errors);
        ASSERT_EQ(PK_BODY_transform(body, transf, 1e-6, nullptr, nullptr, nullptr), PK_ERROR_no_errors);
        EXPECT_NEAR(GetFaceInnerPoint(QVFace(top)).z(), 0.040, 1e-9);

        // The blind hole's faces deleted and healed: the top keeps one inner loop fewer.
        int hole = 0;
        for (int f : holefixtures::HoleFixtureFaces(body)) {
            const QVPosition p = GetFaceInnerPoint(QVFace(f));
            if (KindOf(f) == 1 && std::fabs(std::hypot(p.x() - 0.020, p.y() + 0.014) - 0.006) < 1e-6) hole = f;
        }
        ASSERT_NE(hole, 0);
        std::vector<int> holeFaces{hole};
        for (int f : holefixtures::HoleFixtureFaces(body)) {
            const QVPosition p = GetFaceInnerPoint(QVFace(f));
            if (f != hole && KindOf(f) == 0 && std::hypot(p.x() - 0.020, p.y() + 0.014) < 0.006 && p.z() < 0.039)
                holeFaces.push_back(f);
        }
        QVTagList innerBefore;
        GetFaceLoopEdges(QVFace(top), nullptr, &innerBefore);
        ASSERT_EQ(PK_FACE_delete(static_cast<int>(holeFaces.size()), holeFaces.data(), PK_FACE_heal_yes_c,
                                 PK_LOGICAL_false, PK_LOGICAL_false, nullptr, nullptr, nullptr),
                  PK_ERROR_no_errors);
        const int healedTop = FaceAtHeight(body, 0.040);
        ASSERT_NE(healedTop, 0);
        QVTagList innerAfter;
        GetFaceLoopEdges(QVFace(healedTop), nullptr, &innerAfter);
        EXPECT_LT(innerAfter.num_entry(), innerBefore.num_entry());
        for (int c : Listed(innerAfter)) EXPECT_EQ(QVCoEdge(c).GetFace().GetTag(), healedTop);
        int dead = body;
        PK_ENTITY_delete(1, &dead);
    }
}

namespace {

// The point-on-face answer found the plain way: the edges asked first, then the nearest point.
int PointOnFaceByEdgesFirst(const MDLFace& face, const QVPosition& p, int excludeEdges) {
    if (excludeEdges) {
        AqvLinkList<int> edges;
        face.GetEdges(edges);
        for (int i = 0; i < edges.num_entry(); ++i)
            if (MDLEdge(edges[i]).IsOnEdge(p).GetValue() == 1) return 0;
    }
    const MILResult<QVPosition> closest = face.GetClosestPointOn(p);
    return closest.GetStatus() == MIL_OK && p.distance(closest.GetValue()) < 1e-6 ? 1 : 0;
}

}  // namespace

// A point on a face off its edges is told as the edges-first test tells it, on the top of a plate
// with holes and on its B-surface copy: inside, on a hole's rim, just inside the hole, in the hole,
// beyond the plate, off its plane. Only a point the face's nearest point leaves on the face has the
// edges asked about it.
TEST(TopologyAccessors, PointsOnAFaceOffItsEdgesAskTheEdgesOnlyAboutPointsOnIt) {
    miltest::StartKernel();
    for (const bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        holefixtures::HoleFixtureOptions options;
        options.nurbs = nurbs;
        const int body = holefixtures::MakeHoleFixture(holefixtures::HoleFixture::HolesBesidePocket, options);
        ASSERT_NE(body, 0);
        const int top = FaceAtHeight(body, 0.020);
        ASSERT_NE(top, 0);
        const QVPosition inside = GetFaceInnerPoint(QVFace(top));
        struct Case {
            const char* name;
            QVPosition point;
            int on;       // the answer with the edges excluded
            bool nearby;  // the face's nearest point lies within the tolerance
        } cases[] = {
            {"inside", inside, 1, true},
            {"on the hole's rim", QVPosition(0.013, -0.007, 0.020), 0, true},
            // Within the tolerance of the rim, off the rim edge itself: on the face.
            {"just inside the hole", QVPosition(0.013 - 4e-7, -0.007, 0.020), 1, true},
            {"in the hole", QVPosition(0.010, -0.007, 0.020), 0, false},
            {"beyond the plate", QVPosition(1.0, 1.0, 0.020), 0, false},
            {"above the face", QVPosition(inside.x(), inside.y(), 0.021), 0, false},
        };
        const MDLFace face(top);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            for (const int exclude : {0, 1}) {
                const MDLFace::PointTestCounts before = MDLFace::GetPointTestCounts();
                const MILResult<int> answer = face.IsPointOnFace(c.point, exclude);
                const MDLFace::PointTestCounts after = MDLFace::GetPointTestCounts();
                EXPECT_EQ(answer.GetStatus(), MIL_OK);
                EXPECT_EQ(answer.GetValue(), PointOnFaceByEdgesFirst(face, c.point, exclude)) << exclude;
                if (exclude) {
                    EXPECT_EQ(answer.GetValue(), c.on);
                    // Off the plane of a planar face the plane alone refuses the point.
                    const bool byPlane = !nurbs && std::fabs(c.point.z() - 0.020) > 1e-6;
                    EXPECT_EQ(after.edgeQuestions - before.edgeQuestions, c.nearby ? 1 : 0);
                    EXPECT_EQ(after.refusedByNearest - before.refusedByNearest, c.nearby || byPlane ? 0 : 1);
                } else {
                    EXPECT_EQ(after.edgeQuestions, before.edgeQuestions);
                }
            }
        }
        int dead = body;
        PK_ENTITY_delete(1, &dead);
    }
}
