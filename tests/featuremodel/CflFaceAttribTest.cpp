/*
 * Follows the attribute of one face from absent, through creation by the first Get, to deletion.
 * Absence is checked with Find, since Get would create the attribute it was asked about.
 */
#include <gtest/gtest.h>

#include "featuremodel/CflFaceAttrib.h"
#include "FeatureModelFixtures.h"

namespace {

// Returns 0 for an empty face list, a tag the test rejects before it goes on.
int FirstFaceOfACylinder() {
    const AQVList<int> faces = fmtest::FacesOf(fmtest::MakeCylinder(1.0, 2.0));
    return faces.GetCount() > 0 ? faces[0] : 0;
}

TEST(CflFaceAttrib, OneAttributePerFaceUntilDeleted) {
    const QVFace face(FirstFaceOfACylinder());
    ASSERT_NE(face.GetTag(), 0);
    EXPECT_EQ(GetCflFaceAttrib(QVFace()), nullptr);
    DeleteCflFaceAttrib(face);  // none yet: nothing happens
    EXPECT_EQ(FindCflFaceAttrib(face), nullptr);
    CflFaceAttrib* a = GetCflFaceAttrib(face);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(GetCflFaceAttrib(face), a);
    const CflWorkFace work(face);
    EXPECT_EQ(work.GetAttrib(), a);
    EXPECT_EQ(work.GetTag(), face.GetTag());
    DeleteCflFaceAttrib(face);
    EXPECT_EQ(FindCflFaceAttrib(face), nullptr);
}

}  // namespace
