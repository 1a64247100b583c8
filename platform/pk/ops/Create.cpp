// Bodies made from geometry and from faces: solid primitives, wire bodies from curves and edges, sheet
// bodies from faces and from surfaces. They are built in the store directly, in its conventions: ring
// edges for closed curves used whole, no seams, faces on the left of their loops, solid at the back of
// every face of a solid.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numeric>

#include "pk/geometry/Numeric.h"
#include "pk/ops/Iso.h"
#include "pk/ops/OpsCommon.h"
#include "pk/store/PartOps.h"

namespace kivu::pk::ops {

using namespace geom;

namespace {

// ---- Frames ----------------------------------------------------------------------------------------
struct Frame {
  // FrameOf fills this in: x, y and z come out unit length, mutually perpendicular and
  // right-handed, which the primitives rely on when they scale them directly by side lengths,
  // radius or height.
  Vec3 o, x, y, z;  // z the axis, x the reference direction, y = z x x
};

// Turns a caller's axis set into an orthonormal frame; neither direction has to be unit length,
// nor the two square to each other. With axis (0,0,2) and reference (1,0,1), z becomes (0,0,1),
// the part of the reference along z is taken off to leave x = (1,0,0), and y = (0,1,0). When it
// returns false, f may already be partly written, so callers must not use it.
bool FrameOf(const PK_AXIS2_sf_t& bs, Frame& f) {
  const Vec3 o = ToVec(bs.location), z = ToVec(bs.axis), x = ToVec(bs.ref_direction);
  if (!IsFinite(o) || !IsFinite(z) || !IsFinite(x)) return false;
  if (Norm(z) < 1e-12 || Norm(x) < 1e-12) return false;
  f.o = o;
  f.z = Normalized(z);
  const Vec3 xp = x - f.z * Dot(x, f.z);  // the reference direction made perpendicular to the axis
  // The test is relative to the reference's own length, so scaling the input does not change the
  // answer. It refuses a reference within about 1e-6 radian of the axis line, where the
  // perpendicular remainder is too small to give a dependable direction.
  if (Norm(xp) < 1e-6 * Norm(x)) return false;
  f.x = Normalized(xp);
  f.y = Cross(f.z, f.x);
  return true;
}

// Both bounds are exclusive: a size equal to Precision() is refused, as is one of 1e6. NaN and
// infinity fail as well, so the primitives can do arithmetic on an accepted size without testing
// it again.
bool SizeOk(double v) { return std::isfinite(v) && v > Precision() && v < 1e6; }

// ---- Solids ------------------------------------------------------------------------------------------
// A solid body under construction: faces have solid at the back and the void region in front.
class SolidMaker {
 public:
  // The shell on the void side is made here, once, because every face of the solid has to name the
  // same one as its front shell; Face() passes it along with the shell on the solid side.
  SolidMaker() {
    parts_ = b_.SolidBody();
    void_shell_ = b_.Shell(parts_.void_region);
  }
  Tag body() const { return parts_.body; }
  store::Builder& builder() { return b_; }

  Tag Vertex(const Vec3& p) { return b_.Vertex(parts_.body, b_.Point(parts_.body, std::make_shared<geom::Point>(p))); }
  Tag Surface(std::shared_ptr<const geom::Surface> s) {
    // The class is read before the pointer is moved. Written as one call, the arguments could be
    // evaluated in any order, and SurfaceClass might then dereference a pointer already moved
    // from. Curve() keeps the same order.
    const PK_CLASS_t cls = SurfaceClass(*s);
    return b_.Surface(parts_.body, cls, std::move(s));
  }
  Tag Curve(std::shared_ptr<const geom::Curve> c) {
    const PK_CLASS_t cls = CurveClass(*c);
    return b_.Curve(parts_.body, cls, std::move(c));
  }
  // The solid's own shell goes in before the void shell, and that order puts material behind the
  // face. `positive` tells whether the face's normal follows the surface's, so a caller must
  // choose it so that the face's normal points out of the solid.
  Tag Face(Tag surface, bool positive) { return b_.Face(parts_.body, parts_.shell, void_shell_, surface, positive); }

