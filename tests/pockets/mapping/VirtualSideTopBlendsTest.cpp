// Top blends reached from a pocket's virtual side faces: none are looked for when the pocket has no
// VSF face or when a wall touches an end face directly.
#include <gtest/gtest.h>

#include <vector>

#include "BlindFixtures.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/McPocketAttribs.h"

namespace virtualsidetest {
namespace {

using blindtest::kUp;
using pockettest::Ints;

TEST(VirtualSideTopBlends, NothingIsAddedWithoutVirtualSidesOrWhenAWallTouchesAnEndFace) {
    const blindtest::Part part = blindtest::MakePart(blindtest::Shape::Sharp, false);
    ASSERT_NE(part.body, 0);
    const std::vector<int> walls = blindtest::PocketWalls(part);
    const int top = blindtest::PlanarFace(part, kUp, QVPosition(1, 1, 10));
    const int floor = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 5));
    // The floor poses as a blend across the VSF's lower edge that rises from the top face.
    auto* data = new CflFeatureData;
    data->GetBlendFaces().Append(floor);
    data->GetSide1Faces().Append(top);
    auto* blend = new CflFeature(1, 1, data, new CflConstEdgeFillet(1.0, 0));
    ASSERT_EQ(AttachMcPocketCflFaceAttribute(floor, blend), 1);
    struct Case {
        const char* what;
        std::vector<int> vsf, csf;
    } cases[] = {
        {"no VSF", {}, {walls[0], walls[1]}},
        {"a wall touching the end face", {walls[1]}, {walls[0]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMfgMcPocketInfo record;
        record.m_vsfFaces = Ints(c.vsf);
        record.m_csfFaces = Ints(c.csf);
        record.m_sefFaces = Ints({top});
        record.m_cefFaces = Ints({floor});
        CMfgMcPocketMapper mapper;
        mapper.AddVirtualSideTopBlends(&record);
        EXPECT_EQ(record.m_tffFaces.GetCount(), 0);
        EXPECT_EQ(record.m_topFillets.GetCount(), 0);
    }
}

} // namespace
} // namespace virtualsidetest
