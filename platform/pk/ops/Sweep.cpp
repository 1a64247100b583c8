// Sweeps and spins of sheet and wire bodies (OCCT's prism and revolution, rebuilt into the body with the
// algorithm's history), swept surfaces of curves and offset surfaces.
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include <BRepCheck_Analyzer.hxx>
#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <gp_Ax1.hxx>
#include <gp_Vec.hxx>

#include "pk/api/pk_sweep.h"
#include "pk/geometry/Numeric.h"
#include "pk/ops/Budget.h"
#include "pk/ops/OutwardSolids.h"
#include "pk/ops/SweepSupport.h"
#include "pk/store/PartOps.h"

namespace kivu::pk::ops {

using namespace geom;

// An OCCT failure raised inside the analyzer counts as an invalid shape, so callers get a verdict
// and never an exception of type Standard_Failure from here. A plain false therefore has three
// causes: a bad shape, a raised failure or a spent budget, and only the last one is told apart,
// through `cut_off`.
bool SweptShapeIsValid(const TopoDS_Shape& shape, bool* cut_off) {
  try {
    // The analyzer takes no progress range: a spent budget refuses the check, and the shape counts as
    // not valid.
    OperationBudget budget("shape check");
    if (budget.Expired()) {
      // `cut_off` is written only on this path and never cleared, so a caller must set it to false
      // before the call.
      if (cut_off) *cut_off = true;
      return false;
    }
    BRepCheck_Analyzer check(shape);
    return check.IsValid();
  } catch (const Standard_Failure&) {
    return false;
  }
}

// The sign of the measured volume decides the turning: OCCT integrates over the oriented faces, so
// a solid whose faces point inward measures negative. For two solids measuring 8 and -3, `volume`
// becomes 11 and the result is a new compound holding the first as it is and the second reversed.
TopoDS_Shape OrientSweptSolids(const TopoDS_Shape& shape, double* volume) {
  auto measure = [](const TopoDS_Shape& s) {
    GProp_GProps props;
    BRepGProp::VolumeProperties(s, props);
    return props.Mass();
  };
  // Cleared first because the loop below only adds to it; a sheet result has no solid and must
  // report 0.
  if (volume) *volume = 0.0;
  if (shape.ShapeType() == TopAbs_SOLID) {
    const double v = measure(shape);
    if (volume) *volume = std::fabs(v);
    // Reversing flips only the orientation flag. The faces underneath stay the same OCCT shapes,
    // so the algorithm's history can still be matched against the turned result.
    return v < 0.0 ? shape.Reversed() : shape;
  }
  // Each solid measured once: its sign turns it, its size adds to the volume.
  std::vector<std::pair<TopoDS_Shape, double>> solids;
  bool any_negative = false;
  for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next()) {
    solids.emplace_back(ex.Current(), measure(ex.Current()));
    any_negative = any_negative || solids.back().second < 0.0;
    if (volume) *volume += std::fabs(solids.back().second);
  }
  // With nothing to turn, the shape goes back with its own structure, including anything in it
  // that is not a solid; a sheet swept from a wire leaves here.
  if (solids.empty() || !any_negative) return shape;
  BRep_Builder b;
  TopoDS_Compound c;
  b.MakeCompound(c);
  for (const auto& [solid, v] : solids) b.Add(c, v < 0.0 ? solid.Reversed() : solid);
  return c;
}

// `replace` makes the bridge write into the existing body instead of making a new one, and
// `old_map` with `history` lets it carry the old tags over. The tag returned in `out` is not
// needed, since the caller already holds `body`.
bridge::Status RebuildWithHistory(store::Session& s, Tag body, const bridge::ShapeMap& map,
                                  const BRepTools_History* history, const TopoDS_Shape& result,
                                  bridge::ShapeMap* result_map) {
  bridge::FromShapeOptions o;
  o.replace = body;
  o.old_map = &map;
  o.history = history;
  Tag out = 0;
  return bridge::ShapeToBody(s, result, o, out, result_map);
}

PK_ERROR_code_t FailWithStatus(const char* fn, const bridge::Status& st, PK_ENTITY_t entity) {
  // An empty message is passed as null, so Fail is told there is no text rather than given a blank
  // one.
  return Fail(fn, st.code, entity, st.message.empty() ? nullptr : st.message.c_str());
}

