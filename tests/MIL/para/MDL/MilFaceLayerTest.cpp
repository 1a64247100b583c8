// The MIL face and surface layers: face typing through the simplified-geometry cache, parameter
// queries, curvature across a direction, loop tests over face types, loop walks and face
// collections.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/CSimGeom.h"
#include "MIL/para/MDL/CSimGeomCache.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILLoop.h"
#include "MIL/para/MDL/MILSurface.h"
#include "MIL/para/MDL/QVFace.h"
#include "MilFixtures.h"
#include "NurbsFaceFixtures.h"
#include "pk/api/pk.h"
#include "pk/store/Store.h"

namespace {

std::string CacheText(int face) {
    char* text = GetFaceSimGeomText(MILEntity(face));
    std::string s = text ? text : "<none>";
    delete[] text;
    return s;
}

int Type(int face, int* fromCache = nullptr) {
    int type = -1, cached = -1;
    MILFace(face).GetSurfaceType(type, cached);
    if (fromCache) *fromCache = cached;
    return type;
}

int SimplifiedType(int face) {
    int type = -1, cached = -1;
    MILFace(face).GetSimplifiedSurfaceType(type, cached);
    return type;
}

std::vector<int> LoopsOf(int face) {
    AqvLinkList<int> loops;
    MILFace(face).GetAllLoops(loops);
    std::vector<int> out;
    for (int i = 0; i < loops.num_entry(); ++i) out.push_back(loops[i]);
    return out;
}

}  // namespace

TEST(MilFaceLayerTest, FreeFormFacesAreTypedThroughTheCache) {
    struct Case {
        const char* what;
        int face;
        int type;
        char code;
    } cases[] = {
        {"plane", miltest::MakePlaneTwin(), MIL_SURFACE_PLANE, '1'},
        {"cylinder", miltest::MakeCylinderTwin(3.0, 5.0), MIL_SURFACE_CONE, '2'},
        {"cone", miltest::MakeConeTwin(2.0, 4.0, 3.0), MIL_SURFACE_CONE, '3'},
        {"sphere", miltest::MakeSphereTwin(4.0), MIL_SURFACE_SPHERE, '5'},
        {"torus", miltest::MakeTorusTwin(6.0, 1.5), MIL_SURFACE_TORUS, '4'},
        {"bumpy", miltest::MakeBumpyTwin(), MIL_SURFACE_OTHER, '0'},
    };
    for (const Case& c : cases) {
        int fromCache = -1;
        EXPECT_EQ(Type(c.face, &fromCache), c.type) << c.what;
        EXPECT_EQ(fromCache, 1) << c.what;
        EXPECT_EQ(CacheText(c.face)[0], c.code) << c.what;
        // A fitted code stands for the recognizer query too.
        if (c.type != MIL_SURFACE_OTHER) {
            EXPECT_EQ(SimplifiedType(c.face), c.type) << c.what;
        }
    }

    // The cylinder's parameters come from the cache.
    const MILFace cylinder(cases[1].face);
    QVPosition position;
    double radius = 0.0, halfAngle = 1.0;
    QVUnitVector axis;
    ASSERT_EQ(cylinder.GetConeParams(position, radius, halfAngle, axis).GetValue(), 1);
    EXPECT_NEAR(radius, 3.0, 1e-6);
    EXPECT_EQ(halfAngle, 0.0);
    EXPECT_EQ(std::abs(parallel(axis, QVVector(0, 0, 1))), 1);
    EXPECT_NEAR(std::hypot(position.x(), position.y()), 0.0, 1e-6);

    // Another type's query answers 3 and leaves its outputs alone.
    const MILFace sphere(cases[3].face);
    QVPosition untouched(1, 2, 3);
    EXPECT_EQ(sphere.GetConeParams(untouched, radius, halfAngle, axis).GetStatus(), MIL_NOT_APPLICABLE);
    EXPECT_TRUE(untouched == QVPosition(1, 2, 3));
    ASSERT_EQ(sphere.GetSphereParams(position, radius).GetValue(), 1);
    EXPECT_NEAR(radius, 4.0, 1e-6);

    // Nothing fits the bumpy patch: the recognizer query drops the "0" and asks again.
    EXPECT_EQ(SimplifiedType(cases[5].face), MIL_SURFACE_OTHER);
    EXPECT_EQ(CacheText(cases[5].face), "100");
    EXPECT_EQ(Type(cases[5].face), MIL_SURFACE_OTHER);
}

