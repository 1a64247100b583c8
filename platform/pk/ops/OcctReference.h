// OCCT's own answers for a STEP file, read and measured without the store: what the store's import,
// faceting and measurement are compared with (in benchmarks and tests). Plain declarations.
#pragma once

#include <string>

namespace kivu::pk::ops {

struct OcctStepReference {
  bool ok = false;
  std::string message;       // why it failed
  double read_seconds = 0.0;  // reading and transferring the file
  int solids = 0;
  int faces = 0;
  double volume = 0.0;       // of all solids, in the unit asked for
  double area = 0.0;         // of all faces
};

// Reads the file with OCCT's STEP reader (lengths in metres when `metres`, else in the file's unit)
// and measures the shape it transfers.
OcctStepReference MeasureStepWithOcct(const std::string& path, bool metres = true);

}  // namespace kivu::pk::ops
