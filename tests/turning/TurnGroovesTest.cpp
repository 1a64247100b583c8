// Grooves of a turned region as groove features: the kind and turn shape a groove's template name
// gives, and the nesting of grooves carried over as parent and child links.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "containers/AQVLinList.h"
#include "geometry/QVVector.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "millturn/grooves/AaqvFeature.h"
#include "millturn/grooves/TqvTurnedProfile.h"
#include "turning/CMfgTurnFeatureMapper.h"

namespace {

std::vector<CMfgFeature*> Related(CMfgFeature* f, int (CMfgFeature::*get)(CMfgPtrList&)) {
    CMfgPtrList list;
    (f->*get)(list);
    std::vector<CMfgFeature*> out;
    for (CMfgPtrList::POSITION pos = list.GetHeadPosition(); pos;) out.push_back(static_cast<CMfgFeature*>(list.GetNext(pos)));
    return out;
}

}  // namespace

// Three grooves: the second inside the first, the third inside the second; a fourth stands alone,
// and a partner outside the list links nothing.
TEST(TurnGrooves, NestedGroovesBecomeParentAndChild) {
    AQV_Lin_List records;
    std::vector<AaqvFeature*> made;
    for (int i = 0; i < 4; ++i) {
        auto* r = new AaqvFeature("OD Square Groove");
        r->SetFeatureClass(0);
        made.push_back(r);
        records.add(r);
    }
    AaqvFeature outside("OD Square Groove");
    made[1]->SetPartner(made[0]);
    made[2]->SetPartner(made[1]);
    made[3]->SetPartner(&outside);
    AQVList<TqvFeature*> turned;
    MakeTurnedFeatures(records, turned);
    ASSERT_EQ(turned.GetCount(), 4);
    std::vector<std::unique_ptr<CMfgGrooveFeature>> grooves;
    CMfgPtrList list;
    for (int i = 0; i < 4; ++i) {
        grooves.push_back(std::make_unique<CMfgGrooveFeature>());
        list.AddTail(grooves.back().get());
    }
    CMfgTurnFeatureMapper::LinkNestedGrooves(turned, list);
    EXPECT_TRUE(Related(grooves[0].get(), &CMfgFeature::GetParentFeatures).empty());
    EXPECT_EQ(Related(grooves[0].get(), &CMfgFeature::GetChildFeatures), std::vector<CMfgFeature*>{grooves[1].get()});
    EXPECT_EQ(Related(grooves[1].get(), &CMfgFeature::GetParentFeatures), std::vector<CMfgFeature*>{grooves[0].get()});
    EXPECT_EQ(Related(grooves[1].get(), &CMfgFeature::GetChildFeatures), std::vector<CMfgFeature*>{grooves[2].get()});
    EXPECT_EQ(Related(grooves[2].get(), &CMfgFeature::GetParentFeatures), std::vector<CMfgFeature*>{grooves[1].get()});
    EXPECT_TRUE(Related(grooves[3].get(), &CMfgFeature::GetParentFeatures).empty());
    EXPECT_TRUE(Related(grooves[3].get(), &CMfgFeature::GetChildFeatures).empty());
    for (int i = 0; i < turned.GetCount(); ++i) delete turned[i];
    // Links go before the grooves do.
    for (auto& g : grooves) g.reset();
}

// Kind and turn shape by the template name; a name of no family goes by the angle of the groove's
// axis to the turning axis (here without wall faces, so without a turn shape).
TEST(TurnGrooves, KindAndShapeFollowTheTemplateName) {
    struct Case {
        const char* name;
        double axis[3];
        int kind, shape;
    } cases[] = {
        {"RF Contour Groove", {0, 0, 1}, 2, 4},       {"LF Contour Groove", {0, 0, 1}, 2, 4},
        {"OD Contour Groove", {1, 0, 0}, 1, 4},       {"ID Contour Groove", {1, 0, 0}, 1, 4},
        {"OD V Groove", {1, 0, 0}, 4, 0},             {"OD Radius Groove", {1, 0, 0}, 5, 0},
        {"OD DoveTail Groove", {1, 0, 0}, 6, 0},      {"OD Chamfer DoveTail Groove", {1, 0, 0}, 6, 0},
        {"Generic Groove", {0, 0, 1}, 7, 0},          {"Generic Groove", {1, 0, 0}, 1, 0},
        {"OD Square Groove", {0, 0, -1}, 2, 0},       {"OD Square Groove", {0, 1, 0}, 1, 0},
    };
    CMfgTurnFeatureMapper mapper;
    const double p[3] = {0, 0, 0}, d[3] = {0, 0, 1};
    mapper.SetAxis(p, d);
    const int noWalls[2] = {0, 0};
    for (const Case& c : cases) {
        auto* record = new AaqvFeature(c.name);
        record->SetVAngle(30.0);
        TqvFeature feature(record);
        CMfgGrooveFeature groove;
        mapper.SetGrooveKindAndShape(&feature, &groove, QVUnitVector(c.axis[0], c.axis[1], c.axis[2]), noWalls);
        EXPECT_EQ(groove.GetGrooveKind(), c.kind) << c.name;
        EXPECT_EQ(groove.GetTurnShape(), c.shape) << c.name;
        double angle = 0.0;
        groove.GetVeeGrooveAngle(angle);
        EXPECT_EQ(angle, c.kind == 4 ? 30.0 : 0.0) << c.name;
    }
}
