// Local profile sheets of pockets and their registration in the sheet model, on blind pockets,
// a pocket with an island boss and a slot with round end walls, each also as a B-surface copy.
#include <BRepPrimAPI_MakeBox.hxx>
#include <gp_Pnt.hxx>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "FailureLog.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/MDLMessage.h"
#include "MIL/para/MDL/MILCurve.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/ModelGeometryQueries.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVVertex.h"
#include "PocketFixtures.h"
#include "ProfilerFixtures.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/McPocketProfiler.h"

namespace profilertest {
namespace {

struct Sample {
    const char* name;
    Part (*make)(bool);
    QVPosition onFloor;
};

Part Sharp(bool nurbs) { return blindtest::MakePart(Shape::Sharp, nurbs); }
Part Filleted(bool nurbs) { return blindtest::MakePart(Shape::FloorFillets, nurbs); }
Part Boss(bool nurbs) { return blindtest::MakePart(Shape::Boss, nurbs); }

int ProfileFace(QVMcPocketFeature* pocket) {
    return pocket->GetSheetBodyTag() ? QVBody(pocket->GetSheetBodyTag()).GetFirstFace().GetTag() : 0;
}

int LoopCount(int face) { return GetFaceNumLoops(QVFace(face)); }

// Every key of the map is a live vertex or edge of the face.
void ExpectKeysOnFace(const AQVOrderedMap<int, int>& map, const QVTagList& entities) {
    AQVOrderedMap<int, int>::POSITION pos = map.GetStartPosition();
    while (pos) {
        int key = 0;
        int value = 0;
        map.GetNextAssoc(pos, key, value);
        EXPECT_TRUE(entities.find(key)) << "a tie for an entity that is not on the profile face: " << key;
    }
}

class LocalProfileTest : public ::testing::Test {
protected:
    McPocketRecognitionSettings settings;
    McPocketSheetModel model;
};

// The floor of a kind-1 pocket with one boundary loop becomes its profile: a one-face sheet on the
// floor plane with the floor's outline. Each profile vertex is tied to the boundary edge that ends
// there, each profile edge to the wall (or floor fillet) that holds its middle.
TEST_F(LocalProfileTest, PlainFloorGivesFloorSheetTiedToBoundaryEdgesAndWalls) {
    const Sample samples[] = {
        {"sharp pocket", Sharp, QVPosition(10, 10, 5)},
        {"pocket with floor fillets", Filleted, QVPosition(10, 10, 5)},
        {"slot with round end walls", MakeSlot, QVPosition(15, 10, 5)},
    };
    for (const Sample& sample : samples) {
        for (bool nurbs : {false, true}) {
            SCOPED_TRACE(std::string(sample.name) + (nurbs ? ", B-surface copy" : ", analytic"));
            const Part part = sample.make(nurbs);
            ASSERT_NE(part.body, 0);
            const int floor = blindtest::PlanarFace(part, kUp, sample.onFloor);
            ASSERT_NE(floor, 0);
            McPocketSheetModel sheets;
            std::unique_ptr<QVMcPocketFeature> pocket(FloorPocket(floor, sample.onFloor));
            McPocketProfiler profiler(settings);
            profiler.MakeLocalProfile(pocket.get(), part.body, &sheets);

            const int face = ProfileFace(pocket.get());
            ASSERT_NE(face, 0);
            EXPECT_EQ(QVBody(pocket->GetSheetBodyTag()).GetNumFaces(), 1);
            EXPECT_NE(QVBody(pocket->GetSheetBodyTag()).GetTag(), part.body);
            const MILResult<QVUnitVector> normal = GetPlanarFaceNormal(MILFace(face));
            ASSERT_TRUE(normal.IsOk());
            EXPECT_NEAR(std::fabs(normal.Value().z()), 1.0, 1e-9);
            EXPECT_TRUE(QVFace(face).GetBox().AreBoxSame(QVFace(floor).GetBox(), 1e-6));

            QVTagList vertices;
            GetFaceVertices(QVFace(face), vertices);
            QVTagList edges;
            GetFaceEdges(MILFace(face), edges);
            ASSERT_GT(edges.num_entry(), 0);
            const AQVOrderedMap<int, int>& vertexMap = sheets.m_faceMaps[McProfileVertexMap];
            const AQVOrderedMap<int, int>& edgeMap = sheets.m_faceMaps[McProfileEdgeMap];
            EXPECT_EQ(vertexMap.GetCount(), vertices.num_entry());
            EXPECT_EQ(edgeMap.GetCount(), edges.num_entry());
            ExpectKeysOnFace(vertexMap, vertices);
            ExpectKeysOnFace(edgeMap, edges);
            for (int i = 0; i < vertices.num_entry(); ++i) {
                int edge = 0;
                ASSERT_TRUE(vertexMap.Lookup(vertices[i], edge));
                EXPECT_TRUE(pocket->GetEdgeList8().Find(edge));
                EXPECT_TRUE(QVEdge(edge).IsOnEdge(QVVertex(vertices[i]).GetPoint().Value()));
            }
            for (int i = 0; i < edges.num_entry(); ++i) {
                int wall = 0;
                ASSERT_TRUE(edgeMap.Lookup(edges[i], wall));
                EXPECT_TRUE(pocket->GetFaceList9().Find(wall));
                EXPECT_EQ(IsPointOnFace(QVFace(wall), QVEdge(edges[i]).GetMidPos(), 0), 1);
            }
            // The pocket keeps the same edge ties for itself.
            EXPECT_EQ(pocket->GetEdgeFaceMap().GetCount(), edges.num_entry());
        }
    }
}


// An edge of another body along the corner line x = y = 5 from z = 0 to 10: its curve passes
// through the pocket's floor corner (5, 5, 5) without ending there.
int EdgeThroughFloorCorner() {
    const int body = pockettest::ToBody(BRepPrimAPI_MakeBox(gp_Pnt(5, 5, 0), 1, 1, 10).Shape(), false);
    QVTagList edges;
    QVBody(body).GetAllEdges(edges);
    for (int i = 0; i < edges.num_entry(); ++i) {
        const QVPosition mid = QVEdge(edges[i]).GetMidPos();
        if (std::fabs(mid.x() - 5) < 1e-9 && std::fabs(mid.y() - 5) < 1e-9)
            return edges[i];
    }
    return 0;
}

// A profile vertex is tied to the first edge of list 8 that starts or ends at it, in the list's
// order, whichever edges earlier vertices measured, and only without one to the first whose curve
// passes through it: the corner edges in rim order and reversed, the floor's outer edges listed
// before them (each ends at two corners, so the ties change), and an edge whose curve passes
// through a corner listed first.
TEST_F(LocalProfileTest, EachProfileVertexIsTiedToTheFirstBoundaryEdgeEndingThere) {
    const int through = EdgeThroughFloorCorner();
    ASSERT_NE(through, 0);
    ASSERT_EQ(QVEdge(through).GetCurve().IsPointOnCurve(QVPosition(5, 5, 5)).Value(), 1);
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = Sharp(nurbs);
        ASSERT_NE(part.body, 0);
        const QVPosition onFloor(10, 10, 5);
        const int floor = blindtest::PlanarFace(part, kUp, onFloor);
        ASSERT_NE(floor, 0);
        std::unique_ptr<QVMcPocketFeature> probe(FloorPocket(floor, onFloor));
        const AQVList<int> corners = probe->GetEdgeList8();
        ASSERT_EQ(corners.GetCount(), 4);
        AQVList<int> reversed;
        for (int i = corners.GetCount() - 1; i >= 0; --i)
            reversed.Add(corners[i]);
        AQVList<int> floorFirst;
        for (int e : OuterEdges(floor))
            floorFirst.Add(e);
        floorFirst.AddAll(corners);
        AQVList<int> throughFirst;
        throughFirst.Add(through);
        throughFirst.AddAll(corners);
        const AQVList<int> orders[] = {corners, reversed, floorFirst, throughFirst};
        for (const AQVList<int>& order : orders) {
            SCOPED_TRACE(order.GetCount());
            std::unique_ptr<QVMcPocketFeature> pocket(FloorPocket(floor, onFloor));
            pocket->GetEdgeList8() = order;
            McPocketSheetModel sheets;
            McPocketProfiler profiler(settings);
            profiler.MakeLocalProfile(pocket.get(), part.body, &sheets);
            const int face = ProfileFace(pocket.get());
            ASSERT_NE(face, 0);
            QVTagList vertices;
            GetFaceVertices(QVFace(face), vertices);
            ASSERT_EQ(vertices.num_entry(), 4);
            const AQVOrderedMap<int, int>& vertexMap = sheets.m_faceMaps[McProfileVertexMap];
            for (int i = 0; i < vertices.num_entry(); ++i) {
                const QVPosition p = QVVertex(vertices[i]).GetPoint().Value();
                int first = 0;
                for (int k = 0; k < order.GetCount() && first == 0; ++k) {
                    const QVEdge edge(order[k]);
                    if (edge.MILEdge::GetStartPos().Value() == p || edge.MILEdge::GetEndPos().Value() == p)
                        first = order[k];
                }
                ASSERT_NE(first, 0);
                int tied = 0;
                ASSERT_TRUE(vertexMap.Lookup(vertices[i], tied));
                EXPECT_EQ(tied, first);
                if (&order == &orders[2]) {
                    EXPECT_FALSE(corners.Find(tied)); // a floor edge ends there first
                }
                EXPECT_NE(tied, through);
            }
        }
    }
}

// The round pocket's floor is bounded by one full circle, an edge without vertices: its profile
// ties that edge to the wall and no vertex, and nothing is asked of a vertex that is not there.
TEST_F(LocalProfileTest, RoundFloorWithoutVerticesTiesItsEdgeOnly) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = blindtest::MakePart(Shape::Round, nurbs);
        ASSERT_NE(part.body, 0);
        const int floor = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 5));
        ASSERT_NE(floor, 0);
        McPocketSheetModel sheets;
        std::unique_ptr<QVMcPocketFeature> pocket(FloorPocket(floor, QVPosition(10, 10, 5)));
        McPocketProfiler profiler(settings);
        std::vector<std::string> failures;
        {
            const FailureLog log;
            profiler.MakeLocalProfile(pocket.get(), part.body, &sheets);
            failures = log.Messages();
        }
        EXPECT_TRUE(failures.empty()) << failures.front();
        const int face = ProfileFace(pocket.get());
        ASSERT_NE(face, 0);
        QVTagList edges;
        GetFaceEdges(MILFace(face), edges);
        ASSERT_EQ(edges.num_entry(), 1);
        EXPECT_EQ(sheets.m_faceMaps[McProfileVertexMap].GetCount(), 0);
        int wall = 0;
        ASSERT_TRUE(sheets.m_faceMaps[McProfileEdgeMap].Lookup(edges[0], wall));
        EXPECT_TRUE(pocket->GetFaceList9().Find(wall));
    }
}

