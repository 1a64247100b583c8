// User-defined feature templates: the abstract template that owns its data and its recognizer,
// and the faceset template made from faces the user picked on a part.
//
// The recognizer of this build finds one instance of a template: its seed, the faces the template
// was made from, on the part itself or on a copy of it (a body with as many faces, whose faces
// correspond by their position in the face lists). Other instances are not searched for.
#pragma once

#include "containers/AQVList.h"
#include "featuremodel/QVOutcome.h"
#include "udf/UdfTemplateData.h"

class UdfFeatureBase;
class UdfFacesetFeature;
class UdfFacesetTemplate;

// The body a recognition runs on and the faces that recognition has used up as feature faces;
// a face in `used` is not matched again by a later template of the same run.
struct UdfRecognitionContext {
    int body = 0;
    AQVList<int> used;
};

class UdfRecognizerBase {
public:
    UdfRecognizerBase() = default;
    UdfRecognizerBase(const UdfRecognizerBase&) = delete;
    UdfRecognizerBase& operator=(const UdfRecognizerBase&) = delete;
    virtual ~UdfRecognizerBase() = default;
    virtual int GetRecognizerType() = 0;
};

class UdfFacesetRecognizer : public UdfRecognizerBase {
public:
    explicit UdfFacesetRecognizer(UdfFacesetTemplate* owner) : m_template(owner) {}
    int GetRecognizerType() override { return 1; }
    UdfFacesetTemplate* GetTemplate() const { return m_template; }

    // Appends the template's instances on the context's body (the caller owns them) and marks
    // their feature faces used. Failure (QV_BASE's QV_FAILED) without a context.
    QVOutcome RecognizeAll(UdfRecognitionContext* context, AQVList<UdfFeatureBase*>& found);
    // The same; restriction to a selection comes from the faces the caller marked used.
    QVOutcome RecognizeInFaces(UdfRecognitionContext* context, const AQVList<int>& faces,
                               AQVList<UdfFeatureBase*>& found);
    // 1 with the new feature when the template's own faces are free faces of the context's body.
    int FindTemplateInstance(UdfRecognitionContext* context, UdfFacesetFeature*& feature);

private:
    UdfFacesetTemplate* m_template;  // not owned
};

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
