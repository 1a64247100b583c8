// The chain builder on hole fixture parts in the kernel, analytic and NURBS copies: the holes are
// made here from the part's cylinder and cone faces (axis, ends from the extreme co-edges, end
// faces across them, planar end faces closing an end as bottom faces), so that relations, the
// coaxiality offsets, layer order and the outward sense are worked out on real topology.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "HoleFixtures.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "holes/chains/ChainTestHoles.h"
#include "holes/chains/HoleChainOrdering.h"
#include "holes/chains/HoleFaceIndex.h"
#include "holes/chains/QVHoleChainBuilder.h"
#include "modelutil/TopologyAccessors.h"

using namespace chaintest;
using holefixtures::HoleFixture;

namespace {

constexpr double kMm = 0.001;  // kernel units per mm of the fixtures

// A hole from one cylinder or cone face of a fixture; null for any other face.
QVHoleFeature* HoleOfFace(int face) {
    int kind = 0, approximated = 0;
    QVPosition point;
    QVUnitVector axis;
    double radius = 0, halfAngle = 0;
    GetFaceSurfaceData(QVFace(face), kind, approximated, point, axis, radius, halfAngle);
    if (kind != 1) return nullptr;
    QVTagList coedges;
    GetFaceAllLoopEdges(QVFace(face), &coedges);
    double low = 1e300, high = -1e300;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const double t = (QVCoEdge(coedges[i]).GetMidPos() - point) % axis;
        low = std::min(low, t);
        high = std::max(high, t);
    }
    auto* hole = new QVHoleFeature();
    auto* param = new QVHoleConeParam(hole);
    const QVPosition end1 = point + axis * high;
    const QVPosition end2 = point + axis * low;
    AQVList<int> end1CoEdges, end2CoEdges, end1Faces, end2Faces, end1Bottom, end2Bottom;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge c(coedges[i]);
        const double t = (c.GetMidPos() - point) % axis;
        const int atEnd1 = std::fabs(t - high) < 1e-3 * kMm;
        const int atEnd2 = std::fabs(t - low) < 1e-3 * kMm;
        if (!atEnd1 && !atEnd2) continue;
        const QVCoEdge partner = GetPartnerCoEdge(c);
        const int across = c.GetAdjacentFace().GetTag();
        const int closes = GetFaceSurfaceKind(QVFace(across)) == 0 && IsOuterLoop(partner.GetLoop());
        if (atEnd1) {
            end1CoEdges.Add(c.GetTag());
            end1Faces.AddUnique(across);
            param->SetEnd1Radius(c.GetMidPos().distance(end1));
            if (closes) end1Bottom.AddUnique(across);
        } else {
            end2CoEdges.Add(c.GetTag());
            end2Faces.AddUnique(across);
            param->SetEnd2Radius(c.GetMidPos().distance(end2));
            if (closes) end2Bottom.AddUnique(across);
        }
    }
    param->SetAxis(axis.x(), axis.y(), axis.z());
    param->SetAxisPoint(point);
    param->SetEnd1AxisPoint(end1);
    param->SetEnd2AxisPoint(end2);
    param->SetRadius(std::max(param->GetEnd1Radius(), param->GetEnd2Radius()));
    param->SetHalfAngle(halfAngle);
    param->SetWrapAngle(6.283185307179586);
    hole->SetHoleParam(param);
    AQVList<int> own;
    own.Add(face);
    hole->SetFaces(own);
    hole->SetEnd1CoEdges(end1CoEdges);
    hole->SetEnd2CoEdges(end2CoEdges);
    hole->SetEnd1Faces(end1Faces);
    hole->SetEnd2Faces(end2Faces);
    hole->SetEnd1BottomFaces(end1Bottom);
    hole->SetEnd2BottomFaces(end2Bottom);
    hole->SetShape(std::fabs(halfAngle) > 1e-9 ? (approximated ? 4 : 3) : (approximated ? 2 : 1));
    // A hole's faces turn towards its axis; a boss's away from it.
    const QVPosition inside = GetFaceInteriorPoint(QVFace(face));
    const QVVector towardsAxis = (point + axis * ((inside - point) % axis)) - inside;
    hole->SetVolumeType(QVFace(face).GetNormalAtPos(inside) % towardsAxis > 0 ? 1 : 2);
    // Through at the block's outer faces, blind where a bottom face closes the end, else open.
    auto endType = [&](const QVPosition& e, const AQVList<int>& bottom) {
        if (std::fabs(e.z()) < 1e-6 || std::fabs(e.z() - 20 * kMm) < 1e-6 || std::fabs(std::fabs(e.x()) - 20 * kMm) < 1e-6)
            return 2;
        return bottom.GetCount() > 0 ? 1 : 2;
    };
    hole->SetEnd1Type(endType(end1, end1Bottom));
    hole->SetEnd2Type(endType(end2, end2Bottom));
    return hole;
}

