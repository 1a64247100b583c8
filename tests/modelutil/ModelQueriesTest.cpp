// Model queries on bodies, faces, loops and vertices, and the extrusion description, over blocks,
// prisms, a cylinder and the nut sample.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KernelFixtures.h"
#include "MilFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVVertex.h"
#include "modelutil/ModelQueryBodies.h"
#include "modelutil/ModelQueryExtrusion.h"
#include "modelutil/ModelQueryLoops.h"
#include "modelutil/PlanarLoopSheet.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"
#include "pk/store/Store.h"

namespace {

QVBody Block(double x0, double y0, double z0, double x1, double y1, double z1) {
    const QVBox box(QVPosition(x0, y0, z0), QVPosition(x1, y1, z1));
    return TheModelOps().CreateBlockBodyFromBox(QVUnitVector(0, 0, 1), box);
}

QVBody Cylinder(double radius, double height) {
    PK_AXIS2_sf_t basis;
    basis.location = PK_VECTOR_t{{0, 0, 0}};
    basis.axis = PK_VECTOR1_t{{0, 0, 1}};
    basis.ref_direction = PK_VECTOR1_t{{1, 0, 0}};
    PK_BODY_t body = 0;
    EXPECT_EQ(PK_BODY_create_solid_cyl(radius, height, &basis, &body), PK_ERROR_no_errors);
    return QVBody(body);
}

double Volume(const QVBody& body) {
    double v = 0.0;
    body.GetMassProperties(nullptr, &v, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return v;
}

// The area of a one-face sheet.
double Area(const QVBody& sheet) { return QVFace(miltest::FacesOf(sheet.GetTag())[0]).GetArea(); }

bool Live(int tag) {
    PK_LOGICAL_t is = PK_LOGICAL_false;
    return PK_ENTITY_is(tag, &is) == PK_ERROR_no_errors && is == PK_LOGICAL_true;
}

QVLoop FirstLoop(int face) { return GetFaceFirstLoop(QVFace(face)); }

// The first face of the body whose surface kind is `kind` and whose box centre has the given z.
int FaceAtZ(const QVBody& body, int kind, double z) {
    for (int f : miltest::FacesOf(body.GetTag()))
        if (GetFaceSurfaceKind(QVFace(f)) == kind && std::fabs(QVFace(f).GetBox().mid().z() - z) < 1e-6) return f;
    return 0;
}

// A planar face of the nut with a hole, with its outer and inner loops.
bool NutFaceWithHole(int& face, QVLoop& outer, QVLoop& inner) {
    for (int f : mdltest::FacesOf(mdltest::ReceiveBody("xt/nut.x_t"))) {
        if (GetFaceSurfaceKind(QVFace(f)) != 0) continue;
        QVTagList o, i;
        GetFaceOuterInnerLoops(QVFace(f), &o, &i);
        if (o.num_entry() == 1 && i.num_entry() == 1) {
            face = f;
            outer = QVLoop(o[0]);
            inner = QVLoop(i[0]);
            return true;
        }
    }
    return false;
}

}  // namespace

TEST(ModelQueryExtrusion, PrismsGiveTheirLargestProfile) {
    miltest::StartKernel();
    struct Case {
        const char* name;
        miltest::Prism prism;
    } cases[] = {{"block", miltest::MakeBlockPrism()},
                 {"L", miltest::MakeLBlock()},
                 {"filleted", miltest::MakeFilletedBlock()}};
    for (const Case& c : cases) {
        ExtrusionInfo info(QVFace(), QVFace(), QVUnitVector(), -7.0);
        ASSERT_EQ(FindBodyExtrusion(QVBody(c.prism.body), info), 1) << c.name;
        // The caps: the profile's outward normal points away from the body, the depth is the prism's.
        const int profile = info.m_profileFace.GetTag(), end = info.m_endFace.GetTag();
        EXPECT_TRUE((profile == c.prism.cap0 && end == c.prism.cap1) || (profile == c.prism.cap1 && end == c.prism.cap0))
            << c.name;
        EXPECT_NEAR(info.m_depth, 4.0, 1e-9) << c.name;
        const QVVector across = QVFace(end).GetBox().mid() - QVFace(profile).GetBox().mid();
        EXPECT_NEAR(info.m_direction % normalise(across), 1.0, 1e-9) << c.name;
    }

    // A flat block: of the three pairs the largest faces (10 x 8) are the profile.
    const QVBody flat = Block(0, 0, 0, 10, 8, 2);
    ExtrusionInfo info(QVFace(), QVFace(), QVUnitVector(), -7.0);
    ASSERT_EQ(FindBodyExtrusion(flat, info), 1);
    EXPECT_NEAR(info.m_depth, 2.0, 1e-9);
    EXPECT_NEAR(std::fabs(info.m_direction.z()), 1.0, 1e-12);
    // A cube: three equal areas; the pair found last is taken.
    const QVBody cube = Block(0, 0, 0, 3, 3, 3);
    std::vector<int> faces = miltest::FacesOf(cube.GetTag());
    QVTagList remaining;
    for (int f : faces) remaining.push(f);
    const QVFace firstProfile(remaining[0]);
    remaining.remove(firstProfile.GetTag());
    ExtrusionInfo* first = FindExtrusionEndFace(remaining, firstProfile, cube);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(remaining.num_entry(), 4);  // the end face left the remaining faces
    delete first;
    ASSERT_EQ(FindBodyExtrusion(cube, info), 1);
    EXPECT_NE(info.m_profileFace.GetTag(), firstProfile.GetTag());
    EXPECT_NEAR(info.m_depth, 3.0, 1e-9);

    // No planar face, or a face count that fits no profile: 0 and the result unchanged.
    PK_BODY_t sphere = 0;
    PK_AXIS2_sf_t basis;
    basis.location = PK_VECTOR_t{{0, 0, 0}};
    basis.axis = PK_VECTOR1_t{{0, 0, 1}};
    basis.ref_direction = PK_VECTOR1_t{{1, 0, 0}};
    ASSERT_EQ(PK_BODY_create_solid_sphere(2.0, &basis, &sphere), PK_ERROR_no_errors);
    ExtrusionInfo unchanged(QVFace(), QVFace(), QVUnitVector(), -7.0);
    EXPECT_EQ(FindBodyExtrusion(QVBody(sphere), unchanged), 0);
    EXPECT_EQ(FindBodyExtrusion(QVBody(miltest::MakeFlatFold().body), unchanged), 0);
    EXPECT_EQ(FindBodyExtrusion(QVBody(), unchanged), 0);
    EXPECT_EQ(unchanged.m_depth, -7.0);
    EXPECT_TRUE(unchanged.m_profileFace.IsNull());
}

TEST(ModelQueryLoops, ConvexityAnglesAndVertexCounts) {
    miltest::StartKernel();
    const miltest::Prism l = miltest::MakeLBlock();
    // The L's cap meets every side convexly; the side at the inner corner has the concave edge.
    QVTagList convex, concave;
    EXPECT_EQ(SplitLoopCoEdgesByConvexity(FirstLoop(l.cap0), convex, concave), 6);
    EXPECT_EQ(convex.num_entry(), 6);
    EXPECT_EQ(concave.num_entry(), 0);
    int inner = 0;
    for (int side : l.sides) {
        QVTagList cv, cc;
        SplitLoopCoEdgesByConvexity(FirstLoop(side), cv, cc);
        if (cc.num_entry() == 1) inner = side;
    }
    ASSERT_NE(inner, 0);
    struct Case {
        QVLoop loop;
        int noConvex, allConcave, noConcave, rightAngles;
    } cases[] = {
        {FirstLoop(l.cap0), 0, 0, 1, 1},
        {FirstLoop(inner), 0, 0, 0, 1},
        {QVLoop(), 1, 1, 1, 1},  // no co-edges: nothing contradicts
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoopHasNoConvexEdge(c.loop), c.noConvex);
        EXPECT_EQ(IsLoopAllConcave(c.loop), c.allConcave);
        EXPECT_EQ(LoopHasNoConcaveEdge(c.loop), c.noConcave);
        EXPECT_EQ(AreLoopEdgesAtRightAngles(c.loop), c.rightAngles);
    }
    EXPECT_EQ(AreFaceLoopEdgesAtRightAngles(QVFace(l.cap0)), 1);

