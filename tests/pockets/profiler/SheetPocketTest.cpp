// The pocket feature's lists and origin from a second-generation sheet: a wall sheet's step edges
// give its walls, a level sheet's faces its floor, and its origin lies at its level below the
// face it was seen on (the sharp blind pocket block and its B-surface copy).
#include <algorithm>
#include <memory>
#include <vector>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "PocketTestSupport.h"
#include "ProfilerFixtures.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "pockets/profiler/McPocketFromSheet.h"
#include "pockets/model/QVMcPocketFeature.h"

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

// A wall sheet has no level of its own: its origin is the far end of the depth from its walls,
// the faces around its opening and those across its rim, on the inner step of the stepped pocket
// ([8, 12]^2 from z = 5 down to z = 2).
TEST(SheetPocketTest, AWallSheetHasItsOriginAtTheFarEndOfItsDepth) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = blindtest::MakePart(Shape::Stepped, nurbs);
        ASSERT_NE(part.body, 0);
        const int upper = blindtest::PlanarFace(part, kUp, QVPosition(6, 6, 5));
        const int lower = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 2));
        AQVList<int> walls;
        for (const auto& [normal, point] : {std::pair{QVVector(1, 0, 0), QVPosition(8, 10, 3.5)},
                                            std::pair{QVVector(-1, 0, 0), QVPosition(12, 10, 3.5)},
                                            std::pair{QVVector(0, 1, 0), QVPosition(10, 8, 3.5)},
                                            std::pair{QVVector(0, -1, 0), QVPosition(10, 12, 3.5)}})
            walls.Add(blindtest::PlanarFace(part, normal, point));
        ASSERT_TRUE(upper != 0 && lower != 0 && !walls.Find(0));
        McPocketSheetFeature sheet;
        sheet.m_kind = 2;
        sheet.m_direction = QVUnitVector(0, 0, -1);
        QVMcPocketFeature pocket;
        pocket.SetFaceList1(walls);
        AQVList<int> around;
        around.Add(upper);
        pocket.SetFaceList6(around);
        AQVList<int> across;
        across.Add(lower);
        across.Add(upper); // already among the faces around the opening: taken once
        pocket.SetFaceList5(across);
        ASSERT_EQ(McPocketFromSheet::SetOrigin(&pocket, &sheet), 1);
        EXPECT_NEAR(pocket.GetReferencePoint().z(), 2.0, 1e-6);
        // A wall sheet turned the other way measures from the other end.
        sheet.m_direction = QVUnitVector(0, 0, 1);
        ASSERT_EQ(McPocketFromSheet::SetOrigin(&pocket, &sheet), 1);
        EXPECT_NEAR(pocket.GetReferencePoint().z(), 5.0, 1e-6);
        EXPECT_EQ(McPocketFromSheet::SetOrigin(nullptr, &sheet), 0);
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

// The util sheet of the stepped block's top face: its outline laid at the upper floor's level
// takes the side faces across from it; without those faces the body is not kept.
TEST(SheetPocketTest, TheOutlineSheetLiesInTheOriginPlaneAndMapsToTheFacesBeyondIt) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = blindtest::MakePart(Shape::Stepped, nurbs);
        ASSERT_NE(part.body, 0);
        const int top = blindtest::PlanarFace(part, kUp, QVPosition(2, 2, 10));
        McPocketSheetFeature sheet;
        sheet.m_kind = 1;
        sheet.m_utilSheet = new QVUtilSheetFeature;
        AQVList<int> faces;
        faces.Add(top);
        sheet.m_utilSheet->SetFaces(faces);
        AQVList<int> coedges;
        ASSERT_EQ(sheet.m_utilSheet->GetOuterBoundaryCoEdges(coedges), 4);
        AQVOrderedMap<int, int> sides;
        std::vector<int> sideFaces;
        for (int i = 0; i < coedges.GetCount(); ++i) {
            const QVCoEdge c(coedges[i]);
            const int across =
                c.GetAdjacentFace().GetTag() == top ? c.GetFace().GetTag() : c.GetAdjacentFace().GetTag();
            sides.SetAt(c.GetEdge().GetTag(), across);
            sideFaces.push_back(across);
        }

        struct Case {
            bool mapped;
            double z; // the origin's level, below and above the top face
        } cases[] = {{true, 5.0}, {true, 12.0}, {false, 5.0}};
        for (const Case& c : cases) {
            const bool mapped = c.mapped;
            SCOPED_TRACE(c.z);
            SCOPED_TRACE(mapped ? "outline mapped" : "outline not mapped");
            QVMcPocketFeature pocket;
            pocket.SetReferencePoint(QVVector(6, 6, c.z));
            if (mapped)
                pocket.SetEdgeFaceMap(sides);
            EXPECT_EQ(McPocketFromSheet::SetSheetBody(&pocket, &sheet), mapped ? 1 : 0);
            if (!mapped) {
                EXPECT_EQ(pocket.GetSheetBodyTag(), 0);
                continue;
            }
            ASSERT_NE(pocket.GetSheetBodyTag(), 0);
            const QVBody body(pocket.GetSheetBodyTag());
            EXPECT_NEAR(body.GetBox().z_range().low(), c.z, 1e-6);
            EXPECT_NEAR(body.GetBox().z_range().high(), c.z, 1e-6);
            EXPECT_EQ(pocket.GetEdgeFaceMap().GetCount(), 4);
            AQVOrderedMap<int, int>::POSITION pos = pocket.GetEdgeFaceMap().GetStartPosition();
            while (pos) {
                int edge = 0, face = 0;
                pocket.GetEdgeFaceMap().GetNextAssoc(pos, edge, face);
                EXPECT_NE(std::find(sideFaces.begin(), sideFaces.end(), face), sideFaces.end());
                EXPECT_NEAR(QVEdge(edge).GetMidPos().z(), c.z, 1e-6);
            }
        }
    }
}

} // namespace
} // namespace profilertest
