#include "GroupingFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "KernelFixtures.h"
#include "MIL/para/MDL/MILFace.h"
#include "ProcessFixtures.h"
#include "grouping/GrouperSupport.h"
#include "pk/api/pk.h"

namespace groupingtest {

namespace {


// A block dx x dy x dz whose base centre is at (x, y, z), turned by angle about z.
PK_BODY_t TurnedBlock(double x, double y, double z, double dx, double dy, double dz, double angle) {
    PK_AXIS2_sf_t basis{};
    basis.location = {{x, y, z}};
    basis.axis = {{0, 0, 1}};
    basis.ref_direction = {{std::cos(angle), std::sin(angle), 0}};
    PK_BODY_t body = PK_ENTITY_null;
    EXPECT_EQ(PK_BODY_create_solid_block(dx, dy, dz, &basis, &body), PK_ERROR_no_errors);
    return body;
}

PK_BODY_t Cylinder(double radius, double z, double height) {
    PK_AXIS2_sf_t basis{};
    basis.location = {{0, 0, z}};
    basis.axis = {{0, 0, 1}};
    basis.ref_direction = {{1, 0, 0}};
    PK_BODY_t body = PK_ENTITY_null;
    EXPECT_EQ(PK_BODY_create_solid_cyl(radius, height, &basis, &body), PK_ERROR_no_errors);
    return body;
}

void Boolean(PK_BODY_t target, PK_BODY_t tool, int subtract) {
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    const PK_ERROR_code_t e = subtract ? PK_BODY_subtract_bodies(target, 1, &tool, &n, &bodies)
                                       : PK_BODY_intersect_bodies(target, 1, &tool, &n, &bodies);
    EXPECT_EQ(e, PK_ERROR_no_errors);
    EXPECT_EQ(n, 1);
    if (bodies) PK_MEMORY_free(bodies);
}

}  // namespace

int RectTopFace(double x0, double x1, double y0, double y1, double z) {
    mdltest::StartKernel();
    const int block = processtest::Block((x0 + x1) / 2, (y0 + y1) / 2, z - 1.0, x1 - x0, y1 - y0, 1.0);
    return processtest::FaceWithNormal(block, 0, 0, 1);
}

int RectSheet(double x0, double x1, double y0, double y1, double z) {
    return CreateFaceSheetBody(QVFace(RectTopFace(x0, x1, y0, y1, z))).GetTag();
}

AQVList<int> ListOf(const std::vector<int>& tags) {
    AQVList<int> l;
    for (int t : tags) l.Append(t);
    return l;
}

double CylinderRadius(int face) {
    QVPosition point;
    double radius = 0.0, half = 0.0;
    QVUnitVector axis;
    if (MILFace(face).GetConeParams(point, radius, half, axis).GetStatus() != MIL_OK) return -1.0;
    return radius;
}

CylinderPocket MakeCylinderPocket(int offsetWalls) {
    mdltest::StartKernel();
    const double pi = 3.14159265358979;
    CylinderPocket part;
    part.body = Cylinder(10.0, 0.0, 10.0);
    PK_BODY_t tool = 0;
    if (offsetWalls) {
        tool = TurnedBlock(15.0, 0.0, -1.0, 30.0, 4.0, 12.0, 0.0);
    } else {
        // Everything left of the ray at -20 degrees and right of the ray at +20 degrees.
        const double a = -20.0 * pi / 180.0, b = 20.0 * pi / 180.0;
        tool = TurnedBlock(-30.0 * std::sin(a), 30.0 * std::cos(a), -1.0, 60.0, 60.0, 12.0, a);
        const PK_BODY_t right = TurnedBlock(30.0 * std::sin(b), -30.0 * std::cos(b), -1.0, 60.0, 60.0, 12.0, b);
        Boolean(tool, right, 0);
    }
    Boolean(tool, Cylinder(7.0, -2.0, 14.0), 1);
    Boolean(part.body, tool, 1);
    for (int f : processtest::Faces(part.body)) {
        if (std::fabs(CylinderRadius(f) - 7.0) < 1e-6) part.floor = f;
        QVUnitVector n;
        if (groupingsupport::PlaneNormalOf(f, n) && std::fabs(n.z()) < 1e-6) part.walls.push_back(f);
    }
    return part;
}

BlockPocket MakeBlockPocket() {
    BlockPocket part;
    part.body = processtest::MakeBlock();
    Boolean(part.body, TurnedBlock(0.0, 0.0, 7.0, 4.0, 4.0, 5.0, 0.0), 1);
    for (int f : processtest::Faces(part.body)) {
        QVUnitVector n;
        if (!groupingsupport::PlaneNormalOf(f, n)) continue;
        const QVBox box = QVFace(f).GetBox();
        const double width = box.high().x() - box.low().x();
        if (n.z() > 0.5 && width < 4.5) part.floor = f;
        if (std::fabs(n.z()) < 1e-6 && box.high().z() - box.low().z() < 3.5) part.walls.push_back(f);
    }
    return part;
}

StripFloorPocket MakeStripFloorPocket() {
    const BlockPocket pocket = MakeBlockPocket();
    StripFloorPocket part;
    part.body = pocket.body;
    part.walls = pocket.walls;
    for (double x : {-0.5, 0.5}) {
        PK_LINE_sf_t sf;
        sf.basis_set.location = {{x, 0.0, 7.0}};
        sf.basis_set.axis = {{0.0, 1.0, 0.0}};
        PK_LINE_t line = 0;
        EXPECT_EQ(PK_LINE_create(&sf, &line), PK_ERROR_no_errors);
        EXPECT_EQ(PK_BODY_imprint_curve(part.body, line, {{-2.0, 2.0}}, nullptr, nullptr, nullptr, nullptr),
                  PK_ERROR_no_errors);
    }
    std::vector<std::pair<double, int>> floors;
    for (int f : processtest::Faces(part.body)) {
        QVUnitVector n;
        const QVBox box = QVFace(f).GetBox();
        if (groupingsupport::PlaneNormalOf(f, n) && n.z() > 0.5 && std::fabs(box.high().z() - 7.0) < 1e-6)
            floors.emplace_back(box.low().x() + box.high().x(), f);
    }
    std::sort(floors.begin(), floors.end());
    for (const auto& f : floors) part.strips.push_back(f.second);
    return part;
}

int TestMapper::MapFaces(const AQVList<int>& faces, int, CMfgPtrList& out, const CMfgRecognitionOptions*) {
    calls.push_back(processtest::Items(faces));
    throughFlags.push_back(-1);
    return maker ? maker(faces, out, -1) : 0;
}

int TestMapper::MapFaceList(const AQVList<int>& faces, int, CMfgPtrList& out, const CMfgRecognitionOptions*,
                            int through) {
    calls.push_back(processtest::Items(faces));
    throughFlags.push_back(through);
    return maker ? maker(faces, out, through) : 0;
}

int TestMapper::MakeFilletFeatures(const AQVList<int>&, CMfgPtrList&) { return 0; }

}  // namespace groupingtest