    // Vertex counts and concentric circles: a square, a ring edge without vertices, no loop.
    const QVBody cylinder = Cylinder(2.0, 3.0);
    const QVLoop ring = FirstLoop(FaceAtZ(cylinder, 0, 3.0));
    EXPECT_EQ(LoopVertexCountDiffers(FirstLoop(l.cap0)), 0);
    EXPECT_EQ(LoopVertexCountDiffers(ring), 0);
    EXPECT_EQ(LoopVertexCountDiffers(QVLoop()), -1);
    EXPECT_EQ(AreLoopEdgesConcentricCircles(ring), 1);
    // Two half circles of one radius about one centre.
    const miltest::Prism disc = miltest::MakePrism({miltest::Arc(2, 0, 0, 0, true), miltest::Arc(-2, 0, 0, 0, true)}, 1, true);
    EXPECT_EQ(AreLoopEdgesConcentricCircles(FirstLoop(disc.cap0)), 1);
    EXPECT_EQ(LoopVertexCountDiffers(FirstLoop(disc.cap0)), 0);
    EXPECT_EQ(AreLoopEdgesConcentricCircles(FirstLoop(l.cap0)), 0);
    EXPECT_EQ(AreLoopEdgesConcentricCircles(QVLoop()), 0);

    // Collinear neighbours: on the block the first co-edge; with the bottom side split in two, the
    // split halves are passed over.
    const miltest::Prism block = miltest::MakeBlockPrism();
    EXPECT_EQ(FindNonCollinearCoEdge(FirstLoop(block.cap0)).GetTag(), FirstLoop(block.cap0).GetFirstCoEdge().GetTag());
    const miltest::Prism split = miltest::MakeSplitBlock();
    const QVCoEdge lone = FindNonCollinearCoEdge(FirstLoop(split.cap0));
    ASSERT_FALSE(lone.IsNull());
    EXPECT_NE(lone.GetEdge().GetTag(), split.bottomEdges[0]);
    EXPECT_NE(lone.GetEdge().GetTag(), split.bottomEdges[1]);
}

