// What the pocket mapper gives a closed feature (end type 6) beyond its record's face lists: the
// record's second direction as the shown axis, the closed blend lists as fillet features with their
// blend faces, the end faces, taper and machining type, the two undercut widths and, when both were
// measured, height and profile; a feature that cannot be measured shows no axis and no taper. And
// the list pass after grouping, which deepens an open slot to an island rising over its opening.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <TopoDS_Shape.hxx>

#include <memory>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "BlindFixtures.h"
#include "OcctPocketParts.h"
#include "PocketFixtures.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "featuremodel/QVSketch.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"

namespace {

AQVList<int> Tags(const std::vector<int>& tags) {
    AQVList<int> list;
    for (int t : tags)
        list.Append(t);
    return list;
}

// A constant fillet of radius 1 on the face, as the chamfer and fillet recognizer leaves it.
CflFeature* FilletOn(int face) {
    auto* data = new CflFeatureData;
    data->GetBlendFaces().Append(face);
    return new CflFeature(1, 1, data, new CflConstEdgeFillet(1.0, 0.0));
}

// The record of the chamber as the pocket collection leaves it: its ceiling and floor as CSFs, its
// outer walls as SSFs, the core's sides and foot fillets as SFFs, the fillets around the floor's
// inner loop as closed blend list B, and the chamber's second direction +z. The record owns the
// blends for the test's length.
struct ChamberRecord {
    CMfgMcPocketInfo record;
    std::vector<std::unique_ptr<CflFeature>> blends;
    explicit ChamberRecord(const paramtest::OcctClosedChamber& part) {
        record.m_endType = 6;
        record.m_volumeType = 1;
        record.m_csfFaces = Tags({part.ceiling, part.floor});
        record.m_ssfFaces = Tags(part.walls);
        std::vector<int> sides = part.coreWalls;
        sides.insert(sides.end(), part.footBlends.begin(), part.footBlends.end());
        record.m_sffFaces = Tags(sides);
        for (int face : part.footBlends) {
            blends.emplace_back(FilletOn(face));
            record.m_closedFilletsB.Append(blends.back().get());
        }
        record.m_profileVector[0] = 0.0;
        record.m_profileVector[1] = 0.0;
        record.m_profileVector[2] = 1.0;
    }
};

CMfgMillingFeature* MapRecord(CMfgMcPocketMapper& mapper, CMfgMcPocketInfo& record) {
    auto* feature = dynamic_cast<CMfgMillingFeature*>(CMfgFeatureFactory().CreateFeature(6, nullptr));
    mapper.CopyRecordToFeature(&record, &feature);
    return feature;
}

std::vector<double> AxisOf(const CMfgMillingFeature& f) {
    double a[3] = {9, 9, 9};
    f.GetProfileVector(a);
    return {a[0], a[1], a[2]};
}

}  // namespace

