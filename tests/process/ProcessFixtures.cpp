/*
 * Makes small solids for the process tests and converts between tag lists and standard vectors.
 * Each of the three body builders starts the kernel before its first kernel call, so a test needs
 * no start of its own ahead of them. Bodies and faces travel as plain integer tags, and nothing
 * here deletes a body.
 */
#include "ProcessFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVFace.h"
#include "pk/api/pk.h"

namespace processtest {

int Block(double x, double y, double z, double dx, double dy, double dz) {
    mdltest::StartKernel();
    PK_AXIS2_sf_t frame{};
    frame.location = {{x, y, z}};
    frame.axis = {{0, 0, 1}};
    frame.ref_direction = {{1, 0, 0}};
    PK_BODY_t body = PK_ENTITY_null;
    // ASSERT_EQ leaves the function with a bare return, which a function returning a tag cannot
    // have, so a failure is only recorded here and the caller still gets a tag.
    EXPECT_EQ(PK_BODY_create_solid_block(dx, dy, dz, &frame, &body), PK_ERROR_no_errors);
    return body;
}

int MakeBlock() {
    mdltest::StartKernel();
    PK_AXIS2_sf_t basis{};
    basis.location = {0.0, 0.0, 0.0};
    basis.axis = {0.0, 0.0, 1.0};
    basis.ref_direction = {1.0, 0.0, 0.0};
    PK_BODY_t body = 0;
    EXPECT_EQ(PK_BODY_create_solid_block(10.0, 10.0, 10.0, &basis, &body), PK_ERROR_no_errors);
    return body;
}

int MakeCylinder() {
    mdltest::StartKernel();
    PK_AXIS2_sf_t basis{};
    basis.location = {0.0, 0.0, 0.0};
    basis.axis = {0.0, 0.0, 1.0};
    basis.ref_direction = {1.0, 0.0, 0.0};
    PK_BODY_t body = 0;
    EXPECT_EQ(PK_BODY_create_solid_cyl(5.0, 10.0, &basis, &body), PK_ERROR_no_errors);
    return body;
}

void SplitCylinderSide(int body) {
    // The side face already runs from its seam at x = +5 round to it; one line opposite the seam
    // cuts it in two.
    {
        PK_LINE_sf_t sf;
        sf.basis_set.location = {{-5.0, 0.0, 0.0}};
        sf.basis_set.axis = {{0.0, 0.0, 1.0}};
        PK_LINE_t line = 0;
        ASSERT_EQ(PK_LINE_create(&sf, &line), PK_ERROR_no_errors);
        // The line starts at z = 0 and runs up z, so the interval 0 to 10 spans the whole height
        // of the cylinder from MakeCylinder and the cut reaches both of its end edges.
        ASSERT_EQ(PK_BODY_imprint_curve(body, line, {{0.0, 10.0}}, nullptr, nullptr, nullptr, nullptr),
                  PK_ERROR_no_errors);
    }
}

std::vector<int> Faces(int body) { return mdltest::FacesOf(body); }

int FaceWithNormal(int body, double x, double y, double z) {
    for (int face : Faces(body)) {
        const QVUnitVector n = QVFace(face).GetPlaneNormal();
        // The sign counts: on a block, (0, 0, 1) finds the top and not the base. The first match
        // in face order wins, and 0 means that no face matched.
        if (std::fabs(n.x() - x) < 1e-9 && std::fabs(n.y() - y) < 1e-9 && std::fabs(n.z() - z) < 1e-9) return face;
    }
    return 0;
}

AQVList<int> List(std::initializer_list<int> tags) {
    AQVList<int> list;
    for (int t : tags) list.Append(t);
    return list;
}

std::vector<int> Items(const AQVList<int>& list) {
    std::vector<int> out;
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(list[i]);
    return out;
}

}  // namespace processtest
