// The turned profile as the groove recognizer prepares it on whole parts: edge breaks become
// chamfers and fillets, curved ends are split at the part's axial extremes, and convex arcs whose
// face bulges beyond them are split at their radial extreme. Each part is also run as a B-surface
// copy.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "GrooveFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "containers/AQVLinList.h"
#include "millturn/grooves/AaqvCflRecogniser.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/AaqvFeature.h"
#include "millturn/grooves/AaqvGrooveTemplates.h"
#include "millturn/grooves/recognizer/AaqvGrooveRecogniser.h"
#include "turning/callback/AqvTurnCallback.h"

namespace {

using namespace groovetest;

int PreparationLibrary(int request, void* argument) {
    if (request >= 0 && request <= 5)
        return aaqv::aqv_groove_template_library(request, static_cast<AQV_Lin_List*>(argument));
    return 1;
}

// A recognizer on the part turned about X, framed, profiled and prepared with its default options.
struct PreparedPart {
    explicit PreparedPart(const std::vector<ProfileCorner>& corners, bool bsurface)
        : body(MakeTurnedSolid(corners, bsurface)) {
        if (!body)
            return;
        recogniser = std::make_unique<AaqvGrooveRecogniser>(QVBody(body));
        prepared =
            recogniser->SetupFrameFromAxis(QVPosition(), QVUnitVector(1, 0, 0), QVUnitVector(0, 0, 1)) &&
            recogniser->BuildProfile() && recogniser->ApplyProfileOptions();
    }
    ~PreparedPart() {
        recogniser.reset();
        if (body)
            QVBody(body).DeleteBody();
    }
    AaqvProfile& Profile() const { return *recogniser->GetProfile(); }
    int body = 0;
    int prepared = 0;
    std::unique_ptr<AaqvGrooveRecogniser> recogniser;
};

template <class T> std::vector<T*> EntitiesOf(const AaqvProfile& profile) {
    std::vector<T*> found;
    for (int i = 0; i < profile.GetEntityCount(); ++i)
        if (auto* e = dynamic_cast<T*>(profile.GetEntity(i)))
            found.push_back(e);
    return found;
}

// The chain stays closed and alternates vertices and edges, each link answered by its neighbour.
void ExpectClosedChain(const AaqvProfile& profile) {
    const int n = profile.GetEntityCount();
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; ++i) {
        AaqvEntity* e = profile.GetEntity(i);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->IsKind(2), i % 2 == 0 ? 1 : 0) << i;
        EXPECT_EQ(e->next, profile.GetEntity((i + 1) % n)) << i;
        EXPECT_EQ(e->prev, profile.GetEntity((i + n - 1) % n)) << i;
    }
}

// A shaft with a 45-degree chamfer at each end of its outer diameter, a concave fillet at the foot
// of its shoulder and a convex fillet at the shoulder's top edge; a long taper on the smaller
// diameter is no chamfer.
std::vector<ProfileCorner> BlendedShaft() {
    const double h = std::numbers::sqrt2 / 2.0;
    return {{0, 0},          {0.04, 0},
            {0.04, 0.006},   {0.039, 0.007},
            {0.030, 0.007},  {0.026, 0.008},
            {0.021, 0.008},  {0.020, 0.009, true, 0.021 - 0.001 * h, 0.009 - 0.001 * h},
            {0.020, 0.0115}, {0.0195, 0.012, true, 0.0195 + 0.0005 * h, 0.0115 + 0.0005 * h},
            {0.001, 0.012},  {0, 0.011}};
}

class TurnedProfilePreparation : public ::testing::TestWithParam<bool> {};

