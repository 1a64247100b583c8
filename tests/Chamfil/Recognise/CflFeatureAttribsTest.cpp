// The feature, created-edge and chain attributes, the entity attributes, the library's attribute
// definitions and the coedge face normals.
#include <gtest/gtest.h>

#include "ffeature/topology/AqvFace.h"

#include <cmath>

#include "CflFixtures.h"
#include "Chamfil/Recognise/CflChains.h"
#include "Chamfil/Recognise/CflCoEdgeNormals.h"
#include "Chamfil/Recognise/CflEntityAttribs.h"
#include "Chamfil/Recognise/CflFeatureAttribs.h"
#include "Chamfil/Recognise/CflRecognition.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVBody.h"
#include "MilFixtures.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"

namespace {

using cfltest::CountParts;
using miltest::MakeBlockPrism;

// A blend over a real face of a body, with no springs.
CflFeature* FeatureOnFace(int face) {
    // The face goes into the blend-face list only. Side, cross and edge lists stay empty, so a
    // test that needs edge records appends them to the feature afterwards.
    auto* data = new CflFeatureData;
    data->GetBlendFaces().Append(face);
    return new CflFeature(1, 1, data, new CflConstEdgeFillet(1.0, 1.0));
}

// Gives each test a fresh block with the library started. Attributes hold plain pointers to the
// features and sit on the block's faces and edges, so the three have to be torn down in a fixed
// order.
class CflAttribs : public ::testing::Test {
protected:
    void SetUp() override {
        miltest::StartKernel();
        prism = MakeBlockPrism();
        aqv_cfl_initialize();
    }
    void TearDown() override {
        // The stop comes before the deletions: the library then drops its attributes while the
        // features they point to and the body that carries them still exist.
        aqv_cfl_terminate();
        features.DeleteAll();
        PK_ENTITY_delete(1, &prism.body);
    }
    // Builds a feature on the face and hands it to the fixture's list. The tests only borrow the
    // pointer and must not delete it.
    CflFeature* Feature(int face) {
        CflFeature* f = FeatureOnFace(face);
        features.Append(f);
        return f;
    }
    miltest::Prism prism;
    // Owns the features made by Feature(); TearDown frees them with DeleteAll.
    AQVList<CflFeature*> features;
};

// GetFeatureFaceAttrib both attaches and looks up: the first call makes the attribute on the
// feature's blend face, the second returns the same one, and the registry count stays at 1. The
// Find functions only look.
TEST_F(CflAttribs, FeatureFaceAttributesAreFoundRegisteredOnceAndRemoved) {
    CflFeature* f = Feature(prism.sides[0]);
    CflFeatureFaceAttrib* a = GetFeatureFaceAttrib(f);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetFeature(), f);
    EXPECT_EQ(GetFeatureFaceAttrib(f), a);
    EXPECT_EQ(GetFeatureFaceAttribRegistry().GetCount(), 1);
    EXPECT_EQ(FindFeatureFaceAttrib(QVFace(prism.sides[0])), a);
    EXPECT_EQ(GetEntryCflFeature(prism.sides[0]), f);
    EXPECT_EQ(GetEntryCflFeature(prism.sides[1]), nullptr);
    // Recognition faces read the recorded feature through the same lookup.
    EXPECT_EQ(GetAqvBlendFeatureLookup(), &GetEntryCflFeature);

    // An attribute holding another feature is given back as it is.
    CflFeature* g = Feature(prism.sides[0]);
    // Both features have the same blend face and the attribute of f came first, so asking for g
    // yields an attribute whose GetFeature() is still f. A caller that needs its own feature there
    // has to compare.
    EXPECT_EQ(GetFeatureFaceAttrib(g), a);

    RemoveFeatureFaceAttrib(QVFace(prism.sides[0]));
    EXPECT_EQ(FindFeatureFaceAttrib(QVFace(prism.sides[0])), nullptr);
    EXPECT_EQ(GetFeatureFaceAttribRegistry().GetCount(), 0);

    // Null features and faces that are no entities give nothing.
    EXPECT_EQ(GetFeatureFaceAttrib(nullptr), nullptr);
    // Tag 0 and a tag that names no entity both end in a null result, so these calls need no check
    // of the face beforehand.
    EXPECT_EQ(AttachBareFeatureFaceAttrib(QVFace(0)), nullptr);
    EXPECT_EQ(FindFeatureFaceAttrib(QVFace(999999)), nullptr);
}

