// Body operations on small blocks: trial subtraction, consumed tools, tapers that fail without
// leaving anything behind, reversing, mirroring, the old-style calls (saving under a key, merging,
// the sheet test), the solids swept and revolved from a face's loop, and the move of a body into
// another's partition.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "MIL/para/MDL/CSimGeomCache.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVBodyOps.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MilFixtures.h"
#include "geometry/QVTolerance.h"
#include "pk/api/pk.h"

namespace {

// A block of the given size with the centre of its base at (x, y, z).
QVBody Block(double x, double y, double z, double dx, double dy, double dz) {
    // Block is the first kernel call in most of the tests here, so it starts the kernel itself and
    // has to tolerate being called once per block.
    miltest::StartKernel();
    PK_AXIS2_sf_t frame;
    // The kernel centres the block on this point in x and y and builds upwards from it in z.
    // Block(0, 0, 0, 10, 2, 2) therefore spans x -5 to 5, y -1 to 1 and z 0 to 2; the volumes
    // expected below rest on this.
    frame.location = {{x, y, z}};
    frame.axis = {{0, 0, 1}};
    frame.ref_direction = {{1, 0, 0}};
    PK_BODY_t body = PK_ENTITY_null;
    EXPECT_EQ(PK_BODY_create_solid_block(dx, dy, dz, &frame, &body), PK_ERROR_no_errors);
    return QVBody(body);
}

// The return code is dropped. A body that cannot be measured shows up as a wrong volume in the
// comparison that follows, not as an error here.
double Volume(const QVBody& body) {
    double volume = 0.0;
    body.GetVolume(volume);
    return volume;
}

// A null array asks the kernel for the count alone, so there is nothing to free, unlike in
// MarkCount.
int PartCount() {
    int n = 0;
    PK_SESSION_ask_parts(&n, nullptr);
    return n;
}

// Counts the marks of the current partition only, so a count before and one after an operation
// compare only if the current partition is the same for both. The kernel allocates the array and
// the caller has to free it.
int MarkCount() {
    PK_PARTITION_t partition = 0;
    PK_SESSION_ask_curr_partition(&partition);
    int n = 0;
    PK_PMARK_t* marks = nullptr;
    PK_PARTITION_ask_pmarks(partition, &n, &marks);
    PK_MEMORY_free(marks);
    return n;
}

// What an operation may not leave behind.
struct Census {
    // The counts are taken when the object is constructed. Build it after the last body of the
    // set-up and just before the operation, or the set-up itself counts as a change.
    int parts = PartCount(), marks = MarkCount();
    // Compares totals, not tags, so the tests that use it check the body's volume as well.
    void ExpectSame() const {
        EXPECT_EQ(PartCount(), parts);
        EXPECT_EQ(MarkCount(), marks);
    }
};

// Expects planar faces and a normal of unit length, since it compares the two vectors by their
// difference. Returns a null face when none matches, which callers have to rule out before using
// it.
QVFace FaceFacing(const QVBody& body, const QVVector& normal) {
    QVTagList faces;
    body.GetAllFaces(faces);
    for (int i = 0; i < faces.num_entry(); ++i)
        if ((QVFace(faces[i]).GetPlaneNormal() - normal).len() < 1e-9) return QVFace(faces[i]);
    return QVFace();
}

// Takes the handle by value and skips a null one, so a test can pass a tool without knowing
// whether the operation has already consumed it.
void Delete(QVBody body) {
    if (!body.IsNull()) body.DeleteBody();
}

// Gives 0 for a body that is gone, so a comparison with a real partition then fails instead of
// reading an unset value.
int PartitionOf(const QVBody& body) {
    PK_PARTITION_t partition = PK_ENTITY_null;
    return PK_ENTITY_ask_partition(body.GetTag(), &partition) == PK_ERROR_no_errors ? partition : 0;
}

}  // namespace

