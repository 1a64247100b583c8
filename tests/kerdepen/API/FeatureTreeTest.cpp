// The feature-tree entry points on OCCT blocks: a tree holds one shape per extracted feature with
// its face lists and solid, and the result body; a run that finds nothing, or no feature at the
// picked faces, gives no tree and leaves no body behind; deleting a tree frees every body it holds.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>

#include <string>
#include <vector>

#include "MIL/para/MDL/MILEntity.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVPlane.h"
#include "MIL/para/MDL/RecognitionAttribs.h"
#include "PocketFixtures.h"
#include "containers/AQVList.h"
#include "ffeature/control/AqvControls.h"
#include "kerdepen/API/FeatureTree.h"
#include "pk/api/pk_deadline.h"

namespace {

int Parts() { return CountSessionParts(); }

void MapperControls() {
    aqv_set_control_state(AQV_CTRL_FeatureSubTypePreference, 1);
    aqv_set_control_state(AQV_CTRL_BlindType, 1);
    aqv_set_control_state(AQV_CTRL_ThroughType, 1);
    aqv_set_control_state(AQV_CTRL_DoubleBlindType, 0);
    aqv_set_control_state(AQV_CTRL_FilletedFeature, 0);
}

TopoDS_Shape PocketBlock() {
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(30, 20, 10)).Shape();
    return BRepAlgoAPI_Cut(block, BRepPrimAPI_MakeBox(gp_Pnt(5, 5, 4), gp_Pnt(15, 15, 12)).Shape()).Shape();
}

TEST(FeatureTree, APlainBlockGivesNoTreeAndLeavesNoBody) {
    MapperControls();
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface block" : "block");
        const int body = pockettest::ToBody(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(10, 10, 4)).Shape(), nurbs);
        ASSERT_NE(body, 0);
        RegisterRecognitionAttribDefs(MILEntity(body));
        const int before = Parts();
        int result = -1;
        FTree* tree = reinterpret_cast<FTree*>(1);
        EXPECT_EQ(aqv_create_feature_tree(body, &result, &tree), 0);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(tree, nullptr);
        EXPECT_EQ(Parts(), before);
        // Nothing at the picked faces either.
        AQVList<int> picked;
        QVTagList faces;
        QVBody(body).GetAllFaces(faces);
        picked.Add(faces[0]);
        tree = reinterpret_cast<FTree*>(1);
        EXPECT_EQ(aqv_create_local_feature_tree(body, &picked, &result, &tree, 0, 0), 0);
        EXPECT_EQ(tree, nullptr);
        EXPECT_EQ(Parts(), before);
        QVBody(body).DeleteBody();
        ReleaseRecognitionAttribDefs();
    }
}

TEST(FeatureTree, ATreeHoldsItsShapesSolidsAndResultBodyUntilDeleted) {
    MapperControls();
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface block" : "block");
        const int body = pockettest::ToBody(PocketBlock(), nurbs);
        ASSERT_NE(body, 0);
        RegisterRecognitionAttribDefs(MILEntity(body));
        const int before = Parts();
        int result = 0;
        FTree* tree = nullptr;
        const int count = aqv_create_feature_tree(body, &result, &tree);
        EXPECT_GT(count, 0);
        if (count == 0) {
            // Without a feature there is nothing to hold, and nothing is left.
            EXPECT_EQ(tree, nullptr);
            EXPECT_EQ(Parts(), before);
        } else {
            ASSERT_NE(tree, nullptr);
            EXPECT_EQ(tree->body, result);
            EXPECT_EQ(tree->shapes.num_entry(), count);
            // The session holds the result body and one solid per feature besides the part.
            EXPECT_EQ(Parts(), before + 1 + count);
            QVTagList partFaces;
            QVBody(body).GetAllFaces(partFaces);
            for (int i = 0; i < count; ++i) {
                const int id = aqv_tree_feature_id(&tree->shapes, i);
                EXPECT_NE(aqv_tree_feature_solid(&tree->shapes, id), 0);
                const int n = aqv_tree_first_list_count(&tree->shapes, id);
                ASSERT_GT(n, 0);
                EXPECT_EQ(aqv_tree_first_list_face(&tree->shapes, id, 0), 0);
                EXPECT_EQ(aqv_tree_first_list_face(&tree->shapes, id, n + 1), 0);
                // The entries name the part's faces.
                for (int k = 1; k <= n; ++k)
                    EXPECT_TRUE(partFaces.find(aqv_tree_first_list_face(&tree->shapes, id, k)));
            }
            EXPECT_EQ(aqv_tree_feature_id(&tree->shapes, count), 0);
            EXPECT_EQ(aqv_tree_feature_id(nullptr, 0), 0);
            EXPECT_EQ(aqv_delete_feature_tree(tree), 1);
            EXPECT_EQ(Parts(), before);
        }
        QVBody(body).DeleteBody();
        ReleaseRecognitionAttribDefs();
    }
    EXPECT_EQ(aqv_delete_feature_tree(nullptr), 1);
}