// The chamber around a core under a neck: measured at the floor's loop around the core's foot
// (6 from the walls when the foot is filleted: the mapper gives the feature no tool faces, so no
// blend offset is added) and at the ceiling's loop around the core (7); height 5, the profile of
// the core's foot with its centroid. B-surface copies give the same values. A chamber whose walls
// lie 5 and 8 from the core has no width: it keeps its machining type and its height but loses
// axis and taper, and gets no profile.
TEST(ClosedFeatureMapping, ChamberUnderANeckThroughTheMapper) {
    struct Case {
        const char* what;
        bool fillets, nurbs;
        double low;
        int measured;
        double width1;
    } cases[] = {
        {"sharp core foot", false, false, 5.0, 1, 7.0},
        {"filleted core foot", true, false, 5.0, 1, 6.0},
        {"sharp core foot, B-surfaces", false, true, 5.0, 1, 7.0},
        {"filleted core foot, B-surfaces", true, true, 5.0, 1, 6.0},
        {"walls 5 and 8 from the core", false, false, 4.0, 0, 0.0},
        {"walls 5 and 8 from the core, B-surfaces", false, true, 4.0, 0, 0.0},
    };
    CMfgMcPocketMapper mapper;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const paramtest::OcctClosedChamber part = paramtest::MakeClosedChamber(c.fillets, c.nurbs, c.low);
        ASSERT_NE(part.floor, 0);
        ASSERT_NE(part.ceiling, 0);
        ChamberRecord chamber(part);
        std::unique_ptr<CMfgMillingFeature> f(MapRecord(mapper, chamber.record));
        ASSERT_TRUE(f);
        EXPECT_EQ(f->GetSubType(), 1);
        EXPECT_EQ(f->GetMachiningType(), 0);
        QVSketch sketch;
        f->GetProfileCurve(sketch);
        double centroid[3] = {0, 0, 0};
        f->GetProfileCurveCentroid(centroid);
        EXPECT_NEAR(f->GetTeeHeight(), 5.0, 1e-6);
        if (!c.measured) {
            EXPECT_EQ(AxisOf(*f), (std::vector<double>{0, 0, 0}));
            EXPECT_EQ(f->GetTaperAngle(), 0.0);
            EXPECT_EQ(sketch.GetEntityCount(), 0);
            continue;
        }
        EXPECT_EQ(AxisOf(*f), (std::vector<double>{0, 0, 1}));
        EXPECT_NEAR(f->GetTaperAngle(), 90.0, 1e-6);
        EXPECT_NEAR(f->GetUndercutWidth1(), c.width1, 1e-6);
        EXPECT_NEAR(f->GetUndercutWidth2(), 7.0, 1e-6);
        EXPECT_GE(sketch.GetEntityCount(), 4);
        EXPECT_NEAR(centroid[0], 20.0, 1e-6);
        EXPECT_NEAR(centroid[1], 15.0, 1e-6);
        EXPECT_NEAR(centroid[2], 5.0, 1e-6);
    }
}

// A sharp tee groove round a post as the blind recognizer gives it: the cap's underside, the
// post's sides and the floor as CSFs, no side faces (those are the blends around the end faces'
// outer loops), the underside's normal as second direction. The widths find no walls, so axis
// and taper go; the groove keeps the height 4 between the cap's underside and the floor.
TEST(ClosedFeatureMapping, ASharpTeeGrooveRoundAPostKeepsItsHeight) {
    CMfgMcPocketMapper mapper;
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const blindtest::Part part = blindtest::MakeTeeGrooveAroundPost(nurbs);
        ASSERT_NE(part.body, 0);
        const int underside = blindtest::PlanarFace(part, QVVector(0, 0, -1), QVPosition(8, 8, 6));
        const int floor = blindtest::PlanarFace(part, QVVector(0, 0, 1), QVPosition(4, 4, 2));
        std::vector<int> faces{underside, floor};
        for (const QVVector& n : {QVVector(1, 0, 0), QVVector(-1, 0, 0), QVVector(0, 1, 0), QVVector(0, -1, 0)})
            faces.push_back(blindtest::PlanarFace(
                part, n, QVPosition(n.x() > 0 ? 11 : n.x() < 0 ? 9 : 10, n.y() > 0 ? 11 : n.y() < 0 ? 9 : 10, 4)));
        for (int face : faces)
            ASSERT_NE(face, 0);
        CMfgMcPocketInfo record;
        record.m_endType = 6;
        record.m_volumeType = 1;
        record.m_csfFaces = Tags(faces);
        record.m_profileVector[2] = -1.0;
        std::unique_ptr<CMfgMillingFeature> f(MapRecord(mapper, record));
        ASSERT_TRUE(f);
        EXPECT_EQ(f->GetMachiningType(), 0);
        EXPECT_EQ(f->GetUndercutWidth1(), 0.0);
        EXPECT_EQ(AxisOf(*f), (std::vector<double>{0, 0, 0}));
        EXPECT_EQ(f->GetTaperAngle(), 0.0);
        EXPECT_NEAR(f->GetTeeHeight(), 4.0, 1e-6);
        EXPECT_EQ(f->GetSubType(), 1);
    }
}

