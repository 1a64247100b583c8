// OCCT's own answers for a STEP file, read and measured without the store: what the store's import,
// faceting and measurement are compared with (in benchmarks and tests). Plain declarations.
#pragma once

#include <string>
#include <vector>

namespace kivu::pk::ops {

struct OcctStepReference {
  bool ok = false;
  std::string message;       // why it failed
  double read_seconds = 0.0;  // reading and transferring the file
  double read_cpu_seconds = 0.0;  // the processor time of the reading thread over the same span
  int solids = 0;
  int faces = 0;
  double volume = 0.0;       // of all solids, in the unit asked for
  double area = 0.0;         // of all faces
};

// Reads the file with OCCT's STEP reader (lengths in metres when `metres`, else in the file's unit)
// and measures the shape it transfers.
OcctStepReference MeasureStepWithOcct(const std::string& path, bool metres = true);

}  // namespace kivu::pk::ops

#include <vector>

#include "pk/api/pk_types.h"

namespace kivu::pk::ops {

// Writes a copy of a STEP file in which every face lies on a B-surface and every edge on a B-curve
// (OCCT's NURBS conversion of the whole shape), as many CAD exports are. Lengths stay in the file's
// unit. False with `message` when the file cannot be read, converted or written.
bool WriteNurbsStepCopy(const std::string& in, const std::string& out, std::string& message);
// A STEP file of a body of the session as it is, or with `nurbs` of its NURBS copy (OCCT's writer,
// its coordinates taken in millimetres), so that both forms of one body are read the same way.
bool WriteStepOfBody(PK_BODY_t body, bool nurbs, const std::string& out, std::string& message);

// OCCT's projection of points onto a surface of the store: one projector initialised on the surface's
// OCCT form (as a caller that asks many times keeps it), then one projection per point. `seconds`
// counts the initialisation and the projections; `feet` are the nearest points found (a point with no
// answer gets NaN coordinates and counts in `failures`).
struct OcctProjectionReference {
  bool ok = false;
  double seconds = 0.0;
  std::vector<PK_VECTOR_t> feet;
  int failures = 0;
};
OcctProjectionReference ProjectWithOcct(PK_SURF_t surf, const std::vector<PK_VECTOR_t>& points);

// OCCT's mass properties of a body (BRepGProp volume and surface properties of the body's OCCT shape;
// the conversion of the body is made beforehand and not timed).
struct OcctMassReference {
  bool ok = false;
  double seconds = 0.0;
  double volume = 0.0;
  double area = 0.0;
};
OcctMassReference MassWithOcct(PK_BODY_t body);

// OCCT's surface properties of some faces of a body, one face at a time as the face measures ask
// (BRepGProp on each face's OCCT shape; the conversion of the body is made beforehand and not timed).
// `area` is the sum of the faces' areas.
OcctMassReference FaceAreasWithOcct(PK_BODY_t body, const std::vector<PK_FACE_t>& faces);

// The time to convert a body of the store into an OCCT shape and that shape back into a new body of
// the store (which is deleted again); both without the shape cache.
struct RoundTripTiming {
  bool ok = false;
  double to_shape_seconds = 0.0;
  double from_shape_seconds = 0.0;
};
RoundTripTiming TimeRoundTrip(PK_BODY_t body);

}  // namespace kivu::pk::ops
