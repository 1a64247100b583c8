// Who owns the sheet body of a partly visible floor's bottom face: the record until a pocket takes
// it, then the pocket; the release of a region bottom face; the wall lookup on a bottom face's
// edge maps; and the lengths and samples of tolerant edges, which keep their curves on their
// coedges only.
#include <string>
#include <vector>

#include "BlindTestSupport.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVBody.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"
#include "pockets/blind/McBlindBottomFaceTests.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "PocketFixtures.h"

namespace blindtest {
namespace {

using BottomFaceBodiesTest = BlindTest;

using pockettest::KernelBodyCount;

// The sharp pocket's floor analysed as a partly visible floor: one bottom face with a sheet.
McPocketBottomFace* AnalyseSheetFloor(McBlindPocketRecognizer& recognizer, McBlindPocketRecognizer& work,
                                      int floor) {
    AQVList<int> done;
    recognizer.AnalysePartialBottomFaces(Ints({floor}), Ints({floor}), done, work);
    return work.m_bottomFaces.GetCount() == 1 ? work.m_bottomFaces[0] : nullptr;
}

// A sheet that no pocket takes is deleted with its record; one that a pocket takes lives as long as
// the pocket, is deleted once with it, and is not handed to a second pocket.
TEST_F(BottomFaceBodiesTest, SheetBodyBelongsToTheRecordUntilAPocketTakesIt) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakePart(Shape::Sharp, nurbs);
        const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
        ASSERT_NE(floor, 0);
        const int before = KernelBodyCount();
        {
            McBlindPocketRecognizer recognizer;
            McBlindPocketRecognizer work;
            McPocketBottomFace* record = AnalyseSheetFloor(recognizer, work, floor);
            ASSERT_NE(record, nullptr);
            ASSERT_FALSE(record->Body.IsNull());
            EXPECT_EQ(KernelBodyCount(), before + 1);
            const int sheet = record->Body.GetTag();
            recognizer.DeleteBottomFaces(work.m_bottomFaces);
            EXPECT_FALSE(MDLIsEntity(sheet));
            EXPECT_EQ(KernelBodyCount(), before);
        }
        {
            McBlindPocketRecognizer recognizer;
            McBlindPocketRecognizer work;
            McPocketBottomFace* record = AnalyseSheetFloor(recognizer, work, floor);
            ASSERT_NE(record, nullptr);
            const double area = record->GetArea();
            AQVList<QVMcPocketFeature*> made = recognizer.BuildSheetPocket(record);
            ASSERT_EQ(made.GetCount(), 1);
            const int sheet = made[0]->GetSheetBodyTag();
            EXPECT_EQ(sheet, record->Body.GetTag());
            EXPECT_EQ(recognizer.BuildSheetPocket(record).GetCount(), 0); // taken once only
            EXPECT_EQ(record->GetArea(), area);
            recognizer.DeleteBottomFaces(work.m_bottomFaces);
            EXPECT_TRUE(MDLIsEntity(sheet));
            EXPECT_EQ(KernelBodyCount(), before + 1);
            testing::internal::CaptureStderr();
            delete made[0];
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            EXPECT_FALSE(MDLIsEntity(sheet));
            EXPECT_EQ(KernelBodyCount(), before);
        }
    }
}

// The sheet of a partly visible floor is tied to the floor: every sheet coedge to the floor coedge
// it lies on, a sheet edge with a wall to that wall, and one without (the open side) to the face
// across the floor edge as its side face.
TEST_F(BottomFaceBodiesTest, SheetMapsTieTheSheetToTheFloor) {
    struct Case {
        const char* name;
        Shape shape;
        int walls, sides;
    } cases[] = {{"closed pocket", Shape::Sharp, 4, 0}, {"pocket open at one side", Shape::Open, 3, 1}};
    for (bool nurbs : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (nurbs ? ", B-surface copy" : ", analytic"));
            const Part part = MakePart(c.shape, nurbs);
            const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
            const int side = PlanarFace(part, QVVector(0, 1, 0), QVPosition(10, 20, 2));
            McBlindPocketRecognizer recognizer;
            McBlindPocketRecognizer work;
            McPocketBottomFace* record = AnalyseSheetFloor(recognizer, work, floor);
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->Map1.GetCount(), c.walls);
            EXPECT_EQ(record->Map2.GetCount(), c.sides);
            EXPECT_EQ(record->Map4.GetCount(), 4);
            auto pos = record->Map4.GetStartPosition();
            while (pos) {
                int sheetCoEdge = 0, floorCoEdge = 0;
                record->Map4.GetNextAssoc(pos, sheetCoEdge, floorCoEdge);
                EXPECT_EQ(QVCoEdge(floorCoEdge).GetFace().GetTag(), floor);
                EXPECT_LT((QVCoEdge(floorCoEdge).GetMidPos() - QVCoEdge(sheetCoEdge).GetMidPos()).len(),
                          1e-6);
                const int edge = QVCoEdge(sheetCoEdge).GetEdge().GetTag();
                EXPECT_NE(record->Map1.Contains(edge), record->Map2.Contains(edge));
                int across = 0;
                if (record->Map2.Lookup(edge, across)) {
                    EXPECT_EQ(across, side);
                }
            }
            recognizer.DeleteBottomFaces(work.m_bottomFaces);
        }
    }
}

