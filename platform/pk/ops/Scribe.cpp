// Bodies drawn edge by edge: the minimal body (CRMINO), curves scribed onto it between two positions
// (SCRIBE), closing faces as the chain of edges closes, and a surface fitted to a closed face (CRFASU).
// The store is edited directly with the Euler operators, so a partition mark undoes every step.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "pk/api/pk_delete.h"
#include "pk/api/pk_oldstyle.h"
#include "pk/api/pk_oldstyle_lists.h"
#include "pk/geometry/Convert.h"
#include "pk/geometry/Point.h"
#include "pk/geometry/Surface.h"
#include "pk/geometry/TopolGeom.h"
#include "pk/ops/EulerOps.h"
#include "pk/ops/OldStyleRun.h"
#include "pk/store/Builder.h"
#include "pk/store/PartOps.h"

namespace kivu::pk::ops {

namespace {

using geom::Vec3;
using store::Tag;
using store::TagList;

// Positions closer than this are the same vertex; a position this close to the curve lies on it.
constexpr double kScribeTolerance = 1e-6;

bool ReadPosition(const double* p, Vec3& out) {
  out = Vec3(p[0], p[1], p[2]);
  return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}

// The vertex of the body at the position (0 when none).
Tag VertexAt(const store::Session& s, Tag body, const Vec3& p) {
  for (Tag v : s.Get<store::Body>(body)->vertices) {
    Vec3 q;
    if (geom::VertexPosition(s, v, q) && geom::Distance(p, q) <= kScribeTolerance) return v;
  }
  return 0;
}

// The parameter of a position on the curve; false when it lies off the curve.
bool OnCurve(const geom::Curve& c, const Vec3& p, double& t) {
  Vec3 q;
  return c.Parameterise(p, t) && c.Eval(t, 0, &q) && geom::Distance(p, q) <= kScribeTolerance;
}

// A point record of the body at the position, made the vertex's point.
void GivePoint(store::Session& s, Tag body, Tag vertex, const Vec3& p) {
  store::Builder b(s, s.PartitionOf(body));
  b.SetVertexPoint(vertex, b.Point(body, std::make_shared<geom::Point>(p)));
}

// The orphan curve becomes boundary geometry of the body, carried by the edge.
void AdoptCurve(store::Session& s, Tag body, Tag edge, Tag curve) {
  std::erase(*s.OrphansOf(s.PartitionOf(curve)), curve);
  s.Mut<store::CurveEnt>(curve)->owner = body;
  s.Mut<store::Body>(body)->curves.push_back(curve);
  s.Mut<store::Edge>(edge)->curve = curve;
}

// Sample points of a face's one loop in fin order (ends of each fin once).
bool LoopPolygon(const store::Session& s, Tag loop, std::vector<Vec3>& points) {
  for (Tag fin : store::LoopFins(s, loop)) {
    const store::Fin* f = s.Get<store::Fin>(fin);
    if (!f->edge) return false;
    geom::CurveUse use;
    std::vector<Vec3> pts;
    if (!geom::FinCurveUse(s, *f, use) || !geom::SampleUse(use, std::max(geom::SamplesFor(*use.geom), 8), pts))
      return false;
    points.insert(points.end(), pts.begin(), pts.end() - 1);
  }
  return points.size() >= 3;
}

}  // namespace

}  // namespace kivu::pk::ops

using namespace kivu::pk;
using namespace kivu::pk::ops;

