// Operations on the node and arc records of an attributed face graph: copying a node's data onto
// the node of the same face in another graph, bringing a node's DTS attributes up to date after its
// face changed, and the small accessors the feature graph and the matchers use. Every operation does
// nothing, or answers 0, for a null record.
#pragma once

#include "udf/graph/UdfGraph.h"

// Face values field by field, then clones of the attributes and relations (replacing the target's),
// when both nodes hold the same face and both have values.
void CopyNodeData(const udf_node* from, udf_node* to);
// Recounts the node's DTS numbers with only the edges of its own arcs in the graph; each DTS
// attribute (kinds 1 to 9, 11, 13) whose number changed takes the fresh number at level 2, and the
// stored values take it too.
void RefreshDtsAttributes(const udf_graph& graph, udf_node* node);
void RecomputeFaceValues(udf_node* node);
void ClearNodeAttributes(udf_node* node);
void ClearNodeRelations(udf_node* node);
// The node owns what is added.
void AddNodeAttribute(udf_node* node, udf_attrib<udf_node>* attrib);
void AddNodeRelation(udf_node* node, udf_relation<udf_node>* relation);
// 1 when one of the record's relations has the type id of the given relation.
int HasNodeRelationOfType(const udf_node* node, const udf_relation<udf_node>& relation);
int HasArcRelationOfType(const udf_arc* arc, const udf_relation<udf_arc>& relation);
