// Recognition faces of a copied part become transparent blends from the chamfer or fillet feature
// recorded on them: the feature's side faces and further faces, named on the source part, become
// the copy's neighbouring faces linked to them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/RecognitionAttribs.h"
#include "PartBuilder.h"
#include "featuremodel/CflRecords.h"
#include "ffeature/topology/AqvBody.h"
#include "ffeature/topology/AqvGlobals.h"

namespace {

std::map<int, CflFeature*> g_recorded;

CflFeature* RecordedBlend(int face) {
    auto it = g_recorded.find(face);
    return it == g_recorded.end() ? nullptr : it->second;
}

std::vector<int> SourceTags(const AQV_Lin_List& faces) {
    std::vector<int> out;
    for (int i = 0; i < faces.num_entry(); ++i)
        out.push_back(GetPartLinkOfFace(QVFace(static_cast<AQV_FACE*>(faces[i])->m_tag)).GetTag());
    return out;
}

// The filleted slot copied with its face links; source faces 3 floor, 4 and 5 walls, 6 and 7 the
// fillets, 10 and 11 the end faces.
class BlendData : public ::testing::Test {
protected:
    void SetUp() override {
        part = topotest::MakeFilletedSlot();
        DefinePartLink(MILFace(part.faces[0]).GetEntity());
        CopyBodyWithFaceLinks(copy, QVBody(part.body));
        ASSERT_NE(copy.GetTag(), 0);
        previous = GetAqvBlendFeatureLookup();
        SetAqvBlendFeatureLookup(&RecordedBlend);
    }
    void TearDown() override {
        SetAqvBlendFeatureLookup(previous);
        g_recorded.clear();
        ReleasePartLink();
    }
    // The copy's face linked to the source face of the index.
    int CopyOf(int index) const { return FindFaceByLink(copy, QVFace(part.faces[static_cast<size_t>(index)])).GetTag(); }
    int Source(int index) const { return part.faces[static_cast<size_t>(index)]; }

    topotest::Part part;
    QVBody copy;
    AqvBlendFeatureLookup previous = nullptr;
};

TEST_F(BlendData, SidesAndFurtherFacesAreTheLinkedNeighbours) {
    struct Case {
        const char* name;
        CflGeom* geom;
        int support;           // the side-1 support kind
        bool withSide2;        // the wall as side-2 face
        bool blend;            // made transparent
        std::vector<int> further;  // source indexes of the third list
    } cases[] = {
        {"constant fillet", new CflConstEdgeFillet(-1.0, 0.0), 1, true, true, {10}},
        {"vertex fillet on any support", new CflVertexFillet(1.0), 2, true, true, {10}},
        {"fillet on an odd support", new CflConstEdgeFillet(-1.0, 0.0), 2, true, false, {}},
        {"chamfer on an odd support", new CflEdgeChamfer(0.7, 0.8, 1.0), 2, true, true, {10}},
        {"one-sided chamfer", new CflEdgeChamfer(0.7, 0.8, 1.0), 2, false, true, {10, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* data = new CflFeatureData;
        data->GetSide1Faces().Append(Source(3));
        if (c.withSide2) data->GetSide2Faces().Append(Source(4));
        // A source face that is no neighbour of the fillet is passed over.
        data->GetFourthIdListFaces().Append(Source(5));
        data->GetFourthIdListFaces().Append(Source(10));
        data->SetSide1Support(c.support);
        CflFeature feature(1, 1, data, c.geom);
        g_recorded[CopyOf(6)] = &feature;

        aqv_globals globals;
        AQV_BODY body(copy.GetTag());
        ASSERT_EQ(body.init_dts(), 1);
        AQV_FACE* fillet = body.find_face(CopyOf(6));
        ASSERT_NE(fillet, nullptr);
        fillet->build_blend_data();
        ASSERT_EQ(fillet->is_blend(), c.blend ? 1 : 0);
        if (c.blend) {
            EXPECT_EQ(fillet->blend_data()->feature(), &feature);
            AQV_Lin_List one, two, three;
            fillet->blend_copy(1, one);
            fillet->blend_copy(2, two);
            fillet->blend_copy(3, three);
            EXPECT_EQ(SourceTags(one), std::vector<int>({Source(3)}));
            EXPECT_EQ(SourceTags(two), c.withSide2 ? std::vector<int>({Source(4)}) : std::vector<int>());
            std::vector<int> further;
            for (int i : c.further) further.push_back(Source(i));
            EXPECT_EQ(SourceTags(three), further);
        }
        // A face without a recorded feature stays as it is.
        AQV_FACE* other = body.find_face(CopyOf(7));
        ASSERT_NE(other, nullptr);
        other->build_blend_data();
        EXPECT_EQ(other->is_blend(), 0);
        g_recorded.clear();
    }
}

TEST_F(BlendData, NoLookupNoDataOrInnerLoopsMakeNoBlend) {
    aqv_globals globals;
    AQV_BODY body(copy.GetTag());
    ASSERT_EQ(body.init_dts(), 1);
    AQV_FACE* fillet = body.find_face(CopyOf(6));
    ASSERT_NE(fillet, nullptr);
    // A feature without a data record.
    CflFeature bare(1, 1, nullptr, new CflConstEdgeFillet(-1.0, 0.0));
    g_recorded[CopyOf(6)] = &bare;
    fillet->build_blend_data();
    EXPECT_EQ(fillet->is_blend(), 0);
    // No lookup registered.
    auto* data = new CflFeatureData;
    data->GetSide1Faces().Append(Source(3));
    CflFeature feature(1, 1, data, new CflConstEdgeFillet(-1.0, 0.0));
    g_recorded[CopyOf(6)] = &feature;
    SetAqvBlendFeatureLookup(nullptr);
    fillet->build_blend_data();
    EXPECT_EQ(fillet->is_blend(), 0);
    SetAqvBlendFeatureLookup(&RecordedBlend);
    fillet->build_blend_data();
    EXPECT_EQ(fillet->is_blend(), 1);
    // A face with an inner loop is never a transparent blend: the counterbore's step.
    const topotest::Part bored = topotest::MakeCounterbore();
    AQV_BODY boredBody(bored.body);
    ASSERT_EQ(boredBody.init_dts(), 1);
    AQV_FACE* step = boredBody.find_face(bored.faces[2]);
    ASSERT_NE(step, nullptr);
    g_recorded[bored.faces[2]] = &feature;
    step->build_blend_data();
    EXPECT_EQ(step->m_dts3, 1);
    EXPECT_EQ(step->is_blend(), 0);
}

}  // namespace
