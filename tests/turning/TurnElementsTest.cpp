// Outer and inner elements of turned fixtures (analytic and B-surface): a profile stretch made of
// one edge element per segment of the fixture's half profile, each on the part face it runs over,
// gives one element for every turned face, on the side that face looks to.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "TurnedFixtures.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "millturn/grooves/AaqvFeature.h"
#include "millturn/grooves/TqvEdgeElement.h"
#include "millturn/grooves/TqvTurnedProfile.h"
#include "modelutil/FaceSurfaceParams.h"
#include "turning/CMfgMillTurnProcess.h"
#include "turning/CMfgTurnFeatureMapper.h"

namespace {

struct Stretches {
    std::vector<std::unique_ptr<TqvEdgeElement>> elements;
    AQVList<TqvFeature*> features;  // outer (location 0), inner (location 5)
    std::map<int, int> sideOfFace;   // turned face -> 0 outer, 5 inner
    ~Stretches() {
        for (int i = 0; i < features.GetCount(); ++i) delete features[i];
        for (auto& e : elements)
            if (!e->curve.IsNull()) DeleteCurveEntity(e->curve);
    }
};

int KindOf(int face, QVPosition& point, QVUnitVector& axis) {
    int kind = 7, approximated = 0;
    double first = 0.0, second = 0.0;
    GetFaceSurfaceParamsEx(QVFace(face), kind, approximated, point, axis, first, second);
    return kind;
}

// One edge element per segment of the half profile (in the XZ plane, x the radius), each on the
// face at its middle; segments on the axis are left out. A segment whose face looks away from
// the axis joins the outer stretch, one whose face looks towards it the inner stretch.
void BuildStretches(int body, const turntest::Fixture& fixture, Stretches& out) {
    AQVList<TqvEdgeElement*> outer, inner;
    QVModelOps ops;
    const auto& profile = fixture.profile;
    for (size_t i = 0; i < profile.size(); ++i) {
        const auto& from = profile[(i + profile.size() - 1) % profile.size()];
        const auto& to = profile[i];
        if (from.r < 1e-9 && to.r < 1e-9) continue;
        const QVPosition s(from.r, 0, from.z), e(to.r, 0, to.z);
        const QVPosition mid = to.arc ? QVPosition(to.midR, 0, to.midZ)
                                      : QVPosition((from.r + to.r) / 2, 0, (from.z + to.z) / 2);
        QVPosition nearest;
        QVFace face;
        QVBody(body).GetNearestFace(nearest, mid, face);
        ASSERT_FALSE(face.IsNull()) << fixture.name << " segment " << i;
        auto element = std::make_unique<TqvEdgeElement>();
        element->secondFace = face;
        element->faceTags.Append(face.GetTag());
        element->curve = ops.CreateLine(s, e);
        element->start = s;
        element->end = e;
        const QVUnitVector normal = face.GetNormalAtPos(nearest);
        QVPosition p;
        QVUnitVector a;
        const int kind = KindOf(face.GetTag(), p, a);
        const int inward = kind != 0 && normal.x() < -1e-6;
        (inward ? inner : outer).Append(element.get());
        if (kind != 0) out.sideOfFace[face.GetTag()] = inward ? 5 : 0;
        out.elements.push_back(std::move(element));
    }
    for (int location : {0, 5}) {
        auto* record = new AaqvFeature;
        record->SetFeatureClass(1);
        record->SetSubType(location);
        record->SetElementList(location == 0 ? outer : inner);
        out.features.Append(new TqvFeature(record));
    }
}

class TurnElements : public ::testing::TestWithParam<std::tuple<int, bool>> {};

}  // namespace

