// The translator of a parsed STEP file into a shape (StepDirect.h), one per file, and what its steps
// share: the refusal that hands a file back to OCCT's reader and the units; the checks of p-curves on
// B-surfaces that run ahead on helper threads are in StepDirectChecks.h. Its steps are kept by what
// they translate: the file's checks and units (StepDirect.cpp), geometry (StepDirectGeometry.cpp),
// the p-curves and their checks (StepDirectPCurves.cpp), topology (StepDirectTopology.cpp) and
// products and assemblies (StepDirectProducts.cpp). Internal to the kernel layer: includes OCCT
// headers.
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pk/bridge/BridgeUtil.h"
#include "pk/xt/FaultGuard.h"
#include "pk/xt/JobPool.h"
#include "pk/xt/StepDirect.h"
#include "pk/xt/StepDirectChecks.h"
#include "pk/xt/SurfaceAnalysisCache.h"

#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <ShapeExtend_WireData.hxx>
#include <ShapeFix_Edge.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax2.hxx>
#include <gp_Dir.hxx>
#include <gp_Dir2d.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Trsf.hxx>
#include <gp_XY.hxx>

namespace kivu::pk::xt::step_direct {

using step::Instance;
using step::Record;
using step::StepModel;
using step::Value;

// What the reader does not translate; caught at the top, where it becomes the "not handled" answer.
struct NotHandled {
  std::string why;
};

[[noreturn]] inline void Refuse(std::string why) { throw NotHandled{std::move(why)}; }

inline std::string Label(std::uint64_t id) { return "#" + std::to_string(id); }

// Lengths beyond ten size boxes (500 m about the origin) come only from damaged numbers; OCCT's road
// refuses such files, so they are left to it.
constexpr double kDirectFarMetres = 5000.0;

// Nesting of assemblies followed at most (one recursion of the translation per level).
constexpr int kMaxAssemblyNesting = 1000;

// Nesting of unit definitions (a conversion-based unit defined over another) followed at most.
constexpr int kMaxUnitDepth = 4;

struct Units {
  double lengthMm = 0;  // millimetres per file length unit
  double angle = 1;     // radians per file plane-angle unit
  double uncertainty = -1;  // in file length units, -1 when the context gives none
};

// The translator: one per file. Geometry is made once per curve entity (as OCCT's transfer binds it);
// vertices, edges and wires once per solid (as OCCT's topology tool maps them).
class Direct {
 public:
  Direct(const StepModel& model, double unitMetres, ops::OperationBudget& budget, const StepShapeProcessing* heal,
         double maxTolerance)
      : m_(model), targetMm_(unitMetres * 1000.0), budget_(budget), heal_(heal), maxTolerance_(maxTolerance) {}

  void Run(StepDirectShape& result);

 private:
  // ---- Access to the graph ----------------------------------------------------------------------

