// The chamfer and fillet data record over the blind pocket: faces across fins, support kinds,
// repairs after the body changed, edge records and the side-run test.
#include <gtest/gtest.h>

#include <vector>

#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "PartBuilder.h"
#include "featuremodel/CflRecords.h"
#include "featuremodel/CflFeatureData.h"
#include "ffeature/topology/QVFeature.h"

namespace {

AQVList<int> ListOf(const std::vector<int>& tags) {
    AQVList<int> list;
    for (int t : tags) list.Add(t);
    return list;
}

// The co-edges of a face's first loop, in loop order.
std::vector<int> FinsOf(int face) {
    std::vector<int> out;
    const MILCoEdge first = MILFace(face).GetFirstLoop().GetFirstCoEdge();
    MILCoEdge c = first;
    for (int i = 0; i < 100 && c.GetTag(); ++i) {
        out.push_back(c.GetTag());
        c = c.GetNext();
        if (c.GetTag() == first.GetTag()) break;
    }
    return out;
}

// The fin of `face` whose partner lies on `other`.
int FinTowards(int face, int other) {
    for (int fin : FinsOf(face))
        if (MILCoEdge(fin).GetAdjacentFace().GetTag() == other) return fin;
    return 0;
}

class CflData : public ::testing::Test {
protected:
    void SetUp() override {
        part = topotest::MakeBlindPocket();
        CflFeatureData::ResetCurrentBody();
    }
    void TearDown() override { CflFeatureData::ResetCurrentBody(); }
    int Face(int i) const { return part.faces[static_cast<size_t>(i)]; }
    topotest::Part part;
};

TEST_F(CflData, EmptyBlendListDerivesNothingAndLeavesTheCurrentBody) {
    CflFeatureData::CurrentBody = 77;
    const std::vector<int> floorFins = FinsOf(Face(1));
    CflFeatureData data(AQVList<int>(), ListOf(floorFins), AQVList<int>(), AQVList<int>(), AQVList<int>());
    EXPECT_EQ(CflFeatureData::CurrentBody, 77);
    EXPECT_EQ(data.GetSide1Faces().GetCount(), 0);
    EXPECT_EQ(data.GetSide1Edges().GetCount(), 4);
}

TEST_F(CflData, FacesAcrossFinsAreCollectedOnce) {
    // Two walls treated as the blend: their fins on the floor edge lead to the floor, once.
    const int floor = Face(1), wallA = Face(2), wallB = Face(3);
    const AQVList<int> side1 = ListOf({FinTowards(wallA, floor), FinTowards(wallB, floor)});
    const AQVList<int> side2 = ListOf({FinTowards(wallA, Face(0))});
    CflFeatureData data(ListOf({wallA, wallB}), side1, side2, AQVList<int>(), AQVList<int>());
    EXPECT_EQ(CflFeatureData::CurrentBody, part.body);
    ASSERT_EQ(data.GetSide1Faces().GetCount(), 1);
    EXPECT_EQ(data.GetSide1Faces()[0], floor);
    ASSERT_EQ(data.GetSide2Faces().GetCount(), 1);
    EXPECT_EQ(data.GetSide2Faces()[0], Face(0));
    EXPECT_EQ(data.GetSide1Support(), 1);
    EXPECT_EQ(data.GetEndKind(), 0);
    EXPECT_EQ(data.IsFlagA(), 0);
    QVPosition p1, p2;
    data.GetReferencePoints(p1, p2);
    EXPECT_NEAR(p1.z(), 2.0, 1e-9);  // on the floor edge
    EXPECT_NEAR(p2.z(), 4.0, 1e-9);  // on the rim

    // Copies keep everything; the pointer form accepts null.
    CflFeatureData* clone = data.Clone();
    EXPECT_EQ(clone->GetSide1Faces().GetCount(), 1);
    QVPosition c1, c2;
    clone->GetReferencePoints(c1, c2);
    EXPECT_EQ(c1.distance(p1), 0.0);
    delete clone;
    CflFeatureData fromNull(static_cast<const CflFeatureData*>(nullptr));
    EXPECT_EQ(fromNull.GetBlendFaces().GetCount(), 0);
    AQVList<int> bodyFaces;
    CflFeatureData::GetBodyFaces(bodyFaces);
    EXPECT_EQ(bodyFaces.GetCount(), 11);
}

TEST_F(CflData, SupportKinds) {
    struct Case {
        int side1, side2, other;
    };
    for (const Case& c : {Case{1, 4, 0}, Case{4, 4, 0}, Case{1, 1, 0}, Case{1, 2, 1}, Case{3, 3, 1}}) {
        CflFeatureData data;
        data.SetSide1Support(c.side1);
        data.SetSide2Support(c.side2);
        EXPECT_EQ(data.HasSupportOtherThan1Or4(), c.other) << c.side1 << "," << c.side2;
    }
    const int usesFins[] = {0, 1, 0, 1, 1, 0, 0};
    const int isKind[] = {0, 1, 1, 1, 1, 1, 0};
    for (int k = 0; k <= 6; ++k) {
        EXPECT_EQ(CflSupportUsesFins(k), usesFins[k]) << k;
        EXPECT_EQ(CflIsSupportKind(k), isKind[k]) << k;
    }
}

TEST_F(CflData, RefreshAndRepairAfterFacesDisappear) {
    const int floor = Face(1), wallA = Face(2);
    CflFeatureData data(ListOf({wallA}), ListOf({FinTowards(wallA, floor)}), ListOf({FinTowards(wallA, Face(0))}),
                        AQVList<int>(), AQVList<int>());
    // The floor is gone from the face list: side 1 loses it, side 2 keeps the top.
    AQVList<int> remaining;
    for (int i = 0; i < 11; ++i)
        if (i != 1) remaining.Add(Face(i));
    CflFeatureData refreshed(data);
    refreshed.RefreshFromFaces(remaining);
    EXPECT_EQ(refreshed.GetBlendFaces().GetCount(), 1);
    EXPECT_EQ(refreshed.GetSide2Faces().GetCount(), 1);
    // The fins are still the wall's, so the floor across them comes back.
    EXPECT_EQ(refreshed.GetSide1Faces().GetCount(), 1);

    // Repair: side 1 emptied looks for the face its reference point lies on; the point is on the
    // floor edge, between two faces, so none is taken. A side that was empty before stays empty.
    CflFeatureData repaired(data);
    repaired.RepairSideFaces(remaining);
    EXPECT_EQ(repaired.GetSide2Faces().GetCount(), 1);
    EXPECT_EQ(repaired.GetSide1Faces().GetCount(), 0);
    CflFeatureData empty(ListOf({wallA}), AQVList<int>(), AQVList<int>(), AQVList<int>(), AQVList<int>());
    empty.RepairSideFaces(remaining);
    EXPECT_EQ(empty.GetSide1Faces().GetCount(), 0);
}

TEST_F(CflData, EdgeRecordSwapsItsFacesForOppositeSense) {
    const int floor = Face(1), wallA = Face(2);
    const int edge = MILCoEdge(FinTowards(floor, wallA)).GetEdge().GetTag();
    CflEdgeFeature same(edge, 1), opposite(edge, 0);
    EXPECT_EQ(same.m_orientation, 1);
    EXPECT_EQ(opposite.m_orientation, 2);
    EXPECT_EQ(same.m_face1, opposite.m_face2);
    EXPECT_EQ(same.m_face2, opposite.m_face1);
    const int firstFinFace = MILCoEdge(MILEdge(edge).GetFirstCoEdge()).GetFace().GetTag();
    EXPECT_EQ(same.m_face1, firstFinFace);
    EXPECT_NEAR(same.m_length, 4.0, 1e-9);
    EXPECT_NEAR(same.GetMidPosition().z(), 2.0, 1e-9);
    const std::vector<CflEdgeFeature*> copies = CflEdgeFeature::CopyList({&same, nullptr, &opposite});
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[1]->m_orientation, 2);
    for (CflEdgeFeature* c : copies) delete c;
}

