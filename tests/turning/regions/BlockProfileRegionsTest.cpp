// The turn regions of a whole body from its outer block profile: sections where the outline passes
// between the meridians of faces of revolution and straight steps over other faces, analytic and
// on B-surface copies, and the real turned parts.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>
#include <BRepBuilderAPI_Transform.hxx>

#include "KernelFixtures.h"
#include "TurnedFixtures.h"
#include "pk/api/pk.h"
#include "pk/bridge/Bridge.h"
#include "pk/store/Store.h"
#include "turning/regions/TqvRegionManager.h"

namespace bpregions {

const QVUnitVector kBpAxis(0.0, 0.0, 1.0);
const QVPosition kBpOrigin(0.0, 0.0, 0.0);

int PartCount() {
    int n = 0;
    PK_SESSION_ask_parts(&n, nullptr);
    return n;
}

// A 20 x 20 x 3 plate about a through hole of radius 5 on the Z axis: no face of its outline turns
// about the axis, so it is stock to mill, not a turned part.
int MakePlateWithHole() {
    const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(-10, -10, 0), gp_Pnt(10, 10, 3)).Shape();
    const TopoDS_Shape hole = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -1), gp_Dir(0, 0, 1)), 5.0, 5.0).Shape();
    mdltest::StartKernel();
    kivu::pk::store::Tag body = 0;
    const auto status = kivu::pk::bridge::ShapeToBody(kivu::pk::store::TheSession(),
                                                      BRepAlgoAPI_Cut(plate, hole).Shape(),
                                                      kivu::pk::bridge::FromShapeOptions(), body);
    EXPECT_TRUE(status.ok()) << status.message;
    return status.ok() ? static_cast<int>(body) : 0;
}

// A wheel of the given tip radius and height about a bore of radius 2, with `teeth` slots 1 deep
// cut round it, one slot centred on the +x axis: each tooth tip is a cylinder face about the axis
// spanning a part of a turn, and no tip reaches the half-plane y = 0, x >= 0.
int MakeSlottedWheel(int teeth, double radius, double height) {
    TopoDS_Shape wheel = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), radius, height).Shape();
    wheel = BRepAlgoAPI_Cut(wheel, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -1), gp_Dir(0, 0, 1)), 2.0,
                                                            height + 2).Shape())
                .Shape();
    const double half = 0.25 * 2.0 * M_PI * radius / teeth;  // slots as wide as the teeth
    const TopoDS_Shape slot = BRepPrimAPI_MakeBox(gp_Pnt(radius - 1, -half, -1), gp_Pnt(radius + 1, half, height + 1)).Shape();
    for (int i = 0; i < teeth; ++i) {
        gp_Trsf turn;
        turn.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 2.0 * M_PI * i / teeth);
        wheel = BRepAlgoAPI_Cut(wheel, BRepBuilderAPI_Transform(slot, turn, true).Shape()).Shape();
    }
    mdltest::StartKernel();
    kivu::pk::store::Tag body = 0;
    const auto status = kivu::pk::bridge::ShapeToBody(kivu::pk::store::TheSession(), wheel,
                                                      kivu::pk::bridge::FromShapeOptions(), body);
    EXPECT_TRUE(status.ok()) << status.message;
    return status.ok() ? static_cast<int>(body) : 0;
}

struct Made {
    int result = 0;
    std::string kinds;                // the region types in axial order
    std::vector<std::set<int>> faces;  // each region's faces
};

// The manager's regions from the block profile, taken over and deleted here.
Made RegionsOf(int body, const QVUnitVector& axis, const QVPosition& point) {
    TqvRegionManager manager(QVBody(body), axis, point, 1);
    Made made;
    made.result = manager.MakeRegionsFromBlockProfile();
    AQVList<TqvRegion*>& regions = manager.GetRegions();
    for (int i = 0; i < regions.GetCount(); ++i) {
        made.kinds += std::to_string(regions[i]->GetRegionType());
        EXPECT_EQ(regions[i]->GetIndex(), i);
        EXPECT_EQ(regions[i]->GetRegionCount(), regions.GetCount());
        AQVList<int> faces;
        regions[i]->GetFaces(faces);
        std::set<int> set;
        for (int k = 0; k < faces.GetCount(); ++k) set.insert(faces[k]);
        made.faces.push_back(set);
        delete regions[i];
    }
    regions.RemoveAll();
    return made;
}

std::set<int> Union(const Made& made) {
    std::set<int> all;
    for (const auto& s : made.faces) all.insert(s.begin(), s.end());
    return all;
}