class ChainFixture : public ::testing::TestWithParam<bool> {
protected:
    AQVList<QVHoleFeature*> HolesOf(HoleFixture kind) {
        holefixtures::HoleFixtureOptions options;
        options.nurbs = GetParam();
        const int body = holefixtures::MakeHoleFixture(kind, options);
        EXPECT_NE(0, body);
        AQVList<QVHoleFeature*> holes;
        for (int face : holefixtures::HoleFixtureFaces(body)) {
            if (QVHoleFeature* h = HoleOfFace(face)) {
                holes.Add(h);
                m_holes.Add(h);
            }
        }
        return holes;
    }
    void TearDown() override {
        for (int i = 0; i < m_layers.GetCount(); ++i) {
            for (int c = 0; c < m_layers[i]->GetCount(); ++c) {
                (*m_layers[i])[c]->SetHoles(AQVList<QVHoleFeature*>());
                delete (*m_layers[i])[c];
            }
            delete m_layers[i];
        }
        for (int i = 0; i < m_holes.GetCount(); ++i) delete m_holes[i];
    }
    QVHoleFeature* ByRadius(AQVList<QVHoleFeature*>& holes, double radiusMm) {
        for (int i = 0; i < holes.GetCount(); ++i) {
            if (std::fabs(holes[i]->GetHoleParam()->GetRadius() - radiusMm * kMm) < 1e-6) return holes[i];
        }
        return nullptr;
    }

    AQVList<QVHoleFeature*> m_holes;
    AQVList<QVHoleLayer*> m_layers;
};

}  // namespace

TEST_P(ChainFixture, CounterboreIsOneThroughChainFromTheWideEnd) {
    AQVList<QVHoleFeature*> holes = HolesOf(HoleFixture::Counterbore);
    ASSERT_EQ(2, holes.GetCount());
    QVHoleFeature* drill = ByRadius(holes, 2.5);
    QVHoleFeature* bore = ByRadius(holes, 5);
    ASSERT_TRUE(drill && bore);
    EXPECT_EQ(1, drill->GetVolumeType());
    QVHoleChainBuilder builder;
    ASSERT_EQ(1, builder.BuildChainsAndLayers(holes, m_layers));
    EXPECT_EQ(1, builder.GetOutwardSense());
    EXPECT_EQ(1, drill->GetCoaxialNeighbours().Find(bore));
    ASSERT_EQ(1, m_layers.GetCount());
    ASSERT_EQ(1, m_layers[0]->GetCount());
    QVHoleChain* chain = (*m_layers[0])[0];
    EXPECT_EQ(3, chain->GetChainType());
    ASSERT_EQ(2, chain->GetHoleCount());
    EXPECT_EQ(bore, chain->GetHoles()[0]);
    EXPECT_NEAR(-1.0, DirZ(chain), 1e-9);
    QVPosition origin;
    chain->GetOrigin(origin);
    EXPECT_NEAR(20 * kMm, origin.z(), 1e-6);
}