namespace {

// Whether a swept result encloses no volume (a solid) or covers no area (a sheet): a sheet swept within
// its own plane, a wire swept along its own line.
// Whether a swept shape is flat for its size: its solids' volume (`volume`, measured when they were
// turned) or, with no solid, its area.
bool Flat(const TopoDS_Shape& shape, double volume) {
  // The limits scale with the box diagonal, so the test does not depend on the size of the model.
  // With a diagonal of 100, a solid is flat at a volume of 0.001 or less (1e-9 times 100 cubed)
  // and a sheet at an area of 0.00001 or less (1e-9 times 100 squared).
  Bnd_Box box;
  BRepBndLib::Add(shape, box);
  // A shape without any geometry has no box; it counts as flat, so an empty sweep is refused too.
  if (box.IsVoid()) return true;
  const double size = std::sqrt(box.SquareExtent());
  // `volume` is meaningful only if OrientSweptSolids measured this same shape; reusing it saves a
  // second integration over the solids.
  if (TopExp_Explorer(shape, TopAbs_SOLID).More()) return volume <= 1e-9 * size * size * size;
  GProp_GProps props;
  BRepGProp::SurfaceProperties(shape, props);
  return std::fabs(props.Mass()) <= 1e-9 * size * size;
}

// A sweep or a spin.
struct Motion {
  // Selects which of the fields below are read: `path` alone when false, the axis and the angle
  // when true.
  bool spin = false;
  Vec3 path;             // sweep
  Vec3 origin, axis;     // spin: a point of the axis and its unit direction
  double angle = 0.0;    // spin: radians, positive about axis
};

// The base of the motion: the faces of a sheet or the edges of a wire, as one OCCT shape.
PK_ERROR_code_t BaseShape(const char* fn, const store::Body& b, const bridge::ShapeMap& map, TopoDS_Shape& base) {
  // A wire goes to the algorithm whole, so all its edges are swept in one run and the lateral
  // faces between neighbouring edges share their side edges.
  if (b.body_type == store::BodyType::Wire) {
    base = map.shape;
    return PK_ERROR_no_errors;
  }
  TopoDS_Shell shell;
  BRep_Builder builder;
  builder.MakeShell(shell);
  int n = 0;
  TopoDS_Shape only;
  for (Tag f : b.faces) {
    auto it = map.shapes.find(f);
    // Only faces that have a shape in the map are counted, so the tests on `n` below speak of what
    // OCCT will receive, not of the length of the body's face list.
    if (it == map.shapes.end()) continue;
    builder.Add(shell, it->second);
    only = it->second;
    ++n;
  }
  if (n == 0) return Fail(fn, PK_ERROR_unsupported_operation, b.tag, "the sheet has no faces");
  if (n > 1)
    return Fail(fn, PK_ERROR_unsupported_operation, b.tag, "only a sheet of one face can be swept or spun");
  // The bare face is handed on, because OCCT sweeps a face into a solid and a wire or edge into a
  // shell or face.
  base = only;
  return PK_ERROR_no_errors;
}

// The edges that make lateral faces: the laminar edges of a sheet, every edge of a wire.
TagList BaseEdges(const store::Session& s, const store::Body& b) {
  // The order of the body's edge list is kept here and decides the order in which Move reports the
  // laterals.
  TagList out;
  for (Tag e : b.edges) {
    if (b.body_type == store::BodyType::Wire || store::EdgeFins(s, e).size() == 1) out.push_back(e);
  }
  return out;
}

// Runs both motions in the same stages: body to OCCT shape, build, turn the solids outward, refuse
// flat or invalid results, rebuild the body in place, then list the lateral faces. The store's
// body is first changed by the rebuild, so a failure in an earlier stage leaves it as it was.
PK_ERROR_code_t Move(const char* fn, PK_BODY_t body, const Motion& m, PK_LOGICAL_t local_check, int* n_laterals,
                     PK_TOPOL_t** laterals, PK_TOPOL_t** bases, PK_local_check_t* check_result) {
  store::Session& s = store::TheSession();
  PK_ERROR_code_t err = 0;
  const store::Body* b = Lookup<store::Body>(fn, body, &err);
  if (!b) return err;
  if (b->body_type != store::BodyType::Sheet && b->body_type != store::BodyType::Wire)
    return Fail(fn, PK_ERROR_unsupported_operation, body, "only sheet and wire bodies can be swept or spun");
  bridge::ShapeMap map;
  bridge::Status st = bridge::BodyToShape(s, body, map);
  if (!st.ok()) return FailWithStatus(fn, st, body);
  TopoDS_Shape base;
  if (PK_ERROR_code_t e = BaseShape(fn, *b, map, base)) return e;
  // Collected before the rebuild, because the body is replaced in place and its edge list
  // afterwards describes the swept result, not the base.
  const TagList base_edges = BaseEdges(s, *b);

  // Held through the common base class and kept until the end of the function, because the rebuild
  // and the listing of laterals both ask the algorithm for its history.
  std::unique_ptr<BRepPrimAPI_MakeSweep> algo;
  TopoDS_Shape result;
  try {
    if (m.spin) {
      const gp_Ax1 ax(gp_Pnt(m.origin.x, m.origin.y, m.origin.z), gp_Dir(m.axis.x, m.axis.y, m.axis.z));
      // A full turn takes the constructor without an angle, which closes the surface on itself
      // with no start and end caps. The tolerance matches the excess PK_BODY_spin accepts, so an
      // angle a hair over a turn never reaches the constructor that takes one.
      const bool whole = std::fabs(std::fabs(m.angle) - 2.0 * M_PI) <= 1e-11;
      // A negative angle becomes a positive one about the opposite axis: -90 degrees about +z is
      // built as 90 degrees about -z.
      const gp_Ax1 turn = m.angle < 0.0 ? ax.Reversed() : ax;
      algo = whole ? std::make_unique<BRepPrimAPI_MakeRevol>(base, turn, false)
                   : std::make_unique<BRepPrimAPI_MakeRevol>(base, turn, std::fabs(m.angle), false);
    } else {
      // The false means the base is not copied, so its own faces and edges appear in the result
      // and can keep their tags. The true lets OCCT use simple surfaces such as planes and
      // cylinders where the sweep gives them.
      algo = std::make_unique<BRepPrimAPI_MakePrism>(base, gp_Vec(m.path.x, m.path.y, m.path.z), false, true);
    }
    OperationBudget budget("sweep");
    algo->Build(budget.Range());
    // Asked before IsDone, since a build stopped by the budget is also not done and would
    // otherwise be reported as a sweep that cannot be made.
    if (budget.Fired()) return Fail(fn, PK_ERROR_operation_failed, body, kBudgetSpentMessage);
    if (!algo->IsDone()) return Fail(fn, PK_ERROR_operation_failed, body, "the sweep cannot be made");
    double volume = 0.0;
    // Turning has to come before the flatness test, which uses the volume measured here, and
    // before the rebuild, which takes the turned shape.
    result = OrientSweptSolids(algo->Shape(), &volume);
    if (Flat(result, volume)) return Fail(fn, PK_ERROR_operation_failed, body, "the sweep would be flat");
  } catch (const Standard_Failure& f) {
    return Fail(fn, PK_ERROR_operation_failed, body, f.GetMessageString());
  }
  bool cut_off = false;
  if (local_check && !SweptShapeIsValid(result, &cut_off)) {
    // A check the budget refused fails the sweep as any failure of OCCT's.
    if (cut_off) return Fail(fn, PK_ERROR_operation_failed, body, kBudgetSpentMessage);
    // A failed check is an answer, not an error: the call returns no error with empty lists and
    // the body unswept. Callers must read `check_result` to notice it.
    if (check_result) *check_result = PK_local_check_failed_c;
    if (n_laterals) *n_laterals = 0;
    if (laterals) *laterals = nullptr;
    if (bases) *bases = nullptr;
    return PK_ERROR_no_errors;
  }

  bridge::ShapeMap result_map;
  // From here on the body holds the swept result; `map` still describes the old shape and
  // `result_map` the new one, and the loop below needs both.
  st = RebuildSweptBody(s, body, map, *algo, result, &result_map);
  if (!st.ok()) return FailWithStatus(fn, st, body);
  // Every solid of the result was measured and turned outward above.
  if (const store::Body* made = s.Get<store::Body>(body); made && made->body_type == store::BodyType::Solid)
    NoteOutwardSolids(s, body);

  // Each lateral face once, with the edge it was made from.
  std::vector<Tag> lat, bas;
  // Several base edges can report the same face. The set keeps the first report, so a face appears
  // once, paired with the earliest edge in `base_edges`.
  std::set<Tag> seen;
  for (Tag e : base_edges) {
    auto it = map.edges.find(e);
    if (it == map.edges.end()) continue;
    for (const TopoDS_Edge& oe : it->second) {
      // The history is keyed by the shapes that went into the algorithm, so the edges are taken
      // from the old `map`, while the faces they made are looked up in `result_map`.
      const TopTools_ListOfShape& made = algo->Generated(oe);
      for (TopTools_ListOfShape::Iterator g(made); g.More(); g.Next()) {
        if (g.Value().ShapeType() != TopAbs_FACE) continue;
        const Tag f = result_map.TagOf(g.Value());
        if (!f || !seen.insert(f).second) continue;
        lat.push_back(f);
        // `lat` and `bas` grow together, so entry i of one belongs to entry i of the other. An
        // edge that did not survive the rebuild leaves 0 in its place rather than shortening the
        // list.
        bas.push_back(s.Get<store::Edge>(e) ? e : 0);
      }
    }
  }
  if (check_result) *check_result = local_check ? PK_local_check_ok_c : PK_local_check_no_check_c;
  HandOut(lat, n_laterals, laterals);
  // No count is passed because `bases` has the same length as `laterals`.
  HandOut(bas, nullptr, bases);
  return PK_ERROR_no_errors;
}

}  // namespace

}  // namespace kivu::pk::ops

