// Openings closed by joining again every edge their mouth cuts and the faces it parts (see
// CrossedBoreSite.h).
#include "pk/ops/CrossedBoreSite.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

#include "pk/api/pk_topol.h"
#include "pk/geometry/Surface.h"
#include "pk/ops/CoaxialFaces.h"
#include "pk/ops/CrossedEdges.h"
#include "pk/ops/DeleteSupport.h"
#include "pk/store/PartOps.h"

namespace kivu::pk::ops::deleting {

using geom::Vec3;
using store::Tag;
using store::TagList;
// One edge the opening cuts, joined again: `keep` runs on over the gap to the far end of `drop`, whose
// vertex it takes instead of its own at the opening.
struct Joint {
  Tag keep = 0, drop = 0;
  Tag keep_end = 0;   // keep's vertex at the opening
  Tag drop_far = 0;   // drop's vertex away from it
};

struct CrossedBoreSite : cut::Opening {
  std::vector<Joint> joints;
  std::map<Tag, std::pair<Tag, Tag>> links;  // fin -> its new backward and forward fins
  // The loops the opening runs along, as they come out: each new ring by its first fin, the loop
  // it keeps and the face it bounds; and the loops that go.
  struct Ring {
    Tag loop = 0, face = 0, first = 0;
    TagList fins;
  };
  std::vector<Ring> rings;
  std::vector<Tag> lost_loops;
  // Faces merged into the oldest face of their surface: face -> the face that takes its place.
  std::map<Tag, Tag> merged;
};

namespace {

struct Disjoint {
  std::map<Tag, Tag> parent;
  Tag Find(Tag t) {
    auto it = parent.find(t);
    if (it == parent.end()) return parent[t] = t;
    if (it->second == t) return t;
    return it->second = Find(it->second);
  }
  // The older (smaller) tag is the root.
  void Join(Tag a, Tag b) {
    a = Find(a), b = Find(b);
    if (a == b) return;
    if (b < a) std::swap(a, b);
    parent[b] = a;
  }
};

// Whether two faces lie on one plane or one cylinder and face the same way (the only surfaces two
// faces parted by a bore are merged on here).
bool SameOrientedSurface(const store::Session& s, Tag fa, Tag fb, double tol) {
  const store::Face* a = s.Get<store::Face>(fa);
  const store::Face* b = s.Get<store::Face>(fb);
  if (!a || !b) return false;
  const store::SurfaceEnt* sa = s.Get<store::SurfaceEnt>(a->surface);
  const store::SurfaceEnt* sb = s.Get<store::SurfaceEnt>(b->surface);
  if (!sa || !sb || !sa->geom || !sb->geom || sa->cls != sb->cls) return false;
  const double side_a = (a->positive ? 1.0 : -1.0) * (sa->geom->Sense() == '-' ? -1.0 : 1.0);
  const double side_b = (b->positive ? 1.0 : -1.0) * (sb->geom->Sense() == '-' ? -1.0 : 1.0);
  if (sa->cls == PK_CLASS_plane) {
    const geom::PlaneData& p = static_cast<const geom::Plane*>(sa->geom.get())->Data();
    const geom::PlaneData& q = static_cast<const geom::Plane*>(sb->geom.get())->Data();
    const Vec3 np = geom::Normalized(p.normal), nq = geom::Normalized(q.normal);
    return coaxial::Parallel(np, nq) && geom::Dot(np, nq) * side_a * side_b > 0 &&
           std::abs(geom::Dot(q.pvec - p.pvec, np)) <= tol;
  }
  if (sa->cls == PK_CLASS_cyl) {
    const geom::CylinderData& p = static_cast<const geom::Cylinder*>(sa->geom.get())->Data();
    const geom::CylinderData& q = static_cast<const geom::Cylinder*>(sb->geom.get())->Data();
    const Vec3 ap = geom::Normalized(p.axis);
    return coaxial::Parallel(ap, geom::Normalized(q.axis)) && coaxial::FromAxis(q.pvec, p.pvec, ap) <= tol &&
           std::abs(p.radius - q.radius) <= tol && side_a * side_b > 0;
  }
  return false;
}

// Whether two adjacent faces would be one face to the merge that follows the modeller's healing: on one
// plane or cylinder facing one way, on one surface, or on two cones, spheres, tori or B-surfaces
// (not told apart here).
bool OneSurface(const store::Session& s, Tag fa, Tag fb, double tol) {
  const store::Face* a = s.Get<store::Face>(fa);
  const store::Face* b = s.Get<store::Face>(fb);
  if (!a || !b) return false;
  if (a->surface == b->surface) return true;
  const store::SurfaceEnt* sa = s.Get<store::SurfaceEnt>(a->surface);
  const store::SurfaceEnt* sb = s.Get<store::SurfaceEnt>(b->surface);
  if (!sa || !sb || sa->cls != sb->cls) return false;
  if (sa->cls == PK_CLASS_plane || sa->cls == PK_CLASS_cyl) return SameOrientedSurface(s, fa, fb, tol);
  return true;
}

// Whether the faces the closing changes, or the faces next to them, meet a face on their own surface
// across an edge, or hold a vertex where just two edges on one curve meet. The modeller's healing
// rebuilds those faces and the merge after it joins such faces and edges into one, which the closing
// in the store does not: such a site is left to the healing, so that the body comes out the same.
bool MergesAround(const store::Session& s, const store::Body& b, const std::set<Tag>& changed,
                  const std::unordered_set<Tag>& gone, std::size_t limit, double tol) {
  std::set<Tag> around(changed.begin(), changed.end());
  auto each_edge = [&](Tag f, auto&& visit) {
    const store::Face* face = s.Get<store::Face>(f);
    if (!face) return;
    for (Tag l : face->loops)
      for (Tag fin : store::LoopFins(s, l, limit))
        if (const store::Fin* rec = s.Get<store::Fin>(fin); rec && rec->edge) visit(rec->edge);
  };
  for (Tag f : changed)
    each_edge(f, [&](Tag e) {
      for (Tag g : store::EdgeFins(s, e, limit))
        if (Tag of = FaceOfLoopFin(g); of && !gone.count(of)) around.insert(of);
    });
  std::set<Tag> vertices;
  bool meets = false;
  for (Tag f : around)
    each_edge(f, [&](Tag e) {
      const TagList ef = store::EdgeFins(s, e, limit);
      if (ef.size() == 2) {
        const Tag x = FaceOfLoopFin(ef[0]), y = FaceOfLoopFin(ef[1]);
        if (x && y && x != y && !gone.count(x) && !gone.count(y) && around.count(x) && around.count(y) &&
            OneSurface(s, x, y, tol))
          meets = true;
      }
      if (const store::Edge* rec = s.Get<store::Edge>(e)) {
        vertices.insert(rec->start);
        vertices.insert(rec->end);
      }
    });
  if (meets) return true;
  vertices.erase(0);
  std::map<Tag, TagList> at;
  for (Tag e : b.edges) {
    const store::Edge* rec = s.Get<store::Edge>(e);
    if (!rec) continue;
    if (vertices.count(rec->start)) at[rec->start].push_back(e);
    if (rec->end != rec->start && vertices.count(rec->end)) at[rec->end].push_back(e);
  }
  for (const auto& [v, edges] : at) {
    if (edges.size() != 2) continue;
    const store::Edge* e1 = s.Get<store::Edge>(edges[0]);
    const store::Edge* e2 = s.Get<store::Edge>(edges[1]);
    const store::CurveEnt* c1 = e1->curve ? s.Get<store::CurveEnt>(e1->curve) : nullptr;
    const store::CurveEnt* c2 = e2->curve ? s.Get<store::CurveEnt>(e2->curve) : nullptr;
    if (c1 && c2 && (e1->curve == e2->curve || cut::SameCurve(*c1, *c2, tol))) return true;
  }
  return false;
}

}  // namespace

bool CrossedBoreSites::Take(const TagList& site) {
  const store::Session& s = store::TheSession();
  const store::Body* b = s.Get<store::Body>(body_);
  if (!b || site.empty() || !coaxial::OneShell(s, *b)) return false;
  const std::size_t limit = s.PartitionSize(body_) + 1;
  const double tol = std::max(s.precision(), 1e-12);
  const std::unordered_set<Tag> gone(site.begin(), site.end());
  auto out = std::make_shared<CrossedBoreSite>();
  out->faces = site;
  // The site's edges, their vertices, and the fins across them of the faces that stay, by loop.
  std::map<Tag, std::set<Tag>> rims;
  std::set<Tag> rim_vertices;
  if (!cut::ReadOpening(s, body_, deleting_, gone, limit, *out, rims, &rim_vertices)) return false;
  // The faces next to the deletion's other openings, which their closing may change.
  std::set<Tag> near_others;
  for (Tag f : deleting_) {
    if (gone.count(f)) continue;
    near_others.insert(f);
    ForFinsAcross(s, f, limit, [&](Tag g) {
      if (Tag of = FaceOfLoopFin(g)) near_others.insert(of);
    });
  }
  // Each loop along the opening: the whole of an inner loop, or stretches between edges it cuts.
  struct Stretch {
    Tag loop = 0, before = 0, after = 0;  // the fins of the cut edges before and after it
  };
  std::vector<Stretch> stretches;
  std::vector<Tag> touched;  // loops with stretches
  const bool read = cut::ReadRimLoops(s, rims, limit, *out,
                                      [&](Tag loop, const TagList& ring, const std::set<Tag>& fins, Tag face) {
    if (near_others.count(face)) return false;
    touched.push_back(loop);
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const std::size_t before = (i + ring.size() - 1) % ring.size();
      if (!fins.count(ring[i]) || fins.count(ring[before])) continue;
      std::size_t j = i;
      while (fins.count(ring[(j + 1) % ring.size()])) ++j;
      stretches.push_back({loop, ring[before], ring[(j + 1) % ring.size()]});
    }
    return true;
  });
  if (!read) return false;
  if (stretches.empty()) return false;
  // The edges cut: each ends at one vertex of the opening and runs away from it to one that stays.
  struct Cut {
    Tag edge = 0, at = 0, far = 0;
  };
  std::map<Tag, Cut> cuts;
  auto add_cut = [&](Tag fin) {
    const store::Fin* f = s.Get<store::Fin>(fin);
    const store::Edge* e = f && f->edge ? s.Get<store::Edge>(f->edge) : nullptr;
    if (!e || !e->curve || e->tolerance != 0.0 || !e->start || !e->end || e->start == e->end) return false;
    const bool at_start = rim_vertices.count(e->start) > 0, at_end = rim_vertices.count(e->end) > 0;
    if (at_start == at_end) return false;
    cuts[f->edge] = Cut{f->edge, at_start ? e->start : e->end, at_start ? e->end : e->start};
    return true;
  };
  for (const Stretch& st : stretches)
    if (!add_cut(st.before) || !add_cut(st.after)) return false;
  // Each cut edge pairs with the one piece that comes out of the opening along the same curve, beyond
  // its vertex there; the faces on either side pair up with them.
  Disjoint faces;
  std::map<Tag, Tag> partner;
  for (const auto& [edge, cut] : cuts) {
    const store::Edge* e = s.Get<store::Edge>(edge);
    const store::CurveEnt* c = s.Get<store::CurveEnt>(e->curve);
    if (!c) return false;
    Tag found = 0;
    for (const auto& [other, oc] : cuts) {
      if (other == edge) continue;
      const store::CurveEnt* d = s.Get<store::CurveEnt>(s.Get<store::Edge>(other)->curve);
      if (!d || !cut::SameCurve(*c, *d, tol) || !cut::InOrder(s, *c, *e, cut.far, cut.at, oc.at, oc.far, 100 * tol)) continue;
      if (found) return false;
      found = other;
    }
    if (!found) return false;
    partner[edge] = found;
  }
  std::set<Tag> cut_faces;
  for (const auto& [edge, other] : partner) {
    if (partner[other] != edge) return false;
    if (other < edge) continue;
    const Cut& a = cuts[edge];
    const Cut& d = cuts[other];
    // The fins of each piece: the one running into the opening and the one coming out of it.
    Tag a_in = 0, a_out = 0, d_in = 0, d_out = 0;
    for (const auto& [piece, at, in, outf] : {std::tuple{edge, a.at, &a_in, &a_out}, std::tuple{other, d.at, &d_in, &d_out}}) {
      const store::Edge* e = s.Get<store::Edge>(piece);
      const TagList ef = store::EdgeFins(s, piece, limit);
      if (ef.size() != 2) return false;
      for (Tag g : ef) {
        const store::Fin* rec = s.Get<store::Fin>(g);
        if (!rec || rec->curve) return false;
        (cut::FinEnd(*rec, *e) == at ? *in : *outf) = g;
      }
      if (!*in || !*outf) return false;
    }
    // Along one side the faces run into the opening on the one piece and out of it on the other.
    const Tag x = FaceOfLoopFin(a_in), x2 = FaceOfLoopFin(d_out);
    const Tag y = FaceOfLoopFin(d_in), y2 = FaceOfLoopFin(a_out);
    for (Tag f : {x, x2, y, y2}) {
      if (!f || deleting_.count(f) || !cut::Algebraic(s, f)) return false;
      cut_faces.insert(f);
    }
    faces.Join(x, x2);
    faces.Join(y, y2);
    // The piece kept is the older edge; its fins stay in the loops.
    const Tag keep = std::min(edge, other), drop = std::max(edge, other);
    const Cut& k = cuts[keep];
    const Cut& dr = cuts[drop];
    out->joints.push_back(Joint{keep, drop, k.at, dr.far});
  }
  // The parted faces of one group lie on one plane or cylinder, facing the same way, and no edge
  // that stays runs between two of them.
  std::map<Tag, TagList> groups;
  for (Tag f : cut_faces) groups[faces.Find(f)].push_back(f);
  for (const auto& [root, members] : groups) {
    for (Tag f : members) {
      if (near_others.count(f)) return false;
      if (f != root) {
        if (!SameOrientedSurface(s, root, f, tol)) return false;
        out->merged[f] = root;
      }
    }
  }
  // A site that parts no face, or whose bore has no mouth (a whole inner loop of the face it is
  // drilled from), is a breakout over the faces' edges, which the healing closes; only bores drilled
  // across a groove, a slot or a rib are closed here.
  if (out->merged.empty() || out->inner_loops.empty()) return false;
  {
    std::set<Tag> merged_faces;
    for (const auto& [root, members] : groups)
      if (members.size() > 1) merged_faces.insert(members.begin(), members.end());
    for (Tag f : merged_faces)
      for (Tag l : s.Get<store::Face>(f)->loops)
        for (Tag fin : store::LoopFins(s, l, limit)) {
          const store::Fin* rec = s.Get<store::Fin>(fin);
          if (!rec || !rec->edge || out->edges.count(rec->edge)) continue;
          for (Tag g : store::EdgeFins(s, rec->edge, limit))
            if (g != fin && faces.Find(FaceOfLoopFin(g)) == faces.Find(f)) return false;
        }
  }
  // The loops as the joints leave them: each joint's kept fins run on into the loops the dropped
  // piece's fins ran in.
  std::map<Tag, Tag> fwd, bwd;
  for (Tag loop : touched)
    for (Tag fin : store::LoopFins(s, loop, limit)) {
      const store::Fin* rec = s.Get<store::Fin>(fin);
      fwd[fin] = rec->forward;
      bwd[fin] = rec->backward;
    }
  std::set<Tag> removed(out->rim_fins.begin(), out->rim_fins.end());
  for (const Joint& j : out->joints) {
    const TagList kf = store::EdgeFins(s, j.keep, limit), df = store::EdgeFins(s, j.drop, limit);
    const store::Edge* ke = s.Get<store::Edge>(j.keep);
    const store::Edge* de = s.Get<store::Edge>(j.drop);
    for (Tag k : kf) {
      const store::Fin* kr = s.Get<store::Fin>(k);
      const bool into = cut::FinEnd(*kr, *ke) == j.keep_end;  // runs into the opening
      // The dropped piece's fin on the same side runs out of it (into) or into it (out of).
      Tag d = 0;
      for (Tag g : df) {
        const store::Fin* dr = s.Get<store::Fin>(g);
        if ((cut::FinStart(*dr, *de) != j.drop_far) == into) d = g;
      }
      if (!d || !fwd.count(k) || !fwd.count(d)) return false;
      removed.insert(d);
      if (into) {
        fwd[k] = fwd[d];
        bwd[fwd[d]] = k;
      } else {
        bwd[k] = bwd[d];
        fwd[bwd[d]] = k;
      }
    }
  }
  // Every fin that stays in those loops lies on one new ring, each ring bounds one group of faces,
  // and each group comes out with one ring where it had loops along the opening.
  std::set<Tag> seen;
  std::map<Tag, int> rings_of;  // group -> rings
  std::map<Tag, std::vector<Tag>> touched_of;  // group -> its loops along the opening
  for (Tag loop : touched) touched_of[faces.Find(s.Get<store::Loop>(loop)->face)].push_back(loop);
  for (const auto& [fin, next] : fwd) {
    if (removed.count(fin) || seen.count(fin)) continue;
    CrossedBoreSite::Ring ring;
    ring.first = fin;
    Tag at = fin;
    Tag group = 0;
    for (std::size_t n = 0;; ++n) {
      if (n > fwd.size() || removed.count(at) || !fwd.count(at) || bwd[fwd[at]] != at) return false;
      seen.insert(at);
      ring.fins.push_back(at);
      const Tag g = faces.Find(FaceOfLoopFin(at));
      if (group && g != group) return false;
      group = g;
      at = fwd[at];
      if (at == fin) break;
    }
    ring.face = group;
    ++rings_of[group];
    out->rings.push_back(std::move(ring));
  }
  for (auto& [group, loops] : touched_of) {
    if (rings_of[group] != 1) return false;
    // Several loops become one only when they are the outer loops of the faces parted, one each.
    if (loops.size() > 1) {
      std::set<Tag> owners;
      for (Tag l : loops) {
        PK_LOOP_type_t type = PK_LOOP_type_error_c;
        if (PK_LOOP_ask_type(l, &type) != PK_ERROR_no_errors || type != PK_LOOP_type_outer_c) return false;
        if (!owners.insert(s.Get<store::Loop>(l)->face).second) return false;
      }
    }
    for (const auto& [root, members] : groups)
      if (root == group && members.size() > 1)
        for (Tag f : members) {
          bool has = false;
          for (Tag l : loops) has = has || s.Get<store::Loop>(l)->face == f;
          if (!has) return false;
        }
    std::sort(loops.begin(), loops.end());
    for (auto& ring : out->rings)
      if (ring.face == group) ring.loop = loops.front();
    out->lost_loops.insert(out->lost_loops.end(), loops.begin() + 1, loops.end());
  }
  // The vertices of the opening go with it: no edge that stays but the cut ones may end there.
  for (Tag e : b->edges) {
    if (out->edges.count(e) || cuts.count(e)) continue;
    const store::Edge* rec = s.Get<store::Edge>(e);
    if (!rec || rim_vertices.count(rec->start) || rim_vertices.count(rec->end)) return false;
  }
  // The faces the closing changes: those it joins or runs new edges along, and those losing a loop.
  std::set<Tag> changed(cut_faces.begin(), cut_faces.end());
  for (Tag loop : out->inner_loops) changed.insert(s.Get<store::Loop>(loop)->face);
  for (Tag loop : touched) changed.insert(s.Get<store::Loop>(loop)->face);
  if (MergesAround(s, *b, changed, gone, limit, tol)) return false;
  for (Tag fin : seen) out->links[fin] = {bwd[fin], fwd[fin]};
  sites_.push_back(std::move(out));
  return true;
}