TEST(ModelQueryLoops, ListsGapsAndExtremeVertices) {
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeBlockPrism();
    const QVLoop cap = FirstLoop(block.cap0);
    AQVList<int> faces, coedges, edges;
    faces.Add(77);  // appended to, not replaced
    EXPECT_EQ(GetLoopAdjacentFaceTags(cap, faces), 5);
    for (int side : block.sides) EXPECT_TRUE(faces.Find(side)) << side;
    EXPECT_EQ(GetLoopCoEdgeTags(cap, coedges), 4);
    EXPECT_EQ(coedges[0], cap.GetFirstCoEdge().GetTag());
    EXPECT_EQ(GetLoopEdgeTags(cap, edges), 4);
    for (int e : block.bottomEdges) EXPECT_TRUE(edges.Find(e)) << e;

    QVTagList vertexTags;
    QVBody(block.body).GetAllVertices(vertexTags);
    AQVList<int> vertices;
    for (int i = 0; i < vertexTags.num_entry(); ++i) vertices.Add(vertexTags[i]);
    double gap = -1.0;
    EXPECT_EQ(GetVertexEdgeGap(QVVertex(vertices[0]), gap), 1);
    EXPECT_NEAR(gap, 0.0, 1e-9);
    EXPECT_EQ(GetVertexEdgeGap(QVVertex(), gap), 0);
    EXPECT_EQ(gap, 0.0);

    int first = 0, last = 0;
    // Ordered from the low extreme along the direction.
    ASSERT_EQ(FindExtremeVerticesAlongDirection(vertices, QVVector(1, 0, 0), QVPosition(0, 0, 0), first, last), 1);
    EXPECT_NEAR(QVVertex(first).GetPoint().Value().x(), 0.0, 1e-9);
    EXPECT_NEAR(QVVertex(last).GetPoint().Value().x(), 10.0, 1e-9);
    ASSERT_EQ(FindExtremeVerticesAlongDirection(vertices, QVVector(0, 0, -1), QVPosition(0, 0, 0), first, last), 1);
    EXPECT_NEAR(QVVertex(first).GetPoint().Value().z(), 10.0, 1e-9);
    EXPECT_NEAR(QVVertex(last).GetPoint().Value().z(), 0.0, 1e-9);
    AQVList<int> one;
    one.Add(vertices[0]);
    first = last = -5;
    EXPECT_EQ(FindExtremeVerticesAlongDirection(one, QVVector(1, 0, 0), QVPosition(), first, last), 0);
    EXPECT_EQ(first, -5);
}

