#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CollectorParts.h"
#include "holes/compound/CompoundHoleTemplateFromFaces.h"
#include "holes/compound/QVCompoundHoleTemplate.h"

using comptest::CollectorPart;

namespace {

AQVList<int> FaceList(std::initializer_list<std::vector<int>> parts) {
    AQVList<int> faces;
    for (const std::vector<int>& part : parts)
        for (int face : part) faces.AddUnique(face);
    return faces;
}

std::vector<int> TemplateCodes(AQV_Lin_List* list, int i) {
    auto* pattern = static_cast<QVCompoundHoleTemplate*>((*list)[i]);
    return std::vector<int>(pattern->GetCodes(), pattern->GetCodes() + pattern->GetCodeCount());
}

}  // namespace

// The picked faces of a counterbore make a template of its signed codes; faces that are not one
// connected region, or do not make exactly one hole chain, make none and leave the list as it was.
TEST(TaughtTemplate, FromThePickedFacesOfOneHoleChain) {
    const int body = comptest::MakeCollectorPart(CollectorPart::Counterbore);
    ASSERT_NE(body, 0);
    const std::vector<int> bore = comptest::FacesOfRadius(body, 0.006);
    const std::vector<int> hole = comptest::FacesOfRadius(body, 0.003);
    const std::vector<int> shoulder = comptest::PlanesAtHeight(body, 0.015);
    AQV_Lin_List* list = nullptr;
    const AQVList<int> picked = FaceList({bore, shoulder, hole});
    ASSERT_EQ(CreateCompoundHoleTemplateFromFaces(&list, "TAUGHT", picked, 0), 1);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->num_entry(), 1);
    // Bore: entered open, left at its closed shoulder; drilled hole: open at both ends.
    EXPECT_EQ(TemplateCodes(list, 0), (std::vector<int>{7, 2, 8, 7, 2, 7}));
    EXPECT_STREQ(static_cast<QVCompoundHoleTemplate*>((*list)[0])->name, "TAUGHT");
    // Without the shoulder the two cylinders are two regions: no template.
    EXPECT_EQ(CreateCompoundHoleTemplateFromFaces(&list, "PART", FaceList({bore, hole}), 0), 0);

    const int two = comptest::MakeCollectorPart(CollectorPart::TwoHoles);
    ASSERT_NE(two, 0);
    EXPECT_EQ(CreateCompoundHoleTemplateFromFaces(&list, "TWO", FaceList({comptest::FacesOfRadius(two, 0.003)}), 0), 0);
    EXPECT_EQ(CreateCompoundHoleTemplateFromFaces(&list, "PLANE", FaceList({shoulder}), 0), 0);
    EXPECT_EQ(list->num_entry(), 1);
    aqv_free_compound_hole_templates(&list);
}
