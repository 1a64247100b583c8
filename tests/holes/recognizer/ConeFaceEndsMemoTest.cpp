// The end circles of cylinder and cone faces measured once per face while a memo scope lives: the
// same answers as measured afresh, for faces that are no cylinder or cone too, analytic and on
// B-surfaces, through nested scopes.
#include <gtest/gtest.h>

#include <vector>

#include "ExtraHoleParts.h"
#include "KernelFixtures.h"
#include "MIL/para/MDL/QVFace.h"
#include "holes/recognizer/QVHoleRecognizer.h"
#include "pk/api/pk.h"

namespace {

struct Ends {
    int ok = 0;
    QVPosition c1 = QVPosition(7, 7, 7), c2 = QVPosition(7, 7, 7);
    double r1 = -1.0, r2 = -1.0;
};

Ends Measure(int face) {
    Ends e;
    e.ok = GetConeFaceEndRadii(QVFace(face), e.c1, e.c2, e.r1, e.r2);
    return e;
}

void ExpectSame(const Ends& a, const Ends& b, int face) {
    EXPECT_EQ(a.ok, b.ok) << face;
    EXPECT_EQ(a.c1, b.c1) << face;
    EXPECT_EQ(a.c2, b.c2) << face;
    EXPECT_EQ(a.r1, b.r1) << face;
    EXPECT_EQ(a.r2, b.r2) << face;
}

TEST(ConeFaceEndRadiiMemo, AnswersAsAFreshMeasureInsideNestedScopes) {
    for (const bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const int body = hrtest::MakeExtraPart(hrtest::ExtraPart::ChamferedBlindHole, nurbs);
        ASSERT_NE(body, 0);
        const std::vector<int> faces = mdltest::FacesOf(body);
        std::vector<Ends> fresh;
        int measured = 0;
        for (int face : faces) {
            fresh.push_back(Measure(face));
            measured += fresh.back().ok;
        }
        EXPECT_EQ(measured, 2);  // the hole's wall and its chamfer; the planes are no cones
        {
            const ConeFaceEndRadiiMemo outer;
            for (int pass = 0; pass < 2; ++pass) {
                const ConeFaceEndRadiiMemo inner;
                for (std::size_t i = 0; i < faces.size(); ++i) ExpectSame(Measure(faces[i]), fresh[i], faces[i]);
            }
            // Answers after the inner scopes ended, now from the memo.
            for (std::size_t i = 0; i < faces.size(); ++i) ExpectSame(Measure(faces[i]), fresh[i], faces[i]);
        }
        for (std::size_t i = 0; i < faces.size(); ++i) ExpectSame(Measure(faces[i]), fresh[i], faces[i]);
        int tag = body;
        PK_ENTITY_delete(1, &tag);
    }
}

}  // namespace
