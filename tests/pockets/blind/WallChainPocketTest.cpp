// Kind-7 pockets built from wall chains: the rim walk's chain on the walls of a step or a slot, its
// extent, side and end faces, swept body and sketch, and the opposite walls across the chain.
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>

#include <algorithm>
#include <cmath>

#include "BlindTestSupport.h"
#include "MilFixtures.h"
#include "PocketFixtures.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "featuremodel/QVSketch.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketPipeline.h"

namespace blindtest {
namespace {

class WallChainPocketTest : public BlindTest {
protected:
    void SetUp() override {
        BlindTest::SetUp();
        ResetMcPocketPipelineState();
        aqv_mcpocket_initialize();
    }
    void TearDown() override {
        aqv_mcpocket_terminate(0);
        ResetMcPocketPipelineState();
        BlindTest::TearDown();
    }
};

// The coedge of the face's outer loop whose middle lies at the position (0 when none).
int CoEdgeOfFaceAt(int face, const QVPosition& p) {
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i)
        if (QVCoEdge(outer[i]).GetMidPos().distance(p) < 1e-6)
            return outer[i];
    return 0;
}

std::vector<int> SortedFaces(const AQVList<int>& list) {
    std::vector<int> v = Items(list);
    std::sort(v.begin(), v.end());
    return v;
}

std::vector<int> SortedFaces(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// The step's cross-section at x = 0 (floor, then wall) is the chain; the one at x = 20 the other
// walk. Walked along +x the step makes one kind-7 pocket 20 long with an L-shaped swept sheet.
TEST_F(WallChainPocketTest, StepOpenOnTwoSidesBecomesAnOpenPocketWithItsSweptBody) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        Reset();
        const Part part = MakeStraightStep(nurbs);
        const int floor = PlanarFace(part, kUp, QVPosition(10, 15, 5));
        const int wall = PlanarFace(part, QVVector(0, 1, 0), QVPosition(10, 10, 7));
        const int start = PlanarFace(part, QVVector(-1, 0, 0), QVPosition(0, 5, 5));
        const int end = PlanarFace(part, QVVector(1, 0, 0), QVPosition(20, 5, 5));
        const int top = PlanarFace(part, kUp, QVPosition(10, 5, 10));
        const int open = PlanarFace(part, QVVector(0, 1, 0), QVPosition(10, 20, 2));
        ASSERT_TRUE(floor && wall && start && end && top && open);
        const AQVList<int> chain =
            Ints({CoEdgeOfFaceAt(floor, QVPosition(0, 15, 5)), CoEdgeOfFaceAt(wall, QVPosition(0, 10, 7.5))});
        const AQVList<int> other =
            Ints({CoEdgeOfFaceAt(floor, QVPosition(20, 15, 5)), CoEdgeOfFaceAt(wall, QVPosition(20, 10, 7.5))});
        ASSERT_EQ(Items(chain).size(), 2u);
        ASSERT_TRUE(chain[0] && chain[1] && other[0] && other[1]);

        McBlindPocketRecognizer recognizer;
        AQVList<QVMcPocketFeature*> features;
        ASSERT_EQ(recognizer.MakeWallChainPocket(chain, chain, other, QVUnitVector(1, 0, 0), features), 1);
        ASSERT_EQ(features.GetCount(), 1);
        QVMcPocketFeature* pocket = features[0];
        EXPECT_EQ(pocket->GetKind(), 7);
        EXPECT_NEAR(pocket->GetAuxValue(), 20.0, 1e-6) << "the extent along the walk";
        EXPECT_EQ(parallel(pocket->GetAxis(), QVVector(1, 0, 0)), 1);
        EXPECT_EQ(SortedFaces(pocket->GetFaceList1()), SortedFaces({floor, wall})) << "the chain's plain faces";
        EXPECT_EQ(Items(pocket->GetFaceList5()), std::vector<int>{start});
        EXPECT_EQ(Items(pocket->GetFaceList6()), std::vector<int>{end});
        EXPECT_EQ(SortedFaces(pocket->GetFaceList3()), SortedFaces({top, open})) << "the end faces";
        EXPECT_EQ(SortedFaces(pocket->GetFaceList9()), SortedFaces({floor, wall, top, open}));
        EXPECT_NEAR(std::fabs(pocket->GetAuxVector2().x() - pocket->GetAuxVector1().x()), 20.0, 1e-6)
            << "the two end positions";

        // The swept body is the step's L-shaped section in an end plane, normal to the walk.
        const int sheet = pocket->GetSheetBodyTag();
        ASSERT_NE(sheet, 0);
        const QVFace section = QVBody(sheet).GetFirstFace();
        ASSERT_FALSE(section.IsNull());
        EXPECT_NE(parallel(section.GetPlaneNormal(), QVVector(1, 0, 0)), 0);
        const double x = GetFaceInteriorPoint(section).x();
        EXPECT_TRUE(std::fabs(x) < 1e-6 || std::fabs(x - 20.0) < 1e-6) << x;
        EXPECT_EQ(pocket->GetEdgeFaceMap().GetCount() > 0, true);
        QVSketch sketch;
        pocket->GetSketch(sketch);
        EXPECT_EQ(sketch.GetEntityCount(), 2) << "one entity per chain coedge";
        for (int i = 0; i < pocket->GetFaceList1().GetCount(); ++i)
            EXPECT_EQ(GetMcPocketFeatureFaceAttrib(pocket->GetFaceList1()[i]) != nullptr, true);
        delete pocket;
    }
}