TEST(ModelQueryLoops, LoopsComparedMatchedAndMadeIntoSheets) {
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeBlockPrism();
    const QVLoop cap0 = FirstLoop(block.cap0), cap1 = FirstLoop(block.cap1), side = FirstLoop(block.sides[0]);
    // The far cap, projected on the near cap's plane, lies on the near cap's edges; its box differs.
    EXPECT_EQ(LoopLiesOnLoop(cap1, cap0), 1);
    // A wall's edges project onto the cap's edge and corners; the L's inner corner does not.
    EXPECT_EQ(LoopLiesOnLoop(side, cap0), 1);
    EXPECT_EQ(LoopLiesOnLoop(FirstLoop(miltest::MakeLBlock().cap1), cap0), 0);
    EXPECT_EQ(LoopLiesOnLoop(QVLoop(), cap0), 0);
    EXPECT_EQ(AreLoopsCoincident(cap0, cap0), 1);
    EXPECT_EQ(AreLoopsCoincident(cap1, cap0), 0);
    EXPECT_EQ(AreLoopsCoincident(QVLoop(), cap0), 0);
    EXPECT_EQ(CompareLoopBoxes(cap0, cap1), 0);  // boxes apart
    EXPECT_EQ(CompareLoopBoxes(cap0, side), 0);  // overlapping, neither holds the other
    int nutFace = 0;
    QVLoop outer, hole;
    ASSERT_TRUE(NutFaceWithHole(nutFace, outer, hole));
    EXPECT_EQ(CompareLoopBoxes(outer, hole), 1);
    EXPECT_EQ(CompareLoopBoxes(hole, outer), -1);

    QVTagList one, same, two, mixed;
    one.push(cap0.GetTag());
    same.push(cap0.GetTag());
    two.push(cap0.GetTag());
    two.push(cap0.GetTag());
    mixed.push(cap0.GetTag());
    mixed.push(cap1.GetTag());
    EXPECT_EQ(MatchLoopLists(one, same), 1);
    EXPECT_EQ(MatchLoopLists(one, two), 0);    // lengths differ
    EXPECT_EQ(MatchLoopLists(two, mixed), 0);  // the near cap is matched once only
    EXPECT_EQ(MatchLoopLists(mixed, mixed), 1);
    EXPECT_EQ(AreLoopEdgesCoincident(cap0, cap1), 0);

    // Sheets of planar loops: the cap, and the nut's hole as a disc of its own; a curved face's
    // loop leaves the sheet as it was.
    QVBody sheet;
    MakeSheetFromPlanarLoop(cap0, sheet);
    ASSERT_FALSE(sheet.IsNull());
    EXPECT_EQ(sheet.GetNumFaces(), 1);
    EXPECT_NEAR(Area(sheet), 100.0, 1e-6);
    const QVFace made(miltest::FacesOf(sheet.GetTag())[0]);
    EXPECT_NEAR(made.GetPlaneNormal() % QVFace(block.cap0).GetPlaneNormal(), 1.0, 1e-9);
    // The hole runs clockwise about the nut face's normal; the sheet maker orients the disc to its
    // boundary, so the disc faces the other way.
    QVBody disc;
    MakeSheetFromPlanarLoop(hole, disc);
    ASSERT_FALSE(disc.IsNull());
    const QVFace discFace(miltest::FacesOf(disc.GetTag())[0]);
    EXPECT_NEAR(discFace.GetPlaneNormal() % QVFace(nutFace).GetPlaneNormal(), -1.0, 1e-9);
    EXPECT_EQ(AreLoopsCoincident(FirstLoop(discFace.GetTag()), hole), 1);
    const miltest::Prism filleted = miltest::MakeFilletedBlock();
    int curved = 0;
    for (int f : filleted.sides)
        if (GetFaceSurfaceKind(QVFace(f)) == 1) curved = f;
    QVBody kept(sheet.GetTag());
    MakeSheetFromPlanarLoop(FirstLoop(curved), kept);
    EXPECT_EQ(kept.GetTag(), sheet.GetTag());

    // Thickened loop solids: the same loop, a hole inside the outline, caps far apart.
    const double t = 1.0;
    EXPECT_EQ(CompareLoopSolids(QVFace(block.cap0), cap0, cap0, &t, 1e-6), 1);
    EXPECT_EQ(CompareLoopSolids(QVFace(nutFace), outer, hole, &t, 1e-6), 1);
    EXPECT_EQ(CompareLoopSolids(QVFace(block.cap0), cap0, cap1, &t, 1e-6), 0);
    EXPECT_EQ(CompareLoopSolids(QVFace(block.cap0), QVLoop(), cap1, &t, 1e-6), 0);
    sheet.DeleteBody();
    disc.DeleteBody();
}

