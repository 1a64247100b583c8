// The blend classes of a pocket record on the OCCT pocket whose walls and floor are rounded: floor
// fillets and the vertex blends beside them are bottom blends, wall corner fillets side blends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "PocketFixtures.h"
#include "PocketTestSupport.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/McPocketCflLookup.h"
#include "pockets/model/McPocketRecognitionSettings.h"
#include "pockets/pipeline/McPocketPipeline.h"

using pockettest::Ints;
using pockettest::MakeFilletedPocket;
using pockettest::PocketPart;

namespace {

class BlendClassification : public ::testing::Test {
protected:
    void SetUp() override { ResetMcPocketPipelineState(); }
    void TearDown() override { ResetMcPocketPipelineState(); }
};

using pockettest::KernelBodyCount;

struct FilletedRecord {
    PocketPart part;
    AQVList<CflFeature*> blends;
    CMfgMcPocketInfo record;
    std::vector<int> floorFillets, cornerFillets, vertexBlends;
};

// The record of the filleted pocket as the blind recognizer gives it, with the part's blends.
void MakeRecord(FilletedRecord& r) {
    r.part = MakeFilletedPocket();
    McPocketRecognitionSettings settings;
    for (int face : r.part.blends) {
        CflFeature* blend = nullptr;
        GetFaceCflFeature(settings, face, blend);
        ASSERT_NE(blend, nullptr);
        r.blends.Add(blend);
        if (blend->GetTopologicalType() == 2) {
            r.vertexBlends.push_back(face);
        } else if (blend->GetData()->GetSide1Faces().Find(r.part.floor) ||
                   blend->GetData()->GetSide2Faces().Find(r.part.floor)) {
            r.floorFillets.push_back(face);
        } else {
            r.cornerFillets.push_back(face);
        }
    }
    r.record.m_pocketKind = 1;
    r.record.m_volumeType = 1;
    r.record.m_endType = 1;
    r.record.m_csfFaces = Ints(r.part.walls);
    r.record.m_cefFaces = Ints({r.part.floor});
    r.record.m_sefFaces = Ints({r.part.top});
    r.record.m_faceIds5 = r.record.m_cefFaces;
    r.record.m_faceIds6 = r.record.m_sefFaces;
}

} // namespace

TEST_F(BlendClassification, FloorFilletsAreBottomBlendsAndCornerFilletsSideBlends) {
    CMfgMcPocketMapper mapper;
    FilletedRecord r;
    MakeRecord(r);
    ASSERT_EQ(r.floorFillets.size(), 4u);
    ASSERT_EQ(r.cornerFillets.size(), 4u);
    ASSERT_EQ(r.vertexBlends.size(), 4u);
    mapper.ClassifyPocketBlends(r.blends, &r.record);
    for (int face : r.floorFillets)
        EXPECT_TRUE(r.record.m_bffFaces.Find(face)) << face;
    for (int face : r.vertexBlends)
        EXPECT_TRUE(r.record.m_bffFaces.Find(face)) << face;
    for (int face : r.cornerFillets)
        EXPECT_TRUE(r.record.m_sffFaces.Find(face)) << face;
    EXPECT_EQ(r.record.m_bffFaces.GetCount(), 8);
    EXPECT_EQ(r.record.m_bottomFillets.GetCount(), 8);
    EXPECT_EQ(r.record.m_sffFaces.GetCount(), 4);
    EXPECT_EQ(r.record.m_sideFillets.GetCount(), 4);
    EXPECT_EQ(r.record.m_tffFaces.GetCount(), 0);
    EXPECT_EQ(r.record.m_otherBlendFaces.GetCount(), 0);
    // A class's faces and features correspond one to one.
    for (int i = 0; i < r.record.m_bottomFillets.GetCount(); ++i)
        EXPECT_TRUE(r.record.m_bffFaces.Find(r.record.m_bottomFillets[i]->GetData()->GetBlendFaces()[0]));
}

