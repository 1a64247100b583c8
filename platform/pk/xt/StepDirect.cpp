#include "pk/xt/StepDirect.h"

#include "pk/bridge/BridgeUtil.h"
#include "pk/xt/FaultGuard.h"
#include "pk/xt/JobPool.h"
#include "pk/xt/SurfaceAnalysisCache.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <BRep_Builder.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <Geom2d_OffsetCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_OffsetCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <ShapeProcess_ShapeContext.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapOfShapeShape.hxx>
#include <ElCLib.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2dConvert.hxx>
#include <gp_GTrsf2d.hxx>
#include <ShapeAlgo_ToolContainer.hxx>
#include <ShapeAnalysis_Edge.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <ShapeFix_Edge.hxx>
#include <Interface_Static.hxx>
#include <TopExp.hxx>
#include <ShapeBuild_Edge.hxx>
#include <ShapeExtend_WireData.hxx>
#include <ShapeFix_EdgeProjAux.hxx>
#include <ShapeFix_Wire.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TopAbs.hxx>
#include <XSAlgo.hxx>
#include <XSAlgo_AlgoContainer.hxx>
#include <BRep_Tool.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepLib_MakeEdge.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <gp_Ax3.hxx>
#include <gp_Trsf.hxx>
#include <Precision.hxx>
#include <ShapeAlgo.hxx>
#include <ShapeAlgo_AlgoContainer.hxx>
#include <ShapeAnalysis_Curve.hxx>
#include <StepToTopoDS_GeometricTool.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

namespace kivu::pk::xt {

namespace {

using step::Instance;
using step::Record;
using step::StepModel;
using step::Value;

// What the reader does not translate; caught at the top, where it becomes the "not handled" answer.
struct NotHandled {
  std::string why;
};

[[noreturn]] void Refuse(std::string why) { throw NotHandled{std::move(why)}; }

std::string Label(std::uint64_t id) { return "#" + std::to_string(id); }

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

// The threads the checks of p-curves on B-surfaces run on, the caller's included.
std::atomic<int> g_checkThreads{4};
// Faces on B-surfaces a closed shell has at least for its translation to be rehearsed (its checks
// started ahead, side by side); a shell with fewer runs each wire's checks side by side.
constexpr int kRehearsedFaces = 4;
// The checks on B-surfaces a rehearsal that measures its checks itself makes before it decides whether
// to go on: it stops unless at least a quarter of them need a projection. Where few edges need one (a
// file whose p-curves already fit), a check is a short measure, and the rest of the rehearsal would
// only repeat the translation.
constexpr int kSampledChecks = 24;

// Whether two numbers are the same to the bit.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(const gp_XY& a, const gp_XY& b) { return SameBits(a.X(), b.X()) && SameBits(a.Y(), b.Y()); }

// Whether two p-curves are the same curve to the bit (lines, circles, B-curves and trimmed ones; any
// other kind is the same only as itself).
bool SameCurve(const Handle(Geom2d_Curve)& a, const Handle(Geom2d_Curve)& b) {
  if (a == b) return true;
  if (a.IsNull() || b.IsNull() || a->DynamicType() != b->DynamicType()) return false;
  if (const Handle(Geom2d_Line) la = Handle(Geom2d_Line)::DownCast(a)) {
    const Handle(Geom2d_Line) lb = Handle(Geom2d_Line)::DownCast(b);
    return SameBits(la->Location().XY(), lb->Location().XY()) && SameBits(la->Direction().XY(), lb->Direction().XY());
  }
  if (const Handle(Geom2d_Circle) ca = Handle(Geom2d_Circle)::DownCast(a)) {
    const Handle(Geom2d_Circle) cb = Handle(Geom2d_Circle)::DownCast(b);
    const gp_Ax22d pa = ca->Position(), pb = cb->Position();
    return SameBits(ca->Radius(), cb->Radius()) && SameBits(pa.Location().XY(), pb.Location().XY()) &&
           SameBits(pa.XDirection().XY(), pb.XDirection().XY()) && SameBits(pa.YDirection().XY(), pb.YDirection().XY());
  }
  if (const Handle(Geom2d_TrimmedCurve) ta = Handle(Geom2d_TrimmedCurve)::DownCast(a)) {
    const Handle(Geom2d_TrimmedCurve) tb = Handle(Geom2d_TrimmedCurve)::DownCast(b);
    return SameBits(ta->FirstParameter(), tb->FirstParameter()) && SameBits(ta->LastParameter(), tb->LastParameter()) &&
           SameCurve(ta->BasisCurve(), tb->BasisCurve());
  }
  if (const Handle(Geom2d_BSplineCurve) ba = Handle(Geom2d_BSplineCurve)::DownCast(a)) {
    const Handle(Geom2d_BSplineCurve) bb = Handle(Geom2d_BSplineCurve)::DownCast(b);
    if (ba->Degree() != bb->Degree() || ba->IsPeriodic() != bb->IsPeriodic() || ba->IsRational() != bb->IsRational() ||
        ba->NbPoles() != bb->NbPoles() || ba->NbKnots() != bb->NbKnots())
      return false;
    for (int i = 1; i <= ba->NbPoles(); ++i)
      if (!SameBits(ba->Pole(i).XY(), bb->Pole(i).XY()) || !SameBits(ba->Weight(i), bb->Weight(i))) return false;
    for (int i = 1; i <= ba->NbKnots(); ++i)
      if (!SameBits(ba->Knot(i), bb->Knot(i)) || ba->Multiplicity(i) != bb->Multiplicity(i)) return false;
    return true;
  }
  return false;
}

// The edge of 3D curve `c` between its points at `cf` and `cl`, over that range, as a tool to weigh a
// p-curve on.
TopoDS_Edge EdgeOnCurve(const Handle(Geom_Curve)& c, double cf, double cl) {
  BRepBuilderAPI_MakeEdge make(c, c->Value(cf), c->Value(cl), cf, cl);
  ShapeBuild_Edge().SetRange3d(make, cf, cl);
  return make.Edge();
}

// The check of an edge's p-curve on a face that is not a plane (OCCT's transfer check): the deviation
// of the p-curve from the edge's 3D curve, measured by the same-parameter fix on an edge of its own,
// and, where that is not small, the projection of the 3D curve onto the surface afresh, fixed the same
// way. Everything it works from is taken from the edge and face beforehand (`What`), and it makes and
// changes only edges and vertices of its own, so that checks of several edges can run at once on
// several threads and give what they give one after the other:
// - the geometry it reads (the edge's 3D curve and p-curves, the face's surface) is only read: OCCT's
//   curves and surfaces are not changed by evaluating, projecting onto or approximating them, but for
//   the derivative bound B-splines compute on first demand, which ComputeKept computes beforehand;
// - the surface analysis a projection runs on is the thread's own (its point projection keeps a grid
//   and boxes of the surface from one point to the next, and gives a point as a fresh analysis does),
//   as are the adaptors the fixes make, which keep their own caches; each projection has a fresh
//   projector, as it has when taken alone;
// - OCCT's handles count their references atomically, so sharing the geometry's handles is safe.
struct PCurveCheck {
  struct What {
    Handle(Geom2d_Curve) pcurve;
    Handle(Geom2d_Curve) seamPcurve;  // null on a seam without a second p-curve: a copy of the first
    double w1 = 0, w2 = 0;
    bool seam = false;
    Handle(Geom_Curve) curve;
    double cf = 0, cl = 0;
    Handle(Geom_Surface) surface;
    TopLoc_Location where;
    double precision = 0;
    bool unsetSameParameter = false;

    // Whether a check from `o` is the check from this: the same curve, surface and placement objects,
    // the same p-curves to the bit (a rehearsal of the translation makes p-curves of its own), the
    // same numbers to the bit.
    bool Matches(const What& o) const {
      return curve == o.curve && surface == o.surface && where.IsEqual(o.where) && seam == o.seam &&
             unsetSameParameter == o.unsetSameParameter && SameBits(w1, o.w1) && SameBits(w2, o.w2) &&
             SameBits(cf, o.cf) && SameBits(cl, o.cl) && SameBits(precision, o.precision) &&
             SameCurve(pcurve, o.pcurve) && SameCurve(seamPcurve, o.seamPcurve);
    }
  };
  What what;
  TopoDS_Edge tool;  // the edge of the 3D curve with the p-curve, same-parameter fixed
  double tol = 0;
  bool sameRange = false, sameParameter = false;
  bool projectedMade = false;
  TopoDS_Edge projected;  // the edge of the 3D curve with its projected p-curves, same-parameter fixed
  double tolProjected = 0;
  bool failed = false;  // the check ran into an exception or fault: it is made again in turn
  bool taken = false;   // a check in turn took it (each is taken once: its edges go to one edge)
  bool queued = false;  // its projection is a pool job (the job at the check's place)

  bool NeedsProjection() const { return tol > std::min(1., 2. * what.precision) || !sameRange; }

  void Weigh() {
    BRep_Builder builder;
    tool = EdgeOnCurve(what.curve, what.cf, what.cl);
    if (what.seam) {
      Handle(Geom2d_Curve) second = what.seamPcurve;
      if (second.IsNull()) second = Handle(Geom2d_Curve)::DownCast(what.pcurve->Copy());
      builder.UpdateEdge(tool, what.pcurve, second, what.surface, what.where, 0.);
    } else {
      builder.UpdateEdge(tool, what.pcurve, what.surface, what.where, 0.);
    }
    builder.Range(tool, what.surface, what.where, what.w1, what.w2);
    builder.SameRange(tool, Standard_False);
    if (what.unsetSameParameter) builder.SameParameter(tool, Standard_False);
    const Handle(ShapeFix_Edge) fix = new ShapeFix_Edge;
    fix->FixSameParameter(tool);
    tol = BRep_Tool::Tolerance(tool);
    sameRange = BRep_Tool::SameRange(tool);
    sameParameter = BRep_Tool::SameParameter(tool);
  }

  void Project(const Handle(ShapeAnalysis_Surface)& analysis) {
    projected = EdgeOnCurve(what.curve, what.cf, what.cl);
    const Handle(ShapeFix_Edge) fix = new ShapeFix_Edge;
    fix->FixAddPCurve(projected, what.surface, what.where, what.seam, analysis, what.precision);
    fix->FixSameParameter(projected);
    tolProjected = BRep_Tool::Tolerance(projected);
    projectedMade = true;
  }
};

// Whether checks of p-curves on this surface are worth running ahead: a projection onto a B-surface
// is long, onto any other surface short.
bool ChecksAheadOn(const Handle(Geom_Surface)& s) {
  return s->IsKind(STANDARD_TYPE(Geom_BSplineSurface)) || s->IsKind(STANDARD_TYPE(Geom_BezierSurface));
}

}  // namespace

int SetStepCheckThreads(int threads) { return g_checkThreads.exchange(std::clamp(threads, 1, 4)); }

namespace {

// The translator: one per file. Geometry is made once per curve entity (as OCCT's transfer binds it);
// vertices, edges and wires once per solid (as OCCT's topology tool maps them).
class Direct {
 public:
  Direct(const StepModel& model, double unitMetres, ops::OperationBudget& budget, const StepShapeProcessing* heal,
         double maxTolerance)
      : m_(model), targetMm_(unitMetres * 1000.0), budget_(budget), heal_(heal), maxTolerance_(maxTolerance) {}