// Two faces are marked but the feature list covers only side 1. Side 1 therefore gets an attribute
// with the feature, and side 2 a bare one whose feature is null.
TEST_F(CflAttribs, MarkingFacesPutsFeaturesOnBlendFacesAndBareMarksElsewhere) {
    CflFeature* f = Feature(prism.sides[1]);
    AQVList<int> faces;
    faces.Append(prism.sides[1]);
    faces.Append(prism.sides[2]);
    AQVList<CflFeature*> list;
    list.Append(f);
    MarkFeatureFaces(faces, list);
    ASSERT_NE(FindFeatureFaceAttrib(QVFace(prism.sides[1])), nullptr);
    EXPECT_EQ(FindFeatureFaceAttrib(QVFace(prism.sides[1]))->GetFeature(), f);
    ASSERT_NE(FindFeatureFaceAttrib(QVFace(prism.sides[2])), nullptr);
    EXPECT_EQ(FindFeatureFaceAttrib(QVFace(prism.sides[2]))->GetFeature(), nullptr);
    // A bare mark looks the same as no mark through this lookup, as both give null. Only
    // FindFeatureFaceAttrib tells them apart.
    EXPECT_EQ(GetEntryCflFeature(prism.sides[2]), nullptr);

    // Only faces whose attribute holds a feature lose it.
    EXPECT_EQ(RemoveAttribsOfFeatureFaces(faces), 2);
    EXPECT_EQ(FindFeatureFaceAttrib(QVFace(prism.sides[1])), nullptr);
    EXPECT_NE(FindFeatureFaceAttrib(QVFace(prism.sides[2])), nullptr);
    // A bare mark is only detached by the removal; the library's stop frees it.
    RemoveFeatureFaceAttrib(QVFace(prism.sides[2]));
    EXPECT_EQ(FindFeatureFaceAttrib(QVFace(prism.sides[2])), nullptr);
}

// Attaching walks the feature's edge records in list order and marks the edge each one names. The
// order of the two records matters for the last step, where the first one is blanked.
TEST_F(CflAttribs, EdgeMarksStopAtABlankedRecordAndGoAgain) {
    CflFeature* f = Feature(prism.sides[0]);
    const int e1 = prism.topEdges[0], e2 = prism.topEdges[1];
    f->GetEdgeFeatures()->Append(new CflEdgeFeature(e1, 1));
    f->GetEdgeFeatures()->Append(new CflEdgeFeature(e2, 1));
    AttachFeatureEdgeAttribs(f);
    ASSERT_NE(FindFeatureEdgeAttrib(QVEdge(e1)), nullptr);
    EXPECT_EQ(FindFeatureEdgeAttrib(QVEdge(e1))->GetFeature(), f);
    EXPECT_NE(FindFeatureEdgeAttrib(QVEdge(e2)), nullptr);
    AQVList<CflFeature*> list;
    list.Append(f);
    // One feature with two marked edges gives 1, and both edges lose their marks, so the result
    // does not count edges.
    EXPECT_EQ(RemoveFeatureEdgeAttribsOfList(list), 1);
    EXPECT_EQ(FindFeatureEdgeAttrib(QVEdge(e1)), nullptr);
    EXPECT_EQ(FindFeatureEdgeAttrib(QVEdge(e2)), nullptr);

    // A blanked first record: nothing is marked, not even the later records' edges.
    (*f->GetEdgeFeatures())[0]->m_edge = 0;
    AttachFeatureEdgeAttribs(f);
    EXPECT_EQ(FindFeatureEdgeAttrib(QVEdge(e2)), nullptr);
}

