// The last resorts of the section profile: the retry on upright walls (the boundary edges cut down
// to those along the axis) and the boundary loop of a through opening, each also on a B-surface
// copy.
#include <cmath>
#include <memory>

#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "ProfilerFixtures.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/McPocketProfiler.h"

namespace profilertest {
namespace {

bool Upright(int edge) {
    const QVVector chord = GetEdgeStartPos(QVEdge(edge)) - QVEdge(edge).GetEndPos();
    return std::fabs(chord.x()) < 1e-9 && std::fabs(chord.y()) < 1e-9;
}

// The walls of the sharp pocket cut at their position: with the axis along the walls the
// boundary edges shrink to the four upright corner edges and the profile is the pocket's square
// at that height; with an axis that leans, the walls taper against it, nothing is made and the
// boundary edges stay as they were.
TEST(SectionRetriesTest, UntaperedWallsRetryKeepsTheUprightEdges) {
    struct Case {
        const char* name;
        QVVector axis;
        int made;
    };
    const Case cases[] = {
        {"upright walls", QVVector(0, 0, -1), 1},
        {"leaning axis", QVVector(0.2, 0, -1) / QVVector(0.2, 0, -1).len(), 0},
    };
    for (bool nurbs : {false, true}) {
        const Part part = blindtest::MakePart(blindtest::Shape::Sharp, nurbs);
        ASSERT_NE(part.body, 0);
        const int floor = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 5));
        ASSERT_NE(floor, 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (nurbs ? ", B-surface copy" : ", analytic"));
            std::unique_ptr<QVMcPocketFeature> pocket(FloorPocket(floor, QVPosition(10, 10, 7)));
            pocket->SetAxis(c.axis);
            ASSERT_EQ(pocket->GetEdgeList8().GetCount(), 4);
            for (int e : OuterEdges(floor))
                pocket->GetEdgeList8().Add(e);
            const AQVList<int> before = pocket->GetEdgeList8();
            McPocketRecognitionSettings settings;
            McPocketProfiler profiler(settings);
            profiler.SetBody(QVBody(part.body));
            McPocketSheetModel model;
            EXPECT_EQ(profiler.MakeUntaperedWallProfile(pocket.get(), &model), c.made);
            if (c.made == 0) {
                EXPECT_EQ(pocket->GetSheetBodyTag(), 0);
                EXPECT_EQ(pocket->GetEdgeList8().GetCount(), before.GetCount());
                continue;
            }
            ASSERT_EQ(pocket->GetEdgeList8().GetCount(), 4);
            for (int i = 0; i < 4; ++i)
                EXPECT_TRUE(Upright(pocket->GetEdgeList8()[i]));
            ASSERT_NE(pocket->GetSheetBodyTag(), 0);
            const QVFace face = QVBody(pocket->GetSheetBodyTag()).GetFirstFace();
            EXPECT_TRUE(face.GetBox().AreBoxSame(QVBox(QVPosition(5, 5, 7), QVPosition(15, 15, 7)), 1e-4));
            EXPECT_GT(model.m_faceMaps[McProfileEdgeMap].GetCount(), 0);
        }
    }
}

// A through opening bounded by its rim: the loop that starts on the plane through the position is
// taken (the top rim for a position on top, the bottom rim for one at the bottom, the first loop
// otherwise), since the face beyond it is planar and the loop a hole in it. Rounded rims lead to
// fillets, which do not bound the opening: nothing is made. A wall set with one boundary loop has
// no rim to choose.
TEST(SectionRetriesTest, BoundaryLoopOfAThroughOpening) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part plain = blindtest::MakeThroughOpening(blindtest::Opening::Plain, nurbs);
        ASSERT_NE(plain.body, 0);
        const std::vector<int> walls = blindtest::PocketWalls(plain, 5.0);
        ASSERT_EQ(walls.size(), 4u);
        for (double z : {10.0, 0.0}) {
            SCOPED_TRACE(z);
            QVMcPocketFeature pocket;
            pocket.SetKind(2);
            pocket.SetAxis(QVVector(0, 0, -1));
            pocket.SetReferencePoint(QVVector(10, 10, z));
            for (int f : walls)
                pocket.GetFaceList9().Add(f);
            McPocketRecognitionSettings settings;
            McPocketProfiler profiler(settings);
            QVBody sheet;
            ASSERT_EQ(profiler.MakeBoundaryLoopProfile(&pocket, sheet), 1);
            ASSERT_FALSE(sheet.IsNull());
            EXPECT_EQ(sheet.GetNumFaces(), 1);
            EXPECT_TRUE(sheet.GetFirstFace().GetBox().AreBoxSame(QVBox(QVPosition(5, 5, z), QVPosition(15, 15, z)),
                                                                  1e-4));
            sheet.DeleteBody();
        }
        {
            QVMcPocketFeature pocket;
            pocket.SetKind(2);
            pocket.SetAxis(QVVector(0, 0, -1));
            pocket.SetReferencePoint(QVVector(10, 10, 5));
            pocket.GetFaceList9().Add(walls[0]);
            McPocketRecognitionSettings settings;
            McPocketProfiler profiler(settings);
            QVBody sheet;
            EXPECT_EQ(profiler.MakeBoundaryLoopProfile(&pocket, sheet), 0);
            EXPECT_TRUE(sheet.IsNull());
        }
        const Part rounded = blindtest::MakeThroughOpening(blindtest::Opening::BlendedRim, nurbs);
        ASSERT_NE(rounded.body, 0);
        QVMcPocketFeature pocket;
        pocket.SetKind(2);
        pocket.SetAxis(QVVector(0, 0, -1));
        pocket.SetReferencePoint(QVVector(10, 10, 9));
        for (int f : blindtest::PocketWalls(rounded, 5.0))
            pocket.GetFaceList9().Add(f);
        ASSERT_EQ(pocket.GetFaceList9().GetCount(), 4);
        McPocketRecognitionSettings settings;
        McPocketProfiler profiler(settings);
        QVBody sheet;
        EXPECT_EQ(profiler.MakeBoundaryLoopProfile(&pocket, sheet), 0);
        EXPECT_TRUE(sheet.IsNull());
    }
}

} // namespace
} // namespace profilertest
