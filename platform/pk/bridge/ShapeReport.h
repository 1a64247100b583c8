// What OCCT makes of the bridge's shapes, for callers that do not see OCCT (tools, checks, tests):
// counts, validity and mass properties of a body's OCCT shape or of a STEP file as OCCT reads it, a
// round trip of a body through OCCT, a small modelling operation with a history, and how closely the
// store's geometry records reproduce OCCT's geometry. Plain C++ (no OCCT).
#pragma once

#include <map>
#include <string>

#include "pk/api/pk_types.h"
#include "pk/bridge/Status.h"
#include "pk/geometry/Vec3.h"
#include "pk/store/Store.h"

namespace kivu::pk::bridge {

struct ShapeReport {
  Status status;
  int solids = 0, shells = 0, faces = 0, edges = 0, vertices = 0;
  int seams = 0;       // edges used twice by one face
  int degenerate = 0;  // degenerate edges
  bool valid = false;  // OCCT's shape check (BRepCheck_Analyzer) passes
  std::string fault;   // when not valid: the kind of sub-shape the check first complains about
  double volume = 0.0; // of the solids (0 when there are none)
  double area = 0.0;
};

// The OCCT shape the bridge makes of a body.
ShapeReport ReportBodyShape(const store::Session& session, store::Tag body);
// A STEP file as OCCT alone reads it (nothing enters the store), in metres or in the file's units.
ShapeReport ReportStepFile(const std::string& path, bool metres = true);

// Takes a body to OCCT and back in place with a history in which nothing changes.
Status RoundTripBody(store::Session& session, store::Tag body);

// Removes an axis-aligned box from a solid body with OCCT's boolean and rebuilds the body in place
// from the result and the boolean's history.
Status SubtractBox(store::Session& session, store::Tag body, const geom::Vec3& low, const geom::Vec3& high);

// How closely the records made from the geometry of a STEP file reproduce it. For every face: the
// record's point and oriented normal at parameters mapped from OCCT's, against OCCT's surface, at a grid
// inside the face; the record's parameters of those points mapped back; and the OCCT surface the record
// itself makes, at the record's parameters. For every edge, the same for its curve.
struct ParameterisationReport {
  Status status;
  int faces = 0, edges = 0;
  std::map<PK_CLASS_t, int> surface_classes, curve_classes;
  double point_error = 0.0;   // record point against OCCT's, at mapped parameters
  double normal_error = 0.0;  // angle between the oriented normals
  double param_error = 0.0;   // point of the record's parameterisation of a point, mapped back to OCCT
  double rebuild_error = 0.0; // the record's own OCCT surface or curve against the record
  double curve_error = 0.0;   // record curve against OCCT's curve, at mapped parameters
};
ParameterisationReport CheckStepParameterisation(const std::string& path);

}  // namespace kivu::pk::bridge