void CrossedBoreSites::Apply() {
  store::Session& s = store::TheSession();
  std::set<Tag> gone, geometry, vertices;
  for (const auto& site : sites_) {
    cut::OpeningGoes(s, *site, gone, geometry, vertices);
    for (const Joint& j : site->joints) {
      for (Tag fin : store::EdgeFins(s, j.drop)) gone.insert(fin);
      const store::Edge* d = s.Get<store::Edge>(j.drop);
      geometry.insert(d->curve);
      vertices.insert(d->start);
      vertices.insert(d->end);
      gone.insert(j.drop);
      store::Edge* k = s.Mut<store::Edge>(j.keep);
      vertices.insert(j.keep_end);
      (k->start == j.keep_end ? k->start : k->end) = j.drop_far;
    }
    for (const auto& [fin, link] : site->links) {
      store::Fin* rec = s.Mut<store::Fin>(fin);
      rec->backward = link.first;
      rec->forward = link.second;
    }
    // The faces parted by the opening become the oldest of them: their other loops move to it.
    for (const auto& [face, into] : site->merged) {
      const store::Face* f = s.Get<store::Face>(face);
      for (Tag loop : TagList(f->loops)) {
        if (std::find(site->lost_loops.begin(), site->lost_loops.end(), loop) != site->lost_loops.end()) continue;
        bool ringed = false;
        for (const auto& ring : site->rings) ringed = ringed || ring.loop == loop;
        if (ringed) continue;
        s.Mut<store::Loop>(loop)->face = into;
        s.Mut<store::Face>(into)->loops.push_back(loop);
      }
      geometry.insert(f->surface);
      gone.insert(face);
    }
    for (const auto& ring : site->rings) {
      store::Loop* l = s.Mut<store::Loop>(ring.loop);
      const Tag was = l->face;
      l->first_fin = ring.first;
      l->face = ring.face;
      for (Tag fin : ring.fins) s.Mut<store::Fin>(fin)->loop = ring.loop;
      if (was != ring.face) {
        std::erase(s.Mut<store::Face>(was)->loops, ring.loop);
        s.Mut<store::Face>(ring.face)->loops.push_back(ring.loop);
      }
    }
    for (Tag loop : site->lost_loops) {
      gone.insert(loop);
      std::erase(s.Mut<store::Face>(s.Get<store::Loop>(loop)->face)->loops, loop);
    }
  }
  // The vertices no edge that stays ends at go, with their points.
  cut::TakeOutWithVertices(s, body_, gone, geometry, vertices);
}

}  // namespace kivu::pk::ops::deleting
