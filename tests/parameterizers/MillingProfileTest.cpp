// Profile sheets of milling feature ends with their edge-face maps, and the edge-edge maps that
// lead from the sheet edges back to the part's edges, on the blind pocket, the plate with a hole
// and a cylinder.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FeatureModelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "ParameterizerFixtures.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CflRecords.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"

namespace {

// Takes a std::vector so that a braced list such as {part.floor} can be written at the call; order
// and duplicates are kept.
AQVList<int> TagList(const std::vector<int>& tags) {
    AQVList<int> list;
    for (int t : tags) list.Append(t);
    return list;
}

QVTagList SheetEdges(const QVBody& sheet) {
    QVTagList edges;
    sheet.GetAllEdges(edges);
    return edges;
}

// The pocket as a blind milling feature: walls, floor, FaceIds5 the floor and FaceIds6 the face it
// opens in; the bottom sheet made from the floor, the top one that sheet moved to the opening.
struct PocketFeature {
    // The sharp-cornered variant: neighbouring walls meet directly in an edge, with no blend faces
    // between them. Declared first, so the constructor body can read its tags.
    paramtest::BlindPocketPart part = paramtest::MakeBlindPocket(false);
    CMfgPocketFeature feature;
    QVBody bottom, top;
    PocketFeature() {
        // The axis points along +y, from the opening at y = 0 down to the floor at y = 4.
        const double d[3] = {0, 1, 0};
        feature.SetAxis(d);
        feature.SetEndType(1);
        feature.SetVolumeType(1);
        feature.SetCSFs(TagList(part.walls));
        feature.SetCEFs(TagList({part.floor}));
        feature.SetFaceIds5(TagList({part.floor}));
        feature.SetFaceIds6(TagList({part.top}));
        CMfgMillingFeatureParameterizer p;
        AQVOrderedMap<int, int> bottomMap, topMap;
        // EXPECT is used here because the ASSERT macros return from the enclosing function and
        // cannot stand in a constructor. A failure is reported, but the test that built the pocket
        // still runs on.
        EXPECT_EQ(p.MakeProfileSheetFromFace(TagList(part.walls), QVFace(part.floor), bottom, bottomMap), 1);
        // Needs the bottom sheet and its map to be filled already. The move by -4 along y takes
        // the sheet from the floor at y = 4 to the opening at y = 0, and topMap is keyed by the
        // edges of the new sheet.
        EXPECT_EQ(p.MakeTranslatedProfileSheet(QVVector(0, -4, 0), bottom, bottomMap, top, topMap), 1);
        // The feature gets the sheet as a tag and its map separately, so the two must be set as a
        // pair: a map's keys are edge tags of one particular sheet.
        feature.SetBottomProfileSheet(bottom.GetTag());
        feature.SetBottomEdgeFaceMap(bottomMap);
        feature.SetTopProfileSheet(top.GetTag());
        feature.SetTopEdgeFaceMap(topMap);
    }
};

// Each sheet edge is mapped to the part edge between its wall and the end face.
void ExpectEdgesBetweenWallsAnd(const AQVOrderedMap<int, int>& edgeEdge, const AQVOrderedMap<int, int>& edgeFace,
                                const QVBody& sheet, int endFace) {
    const QVTagList edges = SheetEdges(sheet);
    // One edge per wall of the pocket. A failed ASSERT leaves only this helper; the calling test
    // continues with its next statement.
    ASSERT_EQ(edges.num_entry(), 4);
    for (int i = 0; i < edges.num_entry(); ++i) {
        int wall = 0, edge = 0;
        ASSERT_TRUE(edgeFace.Lookup(edges[i], wall));
        ASSERT_TRUE(edgeEdge.Lookup(edges[i], edge));
        QVFace a, b;
        GetEdgeFaces(QVEdge(edge), a, b);
        // Either order of the two faces is accepted, since which one GetEdgeFaces delivers first
        // has no meaning for the check.
        const bool between = (a.GetTag() == wall && b.GetTag() == endFace) || (b.GetTag() == wall && a.GetTag() == endFace);
        EXPECT_TRUE(between) << "sheet edge " << i;
    }
}

}  // namespace

