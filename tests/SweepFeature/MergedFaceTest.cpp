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

}  // namespace mergedface
