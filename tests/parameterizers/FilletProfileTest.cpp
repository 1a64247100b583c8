// End profile sheets cut through the walls of milling features by the fillet profile builder, on
// OCCT-made pockets and their NURBS copies.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "MIL/para/MDL/QVSurface.h"
#include "OcctPocketParts.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "modelutil/TopologyAccessors.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgShape.h"
#include "parameterizers/CMfgFilletProfileBuilder.h"

namespace {

AQVList<int> FilletTestList(const std::vector<int>& faces) {
    AQVList<int> out;
    for (int f : faces) out.Append(f);
    return out;
}

// The filleted pocket as a blind pocket whose walls are its planar walls and its corner fillets;
// the direction points from the opening to the floor.
void FillPocket(CMfgMillingFeature& f, const paramtest::OcctPocket& part) {
    const double d[3] = {0, 0, -1};
    f.SetAxis(d);
    f.SetEndType(1);
    f.SetDraftType(0);
    f.SetMaxDepth(8.0);
    f.SetCSFs(FilletTestList(part.walls));
    f.SetSFFs(FilletTestList(part.corners));
    f.SetCEFs(FilletTestList(part.floors));
    f.SetSEFs(FilletTestList({part.top}));
    f.SetFaceIds5(FilletTestList(part.floors));
    f.SetFaceIds6(FilletTestList({part.top}));
}

// Every sheet edge is mapped to a wall or corner whose surface holds the edge's middle.
void ExpectEdgesOnTheirWalls(int sheet, const AQVOrderedMap<int, int>& map, const AQVList<int>& walls) {
    ASSERT_NE(sheet, 0);
    QVTagList edges;
    QVBody(sheet).GetAllEdges(edges);
    ASSERT_EQ(edges.num_entry(), 8);
    ASSERT_EQ(map.GetCount(), 8);
    AQVList<int> seen;
    for (int i = 0; i < edges.num_entry(); ++i) {
        int wall = 0;
        ASSERT_TRUE(map.Lookup(edges[i], wall)) << "edge " << i;
        ASSERT_TRUE(walls.Find(wall)) << "edge " << i;
        seen.AddUnique(wall);
        // The wall's face reaches from the floor fillet to the top: its distance to the edge's
        // middle is measured across the sheet's plane.
        const QVPosition m = QVEdge(edges[i]).GetMidPos();
        const QVBox box = QVFace(wall).GetBox();
        const QVPosition onWall(m.x(), m.y(), std::min(std::max(m.z(), box.low().z()), box.high().z()));
        EXPECT_LT(QVFace(wall).GetDistanceTo(onWall), 1e-4) << "edge " << i;
    }
    EXPECT_EQ(seen.GetCount(), 8);
}

void ExpectRoundedRectangle(const CMfgShape* shape) {
    const auto* rectangle = dynamic_cast<const CMfgRectangleShape*>(shape);
    ASSERT_NE(rectangle, nullptr);
    EXPECT_NEAR(std::max(rectangle->GetLength(), rectangle->GetWidth()), 20.0, 1e-4);
    EXPECT_NEAR(std::min(rectangle->GetLength(), rectangle->GetWidth()), 14.0, 1e-4);
    EXPECT_NEAR(rectangle->GetMinCornerRadius(), 3.0, 1e-4);
}

}  // namespace