TEST(MilFaceLayerTest, RecognizerCodesReadDifferentlyByTheTwoQueries) {
    const int face = miltest::MakeBumpyTwin();
    SetFaceSimGeomText("106 0.0000000000000000 0.0000000000000000 1.0000000000000000 0.1000000000000000",
                       MILEntity(face));
    EXPECT_EQ(Type(face), MIL_SURFACE_OTHER);
    EXPECT_EQ(SimplifiedType(face), MIL_SURFACE_EXTRUSION);
    QVUnitVector direction;
    double taper = 0.0;
    ASSERT_EQ(MILFace(face).GetExtrusionParams(direction, taper).GetValue(), 1);
    EXPECT_TRUE(direction == QVVector(0, 0, 1));
    EXPECT_DOUBLE_EQ(taper, 0.1);

    // The parameters of a given simplified surface by MIL type.
    const CSimGeomToroidalSurface torus(QVPosition(1, 2, 3), QVUnitVector(0, 0, 1), 5.0, 1.0, 1);
    QVPosition position;
    QVUnitVector axis;
    double first = 0, second = 0;
    EXPECT_EQ(MILFace().GetSimplifiedParams(&torus, MIL_SURFACE_TORUS, position, axis, first, second).GetValue(), 1);
    EXPECT_EQ(first, 5.0);
    EXPECT_EQ(second, 1.0);
    EXPECT_EQ(MILFace().GetSimplifiedParams(nullptr, MIL_SURFACE_OTHER, position, axis, first, second).GetValue(), 0);
}

TEST(MilFaceLayerTest, PlaneNormalsFollowTheFaceSense) {
    // The prism's cap at y = 0 uses a plane whose normal points into the body.
    const miltest::Prism prism = miltest::MakeBlockPrism();
    QVPosition position;
    QVUnitVector normal;
    ASSERT_EQ(MILFace(prism.cap0).GetPlaneParams(position, normal).GetValue(), 1);
    EXPECT_TRUE(normal == QVVector(0, -1, 0));
    ASSERT_EQ(MILFace(prism.sides[0]).GetNormalAtPoint(QVPosition(5, 2, 0)).GetStatus(), MIL_OK);
    EXPECT_TRUE(MILFace(prism.sides[0]).GetNormalAtPoint(QVPosition(5, 2, 0)).GetValue() == QVVector(0, 0, -1));

    // A fitted plane used against its surface is reversed the same way, also for the recognizers'
    // plane normal.
    const int twin = miltest::MakePlaneTwin();
    kivu::pk::store::TheSession().Mut<kivu::pk::store::Face>(twin)->positive = false;
    ASSERT_EQ(MILFace(twin).GetPlaneParams(position, normal).GetValue(), 1);
    EXPECT_EQ(parallel(normal, QVVector(0.3, 0.2, -1.0)), 1);
    EXPECT_EQ(parallel(QVFace(twin).GetPlaneNormal(), QVVector(0.3, 0.2, -1.0)), 1);
}

