// Curve records: one class per curve node type of the part-file format, holding the node's defining
// fields verbatim (the seven common header fields other than `sense` belong to the store entity).
// Records are immutable and shared between the store and the older records its marks keep; they reference the geometry they depend
// on by shared_ptr<const ...>. Evaluation is in the format's own (natural) parameterisation; the sense
// does not change it, it only says how edges run along the curve. OCCT objects used for evaluation are
// built lazily and cached in the record (not thread-safe).
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "pk/geometry/Vec3.h"

namespace kivu::pk::geom {

class Surface;
struct Transform;
struct OcctCurveCache;
template <class R>
class InversionMemo;
class CurveSampleMemo;
class CurveEvalMemo;

enum class CurveKind {
  Line,
  Circle,
  Ellipse,
  BCurve,
  SPCurve,
  Trimmed,
  Intersection,
  PE,
  Polyline,
};

// How one end of a parameter range is bounded.
enum class BoundKind { Finite, Infinite, Degenerate };

// The natural parameterisation of a curve or of one direction of a surface.
struct ParamInfo {
  Interval range;                // +-infinity for an unbounded end
  BoundKind bound[2] = {BoundKind::Finite, BoundKind::Finite};
  bool periodic = false;         // period = range.Length()
  bool closed = false;
};

class Curve {
 public:
  virtual ~Curve();
  Curve(const Curve&) = delete;
  Curve& operator=(const Curve&) = delete;

  CurveKind Kind() const { return kind_; }
  // '+' or '-': whether edges using the curve run along (+) or against (-) its parameter.
  char Sense() const { return sense_; }
  bool IsPositive() const { return sense_ != '-'; }

  // False for curves kept as data only (PE curves, polylines).
  virtual bool IsEvaluable() const { return true; }
  // 3 for space curves; 2 for the parameter-space B-curve of an SP-curve.
  virtual int Dimension() const { return 3; }

  virtual ParamInfo Param() const = 0;
  // Position and derivatives 1..n at t, into out[0..n]. False when the curve cannot be evaluated there.
  virtual bool Eval(double t, int n, Vec3* out) const = 0;
  // Parameter of the point of the curve nearest to p (within the natural range; periodic curves answer
  // inside their range). False when no such point is found.
  virtual bool Parameterise(const Vec3& p, double& t) const;
  // A new record of this curve mapped by tf (same parameterisation where the transform allows);
  // null when the curve cannot be transformed (for example by a non-uniform scale).
  virtual std::shared_ptr<const Curve> Transformed(const Transform& tf) const = 0;

  // Lazily built OCCT representation (see geometry/Occt.h); internal to the kernel layer.
  OcctCurveCache& Cache() const;
  // The arc lengths found on the record (CurveLength in geometry/Numeric.h), kept by the exact bits of
  // the interval's ends as the x and y of the memo's point: a record never changes, so a kept length
  // is the one found again.
  InversionMemo<double>& Lengths() const;
  // The sample points of the inversions over each window (geometry/SampleMemo.h), for kinds whose
  // evaluation is a pure function of the parameter.
  CurveSampleMemo& Samples() const;
  // The interface's evaluations kept with the record (geometry/EvalMemo.h), for kinds whose
  // evaluation is a pure function of the parameter.
  CurveEvalMemo& Evaluations() const;

 protected:
  Curve(CurveKind kind, char sense) : kind_(kind), sense_(sense == '-' ? '-' : '+') {}
  // The inversions kept with the record (geometry/InversionMemo.h), for kinds whose inversion is a
  // pure function of the point.
  InversionMemo<double>& Inversions() const;

 private:
  CurveKind kind_;
  char sense_;
  mutable std::shared_ptr<OcctCurveCache> cache_;
  mutable std::shared_ptr<InversionMemo<double>> inversions_;
  mutable std::shared_ptr<InversionMemo<double>> lengths_;
  mutable std::shared_ptr<CurveSampleMemo> samples_;
  mutable std::shared_ptr<CurveEvalMemo> evaluations_;
};

using CurvePtr = std::shared_ptr<const Curve>;
using SurfacePtr = std::shared_ptr<const Surface>;

// ---- LINE: P + t D ----------------------------------------------------------------------------------
struct LineData {
  Vec3 pvec;
  Vec3 direction;  // unit
};

class Line final : public Curve {
 public:
  explicit Line(const LineData& d, char sense = '+') : Curve(CurveKind::Line, sense), d_(d) {}
  const LineData& Data() const { return d_; }
  ParamInfo Param() const override;
  bool Eval(double t, int n, Vec3* out) const override;
  bool Parameterise(const Vec3& p, double& t) const override;
  CurvePtr Transformed(const Transform& tf) const override;

 private:
  LineData d_;
};

// ---- CIRCLE: C + r (X cos t + Y sin t), Y = N x X -------------------------------------------------
struct CircleData {
  Vec3 centre;
  Vec3 normal;  // unit
  Vec3 x_axis;  // unit
  double radius = 0.0;
};

class Circle final : public Curve {
 public:
  explicit Circle(const CircleData& d, char sense = '+') : Curve(CurveKind::Circle, sense), d_(d) {}
  const CircleData& Data() const { return d_; }
  ParamInfo Param() const override;
  bool Eval(double t, int n, Vec3* out) const override;
  bool Parameterise(const Vec3& p, double& t) const override;
  CurvePtr Transformed(const Transform& tf) const override;