TEST_P(TurnedProfilePreparation, EdgeBreaksBecomeChamfersAndFillets) {
    TurnCallbackScope scope(PreparationLibrary);
    PreparedPart part(BlendedShaft(), GetParam());
    ASSERT_EQ(part.prepared, 1);
    ExpectClosedChain(part.Profile());
    const std::vector<AaqvChamfer*> chamfers = EntitiesOf<AaqvChamfer>(part.Profile());
    const std::vector<AaqvFillet*> fillets = EntitiesOf<AaqvFillet>(part.Profile());
    ASSERT_EQ(chamfers.size(), 2u);
    for (const AaqvChamfer* c : chamfers) {
        EXPECT_NEAR(c->chamferLength, 0.001, 1e-9);
        EXPECT_NEAR(c->chamferAngle, std::numbers::pi / 4.0, 1e-6);
        EXPECT_EQ(c->convexity, 1);
        EXPECT_EQ(c->GetBlendKind(), 0);
        EXPECT_FALSE(c->GetModelFace().IsNull());
        EXPECT_GT(c->elements.GetCount(), 0);
    }
    ASSERT_EQ(fillets.size(), 2u);
    for (const AaqvFillet* f : fillets) {
        EXPECT_NEAR(f->sweepAngle, std::numbers::pi / 2.0, 1e-6);
        EXPECT_EQ(f->nonTangent, 0);
        EXPECT_EQ(f->GetBlendKind(), 1);
        EXPECT_FALSE(f->GetModelFace().IsNull());
    }
    // The concave fillet at the shoulder's foot and the convex one at its top keep their arcs' sense.
    const int convex = (fillets[0]->convexity == 1) + (fillets[1]->convexity == 1);
    EXPECT_EQ(convex, 1);
    // The taper (4.1 mm, longer than a tenth of the longest edge) stays a plain line.
    const AaqvVertex* taperStart = VertexAt(part.Profile(), 0.030, 0.007);
    ASSERT_NE(taperStart, nullptr);
    EXPECT_EQ(dynamic_cast<const AaqvChamfer*>(taperStart->next), nullptr);
    // The profile's start edge is still one of its entities.
    bool startHeld = false;
    for (int i = 0; i < part.Profile().GetEntityCount(); ++i)
        startHeld = startHeld || part.Profile().GetEntity(i) == part.Profile().GetStartEdge();
    EXPECT_TRUE(startHeld);
}

TEST_P(TurnedProfilePreparation, VertexAnglesLookPastBlends) {
    TurnCallbackScope scope(PreparationLibrary);
    PreparedPart part(BlendedShaft(), GetParam());
    ASSERT_EQ(part.prepared, 1);
    // At the chamfer's ends the corner is split in two 135-degree corners; through the chamfer the
    // right angle between the end face and the outer diameter shows again.
    const AaqvVertex* foot = VertexAt(part.Profile(), 0.04, 0.006);
    ASSERT_NE(foot, nullptr);
    EXPECT_NEAR(AaqvCflRecogniser::VertexAngle(foot), 135.0, 1e-6);
    EXPECT_NEAR(AaqvCflRecogniser::VertexAngleThroughBlends(foot), 90.0, 1e-6);
    const AaqvVertex* straight = VertexAt(part.Profile(), 0.04, 0.0);
    ASSERT_NE(straight, nullptr);
    EXPECT_NEAR(AaqvCflRecogniser::VertexAngle(straight), 90.0, 1e-6);
    EXPECT_EQ(AaqvCflRecogniser::VertexAngle(nullptr), 0.0);
}

// A bushing whose two ends are rounded by half tori: the profile's ends are the arcs' feet, the
// part's axial extremes lie inside the arcs.
std::vector<ProfileCorner> DomedBushing(double length) {
    return {{0.004, 0.010},
            {0.004, 0.002, true, 0.0, 0.006},
            {length - 0.004, 0.002},
            {length - 0.004, 0.010, true, length, 0.006}};
}

