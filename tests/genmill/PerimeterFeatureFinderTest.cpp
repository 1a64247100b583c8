// The perimeter step on small solids: walls that close round the part become one perimeter
// feature with the outline's length, the walls' depth and smallest concave radius; walls that do
// not close become open-profile features; a wall with a concave step across the direction is left
// out; a direction along which no face lies is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KernelFixtures.h"
#include "ProjectionFixtures.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"
#include "containers/CMfgPtrList.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgPerimeterFeature.h"
#include "featuremodel/QVOutcome.h"
#include "featuremodel/QVSketch.h"
#include "genmill/CMfgPerimeterFeatureFinder.h"
#include "genmill/QVSilhouette.h"
#include "geometry/QVBox.h"
#include "geometry/QVUnitVector.h"
#include "pk/api/pk.h"
#include "pk/api/pk_boolean.h"
#include "pk/api/pk_ops.h"

namespace {

PK_AXIS2_sf_t PerimeterFrame(double x, double y, double z) {
    PK_AXIS2_sf_t frame{};
    frame.location = {{x, y, z}};
    frame.axis = {{0, 0, 1}};
    frame.ref_direction = {{1, 0, 0}};
    return frame;
}

// A block from (x0, y0, z0) to (x1, y1, z1).
PK_BODY_t PerimeterBlock(double x0, double y0, double z0, double x1, double y1, double z1) {
    mdltest::StartKernel();
    const PK_AXIS2_sf_t frame = PerimeterFrame((x0 + x1) / 2, (y0 + y1) / 2, z0);
    PK_BODY_t body = PK_ENTITY_null;
    EXPECT_EQ(PK_BODY_create_solid_block(x1 - x0, y1 - y0, z1 - z0, &frame, &body), PK_ERROR_no_errors);
    return body;
}

void SubtractFromPerimeterPart(PK_BODY_t target, PK_BODY_t tool) {
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    ASSERT_EQ(PK_BODY_subtract_bodies(target, 1, &tool, &n, &bodies), PK_ERROR_no_errors);
    ASSERT_EQ(n, 1);
    PK_MEMORY_free(bodies);
}

// The plate 100 x 60 x 10 less its corner x > 50, y > 30, the inner corner rounded with radius 5.
PK_BODY_t RoundedLPlate() {
    const PK_BODY_t plate = PerimeterBlock(0, 0, 0, 100, 60, 10);
    SubtractFromPerimeterPart(plate, PerimeterBlock(55, 30, -1, 101, 61, 11));
    SubtractFromPerimeterPart(plate, PerimeterBlock(50, 35, -1, 101, 61, 11));
    const PK_AXIS2_sf_t at = PerimeterFrame(55, 35, -1);
    PK_BODY_t cylinder = PK_ENTITY_null;
    EXPECT_EQ(PK_BODY_create_solid_cyl(5.0, 12.0, &at, &cylinder), PK_ERROR_no_errors);
    SubtractFromPerimeterPart(plate, cylinder);
    return plate;
}

// The plate 100 x 60 x 10 whose side at x = 100 is cut off by a slanted plane: three walls along
// the direction, open at that side.
PK_BODY_t SlantedSidePlate() {
    const PK_BODY_t plate = PerimeterBlock(0, 0, 0, 100, 60, 10);
    PK_AXIS2_sf_t frame{};
    frame.location = {{100, 30, -5}};
    frame.axis = {{0.6, 0, 0.8}};
    frame.ref_direction = {{0.8, 0, -0.6}};
    PK_BODY_t wedge = PK_ENTITY_null;
    EXPECT_EQ(PK_BODY_create_solid_block(40, 80, 40, &frame, &wedge), PK_ERROR_no_errors);
    SubtractFromPerimeterPart(plate, wedge);
    return plate;
}

// The plate 100 x 60 x 10 with all eight edges of its top and bottom chamfered 2 x 2. Seen along z the
// outline is the 100 x 60 of the side walls, which is the union of the top and its chamfers: the
// largest planar faces, the top and the bottom, are only 96 x 56.
PK_BODY_t ChamferedPlate() {
    const PK_BODY_t plate = PerimeterBlock(0, 0, 0, 100, 60, 10);
    const double c = std::sqrt(0.5);
    struct Edge {
        double x, y, z;     // a point of the plane through the chamfer's two lines
        double nx, ny, nz;  // the chamfer's outward normal
        double ex, ey, ez;  // the edge's direction
    } edges[] = {
        {50, 1, 9, 0, -c, c, 1, 0, 0},  {50, 59, 9, 0, c, c, 1, 0, 0},  {50, 1, 1, 0, -c, -c, 1, 0, 0},
        {50, 59, 1, 0, c, -c, 1, 0, 0}, {1, 30, 9, -c, 0, c, 0, 1, 0},  {99, 30, 9, c, 0, c, 0, 1, 0},
        {1, 30, 1, -c, 0, -c, 0, 1, 0}, {99, 30, 1, c, 0, -c, 0, 1, 0},
    };
    for (const Edge& e : edges) {
        PK_AXIS2_sf_t frame{};
        frame.location = {{e.x, e.y, e.z}};
        frame.axis = {{e.nx, e.ny, e.nz}};
        frame.ref_direction = {{e.ex, e.ey, e.ez}};
        PK_BODY_t cutter = PK_ENTITY_null;
        EXPECT_EQ(PK_BODY_create_solid_block(300, 300, 50, &frame, &cutter), PK_ERROR_no_errors);
        SubtractFromPerimeterPart(plate, cutter);
    }
    return plate;
}

// The plate 100 x 60 x 10 with a step 5 deep along its side at y = 0: the wall below the step
// meets the step floor along a concave edge across the direction.
PK_BODY_t SteppedPlate() {
    const PK_BODY_t plate = PerimeterBlock(0, 0, 0, 100, 60, 10);
    SubtractFromPerimeterPart(plate, PerimeterBlock(-1, -1, 5, 101, 10, 11));
    return plate;
}

std::vector<CMfgFeature*> PerimeterFeaturesOf(CMfgPtrList& list) {
    std::vector<CMfgFeature*> out;
    for (CMfgPtrList::POSITION pos = list.GetHeadPosition(); pos;)
        out.push_back(static_cast<CMfgFeature*>(list.GetNext(pos)));
    return out;
}

void DeletePerimeterFeatures(CMfgPtrList& list) {
    for (CMfgFeature* f : PerimeterFeaturesOf(list)) delete f;
    list.RemoveAll();
}

TEST(PerimeterFinder, ClosedWallsGiveOnePerimeterFeatureWithTheOutlineMeasures) {
    struct Case {
        const char* name;
        PK_BODY_t (*make)();
        QVUnitVector direction;
        double depth, length, area, radius;
        int walls;
    } cases[] = {
        {"plate 100 x 60 x 10, direction guessed", [] { return PerimeterBlock(0, 0, 0, 100, 60, 10); },
         QVNullUnitVector, 10.0, 320.0, 6000.0, -1.0, 4},
        {"plate, direction given against the guess", [] { return PerimeterBlock(0, 0, 0, 100, 60, 10); },
         QVUnitVector(0, 0, -1), 10.0, 320.0, 6000.0, -1.0, 4},
        {"L plate with a rounded inner corner", RoundedLPlate, QVZAxis, 10.0,
         100 + 60 + 50 + 30 + 45 + 25 + M_PI * 5.0 / 2.0, 6000.0 - 1500.0 + 25.0 - M_PI * 25.0 / 4.0, 5.0, 7},
        {"chamfered plate: the outline is the union of the projected faces", ChamferedPlate, QVZAxis, 6.0, 320.0,
         6000.0, -1.0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QVBody body(c.make());
        CMfgPtrList features;
        CMfgPerimeterFeatureFinder finder;
        EXPECT_EQ(finder.RecognizePerimeterFeatures(body, c.direction, features), 1);
        ASSERT_EQ(features.GetCount(), 1);
        auto* perimeter = dynamic_cast<CMfgPerimeterFeature*>(PerimeterFeaturesOf(features)[0]);
        ASSERT_NE(perimeter, nullptr);
        EXPECT_NEAR(perimeter->GetDepth(), c.depth, 1e-6);
        EXPECT_NEAR(perimeter->GetLength(), c.length, 1e-4);
        EXPECT_NEAR(perimeter->GetArea(), c.area, 1e-3);
        EXPECT_NEAR(perimeter->GetMinConcaveRadius(), c.radius, 1e-6);
        AQVList<int> walls;
        perimeter->GetFaceList(walls);
        EXPECT_EQ(walls.GetCount(), c.walls);
        EXPECT_NE(perimeter->GetProfileBody(), 0);
        DeletePerimeterFeatures(features);
    }
}

TEST(PerimeterFinder, OpenWallsGiveOpenProfileFeaturesWithTheLengthOfTheirTraces) {
    const QVBody body(SlantedSidePlate());
    CMfgPtrList features;
    CMfgPerimeterFeatureFinder finder;
    EXPECT_EQ(finder.RecognizePerimeterFeatures(body, QVZAxis, features), 1);
    ASSERT_EQ(features.GetCount(), 1);
    auto* open = dynamic_cast<CMfgOpenProfileFeature*>(PerimeterFeaturesOf(features)[0]);
    ASSERT_NE(open, nullptr);
    AQVList<int> walls;
    open->GetFaceList(walls);
    EXPECT_EQ(walls.GetCount(), 3);
    EXPECT_NEAR(open->GetDepth(), 10.0, 1e-6);
    // The walls' traces seen along z: the side at y = 0 and the one at y = 60 each run from x = 0
    // to the slant's foot at x = 100 - 20 / 3 (their top edges end earlier, at x = 80, on the same
    // line), and the side at x = 0 runs across the 60.
    EXPECT_NEAR(open->GetLength(), 60.0 + 2.0 * (100.0 - 20.0 / 3.0), 1e-6);
    QVSketch sketch;
    open->GetProfileSketch(sketch);
    EXPECT_GE(sketch.GetEntityCount(), 3);
    DeletePerimeterFeatures(features);
}

// A plane wall seen edge-on traces the segment it covers on the projection sheet, holes and all,
// whatever its edges: a cylinder's end disc and a tube's end ring seen across the axis, whose rims
// all climb along the view; a half disc seen along and across its diameter; and the front of a bar
// notched at its top and its bottom, whose longest level of edges across the view is broken.
TEST(PerimeterFinder, APlaneWallTracesTheSegmentItCovers) {
    struct Case {
        const char* name;
        int (*make)();
        QVUnitVector direction;
        QVUnitVector faceNormal;
        double length;
    } cases[] = {
        {"disc seen across the axis", [] { return gmtest::Cylinder(0, 0, 5, 0, 20); }, QVXAxis, QVZAxis, 10.0},
        {"ring seen across the axis, askew",
         [] { return gmtest::Subtract(gmtest::Cylinder(0, 0, 5, 0, 20), gmtest::Cylinder(0, 0, 2, -1, 21)); },
         QVUnitVector(0.6, 0.8, 0), QVZAxis, 10.0},
        {"half disc seen across its diameter", [] { return gmtest::Sector(0, 0, 5, 0, M_PI); }, QVXAxis, QVZAxis, 5.0},
        {"half disc seen along its diameter", [] { return gmtest::Sector(0, 0, 5, 0, M_PI); }, QVYAxis, QVZAxis, 10.0},
        {"bar notched at top and bottom",
         [] {
             const int bar = gmtest::Subtract(gmtest::Block(0, 0, 0, 30, 10, 10), gmtest::Block(12, -1, -1, 18, 11, 3));
             return gmtest::Subtract(bar, gmtest::Block(5, -1, 8, 8, 11, 11));
         },
         QVZAxis, QVUnitVector(0, -1, 0), 30.0},
    };
    for (const gmtest::Variant& v : gmtest::kVariants) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(v.name) + ", " + c.name);
            const QVBody body(gmtest::MakeVariant(c.make, v));
            ASSERT_FALSE(body.IsNull());
            const QVUnitVector& n = c.faceNormal;
            const double z = n[2] > 0.5 ? body.GetBox().z_range().high() : 5.0;
            const int wall = gmtest::PlaneFace(body.GetTag(), n[0], n[1], n[2], z);
            ASSERT_NE(wall, 0);
            CMfgPerimeterFeatureFinder finder;
            int sheet = 0;
            ASSERT_EQ(finder.MakeProjectionSheet(body, c.direction, sheet), 1);
            AQVList<int> faces, curves;
            faces.Add(wall);
            EXPECT_NEAR(finder.GetProjectedProfileLength(sheet, faces, curves), c.length, 1e-6);
            EXPECT_EQ(curves.GetCount(), 1);
            for (int i = 0; i < curves.GetCount(); ++i) {
                QVCurve curve(curves[i]);
                DeleteCurveEntity(curve);
            }
            int tags[2] = {sheet, body.GetTag()};
            PK_ENTITY_delete(2, tags);
        }
    }
}

