// The session object reading part files into a recording scene: solid, sheet and assembly parts,
// the extension check and failed reads, the session start, and the open-file preview.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "MIL/para/MDL/kvuGraphicalOutput.h"
#include "MIL/para/MDL/kvuPARAInterface.h"
#include "SessionRecorder.h"

namespace {

using sessiontest::DataPath;
using sessiontest::MessageBoxRecorder;
using sessiontest::RecordedEntity;
using sessiontest::RecordingApp;
using sessiontest::RecordingDevice;
using sessiontest::RecordingScene;

class SessionRead : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sessiontest::EnsureSession()); }
    void TearDown() override {
        std::vector<int> listed = sessiontest::BodyList(session);
        for (int tag : listed)
            PK_ENTITY_delete(1, &tag);
    }
    int Read(const std::string& path, int flag = 0) {
        m_flag = flag;
        return session.ReadPart(path.c_str(), nullptr, m_flag);
    }
    std::size_t CallIndex(const std::string& call) const {
        return static_cast<std::size_t>(std::find(scene.calls.begin(), scene.calls.end(), call) -
                                        scene.calls.begin());
    }

    MessageBoxRecorder boxes;
    RecordingScene scene;
    RecordingApp app;
    kvuPARAInterface session{&scene, &app};
    int m_flag = 0;
};

TEST_F(SessionRead, SolidBodyBecomesASmoothBodyWithFacesAndEdges) {
    const std::string file = DataPath("xt/nut.x_t");
    ASSERT_EQ(Read(file), 1);
    EXPECT_EQ(m_flag, 0);
    EXPECT_TRUE(MessageBoxRecorder::Texts().empty());
    const std::vector<int> bodies = sessiontest::BodyList(session);
    ASSERT_EQ(bodies.size(), 1u);
    const int body = bodies[0];

    // The receive options as the kernel was given them.
    const PK_PART_receive_o_t& o = session.ReceiveOptions();
    EXPECT_EQ(o.o_t_version, 6);
    EXPECT_EQ(o.transmit_format, 18220);
    EXPECT_EQ(o.receive_version, 23440);
    EXPECT_EQ(o.attdefs, 25100);
    EXPECT_EQ(o.receive_user_fields, 0);

    ASSERT_EQ(scene.Count("SmoothBody"), 1);
    const RecordedEntity* bodyEntity = scene.Find(body);
    ASSERT_NE(bodyEntity, nullptr);
    EXPECT_EQ(bodyEntity->kind, "SmoothBody");
    EXPECT_FALSE(bodyEntity->hasMaterial); // the scene's default material

    const std::vector<int> faces = sessiontest::FacesOf(body);
    ASSERT_EQ(scene.Count("SmoothFace"), static_cast<int>(faces.size()));
    EXPECT_EQ(std::vector<long long>(faces.begin(), faces.end()), bodyEntity->children);
    for (int face : faces) {
        const RecordedEntity* f = scene.Find(face);
        ASSERT_NE(f, nullptr);
        ASSERT_FALSE(f->values.empty());
        EXPECT_EQ(f->values.size() % 18, 0u);
        ASSERT_TRUE(f->hasMaterial);
        EXPECT_FLOAT_EQ(f->material.m_color[0], scene.defaultColour[0]);
        EXPECT_FLOAT_EQ(f->material.m_highlight[1], scene.defaultHighlight[1]);
        const std::vector<int> edges = sessiontest::EdgesOfFace(face);
        EXPECT_EQ(std::vector<long long>(edges.begin(), edges.end()), f->children);
        for (int edge : edges) {
            const RecordedEntity* e = scene.Find(edge);
            ASSERT_NE(e, nullptr);
            EXPECT_GE(e->values.size(), 6u);
            EXPECT_EQ(e->values.size() % 3, 0u);
            EXPECT_FALSE(e->hasMaterial);
        }
        // The face's entity exists before it is attached to the body.
        EXPECT_LT(CallIndex("CreateSmoothFace " + std::to_string(face)),
                  CallIndex("AttachChild " + std::to_string(body) + " " + std::to_string(face)));
    }
    EXPECT_LT(CallIndex("CreateSmoothBody " + std::to_string(body)),
              CallIndex("CreateSmoothFace " + std::to_string(faces[0])));
    ASSERT_EQ(scene.baseList.size(), 1u);
    EXPECT_EQ(scene.baseList[0], bodyEntity);

    // The scene box grows by the body's box, given as x, y and z ranges.
    PK_BOX_t box;
    ASSERT_EQ(PK_TOPOL_find_box(body, &box), PK_ERROR_no_errors);
    ASSERT_EQ(scene.extends.size(), 1u);
    const double expected[6] = {box.coord[0], box.coord[3], box.coord[1],
                                box.coord[4], box.coord[2], box.coord[5]};
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(scene.extends[0][static_cast<std::size_t>(i)], expected[i]);
    // The body's tolerances were set from its box.
    EXPECT_EQ(session.FacetRenderOptions().control.is_curve_chord_ang, PK_LOGICAL_true);

    // The host saw the two status texts, a progress bar over the faces, the file's name and the ready icon.
    EXPECT_EQ(app.status,
              (std::vector<std::string>{"0:Reading Part File..........", "0:Loading Part.........."}));
    ASSERT_GE(app.progress.size(), 2u);
    EXPECT_EQ(app.progress.front(), (std::vector<int>{1, static_cast<int>(faces.size()), 1}));
    EXPECT_EQ(app.progress.back()[0], 0);
    EXPECT_EQ(app.Steps(), static_cast<int>(faces.size()));
    EXPECT_EQ(app.messages, std::vector<std::string>{file});
    EXPECT_EQ(app.icons, std::vector<int>{0});
}