TEST_P(TurnedProfilePreparation, CurvedEndsAreSplitAtTheAxialExtremes) {
    struct Case {
        const char* what;
        std::vector<ProfileCorner> corners;
        double right, left; // the axial extremes the end faces must reach
        int newVertices;
    };
    const double h = std::numbers::sqrt2 / 2.0;
    const std::vector<Case> cases = {
        {"domed bushing", DomedBushing(0.04), 0.04, 0.0, 2},
        {"longer domed bushing", DomedBushing(0.07), 0.07, 0.0, 2},
        // A hemispherical cap whose pole lies on the axis already has its vertex at the extreme.
        {"ball-ended shaft",
         {{0, 0}, {0.04, 0}, {0.035, 0.005, true, 0.035 + 0.005 * h, 0.005 * h}, {0, 0.005}},
         0.04,
         0.0,
         0},
    };
    TurnCallbackScope scope(PreparationLibrary);
    for (const Case& c : cases) {
        PreparedPart part(c.corners, GetParam());
        ASSERT_EQ(part.prepared, 1) << c.what;
        const int before = part.Profile().GetEntityCount();
        AQV_Lin_List features;
        ASSERT_EQ(part.recogniser->AddProfileFeatures(features), 1) << c.what;
        ExpectClosedChain(part.Profile());
        EXPECT_EQ(part.Profile().GetEntityCount(), before + 2 * c.newVertices) << c.what;
        double right = -1.0, left = 1.0;
        for (int i = 0; i < features.num_entry(); ++i) {
            auto* f = static_cast<AaqvFeature*>(features[i]);
            if (f->GetSubType() == 2)
                right = f->GetVertex(0)->GetPosition().x();
            if (f->GetSubType() == 1)
                left = f->GetVertex(f->GetVertexCount() - 1)->GetPosition().x();
            delete f;
        }
        EXPECT_NEAR(right, c.right, 1e-9) << c.what;
        EXPECT_NEAR(left, c.left, 1e-9) << c.what;
        if (c.newVertices == 0)
            continue;
        // The arcs' pieces stand for the part faces the arcs stood for, with their own elements.
        for (double x : {c.right, c.left}) {
            const AaqvVertex* v = VertexAt(part.Profile(), x, 0.006);
            ASSERT_NE(v, nullptr) << c.what << " at x " << x;
            for (const AaqvEntity* e : {v->prev, v->next}) {
                const auto* arc = dynamic_cast<const AaqvArc*>(e);
                ASSERT_NE(arc, nullptr) << c.what;
                EXPECT_NEAR(arc->radius, 0.004, 1e-9) << c.what;
                EXPECT_FALSE(arc->GetModelFace().IsNull()) << c.what;
                EXPECT_EQ(arc->elements.GetCount(), 1) << c.what;
            }
        }
    }
}

// A shaft with one convex arc between two stretches of its outer diameter.
std::vector<ProfileCorner> ArcShaft(double right, double left, double midX, double midY) {
    return {{0, 0}, {0.04, 0}, {0.04, 0.010}, {right, 0.010}, {left, 0.010, true, midX, midY}, {0, 0.010}};
}

TEST_P(TurnedProfilePreparation, ArcsBulgingBeyondTheirFeetAreUndercutArcs) {
    struct Case {
        const char* what;
        std::vector<ProfileCorner> corners;
        int undercut;
    };
    const std::vector<Case> cases = {
        {"half-round bead", ArcShaft(0.025, 0.015, 0.02, 0.015), 1},
        {"shallow bead", ArcShaft(0.024, 0.016, 0.02, 0.012), 1},
        // A round groove turns clockwise: it is a groove's bottom, not a bead.
        {"round groove", ArcShaft(0.024, 0.016, 0.02, 0.008), 0},
        // A rounded corner's face has its top at the arc's end.
        {"rounded corner",
         {{0, 0},
          {0.04, 0},
          {0.04, 0.008},
          {0.038, 0.010, true, 0.038 + 0.002 * std::numbers::sqrt2 / 2.0,
           0.008 + 0.002 * std::numbers::sqrt2 / 2.0},
          {0, 0.010}},
         0},
    };
    TurnCallbackScope scope(PreparationLibrary);
    for (const Case& c : cases) {
        PreparedPart part(c.corners, GetParam());
        ASSERT_EQ(part.prepared, 1) << c.what;
        part.recogniser->DetectUndercutArcs();
        EXPECT_EQ(part.recogniser->GetUndercutArcCount(), c.undercut) << c.what;
    }
}