// A chamber without its ceiling among the CSFs has no against-axis face: multi-axis, and no axis
// or taper is shown.
TEST(ClosedFeatureMapping, AFeatureWithOneEndFaceIsMultiAxisWithoutAxis) {
    CMfgMcPocketMapper mapper;
    const paramtest::OcctClosedChamber part = paramtest::MakeClosedChamber(false, false);
    ASSERT_NE(part.floor, 0);
    ChamberRecord chamber(part);
    chamber.record.m_csfFaces = Tags({part.floor});
    std::unique_ptr<CMfgMillingFeature> f(MapRecord(mapper, chamber.record));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->GetMachiningType(), 2);
    EXPECT_EQ(AxisOf(*f), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(f->GetTaperAngle(), 0.0);
    EXPECT_EQ(f->GetUndercutWidth1(), 0.0);
    EXPECT_EQ(f->GetSubType(), 1);
}

// The closed blend lists become fillet features of the feature's own, each over a copy of its
// blend, and their blend faces the closed blend faces; a blend without data is left out, and a
// feature without blends gets empty lists.
TEST(ClosedFeatureMapping, ClosedBlendListsBecomeTheFeaturesFilletLists) {
    CMfgMcPocketMapper mapper;
    const paramtest::OcctClosedChamber part = paramtest::MakeClosedChamber(true, false);
    ASSERT_EQ(part.footBlends.size(), 4u);
    ChamberRecord chamber(part);
    CflFeature bare(1, 1, nullptr, new CflConstEdgeFillet(1.0, 0.0));
    chamber.record.m_closedFilletsA.Append(&bare);
    chamber.record.m_closedFilletsA.Append(chamber.blends[0].get());
    std::unique_ptr<CMfgMillingFeature> f(MapRecord(mapper, chamber.record));
    ASSERT_TRUE(f);

    CMfgPtrList a, b;
    EXPECT_EQ(f->GetClosedFilletFeaturesA(a), 1);
    EXPECT_EQ(f->GetClosedFilletFeaturesB(b), 4);
    std::vector<int> faces;
    for (auto pos = b.GetHeadPosition(); pos;) {
        auto* fillet = dynamic_cast<CMfgFilletFeature*>(static_cast<CMfgFeature*>(b.GetNext(pos)));
        ASSERT_TRUE(fillet);
        ASSERT_TRUE(fillet->GetCflFeature());
        EXPECT_EQ(fillet->GetType(), 9);
        for (const auto& blend : chamber.blends)
            EXPECT_NE(fillet->GetCflFeature(), blend.get());
        faces.push_back(fillet->GetCflFeature()->GetData()->GetBlendFaces()[0]);
    }
    EXPECT_EQ(faces, part.footBlends);
    AQVList<int> facesA, facesB;
    f->GetClosedBlendFacesA(facesA);
    f->GetClosedBlendFacesB(facesB);
    EXPECT_EQ(facesA.GetCount(), 1);
    EXPECT_EQ(facesA[0], part.footBlends[0]);
    EXPECT_EQ(facesB.GetCount(), 4);

    const paramtest::OcctClosedChamber sharp = paramtest::MakeClosedChamber(false, false);
    ChamberRecord plain(sharp);
    std::unique_ptr<CMfgMillingFeature> g(MapRecord(mapper, plain.record));
    CMfgPtrList none;
    AQVList<int> noFaces;
    EXPECT_EQ(g->GetClosedFilletFeaturesA(none) + g->GetClosedFilletFeaturesB(none), 0);
    EXPECT_EQ(g->GetClosedBlendFacesB(noFaces).GetCount(), 0);
    EXPECT_EQ(g->GetSubType(), 1);
}