// Chains that make no pocket: one empty, one on a single planar face, one over planes that all
// face one way, and one without a direction.
TEST_F(WallChainPocketTest, ChainsWithoutAnExtentMakeNoPocket) {
    const Part part = MakeStraightStep(false);
    const int floor = PlanarFace(part, kUp, QVPosition(10, 15, 5));
    const int wall = PlanarFace(part, QVVector(0, 1, 0), QVPosition(10, 10, 7));
    const AQVList<int> section =
        Ints({CoEdgeOfFaceAt(floor, QVPosition(0, 15, 5)), CoEdgeOfFaceAt(wall, QVPosition(0, 10, 7.5))});
    QVTagList floorLoop;
    GetFaceLoopEdges(QVFace(floor), &floorLoop, nullptr);
    AQVList<int> onFloor;
    for (int i = 0; i < floorLoop.num_entry(); ++i)
        onFloor.Add(floorLoop[i]);
    // A block whose top is split into two coplanar faces at y = 10: a chain over both halves runs
    // along no turning wall, though it spans two faces.
    const TopoDS_Shape halves =
        BRepAlgoAPI_Fuse(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 10, 10)).Shape(),
                         BRepPrimAPI_MakeBox(gp_Pnt(0, 10, 0), gp_Pnt(20, 20, 10)).Shape())
            .Shape();
    Part split;
    split.body = pockettest::ToBody(halves, false, false);
    split.faces = miltest::FacesOf(split.body);
    const int near = PlanarFace(split, kUp, QVPosition(10, 5, 10));
    const int far = PlanarFace(split, kUp, QVPosition(10, 15, 10));
    ASSERT_TRUE(near && far && near != far);
    const AQVList<int> levels =
        Ints({CoEdgeOfFaceAt(near, QVPosition(0, 5, 10)), CoEdgeOfFaceAt(far, QVPosition(0, 15, 10))});
    ASSERT_TRUE(levels[0] && levels[1]);
    struct Case {
        const char* name;
        AQVList<int> chain;
        QVUnitVector direction;
    } cases[] = {{"empty chain", AQVList<int>(), QVUnitVector(1, 0, 0)},
                 {"one planar face", onFloor, QVUnitVector(1, 0, 0)},
                 {"coplanar faces facing one way", levels, QVUnitVector(1, 0, 0)},
                 {"no direction", section, QVUnitVector()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        McBlindPocketRecognizer recognizer;
        AQVList<QVMcPocketFeature*> features;
        EXPECT_EQ(recognizer.MakeWallChainPocket(c.chain, c.chain, section, c.direction, features), 0);
        EXPECT_EQ(features.GetCount(), 0);
        EXPECT_EQ(GetMcPocketFeatureFaceAttrib(floor), nullptr);
    }
}

