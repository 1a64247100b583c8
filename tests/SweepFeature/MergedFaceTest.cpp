#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GC_MakeArcOfCircle.hxx>

#include <cmath>
#include <string>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVFace.h"
#include "RegionFixtures.h"
#include "SweepFeature/QVMergedFace.h"
#include "SweepFixtures.h"
#include "pk/bridge/Bridge.h"
#include "pk/store/Store.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/QVEdge.h"
#include "modelutil/TopologyAccessors.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace mergedface {

int ToBody(const TopoDS_Shape& shape) {
    namespace bridge = kivu::pk::bridge;
    kivu::pk::store::Tag body = 0;
    const bridge::Status st = bridge::ShapeToBody(kivu::pk::store::TheSession(), shape, bridge::FromShapeOptions(), body);
    EXPECT_TRUE(st.ok()) << st.message;
    return st.ok() ? static_cast<int>(body) : 0;
}

// A round prism of radius 3 about the vertical line through (10, 10), z from -1 to 11, whose wall
// is two half cylinders (its base circle is two half circles).
TopoDS_Shape SplitRoundPrism() {
    const gp_Pnt a(13, 10, -1), b(10, 13, -1), c(7, 10, -1), d(10, 7, -1);
    const TopoDS_Edge first = BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(a, b, c).Value()).Edge();
    const TopoDS_Edge second = BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(c, d, a).Value()).Edge();
    const TopoDS_Face base = BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakeWire(first, second).Wire()).Face();
    return BRepPrimAPI_MakePrism(base, gp_Vec(0, 0, 12)).Shape();
}

// A 20 x 20 x 10 block with a bore through it whose wall is two half cylinders.
int MakeSplitBore() {
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 20, 10)).Shape();
    return ToBody(BRepAlgoAPI_Cut(block, SplitRoundPrism()).Shape());
}

// The round prism itself: a boss wall of the bore's radius on the bore's axis.
int MakeSplitPeg() { return ToBody(SplitRoundPrism()); }

class MergedFaces : public ::testing::Test {
protected:
    void SetUp() override { mdltest::StartKernel(); }
};

// The two halves of a split bore make one group that either half leads to; a planar face makes a
// group of its own; a bore half and a peg half of one axis and radius are never merged. Without
// the attribute definition, and after the groups are deleted, no face has a group.
TEST_F(MergedFaces, GroupsOfASplitPeriodicWall) {
    for (const int nurbs : {0, 1}) {
        SCOPED_TRACE(nurbs ? "on B-surfaces" : "analytic");
        const int bore = nurbs ? regiontest::NurbsCopyOf(MakeSplitBore()) : MakeSplitBore();
        const int peg = nurbs ? regiontest::NurbsCopyOf(MakeSplitPeg()) : MakeSplitPeg();
        const AQVList<int> wall = sweeptest::CurvedFaces(bore);
        const AQVList<int> pegWall = sweeptest::CurvedFaces(peg);
        ASSERT_EQ(wall.GetCount(), 2);
        ASSERT_EQ(pegWall.GetCount(), 2);
        const AQVList<int> top = sweeptest::FacesWhere(bore, [](double, double, double z) { return std::fabs(z - 10) < 1e-6; });
        ASSERT_EQ(top.GetCount(), 1);

        EXPECT_EQ(QVMergedFace::FindForFace(wall[0]), nullptr);
        QVMergedFace::DefineAttribute(0);
        AQVList<QVMergedFace*> groups;
        AQVList<int> picked;
        picked.Append(wall[0]);
        picked.Append(wall[1]);
        picked.Append(top[0]);
        EXPECT_EQ(CollectMergedFaces(picked, groups), 3);
        ASSERT_EQ(groups.GetCount(), 2);
        QVMergedFace* round = QVMergedFace::FindForFace(wall[1]);
        ASSERT_NE(round, nullptr);
        EXPECT_EQ(round, QVMergedFace::FindForFace(wall[0]));
        EXPECT_EQ(round->GetFaces().GetCount(), 2);
        EXPECT_EQ(round->GetFaces()[0], wall[0]);
        const QVMergedFace* flat = QVMergedFace::FindForFace(top[0]);
        ASSERT_NE(flat, nullptr);
        EXPECT_NE(flat, round);
        EXPECT_EQ(flat->GetFaces().GetCount(), 1);
        AQVList<int> tags;
        EXPECT_EQ(CollectMergedFaceTags(groups, tags), 2);
        EXPECT_EQ(tags.GetCount(), 3);

        EXPECT_EQ(CanMergeFaces(wall[0], wall[1]), 1);
        EXPECT_EQ(CanMergeFaces(pegWall[0], pegWall[1]), 1);
        EXPECT_EQ(CanMergeFaces(wall[0], pegWall[0]), 0);
        EXPECT_EQ(CanMergeFaces(pegWall[1], wall[1]), 0);

        DeleteMergedFaces(groups);
        EXPECT_EQ(groups.GetCount(), 0);
        for (int i = 0; i < picked.GetCount(); ++i) EXPECT_EQ(QVMergedFace::FindForFace(picked[i]), nullptr);
        QVMergedFace::DeleteAttributeDefinition();
    }
}

