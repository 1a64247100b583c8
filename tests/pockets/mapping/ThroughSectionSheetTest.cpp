// The section sheet of a through opening from an open chain of its walls: planar walls give
// straight pieces, round walls arcs joined from the pieces of their outline, on a plate with a stadium-shaped opening
// (straight sides y = 8 and y = 12 for x in [5, 15], half-round ends of radius 2, z from 0 to 6)
// and on the same opening with each round end split into two quarter faces.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include <cmath>
#include <utility>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "MilFixtures.h"
#include "PocketFixtures.h"
#include "geometry/QVBox.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/pipeline/McPocketPipeline.h"

namespace {

TopoDS_Shape Stadium(double height) {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(5, 8, -1), gp_Pnt(15, 12, height + 1)).Shape();
    TopoDS_Shape shape = box;
    for (double x : {5.0, 15.0})
        shape = BRepAlgoAPI_Fuse(
                    shape, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, 10, -1), gp_Dir(0, 0, 1)), 2.0, height + 2).Shape())
                    .Shape();
    return shape;
}

// The walls of the opening: the faces whose box lies within the opening's box.
std::vector<int> OpeningWalls(int body) {
    std::vector<int> walls;
    for (int face : miltest::FacesOf(body)) {
        const QVBox box = QVFace(face).GetBox();
        if (box.low().x() > 3 - 1e-6 && box.high().x() < 17 + 1e-6 && box.low().y() > 8 - 1e-6 &&
            box.high().y() < 12 + 1e-6)
            walls.push_back(face);
    }
    return walls;
}

TEST(ThroughSectionSheetTest, TheSectionOfAStadiumOpeningHasItsArea) {
    ResetMcPocketPipelineState();
    const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 20, 6)).Shape();
    // Without merging, the cut leaves each round end as the faces the fuse made of it.
    for (bool merge : {true, false}) {
        SCOPED_TRACE(merge ? "merged faces" : "split faces");
        const int body = pockettest::ToBody(BRepAlgoAPI_Cut(plate, Stadium(6)).Shape(), false, merge);
        ASSERT_NE(body, 0);
        const std::vector<int> walls = OpeningWalls(body);
        ASSERT_GE(walls.size(), 4u);
        // The chain of walls is open where the straight wall y = 12 is left out; the sheet closes it.
        AQVList<int> faces;
        for (int w : walls)
            if (QVFace(w).GetBox().low().y() < 12 - 1e-6)
                faces.Add(w);
        ASSERT_EQ(faces.GetCount() + 1, static_cast<int>(walls.size()));
        CMfgMcPocketMapper mapper;
        QVBody sheet;
        ASSERT_EQ(mapper.MakeSectionSheet(QVPosition(10, 10, 3), QVUnitVector(0, 0, 1), faces, sheet), 1);
        ASSERT_FALSE(sheet.IsNull());
        EXPECT_NEAR(sheet.GetFirstFace().GetArea(0.001), 40.0 + 4.0 * M_PI, 1e-3);
        const QVBox box = sheet.GetBox();
        EXPECT_NEAR(box.low().x(), 3.0, 1e-6);
        EXPECT_NEAR(box.high().x(), 17.0, 1e-6);
        EXPECT_NEAR(box.low().z(), 3.0, 1e-6);
        sheet.DeleteBody();
    }
    ResetMcPocketPipelineState();
}

QVPosition PointOf(void (QVProfileSegment::*get)(double*) const, const QVProfileSegment& s) {
    double p[3];
    (s.*get)(p);
    return QVPosition(p[0], p[1], p[2]);
}

void ExpectAt(const QVPosition& p, double x, double y, double z) {
    EXPECT_NEAR(p.x(), x, 1e-6);
    EXPECT_NEAR(p.y(), y, 1e-6);
    EXPECT_NEAR(p.z(), z, 1e-6);
}

// The section of one round end of the stadium is the half circle from (5, 8) to (5, 12) through
// (3, 10), at the height of the section plane, on analytic faces and on their B-surface copies; a
// planar wall leaves the segment as it was.
TEST(ThroughSectionSheetTest, TheArcSegmentOfARoundWallIsItsHalfCircle) {
    ResetMcPocketPipelineState();
    const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 20, 6)).Shape();
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface faces" : "analytic faces");
        const int body = pockettest::ToBody(BRepAlgoAPI_Cut(plate, Stadium(6)).Shape(), nurbs);
        ASSERT_NE(body, 0);
        AQVList<int> faces;
        int roundEnd = 0, flatWall = 0;
        for (int w : OpeningWalls(body)) {
            faces.Add(w);
            const QVBox box = QVFace(w).GetBox();
            if (box.high().x() < 5 + 1e-6)
                roundEnd = w;
            else if (box.low().y() > 12 - 1e-6)
                flatWall = w;
        }
        ASSERT_NE(roundEnd, 0);
        ASSERT_NE(flatWall, 0);
        const QVPosition origin(10, 10, 3);
        const QVUnitVector d(0, 0, 1);
        QVProfileSegment arc;
        CMfgMcPocketMapper::MakeArcSectionSegment(faces, d, origin, roundEnd, &arc);
        QVPosition a = PointOf(&QVProfileSegment::GetStartPos, arc);
        QVPosition b = PointOf(&QVProfileSegment::GetEndPos, arc);
        if (a.y() > b.y())
            std::swap(a, b);
        ExpectAt(a, 5, 8, 3);
        ExpectAt(b, 5, 12, 3);
        ExpectAt(PointOf(&QVProfileSegment::GetMidPos, arc), 3, 10, 3);

        QVProfileSegment flat;
        const double marker[3] = {1, 2, 3};
        flat.SetStartPos(marker);
        CMfgMcPocketMapper::MakeArcSectionSegment(faces, d, origin, flatWall, &flat);
        ExpectAt(PointOf(&QVProfileSegment::GetStartPos, flat), 1, 2, 3);
    }
    ResetMcPocketPipelineState();
}

} // namespace