TEST(BodyOpsTest, ATrialSubtractionStandsOnlyWhenOneBodyRemains) {
    QVBody body = Block(0, 0, 0, 10, 2, 2);
    const double whole = Volume(body);
    {
        // Through the middle: two pieces, rolled back.
        QVBody tool = Block(0, 0, -1, 2, 4, 4);
        // Taken with the tool already built. The tool therefore has to survive the refused
        // subtraction too, or the part count drops by one.
        const Census census;
        // The tool covers x -1 to 1 and overshoots the body in y and z, so the cut would leave the
        // pieces x -5 to -1 and x 1 to 5.
        EXPECT_EQ(body.TrySubtract(tool), 0);
        EXPECT_NEAR(Volume(body), whole, 1e-6);
        census.ExpectSame();
        Delete(tool);
    }
    {
        // A pocket from the top: kept, no mark left.
        QVBody tool = Block(0, 0, 1, 2, 1, 2);
        // Only the marks are compared here, because a successful subtraction may use up the tool
        // and so change the part count.
        const int marks = MarkCount();
        EXPECT_EQ(body.TrySubtract(tool), 1);
        // The tool spans z 1 to 3 but the body ends at z 2, so only the lower half of the tool
        // removes material: 40 - 2 = 38.
        EXPECT_NEAR(Volume(body), whole - 2 * 1 * 1, 1e-6);
        EXPECT_EQ(MarkCount(), marks);
        EXPECT_TRUE(tool.IsNull() || PartCount() > 0);
        Delete(tool);
    }
    Delete(body);
}

TEST(BodyOpsTest, DirectBooleansKeepPiecesAndRefuseADeadTarget) {
    {
        // Apart: the union is one body of two pieces; the tool is used up.
        QVBody body = Block(0, 0, 0, 2, 2, 2);
        QVBody tool = Block(10, 0, 0, 2, 2, 2);
        ASSERT_EQ(body.UniteAllowingPieces(tool), 1);
        EXPECT_TRUE(tool.IsNull());
        // The blocks span x -1 to 1 and x 9 to 11 and share nothing, so the volumes simply add: 8
        // + 8.
        EXPECT_NEAR(Volume(body), 16.0, 1e-6);
        // Through the middle: two bodies, the first named by the handle.
        QVBody slab = Block(0, 0, -1, 1, 4, 4);
        QVTagList pieces;
        ASSERT_EQ(body.SubtractIntoPieces(slab, pieces), 1);
        // The slab spans x -0.5 to 0.5 and splits only the block at the origin. The separate block
        // at x 9 to 11 comes out as the third piece.
        EXPECT_EQ(pieces.num_entry(), 3);
        EXPECT_EQ(body.GetTag(), pieces[0]);
        // Covered: nothing is left and nothing is reported.
        QVBody cover = Block(5, 0, -1, 40, 4, 4);
        // The cover spans x -15 to 25 and overshoots the pieces in y and z, so it swallows
        // whichever piece comes first in the list.
        QVBody first(pieces[0]);
        QVTagList none;
        // Removing everything counts as success: the call returns 1, and only the empty list and
        // the null handle tell that no body is left.
        ASSERT_EQ(first.SubtractIntoPieces(cover, none), 1);
        EXPECT_EQ(none.num_entry(), 0);
        EXPECT_TRUE(first.IsNull());
        // Starts at 1 because the cover has already consumed the first piece.
        for (int i = 1; i < pieces.num_entry(); ++i) Delete(QVBody(pieces[i]));
    }
    {
        // A target that is no entity: nothing done, the tool left alive.
        QVBody gone = Block(0, 0, 0, 1, 1, 1);
        // The tag is read while the body lives. A handle built from it later is not null yet names
        // no entity, which a plain null test would not catch.
        const int tag = gone.GetTag();
        Delete(gone);
        QVBody dead(tag), tool = Block(0, 0, 0, 1, 1, 1);
        const int toolTag = tool.GetTag();
        QVTagList pieces;
        EXPECT_EQ(dead.UniteAllowingPieces(tool), 0);
        EXPECT_EQ(dead.SubtractIntoPieces(tool, pieces), 0);
        // Starts as false so that the check passes only if the kernel itself says the tool is
        // alive.
        PK_LOGICAL_t alive = PK_LOGICAL_false;
        PK_ENTITY_is(toolTag, &alive);
        EXPECT_EQ(alive, PK_LOGICAL_true);
        Delete(tool);
    }
}

