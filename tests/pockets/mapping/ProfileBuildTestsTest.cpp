// The tests that stop or undo a profile build and the profile measures: a sheet lying on an end
// face, a wall neighbour at the start face facing against the floor, the widest span of faces along
// an axis and the first arc after a line, on pocket parts made with OCCT (each also with every face
// a B-surface).
#include <gtest/gtest.h>

#include <vector>

#include "BlindFixtures.h"
#include "PocketTestSupport.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/pipeline/McPocketPipeline.h"

using blindtest::Part;
using blindtest::PlanarFace;
using pockettest::Ints;

namespace {

class ProfileBuildTests : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ResetMcPocketPipelineState(); }
    void TearDown() override { ResetMcPocketPipelineState(); }
};

// A sheet copy of the face, deleted with the holder.
struct Sheet {
    explicit Sheet(int face) : tag(CreateFaceSheetBody(QVFace(face)).GetTag()) {}
    ~Sheet() {
        if (tag != 0)
            QVBody(tag).DeleteBody();
    }
    int tag = 0;
};

bool Near(const QVPosition& a, const QVPosition& b) { return (a - b).len() < 1e-6; }

} // namespace

// The bottom or top sheet lying on the record's SEF (the pocket top) makes the test hold; a floor
// sheet does not, and without a bottom sheet the top sheet is not looked at.
TEST_P(ProfileBuildTests, ProfileSheetOnAnEndFaceTable) {
    const Part part = blindtest::MakePart(blindtest::Shape::Sharp, GetParam());
    const int top = PlanarFace(part, blindtest::kUp, QVPosition(2, 2, 10));
    const int floor = PlanarFace(part, blindtest::kUp, QVPosition(10, 10, 5));
    ASSERT_TRUE(top && floor);
    const Sheet onTop(top), onFloor(floor);
    ASSERT_NE(onTop.tag, 0);
    ASSERT_NE(onFloor.tag, 0);
    struct Case {
        const char* name;
        int bottom;
        int upper;
        int expected;
    };
    const Case cases[] = {
        {"bottom sheet on the top face", onTop.tag, 0, 1},
        {"floor sheet", onFloor.tag, 0, 0},
        {"top sheet on the top face", onFloor.tag, onTop.tag, 1},
        {"no bottom sheet", 0, onTop.tag, 0},
    };
    for (const Case& c : cases) {
        CMfgMcPocketInfo record;
        record.m_sefFaces = Ints({top});
        record.m_bottomBody = c.bottom;
        record.m_topBody = c.upper;
        EXPECT_EQ(record.ProfileSheetTouchesSefs(), c.expected) << c.name;
    }
}

// The slab standing out of the wall x = 5 over the floor: its underside meets the wall below it at
// a concave edge, borders the wall y = 5 and faces against the floor. The test holds for three-
// and multi-axis records with that wall as CSF and the wall y = 5 as first SEF.
TEST_P(ProfileBuildTests, WallNeighbourFacingAgainstTheFloorTable) {
    const Part slab = blindtest::MakeOverhangPocket(GetParam());
    const Part sharp = blindtest::MakePart(blindtest::Shape::Sharp, GetParam());
    const int floor = PlanarFace(slab, blindtest::kUp, QVPosition(12, 10, 5));
    const int below = PlanarFace(slab, QVVector(1, 0, 0), QVPosition(5, 10, 6));
    const int side = PlanarFace(slab, QVVector(0, 1, 0), QVPosition(12, 5, 7));
    const int top = PlanarFace(slab, blindtest::kUp, QVPosition(2, 2, 10));
    const int sharpFloor = PlanarFace(sharp, blindtest::kUp, QVPosition(10, 10, 5));
    const int sharpWall = PlanarFace(sharp, QVVector(1, 0, 0), QVPosition(5, 10, 6));
    const int sharpSide = PlanarFace(sharp, QVVector(0, 1, 0), QVPosition(12, 5, 7));
    ASSERT_TRUE(floor && below && side && top && sharpFloor && sharpWall && sharpSide);
    struct Case {
        const char* name;
        int axisClass;
        int draftType;
        int cef;
        int sef;
        int csf;
        int expected;
    };
    const Case cases[] = {
        {"three-axis", 1, 0, floor, side, below, 1},
        {"multi-axis", 2, 0, floor, side, below, 1},
        {"plain axis class", 0, 0, floor, side, below, 0},
        {"draft type 1", 1, 1, floor, side, below, 0},
        {"start face parallel to the floor", 1, 0, floor, top, below, 0},
        {"no face against the floor", 1, 0, sharpFloor, sharpSide, sharpWall, 0},
    };
    for (const Case& c : cases) {
        CMfgMcPocketInfo record;
        record.m_axisClass = c.axisClass;
        record.m_draftType = c.draftType;
        record.m_cefFaces = Ints({c.cef});
        record.m_sefFaces = Ints({c.sef});
        record.m_csfFaces = Ints({c.csf});
        EXPECT_EQ(CMfgMcPocketMapper::CsfNeighbourOpposesCef(&record), c.expected) << c.name;
    }
}

