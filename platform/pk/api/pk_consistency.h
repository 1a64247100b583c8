// The geometric consistency check of a body: does the geometry attached to the topology fit together?
//
//  - every vertex lies on the curve of each of its edges and on the surface of each face that uses it;
//  - every edge's curve runs from its start vertex to its end vertex in the direction its sense says,
//    and lies on the surfaces of its faces (checked at sample points);
//  - the fin curves of tolerant edges (trimmed SP-curves) lie on their faces' surfaces, agree with the
//    edge's curve or with each other within the edge tolerance, and end at the edge's vertices;
//  - every face's loops run the way its sense and its surface's normal say: walking a fin with the face
//    normal up, the face lies on the left (checked as a positive signed area of the face in the surface's
//    parameter space, where that area is well defined).
//
// The topology is checked first (the store's structure check: rings closed, references inside the body);
// a body whose topology is corrupt gets one PK_BODY_state_corrupt_c fault and no geometric tests.
//
// Distances are measured in model units against max(base tolerance, the entity tolerances involved).
// Geometry kept as data only (foreign curves and surfaces, meshes, polylines) is not checked.
#pragma once

#include <string>
#include <vector>

#include "pk/api/pk_tokens.h"
#include "pk/api/pk_types.h"

namespace kivu::pk {

struct ConsistencyOptions {
  double tolerance = 0.0;  // base distance tolerance; 0 takes kDefaultConsistencyTolerance
  int samples = 8;         // sample points inside each edge and fin curve
  int max_faults = 1;      // stop after this many faults (at least 1)
};

// The base tolerance when none is given: one micrometre for parts in metres, well above the accuracy of
// the sample parts (1e-8 and better for accurate geometry) and far below any misplaced geometry.
inline constexpr double kDefaultConsistencyTolerance = 1e-6;

struct ConsistencyFault {
  PK_check_state_t state = 0;  // PK_EDGE_state_bad_vertex_c, PK_FACE_state_bad_edge_c, ...
  PK_ENTITY_t entity_1 = 0;    // the edge or face at fault
  PK_ENTITY_t entity_2 = 0;    // the vertex, edge, fin or loop that does not fit it
  double point[3] = {0, 0, 0}; // where the misfit was measured
  double deviation = 0.0;      // the distance found (0 for orientation faults)
  double tolerance = 0.0;      // the tolerance it was measured against
  std::string message;         // one sentence naming the entities and the misfit
};

struct ConsistencyReport {
  std::vector<ConsistencyFault> faults;  // in the order found
  int vertices_checked = 0;              // vertex-on-curve and vertex-on-surface tests made
  int samples_checked = 0;               // curve points tested against surfaces or other curves
  int loops_checked = 0;                 // loops whose orientation was decided
  int skipped = 0;                       // tests left out: geometry that cannot be evaluated or projected
  double max_deviation = 0.0;            // the largest distance measured over every test made
  bool ok() const { return faults.empty(); }
};

// Checks the body (a live body tag). Returns PK_ERROR_not_an_entity / PK_ERROR_wrong_entity for a tag
// that names no body and PK_ERROR_null_arg_address without a report; otherwise 0 with the faults found.
PK_ERROR_code_t CheckBodyConsistency(PK_BODY_t body, const ConsistencyOptions& options,
                                     ConsistencyReport* report);

// The name of a fault state as the kernel spells it ("PK_FACE_state_bad_edge_c"), or "unknown state".
const char* CheckStateName(PK_check_state_t state);

}  // namespace kivu::pk
