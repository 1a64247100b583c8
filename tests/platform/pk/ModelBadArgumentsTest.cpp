// Bad arguments across the modelling calls: null tags, entities of the wrong class, empty or missing
// arrays, missing outputs and bodies of another partition. Every call must answer an error code and
// leave every partition of the session exactly as it was (no record changed, none added or lost).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "StoreFixtures.h"
#include "SweepFixtures.h"
#include "pk/api/pk.h"
#include "pk/ops/OpsCommon.h"
#include "pk/store/PartOps.h"
#include "pk/store/Store.h"

namespace kivu::pk {
namespace {

using store::Tag;

// Every record of every partition, by partition and tag.
using SessionRecords = std::map<Tag, std::map<Tag, store::Record>>;

// Copies each record by value through its pointer, so the snapshot stays as it was when later
// calls edit the live records. A partition's key appears with its first record, so a partition
// without records has no entry in the result.
SessionRecords Records() {
  SessionRecords all;
  for (const auto& [p, part] : store::TheSession().partitions())
    for (const auto& [t, r] : part.state.records) all[p][t] = *r;
  return all;
}

// "" when the session holds exactly the records given, else what differs.
std::string Differences(const SessionRecords& before) {
  // The session is read again here, so a caller takes its first snapshot before the call under
  // test and passes it in afterwards.
  const SessionRecords now = Records();
  std::ostringstream why;
  // This first pass walks the old partitions and finds what was lost or changed. The loop over the
  // new ones further down is needed as well, since a partition that exists only now is never met
  // here.
  for (const auto& [p, recs] : before) {
    auto it = now.find(p);
    if (it == now.end()) {
      why << "partition " << p << " gone; ";
      // The iterator is at the end here and the record loops below would dereference it, so a
      // missing partition is reported once as a whole and its records aren't listed one by one.
      continue;
    }
    // Records are compared in both directions: old against new finds those gone or changed, and
    // new against old finds those added. If tag 7 were replaced by tag 9, the text would read
    // "record 7 gone; record 9 added; ".
    for (const auto& [t, r] : recs) {
      auto jt = it->second.find(t);
      if (jt == it->second.end()) why << "record " << t << " gone; ";
      else if (!(jt->second == r)) why << "record " << t << " changed; ";
    }
    for (const auto& [t, r] : it->second)
      if (!recs.count(t)) why << "record " << t << " added; ";
  }
  // Only the partition's tag is given, as all its records are new with it.
  for (const auto& [p, recs] : now)
    if (!before.count(p)) why << "partition " << p << " added; ";
  // The text collects every difference instead of stopping at the first, and the maps are sorted
  // by tag, so equal sessions give "" and the same change gives the same message on each run.
  return why.str();
}

// Bodies the calls are given: two blocks that overlap and a holed block in the current partition, and
// a block in a second partition that overlaps the first.
struct Bodies {
  // Each block carries its body tag along with tags of its faces, edges and vertices, so a case
  // can pass a live entity of the wrong class. In these calls tags of different classes are
  // interchangeable to the compiler, which is why such a mistake has to be caught at run time.
  storetest::Block a, b, away;
  storetest::HoledBlock holed;
  Tag sheet = 0;  // a square planar sheet on z = 0
  // The partition current when the session starts, which holds a, b, holed and sheet, and the one
  // made for away.
  PK_PARTITION_t home = 0, other = 0;
};

// Builds everything anew in a fresh session, so tags from an earlier call of this function aren't
// to be used after it. The order matters: a block goes into the partition that is current when it
// is made. The checks are EXPECT and not ASSERT because gtest's fatal assertions need a function
// returning void.
Bodies MakeBodies() {
  storetest::FreshSession();
  Bodies w;
  w.a = storetest::MakeBlock(10, 10, 10);
  w.b = storetest::MakeBlock(5, 5, 20);
  w.holed = storetest::MakeHoledBlock();
  w.sheet = sweeptest::PolygonSheet({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
  // Asked before the switch below, since this tag is what brings the session back to its first
  // partition at the end.
  EXPECT_EQ(PK_SESSION_ask_curr_partition(&w.home), 0);
  EXPECT_EQ(PK_PARTITION_create_empty(&w.other), 0);
  EXPECT_EQ(PK_PARTITION_set_current(w.other), 0);
  // Made with the same arguments as b, so a case that uses away in place of b differs from its
  // ordinary counterpart by the partition and not by the shape.
  w.away = storetest::MakeBlock(5, 5, 20);
  // Without this the cases would run with the second partition current, while most of the bodies
  // they use lie in the first.
  EXPECT_EQ(PK_PARTITION_set_current(w.home), 0);
  return w;
}

// One row of the table: a label for the failure trace, the code wanted and the call itself. The
// call receives the bodies as an argument because the table is built before any body exists; tags
// can't be captured when the row is written.
struct BadCall {
  const char* what;
  // Zero can serve as the mark for "any" because it is what a successful call returns, as the
  // checks in MakeBodies show, and so is never a wanted error.
  PK_ERROR_code_t expected;  // 0: any error code
  std::function<PK_ERROR_code_t(const Bodies&)> call;
};

// Lets a vector be written in place as an argument. The values pass through unchecked, which the
// cases with a zero vector or a NaN component rely on.
PK_VECTOR_t Vec(double x, double y, double z) {
  PK_VECTOR_t v;
  v.coord[0] = x;
  v.coord[1] = y;
  v.coord[2] = z;
  return v;
}

// Runs the table row by row. A row aims to spoil one argument and keep the others well formed, so
// that the refusal comes from the argument its label names; where two are bad at once, or the
// exact code isn't fixed, the row accepts any error. A new row needs a label, a code or 0, and a
// lambda that takes its tags from the Bodies it is given.
TEST(ModelBadArguments, EveryCallAnswersACodeAndLeavesTheSessionAsItWas) {
  // A proper interval for the curve imprints, captured by value, so the range is not what those
  // calls are refused for.
  const PK_INTERVAL_t unit{0.0, 1.0};
  const std::vector<BadCall> cases = {
      // Booleans.
      {"unite with a null target", PK_ERROR_not_an_entity,
       [](const Bodies& w) {
         // The outputs are real addresses in this and the following rows, otherwise a missing
         // output could be the reason for the error instead of the tag.
         int n = 0;
         PK_BODY_t* out = nullptr;
         return PK_BODY_unite_bodies(0, 1, &w.b.body, &n, &out);
       }},
      {"subtract with a face as tool", PK_ERROR_wrong_entity,
       [](const Bodies& w) {
         // The tag is live and belongs to the target itself, so a check that the entity exists
         // isn't enough; its class has to be looked at.
         int n = 0;
         PK_BODY_t* out = nullptr;
         return PK_BODY_subtract_bodies(w.a.body, 1, &w.a.faces[0], &n, &out);
       }},
      {"intersect with no tools", PK_ERROR_bad_value,
       [](const Bodies& w) {
         // The count is 0 while the array address is good, so the count alone has to cause the
         // refusal. The next row is the reverse: a count of 1 with no array.
         int n = 0;
         PK_BODY_t* out = nullptr;
         return PK_BODY_intersect_bodies(w.a.body, 0, &w.b.body, &n, &out);
       }},
      {"unite with a tool array missing", PK_ERROR_null_arg_address,
       [](const Bodies& w) {
         int n = 0;
         PK_BODY_t* out = nullptr;
         return PK_BODY_unite_bodies(w.a.body, 1, nullptr, &n, &out);
       }},
      {"unite with the target as its own tool", PK_ERROR_duplicate_tags,
       [](const Bodies& w) {
         // The tag is valid in either role; only the comparison of the target with the tools shows
         // the mistake.
         int n = 0;
         PK_BODY_t* out = nullptr;
         return PK_BODY_unite_bodies(w.a.body, 1, &w.a.body, &n, &out);
       }},
      {"unite with a tool of another partition", PK_ERROR_mixed_partitions,
       [](const Bodies& w) {
         int n = 0;
         PK_BODY_t* out = nullptr;
         return PK_BODY_unite_bodies(w.a.body, 1, &w.away.body, &n, &out);
       }},
      {"boolean without a result record", PK_ERROR_null_arg_address,
       [](const Bodies& w) { return PK_BODY_boolean_2(w.a.body, 1, &w.b.body, nullptr, nullptr, nullptr); }},
      {"delete redundant of a null tag", PK_ERROR_not_an_entity, [](const Bodies&) { return PK_TOPOL_delete_redundant(0); }},
      {"delete redundant of an edge", PK_ERROR_wrong_entity,
       [](const Bodies& w) { return PK_TOPOL_delete_redundant(w.a.edges[0]); }},
      {"section with a null surface", 0,
       [](const Bodies& w) {
         PK_section_r_t r{};
         return PK_BODY_section_with_surf(w.a.body, 0, nullptr, &r);
       }},
      {"section of a face", 0,
       [](const Bodies& w) {
         // Two arguments are bad here, the face given as body and the null surface. Which is
         // noticed first is left open, so any error code will do.
         PK_section_r_t r{};
         return PK_BODY_section_with_surf(w.a.faces[0], 0, nullptr, &r);
       }},
      {"transform by a face", 0,
       [](const Bodies& w) {
         // The transform argument is a tag too, so a face can stand in its place and must be
         // refused by class.
         int n = 0;
         PK_TOPOL_t* replaced = nullptr;
         PK_local_check_t check = 0;
         return PK_BODY_transform(w.a.body, w.a.faces[0], 1e-6, &n, &replaced, &check);
       }},
      // Deleting, sewing, imprinting.
      {"delete no faces", 0,
       [](const Bodies&) {
         int n = 0;
         PK_BODY_t* out = nullptr;
         return PK_FACE_delete(0, nullptr, PK_FACE_heal_yes_c, PK_LOGICAL_false, PK_LOGICAL_false, &n, &out, nullptr);
       }},
      {"delete a body as a face", 0,
       [](const Bodies& w) {
         int n = 0;
         PK_BODY_t* out = nullptr;
         return PK_FACE_delete(1, &w.a.body, PK_FACE_heal_yes_c, PK_LOGICAL_false, PK_LOGICAL_false, &n, &out, nullptr);
       }},
      {"delete faces of two bodies", PK_ERROR_not_in_same_body,
       [](const Bodies& w) {
         // Each face is good by itself and both are in the same partition; the fault lies in the
         // pair, which belongs to two bodies.
         const PK_FACE_t f[2] = {w.a.faces[0], w.b.faces[0]};
         int n = 0;
         PK_BODY_t* out = nullptr;
         return PK_FACE_delete(2, f, PK_FACE_heal_yes_c, PK_LOGICAL_false, PK_LOGICAL_false, &n, &out, nullptr);
       }},
      {"delete blends of a null face", 0,
       [](const Bodies&) {
         // The null tag sits in a local variable so that the array has an address: this row tests
         // a null entry, not a missing array.
         const PK_FACE_t f = 0;
         PK_TOPOL_local_r_t r{};
         return PK_FACE_delete_blends(1, &f, 1e-6, nullptr, nullptr, &r);
       }},
      {"delete from a sheet a face of a solid", 0,
       [](const Bodies& w) { return PK_FACE_delete_from_sheet_body(w.a.faces[0]); }},
      {"delete from a sheet an edge", 0, [](const Bodies& w) { return PK_FACE_delete_from_sheet(1, &w.a.edges[0]); }},
      {"solids from no faces", 0,
       [](const Bodies&) {
         int n = 0;
         PK_BODY_t* out = nullptr;
         return PK_FACE_make_solid_bodies(0, nullptr, PK_FACE_heal_yes_c, PK_LOGICAL_false, &n, &out, nullptr);
       }},
      {"sew no bodies", 0,
       [](const Bodies&) {
         int ns = 0, nu = 0;
         PK_BODY_t *sewn = nullptr, *unsewn = nullptr;
         return PK_BODY_sew_bodies(0, nullptr, 1e-3, nullptr, &ns, &sewn, &nu, &unsewn);
       }},
      {"sew a face", 0,
       [](const Bodies& w) {
         // The good body comes first and the face second, so a check of the first entry alone
         // would let the array through.
         const PK_BODY_t b[2] = {w.a.body, w.a.faces[0]};
         int ns = 0, nu = 0;
         PK_BODY_t *sewn = nullptr, *unsewn = nullptr;
         return PK_BODY_sew_bodies(2, b, 1e-3, nullptr, &ns, &sewn, &nu, &unsewn);
       }},
      {"imprint no target faces", 0,
       [](const Bodies& w) {
         PK_imprint_r_t r{};
         return PK_FACE_imprint_faces(0, nullptr, 1, &w.b.faces[0], nullptr, &r);
       }},
      {"imprint faces both ways with faces of another partition", PK_ERROR_mixed_partitions,
       [](const Bodies& w) {
         // The options have no value when declared, so they are initialised before the one field
         // is changed. With imprint_tool set the tool's faces are to be imprinted as well, which
         // would carry the edit into the second partition.
         PK_imprint_o_t o;
         PK_imprint_o_init(&o);
         o.imprint_tool = PK_LOGICAL_true;
         PK_imprint_r_t r{};
         return PK_FACE_imprint_faces(1, &w.a.faces[1], 1, &w.away.faces[3], &o, &r);  // top across back
       }},
      {"imprint a body on itself", 0,
       [](const Bodies& w) {
         PK_imprint_r_t r{};
         return PK_BODY_imprint_body(w.a.body, w.a.body, nullptr, &r);
       }},
      {"imprint both ways with a body of another partition", PK_ERROR_mixed_partitions,
       [](const Bodies& w) {
         PK_BODY_imprint_o_t o;
         PK_BODY_imprint_o_init(&o);
         o.imprint_tool = PK_LOGICAL_true;
         PK_imprint_r_t r{};
         return PK_BODY_imprint_body(w.a.body, w.away.body, &o, &r);
       }},
      {"imprint a null curve on a body", 0,
       [unit](const Bodies& w) {
         int ne = 0, nv = 0;
         PK_EDGE_t* e = nullptr;
         PK_VERTEX_t* v = nullptr;
         return PK_BODY_imprint_curve(w.a.body, 0, unit, &ne, &e, &nv, &v);
       }},
      {"imprint a curve on an edge as face", 0,
       [unit](const Bodies& w) {
         // Both the edge given as a face and the null curve are wrong, hence no particular code is
         // expected.
         int ne = 0, nf = 0;
         PK_EDGE_t* e = nullptr;
         PK_FACE_t* f = nullptr;
         return PK_FACE_imprint_curve(w.a.edges[0], 0, unit, &ne, &e, &nf, &f);
       }},
      {"imprint curves along normals with none", 0,
       [](const Bodies& w) {
         return PK_BODY_imprint_cus_normal(w.a.body, 0, nullptr, nullptr, 1e-6, nullptr, nullptr);
       }},
      {"imprint a null point on an edge", 0,
       [](const Bodies& w) {
         PK_VERTEX_t v = 0;
         PK_EDGE_t e = 0;
         return PK_EDGE_imprint_point(w.a.edges[0], 0, &v, &e);
       }},
      // Sweeps, tapers, offsets.
      {"sweep a face", 0,
       [](const Bodies& w) {
         int n = 0;
         PK_TOPOL_t *lat = nullptr, *bas = nullptr;
         PK_local_check_t check = 0;
         return PK_BODY_sweep(w.a.faces[0], Vec(0, 0, 1), PK_LOGICAL_false, &n, &lat, &bas, &check);
       }},
      {"sweep a sheet by no distance", 0,
       [](const Bodies& w) {
         // The sheet is good and the vector finite, but its length is 0, so the sweep would have
         // no extent.
         int n = 0;
         PK_TOPOL_t *lat = nullptr, *bas = nullptr;
         PK_local_check_t check = 0;
         return PK_BODY_sweep(w.sheet, Vec(0, 0, 0), PK_LOGICAL_false, &n, &lat, &bas, &check);
       }},
      {"sweep a sheet by a vector that is not a number", 0,
       [](const Bodies& w) {
         // NaN makes every ordered comparison false: both NaN < 1e-6 and NaN > 1e-6 fail. A test
         // for too short a vector would therefore let it pass, and the value has to be tested for
         // being finite.
         int n = 0;
         PK_TOPOL_t *lat = nullptr, *bas = nullptr;
         PK_local_check_t check = 0;
         return PK_BODY_sweep(w.sheet, Vec(0, 0, std::nan("")), PK_LOGICAL_false, &n, &lat, &bas, &check);
       }},
      {"spin a sheet by an angle that is not a number", 0,
       [](const Bodies& w) {
         // The axis runs along x at y = -1 while the sheet covers y from 0 to 4, so it stays 1
         // clear of the sheet. The spin is well posed except for its angle.
         PK_AXIS1_sf_t axis{};
         axis.location = Vec(0, -1, 0);
         axis.axis = Vec(1, 0, 0);
         int n = 0;
         PK_TOPOL_t *lat = nullptr, *bas = nullptr;
         PK_local_check_t check = 0;
         return PK_BODY_spin(w.sheet, &axis, std::nan(""), PK_LOGICAL_false, &n, &lat, &bas, &check);
       }},
      {"spin a sheet about an axis of no direction", 0,
       [](const Bodies& w) {
         // The same axis position with an ordinary angle of 1.0, so only the direction of zero
         // length is at fault. This differs from the row further down that gives no axis at all.
         PK_AXIS1_sf_t axis{};
         axis.location = Vec(0, -1, 0);
         axis.axis = Vec(0, 0, 0);
         int n = 0;
         PK_TOPOL_t *lat = nullptr, *bas = nullptr;
         PK_local_check_t check = 0;
         return PK_BODY_spin(w.sheet, &axis, 1.0, PK_LOGICAL_false, &n, &lat, &bas, &check);
       }},
      {"thicken a sheet by a thickness that is not a number", 0,
       [](const Bodies& w) {
         PK_BODY_thicken_r_t r{};
         return PK_BODY_thicken_3(w.sheet, std::nan(""), 0.0, 1e-6, nullptr, &r);
       }},
      {"taper a face by an angle that is not a number", 0,
       [](const Bodies& w) {
         // The face, the reference and the direction are the kind of arguments a taper takes; the
         // NaN angle is what has to be refused.
         const PK_TOPOL_t ref = w.a.faces[0];
         return PK_FACE_taper(1, &w.a.faces[2], &ref, Vec(0, 0, 1), std::nan(""), 1e-6, nullptr, nullptr, nullptr);
       }},
      {"spin without an axis", 0,
       [](const Bodies& w) {
         int n = 0;
         PK_TOPOL_t *lat = nullptr, *bas = nullptr;
         PK_local_check_t check = 0;
         return PK_BODY_spin(w.a.body, nullptr, 1.0, PK_LOGICAL_false, &n, &lat, &bas, &check);
       }},
      {"swept body of null profile and path", 0,
       [](const Bodies&) {
         PK_BODY_made_r_t r{};
         return PK_BODY_make_swept_body(0, 0, 0, nullptr, &r);
       }},
      {"loft through no profiles", 0,
       [](const Bodies&) {
         PK_BODY_made_r_t r{};
         return PK_BODY_make_lofted_body(0, nullptr, nullptr, nullptr, &r);
       }},
      {"sweep a null curve", 0,
       [](const Bodies&) {
         PK_SURF_t surf = 0;
         return PK_CURVE_sweep(0, Vec(0, 0, 1), &surf);
       }},
      {"taper no faces", 0,
       [](const Bodies&) { return PK_FACE_taper(0, nullptr, nullptr, Vec(0, 0, 1), 0.1, 1e-6, nullptr, nullptr, nullptr); }},
      {"taper an edge", 0,
       [](const Bodies& w) {
         const PK_TOPOL_t ref = w.a.faces[0];
         return PK_FACE_taper(1, &w.a.edges[0], &ref, Vec(0, 0, 1), 0.1, 1e-6, nullptr, nullptr, nullptr);
       }},
      {"offset a null surface", 0,
       [](const Bodies&) {
         PK_SURF_t s = 0;
         return PK_SURF_offset(0, 1.0, &s);
       }},
      {"thicken a face", 0,
       [](const Bodies& w) {
         PK_BODY_thicken_r_t r{};
         return PK_BODY_thicken_3(w.a.faces[0], 1.0, 0.0, 1e-6, nullptr, &r);
       }},
      {"extend a null b-curve", 0,
       [](const Bodies&) {
         int status = 0;
         return PK_BCURVE_extend(0, nullptr, &status);
       }},
      {"extend a null surface", 0,
       [](const Bodies&) {
         PK_local_status_t status{};
         return PK_SURF_extend(0, nullptr, &status);
       }},
      {"offset a solid as planar wire", 0,
       [](const Bodies& w) {
         // The class is right, since a solid is a body too. The refusal has to come from the kind
         // of body, as this call works on a planar wire.
         int n = 0;
         PK_BODY_t* out = nullptr;
         return PK_BODY_offset_planar_wire(w.a.body, 1.0, Vec(0, 0, 1), 0, nullptr, nullptr, &n, &out);
       }},
      // Geometry replacement and outlines.
      {"replace surfaces of no faces", 0,
       [](const Bodies&) {
         PK_FACE_replace_r_t r{};
         return PK_FACE_replace_surfs_3(0, nullptr, nullptr, nullptr, 1e-6, nullptr, &r);
       }},
      {"replace a face's surface by a null tag", 0,
       [](const Bodies& w) {
         // The array and its sense flag are in order and the face is live, so the null entry for
         // the surface is what remains to be refused.
         const PK_SURF_t s = 0;
         const PK_LOGICAL_t sense = PK_LOGICAL_true;
         PK_FACE_replace_r_t r{};
         return PK_FACE_replace_surfs_3(1, &w.a.faces[0], &s, &sense, 1e-6, nullptr, &r);
       }},
      {"attach a null surface", 0,
       [](const Bodies& w) {
         const PK_SURF_t s = 0;
         const PK_LOGICAL_t sense = PK_LOGICAL_true;
         return PK_FACE_attach_surfs(1, &w.a.faces[0], &s, &sense);
       }},
      {"attach a curve to a face", 0,
       [](const Bodies& w) {
         const PK_CURVE_t c = 0;
         return PK_EDGE_attach_curves(1, &w.a.faces[0], &c);
       }},
      {"attach a point to an edge", 0,
       [](const Bodies& w) {
         const PK_POINT_t p = 0;
         return PK_VERTEX_attach_points(1, &w.a.edges[0], &p);
       }},
      {"fit a surface to a null face", 0,
       [](const Bodies&) {
         PK_local_check_t check = 0;
         return PK_FACE_attach_surf_fitting(0, PK_LOGICAL_false, &check);
       }},
      {"detach geometry of a null tag", 0,
       [](const Bodies&) {
         const PK_TOPOL_t t = 0;
         return PK_TOPOL_detach_geom(1, &t);
       }},
      {"outline of no bodies", 0,
       [](const Bodies&) {
         int n = 0;
         PK_CURVE_t* c = nullptr;
         PK_INTERVAL_t* iv = nullptr;
         int* idx = nullptr;
         return PK_BODY_make_curves_outline(0, nullptr, nullptr, Vec(0, 0, 1), nullptr, &n, &c, &iv, &idx);
       }},
      {"outline of a face", 0,
       [](const Bodies& w) {
         int n = 0;
         PK_CURVE_t* c = nullptr;
         PK_INTERVAL_t* iv = nullptr;
         int* idx = nullptr;
         return PK_BODY_make_curves_outline(1, &w.a.faces[0], nullptr, Vec(0, 0, 1), nullptr, &n, &c, &iv, &idx);
       }},
      {"outline through a transform that is a face", 0,
       [](const Bodies& w) {
         // The face's tag is stored as a transform and passed by address, with a proper body
         // beside it, so the class of an optional argument is tested too.
         const PK_TRANSF_t tf = w.a.faces[0];
         int n = 0;
         PK_CURVE_t* c = nullptr;
         PK_INTERVAL_t* iv = nullptr;
         int* idx = nullptr;
         return PK_BODY_make_curves_outline(1, &w.a.body, &tf, Vec(0, 0, 1), nullptr, &n, &c, &iv, &idx);
       }},
      // Local topology edits.
      {"split a face as edge", 0,
       [](const Bodies& w) {
         PK_VERTEX_t v = 0;
         PK_EDGE_t e = 0;
         return PK_EDGE_euler_split(w.a.faces[0], PK_LOGICAL_true, &v, &e);
       }},
      {"split an edge without outputs", PK_ERROR_null_arg_address,
       [](const Bodies& w) { return PK_EDGE_euler_split(w.a.edges[0], PK_LOGICAL_true, nullptr, nullptr); }},
      {"merge edges at a null vertex", 0,
       [](const Bodies& w) { return PK_VERTEX_euler_merge_edges(0, w.a.edges[0]); }},
      {"merge vertices of an edge of another body", 0,
       [](const Bodies& w) { return PK_EDGE_euler_merge_vertices(w.a.edges[0], w.b.vertices[0]); }},
      {"merge vertices of an edge and a vertex of another partition", PK_ERROR_not_in_same_body,
       [](const Bodies& w) { return PK_EDGE_euler_merge_vertices(w.a.edges[0], w.away.vertices[0]); }},
      {"delete a vertex of a block", 0, [](const Bodies& w) { return PK_VERTEX_euler_delete(w.a.vertices[0]); }},
      {"make edge-face in a null loop", 0,
       [](const Bodies&) {
         PK_FACE_t f = 0;
         PK_EDGE_t e = 0;
         return PK_LOOP_euler_make_edge_face(0, 0, 0, &f, &e);
       }},
      {"delete with face a vertex", 0,
       [](const Bodies& w) { return PK_EDGE_euler_delete_with_face(w.a.vertices[0], PK_LOGICAL_true); }},
      {"delete ring face of a straight edge", 0,
       [](const Bodies& w) { return PK_EDGE_euler_delete_ring_face(w.a.edges[0], PK_LOGICAL_true); }},
      {"make loop from an edge between two faces", 0,
       [](const Bodies& w) {
         // From here on several rows pass live entities of the right class. What is wrong is the
         // topology round them: this edge of a block has a different face on each side, so
         // removing it can't simply open a new loop within one face.
         PK_LOOP_t l = 0;
         return PK_EDGE_euler_delete_make_loop(w.a.edges[0], PK_LOGICAL_true, &l);
       }},
      {"join loops of two faces", 0,
       [](const Bodies& w) {
         // Both loops belong to the same body, so a check of the body alone doesn't catch this;
         // their faces have to be compared.
         PK_EDGE_t e = 0;
         return PK_LOOP_euler_delete_make_edge(w.holed.top_outer, 0, w.holed.bottom_inner, 0, &e);
       }},
      {"slit a face", 0,
       [](const Bodies& w) {
         PK_FACE_t f = 0;
         PK_EDGE_t e = 0;
         return PK_EDGE_euler_slit(w.a.faces[0], PK_LOGICAL_true, &f, &e);
       }},
      {"unslit a face that is no slit", 0,
       [](const Bodies& w) { return PK_FACE_euler_unslit(w.a.faces[0], w.a.edges[0]); }},
      {"close zip an edge with itself", 0,
       [](const Bodies& w) { return PK_EDGE_euler_close_zip(w.a.edges[0], w.a.edges[0]); }},
      {"open zip with a null fin", 0,
       [](const Bodies& w) {
         // The edge is good and the outputs are present, which leaves the null fin as the one bad
         // argument.
         PK_VERTEX_t v = 0;
         PK_EDGE_t e = 0;
         return PK_EDGE_euler_open_zip(w.a.edges[0], 0, &v, &e);
       }},
      {"delete edges of a null array", 0, [](const Bodies&) { return PK_EDGE_delete(1, nullptr, nullptr); }},
      {"delete edges of which the last is a face", 0,
       [](const Bodies& w) {
         // The first edge is good and the second entry is bad. A call that deleted as it went
         // would already have changed the body when it met the face, and Differences would show
         // the records lost.
         const PK_EDGE_t e[2] = {w.a.edges[0], w.a.faces[0]};
         return PK_EDGE_delete(2, e, nullptr);
       }},
      {"delete edges of two partitions", PK_ERROR_mixed_partitions,
       [](const Bodies& w) {
         // Again a good first entry, but here both are edges; the array as a whole has to be
         // checked for a single partition before anything is deleted.
         const PK_EDGE_t e[2] = {w.a.edges[0], w.away.edges[0]};
         return PK_EDGE_delete(2, e, nullptr);
       }},
      {"reverse a face", 0, [](const Bodies& w) { return PK_EDGE_reverse(w.a.faces[0]); }},
      {"propagate from a null edge", 0, [](const Bodies&) { return PK_EDGE_propagate_orientation(0); }},
      {"set a negative precision", PK_ERROR_bad_value,
       [](const Bodies& w) { return PK_EDGE_set_precision(w.a.edges[0], -1.0); }},
      {"set a precision that is not a number", PK_ERROR_bad_value,
       [](const Bodies& w) { return PK_EDGE_set_precision(w.a.edges[0], std::nan("")); }},
      {"reset precision without a result", 0,
       [](const Bodies& w) { return PK_EDGE_reset_precision(w.a.edges[0], nullptr); }},
      {"repair no edges of a null array", 0, [](const Bodies&) { return PK_EDGE_repair(1, nullptr, nullptr, nullptr); }},
      {"blend an edge by a negative radius", 0,
       [](const Bodies& w) {
         // The edge is valid and the radius is an ordinary finite number, so it is the sign that
         // has to be tested.
         int n = 0;
         PK_EDGE_t* out = nullptr;
         return PK_EDGE_set_blend_constant(1, &w.a.edges[0], -1.0, nullptr, &n, &out);
       }},
      {"blend edges of which the last is a null tag", 0,
       [](const Bodies& w) {
         // The bad tag is last, so the first edge must not keep a blend when the call fails.
         const PK_EDGE_t e[2] = {w.a.edges[0], 0};
         int n = 0;
         PK_EDGE_t* out = nullptr;
         return PK_EDGE_set_blend_constant(2, e, 1.0, nullptr, &n, &out);
       }},
      {"fix blends of a face", 0,
       [](const Bodies& w) {
         int n = 0;
         PK_FACE_t* blends = nullptr;
         PK_blend_fault_t fault{};
         PK_EDGE_t fault_edge = 0;
         return PK_BODY_fix_blends(w.a.faces[0], nullptr, &n, &blends, &fault, &fault_edge);
       }},
  };
  // Rows are independent: each gets its own session, so one that goes wrong doesn't spoil the
  // next, and the EXPECT checks let the loop go on to the end.
  for (const BadCall& c : cases) {
    SCOPED_TRACE(c.what);
    const Bodies w = MakeBodies();
    // Taken after the bodies are made and just before the call; any earlier, and the building of
    // the bodies would show up as differences.
    const SessionRecords before = Records();
    const PK_ERROR_code_t e = c.call(w);
    // A row with a code demands exactly that code; a row with 0 is content with anything but
    // success. The branches can go without braces because gtest's macros are written to be used in
    // an unbraced if and else.
    if (c.expected) EXPECT_EQ(e, c.expected);
    else EXPECT_NE(e, PK_ERROR_no_errors);
    // Checked whatever the code was, since a call may answer the right error and still have left a
    // change behind.
    EXPECT_EQ(Differences(before), "");
  }
}

// An edit made under a mark of its partition is kept when it succeeds; when it fails or throws midway
// the partition is as it was; and no mark is left behind either way.
TEST(ModelBadArguments, EditsUnderAMarkAreWholeOrNotAtAll) {
  enum class Ending { Success, Failure, Exception };
  // Each ending starts from new bodies, because the successful one really deletes a block.
  for (Ending ending : {Ending::Success, Ending::Failure, Ending::Exception}) {
    // A scoped enum doesn't convert by itself, so the trace shows its number: 0 for success, 1 for
    // failure, 2 for exception.
    SCOPED_TRACE(static_cast<int>(ending));
    const Bodies w = MakeBodies();
    store::Session& s = store::TheSession();
    const SessionRecords before = Records();
    // The edit changes the partition first and only then fails or throws. Were the order reversed
    // there would be nothing to undo, and the comparison below would pass without testing the
    // rollback.
    auto edit = [&]() -> PK_ERROR_code_t {
      store::DeletePart(s, w.a.body);
      if (ending == Ending::Exception) throw std::runtime_error("midway");
      return ending == Ending::Failure ? PK_ERROR_operation_failed : PK_ERROR_no_errors;
    };
    PK_ERROR_code_t e = PK_ERROR_no_errors;
    // The exception has to come out of UnderMark after the partition is restored; one swallowed or
    // turned into an error code would fail here. In this branch e keeps its starting value, as no
    // code is returned.
    if (ending == Ending::Exception) EXPECT_THROW(ops::UnderMark(s, w.home, edit), std::runtime_error);
    else e = ops::UnderMark(s, w.home, edit);
    // Holds for all three endings: a mark left after success would be as wrong as one left after a
    // failure.
    EXPECT_TRUE(s.FindPartition(w.home)->pmarks.empty());
    if (ending == Ending::Success) {
      EXPECT_EQ(e, PK_ERROR_no_errors);
      // The deletion has to have lasted, so this tells a kept edit from one that was rolled back
      // although it answered no error.
      EXPECT_EQ(s.Find(w.a.body), nullptr);
    } else {
      EXPECT_EQ(e, ending == Ending::Failure ? PK_ERROR_operation_failed : PK_ERROR_no_errors);
      // The whole session is compared and not just the deleted body, so the block's faces, edges
      // and other records must be back with their old tags and contents.
      EXPECT_EQ(Differences(before), "");
    }
  }
  // Tag 0 names no partition. The edit itself would answer no error, so the internal error can
  // only come from UnderMark.
  EXPECT_EQ(ops::UnderMark(store::TheSession(), 0, [] { return PK_ERROR_no_errors; }), PK_ERROR_internal_error);
}

}  // namespace
}  // namespace kivu::pk