// A floor around an island boss has two boundary loops: the profile is the sheet of the outer loop
// alone, unless in reference-body mode, where the floor sheet with its hole stands. An outline
// coedge loop, when the pocket has one, comes before both. The island itself (kind 4) takes no
// floor shortcut: its walls are cut at its position, and it leaves the model's ties alone.
TEST_F(LocalProfileTest, IslandFloorUsesOuterLoopAndIslandPocketStaysUnprofiled) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = Boss(nurbs);
        ASSERT_NE(part.body, 0);
        const QVPosition onFloor(6, 6, 5);
        const int floor = blindtest::PlanarFace(part, kUp, onFloor);
        const int bossTop = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 8));
        ASSERT_NE(floor, 0);
        ASSERT_NE(bossTop, 0);
        ASSERT_EQ(LoopCount(floor), 2);

        struct Case {
            const char* name;
            int referenceMode;
            int skipSheetModel;
            bool coedgeLoop;
            int kind;
            double z; // the pocket's position, where a section cuts the walls
            int loops;
        };
        const Case cases[] = {
            {"ordinary run: outer loop sheet", 0, 0, false, 1, 5.0, 1},
            {"reference-body mode: floor sheet with its hole", 1, 0, false, 1, 5.0, 2},
            {"no sheet model: floor sheet with its hole", 0, 1, false, 1, 5.0, 2},
            {"outline coedge loop first", 1, 0, true, 1, 5.0, 1},
            {"outline coedge loop first in an ordinary run", 0, 0, true, 1, 5.0, 1},
            {"through pocket: walls cut at its position", 0, 0, false, 2, 6.0, 0},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            McPocketRecognitionSettings s;
            s.SetReferenceBodyMode(c.referenceMode);
            s.SetSkipSheetModel(c.skipSheetModel);
            McPocketSheetModel sheets;
            std::unique_ptr<QVMcPocketFeature> pocket(
                FloorPocket(floor, QVPosition(onFloor.x(), onFloor.y(), c.z)));
            pocket->SetKind(c.kind);
            if (c.coedgeLoop) {
                QVTagList outer;
                GetFaceLoopEdges(QVFace(floor), &outer, nullptr);
                AQVList<int> loop;
                for (int i = 0; i < outer.num_entry(); ++i)
                    loop.Add(outer[i]);
                pocket->SetCoEdgeLoop(loop);
            }
            McPocketProfiler profiler(s);
            profiler.MakeLocalProfile(pocket.get(), part.body, &sheets);
            const int face = ProfileFace(pocket.get());
            ASSERT_NE(face, 0);
            if (c.loops > 0) {
                EXPECT_EQ(LoopCount(face), c.loops);
            }
            QVBox expected(QVPosition(5, 5, c.z), QVPosition(15, 15, c.z));
            EXPECT_TRUE(QVFace(face).GetBox().AreBoxSame(expected, 1e-5));
            EXPECT_GT(sheets.m_faceMaps[McProfileEdgeMap].GetCount(), 0);
        }

        McPocketSheetModel sheets;
        std::unique_ptr<QVMcPocketFeature> island(FloorPocket(bossTop, QVPosition(10, 10, 6.5)));
        island->SetKind(4);
        McPocketProfiler profiler(settings);
        profiler.MakeLocalProfile(island.get(), part.body, &sheets);
        const int islandFace = ProfileFace(island.get());
        ASSERT_NE(islandFace, 0);
        EXPECT_TRUE(QVFace(islandFace).GetBox().AreBoxSame(QVBox(QVPosition(9, 9, 6.5), QVPosition(11, 11, 6.5)), 1e-5));
        // Registering a kind-4 pocket ties nothing, also when asked directly.
        island->SetSheetBodyTag(CreateFaceSheetBody(QVFace(bossTop)).GetTag());
        profiler.RegisterProfileSheet(island.get(), &sheets);
        EXPECT_EQ(sheets.m_faceMaps[McProfileVertexMap].GetCount(), 0);
        EXPECT_EQ(sheets.m_faceMaps[McProfileEdgeMap].GetCount(), 0);
        EXPECT_EQ(island->GetEdgeFaceMap().GetCount(), 0);
    }
}

