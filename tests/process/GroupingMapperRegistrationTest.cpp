// The grouping mapper that the library registers for real runs: fillet features from the chamfer and
// fillet recognizer, pocket mapping through the face-set entries registered for it (none: no pocket
// mapping), and the grouper's face set completion using it without a mapper of its own.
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
#include "process/CMfgMappingContext.h"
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
        previousMapping = FindPocketFaceMapping();
        RegisterGroupingMapperFactory(nullptr);
        RegisterPocketFaceMapping(CMfgPocketFaceMapping());
    }
    void TearDown() override {
        RegisterGroupingMapperFactory(previous);
        RegisterPocketFaceMapping(previousMapping);
    }
    CMfgGroupingMapperFactory previous = nullptr;
    CMfgPocketFaceMapping previousMapping;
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

// What the registered face-set entries were handed, and what they answer: with a feature to
// append, 1; without, 0 and nothing appended.
struct FaceEntryCall {
    int entry = 0;  // 1 the face mapping, 2 the face-list mapping
    std::vector<int> faces;
    int body = 0, contextBody = 0, cAxis = -1, stepped = -1, through = -1, second = -1;
};
std::vector<FaceEntryCall> g_faceEntryCalls;
int g_faceEntryAnswer = 0;

int Answer(CMfgPtrList& out) {
    if (g_faceEntryAnswer == 0) return 0;
    auto* pocket = new CMfgPocketFeature;
    pocket->SetCategory(2);
    out.AddTail(pocket);
    return 1;
}

FaceEntryCall Record(int entry, AQVList<int>& faces, int body, CMfgMappingContext& context,
                     const CMfgRecognitionOptions& options) {
    FaceEntryCall call;
    call.entry = entry;
    call.faces = Items(faces);
    call.body = body;
    call.contextBody = context.GetReferenceBody();
    call.cAxis = options.GetRecognizeCAxisFeatures();
    GeneralRecognitionOptions mill;
    options.GetMillOptions(mill);
    call.stepped = mill.GetSteppedPocketAsIsland();
    // The entries may grow the list; the caller's list must not change with it.
    faces.Append(999);
    return call;
}

int RecordMapFaces(AQVList<int>& faces, int body, CMfgPtrList& out, CMfgMappingContext& context,
                   const CMfgRecognitionOptions& options) {
    g_faceEntryCalls.push_back(Record(1, faces, body, context, options));
    return Answer(out);
}

int RecordMapFaceList(AQVList<int>& faces, int body, CMfgPtrList& out, CMfgMappingContext& context,
                      const CMfgRecognitionOptions& options, int through, int second) {
    FaceEntryCall call = Record(2, faces, body, context, options);
    call.through = through;
    call.second = second;
    g_faceEntryCalls.push_back(call);
    return Answer(out);
}

// Pocket mapping on chosen faces goes to the registered entries with a context bound to the body
// and the caller's options; the answer and the appended features come back as they are. No body,
// or no entries registered, answers 0 without a call.
TEST_F(GroupingMapperRegistration, PocketMappingGoesToTheRegisteredFaceEntries) {
    RegisterGroupingMapper();
    std::unique_ptr<CMfgGroupingMapper> mapper(FindGroupingMapperFactory()());
    ASSERT_NE(mapper, nullptr);
    const AQVList<int> faces = List({11, 12, 13});
    CMfgRecognitionOptions options;
    options.SetRecognizeCAxisFeatures(1);
    GeneralRecognitionOptions mill;
    options.GetMillOptions(mill);
    mill.SetSteppedPocketAsIsland(1);
    options.SetMillOptions(mill);
    CMfgPtrList out;

    g_faceEntryCalls.clear();
    EXPECT_EQ(mapper->MapFaces(faces, 7, out, &options), 0);  // nothing registered
    CMfgPocketFaceMapping entries;
    entries.mapFaces = &RecordMapFaces;
    entries.mapFaceList = &RecordMapFaceList;
    RegisterPocketFaceMapping(entries);
    EXPECT_EQ(mapper->MapFaces(faces, 0, out, &options), 0);
    EXPECT_EQ(mapper->MapFaceList(faces, 0, out, &options, 1), 0);
    EXPECT_TRUE(g_faceEntryCalls.empty());

    for (int answer : {0, 1}) {
        SCOPED_TRACE(answer ? "features mapped" : "nothing mapped");
        g_faceEntryAnswer = answer;
        g_faceEntryCalls.clear();
        EXPECT_EQ(mapper->MapFaces(faces, 7, out, &options), answer);
        EXPECT_EQ(mapper->MapFaceList(faces, 8, out, &options, 1), answer);
        EXPECT_EQ(mapper->MapFaceList(faces, 9, out, nullptr, 0), answer);
        EXPECT_EQ(out.GetCount(), 3 * answer);
        ASSERT_EQ(g_faceEntryCalls.size(), 3u);
        const struct {
            int entry, body, cAxis, stepped, through, second;
        } expected[] = {{1, 7, 1, 1, -1, -1}, {2, 8, 1, 1, 1, 0}, {2, 9, 0, 0, 0, 0}};
        for (size_t i = 0; i < 3; ++i) {
            const FaceEntryCall& call = g_faceEntryCalls[i];
            EXPECT_EQ(call.entry, expected[i].entry) << i;
            EXPECT_EQ(call.faces, (std::vector<int>{11, 12, 13})) << i;
            EXPECT_EQ(call.body, expected[i].body) << i;
            EXPECT_EQ(call.contextBody, expected[i].body) << i;
            EXPECT_EQ(call.cAxis, expected[i].cAxis) << i;
            EXPECT_EQ(call.stepped, expected[i].stepped) << i;
            EXPECT_EQ(call.through, expected[i].through) << i;
            EXPECT_EQ(call.second, expected[i].second) << i;
        }
        for (auto pos = out.GetHeadPosition(); pos;) delete static_cast<CMfgFeature*>(out.GetNext(pos));
        out.RemoveAll();
    }
    EXPECT_EQ(Items(faces), (std::vector<int>{11, 12, 13}));
    g_faceEntryAnswer = 0;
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
