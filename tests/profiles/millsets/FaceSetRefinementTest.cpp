// Sorting the faces around generic milling face sets into the lists of their record.
#include <gtest/gtest.h>

#include <vector>

#include "KernelFixtures.h"
#include "MillSetFixtures.h"
#include "RegionFixtures.h"
#include "profiles/millsets/FaceSetRefinement.h"

namespace {

using millsettest::ListOf;
using millsettest::Sorted;
using Tags = std::vector<int>;

struct Lists {
    Tags l[8];
};

Lists ListsOf(const GenericMillFaceSet& record) {
    Lists lists;
    for (int n = 1; n <= 8; ++n) {
        AQVList<int> list;
        record.GetList(n, list);
        lists.l[n - 1] = Sorted(list);
    }
    return lists;
}

void Refine(GenericMillSketchFaceSet& record, const Tags& faces, const QVVector& direction, int sense) {
    record.SetDirection(direction);
    RefineFaceSetAlongDirection(record, ListOf(faces), sense);
}

// A record variant that keeps no direction.
class NoDirectionSet : public GenericMillSketchFaceSet {
public:
    NoDirectionSet() {
        delete[] m_direction;
        m_direction = nullptr;
    }
};

TEST(FaceSetRefinement, PocketFacesAlongTheirAxis) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-spline copy" : "analytic");
        const millsettest::PocketBlock p = millsettest::MakePocketBlock(nurbs);
        ASSERT_NE(p.floor, 0);
        ASSERT_NE(p.top, 0);
        for (int wall : p.walls)
            ASSERT_NE(wall, 0);
        const Tags pocket = {p.walls[0], p.walls[1], p.walls[2], p.walls[3], p.floor};
        const Tags wall0 = {p.walls[0]};
        const struct {
            const char* name;
            Tags faces;
            int sense;
            Tags l1, l2, l4, l5, l6;
        } cases[] = {
            // The top is across the opening's cap fins; nothing is open.
            {"whole pocket", pocket, 0, Sorted(pocket), Sorted(pocket), {}, {p.top}, {}},
            // The walls beside are across concave wall fins and are taken in, but they border the
            // opposite wall, which nothing classified: they are open.
            {"one wall, concave leads",
             wall0,
             0,
             wall0,
             wall0,
             {},
             Sorted({p.top, p.floor}),
             Sorted({p.walls[2], p.walls[3]})},
            // With the other sense the walls beside bound the wall.
            {"one wall, convex leads",
             wall0,
             1,
             wall0,
             wall0,
             Sorted({p.walls[2], p.walls[3]}),
             Sorted({p.top, p.floor}),
             {}},
        };
        for (const auto& c : cases) {
            GenericMillSketchFaceSet record;
            record.SetList8(ListOf({p.top}));
            Refine(record, c.faces, QVVector(0, 0, 1), c.sense);
            const Lists got = ListsOf(record);
            EXPECT_EQ(got.l[0], c.l1) << c.name;
            EXPECT_EQ(got.l[1], c.l2) << c.name;
            EXPECT_EQ(got.l[2], Tags{}) << c.name;
            EXPECT_EQ(got.l[3], c.l4) << c.name;
            EXPECT_EQ(got.l[4], c.l5) << c.name;
            EXPECT_EQ(got.l[5], c.l6) << c.name;
            EXPECT_EQ(got.l[6], Tags{}) << c.name;
            EXPECT_EQ(got.l[7], Tags{p.top}) << c.name;
        }
    }
}