  void Run(StepDirectShape& result) {
    CheckReferences();
    CheckTypes();
    FindUnits();
    CheckFarLengths();
    IndexSharings();
    // Roots: product definitions that no assembly uses as a component, in file order. All are found
    // (and the products' structure checked) before any is translated.
    std::vector<std::uint64_t> roots;
    bool anyDefinition = false;
    for (const Instance& in : m_.instances) {
      if (in.recordCount == 1 && m_.FirstRecord(in).type.substr(0, 23) == "PRODUCT_DEFINITION_WITH")
        Refuse("a product definition of type " + std::string(m_.FirstRecord(in).type));
      if (!IsSimple(in, "PRODUCT_DEFINITION")) continue;
      anyDefinition = true;
      bool component = false;
      for (std::uint32_t s : Sharing(in.id)) {
        const Instance& user = m_.instances[s];
        const Record* r = user.recordCount == 1 ? &m_.FirstRecord(user) : nullptr;
        if (r && IsUsage(r->type) && RefAt(*r, 4) == in.id) component = true;
        if (!r && (m_.RecordOf(user, "PRODUCT_DEFINITION_RELATIONSHIP") ||
                   m_.RecordOf(user, "PRODUCT_DEFINITION_USAGE")))
          Refuse("a complex product relationship " + Label(user.id));
      }
      if (!component) roots.push_back(in.id);
    }
    if (!anyDefinition) Refuse("no product definition");
    std::vector<TopoDS_Shape> shapes;
    for (std::uint64_t root : roots) {
      const TopoDS_Shape s = Product(root);
      if (!s.IsNull()) shapes.push_back(s);
    }
    if (shapes.size() == 1) {
      result.shape = shapes.front();
    } else if (shapes.size() > 1) {
      TopoDS_Compound c;
      builder_.MakeCompound(c);
      for (const TopoDS_Shape& s : shapes) builder_.Add(c, s);
      result.shape = c;
    }
    result.names = std::move(names_);
    result.preparedChecks = preparedTaken_;
  }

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
  std::vector<int> Integers(const Value& v) const {
    const Value& list = AsList(v);
    std::vector<int> out;
    out.reserve(list.count);
    for (std::uint32_t i = 0; i < list.count; ++i) {
      const Value& x = Member(list, i);
      if (x.kind != Value::Kind::Integer || x.integer < 0 || x.integer > 1000) Refuse("a multiplicity out of range");
      out.push_back(static_cast<int>(x.integer));
    }
    return out;
  }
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
  void CheckTypes() const {
    auto refuseIf = [&](bool bad, const char* what, std::uint64_t id) {
      if (bad) Refuse(std::string(what) + " of type " + std::string(TypeOf(id)));
    };
    for (const Instance& in : m_.instances) {
      if (in.recordCount != 1) continue;
      const Record& r = m_.FirstRecord(in);
      const std::string_view t = r.type;
      if (t == "SHAPE_REPRESENTATION" || t == "ADVANCED_BREP_SHAPE_REPRESENTATION" ||
          t == "MANIFOLD_SURFACE_SHAPE_REPRESENTATION" || t == "GEOMETRICALLY_BOUNDED_WIREFRAME_SHAPE_REPRESENTATION" ||
          t == "GEOMETRICALLY_BOUNDED_SURFACE_SHAPE_REPRESENTATION") {
        for (std::uint64_t item : RefList(P(r, 1))) {
          const std::string_view it = TypeOf(item);
          refuseIf(it != "AXIS2_PLACEMENT_3D" && it != "CARTESIAN_POINT" && it != "DIRECTION" &&
                       it != "GEOMETRIC_CURVE_SET" && it != "GEOMETRIC_SET" && it != "MANIFOLD_SOLID_BREP",
                   "a representation item", item);
        }
      } else if (t == "MANIFOLD_SOLID_BREP") {
        refuseIf(TypeOf(AsRef(P(r, 1))) != "CLOSED_SHELL", "a shell", AsRef(P(r, 1)));
      } else if (t == "CLOSED_SHELL") {
        for (std::uint64_t f : RefList(P(r, 1)))
          refuseIf(TypeOf(f) != "ADVANCED_FACE" && TypeOf(f) != "FACE_SURFACE", "a face", f);
      } else if (t == "ADVANCED_FACE" || t == "FACE_SURFACE") {
        const std::uint64_t surface = AsRef(P(r, 2));
        const std::string_view st = TypeOf(surface);
        refuseIf(st != "PLANE" && st != "CYLINDRICAL_SURFACE" && st != "CONICAL_SURFACE" && st != "SPHERICAL_SURFACE" &&
                     st != "TOROIDAL_SURFACE" && !IsBSplineSurface(surface),
                 "a surface", surface);
        for (std::uint64_t b : RefList(P(r, 1)))
          refuseIf(TypeOf(b) != "FACE_OUTER_BOUND" && TypeOf(b) != "FACE_BOUND", "a face bound", b);
      } else if (t == "FACE_OUTER_BOUND" || t == "FACE_BOUND") {
        const std::uint64_t loop = AsRef(P(r, 1));
        refuseIf(TypeOf(loop) != "EDGE_LOOP" && TypeOf(loop) != "VERTEX_LOOP", "a loop", loop);
      } else if (t == "ORIENTED_EDGE") {
        refuseIf(TypeOf(AsRef(P(r, 3))) != "EDGE_CURVE", "an oriented edge's edge", AsRef(P(r, 3)));
      } else if (t == "EDGE_CURVE") {
        const std::uint64_t g = AsRef(P(r, 3));
        if (TypeOf(g) == "PCURVE") Refuse("an edge given by a p-curve alone");
        refuseIf(!IsSurfaceCurve(TypeOf(g)) && !IsCurve(g), "a curve", g);
      } else if (IsSurfaceCurve(t)) {
        refuseIf(!IsCurve(AsRef(P(r, 1))), "a curve", AsRef(P(r, 1)));
      } else if (t == "TRIMMED_CURVE") {
        refuseIf(!IsTrimmedBasis(AsRef(P(r, 1))), "a trimmed curve on a curve", AsRef(P(r, 1)));
      } else if (t == "GEOMETRIC_CURVE_SET" || t == "GEOMETRIC_SET") {
        for (std::uint64_t e : RefList(P(r, 1))) {
          const std::string_view et = TypeOf(e);
          refuseIf(et != "CARTESIAN_POINT" && et != "AXIS2_PLACEMENT_3D" && et != "COMPOSITE_CURVE" &&
                       (et == "LINE" || !IsCurve(e)),
                   "an element of a geometric set", e);
        }
      } else if (t == "COMPOSITE_CURVE_SEGMENT") {
        const std::uint64_t parent = AsRef(P(r, 2));
        const std::string_view pt = TypeOf(parent);
        // Lines would make segments without ends.
        refuseIf(pt == "LINE" || (pt != "COMPOSITE_CURVE" && !IsSurfaceCurve(pt) && !IsCurve(parent)),
                 "a segment of a composite curve on a curve", parent);
      }
    }
  }

  // Who refers to whom: for each instance, the instances whose parameters name it, in file order.
  void IndexSharings() {
    const std::uint32_t n = static_cast<std::uint32_t>(m_.instances.size());
    // The sharings as (shared, sharing) pairs, each once, in the order of the sharing instances; the
    // instance that last shared each one tells a repeat. Counted by shared instance, and laid out in
    // that order, the sharings of each come in the order of the sharing instances.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    std::vector<std::uint32_t> lastSharing(n, n);
    std::vector<std::uint32_t> stack;
    for (std::uint32_t i = 0; i < n; ++i) {
      const Instance& in = m_.instances[i];
      // The references of the instance's parameters, lists and typed values included.
      for (std::uint32_t r = 0; r < in.recordCount; ++r) {
        const Record& rec = m_.records[in.firstRecord + r];
        for (std::uint32_t k = 0; k < rec.count; ++k) stack.push_back(rec.first + k);
      }
      while (!stack.empty()) {
        const Value& v = m_.values[stack.back()];
        stack.pop_back();
        if (v.kind == Value::Kind::Ref) {
          const std::uint32_t p = Position(v.ref);
          if (p != kNoPosition && lastSharing[p] != i) {
            lastSharing[p] = i;
            pairs.emplace_back(p, i);
          }
        } else if (v.kind == Value::Kind::List || v.kind == Value::Kind::Typed) {
          for (std::uint32_t k = 0; k < v.count; ++k) stack.push_back(v.first + k);
        }
      }
    }
    sharingStart_.assign(n + 1, 0);
    for (const auto& [shared, sharing] : pairs) ++sharingStart_[shared + 1];
    for (std::size_t k = 1; k < sharingStart_.size(); ++k) sharingStart_[k] += sharingStart_[k - 1];
    sharings_.resize(pairs.size());
    std::vector<std::uint32_t> next(sharingStart_.begin(), sharingStart_.end() - 1);
    for (const auto& [shared, sharing] : pairs) sharings_[next[shared]++] = sharing;
  }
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

  static double SiPrefix(const Value& v) {
    if (v.kind == Value::Kind::Unset) return 1.0;
    if (v.kind != Value::Kind::Enum) Refuse("a unit prefix that is not an enumeration");
    static const std::pair<std::string_view, double> kPrefixes[] = {
        {"EXA", 1e18},  {"PETA", 1e15}, {"TERA", 1e12},  {"GIGA", 1e9},   {"MEGA", 1e6},   {"KILO", 1e3},
        {"HECTO", 1e2}, {"DECA", 1e1},  {"DECI", 1e-1},  {"CENTI", 1e-2}, {"MILLI", 1e-3}, {"MICRO", 1e-6},
        {"NANO", 1e-9}, {"PICO", 1e-12}, {"FEMTO", 1e-15}, {"ATTO", 1e-18}};
    for (const auto& [name, factor] : kPrefixes)
      if (v.text == name) return factor;
    Refuse("an unknown unit prefix");
  }
  // Millimetres per unit (a length unit) or radians per unit (a plane-angle unit).
  double UnitFactor(std::uint64_t id, std::string_view kind, int depth) const {
    if (depth > kMaxUnitDepth) Refuse("units defined too deep");
    const Instance& in = Inst(id);
    if (!m_.RecordOf(in, kind)) Refuse(Label(id) + " is not a " + std::string(kind));
    if (const Record* si = m_.RecordOf(in, "SI_UNIT")) {
      const double prefix = SiPrefix(P(*si, 0));
      const Value& name = P(*si, 1);
      if (kind == "LENGTH_UNIT" && name.kind == Value::Kind::Enum && name.text == "METRE") return prefix * 1000.0;
      if (kind == "PLANE_ANGLE_UNIT" && name.kind == Value::Kind::Enum && name.text == "RADIAN" && prefix == 1.0)
        return 1.0;
      Refuse("an SI unit this reader does not know");
    }
    if (const Record* cb = m_.RecordOf(in, "CONVERSION_BASED_UNIT")) {
      const Instance& measure = Inst(AsRef(P(*cb, 1)));
      if (measure.recordCount != 1) Refuse("a complex conversion factor");
      const Record& mr = m_.FirstRecord(measure);
      if (mr.type != "LENGTH_MEASURE_WITH_UNIT" && mr.type != "PLANE_ANGLE_MEASURE_WITH_UNIT" &&
          mr.type != "MEASURE_WITH_UNIT")
        Refuse("a conversion factor of type " + std::string(mr.type));
      const Value& value = P(mr, 0);
      if (value.kind != Value::Kind::Typed || value.count != 1) Refuse("a conversion factor without a measure");
      const double v = AsNumber(m_.values[value.first]);
      const double base = UnitFactor(AsRef(P(mr, 1)), kind, depth + 1);
      const double f = v * base;
      if (!(f > 0) || !std::isfinite(f)) Refuse("a conversion factor that is not positive");
      return f;
    }
    Refuse("a unit this reader does not know");
  }
  Units ContextUnits(const Instance& in) const {
    Units u;
    const Record* guac = m_.RecordOf(in, "GLOBAL_UNIT_ASSIGNED_CONTEXT");
    if (!guac) Refuse("a context without units");
    for (std::uint64_t id : RefList(P(*guac, 0))) {
      const Instance& unit = Inst(id);
      if (m_.RecordOf(unit, "LENGTH_UNIT")) {
        if (u.lengthMm != 0) Refuse("a context with two length units");
        u.lengthMm = UnitFactor(id, "LENGTH_UNIT", 0);
      } else if (m_.RecordOf(unit, "PLANE_ANGLE_UNIT")) {
        u.angle = UnitFactor(id, "PLANE_ANGLE_UNIT", 0);
      }
    }
    if (u.lengthMm == 0) Refuse("a context without a length unit");
    if (const Record* gua = m_.RecordOf(in, "GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT")) {
      for (std::uint64_t id : RefList(P(*gua, 0))) {
        const Record& r = Simple(id, "UNCERTAINTY_MEASURE_WITH_UNIT");
        const Value& value = P(r, 0);
        if (value.kind != Value::Kind::Typed || value.count != 1) Refuse("an uncertainty without a measure");
        const Instance& unit = Inst(AsRef(P(r, 1)));
        if (!m_.RecordOf(unit, "LENGTH_UNIT")) continue;
        if (UnitFactor(unit.id, "LENGTH_UNIT", 0) != u.lengthMm) Refuse("an uncertainty in another length unit");
        if (u.uncertainty < 0) u.uncertainty = AsNumber(m_.values[value.first]);
      }
    }
    return u;
  }
  // The units of every geometric representation context (each must be one this reader knows); the
  // largest length unit sets the far limit.
  void FindUnits() {
    for (const Instance& in : m_.instances) {
      if (!m_.RecordOf(in, "GLOBAL_UNIT_ASSIGNED_CONTEXT")) continue;
      if (!m_.RecordOf(in, "GEOMETRIC_REPRESENTATION_CONTEXT")) continue;
      const Units u = ContextUnits(in);
      contexts_.emplace(in.id, u);
      largestMm_ = std::max(largestMm_, u.lengthMm);
    }
    if (contexts_.empty()) Refuse("no representation context with units");
  }
  // Makes the units of representation `rep`'s context the current ones (as OCCT's transfer does for
  // the items of each representation); returns the units that were current.
  struct Current {
    double length, angle, precision;
  };
  Current UseUnitsOf(std::uint64_t rep) {
    const Current old{length_, angle_, precision_};
    const Instance& in = Inst(rep);
    if (in.recordCount != 1) Refuse("a complex representation " + Label(rep));
    const std::uint64_t context = AsRef(P(m_.FirstRecord(in), 2));
    auto c = contexts_.find(context);
    if (c == contexts_.end()) Refuse("a representation whose context has no units");
    if (!(c->second.uncertainty > 0)) Refuse("a context without a length uncertainty");
    length_ = c->second.lengthMm / targetMm_;
    angle_ = c->second.angle;
    precision_ = c->second.uncertainty * length_;
    return old;
  }
  void Restore(const Current& c) {
    length_ = c.length;
    angle_ = c.angle;
    precision_ = c.precision;
  }

