// Building the node graph of stored parts for writing.
//
// Entities are written in tag order (for a received part that is the order of the file it came from),
// the root first; the nodes the store does not keep as entities (dummy fins, geometric owners, NURBS
// data, attribute definitions and values, lists, the 2-D curves of SP-curves) follow them. Node
// identifiers are the entities' identifiers; links the store does not keep (face chains of shells,
// sharing chains of geometry, fin chains at vertices) are rebuilt from the store's lists.
#include <algorithm>
#include <cstdio>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "pk/api/pk_deadline.h"
#include "pk/api/pk_types.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/Point.h"
#include "pk/geometry/Surface.h"
#include "pk/geometry/Transform.h"
#include "pk/ops/GuardedCall.h"
#include "pk/store/PartOps.h"
#include "pk/xt/XtStore.h"

namespace kivu::pk::xt {

namespace {

using store::Tag;
using store::TagList;

// Carries a failure out of any depth of the graph building. It does not derive from
// std::exception, so TransmitGraph catches it separately and turns code and message into the
// returned XtStatus.
struct TransmitError {
  int code;
  std::string message;
};

// Leaves the building at once by throwing. The half-filled graph lives in the Transmitter and goes
// with it, so a caller's output is not touched.
[[noreturn]] void Fail(int code, std::string message) { throw TransmitError{code, std::move(message)}; }

// The modeller version this layer writes under (the version part of the schema key).
constexpr int kModellerVersion = 3500000;
// The number FindSchema is asked for when the plain layout is chosen; it is also written as the
// file's schema number and as the last part of its schema key.
constexpr int kPlainSchema = 20000;

std::array<double, 3> A(const geom::Vec3& v) { return {v.x, v.y, v.z}; }

// One fin of an edge's ring as written: a real fin (tag) or a dummy fin (index only).
struct RingFin {
  // Zero marks a dummy fin. PrepareBody then gives it an auxiliary node and stores that node's
  // index below; for a real fin the index is that of its entity.
  Tag tag = 0;
  int index = 0;
  bool positive = true;
};

// Builds one graph from one session and is used once: Run moves the finished graph out, and
// FinishHighest then works on that graph with the identifiers still held here. Preparation fills
// lookup tables for all parts first, then every entity is turned into a node from its record and
// those tables. Entity nodes collect in main_, nodes without an entity in aux_, and both are
// joined at the end.
class Transmitter {
 public:
  Transmitter(const store::Session& s, bool described) : s_(s), described_(described) {
    // Every node is made against this schema, so a node type that it lacks ends the building in
    // Make.
    schema_ = described ? &CurrentSchema() : FindSchema(kPlainSchema);
  }

  // The steps depend on their order. All entities are numbered before any preparation, because
  // preparation stores node indices, and preparation is complete for all parts before the first
  // entity node is written, because the nodes read chains, rings and owners from its tables.
  XtGraph Run(const std::vector<Tag>& given) {
    // Parts: the given ones, then the parts their assemblies instance.
    std::vector<Tag> parts;
    // Keeps a part that is instanced several times from being listed twice, and also ends the
    // recursion when assemblies instance each other in a circle.
    std::unordered_set<Tag> partSet;
    std::function<void(Tag, int)> addPart = [&](Tag p, int depth) {
      // Given parts are at depth 0, so a chain reaching depth 64 is accepted and depth 65 is
      // refused. The limit bounds the recursion on the call stack.
      if (depth > 64) Fail(PK_ERROR_bad_value, "assemblies nested more than 64 deep");
      if (!partSet.insert(p).second) return;
      parts.push_back(p);
      if (const store::Assembly* a = s_.Get<store::Assembly>(p))
        for (Tag in : a->sub_instances)
          if (const store::Instance* inst = s_.Get<store::Instance>(in)) addPart(inst->part, depth + 1);
    };
    for (Tag p : given) addPart(p, 0);

    // Every entity of every part, root first, then in tag order.
    std::vector<Tag> entities;
    for (Tag p : parts) {
      for (Tag t : store::PartRecords(s_, p)) {
        // An entity reported for two parts belongs to the first one only, so it gets one node and
        // one owning part.
        if (partOf_.emplace(t, p).second) {
          entities.push_back(t);
          own_[p].push_back(t);
        }
      }
    }
    const bool block = given.size() > 1;
    // Sorting mixes the entities of all parts by tag. For a single part, the root is then taken
    // out and put in front, which relies on PartRecords listing the part itself.
    std::sort(entities.begin(), entities.end());
    if (!block) {
      entities.erase(std::find(entities.begin(), entities.end(), given[0]));
      entities.insert(entities.begin(), given[0]);
    }
    // Index 1 belongs to the root. With several given parts that is the block node made below, so
    // entities start at 2; with one part it is the part's own node, which stands first in the
    // list.
    next_ = block ? 2 : 1;
    // After this loop only Aux advances next_, which is what keeps the indices of the auxiliary
    // nodes contiguous.
    for (Tag t : entities) index_[t] = next_++;
    for (Tag p : parts) PreparePart(p);
    for (Tag p : parts) {
      // Groups follow once every part is prepared. The membership nodes made here must exist
      // before the entity nodes, whose attribute chains run on into them.
      if (const store::Body* b = s_.Get<store::Body>(p)) PrepareGroups(b->groups);
      if (const store::Assembly* a = s_.Get<store::Assembly>(p)) PrepareGroups(a->groups);
    }
    // Fills the per-definition chains that the attribute nodes link through later, and keeps the
    // index of the list node for the part's own node.
    for (Tag p : parts) parts_[p].attribChains = AttributeList(p);

    g_.info.modellerVersion = kModellerVersion;
    g_.info.schemaNumber = described_ ? kCurrentSchemaNumber : kPlainSchema;
    g_.info.baseSchema = described_ ? kBaseSchemaNumber : 0;
    g_.info.maxNodeTypes = described_ ? MaxNodeTypes() : 0;
    // The plain layout gives SCH_3500000_20000. The described one has the current schema number in
    // the third place and adds the base schema number as a fourth part.
    g_.info.schemaKey = "SCH_" + std::to_string(kModellerVersion) + "_" + std::to_string(g_.info.schemaNumber) +
                        (described_ ? "_" + std::to_string(kBaseSchemaNumber) : "");
    g_.info.modeller = ": TRANSMIT FILE created by modeller version " + std::to_string(kModellerVersion);
    g_.info.hasHeader = true;
    g_.info.part[0] = {{"MC", "unknown"},      {"MC_MODEL", "unknown"}, {"MC_ID", "unknown"},
                       {"OS", "unknown"},      {"OS_RELEASE", "unknown"}, {"FRU", "kivu"},
                       {"APPL", "kivu"},       {"SITE", "unknown"},     {"USER", "unknown"},
                       {"FORMAT", "text"},     {"GUISE", "transmit"},   {"KEY", "unknown"},
                       {"FILE", "unknown"},    {"DATE", "unknown"}};

    if (block) {
      // Type 176 is taken only when the layout is described and has it; otherwise the root is a
      // type 74 node, the type AttributeList also uses for its blocks.
      const bool partBlock = schema_->Find(176) != nullptr && described_;
      XtNode root = Make(partBlock ? 176 : 74, 1, static_cast<int>(given.size()));
      root.Set("n_entries", static_cast<double>(given.size()));
      std::vector<double> entries;
      // Entries keep the order in which the caller gave the parts, not tag order. Parts that were
      // only reached through instances are not listed.
      for (Tag p : given) entries.push_back(index_.at(p));
      root.SetItems("entries", entries);
      main_.push_back(std::move(root));
    }
    // Writing an entity can append auxiliary nodes, for example NURBS data or geometric owners.
    // They go to aux_, so main_ stays in index order and aux_ can simply follow it.
    for (Tag t : entities) main_.push_back(EntityNode(t));
    for (XtNode& n : main_) g_.nodes.push_back(std::move(n));
    for (XtNode& n : aux_) g_.nodes.push_back(std::move(n));
    // One layout is recorded for each node type in the graph; emplace ignores the repeated types.
    for (const XtNode& n : g_.nodes) g_.layouts.emplace(n.type, n.layout);
    if (!g_.Reindex()) Fail(PK_ERROR_internal_error, "two written nodes share an index");
    // Moves the graph out and leaves this object without it. The tables parts_ and index_ stay,
    // since FinishHighest needs them.
    return std::move(g_);
  }

 private:
  // ---- Node helpers ----
  XtNode Make(int type, int index, int varLength = 0) {
    // The variable length has to be known when the node is made. Callers therefore gather or count
    // their values first.
    const LayoutPtr& layout = schema_->Find(type);
    if (!layout) Fail(PK_ERROR_unsupported_operation, "the written layout has no " + NodeTypeName(type) + " nodes");
    return MakeNode(layout, index, varLength);
  }
  // Appends a node that has no entity behind it and gives it the next index. The returned
  // reference holds only until the next call, since the vector may move its storage; code that
  // makes more nodes in between keeps the index and goes back through AuxAt.
  XtNode& Aux(int type, int varLength = 0) {
    aux_.push_back(Make(type, next_++, varLength));
    return aux_.back();
  }
  // Gives 0, the null link, both for tag 0 and for an entity that is not part of this file.
  // Callers use that second case to skip instances and group members that are not written.
  int Idx(Tag t) const {
    if (t == 0) return 0;
    auto it = index_.find(t);
    return it == index_.end() ? 0 : it->second;
  }
  // For references that must resolve: a missing entity, or one of another class, stops the
  // transmit with an internal error instead of writing a null link.
  template <class T>
  const T& Rec(Tag t) const {
    const T* r = s_.Get<T>(t);
    if (r == nullptr) Fail(PK_ERROR_internal_error, "entity " + std::to_string(t) + " is missing from the store");
    return *r;
  }
  // Sets both neighbours of the entry at position `at`, with 0 at the ends: in a chain of a, b, c,
  // position 1 gets c as next and a as previous. The position must lie inside the chain. For the
  // size that PosIn returns for an absent tag, the last entry would become the previous one.
  static void Link(XtNode& n, const TagList& chain, size_t at, const Transmitter& tx, const char* next,
                   const char* previous) {
    n.Set(next, at + 1 < chain.size() ? tx.Idx(chain[at + 1]) : 0);
    n.Set(previous, at > 0 ? tx.Idx(chain[at - 1]) : 0);
  }
  // A tolerance of zero or less counts as none and is written as the null real, not as 0.
  static double Tol(double t) { return t > 0.0 ? t : kNullReal; }

  // ---- Per-part preparation ----
  struct PartInfo {
    // Starts from the part's record, is raised to the largest identifier found among its entities,
    // and grows with each NewId. It is written only by FinishHighest, when no more identifiers can
    // be given out.
    int highestId = 0;
    // The boundary and construction chains decide the next and previous links of geometry nodes,
    // and their first entries are the heads written in the part's node.
    TagList boundarySurfaces, boundaryCurves, boundaryPoints;
    TagList constructionSurfaces, constructionCurves, constructionPoints;
    std::vector<Tag> attribs;  // attributes of the part's entities in write order
    int attribChains = 0;
  };

  // Identifiers are unique within a part: with a highest identifier of 40 the next one is 41.
  // PreparePart must have raised the count over all existing entities before the first call, or a
  // new identifier could repeat an existing one.
  int NewId(Tag part) { return ++parts_[part].highestId; }

