// The old-style knitting routines: the pattern of edges along which sheets meet (CRKNPA), and the
// knitting itself (KNITEN), which sews the sheets of a pattern into one body.
#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <set>

#include "pk/api/pk_delete.h"
#include "pk/api/pk_oldstyle_lists.h"
#include "pk/ops/OldStyleRun.h"
#include "pk/ops/OpsCommon.h"
#include "pk/store/PartOps.h"

namespace kivu::pk::ops {

namespace {

// Largest distance between two end points that still count as one, the limit itself included.
// KNITEN sews with ten times this value, so a pair accepted here lies well within the sewing
// tolerance.
constexpr double kKnitTolerance = 1e-6;

// An edge that bounds one face of a sheet: its ends and its one fin.
struct OpenEdge {
  Tag edge = 0, body = 0;
  Vec3 start, end;
  // Sense of the fin relative to the edge's own start-to-end direction. It means nothing across
  // two edges until it is known whether those edges run the same way.
  bool fin_positive = true;
};

// Dereferences the vertex and its point without a test, so the caller must check both first, as
// OpenEdges does.
Vec3 PositionOf(const store::Session& s, Tag vertex) {
  return s.Get<store::PointEnt>(s.Get<store::Vertex>(vertex)->point)->geom->Pvec();
}

std::vector<OpenEdge> OpenEdges(const store::Session& s, Tag body) {
  std::vector<OpenEdge> out;
  for (Tag e : s.Get<store::Body>(body)->edges) {
    const store::Edge* rec = s.Get<store::Edge>(e);
    const TagList fins = store::EdgeFins(s, e);
    // An edge with two fins already joins two faces, and one with none bounds no face. An edge
    // without end vertices, such as a closed ring, has no ends to compare, so it appears neither
    // in a pattern nor among the unmatched edges.
    if (fins.size() != 1 || !rec->start || !rec->end) continue;
    const store::Vertex* a = s.Get<store::Vertex>(rec->start);
    const store::Vertex* b = s.Get<store::Vertex>(rec->end);
    if (!a || !b || !s.Get<store::PointEnt>(a->point) || !s.Get<store::PointEnt>(b->point)) continue;
    out.push_back({e, body, PositionOf(s, rec->start), PositionOf(s, rec->end), s.Get<store::Fin>(fins[0])->positive});
  }
  return out;
}

// Whether two open edges join the same points; `same_way` says whether they run the same way.
bool Pairs(const OpenEdge& a, const OpenEdge& b, bool& same_way) {
  // Only the ends are compared, not the curves between them. This test comes first, so an edge
  // whose two ends coincide counts as running the same way. When neither test holds, same_way is
  // left as it was.
  if (geom::Distance(a.start, b.start) <= kKnitTolerance && geom::Distance(a.end, b.end) <= kKnitTolerance) {
    same_way = true;
    return true;
  }
  if (geom::Distance(a.start, b.end) <= kKnitTolerance && geom::Distance(a.end, b.start) <= kKnitTolerance) {
    same_way = false;
    return true;
  }
  return false;
}

// Sheets face one way across a shared edge when their fins run opposite ways along it.
bool FaceOneWay(const OpenEdge& a, const OpenEdge& b, bool same_way) {
  // Example: two edges running the same way with fins positive and negative face one way. If the
  // second edge runs backwards, its fin must be positive as well, because the reversed edge
  // already turns it round.
  return same_way ? a.fin_positive != b.fin_positive : a.fin_positive == b.fin_positive;
}

bool IsSheet(const store::Session& s, Tag t) {
  const store::Body* b = s.Get<store::Body>(t);
  return b && b->body_type == store::BodyType::Sheet;
}

}  // namespace

}  // namespace kivu::pk::ops

using namespace kivu::pk;
using namespace kivu::pk::ops;

