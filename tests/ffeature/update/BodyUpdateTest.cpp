// The feature-volume update on recognition bodies of OCCT parts: a block with a blind pocket, a
// through slot and a through hole, each with the volume that fills the feature as its tool, on
// analytic faces and on B-surface copies. The update must leave a valid body whose volume grew by
// the tool's volume, recognition faces that match the kernel body face for face, and the faces
// around the change queued as new seeds; a refused update must leave everything as it was.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax2.hxx>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILEntity.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/RecognitionAttribs.h"
#include "PocketFixtures.h"
#include "ffeature/control/AqvAff.h"
#include "ffeature/control/AqvControls.h"
#include "ffeature/control/AqvNotification.h"
#include "ffeature/topology/AqvBody.h"
#include "ffeature/topology/AqvGlobals.h"
#include "ffeature/topology/AqvReport.h"
#include "ffeature/update/WQCAffUpdate.h"
#include "geometry/QVBox.h"

namespace {

// A clue that takes every face: the update queues what the chain accepts.
class TakeAll : public feature_clue {
public:
    int clue_kind() const override { return 0; }
    int accepts(AQV_FACE* face, int*) override { return face ? 1 : 0; }
    int extract(AQV_FACE*, AQV_BODY*, AQV_AFF**) override { return 0; }
};

// Records the texts of the failure reports and answers every question with `answer`.
struct Recorder : CQVCallBackFunc {
    int OnNotify(QVCallBackRecord* record) override {
        codes.push_back(record->code);
        if (record->code == aqv_common_code("AQV_CALLBACK_MESSAGE") && record->info && record->info->GetData())
            texts.emplace_back(static_cast<const char*>(record->info->GetData()));
        return record->code == aqv_event_code("AQV_VOLUME_INTRUSION_TEST") ? intrusionAnswer : 1;
    }
    bool Said(const std::string& words) const {
        for (const std::string& t : texts)
            if (t.find(words) != std::string::npos) return true;
        return false;
    }
    std::vector<int> codes;
    std::vector<std::string> texts;
    int intrusionAnswer = 1;
};

TopoDS_Shape Box(double x0, double y0, double z0, double x1, double y1, double z1) {
    return BRepPrimAPI_MakeBox(gp_Pnt(x0, y0, z0), gp_Pnt(x1, y1, z1)).Shape();
}

double Volume(int body) {
    double v = 0.0;
    QVBody(body).GetVolume(v);
    return v;
}

QVPosition Centre(int face) { return QVFace(face).GetBox().mid(); }

// The faces that roles pick out of a body by the centres of their boxes.
struct Roles {
    std::vector<int> start, end, side, extra;
};

// One feature of a block [0, 20]^2 x [0, 10]: the part with the feature cut, the tool that fills
// it, and how the faces of the part play the roles of the update.
struct Case {
    const char* name;
    TopoDS_Shape cut;
    // Sorts a face of the part (by its box centre) into the roles.
    std::function<void(int face, const QVPosition& c, Roles& roles)> role;
    SolidTypeRecord type;
};

bool Near(double a, double b) { return std::fabs(a - b) < 1e-6; }

std::vector<Case> Cases() {
    SolidTypeRecord depression;
    depression.kind = 1;
    depression.sense = 0;
    std::vector<Case> cases;
    // The pocket [5, 15]^2 x [5, 10]: its floor the start, the block's top the end, its walls the
    // sides. One start and one end face: mode 0, the faces patched in place.
    cases.push_back({"blind pocket", Box(5, 5, 5, 15, 15, 12),
                     [](int f, const QVPosition& c, Roles& r) {
                         const bool inside = c.x() > 4.9 && c.x() < 15.1 && c.y() > 4.9 && c.y() < 15.1;
                         if (Near(c.z(), 5.0)) r.start.push_back(f);
                         else if (Near(c.z(), 10.0)) r.end.push_back(f);
                         else if (inside && c.z() > 5.0 && c.z() < 10.0) r.side.push_back(f);
                     },
                     depression});
    // The slot [8, 12] x [0, 20] x [4, 10] through the block along y: its floor the start, its
    // walls the sides, the two top faces beside it and the block's front and back the further
    // bounding faces. The top faces merge when the slot is filled: the rebuild path.
    cases.push_back({"through slot", Box(8, -1, 4, 12, 21, 12),
                     [](int f, const QVPosition& c, Roles& r) {
                         if (Near(c.z(), 4.0)) r.start.push_back(f);
                         else if ((Near(c.x(), 8.0) || Near(c.x(), 12.0)) && c.z() > 4.0) r.side.push_back(f);
                         else if (Near(c.z(), 10.0) || Near(c.y(), 0.0) || Near(c.y(), 20.0)) r.extra.push_back(f);
                     },
                     depression});
    // The hole of radius 3 through the block about (10, 10): its wall the side, the block's top and
    // bottom (with the hole's rims as inner loops) the further bounding faces: mode 1.
    cases.push_back({"through hole",
                     BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10, 10, -1), gp_Dir(0, 0, 1)), 3.0, 12.0).Shape(),
                     [](int f, const QVPosition& c, Roles& r) {
                         if (Near(c.x(), 10.0) && Near(c.y(), 10.0) && c.z() > 0.1 && c.z() < 9.9) r.side.push_back(f);
                         else if (Near(c.z(), 0.0) || Near(c.z(), 10.0)) r.extra.push_back(f);
                     },
                     depression});
    return cases;
}

