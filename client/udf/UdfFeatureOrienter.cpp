/*
 * Evaluates a template's orientation clues on a feature's own faces and edges and stores the
 * resulting frame in the feature. OrientFeature checks the template's options, gets the clue set
 * and passes two adapters to OrientFeatureByClues: one answers questions about the clues through
 * the feature's entity map, the other writes the frame into the placement. Features with the same
 * template name share one clue set. Run drops the sets when it ends, so a pointer from
 * FindOrBuildClueSet must not be kept beyond it.
 */
#include "udf/UdfFeatureOrienter.h"

#include "modelutil/TopologyAccessors.h"
#include "udf/UdfFeature.h"
#include "udf/UdfOrientClueFinder.h"
#include "udf/UdfTemplate.h"
#include "udf/graph/UdfFeatureOrientation.h"

namespace {

// The clue set seen through one feature's entity map.
class MappedClues : public UdfOrientClues {
public:
    MappedClues(const UdfOrientClueSet& set, const UdfEntityIdMap* entities) : m_set(set), m_entities(entities) {}

    int GetKind() const override { return m_set.GetMethod(); }
    int GetClueType(int index) const override {
        const UdfOrientClue* clue = m_set.FindClueByGroup(index);
        return clue ? clue->GetKind() : 0;
    }
    int MatchedClueFace(int index, QVFace& face) const override {
        // The cast also rejects a clue of another kind under this index. In that case, or when the
        // clue has no face on this feature, the result is 0 and the caller's face is untouched.
        const auto* clue = dynamic_cast<const UdfFaceClue*>(m_set.FindClueByGroup(index));
        int tag = 0;
        if (!clue || !m_set.MapFaceClue(clue, m_entities, tag)) return 0;
        face = QVFace(tag);
        return 1;
    }
    int ClueEdgePoint(int index, QVPosition& point) const override {
        const auto* clue = dynamic_cast<const UdfEdgeClue*>(m_set.FindClueByGroup(index));
        return clue ? m_set.GetMappedEdgePosition(clue, m_entities, point) : 0;
    }

private:
    const UdfOrientClueSet& m_set;
    const UdfEntityIdMap* m_entities;
};

class FeatureFrameTarget : public UdfFrameTarget {
public:
    explicit FeatureFrameTarget(UdfFacesetFeature* feature) : m_feature(feature) {}
    void SetTransform(const QVTransf& transform) override { m_feature->SetPlacementFromTransf(transform); }
    void StoreAxes(const QVUnitVector& x, const QVUnitVector& y, const QVUnitVector& z) override {
        // The placement is created by SetTransform, so that call has to come first; axes that
        // arrive without a placement are dropped.
        UdfFeaturePlacement* placement = m_feature->GetPlacement();
        if (!placement) return;
        const double a[3] = {x.x(), x.y(), x.z()}, b[3] = {y.x(), y.y(), y.z()}, c[3] = {z.x(), z.y(), z.z()};
        placement->SetAxes(a, b, c);
    }

private:
    UdfFacesetFeature* m_feature;
};

UdfFacesetTemplateData* DataOf(UdfFacesetTemplate* source) { return source ? source->GetFacesetData() : nullptr; }

}  // namespace

// Sets are told apart by name alone: a second template with the same name gets the set made for
// the first.
UdfOrientClueSet* UdfFeatureOrienter::FindOrBuildClueSet(UdfFacesetTemplate* source, UdfFacesetFeature* first) {
    UdfFacesetTemplateData* data = DataOf(source);
    const char* name = source ? source->GetFeatureName() : nullptr;
    if (!data || !name) return nullptr;
    for (const auto& set : m_sets)
        if (set->HasName(name)) return set.get();
    // The grammar numbers the edges of a template made from faces only; it is built first.
    if (UdfFacesetRecognizer* recognizer = source->GetFacesetRecognizer()) recognizer->GetGrammar();
    UdfOrientClueSet* made = nullptr;
    UdfOrientClueFinder finder;
    UdfFacesetTemplateData* on = data;
    if (data->GetFeatureFaceCount() == 0 && first && first->GetEntityMap()) {
        // A template read without its body: the clues are chosen on its first feature, whose
        // entity map numbers the entities as every other feature's does.
        AQVList<int> faces;
        first->GetFeatureFaces(faces);
        // The body is that of the first face, or 0 when the feature has no faces.
        const int body = faces.GetCount() > 0 ? GetBodyOfFace(QVFace(faces[0])).GetTag() : 0;
        m_firstInstances.push_back(std::make_unique<UdfFacesetTemplateData>(body, faces, name, &data->GetOptions(),
                                                                             first->GetEntityMap()));
        on = m_firstInstances.back().get();
    }
    // The finder hands its set back through the pointer, which stays null when it makes none. An
    // empty set is then stored under the name, so the next feature of this template finds it
    // instead of starting the search again.
    finder.BuildOrientClueSet(on, made);
    if (!made) made = new UdfOrientClueSet;
    made->SetName(name);
    // The vector takes ownership here. The raw pointer stays good when the vector grows, because
    // only the unique_ptrs move, not the sets.
    m_sets.emplace_back(made);
    return made;
}

int UdfFeatureOrienter::OrientFeature(UdfFacesetFeature* feature) {
    auto* source = feature ? dynamic_cast<UdfFacesetTemplate*>(feature->GetTemplate()) : nullptr;
    UdfFacesetTemplateData* data = DataOf(source);
    // Both options have to be on; a template that lacks either leaves its features without a
    // placement from this pass.
    if (!data || data->GetOptions().GetComputeOrientation() == 0 || data->GetOptions().GetSameSize() == 0) return 0;
    UdfOrientClueSet* set = FindOrBuildClueSet(source, feature);
    if (!set || !set->HasMethod()) return 0;
    // Both adapters only refer to the set and the feature, so they live on the stack for this one
    // call.
    const MappedClues clues(*set, feature->GetEntityMap());
    FeatureFrameTarget target(feature);
    return OrientFeatureByClues(&clues, &target);
}

int UdfFeatureOrienter::Run(const AQVList<UdfFacesetFeature*>& features) {
    int oriented = 0;
    // Null entries and features that cannot be oriented add 0. A list of five with one null and
    // one whose template does not ask for orientation gives at most 3.
    for (int i = 0; i < features.GetCount(); ++i) oriented += OrientFeature(features[i]);
    // The sets go before the template data on which some of them were built.
    m_sets.clear();
    m_firstInstances.clear();
    return oriented;
}
