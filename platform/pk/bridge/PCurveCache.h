// P-curves of edge curves on face surfaces, kept between conversions of bodies to OCCT shapes.
//
// Giving a body to OCCT needs the p-curve of every edge on every non-planar face; on B-surfaces OCCT's
// projection of a curve is costly, and a body is converted again after every modelling operation. The
// curves and surfaces of the store's records keep their OCCT objects (geometry/OcctCache.h), so a
// p-curve found once for an OCCT curve on an OCCT surface holds as long as both objects live: the
// cache keeps them alive with the p-curve, and is emptied when it grows past its bound. It is filled
// from the shapes that come into the store (every STEP import and every modelling result carries its
// p-curves, kept under the OCCT objects of the records made from the shape's curves and surfaces)
// and from each conversion's own projections, those onto planes included.
//
// Of the shapes' p-curves only same-parameter ones are kept, with the tolerance the edge had. Internal
// to the kernel layer: includes OCCT headers.
#pragma once

#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Vec2d.hxx>

namespace kivu::pk::bridge {

struct CachedPCurve {
  opencascade::handle<Geom2d_Curve> curve;
  double first = 0.0, last = 0.0;  // the range of the edge's curve the p-curve covers
  double tolerance = 0.0;          // of the edge it was found on
  // Directions (u, v) in which the p-curve lies on the surface only inside its parameter range: a
  // p-curve of a periodic surface kept under the surface's clamped form over one period, which it
  // runs across the end of. Past a clamped end the form continues its last span, not the periodic
  // surface's next one, so only a part of the p-curve that lies inside the range once moved by whole
  // periods lies on the form; FindPCurve gives such a part with the move in `shift`, and the p-curve
  // holds there moved by exactly that.
  bool bounded[2] = {false, false};
  gp_Vec2d shift{0.0, 0.0};
};

// A p-curve of `curve` on `surface` that covers [first, last] of the curve, and lies on the surface over
// that range once moved by `out.shift`; false when none is kept.
bool FindPCurve(const opencascade::handle<Geom_Curve>& curve, const opencascade::handle<Geom_Surface>& surface,
                double first, double last, CachedPCurve& out);
// Keeps the same-parameter p-curves of every edge on every face of a shape (seams excluded).
void KeepPCurves(const TopoDS_Shape& shape);
// Keeps the p-curve of the edge on the face, under `curve` and `surface`: the edge's curve and the
// face's surface as they are once both are placed (the shape's own, or their placed copies), when
// the edge qualifies as KeepPCurves takes edges. `bounded_u` and `bounded_v` mark the p-curve as one
// that holds on `surface` only inside its range in those directions (see CachedPCurve::bounded); such
// a p-curve is kept only when it is a line or a B-spline, whose parts' extent can be told exactly.
void KeepPCurve(const TopoDS_Edge& edge, const TopoDS_Face& face, const opencascade::handle<Geom_Curve>& curve,
                const opencascade::handle<Geom_Surface>& surface, bool bounded_u = false, bool bounded_v = false);
// The p-curve OCCT derives for an edge of `curve` over [first, last] on `plane` (BRep_Tool's
// projection onto a plane, made again at every conversion of a body); false when none is kept. The
// projection is a function of the curve, the plane and the range alone: kept under all three exactly,
// it is the one OCCT would make again.
bool FindPlanePCurve(const opencascade::handle<Geom_Curve>& curve, const opencascade::handle<Geom_Surface>& plane,
                     double first, double last, opencascade::handle<Geom2d_Curve>& out);
void KeepPlanePCurve(const opencascade::handle<Geom_Curve>& curve, const opencascade::handle<Geom_Surface>& plane,
                     double first, double last, const opencascade::handle<Geom2d_Curve>& pcurve);
// Empties the cache (the session's end).
void ClearPCurves();
// How many p-curves the cache holds.
size_t CachedPCurveCount();

}  // namespace kivu::pk::bridge
