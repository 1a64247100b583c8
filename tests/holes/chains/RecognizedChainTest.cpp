// Chains and layers built from the hole recognizer's segments of the fixture parts, analytic and
// NURBS copies.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "HoleFixtures.h"
#include "holes/chains/ChainTestHoles.h"
#include "holes/chains/QVHoleChainBuilder.h"
#include "holes/recognizer/QVHoleRecognizer.h"

using holefixtures::HoleFixture;

namespace {

// Owns whatever one build produces: the recognized holes, the layers and the chains inside those
// layers. Copying is disabled because two copies would delete the same pointers twice. A chain
// must sit in only one layer, otherwise the destructor would delete it once per layer.
struct Built {
    AQVList<QVHoleFeature*> holes;
    AQVList<QVHoleLayer*> layers;
    Built() = default;
    Built(const Built&) = delete;
    Built& operator=(const Built&) = delete;
    // Chains are reached only through their layers, so each layer's chains are deleted before the
    // layer. The holes have their own list and go last.
    ~Built() {
        for (int i = 0; i < layers.GetCount(); ++i) {
            for (int c = 0; c < layers[i]->GetCount(); ++c) delete (*layers[i])[c];
            delete layers[i];
        }
        for (int i = 0; i < holes.GetCount(); ++i) delete holes[i];
    }
    // Gives failing assertions one line per layer with each chain's type, hole count and z
    // direction, where -1 means straight down. With no layers the text is empty.
    std::string Dump() {
        std::ostringstream out;
        for (int l = 0; l < layers.GetCount(); ++l) {
            out << "layer " << l << ":";
            for (int c = 0; c < layers[l]->GetCount(); ++c) {
                QVHoleChain* chain = (*layers[l])[c];
                out << " [type " << chain->GetChainType() << " holes " << chain->GetHoleCount() << " dirZ "
                    << chaintest::DirZ(chain) << "]";
            }
            out << "\n";
        }
        return out.str();
    }
};

// Runs fixture, recognizer and chain builder in turn and leaves the results in `built`, which owns
// them after the local recognizer and builder are gone. The function returns void because the
// fatal ASSERT macros need it. They leave only this function, so after a failure the calling test
// goes on with whatever `built` holds, and its own count checks have to stop it.
void BuildFrom(HoleFixture kind, bool nurbs, Built& built, const HoleChainBuilderOptions& options = {},
               bool reverseLoops = false) {
    holefixtures::HoleFixtureOptions fixture;
    fixture.nurbs = nurbs;
    fixture.reverseLoops = reverseLoops;
    const int body = holefixtures::MakeHoleFixture(kind, fixture);
    ASSERT_NE(0, body);
    QVHoleRecognizer recognizer;
    recognizer.RecognizeBody(body, built.holes);
    QVHoleChainBuilder builder(options);
    ASSERT_EQ(1, builder.BuildChainsAndLayers(built.holes, built.layers));
}

// Expected result for a fixture whose holes all end up in a single chain of a single layer.
struct OneChainCase {
    HoleFixture kind;
    int holes;
    int chainType;
    // -1 is down and 1 is up. The first test skips the direction check when this is 0, but the
    // alike-ends test compares it in every case.
    double direction;  // of the chain along z
};

// The parameter selects the geometry of the fixture body: false for analytic surfaces, true for
// the NURBS copy.
class RecognizedChains : public ::testing::TestWithParam<bool> {};

}  // namespace

