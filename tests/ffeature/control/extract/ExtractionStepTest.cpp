// The extraction step: a blind pocket's record becomes a feature whose solid fills the pocket
// (analytic and B-surface blocks), records that give no feature are consumed, extracted features
// are handed over whole or broken into their pieces as the break-chain control says, and the
// loop check reports the sixth extraction that leaves the body's face count unchanged; a volume whose
// kernel solid was refused, whose solid outran a budget (also listed in another order or from its other
// end) or whose faces the healing refused to delete is not tried again unchanged, nor is any volume
// that got no solid while the body stays as it was.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeBox.hxx>

#include <cmath>
#include <string>
#include <vector>

#include "MIL/para/MDL/MILEntity.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/RecognitionAttribs.h"
#include "PocketFixtures.h"
#include "ffeature/control/AqvAff.h"
#include "ffeature/control/AqvControls.h"
#include "ffeature/control/AqvNotification.h"
#include "ffeature/control/extract/FeatureExtraction.h"
#include "ffeature/topology/AqvBody.h"
#include "ffeature/topology/AqvGlobals.h"
#include "ffeature/topology/AqvReport.h"
#include "ffeature/update/WQCAffUpdate.h"
#include "geometry/QVBox.h"
#include "pk/api/pk_deadline.h"
#include "pk/ops/BudgetSetting.h"

namespace {

struct Recorder : CQVCallBackFunc {
    int OnNotify(QVCallBackRecord* record) override {
        if (record->code == aqv_common_code("AQV_CALLBACK_MESSAGE") && record->info && record->info->GetData())
            texts.emplace_back(static_cast<const char*>(record->info->GetData()));
        if (record->code == aqv_common_code("POST_ONE_FEATURE_EXTRACT")) return ++extracted > stopAfter ? 0 : 1;
        return 1;
    }
    int Said(const std::string& words) const {
        int n = 0;
        for (const std::string& t : texts) n += t.find(words) != std::string::npos ? 1 : 0;
        return n;
    }
    std::vector<std::string> texts;
    int extracted = 0;
    int stopAfter = 1 << 30;
};

class ExtractionStep : public ::testing::Test {
protected:
    void SetUp() override {
        aqv_register_callback_object(&recorder);
        aqv_set_control_state(AQV_CTRL_BreakChain, 1);
    }
    void TearDown() override {
        aqv_set_control_state(AQV_CTRL_BreakChain, 1);
        SetAffChainBreaker(nullptr);
        aqv_register_callback_object(nullptr);
    }
    Recorder recorder;
};

double Volume(int body) {
    double v = 0.0;
    QVBody(body).GetVolume(v);
    return v;
}

TEST_F(ExtractionStep, ABlindPocketsRecordTakesThePocketOffTheBody) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface block" : "block");
        const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 20, 10)).Shape();
        const TopoDS_Shape pocket = BRepPrimAPI_MakeBox(gp_Pnt(5, 5, 5), gp_Pnt(15, 15, 12)).Shape();
        const int input = pockettest::ToBody(BRepAlgoAPI_Cut(block, pocket).Shape(), nurbs);
        ASSERT_NE(input, 0);
        RegisterRecognitionAttribDefs(MILEntity(input));
        // The working copy's faces lead back to the input's, as in a recognition run.
        QVBody work;
        CopyBodyWithFaceLinks(work, QVBody(input));
        const double before = Volume(work.GetTag());
        aqv_globals globals;
        AQV_BODY body(work.GetTag());
        ASSERT_EQ(body.init_dts(), 1);
        AQV_Lin_List start, end, side, none;
        for (int i = 0; i < body.face_count(); ++i) {
            AQV_FACE* f = body.face(i);
            const QVPosition c = QVFace(f->m_tag).GetBox().mid();
            const bool inside = c.x() > 4.9 && c.x() < 15.1 && c.y() > 4.9 && c.y() < 15.1;
            if (std::fabs(c.z() - 10) < 1e-6) end.push(f);
            else if (inside && std::fabs(c.z() - 5) < 1e-6) start.push(f);
            else if (inside && c.z() > 5 && c.z() < 10) side.push(f);
        }
        ASSERT_EQ(start.num_entry(), 1);
        ASSERT_EQ(side.num_entry(), 4);
        SolidTypeRecord type;
        auto* update = new WQCAffUpdate(start, end, side, none, type, 0);
        AQV_AFF* aff = nullptr;
        const int r = extract_feature_volume(nullptr, &body, &update, &aff);
        EXPECT_EQ(update, nullptr);
        ASSERT_TRUE(r & EXTR_DONE) << std::hex << r;
        ASSERT_NE(aff, nullptr);
        ASSERT_NE(aff->solid, 0);
        EXPECT_TRUE(QVBody(aff->solid).IsClean());
        EXPECT_TRUE(QVBody(work.GetTag()).IsClean());
        // The volume removed from the feature (filled into the body) is the solid's.
        EXPECT_NEAR(Volume(work.GetTag()) - before, Volume(aff->solid), 1e-9 * Volume(work.GetTag()));
        EXPECT_NEAR(Volume(aff->solid), 500.0, 1e-9 * 500.0);
        // The entries name the input's faces.
        QVTagList inputFaces;
        QVBody(input).GetAllFaces(inputFaces);
        for (AQV_AFF_FACE* e = aff->firstFaces; e; e = e->next) EXPECT_TRUE(inputFaces.find(e->face));
        aqv_free_aff(aff);
        work.DeleteBody();
        QVBody(input).DeleteBody();
        ReleaseRecognitionAttribDefs();
    }
}

