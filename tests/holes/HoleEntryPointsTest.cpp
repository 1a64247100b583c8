// The hole entry points: the questions to the application around each step, the exception guard
// and what it leaves on the body, the diagnosis detail, the deletion entries and the geometry
// rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "AllocationFailure.h"
#include "HoleFixtures.h"
#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVUtilEdgeAttrib.h"
#include "featuremodel/QVFaceDiagnosisInfo.h"
#include "ffeature/topology/QVHoleNCMcInfo.h"
#include "ffeature/topology/RecognitionAttributes.h"
#include "holes/HoleEntryPoints.h"
#include "holes/HoleRecognizerOptions.h"
#include "holes/HoleStepAttributes.h"
#include "holes/chains/QVHoleLayer.h"
#include "holes/coaxial/QVCoaxialChainBuilder.h"
#include "holes/recognizer/QVHoleRecognizer.h"
#include "pk/api/pk.h"

namespace {

using holefixtures::HoleFixture;

// The code of the question whose answer decides whether an entry goes on; an answer of 0 stops it.
constexpr int kAbortStatus = 615;
// What an entry returns when the application stopped it, whether before or after its step.
constexpr int kTerminated = 1201;
// What an entry returns when its guard caught an exception.
constexpr int kException = 1200;
// What an entry returns when a required list or record is null.
constexpr int kBadInput = 102;

// An application that answers the "ABORT_STATUS" questions from a script (1 once it runs out) and
// records every code it hears.
class ScriptedApplication : public CQVCallBackFunc {
public:
    // Registers itself for its whole lifetime. The answers are moved in before the constructor's
    // body runs, so the script is ready when the first question can arrive.
    explicit ScriptedApplication(std::vector<int> answers) : m_answers(std::move(answers)) {
        aqv_register_callback_object(this);
    }
    // The registration must end with the object, or a later entry would call one that no longer
    // exists. It is reset to null, not to an earlier object, so two of these must not be nested.
    ~ScriptedApplication() override { aqv_register_callback_object(nullptr); }
    int OnNotify(QVCallBackRecord* record) override {
        codes.push_back(record->code);
        // Other codes are recorded and answered with 1 without using up the script. With the
        // script {1, 0}, the first question gets 1, the second 0 and any further one 1.
        if (record->code != kAbortStatus) return 1;
        ++asks;
        if (m_next < m_answers.size()) return m_answers[m_next++];
        return 1;
    }
    int asks = 0;
    std::vector<int> codes;

private:
    std::vector<int> m_answers;
    size_t m_next = 0;
};

// Finds the first face whose surface is an analytic cylinder, or gives 0. On a NURBS copy the
// surfaces have another class, so this suits the analytic fixtures alone.
int HoleFaceOfFixture(int body) {
    for (int face : holefixtures::HoleFixtureFaces(body)) {
        PK_SURF_t surf = 0;
        PK_CLASS_t cls = 0;
        PK_FACE_ask_surf(face, &surf);
        PK_ENTITY_ask_class(surf, &cls);
        if (cls == PK_CLASS_cyl) return face;
    }
    return 0;
}

int PlanarFaceOfFixture(int body) {
    for (int face : holefixtures::HoleFixtureFaces(body)) {
        PK_SURF_t surf = 0;
        PK_CLASS_t cls = 0;
        PK_FACE_ask_surf(face, &surf);
        PK_ENTITY_ask_class(surf, &cls);
        if (cls == PK_CLASS_plane) return face;
    }
    return 0;
}

// The count stays 0 when the call fails. The array comes from the modeller and has to go back
// through PK_MEMORY_free.
int EntryAttributeCount(int entity, int attdef) {
    int n = 0;
    PK_ATTRIB_t* attribs = nullptr;
    PK_ENTITY_ask_attribs(entity, attdef, &n, &attribs);
    PK_MEMORY_free(attribs);
    return n;
}

TEST(HoleEntryPoints, AStopBeforeTheStepLeavesEveryListUntouched) {
    const int body = holefixtures::MakeHoleFixture(HoleFixture::Counterbore);
    ASSERT_NE(body, 0);
    // The hole and the chain live on the stack and are placed in the lists beforehand, so a
    // stopped entry that emptied, replaced or extended a list would show up below.
    QVHoleFeature keep;
    AQVList<QVHoleFeature*> holes;
    holes.Append(&keep);
    AQVList<QVHoleLayer*> layers;
    AQVList<QVHoleChain*> chains;
    QVHoleChain chain;
    chains.Append(&chain);
    AQVList<QVHoleGrooveFeature*> grooves;
    AQVList<int> faces;
    faces.Append(HoleFaceOfFixture(body));
    const HoleSuppressionOptions suppression;

    // Twenty zeros are more than the nine entries can use up, so no question falls through to the
    // default answer of 1.
    ScriptedApplication app(std::vector<int>(20, 0));
    const std::vector<QVOutcome> results = {
        aqv_recognize_holes(body, &holes, nullptr),
        aqv_recognize_holes_on_faces(faces, &holes, nullptr, nullptr),
        aqv_recognize_holes_by_face(body, faces[0], &holes, nullptr),
        aqv_build_hole_layers(&holes, &layers, nullptr),
        aqv_build_hole_chains(&holes, &chains, nullptr),
        aqv_suppress_hole_chains(body, &chains, &suppression),
        aqv_find_hole_grooves(&chains, &grooves),
        aqv_round_hole_chain_geometry(&chains, 2),
        aqv_snap_hole_chain_geometry(&chains, 0.001),
    };
    for (const QVOutcome& r : results) EXPECT_EQ(r.GetCode(), kTerminated);
    ASSERT_EQ(holes.GetCount(), 1);
    EXPECT_EQ(holes[0], &keep);
    ASSERT_EQ(chains.GetCount(), 1);
    EXPECT_EQ(chains[0], &chain);
    EXPECT_EQ(layers.GetCount(), 0);
    // Entries that normally ask twice ask once here, because the first 0 ends them before their
    // step.
    EXPECT_EQ(app.asks, static_cast<int>(results.size()));

    // The deletion entries do not ask.
    AQVList<QVHoleChain*> owned;
    owned.Append(new QVHoleChain);
    // The application would still answer 0, yet the deletion succeeds: memory can be released even
    // after a stop.
    EXPECT_EQ(aqv_delete_hole_chains(&owned).GetCode(), 0);
    EXPECT_EQ(owned.GetCount(), 0);
    EXPECT_EQ(app.asks, static_cast<int>(results.size()));
}

TEST(HoleEntryPoints, AStopAfterTheStepKeepsItsResults) {
    const int body = holefixtures::MakeHoleFixture(HoleFixture::Counterbore);
    ASSERT_NE(body, 0);
    AQVList<QVHoleFeature*> holes;
    {
        // The inner block ends the registration before the next application object is made.
        ScriptedApplication app({1});
        EXPECT_EQ(aqv_recognize_holes(body, &holes, nullptr).GetCode(), 0);
        EXPECT_EQ(app.asks, 1);  // no second question
    }
    ASSERT_GT(holes.GetCount(), 0);
    AQVList<QVHoleChain*> chains;
    {
        // The answer is 1 before the step and 0 after it, so the chains are built and the entry
        // still reports a stop.
        ScriptedApplication app({1, 0});
        EXPECT_EQ(aqv_build_hole_chains(&holes, &chains, nullptr).GetCode(), kTerminated);
        EXPECT_EQ(app.asks, 2);
    }
    // A caller must therefore release the list even when the code says that the entry was
    // terminated.
    EXPECT_GT(chains.GetCount(), 0);
    // The chains are deleted before the holes they were built from.
    aqv_delete_hole_chains(&chains);
    aqv_delete_hole_features(&holes);
}

TEST(HoleEntryPoints, RecognitionLeavesNoScratchAttributesOnTheBody) {
    const int body = holefixtures::MakeHoleFixture(HoleFixture::ThroughHole);
    ASSERT_NE(body, 0);
    AQVList<QVHoleFeature*> holes;
    EXPECT_EQ(aqv_recognize_holes(body, &holes, nullptr).GetCode(), 0);
    // The definitions themselves are gone, not just the values on the faces and edges, so the
    // getters give null after a run.
    EXPECT_EQ(GetUtilEdgeAttribDef(), nullptr);
    EXPECT_EQ(GetUtilFaceAttribDef(), nullptr);
    aqv_delete_hole_features(&holes);
}

TEST(HoleEntryPoints, AFailureInsideTheRecognizerLeavesNoScratchAttributesEither) {
    // What the set-up of the scratch attributes allocates on this part.
    const int probe = holefixtures::MakeHoleFixture(HoleFixture::Counterbore);
    ASSERT_NE(probe, 0);
    // The set-up is run once by itself on an equal part to count its allocations. That number then
    // places the failure just past the same amount of work in the real run.
    const long before = holetest::AllocationCount();
    AttachUtilAttributes(probe);
    const long attach = holetest::AllocationCount() - before;
    // The tags are read while the definitions are still there; after the removal the getters may
    // give null.
    const int edgeDef = GetUtilEdgeAttribDef()->GetTag();
    const int faceDef = GetUtilFaceAttribDef()->GetTag();
    RemoveUtilAttributes(probe);

    const int body = holefixtures::MakeHoleFixture(HoleFixture::Counterbore);
    ASSERT_NE(body, 0);
    AQVList<QVHoleFeature*> holes;
    // Lets as many allocations succeed as the set-up took and fails the next one. The failure
    // happens once, since the counter falls below zero as it throws.
    holetest::FailAllocationAfter(attach);
    const QVOutcome status = aqv_recognize_holes(body, &holes, nullptr);
    // Disarmed before the first check, so that a failure that was never reached cannot hit the
    // test framework's own allocations.
    holetest::FailAllocationAfter(-1);
    EXPECT_EQ(status.GetCode(), kException);
    // Both kinds of face attribute are looked for, the scratch values by their definition's tag
    // and the hole attribute by its own lookup.
    for (int face : holefixtures::HoleFixtureFaces(body)) {
        EXPECT_EQ(EntryAttributeCount(face, faceDef), 0);
        EXPECT_EQ(FindHoleFaceAttribute(face), nullptr);
    }
    int n = 0;
    PK_EDGE_t* edges = nullptr;
    PK_BODY_ask_edges(body, &n, &edges);
    for (int i = 0; i < n; ++i) EXPECT_EQ(EntryAttributeCount(edges[i], edgeDef), 0);
    PK_MEMORY_free(edges);
    // The list may have been filled in part before the exception, so it is released as after a
    // success.
    aqv_delete_hole_features(&holes);
}

TEST(HoleEntryPoints, DiagnosisDetailIsADeepCopyOfTheRecognizersGroups) {
    const int body = holefixtures::MakeHoleFixture(HoleFixture::ThroughHole);
    ASSERT_NE(body, 0);
    // The calls below pass no options and rely on the default, which must have face diagnosis
    // switched on for a detail to appear.
    ASSERT_EQ(HoleRecognizerOptions().GetDiagnoseFaces(), 1);
    AQVList<QVHoleFeature*> holes;

    AQVList<int> hole;
    hole.Append(HoleFaceOfFixture(body));
    const QVOutcome clean = aqv_recognize_holes_on_faces(hole, &holes, nullptr, nullptr);
    EXPECT_EQ(clean.GetCode(), 0);
    // A run without complaints still carries a detail, one with no groups, so a caller can tell a
    // clean diagnosis from an absent one.
    const auto* none = dynamic_cast<const QVFaceDiagnosisInfo*>(clean.GetDetail());
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetCount(), 0);
    aqv_delete_hole_features(&holes);

