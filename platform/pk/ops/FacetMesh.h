// Faceting of store faces and bodies through OCCT's mesher. The facets of all faces share their points
// along edges and at vertices, so that the facets of a closed body close up; each face corner carries
// its own data (point, face normal, surface parameters). Internal to the kernel layer.
#pragma once

#include <vector>

#include "pk/api/pk_ops.h"
#include "pk/geometry/Transform.h"
#include "pk/geometry/Vec3.h"
#include "pk/store/Store.h"

namespace kivu::pk::ops {

struct FacetData {
  int point = 0;          // index into points
  geom::Vec3 normal;      // unit face normal
  geom::Vec2 uv;          // surface parameters
};

struct FacetTri {
  store::Tag face = 0;
  int data[3] = {0, 0, 0};        // corners, anticlockwise about the face normal
  store::Tag side_edge[3] = {0, 0, 0};  // the edge side k (corner k to k + 1) lies along, or 0
};

struct FacetMesh {
  std::vector<geom::Vec3> points;
  std::vector<FacetData> data;
  std::vector<FacetTri> facets;  // face by face, in the order the faces were asked for
  struct FaceRange {
    store::Tag face = 0;
    int first = 0, count = 0;
  };
  std::vector<FaceRange> faces;
};

// Checks the mesh controls: PK_ERROR_bad_option_data for values out of range, and
// PK_ERROR_unsupported_operation for controls the mesher does not offer (facet widths, chord lengths).
PK_ERROR_code_t CheckMeshControls(const char* fn, const PK_TOPOL_facet_mesh_2_o_t& control, int arg);

// Facets the topologies (bodies: all their faces in face order; faces alone), each with its transform
// (identity when `transforms` is empty). Errors are reported through Fail with `fn`.
PK_ERROR_code_t MeshTopols(const char* fn, const std::vector<store::Tag>& topols,
                           const std::vector<geom::Transform>& transforms, const PK_TOPOL_facet_mesh_2_o_t& control,
                           FacetMesh& out);

}  // namespace kivu::pk::ops

namespace kivu::pk::ops {

// OCCT's mesher alone on a copy of a body's shape, with the deflections the faceting takes for its
// default controls: what the faceting is compared with in benchmarks. The copy is not timed.
struct OcctMeshReference {
  bool ok = false;
  double seconds = 0.0;
  int triangles = 0;
};
OcctMeshReference MeshWithOcct(PK_BODY_t body);

}  // namespace kivu::pk::ops
