// The division of a mill-turn feature list into set-up groups: on a stepped shaft with a cross
// hole, a keyway and a blind bore at each end (analytic and as a B-surface copy), the turned
// features take their related features to the group of their location, and the bores on the axis
// go to the group whose faces they reach or whose turned feature follows them.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "TurnedFixtures.h"
#include "containers/CMfgPtrList.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "featuremodel/MillTurnFeatureLists.h"
#include "featuremodel/QVHoleRecords.h"
#include "pk/bridge/Bridge.h"
#include "pk/store/Store.h"

namespace {

TopoDS_Shape Cylinder(double r, double z0, double z1) {
    return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, z0), gp_Dir(0, 0, 1)), r, z1 - z0).Shape();
}

// Radius 10 on z in [0, 20], 8 on [20, 40], 5 on [40, 60]; a cross hole of radius 1.5 along x at
// z = 10, a keyway in the radius-8 step, blind bores of radius 2 on [0, 6] and [52, 60].
int MakeBoredShaft(bool bsurface) {
    mdltest::StartKernel();
    TopoDS_Shape shape = BRepAlgoAPI_Fuse(Cylinder(10, 0, 20), Cylinder(8, 20, 40)).Shape();
    shape = BRepAlgoAPI_Fuse(shape, Cylinder(5, 40, 60)).Shape();
    shape = BRepAlgoAPI_Cut(shape, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-12, 0, 10), gp_Dir(1, 0, 0)), 1.5, 24.0).Shape())
                .Shape();
    shape = BRepAlgoAPI_Cut(shape, BRepPrimAPI_MakeBox(gp_Pnt(-1.5, 6.5, 25), gp_Pnt(1.5, 9.5, 35)).Shape()).Shape();
    shape = BRepAlgoAPI_Cut(shape, Cylinder(2, -1, 6)).Shape();
    shape = BRepAlgoAPI_Cut(shape, Cylinder(2, 52, 61)).Shape();
    namespace bridge = kivu::pk::bridge;
    kivu::pk::store::Tag body = 0;
    const bridge::Status status =
        bridge::ShapeToBody(kivu::pk::store::TheSession(), shape, bridge::FromShapeOptions(), body);
    EXPECT_TRUE(status.ok()) << status.message;
    if (!status.ok()) return 0;
    if (!bsurface) return static_cast<int>(body);
    const int copy = turntest::BSurfaceCopyOf(static_cast<int>(body));
    turntest::DeleteBody(static_cast<int>(body));
    return copy;
}

// The face whose centre lies at (0, 0, z) with the area nearest to the given one.
int FaceAt(int body, double z, double area) {
    QVTagList faces;
    QVBody(body).GetAllFaces(faces);
    int best = 0;
    double bestGap = 1e300;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const turntest::FaceMeasure m = turntest::MeasureFace(faces[i]);
        if (std::hypot(m.centre[0], m.centre[1], m.centre[2] - z) > 0.5) continue;
        const double gap = std::fabs(m.area - area);
        if (gap < bestGap) bestGap = gap, best = faces[i];
    }
    EXPECT_NE(best, 0) << "no face at z = " << z;
    return best;
}

struct Shaft {
    int body = 0;
    int leftEnd = 0, leftBoreBottom = 0, leftBore = 0;
    int rightEnd = 0, rightBoreBottom = 0, rightBore = 0;
    int outer = 0;
};

Shaft MakeShaft(bool bsurface) {
    Shaft s;
    s.body = MakeBoredShaft(bsurface);
    const double pi = std::acos(-1.0);
    s.leftEnd = FaceAt(s.body, 0, pi * (100 - 4));
    s.leftBoreBottom = FaceAt(s.body, 6, pi * 4);
    s.leftBore = FaceAt(s.body, 3, 2 * pi * 2 * 6);
    s.rightEnd = FaceAt(s.body, 60, pi * (25 - 4));
    s.rightBoreBottom = FaceAt(s.body, 52, pi * 4);
    s.rightBore = FaceAt(s.body, 56, 2 * pi * 2 * 8);
    s.outer = FaceAt(s.body, 10, 2 * pi * 10 * 20);
    return s;
}

AQVList<int> List(std::initializer_list<int> tags) {
    AQVList<int> out;
    for (int t : tags) out.Append(t);
    return out;
}

CMfgExternalElement* Turned(int location, std::initializer_list<int> faces) {
    auto* f = new CMfgExternalElement;
    f->SetCategory(5);
    f->SetFeatureLocation(location);
    const double axis[3] = {0, 0, 1}, origin[3] = {0, 0, 0};
    f->SetTurningAxis(axis);
    f->SetAxisRefPos(origin);
    f->SetOwnFaces(List(faces));
    return f;
}

// A hole chain of one segment along the direction through the point, starting at the end-2 face.
struct Bore {
    CMfgHoleChain* chain = nullptr;
    QVHoleFeature* hole = nullptr;
};

Bore MakeBore(const double direction[3], double z0, double z1, int end2, std::initializer_list<int> faces) {
    Bore b;
    b.hole = new QVHoleFeature;
    b.hole->SetFaces(List(faces));
    if (end2) b.hole->SetEnd2Faces(List({end2}));
    auto* recognized = new QVHoleChain;
    recognized->SetDirection(direction);
    recognized->SetAxisPosition(QVPosition(0, 0, z0));
    recognized->SetOrigin(QVPosition(0, 0, z1));
    recognized->GetHoles().Append(b.hole);
    b.chain = new CMfgHoleChain;
    b.chain->SetCategory(0);
    b.chain->SetHoleChain(recognized);
    return b;
}

