// The top profile sheet of an open pocket with leaning walls seen along its floor normal, the
// mapping of a sheet's edges along the axis, the stop at a wall that faces against the floor, and
// the top plane face that stands in for the end face of a single curved wall in pieces, on parts made
// with OCCT (each also with every face a B-surface).
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <vector>

#include "BlindFixtures.h"
#include "PocketFixtures.h"
#include "PocketTestSupport.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVTransf.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/McPocketPartBox.h"
#include "pockets/pipeline/McPocketPipeline.h"
#include "profiles/QVFaceUtil.h"

using blindtest::Part;
using blindtest::PlanarFace;
using pockettest::Ints;

namespace {

class ProjectedTopSheet : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ResetMcPocketPipelineState(); }
    void TearDown() override { ResetMcPocketPipelineState(); }
};

// The block [0, 20]^2 x [0, 10] with a channel along y from the back wall y = 5 out through the
// side y = 20: floor [8, 12] at z = 5, its two side walls leaning out by half a unit per unit of
// height (x = 5.5 and x = 14.5 at the top), the back wall square to y. Null when OCCT fails.
TopoDS_Shape LeaningOpenChannelShape() {
    BRepBuilderAPI_MakePolygon section;
    for (const gp_Pnt& p : {gp_Pnt(8, 5, 5), gp_Pnt(12, 5, 5), gp_Pnt(16, 5, 13), gp_Pnt(4, 5, 13)})
        section.Add(p);
    section.Close();
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(section.Wire(), true).Face();
    const TopoDS_Shape tool = BRepPrimAPI_MakePrism(face, gp_Vec(0, 20, 0)).Shape();
    BRepAlgoAPI_Cut cut(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 20, 10)).Shape(), tool);
    EXPECT_TRUE(cut.IsDone());
    return cut.IsDone() ? cut.Shape() : TopoDS_Shape();
}

Part MakeLeaningOpenChannel(bool nurbs) {
    const TopoDS_Shape channel = LeaningOpenChannelShape();
    Part part;
    if (channel.IsNull())
        return part;
    part.body = pockettest::ToBody(channel, nurbs);
    QVTagList faces;
    QVBody(part.body).GetAllFaces(faces);
    for (int i = 0; i < faces.GetCount(); ++i)
        part.faces.push_back(faces[i]);
    return part;
}

struct Channel {
    Part part;
    int floor = 0;
    int left = 0;
    int right = 0;
    int back = 0;
};

Channel MakeChannel(bool nurbs) {
    Channel c;
    c.part = MakeLeaningOpenChannel(nurbs);
    const double s = 1.0 / std::sqrt(1.25);
    c.floor = PlanarFace(c.part, blindtest::kUp, QVPosition(10, 12, 5));
    c.left = PlanarFace(c.part, QVVector(s, 0, 0.5 * s), QVPosition(7, 12, 7));
    c.right = PlanarFace(c.part, QVVector(-s, 0, 0.5 * s), QVPosition(13, 12, 7));
    c.back = PlanarFace(c.part, QVVector(0, 1, 0), QVPosition(10, 5, 7));
    return c;
}

// The record of the open channel as the projected builder takes it.
void FillChannelRecord(const Channel& c, CMfgMcPocketInfo& record) {
    record.m_axisClass = 1;
    record.m_draftType = 0;
    record.m_pocketKind = 1;
    record.m_csfFaces = Ints({c.left, c.back, c.right});
    record.m_ninthFaces = Ints({c.left, c.back, c.right});
    record.m_cefFaces = Ints({c.floor});
    record.m_axis[2] = -1.0;
    record.m_maxDepth = 5.0;
    record.m_bottomCentroid = QVPosition(10, 12, 5);
    record.m_topCentroid = QVPosition(10, 12, 10);
}

double SheetArea(int sheet) { return QVBody(sheet).GetFirstFace().GetArea(0.01); }

int MapEntry(const AQVOrderedMap<int, int>& map, int edge) {
    int face = -1;
    return map.Lookup(edge, face) ? face : -1;
}

