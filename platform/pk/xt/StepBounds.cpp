#include "pk/xt/StepBounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace kivu::pk::xt {

namespace {
std::mutex g_limitsMutex;
StepReadLimits g_limits;
}  // namespace

StepReadLimits StepLimits() {
  std::lock_guard<std::mutex> lock(g_limitsMutex);
  return g_limits;
}

StepReadLimits SetStepLimits(const StepReadLimits& limits) {
  std::lock_guard<std::mutex> lock(g_limitsMutex);
  return std::exchange(g_limits, limits);
}

namespace step {

namespace {

// Ten size boxes (500 m about the origin): lengths beyond come only from damaged numbers (the limit
// the readers have always kept).
constexpr double kFarMetres = 5000.0;
// The kernel's resolution: no radius is smaller.
constexpr double kResolutionMetres = 1e-8;
// The length units a part is drawn in: from micrometres to kilometres.
constexpr double kSmallestUnitMetres = 1e-6, kLargestUnitMetres = 1e3;
constexpr int kMaxDegree = 25;
// Unit definitions over other units followed at most.
constexpr int kMaxUnitDepth = 4;
// The memory a read takes beside the parsed graph: the B-curves' and B-surfaces' poles past the
// counts real parts have cost about this much each through the transfer and its healing (measured:
// 3.8 kB a pole of a long B-curve).
constexpr std::size_t kLongCurvePoles = 1'000, kLongSurfacePoles = 10'000;
constexpr std::size_t kBytesPerLongCurvePole = 4'096, kBytesPerLongSurfacePole = 1'024;

class Bounds {
 public:
  Bounds(const StepModel& model, std::size_t fileBytes, const StepReadLimits& limits)
      : m_(model), fileBytes_(fileBytes), limits_(limits) {}

  BrokenBound Run() {
    if (!Units()) return broken_;
    for (std::size_t i = 0; i < m_.instances.size(); ++i)
      if (!Entity(m_.instances[i])) return broken_;
    if (!Acyclic() || !Assemblies() || !Memory()) return broken_;
    return {};
  }

 private:
  bool Fail(std::uint64_t id, PK_ERROR_code_t code, const std::string& why) {
    broken_.code = code;
    broken_.why = id ? "entity #" + std::to_string(id) + " " + why : why;
    return false;
  }
  static std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
  }
  const Value* Param(const Record& r, std::uint32_t i) const { return m_.Param(r, i); }
  const Value* List(const Record& r, std::uint32_t i) const {
    const Value* v = m_.Param(r, i);
    return v && v->kind == Value::Kind::List ? v : nullptr;
  }
  const Value& Member(const Value& list, std::uint32_t i) const { return m_.values[list.first + i]; }
  std::size_t IndexOf(const Instance* in) const { return static_cast<std::size_t>(in - m_.instances.data()); }

  // ---- Units ------------------------------------------------------------------------------------

  // Metres per unit of the length unit `in`; NaN for a unit this pass does not know.
  double UnitMetres(const Instance& in, int depth) const {
    constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();
    if (depth > kMaxUnitDepth) return kUnknown;
    if (const Record* si = m_.RecordOf(in, "SI_UNIT")) {
      const Value* prefix = Param(*si, 0);
      const Value* name = Param(*si, 1);
      if (!name || name->kind != Value::Kind::Enum || name->text != "METRE") return kUnknown;
      if (!prefix || prefix->kind == Value::Kind::Unset) return 1.0;
      static const std::pair<std::string_view, double> kPrefixes[] = {
          {"EXA", 1e18},  {"PETA", 1e15},  {"TERA", 1e12},    {"GIGA", 1e9},   {"MEGA", 1e6},  {"KILO", 1e3},
          {"HECTO", 1e2}, {"DECA", 1e1},   {"DECI", 1e-1},    {"CENTI", 1e-2}, {"MILLI", 1e-3}, {"MICRO", 1e-6},
          {"NANO", 1e-9}, {"PICO", 1e-12}, {"FEMTO", 1e-15}, {"ATTO", 1e-18}};
      for (const auto& [text, factor] : kPrefixes)
        if (prefix->kind == Value::Kind::Enum && prefix->text == text) return factor;
      return kUnknown;
    }
    if (const Record* cb = m_.RecordOf(in, "CONVERSION_BASED_UNIT")) {
      const Value* ref = Param(*cb, 1);
      const Instance* measure = ref && ref->kind == Value::Kind::Ref ? m_.Find(ref->ref) : nullptr;
      if (!measure || measure->recordCount != 1) return kUnknown;
      const Record& mr = m_.FirstRecord(*measure);
      const Value* value = Param(mr, 0);
      const Value* base = Param(mr, 1);
      if (!value || !base || base->kind != Value::Kind::Ref) return kUnknown;
      const Value* number = value->kind == Value::Kind::Typed && value->count == 1 ? &Member(*value, 0) : value;
      if (!number->IsNumber()) return kUnknown;
      const Instance* baseUnit = m_.Find(base->ref);
      if (!baseUnit || !m_.RecordOf(*baseUnit, "LENGTH_UNIT")) return kUnknown;
      const double b = UnitMetres(*baseUnit, depth + 1);
      return std::isnan(b) ? kUnknown : number->real * b;
    }
    return kUnknown;
  }