    AQVList<int> plane;
    plane.Append(PlanarFaceOfFixture(body));
    // Made on the heap so that the test can delete it while the copy is still in use.
    QVOutcome* refused = new QVOutcome(aqv_recognize_holes_on_faces(plane, &holes, nullptr, nullptr));
    // A face that is turned down is not an error: the code is 0 and the reason is found in the
    // detail.
    EXPECT_EQ(refused->GetCode(), 0);
    const auto* original = dynamic_cast<const QVFaceDiagnosisInfo*>(refused->GetDetail());
    ASSERT_NE(original, nullptr);
    ASSERT_EQ(original->GetCount(), 1);
    const QVOutcome copy(*refused);
    const auto* copied = dynamic_cast<const QVFaceDiagnosisInfo*>(copy.GetDetail());
    ASSERT_NE(copied, nullptr);
    // One group was asserted, so a single step from each start position reaches all there is to
    // compare.
    QVFaceDiagnosisInfo::Groups::POSITION a = original->GetGroups().GetStartPosition();
    QVFaceDiagnosisInfo::Groups::POSITION b = copied->GetGroups().GetStartPosition();
    AQVList<int>* originalFaces = nullptr;
    AQVList<int>* copiedFaces = nullptr;
    QVCodeEntry originalEntry{}, copiedEntry{};
    original->GetGroups().GetNextAssoc(a, originalFaces, originalEntry);
    copied->GetGroups().GetNextAssoc(b, copiedFaces, copiedEntry);
    ASSERT_NE(originalFaces, nullptr);
    ASSERT_NE(copiedFaces, nullptr);
    // Different pointers show that the face list was copied and not shared; a shared one would be
    // gone after the delete below.
    EXPECT_NE(originalFaces, copiedFaces);
    EXPECT_STREQ(copiedEntry.name, "WHL_PLANE_FACE");
    delete refused;  // the copy's faces outlive the original
    ASSERT_EQ(copiedFaces->GetCount(), 1);
    EXPECT_EQ((*copiedFaces)[0], plane[0]);
    aqv_delete_hole_features(&holes);
}

