/*
 * Recognition turns the template's data into a graph grammar, looks for the template's own faces
 * on the part, then starts the grammar at each part node and turns accepted matches into features.
 * The used marks on the part graph are shared state: an accepted feature's nodes are marked before
 * the search goes on. The grammar is created lazily and copies the options, so a changed option
 * needs ResetGrammar before it counts. Templates read from text have a graph without template
 * entities and take separate branches for comparison levels, entity maps and angle checks. When
 * same-size marking is asked for, a second pass re-matches the found features with a rebuilt
 * grammar.
 */
#include "udf/UdfFacesetRecognizer.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "modelutil/TopologyAccessors.h"
#include "udf/UdfAngleConstraints.h"
#include "udf/UdfAttribute.h"
#include "udf/UdfFeature.h"
#include "udf/UdfTemplate.h"
#include "udf/UdfTextSource.h"
#include "udf/graph/UdfPrototypes.h"

namespace {

QVOutcome Failed() { return QVOutcome(make_category_error_code(QV_BASE_CATEGORY, 0)); }

void NotifyFeatureFound(UdfFacesetFeature* feature) { NotifyUdfFeatureRecognized(feature); }

std::vector<int> ToVector(const AQVList<int>& list) {
    std::vector<int> out;
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(list[i]);
    return out;
}

// The face entries of the graph kit need the attribute vocabulary; it is set up once per process
// when nobody has set it up before.
void EnsureVocabulary() {
    if (udf_node_attrib_prototypes().empty()) InitUdfGraphVocabulary();
}

// The options and faces of the template data in the record the grammar reads.
void FillGrammarData(const UdfFacesetTemplateData& data, UdfFacesetGrammarData& g) {
    g = UdfFacesetGrammarData();
    AQVList<int> feature, base, reference, variable;
    data.GetFeatureFaces(feature);
    data.GetBaseFaces(base);
    data.GetAngleFaceSets(reference, variable);
    g.featureFaces = ToVector(feature);
    g.baseFaces = ToVector(base);
    g.firstAngleFaces = ToVector(reference);
    g.secondAngleFaces = ToVector(variable);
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
    // hasEntityMap tells a template with an empty id map from one with no map at all; entityMap
    // has no entries in both cases.
    if (UdfEntityIdMap* ids = data.GetIdMap(0)) {
        g.hasEntityMap = 1;
        const int n = ids->GetCount();
        std::vector<UdfEntityIdMap::Id> keys(static_cast<std::size_t>(n));
        // GetIds writes into the caller's array, so the vector must already have GetCount()
        // elements.
        ids->GetIds(keys.data());
        for (const UdfEntityIdMap::Id id : keys) g.entityMap.emplace_back(id, ids->GetTag(id));
    }
}

// An empty map gives 0, so ids handed out after it start at 1.
UdfEntityIdMap::Id LargestId(const UdfEntityIdMap& ids) {
    std::vector<UdfEntityIdMap::Id> keys(static_cast<std::size_t>(ids.GetCount()));
    ids.GetIds(keys.data());
    UdfEntityIdMap::Id largest = 0;
    for (const UdfEntityIdMap::Id id : keys) largest = std::max(largest, id);
    return largest;
}

// The edges of a face list: those between two of its faces and those on its boundary.
void SplitRegionEdges(const AQVList<int>& faces, AQVList<int>& inner, AQVList<int>& boundary) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList edges;
        QVFace(faces[i]).GetEdges(edges);
        for (int j = 0; j < edges.GetCount(); ++j) {
            QVFace a, b;
            GetEdgeFaces(QVEdge(edges[j]), a, b);
            const int both = faces.Find(a.GetTag()) && faces.Find(b.GetTag()) && a.GetTag() != b.GetTag();
            (both ? inner : boundary).AddUnique(edges[j]);
        }
    }
}

}  // namespace

UdfFacesetRecognizer::UdfFacesetRecognizer(UdfFacesetTemplate* owner) : m_template(owner) {}

