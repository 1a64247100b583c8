// The single-feature run: one kind-4 feature on a selected face, its walls across the face's
// convex edges and its bottom faces beyond the walls' far edges.
#include <algorithm>
#include <vector>

#include "BlindTestSupport.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace blindtest {
namespace single {

std::vector<int> Sorted(const AQVList<int>& list) {
    std::vector<int> items = Items(list);
    std::sort(items.begin(), items.end());
    return items;
}

std::vector<int> Sorted(std::vector<int> items) {
    std::sort(items.begin(), items.end());
    return items;
}

using SingleFeatureTest = BlindTest;

// The boss top: walls the boss's four sides in rim order with their four corner edges, the
// pocket floor beyond them as bottom face, the top in the fourth list; with input walls only, the
// sides not selected become side faces.
TEST_F(SingleFeatureTest, BossTopGivesOneKindFourFeature) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakePart(Shape::Boss, nurbs);
        const int top = PlanarFace(part, kUp, QVPosition(10, 10, 8));
        const int floor = PlanarFace(part, kUp, QVPosition(6, 6, 5));
        const std::vector<int> sides = {PlanarFace(part, QVVector(0, -1, 0), QVPosition(10, 9, 6)),
                                        PlanarFace(part, QVVector(1, 0, 0), QVPosition(11, 10, 6)),
                                        PlanarFace(part, QVVector(0, 1, 0), QVPosition(10, 11, 6)),
                                        PlanarFace(part, QVVector(-1, 0, 0), QVPosition(9, 10, 6))};
        ASSERT_EQ(std::count(sides.begin(), sides.end(), 0), 0);
        McPocketRecognitionSettings settings;
        settings.SetSteppedPocketAsIsland(1);
        McBlindPocketRecognizer recognizer(settings);
        AQVList<int> faces = Ints({top});
        AQVList<QVMcPocketFeature*> features;
        EXPECT_EQ(recognizer.Recognize(&faces, &features), 1);
        ASSERT_EQ(features.GetCount(), 1);
        QVMcPocketFeature* p = features[0];
        EXPECT_EQ(p->GetKind(), 4);
        EXPECT_EQ(Items(p->GetFaceList4()), (std::vector<int>{top}));
        EXPECT_EQ(Items(p->GetFaceList6()), (std::vector<int>{floor}));
        EXPECT_EQ(Sorted(p->GetFaceList1()), Sorted(sides));
        EXPECT_EQ(p->GetFaceList3().GetCount(), 0);
        ASSERT_EQ(p->GetFaceList9().GetCount(), 4);
        ASSERT_EQ(p->GetCornerEdges().GetCount(), 4);
        for (int i = 0; i < 4; ++i) {
            const int a = p->GetFaceList9()[i];
            const int b = p->GetFaceList9()[(i + 1) % 4];
            EXPECT_TRUE(p->GetCornerEdges().Find(pockettest::SharedEdge(a, b))) << i;
        }
        EXPECT_NEAR(p->GetAxis().z(), -1.0, 1e-9);
        delete p;

        // Only the selected sides are walls; the others are side faces, still on the rim.
        settings.SetSteppedPocketFlag3(1);
        McBlindPocketRecognizer selective(settings);
        AQVList<int> selected = Ints({top, sides[0], sides[2]});
        AQVList<QVMcPocketFeature*> some;
        EXPECT_EQ(selective.Recognize(&selected, &some), 1);
        ASSERT_EQ(some.GetCount(), 1);
        EXPECT_EQ(Sorted(some[0]->GetFaceList1()), Sorted({sides[0], sides[2]}));
        EXPECT_EQ(Sorted(some[0]->GetFaceList3()), Sorted({sides[1], sides[3]}));
        EXPECT_EQ(some[0]->GetFaceList9().GetCount(), 4);
        delete some[0];
    }
}

// Refusals: no input, a floor bounded by concave edges only, a face whose walls' far edges are
// convex (unless convex far edges are asked for), and a face with an inner loop.
TEST_F(SingleFeatureTest, RefusedFacesMakeNoFeature) {
    const Part pocket = MakePart(Shape::Sharp, false);
    const Part block = MakeBlock();
    const int floor = PlanarFace(pocket, kUp, QVPosition(10, 10, 5));
    const int pocketTop = PlanarFace(pocket, kUp, QVPosition(1, 1, 10));
    const int blockTop = PlanarFace(block, kUp, QVPosition(10, 10, 10));
    const int blockBottom = PlanarFace(block, QVVector(0, 0, -1), QVPosition(10, 10, 0));
    struct Case {
        const char* name;
        std::vector<int> faces;
        int convexFarEdges;
        int made;
    };
    const Case cases[] = {
        {"no face", {}, 0, 0},
        {"floor of a pocket", {floor}, 0, 0},
        {"block top, far edges convex", {blockTop}, 0, 0},
        {"block top with convex far edges", {blockTop}, 1, 1},
        {"top with the pocket's opening as inner loop", {pocketTop}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        McPocketRecognitionSettings settings;
        settings.SetSteppedPocketAsIsland(1);
        settings.SetSteppedPocketFlag2(c.convexFarEdges);
        McBlindPocketRecognizer recognizer(settings);
        AQVList<int> faces = Ints(c.faces);
        AQVList<QVMcPocketFeature*> features;
        EXPECT_EQ(recognizer.Recognize(&faces, &features), c.made);
        ASSERT_EQ(features.GetCount(), c.made);
        if (c.made) {
            // The block's sides are the walls, its bottom the face beyond them; the axis comes
            // from the selected face.
            EXPECT_EQ(features[0]->GetKind(), 4);
            EXPECT_EQ(features[0]->GetFaceList1().GetCount(), 4);
            EXPECT_EQ(Items(features[0]->GetFaceList6()), (std::vector<int>{blockBottom}));
            EXPECT_NEAR(features[0]->GetAxis().z(), -1.0, 1e-9);
            delete features[0];
        }
    }
}

} // namespace single
} // namespace blindtest