AQV_Lin_List FacesOf(AQV_BODY& body, const std::vector<int>& tags) {
    AQV_Lin_List out;
    for (int t : tags)
        if (AQV_FACE* f = body.find_face(t)) out.push(f);
    return out;
}

class BodyUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        aqv_register_callback_object(&recorder);
        aqv_set_control_state(AQV_CTRL_FilletedFeature, 0);
        aqv_set_control_state(AQV_CTRL_AqvVolumeIntrusionTest, 0);
    }
    void TearDown() override {
        aqv_set_control_state(AQV_CTRL_AqvVolumeIntrusionTest, 0);
        aqv_register_callback_object(nullptr);
    }
    Recorder recorder;
};

// The tags of the kernel body's faces against those of the recognition faces.
void ExpectInStep(AQV_BODY& body) {
    QVTagList kernel;
    QVBody(body.tag()).GetAllFaces(kernel);
    ASSERT_EQ(body.face_count(), kernel.GetCount());
    for (int i = 0; i < body.face_count(); ++i) {
        ASSERT_NE(body.face(i), nullptr);
        EXPECT_TRUE(kernel.find(body.face(i)->m_tag)) << "face " << body.face(i)->m_tag;
    }
}

TEST_F(BodyUpdate, AFeatureSolidFillsItsFeatureAndTheFacesFollowTheBody) {
    for (bool nurbs : {false, true}) {
        for (const Case& c : Cases()) {
            SCOPED_TRACE(std::string(c.name) + (nurbs ? ", B-surface copies" : ""));
            const TopoDS_Shape block = Box(0, 0, 0, 20, 20, 10);
            const int part = pockettest::ToBody(BRepAlgoAPI_Cut(block, c.cut).Shape(), nurbs);
            // The tool is the part of the cut inside the block.
            const int tool = pockettest::ToBody(BRepAlgoAPI_Common(block, c.cut).Shape(), nurbs);
            ASSERT_TRUE(part && tool);
            RegisterRecognitionAttribDefs(MILEntity(part));
            const double before = Volume(part), added = Volume(tool);
            ASSERT_GT(added, 0.0);

            aqv_globals globals;
            AQV_BODY body(part);
            ASSERT_EQ(body.init_dts(), 1);
            Roles roles;
            for (int i = 0; i < body.face_count(); ++i) c.role(body.face(i)->m_tag, Centre(body.face(i)->m_tag), roles);
            ASSERT_FALSE(roles.side.empty());
            ASSERT_FALSE(roles.end.empty() && roles.extra.empty());
            AQV_Lin_List start = FacesOf(body, roles.start), end = FacesOf(body, roles.end),
                         side = FacesOf(body, roles.side), extra = FacesOf(body, roles.extra);
            WQCAffUpdate update(start, end, side, extra, c.type, 0);
            update.classify_faces();
            EXPECT_EQ(update.volume_faces.num_entry(), static_cast<int>(roles.start.size() + roles.side.size()));

            // In mode 0 the boolean takes off exactly the volume faces, and the end face is patched
            // in place: the same object, one inner loop less.
            AQV_FACE* endFace = roles.end.empty() ? nullptr : body.find_face(roles.end[0]);
            const int innerBefore = endFace ? endFace->m_dts3 : 0;
            const int mode = update.mode;
            int toolTag = tool;
            ASSERT_EQ(update.update_body(toolTag, &body), 1);
            if (mode == 0 && endFace) {
                EXPECT_EQ(body.find_face(roles.end[0]), endFace);
                EXPECT_EQ(endFace->m_dts3, innerBefore - 1);
            }
            EXPECT_EQ(toolTag, 0);  // the boolean used the tool up
            EXPECT_TRUE(QVBody(part).IsClean());
            EXPECT_NEAR(Volume(part) - before, added, 1e-9 * Volume(part));
            ExpectInStep(body);
            // None of the faces that went with the volume is left in the body.
            for (int t : roles.side) EXPECT_EQ(body.find_face(t), nullptr);

            TakeAll clue;
            aqv_current_clue = &clue;
            update.refresh_after_update(&body, &clue, nullptr);
            aqv_current_clue = nullptr;
            EXPECT_GT(globals.queue()->num_entry(), 0);
            for (int i = 0; i < globals.queue()->num_entry(); ++i)
                EXPECT_TRUE(body.faces().find((*globals.queue())[i])) << "a queued face is not in the body";
            QVBody(part).DeleteBody();
            ReleaseRecognitionAttribDefs();
        }
    }
}

