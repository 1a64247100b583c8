// Surface records: one class per surface node type of the part-file format, holding the node's
// defining fields verbatim (the common header fields other than `sense` belong to the store entity).
// Immutable, shared between the store and the older records its marks keep, evaluated in the format's own (u, v)
// parameterisation. The natural normal is dR/du x dR/dv; the sense only orients faces.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "pk/geometry/Curve.h"
#include "pk/geometry/Vec3.h"

namespace kivu::pk::geom {

struct OcctSurfaceCache;
template <class R>
class InversionMemo;
class SurfaceEvalMemo;
struct WarmMemoUse;

enum class SurfaceKind {
  Plane,
  Cylinder,
  Cone,
  Sphere,
  Torus,
  BSurface,
  Offset,
  Swept,
  Spun,
  BlendedEdge,
  BlendBound,
  PE,
  Mesh,
};

// The (u, v) parameterisation of a surface.
struct SurfaceParamInfo {
  ParamInfo u;
  ParamInfo v;
};

class Surface {
 public:
  virtual ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  SurfaceKind Kind() const { return kind_; }
  // '+' or '-': the oriented normal is the natural normal times this sign.
  char Sense() const { return sense_; }
  bool IsPositive() const { return sense_ != '-'; }

  // False for surfaces kept as data only (PE surfaces, meshes, blend bounds).
  virtual bool IsEvaluable() const { return true; }

  virtual SurfaceParamInfo Param() const = 0;
  // Position and partial derivatives up to nu in u and nv in v:
  // out[i + (nu + 1) * j] = d^(i+j) S / du^i dv^j, (nu + 1) * (nv + 1) vectors.
  // False when the surface cannot be evaluated there.
  virtual bool Eval(double u, double v, int nu, int nv, Vec3* out) const = 0;
  // The natural normal dS/du x dS/dv as a unit vector (at degenerate points the limit where the surface
  // type defines one). False when it is not defined.
  virtual bool Normal(double u, double v, Vec3& n) const;
  // What this base's Normal answers at (u, v) once Eval(u, v, 1, 1) there gave d[4]: a caller that
  // evaluates the first derivatives anyway takes the normal from them instead of evaluating again.
  bool NormalFromFirstDerivs(double u, double v, const Vec3* d, Vec3& n) const;
  // Parameters of the point of the surface nearest to p; periodic directions answer inside their range.
  virtual bool Parameterise(const Vec3& p, Vec2& uv) const;
  // A new record mapped by tf; null when the surface cannot be transformed that way.
  virtual std::shared_ptr<const Surface> Transformed(const Transform& tf) const = 0;

  // Lazily built OCCT representation (see geometry/Occt.h); internal to the kernel layer.
  OcctSurfaceCache& Cache() const;

  // The surface's points on the grid that closest-point queries start from (geometry/Numeric.h),
  // evaluated on the first query and kept with the record, which never changes.
  struct SampleGrid {
    int nu = 0, nv = 0;
    std::vector<Vec3> points;        // (nu + 1) * (nv + 1), index i * (nv + 1) + j for (u_i, v_j)
    std::vector<unsigned char> ok;   // whether the surface could be evaluated there
    // The points in square blocks of rows and columns, each with a ball that holds its points
    // (its radius taken wide enough to cover rounding): a block whose ball is farther from a point
    // than a grid point already found holds no point as near, and is not looked at.
    struct Block {
      int i0 = 0, i1 = 0, j0 = 0, j1 = 0;  // rows i0 .. i1 - 1, columns j0 .. j1 - 1
      Vec3 centre;
      double reach = 0.0;
      double size = 0.0;  // the largest coordinate magnitude of the centre and the points
    };
    std::vector<Block> blocks;
    // A B-surface's evaluations of the derivatives of total order up to two (BSurface::EvalSecondOrder)
    // at the parameters an inversion starts its steps from, the grid point nearest the point inverted
    // and the four half steps beside it: the same for every point. start_slot[5 * k + s] is the index
    // in start_evals of start s beside grid point k, -1 until it is first evaluated.
    struct StartEval {
      bool ok = false;
      Vec3 d[6];  // the terms 0, 1, 2, 3, 4 and 6 of Eval(u, v, 2, 2); the others are 0
    };
    mutable std::vector<int> start_slot;
    mutable std::vector<StartEval> start_evals;
  };
  const SampleGrid* KeptGrid() const { return grid_.get(); }
  void KeepGrid(std::shared_ptr<const SampleGrid> g) const { grid_ = std::move(g); }

