// Transforms of bodies. A rotation, translation or uniform scale is applied to the body's geometry
// records directly: the topology is untouched, so every tag stays and the geometry stays exact. A
// reflection or a general affine transform turns the sense of the geometry round; such a body is
// rebuilt through OCCT's transform with its history. Either way attributes then follow the transform
// actions of their definitions.
#include <cmath>
#include <vector>

#include <BRepBuilderAPI_GTransform.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepTools_History.hxx>
#include <Standard_Failure.hxx>
#include <TopTools_ListOfShape.hxx>
#include <gp_GTrsf.hxx>
#include <gp_Trsf.hxx>

#include "pk/api/pk_boolean.h"
#include "pk/api/pk_internal.h"
#include "pk/bridge/Bridge.h"
#include "pk/geometry/Point.h"
#include "pk/ops/OpsCommon.h"
#include "pk/store/PartOps.h"

namespace kivu::pk::ops {

namespace {

using store::AttAction;
using store::AttEvent;

// The attribute events a transform amounts to.
std::vector<AttEvent> EventsOf(const geom::Transform& tf) {
  // One transform can give several events. A turn with a shift and a scale of 2 gives Translate,
  // Scale and Rotate, and the identity gives none.
  std::vector<AttEvent> ev;
  double m[4][4];
  tf.ToMatrix(m);
  if (std::abs(m[0][3]) + std::abs(m[1][3]) + std::abs(m[2][3]) > 0.0) ev.push_back(AttEvent::Translate);
  const double scale = tf.LengthScale();
  if (std::abs(scale - 1.0) > 1e-12) ev.push_back(AttEvent::Scale);
  bool rotated = false;
  // The scale is divided out first, so that a pure scale of 2 compares 2 / 2 = 1 with the identity
  // and does not count as a rotation. The scale must not be zero, which PK_BODY_transform sees to
  // before it comes here.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (std::abs(m[i][j] / scale - (i == j ? 1.0 : 0.0)) > 1e-12) rotated = true;
  // A reflection hides a rotation: its matrix differs from the identity too, but only Reflect is
  // reported.
  if (tf.IsReflection()) ev.push_back(AttEvent::Reflect);
  else if (rotated) ev.push_back(AttEvent::Rotate);
  return ev;
}

// The attributes of the body after the transform: deleted where a definition says so, positions and
// directions transformed where it says so.
void TransformAttributes(store::Session& s, Tag body, const geom::Transform& tf) {
  const std::vector<AttEvent> events = EventsOf(tf);
  if (events.empty()) return;
  for (Tag t : store::PartRecords(s, body)) {
    const store::Attrib* a = s.Get<store::Attrib>(t);
    if (!a) continue;
    const store::AttDef* def = s.FindAttDef(a->attdef);
    if (!def) continue;
    bool remove = false, transform = false;
    // The actions of all events are gathered before anything is done. If translation asks for a
    // transform and scaling for deletion, the attribute is deleted, whatever the order of the
    // events.
    for (AttEvent e : events) {
      const auto action = static_cast<AttAction>(def->actions[static_cast<size_t>(e)]);
      remove |= action == AttAction::Delete;
      transform |= action == AttAction::Transform;
    }
    if (remove) {
      store::DeleteAttrib(s, t);
      continue;
    }
    if (!transform) continue;
    store::Attrib* ma = s.Mut<store::Attrib>(t);
    for (store::AttribField& f : ma->fields) {
      // Only whole groups of numbers are visited. With 7 reals and a stride of 3 the groups start
      // at 0 and 3, and the seventh number stays as it is, so nothing is read past the end.
      auto each = [&](int stride, auto fn) {
        for (size_t i = 0; i + static_cast<size_t>(stride) <= f.reals.size(); i += static_cast<size_t>(stride)) fn(&f.reals[i]);
      };
      auto put = [](double* r, const geom::Vec3& v) {
        r[0] = v.x;
        r[1] = v.y;
        r[2] = v.z;
      };
      auto get = [](const double* r) { return geom::Vec3{r[0], r[1], r[2]}; };
      switch (f.type) {
        case store::FieldType::Coordinate: each(3, [&](double* r) { put(r, tf.Apply(get(r))); }); break;
        case store::FieldType::Vector: each(3, [&](double* r) { put(r, tf.ApplyVector(get(r))); }); break;
        // A direction is brought back to unit length after the transform, while a Vector above
        // keeps the length that the transform gives it.
        case store::FieldType::Direction:
          each(3, [&](double* r) { put(r, geom::Normalized(tf.ApplyVector(get(r)))); });
          break;
        case store::FieldType::Axis:
          // An axis takes six numbers, a position followed by a direction, and each half is
          // transformed by its own rule.
          each(6, [&](double* r) {
            put(r, tf.Apply(get(r)));
            put(r + 3, geom::Normalized(tf.ApplyVector(get(r + 3))));
          });
          break;
        default: break;
      }
    }
  }
}

// Rigid motions and uniform scales: every geometry record of the body replaced by its transform.
PK_ERROR_code_t TransformRecords(const char* fn, store::Session& s, Tag body, const geom::Transform& tf) {
  // Everything is transformed first, so that a record that cannot be leaves the body untouched.
  struct Change {
    // Each change carries the tag of its record and fills one of the three pointers. The loop that
    // applies the changes tells the kind of record by which pointer is set.
    Tag tag;
    std::shared_ptr<const geom::Point> point;
    std::shared_ptr<const geom::Curve> curve;
    std::shared_ptr<const geom::Surface> surface;
  };
  std::vector<Change> changes;
  const store::TagList records = store::PartRecords(s, body);
  for (Tag t : records) {
    if (const store::PointEnt* p = s.Get<store::PointEnt>(t)) {
      // Geometry owned by something other than the body stays where it is, while geometry with no
      // owner moves along with the body. The same rule holds for curves and surfaces below.
      if (p->owner != body && p->owner != 0) continue;
      // A point without geometry stops the transform, unlike a curve or a surface, which is
      // skipped in that case.
      if (!p->geom) return Fail(fn, PK_ERROR_missing_geom, t);
      changes.push_back({t, p->geom->Transformed(tf), nullptr, nullptr});
    } else if (const store::CurveEnt* c = s.Get<store::CurveEnt>(t)) {
      if (c->owner != body && c->owner != 0) continue;
      if (!c->geom) continue;  // geometry kept as data only: nothing to move
      auto g = c->geom->Transformed(tf);
      if (!g) return Fail(fn, PK_ERROR_unsupported_operation, t, "a curve of the body cannot be transformed");
      changes.push_back({t, nullptr, std::move(g), nullptr});
    } else if (const store::SurfaceEnt* sf = s.Get<store::SurfaceEnt>(t)) {
      if (sf->owner != body && sf->owner != 0) continue;
      if (!sf->geom) continue;
      auto g = sf->geom->Transformed(tf);
      if (!g) return Fail(fn, PK_ERROR_unsupported_operation, t, "a surface of the body cannot be transformed");
      changes.push_back({t, nullptr, nullptr, std::move(g)});
    }
  }
  // From here on nothing returns an error, so the records change together. The new geometry is
  // moved out of the list, which cannot be used again afterwards.
  for (Change& c : changes) {
    if (c.point) s.Mut<store::PointEnt>(c.tag)->geom = std::move(c.point);
    if (c.curve) {
      store::CurveEnt* ce = s.Mut<store::CurveEnt>(c.tag);
      ce->geom = std::move(c.curve);
    }
    if (c.surface) s.Mut<store::SurfaceEnt>(c.tag)->geom = std::move(c.surface);
  }
  // Precisions are lengths: they scale with the body.
  const double k = tf.LengthScale();
  // A rigid motion has a scale of 1 and skips this loop. With a scale of 2 a tolerance of 0.01
  // becomes 0.02, and a tolerance that is not positive is left alone because it is no length to
  // scale.
  if (std::abs(k - 1.0) > 1e-15)
    for (Tag t : records) {
      if (const store::Edge* e = s.Get<store::Edge>(t); e && e->tolerance > 0.0) s.Mut<store::Edge>(t)->tolerance *= k;
      if (const store::Vertex* v = s.Get<store::Vertex>(t); v && v->tolerance > 0.0)
        s.Mut<store::Vertex>(t)->tolerance *= k;
      if (const store::Face* f = s.Get<store::Face>(t); f && f->tolerance > 0.0) s.Mut<store::Face>(t)->tolerance *= k;
    }
  return PK_ERROR_no_errors;
}

// Reflections and general affine maps: through OCCT with the transform's history.
PK_ERROR_code_t TransformThroughOcct(const char* fn, store::Session& s, Tag body, const geom::Transform& tf) {
  bridge::ShapeMap map;
  bridge::Status st = bridge::BodyToShape(s, body, map);
  if (!st.ok()) return Fail(fn, st.code, body, st.message.c_str());
  double m[4][4];
  tf.ToMatrix(m);
  TopoDS_Shape result;
  TopTools_ListOfShape args;
  // The history is gathered by asking the transform about the sub-shapes of these arguments, so
  // the list must hold the very shape that is given to the transform below.
  args.Append(map.shape);
  BRepTools_History history;
  if (tf.IsSimilarity() || tf.IsReflection()) {
    gp_Trsf t;
    t.SetValues(m[0][0], m[0][1], m[0][2], m[0][3], m[1][0], m[1][1], m[1][2], m[1][3], m[2][0], m[2][1], m[2][2],
                m[2][3]);
    // The last argument asks OCCT to copy the geometry, so the transform is worked into it instead
    // of being set as a location on shapes shared with the map.
    BRepBuilderAPI_Transform x(map.shape, t, true);
    if (!x.IsDone()) return Fail(fn, PK_ERROR_operation_failed, body, "the body could not be transformed");
    result = x.Shape();
    history = BRepTools_History(args, x);
  } else {
    // gp_GTrsf holds any affine matrix, where gp_Trsf has a single scale factor. The price is that
    // OCCT turns the geometry into B-splines, so a cylinder squeezed in one direction comes back
    // as a B-spline surface.
    gp_GTrsf g;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 4; ++j) g.SetValue(i + 1, j + 1, m[i][j]);
    BRepBuilderAPI_GTransform x(map.shape, g, true);
    if (!x.IsDone()) return Fail(fn, PK_ERROR_operation_failed, body, "the body could not be transformed");
    result = x.Shape();
    history = BRepTools_History(args, x);
  }
  // The old map leads from tags to the shapes before the transform, and the history leads from
  // those to the new shapes. Both are needed to match the new body with the old records, and both
  // must outlive the call, as only their addresses are passed.
  bridge::FromShapeOptions o;
  o.replace = body;
  o.old_map = &map;
  o.history = &history;
  // Merging is switched off, so that faces or edges that were separate before the transform are
  // not joined by it.
  o.merge_faces = false;
  o.merge_edges = false;
  Tag out = 0;
  st = bridge::ShapeToBody(s, result, o, out);
  if (!st.ok()) return Fail(fn, st.code, body, st.message.c_str());
  return PK_ERROR_no_errors;
}

}  // namespace

}  // namespace kivu::pk::ops

