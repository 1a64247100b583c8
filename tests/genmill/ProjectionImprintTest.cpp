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

}  // namespace

TEST(ProjectionImprint, TheSheetImprintedNearEachProjectionIsTheSheetImprintedOnAllItsFaces) {
    struct Solid {
        const char* name;
        std::function<int()> make;
    };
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
                    const QVBody projected(set->m_projections[i]->m_projectedBody);
                    QVTagList targets, tools, first, second, third, fourth;
                    reference.GetAllFaces(targets);
                    projected.GetAllFaces(tools);
                    ImprintFaceSets(targets, tools, first, second, third, fourth);
                    if (first.num_entry() == 0) {
                        QVTagList edges, made;
                        projected.GetAllEdges(edges);
                        TheModelOps().ImprintEdgeCurvesNormal(reference, edges, made, 0);
                    }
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
