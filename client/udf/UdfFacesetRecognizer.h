// The recognizer of a faceset template: finds every instance of the template on a part.
//
// Recognition works on the part graph of a recognition context (one node per face, with a used
// mark per node) and on the template's grammar, whose one rule grows an occurrence of the
// template's clue face into an occurrence of the whole template. Every accepted match becomes a
// UdfFacesetFeature with the matched feature and base faces and an entity map from the template's
// entity ids to the part's faces and edges. Before the grammar runs, the template's own faces (its
// seed, when the template was made on this very part) are looked for directly.
//
// The recognizer belongs to its template, owns the grammar (built from the template data on first
// use, or read from the template text) and the template's angle-constraint table.
#pragma once

#include <iosfwd>
#include <memory>
#include <unordered_map>
#include <vector>

#include "containers/AQVList.h"
#include "featuremodel/QVOutcome.h"
#include "geometry/QVBox.h"
#include "geometry/QVPosition.h"
#include "geometry/QVTransf.h"
#include "udf/UdfRecognizerBase.h"
#include "udf/UdfTemplateData.h"
#include "udf/graph/UdfFacesetGrammar.h"
#include "udf/graph/UdfGraph.h"

class UdfAngleConstraintTable;
class UdfFeatureBase;
class UdfFacesetFeature;
class UdfFacesetTemplate;
class UdfTextSource;

// A body with its part graph. The flag asks for vertex arcs in the part graph (0 from the
// recognition entries).
struct UdfRecognitionContext : public UdfPart {
    UdfRecognitionContext(int body, int flag) : UdfPart(body, flag) {}
};

class UdfFacesetRecognizer : public UdfRecognizerBase {
public:
    explicit UdfFacesetRecognizer(UdfFacesetTemplate* owner);
    ~UdfFacesetRecognizer() override;

    int GetRecognizerType() { return 1; }
    int GetType() override { return GetRecognizerType(); }
    UdfFacesetTemplate* GetTemplate() const { return m_template; }

    // Appends the seed (when found) and then every grammar match, in part-node order, to the
    // caller's list (the caller owns them) and leaves the feature nodes of each marked used.
    // QV_BASE's QV_FAILED without a context. Before every start node the application is asked to go
    // on (UDF_CALLBACK); a reply of 0 ends the call with success, and only the seed is handed over.
    QVOutcome RecognizeAll(UdfPart* context, AQVList<UdfFeatureBase*>& found);
    // The same; the restriction to a selection comes from the nodes the caller marked used.
    QVOutcome RecognizeInFaces(UdfPart* context, const AQVList<int>& faces, AQVList<UdfFeatureBase*>& found);
    // 1 with the record filled when the grammar, started at the node, gives an accepted feature.
    int MatchFromNode(UdfPart* context, GTL::node start, UdfMatchRecord* record);
    // 1 with a new feature when the template's own faces are free faces of the context's part.
    int FindTemplateInstance(UdfPart* context, UdfFacesetFeature*& feature);

    // The base's operations on the recognizer's own: the scans are the ones above (local
    // recognition ignores the faces), the initial feature is the template's own instance.
    int MatchFrom(UdfPart* part, GTL::node start, UdfMatchRecord& out) override {
        return MatchFromNode(part, start, &out);
    }
    QVOutcome RecognizeAll(UdfPart* part, AQVList<UdfFeatureBase*>* results) override;
    QVOutcome RecognizeFromFaces(UdfPart* part, AQVList<int>* faces, AQVList<UdfFeatureBase*>* results) override;
    int GetInitialFeature(UdfPart* part, UdfFacesetFeature** out, AQVList<UdfFeatureBase*>* results) override;

    // The recognizer section of the template text: "<feature_grammar>", the grammar's graphs,
    // "</feature_grammar>"; nothing for a null stream. Reading goes up to and including
    // "</feature_recognizer>", 0 with the source's error recorded when the section does not read.
    void WriteText(std::ostream* out) override;
    int ReadText(UdfTextSource* source) override;
    // The grammar's summary; nothing without a grammar or for a null stream.
    void PrintGrammar(std::ostream* out) override;

