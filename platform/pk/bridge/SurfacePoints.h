// Parameters of points on B-surfaces as OCCT's ShapeAnalysis_Surface finds them, kept between
// conversions of bodies to OCCT shapes.
//
// Laying out a face on a closed B-surface asks for the parameters of points of its boundary
// (ValueOfUV, NextValueOfUV from the previous point); where OCCT's step from the previous point fails
// (on small surfaces its test of the normal rejects every step) each answer is a global search over
// the surface. An answer is a function of the surface's defining data, of the question (the point,
// the previous point, the precision) and of the precision the projection set its search up with: a
// layout asks some points again (where a loop closes, where the faces are built), and a body
// converted again after an operation that kept a face's surface and edges asks the same questions
// again of a surface with the same data, though often in new records and new OCCT objects. The
// answers are kept under all of these bit for bit, so a kept answer is the one OCCT would give again;
// surfaces other than B-surfaces and Bezier surfaces are not kept. The answers are bounded (reaching
// the bound empties them) and emptied with the kernel's tag caches.
// Internal to the kernel layer: includes OCCT headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <Geom_Surface.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>

namespace kivu::pk::bridge {

// The projection of points onto one surface, as a conversion asks it: ShapeAnalysis_Surface's (made
// when first needed), with the answers kept from this and earlier conversions. Its answers also
// depend on one thing of its past: the precision of the first question that reached its global
// search (ValueOfUV, or NextValueOfUV where its step fails), with which it set up the search's range
// for good. That precision is followed as the projection asked every question would have set it,
// the answers are kept under it, and a projection asked only some of the questions is set up with it
// before it is asked one: every answer is the one a projection asked every question would give.
class SurfacePoints {
 public:
  // The surface the questions are about; drops the projection made for the one before.
  void Reset(const opencascade::handle<Geom_Surface>& surface);
  // The projection, made on the surface as it stands when first asked for.
  ShapeAnalysis_Surface& Analysis();
  // From now on every question goes to the projection, and no answer is kept: the surface is about
  // to change in place. The projection is brought to where one asked every question would stand.
  void Stop();
  // ShapeAnalysis_Surface::ValueOfUV(p, precision) and NextValueOfUV(prev, p, precision).
  gp_Pnt2d ValueOfUV(const gp_Pnt& p, double precision);
  gp_Pnt2d NextValueOfUV(const gp_Pnt2d& prev, const gp_Pnt& p, double precision);

  struct Answers;  // those of one surface's data and set-up precision

 private:
  bool Active();
  bool Find(const gp_Pnt2d* prev, const gp_Pnt& p, double precision, gp_Pnt2d& out);
  void Keep(const gp_Pnt2d* prev, const gp_Pnt& p, double precision, const gp_Pnt2d& answer);
  bool StepStopsAt(const gp_Pnt2d& prev);
  bool SetUp() const;
  void Prime(const gp_Pnt& p);
  Answers* Entry();
  opencascade::handle<Geom_Surface> surface_;
  opencascade::handle<ShapeAnalysis_Surface> analysis_;
  bool stopped_ = true;
  bool stepped_ = false;     // a B-surface or Bezier surface: NextValueOfUV starts with its own step
  bool kind_known_ = false;  // `words_` holds the surface's data (or it is of a kind not kept)
  bool set_up_ = false;      // whether a projection asked every question would have set up its search
  double set_up_precision_ = 0.0;  // and with which precision
  std::vector<std::uint64_t> words_;
  Answers* entry_ = nullptr;
  unsigned long generation_ = 0;  // of the kept answers when `entry_` was found
};

// How many answers are kept, and how many questions were answered from them without asking OCCT;
// emptying the kept answers (the session's end, or a test's fresh start).
std::size_t KeptSurfacePointCount();
// Whether answers are kept and taken (on unless turned off: every question then goes to OCCT, the
// road the kept answers stand for); gives the setting it replaces.
bool KeepSurfacePoints(bool on);
long SurfacePointsAnswered();
void ClearSurfacePoints();

}  // namespace kivu::pk::bridge
