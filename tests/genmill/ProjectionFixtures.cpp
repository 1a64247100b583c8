/*
 * Builds the solid bodies used by projection tests and offers small queries on their faces. Shapes
 * come by two routes: plain blocks and cylinders are made straight in the kernel session, while
 * rounded, conical or partly turned ones are modelled in OCCT and brought over by the bridge. Both
 * routes end in an integer body tag, so their results can be mixed freely in Unite and Subtract.
 * All bodies live in one shared session, which the creating helpers start before they touch it.
 * Failures are mostly recorded as non-fatal test expectations and returned as 0, so a fixture
 * keeps running after one.
 */
#include "ProjectionFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVBox.h"
#include "geometry/QVUnitVector.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"
#include "pk/api/pk_boolean.h"
#include "pk/api/pk_ops.h"
#include "pk/bridge/Bridge.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Vec.hxx>

namespace gmtest {

namespace {

PK_AXIS2_sf_t Frame(double x, double y, double z) {
    PK_AXIS2_sf_t frame{};
    frame.location = {{x, y, z}};
    frame.axis = {{0, 0, 1}};
    frame.ref_direction = {{1, 0, 0}};
    return frame;
}

// Callers must go on with the returned tag, not with target or tool. One resulting body is
// expected: with none the result is 0, and with several the test fails but the first is still
// returned.
int Boolean(int target, int tool, bool unite) {
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    const PK_ERROR_code_t err = unite ? PK_BODY_unite_bodies(target, 1, &tool, &n, &bodies)
                                      : PK_BODY_subtract_bodies(target, 1, &tool, &n, &bodies);
    EXPECT_EQ(err, PK_ERROR_no_errors);
    EXPECT_EQ(n, 1);
    // The tag is read before the array is freed, since the kernel allocated that array and it is
    // gone after the next line.
    const int result = n > 0 ? bodies[0] : 0;
    PK_MEMORY_free(bodies);
    return result;
}

// The OCCT shape as a body of the session.
int FromShape(const TopoDS_Shape& shape) {
    // The session has to be running before TheSession is used below. A null shape, which is how a
    // failed cut or fillet arrives here, gives 0 without a further expectation.
    mdltest::StartKernel();
    namespace bridge = kivu::pk::bridge;
    if (shape.IsNull()) return 0;
    kivu::pk::store::Tag body = 0;
    const bridge::Status st = bridge::ShapeToBody(kivu::pk::store::TheSession(), shape, bridge::FromShapeOptions(), body);
    EXPECT_TRUE(st.ok()) << st.message;
    return st.ok() ? static_cast<int>(body) : 0;
}

// The shape with its edges for which `pick` holds (given the edge's middle) rounded by the radius.
TopoDS_Shape Rounded(const TopoDS_Shape& shape, double radius, const std::function<bool(const gp_Pnt&)>& pick) {
    BRepFilletAPI_MakeFillet fillet(shape);
    TopTools_IndexedMapOfShape edges;
    // The map holds an edge shared by two faces once, so no edge is added to the fillet twice. Its
    // indices start at 1.
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    for (int i = 1; i <= edges.Extent(); ++i) {
        const TopoDS_Edge& edge = TopoDS::Edge(edges(i));
        double first = 0.0, last = 0.0;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
        // Degenerate edges, such as a cone's apex, have no 3D curve and are skipped. The middle is
        // taken in the curve's parameter: for a full circle it is the point opposite the seam.
        if (!curve.IsNull() && pick(curve->Value(0.5 * (first + last)))) fillet.Add(radius, edge);
    }
    fillet.Build();
    EXPECT_TRUE(fillet.IsDone());
    return fillet.IsDone() ? fillet.Shape() : TopoDS_Shape();
}

// Gives a null shape when the cut fails, which FromShape turns into 0.
TopoDS_Shape Subtracted(const TopoDS_Shape& a, const TopoDS_Shape& b) {
    BRepAlgoAPI_Cut cut(a, b);
    return cut.IsDone() ? cut.Shape() : TopoDS_Shape();
}

}  // namespace

int RimRoundedHoleBlock() {
    const TopoDS_Shape holed = Subtracted(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 40, 40, 10).Shape(),
                                   BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 20, -1), gp::DZ()), 5, 12).Shape());
    // The rim: the hole's circle on the top face.
    return FromShape(Rounded(holed, 1.0, [](const gp_Pnt& m) {
        // The circle's middle is (15, 20, 10), at distance 5 from the axis. The bottom circle
        // fails the height test, and the outer top edges have their middles 20 away.
        return std::fabs(m.Z() - 10) < 1e-7 && std::fabs(std::hypot(m.X() - 20, m.Y() - 20) - 5) < 1e-7;
    }));
}

