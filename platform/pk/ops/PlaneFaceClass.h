// Points classified against a planar face bounded by lines and circular arcs, exactly and without
// sampling the boundary. A sheet's face round many imprinted outlines has hundreds of edges, and
// BRepTopAdaptor_FClass2d samples every one of them into a polygon that each point is then tested
// against: a point well clear of the boundary is answered here by the crossings of one ray with
// the boundary's lines and arcs instead. Internal to the module: includes OCCT headers.
#pragma once

#include <optional>
#include <vector>

#include "pk/ops/DeleteSupport.h"

KIVU_OCCT_HEADERS_BEGIN
#include <TopAbs_State.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pln.hxx>
#include <gp_Pnt2d.hxx>
KIVU_OCCT_HEADERS_END

namespace kivu::pk::ops {

class PlaneFaceClassifier {
 public:
  // The boundary of `face`, which lies on `plane`, in the plane's parameters (lengths there are
  // lengths in space). Not usable when an edge is neither a line nor a circular arc in the plane,
  // is degenerate, or is internal or external to the face.
  PlaneFaceClassifier(const TopoDS_Face& face, const gp_Pln& plane);

  bool Usable() const { return usable_; }

  // IN or OUT for the point at `uv` when it lies farther than `clear` from every edge of the
  // boundary and a ray from it crosses the boundary away from the edges' ends and tangencies;
  // nothing otherwise (the caller then asks a classifier that samples the boundary). The clearance
  // is at least twice the largest tolerance of the boundary's edges and vertices.
  std::optional<TopAbs_State> Classify(const gp_Pnt2d& uv, double clear) const;

 private:
  struct Piece {
    bool arc = false;
    gp_Pnt2d a, b;              // a segment's ends; an arc's ends
    gp_Pnt2d centre;            // an arc's centre
    double radius = 0.0;
    double start = 0.0;         // an arc's angle at `a`
    double sweep = 0.0;         // signed angle from `a` to `b` round the centre
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;  // box of the piece
  };

  double DistanceTo(const Piece& piece, const gp_Pnt2d& p) const;
  // The crossings of the ray from `p` along `dir` with the piece, or -1 when the ray passes near
  // an end of the piece or touches it.
  int Crossings(const Piece& piece, const gp_Pnt2d& p, const gp_Dir2d& dir, double near) const;

  bool usable_ = false;
  std::vector<Piece> pieces_;
  double scale_ = 0.0;      // the size of the boundary's box
  double tolerance_ = 0.0;  // the largest tolerance of the boundary's edges and vertices
};

}  // namespace kivu::pk::ops
