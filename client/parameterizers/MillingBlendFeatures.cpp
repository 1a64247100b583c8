// The blend features of milling features from the chamfer and fillet results.
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/FaceComparisons.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"

int CMfgMillingFeatureParameterizer::CreateBlendFeatures(const AQVList<CflFeature*>& results, CMfgPtrList& features) {
    const int n = results.GetCount();
    for (int i = 0; i < n; ++i) {
        const CflFeature* r = results[i];
        if (!r || !r->GetData() || !r->GetGeom()) continue;
        CMfgFeature* made = CMfgFeatureFactory().CreateFeature(9, nullptr);
        auto* fillet = dynamic_cast<CMfgFilletFeature*>(made);
        if (!fillet) {
            // No list has taken the object yet, so it is freed here; for a null result the delete
            // does nothing.
            delete made;
            continue;
        }
        // The fillet feature owns a deep copy; the results stay with their list.
        CflFeature* copy = cfl_feature_clone(r);
        fillet->SetCflFeature(copy);
        CflFeatureData* data = copy->GetData();
        AQVList<int> one = data->GetSide1Faces(), two = data->GetSide2Faces(), four = data->GetFourthIdListFaces(),
                     faces = data->GetBlendFaces();
        fillet->SetSideOneFaces(one);
        fillet->SetSideTwoFaces(two);
        fillet->SetFourthFaces(four);
        fillet->SetBlendFaces(faces);
        fillet->SetSupportFlag(data->HasSupportOtherThan1Or4());
        // Stored as the base pointer because readers such as CMfgOutlineBuilder::AddFilletFaces
        // cast each entry to CMfgFeature before testing its type.
        features.AddTail(static_cast<CMfgFeature*>(fillet));
    }
    // Counts the results passed in, not the features made: five results with one null append at
    // most four features and still return 5.
    return n;
}

void CMfgMillingFeatureParameterizer::RemoveEnclosedBlends(AQVList<CflFeature*> results, AQVList<int> faces,
                                                           AQVList<CflFeature*>& kept, AQVList<int>& blendFaces,
                                                           int sameSurface) {
    int i = 0;
    while (i < blendFaces.GetCount()) {
        // A result is recognized by its first blend face alone. For a result with blend faces 7
        // and 8, entry 7 finds it, while entry 8 finds none and stays in the list.
        const int b = blendFaces[i];
        CflFeature* r = nullptr;
        for (int k = 0; k < results.GetCount() && !r; ++k) {
            CflFeature* candidate = results[k];
            if (!candidate || !candidate->GetData()) continue;
            const AQVList<int>& own = candidate->GetData()->GetBlendFaces();
            if ((own.GetCount() > 0 ? own[0] : 0) == b) r = candidate;
        }
        if (!r || !r->GetData()) {
            ++i;
            continue;
        }
        AQVList<int> sides = r->GetData()->GetSide1Faces();
        sides.AddAllUnique(r->GetData()->GetSide2Faces());
        // A blend without side faces counts as not enclosed; otherwise the loop below would have
        // nothing to refute and the blend would be dropped.
        int enclosed = sides.GetCount() > 0;
        for (int k = 0; k < sides.GetCount() && enclosed; ++k) {
            // One side face that fails both tests keeps the blend. With sides 3, 9 and faces 3, 5,
            // side 3 passes by identity; side 9 passes only if sameSurface is 1 and it lies on the
            // surface of 3 or 5.
            if (faces.Find(sides[k])) continue;
            int onSurface = 0;
            for (int j = 0; j < faces.GetCount() && sameSurface == 1 && !onSurface; ++j)
                onSurface = AreFacesOnSameSurface(QVFace(sides[k]), QVFace(faces[j]));
            if (!onSurface) enclosed = 0;
        }
        if (!enclosed) {
            ++i;
            continue;
        }
        // The index is not advanced here, since the next entry moves into the freed place. The
        // result leaves only the kept list; it is not deleted.
        blendFaces.Remove(b);
        kept.Remove(r);
    }
}