TEST_P(TurnElements, EveryTurnedFaceIsInExactlyOneElementOfItsSide) {
    mdltest::StartKernel();
    const turntest::Fixture& fixture = turntest::Fixtures()[std::get<0>(GetParam())];
    const int body = turntest::MakeFixtureBody(fixture, std::get<1>(GetParam()));
    ASSERT_NE(body, 0);
    {
        Stretches stretches;
        BuildStretches(body, fixture, stretches);
        ASSERT_FALSE(stretches.sideOfFace.empty());
        CMfgMillTurnProcess process;
        CMfgTurnFeatureMapper mapper;
        mapper.SetMillTurnProcess(&process);
        const double o[3] = {0, 0, 0}, d[3] = {0, 0, 1};
        mapper.SetAxis(o, d);
        CMfgPtrList result;
        for (int i = 0; i < stretches.features.GetCount(); ++i) mapper.MapElements(stretches.features[i], result);

        std::map<int, int> count;
        double lastTop = -1e300;
        for (CMfgPtrList::POSITION pos = result.GetHeadPosition(); pos;) {
            auto* element = static_cast<CMfgTurnFeature*>(result.GetNext(pos));
            const int type = element->GetType();
            AQVList<int> faces;
            element->GetFaces(faces);
            ASSERT_GE(faces.GetCount(), 1);
            const int face = faces[0];
            ++count[face];
            ASSERT_TRUE(stretches.sideOfFace.count(face)) << fixture.name << ": element on face " << face;
            EXPECT_EQ(type, stretches.sideOfFace[face] == 0 ? 20 : 19) << fixture.name;
            EXPECT_EQ(element->GetFeatureLocation(), stretches.sideOfFace[face] == 0 ? 1 : 2);
            double top[3], bottom[3];
            element->GetTopRefPos(top);
            element->GetBottomRefPos(bottom);
            EXPECT_GE(top[2], bottom[2] - 1e-9) << fixture.name;
            EXPECT_NEAR(element->GetTopRadius(), std::hypot(top[0], top[1]), 1e-6);
            // The result list runs along the axis by the elements' upper ends.
            TurnSegmentList segments;
            element->CopyProfile(segments);
            ASSERT_EQ(segments.GetCount(), 1);
            double s[3];
            segments[0]->GetStartPos(s);
            EXPECT_GE(s[2], lastTop - 1e-6) << fixture.name;
            lastTop = s[2];
            // The stepped shaft narrows upwards: every step's upper edge is convex, open
            // ("THROUGH", 3); its lower edge meets the wider step's shoulder, concave, closed
            // ("BLIND", 1), but for the widest step, whose lower edge is the free end.
            if (std::get<0>(GetParam()) == 0) {
                auto* elementary = dynamic_cast<CMfgElementaryFeature*>(element);
                ASSERT_NE(elementary, nullptr);
                const double r = element->GetTopRadius();
                const int top = 3;
                const int bottom = std::fabs(r - 10) < 1e-6 ? 3 : 1;
                EXPECT_EQ(elementary->GetTopEndType(), top) << "radius " << r;
                EXPECT_EQ(elementary->GetBottomEndType(), bottom) << "radius " << r;
            }
        }
        for (const auto& [face, side] : stretches.sideOfFace)
            EXPECT_EQ(count[face], 1) << fixture.name << ": face " << face << " on side " << side;
        EXPECT_EQ(mapper.GetExternalElements().GetCount() + mapper.GetInternalElements().GetCount(),
                  result.GetCount());
        for (CMfgPtrList::POSITION pos = result.GetHeadPosition(); pos;)
            delete static_cast<CMfgFeature*>(result.GetNext(pos));
    }
    turntest::DeleteBody(body);
}

// Stepped shaft, O-ring groove, chamfered shoulder, filleted shoulder, bored bushing.
INSTANTIATE_TEST_SUITE_P(Fixtures, TurnElements,
                         ::testing::Combine(::testing::Values(0, 1, 4, 5, 7), ::testing::Bool()),
                         [](const auto& info) {
                             return turntest::Fixtures()[std::get<0>(info.param)].name +
                                    (std::get<1>(info.param) ? "_BSurface" : "_Analytic");
                         });
