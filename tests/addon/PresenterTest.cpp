// The presenters: display names and icons, "Parameter"/"Value" rows, and the tree nodes and scene
// groups they make in the host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AddonUiFixtures.h"
#include "addon/CDisplay.h"
#include "addon/CYMCflModule.h"
#include "addon/CYMCompHoleModule.h"
#include "addon/CYMEdgeFeatureModule.h"
#include "addon/CYMHoleModule.h"
#include "featuremodel/CMfgCompoundHole.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CflRecords.h"

namespace {

std::vector<std::string> Rows(const CDisplay& display) {
    std::vector<std::string> rows;
    CString name, value;
    for (int i = 0; display.GetRow(i, name, value); ++i) rows.push_back(std::string(name) + "=" + std::string(value));
    return rows;
}

TEST(DisplayRows, FormatsEachKindOfRow) {
    CDisplay d;
    d.AddString("Feature Type", "HOLE");
    d.AddInt("CSFs", 12);
    d.AddDouble("Radius", 2.5);
    d.AddLabel("Profile Sketch Plane");
    d.AddPosition("Axis", 0, 0, -1);
    EXPECT_EQ(std::string(d.GetText()),
              "Feature Type\tHOLE\nCSFs\t12\nRadius\t2.500000\nProfile Sketch Plane\t\n"
              "Axis\tX: [0.000000]\n\tY: [0.000000]\n\tZ: [-1.000000]\n");
    EXPECT_EQ(d.GetRowCount(), 7);
    const CDisplay copy(d);
    EXPECT_EQ(copy.GetText(), d.GetText());
}

}  // namespace
