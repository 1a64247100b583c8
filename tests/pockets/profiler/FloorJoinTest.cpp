// Faces of the bottom sheet that a pocket's final profile may take over, and the sheet of an inner
// boundary, on the blind-pocket blocks and the through opening, each also as a B-surface copy.
#include <BRepBuilderAPI_MakeFace.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pln.hxx>

#include <memory>

#include "MIL/para/MDL/QVFace.h"
#include "PocketFixtures.h"
#include "ProfilerFixtures.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/McPocketProfiler.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"

namespace profilertest {
namespace {

// A square sheet [x0, x1] x [y0, y1] at height 16 (where a bottom sheet lies), its face.
int SquareSheetFace(double x0, double y0, double x1, double y1, bool nurbs) {
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 16), gp_Dir(0, 0, 1)), x0, x1, y0, y1).Face();
    const int body = pockettest::ToBody(face, nurbs);
    return body ? QVBody(body).GetFirstFace().GetTag() : 0;
}

// Laid on the floor plane, a face joins the floor of the open pocket along its open side (a convex
// floor edge they share) and not away from it. Beside the closed pocket's floor (no blended
// edge), a face that lands on the floor or inside the block does not join; one that lands beside
// the block, where the block does not meet it, does.
TEST(FloorJoinTest, FacesJoinAFloorAlongAConvexEdgeOrBesideThePart) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        struct Case {
            const char* name;
            Shape shape;
            double x0, y0, x1, y1;
            int joins;
        };
        const Case cases[] = {
            {"open side of the open pocket", Shape::Open, 5, 20, 15, 25, 1},
            {"away from the open side", Shape::Open, 30, 30, 40, 40, 0},
            {"over the closed pocket's floor", Shape::Sharp, 6, 6, 14, 14, 0},
            {"over the block", Shape::Sharp, 0.5, 0.5, 3.5, 3.5, 0},
            {"beside the block", Shape::Sharp, 30, 30, 40, 40, 1},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const Part part = blindtest::MakePart(c.shape, nurbs);
            ASSERT_NE(part.body, 0);
            const int floor = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 5));
            ASSERT_NE(floor, 0);
            const int face = SquareSheetFace(c.x0, c.y0, c.x1, c.y1, nurbs);
            ASSERT_NE(face, 0);
            McPocketRecognitionSettings settings;
            McPocketProfiler profiler(settings);
            profiler.SetBody(QVBody(part.body));
            AQVList<int> floors;
            floors.Add(floor);
            EXPECT_EQ(profiler.CanJoinFloor(face, floors), c.joins);
            EXPECT_EQ(profiler.CanJoinFloor(face, AQVList<int>()), 0);
        }
    }
}

// The rim of a through opening is a hole in the planar top face: its sheet is the opening's
// outline; a rounded rim is bounded by fillets, which give none.
TEST(FloorJoinTest, SheetOfAnInnerBoundary) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        for (auto opening : {blindtest::Opening::Plain, blindtest::Opening::BlendedRim}) {
            const bool plain = opening == blindtest::Opening::Plain;
            SCOPED_TRACE(plain ? "plain rim" : "rounded rim");
            const Part part = blindtest::MakeThroughOpening(opening, nurbs);
            ASSERT_NE(part.body, 0);
            QVMcPocketFeature pocket;
            pocket.SetKind(2);
            pocket.SetAxis(QVVector(0, 0, -1));
            AQVList<int> walls;
            for (int f : blindtest::PocketWalls(part, 5.0))
                walls.Add(f);
            QVRegion region(walls, 1);
            ASSERT_EQ(region.GetBoundaryList().GetCount(), 2);
            int made = 0;
            for (int b = 0; b < region.GetBoundaryList().GetCount(); ++b) {
                AQVList<int> coedges;
                GetFinCoEdgeTags(*region.GetBoundaryList()[b], coedges);
                QVBody sheet;
                McPocketRecognitionSettings settings;
                McPocketProfiler profiler(settings);
                if (profiler.MakeSheetFromInnerBoundary(&pocket, coedges, sheet) == 1) {
                    ++made;
                    ASSERT_FALSE(sheet.IsNull());
                    const QVBox box = sheet.GetBox();
                    EXPECT_NEAR(box.x_range().low(), 5.0, 1e-6);
                    EXPECT_NEAR(box.x_range().high(), 15.0, 1e-6);
                    sheet.DeleteBody();
                }
            }
            EXPECT_EQ(made, plain ? 2 : 0);
            QVBody none;
            McPocketRecognitionSettings settings;
            McPocketProfiler profiler(settings);
            EXPECT_EQ(profiler.MakeSheetFromInnerBoundary(&pocket, AQVList<int>(), none), 0);
        }
    }
}

} // namespace
} // namespace profilertest