  // Collects what the entity nodes of one part need. The identifier count comes first because
  // PrepareBody may already hand out an identifier, and the geometry tags are recorded before the
  // dependents are looked up through them.
  void PreparePart(Tag part) {
    PartInfo& pi = parts_[part];
    if (const store::Body* b = s_.Get<store::Body>(part)) pi.highestId = b->highest_ident;
    if (const store::Assembly* a = s_.Get<store::Assembly>(part)) pi.highestId = a->highest_ident;
    std::unordered_set<Tag> chained;
    // Splits the single construction list by class into points, curves and, for whatever remains,
    // surfaces. Each tag is also marked as chained, so the later pass over the part does not add
    // it to a boundary chain.
    auto splitConstruction = [&](const TagList& construction) {
      for (Tag g : construction) {
        chained.insert(g);
        const PK_CLASS_t c = s_.ClassOfTag(g);
        if (c == PK_CLASS_point) pi.constructionPoints.push_back(g);
        else if (c > PK_CLASS_curve && c < PK_CLASS_curve + 100) pi.constructionCurves.push_back(g);
        else pi.constructionSurfaces.push_back(g);
      }
    };
    if (const store::Body* b = s_.Get<store::Body>(part)) {
      pi.boundarySurfaces = b->surfaces;
      pi.boundaryCurves = b->curves;
      pi.boundaryPoints = b->points;
      for (const TagList* l : {&b->surfaces, &b->curves, &b->points}) chained.insert(l->begin(), l->end());
      splitConstruction(b->construction);
    } else if (const store::Assembly* a = s_.Get<store::Assembly>(part)) {
      splitConstruction(a->construction);
    }
    std::vector<Tag>& own = own_[part];
    // Run moves a single part's root to the front of the whole list only; within own_ the order is
    // plain tag order, and attributes and dependents inherit it.
    std::sort(own.begin(), own.end());
    // The stored highest identifier is not taken on trust: a record saying 10 with an entity of
    // identifier 14 gives 14, so NewId continues at 15.
    for (Tag t : own) pi.highestId = std::max(pi.highestId, store::HeaderOf(*s_.Find(t)).ident);
    // Geometry of the part that no chain holds goes into the boundary chains.
    for (Tag t : own) {
      // Without this pass such geometry would be written as a node that no chain of the part
      // reaches. Entities that are not points, curves or surfaces match none of the tests and are
      // passed over.
      if (chained.count(t)) continue;
      const PK_CLASS_t c = s_.ClassOfTag(t);
      if (c == PK_CLASS_point) pi.boundaryPoints.push_back(t);
      else if (c > PK_CLASS_curve && c < PK_CLASS_curve + 100) pi.boundaryCurves.push_back(t);
      else if (c > PK_CLASS_surf && c < PK_CLASS_surf + 100) pi.boundarySurfaces.push_back(t);
    }
    for (Tag t : own) {
      // Geometry refers to other geometry by pointer, while nodes refer by index. This table leads
      // from the pointer to the entity, and both Dependencies lookups and CurveRef or SurfaceRef
      // depend on it.
      if (const store::CurveEnt* c = s_.Get<store::CurveEnt>(t)) geomTag_[c->geom.get()] = t;
      else if (const store::SurfaceEnt* su = s_.Get<store::SurfaceEnt>(t)) geomTag_[su->geom.get()] = t;
      else if (const store::PointEnt* pt = s_.Get<store::PointEnt>(t)) geomTag_[pt->geom.get()] = t;
    }
    // Attributes of the part in write order.
    for (Tag t : own)
      if (s_.Get<store::Attrib>(t)) pi.attribs.push_back(t);
    if (const store::Body* b = s_.Get<store::Body>(part)) PrepareBody(*b);
    // Dependents of each geometry (for the geometric-owner rings).
    for (Tag t : own) {
      // A dependent is entered once per reference, so an intersection curve with the same surface
      // on both sides appears twice and gets two owner nodes. Pointers with no entity, such as
      // unstored geometry, are skipped.
      for (const void* dep : Dependencies(t)) {
        auto it = geomTag_.find(dep);
        if (it != geomTag_.end()) dependents_[it->second].push_back(t);
      }
    }
  }

  // The geometry a curve or surface entity is defined from, as record pointers.
  std::vector<const void*> Dependencies(Tag t) const {
    std::vector<const void*> deps;
    auto add = [&](const void* p) {
      if (p) deps.push_back(p);
    };
    if (const store::CurveEnt* c = s_.Get<store::CurveEnt>(t)) {
      const geom::Curve* g = c->geom.get();
      if (auto* tr = dynamic_cast<const geom::TrimmedCurve*>(g)) add(tr->Data().basis_curve.get());
      else if (auto* sp = dynamic_cast<const geom::SPCurve*>(g)) {
        add(sp->Data().surface.get());
        add(sp->Data().original.get());
      } else if (auto* ic = dynamic_cast<const geom::IntersectionCurve*>(g)) {
        add(ic->Data().surface[0].get());
        add(ic->Data().surface[1].get());
      } else if (auto* pe = dynamic_cast<const geom::PECurve*>(g)) {
        for (const geom::GeomRef& r : pe->Data().internal_geom) {
          if (auto* cp = std::get_if<geom::CurvePtr>(&r)) add(cp->get());
          if (auto* sp2 = std::get_if<geom::SurfacePtr>(&r)) add(sp2->get());
        }
      }
    } else if (const store::SurfaceEnt* su = s_.Get<store::SurfaceEnt>(t)) {
      const geom::Surface* g = su->geom.get();
      if (auto* be = dynamic_cast<const geom::BlendedEdge*>(g)) {
        add(be->Data().surface[0].get());
        add(be->Data().surface[1].get());
        add(be->Data().boundary[0].get());
        add(be->Data().boundary[1].get());
        add(be->Data().spine.get());
      } else if (auto* bb = dynamic_cast<const geom::BlendBound*>(g)) add(bb->Data().blend.get());
      else if (auto* of = dynamic_cast<const geom::OffsetSurface*>(g)) add(of->Data().surface.get());
      else if (auto* sw = dynamic_cast<const geom::SweptSurface*>(g)) add(sw->Data().section.get());
      else if (auto* spn = dynamic_cast<const geom::SpunSurface*>(g)) add(spn->Data().profile.get());
      else if (auto* pe = dynamic_cast<const geom::PESurface*>(g)) {
        for (const geom::GeomRef& r : pe->Data().internal_geom) {
          if (auto* cp = std::get_if<geom::CurvePtr>(&r)) add(cp->get());
          if (auto* sp2 = std::get_if<geom::SurfacePtr>(&r)) add(sp2->get());
        }
      }
    }
    return deps;
  }

  // ---- Bodies: links the store does not keep ----
  void PrepareBody(const store::Body& b) {
    // Only edges that no shell owns go into the body's edge chain. An edge with a shell is linked
    // through that shell's wire edges, so listing it here too would put it in two chains.
    TagList& faceEdges = bodyEdges_[b.tag];
    for (Tag e : b.edges)
      if (Rec<store::Edge>(e).shell == 0) faceEdges.push_back(e);
    TagList& vertices = bodyVertices_[b.tag];
    for (Tag v : b.vertices)
      if (Rec<store::Vertex>(v).shell == 0) vertices.push_back(v);
    // Face chains of the shells, with a void shell for faces that have no front shell in a solid.
    for (Tag r : b.regions) {
      for (Tag sh : Rec<store::Region>(r).shells) {
        const store::Shell& shell = Rec<store::Shell>(sh);
        // Remembers the shell and the position in its list, so that a face finds its neighbours
        // without searching the shell.
        for (size_t i = 0; i < shell.back_faces.size(); ++i) backChain_[shell.back_faces[i]] = {sh, i};
        for (size_t i = 0; i < shell.front_faces.size(); ++i) frontChain_[shell.front_faces[i]] = {sh, i};
      }
    }
    // Faces that have a shell behind them but none in front. In a solid these are gathered into
    // one made-up shell of the body's first region.
    TagList frontless;
    for (Tag f : b.faces)
      if (Rec<store::Face>(f).front_shell == 0 && Rec<store::Face>(f).back_shell != 0) frontless.push_back(f);
    if (!frontless.empty() && b.body_type == store::BodyType::Solid && !b.regions.empty()) {
      const Tag voidRegion = b.regions[0];
      // The node is filled directly, since nothing here appends another node. NewId and Idx leave
      // aux_ alone, so the reference stays valid until the loop below.
      XtNode& sh = Aux(13);
      sh.Set("node_id", NewId(b.tag));
      sh.Set("region", Idx(voidRegion));
      sh.Set("front_face", Idx(frontless[0]));
      voidShell_[b.tag] = {sh.index, voidRegion, frontless};
      for (size_t i = 0; i < frontless.size(); ++i) synthFront_[frontless[i]] = {sh.index, i, b.tag};
    }
    // Faces sharing a surface, edges sharing a curve, the users of points.
    for (Tag f : b.faces) surfaceUsers_[Rec<store::Face>(f).surface].push_back(f);
    for (Tag e : b.edges) curveUsers_[Rec<store::Edge>(e).curve].push_back(e);
    for (Tag v : b.vertices) pointUsers_[Rec<store::Vertex>(v).point].push_back(v);
    // Edge rings with dummy fins, and the fin chains at vertices.
    std::map<Tag, std::vector<int>> chains;  // vertex -> fin node indices
    for (Tag e : b.edges) {
      const store::Edge& edge = Rec<store::Edge>(e);
      // The written ring starts with a positive fin and holds at least one fin of each sense.
      // Stored fins of senses -, + are rotated to +, -. A lone positive fin gets a dummy negative
      // after it, a lone negative fin a dummy positive before it, and an edge without fins gets
      // two dummies.
      TagList real = store::EdgeFins(s_, e);
      bool pos = false, neg = false;
      for (Tag f : real) (Rec<store::Fin>(f).positive ? pos : neg) = true;
      if (!real.empty() && !Rec<store::Fin>(real[0]).positive && pos) {
        // A rotation, not a sort, because the fins' order around the edge has to survive; only the
        // starting point changes.
        auto it = std::find_if(real.begin(), real.end(), [&](Tag f) { return Rec<store::Fin>(f).positive; });
        std::rotate(real.begin(), it, real.end());
      }
      std::vector<RingFin> ring;
      if (!pos) ring.push_back({0, 0, true});
      for (Tag f : real) ring.push_back({f, Idx(f), Rec<store::Fin>(f).positive});
      if (!neg) ring.push_back({0, 0, false});
      for (RingFin& rf : ring) {
        if (rf.tag != 0) continue;
        XtNode& d = Aux(17);
        // The dummy has only an index so far. Its links are filled when the edge's own node is
        // written, once the complete ring is known.
        rf.index = d.index;
      }
      for (size_t i = 0; i < ring.size() && i < 2; ++i) {
        // A positive fin belongs to the vertex at the edge's end, a negative one to the vertex at
        // its start, the same rule FinLinks uses for the vertex field. An edge without vertices
        // adds nothing.
        const Tag v = ring[i].positive ? edge.end : edge.start;
        if (v != 0) chains[v].push_back(ring[i].index);
      }
      rings_[e] = std::move(ring);
    }
    for (Tag f : b.faces)
      for (Tag l : Rec<store::Face>(f).loops)
        for (Tag fin : store::LoopFins(s_, l)) {
          const store::Fin& rec = Rec<store::Fin>(fin);
          // A fin without an edge, in a loop that is a single vertex, is not in any edge ring, so
          // it joins the vertex's chain here.
          if (rec.edge == 0 && rec.vertex != 0) chains[rec.vertex].push_back(Idx(fin));
          // Only the first fin found for a curve is kept. It becomes the curve's owner when no
          // edge uses the curve.
          if (rec.curve != 0) finCurveUser_.emplace(rec.curve, fin);
        }
    for (auto& [v, fins] : chains) {
      // Fins 7, 12 and 9 at a vertex give a head of 7 and the links 7 to 12, 12 to 9 and 9 to 0.
      // The table is keyed by node index, not by tag, because dummy fins have no tag.
      vertexFin_[v] = fins[0];
      for (size_t i = 0; i < fins.size(); ++i) nextAtVx_[fins[i]] = i + 1 < fins.size() ? fins[i + 1] : 0;
    }
  }

