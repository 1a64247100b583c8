// The later passes of a blind run: phase two on the faces set aside, the uniform wall-angle mark,
// the merge of kind-7 pockets into a kind-3 ring and the face-list pass over rings of straight
// edges.
#include <algorithm>
#include <cstdarg>
#include <vector>

#include "BlindTestSupport.h"
#include "MIL/para/MDL/AqvNotification.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketEvents.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace blindtest {
namespace passes {

// Events 500 to 523 in order; the count of 515 follows it, the face of 516 as its tag. The n-th
// event 516 (from 1) is answered with 0, as is every event `stopAt`.
std::vector<int> g_seen;
int g_stopAt = -1;
int g_stopAtFace = -1;
int g_facesSeen = 0;

int Record(int code, ...) {
    const int first = McPocketEventCode(QVMCPOCKET_FACE_PROCESSED);
    if (code < first || code > McPocketEventCode(QVMCPOCKET_END_VIRTUAL_BLIND_POCKET_RECOGNIZER))
        return 1;
    const int event = code - first + 500;
    va_list args;
    va_start(args, code);
    void* data = va_arg(args, void*);
    va_end(args);
    g_seen.push_back(event);
    if (event == 515)
        g_seen.push_back(data ? *static_cast<int*>(data) : -1);
    if (event == 516) {
        g_seen.push_back(data ? static_cast<QVFace*>(data)->GetTag() : -1);
        if (++g_facesSeen == g_stopAtFace)
            return 0;
    }
    return event == g_stopAt ? 0 : 1;
}

class LaterPassesTest : public BlindTest {
protected:
    void SetUp() override {
        BlindTest::SetUp();
        g_seen.clear();
        g_stopAt = g_stopAtFace = -1;
        g_facesSeen = 0;
        aqv_register_notifications(Record, nullptr);
    }
    void TearDown() override {
        aqv_register_notifications(nullptr, nullptr);
        for (int i = 0; i < features.GetCount(); ++i)
            delete features[i];
        features.RemoveAll();
        BlindTest::TearDown();
    }
    void Clear() {
        for (int i = 0; i < features.GetCount(); ++i)
            delete features[i];
        features.RemoveAll();
    }
    AQVList<QVMcPocketFeature*> features;
};

std::vector<int> Sorted(const AQVList<int>& list) {
    std::vector<int> items = Items(list);
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    return items;
}

std::vector<int> Sorted(std::vector<int> items) {
    std::sort(items.begin(), items.end());
    return items;
}

// Phase two: the count, then each face with its tag; a face with an inner loop (the block's top)
// or any face with either switch set is tried by the outer-loop builder (event 500); the stop
// replies end the call where they are given, keeping what was made.
TEST_F(LaterPassesTest, PhaseTwoTriesFreeFacesAndStopsOnRequest) {
    const Part part = MakePart(Shape::Sharp, false);
    const int top = PlanarFace(part, kUp, QVPosition(1, 1, 10));
    const int bottom = PlanarFace(part, QVVector(0, 0, -1), QVPosition(1, 1, 0));
    ASSERT_NE(top, 0);
    ASSERT_NE(bottom, 0);
    struct Case {
        const char* name;
        std::vector<int> faces;
        int axisBottomCheck, volumeMode, stopAt, stopAtFace;
        std::vector<int> events;
        std::vector<int> floors; // of the pockets made, in order
    };
    const Case cases[] = {
        {"empty", {}, 0, 0, -1, -1, {}, {}},
        {"stop at the count", {top, bottom}, 0, 0, 515, -1, {515, 2}, {}},
        {"bottom without loops passed over", {bottom, top}, 0, 0, -1, -1, {515, 2, 516, bottom, 516, top, 500}, {top}},
        {"a pocket face is announced, then passed over", {top, top}, 0, 0, -1, -1,
         {515, 2, 516, top, 500, 516, top}, {top}},
        {"axis bottom check tries every face", {bottom}, 1, 0, -1, -1, {515, 1, 516, bottom, 500}, {bottom}},
        {"machining volumes try every face", {bottom}, 0, 1, -1, -1, {515, 1, 516, bottom, 500}, {bottom}},
        {"stop at the third face keeps two", {top, bottom, top}, 1, 0, -1, 3,
         {515, 3, 516, top, 500, 516, bottom, 500, 516, top}, {top, bottom}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        g_seen.clear();
        g_facesSeen = 0;
        g_stopAt = c.stopAt;
        g_stopAtFace = c.stopAtFace;
        McPocketRecognitionSettings settings;
        settings.SetMillTurnFlats(c.axisBottomCheck);
        settings.SetMachiningVolumeMode(c.volumeMode);
        McBlindPocketRecognizer recognizer(settings);
        AQVList<int> faces = Ints(c.faces);
        recognizer.RunPhaseTwo(faces, features);
        EXPECT_EQ(g_seen, c.events);
        ASSERT_EQ(features.GetCount(), static_cast<int>(c.floors.size()));
        for (int i = 0; i < features.GetCount(); ++i) {
            // A wall-less pocket on the face, its sides the block's faces across its outer edges.
            EXPECT_EQ(features[i]->GetKind(), 1);
            EXPECT_EQ(Items(features[i]->GetFaceList4()), (std::vector<int>{c.floors[static_cast<std::size_t>(i)]}));
            EXPECT_EQ(features[i]->GetFaceList1().GetCount(), 0);
            EXPECT_EQ(features[i]->GetFaceList3().GetCount(), 4);
        }
        Clear();
    }
}

// The uniform wall-angle flag: every wall at one angle to the single floor (either lean), walls
// at different angles, and the pockets whose flag is not written.
TEST_F(LaterPassesTest, UniformWallAngles) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakePart(Shape::Sharp, nurbs);
        const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
        const int top = PlanarFace(part, kUp, QVPosition(1, 1, 10));
        const int bottom = PlanarFace(part, QVVector(0, 0, -1), QVPosition(1, 1, 0));
        const std::vector<int> walls = PocketWalls(part);
        struct Case {
            const char* name;
            int kind;
            std::vector<int> floors, walls;
            int flag;
        };
        const Case cases[] = {
            {"four upright walls", 1, {floor}, walls, 1},
            {"upright and flat walls", 1, {floor}, {walls[0], top}, 0},
            // |n . top| = |n . bottom| = 1: opposite lean counts as the same angle.
            {"opposite lean", 1, {floor}, {top, bottom}, 1},
            {"two floors: not written", 1, {floor, top}, {walls[0], top}, 7},
            {"one wall: not written", 1, {floor}, {walls[0]}, 7},
            {"kind 4: not written", 4, {floor}, {walls[0], top}, 7},
        };
        McBlindPocketRecognizer recognizer;
        AQVList<QVMcPocketFeature*> list;
        for (const Case& c : cases) {
            QVMcPocketFeature* f = new QVMcPocketFeature();
            f->SetKind(c.kind);
            f->SetFaceList4(Ints(c.floors));
            f->GetFaceList1() = Ints(c.walls);
            f->SetUniformWallAngle(7);
            list.Add(f);
        }
        list.Add(nullptr);
        EXPECT_EQ(recognizer.MarkUniformWallAngles(list), 7);
        for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
            SCOPED_TRACE(cases[i].name);
            EXPECT_EQ(list[static_cast<int>(i)]->GetUniformWallAngle(), cases[i].flag);
            delete list[static_cast<int>(i)];
        }
    }
}