TEST(FaceSetRefinement, CurvedWallTakesInTheFloorAcrossItsCapCircle) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-spline copy" : "analytic");
        const millsettest::BlindHoleBlock h = millsettest::MakeBlindHoleBlock(nurbs);
        ASSERT_NE(h.wall, 0);
        ASSERT_NE(h.floor, 0);
        ASSERT_NE(h.top, 0);
        // Along the axis both circles are cap fins: the floor across the concave one joins the set
        // through L3, the top across the other bounds it.
        GenericMillSketchFaceSet along;
        Refine(along, {h.wall}, QVVector(0, 0, 1), 0);
        Lists got = ListsOf(along);
        EXPECT_EQ(got.l[0], Sorted({h.wall, h.floor}));
        EXPECT_EQ(got.l[1], Sorted({h.wall, h.floor}));
        EXPECT_EQ(got.l[2], Tags{});
        EXPECT_EQ(got.l[3], Tags{});
        EXPECT_EQ(got.l[4], Tags{h.top});

        // Across the axis the circles are wall fins: the floor comes in through L2, the top bounds
        // as a wall neighbour.
        GenericMillSketchFaceSet across;
        Refine(across, {h.wall}, QVVector(1, 0, 0), 0);
        got = ListsOf(across);
        EXPECT_EQ(got.l[0], Sorted({h.wall, h.floor}));
        EXPECT_EQ(got.l[3], Tags{h.top});
        EXPECT_EQ(got.l[4], Tags{});

        // A face already in L3 keeps its place there until the open faces are settled.
        GenericMillSketchFaceSet held;
        held.SetDirection(QVVector(0, 0, 1));
        held.SetList3(ListOf({h.top}));
        AQVList<int> wall = ListOf({h.wall}), walls, caps;
        StoreInputFaces(held, wall);
        SplitBoundaryFinsByDirection(held, wall, walls, caps);
        EXPECT_EQ(walls.GetCount(), 0);
        EXPECT_EQ(caps.GetCount(), 2);
        ClassifyCapNeighbours(held, wall, caps, 0);
        got = ListsOf(held);
        EXPECT_EQ(got.l[2], Sorted({h.top, h.floor}));
        EXPECT_EQ(got.l[4], Tags{});
    }
}

TEST(FaceSetRefinement, WithoutDirectionOnlyTheOpenFacesAreSettled) {
    const millsettest::PocketBlock p = millsettest::MakePocketBlock(false);
    const Tags pocket = {p.walls[0], p.walls[1], p.walls[2], p.walls[3], p.floor};
    NoDirectionSet record;
    record.SetList5(ListOf({p.top}));
    RefineFaceSetAlongDirection(record, ListOf(pocket), 0);
    Lists got = ListsOf(record);
    EXPECT_EQ(got.l[0], Sorted(pocket));
    EXPECT_EQ(got.l[4], Tags{p.top});

    // Nothing bounds the set: the walls, which meet the top, are open; the floor is closed off.
    NoDirectionSet bare;
    RefineFaceSetAlongDirection(bare, ListOf(pocket), 0);
    got = ListsOf(bare);
    EXPECT_EQ(got.l[0], Tags{p.floor});
    EXPECT_EQ(got.l[1], Tags{p.floor});
    EXPECT_EQ(got.l[5], Sorted({p.walls[0], p.walls[1], p.walls[2], p.walls[3]}));

    // A sense other than 0 and 1 classifies no neighbour.
    GenericMillSketchFaceSet other;
    Refine(other, pocket, QVVector(0, 0, 1), 2);
    got = ListsOf(other);
    EXPECT_EQ(got.l[4], Tags{});
    EXPECT_EQ(got.l[0], Tags{p.floor});
}

TEST(FaceSetRefinement, DegenerateFaceSetsEnd) {
    mdltest::StartKernel();
    const int sphere = regiontest::MakeSphere();
    const regiontest::NonManifoldSheet sheet = regiontest::MakeNonManifoldSheet();
    const millsettest::BlindHoleBlock h = millsettest::MakeBlindHoleBlock(false);
    const struct {
        const char* name;
        Tags faces;
        Tags l1;
    } cases[] = {
        {"face without loops", mdltest::FacesOf(sphere), mdltest::FacesOf(sphere)},
        {"disc bounded by one closed edge", {h.floor}, {h.floor}},
        {"faces at a non-manifold edge", sheet.faces, {}},
        {"no faces", {}, {}},
    };
    for (const auto& c : cases) {
        GenericMillSketchFaceSet record;
        Refine(record, c.faces, QVVector(0, 0, 1), 0);
        const Lists got = ListsOf(record);
        if (c.l1.empty()) {
            // The sheet's faces have laminar edges: they stay open unless bounded.
            EXPECT_EQ(got.l[0].size() + got.l[5].size(), c.faces.size()) << c.name;
        } else {
            EXPECT_EQ(got.l[0], Sorted(c.l1)) << c.name;
        }
    }
}

} // namespace