  // The interface's evaluations kept with the record (geometry/EvalMemo.h), for kinds whose
  // evaluation is a pure function of the parameters.
  SurfaceEvalMemo& Evaluations() const;

  // The answers of WarmParameterise kept for the surface (geometry/WarmMemo.h): its own, or those
  // of the surface it was moved from by a similarity, shared with it.
  const WarmMemoUse& WarmAnswers() const;
  // Makes this surface, `source` moved by the similarity tf, share source's answers.
  void ShareWarmAnswers(const Surface& source, const Transform& tf) const;

 protected:
  Surface(SurfaceKind kind, char sense) : kind_(kind), sense_(sense == '-' ? '-' : '+') {}

 private:
  SurfaceKind kind_;
  char sense_;
  mutable std::shared_ptr<OcctSurfaceCache> cache_;
  mutable std::shared_ptr<const SampleGrid> grid_;
  // Inversions kept with the record (geometry/InversionMemo.h), for B-surfaces, whose inversion is a
  // pure function of the point (a blended edge's evaluation starts from its last contact points).
  mutable std::shared_ptr<InversionMemo<Vec2>> inversions_;
  mutable std::shared_ptr<SurfaceEvalMemo> evaluations_;
  // Set once (the surfaces are shared between threads that may move them).
  mutable std::once_flag warm_once_;
  mutable std::shared_ptr<const WarmMemoUse> warm_;
};

// ---- PLANE: P + u X + v Y, Y = N x X; natural normal N ---------------------------------------------
struct PlaneData {
  Vec3 pvec;
  Vec3 normal;
  Vec3 x_axis;
};

class Plane final : public Surface {
 public:
  explicit Plane(const PlaneData& d, char sense = '+') : Surface(SurfaceKind::Plane, sense), d_(d) {}
  const PlaneData& Data() const { return d_; }
  SurfaceParamInfo Param() const override;
  bool Eval(double u, double v, int nu, int nv, Vec3* out) const override;
  bool Normal(double u, double v, Vec3& n) const override;
  bool Parameterise(const Vec3& p, Vec2& uv) const override;
  SurfacePtr Transformed(const Transform& tf) const override;

 private:
  PlaneData d_;
};

// ---- CYLINDER: P + r X cos u + r Y sin u + v A, Y = A x X ------------------------------------------
struct CylinderData {
  Vec3 pvec;  // on the axis
  Vec3 axis;
  double radius = 0.0;
  Vec3 x_axis;
};

class Cylinder final : public Surface {
 public:
  explicit Cylinder(const CylinderData& d, char sense = '+') : Surface(SurfaceKind::Cylinder, sense), d_(d) {}
  const CylinderData& Data() const { return d_; }
  SurfaceParamInfo Param() const override;
  bool Eval(double u, double v, int nu, int nv, Vec3* out) const override;
  bool Normal(double u, double v, Vec3& n) const override;
  bool Parameterise(const Vec3& p, Vec2& uv) const override;
  SurfacePtr Transformed(const Transform& tf) const override;

 private:
  CylinderData d_;
};

// ---- CONE: P + v A + (X cos u + Y sin u)(r + v tan a), Y = A x X -----------------------------------
// The radius grows along +A; the half in use is where it is positive (v >= -r / tan a), so the cone
// opens along A from its apex. The natural normal points away from the axis.
struct ConeData {
  Vec3 pvec;
  Vec3 axis;
  double radius = 0.0;  // at pvec
  double sin_half_angle = 0.0;
  double cos_half_angle = 1.0;
  Vec3 x_axis;
};

class Cone final : public Surface {
 public:
  explicit Cone(const ConeData& d, char sense = '+') : Surface(SurfaceKind::Cone, sense), d_(d) {}
  const ConeData& Data() const { return d_; }
  // The apex: P - (r / tan a) A.
  Vec3 Apex() const;
  SurfaceParamInfo Param() const override;
  bool Eval(double u, double v, int nu, int nv, Vec3* out) const override;
  bool Normal(double u, double v, Vec3& n) const override;
  bool Parameterise(const Vec3& p, Vec2& uv) const override;
  SurfacePtr Transformed(const Transform& tf) const override;