// The slot through the block, open on one side, is reached by the rim walk over its three walls:
// one kind-7 pocket as deep as the block, swept from its U-shaped section.
TEST_F(WallChainPocketTest, RimWalkOverASlotOpenOnOneSideMakesAnOpenPocket) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        Reset();
        const Part part = MakeOpenSlot(nurbs);
        const std::vector<int> walls = {PlanarFace(part, QVVector(0, 1, 0), QVPosition(10, 5, 5)),
                                        PlanarFace(part, QVVector(-1, 0, 0), QVPosition(15, 10, 5)),
                                        PlanarFace(part, QVVector(1, 0, 0), QVPosition(5, 10, 5))};
        const int top = PlanarFace(part, kUp, QVPosition(2, 10, 10));
        const int bottom = PlanarFace(part, -kUp, QVPosition(2, 10, 0));
        McBlindPocketRecognizer recognizer;
        AQVList<QVMcPocketFeature*> features;
        EXPECT_EQ(recognizer.FindWallChainPockets(Ints(part.faces), features), 0);
        ASSERT_EQ(features.GetCount(), 1);
        QVMcPocketFeature* pocket = features[0];
        EXPECT_EQ(pocket->GetKind(), 7);
        EXPECT_NEAR(pocket->GetAuxValue(), 10.0, 1e-6);
        EXPECT_NE(parallel(pocket->GetAxis(), kUp), 0);
        EXPECT_EQ(SortedFaces(pocket->GetFaceList1()), SortedFaces(walls));
        std::vector<int> sides = Items(pocket->GetFaceList5());
        const std::vector<int> more = Items(pocket->GetFaceList6());
        sides.insert(sides.end(), more.begin(), more.end());
        EXPECT_EQ(SortedFaces(sides), SortedFaces({top, bottom})) << "the faces at the two ends of the walls";
        EXPECT_EQ(pocket->GetFaceList3().GetCount(), 2) << "the two faces beside the open side";
        ASSERT_NE(pocket->GetSheetBodyTag(), 0);
        const QVFace section = QVBody(pocket->GetSheetBodyTag()).GetFirstFace();
        EXPECT_NE(parallel(section.GetPlaneNormal(), kUp), 0);
        QVSketch sketch;
        pocket->GetSketch(sketch);
        EXPECT_EQ(sketch.GetEntityCount(), 3);
        // The walls now belong to the pocket: a second pass makes nothing more.
        AQVList<QVMcPocketFeature*> again;
        recognizer.FindWallChainPockets(Ints(part.faces), again);
        EXPECT_EQ(again.GetCount(), 0);
        delete pocket;
    }
}