// The floor shortcuts and what stops the local profile. A boundary blend or a sub-kind ends it at
// once, without a profile; kinds 2 to 5 and visible edges take neither floor shortcut, so that the
// walls are cut by the plane through the pocket position instead; a plain kind-1 pocket takes its
// floor sheet.
TEST_F(LocalProfileTest, FloorShortcutsAndFlagsThatStopTheProfile) {
    const Part part = Sharp(false);
    ASSERT_NE(part.body, 0);
    const int floor = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 5));
    ASSERT_NE(floor, 0);
    enum Outcome { None, Section, Floor };
    struct Case {
        const char* name;
        void (*set)(QVMcPocketFeature*);
        Outcome outcome;
    };
    const Case cases[] = {
        {"plain blind pocket", [](QVMcPocketFeature*) {}, Floor},
        {"boundary blend", [](QVMcPocketFeature* p) { p->SetBoundaryBlendFlag(1); }, None},
        {"sub-kind", [](QVMcPocketFeature* p) { p->SetSubKind(2); }, None},
        {"through pocket", [](QVMcPocketFeature* p) { p->SetKind(2); }, Section},
        {"side-face ring", [](QVMcPocketFeature* p) { p->SetKind(3); }, Section},
        {"corner-through", [](QVMcPocketFeature* p) { p->SetKind(5); }, Section},
        {"visible edges", [](QVMcPocketFeature* p) { p->SetVisibleEdges(1); }, Section},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QVMcPocketFeature> pocket(FloorPocket(floor, QVPosition(10, 10, 7.5)));
        c.set(pocket.get());
        McPocketSheetModel sheets;
        McPocketProfiler profiler(settings);
        profiler.SetBody(QVBody(part.body));
        profiler.MakeLocalProfile(pocket.get(), part.body, &sheets);
        if (c.outcome == None) {
            EXPECT_EQ(pocket->GetSheetBodyTag(), 0);
            continue;
        }
        const int face = ProfileFace(pocket.get());
        ASSERT_NE(face, 0);
        const double z = c.outcome == Floor ? 5.0 : 7.5;
        EXPECT_TRUE(QVFace(face).GetBox().AreBoxSame(QVBox(QVPosition(5, 5, z), QVPosition(15, 15, z)), 1e-5));
    }
    // A null pocket or a null model does nothing.
    McPocketProfiler profiler(settings);
    profiler.MakeLocalProfile(nullptr, part.body, &model);
    std::unique_ptr<QVMcPocketFeature> pocket(FloorPocket(floor, QVPosition(10, 10, 5)));
    profiler.MakeLocalProfile(pocket.get(), part.body, nullptr);
    EXPECT_EQ(pocket->GetSheetBodyTag(), 0);
}

