// The translation of a parsed STEP file into a shape without OCCT's reader: the file's references and
// entity types checked, its sharings indexed and its units found before anything is made, and the
// entry that hands back the shape or says what it does not handle.
#include "pk/xt/StepDirect.h"

#include "pk/xt/StepDirectReader.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <string_view>

#include <ShapeAlgo.hxx>
#include <ShapeAlgo_AlgoContainer.hxx>
#include <ShapeAlgo_ToolContainer.hxx>
#include <TopoDS_Compound.hxx>
#include <XSAlgo.hxx>
#include <XSAlgo_AlgoContainer.hxx>

namespace kivu::pk::xt {

namespace step_direct {

// The threads the checks of p-curves on B-surfaces run on, the caller's included.
std::atomic<int> g_checkThreads{4};

// The order of the calls matters: the far-length check divides by the largest unit FindUnits
// records, and the root search below asks Sharing, which reads the index IndexSharings builds.
// Refuse leaves by an exception that StepShapeFromModel catches, so `result` is written only once
// every root has been translated.
void Direct::Run(StepDirectShape& result) {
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
    // The prefix is 23 characters long, so longer type names beginning with it are refused too.
    // Skipping them would lose their shapes without a word.
    if (in.recordCount == 1 && m_.FirstRecord(in).type.substr(0, 23) == "PRODUCT_DEFINITION_WITH")
      Refuse("a product definition of type " + std::string(m_.FirstRecord(in).type));
    if (!IsSimple(in, "PRODUCT_DEFINITION")) continue;
    anyDefinition = true;
    bool component = false;
    for (std::uint32_t s : Sharing(in.id)) {
      const Instance& user = m_.instances[s];
      const Record* r = user.recordCount == 1 ? &m_.FirstRecord(user) : nullptr;
      // Parameter 4 of a usage is the component and the one before it the assembly. A definition
      // that appears only as the assembly of a usage therefore stays a root.
      if (r && IsUsage(r->type) && RefAt(*r, 4) == in.id) component = true;
      // A complex instance's parameters are not decoded here, so whether it makes this definition
      // a component cannot be told; the file is refused instead of risking a part placed twice or
      // lost.
      if (!r && (m_.RecordOf(user, "PRODUCT_DEFINITION_RELATIONSHIP") ||
                 m_.RecordOf(user, "PRODUCT_DEFINITION_USAGE")))
        Refuse("a complex product relationship " + Label(user.id));
    }
    // Where usages run in a circle and every definition is a component, no root is left and the
    // result keeps a null shape, which StepShapeFromModel answers with "no shape".
    if (!component) roots.push_back(in.id);
  }
  if (!anyDefinition) Refuse("no product definition");
  std::vector<TopoDS_Shape> shapes;
  for (std::uint64_t root : roots) {
    const TopoDS_Shape s = Product(root);
    if (!s.IsNull()) shapes.push_back(s);
  }
  // A single shape is handed back as it is, without a compound around it. Null shapes were dropped
  // above, so two roots of which one is empty also end here.
  if (shapes.size() == 1) {
    result.shape = shapes.front();
  } else if (shapes.size() > 1) {
    TopoDS_Compound c;
    builder_.MakeCompound(c);
    for (const TopoDS_Shape& s : shapes) builder_.Add(c, s);
    result.shape = c;
  }
  // The names are moved out of the reader, so a second Run on the same object would not find them.
  result.names = std::move(names_);
  result.preparedChecks = preparedTaken_;
}

std::vector<int> Direct::Integers(const Value& v) const {
  const Value& list = AsList(v);
  std::vector<int> out;
  out.reserve(list.count);
  for (std::uint32_t i = 0; i < list.count; ++i) {
    const Value& x = Member(list, i);
    // The range is tested on the stored integer before it is narrowed to int. Zero passes here,
    // and a number written as a real is refused even when it is whole.
    if (x.kind != Value::Kind::Integer || x.integer < 0 || x.integer > 1000) Refuse("a multiplicity out of range");
    out.push_back(static_cast<int>(x.integer));
  }
  return out;
}

// Looks at each simple instance on its own, whether or not a root reaches it, so an unsupported
// entity that nothing uses still refuses the file. Each branch tests only the types its entity
// refers to directly; deeper levels are covered when the loop comes to those instances themselves.
void Direct::CheckTypes() const {
  auto refuseIf = [&](bool bad, const char* what, std::uint64_t id) {
    if (bad) Refuse(std::string(what) + " of type " + std::string(TypeOf(id)));
  };
  for (const Instance& in : m_.instances) {
    // Complex instances have no single type to branch on and are passed over here as owners; they
    // are still tested where a simple instance refers to them.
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
      // A face is written as name, bounds, surface, sense: the bounds are at 1 and the surface at
      // 2.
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
      // Parameters 1 and 2 are the edge's vertices, which STEP derives and writes as asterisks;
      // the edge itself comes at 3.
      refuseIf(TypeOf(AsRef(P(r, 3))) != "EDGE_CURVE", "an oriented edge's edge", AsRef(P(r, 3)));
    } else if (t == "EDGE_CURVE") {
      const std::uint64_t g = AsRef(P(r, 3));
      if (TypeOf(g) == "PCURVE") Refuse("an edge given by a p-curve alone");
      // A surface curve is accepted here by its type alone; the 3D curve it wraps is tested by the
      // IsSurfaceCurve branch when the loop meets that instance.
      refuseIf(!IsSurfaceCurve(TypeOf(g)) && !IsCurve(g), "a curve", g);
    } else if (IsSurfaceCurve(t)) {
      refuseIf(!IsCurve(AsRef(P(r, 1))), "a curve", AsRef(P(r, 1)));
    } else if (t == "TRIMMED_CURVE") {
      refuseIf(!IsTrimmedBasis(AsRef(P(r, 1))), "a trimmed curve on a curve", AsRef(P(r, 1)));
    } else if (t == "GEOMETRIC_CURVE_SET" || t == "GEOMETRIC_SET") {
      for (std::uint64_t e : RefList(P(r, 1))) {
        const std::string_view et = TypeOf(e);
        // IsCurve also covers lines, so LINE is excluded by name: a bare line in a set has no ends
        // to make an edge from.
        refuseIf(et != "CARTESIAN_POINT" && et != "AXIS2_PLACEMENT_3D" && et != "COMPOSITE_CURVE" &&
                     (et == "LINE" || !IsCurve(e)),
                 "an element of a geometric set", e);
      }
    } else if (t == "COMPOSITE_CURVE_SEGMENT") {
      // A segment has no name parameter, so transition and sense come first and the parent curve
      // stands at 2.
      const std::uint64_t parent = AsRef(P(r, 2));
      const std::string_view pt = TypeOf(parent);
      // Lines would make segments without ends.
      refuseIf(pt == "LINE" || (pt != "COMPOSITE_CURVE" && !IsSurfaceCurve(pt) && !IsCurve(parent)),
               "a segment of a composite curve on a curve", parent);
    }
  }
}