// Collects the pairs of a merged face's edge map.
struct EdgePairs : QVMergedFaceEdgeReceiver {
    void Receive(int mergedEdge, int faceEdge) override { pairs.emplace_back(mergedEdge, faceEdge); }
    std::vector<std::pair<int, int>> pairs;
};

QVTagList EdgesOf(int face) {
    QVTagList edges;
    GetFaceEdges(QVFace(face), edges);
    return edges;
}

// The split bore's wall builds into one cylindrical sheet face as large as its two halves, whose
// round edges map back to the halves' round edges; the sheet goes with the group. A build refused
// leaves no body. A planar face
// builds alone; an empty group builds nothing. The list operations reach the groups around a face.
TEST_F(MergedFaces, ASplitWallBuildsIntoOneFaceWithItsEdgeMap) {
    for (const int nurbs : {0, 1}) {
        SCOPED_TRACE(nurbs ? "on B-surfaces" : "analytic");
        const int bore = nurbs ? regiontest::NurbsCopyOf(MakeSplitBore()) : MakeSplitBore();
        const AQVList<int> wall = sweeptest::CurvedFaces(bore);
        ASSERT_EQ(wall.GetCount(), 2);
        const AQVList<int> top = sweeptest::FacesWhere(bore, [](double, double, double z) { return std::fabs(z - 10) < 1e-6; });
        const AQVList<int> bottom = sweeptest::FacesWhere(bore, [](double, double, double z) { return std::fabs(z) < 1e-6; });
        ASSERT_EQ(top.GetCount(), 1);
        ASSERT_EQ(bottom.GetCount(), 1);
        const int before = sweeptest::BodyCount();
        QVMergedFace::DefineAttribute(0);
        AQVList<QVMergedFace*> groups;
        AQVList<int> seed;
        seed.Append(wall[0]);
        CollectMergedFaces(seed, groups);
        ASSERT_EQ(groups.GetCount(), 1);
        QVMergedFace* round = groups[0];
        ASSERT_EQ(round->GetFaces().GetCount(), 2);

        // OCCT's face merge joins the halves of one cylinder but not two B-surface patches, whatever
        // they approximate: the B-surface wall is refused as a merged face and leaves nothing.
        const int merged = round->GetMergedFaceTag();
        const int made = nurbs ? 0 : 1;
        EXPECT_EQ(round->IsBuilt(), made);
        EXPECT_EQ(sweeptest::BodyCount(), before + made);
        if (nurbs) {
            EXPECT_EQ(merged, 0);
            EXPECT_EQ(round->GetBodyTag(), 0);
            EdgePairs none;
            round->ForEachEdgeMapping(none);
            EXPECT_TRUE(none.pairs.empty());
        } else {
            ASSERT_NE(merged, 0);
            EXPECT_EQ(QVBody(round->GetBodyTag()).GetNumFaces(), 1);
            EXPECT_EQ(GetFaceSurfaceKind(QVFace(merged)), 1);
            EXPECT_NEAR(QVFace(merged).GetArea(), QVFace(wall[0]).GetArea() + QVFace(wall[1]).GetArea(), 1e-3);
            EXPECT_EQ(round->GetMergedFaceTag(), merged) << "built once";
            EXPECT_EQ(sweeptest::BodyCount(), before + 1);

            // Every edge of the merged face is in the map, in its edge order; each round edge maps
            // to a round edge of one half through whose middle it runs.
            EdgePairs map;
            round->ForEachEdgeMapping(map);
            const QVTagList mergedEdges = EdgesOf(merged);
            ASSERT_EQ(static_cast<int>(map.pairs.size()), mergedEdges.num_entry());
            QVTagList halfEdges = EdgesOf(wall[0]);
            AppendTagList(halfEdges, EdgesOf(wall[1]));
            int roundEdges = 0;
            for (int i = 0; i < mergedEdges.num_entry(); ++i) {
                const auto [mergedEdge, faceEdge] = map.pairs[static_cast<size_t>(i)];
                EXPECT_EQ(mergedEdge, mergedEdges[i]);
                if (faceEdge) {
                    EXPECT_TRUE(FindTagInList(halfEdges, faceEdge, nullptr));
                    EXPECT_TRUE(QVEdge(faceEdge).IsOnEdge(QVEdge(mergedEdge).GetMidPos()));
                }
                if (GetEdgeCurveKind(QVEdge(mergedEdge)) != 1) continue;
                ++roundEdges;
                ASSERT_NE(faceEdge, 0);
                EXPECT_EQ(GetEdgeCurveKind(QVEdge(faceEdge)), 1);
            }
            EXPECT_EQ(roundEdges, 2);
        }

        // The groups around the wall: the top, the bottom and the wall's own group, whose first
        // face is the face it grew from; the top's outer neighbours are the block's four sides.
        AQVList<QVMergedFace*> around;
        CollectNeighbourMergedFaces(seed, around);
        EXPECT_EQ(around.GetCount(), 3);
        EXPECT_TRUE(around.Find(round));
        AQVList<int> firsts;
        EXPECT_EQ(CollectFirstFaces(around, firsts), 3);
        std::vector<int> got, expected = {top[0], bottom[0], wall[0]};
        for (int i = 0; i < firsts.GetCount(); ++i) got.push_back(firsts[i]);
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected);
        AQVList<int> sides;
        CollectOuterNeighbours(top, sides);
        EXPECT_EQ(sides.GetCount(), 4);
        for (int i = 0; i < sides.GetCount(); ++i) EXPECT_EQ(GetFaceSurfaceKind(QVFace(sides[i])), 0);

        // A planar face is a group of its own and builds alone.
        QVMergedFace* flat = QVMergedFace::FindForFace(top[0]);
        ASSERT_NE(flat, nullptr);
        ASSERT_NE(flat->GetMergedFaceTag(), 0);
        EXPECT_NEAR(QVFace(flat->GetMergedFaceTag()).GetArea(), QVFace(top[0]).GetArea(), 1e-3);
        EXPECT_EQ(sweeptest::BodyCount(), before + made + 1);

        QVMergedFace empty;
        EXPECT_EQ(empty.Build(), 0);
        EXPECT_EQ(empty.GetMergedFaceTag(), 0);
        EXPECT_EQ(sweeptest::BodyCount(), before + made + 1);

        for (int i = 0; i < around.GetCount(); ++i) groups.AddUnique(around[i]);
        DeleteMergedFaces(groups);
        EXPECT_EQ(sweeptest::BodyCount(), before);
        EXPECT_EQ(QVMergedFace::FindForFace(wall[1]), nullptr);
        QVMergedFace::DeleteAttributeDefinition();
    }
}

}  // namespace mergedface
