// The nearest floors under a boundary and the pairing of a pocket's new sheet with a boundary's
// edges, on the stepped blind pocket ([5, 15]^2 down to z = 5, inside it [8, 12]^2 down to z = 2)
// and its B-surface copy.
#include <cmath>
#include <memory>
#include <vector>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVVertex.h"
#include "PocketTestSupport.h"
#include "ProfilerFixtures.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/McPocketProfiler.h"
#include "pockets/profiler/McPocketSheetGraph.h"
#include "pockets/profiler/ProfilerSheetGeometry.h"
#include "pockets/profiler/ProfilerSheetMapping.h"

namespace profilertest {
namespace {

struct Stepped {
    Part part;
    int top = 0;    // z = 10, with the opening [5, 15]^2
    int upper = 0;  // z = 5, around the opening [8, 12]^2
    int lower = 0;  // z = 2
    int bottom = 0; // z = 0, facing down
    explicit Stepped(bool nurbs) : part(blindtest::MakePart(Shape::Stepped, nurbs)) {
        top = blindtest::PlanarFace(part, kUp, QVPosition(2, 2, 10));
        upper = blindtest::PlanarFace(part, kUp, QVPosition(6, 6, 5));
        lower = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 2));
        bottom = blindtest::PlanarFace(part, QVVector(0, 0, -1), QVPosition(10, 10, 0));
    }
};

AQVList<int> List(std::initializer_list<int> items) {
    AQVList<int> out;
    for (int i : items)
        out.Add(i);
    return out;
}

AQVList<int> OuterCoEdges(int face) {
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    AQVList<int> out;
    for (int i = 0; i < outer.num_entry(); ++i)
        out.Add(outer[i]);
    return out;
}

TEST(NearestFloorsTest, FloorsNearestToTheBoundaryAreKeptWithTheirUtilSheets) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Stepped s(nurbs);
        ASSERT_NE(s.part.body, 0);
        ASSERT_TRUE(s.top != 0 && s.upper != 0 && s.lower != 0 && s.bottom != 0);
        // The opening of the top face: four coedges at z = 10.
        const AQVList<int> opening = CollectInnerLoopCoEdges(List({s.top, s.upper}));
        ASSERT_EQ(opening.GetCount(), 8);
        const AQVList<int> rim = CollectInnerLoopCoEdges(List({s.top}));
        ASSERT_EQ(rim.GetCount(), 4);

        // A coedge on the face itself is passed over; the next one straight above it counts.
        double d = 0.0;
        EXPECT_EQ(GetFaceDistanceToCoEdges(QVFace(s.upper), OuterCoEdges(s.upper), d), 0);
        AQVList<int> mixed = OuterCoEdges(s.upper);
        mixed.AddAll(rim);
        ASSERT_EQ(GetFaceDistanceToCoEdges(QVFace(s.upper), mixed, d), 1);
        EXPECT_NEAR(d, 25.0, 1e-6);
        // The deeper floor lies aside of every rim coedge's foot: no answer.
        EXPECT_EQ(GetFaceDistanceToCoEdges(QVFace(s.lower), rim, d), 0);

        std::unique_ptr<QVMcPocketFeature> lower(FloorPocket(s.lower, QVPosition(10, 10, 2)));
        std::unique_ptr<QVMcPocketFeature> bottom(FloorPocket(s.bottom, QVPosition(10, 10, 0)));
        std::unique_ptr<QVMcPocketFeature> upper(FloorPocket(s.upper, QVPosition(6, 6, 5)));
        std::unique_ptr<QVMcPocketFeature> upper2(FloorPocket(s.upper, QVPosition(14, 14, 5)));
        QVUtilSheetFeature u0, u1, u2, u3;
        EXPECT_EQ(HaveParallelAxes(lower.get(), upper.get()), 1);
        EXPECT_EQ(HaveParallelAxes(lower.get(), nullptr), 0);

        struct Case {
            const char* what;
            std::vector<QVMcPocketFeature*> pockets;
            std::vector<QVUtilSheetFeature*> sheets;
            AQVList<int> coedges;
            std::vector<QVMcPocketFeature*> keptPockets;
            std::vector<QVUtilSheetFeature*> keptSheets;
        } cases[] = {
            {"a nearer floor replaces a farther one, no answer is dropped",
             {bottom.get(), lower.get(), upper.get()},
             {&u0, &u1, &u2},
             rim,
             {upper.get()},
             {&u2}},
            {"equal distances are both kept",
             {upper.get(), bottom.get(), upper2.get()},
             {&u0, &u1, &u2},
             rim,
             {upper.get(), upper2.get()},
             {&u0, &u2}},
            {"a pocket past the end of a shorter util sheet list is passed over",
             {bottom.get(), upper.get(), upper2.get(), lower.get()},
             {&u0, &u1},
             rim,
             {upper.get()},
             {&u1}},
            {"an empty util sheet list keeps nothing", {upper.get()}, {}, rim, {}, {}},
            {"no coedge keeps nothing", {upper.get(), bottom.get()}, {&u0, &u1}, AQVList<int>(), {}, {}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            AQVList<QVMcPocketFeature*> pockets;
            for (QVMcPocketFeature* p : c.pockets)
                pockets.Add(p);
            AQVList<QVUtilSheetFeature*> sheets;
            for (QVUtilSheetFeature* u : c.sheets)
                sheets.Add(u);
            KeepNearestFloorPockets(pockets, sheets, c.coedges);
            std::vector<QVMcPocketFeature*> keptPockets;
            for (int i = 0; i < pockets.GetCount(); ++i)
                keptPockets.push_back(pockets[i]);
            std::vector<QVUtilSheetFeature*> keptSheets;
            for (int i = 0; i < sheets.GetCount(); ++i)
                keptSheets.push_back(sheets[i]);
            EXPECT_EQ(keptPockets, c.keptPockets);
            EXPECT_EQ(keptSheets, c.keptSheets);
        }
    }
}

