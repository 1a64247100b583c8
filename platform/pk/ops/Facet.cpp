// Faceting (PK_TOPOL_facet_2) and rendering through the graphical-output entries of the frustrum
// (PK_TOPOL_render_facet, PK_TOPOL_render_line).
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "pk/api/pk_session.h"
#include "pk/geometry/Numeric.h"
#include "pk/geometry/TopolGeom.h"
#include "pk/ops/FacetMesh.h"
#include "pk/ops/OpsCommon.h"
#include "pk/store/PartOps.h"

namespace kivu::pk::ops {

using namespace geom;

namespace {

// Segment kinds handed to the graphical output as segtyp. Body and face segments are opened and
// closed around what they contain, while facet and line segments go out through the single output
// entry.
constexpr int kSegBody = PK_GO_segment_body_c;
constexpr int kSegFace = PK_GO_segment_face_c;
constexpr int kSegFacet = PK_GO_segment_facet_c;
constexpr int kSegLine = PK_GO_segment_line_first_c;

// The topologies and their transforms, checked.
PK_ERROR_code_t TopolArgs(const char* fn, int n, const PK_TOPOL_t topols[], const PK_TRANSF_t transfs[],
                          bool bodies_only, std::vector<Tag>& tags, std::vector<Transform>& tfs) {
  // The last argument of Fail is the position of the offending parameter in the public call: 1 for
  // the count, 2 for the topologies, 3 for the transforms. A count of zero passes, even with a
  // null array.
  if (n < 0) return Fail(fn, PK_ERROR_bad_value, 0, "negative count", 1);
  if (n > 0 && !topols) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 2);
  const store::Session& s = store::TheSession();
  for (int i = 0; i < n; ++i) {
    const PK_CLASS_t cls = s.ClassOfTag(topols[i]);
    if (cls == PK_CLASS_null) return Fail(fn, PK_ERROR_not_an_entity, topols[i], nullptr, 2);
    // Bodies pass in either mode. A face passes only when bodies_only is off, which line rendering
    // switches on because it reads the edge list of a body.
    if (cls != PK_CLASS_body && (bodies_only || cls != PK_CLASS_face))
      return Fail(fn, PK_ERROR_wrong_entity, topols[i], nullptr, 2);
    tags.push_back(topols[i]);
    Transform tf;
    // Without a transform array tfs stays empty, and callers take that as the identity for each
    // topology. With one, tfs runs parallel to tags, so index i means the same topology in both.
    if (transfs) {
      if (!TransformOf(transfs[i], tf)) return Fail(fn, PK_ERROR_wrong_entity, transfs[i], "not a transform", 3);
      tfs.push_back(tf);
    }
  }
  return PK_ERROR_no_errors;
}

// x' = b(a(x)).
Transform Compose(const Transform& a, const Transform& b) {
  double ma[4][4], mb[4][4], m[4][4];
  a.ToMatrix(ma);
  b.ToMatrix(mb);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      // Points are column vectors here, so the transform applied first stands on the right: m = mb
      // * ma. If a shifts x by 1 and b doubles, x = 3 goes to (3 + 1) * 2 = 8; the other order
      // would give 7.
      m[i][j] = 0.0;
      for (int k = 0; k < 4; ++k) m[i][j] += mb[i][k] * ma[k][j];
    }
  return Transform::FromMatrix(m);
}