// Profiling a pocket again replaces its sheet, which deletes the old one: the ties of the old
// sheet's vertices and edges go with it instead of staying behind under dead tags. Ties of other
// pockets stay. The registration asks about the tags the kernel reports gone since the last one;
// when the kernel cannot name them (a partition deleted in between), it asks about every tie.
TEST_F(LocalProfileTest, ReprofilingDropsTiesOfTheReplacedSheet) {
    for (const bool named : {true, false})
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        SCOPED_TRACE(named ? "ends named by the kernel" : "ends the kernel cannot name");
        const Part part = blindtest::MakePart(Shape::Stepped, nurbs);
        ASSERT_NE(part.body, 0);
        const int upper = blindtest::PlanarFace(part, kUp, QVPosition(6, 6, 5));
        const int lower = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 2));
        ASSERT_NE(upper, 0);
        ASSERT_NE(lower, 0);
        McPocketSheetModel sheets;
        std::unique_ptr<QVMcPocketFeature> outer(FloorPocket(upper, QVPosition(6, 6, 5)));
        std::unique_ptr<QVMcPocketFeature> inner(FloorPocket(lower, QVPosition(10, 10, 2)));
        McPocketProfiler profiler(settings);
        profiler.MakeLocalProfile(outer.get(), part.body, &sheets);
        profiler.MakeLocalProfile(inner.get(), part.body, &sheets);
        ASSERT_NE(outer->GetSheetBodyTag(), 0);
        ASSERT_NE(inner->GetSheetBodyTag(), 0);
        const int bothEdges = sheets.m_faceMaps[McProfileEdgeMap].GetCount();
        const int innerEdges = inner->GetEdgeFaceMap().GetCount();
        EXPECT_EQ(innerEdges, 4);
        EXPECT_EQ(bothEdges, outer->GetEdgeFaceMap().GetCount() + innerEdges);

        const int oldSheet = inner->GetSheetBodyTag();
        QVTagList oldEdges;
        GetFaceEdges(MILFace(ProfileFace(inner.get())), oldEdges);
        if (!named) {
            PK_PARTITION_t partition = PK_ENTITY_null;
            ASSERT_EQ(PK_PARTITION_create_empty(&partition), PK_ERROR_no_errors);
            PK_PARTITION_delete_o_t options;
            PK_PARTITION_delete_o_m(options);
            ASSERT_EQ(PK_PARTITION_delete(partition, &options), PK_ERROR_no_errors);
        }
        profiler.MakeLocalProfile(inner.get(), part.body, &sheets);
        ASSERT_NE(inner->GetSheetBodyTag(), 0);
        EXPECT_FALSE(MDLIsEntity(oldSheet));
        EXPECT_EQ(sheets.m_faceMaps[McProfileEdgeMap].GetCount(), bothEdges);
        for (int i = 0; i < oldEdges.num_entry(); ++i)
            EXPECT_FALSE(sheets.m_faceMaps[McProfileEdgeMap].Contains(oldEdges[i]) && !MDLIsEntity(oldEdges[i]));
        AQVOrderedMap<int, int>::POSITION pos = sheets.m_faceMaps[McProfileVertexMap].GetStartPosition();
        while (pos) {
            int key = 0;
            int value = 0;
            sheets.m_faceMaps[McProfileVertexMap].GetNextAssoc(pos, key, value);
            EXPECT_TRUE(MDLIsEntity(key));
        }
    }
}

} // namespace
} // namespace profilertest

