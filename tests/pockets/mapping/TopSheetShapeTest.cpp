// The outline shapes of a record's two profile sheets when the top sheet is the bottom sheet moved
// up along the axis: the top shape must be the shape of the top sheet itself (an obround's centroid
// at the top level, not left at the floor), and a top sheet made by any other builder is shaped
// from its own outline. On flat sheets made with OCCT (also with the face a B-surface).
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "PocketFixtures.h"
#include "featuremodel/CMfgShape.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/pipeline/McPocketPipeline.h"

namespace {

// A flat outline at height z: the slot of length 12 and width 4 along x with round ends, the
// rectangle 10 x 6, or the circle of radius 3, each about (20, 30).
enum class Outline { Obround, Rectangle, Circle };

TopoDS_Shape OutlineFace(Outline outline, double z) {
    const double cx = 20, cy = 30;
    if (outline == Outline::Rectangle)
        return BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(cx, cy, z), gp_Dir(0, 0, 1)), -5, 5, -3, 3).Shape();
    if (outline == Outline::Circle) {
        const gp_Circ circle(gp_Ax2(gp_Pnt(cx, cy, z), gp_Dir(0, 0, 1)), 3.0);
        return BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire())
            .Shape();
    }
    const gp_Pnt a(cx - 4, cy - 2, z), b(cx + 4, cy - 2, z), c(cx + 4, cy + 2, z), d(cx - 4, cy + 2, z);
    BRepBuilderAPI_MakeWire wire;
    wire.Add(BRepBuilderAPI_MakeEdge(a, b).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(b, gp_Pnt(cx + 6, cy, z), c).Value()).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(c, d).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(d, gp_Pnt(cx - 6, cy, z), a).Value()).Edge());
    return BRepBuilderAPI_MakeFace(wire.Wire()).Shape();
}

// The numbers a shape stands for, its kind first, an obround's centroid last.
std::vector<double> ShapeNumbers(const CMfgShape* shape) {
    if (!shape) return {};
    std::vector<double> n = {static_cast<double>(shape->GetKind())};
    if (const auto* r = dynamic_cast<const CMfgRectangleShape*>(shape)) {
        n.insert(n.end(), {r->GetLength(), r->GetWidth(), r->GetMinCornerRadius(), r->GetRadius1(), r->GetRadius2(),
                           r->GetRadius3(), r->GetRadius4()});
    } else if (const auto* c = dynamic_cast<const CMfgCircleShape*>(shape)) {
        n.push_back(c->GetRadius());
    } else if (const auto* o = dynamic_cast<const CMfgObroundShape*>(shape)) {
        double along[3], at[3];
        o->GetLengthDirection(along);
        o->GetCentroid(at);
        n.insert(n.end(), {o->GetLength(), o->GetWidth(), o->GetCornerRadius(), along[0], along[1], along[2], at[0],
                           at[1], at[2]});
    }
    return n;
}

class TopSheetShape : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ResetMcPocketPipelineState(); }
    void TearDown() override { ResetMcPocketPipelineState(); }
};

} // namespace

// The bottom sheet at z = 5 kept from the recognizer (its map fits its edges), the pocket's top at
// z = 10 on the axis -z. Straight walls (draft type 1, no draft angle) move the bottom sheet up;
// walls of no draft type leave the top to the other builders, the last of which (for a feature of
// no 3-axis class) moves the bottom sheet up on its own. Each time the top shape is the one its own
// sheet gives.
TEST_P(TopSheetShape, TopShapeIsTheShapeOfTheTopSheetTable) {
    struct Case {
        const char* name;
        Outline outline;
        int draftType;
        int axisClass;
        int kind;           // the shape kind expected of both sheets
        double topLevel;    // the z of the top sheet
    };
    const Case cases[] = {
        {"obround, straight walls", Outline::Obround, 1, 1, 3, 10.0},
        {"rectangle, straight walls", Outline::Rectangle, 1, 1, 1, 10.0},
        {"circle, straight walls", Outline::Circle, 1, 1, 2, 10.0},
        {"obround, walls of no draft type", Outline::Obround, 0, 0, 3, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int bottom = pockettest::ToBody(OutlineFace(c.outline, 5.0), GetParam());
        ASSERT_NE(bottom, 0);
        CMfgMcPocketInfo record;
        record.m_bottomBody = bottom;
        QVTagList edges;
        QVBody(bottom).GetAllEdges(edges);
        for (int i = 0; i < edges.GetCount(); ++i)
            record.m_bottomEdgeFaceMap.SetAt(edges[i], 1 + i);
        record.m_axis[2] = -1.0;
        record.m_maxDepth = 5.0;
        record.m_endType = 1;
        record.m_volumeType = 1;
        record.m_pocketKind = 1;
        record.m_subType = 0;
        record.m_draftType = c.draftType;
        record.m_bottomCentroid = QVPosition(20, 30, 5);
        record.m_topCentroid = QVPosition(20, 30, 10);
        CMfgMcPocketMapper mapper;
        mapper.CompleteProfileSheets(&record, c.axisClass, 1);
        ASSERT_NE(record.m_bottomBody, 0);
        ASSERT_NE(record.m_topBody, 0);
        EXPECT_NEAR(GetFaceInteriorPoint(QVBody(record.m_topBody).GetFirstFace()).z(), c.topLevel, 1e-9);
        ASSERT_NE(record.m_bottomShape, nullptr);
        ASSERT_NE(record.m_topShape, nullptr);
        EXPECT_EQ(record.m_bottomShape->GetKind(), c.kind);
        CMfgShape* own = nullptr;
        CMfgMcPocketMapper::MakeSheetShape(record.m_topBody, own);
        ASSERT_NE(own, nullptr);
        const std::vector<double> expected = ShapeNumbers(own), got = ShapeNumbers(record.m_topShape);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], expected[i], 1e-9) << "number " << i;
        if (c.kind == 3) {
            EXPECT_NEAR(got.back(), c.topLevel, 1e-9);  // the centroid's z
        }
        delete own;
        // The record holds its shapes until a feature takes them; here nothing takes them.
        if (record.m_topShape != record.m_bottomShape) delete record.m_topShape;
        delete record.m_bottomShape;
        QVBody(record.m_topBody).DeleteBody();
        QVBody(record.m_bottomBody).DeleteBody();
    }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, TopSheetShape, ::testing::Bool());