  // Points, radii and vector lengths beyond the far limit anywhere in the file.
  void CheckFarLengths() const {
    const double limit = kDirectFarMetres * 1000.0 / largestMm_;
    auto check = [&](double v, std::uint64_t id) {
      if (!(std::fabs(v) <= limit)) Refuse(Label(id) + " has a length far outside the size box");
    };
    for (const Instance& in : m_.instances) {
      for (std::uint32_t k = 0; k < in.recordCount; ++k) {
        const Record& r = m_.records[in.firstRecord + k];
        const bool simple = in.recordCount == 1;
        const std::uint32_t o = simple ? 1 : 0;  // a simple record starts with its name
        auto num = [&](std::uint32_t i) {
          const Value* v = m_.Param(r, i);
          if (v && v->IsNumber()) check(v->real, in.id);
        };
        if (r.type == "CARTESIAN_POINT") {
          if (const Value* c = m_.Param(r, o); c && c->kind == Value::Kind::List)
            for (std::uint32_t i = 0; i < c->count; ++i)
              if (m_.values[c->first + i].IsNumber()) check(m_.values[c->first + i].real, in.id);
        } else if (r.type == "CIRCLE" || r.type == "CYLINDRICAL_SURFACE" || r.type == "SPHERICAL_SURFACE" ||
                   r.type == "CONICAL_SURFACE") {
          num(o + 1);
        } else if (r.type == "ELLIPSE" || r.type == "TOROIDAL_SURFACE") {
          num(o + 1);
          num(o + 2);
        } else if (r.type == "VECTOR") {
          num(o + 1);
        }
      }
    }
  }

  // ---- Geometry ---------------------------------------------------------------------------------

  double Length(double v) const { return v * length_; }

  gp_Pnt Point(std::uint64_t id) const {
    const Record& r = Simple(id, "CARTESIAN_POINT");
    const std::vector<double> c = Numbers(P(r, 1));
    if (c.size() != 3) Refuse(Label(id) + " is not a point in space");
    return gp_Pnt(Length(c[0]), Length(c[1]), Length(c[2]));
  }
  gp_Dir Direction(std::uint64_t id) const {
    const Record& r = Simple(id, "DIRECTION");
    const std::vector<double> c = Numbers(P(r, 1));
    if (c.size() != 3) Refuse(Label(id) + " is not a direction in space");
    const gp_XYZ xyz(c[0], c[1], c[2]);
    if (xyz.Modulus() <= gp::Resolution()) Refuse(Label(id) + " is a null direction");
    return gp_Dir(xyz);
  }
  gp_Ax2 Placement(std::uint64_t id) const {
    const Record& r = Simple(id, "AXIS2_PLACEMENT_3D");
    const gp_Pnt p = Point(AsRef(P(r, 1)));
    gp_Dir d(0, 0, 1);
    if (P(r, 2).kind != Value::Kind::Unset) d = Direction(AsRef(P(r, 2)));
    if (P(r, 3).kind != Value::Kind::Unset) {
      const gp_Dir x = Direction(AsRef(P(r, 3)));
      if (!d.IsParallel(x, Precision::Angular())) return gp_Ax2(p, d, x);
    }
    return gp_Ax2(p, d);
  }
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
  SplineParts Spline(std::uint64_t id, bool surface) const {
    const Instance& in = Inst(id);
    const std::string_view withKnots = surface ? "B_SPLINE_SURFACE_WITH_KNOTS" : "B_SPLINE_CURVE_WITH_KNOTS";
    SplineParts s;
    if (in.recordCount == 1) {
      const Record& r = m_.FirstRecord(in);
      if (r.type != withKnots) Refuse(Label(id) + " is " + std::string(r.type));
      s.spline = s.knots = &r;
      s.so = 1;
      s.ko = surface ? 8 : 6;
      return s;
    }
    static const std::string_view kSurfaceParts[] = {"BOUNDED_SURFACE", "B_SPLINE_SURFACE", "B_SPLINE_SURFACE_WITH_KNOTS",
                                                     "GEOMETRIC_REPRESENTATION_ITEM", "RATIONAL_B_SPLINE_SURFACE",
                                                     "REPRESENTATION_ITEM", "SURFACE"};
    static const std::string_view kCurveParts[] = {"BOUNDED_CURVE", "B_SPLINE_CURVE", "B_SPLINE_CURVE_WITH_KNOTS", "CURVE",
                                                   "GEOMETRIC_REPRESENTATION_ITEM", "RATIONAL_B_SPLINE_CURVE",
                                                   "REPRESENTATION_ITEM"};
    for (std::uint32_t k = 0; k < in.recordCount; ++k) {
      const std::string_view t = m_.records[in.firstRecord + k].type;
      const std::string_view* b = surface ? std::begin(kSurfaceParts) : std::begin(kCurveParts);
      const std::string_view* e = surface ? std::end(kSurfaceParts) : std::end(kCurveParts);
      const bool known = std::find(b, e, t) != e;
      if (!known) Refuse("a complex " + Label(id) + " with a part " + std::string(t));
    }
    s.spline = m_.RecordOf(in, surface ? "B_SPLINE_SURFACE" : "B_SPLINE_CURVE");
    s.knots = m_.RecordOf(in, withKnots);
    s.rational = m_.RecordOf(in, surface ? "RATIONAL_B_SPLINE_SURFACE" : "RATIONAL_B_SPLINE_CURVE");
    if (!s.spline || !s.knots) Refuse("a complex B-spline " + Label(id) + " without its knots");
    return s;
  }
  // Knots and multiplicities, checked as a clamped, non-periodic description of `poles` poles.
  void Knots(const Value& multsValue, const Value& knotsValue, int degree, int poles, TColStd_Array1OfReal& knots,
             TColStd_Array1OfInteger& mults) const {
    const std::vector<int> m = Integers(multsValue);
    const std::vector<double> k = Numbers(knotsValue);
    if (m.size() != k.size() || k.size() < 2) Refuse("knots and multiplicities that do not match");
    int sum = 0;
    for (std::size_t i = 0; i < m.size(); ++i) {
      const bool end = i == 0 || i + 1 == m.size();
      if (m[i] < 1 || m[i] > degree + (end ? 1 : 0)) Refuse("a knot multiplicity out of range");
      if (i > 0 && !(k[i] > k[i - 1])) Refuse("knots that do not increase");
      sum += m[i];
    }
    if (sum != poles + degree + 1) Refuse("knots that do not fit the poles");
    knots.Resize(1, static_cast<int>(k.size()), false);
    mults.Resize(1, static_cast<int>(m.size()), false);
    for (std::size_t i = 0; i < k.size(); ++i) {
      knots.SetValue(static_cast<int>(i) + 1, k[i]);
      mults.SetValue(static_cast<int>(i) + 1, m[i]);
    }
  }
  int Degree(const Value& v) const {
    if (v.kind != Value::Kind::Integer || v.integer < 1 || v.integer > Geom_BSplineSurface::MaxDegree())
      Refuse("a B-spline degree out of range");
    return static_cast<int>(v.integer);
  }

  Handle(Geom_Surface) BSplineSurface(std::uint64_t id) const {
    const SplineParts s = Spline(id, true);
    const int ud = Degree(P(*s.spline, s.so)), vd = Degree(P(*s.spline, s.so + 1));
    const Value& rows = AsList(P(*s.spline, s.so + 2));
    if (rows.count < 2) Refuse("a B-surface with too few poles");
    const int nu = static_cast<int>(rows.count);
    const int nv = static_cast<int>(AsList(Member(rows, 0)).count);
    if (nv < 2) Refuse("a B-surface with too few poles");
    TColgp_Array2OfPnt poles(1, nu, 1, nv);
    for (int i = 0; i < nu; ++i) {
      const std::vector<std::uint64_t> row = RefList(Member(rows, i));
      if (static_cast<int>(row.size()) != nv) Refuse("a B-surface with rows of different lengths");
      for (int j = 0; j < nv; ++j) poles.SetValue(i + 1, j + 1, Point(row[j]));
    }
    TColStd_Array1OfReal uk(1, 2), vk(1, 2);
    TColStd_Array1OfInteger um(1, 2), vm(1, 2);
    Knots(P(*s.knots, s.ko), P(*s.knots, s.ko + 2), ud, nu, uk, um);
    Knots(P(*s.knots, s.ko + 1), P(*s.knots, s.ko + 3), vd, nv, vk, vm);
    Handle(Geom_BSplineSurface) bs;
    if (s.rational) {
      const Value& wrows = AsList(P(*s.rational, 0));
      if (static_cast<int>(wrows.count) != nu) Refuse("weights that do not fit the poles");
      TColStd_Array2OfReal weights(1, nu, 1, nv);
      for (int i = 0; i < nu; ++i) {
        const std::vector<double> w = Numbers(Member(wrows, i));
        if (static_cast<int>(w.size()) != nv) Refuse("weights that do not fit the poles");
        for (int j = 0; j < nv; ++j) {
          if (!(w[j] > gp::Resolution())) Refuse("a weight that is not positive");
          weights.SetValue(i + 1, j + 1, w[j]);
        }
      }
      bs = new Geom_BSplineSurface(poles, weights, uk, vk, um, vm, ud, vd);
    } else {
      bs = new Geom_BSplineSurface(poles, uk, vk, um, vm, ud, vd);
    }
    // OCCT's transfer makes a B-surface periodic where it closes on itself.
    const Handle(Geom_Surface) periodic = ShapeAlgo::AlgoContainer()->ConvertToPeriodic(bs);
    return periodic.IsNull() ? Handle(Geom_Surface)(bs) : periodic;
  }