namespace profilertest {
namespace {

// A pocket that takes neither floor shortcut (it has visible edges) is cut by the plane through
// its position: the profile lies on that plane with the outline of the walls there, and its edges
// are tied to the walls they were cut from.
TEST(SectionProfileTest, WallsCutAtThePocketPositionGiveTheProfile) {
    struct Sample {
        const char* name;
        Part (*make)(bool);
        QVPosition onFloor;
        QVBox outline;
    };
    const Sample samples[] = {
        {"sharp pocket", [](bool n) { return blindtest::MakePart(Shape::Sharp, n); }, QVPosition(10, 10, 5),
         QVBox(QVPosition(5, 5, 7.5), QVPosition(15, 15, 7.5))},
        {"slot with round end walls", MakeSlot, QVPosition(15, 10, 5),
         QVBox(QVPosition(6, 6, 7.5), QVPosition(24, 14, 7.5))},
    };
    for (const Sample& sample : samples) {
        for (bool nurbs : {false, true}) {
            SCOPED_TRACE(std::string(sample.name) + (nurbs ? ", B-surface copy" : ", analytic"));
            const Part part = sample.make(nurbs);
            ASSERT_NE(part.body, 0);
            const int floor = blindtest::PlanarFace(part, kUp, sample.onFloor);
            ASSERT_NE(floor, 0);
            std::unique_ptr<QVMcPocketFeature> pocket(FloorPocket(floor, sample.onFloor));
            pocket->SetVisibleEdges(1);
            pocket->SetReferencePoint(QVVector(sample.onFloor.x(), sample.onFloor.y(), 7.5));
            McPocketSheetModel sheets;
            McPocketProfiler profiler{McPocketRecognitionSettings()};
            profiler.SetBody(QVBody(part.body));
            profiler.MakeLocalProfile(pocket.get(), part.body, &sheets);
            const int face = ProfileFace(pocket.get());
            ASSERT_NE(face, 0);
            EXPECT_TRUE(QVFace(face).GetBox().AreBoxSame(sample.outline, 1e-5));
            QVTagList edges;
            GetFaceEdges(MILFace(face), edges);
            EXPECT_EQ(pocket->GetEdgeFaceMap().GetCount(), edges.num_entry());
            for (int i = 0; i < edges.num_entry(); ++i) {
                int wall = 0;
                ASSERT_TRUE(pocket->GetEdgeFaceMap().Lookup(edges[i], wall));
                EXPECT_TRUE(pocket->GetFaceList9().Find(wall));
            }
        }
    }
}

// A sheet off the reference plane comes onto it from below and from above alike.
TEST(SectionProfileTest, SheetsComeOntoTheReferencePlaneFromEitherSide) {
    const Part part = blindtest::MakePart(Shape::Sharp, false);
    const int floor = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 5));
    ASSERT_NE(floor, 0);
    McPocketProfiler profiler{McPocketRecognitionSettings()};
    for (double z : {0.0, 5.0, 10.0, 5.00005}) {
        SCOPED_TRACE(z);
        std::unique_ptr<QVMcPocketFeature> pocket(FloorPocket(floor, QVPosition(10, 10, z)));
        QVBody sheet = CreateFaceSheetBody(QVFace(floor)); // at z = 5
        ASSERT_EQ(profiler.MoveSheetToReferencePlane(pocket.get(), sheet), 1);
        EXPECT_NEAR(sheet.GetBox().z_range().low(), z, 1e-6);
        EXPECT_NEAR(sheet.GetBox().z_range().high(), z, 1e-6);
        sheet.DeleteBody();
    }
    QVBody none;
    QVMcPocketFeature pocket;
    EXPECT_EQ(profiler.MoveSheetToReferencePlane(&pocket, none), 0);
}

} // namespace
} // namespace profilertest

