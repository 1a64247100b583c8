// The pocket parameterizer and the milling-feature computations together on OCCT-made parts and
// their NURBS copies: direction, depth, taper and wall axes of a filleted pocket, a through slot
// and a stepped pocket, and the outline of a section through their walls.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "../modelutil/KernelTagWindow.h"
#include "OcctPocketParts.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgShape.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "parameterizers/QVPocketParameterizer.h"
#include "profiles/ProfileBuilder.h"

namespace {

AQVList<int> PartsTestList(const std::vector<int>& faces) {
    AQVList<int> out;
    for (int f : faces) out.Append(f);
    return out;
}

std::vector<int> PartsTestJoin(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct PartCase {
    const char* name;
    paramtest::OcctPocket (*make)(bool);
    double depth;
    int axisCode;     // CheckPocketWallAxes along the direction
    double section;   // height of a section through the ring of walls (0: no closed ring)
    int ringWalls;    // how many walls the ring has
    double length, width, corner;  // the section's rectangle
};

}  // namespace

TEST(PocketParts, DirectionDepthTaperWallAxesAndSectionOutline) {
    const PartCase cases[] = {
        {"filleted pocket", paramtest::MakeFilletedPocket, 8.0, 2, 16.0, 8, 20.0, 14.0, 3.0},
        {"through slot", paramtest::MakeThroughSlotPart, 10.0, 1, 0.0, 0, 0, 0, 0},
        {"stepped pocket", paramtest::MakeSteppedPocket, 12.0, 1, 17.0, 4, 20.0, 14.0, 0.0},
    };
    for (const PartCase& c : cases) {
        for (bool nurbs : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (nurbs ? ", NURBS copy" : ", analytic"));
            const paramtest::OcctPocket part = c.make(nurbs);
            ASSERT_NE(part.body, 0);
            ASSERT_FALSE(part.floors.empty());
            const std::vector<int> walls = PartsTestJoin(part.walls, part.corners);
            QVUtilPocketFeature record(PartsTestList(walls), AQVList<int>(), PartsTestList(part.floors),
                                       part.top ? PartsTestList({part.top}) : AQVList<int>(), AQVList<int>(),
                                       PartsTestList(part.floorBlends), 0);
            QVPocketParameterizer pp;
            QVUnitVector direction;
            ASSERT_EQ(pp.ComputeMachiningDirection(&record, direction), 1);
            // From the opening down into the material.
            EXPECT_NEAR(direction.z(), -1.0, 1e-6);
            double depth = 0.0;
            QVPosition first, second;
            ASSERT_EQ(pp.ComputeDepth(&record, direction, depth, &first, &second), 1);
            EXPECT_NEAR(depth, c.depth, 1e-4);
            int flag = -1;
            EXPECT_EQ(pp.CheckPocketWallAxes(*record.GetWalls(), &record, direction, &flag), c.axisCode);
            QVPocketTaperInfo taper;
            ASSERT_EQ(pp.ComputeWallTaper(&record, QVVector(direction), &taper), 1);
            EXPECT_EQ(taper.IsUniform(), 1);
            EXPECT_NEAR(taper.GetTaperAngle(), 0.0, 1e-6);
            if (c.section == 0.0) continue;

            // The ring of the (upper) walls cut at the section height: a rectangle with the
            // pocket's corner radius.
            QVUtilPocketFeature upper(PartsTestList(std::vector<int>(walls.begin(), walls.begin() + c.ringWalls)),
                                      AQVList<int>(), PartsTestList(part.floors), AQVList<int>(), AQVList<int>(),
                                      AQVList<int>(), 0);
            AQVList<int> ring;
            ASSERT_EQ(pp.WalkWallLoop(&upper, ring), 1);
            ProfileBuilder builder;
            AQV_Lin_List records;
            builder.FindFacesAtEdgeLoopCorners(ring, *upper.GetWalls(), records);
            CMfgMillingFeatureParameterizer p;
            QVBody sheet;
            AQVOrderedMap<int, int> map;
            const QVBox box = QVBody(part.body).GetBox();
            ASSERT_EQ(p.MakeProfileSheetFromSections(records, box, QVPosition(20, 15, c.section),
                                                     QVUnitVector(0, 0, 1), sheet, map, 0, 0, 0),
                      1);
            ProfileBuilder::DeleteSectionRecords(records);
            EXPECT_EQ(map.GetCount(), c.ringWalls);
            CMfgShape* shape = nullptr;
            p.CreateMfgShapeFromFace(sheet.GetFirstFace(), shape);
            const auto* rectangle = dynamic_cast<const CMfgRectangleShape*>(shape);
            ASSERT_NE(rectangle, nullptr);
            EXPECT_NEAR(std::max(rectangle->GetLength(), rectangle->GetWidth()), c.length, 1e-4);
            EXPECT_NEAR(std::min(rectangle->GetLength(), rectangle->GetWidth()), c.width, 1e-4);
            EXPECT_NEAR(rectangle->GetMinCornerRadius(), c.corner, 1e-4);
            delete shape;
            sheet.DeleteBody();
        }
    }
}

