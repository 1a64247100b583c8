// The chamfer and fillet lookup of pocket faces: recognized once per face and cached, sizes
// negated for a body read reversed, and nothing recognized when blend handling is off.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "PocketFixtures.h"
#include "Chamfil/Recognise/CflFeatureAttribs.h"
#include "Chamfil/Recognise/CflRecognition.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketCflLookup.h"
#include "pockets/model/McPocketRecognitionSettings.h"

namespace {

double Radius(const CflFeature* x) {
    return static_cast<const CflConstEdgeFillet*>(x->GetGeom())->GetRadius();
}

// A face of the part whose feature is a constant-radius edge fillet.
int EdgeFilletFace(const pockettest::PocketPart& part, const McPocketRecognitionSettings& settings) {
    for (int f : part.blends) {
        CflFeature* x = nullptr;
        if (GetFaceCflFeature(settings, f, x) && x->GetGeom() && x->GetGeom()->GetKind() == 1)
            return f;
    }
    return 0;
}

CflFeature* const kUntouched = reinterpret_cast<CflFeature*>(0x10);

} // namespace

TEST(CflLookup, AFaceIsExaminedOnceAndKeepsItsAnswer) {
    const pockettest::PocketPart part = pockettest::MakeFilletedPocket();
    ASSERT_NE(part.floor, 0);
    ASSERT_EQ(part.walls.size(), 4u);
    ASSERT_EQ(part.blends.size(), 12u); // four corner and four floor fillets, four vertex blends
    McPocketRecognitionSettings settings;

    CflFeature* x = kUntouched;
    EXPECT_EQ(GetFaceCflFeature(settings, part.walls[0], x), 0);
    EXPECT_EQ(x, nullptr);
    const McPocketCflFaceAttribute* mark = GetMcPocketCflFaceAttribute(part.walls[0]);
    ASSERT_NE(mark, nullptr);
    x = kUntouched;
    EXPECT_EQ(GetFaceCflFeature(settings, part.walls[0], x), 0);
    EXPECT_EQ(x, nullptr);
    EXPECT_EQ(GetMcPocketCflFaceAttribute(part.walls[0]), mark); // not examined again

    int vertexBlends = 0;
    for (int f : part.blends) {
        CflFeature* first = nullptr;
        ASSERT_EQ(GetFaceCflFeature(settings, f, first), 1) << f;
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetType(), 1);
        EXPECT_EQ(first->GetGeom()->GetAngleType(), 1); // concave: negative sizes
        if (first->GetTopologicalType() == 2)
            ++vertexBlends;
        CflFeature* second = nullptr;
        EXPECT_EQ(GetFaceCflFeature(settings, f, second), 1);
        EXPECT_EQ(second, first);
    }
    EXPECT_EQ(vertexBlends, 4);
    EXPECT_EQ(GetQVGlobalMode(3, &vertexBlends), 1);
    EXPECT_EQ(vertexBlends, 1);
}

TEST(CflLookup, BlendHandlingOffOrAttachedModeRecognizeNothing) {
    const pockettest::PocketPart part = pockettest::MakeFilletedPocket();
    struct Case {
        int recognizeBlends;
        int attached;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}}) {
        McPocketRecognitionSettings settings;
        settings.SetRecognizeBlends(c.recognizeBlends);
        settings.SetUseAttachedBlendFeatures(c.attached);
        settings.SetBodyOrientation(0);
        CflFeature* x = kUntouched;
        EXPECT_EQ(GetFaceCflFeature(settings, part.blends[0], x), 0);
        EXPECT_EQ(x, kUntouched);
        EXPECT_EQ(GetMcPocketCflFaceAttribute(part.blends[0]), nullptr);
    }
    EXPECT_EQ(GetCflFeatureCloneCount(), 0);
}

TEST(CflLookup, AReversedBodyGetsNegatedSizesAndTheSwitchIsLeftAtItsOrientation) {
    McPocketRecognitionSettings normal;
    const pockettest::PocketPart first = pockettest::MakeFilletedPocket();
    const int face = EdgeFilletFace(first, normal);
    ASSERT_NE(face, 0);
    CflFeature* x = nullptr;
    GetFaceCflFeature(normal, face, x);
    const double radius = Radius(x);
    EXPECT_NEAR(radius, -1.5, 1e-6);

    McPocketRecognitionSettings reversed;
    reversed.SetBodyOrientation(0);
    const pockettest::PocketPart second = pockettest::MakeFilletedPocket();
    const size_t index =
        static_cast<size_t>(std::find(first.faces.begin(), first.faces.end(), face) - first.faces.begin());
    CflFeature* y = nullptr;
    ASSERT_EQ(GetFaceCflFeature(reversed, second.faces[index], y), 1);
    int mode = 1;
    GetQVGlobalMode(3, &mode);
    SetQVGlobalMode(3, 1);
    EXPECT_EQ(mode, 0);
    EXPECT_NEAR(Radius(y), -radius, 1e-9);
}