  // Every length unit the file defines lies in the range; the largest and smallest set the limits
  // of lengths (a file without a unit this pass knows counts as millimetres, OCCT's default).
  bool Units() {
    for (const Instance& in : m_.instances) {
      if (in.recordCount < 2 || !m_.RecordOf(in, "LENGTH_UNIT")) continue;
      const double metres = UnitMetres(in, 0);
      if (std::isnan(metres)) continue;
      if (!(metres >= kSmallestUnitMetres && metres <= kLargestUnitMetres))
        return Fail(in.id, PK_ERROR_bad_geometry,
                    "is a length unit of " + Number(metres) + " m, outside 1e-06 to 1000 m per unit");
      largest_ = std::max(largest_, metres);
      smallest_ = std::min(smallest_, metres);
    }
    if (largest_ == 0) largest_ = smallest_ = 1e-3;
    farUnits_ = kFarMetres / largest_;
    resolutionUnits_ = kResolutionMetres / smallest_;
    return true;
  }

  // ---- Entities ---------------------------------------------------------------------------------

  bool Far(const Value* v, std::uint64_t id) {
    if (v && v->IsNumber() && !(std::fabs(v->real) <= farUnits_))
      return !Fail(id, PK_ERROR_bad_geometry, "has a length of " + Number(v->real) + ", far outside the size box");
    return false;
  }
  // A radius (or semi-axis) that must be positive: at least the resolution and not far.
  bool BadRadius(const Value* v, std::uint64_t id, bool zeroAllowed = false) {
    if (Far(v, id)) return true;
    if (!v || !v->IsNumber()) return false;
    if (zeroAllowed ? v->real >= 0 : v->real >= resolutionUnits_) return false;
    return !Fail(id, PK_ERROR_bad_geometry,
                 "has a radius of " + Number(v->real) + (zeroAllowed ? ", below zero" : ", below the resolution"));
  }
  // A list of numbers of `lowest` to `highest` members.
  bool BadCoordinates(const Value* list, std::uint64_t id, std::uint32_t lowest, const char* what) {
    if (!list) return false;
    if (list->count < lowest || list->count > 3)
      return !Fail(id, PK_ERROR_bad_geometry, "is " + std::string(what) + " of " + std::to_string(list->count) + " coordinates");
    return false;
  }
  bool BadDegree(const Value* v, std::uint64_t id) {
    if (!v || v->kind != Value::Kind::Integer || (v->integer >= 1 && v->integer <= kMaxDegree)) return false;
    return !Fail(id, PK_ERROR_bad_geometry, "has a B-spline degree of " + std::to_string(v->integer) + ", outside 1 to 25");
  }
  // Knots of a B-spline of `degree` and `poles` poles: as many multiplicities as knots, each 1 to the
  // degree plus one, knots that never decrease, multiplicities that add up to the poles plus the
  // degree plus one.
  bool BadKnots(const Value* mults, const Value* knots, const Value* degree, std::size_t poles, std::uint64_t id) {
    if (!mults || !knots || !degree || degree->kind != Value::Kind::Integer) return false;
    if (mults->count != knots->count)
      return !Fail(id, PK_ERROR_bad_geometry, "has knots and multiplicities that do not match");
    std::int64_t sum = 0;
    for (std::uint32_t i = 0; i < mults->count; ++i) {
      const Value& m = Member(*mults, i);
      if (m.kind != Value::Kind::Integer) continue;
      if (m.integer < 1 || m.integer > degree->integer + 1)
        return !Fail(id, PK_ERROR_bad_geometry, "has a knot multiplicity of " + std::to_string(m.integer) +
                                                    ", outside 1 to the degree plus one");
      sum += m.integer;
      const Value& k = Member(*knots, i);
      if (i > 0 && k.IsNumber() && Member(*knots, i - 1).IsNumber() && k.real < Member(*knots, i - 1).real)
        return !Fail(id, PK_ERROR_bad_geometry, "has knots that decrease");
    }
    if (sum != static_cast<std::int64_t>(poles) + degree->integer + 1)
      return !Fail(id, PK_ERROR_bad_geometry, "has knots that do not fit the poles");
    return false;
  }
  bool TooManyPoles(std::size_t poles, std::size_t limit, std::uint64_t id, const char* what) {
    if (poles <= limit) return false;
    return !Fail(id, PK_ERROR_file_too_large, "is " + std::string(what) + " of " + std::to_string(poles) +
                                                  " poles, more than the limit of " + std::to_string(limit));
  }

