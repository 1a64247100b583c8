#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Chamfil/Recognise/CflWorkAttribs.h"
#include "MilFixtures.h"
#include "pk/api/pk.h"

namespace {

// The coedge of an edge on a face.
QVCoEdge CoEdgeOn(int edge, int face) { return QVCoEdge(miltest::FinOf(edge, face)); }

std::vector<int> TagsOf(const CoEdgeProxyList& list) {
    std::vector<int> tags;
    for (const CoEdgeProxy& c : list) tags.push_back(c.GetTag());
    return tags;
}

class CflWorkAttribs : public ::testing::Test {
protected:
    void SetUp() override { miltest::StartKernel(); }
};

TEST_F(CflWorkAttribs, EachSideKeepsItsOwnValuesWhicheverCoEdgeCameFirst) {
    const miltest::Prism block = miltest::MakeBlockPrism();
    for (int firstSide : {0, 1}) {
        const int edge = block.lateralEdges[static_cast<size_t>(1 + firstSide)];
        const std::vector<int> fins = miltest::FinsOf(edge);
        const CoEdgeProxy first{QVCoEdge(fins[static_cast<size_t>(firstSide)])};
        const CoEdgeProxy second = first.GetPartner();
        EXPECT_EQ(first.GetRole(), 0);
        EXPECT_EQ(first.IsFirstSide(), 1);
        EXPECT_EQ(second.IsFirstSide(), 0);
        first.SetSpring();
        first.SetWidth(1.5);
        second.SetSideReason(4);
        EXPECT_EQ(second.GetRole(), 0);
        EXPECT_EQ(second.IsSpringOnEitherSide(), 1);
        EXPECT_EQ(second.GetWidth(), 0.0);
        EXPECT_EQ(first.GetSideReason(), 0);
        // A fresh proxy of either coedge reaches the same record.
        const CoEdgeProxy again{QVCoEdge(fins[static_cast<size_t>(1 - firstSide)])};
        EXPECT_EQ(again.GetSideReason(), 4);
        EXPECT_EQ(CoEdgeProxy(first.GetCoEdge()).GetWidth(), 1.5);
        again.SetCrossBothSides();
        EXPECT_EQ(first.IsCross(), 1);
        EXPECT_EQ(again.IsCross(), 1);
    }
    // Without an entity nothing is kept and nothing is read.
    const CoEdgeProxy none;
    none.SetRole(1);
    EXPECT_EQ(none.GetRole(), 0);
    EXPECT_EQ(none.GetSpringSide(), 0);
    EXPECT_EQ(none.GetSideGeom(), nullptr);
    const FaceProxy noFace{QVFace()};
    noFace.SetFilletState(1);
    EXPECT_EQ(noFace.IsFillet(), 0);
    EXPECT_EQ(noFace.IsFilletTested(), 0);
}

TEST_F(CflWorkAttribs, SmoothnessAndAngleOfSharpTangentAndFoldedEdges) {
    struct Case {
        const char* what;
        miltest::Prism prism;
        int lateral;
        int smooth;
        int angleSign;  // of the angle seen from the first coedge: 1, -1, or 0 for tangent faces
    } cases[] = {
        {"convex corner", miltest::MakeBlockPrism(), 1, 0, 1},
        {"concave corner", miltest::MakeLBlock(), 3, 0, -1},
        {"fillet spring", miltest::MakeFilletedBlock(), 2, 1, 0},
        {"coplanar faces", miltest::MakeSplitBlock(), 1, 1, 0},
    };
    for (const Case& c : cases) {
        const int edge = c.prism.lateralEdges[static_cast<size_t>(c.lateral)];
        const CoEdgeProxy p{QVCoEdge(miltest::FinsOf(edge)[0])};
        EXPECT_EQ(p.IsSmooth(), c.smooth) << c.what;
        const double angle = p.GetAngle();
        if (c.angleSign == 0) {
            EXPECT_NEAR(angle, 0.0, 1e-6) << c.what;
        } else {
            EXPECT_NEAR(std::fabs(angle), 3.14159265358979 / 2, 1e-6) << c.what;
        }
    }
    // Convex and concave edges have angles of opposite signs.
    const miltest::Prism l = miltest::MakeLBlock();
    const double convex = CoEdgeProxy(QVCoEdge(miltest::FinsOf(l.lateralEdges[1])[0])).GetAngle();
    const double concave = CoEdgeProxy(QVCoEdge(miltest::FinsOf(l.lateralEdges[3])[0])).GetAngle();
    EXPECT_LT(convex * concave, 0.0);
    // A sheet folded back: the normals are parallel but opposite, so the edge is not smooth.
    const miltest::Prism fold = miltest::MakeFlatFold();
    EXPECT_EQ(CoEdgeProxy(QVCoEdge(miltest::FinsOf(fold.lateralEdges[1])[0])).IsSmooth(), 0);
}

PK_SURF_t TiltedPlaneThroughSplit() {
    // Through the split line x = 5, z = 0, rising towards x = 0: z = 0.5 (5 - x); normal outwards.
    PK_PLANE_sf_t sf;
    const double n[3] = {-0.5 / std::sqrt(1.25), 0.0, -1.0 / std::sqrt(1.25)};
    sf.basis_set.location = {{5, 0, 0}};
    sf.basis_set.axis = {{n[0], n[1], n[2]}};
    sf.basis_set.ref_direction = {{0, 1, 0}};
    PK_PLANE_t plane = 0;
    EXPECT_EQ(PK_PLANE_create(&sf, &plane), PK_ERROR_no_errors);
    return plane;
}

TEST_F(CflWorkAttribs, SmoothnessFollowsAFaceWhoseSurfaceWasReplaced) {
    const miltest::Prism split = miltest::MakeSplitBlock();
    const int edge = split.lateralEdges[1];
    const CoEdgeProxy p{CoEdgeOn(edge, split.sides[0])};
    ASSERT_EQ(p.IsSmooth(), 1);
    EXPECT_NEAR(p.GetAngle(), 0.0, 1e-9);
    // The body changes within the run: the face on one side is tilted about the edge.
    const PK_SURF_t plane = TiltedPlaneThroughSplit();
    const PK_FACE_t face = split.sides[0];
    const PK_LOGICAL_t sense = PK_LOGICAL_true;
    PK_FACE_replace_surfs_3_o_t o;
    PK_FACE_replace_surfs_3_o_m(o);
    PK_FACE_replace_r_t r{};
    ASSERT_EQ(PK_FACE_replace_surfs_3(1, &face, &plane, &sense, 1e-5, &o, &r), PK_ERROR_no_errors);
    ASSERT_NE(r.status, PK_local_status_failed_c);
    PK_FACE_replace_r_f(&r);
    // The same record answers from the new geometry.
    EXPECT_EQ(p.IsSmooth(), 0);
    EXPECT_NEAR(std::fabs(p.GetAngle()), std::atan(0.5), 1e-6);
    EXPECT_NEAR(p.GetSideGeom()->normal.x(), -0.5 / std::sqrt(1.25), 1e-6);
}

TEST_F(CflWorkAttribs, BoundaryListsByRoleAndLoopOrder) {
    const miltest::Prism block = miltest::MakeBlockPrism();
    const FaceProxy cap{QVFace(block.cap0)};
    CoEdgeProxyList boundary;
    cap.GetCoEdges(boundary);
    ASSERT_EQ(boundary.size(), 4u);
    const int roles[4] = {5, 1, 2, 1};
    for (size_t i = 0; i < 4; ++i) boundary[i].SetRole(roles[i]);
    CoEdgeProxyList support;
    cap.GetSupportCoEdges(support);
    EXPECT_EQ(TagsOf(support), (std::vector<int>{boundary[1].GetTag(), boundary[3].GetTag(), boundary[2].GetTag(),
                                                 boundary[0].GetTag()}));
    CoEdgeProxyList springs;
    cap.GetCoEdgesOfRole(1, springs);
    EXPECT_EQ(springs.size(), 2u);
    AQVList<int> tags;
    AppendCoEdgeTags(springs, tags);
    EXPECT_EQ(tags.GetCount(), 2);

    // Loop order after a start coedge; a start inside the list, or a coedge of another loop, fails
    // and leaves the list as it was.
    CoEdgeProxyList order = {boundary[3], boundary[1], boundary[2]};
    EXPECT_EQ(OrderAlongLoop(order, boundary[0].GetCoEdge()), 1);
    EXPECT_EQ(TagsOf(order), (std::vector<int>{boundary[1].GetTag(), boundary[2].GetTag(), boundary[3].GetTag()}));
    CoEdgeProxyList withStart = {boundary[2], boundary[0]};
    EXPECT_EQ(OrderAlongLoop(withStart, boundary[0].GetCoEdge()), 0);
    EXPECT_EQ(TagsOf(withStart), (std::vector<int>{boundary[2].GetTag(), boundary[0].GetTag()}));
    CoEdgeProxyList twoLoops = {boundary[2], boundary[0].GetPartner()};
    EXPECT_EQ(OrderAlongLoop(twoLoops, boundary[0].GetCoEdge()), 0);
    EXPECT_EQ(TagsOf(twoLoops), (std::vector<int>{boundary[2].GetTag(), boundary[0].GetPartner().GetTag()}));
    EXPECT_EQ(ContainsCoEdgeProxy(twoLoops, boundary[2]), 1);
    EXPECT_EQ(ContainsCoEdgeProxy(twoLoops, boundary[1]), 0);
}

TEST_F(CflWorkAttribs, FilletFaceSidesCurvatureAndReferenceSpring) {
    const miltest::Prism block = miltest::MakeFilletedBlock();  // side 2 is the fillet, radius 2
    const FaceProxy fillet{QVFace(block.sides[2])};
    CoEdgeProxyList boundary, side1, side2;
    fillet.GetCoEdges(boundary);
    ASSERT_EQ(boundary.size(), 4u);
    // The two straight springs run opposite ways in parameter space; the arcs run across them.
    SplitByParamDirection(boundary, side1, side2);
    EXPECT_EQ(side1.size(), 1u);
    EXPECT_EQ(side2.size(), 1u);
    CoEdgeProxyList smooth;
    FilterSmoothCoEdges(boundary, smooth);
    EXPECT_EQ(smooth.size(), 2u);

    const CflFaceCurvature& summary = fillet.GetCurvature(0.01, 3);
    ASSERT_EQ(summary.valid, 1);
    const int circular = summary.GetCircularDirection();
    EXPECT_EQ(summary.IsConstant(circular), 1);
    EXPECT_NEAR(std::fabs(summary.GetMean(circular)), 0.5, 1e-6);
    EXPECT_EQ(summary.IsConstant(circular == 1 ? 2 : 1), 0);  // the flat direction never counts
    const double first = summary.GetMean(circular);
    EXPECT_EQ(fillet.GetCurvature(0.5, 1).GetMean(circular), first);  // kept from the first request

    // With no cross coedge the reference spring is the spring across from the plainest face.
    for (const CoEdgeProxy& c : smooth) c.SetSpring();
    const CoEdgeProxy reference = fillet.GetReferenceSpring();
    EXPECT_EQ(reference.GetTag(), smooth[0].GetTag());
    EXPECT_EQ(FaceProxy(QVFace(block.sides[0])).GetReferenceSpring().GetTag(), 0);
    // A cross neighbour that is a fillet while this face is not makes the face mixed.
    EXPECT_EQ(fillet.HasMixedCrossNeighbour(), 0);
    const FaceProxy capProxy{QVFace(block.cap0)};
    CoEdgeProxyList capBoundary;
    capProxy.GetCoEdges(capBoundary);
    for (const CoEdgeProxy& c : capBoundary)
        if (c.GetPartner().GetCoEdge().GetFace().GetTag() == block.sides[2]) c.SetCrossBothSides();
    fillet.SetFilletState(1);
    EXPECT_EQ(capProxy.HasMixedCrossNeighbour(), 1);
}

TEST_F(CflWorkAttribs, RemovingAFaceTakesTheEdgesItSharesWithItsNeighbours) {
    const miltest::Prism block = miltest::MakeBlockPrism();
    const FaceProxy side{QVFace(block.sides[0])};
    side.SetChamferState(1);
    CoEdgeProxyList boundary;
    side.GetCoEdges(boundary);
    for (const CoEdgeProxy& c : boundary) c.SetSpring();
    const int sharedEdge = block.lateralEdges[1];
    ASSERT_NE(FindCflEdgeAttrib(QVEdge(sharedEdge)), nullptr);
    RemoveCflFaceAttrib(side.GetFace());
    RemoveEdgeAttribsOfFace(side.GetFace());
    EXPECT_EQ(FindCflFaceAttrib(side.GetFace()), nullptr);
    EXPECT_EQ(FindCflEdgeAttrib(QVEdge(sharedEdge)), nullptr);
    // The neighbour's later look creates a fresh, empty record; removing twice does nothing.
    const CoEdgeProxy fresh{CoEdgeOn(sharedEdge, block.sides[1])};
    EXPECT_EQ(fresh.GetRole(), 0);
    EXPECT_EQ(FaceProxy(side.GetFace()).IsChamfer(), 0);
    RemoveEdgeAttribsOfFace(QVFace(block.sides[1]));
    RemoveEdgeAttribsOfFace(QVFace(block.sides[1]));
    RemoveCflFaceAttrib(side.GetFace());
    EXPECT_EQ(FindCflEdgeAttrib(QVEdge(sharedEdge)), nullptr);
}

// While a lookup scope lives the handles give the attributes the kernel holds: a second handle
// shares the first one's record, an attribute removed meanwhile gives way to a fresh one (never the
// removed one), a nested scope leaves the outer table in use, and once the scope ends the handles
// ask the kernel again.
TEST_F(CflWorkAttribs, LookupScopeAnswersAsTheKernelAndForgetsRemovedAttributes) {
    const miltest::Prism block = miltest::MakeBlockPrism();
    const QVFace face(block.sides[0]);
    const int edge = block.lateralEdges[1];
    const QVCoEdge coedge = CoEdgeOn(edge, block.sides[0]);
    auto expectKernelAnswers = [&](const char* when) {
        const FaceProxy f{face};
        const CoEdgeProxy c{coedge};
        ASSERT_NE(f.GetAttrib(), nullptr) << when;
        ASSERT_NE(c.GetAttrib(), nullptr) << when;
        EXPECT_EQ(f.GetAttrib(), FindCflFaceAttrib(face)) << when;
        EXPECT_EQ(c.GetAttrib(), FindCflEdgeAttrib(QVEdge(edge))) << when;
        EXPECT_EQ(c.GetPartner().GetAttrib(), c.GetAttrib()) << when;
    };
    {
        const CflAttribLookupScope scope;
        expectKernelAnswers("first look");
        FaceProxy(face).SetChamferState(1);
        CoEdgeProxy(coedge).SetSpring();
        EXPECT_EQ(FaceProxy(face).IsChamfer(), 1);
        EXPECT_EQ(CoEdgeProxy(coedge).GetRole(), 1);
        {
            const CflAttribLookupScope nested;
            expectKernelAnswers("nested");
        }
        RemoveCflFaceAttrib(face);
        RemoveEdgeAttribsOfFace(face);
        expectKernelAnswers("after removing the face's attributes");
        EXPECT_EQ(FaceProxy(face).IsChamfer(), 0);
        EXPECT_EQ(CoEdgeProxy(coedge).GetRole(), 0);
        CoEdgeProxy(coedge).SetSpring();
        RemoveCflEdgeAttrib(QVEdge(edge));
        expectKernelAnswers("after removing the edge's attribute");
        EXPECT_EQ(CoEdgeProxy(coedge).GetRole(), 0);
    }
    // Out of the scope an attribute deleted behind the module's back is not remembered either.
    DeleteCflFaceAttrib(face);
    expectKernelAnswers("after the scope");
    RemoveCflFaceAttrib(face);
    RemoveEdgeAttribsOfFace(face);
}

}  // namespace

