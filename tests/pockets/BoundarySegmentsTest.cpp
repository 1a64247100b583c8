// Boundary segments of pocket loops (exact or projected onto the floor plane), their sketch, the
// seam arithmetic of periodic curves, and the profile edge-face map of a pocket feature.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "ParameterizerFixtures.h"
#include "PartBuilder.h"
#include "featuremodel/QVSketch.h"
#include "modelutil/PlanarLoopSheet.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace {

// The segments in map order, with their coedges.
std::vector<std::pair<int, const QVProfileSegment*>> Entries(const McPocketBoundarySegments& segments) {
    std::vector<std::pair<int, const QVProfileSegment*>> out;
    auto pos = segments.GetStartPosition();
    while (pos) {
        int coedge = 0;
        void* value = nullptr;
        segments.GetNextAssoc(pos, coedge, value);
        out.emplace_back(coedge, static_cast<const QVProfileSegment*>(value));
    }
    return out;
}

QVPosition Start(const QVProfileSegment* s) {
    double p[3];
    s->GetStartPos(p);
    return QVPosition(p);
}

QVPosition End(const QVProfileSegment* s) {
    double p[3];
    s->GetEndPos(p);
    return QVPosition(p);
}

// The tangent of the segment's curve at the coedge's mid point, against the coedge's own.
double TangentAgreement(const QVProfileSegment* s, const QVCoEdge& coedge) {
    const QVCurve curve(s->GetCurve());
    double t = 0.0;
    if (!GetCurveParamAt(curve, coedge.GetMidPos(), &t))
        return 0.0;
    QVUnitVector tangent;
    EvalCurveAt(curve, t, &tangent);
    return tangent % coedge.GetMidTangent();
}

QVTagList OuterLoopCoEdges(int face) {
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    return outer;
}

AQVList<int> ListOf(const QVTagList& tags) {
    AQVList<int> list;
    for (int i = 0; i < tags.num_entry(); ++i)
        list.Add(tags[i]);
    return list;
}

struct FloorPlane {
    QVPosition point;
    QVUnitVector normal;
};

FloorPlane PlaneOf(const McPocketRecognitionContext& context, int face) {
    FloorPlane plane;
    context.GetFacePlane(QVFace(face), plane.point, plane.normal);
    return plane;
}

} // namespace

TEST(PocketBoundarySegments, AFloorLoopNormalToTheAxisKeepsItsLinesAndArcsUnlessProjectionIsForced) {
    const paramtest::BlindPocketPart part = paramtest::MakeBlindPocket(true);
    ASSERT_NE(part.body, 0);
    McPocketRecognitionContext context;
    const FloorPlane plane = PlaneOf(context, part.floor);
    const AQVList<int> loop = ListOf(OuterLoopCoEdges(part.floor));
    ASSERT_EQ(loop.GetCount(), 8);
    EXPECT_EQ(context.AreEdgesNormalToDirection(loop, plane.normal), 1);

    for (int force : {0, 1}) {
        McPocketBoundarySegments segments;
        context.BuildBoundarySegments(loop, plane.point, plane.normal, segments, force);
        const auto entries = Entries(segments);
        ASSERT_EQ(entries.size(), 8u) << "force " << force;
        int arcs = 0;
        for (const auto& [tag, segment] : entries) {
            const QVCoEdge coedge(tag);
            const int edgeKind = GetCurveKind(GetCurveOfEdge(coedge.GetEdge()));
            const int kind = GetCurveKind(QVCurve(segment->GetCurve()));
            arcs += edgeKind == 1;
            EXPECT_EQ(kind, force ? 4 : edgeKind) << "force " << force;
            EXPECT_TRUE(Start(segment).ArePosSame(GetCoEdgeStartPos(coedge), 1e-8));
            EXPECT_TRUE(End(segment).ArePosSame(GetCoEdgeEndPos(coedge), 1e-8));
            EXPECT_GT(TangentAgreement(segment, coedge), 0.99) << "force " << force;
        }
        EXPECT_EQ(arcs, 4);
        QVSketch sketch;
        context.BoundarySegmentsToSketch(segments, sketch);
        EXPECT_EQ(sketch.GetEntityCount(), 8);
        context.FreeBoundarySegments(segments);
        EXPECT_EQ(segments.GetCount(), 0);
    }
}

TEST(PocketBoundarySegments, ALoopWithEdgesAlongTheAxisIsProjectedWholeAndDropsThoseEdges) {
    const topotest::Part part = topotest::MakeBlindPocket();
    McPocketRecognitionContext context;
    // A wall: its floor and rim edges lie across the axis, its two corner edges along it.
    const AQVList<int> loop = ListOf(OuterLoopCoEdges(part.faces[2]));
    ASSERT_EQ(loop.GetCount(), 4);
    const QVUnitVector axis(0, 0, 1);
    EXPECT_EQ(context.AreEdgesNormalToDirection(loop, axis), 0);
    McPocketBoundarySegments segments;
    context.BuildBoundarySegments(loop, QVPosition(0, 0, -1), axis, segments, 0);
    const auto entries = Entries(segments);
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& [tag, segment] : entries) {
        EXPECT_EQ(GetCurveKind(QVCurve(segment->GetCurve())), 4);
        EXPECT_NEAR(Start(segment).z(), -1.0, 1e-9);
        EXPECT_NEAR(End(segment).z(), -1.0, 1e-9);
    }
    context.FreeBoundarySegments(segments);
}