TEST_P(RecognizedChains, EachHoleOfAFixtureBecomesOneClassifiedChain) {
    // A stepped hole counts one hole per segment but still makes one chain: the counterbore gives
    // 2 holes and the double counterbore 3, each in a single chain.
    const OneChainCase cases[] = {
        {HoleFixture::ThroughHole, 1, 3, -1},       // through, both ends alike: down from the top
        {HoleFixture::BlindFlat, 1, 1, -1},         // starts at its open top
        {HoleFixture::Counterbore, 2, 3, -1},       // through, from the wide bore
        {HoleFixture::Countersink90, 2, 3, -1},     // through, from the wide sink
        {HoleFixture::DoubleCounterbore, 3, 3, -1}, // through, both ends equally wide: down
    };
    for (const OneChainCase& c : cases) {
        Built built;
        BuildFrom(c.kind, GetParam(), built);
        const std::string name = holefixtures::HoleFixtureName(c.kind);
        // Both counts are fatal checks because the first layer and its first chain are indexed
        // right after them.
        ASSERT_EQ(1, built.layers.GetCount()) << name << "\n" << built.Dump();
        ASSERT_EQ(1, built.layers[0]->GetCount()) << name << "\n" << built.Dump();
        QVHoleChain* chain = (*built.layers[0])[0];
        EXPECT_EQ(c.holes, chain->GetHoleCount()) << name << "\n" << built.Dump();
        EXPECT_EQ(c.chainType, chain->GetChainType()) << name << "\n" << built.Dump();
        if (c.direction != 0) {
            EXPECT_NEAR(c.direction, chaintest::DirZ(chain), 1e-6) << name;
        }
        // Each hole must point back to its chain, and its axis must agree with the chain's
        // direction in sign, not merely be parallel. In the double counterbore all three axes
        // therefore have z near -1.
        for (int i = 0; i < chain->GetHoleCount(); ++i) {
            QVHoleFeature* h = chain->GetHoles()[i];
            EXPECT_EQ(chain, h->GetChain()) << name;
            double axis[3];
            h->GetHoleParam()->GetAxis(axis);
            EXPECT_NEAR(chaintest::DirZ(chain), axis[2], 1e-6) << name;
        }
    }
}

// A through chain whose ends are alike takes its direction from its axis alone: the same whichever
// loop of each hole face the model lists first, and whichever hole of the chain is met first.
TEST_P(RecognizedChains, ThroughChainsWithAlikeEndsRunDownWhicheverLoopComesFirst) {
    // The split wall still counts as 1 hole, so its two half faces have to be joined before
    // chaining.
    const OneChainCase cases[] = {
        {HoleFixture::ThroughHole, 1, 3, -1},
        {HoleFixture::SplitThroughHole, 1, 3, -1},   // the wall two half faces
        {HoleFixture::DoubleCounterbore, 3, 3, -1},  // wide at both ends
    };
    for (const OneChainCase& c : cases) {
        for (const bool reversed : {false, true}) {
            Built built;
            BuildFrom(c.kind, GetParam(), built, {}, reversed);
            const std::string name = std::string(holefixtures::HoleFixtureName(c.kind)) +
                                     (reversed ? ", loops reversed" : ", loops as built");
            ASSERT_EQ(1, built.layers.GetCount()) << name << "\n" << built.Dump();
            ASSERT_EQ(1, built.layers[0]->GetCount()) << name << "\n" << built.Dump();
            QVHoleChain* chain = (*built.layers[0])[0];
            EXPECT_EQ(c.holes, chain->GetHoleCount()) << name << "\n" << built.Dump();
            EXPECT_EQ(c.chainType, chain->GetChainType()) << name << "\n" << built.Dump();
            EXPECT_NEAR(c.direction, chaintest::DirZ(chain), 1e-6) << name;
            // The direction alone would not show swapped end points, so the heights of the two
            // ends are compared as well.
            QVPosition origin, far;
            chain->GetOrigin(origin);
            chain->GetAxisPosition(far);
            EXPECT_GT(origin.z(), far.z()) << name;  // it starts at the top face
        }
    }
    // The two pieces of a bore cut by a slot are chains of one size each, at either side of the
    // slot: both run down too.
    for (const bool reversed : {false, true}) {
        Built built;
        BuildFrom(HoleFixture::BoreCrossSlot, GetParam(), built, {}, reversed);
        // The layer and chain counts are left open for this fixture. Counting the visited chains
        // keeps the test from passing when the loops find nothing to check.
        int chains = 0;
        for (int l = 0; l < built.layers.GetCount(); ++l)
            for (int c = 0; c < built.layers[l]->GetCount(); ++c, ++chains)
                EXPECT_NEAR(-1.0, chaintest::DirZ((*built.layers[l])[c]), 1e-6)
                    << (reversed ? "loops reversed\n" : "loops as built\n") << built.Dump();
        EXPECT_GT(chains, 0) << built.Dump();
    }
}

