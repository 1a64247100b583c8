#include "RegionFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

#include "MIL/para/MDL/QVFace.h"
#include "process/ProcessFixtures.h"
#include "pk/api/pk.h"

namespace regiontest {
namespace {

int Subtract(int target, int tool) {
    PK_BODY_boolean_o_t options;
    PK_BODY_boolean_o_m(options);
    options.function = PK_boolean_subtract_c;
    PK_boolean_r_t result{};
    EXPECT_EQ(PK_BODY_boolean_2(target, 1, &tool, &options, nullptr, &result), PK_ERROR_no_errors);
    EXPECT_EQ(result.n_bodies, 1);
    const int body = result.n_bodies > 0 ? result.bodies[0] : 0;
    PK_boolean_r_f(&result);
    return body;
}

PK_AXIS2_sf_t Basis(double x, double y, double z) {
    PK_AXIS2_sf_t basis{};
    basis.location = {x, y, z};
    basis.axis = {0.0, 0.0, 1.0};
    basis.ref_direction = {1.0, 0.0, 0.0};
    return basis;
}

}  // namespace

int CutHole(int body, double radius) {
    const PK_AXIS2_sf_t basis = Basis(0.0, 0.0, -1.0);
    PK_BODY_t tool = 0;
    EXPECT_EQ(PK_BODY_create_solid_cyl(radius, 12.0, &basis, &tool), PK_ERROR_no_errors);
    return Subtract(body, tool);
}

int MakeSphere() {
    const PK_AXIS2_sf_t basis = Basis(0.0, 0.0, 0.0);
    PK_BODY_t body = 0;
    EXPECT_EQ(PK_BODY_create_solid_sphere(3.0, &basis, &body), PK_ERROR_no_errors);
    return body;
}

int MakeLBlock() {
    const int block = processtest::MakeBlock();
    PK_BODY_t corner = processtest::Block(2.5, 2.5, -1.0, 5.0, 5.0, 12.0);
    return Subtract(block, corner);
}

int MakeBlockWithHole() { return CutHole(processtest::MakeBlock()); }

int MakeBlockWithPocket() {
    const int block = processtest::MakeBlock();
    const PK_AXIS2_sf_t basis = Basis(0.0, 0.0, 5.0);
    PK_BODY_t tool = 0;
    EXPECT_EQ(PK_BODY_create_solid_block(4.0, 4.0, 6.0, &basis, &tool), PK_ERROR_no_errors);
    return Subtract(block, tool);
}

std::vector<int> CurvedFaces(int body) {
    std::vector<int> out;
    for (int face : processtest::Faces(body)) {
        const QVUnitVector n = QVFace(face).GetPlaneNormal();
        if (n.len() < 0.5) out.push_back(face);
    }
    return out;
}

int PlaneAtHeight(int body, double nz, double z) {
    for (int face : processtest::Faces(body)) {
        const QVUnitVector n = QVFace(face).GetPlaneNormal();
        if (std::fabs(n.z() - nz) > 1e-9) continue;
        const QVBox box = QVFace(face).GetBox();
        if (std::fabs(box.low().z() - z) < 1e-6) return face;
    }
    return 0;
}

AQVList<int> CoEdgesOf(int face) {
    QVTagList coedges;
    QVFace(face).GetCoEdges(coedges);
    AQVList<int> out;
    for (int i = 0; i < coedges.num_entry(); ++i) out.Append(coedges[i]);
    return out;
}

void DeleteBody(int body) {
    PK_ENTITY_t entity = body;
    EXPECT_EQ(PK_ENTITY_delete(1, &entity), PK_ERROR_no_errors);
}

}  // namespace regiontest