// A volume whose kernel solid the face matching refuses (a pocket given the block's bottom, far from
// it, as a face that must bound it) is refused at once when the extraction meets it again unchanged,
// within the run: the kernel method's answer depends on the volume's faces alone.
TEST_F(ExtractionStep, AVolumeWhoseKernelSolidIsRefusedIsNotTriedAgainUnchanged) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface block" : "block");
        const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 20, 10)).Shape();
        const TopoDS_Shape pocket = BRepPrimAPI_MakeBox(gp_Pnt(5, 5, 5), gp_Pnt(15, 15, 12)).Shape();
        const int input = pockettest::ToBody(BRepAlgoAPI_Cut(block, pocket).Shape(), nurbs);
        ASSERT_NE(input, 0);
        RegisterRecognitionAttribDefs(MILEntity(input));
        QVBody work;
        CopyBodyWithFaceLinks(work, QVBody(input));
        int saved = 1;
        aqv_get_control_state(AQV_CTRL_SolidFaceNotFoundCheck, saved);
        aqv_set_control_state(AQV_CTRL_SolidFaceNotFoundCheck, 1);
        {
            aqv_globals globals;
            AQV_BODY body(work.GetTag());
            ASSERT_EQ(body.init_dts(), 1);
            AQV_Lin_List start, end, side, bottom;
            for (int i = 0; i < body.face_count(); ++i) {
                AQV_FACE* f = body.face(i);
                const QVPosition c = QVFace(f->m_tag).GetBox().mid();
                const bool inside = c.x() > 4.9 && c.x() < 15.1 && c.y() > 4.9 && c.y() < 15.1;
                if (std::fabs(c.z() - 10) < 1e-6) end.push(f);
                else if (std::fabs(c.z()) < 1e-6) bottom.push(f);
                else if (inside && std::fabs(c.z() - 5) < 1e-6) start.push(f);
                else if (inside && c.z() > 5 && c.z() < 10) side.push(f);
            }
            ASSERT_EQ(start.num_entry(), 1);
            ASSERT_EQ(side.num_entry(), 4);
            ASSERT_EQ(bottom.num_entry(), 1);
            int tries[2] = {0, 0};
            for (int round = 0; round < 2; ++round) {
                recorder.texts.clear();
                auto* update = new WQCAffUpdate(start, end, side, bottom, SolidTypeRecord(), 0);
                AQV_AFF* aff = nullptr;
                const int r = extract_feature_volume(nullptr, &body, &update, &aff);
                EXPECT_EQ(update, nullptr);
                EXPECT_EQ(aff, nullptr);
                EXPECT_TRUE(r & EXTR_NO_SOLID) << std::hex << r;
                tries[round] = recorder.Said("::create_solid()");
            }
            EXPECT_EQ(tries[0], 1);
            EXPECT_EQ(tries[1], 0);
            EXPECT_EQ(globals.m_refusedSolids.size(), 1u);
        }
        aqv_set_control_state(AQV_CTRL_SolidFaceNotFoundCheck, saved);
        work.DeleteBody();
        QVBody(input).DeleteBody();
        ReleaseRecognitionAttribDefs();
    }
}