// Kind-7 pockets on the sharp pocket's walls: the ring merge links faces only across smooth
// concave edges, so the sharp corners between these walls link nothing and every kind-7 pocket
// stays as it was (the rounded-corner rings that do merge are in the ring-pocket tests).
TEST_F(LaterPassesTest, KindSevenPocketsMergeIntoARing) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakePart(Shape::Sharp, nurbs);
        const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
        const int top = PlanarFace(part, kUp, QVPosition(1, 1, 10));
        const std::vector<int> w = PocketWalls(part);
        auto kindSeven = [&](std::vector<int> rim) {
            QVMcPocketFeature* f = new QVMcPocketFeature();
            f->SetKind(7);
            f->SetAxis(QVVector(0, 0, -1));
            f->SetFaceList1(Ints(rim));
            f->SetFaceList9(Ints(rim));
            AttachPocketFeatureFaceAttribs(f);
            return f;
        };
        struct Case {
            const char* name;
            std::vector<std::vector<int>> rims;
            bool refuser;
            int merged; // kind-3 pockets after the merge
            int left;   // kind-7 pockets after the merge
        };
        const Case cases[] = {
            {"one pocket of two walls", {{w[0], w[1]}}, false, 0, 1},
            {"two pockets sharing a wall", {{w[0], w[1]}, {w[1], w[2]}}, false, 0, 2},
            {"a one-face rim is never merged", {{w[0]}}, false, 0, 1},
            {"refused by a pocket in the ring", {{w[0], w[1]}}, true, 0, 1},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            for (const auto& rim : c.rims)
                features.Add(kindSeven(rim));
            QVMcPocketFeature* refuser = nullptr;
            if (c.refuser) {
                refuser = new QVMcPocketFeature();
                refuser->SetKind(1);
                refuser->SetAxis(QVVector(0, 0, 1));
                refuser->GetFaceList1().Add(w[3]);
                features.Add(refuser);
            }
            McBlindPocketRecognizer recognizer;
            recognizer.MergeKindSevenFeatures(features);
            int merged = 0;
            int left = 0;
            for (int i = 0; i < features.GetCount(); ++i) {
                QVMcPocketFeature* p = features[i];
                left += p->GetKind() == 7 ? 1 : 0;
                if (p->GetKind() != 3)
                    continue;
                ++merged;
                EXPECT_EQ(p->GetAuxFlag10(), 1);
                EXPECT_EQ(Sorted(p->GetFaceList1()), Sorted(w));
                EXPECT_EQ(Sorted(p->GetFaceList9()), Sorted(w));
                EXPECT_EQ(p->GetFaceList9().GetCount(), 4);
                EXPECT_EQ(p->GetCornerEdges().GetCount(), 4);
                EXPECT_EQ(Items(p->GetFaceList5()), (std::vector<int>{floor}));
                EXPECT_EQ(Items(p->GetFaceList6()), (std::vector<int>{top}));
                EXPECT_NEAR(p->GetAxis().z(), -1.0, 1e-9);
                // The ring's walls name the merged pocket once the kind-7 pockets are gone.
                for (int wall : w) {
                    McPocketFeatureFaceAttrib* mark = GetMcPocketFeatureFaceAttrib(wall);
                    ASSERT_NE(mark, nullptr);
                    EXPECT_EQ(mark->GetFeature(), p);
                }
            }
            EXPECT_EQ(merged, c.merged);
            EXPECT_EQ(left, c.left);
            Clear();
        }
    }
}