  const Instance& Inst(std::uint64_t id) const {
    const Instance* in = m_.Find(id);
    if (!in) Refuse("a reference to " + Label(id) + ", which the file does not hold");
    return *in;
  }
  bool IsSimple(const Instance& in, std::string_view type) const {
    return in.recordCount == 1 && m_.FirstRecord(in).type == type;
  }
  std::string_view TypeOf(std::uint64_t id) const {
    const Instance& in = Inst(id);
    return in.recordCount == 1 ? m_.FirstRecord(in).type : std::string_view("(complex)");
  }
  // The record of a simple instance of type `type`; anything else is not handled.
  const Record& Simple(std::uint64_t id, std::string_view type) const {
    const Instance& in = Inst(id);
    if (!IsSimple(in, type)) Refuse(Label(id) + " is " + std::string(TypeOf(id)) + ", not " + std::string(type));
    return m_.FirstRecord(in);
  }
  const Value& P(const Record& r, std::uint32_t i) const {
    const Value* v = m_.Param(r, i);
    if (!v) Refuse(std::string(r.type) + " with too few parameters");
    return *v;
  }
  std::uint64_t AsRef(const Value& v) const {
    if (v.kind != Value::Kind::Ref) Refuse("a parameter that should be a reference");
    return v.ref;
  }
  std::uint64_t RefAt(const Record& r, std::uint32_t i) const {
    const Value* v = m_.Param(r, i);
    return v && v->kind == Value::Kind::Ref ? v->ref : 0;
  }
  double AsNumber(const Value& v) const {
    if (!v.IsNumber() || !std::isfinite(v.real)) Refuse("a parameter that should be a number");
    return v.real;
  }
  bool AsBool(const Value& v) const {
    if (v.kind != Value::Kind::Enum || (v.text != "T" && v.text != "F")) Refuse("a parameter that should be a boolean");
    return v.text == "T";
  }
  const Value& AsList(const Value& v) const {
    if (v.kind != Value::Kind::List) Refuse("a parameter that should be a list");
    return v;
  }
  const Value& Member(const Value& list, std::uint32_t i) const { return m_.values[list.first + i]; }
  std::vector<std::uint64_t> RefList(const Value& v) const {
    const Value& list = AsList(v);
    std::vector<std::uint64_t> ids;
    ids.reserve(list.count);
    for (std::uint32_t i = 0; i < list.count; ++i) ids.push_back(AsRef(Member(list, i)));
    return ids;
  }
  std::vector<double> Numbers(const Value& v) const {
    const Value& list = AsList(v);
    std::vector<double> out;
    out.reserve(list.count);
    for (std::uint32_t i = 0; i < list.count; ++i) out.push_back(AsNumber(Member(list, i)));
    return out;
  }
  std::vector<int> Integers(const Value& v) const;
  // A B-curve or a B-surface, simple or complex (rational).
  bool IsBSplineCurve(std::uint64_t id) const { return m_.RecordOf(Inst(id), "B_SPLINE_CURVE_WITH_KNOTS") != nullptr; }
  bool IsBSplineSurface(std::uint64_t id) const {
    return m_.RecordOf(Inst(id), "B_SPLINE_SURFACE_WITH_KNOTS") != nullptr;
  }
  // The curves a trimmed curve may be cut from.
  bool IsTrimmedBasis(std::uint64_t id) const {
    const std::string_view t = TypeOf(id);
    return t == "LINE" || t == "CIRCLE" || t == "ELLIPSE" || IsBSplineCurve(id);
  }
  // The 3D curves of edges, surface curves and composite curve segments.
  bool IsCurve(std::uint64_t id) const { return TypeOf(id) == "TRIMMED_CURVE" || IsTrimmedBasis(id); }
  static bool IsUsage(std::string_view type) {
    return type == "NEXT_ASSEMBLY_USAGE_OCCURRENCE" || type == "PRODUCT_DEFINITION_USAGE" ||
           type == "ASSEMBLY_COMPONENT_USAGE" ||
           type == "SPECIFIED_HIGHER_USAGE_OCCURRENCE" || type == "PROMISSORY_USAGE_OCCURRENCE" ||
           type == "QUANTIFIED_ASSEMBLY_COMPONENT_USAGE";
  }

  // ---- Whole-file checks ------------------------------------------------------------------------

  // Every reference names an instance of the file (OCCT's reader refuses the file otherwise).
  void CheckReferences() const {
    for (const Value& v : m_.values)
      if (v.kind == Value::Kind::Ref && !m_.Find(v.ref)) Refuse("a reference to " + Label(v.ref) + ", which the file does not hold");
  }

  // The types the translation meets, checked once over the whole graph before anything is made: a
  // file holding a solid, face, edge, curve or set element of a type the reader does not translate is
  // refused here, at the cost of this pass alone (the file then goes OCCT's road).
  void CheckTypes() const;

  // Who refers to whom: for each instance, the instances whose parameters name it, in file order.
  void IndexSharings();
  // The position (in `instances`) of the instance `id`, by the model's own index; kNoPosition when
  // the file holds none.
  static constexpr std::uint32_t kNoPosition = ~std::uint32_t{0};
  std::uint32_t Position(std::uint64_t id) const {
    const Instance* in = m_.Find(id);
    return in ? static_cast<std::uint32_t>(in - m_.instances.data()) : kNoPosition;
  }
  // Positions (in `instances`) of the instances that refer to `id`.
  std::vector<std::uint32_t> Sharing(std::uint64_t id) const {
    const std::uint32_t p = Position(id);
    if (p == kNoPosition) return {};
    return {sharings_.begin() + sharingStart_[p], sharings_.begin() + sharingStart_[p + 1]};
  }