  bool Curve(const Instance& in, const Record& spline, std::uint32_t o, const Record* knots, std::uint32_t ko) {
    const Value* degree = Param(spline, o);
    const Value* poles = List(spline, o + 1);
    if (BadDegree(degree, in.id)) return false;
    if (!poles) return true;
    if (TooManyPoles(poles->count, limits_.curvePoles, in.id, "a B-curve")) return false;
    if (knots && BadKnots(List(*knots, ko), List(*knots, ko + 1), degree, poles->count, in.id)) return false;
    if (poles->count > kLongCurvePoles) longPoleBytes_ += (poles->count - kLongCurvePoles) * kBytesPerLongCurvePole;
    return true;
  }
  bool Surface(const Instance& in, const Record& spline, std::uint32_t o, const Record* knots, std::uint32_t ko) {
    const Value* ud = Param(spline, o);
    const Value* vd = Param(spline, o + 1);
    const Value* rows = List(spline, o + 2);
    if (BadDegree(ud, in.id) || BadDegree(vd, in.id)) return false;
    if (!rows) return true;
    std::size_t poles = 0, columns = 0;
    for (std::uint32_t i = 0; i < rows->count; ++i) {
      const Value& row = Member(*rows, i);
      if (row.kind != Value::Kind::List) continue;
      if (i == 0) columns = row.count;
      if (row.count != columns) return Fail(in.id, PK_ERROR_bad_geometry, "is a B-surface with rows of different lengths");
      poles += row.count;
    }
    if (TooManyPoles(poles, limits_.surfacePoles, in.id, "a B-surface")) return false;
    if (knots && (BadKnots(List(*knots, ko), List(*knots, ko + 2), ud, rows->count, in.id) ||
                  BadKnots(List(*knots, ko + 1), List(*knots, ko + 3), vd, columns, in.id)))
      return false;
    if (poles > kLongSurfacePoles) longPoleBytes_ += (poles - kLongSurfacePoles) * kBytesPerLongSurfacePole;
    return true;
  }

  // A face without bounds is the whole of its surface: nonsense on a surface without end.
  bool Unbounded(const Record& face, std::uint64_t id) {
    const Value* bounds = List(face, 1);
    const Value* surface = Param(face, 2);
    if (!bounds || bounds->count != 0 || !surface || surface->kind != Value::Kind::Ref) return false;
    const Instance* s = m_.Find(surface->ref);
    if (!s || s->recordCount != 1) return false;
    const std::string_view t = m_.FirstRecord(*s).type;
    if (t != "PLANE" && t != "CYLINDRICAL_SURFACE" && t != "CONICAL_SURFACE" && t != "SURFACE_OF_LINEAR_EXTRUSION")
      return false;
    return !Fail(id, PK_ERROR_bad_geometry, "is a face without bounds on an unbounded surface");
  }

