#include "FeatureModelFixtures.h"

#include <gtest/gtest.h>

namespace fmtest {

void StartKernel() {
    PK_LOGICAL_t running = PK_LOGICAL_false;
    PK_SESSION_is_running(&running);
    if (running) return;
    PK_SESSION_start_o_t options;
    PK_SESSION_start_o_m(options);
    ASSERT_EQ(PK_SESSION_start(&options), PK_ERROR_no_errors);
}

PK_AXIS2_sf_t ZFrame() {
    PK_AXIS2_sf_t f;
    f.location.coord[0] = f.location.coord[1] = f.location.coord[2] = 0.0;
    f.axis.coord[0] = f.axis.coord[1] = 0.0;
    f.axis.coord[2] = 1.0;
    f.ref_direction.coord[0] = 1.0;
    f.ref_direction.coord[1] = f.ref_direction.coord[2] = 0.0;
    return f;
}

int MakeCylinder(double radius, double height) {
    StartKernel();
    const PK_AXIS2_sf_t frame = ZFrame();
    PK_BODY_t body = PK_ENTITY_null;
    if (PK_BODY_create_solid_cyl(radius, height, &frame, &body) != PK_ERROR_no_errors) return 0;
    return body;
}

AQVList<int> FacesOf(int body) {
    int n = 0;
    PK_FACE_t* faces = nullptr;
    PK_BODY_ask_faces(body, &n, &faces);
    AQVList<int> list;
    for (int i = 0; i < n; ++i) list.Add(faces[i]);
    PK_MEMORY_free(faces);
    return list;
}

AQVList<int> Faces(std::initializer_list<int> tags) {
    AQVList<int> list;
    for (int t : tags) list.Add(t);
    return list;
}

std::vector<int> Items(const AQVList<int>& list) {
    std::vector<int> out;
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(list[i]);
    return out;
}

}  // namespace fmtest
