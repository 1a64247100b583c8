// Wall draft, sub-type and sweep path of milling features: drafted pockets (blind and through),
// a slot swept along an arc with its NURBS copy, a straight pocket and features without a guide.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FailureLog.h"
#include "MIL/para/MDL/MDLMessage.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "OcctPocketParts.h"
#include "ParameterizerFixtures.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"

namespace {

// Parts are built with drafts in degrees, while features report radians: 5 degrees is about
// 0.0873.
const double kDraftTestDegree = 3.14159265358979 / 180.0;

// Keeps the order of the faces, which the draft test relies on when it matches entry i with wall
// i.
AQVList<int> DraftTestList(const std::vector<int>& faces) {
    AQVList<int> out;
    for (int f : faces) out.Append(f);
    return out;
}

// Gives the feature the pocket's walls, floor and top, with d as its axis; a default-constructed d
// stands for no direction. These tests use end type 1 for a blind pocket and 3 for a through one.
void FillDraftedPocket(CMfgMillingFeature& f, const paramtest::BlindPocketPart& part, const QVUnitVector& d,
                       int endType) {
    const double axis[3] = {d.x(), d.y(), d.z()};
    f.SetAxis(axis);
    f.SetEndType(endType);
    // Starts at 0, so a draft type of 1 afterwards can only come from the computation.
    f.SetDraftType(0);
    f.SetCSFs(DraftTestList(part.walls));
    f.SetCEFs(DraftTestList({part.floor}));
    f.SetSEFs(DraftTestList({part.top}));
}

// Flattens the feature's draft entries into a vector in list order, so that tests can index them.
// GetNext returns the current entry and moves pos on, which is why the loop has no step of its
// own.
std::vector<CMfgDraftEntry*> Entries(CMfgMillingFeature& f) {
    CMfgPtrList list;
    f.GetDraftEntries(list);
    std::vector<CMfgDraftEntry*> out;
    for (CMfgPtrList::POSITION pos = list.GetHeadPosition(); pos;)
        out.push_back(static_cast<CMfgDraftEntry*>(list.GetNext(pos)));
    return out;
}

// The start of the feature's sweep path wire.
QVPosition PathStart(const CMfgMillingFeature& f) {
    QVTagList edges;
    QVBody(f.GetPathWireBody()).GetAllEdges(edges);
    QVPosition s, e;
    // Only the first edge is looked at, so the result is the start of the path when the wire has a
    // single edge. A wire without edges leaves s as it was constructed.
    if (edges.num_entry() > 0) GetEdgeEndPoints(QVEdge(edges[0]), &s, &e);
    return s;
}


}  // namespace

TEST(WallDraft, UniformAndNonUniformDrafts) {
    const paramtest::BlindPocketPart drafted = paramtest::MakeDraftedPocket(5.0);
    ASSERT_NE(drafted.body, 0);
    CMfgMillingFeatureParameterizer p;

    // Measured along the pocket's own axis, all walls lean by the same 5 degrees, so one angle on
    // the feature is enough and no entry per wall is made.
    CMfgPocketFeature uniform;
    FillDraftedPocket(uniform, drafted, QVUnitVector(0, 1, 0), 1);
    ASSERT_EQ(p.ComputeWallDraft(&uniform), 1);
    EXPECT_EQ(uniform.GetDraftType(), 1);
    EXPECT_NEAR(std::fabs(uniform.GetDraftAngle()), 5.0 * kDraftTestDegree, 1e-6);
    EXPECT_TRUE(Entries(uniform).empty());

    // A blind pocket measured along a direction 10 degrees off its axis: each wall its own draft.
    const double a = 10.0 * kDraftTestDegree;
    CMfgPocketFeature tilted;
    // The vector (sin 10, cos 10, 0), about (0.174, 0.985, 0), already has unit length. Seen along
    // it the walls no longer agree: one that leans 5 degrees in the plane of the tilt measures 15
    // on one side and 5 the other way on the opposite side.
    FillDraftedPocket(tilted, drafted, QVUnitVector(std::sin(a), std::cos(a), 0), 1);
    ASSERT_EQ(p.ComputeWallDraft(&tilted), 1);
    // Type 0 is also the value set beforehand, so it is the four entries below that show the walls
    // were measured one by one.
    EXPECT_EQ(tilted.GetDraftType(), 0);
    const std::vector<CMfgDraftEntry*> entries = Entries(tilted);
    ASSERT_EQ(entries.size(), 4u);
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i]->face, drafted.walls[i]);
        EXPECT_EQ(entries[i]->measured, 1);
    }
    // Adds two differences because a single pair of walls may agree by symmetry; it is enough that
    // wall 0 differs from one of the other two by more than 0.001 radians.
    EXPECT_GT(std::fabs(entries[0]->angle - entries[1]->angle) + std::fabs(entries[0]->angle - entries[2]->angle),
              1e-3);
    // The direction of the blind pocket stays.
    double d[3] = {0, 0, 0};
    // The x component would drop to 0 if the axis were straightened, as happens for the through
    // feature in the next test.
    tilted.GetDirection(d);
    EXPECT_NEAR(d[0], std::sin(a), 1e-9);
}