 private:
  store::Builder b_;
  store::Builder::SolidParts parts_;
  Tag void_shell_ = 0;
};

// Faces of a polyhedron: each face a plane with the outward normal and a polygon of vertex indices
// anticlockwise about it; edges are shared between the two faces that use them.
void PolyhedronFaces(SolidMaker& m, const std::vector<Vec3>& pts, const std::vector<std::vector<int>>& faces) {
  // Vertices are made in the order of `pts`, so an index in a face's polygon serves both for the
  // position in `pts` and for the tag in `verts`.
  std::vector<Tag> verts;
  for (const Vec3& p : pts) verts.push_back(m.Vertex(p));
  // Neighbouring polygons that are both anticlockwise seen from outside walk their common edge in
  // opposite directions, and the lookup depends on it. In the block, the base 0,2,3,1 closes with
  // 1 to 0 and stores (1,0); the -y face 0,1,5,4 then starts with 0 to 1, looks for (1,0), finds
  // it and adds the reversed fin. A polygon listed the wrong way round would miss the match and
  // make a second edge.
  std::map<std::pair<int, int>, Tag> edges;  // (start, end) -> edge running from start to end
  for (const auto& poly : faces) {
    const Vec3 a = pts[poly[0]], b = pts[poly[1]], c = pts[poly[2]];
    // The normal comes from the first three vertices alone, so these must not lie in one line, and
    // any further vertices must lie in the same plane. The winding decides its direction, which is
    // why the face can be made positive below.
    const Vec3 n = Normalized(Cross(b - a, c - b));
    Vec3 centre;
    for (int i : poly) centre += pts[i];
    centre = centre / static_cast<double>(poly.size());
    const Tag surf = m.Surface(std::make_shared<Plane>(PlaneData{centre, n, Normalized(b - a)}));
    const Tag face = m.Face(surf, true);
    const Tag loop = m.builder().Loop(face);
    for (size_t k = 0; k < poly.size(); ++k) {
      const int i = poly[k], j = poly[(k + 1) % poly.size()];
      if (auto it = edges.find({j, i}); it != edges.end()) {
        m.builder().Fin(loop, it->second, false);
      } else {
        const Tag curve = m.Curve(std::make_shared<Line>(LineData{pts[i], Normalized(pts[j] - pts[i])}));
        const Tag e = m.builder().Edge(m.body(), verts[i], verts[j], curve);
        edges[{i, j}] = e;
        m.builder().Fin(loop, e, true);
      }
    }
  }
}

// ---- Wires -------------------------------------------------------------------------------------------
// One edge of a wire under construction.
struct WireEdgePlan {
  // When set, BuildWire copies this entity into the new body; when 0, it enters `curve` there as a
  // new entity. `curve` is needed in both cases, since the interval and overlap tests evaluate it.
  Tag curve_entity = 0;          // the original curve entity (copied into the body)
  std::shared_ptr<const geom::Curve> curve;
  Vec3 start, end;               // in the edge's direction
  // For a ring, ClusterEnds skips the ends and BuildWire makes the edge with vertex tags 0, so
  // `start` and `end` carry no meaning and may be left unset.
  bool ring = false;             // a closed curve used whole: no vertices
  Tag start_vertex_hint = 0;     // original vertices (edge copies): ends that were one vertex stay one
  Tag end_vertex_hint = 0;
};

// Groups end points into vertices: ends within `tol` of each other (or naming the same original
// vertex) share one. Returns the vertex index of each end (2 per edge; -1 for ring edges).
std::vector<int> ClusterEnds(const std::vector<WireEdgePlan>& edges, double tol, std::vector<Vec3>& positions) {
  // Two entries per edge: the start of edge i is at 2i and its end at 2i + 1. `positions` must be
  // empty on entry, because `hints` grows in step with it and is read with the same index.
  std::vector<int> idx(edges.size() * 2, -1);
  std::vector<Tag> hints;
  for (size_t i = 0; i < edges.size(); ++i) {
    if (edges[i].ring) continue;
    for (int k = 0; k < 2; ++k) {
      const Vec3 p = k == 0 ? edges[i].start : edges[i].end;
      const Tag hint = k == 0 ? edges[i].start_vertex_hint : edges[i].end_vertex_hint;
      int found = -1;
      // An end joins the first vertex that matches and the vertex keeps the place of the end that
      // created it; positions are not averaged. With a tolerance of 0.1, ends at 0, 0.08 and 0.16
      // along a line give two vertices, at 0 and 0.16, since the third is compared with 0 and not
      // with 0.08. A hint of 0 means no original vertex and matches nothing.
      for (size_t v = 0; v < positions.size() && found < 0; ++v)
        if ((hint != 0 && hints[v] == hint) || Distance(positions[v], p) <= tol) found = static_cast<int>(v);
      if (found < 0) {
        found = static_cast<int>(positions.size());
        positions.push_back(p);
        hints.push_back(hint);
      }
      idx[2 * i + k] = found;
    }
  }
  return idx;
}

// Number of connected components of the wire (ring edges are components of their own).
int CountComponents(size_t n_edges, const std::vector<int>& ends, size_t n_vertices) {
  // Union-find over one set of nodes, vertices first and then the edges, so edge i is node
  // n_vertices + i. Joining each edge to its end vertices links edges that share a vertex.
  std::vector<int> parent(n_vertices + n_edges);
  std::iota(parent.begin(), parent.end(), 0);
  std::function<int(int)> find = [&](int a) { return parent[a] == a ? a : parent[a] = find(parent[a]); };
  for (size_t i = 0; i < n_edges; ++i) {
    const int e = static_cast<int>(n_vertices + i);
    for (int k = 0; k < 2; ++k)
      if (ends[2 * i + k] >= 0) parent[find(ends[2 * i + k])] = find(e);
  }
  int components = 0;
  for (size_t i = 0; i < n_edges; ++i) {
    const int e = static_cast<int>(n_vertices + i);
    if (find(e) == e) ++components;
  }
  return components;
}

// The curve interval an edge of the wire uses (its whole range for a ring edge).
bool PlanInterval(const WireEdgePlan& w, double& t0, double& t1) {
  // Gives the interval in the curve's own increasing parameter, whatever direction the edge runs.
  // It returns false when an end has no parameter or when the interval comes out empty.
  const ParamInfo p = w.curve->Param();
  if (w.ring) {
    t0 = p.range.low;
    t1 = p.range.high;
    return true;
  }
  if (!w.curve->Parameterise(w.start, t0) || !w.curve->Parameterise(w.end, t1)) return false;
  // `start` and `end` follow the curve's sense, so on a reversed curve the start has the higher
  // parameter and the two are exchanged.
  if (!w.curve->IsPositive()) std::swap(t0, t1);
  // An arc across the join of a periodic curve is carried on past the range's end: on a circle of
  // period 2 pi, a start at 3 pi/2 and an end at pi/2 give the interval 3 pi/2 to 5 pi/2. Equal
  // parameters become one full period, the case of a closed edge that has a vertex.
  if (p.periodic && t1 <= t0) t1 += p.range.Length();
  return t1 > t0;
}

// Whether two edges of the wire overlap or cross away from their ends.
bool EdgesMeet(const WireEdgePlan& a, const WireEdgePlan& b, double tol) {
  // Fifteen evenly spaced points inside a's interval are projected on b. The test is not
  // symmetric, as only a is sampled, so BuildWire calls it for each pair in both orders.
  double a0 = 0, a1 = 0, b0 = 0, b1 = 0;
  if (!PlanInterval(a, a0, a1) || !PlanInterval(b, b0, b1)) return false;
  const ParamInfo pb = b.curve->Param();
  for (int i = 1; i < 16; ++i) {
    Vec3 p, q;
    if (!a.curve->Eval(a0 + (a1 - a0) * i / 16.0, 0, &p)) return false;
    double t = 0.0;
    if (!b.curve->Parameterise(p, t) || !b.curve->Eval(t, 0, &q) || Distance(p, q) > tol) continue;
    // Contact near an end of b is where wire edges may properly join, so such a sample is passed
    // over. A ring has no ends to exempt.
    if (!b.ring && (Distance(q, b.start) <= tol || Distance(q, b.end) <= tol)) continue;
    // Parameterise may give a value from a different period than b's interval. With b running from
    // 4.71 to 7.85 on a circle, a point at 0.1 has to be read as 6.38 before the range test can
    // see that it lies on b.
    if (pb.periodic) t = WrapPeriodic(t, b0, pb.range.Length());
    if (t >= b0 && t <= b1) return true;
  }
  return false;
}

// Builds the wire body of the edges. `fn` names the calling function for errors.
PK_ERROR_code_t BuildWire(const char* fn, std::vector<WireEdgePlan>& plans, double tol, bool allow_disjoint,
                          bool allow_general, bool check, PK_BODY_t* body, std::vector<Tag>* new_edges) {
  // All tests on the wire run before the builder is created, so a refused wire returns with no
  // body begun and *body untouched.
  std::vector<Vec3> positions;
  const std::vector<int> ends = ClusterEnds(plans, tol, positions);
  // Degree counts edge ends, not edges: a closed edge with one vertex adds 2 to it, and so already
  // fills that vertex unless allow_general is set. Ring edges, marked -1, add nothing.
  std::vector<int> degree(positions.size(), 0);
  for (int v : ends)
    if (v >= 0) ++degree[v];
  if (!allow_general)
    for (int d : degree)
      if (d > 2) return Fail(fn, PK_ERROR_operation_failed, 0, "more than two edges would meet at a vertex");
  if (!allow_disjoint && CountComponents(plans.size(), ends, positions.size()) > 1)
    return Fail(fn, PK_ERROR_operation_failed, 0, "the curves do not form one connected wire");
  if (check)
    for (size_t i = 0; i < plans.size(); ++i)
      for (size_t j = 0; j < plans.size(); ++j)
        if (i != j && EdgesMeet(plans[i], plans[j], tol))
          return Fail(fn, PK_ERROR_operation_failed, 0, "edges of the wire would overlap or cross");

  store::Builder b;
  const Tag bt = b.Body(store::BodyType::Wire);
  const Tag region = b.Region(bt, false);
  const Tag shell = b.Shell(region);
  std::vector<Tag> verts;
  for (const Vec3& p : positions) verts.push_back(b.Vertex(bt, b.Point(bt, std::make_shared<geom::Point>(p))));
  // One list serves the whole loop, so that CopyGeometryInto knows the copies made for earlier
  // edges when several edges name the same geometry.
  std::vector<std::pair<Tag, Tag>> copies;
  for (size_t i = 0; i < plans.size(); ++i) {
    Tag curve = 0;
    if (plans[i].curve_entity) {
      curve = CopyGeometryInto(b, bt, plans[i].curve_entity, copies);
    } else {
      const PK_CLASS_t cls = CurveClass(*plans[i].curve);
      curve = b.Curve(bt, cls, plans[i].curve);
    }
    // A ring edge has to be tested first, because its entries in `ends` are -1 and cannot index
    // `verts`.
    const Tag s = plans[i].ring ? 0 : verts[ends[2 * i]];
    const Tag e = plans[i].ring ? 0 : verts[ends[2 * i + 1]];
    const Tag edge = b.WireEdge(shell, s, e, curve);
    // Edges are reported in the order of `plans`, one for each plan. Callers depend on this to
    // pair result i with input i.
    if (new_edges) new_edges->push_back(edge);
  }
  *body = bt;
  return PK_ERROR_no_errors;
}

// The wire edge of a curve over an interval: ends in the edge's direction (the curve's sense).
PK_ERROR_code_t CurveEdgePlan(const char* fn, PK_CURVE_t curve, PK_INTERVAL_t bounds, int arg, WireEdgePlan& plan) {
  PK_ERROR_code_t err = 0;
  auto c = CurveArg(fn, curve, &err, arg);
  if (!c) return err;
  const double t0 = bounds.value[0], t1 = bounds.value[1];
  const ParamInfo pi = c->Param();
  // Parameter tolerance that grows with the size of the bounds: 1e-9 for bounds up to 1 in size,
  // 2e-6 when a bound is 2000. The same slack is used for the empty, period and range tests below.
  const double tol = 1e-9 * std::max({1.0, std::fabs(t0), std::fabs(t1)});
  if (!std::isfinite(t0) || !std::isfinite(t1) || !(t1 > t0 + tol))
    return Fail(fn, PK_ERROR_bad_value, curve, "the interval is empty or not finite", arg + 1);
  // On a periodic curve the interval may start anywhere, provided it is no longer than one period;
  // otherwise both bounds must lie in the curve's range.
  if (pi.periodic) {
    if (t1 - t0 > pi.range.Length() + tol) return Fail(fn, PK_ERROR_bad_value, curve, "the interval is longer than a period", arg + 1);
  } else if (t0 < pi.range.low - tol || t1 > pi.range.high + tol) {
    return Fail(fn, PK_ERROR_bad_value, curve, "the interval lies outside the curve", arg + 1);
  }
  Vec3 a, b;
  if (!c->Eval(t0, 0, &a) || !c->Eval(t1, 0, &b))
    return Fail(fn, PK_ERROR_eval_failure, curve, "the curve cannot be evaluated over the interval", arg);
  plan.curve_entity = curve;
  plan.curve = c;
  // A circle taken from 0 to 2 pi becomes a ring edge without vertices, and from 0 to pi an arc
  // with two. A closed curve that is not periodic does not become a ring: its coincident ends are
  // merged into one vertex by ClusterEnds.
  plan.ring = pi.periodic && std::fabs(t1 - t0 - pi.range.Length()) <= tol;
  plan.start = c->IsPositive() ? a : b;
  plan.end = c->IsPositive() ? b : a;
  return PK_ERROR_no_errors;
}

// ---- Copies of faces --------------------------------------------------------------------------------
class FaceCopier {
 public:
  // One copier must serve a whole sheet. Its maps remember each vertex and edge already copied, so
  // faces that shared an edge still share one in the new body.
  FaceCopier(store::Builder& b, Tag body) : b_(b), body_(body) {}

