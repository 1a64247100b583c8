/*
 * Finds the instances of one feature template on the bodies of a Parasolid part file and writes
 * the result as JSON or as a text table. The recognition entry point brackets the work in a
 * library run, reads part and template, then for each body recognizes, computes orientations and
 * copies what it needs into plain structs. The two writers work from those structs alone, so they
 * run after the part and the features are gone. Faces are reported by position in the body's face
 * list, with their tags kept beside them.
 */
#include "recognize/TemplateRecognition.h"

#include <cmath>
#include <memory>

#include "featuremodel/QVOutcome.h"
#include "library/RecognitionLibrary.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"
#include "recognize/RecognizeCommand.h"
#include "udf/UdfFeature.h"
#include "udf/UdfLibrary.h"
#include "udf/UdfTemplate.h"

namespace kivu::recognize {

namespace {

// Placements keep every digit: instances are compared by them.
std::string ExactNumber(double v) {
    // JSON has no literal for infinity or NaN, so such a value becomes null. Seventeen significant
    // digits bring a double back unchanged: 0.1 is written as 0.10000000000000001.
    if (!std::isfinite(v)) return "null";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

template <std::size_t N> std::string Numbers(const std::array<double, N>& v) {
    std::string out = "[";
    for (std::size_t i = 0; i < N; ++i) out += (i ? ", " : "") + ExactNumber(v[i]);
    return out + "]";
}

// An empty list gives "[]", which is still valid JSON.
std::string Indices(const std::vector<int>& v) {
    std::string out = "[";
    for (std::size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + std::to_string(v[i]);
    return out + "]";
}

// The order returned here defines the face indices in the outcome. If the query fails the list is
// empty: the body then reports 0 faces, and its instances keep their tags but have no indices.
std::vector<int> BodyFaces(int body) {
    int n = 0;
    PK_FACE_t* faces = nullptr;
    if (PK_BODY_ask_faces(body, &n, &faces) != PK_ERROR_no_errors) return {};
    std::vector<int> out(faces, faces + n);
    PK_MEMORY_free(faces);
    return out;
}

// Follows the order of faces, not of the body: with order {40, 41, 57} and faces {57, 40} the
// result is {2, 0}. A face missing from order is dropped without a mark, so the result can be
// shorter than the input.
std::vector<int> IndicesIn(const std::vector<int>& order, const AQVList<int>& faces) {
    std::vector<int> out;
    for (int i = 0; i < faces.GetCount(); ++i)
        for (std::size_t k = 0; k < order.size(); ++k)
            if (order[k] == faces[i]) out.push_back(static_cast<int>(k));
    return out;
}

TemplateInstance Describe(UdfFacesetFeature* feature, const std::vector<int>& order) {
    TemplateInstance out;
    AQVList<int> faces, base;
    feature->GetFeatureFaces(faces);
    feature->GetBaseFaces(base);
    out.faces = IndicesIn(order, faces);
    out.baseFaces = IndicesIn(order, base);
    for (int i = 0; i < faces.GetCount(); ++i) out.faceTags.push_back(faces[i]);
    out.seed = feature->IsSeedFeature();
    // Both parts are read into locals first, so origin and rotation are either both set or both
    // empty. The JSON writer relies on this.
    const UdfFeaturePlacement* placement = feature->GetPlacement();
    std::array<double, 3> origin{};
    std::array<double, 9> rotation{};
    if (placement && placement->GetTranslation(origin.data()) && placement->GetRotation(rotation.data())) {
        out.origin = origin;
        out.rotation = rotation;
    }
    return out;
}

// The library started for one run and ended after it, whatever happens in between.
struct UdfRun {
    UdfRun() {
        StartRecognitionLibrary();
        udf_terminate();
        udf_initialize();
    }
    ~UdfRun() { udf_terminate(); }
};

}  // namespace

TemplateOutcome RecognizeTemplate(const std::string& templateFile, const std::string& partFile) {
    TemplateOutcome outcome;
    // Declared before the template and the feature lists, so it is destroyed after them on every
    // return path and the library is still running when they are released.
    const UdfRun run;
    std::vector<PK_PART_t> parts;
    // Taken before the part is received, so that the cleanup at the end covers the tags handed out
    // from here on.
    const int firstTag = kivu::pk::NextEntityTag();
    const kivu::pk::PartFileStatus st = kivu::pk::ReceivePartFile(partFile, &parts);
    if (!st.ok()) {
        outcome.status = 1;
        outcome.message = "the part could not be read: " + st.message;
        return outcome;
    }
    UdfFacesetTemplate* read = nullptr;
    const QVOutcome status = udf_read_feature_file(templateFile.c_str(), &read);
    // Takes ownership before the status is checked, so a template handed back along with an error
    // is freed too.
    std::unique_ptr<UdfFacesetTemplate> source(read);
    if (!status.IsOk() || !source || !source->GetFacesetData()) {
        outcome.status = 1;
        outcome.message = "the template could not be read";
        if (!status.IsOk() && status.GetEntry().name) outcome.message += std::string(" (") + status.GetEntry().name + ")";
    } else {
        if (const char* name = source->GetFeatureName()) outcome.templateName = name;
        // Every instance of the template's size gets its frame.
        source->GetFacesetData()->GetOptions().SetSameSize(1);
        // Set before recognition starts; the frames are computed per body further down and picked
        // up by Describe.
        source->GetFacesetData()->GetOptions().SetComputeOrientation(1);
        UdfTemplateList templates;
        // The list gets a plain pointer while the unique_ptr remains the owner, so the template
        // has to outlive the list. It does: the list's scope ends before source is reset.
        templates.Append(source.get());
        for (const PK_BODY_t body : kivu::pk::BodiesOfParts(parts)) {
            TemplateBody record;
            record.tag = body;
            const std::vector<int> order = BodyFaces(body);
            record.faces = static_cast<int>(order.size());
            UdfFeatureList features;
            udf_recognize_templates(body, templates, features);
            udf_compute_feature_orientations(features);
            for (int i = 0; i < features.GetCount(); ++i) record.instances.push_back(Describe(features[i], order));
            // Describe has already copied faces and placement into the record, so nothing in the
            // outcome points into the features deleted here.
            udf_delete_features(features);
            outcome.bodies.push_back(std::move(record));
        }
    }
    // Reached after a template failure as well, so the part that was received is deleted in that
    // case too.
    source.reset();
    if (!parts.empty()) PK_ENTITY_delete(static_cast<int>(parts.size()), parts.data());
    kivu::pk::DeleteOrphansFrom(firstTag);
    return outcome;
}

std::string TemplateOutcomeJson(const std::string& partName, const std::string& templateName,
                                const TemplateOutcome& outcome) {
    // The templateName argument labels the template file, while outcome.templateName is the name
    // stored inside it. Status and message are not written: a failed outcome comes out with an
    // empty parts array, so the caller has to check status itself.
    std::string out = "{\"file\": " + JsonString(partName) + ", \"template\": {\"file\": " + JsonString(templateName) +
                      ", \"name\": " + JsonString(outcome.templateName) + "}, \"parts\": [";
    for (std::size_t b = 0; b < outcome.bodies.size(); ++b) {
        const TemplateBody& body = outcome.bodies[b];
        out += (b ? ",\n  " : "\n  ");
        out += "{\"tag\": " + std::to_string(body.tag) + ", \"faces\": " + std::to_string(body.faces) +
               ", \"instances\": [";
        for (std::size_t i = 0; i < body.instances.size(); ++i) {
            const TemplateInstance& f = body.instances[i];
            out += (i ? ",\n    " : "\n    ");
            out += "{\"faces\": " + Indices(f.faces) + ", \"face_tags\": " + Indices(f.faceTags) +
                   ", \"base_faces\": " + Indices(f.baseFaces) + ", \"placement\": ";
            // Testing origin is enough to read rotation as well, since the two are set together.
            out += f.origin ? "{\"origin\": " + Numbers(*f.origin) + ", \"rotation\": " + Numbers(*f.rotation) + "}"
                            : std::string("null");
            out += "}";
        }
        out += "]}";
    }
    return out + "]}";
}

std::string TemplateOutcomeTable(const std::string& partName, const TemplateOutcome& outcome) {
    std::string out;
    for (const TemplateBody& body : outcome.bodies) {
        out += partName + ": body " + std::to_string(body.tag) + ", " + std::to_string(body.faces) + " faces, " +
               std::to_string(body.instances.size()) + " instances of " + outcome.templateName + "\n";
        for (std::size_t i = 0; i < body.instances.size(); ++i) {
            const TemplateInstance& f = body.instances[i];
            // Instances are numbered from 1 for the reader, but the face indices beside them still
            // count from 0.
            out += "  " + std::to_string(i + 1) + ": faces " + Indices(f.faces);
            if (f.origin) {
                char buf[96];
                // Six significant digits are for reading only: 12.3456789 shows as 12.3457. The
                // JSON carries the full value.
                std::snprintf(buf, sizeof buf, " at (%.6g, %.6g, %.6g)", (*f.origin)[0], (*f.origin)[1], (*f.origin)[2]);
                out += buf;
            }
            out += "\n";
        }
    }
    return out;
}

}  // namespace kivu::recognize
