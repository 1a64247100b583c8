// The pocket parameterizer on a 10 x 10 pocket of depth 4 cut into a block from its y = 0 side: the
// machining direction points from the opening into the material (+y), the depth is 4.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "MIL/para/MDL/QVFace.h"
#include "ParameterizerFixtures.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/QVPocketParameterizer.h"
#include "parameterizers/QVUtilPocketFeature.h"

namespace {

AQVList<int> PocketTestList(const std::vector<int>& faces) {
    AQVList<int> out;
    for (int f : faces) out.Append(f);
    return out;
}

std::vector<int> PocketTestJoin(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

QVUtilPocketFeature PocketTestRecord(const std::vector<int>& walls, const std::vector<int>& floors,
                                     const std::vector<int>& ends) {
    return QVUtilPocketFeature(PocketTestList(walls), AQVList<int>(), PocketTestList(floors), PocketTestList(ends),
                               AQVList<int>(), AQVList<int>(), 0);
}

// The co-edges of the outer loops of the faces.
AQVList<int> PocketTestCoEdges(const std::vector<int>& faces) {
    AQVList<int> out;
    for (int f : faces) {
        QVTagList outer;
        GetFaceLoopEdges(QVFace(f), &outer, nullptr);
        for (int i = 0; i < outer.GetCount(); ++i) out.Append(outer[i]);
    }
    return out;
}

}  // namespace

TEST(PocketDirection, PointsFromTheOpeningIntoTheFloorForPlanarAndRoundedWalls) {
    for (bool rounded : {false, true}) {
        SCOPED_TRACE(rounded ? "rounded corners" : "sharp corners");
        const paramtest::BlindPocketPart part = paramtest::MakeBlindPocket(rounded);
        ASSERT_NE(part.floor, 0);
        ASSERT_NE(part.top, 0);
        ASSERT_EQ(part.walls.size(), 4u);
        QVUtilPocketFeature record = PocketTestRecord(PocketTestJoin(part.walls, part.corners), {part.floor}, {part.top});
        QVPocketParameterizer pp;
        QVUnitVector axis;
        // Planar walls alone give code 1; the rounded corners share the y axis and give code 2.
        EXPECT_EQ(pp.ComputeWallAxisDirection(*record.GetWalls(), &record, axis), rounded ? 2 : 1);
        QVUnitVector direction;
        ASSERT_EQ(pp.ComputeMachiningDirection(&record, direction), 1);
        EXPECT_NEAR(direction.x(), 0.0, 1e-9);
        EXPECT_NEAR(direction.y(), 1.0, 1e-9);
        EXPECT_NEAR(direction.z(), 0.0, 1e-9);
    }
}

TEST(PocketDirection, ThroughPocketTakesTheWallEdgesTurnedAgainstTheEndFace) {
    const paramtest::BlindPocketPart part = paramtest::MakeBlindPocket(false);
    // No floor: the direction comes from the vertical wall-to-wall edges, turned against the
    // opening face's outward normal (-y).
    QVUtilPocketFeature record = PocketTestRecord(part.walls, {}, {part.top});
    QVPocketParameterizer pp;
    QVUnitVector direction;
    ASSERT_EQ(pp.ComputeMachiningDirection(&record, direction), 1);
    EXPECT_NEAR(direction.y(), 1.0, 1e-9);
}

TEST(PocketDirection, MissingRecordOrFacesFail) {
    const paramtest::BlindPocketPart part = paramtest::MakeBlindPocket(false);
    QVPocketParameterizer pp;
    QVUnitVector direction(1, 0, 0);
    EXPECT_EQ(pp.ComputeMachiningDirection(nullptr, direction), 0);
    EXPECT_NEAR(direction.x(), 1.0, 1e-12);  // untouched for a null record
    QVUtilPocketFeature noEnds = PocketTestRecord(part.walls, {}, {});
    EXPECT_EQ(pp.ComputeMachiningDirection(&noEnds, direction), 0);
    EXPECT_NEAR(direction.len(), 0.0, 1e-12);
    EXPECT_EQ(pp.ComputeWallAxisDirection(*noEnds.GetWalls(), nullptr, direction), 0);
}

TEST(PocketDirection, FloorsAreParallelOnlyWithTwoParallelPlanes) {
    const paramtest::BlindPocketPart part = paramtest::MakeBlindPocket(false);
    QVPocketParameterizer pp;
    EXPECT_EQ(pp.AreFloorsParallel(PocketTestList({part.floor})), 0);
    EXPECT_EQ(pp.AreFloorsParallel(PocketTestList({part.floor, part.top})), 1);
    EXPECT_EQ(pp.AreFloorsParallel(PocketTestList({part.floor, part.walls[0]})), 0);
}

TEST(PocketDepth, BlindPocketMeasuresFloorToOpeningWithOrderedPoints) {
    const paramtest::BlindPocketPart part = paramtest::MakeBlindPocket(false);
    QVPocketParameterizer pp;
    const QVUnitVector direction(0, 1, 0);
    // The top face is either an end face (parallel-plane measure) or, with a wall among the ends,
    // found by the measure between faces facing the opening.
    const std::vector<std::vector<int>> endSets = {{part.top}, {part.top, part.walls[0]}};
    for (const auto& ends : endSets) {
        SCOPED_TRACE(ends.size());
        QVUtilPocketFeature record = PocketTestRecord(part.walls, {part.floor}, ends);
        double depth = -1.0;
        QVPosition first;
        QVPosition second;
        ASSERT_EQ(pp.ComputeDepth(&record, direction, depth, &first, &second), 1);
        EXPECT_NEAR(depth, 4.0, 1e-9);
        EXPECT_NEAR(first.y(), 0.0, 1e-9);
        EXPECT_NEAR(second.y(), 4.0, 1e-9);
        double bare = -1.0;
        EXPECT_EQ(pp.ComputeDepth(&record, direction, bare, nullptr, nullptr), 1);
        EXPECT_NEAR(bare, depth, 1e-12);
    }
}

TEST(PocketDepth, FailureReportsZeroDepthAndOriginPoints) {
    const paramtest::BlindPocketPart part = paramtest::MakeBlindPocket(false);
    QVPocketParameterizer pp;
    // A floor alone: no end face to measure against and no extent of its own edges along the
    // direction. The edge-set measure starts from the smallest positive double, which must not
    // come back as the depth of a failed computation.
    QVUtilPocketFeature record = PocketTestRecord({}, {part.floor}, {});
    double depth = 99.0;
    QVPosition first(1, 1, 1);
    QVPosition second(2, 2, 2);
    EXPECT_EQ(pp.ComputeDepth(&record, QVUnitVector(0, 1, 0), depth, &first, &second), 0);
    EXPECT_EQ(depth, 0.0);
    EXPECT_NEAR(first.len() + second.len(), 0.0, 1e-12);
    EXPECT_EQ(pp.ComputeDepth(nullptr, QVUnitVector(0, 1, 0), depth, &first, &second), 0);
    EXPECT_EQ(pp.ComputeDepth(&record, QVUnitVector(), depth, nullptr, nullptr), 0);
}

TEST(PocketDepth, EdgeMeasuresReachTheFloorWhenNoPlanePairFits) {
    const paramtest::BlindPocketPart part = paramtest::MakeBlindPocket(false);
    QVPocketParameterizer pp;
    const QVUnitVector direction(0, 1, 0);
    struct Case {
        const char* name;
        std::vector<int> floors;
        std::vector<int> ends;
        bool loopDepth;
    };
    // A wall among the floors breaks the plane measures; without floors the walls' boundary is
    // measured; the loop depth measures floor and opening edges directly.
    const std::vector<Case> cases = {
        {"wall among the floors", {part.floor, part.walls[0]}, {part.top}, false},
        {"through pocket", {}, {part.top}, false},
        {"loop depth", {part.floor}, {part.top}, true},
        {"loop depth without floor", {}, {part.top}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVUtilPocketFeature record = PocketTestRecord(part.walls, c.floors, c.ends);
        double depth = 0.0;
        QVPosition first;
        QVPosition second;
        const int r = c.loopDepth ? pp.ComputeLoopDepth(&record, direction, depth, &first, &second)
                                  : pp.ComputeDepth(&record, direction, depth, &first, &second);
        ASSERT_EQ(r, 1);
        EXPECT_NEAR(depth, 4.0, 1e-9);
        EXPECT_NEAR(first.y(), 0.0, 1e-9);
        EXPECT_NEAR(second.y(), 4.0, 1e-9);
    }
}

TEST(PocketDepth, WallRegionBoundaryNeedsOneConnectedRegion) {
    const paramtest::BlindPocketPart part = paramtest::MakeBlindPocket(false);
    QVPocketParameterizer pp;
    AQVList<int> edges;
    // Two opposite walls share no edge: two regions, no boundary.
    int opposite = 0;
    for (size_t i = 1; i < part.walls.size(); ++i)
        if (GetSharedEdges(QVFace(part.walls[0]), QVFace(part.walls[i])).GetCount() == 0) opposite = part.walls[i];
    ASSERT_NE(opposite, 0);
    EXPECT_EQ(pp.GetRegionBoundaryEdges(PocketTestList({part.walls[0], opposite}), edges).GetCount(), 0);
    // The four walls form a ring: its two boundaries hold the four edges at the top and at the floor.
    EXPECT_EQ(pp.GetRegionBoundaryEdges(PocketTestList(part.walls), edges).GetCount(), 8);
}

TEST(PocketDepth, EdgeExtentBeatsOnlyASmallerDepth) {
    const paramtest::BlindPocketPart part = paramtest::MakeBlindPocket(false);
    QVPocketParameterizer pp;
    const QVUnitVector direction(0, 1, 0);
    const AQVList<int> coedges = PocketTestCoEdges(part.walls);
    double depth = 0.0;
    QVPosition first;
    QVPosition second;
    ASSERT_EQ(pp.ComputeEdgeExtent(coedges, direction, depth, &first, &second), 1);
    EXPECT_NEAR(depth, 4.0, 1e-9);
    EXPECT_LT(first.y(), second.y());
    depth = 10.0;
    EXPECT_EQ(pp.ComputeEdgeExtent(coedges, direction, depth, &first, &second), 0);
    EXPECT_EQ(depth, 10.0);
    EXPECT_NEAR(first.len() + second.len(), 0.0, 1e-12);
    EXPECT_EQ(pp.ComputeEdgeExtent(AQVList<int>(), direction, depth, nullptr, nullptr), 0);
}

TEST(PocketDepth, EdgeSetsMeasureFloorEdgesBeyondOpeningEdges) {
    const paramtest::BlindPocketPart part = paramtest::MakeBlindPocket(false);
    QVPocketParameterizer pp;
    const QVUnitVector direction(0, 1, 0);
    const AQVList<int> floorEdges = PocketTestCoEdges({part.floor});
    const AQVList<int> topEdges = PocketTestCoEdges({part.top});
    double depth = 0.0;
    QVPosition first;
    QVPosition second;
    ASSERT_EQ(pp.ComputeEdgeSetDepth(floorEdges, topEdges, direction, depth, &first, &second), 1);
    EXPECT_NEAR(depth, 4.0, 1e-9);
    EXPECT_NEAR(first.y(), 0.0, 1e-9);
    EXPECT_NEAR(second.y(), 4.0, 1e-9);
    double separation = 0.0;
    ASSERT_EQ(pp.ComputeEdgeSetSeparation(floorEdges, topEdges, direction, separation), 1);
    EXPECT_NEAR(separation, 4.0, 1e-9);
    EXPECT_EQ(pp.ComputeEdgeSetSeparation(AQVList<int>(), topEdges, direction, separation), 0);
}

TEST(PocketTaper, VerticalAndDraftedWallsGiveOneAngle) {
    // The outward normals of drafted pocket walls face the opening, away from the machining
    // direction, so their taper is negative.
    struct Case {
        double degrees;
        double taper;
    };
    for (const Case& c : {Case{0.0, 0.0}, Case{5.0, -0.0872664626}}) {
        SCOPED_TRACE(c.degrees);
        const paramtest::BlindPocketPart part =
            c.degrees == 0.0 ? paramtest::MakeBlindPocket(false) : paramtest::MakeDraftedPocket(c.degrees);
        ASSERT_NE(part.body, 0);
        QVUtilPocketFeature record = PocketTestRecord(part.walls, {part.floor}, {part.top});
        QVPocketParameterizer pp;
        QVPocketTaperInfo taper;
        ASSERT_EQ(pp.ComputeWallTaper(&record, QVVector(0, 1, 0), &taper), 1);
        ASSERT_EQ(taper.GetFaceTaperInfos()->GetCount(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ((*taper.GetFaceTaperInfos())[i]->IsMeasured(), 1);
            EXPECT_NEAR((*taper.GetFaceTaperInfos())[i]->GetTaperAngle(), c.taper, 1e-6);
        }
        EXPECT_EQ(taper.IsUniform(), 1);
        EXPECT_NEAR(taper.GetTaperAngle(), c.taper, 1e-6);
        // The direction and depth stay those of the undrafted pocket.
        QVUnitVector direction;
        ASSERT_EQ(pp.ComputeMachiningDirection(&record, direction), 1);
        EXPECT_NEAR(direction.y(), 1.0, 1e-9);
        double depth = 0.0;
        EXPECT_EQ(pp.ComputeDepth(&record, direction, depth, nullptr, nullptr), 1);
        EXPECT_NEAR(depth, 4.0, 1e-9);
    }
}

TEST(PocketTaper, ConicalTaperFindsTheAxisFromTheWallNormals) {
    const paramtest::BlindPocketPart part = paramtest::MakeDraftedPocket(5.0);
    ASSERT_NE(part.body, 0);
    QVPocketParameterizer pp;
    QVUtilPocketFeature record = PocketTestRecord(part.walls, {part.floor}, {part.top});
    QVPocketTaperInfo taper;
    QVUnitVector direction;
    ASSERT_EQ(pp.ComputeConicalTaper(&record, direction, &taper), 1);
    EXPECT_NEAR(std::fabs(direction.y()), 1.0, 1e-9);
    EXPECT_NEAR(std::fabs(taper.GetTaperAngle()), 0.0872664626, 1e-6);
    EXPECT_EQ(taper.IsUniform(), 1);
    // Two normals span no circle.
    QVUtilPocketFeature two = PocketTestRecord({part.walls[0], part.walls[1]}, {part.floor}, {part.top});
    QVPocketTaperInfo untouched;
    QVUnitVector kept(1, 0, 0);
    EXPECT_EQ(pp.ComputeConicalTaper(&two, kept, &untouched), 0);
    EXPECT_NEAR(kept.x(), 1.0, 1e-12);
    EXPECT_EQ(untouched.IsUniform(), 0);
}

TEST(PocketTaper, UnmeasuredFirstFaceKeepsThePocketNonUniform) {
    const paramtest::BlindPocketPart part = paramtest::MakeBlindPocket(true);
    QVPocketParameterizer pp;
    QVPocketTaperInfo taper;
    // A rounded corner measured across its axis is not measured when it stands alone.
    QVUtilPocketFeature lone = PocketTestRecord({part.corners[0]}, {part.floor}, {part.top});
    ASSERT_EQ(pp.ComputeWallTaper(&lone, QVVector(1, 0, 0), &taper), 1);
    EXPECT_EQ((*taper.GetFaceTaperInfos())[0]->IsMeasured(), 0);
    EXPECT_EQ(taper.IsUniform(), 0);
    EXPECT_EQ(pp.ComputeWallTaper(nullptr, QVVector(0, 1, 0), &taper), 0);
    EXPECT_EQ(pp.ComputeWallTaper(&lone, QVVector(0, 1, 0), nullptr), 0);
}

TEST(PocketRadialDirection, SectorPocketOnAShaftPointsTowardTheAxis) {
    const paramtest::ShaftPocketPart part = paramtest::MakeShaftSectorPocket();
    ASSERT_NE(part.floor, 0);
    ASSERT_EQ(part.sideWalls.size(), 2u);
    ASSERT_EQ(part.endWalls.size(), 2u);
    const double mid = 45.0 * 3.14159265358979 / 180.0;
    const double side = 75.0 * 3.14159265358979 / 180.0;
    struct Case {
        const char* name;
        std::vector<int> walls;
        double angle;  // of the direction's reverse in (x, z), from x toward z
    };
    // The last wall decides: an end wall through the middle of its arcs, a side wall along itself.
    const std::vector<Case> cases = {
        {"end wall last", PocketTestJoin(part.sideWalls, part.endWalls), mid},
        {"side wall last", PocketTestJoin(part.endWalls, part.sideWalls), -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVUtilPocketFeature record = PocketTestRecord(c.walls, {part.floor}, {});
        QVPocketParameterizer pp;
        QVUnitVector direction;
        double largest = 0.0;
        ASSERT_EQ(pp.ComputeRadialDirection(&record, direction, 0, largest), 1);
        EXPECT_NEAR(largest, 4.0, 1e-6);
        EXPECT_NEAR(direction.y(), 0.0, 1e-9);
        if (c.angle >= 0.0) {
            EXPECT_NEAR(direction.x(), -std::cos(c.angle), 1e-6);
            EXPECT_NEAR(direction.z(), -std::sin(c.angle), 1e-6);
        } else {
            // One of the two side walls, whichever the list puts last.
            const double a = std::atan2(-direction.z(), -direction.x());
            EXPECT_TRUE(std::fabs(a - side) < 1e-6 || std::fabs(a - 15.0 * 3.14159265358979 / 180.0) < 1e-6) << a;
        }
    }
}

TEST(PocketRadialDirection, CylindricalWallsOnlyOrNoFloorFail) {
    const paramtest::BlindPocketPart rounded = paramtest::MakeBlindPocket(true);
    const paramtest::ShaftPocketPart part = paramtest::MakeShaftSectorPocket();
    QVPocketParameterizer pp;
    QVUnitVector direction;
    double largest = 0.0;
    QVUtilPocketFeature corners = PocketTestRecord(rounded.corners, {rounded.floor}, {});
    EXPECT_EQ(pp.ComputeRadialDirection(&corners, direction, 0, largest), 0);
    EXPECT_NEAR(direction.len(), 0.0, 1e-12);
    QVUtilPocketFeature noFloor = PocketTestRecord(part.sideWalls, {}, {});
    EXPECT_EQ(pp.ComputeRadialDirection(&noFloor, direction, 0, largest), 0);
    EXPECT_EQ(pp.ComputeRadialDirection(nullptr, direction, 0, largest), 0);
}

TEST(PocketRadialDirection, ChordSumsNeedAPositiveSampleCount) {
    const paramtest::ShaftPocketPart part = paramtest::MakeShaftSectorPocket();
    ASSERT_EQ(part.endWalls.size(), 2u);
    QVPocketParameterizer pp;
    // The outer and inner arcs of an end wall: the inner borders the floor, the outer lies opposite.
    const int inner = GetCoEdgeBetweenFaces(QVFace(part.endWalls[0]), QVFace(part.floor), nullptr).GetTag();
    ASSERT_NE(inner, 0);
    QVTagList outer;
    GetFaceLoopEdges(QVFace(part.endWalls[0]), &outer, nullptr);
    int arc = 0;
    for (int i = 0; i < outer.GetCount(); ++i)
        if (outer[i] != inner && std::fabs(pp.GetArcAngle(outer[i]) - pp.GetArcAngle(inner)) < 1e-9) arc = outer[i];
    ASSERT_NE(arc, 0);
    EXPECT_NEAR(pp.GetArcAngle(inner), 60.0 * 3.14159265358979 / 180.0, 1e-6);
    EXPECT_EQ(pp.AreCoEdgesEquidistant(arc, inner), 1);
    double largest = 0.0;
    EXPECT_NEAR(pp.SumRadialChords(part.floor, 40, arc, inner, largest).len(), 1.0, 1e-9);
    EXPECT_NEAR(largest, 4.0, 1e-6);
    // No samples: no chords and no step to divide out, rather than positions at undefined parameters.
    largest = 0.0;
    EXPECT_NEAR(pp.SumRadialChords(part.floor, 0, arc, inner, largest).len(), 0.0, 1e-12);
    EXPECT_EQ(largest, 0.0);
}
