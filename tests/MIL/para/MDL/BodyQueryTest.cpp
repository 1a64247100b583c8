// The questions asked of a whole body: the nearest face, the extreme point, the box distance,
// measures, point containment and the body type, on a block and its faces.
#include <gtest/gtest.h>

#include <cmath>

#include "MIL/para/MDL/MILBodyFacets.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "MilFixtures.h"
#include "geometry/QVTolerance.h"
#include "pk/api/pk.h"

namespace {

// The block [0, 2] x [0, 3] x [0, 4].
QVBody Block(double dx = 2, double dy = 3, double dz = 4) {
    miltest::StartKernel();
    PK_AXIS2_sf_t frame;
    // The kernel wants the centre of the base, so half of each size moves the block's corner to
    // the origin.
    frame.location = {{dx / 2, dy / 2, 0}};
    frame.axis = {{0, 0, 1}};
    frame.ref_direction = {{1, 0, 0}};
    PK_BODY_t body = PK_ENTITY_null;
    EXPECT_EQ(PK_BODY_create_solid_block(dx, dy, dz, &frame, &body), PK_ERROR_no_errors);
    return QVBody(body);
}

// The face of the body whose outward normal is the given axis direction.
QVFace FaceFacing(const QVBody& body, const QVVector& normal) {
    // The normal has to be of unit length, and a null face comes back when no face matches.
    QVTagList faces;
    body.GetAllFaces(faces);
    for (int i = 0; i < faces.num_entry(); ++i)
        if ((QVFace(faces[i]).GetPlaneNormal() - normal).len() < 1e-9) return QVFace(faces[i]);
    return QVFace();
}

bool Near(const QVPosition& a, const QVPosition& b) { return (a - b).len() < 1e-7; }

}  // namespace

TEST(BodyQueryTest, TheNearestFaceHoldsTheNearestPointAndTiesGoToTheFirstFace) {
    const QVBody body = Block();
    QVTagList faces;
    // The order of this list matters as well: the tie case below looks up which of two faces comes
    // first in it.
    ASSERT_EQ(body.GetAllFaces(faces), 6);
    const struct {
        QVPosition position, nearest;
        QVVector normal;  // of the face expected; null: the first of the faces holding the point
    } cases[] = {
        {QVPosition(1, 1.5, 4), QVPosition(1, 1.5, 4), QVVector(0, 0, 1)},    // on the top face
        {QVPosition(1, 1.5, 9), QVPosition(1, 1.5, 4), QVVector(0, 0, 1)},    // above it
        {QVPosition(-5, 1, 2), QVPosition(0, 1, 2), QVVector(-1, 0, 0)},      // beside the block
        {QVPosition(-1, 1.5, 5), QVPosition(0, 1.5, 4), QVVector()},          // off an edge: a tie
    };
    for (const auto& c : cases) {
        QVPosition nearest;
        QVFace face;
        // The nearest point comes back twice, as the return value and through the first argument,
        // and both have to agree.
        const QVPosition answer = body.GetNearestFace(nearest, c.position, face);
        EXPECT_TRUE(Near(answer, c.nearest)) << c.position.x() << " " << c.position.z();
        EXPECT_TRUE(Near(nearest, c.nearest));
        // A null normal marks the tie: (-1, 1.5, 5) is nearest to (0, 1.5, 4), a point on the edge
        // between the top and the -x side, so both faces are equally far.
        if (c.normal.len() > 0) {
            EXPECT_EQ(face, FaceFacing(body, c.normal));
        } else {
            // The first face in kernel order of the two that meet at the edge.
            const QVFace top = FaceFacing(body, QVVector(0, 0, 1)), side = FaceFacing(body, QVVector(-1, 0, 0));
            int first = 0;
            while (first < faces.num_entry() && faces[first] != top.GetTag() && faces[first] != side.GetTag()) ++first;
            // Stops the test if neither face was found, because the next line would then read past
            // the end of the list.
            ASSERT_LT(first, faces.num_entry());
            EXPECT_EQ(face.GetTag(), faces[first]);
        }
    }
    QVFace untouched(12345);
    QVPosition nearest;
    EXPECT_TRUE(Near(QVBody().GetNearestFace(nearest, QVPosition(1, 1, 1), untouched), QVPosition(0, 0, 0)));
    // Without a body the answer is the origin and the caller's face handle is left alone, so the
    // returned point alone does not show that a face was found.
    EXPECT_EQ(untouched.GetTag(), 12345);
}

