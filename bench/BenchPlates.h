// Plates the benchmarks make with the kernel interface: a block with grids of cylindrical holes.
#pragma once

#include <cmath>
#include <vector>

#include "pk/api/pk.h"
#include "pk/api/pk_boolean.h"
#include "pk/api/pk_ops.h"
#include "pk/api/pk_topol.h"

namespace kivu::bench {

// A frame at (x, y, z) with its axis along +z and its reference direction along +x.
inline PK_AXIS2_sf_t PlateFrame(double x, double y, double z) {
  PK_AXIS2_sf_t frame{};
  frame.location = {{x, y, z}};
  frame.axis = {{0, 0, 1}};
  frame.ref_direction = {{1, 0, 0}};
  return frame;
}

// Subtracts the tools from the plate; the plate, or 0 when the subtraction fails.
inline PK_BODY_t SubtractTools(PK_BODY_t plate, const std::vector<PK_BODY_t>& tools) {
  int count = 0;
  PK_BODY_t* bodies = nullptr;
  if (PK_BODY_subtract_bodies(plate, static_cast<int>(tools.size()), tools.data(), &count, &bodies) !=
      PK_ERROR_no_errors)
    return 0;
  PK_MEMORY_free(bodies);
  return plate;
}

// A plate 10 high with n hole sites on a square grid of 40 mm cells: at each site a through hole of
// radius 3 under a counterbore of radius 6, and 13 blind holes of radius 1.5 on a circle of radius 14.
inline PK_BODY_t MakeHolePlate(int n) {
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  const double cell = 40.0;
  PK_AXIS2_sf_t base = PlateFrame(side * cell / 2, side * cell / 2, 0);
  PK_BODY_t plate = PK_ENTITY_null;
  if (PK_BODY_create_solid_block(side * cell, side * cell, 10.0, &base, &plate) != PK_ERROR_no_errors) return 0;
  std::vector<PK_BODY_t> tools;
  for (int k = 0; k < n; ++k) {
    const double cx = (k % side + 0.5) * cell, cy = (k / side + 0.5) * cell;
    PK_BODY_t tool = PK_ENTITY_null;
    PK_AXIS2_sf_t through = PlateFrame(cx, cy, -1);
    if (PK_BODY_create_solid_cyl(3.0, 12.0, &through, &tool) == PK_ERROR_no_errors) tools.push_back(tool);
    PK_AXIS2_sf_t bore = PlateFrame(cx, cy, 6);
    if (PK_BODY_create_solid_cyl(6.0, 5.0, &bore, &tool) == PK_ERROR_no_errors) tools.push_back(tool);
    for (int i = 0; i < 13; ++i) {
      const double a = 2 * M_PI * i / 13.0;
      PK_AXIS2_sf_t blind = PlateFrame(cx + 14 * std::cos(a), cy + 14 * std::sin(a), 6);
      if (PK_BODY_create_solid_cyl(1.5, 5.0, &blind, &tool) == PK_ERROR_no_errors) tools.push_back(tool);
    }
  }
  return SubtractTools(plate, tools);
}

// The body's face count; 0 when it cannot be asked.
inline int FaceCount(PK_BODY_t body) {
  int n = 0;
  PK_FACE_t* faces = nullptr;
  if (PK_BODY_ask_faces(body, &n, &faces) != PK_ERROR_no_errors) return 0;
  PK_MEMORY_free(faces);
  return n;
}

}  // namespace kivu::bench