using namespace kivu::pk;
using namespace kivu::pk::ops;

extern "C" {

PK_ERROR_code_t PK_BODY_transform(PK_BODY_t body, PK_TRANSF_t transf, double tolerance, int* n_replaced,
                                  PK_TOPOL_t** replaced, PK_local_check_t* check) {
  static const char* fn = "PK_BODY_transform";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    PK_ERROR_code_t err = 0;
    if (!Lookup<store::Body>(fn, body, &err, 1)) return err;
    const store::TransformEnt* te = Lookup<store::TransformEnt>(fn, transf, &err, 2);
    if (!te) return err;
    if (!te->geom) return Fail(fn, PK_ERROR_missing_geom, transf);
    if (!std::isfinite(tolerance) || tolerance < 0.0) return Fail(fn, PK_ERROR_bad_value, 0, "bad tolerance", 3);
    // The transform is copied, so the work below does not depend on its record while the store
    // changes.
    const geom::Transform tf = *te->geom;
    // The negated comparison refuses NaN as well as zero. The attribute step divides by this
    // scale, so it has to be positive and finite.
    if (!(tf.LengthScale() > 0.0) || !std::isfinite(tf.LengthScale()))
      return Fail(fn, PK_ERROR_bad_value, transf, "the transform collapses space");
    store::Session& s = store::TheSession();
    // Only a similarity that keeps the handedness can be applied to the records in place. For a
    // mirror image, face and curve senses would no longer fit the topology, so it takes the way
    // through OCCT.
    const bool direct = tf.IsSimilarity() && !tf.IsReflection();
    try {
      if (PK_ERROR_code_t e = direct ? TransformRecords(fn, s, body, tf) : TransformThroughOcct(fn, s, body, tf))
        return e;
    } catch (const Standard_Failure& f) {
      return Fail(fn, PK_ERROR_operation_failed, body, f.GetMessageString());
    }
    // Attributes come last, once the geometry has succeeded, so that a failed transform does not
    // delete or move any. The records are listed afresh from the body's tag, which is why the OCCT
    // way has to rebuild into that same body.
    TransformAttributes(s, body, tf);
    if (n_replaced) *n_replaced = 0;
    if (replaced) *replaced = nullptr;
    if (check) *check = PK_local_check_ok_c;
    return PK_ERROR_no_errors;
  });
}

}  // extern "C"