TEST(PerimeterFinder, AWallWithAStepAcrossTheDirectionIsLeftOut) {
    const QVBody body(SteppedPlate());
    CMfgPerimeterFeatureFinder finder;
    QVTagList faces;
    body.GetAllFaces(faces);
    // The walls: the faces whose normal is perpendicular to the direction. The riser of the step
    // (normal -y, above z = 5) meets the step floor along a concave edge running across it.
    AQVList<int> walls;
    int riser = 0, below = 0;
    for (int i = 0; i < faces.num_entry(); ++i) {
        const QVFace face(faces[i]);
        const QVUnitVector n = face.GetPlaneNormal();
        if (std::fabs(n[2]) > 1e-9) continue;
        walls.Add(faces[i]);
        if (std::fabs(n[1] + 1.0) < 1e-9) (face.GetBox().z_range().low() > 5.0 - 1e-6 ? riser : below) = faces[i];
    }
    ASSERT_EQ(walls.GetCount(), 5);
    ASSERT_NE(riser, 0);
    ASSERT_NE(below, 0);
    AQVList<int> kept(walls);
    EXPECT_EQ(finder.RemoveConcaveStepFaces(kept, QVZAxis), 1);
    EXPECT_FALSE(kept.Find(riser));
    EXPECT_TRUE(kept.Find(below)) << "its edge with the step floor is convex";
    EXPECT_EQ(kept.GetCount(), 4);
}