// The two coedges of one edge share a single attribute, which tells them apart by the recorded
// side and keeps a flag that is asked for by coedge.
TEST_F(CflAttribs, CreatedEdgeAttributesRecordTheSideTheyWereReachedFrom) {
    const int edge = prism.topEdges[0];
    const std::vector<int> fins = miltest::FinsOf(edge);
    // An edge inside a closed solid has two coedges, one for each face that meets there. The
    // indexing of fins[0] and fins[1] below relies on it.
    ASSERT_EQ(fins.size(), 2u);
    CflCreatedEdgeAttrib* a = GetCreatedEdgeAttrib(QVEdge(edge));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(GetCreatedEdgeAttrib(QVEdge(edge)), a);
    // A new attribute has no side recorded yet, so this coedge is not on it.
    EXPECT_EQ(a->IsOnRecordedSide(QVCoEdge(fins[0])), 0);
    a->RecordSide(QVCoEdge(fins[1]));
    EXPECT_EQ(a->IsOnRecordedSide(QVCoEdge(fins[1])), 1);
    EXPECT_EQ(a->IsOnRecordedSide(QVCoEdge(fins[0])), 0);
    // Recording works again on an attribute that already holds the other coedge's side; the side
    // code reads 1 afterwards.
    a->RecordSide(QVCoEdge(fins[0]));
    EXPECT_EQ(a->GetSideCode(), 1);
    // Recording a side leaves the flag alone. It stays 0 until SetFlag is called for the coedge.
    EXPECT_EQ(a->GetFlag(QVCoEdge(fins[0])), 0);
    a->SetFlag(QVCoEdge(fins[0]));
    EXPECT_EQ(a->GetFlag(QVCoEdge(fins[0])), 1);
    RemoveCreatedEdgeAttrib(QVEdge(edge));
    EXPECT_EQ(FindCreatedEdgeAttrib(QVEdge(edge)), nullptr);
}

// A leaf chain with two features marks both blend faces with itself. Its parent then takes over
// one of those marks, and also a face that had none.
TEST_F(CflAttribs, ChainAttributesMarkEveryBlendFaceAndAreReplaced) {
    auto* leaf = new CflLeafChain;
    CflFeature* f = Feature(prism.sides[0]);
    CflFeature* g = Feature(prism.sides[1]);
    leaf->AddFeature(f);
    leaf->AddFeature(g);
    CflChain root;
    root.AddSubChain(leaf);
    AttachChainAttribs(leaf);
    ASSERT_NE(FindChainAttrib(QVFace(prism.sides[1])), nullptr);
    EXPECT_EQ(FindChainAttrib(QVFace(prism.sides[1]))->GetChain(), leaf);
    // The result tells whether an older attribute was there: 1 for side 1, which held the leaf,
    // and 0 for side 2, which had nothing. The new attribute is attached in both cases.
    EXPECT_EQ(ReplaceChainAttrib(QVFace(prism.sides[1]), &root), 1);
    EXPECT_EQ(FindChainAttrib(QVFace(prism.sides[1]))->GetChain(), &root);
    EXPECT_EQ(ReplaceChainAttrib(QVFace(prism.sides[2]), &root), 0);
    EXPECT_NE(FindChainAttrib(QVFace(prism.sides[2])), nullptr);
    // Removal goes by the leaf's blend faces and not by the chain stored on them: side 1 is
    // cleared too, although its attribute names the root by now.
    RemoveChainAttribs(leaf);
    EXPECT_EQ(FindChainAttrib(QVFace(prism.sides[0])), nullptr);
    EXPECT_EQ(FindChainAttrib(QVFace(prism.sides[1])), nullptr);
}

TEST_F(CflAttribs, TheLibrarysStopFreesWhatTheAttachersLeftAndLooksUpNothingAfter) {
    CflFeature* f = Feature(prism.sides[0]);
    f->GetEdgeFeatures()->Append(new CflEdgeFeature(prism.topEdges[0], 1));
    // From here one attribute of each kind is left attached on purpose: feature face, feature
    // edge, created edge and chain. The stop has to find them without help from the code that
    // attached them.
    GetFeatureFaceAttrib(f);
    AttachBareFeatureFaceAttrib(QVFace(prism.sides[1]));
    AttachFeatureEdgeAttribs(f);
    AttachCreatedEdgeAttrib(QVEdge(prism.topEdges[1]));
    // A chain attribute may be attached with a null chain.
    AttachChainAttrib(QVFace(prism.sides[2]), nullptr);
    // A bare mark detached without delete is also freed at the stop.
    RemoveFeatureFaceAttrib(QVFace(prism.sides[1]));
    ASSERT_EQ(GetFeatureFaceAttribRegistry().GetCount(), 1);

    aqv_cfl_terminate();
    EXPECT_EQ(GetFeatureFaceAttribRegistry().GetCount(), 0);
    // With the library stopped the lookups answer null instead of failing, so callers may still
    // ask.
    EXPECT_EQ(FindFeatureFaceAttrib(QVFace(prism.sides[0])), nullptr);
    EXPECT_EQ(FindFeatureEdgeAttrib(QVEdge(prism.topEdges[0])), nullptr);
    EXPECT_EQ(FindCreatedEdgeAttrib(QVEdge(prism.topEdges[1])), nullptr);
    EXPECT_EQ(FindChainAttrib(QVFace(prism.sides[2])), nullptr);
    // The kernel attributes went with the objects: a new start finds none of them.
    aqv_cfl_initialize();
    EXPECT_EQ(FindFeatureFaceAttrib(QVFace(prism.sides[0])), nullptr);
    EXPECT_EQ(FindChainAttrib(QVFace(prism.sides[2])), nullptr);
    // Terminating twice does nothing the second time.
    aqv_cfl_terminate();
    aqv_cfl_terminate();
    // Leaves the library started, as SetUp did, for TearDown to stop.
    aqv_cfl_initialize();
}