TEST_F(CflData, SidesBrokenWhenFinsAreNotOneRun) {
    const std::vector<int> fins = FinsOf(Face(1));  // the floor's four co-edges
    CflConstEdgeFillet constant;
    CflVariableEdgeFillet variable(nullptr, nullptr, 0, QVVector(1, 0, 0));
    struct Case {
        const char* what;
        std::vector<int> side1;
        const CflGeom* geom;
        int flagA, support, broken;
    };
    const std::vector<Case> cases = {
        {"consecutive", {fins[0], fins[1], fins[2]}, &constant, 0, 1, 0},
        {"wrapping round", {fins[3], fins[0]}, &constant, 0, 1, 0},
        {"gap", {fins[0], fins[2]}, &constant, 0, 1, 1},
        {"flag A", {fins[0]}, &constant, 1, 1, 1},
        {"variable radius", {fins[0], fins[2]}, &variable, 0, 1, 0},
        {"other support", {fins[0], fins[2]}, &constant, 0, 2, 0},
        {"no geometry", {fins[0], fins[2]}, nullptr, 0, 1, 0},
    };
    for (const Case& c : cases) {
        CflFeatureData data(ListOf({Face(1)}), ListOf(c.side1), ListOf({fins[0]}), AQVList<int>(), AQVList<int>());
        data.SetFlagA(c.flagA);
        data.SetSide1Support(c.support);
        EXPECT_EQ(aqv_cfl_sides_broken(c.geom, &data), c.broken) << c.what;
    }
    EXPECT_EQ(aqv_cfl_sides_broken(&constant, nullptr), 0);
}

TEST(RecognizerFeature, ValueListIsMadeOnFirstUseAndFreedWithTheFeature) {
    QVObject* feature = new QVFeature;
    EXPECT_EQ(feature->HasValueList(), 0);
    EXPECT_NE(feature->GetValueList(), nullptr);
    EXPECT_EQ(feature->HasValueList(), 1);
    delete feature;
}

}  // namespace