// Positions along a curve use from start to end, the chords within chord_tol of the curve and turning by
// at most angle_tol.
bool SampleCurveUse(const CurveUse& use, double chord_tol, double angle_tol, std::vector<Vec3>& out) {
  const Curve& c = *use.geom;
  // A sample on the curve: its parameter, position and first derivative. The derivative serves the
  // angle test alone.
  struct S {
    double t;
    Vec3 p, d;
  };
  auto at = [&](double t, S& s) {
    Vec3 d[2];
    if (!c.Eval(t, 1, d)) return false;
    s = {t, d[0], d[1]};
    return true;
  };
  S a, b;
  const double t0 = use.interval.low, t1 = use.interval.high;
  if (!at(t0, a) || !at(t1, b)) return false;
  // The list starts with the low end, and refine appends just the right end of each accepted
  // chord. Points therefore come out in parameter order, with none repeated where two chords meet.
  std::vector<S> pts{a};
  bool failed = false;
  // Halves the parameter interval recursively, left half first. A failed evaluation sets the flag,
  // which makes the pending calls return at once and leaves out untouched.
  auto refine = [&](auto&& self, const S& l, const S& r, int depth) -> void {
    if (failed) return;
    S m;
    if (!at(0.5 * (l.t + r.t), m)) {
      failed = true;
      return;
    }
    // The flatness test compares the curve at the middle parameter with the middle of the chord.
    // On a full circle of radius 1 with a tolerance of 0.1, a 90 degree piece is off by 0.293 and
    // splits, a 45 degree piece is off by 0.076 and stays, so 8 chords result.
    bool split = Distance(m.p, (l.p + r.p) * 0.5) > chord_tol;
    // An angle_tol of zero switches the turning test off, and so does a vanishing derivative,
    // which has no direction. The clamp keeps rounding from pushing the cosine past 1, where acos
    // gives NaN.
    if (angle_tol > 0.0 && Norm(l.d) > 0.0 && Norm(r.d) > 0.0)
      split = split || std::acos(std::clamp(Dot(Normalized(l.d), Normalized(r.d)), -1.0, 1.0)) > angle_tol;
    // Curves other than lines get at least four chords. An S-shaped curve can cross the middle of
    // its own chord and would otherwise pass the flatness test as a straight piece.
    if (depth < 2 && c.Kind() != CurveKind::Line) split = true;
    // The depth and point limits end the recursion on curves that do not settle. Once a limit is
    // reached the chord is accepted as it is, even outside the tolerances.
    if (split && depth < 20 && pts.size() < 100000) {
      self(self, l, m, depth + 1);
      self(self, m, r, depth + 1);
    } else {
      pts.push_back(r);
    }
  };
  refine(refine, a, b, 0);
  if (failed) return false;
  out.clear();
  for (const S& s : pts) out.push_back(s.p);
  // Sampling runs from low to high parameter, so a use against the curve needs its points turned
  // round to go from start to end.
  if (!use.along) std::reverse(out.begin(), out.end());
  return true;
}

// The curve use of an edge: its own curve, else (a tolerant edge) its first fin's curve run along the
// edge.
bool EdgeCurveUse(const store::Session& s, Tag edge, CurveUse& use) {
  const store::Edge* e = s.Get<store::Edge>(edge);
  if (!e) return false;
  if (e->curve) return EdgeCurveUse(s, *e, use);
  // The first fin that yields a curve decides, and later fins are not consulted.
  for (Tag f : store::EdgeFins(s, edge)) {
    const store::Fin* fin = s.Get<store::Fin>(f);
    if (fin && FinCurveUse(s, *fin, use)) {
      // A fin that is not positive runs against its edge, so the direction found for the fin is
      // flipped to become that of the edge.
      if (!fin->positive) use.along = !use.along;
      return true;
    }
  }
  // Reached when no fin has a usable curve. OutputEdge then draws nothing for the edge and reports
  // no error.
  return false;
}

// The graphical-output entries of the session.
struct Go {
  PK_FRU_go_f_t open = nullptr, output = nullptr, close = nullptr;
  // Stays set once an entry has reported a fault. Call then does nothing more, so segments still
  // open at that moment get no closing call; the render loops test the flag to stop early.
  bool aborted = false;