TEST(FilletProfileBuilder, BothEndsOfAFilletedPocket) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "NURBS copy" : "analytic");
        const paramtest::OcctPocket part = paramtest::MakeFilletedPocket(nurbs);
        ASSERT_NE(part.body, 0);
        ASSERT_EQ(part.walls.size(), 4u);
        ASSERT_EQ(part.corners.size(), 4u);
        ASSERT_EQ(part.floors.size(), 1u);
        CMfgPocketFeature feature;
        FillPocket(feature, part);
        CMfgFilletProfileBuilder builder;
        ASSERT_EQ(builder.BuildProfileSheets(&feature), 1);
        AQVList<int> walls = FilletTestList(part.walls);
        walls.AddAll(FilletTestList(part.corners));
        const int bottom = feature.GetBottomProfileSheet(), top = feature.GetTopProfileSheet();
        ASSERT_NE(top, 0);
        EXPECT_NEAR(QVBody(top).GetBox().low().z(), 20.0, 1e-6);
        ExpectRoundedRectangle(feature.GetTopShape());
        // The floor's plane cuts the analytic walls' surfaces; the B-surfaces of the copy end at
        // the floor fillet, above that plane, and give that end no sheet (and the maps, counted
        // by the bottom's segments, are not stored).
        if (nurbs) continue;
        AQVOrderedMap<int, int> bottomMap, topMap;
        feature.GetTopProfile(topMap);
        ExpectEdgesOnTheirWalls(top, topMap, walls);
        ASSERT_NE(bottom, 0);
        EXPECT_NEAR(QVBody(bottom).GetBox().low().z(), 12.0, 1e-6);
        feature.GetBottomProfile(bottomMap);
        ExpectEdgesOnTheirWalls(bottom, bottomMap, walls);
        ExpectRoundedRectangle(feature.GetBottomShape());
    }
}

TEST(FilletProfileBuilder, AZeroDraftMovesTheBottomSheetUpByTheDepth) {
    const paramtest::OcctPocket part = paramtest::MakeFilletedPocket(false);
    ASSERT_NE(part.body, 0);
    CMfgPocketFeature feature;
    FillPocket(feature, part);
    feature.SetDraftType(1);
    feature.SetDraftAngle(0.0);
    CMfgFilletProfileBuilder builder;
    ASSERT_EQ(builder.BuildProfileSheets(&feature), 1);
    const int top = feature.GetTopProfileSheet();
    ASSERT_NE(top, 0);
    // Against the direction (0, 0, -1) by the depth 8: from the floor at z = 12 to z = 20.
    EXPECT_NEAR(QVBody(top).GetBox().low().z(), 20.0, 1e-6);
    AQVOrderedMap<int, int> topMap, bottomMap;
    feature.GetTopProfile(topMap);
    feature.GetBottomProfile(bottomMap);
    AQVList<int> walls = FilletTestList(part.walls);
    walls.AddAll(FilletTestList(part.corners));
    ExpectEdgesOnTheirWalls(top, topMap, walls);
    // Each top edge has the wall of the bottom edge straight below it.
    QVTagList topEdges, bottomEdges;
    QVBody(top).GetAllEdges(topEdges);
    QVBody(feature.GetBottomProfileSheet()).GetAllEdges(bottomEdges);
    for (int i = 0; i < topEdges.num_entry(); ++i) {
        const QVPosition m = QVEdge(topEdges[i]).GetMidPos();
        for (int k = 0; k < bottomEdges.num_entry(); ++k) {
            if (m.distance(QVEdge(bottomEdges[k]).GetMidPos()) > 8.0 + 1e-6) continue;
            int a = 0, b = 0;
            topMap.Lookup(topEdges[i], a);
            bottomMap.Lookup(bottomEdges[k], b);
            EXPECT_EQ(a, b) << "top edge " << i;
        }
    }
}

TEST(FilletProfileBuilder, NoSheetsWithoutTheEndReferencePoints) {
    const paramtest::OcctPocket part = paramtest::MakeFilletedPocket(false);
    ASSERT_NE(part.body, 0);
    AQVList<int> loop;
    CMfgFilletProfileBuilder builder;
    AQVList<int> walls = FilletTestList(part.walls);
    walls.AddAll(FilletTestList(part.corners));
    ASSERT_EQ(builder.OrderWallFaces(walls, loop), 1);
    struct Case {
        const char* name;
        bool fifth, sixth;
        int openSlotWithIslands;
        int result;
    };
    const Case cases[] = {
        {"no FaceIds5 face", false, true, 0, 0},
        {"no FaceIds6 face", true, false, 0, 0},
        {"open slot with islands, no FaceIds6 face", true, false, 1, 1},
    };
    for (const Case& c : cases) {
        CMfgPocketFeature feature;
        FillPocket(feature, part);
        feature.SetFaceIds5(c.fifth ? FilletTestList(part.floors) : AQVList<int>());
        feature.SetFaceIds6(c.sixth ? FilletTestList({part.top}) : AQVList<int>());
        feature.SetOpenSlotWithIslands(c.openSlotWithIslands);
        AQVList<QVProfileSegment*> top, bottom;
        EXPECT_EQ(builder.BuildEndSheets(&feature, loop, top, bottom), c.result) << c.name;
        if (c.result == 0) {
            // Nothing is cut through the origin: the feature keeps no sheet.
            EXPECT_EQ(feature.GetBottomProfileSheet(), 0) << c.name;
            EXPECT_EQ(feature.GetTopProfileSheet(), 0) << c.name;
            EXPECT_EQ(bottom.GetCount(), 0) << c.name;
        } else {
            // Both ends are cut through the floor.
            ASSERT_NE(feature.GetTopProfileSheet(), 0) << c.name;
            EXPECT_NEAR(QVBody(feature.GetTopProfileSheet()).GetBox().low().z(), 12.0, 1e-6) << c.name;
        }
        DeleteQVProfile(top);
        DeleteQVProfile(bottom);
    }
}

