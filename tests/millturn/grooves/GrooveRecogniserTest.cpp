// The groove recognizer over whole turned parts: the part is framed on its axis, cut to its half
// section, profiled, cut into candidate chains and matched against the built-in groove templates.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GrooveFixtures.h"
#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "geometry/QVTransf.h"
#include "containers/AQVLinList.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/AaqvFeature.h"
#include "millturn/grooves/AaqvGrooveTemplates.h"
#include "millturn/grooves/TqvEdgeElement.h"
#include "millturn/grooves/recognizer/AaqvGrooveRecogniser.h"
#include "turning/callback/AqvTurnCallback.h"

namespace {

using namespace groovetest;

constexpr double kSizeTol = 1e-9;

int LibraryCallback(int request, void* argument) {
    if (request >= 0 && request <= 5) return aaqv::aqv_groove_template_library(request, static_cast<AQV_Lin_List*>(argument));
    return 1;
}

struct FoundGroove {
    std::string name;
    double width, bottomWidth, minDepth, maxDepth, bottomRadius;
    int side;
    int reference;
};

// The grooves that the recognizer accepts on the part turned about X, in the order found.
// Replies 0 to the first groove report when set: the run is cancelled there.
int g_cancelAtGroove = 0;
int g_matchAnswer = -1;

int CancellingCallback(int request, void* argument) {
    if (request == 12) return g_cancelAtGroove ? 0 : 1;
    return LibraryCallback(request, argument);
}

std::vector<FoundGroove> RecognizeGrooves(int body, int* profiled = nullptr, const QVPosition& origin = QVPosition(),
                                          const QVUnitVector& axis = QVUnitVector(1, 0, 0),
                                          void (*configure)(AaqvGrooveOptions&) = nullptr) {
    std::vector<FoundGroove> found;
    TurnCallbackScope scope(CancellingCallback);
    {
        AaqvGrooveRecogniser recogniser{QVBody(body)};
        if (configure) configure(recogniser.Options());
        const int framed = recogniser.SetupFrameFromAxis(origin, axis, QVUnitVector(0, 0, 1));
        const int built = framed && recogniser.BuildProfile() && recogniser.ApplyProfileOptions();
        if (profiled) *profiled = built;
        if (!built) return found;
        AQV_Lin_List candidates, accepted;
        EXPECT_EQ(recogniser.BuildCandidates(candidates), 1);
        g_matchAnswer = recogniser.MatchGrooves(candidates, accepted);
        recogniser.FinishFeatures(accepted);
        for (int i = 0; i < accepted.num_entry(); ++i) {
            auto* g = static_cast<AaqvFeature*>(accepted[i]);
            found.push_back({g->GetName(), g->GetWidth(), g->GetBottomWidth(), g->GetMinDepth(), g->GetMaxDepth(),
                             g->GetBottomRadius(), g->GetSubType(), g->GetReferenceIndex()});
            EXPECT_GT(g->GetElementCount(), 0) << g->GetName();
            delete g;
        }
        for (int i = 0; i < candidates.num_entry(); ++i) delete static_cast<AaqvFeature*>(candidates[i]);
    }
    return found;
}

struct RecognizedGroove {
    const char* what;
    std::vector<ProfileCorner> (*corners)();
    const char* name;
    int side;
    double width, bottomWidth, minDepth, maxDepth, bottomRadius;
    // At a shoulder the groove is measured from its higher wall; elsewhere the index stays open.
    int reference;
};

class GrooveRecogniserRun : public ::testing::TestWithParam<bool> {};

TEST_P(GrooveRecogniserRun, FindsEachGrooveOnceWithItsTemplateAndSizes) {
    const bool bsurface = GetParam();
    const std::vector<RecognizedGroove> cases = {
        {"O-ring groove", ORingGrooveShaft, "OD Square Groove", 0, 0.0036, 0.0036, 0.0015, 0.0015, 0.0085, -1},
        {"retaining-ring groove", RetainingRingGrooveShaft, "OD Square Groove", 0, 0.0012, 0.0012, 0.0006, 0.0006,
         0.0074, -1},
        {"undercut at a shoulder", UndercutShaft, "OD Square Groove", 0, 0.0025, 0.0025, 0.0008, 0.0028, 0.0092, 0},
        {"face groove", FaceGrooveShaft, "RF Square Groove", 2, 0.002, 0.002, 0.004, 0.004, -1.0, -1},
        // Corner fillets leave the groove square: its width between the walls, its bottom width
        // between the fillets.
        {"filleted groove", FilletedGrooveShaft, "OD Square Groove", 0, 0.004, 0.003, 0.0015, 0.0015, 0.0085, -1},
        {"finely filleted groove", FinelyFilletedGrooveShaft, "OD Square Groove", 0, 0.004, 0.0036, 0.0015, 0.0015,
         0.0085, -1},
        {"bore groove", BoreGrooveBushing, "ID Square Groove", 5, 0.005, 0.005, 0.0015, 0.0015, 0.0065, -1},
    };
    for (const RecognizedGroove& c : cases) {
        const int body = MakeTurnedSolid(c.corners(), bsurface);
        ASSERT_NE(body, 0) << c.what;
        int profiled = 0;
        const std::vector<FoundGroove> found = RecognizeGrooves(body, &profiled);
        EXPECT_EQ(profiled, 1) << c.what;
        ASSERT_EQ(found.size(), 1u) << c.what;
        EXPECT_EQ(found[0].name, c.name) << c.what;
        EXPECT_EQ(found[0].side, c.side) << c.what;
        EXPECT_NEAR(found[0].width, c.width, kSizeTol) << c.what;
        EXPECT_NEAR(found[0].bottomWidth, c.bottomWidth, kSizeTol) << c.what;
        EXPECT_NEAR(found[0].minDepth, c.minDepth, kSizeTol) << c.what;
        EXPECT_NEAR(found[0].maxDepth, c.maxDepth, kSizeTol) << c.what;
        EXPECT_NEAR(found[0].bottomRadius, c.bottomRadius, kSizeTol) << c.what;
        EXPECT_EQ(found[0].reference, c.reference) << c.what;
        QVBody(body).DeleteBody();
    }
}

TEST_P(GrooveRecogniserRun, APlainSteppedShaftHasNoGroove) {
    const int body = MakeTurnedSolid(
        {{0, 0}, {0.04, 0}, {0.04, 0.008}, {0.025, 0.008}, {0.025, 0.012}, {0.01, 0.012}, {0.01, 0.010}, {0, 0.010}},
        GetParam());
    ASSERT_NE(body, 0);
    int profiled = 0;
    EXPECT_TRUE(RecognizeGrooves(body, &profiled).empty());
    EXPECT_EQ(profiled, 1);
    QVBody(body).DeleteBody();
}

// A stepped groove: a narrow groove sunk into the floor of a wider one. Committing the inner groove
// fills it in the stock and splices the profile across its mouth, so the outer groove's floor runs
// straight again and the outer groove is found as well, each with its own sizes.
TEST_P(GrooveRecogniserRun, AFilledInnerGrooveLeavesTheOuterGrooveOfAStep) {
    struct Step {
        double outerLeft, outerRight, outerFloor, innerLeft, innerRight, innerFloor;
    };
    const std::vector<Step> steps = {
        {0.015, 0.025, 0.008, 0.018, 0.022, 0.006},
        {0.012, 0.030, 0.0085, 0.0135, 0.016, 0.0075},
    };
    for (const Step& st : steps) {
        const int body = MakeTurnedSolid({{0, 0},
                                          {0.04, 0},
                                          {0.04, 0.010},
                                          {st.outerRight, 0.010},
                                          {st.outerRight, st.outerFloor},
                                          {st.innerRight, st.outerFloor},
                                          {st.innerRight, st.innerFloor},
                                          {st.innerLeft, st.innerFloor},
                                          {st.innerLeft, st.outerFloor},
                                          {st.outerLeft, st.outerFloor},
                                          {st.outerLeft, 0.010},
                                          {0, 0.010}},
                                         GetParam());
        ASSERT_NE(body, 0);
        const std::vector<FoundGroove> found = RecognizeGrooves(body);
        ASSERT_EQ(found.size(), 2u);
        const double innerWidth = st.innerRight - st.innerLeft, outerWidth = st.outerRight - st.outerLeft;
        int inner = -1, outer = -1;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(found[i].name, "OD Square Groove");
            if (std::fabs(found[i].width - innerWidth) < kSizeTol) inner = i;
            if (std::fabs(found[i].width - outerWidth) < kSizeTol) outer = i;
        }
        ASSERT_GE(inner, 0);
        ASSERT_GE(outer, 0);
        EXPECT_NEAR(found[inner].minDepth, st.outerFloor - st.innerFloor, kSizeTol);
        EXPECT_NEAR(found[inner].bottomRadius, st.innerFloor, kSizeTol);
        EXPECT_NEAR(found[outer].minDepth, 0.010 - st.outerFloor, kSizeTol);
        // On B-surfaces the kernel cannot heal the inner groove's opening; the filling united in its
        // place leaves the outer floor in three faces, and the outer groove is measured on the first.
        if (!GetParam()) {
            EXPECT_NEAR(found[outer].bottomWidth, outerWidth, kSizeTol);
        }
        EXPECT_NEAR(found[outer].bottomRadius, st.outerFloor, kSizeTol);
        QVBody(body).DeleteBody();
    }
}