TEST(CflLookup, NegatingSizesIsItsOwnInverseForEveryGeometryKind) {
    const double radii[3] = {2, 3, 5};
    std::vector<CflFeature*> features{
        new CflFeature(1, 1, nullptr, new CflConstEdgeFillet(2.0, 1.0)),
        new CflFeature(1, 1, nullptr, new CflVariableEdgeFillet(radii, nullptr, 3, QVVector(0, 0, 1))),
        new CflFeature(1, 2, nullptr, new CflVertexFillet(4.0)),
        new CflFeature(2, 1, nullptr, new CflEdgeChamfer(0.5, -0.7, 3.0)),
        new CflFeature(2, 2, nullptr, new CflVertexChamfer),
        new CflFeature(1, 1, nullptr, nullptr),
    };
    AQVList<CflFeature*> list;
    for (CflFeature* f : features)
        list.Add(f);
    list.Add(nullptr);
    auto values = [&]() {
        std::vector<double> v;
        for (CflFeature* f : features) {
            const std::vector<double> g = CflGeomValues(f->GetGeom());
            v.insert(v.end(), g.begin(), g.end());
        }
        return v;
    };
    const std::vector<double> before = values();
    EXPECT_EQ(NegateCflFeatureSizes(list), 7);
    const std::vector<double> negated = values();
    // constant: radius, angle; variable: x, y, z, r per sample; vertex: r; chamfer: width, a1, a2.
    const std::vector<double> expected{-2, 1, 0, 0, 0, -2, 0, 0, 0, -3, 0, 0, 0, -5, -4, 3, -0.5, 0.7};
    EXPECT_EQ(negated, expected);
    NegateCflFeatureSizes(list);
    EXPECT_EQ(values(), before);
    AQVList<CflFeature*> empty;
    EXPECT_EQ(NegateCflFeatureSizes(empty), 0);
    for (CflFeature* f : features)
        delete f;
}

TEST(CflLookup, FirstBlendFacesOfFeatures) {
    AQVList<int> faces;
    faces.Add(7);
    CflFeatureData* data = new CflFeatureData;
    data->GetBlendFaces().Add(11);
    data->GetBlendFaces().Add(12);
    CflFeature withFaces(1, 1, data, nullptr);
    CflFeature withoutData(1, 1, nullptr, nullptr);
    CflFeature emptyData(1, 1, new CflFeatureData, nullptr);
    AQVList<CflFeature*> list;
    list.Add(&withFaces);
    list.Add(nullptr);
    list.Add(&withoutData);
    list.Add(&emptyData);
    EXPECT_EQ(CollectCflFeatureFirstFaces(list, faces), 4);
    ASSERT_EQ(faces.GetCount(), 3);
    EXPECT_EQ(faces[1], 11);
    EXPECT_EQ(faces[2], 0);
}

// Attached-feature mode reads the features that the chamfer and fillet library attached to the
// blend faces: the attached feature itself for a body read in its own orientation, one clone with
// negated sizes per feature (made once, kept by the module until its tear-down) for a reversed one.
TEST(CflLookup, AttachedModeReadsTheLibrarysFaceAttributes) {
    const pockettest::PocketPart part = pockettest::MakeFilletedPocket();
    AQVList<int> faces;
    for (int f : part.faces)
        faces.Add(f);
    AQVList<CflFeature*> found;
    CflFilletParams filletParams;
    CflChamferParams chamferParams;
    init_cfl_fillet_params(&filletParams);
    init_cfl_chamfer_params(&chamferParams);
    CflRecognitionFlag option = 2;
    aqv_cfl_recognize_chamfers_fillets(faces, found, &filletParams, &chamferParams, &option);
    ASSERT_GT(found.GetCount(), 0);
    AttachFeatureFaceAttribs(found);
    CflFeature* fillet = nullptr;
    for (int i = 0; i < found.GetCount() && !fillet; ++i)
        if (found[i]->GetGeom() && found[i]->GetGeom()->GetKind() == 1)
            fillet = found[i];
    ASSERT_NE(fillet, nullptr);
    const int filletFace = fillet->GetData()->GetBlendFaces()[0];
    AttachBareFeatureFaceAttrib(QVFace(part.floor));

    McPocketRecognitionSettings own;
    own.SetUseAttachedBlendFeatures(1);
    McPocketRecognitionSettings reversed = own;
    reversed.SetBodyOrientation(0);

    CflFeature* x = kUntouched;
    EXPECT_EQ(GetFaceCflFeature(own, filletFace, x), 1);
    EXPECT_EQ(x, fillet);
    // A wall carries nothing: untouched and not recognized; the bare mark answers 1 with null.
    x = kUntouched;
    EXPECT_EQ(GetFaceCflFeature(own, part.walls[0], x), 0);
    EXPECT_EQ(x, kUntouched);
    EXPECT_EQ(GetMcPocketCflFaceAttribute(part.walls[0]), nullptr);
    for (const McPocketRecognitionSettings* s : {&own, &reversed}) {
        x = kUntouched;
        EXPECT_EQ(GetFaceCflFeature(*s, part.floor, x), 1);
        EXPECT_EQ(x, nullptr);
    }
    EXPECT_EQ(GetCflFeatureCloneCount(), 0);

    CflFeature* clone = nullptr;
    ASSERT_EQ(GetFaceCflFeature(reversed, filletFace, clone), 1);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, fillet);
    EXPECT_NEAR(Radius(clone), -Radius(fillet), 1e-12);
    EXPECT_NE(Radius(fillet), 0.0);
    EXPECT_EQ(clone->GetData()->GetBlendFaces()[0], filletFace);
    CflFeature* again = nullptr;
    EXPECT_EQ(GetFaceCflFeature(reversed, filletFace, again), 1);
    EXPECT_EQ(again, clone);
    EXPECT_EQ(GetCflFeatureCloneCount(), 1);
    x = nullptr;
    EXPECT_EQ(GetFaceCflFeature(own, filletFace, x), 1);
    EXPECT_EQ(x, fillet); // the attached feature keeps its sizes

    McPocketModuleTearDown();
    EXPECT_EQ(GetCflFeatureCloneCount(), 0);
    RemoveFeatureFaceAttribs(found);
    DetachFeatureFaceAttrib(QVFace(part.floor));
    x = kUntouched;
    EXPECT_EQ(GetFaceCflFeature(own, filletFace, x), 0);
    EXPECT_EQ(x, kUntouched);
    found.DeleteAll();
}