TEST_P(RecognizedChains, CrossHoleEndsOnTheBoreInOneLayer) {
    Built built;
    BuildFrom(HoleFixture::CrossHoleOnBore, GetParam(), built);
    ASSERT_EQ(1, built.layers.GetCount()) << built.Dump();
    ASSERT_EQ(2, built.layers[0]->GetCount()) << built.Dump();
    QVHoleChain* first = (*built.layers[0])[0];
    QVHoleChain* second = (*built.layers[0])[1];
    // The cross hole runs along x and comes first; the bore along z after it.
    double d[3];
    // Only the line of each axis matters here, so absolute values accept either sense. The first
    // chain needs the full vector because its axis lies along x, where the z component says
    // nothing.
    first->GetDirection(d);
    EXPECT_NEAR(1.0, std::fabs(d[0]), 1e-6) << built.Dump();
    EXPECT_NEAR(1.0, std::fabs(chaintest::DirZ(second)), 1e-6) << built.Dump();
}

// Without this option the same part gives one chain of three holes. With it the chain is cut in
// two, and the pieces run in opposite directions.
TEST_P(RecognizedChains, DoubleCounterboreIsCutByAxisCorrection) {
    HoleChainBuilderOptions options;
    options.SetCorrectHoleChainAxis(1);
    Built built;
    BuildFrom(HoleFixture::DoubleCounterbore, GetParam(), built, options);
    ASSERT_EQ(1, built.layers.GetCount()) << built.Dump();
    ASSERT_EQ(2, built.layers[0]->GetCount()) << built.Dump();
    QVHoleChain* a = (*built.layers[0])[0];
    QVHoleChain* b = (*built.layers[0])[1];
    // The sum allows the three holes to be divided either way between the two chains, while none
    // may be lost or counted twice.
    EXPECT_EQ(3, a->GetHoleCount() + b->GetHoleCount()) << built.Dump();
    // For unit directions the product is -1 only if one chain runs up and the other down, so the
    // order of the chains does not matter.
    EXPECT_NEAR(-1.0, chaintest::DirZ(a) * chaintest::DirZ(b), 1e-6) << built.Dump();
}

// Gathering by shared surface has to give the same grouping as ordinary chaining: both bores in
// one chain, with each hole pointing back to it.
TEST_P(RecognizedChains, SharedSurfaceChainingGathersTheCounterboreFromOneFace) {
    HoleChainBuilderOptions options;
    options.SetMixedTypeHole(1);
    options.SetChainBySharedSurface(1);
    Built built;
    BuildFrom(HoleFixture::Counterbore, GetParam(), built, options);
    ASSERT_EQ(1, built.layers.GetCount()) << built.Dump();
    ASSERT_EQ(1, built.layers[0]->GetCount()) << built.Dump();
    QVHoleChain* chain = (*built.layers[0])[0];
    EXPECT_EQ(2, chain->GetHoleCount()) << built.Dump();
    EXPECT_EQ(1, chain->GetVolumeType());
    for (int i = 0; i < chain->GetHoleCount(); ++i) EXPECT_EQ(chain, chain->GetHoles()[i]->GetChain());
}

// With only the mixed option set, a plain counterbore keeps its default result of one through
// chain (type 3) with two holes.
TEST_P(RecognizedChains, MixedChainingKeepsPlainHolesAsTheyAre) {
    HoleChainBuilderOptions options;
    options.SetMixedTypeHole(1);
    Built built;
    BuildFrom(HoleFixture::Counterbore, GetParam(), built, options);
    ASSERT_EQ(1, built.layers.GetCount()) << built.Dump();
    ASSERT_EQ(1, built.layers[0]->GetCount()) << built.Dump();
    QVHoleChain* chain = (*built.layers[0])[0];
    EXPECT_EQ(2, chain->GetHoleCount()) << built.Dump();
    EXPECT_EQ(3, chain->GetChainType()) << built.Dump();
    EXPECT_EQ(1, chain->GetVolumeType());
}

// Runs every test of the suite once per geometry kind. The generator supplies the name suffix,
// which GoogleTest requires to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(AnalyticAndNurbs, RecognizedChains, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Nurbs" : "Analytic");
                         });