// Settings and the turn callback decide what is kept: two grooves on one shaft are both found, a
// width limit below a groove's width drops it, a V groove is found with its angle when V grooves
// are asked for, and a cancelled run keeps the groove it had accepted and answers 0.
TEST_P(GrooveRecogniserRun, SettingsAndCancellationDecideWhatIsKept) {
    const std::vector<ProfileCorner> twoGrooves = {{0, 0},          {0.05, 0},        {0.05, 0.010},  {0.040, 0.010},
                                                   {0.040, 0.008},  {0.036, 0.008},   {0.036, 0.010}, {0.020, 0.010},
                                                   {0.020, 0.0085}, {0.0164, 0.0085}, {0.0164, 0.010}, {0, 0.010}};
    const std::vector<ProfileCorner> vGroove = {{0, 0},         {0.04, 0},       {0.04, 0.010},
                                                {0.021, 0.010}, {0.020, 0.008},  {0.019, 0.010}, {0, 0.010}};
    const std::vector<ProfileCorner> wideV = {{0, 0},         {0.04, 0},       {0.04, 0.010},
                                              {0.022, 0.010}, {0.020, 0.008},  {0.018, 0.010}, {0, 0.010}};
    struct Case {
        const char* what;
        const std::vector<ProfileCorner>* corners;
        void (*configure)(AaqvGrooveOptions&);
        int cancel;
        std::vector<std::string> names;
        std::vector<double> widths;
        int answer;
    };
    const Case cases[] = {
        {"two grooves", &twoGrooves, nullptr, 0, {"OD Square Groove", "OD Square Groove"}, {0.004, 0.0036}, 1},
        // The generic pass takes up the wider groove: its side is undecided while matching, so only
        // the general limit applies to it.
        {"OD width limit between the grooves", &twoGrooves,
         [](AaqvGrooveOptions& o) {
             o.odWidthLimitOn = 1;
             o.odWidthLimit = 0.0037;
         },
         0, {"OD Square Groove", "Generic Groove"}, {0.0036, 0.004}, 1},
        {"OD width limit between the grooves, no generic pass", &twoGrooves,
         [](AaqvGrooveOptions& o) {
             o.odWidthLimitOn = 1;
             o.odWidthLimit = 0.0037;
             o.genericPass = 0;
         },
         0, {"OD Square Groove"}, {0.0036}, 1},
        {"general width limit under both", &twoGrooves,
         [](AaqvGrooveOptions& o) {
             o.widthLimitOn = 1;
             o.widthLimit = 0.003;
         },
         0, {}, {}, 1},
        {"cancelled at the first groove", &twoGrooves, nullptr, 1, {"OD Square Groove"}, {0.004}, 0},
        {"V groove of 53 degrees", &vGroove, [](AaqvGrooveOptions& o) { o.vGrooves = 1; }, 0, {"OD V Groove"}, {0.002}, 1},
        {"V groove of 90 degrees, over the largest V angle", &wideV, [](AaqvGrooveOptions& o) { o.vGrooves = 1; }, 0,
         {}, {}, 1},
    };
    for (const Case& c : cases) {
        const int body = MakeTurnedSolid(*c.corners, GetParam());
        ASSERT_NE(body, 0) << c.what;
        g_cancelAtGroove = c.cancel;
        const std::vector<FoundGroove> found = RecognizeGrooves(body, nullptr, QVPosition(), QVUnitVector(1, 0, 0), c.configure);
        g_cancelAtGroove = 0;
        EXPECT_EQ(g_matchAnswer, c.answer) << c.what;
        ASSERT_EQ(found.size(), c.names.size()) << c.what;
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].name, c.names[i]) << c.what;
            EXPECT_NEAR(found[i].width, c.widths[i], kSizeTol) << c.what;
        }
        QVBody(body).DeleteBody();
    }
}

