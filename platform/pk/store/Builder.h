// Making bodies, faces, loops, fins, edges, vertices, geometry entities, assemblies and instances in
// the store, keeping every cross reference and ring consistent. Used by the part-file reader and by
// test fixtures.
//
// Every function takes an optional explicit tag: 0 allocates the next tag of the session; a reader
// that has reserved tags in the file's node order (Session::NewTag) passes them here. Entities that
// carry a node identifier get the next identifier of their part unless one is set afterwards
// (Session::Mut<T>(tag)->ident = ...; keep the part's highest_ident at least as large).
// Functions throw BuildError for an argument that names no record of the expected kind, so that a
// reader's mistakes never leave dangling references behind.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "pk/store/Store.h"

namespace kivu::pk::store {

class BuildError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Builder {
 public:
  // Builds into `partition` (0 = the session's current partition).
  explicit Builder(Session& session = TheSession(), Tag partition = 0);

  Session& session() { return s_; }
  Tag partition() const { return partition_; }

  // ---- Parts ----
  // A body with no regions yet.
  Tag Body(BodyType type, Tag tag = 0);
  // A solid body with its infinite void region, one solid region and that region's shell:
  // faces made with Face(body, shell, 0, ...) then have solid at their back and void in front.
  // The void region gets its shell (the front shell of those faces, as every solid has) when the
  // first such face is made through this builder; a caller that makes the void region's shell itself
  // before that keeps it and names it as front shell.
  struct SolidParts { Tag body = 0, void_region = 0, solid_region = 0, shell = 0; };
  SolidParts SolidBody();
  // A sheet body: one void region whose shell holds every face on both sides.
  struct SheetParts { Tag body = 0, region = 0, shell = 0; };
  SheetParts SheetBody();
  Tag Assembly(Tag tag = 0);
  Tag Instance(Tag assembly, Tag part, Tag transform = 0, bool positive = true, Tag tag = 0);

  // ---- Topology ----
  Tag Region(Tag body, bool solid, Tag tag = 0);   // appended to the body's region chain
  Tag Shell(Tag region, Tag tag = 0);              // appended to the region's shell chain
  // A face; appended to the body's faces, to back_shell's back faces and to front_shell's front
  // faces (either shell may be 0; for a sheet pass the same shell twice). For a body made by this
  // builder's SolidBody, a face with a back shell in a solid region and front_shell 0 goes into the
  // void region's shell (made on first use).
  Tag Face(Tag body, Tag back_shell, Tag front_shell, Tag surface, bool positive, Tag tag = 0);
  Tag Loop(Tag face, Tag tag = 0);                 // appended to the face's loops
  Tag Vertex(Tag body, Tag point, Tag tag = 0);    // appended to the body's vertex chain
  // An edge from `start` to `end` (both 0 for a ring edge); appended to the body's edge chain.
  Tag Edge(Tag body, Tag start, Tag end, Tag curve, Tag tag = 0);
  // A wireframe edge of a shell; in the body's edge chain and the shell's wire edges.
  Tag WireEdge(Tag shell, Tag start, Tag end, Tag curve, Tag tag = 0);
  // A fin of `edge` in `loop`, last in the loop's ring and last in the edge's ring.
  Tag Fin(Tag loop, Tag edge, bool positive, Tag tag = 0);
  // The fin of an isolated loop at `vertex` (no edge).
  Tag IsolatedFin(Tag loop, Tag vertex, Tag tag = 0);

  // Relinks rings in the given order (the first becomes the loop's or edge's first fin). The fins
  // must already belong to that loop / edge.
  void SetLoopFins(Tag loop, const TagList& fins);
  void SetEdgeFins(Tag edge, const TagList& fins);

  // ---- Geometry ----
  // owner: the part whose chains hold the geometry (0 = orphan geometry of the partition).
  // construction: put it in the part's construction chain rather than its boundary chains.
  Tag Point(Tag owner, std::shared_ptr<const geom::Point> g, bool construction = false, Tag tag = 0);
  Tag Curve(Tag owner, PK_CLASS_t cls, std::shared_ptr<const geom::Curve> g, TagList depends_on = {},
            bool construction = false, Tag tag = 0);
  Tag Surface(Tag owner, PK_CLASS_t cls, std::shared_ptr<const geom::Surface> g,
              TagList depends_on = {}, bool construction = false, Tag tag = 0);
  Tag Transform(Tag owner, std::shared_ptr<const geom::Transform> g, Tag tag = 0);

  // ---- Attributes ----
  // An attribute of definition `attdef` on `owner`, last in the owner's attribute chain. `fields`
  // must match the definition's field types (missing trailing fields are added empty).
  Tag Attribute(Tag owner, Tag attdef, std::vector<AttribField> fields = {}, Tag tag = 0);

  // Attaching geometry afterwards.
  void SetFaceSurface(Tag face, Tag surface, bool positive);
  void SetEdgeCurve(Tag edge, Tag curve);
  void SetVertexPoint(Tag vertex, Tag point);

 private:
  Tag Take(Tag tag);
  int NextIdent(Tag part);
  template <class T>
  T& Need(Tag t, const char* what);

  // Front shell of a face with back shell `back` of a SolidBody body (0 when none applies).
  Tag VoidShellFor(Tag body, Tag back);

  Session& s_;
  Tag partition_ = 0;
  // Bodies made by SolidBody: their void region and the void shell made for their faces (0 until
  // the first face).
  struct SolidVoid { Tag region = 0, shell = 0; };
  std::unordered_map<Tag, SolidVoid> solid_void_;
};

// Puts the new fin `t` (its rings so far its own) last in the ring of `loop` and last in the ring of
// `edge`, as Builder::Fin does. `fin`, `loop_of` and `edge_of` give the records by tag (throwing
// BuildError for one missing); `guard` bounds the walk round the edge's ring. Shared with the writer
// that makes a rebuilt body's records in memory, so that both make the same rings.
template <class FinOf, class LoopOf, class EdgeOf>
void LinkFinLast(Tag t, Tag loop, Tag edge, std::size_t guard, FinOf&& fin, LoopOf&& loop_of, EdgeOf&& edge_of) {
  // Last in the loop's ring: between the first fin's predecessor and the first fin.
  store::Loop& l = loop_of(loop);
  if (l.first_fin == 0) {
    l.first_fin = t;
  } else {
    const Tag first = l.first_fin;
    const Tag last = fin(first).backward;
    fin(last).forward = t;
    fin(first).backward = t;
    store::Fin& me = fin(t);
    me.backward = last;
    me.forward = first;
  }
  // Last in the edge's ring.
  store::Edge& e = edge_of(edge);
  if (e.first_fin == 0) {
    e.first_fin = t;
  } else {
    Tag last = e.first_fin;
    for (;; --guard) {
      const Tag next = fin(last).other;
      if (next == e.first_fin) break;
      if (guard == 0) throw BuildError("the edge's fin ring does not close");
      last = next;
    }
    fin(last).other = t;
    fin(t).other = edge_of(edge).first_fin;
  }
}

}  // namespace kivu::pk::store