// The widest span along the axis on the line through the position: the part's side (z from 0 to
// 10) over a pocket wall (5 to 10) and the floor (no span); upper is the end in the axis' sense
// from the position. An empty list finds nothing and leaves the points.
TEST_P(ProfileBuildTests, WidestExtentTable) {
    const Part part = blindtest::MakePart(blindtest::Shape::Sharp, GetParam());
    const std::vector<int> w = blindtest::PocketWalls(part);
    const int floor = PlanarFace(part, blindtest::kUp, QVPosition(10, 10, 5));
    const int outside = PlanarFace(part, QVVector(-1, 0, 0), QVPosition(0, 10, 5));
    ASSERT_TRUE(w[0] && floor && outside);
    struct Case {
        const char* name;
        AQVList<int> faces;
        QVPosition position;
        QVVector axis;
        QVPosition upper, lower;
    };
    const Case cases[] = {
        {"wall over floor", Ints({floor, w[0]}), QVPosition(1, 1, 7), QVVector(0, 0, 1), QVPosition(1, 1, 10),
         QVPosition(1, 1, 5)},
        {"side over wall", Ints({w[0], outside}), QVPosition(1, 1, 7), QVVector(0, 0, 1), QVPosition(1, 1, 10),
         QVPosition(1, 1, 0)},
        {"against the axis", Ints({w[0]}), QVPosition(1, 1, 7), QVVector(0, 0, -1), QVPosition(1, 1, 5),
         QVPosition(1, 1, 10)},
        {"from below", Ints({w[0]}), QVPosition(1, 1, -3), QVVector(0, 0, -1), QVPosition(1, 1, 10),
         QVPosition(1, 1, 5)},
    };
    for (const Case& c : cases) {
        QVPosition upper, lower;
        EXPECT_EQ(CMfgMcPocketMapper::FindWidestExtent(c.position, c.axis, c.faces, upper, lower), 1) << c.name;
        EXPECT_TRUE(Near(upper, c.upper)) << c.name;
        EXPECT_TRUE(Near(lower, c.lower)) << c.name;
    }
    QVPosition upper(7, 7, 7), lower(8, 8, 8);
    EXPECT_EQ(CMfgMcPocketMapper::FindWidestExtent(QVPosition(1, 1, 1), QVVector(0, 0, 1), Ints({}), upper, lower), 0);
    EXPECT_TRUE(Near(upper, QVPosition(7, 7, 7)));
    EXPECT_TRUE(Near(lower, QVPosition(8, 8, 8)));
}