TEST_F(BodyUpdate, ARefusedOrFailedUpdateLeavesBodyAndFacesAsTheyWere) {
    struct Refusal {
        const char* name;
        int kind, sense, intrusionTest, intrusionAnswer;
        const char* words;  // the report it gives, or null
    };
    const std::vector<Refusal> refusals = {
        // A protrusion tool larger than half the part's box (kind other than 1).
        {"tool beyond half the part", 2, 1, 0, 1, "feature volume exceeds 50 p.c. of part volume"},
        // The application refuses the tool after the intrusion test, whatever the verdict.
        {"refused by the application", 1, 0, 1, 0, nullptr},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        recorder.texts.clear();
        const TopoDS_Shape block = Box(0, 0, 0, 20, 20, 10);
        const int part = pockettest::ToBody(BRepAlgoAPI_Cut(block, Box(5, 5, 5, 15, 15, 12)).Shape(), false);
        // For the size refusal a tool as large as most of the block.
        const int tool = pockettest::ToBody(r.kind == 2 ? Box(0, 0, 0, 20, 20, 8) : Box(5, 5, 5, 15, 15, 10), false);
        ASSERT_TRUE(part && tool);
        const double before = Volume(part);
        aqv_globals globals;
        AQV_BODY body(part);
        ASSERT_EQ(body.init_dts(), 1);
        const int faces = body.face_count();
        AQV_Lin_List none, side;
        side.push(body.face(1));
        SolidTypeRecord type;
        type.kind = r.kind;
        type.sense = r.sense;
        WQCAffUpdate update(none, none, side, none, type, 0);
        update.classify_faces();
        aqv_set_control_state(AQV_CTRL_AqvVolumeIntrusionTest, r.intrusionTest);
        recorder.intrusionAnswer = r.intrusionAnswer;
        int toolTag = tool;
        EXPECT_EQ(update.update_body(toolTag, &body), 0);
        EXPECT_NEAR(Volume(part), before, 1e-9 * before);
        EXPECT_EQ(body.face_count(), faces);
        if (r.words) {
            EXPECT_TRUE(recorder.Said(r.words));
        }
        if (toolTag) QVBody(toolTag).DeleteBody();
        QVBody(part).DeleteBody();
    }
}

