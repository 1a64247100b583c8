// Loop candidates of the generic milling recognizer on the plate with a boss, a blind pocket, a
// through pocket and a slot, and the winding test of boundaries about the set-up axis on the shaft
// (each part also as its B-surface copy).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GMPhaseFixtures.h"
#include "GenerMillFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/QVArray.h"
#include "genmill/GenerMillRecognizer.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVRegion.h"

namespace {

using gmfix::Sorted;
using gmtest::AllFaces;

void Start(GenerMillRecognizer& r, int body) {
    const AQVList<int> faces = AllFaces(body);
    r.m_faces.AddAllUnique(faces);
    r.m_inputFaces.AddAllUnique(faces);
}

std::vector<int> Plus(std::vector<int> a, int b) {
    a.push_back(b);
    return a;
}

// The co-edge of `face` whose face across is `other`.
int CoEdgeBetween(int face, int other) { return GetCoEdgeBetweenFaces(QVFace(face), QVFace(other), nullptr).GetTag(); }

class GMLoopPlate : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        part = gmtest::MakePlatePart(GetParam());
        ASSERT_NE(part.body, 0);
        ASSERT_EQ(part.blindWalls.size(), 4u);
        ASSERT_EQ(part.throughWalls.size(), 4u);
        ASSERT_NE(part.blindFloor, 0);
        ASSERT_NE(part.top, 0);
    }
    gmtest::PlatePart part;
};

TEST_P(GMLoopPlate, TheTopFacesInnerLoopsGiveTheBlindPocketOpenAndTheThroughPocketClosed) {
    GenerMillRecognizer r;
    Start(r, part.body);
    r.BuildFaceInfos();
    r.FindTopFaceIslands();
    r.FindLoopFeatures();
    GenerMillFeature* blind = r.GetOwner(part.blindFloor);
    GenerMillFeature* through = r.GetOwner(part.throughWalls[0]);
    ASSERT_NE(blind, nullptr);
    ASSERT_NE(through, nullptr);
    ASSERT_NE(blind, through);

    EXPECT_EQ(Sorted(blind->CSFs), Sorted(Plus(part.blindWalls, part.blindFloor)));
    EXPECT_EQ(Sorted(blind->BottomFaces), std::vector<int>{part.blindFloor});  // its outer edges are all concave
    EXPECT_EQ(Sorted(blind->TopFaces), std::vector<int>{part.top});
    EXPECT_EQ(blind->m_kind, 2);

    // Rims on the top face's and on the bottom face's inner loops: through.
    EXPECT_EQ(Sorted(through->CSFs), Sorted(part.throughWalls));
    EXPECT_EQ(through->BottomFaces.GetCount(), 0);
    EXPECT_EQ(Sorted(through->TopFaces), std::vector<int>{part.top});
    EXPECT_EQ(through->m_kind, 3);

    // Neither the host faces nor the slot, which opens into no inner loop, are taken.
    for (int f : {part.top, part.bottom, part.slotFloor, part.slotWalls[0], part.slotWalls[1]})
        EXPECT_FALSE(r.IsOwned(f)) << f;
    for (GenerMillFeature* f : {blind, through}) EXPECT_EQ(f->IsIsland, 0);
    r.m_features.DeleteAll();
}

TEST_P(GMLoopPlate, RimEdgesAreTheNonConcaveEdgesOfInnerLoops) {
    GenerMillRecognizer r;
    Start(r, part.body);
    r.BuildFaceInfos();
    struct Case {
        int face, other, rim;
    } cases[] = {
        {part.throughWalls[0], part.top, 1},      // the through pocket's rim in the top face
        {part.throughWalls[0], part.bottom, 1},   // and in the bottom face
        {part.blindWalls[0], part.top, 1},        // the blind pocket's rim
        {part.blindWalls[0], part.blindFloor, 0},  // concave, in the floor's outer loop
        {part.slotWalls[0], part.slotFloor, 0},
        {part.bossWalls[0], part.top, 0},  // concave: the boss stands in the top face's inner loop
    };
    for (const Case& c : cases) {
        const int coedge = CoEdgeBetween(c.face, c.other);
        ASSERT_NE(coedge, 0);
        EXPECT_EQ(r.IsRimEdge(coedge), c.rim) << c.face << " / " << c.other;
    }
    EXPECT_EQ(r.IsRimEdge(0), 0);
    EXPECT_EQ(r.HasRimsOnSeveralBoundaries(gmfix::ToList(part.throughWalls)), 1);
    EXPECT_EQ(r.HasRimsOnSeveralBoundaries(gmfix::ToList(Plus(part.blindWalls, part.blindFloor))), 0);
    EXPECT_EQ(r.HasRimsOnSeveralBoundaries(AQVList<int>()), 0);
}