  // ---- Entity nodes ----
  int AttribHead(const store::Header& h, Tag owner) {
    if (!h.attribs.empty()) return Idx(h.attribs[0]);
    auto it = memberships_.find(owner);
    return it != memberships_.end() && !it->second.empty() ? it->second[0] : 0;
  }

  void Common(XtNode& n, const store::Header& h, Tag part) {
    // Layouts without a node_id field are left alone. An entity stored without an identifier gets
    // a fresh one, which is why the part's highest identifier is settled only after all nodes are
    // written.
    if (n.Has("node_id")) n.Set("node_id", h.ident > 0 ? h.ident : NewId(part));
    n.Set("attributes_features", AttribHead(h, h.tag));
  }

  // Picks the Node overload by the type of the stored record. A new record type in the store needs
  // an overload here before this compiles.
  XtNode EntityNode(Tag t) {
    const store::Record& rec = *s_.Find(t);
    const Tag part = partOf_.at(t);
    return std::visit([&](const auto& r) { return Node(r, part); }, rec);
  }

  // Does not go through Common, because a body's chain runs from its attributes into its groups,
  // not into memberships. The highest identifier is missing on purpose here and is set by
  // FinishHighest, as later nodes may still use up identifiers.
  XtNode Node(const store::Body& b, Tag) {
    XtNode n = Make(12, Idx(b.tag));
    PartInfo& pi = parts_[b.tag];
    n.Set("attributes_features", PartChainHead(b.attribs, b.groups));
    n.Set("attribute_chains", pi.attribChains);
    n.Set("surface", Head(pi.constructionSurfaces));
    n.Set("curve", Head(pi.constructionCurves));
    n.Set("point", Head(pi.constructionPoints));
    n.Set("res_size", b.res_size);
    n.Set("res_linear", b.res_linear);
    n.Set("ref_instance", FirstWritten(b.ref_instances));
    n.Set("state", 1);
    int bodyType = static_cast<int>(b.body_type);
    // Acorn and minimum bodies are both written as type 2 and an empty body as 6; the others keep
    // the value of their enumerator.
    if (b.body_type == store::BodyType::Acorn || b.body_type == store::BodyType::Minimum) bodyType = 2;
    if (b.body_type == store::BodyType::Empty) bodyType = 6;
    n.Set("body_type", bodyType);
    n.Set("nom_geom_state", 1);
    // The first region that has shells is taken provisionally, and the first solid region with
    // shells replaces it. With a void region holding shell A followed by a solid region holding
    // shell B, the body points to B.
    Tag firstShell = 0;
    for (Tag r : b.regions) {
      const store::Region& reg = Rec<store::Region>(r);
      if (!reg.shells.empty() && (firstShell == 0 || reg.solid)) {
        firstShell = reg.shells[0];
        if (reg.solid) break;
      }
    }
    n.Set("shell", Idx(firstShell));
    n.Set("boundary_surface", Head(pi.boundarySurfaces));
    n.Set("boundary_curve", Head(pi.boundaryCurves));
    n.Set("boundary_point", Head(pi.boundaryPoints));
    n.Set("region", b.regions.empty() ? 0 : Idx(b.regions[0]));
    n.Set("edge", Head(bodyEdges_[b.tag]));
    n.Set("vertex", Head(bodyVertices_[b.tag]));
    return n;
  }

  XtNode Node(const store::Assembly& a, Tag) {
    XtNode n = Make(10, Idx(a.tag));
    PartInfo& pi = parts_[a.tag];
    n.Set("attributes_features", PartChainHead(a.attribs, a.groups));
    n.Set("attribute_chains", pi.attribChains);
    n.Set("surface", Head(pi.constructionSurfaces));
    n.Set("curve", Head(pi.constructionCurves));
    n.Set("point", Head(pi.constructionPoints));
    // An assembly is written with these fixed resolutions, whereas a body takes its own from its
    // record.
    n.Set("res_size", 1000.0);
    n.Set("res_linear", 1e-8);
    n.Set("ref_instance", FirstWritten(a.ref_instances));
    n.Set("state", 1);
    n.Set("type", 1);
    n.Set("sub_instance", Head(a.sub_instances));
    return n;
  }

  // An instance sits in two chains: its siblings in the owning assembly, and all instances of the
  // part it refers to.
  XtNode Node(const store::Instance& in, Tag part) {
    XtNode n = Make(11, Idx(in.tag));
    Common(n, in, part);
    n.Set("type", in.positive ? 1 : 2);
    n.Set("part", Idx(in.part));
    n.Set("transform", Idx(in.transform));
    n.Set("assembly", Idx(in.assembly));
    const TagList& siblings = Rec<store::Assembly>(in.assembly).sub_instances;
    const size_t at = PosIn(siblings, in.tag);
    Link(n, siblings, at, *this, "next_in_part", "prev_in_part");
    TagList of;
    if (const store::Body* b = s_.Get<store::Body>(in.part)) of = b->ref_instances;
    if (const store::Assembly* a = s_.Get<store::Assembly>(in.part)) of = a->ref_instances;
    // Other assemblies in the session may instance the same part without being written. They are
    // dropped before linking, so that a chain of i1, i2, i3 with i2 unwritten links i1 directly to
    // i3 and does not end at a null index.
    TagList written;
    for (Tag i : of)
      if (Idx(i)) written.push_back(i);
    // Searched directly and not through PosIn, whose cache is keyed by the list's address and must
    // not see a local list.
    const size_t pos = std::find(written.begin(), written.end(), in.tag) - written.begin();
    if (pos < written.size()) Link(n, written, pos, *this, "next_of_part", "prev_of_part");
    return n;
  }

  XtNode Node(const store::TransformEnt& tr, Tag part) {
    XtNode n = Make(100, Idx(tr.tag));
    Common(n, tr, part);
    n.Set("owner", Idx(tr.owner));
    const geom::Transform& g = *tr.geom;
    n.SetItems("rotation_matrix", std::vector<double>(g.rotation, g.rotation + 9));
    n.SetVector("translation_vector", A(g.translation));
    n.Set("scale", g.scale);
    n.Set("flag", g.flag);
    n.Set("precision", 0);
    return n;
  }

  // Regions are chained in the order of the body's list, whose first entry the body node points
  // to.
  XtNode Node(const store::Region& r, Tag part) {
    XtNode n = Make(19, Idx(r.tag));
    Common(n, r, part);
    n.Set("body", Idx(r.body));
    const TagList& regions = Rec<store::Body>(r.body).regions;
    const size_t at = PosIn(regions, r.tag);
    Link(n, regions, at, *this, "next", "previous");
    Tag shell = r.shells.empty() ? 0 : r.shells[0];
    int shellIdx = Idx(shell);
    auto vs = voidShell_.find(r.body);
    // The made-up void shell becomes the region's first shell only if the region has no shell of
    // its own. Otherwise the region's last real shell links to it, see the shell node.
    if (vs != voidShell_.end() && vs->second.region == r.tag && shellIdx == 0) shellIdx = vs->second.index;
    n.Set("shell", shellIdx);
    n.Set("frame", 0);
    n.Set("type", r.solid ? 'S' : 'V');
    n.Set("owner", 0);
    return n;
  }

  XtNode Node(const store::Shell& sh, Tag part) {
    XtNode n = Make(13, Idx(sh.tag));
    Common(n, sh, part);
    const store::Region& reg = Rec<store::Region>(sh.region);
    const store::Body& body = Rec<store::Body>(sh.body);
    // In a solid body only the shells of solid regions name the body; shells of its void regions
    // get 0. In every other type of body each shell names it.
    const bool ownsBody = reg.solid || body.body_type != store::BodyType::Solid;
    n.Set("body", ownsBody ? Idx(sh.body) : 0);
    const size_t at = PosIn(reg.shells, sh.tag);
    int next = at + 1 < reg.shells.size() ? Idx(reg.shells[at + 1]) : 0;
    auto vs = voidShell_.find(sh.body);
    // Appends the made-up shell after the last real shell of its region. Without this link it
    // could not be reached from a region that already has shells.
    if (next == 0 && vs != voidShell_.end() && vs->second.region == sh.region) next = vs->second.index;
    n.Set("next", next);
    n.Set("face", Head(sh.back_faces));
    n.Set("edge", Head(sh.wire_edges));
    n.Set("vertex", Idx(sh.acorn_vertex));
    n.Set("region", Idx(sh.region));
    n.Set("front_face", Head(sh.front_faces));
    return n;
  }

  // A face can stand in three chains at once: the back faces of one shell, the front faces of
  // another, and the faces that share its surface.
  XtNode Node(const store::Face& f, Tag part) {
    XtNode n = Make(14, Idx(f.tag));
    Common(n, f, part);
    n.Set("tolerance", Tol(f.tolerance));
    if (auto it = backChain_.find(f.tag); it != backChain_.end())
      Link(n, Rec<store::Shell>(it->second.first).back_faces, it->second.second, *this, "next", "previous");
    n.Set("loop", f.loops.empty() ? 0 : Idx(f.loops[0]));
    n.Set("shell", Idx(f.back_shell));
    n.Set("surface", Idx(f.surface));
    n.Set("sense", f.positive ? '+' : '-');
    const TagList& sharing = surfaceUsers_[f.surface];
    const size_t at = PosIn(sharing, f.tag);
    if (at < sharing.size()) Link(n, sharing, at, *this, "next_on_surface", "previous_on_surface");
    // A face has either a stored front shell or a place in the made-up void shell. If it has
    // neither, as in a sheet face missing from both tables, the front links stay as Make left
    // them.
    if (auto it = frontChain_.find(f.tag); it != frontChain_.end()) {
      Link(n, Rec<store::Shell>(it->second.first).front_faces, it->second.second, *this, "next_front", "previous_front");
      n.Set("front_shell", Idx(f.front_shell));
    } else if (auto sf = synthFront_.find(f.tag); sf != synthFront_.end()) {
      const TagList& chain = voidShell_[sf->second.body].faces;
      Link(n, chain, sf->second.at, *this, "next_front", "previous_front");
      n.Set("front_shell", sf->second.index);
    }
    return n;
  }

  // The loop node names only its first fin; the remaining fins are reached through the forward
  // links that the fin nodes carry.
  XtNode Node(const store::Loop& l, Tag part) {
    XtNode n = Make(15, Idx(l.tag));
    Common(n, l, part);
    n.Set("halfedge", Idx(l.first_fin));
    n.Set("face", Idx(l.face));
    const TagList& loops = Rec<store::Face>(l.face).loops;
    const size_t at = PosIn(loops, l.tag);
    n.Set("next", at + 1 < loops.size() ? Idx(loops[at + 1]) : 0);
    return n;
  }

  // Fills the links that come from the edge, for real and dummy fins alike. The position is found
  // by node index, because dummies have no tag, and the step to the other fin wraps around: in a
  // ring of 5 and 20, fin 5 names 20 and fin 20 names 5.
  void FinLinks(XtNode& n, int index, Tag edgeTag, bool positive) {
    const store::Edge& e = Rec<store::Edge>(edgeTag);
    const std::vector<RingFin>& ring = rings_.at(edgeTag);
    size_t at = 0;
    while (at < ring.size() && ring[at].index != index) ++at;
    n.Set("vertex", Idx(positive ? e.end : e.start));
    n.Set("other", ring[(at + 1) % ring.size()].index);
    n.Set("edge", Idx(edgeTag));
    auto nx = nextAtVx_.find(index);
    n.Set("next_at_vx", nx == nextAtVx_.end() ? 0 : nx->second);
    n.Set("sense", positive ? '+' : '-');
  }