TEST(MilFaceLayerTest, SurfaceCurvatureAcrossADirection) {
    const miltest::Prism prism = miltest::MakeFilletedBlock();
    const MILSurface fillet = MILFace(prism.sides[2]).GetSurface();
    const QVPosition onFillet(8 + std::sqrt(2.0), 1, 8 + std::sqrt(2.0));
    const MILResult<double> alongAxis = fillet.GetCurvatureAcross(onFillet, QVUnitVector(0, 1, 0));
    EXPECT_EQ(alongAxis.GetStatus(), MIL_OK);
    EXPECT_NEAR(std::fabs(alongAxis.GetValue()), 0.5, 1e-9);
    const MILResult<double> around = fillet.GetCurvatureAcross(onFillet, normalise(QVVector(-1, 0, 1)));
    EXPECT_NEAR(around.GetValue(), 0.0, 1e-9);
    EXPECT_EQ(MILSurface(mdltest::kDeadTag).GetCurvatureAcross(onFillet, QVUnitVector(0, 1, 0)).GetStatus(),
              MIL_NOT_AN_ENTITY);
    const MILResult<QVPosition> planePosition = MILFace(prism.cap0).GetSurface().GetPlanePosition();
    EXPECT_EQ(planePosition.GetStatus(), MIL_OK);
    EXPECT_EQ(fillet.GetPlanePosition().GetStatus(), MIL_NOT_APPLICABLE);
    EXPECT_EQ(fillet.IsSenseForward(), 1);
}

TEST(MilFaceLayerTest, OuterLoopsOnPlanesAndCylinders) {
    const int body = mdltest::ReceiveBody("xt/nut.x_t");
    ASSERT_NE(body, 0);
    int ringFaces = 0, sleeves = 0;
    for (int face : miltest::FacesOf(body)) {
        const std::vector<int> loops = LoopsOf(face);
        if (loops.size() != 2) continue;
        std::vector<int> external;
        for (int loop : loops) external.push_back(MILLoop(loop).IsExternal().GetValue());
        if (Type(face) == MIL_SURFACE_PLANE) {
            // A ring face: one outer and one inner circle.
            ++ringFaces;
            EXPECT_EQ(external[0] + external[1], 1);
        } else if (Type(face) == MIL_SURFACE_CONE) {
            // Both boundary circles of a cylinder wind around its axis.
            ++sleeves;
            EXPECT_EQ(external[0], 1);
            EXPECT_EQ(external[1], 1);
            EXPECT_EQ(MILLoop(loops[0]).WindsAroundAxis().GetValue(), 1);
        }
        AqvLinkList<int> edges;
        EXPECT_EQ(MILFace(face).GetOuterLoopEdges(edges).GetValue(), 1);
    }
    EXPECT_GT(ringFaces, 0);
    EXPECT_GT(sleeves, 0);

    // The fillet's loop runs a quarter turn and back: it does not wind around the axis.
    const miltest::Prism prism = miltest::MakeFilletedBlock();
    const MILLoop filletLoop = MILFace(prism.sides[2]).GetFirstLoop();
    EXPECT_EQ(filletLoop.WindsAroundAxis().GetValue(), 0);
    AqvLinkList<int> capEdges;
    EXPECT_EQ(MILFace(prism.cap0).GetOuterLoopEdges(capEdges).GetValue(), 5);
    EXPECT_EQ(MILLoop(LoopsOf(prism.cap0)[0]).GetNextSignificant().GetTag(), 0);
}

TEST(MilFaceLayerTest, LoopWalksAndFaceCollections) {
    const miltest::Prism prism = miltest::MakeBlockPrism();
    const MILLoop cap = MILFace(prism.cap0).GetFirstLoop();
    EXPECT_EQ(cap.IsDegenerate().GetValue(), 0);
    EXPECT_EQ(cap.GetEdgeCount().GetValue(), 4);
    AqvLinkList<int> coedges;
    coedges.push(12345);
    EXPECT_EQ(cap.GetCoEdges(coedges).GetValue(), 4);
    EXPECT_EQ(coedges.num_entry(), 5) << "appended after what the list held";
    AqvLinkList<int> neighbours;
    EXPECT_EQ(cap.GetAdjacentFaces(neighbours).GetValue(), 1);
    EXPECT_EQ(neighbours.num_entry(), 4);
    const MILResult<double> length = cap.GetLength();
    EXPECT_EQ(length.GetStatus(), MIL_OK);
    EXPECT_NEAR(length.GetValue(), 40.0, 1e-9);
    EXPECT_EQ(MILLoop().IsDegenerate().GetValue(), 0);

    // Faces across loops: never the face itself, each neighbour once.
    AqvLinkList<int> loops, across;
    for (int loop : LoopsOf(prism.sides[0])) loops.push(loop);
    loops.push(LoopsOf(prism.sides[0])[0]);
    EXPECT_EQ(MILFace(prism.sides[0]).GetFacesAcrossLoops(loops, across).GetValue(), 4);
    EXPECT_EQ(across.find(prism.sides[0]), 0);

    AqvLinkList<int> all;
    EXPECT_EQ(MILFace(prism.cap1).GetCoEdges(all).GetValue(), 4);

    // A loop of tiny edges has no measurable length.
    const miltest::Prism tiny = miltest::MakePrism(
        {miltest::Line(0, 0), miltest::Line(1.25e-5, 0), miltest::Line(1.25e-5, 1.25e-5), miltest::Line(0, 1.25e-5)},
        1.0, true);
    const MILResult<double> small = MILFace(tiny.cap0).GetFirstLoop().GetLength();
    EXPECT_EQ(small.GetStatus(), MIL_INVALID_INPUT);
    EXPECT_NEAR(small.GetValue(), 5e-5, 1e-12);
}

