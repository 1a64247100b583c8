// The kernel services of the session object: the body list, saving, checking, identifiers,
// instances, entity boxes, renders of single bodies, and objects made without a scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "MIL/para/MDL/kvuPARAInterface.h"
#include "SessionRecorder.h"
// Every interface between the host and the add-on compiles in the add-on's build.
#include "interfaces/IKIVUAddOn.h"
#include "interfaces/IKIVUAddOnDoc.h"
#include "interfaces/IKIVUDoc.h"
#include "interfaces/IKIVUSketchMan.h"
#include "interfaces/IKIVUView.h"

namespace {

using sessiontest::DataPath;
using sessiontest::MessageBoxRecorder;
using sessiontest::RecordedEntity;
using sessiontest::RecordingApp;
using sessiontest::RecordingScene;

// The kernel answers this question for a dead tag too, which makes it fit to test whether
// something was deleted. The preset value makes a failed call count as no entity.
bool IsEntity(int tag) {
    PK_LOGICAL_t is = PK_LOGICAL_false;
    PK_ENTITY_is(tag, &is);
    return is == PK_LOGICAL_true;
}

class SessionServices : public ::testing::Test {
protected:
    // Runs after the members are built, so the session object exists before the kernel session is
    // ensured. The part is read anew for each test and is not deleted afterwards; parts pile up in
    // the kernel session, and tests compare part counts with one another instead of with fixed
    // numbers.
    void SetUp() override {
        ASSERT_TRUE(sessiontest::EnsureSession());
        int flag = 0;
        ASSERT_EQ(session.ReadPart(DataPath("xt/nut.x_t").c_str(), nullptr, flag), 1);
        const std::vector<int> bodies = sessiontest::BodyList(session);
        ASSERT_EQ(bodies.size(), 1u);
        body = bodies[0];
    }
    // The order of the members matters: the message box hook is in place before the session object
    // is made, and the scene and application, whose addresses the session gets, are destroyed
    // after it.
    MessageBoxRecorder boxes;
    RecordingScene scene;
    RecordingApp app;
    kvuPARAInterface session{&scene, &app};
    int body = 0;
};

TEST_F(SessionServices, BodyListHandsOverBodiesAndKeepsCopies) {
    const int faceCount = static_cast<int>(sessiontest::FacesOf(body).size());
    const int copy = session.CopyListedBody(0);
    EXPECT_NE(copy, 0);
    EXPECT_NE(copy, body);
    EXPECT_EQ(static_cast<int>(sessiontest::FacesOf(copy).size()), faceCount);
    // One body is listed, so index 1 is the first past the end and -1 lies before the start. Both
    // must give 0, the null tag.
    for (int index : {1, -1})
        EXPECT_EQ(session.CopyListedBody(index), 0) << index;

    int* taken = nullptr;
    ASSERT_EQ(session.TakeBodyList(&taken), 1);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken[0], body);
    // Frees the array only. The body in it is still a live kernel entity, now in the caller's
    // hands.
    delete[] taken;
    // The object now lists an untouched copy, not the body it handed over.
    const std::vector<int> kept = sessiontest::BodyList(session);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(kept[0], body);
    EXPECT_TRUE(IsEntity(kept[0]));
    EXPECT_EQ(static_cast<int>(sessiontest::FacesOf(kept[0]).size()), faceCount);

    kvuPARAInterface empty(nullptr, nullptr);
    // Starts as some address that is not null, so the check below proves that the call itself set
    // it to null. It is not dereferenced.
    int* none = reinterpret_cast<int*>(&taken);
    EXPECT_EQ(empty.TakeBodyList(&none), 0);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(empty.GetBodyList(&none), 0);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(empty.CopyListedBody(0), 0);
}