// A region bottom face gives up its body and both edge maps, once; an ordinary bottom face keeps
// what it has.
TEST_F(BottomFaceBodiesTest, ReleaseRegionBodyEmptiesARegionOnly) {
    const Part part = MakePart(Shape::Sharp, false);
    const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
    const int before = KernelBodyCount();
    McPocketBottomFace region(floor, 0, 0, 0, 0, 0, 0, AQVList<int>(), 0, 0, 100);
    region.MapsSet = 1;
    region.Body = CreateFaceSheetBody(QVFace(floor));
    region.Map1.SetAt(1, 2);
    region.Map2.SetAt(3, 4);
    region.Map3.SetAt(5, 6);
    ASSERT_EQ(KernelBodyCount(), before + 1);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        testing::internal::CaptureStderr();
        region.ReleaseRegionBody();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(region.Body.IsNull());
        EXPECT_EQ(region.Map1.GetCount(), 0);
        EXPECT_EQ(region.Map2.GetCount(), 0);
        EXPECT_EQ(KernelBodyCount(), before);
    }

    McPocketBottomFace plain(floor, 0, 0, 0, 0, 0, 0, AQVList<int>(), 0, 0, 100);
    plain.Map1.SetAt(1, 2);
    plain.Body = CreateFaceSheetBody(QVFace(floor));
    const int body = plain.Body.GetTag();
    plain.ReleaseRegionBody();
    EXPECT_EQ(plain.Body.GetTag(), body);
    EXPECT_EQ(plain.Map1.GetCount(), 1);
    plain.Body.DeleteBody();
}

// The wall on a bottom face's coedge comes from the wall map first, then from the map of faces
// beyond a blend; an edge in neither map, and a null coedge, give the null face.
TEST_F(BottomFaceBodiesTest, EdgeWallLookupPrefersTheWallMap) {
    const Part part = MakePart(Shape::Sharp, false);
    const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
    const std::vector<int> walls = PocketWalls(part, 7.0);
    const int c0 = CoEdgeTowards(floor, walls[0]);
    const int c1 = CoEdgeTowards(floor, walls[1]);
    const int c2 = CoEdgeTowards(floor, walls[2]);
    ASSERT_TRUE(c0 && c1 && c2);
    McPocketBottomFace record(floor, 0, 0, 0, 0, 0, 0, AQVList<int>(), 0, 0, 100);
    const int e0 = QVCoEdge(c0).GetEdge().GetTag();
    const int e1 = QVCoEdge(c1).GetEdge().GetTag();
    record.Map1.SetAt(e0, walls[0]);
    record.Map2.SetAt(e0, walls[3]);
    record.Map2.SetAt(e1, walls[1]);
    struct Case {
        const char* name;
        int coedge, wall;
    } cases[] = {
        {"in both maps", c0, walls[0]},
        {"beyond a blend only", c1, walls[1]},
        {"in neither map", c2, 0},
        {"null coedge", 0, 0},
    };
    for (const Case& c : cases) {
        QVFace face(walls[2]);
        GetBottomFaceEdgeWall(QVCoEdge(c.coedge), record, face);
        EXPECT_EQ(face.GetTag(), c.wall) << c.name;
    }
}

