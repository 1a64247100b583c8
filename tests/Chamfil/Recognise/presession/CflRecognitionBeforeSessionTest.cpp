#include <gtest/gtest.h>

#include <set>

#include "BlendFixtures.h"
#include "Chamfil/Recognise/CflRecognition.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CflFaceAttrib.h"
#include "featuremodel/CflRecords.h"
#include "pk/api/pk.h"

namespace {

using blendfixtures::BlendFixture;

struct Case {
    BlendFixture kind;
    int blends;   // blend faces found
    int chamfers; // of them chamfers
};

// The start of recognition makes its attribute definitions; made before the kernel session runs,
// they have no kernel definition behind them and must be made again once it does, or no working
// attribute can be found again and no blend is accepted.
TEST(CflRecognitionBeforeSession, StartedBeforeTheKernelSessionItStillFindsTheBlends) {
    PK_LOGICAL_t running = PK_LOGICAL_true;
    PK_SESSION_is_running(&running);
    ASSERT_FALSE(running) << "another test started the kernel session first";
    aqv_cfl_initialize();

    const Case cases[] = {
        {BlendFixture::SingleFillet, 1, 0},    {BlendFixture::TwoFillets, 2, 0},
        {BlendFixture::TopEdgeChain, 4, 0},    {BlendFixture::CornerBlend, 4, 0},
        {BlendFixture::FilletedPocket, 12, 0}, {BlendFixture::FilletOnFillet, 4, 0},
        {BlendFixture::CliffFillet, 1, 0},     {BlendFixture::ChamferedHole, 1, 1},
    };
    for (bool nurbs : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(blendfixtures::BlendFixtureName(c.kind)) + (nurbs ? " nurbs" : ""));
            int body = blendfixtures::MakeBlendFixture(c.kind, {nurbs});
            ASSERT_NE(body, 0);
            AQVList<CflFeature*> blends;
            EXPECT_EQ(aqv_cfl_recognize_body_chamfers_fillets(body, blends, nullptr, nullptr).GetCode(), 0);
            std::set<int> faces;
            int chamfers = 0;
            for (int i = 0; i < blends.GetCount(); ++i) {
                faces.insert(blends[i]->GetData()->GetBlendFaces().FirstOrZero());
                chamfers += blends[i]->GetType() == 2 ? 1 : 0;
            }
            EXPECT_EQ(blends.GetCount(), c.blends);
            EXPECT_EQ(static_cast<int>(faces.size()), c.blends);
            EXPECT_EQ(chamfers, c.chamfers);
            blends.DeleteAll();
            PK_ENTITY_delete(1, &body);
        }
    }
    // The working face attribute of the same start is found again, and goes when removed.
    int body = blendfixtures::MakeBlendFixture(BlendFixture::SingleFillet);
    ASSERT_NE(body, 0);
    int n = 0;
    PK_FACE_t* faces = nullptr;
    ASSERT_EQ(PK_BODY_ask_faces(body, &n, &faces), PK_ERROR_no_errors);
    ASSERT_GT(n, 0);
    const QVFace face(faces[0]);
    PK_MEMORY_free(faces);
    CflFaceAttrib* attrib = GetCflFaceAttrib(face);
    ASSERT_NE(attrib, nullptr);
    EXPECT_EQ(FindCflFaceAttrib(face), attrib);
    EXPECT_EQ(GetCflFaceAttrib(face), attrib);
    DeleteCflFaceAttrib(face);
    EXPECT_EQ(FindCflFaceAttrib(face), nullptr);
    PK_ENTITY_delete(1, &body);
    aqv_cfl_terminate();
}

} // namespace