TEST_P(GMLoopPlate, OwnedOrOutsideFacesAreLeftOutOfACandidateAndNoneLeftMakesNone) {
    GenerMillRecognizer r;
    Start(r, part.body);
    r.BuildFaceInfos();
    // One wall is owned already and the floor is no input face: the candidate keeps the rest.
    GenerMillFeature* other = r.CreateFeature(gmfix::ToList({part.blindWalls[0], part.blindWalls[1]}), AQVList<int>(),
                                              AQVList<int>(), 0, 0);
    ASSERT_NE(other, nullptr);
    r.m_inputFaces.Remove(part.blindFloor);
    AQVList<int> faces = gmfix::ToList(Plus(part.blindWalls, part.blindFloor));
    ASSERT_EQ(r.CreateCandidateFeature(faces, AQVList<int>(), gmfix::ToList({part.top}), 0), 1);
    EXPECT_EQ(Sorted(faces), Sorted(std::vector<int>{part.blindWalls[2], part.blindWalls[3]}));
    GenerMillFeature* made = r.GetOwner(part.blindWalls[2]);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_kind, 2);
    AQVList<int> none = gmfix::ToList({part.blindWalls[0], part.blindFloor});
    EXPECT_EQ(r.CreateCandidateFeature(none, AQVList<int>(), AQVList<int>(), 1), 0);
    EXPECT_EQ(r.m_features.GetCount(), 2);
    r.m_features.DeleteAll();
}

TEST_P(GMLoopPlate, FacesAcrossCoEdgesAreTakenWhenAnyHostListsThemAcrossANonConcaveEdge) {
    GenerMillRecognizer r;
    Start(r, part.body);
    r.BuildFaceInfos();
    auto across = [&](std::vector<int> walls) {
        std::vector<int> coedges;
        for (int w : walls) coedges.push_back(CoEdgeBetween(part.top, w));
        return coedges;
    };
    const std::vector<int> blind = Sorted(Plus(part.blindWalls, part.blindFloor));
    struct Case {
        const char* what;
        std::vector<int> hosts, coedges, expected;
    } cases[] = {
        {"blind loop", {part.top}, across(part.blindWalls), blind},
        // Only the second host lists the walls: every host's neighbours count.
        {"second host", {part.bottom, part.top}, across(part.blindWalls), blind},
        {"through rims", {part.top}, across(part.throughWalls), Sorted(part.throughWalls)},
        // The boss stands on the top face across concave edges: not across a rim.
        {"boss", {part.top}, across(part.bossWalls), {}},
        // A host with no record gives nothing, whatever the others list.
        {"unknown host", {part.top, 0}, across(part.blindWalls), {}},
    };
    for (const Case& c : cases) {
        AQVList<int> out;
        r.CollectFacesAcrossCoEdges(gmfix::ToList(c.hosts), gmfix::ToList(c.coedges), out);
        EXPECT_EQ(Sorted(out), c.expected) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, GMLoopPlate, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "BSurfaces" : "Analytic"; });

// A passage along z opens in an inner loop of the bottom face and runs up into the top face and a
// chamfer on the plate's back edge, which the candidate takes as a blend on its rim. When the walls
// belong to features found before, or are not among the faces asked for, the chamfer alone is no
// pocket: it stays free, and no feature is made.
class GMLoopChamferedPassage : public ::testing::TestWithParam<bool> {};