  XtNode Node(const store::Fin& f, Tag part) {
    XtNode n = Make(17, Idx(f.tag));
    Common(n, f, part);
    n.Set("loop", Idx(f.loop));
    n.Set("forward", Idx(f.forward));
    n.Set("backward", Idx(f.backward));
    n.Set("curve", Idx(f.curve));
    // A fin without an edge has no ring, so `other` and `edge` are not set. Its vertex comes from
    // its own record, and the sense is always positive.
    if (f.edge != 0) {
      FinLinks(n, n.index, f.edge, f.positive);
    } else {
      n.Set("vertex", Idx(f.vertex));
      auto nx = nextAtVx_.find(n.index);
      n.Set("next_at_vx", nx == nextAtVx_.end() ? 0 : nx->second);
      n.Set("sense", '+');
    }
    return n;
  }

  XtNode Node(const store::Edge& e, Tag part) {
    XtNode n = Make(16, Idx(e.tag));
    Common(n, e, part);
    n.Set("tolerance", Tol(e.tolerance));
    const std::vector<RingFin>& ring = rings_.at(e.tag);
    n.Set("halfedge", ring.empty() ? 0 : ring[0].index);
    // An edge with a shell is linked within the shell's wire edges, any other within the body's
    // chain. The owner set below follows the same choice, so owner and chain agree.
    const TagList& chain = e.shell ? Rec<store::Shell>(e.shell).wire_edges : bodyEdges_[e.body];
    const size_t at = PosIn(chain, e.tag);
    Link(n, chain, at, *this, "next", "previous");
    n.Set("curve", Idx(e.curve));
    // An edge may have no curve of its own. All such edges are filed under tag 0 in curveUsers_,
    // and without this test they would be linked as if they shared one curve.
    if (e.curve != 0) {
      const TagList& sharing = curveUsers_[e.curve];
      const size_t ci = PosIn(sharing, e.tag);
      if (ci < sharing.size()) Link(n, sharing, ci, *this, "next_on_curve", "previous_on_curve");
    }
    n.Set("owner", e.shell ? Idx(e.shell) : Idx(e.body));
    // The dummy fins of the ring.
    for (const RingFin& rf : ring) {
      if (rf.tag != 0) continue;
      // Dummy fins are not entities and no other code visits them, so the edge fills them in.
      // FinLinks appends no nodes, which keeps this reference valid.
      XtNode& d = AuxAt(rf.index);
      FinLinks(d, rf.index, e.tag, rf.positive);
    }
    return n;
  }

  XtNode Node(const store::Vertex& v, Tag part) {
    XtNode n = Make(18, Idx(v.tag));
    Common(n, v, part);
    auto hf = vertexFin_.find(v.tag);
    n.Set("halfedge", hf == vertexFin_.end() ? 0 : hf->second);
    // A vertex owned by a shell is named directly by that shell's node and stands in no body
    // chain, so its next and previous links are not set.
    if (v.shell == 0) {
      const TagList& chain = bodyVertices_[v.body];
      const size_t at = PosIn(chain, v.tag);
      Link(n, chain, at, *this, "next", "previous");
    }
    n.Set("point", Idx(v.point));
    n.Set("tolerance", Tol(v.tolerance));
    n.Set("owner", v.shell ? Idx(v.shell) : Idx(v.body));
    return n;
  }

  // The position of a geometry entity in its part's chains.
  void GeometryLinks(XtNode& n, Tag t, const TagList& boundary, const TagList& construction) {
    for (const TagList* chain : {&boundary, &construction}) {
      const size_t at = PosIn(*chain, t);
      if (at < chain->size()) {
        Link(n, *chain, at, *this, "next", "previous");
        return;
      }
    }
  }

  // Writes one owner node for each reference to this geometry and closes them into a ring,
  // returning the first index or 0 when nothing depends on it. Making all nodes first and linking
  // them afterwards lets each link name a node that already exists.
  int GeometricOwnerRing(Tag t) {
    auto it = dependents_.find(t);
    if (it == dependents_.end() || it->second.empty()) return 0;
    std::vector<XtNode*> ring;
    std::vector<int> indices;
    for (Tag d : it->second) {
      XtNode& go = Aux(141);
      go.Set("owner", Idx(d));
      go.Set("shared_geometry", Idx(t));
      indices.push_back(go.index);
    }
    for (size_t i = 0; i < indices.size(); ++i) {
      XtNode& go = AuxAt(indices[i]);
      // With three nodes, the first one has the second as next and, from (0 + 3 - 1) % 3 = 2, the
      // third as previous. A single node points to itself both ways.
      go.Set("next", indices[(i + 1) % indices.size()]);
      go.Set("previous", indices[(i + indices.size() - 1) % indices.size()]);
    }
    return indices[0];
  }

  XtNode Node(const store::PointEnt& p, Tag part) {
    XtNode n = Make(29, Idx(p.tag));
    Common(n, p, part);
    const TagList& users = pointUsers_[p.tag];
    // The owner is the first vertex that uses the point, or the part itself for a point that no
    // vertex uses.
    n.Set("owner", users.empty() ? Idx(part) : Idx(users[0]));
    const PartInfo& pi = parts_[part];
    GeometryLinks(n, p.tag, pi.boundaryPoints, pi.constructionPoints);
    n.SetVector("pvec", A(p.geom->Pvec()));
    return n;
  }

  XtNode Node(const store::CurveEnt& c, Tag part) {
    const geom::Curve& g = *c.geom;
    XtNode n = Make(CurveType(g), Idx(c.tag));
    Common(n, c, part);
    auto eu = curveUsers_.find(c.tag);
    auto fu = finCurveUser_.find(c.tag);
    // The owner is the first edge on the curve, failing that a fin that carries it, failing that
    // the part.
    n.Set("owner", eu != curveUsers_.end() && !eu->second.empty() ? Idx(eu->second[0])
                   : fu != finCurveUser_.end()                     ? Idx(fu->second)
                                                                   : Idx(part));
    const PartInfo& pi = parts_[part];
    GeometryLinks(n, c.tag, pi.boundaryCurves, pi.constructionCurves);
    n.Set("geometric_owner", GeometricOwnerRing(c.tag));
    n.Set("sense", g.Sense());
    // Comes last because it can append many auxiliary nodes. The node is a local object here, not
    // an element of aux_, so it does not move, and NodeAt recognises this by its index.
    CurveFields(n, g, part);
    return n;
  }

  XtNode Node(const store::SurfaceEnt& su, Tag part) {
    const geom::Surface& g = *su.geom;
    XtNode n = Make(SurfaceType(g), Idx(su.tag));
    Common(n, su, part);
    auto fu = surfaceUsers_.find(su.tag);
    // The first face on the surface owns it; a surface without faces belongs to the part.
    n.Set("owner", fu != surfaceUsers_.end() && !fu->second.empty() ? Idx(fu->second[0]) : Idx(part));
    const PartInfo& pi = parts_[part];
    GeometryLinks(n, su.tag, pi.boundarySurfaces, pi.constructionSurfaces);
    n.Set("geometric_owner", GeometricOwnerRing(su.tag));
    n.Set("sense", g.Sense());
    SurfaceFields(n, g, part);
    return n;
  }

  XtNode Node(const store::Attrib& a, Tag part) {
    const store::AttDef* def = s_.FindAttDef(a.attdef);
    if (def == nullptr) Fail(PK_ERROR_internal_error, "attribute " + std::to_string(a.tag) + " has no definition");
    // The number of fields follows the definition, not the attribute, so an attribute holding
    // fewer values is filled up with null links below.
    XtNode n = Make(81, Idx(a.tag), static_cast<int>(def->field_types.size()));
    n.Set("node_id", a.ident > 0 ? a.ident : NewId(part));
    n.Set("definition", DefNode(*def));
    n.Set("owner", Idx(a.owner));
    // The owner's chain: its attributes, then its group memberships (or, for a part, its groups).
    const TagList& chain = OwnerChain(a.owner);
    const size_t at = PosIn(chain, a.tag);
    n.Set("next", ChainNext(a.owner, chain, at));
    n.Set("previous", at > 0 ? Idx(chain[at - 1]) : 0);
    // The chain of this part's attributes with the same definition. AttributeList has built it by
    // now, and its first entry is what the list node refers to.
    const TagList& same = typeChains_[part][a.attdef];
    const size_t ti = PosIn(same, a.tag);
    if (ti < same.size()) Link(n, same, ti, *this, "next_of_type", "previous_of_type");
    std::vector<double> fields;
    for (size_t i = 0; i < def->field_types.size(); ++i)
      fields.push_back(i < a.fields.size() ? ValueNode(a.fields[i]) : 0);
    n.SetItems("fields", fields);
    return n;
  }

  XtNode Node(const store::Group& grp, Tag part) {
    XtNode n = Make(90, Idx(grp.tag));
    Common(n, grp, part);
    n.Set("owner", Idx(grp.owner));
    const store::Header& ph = store::HeaderOf(*s_.Find(grp.owner));
    const TagList& groups = s_.Get<store::Body>(grp.owner) ? s_.Get<store::Body>(grp.owner)->groups
                                                            : Rec<store::Assembly>(grp.owner).groups;
    const size_t at = PosIn(groups, grp.tag);
    n.Set("next", at + 1 < groups.size() ? Idx(groups[at + 1]) : 0);
    // The first group links back to the part's last attribute, the counterpart of ChainNext, which
    // leads from that attribute to the first group.
    n.Set("previous", at > 0 ? Idx(groups[at - 1]) : (ph.attribs.empty() ? 0 : Idx(ph.attribs.back())));
    n.Set("type", grp.type);
    n.Set("first_member", memberNodes_.count(grp.tag) && !memberNodes_[grp.tag].empty() ? memberNodes_[grp.tag][0] : 0);
    return n;
  }

  // ---- Chains of attributes and groups ----
  const TagList& OwnerChain(Tag owner) const { return store::HeaderOf(*s_.Find(owner)).attribs; }

  // Continues the owner's chain past its last attribute. Common's head, this link and the previous
  // links set for groups and memberships have to describe one and the same chain, so a change to
  // one needs the others.
  int ChainNext(Tag owner, const TagList& chain, size_t at) {
    if (at + 1 < chain.size()) return Idx(chain[at + 1]);
    // After a part's attributes come its groups; after another entity's, its group memberships.
    if (const store::Body* b = s_.Get<store::Body>(owner)) return Head(b->groups);
    if (const store::Assembly* a = s_.Get<store::Assembly>(owner)) return Head(a->groups);
    auto it = memberships_.find(owner);
    return it != memberships_.end() && !it->second.empty() ? it->second[0] : 0;
  }

  // A part's chain starts with its attributes if there are some, otherwise with its first group.
  int PartChainHead(const TagList& attribs, const TagList& groups) {
    if (!attribs.empty()) return Idx(attribs[0]);
    return Head(groups);
  }