TEST(PocketBoundarySegments, AFullCircleIsKeptExactButGivesNoProjectedSegment) {
    const int top = paramtest::PlateWithHoleTop();
    ASSERT_NE(top, 0);
    McPocketRecognitionContext context;
    QVTagList inner;
    GetFaceLoopEdges(QVFace(top), nullptr, &inner);
    ASSERT_EQ(inner.num_entry(), 1);
    const FloorPlane plane = PlaneOf(context, top);
    McPocketBoundarySegments segments;
    context.BuildBoundarySegments(ListOf(inner), plane.point, plane.normal, segments, 0);
    ASSERT_EQ(segments.GetCount(), 1);
    EXPECT_EQ(GetCurveKind(QVCurve(Entries(segments)[0].second->GetCurve())), 1);
    context.BuildBoundarySegments(ListOf(inner), plane.point, plane.normal, segments, 1);
    EXPECT_EQ(segments.GetCount(), 0);
    context.BuildBoundarySegments(AQVList<int>(), plane.point, plane.normal, segments, 0);
    EXPECT_EQ(segments.GetCount(), 0);
}

TEST(PocketBoundarySegments, SeamShiftsMoveOneEndByAPeriodOnlyWhenTheMidPointIsNotBetween) {
    struct Case {
        bool shiftStart;
        double start, mid, end;
        double newStart, newEnd;
    };
    const Case cases[] = {
        {true, 1, 2, 3, 1, 3},   // in order: unchanged
        {true, 10, 1, 3, 0, 3},  // start on the far side of the seam
        {true, 0, 8, 5, 10, 5},  // start on the near side
        {false, 3, 2, 1, 3, 1},  // in order downward: unchanged
        {false, 1, 5, 0, 1, 10}, // end on the near side
        {false, 9, 1, 10, 9, 0}, // end on the far side
    };
    for (const Case& c : cases) {
        double s = c.start, m = c.mid, e = c.end;
        if (c.shiftStart)
            ShiftStartAcrossSeam(10.0, s, m, e);
        else
            ShiftEndAcrossSeam(10.0, s, m, e);
        EXPECT_EQ(s, c.newStart) << c.start << " " << c.mid << " " << c.end;
        EXPECT_EQ(m, c.mid);
        EXPECT_EQ(e, c.newEnd) << c.start << " " << c.mid << " " << c.end;
    }
}

class PocketEdgeFaceMap : public ::testing::Test {
protected:
    void SetUp() override {
        part = topotest::MakeBlindPocket();
        const FloorPlane plane = PlaneOf(context, part.faces[1]);
        floorLoop = OuterLoopCoEdges(part.faces[1]);
        context.BuildBoundarySegments(ListOf(floorLoop), plane.point, plane.normal, segments, 0);
    }
    void TearDown() override { context.FreeBoundarySegments(segments); }

    // A sheet over the given loop of a face of the part, handed to the feature.
    void GiveSheet(int face, const QVTagList& loops, int index) {
        QVBody sheet;
        ASSERT_EQ(MakeSheetFromFaceLoop(QVFace(face), QVLoop(loops[index]), sheet, 0), 1);
        feature.SetSheetBodyTag(sheet.GetTag());
    }

    std::vector<int> Values() {
        std::vector<int> values;
        auto pos = feature.GetEdgeFaceMap().GetStartPosition();
        while (pos) {
            int edge = 0, face = 0;
            feature.GetEdgeFaceMap().GetNextAssoc(pos, edge, face);
            values.push_back(face);
        }
        return values;
    }

    topotest::Part part;
    McPocketRecognitionContext context;
    QVTagList floorLoop;
    McPocketBoundarySegments segments;
    QVMcPocketFeature feature;
};

TEST_F(PocketEdgeFaceMap, WithoutSheetEveryBoundaryEdgeMapsToItsCoEdgesFace) {
    for (bool planar : {false, true}) {
        if (planar)
            context.BuildPlanarEdgeFaceMap(&feature, segments);
        else
            context.BuildEdgeFaceMap(&feature, segments);
        ASSERT_EQ(feature.GetEdgeFaceMap().GetCount(), 4);
        for (int i = 0; i < floorLoop.num_entry(); ++i) {
            int face = 0;
            EXPECT_TRUE(feature.GetEdgeFaceMap().Lookup(QVCoEdge(floorLoop[i]).GetEdge().GetTag(), face));
            EXPECT_EQ(face, part.faces[1]);
        }
    }
    context.BuildEdgeFaceMap(nullptr, segments);
}

TEST_F(PocketEdgeFaceMap, ASheetAtTheRimMatchesTheFloorAlongItsNormalOnly) {
    QVTagList inner;
    GetFaceOuterInnerLoops(QVFace(part.faces[0]), nullptr, &inner);
    ASSERT_EQ(inner.num_entry(), 1);
    GiveSheet(part.faces[0], inner, 0);
    // The sheet's edges lie straight above the floor edges: the planar matcher finds them all.
    context.BuildPlanarEdgeFaceMap(&feature, segments);
    EXPECT_EQ(Values(), std::vector<int>(4, part.faces[1]));
    // The general matcher asks for the edge's mid point on the face or the segment: none is.
    context.BuildEdgeFaceMap(&feature, segments);
    EXPECT_EQ(Values(), std::vector<int>(4, 0));
}

TEST_F(PocketEdgeFaceMap, ASheetOnTheFloorMatchesThroughEitherMatcher) {
    QVTagList outer;
    GetFaceOuterInnerLoops(QVFace(part.faces[1]), &outer, nullptr);
    GiveSheet(part.faces[1], outer, 0);
    context.BuildEdgeFaceMap(&feature, segments);
    EXPECT_EQ(Values(), std::vector<int>(4, part.faces[1]));
    context.BuildPlanarEdgeFaceMap(&feature, segments);
    EXPECT_EQ(Values(), std::vector<int>(4, part.faces[1]));
}