namespace {

// The remembered outcome of the chamfer and fillet tests on a face: a fresh attribute has tested
// nothing, the states and the type read back as set, only a pass of exactly 1 is the second
// attempt, and a record without attribute answers 0 and keeps nothing.
TEST_F(CflWorkAttribs, FaceRecordStatesTypeAndChamferPass) {
    const miltest::Prism block = miltest::MakeBlockPrism();
    const CflFaceRecord face{QVFace(block.sides[1])};
    ASSERT_NE(face.GetAttrib(), nullptr);
    EXPECT_EQ(face.IsFilletTested(), 0);
    EXPECT_EQ(face.IsChamferTested(), 0);
    EXPECT_EQ(face.GetTopologicalType(), 0);
    EXPECT_EQ(face.IsChamferSecondPass(), 0);
    face.SetFilletState(0);
    EXPECT_EQ(face.IsFilletTested(), 1);
    EXPECT_EQ(face.IsChamferTested(), 0);
    face.SetChamferState(1);
    EXPECT_EQ(face.IsChamferTested(), 1);
    face.SetTopologicalType(2);
    EXPECT_EQ(face.GetTopologicalType(), 2);
    for (const int pass : {0, -1, 2, 1}) {
        face.SetChamferPass(pass);
        EXPECT_EQ(face.IsChamferSecondPass(), pass == 1 ? 1 : 0) << pass;
    }

    const CflFaceRecord none(nullptr, QVFace(block.sides[2]));
    none.SetChamferPass(1);
    none.SetTopologicalType(1);
    none.SetChamferState(1);
    EXPECT_EQ(none.IsChamferSecondPass(), 0);
    EXPECT_EQ(none.GetTopologicalType(), 0);
    EXPECT_EQ(none.IsChamferTested(), 0);
    RemoveCflFaceAttrib(QVFace(block.sides[1]));
}

}  // namespace