    // The grammar, built from the template data on first use; null without template data.
    UdfFacesetGrammar* GetGrammar();
    // Builds the grammar again from the template data (so that changed options take effect).
    void ResetGrammar();
    // The target graph of the grammar (built or read); null without one.
    UdfFeatureGraph* GetTargetGraph();
    // Template entity id -> template entity of the target graph, as the grammar recorded them.
    const UdfEntityIdMap& GetTargetGraphIds() const { return m_targetGraphIds; }
    const std::vector<int>& GetTargetGraphEdges() const { return m_targetGraphEdges; }

    int ValidateCandidate(UdfFacesetFeature* feature);
    // The face-pair angles of the template held on the feature (seeds always pass).
    int CheckFaceAngles(UdfFacesetFeature* feature);
    UdfAngleConstraintTable* GetAngleTable() const { return m_angleTable.get(); }

    // Re-matches every non-seed feature with the same-size grammar; a re-match that covers as many
    // nodes replaces the feature (and carries the same-size mark).
    void MarkSameSizeFeatures(UdfPart* context, std::vector<UdfMatchRecord>& records);

    // The template faces as one thin solid, and a body compared with it under a transform (by
    // centroid, box and a one-to-one pairing of faces). No recognition run uses them.
    int PrepareTemplateSolid();
    int BuildTemplateSheet(const AQVList<int>& faces, const UdfEntityIdMap* map, int& body);
    int ThickenTemplateSheet(double thickness, int option);
    int CompareWithTemplateSolid(int body, const QVTransf& transform);
    int MatchFacesByBoxOrPoint(const QVTagList& a, const QVTagList& b);
    int GetCachedFaceBox(int face, QVBox& box);
    int GetTemplateSheet() const { return m_templateSheet; }
    int GetTemplateSolid() const { return m_templateSolid; }
    double GetSheetThickness() const { return m_sheetThickness; }

    int GetEdgeMidPosition(int edge, QVPosition& position);
    int FindEdgeAtSamePosition(int edge, const AQVList<int>& edges, int& found);

private:
    UdfFacesetTemplateData* Data() const;
    void BuildGrammar();
    // 1 for a template read from its text without a template body: its graph has no template
    // entities, and its features' entity maps number the target graph's nodes, then its arcs,
    // from 1 in graph order.
    int IsReadWithoutBody() const;
    // The comparison levels of the template options on a target graph read from text.
    void ApplyReadGraphLevels(const UdfFacesetTemplateOptions& options);
    UdfEntityIdMap* BuildOrderMap(const UdfSymbolInstance& match, UdfPartGraph& part, UdfFeatureGraph& target);
    // Entity map of the last match: template entity id -> part face or edge. Null without ids.
    UdfEntityIdMap* BuildCorrespondenceMap(const UdfSymbolInstance& match, UdfPartGraph& part);
    int CollectTemplateInstance(UdfPartGraph& part, AQVList<int>& featureFaces, AQVList<int>& baseFaces,
                                UdfEntityIdMap& map, std::vector<GTL::node>& nodes);
    void CollectSeedEdges(const AQVList<int>& featureFaces, AQVList<int>& baseFaces, UdfEntityIdMap& map);
    // The template face that a face of the part stands for: the template face of the same
    // ordinal when the part face carries this template's mark; 0 otherwise.
    int TemplateFaceOf(int face) const;
    void CollectTemplateOrdinals();
    int NotifyContinue();

    UdfFacesetTemplate* m_template;  // not owned
    std::unique_ptr<UdfFacesetGrammar> m_grammar;
    UdfFacesetGrammarData m_grammarData;
    UdfSymbolInstance m_ruleMatch;
    UdfEntityIdMap m_targetGraphIds;
    std::vector<int> m_targetGraphEdges;
    std::unordered_map<int, QVPosition> m_edgePositions;
    std::unordered_map<int, int> m_templateFaceOfOrdinal;
    int m_templateSheet = 0;
    int m_templateSolid = 0;
    double m_sheetThickness = 0.0;
    int m_thickenOption = 2;
    std::unordered_map<int, QVBox> m_faceBoxes;
    std::unique_ptr<UdfAngleConstraintTable> m_angleTable;
};