// The hole has radius 3. The cone widens from 3 at z = 7 to 7 at z = 11, so it meets the top at z
// = 10 with radius 6.
int CountersunkBlock() {
    TopoDS_Shape body = Subtracted(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 40, 40, 10).Shape(),
                            BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 20, -1), gp::DZ()), 3, 12).Shape());
    // The cone runs on above the top so that it cuts the rim cleanly.
    body = Subtracted(body, BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(20, 20, 7), gp::DZ()), 3, 7, 4).Shape());
    return FromShape(body);
}

int FloorFilletedPocketBlock() {
    const TopoDS_Shape pocketed = Subtracted(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 60, 40, 20).Shape(),
                                      BRepPrimAPI_MakeBox(gp_Pnt(10, 10, 10), 40, 20, 11).Shape());
    return FromShape(Rounded(pocketed, 2.0, [](const gp_Pnt& m) {
        // Picks a single floor edge, the one along y = 10 with its middle at (30, 10, 10). The
        // other three floor edges stay sharp.
        return std::fabs(m.Z() - 10) < 1e-7 && std::fabs(m.Y() - 10) < 1e-7 && m.X() > 10 && m.X() < 50;
    }));
}

// SideBarBlock with every length times s.
static int ScaledSideBarBlock(double s) {
    // The bar's axis lies in the block's top plane, so only its upper half shows. With s = 1 it
    // runs from x = 5 to 35 and rises to z = 15.
    const TopoDS_Shape bar =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5 * s, 20 * s, 10 * s), gp::DX()), 5 * s, 30 * s).Shape();
    return Unite(FromShape(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 40 * s, 40 * s, 10 * s).Shape()), FromShape(bar));
}

int SideBarBlock() { return ScaledSideBarBlock(1.0); }

int SmallSideBarBlock() { return ScaledSideBarBlock(0.001); }

int WalledSideBarBlock(bool notched) {
    // The cutter leaves a floor 10 thick and a wall from y = 0 to 5 that reaches z = 20. It
    // overshoots the block by 1 at both x ends, at the back and at the top, so no cutter face
    // coincides with a block face there.
    TopoDS_Shape walled = Subtracted(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 40, 40, 20).Shape(),
                                     BRepPrimAPI_MakeBox(gp_Pnt(-1, 5, 10), 42, 36, 11).Shape());
    // The notch lowers the wall to z = 12 between x = 2 and 38, leaving a post 2 wide at each end.
    if (notched) walled = Subtracted(walled, BRepPrimAPI_MakeBox(gp_Pnt(2, -1, 12), 36, 7, 9).Shape());
    // The bar is cut flat along its side away from the wall, so that the end arcs of its round face
    // are not halves turning at its top: seen against y their middles lie inside the outline's ends,
    // not at the corners where its top, which no model edge lies behind, begins and ends.
    const TopoDS_Shape bar = Subtracted(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 20, 10), gp::DX()), 5, 30).Shape(),
                                        BRepPrimAPI_MakeBox(gp_Pnt(0, 24, 0), 50, 10, 30).Shape());
    return Unite(FromShape(walled), FromShape(bar));
}

// A frame with a 20 by 20 opening right through it. The bar's ends are flush with the frame at x =
// 0 and 40, so it is free only between x = 10 and 30.
int WindowBarBlock() {
    const TopoDS_Shape framed = Subtracted(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 40, 40, 20).Shape(),
                                           BRepPrimAPI_MakeBox(gp_Pnt(10, 10, -1), 20, 20, 22).Shape());
    const TopoDS_Shape bar = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 20, 10), gp::DX()), 3, 40).Shape();
    return Unite(FromShape(framed), FromShape(bar));
}

