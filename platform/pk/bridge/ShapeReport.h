// What OCCT makes of the bridge's shapes, for callers that do not see OCCT (tools, checks, tests):
// counts, validity and mass properties of a body's OCCT shape or of a STEP file as OCCT reads it, a
// round trip of a body through OCCT, a small modelling operation with a history, and how closely the
// store's geometry records reproduce OCCT's geometry. Plain C++ (no OCCT).
#pragma once

#include <map>
#include <string>

#include "pk/api/pk_types.h"
#include "pk/bridge/Status.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/Surface.h"
#include "pk/geometry/Vec3.h"
#include "pk/store/Store.h"

namespace kivu::pk::bridge {

struct ShapeReport {
  Status status;
  int solids = 0, shells = 0, faces = 0, edges = 0, vertices = 0;
  int seams = 0;        // edges used twice by one face
  int degenerate = 0;   // degenerate edges
  bool valid = false;   // OCCT's shape check (BRepCheck_Analyzer) passes
  std::string fault;    // when not valid: the kind of sub-shape the check first complains about
  double volume = 0.0;  // of the solids (0 when there are none)
  double area = 0.0;
};

// The OCCT shape the bridge makes of a body.
ShapeReport ReportBodyShape(const store::Session& session, store::Tag body);
// A STEP file as OCCT alone reads it (nothing enters the store), in metres or in the file's units.
ShapeReport ReportStepFile(const std::string& path, bool metres = true);

// Takes a body to OCCT and back in place with a history in which nothing changes.
Status RoundTripBody(store::Session& session, store::Tag body);

// A new body made from the OCCT shape of a body, as an OCCT result with no history is made.
Status CopyBodyThroughOcct(store::Session& session, store::Tag body, store::Tag& copy);

// Removes an axis-aligned box from a solid body with OCCT's boolean and rebuilds the body in place
// from the result and the boolean's history.
Status SubtractBox(store::Session& session, store::Tag body, const geom::Vec3& low, const geom::Vec3& high);

// Splits every face of a body that a plane crosses along the section (OCCT's section and split-shape
// algorithms; the body stays one solid) and rebuilds the body in place from the result and its history,
// merging faces of one surface that meet again when merge_faces is set.
Status SplitFacesByPlane(store::Session& session, store::Tag body, const geom::Vec3& point, const geom::Vec3& normal,
                         bool merge_faces);

// How closely the records made from the geometry of a STEP file reproduce it. For every face: the
// record's point and oriented normal at parameters mapped from OCCT's, against OCCT's surface, at a grid
// inside the face; the record's parameters of those points mapped back; and the OCCT surface the record
// itself makes, at the record's parameters. For every edge, the same for its curve.
struct ParameterisationReport {
  Status status;
  int faces = 0, edges = 0;
  std::map<PK_CLASS_t, int> surface_classes, curve_classes;
  double point_error = 0.0;    // record point against OCCT's, at mapped parameters
  double normal_error = 0.0;   // angle between the oriented normals
  double param_error = 0.0;    // point of the record's parameterisation of a point, mapped back to OCCT
  double rebuild_error = 0.0;  // the record's own OCCT surface or curve against the record
  double curve_error = 0.0;    // record curve against OCCT's curve, at mapped parameters
};
ParameterisationReport CheckStepParameterisation(const std::string& path);

// A record through OCCT and back: the OCCT surface or curve the record makes, converted to a record
// again, compared with the original at a grid of parameters (records carry no sense through OCCT: the
// normals compared are the natural ones).
struct GeometryTrip {
  Status status;
  PK_CLASS_t cls = PK_CLASS_null;  // the class of the record made back
  double point_error = 0.0;        // distance between the two records' points
  double normal_error = 0.0;       // angle between their natural normals (surfaces) or tangents (curves)
};
GeometryTrip SurfaceThroughOcct(const geom::Surface& s, const geom::Interval& u, const geom::Interval& v);
GeometryTrip CurveThroughOcct(const geom::Curve& c, const geom::Interval& t);

}  // namespace kivu::pk::bridge
