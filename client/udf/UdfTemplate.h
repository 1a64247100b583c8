// User-defined feature templates: the abstract template that owns its data and its recognizer,
// and the faceset template made from faces the user picked on a part.
#pragma once

#include "containers/AQVList.h"
#include "featuremodel/QVOutcome.h"
#include "udf/UdfFacesetRecognizer.h"
#include "udf/UdfTemplateData.h"

class UdfFeatureBase;
class UdfFacesetFeature;
class UdfFacesetTemplate;

class UdfTemplateBase {
public:
    UdfTemplateBase() = default;
    UdfTemplateBase(const UdfTemplateBase&) = delete;
    UdfTemplateBase& operator=(const UdfTemplateBase&) = delete;
    // Deletes the recognizer, then the data.
    virtual ~UdfTemplateBase();

    virtual const char* GetTemplateType() = 0;
    // The data's feature name; null without data.
    virtual const char* GetFeatureName() { return m_data ? m_data->GetFeatureName() : nullptr; }

    UdfTemplateDataBase* GetData() const { return m_data; }
    UdfRecognizerBase* GetRecognizer() const { return m_recognizer; }

protected:
    UdfTemplateDataBase* m_data = nullptr;
    UdfRecognizerBase* m_recognizer = nullptr;
};

class UdfFacesetTemplate : public UdfTemplateBase {
public:
    UdfFacesetTemplate() = default;
    // The template's own data is built from the selection data (none when that fails).
    explicit UdfFacesetTemplate(const UdfFacesetTemplateData& selection);
    ~UdfFacesetTemplate() override = default;

    const char* GetTemplateType() override { return "UdfFaceset"; }
    UdfFacesetTemplateData* GetFacesetData() const { return static_cast<UdfFacesetTemplateData*>(m_data); }
    UdfFacesetRecognizer* GetFacesetRecognizer() const { return static_cast<UdfFacesetRecognizer*>(m_recognizer); }
    int GetPartBody() const { return m_partBody; }
    void SetPartBody(int body) { m_partBody = body; }
    // The number of feature faces of its data; 0 without data.
    int GetFeatureFaceCount() const;

private:
    int m_partBody = 0;
};

// Makes a template from the selection data; the template goes to `made` only on success. Codes
// of the UDF error category: UDF_ERROR_zero_face_template for no faces,
// UDF_ERROR_disconnected_face_template when the faces do not form one connected set,
// UDF_ERROR_cannot_create_template when the template data cannot be built, UDF_ERROR_exception
// after an exception (reported to the application first).
QVOutcome udf_create_template(UdfFacesetTemplateData* selection, UdfFacesetTemplate** made);
