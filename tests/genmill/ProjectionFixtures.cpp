#include "ProjectionFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVBox.h"
#include "geometry/QVUnitVector.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"
#include "pk/api/pk_boolean.h"
#include "pk/api/pk_ops.h"
#include "pk/bridge/Bridge.h"

#include <BRepBuilderAPI_NurbsConvert.hxx>

namespace gmtest {

namespace {

PK_AXIS2_sf_t Frame(double x, double y, double z) {
    PK_AXIS2_sf_t frame{};
    frame.location = {{x, y, z}};
    frame.axis = {{0, 0, 1}};
    frame.ref_direction = {{1, 0, 0}};
    return frame;
}

int Boolean(int target, int tool, bool unite) {
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    const PK_ERROR_code_t err = unite ? PK_BODY_unite_bodies(target, 1, &tool, &n, &bodies)
                                      : PK_BODY_subtract_bodies(target, 1, &tool, &n, &bodies);
    EXPECT_EQ(err, PK_ERROR_no_errors);
    EXPECT_EQ(n, 1);
    const int result = n > 0 ? bodies[0] : 0;
    PK_MEMORY_free(bodies);
    return result;
}

}  // namespace

int Block(double x0, double y0, double z0, double x1, double y1, double z1) {
    mdltest::StartKernel();
    const PK_AXIS2_sf_t frame = Frame((x0 + x1) / 2, (y0 + y1) / 2, z0);
    PK_BODY_t body = PK_ENTITY_null;
    EXPECT_EQ(PK_BODY_create_solid_block(x1 - x0, y1 - y0, z1 - z0, &frame, &body), PK_ERROR_no_errors);
    return body;
}

int Cylinder(double x, double y, double radius, double z0, double z1) {
    mdltest::StartKernel();
    const PK_AXIS2_sf_t frame = Frame(x, y, z0);
    PK_BODY_t body = PK_ENTITY_null;
    EXPECT_EQ(PK_BODY_create_solid_cyl(radius, z1 - z0, &frame, &body), PK_ERROR_no_errors);
    return body;
}

int Unite(int target, int tool) { return Boolean(target, tool, true); }
int Subtract(int target, int tool) { return Boolean(target, tool, false); }

int NurbsCopyOf(int body) {
    namespace bridge = kivu::pk::bridge;
    bridge::ShapeMap map;
    const bridge::Status toShape = bridge::BodyToShape(kivu::pk::store::TheSession(), body, map);
    EXPECT_TRUE(toShape.ok()) << toShape.message;
    if (!toShape.ok()) return 0;
    BRepBuilderAPI_NurbsConvert convert(map.shape, Standard_True);
    if (!convert.IsDone()) return 0;
    kivu::pk::store::Tag copy = 0;
    const bridge::Status toBody =
        bridge::ShapeToBody(kivu::pk::store::TheSession(), convert.Shape(), bridge::FromShapeOptions(), copy);
    EXPECT_TRUE(toBody.ok()) << toBody.message;
    return toBody.ok() ? static_cast<int>(copy) : 0;
}

int MakeVariant(const std::function<int()>& make, const Variant& v) {
    const int body = make();
    if (!v.nurbs) return body;
    const int copy = NurbsCopyOf(body);
    PK_ENTITY_delete(1, &body);
    return copy;
}

int SteppedBlock() { return Unite(Block(0, 0, 0, 100, 60, 10), Block(0, 0, 10, 50, 60, 20)); }

int BlockWithHole() { return Subtract(Block(0, 0, 0, 40, 40, 10), Cylinder(20, 20, 5, -1, 11)); }

int BossedPlate() {
    int body = Block(0, 0, 0, 100, 40, 10);
    for (const double x : {20.0, 50.0, 80.0}) body = Unite(body, Cylinder(x, 20, 5, 10, 20));
    return body;
}

int CappedStem() {
    const int base = Block(10, 10, 0, 30, 30, 10);
    const int stem = Block(15, 15, 10, 25, 25, 20);
    return Unite(Unite(base, stem), Block(0, 0, 20, 40, 40, 25));
}

int RoundCappedStem() {
    const int base = Block(10, 10, 0, 30, 30, 10);
    const int stem = Block(15, 15, 10, 25, 25, 20);
    return Unite(Unite(base, stem), Cylinder(20, 20, 20, 20, 25));
}

int DrilledCappedStem() { return Subtract(CappedStem(), Cylinder(20, 20, 2, -1, 26)); }

int PocketWithBoss() {
    const int plate = Subtract(Block(0, 0, 0, 40, 40, 20), Block(10, 10, 10, 30, 30, 21));
    return Unite(plate, Block(18, 18, 10, 22, 22, 15));
}

int ChamferedBlock() {
    const int block = Block(0, 0, 0, 40, 20, 10);
    // A block turned 45 degrees about y, standing on the plane x + z = 45 through the edge's ends
    // (35, 10) and (40, 5), cuts the chamfer.
    PK_AXIS2_sf_t frame{};
    frame.location = {{35.0, 10.0, 10.0}};
    const double c = std::sqrt(0.5);
    frame.axis = {{c, 0.0, c}};
    frame.ref_direction = {{c, 0.0, -c}};
    PK_BODY_t cutter = PK_ENTITY_null;
    EXPECT_EQ(PK_BODY_create_solid_block(40.0, 22.0, 40.0, &frame, &cutter), PK_ERROR_no_errors);
    return Subtract(block, cutter);
}

int TeeBlock() {
    const int base = Unite(Block(0, 0, 0, 40, 20, 10), Block(15, 0, 10, 25, 20, 20));
    return Unite(base, Block(0, 0, 20, 40, 20, 25));
}

int PlaneFace(int body, double nx, double ny, double nz, double z) {
    for (int f : mdltest::FacesOf(body)) {
        const QVFace face(f);
        const QVUnitVector n = face.GetPlaneNormal();
        if (n == QVNullUnitVector) continue;
        if (std::fabs(n[0] - nx) > 1e-6 || std::fabs(n[1] - ny) > 1e-6 || std::fabs(n[2] - nz) > 1e-6) continue;
        const QVBox box = face.GetBox();
        if (box.low()[2] - 1e-6 <= z && z <= box.high()[2] + 1e-6) return f;
    }
    return 0;
}

std::vector<int> CurvedFaces(int body) {
    std::vector<int> out;
    for (int f : mdltest::FacesOf(body))
        if (GetFaceSurfaceKind(QVFace(f)) != 0) out.push_back(f);
    return out;
}

AQVList<int> AllFacesOf(int body) {
    AQVList<int> faces;
    for (int f : mdltest::FacesOf(body)) faces.Add(f);
    return faces;
}

}  // namespace gmtest