  Tag Geometry(Tag g) { return CopyGeometryInto(b_, body_, g, geom_); }

  Tag Vertex(Tag v) {
    if (auto it = vertices_.find(v); it != vertices_.end()) return it->second;
    const store::Vertex* rec = b_.session().Get<store::Vertex>(v);
    // The fields are read out before anything is created, so nothing below depends on `rec`
    // staying valid while the store is being changed. Edge() does the same.
    const Tag point = rec->point;
    const double tol = rec->tolerance;
    const Tag nv = b_.Vertex(body_, Geometry(point));
    b_.session().Mut<store::Vertex>(nv)->tolerance = tol;
    vertices_[v] = nv;
    CopyAttributes(v, nv);
    return nv;
  }

  Tag Edge(Tag e) {
    if (auto it = edges_.find(e); it != edges_.end()) return it->second;
    const store::Edge* rec = b_.session().Get<store::Edge>(e);
    const Tag start = rec->start, end = rec->end, curve = rec->curve;
    const double tol = rec->tolerance;
    // End vertices go through Vertex(), so edges that meet at an original vertex meet at a single
    // copy of it. Tag 0, the mark of a ring edge, is carried over as 0.
    const Tag ns = start ? Vertex(start) : 0;
    const Tag ne = end ? Vertex(end) : 0;
    const Tag nc = Geometry(curve);
    const Tag edge = b_.Edge(body_, ns, ne, nc);
    b_.session().Mut<store::Edge>(edge)->tolerance = tol;
    edges_[e] = edge;
    CopyAttributes(e, edge);
    return edge;
  }