// Several tools in one union: one touching the body, one apart, one the other's neighbour; the
// result is one body of them all and the tools are used up. A list holding a dead tool, or none,
// changes nothing.
TEST(BodyOpsTest, SeveralToolsUniteInOneBoolean) {
    struct Case {
        const char* name;
        // Each triple goes to Block as the centre of a base: {2, 0, 0} spans x 1 to 3 and shares
        // the face x = 1 with the body, while {10, 0, 0} touches nothing.
        std::vector<std::array<double, 3>> tools;  // corners of unit-high 2 x 2 blocks
        // The body and each tool have volume 4 and none overlap, so two tools give 12 and three
        // give 16.
        double volume;
    };
    const Case cases[] = {
        {"touching and apart", {{2, 0, 0}, {10, 0, 0}}, 12.0},
        {"all apart", {{10, 0, 0}, {0, 10, 0}, {-10, 0, 0}}, 16.0},
        {"a chain from the body", {{2, 0, 0}, {4, 0, 0}}, 12.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVBody body = Block(0, 0, 0, 2, 2, 1);
        QVTagList tools;
        // A second record of the tags, needed because a successful union empties the tool list.
        std::vector<int> tags;
        for (const auto& t : c.tools) {
            tools.push(Block(t[0], t[1], t[2], 2, 2, 1).GetTag());
            tags.push_back(tools[tools.num_entry() - 1]);
        }
        ASSERT_EQ(body.UniteAllowingPieces(tools), 1);
        EXPECT_EQ(tools.num_entry(), 0);
        EXPECT_NEAR(Volume(body), c.volume, 1e-6);
        for (const int t : tags) {
            // Starts as true, so the check passes only if the kernel reports the tool as gone.
            PK_LOGICAL_t alive = PK_LOGICAL_true;
            PK_ENTITY_is(t, &alive);
            EXPECT_EQ(alive, PK_LOGICAL_false);
        }
        Delete(body);
    }
    QVBody body = Block(0, 0, 0, 2, 2, 1);
    QVBody gone = Block(5, 0, 0, 1, 1, 1);
    const int goneTag = gone.GetTag();
    Delete(gone);
    QVBody live = Block(2, 0, 0, 2, 2, 1);
    // The live tool stands before the dead one. Uniting one by one would already have used it when
    // the dead tag is met, so the unchanged volumes below show that the list is refused as a
    // whole.
    QVTagList withDead;
    withDead.push(live.GetTag());
    withDead.push(goneTag);
    EXPECT_EQ(body.UniteAllowingPieces(withDead), 0);
    // A refused call leaves the list as the caller filled it; only a successful one empties it.
    EXPECT_EQ(withDead.num_entry(), 2);
    EXPECT_NEAR(Volume(body), 4.0, 1e-6);
    EXPECT_NEAR(Volume(live), 4.0, 1e-6);
    QVTagList none;
    EXPECT_EQ(body.UniteAllowingPieces(none), 0);
    EXPECT_NEAR(Volume(body), 4.0, 1e-6);
    for (QVBody b : {body, live}) Delete(b);
}

TEST(BodyOpsTest, AConsumedToolHandleIsCleared) {
    QVBody body = Block(0, 0, 0, 4, 4, 4);
    QVBody tool = Block(2, 0, 0, 4, 4, 4);
    const int toolTag = tool.GetTag();
    ASSERT_EQ(body.Unite(tool), 1);
    PK_LOGICAL_t alive = PK_LOGICAL_false;
    PK_ENTITY_is(toolTag, &alive);
    // Ties the handle to the entity: it has to be null exactly when the kernel no longer knows the
    // tool's tag.
    EXPECT_EQ(tool.IsNull(), alive ? 0 : 1);
    // The blocks span x -2 to 2 and x 0 to 4, so the union is 6 long and its volume is 96, not the
    // sum 128.
    EXPECT_NEAR(Volume(body), 6 * 4 * 4, 1e-6);

    QVBody apart = Block(20, 0, 0, 1, 1, 1);
    // The miss is tried on a copy because the intersection test works on the body itself, as the
    // volume after the second call shows.
    QVBody copy = body.Copy();
    EXPECT_EQ(copy.IntersectsBody(apart), 0);
    QVBody inside = Block(0, 0, 1, 1, 1, 1);
    EXPECT_EQ(body.IntersectsBody(inside), 1);
    // The body has been cut down to what it shares with the other one. The unit cube lies wholly
    // inside it, so 1 remains of 96.
    EXPECT_NEAR(Volume(body), 1.0, 1e-6);
    for (QVBody b : {body, apart, copy, inside}) Delete(b);
}

// The kernel unites bodies of one partition only; a body moved into the target's partition can be
// united into it. A move into the partition the body lies in changes nothing, and a move to or of a
// body that is gone is refused with the body where it was.
TEST(BodyOpsTest, ABodyMovedIntoAnotherBodysPartitionCanBeUnitedThere) {
    // Needed here because the partition calls below come before the first Block.
    miltest::StartKernel();
    PK_PARTITION_t home = PK_ENTITY_null, other = PK_ENTITY_null;
    ASSERT_EQ(PK_SESSION_ask_curr_partition(&home), PK_ERROR_no_errors);
    ASSERT_EQ(PK_PARTITION_create_empty(&other), PK_ERROR_no_errors);
    // A 2 x 2 x 1 block at (x, 0, 0) in the partition.
    auto blockIn = [&](PK_PARTITION_t partition, double x) {
        // New bodies land in the current partition, so it is switched just for the creation.
        // Without the switch back, later bodies would land in the wrong partition.
        PK_PARTITION_set_current(partition);
        QVBody b = Block(x, 0, 0, 2, 2, 1);
        PK_PARTITION_set_current(home);
        return b;
    };
    {
        QVBody target = blockIn(home, 0), tool = blockIn(other, 2);
        ASSERT_EQ(PartitionOf(tool), other);
        const PK_BODY_t tools[] = {tool.GetTag()};
        // The refused union has to leave both bodies intact, since the same pair is moved and
        // united next.
        EXPECT_EQ(PK_BODY_unite_bodies(target.GetTag(), 1, tools, nullptr, nullptr), PK_ERROR_mixed_partitions);
        EXPECT_EQ(tool.MoveIntoPartitionOf(target), 1);
        EXPECT_EQ(PartitionOf(tool), home);
        ASSERT_EQ(target.Unite(tool), 1);
        // The blocks meet at x = 1 without overlapping, so 4 + 4.
        EXPECT_NEAR(Volume(target), 8.0, 1e-6);
        Delete(target);
        Delete(tool);
    }
    {
        QVBody a = blockIn(other, 0), b = blockIn(other, 5);
        // Already in the same partition: this counts as success, not as a refusal.
        EXPECT_EQ(a.MoveIntoPartitionOf(b), 1);
        EXPECT_EQ(PartitionOf(a), other);
        // Three refusals follow: a target that is gone, a moving body that is gone, and a null
        // target. The partition of a is checked after all of them.
        const QVBody gone = blockIn(home, 10);
        Delete(gone);
        EXPECT_EQ(a.MoveIntoPartitionOf(gone), 0);
        EXPECT_EQ(QVBody(gone).MoveIntoPartitionOf(a), 0);
        EXPECT_EQ(a.MoveIntoPartitionOf(QVBody()), 0);
        EXPECT_EQ(PartitionOf(a), other);
        Delete(a);
        Delete(b);
    }
    // The partition goes last, once its two bodies are deleted and home is current again. The
    // macro fills the options with their defaults and has to run before they are passed.
    PK_PARTITION_delete_o_t del;
    PK_PARTITION_delete_o_m(del);
    EXPECT_EQ(PK_PARTITION_delete(other, &del), PK_ERROR_no_errors);
}

TEST(BodyOpsTest, AFailedTaperLeavesTheBodyAndTheSessionAsTheyWere) {
    QVBody body = Block(0, 0, 0, 4, 4, 4);
    const QVFace side = FaceFacing(body, QVVector(1, 0, 0));
    ASSERT_FALSE(side.IsNull());
    QVTagList faces;
    faces.push(side.GetTag());
    const Census census;
    const double whole = Volume(body);
    // A taper that tips the side over the block's far side cannot be made.
    EXPECT_EQ(body.TaperFacesSafely(faces, QVPosition(2, 0, 0), QVVector(0, 0, 1), 1.5), 0);
    // At 1.5 radians the side would shift by 4 * tan(1.5), about 56, over the height of 4, while
    // the block is only 4 wide.
    EXPECT_NEAR(Volume(body), whole, 1e-6);
    census.ExpectSame();
    QVTagList notFaces;
    // An edge's tag is a valid entity but not a face, so the list has to be refused for its kind
    // and not for a dead tag.
    notFaces.push(body.GetFirstEdge().GetTag());
    EXPECT_EQ(body.TaperFacesSafely(notFaces, QVPosition(2, 0, 0), QVVector(0, 0, 1), 0.1), 0);
    census.ExpectSame();
    // A small draft about the bottom edge adds a wedge.
    EXPECT_EQ(body.TaperFacesSafely(faces, QVPosition(2, 0, 0), QVVector(0, 0, 1), 0.1), 1);
    // The side turns about its bottom edge at x = 2, z = 0. The difference is a wedge 4 high, 4 *
    // tan(0.1) = 0.401 wide at the top and 4 deep, about 3.21, which leaves roughly 60.79 of 64.
    EXPECT_NEAR(Volume(body), whole - 0.5 * 4 * 4 * std::tan(0.1) * 4, 1e-3);
    // A taper that succeeds has to leave no mark or extra part either.
    census.ExpectSame();
    EXPECT_EQ(QVBody().TaperFacesSafely(faces, QVPosition(), QVVector(0, 0, 1), 0.1), 0);
    Delete(body);
}

TEST(BodyOpsTest, ReversingNegatesASolidAndTurnsASheetsEdges) {
    QVBody solid = Block(0, 0, 0, 2, 2, 2);
    const QVFace top = FaceFacing(solid, QVVector(0, 0, 1));
    solid.ReverseSheet();
    // The face handle was fetched before the reversal and still names the same face; only its
    // normal has turned.
    EXPECT_TRUE((top.GetPlaneNormal() - QVVector(0, 0, -1)).len() < 1e-9);

    QVBody sheet(Block(0, 0, 0, 2, 2, 2).GetFirstFace().CreateSheetBody().GetTag());
    const QVFace face = sheet.GetFirstFace();
    const QVUnitVector normal = face.GetPlaneNormal();
    const QVEdge edge = sheet.GetFirstEdge();
    // The qualified call picks the base class version, whose result is a wrapper to be unpacked
    // with GetValue. The position is stored now because the reversal swaps the ends of the edge.
    const QVPosition start = edge.MILEdge::GetStartPos().GetValue();
    sheet.ReverseSheet();
    EXPECT_TRUE((face.GetPlaneNormal() - normal).len() < 1e-9);  // not negated
    EXPECT_TRUE((edge.GetEndPos() - start).len() < 1e-9);
    // On a null handle the call has to return without doing anything; there is no result to check.
    QVBody().ReverseSheet();
    Delete(solid);
    Delete(sheet);
}

TEST(BodyOpsTest, MirrorAndTransformMoveTheBody) {
    QVBody body = Block(1, 1, 0, 2, 2, 2);
    ASSERT_EQ(body.Mirror(QVVector(1, 0, 0), QVPosition(5, 0, 0)).GetValue(), 1);
    // The block spans x 0 to 2 and the mirror plane is x = 5, so x becomes 10 - x and the low and
    // high sides swap: 8 to 10.
    const QVBox box = body.GetBox();
    EXPECT_NEAR(box.low().x(), 8.0, 1e-6);
    EXPECT_NEAR(box.high().x(), 10.0, 1e-6);
    const MILResult<int> failed = QVBody(0).Transform(QVTransf());
    EXPECT_EQ(failed.GetValue(), 0);
    // The status stays 0 although the transform was not done, so a caller has to look at the value
    // to see the failure.
    EXPECT_EQ(failed.GetStatus(), 0);
    EXPECT_EQ(body.IsClean(), 1);
    EXPECT_EQ(body.CheckAndRepair(), 1);
    EXPECT_EQ(body.AllFacesHaveSurfaces().GetValue(), 1);
    Delete(body);
}

TEST(BodyOpsTest, MovingABodyDropsItsCachedSimplifiedGeometry) {
    QVBody body = Block(1, 1, 0, 2, 2, 2);
    const MILEntity face(body.GetFirstFace().GetTag());
    // The text comes back as an array that the caller owns, so it is released on each query; null
    // means that nothing is stored for the face.
    const auto cached = [&]() {
        char* text = GetFaceSimGeomText(face);
        const bool there = text != nullptr;
        delete[] text;
        return there;
    };
    QVTransf forward, back;
    const std::function<int()> moves[] = {
        [&]() { return body.Transform(GetTranslateTransf(QVVector(1, 0, 0))).GetValue(); },
        [&]() { return body.Mirror(QVVector(0, 1, 0), QVPosition(0, 3, 0)).GetValue(); },
        [&]() { return body.AlignToAxis(QVPosition(1, 1, 1), QVVector(0, 1, 1), forward, back).GetValue(); },
    };
    for (const auto& move : moves) {
        // Stored anew for each move because the one before has dropped it. The check that follows
        // makes sure there is something to drop.
        SetFaceSimGeomText("106 0 0 1 0.1", face);
        ASSERT_TRUE(cached());
        EXPECT_EQ(move(), 1);
        EXPECT_FALSE(cached());
    }
    Delete(body);
}

TEST(BodyOpsTest, TheSheetTestAnswersOnlyForSheets) {
    const QVBody solid = Block(0, 0, 0, 2, 2, 2);
    const QVBody sheet(solid.GetFirstFace().CreateSheetBody().GetTag());
    const struct {
        int tag, sheet;
    } cases[] = {{solid.GetTag(), 0}, {sheet.GetTag(), 1}, {solid.GetFirstFace().GetTag(), 0}, {0, 0}, {987654, 0}};
    // A face, the null tag and a tag that names no entity all answer 0, so 0 does not mean that
    // the tag is a solid.
    for (const auto& c : cases) EXPECT_EQ(QVBody(c.tag).IsSheet(), c.sheet) << c.tag;
    QVTagList none;
    // Deleting no faces from a sheet succeeds, while the same empty list on a null body does not.
    EXPECT_EQ(QVBody(sheet).DeleteFacesFromSheet(none), 1);
    EXPECT_EQ(QVBody(0).DeleteFacesFromSheet(none), 0);
}

TEST(BodyOpsTest, MergingStopsAtTheFirstDeadEdge) {
    const QVBody body = Block(0, 0, 0, 2, 2, 2);
    QVTagList edges;
    body.GetAllEdges(edges);
    QVTagList some;
    some.push(edges[0]);
    // The dead tag sits between two live edges, so the call has to walk into it and give up
    // although more edges follow.
    some.push(987654);
    some.push(edges[1]);
    EXPECT_EQ(body.MergeEdgesAndVertices(some), 0);
    EXPECT_EQ(body.MergeEdgeVertices(some), 0);
    EXPECT_EQ(body.MergeEdgesAndVertices(edges), 1);
    EXPECT_EQ(body.MergeEntities(edges), 1);
    QVTagList after;
    // A merge that finds nothing to remove still returns 1, so the edge count is what shows that
    // the block is unchanged.
    EXPECT_EQ(body.GetAllEdges(after), 12);  // nothing in a block is redundant
    EXPECT_EQ(body.DeleteOrphans(), 1);
    EXPECT_EQ(QVBody(0).DeleteOrphans(), 0);
    EXPECT_EQ(QVBody(0).Knit(body), 0);
}

TEST(BodyOpsTest, SavingUnderAKeyWritesIntoTheWorkingFolderOnly) {
    const QVBody body = Block(0, 0, 0, 2, 2, 2);
    // The working folder belongs to the whole process, so it is remembered here and put back at
    // the end. Only EXPECT checks stand in between, because a failing ASSERT would return before
    // the restore.
    const std::filesystem::path before = std::filesystem::current_path();
    // The process id keeps test runs that go on at the same time out of each other's folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("kivu_save_" + std::to_string(getpid()));
    // The subfolder really exists, so a key that points into it is refused for its form and not
    // for a missing folder.
    std::filesystem::create_directories(folder / "sub");
    std::filesystem::current_path(folder);
    EXPECT_EQ(body.SaveToFile("StartProfile"), 1);
    EXPECT_TRUE(std::filesystem::exists(folder / "StartProfile.x_t"));
    for (const char* key : {"sub/StartProfile", "../StartProfile", "/tmp/StartProfile", "sub\\StartProfile"})
        EXPECT_EQ(body.SaveToFile(key), 0) << key;
    EXPECT_FALSE(std::filesystem::exists(folder / "sub" / "StartProfile.x_t"));
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "StartProfile.x_t"));
    EXPECT_EQ(body.SaveToFile(nullptr), 0);
    EXPECT_EQ(QVBody(0).SaveToFile("StartProfile"), 0);
    // Steps out of the folder before removing it, so that the process is not left in a deleted
    // one.
    std::filesystem::current_path(before);
    std::filesystem::remove_all(folder);
}