  // MEMBER_OF_FEATURE nodes of the part's groups, in each member's chain after its attributes.
  void PrepareGroups(const TagList& groups) {
    for (Tag gt : groups) {
      const store::Group* grp = s_.Get<store::Group>(gt);
      if (grp == nullptr) continue;
      std::vector<int>& members = memberNodes_[gt];
      for (Tag m : grp->members) {
        // Members that get no node in this file are left out, so first_member and the member links
        // refer to written nodes only.
        if (!Idx(m)) continue;
        XtNode& mn = Aux(91);
        mn.Set("owning_feature", Idx(gt));
        mn.Set("owner", Idx(m));
        members.push_back(mn.index);
        std::vector<int>& chain = memberships_[m];
        const TagList& attribs = OwnerChain(m);
        // The first membership of an entity follows its last attribute, or nothing. For an entity
        // in two groups, the second membership has the first as previous, and the next line sets
        // the matching forward link.
        mn.Set("previous", chain.empty() ? (attribs.empty() ? 0 : Idx(attribs.back())) : chain.back());
        if (!chain.empty()) AuxAt(chain.back()).Set("next", mn.index);
        chain.push_back(mn.index);
      }
      for (size_t i = 0; i < members.size(); ++i) {
        XtNode& mn = AuxAt(members[i]);
        mn.Set("next_member", i + 1 < members.size() ? members[i + 1] : 0);
        mn.Set("previous_member", i > 0 ? members[i - 1] : 0);
      }
    }
  }

  // The LIST of heads of the part's per-definition attribute chains (0 when it has no attributes).
  int AttributeList(Tag part) {
    PartInfo& pi = parts_[part];
    if (pi.attribs.empty()) return 0;
    std::vector<Tag> defs;
    for (Tag a : pi.attribs) {
      const Tag d = Rec<store::Attrib>(a).attdef;
      TagList& chain = typeChains_[part][d];
      if (chain.empty()) defs.push_back(d);
      chain.push_back(a);
    }
    XtNode& list = Aux(70);
    // The index is kept because the blocks made below may move the list node; it is fetched again
    // once the first block is known.
    const int listIndex = list.index;
    list.Set("node_id", 0);
    list.Set("list_type", 4);
    list.Set("notransmit", 1);
    list.Set("owner", Idx(part));
    list.Set("list_length", static_cast<double>(defs.size()));
    list.Set("block_length", 20);
    list.Set("size_of_entry", 4);
    list.Set("finger_index", 1);
    int first = 0, previous = 0;
    // Each block has room for 20 heads and the last one is padded with zeros. With 45 definitions
    // the blocks hold 20, 20 and 5 entries, and n_entries says how many count. The figure 20 must
    // match block_length above.
    for (size_t at = 0; at < defs.size(); at += 20) {
      XtNode& blk = Aux(74, 20);
      const int bi = blk.index;
      std::vector<double> entries(20, 0.0);
      const size_t n = std::min<size_t>(20, defs.size() - at);
      for (size_t k = 0; k < n; ++k) entries[k] = Idx(typeChains_[part][defs[at + k]][0]);
      blk.Set("n_entries", static_cast<double>(n));
      blk.SetItems("entries", entries);
      // Blocks are linked forward only, and this goes through the index since making the new block
      // may have moved the previous one.
      if (previous != 0) AuxAt(previous).Set("next_block", bi);
      if (first == 0) first = bi;
      previous = bi;
    }
    XtNode& l = AuxAt(listIndex);
    l.Set("finger_block", first);
    l.Set("list_block", first);
    return listIndex;
  }

  // Writes a definition when the first attribute needs it and returns the same index from then on.
  // Definitions are chained in the order of first use through lastDef_.
  int DefNode(const store::AttDef& def) {
    auto it = defNodes_.find(def.tag);
    if (it != defNodes_.end()) return it->second;
    XtNode& d = Aux(80, static_cast<int>(def.field_types.size()));
    // From here on only the index is used. The name, the field names and their list are all
    // appended after this node and may move it, so it is fetched again before its remaining fields
    // are set.
    const int di = d.index;
    defNodes_[def.tag] = di;
    if (lastDef_ != 0) AuxAt(lastDef_).Set("next", di);
    lastDef_ = di;
    XtNode& id = Aux(79, static_cast<int>(def.name.size()));
    id.SetString("string", def.name);
    const int idIndex = id.index;
    // Stays 0 when the definition has no field names, which writes a null link and no empty list.
    int namesIndex = 0;
    if (!def.field_names.empty()) {
      std::vector<double> names;
      for (const std::string& nm : def.field_names) {
        XtNode& cv = Aux(84, static_cast<int>(nm.size()));
        cv.SetString("values", nm);
        names.push_back(cv.index);
      }
      XtNode& fn = Aux(99, static_cast<int>(names.size()));
      fn.SetItems("names", names);
      namesIndex = fn.index;
    }
    XtNode& dn = AuxAt(di);
    dn.Set("identifier", idIndex);
    dn.Set("type_id", def.type_id);
    dn.SetItems("actions", std::vector<double>(def.actions.begin(), def.actions.end()));
    dn.Set("field_names", namesIndex);
    std::vector<double> owners;
    for (bool b : def.legal_owners) owners.push_back(b ? 1.0 : 0.0);
    dn.SetItems("legal_owners", owners);
    std::vector<double> fields;
    for (store::FieldType t : def.field_types) fields.push_back(static_cast<int>(t));
    dn.SetItems("fields", fields);
    return di;
  }

  // Writes the values of one attribute field as a node of the type that matches the field, and
  // returns its index. An empty value and a pointer field give 0.
  int ValueNode(const store::AttribField& f) {
    std::vector<double> values;
    int type = 0;
    switch (f.type) {
      case store::FieldType::Integer:
      case store::FieldType::Tag:
        type = f.type == store::FieldType::Integer ? 82 : 88;
        for (int v : f.ints) values.push_back(v);
        break;
      case store::FieldType::Real: type = 83; values = f.reals; break;
      case store::FieldType::Coordinate: type = 85; values = f.reals; break;
      case store::FieldType::Vector: type = 86; values = f.reals; break;
      case store::FieldType::Direction: type = 89; values = f.reals; break;
      case store::FieldType::Axis: type = 87; values = f.reals; break;
      case store::FieldType::String:
        type = 84;
        // Read as unsigned so that a byte above 127 keeps its value, 233 for 0xE9, and does not
        // turn negative where char is signed.
        for (unsigned char c : f.chars) values.push_back(c);
        break;
      case store::FieldType::UString:
        type = 98;
        for (char16_t c : f.uchars) values.push_back(static_cast<int>(c));
        break;
      case store::FieldType::Pointer: return 0;  // pointer fields are transmitted empty
    }
    if (values.empty()) return 0;
    const LayoutPtr& layout = schema_->Find(type);
    // The length counts elements, while `values` holds single numbers. Six reals in a layout with
    // three items per element make a length of 2.
    const int per = layout->fields.back().ItemsPerElement();
    XtNode& v = Aux(type, static_cast<int>(values.size()) / per);
    v.SetItems("values", values);
    return v.index;
  }

  // ---- Geometry fields ----
  static int CurveType(const geom::Curve& g) {
    switch (g.Kind()) {
      case geom::CurveKind::Line: return 30;
      case geom::CurveKind::Circle: return 31;
      case geom::CurveKind::Ellipse: return 32;
      case geom::CurveKind::BCurve: return 134;
      case geom::CurveKind::SPCurve: return 137;
      case geom::CurveKind::Trimmed: return 133;
      case geom::CurveKind::Intersection: return 38;
      case geom::CurveKind::PE: return 130;
      case geom::CurveKind::Polyline: return 200;
    }
    return 30;
  }
  // Pairs with SurfaceFields in the same way: each kind needs its type here and its fields there.
  static int SurfaceType(const geom::Surface& g) {
    switch (g.Kind()) {
      case geom::SurfaceKind::Plane: return 50;
      case geom::SurfaceKind::Cylinder: return 51;
      case geom::SurfaceKind::Cone: return 52;
      case geom::SurfaceKind::Sphere: return 53;
      case geom::SurfaceKind::Torus: return 54;
      case geom::SurfaceKind::BSurface: return 124;
      case geom::SurfaceKind::Offset: return 60;
      case geom::SurfaceKind::Swept: return 67;
      case geom::SurfaceKind::Spun: return 68;
      case geom::SurfaceKind::BlendedEdge: return 56;
      case geom::SurfaceKind::BlendBound: return 59;
      case geom::SurfaceKind::PE: return 120;
      case geom::SurfaceKind::Mesh: return 201;
    }
    return 50;
  }

  // The node of a geometry record: its entity, or an auxiliary node written once.
  int CurveRef(const geom::CurvePtr& c, Tag part) {
    if (!c) return 0;
    auto it = geomTag_.find(c.get());
    if (it != geomTag_.end() && Idx(it->second)) return Idx(it->second);
    auto ax = auxGeom_.find(c.get());
    if (ax != auxGeom_.end()) return ax->second;
    XtNode& n = Aux(CurveType(*c));
    const int idx = n.index;
    // Recorded before the fields are filled, because CurveFields may come back here. A reference
    // that leads back to this curve then finds its index and does not recurse again.
    auxGeom_[c.get()] = idx;
    n.Set("node_id", 0);
    n.Set("attributes_features", 0);
    n.Set("owner", 0);
    n.Set("sense", c->Sense());
    // Takes the node by index just before the call. The common fields above were set while the
    // first reference was still valid, as Set appends nothing.
    CurveFields(AuxAt(idx), *c, part);
    return idx;
  }

  // Works like CurveRef, but an auxiliary surface gets a new identifier and names the part as its
  // owner, where an auxiliary curve has 0 for both.
  int SurfaceRef(const geom::SurfacePtr& su, Tag part) {
    if (!su) return 0;
    auto it = geomTag_.find(su.get());
    if (it != geomTag_.end() && Idx(it->second)) return Idx(it->second);
    auto ax = auxGeom_.find(su.get());
    if (ax != auxGeom_.end()) return ax->second;
    XtNode& n = Aux(SurfaceType(*su));
    const int idx = n.index;
    auxGeom_[su.get()] = idx;
    n.Set("node_id", NewId(part));
    n.Set("owner", Idx(part));
    n.Set("sense", su->Sense());
    SurfaceFields(AuxAt(idx), *su, part);
    return idx;
  }

  // Nothing is remembered here: each call with a transform writes a new node, even if two
  // geometries share it. Without a transform the link is 0.
  int TransformRef(const std::shared_ptr<const geom::Transform>& t) {
    if (!t) return 0;
    XtNode& n = Aux(100);
    n.SetItems("rotation_matrix", std::vector<double>(t->rotation, t->rotation + 9));
    n.SetVector("translation_vector", A(t->translation));
    n.Set("scale", t->scale);
    n.Set("flag", t->flag);
    n.Set("precision", 0);
    return n.index;
  }

  // External data is written as type 122 with a key node, internal data as type 121 with a
  // geometry type. The arrays are appended after the node itself, so it is fetched again by index
  // before its links are set.
  int PEDataRef(const geom::PEData& d) {
    XtNode& n = Aux(d.external ? 122 : 121);
    const int idx = n.index;
    int key = 0;
    if (d.external) {
      XtNode& k = Aux(102, static_cast<int>(d.key.size()));
      k.SetString("string", d.key);
      key = k.index;
    }
    int reals = 0, ints = 0;
    if (!d.reals.empty()) {
      XtNode& r = Aux(83, static_cast<int>(d.reals.size()));
      r.SetItems("values", d.reals);
      reals = r.index;
    }
    if (!d.ints.empty()) {
      XtNode& i = Aux(82, static_cast<int>(d.ints.size()));
      i.SetItems("values", std::vector<double>(d.ints.begin(), d.ints.end()));
      ints = i.index;
    }
    XtNode& pe = AuxAt(idx);
    if (d.external) pe.Set("key", key);
    else pe.Set("geom_type", d.geom_type);
    pe.Set("real_array", reals);
    pe.Set("int_array", ints);
    return idx;
  }