// The recognizer deletes the two template bodies itself; a tag of 0 means that the body was not
// made.
UdfFacesetRecognizer::~UdfFacesetRecognizer() {
    if (m_templateSheet != 0) QVBody(m_templateSheet).DeleteBody();
    if (m_templateSolid != 0) QVBody(m_templateSolid).DeleteBody();
}

UdfFacesetTemplateData* UdfFacesetRecognizer::Data() const {
    return m_template ? m_template->GetFacesetData() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Grammar ownership
// ---------------------------------------------------------------------------------------------

void UdfFacesetRecognizer::BuildGrammar() {
    UdfFacesetTemplateData* data = Data();
    if (!data) return;
    EnsureVocabulary();
    FillGrammarData(*data, m_grammarData);
    // The grammar is given the address of the member record, not a copy, and its results are read
    // from that record below. The record must therefore not be refilled for another purpose while
    // they are still needed.
    m_grammar = std::make_unique<UdfFacesetGrammar>(&m_grammarData);
    m_targetGraphIds = UdfEntityIdMap();
    m_targetGraphEdges = m_grammarData.graphEdgeTags;
    for (const auto& [id, tag] : m_grammarData.graphEntityMap) m_targetGraphIds.Set(id, tag);
    // What the grammar found out goes back into the template's data.
    data->SetStartFace(m_grammarData.clueFace);
    // The map at index 1 is freed before its replacement is handed over, so a pointer kept from an
    // earlier GetIdMap(1) is invalid after each rebuild.
    delete data->GetIdMap(1);
    data->SetTargetGraphIds(new UdfEntityIdMap(m_targetGraphIds));
    AQVList<int> edges;
    for (const int edge : m_targetGraphEdges) edges.Append(edge);
    data->SetTargetGraphEdges(edges);
    // A template numbered by its faces only gets ids for the edges of its target graph too, after
    // its largest id, so that matches map edges and edge clues can be found on features.
    UdfEntityIdMap* ids = data->GetIdMap(0);
    UdfFeatureGraph* target = m_grammar->FeatureGraph();
    if (!ids || !target || !m_targetGraphEdges.empty()) return;
    // New ids continue after the largest one, so they cannot collide with the faces' ids. With a
    // largest id of 12, two edges without ids get 13 and 14. Each goes into both the template's
    // own map and m_targetGraphIds, because later lookups use either of them.
    UdfEntityIdMap::Id next = LargestId(*ids);
    for (const udf_arc* arc : target->GetArcs()) {
        const int edge = arc->GetData().GetEdge().GetTag();
        if (edge == 0 || ids->GetId(edge) != 0) continue;
        ids->Set(++next, edge);
        m_targetGraphIds.Set(next, edge);
        m_targetGraphEdges.push_back(edge);
    }
}

UdfFacesetGrammar* UdfFacesetRecognizer::GetGrammar() {
    if (!m_grammar) BuildGrammar();
    return m_grammar.get();
}

// The old grammar goes first, so when there is no template data the result is no grammar rather
// than one with outdated options.
void UdfFacesetRecognizer::ResetGrammar() {
    m_grammar.reset();
    if (m_template) BuildGrammar();
}

// A grammar built from template data offers its feature graph directly. One read from text has
// none, and its target is then the graph of symbol 1.
UdfFeatureGraph* UdfFacesetRecognizer::GetTargetGraph() {
    UdfFacesetGrammar* grammar = GetGrammar();
    if (!grammar) return nullptr;
    if (grammar->FeatureGraph()) return grammar->FeatureGraph();
    const UdfSymbol* target = grammar->GetSymbol(1);
    return target ? target->GetGraph() : nullptr;
}

void UdfFacesetRecognizer::WriteText(std::ostream* out) {
    if (!out) return;
    *out << "<feature_grammar>\n";
    if (UdfFacesetGrammar* grammar = GetGrammar()) grammar->Write(*out);
    *out << "</feature_grammar>\n";
}

// Skips tokens up to the grammar section and stops after the closing recognizer tag. The new
// grammar replaces the old one only once it has been read completely, so a failed read leaves the
// previous grammar in place. A null source counts as nothing to read and answers 1.
int UdfFacesetRecognizer::ReadText(UdfTextSource* source) {
    if (!source) return 1;
    std::string token;
    while (source->Next(token, 31) && token != "</feature_recognizer>") {
        if (token != "<feature_grammar>") continue;
        // An empty section: the template had no grammar to write.
        const std::streampos inside = source->Stream().tellg();
        if (source->Next(token, 31) && token == "</feature_grammar>") continue;
        if (source->Failed()) return 0;
        // One token was read ahead to detect an empty section, and the stream has to go back in
        // front of it for the grammar's own reader. The state is cleared first because seekg does
        // nothing on a stream whose fail bit is set.
        source->Stream().clear();
        source->Stream().seekg(inside);
        EnsureVocabulary();
        auto grammar = std::make_unique<UdfFacesetGrammar>();
        std::string error;
        if (!grammar->Read(source->Stream(), error)) return source->Fail(error);
        m_grammar = std::move(grammar);
        // The angle table was made for the earlier target graph; dropping it lets CheckFaceAngles
        // make a new one for the graph just read.
        m_angleTable.reset();
    }
    return source->Failed() ? 0 : 1;
}

void UdfFacesetRecognizer::PrintGrammar(std::ostream* out) {
    if (!out) return;
    if (UdfFacesetGrammar* grammar = GetGrammar()) grammar->WriteReport(*out);
}

// ---------------------------------------------------------------------------------------------
// Recognition
// ---------------------------------------------------------------------------------------------

int UdfFacesetRecognizer::NotifyContinue() { return NotifyUdfCallback(); }

QVOutcome UdfFacesetRecognizer::RecognizeAll(UdfPart* context, AQVList<UdfFeatureBase*>& found) {
    if (!context) return Failed();
    UdfFacesetTemplateData* data = Data();
    const int markSameSized = data && data->GetOptions().GetMarkSameSized() == 1;
    // The first pass has to run without the same-size option, which MarkSameSizeFeatures switches
    // on for the second pass and leaves on. A repeated call therefore finds it set here, and the
    // grammar must be rebuilt because it holds a copy of the options.
    if (markSameSized && data->GetOptions().GetSameSize() != 0) {
        data->GetOptions().SetSameSize(0);
        ResetGrammar();
    }
    if (IsReadWithoutBody() && data) ApplyReadGraphLevels(data->GetOptions());
    UdfFacesetFeature* seed = nullptr;
    // The seed is looked for before the node loop, so its faces are already marked used when the
    // grammar starts.
    if (FindTemplateInstance(context, seed) && seed) found.Append(seed);
    UdfPartGraph* part = context->GetPartGraph();
    if (!part) return Failed();

    std::vector<UdfMatchRecord> records;
    // The nodes are taken up front: recognition changes marks, never the graph.
    const std::vector<udf_node*> nodes = part->GetNodes();
    for (const udf_node* node : nodes) {
        if (NotifyContinue() == 0) {
            // These features have not reached the caller's list yet, so they would leak if they
            // were not deleted here.
            for (UdfMatchRecord& r : records) delete r.feature;
            return QVOutcome();
        }
        UdfMatchRecord record;
        if (MatchFromNode(context, node->GetKitNode(), &record) != 1 || !record.feature) continue;
        // MatchFromNode leaves the marks alone; marking here, before the next start node, is what
        // takes these faces out of the free ones.
        part->MarkNodes(record.feature_nodes, 1);
        NotifyFeatureFound(record.feature);
        records.push_back(record);
    }
    if (markSameSized) MarkSameSizeFeatures(context, records);
    // The list is filled only now because the same-size pass may delete a record's feature and put
    // another in its place; appended earlier, the caller would hold a dangling pointer.
    for (UdfMatchRecord& r : records) found.Append(r.feature);
    return QVOutcome();
}

QVOutcome UdfFacesetRecognizer::RecognizeAll(UdfPart* part, AQVList<UdfFeatureBase*>* results) {
    if (!results) return Failed();
    return RecognizeAll(part, *results);
}

// Unlike RecognizeAll, a null result list counts as success here and nothing is searched.
QVOutcome UdfFacesetRecognizer::RecognizeFromFaces(UdfPart* part, AQVList<int>* faces,
                                                   AQVList<UdfFeatureBase*>* results) {
    if (!results) return QVOutcome();
    return RecognizeInFaces(part, faces ? *faces : AQVList<int>(), *results);
}

int UdfFacesetRecognizer::GetInitialFeature(UdfPart* part, UdfFacesetFeature** out, AQVList<UdfFeatureBase*>*) {
    UdfFacesetFeature* found = nullptr;
    const int made = FindTemplateInstance(part, found);
    // Without an out pointer the caller cannot take over the feature, so it is deleted here; the
    // return value still tells whether the instance was found.
    if (out) *out = found;
    else delete found;
    return made;
}

QVOutcome UdfFacesetRecognizer::RecognizeInFaces(UdfPart* context, const AQVList<int>&,
                                                 AQVList<UdfFeatureBase*>& found) {
    return RecognizeAll(context, found);
}

// Runs the grammar from one node and builds a feature from the resulting node map. The record is
// filled only after validation, so on 0 it is untouched and owns nothing. The used marks are not
// changed here; the callers set them, RecognizeAll after each match and MarkSameSizeFeatures
// around each re-match.
int UdfFacesetRecognizer::MatchFromNode(UdfPart* context, GTL::node start, UdfMatchRecord* record) {
    if (!record || !context) return 0;
    UdfFacesetGrammar* grammar = GetGrammar();
    UdfFeatureGraph* target = GetTargetGraph();
    if (!grammar || !target) return 0;
    if (!grammar->Begin(context, start) || !grammar->Verify()) return 0;
    m_ruleMatch = grammar->GetState().last_match;
    UdfPartGraph& part = *context->GetPartGraph();

    std::vector<GTL::node> featureTargets, baseTargets;
    target->CollectFeatureNodes(featureTargets);
    target->CollectBaseNodes(baseTargets);
    AQVList<int> featureFaces, baseFaces;
    std::vector<GTL::node> featureNodes, baseNodes;
    auto collect = [&](const std::vector<GTL::node>& targets, AQVList<int>& faces, std::vector<GTL::node>& nodes) {
        for (const GTL::node t : targets) {
            const GTL::node p = m_ruleMatch.node_map[t];
            const udf_node* image = p.is_null() ? nullptr : part.GetNode(p);
            // Target nodes without an image on the part are left out, so the face and node lists
            // can be shorter than the template's. Both lists are appended together and stay
            // parallel.
            if (!image) continue;
            nodes.push_back(p);
            faces.Append(image->GetFace().GetTag());
        }
    };
    collect(featureTargets, featureFaces, featureNodes);
    collect(baseTargets, baseFaces, baseNodes);

    auto* feature = new UdfFacesetFeature(m_template, featureFaces, baseFaces, BuildCorrespondenceMap(m_ruleMatch, part));
    if (!ValidateCandidate(feature)) {
        delete feature;
        return 0;
    }
    record->feature = feature;
    record->feature_nodes = featureNodes;
    record->base_nodes = baseNodes;
    record->start_node = start;
    if (UdfFacesetTemplateData* data = Data())
        if (data->GetOptions().GetSameSize() == 1) feature->SetSameSized(1);
    return 1;
}

// Joins two mappings: template entity to id from the template's map, and template entity to part
// entity from the match. If template face 7 has id 3 and its node matched part face 52, the result
// maps 3 to 52. The template read from text is handled first, since it has no id map and would
// otherwise get null.
UdfEntityIdMap* UdfFacesetRecognizer::BuildCorrespondenceMap(const UdfSymbolInstance& match, UdfPartGraph& part) {
    UdfFacesetTemplateData* data = Data();
    UdfEntityIdMap* ids = data ? data->GetIdMap(0) : nullptr;
    UdfFeatureGraph* target = GetTargetGraph();
    if (target && IsReadWithoutBody()) return BuildOrderMap(match, part, *target);
    if (!ids || ids->GetCount() == 0 || !target) return nullptr;
    auto* map = new UdfEntityIdMap;
    for (const udf_node* node : target->GetNodes()) {
        const int face = node->GetFace().GetTag();
        const GTL::node p = match.node_map[node->GetKitNode()];
        const udf_node* image = p.is_null() ? nullptr : part.GetNode(p);
        if (face != 0 && image) map->Set(ids->GetId(face), image->GetFace().GetTag());
    }
    for (const udf_arc* arc : target->GetArcs()) {
        const int edge = arc->GetData().GetEdge().GetTag();
        const GTL::edge p = match.arc_map[arc->GetKitEdge()];
        const udf_arc* image = p.is_null() ? nullptr : part.GetArc(p);
        if (edge != 0 && image) map->Set(ids->GetId(edge), image->GetData().GetEdge().GetTag());
    }
    return map;
}

// Builds the ordinal to template face table that TemplateFaceOf reads, so it must run before
// CollectTemplateInstance.
void UdfFacesetRecognizer::CollectTemplateOrdinals() {
    m_templateFaceOfOrdinal.clear();
    UdfFacesetTemplateData* data = Data();
    if (!data || !data->GetFeatureName()) return;
    AQVList<int> own;
    data->GetFeatureFaces(own);
    for (int i = 0; i < own.GetCount(); ++i) {
        const UdfAttribute* mark = own[i] ? FindUdfFaceAttribute(own[i]) : nullptr;
        if (mark && mark->GetOrdinal() > 0) m_templateFaceOfOrdinal[mark->GetOrdinal()] = own[i];
    }
    // The table is all or nothing: each feature face needs a mark with a positive ordinal of its
    // own. Four faces with ordinals 1, 2, 2 and 4 give only three entries, the table is emptied,
    // and no part face is taken for a template face.
    if (static_cast<int>(m_templateFaceOfOrdinal.size()) != own.GetCount()) m_templateFaceOfOrdinal.clear();
}

int UdfFacesetRecognizer::TemplateFaceOf(int face) const {
    UdfFacesetTemplateData* data = Data();
    const UdfAttribute* mark = face && data ? FindUdfFaceAttribute(face) : nullptr;
    // The owner is told by the identity of the feature-name text, not by its characters.
    if (!mark || mark->GetOwnerMark() != data->GetFeatureName()) return 0;
    const auto it = m_templateFaceOfOrdinal.find(mark->GetOrdinal());
    return it == m_templateFaceOfOrdinal.end() ? 0 : it->second;
}

// Decides whether a feature is kept, for grammar matches and the seed alike. It does not delete a
// rejected feature; the caller that created it does.
int UdfFacesetRecognizer::ValidateCandidate(UdfFacesetFeature* feature) {
    if (!feature) return 0;
    UdfFacesetTemplateData* data = Data();
    AQVList<int> faces;
    feature->GetFeatureFaces(faces);
    feature->ClaimSeedFaces();
    if (!data || faces.GetCount() == 0) return 0;
    return CheckFaceAngles(feature);
}

void UdfFacesetRecognizer::ApplyReadGraphLevels(const UdfFacesetTemplateOptions& options) {
    UdfFeatureGraph* target = GetTargetGraph();
    if (!target) return;
    // The text keeps no edge lengths, and its values are rounded: lengths are not compared and
    // angles are compared as the options say, within at least 0.01 degree.
    const double fine = 0.01 * 3.14159265358979 / 180.0;
    target->SetCategoryLevel(8, 0, -1);
    if (options.GetShape() == 1)
        target->SetCategoryLevel(1, 1, std::max(options.GetShapeAngleTolerance(), fine));
    else if (options.GetStrictAngle() == 1)
        target->SetCategoryLevel(1, 1, fine);
    else
        target->SetCategoryLevel(1, 5, -1);
    if (options.GetRelaxDirection() == 1) target->SetCategoryLevel(2, 0, options.GetDirectionTolerance());
    // This follows the direction option on purpose of order: with both options on, category 2 is
    // set twice and the call made here comes last.
    if (options.GetGeom() == 1) {
        target->SetCategoryLevel(3, 0, -1);
        target->SetCategoryLevel(2, -1, options.GetDirectionTolerance());
    }
    if (options.GetTopol() == 1) target->SetCategoryLevel(4, 0, -1);
    if (options.GetIgnoreInnerLoopPockets() == 1) target->SetCategoryLevel(7, 0, -1);
}

// Does not build a grammar, so it answers 0 until one exists. A grammar without a feature graph
// counts only if the template data is absent or has no id map at index 0.
int UdfFacesetRecognizer::IsReadWithoutBody() const {
    UdfFacesetTemplateData* data = Data();
    return m_grammar && !m_grammar->FeatureGraph() && (!data || !data->GetIdMap(0)) ? 1 : 0;
}

UdfEntityIdMap* UdfFacesetRecognizer::BuildOrderMap(const UdfSymbolInstance& match, UdfPartGraph& part,
                                                    UdfFeatureGraph& target) {
    auto* map = new UdfEntityIdMap;
    UdfEntityIdMap::Id id = 0;
    for (const udf_node* node : target.GetNodes()) {
        // The id advances for unmatched entities too, so a number depends only on the target graph
        // and means the same entity in every match. With 3 nodes and 4 arcs the nodes are 1 to 3
        // and the arcs 4 to 7; if node 2 has no image, id 2 is simply absent.
        ++id;
        const GTL::node p = match.node_map[node->GetKitNode()];
        if (const udf_node* image = p.is_null() ? nullptr : part.GetNode(p)) map->Set(id, image->GetFace().GetTag());
    }
    for (const udf_arc* arc : target.GetArcs()) {
        ++id;
        const GTL::edge p = match.arc_map[arc->GetKitEdge()];
        if (const udf_arc* image = p.is_null() ? nullptr : part.GetArc(p))
            map->Set(id, image->GetData().GetEdge().GetTag());
    }
    return map;
}

// The order of the tests matters: seeds and templates read without a body pass before any table is
// made. A table that failed to build rejects the feature, a table without pairs accepts it, and
// only when there are pairs to check is a missing entity map a reason to reject.
int UdfFacesetRecognizer::CheckFaceAngles(UdfFacesetFeature* feature) {
    if (!feature) return 0;
    if (feature->IsSeedFeature()) return 1;
    // A template read from its text without a template body knows no face subsets to constrain.
    if (IsReadWithoutBody()) return 1;
    if (!m_angleTable) m_angleTable = std::make_unique<UdfAngleConstraintTable>(Data(), GetTargetGraph());
    if (m_angleTable->HasFailed()) return 0;
    if (m_angleTable->GetPairCount() == 0) return 1;
    if (!feature->GetEntityMap()) return 0;
    return m_angleTable->Check(*feature->GetEntityMap());
}

// Confines each re-match to the faces of its own record. All free nodes are first marked used,
// then one record's feature nodes at a time are released, re-matched and marked again. At the end
// only the nodes that were free at the start are released, so the marks are as they were on entry.
void UdfFacesetRecognizer::MarkSameSizeFeatures(UdfPart* context, std::vector<UdfMatchRecord>& records) {
    UdfFacesetTemplateData* data = Data();
    UdfPartGraph* part = context ? context->GetPartGraph() : nullptr;
    if (!part || records.empty() || !data) return;
    data->GetOptions().SetSameSize(1);
    std::vector<GTL::node> freed;
    for (const udf_node* node : part->GetNodes())
        if (part->GetNodeMark(node->GetKitNode()) != 1) freed.push_back(node->GetKitNode());
    part->MarkNodes(freed, 1);
    // The rebuild must come after the option is set, since the grammar takes its options from the
    // template data when it is built.
    ResetGrammar();
    for (UdfMatchRecord& record : records) {
        if (!record.feature || record.feature->IsSeedFeature()) continue;
        part->MarkNodes(record.feature_nodes, 0);
        // The relaxed match may have placed the template on the instance turned or mirrored, so
        // that its start node is not where the same-size clue stands: the re-match starts from
        // the record's start node first, then from its other feature nodes.
        std::vector<GTL::node> starts{record.start_node};
        for (const GTL::node n : record.feature_nodes)
            if (n != record.start_node) starts.push_back(n);
        for (const GTL::node start : starts) {
            UdfMatchRecord again;
            if (MatchFromNode(context, start, &again) != 1 || !again.feature) continue;
            // A match over fewer or more nodes than the first one is not the same instance; it is
            // deleted and the next start node is tried. If no start succeeds, the record keeps its
            // original feature without the same-size mark from this pass.
            if (again.feature_nodes.size() != record.feature_nodes.size()) {
                delete again.feature;
                continue;
            }
            delete record.feature;
            record.feature = again.feature;
            break;
        }
        part->MarkNodes(record.feature_nodes, 1);
    }
    part->MarkNodes(freed, 0);
}

// ---------------------------------------------------------------------------------------------
// The template's own instance
// ---------------------------------------------------------------------------------------------

int UdfFacesetRecognizer::FindTemplateInstance(UdfPart* context, UdfFacesetFeature*& feature) {
    feature = nullptr;
    UdfFacesetTemplateData* data = Data();
    UdfPartGraph* part = context ? context->GetPartGraph() : nullptr;
    if (!part || !GetGrammar() || !data || data->GetMarkFaces() == 0 || data->GetMarksReleased() == 1) return 0;
    CollectTemplateOrdinals();
    AQVList<int> featureFaces, baseFaces;
    UdfEntityIdMap map;
    std::vector<GTL::node> nodes;
    if (!CollectTemplateInstance(*part, featureFaces, baseFaces, map, nodes)) return 0;
    auto* made = new UdfFacesetFeature(m_template, featureFaces, baseFaces, new UdfEntityIdMap(map));
    if (!ValidateCandidate(made)) {
        delete made;
        return 0;
    }
    feature = made;
    part->MarkNodes(nodes, 1);
    NotifyFeatureFound(made);
    return 1;
}

int UdfFacesetRecognizer::CollectTemplateInstance(UdfPartGraph& part, AQVList<int>& featureFaces,
                                                  AQVList<int>& baseFaces, UdfEntityIdMap& map,
                                                  std::vector<GTL::node>& nodes) {
    UdfFacesetTemplateData* data = Data();
    UdfEntityIdMap* ids = data ? data->GetIdMap(0) : nullptr;
    if (!data || !ids || data->GetMarkFaces() == 0 || m_targetGraphIds.GetCount() == 0) return 0;
    AQVList<int> own;
    data->GetFeatureFaces(own);
    for (const udf_node* node : part.GetNodes()) {
        // A used node is skipped, so a seed with even one face already taken or excluded by the
        // caller comes out incomplete and is refused below.
        if (part.GetNodeMark(node->GetKitNode()) == 1) continue;
        const int face = node->GetFace().GetTag();
        const int source = TemplateFaceOf(face);
        if (source == 0) continue;
        const UdfEntityIdMap::Id key = m_targetGraphIds.GetId(source);
        if (key == 0) continue;
        map.Set(key, face);
        nodes.push_back(node->GetKitNode());
        featureFaces.Append(face);
    }
    // The seed must be complete: a template with 5 feature faces of which only 4 are found on the
    // part gives no instance. The output lists are then partly filled, and the caller discards
    // them.
    if (featureFaces.GetCount() != own.GetCount()) return 0;
    CollectSeedEdges(featureFaces, baseFaces, map);
    return 1;
}

// Pairs the template's graph edges with part edges by their midpoints, inner edges with inner and
// boundary with boundary. The base faces follow from the boundary pairs: the face across the part
// edge corresponds to the template's base face on the matching template edge.
void UdfFacesetRecognizer::CollectSeedEdges(const AQVList<int>& featureFaces, AQVList<int>& baseFaces,
                                            UdfEntityIdMap& map) {
    UdfFacesetTemplateData* data = Data();
    AQVList<int> own, templateBase;
    data->GetFeatureFaces(own);
    data->GetBaseFaces(templateBase);
    AQVList<int> templateInner, templateBoundary, partInner, partBoundary;
    SplitRegionEdges(own, templateInner, templateBoundary);
    SplitRegionEdges(featureFaces, partInner, partBoundary);
    // Midpoints are cached by edge tag for this one pass only. Clearing before and after keeps a
    // position from being reused once the geometry behind a tag may have changed.
    m_edgePositions.clear();
    for (const int e : m_targetGraphEdges) {
        const UdfEntityIdMap::Id key = m_targetGraphIds.GetId(e);
        AQVList<int>& candidates = templateInner.Find(e) ? partInner : partBoundary;
        int b = 0;
        if (!FindEdgeAtSamePosition(e, candidates, b) || key == 0) continue;
        map.Set(key, b);
        // A paired part edge leaves the candidates, so two template edges with the same midpoint
        // cannot both take it.
        candidates.Remove(b);
        // An inner edge has feature faces on both sides and so cannot lead to a base face.
        if (templateInner.Find(e)) continue;
        QVFace b1, b2;
        GetEdgeFaces(QVEdge(b), b1, b2);
        const int f = featureFaces.Find(b1.GetTag()) ? b2.GetTag() : b1.GetTag();
        // A base face that touches the feature along several edges is added and mapped at the
        // first one only; a tag of 0 means there is no face across the edge.
        if (f == 0 || !baseFaces.AddUnique(f)) continue;
        QVFace e1, e2;
        GetEdgeFaces(QVEdge(e), e1, e2);
        const int templateFace = templateBase.Find(e1.GetTag()) ? e1.GetTag() : e2.GetTag();
        const UdfEntityIdMap::Id faceKey = m_targetGraphIds.GetId(templateFace);
        if (faceKey > 0) map.Set(faceKey, f);
    }
    m_edgePositions.clear();
}

int UdfFacesetRecognizer::GetEdgeMidPosition(int edge, QVPosition& position) {
    if (edge == 0) return 0;
    auto it = m_edgePositions.find(edge);
    if (it == m_edgePositions.end()) it = m_edgePositions.emplace(edge, QVEdge(edge).GetMidPos()).first;
    position = it->second;
    return 1;
}

// Returns the first edge in list order whose midpoint lies within 1e-8 of the given edge's
// midpoint. Only the midpoints are compared, not the curves or their lengths, so the caller
// narrows the candidates beforehand. When nothing fits, found is 0.
int UdfFacesetRecognizer::FindEdgeAtSamePosition(int edge, const AQVList<int>& edges, int& found) {
    found = 0;
    if (edge == 0 || !Data()) return 0;
    QVPosition at;
    GetEdgeMidPosition(edge, at);
    for (int i = 0; i < edges.GetCount(); ++i) {
        QVPosition other;
        if (edges[i] == 0 || !GetEdgeMidPosition(edges[i], other)) continue;
        if (at.ArePosSame(other, 1e-8)) {
            found = edges[i];
            return 1;
        }
    }
    return 0;
}