namespace profilertest {
namespace {

// A slot between two parallel walls, open at one end: the profile is the rectangle on the floor
// plane between the walls over the first wall's extent.
TEST(TwoWallProfileTest, OpenSlotBetweenParallelWallsGivesTheRectangleOnTheFloor) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = blindtest::MakePart(Shape::Open, nurbs);
        ASSERT_NE(part.body, 0);
        const QVPosition onFloor(10, 12, 5);
        const int floor = blindtest::PlanarFace(part, kUp, onFloor);
        const int left = blindtest::PlanarFace(part, QVVector(1, 0, 0), QVPosition(5, 12, 7));
        const int right = blindtest::PlanarFace(part, QVVector(-1, 0, 0), QVPosition(15, 12, 7));
        ASSERT_NE(floor, 0);
        ASSERT_NE(left, 0);
        ASSERT_NE(right, 0);
        std::unique_ptr<QVMcPocketFeature> pocket(FloorPocket(floor, onFloor));
        pocket->SetTwoWallSlot(1);
        pocket->GetFaceList2().Add(left);
        pocket->GetFaceList2().Add(right);
        McPocketSheetModel sheets;
        McPocketProfiler profiler{McPocketRecognitionSettings()};
        profiler.SetBody(QVBody(part.body));
        profiler.MakeLocalProfile(pocket.get(), part.body, &sheets);
        const int face = ProfileFace(pocket.get());
        ASSERT_NE(face, 0);
        EXPECT_TRUE(QVFace(face).GetBox().AreBoxSame(QVBox(QVPosition(5, 5, 5), QVPosition(15, 20, 5)), 1e-6));
        EXPECT_NEAR(QVFace(face).GetArea(0.1), 150.0, 1e-3);