extern "C" {

// Finds the pattern without changing any sheet. The results are written only at the end, so a
// failing check leaves all of them untouched.
void CRKNPA(const int* list, int* pattern_edges, int* pattern_partners, int* unmatched, int* n_negate, int* negate,
            int* ifail) {
  RunOld(ifail, [&]() -> int {
    if (!list || !pattern_edges || !pattern_partners || !unmatched || !n_negate || !negate) return PK_ERROR_null_arg_address;
    const store::Session& s = store::TheSession();
    if (!s.started()) return PK_ERROR_not_started;
    std::vector<int> bodies;
    if (!oldstyle::ListTags(*list, bodies)) return PK_ERROR_not_an_entity;
    if (bodies.empty()) return PK_ERROR_bad_value;
    std::set<Tag> seen;
    for (Tag b : bodies) {
      // Tested before the type, so that an unknown tag and an entity that is no sheet give
      // different errors.
      if (!s.Find(b)) return PK_ERROR_not_an_entity;
      if (!IsSheet(s, b)) return PK_ERROR_wrong_entity;
      if (!seen.insert(b).second) return PK_ERROR_duplicate_tags;
    }
    std::vector<std::vector<OpenEdge>> open;
    for (Tag b : bodies) open.push_back(OpenEdges(s, b));
    std::vector<int> edges, partners, left;
    std::set<Tag> used;
    // Relations between sheets: flip[j] says whether sheet j must be negated relative to sheet i.
    std::vector<std::vector<std::pair<size_t, bool>>> links(bodies.size());
    // Sheet i is compared only with later sheets, so each two sheets meet once and edges of one
    // sheet are never paired with each other. The first free match wins, which makes the result
    // depend on the order of the list.
    for (size_t i = 0; i < bodies.size(); ++i)
      for (const OpenEdge& a : open[i])
        for (size_t j = i + 1; j < bodies.size() && !used.count(a.edge); ++j)
          for (const OpenEdge& b : open[j]) {
            bool same_way = false;
            if (used.count(b.edge) || !Pairs(a, b, same_way)) continue;
            used.insert(a.edge);
            used.insert(b.edge);
            edges.push_back(a.edge);
            partners.push_back(b.edge);
            const bool flip = !FaceOneWay(a, b, same_way);
            // Stored in both directions, since the walk below may reach either sheet first; the
            // flip is the same seen from both sides.
            links[i].push_back({j, flip});
            links[j].push_back({i, flip});
            // Leaves only the loop over sheet j. The search through further sheets ends because
            // edge a is now in the used set, which keeps an edge from entering two pairs.
            break;
          }
    for (const auto& per_body : open)
      for (const OpenEdge& e : per_body)
        if (!used.count(e.edge)) left.push_back(e.edge);
    // Which sheets to negate so that all face as the first one does (walking outwards from it).
    std::vector<int> state(bodies.size(), -1);  // -1 unseen, 0 keep, 1 negate
    std::vector<int> flips;
    // Each group of linked sheets is walked from its first sheet in the list, which keeps its
    // sense. A sheet with no links is a group of its own and is never negated.
    for (size_t root = 0; root < bodies.size(); ++root) {
      if (state[root] >= 0) continue;
      state[root] = 0;
      std::vector<size_t> queue = {root};
      // Runs by index because the queue grows during the loop.
      for (size_t k = 0; k < queue.size(); ++k)
        for (const auto& [j, flip] : links[queue[k]]) {
          if (state[j] >= 0) continue;
          // Flips add up along the path: with flips between sheets 0 and 1 and between 1 and 2,
          // the states are 0, 1, 0, so only sheet 1 is negated.
          state[j] = state[queue[k]] ^ static_cast<int>(flip);
          queue.push_back(j);
        }
    }
    for (size_t i = 0; i < bodies.size(); ++i)
      if (state[i] == 1) flips.push_back(bodies[i]);
    *pattern_edges = oldstyle::NewTagList(edges);
    *pattern_partners = oldstyle::NewTagList(partners);
    *unmatched = oldstyle::NewTagList(left);
    *n_negate = static_cast<int>(flips.size());
    *negate = oldstyle::NewTagList(flips);
    return PK_ERROR_no_errors;
  });
}

// Checks the whole pattern before sewing, so a bad pattern is refused with the sheets unchanged.
// The three results may be null.
void KNITEN(const int* type, const int* body, const int* pattern_edges, const int* pattern_partners, const int* option,
            int* n_knitted, int* knitted, int* body_type, int* ifail) {
  RunOld(ifail, [&]() -> int {
    if (!type || !body || !pattern_edges || !pattern_partners || !option) return PK_ERROR_null_arg_address;
    if (*type != KI_knit_type_c) return PK_ERROR_bad_token;
    store::Session& s = store::TheSession();
    if (!s.started()) return PK_ERROR_not_started;
    if (!s.Find(*body)) return PK_ERROR_not_an_entity;
    if (!IsSheet(s, *body)) return PK_ERROR_wrong_entity;
    std::vector<int> edges, partners;
    if (!oldstyle::ListTags(*pattern_edges, edges) || !oldstyle::ListTags(*pattern_partners, partners))
      return PK_ERROR_not_an_entity;
    // The lists are parallel: partner i belongs to edge i.
    if (edges.size() != partners.size() || edges.empty()) return PK_ERROR_bad_value;
    // The sheets to knit: the body first, then every other sheet of the pattern, in pattern order.
    TagList sheets = {*body};
    std::map<Tag, OpenEdge> open;
    for (const TagList* l : {&edges, &partners})
      for (Tag e : *l) {
        const store::Edge* rec = s.Get<store::Edge>(e);
        if (!rec) return s.Find(e) ? PK_ERROR_wrong_entity : PK_ERROR_not_an_entity;
        if (!IsSheet(s, rec->body)) return PK_ERROR_wrong_entity;
        if (std::find(sheets.begin(), sheets.end(), rec->body) == sheets.end()) sheets.push_back(rec->body);
        if (!open.count(rec->body))
          for (const OpenEdge& o : OpenEdges(s, rec->body)) open[o.edge] = o;
      }
    for (size_t i = 0; i < edges.size(); ++i) {
      auto a = open.find(edges[i]), b = open.find(partners[i]);
      bool same_way = false;
      if (a == open.end() || b == open.end() || !Pairs(a->second, b->second, same_way))
        return PK_ERROR_bad_value;  // not a pair of open edges that meet
      // Nothing is negated here: sheets that face opposite ways must be negated by the caller
      // beforehand, as CRKNPA's negate list tells.
      if (!FaceOneWay(a->second, b->second, same_way)) return PK_ERROR_operation_failed;
    }
    if (sheets.size() < 2) return PK_ERROR_bad_value;
    PK_BODY_sew_bodies_o_t o;
    PK_BODY_sew_bodies_o_init(&o);
    int n_sewn = 0;
    PK_BODY_t* sewn = nullptr;
    const PK_ERROR_code_t e = PK_BODY_sew_bodies(static_cast<int>(sheets.size()), sheets.data(), 10 * kKnitTolerance,
                                                 &o, &n_sewn, &sewn, nullptr, nullptr);
    // Freed before the error is looked at, so that both outcomes release the array.
    PK_MEMORY_free(sewn);
    if (e != PK_ERROR_no_errors) return e;
    std::vector<int> remaining;
    // Looked up again after the sewing, which may have removed edges; those gone or belonging to
    // another body are left out.
    for (Tag t : edges)
      if (s.Get<store::Edge>(t) && s.Get<store::Edge>(t)->body == *body) remaining.push_back(t);
    if (n_knitted) *n_knitted = static_cast<int>(edges.size());
    if (knitted) *knitted = oldstyle::NewTagList(remaining);
    // Read after the sewing, since the result may have become solid; any other type is reported as
    // a sheet.
    if (body_type)
      *body_type = s.Get<store::Body>(*body)->body_type == store::BodyType::Solid ? KI_body_solid_c : KI_body_sheet_c;
    return PK_ERROR_no_errors;
  });
}

}  // extern "C"