// Works without the fixture because the start and the stop are themselves under test and have to
// happen at chosen points.
TEST(CflAttributeDefinitions, StartMakesThemOnATemporaryBodyAndStopDeletesThem) {
    miltest::StartKernel();
    // Begins from a stopped library whatever ran before; a stop without a start does nothing.
    aqv_cfl_terminate();
    const miltest::Prism prism = MakeBlockPrism();
    // Before the start nothing is found.
    EXPECT_EQ(FindFeatureFaceAttrib(QVFace(prism.sides[0])), nullptr);
    // Counted after the block is made and before the start, so a difference could only come from a
    // part the start left behind.
    const int parts = CountParts();
    aqv_cfl_initialize();
    EXPECT_EQ(CountParts(), parts); // the temporary block is gone again
    CflFaceAttribute* a = AttachCflFaceAttribute(prism.sides[0]);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(FindCflAttribute(QVFace(prism.sides[0]).GetEntity()), a);
    aqv_cfl_initialize(); // a second start makes nothing new: the attribute is still found
    EXPECT_EQ(FindCflAttribute(QVFace(prism.sides[0]).GetEntity()), a);
    // Removal is asked for on the body and reaches the attribute that sits on one of its faces.
    RemoveCflAttributes(QVBody(prism.body));
    EXPECT_EQ(FindCflAttribute(QVFace(prism.sides[0]).GetEntity()), nullptr);
    aqv_cfl_terminate();
    EXPECT_EQ(FindCflAttribute(QVFace(prism.sides[0]).GetEntity()), nullptr);
    aqv_cfl_initialize();
    EXPECT_EQ(FindCflAttribute(QVFace(prism.sides[0]).GetEntity()), nullptr);
    aqv_cfl_terminate();
    int body = prism.body;
    PK_ENTITY_delete(1, &body);
}