TEST(ModelQueryBodies, ComparisonsContainmentAndUnions) {
    miltest::StartKernel();
    const QVBody big = Block(0, 0, 0, 10, 10, 10);
    const QVBody small = Block(2, 2, 2, 4, 4, 4);
    const QVBody across = Block(8, 8, 8, 12, 12, 12);
    const QVBody copy = big.Copy();
    const ModelQueryFaces query;
    EXPECT_EQ(query.CompareBodies(big, copy, 1e-6), 1);
    EXPECT_EQ(query.CompareBodies(big, small, 1e-6), 2);
    EXPECT_EQ(query.CompareBodies(small, big, 1e-6), 3);
    EXPECT_EQ(query.CompareBodies(big, across, 1e-6), 0);
    EXPECT_EQ(IsBodyInsideBody(small, big), 1);
    EXPECT_EQ(IsBodyInsideBody(across, big), 0);
    // The inputs are left as they were.
    EXPECT_NEAR(Volume(big), 1000.0, 1e-6);
    EXPECT_NEAR(Volume(small), 8.0, 1e-6);

    // The second body does not unite with the first, the third does.
    QVTagList list;
    const QVBody a = Block(0, 0, 0, 2, 2, 2), far = Block(50, 50, 50, 51, 51, 51), c = Block(1, 1, 1, 3, 3, 3);
    list.push(a.GetTag());
    list.push(far.GetTag());
    list.push(c.GetTag());
    const QVBody united = query.UniteBodyList(list);
    EXPECT_EQ(united.GetTag(), a.GetTag());
    EXPECT_NEAR(Volume(united), 15.0, 1e-6);
    EXPECT_TRUE(query.UniteBodyList(QVTagList()).IsNull());

    QVTagList volumes;
    EXPECT_EQ(SumBodyVolumes(volumes), 0.0);
    volumes.push(big.GetTag());
    volumes.push(0);
    volumes.push(small.GetTag());
    EXPECT_NEAR(SumBodyVolumes(volumes), 1008.0, 1e-6);

    EXPECT_EQ(IsPositionOnBodyFace(big, QVPosition(5, 5, 0)), 1);
    EXPECT_EQ(IsPositionOnBodyFace(big, QVPosition(0, 5, 0)), 0);  // on an edge
    EXPECT_EQ(IsPositionOnBodyFace(big, QVPosition(5, 5, -1)), 0);

    PK_EDGE_t edge = miltest::EdgesOf(big.GetTag())[0];
    PK_EDGE_make_wire_body_o_t options;
    PK_EDGE_make_wire_body_o_init(&options);
    PK_BODY_t wire = 0;
    ASSERT_EQ(PK_EDGE_make_wire_body(1, &edge, &options, &wire, nullptr), PK_ERROR_no_errors);
    EXPECT_EQ(IsWireBody(QVBody(wire)), 1);
    EXPECT_EQ(IsWireBody(big), 0);
    EXPECT_EQ(IsWireBody(QVBody()), 0);

    QVTagList doomed;
    doomed.push(wire);
    doomed.push(copy.GetTag());
    DeleteBodiesInList(doomed);
    EXPECT_EQ(doomed.num_entry(), 0);
    EXPECT_FALSE(Live(wire));
    EXPECT_FALSE(Live(copy.GetTag()));
    AQVList<int> ints;
    ints.Add(small.GetTag());
    DeleteBodiesInIntList(ints);
    EXPECT_EQ(ints.GetCount(), 0);
    EXPECT_FALSE(Live(small.GetTag()));
}