// A volume that no method makes a solid of at all (a pocket's floor alone, which no face around its
// opening closes) is tried again once an extraction changed the body (the delete-faces method heals
// over the body around it, which later extractions change), and refused at once while the body stays
// as it was: every method would read the same faces of the same body. Analytic and B-surface blocks.
TEST_F(ExtractionStep, AVolumeOtherMethodsRefusedIsTriedAgain) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface block" : "block");
        const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(40, 20, 10)).Shape();
        const TopoDS_Shape first = BRepPrimAPI_MakeBox(gp_Pnt(5, 5, 5), gp_Pnt(15, 15, 12)).Shape();
        const TopoDS_Shape second = BRepPrimAPI_MakeBox(gp_Pnt(25, 5, 5), gp_Pnt(35, 15, 12)).Shape();
        const int input =
            pockettest::ToBody(BRepAlgoAPI_Cut(BRepAlgoAPI_Cut(block, first).Shape(), second).Shape(), nurbs);
        ASSERT_NE(input, 0);
        RegisterRecognitionAttribDefs(MILEntity(input));
        QVBody work;
        CopyBodyWithFaceLinks(work, QVBody(input));
        {
            aqv_globals globals;
            AQV_BODY body(work.GetTag());
            ASSERT_EQ(body.init_dts(), 1);
            // The top face and the floor and walls of the pocket that starts at x0, as the body has them now.
            const auto pocket = [&](double x0, AQV_Lin_List& start, AQV_Lin_List& end, AQV_Lin_List& side) {
                for (int i = 0; i < body.face_count(); ++i) {
                    AQV_FACE* f = body.face(i);
                    const QVPosition c = QVFace(f->m_tag).GetBox().mid();
                    const bool inside = c.x() > x0 - 0.1 && c.x() < x0 + 10.1 && c.y() > 4.9 && c.y() < 15.1;
                    if (std::fabs(c.z() - 10) < 1e-6) end.push(f);
                    else if (inside && std::fabs(c.z() - 5) < 1e-6) start.push(f);
                    else if (inside && c.z() > 5 && c.z() < 10) side.push(f);
                }
            };
            // The first pocket's floor alone; the number of solid attempts it made.
            const auto floorAlone = [&]() {
                recorder.texts.clear();
                AQV_Lin_List start, end, side, none;
                pocket(5, start, end, side);
                EXPECT_EQ(start.num_entry(), 1);
                auto* update = new WQCAffUpdate(start, end, none, none, SolidTypeRecord(), 0);
                AQV_AFF* aff = nullptr;
                EXPECT_TRUE(extract_feature_volume(nullptr, &body, &update, &aff) & EXTR_NO_SOLID);
                EXPECT_EQ(aff, nullptr);
                return recorder.Said("::create_solid()");
            };
            EXPECT_GT(floorAlone(), 0);
            EXPECT_EQ(floorAlone(), 0) << "the body did not change";
            // The second pocket comes off the body.
            AQV_Lin_List start, end, side, none;
            pocket(25, start, end, side);
            ASSERT_EQ(side.num_entry(), 4);
            auto* update = new WQCAffUpdate(start, end, side, none, SolidTypeRecord(), 0);
            AQV_AFF* aff = nullptr;
            ASSERT_TRUE(extract_feature_volume(nullptr, &body, &update, &aff) & EXTR_DONE);
            aqv_free_aff(aff);
            EXPECT_GT(floorAlone(), 0) << "the body changed";
            EXPECT_EQ(globals.m_refusedSolids.size(), 0u);
        }
        work.DeleteBody();
        QVBody(input).DeleteBody();
        ReleaseRecognitionAttribDefs();
    }
}