TEST(FilletProfileBuilder, ReferencePointsOfABossAreExchanged) {
    const paramtest::OcctPocket part = paramtest::MakeFilletedPocket(false);
    ASSERT_NE(part.body, 0);
    CMfgFilletProfileBuilder builder;
    for (bool boss : {false, true}) {
        CMfgPocketFeature pocket;
        CMfgBossFeature bossFeature;
        CMfgMillingFeature& f = boss ? static_cast<CMfgMillingFeature&>(bossFeature) : pocket;
        FillPocket(f, part);
        QVPosition top(1, 1, 1), bottom(1, 1, 1);
        ASSERT_EQ(builder.GetEndReferencePoints(&f, top, bottom), 1);
        EXPECT_NEAR(top.z(), boss ? 12.0 : 20.0, 1e-6);
        EXPECT_NEAR(bottom.z(), boss ? 20.0 : 12.0, 1e-6);
    }
    QVPosition top(1, 1, 1), bottom(1, 1, 1);
    EXPECT_EQ(builder.GetEndReferencePoints(nullptr, top, bottom), 0);
    EXPECT_EQ(top, QVPosition(1, 1, 1));
}

TEST(FilletProfileBuilder, WallsThatDoNotFormAChainAreNotOrdered) {
    const paramtest::OcctPocket part = paramtest::MakeFilletedPocket(false);
    ASSERT_NE(part.body, 0);
    // Two opposite walls: neither touches the other.
    int a = 0, b = 0;
    for (int w : part.walls) {
        const QVBox box = QVFace(w).GetBox();
        if (std::fabs(box.low().x() - 10.0) < 1e-6 && std::fabs(box.high().x() - 10.0) < 1e-6) a = w;
        if (std::fabs(box.low().x() - 30.0) < 1e-6 && std::fabs(box.high().x() - 30.0) < 1e-6) b = w;
    }
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    CMfgFilletProfileBuilder builder;
    AQVList<int> loop;
    EXPECT_EQ(builder.OrderWallFaces(FilletTestList({a, b}), loop), 0);
    EXPECT_EQ(loop.GetCount(), 1);
    AQVList<int> none;
    EXPECT_EQ(builder.OrderWallFaces(AQVList<int>(), none), 0);
}

