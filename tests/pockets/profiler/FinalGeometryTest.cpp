// Geometry tests of the final profile on the blind-pocket blocks (the sharp pocket [5, 15]^2 x
// [5, 10] in the block [0, 20]^2 x [0, 10], the round pocket, the stepped pocket), each also as a
// B-surface copy.
#include <cmath>
#include <limits>
#include <memory>

#include "MIL/para/MDL/QVCoEdge.h"
#include "PocketTestSupport.h"
#include "ProfilerFixtures.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/ProfilerFinalGeometry.h"
#include "profiles/QVFin.h"

namespace profilertest {
namespace {

// Returns the tags of the outer loop only, since the null third argument leaves the inner loops
// out. The tags are those of coedges, so a caller can build a QVCoEdge from an entry or hand the
// list to MakeFinLoop.
AQVList<int> OuterLoop(int face) {
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    AQVList<int> out;
    for (int i = 0; i < outer.num_entry(); ++i)
        out.Add(outer[i]);
    return out;
}

// The nearest face or edge decides the answer, and the two edge rows show why edges need their own
// rule. From (4, 10, 4) the closest point is (5, 10, 5), where floor and wall meet in a concave
// edge, so the point is in the material. From (-1, 10, 11) it is (0, 10, 10) on a convex edge, so
// the point is outside.
TEST(FinalGeometryTest, APointIsInTheMaterialByTheFaceOrEdgeNearestToIt) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = blindtest::MakePart(Shape::Sharp, nurbs);
        ASSERT_NE(part.body, 0);
        struct Case {
            const char* what;
            QVPosition point;
            // A point on the boundary counts as outside: (0, 10, 5) expects 0.
            int inside;
        } cases[] = {
            {"in the block beside the pocket", QVPosition(2, 2, 5), 1},
            {"outside the side face", QVPosition(-1, 10, 5), 0},
            {"on the side face", QVPosition(0, 10, 5), 0},
            {"in the pocket above its floor", QVPosition(10, 10, 7), 0},
            {"nearest to the floor's concave edge", QVPosition(4, 10, 4), 1},
            {"nearest to the block's convex edge", QVPosition(-1, 10, 11), 0},
            {"under the floor", QVPosition(10, 10, 4), 1},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(IsPointInsideBody(c.point, QVBody(part.body)), c.inside);
        }
        // The same point answers 1 in the real block, so the 0 here comes from the null body
        // alone.
        EXPECT_EQ(IsPointInsideBody(QVPosition(2, 2, 5), QVBody()), 0);
    }
}

TEST(FinalGeometryTest, TheParameterOfTheClosestPointRunsAlongTheCoEdge) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = blindtest::MakePart(Shape::Sharp, nurbs);
        ASSERT_NE(part.body, 0);
        const int floor = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 5));
        const QVCoEdge first(OuterLoop(floor)[0]);
        const QVEdge edge = first.GetEdge();
        QVPosition a, b;
        ASSERT_NE(GetEdgeEndPoints(edge, &a, &b), 0);
        // The two partners run along the same edge in opposite directions, so the start of one is
        // the end of the other. Checking both shows that the parameter follows the coedge and not
        // just the edge.
        for (const QVCoEdge& c : {first, GetPartnerCoEdge(first)}) {
            double s0 = 0.0, s1 = 0.0;
            ASSERT_EQ(CoEdgeParamRange(c, s0, s1), 1);
            const QVPosition start = GetCoEdgeStartPos(c);
            const QVPosition end = GetCoEdgeEndPos(c);
            // The floor's edges are horizontal, so lifting an end by 3 in z moves it at right
            // angles to the edge. A corner (5, 5, 5) lifted to (5, 5, 8) therefore has its foot
            // back at (5, 5, 5).
            double uStart = 0.0, uEnd = 0.0;
            // Points off the edge have their feet at the coedge's ends.
            const QVPosition atStart = GetClosestPointOnCoEdge(start + QVVector(0, 0, 3), c, uStart);
            const QVPosition atEnd = GetClosestPointOnCoEdge(end + QVVector(0, 0, 3), c, uEnd);
            EXPECT_TRUE(atStart.ArePosSame(start, 1e-6));
            EXPECT_TRUE(atEnd.ArePosSame(end, 1e-6));
            EXPECT_NEAR(uStart, s0, 1e-6);
            // Only the length of the parameter span is compared, so this check holds whether the
            // parameter rises or falls from start to end.
            EXPECT_NEAR(std::fabs(uEnd - uStart), std::fabs(s1 - s0), 1e-6);
        }
        double u = 0.0;
        // A null coedge gives the origin, and the parameter is overwritten with the largest
        // double. A caller can tell this from a real foot by the parameter, not by the position.
        const QVPosition none = GetClosestPointOnCoEdge(QVPosition(1, 2, 3), QVCoEdge(), u);
        EXPECT_TRUE(none.ArePosSame(QVPosition(0, 0, 0), 1e-12));
        EXPECT_EQ(u, std::numeric_limits<double>::max());
    }
}

