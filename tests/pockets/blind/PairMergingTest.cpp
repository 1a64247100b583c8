// Two kind-4 pockets seen from the two ends of one opening through the block: the kind-9 merge of
// an opposed pair, the through pair dropped with its faces freed, and the pairs that stay.
#include <algorithm>
#include <vector>

#include "BlindTestSupport.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketCompletionMarks.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketPipeline.h"

namespace blindtest {
namespace {

const QVVector kPairDown(0, 0, -1);

std::vector<int> PairSorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// The faces of an opening part by position.
struct PairOpeningFaces {
    int top = 0, bottom = 0;
    std::vector<int> walls; // x = lo, x = hi, y = 5, y = 15 of the first opening
    std::vector<int> sides; // x = 0, x = 20, y = 0, y = 20
};

PairOpeningFaces OpeningFacesOf(const Part& part, double lo, double hi) {
    PairOpeningFaces f;
    f.top = PlanarFace(part, kUp, QVPosition(1, 1, 10));
    f.bottom = PlanarFace(part, kPairDown, QVPosition(1, 1, 0));
    const double mid = (lo + hi) / 2;
    f.walls = {PlanarFace(part, QVVector(1, 0, 0), QVPosition(lo, 10, 5)),
               PlanarFace(part, QVVector(-1, 0, 0), QVPosition(hi, 10, 5)),
               PlanarFace(part, QVVector(0, 1, 0), QVPosition(mid, 5, 5)),
               PlanarFace(part, QVVector(0, -1, 0), QVPosition(mid, 15, 5))};
    f.sides = {PlanarFace(part, QVVector(-1, 0, 0), QVPosition(0, 10, 5)),
               PlanarFace(part, QVVector(1, 0, 0), QVPosition(20, 10, 5)),
               PlanarFace(part, QVVector(0, -1, 0), QVPosition(10, 0, 5)),
               PlanarFace(part, QVVector(0, 1, 0), QVPosition(10, 20, 5))};
    return f;
}

// A pocket that counts its deletions.
int g_pairDeleted = 0;
class TrackedPocket : public QVMcPocketFeature {
public:
    ~TrackedPocket() override { ++g_pairDeleted; }
};

class PairMergingTest : public BlindTest {
protected:
    void SetUp() override {
        BlindTest::SetUp();
        ResetMcPocketPipelineState();
        aqv_mcpocket_initialize();
        g_mergedPocketIds.RemoveAll();
    }
    void TearDown() override {
        for (int i = 0; i < features.GetCount(); ++i)
            delete features[i];
        features.RemoveAll();
        g_mergedPocketIds.RemoveAll();
        aqv_mcpocket_terminate(m_body);
        ResetMcPocketPipelineState();
        BlindTest::TearDown();
    }
    // A kind-4 pocket with the walls hanging from the seed face, marked and in the feature list.
    QVMcPocketFeature* AddLoopPocket(const std::vector<int>& walls, int seed) {
        auto* p = new TrackedPocket;
        p->SetKind(4);
        p->SetFaceList1(Ints(walls));
        p->SetFaceList6(Ints({seed}));
        AttachMcPocketFeatureFaceAttribs(p);
        features.Add(p);
        return p;
    }
    void Merge(const McPocketRecognitionSettings& settings, const std::vector<QVMcPocketFeature*>& scanned) {
        McBlindPocketRecognizer recognizer{settings};
        AQVList<QVMcPocketFeature*> loops;
        for (QVMcPocketFeature* p : scanned)
            loops.Add(p);
        recognizer.MergePocketPairs(loops, features, freed);
    }
    Part Make(Opening opening, bool nurbs) {
        Part part = MakeThroughOpening(opening, nurbs);
        m_body = part.body;
        return part;
    }