// The sketch moves along the direction onto the plane through the position, measured from the
// first entity start that is not the origin; a start computed at the origin counts as the origin.
TEST_F(WallChainPocketTest, SketchMovesOntoTheWallPlane) {
    McBlindPocketRecognizer recognizer;
    QVSketch sketch;
    QVSketch moved;
    EXPECT_EQ(recognizer.MoveSketchToPlane(sketch, QVVector(0, 0, 1), QVPosition(0, 0, 3), moved), 0);
    sketch.AddEntity(new QVSketchLine(QVPosition(1e-12, -1e-13, 0), QVPosition(4, 0, 0)));
    EXPECT_EQ(recognizer.MoveSketchToPlane(sketch, QVVector(0, 0, 1), QVPosition(0, 0, 3), moved), 0)
        << "only a start at the origin";
    sketch.AddEntity(new QVSketchLine(QVPosition(4, 0, 1), QVPosition(4, 4, 1)));
    ASSERT_EQ(recognizer.MoveSketchToPlane(sketch, QVVector(0, 0, -1), QVPosition(7, 7, 3), moved), 1);
    AQVList<QVSketchEntity*> entities;
    moved.GetEntities(entities);
    ASSERT_EQ(entities.GetCount(), 2);
    QVPosition a, b;
    static_cast<QVSketchLine*>(entities[1])->GetEnds(a, b);
    EXPECT_NEAR(a.z(), 3.0, 1e-12) << "the second line's start lies in the plane";
    EXPECT_NEAR(a.x(), 4.0, 1e-12) << "only the component along the direction changes";
    static_cast<QVSketchLine*>(entities[0])->GetEnds(a, b);
    EXPECT_NEAR(b.z(), 2.0, 1e-12);
}

// The body and sketch follow the against-axis wall only when it lies apart from the chain's
// second end position; only the component along the axis changes.
TEST_F(WallChainPocketTest, BodyAndSketchAlignToTheSecondWall) {
    const Part part = MakeStraightStep(false);
    const int floor = PlanarFace(part, kUp, QVPosition(10, 15, 5));
    const AQVList<int> loop = [&] {
        QVTagList outer;
        GetFaceLoopEdges(QVFace(floor), &outer, nullptr);
        AQVList<int> out;
        for (int i = 0; i < outer.num_entry(); ++i)
            out.Add(outer[i]);
        return out;
    }();
    McBlindPocketRecognizer recognizer;
    McPocketRecord record;
    record.Axis = QVUnitVector(0, 0, 1);
    record.ProfileEnd = QVPosition(0, 0, 5);
    McPocketRecognitionContext context;
    McPocketBoundarySegments segments;
    context.BuildBoundarySegments(loop, QVPosition(0, 0, 5), record.Axis, segments, 0);
    QVBody body = recognizer.MakeProfileSheet(segments, record.Axis);
    QVSketch sketch;
    context.BoundarySegmentsToSketch(segments, sketch);
    context.FreeBoundarySegments(segments);
    ASSERT_FALSE(body.IsNull());
    ASSERT_GT(sketch.GetEntityCount(), 0);
    const double before = GetFaceInteriorPoint(body.GetFirstFace()).z();

    McWallPairRecord walls;
    walls.Position2 = QVPosition(0, 0, 5 + 0.5 * QV_RESABS);
    recognizer.AlignToWallPlane(record, walls, body, sketch);
    EXPECT_NEAR(GetFaceInteriorPoint(body.GetFirstFace()).z(), before, 1e-12) << "the wall at the end position";

    walls.Position2 = QVPosition(3, 3, 2);
    const QVPosition inner = GetFaceInteriorPoint(body.GetFirstFace());
    recognizer.AlignToWallPlane(record, walls, body, sketch);
    const QVPosition after = GetFaceInteriorPoint(body.GetFirstFace());
    EXPECT_NEAR(after.z(), 2.0, 1e-9);
    EXPECT_NEAR(after.x(), inner.x(), 1e-9);
    EXPECT_NEAR(after.y(), inner.y(), 1e-9);
    AQVList<QVSketchEntity*> entities;
    sketch.GetEntities(entities);
    ASSERT_GT(entities.GetCount(), 0);
    EXPECT_NEAR(entities[0]->GetStartPos().z(), 2.0, 1e-9);
    body.DeleteBody();
    free_pocket_recognition_context(&context);
}

