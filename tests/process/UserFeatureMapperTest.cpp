/*
 * Checks how instances of user templates become CMfgUserFeature objects. Templates are made from
 * faces of a reference block, while the automatic and local mappings search a working copy of it;
 * the face map in the context leads from the copy back to the block, so that results name
 * reference faces. Some tests go through Map, MapLocal or a whole process run, others hand made-up
 * instances straight to MapUserFeatures. The template lists are reached through static functions
 * of CMfgProcess, so they are shared by all process objects and must be ended after each test. A
 * template also remembers whether its seed, the instance on its own faces, was met, so the order
 * of calls matters.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "ProcessFixtures.h"
#include "containers/AQVLinList.h"
#include "featuremodel/AqvProgress.h"
#include "featuremodel/CMfgUserFeature.h"
#include "ffeature/control/AqvNotification.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgLocalProcess.h"
#include "process/CMfgMappingContext.h"
#include "process/CMfgUserFeatureMapper.h"
#include "process/RecognitionLibrary.h"
#include "process/UdfTemplateDefinition.h"
#include "udf/UdfFeature.h"
#include "udf/UdfLibrary.h"
#include "udf/UdfTemplate.h"

using processtest::Faces;
using processtest::FaceWithNormal;
using processtest::Items;
using processtest::List;

namespace {

// An unset origin gives an empty vector, which never equals three expected numbers. The start
// values of -1 keep a getter that reports success without writing from passing as the zero origin.
std::vector<double> Origin(const CMfgFeatureFrame* frame, int relative) {
    double o[3] = {-1, -1, -1};
    const int ok = relative ? frame->GetRelativeOrigin(o) : frame->GetAbsoluteOrigin(o);
    return ok ? std::vector<double>(o, o + 3) : std::vector<double>{};
}

// As with Origin, an unset matrix gives an empty vector. The nine numbers are compared with
// kIdentity, which reads the same by rows or by columns.
std::vector<double> Matrix(const CMfgFeatureFrame* frame, int relative) {
    double m[9];
    const int ok = relative ? frame->GetRelativeMatrix(m) : frame->GetAbsoluteMatrix(m);
    return ok ? std::vector<double>(m, m + 9) : std::vector<double>{};
}

const std::vector<double> kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// The untyped entry must be cast to CMfgFeature, the type it is stored as, before the dynamic
// cast. An entry of another type becomes null but keeps its place, so indexes match those of the
// list.
std::vector<CMfgUserFeature*> UserFeatures(CMfgPtrList& list) {
    std::vector<CMfgUserFeature*> out;
    for (CMfgPtrList::POSITION pos = list.GetHeadPosition(); pos;)
        out.push_back(dynamic_cast<CMfgUserFeature*>(static_cast<CMfgFeature*>(list.GetNext(pos))));
    return out;
}

// Global because the callback is a plain function that is given nothing but the record. A test
// resets it before use.
int g_progressCalls = 0;
// A reply of 0 asks the run to stop, 1 lets it go on. Only event 44 is refused; a null record
// counts as go on.
int StopAtStart(CMfgProgressRecord* record) {
    ++g_progressCalls;
    return record && record->GetEvent() == 44 ? 0 : 1;
}

// Owns both bodies, the mapped features and the recognized instances. A test that takes features
// from a mapper must add them to features, or they are not deleted.
class UserFeatureMapping : public ::testing::Test {
protected:
    void SetUp() override {
        body = processtest::MakeBlock();
        top = FaceWithNormal(body, 0, 0, 1);
        side = FaceWithNormal(body, 1, 0, 0);
        bottom = FaceWithNormal(body, 0, 0, -1);
        // The copy has face tags of its own, so a result that still named copy faces would fail
        // the comparisons with top and side.
        working = QVBody(body).Copy().GetTag();
        ASSERT_NE(working, 0);
    }
    // The callback and the template lists are not members and would reach into the next test if
    // they stayed. The instances are deleted before the templates they were built from are ended.
    void TearDown() override {
        aqv_set_progress_callback(nullptr);
        for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;)
            delete static_cast<CMfgFeature*>(features.GetNext(pos));
        udf_delete_features(recognized);
        process.EndUserFeatureTemplates();
        QVBody(working).DeleteBody();
        QVBody(body).DeleteBody();
    }
    // A started registry with one active template on the block's faces.
    UdfFacesetTemplate* Activate(const char* name, const AQVList<int>& faces, int orient) {
        // Starts the registry only when there is none, so a second call in the same test adds to
        // the first template's library.
        if (!CMfgProcess::GetUserFeatureTemplateLibrary()) process.StartUserFeatureTemplates();
        UdfTemplateDefinition definition;
        definition.SetBody(body);
        definition.SetFaces(faces);
        definition.SetName(name);
        UdfRecognitionOptions udf;
        // One switch sets both options: with orient 0 the mapped features have no frame.
        udf.SetRecognizeSameSizeFeatures(orient);
        udf.SetComputeFeatureOrientation(orient);
        definition.SetOptions(udf);
        if (!process.CreateUserFeatureTemplate(definition).IsOk()) return nullptr;
        process.ActivateUserFeatureTemplate(name);
        // A recognition run copies the part after its templates are made, so that the working copy
        // carries the marks of the templates' faces.
        QVBody(working).DeleteBody();
        // The tag in working changes here. Face maps and face tags of the copy must therefore be
        // taken after the last Activate call.
        working = QVBody(body).Copy().GetTag();
        AQV_Lin_List* library = CMfgProcess::GetUserFeatureTemplateLibrary();
        // Creation appends to the library, so the newest template is its last entry.
        return static_cast<UdfFacesetTemplate*>((*library)[library->num_entry() - 1]);
    }
    // A recognized feature of the template with the given placement translation (none: null).
    UdfFacesetFeature* Instance(UdfFacesetTemplate* source, int seed, const double* shift) {
        // The null stands for the entity id map: such an instance can't be matched to the
        // template's faces through ids, and counts as seed only if it is flagged.
        auto* f = new UdfFacesetFeature(source, List({top, side}), List({bottom}), nullptr);
        if (seed) f->ClaimSeedFaces();
        // The axes are unit vectors and the scale is 1, so instances differ in translation alone
        // and expected origins can be read off the shift.
        if (shift) f->SetPlacementFromTransf(QVTransf(QVMatrix(QVVector(1, 0, 0), QVVector(0, 1, 0), QVVector(0, 0, 1)),
                                                      QVVector(shift[0], shift[1], shift[2]), 1.0, 0, 0, 0));
        recognized.Append(f);
        return f;
    }

    CMfgAutomaticProcess process;
    int body = 0, working = 0, top = 0, side = 0, bottom = 0;
    CMfgPtrList features;
    UdfFeatureList recognized;
};

TEST_F(UserFeatureMapping, WithoutSelectedTemplatesOrAContextNothingIsMapped) {
    CMfgMappingContext context(body);
    context.SetFaceMap(context.BuildFaceMap(&working, &body));
    CMfgUserFeatureMapper mapper;
    int work = working, out = 0;
    EXPECT_EQ(mapper.Map(&work, features, &out, &context), 0);  // no process link
    mapper.SetAutomaticProcess(&process);
    EXPECT_EQ(mapper.Map(&work, features, &out, nullptr), 0);
    EXPECT_EQ(mapper.Map(&work, features, &out, &context), 0);  // registry never started
    // Mapping nothing still passes the body on: out is the working tag here, and becomes 0 below
    // when the input body is 0.
    EXPECT_EQ(out, working);
    process.StartUserFeatureTemplates();
    EXPECT_EQ(mapper.Map(&work, features, &out, &context), 0);  // started, nothing active
    int none = 0;
    EXPECT_EQ(mapper.Map(&none, features, &out, &context), 0);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(features.GetCount(), 0);
}

TEST_F(UserFeatureMapping, TheSeedOnTheWorkingCopyNamesReferenceFacesWithAnIdentityFrame) {
    ASSERT_NE(Activate("Step", List({top, side}), 1), nullptr);
    CMfgMappingContext context(body);
    // The order of the arguments gives the direction: from faces of the working copy to faces of
    // the reference body.
    context.SetFaceMap(context.BuildFaceMap(&working, &body));
    CMfgUserFeatureMapper mapper;
    mapper.SetAutomaticProcess(&process);
    int work = working, out = 0;
    // The return value means success and is not a count; this call delivers three features.
    ASSERT_EQ(mapper.Map(&work, features, &out, &context), 1);
    EXPECT_EQ(out, working);
    // The seed first, then the block's other pairs of adjacent faces, every face in one of them.
    ASSERT_EQ(features.GetCount(), 3);
    std::vector<int> covered;
    for (CMfgUserFeature* each : UserFeatures(features)) {
        AQVList<int> faces;
        each->GetFaces(faces);
        EXPECT_EQ(faces.GetCount(), 2);
        for (int i = 0; i < faces.GetCount(); ++i) covered.push_back(faces[i]);
        EXPECT_NE(each->GetFrame(), nullptr);
    }
    // std::unique drops only neighbouring duplicates, hence the sort. Three features with two
    // faces each give six entries, and six distinct ones mean that no face is used twice.
    std::sort(covered.begin(), covered.end());
    EXPECT_EQ(std::unique(covered.begin(), covered.end()) - covered.begin(), 6);
    CMfgUserFeature* f = UserFeatures(features)[0];
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetType(), 35);
    EXPECT_EQ(f->GetCategory(), 6);
    EXPECT_STREQ(f->GetTemplateName(), "Step");
    EXPECT_EQ(f->GetSeedFlag(), 1);
    EXPECT_EQ(f->GetSameSizeFlag(), 1);
    AQVList<int> own;
    f->GetFaces(own);
    EXPECT_EQ(own.GetCount(), 2);
    // These are tags of the reference body although the search ran on the copy, which shows that
    // the face map was applied.
    EXPECT_TRUE(own.Find(top) && own.Find(side));
    AQVList<int> base;
    f->GetBaseFaces(base);
    // Top and the +x side leave four of the six faces: bottom, -x, +y and -y. Each of them touches
    // one of the two.
    EXPECT_EQ(base.GetCount(), 4);
    // The seed's faces correspond to themselves.
    AQVOrderedMap<int, int> inverse;
    f->GetInverseFaceCorrespondence(inverse);
    ASSERT_EQ(inverse.GetCount(), 2);
    for (int face : {top, side}) {
        int v = 0;
        EXPECT_TRUE(inverse.Lookup(face, v));
        EXPECT_EQ(v, face);
    }
    const CMfgFeatureFrame* frame = f->GetFrame();
    ASSERT_NE(frame, nullptr);
    // The seed is the origin for its template's frames, so its absolute and its relative frame are
    // both the identity at zero.
    EXPECT_EQ(Origin(frame, 0), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(Matrix(frame, 1), kIdentity);
    EXPECT_EQ(Origin(frame, 1), (std::vector<double>{0, 0, 0}));

    // A second call hands over only what it made: the first feature is the caller's already.
    ASSERT_EQ(mapper.Map(&work, features, &out, &context), 1);
    ASSERT_EQ(features.GetCount(), 6);
    for (int i = 3; i < 6; ++i) {
        CMfgUserFeature* again = UserFeatures(features)[static_cast<size_t>(i)];
        EXPECT_NE(again, f);
        EXPECT_EQ(again->GetSeedFlag(), 0);  // the template has met its seed
    }
}

TEST_F(UserFeatureMapping, AZeroProgressReplyStopsBeforeRecognition) {
    ASSERT_NE(Activate("Step", List({top, side}), 0), nullptr);
    CMfgMappingContext context(body);
    context.SetFaceMap(context.BuildFaceMap(&working, &body));
    CMfgUserFeatureMapper mapper;
    mapper.SetAutomaticProcess(&process);
    g_progressCalls = 0;
    // Stays in force for later calls until it is cleared, so it must be taken off before the
    // second Map, which would otherwise be stopped as well.
    aqv_set_progress_callback(StopAtStart);
    int work = working, out = 0;
    EXPECT_EQ(mapper.Map(&work, features, &out, &context), 0);
    // A single call shows that the run ended at its first progress report.
    EXPECT_EQ(g_progressCalls, 1);
    aqv_set_progress_callback(nullptr);
    // The template's seed is still to be found.
    EXPECT_EQ(mapper.Map(&work, features, &out, &context), 1);
    ASSERT_EQ(features.GetCount(), 3);
    EXPECT_EQ(UserFeatures(features)[0]->GetSeedFlag(), 1);
    EXPECT_EQ(UserFeatures(features)[0]->GetFrame(), nullptr);  // no orientation asked
}

TEST_F(UserFeatureMapping, LocalMappingNeedsEveryTemplateFaceSelected) {
    ASSERT_NE(Activate("Step", List({top, side}), 0), nullptr);
    CMfgMappingContext context(body);
    context.SetFaceMap(context.BuildFaceMap(&working, &body));
    CMfgLocalProcess local;
    CMfgUserFeatureMapper mapper;
    // The templates were activated through the automatic process, yet the mapper linked to a local
    // one finds them, because the active list is shared.
    mapper.SetLocalProcess(&local);
    // Pairs the faces of copy and block by index, which relies on Faces listing both bodies in the
    // same order.
    const std::vector<int> w = Faces(working), r = Faces(body);
    auto workingFace = [&](int reference) {
        for (size_t i = 0; i < r.size(); ++i)
            if (r[i] == reference) return w[i];
        return 0;
    };
    int work = working, out = 0;
    // Only one of the two template faces is selected, so no instance can be complete and the
    // result is 0.
    AQVList<int> some = List({workingFace(top)});
    EXPECT_EQ(mapper.MapLocal(some, &work, features, &out, &context), 0);
    AQVList<int> all = List({workingFace(top), workingFace(side)});
    EXPECT_EQ(mapper.MapLocal(all, &work, features, &out, &context), 1);
    EXPECT_EQ(out, working);
    // The automatic mapping finds three pairs on this block; here the selection limits the result
    // to the one pair inside it.
    EXPECT_EQ(features.GetCount(), 1);
}

TEST_F(UserFeatureMapping, InstancesGetFramesRelativeToTheSeedOfTheirRun) {
    process.StartUserFeatureTemplates();
    CMfgMappingContext context(body);
    // The instances are built on the block itself and not on the copy, so the map goes from the
    // block to itself.
    context.SetFaceMap(context.BuildFaceMap(&body, &body));

    struct Case {
        const char* what;
        const char* secondName;
        int seedFirst;
        int related;  // the second instance gets a relative frame
    };
    // Two conditions decide about a relative frame: the run has a seed, and the template names
    // agree without regard to letter case. The second case has two separate templates that still
    // count as one.
    for (const Case c : {Case{"one template", "Pocket", 1, 1}, Case{"same name in other letter case", "POCKET", 1, 1},
                         Case{"another name", "Slot", 1, 0}, Case{"no seed in the run", "Pocket", 0, 0}}) {
        SCOPED_TRACE(c.what);
        // A face carries the mark of the last template made from it, so the seed's template comes last.
        UdfFacesetTemplate* second = Activate(c.secondName, List({top, side}), 0);
        UdfFacesetTemplate* first = Activate("Pocket", List({top, side}), 0);
        ASSERT_TRUE(first && second);
        const double here[3] = {0, 0, 0}, there[3] = {10, 0, 0};
        // The seed comes second in the recognizer's order; the run puts it first.
        Instance(second, 0, there);
        Instance(first, c.seedFirst, here);
        Instance(first, 0, nullptr);  // no placement: no frame, skipped

        CMfgUserFeatureMapper mapper;
        // No process link is needed, because MapUserFeatures gets finished instances and does no
        // search.
        mapper.SetContext(&context);
        ASSERT_EQ(mapper.MapUserFeatures(recognized), 1);
        // Copies the pointers. Adding them to features leaves their deletion to TearDown, while
        // own is only read afterwards.
        CMfgPtrList own(mapper.GetOwnFeatures());
        features.AddTailList(&own);
        const std::vector<CMfgUserFeature*> made = UserFeatures(own);
        ASSERT_EQ(made.size(), 3u);
        // The results keep the order of recognized: the shifted instance is 0, the seed candidate
        // 1, the one without placement 2. Handling the seed first doesn't change that.
        EXPECT_EQ(made[2]->GetFrame(), nullptr);
        const CMfgFeatureFrame* instance = made[0]->GetFrame();
        const CMfgFeatureFrame* seed = made[1]->GetFrame();
        ASSERT_TRUE(instance && seed);
        EXPECT_EQ(Origin(instance, 0), (std::vector<double>{10, 0, 0}));
        // With the seed at (0, 0, 0) and no rotation, an instance at (10, 0, 0) has the same
        // relative origin, 10 - 0 = 10.
        EXPECT_EQ(instance->IsRelativeSet(), c.related);
        if (c.related) {
            EXPECT_EQ(Origin(instance, 1), (std::vector<double>{10, 0, 0}));
            EXPECT_EQ(Matrix(instance, 1), kIdentity);
        }
        // Depends on the seed flag alone: under another name the instance has no relative frame,
        // but the seed still has its own.
        EXPECT_EQ(seed->IsRelativeSet(), c.seedFirst);
        if (c.seedFirst) {
            EXPECT_EQ(Origin(seed, 1), (std::vector<double>{0, 0, 0}));
            EXPECT_EQ(Matrix(seed, 1), kIdentity);
        }
        udf_delete_features(recognized);
        // The active list lasts from case to case. Where both names are Pocket, the loop removes
        // one entry on each pass, so two passes are needed.
        for (const char* name : {"Pocket", c.secondName}) process.DeactivateUserFeatureTemplate(name);
    }
}

TEST_F(UserFeatureMapping, AnInstanceOnTheTemplatesOwnFacesBecomesTheSeed) {
    process.StartUserFeatureTemplates();
    UdfFacesetTemplate* source = Activate("Step", List({top, side}), 0);
    ASSERT_NE(source, nullptr);
    CMfgMappingContext context(body);
    context.SetFaceMap(context.BuildFaceMap(&body, &body));
    // A recognized instance that is not flagged as seed but lies on the template's faces, with
    // the entity map of the template.
    auto* map = new UdfEntityIdMap(*source->GetFacesetData()->GetIdMap(2));
    // The seed is not claimed here, so the flag expected below must come from comparing the faces
    // and ids with those of the template.
    recognized.Append(new UdfFacesetFeature(source, List({top, side}), List({}), map));
    CMfgUserFeatureMapper mapper;
    mapper.SetContext(&context);
    ASSERT_EQ(mapper.MapUserFeatures(recognized), 1);
    CMfgPtrList own(mapper.GetOwnFeatures());
    features.AddTailList(&own);
    CMfgUserFeature* f = UserFeatures(own)[0];
    EXPECT_EQ(f->GetSeedFlag(), 1);
    AQVOrderedMap<int, int> inverse;
    f->GetInverseFaceCorrespondence(inverse);
    EXPECT_EQ(inverse.GetCount(), 2);

    // Once the template has met its seed, the same faces make no seed.
    source->GetFacesetData()->SetMarksReleased(1);
    // A new mapper starts with an empty list of its own, so the first entry of more belongs to
    // this run and not to the one before.
    CMfgUserFeatureMapper later;
    later.SetContext(&context);
    ASSERT_EQ(later.MapUserFeatures(recognized), 1);
    CMfgPtrList more(later.GetOwnFeatures());
    features.AddTailList(&more);
    EXPECT_EQ(UserFeatures(more)[0]->GetSeedFlag(), 0);
}

TEST_F(UserFeatureMapping, AnAutomaticRunForUserFeaturesFindsTheActiveTemplates) {
    ASSERT_NE(Activate("Step", List({top, side}), 0), nullptr);
    process.SelectUserFeaturesOnly();
    int work = working, reference = body;
    // Unlike Map, Run returns the number of features found. It is given no context, only the
    // reference body.
    EXPECT_EQ(process.Run(&work, features, &reference), 3);
    ASSERT_EQ(features.GetCount(), 3);
    int seeds = 0;
    for (CMfgUserFeature* f : UserFeatures(features)) {
        ASSERT_NE(f, nullptr);
        if (!f->GetSeedFlag()) continue;
        ++seeds;
        AQVList<int> own;
        f->GetFaces(own);
        EXPECT_TRUE(own.Find(top) && own.Find(side));
    }
    EXPECT_EQ(seeds, 1);
    // A depth of 0 means that each recognition the run opened on a body was closed again.
    EXPECT_EQ(aqv_body_recognition_depth(), 0);
}

}  // namespace