TEST_F(SessionServices, SavePartWritesATextPartFile) {
    sessiontest::TempFolder folder;
    // SavePart changes the name it is given: "saved" goes in and "saved.x_t" comes back, which is
    // the name the file is then read with.
    CString name = folder.File("saved").c_str();
    EXPECT_EQ(session.SavePart(name, body), 1);
    EXPECT_EQ(std::string(name.GetString()), folder.File("saved") + ".x_t");
    ASSERT_TRUE(std::filesystem::exists(folder.File("saved.x_t")));
    int* bodies = nullptr;
    // Reading the file back makes new bodies beside the original, so the face counts of the two
    // can be compared. The bodies and the array holding them are released separately, by the
    // kernel and by delete[].
    ASSERT_EQ(session.ReceiveBodies(name.GetString(), &bodies), 1);
    EXPECT_EQ(sessiontest::FacesOf(bodies[0]).size(), sessiontest::FacesOf(body).size());
    PK_ENTITY_delete(1, bodies);
    delete[] bodies;

    CString untouched = folder.File("nothing").c_str();
    // With the null tag nothing may happen at all: no file is written, and the name does not get
    // its extension either.
    EXPECT_EQ(session.SavePart(untouched, 0), 0);
    EXPECT_EQ(std::string(untouched.GetString()), folder.File("nothing"));
    EXPECT_FALSE(std::filesystem::exists(folder.File("nothing.x_t")));
}

TEST_F(SessionServices, CheckBodyAndTheStateTable) {
    // Starts at -1 so that the 0 expected below must have been written by the call. The text
    // starts with a value for a like reason: a body without faults must leave it as it was.
    int faults = -1;
    CString text = "unchanged";
    EXPECT_EQ(session.CheckBody(body, &faults, text), 1);
    EXPECT_EQ(faults, 0);
    EXPECT_EQ(text, "unchanged");

    PK_BODY_check_o_t options;
    kvuPARAInterface::FillBodyCheckOptions(options);
    EXPECT_EQ(options.o_t_version, 1);
    EXPECT_EQ(options.max_faults, 10);
    // Gathered in an array so that one loop compares them; a failure prints the index, which leads
    // back to the option in this list.
    const int tokens[9] = {options.geom, options.bgeom, options.mesh,  options.top_geo, options.size_box,
                           options.fa_X, options.loops, options.fa_fa, options.sh};
    const int expectedTokens[9] = {18284, 18291, 18303, 18311, 18321, 18331, 18341, 18351, 18361};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(tokens[i], expectedTokens[i]) << i;

    struct Row {
        int index;
        int value;
        const char* name;
    };
    // Samples from the table, the first and the last index among them. The quotation marks are
    // part of the stored names, and the comparison is exact, so the spelling counts as it stands.
    const Row rows[] = {{0, 13802, "\"PK_BODY_state_corrupt_c\""},
                        {15, 13808, "\"PK_ENTITY_state_invalid_c\""},
                        {23, 13829, "\"PK_FACE_state_check_fail_c\""},
                        {24, 13816, "\"PKFACE_state_bad_face_face_c\""},
                        {33, 13803, "\"PKTOPOL_state_no_geom_c\""}};
    for (const Row& r : rows) {
        EXPECT_EQ(session.GetCheckStateValue(r.index), r.value) << r.index;
        EXPECT_EQ(session.GetCheckStateName(r.index), r.name) << r.index;
    }
    // A set drops duplicates and sorts, so its size counts the distinct values and its two ends
    // are the smallest and largest. From 13801 to 13840 there are 40 numbers, of which 34 occur,
    // so values cannot be derived from the index by adding a constant.
    std::set<int> values;
    for (int i = 0; i < kvuPARAInterface::kCheckStateCount; ++i)
        values.insert(session.GetCheckStateValue(i));
    EXPECT_EQ(values.size(), 34u);
    EXPECT_EQ(*values.begin(), 13801);
    EXPECT_EQ(*values.rbegin(), 13840);
    // The table is there also on an object made without a scene.
    kvuPARAInterface sceneless(nullptr, nullptr);
    EXPECT_EQ(sceneless.GetCheckStateName(24), "\"PKFACE_state_bad_face_face_c\"");
}

TEST_F(SessionServices, IdentifiersMapBothWays) {
    const int face = sessiontest::FacesOf(body).back();
    // The second argument chooses the direction: 0 goes from a tag to its identifier, 1 from an
    // identifier back to a tag, which also needs the class and the body to search in.
    const int identifier = session.MapIdentifier(face, 0, 0, 0);
    EXPECT_GT(identifier, 0);
    EXPECT_EQ(session.MapIdentifier(identifier, 1, PK_CLASS_face, body), face);
    // The failures differ by direction: a dead tag gives -1 as identifier, while an unknown
    // identifier gives 0, the null tag.
    EXPECT_EQ(session.MapIdentifier(987654321, 0, 0, 0), -1);
    EXPECT_EQ(session.MapIdentifier(987654, 1, PK_CLASS_face, body), 0);
}