// Covers both shapes of end face: a plate top with a hole, whose sheet must come out as one face
// with four outer edges and no inner loop, and the pocket floor, which has no hole to fill.
TEST(ProfileSheets, FromTheEndFaceWithItsHolesFilled) {
    CMfgMillingFeatureParameterizer p;
    const int plate = paramtest::PlateWithHoleTop();
    ASSERT_NE(plate, 0);
    QVBody sheet;
    AQVOrderedMap<int, int> map;
    // An empty wall list is valid input here: the sheet is still made and the call returns 1.
    ASSERT_EQ(p.MakeProfileSheetFromFace(AQVList<int>(), QVFace(plate), sheet, map), 1);
    EXPECT_EQ(sheet.GetNumFaces(), 1);
    EXPECT_EQ(sheet.GetFirstFace().GetNumInnerLoops(), 0);
    EXPECT_EQ(SheetEdges(sheet).num_entry(), 4);
    sheet.DeleteBody();

    // A floor without holes: its own sheet, each edge on the wall it borders.
    PocketFeature pocket;
    AQVOrderedMap<int, int> bottomMap;
    pocket.feature.GetBottomProfile(bottomMap);
    const QVTagList edges = SheetEdges(pocket.bottom);
    ASSERT_EQ(edges.num_entry(), 4);
    // Collects the distinct walls. Four edges that lead to four different walls mean the map is
    // one to one; two edges on the same wall would leave the count at 3.
    AQVList<int> seen;
    for (int i = 0; i < edges.num_entry(); ++i) {
        int wall = 0;
        ASSERT_TRUE(bottomMap.Lookup(edges[i], wall));
        EXPECT_TRUE(TagList(pocket.part.walls).Find(wall));
        seen.AddUnique(wall);
    }
    EXPECT_EQ(seen.GetCount(), 4);
}

// Follows the map through three copies of the bottom sheet: one moved to the opening, one moved by
// nothing and one swept with zero draft. Copies have edge tags of their own, so the walls can't be
// compared by looking up the same key in both maps.
TEST(ProfileSheets, TranslatedAndTaperedCopiesKeepTheWallMap) {
    PocketFeature pocket;
    AQVOrderedMap<int, int> bottomMap, topMap;
    pocket.feature.GetBottomProfile(bottomMap);
    pocket.feature.GetTopProfile(topMap);
    EXPECT_NEAR(pocket.top.GetBox().low().y(), 0.0, 1e-6);
    const QVTagList bottomEdges = SheetEdges(pocket.bottom), topEdges = SheetEdges(pocket.top);
    ASSERT_EQ(topEdges.num_entry(), 4);
    for (int i = 0; i < topEdges.num_entry(); ++i) {
        int wall = 0;
        ASSERT_TRUE(topMap.Lookup(topEdges[i], wall));
        // The wall of the bottom edge straight below.
        const QVPosition m = QVEdge(topEdges[i]).GetMidPos();
        // Edges are paired by the x and z of their midpoints, because the top sheet differs from
        // the bottom one only by the shift along y. The order in which the two bodies list their
        // edges therefore doesn't matter.
        for (int k = 0; k < bottomEdges.num_entry(); ++k) {
            const QVPosition b = QVEdge(bottomEdges[k]).GetMidPos();
            int below = 0;
            if (std::fabs(b.x() - m.x()) < 1e-6 && std::fabs(b.z() - m.z()) < 1e-6 &&
                bottomMap.Lookup(bottomEdges[k], below)) {
                EXPECT_EQ(wall, below);
            }
        }
    }

    CMfgMillingFeatureParameterizer p;
    QVBody same;
    AQVOrderedMap<int, int> sameMap;
    // A zero vector is not an error: it gives a sheet with a full map of four entries. That sheet
    // is deleted below while pocket.bottom stays in use, so it has to be a body of its own.
    ASSERT_EQ(p.MakeTranslatedProfileSheet(QVVector(0, 0, 0), pocket.bottom, bottomMap, same, sameMap), 1);
    EXPECT_EQ(sameMap.GetCount(), 4);
    same.DeleteBody();

    // Without draft the swept far face is the floor's outline at the opening.
    pocket.feature.SetMaxDepth(4.0);
    pocket.feature.SetDraftAngle(0.0);
    QVBody tapered;
    AQVOrderedMap<int, int> taperedMap;
    ASSERT_EQ(p.MakeTaperedProfileSheet(&pocket.feature, pocket.bottom, bottomMap, tapered, taperedMap), 1);
    EXPECT_NEAR(tapered.GetBox().low().y(), 0.0, 1e-6);
    EXPECT_NEAR(tapered.GetBox().high().y(), 0.0, 1e-6);
    EXPECT_EQ(taperedMap.GetCount(), 4);
    tapered.DeleteBody();
    // A null feature is refused with 0.
    EXPECT_EQ(p.MakeTaperedProfileSheet(nullptr, pocket.bottom, bottomMap, tapered, taperedMap), 0);
}