  // Keeps one entry for each reference, with 0 for an empty one, so the positions of the others do
  // not shift.
  std::vector<double> InternalGeom(const std::vector<geom::GeomRef>& refs, Tag part) {
    std::vector<double> out;
    for (const geom::GeomRef& r : refs) {
      if (auto* c = std::get_if<geom::CurvePtr>(&r)) out.push_back(CurveRef(*c, part));
      else if (auto* su = std::get_if<geom::SurfacePtr>(&r)) out.push_back(SurfaceRef(*su, part));
      else out.push_back(0);
    }
    return out;
  }

  int ValuesNode(int type, const std::vector<double>& values) {
    XtNode& n = Aux(type, static_cast<int>(values.size()));
    // The values go into the layout's last field, taken by position, so that callers do not have
    // to know its name.
    n.SetItems(n.layout->fields.back().name, values);
    return n.index;
  }

  // Takes the lower index for the NURBS node, then writes vertices, multiplicities and knots
  // behind it. Their indices are collected first and set together after the last append.
  int NurbsCurveNode(const geom::NurbsCurveData& d) {
    XtNode& n = Aux(136);
    const int idx = n.index;
    const int v = ValuesNode(45, d.vertices);
    const int m = ValuesNode(127, std::vector<double>(d.knot_mult.begin(), d.knot_mult.end()));
    const int k = ValuesNode(128, d.knots);
    XtNode& nc = AuxAt(idx);
    nc.Set("degree", d.degree);
    nc.Set("n_vertices", d.n_vertices);
    nc.Set("vertex_dim", d.vertex_dim);
    nc.Set("n_knots", d.n_knots);
    nc.Set("knot_type", d.knot_type);
    nc.Set("periodic", d.periodic);
    nc.Set("closed", d.closed);
    nc.Set("rational", d.rational);
    nc.Set("curve_form", d.curve_form);
    nc.Set("bspline_vertices", v);
    nc.Set("knot_mult", m);
    nc.Set("knots", k);
    return idx;
  }

  // The length counts points while the field takes single numbers, so two points become a length
  // of 2 and six numbers.
  int LimitNode(const geom::LimitData& l) {
    std::vector<double> h;
    for (const geom::Vec3& p : l.hvec) h.insert(h.end(), {p.x, p.y, p.z});
    XtNode& n = Aux(41, static_cast<int>(l.hvec.size()));
    n.Set("type", l.type);
    n.Set("term_use", l.term_use);
    n.SetItems("hvec", h);
    return n.index;
  }

  // Fills the fields that depend on the curve's kind. Lines, circles and ellipses make no further
  // nodes and write straight to n. The other kinds first write what they refer to and then get the
  // node again through NodeAt, because n may have moved. New cases must keep that order.
  void CurveFields(XtNode& n, const geom::Curve& g, Tag part) {
    const int idx = n.index;
    switch (g.Kind()) {
      case geom::CurveKind::Line: {
        const auto& d = static_cast<const geom::Line&>(g).Data();
        n.SetVector("pvec", A(d.pvec));
        n.SetVector("direction", A(d.direction));
        break;
      }
      case geom::CurveKind::Circle: {
        const auto& d = static_cast<const geom::Circle&>(g).Data();
        n.SetVector("centre", A(d.centre));
        n.SetVector("normal", A(d.normal));
        n.SetVector("x_axis", A(d.x_axis));
        n.Set("radius", d.radius);
        break;
      }
      case geom::CurveKind::Ellipse: {
        const auto& d = static_cast<const geom::Ellipse&>(g).Data();
        n.SetVector("centre", A(d.centre));
        n.SetVector("normal", A(d.normal));
        n.SetVector("x_axis", A(d.x_axis));
        n.Set("major_radius", d.major_radius);
        n.Set("minor_radius", d.minor_radius);
        break;
      }
      case geom::CurveKind::BCurve: {
        const auto& b = static_cast<const geom::BCurve&>(g);
        const int nurbs = NurbsCurveNode(b.Nurbs());
        int data = 0;
        if (b.CurveData()) {
          XtNode& cd = Aux(135);
          data = cd.index;
          cd.Set("self_int", b.CurveData()->self_int);
          if (const auto& h = b.CurveData()->analytic_form) {
            XtNode& hf = Aux(184);
            hf.SetVector("axis_pt", A(h->axis_pt));
            hf.SetVector("axis_dir", A(h->axis_dir));
            hf.SetVector("point", A(h->point));
            hf.Set("hand", h->hand);
            hf.Set("turns", h->turns.low, 0);
            hf.Set("turns", h->turns.high, 1);
            hf.Set("pitch", h->pitch);
            hf.Set("tol", h->tol);
            // The node held as cd may have moved when the helix node was added, so the link is set
            // through the saved index.
            AuxAt(data).Set("analytic_form", hf.index);
          }
        }
        XtNode& self = NodeAt(idx, n);
        self.Set("nurbs", nurbs);
        self.Set("data", data);
        break;
      }
      case geom::CurveKind::Trimmed: {
        const auto& d = static_cast<const geom::TrimmedCurve&>(g).Data();
        const int basis = CurveRef(d.basis_curve, part);
        XtNode& self = NodeAt(idx, n);
        self.Set("basis_curve", basis);
        self.SetVector("point_1", A(d.point_1));
        self.SetVector("point_2", A(d.point_2));
        self.Set("parm_1", d.parm_1);
        self.Set("parm_2", d.parm_2);
        break;
      }
      case geom::CurveKind::SPCurve: {
        const auto& d = static_cast<const geom::SPCurve&>(g).Data();
        const int surface = SurfaceRef(d.surface, part);
        const int bcurve = CurveRef(d.b_curve, part);
        // The last call that can append nodes for this curve. NodeAt must not be called earlier,
        // as each of the three references may write whole chains of geometry.
        const int original = CurveRef(d.original, part);
        XtNode& self = NodeAt(idx, n);
        self.Set("surface", surface);
        self.Set("b_curve", bcurve);
        self.Set("original", original);
        // An absent tolerance is written as the null real, which keeps it distinct from a
        // tolerance of 0.
        self.Set("tolerance_to_original", d.tolerance_to_original ? *d.tolerance_to_original : kNullReal);
        break;
      }
      case geom::CurveKind::Intersection: {
        const auto& d = static_cast<const geom::IntersectionCurve&>(g).Data();
        // The surfaces are written before the chart is made, because the chart is then filled
        // through a reference that a new surface node could invalidate.
        const int s0 = SurfaceRef(d.surface[0], part), s1 = SurfaceRef(d.surface[1], part);
        std::vector<double> h;
        for (const geom::Vec3& p : d.chart.hvec) h.insert(h.end(), {p.x, p.y, p.z});
        XtNode& chart = Aux(40, static_cast<int>(d.chart.hvec.size()));
        chart.Set("base_parameter", d.chart.base_parameter);
        chart.Set("base_scale", d.chart.base_scale);
        chart.Set("chart_count", static_cast<double>(d.chart.hvec.size()));
        chart.Set("chordal_error", d.chart.chordal_error);
        chart.Set("angular_error", d.chart.angular_error);
        for (int k = 0; k < 2; ++k)
          chart.Set("parameter_error", d.chart.parameter_error[k] ? *d.chart.parameter_error[k] : kNullReal, k);
        chart.SetItems("hvec", h);
        const int chartIndex = chart.index;
        // The limits are appended after the chart has been filled and its index saved, so its
        // reference is no longer needed.
        const int start = LimitNode(d.start), end = LimitNode(d.end);
        int data = 0;
        if (d.intersection_data) {
          XtNode& id = Aux(204, static_cast<int>(d.intersection_data->values.size()));
          id.Set("uv_type", d.intersection_data->uv_type);
          id.SetItems("values", d.intersection_data->values);
          data = id.index;
        }
        XtNode& self = NodeAt(idx, n);
        self.Set("surface", s0, 0);
        self.Set("surface", s1, 1);
        self.Set("chart", chartIndex);
        self.Set("start", start);
        self.Set("end", end);
        self.Set("intersection_data", data);
        break;
      }
      case geom::CurveKind::PE: {
        const auto& d = static_cast<const geom::PECurve&>(g).Data();
        const int data = PEDataRef(d.data);
        const int tf = TransformRef(d.tf);
        const std::vector<double> internal = InternalGeom(d.internal_geom, part);
        XtNode& self = NodeAt(idx, n);
        self.Set("type", d.type);
        self.Set("data", data);
        self.Set("tf", tf);
        self.SetItems("internal_geom", internal);
        break;
      }
      case geom::CurveKind::Polyline: {
        const auto& d = static_cast<const geom::PolylineCurve&>(g).Data();
        std::vector<double> pv;
        for (const geom::Vec3& p : d.pvecs) pv.insert(pv.end(), {p.x, p.y, p.z});
        const int values = ValuesNode(85, pv);
        XtNode& pd = Aux(185);
        pd.Set("n_pvecs", d.n_pvecs);
        pd.Set("closed", d.closed);
        pd.Set("base_parm", d.base_parm);
        pd.Set("pvec", values);
        // By now the last auxiliary node has been added, so both the data node and the curve's own
        // node can be reached without either moving.
        NodeAt(idx, n).Set("data", pd.index);
        break;
      }
    }
  }