TEST(PerimeterFinder, RefusedDirectionsAndFailuresReportTheirStatus) {
    const QVBody block(PerimeterBlock(0, 0, 0, 10, 10, 10));
    CMfgPerimeterFeatureFinder finder;
    CMfgPtrList features;
    QVOutcome status;
    struct Case {
        const char* name;
        QVUnitVector direction;
        const char* entry;
    } cases[] = {
        {"no direction", QVNullUnitVector, "QV_FAILED"},
        {"no face lies along a diagonal", QVUnitVector(1, 1, 1), "QV_INCORRECT_SETUP"},
        {"the walls along z", QVZAxis, "SUCCESS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        finder.RecognizePerimeterAlong(status, block, c.direction, features);
        EXPECT_STREQ(status.GetEntry().name, c.entry);
    }
    EXPECT_EQ(features.GetCount(), 1);
    EXPECT_EQ(finder.RecognizePerimeterFeatures(QVBody(), QVZAxis, features), 0);
    DeletePerimeterFeatures(features);
}

// An attempt is refused as an incorrect setup before anything is projected when no face lies along
// the direction: exactly when the projection along it would set no face aside, for walls that are
// planes, cylinders and B-surfaces alike.
TEST(PerimeterFinder, AnAttemptIsRefusedExactlyWhenTheProjectionSetsNoFaceAside) {
    const double s = std::sqrt(3.0) / 2.0;
    struct Case {
        const char* name;
        int (*make)();
        QVUnitVector direction;
        bool refused;
    } cases[] = {
        {"stepped block along z", gmtest::SteppedBlock, QVZAxis, false},
        {"stepped block along a diagonal", gmtest::SteppedBlock, QVUnitVector(1, 1, 1), true},
        // Only the cylinder lies along the tilted axis; along z no face does.
        {"tilted cylinder along its axis", gmtest::TiltedCylinder, QVUnitVector(0, -s, 0.5), false},
        {"tilted cylinder against its axis", gmtest::TiltedCylinder, QVUnitVector(0, s, -0.5), false},
        {"tilted cylinder along z", gmtest::TiltedCylinder, QVZAxis, true},
        {"tilted cylinder across its axis", gmtest::TiltedCylinder, QVXAxis, false},
    };
    for (const gmtest::Variant& v : gmtest::kVariants) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(v.name) + ", " + c.name);
            const QVBody body(gmtest::MakeVariant(c.make, v));
            ASSERT_FALSE(body.IsNull());
            CMfgPerimeterFeatureFinder finder;
            AQVList<int> setAside;
            QVSilhouette* projected = nullptr;
            finder.ProjectBodyAlong(body, c.direction, setAside, projected);
            delete projected;
            EXPECT_EQ(setAside.GetCount() == 0, c.refused);
            CMfgPtrList features;
            QVOutcome status;
            finder.RecognizePerimeterAlong(status, body, c.direction, features);
            EXPECT_EQ(std::string(status.GetEntry().name) == "QV_INCORRECT_SETUP", c.refused) << status.GetEntry().name;
            if (c.refused) {
                EXPECT_EQ(features.GetCount(), 0);
            }
            DeletePerimeterFeatures(features);
            const int tag = body.GetTag();
            PK_ENTITY_delete(1, &tag);
        }
    }
}