TEST_F(SessionServices, InstancesAndTheirChildren) {
    int instance = 0;
    // The instance is put into an assembly of its own, found below as sf.assembly. Instancing that
    // assembly in turn gives two levels: outer refers to the assembly, which holds instance, which
    // refers to the body.
    ASSERT_EQ(session.CreateInstance(body, &instance), PK_ERROR_no_errors);
    PK_INSTANCE_sf_t sf;
    ASSERT_EQ(PK_INSTANCE_ask(instance, &sf), PK_ERROR_no_errors);
    EXPECT_EQ(sf.part, body);
    // The null transform: the body is placed where it was modelled.
    EXPECT_EQ(sf.transf, 0);
    int outer = 0;
    ASSERT_EQ(session.CreateInstance(sf.assembly, &outer), PK_ERROR_no_errors);

    int* children = nullptr;
    // The outer instance's part holds one instance, of a body.
    ASSERT_EQ(session.GetChildInstances(1, outer, &children), 0);
    EXPECT_EQ(children, nullptr);
    ASSERT_EQ(session.GetChildInstances(0, outer, &children), 1);
    EXPECT_EQ(children[0], instance);
    delete[] children;
    // The instance's part is a body: no child instances.
    EXPECT_EQ(session.GetChildInstances(0, instance, &children), 0);
    EXPECT_EQ(session.GetChildInstances(0, 987654321, &children), 0);

    // A part that cannot be instanced leaves no empty assembly behind.
    const int before = sessiontest::SessionPartCount();
    int none = 0;
    EXPECT_NE(session.CreateInstance(987654321, &none), PK_ERROR_no_errors);
    EXPECT_EQ(sessiontest::SessionPartCount(), before);
    EXPECT_EQ(session.CreateInstance(body, nullptr), PK_ERROR_null_arg_address);
}

TEST_F(SessionServices, EntityBoxOfADisplayEntity) {
    const int face = sessiontest::FacesOf(body).front();
    // Made directly, without a scene: the box is found from the identifier alone, which here is
    // the tag of a face.
    RecordedEntity entity("SmoothFace", face, nullptr);
    double box[6] = {0, 0, 0, 0, 0, 0};
    ASSERT_EQ(session.GetEntityBox(&entity, box), PK_ERROR_no_errors);
    PK_BOX_t expected;
    ASSERT_EQ(PK_TOPOL_find_box(face, &expected), PK_ERROR_no_errors);
    // The kernel's order is the three lower coordinates followed by the three upper ones.
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(box[i], expected.coord[i]);
    EXPECT_EQ(session.GetEntityBox(nullptr, box), PK_ERROR_null_arg_address);
    EXPECT_EQ(session.GetEntityBox(&entity, nullptr), PK_ERROR_null_arg_address);
    // Identifiers that are no kernel tag: a dead tag, and one beyond the tag range that must not
    // be cut down to some other entity's tag.
    for (long long id : {987654321LL, (1LL << 32) + face, -1LL, 0LL}) {
        entity.SetId(id);
        EXPECT_NE(session.GetEntityBox(&entity, box), PK_ERROR_no_errors) << id;
    }
}