  // The counterpart of CurveFields for surfaces, with the same rule: planes, cylinders, cones,
  // spheres and tori write straight to n, and the other kinds finish all appending calls before
  // fetching the node through NodeAt.
  void SurfaceFields(XtNode& n, const geom::Surface& g, Tag part) {
    const int idx = n.index;
    switch (g.Kind()) {
      case geom::SurfaceKind::Plane: {
        const auto& d = static_cast<const geom::Plane&>(g).Data();
        n.SetVector("pvec", A(d.pvec));
        n.SetVector("normal", A(d.normal));
        n.SetVector("x_axis", A(d.x_axis));
        break;
      }
      case geom::SurfaceKind::Cylinder: {
        const auto& d = static_cast<const geom::Cylinder&>(g).Data();
        n.SetVector("pvec", A(d.pvec));
        n.SetVector("axis", A(d.axis));
        n.Set("radius", d.radius);
        n.SetVector("x_axis", A(d.x_axis));
        break;
      }
      case geom::SurfaceKind::Cone: {
        const auto& d = static_cast<const geom::Cone&>(g).Data();
        n.SetVector("pvec", A(d.pvec));
        n.SetVector("axis", A(d.axis));
        n.Set("radius", d.radius);
        n.Set("sin_half_angle", d.sin_half_angle);
        n.Set("cos_half_angle", d.cos_half_angle);
        n.SetVector("x_axis", A(d.x_axis));
        break;
      }
      case geom::SurfaceKind::Sphere: {
        const auto& d = static_cast<const geom::Sphere&>(g).Data();
        n.SetVector("centre", A(d.centre));
        n.Set("radius", d.radius);
        n.SetVector("axis", A(d.axis));
        n.SetVector("x_axis", A(d.x_axis));
        break;
      }
      case geom::SurfaceKind::Torus: {
        const auto& d = static_cast<const geom::Torus&>(g).Data();
        n.SetVector("centre", A(d.centre));
        n.SetVector("axis", A(d.axis));
        n.Set("major_radius", d.major_radius);
        n.Set("minor_radius", d.minor_radius);
        n.SetVector("x_axis", A(d.x_axis));
        break;
      }
      case geom::SurfaceKind::BSurface: {
        const auto& b = static_cast<const geom::BSurface&>(g);
        const geom::NurbsSurfaceData& d = b.Nurbs();
        XtNode& ns = Aux(126);
        const int nsIndex = ns.index;
        // Vertices, then the multiplicities in u and v, then the knots in u and v each get a node
        // of their own. The surface data node is reached again by its index only after the fifth
        // one.
        const int v = ValuesNode(45, d.vertices);
        const int um = ValuesNode(127, std::vector<double>(d.u_knot_mult.begin(), d.u_knot_mult.end()));
        const int vm = ValuesNode(127, std::vector<double>(d.v_knot_mult.begin(), d.v_knot_mult.end()));
        const int uk = ValuesNode(128, d.u_knots);
        const int vk = ValuesNode(128, d.v_knots);
        XtNode& s = AuxAt(nsIndex);
        s.Set("u_periodic", d.u_periodic);
        s.Set("v_periodic", d.v_periodic);
        s.Set("u_degree", d.u_degree);
        s.Set("v_degree", d.v_degree);
        s.Set("n_u_vertices", d.n_u_vertices);
        s.Set("n_v_vertices", d.n_v_vertices);
        s.Set("u_knot_type", d.u_knot_type);
        s.Set("v_knot_type", d.v_knot_type);
        s.Set("n_u_knots", d.n_u_knots);
        s.Set("n_v_knots", d.n_v_knots);
        s.Set("rational", d.rational);
        s.Set("u_closed", d.u_closed);
        s.Set("v_closed", d.v_closed);
        s.Set("surface_form", d.surface_form);
        s.Set("vertex_dim", d.vertex_dim);
        s.Set("bspline_vertices", v);
        s.Set("u_knot_mult", um);
        s.Set("v_knot_mult", vm);
        s.Set("u_knots", uk);
        s.Set("v_knots", vk);
        int data = 0;
        if (const auto& r = b.SurfaceData()) {
          XtNode& sd = Aux(125);
          data = sd.index;
          // Writes an interval as two numbers, or as two null reals when it is absent. It holds sd
          // by reference, so it may only be used before the next node is added.
          auto iv = [&](const char* f, const std::optional<geom::Interval>& i) {
            sd.Set(f, i ? i->low : kNullReal, 0);
            sd.Set(f, i ? i->high : kNullReal, 1);
          };
          iv("original_uint", r->original_uint);
          iv("original_vint", r->original_vint);
          iv("extended_uint", r->extended_uint);
          iv("extended_vint", r->extended_vint);
          sd.Set("self_int", r->self_int);
          sd.Set("original_u_start", r->original_u_start);
          sd.Set("original_u_end", r->original_u_end);
          sd.Set("original_v_start", r->original_v_start);
          sd.Set("original_v_end", r->original_v_end);
          sd.Set("extended_u_start", r->extended_u_start);
          sd.Set("extended_u_end", r->extended_u_end);
          sd.Set("extended_v_start", r->extended_v_start);
          sd.Set("extended_v_end", r->extended_v_end);
          sd.Set("analytic_form_type", r->analytic_form_type);
          sd.Set("swept_form_type", r->swept_form_type);
          sd.Set("spun_form_type", r->spun_form_type);
          sd.Set("blend_form_type", r->blend_form_type);
          if (r->analytic_form) {
            XtNode& h = Aux(163);
            h.SetVector("axis_pt", A(r->analytic_form->axis_pt));
            h.SetVector("axis_dir", A(r->analytic_form->axis_dir));
            h.Set("hand", r->analytic_form->hand);
            h.Set("turns", r->analytic_form->turns.low, 0);
            h.Set("turns", r->analytic_form->turns.high, 1);
            h.Set("pitch", r->analytic_form->pitch);
            h.Set("gap", r->analytic_form->gap);
            h.Set("tol", r->analytic_form->tol);
            // Adding the helix node may have moved the surface data node, so the link goes through
            // the saved index and not through sd.
            AuxAt(data).Set("analytic_form", h.index);
          }
        }
        XtNode& self = NodeAt(idx, n);
        self.Set("nurbs", nsIndex);
        self.Set("data", data);
        break;
      }
      case geom::SurfaceKind::Offset: {
        const auto& d = static_cast<const geom::OffsetSurface&>(g).Data();
        const int base = SurfaceRef(d.surface, part);
        XtNode& self = NodeAt(idx, n);
        self.Set("check", d.check);
        self.Set("true_offset", d.true_offset);
        self.Set("surface", base);
        self.Set("offset", d.offset);
        self.Set("scale", d.scale);
        break;
      }
      case geom::SurfaceKind::Swept: {
        const auto& d = static_cast<const geom::SweptSurface&>(g).Data();
        const int section = CurveRef(d.section, part);
        XtNode& self = NodeAt(idx, n);
        self.Set("section", section);
        self.SetVector("sweep", A(d.sweep));
        self.Set("scale", d.scale);
        break;
      }
      case geom::SurfaceKind::Spun: {
        const auto& d = static_cast<const geom::SpunSurface&>(g).Data();
        const int profile = CurveRef(d.profile, part);
        XtNode& self = NodeAt(idx, n);
        // Stands for an absent start, end or x axis, so that a missing vector can be told from one
        // at the origin.
        const std::array<double, 3> null3{kNullReal, kNullReal, kNullReal};
        self.Set("profile", profile);
        self.SetVector("base", A(d.base));
        self.SetVector("axis", A(d.axis));
        self.SetVector("start", d.start ? A(*d.start) : null3);
        self.SetVector("end", d.end ? A(*d.end) : null3);
        self.Set("start_param", d.start_param ? *d.start_param : kNullReal);
        self.Set("end_param", d.end_param ? *d.end_param : kNullReal);
        self.SetVector("x_axis", d.x_axis ? A(*d.x_axis) : null3);
        self.Set("scale", d.scale);
        break;
      }
      case geom::SurfaceKind::BlendedEdge: {
        const auto& d = static_cast<const geom::BlendedEdge&>(g).Data();
        // Supporting surfaces, boundaries, spine and limits are all written before the blend's own
        // node is fetched. Each call may recurse into further blends and append nodes.
        const int s0 = SurfaceRef(d.surface[0], part), s1 = SurfaceRef(d.surface[1], part);
        const int b0 = SurfaceRef(d.boundary[0], part), b1 = SurfaceRef(d.boundary[1], part);
        const int spine = CurveRef(d.spine, part);
        // The limits are optional here, and a missing one is a null link. An intersection curve,
        // by contrast, writes both of its limits in every case.
        const int start = d.start ? LimitNode(*d.start) : 0;
        const int end = d.end ? LimitNode(*d.end) : 0;
        XtNode& self = NodeAt(idx, n);
        self.Set("blend_type", d.blend_type);
        self.Set("surface", s0, 0);
        self.Set("surface", s1, 1);
        self.Set("spine", spine);
        for (int k = 0; k < 2; ++k) {
          self.Set("range", d.range[k], k);
          self.Set("thumb_weight", d.thumb_weight[k], k);
        }
        self.Set("boundary", b0, 0);
        self.Set("boundary", b1, 1);
        self.Set("start", start);
        self.Set("end", end);
        break;
      }
      case geom::SurfaceKind::BlendBound: {
        const auto& d = static_cast<const geom::BlendBound&>(g).Data();
        const int blend = SurfaceRef(d.blend, part);
        XtNode& self = NodeAt(idx, n);
        self.Set("boundary", d.boundary);
        self.Set("blend", blend);
        break;
      }
      case geom::SurfaceKind::PE: {
        const auto& d = static_cast<const geom::PESurface&>(g).Data();
        const int data = PEDataRef(d.data);
        const int tf = TransformRef(d.tf);
        const std::vector<double> internal = InternalGeom(d.internal_geom, part);
        XtNode& self = NodeAt(idx, n);
        self.Set("type", d.type);
        self.Set("data", data);
        self.Set("tf", tf);
        self.SetItems("internal_geom", internal);
        break;
      }
      case geom::SurfaceKind::Mesh: {
        const auto& d = static_cast<const geom::Mesh&>(g).Data();
        // Only the box, the transform and the stored index of the mesh are written; the transform
        // comes first because it may append a node.
        const int tf = TransformRef(d.transform);
        XtNode& self = NodeAt(idx, n);
        self.SetItems("mesh_box", std::vector<double>(d.mesh_box, d.mesh_box + 6));
        self.Set("transform", tf);
        self.Set("rcv_index", d.rcv_index);
        break;
      }
    }
  }

  // A node being filled may be an entity node (held by the caller) or an auxiliary node whose storage
  // moves when more auxiliary nodes are added: always reach it again through its index.
  // The node being filled: an auxiliary one is found again by its index, because `entity` may then be
  // a reference into the auxiliary vector that nodes appended since have moved; `entity` is not read.
  XtNode& NodeAt(int index, XtNode& entity) {
    if (IsAux(index)) return AuxAt(index);
    return entity;
  }
  bool IsAux(int index) const { return AuxPos(index) >= 0; }
  // Works by subtraction, as auxiliary indices run without gaps: with a first auxiliary index of
  // 12, index 15 is at position 3. Lower indices belong to entities or the block root and give -1,
  // as does every index while aux_ is empty.
  long AuxPos(int index) const {
    if (aux_.empty() || index < aux_.front().index) return -1;
    const long pos = index - aux_.front().index;
    return pos < static_cast<long>(aux_.size()) ? pos : -1;
  }
  // The reference is valid only until the next Aux call. An index that is not auxiliary is an
  // error here, not a null result.
  XtNode& AuxAt(int index) {
    const long pos = AuxPos(index);
    if (pos < 0) Fail(PK_ERROR_internal_error, "no auxiliary node " + std::to_string(index));
    return aux_[static_cast<size_t>(pos)];
  }

  int Head(const TagList& l) const { return l.empty() ? 0 : Idx(l[0]); }

  // Position of t in a list that stays put while the graph is built (found through a cached map, so that
  // long chains cost linear time); the list's size when t is not in it.
  size_t PosIn(const TagList& list, Tag t) {
    std::unordered_map<Tag, size_t>& m = posCache_[&list];
    // The cache is keyed by the list's address and rebuilt only when the sizes differ. A list
    // changed in place at the same size, or a temporary list at a reused address, would give old
    // positions. A repeated tag yields its first position, though the sizes then never match and
    // the map is rebuilt on each call.
    if (m.size() != list.size()) {
      m.clear();
      for (size_t i = 0; i < list.size(); ++i) m.emplace(list[i], i);
    }
    auto it = m.find(t);
    return it == m.end() ? list.size() : it->second;
  }
  // The first instance in the list may belong to an assembly that is not in this file; its index
  // is 0, and the next written one is used as the head.
  int FirstWritten(const TagList& l) const {
    for (Tag t : l)
      if (Idx(t)) return Idx(t);
    return 0;
  }

 public:
  // Sets highest_node_id of every part once all identifiers are known.
  void FinishHighest(XtGraph& g) {
    std::unordered_map<int, Tag> partAt;
    for (const auto& [t, info] : parts_) partAt[Idx(t)] = t;
    for (XtNode& n : g.nodes) {
      if (n.type != 12 && n.type != 10) continue;
      // Matched by node index, since the graph no longer holds tags. Types 12 and 10 are the ones
      // written for bodies and assemblies.
      auto it = partAt.find(n.index);
      if (it != partAt.end()) n.Set("highest_node_id", parts_[it->second].highestId);
    }
  }

 private:
  // The made-up shell that takes the faces without a front shell in one solid body: its node
  // index, the region it belongs to and its faces in chain order.
  struct VoidShell {
    int index = 0;
    Tag region = 0;
    TagList faces;
  };
  // The place of a face in such a shell. The body leads back to the VoidShell entry that holds the
  // whole chain.
  struct SynthFront {
    int index = 0;
    size_t at = 0;
    Tag body = 0;
  };