TEST(HoleEntryPoints, ByFaceRecognizesOnlyFromACylinderOrCone) {
    const int body = holefixtures::MakeHoleFixture(HoleFixture::ThroughHole);
    ASSERT_NE(body, 0);
    AQVList<QVHoleFeature*> holes;
    // A plane is no starting face, but the entry succeeds with an empty list, as it does for face
    // 0 below.
    EXPECT_EQ(aqv_recognize_holes_by_face(body, PlanarFaceOfFixture(body), &holes, nullptr).GetCode(), 0);
    EXPECT_EQ(holes.GetCount(), 0);
    EXPECT_EQ(aqv_recognize_holes_by_face(body, 0, &holes, nullptr).GetCode(), 0);
    EXPECT_EQ(holes.GetCount(), 0);
    EXPECT_EQ(aqv_recognize_holes_by_face(body, HoleFaceOfFixture(body), &holes, nullptr).GetCode(), 0);
    // The same call on the cylinder finds holes, so the empty results above come from the choice
    // of face and not from the body.
    EXPECT_GT(holes.GetCount(), 0);
    aqv_delete_hole_features(&holes);
}

TEST(HoleEntryPoints, MissingListsAndTheRequiredSuppressionRecordAreRefused) {
    AQVList<QVHoleChain*> chains;
    AQVList<QVHoleFeature*> holes;
    ScriptedApplication app({});
    // The suppression record is required for chains, while the entry for layers accepts null in
    // its place.
    EXPECT_EQ(aqv_suppress_hole_chains(1, &chains, nullptr).GetCode(), kBadInput);
    EXPECT_EQ(aqv_recognize_holes(1, nullptr, nullptr).GetCode(), kBadInput);
    EXPECT_EQ(aqv_build_hole_chains(&holes, nullptr, nullptr).GetCode(), kBadInput);
    EXPECT_EQ(aqv_round_hole_chain_geometry(nullptr, 2).GetCode(), kBadInput);
    // The arguments are checked before the first question, so the application hears nothing of a
    // call that is refused.
    EXPECT_EQ(app.asks, 0);
}