  bool TwiceInShell(const Value* faces, std::uint64_t id) {
    if (!faces) return false;
    seen_.clear();
    for (std::uint32_t i = 0; i < faces->count; ++i) {
      const Value& f = Member(*faces, i);
      if (f.kind == Value::Kind::Ref) seen_.push_back(f.ref);
    }
    std::sort(seen_.begin(), seen_.end());
    const auto twice = std::adjacent_find(seen_.begin(), seen_.end());
    if (twice == seen_.end()) return false;
    return !Fail(id, PK_ERROR_bad_geometry, "is a shell that lists face #" + std::to_string(*twice) + " more than once");
  }

  bool Entity(const Instance& in) {
    // Lists: none longer than the longest a B-surface may have.
    const Record& last = m_.records[in.firstRecord + in.recordCount - 1];
    const std::size_t end = static_cast<std::size_t>(last.first) + last.count;
    for (std::size_t v = valuesDone_; v < end; ++v)
      if (m_.values[v].kind == Value::Kind::List && m_.values[v].count > limits_.surfacePoles)
        return Fail(in.id, PK_ERROR_file_too_large, "holds a list of " + std::to_string(m_.values[v].count) +
                                                        " members, more than the limit of " +
                                                        std::to_string(limits_.surfacePoles));
    valuesDone_ = std::max(valuesDone_, end);

    const bool simple = in.recordCount == 1;
    const std::uint32_t o = simple ? 1 : 0;  // a simple record starts with its name
    if (!simple) {
      if (const Record* spline = m_.RecordOf(in, "B_SPLINE_CURVE"))
        return Curve(in, *spline, 0, m_.RecordOf(in, "B_SPLINE_CURVE_WITH_KNOTS"), 0);
      if (const Record* spline = m_.RecordOf(in, "B_SPLINE_SURFACE"))
        return Surface(in, *spline, 0, m_.RecordOf(in, "B_SPLINE_SURFACE_WITH_KNOTS"), 0);
    }
    for (std::uint32_t k = 0; k < in.recordCount; ++k) {
      const Record& r = m_.records[in.firstRecord + k];
      const std::string_view t = r.type;
      if (t == "CARTESIAN_POINT") {
        const Value* c = List(r, o);
        if (BadCoordinates(c, in.id, 1, "a point")) return false;
        if (c)
          for (std::uint32_t i = 0; i < c->count; ++i)
            if (Far(&Member(*c, i), in.id)) return false;
      } else if (t == "DIRECTION") {
        if (BadCoordinates(List(r, o), in.id, 2, "a direction")) return false;
      } else if (t == "VECTOR") {
        if (Far(Param(r, o + 1), in.id)) return false;
      } else if (t == "CIRCLE") {
        // Circles in a surface's parameters (p-curves) have radii in its parameters, not lengths.
        const Value* placement = Param(r, o);
        const Instance* p = placement && placement->kind == Value::Kind::Ref ? m_.Find(placement->ref) : nullptr;
        const bool planar = p && p->recordCount == 1 && m_.FirstRecord(*p).type == "AXIS2_PLACEMENT_2D";
        if (planar ? Far(Param(r, o + 1), in.id) : BadRadius(Param(r, o + 1), in.id)) return false;
      } else if (t == "ELLIPSE") {
        if (BadRadius(Param(r, o + 1), in.id) || BadRadius(Param(r, o + 2), in.id)) return false;
      } else if (t == "CYLINDRICAL_SURFACE" || t == "SPHERICAL_SURFACE") {
        if (BadRadius(Param(r, o + 1), in.id)) return false;
      } else if (t == "CONICAL_SURFACE") {
        if (BadRadius(Param(r, o + 1), in.id, true)) return false;
      } else if (t == "TOROIDAL_SURFACE" || t == "DEGENERATE_TOROIDAL_SURFACE") {
        if (BadRadius(Param(r, o + 1), in.id, true) || BadRadius(Param(r, o + 2), in.id)) return false;
      } else if (simple && t == "B_SPLINE_CURVE_WITH_KNOTS") {
        return Curve(in, r, 1, &r, 6);
      } else if (simple && (t == "B_SPLINE_CURVE" || t == "BEZIER_CURVE" || t == "UNIFORM_CURVE" ||
                            t == "QUASI_UNIFORM_CURVE")) {
        return Curve(in, r, 1, nullptr, 0);
      } else if (simple && t == "B_SPLINE_SURFACE_WITH_KNOTS") {
        return Surface(in, r, 1, &r, 8);
      } else if (simple && (t == "B_SPLINE_SURFACE" || t == "BEZIER_SURFACE" || t == "UNIFORM_SURFACE" ||
                            t == "QUASI_UNIFORM_SURFACE")) {
        return Surface(in, r, 1, nullptr, 0);
      } else if (simple && (t == "ADVANCED_FACE" || t == "FACE_SURFACE")) {
        if (Unbounded(r, in.id)) return false;
      } else if (simple && (t == "CLOSED_SHELL" || t == "OPEN_SHELL")) {
        if (TwiceInShell(List(r, 1), in.id)) return false;
      }
    }
    return true;
  }