TEST(WallDraft, AThroughFeatureFindsTheAxisItsWallsTaperAbout) {
    const paramtest::BlindPocketPart drafted = paramtest::MakeDraftedPocket(5.0);
    ASSERT_NE(drafted.body, 0);
    const double a = 10.0 * kDraftTestDegree;
    CMfgPocketFeature f;
    // The same walls and the same tilted direction as for the blind pocket above; only end type 3
    // differs, and it lets the direction be replaced.
    FillDraftedPocket(f, drafted, QVUnitVector(std::sin(a), std::cos(a), 0), 3);
    CMfgMillingFeatureParameterizer p;
    ASSERT_EQ(p.ComputeWallDraft(&f), 1);
    double d[3] = {0, 0, 0};
    f.GetDirection(d);
    // The tilted direction had a y component of about 0.985, so a value within 1e-6 of 1 shows
    // that the axis was really found again. Its sign is left open.
    EXPECT_NEAR(std::fabs(d[1]), 1.0, 1e-6);
    EXPECT_NEAR(f.GetMaxDepth(), 4.0, 1e-6);
    // About the axis found, the walls agree once more, so the draft is uniform, where the blind
    // pocket kept type 0 and an entry for each wall.
    EXPECT_EQ(f.GetDraftType(), 1);
    EXPECT_NEAR(std::fabs(f.GetDraftAngle()), 5.0 * kDraftTestDegree, 1e-6);
}

TEST(WallDraft, NoDraftForCAxisFeaturesOrWithoutDirection) {
    const paramtest::BlindPocketPart drafted = paramtest::MakeDraftedPocket(5.0);
    ASSERT_NE(drafted.body, 0);
    CMfgMillingFeatureParameterizer p;
    CMfgCAxisFeature caxis(2);
    // The same faces and direction give a uniform draft on a pocket, so the 0 returned here comes
    // from the class of the feature alone.
    FillDraftedPocket(caxis, drafted, QVUnitVector(0, 1, 0), 1);
    // An arbitrary mark: finding it unchanged afterwards shows that the refusal wrote no angle.
    caxis.SetDraftAngle(0.25);
    EXPECT_EQ(p.ComputeWallDraft(&caxis), 0);
    EXPECT_EQ(caxis.GetDraftAngle(), 0.25);
    EXPECT_EQ(caxis.GetDraftType(), 0);
    CMfgPocketFeature none;
    FillDraftedPocket(none, drafted, QVUnitVector(), 1);
    EXPECT_EQ(p.ComputeWallDraft(&none), 0);
    EXPECT_EQ(p.ComputeWallDraft(nullptr), 0);
}