  // ---- Units ------------------------------------------------------------------------------------

  static double SiPrefix(const Value& v);
  // Millimetres per unit (a length unit) or radians per unit (a plane-angle unit).
  double UnitFactor(std::uint64_t id, std::string_view kind, int depth) const;
  Units ContextUnits(const Instance& in) const;
  // The units of every geometric representation context (each must be one this reader knows); the
  // largest length unit sets the far limit.
  void FindUnits();
  // Makes the units of representation `rep`'s context the current ones (as OCCT's transfer does for
  // the items of each representation); returns the units that were current.
  struct Current {
    double length, angle, precision;
  };
  Current UseUnitsOf(std::uint64_t rep);
  void Restore(const Current& c) {
    length_ = c.length;
    angle_ = c.angle;
    precision_ = c.precision;
  }

  // Points, radii and vector lengths beyond the far limit anywhere in the file.
  void CheckFarLengths() const;

  // ---- Geometry ---------------------------------------------------------------------------------

  double Length(double v) const { return v * length_; }

  gp_Pnt Point(std::uint64_t id) const {
    const Record& r = Simple(id, "CARTESIAN_POINT");
    const std::vector<double> c = Numbers(P(r, 1));
    if (c.size() != 3) Refuse(Label(id) + " is not a point in space");
    return gp_Pnt(Length(c[0]), Length(c[1]), Length(c[2]));
  }
  gp_Dir Direction(std::uint64_t id) const;
  gp_Ax2 Placement(std::uint64_t id) const;
  double PositiveLength(const Value& v, std::uint64_t id) const {
    const double x = AsNumber(v);
    if (!(x > 0)) Refuse(Label(id) + " has a length that is not positive");
    return Length(x);
  }

  // The record of each part of a B-spline instance: simple (one record, name first) or complex.
  struct SplineParts {
    const Record* spline = nullptr;  // degree(s), points, form, closure, self-intersection
    const Record* knots = nullptr;   // multiplicities, knots, knot type
    const Record* rational = nullptr;
    std::uint32_t so = 0, ko = 0;    // offsets of the first parameter in each
  };
  SplineParts Spline(std::uint64_t id, bool surface) const;
  // Knots and multiplicities, checked as a clamped, non-periodic description of `poles` poles.
  void Knots(const Value& multsValue, const Value& knotsValue, int degree, int poles, TColStd_Array1OfReal& knots,
             TColStd_Array1OfInteger& mults) const;
  int Degree(const Value& v) const {
    if (v.kind != Value::Kind::Integer || v.integer < 1 || v.integer > Geom_BSplineSurface::MaxDegree())
      Refuse("a B-spline degree out of range");
    return static_cast<int>(v.integer);
  }

  Handle(Geom_Surface) BSplineSurface(std::uint64_t id) const;

  Handle(Geom_Surface) Surface(std::uint64_t id) const;

