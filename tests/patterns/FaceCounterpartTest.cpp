// The face counterpart test on two blocks made with OCCT that touch along a face.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeBox.hxx>

#include <cmath>
#include <vector>

#include "patterns/FaceCounterparts.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"
#include "pk/bridge/Bridge.h"
#include "pk/store/Store.h"

namespace {

// Puts two blocks against each other at x = 1 and asks whether the second body has a counterpart
// for the first one's touching face. The whole test runs twice, once on the faces as modelled and
// once on B-surface copies. The builder and the face search both answer 0 on failure, so each
// result is asserted non-zero before its tag is used.
int MakeBlock(double x0, double y0, double z0, double x1, double y1, double z1, bool nurbs) {
    if (!kivu::pk::EnsureSession().ok()) return 0;
    TopoDS_Shape shape = BRepPrimAPI_MakeBox(gp_Pnt(x0, y0, z0), gp_Pnt(x1, y1, z1)).Shape();
    if (nurbs) {
        BRepBuilderAPI_NurbsConvert convert(shape, Standard_True);
        if (!convert.IsDone()) return 0;
        shape = convert.Shape();
    }
    kivu::pk::store::Tag body = 0;
    const auto st = kivu::pk::bridge::ShapeToBody(kivu::pk::store::TheSession(), shape, {}, body);
    return st.ok() ? static_cast<int>(body) : 0;
}

// The face of the body that lies in the plane x = value.
int FaceAtX(int body, double value) {
    int n = 0;
    PK_FACE_t* faces = nullptr;
    if (PK_BODY_ask_faces(body, &n, &faces) != PK_ERROR_no_errors) return 0;
    int found = 0;
    for (int i = 0; i < n && !found; ++i) {
        PK_BOX_t b;
        // Both ends of the face's box in x must lie at the value. For the unit block and value 1,
        // the side faces span 0 to 1 and fail on the low end, leaving only the face at x = 1.
        if (PK_TOPOL_find_box(faces[i], &b) == PK_ERROR_no_errors && std::fabs(b.coord[0] - value) < 1e-4 &&
            std::fabs(b.coord[3] - value) < 1e-4)
            found = faces[i];
    }
    PK_MEMORY_free(faces);
    return found;
}

struct Record {
    AQVList<int> faces;
    int sense;
    void GetFaceList(AQVList<int>& out) const { out.AddAll(faces); }
    int GetSense() const { return sense; }
};

class FaceCounterparts : public testing::TestWithParam<bool> {};

TEST_P(FaceCounterparts, TouchingBlocks) {
    const bool nurbs = GetParam();
    const int a = MakeBlock(0, 0, 0, 1, 1, 1, nurbs);
    ASSERT_NE(a, 0);
    const int face = FaceAtX(a, 1);
    ASSERT_NE(face, 0);
    struct Case {
        const char* what;
        double y0, y1;  // the second block's extent in y (and z)
        int sense;
        int expected;
    };
    // The asked face covers 0 to 1 in y and z. A block from -0.5 to 1.5 covers it and so does an
    // equal one, while 0.1 to 0.9 leaves a rim of 0.1 bare and gives 0. The second row repeats the
    // first block with sense 2, so only the sense turns the answer.
    for (const Case& c : std::vector<Case>{{"larger, facing", -0.5, 1.5, 1, 1},
                                           {"larger, same way asked", -0.5, 1.5, 2, 0},
                                           {"equal", 0, 1, 1, 1},
                                           {"smaller", 0.1, 0.9, 1, 0}}) {
        const int b = MakeBlock(1, c.y0, c.y0, 2, c.y1, c.y1, nurbs);
        ASSERT_NE(b, 0);
        Record record{{}, c.sense};
        record.faces.Append(face);
        EXPECT_EQ(FacesHaveCounterparts(&record, b), c.expected) << c.what;
        int tag = b;
        // Only the second block goes here; the first must live through the loop because each
        // record holds its face tag.
        PK_ENTITY_delete(1, &tag);
    }
    // A record without faces and a null record must both give 0.
    Record empty{{}, 1};
    EXPECT_EQ(FacesHaveCounterparts(&empty, a), 0);
    EXPECT_EQ(FacesHaveCounterparts(static_cast<const Record*>(nullptr), a), 0);
    const int value = 7;
    EXPECT_EQ(ReadIntValue(&value), 7);
    int tag = a;
    PK_ENTITY_delete(1, &tag);
}

INSTANTIATE_TEST_SUITE_P(Blocks, FaceCounterparts, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "nurbs" : "analytic"; });

}  // namespace