TEST_P(TurnedProfilePreparation, AnUndercutArcIsSplitAtItsTop) {
    TurnCallbackScope scope(PreparationLibrary);
    PreparedPart part(ArcShaft(0.024, 0.016, 0.02, 0.012), GetParam());
    ASSERT_EQ(part.prepared, 1);
    AaqvVertex* foot = VertexAt(part.Profile(), 0.024, 0.010);
    ASSERT_NE(foot, nullptr);
    auto* arc = dynamic_cast<AaqvArc*>(foot->next);
    ASSERT_NE(arc, nullptr);
    const QVFace partFace = arc->GetModelFace();
    const int before = part.Profile().GetEntityCount();
    ASSERT_EQ(part.recogniser->ReplaceUndercutArc(foot, arc->GetAdjacentFace(), 1), 1);
    ExpectClosedChain(part.Profile());
    EXPECT_EQ(part.Profile().GetEntityCount(), before + 2);
    const AaqvVertex* top = VertexAt(part.Profile(), 0.02, 0.012);
    ASSERT_NE(top, nullptr);
    for (const AaqvEntity* e : {top->prev, top->next}) {
        const auto* piece = dynamic_cast<const AaqvArc*>(e);
        ASSERT_NE(piece, nullptr);
        EXPECT_NEAR(piece->radius, 0.005, 1e-9);
        EXPECT_EQ(piece->convexity, 1);
        EXPECT_EQ(piece->GetModelFace().GetTag(), partFace.GetTag());
    }
    // The chains are cut afresh over the split profile: the two feet are its concave vertices.
    AQV_Lin_List candidates;
    ASSERT_EQ(part.recogniser->BuildCandidates(candidates), 1);
    EXPECT_GT(candidates.num_entry(), 0);
    for (int i = 0; i < candidates.num_entry(); ++i)
        delete static_cast<AaqvFeature*>(candidates[i]);
}

TEST_P(TurnedProfilePreparation, AChainBetweenUndercutArcsHasThemSplitBeforeMatching) {
    TurnCallbackScope scope(PreparationLibrary);
    PreparedPart part(ArcShaft(0.024, 0.016, 0.02, 0.012), GetParam());
    ASSERT_EQ(part.prepared, 1);
    part.recogniser->DetectUndercutArcs();
    ASSERT_EQ(part.recogniser->GetUndercutArcCount(), 1);
    AaqvVertex* foot = VertexAt(part.Profile(), 0.024, 0.010);
    ASSERT_NE(foot, nullptr);
    // A chain of the plain outer diameter does not ask for the split; the chain of the arc alone
    // does, once: the arc's face already holds the circle after that.
    AaqvFeature plain, arcChain;
    AaqvVertex* corner = VertexAt(part.Profile(), 0.04, 0.010);
    ASSERT_NE(corner, nullptr);
    for (AaqvEntity* e : {static_cast<AaqvEntity*>(corner), corner->next, corner->next->next})
        plain.AddEntity(e, 0);
    for (AaqvEntity* e : {static_cast<AaqvEntity*>(foot), foot->next, foot->next->next})
        arcChain.AddEntity(e, 0);
    AQV_Lin_List candidates;
    candidates.push(&plain);
    const int before = part.Profile().GetEntityCount();
    EXPECT_EQ(part.recogniser->SplitUndercutArcs(candidates), 0);
    EXPECT_EQ(part.Profile().GetEntityCount(), before);
    candidates.push(&arcChain);
    EXPECT_EQ(part.recogniser->SplitUndercutArcs(candidates), 1);
    EXPECT_EQ(part.Profile().GetEntityCount(), before + 2);
    EXPECT_NE(VertexAt(part.Profile(), 0.02, 0.012), nullptr);
    candidates.clear();
}

TEST_P(TurnedProfilePreparation, ArcsReadAsArcsWithTheirCentreAndRadius) {
    // Arcs on either side of their chord's midpoint and of either sense: a B-curve copy fits the
    // same circle as the analytic arc.
    struct Case {
        double right, left, midX, midY, cx, cy, r;
    };
    const std::vector<Case> cases = {
        {0.024, 0.016, 0.02, 0.012, 0.02, 0.007, 0.005},
        {0.024, 0.016, 0.02, 0.008, 0.02, 0.013, 0.005},
        {0.025, 0.015, 0.02, 0.015, 0.02, 0.010, 0.005},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<ProfilePart> part =
            MakeProfilePart(ArcShaft(c.right, c.left, c.midX, c.midY), GetParam());
        ASSERT_TRUE(part->profile);
        const std::vector<AaqvArc*> arcs = EntitiesOf<AaqvArc>(*part->profile);
        ASSERT_EQ(arcs.size(), 1u) << c.midY;
        EXPECT_NEAR(arcs[0]->radius, c.r, 1e-9) << c.midY;
        EXPECT_NEAR(arcs[0]->centre.distance(QVPosition(c.cx, c.cy, 0.0)), 0.0, 1e-9) << c.midY;
    }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, TurnedProfilePreparation, ::testing::Bool());

} // namespace