  void CopyAttributes(Tag from, Tag to) {
    store::Session& s = b_.session();
    const store::Record* r = s.Find(from);
    if (!r) return;
    // The loop walks a copy of the list, as Attribute() adds to the store while it runs; the
    // definition and fields are also copied out before that call.
    const TagList attribs = store::HeaderOf(*r).attribs;
    for (Tag a : attribs) {
      const store::Attrib* at = s.Get<store::Attrib>(a);
      if (!at) continue;  // group memberships stay with the original
      const Tag def = at->attdef;
      const auto fields = at->fields;
      b_.Attribute(to, def, fields);
    }
  }

 private:
  store::Builder& b_;
  Tag body_;
  std::vector<std::pair<Tag, Tag>> geom_;
  std::map<Tag, Tag> vertices_, edges_;
};

// ---- Sheets on surfaces ----------------------------------------------------------------------------
struct SideCurve {
  // Stays null when `degenerate` is set, so that flag has to be looked at before the curve is
  // used.
  std::shared_ptr<const geom::Curve> curve;
  // Set from the iso-curve maker; when true, the curve entity is created with the face's surface
  // in its list of related geometry.
  bool on_surface = false;
  bool degenerate = false;
};

}  // namespace

}  // namespace kivu::pk::ops

using namespace kivu::pk;
using namespace kivu::pk::ops;
using kivu::pk::geom::Vec2;

