// The structural feature mapper: its switches, its bodies and its registration, on a probe whose
// stages answer as told and on bars made with OCCT (also as B-surface copies) run end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "StructuralFixtures.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "genmill/structural/CMfgStructuralFeatMapper.h"
#include "genmill/structural/StructuralMapperRegistration.h"
#include "pockets/mapping/CMfgCorePocketMapper.h"
#include "pockets/mapping/CMfgMcVolMapper.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgMapperRegistry.h"
#include "process/CMfgMappingContext.h"

using structtest::LiveBodies;

namespace {

// A structural mapper whose stock finder finds a stock and one removed volume (copies of the part)
// and whose recognizers answer as told.
class ProbeStructuralMapper : public CMfgStructuralFeatMapper {
public:
    int found = 1, endCuts = 1, locking = 1;
    // Kept as tags rather than bodies, so that the test can still ask the session about them after
    // the mapper has deleted them.
    std::vector<int> made;
    std::vector<std::string> ran;
    QVVector direction;
    using CMfgStructuralFeatMapper::FindExtrudeDirection;

protected:
    int FindStockAndRemovedVolumes(QVStructuralModel& model) override {
        // Read before the found check, so a run without removed volumes still shows which
        // direction it was given.
        direction = model.extrudeDirection;
        if (!found) return 0;
        model.stockBody = model.partBody.Copy();
        model.removedVolumes.push(model.partBody.Copy().GetTag());
        made = {model.stockBody.GetTag(), model.removedVolumes[0]};
        return 1;
    }
    // The recognizers add nothing to the list; only their return values and the order of the calls
    // matter.
    int RecognizeEndCuts(QVStructuralModel&, CMfgPtrList&) override {
        ran.push_back("end cuts");
        return endCuts;
    }
    int RecognizeLockingFeatures(QVStructuralModel&, CMfgPtrList&) override {
        ran.push_back("locking");
        return locking;
    }
};

// The structural options of a process with the three switches and the direction.
struct StructuralRun {
    CMfgAutomaticProcess process;
    CMfgRecognitionOptions options;
    StructuralFeatureOptions structural;

    StructuralRun(int endCut, int lockingFeatures, int endSlots, const double direction[3] = nullptr) {
        // The process's own options are read first and written back whole, so that only the
        // structural part differs from its defaults.
        process.GetOptions(options);
        structural.SetEndCut(endCut);
        structural.SetLockingFeatures(lockingFeatures);
        structural.SetEndSlots(endSlots);
        if (direction) structural.SetExtrudeDirection(direction);
        options.SetStructuralOptions(&structural);
        process.SetOptions(options);
    }
    // structural is declared last and so destroyed first; clearing the pointer keeps options from
    // holding the address of a dead member while it is destroyed itself.
    ~StructuralRun() { options.SetStructuralOptions(nullptr); }
};

void DeleteFeatures(CMfgPtrList& features) {
    while (!features.IsEmpty()) delete static_cast<CMfgFeature*>(features.RemoveHead());
}

} // namespace