// A volume that got no solid while a kernel budget fired (here every budget is spent at once) is
// refused at once when met again unchanged, as the same faces would outrun the budget again; a
// changed volume (another floor) is tried.
TEST_F(ExtractionStep, AVolumeWhoseSolidOutranABudgetIsNotTriedAgainUnchanged) {
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 20, 10)).Shape();
    const TopoDS_Shape pocket = BRepPrimAPI_MakeBox(gp_Pnt(5, 5, 5), gp_Pnt(15, 15, 12)).Shape();
    const int input = pockettest::ToBody(BRepAlgoAPI_Cut(block, pocket).Shape(), false);
    ASSERT_NE(input, 0);
    RegisterRecognitionAttribDefs(MILEntity(input));
    QVBody work;
    CopyBodyWithFaceLinks(work, QVBody(input));
    {
        aqv_globals globals;
        AQV_BODY body(work.GetTag());
        ASSERT_EQ(body.init_dts(), 1);
        AQV_Lin_List start, end, none, other;
        for (int i = 0; i < body.face_count(); ++i) {
            AQV_FACE* f = body.face(i);
            const QVPosition c = QVFace(f->m_tag).GetBox().mid();
            const bool inside = c.x() > 4.9 && c.x() < 15.1 && c.y() > 4.9 && c.y() < 15.1;
            if (std::fabs(c.z() - 10) < 1e-6) end.push(f);
            else if (inside && std::fabs(c.z() - 5) < 1e-6) start.push(f);
            else if (std::fabs(c.z()) < 1e-6) other.push(f);
        }
        ASSERT_EQ(start.num_entry(), 1);
        ASSERT_EQ(other.num_entry(), 1);
        const long fired = kivu::pk::KernelBudgetsFired();
        kivu::pk::ops::ScopedOperationBudget spent(1e-9);
        struct Round {
            AQV_Lin_List* floor;
            bool tried;
        };
        for (const Round& round : {Round{&start, true}, Round{&start, false}, Round{&other, true}}) {
            recorder.texts.clear();
            auto* update = new WQCAffUpdate(*round.floor, end, none, none, SolidTypeRecord(), 0);
            AQV_AFF* aff = nullptr;
            EXPECT_TRUE(extract_feature_volume(nullptr, &body, &update, &aff) & EXTR_NO_SOLID);
            EXPECT_EQ(recorder.Said("::create_solid()") > 0, round.tried);
        }
        EXPECT_GT(kivu::pk::KernelBudgetsFired(), fired);
        EXPECT_EQ(globals.m_refusedSolids.size(), 2u);
    }
    work.DeleteBody();
    QVBody(input).DeleteBody();
    ReleaseRecognitionAttribDefs();
}

// A volume that got no solid while a kernel budget fired is refused at once also when met again
// listing its faces in another order (found from another of its faces), which hands the methods the
// same faces; a volume of other faces (another floor) is tried.
TEST_F(ExtractionStep, AVolumeWhoseSolidOutranABudgetIsNotTriedAgainInAnotherOrder) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface block" : "block");
        const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 20, 10)).Shape();
        const TopoDS_Shape pocket = BRepPrimAPI_MakeBox(gp_Pnt(5, 5, 5), gp_Pnt(15, 15, 12)).Shape();
        const int input = pockettest::ToBody(BRepAlgoAPI_Cut(block, pocket).Shape(), nurbs);
        ASSERT_NE(input, 0);
        RegisterRecognitionAttribDefs(MILEntity(input));
        QVBody work;
        CopyBodyWithFaceLinks(work, QVBody(input));
        {
            aqv_globals globals;
            AQV_BODY body(work.GetTag());
            ASSERT_EQ(body.init_dts(), 1);
            AQV_Lin_List start, end, side, reversed, none, other;
            for (int i = 0; i < body.face_count(); ++i) {
                AQV_FACE* f = body.face(i);
                const QVPosition c = QVFace(f->m_tag).GetBox().mid();
                const bool inside = c.x() > 4.9 && c.x() < 15.1 && c.y() > 4.9 && c.y() < 15.1;
                if (std::fabs(c.z() - 10) < 1e-6) end.push(f);
                else if (inside && std::fabs(c.z() - 5) < 1e-6) start.push(f);
                else if (inside && c.z() > 5 && c.z() < 10) side.push(f);
                else if (std::fabs(c.z()) < 1e-6) other.push(f);
            }
            ASSERT_EQ(start.num_entry(), 1);
            ASSERT_EQ(side.num_entry(), 4);
            ASSERT_EQ(other.num_entry(), 1);
            for (int i = side.num_entry() - 1; i >= 0; --i) reversed.push(side[i]);
            kivu::pk::ops::ScopedOperationBudget spent(1e-9);
            struct Round {
                AQV_Lin_List* floor;
                AQV_Lin_List* walls;
                bool tried;
            };
            for (const Round& round : {Round{&start, &side, true}, Round{&start, &reversed, false},
                                       Round{&other, &none, true}}) {
                recorder.texts.clear();
                auto* update = new WQCAffUpdate(*round.floor, end, *round.walls, none, SolidTypeRecord(), 0);
                AQV_AFF* aff = nullptr;
                EXPECT_TRUE(extract_feature_volume(nullptr, &body, &update, &aff) & EXTR_NO_SOLID);
                EXPECT_EQ(recorder.Said("::create_solid()") > 0, round.tried);
            }
            EXPECT_EQ(globals.m_refusedAlike.size(), 2u);
        }
        work.DeleteBody();
        QVBody(input).DeleteBody();
        ReleaseRecognitionAttribDefs();
    }
}