// The axis leans 60 degrees from z towards -y, so the far end's centre lies near (0, -8.66, 5).
int TiltedCylinder() {
    const double a = M_PI / 3.0;
    return FromShape(BRepPrimAPI_MakeCylinder(gp_Ax2(gp::Origin(), gp_Dir(0, -std::sin(a), std::cos(a))), 3, 10).Shape());
}

int Block(double x0, double y0, double z0, double x1, double y1, double z1) {
    mdltest::StartKernel();
    // The kernel places a block by the centre of its base, hence the middle in x and y but the
    // lower value in z. For SteppedBlock's first block that is (50, 30, 0). Each upper bound must
    // exceed its lower one.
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

// The axis is x: r1 is the radius at x = 0 and r2 the one at x = length.
int LyingCone(double r1, double r2, double length) {
    return FromShape(BRepPrimAPI_MakeCone(gp_Ax2(gp::Origin(), gp::DX()), r1, r2, length).Shape());
}

int SteppedShaft() {
    // The two halves of each step, on either side of the plane at 30 degrees about z, united.
    const gp_Dir split(std::cos(M_PI / 6), std::sin(M_PI / 6), 0);
    // Zero marks that nothing is built yet. The lower step is finished before the upper one
    // starts, so each new half touches the shaft so far.
    int shaft = 0;
    for (const auto& [z, radius] : {std::pair<double, double>{0.0, 10.0}, {20.0, 5.0}})
        for (const double turn : {0.0, M_PI}) {
            // Each half sweeps 180 degrees from this direction: the first covers 30 to 210
            // degrees, the second the rest.
            const gp_Dir from = split.Rotated(gp::OZ(), turn);
            const int half =
                FromShape(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, z), gp::DZ(), from), radius, 20, M_PI).Shape());
            shaft = shaft == 0 ? half : Unite(shaft, half);
        }
    return shaft;
}

// Angles are in radians, counterclockwise about z from the x axis. The wedge stands from z = 0 to
// 5, as PolygonSector's does.
int Sector(double x, double y, double radius, double from, double sweep) {
    const gp_Ax2 frame(gp_Pnt(x, y, 0), gp_Dir(0, 0, 1), gp_Dir(std::cos(from), std::sin(from), 0));
    return FromShape(BRepPrimAPI_MakeCylinder(frame, radius, 5.0, sweep).Shape());
}

int PolygonSector(double x, double y, double radius, double from, double sweep, int chords, int outside) {
    // Corners on the circle, or (outside) on the circle through the chords' ends of a polygon whose
    // chords touch the circle at their middles.
    const double step = sweep / chords;
    // With radius 10, sweep 120 degrees and 2 chords the step is 60 degrees, so outside corners
    // lie at 10 / cos 30 = 11.547. The step must stay below 180 degrees, where the cosine reaches
    // zero.
    const double reach = outside ? radius / std::cos(0.5 * step) : radius;
    BRepBuilderAPI_MakePolygon polygon;
    polygon.Add(gp_Pnt(x, y, 0));
    // One more corner than chords, as both ends of the sweep count. The centre was added first, so
    // closing the polygon draws the last straight side back to it.
    for (int k = 0; k <= chords; ++k) {
        const double angle = from + k * step;
        polygon.Add(gp_Pnt(x + reach * std::cos(angle), y + reach * std::sin(angle), 0));
    }
    polygon.Close();
    const BRepBuilderAPI_MakeFace face(polygon.Wire(), Standard_True);
    return FromShape(BRepPrimAPI_MakePrism(face.Face(), gp_Vec(0, 0, 5)).Shape());
}

int Unite(int target, int tool) { return Boolean(target, tool, true); }
int Subtract(int target, int tool) { return Boolean(target, tool, false); }

// Copies a body by way of OCCT with its geometry converted to NURBS. The source body is left in
// the session, and the result is 0 if any stage fails.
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
    // Only the copy is handed on, so the source is deleted here; its tag must not be used
    // afterwards, even if the copy failed and is 0.
    PK_ENTITY_delete(1, &body);
    return copy;
}

int SteppedBlock() { return Unite(Block(0, 0, 0, 100, 60, 10), Block(0, 0, 10, 50, 60, 20)); }