using namespace kivu::pk;
using namespace kivu::pk::ops;

extern "C" {

PK_ERROR_code_t PK_BODY_sweep(PK_BODY_t body, PK_VECTOR_t path, PK_LOGICAL_t local_check, int* n_laterals,
                              PK_TOPOL_t** laterals, PK_TOPOL_t** bases, PK_local_check_t* check_result) {
  static const char* fn = "PK_BODY_sweep";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    Motion m;
    m.path = ToVec(path);
    // The shortest path allowed is ten times the modelling precision, so the two ends of the sweep
    // stay clearly apart.
    if (!IsFinite(m.path) || Norm(m.path) <= 10.0 * ops::Precision())
      return Fail(fn, PK_ERROR_bad_value, body, "the path has no length", 2);
    return Move(fn, body, m, local_check, n_laterals, laterals, bases, check_result);
  });
}

PK_ERROR_code_t PK_BODY_spin(PK_BODY_t body, const PK_AXIS1_sf_t* axis, double angle, PK_LOGICAL_t local_check,
                             int* n_laterals, PK_TOPOL_t** laterals, PK_TOPOL_t** bases,
                             PK_local_check_t* check_result) {
  static const char* fn = "PK_BODY_spin";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!axis) return Fail(fn, PK_ERROR_null_arg_address, body, nullptr, 2);
    Motion m;
    m.spin = true;
    m.origin = ToVec(axis->location);
    m.axis = ToVec(axis->axis);
    if (!IsFinite(m.origin) || !IsFinite(m.axis) || Norm(m.axis) < 1e-12)
      return Fail(fn, PK_ERROR_bad_value, body, "the axis has no direction", 2);
    // Normalised only after the length test above, which keeps a zero vector out of the division.
    m.axis = Normalized(m.axis);
    // Either direction is allowed up to a full turn: -2 pi passes, 3 pi is refused.
    if (!std::isfinite(angle) || std::fabs(angle) < 1e-11 || std::fabs(angle) > 2.0 * M_PI + 1e-11)
      return Fail(fn, PK_ERROR_bad_value, body, "the angle must lie within a turn and not be 0", 3);
    m.angle = angle;
    return Move(fn, body, m, local_check, n_laterals, laterals, bases, check_result);
  });
}