// A through window's volume (kind 3, category 2: its walls between the plate's top and bottom as its
// two ends) that got no solid while a kernel budget fired is refused at once also when met again from
// its other end: the methods such a volume is tried by read its walls alone. The plate's other window
// is tried.
TEST_F(ExtractionStep, AThroughVolumeWhoseSolidOutranABudgetIsNotTriedAgainFromItsOtherEnd) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface plate" : "plate");
        const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(40, 20, 10)).Shape();
        const TopoDS_Shape first = BRepPrimAPI_MakeBox(gp_Pnt(5, 5, -1), gp_Pnt(15, 15, 11)).Shape();
        const TopoDS_Shape second = BRepPrimAPI_MakeBox(gp_Pnt(25, 5, -1), gp_Pnt(33, 15, 11)).Shape();
        const TopoDS_Shape cut = BRepAlgoAPI_Cut(BRepAlgoAPI_Cut(plate, first).Shape(), second).Shape();
        const int input = pockettest::ToBody(cut, nurbs);
        ASSERT_NE(input, 0);
        RegisterRecognitionAttribDefs(MILEntity(input));
        QVBody work;
        CopyBodyWithFaceLinks(work, QVBody(input));
        {
            aqv_globals globals;
            AQV_BODY body(work.GetTag());
            ASSERT_EQ(body.init_dts(), 1);
            AQV_Lin_List top, bottom, walls[2];
            for (int i = 0; i < body.face_count(); ++i) {
                AQV_FACE* f = body.face(i);
                const QVBox box = QVFace(f->m_tag).GetBox();
                const QVPosition c = box.mid();
                if (std::fabs(box.high().z() - box.low().z()) < 1e-6) (c.z() > 5 ? top : bottom).push(f);
                else if (c.x() > 4.9 && c.x() < 15.1 && c.y() > 4.9 && c.y() < 15.1) walls[0].push(f);
                else if (c.x() > 24.9 && c.x() < 33.1 && c.y() > 4.9 && c.y() < 15.1) walls[1].push(f);
            }
            ASSERT_EQ(top.num_entry(), 1);
            ASSERT_EQ(bottom.num_entry(), 1);
            ASSERT_EQ(walls[0].num_entry(), 4);
            ASSERT_EQ(walls[1].num_entry(), 4);
            SolidTypeRecord through;
            through.kind = 3;
            through.category = 2;
            kivu::pk::ops::ScopedOperationBudget spent(1e-9);
            struct Round {
                AQV_Lin_List* start;
                AQV_Lin_List* end;
                int window;
                bool tried;
            };
            for (const Round& round : {Round{&top, &bottom, 0, true}, Round{&bottom, &top, 0, false},
                                       Round{&top, &bottom, 1, true}}) {
                recorder.texts.clear();
                AQV_Lin_List none;
                auto* update = new WQCAffUpdate(*round.start, *round.end, walls[round.window], none, through, 0);
                AQV_AFF* aff = nullptr;
                EXPECT_TRUE(extract_feature_volume(nullptr, &body, &update, &aff) & EXTR_NO_SOLID);
                EXPECT_EQ(recorder.Said("::create_solid()") > 0, round.tried);
            }
        }
        work.DeleteBody();
        QVBody(input).DeleteBody();
        ReleaseRecognitionAttribDefs();
    }
}