std::vector<void*> Items(const CMfgPtrList& list) {
    std::vector<void*> out;
    for (CMfgPtrList::POSITION pos = list.GetHeadPosition(); pos;)
        out.push_back(const_cast<CMfgPtrList&>(list).GetNext(pos));
    return out;
}

const double kZ[3] = {0, 0, 1};

class SetupGroups : public ::testing::TestWithParam<bool> {};

TEST_P(SetupGroups, TheSideOfABoreIsTheFirstGroupFaceItsFacesReach) {
    const Shaft s = MakeShaft(GetParam());
    ASSERT_NE(s.body, 0);
    Bore left = MakeBore(kZ, 6, 0, s.leftBoreBottom, {s.leftBore});
    Bore right = MakeBore(kZ, 52, 60, s.rightBoreBottom, {s.rightBore});
    Bore bare = MakeBore(kZ, 52, 60, 0, {s.rightBore});
    const int other = MakeBoredShaft(false);  // faces of another body: never reached
    struct Case {
        const char* name;
        CMfgHoleChain* chain;
        AQVList<int> second, third;
        int result, side;
    };
    const Case cases[] = {
        {"left bore, ends in either group", left.chain, List({s.leftEnd}), List({s.rightEnd}), 1, 1},
        {"right bore, ends in either group", right.chain, List({s.leftEnd}), List({s.rightEnd}), 1, 0},
        {"a third-group face met first", left.chain, List({s.leftEnd}), List({s.leftBore}), 1, 0},
        {"a second-group face met first", right.chain, List({s.rightBore}), List({s.rightEnd}), 1, 1},
        {"neither group reached", left.chain, List({FaceAt(other, 0, 301.6)}), List({FaceAt(other, 60, 66)}), 1, 1},
        {"no second group", left.chain, List({}), List({s.leftEnd}), 1, 0},
        {"no third group", right.chain, List({s.rightEnd}), List({}), 1, 1},
        {"no group", left.chain, List({}), List({}), 0, 1},
        {"no end-2 face", bare.chain, List({s.leftEnd}), List({s.rightEnd}), 0, 1},
    };
    for (const Case& c : cases) {
        int side = -1;
        EXPECT_EQ(FindHoleChainSide(c.chain, c.second, c.third, side), c.result) << c.name;
        EXPECT_EQ(side, c.side) << c.name;
    }
    for (Bore* b : {&left, &right, &bare}) {
        delete b->chain;
        delete b->hole;
    }
    turntest::DeleteBody(other);
    turntest::DeleteBody(s.body);
}

TEST_P(SetupGroups, TurnedFeaturesTakeTheirRelativesAndBoresFollowTheirSide) {
    const Shaft s = MakeShaft(GetParam());
    ASSERT_NE(s.body, 0);
    CMfgExternalElement* leftFace = Turned(7, {s.leftEnd});
    CMfgExternalElement* outer = Turned(1, {s.outer});
    CMfgExternalElement* rightFace = Turned(8, {s.rightEnd});
    CMfgExternalElement* noClass = Turned(9, {});
    auto* keyway = new CMfgPocketFeature;
    outer->AddChildFeature(keyway);
    // The left bore is the outer diameter's child (first group) and reaches the left face.
    Bore left = MakeBore(kZ, 6, 0, s.leftBoreBottom, {s.leftBore});
    outer->AddChildFeature(left.chain);
    // The right bore is nobody's relative; its segment is followed by the right face feature.
    Bore right = MakeBore(kZ, 52, 60, s.rightBoreBottom, {s.rightBore});
    auto* segment = new CMfgHoleFeature;
    CMfgPtrList segments;
    segments.AddTail(segment);
    right.chain->AddHoleFeatures(segments);
    segment->SetNextFeature(rightFace);
    // The cross hole does not lie on the turning axis.
    const double x[3] = {1, 0, 0};
    Bore cross = MakeBore(x, 10, 10, 0, {});

    CMfgPtrList list;
    for (CMfgFeature* f : std::initializer_list<CMfgFeature*>{leftFace, left.chain, right.chain, outer, rightFace,
                                                               cross.chain, noClass, keyway})
        list.AddTail(f);
    const std::vector<void*> before = Items(list);
    CMfgPtrList first, second, third, rest;
    SplitMillTurnFeatures(list, first, second, third, rest);
    EXPECT_EQ(Items(list), before);
    EXPECT_EQ(Items(first), (std::vector<void*>{outer, keyway}));
    EXPECT_EQ(Items(second), (std::vector<void*>{leftFace, left.chain}));
    EXPECT_EQ(Items(third), (std::vector<void*>{rightFace, right.chain}));
    EXPECT_EQ(Items(rest), (std::vector<void*>{cross.chain}));

    // Without a turned feature of the first class there is no turning axis: no bore moves.
    CMfgPtrList noAxis;
    for (CMfgFeature* f : std::initializer_list<CMfgFeature*>{leftFace, right.chain}) noAxis.AddTail(f);
    CMfgPtrList g1, g2, g3, r;
    SplitMillTurnFeatures(noAxis, g1, g2, g3, r);
    EXPECT_EQ(Items(g2), (std::vector<void*>{leftFace}));
    EXPECT_EQ(Items(r), (std::vector<void*>{right.chain}));

    segment->SetNextFeature(nullptr);  // the segment would own the face feature
    for (void* f : before) delete static_cast<CMfgFeature*>(f);
    for (Bore* b : {&left, &right, &cross}) delete b->hole;
    turntest::DeleteBody(s.body);
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, SetupGroups, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "BSurface" : "Analytic");
                         });

}  // namespace