TEST(FinalGeometryTest, BoundariesOnAPlaneAndClosedCurvedFaces) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part sharp = blindtest::MakePart(Shape::Sharp, nurbs);
        ASSERT_NE(sharp.body, 0);
        const int floor = blindtest::PlanarFace(sharp, kUp, QVPosition(10, 10, 5));
        // The point must lie on the face itself: (10, 10, 10) would fall in the pocket's opening,
        // so one beside it is used.
        const int top = blindtest::PlanarFace(sharp, kUp, QVPosition(2, 2, 10));
        QVBoundary floorLoop;
        MakeFinLoop(floorLoop, OuterLoop(floor));
        QVBoundary topLoop;
        MakeFinLoop(topLoop, OuterLoop(top));
        // The list holds the addresses of the local loops, so the checks below compare identity:
        // the function must return the very entry it was given.
        AQVList<QVBoundary*> boundaries;
        // The leading null does two jobs: the search has to pass over it to reach a matching loop,
        // and it is the first entry returned when no loop matches.
        boundaries.Add(nullptr);
        boundaries.Add(&floorLoop);
        boundaries.Add(&topLoop);
        const QVUnitVector z(0, 0, 1);
        EXPECT_EQ(FindBoundaryOnPlane(boundaries, QVPosition(3, 3, 10), z), &topLoop);
        // (3, 3, 5) lies in the floor's plane but outside its square [5, 15]^2, so the plane alone
        // decides and the point need not be within the loop.
        EXPECT_EQ(FindBoundaryOnPlane(boundaries, QVPosition(3, 3, 5), z), &floorLoop);
        // None on the plane: the first entry.
        EXPECT_EQ(FindBoundaryOnPlane(boundaries, QVPosition(3, 3, 7), z), nullptr);
        // An empty list has no first entry to fall back on, and the answer is null.
        EXPECT_EQ(FindBoundaryOnPlane(AQVList<QVBoundary*>(), QVPosition(3, 3, 7), z), nullptr);

        // A disc is dropped, faces with a straight outer edge go to the end in their order.
        const Part round = blindtest::MakePart(Shape::Round, nurbs);
        ASSERT_NE(round.body, 0);
        const int disc = blindtest::PlanarFace(round, kUp, QVPosition(10, 10, 5));
        // This face has the round opening as an inner loop but a square outer one. It must
        // survive, which shows that only the outer loop counts.
        const int roundTop = blindtest::PlanarFace(round, kUp, QVPosition(2, 2, 10));
        const int bottom = blindtest::PlanarFace(round, QVVector(0, 0, -1), QVPosition(10, 10, 0));
        ASSERT_TRUE(disc != 0 && roundTop != 0 && bottom != 0);
        AQVList<int> faces;
        // The disc stands between the two faces that stay, so the checks cover both its removal
        // and the order of the others.
        for (int f : {roundTop, disc, bottom})
            faces.Add(f);
        DropClosedCurvedFaces(faces);
        ASSERT_EQ(faces.GetCount(), 2);
        EXPECT_EQ(faces[0], roundTop);
        EXPECT_EQ(faces[1], bottom);
    }
}