// Walls that the plain ordering cannot chain are ordered across fillets: after the wall x = 10 of
// the filleted pocket comes the floor blend along the opposite wall x = 30, which touches it nowhere
// but whose supported fillet's second side, the floor, it borders. A fillet without support enters
// no side face, and the walls stay unordered.
TEST(FilletProfileBuilder, WallsThatMeetOnlyThroughAFilletAreOrderedAcrossIt) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "NURBS copy" : "analytic");
        const paramtest::OcctPocket part = paramtest::MakeFilletedPocket(nurbs);
        ASSERT_NE(part.body, 0);
        ASSERT_EQ(part.floors.size(), 1u);
        int wall = 0, blend = 0;
        for (int w : part.walls) {
            const QVBox box = QVFace(w).GetBox();
            if (std::fabs(box.low().x() - 10.0) < 1e-3 && std::fabs(box.high().x() - 10.0) < 1e-3) wall = w;
        }
        for (int b : part.floorBlends) {
            const QVBox box = QVFace(b).GetBox();
            if (box.low().x() > 28.0 && std::fabs(box.high().x() - 30.0) < 1e-3) blend = b;
        }
        ASSERT_NE(wall, 0);
        ASSERT_NE(blend, 0);
        for (int support : {1, 0}) {
            SCOPED_TRACE(support ? "supported fillet" : "fillet without support");
            CMfgFilletFeature fillet;
            AQVList<int> faces = FilletTestList({blend}), side = FilletTestList(part.floors);
            fillet.SetBlendFaces(faces);
            fillet.SetSideTwoFaces(side);
            fillet.SetSupportFlag(support);
            // No end faces: the ordering alone decides, no sheet is cut.
            CMfgPocketFeature feature;
            const double d[3] = {0, 0, -1};
            feature.SetAxis(d);
            feature.SetCSFs(FilletTestList({wall}));
            CMfgPtrList blends;
            blends.AddTail(&fillet);
            feature.SetBottomFilletFeatures(blends);
            CMfgFilletProfileBuilder builder;
            AQVList<int> plain;
            EXPECT_EQ(builder.OrderWallFaces(FilletTestList({wall, blend}), plain), 0);
            EXPECT_EQ(builder.BuildProfileSheets(&feature), support);
            AQVList<int> around;
            EXPECT_EQ(builder.OrderFacesAround(&feature, FilletTestList({wall, blend}), around, 1), support);
            ASSERT_EQ(around.GetCount(), support ? 2 : 1);
            EXPECT_EQ(around[0], wall);
            if (support) {
                EXPECT_EQ(around[1], blend);
            }
            // Without the fillets the walls are not bridged.
            AQVList<int> direct;
            EXPECT_EQ(builder.OrderFacesAround(&feature, FilletTestList({wall, blend}), direct, 0), 0);
            EXPECT_EQ(feature.GetBottomProfileSheet(), 0);
            EXPECT_EQ(feature.GetTopProfileSheet(), 0);
            feature.SetBottomFilletFeatures(CMfgPtrList());
        }
    }
}

TEST(FilletProfileBuilder, OnlySupportedFilletsGiveASweptSurface) {
    const paramtest::OcctPocket part = paramtest::MakeFilletedPocket(false);
    ASSERT_NE(part.body, 0);
    ASSERT_FALSE(part.floorBlends.empty());
    // A floor blend whose second side is the floor: its edge with the floor swept along the
    // floor's normal.
    for (int support : {0, 1}) {
        CMfgFilletFeature fillet;
        AQVList<int> faces = FilletTestList({part.floorBlends[0]}), side = FilletTestList(part.floors);
        fillet.SetBlendFaces(faces);
        fillet.SetSideTwoFaces(side);
        fillet.SetSupportFlag(support);
        CMfgFilletProfileBuilder builder;
        QVFace s2;
        EXPECT_EQ(builder.GetFilletSideTwoFace(&fillet, s2), support);
        QVSurface surface;
        EXPECT_EQ(builder.SweptSurfaceAtFillet(&fillet, AQVList<int>(), QVUnitVector(0, 0, -1), surface), support);
        EXPECT_EQ(surface.IsNull(), support == 0);
        if (!surface.IsNull()) {
            // The sweep rises from the blend's edge with the floor: a plane above the floor cuts it
            // in one curve of that edge's kind at that height.
            QVSurface plane;
            ASSERT_EQ(QVModelOps().CreatePlane(QVPosition(0, 0, 16), QVVector(0, 0, 1), plane), 1);
            QVTagList surfaces, curves;
            surfaces.push(surface.GetTag());
            ASSERT_EQ(builder.IntersectSurfacesWithPlane(surfaces, plane, AQVList<int>(), AQVList<int>(), curves), 1);
            ASSERT_EQ(curves.num_entry(), 1);
            QVCurve cut(curves[0]);
            const QVCoEdge rim = GetCoEdgeBetweenFaces(QVFace(part.floors[0]), QVFace(part.floorBlends[0]), nullptr);
            EXPECT_EQ(GetCurveKind(cut), GetEdgeCurveKind(rim.GetEdge()));
            QVUnitVector t;
            EXPECT_NEAR(EvalCurveAt(cut, 0.0, &t).z(), 16.0, 1e-6);
            DeleteCurveEntity(cut);
            plane.Delete();
            surface.Delete();
        }

        // Through the pass, only a supported fillet is entered under its first face.
        CMfgPocketFeature feature;
        FillPocket(feature, part);
        CMfgPtrList blends;
        blends.AddTail(&fillet);
        feature.SetBottomFilletFeatures(blends);
        builder.BuildProfileSheets(&feature);
        EXPECT_EQ(builder.FindFillet(QVFace(part.floorBlends[0])) != nullptr, support == 1);
        feature.SetBottomFilletFeatures(CMfgPtrList());
    }
}

