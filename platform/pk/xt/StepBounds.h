// The bounds a STEP file's data must keep before any of it is turned into shapes: one pass over the
// parsed graph (StepModel.h) that finds numbers, counts and structures no sound file holds and on
// which OCCT's reader, transfer or healing would run for hours, take gigabytes or build something
// else than the file describes. Internal to the kernel layer; free of OCCT.
//
// What is refused (the first such entity, by file order):
//   - length units outside 1e-6 to 1e3 metres per unit (zero, negative and infinite factors too);
//   - points and directions that are not of 1 to 3 (2 to 3) numbers, lengths (coordinates, radii,
//     vector lengths) beyond ten size boxes (5,000 m), radii below the resolution (1e-8 m);
//   - B-curves and B-surfaces whose degrees lie outside 1 to 25, whose knots decrease, whose
//     multiplicities pass the degree plus one or do not add up to the poles, or whose poles pass the
//     limits of StepReadLimits;
//   - lists longer than the surface pole limit, shells that list a face twice, faces without bounds
//     on an unbounded surface (a plane, a cylinder, a cone, an extrusion);
//   - references that lead back to where they started, and assemblies nested past the depth limit
//     (so that no recursion over the file runs the stack out);
//   - a file whose reading would need more memory than the limit (an estimate from the file's size
//     and its long B-curves and B-surfaces).
#pragma once

#include <cstddef>
#include <string>

#include "pk/xt/StepImport.h"
#include "pk/xt/StepModel.h"

namespace kivu::pk::xt::step {

// The first bound a model breaks: `why` as "entity #12 <reason>" (or a reason of the whole file),
// empty when it keeps them all; `code` PK_ERROR_file_too_large for counts past the limits (poles,
// lists, assemblies, memory), PK_ERROR_bad_geometry for the rest.
struct BrokenBound {
  PK_ERROR_code_t code = PK_ERROR_no_errors;
  std::string why;
};

// The first bound `model` breaks; `fileBytes` is the size of the file's text. Linear in the model's
// size.
BrokenBound FindBrokenBound(const StepModel& model, std::size_t fileBytes, const StepReadLimits& limits);

// The memory in bytes a read of a file of `fileBytes` may take under `limits`.
std::size_t ReadMemoryLimit(std::size_t fileBytes, const StepReadLimits& limits);

}  // namespace kivu::pk::xt::step
