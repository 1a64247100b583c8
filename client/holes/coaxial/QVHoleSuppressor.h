// Hole suppression: the faces of recognized hole chains are deleted from the solid and the kernel
// heals the gaps, so that later recognizers see the part without its holes. Deletion is tried as
// coarsely as possible (all layers together) and refined on failure (layer by layer, then chain by
// chain). A refused deletion leaves the body as it was; surviving faces keep their tags.
#pragma once
#include <functional>
#include <set>
#include <vector>

#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "featuremodel/QVHoleRecords.h"
#include "holes/HoleRecognizerOptions.h"

class QVHoleLayer;

class QVHoleSuppressor {
public:
    QVHoleSuppressor();
    QVHoleSuppressor(int body, const HoleSuppressionOptions& options);
    ~QVHoleSuppressor() = default;

    int IncludeDepressions() const { return m_options.IncludeDepressions; }
    int IncludeProtrusions() const { return m_options.IncludeProtrusions; }
    int AllowVoidRegion() const { return m_options.AllowVoidRegion; }
    HoleSuppressionOptions& GetOptions() { return m_options; }
    QVHoleSuppressor& SetOptions(const HoleSuppressionOptions& options);
    int GetBody() const { return m_body; }

    // Suppresses what it can of the layers' chains; layers filtered out by the options leave the
    // list (they are not deleted). 1.
    int SuppressLayers(AQVList<QVHoleLayer*>& layers);
    // The same for a plain chain list, chain by chain; suppressed and filtered chains leave the
    // list. 1.
    int SuppressChains(AQVList<QVHoleChain*>& chains);

    int SuppressAllLayers(AQVList<QVHoleLayer*>& layers, int groups);
    int SuppressLayer(QVHoleLayer* layer, int groups);
    int SuppressChain(QVHoleChain* chain, int groups);
    // Suppresses the chains of the list one by one (SuppressChainsInTurn with SuppressChain).
    // Suppressed chains leave the list; the number suppressed.
    int SuppressChainsInTurn(AQVList<QVHoleChain*>& pending, int groups);
    int DeleteLayerFaces(int count, AQVList<QVHoleChain*>& chains, AQVList<int>& faces, int groups);
    int DeleteHoleFaces(AQVList<int>& faces, int groups);
    int DeleteHoleFacesUnchecked(AQVList<int>& faces);
    void KeepBodyFaces(const AQVList<int>& bodyFaces, AQVList<int>& tags);
    void KeepListedTags(const QVTagList& reference, QVTagList& tags);
    void ExcludedFaces(QVHoleChain* chain, AQVList<int>& out);
    int SelectLayersWithSimpleBoundaries(AQVList<QVHoleLayer*>& layers, AQVList<QVHoleLayer*>& out);

private:
    // Deletes the faces with the kernel's local check. While SuppressLayers or SuppressChains runs, a
    // list of faces the kernel refused is not asked of it again until some deletion changed the body:
    // the same deletion of the same body is refused again (the whole-body and the layer attempts of a
    // single layer ask for the same faces).
    int DeleteWithCheck(const AQVList<int>& faces);
    struct RefusalMemo;
    friend struct RefusalMemo;

    int m_body = 0;
    HoleSuppressionOptions m_options;
    bool m_remember = false;
    std::set<std::vector<int>> m_refused;
};

// How many times in all a chain whose suppression failed is tried.
inline constexpr int kChainAttempts = 2;
// Tries `attempt` on the chains of the list in turn, passing over the list again while chains go: a
// chain that failed is tried again only after another went (the body around it changed), and at most
// kChainAttempts times in all, so that a list whose chains keep failing costs a bounded number of
// deletions. `attempt` gives 1 when the chain went, 0 when its suppression failed, and -1 when it
// waits for other chains to go first (not counted). The chains that went leave the list; `went` is
// told of each, and a 0 from it ends that pass. The number that went.
int SuppressChainsInTurn(AQVList<QVHoleChain*>& pending, const std::function<int(QVHoleChain*)>& attempt,
                         const std::function<int(QVHoleChain*)>& went);

// The faces to delete for a layer: 0 (and an empty list) when a chain of it may not be suppressed;
// chains already suppressed are skipped; the faces of the others (with the bottom faces beyond the
// rim when excludeBeyondRim is 0) are added without repeats. 1 otherwise.
int CollectLayerSuppressionFaces(AQVList<QVHoleChain*>& chains, AQVList<int>& faces, int excludeBeyondRim);
// The faces of every chain of the list (GetAllFaces with the flag), appended without repeats. 1.
int CollectLayerFaces(AQVList<QVHoleChain*>& chains, AQVList<int>& faces, int excludeBeyondRim);
// The number of groups into which the faces fall when faces that share an edge belong to one
// group (faces outside the list do not connect); 0 for an empty list.
int CountConnectedFaceGroups(const AQVList<int>& faces);
