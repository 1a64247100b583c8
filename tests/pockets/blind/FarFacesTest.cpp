// Far faces beyond a candidate's opening loop, across its convex and across its concave edges.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Vec.hxx>

#include <cmath>
#include <string>

#include "BlindTestSupport.h"
#include "PocketFixtures.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFin.h"

namespace blindtest {
namespace {

using FarFacesTest = BlindTest;

constexpr double kHalfTurn = 3.14159265358979323846;

// The prism of height 1 over the section bounded by the arc of the circle about the z axis from
// angle 0 through `turn` and its chord (the whole disc for a full turn).
int ArcPrism(double radius, double turn, bool nurbs) {
    const gp_Circ circle(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), radius);
    BRepBuilderAPI_MakeWire wire;
    if (turn < 2.0 * kHalfTurn) {
        wire.Add(BRepBuilderAPI_MakeEdge(circle, 0.0, turn).Edge());
        wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(radius * std::cos(turn), radius * std::sin(turn), 0),
                                         gp_Pnt(radius, 0, 0))
                     .Edge());
    } else {
        wire.Add(BRepBuilderAPI_MakeEdge(circle).Edge());
    }
    const TopoDS_Shape prism =
        BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(wire.Wire()).Face(), gp_Vec(0, 0, 1)).Shape();
    return pockettest::ToBody(prism, nurbs);
}

// The coedge of the face along its edge with the other face.
int CoEdge(int face, int other) {
    const QVCoEdge coedge = GetCoEdgeBetweenFaces(QVFace(face), QVFace(other), nullptr);
    EXPECT_FALSE(coedge.IsNull());
    return coedge.GetTag();
}

void SetOpening(McPocketRecord& candidate, const std::vector<int>& coedges) {
    AQVList<QVFin*>* fins = new AQVList<QVFin*>();
    MakeFinLoop(*fins, Ints(coedges));
    candidate.SetBoundaryFins(fins);
}

// The far-face test's window on the turn of a circular edge, judged from the edge's ends and middle
// before its length is measured, answers as measuring it does: on either side of the window's ends
// and of the judged turn's margins, on half and full turns, on circles near the resolution, and on
// B-surface copies, whose fitted circles are always measured.
TEST_F(FarFacesTest, ArcWindowJudgedFromTheEndsAnswersAsTheMeasuredLength) {
    const double turns[] = {0.5, 1.0, 1.44, 1.46, 1.49, 1.51, 1.6, 1.79, 1.81, 1.84, 1.86, 2.0};
    int inside = 0;
    int outside = 0;
    for (double radius : {5.0, 0.002}) {
        for (double turn : turns) {
            for (bool nurbs : {false, true}) {
                SCOPED_TRACE(std::to_string(radius) + " " + std::to_string(turn) + (nurbs ? " B-surface copy" : ""));
                const int body = ArcPrism(radius, turn * kHalfTurn, nurbs);
                ASSERT_NE(body, 0);
                QVTagList edges;
                QVBody(body).GetAllEdges(edges);
                int arcs = 0;
                for (int i = 0; i < edges.num_entry(); ++i) {
                    const QVEdge edge(edges[i]);
                    QVPosition centre;
                    QVVector axis;
                    double r = 0.0;
                    if (edge.MILEdge::GetCircleParams(centre, axis, r).GetStatus() != 0 || !(r > 0.0))
                        continue;
                    ++arcs;
                    const int measured = IsArcBetweenThreeQuartersAndNineTenths(edge, centre, r, 1);
                    EXPECT_EQ(IsArcBetweenThreeQuartersAndNineTenths(edge, centre, r), measured);
                    ++(measured ? inside : outside);
                }
                EXPECT_EQ(arcs, 2);
            }
        }
    }
    EXPECT_GT(inside, 0);
    EXPECT_GT(outside, 0);
}

TEST_F(FarFacesTest, FacesAroundTheOpeningAcrossConvexRimEdges) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakePart(Shape::Sharp, nurbs);
        const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
        const int top = PlanarFace(part, kUp, QVPosition(1, 1, 10));
        McPocketRecord candidate;
        candidate.FloorFaces = Ints({floor});
        candidate.WallFaces = Ints(PocketWalls(part));
        std::vector<int> loop;
        for (int w : PocketWalls(part))
            loop.push_back(CoEdge(w, top));
        // The floor's own coedges are not part of the opening.
        loop.push_back(CoEdge(floor, PocketWalls(part)[0]));
        SetOpening(candidate, loop);
        candidate.Faces6 = Ints({99});
        McBlindPocketRecognizer recognizer;
        recognizer.FindFarFaces(&candidate, 0);
        EXPECT_EQ(Items(candidate.Faces6), (std::vector<int>{top}));
        // Across the concave variant the same loop gives nothing: its edges are convex.
        recognizer.FindFarFacesAcrossConcaveRim(&candidate, 0);
        EXPECT_EQ(candidate.Faces6.GetCount(), 0);
    }
}