TEST(PocketParts, SteppedPocketFloorsGiveTheirOwnOutlines) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "NURBS copy" : "analytic");
        const paramtest::OcctPocket part = paramtest::MakeSteppedPocket(nurbs);
        ASSERT_EQ(part.floors.size(), 2u);
        ASSERT_EQ(part.walls.size(), 8u);
        CMfgMillingFeatureParameterizer p;
        // The step's floor holds the lower pocket as a hole: its sheet fills it.
        const struct {
            int floor;
            std::vector<int> walls;
            double length, width;
        } ends[] = {
            {part.floors[0], std::vector<int>(part.walls.begin() + 4, part.walls.end()), 10.0, 8.0},
            {part.floors[1], std::vector<int>(part.walls.begin(), part.walls.begin() + 4), 20.0, 14.0},
        };
        for (const auto& end : ends) {
            QVBody sheet;
            AQVOrderedMap<int, int> map;
            ASSERT_EQ(p.MakeProfileSheetFromFace(PartsTestList(end.walls), QVFace(end.floor), sheet, map), 1);
            EXPECT_EQ(sheet.GetFirstFace().GetNumInnerLoops(), 0);
            ASSERT_EQ(map.GetCount(), 4);
            AQVList<int> seen;
            for (int i = 0; i < map.GetCount(); ++i) {
                QVTagList edges;
                sheet.GetAllEdges(edges);
                int wall = 0;
                ASSERT_TRUE(map.Lookup(edges[i], wall));
                EXPECT_TRUE(PartsTestList(end.walls).Find(wall));
                seen.AddUnique(wall);
            }
            EXPECT_EQ(seen.GetCount(), 4);
            CMfgShape* shape = nullptr;
            p.CreateMfgShapeFromFace(sheet.GetFirstFace(), shape);
            const auto* rectangle = dynamic_cast<const CMfgRectangleShape*>(shape);
            ASSERT_NE(rectangle, nullptr);
            EXPECT_NEAR(std::max(rectangle->GetLength(), rectangle->GetWidth()), end.length, 1e-4);
            EXPECT_NEAR(std::min(rectangle->GetLength(), rectangle->GetWidth()), end.width, 1e-4);
            EXPECT_NEAR(rectangle->GetMinCornerRadius(), 0.0, 1e-6);
            delete shape;
            sheet.DeleteBody();
        }
    }
}

