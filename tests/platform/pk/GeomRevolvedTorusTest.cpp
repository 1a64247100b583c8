// Faces on the tori that OCCT's revolve makes from arcs of a profile: the surface of revolution of a
// circle, whose parameter v is the turning angle, so that the boundary circles of a face turned a
// whole turn run round v and no loop runs round u. Every point of such a face lies on it (the
// nearest point of the body is the point itself), points of the same torus off the face do not, and
// the face's parameter box holds the face. The same on the B-surface copies.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "OcctFixtures.h"
#include "pk/api/pk.h"

namespace kivu::pk {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct ArcCase {
  std::string name;
  std::vector<occttest::RevolvedCorner> profile;
  // The arc of the profile: centre (cr, cz), radius, and its angles about the centre.
  double cr, cz, radius, t0, t1;
};

std::vector<ArcCase> Cases() {
  const double h = 1.0 - std::sqrt(0.5);
  return {
      {"filleted shoulder (the inner lower quarter)",
       {{0, 0}, {10, 0}, {10, 20}, {9, 20}, {8, 21, true, 8 + h, 20 + h}, {8, 40}, {0, 40}},
       9, 21, 1, kPi, 1.5 * kPi},
      {"rounded outer edge",
       {{0, 0}, {9, 0}, {10, 1, true, 9 + std::sqrt(0.5), 1 - std::sqrt(0.5)}, {10, 20}, {0, 20}},
       9, 1, 1, -0.5 * kPi, 0},
      {"bead", {{0, 0}, {10, 0}, {10, 5}, {10, 9, true, 12, 7}, {10, 20}, {0, 20}}, 10, 7, 2, -0.5 * kPi,
       0.5 * kPi},
      {"round groove", {{0, 0}, {10, 0}, {10, 5}, {10, 9, true, 8, 7}, {10, 20}, {0, 20}}, 10, 7, 2, 0.5 * kPi,
       1.5 * kPi},
  };
}

std::vector<PK_FACE_t> FacesOf(PK_BODY_t body) {
  int n = 0;
  PK_FACE_t* faces = nullptr;
  if (PK_BODY_ask_faces(body, &n, &faces) != PK_ERROR_no_errors) return {};
  std::vector<PK_FACE_t> out(faces, faces + n);
  PK_MEMORY_free(faces);
  return out;
}

// The distance from the point to the nearest face of the body, and that face.
double NearestFace(PK_BODY_t body, const PK_VECTOR_t& p, PK_FACE_t& nearest) {
  double best = 1e300;
  for (PK_FACE_t face : FacesOf(body)) {
    PK_range_result_t res;
    PK_range_1_r_t r{};
    if (PK_TOPOL_range_vector(face, p, nullptr, &res, &r) != PK_ERROR_no_errors) continue;
    if (res != PK_range_result_found_c || r.distance >= best) continue;
    best = r.distance;
    nearest = face;
  }
  return best;
}

PK_VECTOR_t OnArc(const ArcCase& c, double t, double turn) {
  const double r = c.cr + c.radius * std::cos(t), z = c.cz + c.radius * std::sin(t);
  PK_VECTOR_t p;
  p.coord[0] = r * std::cos(turn);
  p.coord[1] = r * std::sin(turn);
  p.coord[2] = z;
  return p;
}

class RevolvedTorus : public ::testing::TestWithParam<bool> {};

TEST_P(RevolvedTorus, PointsOfTheFaceLieOnItAndTheRestOfTheTorusDoesNot) {
  const bool nurbs = GetParam();
  for (const ArcCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    for (double angle : {2.0 * kPi, kPi}) {
      SCOPED_TRACE("turned by " + std::to_string(angle));
      const PK_BODY_t body = occttest::RevolvedProfileSolid(c.profile, angle, nurbs);
      ASSERT_NE(body, 0);
      PK_FACE_t torusFace = 0;
      for (double s : {0.1, 0.5, 0.9}) {
        const double t = c.t0 + s * (c.t1 - c.t0);
        // Turned a whole turn, the turn 0 lies on the revolve's seam; turned a half turn, on the
        // planar end face as well, so it is left out there.
        for (double turn : {angle < 2.0 * kPi ? 0.5 : 0.0, 1e-3, 0.4 * angle, 0.999 * angle}) {
          PK_FACE_t face = 0;
          EXPECT_LT(NearestFace(body, OnArc(c, t, turn), face), 1e-7) << "arc angle " << t << " turn " << turn;
          if (!torusFace) torusFace = face;
          EXPECT_EQ(face, torusFace);
        }
      }
      // The other half of the circle lies off the face, inside or outside the body.
      PK_FACE_t face = 0;
      EXPECT_GT(NearestFace(body, OnArc(c, 0.5 * (c.t0 + c.t1) + kPi, 0.5 * angle), face), 0.1);
      // The face's parameter box holds it: its middle is a point of the face in u when the face
      // runs a whole turn round v.
      PK_UVBOX_t box;
      ASSERT_EQ(PK_FACE_find_uvbox(torusFace, &box), PK_ERROR_no_errors);
      PK_SURF_t surf = 0;
      ASSERT_EQ(PK_FACE_ask_surf(torusFace, &surf), PK_ERROR_no_errors);
      PK_UV_t uv;
      uv.param[0] = 0.5 * (box.param[0] + box.param[2]);
      uv.param[1] = 0.5 * (box.param[1] + box.param[3]);
      PK_VECTOR_t mid;
      ASSERT_EQ(PK_SURF_eval(surf, uv, 0, 0, PK_LOGICAL_false, &mid), PK_ERROR_no_errors);
      EXPECT_LT(NearestFace(body, mid, face), 1e-7);
      EXPECT_EQ(face, torusFace);
      PK_ENTITY_delete(1, &body);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Surfaces, RevolvedTorus, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "BSurface" : "Analytic"; });

}  // namespace
}  // namespace kivu::pk
