#include <gtest/gtest.h>

#include <vector>

#include "Chamfil/Recognise/CflChains.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CflRecords.h"

namespace {

CflFeature* Blend(int type, int kind, const std::vector<double>& values) {
    return new CflFeature(type, 0, nullptr, CflMakeGeom(kind, values));
}

TEST(FilletFeature, GeometryValuesByKind) {
    CMfgFilletFeature constant;
    constant.SetCflFeature(Blend(1, 1, {-2.5, 1.2}));
    ASSERT_EQ(constant.GetValueCount(), 2);
    double v[2];
    constant.GetValues(v);
    EXPECT_EQ(v[0], -2.5);
    EXPECT_EQ(v[1], 1.2);
    EXPECT_EQ(constant.GetKind(), 1);

    CMfgFilletFeature variable;
    variable.SetCflFeature(Blend(1, 2, {0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3}));
    ASSERT_EQ(variable.GetValueCount(), 13);
    double w[13];
    variable.GetValues(w);
    EXPECT_EQ(w[0], 3.0);
    EXPECT_EQ(w[8], 2.0);

    CMfgFilletFeature vertexChamfer;
    vertexChamfer.SetCflFeature(Blend(2, 5, {}));
    EXPECT_EQ(vertexChamfer.GetValueCount(), 0);
    double untouched = 7.0;
    vertexChamfer.GetValues(&untouched);
    EXPECT_EQ(untouched, 7.0);
    EXPECT_EQ(vertexChamfer.GetKind(), 2);
    CMfgFilletFeature empty;
    EXPECT_EQ(empty.GetKind(), 0);
    EXPECT_EQ(empty.GetValueCount(), 0);
}

TEST(FilletFeature, CloneIsIndependentAndFacesAreAddedOnce) {
    CMfgFilletFeature empty;
    EXPECT_EQ(empty.Clone(), nullptr);
    CMfgFilletFeature* source = new CMfgFilletFeature;
    source->SetCflFeature(Blend(1, 3, {4.0}));
    AQVList<int> faces;
    faces.Append(1);
    faces.Append(2);
    source->SetBlendFaces(faces);
    source->SetSupportFlag(1);
    CMfgFilletFeature* clone = source->Clone();
    delete source;
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetGeometryType(), 3);
    EXPECT_EQ(clone->GetSupportFlag(), 1);
    AQVList<int> out;
    out.Append(2);
    clone->GetBlendFaces(out);
    EXPECT_EQ(out.GetCount(), 2);
    delete clone;
}

TEST(CflChainFeature, OwnsMembersAndRecognizerChain) {
    CMfgCflChain* chain = new CMfgCflChain;
    CflFeature* blend = Blend(2, 4, {1, 2, 3});
    auto* leaf = new CflLeafChain;
    leaf->AddFeature(blend);
    CflChain* recognized = new CflChain;
    recognized->AddSubChain(leaf);
    chain->SetCflChain(recognized);
    EXPECT_EQ(chain->GetCflChain(), recognized);
    CMfgPtrList members;
    CMfgFilletFeature* a = new CMfgFilletFeature;
    CMfgFilletFeature* b = new CMfgFilletFeature;
    members.AddTail(a);
    members.AddTail(b);
    chain->AddMemberFeatures(members);
    EXPECT_EQ(chain->GetChainKind(), 2);
    // A member deleted elsewhere leaves the chain without a dangling entry.
    delete b;
    CMfgPtrList left;
    chain->GetMemberFeatures(left);
    EXPECT_EQ(left.GetCount(), 1);
    delete chain;  // the leak checker sees the rest go
    delete blend;  // chains never own their blends
}

}  // namespace