// The slot's rim rounded at the top: the fillets along the top walk are the blends along one of
// the opposite walls, the record takes the walls' width and positions, and the swept section lies
// in the plane of the second wall position.
TEST_F(WallChainPocketTest, BlendsAlongAWalkGiveTheOppositeWalls) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        Reset();
        const Part part = MakeOpenSlotRoundedRim(nurbs);
        ASSERT_EQ(CurvedFaces(part).size(), 3u);
        const int top = PlanarFace(part, kUp, QVPosition(2, 10, 10));
        const int bottom = PlanarFace(part, -kUp, QVPosition(2, 10, 0));
        McBlindPocketRecognizer recognizer;
        AQVList<QVMcPocketFeature*> features;
        recognizer.FindWallChainPockets(Ints(part.faces), features);
        ASSERT_EQ(features.GetCount(), 1);
        QVMcPocketFeature* pocket = features[0];
        EXPECT_EQ(pocket->GetKind(), 7);
        EXPECT_EQ(pocket->GetTopBlends().GetCount() + pocket->GetBottomBlends().GetCount(), 3)
            << "the three rim fillets run along one wall walk";
        EXPECT_TRUE(pocket->GetTopBlends().GetCount() == 0 || pocket->GetBottomBlends().GetCount() == 0);
        EXPECT_NEAR(pocket->GetAuxValue(), 10.0, 1e-6) << "the width between the walls";
        std::vector<int> walls = Items(pocket->GetFaceList5());
        const std::vector<int> more = Items(pocket->GetFaceList6());
        walls.insert(walls.end(), more.begin(), more.end());
        EXPECT_EQ(SortedFaces(walls), SortedFaces({top, bottom}));
        const QVVector first = pocket->GetAuxVector2();
        const QVVector second = pocket->GetAuxVector1();
        EXPECT_NEAR(std::fabs(first.z() - second.z()), 10.0, 1e-6);
        ASSERT_NE(pocket->GetSheetBodyTag(), 0);
        const QVPosition section = GetFaceInteriorPoint(QVBody(pocket->GetSheetBodyTag()).GetFirstFace());
        EXPECT_NEAR(section.z(), second.z(), 1e-6) << "the section lies on the second wall";
        EXPECT_EQ(pocket->GetEdgeFaceMap().GetCount(), 3) << "only the profile's own edges are mapped";
        delete pocket;
    }
}

// The swept section faces the reversed axis when its computed normal runs with it within the
// angular tolerance: a face turned by a millionth of a radian still does, though its normal's dot
// product with the axis is not exactly 1.
TEST_F(WallChainPocketTest, SectionFacingTheAxisWithinTheAngularTolerance) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        struct Case {
            double angle;
            int along, against;
        } cases[] = {{0.0, 1, 0}, {1e-6, 1, 0}, {0.1, 0, 0}};
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "turned by " << c.angle);
            const Part block = MakeTiltedBlock(c.angle, nurbs);
            const QVVector up(0, -std::sin(c.angle), std::cos(c.angle));
            int face = 0;
            for (int f : block.faces)
                if (GetFaceSurfaceKind(QVFace(f)) == 0 && parallel(QVFace(f).GetPlaneNormal(), up) == 1)
                    face = f;
            ASSERT_NE(face, 0);
            QVBody sheet = CreateFaceSheetBody(QVFace(face));
            ASSERT_FALSE(sheet.IsNull());
            if (c.angle == 1e-6) {
                EXPECT_NE(sheet.GetFirstFace().GetPlaneNormal() % QVVector(0, 0, 1), 1.0);
            }
            EXPECT_EQ(IsFirstFaceNormalAlong(sheet, QVUnitVector(0, 0, 1)), c.along);
            EXPECT_EQ(IsFirstFaceNormalAlong(sheet, QVUnitVector(0, 0, -1)), c.against);
            sheet.DeleteBody();
        }
    }
    EXPECT_EQ(IsFirstFaceNormalAlong(QVBody(), QVUnitVector(0, 0, 1)), 0);
}