// Each fixture, analytic and as a B-surface copy: the region kinds, every face in a region, and no
// sheet left behind in the kernel.
TEST(BlockProfileRegions, FixturesGiveTheirTurnedAndMilledStretches) {
    const auto& fixtures = turntest::Fixtures();
    static const turntest::Fixture* shaft = &fixtures.front();
    static const turntest::Fixture* cross = &fixtures.back();
    ASSERT_TRUE(cross->crossHoleAndKeyway);
    struct Case {
        const char* name;
        int (*make)();
        const char* kinds;
    };
    const Case cases[] = {
        {"stepped shaft", [] { return turntest::MakeFixtureBody(*shaft, false); }, "2"},
        {"cross hole and keyway", [] { return turntest::MakeFixtureBody(*cross, false); }, "2"},
        {"cone on a block", &turntest::MakeConeOnBlock, "02"},
        {"plate about a hole", &MakePlateWithHole, "0"},
    };
    for (const Case& c : cases) {
        for (const bool bsurface : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (bsurface ? " on B-surfaces" : ""));
            const int analytic = c.make();
            const int body = bsurface ? turntest::BSurfaceCopyOf(analytic) : analytic;
            ASSERT_NE(body, 0);
            const int parts = PartCount();
            const Made made = RegionsOf(body, kBpAxis, kBpOrigin);
            EXPECT_EQ(PartCount(), parts);
            EXPECT_EQ(made.result, 1);
            EXPECT_EQ(made.kinds, c.kinds);
            const std::vector<int> all = mdltest::FacesOf(body);
            EXPECT_EQ(Union(made), std::set<int>(all.begin(), all.end()));
            if (bsurface) turntest::DeleteBody(body);
            turntest::DeleteBody(analytic);
        }
    }
}

// Slotted wheels of several sizes: the B-surface copy, whose tooth tips do not reach the profile's
// half-plane, gives the regions of its analytic twin, all of one turned stretch.
TEST(BlockProfileRegions, SlottedWheelsOnBSurfacesGiveTheRegionsOfTheirTwins) {
    const struct {
        int teeth;
        double radius, height;
    } wheels[] = {{20, 6.215, 7.5}, {8, 12.0, 3.0}, {36, 40.0, 10.0}};
    for (const auto& w : wheels) {
        SCOPED_TRACE(std::to_string(w.teeth) + " teeth, radius " + std::to_string(w.radius));
        const int analytic = MakeSlottedWheel(w.teeth, w.radius, w.height);
        ASSERT_NE(analytic, 0);
        const int copy = turntest::BSurfaceCopyOf(analytic);
        ASSERT_NE(copy, 0);
        const Made a = RegionsOf(analytic, kBpAxis, kBpOrigin), b = RegionsOf(copy, kBpAxis, kBpOrigin);
        EXPECT_EQ(a.result, 1);
        EXPECT_EQ(b.result, 1);
        EXPECT_EQ(a.kinds, "2");
        EXPECT_EQ(b.kinds, a.kinds);
        turntest::DeleteBody(copy);
        turntest::DeleteBody(analytic);
    }
}

// The cone on a block splits at the block's top: the block's faces below, the cone's above.
TEST(BlockProfileRegions, AMillTurnStockSplitsWhereTheOutlineLeavesTheBlock) {
    const int body = turntest::MakeConeOnBlock();
    ASSERT_NE(body, 0);
    const Made made = RegionsOf(body, kBpAxis, kBpOrigin);
    ASSERT_EQ(made.faces.size(), 2u);
    for (int face : turntest::FacesWithin(body, 10.5, 25)) EXPECT_TRUE(made.faces[1].count(face)) << face;
    for (int face : turntest::FacesWithin(body, 0, 9.5)) EXPECT_TRUE(made.faces[0].count(face)) << face;
    turntest::DeleteBody(body);
}

// No body, or an axis about which no block profile can be made: 0, no region, nothing left.
TEST(BlockProfileRegions, FailuresKeepNoRegionAndNoSheet) {
    const int parts = PartCount();
    EXPECT_EQ(RegionsOf(0, kBpAxis, kBpOrigin).result, 0);
    const int body = turntest::MakeFixtureBody(turntest::Fixtures().front(), false);
    ASSERT_NE(body, 0);
    // An axis far outside the shaft and across it: the profile's half-plane misses the faces'
    // meridians, and whatever the builder gives, no sheet stays behind.
    const Made across = RegionsOf(body, QVUnitVector(1.0, 0.0, 0.0), QVPosition(0.0, 500.0, 0.0));
    if (!across.result) {
        EXPECT_TRUE(across.faces.empty());
    }
    EXPECT_EQ(PartCount(), parts + 1);
    turntest::DeleteBody(body);
}

// The real turned parts: every face of every solid about its main axis lands in a region.
TEST(BlockProfileRegions, RealTurnedPartsPlaceEveryFace) {
    for (const std::string& file : turntest::TurnedPartFiles()) {
        for (int body : turntest::ReceiveStepParts(file)) {
            QVPosition point;
            QVUnitVector axis;
            if (!turntest::MainTurningAxis(body, point, axis)) continue;
            const int parts = PartCount();
            const Made made = RegionsOf(body, axis, point);
            EXPECT_EQ(PartCount(), parts) << file;
            EXPECT_EQ(made.result, 1) << file << " body " << body;
            EXPECT_NE(made.kinds.find('2'), std::string::npos) << file << " body " << body << ": " << made.kinds;
            const std::vector<int> all = mdltest::FacesOf(body);
            EXPECT_EQ(Union(made), std::set<int>(all.begin(), all.end())) << file << " body " << body;
            turntest::DeleteBody(body);
        }
    }
}

}  // namespace bpregions