  // ---- References that lead back ----------------------------------------------------------------

  // The values of instance i: from where the values of the one before end to where its last record's
  // parameters end (lists come before the lists and records that hold them).
  std::size_t ValuesEnd(std::size_t i) const {
    const Instance& in = m_.instances[i];
    const Record& last = m_.records[in.firstRecord + in.recordCount - 1];
    return static_cast<std::size_t>(last.first) + last.count;
  }

  // No chain of references leads from an instance back to itself (OCCT's reader and transfer follow
  // such chains by recursion, without end). A walk in depth, with an explicit stack.
  bool Acyclic() {
    const std::size_t n = m_.instances.size();
    std::vector<std::uint8_t> state(n, 0);  // 0 not reached, 1 on the walk's path, 2 done
    std::vector<std::size_t> begins(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) begins[i + 1] = std::max(begins[i], ValuesEnd(i));
    struct Step {
      std::size_t instance, next;
    };
    std::vector<Step> stack;
    for (std::size_t root = 0; root < n; ++root) {
      if (state[root]) continue;
      state[root] = 1;
      stack.push_back({root, begins[root]});
      while (!stack.empty()) {
        Step& top = stack.back();
        if (top.next >= begins[top.instance + 1]) {
          state[top.instance] = 2;
          stack.pop_back();
          continue;
        }
        const Value& v = m_.values[top.next++];
        if (v.kind != Value::Kind::Ref) continue;
        const Instance* target = m_.Find(v.ref);
        if (!target) continue;
        const std::size_t t = IndexOf(target);
        if (state[t] == 1)
          return Fail(target->id, PK_ERROR_bad_geometry,
                      t == top.instance ? "refers to itself"
                                        : "is led back to by its own references (through #" +
                                              std::to_string(m_.instances[top.instance].id) + ")");
        if (state[t] == 0) {
          state[t] = 1;
          stack.push_back({t, begins[t]});
        }
      }
    }
    return true;
  }

  // ---- Assemblies -------------------------------------------------------------------------------

  static bool IsUsage(std::string_view type) {
    return type == "NEXT_ASSEMBLY_USAGE_OCCURRENCE" || type == "PRODUCT_DEFINITION_USAGE" ||
           type == "ASSEMBLY_COMPONENT_USAGE" || type == "SPECIFIED_HIGHER_USAGE_OCCURRENCE" ||
           type == "PROMISSORY_USAGE_OCCURRENCE" || type == "QUANTIFIED_ASSEMBLY_COMPONENT_USAGE";
  }