// The sheet edge whose mid point lies nearest the position.
int EdgeNear(int sheet, const QVPosition& at) {
    QVTagList edges;
    QVBody(sheet).GetAllEdges(edges);
    int best = 0;
    double d = 1e300;
    for (int i = 0; i < edges.GetCount(); ++i) {
        const double e = (QVEdge(edges[i]).GetMidPos() - at).len();
        if (e < d) {
            d = e;
            best = edges[i];
        }
    }
    return d < 1e-6 ? best : 0;
}

// The leaning open channel turned by the transformation (none: as it stands), with its floor and
// the two leaning walls found again where the turn took them.
struct TurnedChannel {
    Part part;
    int floor = 0;
    int left = 0;
    int right = 0;
    QVPosition point;
    QVUnitVector up;
};

QVVector Turned(const gp_Trsf& turn, double x, double y, double z) {
    const gp_Vec v = gp_Vec(x, y, z).Transformed(turn);
    return QVVector(v.X(), v.Y(), v.Z());
}

QVPosition TurnedPoint(const gp_Trsf& turn, double x, double y, double z) {
    const gp_Pnt p = gp_Pnt(x, y, z).Transformed(turn);
    return QVPosition(p.X(), p.Y(), p.Z());
}

TurnedChannel MakeTurnedChannel(bool nurbs, const gp_Trsf& turn) {
    TurnedChannel c;
    const TopoDS_Shape channel = LeaningOpenChannelShape();
    if (channel.IsNull())
        return c;
    c.part.body = pockettest::ToBody(BRepBuilderAPI_Transform(channel, turn, true).Shape(), nurbs);
    QVTagList faces;
    QVBody(c.part.body).GetAllFaces(faces);
    for (int i = 0; i < faces.GetCount(); ++i)
        c.part.faces.push_back(faces[i]);
    const double s = 1.0 / std::sqrt(1.25);
    c.floor = PlanarFace(c.part, Turned(turn, 0, 0, 1), TurnedPoint(turn, 10, 12, 5));
    c.left = PlanarFace(c.part, Turned(turn, s, 0, 0.5 * s), TurnedPoint(turn, 7, 12, 7));
    c.right = PlanarFace(c.part, Turned(turn, -s, 0, 0.5 * s), TurnedPoint(turn, 13, 12, 7));
    c.point = TurnedPoint(turn, 10, 12, 5);
    c.up = normalise(Turned(turn, 0, 0, 1));
    return c;
}

// The edges of the faces' loops, each once.
AQVList<int> LoopEdges(std::initializer_list<int> faces) {
    AQVList<int> edges;
    for (int f : faces) {
        QVTagList coedges;
        GetFaceAllLoopEdges(QVFace(f), &coedges);
        for (int i = 0; i < coedges.GetCount(); ++i)
            edges.AddUnique(QVCoEdge(coedges[i]).GetEdge().GetTag());
    }
    return edges;
}

// The edges the imprint of the edges along the plane sheet's normal adds to it, in the sheet's
// order; the sheet is deleted.
std::vector<int> ImprintedEdges(QVBody plane, const AQVList<int>& edges, double reach) {
    QVTagList before, after;
    plane.GetAllEdges(before);
    std::vector<int> fresh;
    if (QVFaceUtil::ImprintEdgesAlongNormal(plane, edges, reach) == 1) {
        plane.GetAllEdges(after);
        for (int i = 0; i < after.GetCount(); ++i)
            if (!before.find(after[i]))
                fresh.push_back(after[i]);
    }
    return fresh;
}

} // namespace

