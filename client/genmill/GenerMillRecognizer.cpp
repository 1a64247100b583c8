// The generic milling recognizer's driver: the two entry points, the order of the phases, the chain
// of one feature group and the release of everything a run made.
#include "genmill/GenerMillRecognizer.h"

namespace {

// Runs the closing sequence of a run when it goes out of scope, also when a phase throws.
class RunCloser {
public:
    RunCloser(GenerMillRecognizer& recognizer, AQVList<GMFeatureChain*>& chains)
        : m_recognizer(recognizer), m_chains(chains), m_firstChain(chains.GetCount()) {}
    RunCloser(const RunCloser&) = delete;
    RunCloser& operator=(const RunCloser&) = delete;
    ~RunCloser() {
        ReleaseUnchainedFeatures();
        GenerMillRecognizer& r = m_recognizer;
        if (r.m_inputFaces.GetCount() > 0) r.CleanUpBlendData();
        r.DeleteFaceInfos();
        r.DeleteBlendFeatures();
        r.m_faceOwners.RemoveAll();
        r.m_islandHosts.RemoveAll();
    }

private:
    // The chains own the features they hold; every other feature of the run is deleted here, so
    // that a feature left out of the chains (no chain built, a group that came out empty, a phase
    // that threw) is not lost. The feature lists of the run only point at features.
    void ReleaseUnchainedFeatures() {
        GenerMillRecognizer& r = m_recognizer;
        AQVList<GenerMillFeature*> chained;
        const int n = m_chains.GetCount();
        for (int i = m_firstChain; i < n; ++i) {
            GMFeatureChain* chain = m_chains[i];
            if (chain) chained.AddAllUnique(chain->m_features);
        }
        AQVList<GenerMillFeature*> orphans;
        const int count = r.m_features.GetCount();
        for (int i = 0; i < count; ++i) {
            GenerMillFeature* feature = r.m_features[i];
            if (feature && !chained.Find(feature)) orphans.AddUnique(feature);
        }
        orphans.DeleteAll();
        r.m_features.RemoveAll();
        r.m_grownFeatures.RemoveAll();
        r.m_chainedFeatures.RemoveAll();
    }

    GenerMillRecognizer& m_recognizer;
    AQVList<GMFeatureChain*>& m_chains;
    int m_firstChain;
};

}  // namespace

GenerMillRecognizer::~GenerMillRecognizer() {
    DeleteFaceInfos();
    DeleteBlendFeatures();
}

void GenerMillRecognizer::SetDirection(const QVVector& direction) { m_direction = normalise(direction); }

int GenerMillRecognizer::AddFeature(AQVList<GenerMillFeature*>& list, GenerMillFeature* feature) {
    return list.AddUnique(feature);
}

int GenerMillRecognizer::CopyFeatures(const AQVList<GenerMillFeature*>& from, AQVList<GenerMillFeature*>& to) {
    const int n = from.GetCount();
    for (int i = 0; i < n; ++i) to.AddUnique(from[i]);
    return n;
}

GenerMillFeature* GenerMillRecognizer::GetOwner(int face) const {
    GenerMillFeature* owner = nullptr;
    m_faceOwners.Lookup(face, owner);
    return owner;
}

int GenerMillRecognizer::IsBlendFace(int face) const {
    const GenerMillFaceInfo* info = FindFaceInfo(face);
    return info && info->IsBlend() ? 1 : 0;
}

int GenerMillRecognizer::Recognize(const AQVList<int>& faces, AQVList<GMFeatureChain*>& chains) {
    if (faces.GetCount() == 0) return 0;
    m_faces.AddAllUnique(faces);
    m_inputFaces.AddAllUnique(faces);

    RunCloser closer(*this, chains);
    if (m_multiLevel == 1 || m_singleLevel == 1) {
        m_quickRoute = 1;
        SeedGrowth();
        RunGrowthLoop();
        RelateIslands(m_inputFaces);
    } else {
        BuildFaceInfos();
        FindTopFaceIslands();
        if (m_useDirection == 1 && !(m_direction == QVVector(0.0, 0.0, 0.0))) FindDepressions(1);
        FindLoopFeatures();
        FindDepressions(0);
        RelateIslands(faces);
        AssignBlendFaces();
        AbsorbEnclosedFaces();
    }

    int result = 0;
    if (m_features.GetCount() > 0) {
        ClassifyOpenFeatures();
        ClassifyUnclassifiedFeatures();
        ExtendIslandFeatures();
        result = BuildChains(chains);
    }
    return result;
}

// A feature placed under another joins the chain through its host, right after it. A chain owns
// its features, so a feature already handed to a chain of this run (a child whose own group made
// a chain too) is not taken again.
void GenerMillRecognizer::BuildChain(const AQVList<GenerMillFeature*>& group, GMFeatureChain*& out) {
    if (group.GetCount() == 0) return;
    GMFeatureChain* chain = new GMFeatureChain;
    out = chain;
    auto take = [&](GenerMillFeature* feature) {
        if (!feature || m_chainedFeatures.Find(feature)) return;
        chain->m_features.Add(feature);
        m_chainedFeatures.Add(feature);
    };
    const int n = group.GetCount();
    for (int i = 0; i < n; ++i) {
        GenerMillFeature* feature = group[i];
        if (!feature) continue;
        if (feature->m_children.GetCount() > 0 || !m_islandHosts.Contains(feature)) take(feature);
        const int children = feature->m_children.GetCount();
        for (int k = 0; k < children; ++k) take(feature->m_children[k]);
    }
    if (chain->m_features.GetCount() == 0) {
        delete chain;
        out = nullptr;
    }
}

QVOutcome GMRecognizeOnBody(int, const AQVList<int>& faces, AQVList<GMFeatureChain*>& chains,
                            const GenerMillOptions& options) {
    GenerMillRecognizer recognizer;
    recognizer.SetLocalMode(0);
    recognizer.AddExcludedFaces(options.excludedFaces);
    recognizer.Recognize(faces, chains);
    return QVOutcome(0);
}

QVOutcome GMRecognizeOnFaces(const AQVList<int>& faces, AQVList<GMFeatureChain*>& chains,
                             const GenerMillOptions& options) {
    GenerMillRecognizer recognizer;
    recognizer.SetLocalMode(1);
    recognizer.SetUseDirection(options.useDirection);
    recognizer.SetGrowFaces(options.growFaces);
    recognizer.SetMultiLevel(options.multiLevel);
    recognizer.SetSingleLevel(options.singleLevel);
    recognizer.SetDirection(options.direction);
    recognizer.SetPosition(options.axisPoint);
    recognizer.AddExcludedFaces(options.excludedFaces);
    recognizer.Recognize(faces, chains);
    return QVOutcome(0);
}
