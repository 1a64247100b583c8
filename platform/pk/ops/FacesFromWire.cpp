// Faces filling the closed chains of a wire body: PK_EDGE_make_faces_from_wire, and the old-style
// block of CRBXSO.
#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "pk/api/pk_oldstyle.h"
#include "pk/ops/OpsCommon.h"

namespace kivu::pk::ops {
namespace {

struct FinPlan {
  Tag edge = 0;
  bool positive = true;
};

// The closed chain of wire edges of `shell` that runs through `edge` in the given sense, in loop
// order; empty when the chain does not close or branches. Each step goes on along the one edge of the
// shell's wire edges (those with vertices, each as often as the shell lists it) not yet in the chain
// that meets the vertex reached; none or more than one end the walk. The wire edges are listed by their
// vertices once, so that each step looks at the edges meeting its vertex alone.
std::vector<FinPlan> ChainThrough(const store::Session& s, Tag shell, Tag edge, bool positive) {
  std::vector<FinPlan> chain;
  const store::Edge* e = s.Get<store::Edge>(edge);
  chain.push_back({edge, positive});
  if (e->start == 0) return chain;  // a ring edge closes by itself
  const Tag first = positive ? e->start : e->end;
  Tag at = positive ? e->end : e->start;
  const TagList& wires = s.Get<store::Shell>(shell)->wire_edges;
  // The wire edges with vertices meeting each vertex (an edge from a vertex to itself once).
  struct Meeting {
    Tag vertex;
    Tag edge;
    const store::Edge* record;
  };
  std::vector<Meeting> meetings;
  meetings.reserve(2 * wires.size());
  for (Tag w : wires) {
    const store::Edge* we = s.Get<store::Edge>(w);
    if (!we || we->start == 0) continue;
    meetings.push_back({we->start, w, we});
    if (we->end != we->start) meetings.push_back({we->end, w, we});
  }
  std::stable_sort(meetings.begin(), meetings.end(), [](const Meeting& a, const Meeting& b) { return a.vertex < b.vertex; });
  std::unordered_set<Tag> inChain{edge};
  // Each step takes a further edge of the shell, so the walk ends within the shell's edge count.
  for (size_t step = 0; step <= wires.size() && at != first; ++step) {
    Tag next = 0;
    bool nextPositive = true;
    int found = 0;
    auto m = std::lower_bound(meetings.begin(), meetings.end(), at,
                              [](const Meeting& a, Tag v) { return a.vertex < v; });
    for (; m != meetings.end() && m->vertex == at; ++m) {
      if (inChain.count(m->edge)) continue;
      ++found;
      next = m->edge;
      nextPositive = m->record->start == at;
    }
    if (found != 1) return {};
    chain.push_back({next, nextPositive});
    inChain.insert(next);
    const store::Edge* ne = s.Get<store::Edge>(next);
    at = nextPositive ? ne->end : ne->start;
  }
  if (at != first) return {};
  return chain;
}

}  // namespace
}  // namespace kivu::pk::ops

using namespace kivu::pk;
using namespace kivu::pk::ops;

extern "C" {

PK_ERROR_code_t PK_EDGE_make_faces_from_wire(int n_edges, const PK_EDGE_t edges[], const PK_LOGICAL_t senses[],
                                             const int shared_loop[], PK_FACE_t new_faces[]) {
  static const char* fn = "PK_EDGE_make_faces_from_wire";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (n_edges < 1) return Fail(fn, PK_ERROR_bad_value, 0, "no edges", 1);
    if (!edges || !senses || !shared_loop || !new_faces) return Fail(fn, PK_ERROR_null_arg_address);
    store::Session& s = store::TheSession();
    Tag body = 0;
    std::vector<std::vector<FinPlan>> chains;
    for (int i = 0; i < n_edges; ++i) {
      PK_ERROR_code_t err = 0;
      const store::Edge* e = Lookup<store::Edge>(fn, edges[i], &err, 2);
      if (!e) return err;
      if (e->shell == 0 || e->first_fin != 0) return Fail(fn, PK_ERROR_wrong_entity, edges[i], "not a wire edge", 2);
      if (body != 0 && e->body != body) return Fail(fn, PK_ERROR_not_in_same_body, edges[i], nullptr, 2);
      body = e->body;
      if (shared_loop[i] != -1)
        return Fail(fn, PK_ERROR_unsupported_operation, edges[i], "faces sharing a loop are not offered", 4);
      std::vector<FinPlan> chain = ChainThrough(s, e->shell, edges[i], senses[i] != PK_LOGICAL_false);
      if (chain.empty()) return Fail(fn, PK_ERROR_operation_failed, edges[i], "the wire does not close", 2);
      for (const auto& other : chains)
        for (const FinPlan& f : chain)
          if (std::any_of(other.begin(), other.end(), [&](const FinPlan& g) { return g.edge == f.edge; }))
            return Fail(fn, PK_ERROR_bad_value, edges[i], "two edges of one chain", 2);
      chains.push_back(std::move(chain));
    }
    store::Builder b(s, s.PartitionOf(body));
    for (size_t k = 0; k < chains.size(); ++k) {
      const Tag shell = s.Get<store::Edge>(chains[k][0].edge)->shell;
      const Tag face = b.Face(body, shell, shell, 0, true);
      const Tag loop = b.Loop(face);
      for (const FinPlan& f : chains[k]) {
        TagList& wires = s.Mut<store::Shell>(shell)->wire_edges;
        wires.erase(std::remove(wires.begin(), wires.end(), f.edge), wires.end());
        s.Mut<store::Edge>(f.edge)->shell = 0;
        b.Fin(loop, f.edge, f.positive);
      }
      new_faces[k] = face;
    }
    // A body whose wire edges all bound faces now is a sheet.
    bool wireLeft = false;
    for (Tag region : s.Get<store::Body>(body)->regions)
      for (Tag shell : s.Get<store::Region>(region)->shells)
        if (!s.Get<store::Shell>(shell)->wire_edges.empty()) wireLeft = true;
    if (!wireLeft) s.Mut<store::Body>(body)->body_type = store::BodyType::Sheet;
    return PK_ERROR_no_errors;
  });
}

void CRBXSO(const double* centre, const double* axis, const double* x, const double* y, const double* z, int* body,
            int* ifail) {
  if (!ifail) return;
  *ifail = PK_ERROR_null_arg_address;
  if (!centre || !axis || !x || !y || !z || !body) return;
  const double len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  if (!(len > 1e-12) || !std::isfinite(len)) {
    *ifail = PK_ERROR_bad_value;
    return;
  }
  const double a[3] = {axis[0] / len, axis[1] / len, axis[2] / len};
  // The block's x direction: the global x axis made perpendicular to the axis (y when they align).
  double r[3] = {1.0 - a[0] * a[0], -a[0] * a[1], -a[0] * a[2]};
  double rl = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  if (rl < 1e-6) {
    r[0] = -a[1] * a[0];
    r[1] = 1.0 - a[1] * a[1];
    r[2] = -a[1] * a[2];
    rl = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  }
  PK_AXIS2_sf_t basis;
  for (int i = 0; i < 3; ++i) {
    basis.location.coord[i] = centre[i];
    basis.axis.coord[i] = a[i];
    basis.ref_direction.coord[i] = r[i] / rl;
  }
  PK_BODY_t made = 0;
  const PK_ERROR_code_t err = PK_BODY_create_solid_block(*x, *y, *z, &basis, &made);
  if (err == PK_ERROR_no_errors) *body = made;
  *ifail = err;
}

}  // extern "C"