// The channel's outline seen from above is the rectangle [5.5, 14.5] x [5, 20] that its leaning
// walls reach at the top; the sheet lies at the top (z = 10), every edge has a map entry, and the
// top edges of the leaning walls, straight above their own top edges, map to no face.
TEST_P(ProjectedTopSheet, OpenChannelOutlineLiftedByTheDepth) {
    const Channel c = MakeChannel(GetParam());
    ASSERT_TRUE(c.floor && c.left && c.right && c.back);
    CMfgMcPocketInfo record;
    FillChannelRecord(c, record);
    QVBody sheet;
    AQVOrderedMap<int, int> map;
    CMfgMcPocketMapper mapper;
    ASSERT_EQ(mapper.MakeProjectedTopSheet(&record, sheet, map), 1);
    ASSERT_FALSE(sheet.IsNull());
    EXPECT_EQ(sheet.GetNumFaces(), 1);
    const QVBox box = sheet.GetBox();
    EXPECT_NEAR(box.low().x(), 5.5, 1e-6);
    EXPECT_NEAR(box.high().x(), 14.5, 1e-6);
    EXPECT_NEAR(box.low().y(), 5.0, 1e-6);
    EXPECT_NEAR(box.high().y(), 20.0, 1e-6);
    EXPECT_NEAR(box.low().z(), 10.0, 1e-6);
    EXPECT_NEAR(box.high().z(), 10.0, 1e-6);
    EXPECT_NEAR(SheetArea(sheet.GetTag()), 9.0 * 15.0, 1e-3);
    QVTagList edges;
    sheet.GetAllEdges(edges);
    EXPECT_EQ(map.GetCount(), edges.GetCount());
    const int topLeft = EdgeNear(sheet.GetTag(), QVPosition(5.5, 12.5, 10));
    ASSERT_NE(topLeft, 0);
    EXPECT_EQ(MapEntry(map, topLeft), 0);
    sheet.DeleteBody();
}

// A sheet copy of the floor, in place and lifted to the top: an edge maps to the first wall with
// an edge straight along the axis from it; one lying on a wall's edge (zero offset) does not count,
// and the open front edge maps to no face.
TEST_P(ProjectedTopSheet, SheetEdgesMappedAlongTheAxisTable) {
    const Channel c = MakeChannel(GetParam());
    ASSERT_TRUE(c.floor && c.left && c.right && c.back);
    CMfgMcPocketInfo record;
    FillChannelRecord(c, record);
    struct Case {
        const char* name;
        double lift;
        int left, right, back, front;
    };
    const Case cases[] = {
        {"lifted to the top", 5.0, c.left, c.right, c.back, 0},
        // In place the floor's side edges are the walls' own edges; the back edge still lies
        // straight under the back wall's top edge.
        {"in place", 0.0, 0, 0, c.back, 0},
    };
    CMfgMcPocketMapper mapper;
    for (const Case& k : cases) {
        QVBody sheet = CreateFaceSheetBody(QVFace(c.floor));
        ASSERT_FALSE(sheet.IsNull()) << k.name;
        if (k.lift != 0.0) {
            ASSERT_EQ(sheet.Transform(GetTranslateTransf(QVVector(0, 0, k.lift))).GetStatus(), MIL_OK);
        }
        const double z = 5.0 + k.lift;
        AQVOrderedMap<int, int> map;
        mapper.MapSheetEdgesAlongAxis(&record, sheet.GetTag(), map);
        EXPECT_EQ(map.GetCount(), 4) << k.name;
        EXPECT_EQ(MapEntry(map, EdgeNear(sheet.GetTag(), QVPosition(8, 12.5, z))), k.left) << k.name;
        EXPECT_EQ(MapEntry(map, EdgeNear(sheet.GetTag(), QVPosition(12, 12.5, z))), k.right) << k.name;
        EXPECT_EQ(MapEntry(map, EdgeNear(sheet.GetTag(), QVPosition(10, 5, z))), k.back) << k.name;
        EXPECT_EQ(MapEntry(map, EdgeNear(sheet.GetTag(), QVPosition(10, 20, z))), k.front) << k.name;
        sheet.DeleteBody();
    }
}