TEST_P(ChainFixture, CoaxialityOffsetIsMeasuredAtTheEndCoEdges) {
    AQVList<QVHoleFeature*> holes = HolesOf(HoleFixture::Counterbore);
    QVHoleFeature* drill = ByRadius(holes, 2.5);
    QVHoleFeature* bore = ByRadius(holes, 5);
    ASSERT_TRUE(drill && bore);
    QVHoleChainBuilder builder;
    EXPECT_EQ(1, builder.AreCoaxial(drill, bore));
    // Radius 2.5 mm scales the 1 mm position tolerance to 2.5 mm / 4: an axis moved sideways by
    // 0.3 mm stays coaxial, by 1 mm it does not.
    QVHoleParam* p = drill->GetHoleParam();
    QVPosition axisPoint;
    p->GetAxisPoint(axisPoint);
    struct Row {
        double shiftMm;
        int coaxial;
    };
    for (const Row& row : {Row{0.3, 1}, Row{1.0, 0}}) {
        p->SetAxisPoint(axisPoint + QVVector(row.shiftMm * kMm, 0, 0));
        EXPECT_EQ(row.coaxial, builder.AreCoaxial(drill, bore)) << row.shiftMm;
    }
    p->SetAxisPoint(axisPoint);
}

TEST_P(ChainFixture, CrossHoleComesBeforeTheBoreItEndsOn) {
    AQVList<QVHoleFeature*> holes = HolesOf(HoleFixture::CrossHoleOnBore);
    ASSERT_EQ(2, holes.GetCount());
    QVHoleFeature* bore = ByRadius(holes, 5);
    QVHoleFeature* cross = ByRadius(holes, 2);
    ASSERT_TRUE(bore && cross);
    QVHoleChainBuilder builder;
    ASSERT_EQ(1, builder.BuildChainsAndLayers(holes, m_layers));
    EXPECT_EQ(1, cross->GetEndsOn().Find(bore));
    EXPECT_EQ(1, bore->GetEndedOnBy().Find(cross));
    ASSERT_EQ(1, m_layers.GetCount());
    ASSERT_EQ(2, m_layers[0]->GetCount());
    EXPECT_EQ(cross->GetChain(), (*m_layers[0])[0]);
    EXPECT_EQ(bore->GetChain(), (*m_layers[0])[1]);
    EXPECT_EQ(m_layers[0], bore->GetChain()->GetLayer());
}

TEST_P(ChainFixture, DoubleCounterboreIsSplitIntoTwoOpposedChainsByAxisCorrection) {
    AQVList<QVHoleFeature*> holes = HolesOf(HoleFixture::DoubleCounterbore);
    ASSERT_EQ(3, holes.GetCount());
    HoleChainBuilderOptions options;
    options.SetCorrectHoleChainAxis(1);
    QVHoleChainBuilder builder(options);
    ASSERT_EQ(1, builder.BuildChainsAndLayers(holes, m_layers));
    ASSERT_EQ(1, m_layers.GetCount());
    ASSERT_EQ(2, m_layers[0]->GetCount());
    QVHoleChain* a = (*m_layers[0])[0];
    QVHoleChain* b = (*m_layers[0])[1];
    EXPECT_EQ(2, a->GetHoleCount() + b->GetHoleCount() - 1);
    EXPECT_NEAR(-1.0, DirZ(a) * DirZ(b), 1e-9);
}

TEST_P(ChainFixture, OutwardSenseFollowsTheFaceNormals) {
    AQVList<QVHoleFeature*> holes = HolesOf(HoleFixture::CylindricalBoss);
    ASSERT_EQ(1, holes.GetCount());
    EXPECT_EQ(2, holes[0]->GetVolumeType());
    QVHoleChainBuilder builder;
    builder.DetectOutwardSense(holes);
    EXPECT_EQ(1, builder.GetOutwardSense());
    // Taken for a depression, the boss's outward-facing wall means material on the other side.
    holes[0]->SetVolumeType(1);
    builder.DetectOutwardSense(holes);
    EXPECT_EQ(0, builder.GetOutwardSense());
    EXPECT_EQ(1, builder.GetConvexityCodes()[0]);
}

