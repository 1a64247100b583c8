#include "udf/UdfFacesetRecognizer.h"

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVBody.h"
#include "udf/UdfFeature.h"
#include "udf/UdfTemplate.h"
#include "udf/UdfTextSource.h"
#include "udf/graph/UdfFacesetGrammar.h"

namespace {

std::vector<int> GrammarItems(const AQVList<int>& list) {
    std::vector<int> out;
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(list[i]);
    return out;
}

// The grammar's view of the template's data: faces, angle face sets, options and entity ids.
void FillGrammarData(const UdfFacesetTemplateData& data, UdfFacesetGrammarData& g) {
    AQVList<int> feature, base, reference, variable;
    data.GetFeatureFaces(feature);
    data.GetBaseFaces(base);
    data.GetAngleFaceSets(reference, variable);
    g.featureFaces = GrammarItems(feature);
    g.baseFaces = GrammarItems(base);
    g.firstAngleFaces = GrammarItems(reference);
    g.secondAngleFaces = GrammarItems(variable);
    const UdfFacesetTemplateOptions& o = data.GetOptions();
    g.relaxGeometry = o.GetShape();
    g.relaxedAngleTolerance = o.GetShapeAngleTolerance();
    g.crossAngleTolerance = o.GetReferenceAngleTolerance();
    g.innerAngleTolerance = o.GetVariableAngleTolerance();
    g.templateTolerance = o.GetDirectionTolerance();
    g.axisToleranceOn = o.GetRelaxDirection();
    g.geom = o.GetGeom();
    g.topol = o.GetTopol();
    g.fineAngles = o.GetStrictAngle();
    g.relaxSurroundingGeometry = o.GetBase();
    g.recognizeSameSizeFeatures = o.GetSameSize();
    g.ignoreInnerLoopPockets = o.GetIgnoreInnerLoopPockets();
    const UdfEntityIdMap* ids = data.GetIdMap(0);
    g.hasEntityMap = ids ? 1 : 0;
    if (ids) {
        std::vector<UdfEntityIdMap::Id> keys(static_cast<size_t>(ids->GetCount()));
        ids->GetIds(keys.data());
        for (UdfEntityIdMap::Id id : keys) g.entityMap.emplace_back(id, ids->GetTag(id));
    }
}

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

UdfFacesetRecognizer::UdfFacesetRecognizer(UdfFacesetTemplate* owner) : m_template(owner) {}

UdfFacesetRecognizer::~UdfFacesetRecognizer() = default;

UdfFacesetGrammar* UdfFacesetRecognizer::GetGrammar() {
    if (m_grammar) return m_grammar.get();
    UdfFacesetTemplateData* data = m_template ? m_template->GetFacesetData() : nullptr;
    if (!data || data->GetFeatureFaceCount() == 0) return nullptr;
    m_grammarData = std::make_unique<UdfFacesetGrammarData>();
    FillGrammarData(*data, *m_grammarData);
    m_grammar = std::make_unique<UdfFacesetGrammar>(m_grammarData.get());
    // What the grammar found out goes back into the template's data.
    data->SetStartFace(m_grammarData->clueFace);
    auto* graphIds = new UdfEntityIdMap;
    for (const auto& entry : m_grammarData->graphEntityMap) graphIds->Set(entry.first, entry.second);
    delete data->GetIdMap(1);
    data->SetTargetGraphIds(graphIds);
    AQVList<int> edges;
    for (int edge : m_grammarData->graphEdgeTags) edges.Append(edge);
    data->SetTargetGraphEdges(edges);
    return m_grammar.get();
}

void UdfFacesetRecognizer::PrintGrammar(std::ostream* out) {
    if (!out) return;
    if (UdfFacesetGrammar* grammar = GetGrammar()) grammar->WriteReport(*out);
}

void UdfFacesetRecognizer::WriteText(std::ostream* out) {
    if (!out) return;
    *out << "<feature_grammar>\n";
    if (UdfFacesetGrammar* grammar = GetGrammar()) grammar->Write(*out);
    *out << "</feature_grammar>\n";
}

int UdfFacesetRecognizer::ReadText(UdfTextSource* source) {
    if (!source) return 1;
    std::string token;
    while (source->Next(token, 31) && token != "</feature_recognizer>") {
        if (token != "<feature_grammar>") continue;
        // An empty section: the template had no grammar to write.
        const std::streampos inside = source->Stream().tellg();
        if (source->Next(token, 31) && token == "</feature_grammar>") continue;
        if (source->Failed()) return 0;
        source->Stream().clear();
        source->Stream().seekg(inside);
        auto grammar = std::make_unique<UdfFacesetGrammar>();
        std::string error;
        if (!grammar->Read(source->Stream(), error)) return source->Fail(error);
        m_grammar = std::move(grammar);
        m_grammarData.reset();
    }
    return source->Failed() ? 0 : 1;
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