// The builder applies only to an open 3-axis pocket of kind 1 without draft type 1 whose walls
// lean over its floor; a sheet is then never left behind.
TEST_P(ProjectedTopSheet, RefusedRecordsTable) {
    const Channel c = MakeChannel(GetParam());
    ASSERT_TRUE(c.floor && c.left && c.right && c.back);
    const Part closed = blindtest::MakePart(blindtest::Shape::Sharp, GetParam());
    const std::vector<int> ring = blindtest::PocketWalls(closed);
    const Part open = blindtest::MakePart(blindtest::Shape::Open, GetParam());
    const int openFloor = PlanarFace(open, blindtest::kUp, QVPosition(10, 12, 5));
    const int openBack = PlanarFace(open, QVVector(0, 1, 0), QVPosition(10, 5, 7));
    const int openLeft = PlanarFace(open, QVVector(1, 0, 0), QVPosition(5, 12, 7));
    const int openRight = PlanarFace(open, QVVector(-1, 0, 0), QVPosition(15, 12, 7));
    ASSERT_TRUE(openFloor && openBack && openLeft && openRight);
    const std::vector<int> upright = {openLeft, openBack, openRight};
    struct Case {
        const char* name;
        std::function<void(CMfgMcPocketInfo&)> change;
    };
    const Case cases[] = {
        {"plain axis class", [](CMfgMcPocketInfo& r) { r.m_axisClass = 0; }},
        {"multi-axis", [](CMfgMcPocketInfo& r) { r.m_axisClass = 2; }},
        {"draft type 1", [](CMfgMcPocketInfo& r) { r.m_draftType = 1; }},
        {"pocket kind 2", [](CMfgMcPocketInfo& r) { r.m_pocketKind = 2; }},
        {"walls closing into a ring", [&](CMfgMcPocketInfo& r) { r.m_csfFaces = Ints(ring); }},
        {"upright walls",
         [&](CMfgMcPocketInfo& r) {
             r.m_csfFaces = Ints(upright);
             r.m_cefFaces = Ints({openFloor});
         }},
        {"no floor", [](CMfgMcPocketInfo& r) { r.m_cefFaces.RemoveAll(); }},
    };
    CMfgMcPocketMapper mapper;
    for (const Case& k : cases) {
        CMfgMcPocketInfo record;
        FillChannelRecord(c, record);
        k.change(record);
        QVBody sheet;
        AQVOrderedMap<int, int> map;
        EXPECT_EQ(mapper.MakeProjectedTopSheet(&record, sheet, map), 0) << k.name;
        EXPECT_TRUE(sheet.IsNull()) << k.name;
        EXPECT_EQ(map.GetCount(), 0) << k.name;
    }
    QVBody sheet;
    AQVOrderedMap<int, int> map;
    EXPECT_EQ(mapper.MakeProjectedTopSheet(nullptr, sheet, map), 0);
}

// The open channel with a pad [9, 11] x [12, 20] x [5, 6] on its floor out to the open side: the
// floor region (floor, the pad's top, riser and sides) has in its outline the pad sides' upright
// edges at the open side, which project to points. They are left out of the imprint, and the
// outline is the channel's.
TEST_P(ProjectedTopSheet, OutlineEdgesAlongTheAxisAreLeftOutOfTheImprint) {
    Channel c;
    {
        const TopoDS_Shape channel = LeaningOpenChannelShape();
        ASSERT_FALSE(channel.IsNull());
        BRepAlgoAPI_Fuse fuse(channel, BRepPrimAPI_MakeBox(gp_Pnt(9, 12, 5), gp_Pnt(11, 20, 6)).Shape());
        ASSERT_TRUE(fuse.IsDone());
        c.part.body = pockettest::ToBody(fuse.Shape(), GetParam());
        QVTagList faces;
        QVBody(c.part.body).GetAllFaces(faces);
        for (int i = 0; i < faces.GetCount(); ++i)
            c.part.faces.push_back(faces[i]);
    }
    const double s = 1.0 / std::sqrt(1.25);
    c.floor = PlanarFace(c.part, blindtest::kUp, QVPosition(10, 8, 5));
    c.left = PlanarFace(c.part, QVVector(s, 0, 0.5 * s), QVPosition(7, 12, 7));
    c.right = PlanarFace(c.part, QVVector(-s, 0, 0.5 * s), QVPosition(13, 12, 7));
    c.back = PlanarFace(c.part, QVVector(0, 1, 0), QVPosition(10, 5, 7));
    const int top = PlanarFace(c.part, blindtest::kUp, QVPosition(10, 16, 6));
    const int riser = PlanarFace(c.part, QVVector(0, -1, 0), QVPosition(10, 12, 5.5));
    const int side9 = PlanarFace(c.part, QVVector(-1, 0, 0), QVPosition(9, 16, 5.5));
    const int side11 = PlanarFace(c.part, QVVector(1, 0, 0), QVPosition(11, 16, 5.5));
    ASSERT_TRUE(c.floor && c.left && c.right && c.back && top && riser && side9 && side11);
    CMfgMcPocketInfo record;
    FillChannelRecord(c, record);
    record.m_cefFaces = Ints({c.floor, top, riser, side9, side11});
    QVBody sheet;
    AQVOrderedMap<int, int> map;
    CMfgMcPocketMapper mapper;
    ASSERT_EQ(mapper.MakeProjectedTopSheet(&record, sheet, map), 1);
    ASSERT_FALSE(sheet.IsNull());
    const QVBox box = sheet.GetBox();
    EXPECT_NEAR(box.low().x(), 5.5, 1e-6);
    EXPECT_NEAR(box.high().x(), 14.5, 1e-6);
    EXPECT_NEAR(box.low().y(), 5.0, 1e-6);
    EXPECT_NEAR(box.high().y(), 20.0, 1e-6);
    EXPECT_NEAR(box.low().z(), 10.0, 1e-6);
    EXPECT_NEAR(SheetArea(sheet.GetTag()), 9.0 * 15.0, 1e-3);
    QVTagList edges;
    sheet.GetAllEdges(edges);
    EXPECT_EQ(map.GetCount(), edges.GetCount());
    sheet.DeleteBody();
}

