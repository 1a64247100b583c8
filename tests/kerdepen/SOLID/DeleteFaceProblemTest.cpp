// The face-deletion solver on parts with one feature each (analytic and B-surface copies): the
// feature's faces go, every opening is closed by the surfaces around it, the body stays sound and
// comes out exactly as large as the part made without the feature, with the faces that closing the
// openings gives, and the feature's own solid is sewn from the removed and the closing faces. A
// removal that cannot close the body fails and leaves it exactly as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "../../MIL/para/MDL/MilFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "SolidFixtures.h"
#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "kerdepen/SOLID/QVDeleteFaceProblem.h"
#include "pk/api/pk_part_report.h"
#include "pk/api/pk_types.h"

namespace solidtest {
namespace {




int BodiesSince(int from) {
    int n = 0;
    for (const auto& [tag, cls] : miltest::LiveEntitiesSince(from))
        if (cls == PK_CLASS_body) ++n;
    return n;
}

struct Case {
    Feature feature;
    bool bsurface;
    int oppositeFaceSteps = 0;  // steps that grow faces to a point on an opposite face
};

class FeatureRemoval : public ::testing::TestWithParam<Case> {};

TEST_P(FeatureRemoval, ClosesTheBodyAndSewsTheFeatureSolid) {
    const FeaturePart part = MakeFeaturePart(GetParam().feature, GetParam().bsurface);
    ASSERT_NE(part.body, 0);
    ASSERT_NE(part.base, 0);
    ASSERT_FALSE(part.feature.empty());
    SCOPED_TRACE(part.name);
    const double before = VolumeOf(part.body);
    const double expected = VolumeOf(part.base);
    const int expectedFaces = static_cast<int>(FaceSet(part.base).size());
    ASSERT_GT(before, 0.0);

    QVDeleteFaceInput input;
    input.faces = part.feature;
    input.kind = 2;
    QVDeleteFaceProblem problem;
    QVBody solid;
    const int from = miltest::NextTag();
    ASSERT_EQ(problem.Solve(QVBody(part.body), &input, QVDeleteFaceOptions(), solid), 1);
    // Nothing made on the way is left over: the feature solid is the one new body, and no new
    // geometry is left without an owner.
    EXPECT_EQ(BodiesSince(from), 1);
    EXPECT_EQ(kivu::pk::DeleteOrphansFrom(from), 0);
    EXPECT_TRUE(IsValid(part.body));
    EXPECT_NEAR(VolumeOf(part.body), expected, 1e-9 * expected);
    EXPECT_EQ(static_cast<int>(FaceSet(part.body).size()), expectedFaces);
    // Every hole goes by the loop-hole problem; the step's two faces grow towards the side face
    // they meet, once from each of the two edges along the step's top.
    EXPECT_EQ(problem.GetHolesClosedByFallback(), 0);
    EXPECT_GE(problem.GetHolesClosedByProblem(), 1);
    EXPECT_EQ(problem.GetOppositeFaceSteps(), GetParam().oppositeFaceSteps);
    ASSERT_NE(solid.GetTag(), 0);
    EXPECT_TRUE(IsValid(solid.GetTag()));
    EXPECT_FALSE(solid.IsSheet());
    const double feature = std::fabs(expected - before);
    // The sewn solid of a B-surface copy meets its closing faces along approximated intersection
    // curves (within the sewing gap), which its mass properties feel.
    EXPECT_NEAR(VolumeOf(solid.GetTag()), feature, GetParam().bsurface ? 1e-6 * feature : 1e-9 * expected);
    solid.DeleteBody();
    QVBody(part.body).DeleteBody();
    QVBody(part.base).DeleteBody();
}

INSTANTIATE_TEST_SUITE_P(Features, FeatureRemoval,
                         ::testing::Values(Case{Feature::BlindPocket, false}, Case{Feature::BlindPocket, true},
                                           Case{Feature::ThroughSlot, false}, Case{Feature::ThroughSlot, true},
                                           Case{Feature::Boss, false}, Case{Feature::Boss, true},
                                           Case{Feature::FilletedPocket, false}, Case{Feature::FilletedPocket, true},
                                           Case{Feature::Step, false, 2}, Case{Feature::Step, true, 2},
                                           Case{Feature::HoleThroughFillet, false},
                                           Case{Feature::HoleThroughFillet, true}));

// Openings whose closing needs a surface to grow along a curve: a boss footprint inside the bar's
// cylindrical face is capped by that face's surface; the end faces of a slot through a cylindrical
// crown grow up along the arcs where they meet the crown (the crown's seam faces of the fused part
// without the slot close as one face each). The B-surface copy of the crown, whose arcs the
// kernel only approximates, fails and leaves the body as it was, and so does a rounding ring whose
// removal would cut the boss off the plate.
struct CurvedCase {
    CurvedOpening kind;
    bool bsurface;
    int solved;
    int faces = -1;  // the face count of the solved body; -1: that of the part made without the opening
};

class CurvedContinuation : public ::testing::TestWithParam<CurvedCase> {};

TEST_P(CurvedContinuation, ClosesExactlyOrRollsBack) {
    const FeaturePart part = MakeCurvedOpening(GetParam().kind, GetParam().bsurface);
    ASSERT_NE(part.body, 0);
    ASSERT_NE(part.base, 0);
    ASSERT_FALSE(part.feature.empty());
    SCOPED_TRACE(part.name);
    const double before = VolumeOf(part.body);
    const std::set<int> facesBefore = FaceSet(part.body);
    QVDeleteFaceInput input;
    input.faces = part.feature;
    input.kind = 2;
    QVDeleteFaceOptions options;
    options.verifyResult = 0;
    QVDeleteFaceProblem problem;
    QVBody solid;
    const int from = miltest::NextTag();
    EXPECT_EQ(problem.Solve(QVBody(part.body), &input, options, solid), GetParam().solved);
    EXPECT_TRUE(IsValid(part.body));
    if (GetParam().solved) {
        const double expected = VolumeOf(part.base);
        EXPECT_NEAR(VolumeOf(part.body), expected, (GetParam().bsurface ? 1e-6 : 1e-9) * expected);
        EXPECT_EQ(static_cast<int>(FaceSet(part.body).size()),
                  GetParam().faces >= 0 ? GetParam().faces : static_cast<int>(FaceSet(part.base).size()));
    } else {
        EXPECT_EQ(VolumeOf(part.body), before);
        EXPECT_EQ(FaceSet(part.body), facesBefore);
        EXPECT_EQ(BodiesSince(from), 0);
    }
    if (solid.GetTag()) solid.DeleteBody();
    QVBody(part.body).DeleteBody();
    QVBody(part.base).DeleteBody();
}

INSTANTIATE_TEST_SUITE_P(Openings, CurvedContinuation,
                         ::testing::Values(CurvedCase{CurvedOpening::RoundBossOnCylinder, false, 1},
                                           CurvedCase{CurvedOpening::RoundBossOnCylinder, true, 1},
                                           CurvedCase{CurvedOpening::PocketAcrossCylinder, false, 1, 8},
                                           CurvedCase{CurvedOpening::PocketAcrossCylinder, true, 0},
                                           CurvedCase{CurvedOpening::FilletRing, false, 0},
                                           CurvedCase{CurvedOpening::FilletRing, true, 0}));

// With multipleSolutions on, each complete solution is offered to the application. The through
// slot is closed by two codefined steps (front, then back); an application that declines the
// first offer makes the back step fail, the front step dissolves its edges and, with no other
// opposite edge to try, the hole goes back to what it was and the surface-and-cut rules close it.
int g_offers = 0;
int g_declines = 0;
int CountingReply(int code, ...) {
    if (code != CodeOf(QVUTIL_EVENT_CATEGORY, "QV_SUPPRESSION_POST_SUPPRESS")) return 1;
    ++g_offers;
    return g_offers <= g_declines ? 0 : 1;
}

TEST(MultipleSolutions, DeclinedSolutionBacktracks) {
    for (int declines : {0, 1}) {
        SCOPED_TRACE(declines);
        const FeaturePart part = MakeFeaturePart(Feature::ThroughSlot, false);
        ASSERT_NE(part.body, 0);
        g_offers = 0;
        g_declines = declines;
        aqv_register_notifications(&CountingReply, nullptr);
        QVDeleteFaceInput input;
        input.faces = part.feature;
        QVDeleteFaceOptions options;
        options.multipleSolutions = 1;
        options.verifyResult = 0;
        QVDeleteFaceProblem problem;
        QVBody solid;
        const int solved = problem.Solve(QVBody(part.body), &input, options, solid);
        aqv_register_notifications(nullptr, nullptr);
        ASSERT_EQ(solved, 1);
        EXPECT_EQ(g_offers, 1);
        EXPECT_EQ(problem.GetOfferedSolutions(), 1);
        EXPECT_EQ(problem.GetBacktracks(), declines ? 1 : 0);
        EXPECT_EQ(problem.GetHolesClosedByProblem(), declines ? 0 : 1);
        EXPECT_EQ(problem.GetHolesClosedByFallback(), declines ? 1 : 0);
        EXPECT_TRUE(IsValid(part.body));
        EXPECT_NEAR(VolumeOf(part.body), VolumeOf(part.base), 1e-9 * VolumeOf(part.base));
        EXPECT_EQ(FaceSet(part.body).size(), FaceSet(part.base).size());
        if (solid.GetTag()) solid.DeleteBody();
        QVBody(part.body).DeleteBody();
        QVBody(part.base).DeleteBody();
    }
}

// The upper opening of a drill across the line where a fillet meets the top is cut along that line
// (beside the rim arc between the same two vertices) into a piece on the top and one on the fillet:
// the body comes out closed, sound and as large as without the drill.
TEST(FeatureRemovalAcrossFaces, CutBesideAnArc) {
    const FeaturePart part = MakeHoleAcrossFilletEdge(false);
    ASSERT_NE(part.body, 0);
    ASSERT_EQ(part.feature.size(), 1u);
    QVDeleteFaceInput input;
    input.faces = part.feature;
    QVDeleteFaceOptions options;
    options.verifyResult = 0;
    QVDeleteFaceProblem problem;
    QVBody solid;
    ASSERT_EQ(problem.Solve(QVBody(part.body), &input, options, solid), 1);
    EXPECT_TRUE(IsValid(part.body));
    EXPECT_NEAR(VolumeOf(part.body), VolumeOf(part.base), 1e-9 * VolumeOf(part.base));
    if (solid.GetTag()) solid.DeleteBody();
    QVBody(part.body).DeleteBody();
    QVBody(part.base).DeleteBody();
}

// A removal that fails leaves the body with the same faces, volume and soundness, and nothing new
// in the session: the pre-check before anything is changed, the closing by the roll-back.
TEST(FeatureRemovalFailure, LeavesTheBodyAsItWas) {
    for (const FeaturePart& part : {MakeSplittingPart(), MakeFloorOnly(false), MakeFloorOnly(true)}) {
        SCOPED_TRACE(part.name);
        ASSERT_NE(part.body, 0);
        ASSERT_FALSE(part.feature.empty());
        const std::set<int> faces = FaceSet(part.body);
        const double volume = VolumeOf(part.body);
        const int from = miltest::NextTag();
        QVDeleteFaceInput input;
        input.faces = part.feature;
        input.kind = 2;
        QVDeleteFaceProblem problem;
        QVBody solid;
        EXPECT_EQ(problem.Solve(QVBody(part.body), &input, QVDeleteFaceOptions(), solid), 0);
        EXPECT_EQ(solid.GetTag(), 0);
        EXPECT_EQ(FaceSet(part.body), faces);
        EXPECT_NEAR(VolumeOf(part.body), volume, 1e-12 * volume);
        EXPECT_TRUE(IsValid(part.body));
        EXPECT_TRUE(miltest::LiveEntitiesSince(from).empty());
        QVBody(part.body).DeleteBody();
        QVBody(part.base).DeleteBody();
    }
}

TEST(FeatureRemovalFailure, NoInputChangesNothing) {
    const FeaturePart part = MakeFeaturePart(Feature::BlindPocket, false);
    const std::set<int> faces = FaceSet(part.body);
    QVDeleteFaceProblem problem;
    QVBody solid;
    EXPECT_EQ(problem.Solve(QVBody(part.body), nullptr, QVDeleteFaceOptions(), solid), 0);
    EXPECT_EQ(FaceSet(part.body), faces);
    QVBody(part.body).DeleteBody();
    QVBody(part.base).DeleteBody();
}

// Without makeFeatureSolid and verifyResult no sheet is made and the output stays null; with
// makeFeatureSolid off but verifyResult on the solid is sewn for the check and then deleted.
TEST(FeatureRemovalOptions, FeatureSolidOnlyOnRequest) {
    for (int verify : {0, 1}) {
        const FeaturePart part = MakeFeaturePart(Feature::BlindPocket, false);
        SCOPED_TRACE(verify);
        const int from = miltest::NextTag();
        QVDeleteFaceInput input;
        input.faces = part.feature;
        input.kind = 2;
        QVDeleteFaceOptions options;
        options.makeFeatureSolid = 0;
        options.verifyResult = verify;
        QVDeleteFaceProblem problem;
        QVBody solid;
        EXPECT_EQ(problem.Solve(QVBody(part.body), &input, options, solid), 1);
        EXPECT_EQ(solid.GetTag(), 0);
        EXPECT_EQ(BodiesSince(from), 0);
        EXPECT_TRUE(IsValid(part.body));
        EXPECT_NEAR(VolumeOf(part.body), VolumeOf(part.base), 1e-9 * VolumeOf(part.base));
        QVBody(part.body).DeleteBody();
        QVBody(part.base).DeleteBody();
    }
}

// With the closing faces checked for soundness, the cut-up closings of a step and a through slot
// still pass; without a final sheet check or clean-up the body is closed all the same (the closing
// faces then stay apart from their neighbours).
TEST(FeatureRemovalOptions, ChecksAndCleanUpOnRequest) {
    struct Case {
        Feature feature;
        int checkRubber, finish;
        bool merged;
    };
    for (const Case& c : {Case{Feature::Step, 1, 1, true}, Case{Feature::ThroughSlot, 1, 1, true},
                          Case{Feature::ThroughSlot, 0, 0, false}}) {
        const FeaturePart part = MakeFeaturePart(c.feature, false);
        SCOPED_TRACE(part.name);
        QVDeleteFaceInput input;
        input.faces = part.feature;
        QVDeleteFaceOptions options;
        options.checkRubberFaces = c.checkRubber;
        options.finishTopology = c.finish;
        options.verifyResult = 0;
        QVDeleteFaceProblem problem;
        QVBody solid;
        ASSERT_EQ(problem.Solve(QVBody(part.body), &input, options, solid), 1);
        EXPECT_TRUE(IsValid(part.body));
        EXPECT_NEAR(VolumeOf(part.body), VolumeOf(part.base), 1e-9 * VolumeOf(part.base));
        EXPECT_EQ(FaceSet(part.body).size() == FaceSet(part.base).size(), c.merged);
        if (solid.GetTag()) solid.DeleteBody();
        QVBody(part.body).DeleteBody();
        QVBody(part.base).DeleteBody();
    }
}

// The loop holes of the openings: a pocket's rim meets no kept edge (one edgeless external
// edge without coedge, the top face around it); a through slot's opening is met by the four kept
// edges where the top meets the ends, each between the faces it separates.
TEST(LoopHoles, DescribeTheOpenings) {
    struct Expect {
        Feature feature;
        size_t edges;
        bool edgeless;
    };
    for (const Expect& e : {Expect{Feature::BlindPocket, 1, true}, Expect{Feature::ThroughSlot, 4, false},
                            Expect{Feature::Step, 4, false}}) {
        const FeaturePart part = MakeFeaturePart(e.feature, false);
        SCOPED_TRACE(part.name);
        QVDeleteFaceProblem problem;
        std::vector<int> rubber;
        ASSERT_EQ(problem.DeleteFacesToRubber(QVBody(part.body), part.feature, rubber, 1), 1);
        ASSERT_EQ(rubber.size(), 1u);
        int ok = 0;
        std::unique_ptr<QVLoopHole> hole = problem.BuildLoopHole(QVFace(rubber.front()), ok);
        ASSERT_EQ(ok, 1);
        ASSERT_TRUE(hole);
        EXPECT_EQ(hole->face.GetTag(), rubber.front());
        ASSERT_EQ(hole->externalEdges.size(), e.edges);
        EXPECT_EQ(hole->externalFaces.size(), e.edges);
        EXPECT_EQ(hole->externalEdges.front()->coedge.GetTag() == 0, e.edgeless);
        for (size_t k = 0; k < e.edges; ++k) {
            const QVExternalEdge& edge = *hole->externalEdges[k];
            EXPECT_EQ(edge.rightFace, hole->externalEdges[(k + 1) % e.edges]->leftFace);
            EXPECT_EQ(edge.sameSurface, 0);
        }
        EXPECT_TRUE(hole->degenerateVertices.empty());
        EXPECT_EQ(problem.PrepareLoopHole(*hole), 1);
        EXPECT_EQ(hole->startEdge == nullptr, e.edgeless);
        QVBody(part.body).DeleteBody();
        QVBody(part.base).DeleteBody();
    }
}

TEST(ConnectivityPreCheck, KeptFacesMustHangTogether) {
    const FeaturePart sides = MakeSplittingPart();
    EXPECT_EQ(QVDeleteFaceProblem::FeatureFacesKeepBodyConnected(QVBody(sides.body), sides.feature), 0);
    const FeaturePart pocket = MakeFeaturePart(Feature::BlindPocket, false);
    EXPECT_EQ(QVDeleteFaceProblem::FeatureFacesKeepBodyConnected(QVBody(pocket.body), pocket.feature), 1);
    const std::set<int> faces = FaceSet(pocket.body);
    const std::vector<int> all(faces.begin(), faces.end());
    EXPECT_EQ(QVDeleteFaceProblem::FeatureFacesKeepBodyConnected(QVBody(pocket.body), all), 0);
    for (const FeaturePart& p : {sides, pocket}) {
        QVBody(p.body).DeleteBody();
        QVBody(p.base).DeleteBody();
    }
}

}  // namespace
}  // namespace solidtest
