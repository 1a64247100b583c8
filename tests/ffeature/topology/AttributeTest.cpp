// The recognition core's kernel attributes on the faces and edges of the blind pocket.
#include <gtest/gtest.h>

#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "PartBuilder.h"
#include "featuremodel/QVHoleRecords.h"
#include "ffeature/topology/RecognitionAttributes.h"

namespace {

// Every test gets its own part and a fresh name prefix. TearDown runs all the releases whichever
// definitions the test made, so each release also has to cope with a definition that was never
// created.
class Attributes : public ::testing::Test {
protected:
    void SetUp() override {
        ClearAttribNamePrefix();
        SetAttribNamePrefix("Corvane");
        part = topotest::MakeBlindPocket();
    }
    void TearDown() override {
        ReleaseUtilFaceAttribDef();
        ReleaseUtilEdgeAttribDef();
        ReleaseHoleFeatureFaceAttribDef();
        ReleaseHoleAttributeDef();
        DeleteMergedFaceAttributeDef();
        ClearAttribNamePrefix();
    }
    // Turns an index into the part's face list into the kernel tag that the attribute functions
    // take. Index 0 is the top face around the pocket opening and index 1 the pocket floor.
    int Face(int i) const { return part.faces[static_cast<size_t>(i)]; }
    topotest::Part part;
};

TEST_F(Attributes, FaceCacheSplitsOuterAndInnerEdgesOnce) {
    EXPECT_EQ(FindUtilFaceAttrib(Face(0)), nullptr);
    // Tag 0 stands for no face, so attaching yields null instead of an attribute.
    EXPECT_EQ(AttachUtilFaceAttrib(0), nullptr);
    QVUtilFaceAttrib* top = AttachUtilFaceAttrib(Face(0));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(FindUtilFaceAttrib(Face(0)), top);
    // Passing null for both lists still runs the split, which is how a caller can fill the cache
    // without wanting the edges.
    top->GetEdges(nullptr, nullptr);
    EXPECT_EQ(top->IsComputed(), 1);
    AQVList<int> outer, inner;
    top->GetEdges(&outer, &inner);
    // The top face has four edges on its outer boundary and four more around the pocket opening.
    EXPECT_EQ(outer.GetCount(), 4);
    EXPECT_EQ(inner.GetCount(), 4);
    RemoveUtilFaceAttrib(Face(0));
    EXPECT_EQ(FindUtilFaceAttrib(Face(0)), nullptr);
    // The kernel entity carries no attribute of the definition any more.
    MOD_ATTRIB_DEF* probe = CreateModAttribDef("QVUtilFaceAttrib");
    // Looks on the entity itself through a second definition of the same name, so the result does
    // not depend on FindUtilFaceAttrib.
    EXPECT_EQ(GetStringAttrib(MILFace(Face(0)).GetEntity(), probe), nullptr);
    delete probe;
    RemoveUtilFaceAttrib(Face(0));  // nothing left to remove
}

TEST_F(Attributes, EdgeCacheAsksTheKernelOnlyUntilItKnows) {
    // The first edge of the floor's loop will do, because each floor edge borders a wall.
    const int edge = MILFace(Face(1)).GetFirstLoop().GetFirstCoEdge().GetEdge().GetTag();
    QVUtilEdgeAttrib* attrib = FindOrCreateUtilEdgeAttrib(QVEdge(edge));
    ASSERT_NE(attrib, nullptr);
    EXPECT_EQ(FindOrCreateUtilEdgeAttrib(QVEdge(edge)), attrib);
    // A new attribute holds code 8 until a convexity has been worked out.
    EXPECT_EQ(attrib->GetCachedConvexity(), 8);
    // Computed without the angle: the angle stays unknown, the code is kept.
    const int code = UtilEdgeConvexity(attrib, nullptr);
    EXPECT_EQ(code, 1);  // the floor meets its wall across a concave edge
    EXPECT_EQ(attrib->GetCachedAngle(), -1.0);
    double angle = 0.0;
    EXPECT_EQ(UtilEdgeConvexity(attrib, &angle), 1);
    // The earlier call already stored code 1, so this one answers from the cache and overwrites
    // 0.0 with the unknown marker -1.0. A caller that needs the angle has to ask for it in the
    // first call.
    EXPECT_EQ(angle, -1.0);
    RemoveUtilEdgeAttrib(QVEdge(edge));
    EXPECT_EQ(FindUtilEdgeAttrib(QVEdge(edge)), nullptr);
}

TEST_F(Attributes, HoleFeaturesSharingAFaceShareItsAttribute) {
    QVHoleFeature first, second;
    first.faces.Add(Face(1));
    first.faces.Add(Face(2));
    second.faces.Add(Face(2));
    EXPECT_EQ(FindHoleFeatureFaceAttrib(Face(2)), nullptr);
    AQVList<QVHoleFeature*> both;
    both.Add(&first);
    both.Add(&second);
    EXPECT_EQ(AttachHoleFeatureFaceAttribs(both), 2);
    QVHoleFeatureFaceAttrib* shared = FindHoleFeatureFaceAttrib(Face(2));
    ASSERT_NE(shared, nullptr);
    // Face(2) is listed by both features, so its single attribute records two of them, while
    // Face(1) belongs to the first feature alone and records one.
    EXPECT_EQ(shared->m_features.GetCount(), 2);
    EXPECT_EQ(FindHoleFeatureFaceAttrib(Face(1))->m_features.GetCount(), 1);
    QVHoleFeature broken;
    broken.faces.Add(0);
    // The feature's only face has tag 0, so there is nothing to attach to and the result is null.
    EXPECT_EQ(AttachHoleFeatureFaceAttrib(&broken), nullptr);
    RemoveHoleFeatureFaceAttribs(both);
    EXPECT_EQ(FindHoleFeatureFaceAttrib(Face(1)), nullptr);
    EXPECT_EQ(FindHoleFeatureFaceAttrib(Face(2)), nullptr);
}

TEST_F(Attributes, HoleSurfaceCodesAreRemovedFromTheWholeBody) {
    EXPECT_EQ(FindHoleFaceAttribute(Face(3)), nullptr);
    // The two codes differ so that reading 22 back from Face(4) shows each face keeps its own
    // value.
    ASSERT_NE(AttachHoleFaceAttribute(Face(3), 21), nullptr);
    ASSERT_NE(AttachHoleFaceAttribute(Face(4), 22), nullptr);
    EXPECT_EQ(AttachHoleFaceAttribute(0, 1), nullptr);
    EXPECT_EQ(FindHoleFaceAttribute(Face(4))->m_surfaceCode, 22);
    RemoveHoleAttributesFromBody(part.body);
    EXPECT_EQ(FindHoleFaceAttribute(Face(3)), nullptr);
    EXPECT_EQ(FindHoleFaceAttribute(Face(4)), nullptr);
}

TEST_F(Attributes, MergedFaceAttributeNeedsItsDefinition) {
    EXPECT_EQ(FindMergedFaceAttribute(Face(0)), nullptr);
    // Creation fails with null while no definition exists. The same call succeeds below once
    // DefineMergedFaceAttribute has run.
    EXPECT_EQ(GetOrCreateMergedFaceAttribute(Face(0)), nullptr);
    DefineMergedFaceAttribute(Face(0));
    DefineMergedFaceAttribute(Face(0));  // still one definition
    QVMergedFaceAttribute* made = GetOrCreateMergedFaceAttribute(Face(0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(GetOrCreateMergedFaceAttribute(Face(0)), made);
    EXPECT_EQ(made->GetMergedFace(), nullptr);
    RemoveMergedFaceAttribute(Face(1));  // has none: nothing changes
    EXPECT_EQ(FindMergedFaceAttribute(Face(0)), made);
    AQVList<int> faces;
    // Face(1) has no attribute and comes first, so the list removal must carry on past it to reach
    // Face(0).
    faces.Add(Face(1));
    faces.Add(Face(0));
    RemoveMergedFaceAttributes(&faces);
    EXPECT_EQ(FindMergedFaceAttribute(Face(0)), nullptr);
}

TEST(RecessFeature, KindAndFaceLists) {
    QVRecessFeature recess;
    EXPECT_EQ(recess.GetKind(), 0);
    recess.SetKind(2);
    AQVList<int> faces;
    faces.Add(4);
    faces.Add(5);
    recess.SetCompanionFaces(faces);
    // Added after the list was handed over. The count of 2 below shows that the recess keeps its
    // own copy.
    faces.Add(6);
    EXPECT_EQ(recess.GetKind(), 2);
    EXPECT_EQ(recess.GetCompanionFaces().GetCount(), 2);
    EXPECT_EQ(recess.GetRecessFaces().GetCount(), 0);
}

}  // namespace
