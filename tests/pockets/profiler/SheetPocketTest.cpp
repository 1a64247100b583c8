// The pocket feature's lists and origin from a second-generation sheet: a wall sheet's step edges
// give its walls, a level sheet's faces its floor, and its origin lies at its level below the
// face it was seen on (the sharp blind pocket block and its B-surface copy).
#include <memory>
#include <vector>

#include "PocketTestSupport.h"
#include "ProfilerFixtures.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "pockets/profiler/McPocketFromSheet.h"

namespace profilertest {
namespace {

std::vector<int> TagsOf(const AQVList<int>& list) {
    std::vector<int> out;
    for (int i = 0; i < list.GetCount(); ++i)
        out.push_back(list[i]);
    return out;
}

TEST(SheetPocketTest, AWallSheetTakesItsWallsFromItsStepEdges) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = blindtest::MakePart(Shape::Sharp, nurbs);
        ASSERT_NE(part.body, 0);
        const std::vector<int> w = blindtest::PocketWalls(part);
        ASSERT_EQ(w.size(), 4u);
        const int top = blindtest::PlanarFace(part, kUp, QVPosition(2, 2, 10));
        // Step edges: with walls of their own; without, beside a sloped near face; beside a flat near
        // face (skipped); without a near face (skipped); a repeat of a wall.
        QVVisibleFace sloped;
        sloped.Mark = 0;
        sloped.SecondFaces.Add(w[2]);
        QVVisibleFace flat;
        flat.Mark = 1;
        flat.SecondFaces.Add(w[3]);
        QVVisibleEdge own, viaSloped, viaFlat, bare, repeat;
        own.Faces.Add(w[0]);
        own.Faces.Add(w[1]);
        own.Edges.Add(1);
        viaSloped.FirstFace = &sloped;
        viaSloped.Edges.Add(2);
        viaFlat.FirstFace = &flat;
        viaFlat.Edges.Add(3);
        bare.Edges.Add(4);
        repeat.Faces.Add(w[1]);
        repeat.Edges.Add(5);
        McPocketSheetFeature sheet;
        sheet.m_kind = 2;
        for (QVVisibleEdge* e : {&own, &viaSloped, &viaFlat, &bare, &repeat})
            sheet.m_lowerEdges.Add(e);
        QVVisibleFace seen;
        seen.SecondFaces.Add(top);
        sheet.m_faces.Add(&seen);

        QVMcPocketFeature pocket;
        McPocketFromSheet::SetFloorFaces(&pocket, &sheet);
        McPocketFromSheet::SetWallFaces(&pocket, &sheet);
        EXPECT_EQ(pocket.GetFaceList4().GetCount(), 0);
        EXPECT_EQ(TagsOf(pocket.GetFaceList1()), (std::vector<int>{w[0], w[1], w[2]}));
        EXPECT_EQ(TagsOf(pocket.GetFaceList9()), TagsOf(pocket.GetFaceList1()));
        EXPECT_EQ(pocket.GetFaceList3().GetCount(), 0);
        struct Entry {
            int edge;
            int face;
        } entries[] = {{1, w[0]}, {2, w[2]}, {5, w[1]}};
        EXPECT_EQ(pocket.GetEdgeFaceMap().GetCount(), 3);
        for (const Entry& e : entries) {
            int face = 0;
            EXPECT_TRUE(pocket.GetEdgeFaceMap().Lookup(e.edge, face));
            EXPECT_EQ(face, e.face);
        }
        EXPECT_EQ(McPocketFromSheet::SetOrigin(&pocket, &sheet), 0);
    }
}

TEST(SheetPocketTest, ALevelSheetHasItsFloorAndItsOriginAtItsLevel) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = blindtest::MakePart(Shape::Sharp, nurbs);
        ASSERT_NE(part.body, 0);
        const int top = blindtest::PlanarFace(part, kUp, QVPosition(2, 2, 10));
        const int floor = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 5));
        // Seen on the top face's plane along -z, five deep: the floor.
        QVVisibleFace seen;
        seen.Faces.Add(top);
        seen.SecondFaces.Add(floor);
        seen.Level = 5.0;
        seen.Mark = 1;
        McPocketSheetFeature sheet;
        sheet.m_kind = 1;
        sheet.m_level = 5.0;
        sheet.m_direction = QVUnitVector(0, 0, -1);
        sheet.m_faces.Add(&seen);
        QVMcPocketFeature pocket;
        McPocketFromSheet::SetFloorFaces(&pocket, &sheet);
        EXPECT_EQ(TagsOf(pocket.GetFaceList4()), (std::vector<int>{floor}));
        ASSERT_EQ(McPocketFromSheet::SetOrigin(&pocket, &sheet), 1);
        EXPECT_NEAR(pocket.GetReferencePoint().z(), 5.0, 1e-9);
        // No util sheet: no outline, empty lists and map.
        McPocketFromSheet::SetWallFaces(&pocket, &sheet);
        EXPECT_EQ(pocket.GetFaceList1().GetCount(), 0);
        EXPECT_EQ(pocket.GetEdgeFaceMap().GetCount(), 0);
        // A level sheet without an own face sets nothing.
        McPocketSheetFeature empty;
        empty.m_kind = 1;
        QVMcPocketFeature untouched;
        untouched.GetFaceList1().Add(7);
        McPocketFromSheet::SetWallFaces(&untouched, &empty);
        EXPECT_EQ(TagsOf(untouched.GetFaceList1()), (std::vector<int>{7}));
        EXPECT_EQ(McPocketFromSheet::SetOrigin(&untouched, &empty), 0);
    }
}

} // namespace
} // namespace profilertest
