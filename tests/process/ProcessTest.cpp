/*
 * Exercises CMfgAutomaticProcess, from its single steps (marking faces, reconciling features,
 * planning mappers) to whole runs and the boss pocket pass, and then the start and end of the
 * recognition library. Scripted mappers enter a run through a factory, so the features going in
 * are known and the result can be compared exactly. A run works on two bodies: mappers get a
 * working copy, and the context's face map leads from its faces to those of the reference body.
 * The library name, the attribute definitions, the geometry mode and the progress callback are
 * process-wide, so fixtures and tests reset them around their use. Features are bare heap
 * pointers, which a test deletes unless a parent feature or chain owns them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "MIL/para/MDL/CSimGeomCache.h"
#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/MILEntity.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/RecognitionAttribs.h"
#include "ProcessFixtures.h"
#include "featuremodel/AqvProgress.h"
#include "featuremodel/CMfgFeatureManager.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgGenericMillingFeature.h"
#include "featuremodel/CMfgUserFeature.h"
#include "ffeature/control/AqvNotification.h"
#include "geometry/QVTolerance.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgMappingContext.h"
#include "process/CMfgModuleMapper.h"
#include "process/RecognitionLibrary.h"

using processtest::Faces;
using processtest::List;
using processtest::Milling;

namespace {

using Kind = CMfgMapperKind;

// A process whose fields the tests can read and whose mappers the tests supply.
class ProbeProcess : public CMfgAutomaticProcess {
public:
    int Holes() const { return recognizeHoles; }
    int CompoundHoles() const { return recognizeCompoundHoles; }
    int Pockets() const { return recognizePockets; }
    int Filleted() const { return includeFilletedPockets; }
    int GenericMilling() const { return recognizeGenericMilling; }
    int CAxis() const { return recognizeCAxisFeatures; }
    int BossPass() const { return bossPocketPass; }
    int UserFeatures() const { return recognizeUserFeatures; }
    void SetUserFeatures(int v) { recognizeUserFeatures = v; }
    CMfgPtrList& Accumulated() { return accumulated; }

    std::function<CMfgModuleMapper*(Kind)> factory;

protected:
    // The run owns the mapper it gets from here and destroys it, which the tests check by counting
    // destructions. With no factory set, null comes back for every kind, and that is how a run
    // without mappers is made.
    CMfgModuleMapper* CreateMapper(Kind kind) override { return factory ? factory(kind) : nullptr; }
};

class Process : public ::testing::Test {
protected:
    void SetUp() override {
        body = processtest::MakeBlock();
        faces = Faces(body);
        // The tests index faces[0] to faces[5] unchecked. A fatal failure in SetUp keeps the test
        // body from running, so a shorter list is never indexed.
        ASSERT_EQ(faces.size(), 6u);
        // The tests of marking and reconciling call the process directly, outside a run, so the
        // attribute that holds the marks is defined here beforehand.
        DefineFaceFeatureAttrib(MILEntity(body));
    }
    // The callback outlives a test unless it is cleared, and the ones used here write to globals.
    // Clearing it in TearDown also covers a test that left early at a fatal assertion.
    void TearDown() override { aqv_set_progress_callback(nullptr); }
    int body = 0;
    std::vector<int> faces;
};

// Returns the features in the order the mark lists them. A face without the attribute and a face
// whose mark is empty both give an empty vector, so a test that must tell them apart asks
// FindFaceFeatureAttrib itself.
std::vector<CMfgFeature*> FeaturesOnFace(int face) {
    std::vector<CMfgFeature*> out;
    if (CMfgFaceAttribute* mark = FindFaceFeatureAttrib(QVFace(face))) {
        CMfgPtrList list;
        mark->GetFeatures(list);
        for (CMfgPtrList::POSITION pos = list.GetHeadPosition(); pos;)
            out.push_back(static_cast<CMfgFeature*>(list.GetNext(pos)));
    }
    return out;
}

TEST_F(Process, AFreshProcessRecognizesHolesAndPocketsOnly) {
    ProbeProcess p;
    EXPECT_EQ(p.Holes(), 1);
    EXPECT_EQ(p.CompoundHoles(), 1);
    EXPECT_EQ(p.Pockets(), 1);
    EXPECT_EQ(p.Filleted(), 1);
    EXPECT_EQ(p.BossPass(), 1);
    EXPECT_EQ(p.GenericMilling(), 0);
    EXPECT_EQ(p.CAxis(), 0);
    EXPECT_EQ(p.GetRegroupAfterRun(), 0);
    EXPECT_EQ(p.GetProcessType(), 0);
    // One call turns off the families that were on above, and the sum of the five flags checks
    // them together: with flags of 0 or 1 it is zero only when each of them is.
    p.SelectUserFeaturesOnly();
    EXPECT_EQ(p.Holes() + p.CompoundHoles() + p.Pockets() + p.Filleted() + p.GenericMilling(), 0);
    EXPECT_EQ(p.UserFeatures(), 1);
}

TEST_F(Process, MarksRecordEachFeatureOnItsFacesOnce) {
    ProbeProcess p;
    // The pocket takes faces 0 and 1 and the first island faces 1 and 2, so face 1 is shared and
    // has to carry both marks, the parent's ahead of the island's.
    auto* pocket = Milling<CMfgPocketFeature>({faces[0], faces[1]});
    auto* islandA = Milling<CMfgBossFeature>({faces[1], faces[2]});
    auto* islandB = Milling<CMfgBossFeature>({faces[3]});
    pocket->AddIsland(islandA);
    pocket->AddIsland(islandB);
    CMfgPtrList list;
    // Only the pocket goes into the list. The marks expected on faces 1 and 3 therefore show that
    // marking goes down into the islands of a listed feature.
    list.AddTail(pocket);
    p.MarkFeatureFaces(list);
    // The second call must add nothing: face 0 still lists the pocket once, not twice.
    p.MarkFeatureFaces(list);
    EXPECT_EQ(FeaturesOnFace(faces[0]), std::vector<CMfgFeature*>{pocket});
    EXPECT_EQ(FeaturesOnFace(faces[1]), (std::vector<CMfgFeature*>{pocket, islandA}));
    EXPECT_EQ(FeaturesOnFace(faces[3]), std::vector<CMfgFeature*>{islandB});
    EXPECT_TRUE(FeaturesOnFace(faces[4]).empty());
    p.ClearFeatureFaceMarks();
    // Clearing takes the attribute itself off the face, so the lookup gives null rather than a
    // mark with no features.
    for (int f : faces) EXPECT_EQ(FindFaceFeatureAttrib(QVFace(f)), nullptr);
    delete pocket;  // with its islands
}

// Covering asks whether the faces of all the other features lie within those of the one feature.
// The inner pocket's faces 0 and 1 lie within the slot's 0, 1 and 2, which gives 1; the outside
// pocket adds face 4, which gives 0. The core pocket on face 2 would fit as well, but its category
// 1 alone turns the answer to 0. With no others there is nothing left uncovered, so the answer is
// 1.
TEST_F(Process, CoveringNeedsAPocketOrSlotAndCategoryZeroFeatures) {
    ProbeProcess p;
    auto* slot = Milling<CMfgSlotFeature>({faces[0], faces[1], faces[2]});
    auto* boss = Milling<CMfgBossFeature>({faces[0], faces[1], faces[2]});
    auto* inner = Milling<CMfgPocketFeature>({faces[0], faces[1]});
    auto* corePocket = Milling<CMfgPocketFeature>({faces[2]}, 1);
    auto* outside = Milling<CMfgPocketFeature>({faces[4]});
    struct Case {
        const char* name;
        CMfgFeature* feature;
        std::vector<CMfgFeature*> others;
        int expected;
    } cases[] = {
        {"slot over its faces", slot, {inner}, 1},
        {"no other features", slot, {}, 1},
        {"boss", boss, {inner}, 0},
        {"category 1 among the others", slot, {inner, corePocket}, 0},
        {"a face outside", slot, {inner, outside}, 0},
        {"null feature", nullptr, {inner}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMfgPtrList others;
        for (CMfgFeature* f : c.others) others.AddTail(f);
        EXPECT_EQ(p.CoversFeatureFaces(c.feature, others), c.expected);
    }
    for (CMfgFeature* f : std::vector<CMfgFeature*>{slot, boss, inner, corePocket, outside}) delete f;
}

TEST_F(Process, ReconcilingDropsDuplicatesAndAbsorbsCoveredFeatures) {
    ProbeProcess p;
    // The four earlier features split the block between them: faces 0 and 1, face 2, faces 4 and
    // 5, and face 3. Each later match can thus be traced to one earlier feature.
    auto* earlierPocket = Milling<CMfgPocketFeature>({faces[0], faces[1]});
    auto* earlierHole = Milling<CMfgPocketFeature>({faces[2]});
    auto* volume = Milling<CMfgMcVolFeature>({faces[4], faces[5]});
    auto* partial = Milling<CMfgPocketFeature>({faces[3]});
    p.Accumulated().AddTail(earlierPocket);
    p.Accumulated().AddTail(earlierHole);
    p.Accumulated().AddTail(volume);
    p.Accumulated().AddTail(partial);

    // The same pocket again, with an island that takes its place.
    auto* duplicate = Milling<CMfgPocketFeature>({faces[1], faces[0]});
    // The duplicate lists its faces as 1, 0 where the earlier pocket has 0, 1, so the match cannot
    // depend on their order. The island sits on face 5, which among the earlier features only the
    // volume has, so it is no duplicate itself.
    auto* island = Milling<CMfgBossFeature>({faces[5]});
    duplicate->AddIsland(island);
    // Faces of a machining volume never make a duplicate.
    auto* onVolume = Milling<CMfgPocketFeature>({faces[4]});
    CMfgPtrList mapped;
    mapped.AddTail(duplicate);
    mapped.AddTail(onVolume);
    p.ReconcileMappedFeatures(mapped);
    // Two features go in and two come out, but not the same two: the duplicate leaves, and its
    // island joins at the tail, behind the pocket on the volume's face.
    ASSERT_EQ(mapped.GetCount(), 2);
    EXPECT_EQ(mapped.GetAt(mapped.FindIndex(0)), onVolume);
    EXPECT_EQ(mapped.GetAt(mapped.FindIndex(1)), island);
    // Marks hold feature pointers, so one left behind after reconciling would dangle as soon as
    // its feature was deleted.
    for (int f : faces) EXPECT_EQ(FindFaceFeatureAttrib(QVFace(f)), nullptr);

    // A slot over the faces of two earlier category-0 features takes them over.
    auto* slot = Milling<CMfgSlotFeature>({faces[0], faces[1], faces[2], faces[3]});
    CMfgPtrList second;
    second.AddTail(slot);
    // The slot's faces 0 to 3 hold all the faces of the three accumulated pockets (0 and 1, 2, and
    // 3), so these move into its interpretations. The volume on faces 4 and 5 shares no face with
    // the slot and stays where it is.
    p.ReconcileMappedFeatures(second);
    ASSERT_EQ(second.GetCount(), 1);
    CMfgPtrList absorbed;
    slot->GetInterpretations(absorbed);
    EXPECT_EQ(absorbed.GetCount(), 3);  // the pocket, the hole-sized pocket and the partial one
    EXPECT_FALSE(p.Accumulated().Find(earlierPocket));
    EXPECT_FALSE(p.Accumulated().Find(earlierHole));
    EXPECT_TRUE(p.Accumulated().Find(volume));

    // The island is an entry of its own by now and no longer goes with a parent, so this loop
    // deletes it together with the pocket on the volume's face.
    for (CMfgPtrList::POSITION pos = mapped.GetHeadPosition(); pos;)
        delete static_cast<CMfgFeature*>(mapped.GetNext(pos));
    delete slot;  // with the features it absorbed
    delete volume;
}

TEST_F(Process, ReconcilingKeepsFeaturesThatShareOnlySomeFaces) {
    ProbeProcess p;
    auto* earlier = Milling<CMfgPocketFeature>({faces[0], faces[1]});
    p.Accumulated().AddTail(earlier);
    // Faces 1 and 2 against 0 and 1 have only face 1 in common. The face sets differ, so this is
    // no duplicate, and a boss never covers other features, so nothing is absorbed and both
    // features stay.
    auto* overlapping = Milling<CMfgBossFeature>({faces[1], faces[2]});
    CMfgPtrList mapped;
    mapped.AddTail(overlapping);
    p.ReconcileMappedFeatures(mapped);
    EXPECT_EQ(mapped.GetCount(), 1);
    EXPECT_TRUE(p.Accumulated().Find(earlier));
    delete overlapping;
    delete earlier;
}

TEST_F(Process, GenericMillingChainsGiveUpTheFacesOfEarlierFeatures) {
    ProbeProcess p;
    auto* pocket = Milling<CMfgPocketFeature>({faces[0], faces[1]});
    p.Accumulated().AddTail(pocket);
    // Makes a generic pocket of category 4 on the given faces. The chain that it is added to takes
    // ownership, so the test deletes chains and not members.
    auto member = [](std::initializer_list<int> f) {
        auto* m = new CMfgGenericPocketFeature;
        m->SetGenericKind(1);
        m->SetCSFs(List(f));
        m->SetCategory(4);
        return m;
    };
    // A chain whose one member lies on the pocket's faces, and one whose member keeps a face.
    auto* covered = new CMfgFeatureChain;
    covered->AddFeature(member({faces[0], faces[1]}));
    auto* kept = new CMfgFeatureChain;
    CMfgGenericMillingFeature* partial = member({faces[1], faces[2]});
    kept->AddFeature(partial);
    CMfgPtrList chains;
    chains.AddTail(covered);
    chains.AddTail(kept);
    // The member of the first chain loses faces 0 and 1, both held by the earlier pocket, and has
    // none left, so the whole chain drops out. The member of the second loses face 1 but keeps
    // face 2, so its chain stays.
    p.ReconcileFeatureChains(chains);
    ASSERT_EQ(chains.GetCount(), 1);
    EXPECT_EQ(chains.GetAt(chains.FindIndex(0)), kept);
    AQVList<int> left;
    partial->GetFaces(left);
    EXPECT_EQ(processtest::Items(left), std::vector<int>{faces[2]});
    for (int f : faces) EXPECT_EQ(FindFaceFeatureAttrib(QVFace(f)), nullptr);
    delete kept;
    p.Accumulated().RemoveAll();
    delete pocket;
}

// --- mapper list and runs ------------------------------------------------------------------

std::vector<Kind> KindsOf(const std::vector<CMfgAutomaticProcess::PlannedMapper>& plan) {
    std::vector<Kind> kinds;
    // Keeps only the kinds, in plan order and with repeats, so a kind that is planned twice has to
    // appear twice in the expected list.
    for (const auto& m : plan) kinds.push_back(m.kind);
    return kinds;
}

TEST(AutomaticProcessPlan, TheOptionsChooseTheMappers) {
    struct Case {
        const char* name;
        // Gets both objects because the switches are spread over them: some are recognition
        // options, others are set on the process itself.
        std::function<void(CMfgRecognitionOptions&, ProbeProcess&)> set;
        std::vector<Kind> expected;
    };
    // The lambda that takes its address captures nothing, and it can name this object only because
    // the object is static.
    static StructuralFeatureOptions structural;
    structural.SetEndSlots(1);
    const Case cases[] = {
        {"defaults", [](CMfgRecognitionOptions&, ProbeProcess&) {},
         {Kind::Hole, Kind::CorePocket, Kind::McPocket}},
        {"set-up direction, not a filter",
         [](CMfgRecognitionOptions& o, ProbeProcess&) { o.SetSetupDirection(0, 0, 1); },
         {Kind::Hole, Kind::McPocket}},
        {"set-up direction as a filter",
         [](CMfgRecognitionOptions& o, ProbeProcess&) {
             o.SetSetupDirection(0, 0, 1);
             // Without this switch the set-up direction takes the core-pocket mapper out of the
             // plan, as the case above shows. With it the plan is the default one again, and the
             // direction acts on the finished features instead.
             o.SetSetupDirectionSwitch(1);
         },
         {Kind::Hole, Kind::CorePocket, Kind::McPocket}},
        {"no corner islands in pockets",
         [](CMfgRecognitionOptions& o, ProbeProcess&) {
             GeneralRecognitionOptions g;
             o.GetMillOptions(g);
             // Turning corner islands off for pockets but not for slots plans two core-pocket
             // passes. The next case turns them off for both and is back to a single pass.
             g.SetCornerIslandsInPockets(0);
             o.SetMillOptions(g);
         },
         {Kind::Hole, Kind::CorePocket, Kind::CorePocket, Kind::McPocket}},
        {"no corner islands at all, no McPocket",
         [](CMfgRecognitionOptions& o, ProbeProcess&) {
             GeneralRecognitionOptions g;
             o.GetMillOptions(g);
             g.SetCornerIslandsInPockets(0);
             g.SetCornerIslandsInSlots(0);
             // This switch has no effect on the plan here, which still holds McPocket. In the next
             // case, where the corner-island options keep their defaults, the same switch removes
             // it.
             g.SetUseMcPocket(0);
             o.SetMillOptions(g);
         },
         {Kind::Hole, Kind::CorePocket, Kind::McPocket}},
        {"McPocket off",
         [](CMfgRecognitionOptions& o, ProbeProcess&) {
             GeneralRecognitionOptions g;
             o.GetMillOptions(g);
             g.SetUseMcPocket(0);
             o.SetMillOptions(g);
         },
         {Kind::Hole, Kind::CorePocket}},
        {"fast recognition", [](CMfgRecognitionOptions& o, ProbeProcess&) { o.SetFastRecognition(1); },
         {Kind::Hole, Kind::McPocket}},
        {"untrusted body sense",
         [](CMfgRecognitionOptions& o, ProbeProcess&) {
             BodyOrientationOptions b;
             // Body sense 0 gives the same plan as fast recognition: the core-pocket mapper goes,
             // while Hole and McPocket stay.
             b.SetBodySense(0);
             o.SetBodyOrientation(b);
         },
         {Kind::Hole, Kind::McPocket}},
        {"volumes and user features",
         [](CMfgRecognitionOptions&, ProbeProcess& p) {
             // Order matters as much as presence here: the volume mapper comes between holes and
             // core pockets, and the user features go last.
             p.SetRecognizeMcVolumes(1);
             p.SetUserFeatures(1);
         },
         {Kind::Hole, Kind::McVolume, Kind::CorePocket, Kind::McPocket, Kind::UserFeature}},
        {"no family", [](CMfgRecognitionOptions&, ProbeProcess& p) {
             // These are the four recognition families that a new process has switched on. Its
             // boss pass flag is on as well and stays so, but it plans no mapper, so the list is
             // empty.
             p.SetRecognizeHoles(0);
             p.SetRecognizeCompoundHoles(0);
             p.SetRecognizePockets(0);
             p.SetIncludeFilletedPockets(0);
         },
         {}},
        {"structural switches", [](CMfgRecognitionOptions& o, ProbeProcess&) { o.SetStructuralOptions(&structural); },
         {Kind::Hole, Kind::StructuralFeature}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeProcess p;
        CMfgRecognitionOptions o;
        c.set(o, p);
        // The process gets the options only now, after the case has changed them, and the plan has
        // to be asked for after that.
        p.SetOptions(o);
        EXPECT_EQ(KindsOf(p.PlanMappers()), c.expected);
    }
}

// A mapper that records its calls and hands out the features its script makes.
struct MapperLog {
    // The four vectors grow together, one entry for each Map call that passes its first check, so
    // the same index in each of them means the same call.
    std::vector<Kind> order;
    std::vector<CMfgMappingContext*> contexts;
    std::vector<int> cornerProtrusion;
    std::vector<int> bodies;
    // Counts destructors and not calls, so it also shows a mapper that was made but never run.
    int destroyed = 0;
};

class ScriptMapper : public CMfgModuleMapper {
public:
    // The log is kept by reference and has to outlive the mapper. An out body of 0 means that the
    // mapper replaces nothing and hands the working body back.
    ScriptMapper(Kind k, MapperLog& l, std::function<void(CMfgPtrList&, const CMfgFaceMap&)> m, int out = 0)
        : kind(k), log(l), make(std::move(m)), outBody(out) {}
    ~ScriptMapper() override { ++log.destroyed; }
    int Map(int* workBody, CMfgPtrList& features, int* out, CMfgMappingContext* context) override {
        // A call without a context, or on a mapper that was not tied to its process, leaves no
        // entry in the log, so a run that left out either would fail the comparison of the order.
        if (!context || !m_automaticProcess) return 0;
        *out = *workBody;
        // Logged before the script runs, so a script that reads the size of the log counts its own
        // call too.
        log.order.push_back(kind);
        log.contexts.push_back(context);
        log.bodies.push_back(*workBody);
        // The options are read back from the process at the time of the call, because the run
        // changes the corner protrusion between one mapper and the next.
        CMfgRecognitionOptions o;
        m_automaticProcess->GetOptions(o);
        GeneralRecognitionOptions g;
        o.GetMillOptions(g);
        log.cornerProtrusion.push_back(g.GetCornerProtrusion());
        if (make) make(features, context->GetFaceMap());
        if (outBody) *out = outBody;
        // The result depends on the list as a whole, so a pass that finds nothing reports 0 only
        // if the run hands it an empty list and not the one with the features found before.
        return features.GetCount() > 0 ? 1 : 0;
    }
    Kind kind;
    MapperLog& log;
    std::function<void(CMfgPtrList&, const CMfgFaceMap&)> make;
    int outBody;
};

int Mapped(const CMfgFaceMap& map, int face) {
    // Starts at 0 so that a lookup which writes nothing gives 0, which is no face, instead of an
    // undefined value.
    int v = 0;
    map.Lookup(face, v);
    return v;
}

// Adds the working body, a copy of the block, while the original serves as the reference. The
// tests treat w[i] and faces[i] as the same face on the two bodies, which rests on the copy
// listing its faces in the same order.
class AutomaticRun : public Process {
protected:
    void SetUp() override {
        Process::SetUp();
        working = QVBody(body).Copy().GetTag();
        w = Faces(working);
        ASSERT_EQ(w.size(), 6u);
    }
    int working = 0;
    std::vector<int> w;
};

TEST_F(AutomaticRun, MappersRunInOrderWithOneContextAndTheirFeaturesAreReconciled) {
    MapperLog log;
    ProbeProcess p;
    CMfgRecognitionOptions o;
    GeneralRecognitionOptions g;
    o.GetMillOptions(g);
    g.SetCornerIslandsInPockets(0);  // corner-island mode 2: two core-pocket passes
    o.SetMillOptions(g);
    p.SetOptions(o);
    // Another copy of the block, with a tag of its own, so that the log can tell whether later
    // mappers got the body that a mapper handed on.
    const int replacement = QVBody(working).Copy().GetTag();
    p.factory = [&](Kind kind) -> CMfgModuleMapper* {
        switch (kind) {
            case Kind::Hole:
                return new ScriptMapper(kind, log, [](CMfgPtrList&, const CMfgFaceMap&) {});
            case Kind::CorePocket:
                return new ScriptMapper(kind, log, [&](CMfgPtrList& f, const CMfgFaceMap& map) {
                    // In the first core-pocket pass the log holds the hole mapper and this call,
                    // so its size is 2 and a pocket is made. In the second pass the size is 3 and
                    // nothing is made.
                    if (log.order.size() == 2)
                        f.AddTail(Milling<CMfgPocketFeature>({Mapped(map, w[0]), Mapped(map, w[1])}, 1));
                }, replacement);
            case Kind::McPocket:
                return new ScriptMapper(kind, log, [&](CMfgPtrList& f, const CMfgFaceMap& map) {
                    // The same pocket again, and a slot of its own.
                    f.AddTail(Milling<CMfgPocketFeature>({Mapped(map, w[1]), Mapped(map, w[0])}, 2));
                    // Face 4 belongs to no other feature here, so the slot cannot be taken for a
                    // duplicate.
                    f.AddTail(Milling<CMfgSlotFeature>({Mapped(map, w[4])}, 2));
                });
            default:
                return nullptr;
        }
    };
    int work = working, reference = body;
    CMfgPtrList features;
    // Three features are made. The McPocket one on faces 1 and 0 repeats the core pocket on 0 and
    // 1 and is dropped, which leaves 2.
    EXPECT_EQ(p.Run(&work, features, &reference), 2);
    EXPECT_EQ(log.order, (std::vector<Kind>{Kind::Hole, Kind::CorePocket, Kind::CorePocket, Kind::McPocket}));
    ASSERT_EQ(log.contexts.size(), 4u);
    // A context of its own for each mapper would lose what one of them leaves for the next, so the
    // pointers are compared and not just checked for null.
    for (CMfgMappingContext* c : log.contexts) EXPECT_EQ(c, log.contexts[0]);
    // Corner protrusion off until the last counted mapper, the second core-pocket pass.
    EXPECT_EQ(log.cornerProtrusion, (std::vector<int>{0, 0, 1, 1}));
    // The first core-pocket pass found features and handed on its replacement body; the second
    // found none, so its out body was not taken.
    EXPECT_EQ(log.bodies, (std::vector<int>{working, working, replacement, replacement}));
    EXPECT_EQ(work, replacement);
    // One mapper object is made for each planned entry and not for each kind, so the two
    // core-pocket passes count twice.
    EXPECT_EQ(log.destroyed, 4);
    // The features name reference faces; the duplicate pocket is gone.
    ASSERT_EQ(features.GetCount(), 2);
    auto* pocket = static_cast<CMfgFeature*>(features.GetAt(features.FindIndex(0)));
    auto* slot = static_cast<CMfgFeature*>(features.GetAt(features.FindIndex(1)));
    // Both pockets lie on the same faces, and only the category tells them apart: 1 is the earlier
    // one from the core-pocket pass, 2 would be the McPocket copy.
    EXPECT_EQ(pocket->GetCategory(), 1);
    AQVList<int> pf;
    pocket->GetFaces(pf);
    EXPECT_EQ(processtest::Items(pf), (std::vector<int>{faces[0], faces[1]}));
    EXPECT_EQ(slot->GetType(), 6);
    EXPECT_EQ(aqv_body_recognition_depth(), 0);
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;)
        delete static_cast<CMfgFeature*>(features.GetNext(pos));
}

// No factory is set, so each planned kind gets null. For the three default kinds this is no reason
// to fail: the run goes without them, returns 0 and leaves the working body as it was.
TEST_F(AutomaticRun, WithoutMappersTheRunYieldsAnEmptyResult) {
    ProbeProcess p;
    int work = working, reference = body;
    CMfgPtrList features;
    EXPECT_EQ(p.Run(&work, features, &reference), 0);
    EXPECT_EQ(features.GetCount(), 0);
    EXPECT_EQ(work, working);
    EXPECT_EQ(aqv_body_recognition_depth(), 0);
    // The run has ended the recognition that it began, and no outer one is open, so no library
    // name may remain.
    EXPECT_EQ(aqv_get_library_name(), nullptr);
}

// The simplified geometry fitted during a run does not outlive it, on either body.
TEST_F(AutomaticRun, TheRunClearsTheSimplifiedGeometryOfItsBodies) {
    ProbeProcess p;
    // One face of each body gets the text. A run that cleaned only the working body would fail the
    // first check below, and one that cleaned only the reference would fail the second.
    SetFaceSimGeomText("1 0 0 0 0 0 1", MILEntity(faces[0]));
    SetFaceSimGeomText("1 0 0 0 0 0 1", MILEntity(w[0]));
    int work = working, reference = body;
    CMfgPtrList features;
    p.Run(&work, features, &reference);
    EXPECT_EQ(GetFaceSimGeomText(MILEntity(faces[0])), nullptr);
    EXPECT_EQ(GetFaceSimGeomText(MILEntity(w[0])), nullptr);
}

TEST_F(AutomaticRun, AMissingVolumeMapperEndsTheRunAtOnce) {
    MapperLog log;
    ProbeProcess p;
    p.SetRecognizeMcVolumes(1);
    p.factory = [&](Kind kind) -> CMfgModuleMapper* {
        // The default kinds may lack a mapper without harm, but a missing volume mapper ends the
        // run. In the plan it stands right behind the hole mapper, so exactly one mapper exists by
        // then.
        if (kind == Kind::McVolume) return nullptr;
        return new ScriptMapper(kind, log, [](CMfgPtrList& f, const CMfgFaceMap&) {
            f.AddTail(Milling<CMfgPocketFeature>({1}));
        });
    };
    int work = working, reference = body;
    CMfgPtrList features;
    EXPECT_EQ(p.Run(&work, features, &reference), 0);
    // The hole mapper had been made but was never called, so the run makes its mappers before it
    // calls the first one, and it still has to destroy those it made.
    EXPECT_TRUE(log.order.empty());
    EXPECT_EQ(log.destroyed, 1);  // the hole mapper made before it
    EXPECT_EQ(aqv_body_recognition_depth(), 0);
}

// The run sets mode 2 from its simplified-geometry option before anything else, and the mode stays
// so after the run, on the early way out (no volume mapper) as on the whole run.
TEST_F(AutomaticRun, TheRunsGeometryModeStaysAfterItOnEveryWayOut) {
    // Four runs in all: the early way out and the whole run, each with the option at 0 and at 1.
    for (const int volumeMapper : {0, 1})
        for (const int simplified : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "volume mapper " << volumeMapper << ", simplified " << simplified);
            MapperLog log;
            ProbeProcess p;
            p.SetRecognizeMcVolumes(1);
            CMfgRecognitionOptions o;
            p.GetOptions(o);
            o.SetSimplifiedGeometry(simplified);
            p.SetOptions(o);
            // Stays at -1 when no script runs. That is what the early way out must show, while the
            // whole run lets the mappers write the mode they find.
            int modeDuringRun = -1;
            p.factory = [&](Kind kind) -> CMfgModuleMapper* {
                if (kind == Kind::McVolume && !volumeMapper) return nullptr;
                return new ScriptMapper(kind, log, [&](CMfgPtrList&, const CMfgFaceMap&) {
                    GetQVGlobalMode(2, &modeDuringRun);
                });
            };
            // Starts from the opposite value, for example 0 when the option is 1, so a run that
            // never set the mode could not pass by chance.
            ASSERT_EQ(SetQVGlobalMode(2, 1 - simplified), 1);
            int work = working, reference = body;
            CMfgPtrList features;
            p.Run(&work, features, &reference);
            int after = -1;
            GetQVGlobalMode(2, &after);
            // Read first, then set to 1 for the tests that follow. This comes before the checks so
            // that the outcome of one round does not carry over to the next.
            SetQVGlobalMode(2, 1);
            EXPECT_EQ(after, simplified);
            EXPECT_EQ(modeDuringRun, volumeMapper ? simplified : -1);
            for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;)
                delete static_cast<CMfgFeature*>(features.GetNext(pos));
        }
}

// The callback receives nothing but the progress record, so its counters have to be globals. A
// test must set both before it installs the callback, or it starts from the counts of an earlier
// test.
int g_calls = 0;
int g_stopAt = 0;
// Returning 0 asks the run to stop. With g_stopAt at 2 the first call makes the count 1 and
// returns 1, and the second makes it 2 and returns 0, as would every call after that.
int StopAfter(CMfgProgressRecord*) { return ++g_calls >= g_stopAt ? 0 : 1; }

TEST_F(AutomaticRun, AStopKeepsTheFeaturesMappedSoFar) {
    MapperLog log;
    ProbeProcess p;
    // Both switches give the run work beyond its default mappers, so there are more steps that
    // could wrongly ask the application again after the stop.
    p.SetRecognizeGenericMilling(1);
    p.SetRecognizePatterns(1);
    int made = 0;
    p.factory = [&](Kind kind) -> CMfgModuleMapper* {
        return new ScriptMapper(kind, log, [&](CMfgPtrList& f, const CMfgFaceMap&) {
            // Each feature gets a face number of its own, 1000, then 1001, so no two of them can
            // be dropped as duplicates and the count stays exact.
            f.AddTail(Milling<CMfgPocketFeature>({1000 + made++}));
        });
    };
    // The first abort check (after the first mapper) goes on, the second asks to stop.
    g_calls = 0;
    g_stopAt = 2;
    aqv_set_progress_callback(StopAfter);
    int work = working, reference = body;
    CMfgPtrList features;
    // The stop is noticed after the second mapper has delivered, so its feature counts as well.
    // McPocket, next in the plan, no longer runs.
    EXPECT_EQ(p.Run(&work, features, &reference), 2);
    EXPECT_EQ(log.order, (std::vector<Kind>{Kind::Hole, Kind::CorePocket}));
    // Once the application said stop, no later step asks it again.
    EXPECT_EQ(g_calls, 2);
    EXPECT_EQ(aqv_body_recognition_depth(), 0);
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;)
        delete static_cast<CMfgFeature*>(features.GetNext(pos));
}

TEST_F(AutomaticRun, PreferredDirectionsChooseTheInterpretationAndDraftedThroughFeaturesTurn) {
    MapperLog log;
    ProbeProcess p;
    CMfgRecognitionOptions o;
    GeneralRecognitionOptions g;
    o.GetMillOptions(g);
    const double preferred[3] = {0, 0, 1};
    g.SetPreferredDirections(1, preferred);
    o.SetMillOptions(g);
    p.SetOptions(o);
    const int top = processtest::FaceWithNormal(body, 0, 0, 1);
    ASSERT_NE(top, 0);
    CMfgFeature* sideways = nullptr;
    CMfgFeature* upwards = nullptr;
    CMfgMillingFeature* drafted = nullptr;
    p.factory = [&](Kind kind) -> CMfgModuleMapper* {
        // With one mapper only, the script runs once and the captured pointers keep naming the
        // features of that single call.
        if (kind != Kind::Hole) return nullptr;
        return new ScriptMapper(kind, log, [&](CMfgPtrList& f, const CMfgFaceMap&) {
            sideways = Milling<CMfgPocketFeature>({faces[1]}, 0, 1, 0, 0);
            upwards = Milling<CMfgPocketFeature>({faces[1]}, 0, 0, 0, 1);
            // The two pockets are alternatives on the same face. The list holds the one along x,
            // and the one along z hangs behind it. The preferred direction (0, 0, 1) fits the
            // second, so the run has to swap them: the z one takes the place in the list and the x
            // one becomes its next.
            sideways->SetNextFeature(upwards);
            f.AddTail(sideways);
            // A through pocket drafted along its axis, which its top face's normal shares.
            drafted = Milling<CMfgPocketFeature>({top}, 0, 0, 0, 1);
            drafted->SetEndType(3);
            drafted->SetDraftAngle(0.1);
            f.AddTail(drafted);
        });
    };
    int work = working, reference = body;
    CMfgPtrList features;
    ASSERT_EQ(p.Run(&work, features, &reference), 2);
    EXPECT_EQ(features.GetAt(features.FindIndex(0)), upwards);
    CMfgFeature* next = nullptr;
    upwards->GetNextFeature(next);
    EXPECT_EQ(next, sideways);
    double axis[3];
    drafted->GetDirection(axis);
    // Axis and draft angle must change together. From the other end the same walls taper the
    // opposite way, so turning the axis from 1 to -1 without changing 0.1 to -0.1 would describe a
    // different pocket.
    EXPECT_EQ(axis[2], -1.0);
    EXPECT_EQ(drafted->GetDraftAngle(), -0.1);
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;)
        delete static_cast<CMfgFeature*>(features.GetNext(pos));
}

TEST_F(AutomaticRun, ASetUpDirectionFiltersTheResultOnlyWhenUsedAsAFilter) {
    struct Case {
        const char* name;
        int asFilter;
        int expected;  // features left
    } cases[] = {{"used as a filter", 1, 1}, {"directed recognition, no filter", 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapperLog log;
        ProbeProcess p;
        CMfgRecognitionOptions o;
        o.SetSetupDirection(0, 0, 1);
        o.SetSetupDirectionSwitch(c.asFilter);
        p.SetOptions(o);
        CMfgFeature* along = nullptr;
        p.factory = [&](Kind kind) -> CMfgModuleMapper* {
            if (kind != Kind::Hole) return nullptr;
            return new ScriptMapper(kind, log, [&](CMfgPtrList& f, const CMfgFaceMap& map) {
                along = Milling<CMfgPocketFeature>({Mapped(map, w[0])}, 0, 0, 0, 1);
                f.AddTail(along);
                // Its axis is along x, across the set-up direction, so the filter removes it and 1
                // feature is left. Without the filter both stay, since they lie on different faces
                // and neither duplicates the other.
                f.AddTail(Milling<CMfgPocketFeature>({Mapped(map, w[2])}, 0, 1, 0, 0));
            });
        };
        int work = working, reference = body;
        CMfgPtrList features;
        EXPECT_EQ(p.Run(&work, features, &reference), c.expected);
        EXPECT_TRUE(features.Find(along));
        EXPECT_EQ(aqv_body_recognition_depth(), 0);
        for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;)
            delete static_cast<CMfgFeature*>(features.GetNext(pos));
    }
}

std::vector<int> g_events;
// Always returns 1, so recording never stops a run. The events pile up over several runs until a
// test clears the vector, which it has to do before the run it wants to count.
int RecordEvent(CMfgProgressRecord* record) {
    g_events.push_back(record->GetEvent());
    return 1;
}

TEST_F(AutomaticRun, TheMappedFeaturesAreGroupedAndChainMembersRelinked) {
    MapperLog log;
    ProbeProcess p;
    p.SetRecognizeGenericMilling(1);
    CMfgMillingFeature* pocket = nullptr;
    CMfgMillingFeature* boss = nullptr;
    CMfgGenericMillingFeature* first = nullptr;
    CMfgGenericMillingFeature* second = nullptr;
    // Made outside the script and never put into the feature list, so the run sees it only through
    // the link from the first member. The test has to delete it itself.
    auto* outsider = new CMfgGenericMillingFeature;
    p.factory = [&](Kind kind) -> CMfgModuleMapper* {
        if (kind != Kind::Hole) return nullptr;
        return new ScriptMapper(kind, log, [&](CMfgPtrList& f, const CMfgFaceMap& map) {
            pocket = Milling<CMfgPocketFeature>({Mapped(map, w[0])}, 2);
            pocket->SetCEFs(List({Mapped(map, w[1])}));
            boss = Milling<CMfgBossFeature>({Mapped(map, w[2])}, 2);
            // The boss's SEF is the same reference face as the pocket's CEF, and this shared face
            // is what lets the grouper make the boss an island.
            boss->SetSEFs(List({Mapped(map, w[1])}));  // stands on the pocket's floor
            auto* chain = new CMfgFeatureChain;
            first = new CMfgGenericMillingFeature;
            second = new CMfgGenericMillingFeature;
            first->SetCategory(4);
            second->SetCategory(4);
            chain->AddFeature(first);
            chain->AddFeature(second);
            // One-sided member links: to the other member, to a parent and to a stranger.
            first->AddInteractingFeature(second);
            first->AddInteractingFeature(pocket);
            first->AddParentFeature(pocket, 1);
            pocket->AddChildFeature(first);
            first->AddInteractingFeature(outsider);
            // The chain and its two members go in as separate entries, five features in all. The
            // boss moves under the pocket, so the run reports 4.
            for (CMfgFeature* x : std::vector<CMfgFeature*>{pocket, boss, chain, first, second}) f.AddTail(x);
        });
    };
    g_events.clear();
    aqv_set_progress_callback(RecordEvent);
    int work = working, reference = body;
    CMfgPtrList features;
    EXPECT_EQ(p.Run(&work, features, &reference), 4);
    // The boss became the pocket's island and left the list.
    EXPECT_FALSE(features.Find(boss));
    CMfgPtrList islands;
    pocket->GetIslandList(islands);
    EXPECT_TRUE(islands.Find(boss));
    // One grouper run, announced and closed.
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), 18), 1);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), 20), 1);
    // Since std::find gives the end of the vector for an absent value, this order means something
    // only together with the two counts above.
    EXPECT_LT(std::find(g_events.begin(), g_events.end(), 18), std::find(g_events.begin(), g_events.end(), 20));
    CMfgPtrList members;
    second->GetInteractingFeatures(members);
    // The script linked only the first member to the second. The link back is the run's work.
    EXPECT_TRUE(members.Find(first));
    CMfgPtrList firstMembers;
    first->GetInteractingFeatures(firstMembers);
    EXPECT_EQ(firstMembers.GetCount(), 1);  // the parent and the stranger are gone
    EXPECT_TRUE(firstMembers.Find(second));
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        auto* f = static_cast<CMfgFeature*>(features.GetNext(pos));
        // The members are list entries too, so deleting them here as well would free them twice.
        if (f != first && f != second) delete f;  // the chain deletes its members
    }
    delete outsider;
}

// The extra runs add up: one for the defaults, one more for merging and one more for stepped
// pockets, so both together give 1 + 1 + 1 = 3. A set-up direction takes away the one for stepped
// pockets.
TEST_F(AutomaticRun, TheOptionsDecideHowOftenTheGrouperRuns) {
    struct Case {
        const char* name;
        int merge, stepped, setup;
        long runs;  // interaction findings, each announced by event 18
    } cases[] = {
        {"defaults", 0, 0, 0, 1},
        {"merging intersecting features", 1, 0, 0, 2},
        {"stepped pockets", 0, 1, 0, 2},
        {"stepped pockets in a set-up direction", 0, 1, 1, 1},
        {"both", 1, 1, 0, 3},
    };
    for (const Case& c : cases) {
        MapperLog log;
        ProbeProcess p;
        CMfgRecognitionOptions o;
        GeneralRecognitionOptions g;
        o.GetMillOptions(g);
        g.SetSteppedPocketAsIsland(c.stepped);
        o.SetMillOptions(g);
        o.SetMergeIntersectingPockets(c.merge);
        if (c.setup) o.SetSetupDirection(0, 0, 1);
        p.SetOptions(o);
        p.factory = [&](Kind kind) -> CMfgModuleMapper* {
            if (kind != Kind::Hole) return nullptr;
            return new ScriptMapper(kind, log, [&](CMfgPtrList& f, const CMfgFaceMap& map) {
                f.AddTail(Milling<CMfgPocketFeature>({Mapped(map, w[0])}, 2));
            });
        };
        g_events.clear();
        aqv_set_progress_callback(RecordEvent);
        int work = working, reference = body;
        CMfgPtrList features;
        // The single pocket comes back in each case: the options change how often the features are
        // related, not how many there are.
        EXPECT_EQ(p.Run(&work, features, &reference), 1) << c.name;
        EXPECT_EQ(std::count(g_events.begin(), g_events.end(), 18), c.runs) << c.name;
        for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;)
            delete static_cast<CMfgFeature*>(features.GetNext(pos));
    }
}

// --- boss pocket pass ---------------------------------------------------------------------

TEST_F(Process, ACornerBossOnASlotsEndFacesBecomesItsIslandUnderTheOuterRunsName) {
    ClearAttribNamePrefix();
    // SetUp has already defined the attribute. It is released so that the start below makes its
    // definition under its own name, and that definition is the one compared at the end.
    ReleaseFaceFeatureAttrib();
    ASSERT_EQ(aqv_begin_body_recognition(body, "TRXL-AQV"), 1);
    MOD_ATTRIB_DEF* outer = GetFaceFeatureAttribDef();
    ASSERT_NE(outer, nullptr);

    ProbeProcess p;
    auto* slot = Milling<CMfgSlotFeature>({faces[0]});
    // Of the slot's two end faces, 1 and 2, the first boss stands on face 1 and so belongs to the
    // slot. The other boss stands on face 5, which is no end face of any slot, and stays a feature
    // of its own.
    slot->SetCEFs(List({faces[1], faces[2]}));
    auto* boss = Milling<CMfgBossFeature>({faces[3]}, 1);
    boss->SetSlotType(2);
    boss->SetSEFs(List({faces[1]}));
    boss->SetTFFs(List({faces[4]}));
    auto* elsewhere = Milling<CMfgBossFeature>({faces[5]}, 1);
    elsewhere->SetSlotType(2);
    elsewhere->SetSEFs(List({faces[5]}));  // on no slot: no pocket to recognize either
    CMfgPtrList features;
    features.AddTail(slot);
    features.AddTail(boss);
    features.AddTail(elsewhere);
    int work = body, reference = body;
    g_events.clear();
    aqv_set_progress_callback(RecordEvent);
    p.RunBossPocketPass(&work, features, &reference);
    // The changed list was related afresh, once.
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), 18), 1);

    // Three features went in. The attached boss is reached through the slot's islands from now on
    // and must not stay in the list as well, or it would have two owners.
    ASSERT_EQ(features.GetCount(), 2);
    EXPECT_EQ(features.GetAt(features.FindIndex(0)), slot);
    EXPECT_EQ(features.GetAt(features.FindIndex(1)), elsewhere);
    CMfgPtrList islands;
    slot->GetIslandList(islands);
    EXPECT_TRUE(islands.Find(boss));
    int code = 0;
    EXPECT_EQ(boss->GetParentRelation(slot, code), 1);
    AQVList<int> bffs;
    boss->GetBFFs(bffs);
    EXPECT_EQ(processtest::Items(bffs), std::vector<int>{faces[4]});  // top and bottom changed places
    // The nested start under "TRXL" ended and gave the outer run its name and definitions back.
    EXPECT_STREQ(aqv_get_library_name(), "TRXL-AQV");
    EXPECT_EQ(GetFaceFeatureAttribDef(), outer);
    // Only the nested start has ended. The outer one is still open at depth 1, and the test has to
    // close it to leave no recognition behind.
    EXPECT_EQ(aqv_body_recognition_depth(), 1);
    EXPECT_EQ(aqv_end_body_recognition(body), 1);
    // A slot deletes its islands with itself, so the boss is detached first; otherwise deleting
    // the slot would free it a second time.
    slot->RemoveIsland(boss);
    delete boss;
    delete slot;
    delete elsewhere;
}

// Mode 0 attaches the boss only with slot type 2, while mode 1 attaches it with slot type 0 as
// well.
TEST_F(Process, BossesAttachedInMergeModeGiveTheirWallsUp) {
    struct Case {
        int mode, slotType;
        bool attached;
    } cases[] = {{0, 0, false}, {0, 2, true}, {1, 0, true}};
    for (const Case& c : cases) {
        ProbeProcess p;
        auto* pocket = Milling<CMfgPocketFeature>({faces[0], faces[1], faces[2]}, 2);
        auto* boss = Milling<CMfgBossFeature>({faces[1], faces[2]}, 2);
        boss->SetSlotType(c.slotType);
        CMfgPtrList bosses, attached;
        bosses.AddTail(boss);
        CMfgFeature* host = pocket;
        p.AttachBossesAsIslands(host, bosses, attached, c.mode);
        EXPECT_EQ(attached.Find(boss) != nullptr, c.attached) << c.mode << c.slotType;
        // Starts at -1 to prove that the call writes the code. It is expected to be 0 in each
        // case, even where the boss has no relation to the pocket.
        int code = -1;
        EXPECT_EQ(boss->GetParentRelation(pocket, code) == 1, c.attached) << c.mode << c.slotType;
        EXPECT_EQ(code, 0) << c.mode << c.slotType;
        // Only the merge mode takes the island's walls out of the pocket's.
        AQVList<int> walls;
        pocket->GetCSFs(walls);
        // The pocket has walls 0, 1 and 2 and the boss walls 1 and 2. In mode 1 the boss takes its
        // two along and leaves 1, in mode 0 the pocket keeps all 3.
        EXPECT_EQ(walls.GetCount(), c.mode == 1 ? 1 : 3) << c.mode << c.slotType;
        CMfgPtrList islands;
        pocket->GetIslandList(islands);
        // A boss that was not attached still belongs to the test. An attached one goes with the
        // pocket, so the choice has to be made before the pocket is deleted.
        if (!islands.Find(boss)) delete boss;
        delete pocket;  // with its islands
    }
}

// --- library start and end -----------------------------------------------------------------

TEST(RecognitionLibrary, InitializationRefusesASecondNameAndRestartsCleanly) {
    // A name left by an earlier test would make the first end return 1, where 0 is expected
    // because nothing has been started.
    ClearAttribNamePrefix();
    char corvane[] = "Corvane", other[] = "Other";
    EXPECT_EQ(QVUnInitialize(), 0);
    EXPECT_EQ(QVInitialize(corvane), 1);
    // A second start under another name is refused while the first one holds, and the refusal must
    // leave the first name in force.
    EXPECT_EQ(QVInitialize(other), 0);
    EXPECT_STREQ(aqv_get_library_name(), "Corvane");
    EXPECT_EQ(QVUnInitialize(), 1);
    EXPECT_EQ(aqv_get_library_name(), nullptr);
    EXPECT_EQ(QVInitialize(other), 1);
    EXPECT_STREQ(aqv_get_library_name(), "Other");
    // Setting the name directly replaces the one in force, which QVInitialize refuses to do, and
    // ending the library clears it just the same.
    aqv_set_library_name("AAQV_BP");
    EXPECT_STREQ(aqv_get_library_name(), "AAQV_BP");
    EXPECT_EQ(QVUnInitialize(), 1);
    EXPECT_EQ(aqv_get_library_name(), nullptr);
}

TEST_F(Process, ANestedRecognitionGivesTheOuterRunItsNameAndDefinitionsBack) {
    ClearAttribNamePrefix();
    ReleaseFaceFeatureAttrib();
    ASSERT_EQ(aqv_begin_body_recognition(body, "TRXL-AQV"), 1);
    MOD_ATTRIB_DEF* outer = GetFaceFeatureAttribDef();
    ASSERT_NE(outer, nullptr);
    const int outerTag = outer->GetTag();
    // Opens a second recognition on the same body while the first is still open. The name changes
    // for as long as the inner one lasts.
    ASSERT_EQ(aqv_begin_body_recognition(body, "TRXL"), 1);
    EXPECT_STREQ(aqv_get_library_name(), "TRXL");
    EXPECT_EQ(aqv_end_body_recognition(body), 1);
    EXPECT_STREQ(aqv_get_library_name(), "TRXL-AQV");
    ASSERT_EQ(GetFaceFeatureAttribDef(), outer);
    // The tag is compared as well as the pointer, because the same object could hold another tag
    // if it had been defined anew for the outer name.
    EXPECT_EQ(outer->GetTag(), outerTag);
    EXPECT_EQ(aqv_end_body_recognition(body), 1);
    EXPECT_EQ(aqv_get_library_name(), nullptr);
    // With the outermost recognition closed, the definition goes along with the name. The outer
    // pointer must not be used from here on.
    EXPECT_EQ(GetFaceFeatureAttribDef(), nullptr);
    EXPECT_EQ(aqv_end_body_recognition(body), 0);  // nothing open
}

}  // namespace