TEST_P(GMLoopChamferedPassage, ARimChamferJoinsThePassageButMakesNoPocketOfItsOwn) {
    const gmfix::Part part = gmfix::MakePart(gmfix::Shape::ChamferedPassage, GetParam());
    ASSERT_NE(part.body, 0);
    const std::vector<int> walls = gmfix::FacesAt(
        part, {QVPosition(20, 35, 5), QVPosition(30, 35, 5), QVPosition(25, 32, 5), QVPosition(25, 39, 5)});
    const int chamfer = gmfix::FaceAt(part, QVPosition(10, 38.5, 8.5));
    const int bottom = gmfix::FaceAt(part, QVPosition(5, 5, 0));
    for (int f : walls) ASSERT_NE(f, 0);
    ASSERT_NE(chamfer, 0);
    ASSERT_NE(bottom, 0);

    enum class Walls { Free, NotAsked, Owned };
    const struct {
        const char* what;
        Walls walls;
    } cases[] = {{"walls free", Walls::Free}, {"walls not asked for", Walls::NotAsked}, {"walls owned", Walls::Owned}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GenerMillRecognizer r;
        Start(r, part.body);
        if (c.walls == Walls::NotAsked)
            for (int f : walls) r.m_inputFaces.Remove(f);
        r.BuildFaceInfos();
        ASSERT_EQ(r.IsBlendFace(chamfer), 1);
        GenerMillFeature* earlier = nullptr;
        if (c.walls == Walls::Owned) {
            earlier = r.CreateFeature(gmfix::ToList(walls), AQVList<int>(), AQVList<int>(), 0, 0);
            ASSERT_NE(earlier, nullptr);
        }
        r.CandidatesFromInnerLoops(bottom);
        if (c.walls == Walls::Free) {
            GenerMillFeature* passage = r.GetOwner(walls[0]);
            ASSERT_NE(passage, nullptr);
            EXPECT_EQ(Sorted(passage->CSFs), Sorted(Plus(walls, chamfer)));
            EXPECT_EQ(Sorted(passage->TopFaces), std::vector<int>{bottom});
            // Only the bottom opening is an inner loop (the top one cuts the outer loops of the top
            // face and the chamfer), so the candidate has its rims on one boundary.
            EXPECT_EQ(passage->m_kind, 2);
        } else {
            EXPECT_FALSE(r.IsOwned(chamfer));
            EXPECT_EQ(r.m_features.GetCount(), earlier ? 1 : 0);
            if (earlier) {
                EXPECT_EQ(r.GetOwner(walls[0]), earlier);
            }
        }
        r.m_features.DeleteAll();
    }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, GMLoopChamferedPassage, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "BSurfaces" : "Analytic"; });

// The radial directions at the angles (degrees) about +z, in order.
AQVArray<QVUnitVector> Radials(const std::vector<double>& degrees) {
    AQVArray<QVUnitVector> out;
    for (double d : degrees) {
        const double a = d * 3.14159265358979323846 / 180.0;
        out.Add(QVUnitVector(std::cos(a), std::sin(a), 0.0));
    }
    return out;
}

TEST(GMSweepAngle, TheRunningSumOfTurnsAboutTheAxisGivesItsExtremes) {
    constexpr double kPi = 3.14159265358979323846;
    struct Case {
        std::vector<double> degrees;
        double max, min;
    } cases[] = {
        {{0, 90, 180, 270}, 2 * kPi, 0.0},       // once around, along the axis
        {{270, 180, 90, 0}, 0.0, -2 * kPi},      // once around the other way
        {{0, 90, 180}, kPi, 0.0},                // half a turn: the closing pair is opposite, skipped
        {{0, 30, 60, 30}, kPi / 3, 0.0},         // there and back
        {{0, 0, 0}, 0.0, 0.0},                   // no turn at all
    };
    GenerMillRecognizer r;
    for (const Case& c : cases) {
        double max = 0.0, min = 0.0;
        EXPECT_EQ(r.SweepAngleRange(Radials(c.degrees), QVUnitVector(0, 0, 1), QV_RESABS, max, min),
                  static_cast<int>(c.degrees.size()));
        EXPECT_NEAR(max, c.max, 1e-9) << c.degrees.size();
        EXPECT_NEAR(min, c.min, 1e-9) << c.degrees.size();
    }
}

class GMLoopShaft : public ::testing::TestWithParam<bool> {};

// The shaft cylinder's two rim circles go once around the axis; the loops of the keyway, the flat,
// the island and the radial pocket do not.
TEST_P(GMLoopShaft, OnlyBoundariesThatDoNotGoAroundTheAxisAreLocal) {
    const gmtest::ShaftPart part = gmtest::MakeShaftPart(GetParam());
    ASSERT_NE(part.body, 0);
    ASSERT_NE(part.cylinder, 0);
    GenerMillRecognizer r;
    r.SetUseDirection(1);
    r.SetDirection(QVVector(0, 0, 1));
    r.SetPosition(QVPosition(0, 0, 0));
    QVRegion region(gmfix::ToList({part.cylinder}), 1);
    AQVList<QVBoundary*>& boundaries = region.GetBoundaryList();
    ASSERT_EQ(boundaries.GetCount(), 6);
    int local = 0;
    for (int b = 0; b < boundaries.GetCount(); ++b) local += r.IsLocalBoundary(boundaries[b]);
    EXPECT_EQ(local, 4);
    EXPECT_EQ(r.IsLocalBoundary(nullptr), 0);
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, GMLoopShaft, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "BSurfaces" : "Analytic"; });

}  // namespace