  // A B-curve in space (`BSpline` Geom_BSplineCurve, `point` Point) or in a surface's parameter plane
  // (Geom2d_BSplineCurve, Point2d): its poles, knots, multiplicities and, when rational, weights.
  template <class BSpline, class PoleArray, class PointOf>
  Handle(BSpline) BSplineCurveOf(std::uint64_t id, PointOf point) const {
    const SplineParts s = Spline(id, false);
    const int d = Degree(P(*s.spline, s.so));
    const std::vector<std::uint64_t> pts = RefList(P(*s.spline, s.so + 1));
    const int n = static_cast<int>(pts.size());
    if (n < 2) Refuse("a B-curve with too few poles");
    PoleArray poles(1, n);
    for (int i = 0; i < n; ++i) poles.SetValue(i + 1, point(pts[i]));
    TColStd_Array1OfReal knots(1, 2);
    TColStd_Array1OfInteger mults(1, 2);
    Knots(P(*s.knots, s.ko), P(*s.knots, s.ko + 1), d, n, knots, mults);
    Handle(BSpline) curve;
    if (s.rational) {
      const std::vector<double> w = Numbers(P(*s.rational, 0));
      if (static_cast<int>(w.size()) != n) Refuse("weights that do not fit the poles");
      TColStd_Array1OfReal weights(1, n);
      for (int i = 0; i < n; ++i) {
        if (!(w[i] > gp::Resolution())) Refuse("a weight that is not positive");
        weights.SetValue(i + 1, w[i]);
      }
      curve = new BSpline(poles, weights, knots, mults, d);
    } else {
      curve = new BSpline(poles, knots, mults, d);
    }
    return ClosedPeriodic(curve, *s.spline, s.so);
  }
  Handle(Geom_Curve) BSplineCurve(std::uint64_t id) const {
    return BSplineCurveOf<Geom_BSplineCurve, TColgp_Array1OfPnt>(id, [this](std::uint64_t p) { return Point(p); });
  }
  // OCCT's transfer makes a B-curve periodic when the file calls it closed and it is.
  template <class C>
  Handle(C) ClosedPeriodic(const Handle(C)& curve, const Record& spline, std::uint32_t so) const {
    if (AsBool(P(spline, so + 3)) && curve->Degree() > 1 && curve->IsClosed()) curve->SetPeriodic();
    return curve;
  }

  // A trimming parameter of a trimmed curve: a parameter value (scaled by `factor`) or a point
  // projected onto the curve, whichever the master representation prefers (OCCT's rules).
  bool TrimParameter(const Handle(Geom_Curve)& curve, const Value& selects, int master, double factor,
                     double& t) const;
  Handle(Geom_Curve) TrimmedCurve(const Record& r);

  // The 3D curve of an edge, made once per curve entity.
  Handle(Geom_Curve) Curve(std::uint64_t id);

  // ---- Topology ---------------------------------------------------------------------------------

  // The vertex bound to a VERTEX_POINT, made on first use in a solid.
  TopoDS_Vertex Vertex(std::uint64_t id);
  gp_Pnt VertexPoint(std::uint64_t id) const { return Point(AsRef(P(Simple(id, "VERTEX_POINT"), 1))); }

  struct EdgeCurve {
    std::uint64_t start = 0, end = 0, geometry = 0;
    bool sameSense = true;
  };
  EdgeCurve EdgeOf(std::uint64_t id) const;
  // The 3D curve entity of an edge's geometry; surface curves carry theirs first.
  std::uint64_t Curve3d(std::uint64_t geometry) const;
  static bool IsSurfaceCurve(std::string_view type) {
    return type == "SURFACE_CURVE" || type == "SEAM_CURVE" || type == "INTERSECTION_CURVE";
  }

  // ---- P-curves ---------------------------------------------------------------------------------

  gp_Pnt2d Point2d(std::uint64_t id) const {
    const std::vector<double> c = Numbers(P(Simple(id, "CARTESIAN_POINT"), 1));
    if (c.size() != 2) Refuse(Label(id) + " is not a point in a plane");
    return gp_Pnt2d(c[0], c[1]);
  }
  gp_Dir2d Direction2d(std::uint64_t id) const {
    const std::vector<double> c = Numbers(P(Simple(id, "DIRECTION"), 1));
    if (c.size() != 2) Refuse(Label(id) + " is not a direction in a plane");
    if (gp_XY(c[0], c[1]).Modulus() <= gp::Resolution()) Refuse(Label(id) + " is a null direction");
    return gp_Dir2d(c[0], c[1]);
  }
  Handle(Geom2d_Curve) Curve2d(std::uint64_t id) const;
  // The p-curve of a PCURVE entity in the parameters of `surface`: the file gives angles in its
  // plane-angle unit and lengths in its length unit; circles become B-curves (OCCT's rules).
  Handle(Geom2d_Curve) PCurve(std::uint64_t id, const Handle(Geom_Surface)& surface) const;