TEST_F(SessionRead, ExtensionIsTestedWithoutRegardToCase) {
    ASSERT_EQ(Read(DataPath("xt/nut.X_T")), 1);
    EXPECT_EQ(session.ReceiveOptions().transmit_format, PK_transmit_format_text_c);
    const std::vector<int> text = sessiontest::BodyList(session);
    ASSERT_EQ(text.size(), 1u);

    // A binary part file, named with the upper-case form of its extension.
    sessiontest::TempFolder folder;
    PK_PART_transmit_o_t options;
    PK_PART_transmit_o_m(options);
    options.transmit_format = PK_transmit_format_binary_c;
    ASSERT_EQ(PK_PART_transmit(1, &text[0], folder.File("binary").c_str(), &options), PK_ERROR_no_errors);
    PK_ENTITY_delete(1, &text[0]);
    ASSERT_EQ(Read(folder.File("binary.X_B")), 1);
    EXPECT_EQ(session.ReceiveOptions().transmit_format, PK_transmit_format_binary_c);
    const std::vector<int> binary = sessiontest::BodyList(session);
    ASSERT_EQ(binary.size(), 1u);
    EXPECT_EQ(sessiontest::FacesOf(binary[0]).size(), 4u);
    EXPECT_TRUE(MessageBoxRecorder::Texts().empty());
}

TEST_F(SessionRead, OtherExtensionsAreRefusedBeforeAnythingIsRead) {
    const int before = sessiontest::SessionPartCount();
    const std::vector<std::string> names = {DataPath("xt/asme97-han-part1/part.xmt_txt"),
                                            DataPath("xt/nut.stl"), "x_t", ""};
    for (const std::string& name : names) {
        MessageBoxRecorder::Texts().clear();
        EXPECT_EQ(Read(name), 0) << name;
        EXPECT_EQ(MessageBoxRecorder::Texts(),
                  std::vector<std::string>{"AQV Error!\n Invalid file extension"})
            << name;
    }
    MessageBoxRecorder::Texts().clear();
    int flag = 0;
    EXPECT_EQ(session.ReadPart(nullptr, nullptr, flag), 0);
    EXPECT_EQ(MessageBoxRecorder::Texts().size(), 1u);
    EXPECT_EQ(sessiontest::SessionPartCount(), before);
    EXPECT_TRUE(scene.calls.empty());
    EXPECT_TRUE(app.status.empty());
}