  const store::Session& s_;
  bool described_;
  const Schema* schema_ = nullptr;
  XtGraph g_;
  std::vector<XtNode> main_;
  // Grows throughout the building, so pointers and references into it do not last; indices do. Its
  // nodes have consecutive indices that start after the last entity.
  std::vector<XtNode> aux_;
  int next_ = 1;
  std::unordered_map<Tag, int> index_;
  std::unordered_map<Tag, Tag> partOf_;
  std::unordered_map<Tag, std::vector<Tag>> own_;  // entities of each part
  std::unordered_map<Tag, PartInfo> parts_;
  std::unordered_map<const void*, Tag> geomTag_;
  // Geometry written without an entity, by pointer. It covers all parts of the file, so unstored
  // geometry shared between parts is written once.
  std::unordered_map<const void*, int> auxGeom_;
  std::unordered_map<Tag, TagList> dependents_;
  std::unordered_map<Tag, std::pair<Tag, size_t>> backChain_, frontChain_;
  std::unordered_map<Tag, VoidShell> voidShell_;
  std::unordered_map<Tag, SynthFront> synthFront_;
  std::unordered_map<Tag, TagList> surfaceUsers_, curveUsers_, pointUsers_;
  std::unordered_map<Tag, Tag> finCurveUser_;
  std::unordered_map<Tag, std::vector<RingFin>> rings_;
  std::unordered_map<Tag, int> vertexFin_;
  std::unordered_map<int, int> nextAtVx_;
  std::unordered_map<Tag, TagList> bodyEdges_, bodyVertices_;
  // First key the part, second key the definition; the lists hold the attributes in tag order.
  // Nodes look up positions in them through PosIn, so they must not change after AttributeList has
  // run.
  std::unordered_map<Tag, std::unordered_map<Tag, TagList>> typeChains_;
  std::unordered_map<Tag, int> defNodes_;
  int lastDef_ = 0;
  std::unordered_map<Tag, std::vector<int>> memberNodes_;
  // Keyed by member entity, unlike memberNodes_, which is keyed by group. Both hold indices of the
  // same membership nodes.
  std::unordered_map<Tag, std::vector<int>> memberships_;
  std::unordered_map<const TagList*, std::unordered_map<Tag, size_t>> posCache_;
};

// True when writing the parts needs the described current layout (data the plain layout cannot hold).
bool NeedsDescribedLayout(const store::Session& s, const std::vector<Tag>& parts) {
  std::unordered_set<Tag> seen;
  std::function<bool(Tag)> visit = [&](Tag part) -> bool {
    // Each part is examined once. This also ends the recursion for assemblies that instance each
    // other.
    if (!seen.insert(part).second) return false;
    for (Tag t : store::PartRecords(s, part)) {
      if (const store::Attrib* a = s.Get<store::Attrib>(t)) {
        if (const store::AttDef* d = s.FindAttDef(a->attdef))
          if (d->legal_owners[14] || d->legal_owners[15]) return true;
      } else if (const store::SurfaceEnt* su = s.Get<store::SurfaceEnt>(t)) {
        if (su->geom->Kind() == geom::SurfaceKind::Mesh) return true;
      } else if (const store::CurveEnt* c = s.Get<store::CurveEnt>(t)) {
        if (c->geom->Kind() == geom::CurveKind::Polyline) return true;
      }
    }
    if (const store::Assembly* a = s.Get<store::Assembly>(part))
      for (Tag in : a->sub_instances)
        if (const store::Instance* inst = s.Get<store::Instance>(in))
          if (visit(inst->part)) return true;
    return false;
  };
  for (Tag p : parts)
    if (visit(p)) return true;
  return false;
}

}  // namespace

namespace {

// The reader refuses a file whose part leaves the format's size box of +-500 m (points, trimmed-curve
// ends, limit and chart points, and the spatial vertices of B-curves and B-surfaces): a part that
// leaves it is refused here instead, so that no file is written that cannot be read back.
constexpr double kSizeBoxHalf = 500.0;

bool OutsideSizeBox(double x, double y, double z) {
  const double far = std::max({std::fabs(x), std::fabs(y), std::fabs(z)});
  // The small relative margin, 5e-10 m at this size, lets through a coordinate of 500 m that is
  // off only by rounding.
  return far > kSizeBoxHalf * (1 + 1e-12);
}

// Puts the field or kind of point, the node index and the coordinates into the message. The buffer
// takes only the numeric part, and snprintf cuts off anything beyond it.
std::string BoxFault(const XtNode& n, const char* what, double x, double y, double z) {
  char buf[160];
  std::snprintf(buf, sizeof buf, " at (%.6g, %.6g, %.6g) lies outside the size box of +-500 m", x, y, z);
  return "the part cannot be written: the " + std::string(what) + " of node " + std::to_string(n.index) + buf;
}

// The first point of the graph outside the size box, as a message; empty when there is none.
std::string SizeBoxFault(const XtGraph& g) {
  for (const XtNode& n : g.nodes) {
    if (!n.layout) continue;
    for (const char* field : {"pvec", "point_1", "point_2"}) {
      if (!n.Has(field)) continue;
      const auto v = n.Vector(field);
      // A null first coordinate marks the whole vector as absent, and such a vector is not
      // measured.
      if (v[0] != kNullReal && OutsideSizeBox(v[0], v[1], v[2])) return BoxFault(n, field, v[0], v[1], v[2]);
    }
    if (n.Has("hvec")) {
      const auto h = n.Items("hvec");
      for (size_t i = 0; i + 2 < h.size(); i += 3)
        if (h[i] != kNullReal && OutsideSizeBox(h[i], h[i + 1], h[i + 2])) return BoxFault(n, "point", h[i], h[i + 1], h[i + 2]);
    }
    if (n.Has("bspline_vertices") && n.Has("vertex_dim")) {
      const int dim = n.Int("vertex_dim");
      const bool rational = n.Logical("rational");
      // The weight takes up one of the dimensions. Dimension 4 with weights leaves 3 and is
      // tested; dimension 3 with weights, or 2 without, leaves 2 and is passed over.
      if (dim - (rational ? 1 : 0) != 3) continue;  // parameter-plane curves have no such bound
      const XtNode* values = g.Follow(n, "bspline_vertices");
      if (!values || !values->layout || values->layout->fields.empty()) continue;
      const auto v = values->Items(values->layout->fields.back().name);
      for (size_t i = 0; i + static_cast<size_t>(dim) <= v.size(); i += static_cast<size_t>(dim)) {
        // Rational vertices are stored multiplied by their weight, the last number of each group.
        // A vertex of (600, 0, 0) with weight 2 lies at x = 300 and passes, though 600 alone would
        // not.
        const double w = rational ? v[i + static_cast<size_t>(dim) - 1] : 1.0;
        if (w > 0.0 && OutsideSizeBox(v[i] / w, v[i + 1] / w, v[i + 2] / w))
          return BoxFault(n, "B-spline vertex", v[i] / w, v[i + 1] / w, v[i + 2] / w);
      }
    }
  }
  return {};
}

}  // namespace

// Checks the given tags, chooses the layout, builds the graph and tests its size. Nothing is
// written to `out` before all of this has succeeded, so on failure the caller's graph is
// unchanged.
XtStatus TransmitGraph(const store::Session& session, const std::vector<store::Tag>& parts,
                       const XtTransmitOptions& options, XtGraph& out) {
  try {
    if (parts.empty()) return {PK_ERROR_bad_value, "no parts to transmit"};
    std::unordered_set<Tag> seen;
    for (Tag p : parts) {
      // Two different errors: a tag the session does not know at all, and an entity that exists
      // but is neither a body nor an assembly.
      if (!session.Get<store::Body>(p) && !session.Get<store::Assembly>(p))
        return {session.ClassOfTag(p) == PK_CLASS_null ? PK_ERROR_not_an_entity : PK_ERROR_wrong_entity,
                "entity " + std::to_string(p) + " is not a body or an assembly"};
      // Only repeats among the given parts are refused. A given part that is also instanced by
      // another given assembly is fine and is written once.
      if (!seen.insert(p).second) return {PK_ERROR_duplicate_tags, "part " + std::to_string(p) + " is given twice"};
    }
    bool described = options.layout == XtLayoutChoice::Described;
    // An explicit choice of the plain layout does not come through here, so for it the parts are
    // not examined in advance.
    if (options.layout == XtLayoutChoice::Automatic) described = NeedsDescribedLayout(session, parts);
    Transmitter tx(session, described);
    XtGraph g = tx.Run(parts);
    // Works on the returned graph, since the transmitter gave its own away, and has to come before
    // the graph is handed to the caller.
    tx.FinishHighest(g);
    if (std::string fault = SizeBoxFault(g); !fault.empty()) return {PK_ERROR_bad_geometry, std::move(fault)};
    out = std::move(g);
  } catch (const TransmitError& e) {
    return {e.code, e.message};
  } catch (const std::bad_alloc&) {
    // Caught ahead of std::exception, its base class; in the other order, running out of memory
    // would be reported as an internal error.
    return {PK_ERROR_memory_full, "not enough memory to transmit the parts"};
  } catch (const std::exception& e) {
    return {PK_ERROR_internal_error, std::string("transmitting the parts failed: ") + e.what()};
  }
  return XtStatus::Ok();
}

// The decoding of the file runs as a guarded call bounded by the run's deadline (pk/api/pk_deadline.h),
// over a copy of the bytes that it owns; a decoding that does not end by then is given up and the file
// refused. The graph goes into the store here, once decoded.
XtStatus ReceiveBytes(std::string_view bytes, std::vector<store::Tag>& parts) {
  struct Decoded {
    std::string bytes;
    XtGraph graph;
    XtStatus status;
  };
  // Shared between this function and the decoding call. The call captures its own pointer, so if
  // it is given up while still running, the bytes and the graph it works on outlive this
  // function's return.
  auto decoded = std::make_shared<Decoded>();
  // Copied because the caller's view may end when this function returns, while a decoding that was
  // given up could still be reading.
  decoded->bytes.assign(bytes);
  ops::OperationBudget bound("part-file read", ops::OperationBudget::Lasting{RunDeadlineSeconds(0)});
  const ops::GuardedEnd end = ops::RunGuarded(bound, "part-file read", [decoded](const Message_ProgressRange&) {
    decoded->status = DecodeXt(decoded->bytes, decoded->graph);
  });
  // On this path `decoded` must not be looked at, since the abandoned call may still be writing
  // its graph and status.
  if (end != ops::GuardedEnd::kFinished) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.4g", bound.Seconds());
    return {PK_ERROR_operation_failed,
            std::string("the part file cannot be read: the read did not end within its time limit of ") + seconds +
                " s (the run's deadline)"};
  }
  // A decoding that finished in time can still have failed. Its own status is passed on and the
  // incomplete graph is dropped.
  if (!decoded->status.ok()) return decoded->status;
  store::Session& s = store::TheSession();
  return ReceiveGraph(decoded->graph, s, s.current_partition(), parts);
}

// Builds the graph from the global session, then encodes it. When the graph cannot be built, `out`
// is not touched and the status of TransmitGraph is returned as it is.
XtStatus TransmitBytes(const std::vector<store::Tag>& parts, XtEncoding encoding, const XtTransmitOptions& options,
                       std::string& out) {
  XtGraph graph;
  XtStatus st = TransmitGraph(store::TheSession(), parts, options, graph);
  if (!st.ok()) return st;
  XtWriteOptions wo;
  wo.encoding = encoding;
  return EncodeXt(graph, wo, out);
}

}  // namespace kivu::pk::xt