TEST(FinalGeometryTest, FacesWithoutAnEdgeOnThePocketAreTrimmed) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = blindtest::MakePart(Shape::Stepped, nurbs);
        ASSERT_NE(part.body, 0);
        const int top = blindtest::PlanarFace(part, kUp, QVPosition(2, 2, 10));
        const int upper = blindtest::PlanarFace(part, kUp, QVPosition(6, 6, 5));
        const int lower = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 2));
        const int bottom = blindtest::PlanarFace(part, QVVector(0, 0, -1), QVPosition(10, 10, 0));
        std::unique_ptr<QVMcPocketFeature> a(FloorPocket(upper, QVPosition(6, 6, 5)));
        std::unique_ptr<QVMcPocketFeature> b(FloorPocket(lower, QVPosition(10, 10, 2)));
        std::unique_ptr<QVMcPocketFeature> bounded(FloorPocket(lower, QVPosition(10, 10, 2)));
        // A non-empty sixth list is what makes this pocket count as bounded; it is otherwise set
        // up like b.
        AQVList<int> six;
        six.Add(top);
        bounded->SetFaceList6(six);
        McPocketSheetModel model;
        QVUtilSheetFeature marked;
        QVUtilSheetFeature plain;
        // A util sheet counts as marked by being in the model's merged list, so the two sheets
        // differ only in this membership.
        model.m_mergedSheets.Add(&marked);

        // The rows work in pairs. The deeper floor is dropped when the bottom face is beside it
        // but stays when it is alone, so a list is never emptied from a single face. The bounded
        // and marked rows repeat the input of "nothing left" and change only the pocket or the
        // sheet, so that one difference is what keeps both faces.
        struct Case {
            const char* what;
            QVMcPocketFeature* b;
            const QVUtilSheetFeature* sheet;
            std::vector<int> faces;
            int answer;
            std::vector<int> left;
        } cases[] = {
            {"the top face borders the walls, the deeper floor does not",
             b.get(),
             &plain,
             {lower, top},
             1,
             {top}},
            {"nothing left", b.get(), &plain, {lower, bottom}, 0, {}},
            {"a single face stays", b.get(), &plain, {lower}, 1, {lower}},
            {"a bounded second pocket changes nothing",
             bounded.get(),
             &plain,
             {lower, bottom},
             1,
             {lower, bottom}},
            {"a marked util sheet changes nothing", b.get(), &marked, {lower, bottom}, 1, {lower, bottom}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // The list is trimmed in place, so each case fills a new one. The answer is 0 only in
            // the row that ends with no faces.
            AQVList<int> faces;
            for (int f : c.faces)
                faces.Add(f);
            EXPECT_EQ(KeepFacesTouchingPocket(&model, a.get(), c.b, c.sheet, faces), c.answer);
            std::vector<int> left;
            for (int i = 0; i < faces.GetCount(); ++i)
                left.push_back(faces[i]);
            EXPECT_EQ(left, c.left);
        }
    }
}

// The top face's outer edges are all convex; from the opening's edge at x = 5 the side edge at
// x = 0 lies nearest along x, and nothing lies straight along y.
TEST(FinalGeometryTest, TheNearestConvexOuterEdgeAlongTheDirection) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = blindtest::MakePart(Shape::Sharp, nurbs);
        ASSERT_NE(part.body, 0);
        const int top = blindtest::PlanarFace(part, kUp, QVPosition(2, 2, 10));
        QVTagList inner;
        GetFaceLoopEdges(QVFace(top), nullptr, &inner);
        // Of the four edges of the opening only the one at x = 5 has its midpoint there; those
        // along x have theirs at x = 10 and the opposite one at x = 15.
        QVCoEdge g;
        for (int i = 0; i < inner.num_entry(); ++i)
            if (std::fabs(QVCoEdge(inner[i]).GetMidPos().x() - 5.0) < 1e-6)
                g = QVCoEdge(inner[i]);
        ASSERT_FALSE(g.IsNull());
        // Neither the sign nor the length of the direction matters. From the midpoint (5, 10, 10)
        // the line along x meets the outer edges at x = 0, 5 away, and at x = 20, 15 away, and
        // both directions must give the nearer one.
        for (const QVVector& d : {QVVector(1, 0, 0), QVVector(-2, 0, 0)}) {
            QVCoEdge nearest;
            double u = -1.0;
            const QVPosition at = FindNearestBlendedCoEdge(QVFace(top), g, d, nearest, u);
            EXPECT_TRUE(at.ArePosSame(QVPosition(0, 10, 10), 1e-6));
            ASSERT_FALSE(nearest.IsNull());
            EXPECT_TRUE(nearest.GetMidPos().ArePosSame(QVPosition(0, 10, 10), 1e-6));
            EXPECT_NE(u, -1.0);
        }
        // Without a hit the coedge and the parameter keep the values they came in with, and the
        // origin is returned. The null coedge is the sign of failure, so a caller has to pass in a
        // null one to be able to test for it.
        QVCoEdge untouched;
        double u = -1.0;
        const QVPosition none = FindNearestBlendedCoEdge(QVFace(top), g, QVVector(0, 1, 0), untouched, u);
        EXPECT_TRUE(none.ArePosSame(QVPosition(0, 0, 0), 1e-12));
        EXPECT_TRUE(untouched.IsNull());
        EXPECT_EQ(u, -1.0);
        // The direction along x finds an edge on the real top face, so the origin here is due to
        // the null face.
        EXPECT_TRUE(FindNearestBlendedCoEdge(QVFace(), g, QVVector(1, 0, 0), untouched, u)
                        .ArePosSame(QVPosition(0, 0, 0), 1e-12));
    }
}

} // namespace
} // namespace profilertest
