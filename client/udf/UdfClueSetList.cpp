/*
 * Gives recognized faceset features a placement frame by means of clue sets that are shared per
 * template name. AddFeature filters the feature, gets or builds the set, and PlaceFeatureByClueSet
 * then lets OrientFeatureByClues read the clues through one adapter and write the frame through
 * another. Building is done once per named template that yields a set; later features reuse it,
 * each with its own entity map.
 */
#include "udf/UdfClueSetList.h"

#include "modelutil/TopologyAccessors.h"
#include "udf/UdfFeature.h"
#include "udf/UdfOrientClueFinder.h"
#include "udf/UdfTemplate.h"
#include "udf/graph/UdfFeatureOrientation.h"

namespace {

// The clue set seen through one feature's entity map.
class MappedClues : public UdfOrientClues {
public:
    // Keeps a reference and a bare pointer, so the set and the map must outlive this object. It is
    // made for a single placement call.
    MappedClues(const UdfOrientClueSet& set, const UdfEntityIdMap* entities) : m_set(set), m_entities(entities) {}

    int GetKind() const override { return m_set.GetMethod(); }
    int GetClueType(int index) const override {
        const UdfOrientClue* clue = m_set.FindClueByGroup(index);
        return clue ? clue->GetKind() : 0;
    }
    int MatchedClueFace(int index, QVFace& face) const override {
        // The cast gives null both for a missing clue and for one that is not a face clue, so
        // either case answers 0. The face is written only on success.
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
        UdfFeaturePlacement* placement = m_feature->GetPlacement();
        // Without a placement on the feature the axes are dropped silently.
        if (!placement) return;
        const double a[3] = {x.x(), x.y(), x.z()}, b[3] = {y.x(), y.y(), y.z()}, c[3] = {z.x(), z.y(), z.z()};
        placement->SetAxes(a, b, c);
    }

private:
    UdfFacesetFeature* m_feature;
};

UdfFacesetTemplateData* FacesetDataOf(UdfTemplateBase* source) {
    auto* faceset = dynamic_cast<UdfFacesetTemplate*>(source);
    return faceset ? faceset->GetFacesetData() : nullptr;
}

}  // namespace

// The sets are deleted in the destructor body, before the members are destroyed, so the
// first-instance data that sets may read is still there while they go.
UdfClueSetList::~UdfClueSetList() { ClearDeleteItems(1); }

int UdfClueSetList::AddFeatures(const AQVList<UdfFacesetFeature*>& features) {
    for (int i = 0; i < features.GetCount(); ++i)
        if (UdfFacesetFeature* feature = features[i]) AddFeature(feature);
    // This is the length of the list, null entries and declined features included, and does not
    // tell how many got a frame.
    return features.GetCount();
}

int UdfClueSetList::AddFeature(UdfFeatureBase* feature) {
    if (!feature || feature->IsFacesetFeature() != 1) return 0;
    UdfTemplateBase* source = feature->GetTemplate();
    if (!source) return 0;
    const UdfFacesetTemplateData* data = FacesetDataOf(source);
    if (!data || data->GetOptions().GetComputeOrientation() == 0 || data->GetOptions().GetSameSize() == 0) return 0;
    // The static cast relies on the IsFacesetFeature test above; without it a feature of another
    // class would be misread.
    auto* faceset = static_cast<UdfFacesetFeature*>(feature);
    UdfOrientClueSet* set = nullptr;
    if (!FindOrCreateClueSet(source, set, faceset) || !set) return 0;
    return PlaceFeatureByClueSet(set, faceset);
}

int UdfClueSetList::FindOrCreateClueSet(UdfTemplateBase* source, UdfOrientClueSet*& set, UdfFacesetFeature* first) {
    set = nullptr;
    if (!source) return 0;
    const char* name = source->GetFeatureName();
    if (!name || !*name) return 0;
    // With three features of one template, the first builds the set and the other two stop here.
    // The result is 1 even for a set without a method; PlaceFeatureByClueSet refuses that one
    // later.
    for (int i = 0; i < GetCount(); ++i)
        if (UdfOrientClueSet* known = GetAt(i); known && known->HasName(name)) {
            set = known;
            return 1;
        }
    UdfFacesetTemplateData* data = FacesetDataOf(source);
    // The grammar numbers the edges of a template made from faces only; it is built first.
    if (auto* faceset = dynamic_cast<UdfFacesetTemplate*>(source))
        if (UdfFacesetRecognizer* recognizer = faceset->GetFacesetRecognizer()) recognizer->GetGrammar();
    // Stands in for a template without feature faces, and needs a feature with an entity map. The
    // new data takes the template's name and options but the faces and body of that feature.
    if (data && data->GetFeatureFaceCount() == 0 && first && first->GetEntityMap()) {
        AQVList<int> faces;
        first->GetFeatureFaces(faces);
        const int body = faces.GetCount() > 0 ? GetBodyOfFace(QVFace(faces[0])).GetTag() : 0;
        m_firstInstances.push_back(std::make_unique<UdfFacesetTemplateData>(body, faces, name, &data->GetOptions(),
                                                                             first->GetEntityMap()));
        data = m_firstInstances.back().get();
    }
    UdfOrientClueFinder finder;
    const int found = finder.BuildOrientClueSet(data, set);
    // The set is named and stored whatever the finder's result was. The name is what the search
    // above compares, so a set without it would be built again for the next feature.
    if (set) {
        set->SetName(name);
        push(set);
    }
    return found;
}

int UdfClueSetList::PlaceFeatureByClueSet(const UdfOrientClueSet* set, UdfFacesetFeature* feature) const {
    if (!set || !feature || !set->HasMethod() || !feature->GetEntityMap()) return 0;
    const MappedClues clues(*set, feature->GetEntityMap());
    FeatureFrameTarget target(feature);
    return OrientFeatureByClues(&clues, &target);
}