int BlockWithHole() { return Subtract(Block(0, 0, 0, 40, 40, 10), Cylinder(20, 20, 5, -1, 11)); }

// Holes sit on a 20 pitch, each a through hole of radius 3 with a wider recess of radius 6 from z
// = 4 to the top. With side 2 the plate is 40 by 40, the centres lie at 10 and 30, and eight cuts
// are made.
int PerforatedPlate(int side) {
    int body = Block(0, 0, 0, 20.0 * side, 20.0 * side, 6);
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            const double x = 20.0 * i + 10.0, y = 20.0 * j + 10.0;
            body = Subtract(body, Cylinder(x, y, 6, 4, 7));
            body = Subtract(body, Cylinder(x, y, 3, -1, 7));
        }
    return body;
}

int KnurledRing(int grooves) {
    mdltest::StartKernel();
    // A frame whose axis is x, with its reference direction turned by the angle from y towards z.
    const auto alongX = [](double x, double y, double z, double angle) {
        PK_AXIS2_sf_t frame{};
        frame.location = {{x, y, z}};
        frame.axis = {{1, 0, 0}};
        frame.ref_direction = {{0, std::cos(angle), std::sin(angle)}};
        return frame;
    };
    PK_BODY_t ring = PK_ENTITY_null, bore = PK_ENTITY_null;
    PK_AXIS2_sf_t frame = alongX(0, 0, 0, 0);
    EXPECT_EQ(PK_BODY_create_solid_cyl(10.0, 24.0, &frame, &ring), PK_ERROR_no_errors);
    frame = alongX(-1, 0, 0, 0);
    EXPECT_EQ(PK_BODY_create_solid_cyl(4.0, 26.0, &frame, &bore), PK_ERROR_no_errors);
    int body = Subtract(ring, bore);
    // The groove's square has a diagonal of half the pitch, so about as much rim remains between
    // grooves as is cut. With 20 grooves the pitch is 3.142, the diagonal 1.571 and the side
    // 1.111.
    const double side = 0.5 * (2.0 * M_PI * 10.0 / grooves) / std::sqrt(2.0);
    for (int i = 0; i < grooves; ++i) {
        const double a = 2.0 * M_PI * i / grooves;
        // The square is centred on the outer surface, and the extra 45 degrees point a diagonal
        // along the radius, so the cut is a V half a diagonal deep. Starting at x = -1 with length
        // 26 clears both ends of the ring.
        frame = alongX(-1, 10.0 * std::cos(a), 10.0 * std::sin(a), a + M_PI / 4);
        PK_BODY_t groove = PK_ENTITY_null;
        EXPECT_EQ(PK_BODY_create_solid_block(side, side, 26.0, &frame, &groove), PK_ERROR_no_errors);
        body = Subtract(body, groove);
    }
    return body;
}

int BossedPlate() {
    int body = Block(0, 0, 0, 100, 40, 10);
    for (const double x : {20.0, 50.0, 80.0}) body = Unite(body, Cylinder(x, 20, 5, 10, 20));
    return body;
}

int CappedStem() {
    const int base = Block(10, 10, 0, 30, 30, 10);
    const int stem = Block(15, 15, 10, 25, 25, 20);
    // The stem goes on first because base and cap do not touch; it links z = 10 to z = 20. The cap
    // overhangs the stem by 15 on every side and hides the base from above.
    return Unite(Unite(base, stem), Block(0, 0, 20, 40, 40, 25));
}

int RoundCappedStem() {
    const int base = Block(10, 10, 0, 30, 30, 10);
    const int stem = Block(15, 15, 10, 25, 25, 20);
    return Unite(Unite(base, stem), Cylinder(20, 20, 20, 20, 25));
}

// The gap is centred on x = 20, over a stem from x = 15 to 25, so it must stay below 10 for both
// caps to rest on it. With gap 2 the caps end at 19 and begin at 21. Their tops differ, at 25 and
// 26.
int TwoCapsOnStem(double gap) {
    const int base = Block(5, 5, 0, 35, 35, 10);
    const int stem = Block(15, 15, 10, 25, 25, 20);
    const int withFirst = Unite(Unite(base, stem), Block(0, 0, 20, 20 - gap / 2, 40, 25));
    return Unite(withFirst, Block(20 + gap / 2, 0, 20, 40, 40, 26));
}