TEST_F(SessionServices, RenderingABodyAgain) {
    kvuMaterial red;
    const float colour[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    red.SetColor(colour);
    // Drops the calls made while the part was read, so the indexes below count from this render.
    // The entities of that reading stay registered.
    scene.calls.clear();
    IKIVUEnt* entity = session.RenderBodyFaces(body, 1, &red);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity, scene.Find(body));
    ASSERT_GE(scene.calls.size(), 2u);
    // The 1 passed to the render asks for the earlier entity to be removed, and this has to come
    // before the new one is made: both have the same identifier, so a later deletion would hit the
    // new entity.
    EXPECT_EQ(scene.calls[0], "DeleteEntityById " + std::to_string(body) + " 1");
    EXPECT_EQ(scene.calls[1], "CreateSmoothBody " + std::to_string(body));
    const RecordedEntity* drawn = scene.Find(body);
    ASSERT_TRUE(drawn->hasMaterial);
    // Red differs from the scene's default of 0.25 in both channels that are looked at, here 1 and
    // in the faces' green channel 0, so a fall back to the default would be noticed.
    EXPECT_FLOAT_EQ(drawn->material.m_color[0], 1.0f);
    for (int face : sessiontest::FacesOf(body)) {
        const RecordedEntity* f = scene.Find(face);
        ASSERT_NE(f, nullptr);
        EXPECT_FLOAT_EQ(f->material.m_color[1], 0.0f);
        for (int edge : sessiontest::EdgesOfFace(face)) {
            ASSERT_NE(scene.Find(edge), nullptr);
            EXPECT_TRUE(scene.Find(edge)->hasMaterial);
        }
    }
    // Not put into the scene's draw list by the render itself.
    EXPECT_TRUE(std::find(scene.calls.begin(), scene.calls.end(),
                          "AddToBaseListById " + std::to_string(body)) == scene.calls.end());

    scene.calls.clear();
    IKIVUEnt* edges = session.RenderBodyEdges(body, 0, nullptr);
    ASSERT_NE(edges, nullptr);
    // With 0 no deletion comes first. The new entity takes over the identifier in the scene's map,
    // so the lookup below finds this one and not the body drawn before.
    EXPECT_EQ(scene.calls[0], "CreateCompBody " + std::to_string(body));
    const std::vector<int> bodyEdges = sessiontest::EdgesOfBody(body);
    // The children are kept as long long, so the tags are widened for the comparison. It covers
    // the order as well: each edge is attached once, as the kernel lists them.
    EXPECT_EQ(std::vector<long long>(bodyEdges.begin(), bodyEdges.end()), scene.Find(body)->children);
    for (const std::string& call : scene.calls)
        EXPECT_EQ(call.find("SmoothFace"), std::string::npos) << call;

    kvuPARAInterface sceneless(nullptr, nullptr);
    EXPECT_EQ(sceneless.RenderBodyFaces(body, 0, nullptr), nullptr);
    EXPECT_EQ(sceneless.RenderBodyEdges(body, 0, nullptr), nullptr);
}

TEST_F(SessionServices, PartsCopiesAndDeletion) {
    int n = 0;
    int* parts = nullptr;
    ASSERT_EQ(session.AskParts(&n, &parts), PK_ERROR_no_errors);
    // Both calls see the same session with nothing made in between, so they must agree even with
    // parts left by earlier tests.
    EXPECT_EQ(n, sessiontest::SessionPartCount());
    ASSERT_NE(parts, nullptr);
    EXPECT_NE(std::find(parts, parts + n, body), parts + n);
    delete[] parts;
    EXPECT_EQ(session.AskParts(nullptr, &parts), PK_ERROR_null_arg_address);

    int copy = 0;
    ASSERT_EQ(session.CopyEntity(body, &copy), PK_ERROR_no_errors);
    EXPECT_TRUE(IsEntity(copy));
    EXPECT_EQ(session.DeleteEntities(1, &copy), 1);
    EXPECT_FALSE(IsEntity(copy));
    // Deleting nothing counts as success, even with a null array.
    EXPECT_EQ(session.DeleteEntities(0, nullptr), 1);
    EXPECT_NE(session.CopyEntity(987654321, &copy), PK_ERROR_no_errors);
}

TEST(SessionObject, FactoryAndObjectsWithoutAScene) {
    ASSERT_TRUE(sessiontest::EnsureSession());
    RecordingScene scene;
    // A first argument of 1 gives no object, even with a scene at hand; with 0 an object is made
    // without scene or application.
    EXPECT_EQ(CreateKernelInterface(1, &scene, nullptr), nullptr);
    IKIVUInterface* made = CreateKernelInterface(0, nullptr, nullptr);
    ASSERT_NE(made, nullptr);
    // The same object seen through its own class, for the calls below. It is deleted once, through
    // made.
    kvuPARAInterface* session = dynamic_cast<kvuPARAInterface*>(made);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->CloseDocument(), 1);
    EXPECT_EQ(session->ReservedOperation3(), 0);
    EXPECT_EQ(session->ReservedOperation20(), 0);
    // Without a scene and a host the part is still received and its bodies listed.
    int flag = 0;
    EXPECT_EQ(made->ReadPart(DataPath("xt/nut.x_t").c_str(), nullptr, flag), 1);
    const std::vector<int> bodies = sessiontest::BodyList(*session);
    ASSERT_EQ(bodies.size(), 1u);
    // The scene's default colours become the material of an object made with a scene.
    kvuPARAInterface bound(&scene, nullptr);
    // The expected values are 0.25 here and 0.5 for the highlight below.
    EXPECT_FLOAT_EQ(bound.GetCurrentMaterial().m_color[0], scene.defaultColour[0]);
    EXPECT_FLOAT_EQ(bound.GetCurrentMaterial().m_highlight[2], scene.defaultHighlight[2]);
    delete made;
    // Destroying the object leaves the kernel's parts alone.
    EXPECT_TRUE(IsEntity(bodies[0]));
    int tag = bodies[0];
    // The part outlived its session object, so the test has to remove it itself.
    PK_ENTITY_delete(1, &tag);
}

} // namespace

