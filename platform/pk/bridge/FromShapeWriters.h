// The two ways the conversion of an OCCT shape writes a body into the store (FromShape.cpp): every
// record made in the session at once, or, for a body rebuilt in place, the records made in memory
// first so that only those that change are written. Internal to the bridge.
#pragma once

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pk/bridge/Bridge.h"
#include "pk/bridge/BridgeUtil.h"
#include "pk/bridge/ConversionTally.h"
#include "pk/bridge/PCurveCache.h"
#include "pk/bridge/RecordFromOcct.h"
#include "pk/geometry/OcctCache.h"
#include "pk/geometry/Point.h"
#include "pk/store/Builder.h"
#include "pk/store/PartOps.h"
#include "pk/store/Store.h"

namespace kivu::pk::bridge::from_shape {

// The records of a body before it is rebuilt in place, by tag: shared with the session, which copies a
// record before changing it, so that they are held without a copy of their own.
using OldRecords = std::unordered_map<Tag, std::shared_ptr<const store::Record>>;

// The store's builder as the writing of a body uses it: every record is made in the session at once.
class SessionWriter : public store::Builder {
 public:
  SessionWriter(store::Session& s, Tag partition) : store::Builder(s, partition), s_(s) {}
  template <class T>
  const T* Get(Tag t) const {
    return s_.Get<T>(t);
  }
  template <class T>
  T* Mut(Tag t) {
    return s_.Mut<T>(t);
  }
  store::Record* Edit(Tag t) { return s_.Edit(t); }

 private:
  store::Session& s_;
};

// The records of a body rebuilt in place, made in memory as store::Builder makes them in the session:
// the same fields, lists and rings, the tags asked for, and new tags drawn from the session in the
// same order. The body's own record is held apart. New records get an identifier of 1 as a stand-in
// (fins none), as the builder's drawn ones are numbered again once the body is written anyway.
class PlanWriter {
 public:
  // `old` holds the body's records before: those the rewrite keeps (the body, its construction
  // geometry, groups and attributes, `kept`) cannot be made again, as in the session after the
  // whole rewrite has erased the others.
  PlanWriter(store::Session& s, const store::Body& old_body, const OldRecords& old, const std::unordered_set<Tag>& kept)
      : body(old_body), s_(s), old_(old), kept_(kept) {
    body.regions.clear();
    body.faces.clear();
    body.edges.clear();
    body.vertices.clear();
    body.surfaces.clear();
    body.curves.clear();
    body.points.clear();
  }

  template <class T>
  const T* Get(Tag t) const {
    auto it = records.find(t);
    return it == records.end() ? nullptr : std::get_if<T>(&it->second);
  }
  template <class T>
  T* Mut(Tag t) {
    auto it = records.find(t);
    return it == records.end() ? nullptr : std::get_if<T>(&it->second);
  }
  store::Record* Edit(Tag t) {
    auto it = records.find(t);
    return it == records.end() ? nullptr : &it->second;
  }