TEST_F(BodyUpdate, AFailedBooleanIsRescuedByFaceDeletionOnlyWhereTheModeAllowsIt) {
    // A boss on a block and a tool away from the part: the subtraction leaves the volume as it
    // was, which is a failure. Mode 0 (category 0, solid method 1) deletes the boss's faces and
    // lets the kernel close the block; mode 2 refuses.
    for (int mode : {0, 2}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        recorder.texts.clear();
        const TopoDS_Shape block = Box(0, 0, 0, 20, 20, 10);
        const int part = pockettest::ToBody(BRepAlgoAPI_Fuse(block, Box(5, 5, 10, 10, 10, 14)).Shape(), false);
        const int tool = pockettest::ToBody(Box(50, 50, 50, 51, 51, 51), false);
        ASSERT_TRUE(part && tool);
        RegisterRecognitionAttribDefs(MILEntity(part));
        const double before = Volume(part);
        aqv_globals globals;
        AQV_BODY body(part);
        ASSERT_EQ(body.init_dts(), 1);
        Roles roles;
        for (int i = 0; i < body.face_count(); ++i) {
            const int f = body.face(i)->m_tag;
            const QVPosition c = Centre(f);
            if (Near(c.z(), 14.0)) roles.start.push_back(f);
            else if (c.z() > 10.0 && c.z() < 14.0) roles.side.push_back(f);
            else if (Near(c.z(), 10.0)) roles.end.push_back(f);
        }
        ASSERT_EQ(roles.side.size(), 4u);
        AQV_Lin_List start = FacesOf(body, roles.start), end = FacesOf(body, roles.end),
                     side = FacesOf(body, roles.side), none;
        SolidTypeRecord type;
        type.kind = 1;
        type.sense = 1;
        type.solid_method = 1;
        WQCAffUpdate update(start, end, side, none, type, 0);
        update.mode = mode;
        update.classify_faces();
        int toolTag = tool;
        const int updated = update.update_body(toolTag, &body);
        EXPECT_EQ(updated, mode == 0 ? 1 : 0);
        EXPECT_EQ(recorder.Said("WQCAffUpdate : boolean failed, delfas attempt successful"), mode == 0);
        EXPECT_TRUE(QVBody(part).IsClean());
        EXPECT_NEAR(Volume(part), mode == 0 ? before - 100.0 : before, 1e-9 * before);
        if (updated) ExpectInStep(body);
        EXPECT_EQ(toolTag, 0);  // the tool is gone either way
        QVBody(part).DeleteBody();
        ReleaseRecognitionAttribDefs();
    }
}

TEST_F(BodyUpdate, TheIntrusionVerdictComparesTheOverlapWithTheVolumeTolerance) {
    // A depression tool that fills the pocket and reaches by d into the material beside it: the
    // overlap against the smaller volume decides (tolerance factor 0.01).
    struct Overlap {
        double reach;  // how far the tool runs into the wall at x = 15
        int verdict;
    };
    // The tool volume is 10 x 10 x 5 = 500 plus 10 x 5 x reach; the overlap 50 x reach.
    for (const Overlap& o : {Overlap{0.0, 1}, Overlap{0.05, 1}, Overlap{0.2, 0}}) {
        SCOPED_TRACE(o.reach);
        const TopoDS_Shape block = Box(0, 0, 0, 20, 20, 10);
        const int part = pockettest::ToBody(BRepAlgoAPI_Cut(block, Box(5, 5, 5, 15, 15, 12)).Shape(), false);
        const int tool = pockettest::ToBody(Box(5, 5, 5, 15 + o.reach, 15, 10), false);
        ASSERT_TRUE(part && tool);
        aqv_globals globals;
        AQV_BODY body(part);
        ASSERT_EQ(body.init_dts(), 1);
        AQV_Lin_List none;
        SolidTypeRecord type;
        type.sense = 0;
        WQCAffUpdate update(none, none, none, none, type, 0);
        int b = part, t = tool, verdict = -1;
        ASSERT_EQ(update.volume_intrusion_check(b, t, verdict, 0), 1);
        EXPECT_EQ(verdict, o.verdict);
        // The check works on copies.
        EXPECT_TRUE(MDLIsEntity(tool));
        QVBody(tool).DeleteBody();
        QVBody(part).DeleteBody();
    }
}

}  // namespace