TEST_F(SessionRead, FailedReceiveIsReportedAndKeepsTheBodyList) {
    ASSERT_EQ(Read(DataPath("xt/nut.x_t")), 1);
    const std::vector<int> listed = sessiontest::BodyList(session);
    sessiontest::TempFolder folder;
    std::ofstream(folder.File("garbage.x_t")) << "this is not a part file\n";
    for (const std::string& name : {folder.File("garbage.x_t"), folder.File("missing.x_t")}) {
        MessageBoxRecorder::Texts().clear();
        EXPECT_EQ(Read(name), 0) << name;
        EXPECT_EQ(MessageBoxRecorder::Texts(),
                  std::vector<std::string>{"PARAAQVInterface Err! PK_PART_receive failed"});
    }
    EXPECT_EQ(sessiontest::BodyList(session), listed);
}

TEST_F(SessionRead, SheetBodiesAreDrawnAsEdgeOutlines) {
    ASSERT_EQ(Read(DataPath("xt/Ansys_logo_2D.x_t")), 1);
    const std::vector<int> bodies = sessiontest::BodyList(session);
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(scene.Count("CompBody"), 3);
    EXPECT_EQ(scene.Count("SmoothBody"), 0);
    EXPECT_EQ(scene.Count("SmoothFace"), 0);
    EXPECT_EQ(scene.baseList.size(), 3u);
    for (int body : bodies) {
        const RecordedEntity* e = scene.Find(body);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->kind, "CompBody");
        const std::vector<int> edges = sessiontest::EdgesOfBody(body);
        ASSERT_FALSE(edges.empty());
        EXPECT_EQ(std::vector<long long>(edges.begin(), edges.end()), e->children);
        for (int edge : edges)
            ASSERT_NE(scene.Find(edge), nullptr) << edge;
    }
}

TEST_F(SessionRead, AssemblyReadWithoutExpansionListsEveryBodyOnce) {
    ASSERT_EQ(Read(DataPath("xt/LONGBAR.x_t"), 0), 1);
    EXPECT_EQ(m_flag, 0);
    const std::vector<int> bodies = sessiontest::BodyList(session);
    ASSERT_EQ(bodies.size(), 4u);
    EXPECT_EQ(scene.Count("SmoothBody"), 4);
    EXPECT_EQ(scene.Count("Group"), 0);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        PK_CLASS_t cls = 0;
        PK_ENTITY_ask_class(bodies[i], &cls);
        EXPECT_EQ(cls, PK_CLASS_body);
        // Drawn where the body's own part places it: the instance transforms are not applied.
        PK_BOX_t box;
        ASSERT_EQ(PK_TOPOL_find_box(bodies[i], &box), PK_ERROR_no_errors);
        EXPECT_DOUBLE_EQ(scene.extends[i][1], box.coord[3]);
        EXPECT_DOUBLE_EQ(scene.extends[i][5], box.coord[5]);
    }
}

