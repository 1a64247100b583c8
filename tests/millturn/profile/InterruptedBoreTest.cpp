// Turned bushings whose bore is broken by faces that are no faces of revolution: a hex socket over a
// stretch, or a thread groove inside the bore, run out through one chamfered entry or through both.
// The half-plane section leaves the bore open or cut into pieces. The run from the outer face, and
// from the bore, gives the turned body: the bushing with its bore whole (the socket and the thread are
// the non-turned features); every result face maps to a face of the part or is listed as new (the
// face across the socket's gap). Several sizes; the sockets also as B-surface copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <gp_Ax3.hxx>
#include <gp_Lin2d.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <gp_Vec.hxx>

#include "KernelFixtures.h"
#include "MillTurnTestSupport.h"
#include "TurnedFixtures.h"
#include "millturn/profile/MillTurnRuns.h"
#include "millturn/profile/TurnedFaceTests.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/bridge/Bridge.h"
#include "pk/store/Store.h"
#include "turning/geometry/TurnAxisGeometry.h"

namespace interrupted_bore {

// What breaks the bore: a hex socket, or a thread groove.
enum class Break { Socket, Thread };

struct Bushing {
    std::string name;
    double outer;   // outer radius
    double length;  // along Z, from 0
    double bore;    // bore radius
    Break kind;
    double size;    // the socket's circumradius, or the thread's depth
    double pitch;   // the thread's pitch
    double from;    // the axial stretch of the break
    double to;
    double chamfer = 0.0;  // the 45-degree chamfer at both entries of the bore
};

const std::vector<Bushing>& Bushings() {
    static const std::vector<Bushing> all = {
        {"Socket", 10.0, 30.0, 4.0, Break::Socket, 6.0, 0.0, 8.0, 22.0},
        {"FlatSocket", 25.0, 12.0, 8.0, Break::Socket, 12.0, 0.0, 3.0, 9.0},
        {"SlenderSocket", 3.0, 40.0, 1.0, Break::Socket, 1.6, 0.0, 5.0, 35.0},
        {"ThreadInside", 10.0, 30.0, 4.0, Break::Thread, 0.6, 1.5, 8.0, 22.0},
        {"ThreadOutAtOneEnd", 11.0, 22.0, 3.25, Break::Thread, 0.5, 2.0, -2.0, 15.0, 0.75},
        {"ThreadThrough", 11.0, 22.0, 3.25, Break::Thread, 0.5, 2.0, -1.7, 23.3, 0.75},
        {"FineThreadThrough", 6.0, 10.0, 2.5, Break::Thread, 0.25, 0.75, -0.65, 10.55, 0.4},
    };
    return all;
}

int BushingBody(const TopoDS_Shape& shape) {
    mdltest::StartKernel();
    namespace bridge = kivu::pk::bridge;
    kivu::pk::store::Tag body = 0;
    const bridge::Status status =
        bridge::ShapeToBody(kivu::pk::store::TheSession(), shape, bridge::FromShapeOptions(), body);
    EXPECT_TRUE(status.ok()) << status.message;
    return status.ok() ? static_cast<int>(body) : 0;
}

// A thread groove cut into the bore: a triangle of the given depth swept along a helix of the given
// pitch on the bore from z0 to z1 (the sweep starts below z0 so that the groove runs out at z0's end).
TopoDS_Shape ThreadCut(double radius, double pitch, double depth, double z0, double z1, double a) {
    const Handle(Geom_CylindricalSurface) cylinder =
        new Geom_CylindricalSurface(gp_Ax3(gp_Pnt(0, 0, z0), gp_Dir(0, 0, 1)), radius);
    const double turns = (z1 - z0) / pitch;
    const gp_Lin2d line(gp_Pnt2d(a, 0), gp_Dir2d(2.0 * std::numbers::pi, pitch));
    const double length = turns * std::hypot(2.0 * std::numbers::pi, pitch);
    const TopoDS_Edge helix = BRepBuilderAPI_MakeEdge(new Geom2d_Line(line), cylinder, 0.0, length).Edge();
    BRepLib::BuildCurves3d(helix);
    const TopoDS_Wire spine = BRepBuilderAPI_MakeWire(helix).Wire();
    const double h = 0.4 * pitch;
    // The triangle stands in the half-plane of the helix's start, off the seam of the bore.
    auto at = [&](double rho, double z) { return gp_Pnt(rho * std::cos(a), rho * std::sin(a), z); };
    BRepBuilderAPI_MakePolygon triangle(at(radius - 0.1 * depth, z0 - h), at(radius + depth, z0),
                                        at(radius - 0.1 * depth, z0 + h), Standard_True);
    BRepOffsetAPI_MakePipeShell pipe(spine);
    pipe.SetMode(gp_Dir(0, 0, 1));
    pipe.Add(triangle.Wire());
    pipe.Build();
    if (!pipe.IsDone()) return TopoDS_Shape();
    pipe.MakeSolid();
    return pipe.Shape();
}

int MakeBushing(const Bushing& b, bool bsurface) {
    const double c = b.chamfer;
    std::vector<gp_Pnt> corners = {{b.bore + c, 0, 0}, {b.outer, 0, 0}, {b.outer, 0, b.length}, {b.bore + c, 0, b.length}};
    if (c > 0.0) {
        corners.push_back(gp_Pnt(b.bore, 0, b.length - c));
        corners.push_back(gp_Pnt(b.bore, 0, c));
    }
    BRepBuilderAPI_MakePolygon outline;
    for (const gp_Pnt& p : corners) outline.Add(p);
    outline.Close();
    const TopoDS_Face half = BRepBuilderAPI_MakeFace(outline.Wire(), Standard_True).Face();
    TopoDS_Shape shape = BRepPrimAPI_MakeRevol(half, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1))).Shape();
    if (b.kind == Break::Thread) {
        // Long sweeps are cut in pieces of a few turns, each starting where the last one ends (the
        // kernel's sweep of many turns fails the boolean); the start angle keeps the helix whole.
        const double piece = 6.0 * b.pitch;
        for (double z = b.from; z < b.to - 1e-9; z += piece) {
            const double angle = 0.3 + 2.0 * std::numbers::pi * (z - b.from) / b.pitch;
            const double end = std::min(b.to, z + piece + 0.05 * b.pitch);
            shape = BRepAlgoAPI_Cut(shape, ThreadCut(b.bore, b.pitch, b.size, z, end, angle)).Shape();
        }
    } else {
        BRepBuilderAPI_MakePolygon hexagon;
        for (int k = 0; k < 6; ++k) {
            // A corner on the +X side would put the section's half-plane through an edge of the socket.
            const double a = std::numbers::pi / 6.0 + k * std::numbers::pi / 3.0;
            hexagon.Add(gp_Pnt(b.size * std::cos(a), b.size * std::sin(a), b.from));
        }
        hexagon.Close();
        const TopoDS_Face base = BRepBuilderAPI_MakeFace(hexagon.Wire(), Standard_True).Face();
        shape = BRepAlgoAPI_Cut(shape, BRepPrimAPI_MakePrism(base, gp_Vec(0, 0, b.to - b.from)).Shape()).Shape();
    }
    const int body = BushingBody(shape);
    if (!bsurface || !body) return body;
    const int copy = turntest::BSurfaceCopyOf(body);
    turntest::DeleteBody(body);
    return copy;
}

