// Repairs of milling features on reference faces: the end faces of a through feature reduced to
// the two outermost along its axis, and side faces inside the depth band moved to the CSFs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/MDLBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "modelutil/FaceLoops.h"
#include "ProcessFixtures.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"
#include "process/CMfgMappingContext.h"

using processtest::FaceWithNormal;
using processtest::Items;
using processtest::List;
using processtest::Milling;

using processtest::Block;

namespace {

// The block [-5, 5]^2 x [0, 10] with a step cut from its top at x > 3 and one from its bottom at
// x < -3: horizontal faces at z = 0, 2, 8 and 10, keyed by height.
struct SteppedBlock {
    int body = 0;
    int z0 = 0, z2 = 0, z8 = 0, z10 = 0;
};

SteppedBlock MakeSteppedBlock() {
    SteppedBlock s;
    MDLBody body(Block(0, 0, 0, 10, 10, 10));
    AqvLinkList<int> pieces;
    EXPECT_EQ(body.Subtract(MDLBody(Block(4.5, 0, 8, 3, 12, 4)), pieces).GetStatus(), MIL_OK);
    EXPECT_EQ(body.Subtract(MDLBody(Block(-4.5, 0, -1, 3, 12, 3)), pieces).GetStatus(), MIL_OK);
    s.body = body.GetTag();
    for (int face : processtest::Faces(s.body)) {
        const QVUnitVector n = QVFace(face).GetPlaneNormal();
        if (std::fabs(std::fabs(n.z()) - 1) > 1e-9) continue;
        const double z = GetFaceInnerPoint(QVFace(face)).z();
        int* slot = std::fabs(z) < 1e-6 ? &s.z0 : std::fabs(z - 2) < 1e-6 ? &s.z2 : std::fabs(z - 8) < 1e-6 ? &s.z8 : &s.z10;
        *slot = face;
    }
    return s;
}

// A 2 x 2 planar sheet at height z.
int SheetAt(double z) {
    const int cap = Block(0, 0, z - 1, 2, 2, 1);
    return CreateFaceSheetBody(QVFace(FaceWithNormal(cap, 0, 0, 1))).GetTag();
}

TEST(MillingTranslation, ThroughEndFacesKeepTheOutermostPair) {
    const SteppedBlock s = MakeSteppedBlock();
    ASSERT_TRUE(s.z0 && s.z2 && s.z8 && s.z10);
    struct Case {
        std::string name;
        std::vector<int> sefs;
        int sheetZ;  // height of the bottom profile; -1 none
        std::vector<int> expectedSefs, expectedFirst, expectedSecond;
    };
    const std::vector<Case> cases = {
        {"four ends: the outermost two", {s.z8, s.z2, s.z10, s.z0}, -1, {s.z10, s.z0}, {77}, {}},
        {"bottom profile at the second end", {s.z8, s.z2, s.z10, s.z0}, 0, {s.z10, s.z0}, {s.z0}, {s.z10}},
        {"bottom profile at the first end", {s.z10, s.z2, s.z0}, 10, {s.z10, s.z0}, {s.z10}, {s.z0}},
        {"an inner face between the ends is dropped", {s.z0, s.z8, s.z2}, -1, {s.z0, s.z8}, {77}, {}},
        {"faces at one height give no second end", {s.z10}, -1, {s.z10}, {77}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* f = Milling<CMfgPocketFeature>({}, 0, 0, 0, 1);
        AQVList<int> sefs;
        for (int face : c.sefs) sefs.Append(face);
        f->SetSEFs(sefs);
        f->SetFaceIds5(List({77}));
        f->SetEndType(3);
        if (c.sheetZ >= 0) f->SetBottomProfileSheet(SheetAt(c.sheetZ));
        CMfgMappingContext::SplitThroughEndFaces(f);
        AQVList<int> got, first, second;
        f->GetSEFs(got);
        f->GetFaceIds5(first);
        f->GetFaceIds6(second);
        EXPECT_EQ(Items(got), c.expectedSefs);
        EXPECT_EQ(Items(first), c.expectedFirst);
        EXPECT_EQ(Items(second), c.expectedSecond);
        delete f;
    }
}

TEST(MillingTranslation, SideFacesWithinTheDepthBandBecomeCSFs) {
    const int block = processtest::MakeBlock();  // z in [0, 10]
    const int top = FaceWithNormal(block, 0, 0, 1), bottom = FaceWithNormal(block, 0, 0, -1);
    const int side = FaceWithNormal(block, 1, 0, 0), other = FaceWithNormal(block, -1, 0, 0);
    struct Case {
        std::string name;
        int cef;           // its inside point is the top; 0 none
        double direction;  // z of the axis
        double depth;
        bool moved;
    } cases[] = {
        {"the side spans exactly the depth", top, 1, 10, true},
        {"the side reaches below the depth", top, 1, 5, false},
        {"the side reaches above the top", bottom, 1, 10, false},
        {"seen from the bottom upwards", bottom, -1, 10, true},
        {"no top reference: kept inside", 0, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* f = Milling<CMfgPocketFeature>({other}, 2, 0, 0, c.direction);
        if (c.cef) f->SetCEFs(List({c.cef}));
        f->SetMaxDepth(c.depth);
        f->SetVSFs(List({side}));
        EXPECT_EQ(CMfgMappingContext::IsFaceOutsideDepthBand(side, f), c.moved ? 0 : 1);
        CMfgMappingContext::MoveInnerSideFaces(f);
        AQVList<int> csfs, vsfs;
        f->GetCSFs(csfs);
        f->GetVSFs(vsfs);
        EXPECT_EQ(Items(csfs), c.moved ? (std::vector<int>{other, side}) : (std::vector<int>{other}));
        EXPECT_EQ(Items(vsfs), c.moved ? (std::vector<int>{}) : (std::vector<int>{side}));
        delete f;
    }
}

// A 10 x 10 x 10 block with a blind 4 x 4 pocket cut 4 deep from its top: the pocket's four walls
// (keyed by the side of the pocket they stand on) and its floor at z = 6.
struct PocketBlock {
    int body = 0;
    int floor = 0;
    std::vector<int> walls;  // -x, +x, -y, +y
};

PocketBlock MakePocketBlock() {
    PocketBlock s;
    MDLBody body(Block(0, 0, 0, 10, 10, 10));
    AqvLinkList<int> pieces;
    EXPECT_EQ(body.Subtract(MDLBody(Block(0, 0, 6, 4, 4, 5)), pieces).GetStatus(), MIL_OK);
    s.body = body.GetTag();
    s.walls.assign(4, 0);
    for (int face : processtest::Faces(s.body)) {
        const QVUnitVector n = QVFace(face).GetPlaneNormal();
        const QVPosition p = GetFaceInnerPoint(QVFace(face));
        if (std::fabs(n.z() - 1) < 1e-9 && std::fabs(p.z() - 6) < 1e-6) s.floor = face;
        if (p.z() < 6 - 1e-6 || std::fabs(n.z()) > 1e-9) continue;  // the pocket walls span z 6..10
        if (std::fabs(p.x() + 2) < 1e-6) s.walls[0] = face;
        if (std::fabs(p.x() - 2) < 1e-6) s.walls[1] = face;
        if (std::fabs(p.y() + 2) < 1e-6) s.walls[2] = face;
        if (std::fabs(p.y() - 2) < 1e-6) s.walls[3] = face;
    }
    return s;
}

// A sheet copied from a face, with its edges mapped to the body face across the face's edge
// at the same place (the pocket wall standing on it).
struct ProfileSheet {
    int sheet = 0;
    AQVOrderedMap<int, int> ids;
};

ProfileSheet SheetOver(int face, const std::vector<int>& walls) {
    ProfileSheet p;
    p.sheet = CreateFaceSheetBody(QVFace(face)).GetTag();
    for (int edge : mdltest::EdgesOf(p.sheet)) {
        const QVPosition mid = QVEdge(edge).GetMidPos();
        for (int wall : walls)
            if (IsPointOnFace(QVFace(wall), mid, 0) || (MILFace(wall).GetClosestPointOn(mid).GetValue() - mid).len() < 1e-6)
                p.ids.SetAt(edge, wall);
    }
    return p;
}

bool IsRingOf(const std::vector<int>& ring, std::vector<int> faces) {
    std::vector<int> sorted = ring;
    std::sort(sorted.begin(), sorted.end());
    std::sort(faces.begin(), faces.end());
    if (sorted != faces) return false;
    for (size_t i = 0; i < ring.size(); ++i)
        if (AreFacesAdjacent(MILFace(ring[i]), MILFace(ring[(i + 1) % ring.size()])) != 1) return false;
    return true;
}

TEST(MillingTranslation, ABlindPocketsWallRingIsWalkedAlongItsProfile) {
    const PocketBlock s = MakePocketBlock();
    ASSERT_TRUE(s.floor && s.walls[0] && s.walls[1] && s.walls[2] && s.walls[3]);
    // The top profile lies in the opening at z = 10: the top face of a thin block over the pocket.
    const int lid = FaceWithNormal(Block(0, 0, 9, 4, 4, 1), 0, 0, 1);
    const ProfileSheet bottom = SheetOver(s.floor, s.walls), top = SheetOver(lid, s.walls);
    ASSERT_EQ(bottom.ids.GetCount(), 4);
    ASSERT_EQ(top.ids.GetCount(), 4);
    CMfgFaceMap identity;
    for (int face : processtest::Faces(s.body)) identity.SetAt(face, face);

    struct Case {
        std::string name;
        int type, endType, side;
        double z;          // axis
        bool fillets;      // fillet faces at the profile's end
        bool walked;
    };
    const std::vector<Case> cases = {
        {"bottom profile along the axis", 4, 1, 0, -1, false, true},
        {"top profile against the axis", 4, 1, 1, -1, false, true},
        {"bottom profile with the axis the other way", 4, 1, 0, 1, false, false},
        {"a through pocket is not walked", 4, 3, 0, -1, false, false},
        {"a slot is not walked", 6, 1, 0, -1, false, false},
        {"fillets at the bottom", 4, 1, 0, -1, true, false},
        {"fillets at the top", 4, 1, 1, -1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMfgMillingFeature* f = c.type == 4 ? static_cast<CMfgMillingFeature*>(new CMfgPocketFeature)
                                            : static_cast<CMfgMillingFeature*>(new CMfgSlotFeature);
        AQVList<int> csfs;
        for (int wall : s.walls) csfs.Append(wall);
        f->SetCSFs(csfs);
        const double axis[3] = {0, 0, c.z};
        f->SetAxis(axis);
        f->SetEndType(c.endType);
        if (c.fillets) (c.side == 0 ? f->SetBFFs(List({s.floor})) : f->SetTFFs(List({s.floor})));
        f->SetProfileSheetFaces(List({77}));
        const ProfileSheet& profile = c.side == 0 ? bottom : top;
        const int r = CMfgMappingContext::FindProfileWalls(profile.sheet, identity, f, profile.ids, c.side);
        AQVList<int> ring;
        f->GetProfileSheetFaces(ring);
        EXPECT_EQ(r, c.walked ? 1 : 0);
        if (c.walked) {
            EXPECT_TRUE(IsRingOf(Items(ring), s.walls)) << ::testing::PrintToString(Items(ring));
        } else {
            EXPECT_EQ(Items(ring), (std::vector<int>{77}));
        }
        delete f;
    }
    // Nothing to walk without a profile or with an id map naming no wall.
    auto* f = Milling<CMfgPocketFeature>({s.walls[0], s.walls[1], s.walls[2], s.walls[3]}, 0, 0, 0, -1);
    f->SetEndType(1);
    EXPECT_EQ(CMfgMappingContext::FindProfileWalls(0, identity, f, bottom.ids, 0), 0);
    EXPECT_EQ(CMfgMappingContext::FindProfileWalls(bottom.sheet, CMfgFaceMap(), f, bottom.ids, 0), 0);
    EXPECT_EQ(CMfgMappingContext::FindProfileWalls(bottom.sheet, identity, nullptr, bottom.ids, 0), 0);
    delete f;
}

}  // namespace
