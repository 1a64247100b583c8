// Threaded parts and the angular sweep: a thread's flanks are helical B-surfaces whose sections
// differ at every angle, so the sweep would spend its time on the slivers left between its angles;
// a part with a thread gets the envelope of its faces at once, also with the sweep on.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepLib.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <GCE2d_MakeSegment.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <ShapeUpgrade_ShapeDivideClosed.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>

#include "KernelFixtures.h"
#include "TurnedFixtures.h"
#include "pk/bridge/Bridge.h"
#include "pk/ops/BudgetSetting.h"
#include "pk/store/Store.h"
#include "turning/generator/TqvTurnProfileGenerator.h"

namespace threads {

int ToBody(const TopoDS_Shape& shape) {
    mdltest::StartKernel();
    namespace bridge = kivu::pk::bridge;
    kivu::pk::store::Tag body = 0;
    return bridge::ShapeToBody(kivu::pk::store::TheSession(), shape, bridge::FromShapeOptions(), body).ok()
               ? static_cast<int>(body)
               : 0;
}

// A shaft of radius 5 about Z, 2 longer than the thread of pitch 1 over the turns: a tooth 0.4 high
// and 0.6 wide at its root (sunk 0.1 into the shaft) swept along a helix from z = 1, its flanks
// helical B-surfaces.
int ThreadedShaft(int turns) {
    const Handle(Geom_CylindricalSurface) cylinder = new Geom_CylindricalSurface(gp_Ax3(gp::XOY()), 4.9);
    // The helix starts a radian round from the shaft's seam, so that its ends do not meet the seam.
    const double start = 1.0;
    const Handle(Geom2d_TrimmedCurve) line =
        GCE2d_MakeSegment(gp_Pnt2d(start, 1.0), gp_Pnt2d(start + 2.0 * std::numbers::pi * turns, 1.0 + turns));
    TopoDS_Edge helix = BRepBuilderAPI_MakeEdge(line, cylinder).Edge();
    BRepLib::BuildCurves3d(helix);
    const TopoDS_Wire spine = BRepBuilderAPI_MakeWire(helix).Wire();
    const auto at = [&](double r, double z) { return gp_Pnt(r * std::cos(start), r * std::sin(start), z); };
    BRepBuilderAPI_MakePolygon tooth(at(4.9, 0.7), at(5.4, 1.0), at(4.9, 1.3), Standard_True);
    BRepOffsetAPI_MakePipeShell pipe(spine);
    pipe.SetMode(gp_Dir(0, 0, 1));
    pipe.Add(tooth.Wire());
    pipe.Build();
    if (!pipe.IsDone() || !pipe.MakeSolid()) return 0;
    const TopoDS_Shape core =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 5.0, turns + 2.0).Shape();
    BRepAlgoAPI_Fuse fuse(core, pipe.Shape());
    if (!fuse.IsDone()) return 0;
    // The tooth's footprint winds round the core's side across its seam: the closed faces are split
    // so that each loop closes on its own face.
    ShapeUpgrade_ShapeDivideClosed divide(fuse.Shape());
    divide.SetNbSplitPoints(1);
    divide.Perform();
    return ToBody(divide.Result());
}

// A shaft of radius 5 about Z whose top is cut 20 degrees slant: its rim is an ellipse about the axis.
int SlantCutShaft() {
    const TopoDS_Shape shaft = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 5.0, 10.0).Shape();
    gp_Trsf tilt;
    tilt.SetRotation(gp_Ax1(gp_Pnt(0, 0, 8), gp_Dir(1, 0, 0)), 20.0 * std::numbers::pi / 180.0);
    const TopoDS_Shape cutter =
        BRepBuilderAPI_Transform(BRepPrimAPI_MakeBox(gp_Pnt(-20, -20, 8), 40, 40, 20).Shape(), tilt).Shape();
    BRepAlgoAPI_Cut cut(shaft, cutter);
    return cut.IsDone() ? ToBody(cut.Shape()) : 0;
}

double VolumeOf(const QVBody& body) {
    double v = 0.0;
    body.GetVolume(v);
    return v;
}

class ThreadedShaftSweep : public ::testing::TestWithParam<int> {};

TEST_P(ThreadedShaftSweep, GetsTheEnvelopeOfItsFacesWithoutSweeping) {
    const int body = ThreadedShaft(GetParam());
    ASSERT_NE(body, 0);
    const long fired = kivu::pk::ops::OperationBudgetsFired();
    QVBody sheet, turned;
    {
        TqvTurnProfileGenerator generator;
        generator.SetSectionSweep(1);
        ASSERT_EQ(generator.Generate(QVBody(body), sheet, turned, QVUnitVector(0, 0, 1), QVPosition()), 1);
        EXPECT_NE(generator.GetRoad(), TqvTurnProfileGenerator::kSectionRoad);
        const double pappus = 2.0 * std::numbers::pi * HalfProfileSweptVolumeFactor(generator.GetHalfProfile());
        EXPECT_NEAR(pappus, VolumeOf(turned), 1e-6 * VolumeOf(turned));
    }
    EXPECT_EQ(kivu::pk::ops::OperationBudgetsFired(), fired);
    // The envelope holds the part and reaches out to the thread's crest.
    EXPECT_GE(VolumeOf(turned), VolumeOf(QVBody(body)));
    const QVBox box = turned.GetBox();
    EXPECT_NEAR(box.high().x(), 5.4, 1e-3);
    turntest::DeleteBody(sheet.GetTag());
    turntest::DeleteBody(turned.GetTag());
    turntest::DeleteBody(body);
}

INSTANTIATE_TEST_SUITE_P(Turns, ThreadedShaftSweep, ::testing::Values(1, 4, 16, 32),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Turns"; });

// Only a thread's edges wind about the axis as helices: the edges of turned shoulders, grooves, a
// flat, a keyway and a slanted cut across a tube do not.
TEST(HelicalEdges, AreFoundOnThreadsAlone) {
    struct Case {
        std::string name;
        int body;
        int helical;
    };
    std::vector<Case> cases{{"thread of one turn", ThreadedShaft(1), 1},
                            {"thread of four turns", ThreadedShaft(4), 1},
                            {"slant cut shaft", SlantCutShaft(), 0}};
    for (const turntest::Fixture& f : turntest::Fixtures()) cases.push_back({f.name, turntest::MakeFixtureBody(f, false), 0});
    for (const turntest::RoadFixture& f : turntest::RoadFixtures()) cases.push_back({f.name, f.make(), 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.body, 0);
        TqvTurnProfileGenerator generator;
        ASSERT_EQ(generator.PreparePart(QVBody(c.body), QVUnitVector(0, 0, 1), QVPosition()), 1);
        EXPECT_EQ(generator.HasHelicalEdge(), c.helical);
        turntest::DeleteBody(c.body);
    }
}

// Of the real turned parts, the lead nut is the one with a thread (its helices split into half turns).
TEST(HelicalEdges, OfTheRealTurnedPartsOnlyTheLeadNutHasThem) {
    for (const std::string& file : turntest::TurnedPartFiles())
        for (const int body : turntest::ReceiveStepParts(file)) {
            SCOPED_TRACE(file);
            QVPosition point;
            QVUnitVector axis;
            if (!turntest::MainTurningAxis(body, point, axis)) continue;
            TqvTurnProfileGenerator generator;
            ASSERT_EQ(generator.PreparePart(QVBody(body), axis, point), 1);
            EXPECT_EQ(generator.HasHelicalEdge(), file.find("lead-nut") != std::string::npos ? 1 : 0);
        }
}

}  // namespace threads