        // Without two walls there is no rectangle.
        std::unique_ptr<QVMcPocketFeature> single(FloorPocket(floor, onFloor));
        single->GetFaceList2().Add(left);
        EXPECT_EQ(profiler.MakeTwoWallProfile(single.get(), &sheets), 0);
        EXPECT_EQ(single->GetSheetBodyTag(), 0);
    }
}

// The same box to the last bit.
bool IdenticalBoxes(const QVBox& a, const QVBox& b) {
    const QVPosition al = a.low(), ah = a.high(), bl = b.low(), bh = b.high();
    return al.x() == bl.x() && al.y() == bl.y() && al.z() == bl.z() && ah.x() == bh.x() && ah.y() == bh.y() &&
           ah.z() == bh.z();
}

// The registration measures a face of the part once per run: the box it gives is the face's own,
// while a face of any other body (a sheet, which the profiler edits) is measured at every call,
// and a change of body drops what was kept.
TEST(PartFaceBoxTest, PartFacesAreMeasuredOnceAndOtherFacesAfresh) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = blindtest::MakePart(Shape::Sharp, nurbs);
        ASSERT_NE(part.body, 0);
        const int floor = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 5));
        ASSERT_NE(floor, 0);
        McPocketProfiler profiler{McPocketRecognitionSettings()};
        profiler.SetBody(QVBody(part.body));
        QVTagList faces;
        QVBody(part.body).GetAllFaces(faces);
        for (int i = 0; i < faces.num_entry(); ++i)
            for (int round = 0; round < 2; ++round)
                EXPECT_TRUE(IdenticalBoxes(profiler.PartFaceBox(faces[i]), QVFace(faces[i]).GetBox()));

        // A sheet of the floor moved between two questions: the second answer is the moved box,
        // asked with the part as the body and with the sheet itself as the body.
        for (bool sheetIsBody : {false, true}) {
            SCOPED_TRACE(sheetIsBody ? "the sheet is the body" : "the part is the body");
            QVBody sheet = CreateFaceSheetBody(QVFace(floor));
            ASSERT_FALSE(sheet.IsNull());
            const int face = sheet.GetFirstFace().GetTag();
            profiler.SetBody(sheetIsBody ? sheet : QVBody(part.body));
            const QVBox before = profiler.PartFaceBox(face);
            EXPECT_TRUE(IdenticalBoxes(before, QVFace(face).GetBox()));
            ASSERT_TRUE(sheet.Transform(GetTranslateTransf(QVVector(0, 0, 7))).IsOk());
            // A face of the body is kept while the body is: another body, then the sheet again,
            // has it measured afresh.
            if (sheetIsBody) {
                profiler.SetBody(QVBody(part.body));
                profiler.SetBody(sheet);
            }
            const QVBox after = profiler.PartFaceBox(face);
            EXPECT_TRUE(IdenticalBoxes(after, QVFace(face).GetBox()));
            EXPECT_NEAR(after.low().z() - before.low().z(), 7.0, 1e-9);
            sheet.DeleteBody();
        }
    }
}

} // namespace
} // namespace profilertest