  Handle(Geom_Surface) Surface(std::uint64_t id) const {
    const Instance& in = Inst(id);
    if (in.recordCount != 1) return BSplineSurface(id);
    const Record& r = m_.FirstRecord(in);
    const std::string_view t = r.type;
    if (t == "B_SPLINE_SURFACE_WITH_KNOTS") return BSplineSurface(id);
    if (t == "PLANE") return new Geom_Plane(gp_Ax3(Placement(AsRef(P(r, 1)))));
    if (t == "CYLINDRICAL_SURFACE")
      return new Geom_CylindricalSurface(gp_Ax3(Placement(AsRef(P(r, 1)))), PositiveLength(P(r, 2), id));
    if (t == "CONICAL_SURFACE") {
      const gp_Ax3 ax(Placement(AsRef(P(r, 1))));
      const double radius = Length(AsNumber(P(r, 2)));
      const double angle = AsNumber(P(r, 3)) * angle_;
      if (radius < 0 || !(angle > -M_PI / 2 && angle < M_PI / 2)) Refuse(Label(id) + " is a cone out of range");
      return new Geom_ConicalSurface(ax, std::max(angle, Precision::Angular()), radius);
    }
    if (t == "SPHERICAL_SURFACE")
      return new Geom_SphericalSurface(gp_Ax3(Placement(AsRef(P(r, 1)))), PositiveLength(P(r, 2), id));
    if (t == "TOROIDAL_SURFACE") {
      const gp_Ax3 ax(Placement(AsRef(P(r, 1))));
      const double major = PositiveLength(P(r, 2), id), minor = PositiveLength(P(r, 3), id);
      return new Geom_ToroidalSurface(ax, major, minor);
    }
    Refuse("a surface of type " + std::string(t));
  }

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
                     double& t) const {
    const Value& list = AsList(selects);
    auto parameter = [&](const Value& v, double& out) {
      if (v.kind != Value::Kind::Typed || v.text != "PARAMETER_VALUE" || v.count != 1) return false;
      out = factor * AsNumber(m_.values[v.first]);
      return true;
    };
    auto point = [&](const Value& v, double& out) {
      if (v.kind != Value::Kind::Ref) return false;
      ShapeAnalysis_Curve sac;
      gp_Pnt proj;
      sac.Project(curve, Point(v.ref), Precision::Confusion(), proj, out);
      return true;
    };
    for (std::uint32_t i = 0; i < list.count; ++i) {
      const Value& v = Member(list, i);
      if (master == 2 && parameter(v, t)) return true;
      if (master == 1 && point(v, t)) return true;
    }
    for (std::uint32_t i = 0; i < list.count; ++i)
      if (parameter(Member(list, i), t)) return true;
    for (std::uint32_t i = 0; i < list.count; ++i)
      if (point(Member(list, i), t)) return true;
    return false;
  }
  Handle(Geom_Curve) TrimmedCurve(const Record& r) {
    const std::uint64_t basisId = AsRef(P(r, 1));
    const std::string_view bt = TypeOf(basisId);
    if (!IsTrimmedBasis(basisId)) Refuse("a trimmed curve on a curve of type " + std::string(bt));
    const Handle(Geom_Curve) basis = Curve(basisId);
    const Value& trim1 = AsList(P(r, 2));
    const Value& trim2 = AsList(P(r, 3));
    const bool sense = AsBool(P(r, 4));
    const Value& mr = P(r, 5);
    int master = 0;
    if (mr.kind == Value::Kind::Enum && mr.text == "CARTESIAN") master = 1;
    if (mr.kind == Value::Kind::Enum && mr.text == "PARAMETER") master = 2;
    auto hasPoint = [&](const Value& list) {
      for (std::uint32_t i = 0; i < list.count; ++i)
        if (Member(list, i).kind == Value::Kind::Ref) return true;
      return false;
    };
    bool isPoint = false;
    if (master == 0 || (master == 2 && trim1.count > 1 && trim2.count > 1)) isPoint = hasPoint(trim1) && hasPoint(trim2);
    double factor = 1;
    const Record& b = m_.FirstRecord(Inst(basisId));
    if (bt == "LINE") {
      factor = AsNumber(P(Simple(AsRef(P(b, 2)), "VECTOR"), 2)) * length_;
    } else if (bt == "CIRCLE" || bt == "ELLIPSE") {
      factor = angle_;
      const Record& ax = Simple(AsRef(P(b, 1)), "AXIS2_PLACEMENT_3D");
      if (master != 1 && P(ax, 3).kind == Value::Kind::Unset) {
        if (isPoint) {
          master = 1;
        } else {
          return sense ? new Geom_TrimmedCurve(basis, 0., 2. * M_PI, true)
                       : new Geom_TrimmedCurve(basis, 2. * M_PI, 0., false);
        }
      }
    }
    double t1 = 0, t2 = 0;
    if (!TrimParameter(basis, trim1, master, factor, t1) || !TrimParameter(basis, trim2, master, factor, t2))
      Refuse("a trimmed curve without its trimming");
    const double cf = basis->FirstParameter(), cl = basis->LastParameter();
    if (!basis->IsPeriodic()) {
      t1 = std::clamp(t1, cf, cl);
      t2 = std::clamp(t2, cf, cl);
    }
    if (std::fabs(t1 - t2) < Precision::PConfusion()) Refuse("a trimmed curve of no length");
    return sense ? new Geom_TrimmedCurve(basis, t1, t2, true) : new Geom_TrimmedCurve(basis, t2, t1, false);
  }

  // The 3D curve of an edge, made once per curve entity.
  Handle(Geom_Curve) Curve(std::uint64_t id) {
    if (auto c = curves_.find(id); c != curves_.end()) return c->second;
    // A trimmed curve names its basis: a file whose curves name each other round is not handled.
    if (!depth_.insert(id).second) Refuse("curves that refer to themselves");
    Handle(Geom_Curve) curve;
    const Instance& in = Inst(id);
    if (in.recordCount != 1) {
      curve = BSplineCurve(id);
    } else {
      const Record& r = m_.FirstRecord(in);
      const std::string_view t = r.type;
      if (t == "LINE") {
        const gp_Pnt p = Point(AsRef(P(r, 1)));
        const Record& v = Simple(AsRef(P(r, 2)), "VECTOR");
        // The direction as OCCT's transfer makes it: of the vector scaled to length units.
        const gp_XYZ d = Direction(AsRef(P(v, 1))).XYZ() * AsNumber(P(v, 2)) * length_;
        if (d.SquareModulus() < Precision::Confusion() * Precision::Confusion()) Refuse(Label(id) + " is a line without a direction");
        curve = new Geom_Line(p, gp_Dir(d));
      } else if (t == "CIRCLE") {
        curve = new Geom_Circle(Placement(AsRef(P(r, 1))), PositiveLength(P(r, 2), id));
      } else if (t == "ELLIPSE") {
        const double a = PositiveLength(P(r, 2), id), b = PositiveLength(P(r, 3), id);
        if (a < b) Refuse(Label(id) + " is an ellipse with its axes swapped");
        curve = new Geom_Ellipse(Placement(AsRef(P(r, 1))), a, b);
      } else if (t == "B_SPLINE_CURVE_WITH_KNOTS") {
        curve = BSplineCurve(id);
      } else if (t == "TRIMMED_CURVE") {
        curve = TrimmedCurve(r);
      } else {
        Refuse("a curve of type " + std::string(t));
      }
    }
    depth_.erase(id);
    curves_.emplace(id, curve);
    return curve;
  }

  // ---- Topology ---------------------------------------------------------------------------------

  // The vertex bound to a VERTEX_POINT, made on first use in a solid.
  TopoDS_Vertex Vertex(std::uint64_t id) {
    if (auto v = vertices_.find(id); v != vertices_.end()) return v->second;
    const Record& r = Simple(id, "VERTEX_POINT");
    TopoDS_Vertex v;
    builder_.MakeVertex(v, Point(AsRef(P(r, 1))), Precision::Confusion());
    vertices_.emplace(id, v);
    return v;
  }
  gp_Pnt VertexPoint(std::uint64_t id) const { return Point(AsRef(P(Simple(id, "VERTEX_POINT"), 1))); }

  struct EdgeCurve {
    std::uint64_t start = 0, end = 0, geometry = 0;
    bool sameSense = true;
  };
  EdgeCurve EdgeOf(std::uint64_t id) const {
    const Record& r = Simple(id, "EDGE_CURVE");
    EdgeCurve e;
    e.start = AsRef(P(r, 1));
    e.end = AsRef(P(r, 2));
    e.geometry = AsRef(P(r, 3));
    e.sameSense = AsBool(P(r, 4));
    return e;
  }
  // The 3D curve entity of an edge's geometry; surface curves carry theirs first.
  std::uint64_t Curve3d(std::uint64_t geometry) const {
    const Instance& in = Inst(geometry);
    if (in.recordCount != 1) return geometry;
    const Record& r = m_.FirstRecord(in);
    if (r.type == "PCURVE") Refuse("an edge given by a p-curve alone");
    if (!IsSurfaceCurve(r.type)) return geometry;
    return AsRef(P(r, 1));
  }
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
  Handle(Geom2d_Curve) Curve2d(std::uint64_t id) const {
    const Instance& in = Inst(id);
    const std::string_view t = in.recordCount == 1 ? m_.FirstRecord(in).type : std::string_view();
    if (t == "LINE") {
      const Record& r = m_.FirstRecord(in);
      const Record& v = Simple(AsRef(P(r, 2)), "VECTOR");
      const gp_Vec2d d(Direction2d(AsRef(P(v, 1))).XY() * AsNumber(P(v, 2)));
      if (d.SquareMagnitude() <= gp::Resolution() * gp::Resolution()) Refuse(Label(id) + " is a line without a direction");
      return new Geom2d_Line(Point2d(AsRef(P(r, 1))), gp_Dir2d(d));
    }
    if (t == "CIRCLE") {
      const Record& r = m_.FirstRecord(in);
      const Record& ax = Simple(AsRef(P(r, 1)), "AXIS2_PLACEMENT_2D");
      gp_Dir2d x(1, 0);
      if (P(ax, 2).kind != Value::Kind::Unset) x = Direction2d(AsRef(P(ax, 2)));
      const double radius = AsNumber(P(r, 2));
      if (!(radius > 0)) Refuse(Label(id) + " has a radius that is not positive");
      return new Geom2d_Circle(gp_Ax2d(Point2d(AsRef(P(ax, 1))), x), radius);
    }
    if (t == "B_SPLINE_CURVE_WITH_KNOTS" || in.recordCount > 1)
      return BSplineCurveOf<Geom2d_BSplineCurve, TColgp_Array1OfPnt2d>(id, [this](std::uint64_t p) { return Point2d(p); });
    Refuse("a p-curve of type " + std::string(TypeOf(id)));
  }
  // The p-curve of a PCURVE entity in the parameters of `surface`: the file gives angles in its
  // plane-angle unit and lengths in its length unit; circles become B-curves (OCCT's rules).
  Handle(Geom2d_Curve) PCurve(std::uint64_t id, const Handle(Geom_Surface)& surface) const {
    const Record& pc = Simple(id, "PCURVE");
    const Record& dr = Simple(AsRef(P(pc, 2)), "DEFINITIONAL_REPRESENTATION");
    const std::vector<std::uint64_t> items = RefList(P(dr, 1));
    if (items.empty()) Refuse("a p-curve without a curve");
    Handle(Geom2d_Curve) c = Curve2d(items.front());
    double uf = 1, vf = 1;
    if (surface->IsKind(STANDARD_TYPE(Geom_SphericalSurface)) || surface->IsKind(STANDARD_TYPE(Geom_ToroidalSurface))) {
      uf = vf = angle_;
    } else if (surface->IsKind(STANDARD_TYPE(Geom_CylindricalSurface))) {
      uf = angle_;
      vf = length_;
    } else if (surface->IsKind(STANDARD_TYPE(Geom_ConicalSurface))) {
      uf = angle_;
      vf = length_ / std::cos(Handle(Geom_ConicalSurface)::DownCast(surface)->SemiAngle());
    } else if (surface->IsKind(STANDARD_TYPE(Geom_Plane))) {
      Refuse("a p-curve on a plane");
    } else {
      return c;
    }
    if (c->IsKind(STANDARD_TYPE(Geom2d_Circle))) c = Geom2dConvert::CurveToBSplineCurve(c);
    gp_GTrsf2d tu, tv;
    tu.SetAffinity(gp::OY2d(), uf);
    tv.SetAffinity(gp::OX2d(), vf);
    if (const Handle(Geom2d_Line) line = Handle(Geom2d_Line)::DownCast(c)) {
      const gp_Pnt2d loc = line->Location();
      const gp_Dir2d dir = line->Direction();
      line->SetLocation(gp_Pnt2d(loc.X() * uf, loc.Y() * vf));
      line->SetDirection(gp_Dir2d(dir.X() * uf, dir.Y() * vf));
    } else if (const Handle(Geom2d_BSplineCurve) bs = Handle(Geom2d_BSplineCurve)::DownCast(c)) {
      for (int i = 1; i <= bs->NbPoles(); ++i) {
        gp_XY xy = bs->Pole(i).XY();
        tu.Transforms(xy);
        tv.Transforms(xy);
        bs->SetPole(i, gp_Pnt2d(xy));
      }
    }
    return c;
  }