// The edge of the top face's opening across from the upper pocket's walls: each rim edge's other
// face is a wall.
AQVOrderedMap<int, int> RimWalls(int top, const QVTagList& rimEdges) {
    AQVOrderedMap<int, int> map;
    for (int i = 0; i < rimEdges.num_entry(); ++i) {
        QVFace a, b;
        GetEdgeFaces(QVEdge(rimEdges[i]), a, b);
        map.SetAt(rimEdges[i], a.GetTag() == top ? b.GetTag() : a.GetTag());
    }
    return map;
}

TEST(SheetEdgeMappingTest, ASheetOfTheRimIsLoweredToTheOriginAndMappedToTheWalls) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Stepped s(nurbs);
        ASSERT_NE(s.part.body, 0);
        QVTagList rimCoEdges;
        GetFaceLoopEdges(QVFace(s.top), nullptr, &rimCoEdges);
        QVTagList rim;
        for (int i = 0; i < rimCoEdges.num_entry(); ++i)
            rim.push(QVCoEdge(rimCoEdges[i]).GetEdge().GetTag());
        ASSERT_EQ(rim.num_entry(), 4);
        const AQVOrderedMap<int, int> walls = RimWalls(s.top, rim);

        for (bool own : {false, true}) {
            SCOPED_TRACE(own ? "the pocket's own sheet" : "a new sheet");
            QVBody sheet = TheModelOps().MakeSheetFromEdges(rim, nullptr, 0, QVUnitVector(0, 0, 1), 0);
            ASSERT_FALSE(sheet.IsNull());
            ASSERT_EQ(sheet.GetNumFaces(), 1);
            // The sheet's edges coincide with the rim's, either way round.
            const AQVOrderedMap<int, int> same = MapCoincidentEdges(rim, sheet.GetFirstFace());
            EXPECT_EQ(same.GetCount(), 4);
            QVTagList sheetCoEdges;
            GetFaceLoopEdges(sheet.GetFirstFace(), &sheetCoEdges, nullptr);
            QVTagList recorded;
            for (int i = 0; i < sheetCoEdges.num_entry(); ++i) {
                const QVEdge e = SubstituteMappedEdge(QVCoEdge(sheetCoEdges[i]), same, recorded);
                int index = 0;
                EXPECT_EQ(FindTagInList(rim, e.GetTag(), &index), 1);
            }
            EXPECT_EQ(recorded.num_entry(), 4);
            // A coedge whose edge the map does not hold keeps its own edge.
            QVTagList none;
            EXPECT_EQ(
                SubstituteMappedEdge(QVCoEdge(sheetCoEdges[0]), AQVOrderedMap<int, int>(), none).GetTag(),
                QVCoEdge(sheetCoEdges[0]).GetEdge().GetTag());
            EXPECT_EQ(none.num_entry(), 0);

            std::unique_ptr<QVMcPocketFeature> pocket(FloorPocket(s.upper, QVPosition(6, 6, 5)));
            if (own)
                pocket->SetSheetBodyTag(sheet.GetTag());
            const AQVOrderedMap<int, int> map =
                MapPocketSheetEdges(pocket.get(), walls, rim, QVPosition(6, 6, 10), sheet);
            // The sheet came down to the floor level, every edge on its wall, and the pocket holds it.
            ASSERT_FALSE(sheet.IsNull());
            EXPECT_EQ(pocket->GetSheetBodyTag(), sheet.GetTag());
            EXPECT_EQ(QVBody(pocket->GetSheetBodyTag()).GetNumFaces(), 1);
            EXPECT_NEAR(sheet.GetBox().z_range().high(), 5.0, 1e-6);
            EXPECT_EQ(map.GetCount(), 4);
            AQVOrderedMap<int, int>::POSITION pos = map.GetStartPosition();
            while (pos) {
                int edge = 0, face = 0;
                map.GetNextAssoc(pos, edge, face);
                AQVOrderedMap<int, int>::POSITION w = walls.GetStartPosition();
                bool isWall = false;
                while (w) {
                    int r = 0, f = 0;
                    walls.GetNextAssoc(w, r, f);
                    isWall = isWall || f == face;
                }
                EXPECT_TRUE(isWall);
            }
        }

        // A point on the positive side of the origin (the sheet lies further along the axis than
        // the origin) brings the sheet to the origin's level too, and every edge maps; an origin at
        // the point's own level leaves the sheet on the rim, where nothing lies along the axis
        // from its edges.
        struct Case {
            const char* name;
            double originZ;
            double sheetZ;
            int mapped;
        };
        const Case cases[] = {{"origin above the point", 12.0, 12.0, 4}, {"origin at the point", 10.0, 10.0, 0}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            QVBody sheet = TheModelOps().MakeSheetFromEdges(rim, nullptr, 0, QVUnitVector(0, 0, 1), 0);
            ASSERT_FALSE(sheet.IsNull());
            std::unique_ptr<QVMcPocketFeature> pocket(FloorPocket(s.upper, QVPosition(6, 6, c.originZ)));
            const AQVOrderedMap<int, int> map =
                MapPocketSheetEdges(pocket.get(), walls, rim, QVPosition(6, 6, 10), sheet);
            EXPECT_NEAR(sheet.GetBox().z_range().low(), c.sheetZ, 1e-6);
            EXPECT_NEAR(sheet.GetBox().z_range().high(), c.sheetZ, 1e-6);
            EXPECT_EQ(map.GetCount(), c.mapped);
            EXPECT_EQ(pocket->GetSheetBodyTag(), sheet.GetTag());
        }
    }
}