  // The p-curves an edge's surface curve gives on the face of `surfaceId` (the last of several), or
  // its two when it is a seam of the face: OCCT's rules for edges whose curve carries p-curves. False
  // when the edge has none there, and the loop's ranges are then left to the healing.
  bool AddPCurves(const TopoDS_Edge& e, std::uint64_t geometry, std::uint64_t surfaceId,
                  const Handle(Geom_Surface)& surface, bool plane, const TopoDS_Face& f, bool forwardWire,
                  bool sameSense, int uses);

  // OCCT's check of the p-curves of a wire on a face that is not a plane: ranges of no length drop the
  // p-curve, ranges past a bounded p-curve are cut to it, reversed ranges on a periodic surface are
  // shifted by the period, and each p-curve is checked against its 3D curve.
  void CheckPCurves(const TopoDS_Wire& w, const TopoDS_Face& f);

  // Starts the checks of the wire's edges on `f` on the pool's threads, ahead of the wire's check in
  // turn, when `f` lies on a B-surface (where a check's projection is long) and more than one check is
  // due: for each edge the wire runs once so far, its p-curve and range as the check in turn will find
  // them (the ranges cut and shifted as CheckPCurves cuts and shifts them). An edge met again in the
  // wire (a seam) is left to the check in turn, since the check of its first use changes its
  // p-curves. The check in turn takes a prepared check only when what it works from is the same.
  void PrepareChecks(ShapeExtend_WireData& data, const TopoDS_Face& f);

  // Measures a check ahead; one that throws is left to the check in turn, which throws in its turn.
  static void Weigh(PCurveCheck& c) {
    try {
      c.Weigh();
    } catch (...) {
      c.failed = true;
    }
  }

  // Keeps a measured check, and starts its projection on the pool's threads (made with the first
  // projection started) where the measure calls for one and `project` says so; otherwise the check in
  // turn makes the projection. A check to be weighed (`weigh`) is measured by its job too, which then
  // makes the projection where the measure calls for one.
  void StartCheck(std::unique_ptr<PCurveCheck> check, bool project = true, bool weigh = false);

  // The check started from `what`, waited for, or null when there is none (or it failed).
  PCurveCheck* Prepared(const PCurveCheck::What& what);

  // Drops the checks no thread has taken and waits for those running.
  void FinishChecks() {
    if (pool_) pool_->Finish();
    checks_.clear();
    checkIndex_.clear();
    jobOf_.clear();
    ahead_ = false;
  }

  // What the check of `e`'s p-curve `pc` (over [w1, w2]) on `f` works from.
  static PCurveCheck::What CheckInputs(const TopoDS_Edge& e, const TopoDS_Face& f, bool seam,
                                       const Handle(Geom2d_Curve)& pc, double w1, double w2,
                                       const Handle(Geom_Curve)& c3d, double cf, double cl,
                                       const Handle(Geom_Surface)& surface, const TopLoc_Location& where,
                                       bool unsetSameParameter);

  // The projections of the seams of one wire, each made at the seam's first check and taken again at
  // its second (the wire runs a seam both ways): the projection of an edge's curve onto the face
  // depends only on the curve, its range and the surface, which the first check leaves as they were.
  struct SeamProjection {
    const TopoDS_TShape* edge;
    TopoDS_Edge projected;  // the edge on the curve with its projected p-curves, same-parameter fixed
    double tolerance;
  };
  using SeamProjections = std::vector<SeamProjection>;

  // The surface analysis the projections onto `f`'s surface share: it keeps what it learns of the
  // surface (the grid its point projection starts from, its closures and singularities) from one
  // edge to the next, where a projection on its own would learn it again for every edge.
  const Handle(ShapeAnalysis_Surface)& SurfaceAnalysis(const TopoDS_Face& f) {
    TopLoc_Location where;
    const Handle(Geom_Surface)& surface = BRep_Tool::Surface(f, where);
    return analysed_.For(surface, where);
  }