  // The p-curves an edge's surface curve gives on the face of `surfaceId` (the last of several), or
  // its two when it is a seam of the face: OCCT's rules for edges whose curve carries p-curves. False
  // when the edge has none there, and the loop's ranges are then left to the healing.
  bool AddPCurves(const TopoDS_Edge& e, std::uint64_t geometry, std::uint64_t surfaceId,
                  const Handle(Geom_Surface)& surface, bool plane, const TopoDS_Face& f, bool forwardWire,
                  bool sameSense, int uses) {
    const Instance& gi = Inst(geometry);
    if (gi.recordCount != 1 || !IsSurfaceCurve(m_.FirstRecord(gi).type)) return false;
    const Record& sc = m_.FirstRecord(gi);
    const std::vector<std::uint64_t> assoc = RefList(P(sc, 2));
    auto onSurface = [&](std::uint64_t g) {
      const Instance& a = Inst(g);
      return IsSimple(a, "PCURVE") && RefAt(m_.FirstRecord(a), 1) == surfaceId;
    };
    std::uint64_t last = 0;
    for (std::uint64_t g : assoc)
      if (onSurface(g)) last = g;
    const bool two = assoc.size() == 2 && onSurface(assoc[0]) && onSurface(assoc[1]);
    if (two && uses < 2) Refuse("an edge like a seam");
    const bool seam = m_.FirstRecord(gi).type == "SEAM_CURVE" || (two && uses == 2);
    if (seam) {
      if (plane) Refuse("a seam on a plane");
      auto pcurveAt = [&](std::size_t i) -> std::uint64_t {
        return i < assoc.size() && IsSimple(Inst(assoc[i]), "PCURVE") ? assoc[i] : 0;
      };
      const std::uint64_t p1 = pcurveAt(0), p2 = pcurveAt(1);
      if (!p1 || !p2) return false;
      const Handle(Geom2d_Curve) c1 = PCurve(p1, surface), c2 = PCurve(p2, surface);
      TopAbs_Orientation o = TopAbs::Compose(e.Orientation(), forwardWire ? TopAbs_FORWARD : TopAbs_REVERSED);
      o = TopAbs::Compose(o, sameSense ? TopAbs_FORWARD : TopAbs_REVERSED);
      int forward = ShapeAnalysis_Curve().SelectForwardSeam(c1, c2);
      if (forward == 0) Refuse("a seam whose p-curves do not tell their sides");
      if (o != TopAbs_FORWARD) forward = 3 - forward;
      if (forward == 1) builder_.UpdateEdge(e, c1, c2, f, 0.);
      else builder_.UpdateEdge(e, c2, c1, f, 0.);
      return true;
    }
    if (plane || !last) return false;
    builder_.UpdateEdge(e, PCurve(last, surface), f, 0.);
    return true;
  }

  // OCCT's check of the p-curves of a wire on a face that is not a plane: ranges of no length drop the
  // p-curve, ranges past a bounded p-curve are cut to it, reversed ranges on a periodic surface are
  // shifted by the period, and each p-curve is checked against its 3D curve.
  void CheckPCurves(const TopoDS_Wire& w, const TopoDS_Face& f) {
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(f);
    const Handle(ShapeExtend_WireData) data = new ShapeExtend_WireData(w);
    // The checks started here for this wire alone are finished however the checks below end.
    struct Finish {
      Direct& d;
      bool mine;
      ~Finish() {
        if (mine) d.FinishChecks();
      }
    } finish{*this, !ahead_ && !rehearsing_};
    if (finish.mine) PrepareChecks(*data, f);
    SeamProjections seams;
    for (int i = 1; i <= data->NbEdges(); ++i) {
      const TopoDS_Edge& e = data->Edge(i);
      Handle(Geom2d_Curve) pc;
      double w1 = 0, w2 = 0;
      if (!ShapeAnalysis_Edge().PCurve(e, f, pc, w1, w2, false)) continue;
      const double cf = pc->FirstParameter(), cl = pc->LastParameter();
      if (w1 == w2) {
        ShapeBuild_Edge().RemovePCurve(e, f);
        continue;
      }
      if (w1 < cf) {
        builder_.Range(e, f, cf, w2);
        w1 = cf;
      }
      if (w2 > cl) {
        builder_.Range(e, f, w1, cl);
        w2 = cf;
      }
      if (w1 > w2 && surface->IsUPeriodic()) {
        double u1, u2, v1, v2;
        surface->Bounds(u1, u2, v1, v2);
        ElCLib::AdjustPeriodic(u1, u2, std::min(std::fabs(w2 - w1) / 2, Precision::PConfusion()), w1, w2);
        builder_.Range(e, f, w1, w2);
      }
      CheckPCurve(e, f, data->IsSeam(i), seams);
    }
  }

  // Starts the checks of the wire's edges on `f` on the pool's threads, ahead of the wire's check in
  // turn, when `f` lies on a B-surface (where a check's projection is long) and more than one check is
  // due: for each edge the wire runs once so far, its p-curve and range as the check in turn will find
  // them (the ranges cut and shifted as CheckPCurves cuts and shifts them). An edge met again in the
  // wire (a seam) is left to the check in turn, since the check of its first use changes its
  // p-curves. The check in turn takes a prepared check only when what it works from is the same.
  void PrepareChecks(ShapeExtend_WireData& data, const TopoDS_Face& f) {
    const int threads = std::clamp(g_checkThreads.load(), 1, 4);
    if (threads < 2 || data.NbEdges() < 2) return;
    TopLoc_Location where;
    const Handle(Geom_Surface)& surface = BRep_Tool::Surface(f, where);
    if (!ChecksAheadOn(surface)) return;
    const Handle(Geom_Surface) located = BRep_Tool::Surface(f);
    const bool unset = Interface_Static::IVal("read.stdsameparameter.mode") != 0;
    std::unordered_set<const TopoDS_TShape*> met;
    std::vector<std::unique_ptr<PCurveCheck>> checks;
    ShapeAnalysis_Edge sae;
    for (int i = 1; i <= data.NbEdges(); ++i) {
      const TopoDS_Edge& e = data.Edge(i);
      if (!met.insert(e.TShape().get()).second) continue;
      Handle(Geom2d_Curve) pc;
      double w1 = 0, w2 = 0;
      if (!sae.PCurve(e, f, pc, w1, w2, false)) continue;
      const double cf = pc->FirstParameter(), cl = pc->LastParameter();
      if (w1 == w2) continue;
      double r1 = w1, r2 = w2;
      if (w1 < cf) {
        r1 = cf;
        w1 = cf;
      }
      if (w2 > cl) {
        r1 = w1;
        r2 = cl;
        w2 = cf;
      }
      if (w1 > w2 && located->IsUPeriodic()) {
        double u1, u2, v1, v2;
        located->Bounds(u1, u2, v1, v2);
        ElCLib::AdjustPeriodic(u1, u2, std::min(std::fabs(w2 - w1) / 2, Precision::PConfusion()), w1, w2);
        r1 = w1;
        r2 = w2;
      }
      Handle(Geom_Curve) c3d;
      double c1 = 0, c2 = 0;
      sae.Curve3d(e, c3d, c1, c2, Standard_False);
      if (c3d.IsNull() || !PCurveFits(e, pc, r1, r2, located, c3d, c1, c2)) continue;
      auto check = std::make_unique<PCurveCheck>();
      check->what = CheckInputs(e, f, data.IsSeam(i), pc, r1, r2, c3d, c1, c2, surface, where, unset);
      check->what.precision = precision_;
      checks.push_back(std::move(check));
    }
    // The measures are short and made here; only the projections they call for go to the threads,
    // when there are two or more. The checks in turn take the measures either way.
    int projections = 0;
    for (auto& c : checks) {
      Weigh(*c);
      if (!c->failed && c->NeedsProjection()) ++projections;
    }
    for (auto& c : checks) StartCheck(std::move(c), projections >= 2);
  }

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
  void StartCheck(std::unique_ptr<PCurveCheck> check, bool project = true, bool weigh = false) {
    if (!weigh && (check->failed || !check->NeedsProjection() || !project)) {
      checkIndex_.emplace(check->what.curve.get(), checks_.size());
      checks_.push_back(std::move(check));
      return;
    }
    const int threads = std::clamp(g_checkThreads.load(), 1, 4);
    if (!pool_) {
      pool_ = std::make_unique<JobPool>(threads - 1);
      analyses_ = std::make_shared<std::vector<SurfaceAnalysisCache>>(threads);
    }
    if (checks_.empty() || checks_.back()->what.surface != check->what.surface) bridge::ComputeKept(check->what.surface);
    bridge::ComputeKept(check->what.curve);
    bridge::ComputeKept(check->what.pcurve);
    if (!check->what.seamPcurve.IsNull()) bridge::ComputeKept(check->what.seamPcurve);
    PCurveCheck* c = check.get();
    c->queued = true;
    jobOf_.emplace(c, pool_->Add([c, weigh, analyses = analyses_](int thread) {
      std::string fault;
      try {
        const bool ran = RunWithFaultGuard(
            [&] {
              if (weigh) c->Weigh();
              if (!weigh || c->NeedsProjection()) c->Project((*analyses)[thread].For(c->what.surface, c->what.where));
            },
            fault);
        if (!ran) c->failed = true;
      } catch (...) {
        c->failed = true;
      }
    }));
    checkIndex_.emplace(c->what.curve.get(), checks_.size());
    checks_.push_back(std::move(check));
  }