// The face-list pass over the pocket whose floor gives way to an undercut slot: the four walls
// form a ring of vertical straight edges, open at both ends, which becomes one kind-3 pocket with
// the block's top at one end and the slot's overhanging roof faces at the other. Without the
// overhang switch, without input faces or on a part of curved walls nothing is made.
TEST_F(LaterPassesTest, FaceListPassFindsTheRingOfAPocketUnderAnOverhang) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakePart(Shape::Undercut, nurbs);
        const int top = PlanarFace(part, kUp, QVPosition(1, 1, 10));
        const std::vector<int> walls = PocketWalls(part);
        const std::vector<int> roofs = {PlanarFace(part, QVVector(0, 0, -1), QVPosition(4, 10, 5)),
                                        PlanarFace(part, QVVector(0, 0, -1), QVPosition(16, 10, 5))};
        ASSERT_EQ(std::count(walls.begin(), walls.end(), 0), 0);
        struct Case {
            const char* name;
            int overhangs;
            bool withFaces;
            int pockets;
        };
        const Case cases[] = {{"overhangs on", 1, true, 1}, {"overhangs off", 0, true, 0}, {"no faces", 1, false, 0}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            McPocketRecognitionSettings settings;
            settings.SetMultilevelThrough(c.overhangs);
            McBlindPocketRecognizer recognizer(settings);
            AQVList<int> faces = c.withFaces ? Ints(part.faces) : AQVList<int>();
            recognizer.RecognizeFaceListPockets(faces, settings, features);
            ASSERT_EQ(features.GetCount(), c.pockets);
            if (c.pockets == 0)
                continue;
            QVMcPocketFeature* p = features[0];
            EXPECT_EQ(p->GetKind(), 3);
            EXPECT_EQ(Sorted(p->GetFaceList1()), Sorted(walls));
            EXPECT_EQ(p->GetFaceList9().GetCount(), 4);
            EXPECT_EQ(Sorted(p->GetFaceList9()), Sorted(walls));
            // Consecutive rim faces meet at the ring's corner edges.
            ASSERT_EQ(p->GetCornerEdges().GetCount(), 4);
            for (int i = 0; i < 4; ++i) {
                const int a = p->GetFaceList9()[i];
                const int b = p->GetFaceList9()[(i + 1) % 4];
                EXPECT_TRUE(p->GetCornerEdges().Find(pockettest::SharedEdge(a, b))) << i;
            }
            EXPECT_EQ(Items(p->GetFaceList5()), (std::vector<int>{top}));
            EXPECT_EQ(Sorted(p->GetFaceList6()), Sorted(roofs));
            EXPECT_NEAR(std::fabs(p->GetAxis().z()), 1.0, 1e-9);
            Clear();
        }
        // Curved walls give no straight ring.
        const Part round = MakePart(Shape::Round, nurbs);
        McPocketRecognitionSettings settings;
        settings.SetMultilevelThrough(1);
        McBlindPocketRecognizer recognizer(settings);
        AQVList<int> faces = Ints(round.faces);
        recognizer.RecognizeFaceListPockets(faces, settings, features);
        EXPECT_EQ(features.GetCount(), 0);
        Clear();
    }
}

// A full run with the overhang switch reaches the face-list pass after phase one.
TEST_F(LaterPassesTest, RunReachesTheFaceListPass) {
    const Part part = MakePart(Shape::Undercut, false);
    const std::vector<int> walls = PocketWalls(part);
    for (int overhangs : {0, 1}) {
        SCOPED_TRACE(overhangs);
        Reset();
        McPocketRecognitionSettings settings;
        settings.SetMultilevelThrough(overhangs);
        McBlindPocketRecognizer recognizer(settings);
        AQVList<int> faces = Ints(part.faces);
        recognizer.Recognize(&faces, &features);
        int rings = 0;
        for (int i = 0; i < features.GetCount(); ++i)
            if (features[i]->GetKind() == 3 && Sorted(features[i]->GetFaceList1()) == Sorted(walls))
                ++rings;
        EXPECT_EQ(rings, overhangs);
        Clear();
    }
}

} // namespace passes
} // namespace blindtest