TEST(SheetEdgeMappingTest, TheSheetFaceAndThePocketUpdatedFromIt) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Stepped s(nurbs);
        ASSERT_NE(s.part.body, 0);
        QVTagList rimCoEdges;
        GetFaceLoopEdges(QVFace(s.top), nullptr, &rimCoEdges);
        QVTagList rim;
        for (int i = 0; i < rimCoEdges.num_entry(); ++i)
            rim.push(QVCoEdge(rimCoEdges[i]).GetEdge().GetTag());
        QVBody sheet = TheModelOps().MakeSheetFromEdges(rim, nullptr, 0, QVUnitVector(0, 0, 1), 0);
        ASSERT_FALSE(sheet.IsNull());
        QVTagList coedges;
        QVUnitVector normal(1, 0, 0);
        QVPosition point(1, 2, 3);
        const AQVOrderedMap<int, int> map = MapSheetFaceEdges(rim, sheet, coedges, normal, point);
        EXPECT_EQ(map.GetCount(), 4);
        EXPECT_EQ(coedges.num_entry(), 4);
        EXPECT_NEAR(std::fabs(normal.z()), 1.0, 1e-9);
        EXPECT_NEAR(point.z(), 10.0, 1e-6);
        QVTagList untouched;
        QVUnitVector n2(1, 0, 0);
        QVPosition p2(1, 2, 3);
        EXPECT_EQ(MapSheetFaceEdges(rim, QVBody(), untouched, n2, p2).GetCount(), 0);
        EXPECT_EQ(untouched.num_entry(), 0);
        EXPECT_TRUE(p2.ArePosSame(QVPosition(1, 2, 3), 1e-12));
        sheet.DeleteBody();

        // The upper pocket's walls in loop order meet at four corner edges; opposite walls and a
        // single wall meet nowhere.
        std::unique_ptr<QVMcPocketFeature> pocket(FloorPocket(s.upper, QVPosition(6, 6, 5)));
        const AQVList<int> walls = pocket->GetFaceList1();
        ASSERT_EQ(walls.GetCount(), 4);
        struct Case {
            const char* what;
            AQVList<int> sides;
            int corners;
        } cases[] = {{"walls in loop order", walls, 4},
                     {"opposite walls", List({walls[0], walls[2]}), 0},
                     {"a single wall", List({walls[1]}), 0}};
        AQVOrderedMap<int, int> edgeFaces;
        edgeFaces.SetAt(rim[0], walls[0]);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            UpdatePocketFromSheet(List({s.upper, walls[0]}), c.sides, List({walls[3]}), edgeFaces,
                                  pocket.get());
            EXPECT_EQ(pocket->GetEdgeList8().GetCount(), c.corners);
            EXPECT_EQ(pocket->GetEdgeFaceMap().GetCount(), 1);
            EXPECT_EQ(pocket->GetFaceList9().GetCount(), 2);
            ASSERT_EQ(pocket->GetFaceList1().GetCount(), 1);
            EXPECT_EQ(pocket->GetFaceList1()[0], walls[3]);
            EXPECT_EQ(pocket->GetFaceList3().GetCount(), c.sides.GetCount());
        }
    }
}

