#include "ParameterizerFixtures.h"

#include <gtest/gtest.h>

#include "FeatureModelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "pk/api/pk.h"

namespace paramtest {

int PrismCap(const std::vector<miltest::ProfileSpan>& profile) {
    miltest::StartKernel();
    return miltest::MakePrism(profile, 2.0, true).cap0;
}

int PlateWithHoleTop() {
    fmtest::StartKernel();
    const PK_AXIS2_sf_t frame = fmtest::ZFrame();
    PK_BODY_t block = PK_ENTITY_null;
    EXPECT_EQ(PK_BODY_create_solid_block(10.0, 6.0, 2.0, &frame, &block), PK_ERROR_no_errors);
    PK_AXIS2_sf_t below = frame;
    below.location.coord[2] = -1.0;
    PK_BODY_t pin = PK_ENTITY_null;
    EXPECT_EQ(PK_BODY_create_solid_cyl(1.0, 4.0, &below, &pin), PK_ERROR_no_errors);
    QVBody plate(block), tool(pin);
    QVTagList pieces;
    plate.Subtract(tool, pieces);
    QVTagList faces;
    plate.GetAllFaces(faces);
    for (int i = 0; i < faces.num_entry(); ++i) {
        const QVUnitVector n = QVFace(faces[i]).GetPlaneNormal();
        if (n.z() > 0.5 && QVFace(faces[i]).GetNumInnerLoops() == 1) return faces[i];
    }
    return 0;
}

}  // namespace paramtest