  // Calls an entry; a fault other than "not handled" stops the rendering.
  void Call(PK_FRU_go_f_t f, int segtyp, const std::vector<int>& tags, int ngeom, const std::vector<double>& geom,
            const std::vector<int>& lntp) {
    // An entry that is not registered is skipped without a fault, since GoEntries asks for just
    // one of the three.
    if (aborted || !f) return;
    const int ntags = static_cast<int>(tags.size());
    const int nlntp = static_cast<int>(lntp.size());
    int ifail = 0;
    // The entry takes its arguments by address, and empty arrays go as null pointers with a count
    // of zero. ifail starts at 0, so an entry that does not write it counts as successful.
    f(&segtyp, &ntags, tags.empty() ? nullptr : tags.data(), &ngeom, geom.empty() ? nullptr : geom.data(), &nlntp,
      lntp.empty() ? nullptr : lntp.data(), &ifail);
    if (ifail != 0 && ifail != PK_GO_fault_unhandled_c) aborted = true;
  }
};

// Fetches the three entries from the session's frustrum. Rendering is refused only when all of
// them are absent; otherwise the missing ones remain null and Go::Call passes over them.
PK_ERROR_code_t GoEntries(const char* fn, Go& go) {
  PK_SESSION_frustrum_t fr;
  if (PK_SESSION_ask_frustrum(&fr) != 0 || (!fr.goopsg && !fr.gosgmt && !fr.goclsg))
    return Fail(fn, PK_ERROR_frustrum_not_registered, 0, "no graphical output entries are registered");
  go.open = fr.goopsg;
  go.output = fr.gosgmt;
  go.close = fr.goclsg;
  return PK_ERROR_no_errors;
}

void PushVec(std::vector<double>& g, const Vec3& v) {
  g.push_back(v.x);
  g.push_back(v.y);
  g.push_back(v.z);
}

// Chord tolerance for callers that set none: a thousandth of the diagonal of the topology's box,
// and not below 1e-7. A box of 3 by 4 by 12 has a diagonal of 13 and gives 0.013. Without a box
// the value is 1e-3.
double ChordDefault(Tag topol) {
  double box[6];
  if (!TopolBox(store::TheSession(), topol, box)) return 1e-3;
  const double d = Norm(Vec3{box[3] - box[0], box[4] - box[1], box[5] - box[2]});
  return std::max(1e-3 * d, 1e-7);
}