// The cylindrical face of the bore: a face of revolution about Z of the bore's radius.
int BoreSeed(int body, double radius) {
    for (int face : mdltest::FacesOf(body)) {
        if (RecognizerSurfaceKind(QVFace(face)) != 1) continue;
        if (GetFaceSideAboutAxis(QVFace(face), QVPosition(0, 0, 0), QVUnitVector(QVVector(0, 0, 1))) != 2) continue;
        int kind = 7, approximated = 0;
        QVPosition p;
        QVUnitVector a;
        double first = 0.0, second = 0.0;
        GetFaceSurfaceData(QVFace(face), kind, approximated, p, a, first, second);
        if (std::fabs(first - radius) < 1e-6) return face;
    }
    return 0;
}

struct BushingCase {
    Bushing bushing;
    bool bsurface;
    bool fromBore;
};

std::vector<BushingCase> BushingCases() {
    std::vector<BushingCase> out;
    // The B-surface copy of a threaded bushing takes the kernel's conversion tens of seconds; the
    // sockets stand for the B-surface twins.
    for (const Bushing& b : Bushings())
        for (bool bsurface : {false, true})
            for (bool fromBore : {false, true})
                if (!bsurface || b.kind == Break::Socket) out.push_back({b, bsurface, fromBore});
    return out;
}

class InterruptedBore : public ::testing::TestWithParam<BushingCase> {};

TEST_P(InterruptedBore, RevolvesIntoTheBushingWithItsBoreWhole) {
    const BushingCase& c = GetParam();
    const int body = MakeBushing(c.bushing, c.bsurface);
    ASSERT_NE(body, 0);
    const int seed = c.fromBore ? BoreSeed(body, c.bushing.bore) : mttest::OuterSeed(body);
    ASSERT_NE(seed, 0);
    const int before = mttest::SessionParts();
    MillTurnRunResults results;
    ASSERT_EQ(RunTurnedRegion(QVFace(seed), MillTurnRunOptions(), results), 1);
    double volume = 0.0;
    results.resultBody.GetVolume(volume);
    const Bushing& b = c.bushing;
    // Each entry chamfer takes off the revolved triangle of legs k: area k^2 / 2 at radius bore + k / 3.
    const double k = b.chamfer;
    const double turned = std::numbers::pi * (b.outer * b.outer - b.bore * b.bore) * b.length -
                          2.0 * 2.0 * std::numbers::pi * (b.bore + k / 3.0) * 0.5 * k * k;
    EXPECT_NEAR(volume, turned, 1e-6 * turned);
    const std::vector<int> partFaces = mdltest::FacesOf(body);
    const std::set<int> part(partFaces.begin(), partFaces.end());
    for (int face : mdltest::FacesOf(results.resultBody.GetTag())) {
        int model = 0;
        if (!results.resultFaceMap.Lookup(face, model)) {
            EXPECT_TRUE(results.newResultFaces.Find(face)) << "result face " << face << " maps to nothing";
            continue;
        }
        EXPECT_TRUE(part.count(model)) << "result face " << face << " maps to face " << model << " of no part";
    }
    ReleaseMillTurnRunResults(results);
    EXPECT_EQ(mttest::SessionParts(), before) << "the run left bodies behind";
    turntest::DeleteBody(body);
}

INSTANTIATE_TEST_SUITE_P(Bushings, InterruptedBore, ::testing::ValuesIn(BushingCases()), [](const auto& info) {
    return info.param.bushing.name + (info.param.bsurface ? "_BSurface" : "") +
           (info.param.fromBore ? "_FromBore" : "_FromOuter");
});

}  // namespace interrupted_bore
