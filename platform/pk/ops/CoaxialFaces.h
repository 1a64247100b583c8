// What face deletion reads of faces about one axis when it closes an opening in the store without the
// modeller (a round grown over a bore, a bore grown up to the plane it is drilled from): the analytic
// surface a face is, also when it lies on a B-surface that is one within the session's precision, the
// circles its edges run along, and the tests on them. Internal to face deletion.
#pragma once

#include <set>
#include <vector>

#include "pk/api/pk_types.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/Surface.h"
#include "pk/store/Store.h"

namespace kivu::pk::ops::deleting::coaxial {

constexpr double kAngular = 1e-9;

bool Parallel(const geom::Vec3& a, const geom::Vec3& b);
// The distance of p from the line through o along the unit vector a.
double FromAxis(const geom::Vec3& p, const geom::Vec3& o, const geom::Vec3& a);

// The surface a face of the site is judged on: the face's own when it is analytic, else the plane,
// cylinder or torus about the hole's axis that its B-surface is within the tolerance. The face's
// normal runs along the surface's oriented normal when `positive`.
struct Analytic {
  PK_CLASS_t cls = 0;
  geom::SurfacePtr surf;
  bool positive = true;
  bool stand_in = false;  // made from the face's B-surface
};

// A face's outward normal at a point on it; false when the surface cannot say.
bool FaceNormalAt(const Analytic& face, const geom::Vec3& p, geom::Vec3& n);
// Points of a B-surface over its whole parameter box, a few to each knot span (at most 64 a way).
bool SampleBSurface(const geom::BSurface& b, std::vector<geom::Vec3>& points);
// A unit vector square to the unit vector a.
geom::Vec3 SquareTo(const geom::Vec3& a);
// The circle an edge's curve is: an analytic circle's own data, or the circle a B-curve is within
// `tol` all along its parameter range; false for any other curve.
bool CircleOf(const store::CurveEnt& c, double tol, geom::CircleData& d);
// The face's surface as a site is judged on it: an analytic plane, cylinder or torus as it stands, or
// a B-surface that is, within `tol`, a plane square to the axis through o along a, a cylinder of
// radius `radius` about it (when radius > 0) or a torus about it. Class 0 when it is none of these.
Analytic AnalyticOf(const store::Session& s, const store::Face& face, const geom::Vec3& o, const geom::Vec3& a,
                    double radius, double tol);
// The one fin of a loop that holds a single ring edge on a circle (analytic, or a B-curve that is one
// within `tol`) and no fin curve, that edge's two fins and the circle; false for any other loop.
bool RingCircleLoop(const store::Session& s, store::Tag loop, store::Tag& fin, store::Tag& edge, store::TagList& fins,
                    geom::CircleData& circle, char& sense, double tol, std::size_t limit);
// Whether the edges of the plane's loops other than `rim` all keep further than `radius` from the axis.
bool LoopsClearOf(const store::Session& s, const store::Face& plane, store::Tag rim, const geom::Vec3& o,
                  const geom::Vec3& a, double radius, double tol, std::size_t limit);
// Whether the body is one solid with one shell bounding it and no voids inside.
bool OneShell(const store::Session& s, const store::Body& b);
// Whether the circle lies on the surface within tol.
bool CircleOnSurface(const geom::Surface& surf, const geom::CircleData& d, double tol);
// Takes the entities of `gone` out of the body's lists, its shells and its groups and out of the store
// with their attributes, then the geometry of `geometry` that nothing refers to any more.
void TakeOut(store::Session& s, store::Tag body, const std::set<store::Tag>& gone,
             const std::set<store::Tag>& geometry);

}  // namespace kivu::pk::ops::deleting::coaxial