// A cylindrical floor measures each wall's tilt against its normal along the edge the two share: a
// wall that leans over the floor against one that stands clear of it is inconsistent, which the
// planar-only test cannot see. Walls that do not meet the floor set no mark.
TEST(PocketParts, WallTiltAgainstACylindricalFloor) {
    struct Case {
        const char* name;
        bool overhang;
        int curved;  // HasConsistentWallTiltOnCurvedFloors
    };
    const Case cases[] = {{"upright walls", false, 1}, {"overhanging right wall", true, 0}};
    for (const Case& c : cases) {
        for (bool nurbs : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (nurbs ? ", NURBS copy" : ", analytic"));
            const paramtest::OcctPocket part = paramtest::MakeRoundBottomGroove(c.overhang, nurbs);
            ASSERT_NE(part.body, 0);
            ASSERT_EQ(part.floors.size(), 1u);
            for (int wall : part.walls) ASSERT_NE(wall, 0);
            const AQVList<int> walls = PartsTestList(part.walls);
            const AQVList<int> floors = PartsTestList(part.floors);
            QVPocketParameterizer pp;
            // Only an exact cylinder counts; a floor whose fitted half-angle is not exactly 0 is
            // passed over like any other curved end.
            QVPosition p;
            double radius = 0.0, half = 1.0;
            QVUnitVector axis;
            ASSERT_TRUE(MILFace(part.floors[0]).GetConeParams(p, radius, half, axis).IsOk());
            EXPECT_NEAR(radius, 10.0, 1e-6);
            EXPECT_EQ(pp.HasConsistentWallTiltOnCurvedFloors(walls, floors), half == 0.0 ? c.curved : 1);
            EXPECT_EQ(pp.HasConsistentWallTilt(walls, floors), 1);
            // The leaning wall alone, or with only the wall that never meets the floor, is consistent.
            EXPECT_EQ(pp.HasConsistentWallTiltOnCurvedFloors(PartsTestList({part.walls[1]}), floors), 1);
            if (c.overhang) {
                const AQVList<int> clear = PartsTestList({part.walls[0], part.walls[2]});
                EXPECT_EQ(pp.HasConsistentWallTiltOnCurvedFloors(clear, floors), 1);
            }
        }
    }
}

// Sections of the filleted pocket's ring of walls by planes oblique to the part's box. A plane that
// crosses every wall gives the closed outline, one edge per wall on its wall; a plane that misses
// the ends of some wall (parallel to its straight edges) gives
// nothing, maps nothing and leaves no entity of its own behind.
TEST(PocketParts, ObliqueSectionsThroughTheWalls) {
    struct Case {
        const char* name;
        QVPosition point;
        QVUnitVector normal;
        int made;
    };
    const Case cases[] = {
        {"tilted across the walls", QVPosition(20, 15, 16), QVUnitVector(0.2, -0.1, 1.0), 1},
        {"tilted the other way", QVPosition(20, 15, 16), QVUnitVector(-0.1, 0.15, 1.0), 1},
        {"upright, along the corner edges", QVPosition(20, 15, 16), QVUnitVector(1.0, 1.0, 0.0), 0},
        {"upright, across two walls", QVPosition(20, 15, 16), QVUnitVector(0.0, 1.0, 0.0), 0},
    };
    for (bool nurbs : {false, true}) {
        const paramtest::OcctPocket part = paramtest::MakeFilletedPocket(nurbs);
        ASSERT_NE(part.body, 0);
        const std::vector<int> walls = PartsTestJoin(part.walls, part.corners);
        QVUtilPocketFeature ringRecord(PartsTestList(walls), AQVList<int>(), PartsTestList(part.floors),
                                       AQVList<int>(), AQVList<int>(), AQVList<int>(), 0);
        QVPocketParameterizer pp;
        AQVList<int> ring;
        ASSERT_EQ(pp.WalkWallLoop(&ringRecord, ring), 1);
        const QVBox box = QVBody(part.body).GetBox();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (nurbs ? ", NURBS copy" : ", analytic"));
            ProfileBuilder builder;
            AQV_Lin_List records;
            builder.FindFacesAtEdgeLoopCorners(ring, *ringRecord.GetWalls(), records);
            ASSERT_EQ(records.num_entry(), 8);
            CMfgMillingFeatureParameterizer p;
            QVBody sheet;
            AQVOrderedMap<int, int> map;
            const int before = modelutiltest::NextTag();
            const int made = p.MakeProfileSheetFromSections(records, box, c.point, c.normal, sheet, map, 0, 0, 0);
            ProfileBuilder::DeleteSectionRecords(records);
            ASSERT_EQ(made, c.made);
            if (!made) {
                EXPECT_TRUE(sheet.IsNull());
                EXPECT_EQ(map.GetCount(), 0);
                EXPECT_TRUE(modelutiltest::LiveEntitiesBetween(before, modelutiltest::NextTag()).empty());
                continue;
            }
            ASSERT_FALSE(sheet.IsNull());
            EXPECT_EQ(sheet.GetNumFaces(), 1);
            QVTagList edges;
            sheet.GetAllEdges(edges);
            ASSERT_EQ(edges.num_entry(), 8);
            AQVList<int> mapped;
            for (int i = 0; i < edges.num_entry(); ++i) {
                int wall = 0;
                ASSERT_TRUE(map.Lookup(edges[i], wall)) << "edge " << i;
                EXPECT_TRUE(PartsTestList(walls).Find(wall)) << "edge " << i;
                EXPECT_LT(QVFace(wall).GetDistanceTo(QVEdge(edges[i]).GetMidPos()), 1e-5) << "edge " << i;
                // Every edge lies in the section plane.
                const QVPosition m = QVEdge(edges[i]).GetMidPos();
                EXPECT_NEAR((m - c.point) % c.normal, 0.0, 1e-6) << "edge " << i;
                mapped.AddUnique(wall);
            }
            EXPECT_EQ(mapped.GetCount(), 8);
            sheet.DeleteBody();
        }
    }
}