 private:
  ConeData d_;
};

// ---- SPHERE: C + r cos v (X cos u + Y sin u) + r A sin v, Y = A x X -------------------------------
struct SphereData {
  Vec3 centre;
  double radius = 0.0;
  Vec3 axis;
  Vec3 x_axis;
};

class Sphere final : public Surface {
 public:
  explicit Sphere(const SphereData& d, char sense = '+') : Surface(SurfaceKind::Sphere, sense), d_(d) {}
  const SphereData& Data() const { return d_; }
  SurfaceParamInfo Param() const override;
  bool Eval(double u, double v, int nu, int nv, Vec3* out) const override;
  bool Normal(double u, double v, Vec3& n) const override;
  bool Parameterise(const Vec3& p, Vec2& uv) const override;
  SurfacePtr Transformed(const Transform& tf) const override;

 private:
  SphereData d_;
};

// ---- TORUS: C + (a + b cos v)(X cos u + Y sin u) + b A sin v, Y = A x X ---------------------------
struct TorusData {
  Vec3 centre;
  Vec3 axis;
  double major_radius = 0.0;
  double minor_radius = 0.0;
  Vec3 x_axis;
};

class Torus final : public Surface {
 public:
  explicit Torus(const TorusData& d, char sense = '+') : Surface(SurfaceKind::Torus, sense), d_(d) {}
  const TorusData& Data() const { return d_; }
  SurfaceParamInfo Param() const override;
  bool Eval(double u, double v, int nu, int nv, Vec3* out) const override;
  bool Normal(double u, double v, Vec3& n) const override;
  bool Parameterise(const Vec3& p, Vec2& uv) const override;
  SurfacePtr Transformed(const Transform& tf) const override;

 private:
  TorusData d_;
};

// ---- B_SURFACE: NURBS_SURF + optional SURFACE_DATA -------------------------------------------------
// surface_form: 1 unset, 2 arbitrary, 3 planar, 4 cylindrical, 5 conical, 6 spherical, 7 toroidal,
// 8 surface of revolution, 9 ruled, 10 quadric, 11 swept.
struct NurbsSurfaceData {
  bool u_periodic = false;
  bool v_periodic = false;
  int u_degree = 0;
  int v_degree = 0;
  int n_u_vertices = 0;
  int n_v_vertices = 0;
  int u_knot_type = 1;
  int v_knot_type = 1;
  int n_u_knots = 0;  // distinct knots
  int n_v_knots = 0;
  bool rational = false;
  bool u_closed = false;
  bool v_closed = false;
  int surface_form = 1;
  int vertex_dim = 3;             // 4 when rational: (w x, w y, w z, w)
  std::vector<double> vertices;   // n_u_vertices * n_v_vertices * vertex_dim, see BSurface::VertexIndex
  std::vector<int> u_knot_mult;
  std::vector<int> v_knot_mult;
  std::vector<double> u_knots;
  std::vector<double> v_knots;
};

struct HelixSurfaceForm {
  Vec3 axis_pt;
  Vec3 axis_dir;
  char hand = '+';
  Interval turns;
  double pitch = 0.0;
  double gap = 0.0;
  double tol = 0.0;
};

struct SurfaceDataRecord {
  std::optional<Interval> original_uint, original_vint, extended_uint, extended_vint;
  int self_int = 1;
  char original_u_start = '?', original_u_end = '?', original_v_start = '?', original_v_end = '?';
  char extended_u_start = '?', extended_u_end = '?', extended_v_start = '?', extended_v_end = '?';
  char analytic_form_type = '?', swept_form_type = '?', spun_form_type = '?', blend_form_type = '?';
  std::optional<HelixSurfaceForm> analytic_form;
};

class BSurface final : public Surface {
 public:
  explicit BSurface(NurbsSurfaceData nurbs, std::optional<SurfaceDataRecord> data = std::nullopt,
                    char sense = '+');
  const NurbsSurfaceData& Nurbs() const { return nurbs_; }
  const std::optional<SurfaceDataRecord>& SurfaceData() const { return data_; }