TEST(MilFaceLayerTest, FaceCoEdgeWalkEndsOnABrokenRing) {
    const miltest::Prism prism = miltest::MakeBlockPrism();
    const int fin = miltest::FinOf(prism.bottomEdges[1], prism.cap0);
    auto& session = kivu::pk::store::TheSession();
    kivu::pk::store::Fin* record = session.Mut<kivu::pk::store::Fin>(fin);
    ASSERT_NE(record, nullptr);
    const kivu::pk::store::Tag forward = record->forward;
    // The next co-edge after the broken one cannot be had: the walk stops instead of spinning.
    record->forward = 0;
    AqvLinkList<int> coedges;
    const MILResult<int> walked = MILFace(prism.cap0).GetCoEdges(coedges);
    session.Mut<kivu::pk::store::Fin>(fin)->forward = forward;
    EXPECT_EQ(walked.GetStatus(), MIL_OK);
    EXPECT_LE(coedges.num_entry(), 4);
    EXPECT_NE(coedges.find(fin), 0);
}

namespace {

// A whole turn of a B-surface cylinder: at points round the turn, on the face and beyond its ends
// (whose nearest face points are on its rims, the seam's ends among them), the face's normal is
// radial with one sense throughout, or there is none; never the normal of some other point.
TEST(MilFaceLayer, NormalOfWholeTurnBSurfaceCylinderIsRadialOrNone) {
    const double radius = 2.0;
    const miltest::NurbsFrame frame = miltest::GetNurbsFrame();
    const QVUnitVector y = normalise(frame.axis * frame.xAxis);
    // The seam at the frame's X axis, and across the axis from it (as exports place it).
    for (double start : {0.0, M_PI + 0.08}) {
        SCOPED_TRACE(testing::Message() << "seam at " << start);
        const int face = miltest::MakeNurbsCylinderTurn(radius, start);
        ASSERT_NE(face, 0);
        int senses[2] = {0, 0};
        for (double angle : {start, start + 1e-9, 0.5 * M_PI, M_PI, 1.5 * M_PI, start + 2.0 * M_PI - 1e-9}) {
            const QVVector radial = std::cos(angle) * frame.xAxis + std::sin(angle) * y;
            for (double height : {-0.5, 0.0, 1.5, 3.0, 3.5}) {
                SCOPED_TRACE(testing::Message() << "angle " << angle << ", height " << height);
                const QVPosition p = frame.origin + radius * radial + height * frame.axis;
                const MILResult<QVUnitVector> normal = MILFace(face).GetNormalAtPoint(p);
                if (normal.GetStatus() != MIL_OK) continue;
                const double along = normal.GetValue() % radial;
                EXPECT_GT(std::fabs(along), 1.0 - 1e-6);
                ++senses[along > 0 ? 0 : 1];
            }
        }
        EXPECT_GT(senses[0] + senses[1], 0);
        EXPECT_TRUE(senses[0] == 0 || senses[1] == 0) << senses[0] << " outward, " << senses[1] << " inward";
    }
}

}  // namespace
