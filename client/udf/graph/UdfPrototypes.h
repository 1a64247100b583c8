// The library-wide prototype lists of the graph vocabulary: one default object per attribute and
// relation kind, offered to every node, arc or pair when a graph is evaluated. Their order is the
// order in which a node's or arc's attributes and relations are stored and written.
//   node attributes: udf_surface_type, udf_dts1 ... udf_dts9, udf_dts11, udf_dts13, udf_volume_sense
//   arc attributes: udf_convexity, udf_angle, udf_analytic_angle, udf_right_angle,
//                   udf_right_analytic_angle, udf_arc_length
//   node relations: udf_coaxial, udf_codefined
//   arc relations: udf_parallel_edge
#pragma once

#include <memory>
#include <vector>

#include "udf/graph/UdfAttrib.h"

using UdfNodeAttribPrototypes = std::vector<std::unique_ptr<udf_attrib<udf_node>>>;
using UdfArcAttribPrototypes = std::vector<std::unique_ptr<udf_attrib<udf_arc>>>;
using UdfNodeRelationPrototypes = std::vector<std::unique_ptr<udf_relation<udf_node>>>;
using UdfArcRelationPrototypes = std::vector<std::unique_ptr<udf_relation<udf_arc>>>;

UdfNodeAttribPrototypes& udf_node_attrib_prototypes();
UdfArcAttribPrototypes& udf_arc_attrib_prototypes();
UdfNodeRelationPrototypes& udf_node_relation_prototypes();
UdfArcRelationPrototypes& udf_arc_relation_prototypes();

// Each appends one prototype per kind to its list, whatever the list holds.
void RegisterUdfNodeAttributes();
void RegisterUdfArcAttributes();
void RegisterUdfNodeRelations();
void RegisterUdfArcRelations();

// The four registrations in order; and the deletion of every prototype (harmless twice).
void InitUdfGraphVocabulary();
void TermUdfGraphVocabulary();