namespace {

// The marks belong to the partition and not to the body, so other work in the same partition
// counts as well. Tests therefore compare two counts instead of expecting zero.
int PmarkCount(int body) {
    PK_PARTITION_t partition = 0;
    PK_ENTITY_ask_partition(body, &partition);
    int n = 0;
    PK_PMARK_t* marks = nullptr;
    PK_PARTITION_ask_pmarks(partition, &n, &marks);
    PK_MEMORY_free(marks);
    return n;
}

// Passing null for the array asks for the number alone, so there is nothing to free.
int FaceCount(int body) {
    int n = 0;
    PK_BODY_ask_faces(body, &n, nullptr);
    return n;
}

}  // namespace

// A deletion the kernel refuses is rolled back and answered with an error; neither outcome leaves
// a mark in the partition.
TEST_F(SessionServices, DeleteFacesAnswersRefusalsAndLeavesNoMark) {
    PK_AXIS2_sf_t frame;
    frame.location = {{0, 0, 0}};
    frame.axis = {{0, 0, 1}};
    frame.ref_direction = {{1, 0, 0}};
    PK_BODY_t block = 0;
    // The frame gives the centre of the base, so the block reaches from -1 to 1 in x and y and
    // from 0 to 2 in z.
    ASSERT_EQ(PK_BODY_create_solid_block(2, 2, 2, &frame, &block), PK_ERROR_no_errors);
    int n = 0;
    PK_FACE_t* faces = nullptr;
    PK_BODY_ask_faces(block, &n, &faces);
    ASSERT_EQ(n, 6);
    const int marks = PmarkCount(block);
    int made = -1, fault = -1;
    // An empty list is a success that changes nothing. Deleting all six faces, as in the next
    // call, would leave no neighbours to close the gap and is refused.
    EXPECT_EQ(session.DeleteFaces(faces, 0, PK_FACE_heal_shrink_c, 1, 1, &made, &fault), 0);
    EXPECT_NE(session.DeleteFaces(faces, n, PK_FACE_heal_shrink_c, 1, 1, &made, &fault), 0);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(FaceCount(block), 6);
    EXPECT_EQ(PmarkCount(block), marks);

    // A corner notch heals away: its three faces deleted, the neighbours grow back over it.
    PK_BODY_t notch = 0;
    // This block spans 0 to 2 in x and y and 1 to 3 in z. It overlaps the first in a cube of side
    // 1 at one corner; cutting that away adds three faces to the six.
    frame.location = {{1, 1, 1}};
    ASSERT_EQ(PK_BODY_create_solid_block(2, 2, 2, &frame, &notch), PK_ERROR_no_errors);
    ASSERT_EQ(PK_BODY_subtract_bodies(block, 1, &notch, nullptr, nullptr), PK_ERROR_no_errors);
    // The old list is freed and asked for anew, since the subtraction has added faces.
    PK_MEMORY_free(faces);
    PK_BODY_ask_faces(block, &n, &faces);
    ASSERT_EQ(n, 9);
    std::vector<int> step;
    for (int i = 0; i < n; ++i) {
        PK_BOX_t box;
        PK_TOPOL_find_box(faces[i], &box);
        // The notch's walls at x = 0 and y = 0 and its floor at z = 1 lie inside the block's box.
        if (box.coord[3] - box.coord[0] < 1.5 && box.coord[4] - box.coord[1] < 1.5 && box.coord[5] - box.coord[2] < 1.5)
            step.push_back(faces[i]);
    }
    PK_MEMORY_free(faces);
    ASSERT_EQ(step.size(), 3u);
    EXPECT_EQ(session.DeleteFaces(step.data(), 3, PK_FACE_heal_shrink_c, 1, 1, &made, &fault), 0);
    EXPECT_EQ(FaceCount(block), 6);
    EXPECT_EQ(PmarkCount(block), marks);
    // The subtraction has used up the notch body, so the block is the one left to delete.
    PK_ENTITY_delete(1, &block);
}
