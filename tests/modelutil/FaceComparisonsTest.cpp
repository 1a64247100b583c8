// Face-against-face predicates on the prism fixtures, the B-surface twins and the nut sample.
#include <gtest/gtest.h>

#include "KernelFixtures.h"
#include "MilFixtures.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/FaceSurfaceParams.h"

// Checks the yes-or-no comparisons between two faces: same surface, same plane, touching, and the
// convexity of a shared edge. Tables of face pairs are run through the predicates, with faces
// often taken from separate bodies so that geometry and not identity decides. Near-miss pairs then
// close in on the tolerances from both sides. Null faces and pairs with nothing in common fix the
// answers for the empty cases.
TEST(FaceComparisons, SameSurfaceAndCoplanarity) {
    miltest::StartKernel();
    const miltest::Prism split = miltest::MakeSplitBlock();
    const miltest::Prism block = miltest::MakeBlockPrism();
    const miltest::Prism fillet1 = miltest::MakeFilletedBlock();
    const miltest::Prism fillet2 = miltest::MakeFilletedBlock();
    const miltest::Prism lFillet = miltest::MakeFilletedLBlock();
    const int bumpy = miltest::MakeBumpyTwin();
    struct Case {
        const char* what;
        // Coplanar is the narrower question: equal fillets, or a free-form patch with itself,
        // share a surface and still answer 0 because they are not planes.
        int a, b;
        int same, coplanar;
    } cases[] = {
        {"two halves of one split side", split.sides[0], split.sides[1], 1, 1},
        {"opposite sides of the block", block.sides[0], block.sides[2], 0, 0},
        {"the two caps", block.cap0, block.cap1, 0, 0},
        {"the same side of two blocks", block.sides[0], fillet1.sides[0], 1, 1},
        {"equal fillets of two blocks", fillet1.sides[2], fillet2.sides[2], 1, 0},
        {"fillets about different axes", fillet1.sides[2], lFillet.sides[3], 0, 0},
        {"a plane and a cylinder", block.sides[0], fillet1.sides[2], 0, 0},
        {"a free-form patch on itself", bumpy, bumpy, 1, 0},
        {"a free-form patch and a plane", bumpy, block.cap0, 0, 0},
        {"a plane and a free-form patch", block.cap0, bumpy, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AreFacesOnSameSurface(QVFace(c.a), QVFace(c.b)), c.same);
        EXPECT_EQ(AreFacesOnSameSurfaceEx(QVFace(c.a), QVFace(c.b)), c.same);
        EXPECT_EQ(AreFacesCoplanar(QVFace(c.a), QVFace(c.b)), c.coplanar);
    }
    EXPECT_EQ(AreFacesCoplanar(QVFace(), QVFace(block.cap0)), 0);

    // Sizes agree within QV_RESABS: quarter rounds about one axis (the y axis through the origin)
    // whose radii differ by less, and by more; a plane and the plane 5e-7 above it facing back.
    auto round = [](double radius) {
        using miltest::Arc;
        using miltest::Line;
        // The profile's second segment is the arc, so sides[1] is the curved face.
        return miltest::MakePrism({Line(0, 0), Arc(radius, 0, 0, 0, true), Line(0, radius)}, 4.0, true).sides[1];
    };
    const int r10 = round(10.0);
    // The third segment runs along z = 5e-7 with the material below it, so this face looks towards
    // +z while block.sides[0] at z = 0 looks towards -z. The pair still counts as one surface:
    // opposed normals do not matter here, though ArePlanesEqual below refuses a reversed plane.
    const int thin = miltest::MakePrism({miltest::Line(0, -10), miltest::Line(10, -10), miltest::Line(10, 5e-7),
                                         miltest::Line(0, 5e-7)},
                                        4.0, true)
                         .sides[2];
    // The radius rows bracket the tolerance: a difference of 0.00005 is accepted and one of 0.0002
    // refused.
    struct Tolerance {
        const char* what;
        int a, b;
        int same;
    } near[] = {
        {"radii 10 and 10.00005", r10, round(10.00005), 1},
        {"radii 10 and 10.0002", r10, round(10.0002), 0},
        {"a wall 5e-7 thin", block.sides[0], thin, 1},
    };
    for (const Tolerance& c : near) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AreFacesOnSameSurface(QVFace(c.a), QVFace(c.b)), c.same);
        EXPECT_EQ(AreFacesOnSameSurfaceEx(QVFace(c.a), QVFace(c.b)), c.same);
    }
    EXPECT_EQ(IsFaceOnSurfaceOf(QVFace(), QVFace(block.cap0)), 0);

    // Plane records: a point off the plane by less than 1e-6 is on it; a tilted normal is not.
    const QVPlaneDef p(QVPosition(0, 0, 0), QVUnitVector(0, 0, 1));
    // The shift by 3 and 4 stays within the plane and costs nothing; just the 5e-7 along the
    // normal is measured.
    EXPECT_EQ(ArePlanesEqual(p, QVPlaneDef(QVPosition(3, 4, 5e-7), QVUnitVector(0, 0, 1))), 1);
    EXPECT_EQ(ArePlanesEqual(p, QVPlaneDef(QVPosition(3, 4, 2e-6), QVUnitVector(0, 0, 1))), 0);
    EXPECT_EQ(ArePlanesEqual(p, ReversedPlane(p)), 0);
    // Both records share the same point, so the tilt of about 1e-4 radians alone causes the
    // refusal.
    EXPECT_EQ(ArePlanesEqual(p, QVPlaneDef(QVPosition(0, 0, 0), QVUnitVector(1e-4, 0, 1))), 0);
}