// The sample part with tolerant edges: their lengths come from their coedges, equal for both
// coedges and close to the chord of the (short, nearly straight) edges; the overhang probe samples
// them too. No query reports a failure.
// The short-edge test answers as its definition does (an edge shorter than 1e-7 beside a longer
// edge shared with the same face), whether the ends of an edge already tell it is long or its
// length is measured: with the usual tolerance the tiny features' sides (5e-4) are long by their
// ends, with a tolerance of 1e-3 they are measured; closed circular edges are always measured.
TEST_F(BottomFaceBodiesTest, ShortEdgeTestAnswersAsItsDefinition) {
    auto definition = [](const QVFace& face, const QVCoEdge& c) {
        const double length = GetCoEdgeCurveLength(c);
        if (!(length < 1e-7) || c.GetAdjacentFace().IsNull())
            return 0;
        const QVTagList shared = GetSharedEdges(face, c.GetAdjacentFace());
        for (int i = 0; i < shared.num_entry(); ++i)
            if (GetCoEdgeCurveLength(QVCoEdge(shared[i])) > length + QV_RESABS)
                return 1;
        return 0;
    };
    const double tolerance = QV_RESABS;
    int closed = 0;
    int asked = 0;
    for (const bool nurbs : {false, true}) {
        const Part parts[] = {MakeTinyFeatures(), MakePart(Shape::Round, nurbs), MakePart(Shape::FloorFillets, nurbs)};
        for (const Part& part : parts) {
            for (const double t : {tolerance, 1e-3}) {
                SCOPED_TRACE(testing::Message() << "tolerance " << t << (nurbs ? " (B-surfaces)" : ""));
                QV_RESABS = t;
                McBlindPocketRecognizer recognizer;
                for (const int f : part.faces) {
                    QVTagList coedges;
                    GetFaceAllLoopEdges(QVFace(f), &coedges);
                    for (int i = 0; i < coedges.num_entry(); ++i) {
                        const QVCoEdge c(coedges[i]);
                        closed += GetCoEdgeStartPos(c).distance(GetCoEdgeEndPos(c)) < 1e-9 ? 1 : 0;
                        EXPECT_EQ(recognizer.IsShadowedShortEdge(QVFace(f), c), definition(QVFace(f), c))
                            << "coedge " << coedges[i];
                        ++asked;
                    }
                }
                QV_RESABS = tolerance;
            }
        }
    }
    EXPECT_GT(closed, 0);
    EXPECT_GT(asked, 100);
}

TEST_F(BottomFaceBodiesTest, TolerantEdgesAreMeasuredOnTheirCoEdges) {
    std::vector<PK_PART_t> parts;
    const std::string path = std::string(KIVU_DATA_DIR) + "/xt/gingerbread.x_t";
    const kivu::pk::PartFileStatus status = kivu::pk::ReceivePartFile(path, &parts);
    ASSERT_TRUE(status.ok()) << path << ": " << status.message;
    ASSERT_EQ(parts.size(), 1u);
    int n = 0;
    PK_EDGE_t* edges = nullptr;
    ASSERT_EQ(PK_BODY_ask_edges(parts[0], &n, &edges), PK_ERROR_no_errors);
    int tolerant = 0;
    testing::internal::CaptureStderr();
    for (int i = 0; i < n; ++i) {
        const QVEdge edge(edges[i]);
        if (!edge.GetCurve().IsNull())
            continue;
        ++tolerant;
        QVPosition a, b;
        GetEdgeEndPoints(edge, &a, &b);
        const QVCoEdge first = GetEdgeFirstCoEdge(edge);
        const double length = GetCoEdgeCurveLength(first);
        EXPECT_GT(length, 0.0) << edges[i];
        EXPECT_GE(length, a.distance(b) - 1e-9) << edges[i];
        EXPECT_NEAR(GetCoEdgeCurveLength(first.GetPartner()), length, 1e-6) << edges[i];
        MILCurve curve;
        double t0 = 0.0, t1 = 0.0;
        EXPECT_EQ(GetEdgeSamplingCurve(edge, curve, t0, t1), 1) << edges[i];
        EXPECT_FALSE(curve.IsNull()) << edges[i];
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_GT(tolerant, 0);
    EXPECT_EQ(err, "");

    // The short-edge and overhang tests of the bottom-face analysis on the faces of those edges
    // ask nothing of the missing curves: each face against a planar face beside it (a few probes
    // only: the overhang test samples the whole face).
    McBlindPocketRecognizer recognizer;
    testing::internal::CaptureStderr();
    int probed = 0;
    for (int i = 0; i < n; ++i) {
        if (!QVEdge(edges[i]).GetCurve().IsNull())
            continue;
        const QVCoEdge first = GetEdgeFirstCoEdge(QVEdge(edges[i]));
        for (const QVCoEdge& c : {first, QVCoEdge(first.GetPartner())}) {
            EXPECT_EQ(recognizer.IsShadowedShortEdge(c.GetFace(), c), 0); // none of them is that short
            QVTagList beside;
            GetAdjacentFacesByLoop(c.GetFace(), beside, nullptr, nullptr);
            for (int k = 0; k < beside.num_entry() && probed < 4; ++k) {
                if (GetFaceSurfaceKind(QVFace(beside[k])) != 0)
                    continue;
                AQVList<int> over;
                DoesFaceOverhangBottomFace(QVFace(beside[k]), c.GetFace(), over);
                ++probed;
            }
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_GT(probed, 0);
    PK_MEMORY_free(edges);
    MILCurve none;
    double t0 = 0.0, t1 = 0.0;
    EXPECT_EQ(GetEdgeSamplingCurve(QVEdge(), none, t0, t1), 0);
    EXPECT_EQ(GetCoEdgeCurveLength(QVCoEdge()), 0.0);
    PK_ENTITY_delete(static_cast<int>(parts.size()), parts.data());
}

} // namespace
} // namespace blindtest