 private:
  CircleData d_;
};

// ---- ELLIPSE: C + a X cos t + b Y sin t, Y = N x X ------------------------------------------------
struct EllipseData {
  Vec3 centre;
  Vec3 normal;  // unit
  Vec3 x_axis;  // unit, the major axis
  double major_radius = 0.0;
  double minor_radius = 0.0;
};

class Ellipse final : public Curve {
 public:
  explicit Ellipse(const EllipseData& d, char sense = '+') : Curve(CurveKind::Ellipse, sense), d_(d) {}
  const EllipseData& Data() const { return d_; }
  ParamInfo Param() const override;
  bool Eval(double t, int n, Vec3* out) const override;
  bool Parameterise(const Vec3& p, double& t) const override;
  CurvePtr Transformed(const Transform& tf) const override;

 private:
  EllipseData d_;
};

// ---- B_CURVE: NURBS_CURVE + optional CURVE_DATA --------------------------------------------------
// Enumerations as the format stores them.
//   knot_type: 1 unset, 2 non-uniform, 3 uniform, 4 quasi-uniform, 5 piecewise Bezier, 6 Bezier ends.
//   curve_form: 1 unset, 2 arbitrary, 3 polyline, 4 circular arc, 5 elliptic arc, 6 parabolic,
//   7 hyperbolic.
struct NurbsCurveData {
  int degree = 0;
  int n_vertices = 0;
  int vertex_dim = 3;         // 3 (2 for 2-D); one more when rational: homogeneous (w x, w y, [w z,] w)
  int n_knots = 0;            // number of distinct knots
  int knot_type = 1;
  bool periodic = false;
  bool closed = false;
  bool rational = false;
  int curve_form = 1;
  std::vector<double> vertices;  // n_vertices * vertex_dim
  std::vector<int> knot_mult;    // at least n_knots entries (longer arrays are padding)
  std::vector<double> knots;     // at least n_knots distinct values
};

struct HelixCurveForm {
  Vec3 axis_pt;
  Vec3 axis_dir;
  Vec3 point;
  char hand = '+';
  Interval turns;
  double pitch = 0.0;
  double tol = 0.0;
};

struct CurveDataRecord {
  int self_int = 1;  // 1 unchecked, 2 no self-intersections, 3 self-intersects, 4 checked by V5 or earlier
  std::optional<HelixCurveForm> analytic_form;
};

class BCurve final : public Curve {
 public:
  // A B-curve whose NURBS data are inconsistent (counts, knots) is still made; it is then not
  // evaluable and IsValid() answers false.
  explicit BCurve(NurbsCurveData nurbs, std::optional<CurveDataRecord> data = std::nullopt, char sense = '+');
  const NurbsCurveData& Nurbs() const { return nurbs_; }
  const std::optional<CurveDataRecord>& CurveData() const { return data_; }

  bool IsValid() const { return valid_; }
  bool IsEvaluable() const override { return valid_; }
  int Dimension() const override { return nurbs_.rational ? nurbs_.vertex_dim - 1 : nurbs_.vertex_dim; }
  // The knot vector expanded by multiplicity (n_vertices + degree + 1 values).
  const std::vector<double>& ExpandedKnots() const { return expanded_; }
  // Control point i in Cartesian form (divided by its weight) and its weight.
  Vec3 Pole(int i) const;
  double Weight(int i) const;

  ParamInfo Param() const override;
  bool Eval(double t, int n, Vec3* out) const override;
  bool Parameterise(const Vec3& p, double& t) const override;
  CurvePtr Transformed(const Transform& tf) const override;

 private:
  NurbsCurveData nurbs_;
  std::optional<CurveDataRecord> data_;
  std::vector<double> expanded_;
  bool valid_ = false;
};

using BCurvePtr = std::shared_ptr<const BCurve>;

// ---- SP_CURVE: S(u(t), v(t)) with (u, v) the 2-D B-curve ------------------------------------------
struct SPCurveData {
  SurfacePtr surface;
  BCurvePtr b_curve;                            // 2-D: coordinates (u, v)
  CurvePtr original;                            // unused by the format, normally null
  std::optional<double> tolerance_to_original;  // unused, normally null
};

class SPCurve final : public Curve {
 public:
  explicit SPCurve(SPCurveData d, char sense = '+') : Curve(CurveKind::SPCurve, sense), d_(std::move(d)) {}
  const SPCurveData& Data() const { return d_; }
  bool IsEvaluable() const override;
  ParamInfo Param() const override;
  bool Eval(double t, int n, Vec3* out) const override;
  CurvePtr Transformed(const Transform& tf) const override;