TEST(BodyOpsTest, ALoopSweptWithATaperMakesASolidOrNothing) {
    const QVBody block = Block(0, 0, 0, 2, 2, 2);
    const QVFace top = FaceFacing(block, QVVector(0, 0, 1));
    const QVLoop loop = top.GetOuterLoop();
    ASSERT_FALSE(loop.IsNull());
    // A quarter turn of either sign stands for straight sides, and the second row shows that it
    // need not be hit exactly. Both give the plain prism over the 2 x 2 top: 12.
    const struct {
        double angle;
        double volume;
    } cases[] = {
        {QV_PI_by_2, 2 * 2 * 3},
        {-QV_PI_by_2 + 0.5 * QV_RESABS, 2 * 2 * 3},
    };
    for (const auto& c : cases) {
        QVBody swept(12345);
        QVFace pair[2];
        QVFace::SweepWithTaper(loop, swept, QVVector(0, 0, 3), c.angle, pair);
        ASSERT_FALSE(swept.IsNull());
        EXPECT_NEAR(Volume(swept), c.volume, 1e-6);
        EXPECT_FALSE(pair[0].IsNull());
        EXPECT_FALSE(pair[1].IsNull());
        // The first face of the pair lies in the loop's own plane at z = 2, the second at the far
        // end of the sweep, 2 + 3 = 5.
        EXPECT_NEAR(pair[0].GetBox().mid().z(), 2.0, 1e-6);
        EXPECT_NEAR(pair[1].GetBox().mid().z(), 5.0, 1e-6);
        Delete(swept);
    }
    {
        // A small taper without a face pair: the sides lean, so the volume changes.
        QVBody swept;
        QVFace::SweepWithTaper(loop, swept, QVVector(0, 0, 3), 0.1, nullptr);
        ASSERT_FALSE(swept.IsNull());
        // Asks only for a clear difference from the straight prism and leaves open which way the
        // sides lean.
        EXPECT_GT(std::fabs(Volume(swept) - 12.0), 0.1);
        Delete(swept);
    }
    // A sweep that cannot be made leaves nothing behind.
    const int parts = PartCount();
    // Starts with a made-up tag so that the null test proves the failed sweep cleared the handle
    // instead of leaving it alone.
    QVBody swept(12345);
    QVFace::SweepWithTaper(loop, swept, QVVector(0, 0, 0), 0.1, nullptr);
    EXPECT_TRUE(swept.IsNull());
    QVFace::SweepWithTaper(QVLoop(), swept, QVVector(0, 0, 3), 0.1, nullptr);
    EXPECT_TRUE(swept.IsNull());
    EXPECT_EQ(PartCount(), parts);
}

TEST(BodyOpsTest, ALoopRevolvedByNoAngleGivesNothing) {
    const QVBody block = Block(0, 0, 0, 2, 2, 2);
    const QVLoop loop = FaceFacing(block, QVVector(0, -1, 0)).GetOuterLoop();
    QVBody revolved(12345);
    const int check = 1;
    // With no angle there is nothing to sweep, and the made-up tag in the handle has to be
    // replaced by null.
    loop.RevolvePlanarLoop(revolved, QVPosition(5, -1, 0), QVUnitVector(0, 0, 1), 0.0, &check);
    EXPECT_TRUE(revolved.IsNull());
    // About an axis in the face's plane, beside the face: a quarter of a ring.
    loop.RevolvePlanarLoop(revolved, QVPosition(5, -1, 0), QVUnitVector(0, 0, 1), QV_PI_by_2, &check);
    ASSERT_FALSE(revolved.IsNull());
    // The face spans x -1 to 1, so its distance from the axis at x = 5 runs from 4 to 6. That
    // gives a quarter of the ring area pi * (36 - 16), times the height 2: about 31.4.
    EXPECT_NEAR(Volume(revolved), QV_PI / 4 * (36 - 16) * 2, 1e-3);
    Delete(revolved);
}
