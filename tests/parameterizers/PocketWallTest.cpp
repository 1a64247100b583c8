// The walls of a pocket checked against a machining direction, walked once round as a ring, and
// cut by a plane into a section whose edges map back to the walls.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../ffeature/topology/PartBuilder.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "ParameterizerFixtures.h"
#include "featuremodel/ProfileEdgeRecord.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "parameterizers/QVPocketParameterizer.h"
#include "parameterizers/QVUtilPocketFeature.h"
#include "profiles/ProfileBuilder.h"

namespace {

AQVList<int> WallTestList(const std::vector<int>& faces) {
    AQVList<int> out;
    for (int f : faces) out.Append(f);
    return out;
}

std::vector<int> WallTestJoin(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The second list is kept apart from the walls because the axis check treats its faces
// differently. The three remaining lists stay empty and the last int is 0.
QVUtilPocketFeature WallTestRecord(const std::vector<int>& walls, const std::vector<int>& second,
                                   const std::vector<int>& floors) {
    return QVUtilPocketFeature(WallTestList(walls), WallTestList(second), WallTestList(floors), AQVList<int>(),
                               AQVList<int>(), AQVList<int>(), 0);
}

// The unit vector at the angle (degrees) from +y towards +x.
QVUnitVector Tilted(double degrees) {
    // The blind pocket is cut along y, so 0 degrees gives (0, 1, 0), its exact axis, 90 gives +x,
    // across it, and 180 gives -y.
    const double a = degrees * 3.14159265358979 / 180.0;
    return QVUnitVector(std::sin(a), std::cos(a), 0.0);
}

// 1 when the edge lies between the two faces.
int EdgeBetween(int edge, int a, int b) {
    // The two faces may come back in either order, so both pairings count as a match.
    QVFace f, g;
    GetEdgeFaces(QVEdge(edge), f, g);
    return (f.GetTag() == a && g.GetTag() == b) || (f.GetTag() == b && g.GetTag() == a) ? 1 : 0;
}

}  // namespace

// The expected codes are 0 when a curved wall is refused, 1 when no curved wall had to be tested,
// and 2 when curved walls were tested and accepted. The flag becomes 1 only where the acceptance
// is approximate, as in the 3 degree case.
TEST(PocketWallAxes, CurvedWallsAgainstTheDirection) {
    const paramtest::BlindPocketPart sharp = paramtest::MakeBlindPocket(false);
    const paramtest::BlindPocketPart rounded = paramtest::MakeBlindPocket(true);
    ASSERT_EQ(rounded.corners.size(), 4u);
    const std::vector<int> roundedWalls = WallTestJoin(rounded.walls, rounded.corners);
    struct Case {
        const char* name;
        const paramtest::BlindPocketPart* part;
        // The last two cases differ only in this second list. At 90 degrees the corners give code
        // 0, but once they are listed here as well they are left out of the test and the planar
        // walls alone give 1.
        std::vector<int> faces, second, floors;
        double tilt;
        bool withFlag;
        int code, flag;
    };
    const std::vector<Case> cases = {
        {"planar walls only", &sharp, sharp.walls, {}, {sharp.floor}, 0.0, true, 1, 0},
        {"corner axes along the direction", &rounded, roundedWalls, {}, {rounded.floor}, 0.0, true, 2, 0},
        {"axes reversed are parallel too", &rounded, roundedWalls, {}, {rounded.floor}, 180.0, true, 2, 0},
        // tan 3 degrees < 0.1: the box slope accepts the axes, approximately.
        {"3 degrees off, one floor", &rounded, roundedWalls, {}, {rounded.floor}, 3.0, true, 2, 1},
        // tan 8 degrees > 0.1: only the floor-edge test can accept; the cylinders run straight away
        // from their concave edges with the floor.
        {"8 degrees off, one floor", &rounded, roundedWalls, {}, {rounded.floor}, 8.0, true, 2, 0},
        // Without a flag there is no single-floor allowance, but the floor-edge test still runs.
        {"3 degrees off, no flag", &rounded, roundedWalls, {}, {rounded.floor}, 3.0, false, 2, 0},
        // The first floor given is the opening face: its edges with the corners are convex.
        {"edge with the first floor convex", &rounded, roundedWalls, {}, {rounded.top}, 90.0, true, 0, 0},
        {"curved faces of the second list are not tested", &rounded, roundedWalls, rounded.corners,
         {rounded.top}, 90.0, true, 1, 0},
    };
    QVPocketParameterizer pp;
    for (const Case& c : cases) {
        QVUtilPocketFeature record = WallTestRecord(c.faces, c.second, c.floors);
        // Starting from -1, which no case expects, proves that the call writes the flag even when
        // the answer is 0.
        int flag = -1;
        EXPECT_EQ(pp.CheckPocketWallAxes(WallTestList(c.faces), &record, Tilted(c.tilt), c.withFlag ? &flag : nullptr),
                  c.code)
            << c.name;
        if (c.withFlag) {
            EXPECT_EQ(flag, c.flag) << c.name;
        }
    }
    // With no record the check returns 0 before it touches the flag, so the 7 survives. A caller
    // can't rely on the flag being reset on that path.
    int flag = 7;
    EXPECT_EQ(pp.CheckPocketWallAxes(WallTestList(roundedWalls), nullptr, Tilted(0), &flag), 0);
    EXPECT_EQ(flag, 7);
}

TEST(PocketWallAxes, ASphereFailsWithTwoFloorsAndWithOne) {
    const int sphere = miltest::MakeSphereTwin(3.0);
    ASSERT_NE(sphere, 0);
    const paramtest::BlindPocketPart part = paramtest::MakeBlindPocket(false);
    QVPocketParameterizer pp;
    // The number of floors decides whether the approximate allowance is open. A sphere has no axis
    // to compare with the direction, so it must fail either way and leave the flag at 0.
    for (const std::vector<int>& floors : {std::vector<int>{part.floor, part.top}, std::vector<int>{part.floor}}) {
        QVUtilPocketFeature record = WallTestRecord({sphere}, {}, floors);
        int flag = -1;
        EXPECT_EQ(pp.CheckPocketWallAxes(WallTestList({sphere}), &record, QVUnitVector(0, 0, 1), &flag), 0);
        EXPECT_EQ(flag, 0);
    }
}

TEST(PocketWallAxes, SmallHelpers) {
    const paramtest::BlindPocketPart part = paramtest::MakeBlindPocket(true);
    QVUtilPocketFeature one = WallTestRecord(part.walls, {}, {part.floor});
    QVUtilPocketFeature two = WallTestRecord(part.walls, {}, {part.floor, part.top});
    // The flag is set to 5 before each call to show that it is cleared to 0 whether the answer is
    // yes or no. A null flag gives 0 even for a record with one floor.
    int flag = 5;
    EXPECT_EQ(QVPocketParameterizer::HasSingleFloor(&flag, &one), 1);
    EXPECT_EQ(flag, 0);
    flag = 5;
    EXPECT_EQ(QVPocketParameterizer::HasSingleFloor(&flag, &two), 0);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(QVPocketParameterizer::HasSingleFloor(nullptr, &one), 0);
    EXPECT_EQ(QVPocketParameterizer::HasSingleFloor(&flag, nullptr), 0);

    // A corner of radius 2 and height 4: the tolerance is a tenth of its edges' typical size,
    // clamped to [10 x QV_RESABS, 1]; 0 without a direction.
    const QVFace corner(part.corners[0]);
    const double t = QVPocketParameterizer::ComputeFitTolerance(corner, QVUnitVector(0, 1, 0));
    // The lower clamp is 10 x 0.0001 = 0.001. The 1e-12 taken off lets a result sitting exactly on
    // the clamp pass despite rounding.
    EXPECT_GT(t, 10.0 * 0.0001 - 1e-12);
    EXPECT_LE(t, 1.0);
    EXPECT_EQ(QVPocketParameterizer::ComputeFitTolerance(corner, QVUnitVector()), 0.0);
    EXPECT_EQ(QVPocketParameterizer::IsTinyFace(corner), 0);

    const QVBox box = corner.GetBox();
    // The limit lies between these angles: tan 5 degrees = 0.087 is below 0.1 and tan 6 degrees =
    // 0.105 is above it. The sign of the axis doesn't matter, and a null axis is refused.
    EXPECT_EQ(QVPocketParameterizer::IsAxisWithinBoxSlope(QVVector(0, 1, 0), Tilted(5.0), box), 1);
    EXPECT_EQ(QVPocketParameterizer::IsAxisWithinBoxSlope(QVVector(0, -1, 0), Tilted(5.0), box), 1);
    EXPECT_EQ(QVPocketParameterizer::IsAxisWithinBoxSlope(QVVector(0, 1, 0), Tilted(6.0), box), 0);
    EXPECT_EQ(QVPocketParameterizer::IsAxisWithinBoxSlope(QVVector(), Tilted(0.0), box), 0);

    // A planar wall is a vertical plane within about 5.7 degrees.
    const QVFace wall(part.walls[0]);
    // The angle is measured between the direction and the plane itself, so 4 degrees passes while
    // the wall's own normal, 90 degrees away, fails. The curved corner fails even for the exact
    // direction, because only planes qualify.
    EXPECT_EQ(QVPocketParameterizer::IsNearlyVerticalPlane(wall, Tilted(4.0), 0), 1);
    EXPECT_EQ(QVPocketParameterizer::IsNearlyVerticalPlane(wall, QVUnitVector(wall.GetPlaneNormal()), 0), 0);
    EXPECT_EQ(QVPocketParameterizer::IsNearlyVerticalPlane(corner, Tilted(0.0), 0), 0);
}

TEST(WallLoop, WalksTheRingOfWallsInOrder) {
    for (bool roundedCorners : {false, true}) {
        SCOPED_TRACE(roundedCorners ? "rounded" : "sharp");
        const paramtest::BlindPocketPart part = paramtest::MakeBlindPocket(roundedCorners);
        // The planar walls come first and the corners after them, so in the rounded part the list
        // order is not the ring order. The walk has to find each next wall through shared edges.
        const std::vector<int> walls = WallTestJoin(part.walls, part.corners);
        QVUtilPocketFeature record = WallTestRecord(walls, {}, {part.floor});
        QVPocketParameterizer pp;
        AQVList<int> edges;
        // A stale entry shows that the walk empties its output list first. Otherwise the count
        // below would be one too high.
        edges.Append(12345);
        ASSERT_EQ(pp.WalkWallLoop(&record, edges), 1);
        ASSERT_EQ(edges.GetCount(), static_cast<int>(walls.size()));
        // Starting at the first wall, each edge leads to the next wall of the ring and the last
        // one back to the first wall.
        int current = walls[0];
        for (int i = 0; i < edges.GetCount(); ++i) {
            QVFace f, g;
            GetEdgeFaces(QVEdge(edges[i]), f, g);
            ASSERT_TRUE(f.GetTag() == current || g.GetTag() == current) << "edge " << i;
            current = f.GetTag() == current ? g.GetTag() : f.GetTag();
            // Stepping over an edge shared with the floor would make the floor the current face,
            // so this check catches a walk that leaves the ring of walls.
            EXPECT_TRUE(WallTestList(walls).Find(current));
        }
        EXPECT_EQ(current, walls[0]);
    }
}

TEST(WallLoop, AnOpenChainOfWallsStopsAtItsEnd) {
    // The through slot's two walls and its floor: wall, floor, wall, and no way back.
    const topotest::Part slot = topotest::MakeThroughSlot();
    // The floor is given as a wall on purpose, to link the two side walls into a chain of three
    // faces with two shared edges.
    QVUtilPocketFeature record = WallTestRecord({slot.faces[4], slot.faces[3], slot.faces[5]}, {}, {});
    QVPocketParameterizer pp;
    AQVList<int> edges;
    EXPECT_EQ(pp.WalkWallLoop(&record, edges), 0);
    // The edges found before the dead end stay in the list although the walk returned 0, so the
    // return value, not a non-empty list, tells whether the ring closed.
    ASSERT_EQ(edges.GetCount(), 2);
    EXPECT_EQ(EdgeBetween(edges[0], slot.faces[4], slot.faces[3]), 1);
    EXPECT_EQ(EdgeBetween(edges[1], slot.faces[3], slot.faces[5]), 1);
    EXPECT_EQ(pp.WalkWallLoop(nullptr, edges), 0);
    QVUtilPocketFeature empty;
    EXPECT_EQ(pp.WalkWallLoop(&empty, edges), 0);
}

TEST(WallLoop, SectionOfTheWallsMapsEachEdgeToItsWall) {
    const paramtest::BlindPocketPart part = paramtest::MakeBlindPocket(true);
    const std::vector<int> walls = WallTestJoin(part.walls, part.corners);
    QVUtilPocketFeature record = WallTestRecord(walls, {}, {part.floor});
    QVPocketParameterizer pp;
    QVBody body;
    AQVOrderedMap<int, int> map;
    // The pocket is 4 high, so a plane at y = 2 with its normal along y crosses all four walls and
    // all four corners, giving eight edges.
    ASSERT_EQ(pp.SectionWallsByPlane(&record, QVPosition(0, 2, 0), QVVector(0, 1, 0), body, map), 1);
    ASSERT_FALSE(body.IsNull());
    EXPECT_EQ(body.GetNumFaces(), 1);
    QVTagList edges;
    body.GetAllEdges(edges);
    ASSERT_EQ(edges.num_entry(), 8);
    ASSERT_EQ(map.GetCount(), 8);
    AQVList<int> seen;
    for (int i = 0; i < edges.num_entry(); ++i) {
        int wall = 0;
        ASSERT_TRUE(map.Lookup(edges[i], wall));
        ASSERT_NE(wall, 0) << "edge " << i;
        // The midpoint is used because an end point lies on two neighbouring walls and would also
        // pass for the wrong one.
        EXPECT_LT(QVFace(wall).GetDistanceTo(QVEdge(edges[i]).GetMidPos()), 1e-6) << "edge " << i;
        seen.AddUnique(wall);
    }
    // Eight different walls for eight edges means that no wall was given twice and none was left
    // out.
    EXPECT_EQ(seen.GetCount(), 8);
    body.DeleteBody();

    // A plane parallel to two of the walls cannot cut them.
    QVBody missed;
    AQVOrderedMap<int, int> none;
    EXPECT_EQ(pp.SectionWallsByPlane(&record, QVPosition(10, 2, 10), QVVector(0, 0, 1), missed, none), 0);
    EXPECT_EQ(none.GetCount(), 0);
    // A failed section may still leave a body behind, so it is deleted if there is one.
    if (!missed.IsNull()) missed.DeleteBody();
}

TEST(WallLoop, BodyEdgesToRecordFaces) {
    const paramtest::BlindPocketPart part = paramtest::MakeBlindPocket(false);
    QVBody sheet = CreateFaceSheetBody(QVFace(part.floor));
    QVTagList edges;
    sheet.GetAllEdges(edges);
    ASSERT_EQ(edges.num_entry(), 4);
    QVPosition s, e;
    // The end points are taken from the third edge, so a match has to come from comparing
    // positions rather than from taking the first edge.
    ASSERT_EQ(GetEdgeEndPoints(QVEdge(edges[2]), &s, &e), 2);
    AQV_Lin_List records;
    // This record lies far from the sheet, so no edge can match it: the result is 0 and the map
    // stays empty.
    records.add(new ProfileEdgeRecord(part.walls[0], QVPosition(100, 0, 0), QVPosition(101, 0, 0)));
    QVPocketParameterizer pp;
    AQVOrderedMap<int, int> map;
    EXPECT_EQ(pp.MapBodyEdgesToRecordFaces(sheet, records, map), 0);
    EXPECT_EQ(map.GetCount(), 0);
    // A record whose ends are the edge's, in the other order.
    records.add(new ProfileEdgeRecord(part.walls[1], e, s));
    // One matched edge out of four is enough for a result of 1, so success doesn't mean that the
    // map is complete. The far record is still in the list and must not disturb the match.
    EXPECT_EQ(pp.MapBodyEdgesToRecordFaces(sheet, records, map), 1);
    ASSERT_EQ(map.GetCount(), 1);
    int face = 0;
    EXPECT_TRUE(map.Lookup(edges[2], face));
    EXPECT_EQ(face, part.walls[1]);
    EXPECT_EQ(pp.MapBodyEdgesToRecordFaces(QVBody(), records, map), 0);
    // The records were made with new and the list doesn't free them by itself, so they are deleted
    // here, after the last call that reads them.
    ProfileBuilder::DeleteSectionRecords(records);
    sheet.DeleteBody();
}

TEST(ProfileSheets, FromSectionsOfTheWalls) {
    const paramtest::BlindPocketPart part = paramtest::MakeBlindPocket(true);
    const std::vector<int> walls = WallTestJoin(part.walls, part.corners);
    QVUtilPocketFeature record = WallTestRecord(walls, {}, {part.floor});
    QVPocketParameterizer pp;
    AQVList<int> ring;
    ASSERT_EQ(pp.WalkWallLoop(&record, ring), 1);
    ProfileBuilder builder;
    AQV_Lin_List records;
    // Turns the ring's edges into one record per wall, 4 + 4 = 8. The ring must already be closed,
    // which is why the walk is asserted first.
    builder.FindFacesAtEdgeLoopCorners(ring, WallTestList(walls), records);
    ASSERT_EQ(records.num_entry(), 8);
    CMfgMillingFeatureParameterizer p;
    // This is the box of the flat floor alone, not of the whole part, yet the section must still
    // come out complete at y = 3.
    const QVBox box = QVFace(part.floor).GetBox();
    QVBody sheet;
    AQVOrderedMap<int, int> map;
    ASSERT_EQ(p.MakeProfileSheetFromSections(records, box, QVPosition(10, 3, 10), QVUnitVector(0, 1, 0), sheet, map,
                                             0, 0, 0),
              1);
    ASSERT_FALSE(sheet.IsNull());
    EXPECT_EQ(sheet.GetNumFaces(), 1);
    // Confirms that the sheet lies in the cutting plane and not down at the floor whose box was
    // passed in.
    EXPECT_NEAR(sheet.GetBox().low().y(), 3.0, 1e-6);
    QVTagList edges;
    sheet.GetAllEdges(edges);
    ASSERT_EQ(edges.num_entry(), 8);
    for (int i = 0; i < edges.num_entry(); ++i) {
        int wall = 0;
        ASSERT_TRUE(map.Lookup(edges[i], wall));
        EXPECT_TRUE(WallTestList(walls).Find(wall)) << "edge " << i;
        EXPECT_LT(QVFace(wall).GetDistanceTo(QVEdge(edges[i]).GetMidPos()), 1e-6) << "edge " << i;
    }
    sheet.DeleteBody();

    // A null normal makes nothing.
    QVBody none;
    AQVOrderedMap<int, int> noMap;
    // The same records serve a second call, so making a sheet neither consumes nor frees them. The
    // caller deletes them once, at the end.
    EXPECT_EQ(p.MakeProfileSheetFromSections(records, box, QVPosition(10, 3, 10), QVUnitVector(), none, noMap, 0, 0, 0),
              0);
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(noMap.GetCount(), 0);
    ProfileBuilder::DeleteSectionRecords(records);
}