// Bodies that an assembly reaches only through a sub-assembly are drawn and listed too.
TEST_F(SessionRead, BodiesOfNestedAssembliesAreNotLost) {
    int* received = nullptr;
    ASSERT_EQ(session.ReceiveBodies(DataPath("xt/nut.x_t").c_str(), &received), 1);
    const int body = received[0];
    delete[] received;
    int inner = 0;
    ASSERT_EQ(session.CreateInstance(body, &inner), PK_ERROR_no_errors);
    PK_INSTANCE_sf_t innerSf;
    ASSERT_EQ(PK_INSTANCE_ask(inner, &innerSf), PK_ERROR_no_errors);
    int outer = 0;
    ASSERT_EQ(session.CreateInstance(innerSf.assembly, &outer), PK_ERROR_no_errors);
    PK_INSTANCE_sf_t outerSf;
    ASSERT_EQ(PK_INSTANCE_ask(outer, &outerSf), PK_ERROR_no_errors);
    sessiontest::TempFolder folder;
    PK_PART_transmit_o_t options;
    PK_PART_transmit_o_m(options);
    options.transmit_format = PK_transmit_format_text_c;
    const std::string key = folder.File("nested");
    ASSERT_EQ(PK_PART_transmit(1, &outerSf.assembly, key.c_str(), &options), PK_ERROR_no_errors);
    PK_ENTITY_delete(1, &outerSf.assembly);
    PK_ENTITY_delete(1, &innerSf.assembly);
    PK_ENTITY_delete(1, &body);

    ASSERT_EQ(Read(key + ".x_t", 0), 1);
    const std::vector<int> bodies = sessiontest::BodyList(session);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(scene.Count("SmoothBody"), 1);
    EXPECT_EQ(scene.Count("SmoothFace"), static_cast<int>(sessiontest::FacesOf(bodies[0]).size()));

    int* listed = nullptr;
    EXPECT_EQ(session.ReceiveBodies((key + ".x_t").c_str(), &listed), 1);
    ASSERT_NE(listed, nullptr);
    PK_ENTITY_delete(1, listed);
    delete[] listed;
}

// An assembly read with the expansion flag: a group per instance holding a coloured copy of the
// instanced body, sub-assembly groups holding their instances' groups.
TEST_F(SessionRead, AssemblyExpansionMakesAGroupPerInstance) {
    int* received = nullptr;
    ASSERT_EQ(session.ReceiveBodies(DataPath("xt/nut.x_t").c_str(), &received), 1);
    const int body = received[0];
    delete[] received;
    int inner = 0;
    ASSERT_EQ(session.CreateInstance(body, &inner), PK_ERROR_no_errors);
    PK_INSTANCE_sf_t innerSf;
    ASSERT_EQ(PK_INSTANCE_ask(inner, &innerSf), PK_ERROR_no_errors);
    int second = 0;
    PK_INSTANCE_sf_t secondSf = {innerSf.assembly, 0, body};
    ASSERT_EQ(PK_INSTANCE_create(&secondSf, &second), PK_ERROR_no_errors);
    int outer = 0;
    ASSERT_EQ(session.CreateInstance(innerSf.assembly, &outer), PK_ERROR_no_errors);
    PK_INSTANCE_sf_t outerSf;
    ASSERT_EQ(PK_INSTANCE_ask(outer, &outerSf), PK_ERROR_no_errors);
    sessiontest::TempFolder folder;
    PK_PART_transmit_o_t options;
    PK_PART_transmit_o_m(options);
    options.transmit_format = PK_transmit_format_text_c;
    const std::string key = folder.File("instances");
    ASSERT_EQ(PK_PART_transmit(1, &outerSf.assembly, key.c_str(), &options), PK_ERROR_no_errors);
    PK_ENTITY_delete(1, &outerSf.assembly);
    PK_ENTITY_delete(1, &innerSf.assembly);
    PK_ENTITY_delete(1, &body);

    ASSERT_EQ(Read(key + ".x_t", 1), 1);
    EXPECT_EQ(m_flag, 1);
    // The body list holds the expanded assembly.
    const std::vector<int> listed = sessiontest::BodyList(session);
    ASSERT_EQ(listed.size(), 1u);
    PK_CLASS_t cls = 0;
    PK_ENTITY_ask_class(listed[0], &cls);
    EXPECT_EQ(cls, PK_CLASS_assembly);

    // Three groups: the outer instance's and the two body instances' below it.
    const std::vector<RecordedEntity*> groups = scene.Made("Group");
    ASSERT_EQ(groups.size(), 3u);
    const RecordedEntity* top = groups[0];
    ASSERT_EQ(top->members.size(), 2u);
    EXPECT_EQ(top->members[0], groups[1]);
    EXPECT_EQ(top->members[1], groups[2]);
    const std::vector<RecordedEntity*> copies = scene.Made("SmoothBody");
    ASSERT_EQ(copies.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const RecordedEntity* group = groups[static_cast<std::size_t>(i + 1)];
        ASSERT_EQ(group->members.size(), 1u);
        const RecordedEntity* copy = copies[static_cast<std::size_t>(i)];
        EXPECT_EQ(group->members[0], copy);
        EXPECT_NE(copy->id, listed[0]);
        EXPECT_TRUE(copy->colourSet);
        EXPECT_EQ(copy->ownMaterial, 1);
        EXPECT_FLOAT_EQ(copy->colour[1], 0.3f);
        EXPECT_FLOAT_EQ(copy->colour[3], 0.0f);
        EXPECT_LE(copy->colour[0], 0.8f);
        EXPECT_LE(copy->colour[2], 0.8f);
    }
    // Both instances are of one part, so they share its colour.
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(copies[0]->colour[k], copies[1]->colour[k]);
    // Every group is shown, inner ones before the one that holds them.
    std::vector<std::string> shown;
    for (const std::string& call : scene.calls)
        if (call.rfind("AddToBaseListById", 0) == 0)
            shown.push_back(call);
    EXPECT_EQ(shown.size(), 5u); // two copies and three groups
    EXPECT_EQ(shown.back(), "AddToBaseListById " + std::to_string(top->id));
}

