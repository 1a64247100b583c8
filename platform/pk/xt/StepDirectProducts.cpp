// The products of a STEP file and their assemblies: each representation's shape, the placements of
// its uses in the assembly, and a product's shape made of its representations and its uses of others.
#include "pk/xt/StepDirectReader.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include <TopLoc_Location.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax3.hxx>
#include <gp_Trsf.hxx>

namespace kivu::pk::xt::step_direct {

// Turns the product graph into shapes by recursion: a product gathers its usages and its
// representations, each usage places the shape of another product, and that product is built the
// same way. Links are mostly followed backwards, from an instance to those that name it, so the
// index behind Sharing must be built first. Finished representations and products, null ones
// included, are kept by id and served again. One set of ids in progress, depth_, stops cycles for
// both kinds. Anything not understood throws through Refuse, while parts that give no shape come
// back as null and are skipped by the callers.
TopoDS_Shape Direct::Representation(std::uint64_t id) {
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
  // Items are read in the units of this representation's own context, so the units current before
  // must be put back once the items are done; the caller may be in the middle of another
  // representation.
  const Current saved = UseUnitsOf(id);
  std::vector<TopoDS_Shape> shapes;
  for (std::uint64_t item : RefList(P(r, 1))) {
    const std::string_view t = TypeOf(item);
    // Placements, points and directions make no shape. A representation holding nothing else, as
    // an assembly's often does, gives a null shape rather than an empty compound.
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
  // A lone item is returned as it is, without a compound around it.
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

// Walks from the representation back to the shape definition representations naming it, then
// forward through the definition shape to the product definition. A chain that ends elsewhere, for
// instance at an assembly usage, is passed over without refusal; the first that fits wins.
std::uint64_t Direct::ProductOfRepresentation(std::uint64_t rep) const {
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

bool Direct::Transformation(std::uint64_t relation, gp_Trsf& trsf) {
  trsf = gp_Trsf();
  const Instance& in = Inst(relation);
  const Record* rrwt = m_.RecordOf(in, "REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION");
  const Record* rr = m_.RecordOf(in, "REPRESENTATION_RELATIONSHIP");
  // A relationship without a transformation leaves trsf the identity, and false tells Usage not to
  // move the component.
  if (!rrwt) return false;
  const std::uint64_t op = AsRef(P(*rrwt, 0));
  const Record& idt = Simple(op, "ITEM_DEFINED_TRANSFORMATION");
  std::uint64_t a1 = AsRef(P(idt, 2)), a2 = AsRef(P(idt, 3));
  // The caller must have checked that the relation has a REPRESENTATION_RELATIONSHIP record, as
  // Usage does; rr is not tested here.
  const std::uint64_t rep1 = AsRef(P(*rr, 2)), rep2 = AsRef(P(*rr, 3));
  auto holds = [&](std::uint64_t rep, std::uint64_t item) {
    const Instance& ri = Inst(rep);
    if (ri.recordCount != 1) Refuse("a complex representation " + Label(rep));
    for (std::uint64_t i : RefList(P(m_.FirstRecord(ri), 1)))
      if (i == item) return true;
    return false;
  };
  const bool okOrigin = holds(rep1, a1), okTarget = holds(rep2, a2);
  // The two placements may be listed in the opposite order to the representations. They are
  // swapped only when the given order does not fit and the crossed order fits fully; otherwise
  // they stay as written.
  if ((!okOrigin || !okTarget) && holds(rep2, a1) && holds(rep1, a2)) std::swap(a1, a2);
  // Each placement is scaled by the units of the representation that holds it, so a component in
  // inches can sit in an assembly in millimetres. Only the first call's result is kept, since the
  // second would return rep1's units.
  const Current saved = UseUnitsOf(rep1);
  const gp_Ax2 origin = Placement(a1);
  UseUnitsOf(rep2);
  const gp_Ax2 target = Placement(a2);
  Restore(saved);
  // The target comes first because SetTransformation converts coordinates between systems instead
  // of moving one onto the other. With parallel axes, an origin at x = 10 and a target at x = 100
  // give a shift of +90.
  trsf.SetTransformation(gp_Ax3(target), gp_Ax3(origin));
  return trsf.Form() != gp_Identity;
}

// The usual order is rep1 for the component (related) and rep2 for the assembly (relating). One
// matching end is enough, as the other may have no product. With relating #10 and related #20,
// rep1 of #10 and rep2 of #20 give true; no match at all counts as the usual order.
bool Direct::Reversed(std::uint64_t rep1, std::uint64_t rep2, std::uint64_t nauo) const {
  const Record& n = m_.FirstRecord(Inst(nauo));
  const std::uint64_t relating = RefAt(n, 3), related = RefAt(n, 4);
  const std::uint64_t pd1 = ProductOfRepresentation(rep1), pd2 = ProductOfRepresentation(rep2);
  if (pd1 == related || pd2 == relating) return false;
  if (pd2 == related || pd1 == relating) return true;
  return false;
}

TopoDS_Shape Direct::Usage(std::uint64_t nauo) {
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
  // A usage that no context-dependent representation places adds nothing to the assembly.
  if (!depends) return {};
  if (!pd) Refuse("a component without a product definition");
  TopoDS_Shape shape = Product(pd);
  // The transformation leads from rep1 to rep2, so a component found in rep2 needs the inverse: a
  // shift of +90 becomes -90. Move changes the location of this copy only, so the shape kept in
  // products_ stays unplaced for other usages.
  if (!shape.IsNull() && moved) shape.Move(TopLoc_Location(reversed ? trsf.Inverted() : trsf));
  return shape;
}

std::vector<std::uint64_t> Direct::SdrsThroughProperties(std::uint64_t id) const {
  std::vector<std::uint64_t> found;
  for (std::uint32_t a : Sharing(id)) {
    const Instance& prop = m_.instances[a];
    // Sharing reports a mention in whichever parameter, so the position is checked too.
    if (!IsSimple(prop, "PROPERTY_DEFINITION") || RefAt(m_.FirstRecord(prop), 2) != id) continue;
    for (std::uint32_t b : Sharing(prop.id))
      if (IsSimple(m_.instances[b], "SHAPE_DEFINITION_REPRESENTATION") &&
          RefAt(m_.FirstRecord(m_.instances[b]), 0) == prop.id)
        found.push_back(m_.instances[b].id);
  }
  return found;
}

bool Direct::UsedByTolerance(std::uint64_t id) const {
  for (std::uint32_t a : Sharing(id)) {
    const Instance& user = m_.instances[a];
    for (std::uint32_t k = 0; k < user.recordCount; ++k) {
      const std::string_view t = m_.records[user.firstRecord + k].type;
      // The name needs something before the suffix: FLATNESS_TOLERANCE counts,
      // PLUS_MINUS_TOLERANCE is excepted. Every record of a complex instance is tried.
      if (t.size() > 10 && t.substr(t.size() - 10) == "_TOLERANCE" && t != "PLUS_MINUS_TOLERANCE") return true;
    }
  }
  return false;
}

TopoDS_Shape Direct::Product(std::uint64_t pd) {
  if (auto s = products_.find(pd); s != products_.end()) return s->second;
  // A failed insertion means this product is still being built further up the recursion.
  if (!depth_.insert(pd).second) Refuse("an assembly that contains itself");
  // One recursion per level of assemblies: the depth is bounded (the bounds of the file's graph
  // refuse deeper files before this reader runs).
  struct Level {
    int& n;
    explicit Level(int& count) : n(++count) {}
    // The destructor lowers the count when a refusal unwinds the stack as well.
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
          // Usages in which this product is the component also turn up here; taking them would put
          // the parent inside its own part.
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
        // Complex relationships, such as those carrying a transformation, are not followed here.
        if (!IsSimple(srr, "SHAPE_REPRESENTATION_RELATIONSHIP")) continue;
        const Record& sr = m_.FirstRecord(srr);
        // The relationship may name this representation at either end: for #5, both (#5, #9) and
        // (#9, #5) lead to #9.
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
      // An aspect needs at least one solid or face among its items, and none of those already
      // translated.
      if (!recognized || bound) continue;
      const TopoDS_Shape s = Representation(rep);
      if (s.IsNull()) continue;
      one = s;
      builder_.Add(all, s);
      ++shapes;
    }
    // A single shape of the product's own is returned bare; with components present, even just
    // one, the result is the compound.
    result = shapes == 1 && components == 0 ? one : TopoDS_Shape(all);
  }
  depth_.erase(pd);
  // A part used twenty times is translated at its first usage and taken from here for the other
  // nineteen.
  products_.emplace(pd, result);
  return result;
}

}  // namespace kivu::pk::xt::step_direct