// A face the kernel cannot give extremes of (here a tag that is no face) ends the walk with the
// span so far and says so; the mapper's extent step then measures the whole list by the faces'
// coedges, so that the side behind it (z from 0 to 10) still gives the extent, far at its end
// along the axis.
TEST_P(ProfileBuildTests, ExtentStepMeasuresByCoEdgesWhenTheFaceQueryFails) {
    const Part part = blindtest::MakePart(blindtest::Shape::Sharp, GetParam());
    const std::vector<int> w = blindtest::PocketWalls(part);
    const int outside = PlanarFace(part, QVVector(-1, 0, 0), QVPosition(0, 10, 5));
    ASSERT_TRUE(w[0] && outside);
    const QVPosition at(1, 1, 7);
    QVPosition upper, lower;
    int failed = 7;
    EXPECT_EQ(CMfgMcPocketMapper::FindWidestExtent(at, QVVector(0, 0, 1), Ints({w[0], outside}), upper, lower, &failed),
              1);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(CMfgMcPocketMapper::FindWidestExtent(at, QVVector(0, 0, 1), Ints({w[0], 0, outside}), upper, lower,
                                                   &failed),
              1);
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(Near(upper, QVPosition(1, 1, 10)));
    EXPECT_TRUE(Near(lower, QVPosition(1, 1, 5)));
    // A null axis (the in-plane direction of a face square to a section's axis) has no span and
    // asks the kernel nothing.
    EXPECT_EQ(CMfgMcPocketMapper::FindWidestExtent(at, QVVector(0, 0, 0), Ints({w[0]}), upper, lower, &failed), 0);
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(Near(upper, QVPosition(1, 1, 10)));

    CMfgMcPocketMapper mapper;
    struct Case {
        const char* name;
        AQVList<int> faces;
        QVPosition origin;
        QVUnitVector d;
        QVPosition far, near;
    } cases[] = {
        {"every face measured", Ints({w[0], outside}), at, QVUnitVector(0, 0, 1), QVPosition(1, 1, 10),
         QVPosition(1, 1, 0)},
        {"a face the query fails on", Ints({w[0], 0, outside}), at, QVUnitVector(0, 0, 1), QVPosition(1, 1, 10),
         QVPosition(1, 1, 0)},
        {"origin beyond the wall, against the axis", Ints({w[0]}), QVPosition(1, 1, -3), QVUnitVector(0, 0, -1),
         QVPosition(1, 1, 5), QVPosition(1, 1, 10)},
    };
    for (const Case& c : cases) {
        QVPosition far, near;
        mapper.FindAxialExtent(c.origin, c.d, c.faces, far, near);
        EXPECT_TRUE(Near(far, c.far)) << c.name;
        EXPECT_TRUE(Near(near, c.near)) << c.name;
    }
}

// The floor of the pocket with rounded corners: the coedge returned is an arc that follows a line
// of the loop's eight; the sharp floor has no arc (four lines) and nothing is returned for an
// empty list.
TEST_P(ProfileBuildTests, FirstArcAfterALine) {
    const Part rounded = blindtest::MakePart(blindtest::Shape::CornerRadii, GetParam());
    const Part sharp = blindtest::MakePart(blindtest::Shape::Sharp, GetParam());
    const int floor = PlanarFace(rounded, blindtest::kUp, QVPosition(10, 10, 5));
    const int sharpFloor = PlanarFace(sharp, blindtest::kUp, QVPosition(10, 10, 5));
    ASSERT_TRUE(floor && sharpFloor);

    int count = 0;
    const QVCoEdge arc = CMfgMcPocketMapper::FindFirstArcAfterLine(Ints({floor}), floor, count);
    EXPECT_EQ(count, 8);
    ASSERT_FALSE(arc.IsNull());
    EXPECT_NE(arc.GetSimpleCurveKind(nullptr, nullptr), 0);
    EXPECT_EQ(arc.GetFace().GetTag(), floor);
    QVCoEdge before = arc;
    for (int i = 0; i < count - 1; ++i)
        before = before.GetNext();
    EXPECT_EQ(before.GetSimpleCurveKind(nullptr, nullptr), 0);

    count = 0;
    const QVCoEdge none = CMfgMcPocketMapper::FindFirstArcAfterLine(Ints({sharpFloor}), sharpFloor, count);
    EXPECT_EQ(count, 4);
    ASSERT_FALSE(none.IsNull());
    EXPECT_EQ(none.GetSimpleCurveKind(nullptr, nullptr), 0);

    count = -1;
    EXPECT_TRUE(CMfgMcPocketMapper::FindFirstArcAfterLine(Ints({}), floor, count).IsNull());
    EXPECT_TRUE(CMfgMcPocketMapper::FindFirstArcAfterLine(Ints({floor}), 0, count).IsNull());
    EXPECT_EQ(count, -1);
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, ProfileBuildTests, ::testing::Bool());
