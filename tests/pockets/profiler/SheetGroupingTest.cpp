// The grouping tests and the rebuilding of a merged pocket's sheet on the stepped blind pocket
// ([5, 15]^2 down to z = 5, inside it [8, 12]^2 down to z = 2) and its B-surface copy.
#include <memory>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "PocketTestSupport.h"
#include "ProfilerFixtures.h"
#include "geometry/QVTransf.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/profiler/ProfilerSheetGrouping.h"

namespace profilertest {
namespace {

AQVList<int> Faces(std::initializer_list<int> items) {
    AQVList<int> out;
    for (int i : items)
        out.Add(i);
    return out;
}

QVTagList RimEdgesOf(int face) {
    QVTagList coedges;
    GetFaceLoopEdges(QVFace(face), nullptr, &coedges);
    QVTagList edges;
    for (int i = 0; i < coedges.num_entry(); ++i)
        edges.push(QVCoEdge(coedges[i]).GetEdge().GetTag());
    return edges;
}

// The square [5, 15]^2 of the top face's opening as a sheet, moved to the height z.
QVBody RimSheet(int top, double z) {
    QVBody sheet = TheModelOps().MakeSheetFromEdges(RimEdgesOf(top), nullptr, 0, QVUnitVector(0, 0, 1), 0);
    if (!sheet.IsNull())
        sheet.Transform(GetTranslateTransf(QVVector(0, 0, z - 10.0)));
    return sheet;
}

TEST(SheetGroupingTest, SurfacesListsAndTheSheetAtTheOrigin) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = blindtest::MakePart(Shape::Stepped, nurbs);
        ASSERT_NE(part.body, 0);
        const int top = blindtest::PlanarFace(part, kUp, QVPosition(2, 2, 10));
        const int upper = blindtest::PlanarFace(part, kUp, QVPosition(6, 6, 5));
        const int lower = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 2));

        struct SurfaceCase {
            AQVList<int> a, b;
            int expected;
        } surfaces[] = {{Faces({upper}), Faces({upper}), 1},
                        {Faces({upper}), Faces({lower}), 0},
                        {Faces({upper, lower}), Faces({upper}), 0},
                        {Faces({}), Faces({upper}), 0},
                        {Faces({top}), Faces({}), 0}};
        for (const SurfaceCase& c : surfaces)
            EXPECT_EQ(AllFacesOnSameSurface(c.a, c.b), c.expected);

        std::unique_ptr<QVMcPocketFeature> pocket(FloorPocket(lower, QVPosition(10, 10, 2)));
        pocket->SetFaceList1(Faces({11, 12}));
        pocket->SetFaceList3(Faces({12, 13}));
        pocket->SetFaceList2(Faces({14, 11}));
        AQVList<int> out = Faces({13});
        AppendFaceLists1And3And2(pocket.get(), out);
        ASSERT_EQ(out.GetCount(), 4);
        EXPECT_EQ(out[0], 13);
        EXPECT_EQ(out[1], 11);
        EXPECT_EQ(out[2], 12);
        EXPECT_EQ(out[3], 14);
        AppendFaceLists1And3And2(nullptr, out);
        EXPECT_EQ(out.GetCount(), 4);

        // From below, on and above the origin's level, the sheet comes to z = 2.
        for (double z : {-1.0, 2.0, 9.0}) {
            SCOPED_TRACE(z);
            QVBody sheet = RimSheet(top, z);
            ASSERT_FALSE(sheet.IsNull());
            MovePocketSheetToOrigin(pocket.get(), sheet);
            EXPECT_NEAR(sheet.GetBox().z_range().low(), 2.0, 1e-6);
            EXPECT_NEAR(sheet.GetBox().z_range().high(), 2.0, 1e-6);
            sheet.DeleteBody();
        }
    }
}

TEST(SheetGroupingTest, FloorsSweptOntoTheSheetAreFoundAgainAndTheSheetMapsToTheWalls) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = blindtest::MakePart(Shape::Stepped, nurbs);
        ASSERT_NE(part.body, 0);
        const int top = blindtest::PlanarFace(part, kUp, QVPosition(2, 2, 10));
        const int upper = blindtest::PlanarFace(part, kUp, QVPosition(6, 6, 5));
        const int lower = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 2));

        // The deeper floor's sheet, just under the rim sheet at its level, swept up through it.
        QVBody target = RimSheet(top, 2.0);
        ASSERT_FALSE(target.IsNull());
        QVBody floorSheet = CreateFaceSheetBody(QVFace(lower));
        ASSERT_FALSE(floorSheet.IsNull());
        floorSheet.Transform(GetTranslateTransf(QVVector(0, 0, -1)));
        ImprintSweptSheets(Faces({floorSheet.GetTag(), 0}), QVUnitVector(0, 0, 1), target);
        EXPECT_EQ(target.GetNumFaces(), 2);
        EXPECT_EQ(floorSheet.GetNumFaces(), 1);
        EXPECT_NEAR(floorSheet.GetBox().z_range().low(), 1.0, 1e-6);

        AQVList<int> found;
        FindFloorMatchingFaces(target, Faces({lower}), found);
        ASSERT_EQ(found.GetCount(), 1);
        EXPECT_TRUE(QVFace(found[0]).GetBox().AreBoxSame(QVFace(lower).GetBox(), 1e-4));
        AQVList<int> none;
        FindFloorMatchingFaces(target, Faces({upper}), none);
        EXPECT_EQ(none.GetCount(), 0);

        // The spanning face of the imprinted sheet has the floor's outline as its hole.
        QVTagList inner;
        GetSpanningFaceInnerEdges(target, inner);
        EXPECT_EQ(inner.num_entry(), 4);
        QVTagList noHole;
        GetSpanningFaceInnerEdges(floorSheet, noHole);
        EXPECT_EQ(noHole.num_entry(), 0);
        target.DeleteBody();
        floorSheet.DeleteBody();

        // The rim sheet half-way down the upper pocket's walls: each edge lies on its wall; an entry
        // already in the map stays. The floor's sheet at that height touches no wall.
        std::unique_ptr<QVMcPocketFeature> pocket(FloorPocket(upper, QVPosition(6, 6, 5)));
        QVBody walled = RimSheet(top, 7.0);
        pocket->SetSheetBodyTag(walled.GetTag());
        AQVOrderedMap<int, int> map;
        map.SetAt(999999, 1);
        MapSheetEdgesToWallFaces(pocket.get(), map);
        EXPECT_EQ(map.GetCount(), 5);
        AQVOrderedMap<int, int>::POSITION pos = map.GetStartPosition();
        while (pos) {
            int edge = 0, face = 0;
            map.GetNextAssoc(pos, edge, face);
            if (edge != 999999) {
                EXPECT_TRUE(pocket->GetFaceList9().Find(face));
            }
        }
        QVBody aside = CreateFaceSheetBody(QVFace(lower));
        aside.Transform(GetTranslateTransf(QVVector(0, 0, 5)));
        pocket->SetSheetBodyTag(aside.GetTag());
        AQVOrderedMap<int, int> empty;
        MapSheetEdgesToWallFaces(pocket.get(), empty);
        EXPECT_EQ(empty.GetCount(), 0);
    }
}

} // namespace
} // namespace profilertest
