#include "ConfirmFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVBox.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"
#include "pk/api/pk_ops.h"
#include "pk/bridge/Bridge.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>

namespace cftest {

namespace {

int FromShape(const TopoDS_Shape& shape) {
    mdltest::StartKernel();
    namespace bridge = kivu::pk::bridge;
    if (shape.IsNull()) return 0;
    kivu::pk::store::Tag body = 0;
    const bridge::Status st = bridge::ShapeToBody(kivu::pk::store::TheSession(), shape, bridge::FromShapeOptions(), body);
    EXPECT_TRUE(st.ok()) << st.message;
    return st.ok() ? static_cast<int>(body) : 0;
}

TopoDS_Shape Block() { return BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 40, 40, 20).Shape(); }

int Cut(const TopoDS_Shape& tool) {
    BRepAlgoAPI_Cut cut(Block(), tool);
    EXPECT_TRUE(cut.IsDone());
    return cut.IsDone() ? FromShape(cut.Shape()) : 0;
}

TopoDS_Shape Box(double x0, double y0, double z0, double x1, double y1, double z1) {
    return BRepPrimAPI_MakeBox(gp_Pnt(x0, y0, z0), gp_Pnt(x1, y1, z1)).Shape();
}

TopoDS_Shape Rod(double z0, double z1, double radius = 5) {
    return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 20, z0), gp::DZ()), radius, z1 - z0).Shape();
}

// A prism along y from y = -1 to 41 over the polygon given by its (x, z) corners.
TopoDS_Shape ProfileAlongY(const std::vector<std::pair<double, double>>& xz) {
    BRepBuilderAPI_MakePolygon polygon;
    for (const auto& [x, z] : xz) polygon.Add(gp_Pnt(x, -1, z));
    polygon.Close();
    const TopoDS_Face profile = BRepBuilderAPI_MakeFace(polygon.Wire(), true).Face();
    return BRepPrimAPI_MakePrism(profile, gp_Vec(0, 42, 0)).Shape();
}

// A ring of radii r0 < r1 about the vertical axis through (x, y), from z0 to z1.
TopoDS_Shape Ring(double x, double y, double r0, double r1, double z0, double z1) {
    const gp_Ax2 axis(gp_Pnt(x, y, z0), gp::DZ());
    BRepAlgoAPI_Cut ring(BRepPrimAPI_MakeCylinder(axis, r1, z1 - z0).Shape(),
                         BRepPrimAPI_MakeCylinder(axis, r0, z1 - z0).Shape());
    return ring.Shape();
}

}  // namespace

int BlindPocket() { return Cut(Box(10, 10, 10, 30, 30, 21)); }
int SteppedPocket() {
    BRepAlgoAPI_Cut step(Block(), Box(-1, 20, 15, 41, 41, 21));
    BRepAlgoAPI_Cut pocket(step.Shape(), Box(10, 10, 10, 30, 30, 21));
    return pocket.IsDone() ? FromShape(pocket.Shape()) : 0;
}
int BlindSlot() { return Cut(Box(15, -1, 10, 25, 30, 21)); }
int CornerSlot() { return Cut(Box(-1, -1, 10, 15, 15, 21)); }
int ThroughSlot() { return Cut(Box(15, -1, 10, 25, 41, 21)); }
int RoundGroove() {
    return Cut(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, -1, 20), gp::DY()), 5, 42).Shape());
}
int TSlot() {
    return Cut(ProfileAlongY({{17, 21}, {17, 14}, {12, 14}, {12, 8}, {28, 8}, {28, 14}, {23, 14}, {23, 21}}));
}
int DovetailSlot() { return Cut(ProfileAlongY({{15, 21}, {12, 10}, {28, 10}, {25, 21}})); }
int AngledSlot() {
    gp_Trsf turn;
    turn.SetRotation(gp_Ax1(gp_Pnt(20, 20, 0), gp::DZ()), 30.0 * M_PI / 180.0);
    return Cut(BRepBuilderAPI_Transform(Box(15, -20, 10, 25, 60, 21), turn, true).Shape());
}
int ShaftEndGroove() {
    const TopoDS_Shape shaft = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 20, 0), gp::DZ()), 20, 40).Shape();
    BRepAlgoAPI_Cut groove(shaft, Ring(20, 20, 8, 12, 35, 41));
    return groove.IsDone() ? FromShape(groove.Shape()) : 0;
}
int PlateRingGroove() { return Cut(Ring(20, 20, 10, 14, 15, 21)); }
int ArcSlot(double bottom) {
    const gp_Ax2 axis(gp_Pnt(20, 20, bottom), gp::DZ());
    const double turn = 120.0 * M_PI / 180.0;
    BRepAlgoAPI_Cut sector(BRepPrimAPI_MakeCylinder(axis, 14, 21 - bottom, turn).Shape(),
                           BRepPrimAPI_MakeCylinder(axis, 10, 21 - bottom, turn).Shape());
    return Cut(sector.Shape());
}
int ThroughSquareHole() { return Cut(Box(10, 10, -1, 30, 30, 21)); }
int TwoSquareHoles() {
    BRepAlgoAPI_Cut first(Block(), Box(5, 10, -1, 15, 30, 21));
    BRepAlgoAPI_Cut second(first.Shape(), Box(25, 10, -1, 35, 30, 21));
    return second.IsDone() ? FromShape(second.Shape()) : 0;
}
int Counterbore() {
    BRepAlgoAPI_Cut hole(Block(), Rod(-1, 21, 3));
    BRepAlgoAPI_Cut bore(hole.Shape(), Rod(15, 21));
    return bore.IsDone() ? FromShape(bore.Shape()) : 0;
}
int ThroughRoundHole() { return Cut(Rod(-1, 21)); }
int BlindRoundHole() { return Cut(Rod(10, 21)); }