  bool IsValid() const { return valid_; }
  bool IsEvaluable() const override { return valid_; }
  // Index of vertex (i along u, j along v) in the vertex array, counted in vertices (v runs fastest).
  int VertexIndex(int i, int j) const { return i * nurbs_.n_v_vertices + j; }
  const std::vector<double>& ExpandedUKnots() const { return u_expanded_; }
  const std::vector<double>& ExpandedVKnots() const { return v_expanded_; }
  Vec3 Pole(int i, int j) const;
  double Weight(int i, int j) const;

  SurfaceParamInfo Param() const override;
  bool Eval(double u, double v, int nu, int nv, Vec3* out) const override;
  // out[9] as Eval(u, v, 2, 2, out) gives it, to the same bits, for the derivatives of total order up
  // to two (position, first derivatives, second derivatives); the rest (out[5], out[7], out[8]) are 0.
  bool EvalSecondOrder(double u, double v, Vec3* out) const;
  // The positions at the points (us[i], vs[j]) of a grid, out[i * vs.size() + j], with ok[i * vs.size() + j]
  // whether each could be evaluated: to the same bits and answers as Eval(us[i], vs[j], 0, 0) gives.
  void EvalGrid(const std::vector<double>& us, const std::vector<double>& vs, Vec3* out, unsigned char* ok) const;
  SurfacePtr Transformed(const Transform& tf) const override;

 private:
  bool EvalUpTo(double u, double v, int nu, int nv, int maxOrder, Vec3* out) const;

  NurbsSurfaceData nurbs_;
  std::optional<SurfaceDataRecord> data_;
  std::vector<double> u_expanded_, v_expanded_;
  bool valid_ = false;
};

// ---- OFFSET_SURF: base(u, v) + d n, n the base's oriented unit normal -------------------------------
struct OffsetSurfaceData {
  char check = 'U';  // 'V' valid, 'I' invalid, 'U' unchecked
  bool true_offset = true;
  SurfacePtr surface;
  double offset = 0.0;
  double scale = 1.0;
};

class OffsetSurface final : public Surface {
 public:
  explicit OffsetSurface(OffsetSurfaceData d, char sense = '+')
      : Surface(SurfaceKind::Offset, sense), d_(std::move(d)) {}
  const OffsetSurfaceData& Data() const { return d_; }
  bool IsEvaluable() const override;
  SurfaceParamInfo Param() const override;
  bool Eval(double u, double v, int nu, int nv, Vec3* out) const override;
  SurfacePtr Transformed(const Transform& tf) const override;

 private:
  OffsetSurfaceData d_;
};

// ---- SWEPT_SURF: C(u) + v D ---------------------------------------------------------------------
struct SweptSurfaceData {
  CurvePtr section;
  Vec3 sweep;
  double scale = 1.0;
};

class SweptSurface final : public Surface {
 public:
  explicit SweptSurface(SweptSurfaceData d, char sense = '+')
      : Surface(SurfaceKind::Swept, sense), d_(std::move(d)) {}
  const SweptSurfaceData& Data() const { return d_; }
  bool IsEvaluable() const override;
  SurfaceParamInfo Param() const override;
  bool Eval(double u, double v, int nu, int nv, Vec3* out) const override;
  SurfacePtr Transformed(const Transform& tf) const override;

 private:
  SweptSurfaceData d_;
};

// ---- SPUN_SURF: Z(u) + (C(u) - Z(u)) cos v + A x (C(u) - Z(u)) sin v ------------------------------
struct SpunSurfaceData {
  CurvePtr profile;
  Vec3 base;
  Vec3 axis;
  std::optional<Vec3> start;  // where the profile meets the axis (null = it does not)
  std::optional<Vec3> end;
  std::optional<double> start_param;
  std::optional<double> end_param;
  std::optional<Vec3> x_axis;
  double scale = 1.0;
};

class SpunSurface final : public Surface {
 public:
  explicit SpunSurface(SpunSurfaceData d, char sense = '+')
      : Surface(SurfaceKind::Spun, sense), d_(std::move(d)) {}
  const SpunSurfaceData& Data() const { return d_; }
  bool IsEvaluable() const override;
  SurfaceParamInfo Param() const override;
  bool Eval(double u, double v, int nu, int nv, Vec3* out) const override;
  SurfacePtr Transformed(const Transform& tf) const override;