// Builds a compressed table: the sharings of the instance at position p lie in sharings_ from
// sharingStart_[p] up to sharingStart_[p + 1]. For three instances and the pairs (2,0), (0,1),
// (2,1), the counts 0,1,0,2 sum to the starts 0,1,1,3 and sharings_ becomes 1,0,1: instance 0 is
// shared by 1, instance 1 by none, instance 2 by 0 and 1.
void Direct::IndexSharings() {
  const std::uint32_t n = static_cast<std::uint32_t>(m_.instances.size());
  // The sharings as (shared, sharing) pairs, each once, in the order of the sharing instances; the
  // instance that last shared each one tells a repeat. Counted by shared instance, and laid out in
  // that order, the sharings of each come in the order of the sharing instances.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
  // The value n is no instance's position, so it marks an instance that nothing has shared yet.
  std::vector<std::uint32_t> lastSharing(n, n);
  std::vector<std::uint32_t> stack;
  for (std::uint32_t i = 0; i < n; ++i) {
    const Instance& in = m_.instances[i];
    // The references of the instance's parameters, lists and typed values included.
    for (std::uint32_t r = 0; r < in.recordCount; ++r) {
      const Record& rec = m_.records[in.firstRecord + r];
      for (std::uint32_t k = 0; k < rec.count; ++k) stack.push_back(rec.first + k);
    }
    // An explicit stack walks nested lists, so deep nesting costs heap and not call stack. Values
    // come off in reverse order, which does no harm: an instance gives at most one pair for each
    // instance it shares.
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
  // The extra last entry closes the range of the last instance, and counting one place higher lets
  // the running sum turn counts into starts.
  sharingStart_.assign(n + 1, 0);
  for (const auto& [shared, sharing] : pairs) ++sharingStart_[shared + 1];
  for (std::size_t k = 1; k < sharingStart_.size(); ++k) sharingStart_[k] += sharingStart_[k - 1];
  sharings_.resize(pairs.size());
  // The write positions are a copy, because sharingStart_ must keep the starts for later lookups.
  std::vector<std::uint32_t> next(sharingStart_.begin(), sharingStart_.end() - 1);
  for (const auto& [shared, sharing] : pairs) sharings_[next[shared]++] = sharing;
}

double Direct::SiPrefix(const Value& v) {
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

// Gives the unit in millimetres for lengths and in radians for plane angles, following conversion
// units down to an SI unit. An inch defined as 25.4 of a MILLI METRE gives 0.001 * 1000 = 1 for
// the base and 25.4 * 1 = 25.4 for itself.
double Direct::UnitFactor(std::uint64_t id, std::string_view kind, int depth) const {
  // The depth limit also ends a chain of conversion units that leads back to itself.
  if (depth > kMaxUnitDepth) Refuse("units defined too deep");
  const Instance& in = Inst(id);
  // The same kind is asked for at each level, so a length unit cannot rest on an angle unit.
  if (!m_.RecordOf(in, kind)) Refuse(Label(id) + " is not a " + std::string(kind));
  if (const Record* si = m_.RecordOf(in, "SI_UNIT")) {
    const double prefix = SiPrefix(P(*si, 0));
    const Value& name = P(*si, 1);
    if (kind == "LENGTH_UNIT" && name.kind == Value::Kind::Enum && name.text == "METRE") return prefix * 1000.0;
    // Only the plain radian is known; a prefixed one falls through to the refusal.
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
    // The factor has to be a typed value holding one number, as in LENGTH_MEASURE(25.4); a bare
    // number is refused.
    if (value.kind != Value::Kind::Typed || value.count != 1) Refuse("a conversion factor without a measure");
    const double v = AsNumber(m_.values[value.first]);
    const double base = UnitFactor(AsRef(P(mr, 1)), kind, depth + 1);
    const double f = v * base;
    // Written as a negation so that NaN is refused along with zero and negative factors; the
    // second test catches a product that overflowed.
    if (!(f > 0) || !std::isfinite(f)) Refuse("a conversion factor that is not positive");
    return f;
  }
  Refuse("a unit this reader does not know");
}

Units Direct::ContextUnits(const Instance& in) const {
  Units u;
  const Record* guac = m_.RecordOf(in, "GLOBAL_UNIT_ASSIGNED_CONTEXT");
  if (!guac) Refuse("a context without units");
  for (std::uint64_t id : RefList(P(*guac, 0))) {
    const Instance& unit = Inst(id);
    if (m_.RecordOf(unit, "LENGTH_UNIT")) {
      // Zero stands for "no length unit yet", which is unambiguous because UnitFactor gives only
      // positive lengths.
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
      // The exact comparison holds where both units come from the same definition, since the same
      // arithmetic gives the same bits. Uncertainties in units other than length were skipped
      // above.
      if (UnitFactor(unit.id, "LENGTH_UNIT", 0) != u.lengthMm) Refuse("an uncertainty in another length unit");
      // A negative uncertainty means none was found, so the first usable one wins. It stays in the
      // file's length unit until UseUnitsOf scales it.
      if (u.uncertainty < 0) u.uncertainty = AsNumber(m_.values[value.first]);
    }
  }
  return u;
}

void Direct::FindUnits() {
  for (const Instance& in : m_.instances) {
    if (!m_.RecordOf(in, "GLOBAL_UNIT_ASSIGNED_CONTEXT")) continue;
    if (!m_.RecordOf(in, "GEOMETRIC_REPRESENTATION_CONTEXT")) continue;
    const Units u = ContextUnits(in);
    contexts_.emplace(in.id, u);
    // The largest unit of all contexts sets the limit in CheckFarLengths.
    largestMm_ = std::max(largestMm_, u.lengthMm);
  }
  if (contexts_.empty()) Refuse("no representation context with units");
}

// Switches the reader to the units of one representation and returns the values in force before,
// so that the caller can put them back. All refusals come before the first assignment, so a
// refused switch changes nothing.
Direct::Current Direct::UseUnitsOf(std::uint64_t rep) {
  const Current old{length_, angle_, precision_};
  const Instance& in = Inst(rep);
  if (in.recordCount != 1) Refuse("a complex representation " + Label(rep));
  const std::uint64_t context = AsRef(P(m_.FirstRecord(in), 2));
  auto c = contexts_.find(context);
  if (c == contexts_.end()) Refuse("a representation whose context has no units");
  // FindUnits accepts a context without an uncertainty; it is refused only here, when a
  // representation uses it.
  if (!(c->second.uncertainty > 0)) Refuse("a context without a length uncertainty");
  // With targetMm_ at 1000, a context in inches gives 25.4 / 1000 = 0.0254, and an uncertainty of
  // 0.01 becomes a precision of 0.000254. The precision needs the new length_, so it is set after
  // it.
  length_ = c->second.lengthMm / targetMm_;
  angle_ = c->second.angle;
  precision_ = c->second.uncertainty * length_;
  return old;
}

void Direct::CheckFarLengths() const {
  // The limit is in file units and taken for the largest unit, as a point does not tell which
  // context it belongs to. In a file with contexts of 1 mm and 25.4 mm, the millimetre data is
  // held to a limit 25.4 times tighter than its own.
  const double limit = kDirectFarMetres * 1000.0 / largestMm_;
  auto check = [&](double v, std::uint64_t id) {
    // The negated comparison makes NaN fail as well.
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
        // Parameter o is the placement and o + 1 the radius. A cone's half angle follows it and is
        // left out, being no length.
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

}  // namespace step_direct

// Values outside the range are clamped, so 0 becomes 1 and 9 becomes 4. The exchange is atomic and
// hands back the earlier count, with which a caller can restore it.
int SetStepCheckThreads(int threads) { return step_direct::g_checkThreads.exchange(std::clamp(threads, 1, 4)); }

bool StepShapeFromModel(const step::StepModel& model, double unitMetres, ops::OperationBudget& budget,
                        StepDirectShape& result, std::string& why, const StepShapeProcessing* processing,
                        double maxTolerance) {
  result = {};
  // The shape-healing tools the translation calls (periodic B-surfaces, p-curve checks).
  ShapeAlgo::Init();
  XSAlgo::Init();
  // Only NotHandled becomes a false answer with a reason; any other exception passes on to the
  // caller.
  try {
    step_direct::Direct direct(model, unitMetres, budget, processing, maxTolerance);
    direct.Run(result);
  } catch (const step_direct::NotHandled& n) {
    result = {};
    why = n.why;
    return false;
  }
  // A translation can end without a refusal and still yield nothing, when there are no roots or
  // each root's product gives a null shape.
  if (result.shape.IsNull()) {
    why = "no shape";
    return false;
  }
  // Clears a reason the caller's string may still hold from an earlier call.
  why.clear();
  return true;
}

}  // namespace kivu::pk::xt