// The top face of the pocket block: picking it alone names none of the pocket's faces, so in mode 1
// the pocket is found only when the picked face grows across the pocket's rim (extension kind 1 or
// 2); kind 0 keeps the picked face as it is.
TEST(FeatureTree, LocalModeOneFindsThePocketAroundAPickedTopThroughTheGrownFaceSet) {
    MapperControls();
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface block" : "block");
        const int body = pockettest::ToBody(PocketBlock(), nurbs);
        ASSERT_NE(body, 0);
        RegisterRecognitionAttribDefs(MILEntity(body));
        QVTagList faces;
        QVBody(body).GetAllFaces(faces);
        int top = 0;
        for (int i = 0; i < faces.GetCount(); ++i) {
            const QVBox b = QVFace(faces[i]).GetBox();
            if (b.low()[2] > 10 - 1e-6 && b.high()[2] < 10 + 1e-6) top = faces[i];
        }
        ASSERT_NE(top, 0);
        const int before = Parts();
        for (int kind : {0, 1, 2}) {
            SCOPED_TRACE(kind);
            AQVList<int> picked;
            picked.Add(top);
            int result = 0;
            FTree* tree = nullptr;
            const int count = aqv_create_local_feature_tree(body, &picked, &result, &tree, 1, kind);
            if (kind == 0) {
                EXPECT_EQ(count, 0);
                EXPECT_EQ(tree, nullptr);
            } else {
                EXPECT_EQ(count, 1);
                ASSERT_NE(tree, nullptr);
                // The pocket's walls and floor, none of them the picked top.
                const int id = aqv_tree_feature_id(&tree->shapes, 0);
                const int n = aqv_tree_first_list_count(&tree->shapes, id);
                EXPECT_EQ(n, 5);
                for (int k = 1; k <= n; ++k) EXPECT_NE(aqv_tree_first_list_face(&tree->shapes, id, k), top);
                EXPECT_EQ(aqv_delete_feature_tree(tree), 1);
            }
            EXPECT_EQ(Parts(), before);
        }
        QVBody(body).DeleteBody();
        ReleaseRecognitionAttribDefs();
    }
}

// A plate with three separate blind pockets along x.
TopoDS_Shape ThreePocketPlate() {
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(70, 20, 10)).Shape();
    for (int i = 0; i < 3; ++i)
        plate = BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeBox(gp_Pnt(5 + 22 * i, 5, 4), gp_Pnt(19 + 22 * i, 15, 12)).Shape())
                    .Shape();
    return plate;
}

// Past the recognition run's deadline the extraction takes no further step, the run still ends with
// what it found (no feature here, so no tree and nothing left behind), and it notes the extraction
// as cut short; within the deadline the same runs find the three pockets. Whole body and face
// selection, analytic and B-surface.
TEST(FeatureTree, PastTheRunsDeadlineTheExtractionStopsAndSaysSo) {
    MapperControls();
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface plate" : "plate");
        const int body = pockettest::ToBody(ThreePocketPlate(), nurbs);
        ASSERT_NE(body, 0);
        RegisterRecognitionAttribDefs(MILEntity(body));
        QVTagList faces;
        QVBody(body).GetAllFaces(faces);
        const int before = Parts();
        for (bool local : {false, true}) {
            SCOPED_TRACE(local ? "face selection" : "whole body");
            auto run = [&](double deadline, std::vector<kivu::pk::StoppedStep>& stopped) {
                kivu::pk::SetRunDeadlineSeconds(deadline);
                const kivu::pk::RunDeadlineScope scope(faces.GetCount());
                AQVList<int> picked;
                for (int i = 0; i < faces.GetCount(); ++i) picked.Add(faces[i]);
                int result = 0;
                FTree* tree = nullptr;
                const int count = local ? aqv_create_local_feature_tree(body, &picked, &result, &tree, 0, 0)
                                        : aqv_create_feature_tree(body, &result, &tree);
                stopped = scope.Stopped();
                kivu::pk::SetRunDeadlineSeconds(0);
                if (tree) {
                    EXPECT_EQ(tree->shapes.num_entry(), count);
                }
                aqv_delete_feature_tree(tree);
                return count;
            };
            auto extractionCut = [](const std::vector<kivu::pk::StoppedStep>& stopped) {
                for (const kivu::pk::StoppedStep& s : stopped)
                    if (s.step == "core pocket feature extraction")
                        return s.reason.find("deadline") != std::string::npos;
                return false;
            };
            std::vector<kivu::pk::StoppedStep> stopped;
            EXPECT_EQ(run(3600.0, stopped), 3);
            EXPECT_FALSE(extractionCut(stopped));
            EXPECT_EQ(run(1e-9, stopped), 0);
            EXPECT_TRUE(extractionCut(stopped));
            EXPECT_EQ(Parts(), before);
        }
        QVBody(body).DeleteBody();
        ReleaseRecognitionAttribDefs();
    }
}

}  // namespace