// An instance with a transform is drawn where the transform puts it.
TEST_F(SessionRead, AssemblyExpansionPlacesTransformedInstances) {
    int* received = nullptr;
    ASSERT_EQ(session.ReceiveBodies(DataPath("xt/nut.x_t").c_str(), &received), 1);
    const int body = received[0];
    delete[] received;
    int first = 0;
    ASSERT_EQ(session.CreateInstance(body, &first), PK_ERROR_no_errors);
    PK_INSTANCE_sf_t firstSf;
    ASSERT_EQ(PK_INSTANCE_ask(first, &firstSf), PK_ERROR_no_errors);
    PK_TRANSF_sf_t shift = {};
    for (int i = 0; i < 4; ++i) shift.matrix[i][i] = 1.0;
    shift.matrix[0][3] = 20.0;
    PK_TRANSF_t transform = 0;
    ASSERT_EQ(PK_TRANSF_create(&shift, &transform), PK_ERROR_no_errors);
    PK_INSTANCE_sf_t secondSf = {firstSf.assembly, transform, body};
    int second = 0;
    ASSERT_EQ(PK_INSTANCE_create(&secondSf, &second), PK_ERROR_no_errors);
    sessiontest::TempFolder folder;
    PK_PART_transmit_o_t options;
    PK_PART_transmit_o_m(options);
    options.transmit_format = PK_transmit_format_text_c;
    const std::string key = folder.File("moved");
    ASSERT_EQ(PK_PART_transmit(1, &firstSf.assembly, key.c_str(), &options), PK_ERROR_no_errors);
    PK_ENTITY_delete(1, &firstSf.assembly);
    PK_ENTITY_delete(1, &body);

    ASSERT_EQ(Read(key + ".x_t", 1), 1);
    const std::vector<RecordedEntity*> copies = scene.Made("SmoothBody");
    ASSERT_EQ(copies.size(), 2u);
    PK_BOX_t boxes[2];
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(PK_TOPOL_find_box(copies[static_cast<std::size_t>(i)]->id, &boxes[i]), PK_ERROR_no_errors);
    EXPECT_NEAR(boxes[1].coord[0] - boxes[0].coord[0], 20.0, 1e-6);
    EXPECT_NEAR(boxes[1].coord[4] - boxes[0].coord[4], 0.0, 1e-6);
}

