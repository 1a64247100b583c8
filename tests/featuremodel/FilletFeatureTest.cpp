#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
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

// The sizes of every kind under their names, after the kind: radii and chamfer angles as sizes (the geometry keeps
// them negative on a concave blend), the sign as "Concave", a chamfer's distances along its two
// support faces.
TEST(FilletFeature, NamedParametersGiveSizesAndTheSign) {
    using Named = std::vector<std::pair<std::string, double>>;
    const double quarter = 0.785398163397448;
    struct Case {
        const char* what;
        int type, kind;
        std::vector<double> values;
        Named expected;
    } cases[] = {
        {"concave constant edge fillet", 1, 1, {-0.1, 1.5}, {{"Kind", 1}, {"FilletRadius", 0.1}, {"FilletAngle", 1.5}, {"Concave", 1}}},
        {"convex constant edge fillet", 1, 1, {2.0, 1.5}, {{"Kind", 1}, {"FilletRadius", 2.0}, {"FilletAngle", 1.5}, {"Concave", 0}}},
        {"variable edge fillet", 1, 2, {0, 0, 0, -3, 0, 0, 0, -1.5, 0, 0, 0, -4},
         {{"Kind", 1}, {"FilletSamples", 3}, {"FilletMinRadius", 1.5}, {"FilletMaxRadius", 4}, {"FilletAngle", 0}, {"Concave", 1}}},
        {"vertex fillet", 1, 3, {-1.25}, {{"Kind", 1}, {"VertexFilletRadius", 1.25}, {"Concave", 1}}},
        {"45 degree chamfer", 2, 4, {2.0 * std::sqrt(2.0), quarter, quarter},
         {{"Kind", 2}, {"ChamferWidth", 2.0 * std::sqrt(2.0)}, {"ChamferDistance1", 2}, {"ChamferDistance2", 2},
          {"ChamferAngle1", quarter}, {"ChamferAngle2", quarter}, {"Concave", 0}}},
        {"concave 3 by 4 chamfer", 2, 4, {5.0, -0.927295218001612, -0.643501108793284},
         {{"Kind", 2}, {"ChamferWidth", 5}, {"ChamferDistance1", 3}, {"ChamferDistance2", 4}, {"ChamferAngle1", 0.927295218001612},
          {"ChamferAngle2", 0.643501108793284}, {"Concave", 1}}},
        // Parallel support faces make no triangle: the chamfer has no distances.
        {"chamfer between parallel faces", 2, 4, {1.0, 1.5707963267949, 1.5707963267949},
         {{"Kind", 2}, {"ChamferWidth", 1}, {"ChamferAngle1", 1.5707963267949}, {"ChamferAngle2", 1.5707963267949}, {"Concave", 0}}},
        {"vertex chamfer", 2, 5, {}, {{"Kind", 2}, {"VertexChamfer", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMfgFilletFeature blend;
        blend.SetCflFeature(Blend(c.type, c.kind, c.values));
        Named got;
        EXPECT_EQ(blend.GetNamedParameters(got), static_cast<int>(c.expected.size()));
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].first, c.expected[i].first);
            EXPECT_NEAR(got[i].second, c.expected[i].second, 1e-9) << got[i].first;
        }
    }
    // The side flag changes the two distances over.
    CMfgFilletFeature chamfer;
    chamfer.SetCflFeature(Blend(2, 4, {5.0, 0.927295218001612, 0.643501108793284}));
    double first = 0, second = 0;
    ASSERT_EQ(chamfer.GetChamferSetbacks(first, second, 1), 1);
    EXPECT_NEAR(first, 4, 1e-9);
    EXPECT_NEAR(second, 3, 1e-9);
    CMfgFilletFeature none;
    Named got;
    EXPECT_EQ(none.GetNamedParameters(got), 0);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(none.GetChamferSetbacks(first, second), 0);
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