    AQVList<QVMcPocketFeature*> features;
    AQVList<int> freed;
    int m_body = 0;
};

McPocketRecognitionSettings PairMergeSettings(bool mergeOpposed, bool axis) {
    McPocketRecognitionSettings settings;
    settings.SetRecognizeTeeGrooves(mergeOpposed ? 1 : 0);
    if (axis)
        settings.SetMachiningDirection(QVVector(0, 0, -1));
    return settings;
}

// Without the tee groove option, with it while a machining direction is set, and with it alone
// (the walls of a straight opening meet the far end at convex edges: no tee groove), the pair is
// a through pair: both pockets leave the list and their faces, and the walls are freed for growth.
TEST_F(PairMergingTest, ThroughPairIsDroppedAndItsWallsFreed) {
    struct Case {
        const char* name;
        bool mergeOpposed, axis;
    } cases[] = {{"merge option off", false, false},
                 {"machining direction set", true, true},
                 {"a straight opening is no tee groove", true, false}};
    for (bool nurbs : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (nurbs ? ", B-surface copy" : ", analytic"));
            const Part part = Make(Opening::Plain, nurbs);
            const PairOpeningFaces f = OpeningFacesOf(part, 5, 15);
            QVMcPocketFeature* p = AddLoopPocket(f.walls, f.top);
            QVMcPocketFeature* q = AddLoopPocket(f.walls, f.bottom);
            g_pairDeleted = 0;
            Merge(PairMergeSettings(c.mergeOpposed, c.axis), {p, q});
            EXPECT_EQ(features.GetCount(), 0);
            EXPECT_EQ(g_pairDeleted, 2); // the dropped pockets are not left behind
            EXPECT_EQ(Items(freed), f.walls);
            EXPECT_EQ(g_mergedPocketIds.GetCount(), 0);
            for (int w : f.walls)
                EXPECT_EQ(GetMcPocketFeatureFaceAttrib(w), nullptr);
            freed.RemoveAll();
            aqv_mcpocket_terminate(part.body);
            aqv_mcpocket_initialize();
        }
    }
}

// With the tee groove option and no machining direction, the pair round a T-shaped boss becomes one
// kind-9 pocket: the cap's underside is the smaller ring face, its inner loop climbs down the post
// to the block's top, which faces it; the groove's faces are the walls, the faces across both
// ends' outer edges the side faces. With a machining direction both pockets stay.
TEST_F(PairMergingTest, TeeGroovePairBecomesOneKindNinePocket) {
    for (bool nurbs : {false, true}) {
        for (bool axis : {false, true}) {
            SCOPED_TRACE(testing::Message() << (nurbs ? "B-surface copy" : "analytic") << (axis ? ", direction" : ""));
            const Part part = MakeMushroomBoss(nurbs);
            m_body = part.body;
            const int top = PlanarFace(part, kUp, QVPosition(1, 1, 10));
            const int underside = PlanarFace(part, kPairDown, QVPosition(8, 8, 13));
            std::vector<int> post = {PlanarFace(part, QVVector(-1, 0, 0), QVPosition(9, 10, 11)),
                                     PlanarFace(part, QVVector(1, 0, 0), QVPosition(11, 10, 11)),
                                     PlanarFace(part, QVVector(0, -1, 0), QVPosition(10, 9, 11)),
                                     PlanarFace(part, QVVector(0, 1, 0), QVPosition(10, 11, 11))};
            std::vector<int> capSides = {PlanarFace(part, QVVector(-1, 0, 0), QVPosition(7, 10, 14)),
                                         PlanarFace(part, QVVector(1, 0, 0), QVPosition(13, 10, 14)),
                                         PlanarFace(part, QVVector(0, -1, 0), QVPosition(10, 7, 14)),
                                         PlanarFace(part, QVVector(0, 1, 0), QVPosition(10, 13, 14))};
            const PairOpeningFaces block = OpeningFacesOf(part, 5, 15);
            ASSERT_TRUE(top && underside);
            for (int f : post)
                ASSERT_NE(f, 0);
            std::vector<int> outer = post;
            outer.push_back(underside);
            QVMcPocketFeature* p = AddLoopPocket(outer, top);
            QVMcPocketFeature* q = AddLoopPocket(post, underside);
            g_pairDeleted = 0;
            Merge(PairMergeSettings(true, axis), {p, q});
            if (axis) {
                EXPECT_EQ(features.GetCount(), 2);
                EXPECT_EQ(g_pairDeleted, 0);
            } else {
                EXPECT_EQ(g_pairDeleted, 2);
                ASSERT_EQ(features.GetCount(), 1);
                QVMcPocketFeature* merged = features[0];
                EXPECT_EQ(merged->GetKind(), 9);
                std::vector<int> groove = post;
                groove.push_back(underside);
                groove.push_back(top);
                EXPECT_EQ(PairSorted(Items(merged->GetFaceList1())), PairSorted(groove));
                std::vector<int> sides = capSides;
                sides.insert(sides.end(), block.sides.begin(), block.sides.end());
                EXPECT_EQ(PairSorted(Items(merged->GetFaceList3())), PairSorted(sides));
                std::vector<int> rim = sides;
                rim.insert(rim.end(), groove.begin(), groove.end());
                EXPECT_EQ(PairSorted(Items(merged->GetFaceList9())), PairSorted(rim));
                QVVector direction;
                merged->GetSecondDirection(direction);
                EXPECT_NEAR(direction.z(), -1.0, 1e-9); // the cap's underside, the smaller end
                EXPECT_EQ(g_mergedPocketIds.Contains(merged->GetId()), 1);
                EXPECT_EQ(McPocketCompletionMarks::Get(merged->GetId()), 1);
            }
            EXPECT_EQ(freed.GetCount(), 0);
            for (int i = 0; i < features.GetCount(); ++i)
                delete features[i];
            features.RemoveAll();
            g_mergedPocketIds.RemoveAll();
            aqv_mcpocket_terminate(part.body);
            aqv_mcpocket_initialize();
        }
    }
}

