// Tapers of faces (OCCT's draft angle, rebuilt into the body with its history), through the interface
// and the old-style routine.
#include <cmath>
#include <vector>

#include <BRepOffsetAPI_DraftAngle.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include "pk/api/pk_oldstyle_lists.h"
#include "pk/api/pk_sweep.h"
#include "pk/geometry/Numeric.h"
#include "pk/geometry/TopolGeom.h"
#include "pk/ops/Budget.h"
#include "pk/ops/SweepSupport.h"
#include "pk/store/PartOps.h"

namespace kivu::pk::ops {

namespace {

using namespace geom;

// A point of the face's boundary: its first vertex, or a point of its first edge's curve.
bool FacePoint(const store::Session& s, Tag face, Vec3& p) {
  // False means that the tag is no face, or that no fin of its loops gives a point. The search
  // stops at the first point found, so which boundary point comes back depends on the order of
  // loops and fins.
  const store::Face* f = s.Get<store::Face>(face);
  if (!f) return false;
  for (Tag loop : f->loops)
    for (Tag fin : store::LoopFins(s, loop)) {
      const store::Fin* fr = s.Get<store::Fin>(fin);
      if (fr->vertex && VertexPosition(s, fr->vertex, p)) return true;
      // A fin with neither a usable vertex nor an edge gives nothing, so the walk goes on to the
      // next fin rather than failing.
      if (!fr->edge) continue;
      const store::Edge* e = s.Get<store::Edge>(fr->edge);
      if (e->start && VertexPosition(s, e->start, p)) return true;
      // Reached when neither the fin's vertex nor the edge's start vertex gave a position, for
      // instance on a closed edge without vertices. The curve itself then supplies the point.
      CurveUse use;
      std::vector<Vec3> pts;
      if (EdgeCurveUse(s, *e, use) && SampleUse(use, 1, pts)) {
        p = pts[0];
        return true;
      }
    }
  return false;
}

// The point that a reference puts the neutral plane through.
PK_ERROR_code_t ReferencePoint(const char* fn, const store::Session& s, Tag face, Tag ref, Vec3& p) {
  // A zero reference stands for the tapered face itself, so its neutral plane passes through a
  // point of its own boundary.
  if (ref == 0) {
    if (!FacePoint(s, face, p)) return Fail(fn, PK_ERROR_missing_geom, face, "the face has no boundary point");
    return PK_ERROR_no_errors;
  }
  // The last number given to Fail is the argument's position in PK_FACE_taper, where the
  // references come third. The failure in the zero case above leaves it out, because no reference
  // was given there.
  if (s.Get<store::Vertex>(ref)) {
    if (!VertexPosition(s, ref, p)) return Fail(fn, PK_ERROR_missing_geom, ref, "the vertex has no point", 3);
    return PK_ERROR_no_errors;
  }
  if (const store::Edge* e = s.Get<store::Edge>(ref)) {
    CurveUse use;
    std::vector<Vec3> pts;
    if (!EdgeCurveUse(s, *e, use) || !SampleUse(use, 2, pts))
      return Fail(fn, PK_ERROR_missing_geom, ref, "the edge has no curve", 3);
    p = pts[1];
    return PK_ERROR_no_errors;
  }
  if (s.Get<store::Face>(ref)) {
    if (!FacePoint(s, ref, p)) return Fail(fn, PK_ERROR_missing_geom, ref, "the face has no boundary point", 3);
    return PK_ERROR_no_errors;
  }
  // Reached when the tag is no vertex, edge or face. A tag without a class is reported as no
  // entity at all, while a body's tag, say, is reported as the wrong kind of entity.
  return Fail(fn, s.ClassOfTag(ref) == PK_CLASS_null ? PK_ERROR_not_an_entity : PK_ERROR_wrong_entity, ref,
              "a reference must be a vertex, an edge or a face", 3);
}

}  // namespace

// Tapers the faces (all of one body) about the neutral planes through the points with the direction as
// normal. Reports the error through Fail; on failure the body is unchanged.
PK_ERROR_code_t TaperFaces(const char* fn, const std::vector<Tag>& faces, const std::vector<Vec3>& points,
                           const Vec3& direction, double angle, bool local_check, PK_local_check_t* check_result) {
  store::Session& s = store::TheSession();
  // The points run parallel to the faces, with points[i] belonging to faces[i]. Their sizes are
  // not compared here, so a caller must pass one point for each face.
  if (faces.empty()) return Fail(fn, PK_ERROR_bad_value, 0, "no faces", 1);
  // The direction is normalised and made into a gp_Dir before the try block starts. OCCT raises an
  // exception for a direction without length, and the catch below would not see it, so such input
  // has to be turned away here.
  if (!IsFinite(direction) || Norm(direction) < 1e-12) return Fail(fn, PK_ERROR_bad_value, 0, "the direction has no length");
  // The angle is in radians and may be negative, since only its size is limited. For example 1.5
  // passes, while 1.6 lies beyond pi/2 (about 1.5708), where a face would tip past the taper
  // direction, and is refused.
  if (!std::isfinite(angle) || std::fabs(angle) >= M_PI / 2.0 - 1e-9)
    return Fail(fn, PK_ERROR_bad_value, 0, "the angle must be less than a right angle");
  Tag body = 0;
  for (size_t i = 0; i < faces.size(); ++i) {
    PK_ERROR_code_t err = 0;
    const store::Face* f = Lookup<store::Face>(fn, faces[i], &err, 2);
    if (!f) return err;
    // The first face settles the body, and each later face must lie in that same one, because a
    // single shape is built and tapered below.
    if (i == 0) body = f->body;
    else if (f->body != body) return Fail(fn, PK_ERROR_not_in_same_body, faces[i], nullptr, 2);
    // Each face is compared with those before it, so the list 5, 7, 5 fails at its third entry.
    // Without this a face would be added to the draft twice.
    for (size_t j = 0; j < i; ++j)
      if (faces[j] == faces[i]) return Fail(fn, PK_ERROR_duplicate_tags, faces[i], nullptr, 2);
  }
  // The map ties tags to the sub-shapes of this one converted shape. The draft works on map.shape,
  // so the faces handed to it must come from the same map and not from a second conversion.
  bridge::ShapeMap map;
  bridge::Status st = bridge::BodyToShape(s, body, map);
  if (!st.ok()) return FailWithStatus(fn, st, body);
  const Vec3 d = Normalized(direction);
  const gp_Dir dir(d.x, d.y, d.z);
  TopoDS_Shape result;
  try {
    BRepOffsetAPI_DraftAngle draft(map.shape);
    for (size_t i = 0; i < faces.size(); ++i) {
      auto it = map.shapes.find(faces[i]);
      if (it == map.shapes.end()) return Fail(fn, PK_ERROR_bad_geometry, faces[i], "the face has no shape");
      // The face turns about the line where it crosses this plane, so the point decides which part
      // of it stays put. With the plane at the foot of an upright wall 10 high and an angle of
      // 0.1, the top edge moves by 10 * tan(0.1), about 1.0.
      const gp_Pln neutral(gp_Pnt(points[i].x, points[i].y, points[i].z), dir);
      draft.Add(TopoDS::Face(it->second), dir, angle, neutral, true);
      // AddDone is asked after each Add, so the error can name the face that OCCT refused instead
      // of the body as a whole.
      if (!draft.AddDone()) return Fail(fn, PK_ERROR_operation_failed, faces[i], "the face cannot be tapered");
    }
    OperationBudget budget("taper");
    draft.Build(budget.Range());
    // The budget is asked before IsDone, so that a build stopped for running over is reported as
    // that and not as a taper that cannot be made.
    if (budget.Fired()) return Fail(fn, PK_ERROR_operation_failed, body, kBudgetSpentMessage);
    if (!draft.IsDone()) return Fail(fn, PK_ERROR_operation_failed, body, "the taper cannot be made");
    result = draft.Shape();
    // The check runs on the OCCT result before the store is touched, so a bad result is dropped
    // without any change to the body.
    if (local_check && !SweptShapeIsValid(result))
      return Fail(fn, PK_ERROR_operation_failed, body, "the tapered body would not be valid");
    // The rebuild reads the history from the draft object, so it has to happen while draft is
    // still alive, inside this block. Its status is looked at after the catch.
    st = RebuildSweptBody(s, body, map, draft, result, nullptr);
  } catch (const Standard_Failure& f) {
    return Fail(fn, PK_ERROR_operation_failed, body, f.GetMessageString());
  }
  if (!st.ok()) return FailWithStatus(fn, st, body);
  // This is written on success only, so after an error the caller's variable keeps its old value.
  // Without the local check it says that none was made.
  if (check_result) *check_result = local_check ? PK_local_check_ok_c : PK_local_check_no_check_c;
  return PK_ERROR_no_errors;
}

}  // namespace kivu::pk::ops