PK_ERROR_code_t PK_CURVE_sweep(PK_CURVE_t curve, PK_VECTOR_t path, PK_SURF_t* swept_surf) {
  static const char* fn = "PK_CURVE_sweep";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!swept_surf) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 3);
    PK_ERROR_code_t err = 0;
    auto c = CurveArg(fn, curve, &err);
    if (!c) return err;
    const Vec3 v = ToVec(path);
    if (!IsFinite(v) || Norm(v) <= 10.0 * ops::Precision()) return Fail(fn, PK_ERROR_bad_value, curve, "the path has no length", 2);
    const Vec3 d = Normalized(v);
    // Simple cases get an exact analytic surface: a line gives a plane, and a circle swept along
    // its normal gives a cylinder. Everything else falls through to the general swept surface.
    if (c->Kind() == CurveKind::Line) {
      const auto& l = static_cast<const Line&>(*c).Data();
      const Vec3 n = Cross(l.direction, d);
      // The cross product shrinks to nothing as the path lines up with the line, and with it the
      // plane's normal, so this must be tested before normalising.
      if (Norm(n) < 1e-9) return Fail(fn, PK_ERROR_bad_value, curve, "the path runs along the line", 2);
      *swept_surf = NewOrphanSurface(std::make_shared<Plane>(PlaneData{l.pvec, Normalized(n), l.direction}));
      return PK_ERROR_no_errors;
    }
    if (c->Kind() == CurveKind::Circle) {
      const auto& k = static_cast<const Circle&>(*c).Data();
      // Holds for a path along the normal or against it. A circle swept at a slant is not a right
      // cylinder and goes on to the general case.
      if (Norm(Cross(k.normal, d)) < 1e-12) {
        *swept_surf = NewOrphanSurface(std::make_shared<Cylinder>(CylinderData{k.centre, d, k.radius, k.x_axis}));
        return PK_ERROR_no_errors;
      }
    }
    // The general swept surface: its section is a copy of the curve, owned with it.
    const Tag section = NewOrphanCurve(c);
    *swept_surf = NewOrphanSurface(std::make_shared<SweptSurface>(SweptSurfaceData{c, v, 1.0}), {section});
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_SURF_offset(PK_SURF_t surf, double distance, PK_SURF_t* offset_surf) {
  static const char* fn = "PK_SURF_offset";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!offset_surf) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 3);
    PK_ERROR_code_t err = 0;
    auto sp = SurfaceArg(fn, surf, &err);
    if (!sp) return err;
    if (!std::isfinite(distance)) return Fail(fn, PK_ERROR_bad_value, surf, "the distance is not finite", 2);
    // The distance is measured along the surface's own sense, while the data below is laid out
    // about the natural normal. For a cylinder of radius 5 and distance 2, a positive sense gives
    // radius 7 and a negative one 3.
    const double sign = sp->IsPositive() ? 1.0 : -1.0;
    const char sense = sp->Sense();
    const double tol = ops::Precision();
    switch (sp->Kind()) {
      case SurfaceKind::Plane: {
        // A copy of the data is moved, so the surface passed in stays as it is. The sense is
        // handed on unchanged, so the new plane faces the same way.
        PlaneData p = static_cast<const Plane&>(*sp).Data();
        p.pvec = p.pvec + p.normal * (sign * distance);
        *offset_surf = NewOrphanSurface(std::make_shared<Plane>(p, sense));
        return PK_ERROR_no_errors;
      }
      case SurfaceKind::Cylinder: {
        CylinderData c = static_cast<const Cylinder&>(*sp).Data();
        c.radius += sign * distance;  // the natural normal points away from the axis
        if (c.radius <= tol) return Fail(fn, PK_ERROR_degenerate, surf, "the offset cylinder would collapse", 2);
        *offset_surf = NewOrphanSurface(std::make_shared<Cylinder>(c, sense));
        return PK_ERROR_no_errors;
      }
      case SurfaceKind::Sphere: {
        SphereData c = static_cast<const Sphere&>(*sp).Data();
        c.radius += sign * distance;
        // Also catches an offset past the centre: radius 5 with a signed distance of -6 gives -1,
        // which is no sphere.
        if (c.radius <= tol) return Fail(fn, PK_ERROR_degenerate, surf, "the offset sphere would collapse", 2);
        *offset_surf = NewOrphanSurface(std::make_shared<Sphere>(c, sense));
        return PK_ERROR_no_errors;
      }
      default: break;
    }
    // The general offset surface refers to its base, so the base gets an orphan tag of its own and
    // is passed along as a dependent of the new surface.
    const Tag base = NewOrphanSurface(sp);
    OffsetSurfaceData o;
    o.surface = sp;
    o.offset = distance;
    *offset_surf = NewOrphanSurface(std::make_shared<OffsetSurface>(o), {base});
    return PK_ERROR_no_errors;
  });
}

}  // extern "C"
