// The pocket suppressor pass: takes the blind pockets of a finished cluster list one by one out of
// the body. For each it asks the application ("QVMCPOCKET_PRE_FEAT_SUPPRESS", the pocket as
// payload; a 0 answer keeps the pocket), deletes the pocket's floor and wall faces so that the
// kernel fills the pocket, hands the filled volume to the application
// ("QVMCPOCKET_POST_FEAT_SUPPRESS", a pointer to the volume's QVBody as payload) and then rebuilds
// the neighbouring blind pockets whose faces the removal changed before they are offered.
//
// A pocket taken out stays in its cluster, emptied. A pocket that was refused, whose removal the
// kernel refused, that has no wall or that has no wall left leaves its cluster (and is deleted);
// a cluster left without pockets is deleted. A refused removal leaves the body and the pocket as
// they were. Pockets of other kinds only lose their feature-face and support-face marks.
//
// The clusters and pockets are the caller's. One pass at a time, on the caller's thread.
#pragma once

#include <functional>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "featuremodel/QVOutcome.h"

class QVMcPocketCluster;
class QVMcPocketFeature;

// A face of the pass with the pockets that list it, in registration order (a pocket that lists the
// face twice is held twice). The pockets are not owned.
struct McPocketSuppressorFaceEntry {
    QVFace face;
    AQVList<QVMcPocketFeature*> pockets;
};

// Rebuilds a blind pocket from the walls and floors left in its lists 1 and 4 after a neighbouring
// removal; 1 when it was rebuilt. The blind pocket recognizer registers it.
using McPocketFeatureRebuild = std::function<int(QVMcPocketFeature*)>;
// Replaces the rebuild; an empty function unregisters it (a refreshed pocket then keeps the faces
// left to it, its kind and its axis).
void RegisterMcPocketFeatureRebuild(McPocketFeatureRebuild rebuild);

class McPocketSuppressor {
public:
    McPocketSuppressor() = default;
    McPocketSuppressor(const McPocketSuppressor&) = delete;
    McPocketSuppressor& operator=(const McPocketSuppressor&) = delete;
    virtual ~McPocketSuppressor();

    // The pass over the clusters (null clusters and null pockets skipped); always 1.
    int Suppress(int* body, AQVList<QVMcPocketCluster*>& clusters);
    // Appends the pocket to the entry of each listed face, making the entry when the face has none.
    void RegisterFeatureFaces(QVMcPocketFeature* pocket, const AQVList<int>& faces);
    // Takes the pocket out of the body: 1 when its faces were removed (the pocket is then emptied
    // and the pockets registered on the faces around it join the neighbour list), 0 for a null
    // pocket, a pocket without walls and a removal the kernel refused (body and pocket unchanged).
    int SuppressFeature(int* body, QVMcPocketFeature* pocket, AQVList<QVMcPocketFeature*>& neighbours);
    // Rebuilds the pocket from its walls and floors that the body still has: 0 (pocket untouched)
    // when none of its walls is left, else 1.
    int RefreshFeature(QVMcPocketFeature* pocket);

    const AQVOrderedMap<int, McPocketSuppressorFaceEntry*>& GetFaceFeatures() const { return m_faceFeatures; }

private:
    void RefreshBodyFaces();
    int IsBodyFace(int face) const;
    void DropRemovedFaces(QVMcPocketFeature* pocket) const;

    QVBody m_body;
    AQVOrderedMap<int, McPocketSuppressorFaceEntry*> m_faceFeatures; // owns its entries
    QVTagList m_bodyFaces;
};

// The pass as a status-returning entry: code 0, or the code of "MCPOCKET_ERROR_exception" when
// anything threw (body, clusters and marks then stay as far as the pass had got). Null body
// pointers are refused with that code too.
QVOutcome aqv_mcpocket_suppress_blind_pockets(int* body, AQVList<QVMcPocketCluster*>& clusters);
