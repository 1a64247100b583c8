#include "udf/UdfTemplate.h"

#include <vector>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVBody.h"
#include "ffeature/control/AqvNotification.h"
#include "udf/UdfFeature.h"

namespace {

QVOutcome UdfError(int index) { return QVOutcome(make_category_error_code(UDF_ERROR_CATEGORY, index)); }

// Entries of the UDF error category.
constexpr int kUdfException = 0;
constexpr int kUdfCannotCreateTemplate = 2;
constexpr int kUdfDisconnectedFaces = 10;
constexpr int kUdfZeroFaces = 11;

// Entry 6 of the "Common" event category.
constexpr int kAqvException = 6;

std::vector<int> FacesOf(int body) {
    std::vector<int> out;
    QVTagList faces;
    if (body == 0 || !QVBody(body).MILBody::GetAllFaces(faces).IsOk()) return out;
    for (int i = 0; i < faces.GetCount(); ++i) out.push_back(faces[i]);
    return out;
}

// The face of `body` that corresponds to `face` of `source`: the face itself on the same body,
// the face at the same position of the face list on a body with as many faces; 0 otherwise.
struct FaceCorrespondence {
    FaceCorrespondence(int source, int body) : same(source == body) {
        if (same) return;
        sourceFaces = FacesOf(source);
        bodyFaces = FacesOf(body);
        if (sourceFaces.size() != bodyFaces.size()) bodyFaces.clear();
    }
    int operator()(int face) const {
        if (same) return face;
        for (size_t i = 0; i < bodyFaces.size(); ++i)
            if (sourceFaces[i] == face) return bodyFaces[i];
        return 0;
    }
    int Usable() const { return same || !bodyFaces.empty(); }

    bool same;
    std::vector<int> sourceFaces;
    std::vector<int> bodyFaces;
};

}  // namespace

UdfTemplateBase::~UdfTemplateBase() {
    delete m_recognizer;
    m_recognizer = nullptr;
    delete m_data;
    m_data = nullptr;
}

UdfFacesetTemplate::UdfFacesetTemplate(const UdfFacesetTemplateData& selection) {
    m_data = selection.BuildTemplateBody();
    m_recognizer = new UdfFacesetRecognizer(this);
}

int UdfFacesetTemplate::GetFeatureFaceCount() const {
    const UdfFacesetTemplateData* data = GetFacesetData();
    return data ? data->GetFeatureFaceCount() : 0;
}

int UdfFacesetRecognizer::FindTemplateInstance(UdfRecognitionContext* context, UdfFacesetFeature*& feature) {
    feature = nullptr;
    UdfFacesetTemplateData* data = m_template ? m_template->GetFacesetData() : nullptr;
    if (!context || context->body == 0 || !data || data->GetMarkFaces() == 0) return 0;
    AQVList<int> own, base;
    data->GetFeatureFaces(own);
    data->GetBaseFaces(base);
    if (own.GetCount() == 0) return 0;
    const FaceCorrespondence on(data->GetBody(), context->body);
    if (!on.Usable()) return 0;

    AQVList<int> featureFaces, baseFaces;
    for (int i = 0; i < own.GetCount(); ++i) {
        const int face = on(own[i]);
        if (face == 0 || context->used.Find(face)) return 0;
        featureFaces.Append(face);
    }
    for (int i = 0; i < base.GetCount(); ++i)
        if (const int face = on(base[i])) baseFaces.Append(face);

    // Template entity id -> the matched face of the body.
    auto* map = new UdfEntityIdMap;
    if (UdfEntityIdMap* ids = data->GetIdMap(0)) {
        const int n = ids->GetCount();
        std::vector<UdfEntityIdMap::Id> keys(static_cast<size_t>(n));
        ids->GetIds(keys.data());
        for (UdfEntityIdMap::Id id : keys)
            if (const int face = on(ids->GetTag(id))) map->Set(id, face);
    }
    feature = new UdfFacesetFeature(m_template, featureFaces, baseFaces, map);
    feature->ClaimSeedFaces();
    if (data->GetOptions().GetSameSize() == 1) feature->SetSameSized(1);
    return 1;
}

QVOutcome UdfFacesetRecognizer::RecognizeAll(UdfRecognitionContext* context, AQVList<UdfFeatureBase*>& found) {
    if (!context) return QVOutcome(make_category_error_code(QV_BASE_CATEGORY, 0));
    UdfFacesetFeature* feature = nullptr;
    if (FindTemplateInstance(context, feature) && feature) {
        found.Append(feature);
        AQVList<int> faces;
        feature->GetFeatureFaces(faces);
        context->used.AddAllUnique(faces);
    }
    return QVOutcome();
}

QVOutcome UdfFacesetRecognizer::RecognizeInFaces(UdfRecognitionContext* context, const AQVList<int>&,
                                                 AQVList<UdfFeatureBase*>& found) {
    return RecognizeAll(context, found);
}

QVOutcome udf_create_template(UdfFacesetTemplateData* selection, UdfFacesetTemplate** made) {
    try {
        if (!selection || selection->GetFeatureFaceCount() == 0) return UdfError(kUdfZeroFaces);
        if (!selection->IsConnected()) return UdfError(kUdfDisconnectedFaces);
        auto* created = new UdfFacesetTemplate(*selection);
        if (!created->GetFacesetData()) {
            delete created;
            return UdfError(kUdfCannotCreateTemplate);
        }
        created->SetPartBody(selection->GetBody());
        if (made) *made = created;
        else delete created;
        return QVOutcome();
    } catch (...) {
        int data = 0;
        aqv_notify_application(make_category_error_code(COMMON_EVENT_CATEGORY, kAqvException), &data);
        return UdfError(kUdfException);
    }
}
