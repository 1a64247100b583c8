// The imprint step of the face projector against the kernel's own imprint, on small solids and their
// B-surface copies: the projection sheet imprinted on the faces near each projection is the sheet
// imprinted on all its faces, whether the projections lie apart, touch along edges, lie inside one
// another, in an opening or round a hole.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "ProjectionFixtures.h"
#include "containers/AQVList.h"
#include "genmill/QVFaceProjector.h"
#include "geometry/QVBox.h"
#include "geometry/QVPosition.h"
#include "geometry/QVUnitVector.h"
#include "pk/api/pk.h"

using genmill::QVFaceProjector;
using genmill::QVProjectionSet;
using gmtest::AllFacesOf;
using gmtest::kVariants;
using gmtest::MakeVariant;
using gmtest::Variant;

namespace {

std::vector<double> FaceAreas(int body) {
    std::vector<double> areas;
    for (int f : mdltest::FacesOf(body)) areas.push_back(QVFace(f).GetArea());
    std::sort(areas.begin(), areas.end());
    return areas;
}

// The projection imprint made the plain way on `reference`: on every face of it, and along the
// normal where the faces give no section.
void ImprintOnEveryFace(QVBody& reference, const QVBody& tool) {
    QVTagList targets, tools, first, second, third, fourth;
    reference.GetAllFaces(targets);
    tool.GetAllFaces(tools);
    ImprintFaceSets(targets, tools, first, second, third, fourth);
    if (first.num_entry() == 0) {
        QVTagList edges, made;
        tool.GetAllEdges(edges);
        TheModelOps().ImprintEdgeCurvesNormal(reference, edges, made, 0);
    }
}

}  // namespace

TEST(ProjectionImprint, TheSheetImprintedNearEachProjectionIsTheSheetImprintedOnAllItsFaces) {
    using Solid = gmtest::NamedSolid;
    const Solid solids[] = {{"stepped block", gmtest::SteppedBlock},
                            {"block with a hole", gmtest::BlockWithHole},
                            {"tops at one depth apart from each other", gmtest::BossedPlate},
                            {"a cap over a base well inside it", gmtest::CappedStem},
                            {"a round cap over a base well inside it", gmtest::RoundCappedStem},
                            {"a drilled cap over a base", gmtest::DrilledCappedStem},
                            {"a boss in a pocket", gmtest::PocketWithBoss}};
    const QVUnitVector directions[] = {QVUnitVector(0, 0, 1), QVUnitVector(0, 0, -1)};
    for (const Variant& v : kVariants)
        for (const Solid& solid : solids)
            for (const QVUnitVector& direction : directions) {
                SCOPED_TRACE(std::string(v.name) + ", " + solid.name + (direction[2] > 0 ? ", above" : ", below"));
                const int body = MakeVariant(solid.make, v);
                ASSERT_NE(body, 0);
                const QVBox box = QVBody(body).GetBox();
                const QVPosition plane(box.low()[0], box.low()[1],
                                       direction[2] > 0 ? box.high()[2] + 10.0 : box.low()[2] - 10.0);
                QVFaceProjector projector;
                projector.SetMode(direction[2] > 0 ? 0 : 1);
                QVProjectionSet* set = nullptr;
                ASSERT_EQ(projector.CreateProjectionSet(QVBody(body), AllFacesOf(body), plane, direction, set), 1);
                ASSERT_EQ(projector.BuildProjections(set), 1);
                ASSERT_GT(set->m_projections.GetCount(), 0);
                // The kept projections imprinted in their order on a copy of the plain sheet, each on
                // every face of it (and along the normal where the faces give no section).
                QVBody reference = set->m_templateSheet.Copy();
                ASSERT_FALSE(reference.IsNull());
                for (int i = 0; i < set->m_projections.GetCount(); ++i) {
                    ImprintOnEveryFace(reference, QVBody(set->m_projections[i]->m_projectedBody));
                }
                const int sheet = set->m_projectionSheet.GetTag();
                EXPECT_EQ(mdltest::FacesOf(sheet).size(), mdltest::FacesOf(reference.GetTag()).size());
                EXPECT_EQ(mdltest::EdgesOf(sheet).size(), mdltest::EdgesOf(reference.GetTag()).size());
                const std::vector<double> got = FaceAreas(sheet), want = FaceAreas(reference.GetTag());
                ASSERT_EQ(got.size(), want.size());
                for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9 * want.back());
                reference.DeleteBody();
                projector.ReleaseProjectionSet(set);
                PK_ENTITY_delete(1, &body);
            }
}

