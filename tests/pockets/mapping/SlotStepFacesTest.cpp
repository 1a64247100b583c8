// The face searches behind the step sub-features of a slot: the farthest parallel face, the face
// behind a face, the opposed parallel face, and the step's replacement, extension and parallel
// neighbours, on parts made with OCCT (each also with every face a B-surface).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "BlindFixtures.h"
#include "PocketTestSupport.h"
#include "MIL/para/MDL/QVFace.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/pipeline/McPocketPipeline.h"

using blindtest::Part;
using blindtest::PlanarFace;
using pockettest::Ints;

namespace {

class SlotStepFaces : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ResetMcPocketPipelineState(); }
    void TearDown() override { ResetMcPocketPipelineState(); }
};

constexpr double kDegree = 3.14159265358979323846 / 180.0;

// The face of the part whose plane normal is closest to +z.
int Uppermost(const Part& part) {
    int best = 0;
    double most = -2.0;
    for (int f : part.faces) {
        const QVUnitVector n = QVFace(f).GetPlaneNormal();
        if (n.len() < 0.5)
            continue;
        if (n.z() > most) {
            most = n.z();
            best = f;
        }
    }
    return best;
}

} // namespace

// Along the first planar face's normal, the farthest parallel face in front of it; the first face
// itself when nothing lies in front; nothing for a list without a planar face.
TEST_P(SlotStepFaces, FarthestParallelFaceTable) {
    const Part step = blindtest::MakeStraightStep(GetParam());
    const Part round = blindtest::MakePart(blindtest::Shape::Round, GetParam());
    const int floor = PlanarFace(step, blindtest::kUp, QVPosition(10, 15, 5));
    const int top = PlanarFace(step, blindtest::kUp, QVPosition(10, 5, 10));
    const int bottom = PlanarFace(step, blindtest::kDown, QVPosition(10, 10, 0));
    const int wall = PlanarFace(step, QVVector(0, 1, 0), QVPosition(10, 10, 7));
    const std::vector<int> curved = blindtest::CurvedFaces(round);
    ASSERT_TRUE(floor && top && bottom && wall);
    ASSERT_FALSE(curved.empty());

    struct Case {
        const char* name;
        AQVList<int> faces;
        int result;
        int farthest;
    };
    const Case cases[] = {
        {"top in front of the floor", Ints({floor, bottom, wall, top}), 1, top},
        {"curved face skipped", Ints({curved[0], floor, top}), 1, top},
        {"nothing in front of the top", Ints({top, floor, bottom}), 1, top},
        {"opposite sense is no parallel", Ints({bottom, floor, top}), 1, bottom},
        {"no planar face", Ints({curved[0]}), 0, 0},
    };
    for (const Case& c : cases) {
        int farthest = -1;
        EXPECT_EQ(CMfgMcPocketMapper::FindFarthestParallelFace(c.faces, farthest), c.result) << c.name;
        EXPECT_EQ(farthest, c.farthest) << c.name;
    }
}

// The parallel test of the step search pairs faces whose normals are half a degree apart and no
// longer at 2 degrees: the top of a block turned by the angle, lying in front of the pocket floor.
TEST_P(SlotStepFaces, StepFacesPairWithinTheStepTolerance) {
    const Part pocket = blindtest::MakePart(blindtest::Shape::Sharp, GetParam());
    const int floor = PlanarFace(pocket, blindtest::kUp, QVPosition(10, 10, 5));
    ASSERT_NE(floor, 0);
    struct Case {
        double degrees;
        bool paired;
    };
    for (const Case c : {Case{0.0, true}, Case{0.5, true}, Case{2.0, false}, Case{-0.5, true}, Case{-2.0, false}}) {
        const Part turned = blindtest::MakeTiltedBlock(c.degrees * kDegree, GetParam());
        const int top = Uppermost(turned);
        ASSERT_NE(top, 0);
        int farthest = 0;
        EXPECT_EQ(CMfgMcPocketMapper::FindFarthestParallelFace(Ints({floor, top}), farthest), 1);
        EXPECT_EQ(farthest, c.paired ? top : floor) << c.degrees << " degrees";

        // A one-face step with the floor as the facing face takes the face in front of the floor
        // when it pairs, else the floor itself; either leaves the rest.
        AQVList<int> steps = Ints({123456});
        AQVList<int> rest = Ints({top, floor});
        CMfgMcPocketMapper::ExtendStepByParallelFace(steps, rest, Ints({top}), Ints({floor}));
        ASSERT_EQ(steps.GetCount(), 2) << c.degrees << " degrees";
        EXPECT_EQ(steps[1], c.paired ? top : floor) << c.degrees << " degrees";
        EXPECT_EQ(rest.GetCount(), 1);
        EXPECT_EQ(rest[0], c.paired ? floor : top) << c.degrees << " degrees";
    }
}