// The top-sheet step reaches the projected builder for the open channel (no straight-wall move, no
// single wall, no virtual walls) and stores its sheet and map as the record's top sheet.
TEST_P(ProjectedTopSheet, TopSheetStepUsesTheProjectedOutline) {
    const Channel c = MakeChannel(GetParam());
    ASSERT_TRUE(c.floor && c.left && c.right && c.back);
    CMfgMcPocketInfo record;
    FillChannelRecord(c, record);
    CMfgMcPocketMapper mapper;
    EXPECT_EQ(mapper.MakeTopProfileSheet(&record, 1), 1);
    ASSERT_NE(record.m_topBody, 0);
    EXPECT_NEAR(SheetArea(record.m_topBody), 9.0 * 15.0, 1e-3);
    EXPECT_NEAR(QVBody(record.m_topBody).GetBox().low().z(), 10.0, 1e-6);
    QVTagList edges;
    QVBody(record.m_topBody).GetAllEdges(edges);
    EXPECT_EQ(record.m_topEdgeFaceMap.GetCount(), edges.GetCount());
    QVBody(record.m_topBody).DeleteBody();
}

// The pocket with a ledge standing out of its wall x = 5: the ledge's underside meets that wall
// at a concave edge, borders the start face y = 5 and faces against the floor. For a 3-axis record
// the top-sheet step stops there and stores no sheet, though the wall section would give one, as
// it does for the same record of the plain axis class.
TEST_P(ProjectedTopSheet, WallFacingAgainstTheFloorStopsTheTopSheetTable) {
    const Part part = blindtest::MakeOverhangPocket(GetParam());
    // The ledge splits the wall x = 5: the piece under it meets its underside, the ring of the
    // section at z = 9.5 runs over the piece above it.
    const std::vector<int> walls = blindtest::PocketWalls(part, 9.0);
    const int under = blindtest::PocketWalls(part, 6.0)[3];
    const int floor = PlanarFace(part, blindtest::kUp, QVPosition(12, 10, 5));
    ASSERT_TRUE(walls[0] && walls[1] && walls[2] && walls[3] && under && floor);
    ASSERT_NE(under, walls[3]);
    AQVList<int> ringEdges;
    ASSERT_EQ(CMfgMcPocketMapper::CollectRingEdges(Ints(walls), ringEdges), 1);
    struct Case {
        const char* name;
        int axisClass;
        bool sheet;
    };
    for (const Case& k : {Case{"3-axis", 1, false}, Case{"plain", 0, true}}) {
        CMfgMcPocketInfo record;
        record.m_axisClass = k.axisClass;
        record.m_pocketKind = 1;
        record.m_csfFaces = Ints({under});
        record.m_sefFaces = Ints({walls[0]});
        record.m_cefFaces = Ints({floor});
        record.m_ninthFaces = Ints(walls);
        record.m_eighthIds = ringEdges;
        record.m_axis[2] = -1.0;
        record.m_maxDepth = 5.0;
        record.m_bottomCentroid = QVPosition(12, 10, 5);
        record.m_topCentroid = QVPosition(12, 10, 9.5);
        CMfgMcPocketMapper mapper;
        EXPECT_EQ(CMfgMcPocketMapper::CsfNeighbourOpposesCef(&record), k.sheet ? 0 : 1) << k.name;
        EXPECT_EQ(mapper.MakeTopProfileSheet(&record, k.axisClass), k.sheet ? 1 : 0) << k.name;
        EXPECT_EQ(record.m_topBody != 0, k.sheet) << k.name;
        if (record.m_topBody != 0)
            QVBody(record.m_topBody).DeleteBody();
    }
}