  Tag Region(Tag, bool solid, Tag tag = 0) {
    store::Region r;
    r.tag = Take(tag);
    r.body = body.tag;
    r.solid = solid;
    r.ident = 1;
    body.regions.push_back(r.tag);
    return Put(std::move(r));
  }
  Tag Shell(Tag region, Tag tag = 0) {
    store::Shell sh;
    sh.tag = Take(tag);
    sh.body = body.tag;
    sh.region = region;
    sh.ident = 1;
    Need<store::Region>(region).shells.push_back(sh.tag);
    return Put(std::move(sh));
  }
  Tag Face(Tag, Tag back_shell, Tag front_shell, Tag surface, bool positive, Tag tag = 0) {
    store::Face f;
    f.tag = Take(tag);
    f.body = body.tag;
    f.back_shell = back_shell;
    f.front_shell = front_shell;
    f.surface = surface;
    f.positive = positive;
    f.ident = 1;
    const Tag t = Put(std::move(f));
    body.faces.push_back(t);
    if (back_shell) Need<store::Shell>(back_shell).back_faces.push_back(t);
    if (front_shell) Need<store::Shell>(front_shell).front_faces.push_back(t);
    return t;
  }
  Tag Loop(Tag face, Tag tag = 0) {
    store::Loop l;
    l.tag = Take(tag);
    l.face = face;
    l.ident = 1;
    Need<store::Face>(face).loops.push_back(l.tag);
    return Put(std::move(l));
  }
  Tag Vertex(Tag, Tag point, Tag tag = 0) {
    store::Vertex v;
    v.tag = Take(tag);
    v.body = body.tag;
    v.point = point;
    v.ident = 1;
    body.vertices.push_back(v.tag);
    return Put(std::move(v));
  }
  Tag Edge(Tag, Tag start, Tag end, Tag curve, Tag tag = 0) {
    store::Edge e;
    e.tag = Take(tag);
    e.body = body.tag;
    e.start = start;
    e.end = end;
    e.curve = curve;
    e.ident = 1;
    body.edges.push_back(e.tag);
    return Put(std::move(e));
  }
  Tag WireEdge(Tag shell, Tag start, Tag end, Tag curve, Tag tag = 0) {
    const Tag t = Edge(body.tag, start, end, curve, tag);
    Need<store::Edge>(t).shell = shell;
    Need<store::Shell>(shell).wire_edges.push_back(t);
    return t;
  }
  // Last in the loop's ring and last in the edge's ring, as the builder puts it.
  Tag Fin(Tag loop, Tag edge, bool positive, Tag tag = 0) {
    store::Fin f;
    f.tag = Take(tag);
    f.loop = loop;
    f.edge = edge;
    f.positive = positive;
    f.forward = f.backward = f.other = f.tag;
    const Tag t = Put(std::move(f));
    store::LinkFinLast(
        t, loop, edge, records.size() + 1, [&](Tag fin) -> store::Fin& { return Need<store::Fin>(fin); },
        [&](Tag l) -> store::Loop& { return Need<store::Loop>(l); },
        [&](Tag e) -> store::Edge& { return Need<store::Edge>(e); });
    return t;
  }
  Tag IsolatedFin(Tag loop, Tag vertex, Tag tag = 0) {
    store::Loop& l = Need<store::Loop>(loop);
    if (l.first_fin) throw store::BuildError("an isolated loop has one fin");
    store::Fin f;
    f.tag = Take(tag);
    f.loop = loop;
    f.vertex = vertex;
    f.forward = f.backward = f.tag;
    f.other = 0;
    const Tag t = Put(std::move(f));
    Need<store::Loop>(loop).first_fin = t;
    return t;
  }
  void SetEdgeFins(Tag edge, const store::TagList& fins) {
    const std::size_t n = fins.size();
    for (std::size_t i = 0; i < n; ++i) Need<store::Fin>(fins[i]).other = fins[(i + 1) % n];
    Need<store::Edge>(edge).first_fin = n ? fins[0] : 0;
  }
  Tag Point(Tag, std::shared_ptr<const geom::Point> g, bool = false, Tag tag = 0) {
    store::PointEnt p;
    p.tag = Take(tag);
    p.owner = body.tag;
    p.geom = std::move(g);
    p.ident = 1;
    body.points.push_back(p.tag);
    return Put(std::move(p));
  }
  Tag Curve(Tag, PK_CLASS_t cls, std::shared_ptr<const geom::Curve> g, store::TagList depends_on = {}, bool = false,
            Tag tag = 0) {
    if (!(cls > PK_CLASS_curve && cls < PK_CLASS_curve + 100)) throw store::BuildError("not a curve class");
    return Geometry<store::CurveEnt>(cls, std::move(g), std::move(depends_on), tag, body.curves);
  }
  Tag Surface(Tag, PK_CLASS_t cls, std::shared_ptr<const geom::Surface> g, store::TagList depends_on = {},
              bool = false, Tag tag = 0) {
    if (!(cls > PK_CLASS_surf && cls < PK_CLASS_surf + 100)) throw store::BuildError("not a surface class");
    return Geometry<store::SurfaceEnt>(cls, std::move(g), std::move(depends_on), tag, body.surfaces);
  }

  std::unordered_map<Tag, store::Record> records;
  store::Body body;

 private:
  // A curve or surface of the body, listed last in the body's list of its kind.
  template <class Ent, class Geom>
  Tag Geometry(PK_CLASS_t cls, std::shared_ptr<const Geom> g, store::TagList depends_on, Tag tag,
               store::TagList& list) {
    Ent e;
    e.tag = Take(tag);
    e.cls = cls;
    e.owner = body.tag;
    e.depends_on = std::move(depends_on);
    e.geom = std::move(g);
    e.ident = 1;
    list.push_back(e.tag);
    return Put(std::move(e));
  }
  Tag Take(Tag tag) {
    if (tag == 0) return s_.NewTag();
    bool in_use = records.count(tag) > 0;
    if (auto o = old_.find(tag); o != old_.end())
      in_use = in_use || kept_.count(tag) || std::holds_alternative<store::Attrib>(*o->second);
    else
      in_use = in_use || s_.ClassOfTag(tag) != PK_CLASS_null;
    if (in_use) throw store::BuildError("tag already in use");
    return tag;
  }
  template <class T>
  Tag Put(T rec) {
    const Tag t = rec.tag;
    records.emplace(t, store::Record(std::in_place_type<T>, std::move(rec)));
    return t;
  }
  template <class T>
  T& Need(Tag t) {
    T* rec = Mut<T>(t);
    if (!rec) throw store::BuildError("a record the rewrite refers to is missing");
    return *rec;
  }

  store::Session& s_;
  const OldRecords& old_;
  const std::unordered_set<Tag>& kept_;
};

}  // namespace kivu::pk::bridge::from_shape