 private:
  SPCurveData d_;
};

// ---- TRIMMED_CURVE: basis(t) for t from parm_1 to parm_2 -------------------------------------------
struct TrimmedCurveData {
  CurvePtr basis_curve;
  Vec3 point_1;
  Vec3 point_2;
  double parm_1 = 0.0;
  double parm_2 = 0.0;
};

class TrimmedCurve final : public Curve {
 public:
  explicit TrimmedCurve(TrimmedCurveData d, char sense = '+')
      : Curve(CurveKind::Trimmed, sense), d_(std::move(d)) {}
  const TrimmedCurveData& Data() const { return d_; }
  bool IsEvaluable() const override;
  // [min(parm_1, parm_2), max(...)], not periodic.
  ParamInfo Param() const override;
  bool Eval(double t, int n, Vec3* out) const override;
  bool Parameterise(const Vec3& p, double& t) const override;
  CurvePtr Transformed(const Transform& tf) const override;

 private:
  TrimmedCurveData d_;
};

// ---- INTERSECTION: branch of S1 ^ S2 selected by a chart --------------------------------------------
struct ChartData {
  double base_parameter = 0.0;
  double base_scale = 1.0;  // absent in the oldest layout: 1
  int chart_count = 0;
  double chordal_error = 0.0;
  double angular_error = 0.0;
  std::optional<double> parameter_error[2];  // always null
  std::vector<Vec3> hvec;                    // the chart points, in curve order
};

struct LimitData {
  char type = 'H';      // 'H' help point, 'T' terminator, 'L' limit, 'B' boundary
  char term_use = '?';  // '?', 'F', 'S' (absent in the oldest layout: '?')
  std::vector<Vec3> hvec;
};

struct IntersectionUvData {
  int uv_type = 1;  // 1 none, 2 first, 3 second, 4 both
  std::vector<double> values;
};

struct IntersectionData {
  SurfacePtr surface[2];
  ChartData chart;
  LimitData start;
  LimitData end;
  std::optional<IntersectionUvData> intersection_data;
};

class IntersectionCurve final : public Curve {
 public:
  explicit IntersectionCurve(IntersectionData d, char sense = '+');
  const IntersectionData& Data() const { return d_; }
  bool IsEvaluable() const override;
  // Chart parameter of each chart point (base_parameter first), as the format defines them; a closed
  // chart whose last point is not its first gets one more entry, where the curve is back at the start.
  const std::vector<double>& ChartParams() const;
  ParamInfo Param() const override;
  bool Eval(double t, int n, Vec3* out) const override;
  bool Parameterise(const Vec3& p, double& t) const override;
  CurvePtr Transformed(const Transform& tf) const override;

 private:
  // Surface parameters, tangents and chart parameters of the chart points, found on first use.
  void Prepare() const;
  bool SolveAt(double t, Vec3& x, double uv[4]) const;
  int Segment(double t) const;

  IntersectionData d_;
  mutable bool prepared_ = false;
  mutable std::vector<Vec3> points_;               // the chart points, closed by the first one when needed
  mutable std::vector<double> params_;             // chart parameter of each point
  mutable std::vector<std::array<double, 4>> uv_;  // (u1, v1, u2, v2) of each point on the two surfaces
  mutable bool closed_ = false;
  mutable bool solvable_ = false;                  // both surfaces evaluable and the chart usable
};

// ---- Foreign and data-only curves -----------------------------------------------------------------
// EXT_PE_DATA / INT_PE_DATA, kept as read.
struct PEData {
  bool external = true;  // EXT_PE_DATA (true) or INT_PE_DATA (false)
  std::string key;       // EXT: the evaluator key
  int geom_type = 0;     // INT: geometry type
  std::vector<double> reals;
  std::vector<int> ints;
};

using GeomRef = std::variant<std::monostate, CurvePtr, SurfacePtr>;

struct PECurveData {
  char type = 'E';  // 'E' external, 'I' internal
  PEData data;
  std::shared_ptr<const Transform> tf;
  std::vector<GeomRef> internal_geom;
};

class PECurve final : public Curve {
 public:
  explicit PECurve(PECurveData d, char sense = '+') : Curve(CurveKind::PE, sense), d_(std::move(d)) {}
  const PECurveData& Data() const { return d_; }
  bool IsEvaluable() const override { return false; }
  ParamInfo Param() const override { return {}; }
  bool Eval(double, int, Vec3*) const override { return false; }
  bool Parameterise(const Vec3&, double&) const override { return false; }
  CurvePtr Transformed(const Transform&) const override { return nullptr; }

 private:
  PECurveData d_;
};

struct PolylineData {
  int n_pvecs = 0;
  bool closed = false;
  double base_parm = 0.0;
  std::vector<Vec3> pvecs;
};

class PolylineCurve final : public Curve {
 public:
  explicit PolylineCurve(PolylineData d, char sense = '+') : Curve(CurveKind::Polyline, sense), d_(std::move(d)) {}
  const PolylineData& Data() const { return d_; }
  bool IsEvaluable() const override { return false; }
  ParamInfo Param() const override { return {}; }
  bool Eval(double, int, Vec3*) const override { return false; }
  bool Parameterise(const Vec3&, double&) const override { return false; }
  CurvePtr Transformed(const Transform&) const override { return nullptr; }

 private:
  PolylineData d_;
};

}  // namespace kivu::pk::geom