TEST(HoleEntryPoints, LayerDeletionLeavesTheChains) {
    QVHoleChain chain;
    auto* layer = new QVHoleLayer;
    // The layer refers to a chain on the stack. If deleting the layer also deleted its chains,
    // this would be an invalid delete.
    layer->Append(&chain);
    AQVList<QVHoleLayer*> layers;
    // A null entry is put first to show that the deletion passes over it and still reaches the
    // layer behind it.
    layers.Append(nullptr).Append(layer);
    EXPECT_EQ(aqv_delete_hole_layers(&layers).GetCode(), 0);
    EXPECT_EQ(layers.GetCount(), 0);
    EXPECT_EQ(chain.GetHoleCount(), 0);  // still alive
}

TEST(HoleEntryPoints, InitializeAndTerminateHoldTheDefinitions) {
    ASSERT_NE(holefixtures::MakeHoleFixture(HoleFixture::ThroughHole), 0);
    EXPECT_EQ(aqv_hole_initialize().GetCode(), 0);
    // The definitions are available from initialize until terminate, after which both getters give
    // null again.
    EXPECT_NE(GetHoleAttributeDef(), nullptr);
    EXPECT_NE(GetHoleFeatureFaceAttribDef(), nullptr);
    EXPECT_EQ(aqv_hole_terminate().GetCode(), 0);
    EXPECT_EQ(GetHoleAttributeDef(), nullptr);
    EXPECT_EQ(GetHoleFeatureFaceAttribDef(), nullptr);
}

