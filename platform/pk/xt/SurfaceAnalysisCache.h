// The analysis of a surface, placed where its face is, that the projections onto that surface share
// while they follow each other on one thread. OCCT's analysis gives a point as a fresh one does (what it
// keeps from one point to the next, the grid its point projection starts from and the surface's closures
// and singularities, depends on the surface alone), so which projections share one makes no difference
// to the p-curves.
#pragma once

#include <Geom_Surface.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <TopLoc_Location.hxx>

namespace kivu::pk::xt {

struct SurfaceAnalysisCache {
  Handle(ShapeAnalysis_Surface) analysis;
  Handle(Geom_Surface) surface;
  TopLoc_Location where;

  // The analysis of `s` placed at `w`, made afresh when the last one was of another surface or place.
  // The old one is dropped first, so that a failure while making the new one leaves none.
  const Handle(ShapeAnalysis_Surface)& For(const Handle(Geom_Surface)& s, const TopLoc_Location& w) {
    if (analysis.IsNull() || surface != s || !where.IsEqual(w)) {
      analysis.Nullify();
      Handle(Geom_Surface) placed = s;
      if (!w.IsIdentity()) placed = Handle(Geom_Surface)::DownCast(s->Transformed(w.Transformation()));
      analysis = new ShapeAnalysis_Surface(placed);
      surface = s;
      where = w;
    }
    return analysis;
  }
};

}  // namespace kivu::pk::xt