// The nested pockets' cluster sheets built by the profiler; the deeper pocket is detached, the
// util sheet list one shorter than the pocket list.
TEST(DetachPocketSheetsTest, ADetachedPocketLeavesNoTraceInTheSheetModel) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Stepped s(nurbs);
        ASSERT_NE(s.part.body, 0);
        QVMcPocketCluster cluster(QVVector(0, 0, -1));
        QVMcPocketFeature* level0 = FloorPocket(s.upper, QVPosition(6, 6, 5));
        QVMcPocketFeature* level1 = FloorPocket(s.lower, QVPosition(10, 10, 2));
        cluster.GetPockets().Add(level0);
        cluster.GetPockets().Add(level1);
        McPocketClusterInfo info;
        info.m_cluster = &cluster;
        info.m_sheetModel = new McPocketSheetModel;
        McPocketProfiler profiler{McPocketRecognitionSettings()};
        profiler.SetBody(QVBody(s.part.body));
        for (QVMcPocketFeature* p : {level0, level1})
            profiler.MakeLocalProfile(p, s.part.body, info.m_sheetModel);
        profiler.MakeBottomSheetByPlane(&info);
        ASSERT_EQ(profiler.BuildClusterSheets(&info), 1);
        ASSERT_EQ(profiler.CompleteSheetModel(&info), 1);
        McPocketSheetModel* model = info.m_sheetModel;
        QVUtilSheetFeature* detached = level1->GetSheetFeature();
        QVUtilSheetFeature* kept = level0->GetSheetFeature();
        ASSERT_NE(detached, nullptr);
        ASSERT_NE(kept, nullptr);
        ASSERT_NE(profiler.GetSheetGraph(), nullptr);
        McPocketSheetGraph& graph = *profiler.GetSheetGraph();

        // What the detached util sheet and the pocket's sheet stood on.
        const AQVList<int> faces = detached->GetFaces();
        ASSERT_GT(faces.GetCount(), 0);
        std::vector<int> sheetEdges, sheetVertices;
        for (int i = 0; i < faces.GetCount(); ++i) {
            QVTagList coedges, vertices;
            GetFaceAllLoopEdges(QVFace(faces[i]), &coedges);
            for (int k = 0; k < coedges.num_entry(); ++k)
                sheetEdges.push_back(QVCoEdge(coedges[k]).GetEdge().GetTag());
            GetFaceVertices(QVFace(faces[i]), vertices);
            for (int k = 0; k < vertices.num_entry(); ++k)
                sheetVertices.push_back(vertices[k]);
        }
        const AQVList<int> boundary = GetBoundaryEdgeFaces(OuterCoEdges(faces[0]), model);
        EXPECT_GT(boundary.GetCount(), 0);
        EXPECT_EQ(GetBoundaryEdgeFaces(OuterCoEdges(faces[0]), nullptr).GetCount(), 0);
        const int keptSheetCount = model->m_sheets.GetCount() - 1;
        int mappedBefore = 0;
        for (int e : sheetEdges)
            mappedBefore += model->m_faceMaps[McBoundaryFaceMap].Contains(e);
        for (int v : sheetVertices)
            mappedBefore += model->m_faceMaps[McCornerEdgeMap].Contains(v);
        EXPECT_EQ(mappedBefore, 8);
        EXPECT_TRUE(model->m_faceSheets.Contains(faces[0]));
        EXPECT_TRUE(graph.GetFaceSheets().Contains(faces[0]));

        AQVList<QVMcPocketFeature*> pockets;
        pockets.Add(level1);
        pockets.Add(level0);
        AQVList<QVUtilSheetFeature*> sheets;
        sheets.Add(detached);
        // A util sheet queued for a final profile leaves the queue with it: it is deleted here.
        model->m_mergedSheets.AddUnique(detached);
        model->m_mergedSheets.AddUnique(kept);
        DetachPocketSheets(pockets, sheets, &info, &graph);
        EXPECT_FALSE(model->m_mergedSheets.Find(detached));
        EXPECT_TRUE(model->m_mergedSheets.Find(kept));

        EXPECT_EQ(level1->GetSheetFeature(), nullptr);
        EXPECT_EQ(level1->GetEdgeFaceMap().GetCount(), 0);
        EXPECT_EQ(level0->GetSheetFeature(), kept);
        EXPECT_EQ(model->m_sheets.GetCount(), keptSheetCount);
        EXPECT_TRUE(model->m_sheets.Find(kept));
        for (int i = 0; i < faces.GetCount(); ++i) {
            EXPECT_FALSE(model->m_faceSheets.Contains(faces[i]));
            EXPECT_FALSE(graph.GetFaceSheets().Contains(faces[i]));
            EXPECT_FALSE(graph.GetLevelMap().Contains(faces[i]));
        }
        for (int e : sheetEdges)
            EXPECT_FALSE(model->m_faceMaps[McBoundaryFaceMap].Contains(e));
        for (int v : sheetVertices)
            EXPECT_FALSE(model->m_faceMaps[McCornerEdgeMap].Contains(v));
        QVTagList pocketEdges;
        QVBody(level1->GetSheetBodyTag()).GetAllEdges(pocketEdges);
        for (int i = 0; i < pocketEdges.num_entry(); ++i)
            EXPECT_FALSE(model->m_faceMaps[McProfileEdgeMap].Contains(pocketEdges[i]));
        // Nothing without a sheet model.
        McPocketClusterInfo bare;
        DetachPocketSheets(pockets, sheets, &bare, nullptr);
        DetachPocketSheets(pockets, sheets, nullptr, nullptr);
        // The cluster on the stack does not own its pockets.
        cluster.GetPockets().RemoveAll();
        delete level0;
        delete level1;
    }
}


