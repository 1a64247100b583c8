// The set-up and clean-up of kernel attributes around the hole steps, and the solids of revolution
// that fill hole chains.
//
// The hole definitions ("TRX_WHLFEATURE_ATTRIBUTE", "QVHoleFeatureFaceAttrib") live from the start
// of a hole run to its end; the scratch attributes QVUtilEdgeAttrib and QVUtilFaceAttrib sit on
// every edge and face of a body while the recognizer works on it and are removed, definitions and
// all, afterwards. Failures inside are not reported.
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "containers/AQVList.h"

class QVHoleChain;

// Makes sure both hole attribute definitions exist (harmless when they do).
void CreateHoleAttributeDefinitions();
// Deletes both hole attribute definitions when held (harmless when they are not).
void DeleteHoleAttributeDefinitions();
// A utility attribute on every edge and face of the body that has none yet.
void AttachUtilAttributes(int body);
// Removes and deletes the utility attributes of the body's edges and faces, then deletes the two
// utility definitions.
void RemoveUtilAttributes(int body);

// Gives hole chains their volume bodies: the chain's closed half section, built from the end points
// and radii of its holes in the plane through the chain axis and the first hole's extreme rim
// point of end 1, revolved a full turn about the chain axis. Stateless.
class QVHoleChainVolumeBuilder {
public:
    // BuildChainVolume on every chain in order, a failure of one chain not stopping the others;
    // answers the number of chains.
    int BuildChainVolumes(const AQVList<QVHoleChain*>& chains);
    // Stores a new solid as the chain's volume body when one could be made; otherwise the chain
    // keeps its volume body. The intermediate sheet and slab bodies are always deleted.
    void BuildChainVolume(QVHoleChain* chain);
    // A planar sheet body of the chain's closed half section into body; 1 when it was made, else 0
    // (a null chain, a first or last hole without parameters, a hole shape outside 1 to 8).
    int BuildChainProfile(QVHoleChain* chain, QVBody& body);
};
