// Chamfers and fillets around user-defined feature recognition. A template is usually made from
// sharp-edged faces while the part may carry blends along the same edges: before recognition the
// simple blends of the part are recognized, taken out of the part graph and their two support
// faces joined by a new arc, so that the template's graph can match; after recognition every blend
// that borders a recognized feature is handed to that feature.
#pragma once

#include <unordered_map>

#include "containers/AQVList.h"
#include "udf/graph/UdfGraph.h"

class CflChain;
class CflFeature;
class UdfFacesetFeature;

// The blends and chains of one run (owned until a blend is handed to a feature), and the first
// face of every blend marked with its blend.
struct UdfBlendContext {
    AQVList<CflChain*> chains;
    AQVList<CflFeature*> blends;
    std::unordered_map<int, CflFeature*> marks;
};

// The chamfers and fillets of the graph's faces and their chains; 0 for a null graph.
int RecognizeBlendsOnGraph(udf_graph* graph, AQVList<CflFeature*>& blends, AQVList<CflChain*>& chains);
// Blends recognized on the graph, the graph simplified at them, and the context holding them.
int PrepareBlendsForUdf(UdfBlendContext& context, udf_graph* graph, AQVList<int>& removedFaces);
// Each simple blend of the chains: a new arc joins its two support faces' nodes, and its node goes
// when its first face has fewer than five edges (the face is then listed as removed). Vertex
// blends are removed likewise. A blend with three or more further neighbours stays.
void SimplifyGraphAtBlends(udf_graph* graph, const AQVList<CflChain*>& chains, AQVList<int>& removedFaces);
void MarkBlendFaces(UdfBlendContext& context);
void UnmarkBlendFaces(UdfBlendContext& context);
CflFeature* FindBlendOfFace(const UdfBlendContext& context, int face);
// Every face across an outer-loop coedge of the listed faces, each once.
void CollectNeighbourFaces(const AQVList<int>& faces, AQVList<int>& neighbours);
// The blends bordering each feature (between two of its feature faces, or a feature face and a
// base face) leave the context for the feature's blend list. The removed faces are those the
// graph lost to the blends.
void AttachBlendsToUdfFeatures(UdfBlendContext& context, const AQVList<UdfFacesetFeature*>& features,
                               const AQVList<int>& removedFaces);
// Deletes the context's chains and blends.
void ClearBlendContext(UdfBlendContext& context);