// Three walls of the closed pocket as a chain: the fourth wall lies across the first one's
// four-sided face, opposite its corner with the chain, and borders both end walls; it joins the
// walls once, and not at all when end faces are known or the chain has one face.
TEST_F(WallChainPocketTest, CrossFaceOfAChainOfWalls) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakePart(Shape::Sharp, nurbs);
        const std::vector<int> w = PocketWalls(part); // y = 5, x = 15, y = 15, x = 5
        McPocketRecord record;
        record.Faces9 = Ints({w[0], w[1], w[2]});
        AddChainCrossFace(record);
        EXPECT_EQ(Items(record.Faces9), (std::vector<int>{w[0], w[1], w[2], w[3]}));
        EXPECT_EQ(Items(record.WallFaces), std::vector<int>{w[3]});
        AddChainCrossFace(record);
        EXPECT_EQ(record.WallFaces.GetCount(), 1) << "added once";

        McPocketRecord ended;
        ended.Faces9 = Ints({w[0], w[1], w[2]});
        ended.Faces3 = Ints({w[3]});
        AddChainCrossFace(ended);
        AddChainEndFaces(ended);
        EXPECT_EQ(ended.Faces9.GetCount(), 3);
        EXPECT_EQ(ended.WallFaces.GetCount(), 0);
        McPocketRecord single;
        single.Faces9 = Ints({w[0]});
        AddChainCrossFace(single);
        EXPECT_EQ(single.Faces9.GetCount(), 1);
    }
}

// A profile map of straight segments through the points (x, 0, z), keyed by made-up coedge tags.
struct LineProfile {
    explicit LineProfile(const std::vector<QVPosition>& points) {
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            QVCurve line = TheModelOps().CreateLine(points[i], points[i + 1]);
            const double a[3] = {points[i].x(), points[i].y(), points[i].z()};
            const double b[3] = {points[i + 1].x(), points[i + 1].y(), points[i + 1].z()};
            segments.push_back(new QVProfileSegment(line.GetTag(), a, b, 0));
            DeleteCurveEntity(line);
            map.SetAt(static_cast<int>(1000000 + i), segments.back());
        }
    }
    ~LineProfile() {
        for (QVProfileSegment* segment : segments)
            delete segment;
    }
    AQVOrderedMap<int, void*> map;
    std::vector<QVProfileSegment*> segments;
};

// The swept sheet of a chain is bounded by the profile's curves closed by a line from the last end
// to the first start: an open U gives the square it closes. When that closing line crosses the
// outline (a J whose hook ends beside its far side), the builder still gives the section a sheet.
TEST_F(WallChainPocketTest, ProfileSheetsOfOpenOutlines) {
    // Free curves live in the session's partition, which a part brings in.
    ASSERT_NE(MakeStraightStep(false).body, 0);
    McBlindPocketRecognizer recognizer;
    {
        LineProfile u({QVPosition(0, 0, 10), QVPosition(0, 0, 0), QVPosition(10, 0, 0), QVPosition(10, 0, 10)});
        QVBody sheet = recognizer.MakeProfileSheet(u.map, QVUnitVector(0, 1, 0));
        ASSERT_FALSE(sheet.IsNull());
        EXPECT_NEAR(sheet.GetFirstFace().GetArea(), 100.0, 1e-6);
        sheet.DeleteBody();
    }
    {
        LineProfile j({QVPosition(0, 0, 10), QVPosition(0, 0, 0), QVPosition(10, 0, 0), QVPosition(10, 0, 20),
                       QVPosition(12, 0, 21)});
        std::vector<int> tags;
        std::vector<double> coords;
        int count = 0;
        EXPECT_EQ(GetProfileCurvesFromSegments(j.map, tags, coords, count), 0) << "the closing line turns back";
        for (int tag : tags) {
            QVCurve curve(tag);
            DeleteCurveEntity(curve);
        }
        QVBody sheet = recognizer.MakeProfileSheet(j.map, QVUnitVector(0, 1, 0));
        ASSERT_FALSE(sheet.IsNull());
        EXPECT_GT(sheet.GetFirstFace().GetArea(), 100.0);
        sheet.DeleteBody();
    }
}

} // namespace
} // namespace blindtest