using namespace kivu::pk;
using namespace kivu::pk::ops;

extern "C" {

PK_ERROR_code_t PK_FACE_taper(int n_faces, const PK_FACE_t faces[], const PK_TOPOL_t references[],
                              PK_VECTOR1_t direction, double angle, double tolerance,
                              const PK_FACE_taper_o_t* options, PK_TOPOL_track_r_t* tracking,
                              PK_local_check_t* check_result) {
  static const char* fn = "PK_FACE_taper";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (n_faces < 1) return Fail(fn, PK_ERROR_bad_value, 0, "no faces", 1);
    if (!faces) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 2);
    // The defaults are filled in first and stand when no options are given. Given options replace
    // the whole struct, but only after their version has been found to lie between 1 and 7.
    PK_FACE_taper_o_t o;
    PK_FACE_taper_o_init(&o);
    if (options) {
      if (PK_ERROR_code_t e = CheckVersion(fn, options->o_t_version, 1, 7)) return e;
      o = *options;
    }
    if (o.allow_disjoint) return Fail(fn, PK_ERROR_unsupported_operation, 0, "disjoint tapers are not offered", 7);
    if (o.local_check != PK_check_loops_yes_c && o.local_check != PK_check_loops_no_c)
      return Fail(fn, PK_ERROR_bad_option_data, 0, "unknown local-check value", 7);
    // NaN and infinity are tested first, because a NaN would slip through the comparison with
    // zero.
    if (!std::isfinite(tolerance) || tolerance <= 0.0) return Fail(fn, PK_ERROR_bad_value, 0, "the tolerance is not positive", 6);
    const store::Session& s = store::TheSession();
    std::vector<Tag> list(faces, faces + n_faces);
    std::vector<geom::Vec3> points(list.size());
    for (int i = 0; i < n_faces; ++i) {
      PK_ERROR_code_t err = 0;
      if (!Lookup<store::Face>(fn, faces[i], &err, 2)) return err;
      // A null reference array counts as a zero for each face. All points are found here, before
      // TaperFaces changes anything, so a bad reference for the last face still leaves the body as
      // it was.
      if (PK_ERROR_code_t e = ReferencePoint(fn, s, faces[i], references ? references[i] : 0, points[i])) return e;
    }
    if (PK_ERROR_code_t e = TaperFaces(fn, list, points, ToVec(direction), angle, o.local_check == PK_check_loops_yes_c,
                                       check_result))
      return e;
    // The records can be made only after the taper, because they tell which face tags are still
    // there. They are allocated here and left to the caller.
    if (tracking) {
      tracking->n_track_records = n_faces;
      tracking->track_records = AllocArray<PK_TOPOL_track_record_t>(static_cast<size_t>(n_faces));
      for (int i = 0; i < n_faces; ++i) {
        PK_TOPOL_track_record_t& r = tracking->track_records[i];
        // The tag is looked up again after the rebuild. For faces 11 and 12 of which only 11
        // survives, the first record has one product, 11, and the second has a count of 0 and a
        // null array.
        const Tag now = s.Get<store::Face>(faces[i]) ? faces[i] : 0;
        r.track = PK_TOPOL_track_modify_c;
        r.n_original_topols = 1;
        r.original_topols = AllocArray<PK_TOPOL_t>(1);
        r.original_topols[0] = faces[i];
        r.n_product_topols = now ? 1 : 0;
        r.product_topols = now ? AllocArray<PK_TOPOL_t>(1) : nullptr;
        if (now) r.product_topols[0] = now;
      }
    }
    return PK_ERROR_no_errors;
  });
}