// The plane face at the top reference point for a curved face: one planar face square to the axis at the
// top level, covering the part; none for a planar face or a null axis.
TEST_P(ProjectedTopSheet, TopPlaneFaceTable) {
    const Part round = blindtest::MakePart(blindtest::Shape::Round, GetParam());
    const std::vector<int> curved = blindtest::CurvedFaces(round);
    const int floor = PlanarFace(round, blindtest::kUp, QVPosition(10, 10, 5));
    ASSERT_EQ(curved.size(), 1u);
    ASSERT_NE(floor, 0);
    struct Case {
        const char* name;
        int face;
        double axisZ;
        int result;
    };
    for (const Case& k : {Case{"curved wall", curved[0], -1.0, 1}, Case{"planar face", floor, -1.0, 0},
                          Case{"no axis", curved[0], 0.0, 0}}) {
        CMfgMcPocketInfo record;
        record.m_axis[2] = k.axisZ;
        record.m_topCentroid = QVPosition(10, 10, 9);
        int cap = 0;
        CMfgMcPocketMapper::MakeTopPlaneFace(&record, k.face, cap);
        EXPECT_EQ(cap != 0, k.result == 1) << k.name;
        if (k.result == 0) {
            EXPECT_EQ(cap, 0) << k.name;
            continue;
        }
        ASSERT_NE(cap, 0) << k.name;
        const QVBox box = QVBody(cap).GetBox();
        EXPECT_NEAR(box.low().z(), 9.0, 1e-6) << k.name;
        EXPECT_NEAR(box.high().z(), 9.0, 1e-6) << k.name;
        EXPECT_LE(box.low().x(), 0.0) << k.name;
        EXPECT_GE(box.high().x(), 20.0) << k.name;
        QVBody(cap).DeleteBody();
    }
}

// The plane the outline is imprinted on, against the plane cut to the box (as the parameter
// finder cuts it) that it stands in for. Turned oblique to the axes, the channel's floor outline
// has its shadow inside the part's box grown by a unit: the plane is a larger square, and the
// imprint gives on it the edges, in the same order and at the same places, that it gives on the
// box-cut plane. In the part's own box the floor's open front edge, on the part's side, casts the
// corners of its box past it; the leaning walls' top edges cast their shadow past the floor's own
// box; and standing square to the axes the plane is cut to the box by a rectangle of its
// parameters: the plane is then the box-cut plane itself.
TEST_P(ProjectedTopSheet, OutlinePlaneTakesTheImprintOfTheBoxCutPlaneTable) {
    gp_Trsf turn;
    turn.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(1, 2, 0.5)), 0.4);
    const TurnedChannel turned = MakeTurnedChannel(GetParam(), turn);
    const TurnedChannel square = MakeTurnedChannel(GetParam(), gp_Trsf());
    ASSERT_TRUE(turned.floor && turned.left && turned.right && square.floor && square.left && square.right);
    struct Case {
        const char* name;
        const TurnedChannel& channel;
        bool wallEdges;
        bool floorBox;
        double grow;
        bool larger;
    };
    const Case cases[] = {
        {"oblique, floor outline inside the grown part's box", turned, false, false, 1.0, true},
        {"oblique, floor outline reaching the part's side", turned, false, false, 0.0, false},
        {"oblique, wall edges past the floor's box", turned, true, true, 0.0, false},
        {"square to the axes", square, false, false, 1.0, false},
    };
    for (const Case& k : cases) {
        const TurnedChannel& c = k.channel;
        const AQVList<int> edges = k.wallEdges ? LoopEdges({c.left, c.right}) : LoopEdges({c.floor});
        QVBox box = k.floorBox ? QVFace(c.floor).GetBox() : McPocketPartBox::Of(QVBody(c.part.body));
        box.expand(k.grow);
        QVBody plane = CMfgMcPocketMapper::MakeOutlinePlaneAt(c.point, c.up, box, edges);
        QVSurface surface;
        ASSERT_TRUE(QVModelOps().CreatePlane(c.point, c.up, surface)) << k.name;
        QVBody cut;
        ASSERT_EQ(CMfgMillingFeatureParameterizer().MakeBoxedPlaneSheet(surface, box, QVVector(c.up), cut), 1)
            << k.name;
        ASSERT_FALSE(plane.IsNull()) << k.name;
        ASSERT_FALSE(cut.IsNull()) << k.name;
        EXPECT_EQ(plane.GetBox().AreBoxSame(cut.GetBox(), 1e-9) == 0, k.larger) << k.name;
        if (k.larger) {
            EXPECT_EQ(plane.GetBox() >> cut.GetBox(), 1) << k.name;
        }
        const double reach = (box.high() - box.low()).len();
        const std::vector<int> a = ImprintedEdges(plane, edges, reach);
        const std::vector<int> b = ImprintedEdges(cut, edges, reach);
        ASSERT_EQ(a.size(), b.size()) << k.name;
        EXPECT_FALSE(a.empty()) << k.name;
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_LT((QVEdge(a[i]).GetMidPos() - QVEdge(b[i]).GetMidPos()).len(), 1e-9) << k.name << " edge " << i;
            EXPECT_NEAR(QVEdge(a[i]).GetLength(), QVEdge(b[i]).GetLength(), 1e-9) << k.name << " edge " << i;
        }
        plane.DeleteBody();
        cut.DeleteBody();
    }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, ProjectedTopSheet, ::testing::Bool());

