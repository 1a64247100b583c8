// The region manager on the real turned parts: every solid about the axis that most of its faces of
// revolution share is divided into regions that hold each of its faces, without a region left empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "TurnedFixtures.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/geometry/TurnAxisGeometry.h"
#include "turning/regions/TurnRegionEntries.h"

namespace {

class TurnedPart : public ::testing::TestWithParam<std::string> {};

TEST_P(TurnedPart, EveryFaceLandsInARegion) {
    for (int body : turntest::ReceiveStepParts(GetParam())) {
        QVPosition point;
        QVUnitVector axis;
        if (!turntest::MainTurningAxis(body, point, axis)) continue;
        AQVList<TqvRegion*> regions;
        ASSERT_EQ(aqv_turn_find_body_regions(body, regions, point.get_coords(), axis.get_coords(), 1).GetCode(), 0);
        ASSERT_GE(regions.GetCount(), 1);
        const std::vector<int> all = mdltest::FacesOf(body);
        std::set<int> covered;
        for (int i = 0; i < regions.GetCount(); ++i) {
            AQVList<int> faces;
            regions[i]->GetFaces(faces);
            EXPECT_GT(faces.GetCount(), 0) << "region " << i;
            EXPECT_EQ(regions[i]->GetIndex(), i);
            EXPECT_EQ(regions[i]->GetRegionCount(), regions.GetCount());
            for (int k = 0; k < faces.GetCount(); ++k) covered.insert(faces[k]);
        }
        EXPECT_EQ(covered, std::set<int>(all.begin(), all.end())) << "body " << body;
        std::string types;
        for (int i = 0; i < regions.GetCount(); ++i) types += std::to_string(regions[i]->GetRegionType());
        // Every part is one turned region but the heater block, whose block lies between the
        // nozzle's two turned stretches.
        const bool heaterBlock = GetParam().find("heater-block") != std::string::npos;
        EXPECT_EQ(types, heaterBlock ? "202" : "2");
        std::printf("%s body %d: %d faces, regions of types %s\n", GetParam().c_str(), body,
                    static_cast<int>(all.size()), types.c_str());
        aqv_turn_delete_regions(regions);
    }
}

INSTANTIATE_TEST_SUITE_P(Shared, TurnedPart, ::testing::ValuesIn(turntest::TurnedPartFiles()), [](const auto& info) {
    std::string name = info.param.substr(info.param.find('/') + 1);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

}  // namespace