TEST_F(SessionRead, ReceiveBodiesListsWithoutDrawing) {
    const int before = sessiontest::SessionPartCount();
    int* bodies = nullptr;
    ASSERT_EQ(session.ReceiveBodies(DataPath("xt/LONGBAR.x_t").c_str(), &bodies), 4);
    ASSERT_NE(bodies, nullptr);
    for (int i = 0; i < 4; ++i) {
        PK_CLASS_t cls = 0;
        PK_ENTITY_ask_class(bodies[i], &cls);
        EXPECT_EQ(cls, PK_CLASS_body);
    }
    EXPECT_TRUE(std::find(scene.calls.begin(), scene.calls.end(),
                          "CreateSmoothBody " + std::to_string(bodies[0])) == scene.calls.end());
    EXPECT_TRUE(scene.all.empty());
    // The assembly and its bodies stay in the session; nothing is listed in the object.
    EXPECT_EQ(sessiontest::SessionPartCount(), before + 5);
    EXPECT_TRUE(sessiontest::BodyList(session).empty());
    delete[] bodies;
    std::vector<int> parts;
    int n = 0;
    int* all = nullptr;
    ASSERT_EQ(session.AskParts(&n, &all), PK_ERROR_no_errors);
    EXPECT_EQ(n, before + 5);
    PK_ENTITY_delete(n - before, all + before);
    delete[] all;

    MessageBoxRecorder::Texts().clear();
    EXPECT_EQ(session.ReceiveBodies(DataPath("xt/nut.stl").c_str(), &bodies), 0);
    EXPECT_EQ(bodies, nullptr);
    EXPECT_EQ(MessageBoxRecorder::Texts(), std::vector<std::string>{"AQV Error!\n Invalid file extension"});
}

// ---- Session start ----------------------------------------------------------------------------

TEST(SessionStart, StartsOnceAndAnswersOneWhileRunning) {
    ASSERT_TRUE(sessiontest::EnsureSession());
    MessageBoxRecorder boxes;
    kvuPARAInterface first(nullptr, nullptr);
    kvuPARAInterface second(nullptr, nullptr);
    EXPECT_EQ(first.StartSession(), 1);
    EXPECT_EQ(second.StartSession(), 1);
    EXPECT_TRUE(MessageBoxRecorder::Texts().empty());
    // The graphical output registered with the kernel is this library's.
    PK_SESSION_frustrum_t frustrum;
    ASSERT_EQ(PK_SESSION_ask_frustrum(&frustrum), PK_ERROR_no_errors);
    EXPECT_EQ(frustrum.gosgmt, &kvuGoOutputSegment);
    EXPECT_EQ(frustrum.goclsg, &kvuGoCloseSegment);
    EXPECT_NE(frustrum.ffoprd, nullptr);
    EXPECT_EQ(frustrum.reserved_1, nullptr);
    EXPECT_EQ(frustrum.reserved_2, nullptr);
}

// A start that failed is answered with 0 from then on, not with 1 as if the session ran.
TEST(SessionStart, FailedStartIsAnsweredWithZeroAndNotRetried) {
    TerminateKernelSession(0);
    PK_SESSION_start_o_t options;
    PK_SESSION_start_o_m(options);
    ASSERT_EQ(PK_SESSION_start(&options), PK_ERROR_no_errors); // someone else's session
    {
        MessageBoxRecorder boxes;
        kvuPARAInterface session(nullptr, nullptr);
        EXPECT_EQ(session.StartSession(), 0);
        EXPECT_EQ(MessageBoxRecorder::Texts(),
                  std::vector<std::string>{"PARAAQVInterface Err! API PK_SESSION_register_frustum failed"});
        EXPECT_EQ(session.StartSession(), 0);
        const RECT rect = {0, 0, 0, 0};
        EXPECT_EQ(session.PreviewPart(nullptr, nullptr, &rect), 0);
        EXPECT_EQ(MessageBoxRecorder::Texts().size(), 1u);
    }
    // Stopping the session clears the failure, so that a new start can succeed.
    TerminateKernelSession(0);
    PK_LOGICAL_t running = PK_LOGICAL_true;
    PK_SESSION_is_running(&running);
    EXPECT_EQ(running, PK_LOGICAL_false);
    kvuPARAInterface session(nullptr, nullptr);
    EXPECT_EQ(session.StartSession(), 1);
}