// Faces on the surface of another face, each surface read once: the faces and their order are
// those the pairwise test gives face by face. The plates' tops come in two pieces either side of a
// slot across them, a boss's cylinder in halves (the same surface, kind against kind), the bosses'
// tops on one plane; cones and tori about one axis lie on no surface of another face. The faces
// are looked for among the other faces, and on B-surface copies, whose faces the test compares by
// sampling.
TEST(PerimeterFinder, FacesOnTheSurfaceOfOthersAreThoseThePairwiseTestFinds) {
    mdltest::StartKernel();
    CMfgPerimeterFeatureFinder finder;
    const auto slottedPlate = [](double length) {
        const int plate = gmtest::Block(0, 0, 0, length, 0.6 * length, 10);
        return gmtest::Subtract(plate, gmtest::Block(0.3 * length, -1, 5, 0.5 * length, 0.6 * length + 1, 11));
    };
    const struct {
        const char* name;
        std::function<int()> make;
        int split;  // whether faces of it lie on one surface
    } parts[] = {
        {"slotted plate 40", [&] { return slottedPlate(40); }, 1},
        {"slotted plate 100", [&] { return slottedPlate(100); }, 1},
        {"slotted plate 250", [&] { return slottedPlate(250); }, 1},
        {"boss split by a slot", [] {
             const int plate = gmtest::Unite(gmtest::Block(0, 0, 0, 60, 40, 10), gmtest::Cylinder(30, 20, 8, 10, 20));
             return gmtest::Subtract(plate, gmtest::Block(28, -1, 10, 32, 41, 21));
         }, 1},
        {"plate with round bosses", [] { return gmtest::BossedPlate(); }, 1},
        {"block with a countersunk hole", [] { return gmtest::CountersunkBlock(); }, 0},
        {"block with a rounded hole rim", [] { return gmtest::RimRoundedHoleBlock(); }, 0},
    };
    for (const auto& part : parts) {
        for (const int nurbs : {0, 1}) {
            SCOPED_TRACE(std::string(part.name) + (nurbs ? " on B-surfaces" : ""));
            const int made = part.make();
            ASSERT_NE(made, 0);
            const int body = nurbs ? gmtest::NurbsCopyOf(made) : made;
            ASSERT_NE(body, 0);
            QVTagList tags;
            QVBody(body).GetAllFaces(tags);
            // The halves of the faces against each other, and each face against all the others.
            AQVList<int> all, first, second;
            for (int i = 0; i < tags.num_entry(); ++i) {
                all.Add(tags[i]);
                (i < tags.num_entry() / 2 ? first : second).Add(tags[i]);
            }
            std::vector<std::pair<AQVList<int>, AQVList<int>>> asked{{first, second}, {second, first}};
            for (int i = 0; i < all.GetCount(); ++i) {
                AQVList<int> one, rest(all);
                one.Add(all[i]);
                rest.Remove(all[i]);
                asked.emplace_back(one, rest);
            }
            int found = 0;
            for (const auto& [faces, others] : asked) {
                AQVList<int> expected, actual;
                for (int i = 0; i < faces.GetCount(); ++i)
                    if (finder.IsOnSameSurfaceAsAny(faces[i], others)) expected.Add(faces[i]);
                finder.CollectOnSameSurfaceAsAny(faces, others, actual);
                ASSERT_EQ(actual.GetCount(), expected.GetCount());
                for (int i = 0; i < expected.GetCount(); ++i) EXPECT_EQ(actual[i], expected[i]);
                found += expected.GetCount();
            }
            if (part.split) {
                EXPECT_GE(found, 2) << "the split faces lie on one surface";
            }
            PK_ENTITY_delete(1, &made);
            if (body != made) PK_ENTITY_delete(1, &body);
        }
    }
}

