// The shortcuts of the projection and edge feature steps answer as the longer roads do: the bounded
// plane sheet of a plane square to the box is the box's cross-section (and stays sound once the
// projector has let go of its plane), faces the loop method cannot take are told apart before any
// loop is imprinted, and the edge features' end types, asked once per vertex, are those of each
// edge's own question at its ends. On small solids and their B-surface copies.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "ProjectionFixtures.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "genmill/EdgeFeatures.h"
#include "genmill/QVFaceProjector.h"
#include "geometry/QVBox.h"
#include "geometry/QVPosition.h"
#include "geometry/QVUnitVector.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"

using genmill::QVFaceProjector;

namespace {

using gmtest::kVariants;
using gmtest::MakeVariant;
using gmtest::Variant;

void DeleteBody(int body) {
    if (body != 0) PK_ENTITY_delete(1, &body);
}

}  // namespace

TEST(ProjectionShortcuts, ABoundedPlaneSheetIsThePieceOfThePlaneInsideTheBox) {
    mdltest::StartKernel();
    QVFaceProjector projector;
    const QVBox box(QVPosition(-2, 1, 3), QVPosition(8, 5, 9));
    struct Case {
        const char* name;
        QVUnitVector normal;
        QVPosition point;
        double area;  // 0: not a cross-section of the box (the slanted plane)
    };
    const double r = std::sqrt(0.5);
    const Case cases[] = {
        {"along +z", QVUnitVector(0, 0, 1), QVPosition(0, 0, 5), 10 * 4},
        {"along -z", QVUnitVector(0, 0, -1), QVPosition(30, -3, 9), 10 * 4},
        {"along +x", QVUnitVector(1, 0, 0), QVPosition(-2, 20, 2), 4 * 6},
        {"along -y", QVUnitVector(0, -1, 0), QVPosition(1, 2, 50), 10 * 6},
        {"slanted", QVUnitVector(r, 0, r), QVPosition(3, 3, 6), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVBody sheet;
        ASSERT_EQ(projector.MakeBoundedPlaneSheet(c.point, c.normal, box, sheet), 1);
        ASSERT_FALSE(sheet.IsNull());
        ASSERT_EQ(mdltest::FacesOf(sheet.GetTag()).size(), 1u);
        const QVFace face = sheet.GetFirstFace();
        // The face keeps its plane after the call, through the point, square to the normal.
        const QVUnitVector n = face.GetPlaneNormal();
        EXPECT_NEAR(std::fabs(n[0] * c.normal[0] + n[1] * c.normal[1] + n[2] * c.normal[2]), 1.0, 1e-12);
        for (int e : mdltest::EdgesOf(sheet.GetTag())) {
            const QVPosition m = QVEdge(e).GetMidPos();
            const double offset = (m[0] - c.point[0]) * c.normal[0] + (m[1] - c.point[1]) * c.normal[1] +
                                  (m[2] - c.point[2]) * c.normal[2];
            EXPECT_NEAR(offset, 0.0, 1e-9);
        }
        if (c.area > 0.0) {
            // Square to the box: a rectangle of four edges over the box's cross-section.
            EXPECT_EQ(mdltest::EdgesOf(sheet.GetTag()).size(), 4u);
            EXPECT_NEAR(face.GetArea(), c.area, 1e-9);
            const QVBox b = sheet.GetBox();
            for (int k = 0; k < 3; ++k) {
                if (std::fabs(c.normal[k]) > 0.5) continue;
                EXPECT_NEAR(b.low()[k], box.low()[k], 1e-7);
                EXPECT_NEAR(b.high()[k], box.high()[k], 1e-7);
            }
        } else {
            // The slanted plane is cut by the box widened across it: more than the box's own
            // cross-section, and a closed outline.
            EXPECT_GT(face.GetArea(), 4.0 * 6.0 * std::sqrt(2.0));
            EXPECT_GE(mdltest::EdgesOf(sheet.GetTag()).size(), 4u);
        }
        // A copy is sound and the sheet's deletion leaves nothing of it: the plane is the sheet's.
        QVBody copy = sheet.Copy();
        ASSERT_FALSE(copy.IsNull());
        EXPECT_NEAR(copy.GetFirstFace().GetArea(), face.GetArea(), 1e-9);
        DeleteBody(copy.GetTag());
        DeleteBody(sheet.GetTag());
    }
    // The projector's own boxes lie in the plane (the body's box projected onto it).
    QVBody flat;
    ASSERT_EQ(projector.MakeBoundedPlaneSheet(QVPosition(0, 0, 7), QVUnitVector(0, 0, -1),
                                              QVBox(QVPosition(-2, 1, 7), QVPosition(8, 5, 7)), flat),
              1);
    EXPECT_NEAR(flat.GetFirstFace().GetArea(), 40.0, 1e-9);
    EXPECT_NEAR(flat.GetBox().low()[2], 7.0, 1e-7);
    DeleteBody(flat.GetTag());
}

TEST(ProjectionShortcuts, TheLoopMethodTakesFacesOfLinesAndConicsOnly) {
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        struct Case {
            const char* name;
            std::function<int()> make;
            double nx, ny, nz, z;
        };
        const double r = std::sqrt(0.5);
        const Case cases[] = {
            {"the chamfer's slope", gmtest::ChamferedBlock, r, 0, r, 10},
            {"the block's top", gmtest::ChamferedBlock, 0, 0, 1, 10},
            {"the plate round a hole", gmtest::BlockWithHole, 0, 0, 1, 10},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const int body = MakeVariant(c.make, v);
            ASSERT_NE(body, 0);
            const int face = gmtest::PlaneFace(body, c.nx, c.ny, c.nz, c.z);
            ASSERT_NE(face, 0);
            // The B-surface copies' edges lie on B-curves: the loop method does not take them, and
            // their sheet copies are no different.
            const int expected = v.nurbs ? 0 : 1;
            EXPECT_EQ(genmill::LoopsCanProject(face), expected);
            const QVBody sheet = CreateFaceSheetBody(QVFace(face));
            ASSERT_FALSE(sheet.IsNull());
            EXPECT_EQ(genmill::LoopsCanProject(sheet.GetFirstFace().GetTag()), expected);
            DeleteBody(sheet.GetTag());
            DeleteBody(body);
        }
    }
}