// Pairs that are neither: both pockets stay in the list with their marks and nothing is freed.
TEST_F(PairMergingTest, PairsThatAreNoThroughOpeningStay) {
    enum class Variant { ForeignWall, BlendedRim, TwoHoles, SideOpening, OccupiedBox, OnePocket };
    struct Case {
        const char* name;
        Variant variant;
    } cases[] = {{"second pocket has a wall outside the first", Variant::ForeignWall},
                 {"blend lines the opening", Variant::BlendedRim},
                 {"opening face with two holes", Variant::TwoHoles},
                 {"ends of different area, not opposed", Variant::SideOpening},
                 {"a third pocket reaches into the box", Variant::OccupiedBox},
                 {"one pocket alone", Variant::OnePocket}};
    for (bool nurbs : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (nurbs ? ", B-surface copy" : ", analytic"));
            freed.RemoveAll();
            const Opening opening = c.variant == Variant::BlendedRim ? Opening::BlendedRim
                                    : c.variant == Variant::TwoHoles ? Opening::TwoHoles
                                                                     : Opening::Plain;
            const Part part = Make(opening, nurbs);
            const PairOpeningFaces f = c.variant == Variant::TwoHoles ? OpeningFacesOf(part, 3, 8) : OpeningFacesOf(part, 5, 15);
            for (int w : f.walls)
                ASSERT_NE(w, 0);
            std::vector<int> qWalls = f.walls;
            if (c.variant == Variant::ForeignWall)
                qWalls.push_back(f.sides[0]);
            const int qSeed = c.variant == Variant::SideOpening ? f.sides[0] : f.bottom;
            QVMcPocketFeature* p = AddLoopPocket(f.walls, f.top);
            QVMcPocketFeature* q = AddLoopPocket(qWalls, qSeed);
            std::vector<QVMcPocketFeature*> scanned{p, q};
            if (c.variant == Variant::OccupiedBox) {
                auto* r = new QVMcPocketFeature;
                r->SetKind(1);
                r->SetFaceList1(Ints({f.sides[0], f.sides[2]}));
                features.Add(r);
            }
            if (c.variant == Variant::OnePocket)
                scanned = {p};
            const int before = features.GetCount();
            g_pairDeleted = 0;
            Merge(PairMergeSettings(false, false), scanned);
            EXPECT_EQ(g_pairDeleted, 0);
            EXPECT_EQ(features.GetCount(), before);
            EXPECT_EQ(features.Find(p), 1);
            EXPECT_EQ(features.Find(q), 1);
            EXPECT_EQ(freed.GetCount(), 0);
            EXPECT_EQ(GetPocketFeature(f.walls[0]), p);
            for (int i = 0; i < features.GetCount(); ++i)
                delete features[i];
            features.RemoveAll();
            aqv_mcpocket_terminate(part.body);
            aqv_mcpocket_initialize();
        }
    }
}

// A third pocket whose faces span no volume with the openings' box (a single side face is flat in
// one axis) does not hold the through pair back; the third pocket stays.
TEST_F(PairMergingTest, FlatThirdPocketDoesNotOccupyTheBox) {
    const Part part = Make(Opening::Plain, false);
    const PairOpeningFaces f = OpeningFacesOf(part, 5, 15);
    QVMcPocketFeature* p = AddLoopPocket(f.walls, f.top);
    QVMcPocketFeature* q = AddLoopPocket(f.walls, f.bottom);
    auto* r = new QVMcPocketFeature;
    r->SetKind(1);
    r->SetFaceList1(Ints({f.sides[0]}));
    features.Add(r);
    Merge(PairMergeSettings(false, false), {p, q});
    ASSERT_EQ(features.GetCount(), 1);
    EXPECT_EQ(features[0], r);
    EXPECT_EQ(Items(freed), f.walls);
}

} // namespace
} // namespace blindtest