TEST(HoleChainGeometryRounding, RoundAndSnap) {
    struct Case {
        const char* name;
        int round;  // 1: aqv_round_hole_chain_geometry with n; 0: aqv_snap_hole_chain_geometry with tolerance
        int n;
        // Rounding to 2 places takes 2.3461 to 2.35, and -1 rounds to tens, where the half in 125
        // goes up to 130. Snapping with 0.001 moves 4.9995, which is 0.0005 from 5, but leaves
        // 4.998, which is 0.002 away. A negative tolerance changes nothing.
        double tolerance, value, expected;
    } cases[] = {
        {"round 2 places", 1, 2, 0, 2.3461, 2.35},     {"round 2 places negative", 1, 2, 0, -2.3461, -2.35},
        {"round to tens down", 1, -1, 0, 123.0, 120.0}, {"round to tens up", 1, -1, 0, 125.0, 130.0},
        {"snap near", 0, 0, 0.001, 4.9995, 5.0},       {"snap far", 0, 0, 0.001, 4.998, 4.998},
        {"snap off", 0, 0, -1.0, 4.9995, 4.9995},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* hole = new QVHoleFeature;
        hole->SetShape(3);
        auto* cone = new QVHoleConeParam(hole);
        // The same value goes into the radius, the half angle, the axis point and the chain's
        // origin, so one expected number checks lengths, angle and positions alike.
        cone->SetRadius(c.value);
        cone->SetHalfAngle(c.value);
        cone->SetEnd1AxisPoint(QVPosition(c.value, 0, 0));
        hole->SetHoleParam(cone);
        QVHoleChain chain;
        chain.SetOrigin(QVPosition(0, c.value, 0));
        // Null entries stand in both the hole list and the chain list, and the entries must skip
        // them.
        chain.GetHoles().Append(hole).Append(nullptr);
        AQVList<QVHoleChain*> chains;
        chains.Append(&chain).Append(nullptr);
        ScriptedApplication app({});
        const QVOutcome status = c.round ? aqv_round_hole_chain_geometry(&chains, c.n)
                                         : aqv_snap_hole_chain_geometry(&chains, c.tolerance);
        EXPECT_EQ(status.GetCode(), 0);
        // With a negative tolerance the entry ends after its first question; otherwise it asks
        // again after the step.
        EXPECT_EQ(app.asks, c.tolerance < 0 ? 1 : 2);
        EXPECT_NEAR(cone->GetRadius(), c.expected, 1e-12);
        EXPECT_NEAR(cone->GetHalfAngle(), c.expected, 1e-12);
        EXPECT_NEAR(cone->end1AxisPoint.x(), c.expected, 1e-12);
        EXPECT_NEAR(chain.origin.y(), c.expected, 1e-12);
        // The hole is deleted after the last check, since the checks above read the cone that was
        // set on it.
        delete hole;
    }
}

}  // namespace