int Ball() { return FromShape(BRepPrimAPI_MakeSphere(5).Shape()); }

int MakeVariant(const std::function<int()>& make, const Variant& v) {
    const int body = make();
    if (!v.nurbs || !body) return body;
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
    PK_ENTITY_delete(1, &body);
    return toBody.ok() ? static_cast<int>(copy) : 0;
}

int PocketPlate(int blind, bool through, double mm) {
    const double cellX = 30, cellY = 20, thick = 6, depth = 3;
    const int cells = blind + (through ? 1 : 0);
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), cells * cellX * mm, cellY * mm, thick * mm).Shape();
    for (int k = 0; k < cells; ++k) {
        const double x0 = k * cellX + 5, bottom = k < blind ? thick - depth : -1;
        BRepAlgoAPI_Cut cut(plate, Box(x0 * mm, 4 * mm, bottom * mm, (x0 + 20) * mm, 16 * mm, (thick + 1) * mm));
        if (!cut.IsDone()) return 0;
        plate = cut.Shape();
    }
    return FromShape(plate);
}

int FaceNear(int body, double x, double y, double z) {
    int n = 0;
    PK_FACE_t* faces = nullptr;
    PK_BODY_ask_faces(body, &n, &faces);
    int best = 0;
    double bestDistance = std::numeric_limits<double>::max();
    for (int i = 0; i < n; ++i) {
        const QVBox box = QVFace(faces[i]).GetBox();
        const QVPosition c = box.mid();
        const double d = std::hypot(c.x() - x, c.y() - y, c.z() - z);
        if (d < bestDistance) {
            bestDistance = d;
            best = faces[i];
        }
    }
    PK_MEMORY_free(faces);
    return best;
}

double VolumeOf(int body) {
    PK_TOPOL_eval_mass_props_o_t options;
    PK_TOPOL_eval_mass_props_o_m(options);
    double amount = 0.0;
    PK_TOPOL_eval_mass_props(1, &body, 0.99, &options, &amount, nullptr, nullptr, nullptr, nullptr);
    return amount;
}

double PreciseVolumeOf(int body) {
    namespace bridge = kivu::pk::bridge;
    bridge::ShapeMap map;
    if (!bridge::BodyToShape(kivu::pk::store::TheSession(), body, map).ok()) return 0.0;
    GProp_GProps props;
    BRepGProp::VolumeProperties(map.shape, props, 1e-13);
    return props.Mass();
}

}  // namespace cftest

namespace cftest {

int Faults(int body) {
    int n = -1;
    PK_check_fault_t* faults = nullptr;
    EXPECT_EQ(PK_BODY_check(body, nullptr, &n, &faults), PK_ERROR_no_errors);
    PK_MEMORY_free(faults);
    return n;
}

}  // namespace cftest