TEST_F(ExtractionStep, ARecordThatGivesNoFeatureIsConsumed) {
    AQV_AFF* aff = reinterpret_cast<AQV_AFF*>(1);
    WQCAffUpdate* none = nullptr;
    EXPECT_EQ(extract_feature_volume(nullptr, nullptr, &none, &aff), EXTR_NO_UPDATE);
    EXPECT_EQ(aff, nullptr);
    // A null face in a list: no description, and the record is gone.
    aqv_globals globals;
    AQV_Lin_List lists[4];
    lists[2].push(nullptr);
    AQV_BODY body(0);
    auto* update = new WQCAffUpdate(lists[0], lists[1], lists[2], lists[3], SolidTypeRecord(), 0);
    update->mode = 1;
    EXPECT_EQ(extract_feature_volume(nullptr, &body, &update, &aff), EXTR_NO_RECORD);
    EXPECT_EQ(update, nullptr);
    EXPECT_EQ(aff, nullptr);
}

// A chain feature (kind 1 with a chain value) without faces or solid.
AQV_AFF* Chain() {
    auto* aff = new AQV_AFF;
    aff->Init(1);
    aff->kind = 1;
    aff->chainValue = 3;
    return aff;
}

int TwoPieces(AQV_AFF* chain, AQV_Lin_List* pieces) {
    for (int i = 0; i < 2; ++i) {
        auto* piece = new AQV_AFF;
        piece->Init(10 + i);
        piece->chainId = chain->id;
        pieces->push(piece);
    }
    delete chain;
    return 1;
}

void FreeAll(AQV_Lin_List& list) {
    for (int i = 0; i < list.num_entry(); ++i) aqv_free_aff(static_cast<AQV_AFF*>(list[i]));
}

TEST_F(ExtractionStep, TheBreakChainControlDecidesHowAFeatureIsHandedOver) {
    struct Row {
        const char* name;
        int control;
        bool breaker;
        int stopAfter;
        int result, listed, chainId;
        const char* words;
    };
    const std::vector<Row> rows = {
        {"control off", 0, true, 99, EXTR_DONE, 1, 0, "BREAKCHAIN_CTRL[OFF]"},
        {"control 2: neither breaking nor a message", 2, true, 99, EXTR_DONE, 1, 0, nullptr},
        {"no way to break", 1, false, 99, EXTR_DONE, 1, -1, "BREAKCHAIN Failed"},
        {"broken into two pieces", 1, true, 99, EXTR_DONE, 2, 1, nullptr},
        {"stop after the first piece: both listed", 1, true, 0, EXTR_DONE | EXTR_STOPPED, 2, 1, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        recorder.texts.clear();
        recorder.extracted = 0;
        recorder.stopAfter = r.stopAfter;
        aqv_set_control_state(AQV_CTRL_BreakChain, r.control);
        SetAffChainBreaker(r.breaker ? &TwoPieces : nullptr);
        AQV_Lin_List list;
        EXPECT_EQ(aqv_hand_over_aff(Chain(), &list), r.result);
        ASSERT_EQ(list.num_entry(), r.listed);
        EXPECT_EQ(static_cast<AQV_AFF*>(list[0])->chainId, r.chainId);
        if (r.words) {
            EXPECT_EQ(recorder.Said(r.words), 1);
        }
        // A stop answered to the first piece's notice ends the notices.
        if (r.stopAfter == 0) {
            EXPECT_EQ(recorder.extracted, 1);
        }
        FreeAll(list);
    }
    AQV_Lin_List list;
    EXPECT_EQ(aqv_hand_over_aff(nullptr, &list), EXTR_DONE);
    EXPECT_EQ(list.num_entry(), 0);
}

TEST_F(ExtractionStep, TheSixthUnchangedFaceCountIsALoop) {
    const int part = pockettest::ToBody(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(1, 1, 1)).Shape(), false);
    ASSERT_NE(part, 0);
    int body = part, last = 6, now = 0, repeats = 0;
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(aqv_check_extraction_loop(&body, &last, &now, &repeats), 0) << i;
    EXPECT_EQ(recorder.Said("Loop detected during extraction"), 0);
    EXPECT_EQ(aqv_check_extraction_loop(&body, &last, &now, &repeats), 1);
    EXPECT_EQ(recorder.Said("Loop detected during extraction"), 1);
    // A changed count is stored; the repeats are not reset by it.
    last = 4;
    EXPECT_EQ(aqv_check_extraction_loop(&body, &last, &now, &repeats), 0);
    EXPECT_EQ(last, 6);
    EXPECT_EQ(repeats, 6);
    QVBody(part).DeleteBody();
}

}  // namespace