extern "C" {

void CRMINO(int* body, int* ifail) {
  RunOld(ifail, [&]() -> int {
    if (!body) return PK_ERROR_null_arg_address;
    store::Session& s = store::TheSession();
    if (!s.started()) return PK_ERROR_not_started;
    *body = euler::MakeMinimalBody(s, s.current_partition());
    return PK_ERROR_no_errors;
  });
}

void SCRIBE(const int* body, const int* curve, const double* start, const double* end, int* faces, int* ifail) {
  RunOld(ifail, [&]() -> int {
    if (!body || !curve || !start || !end || !faces) return PK_ERROR_null_arg_address;
    store::Session& s = store::TheSession();
    if (!s.started()) return PK_ERROR_not_started;
    const store::Body* b = s.Get<store::Body>(*body);
    if (!b) return s.Find(*body) ? PK_ERROR_wrong_entity : PK_ERROR_not_an_entity;
    if (b->body_type != store::BodyType::Minimum) return PK_ERROR_wrong_entity;
    const store::CurveEnt* ce = s.Get<store::CurveEnt>(*curve);
    if (!ce) return s.Find(*curve) ? PK_ERROR_wrong_entity : PK_ERROR_not_an_entity;
    // The curve is taken over by the edge: it must be free geometry of the body's partition.
    if (ce->owner != 0 || s.PartitionOf(*curve) != s.PartitionOf(*body) || !ce->depends_on.empty())
      return PK_ERROR_bad_value;
    if (!ce->geom || !ce->geom->IsEvaluable()) return PK_ERROR_unsupported_operation;
    Vec3 p0, p1;
    if (!ReadPosition(start, p0) || !ReadPosition(end, p1)) return PK_ERROR_bad_value;
    double t0 = 0.0, t1 = 0.0;
    if (!OnCurve(*ce->geom, p0, t0) || !OnCurve(*ce->geom, p1, t1)) return KI_not_on_curve;
    const geom::ParamInfo param = ce->geom->Param();
    const bool closed = geom::Distance(p0, p1) <= kScribeTolerance;
    if (closed && !param.closed) return PK_ERROR_bad_value;
    // The scribe starts at the vertex at `start`: on a fresh minimal body its vertex, which has no
    // point yet; else a vertex already drawn.
    Tag from = VertexAt(s, *body, p0);
    Tag bare = 0;
    if (!from && b->vertices.size() == 1 && !s.Get<store::Vertex>(b->vertices[0])->point) from = bare = b->vertices[0];
    if (!from) return KI_scribe_not_connected;
    const Tag to = closed ? from : VertexAt(s, *body, p1);
    // An open curve run against its parameter is replaced by its reverse, so that the edge runs along it.
    geom::CurvePtr run = ce->geom;
    if (!param.periodic && !closed && t1 < t0) {
      run = geom::MakeReversed(*ce->geom);
      if (!run) return PK_ERROR_unsupported_operation;
    }
    // The edit checks everything before it changes anything: a failure leaves the body as it was.
    Tag edge = 0, vertex = 0, face = 0;
    if (const int code = euler::ScribeEdge(s, from, to, &edge, &vertex, &face)) return code;
    if (bare) GivePoint(s, *body, bare, p0);
    if (vertex) GivePoint(s, *body, vertex, p1);
    if (run != ce->geom) s.Mut<store::CurveEnt>(*curve)->geom = run;
    AdoptCurve(s, *body, edge, *curve);
    *faces = oldstyle::NewTagList(face ? std::vector<int>{face} : std::vector<int>{});
    return PK_ERROR_no_errors;
  });
}

void CRFASU(const int* face, int* ifail) {
  RunOld(ifail, [&]() -> int {
    if (!face) return PK_ERROR_null_arg_address;
    store::Session& s = store::TheSession();
    if (!s.started()) return PK_ERROR_not_started;
    const store::Face* f = s.Get<store::Face>(*face);
    if (!f) return s.Find(*face) ? PK_ERROR_wrong_entity : PK_ERROR_not_an_entity;
    if (f->surface || f->loops.size() != 1) return PK_ERROR_bad_value;
    std::vector<Vec3> pts;
    if (!LoopPolygon(s, f->loops[0], pts)) return PK_ERROR_bad_value;
    // Newell's normal of the loop: the loop runs anticlockwise about it, as a face's outer loop does
    // about the face normal.
    Vec3 n, c;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      n += geom::Cross(pts[i], pts[(i + 1) % pts.size()]);
      c += pts[i];
    }
    c = c / static_cast<double>(pts.size());
    if (!(geom::Norm(n) > 0.0)) return PK_ERROR_bad_value;
    n = geom::Normalized(n);
    for (const Vec3& p : pts)
      if (std::fabs(geom::Dot(p - c, n)) > kScribeTolerance) return PK_ERROR_unsupported_operation;
    const Vec3 seed = std::fabs(n.x) < 0.9 ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    const Vec3 x_axis = geom::Normalized(seed - n * geom::Dot(seed, n));
    const Tag body = f->body;
    store::Builder b(s, s.PartitionOf(body));
    const Tag plane = b.Surface(body, PK_CLASS_plane, std::make_shared<geom::Plane>(geom::PlaneData{c, n, x_axis}));
    b.SetFaceSurface(*face, plane, true);
    // A drawn body becomes a sheet of the faces that have surfaces: the faces left without one (the
    // rest of the minimal body's face) go.
    if (s.Get<store::Body>(body)->body_type == store::BodyType::Minimum) {
      euler::DropBareFaces(s, body);
      s.Mut<store::Body>(body)->body_type = store::BodyType::Sheet;
    }
    return PK_ERROR_no_errors;
  });
}

}  // extern "C"