TEST(ModelQueryBodies, SewingAndThickening) {
    miltest::StartKernel();
    const QVBody block = Block(0, 0, 0, 4, 3, 2);
    const ModelQueryFaces query;
    AQVList<int> faces;
    for (int f : miltest::FacesOf(block.GetTag())) faces.Add(f);
    const int before = miltest::FacesOf(block.GetTag()).size();
    const QVBody sewn = query.SewFaceList(faces);
    ASSERT_FALSE(sewn.IsNull());
    EXPECT_NE(sewn.GetTag(), block.GetTag());
    EXPECT_NEAR(Volume(sewn), 24.0, 1e-6);
    EXPECT_EQ(static_cast<int>(miltest::FacesOf(block.GetTag()).size()), before);

    // One face cannot be sewn: the null body, and the one sheet made is gone again.
    AQVList<int> single;
    single.Add(faces[0]);
    PK_POINT_sf_t sf;
    sf.position = {{0, 0, 0}};
    PK_POINT_t probe = 0;
    PK_POINT_create(&sf, &probe);
    EXPECT_TRUE(query.SewFaceList(single).IsNull());
    EXPECT_TRUE(query.SewFaceList(AQVList<int>()).IsNull());
    PK_POINT_t after = 0;
    PK_POINT_create(&sf, &after);
    for (int t = probe + 1; t < after; ++t) {
        PK_CLASS_t cls = 0;
        if (PK_ENTITY_ask_class(t, &cls) == PK_ERROR_no_errors) {
            EXPECT_NE(cls, PK_CLASS_body) << t;
        }
    }

    // A face's sheet thickened to one side only.
    const QVBody sheet = query.MakeFaceSheetBody(QVFace(FaceAtZ(block, 0, 2.0)), 0);
    ASSERT_FALSE(sheet.IsNull());
    EXPECT_TRUE(query.MakeFaceSheetBody(QVFace(), 0).IsNull());
    EXPECT_EQ(query.ThickenSheetOneSide(sheet, 1e-9, 0), 0);
    EXPECT_EQ(query.ThickenSheetOneSide(QVBody(), 1.0, 0), 0);
    ASSERT_EQ(query.ThickenSheetOneSide(sheet, 0.5, 0), 1);
    EXPECT_NEAR(Volume(sheet), 6.0, 1e-6);

    // Two sheets that do not close sew into one open sheet, thickened when asked.
    const QVBody other = Block(0, 0, 10, 4, 3, 12);
    QVTagList open;
    open.push(query.MakeFaceSheetBody(QVFace(FaceAtZ(other, 0, 12.0)), 0).GetTag());
    for (int f : miltest::FacesOf(other.GetTag()))
        if (std::fabs(QVFace(f).GetBox().mid().x()) < 1e-9) open.push(query.MakeFaceSheetBody(QVFace(f), 0).GetTag());
    ASSERT_EQ(open.num_entry(), 2);
    const QVBody thick = query.SewBodyList(open, 0.25, 0);
    ASSERT_FALSE(thick.IsNull());
    EXPECT_GT(Volume(thick), 0.0);
    QVTagList lone;
    lone.push(query.MakeFaceSheetBody(QVFace(faces[0]), 0).GetTag());
    EXPECT_TRUE(query.SewBodyList(lone, 0.0, 0).IsNull());
    EXPECT_TRUE(query.SewBodyList(QVTagList(), 0.0, 0).IsNull());
}

