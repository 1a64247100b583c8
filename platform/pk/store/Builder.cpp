/*
 * Makes store records and links them to the records they belong to. A creating method checks the
 * tags it is given, claims a tag through Take, fills a local record, moves it into the session and
 * then appends the tag to the chains of its parent. Parents come before children: a body, then its
 * regions, shells and faces, then loops, and edges before the fins that join them to loops.
 * Parents are looked up again by tag after the insertion, so no step relies on a record reference
 * surviving it. Apart from the session, the only state carried between calls is the table of void
 * shells for bodies made by SolidBody.
 */
#include "pk/store/Builder.h"

#include <algorithm>
#include <utility>

namespace kivu::pk::store {

Builder::Builder(Session& session, Tag partition) : s_(session), partition_(partition) {
  // The session has to be started before its current partition is read, since a partition of 0 is
  // resolved from it on the next line.
  if (!s_.started()) s_.Start();
  if (partition_ == 0) partition_ = s_.current_partition();
  if (!std::as_const(s_).FindPartition(partition_)) throw BuildError("no such partition");
}

// An explicit tag is accepted only while no record carries it, which is what PK_CLASS_null stands
// for here. This runs before the record is added, so a clash throws without replacing the record
// already there.
Tag Builder::Take(Tag tag) {
  if (tag == 0) return s_.NewTag();
  if (s_.ClassOfTag(tag) != PK_CLASS_null) throw BuildError("tag already in use");
  return tag;
}

// Finds the record through Mut even where a caller only checks its kind, and throws instead of
// returning null, so callers can use the result directly. The template is defined in this source
// file, so only code here can instantiate it for a new type.
template <class T>
T& Builder::Need(Tag t, const char* what) {
  T* rec = s_.Mut<T>(t);
  if (!rec) throw BuildError(std::string("not a ") + what);
  return *rec;
}

int Builder::NextIdent(Tag part) { return s_.NewIdent(part); }

// ---- Parts ----------------------------------------------------------------------------------------

Tag Builder::Body(BodyType type, Tag tag) {
  store::Body b;
  b.tag = Take(tag);
  b.body_type = type;
  // The tag is copied out because the record is moved into the store on the next line.
  const Tag t = b.tag;
  s_.Add(partition_, std::move(b));
  s_.PartsOf(partition_)->push_back(t);
  return t;
}

// The void region is made first and so heads the body's region chain, with the solid region
// second. Only the solid region has a shell on return.
Builder::SolidParts Builder::SolidBody() {
  SolidParts p;
  p.body = Body(BodyType::Solid);
  p.void_region = Region(p.body, false);
  p.solid_region = Region(p.body, true);
  p.shell = Shell(p.solid_region);
  // The entry lives in this Builder, not in the session: a face made through another Builder finds
  // no entry and gets no automatic front shell. A shell of 0 means none has been made yet.
  solid_void_[p.body] = {p.void_region, 0};
  return p;
}

// Returns 0, leaving the face without a front shell, unless the body came from SolidBody, the back
// shell lies in a solid region and the recorded void region still belongs to the body.
Tag Builder::VoidShellFor(Tag body, Tag back) {
  auto it = solid_void_.find(body);
  if (it == solid_void_.end() || back == 0) return 0;
  const store::Shell* sh = s_.Get<store::Shell>(back);
  const store::Region* solid = sh ? s_.Get<store::Region>(sh->region) : nullptr;
  const store::Region* vr = s_.Get<store::Region>(it->second.region);
  if (!solid || !solid->solid || !vr || vr->body != body) return 0;
  SolidVoid& v = it->second;
  // Later faces share the shell made for the first one. If that shell has since gone from the
  // store, the answer is 0 and no replacement is made.
  if (v.shell != 0) return s_.Get<store::Shell>(v.shell) ? v.shell : 0;
  // The caller's own void shell stays the caller's business.
  if (!vr->shells.empty()) return 0;
  // Shell does not touch solid_void_, so the reference v is still valid when the result is stored.
  v.shell = Shell(v.region);
  return v.shell;
}

Builder::SheetParts Builder::SheetBody() {
  SheetParts p;
  p.body = Body(BodyType::Sheet);
  p.region = Region(p.body, false);
  p.shell = Shell(p.region);
  return p;
}

Tag Builder::Assembly(Tag tag) {
  store::Assembly a;
  a.tag = Take(tag);
  const Tag t = a.tag;
  s_.Add(partition_, std::move(a));
  s_.PartsOf(partition_)->push_back(t);
  return t;
}

// The link is kept at both ends: the assembly lists the instance in sub_instances and the
// instanced part lists it in ref_instances. DeleteInstance erases it from both, so a new way of
// making instances must fill both too.
Tag Builder::Instance(Tag assembly, Tag part, Tag transform, bool positive, Tag tag) {
  Need<store::Assembly>(assembly, "assembly");
  if (!s_.Get<store::Body>(part) && !s_.Get<store::Assembly>(part)) throw BuildError("not a part");
  if (part == assembly) throw BuildError("an assembly cannot instance itself");
  if (transform && !s_.Get<TransformEnt>(transform)) throw BuildError("not a transform");
  store::Instance in;
  in.tag = Take(tag);
  in.assembly = assembly;
  in.part = part;
  in.transform = transform;
  in.positive = positive;
  in.ident = NextIdent(assembly);
  const Tag t = in.tag;
  s_.Add(partition_, std::move(in));
  Need<store::Assembly>(assembly, "assembly").sub_instances.push_back(t);
  if (store::Body* b = s_.Mut<store::Body>(part)) b->ref_instances.push_back(t);
  else Need<store::Assembly>(part, "assembly").ref_instances.push_back(t);
  // The instance becomes the transform's owner; DeleteInstance erases a transform only when its
  // owner is the instance being deleted.
  if (transform) s_.Mut<TransformEnt>(transform)->owner = t;
  return t;
}

// ---- Topology -------------------------------------------------------------------------------------

Tag Builder::Region(Tag body, bool solid, Tag tag) {
  Need<store::Body>(body, "body");
  store::Region r;
  r.tag = Take(tag);
  r.body = body;
  r.solid = solid;
  r.ident = NextIdent(body);
  const Tag t = r.tag;
  s_.Add(partition_, std::move(r));
  Need<store::Body>(body, "body").regions.push_back(t);
  return t;
}

Tag Builder::Shell(Tag region, Tag tag) {
  // The body is taken from the region, so a shell cannot end up naming a different body from its
  // region.
  const Tag body = Need<store::Region>(region, "region").body;
  store::Shell sh;
  sh.tag = Take(tag);
  sh.body = body;
  sh.region = region;
  sh.ident = NextIdent(body);
  const Tag t = sh.tag;
  s_.Add(partition_, std::move(sh));
  Need<store::Region>(region, "region").shells.push_back(t);
  return t;
}

Tag Builder::Face(Tag body, Tag back_shell, Tag front_shell, Tag surface, bool positive, Tag tag) {
  Need<store::Body>(body, "body");
  if (back_shell && Need<store::Shell>(back_shell, "shell").body != body)
    throw BuildError("back shell of another body");
  if (front_shell && Need<store::Shell>(front_shell, "shell").body != body)
    throw BuildError("front shell of another body");
  if (surface && !s_.Get<SurfaceEnt>(surface)) throw BuildError("not a surface");
  // This comes after the checks, so a bad shell or surface throws before a void shell is made. A
  // shell made here also draws its identifier before the face does.
  if (front_shell == 0) front_shell = VoidShellFor(body, back_shell);
  store::Face f;
  f.tag = Take(tag);
  f.body = body;
  f.back_shell = back_shell;
  f.front_shell = front_shell;
  f.surface = surface;
  f.positive = positive;
  f.ident = NextIdent(body);
  const Tag t = f.tag;
  s_.Add(partition_, std::move(f));
  Need<store::Body>(body, "body").faces.push_back(t);
  // For a sheet, where both arguments name the same shell, the face is entered in both of that
  // shell's lists.
  if (back_shell) Need<store::Shell>(back_shell, "shell").back_faces.push_back(t);
  if (front_shell) Need<store::Shell>(front_shell, "shell").front_faces.push_back(t);
  return t;
}

Tag Builder::Loop(Tag face, Tag tag) {
  const Tag body = Need<store::Face>(face, "face").body;
  store::Loop l;
  l.tag = Take(tag);
  l.face = face;
  l.ident = NextIdent(body);
  const Tag t = l.tag;
  s_.Add(partition_, std::move(l));
  Need<store::Face>(face, "face").loops.push_back(t);
  return t;
}

Tag Builder::Vertex(Tag body, Tag point, Tag tag) {
  Need<store::Body>(body, "body");
  if (point && !s_.Get<PointEnt>(point)) throw BuildError("not a point");
  store::Vertex v;
  v.tag = Take(tag);
  v.body = body;
  v.point = point;
  v.ident = NextIdent(body);
  const Tag t = v.tag;
  s_.Add(partition_, std::move(v));
  Need<store::Body>(body, "body").vertices.push_back(t);
  return t;
}

Tag Builder::Edge(Tag body, Tag start, Tag end, Tag curve, Tag tag) {
  Need<store::Body>(body, "body");
  // One vertex without the other is refused, the same rule CheckBodyStructure applies. The same
  // vertex at both ends is allowed and gives a closed edge with a vertex.
  if ((start == 0) != (end == 0)) throw BuildError("an edge has two vertices or none");
  if (start && Need<store::Vertex>(start, "vertex").body != body) throw BuildError("vertex of another body");
  if (end && Need<store::Vertex>(end, "vertex").body != body) throw BuildError("vertex of another body");
  if (curve && !s_.Get<CurveEnt>(curve)) throw BuildError("not a curve");
  store::Edge e;
  e.tag = Take(tag);
  e.body = body;
  e.start = start;
  e.end = end;
  e.curve = curve;
  e.ident = NextIdent(body);
  const Tag t = e.tag;
  s_.Add(partition_, std::move(e));
  Need<store::Body>(body, "body").edges.push_back(t);
  return t;
}

// The body comes from the shell, so Edge refuses vertices of any other body before the edge is
// entered among the shell's wire edges.
Tag Builder::WireEdge(Tag shell, Tag start, Tag end, Tag curve, Tag tag) {
  const Tag body = Need<store::Shell>(shell, "shell").body;
  const Tag t = Edge(body, start, end, curve, tag);
  s_.Mut<store::Edge>(t)->shell = shell;
  Need<store::Shell>(shell, "shell").wire_edges.push_back(t);
  return t;
}

Tag Builder::Fin(Tag loop, Tag edge, bool positive, Tag tag) {
  const Tag face = Need<store::Loop>(loop, "loop").face;
  const Tag body = Need<store::Face>(face, "face").body;
  if (Need<store::Edge>(edge, "edge").body != body) throw BuildError("edge of another body");
  store::Fin f;
  f.tag = Take(tag);
  f.loop = loop;
  f.edge = edge;
  f.positive = positive;
  // The fin starts as a ring of one. LinkFinLast relies on this: for an empty loop or edge it sets
  // only first_fin, and these self links are what close the ring.
  f.forward = f.backward = f.other = f.tag;
  const Tag t = f.tag;
  s_.Add(partition_, std::move(f));

  // The fin must already be in the store, because the callbacks look it up by tag. With fins A and
  // B in the loop, adding C gives B.forward = C, C.forward = A, C.backward = B and A.backward = C.
  // The size passed as guard makes an edge ring that never returns to its first fin end in
  // BuildError instead of looping forever.
  LinkFinLast(
      t, loop, edge, s_.PartitionSize(edge) + 1, [&](Tag fin) -> store::Fin& { return Need<store::Fin>(fin, "fin"); },
      [&](Tag l) -> store::Loop& { return Need<store::Loop>(l, "loop"); },
      [&](Tag e) -> store::Edge& { return Need<store::Edge>(e, "edge"); });
  return t;
}

Tag Builder::IsolatedFin(Tag loop, Tag vertex, Tag tag) {
  store::Loop& l = Need<store::Loop>(loop, "loop");
  // The loop must be empty, since CheckBodyStructure rejects an edgeless fin whose forward link
  // leads to another fin.
  if (l.first_fin) throw BuildError("an isolated loop has one fin");
  const Tag body = Need<store::Face>(l.face, "face").body;
  if (Need<store::Vertex>(vertex, "vertex").body != body) throw BuildError("vertex of another body");
  store::Fin f;
  f.tag = Take(tag);
  f.loop = loop;
  f.vertex = vertex;
  f.forward = f.backward = f.tag;
  // With no edge there is no ring of fins round one, so other stays 0 while forward and backward
  // close the loop on the fin itself.
  f.other = 0;
  const Tag t = f.tag;
  s_.Add(partition_, std::move(f));
  Need<store::Loop>(loop, "loop").first_fin = t;
  return t;
}

// All fins are checked before any link changes, so a foreign fin leaves the ring as it was. The
// list should hold the whole ring, each fin once: a fin left out keeps its old links.
void Builder::SetLoopFins(Tag loop, const TagList& fins) {
  Need<store::Loop>(loop, "loop");
  for (Tag f : fins)
    if (Need<store::Fin>(f, "fin").loop != loop) throw BuildError("fin of another loop");
  const std::size_t n = fins.size();
  for (std::size_t i = 0; i < n; ++i) {
    store::Fin& f = Need<store::Fin>(fins[i], "fin");
    // With three fins, i = 0 gets forward fins[1] and backward fins[(0 + 3 - 1) % 3] = fins[2].
    // Adding n before subtracting keeps the unsigned index from wrapping below zero, and a single
    // fin links to itself.
    f.forward = fins[(i + 1) % n];
    f.backward = fins[(i + n - 1) % n];
  }
  // An empty list skips the loop above, so there is no modulo by zero, and leaves the loop with no
  // first fin.
  Need<store::Loop>(loop, "loop").first_fin = n ? fins[0] : 0;
}

void Builder::SetEdgeFins(Tag edge, const TagList& fins) {
  Need<store::Edge>(edge, "edge");
  for (Tag f : fins)
    if (Need<store::Fin>(f, "fin").edge != edge) throw BuildError("fin of another edge");
  const std::size_t n = fins.size();
  // An edge's ring is linked one way only, through other; the last fin points back to the first.
  for (std::size_t i = 0; i < n; ++i) Need<store::Fin>(fins[i], "fin").other = fins[(i + 1) % n];
  Need<store::Edge>(edge, "edge").first_fin = n ? fins[0] : 0;
}

// ---- Geometry -------------------------------------------------------------------------------------

namespace {
// The chain of `owner` that geometry of class `cls` goes into.
TagList* GeometryChain(Session& s, Tag owner, PK_CLASS_t cls, bool construction) {
  if (store::Body* b = s.Mut<store::Body>(owner)) {
    // The construction flag is tested before the class, so construction points, curves and
    // surfaces share one chain.
    if (construction) return &b->construction;
    if (cls == PK_CLASS_point) return &b->points;
    // Curve classes lie strictly between PK_CLASS_curve and PK_CLASS_curve + 100. Whatever is
    // neither a point nor in that range goes to the surfaces, which holds because Surface checks
    // its class range first.
    if (cls > PK_CLASS_curve && cls < PK_CLASS_curve + 100) return &b->curves;
    return &b->surfaces;
  }
  // An assembly keeps its geometry in the construction chain whatever the flag says.
  if (store::Assembly* a = s.Mut<store::Assembly>(owner)) return &a->construction;
  return nullptr;
}
}  // namespace

Tag Builder::Point(Tag owner, std::shared_ptr<const geom::Point> g, bool construction, Tag tag) {
  if (owner && !s_.Get<store::Body>(owner) && !s_.Get<store::Assembly>(owner)) throw BuildError("not a part");
  PointEnt p;
  p.tag = Take(tag);
  p.owner = owner;
  p.geom = std::move(g);
  // Orphan geometry belongs to no part that could number it, so its identifier is 0, as
  // CopyGeometry also leaves it.
  p.ident = owner ? NextIdent(owner) : 0;
  const Tag t = p.tag;
  s_.Add(partition_, std::move(p));
  // The owner was checked above to be a body or an assembly, so the orphan branch is taken only
  // for owner 0.
  if (TagList* chain = owner ? GeometryChain(s_, owner, PK_CLASS_point, construction) : nullptr)
    chain->push_back(t);
  else
    s_.OrphansOf(partition_)->push_back(t);
  return t;
}

Tag Builder::Curve(Tag owner, PK_CLASS_t cls, std::shared_ptr<const geom::Curve> g, TagList depends_on,
                   bool construction, Tag tag) {
  if (owner && !s_.Get<store::Body>(owner) && !s_.Get<store::Assembly>(owner)) throw BuildError("not a part");
  // The abstract class PK_CLASS_curve itself is refused; a concrete curve class is required.
  if (!(cls > PK_CLASS_curve && cls < PK_CLASS_curve + 100)) throw BuildError("not a curve class");
  CurveEnt c;
  c.tag = Take(tag);
  c.cls = cls;
  c.owner = owner;
  c.depends_on = std::move(depends_on);
  c.geom = std::move(g);
  c.ident = owner ? NextIdent(owner) : 0;
  const Tag t = c.tag;
  s_.Add(partition_, std::move(c));
  if (TagList* chain = owner ? GeometryChain(s_, owner, cls, construction) : nullptr)
    chain->push_back(t);
  else
    s_.OrphansOf(partition_)->push_back(t);
  return t;
}

Tag Builder::Surface(Tag owner, PK_CLASS_t cls, std::shared_ptr<const geom::Surface> g, TagList depends_on,
                     bool construction, Tag tag) {
  if (owner && !s_.Get<store::Body>(owner) && !s_.Get<store::Assembly>(owner)) throw BuildError("not a part");
  if (!(cls > PK_CLASS_surf && cls < PK_CLASS_surf + 100)) throw BuildError("not a surface class");
  SurfaceEnt su;
  su.tag = Take(tag);
  su.cls = cls;
  su.owner = owner;
  su.depends_on = std::move(depends_on);
  su.geom = std::move(g);
  su.ident = owner ? NextIdent(owner) : 0;
  const Tag t = su.tag;
  s_.Add(partition_, std::move(su));
  if (TagList* chain = owner ? GeometryChain(s_, owner, cls, construction) : nullptr)
    chain->push_back(t);
  else
    s_.OrphansOf(partition_)->push_back(t);
  return t;
}

Tag Builder::Transform(Tag owner, std::shared_ptr<const geom::Transform> g, Tag tag) {
  TransformEnt tr;
  tr.tag = Take(tag);
  tr.owner = owner;
  tr.geom = std::move(g);
  const Tag t = tr.tag;
  s_.Add(partition_, std::move(tr));
  // A transform with an owner is put in no chain here; PartRecords reaches it through the instance
  // that names it.
  if (owner == 0) s_.OrphansOf(partition_)->push_back(t);
  return t;
}

// Only the face record changes: the surface keeps its owner and its place in that owner's chain. A
// surface of 0 detaches the geometry.
void Builder::SetFaceSurface(Tag face, Tag surface, bool positive) {
  if (surface && !s_.Get<SurfaceEnt>(surface)) throw BuildError("not a surface");
  store::Face& f = Need<store::Face>(face, "face");
  f.surface = surface;
  f.positive = positive;
}

void Builder::SetEdgeCurve(Tag edge, Tag curve) {
  if (curve && !s_.Get<CurveEnt>(curve)) throw BuildError("not a curve");
  Need<store::Edge>(edge, "edge").curve = curve;
}

void Builder::SetVertexPoint(Tag vertex, Tag point) {
  if (point && !s_.Get<PointEnt>(point)) throw BuildError("not a point");
  Need<store::Vertex>(vertex, "vertex").point = point;
}

// ---- Attributes -----------------------------------------------------------------------------------

Tag Builder::Attribute(Tag owner, Tag attdef, std::vector<AttribField> fields, Tag tag) {
  const AttDef* def = s_.FindAttDef(attdef);
  if (!def) throw BuildError("not an attribute definition");
  const Record* rec = s_.Find(owner);
  if (!rec) throw BuildError("attribute owner is not an entity");
  const int idx = OwnerIndexOfClass(ClassOf(*rec));
  if (idx < 0) throw BuildError("entity of this class cannot own attributes");
  // The count is checked first because the loop below indexes the definition's types by field
  // position and would otherwise read past their end.
  if (fields.size() > def->field_types.size()) throw BuildError("more fields than the definition has");
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].type != def->field_types[i]) throw BuildError("field of the wrong type");
  fields.reserve(def->field_types.size());
  // Padding gives the attribute as many fields as its definition: with four types and one field
  // supplied, three empty fields of the remaining types are added.
  for (std::size_t i = fields.size(); i < def->field_types.size(); ++i) {
    AttribField f;
    f.type = def->field_types[i];
    fields.push_back(std::move(f));
  }
  Attrib a;
  a.tag = Take(tag);
  a.attdef = attdef;
  a.owner = owner;
  a.fields = std::move(fields);
  a.ident = NextIdent(PartOf(s_, owner));
  const Tag t = a.tag;
  // The attribute goes into its owner's partition, which may differ from the one this Builder
  // builds into; despite its name, the variable holds a partition tag.
  const Tag part = s_.PartitionOf(owner);
  s_.Add(part, std::move(a));
  s_.EditAttribChain(owner)->push_back(t);
  return t;
}

}  // namespace kivu::pk::store