extern "C" {

// ---- Tracking ------------------------------------------------------------------------------------------

PK_ERROR_code_t PK_TOPOL_track_r_f(PK_TOPOL_track_r_t* tracking) {
  // A null argument counts as nothing to free. Each record's two arrays go before the array of
  // records that points to them, and the cleared count and pointer leave a second call no records
  // to walk.
  if (!tracking) return PK_ERROR_no_errors;
  for (int i = 0; i < tracking->n_track_records && tracking->track_records; ++i) {
    PK_MEMORY_free(tracking->track_records[i].original_topols);
    PK_MEMORY_free(tracking->track_records[i].product_topols);
  }
  PK_MEMORY_free(tracking->track_records);
  tracking->n_track_records = 0;
  tracking->track_records = nullptr;
  return PK_ERROR_no_errors;
}

// ---- Solid primitives ----------------------------------------------------------------------------------

PK_ERROR_code_t PK_BODY_create_solid_block(double x, double y, double z, const PK_AXIS2_sf_t* basis_set,
                                           PK_BODY_t* body) {
  static const char* fn = "PK_BODY_create_solid_block";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!basis_set || !body) return Fail(fn, PK_ERROR_null_arg_address);
    if (!SizeOk(x) || !SizeOk(y) || !SizeOk(z)) return Fail(fn, PK_ERROR_bad_value, 0, "a side is not positive");
    Frame f;
    if (!FrameOf(*basis_set, f)) return Fail(fn, PK_ERROR_bad_value, 0, "the axis and reference direction do not make a frame", 4);
    // The basis origin is the centre of the base, not of the block: x and y run half a side each
    // way and z runs from 0 up. With sides 2, 4 and 3, corner (1,1,1) is at (1,2,3) in the frame.
    std::vector<Vec3> pts;
    for (int k = 0; k < 2; ++k)
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
          pts.push_back(f.o + f.x * ((i ? 0.5 : -0.5) * x) + f.y * ((j ? 0.5 : -0.5) * y) + f.z * (k ? z : 0.0));
    // This numbering must agree with the loops above, where i runs fastest and k slowest: corner
    // (1,0,1) is 1 + 0 + 4 = 5, the sixth point pushed.
    auto id = [](int i, int j, int k) { return i + 2 * j + 4 * k; };
    // Each polygon runs anticlockwise seen from outside. PolyhedronFaces takes both the outward
    // normal and the matching of shared edges from that order, so a change to one row can break
    // its neighbours as well.
    const std::vector<std::vector<int>> faces = {
        {id(0, 0, 0), id(0, 1, 0), id(1, 1, 0), id(1, 0, 0)},  // base, normal -axis
        {id(0, 0, 1), id(1, 0, 1), id(1, 1, 1), id(0, 1, 1)},  // top, +axis
        {id(0, 0, 0), id(1, 0, 0), id(1, 0, 1), id(0, 0, 1)},  // -y
        {id(1, 0, 0), id(1, 1, 0), id(1, 1, 1), id(1, 0, 1)},  // +x
        {id(0, 1, 0), id(0, 1, 1), id(1, 1, 1), id(1, 1, 0)},  // +y
        {id(0, 0, 0), id(0, 0, 1), id(0, 1, 1), id(0, 1, 0)},  // -x
    };
    SolidMaker m;
    PolyhedronFaces(m, pts, faces);
    *body = m.body();
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_BODY_create_solid_cyl(double radius, double height, const PK_AXIS2_sf_t* basis_set,
                                         PK_BODY_t* body) {
  static const char* fn = "PK_BODY_create_solid_cyl";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!basis_set || !body) return Fail(fn, PK_ERROR_null_arg_address);
    if (!SizeOk(radius)) return Fail(fn, PK_ERROR_bad_value, 0, "the radius is not positive", 1);
    if (!SizeOk(height)) return Fail(fn, PK_ERROR_bad_value, 0, "the height is not positive", 2);
    Frame f;
    if (!FrameOf(*basis_set, f)) return Fail(fn, PK_ERROR_bad_value, 0, "the axis and reference direction do not make a frame", 3);
    SolidMaker m;
    const Vec3 top = f.o + f.z * height;
    // Both end planes have their normal along +z. The outward normal of the base is -z, and it is
    // the base face's sense, false, that turns it round.
    const Tag bottom_plane = m.Surface(std::make_shared<Plane>(PlaneData{f.o, f.z, f.x}));
    const Tag top_plane = m.Surface(std::make_shared<Plane>(PlaneData{top, f.z, f.x}));
    const Tag side = m.Surface(std::make_shared<Cylinder>(CylinderData{f.o, f.z, radius, f.x}));
    const Tag c0 = m.Curve(std::make_shared<Circle>(CircleData{f.o, f.z, f.x, radius}));
    const Tag c1 = m.Curve(std::make_shared<Circle>(CircleData{top, f.z, f.x, radius}));
    store::Builder& b = m.builder();
    const Tag e0 = b.Edge(m.body(), 0, 0, c0);
    const Tag e1 = b.Edge(m.body(), 0, 0, c1);
    // The base faces down: its loop runs clockwise about the axis, against the circle.
    const Tag fb = m.Face(bottom_plane, false);
    b.Fin(b.Loop(fb), e0, false);
    const Tag ft = m.Face(top_plane, true);
    b.Fin(b.Loop(ft), e1, true);
    // The side has two loops and no seam edge joining them. Seen from outside it lies to the left
    // of the base circle run forwards and of the top circle run backwards, so each ring edge ends
    // up with one fin in each direction.
    const Tag fs = m.Face(side, true);
    b.Fin(b.Loop(fs), e0, true);
    b.Fin(b.Loop(fs), e1, false);
    *body = m.body();
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_BODY_create_solid_sphere(double radius, const PK_AXIS2_sf_t* basis_set, PK_BODY_t* body) {
  static const char* fn = "PK_BODY_create_solid_sphere";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!basis_set || !body) return Fail(fn, PK_ERROR_null_arg_address);
    if (!SizeOk(radius)) return Fail(fn, PK_ERROR_bad_value, 0, "the radius is not positive", 1);
    Frame f;
    if (!FrameOf(*basis_set, f)) return Fail(fn, PK_ERROR_bad_value, 0, "the axis and reference direction do not make a frame", 2);
    SolidMaker m;
    const Tag s = m.Surface(std::make_shared<Sphere>(SphereData{f.o, radius, f.z, f.x}));
    m.Face(s, true);  // the whole sphere: a face without loops
    *body = m.body();
    return PK_ERROR_no_errors;
  });
}

// ---- Wire bodies ------------------------------------------------------------------------------------------

PK_ERROR_code_t PK_CURVE_make_wire_body(PK_CURVE_t curve, PK_INTERVAL_t interval, PK_BODY_t* body) {
  static const char* fn = "PK_CURVE_make_wire_body";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!body) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 3);
    std::vector<WireEdgePlan> plans(1);
    if (PK_ERROR_code_t e = CurveEdgePlan(fn, curve, interval, 1, plans[0])) return e;
    // The connection test is switched off and the overlap test has no pair to look at, as there is
    // one edge. Even if that edge closes on a single vertex, its degree is 2, within the limit for
    // a wire that is not general.
    return BuildWire(fn, plans, Precision(), true, false, false, body, nullptr);
  });
}