// The part placed on other axes (along Z, where the reference direction is the axis itself, and an
// oblique one off the origin) gives the same groove: the frame brings every axis onto X.
TEST_P(GrooveRecogniserRun, TheFrameBringsAnyAxisOntoX) {
    struct Placement {
        QVPosition origin;
        QVUnitVector axis;
    };
    const Placement placements[] = {{QVPosition(0, 0, 0), QVUnitVector(0, 0, 1)},
                                    {QVPosition(0.1, -0.2, 0.05), normalise(QVVector(1, 2, -2))},
                                    {QVPosition(0, 0, 0), QVUnitVector(-1, 0, 0)}};
    for (const Placement& p : placements) {
        const int body = MakeTurnedSolid(ORingGrooveShaft(), GetParam());
        ASSERT_NE(body, 0);
        // The rotation that takes X onto the axis, then the shift to the origin.
        const QVVector x(1, 0, 0), a(p.axis.x(), p.axis.y(), p.axis.z());
        const QVVector turn = x * a;
        const double angle = turn.len() > 1e-12 ? std::atan2(turn.len(), x % a) : (x % a < 0.0 ? 3.14159265358979323846 : 0.0);
        const QVVector about = turn.len() > 1e-12 ? turn : QVVector(0, 0, 1);
        // Whichever sense of the rotation takes X onto the axis.
        QVTransf placement = GetRotateTransf(angle, about);
        if (((x * placement) - a).len() > 1e-9) placement = GetRotateTransf(-angle, about);
        ASSERT_LT(((x * placement) - a).len(), 1e-9);
        placement *= GetTranslateTransf(p.origin - QVPosition(0, 0, 0));
        QVBody(body).Transform(placement);
        const std::vector<FoundGroove> found = RecognizeGrooves(body, nullptr, p.origin, p.axis);
        ASSERT_EQ(found.size(), 1u) << a.x() << " " << a.y() << " " << a.z();
        EXPECT_EQ(found[0].name, "OD Square Groove");
        EXPECT_NEAR(found[0].width, 0.0036, kSizeTol);
        EXPECT_NEAR(found[0].maxDepth, 0.0015, kSizeTol);
        QVBody(body).DeleteBody();
    }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, GrooveRecogniserRun, ::testing::Values(false, true));

}  // namespace