TEST(ModelQueryBox, FaceInsideABoxAndSheetEdgeMaps) {
    miltest::StartKernel();
    const QVBody slab = Block(0, 0, 0, 10, 10, 1);
    const QVBody sheet = QVFace(FaceAtZ(slab, 0, 0.0)).CreateSheetBody();
    ASSERT_FALSE(sheet.IsNull());
    const ModelQueryBox query;
    QVBody inside;
    ASSERT_EQ(query.FindFaceBoundedByBoxImprint(QVBox(QVPosition(2, 3, -1), QVPosition(5, 7, 1)), sheet, inside), 1);
    ASSERT_FALSE(inside.IsNull());
    EXPECT_EQ(inside.GetNumFaces(), 1);
    EXPECT_NEAR(Area(inside), 12.0, 1e-6);
    // The given sheet is not changed.
    EXPECT_NEAR(Area(sheet), 100.0, 1e-6);
    // A box beside the sheet imprints nothing; the first face with one loop is still taken.
    QVBody whole;
    EXPECT_EQ(query.FindFaceBoundedByBoxImprint(QVBox(QVPosition(20, 20, -1), QVPosition(22, 22, 1)), sheet, whole), 1);
    ASSERT_FALSE(whole.IsNull());
    EXPECT_NEAR(Area(whole), 100.0, 1e-6);
    QVBody untouched(12345);
    EXPECT_EQ(query.FindFaceBoundedByBoxImprint(QVBox(QVPosition(2, 3, -1), QVPosition(5, 7, 1)), QVBody(), untouched),
              0);
    EXPECT_EQ(untouched.GetTag(), 12345);

    // The edge map pairs every outer edge with the copy's edge in the same place.
    QVBody copy;
    AQVOrderedMap<int, int> map;
    ASSERT_EQ(query.CopySheetWithEdgeMap(sheet, copy, map), 1);
    ASSERT_FALSE(copy.IsNull());
    EXPECT_EQ(map.GetCount(), 4);
    for (int e : miltest::EdgesOf(sheet.GetTag())) {
        int mapped = 0;
        ASSERT_EQ(map.Lookup(e, mapped), 1) << e;
        EXPECT_EQ(QVEdge(mapped).GetMidPos(), QVEdge(e).GetMidPos()) << e;
    }
    // A sheet bounded by one ring edge maps that edge.
    const QVBody cylinder = Cylinder(1.0, 2.0);
    const QVBody disc = QVFace(FaceAtZ(cylinder, 0, 2.0)).CreateSheetBody();
    QVBody discCopy;
    AQVOrderedMap<int, int> ring;
    EXPECT_EQ(query.CopySheetWithEdgeMap(disc, discCopy, ring), 1);
    EXPECT_EQ(ring.GetCount(), 1);
    // Two faces: 0 and the copy left as it was.
    QVBody none(54321);
    AQVOrderedMap<int, int> empty;
    EXPECT_EQ(query.CopySheetWithEdgeMap(slab, none, empty), 0);
    EXPECT_EQ(none.GetTag(), 54321);
    EXPECT_EQ(empty.GetCount(), 0);
}