  // OCCT's transfer check of where an edge's p-curve lies, on a face that is not a plane: a p-curve
  // spanning far more than the surface, or whose ends miss the curve's ends (the vertices' points
  // where the edge has no 3D curve), does not fit and is dropped.
  bool PCurveFits(const TopoDS_Edge& e, const Handle(Geom2d_Curve)& pc, double w1, double w2,
                  const Handle(Geom_Surface)& surface, const Handle(Geom_Curve)& c3d, double cf, double cl) const;

  // OCCT's transfer check of an edge's p-curve on a face that is not a plane: a p-curve that does not
  // fit is dropped; otherwise the deviation of the p-curve from the 3D curve is measured by the
  // same-parameter fix, and where it is not small the edge's curve is projected onto the surface
  // afresh and the better of the two is kept, with its tolerance. The projection runs on the face's
  // shared surface analysis (its points come out as a projection on a fresh analysis gives them).
  // The measure and projection are taken from a check prepared for the same p-curve, range and curve
  // where there is one.
  void CheckPCurve(const TopoDS_Edge& e, const TopoDS_Face& f, bool seam, SeamProjections& seams);

  // The edge of an EDGE_CURVE, made once per solid, forward along its curve.
  TopoDS_Edge Edge(std::uint64_t id);

  bool IsBound(std::uint64_t id) const { return vertices_.count(id) != 0; }
  // Binds vertex entity `id` to `vertex`, as OCCT's loop translation merges vertices at one point.
  void BindVertex(std::uint64_t id, const TopoDS_Vertex& vertex) { vertices_[id] = vertex; }

  struct OrientedEdge {
    std::uint64_t edge;
    bool orientation;
  };
  OrientedEdge Oriented(std::uint64_t id) const {
    const Record& r = Simple(id, "ORIENTED_EDGE");
    return {AsRef(P(r, 3)), AsBool(P(r, 4))};
  }

  TopoDS_Wire EdgeLoop(std::uint64_t id, std::uint64_t surfaceId, const Handle(Geom_Surface)& surface, bool plane,
                       const TopoDS_Face& f, bool forwardWire, bool sameSense);

  TopoDS_Face Face(std::uint64_t id);

  TopoDS_Shell Shell(std::uint64_t id);

  // Whether the translation of the closed shell `id` is worth rehearsing: more threads than one for
  // the checks of p-curves, and enough faces on B-surfaces for checks to run side by side. Where at
  // least half its faces lie on B-surfaces, the rehearsal also leaves each check's measure to the
  // check's job and goes on to the end (weighAhead_): the rehearsal then costs little more than the
  // measures it takes off the translation, and the few projections of a file whose p-curves mostly fit
  // run ahead too.
  bool WorthRehearsing(std::uint64_t id);

  // A rehearsal of the translation of the closed shell `id`, which starts the checks of p-curves on
  // B-surfaces on the pool's threads as it meets them (the rehearsal leaves the edges unchecked and
  // goes on), so that the translation proper finds them made or under way: a check depends only on
  // what it works from, and the translation proper takes a check only where that is the same. What
  // the rehearsal made is dropped but the surfaces of the faces (the checks' p-curves lie on them) and
  // the checks; the shell's faces, the names, vertices, edges and wires are as before. A rehearsal
  // that stops (at anything the translation would refuse, a fault, or, measuring its checks itself,
  // where its first checks need few projections) only starts fewer checks.
  void Rehearse(std::uint64_t id);

  TopoDS_Shape Solid(std::uint64_t id);

  // The shape processing OCCT's transfer applies to each translated item, with the faces named so far
  // in this item following it to the faces it made of them (OCCT's rules: a face it replaced becomes
  // its replacement; a face only some of whose edges it replaced matches no face of the result).
  TopoDS_Shape Heal(const TopoDS_Shape& shape, std::size_t firstName);

  // A set of curves and points: a compound of an edge per curve (over the curve's whole range) and a
  // vertex per point; placements in it give nothing.
  TopoDS_Shape GeometricSet(std::uint64_t id);

  // The wire of a composite curve, as OCCT's transfer makes it: an edge over each segment's whole
  // curve (reversed where the segment runs against it), the edges of a segment that is itself a
  // composite curve taken in its sense, then the edges put in order and their ends joined at the
  // representation's precision.
  TopoDS_Wire CompositeWire(std::uint64_t id);