namespace {

// A groove whose mouth points lie on another groove's bottom edge is contained by it and takes it
// as its parent; no groove contains itself, and a groove without a bottom contains none.
TEST(GrooveNesting, AGrooveOnAnotherOnesBottomTakesItAsParent) {
    auto part = MakeProfilePart(ORingGrooveShaft());
    ASSERT_TRUE(part->profile);
    AaqvVertex* mouth = VertexAt(*part->profile, 0.0196, 0.010);
    AaqvVertex* floor = VertexAt(*part->profile, 0.0196, 0.0085);
    ASSERT_TRUE(mouth && floor);
    auto outer = MakeGrooveRecord("OD Square Groove", mouth, 3);
    auto inner = MakeGrooveRecord("Generic Groove", floor, 1);
    auto wall = MakeGrooveRecord("Generic Groove", mouth, 1);
    ASSERT_EQ(outer->GetBottomIndex(), 1);
    AQV_Lin_List all;
    all.push(outer.get());
    all.push(inner.get());
    all.push(wall.get());
    AQV_Lin_List containers;
    AaqvGrooveRecogniser::FindContainingGrooves(inner.get(), all, containers);
    ASSERT_EQ(containers.num_entry(), 1);
    EXPECT_EQ(containers[0], outer.get());
    AQV_Lin_List ofWall;
    AaqvGrooveRecogniser::FindContainingGrooves(wall.get(), all, ofWall);
    EXPECT_EQ(ofWall.num_entry(), 0);

    AaqvGrooveRecogniser recogniser{QVBody()};
    recogniser.ResolveGrooveNesting(all);
    EXPECT_EQ(inner->GetPartner(), outer.get());
    EXPECT_EQ(wall->GetPartner(), nullptr);
}

}  // namespace