// A sample point of a wall undercuts the tool where the wall's normal leans past a right angle to
// it. The walls are sampled over their surfaces' parameter ranges, which on the B-surface copy are
// the faces' own patches. The groove's leaning wall faces down and in, its round floor up, its left
// wall along +x.
TEST(PocketParts, UndercutNormalsOfTheGrooveWalls) {
    struct Case {
        const char* name;
        int face;  // 0 the arc floor, 1 the left wall, 2 the leaning wall
        QVUnitVector tool;
        int undercut;
    };
    const Case cases[] = {
        {"floor, tool up", 0, QVUnitVector(0, 0, 1), 0},   {"floor, tool down", 0, QVUnitVector(0, 0, -1), 1},
        {"floor, tool +x", 0, QVUnitVector(1, 0, 0), 1},   {"floor, tool -x", 0, QVUnitVector(-1, 0, 0), 1},
        {"left wall, +x", 1, QVUnitVector(1, 0, 0), 0},    {"left wall, -x", 1, QVUnitVector(-1, 0, 0), 1},
        {"left wall, up", 1, QVUnitVector(0, 0, 1), 0},    {"leaning wall, up", 2, QVUnitVector(0, 0, 1), 1},
        {"leaning wall, down", 2, QVUnitVector(0, 0, -1), 0}, {"leaning wall, +x", 2, QVUnitVector(1, 0, 0), 1},
        {"leaning wall, -x", 2, QVUnitVector(-1, 0, 0), 0},
    };
    // The analytic faces lie within a part of their surfaces' parameter ranges (a whole turn of the
    // floor's cylinder, the walls' unbounded planes): the samples must come from the faces' own boxes.
    for (const bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const paramtest::OcctPocket part = paramtest::MakeRoundBottomGroove(true, nurbs);
        ASSERT_NE(part.body, 0);
        ASSERT_EQ(part.floors.size(), 1u);
        ASSERT_EQ(part.walls.size(), 3u);
        const int faces[3] = {part.floors[0], part.walls[0], part.walls[1]};
        CMfgMillingFeatureParameterizer p;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_NE(faces[c.face], 0);
            EXPECT_EQ(p.HasUndercutNormalOnFace(c.tool, QVFace(faces[c.face])), c.undercut);
        }
    }
    EXPECT_EQ(CMfgMillingFeatureParameterizer().HasUndercutNormalOnFace(QVUnitVector(0, 0, 1), QVFace()), 0);
}