TEST_F(FarFacesTest, PerpendicularFacesNeverAndDownwardFacesOnlyForConvexFarEdgeRuns) {
    // The open pocket's wall x = 5 meets the side y = 20 (perpendicular to the axis); the
    // undercut's upper wall x = 5 meets the overhang's underside (facing against the axis).
    const Part open = MakePart(Shape::Open, false);
    const int openWall = PlanarFace(open, QVVector(1, 0, 0), QVPosition(5, 10, 7));
    const int side = PlanarFace(open, QVVector(0, 1, 0), QVPosition(1, 20, 1));
    const Part undercut = MakePart(Shape::Undercut, false);
    const int upperWall = PlanarFace(undercut, QVVector(1, 0, 0), QVPosition(5, 10, 7));
    const int underside = PlanarFace(undercut, QVVector(0, 0, -1), QVPosition(4, 10, 5));
    ASSERT_NE(underside, 0);
    struct Case {
        const char* name;
        int floor;
        int wall;
        int beyond;
        int convexFarEdges;
        bool far;
    };
    const Case cases[] = {
        {"perpendicular", PlanarFace(open, kUp, QVPosition(10, 10, 5)), openWall, side, 0, false},
        {"perpendicular, convex far edges", PlanarFace(open, kUp, QVPosition(10, 10, 5)), openWall, side, 1,
         false},
        {"against the axis", PlanarFace(undercut, kUp, QVPosition(10, 10, 2)), upperWall, underside, 0,
         false},
        {"against the axis, convex far edges", PlanarFace(undercut, kUp, QVPosition(10, 10, 2)), upperWall,
         underside, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        McPocketRecognitionSettings settings;
        settings.SetSteppedPocketFlag2(c.convexFarEdges);
        McBlindPocketRecognizer recognizer(settings);
        McPocketRecord candidate;
        candidate.FloorFaces = Ints({c.floor});
        candidate.WallFaces = Ints({c.wall});
        SetOpening(candidate, {CoEdge(c.wall, c.beyond)});
        recognizer.FindFarFaces(&candidate, 0);
        EXPECT_EQ(Items(candidate.Faces6), c.far ? std::vector<int>{c.beyond} : std::vector<int>{});
    }
}

TEST_F(FarFacesTest, ConcaveVariantTakesFacesThatFaceTheAxis) {
    // From the stepped pocket's lower floor: the upper wall's foot is concave to the upper floor
    // (facing the axis); the slot wall's top is concave to the underside (facing away).
    const Part stepped = MakePart(Shape::Stepped, false);
    const int lower = PlanarFace(stepped, kUp, QVPosition(10, 10, 2));
    const int upper = PlanarFace(stepped, kUp, QVPosition(6, 6, 5));
    const int upperWall = PlanarFace(stepped, QVVector(1, 0, 0), QVPosition(5, 10, 7));
    McBlindPocketRecognizer recognizer;
    McPocketRecord candidate;
    candidate.FloorFaces = Ints({lower});
    SetOpening(candidate, {CoEdge(upperWall, upper)});
    recognizer.FindFarFacesAcrossConcaveRim(&candidate, 0);
    EXPECT_EQ(Items(candidate.Faces6), (std::vector<int>{upper}));
    recognizer.FindFarFaces(&candidate, 0);
    EXPECT_EQ(candidate.Faces6.GetCount(), 0);

    const Part undercut = MakePart(Shape::Undercut, false);
    const int slotWall = PlanarFace(undercut, QVVector(1, 0, 0), QVPosition(3, 10, 3));
    const int underside = PlanarFace(undercut, QVVector(0, 0, -1), QVPosition(4, 10, 5));
    McPocketRecord slot;
    slot.FloorFaces = Ints({PlanarFace(undercut, kUp, QVPosition(10, 10, 2))});
    SetOpening(slot, {CoEdge(slotWall, underside)});
    recognizer.FindFarFacesAcrossConcaveRim(&slot, 0);
    EXPECT_EQ(slot.Faces6.GetCount(), 0);
}

TEST_F(FarFacesTest, ChamferedRimGivesTheFaceBeyondTheChamfer) {
    const pockettest::PocketPart part = pockettest::MakeChamferedRimPocket();
    ASSERT_NE(part.body, 0);
    ASSERT_EQ(part.walls.size(), 4u);
    ASSERT_EQ(part.blends.size(), 4u);
    McPocketRecord candidate;
    candidate.FloorFaces = Ints({part.floor});
    candidate.WallFaces = Ints(part.walls);
    std::vector<int> loop;
    for (int w : part.walls)
        for (int b : part.blends)
            if (GetSharedEdges(QVFace(w), QVFace(b)).num_entry() > 0)
                loop.push_back(CoEdge(w, b));
    ASSERT_EQ(loop.size(), 4u);
    SetOpening(candidate, loop);
    McBlindPocketRecognizer recognizer;
    recognizer.FindFarFaces(&candidate, 0);
    EXPECT_EQ(Items(candidate.Faces6), (std::vector<int>{part.top}));
}

TEST_F(FarFacesTest, NoOpeningLoopOrFloorChangesNothing) {
    McBlindPocketRecognizer recognizer;
    McPocketRecord candidate;
    candidate.Faces6 = Ints({5});
    recognizer.FindFarFaces(&candidate, 0);
    recognizer.FindFarFacesAcrossConcaveRim(&candidate, 0);
    EXPECT_EQ(Items(candidate.Faces6), (std::vector<int>{5}));
    SetOpening(candidate, {});
    AQVList<int> coedges;
    QVUnitVector axis;
    EXPECT_EQ(recognizer.GetOpeningCoEdges(&candidate, coedges, axis), 0);
    recognizer.FindFarFaces(nullptr, 0);
}

} // namespace
} // namespace blindtest