// When the walls' surfaces end short of the end plane (B-surfaces stop where their faces do), the
// end is cut through the faces that border the floor: the upper walls of a stepped pocket, whose
// plane surfaces reach the deep floor, give the upper rectangle there; their B-surface copies stop
// at the step, and the lower walls around the deep floor give its own rectangle instead.
TEST(FilletProfileBuilder, AnEndOutOfTheWallsReachIsCutThroughTheFacesNextToTheFloor) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "NURBS copy" : "analytic");
        const paramtest::OcctPocket part = paramtest::MakeSteppedPocket(nurbs);
        ASSERT_NE(part.body, 0);
        ASSERT_EQ(part.floors.size(), 2u);
        ASSERT_EQ(part.walls.size(), 8u);
        const AQVList<int> upper = FilletTestList(std::vector<int>(part.walls.begin(), part.walls.begin() + 4));
        const AQVList<int> lower = FilletTestList(std::vector<int>(part.walls.begin() + 4, part.walls.end()));
        CMfgPocketFeature feature;
        const double d[3] = {0, 0, -1};
        feature.SetAxis(d);
        feature.SetEndType(1);
        feature.SetDraftType(0);
        feature.SetMaxDepth(12.0);
        feature.SetCSFs(upper);
        feature.SetCEFs(FilletTestList({part.floors[0]}));
        feature.SetFaceIds5(FilletTestList({part.floors[0]}));
        CMfgFilletProfileBuilder builder;
        AQVList<int> loop;
        ASSERT_EQ(builder.OrderWallFaces(upper, loop), 1);
        AQVList<QVProfileSegment*> segments;
        const QVBody sheet = builder.BuildEndSheet(&feature, loop, QVPosition(20, 15, 8), segments, QVFace());
        ASSERT_FALSE(sheet.IsNull());
        const QVBox box = sheet.GetBox();
        EXPECT_NEAR(box.low().z(), 8.0, 1e-6);
        EXPECT_NEAR(box.high().z(), 8.0, 1e-6);
        EXPECT_NEAR(box.high().x() - box.low().x(), nurbs ? 10.0 : 20.0, 1e-4);
        EXPECT_NEAR(box.high().y() - box.low().y(), nurbs ? 8.0 : 14.0, 1e-4);
        ASSERT_EQ(segments.GetCount(), 4);
        // Each segment lies under (or on) exactly one of the faces it was cut from.
        const AQVList<int>& walls = nurbs ? lower : upper;
        for (int i = 0; i < segments.GetCount(); ++i) {
            double a[3], b[3];
            segments[i]->GetStartPos(a);
            segments[i]->GetEndPos(b);
            const QVPosition m((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2);
            int on = 0;
            for (int k = 0; k < walls.GetCount(); ++k) {
                const QVBox b = QVFace(walls[k]).GetBox();
                on += m.x() > b.low().x() - 1e-6 && m.x() < b.high().x() + 1e-6 && m.y() > b.low().y() - 1e-6 &&
                      m.y() < b.high().y() + 1e-6;
            }
            EXPECT_EQ(on, 1) << "segment " << i;
        }
        DeleteQVProfile(segments);
        QVBody(sheet).DeleteBody();
    }
}