namespace {

// The one face of the body through the point, 0 when none or several pass through it.
int FaceAt(int body, double x, double y, double z) {
    QVTagList faces;
    QVBody(body).GetAllFaces(faces);
    int found = 0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        if (QVFace(faces[i]).GetDistanceTo(QVPosition(x, y, z)) > 1e-6)
            continue;
        if (found)
            return 0;
        found = faces[i];
    }
    return found;
}

// The slot [10, 30] x [0, 20] cut from the top (z = 20) of the block [0, 40] x [0, 30] x [0, 20]
// down to the floor z = 12, open at y = 0, and on its floor the boss [17, 23] x [8, 12] rising to
// z = 24, 4 over the slot's opening.
struct IslandSlotPart {
    int body = 0, floor = 0, top = 0, bossTop = 0;
};

IslandSlotPart MakeIslandSlot(bool nurbs) {
    IslandSlotPart part;
    TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(40, 30, 20)).Shape();
    BRepAlgoAPI_Cut cut(block, BRepPrimAPI_MakeBox(gp_Pnt(10, -1, 12), gp_Pnt(30, 20, 21)).Shape());
    if (!cut.IsDone())
        return part;
    BRepAlgoAPI_Fuse fuse(cut.Shape(), BRepPrimAPI_MakeBox(gp_Pnt(17, 8, 12), gp_Pnt(23, 12, 24)).Shape());
    if (!fuse.IsDone())
        return part;
    part.body = pockettest::ToBody(fuse.Shape(), nurbs);
    if (part.body == 0)
        return part;
    part.floor = FaceAt(part.body, 12, 2, 12);
    part.top = FaceAt(part.body, 35, 25, 20);
    part.bossTop = FaceAt(part.body, 20, 10, 24);
    return part;
}

} // namespace

// After grouping the mapper's list pass deepens each open slot with islands that it appended to
// the farthest plane of its region: the island's top, 12 over the floor, not the block's top at 8.
// A slot of an earlier flow, before the pass's start, is left alone, as is a slot without the mark.
TEST(ClosedFeatureMapping, TheListPassExtendsAnOpenSlotToItsIsland) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const IslandSlotPart part = MakeIslandSlot(nurbs);
        ASSERT_NE(part.floor, 0);
        ASSERT_NE(part.top, 0);
        ASSERT_NE(part.bossTop, 0);
        CMfgFeatureFactory factory;
        auto make = [&](int mark) {
            auto* s = dynamic_cast<CMfgMillingFeature*>(factory.CreateFeature(6, nullptr));
            const double down[3] = {0, 0, -1};
            s->SetAxis(down);
            s->SetOpenSlotWithIslands(mark);
            s->SetCEFs(Tags({part.floor}));
            s->SetFaceIds6(Tags({part.top}));
            s->SetMaxDepth(8.0);
            return s;
        };
        auto* earlier = make(1);
        auto* slot = make(1);
        auto* unmarked = make(0);
        auto* boss = dynamic_cast<CMfgMillingFeature*>(factory.CreateFeature(8, nullptr));
        boss->SetCEFs(Tags({part.bossTop}));
        for (CMfgMillingFeature* s : {earlier, slot, unmarked})
            s->AddIsland(boss);
        CMfgPtrList features;
        for (CMfgMillingFeature* s : {earlier, slot, unmarked})
            features.AddTail(s);
        CMfgMcPocketMapper mapper;
        mapper.ComputeListParameters(features, 1);
        EXPECT_NEAR(slot->GetMaxDepth(), 12.0, 1e-6);
        AQVList<int> ends;
        slot->GetFaceIds6(ends);
        ASSERT_EQ(ends.GetCount(), 1);
        EXPECT_EQ(ends[0], part.bossTop);
        EXPECT_DOUBLE_EQ(earlier->GetMaxDepth(), 8.0);
        EXPECT_DOUBLE_EQ(unmarked->GetMaxDepth(), 8.0);
        for (CMfgMillingFeature* s : {earlier, slot, unmarked}) {
            s->RemoveIsland(boss);
            delete s;
        }
        delete boss;
    }
}