  // The check started from `what`, waited for, or null when there is none (or it failed).
  PCurveCheck* Prepared(const PCurveCheck::What& what) {
    const auto range = checkIndex_.equal_range(what.curve.get());
    for (auto it = range.first; it != range.second; ++it) {
      PCurveCheck& c = *checks_[it->second];
      if (c.taken || !c.what.Matches(what)) continue;
      c.taken = true;
      if (c.queued) pool_->Wait(jobOf_.at(&c));
      if (c.failed) return nullptr;
      if (c.queued) ++preparedTaken_;
      return &c;
    }
    return nullptr;
  }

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
                                       bool unsetSameParameter) {
    PCurveCheck::What what;
      what.pcurve = pc;
    what.w1 = w1;
    what.w2 = w2;
    what.seam = seam;
    if (seam) {
      double f1 = 0, l1 = 0;
      if (!ShapeAnalysis_Edge().PCurve(TopoDS::Edge(e.Reversed()), f, what.seamPcurve, f1, l1, Standard_False) ||
          what.seamPcurve == pc)
        what.seamPcurve.Nullify();
    }
    what.curve = c3d;
    what.cf = cf;
    what.cl = cl;
    what.surface = surface;
    what.where = where;
    what.unsetSameParameter = unsetSameParameter;
    return what;
  }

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
                  const Handle(Geom_Surface)& surface, const Handle(Geom_Curve)& c3d, double cf, double cl) const {
    double uf = 0, ul = 0, vf = 0, vl = 0;
    surface->Bounds(uf, ul, vf, vl);
    const gp_Pnt2d uv1 = pc->Value(w1), uv2 = pc->Value(w2);
    const double du = std::fabs(uv1.X() - uv2.X()), dv = std::fabs(uv1.Y() - uv2.Y());
    if (du / 8. > (ul / 6. - uf / 6.) || dv / 8. > (vl / 6. - vf / 6.)) return false;
    const gp_Pnt p1 = surface->Value(uv1.X(), uv1.Y()), p2 = surface->Value(uv2.X(), uv2.Y());
    const gp_Pnt pv1 = c3d.IsNull() ? BRep_Tool::Pnt(TopExp::FirstVertex(e)) : c3d->Value(cf);
    const gp_Pnt pv2 = c3d.IsNull() ? BRep_Tool::Pnt(TopExp::LastVertex(e)) : c3d->Value(cl);
    return pv1.Distance(p1) <= precision_ && pv2.Distance(p2) <= precision_;
  }

  // OCCT's transfer check of an edge's p-curve on a face that is not a plane: a p-curve that does not
  // fit is dropped; otherwise the deviation of the p-curve from the 3D curve is measured by the
  // same-parameter fix, and where it is not small the edge's curve is projected onto the surface
  // afresh and the better of the two is kept, with its tolerance. The projection runs on the face's
  // shared surface analysis (its points come out as a projection on a fresh analysis gives them).
  // The measure and projection are taken from a check prepared for the same p-curve, range and curve
  // where there is one.
  void CheckPCurve(const TopoDS_Edge& e, const TopoDS_Face& f, bool seam, SeamProjections& seams) {
    ShapeAnalysis_Edge sae;
    Handle(Geom2d_Curve) pc;
    double w1 = 0, w2 = 0;
    if (!sae.PCurve(e, f, pc, w1, w2, Standard_False)) return;
    TopLoc_Location where;
    const Handle(Geom_Surface)& surface = BRep_Tool::Surface(f, where);
    Handle(Geom_Curve) c3d;
    double cf = 0, cl = 0;
    sae.Curve3d(e, c3d, cf, cl, Standard_False);
    if (!PCurveFits(e, pc, w1, w2, BRep_Tool::Surface(f), c3d, cf, cl)) {
      ShapeBuild_Edge().RemovePCurve(e, f);
      return;
    }
    if (c3d.IsNull()) return;
    const TopoDS_Vertex v1 = TopExp::FirstVertex(e), v2 = TopExp::LastVertex(e);
    PCurveCheck own;
    own.what = CheckInputs(e, f, seam, pc, w1, w2, c3d, cf, cl, surface, where,
                           Interface_Static::IVal("read.stdsameparameter.mode") != 0);
    own.what.precision = precision_;
    if (rehearsing_) {
      // The rehearsal starts the check and leaves the edge as it is; a seam's second use is left to
      // the translation, since the check of its first use changes its p-curves there.
      if (!ChecksAheadOn(surface)) return;
      if (seam) {
        if (std::any_of(seams.begin(), seams.end(), [&](const SeamProjection& p) { return p.edge == e.TShape().get(); }))
          return;
        seams.push_back({e.TShape().get(), TopoDS_Edge(), 0});
      }
      auto check = std::make_unique<PCurveCheck>();
      check->what = own.what;
      ++rehearsedChecks_;
      if (weighAhead_) {
        StartCheck(std::move(check), true, true);
        return;
      }
      Weigh(*check);
      if (!check->failed && check->NeedsProjection()) ++rehearsedProjections_;
      StartCheck(std::move(check));
      if (rehearsedChecks_ == kSampledChecks && 4 * rehearsedProjections_ < rehearsedChecks_) throw RehearsalStopped{};
      return;
    }
    PCurveCheck* check = checks_.empty() ? nullptr : Prepared(own.what);
    if (!check) {
      own.Weigh();
      check = &own;
    }
    TopoDS_Edge tool = check->tool;
    double tol = check->tol;
    bool sameRange = check->sameRange, sameParameter = check->sameParameter;
    if (check->NeedsProjection()) {
      TopoDS_Edge projected;
      double tolProjected = 0;
      const auto known = std::find_if(seams.begin(), seams.end(),
                                      [&](const SeamProjection& p) { return seam && p.edge == e.TShape().get(); });
      if (known != seams.end()) {
        projected = known->projected;
        tolProjected = known->tolerance;
      } else {
        if (!check->projectedMade) check->Project(SurfaceAnalysis(f));
        projected = check->projected;
        tolProjected = check->tolProjected;
        if (seam) seams.push_back({e.TShape().get(), projected, tolProjected});
      }
      if (tolProjected < tol || !sameRange) {
        sameRange = BRep_Tool::SameRange(projected);
        sameParameter = BRep_Tool::SameParameter(projected);
        tol = tolProjected;
        tool = projected;
      }
    }
    Handle(Geom2d_Curve) seamPc;
    sae.PCurve(tool, f, pc, w1, w2, Standard_False);
    if (seam) {
      double f1 = 0, l1 = 0;
      sae.PCurve(TopoDS::Edge(tool.Reversed()), f, seamPc, f1, l1, Standard_False);
      if (e.Orientation() == TopAbs_REVERSED) builder_.UpdateEdge(e, seamPc, pc, f, tol);
      else builder_.UpdateEdge(e, pc, seamPc, f, tol);
    } else {
      builder_.UpdateEdge(e, pc, f, tol);
    }
    builder_.UpdateVertex(v1, tol);
    builder_.UpdateVertex(v2, tol);
    builder_.Range(e, f, w1, w2);
    if (BRep_Tool::SameRange(e)) builder_.SameRange(e, sameRange);
    if (BRep_Tool::SameParameter(e)) builder_.SameParameter(e, sameParameter);
  }

  // The edge of an EDGE_CURVE, made once per solid, forward along its curve.
  TopoDS_Edge Edge(std::uint64_t id) {
    if (auto e = edges_.find(id); e != edges_.end()) return e->second;
    const EdgeCurve ec = EdgeOf(id);
    const Handle(Geom_Curve) c = Curve(Curve3d(ec.geometry));
    const std::uint64_t vs = ec.sameSense ? ec.start : ec.end, ve = ec.sameSense ? ec.end : ec.start;
    TopoDS_Vertex v1 = Vertex((vs)), v2;
    v1.Orientation(TopAbs_FORWARD);
    if (ve == vs) {
      v2 = v1;
    } else {
      v2 = Vertex((ve));
    }
    v2.Orientation(TopAbs_REVERSED);
    gp_Pnt p1 = BRep_Tool::Pnt(v1), p2 = BRep_Tool::Pnt(v2);
    if (v1.IsSame(v2)) {
      p1 = VertexPoint(vs);
      p2 = VertexPoint(ve);
    }
    ShapeAnalysis_Curve sac;
    gp_Pnt proj;
    double u1 = 0, u2 = 0;
    sac.Project(c, p1, precision_, proj, u1, false);
    sac.Project(c, p2, precision_, proj, u2, false);
    StepToTopoDS_GeometricTool::UpdateParam3d(c, u1, u2, precision_);
    GeomAdaptor_Curve adaptor(c);
    const double d1 = adaptor.Value(u1).Distance(BRep_Tool::Pnt(v1));
    const double d2 = adaptor.Value(u2).Distance(BRep_Tool::Pnt(v2));
    builder_.UpdateVertex(v1, 1.000001 * d1);
    builder_.UpdateVertex(v2, 1.000001 * d2);
    BRepLib_MakeEdge make(c, v1, v2, u1, u2);
    if (!make.IsDone()) Refuse("an edge OCCT's edge maker refuses " + Label(id));
    TopoDS_Edge e = make.Edge();
    builder_.Range(e, u1, u2);
    edges_.emplace(id, e);
    return e;
  }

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
                       const TopoDS_Face& f, bool forwardWire, bool sameSense) {
    if (auto w = wires_.find(id); w != wires_.end()) return w->second;
    const Record& r = Simple(id, "EDGE_LOOP");
    std::vector<OrientedEdge> list;
    for (std::uint64_t oe : RefList(P(r, 1))) list.push_back(Oriented(oe));
    if (list.empty()) Refuse("an empty edge loop");
    // Vertices at one point at the two ends of an edge are one vertex.
    for (const OrientedEdge& oe : list) {
      const EdgeCurve ec = EdgeOf(oe.edge);
      const std::uint64_t vs = ec.sameSense ? ec.start : ec.end, ve = ec.sameSense ? ec.end : ec.start;
      const bool boundStart = IsBound(vs), boundEnd = IsBound(ve);
      const TopoDS_Vertex v1 = Vertex((vs)), v2 = Vertex((ve));
      if (BRep_Tool::Pnt(v1).Distance(BRep_Tool::Pnt(v2)) <= Precision::Confusion()) {
        if (!boundEnd) BindVertex(ve, v1);
        else if (!boundStart) BindVertex(vs, v2);
        else BindVertex(ve, v1);
      }
    }
    // Consecutive edges meet at one vertex; where they do not but their vertices lie at one point,
    // the vertex of an edge not yet made becomes the other.
    for (std::size_t j = 0; j < list.size(); ++j) {
      const OrientedEdge& a = list[j];
      const OrientedEdge& b = list[(j + 1) % list.size()];
      const EdgeCurve ea = EdgeOf(a.edge), eb = EdgeOf(b.edge);
      const std::uint64_t vs1 = a.orientation ? ea.end : ea.start, vs2 = b.orientation ? eb.start : eb.end;
      const std::uint64_t vs11 = a.orientation ? ea.start : ea.end, vs22 = b.orientation ? eb.end : eb.start;
      if (vs1 == vs2 || vs1 == vs22 || vs2 == vs11 || vs22 == vs11) continue;
      const TopoDS_Vertex v1 = Vertex((vs1)), v2 = Vertex((vs2));
      if (v1.IsSame(v2)) continue;
      if (BRep_Tool::Pnt(v1).Distance(BRep_Tool::Pnt(v2)) <= precision_) {
        if (!edges_.count(a.edge)) BindVertex(vs1, v2);
        else if (!edges_.count(b.edge)) BindVertex(vs2, v1);
      }
    }
    TopoDS_Wire w;
    builder_.MakeWire(w);
    bool allPCurves = true;
    for (const OrientedEdge& oe : list) {
      TopoDS_Edge e = Edge(oe.edge);
      const EdgeCurve ec = EdgeOf(oe.edge);
      e.Orientation(oe.orientation == ec.sameSense ? TopAbs_FORWARD : TopAbs_REVERSED);
      const int uses = static_cast<int>(std::count_if(list.begin(), list.end(),
                                                      [&](const OrientedEdge& o) { return o.edge == oe.edge; }));
      if (!AddPCurves(e, ec.geometry, surfaceId, surface, plane, f, forwardWire, sameSense, uses)) allPCurves = false;
      builder_.Add(w, e);
    }
    w.Closed(BRep_Tool::IsClosed(w));
    if (!plane) {
      // Every edge has its p-curve from the file: their ranges come from projecting the vertices.
      if (allPCurves)
        for (TopoDS_Iterator it(w); it.More(); it.Next()) {
          const TopoDS_Edge& e = TopoDS::Edge(it.Value());
          const Handle(ShapeFix_EdgeProjAux) projection = ShapeAlgo::AlgoContainer()->ToolContainer()->EdgeProjAux();
          projection->Init(f, e);
          projection->Compute(precision_);
          if (projection->IsFirstDone() && projection->IsLastDone()) {
            if (std::fabs(projection->FirstParam() - projection->LastParam()) < Precision::PConfusion()) continue;
            builder_.Range(e, f, projection->FirstParam(), projection->LastParam());
          } else {
            ShapeBuild_Edge().RemovePCurve(e, f);
          }
        }
      CheckPCurves(w, f);
    }
    wires_.emplace(id, w);
    return w;
  }

  TopoDS_Face Face(std::uint64_t id) {
    const Instance& in = Inst(id);
    if (!IsSimple(in, "ADVANCED_FACE") && !IsSimple(in, "FACE_SURFACE"))
      Refuse("a face of type " + std::string(TypeOf(id)));
    const Record& r = m_.FirstRecord(in);
    const std::uint64_t surfaceId = AsRef(P(r, 2));
    Handle(Geom_Surface) surface;
    if (auto made = faceSurfaces_.find(id); made != faceSurfaces_.end() && !rehearsing_) {
      surface = made->second;
      faceSurfaces_.erase(made);
    } else {
      surface = Surface(surfaceId);
      if (rehearsing_ && ChecksAheadOn(surface)) faceSurfaces_[id] = surface;
    }
    const bool plane = surface->IsKind(STANDARD_TYPE(Geom_Plane));
    const bool sameSense = AsBool(P(r, 3));
    TopoDS_Face f;
    builder_.MakeFace(f, surface, Precision::Confusion());
    const std::vector<std::uint64_t> bounds = RefList(P(r, 1));
    for (std::uint64_t b : bounds) {
      const Instance& bi = Inst(b);
      if (!IsSimple(bi, "FACE_OUTER_BOUND") && !IsSimple(bi, "FACE_BOUND"))
        Refuse("a face bound of type " + std::string(TypeOf(b)));
      const Record& br = m_.FirstRecord(bi);
      const std::uint64_t loop = AsRef(P(br, 1));
      const bool forward = AsBool(P(br, 2));
      const std::string_view lt = TypeOf(loop);
      if (lt == "VERTEX_LOOP") {
        if (surface->IsKind(STANDARD_TYPE(Geom_SphericalSurface)) || surface->IsKind(STANDARD_TYPE(Geom_BSplineSurface))) {
          // The face is the whole surface.
          if (bounds.size() == 1) {
            BRepBuilderAPI_MakeFace natural(surface, precision_);
            for (TopoDS_Iterator it(natural.Face()); it.More(); it.Next()) builder_.Add(f, it.Value());
          }
          continue;
        }
        if (surface->IsKind(STANDARD_TYPE(Geom_ToroidalSurface)) || plane) continue;
        // A loop of one vertex: a degenerate edge at the vertex.
        const TopoDS_Vertex v = Vertex((AsRef(P(Simple(loop, "VERTEX_LOOP"), 1))));
        TopoDS_Edge e;
        builder_.MakeEdge(e);
        TopoDS_Vertex v1 = v, v2 = v;
        v1.Orientation(TopAbs_FORWARD);
        v2.Orientation(TopAbs_REVERSED);
        builder_.Add(e, v1);
        builder_.Add(e, v2);
        builder_.Degenerated(e, true);
        TopoDS_Wire w;
        builder_.MakeWire(w);
        w.Closed(true);
        builder_.Add(w, e);
        builder_.Add(f, w);
        continue;
      }
      if (lt != "EDGE_LOOP") Refuse("a loop of type " + std::string(lt));
      TopoDS_Wire w = EdgeLoop(loop, surfaceId, surface, plane, f, forward, sameSense);
      w.Orientation(forward == sameSense ? TopAbs_FORWARD : TopAbs_REVERSED);
      builder_.Add(f, w);
    }
    f.Orientation(sameSense ? TopAbs_FORWARD : TopAbs_REVERSED);
    if (const Value& name = P(r, 0); name.kind == Value::Kind::String && !name.text.empty())
      names_.emplace_back(f, std::string(name.text));
    return f;
  }

  TopoDS_Shell Shell(std::uint64_t id) {
    const Instance& in = Inst(id);
    if (!IsSimple(in, "CLOSED_SHELL")) Refuse("a shell of type " + std::string(TypeOf(id)));
    TopoDS_Shell sh;
    builder_.MakeShell(sh);
    for (std::uint64_t f : RefList(P(m_.FirstRecord(in), 1))) {
      if (budget_.Expired()) Refuse("the time limit");
      if (!faces_.insert(f).second) Refuse("a face used twice");
      builder_.Add(sh, Face(f));
    }
    return sh;
  }

  // Whether the translation of the closed shell `id` is worth rehearsing: more threads than one for
  // the checks of p-curves, and enough faces on B-surfaces for checks to run side by side. Where at
  // least half its faces lie on B-surfaces, the rehearsal also leaves each check's measure to the
  // check's job and goes on to the end (weighAhead_): the rehearsal then costs little more than the
  // measures it takes off the translation, and the few projections of a file whose p-curves mostly fit
  // run ahead too.
  bool WorthRehearsing(std::uint64_t id) {
    weighAhead_ = false;
    if (std::clamp(g_checkThreads.load(), 1, 4) < 2) return false;
    try {
      const Instance& in = Inst(id);
      if (!IsSimple(in, "CLOSED_SHELL")) return false;
      std::size_t curved = 0;
      const std::vector<std::uint64_t> faces = RefList(P(m_.FirstRecord(in), 1));
      for (std::uint64_t f : faces) {
        const Instance& fi = Inst(f);
        if (!IsSimple(fi, "ADVANCED_FACE") && !IsSimple(fi, "FACE_SURFACE")) return false;
        const std::uint64_t surface = RefAt(m_.FirstRecord(fi), 2);
        if (surface && IsBSplineSurface(surface)) ++curved;
      }
      weighAhead_ = 2 * curved >= faces.size();
      return curved >= static_cast<std::size_t>(kRehearsedFaces);
    } catch (const NotHandled&) {
      // Left to the translation, which says what it does not handle.
    }
    return false;
  }

  // A rehearsal of the translation of the closed shell `id`, which starts the checks of p-curves on
  // B-surfaces on the pool's threads as it meets them (the rehearsal leaves the edges unchecked and
  // goes on), so that the translation proper finds them made or under way: a check depends only on
  // what it works from, and the translation proper takes a check only where that is the same. What
  // the rehearsal made is dropped but the surfaces of the faces (the checks' p-curves lie on them) and
  // the checks; the shell's faces, the names, vertices, edges and wires are as before. A rehearsal
  // that stops (at anything the translation would refuse, a fault, or, measuring its checks itself,
  // where its first checks need few projections) only starts fewer checks.
  void Rehearse(std::uint64_t id) {
    rehearsedChecks_ = rehearsedProjections_ = 0;
    const std::unordered_set<std::uint64_t> faces = faces_;
    const std::size_t names = names_.size();
    rehearsing_ = true;
    std::string fault;
    try {
      RunWithFaultGuard(
          [&] {
            try {
              Shell(id);
            } catch (const NotHandled&) {
            } catch (const RehearsalStopped&) {
            }
          },
          fault);
    } catch (...) {
    }
    rehearsing_ = false;
    ahead_ = true;
    faces_ = faces;
    names_.resize(names);
  }

  TopoDS_Shape Solid(std::uint64_t id) {
    if (auto s = items_.find(id); s != items_.end()) return s->second;
    const Record& r = Simple(id, "MANIFOLD_SOLID_BREP");
    const std::size_t firstName = names_.size();
    vertices_.clear();
    edges_.clear();
    wires_.clear();
    // The checks started ahead are finished however the solid's translation ends.
    struct Finish {
      Direct& d;
      ~Finish() {
        d.FinishChecks();
        d.faceSurfaces_.clear();
      }
    } finish{*this};
    if (WorthRehearsing(AsRef(P(r, 1)))) {
      Rehearse(AsRef(P(r, 1)));
      vertices_.clear();
      edges_.clear();
      wires_.clear();
    }
    TopoDS_Shell sh = Shell(AsRef(P(r, 1)));
    FinishChecks();
    sh.Closed(true);
    TopoDS_Solid so;
    builder_.MakeSolid(so);
    builder_.Add(so, sh);
    const TopoDS_Shape healed = Heal(so, firstName);
    items_.emplace(id, healed);
    return healed;
  }

  // The shape processing OCCT's transfer applies to each translated item, with the faces named so far
  // in this item following it to the faces it made of them (OCCT's rules: a face it replaced becomes
  // its replacement; a face only some of whose edges it replaced matches no face of the result).
  TopoDS_Shape Heal(const TopoDS_Shape& shape, std::size_t firstName) {
    if (!heal_ || !*heal_) return shape;
    Handle(Standard_Transient) info;
    std::vector<TopoDS_Shape> named;
    for (std::size_t i = firstName; i < names_.size(); ++i)
      if (!names_[i].first.IsNull()) named.push_back(names_[i].first);
    const TopoDS_Shape healed = (*heal_)(shape, precision_, std::max(precision_, maxTolerance_), info, named);
    if (healed.IsNull()) Refuse("a shape the processing lost");
    const Handle(ShapeProcess_ShapeContext) context = Handle(ShapeProcess_ShapeContext)::DownCast(info);
    if (context.IsNull()) return healed;
    const TopTools_DataMapOfShapeShape& map = context->Map();
    if (map.IsEmpty()) return healed;
    for (std::size_t i = firstName; i < names_.size(); ++i) {
      TopoDS_Shape& face = names_[i].first;
      if (face.IsNull()) continue;
      if (map.IsBound(face)) {
        face = map.Find(face);
        continue;
      }
      for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next())
        if (map.IsBound(ex.Current())) {
          face.Nullify();
          break;
        }
    }
    return healed;
  }

  // A set of curves and points: a compound of an edge per curve (over the curve's whole range) and a
  // vertex per point; placements in it give nothing.
  TopoDS_Shape GeometricSet(std::uint64_t id) {
    if (auto s = items_.find(id); s != items_.end()) return s->second;
    const Record& r = m_.FirstRecord(Inst(id));
    TopoDS_Compound c;
    builder_.MakeCompound(c);
    for (std::uint64_t e : RefList(P(r, 1))) {
      if (auto done = elements_.find(e); done != elements_.end()) {
        builder_.Add(c, done->second);
        continue;
      }
      const std::string_view t = TypeOf(e);
      TopoDS_Shape made;
      if (t == "CARTESIAN_POINT") {
        TopoDS_Vertex v;
        builder_.MakeVertex(v, Point(e), Precision::Confusion());
        made = v;
      } else if (t == "COMPOSITE_CURVE") {
        made = CompositeWire(e);
      } else if (t == "TRIMMED_CURVE" || t == "CIRCLE" || t == "ELLIPSE" || IsBSplineCurve(e)) {
        const Handle(Geom_Curve) curve = Curve(e);
        BRepBuilderAPI_MakeEdge edge(curve, curve->FirstParameter(), curve->LastParameter());
        if (!edge.IsDone()) Refuse("a curve of a set that makes no edge " + Label(e));
        made = edge.Edge();
      } else if (t == "AXIS2_PLACEMENT_3D") {
        continue;
      } else {
        Refuse("an element of a geometric set of type " + std::string(t));
      }
      builder_.Add(c, made);
      elements_.emplace(e, made);
    }
    const TopoDS_Shape healed = Heal(c, names_.size());
    items_.emplace(id, healed);
    return healed;
  }

  // The wire of a composite curve, as OCCT's transfer makes it: an edge over each segment's whole
  // curve (reversed where the segment runs against it), the edges of a segment that is itself a
  // composite curve taken in its sense, then the edges put in order and their ends joined at the
  // representation's precision.
  TopoDS_Wire CompositeWire(std::uint64_t id) {
    if (!depth_.insert(id).second) Refuse("composite curves that contain themselves");
    const Record& r = Simple(id, "COMPOSITE_CURVE");
    const Handle(ShapeExtend_WireData) data = new ShapeExtend_WireData;
    bool closed = false;
    for (std::uint64_t segment : RefList(P(r, 1))) {
      const Record& sr = Simple(segment, "COMPOSITE_CURVE_SEGMENT");
      const Value& transition = P(sr, 0);
      if (transition.kind != Value::Kind::Enum) Refuse("a segment transition that is not an enumeration");
      closed = transition.text != "DISCONTINUOUS";
      const bool sameSense = AsBool(P(sr, 1));
      const std::uint64_t parent = AsRef(P(sr, 2));
      if (TypeOf(parent) == "COMPOSITE_CURVE") {
        const TopoDS_Wire inner = CompositeWire(parent);
        const int at = data->NbEdges() + 1;
        for (TopoDS_Iterator it(inner); it.More(); it.Next()) {
          TopoDS_Edge e = TopoDS::Edge(it.Value());
          if (sameSense) {
            data->Add(e);
          } else {
            e.Reverse();
            data->Add(e, at > data->NbEdges() ? 0 : at);
          }
        }
        continue;
      }
      if (TypeOf(parent) == "LINE") Refuse("a segment of a composite curve on a line");
      const Handle(Geom_Curve) curve = Curve(Curve3d(parent));
      BRepBuilderAPI_MakeEdge make(curve, curve->FirstParameter(), curve->LastParameter());
      if (!make.IsDone()) Refuse("a segment of a composite curve that makes no edge " + Label(segment));
      TopoDS_Edge e = make.Edge();
      if (!sameSense) e.Reverse();
      data->Add(e);
    }
    if (data->NbEdges() == 0) Refuse("a composite curve without segments " + Label(id));
    const Handle(ShapeFix_Wire) fix = new ShapeFix_Wire;
    fix->Load(data);
    fix->SetPrecision(precision_);
    fix->ClosedWireMode() = closed;
    fix->FixReorder();
    fix->FixConnected(precision_);
    depth_.erase(id);
    return data->Wire();
  }

  // ---- Representations and products -------------------------------------------------------------

  // The shape of a shape representation's items: none, one, or a compound of several.
  TopoDS_Shape Representation(std::uint64_t id) {
    if (auto s = reps_.find(id); s != reps_.end()) return s->second;
    const Instance& in = Inst(id);
    if (in.recordCount != 1) Refuse("a complex representation " + Label(id));
    const Record& r = m_.FirstRecord(in);
    if (r.type != "SHAPE_REPRESENTATION" && r.type != "ADVANCED_BREP_SHAPE_REPRESENTATION" &&
        r.type != "MANIFOLD_SURFACE_SHAPE_REPRESENTATION" &&
        r.type != "GEOMETRICALLY_BOUNDED_WIREFRAME_SHAPE_REPRESENTATION" &&
        r.type != "GEOMETRICALLY_BOUNDED_SURFACE_SHAPE_REPRESENTATION")
      Refuse("a representation of type " + std::string(r.type));
    if (!depth_.insert(id).second) Refuse("representations that refer to themselves");
    const Current saved = UseUnitsOf(id);
    std::vector<TopoDS_Shape> shapes;
    for (std::uint64_t item : RefList(P(r, 1))) {
      const std::string_view t = TypeOf(item);
      if (t == "AXIS2_PLACEMENT_3D" || t == "CARTESIAN_POINT" || t == "DIRECTION") continue;
      if (t == "GEOMETRIC_CURVE_SET" || t == "GEOMETRIC_SET") {
        shapes.push_back(GeometricSet(item));
        continue;
      }
      if (t != "MANIFOLD_SOLID_BREP") Refuse("a representation item of type " + std::string(t));
      shapes.push_back(Solid(item));
    }
    Restore(saved);
    depth_.erase(id);
    TopoDS_Shape result;
    if (shapes.size() == 1) {
      result = shapes.front();
    } else if (shapes.size() > 1) {
      TopoDS_Compound c;
      builder_.MakeCompound(c);
      for (const TopoDS_Shape& s : shapes) builder_.Add(c, s);
      result = c;
    }
    reps_.emplace(id, result);
    return result;
  }

  // The product definition of the shape definition representation that uses `rep`, or 0.
  std::uint64_t ProductOfRepresentation(std::uint64_t rep) const {
    for (std::uint32_t s : Sharing(rep)) {
      const Instance& sdr = m_.instances[s];
      if (!IsSimple(sdr, "SHAPE_DEFINITION_REPRESENTATION")) continue;
      const std::uint64_t pds = RefAt(m_.FirstRecord(sdr), 0);
      if (!pds || !IsSimple(Inst(pds), "PRODUCT_DEFINITION_SHAPE")) continue;
      const std::uint64_t pd = RefAt(m_.FirstRecord(Inst(pds)), 2);
      if (pd && IsSimple(Inst(pd), "PRODUCT_DEFINITION")) return pd;
    }
    return 0;
  }

  // The placement of a component: from axis placement `from` (in rep1) to `to` (in rep2).
  bool Transformation(std::uint64_t relation, gp_Trsf& trsf) {
    trsf = gp_Trsf();
    const Instance& in = Inst(relation);
    const Record* rrwt = m_.RecordOf(in, "REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION");
    const Record* rr = m_.RecordOf(in, "REPRESENTATION_RELATIONSHIP");
    if (!rrwt) return false;
    const std::uint64_t op = AsRef(P(*rrwt, 0));
    const Record& idt = Simple(op, "ITEM_DEFINED_TRANSFORMATION");
    std::uint64_t a1 = AsRef(P(idt, 2)), a2 = AsRef(P(idt, 3));
    const std::uint64_t rep1 = AsRef(P(*rr, 2)), rep2 = AsRef(P(*rr, 3));
    auto holds = [&](std::uint64_t rep, std::uint64_t item) {
      const Instance& ri = Inst(rep);
      if (ri.recordCount != 1) Refuse("a complex representation " + Label(rep));
      for (std::uint64_t i : RefList(P(m_.FirstRecord(ri), 1)))
        if (i == item) return true;
      return false;
    };
    const bool okOrigin = holds(rep1, a1), okTarget = holds(rep2, a2);
    if ((!okOrigin || !okTarget) && holds(rep2, a1) && holds(rep1, a2)) std::swap(a1, a2);
    const Current saved = UseUnitsOf(rep1);
    const gp_Ax2 origin = Placement(a1);
    UseUnitsOf(rep2);
    const gp_Ax2 target = Placement(a2);
    Restore(saved);
    trsf.SetTransformation(gp_Ax3(target), gp_Ax3(origin));
    return trsf.Form() != gp_Identity;
  }

  // Whether the relationship of a component's placement names the representations the other way round
  // from the assembly usage.
  bool Reversed(std::uint64_t rep1, std::uint64_t rep2, std::uint64_t nauo) const {
    const Record& n = m_.FirstRecord(Inst(nauo));
    const std::uint64_t relating = RefAt(n, 3), related = RefAt(n, 4);
    const std::uint64_t pd1 = ProductOfRepresentation(rep1), pd2 = ProductOfRepresentation(rep2);
    if (pd1 == related || pd2 == relating) return false;
    if (pd2 == related || pd1 == relating) return true;
    return false;
  }

  TopoDS_Shape Usage(std::uint64_t nauo) {
    bool depends = false;
    std::uint64_t pd = 0;
    gp_Trsf trsf;
    bool moved = false, reversed = false;
    for (std::uint32_t s : Sharing(nauo)) {
      const Instance& pds = m_.instances[s];
      if (!IsSimple(pds, "PRODUCT_DEFINITION_SHAPE")) continue;
      for (std::uint32_t t : Sharing(pds.id)) {
        const Instance& cdsr = m_.instances[t];
        if (!IsSimple(cdsr, "CONTEXT_DEPENDENT_SHAPE_REPRESENTATION")) continue;
        depends = true;
        const std::uint64_t relation = AsRef(P(m_.FirstRecord(cdsr), 0));
        const Instance& ri = Inst(relation);
        const Record* rr = m_.RecordOf(ri, "REPRESENTATION_RELATIONSHIP");
        if (!rr || !m_.RecordOf(ri, "SHAPE_REPRESENTATION_RELATIONSHIP"))
          Refuse("a component placed by " + std::string(TypeOf(relation)));
        const std::uint64_t rep1 = AsRef(P(*rr, 2)), rep2 = AsRef(P(*rr, 3));
        reversed = Reversed(rep1, rep2, nauo);
        const std::uint64_t rep = reversed ? rep2 : rep1;
        moved = Transformation(relation, trsf);
        if (!pd) pd = ProductOfRepresentation(rep);
      }
    }
    if (!depends) return {};
    if (!pd) Refuse("a component without a product definition");
    TopoDS_Shape shape = Product(pd);
    if (!shape.IsNull() && moved) shape.Move(TopLoc_Location(reversed ? trsf.Inverted() : trsf));
    return shape;
  }

  // The shape definition representations that name `id` through a property definition.
  std::vector<std::uint64_t> SdrsThroughProperties(std::uint64_t id) const {
    std::vector<std::uint64_t> found;
    for (std::uint32_t a : Sharing(id)) {
      const Instance& prop = m_.instances[a];
      if (!IsSimple(prop, "PROPERTY_DEFINITION") || RefAt(m_.FirstRecord(prop), 2) != id) continue;
      for (std::uint32_t b : Sharing(prop.id))
        if (IsSimple(m_.instances[b], "SHAPE_DEFINITION_REPRESENTATION") &&
            RefAt(m_.FirstRecord(m_.instances[b]), 0) == prop.id)
          found.push_back(m_.instances[b].id);
    }
    return found;
  }
  // Whether a geometric tolerance names the shape aspect `id`.
  bool UsedByTolerance(std::uint64_t id) const {
    for (std::uint32_t a : Sharing(id)) {
      const Instance& user = m_.instances[a];
      for (std::uint32_t k = 0; k < user.recordCount; ++k) {
        const std::string_view t = m_.records[user.firstRecord + k].type;
        if (t.size() > 10 && t.substr(t.size() - 10) == "_TOLERANCE" && t != "PLUS_MINUS_TOLERANCE") return true;
      }
    }
    return false;
  }

  TopoDS_Shape Product(std::uint64_t pd) {
    if (auto s = products_.find(pd); s != products_.end()) return s->second;
    if (!depth_.insert(pd).second) Refuse("an assembly that contains itself");
    // One recursion per level of assemblies: the depth is bounded (the bounds of the file's graph
    // refuse deeper files before this reader runs).
    struct Level {
      int& n;
      explicit Level(int& count) : n(++count) {}
      ~Level() { --n; }
    } level(nesting_);
    if (nesting_ > kMaxAssemblyNesting) Refuse("assemblies nested too deep");
    std::vector<std::uint64_t> sdrs, aspects, usages;
    for (std::uint32_t s : Sharing(pd)) {
      const Instance& user = m_.instances[s];
      if (IsSimple(user, "PRODUCT_DEFINITION_SHAPE")) {
        for (std::uint32_t t : Sharing(user.id)) {
          const Instance& u2 = m_.instances[t];
          if (IsSimple(u2, "SHAPE_DEFINITION_REPRESENTATION")) {
            sdrs.push_back(u2.id);
          } else if (IsSimple(u2, "NEXT_ASSEMBLY_USAGE_OCCURRENCE")) {
            if (RefAt(m_.FirstRecord(u2), 3) == pd) usages.push_back(u2.id);
          } else if (const std::vector<std::uint64_t> found = SdrsThroughProperties(u2.id); !found.empty()) {
            // Shapes given through an aspect of the product's shape (as some systems write the solid);
            // aspects a geometric tolerance names are left out.
            if (!IsSimple(u2, "SHAPE_ASPECT")) Refuse("a shape given through " + std::string(TypeOf(u2.id)));
            if (!UsedByTolerance(u2.id)) aspects.insert(aspects.end(), found.begin(), found.end());
          }
        }
      } else if (IsSimple(user, "NEXT_ASSEMBLY_USAGE_OCCURRENCE")) {
        if (RefAt(m_.FirstRecord(user), 3) == pd) usages.push_back(user.id);
      }
    }
    TopoDS_Shape result;
    if (!sdrs.empty() || !aspects.empty() || !usages.empty()) {
      TopoDS_Compound all;
      builder_.MakeCompound(all);
      TopoDS_Shape one;
      int components = 0, shapes = 0;
      for (std::uint64_t u : usages) {
        const TopoDS_Shape s = Usage(u);
        if (s.IsNull()) continue;
        builder_.Add(all, s);
        ++components;
      }
      for (std::uint64_t sdr : sdrs) {
        const std::uint64_t rep = AsRef(P(m_.FirstRecord(Inst(sdr)), 1));
        const Instance& ri = Inst(rep);
        if (ri.recordCount != 1) Refuse("a complex representation " + Label(rep));
        const TopoDS_Shape s = Representation(rep);
        if (!s.IsNull()) {
          one = s;
          builder_.Add(all, s);
          ++shapes;
        }
        // Representations related to this one (hybrid models, or the solid's own representation).
        for (std::uint32_t t : Sharing(rep)) {
          const Instance& srr = m_.instances[t];
          if (!IsSimple(srr, "SHAPE_REPRESENTATION_RELATIONSHIP")) continue;
          const Record& sr = m_.FirstRecord(srr);
          const std::uint64_t other = RefAt(sr, 2) == rep ? RefAt(sr, 3) : RefAt(sr, 2);
          const TopoDS_Shape o = Representation(other);
          if (o.IsNull()) continue;
          one = o;
          builder_.Add(all, o);
          ++shapes;
        }
      }
      // Aspects' representations count only when their items are not translated already (they then
      // name parts of the product's own shape).
      for (std::uint64_t sdr : aspects) {
        const std::uint64_t rep = AsRef(P(m_.FirstRecord(Inst(sdr)), 1));
        if (reps_.count(rep)) continue;
        const Instance& ri = Inst(rep);
        if (ri.recordCount != 1) Refuse("a complex representation " + Label(rep));
        bool recognized = false, bound = false;
        for (std::uint64_t item : RefList(P(m_.FirstRecord(ri), 1))) {
          const std::string_view t = TypeOf(item);
          if (t == "MANIFOLD_SOLID_BREP") {
            recognized = true;
            if (items_.count(item)) bound = true;
          } else if (t == "ADVANCED_FACE" || t == "FACE_SURFACE") {
            recognized = true;
            if (faces_.count(item)) bound = true;
          }
        }
        if (!recognized || bound) continue;
        const TopoDS_Shape s = Representation(rep);
        if (s.IsNull()) continue;
        one = s;
        builder_.Add(all, s);
        ++shapes;
      }
      result = shapes == 1 && components == 0 ? one : TopoDS_Shape(all);
    }
    depth_.erase(pd);
    products_.emplace(pd, result);
    return result;
  }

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

}  // namespace

bool StepShapeFromModel(const step::StepModel& model, double unitMetres, ops::OperationBudget& budget,
                        StepDirectShape& result, std::string& why, const StepShapeProcessing* processing,
                        double maxTolerance) {
  result = {};
  // The shape-healing tools the translation calls (periodic B-surfaces, p-curve checks).
  ShapeAlgo::Init();
  XSAlgo::Init();
  try {
    Direct direct(model, unitMetres, budget, processing, maxTolerance);
    direct.Run(result);
  } catch (const NotHandled& n) {
    result = {};
    why = n.why;
    return false;
  }
  if (result.shape.IsNull()) {
    why = "no shape";
    return false;
  }
  why.clear();
  return true;
}

}  // namespace kivu::pk::xt