int DrilledCappedStem() { return Subtract(CappedStem(), Cylinder(20, 20, 2, -1, 26)); }

int NearlyLevelBlocksWithBoss(double rise) {
    // The tops lie at 0.01 and 0.01 + rise. The second block also starts 0.01 further in y, so the
    // outline has a step where they meet at x = 0.05.
    const int blocks = Unite(Block(0, 0, 0, 0.05, 0.06, 0.01), Block(0.05, 0.01, 0, 0.1, 0.06, 0.01 + rise));
    return Unite(blocks, Cylinder(0.03, 0.03, 0.01, 0.01, 0.03));
}

// The boss stands on the pocket floor at z = 10 and stops at 15, below the plate's top at 20.
int PocketWithBoss() {
    const int plate = Subtract(Block(0, 0, 0, 40, 40, 20), Block(10, 10, 10, 30, 30, 21));
    return Unite(plate, Block(18, 18, 10, 22, 22, 15));
}

int UndercutHoleBlock() {
    // This cut leaves a closed void inside the block. The narrower hole then opens it from above,
    // starting at z = 11 to overlap the void by 1, and leaves a ledge of 5 all round.
    const int cavity = Subtract(Block(0, 0, 0, 40, 40, 20), Cylinder(20, 20, 10, 5, 12));
    return Subtract(cavity, Cylinder(20, 20, 5, 11, 21));
}

int SlitCavityBlock(double width) {
    const int cavity = Subtract(Block(0, 0, 0, 40, 40, 20), Block(10, 10, 5, 30, 30, 12));
    // The slit is centred on x = 20 and opens the closed cavity to the top: width 2 gives x from
    // 19 to 21. It overlaps the cavity between z = 11 and 12.
    return Subtract(cavity, Block(20 - 0.5 * width, 15, 11, 20 + 0.5 * width, 25, 21));
}

int ChamferedBlock() {
    const int block = Block(0, 0, 0, 40, 20, 10);
    // A block turned 45 degrees about y, standing on the plane x + z = 45 through the edge's ends
    // (35, 10) and (40, 5), cuts the chamfer.
    PK_AXIS2_sf_t frame{};
    frame.location = {{35.0, 10.0, 10.0}};
    const double c = std::sqrt(0.5);
    // The axis points out of the block, so the cutter takes only what lies beyond the plane. Its
    // reference direction runs down the slope at right angles to it, and the width of 22 passes
    // both y sides by 1.
    frame.axis = {{c, 0.0, c}};
    frame.ref_direction = {{c, 0.0, -c}};
    PK_BODY_t cutter = PK_ENTITY_null;
    EXPECT_EQ(PK_BODY_create_solid_block(40.0, 22.0, 40.0, &frame, &cutter), PK_ERROR_no_errors);
    return Subtract(block, cutter);
}

// All three blocks share the full depth from y = 0 to 20, so the web's ends are flush with the
// flanges, which overhang it only in x.
int TeeBlock() {
    const int base = Unite(Block(0, 0, 0, 40, 20, 10), Block(15, 0, 10, 25, 20, 20));
    return Unite(base, Block(0, 0, 20, 40, 20, 25));
}

// Returns the first planar face whose normal matches to 1e-6 in each component and whose box spans
// height z, or 0 if there is none. On SteppedBlock, (0, 0, 1) with z = 10 passes over the higher
// top at 20. For upright faces z may be any height within the face, and if several match, the
// order of FacesOf decides.
int PlaneFace(int body, double nx, double ny, double nz, double z) {
    for (int f : mdltest::FacesOf(body)) {
        const QVFace face(f);
        const QVUnitVector n = face.GetPlaneNormal();
        // A null normal means the face is not a plane.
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

// Sums every face, so the walls of holes and inner cavities count as well as the outside.
double AreaOf(int body) {
    double area = 0.0;
    for (int f : mdltest::FacesOf(body)) area += QVFace(f).GetArea();
    return area;
}

AQVList<int> AllFacesOf(int body) {
    AQVList<int> faces;
    for (int f : mdltest::FacesOf(body)) faces.Add(f);
    return faces;
}

}  // namespace gmtest