// One line output per edge, in view coordinates: the conic forms where the transform keeps them.
void OutputEdge(Go& go, Tag edge, const Transform& tf, double chord, double angle, bool exact) {
  const store::Session& s = store::TheSession();
  CurveUse use;
  if (!EdgeCurveUse(s, edge, use)) return;
  std::vector<double> g;
  const bool similar = tf.IsSimilarity();
  const double scale = tf.LengthScale();
  const Curve& c = *use.geom;
  const ParamInfo pi = c.Param();
  // The edge covers the whole period of its curve, with 1e-9 of slack for rounding. Such a circle
  // or ellipse is sent without end points, while a shorter piece is sent as an arc with both.
  const bool whole = pi.periodic && use.interval.Length() >= pi.range.Length() - 1e-9;
  Vec3 a, b;
  c.Eval(use.interval.low, 0, &a);
  c.Eval(use.interval.high, 0, &b);
  // The ends are evaluated at the low and high parameters, then swapped for a reversed use so that
  // a is where the edge starts.
  if (!use.along) std::swap(a, b);
  // The exact forms need a similarity. A transform that stretches the axes differently turns a
  // circle into an ellipse, and a single scaled radius could not describe it, so such edges fall
  // through to the polyline.
  if (exact && similar && c.Kind() == CurveKind::Line) {
    PushVec(g, tf.Apply(a));
    PushVec(g, tf.Apply(b));
    go.Call(go.output, kSegLine, {edge}, 2, g, {PK_GO_line_type_line_c, 0, 0, 0});
    return;
  }
  if (exact && similar && c.Kind() == CurveKind::Circle) {
    const auto& d = static_cast<const Circle&>(c).Data();
    PushVec(g, tf.Apply(d.centre));
    // ApplyVector carries the scale along, so the direction is normalised again. A reversed use
    // negates the normal, which keeps the direction of travel about it the same while the arc's
    // ends are swapped.
    PushVec(g, Normalized(tf.ApplyVector(d.normal)) * (use.along ? 1.0 : -1.0));
    g.push_back(d.radius * scale);
    if (!whole) {
      PushVec(g, tf.Apply(a));
      PushVec(g, tf.Apply(b));
    }
    go.Call(go.output, kSegLine, {edge}, static_cast<int>(g.size()), g,
            {whole ? PK_GO_line_type_circle_c : PK_GO_line_type_arc_c, 0, 0, 0});
    return;
  }
  if (exact && similar && c.Kind() == CurveKind::Ellipse) {
    const auto& d = static_cast<const Ellipse&>(c).Data();
    // An ellipse is sent by its two axes and not by its normal, so the reversal goes into the sign
    // of the minor axis.
    const Vec3 minor = Cross(d.normal, d.x_axis) * (use.along ? 1.0 : -1.0);
    PushVec(g, tf.Apply(d.centre));
    PushVec(g, Normalized(tf.ApplyVector(d.x_axis)));
    PushVec(g, Normalized(tf.ApplyVector(minor)));
    g.push_back(d.major_radius * scale);
    g.push_back(d.minor_radius * scale);
    if (!whole) {
      PushVec(g, tf.Apply(a));
      PushVec(g, tf.Apply(b));
    }
    go.Call(go.output, kSegLine, {edge}, static_cast<int>(g.size()), g,
            {whole ? PK_GO_line_type_ellipse_c : PK_GO_line_type_ellipse_arc_c, 0, 0, 0});
    return;
  }
  // Reached by other curve kinds, by transforms that are no similarity, and by each edge when
  // exact is off, as render_facet asks.
  std::vector<Vec3> pts;
  // Sampling happens before the transform, so the tolerance is divided by the scale: a chord of
  // 0.01 at scale 2 is sampled with 0.005. The lower bound keeps a scale of zero from dividing.
  if (!SampleCurveUse(use, chord / std::max(scale, 1e-12), angle, pts)) return;
  for (const Vec3& p : pts) PushVec(g, tf.Apply(p));
  go.Call(go.output, kSegLine, {edge}, static_cast<int>(pts.size()), g, {PK_GO_line_type_polyline_c, 0, 0, 0});
}

// The box of a topology in view coordinates.
void ViewBox(Tag topol, const Transform& tf, double out[6]) {
  double b[6];
  if (!TopolBox(store::TheSession(), topol, b)) {
    // A topology without a box gets one shrunk to the origin, so the body segment still carries
    // six numbers.
    for (int i = 0; i < 6; ++i) out[i] = 0.0;
    return;
  }
  for (int i = 0; i < 3; ++i) {
    out[i] = HUGE_VAL;
    out[i + 3] = -HUGE_VAL;
  }
  // The bits of k choose the low or high value on each axis: k = 5 takes high x, low y and high z,
  // that is b[3], b[1] and b[5]. All eight corners are needed, because a rotation can make any of
  // them the extreme one. The result bounds the turned box and may be looser than the body's own.
  for (int k = 0; k < 8; ++k) {
    const Vec3 p = tf.Apply(Vec3{b[(k & 1) ? 3 : 0], b[(k & 2) ? 4 : 1], b[(k & 4) ? 5 : 2]});
    for (int i = 0; i < 3; ++i) {
      out[i] = std::min(out[i], p[i]);
      out[i + 3] = std::max(out[i + 3], p[i]);
    }
  }
}

// Builds a table whose array the caller of the public function will own. length counts rows and
// not integers: the facet-fin table holds two integers per row, so v is twice as long as length.
// The unused reals pointer stays null, which the freeing function relies on.
PK_TOPOL_facet_table_t IntTable(int type, const std::vector<int>& v, int length) {
  PK_TOPOL_facet_table_t t{};
  t.type = type;
  t.length = length;
  t.ints = AllocArray<int>(v.size());
  if (!v.empty()) std::copy(v.begin(), v.end(), t.ints);
  return t;
}