TEST(SweepSubType, ASlotAlongAnArcGetsSubTypeOneAndAPathAlongTheArc) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "NURBS copy" : "analytic");
        const paramtest::OcctPocket part = paramtest::MakeArcSlot(nurbs);
        ASSERT_NE(part.body, 0);
        ASSERT_EQ(part.ends.size(), 2u);
        // Pass 0 runs the two steps one after the other, sub-type first, and pass 1 the combined
        // call. Both must lead to the same results.
        for (int pass = 0; pass < 2; ++pass) {
            for (bool pocket : {false, true}) {
                // Built anew on each turn, so no sub-type, axis or path carries over from the pass
                // before.
                CMfgSlotFeature slot;
                CMfgPocketFeature pocketFeature;
                CMfgMillingFeature& f = pocket ? static_cast<CMfgMillingFeature&>(pocketFeature) : slot;
                const double axis[3] = {0, 0, -1};
                f.SetAxis(axis);
                f.SetExtrusion(0);
                // Neither 0 nor 1, the values the computation gives in these tests, so a sub-type
                // that was left alone can be told from one that was set.
                f.SetSubType(4);
                // The slot's U-shaped section: inner wall, floor, outer wall.
                f.SetCSFs(DraftTestList({part.walls[0], part.floors[0], part.walls[1]}));
                f.SetFaceIds6(DraftTestList({part.ends[1]}));
                CMfgMillingFeatureParameterizer p;
                if (pass == 0) {
                    p.ComputeSweepSubType(&f);
                    p.ComputeSweepPath(&f);
                } else {
                    p.ComputeSubTypeAndSweepPath(&f);
                }
                // A pocket swept along an arc keeps its sub-type; a slot's becomes 1 with a null axis.
                EXPECT_EQ(f.GetSubType(), pocket ? 4 : 1) << "pass " << pass;
                // Filled with 9 so that a zero direction has to be written by the getter. The slot
                // must then show a null axis, while the pocket keeps its (0, 0, -1) and fails the
                // comparison with zero.
                double d[3] = {9, 9, 9};
                f.GetDirection(d);
                EXPECT_EQ(d[2] == 0.0 && d[0] == 0.0, !pocket) << "pass " << pass;
                ASSERT_NE(f.GetPathWireBody(), 0) << "pass " << pass;
                QVTagList edges;
                QVBody(f.GetPathWireBody()).GetAllEdges(edges);
                ASSERT_EQ(edges.num_entry(), 1);
                // Kind 1 is a circular curve, and it is expected from the NURBS copy as well: the
                // arc must be recognised there and not handed on as a free-form edge.
                EXPECT_EQ(GetEdgeCurveKind(QVEdge(edges[0])), 1);
                // The path starts at the end of the arc on the first FaceIds6 face.
                EXPECT_LT(QVFace(part.ends[1]).GetDistanceTo(PathStart(f)), 1e-6) << "pass " << pass;
                // The path is a body of its own in the kernel, deleted here after its last use so
                // that the wires of earlier turns do not pile up.
                QVBody(f.GetPathWireBody()).DeleteBody();
            }
        }
    }
}

TEST(SweepSubType, AnExtrusionGetsItsWallKindSubTypeAndAPath) {
    const paramtest::BlindPocketPart part = paramtest::MakeBlindPocket(false);
    CMfgPocketFeature f;
    const double axis[3] = {0, 1, 0};
    f.SetAxis(axis);
    f.SetExtrusion(1);
    f.SetSubType(4);
    f.SetCSFs(DraftTestList(part.walls));
    f.SetCEFs(DraftTestList({part.floor}));
    // The opening face serves as the starting face, which is why the path is expected to begin at
    // y = 0 and not at the floor.
    f.SetFaceIds6(DraftTestList({part.top}));
    CMfgMillingFeatureParameterizer p;
    p.ComputeSubTypeAndSweepPath(&f);
    // Extrusion 1 with straight walls turns the preset 4 into 0, even on a pocket, whereas a
    // pocket swept along an arc keeps its 4.
    EXPECT_EQ(f.GetSubType(), 0);
    ASSERT_NE(f.GetPathWireBody(), 0);
    // A corner edge along y, from the opening at y = 0.
    EXPECT_NEAR(PathStart(f).y(), 0.0, 1e-6);
    QVBody(f.GetPathWireBody()).DeleteBody();
}