TEST_F(BlendClassification, EndFacesDecideTheClassesAndTheBodySenseOption) {
    struct Case {
        const char* name;
        bool floorAsTop; // the floor listed as FaceIds6 instead of FaceIds5
        bool floorAsEnd; // the floor and the walls also SEF faces
        int bodySense;
        int bottom, top, side, other;
    } cases[] = {
        {"as recognized", false, false, 1, 8, 0, 4, 0},
        {"body sense off", false, false, 0, 8, 0, 4, 0},
        // Fillets against a FaceIds6 floor are top blends; the vertex blends beside them follow.
        {"floor on top", true, false, 1, 0, 8, 4, 0},
        // Blends whose support faces all lie on end faces leave their class for the other blends;
        // the vertex blends, without support faces, stay.
        {"walls and floor also end faces", false, true, 1, 4, 0, 0, 8},
    };
    for (const Case& c : cases) {
        CMfgMcPocketMapper mapper;
        mapper.SetBodySense(c.bodySense);
        FilletedRecord r;
        MakeRecord(r);
        if (c.floorAsTop) {
            r.record.m_faceIds5.RemoveAll();
            r.record.m_faceIds6 = Ints({r.part.floor});
        }
        if (c.floorAsEnd) {
            r.record.m_sefFaces.Add(r.part.floor);
            for (int wall : r.part.walls)
                r.record.m_sefFaces.Add(wall);
        }
        mapper.ClassifyPocketBlends(r.blends, &r.record);
        EXPECT_EQ(r.record.m_bffFaces.GetCount(), c.bottom) << c.name;
        EXPECT_EQ(r.record.m_tffFaces.GetCount(), c.top) << c.name;
        EXPECT_EQ(r.record.m_sffFaces.GetCount(), c.side) << c.name;
        EXPECT_EQ(r.record.m_otherBlendFaces.GetCount(), c.other) << c.name;
        EXPECT_EQ(r.record.m_extraFillets.GetCount(), c.other) << c.name;
    }
}

TEST_F(BlendClassification, NoBlendsWriteNothing) {
    CMfgMcPocketMapper mapper;
    CMfgMcPocketInfo record;
    record.m_bffFaces = Ints({5});
    mapper.ClassifyPocketBlends(AQVList<CflFeature*>(), &record);
    EXPECT_EQ(record.m_bffFaces.GetCount(), 1);
    mapper.ClassifyPocketBlends(AQVList<CflFeature*>(), nullptr);
}

TEST_F(BlendClassification, BlendsAttachedToNothingOfThePocketLeaveTheRecord) {
    struct Case {
        const char* name;
        bool walls, floor;
        int bottomLeft;
    } cases[] = {
        {"walls and floor", true, true, 8},
        // The floor alone holds the floor fillets, and through them the vertex blends.
        {"floor only", false, true, 8},
        {"neither", false, false, 0},
    };
    for (const Case& c : cases) {
        CMfgMcPocketMapper mapper;
        FilletedRecord r;
        MakeRecord(r);
        mapper.ClassifyPocketBlends(r.blends, &r.record);
        ASSERT_EQ(r.record.m_bottomFillets.GetCount(), 8);
        r.record.m_sffFaces.RemoveAll();
        r.record.m_sideFillets.RemoveAll();
        if (!c.walls)
            r.record.m_csfFaces.RemoveAll();
        if (!c.floor)
            r.record.m_cefFaces.RemoveAll();
        mapper.DropUnattachedBlends(&r.record);
        EXPECT_EQ(r.record.m_bottomFillets.GetCount(), c.bottomLeft) << c.name;
        EXPECT_EQ(r.record.m_bffFaces.GetCount(), c.bottomLeft) << c.name;
    }
}