// The face behind a face: opposite normal, plane behind it. Across the slot the walls x = 5 and
// x = 15 face each other (in front), so neither is behind the other; the part's side x = 0 lies
// behind the wall x = 5. The opposed parallel face of the wall x = 5 is a face parallel to it in
// front of it with a face behind it in the list.
TEST_P(SlotStepFaces, FacesBehindAndOpposedParallelFaces) {
    const Part part = blindtest::MakeBoxPocket(QVPosition(5, -1, 5), QVPosition(15, 21, 11), GetParam());
    const int left = PlanarFace(part, QVVector(1, 0, 0), QVPosition(5, 10, 7));
    const int right = PlanarFace(part, QVVector(-1, 0, 0), QVPosition(15, 10, 7));
    const int side0 = PlanarFace(part, QVVector(-1, 0, 0), QVPosition(0, 10, 5));
    const int side20 = PlanarFace(part, QVVector(1, 0, 0), QVPosition(20, 10, 5));
    const int floor = PlanarFace(part, blindtest::kUp, QVPosition(10, 10, 5));
    ASSERT_TRUE(left && right && side0 && side20 && floor);

    struct Case {
        const char* name;
        int face;
        AQVList<int> list;
        int result;
        int facing;
    };
    const Case behind[] = {
        {"across the slot is in front", left, Ints({right, floor}), 0, 0},
        {"the part side behind", left, Ints({right, side0}), 1, side0},
        {"behind the far side", side20, Ints({left, right, side0}), 1, right},
        {"square face", floor, Ints({left, right}), 0, 0},
    };
    for (const Case& c : behind) {
        int facing = 0;
        EXPECT_EQ(CMfgMcPocketMapper::FindFacingFace(c.face, c.list, facing), c.result) << c.name;
        EXPECT_EQ(facing, c.facing) << c.name;
    }

    int found = 0;
    AQVList<int> facing;
    EXPECT_EQ(CMfgMcPocketMapper::FindOpposedParallelFace(Ints({left}), Ints({side20, right}), found, facing), 1);
    EXPECT_EQ(found, side20);
    ASSERT_EQ(facing.GetCount(), 1);
    EXPECT_EQ(facing[0], right);
    found = 0;
    facing.RemoveAll();
    EXPECT_EQ(CMfgMcPocketMapper::FindOpposedParallelFace(Ints({left}), Ints({side20, floor}), found, facing), 0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(facing.GetCount(), 0);

    // The step {x = 5} is replaced by its opposed face x = 20; the rest becomes the end faces and
    // the side faces less the old and the new step. Without an opposed face nothing changes.
    AQVList<int> steps = Ints({left});
    AQVList<int> rest = Ints({999});
    facing.RemoveAll();
    EXPECT_EQ(CMfgMcPocketMapper::ReplaceStepByOpposedFace(steps, rest, Ints({left, side20, right}), Ints({floor}),
                                                           facing),
              1);
    EXPECT_EQ(pockettest::Items(steps), (std::vector<int>{side20}));
    EXPECT_EQ(pockettest::Items(rest), (std::vector<int>{floor, right}));
    EXPECT_EQ(pockettest::Items(facing), (std::vector<int>{right}));
    steps = Ints({left});
    rest = Ints({999});
    facing.RemoveAll();
    EXPECT_EQ(CMfgMcPocketMapper::ReplaceStepByOpposedFace(steps, rest, Ints({left, floor}), Ints({side0}), facing),
              0);
    EXPECT_EQ(pockettest::Items(steps), (std::vector<int>{left}));
    EXPECT_EQ(pockettest::Items(rest), (std::vector<int>{999}));

    // A one-face step takes the faces of the rest parallel to it in either sense.
    steps = Ints({left});
    rest = Ints({right, floor, side20});
    CMfgMcPocketMapper::AddParallelNeighbours(steps, rest);
    EXPECT_EQ(pockettest::Items(steps), (std::vector<int>{left, right, side20}));
    EXPECT_EQ(pockettest::Items(rest), (std::vector<int>{floor}));
    steps = Ints({left, floor});
    rest = Ints({right});
    CMfgMcPocketMapper::AddParallelNeighbours(steps, rest);
    EXPECT_EQ(steps.GetCount(), 2);
    EXPECT_EQ(rest.GetCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, SlotStepFaces, ::testing::Bool());