TEST(ProfileSheets, FromTheIntersectionOfACylindricalWallWithItsEnd) {
    fmtest::StartKernel();
    const int cylinder = fmtest::MakeCylinder(2.5, 3.0);
    ASSERT_NE(cylinder, 0);
    int side = 0, cap = 0;
    const AQVList<int> faces = fmtest::FacesOf(cylinder);
    for (int i = 0; i < faces.GetCount(); ++i) {
        // The faces are told apart by their normal: a length near 0 is taken as the face that
        // isn't planar, and z above 0.5 picks the end facing +z. The opposite end has z near -1
        // and matches neither branch.
        const QVUnitVector n = QVFace(faces[i]).GetPlaneNormal();
        if (n.len() < 0.5)
            side = faces[i];
        else if (n.z() > 0.5)
            cap = faces[i];
    }
    ASSERT_NE(side, 0);
    ASSERT_NE(cap, 0);
    CMfgMillingFeatureParameterizer p;
    QVBody disc;
    AQVOrderedMap<int, int> map;
    // The sheet is bounded by where the wall meets the plane of the cap. A full cylinder gives one
    // closed edge, hence a single map entry that leads to the side face.
    ASSERT_EQ(p.MakeProfileSheetFromIntersection(QVUnitVector(0, 0, 1), TagList({side}), QVFace(cap), disc, map), 1);
    EXPECT_EQ(disc.GetNumFaces(), 1);
    ASSERT_EQ(map.GetCount(), 1);
    const QVTagList edges = SheetEdges(disc);
    ASSERT_EQ(edges.num_entry(), 1);
    int wall = 0;
    EXPECT_TRUE(map.Lookup(edges[0], wall));
    EXPECT_EQ(wall, side);
    disc.DeleteBody();
    // Without walls there is nothing to intersect, so the result is 0, whereas
    // MakeProfileSheetFromFace accepts an empty wall list.
    EXPECT_EQ(p.MakeProfileSheetFromIntersection(QVUnitVector(0, 0, 1), AQVList<int>(), QVFace(cap), disc, map), 0);
}

TEST(ProfileSheets, ReferenceFrameAtTheEndOfAWallToWallEdge) {
    const paramtest::BlindPocketPart part = paramtest::MakeBlindPocket(false);
    // Two neighbouring walls: one edge between them, running from the opening to the floor.
    int first = part.walls[0], second = 0;
    for (int w : part.walls)
        if (w != first && GetSharedEdges(QVFace(first), QVFace(w)).num_entry() > 0) second = w;
    ASSERT_NE(second, 0);
    CMfgPocketFeature f;
    // Only two walls are given, so there is exactly one wall-to-wall edge to find and the expected
    // point does not depend on a choice among several.
    f.SetCSFs(TagList({first, second}));
    CMfgMillingFeatureParameterizer p;
    QVPosition point;
    QVUnitVector direction;
    ASSERT_EQ(p.FindProfileReferenceFrame(QVFace(part.floor), point, direction, &f), 1);
    // The point is the floor end of that edge, at y = 4 rather than y = 0, and the direction runs
    // along +y, from the opening towards the floor.
    EXPECT_NEAR(point.y(), 4.0, 1e-6);
    EXPECT_NEAR(direction.y(), 1.0, 1e-6);
    CMfgPocketFeature none;
    // Starts from a recognisable value, to show that a feature without walls gives 0 and leaves
    // the caller's point as it was.
    QVPosition kept(1, 2, 3);
    EXPECT_EQ(p.FindProfileReferenceFrame(QVFace(part.floor), kept, direction, &none), 0);
    EXPECT_EQ(kept.x(), 1.0);
}