TEST(CflEntityAttributes, SmartEdgeRecordsTakeTheSupportKindOfTheirSide) {
    miltest::StartKernel();
    // The rounded corner of the filleted block: its blend face is the arc span's side face.
    const miltest::Prism prism = miltest::MakeFilletedBlock();
    // Surface kind 0 is a plane, so the one side face with another kind is the blend. The initial
    // 0 is no valid tag and lets the assertion catch a block without a curved side.
    int blend = 0;
    for (int f : prism.sides)
        if (GetFaceSurfaceKind(QVFace(f)) != 0)
            blend = f;
    ASSERT_NE(blend, 0);
    // The two lateral edges of the blend face are its springs; the cap edges are cross edges.
    AQVList<int> s1, s2, cross;
    AqvLinkList<int> coedges;
    MILFace(blend).GetCoEdges(coedges);
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge c(coedges[i]);
        // The face on the other side sorts the coedges: those next to a cap are cross edges, and
        // the remaining two become side 1 and side 2 in loop order. Which spring is which does not
        // matter, as the checks use the same lists.
        const int across = c.GetAdjacentFace().GetTag();
        if (across == prism.cap0 || across == prism.cap1) {
            cross.Append(coedges[i]);
        } else if (s1.GetCount() == 0) {
            s1.Append(coedges[i]);
        } else {
            s2.Append(coedges[i]);
        }
    }
    AQVList<int> blendFaces;
    blendFaces.Append(blend);
    auto* data = new CflFeatureData(blendFaces, s1, s2, cross, AQVList<int>());
    // The two support kinds differ, so a record with the wrong side's kind would show: 1 has to
    // turn up on side 1 and 4 on side 2.
    data->SetSide1Support(1);
    data->SetSide2Support(4);
    CflFeature feature(1, 1, data, new CflConstEdgeFillet(2.0, 1.5));
    SetSmartEdgeAttribs(&feature);
    ASSERT_NE(FindSmartCoEdgeInfo(QVCoEdge(s1[0])), nullptr);
    EXPECT_EQ(FindSmartCoEdgeInfo(QVCoEdge(s1[0]))->kind, 1);
    EXPECT_EQ(FindSmartCoEdgeInfo(QVCoEdge(s1[0]))->side, 1);
    EXPECT_EQ(FindSmartCoEdgeInfo(QVCoEdge(s2[0]))->kind, 4);
    EXPECT_EQ(FindSmartCoEdgeInfo(QVCoEdge(s2[0]))->side, 2);
    // Cross edges get kind 6 whatever the supports are.
    EXPECT_EQ(FindSmartCoEdgeInfo(QVCoEdge(cross[0]))->kind, 6);
    // The partner coedge's record of a spring edge is untouched.
    const int partner = QVCoEdge(s1[0]).GetPartner().GetTag();
    // The attribute sits on the edge and holds a record for each of its coedges. The partner's
    // record therefore exists, but keeps kind 0 because that coedge belongs to the neighbouring
    // face.
    EXPECT_EQ(FindSmartCoEdgeInfo(QVCoEdge(partner))->kind, 0);
    // Setting again reuses the attributes and writes the same values.
    CflSmartEdgeAttrib* attrib = FindSmartEdgeAttrib(QVCoEdge(s1[0]).GetEdge());
    SetSmartEdgeAttribs(&feature);
    EXPECT_EQ(FindSmartEdgeAttrib(QVCoEdge(s1[0]).GetEdge()), attrib);
    EXPECT_EQ(FindSmartCoEdgeInfo(QVCoEdge(s2[0]))->kind, 4);
    RemoveSmartEdgeAttribs(&feature);
    EXPECT_EQ(FindSmartEdgeAttrib(QVCoEdge(s1[0]).GetEdge()), nullptr);
    EXPECT_EQ(FindSmartCoEdgeInfo(QVCoEdge(cross[0])), nullptr);
    int body = prism.body;
    PK_ENTITY_delete(1, &body);
}

// Compares the face normal at both ends of each side-face coedge. It may turn only along a
// circular edge of the curved face; planes have one normal, and along a straight edge of the
// rounded corner it stays constant.
TEST(CflCoEdgeNormals, StartAndEndNormalsOfPlanarAndCurvedFaces) {
    miltest::StartKernel();
    const miltest::Prism prism = miltest::MakeFilletedBlock();
    for (int face : prism.sides) {
        AqvLinkList<int> coedges;
        MILFace(face).GetCoEdges(coedges);
        for (int i = 0; i < coedges.GetCount(); ++i) {
            const QVCoEdge c(coedges[i]);
            const QVVector a = GetCoEdgeStartFaceNormal(c), b = GetCoEdgeEndFaceNormal(c);
            EXPECT_NEAR(a.len(), 1.0, 1e-9);
            // Both conditions are needed: a cylinder also has straight edges, and a plane could be
            // bounded by a circular one.
            const bool planar = GetFaceSurfaceKind(QVFace(face)) == 0;
            const bool circular = c.GetSimpleCurveKind(nullptr, nullptr) == 1;
            if (planar || !circular) {
                EXPECT_NEAR((a - b).len(), 0.0, 1e-9) << "face " << face;
            } else {
                // The quarter arc of the rounded corner turns the normal by 90 degrees.
                EXPECT_NEAR(QVVector(a) % QVVector(b), 0.0, 1e-6);
            }
        }
    }
    // A tag of 0 or one that names no coedge gives the zero vector. The tolerance of 0.0 asks for
    // exactly that, not for a small length.
    EXPECT_NEAR(QVVector(GetCoEdgeStartFaceNormal(QVCoEdge(0))).len(), 0.0, 0.0);
    EXPECT_NEAR(QVVector(GetCoEdgeEndFaceNormal(QVCoEdge(987654))).len(), 0.0, 0.0);
    int body = prism.body;
    PK_ENTITY_delete(1, &body);
}

} // namespace