// The counterpart of IntTable for reals. Here too length counts rows, so a table of 10 vectors has
// length 10 and 30 numbers.
PK_TOPOL_facet_table_t RealTable(int type, const std::vector<double>& v, int length) {
  PK_TOPOL_facet_table_t t{};
  t.type = type;
  t.length = length;
  t.reals = AllocArray<double>(v.size());
  if (!v.empty()) std::copy(v.begin(), v.end(), t.reals);
  return t;
}

}  // namespace

}  // namespace kivu::pk::ops

using namespace kivu::pk;
using namespace kivu::pk::ops;
using kivu::pk::geom::Vec3;

extern "C" {

// Meshes the topologies once through MeshTopols, then derives each requested table from that mesh.
// The tables agree with one another because they share the same numbering of facets, fins, data
// and points. Tables appear in the order of the blocks below, so a reader must go by their type.
PK_ERROR_code_t PK_TOPOL_facet_2(int n_topols, const PK_TOPOL_t topols[], const PK_TRANSF_t transfs[],
                                 const PK_TOPOL_facet_2_o_t* options, PK_TOPOL_facet_2_r_t* tables) {
  static const char* fn = "PK_TOPOL_facet_2";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!tables) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 5);
    PK_TOPOL_facet_2_o_t o;
    PK_TOPOL_facet_2_o_init(&o);
    if (options) {
      if (PK_ERROR_code_t e = CheckVersion(fn, options->o_t_version, 18, 4)) return e;
      o = *options;
    }
    if (PK_ERROR_code_t e = CheckMeshControls(fn, o.control, 4)) return e;
    const PK_TOPOL_facet_choice_2_o_t& ch = o.choice;
    // Tables that cannot be supplied are refused before any meshing, so a request is either
    // answered in full or not at all.
    if (ch.data_deriv_idx || ch.table_13 || ch.table_14 || ch.table_16 || ch.table_17 || ch.table_18 || ch.table_19 ||
        ch.table_20)
      return Fail(fn, PK_ERROR_unsupported_operation, 0, "a facet table that is not offered was asked for", 4);
    std::vector<Tag> tags;
    std::vector<Transform> tfs;
    if (PK_ERROR_code_t e = TopolArgs(fn, n_topols, topols, transfs, false, tags, tfs)) return e;
    FacetMesh mesh;
    if (PK_ERROR_code_t e = MeshTopols(fn, tags, tfs, o.control, mesh)) return e;

    const int nf = static_cast<int>(mesh.facets.size());
    // Facets are triangles, and fin f is side f % 3 of facet f / 3. Fin 7, for example, is side 1
    // of facet 2.
    const int nfin = 3 * nf;
    std::vector<PK_TOPOL_facet_table_t> out;
    // The point where a fin starts. The fin ends where the next one of the same facet starts, and
    // the (f + 1) % 3 below wraps the third side back to the first corner: after fin 8 comes fin
    // 6.
    auto fin_point = [&](int fin) { return mesh.data[mesh.facets[fin / 3].data[fin % 3]].point; };
    if (ch.facet_fin) {
      std::vector<int> v;
      for (int f = 0; f < nfin; ++f) {
        v.push_back(f / 3);
        v.push_back(f);
      }
      out.push_back(IntTable(PK_TOPOL_facet_type_facet_fin_c, v, nfin));
    }
    if (ch.fin_fin) {
      // The facet side running the other way between the same two points.
      std::map<std::pair<int, int>, int> side;
      // Each fin is stored under its directed pair of points. Where two fins run the same way
      // between the same points, emplace keeps the first.
      for (int f = 0; f < nfin; ++f) side.emplace(std::make_pair(fin_point(f), fin_point(3 * (f / 3) + (f + 1) % 3)), f);
      std::vector<int> v(static_cast<size_t>(nfin), -1);
      // With facets on points (0, 1, 2) and (2, 1, 3), fin 1 runs 1 to 2 and fin 3 runs 2 to 1, so
      // each names the other. A fin without a partner keeps -1. Fins on different faces match only
      // because MeshTopols gives both faces the same point indices along a common edge.
      for (int f = 0; f < nfin; ++f) {
        auto it = side.find(std::make_pair(fin_point(3 * (f / 3) + (f + 1) % 3), fin_point(f)));
        if (it != side.end()) v[f] = it->second;
      }
      out.push_back(IntTable(PK_TOPOL_facet_type_fin_fin_c, v, nfin));
    }
    if (ch.fin_vertex) {
      std::vector<int> v;
      for (int f = 0; f < nfin; ++f) v.push_back(fin_point(f));
      out.push_back(IntTable(PK_TOPOL_facet_type_fin_vertex_c, v, nfin));
    }
    if (ch.fin_topol) {
      std::vector<int> v;
      // side_edge uses the same side order as the fins. Its value is 0 where the side lies on no
      // edge.
      for (int f = 0; f < nfin; ++f) v.push_back(mesh.facets[f / 3].side_edge[f % 3]);
      out.push_back(IntTable(PK_TOPOL_facet_type_fin_topol_c, v, nfin));
    }
    if (ch.fin_data) {
      std::vector<int> v;
      for (int f = 0; f < nfin; ++f) v.push_back(mesh.facets[f / 3].data[f % 3]);
      out.push_back(IntTable(PK_TOPOL_facet_type_fin_data_c, v, nfin));
    }
    const int nd = static_cast<int>(mesh.data.size());
    if (ch.data_point_idx) {
      std::vector<int> v;
      for (const FacetData& d : mesh.data) v.push_back(d.point);
      out.push_back(IntTable(PK_TOPOL_facet_type_data_point_idx_c, v, nd));
    }
    if (ch.data_normal_idx) {
      // There is one normal per data entry, so this index table just counts up. The point table
      // above is different, since several data entries can share a point.
      std::vector<int> v(static_cast<size_t>(nd));
      for (int i = 0; i < nd; ++i) v[i] = i;
      out.push_back(IntTable(PK_TOPOL_facet_type_data_normal_idx_c, v, nd));
    }
    if (ch.data_param_idx) {
      // Parameters also come one pair per data entry, hence the same counting index.
      std::vector<int> v(static_cast<size_t>(nd));
      for (int i = 0; i < nd; ++i) v[i] = i;
      out.push_back(IntTable(PK_TOPOL_facet_type_data_param_idx_c, v, nd));
    }
    if (ch.point_vec) {
      std::vector<double> v;
      for (const Vec3& p : mesh.points) PushVec(v, p);
      out.push_back(RealTable(PK_TOPOL_facet_type_point_vec_c, v, static_cast<int>(mesh.points.size())));
    }
    if (ch.normal_vec) {
      std::vector<double> v;
      for (const FacetData& d : mesh.data) PushVec(v, d.normal);
      out.push_back(RealTable(PK_TOPOL_facet_type_normal_vec_c, v, nd));
    }
    if (ch.param_uv) {
      std::vector<double> v;
      for (const FacetData& d : mesh.data) {
        v.push_back(d.uv.u);
        v.push_back(d.uv.v);
      }
      out.push_back(RealTable(PK_TOPOL_facet_type_param_uv_c, v, nd));
    }
    if (ch.facet_face) {
      std::vector<int> v;
      for (const FacetTri& f : mesh.facets) v.push_back(f.face);
      out.push_back(IntTable(PK_TOPOL_facet_type_facet_face_c, v, nf));
    }
    // The caller's structure is written here, after the checks and the meshing have succeeded.
    tables->number_of_facets = nf;
    tables->number_of_tables = static_cast<int>(out.size());
    tables->tables = AllocArray<PK_TOPOL_facet_table_t>(out.size());
    // Copies the table records with their pointers, so the arrays now belong to the caller, who
    // returns them through PK_TOPOL_facet_2_r_f.
    std::copy(out.begin(), out.end(), tables->tables);
    return PK_ERROR_no_errors;
  });
}