TEST(SessionStart, TerminateDeletesEveryPartAndStopsTheSession) {
    ASSERT_TRUE(sessiontest::EnsureSession());
    kvuPARAInterface session(nullptr, nullptr);
    int* bodies = nullptr;
    ASSERT_EQ(session.ReceiveBodies(DataPath("xt/nut.x_t").c_str(), &bodies), 1);
    delete[] bodies;
    EXPECT_GT(sessiontest::SessionPartCount(), 0);
    EXPECT_EQ(TerminateKernelSession(0), 1);
    PK_LOGICAL_t running = PK_LOGICAL_true;
    PK_SESSION_is_running(&running);
    EXPECT_EQ(running, PK_LOGICAL_false);
    EXPECT_EQ(session.StartSession(), 1);
    EXPECT_EQ(sessiontest::SessionPartCount(), 0);
    // A flag other than 0 leaves the session running.
    EXPECT_EQ(TerminateKernelSession(1), 1);
    PK_SESSION_is_running(&running);
    EXPECT_EQ(running, PK_LOGICAL_true);
}

// ---- Preview ----------------------------------------------------------------------------------

class SessionPreview : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sessiontest::EnsureSession());
        const RECT start = {0, 0, 0, 0};
        ASSERT_EQ(session.PreviewPart(nullptr, nullptr, &start), 1);
    }
    MessageBoxRecorder boxes;
    RecordingDevice device;
    kvuPARAInterface session{nullptr, nullptr};
};

TEST_F(SessionPreview, DrawsTheFirstPartIntoTheGivenRectangle) {
    const int before = sessiontest::SessionPartCount();
    const RECT rect = {10, 20, 210, 220};
    ASSERT_EQ(session.PreviewPart(DataPath("xt/nut.x_t").c_str(), &device, &rect), 1);
    ASSERT_GT(device.strokes.size(), 4u);
    int xmin = 1 << 30, xmax = -(1 << 30), ymin = 1 << 30, ymax = -(1 << 30);
    for (const auto& s : device.strokes) {
        xmin = std::min(xmin, s.x);
        xmax = std::max(xmax, s.x);
        ymin = std::min(ymin, s.y);
        ymax = std::max(ymax, s.y);
    }
    // The picture is centred in the rectangle, inside 95 percent of its width (the kernel's view box
    // of the turned body is a little larger than the body's picture).
    EXPECT_GE(xmin, 14);
    EXPECT_LE(xmax, 206);
    EXPECT_GE(ymin, 24);
    EXPECT_LE(ymax, 216);
    EXPECT_GT(std::max(xmax - xmin, ymax - ymin), 100);
    EXPECT_NEAR(xmin + xmax, 220, 3);
    EXPECT_NEAR(ymin + ymax, 240, 3);
    // Nothing of the file stays in the session, and nothing of the drawing stays in the object.
    EXPECT_EQ(sessiontest::SessionPartCount(), before);
    EXPECT_EQ(GetPreviewFlag(), 0);
    EXPECT_EQ(session.GetPreviewDevice(), nullptr);
    EXPECT_TRUE(MessageBoxRecorder::Texts().empty());
}

// The bodies that an assembly file brings are deleted with the assembly.
TEST_F(SessionPreview, AssemblyPreviewLeavesNothingInTheSession) {
    const int before = sessiontest::SessionPartCount();
    const RECT rect = {0, 0, 100, 100};
    session.PreviewPart(DataPath("xt/blockhole_M.x_t").c_str(), &device, &rect);
    EXPECT_EQ(sessiontest::SessionPartCount(), before);
}

TEST_F(SessionPreview, UnreadableFilesAnswerZeroWithoutAMessage) {
    const RECT rect = {0, 0, 100, 100};
    for (const std::string& name : {DataPath("xt/nut.stl"), DataPath("xt/missing.x_t"), std::string("x_t")})
        EXPECT_EQ(session.PreviewPart(name.c_str(), &device, &rect), 0) << name;
    EXPECT_EQ(session.PreviewPart(nullptr, &device, &rect), 0);
    EXPECT_TRUE(device.strokes.empty());
    EXPECT_TRUE(MessageBoxRecorder::Texts().empty());
    EXPECT_EQ(GetPreviewFlag(), 0);
}

} // namespace
