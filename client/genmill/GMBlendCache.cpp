// The chamfer and fillet face cache of the generic milling recognizer: every face a phase looks at
// is examined once for being a blend face, in batches, and the blends found are kept (and owned)
// until the end of the run.
#include "genmill/GenerMillRecognizer.h"

#include "Chamfil/Recognise/CflChamferRecognizer.h"
#include "Chamfil/Recognise/CflFilletRecognizer.h"
#include "Chamfil/Recognise/CflRecognition.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// The largest fillet angle the recognizer accepts on the faces of a generic milling feature.
constexpr double kGMFilletMaxAngle = 2.5;

}  // namespace

// A blend is keyed by the first face of its data record. The faces examined that key no blend are
// entered with null, so that they are not examined again.
void GenerMillRecognizer::EnsureBlendFeatures(const AQVList<int>& faces) {
    const int n = faces.GetCount();
    if (n == 0) return;
    AQVList<int> pending;
    for (int i = 0; i < n; ++i) {
        if (!m_faceToCfl.Contains(faces[i])) pending.Add(faces[i]);
    }
    if (pending.GetCount() == 0) return;
    AQVList<CflFeature*> found;
    RecognizeBlendFeatures(pending, found);
    const int count = found.GetCount();
    for (int i = 0; i < count; ++i) {
        CflFeature* blend = found[i];
        if (!blend) continue;
        const int first = blend->GetData() ? blend->GetData()->GetBlendFaces().FirstOrZero() : 0;
        // A blend that keys no face, or whose face keys an earlier blend, is not kept.
        if (first == 0 || m_faceToCfl.Contains(first)) {
            delete blend;
        } else {
            m_faceToCfl.SetAt(first, blend);
        }
        if (first != 0) pending.Remove(first);
    }
    // A face listed twice must not lose the blend it keys to its second entry.
    const int left = pending.GetCount();
    for (int i = 0; i < left; ++i) {
        if (!m_faceToCfl.Contains(pending[i])) m_faceToCfl.SetAt(pending[i], nullptr);
    }
}

void GenerMillRecognizer::RecognizeBlendFeatures(const AQVList<int>& faces, AQVList<CflFeature*>& out) {
    if (out.GetCount() > 0) out.RemoveAll();
    if (faces.GetCount() == 0) return;
    CflFilletParams filletParams;
    init_cfl_fillet_params(&filletParams);
    filletParams.maxAngle = kGMFilletMaxAngle;
    CflChamferParams chamferParams;
    init_cfl_chamfer_params(&chamferParams);
    CflRecognitionFlag option = 0;
    init_cfl_option(&option);

    CflFilletRecognizer filletRecognizer(filletParams);
    CflChamferRecognizer chamferRecognizer(chamferParams);
    AQVList<CflFeature*> chamfers, fillets;
    try {
        chamferRecognizer.RecognizeEntities(faces, chamfers, option);
        filletRecognizer.RecognizeEntities(faces, fillets, option);
    } catch (...) {
        // A failed recognition finds no blend on these faces; what it made is not kept.
        chamfers.DeleteAll();
        fillets.DeleteAll();
        return;
    }
    out.AddAll(chamfers);
    out.AddAll(fillets);
}

void GenerMillRecognizer::DeleteBlendFeatures() {
    AQVOrderedMap<int, CflFeature*>::POSITION pos = m_faceToCfl.GetStartPosition();
    while (pos) {
        int face = 0;
        CflFeature* blend = nullptr;
        m_faceToCfl.GetNextAssoc(pos, face, blend);
        delete blend;
    }
    m_faceToCfl.RemoveAll();
}

// The recognizers leave working data on the edges of the body they examined.
void GenerMillRecognizer::CleanUpBlendData() {
    if (m_inputFaces.GetCount() == 0) return;
    const int face = m_inputFaces[0];
    if (face == 0) return;
    const QVBody body = GetBodyOfFace(QVFace(face));
    if (body.GetTag() == 0) return;
    CflFilletParams params;
    init_cfl_fillet_params(&params);
    CflFilletRecognizer recognizer(params);
    recognizer.CleanUpBody(body.GetTag());
}