TEST(EdgeEdgeMap, BothMethodsLeadEachSheetEdgeToTheWallsEdgeAtTheEnd) {
    PocketFeature pocket;
    AQVOrderedMap<int, int> bottomFaces, topFaces, map;
    pocket.feature.GetBottomProfile(bottomFaces);
    pocket.feature.GetTopProfile(topFaces);
    CMfgMillingFeatureParameterizer p;

    // Without options: CLASS_I.
    p.ComputeEdgeEdgeMap(&pocket.feature, 0);
    pocket.feature.GetBottomEdgeEdgeMap(map);
    ExpectEdgesBetweenWallsAnd(map, bottomFaces, pocket.bottom, pocket.part.floor);
    p.ComputeEdgeEdgeMap(&pocket.feature, 1);
    pocket.feature.GetTopEdgeEdgeMap(map);
    ExpectEdgesBetweenWallsAnd(map, topFaces, pocket.top, pocket.part.top);

    // CLASS_II at the bottom end.
    CMfgRecognitionOptions options;
    const int classTwo = 1;
    options.SetEdgeEdgeMapType(&classTwo);
    p.SetOptions(&options);
    // Empties the map left by the first run. Otherwise the CLASS_I result would satisfy the checks
    // below even if CLASS_II wrote nothing.
    pocket.feature.SetBottomEdgeEdgeMap(AQVOrderedMap<int, int>());
    p.ComputeEdgeEdgeMap(&pocket.feature, 0);
    pocket.feature.GetBottomEdgeEdgeMap(map);
    ExpectEdgesBetweenWallsAnd(map, bottomFaces, pocket.bottom, pocket.part.floor);

    // Another option value changes neither map.
    const int other = 7;
    // SetOptions is not called again: the parameterizer has to see the change in the options
    // object it was given. If it still worked with the former value, the map would be filled with
    // four entries.
    options.SetEdgeEdgeMapType(&other);
    pocket.feature.SetBottomEdgeEdgeMap(AQVOrderedMap<int, int>());
    p.ComputeEdgeEdgeMap(&pocket.feature, 0);
    // map still holds the four entries of the previous read, so a count of 0 also needs the getter
    // to replace the contents rather than add to them.
    pocket.feature.GetBottomEdgeEdgeMap(map);
    EXPECT_EQ(map.GetCount(), 0);
}

TEST(EdgeEdgeMap, ASheetEdgeWithoutAWall) {
    PocketFeature pocket;
    AQVOrderedMap<int, int> bottomFaces, map;
    pocket.feature.GetBottomProfile(bottomFaces);
    const QVTagList edges = SheetEdges(pocket.bottom);
    // Tag 0 stands for no wall. The key stays in the face map, so the methods meet an edge that is
    // listed but leads nowhere, not one that is absent.
    bottomFaces[edges[0]] = 0;
    pocket.feature.SetBottomEdgeFaceMap(bottomFaces);
    CMfgMillingFeatureParameterizer p;
    p.ComputeEdgeEdgeMapClassI(&pocket.feature, 0);
    pocket.feature.GetBottomEdgeEdgeMap(map);
    int edge = 0;
    EXPECT_FALSE(map.Lookup(edges[0], edge));  // CLASS_I: no entry
    EXPECT_EQ(map.GetCount(), 3);
    p.ComputeEdgeEdgeMapClassII(&pocket.feature, 0);
    pocket.feature.GetBottomEdgeEdgeMap(map);
    // The result of Lookup is what counts here, since edge is 0 beforehand as well. A reader of a
    // CLASS_II map must check the value for 0, while in a CLASS_I map the missing key says the
    // same.
    EXPECT_TRUE(map.Lookup(edges[0], edge));  // CLASS_II: an entry of 0
    EXPECT_EQ(edge, 0);
    EXPECT_EQ(map.GetCount(), 4);
}

