// Curved-face pockets: the quarter-cylinder cut at a block's corner becomes a kind-8 pocket with
// its start and exit faces, depth, cross-section sheet and sketch; faces that are not concave
// four-sided curved cuts give none.
#include "ThroughTestSupport.h"

#include <cmath>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVBox.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/through/McThroughPocketRecognizer.h"


using namespace throughtest;

namespace {

// The one face of the part that is not planar.
int CurvedFace(const Part& part) {
    int found = 0;
    for (int f : part.faces)
        if (QVFace(f).GetPlaneNormal().len() < 0.5)
            found = found ? -1 : f;
    return found;
}

} // namespace

class CurvedFacePockets : public ThroughTest {};

TEST_P(CurvedFacePockets, QuarterCylinderCutBecomesAKindEightPocketWithItsSheet) {
    const Part part = Make(Shape::QuarterRound);
    ASSERT_NE(part.body, 0);
    const int wall = CurvedFace(part);
    ASSERT_GT(wall, 0);
    const int top = PlanarFace(part, QVVector(0, 0, 1), QVPosition(2, 2, 10));
    const int bottom = PlanarFace(part, QVVector(0, 0, -1), QVPosition(2, 2, 0));
    McThroughPocketRecognizer recognizer{McPocketRecognitionSettings()};
    AQVList<int> faces;
    for (int f : part.faces)
        faces.Add(f);
    ASSERT_EQ(recognizer.Recognize(&faces, &pockets), 1);
    ASSERT_EQ(pockets.GetCount(), 1);
    QVMcPocketFeature* pocket = pockets[0];
    EXPECT_EQ(pocket->GetKind(), 8);
    EXPECT_EQ(Sorted(pocket->GetFaceList1()), std::vector<int>{wall});
    EXPECT_EQ(Sorted(pocket->GetFaceList5()), std::vector<int>{top});
    EXPECT_EQ(Sorted(pocket->GetFaceList6()), std::vector<int>{bottom});
    // The side faces x = 20 and y = 20 with the wall in the side chain, and the two straight edges
    // between them as corner edges.
    EXPECT_EQ(pocket->GetFaceList3().GetCount(), 2);
    EXPECT_EQ(pocket->GetFaceList9().GetCount(), 3);
    EXPECT_EQ(pocket->GetCornerEdges().GetCount(), 2);
    EXPECT_NEAR(pocket->GetAuxValue(), 10.0, 1e-6); // the distance of the two arc planes
    EXPECT_NEAR(std::fabs(pocket->GetAxis().z()), 1.0, 1e-9);
    // The sheet: one planar face bounded by the top arc and its chord.
    ASSERT_NE(pocket->GetSheetBodyTag(), 0);
    QVTagList sheetFaces;
    QVBody(pocket->GetSheetBodyTag()).GetAllFaces(sheetFaces);
    ASSERT_EQ(sheetFaces.num_entry(), 1);
    EXPECT_NEAR(QVFace(sheetFaces[0]).GetArea(), 25.0 * (M_PI / 4.0 - 0.5), 1e-3);
    QVSketch sketch;
    pocket->GetSketch(sketch);
    EXPECT_GT(sketch.GetEntityCount(), 0);
}

TEST_P(CurvedFacePockets, CornerThroughRunsMakeNoCurvedFacePockets) {
    const Part part = Make(Shape::QuarterRound);
    McPocketRecognitionSettings settings;
    settings.SetRecognizeCornerThroughPockets(1);
    McThroughPocketRecognizer recognizer(settings);
    AQVList<int> faces;
    for (int f : part.faces)
        faces.Add(f);
    recognizer.Recognize(&faces, &pockets);
    EXPECT_EQ(pockets.GetCount(), 0);
}

TEST_P(CurvedFacePockets, OnlyConcaveFourSidedCurvedFacesQualify) {
    struct Case {
        const char* name;
        Shape shape;
        int expected;
    };
    for (const Case c : {Case{"quarter cut", Shape::QuarterRound, 1}, Case{"radial hole wall", Shape::Tube, 0},
                         Case{"slot end", Shape::Obround, 0}}) {
        const Part part = Make(c.shape);
        McThroughPocketRecognizer recognizer{McPocketRecognitionSettings()};
        int qualified = 0;
        for (int f : part.faces) {
            QVUnitVector axis;
            qualified += recognizer.IsCurvedPocketFace(QVFace(f), axis);
        }
        // The quarter cut alone; a tube's faces are not four-sided, the slot's ends are half
        // cylinders with three sides; the planar faces never qualify.
        EXPECT_EQ(qualified, c.expected) << c.name;
    }
}

// The blends marked on the face across the cut's rim: one whose size is not determined (a negative
// radius or distance) leaves the cut without a pocket; a sized blend, a mark without a feature or
// none leave it one.
TEST_P(CurvedFacePockets, RimNeighbourBlendOfUnknownSizeRefusesTheFace) {
    struct Case {
        const char* name;
        CflGeom* (*geom)();
        bool mark;
        int expected;
    };
    const Case cases[] = {
        {"no mark", nullptr, false, 1},
        {"mark without a feature", nullptr, true, 1},
        {"sized fillet", [] { return static_cast<CflGeom*>(new CflConstEdgeFillet(1.0, 0.0)); }, true, 1},
        {"fillet of unknown radius", [] { return static_cast<CflGeom*>(new CflConstEdgeFillet(-1.0, 0.0)); }, true,
         0},
        {"chamfer of unknown size",
         [] { return static_cast<CflGeom*>(new CflEdgeChamfer(-1.0, 1.0, 0.0)); }, true, 0},
    };
    for (const Case& c : cases) {
        const Part part = Make(Shape::QuarterRound);
        const int wall = CurvedFace(part);
        ASSERT_GT(wall, 0) << c.name;
        const int top = PlanarFace(part, QVVector(0, 0, 1), QVPosition(2, 2, 10));
        ASSERT_GT(top, 0) << c.name;
        if (c.mark) {
            ASSERT_EQ(AttachMcPocketCflFaceAttribute(top, c.geom ? new CflFeature(1, 1, nullptr, c.geom()) : nullptr), 1)
                << c.name;
        }
        McThroughPocketRecognizer recognizer{McPocketRecognitionSettings()};
        QVUnitVector axis;
        EXPECT_EQ(recognizer.IsCurvedPocketFace(QVFace(wall), axis), c.expected) << c.name;
        AQVList<int> faces = AllFaces(part);
        const int before = pockets.GetCount();
        recognizer.Recognize(&faces, &pockets);
        EXPECT_EQ(pockets.GetCount() - before, c.expected) << c.name;
        RemoveMcPocketCflFaceAttribute(top);
    }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, CurvedFacePockets, ::testing::Values(false, true));