namespace {

TEST(HoleEntryPoints, TheMappersRoadThroughTheEntries) {
    const int body = holefixtures::MakeHoleFixture(HoleFixture::Counterbore);
    ASSERT_NE(body, 0);
    // Counted before anything runs, as the measure for what the suppression takes away.
    const size_t facesBefore = holefixtures::HoleFixtureFaces(body).size();
    ScriptedApplication app({});
    AQVList<QVHoleFeature*> holes;
    ASSERT_EQ(aqv_recognize_holes(body, &holes, nullptr).GetCode(), 0);
    ASSERT_GT(holes.GetCount(), 0);
    // The steps depend on one another in this order: holes give layers, and layers give the
    // coaxial information and are then suppressed. The holes and layers must stay alive until the
    // suppression is over.
    AQVList<QVHoleLayer*> layers;
    ASSERT_EQ(aqv_build_hole_layers(&holes, &layers, nullptr).GetCode(), 0);
    ASSERT_GT(layers.GetCount(), 0);
    AQVList<QVCoaxialChainInfo*> coaxial;
    EXPECT_EQ(aqv_find_coaxial_chain_info(&layers, &coaxial, nullptr).GetCode(), 0);
    EXPECT_EQ(aqv_delete_coaxial_chain_info(&coaxial).GetCode(), 0);
    EXPECT_EQ(coaxial.GetCount(), 0);

    // Forgets the codes of the earlier steps so that the check below sees the suppression's events
    // alone.
    app.codes.clear();
    EXPECT_EQ(aqv_suppress_hole_layers(body, &layers, nullptr).GetCode(), 0);
    // Suppressing a hole removes its faces, so the body must end up with fewer than at the start.
    EXPECT_LT(holefixtures::HoleFixtureFaces(body).size(), facesBefore);
    // Every event the suppression sends names an entry of the hole events table.
    for (int code : app.codes) {
        // Hole events have codes from 200 to 299, of which 200 to 215 are accepted here. Codes
        // outside that range, such as the abort question, are passed over.
        if (code >= 200 && code < 300) {
            EXPECT_LT(code, 216);
        }
    }

    AQVList<QVHoleChain*> chains;
    // The chains are gathered before the layers go, because deleting a layer leaves its chains
    // without a list that leads to them. Adding them uniquely keeps a chain that is in two layers
    // from being deleted twice.
    for (int i = 0; i < layers.GetCount(); ++i) chains.AddAllUnique(*layers[i]);
    EXPECT_EQ(aqv_delete_hole_layers(&layers).GetCode(), 0);
    EXPECT_EQ(aqv_delete_hole_chains(&chains).GetCode(), 0);
    EXPECT_EQ(aqv_delete_hole_features(&holes).GetCode(), 0);
}

}  // namespace