void TAPFAS(const int* list, const double* point, const double* direction, const double* angle, int* state,
            int* faces, int* n_faces, int* ifail) {
  static const char* fn = "TAPFAS";
  const PK_ERROR_code_t code = Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    // Errors found in this routine are returned as bare codes without Fail. They reach the caller
    // through ifail at the end.
    if (!list || !point || !direction || !angle) return PK_ERROR_null_arg_address;
    std::vector<int> tags;
    if (!oldstyle::ListTags(*list, tags)) return PK_ERROR_not_an_entity;
    // TaperFaces tests the direction and the angle but not the points, so the point has to be
    // tested here.
    for (double c : {point[0], point[1], point[2]})
      if (!std::isfinite(c)) return PK_ERROR_bad_value;
    const geom::Vec3 p{point[0], point[1], point[2]};
    std::vector<Tag> list_faces(tags.begin(), tags.end());
    // The old-style call has one point for the whole list, so it is repeated for each face to suit
    // TaperFaces.
    std::vector<geom::Vec3> points(list_faces.size(), p);
    const geom::Vec3 d{direction[0], direction[1], direction[2]};
    // The local check is always on here, which is why the state set below can be the constant for
    // a passed check.
    if (PK_ERROR_code_t e = TaperFaces(fn, list_faces, points, d, *angle, true, nullptr)) return e;
    if (state) *state = PK_local_check_ok_c;
    if (faces) *faces = oldstyle::NewTagList(tags);
    if (n_faces) *n_faces = static_cast<int>(tags.size());
    return PK_ERROR_no_errors;
  });
  // Unlike the other outputs, ifail is written after a failure as well as after a success.
  if (ifail) *ifail = code;
}

}  // extern "C"