  // ---- Representations and products -------------------------------------------------------------

  // The shape of a shape representation's items: none, one, or a compound of several.
  TopoDS_Shape Representation(std::uint64_t id);

  // The product definition of the shape definition representation that uses `rep`, or 0.
  std::uint64_t ProductOfRepresentation(std::uint64_t rep) const;

  // The placement of a component: from axis placement `from` (in rep1) to `to` (in rep2).
  bool Transformation(std::uint64_t relation, gp_Trsf& trsf);

  // Whether the relationship of a component's placement names the representations the other way round
  // from the assembly usage.
  bool Reversed(std::uint64_t rep1, std::uint64_t rep2, std::uint64_t nauo) const;

  TopoDS_Shape Usage(std::uint64_t nauo);

  // The shape definition representations that name `id` through a property definition.
  std::vector<std::uint64_t> SdrsThroughProperties(std::uint64_t id) const;
  // Whether a geometric tolerance names the shape aspect `id`.
  bool UsedByTolerance(std::uint64_t id) const;

  TopoDS_Shape Product(std::uint64_t pd);

  const StepModel& m_;
  int nesting_ = 0;  // the products being translated, each inside the one before
  const double targetMm_;
  ops::OperationBudget& budget_;
  BRep_Builder builder_;
  std::unordered_map<std::uint64_t, Units> contexts_;
  double largestMm_ = 0;
  double length_ = 1, angle_ = 1, precision_ = 1e-7;
  std::vector<std::uint32_t> sharings_, sharingStart_;
  std::unordered_map<std::uint64_t, Handle(Geom_Curve)> curves_;
  std::unordered_map<std::uint64_t, TopoDS_Vertex> vertices_;
  std::unordered_map<std::uint64_t, TopoDS_Edge> edges_;
  std::unordered_map<std::uint64_t, TopoDS_Wire> wires_;
  std::unordered_set<std::uint64_t> faces_, depth_;
  std::unordered_map<std::uint64_t, TopoDS_Shape> items_, elements_, reps_, products_;
  std::vector<std::pair<TopoDS_Shape, std::string>> names_;
  const StepShapeProcessing* heal_ = nullptr;
  // The surface analysis of the face whose p-curves were last checked in turn (SurfaceAnalysis).
  SurfaceAnalysisCache analysed_;
  // Each pool thread's surface analysis, by the thread's number (held by the jobs too, so that a job
  // never outlives it).
  std::shared_ptr<std::vector<SurfaceAnalysisCache>> analyses_;
  // The checks measured ahead, found by their 3D curve; a check goes only once the job of its
  // projection is finished or dropped.
  std::vector<std::unique_ptr<PCurveCheck>> checks_;
  std::unordered_multimap<const Geom_Curve*, std::size_t> checkIndex_;
  std::unordered_map<const PCurveCheck*, std::size_t> jobOf_;  // the pool job of a queued projection
  std::size_t preparedTaken_ = 0;
  // Whether the solid's translation is being rehearsed (rehearsing_), or its checks were started by
  // its rehearsal (ahead_); the surfaces the rehearsal made for the faces, by face entity, which the
  // translation takes for the same faces so that the checks started find their surfaces.
  bool rehearsing_ = false, ahead_ = false;
  // The checks on B-surfaces the rehearsal measured, and how many of them need a projection; whether
  // the rehearsal leaves the measures to the checks' jobs (and goes on to the end).
  int rehearsedChecks_ = 0, rehearsedProjections_ = 0;
  bool weighAhead_ = false;
  // Ends a rehearsal whose first checks need few projections.
  struct RehearsalStopped {};
  std::unordered_map<std::uint64_t, Handle(Geom_Surface)> faceSurfaces_;
  // The helper threads of the checks, made with the first check started; last, so that its threads
  // are joined before anything their jobs use goes.
  std::unique_ptr<JobPool> pool_;
  double maxTolerance_ = 0;
};

}  // namespace kivu::pk::xt::step_direct