TEST_F(BlendClassification, AFilletedFloorGetsProfileSheetsOutToTheWalls) {
    struct Case {
        const char* name;
        int profileFlag;
        bool secondFloor;
        int draftType;
        bool made;
    } cases[] = {
        {"filleted floor", 1, false, 1, true},
        {"profile flag off", 0, false, 1, false},
        {"two floor faces", 1, true, 1, false},
        // Without a uniform draft the top sheet is not a copy of the bottom one: neither is kept.
        {"no uniform draft", 1, false, 0, false},
    };
    for (const Case& c : cases) {
        CMfgMcPocketMapper mapper;
        FilletedRecord r;
        MakeRecord(r);
        mapper.ClassifyPocketBlends(r.blends, &r.record);
        r.record.m_pocketIntC = c.profileFlag;
        if (c.secondFloor)
            r.record.m_cefFaces.Add(r.part.top);
        r.record.m_axis[2] = -1.0;
        r.record.m_bottomCentroid = QVPosition(5, 5, 5);
        r.record.m_topCentroid = QVPosition(5, 5, 10);
        r.record.m_draftType = c.draftType;
        CMfgFeatureFactory factory;
        std::unique_ptr<CMfgFeature> feature(factory.CreateFeature(4, nullptr));
        auto* pocket = dynamic_cast<CMfgMillingFeature*>(feature.get());
        const int bodiesBefore = KernelBodyCount();
        mapper.CompleteFeatureProfiles(&r.record, pocket);
        // The feature holds the two sheets; every other body made on the way (the wires of the
        // corner lines, the sheets of a failed road) is gone.
        EXPECT_EQ(KernelBodyCount(), bodiesBefore + (c.made ? 2 : 0)) << c.name;
        EXPECT_EQ(r.record.m_bottomBody, 0) << c.name;
        EXPECT_EQ(r.record.m_topBody, 0) << c.name;
        ASSERT_EQ(pocket->GetBottomProfileSheet() != 0, c.made) << c.name;
        if (!c.made) {
            EXPECT_EQ(pocket->GetTopProfileSheet(), 0) << c.name;
            continue;
        }
        // The floor outline pushed out to the walls: each wall's line at the wall plane, joined to
        // the floor fillets' spring ends, all in the floor plane; the top sheet the same at the top.
        for (int side = 0; side < 2; ++side) {
            const int sheet = side == 0 ? pocket->GetBottomProfileSheet() : pocket->GetTopProfileSheet();
            ASSERT_NE(sheet, 0) << side;
            QVTagList edges;
            QVBody(sheet).GetAllEdges(edges);
            EXPECT_EQ(edges.GetCount(), 12) << side;
            double xmin = 1e9, xmax = -1e9;
            for (int i = 0; i < edges.GetCount(); ++i) {
                const QVPosition a = GetEdgeStartPos(QVEdge(edges[i]));
                EXPECT_NEAR(a.z(), side == 0 ? 5.0 : 10.0, 1e-9);
                xmin = std::min(xmin, a.x());
                xmax = std::max(xmax, a.x());
            }
            EXPECT_NEAR(xmin, 5.0, 1e-9);
            EXPECT_NEAR(xmax, 15.0, 1e-9);
            AQVOrderedMap<int, int> map;
            if (side == 0) {
                pocket->GetBottomProfile(map);
            } else {
                pocket->GetTopProfile(map);
            }
            // The four wall lines stand for the floor fillets.
            EXPECT_EQ(map.GetCount(), 4) << side;
            auto pos = map.GetStartPosition();
            while (pos) {
                int edge = 0, face = 0;
                map.GetNextAssoc(pos, edge, face);
                EXPECT_NE(std::find(r.floorFillets.begin(), r.floorFillets.end(), face),
                          r.floorFillets.end());
            }
        }
        EXPECT_NE(pocket->GetBottomShape(), nullptr);
        EXPECT_NE(pocket->GetTopShape(), nullptr);
    }
}

// The rim chamfers of the chamfered pocket (1 wide, rim at z = 10, floor at z = 5) have convex
// springs on the top face and on the walls. Supported by plain faces (kinds 1 and 4) none counts;
// with another support on one side, a chamfer lies on the plane of the top exactly when the
// springs of its first side run in that plane, and none lies on the plane of the floor.
TEST_F(BlendClassification, ARimChamferLiesOnThePlaneOfTheTop) {
    const PocketPart part = pockettest::MakeChamferedRimPocket();
    ASSERT_NE(part.body, 0);
    ASSERT_EQ(part.blends.size(), 4u);
    McPocketRecognitionSettings settings;
    int onTop = 0;
    for (int face : part.blends) {
        CflFeature* blend = nullptr;
        GetFaceCflFeature(settings, face, blend);
        ASSERT_NE(blend, nullptr);
        CflFeatureData* data = blend->GetData();
        ASSERT_NE(data, nullptr);
        const AQVList<int>& one = data->GetSide1Edges();
        ASSERT_GT(one.GetCount(), 0);
        const bool firstSideOnTop = std::fabs(QVCoEdge(one[0]).GetMidPos().z() - 10.0) < 1e-6;
        EXPECT_EQ(CMfgMcPocketMapper::CflSpringEdgeOnFacePlane(blend, part.top), 0) << face;
        const int support = data->GetSide2Support();
        data->SetSide2Support(2);
        EXPECT_EQ(CMfgMcPocketMapper::CflSpringEdgeOnFacePlane(blend, part.top), firstSideOnTop ? 1 : 0) << face;
        EXPECT_EQ(CMfgMcPocketMapper::CflSpringEdgeOnFacePlane(blend, part.floor), 0) << face;
        EXPECT_EQ(CMfgMcPocketMapper::CflSpringEdgeOnFacePlane(blend, 0), 0);
        data->SetSide2Support(support);
        onTop += firstSideOnTop ? 1 : 0;
    }
    // The fixture has chamfers of both orders of sides.
    EXPECT_GT(onTop, 0);
    EXPECT_LT(onTop, 4);
    EXPECT_EQ(CMfgMcPocketMapper::CflSpringEdgeOnFacePlane(nullptr, part.top), 0);
}