TEST(BodyQueryTest, TheBoxDistanceIsZeroInsideAndOnTheSides) {
    const QVBox box(QVPosition(0, 0, 0), QVPosition(2, 3, 4));
    // Only the axes on which the point lies outside the box count. (5, 7, 2) is 3 beyond in x, 4
    // beyond in y and within z, so 5; (1, 1, -2) is outside in z only, so 2.
    const struct {
        QVPosition p;
        double distance;
    } cases[] = {
        {QVPosition(1, 1, 1), 0.0},
        {QVPosition(2, 3, 4), 0.0},
        {QVPosition(0, 1, 2 + 0.5 * QV_RESNOR), 0.0},
        {QVPosition(-0.5 * QV_RESNOR, 1, 1), 0.0},
        {QVPosition(5, 7, 2), 5.0},
        {QVPosition(-3, -4, 2), 5.0},
        {QVPosition(1, 1, -2), 2.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(DistancePositionToBox(c.p, box), c.distance, 1e-12) << c.p.x() << " " << c.p.y() << " " << c.p.z();
}

TEST(BodyQueryTest, TheExtremePointDerivesMissingDirectionsAndKeepsTheCallers) {
    const QVBody body = Block();
    QVPosition point(7, 7, 7);
    EXPECT_EQ(body.FindExtremePoint(point, QVVector(), QVVector(), QVVector()), 0);
    // Without a first direction the call is refused and the caller's point has to stay as it was.
    EXPECT_TRUE(Near(point, QVPosition(7, 7, 7)));

    // Only the direction: the point is on the top face, whichever way the ties are broken.
    const QVVector second, third;
    // A null second or third direction asks the call to derive one. The caller's own vectors have
    // to stay null, which the length checks below confirm.
    ASSERT_EQ(body.FindExtremePoint(point, QVVector(0, 0, 1), second, third), 1);
    EXPECT_NEAR(point.z(), 4.0, 1e-9);
    EXPECT_EQ(second.len(), 0.0);
    EXPECT_EQ(third.len(), 0.0);
    // All three given: one corner.
    ASSERT_EQ(body.FindExtremePoint(point, QVVector(0, 0, 1), QVVector(1, 0, 0), QVVector(0, 1, 0)), 1);
    // The directions are applied in turn: the highest z picks the top face, the highest x its edge
    // at x = 2, and the highest y the corner at y = 3.
    EXPECT_TRUE(Near(point, QVPosition(2, 3, 4)));
    // The second alone: the third follows from it.
    ASSERT_EQ(body.FindExtremePoint(point, QVVector(0, 0, 1), QVVector(-1, 0, 0), QVVector()), 1);
    // The cross product of (0, 0, 1) and (-1, 0, 0) is (0, -1, 0), so the corner has the lowest x
    // and the lowest y.
    EXPECT_TRUE(Near(point, QVPosition(0, 0, 4)));  // the third is (0, -1, 0)

    MILBody mil(body.GetTag());
    QVVector d2, d3;
    // Unlike the QVBody call, this one writes the derived directions back. The first direction has
    // length 2, yet the derived second has to be a unit vector at right angles to it.
    ASSERT_EQ(mil.FindExtremePoint(point, QVVector(0, 0, 2), d2, d3).GetValue(), 1);
    EXPECT_NEAR(d2.len(), 1.0, 1e-12);
    EXPECT_NEAR(d2 % QVVector(0, 0, 1), 0.0, 1e-12);
    EXPECT_NEAR(d3 % d2, 0.0, 1e-12);
}

TEST(BodyQueryTest, MeasuresOfABlock) {
    const QVBody body = Block();
    double volume = 0.0;
    EXPECT_EQ(body.GetVolume(volume), 1);
    EXPECT_NEAR(volume, 24.0, 1e-6);
    // Two faces of each size: 2 * 3, 2 * 4 and 3 * 4, together 52.
    EXPECT_NEAR(body.GetSurfaceArea(), 2 * (6 + 8 + 12), 1e-6);
    EXPECT_EQ(QVBody(0).GetVolume(volume), 0);
    // The variable still held 24 from the call before, so a failed call has to reset it to 0.
    EXPECT_EQ(volume, 0.0);
    EXPECT_EQ(QVBody(0).GetSurfaceArea(), 0.0);

    const QVBody copy = body.Copy();
    // Only 0.01 taller, volume 24.06 against 24: a difference this small has to be told apart.
    const QVBody longer = Block(2, 3, 4.01);
    EXPECT_EQ(body.HasSameMassProperties(copy), 1);
    EXPECT_EQ(body.HasSameMassProperties(longer), 0);
    EXPECT_EQ(body.HasSameMassProperties(QVBody()), 0);
}

TEST(BodyQueryTest, PointsAreClassifiedAndTheirTopologyListedOnce) {
    const QVBody body = Block();
    const struct {
        QVPosition p;
        int code;
        bool topology;
    } cases[] = {
        {QVPosition(1, 1, 1), 0, false}, {QVPosition(1, 1, 9), 1, false}, {QVPosition(1, 1, 4), 2, true}};
    // One list serves all the rows because the call adds to it instead of starting afresh.
    QVTagList topology;
    for (const auto& c : cases) {
        int code = -1;
        const int before = topology.num_entry();
        ASSERT_EQ(body.ClassifyPoint(c.p, code, topology), 1);
        // 0 stands for inside, 1 for outside and 2 for on the boundary.
        EXPECT_EQ(code, c.code);
        if (c.topology) {
            // (1, 1, 4) lies within the top face and away from its edges, so just one entity is
            // added.
            EXPECT_EQ(topology.num_entry(), before + 1);
        }
    }
    const int listed = topology.num_entry();
    int code = -1;
    body.ClassifyPoint(QVPosition(1, 1, 4), code, topology);
    // The same point again finds the same entity, which must not be listed twice.
    EXPECT_EQ(topology.num_entry(), listed);
    EXPECT_EQ(QVBody(0).ClassifyPoint(QVPosition(), code, topology), 0);
}

TEST(BodyQueryTest, TypeCodesAndLookups) {
    const QVBody body = Block();
    EXPECT_EQ(body.GetTypeCode(), 4);  // a solid
    const QVBody sheet(QVBody(body).GetFirstFace().CreateSheetBody().GetTag());
    EXPECT_EQ(sheet.GetTypeCode(), 1);
    // A null body gives the same code as a solid, so 4 alone does not prove that there is a body.
    EXPECT_EQ(QVBody(0).GetTypeCode(), 4);

    const QVFace face = body.GetFirstFace();
    int identifier = 0;
    ASSERT_EQ(PK_ENTITY_ask_identifier(face.GetTag(), &identifier), PK_ERROR_no_errors);
    // The identifier is a number of its own, separate from the tag; the lookup has to lead from it
    // back to the tag. An identifier that no entity has gives 0, as the next line checks.
    EXPECT_EQ(body.FindEntityByIdent(identifier), face.GetTag());
    EXPECT_EQ(body.FindEntityByIdent(987654), 0);
    EXPECT_EQ(body.PrepareHook(), 1);
    EXPECT_EQ(body.BlocksCorePocketMapping(), 0);
    EXPECT_FALSE(body.GetFirstEdge().IsNull());
    QVTagList vertices;
    EXPECT_EQ(body.GetAllVertices(vertices), 8);
    EXPECT_NEAR(body.GetBox().high().z(), 4.0, 1e-6);
}

TEST(BodyQueryTest, FacetsComeGroupedByFace) {
    const QVBody body = Block();
    // -1 is only a switch for this loop: it picks the call with explicit tolerances, while 0 and
    // 100 are passed on as the quality.
    for (int quality : {-1, 0, 100}) {
        MILBodyFacets facets;
        const MILResult<int> made = quality < 0 ? MILBody(body.GetTag()).Facet(0.01, 0.3, facets)
                                                : MILBody(body.GetTag()).FacetAtQuality(quality, facets);
        ASSERT_EQ(made.GetValue(), 1) << quality;
        EXPECT_EQ(facets.GetBodyTag(), body.GetTag());
        ASSERT_EQ(facets.GetFaceCount(), 6);
        QVTagList faces;
        body.GetAllFaces(faces);
        for (int i = 0; i < facets.GetFaceCount(); ++i) {
            EXPECT_EQ(faces.find(facets.GetFace(i).GetFaceTag()), 1);
            // A rectangle needs at least two triangles however coarse the setting, so this lower
            // bound holds for every quality tried.
            EXPECT_GE(facets.GetFace(i).GetFacets().num_entry(), 2);
        }
    }
    MILBodyFacets none;
    EXPECT_EQ(MILBody(0).Facet(0.01, 0.3, none).GetValue(), 0);
    // A refused call has to leave the result empty, so a caller looping over the faces does
    // nothing.
    EXPECT_EQ(none.GetFaceCount(), 0);
}