PK_ERROR_code_t PK_CURVE_make_wire_body_2(int n_curves, const PK_CURVE_t curves[], const PK_INTERVAL_t bounds[],
                                          const PK_CURVE_make_wire_body_o_t* options, PK_BODY_t* body,
                                          int* n_new_edges, PK_EDGE_t** new_edges, int** edge_index) {
  static const char* fn = "PK_CURVE_make_wire_body_2";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (n_curves < 1) return Fail(fn, PK_ERROR_bad_value, 0, "no curves", 1);
    if (!curves || !bounds || !body) return Fail(fn, PK_ERROR_null_arg_address);
    PK_CURVE_make_wire_body_o_t o;
    PK_CURVE_make_wire_body_o_init(&o);
    if (options) {
      if (PK_ERROR_code_t e = CheckVersion(fn, options->o_t_version, 2, 4)) return e;
      o = *options;
      if (options->o_t_version < 2) o.mode = PK_wire_body_default_c;
    }
    if (o.mode != PK_wire_body_default_c) return Fail(fn, PK_ERROR_bad_option_data, 0, "unknown wire-body mode", 4);
    if (!std::isfinite(o.tolerance) || o.tolerance < 0.0) return Fail(fn, PK_ERROR_bad_option_data, 0, "bad tolerance", 4);
    // Checked before anything is built, so a missing output address cannot leave behind a body
    // that the caller has no tag for.
    if (o.want_edges && (!n_new_edges || !new_edges || !edge_index)) return Fail(fn, PK_ERROR_null_arg_address);
    std::vector<WireEdgePlan> plans(static_cast<size_t>(n_curves));
    for (int i = 0; i < n_curves; ++i)
      if (PK_ERROR_code_t e = CurveEdgePlan(fn, curves[i], bounds[i], 2, plans[i])) return e;
    // The caller's tolerance can only widen the matching of ends; a value of 0 gives the session's
    // precision.
    const double tol = std::max(o.tolerance, Precision());
    std::vector<Tag> made;
    PK_BODY_t result = 0;
    if (PK_ERROR_code_t e = BuildWire(fn, plans, tol, o.allow_disjoint, o.allow_general, o.check, &result, &made)) return e;
    *body = result;
    if (o.want_edges) {
      // Each curve makes exactly one edge, in order, so the index is the identity: three curves
      // give 0, 1, 2. Its length equals the number of curves, which is why no separate count is
      // handed out for it.
      std::vector<int> index(made.size());
      std::iota(index.begin(), index.end(), 0);
      HandOut(made, n_new_edges, new_edges);
      HandOut(index, nullptr, edge_index);
    } else {
      if (n_new_edges) *n_new_edges = 0;
      if (new_edges) *new_edges = nullptr;
      if (edge_index) *edge_index = nullptr;
    }
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_EDGE_make_wire_body(int n_edges, const PK_EDGE_t edges[], const PK_EDGE_make_wire_body_o_t* options,
                                       PK_BODY_t* body, PK_TOPOL_track_r_t* tracking) {
  static const char* fn = "PK_EDGE_make_wire_body";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (n_edges < 1) return Fail(fn, PK_ERROR_bad_value, 0, "no edges", 1);
    if (!edges || !body) return Fail(fn, PK_ERROR_null_arg_address);
    PK_EDGE_make_wire_body_o_t o;
    PK_EDGE_make_wire_body_o_init(&o);
    if (options) {
      if (PK_ERROR_code_t e = CheckVersion(fn, options->o_t_version, 1, 3)) return e;
      o = *options;
    }
    if (!std::isfinite(o.tolerance) || o.tolerance < 0.0) return Fail(fn, PK_ERROR_bad_option_data, 0, "bad tolerance", 3);
    const store::Session& s = store::TheSession();
    std::vector<WireEdgePlan> plans;
    for (int i = 0; i < n_edges; ++i) {
      PK_ERROR_code_t err = 0;
      const store::Edge* e = Lookup<store::Edge>(fn, edges[i], &err, 2);
      if (!e) return err;
      for (int j = 0; j < i; ++j)
        if (edges[j] == edges[i]) return Fail(fn, PK_ERROR_duplicate_tags, edges[i], nullptr, 2);
      WireEdgePlan plan;
      Tag curve = e->curve;
      if (!curve) {
        // A tolerant edge: the curve of its first fin stands for it.
        const TagList fins = store::EdgeFins(s, edges[i]);
        for (Tag f : fins)
          if (const store::Fin* fr = s.Get<store::Fin>(f); fr && fr->curve) { curve = fr->curve; break; }
      }
      const store::CurveEnt* ce = curve ? s.Get<store::CurveEnt>(curve) : nullptr;
      if (!ce || !ce->geom || !ce->geom->IsEvaluable())
        return Fail(fn, PK_ERROR_missing_geom, edges[i], "the edge has no curve", 2);
      plan.curve_entity = curve;
      plan.curve = ce->geom;
      // An edge without a start vertex is a ring. For other edges the ends come from the vertices'
      // points and not from the curve, which on a tolerant edge need not pass exactly through
      // them.
      plan.ring = e->start == 0;
      if (!plan.ring) {
        const store::Vertex* vs = s.Get<store::Vertex>(e->start);
        const store::Vertex* ve = s.Get<store::Vertex>(e->end);
        const store::PointEnt* ps = vs ? s.Get<store::PointEnt>(vs->point) : nullptr;
        const store::PointEnt* pe = ve ? s.Get<store::PointEnt>(ve->point) : nullptr;
        if (!ps || !pe || !ps->geom || !pe->geom) return Fail(fn, PK_ERROR_missing_geom, edges[i], "a vertex has no point", 2);
        plan.start = ps->geom->Pvec();
        plan.end = pe->geom->Pvec();
        // With the original vertex tags as hints, two edges that met at a vertex also meet in the
        // wire without relying on the distance test.
        plan.start_vertex_hint = e->start;
        plan.end_vertex_hint = e->end;
      }
      plans.push_back(std::move(plan));
    }
    std::vector<Tag> made;
    PK_BODY_t result = 0;
    const double tol = std::max(o.tolerance, Precision());
    if (PK_ERROR_code_t e = BuildWire(fn, plans, tol, o.allow_disjoint, o.allow_general, o.check, &result, &made)) return e;
    *body = result;
    // Filled in after the wire has been built: one copy record per input edge, with made[i] the
    // product of edges[i]. The record array and the two arrays in each record are separate
    // allocations, released by PK_TOPOL_track_r_f.
    if (tracking) {
      tracking->n_track_records = n_edges;
      tracking->track_records = AllocArray<PK_TOPOL_track_record_t>(static_cast<size_t>(n_edges));
      for (int i = 0; i < n_edges; ++i) {
        PK_TOPOL_track_record_t& r = tracking->track_records[i];
        r.track = PK_TOPOL_track_copy_c;
        r.n_original_topols = 1;
        r.original_topols = AllocArray<PK_TOPOL_t>(1);
        r.original_topols[0] = edges[i];
        r.n_product_topols = 1;
        r.product_topols = AllocArray<PK_TOPOL_t>(1);
        r.product_topols[0] = made[static_cast<size_t>(i)];
      }
    }
    return PK_ERROR_no_errors;
  });
}

