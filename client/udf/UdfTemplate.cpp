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