// The block [0, 50] x [0, 20] x [0, 10] with a blind slot cut from its top down to z = 5: walls at
// y = 5 and y = 15 from x = 15 to x = 35, and a round end (radius 5) at each end, their seams turned
// away from the slot's inside. Deleting one round end leaves the walls to close the opening, and two
// parallel walls grown never meet: the healing refuses the deletion.
int RoundEndedSlot(bool nurbs) {
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(50, 20, 10)).Shape();
    const TopoDS_Shape middle = BRepPrimAPI_MakeBox(gp_Pnt(15, 5, 5), gp_Pnt(35, 15, 12)).Shape();
    const TopoDS_Shape left =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(15, 10, 5), gp::DZ(), gp::DX()), 5.0, 7.0).Shape();
    const TopoDS_Shape right =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(35, 10, 5), gp::DZ(), -gp::DX()), 5.0, 7.0).Shape();
    const TopoDS_Shape slot = BRepAlgoAPI_Fuse(BRepAlgoAPI_Fuse(middle, left).Shape(), right).Shape();
    return pockettest::ToBody(BRepAlgoAPI_Cut(block, slot).Shape(), nurbs);
}

// A volume the kernel method refuses and whose faces the delete-faces method's healing refuses to
// delete (a slot's round end, which the slot's parallel walls grown never close) is refused at once
// when met again while its faces and the faces meeting them are unchanged; the other round end, whose
// faces are others, is tried.
TEST_F(ExtractionStep, AVolumeWhoseDeletionTheHealingRefusedIsNotTriedAgainUnchanged) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface block" : "block");
        const int input = RoundEndedSlot(nurbs);
        ASSERT_NE(input, 0);
        RegisterRecognitionAttribDefs(MILEntity(input));
        QVBody work;
        CopyBodyWithFaceLinks(work, QVBody(input));
        {
            aqv_globals globals;
            AQV_BODY body(work.GetTag());
            ASSERT_EQ(body.init_dts(), 1);
            AQV_Lin_List ends[2], top, none;
            for (int i = 0; i < body.face_count(); ++i) {
                AQV_FACE* f = body.face(i);
                const QVBox box = QVFace(f->m_tag).GetBox();
                const QVPosition c = box.mid();
                const bool flat = std::fabs(box.high().z() - box.low().z()) < 1e-6;
                if (flat && std::fabs(box.low().z() - 10) < 1e-6) top.push(f);
                else if (c.z() > 5 && c.z() < 10 && c.y() > 4.9 && c.y() < 15.1 && box.high().x() < 15 + 1e-6)
                    ends[0].push(f);
                else if (c.z() > 5 && c.z() < 10 && c.y() > 4.9 && c.y() < 15.1 && box.low().x() > 35 - 1e-6)
                    ends[1].push(f);
            }
            ASSERT_EQ(top.num_entry(), 1);
            ASSERT_GE(ends[0].num_entry(), 1);
            ASSERT_GE(ends[1].num_entry(), 1);
            struct Round {
                int end;
                bool tried;
            };
            for (const Round& round : {Round{0, true}, Round{0, false}, Round{1, true}, Round{1, false}}) {
                SCOPED_TRACE(round.end);
                recorder.texts.clear();
                auto* update = new WQCAffUpdate(ends[round.end], top, none, none, SolidTypeRecord(), 0);
                AQV_AFF* aff = nullptr;
                const int r = extract_feature_volume(nullptr, &body, &update, &aff);
                EXPECT_TRUE(r & EXTR_NO_SOLID) << std::hex << r;
                EXPECT_EQ(recorder.Said("::create_solid()") > 0, round.tried);
            }
            EXPECT_EQ(globals.m_refusedAlike.size(), 2u);
        }
        work.DeleteBody();
        QVBody(input).DeleteBody();
        ReleaseRecognitionAttribDefs();
    }
}