TEST(ModelQueryLoops, PlanarBSurfaceFaceAnswersAsItsPlane) {
    // The sheet face on a NURBS surface that is exactly the plane z = 1 + 0.3 x + 0.2 y.
    miltest::StartKernel();
    const QVFace twin(miltest::MakePlaneTwin());
    const QVLoop loop = FirstLoop(twin.GetTag());
    ASSERT_FALSE(loop.IsNull());
    EXPECT_EQ(AreLoopsCoincident(loop, loop), 1);
    EXPECT_EQ(LoopLiesOnLoop(loop, loop), 1);
    QVBody sheet;
    MakeSheetFromPlanarLoop(loop, sheet);
    ASSERT_FALSE(sheet.IsNull());
    const QVFace made(miltest::FacesOf(sheet.GetTag())[0]);
    EXPECT_NEAR(made.GetPlaneNormal() % twin.GetPlaneNormal(), 1.0, 1e-9);
    EXPECT_NEAR(made.GetArea(), twin.GetArea(), 1e-6);
    // The analytic sheet and the twin cover the same loop.
    const QVLoop madeLoop = FirstLoop(made.GetTag());
    EXPECT_EQ(AreLoopsCoincident(madeLoop, loop), 1);
    EXPECT_EQ(CompareLoopBoxes(madeLoop, loop), 1);  // equal boxes: the first holds the second

    QVBody copy;
    AQVOrderedMap<int, int> map;
    const QVBody twinBody = GetBodyOfFace(twin);
    ASSERT_EQ(ModelQueryBox().CopySheetWithEdgeMap(twinBody, copy, map), 1);
    EXPECT_EQ(map.GetCount(), static_cast<int>(miltest::EdgesOf(twinBody.GetTag()).size()));
    sheet.DeleteBody();
    copy.DeleteBody();
}

// The geometry owned by no part, over the session's partitions.
static size_t OrphanGeometryCount() {
    size_t n = 0;
    for (const auto& [tag, partition] : kivu::pk::store::TheSession().partitions()) n += partition.state.orphans.size();
    return n;
}

TEST(PlanarLoopSheet, FaceLoopSheetsFaceTheWayTheirLoopRuns) {
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeBlockPrism();
    const QVLoop cap = FirstLoop(block.cap0);
    const QVUnitVector n = QVFace(block.cap0).GetPlaneNormal();
    // The curves the sheet is made of are copied into it: the oriented copies of the loop's curves
    // leave nothing behind.
    const size_t orphans = OrphanGeometryCount();
    QVBody sheet;
    ASSERT_EQ(MakeSheetFromFaceLoop(QVFace(block.cap0), cap, sheet, 0), 1);
    const QVFace face(miltest::FacesOf(sheet.GetTag())[0]);
    EXPECT_NEAR(face.GetPlaneNormal() % n, 1.0, 1e-9);
    EXPECT_NEAR(face.GetArea(), 100.0, 1e-6);
    EXPECT_EQ(AreLoopsCoincident(FirstLoop(face.GetTag()), cap), 1);
    sheet.DeleteBody();
    EXPECT_EQ(OrphanGeometryCount(), orphans);
    // The reversed normal goes to the sheet maker, which orients the face to its boundary: the
    // loop runs anticlockwise about the face's normal, so the sheet still faces that way.
    QVBody flipped;
    ASSERT_EQ(MakeSheetFromFaceLoop(QVFace(block.cap0), cap, flipped, 1), 1);
    const QVFace other(miltest::FacesOf(flipped.GetTag())[0]);
    EXPECT_NEAR(other.GetPlaneNormal() % n, 1.0, 1e-9);
    EXPECT_NEAR(other.GetArea(), 100.0, 1e-6);
    flipped.DeleteBody();

    // A null loop and a loop of a curved face: no sheet.
    const miltest::Prism filleted = miltest::MakeFilletedBlock();
    int curved = 0;
    for (int f : filleted.sides)
        if (GetFaceSurfaceKind(QVFace(f)) == 1) curved = f;
    ASSERT_NE(curved, 0);
    struct Case {
        const char* name;
        int face;
        QVLoop loop;
    } cases[] = {{"null loop", block.cap0, QVLoop()},
                 {"curved face", curved, FirstLoop(curved)}};
    for (const Case& c : cases) {
        QVBody none(99);
        EXPECT_EQ(MakeSheetFromFaceLoop(QVFace(c.face), c.loop, none, 0), 0) << c.name;
        EXPECT_TRUE(none.IsNull()) << c.name;
    }
}