  // Assemblies (product definitions with components) nest at most the depth limit, and none contains
  // itself.
  bool Assemblies() {
    const std::size_t n = m_.instances.size();
    std::vector<std::pair<std::size_t, std::size_t>> uses;  // (assembly, component) by instance index
    for (const Instance& in : m_.instances) {
      if (in.recordCount != 1 || !IsUsage(m_.FirstRecord(in).type)) continue;
      const Value* relating = Param(m_.FirstRecord(in), 3);
      const Value* related = Param(m_.FirstRecord(in), 4);
      if (!relating || !related || relating->kind != Value::Kind::Ref || related->kind != Value::Kind::Ref) continue;
      const Instance* a = m_.Find(relating->ref);
      const Instance* c = m_.Find(related->ref);
      if (a && c) uses.emplace_back(IndexOf(a), IndexOf(c));
    }
    if (uses.empty()) return true;
    std::sort(uses.begin(), uses.end());
    // The depth of each assembly: 1 for a part, one more than its deepest component for an assembly.
    std::vector<int> depth(n, 0);  // 0 not reached, -1 on the walk's path
    struct Step {
      std::size_t definition, next;  // `next` indexes `uses`
    };
    std::vector<Step> stack;
    auto first = [&](std::size_t d) {
      return static_cast<std::size_t>(std::lower_bound(uses.begin(), uses.end(), std::make_pair(d, std::size_t{0})) -
                                      uses.begin());
    };
    for (const auto& [root, unused] : uses) {
      if (depth[root]) continue;
      depth[root] = -1;
      stack.push_back({root, first(root)});
      while (!stack.empty()) {
        Step& top = stack.back();
        if (top.next < uses.size() && uses[top.next].first == top.definition) {
          const std::size_t c = uses[top.next++].second;
          if (depth[c] == -1)
            return Fail(m_.instances[c].id, PK_ERROR_bad_geometry, "is an assembly that contains itself");
          if (depth[c] == 0) {
            depth[c] = -1;
            stack.push_back({c, first(c)});
          }
          continue;
        }
        int deepest = 0;
        for (std::size_t u = first(top.definition); u < uses.size() && uses[u].first == top.definition; ++u)
          deepest = std::max(deepest, depth[uses[u].second]);
        depth[top.definition] = deepest + 1;
        if (depth[top.definition] > limits_.assemblyDepth)
          return Fail(m_.instances[top.definition].id, PK_ERROR_file_too_large,
                      "nests assemblies more than " + std::to_string(limits_.assemblyDepth) + " deep");
        stack.pop_back();
      }
    }
    return true;
  }

  // ---- Memory -----------------------------------------------------------------------------------

  // The parsed graph itself, a second graph of the same size where OCCT's reader reads the file, and
  // the long B-curves and B-surfaces.
  bool Memory() {
    const std::size_t graph = m_.values.capacity() * sizeof(Value) + m_.records.capacity() * sizeof(Record) +
                              m_.instances.capacity() * sizeof(Instance) + fileBytes_;
    const std::size_t need = 2 * graph + longPoleBytes_;
    const std::size_t limit = ReadMemoryLimit(fileBytes_, limits_);
    if (need <= limit) return true;
    constexpr double kMb = 1024.0 * 1024.0;
    return Fail(0, PK_ERROR_file_too_large,
                "reading it would take about " + std::to_string(static_cast<long long>(need / kMb)) +
                    " MB, more than the limit of " + std::to_string(static_cast<long long>(limit / kMb)) + " MB");
  }

  const StepModel& m_;
  const std::size_t fileBytes_;
  const StepReadLimits& limits_;
  BrokenBound broken_;
  double largest_ = 0, smallest_ = std::numeric_limits<double>::infinity();
  double farUnits_ = 0, resolutionUnits_ = 0;
  std::size_t valuesDone_ = 0;
  std::size_t longPoleBytes_ = 0;
  std::vector<std::uint64_t> seen_;
};

}  // namespace

std::size_t ReadMemoryLimit(std::size_t fileBytes, const StepReadLimits& limits) {
  const double multiple = static_cast<double>(fileBytes) * std::max(1.0, limits.memoryMultiple);
  // Small files may take what the parts of a few megabytes take.
  const double floor = 64.0 * 1024 * 1024;
  return static_cast<std::size_t>(std::min(static_cast<double>(limits.memoryBytes), std::max(multiple, floor)));
}

BrokenBound FindBrokenBound(const StepModel& model, std::size_t fileBytes, const StepReadLimits& limits) {
  return Bounds(model, fileBytes, limits).Run();
}

}  // namespace step
}  // namespace kivu::pk::xt
