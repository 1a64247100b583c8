/*
 * Answers which blend feature a face belongs to by one of two routes that share the sign
 * convention for sizes. One route reads an attribute on the face, runs recognition when there is
 * none, and reads the attribute again. The other takes the attached feature and, for body
 * orientation 0, swaps it for a negated clone held in a static map. That map lives across calls
 * until the tear-down empties it, so clone pointers handed out earlier must not be used after
 * that.
 */
#include "pockets/model/McPocketCflLookup.h"
#include "pockets/model/McPocketCompletionMarks.h"

#include "Chamfil/Recognise/CflRecognition.h"
#include "containers/AQVOrderedMap.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketRecognitionSettings.h"

namespace {

AQVOrderedMap<CflFeature*, CflFeature*>& CloneMap() {
    static AQVOrderedMap<CflFeature*, CflFeature*> map;
    return map;
}

int AttachedModeFeature(const McPocketRecognitionSettings& settings, int face, CflFeature*& feature) {
    CflFeature* attached = nullptr;
    if (!McPocketFindAttachedCflFeature(face, attached))
        return 0;
    feature = attached;
    if (attached && settings.GetBodyOrientation() == 0) {
        CflFeature* clone = nullptr;
        // One clone per attached feature: repeated asks, also from other faces of the same blend,
        // return the same pointer. The attached feature itself keeps its signs, since only the
        // clone is negated.
        if (!CloneMap().Lookup(attached, clone)) {
            clone = cfl_feature_clone(attached);
            AQVList<CflFeature*> one;
            one.Add(clone);
            NegateCflFeatureSizes(one);
            CloneMap().SetAt(attached, clone);
        }
        feature = clone;
    }
    return 1;
}

void RecognizeFace(const McPocketRecognitionSettings& settings, int face) {
    // Recognition runs with mode 3 at 1 whatever the body's orientation is; the last line of the
    // function then sets the mode to that orientation.
    SetQVGlobalMode(3, 1);
    AQVList<int> faces;
    faces.Add(face);
    AQVList<CflFeature*> found;
    CflFilletParams filletParams;
    CflChamferParams chamferParams;
    init_cfl_fillet_params(&filletParams);
    init_cfl_chamfer_params(&chamferParams);
    CflRecognitionFlag option = 2;
    aqv_cfl_recognize_chamfers_fillets(faces, found, &filletParams, &chamferParams, &option);
    AQVList<CflFeature*> duplicates;
    // Must run before the marking below. Once the new features are marked, every one with a marked
    // blend face would count as a duplicate.
    CollectAlreadyAttributedFeatures(found, duplicates);
    found.RemoveList(duplicates);
    duplicates.DeleteAll();
    MarkMcPocketCflFaces(faces, found);
    // The signs are changed once, at recognition. Later lookups read the attribute and return its
    // feature without negating, so a second change here or there would undo the first.
    if (settings.GetBodyOrientation() == 0)
        NegateCflFeatureSizes(found);
    SetQVGlobalMode(3, settings.GetBodyOrientation());
}

} // namespace

int GetFaceCflFeature(const McPocketRecognitionSettings& settings, int face, CflFeature*& feature) {
    if (settings.GetUseAttachedBlendFeatures() == 1)
        return AttachedModeFeature(settings, face, feature);
    McPocketCflFaceAttribute* attrib = GetMcPocketCflFaceAttribute(face);
    if (!attrib && settings.GetRecognizeBlends() == 1 && face != 0) {
        RecognizeFace(settings, face);
        // The attribute is the only result channel of RecognizeFace, so it is read again. One that
        // holds a null feature yields 0 and also keeps the face from being recognized again.
        attrib = GetMcPocketCflFaceAttribute(face);
    }
    if (!attrib)
        return 0;
    feature = attrib->GetFeature();
    return feature ? 1 : 0;
}

// Works in place: a radius of 5 becomes -5. A feature listed twice is flipped twice and ends
// unchanged, so the list should hold each feature once. Null entries are skipped but still counted
// in the result.
int NegateCflFeatureSizes(AQVList<CflFeature*>& features) {
    for (int i = 0; i < features.GetCount(); ++i) {
        CflFeature* feature = features[i];
        CflGeom* geom = feature ? feature->GetGeom() : nullptr;
        if (!geom)
            continue;
        switch (geom->GetKind()) {
        case 1: {
            auto* fillet = static_cast<CflConstEdgeFillet*>(geom);
            fillet->SetRadius(-fillet->GetRadius());
            break;
        }
        case 2: {
            auto* fillet = static_cast<CflVariableEdgeFillet*>(geom);
            const int n = fillet->GetSampleCount();
            if (n <= 0 || !fillet->GetRadii())
                break;
            double* radii = new double[static_cast<size_t>(n)];
            for (int k = 0; k < n; ++k)
                radii[k] = -fillet->GetRadii()[k];
            // The array is freed right after this call, so the fillet must not go on pointing at
            // it.
            fillet->SetRadii(radii);
            delete[] radii;
            break;
        }
        case 3: {
            auto* fillet = static_cast<CflVertexFillet*>(geom);
            fillet->SetRadius(-fillet->GetRadius());
            break;
        }
        case 4: {
            auto* chamfer = static_cast<CflEdgeChamfer*>(geom);
            chamfer->SetAngle1(-chamfer->GetAngle1());
            chamfer->SetAngle2(-chamfer->GetAngle2());
            break;
        }
        default:
            break;
        }
    }
    return features.GetCount();
}

void CollectAlreadyAttributedFeatures(const AQVList<CflFeature*>& features, AQVList<CflFeature*>& out) {
    for (int i = 0; i < features.GetCount(); ++i) {
        CflFeature* feature = features[i];
        if (!feature || !feature->GetData())
            continue;
        const AQVList<int> faces(feature->GetData()->GetBlendFaces());
        for (int j = 0; j < faces.GetCount(); ++j) {
            if (GetMcPocketCflFaceAttribute(faces[j])) {
                out.Add(feature);
                // One marked face is enough; stopping here adds the feature once however many of
                // its faces are marked.
                break;
            }
        }
    }
}

// The result can exceed the number of faces added: three entries of which one is null add two
// faces and return 3.
int CollectCflFeatureFirstFaces(const AQVList<CflFeature*>& features, AQVList<int>& target) {
    for (int i = 0; i < features.GetCount(); ++i) {
        CflFeature* feature = features[i];
        if (feature && feature->GetData())
            target.Add(feature->GetData()->GetBlendFaces().FirstOrZero());
    }
    return features.GetCount();
}

int GetCflFeatureCloneCount() {
    return CloneMap().GetCount();
}

void McPocketModuleTearDown() {
    auto pos = CloneMap().GetStartPosition();
    while (pos) {
        CflFeature* attached = nullptr;
        CflFeature* clone = nullptr;
        CloneMap().GetNextAssoc(pos, attached, clone);
        // Only the clones are deleted; the attached features used as keys are left alone. The map
        // is emptied afterwards because it holds the pointers this loop needs.
        delete clone;
    }
    CloneMap().RemoveAll();
    McPocketCompletionMarks::Clear();
}