TEST(PerimeterFinder, OutlineAndChainTests) {
    CMfgPerimeterFeatureFinder finder;
    const QVBox box(QVPosition(0, 0, 0), QVPosition(1, 2, 3));
    struct Case {
        QVPosition point;
        double distance;
    } cases[] = {{QVPosition(0.5, 1, 1), 0.0}, {QVPosition(2, 1, 1), 1.0}, {QVPosition(-3, -4, 1.5), 5.0},
                 {QVPosition(1, 2, 3), 0.0}};
    for (const Case& c : cases) EXPECT_NEAR(finder.PointToBoxDistance(c.point, box), c.distance, 1e-12);

    const QVBody block(PerimeterBlock(0, 0, 0, 10, 10, 10));
    QVTagList tags;
    block.GetAllFaces(tags);
    AQVList<int> sides, pair;
    for (int i = 0; i < tags.num_entry(); ++i) {
        const QVUnitVector n = QVFace(tags[i]).GetPlaneNormal();
        if (std::fabs(n[2]) < 1e-9) sides.Add(tags[i]);
    }
    ASSERT_EQ(sides.GetCount(), 4);
    EXPECT_EQ(finder.IsOpenFaceChain(sides), 0) << "a ring of four walls closes";
    AQVList<int> three(sides);
    three.Remove(sides[3]);
    // Of three sides of a block, two meet in a row only when the third lies between them.
    EXPECT_EQ(finder.IsOpenFaceChain(three), 1);
    AQVList<int> one;
    one.Add(sides[0]);
    EXPECT_EQ(finder.IsOpenFaceChain(one), 1) << "a single wall is open";
}

}  // namespace
