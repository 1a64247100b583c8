// Recognized user-defined features: the seed and the template's marks, the report and the blend
// features, on the dovetail plate.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "TestPaths.h"
#include "UdfParts.h"
#include "featuremodel/CflRecords.h"
#include "udf/UdfAttribute.h"
#include "udf/UdfFeature.h"
#include "udf/UdfLibrary.h"
#include "udf/UdfTemplate.h"

namespace {

AQVList<int> ListOf(const std::vector<int>& tags) {
    AQVList<int> out;
    for (int t : tags) out.Append(t);
    return out;
}

// The faces of `body` at the positions of the given faces of `source`.
AQVList<int> Corresponding(int source, int body, const std::vector<int>& faces) {
    const std::vector<int> from = udftest::FacesOf(source), to = udftest::FacesOf(body);
    AQVList<int> out;
    for (int f : faces)
        for (size_t i = 0; i < from.size(); ++i)
            if (from[i] == f) out.Append(to[i]);
    return out;
}

class UdfFeatures : public ::testing::Test {
protected:
    void SetUp() override {
        part = udftest::MakeDovetailPlate(false);
        ASSERT_NE(part.body, 0);
        udf_terminate();
        ASSERT_TRUE(udf_initialize().IsOk());
        live = UdfAttribute::GetLiveCount();
        UdfFacesetTemplateData selection(part.body, ListOf(part.slots[1]), "Dovetail", nullptr, nullptr);
        selection.SetMarkFaces(1);
        ASSERT_TRUE(udf_create_template(&selection, &made).IsOk());
    }
    void TearDown() override {
        udf_delete_template(made);
        EXPECT_EQ(UdfAttribute::GetLiveCount(), live);
        QVBody(part.body).DeleteBody();
        udf_terminate();
    }
    udftest::DovetailPlate part;
    UdfFacesetTemplate* made = nullptr;
    int live = 0;
};

// On a copy of the part (a recognition body made after the template) the instance on the
// template's faces is the seed, once; the marks leave the copy and the template body, and the part
// keeps its own until the template goes.
TEST_F(UdfFeatures, TheSeedIsClaimedOnceOnACopyAndOnThePart) {
    // The part's three marks and the template body's three.
    EXPECT_EQ(UdfAttribute::GetLiveCount(), live + 6);
    for (int onPart : {0, 1}) {
        SCOPED_TRACE(onPart ? "on the part" : "on a copy");
        if (onPart) {
            udf_delete_template(made);
            made = nullptr;
            UdfFacesetTemplateData selection(part.body, ListOf(part.slots[1]), "Dovetail", nullptr, nullptr);
            selection.SetMarkFaces(1);
            ASSERT_TRUE(udf_create_template(&selection, &made).IsOk());
        }
        const int body = onPart ? part.body : QVBody(part.body).Copy().GetTag();
        const AQVList<int> faces = Corresponding(part.body, body, part.slots[1]);
        UdfFacesetFeature seed(made, faces, AQVList<int>(), nullptr);
        EXPECT_EQ(seed.ClaimSeedFaces(), 1);
        EXPECT_EQ(seed.IsSameSized(), 1);
        EXPECT_EQ(made->GetFacesetData()->GetMarksReleased(), 1);
        for (int i = 0; i < faces.GetCount(); ++i) EXPECT_EQ(FindUdfFaceAttribute(faces[i]), nullptr);
        // On a copy the part's marks stay, to go with the template; on the part they went now.
        EXPECT_EQ(UdfAttribute::GetLiveCount(), live + (onPart ? 0 : 3));
        UdfFacesetFeature second(made, faces, AQVList<int>(), nullptr);
        EXPECT_EQ(second.ClaimSeedFaces(), 0);
        if (!onPart) QVBody(body).DeleteBody();
    }
}

TEST_F(UdfFeatures, AFaceWithoutTheTemplatesMarkMakesNoSeedAndRemovesNothing) {
    const int body = QVBody(part.body).Copy().GetTag();
    // Another slot's floor in place of this slot's: it carries no mark.
    const AQVList<int> faces =
        Corresponding(part.body, body, {part.slots[1][1], part.slots[1][2], part.slots[0][0]});
    UdfFacesetFeature feature(made, faces, AQVList<int>(), nullptr);
    EXPECT_EQ(feature.ClaimSeedFaces(), 0);
    EXPECT_EQ(made->GetFacesetData()->GetMarksReleased(), 0);
    EXPECT_NE(FindUdfFaceAttribute(faces[0]), nullptr);
    EXPECT_NE(FindUdfFaceAttribute(faces[1]), nullptr);
    // A mark of another owner counts as none.
    UdfAttribute* mark = FindUdfFaceAttribute(faces[0]);
    const AQVList<int> own = Corresponding(part.body, body, part.slots[1]);
    const void* owner = mark->GetOwnerMark();
    mark->SetOwnerMark(UdfSelectionMark());
    UdfFacesetFeature other(made, own, AQVList<int>(), nullptr);
    EXPECT_EQ(other.ClaimSeedFaces(), 0);
    mark->SetOwnerMark(owner);
    QVBody(body).DeleteBody();
}

TEST_F(UdfFeatures, TheReportAndTheBlendFeatures) {
    const std::string path = std::string(kivu::test::ProcessTempDir()) + "/report.txt";
    std::remove(path.c_str());
    UdfFacesetFeature done(made, ListOf(part.slots[1]), AQVList<int>(), nullptr);
    done.SetSolidBody(part.body);
    done.SetSuppressed(1);
    UdfFacesetFeature failed(made, ListOf(part.slots[1]), AQVList<int>(), nullptr);
    EXPECT_EQ(done.WriteReport(path.c_str()), 0);
    EXPECT_EQ(failed.WriteReport(path.c_str()), 0);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "\nFeature : Dovetail\nFeature Solid : Success\nSuppresion : Success\n"
              "\nFeature : Dovetail\nFeature Solid : Failed\nSuppression : Failed\n");
    EXPECT_EQ(done.WriteReport((std::string(kivu::test::ProcessTempDir()) + "/no/such/dir/r.txt").c_str()), 0);

    // The feature owns its blends and deletes them with itself.
    auto* blends = new UdfFacesetFeature(made, ListOf(part.slots[1]), AQVList<int>(), nullptr);
    AQVList<CflFeature*> list;
    list.Append(new CflFeature(1, 1, nullptr, nullptr));
    list.Append(new CflFeature(2, 1, nullptr, nullptr));
    blends->SetBlendFeatures(list);
    EXPECT_EQ(blends->GetBlendFeatures().GetCount(), 2);
    delete blends;
}

}  // namespace