// The box test that spares the boundary map its closest-point searches: on every edge of the slot
// (lines and half-round arcs, B-curves on the B-surface copy), for points along three axes from
// points of the edge, near and far, straight along or a little off, and points plainly off the
// axis, the box of an edge turns a point down only where the edge's own alignment answer lies
// outside the widest window the map tries; near points well off the axis are turned down.
TEST(SheetEdgeMappingTest, AnEdgeBoxTurnsDownOnlyPointsThatCannotLineUpWithTheEdge) {
    const double window = QV_RESABS;
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakeSlot(nurbs);
        ASSERT_NE(part.body, 0);
        QVTagList edges;
        QVBody(part.body).GetAllEdges(edges);
        ASSERT_GT(edges.num_entry(), 12);
        const QVUnitVector axes[] = {QVUnitVector(0, 0, 1), QVUnitVector(1, 0, 0),
                                     normalise(QVVector(1, 1, 1))};
        int aligned = 0;
        int turnedDown = 0;
        for (int i = 0; i < edges.num_entry(); ++i) {
            const QVEdge edge(edges[i]);
            const MILResult<QVBox> box = edge.GetBox();
            ASSERT_TRUE(box.IsOk());
            const QVPosition start = edge.MILEdge::GetStartPos().Value();
            const QVPosition end = edge.MILEdge::GetEndPos().Value();
            for (const QVPosition& on : {start, edge.GetMidPos(), end}) {
                for (const QVUnitVector& axis : axes) {
                    // A direction square to the axis.
                    const QVUnitVector across = normalise(std::fabs(axis.z()) < 0.9 ? axis * QVVector(0, 0, 1)
                                                                                     : axis * QVVector(1, 0, 0));
                    for (double along : {1e-3, 1.0, 40.0, 2000.0}) {
                        // Straight along, off by a small angle, off by half the widest angle the
                        // window lets through (far out, that is farther than the edge is long), off
                        // by several times that, and plainly off.
                        for (double off : {0.0, 1e-4 * along, 0.5 * std::sqrt(window) * along, 0.1 * along,
                                           3.0 + along}) {
                            for (double sense : {1.0, -1.0}) {
                                const QVPosition p = on + (sense * along) * axis + off * across;
                                const double x = AxisAlignment(edge, p, axis);
                                const int may = MayAlignAlongAxis(box.Value(), p, axis, window);
                                if (x > 1.0 - window) {
                                    ++aligned;
                                    EXPECT_EQ(may, 1) << "edge " << i << " along " << along << " off " << off;
                                }
                                if (may == 0) {
                                    ++turnedDown;
                                    EXPECT_LE(x, 1.0 - window);
                                }
                            }
                        }
                    }
                }
            }
        }
        EXPECT_GT(aligned, 0);
        EXPECT_GT(turnedDown, 0);
        // No box at all turns nothing down.
        EXPECT_EQ(MayAlignAlongAxis(QVBox(), QVPosition(100, 0, 0), QVUnitVector(0, 0, 1), window), 1);
    }
}

} // namespace
} // namespace profilertest