namespace {

// Every entry, with the application answering 1: how often it asks, and that it succeeds on empty
// input.
TEST(HoleEntryPoints, EachEntryAsksAsOftenAsItsFrameSays) {
    const int body = holefixtures::MakeHoleFixture(HoleFixture::ThroughHole);
    ASSERT_NE(body, 0);
    AQVList<QVHoleFeature*> holes;
    AQVList<QVHoleLayer*> layers;
    AQVList<QVHoleChain*> chains;
    AQVList<QVCoaxialChainInfo*> coaxial;
    AQVList<QVHoleGrooveFeature*> grooves;
    AQVList<int> faces;
    const HoleSuppressionOptions suppression;
    QVHoleNCMcInfo extent;
    struct Case {
        const char* name;
        // An entry asks twice when it asks before and after its step, once when it asks just
        // before it, and not at all when it only deletes.
        int asks;
        // The call is stored and not made at once, so that it runs after the application of its
        // case has been registered.
        std::function<QVOutcome()> run;
    };
    // The calls hold the lists by reference and share them from case to case, so a change to the
    // order also changes what a later entry is given.
    const std::vector<Case> cases = {
        {"recognize holes", 1, [&] { return aqv_recognize_holes(body, &holes, nullptr); }},
        {"recognize on faces", 2, [&] { return aqv_recognize_holes_on_faces(faces, &holes, nullptr, nullptr); }},
        {"recognize by face", 1, [&] { return aqv_recognize_holes_by_face(body, 0, &holes, nullptr); }},
        {"build layers", 2, [&] { return aqv_build_hole_layers(&holes, &layers, nullptr); }},
        {"build chains", 2, [&] { return aqv_build_hole_chains(&holes, &chains, nullptr); }},
        {"suppress layers", 2, [&] { return aqv_suppress_hole_layers(body, &layers, nullptr); }},
        {"suppress chains", 2, [&] { return aqv_suppress_hole_chains(body, &chains, &suppression); }},
        {"coaxial chains", 2, [&] { return aqv_find_coaxial_chain_info(&layers, &coaxial, nullptr); }},
        {"grooves", 2, [&] { return aqv_find_hole_grooves(&chains, &grooves); }},
        {"volumes", 2, [&] { return aqv_build_hole_chain_volumes(&chains); }},
        {"round", 2, [&] { return aqv_round_hole_chain_geometry(&chains, 3); }},
        {"snap", 2, [&] { return aqv_snap_hole_chain_geometry(&chains, 0.01); }},
        {"hole extent", 2, [&] { return aqv_find_hole_extent(nullptr, nullptr, &extent, nullptr); }},
        {"open hole ends", 1, [&] { return aqv_process_open_hole_ends(&chains); }},
        {"delete holes", 0, [&] { return aqv_delete_hole_features(&holes); }},
        {"delete layers", 0, [&] { return aqv_delete_hole_layers(&layers); }},
        {"delete coaxial", 0, [&] { return aqv_delete_coaxial_chain_info(&coaxial); }},
        {"delete grooves", 0, [&] { return aqv_delete_hole_grooves(&grooves); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case finds real holes. Emptying the list before each case gives the entries
        // after it the empty input they are meant to be tested on.
        holes.RemoveAll();
        // A new application for each case starts its count at 0, and its empty script answers
        // every question with 1.
        ScriptedApplication app({});
        EXPECT_EQ(c.run().GetCode(), 0);
        EXPECT_EQ(app.asks, c.asks);
    }
    // The extent of a hole without chain is not written.
    EXPECT_EQ(extent.GetStart() == QVPosition(0, 0, 0), 1);
    EXPECT_EQ(extent.GetEnd() == QVPosition(0, 0, 0), 1);
}

}  // namespace

namespace {

// Real exports carry their holes on B-surfaces: the entries find as many holes on the NURBS copy of
// a part as on the analytic one.
TEST(HoleEntryPoints, NurbsCopiesGiveTheSameHolesAndChains) {
    for (HoleFixture kind : {HoleFixture::ThroughHole, HoleFixture::Counterbore, HoleFixture::Countersink90,
                             HoleFixture::BlindDrillPoint, HoleFixture::DoubleCounterbore}) {
        SCOPED_TRACE(holefixtures::HoleFixtureName(kind));
        // Index 0 holds the counts of the analytic part and index 1 those of its NURBS copy.
        int holeCounts[2] = {0, 0}, chainCounts[2] = {0, 0};
        for (int nurbs = 0; nurbs < 2; ++nurbs) {
            holefixtures::HoleFixtureOptions options;
            options.nurbs = nurbs == 1;
            const int body = holefixtures::MakeHoleFixture(kind, options);
            // A fixture that cannot be made ends the test here, before its empty result could be
            // taken for a part without holes.
            ASSERT_NE(body, 0);
            AQVList<QVHoleFeature*> holes;
            AQVList<QVHoleChain*> chains;
            EXPECT_EQ(aqv_recognize_holes(body, &holes, nullptr).GetCode(), 0);
            EXPECT_EQ(aqv_build_hole_chains(&holes, &chains, nullptr).GetCode(), 0);
            holeCounts[nurbs] = holes.GetCount();
            chainCounts[nurbs] = chains.GetCount();
            aqv_delete_hole_chains(&chains);
            aqv_delete_hole_features(&holes);
        }
        // Without this check two empty results would count as equal and the test would pass on
        // finding nothing.
        EXPECT_GT(holeCounts[0], 0);
        EXPECT_EQ(holeCounts[1], holeCounts[0]);
        EXPECT_EQ(chainCounts[1], chainCounts[0]);
    }
}

}  // namespace

namespace {

// The face of the body on a cylinder of the radius (mm).
int CylinderFaceOfRadius(int body, double radius) {
    // The radius is given in millimetres while the model is in metres, so 4.5 is compared as
    // 0.0045 within 1e-7. The parameters come from the face and not from the class of its surface,
    // which lets this find cylinders on B-surfaces too.
    for (int f : holefixtures::HoleFixtureFaces(body)) {
        QVPosition p;
        double r = 0, h = 0;
        QVUnitVector a;
        if (QVFace(f).GetConeParams(p, r, h, a).IsOk() && std::fabs(r - radius * 1e-3) < 1e-7) return f;
    }
    return 0;
}

// Recognized among given faces, a convex cylinder (a hub's outside) is no hole and a concave one (its
// bore) is: on analytic surfaces and B-surfaces, short and long, with the seams anywhere round the
// axis (where an edge's middle may meet a seam's end).
TEST(HoleEntryPoints, OnFacesAHubIsNoHoleAndItsBoreIs) {
    HoleRecognizerOptions options;
    // With bosses switched off, the outside of the hub must not be reported as one, so any feature
    // found on it would be a false hole.
    options.SetRecognizeBoss(0);
    options.SetRecognizePartialBoss(0);
    options.SetRecognizePartialHoleWithInteraction(1);
    options.SetRecognizeHoleWithProtrusion(1);
    // Two kinds of surface, four seam angles and two heights give 16 parts, and both cylinders are
    // tried on each.
    for (bool nurbs : {false, true})
        for (double seam : {0.0, 0.5 * M_PI, M_PI + 0.08, 1.5 * M_PI})
            for (double hub : {3.0, 12.0}) {
                // Names the combination in every failure message, since the same checks run for
                // all the parts.
                SCOPED_TRACE(testing::Message() << (nurbs ? "B-surfaces" : "analytic") << ", seam at " << seam
                                                << ", hub " << hub << " high");
                const int body = holefixtures::MakeBoredHub(hub, seam, nurbs);
                ASSERT_NE(body, 0);
                // The radius 4.5 is the outside of the hub, where no hole is expected, and 2.0 is
                // the bore, where exactly one is.
                for (const auto& [radius, holes] : {std::pair{4.5, 0}, std::pair{2.0, 1}}) {
                    const int face = CylinderFaceOfRadius(body, radius);
                    ASSERT_NE(face, 0) << "radius " << radius;
                    AQVList<int> faces;
                    // The list holds this one face, so the other cylinder of the same part cannot
                    // add to the result.
                    faces.Append(face);
                    AQVList<QVHoleFeature*> found;
                    // The call must succeed for the outside of the hub as well: finding no hole
                    // there is a valid answer and not an error.
                    EXPECT_TRUE(aqv_status_ok(aqv_recognize_holes_on_faces(faces, &found, &options, nullptr)));
                    EXPECT_EQ(found.GetCount(), holes) << "radius " << radius;
                    aqv_delete_hole_features(found);
                }
            }
}

}  // namespace