// Frees what PK_TOPOL_facet_2 handed out. Each table has one of its two arrays set and the other
// null, so both are passed on without looking at the type. The fields are reset afterwards, so a
// second call on the same structure finds no tables.
PK_ERROR_code_t PK_TOPOL_facet_2_r_f(PK_TOPOL_facet_2_r_t* tables) {
  if (!tables) return PK_ERROR_no_errors;
  for (int i = 0; i < tables->number_of_tables && tables->tables; ++i) {
    PK_MEMORY_free(tables->tables[i].ints);
    PK_MEMORY_free(tables->tables[i].reals);
  }
  PK_MEMORY_free(tables->tables);
  tables->tables = nullptr;
  tables->number_of_tables = 0;
  tables->number_of_facets = 0;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_TOPOL_render_facet(int n_topols, const PK_TOPOL_t topols[], const PK_TRANSF_t transfs[],
                                      PK_TRANSF_t view_transf, const PK_TOPOL_render_facet_o_t* options) {
  static const char* fn = "PK_TOPOL_render_facet";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    PK_TOPOL_render_facet_o_t o;
    PK_TOPOL_render_facet_o_init(&o);
    if (options) {
      if (PK_ERROR_code_t e = CheckVersion(fn, options->o_t_version, 12, 5)) return e;
      o = *options;
    }
    if (PK_ERROR_code_t e = CheckMeshControls(fn, o.control, 5)) return e;
    std::vector<Tag> tags;
    std::vector<Transform> tfs;
    if (PK_ERROR_code_t e = TopolArgs(fn, n_topols, topols, transfs, false, tags, tfs)) return e;
    Transform view;
    if (!TransformOf(view_transf, view)) return Fail(fn, PK_ERROR_wrong_entity, view_transf, "not a transform", 4);
    Go go;
    if (PK_ERROR_code_t e = GoEntries(fn, go)) return e;
    const store::Session& s = store::TheSession();
    for (size_t i = 0; i < tags.size() && !go.aborted; ++i) {
      // The topology's own transform comes first and the view second. The combined transform goes
      // into the meshing, so points and normals arrive in view coordinates and need no further
      // mapping.
      const Transform tf = Compose(tfs.empty() ? Transform::Identity() : tfs[i], view);
      FacetMesh mesh;
      // Each topology is meshed by itself and before its segment is opened, so a failure here
      // leaves no open segment behind, though earlier topologies have already been drawn.
      if (PK_ERROR_code_t e = MeshTopols(fn, {tags[i]}, {tf}, o.control, mesh)) return e;
      // A face given directly gets a face segment but no surrounding body segment, and no edges
      // are drawn for it.
      const bool is_body = s.Get<store::Body>(tags[i]) != nullptr;
      if (is_body) {
        double box[6];
        ViewBox(tags[i], tf, box);
        go.Call(go.open, kSegBody, {tags[i]}, 6, std::vector<double>(box, box + 6), {});
      }
      // One facet after another through the same buffers.
      const std::vector<int> facet_type{PK_GO_line_type_facet_normals_c, 1, 3};
      std::vector<double> g;
      // A facet takes 18 numbers: three corner points followed by their three normals, which is
      // also why the output call states 6 vectors.
      g.reserve(18);
      for (const FacetMesh::FaceRange& r : mesh.faces) {
        const std::vector<int> face_tag{r.face};
        go.Call(go.open, kSegFace, face_tag, 0, {}, {});
        for (int k = r.first; k < r.first + r.count && !go.aborted; ++k) {
          const FacetTri& f = mesh.facets[static_cast<size_t>(k)];
          g.clear();
          for (int c = 0; c < 3; ++c) PushVec(g, mesh.points[mesh.data[f.data[c]].point]);
          for (int c = 0; c < 3; ++c) PushVec(g, mesh.data[f.data[c]].normal);
          go.Call(go.output, kSegFacet, face_tag, 6, g, facet_type);
        }
        go.Call(go.close, kSegFace, face_tag, 0, {}, {});
      }
      if (o.render_edges && is_body) {
        const double chord = o.control.is_curve_chord_tol ? o.control.curve_chord_tol : ChordDefault(tags[i]);
        // Zero means no limit on the angle, as SampleCurveUse skips the test for it.
        const double angle = o.control.is_curve_chord_ang ? o.control.curve_chord_ang : 0.0;
        // Edges are drawn after the faces and inside the same body segment, as polylines because
        // exact is false.
        for (Tag e : s.Get<store::Body>(tags[i])->edges) OutputEdge(go, e, tf, chord, angle, false);
      }
      if (is_body) go.Call(go.close, kSegBody, {tags[i]}, 0, {}, {});
    }
    if (go.aborted) return Fail(fn, PK_ERROR_operation_failed, 0, "the graphical output stopped the rendering");
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_TOPOL_render_line(int n_topols, const PK_TOPOL_t topols[], const PK_TRANSF_t transfs[],
                                     PK_TRANSF_t view_transf, const PK_TOPOL_render_line_o_t* options) {
  static const char* fn = "PK_TOPOL_render_line";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    PK_TOPOL_render_line_o_t o;
    PK_TOPOL_render_line_o_init(&o);
    if (options) {
      if (PK_ERROR_code_t e = CheckVersion(fn, options->o_t_version, 18, 5)) return e;
      o = *options;
    }
    // Writing the test as a negated comparison also turns away NaN, which is not greater than
    // zero.
    if ((o.is_curve_chord_tol && !(o.curve_chord_tol > 0.0)) || (o.is_curve_chord_ang && !(o.curve_chord_ang > 0.0)))
      return Fail(fn, PK_ERROR_bad_option_data, 0, "a tolerance switched on is not positive", 5);
    std::vector<Tag> tags;
    std::vector<Transform> tfs;
    if (PK_ERROR_code_t e = TopolArgs(fn, n_topols, topols, transfs, true, tags, tfs)) return e;
    Transform view;
    if (!TransformOf(view_transf, view)) return Fail(fn, PK_ERROR_wrong_entity, view_transf, "not a transform", 4);
    Go go;
    if (PK_ERROR_code_t e = GoEntries(fn, go)) return e;
    const store::Session& s = store::TheSession();
    for (size_t i = 0; i < tags.size() && !go.aborted; ++i) {
      const Transform tf = Compose(tfs.empty() ? Transform::Identity() : tfs[i], view);
      double box[6];
      ViewBox(tags[i], tf, box);
      go.Call(go.open, kSegBody, {tags[i]}, 6, std::vector<double>(box, box + 6), {});
      const double chord = o.is_curve_chord_tol ? o.curve_chord_tol : ChordDefault(tags[i]);
      const double angle = o.is_curve_chord_ang ? o.curve_chord_ang : 0.0;
      const TagList edges = s.Get<store::Body>(tags[i])->edges;
      for (Tag e : edges) {
        if (go.aborted) break;
        // Depending on the option, lines, circles and ellipses go out in exact form. The
        // tolerances then matter just for the edges that OutputEdge has to sample.
        OutputEdge(go, e, tf, chord, angle, o.exact_conics != PK_LOGICAL_false);
      }
      go.Call(go.close, kSegBody, {tags[i]}, 0, {}, {});
    }
    // An abort ends the loops quietly through the flag, so it is turned into an error here, once
    // for the whole call.
    if (go.aborted) return Fail(fn, PK_ERROR_operation_failed, 0, "the graphical output stopped the rendering");
    return PK_ERROR_no_errors;
  });
}

}  // extern "C"
