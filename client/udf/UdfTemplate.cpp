#include "udf/UdfTemplate.h"

#include <ostream>
#include <string>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/MILBody.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVFace.h"
#include "udf/UdfAttribute.h"
#include "udf/UdfTextSource.h"
#include "udf/graph/UdfFacesetGrammar.h"

namespace {

// Entry 6 of the "Common" event category.
constexpr int kAqvException = 6;

const char* const kFacesetType = "UdfFaceset";

int HasGrammar(UdfFacesetTemplate& made) {
    UdfFacesetRecognizer* recognizer = made.GetFacesetRecognizer();
    UdfFacesetGrammar* grammar = recognizer ? recognizer->GetGrammar() : nullptr;
    return made.GetFeatureFaceCount() > 0 && grammar && grammar->FeatureGraph();
}

}  // namespace

QVOutcome UdfError(UdfErrorEntry entry) { return QVOutcome(make_category_error_code(UDF_ERROR_CATEGORY, entry)); }

QVOutcome UdfReportException(UdfErrorEntry entry) {
    int data = 0;
    aqv_notify_application(make_category_error_code(COMMON_EVENT_CATEGORY, kAqvException), &data);
    return UdfError(entry);
}

UdfFacesetTemplate::UdfFacesetTemplate(UdfFacesetTemplateData& selection) {
    m_data = selection.BuildTemplateBody();
    m_recognizer = new UdfFacesetRecognizer(this);
}

UdfFacesetTemplate::~UdfFacesetTemplate() {
    if (m_partBody != 0) RemoveBodyUdfAttributes(m_partBody, 1);
    if (UdfFacesetTemplateData* data = GetFacesetData()) data->ReleaseTemplateBody();
}

const char* UdfFacesetTemplate::GetTemplateType() { return kFacesetType; }

int UdfFacesetTemplate::GetFeatureFaceCount() const {
    const UdfFacesetTemplateData* data = GetFacesetData();
    return data ? data->GetFeatureFaceCount() : 0;
}

void UdfFacesetTemplate::WriteTemplate(std::ostream* out) {
    if (!out) return;
    *out << "<faceset_feature>\n<feature_data>\n";
    if (m_data) m_data->WriteData(out);
    *out << "</feature_data>\n<feature_recognizer>\n";
    // Without a recognizer the section is that of a recognizer without a grammar, which is what
    // reading it gives back.
    if (m_recognizer)
        m_recognizer->WriteText(out);
    else
        *out << "<feature_grammar>\n</feature_grammar>\n";
    *out << "</feature_recognizer>\n</faceset_feature>\n";
}

int UdfFacesetTemplate::ReadTemplate(UdfTextSource* source) {
    if (!source) return 1;
    std::string token;
    // The opening tag; its value is not examined.
    if (!source->Next(token, kMaxToken)) return source->Failed() ? 0 : 1;
    while (source->Next(token, kMaxToken) && token != "</faceset_feature>") {
        if (token == "<feature_data>") {
            delete m_data;
            m_data = new UdfFacesetTemplateData;
            if (!m_data->ReadData(source)) return 0;
        } else if (token == "<feature_recognizer>") {
            delete m_recognizer;
            m_recognizer = new UdfFacesetRecognizer(this);
            if (!m_recognizer->ReadText(source)) return 0;
        }
    }
    return source->Failed() ? 0 : 1;
}

void UdfFacesetTemplate::Dump(std::ostream* out) {
    if (!out) return;
    const char* name = GetFeatureName();
    *out << "\nFeature : " << (name ? name : "") << "\n";
    UdfFacesetTemplateOptions defaults;
    const UdfFacesetTemplateOptions& o = GetFacesetData() ? GetFacesetData()->GetOptions() : defaults;
    *out << "\nOptions : Shape " << o.GetShape() << " : Geom " << o.GetGeom() << " : Topol " << o.GetTopol()
         << " : Base " << o.GetBase() << "\n";
    if (m_recognizer) m_recognizer->PrintGrammar(out);
}

QVOutcome udf_create_template(UdfFacesetTemplateData* selection, UdfFacesetTemplate** made) {
    try {
        if (!selection) return UdfError(UDF_ERROR_invalid_part);
        AQVList<int> faces;
        selection->GetFeatureFaces(faces);
        // A selection that makes no template leaves its faces as they were.
        if (!selection->IsConnected()) return UdfError(UDF_ERROR_invalid_part);
        const int mark = selection->GetMarkFaces() == 1;
        if (mark)
            for (int i = 0; i < faces.GetCount(); ++i) {
                // A face carries one mark: a template made later from it takes it over, so that no
                // mark is left without the face that holds it.
                if (faces[i] != 0) RemoveUdfAttribute(QVFace(faces[i]).MILFace::GetEntity(), 1);
                if (UdfFaceAttribute* attribute = CreateUdfFaceAttribute(faces[i])) attribute->SetOrdinal(i + 1);
            }
        auto* created = new UdfFacesetTemplate(*selection);
        // A template recognizes through its grammar: one without (its copy kept none of the selected
        // faces, as when their marks could not be set) is no template.
        if (!created->GetFacesetData() || !HasGrammar(*created)) {
            delete created;
            if (mark) RemoveUdfFaceAttributes(faces, 1);
            return UdfError(UDF_ERROR_cannot_create_template);
        }
        if (mark) {
            const char* name = created->GetFeatureName();
            for (int i = 0; i < faces.GetCount(); ++i)
                if (UdfAttribute* attribute = FindUdfFaceAttribute(faces[i])) attribute->SetOwnerMark(name);
        }
        if (faces.GetCount() > 0 && faces[0] != 0) {
            const int body = MILFace(faces[0]).GetBody().GetTag();
            if (body != 0) created->SetPartBody(body);
        }
        if (made)
            *made = created;
        else
            delete created;
        return QVOutcome();
    } catch (...) {
        return UdfReportException(UDF_ERROR_exception);
    }
}