// A single round wall: cut by the planar top face it gives the circle at z = 10. Split into two
// faces of one cylinder (the second here a copy on another body), the extra face is dropped and
// a curved end face gives way to the top plane face at the top reference point (z = 9); a planar end
// face gives no cap, and no other builder makes a top sheet for this record.
TEST_P(ProjectedTopSheet, SingleRoundWallCutAtTheTopTable) {
    const Part a = blindtest::MakePart(blindtest::Shape::Round, GetParam());
    const Part b = blindtest::MakePart(blindtest::Shape::Round, GetParam());
    const std::vector<int> ca = blindtest::CurvedFaces(a);
    const std::vector<int> cb = blindtest::CurvedFaces(b);
    const int top = PlanarFace(a, blindtest::kUp, QVPosition(1, 1, 10));
    ASSERT_EQ(ca.size(), 1u);
    ASSERT_EQ(cb.size(), 1u);
    ASSERT_NE(top, 0);
    const double pi = std::acos(-1.0);
    struct Case {
        const char* name;
        std::vector<int> walls;
        int end;
        int result;
        double z;
    };
    const Case cases[] = {
        {"one wall, planar top", {ca[0]}, top, 1, 10.0},
        {"wall in pieces, curved end face", {ca[0], cb[0]}, cb[0], 1, 9.0},
        {"wall in pieces, planar top", {ca[0], cb[0]}, top, 0, 0.0},
    };
    for (const Case& k : cases) {
        CMfgMcPocketInfo record;
        record.m_ninthFaces = Ints(k.walls);
        record.m_csfFaces = Ints(k.walls);
        record.m_faceIds6 = Ints({k.end});
        record.m_axis[2] = -1.0;
        record.m_maxDepth = 5.0;
        record.m_bottomCentroid = QVPosition(10, 10, 5);
        record.m_topCentroid = QVPosition(10, 10, 9);
        CMfgMcPocketMapper mapper;
        EXPECT_EQ(mapper.MakeTopProfileSheet(&record, 0), k.result) << k.name;
        EXPECT_EQ(record.m_topBody != 0, k.result == 1) << k.name;
        if (record.m_topBody == 0)
            continue;
        const QVBox box = QVBody(record.m_topBody).GetBox();
        EXPECT_NEAR(box.low().z(), k.z, 1e-6) << k.name;
        EXPECT_NEAR(box.high().z(), k.z, 1e-6) << k.name;
        EXPECT_NEAR(QVBody(record.m_topBody).GetFirstFace().GetArea(0.001), pi * 16.0, 1e-2) << k.name;
        QVBody(record.m_topBody).DeleteBody();
    }
}