 private:
  SpunSurfaceData d_;
};

// ---- BLENDED_EDGE: Cs(u) + r X(u) cos(v a(u)) + r Y(u) sin(v a(u)) ---------------------------------
struct BlendedEdgeData {
  char blend_type = 'R';  // 'R' rolling ball, 'E' cliff edge
  SurfacePtr surface[2];
  CurvePtr spine;
  double range[2] = {0.0, 0.0};
  double thumb_weight[2] = {1.0, 1.0};
  SurfacePtr boundary[2];  // always null in files seen
  std::optional<LimitData> start;
  std::optional<LimitData> end;
};

class BlendedEdge final : public Surface {
 public:
  explicit BlendedEdge(BlendedEdgeData d, char sense = '+')
      : Surface(SurfaceKind::BlendedEdge, sense), d_(std::move(d)) {}
  const BlendedEdgeData& Data() const { return d_; }
  bool IsEvaluable() const override;
  SurfaceParamInfo Param() const override;
  bool Eval(double u, double v, int nu, int nv, Vec3* out) const override;
  SurfacePtr Transformed(const Transform& tf) const override;

 private:
  bool Section(double u, Vec3& centre, Vec3& x, Vec3& y, double& angle, double& radius) const;

  BlendedEdgeData d_;
  mutable Vec2 hint_[2];  // last contact parameters on the two supports (search start)
  mutable bool hinted_ = false;
};

// ---- BLEND_BOUND: implicit, no parameterisation ----------------------------------------------------
struct BlendBoundData {
  int boundary = 0;  // 0 or 1
  SurfacePtr blend;
};

class BlendBound final : public Surface {
 public:
  explicit BlendBound(BlendBoundData d, char sense = '+')
      : Surface(SurfaceKind::BlendBound, sense), d_(std::move(d)) {}
  const BlendBoundData& Data() const { return d_; }
  bool IsEvaluable() const override { return false; }
  SurfaceParamInfo Param() const override { return {}; }
  bool Eval(double, double, int, int, Vec3*) const override { return false; }
  bool Normal(double, double, Vec3&) const override { return false; }
  bool Parameterise(const Vec3&, Vec2&) const override { return false; }
  SurfacePtr Transformed(const Transform& tf) const override;

 private:
  BlendBoundData d_;
};

// ---- Foreign and data-only surfaces -------------------------------------------------------------
struct PESurfaceData {
  char type = 'E';
  PEData data;
  std::shared_ptr<const Transform> tf;
  std::vector<GeomRef> internal_geom;
};

class PESurface final : public Surface {
 public:
  explicit PESurface(PESurfaceData d, char sense = '+') : Surface(SurfaceKind::PE, sense), d_(std::move(d)) {}
  const PESurfaceData& Data() const { return d_; }
  bool IsEvaluable() const override { return false; }
  SurfaceParamInfo Param() const override { return {}; }
  bool Eval(double, double, int, int, Vec3*) const override { return false; }
  bool Normal(double, double, Vec3&) const override { return false; }
  bool Parameterise(const Vec3&, Vec2&) const override { return false; }
  SurfacePtr Transformed(const Transform&) const override { return nullptr; }

 private:
  PESurfaceData d_;
};

struct MeshData {
  double mesh_box[6] = {0, 0, 0, 0, 0, 0};  // x-low x-high y-low y-high z-low z-high
  std::shared_ptr<const Transform> transform;
  int rcv_index = 0;
  // Raw values of the mesh's data nodes, kept as read.
  std::vector<int> raw_ints;
  std::vector<double> raw_reals;
};

class Mesh final : public Surface {
 public:
  explicit Mesh(MeshData d, char sense = '+') : Surface(SurfaceKind::Mesh, sense), d_(std::move(d)) {}
  const MeshData& Data() const { return d_; }
  bool IsEvaluable() const override { return false; }
  SurfaceParamInfo Param() const override { return {}; }
  bool Eval(double, double, int, int, Vec3*) const override { return false; }
  bool Normal(double, double, Vec3&) const override { return false; }
  bool Parameterise(const Vec3&, Vec2&) const override { return false; }
  SurfacePtr Transformed(const Transform&) const override { return nullptr; }

 private:
  MeshData d_;
};

}  // namespace kivu::pk::geom