TEST(EdgeEdgeMap, TheFaceAcrossLooksPastEndBlends) {
    const paramtest::BlindPocketPart rounded = paramtest::MakeBlindPocket(true);
    // A wall's coedge along a corner blend: the blend's far side is the face across it.
    int wall = 0, corner = 0, coedge = 0;
    for (int w : rounded.walls)
        for (int c : rounded.corners) {
            const QVTagList shared = GetSharedEdges(QVFace(w), QVFace(c));
            // The test on coedge keeps the first match, so wall, corner and coedge always belong
            // together although the loops run to the end.
            if (!coedge && shared.num_entry() > 0) {
                wall = w;
                corner = c;
                coedge = shared[0];
            }
        }
    ASSERT_NE(coedge, 0);
    // The coedge must lie on the wall's side of the edge. On the blend's side the face across
    // would be the wall itself, and no blend would be met.
    ASSERT_EQ(QVCoEdge(coedge).GetFace().GetTag(), wall);
    int other = 0;
    // The corner blend joins two walls; this is the one on its far side, the expected answer when
    // the blend is looked past.
    for (int w : rounded.walls)
        if (w != wall && GetSharedEdges(QVFace(w), QVFace(corner)).num_entry() > 0) other = w;
    ASSERT_NE(other, 0);

    // The geometry is the same in each case; only the fillet record changes. In the first, the
    // coedge's wall is on side one, so the answer is side two's face, other. With the sides
    // swapped the answer is the same. A topological type of 2 or an empty side leaves the corner
    // itself as the answer.
    struct Case {
        const char* what;
        int topologicalType;
        std::vector<int> one, two;
        int across;
        int vertexBlend;
    } cases[] = {
        {"an edge blend leads to its other side", 1, {wall}, {other}, other, 0},
        {"seen from the other side too", 1, {other}, {wall}, other, 0},
        {"a vertex blend stays the face across and is reported", 2, {wall}, {other}, corner, 1},
        {"a blend without sides is passed over", 1, {}, {other}, corner, 0},
    };
    CMfgMillingFeatureParameterizer p;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* blend = new CflFeature(1, c.topologicalType, nullptr, new CflConstEdgeFillet);
        CMfgFilletFeature fillet;
        fillet.SetCflFeature(blend);
        AQVList<int> faces = TagList({corner}), one = TagList(c.one), two = TagList(c.two);
        fillet.SetBlendFaces(faces);
        fillet.SetSideOneFaces(one);
        fillet.SetSideTwoFaces(two);
        CMfgPtrList blends;
        // The list holds the address of a local, so it is built anew in each pass and must not be
        // used after the fillet is gone.
        blends.AddTail(static_cast<CMfgFeature*>(&fillet));
        QVFace found;
        int vertexBlend = 0;
        p.GetFaceAcrossBlends(QVCoEdge(coedge), blends, TagList({corner}), found, vertexBlend);
        EXPECT_EQ(found.GetTag(), c.across);
        EXPECT_EQ(vertexBlend, c.vertexBlend);
    }
    // A face across that is no blend face is the answer as it is.
    QVFace found;
    int vertexBlend = 0;
    // The same coedge and the same corner face as above, but with both lists empty nothing marks
    // the corner as a blend, so it is returned directly.
    p.GetFaceAcrossBlends(QVCoEdge(coedge), CMfgPtrList(), AQVList<int>(), found, vertexBlend);
    EXPECT_EQ(found.GetTag(), corner);
}