TEST_P(ChainFixture, HolesConnectAcrossTheirSharedCoEdgesAndTheRestIsCutOff) {
    AQVList<QVHoleFeature*> holes = HolesOf(HoleFixture::Counterbore);
    QVHoleFeature* drill = ByRadius(holes, 2.5);
    QVHoleFeature* bore = ByRadius(holes, 5);
    ASSERT_TRUE(drill && bore);
    AQVList<QVHoleFeature*> elsewhere = HolesOf(HoleFixture::ThroughHole);
    ASSERT_EQ(1, elsewhere.GetCount());
    QVHoleFeature* apart = elsewhere[0];
    // The drill reaches the bore's wall through the free floor face beyond its end.
    int coedge = 0;
    EXPECT_EQ(1, FindSharedCoEdge(drill, bore, coedge));
    EXPECT_NE(0, coedge);
    EXPECT_EQ(0, FindSharedCoEdge(drill, apart, coedge));
    EXPECT_EQ(0, FindSharedCoEdge(bore, apart, coedge));

    QVHoleChain* chain = new QVHoleChain();
    AQVList<QVHoleFeature*> members;
    members.Add(apart);
    members.Add(drill);
    members.Add(bore);
    chain->SetHoles(members);
    const double up[3] = {0, 0, 1};
    chain->SetDirection(up);
    for (int i = 0; i < members.GetCount(); ++i) members[i]->SetChain(chain);
    AQVList<QVHoleFeature*> extra, cutOff;
    QVHoleChainBuilder builder;
    ASSERT_EQ(1, builder.OrderChainHoles(chain, extra, cutOff));
    // The last hole is wider and open at its end 1: the chain is turned round first. Then the bore
    // and the drill connect, and nothing connects to the hole of the other part, which is cut off.
    EXPECT_NEAR(-1.0, DirZ(chain), 1e-12);
    ASSERT_EQ(2, chain->GetHoleCount());
    EXPECT_EQ(bore, chain->GetHoles()[0]);
    EXPECT_EQ(drill, chain->GetHoles()[1]);
    ASSERT_EQ(1, cutOff.GetCount());
    EXPECT_EQ(apart, cutOff[0]);

    // With the unconnected hole in the middle, every hole after the break is cut off, in order.
    AQVList<QVHoleFeature*> broken;
    broken.Add(apart);
    broken.Add(bore);
    broken.Add(drill);
    chain->SetHoles(broken);
    chain->SetDirection(up);
    AQVList<QVHoleFeature*> rest;
    builder.OrderChainHoles(chain, extra, rest);
    ASSERT_EQ(1, chain->GetHoleCount());
    EXPECT_EQ(apart, chain->GetHoles()[0]);
    ASSERT_EQ(2, rest.GetCount());
    EXPECT_EQ(bore, rest[0]);
    EXPECT_EQ(drill, rest[1]);

    // In connected order the run stays whole.
    AQVList<QVHoleFeature*> pair;
    pair.Add(drill);
    pair.Add(bore);
    chain->SetHoles(pair);
    AQVList<QVHoleFeature*> noneCut;
    builder.OrderChainHoles(chain, extra, noneCut);
    EXPECT_EQ(2, chain->GetHoleCount());
    EXPECT_EQ(0, noneCut.GetCount());
    drill->SetHasProtrusion(1);
    bore->SetHasProtrusion(1);
    // Two boundary loops, both across convex edges onto the block: not open.
    EXPECT_EQ(0, builder.HasOpenBoundary(chain));
    delete chain;
}

TEST_P(ChainFixture, LoneTorusRingsLeaveTheWorkingList) {
    AQVList<QVHoleFeature*> holes = HolesOf(HoleFixture::ThroughHole);
    ASSERT_EQ(1, holes.GetCount());
    QVHoleFeature* wall = holes[0];
    const int cylinderFace = wall->GetFaces()[0];
    Pool pool;
    HoleLayout ringSpec = AlongZ(0, 1, 1);
    ringSpec.shape = 5;
    ringSpec.faces = {930001};
    ringSpec.end1Faces = {cylinderFace};  // a cylinder beyond its end
    QVHoleFeature* ring = pool.Hole(ringSpec);
    QVHoleChainBuilder builder;
    // The cylinder belongs to no hole of the list: the ring is taken out (not deleted).
    AQVList<QVHoleFeature*> alone = HoleList({ring});
    builder.RemoveLoneTorusHoles(alone);
    EXPECT_EQ(0, alone.GetCount());
    // The cylinder is a face of a listed hole: the ring ends on it and stays.
    AQVList<QVHoleFeature*> withWall = HoleList({ring, wall});
    builder.RemoveLoneTorusHoles(withWall);
    EXPECT_EQ(2, withWall.GetCount());
    EXPECT_EQ(0, IsHoleFaceIndexAttached());
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndNurbs, ChainFixture, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Nurbs" : "Analytic");
                         });