TEST(StructuralMapper, RunsTheRecognizersOfItsSwitchesAndFreesItsBodies) {
    const int bar = structtest::MakeBar(structtest::Bar::Rectangular, structtest::kNone, false);
    ASSERT_NE(bar, 0);
    struct Case {
        const char* name;
        int endCut, locking, endSlots;
        int found, endCuts, lockingAnswer;
        int result;
        std::vector<std::string> ran;
    };
    // The end-cut recognizer comes first, and a 0 from it ends the run before locking: hence only
    // "end cuts" in the case where it fails. End slots have no recognizer of their own. With no
    // removed volume neither runs, and the result is 0.
    const std::vector<Case> cases = {
        {"all switches off", 0, 0, 0, 1, 1, 1, 0, {}},
        {"end cuts", 1, 0, 0, 1, 1, 1, 1, {"end cuts"}},
        {"end slots alone run the locking recognizer", 0, 0, 1, 1, 1, 1, 1, {"locking"}},
        {"both", 1, 1, 0, 1, 1, 1, 1, {"end cuts", "locking"}},
        {"an end-cut recognizer that fails", 1, 1, 0, 1, 0, 1, 0, {"end cuts"}},
        {"a locking recognizer that fails", 0, 1, 0, 1, 1, 0, 0, {"locking"}},
        {"an unmachined bar: no removed volume", 1, 1, 1, 0, 1, 1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StructuralRun run(c.endCut, c.locking, c.endSlots);
        CMfgMappingContext context(bar);
        CMfgPtrList features;
        // -7 is an unlikely result for Map to write, so finding it again shows that the output
        // body was left alone.
        int body = bar, out = -7;
        const int before = LiveBodies();
        ProbeStructuralMapper mapper;
        mapper.found = c.found;
        mapper.endCuts = c.endCuts;
        mapper.locking = c.lockingAnswer;
        mapper.SetAutomaticProcess(&run.process);
        EXPECT_EQ(mapper.Map(&body, features, &out, &context), c.result);
        EXPECT_EQ(mapper.ran, c.ran);
        EXPECT_EQ(out, -7);
        // The stock and the removed volume are gone on every road; the bar stays.
        for (int b : mapper.made) EXPECT_FALSE(MDLIsEntity(b));
        // This also covers a run that found no stock, where made is empty and the loop above
        // checks nothing.
        EXPECT_EQ(LiveBodies(), before);
        EXPECT_TRUE(MDLIsEntity(bar));
        // With all switches off the stock finder need not have been called, so direction may never
        // have been set. The sign is free, since an edge can run either way.
        if (c.endCut || c.locking || c.endSlots) {
            // No direction in the options: the bar's longest straight edges run along z.
            EXPECT_NEAR(std::fabs(mapper.direction.z()), 1.0, 1e-9);
        }
    }
    CMfgPtrList none;
    EXPECT_EQ(ProbeStructuralMapper().Map(nullptr, none, nullptr, nullptr), 0);
    QVBody(bar).DeleteBody();
}

TEST(StructuralMapperRegistration, TheThreeFamiliesGetTheirMappers) {
    // The registry is shared by the whole test program, so the factories found now are put back at
    // the end.
    const CMfgMapperFactory saved[3] = {FindMapperFactory(CMfgMapperKind::CorePocket),
                                        FindMapperFactory(CMfgMapperKind::McVolume),
                                        FindMapperFactory(CMfgMapperKind::StructuralFeature)};
    RegisterStructuralFeatureMappers();
    CMfgAutomaticProcess process;
    // Set on the process, not on the request: the core pocket mapper must have taken it from
    // there.
    process.SetIncludeFilletedPockets(1);
    CMfgMapperRequest request{CMfgMapperKind::CorePocket};
    request.process = &process;
    std::unique_ptr<CMfgModuleMapper> core(CreateRegisteredMapper(request));
    auto* corePocket = dynamic_cast<CMfgCorePocketMapper*>(core.get());
    ASSERT_NE(corePocket, nullptr);
    EXPECT_EQ(corePocket->GetFilletedFeatures(), 1);
    request.kind = CMfgMapperKind::McVolume;
    std::unique_ptr<CMfgModuleMapper> volume(CreateRegisteredMapper(request));
    EXPECT_NE(dynamic_cast<CMfgMcVolMapper*>(volume.get()), nullptr);
    request.kind = CMfgMapperKind::StructuralFeature;
    std::unique_ptr<CMfgModuleMapper> structural(CreateRegisteredMapper(request));
    EXPECT_NE(dynamic_cast<CMfgStructuralFeatMapper*>(structural.get()), nullptr);
    request.process = nullptr;
    // request.kind is still StructuralFeature, so the refusal without a process is checked for
    // that family.
    EXPECT_EQ(CreateRegisteredMapper(request), nullptr);
    RegisterMapperFactory(CMfgMapperKind::CorePocket, saved[0]);
    RegisterMapperFactory(CMfgMapperKind::McVolume, saved[1]);
    RegisterMapperFactory(CMfgMapperKind::StructuralFeature, saved[2]);
}

namespace {

// One feature as the end-to-end runs expect it: its type, its CEF and CSF faces as (normal, height
// along the normal) and its depth.
struct FaceAt {
    double nx, ny, nz, height;
    // NaN stands for no condition, because 0 is a valid coordinate. A fifth value in a braced list
    // sets throughZ; throughX needs a sixth.
    double throughZ = std::nan("");
    double throughX = std::nan("");
};
struct ExpectedFeature {
    int type;
    std::vector<FaceAt> cefs;
    std::vector<FaceAt> csfs;
    double depth;
};

// A face that is not found stays in the list as 0, so the lists differ instead of the miss going
// unseen.
std::vector<int> FacesAt(int body, const std::vector<FaceAt>& where) {
    std::vector<int> faces;
    for (const FaceAt& w : where)
        faces.push_back(structtest::FaceWithNormalAt(body, w.nx, w.ny, w.nz, w.height,
                                                     std::isnan(w.throughZ) ? nullptr : &w.throughZ,
                                                     std::isnan(w.throughX) ? nullptr : &w.throughX));
    return faces;
}

// Faces are compared as sets, so the order in which a feature lists them does not matter.
std::vector<int> Sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

} // namespace

TEST(StructuralMapper, EndCutsAndLockingFeaturesOfBarsEndToEnd) {
    using structtest::Bar;
    // The length of (0, 1, 2). The heights below are dot products with the unit normal: (0, 0,
    // 200) and (0, 20, 190) both give 400 / s, about 178.9, so both points lie on the end face.
    const double s = std::sqrt(5.0);
    // The angled end face of the bars: normal (0, 1, 2) / sqrt 5, through (y 0, z 200).
    const FaceAt angled{0.0, 1.0 / s, 2.0 / s, 400.0 / s};
    // The wedge beyond it reaches the corner (y 20, z 200), at 420 / sqrt 5 along the normal.
    const double wedgeDepth = 20.0 / s;
    const ExpectedFeature endCut{44, {angled}, {}, wedgeDepth};
    // The angled end split by the slot: its two faces on one plane make one end cut.
    const FaceAt angledLeft{0.0, 1.0 / s, 2.0 / s, 400.0 / s, std::nan(""), 1.0};
    // The slot x in [3, 7] leaves strips [0, 3] and [7, 10]; x = 1 and x = 9 pick one face each.
    // Without them normal and height would return the same face twice.
    const FaceAt angledRight{0.0, 1.0 / s, 2.0 / s, 400.0 / s, std::nan(""), 9.0};
    const ExpectedFeature splitEndCut{44, {angledLeft, angledRight}, {}, wedgeDepth};
    // The walls look into the notch: the one at z = 90 up, the one at z = 110 down, hence height
    // -110 along its normal. The depth is 20 - 15 = 5; on the L below, 20 - 14 = 6.
    const ExpectedFeature barNotch{43, {{0, 1, 0, 15}}, {{0, 0, 1, 90}, {0, 0, -1, -110}}, 5.0};
    const ExpectedFeature lNotch{43, {{1, 0, 0, 14}}, {{0, 0, 1, 90}, {0, 0, -1, -110}}, 6.0};
    // Both end slots have their floor in the plane y = 15. z = 13 lies in [10, 16] and z = 187 in
    // [184, 190], which tells the two floors apart.
    const ExpectedFeature nearSlot{43, {{0, 1, 0, 15, 13}}, {{0, 0, 1, 10}, {0, 0, -1, -16}}, 5.0};
    const ExpectedFeature farSlot{43, {{0, 1, 0, 15, 187}}, {{0, 0, 1, 184}, {0, 0, -1, -190}}, 5.0};
    struct Case {
        const char* name;
        Bar bar;
        unsigned machining;
        int endCut, locking, endSlots;
        int result;
        std::vector<ExpectedFeature> features;
    };
    // Result 0 goes with a bar from which nothing was removed. Material that was removed but gives
    // no feature, as with the end-cut switch off or the open slot, is still a 1 with an empty
    // list.
    const std::vector<Case> cases = {
        {"an unmachined bar", Bar::Rectangular, structtest::kNone, 1, 1, 1, 0, {}},
        {"an angled end cut", Bar::Rectangular, structtest::kAngledEnd, 1, 0, 0, 1, {endCut}},
        {"an angled end cut with the end-cut switch off", Bar::Rectangular, structtest::kAngledEnd, 0, 1, 0, 1, {}},
        {"a locking notch", Bar::Rectangular, structtest::kLockingNotch, 0, 1, 0, 1, {barNotch}},
        {"end slots", Bar::Rectangular, structtest::kEndSlots, 0, 0, 1, 1, {nearSlot, farSlot}},
        {"a slot open at the end makes no locking feature", Bar::Rectangular, structtest::kOpenEndSlot, 1, 1, 1, 1, {}},
        {"an angled end split by a slot", Bar::Rectangular, structtest::kAngledEnd | structtest::kFarEndSlot, 1, 0, 0, 1,
         {splitEndCut}},
        {"an angled end and a notch", Bar::Rectangular, structtest::kAngledEnd | structtest::kLockingNotch, 1, 1, 0, 1,
         {endCut, barNotch}},
        {"an unmachined L profile", Bar::LProfile, structtest::kNone, 1, 1, 1, 0, {}},
        {"an L profile with an angled end and a notch", Bar::LProfile,
         structtest::kAngledEnd | structtest::kLockingNotch, 1, 1, 0, 1, {endCut, lNotch}},
    };
    const double alongZ[3] = {0.0, 0.0, 1.0};
    for (bool nurbs : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (nurbs ? " (B-surface copy)" : ""));
            const int part = structtest::MakeBar(c.bar, c.machining, nurbs);
            ASSERT_NE(part, 0);
            const int before = LiveBodies();
            {
                // The B-surface copies run with the direction picked in the options, the analytic bars
                // with none (their longest straight edge gives it).
                StructuralRun run(c.endCut, c.locking, c.endSlots, nurbs ? alongZ : nullptr);
                CMfgMappingContext context(part);
                int body = part, out = 0;
                // The body is paired with itself: the mapper works on the very part whose face
                // tags the expectations look up.
                context.SetFaceMap(context.BuildFaceMap(&body, &body));
                CMfgPtrList features;
                CMfgStructuralFeatMapper mapper;
                mapper.SetAutomaticProcess(&run.process);
                EXPECT_EQ(mapper.Map(&body, features, &out, &context), c.result);
                // Together with a match for each expected feature this rules out extras, since the
                // expected features of a case differ in their faces.
                EXPECT_EQ(features.GetCount(), static_cast<int>(c.features.size()));
                std::vector<CMfgMillingFeature*> got;
                CMfgPtrList::POSITION at = features.GetHeadPosition();
                while (at) got.push_back(static_cast<CMfgMillingFeature*>(features.GetNext(at)));
                for (const ExpectedFeature& want : c.features) {
                    // The feature of these faces, wherever it stands in the list.
                    const std::vector<int> wantCefs = Sorted(FacesAt(part, want.cefs));
                    const std::vector<int> wantCsfs = Sorted(FacesAt(part, want.csfs));
                    CMfgMillingFeature* feature = nullptr;
                    for (CMfgMillingFeature* candidate : got) {
                        AQVList<int> cefs, csfs;
                        candidate->GetCEFs(cefs);
                        candidate->GetCSFs(csfs);
                        std::vector<int> gotCefs, gotCsfs;
                        for (int i = 0; i < cefs.GetCount(); ++i) gotCefs.push_back(cefs[i]);
                        for (int i = 0; i < csfs.GetCount(); ++i) gotCsfs.push_back(csfs[i]);
                        // Type and both face sets must agree, so a feature with a wall too many is
                        // no match.
                        if (candidate->GetType() == want.type && Sorted(gotCefs) == wantCefs &&
                            Sorted(gotCsfs) == wantCsfs)
                            feature = candidate;
                    }
                    EXPECT_NE(feature, nullptr) << "no feature of type " << want.type << " on the expected faces";
                    // Goes on instead of ending the test: the features and the part must still be
                    // deleted, or they would stay in the session for later tests.
                    if (!feature) continue;
                    EXPECT_EQ(feature->GetCategory(), 2);
                    EXPECT_NEAR(feature->GetMaxDepth(), want.depth, 1e-4);
                    EXPECT_NE(feature->GetBottomProfileSheet(), 0);
                    EXPECT_NE(feature->GetTopProfileSheet(), 0);
                    if (want.type == 44) {
                        EXPECT_EQ(feature->GetEndType(), 3);
                        EXPECT_EQ(feature->GetSlotType(), 1);
                    } else {
                        EXPECT_EQ(feature->GetDraftType(), 1);
                    }
                }
                // The features go while the process and the context still exist; the end of the
                // block then destroys the rest before the bodies are counted.
                DeleteFeatures(features);
            }
            // Nothing of the run is left in the session once its features are gone.
            EXPECT_EQ(LiveBodies(), before);
            EXPECT_TRUE(MDLIsEntity(part));
            QVBody(part).DeleteBody();
        }
    }
}
