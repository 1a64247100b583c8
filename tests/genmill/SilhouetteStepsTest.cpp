// The silhouette and imprint steps of the face projector against the kernel's own answers, on small
// solids and their B-surface copies: a projection found well inside a nearer one is one the
// subtraction leaves nothing of (and one touching the nearer one's edge, crossing it, lying apart
// from it, in its opening or round its hole is not claimed), and the projection sheet imprinted on
// the faces near each projection is the sheet imprinted on all its faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/MDLReport.h"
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

using genmill::QVFaceProjection;
using genmill::QVFaceProjector;
using genmill::QVProjectionSet;
using gmtest::kVariants;
using gmtest::MakeVariant;
using gmtest::Variant;

namespace {

AQVList<int> AllFacesOf(int body) {
    AQVList<int> faces;
    for (int f : mdltest::FacesOf(body)) faces.Add(f);
    return faces;
}

// The planar face facing +z that holds the point (x, y, z) in its box.
int TopFaceAt(int body, double x, double y, double z) {
    for (int f : mdltest::FacesOf(body)) {
        const QVFace face(f);
        const QVUnitVector n = face.GetPlaneNormal();
        if (n == QVNullUnitVector || std::fabs(n[2] - 1.0) > 1e-6) continue;
        const QVBox box = face.GetBox();
        const QVPosition low = box.low(), high = box.high();
        if (low[0] - 1e-6 <= x && x <= high[0] + 1e-6 && low[1] - 1e-6 <= y && y <= high[1] + 1e-6 &&
            std::fabs(low[2] - z) < 1e-6)
            return f;
    }
    return 0;
}

std::vector<double> FaceAreas(int body) {
    std::vector<double> areas;
    for (int f : mdltest::FacesOf(body)) areas.push_back(QVFace(f).GetArea());
    std::sort(areas.begin(), areas.end());
    return areas;
}

}  // namespace

TEST(SilhouetteSteps, AProjectionIsFoundInsideANearerOneOnlyWhereTheSubtractionLeavesNothing) {
    struct Row {
        const char* name;
        std::function<int()> make;
        double nearX, nearY, nearZ;  // a point of the nearer top face
        double farX, farY, farZ;     // and of the farther one
        int inside;                  // the answer on the analytic solid
        int hidden;                  // 1 when the subtraction leaves nothing of the farther face
    };
    const auto overhang = [] {
        const int base = gmtest::Block(0, 0, 0, 40, 20, 10);
        const int stem = gmtest::Block(0, 0, 10, 10, 20, 20);
        return gmtest::Unite(gmtest::Unite(base, stem), gmtest::Block(0, 0, 20, 25, 20, 25));
    };
    const Row rows[] = {
        {"well inside a nearer square", gmtest::CappedStem, 5, 5, 25, 12, 12, 10, 1, 1},
        {"well inside a nearer disc", gmtest::RoundCappedStem, 20, 20, 25, 12, 12, 10, 1, 1},
        {"inside, round a hole of the nearer face", gmtest::DrilledCappedStem, 5, 5, 25, 12, 12, 10, 0, 1},
        {"under the nearer face, touching its edges", gmtest::TeeBlock, 5, 5, 25, 5, 5, 10, 0, 1},
        {"crossing the nearer face's edge", overhang, 5, 5, 25, 30, 5, 10, 0, 0},
        {"apart from the nearer face", gmtest::BossedPlate, 20, 20, 20, 50, 20, 20, 0, 0},
        {"in the nearer face's opening", gmtest::PocketWithBoss, 5, 5, 20, 20, 20, 15, 0, 0},
    };
    const QVUnitVector up(0, 0, 1);
    for (const Variant& v : kVariants)
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(v.name) + ", " + row.name);
            const int body = MakeVariant(row.make, v);
            ASSERT_NE(body, 0);
            const int nearFace = TopFaceAt(body, row.nearX, row.nearY, row.nearZ);
            const int farFace = TopFaceAt(body, row.farX, row.farY, row.farZ);
            ASSERT_NE(nearFace, 0);
            ASSERT_NE(farFace, 0);
            ASSERT_NE(nearFace, farFace);
            const QVBox box = QVBody(body).GetBox();
            const QVPosition plane(box.low()[0], box.low()[1], box.high()[2] + 10.0);
            QVFaceProjector projector;
            QVProjectionSet* set = nullptr;
            ASSERT_EQ(projector.CreateProjectionSet(QVBody(body), AllFacesOf(body), plane, up, set), 1);
            QVFaceProjection* nearer = nullptr;
            QVFaceProjection* farther = nullptr;
            ASSERT_EQ(projector.CreateProjection(nearFace, plane, up, nearer), 1);
            ASSERT_EQ(projector.CreateProjection(farFace, plane, up, farther), 1);
            ASSERT_EQ(projector.ProjectFace(*nearer, plane, up, set->m_templateSheet), 1);
            ASSERT_EQ(projector.ProjectFace(*farther, plane, up, set->m_templateSheet), 1);
            ASSERT_NE(nearer->m_projectedBody, 0);
            ASSERT_NE(farther->m_projectedBody, 0);
            AQVList<QVFaceProjection*> holders;
            holders.Add(nearer);
            const int inside = genmill::IsSurelyInsideProjections(*farther, holders, up, 1e-5);
            // The kernel's answer: what the nearer projection leaves of the farther one.
            QVBody piece = QVBody(farther->m_projectedBody).Copy();
            QVBody cutter = QVBody(nearer->m_projectedBody).Copy();
            QVTagList pieces;
            ASSERT_TRUE(piece.SubtractIntoPieces(cutter, pieces));
            EXPECT_EQ(pieces.num_entry() == 0 ? 1 : 0, row.hidden);
            if (inside) {
                EXPECT_EQ(pieces.num_entry(), 0);
            }
            // The B-surface copy may leave undecided what the analytic solid decides, never the
            // other way round.
            if (v.nurbs) {
                EXPECT_LE(inside, row.inside);
            } else {
                EXPECT_EQ(inside, row.inside);
            }
            for (int i = 0; i < pieces.num_entry(); ++i) QVBody(pieces[i]).DeleteBody();
            if (MDLIsEntity(cutter.GetTag())) cutter.DeleteBody();
            // Nothing else is in the holder list: the projection itself is never its own holder.
            AQVList<QVFaceProjection*> self;
            self.Add(farther);
            EXPECT_EQ(genmill::IsSurelyInsideProjections(*farther, self, up, 1e-5), 0);
            delete nearer;
            delete farther;
            projector.ReleaseProjectionSet(set);
            PK_ENTITY_delete(1, &body);
        }
}

TEST(SilhouetteSteps, TheSheetImprintedNearEachProjectionIsTheSheetImprintedOnAllItsFaces) {
    struct Solid {
        const char* name;
        std::function<int()> make;
    };
    const Solid solids[] = {{"stepped block", gmtest::SteppedBlock},
                            {"block with a hole", gmtest::BlockWithHole},
                            {"tops at one depth apart from each other", gmtest::BossedPlate},
                            {"a cap over a base well inside it", gmtest::CappedStem},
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