TEST(SweepSubType, WithoutAGuideNothingChanges) {
    // A cone is no sweep: no guide edge. A round post's cylinder is a sweep whose only edges are its
    // two rims, neither of which runs along it: the search succeeds without an edge. Either way the
    // sub-type stays and no path is made; on the solid posts no missing entity is asked about (the
    // cone is a lone sheet face, whose open edges have no face across for the search to ask about).
    const int cone = miltest::MakeConeTwin(2.0, 3.0, 2.0);
    ASSERT_NE(cone, 0);
    const paramtest::BlindPocketPart part = paramtest::MakeBlindPocket(false);
    const paramtest::OcctPocket post = paramtest::MakeRoundPost(false);
    const paramtest::OcctPocket postCopy = paramtest::MakeRoundPost(true);
    const struct {
        const char* what;
        int wall, end;
        bool solid;
    } cases[] = {{"cone", cone, part.top, false},
                 {"round post", post.walls.empty() ? 0 : post.walls[0], post.top, true},
                 {"round post, B-surface copy", postCopy.walls.empty() ? 0 : postCopy.walls[0], postCopy.top, true}};
    CMfgMillingFeatureParameterizer p;
    for (const auto& c : cases) {
        // An empty wall list was turned into face 0 in the table, so a part that failed to build
        // stops here instead of being indexed out of range.
        ASSERT_NE(c.wall, 0) << c.what;
        for (int pass = 0; pass < 2; ++pass) {
            CMfgSlotFeature f;
            f.SetExtrusion(0);
            f.SetSubType(4);
            f.SetCSFs(DraftTestList({c.wall}));
            f.SetFaceIds6(DraftTestList({c.end}));
            std::vector<std::string> failures;
            {
                // Lives in a block of its own, so it covers just the calls under test. The
                // messages are copied out before the block ends and the log is gone.
                const FailureLog log;
                if (pass == 0) {
                    p.ComputeSweepSubType(&f);
                    p.ComputeSweepPath(&f);
                } else {
                    p.ComputeSubTypeAndSweepPath(&f);
                }
                failures = log.Messages();
            }
            EXPECT_EQ(f.GetSubType(), 4) << c.what << ", pass " << pass;
            EXPECT_EQ(f.GetPathWireBody(), 0) << c.what << ", pass " << pass;
            if (c.solid) {
                // The message is put together only when the check fails, and then the list has at
                // least one entry, so front() is valid.
                EXPECT_TRUE(failures.empty()) << c.what << ", pass " << pass << ": " << failures.front();
            }
        }
    }
}

TEST(SweepSubType, AThroughSlotIsAStraightExtrusionSweptAlongItsLength) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "NURBS copy" : "analytic");
        const paramtest::OcctPocket part = paramtest::MakeThroughSlotPart(nurbs);
        ASSERT_EQ(part.walls.size(), 2u);
        ASSERT_EQ(part.floors.size(), 1u);
        ASSERT_EQ(part.ends.size(), 2u);
        CMfgSlotFeature f;
        const double axis[3] = {0, 0, -1};
        f.SetAxis(axis);
        f.SetEndType(3);
        f.SetVolumeType(1);
        f.SetSubType(4);
        f.SetCSFs(DraftTestList(part.walls));
        f.SetCEFs(DraftTestList(part.floors));
        f.SetFaceIds6(DraftTestList({part.ends[0]}));
        CMfgMillingFeatureParameterizer p;
        // The extrusion flag is not preset here, unlike in the tests above. The steps run in
        // sequence on one feature: wall draft, then machining type, which must set the extrusion
        // to 1, then sub-type and path.
        ASSERT_EQ(p.ComputeWallDraft(&f), 1);
        // Upright walls count as a uniform draft of angle 0, not as a feature without a draft.
        EXPECT_EQ(f.GetDraftType(), 1);
        EXPECT_NEAR(f.GetDraftAngle(), 0.0, 1e-6);
        p.ComputeMachiningType(&f);
        EXPECT_EQ(f.GetExtrusion(), 1);
        p.ComputeSubTypeAndSweepPath(&f);
        EXPECT_EQ(f.GetSubType(), 0);
        ASSERT_NE(f.GetPathWireBody(), 0);
        QVTagList edges;
        QVBody(f.GetPathWireBody()).GetAllEdges(edges);
        ASSERT_EQ(edges.num_entry(), 1);
        QVPosition s, e;
        ASSERT_EQ(GetEdgeEndPoints(QVEdge(edges[0]), &s, &e), 2);
        // The slot is 30 long in y while its axis is z, so the path has to follow the length of
        // the slot and not its depth. The direction of travel is settled by the next check, which
        // wants the start on the chosen end face.
        EXPECT_NEAR(std::fabs(e.y() - s.y()), 30.0, 1e-6);
        EXPECT_LT(QVFace(part.ends[0]).GetDistanceTo(s), 1e-6);
        QVBody(f.GetPathWireBody()).DeleteBody();
    }
}
