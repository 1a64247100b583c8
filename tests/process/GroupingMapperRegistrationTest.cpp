// The grouping mapper that the library registers for real runs: fillet features from the chamfer and
// fillet recognizer, no pocket mapping, and the grouper's face set completion using it without a
// mapper of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "MIL/para/MDL/QVFace.h"
#include "MilFixtures.h"
#include "ProcessFixtures.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "grouping/CMfgFeatureGrouper.h"
#include "pk/api/pk.h"
#include "process/CMfgRecognitionOptions.h"
#include "process/GroupingMapperRegistration.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

using processtest::Items;
using processtest::List;

// The block with its corner at (x, z) = (10, 10) rounded with radius 2 along y in [0, 4], the
// fillet cut across at y = 2: pieces[0] the part at y < 2, pieces[1] the part beyond.
struct SplitFillet {
    miltest::Prism prism;
    std::vector<int> pieces;
};
SplitFillet MakeSplitFillet() {
    SplitFillet part;
    part.prism = miltest::MakeFilletedBlock();
    PK_CIRCLE_sf_t sf{};
    sf.basis_set.location = {{8.0, 2.0, 8.0}};
    // About -y, so that the parameter runs from (10, 2, 8) up round the fillet to (8, 2, 10).
    sf.basis_set.axis = {{0.0, -1.0, 0.0}};
    sf.basis_set.ref_direction = {{1.0, 0.0, 0.0}};
    sf.radius = 2.0;
    PK_CIRCLE_t circle = 0;
    EXPECT_EQ(PK_CIRCLE_create(&sf, &circle), PK_ERROR_no_errors);
    EXPECT_EQ(PK_BODY_imprint_curve(part.prism.body, circle, {{0.0, kPi / 2}}, nullptr, nullptr, nullptr, nullptr),
              PK_ERROR_no_errors);
    for (int f : processtest::Faces(part.prism.body)) {
        const QVBox box = QVFace(f).GetBox();
        if (box.low().x() > 8.0 - 1e-6 && box.low().z() > 8.0 - 1e-6 && box.high().x() - box.low().x() > 1.0 &&
            box.high().z() - box.low().z() > 1.0)
            part.pieces.push_back(f);
    }
    if (part.pieces.size() == 2 && QVFace(part.pieces[0]).GetBox().low().y() > 1.0)
        std::swap(part.pieces[0], part.pieces[1]);
    return part;
}

class GroupingMapperRegistration : public ::testing::Test {
protected:
    void SetUp() override {
        miltest::StartKernel();
        previous = FindGroupingMapperFactory();
        RegisterGroupingMapperFactory(nullptr);
    }
    void TearDown() override { RegisterGroupingMapperFactory(previous); }
    CMfgGroupingMapperFactory previous = nullptr;
};

TEST_F(GroupingMapperRegistration, TheMapperMakesFilletFeaturesAndNoPockets) {
    RegisterGroupingMapper();
    RegisterGroupingMapper();
    const CMfgGroupingMapperFactory factory = FindGroupingMapperFactory();
    ASSERT_NE(factory, nullptr);
    std::unique_ptr<CMfgGroupingMapper> mapper(factory());
    ASSERT_NE(mapper, nullptr);

    const SplitFillet part = MakeSplitFillet();
    ASSERT_EQ(part.pieces.size(), 2u);
    AQVList<int> all;
    for (int f : processtest::Faces(part.prism.body)) all.Append(f);
    CMfgRecognitionOptions options;
    CMfgPtrList out;
    EXPECT_EQ(mapper->MapFaces(all, part.prism.body, out, &options), 0);
    EXPECT_EQ(mapper->MapFaceList(all, part.prism.body, out, &options, 1), 0);
    EXPECT_TRUE(out.IsEmpty());

    // One fillet feature for the one piece asked about.
    ASSERT_EQ(mapper->MakeFilletFeatures(List({part.pieces[1]}), out), 1);
    auto* fillet = dynamic_cast<CMfgFilletFeature*>(static_cast<CMfgFeature*>(out.GetAt(out.GetHeadPosition())));
    ASSERT_NE(fillet, nullptr);
    EXPECT_EQ(fillet->GetKind(), 1);
    AQVList<int> faces;
    fillet->GetBlendFaces(faces);
    EXPECT_EQ(Items(faces), std::vector<int>{part.pieces[1]});
    delete fillet;
    out.RemoveAll();
    EXPECT_EQ(mapper->MakeFilletFeatures(List({part.prism.sides[0]}), out), 0);
    EXPECT_TRUE(out.IsEmpty());
}

// Face set completion takes the unclaimed piece of a bottom fillet into the pocket's BFF set and
// gives it a fillet feature through the registered mapper; without one the face still joins, but no
// fillet feature is made.
TEST_F(GroupingMapperRegistration, FaceSetCompletionMakesFilletFeaturesThroughTheRegisteredMapper) {
    for (bool registered : {false, true}) {
        SCOPED_TRACE(registered ? "registered" : "no mapper");
        RegisterGroupingMapperFactory(nullptr);
        if (registered) RegisterGroupingMapper();
        const SplitFillet part = MakeSplitFillet();
        ASSERT_EQ(part.pieces.size(), 2u);
        auto* pocket = new CMfgPocketFeature;
        pocket->SetCategory(2);
        pocket->SetBFFs(List({part.pieces[0]}));
        CMfgPtrList features;
        features.AddTail(pocket);
        CMfgRecognitionOptions options;
        CMfgFeatureGrouper grouper(&options);
        grouper.CompleteMillingFaceSets(features);
        AQVList<int> bff;
        pocket->GetBFFs(bff);
        EXPECT_EQ(Items(bff), (std::vector<int>{part.pieces[0], part.pieces[1]}));
        CMfgPtrList fillets;
        pocket->GetBottomFilletFeatures(fillets);
        ASSERT_EQ(fillets.GetCount(), registered ? 1 : 0);
        if (registered) {
            auto* fillet =
                dynamic_cast<CMfgFilletFeature*>(static_cast<CMfgFeature*>(fillets.GetAt(fillets.GetHeadPosition())));
            ASSERT_NE(fillet, nullptr);
            AQVList<int> faces;
            fillet->GetBlendFaces(faces);
            EXPECT_EQ(Items(faces), std::vector<int>{part.pieces[1]});
        }
        delete pocket;
    }
}

}  // namespace