// ---- Sheet bodies ------------------------------------------------------------------------------------------

PK_ERROR_code_t PK_FACE_make_sheet_body(int n_faces, const PK_FACE_t faces[], PK_BODY_t* body) {
  static const char* fn = "PK_FACE_make_sheet_body";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (n_faces < 1) return Fail(fn, PK_ERROR_bad_value, 0, "no faces", 1);
    if (!faces || !body) return Fail(fn, PK_ERROR_null_arg_address);
    store::Session& s = store::TheSession();
    // The first face sets the owning body and the rest must belong to it. Every face is checked,
    // for duplicates too, before the new body is started.
    Tag owner = 0;
    for (int i = 0; i < n_faces; ++i) {
      PK_ERROR_code_t err = 0;
      const store::Face* f = Lookup<store::Face>(fn, faces[i], &err, 2);
      if (!f) return err;
      if (i == 0) owner = f->body;
      else if (f->body != owner) return Fail(fn, PK_ERROR_not_in_same_body, faces[i], nullptr, 2);
      for (int j = 0; j < i; ++j)
        if (faces[j] == faces[i]) return Fail(fn, PK_ERROR_duplicate_tags, faces[i], nullptr, 2);
    }
    // The new body is built in the partition of the source faces.
    store::Builder b(s, s.PartitionOf(faces[0]));
    const auto parts = b.SheetBody();
    FaceCopier copy(b, parts.body);
    for (int i = 0; i < n_faces; ++i) {
      const store::Face* f = s.Get<store::Face>(faces[i]);
      // These values, the loop list included, are copied out because the calls that follow create
      // entities in the same session that `f` points into.
      const Tag surface = f->surface;
      const bool positive = f->positive;
      const double tol = f->tolerance;
      const TagList loops = f->loops;
      // The same shell is passed for both sides of the face, as a sheet has no solid behind it;
      // compare SolidMaker, which passes two.
      const Tag nf = b.Face(parts.body, parts.shell, parts.shell, copy.Geometry(surface), positive);
      s.Mut<store::Face>(nf)->tolerance = tol;
      copy.CopyAttributes(faces[i], nf);
      for (Tag l : loops) {
        const Tag nl = b.Loop(nf);
        copy.CopyAttributes(l, nl);
        for (Tag fin : store::LoopFins(s, l)) {
          const store::Fin* fr = s.Get<store::Fin>(fin);
          const Tag edge = fr->edge, vertex = fr->vertex, fin_curve = fr->curve;
          const bool fin_positive = fr->positive;
          Tag nfin = 0;
          // A fin without an edge stands for a loop that is a single isolated vertex, and is
          // copied through that vertex.
          if (edge == 0) {
            nfin = b.IsolatedFin(nl, copy.Vertex(vertex));
          } else {
            nfin = b.Fin(nl, copy.Edge(edge), fin_positive);
            // A fin may carry a curve of its own, as on a tolerant edge, and it has to be copied
            // separately because copying the edge brings only the edge's curve.
            if (fin_curve) s.Mut<store::Fin>(nfin)->curve = copy.Geometry(fin_curve);
          }
          copy.CopyAttributes(fin, nfin);
        }
      }
    }
    *body = parts.body;
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_SURF_make_sheet_body(PK_SURF_t surf, PK_UVBOX_t uvbox, PK_BODY_t* body) {
  static const char* fn = "PK_SURF_make_sheet_body";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!body) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 3);
    PK_ERROR_code_t err = 0;
    auto sp = SurfaceArg(fn, surf, &err);
    if (!sp) return err;
    double u0 = uvbox.param[0], v0 = uvbox.param[1], u1 = uvbox.param[2], v1 = uvbox.param[3];
    for (double x : {u0, v0, u1, v1})
      if (!std::isfinite(x)) return Fail(fn, PK_ERROR_bad_value, surf, "the parameter box is not finite", 2);
    const SurfaceParamInfo pi = sp->Param();
    // Tests one direction of the box and may adjust its bounds. A box from 0 to 6.283185307 on a
    // period of 2 pi is short by about 2e-10, inside the tolerance of about 6e-9, so it counts as
    // whole and b is set to a plus the exact period. On a direction that is not periodic, small
    // overshoots are clamped to the range and `whole` stays false.
    auto fits = [](const ParamInfo& p, double& a, double& b, bool& whole) {
      const double tol = 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
      whole = false;
      if (!(b > a + tol)) return false;
      if (p.periodic) {
        const double per = p.range.Length();
        if (b - a > per + tol) return false;
        whole = std::fabs(b - a - per) <= tol;
        if (whole) b = a + per;
        return true;
      }
      if (a < p.range.low - tol || b > p.range.high + tol) return false;
      a = std::max(a, p.range.low);
      b = std::min(b, p.range.high);
      return true;
    };
    bool whole_u = false, whole_v = false;
    if (!fits(pi.u, u0, u1, whole_u) || !fits(pi.v, v0, v1, whole_v))
      return Fail(fn, PK_ERROR_bad_value, surf, "the parameter box does not fit the surface", 2);

    // The four sides: v = v0 and v = v1 run with u, u = u0 and u = u1 run with v.
    auto side = [&](int dir, double value, SideCurve& sc) -> bool {
      IsoCurve iso;
      const IsoStatus st = MakeIsoCurve(sp, dir, value, iso);
      if (st == IsoStatus::Degenerate) { sc.degenerate = true; return true; }
      if (st != IsoStatus::Ok) return false;
      sc.curve = iso.curve;
      sc.on_surface = iso.on_surface;
      return true;
    };
    SideCurve bottom, top, left, right;
    if (!side(1, v0, bottom) || !side(1, v1, top) || !side(0, u0, left) || !side(0, u1, right))
      return Fail(fn, PK_ERROR_operation_failed, surf, "the sides of the sheet cannot be made");

    auto point_at = [&](double u, double v) {
      Vec3 p;
      if (!sp->Eval(u, v, 0, 0, &p)) p = Vec3{};
      return p;
    };
    // Corners of a bounded box, coincident ones (at a pole or an apex) made one vertex.
    const Vec3 corners[4] = {point_at(u0, v0), point_at(u1, v0), point_at(u1, v1), point_at(u0, v1)};
    // Maps each corner to its vertex. If the side v = v1 collapses to a point, corners 2 and 3
    // coincide, vid becomes 0, 1, 2, 2 and `vpos` holds three points.
    int vid[4] = {-1, -1, -1, -1};
    std::vector<Vec3> vpos;
    for (int k = 0; k < 4; ++k) {
      for (size_t j = 0; j < vpos.size() && vid[k] < 0; ++j)
        if (Distance(vpos[j], corners[k]) <= 10.0 * Precision()) vid[k] = static_cast<int>(j);
      if (vid[k] < 0) {
        vid[k] = static_cast<int>(vpos.size());
        vpos.push_back(corners[k]);
      }
    }
    // Each side's edge runs with increasing parameter; the fin says which way the loop uses it.
    struct Use { const SideCurve* sc; int from, to; bool positive; };
    // The loop visits corners 0, 1, 2, 3 and back to 0. The top edge runs from 3 to 2 and the left
    // from 0 to 3, both against that walk, hence their false senses.
    const Use uses[4] = {{&bottom, 0, 1, true}, {&right, 1, 2, true}, {&top, 3, 2, false}, {&left, 0, 3, false}};
    // A side is left out when it has no curve or when both its ends fall on one vertex; in the
    // second case the loop still closes without it, so a box with one such side gives a
    // three-sided face.
    auto used = [&](const Use& u) { return !u.sc->degenerate && vid[u.from] != vid[u.to]; };
    if (!whole_u && !whole_v && std::none_of(std::begin(uses), std::end(uses), used))
      return Fail(fn, PK_ERROR_operation_failed, surf, "the parameter box collapses to a point", 2);

    store::Builder b;
    const auto parts = b.SheetBody();
    const Tag bt = parts.body;
    const PK_CLASS_t scls = geom::SurfaceClass(*sp);
    const Tag face_surf = b.Surface(bt, scls, sp);
    const Tag face = b.Face(bt, parts.shell, parts.shell, face_surf, true);
    // Must not be called for a degenerate side, since it dereferences the side's curve; the
    // callers below test for that first.
    auto curve_entity = [&](const SideCurve& sc) {
      const PK_CLASS_t cls = geom::CurveClass(*sc.curve);
      return b.Curve(bt, cls, sc.curve, sc.on_surface ? TagList{face_surf} : TagList{});
    };
    if (whole_u && whole_v) {
      // A closed surface used whole: a face without loops.
    } else if (whole_u || whole_v) {
      // Two ring edges round the periodic direction, each a loop of its own; a collapsed end has none.
      const SideCurve& lo = whole_u ? bottom : left;
      const SideCurve& hi = whole_u ? top : right;
      // With u whole the face lies above the v0 ring (loop along u) and below the v1 ring (against u);
      // with v whole the face lies to the left of the u1 ring running with v.
      if (!lo.degenerate) b.Fin(b.Loop(face), b.Edge(bt, 0, 0, curve_entity(lo)), whole_u);
      // If one side is degenerate, as at an apex, the face has a single ring loop; if both are, it
      // is left with no loop at all, like the face of a whole sphere.
      if (!hi.degenerate) b.Fin(b.Loop(face), b.Edge(bt, 0, 0, curve_entity(hi)), !whole_u);
    } else {
      // One loop of up to four sides, anticlockwise in (u, v): bottom, right, top, left.
      std::vector<Tag> verts;
      // Made in the order of `vpos`, so the values in `vid` index `verts` directly.
      for (const Vec3& p : vpos) verts.push_back(b.Vertex(bt, b.Point(bt, std::make_shared<geom::Point>(p))));
      const Tag loop = b.Loop(face);
      for (const Use& u : uses) {
        if (!used(u)) continue;
        const Tag e = b.Edge(bt, verts[vid[u.from]], verts[vid[u.to]], curve_entity(*u.sc));
        b.Fin(loop, e, u.positive);
      }
    }
    *body = bt;
    return PK_ERROR_no_errors;
  });
}

}  // extern "C"