TEST(ProjectionImprint, AnOutlineTheSheetHoldsAlreadyLeavesItAsItIsAndAnyOtherIsImprinted) {
    // A sheet of the plane z = 0 with the rectangle [0, 20] x [0, 10] imprinted on it, imprinted again
    // with each tool; the result against the kernel's imprint on every face of a copy (and along the
    // normal where the faces give no section). In the B-surface form the first rectangle and the
    // tools are B-surface copies, whose edges lie on B-curves.
    struct Tool {
        const char* name;
        double x0, y0, x1, y1;
        double z;   // the height of its plane: off the sheet's by less than the normal imprint reaches
        bool same;  // the sheet holds every edge of it already
    };
    const Tool tools[] = {{"the same rectangle again", 0, 0, 20, 10, 0.0, true},
                          {"its left half", 0, 0, 10, 10, 0.0, false},
                          {"a rectangle beside it along its right side", 20, 0, 30, 10, 0.0, false},
                          {"a rectangle inside it", 5, 2, 15, 8, 0.0, false},
                          {"a rectangle over its corner", 15, 5, 25, 15, 0.0, false},
                          {"a rectangle inside it a hair above the sheet", 5, 2, 15, 8, 5e-7, false}};
    const QVUnitVector z(0, 0, 1);
    const auto rectangle = [&](double x0, double y0, double x1, double y1, double height = 0.0) {
        QVFaceProjector maker;
        QVBody made;
        EXPECT_EQ(maker.MakeBoundedPlaneSheet(QVPosition(0, 0, height), z,
                                              QVBox(QVPosition(x0, y0, -1), QVPosition(x1, y1, 1)), made),
                  1);
        return made;
    };
    // The rectangle itself, or its B-surface copy.
    const auto form = [&](const Variant& v, double x0, double y0, double x1, double y1, double height = 0.0) {
        QVBody made = rectangle(x0, y0, x1, y1, height);
        if (!v.nurbs || made.IsNull()) return made;
        const QVBody copy(gmtest::NurbsCopyOf(made.GetTag()));
        made.DeleteBody();
        return copy;
    };
    mdltest::StartKernel();
    const mdltest::FailureRecorder recorder;
    for (const Variant& v : kVariants) {
        for (const Tool& t : tools) {
            SCOPED_TRACE(std::string(v.name) + ", " + t.name);
            QVFaceProjector projector;
            QVBody sheet = rectangle(-50, -50, 50, 50);
            QVBody first = form(v, 0, 0, 20, 10);
            ASSERT_FALSE(sheet.IsNull());
            ASSERT_FALSE(first.IsNull());
            projector.ImprintProjection(first, sheet);
            ASSERT_EQ(mdltest::FacesOf(sheet.GetTag()).size(), 2u);
            QVBody reference = sheet.Copy();
            ASSERT_FALSE(reference.IsNull());
            const std::vector<int> facesBefore = mdltest::FacesOf(sheet.GetTag()), edgesBefore = mdltest::EdgesOf(sheet.GetTag());
            QVBody tool = form(v, t.x0, t.y0, t.x1, t.y1, t.z);
            ASSERT_FALSE(tool.IsNull());
            projector.ImprintProjection(tool, sheet);
            ImprintOnEveryFace(reference, tool);
            EXPECT_EQ(mdltest::FacesOf(sheet.GetTag()).size(), mdltest::FacesOf(reference.GetTag()).size());
            EXPECT_EQ(mdltest::EdgesOf(sheet.GetTag()).size(), mdltest::EdgesOf(reference.GetTag()).size());
            const std::vector<double> got = FaceAreas(sheet.GetTag()), want = FaceAreas(reference.GetTag());
            ASSERT_EQ(got.size(), want.size());
            for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9 * want.back());
            if (t.same) {
                // Nothing of the sheet was made again: its faces and edges are those it had.
                EXPECT_EQ(mdltest::FacesOf(sheet.GetTag()), facesBefore);
                EXPECT_EQ(mdltest::EdgesOf(sheet.GetTag()), edgesBefore);
            } else {
                EXPECT_GT(mdltest::EdgesOf(sheet.GetTag()).size(), edgesBefore.size());
            }
            // The tool is left as it was.
            EXPECT_EQ(mdltest::EdgesOf(tool.GetTag()).size(), 4u);
            tool.DeleteBody();
            reference.DeleteBody();
            first.DeleteBody();
            sheet.DeleteBody();
        }
    }
    EXPECT_TRUE(recorder.Texts().empty()) << recorder.LastMessage();
}