TEST(ProjectionShortcuts, EdgeFeatureEndsAreThoseOfEachEdgesOwnQuestion) {
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        struct Case {
            const char* name;
            std::function<int()> make;
        };
        const Case cases[] = {
            {"stepped block", gmtest::SteppedBlock},
            {"tee", gmtest::TeeBlock},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const int body = MakeVariant(c.make, v);
            ASSERT_NE(body, 0);
            // Every edge in one list, so that the vertices are met from edges of both senses.
            AQVList<int> edges;
            for (int e : mdltest::EdgesOf(body)) edges.Add(e);
            CMfgPtrList features;
            ASSERT_EQ(BuildEdgeFeatures(nullptr, edges, features), 1);
            int index = 0, blind = 0, through = 0;
            for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos; ++index) {
                auto* feature = dynamic_cast<CMfgEdgeFeature*>(static_cast<CMfgFeature*>(features.GetNext(pos)));
                ASSERT_NE(feature, nullptr);
                ASSERT_EQ(feature->GetEdge(), edges[index]);
                const QVCoEdge coedge = GetEdgeFirstCoEdge(QVEdge(edges[index]));
                if (GetCoEdgeEndPos(coedge) == GetCoEdgeStartPos(coedge)) continue;
                const int atEnd = coedge.HasConcaveEdgeAtVertex(1), atStart = coedge.HasConcaveEdgeAtVertex(0);
                ASSERT_TRUE(atEnd == 0 || atEnd == 1);
                ASSERT_TRUE(atStart == 0 || atStart == 1);
                EXPECT_EQ(feature->GetEnd1Type(), atEnd == 1 ? 1 : 3);
                EXPECT_EQ(feature->GetEnd2Type(), atStart == 1 ? 1 : 3);
                (atEnd == 1 ? blind : through) += 1;
                (atStart == 1 ? blind : through) += 1;
            }
            EXPECT_EQ(index, edges.GetCount());
            // Each solid has ends of both kinds.
            EXPECT_GT(blind, 0);
            EXPECT_GT(through, 0);
            for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;)
                delete static_cast<CMfgFeature*>(features.GetNext(pos));
            DeleteBody(body);
        }
    }
}