TEST(FaceComparisons, TouchingAndSharedEdgeConvexity) {
    miltest::StartKernel();
    const miltest::Prism block = miltest::MakeBlockPrism();
    const miltest::Prism l = miltest::MakeLBlock();
    const miltest::Prism filleted = miltest::MakeFilletedBlock();
    EXPECT_EQ(AreFacesAdjacentOrTouching(QVFace(block.cap0), QVFace(block.sides[0]), 0), 1);
    // With the last argument 1, shared vertices count as well as shared edges; opposite sides of
    // the block have neither.
    EXPECT_EQ(AreFacesAdjacentOrTouching(QVFace(block.sides[0]), QVFace(block.sides[2]), 1), 0);

    // The nut's two annuli share no edge; their vertex lists both hold only the null tag.
    mdltest::StartKernel();
    std::vector<int> planes;
    for (int f : mdltest::FacesOf(mdltest::ReceiveBody("xt/nut.x_t"))) {
        if (IsFacePlanar(MILFace(f)).GetValue() == 1) planes.push_back(f);
    }
    // Exactly two planar faces are needed before planes[0] and planes[1] may be read.
    ASSERT_EQ(planes.size(), 2u);
    EXPECT_EQ(AreFacesAdjacentOrTouching(QVFace(planes[0]), QVFace(planes[1]), 0), 0);
    EXPECT_EQ(AreFacesAdjacentOrTouching(QVFace(planes[0]), QVFace(planes[1]), 1), 1);

    struct Case {
        const char* what;
        int a, b;
        // Convexity is 1 or 0 when an edge is shared, and a smooth run into a convex fillet counts
        // as 1. Without a shared edge the output keeps the caller's value, here -1.
        int found, convex;
    } cases[] = {
        {"cap to side", block.cap0, block.sides[0], 1, 1},
        {"inner corner of the L", l.sides[2], l.sides[3], 1, 0},
        {"plane into a convex fillet", filleted.sides[1], filleted.sides[2], 1, 1},
        {"opposite sides", block.sides[0], block.sides[2], 0, -1},
    };
    for (const Case& c : cases) {
        // Set afresh for each row, so an untouched output cannot show the previous row's answer.
        int convex = -1;
        EXPECT_EQ(GetSharedEdgeConvexity(QVFace(c.a), QVFace(c.b), convex), c.found) << c.what;
        EXPECT_EQ(convex, c.convex) << c.what;
    }
}
