// The chain of a groove profile along the Z axis: gaps between the neighbours' segments are closed
// by the location profile's segment that bridges them, else by a straight line; a lone segment that
// meets the profile's own segments gives way to the location segments at the joint.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "turning/CMfgMillTurnProcess.h"
#include "turning/CMfgTurnFeatureMapper.h"

namespace {

// A straight segment from (r1, 0, z1) to (r2, 0, z2).
QVProfileSegment* Line(double r1, double z1, double r2, double z2) {
    QVModelOps ops;
    QVCurve line = ops.CreateLine(QVPosition(r1, 0, z1), QVPosition(r2, 0, z2));
    const double a[3] = {r1, 0, z1}, b[3] = {r2, 0, z2};
    auto* segment = new QVProfileSegment(line.GetTag(), a, b, 0);
    DeleteCurveEntity(line);
    return segment;
}

std::string Describe(const TurnSegmentList& chain) {
    std::string out;
    char text[96];
    for (int i = 0; i < chain.GetCount(); ++i) {
        double a[3], b[3];
        chain[i]->GetStartPos(a);
        chain[i]->GetEndPos(b);
        std::snprintf(text, sizeof text, "(%g,%g)-(%g,%g) ", a[0], a[2], b[0], b[2]);
        out += text;
    }
    return out;
}

struct Owned {
    std::vector<std::unique_ptr<QVProfileSegment>> segments;
    QVProfileSegment* Add(QVProfileSegment* s) {
        segments.emplace_back(s);
        return s;
    }
};

}  // namespace

TEST(TurnGrooveProfiles, ChainGapsAreClosedByTheBridgingLocationSegmentElseByALine) {
    mdltest::StartKernel();
    CMfgMillTurnProcess process;
    CMfgTurnFeatureMapper mapper;
    mapper.SetMillTurnProcess(&process);
    const double origin[3] = {0, 0, 0}, z[3] = {0, 0, 1};
    mapper.SetAxis(origin, z);
    struct Case {
        const char* what;
        std::vector<std::vector<double>> chain, location;  // r1, z1, r2, z2
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"segments that meet", {{10, 20, 10, 10}, {10, 10, 8, 0}}, {}, "(10,20)-(10,10) (10,10)-(8,0) "},
        {"a gap the location profile does not cover", {{10, 20, 10, 12}, {10, 8, 10, 0}}, {{5, 40, 5, 30}},
         "(10,20)-(10,12) (10,12)-(10,8) (10,8)-(10,0) "},
        {"a gap the groove's floor bridges", {{10, 20, 10, 12}, {10, 8, 10, 0}},
         {{10, 20, 10, 12}, {10, 12, 8.5, 12}, {5, 40, 5, 30}}, "(10,20)-(10,12) (10,12)-(8.5,12) (10,8)-(10,0) "},
    };
    for (const Case& c : cases) {
        Owned owned;
        TurnSegmentList chain, location;
        for (const auto& s : c.chain) chain.Append(Line(s[0], s[1], s[2], s[3]));
        for (const auto& s : c.location) location.Append(owned.Add(Line(s[0], s[1], s[2], s[3])));
        std::vector<QVProfileSegment*> given(chain.GetCount());
        for (int i = 0; i < chain.GetCount(); ++i) given[i] = chain[i];
        mapper.CloseSegmentGaps(nullptr, 2, chain, location);
        EXPECT_EQ(Describe(chain), c.expected) << c.what;
        // The chain's own segments stay; what was added is new, never a location segment.
        for (int i = 0; i < chain.GetCount(); ++i)
            for (const auto& l : owned.segments) EXPECT_NE(chain[i], l.get()) << c.what;
        for (int i = 0; i < chain.GetCount(); ++i) delete chain[i];
    }
}

TEST(TurnGrooveProfiles, ALoneSegmentAtTheProfilesJointGivesTheLocationSegmentsThere) {
    mdltest::StartKernel();
    CMfgMillTurnProcess process;
    CMfgTurnFeatureMapper mapper;
    mapper.SetMillTurnProcess(&process);
    const double origin[3] = {0, 0, 0}, z[3] = {0, 0, 1};
    mapper.SetAxis(origin, z);
    CMfgFeatureFactory factory;
    std::unique_ptr<CMfgGrooveProfileFeature> profile(
        dynamic_cast<CMfgGrooveProfileFeature*>(factory.CreateFeature(26, nullptr)));
    ASSERT_NE(profile, nullptr);
    Owned owned;
    TurnSegmentList own;
    // The profile's own segments start where the lone chain segment ends, at (10, 10).
    own.Append(owned.Add(Line(10, 10, 8, 10)));
    own.Append(owned.Add(Line(8, 10, 8, 6)));
    profile->SetPathProfile(own);
    TurnSegmentList location;
    for (auto* s : {Line(10, 20, 10, 10), Line(10, 10, 10, 0), Line(5, 40, 5, 30)}) location.Append(owned.Add(s));
    const struct {
        int neighbours;
        std::vector<double> lone;
        std::string expected;
    } cases[] = {
        {1, {10, 20, 10, 10}, "(10,20)-(10,10) (10,10)-(10,0) "},
        // Two neighbours, or a segment that meets no end of the profile's own, leave the chain.
        {2, {10, 20, 10, 10}, "(10,20)-(10,10) "},
        {1, {10, 30, 10, 25}, "(10,30)-(10,25) "},
    };
    for (const auto& c : cases) {
        TurnSegmentList chain;
        chain.Append(Line(c.lone[0], c.lone[1], c.lone[2], c.lone[3]));
        mapper.CloseSegmentGaps(profile.get(), c.neighbours, chain, location);
        EXPECT_EQ(Describe(chain), c.expected) << c.neighbours;
        for (int i = 0; i < chain.GetCount(); ++i) delete chain[i];
    }
}
