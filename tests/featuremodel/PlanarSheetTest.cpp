// Sheets from the planar faces of a solid: the answer counts the sheets, not the faces.
#include <gtest/gtest.h>

#include <vector>

#include "featuremodel/TurnRegionSheets.h"
#include "FeatureModelFixtures.h"
#include "pk/api/pk.h"

namespace {

using fmtest::StartKernel;

using fmtest::FacesOf;

// Keeps the tags in the order they arrive and deletes nothing, so the test itself has to dispose
// of the sheet bodies it collects.
class Collector : public CMfgSheetBodyReceiver {
public:
    void OnSheetBody(int body) override { bodies.push_back(body); }
    std::vector<int> bodies;
};

}  // namespace

TEST(PlanarFaceSheetsTest, CountsTheSheetsHandedOver) {
    StartKernel();
    const PK_AXIS2_sf_t frame = fmtest::ZFrame();
    PK_BODY_t cylinder = 0;
    ASSERT_EQ(PK_BODY_create_solid_cyl(2.0, 5.0, &frame, &cylinder), PK_ERROR_no_errors);
    AQVList<int> faces = FacesOf(cylinder);
    ASSERT_EQ(faces.GetCount(), 3);

    // Only the curved face: no sheet, and the answer says so.
    AQVList<int> curved;
    // Picks the faces by the class of their surface: the two ends are planes, so just the side of
    // the cylinder is left for the first call.
    for (int i = 0; i < faces.GetCount(); ++i) {
        PK_CLASS_t cls = 0;
        PK_SURF_t surf = 0;
        PK_FACE_ask_surf(faces[i], &surf);
        PK_ENTITY_ask_class(surf, &cls);
        if (cls != PK_CLASS_plane) curved.Add(faces[i]);
    }
    ASSERT_EQ(curved.GetCount(), 1);
    Collector none;
    EXPECT_EQ(MakePlanarFaceSheets(curved, &none), 0);
    EXPECT_TRUE(none.bodies.empty());

    Collector all;
    // Three faces go in and the side is passed over, so the answer is 2; a count of the faces
    // given would be 3.
    EXPECT_EQ(MakePlanarFaceSheets(faces, &all), 2);
    ASSERT_EQ(all.bodies.size(), 2u);
    for (int body : all.bodies) {
        PK_BODY_type_t type = 0;
        PK_BODY_ask_type(body, &type);
        EXPECT_EQ(type, PK_BODY_type_sheet_c);
        PK_ENTITY_delete(1, &body);
    }
    PK_ENTITY_delete(1, &cylinder);
}
