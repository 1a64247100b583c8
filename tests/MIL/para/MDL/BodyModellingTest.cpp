// The body handle's modelling operations on small blocks: booleans that succeed, split, swallow or
// miss, sectioning, face deletion that heals or is refused, solids from faces, transforms and the
// alignment onto the X axis, the revolving of a planar face's loop and the merging of coplanar faces.
#include <gtest/gtest.h>

#include <cmath>

#include "MIL/para/MDL/MDLBody.h"
#include "MIL/para/MDL/MDLFace.h"
#include "MIL/para/MDL/MDLLoop.h"
#include "MilFixtures.h"
#include "pk/api/pk.h"

namespace {

// A block of the given size with the centre of its base at (x, y, z).
MDLBody Block(double x, double y, double z, double dx, double dy, double dz) {
    miltest::StartKernel();
    PK_AXIS2_sf_t frame;
    frame.location = {{x, y, z}};
    frame.axis = {{0, 0, 1}};
    frame.ref_direction = {{1, 0, 0}};
    PK_BODY_t body = PK_ENTITY_null;
    EXPECT_EQ(PK_BODY_create_solid_block(dx, dy, dz, &frame, &body), PK_ERROR_no_errors);
    return MDLBody(body);
}

double Volume(const MDLBody& body) {
    double volume = -1.0;
    body.GetMassProperties(nullptr, &volume, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return volume;
}

int Live(int tag) {
    PK_LOGICAL_t is = PK_LOGICAL_false;
    PK_ENTITY_is(tag, &is);
    return is ? 1 : 0;
}

}  // namespace

TEST(BodyModellingTest, BooleansReplaceTheBodyOrRestoreIt) {
    {
        // Two overlapping blocks unite into one; the handle names the result.
        MDLBody body = Block(0, 0, 0, 4, 4, 4);
        const MDLBody tool = Block(2, 0, 0, 4, 4, 4);
        const MILResult<MDLBody> united = body.Unite(tool);
        ASSERT_EQ(united.GetStatus(), MIL_OK);
        EXPECT_EQ(united.GetValue().GetTag(), body.GetTag());
        EXPECT_NEAR(Volume(body), 6 * 4 * 4, 1e-6);
    }
    {
        // A tool through the middle cuts the body in two: both pieces listed, the handle names the first.
        MDLBody body = Block(0, 0, 0, 10, 2, 2);
        const MDLBody tool = Block(0, 0, -1, 2, 4, 4);
        AqvLinkList<int> pieces;
        pieces.push(12345);  // what the list held stays in front
        const MILResult<int> r = body.Subtract(tool, pieces);
        ASSERT_EQ(r.GetStatus(), MIL_OK);
        EXPECT_EQ(r.GetValue(), 1);
        ASSERT_EQ(pieces.num_entry(), 3);
        EXPECT_EQ(pieces[0], 12345);
        EXPECT_EQ(pieces[1], body.GetTag());
        EXPECT_NEAR(Volume(body) + Volume(MDLBody(pieces[2])), 8 * 2 * 2, 1e-6);
    }
    {
        // A tool that swallows the body: status 4, the body as it was, the tool gone.
        MDLBody body = Block(0, 0, 0, 2, 2, 2);
        const MDLBody tool = Block(0, 0, -1, 6, 6, 6);
        AqvLinkList<int> pieces;
        const MILResult<int> r = body.Subtract(tool, pieces);
        EXPECT_EQ(r.GetStatus(), MIL_NO_BODY_LEFT);
        EXPECT_EQ(r.GetValue(), 0);
        EXPECT_EQ(pieces.num_entry(), 0);
        ASSERT_EQ(Live(body.GetTag()), 1);
        EXPECT_NEAR(Volume(body), 8.0, 1e-6);
        EXPECT_EQ(Live(tool.GetTag()), 0);
    }
    {
        // Bodies that do not meet have no intersection: status 1, the body restored, the tool gone.
        MDLBody body = Block(0, 0, 0, 2, 2, 2);
        const MDLBody tool = Block(10, 0, 0, 2, 2, 2);
        AqvLinkList<int> pieces;
        const MILResult<int> r = body.Intersect(tool, pieces);
        EXPECT_EQ(r.GetStatus(), MIL_KERNEL_FAILED);
        ASSERT_EQ(Live(body.GetTag()), 1);
        EXPECT_NEAR(Volume(body), 8.0, 1e-6);
        EXPECT_EQ(Live(tool.GetTag()), 0);
    }
    // A dead body answers "Not an Entity" before anything else.
    AqvLinkList<int> none;
    EXPECT_EQ(MDLBody(999999).Subtract(MDLBody(), none).GetStatus(), MIL_NOT_AN_ENTITY);
}

TEST(BodyModellingTest, SectionKeepsTheBodyAndListsBothSides) {
    MDLBody body = Block(0, 0, 0, 4, 2, 2);
    AqvLinkList<int> front, back;
    const int first = miltest::NextTag();
    ASSERT_EQ(body.Section(QVPosition(1, 0, 0), QVVector(1, 0, 0), front, back).GetValue(), 1);
    ASSERT_EQ(front.num_entry(), 1);
    ASSERT_EQ(back.num_entry(), 1);
    EXPECT_NEAR(Volume(MDLBody(front[0])), 1 * 2 * 2, 1e-6);
    EXPECT_NEAR(Volume(MDLBody(back[0])), 3 * 2 * 2, 1e-6);
    EXPECT_NEAR(Volume(body), 16.0, 1e-6);
    // A normal without length: status 0, value 0, nothing listed.
    const MILResult<int> flat = body.Section(QVPosition(), QVVector(0, 0, 1e-12), front, back);
    EXPECT_EQ(flat.GetStatus(), MIL_OK);
    EXPECT_EQ(flat.GetValue(), 0);
    EXPECT_EQ(front.num_entry(), 1);
    // The two pieces are all the sections made: with them gone nothing is left, the cutting
    // plane included.
    const int pieces[2] = {front[0], back[0]};
    ASSERT_EQ(PK_ENTITY_delete(2, pieces), PK_ERROR_no_errors);
    EXPECT_EQ(miltest::LiveEntitiesSince(first), (std::vector<std::pair<int, int>>{}));
}

TEST(BodyModellingTest, FaceDeletionHealsOrLeavesTheBodyAsItWas) {
    MDLBody body = Block(0, 0, 0, 2, 2, 2);
    AqvLinkList<int> faces;
    body.GetAllFaces(faces);
    ASSERT_EQ(faces.num_entry(), 6);
    // Nothing to delete: status 0, value 0.
    AqvLinkList<int> empty;
    const MILResult<int> nothing = body.DeleteFaces(empty, 1);
    EXPECT_EQ(nothing.GetStatus(), MIL_OK);
    EXPECT_EQ(nothing.GetValue(), 0);
    // Every face of the body cannot be deleted: status 1 and the body unchanged.
    const MILResult<int> refused = body.DeleteFaces(faces, 1);
    EXPECT_EQ(refused.GetStatus(), MIL_KERNEL_FAILED);
    EXPECT_EQ(body.GetNumFaces().GetValue(), 6);
    EXPECT_NEAR(Volume(body), 8.0, 1e-6);

    // The step of an L-block goes: its two faces deleted, the neighbours grow over the notch.
    const miltest::Prism l = miltest::MakeLBlock();
    MDLBody lBody(l.body);
    AqvLinkList<int> notch;
    notch.push(l.sides[2]);
    notch.push(l.sides[3]);
    const MILResult<int> healed = lBody.DeleteFaces(notch, 1);
    ASSERT_EQ(healed.GetStatus(), MIL_OK);
    EXPECT_EQ(healed.GetValue(), 1);
    EXPECT_EQ(lBody.GetNumFaces().GetValue(), 6);
    EXPECT_NEAR(Volume(lBody), 10 * 10 * 4, 1e-3);

    // The rounded corner of the filleted block goes back to a sharp one.
    const miltest::Prism rounded = miltest::MakeFilletedBlock();
    MDLBody roundedBody(rounded.body);
    AqvLinkList<int> blends;
    EXPECT_EQ(roundedBody.DeleteBlends(blends).GetValue(), 0);
    blends.push(rounded.sides[2]);
    const MILResult<int> unblended = roundedBody.DeleteBlends(blends);
    ASSERT_EQ(unblended.GetStatus(), MIL_OK);
    EXPECT_EQ(unblended.GetValue(), 1);
    EXPECT_EQ(roundedBody.GetNumFaces().GetValue(), 6);
    EXPECT_NEAR(Volume(roundedBody), 10 * 10 * 4, 1e-3);
}

TEST(BodyModellingTest, SolidFromFacesAndTheCleanUpOfStrays) {
    MDLBody body = Block(0, 0, 0, 2, 2, 2);
    AqvLinkList<int> faces;
    body.GetAllFaces(faces);
    int nBefore = 0;
    PK_SESSION_ask_parts(&nBefore, nullptr);
    const MILResult<MDLBody> solid = MDLBody::CreateBodyFromFaces(faces, 1);
    ASSERT_EQ(solid.GetStatus(), MIL_OK);
    EXPECT_NE(solid.GetValue().GetTag(), body.GetTag());
    EXPECT_NEAR(Volume(solid.GetValue()), 8.0, 1e-6);
    int nAfter = 0;
    PK_SESSION_ask_parts(&nAfter, nullptr);
    EXPECT_EQ(nAfter, nBefore + 1);  // only the returned solid is new
    AqvLinkList<int> none;
    const MILResult<MDLBody> empty = MDLBody::CreateBodyFromFaces(none, 1);
    EXPECT_EQ(empty.GetStatus(), MIL_OK);
    EXPECT_EQ(empty.GetValue().GetTag(), 0);
}

namespace {
// The kernel transforms the wrappers build are gone again when they return: the session holds as
// many entities as before, none of them a transform.
void ExpectNoTransformLeft(int first, int entities) {
    EXPECT_EQ(miltest::SessionEntityCount(), entities);
    for (const auto& [tag, cls] : miltest::LiveEntitiesSince(first))
        EXPECT_NE(cls, PK_CLASS_transf) << "transform " << tag << " was left";
}
}  // namespace

TEST(BodyModellingTest, TransformsMoveTheBody) {
    MDLBody body = Block(0, 0, 0, 2, 2, 2);
    const int first = miltest::NextTag();
    const int entities = miltest::SessionEntityCount();
    ASSERT_EQ(body.Transform(GetTranslateTransf(QVVector(5, 0, 1))).GetValue(), 1);
    ExpectNoTransformLeft(first, entities);
    QVBox box = body.GetBox().GetValue();
    EXPECT_NEAR(box.low().x(), 4.0, 1e-6);
    EXPECT_NEAR(box.high().z(), 3.0, 1e-6);

    // Aligning the block's top centre and the Z axis: the point goes to the origin, Z onto X.
    QVTransf forward, inverse;
    const MILResult<int> aligned = body.AlignToXAxis(QVPosition(5, 0, 3), QVVector(0, 0, 1), forward, inverse);
    EXPECT_EQ(aligned.GetStatus(), MIL_OK);
    ASSERT_EQ(aligned.GetValue(), 1);
    box = body.GetBox().GetValue();
    EXPECT_NEAR(box.high().x(), 0.0, 1e-6);
    EXPECT_NEAR(box.low().x(), -2.0, 1e-6);
    // The inverse undoes the forward transform.
    ASSERT_EQ(body.Transform(inverse).GetValue(), 1);
    box = body.GetBox().GetValue();
    EXPECT_NEAR(box.low().x(), 4.0, 1e-6);
    EXPECT_NEAR(box.high().z(), 3.0, 1e-6);

    EXPECT_EQ(MDLBody(999999).Transform(forward).GetStatus(), MIL_NOT_AN_ENTITY);
    ExpectNoTransformLeft(first, entities);
    EXPECT_EQ(body.RemoveRedundantTopology().GetValue(), 1);
}

TEST(BodyModellingTest, RevolvedLoopsAndMergedFaces) {
    // The block prism's cap at y = 0 is the square [0, 10] x [0, 10] in x and z; a quarter turn
    // about the z axis sweeps a quarter cylinder.
    const miltest::Prism prism = miltest::MakeBlockPrism();
    const MDLLoop loop = MDLFace(prism.cap0).GetFirstLoop().GetValue();
    const MILResult<MDLBody> swept = loop.RevolvePlanarLoop(QVPosition(0, 0, 0), QVUnitVector(0, 0, 1), M_PI / 2);
    ASSERT_EQ(swept.GetStatus(), MIL_OK);
    EXPECT_NEAR(Volume(swept.GetValue()), M_PI / 4 * 100 * 10, 1e-3);
    EXPECT_EQ(MDLBody(prism.body).GetNumFaces().GetValue(), 6);  // the block itself is unchanged
    const MILResult<MDLBody> none = loop.RevolvePlanarLoop(QVPosition(), QVUnitVector(0, 0, 1), 0.0);
    EXPECT_EQ(none.GetStatus(), MIL_OK);
    EXPECT_EQ(none.GetValue().GetTag(), 0);
    EXPECT_EQ(MDLLoop(999999).RevolvePlanarLoop(QVPosition(), QVUnitVector(0, 0, 1), 1.0).GetStatus(),
              MIL_NOT_AN_ENTITY);

    // The split block's two coplanar bottom faces merge into one.
    const miltest::Prism split = miltest::MakeSplitBlock();
    ASSERT_EQ(MDLBody(split.body).GetNumFaces().GetValue(), 7);
    EXPECT_EQ(MDLFace(split.sides[0]).RemoveRedundantTopology().GetValue(), 1);
    EXPECT_EQ(MDLBody(split.body).GetNumFaces().GetValue(), 6);
}

namespace {

// Two 10 x 20 x 30 blocks side by side, united without merging: the long sides, the top and the
// bottom are each split in two along x = 10.
MDLBody SplitBlock() {
    MDLBody body = Block(5, 10, 0, 10, 20, 30);
    const MDLBody other = Block(15, 10, 0, 10, 20, 30);
    PK_BODY_boolean_o_t options;
    PK_BODY_boolean_o_init(&options);
    options.merge_imprinted = PK_LOGICAL_false;
    const PK_BODY_t tools[1] = {other.GetTag()};
    PK_boolean_r_t results{};
    EXPECT_EQ(PK_BODY_boolean_2(body.GetTag(), 1, tools, &options, nullptr, &results), PK_ERROR_no_errors);
    PK_boolean_r_f(&results);
    return body;
}

// The faces of the body that lie in the plane z = value.
std::vector<int> FacesAtHeight(const MDLBody& body, double value) {
    AqvLinkList<int> faces;
    body.GetAllFaces(faces);
    std::vector<int> out;
    for (int i = 0; i < faces.num_entry(); ++i) {
        PK_BOX_t box{};
        if (PK_TOPOL_find_box(faces[i], &box) != PK_ERROR_no_errors) continue;
        if (std::abs(box.coord[2] - value) < 1e-6 && std::abs(box.coord[5] - value) < 1e-6) out.push_back(faces[i]);
    }
    return out;
}

}  // namespace

// Redundant topology goes only around what changed: around given faces their split plane merges and
// the split plane elsewhere stays; a boolean merges around the faces it made, not the whole body.
TEST(BodyModellingTest, RedundantTopologyIsRemovedAroundWhatChanged) {
    {
        MDLBody body = SplitBlock();
        ASSERT_EQ(FacesAtHeight(body, 30).size(), 2u);
        ASSERT_EQ(FacesAtHeight(body, 0).size(), 2u);
        EXPECT_EQ(body.RemoveRedundantTopologyAround({}).GetValue(), 1);
        EXPECT_EQ(FacesAtHeight(body, 30).size(), 2u);
        const MILResult<int> r = body.RemoveRedundantTopologyAround(FacesAtHeight(body, 30));
        EXPECT_EQ(r.GetStatus(), MIL_OK);
        EXPECT_EQ(r.GetValue(), 1);
        EXPECT_EQ(FacesAtHeight(body, 30).size(), 1u);
        EXPECT_EQ(FacesAtHeight(body, 0).size(), 2u);
        EXPECT_NEAR(Volume(body), 20.0 * 20 * 30, 1e-6);
        EXPECT_EQ(MDLBody(999999).RemoveRedundantTopologyAround({}).GetStatus(), MIL_NOT_AN_ENTITY);
    }
    {
        // A boss united onto the top at the far end: the top is merged around it, the bottom stays split.
        MDLBody body = SplitBlock();
        const MDLBody boss = Block(18, 10, 30, 2, 4, 5);
        ASSERT_EQ(body.Unite(boss).GetStatus(), MIL_OK);
        EXPECT_EQ(FacesAtHeight(body, 30).size(), 1u);
        EXPECT_EQ(FacesAtHeight(body, 0).size(), 2u);
        EXPECT_NEAR(Volume(body), 20.0 * 20 * 30 + 2 * 4 * 5, 1e-6);
    }
}
