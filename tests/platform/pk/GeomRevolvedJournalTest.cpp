// The nearest point of a face of revolution bounded by two whole circles: a journal of a stepped
// shaft, turned from a profile lying in a half-plane at some angle about the axis, so that the
// revolve's circles start on that half-plane and the points of the profile's plane parameterise
// within rounding of where the circles start. Points of the journal's surface beyond its circles
// (at the other journal of the same radius, on the hub, past the shaft's ends), and points off the
// surface in the profile's plane, are answered on the face: the nearest point of the band, on its
// nearer circle. And the points of a cone pointing the shaft, in the profile's plane, lie on the cone.
// The same on the B-surface copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "OcctFixtures.h"
#include "pk/api/pk.h"

namespace kivu::pk {
namespace {

std::vector<PK_FACE_t> FacesOf(PK_BODY_t body) {
  int n = 0;
  PK_FACE_t* faces = nullptr;
  if (PK_BODY_ask_faces(body, &n, &faces) != PK_ERROR_no_errors) return {};
  std::vector<PK_FACE_t> out(faces, faces + n);
  PK_MEMORY_free(faces);
  return out;
}

class RevolvedJournal : public ::testing::TestWithParam<bool> {};

TEST_P(RevolvedJournal, NearestPointsOfAJournalLieOnItsBandBetweenItsCircles) {
  const bool nurbs = GetParam();
  for (double k : {0.001, 0.0025, 1.0, 25.0})
    for (double plane : {0.0, 0.3, 0.7, 1.0, 2.5, 4.0, -1.9}) {
      SCOPED_TRACE("scale " + std::to_string(k) + ", profile plane at " + std::to_string(plane));
      // Journals of radius 2 at z 0-2 and 17-19 on a hub of radius 4, the lower one pointed by a cone
      // down to the axis at z -1.
      std::vector<occttest::RevolvedCorner> profile{{0, -1}, {2, 0}, {2, 2}, {4, 2}, {4, 17}, {2, 17}, {2, 19}, {0, 19}};
      for (auto& c : profile) c = {c.r * k, c.z * k};
      const PK_BODY_t body = occttest::RevolvedProfileSolid(profile, 2.0 * M_PI, nurbs, plane);
      ASSERT_NE(body, 0);
      const double R = 2 * k, tol = 1e-7 * k;
      int journals = 0, points = 0;
      for (PK_FACE_t face : FacesOf(body)) {
        PK_BOX_t box;
        ASSERT_EQ(PK_TOPOL_find_box(face, &box), PK_ERROR_no_errors);
        if (box.coord[2] < -0.5 * k) {
          // The point, bounded by one circle and its apex: the points of its generator in the profile's
          // plane lie on it.
          ++points;
          for (double t : {0.05, 0.5, 0.95}) {
            SCOPED_TRACE("on the point's generator at " + std::to_string(t));
            PK_VECTOR_t p;
            p.coord[0] = t * R * std::cos(plane);
            p.coord[1] = t * R * std::sin(plane);
            p.coord[2] = (t - 1) * k;
            PK_range_result_t res;
            PK_range_1_r_t r{};
            ASSERT_EQ(PK_TOPOL_range_vector(face, p, nullptr, &res, &r), PK_ERROR_no_errors);
            EXPECT_LT(r.distance, tol);
          }
          continue;
        }
        const bool small = box.coord[3] - box.coord[0] < 2.1 * R;
        if (!small || box.coord[5] - box.coord[2] < 1.5 * k) continue;  // the hub, an end face, a shoulder
        ++journals;
        const bool lower = box.coord[2] < 5 * k;
        const double z0 = lower ? 0.0 : 17 * k, z1 = lower ? 2 * k : 19 * k;
        SCOPED_TRACE("journal at z " + std::to_string(z0 / k) + " to " + std::to_string(z1 / k));
        for (double z : {-1.0, 0.0, 0.9, 1.1, 1.9, 2.0, 3.0, 10.0, 17.0, 17.2, 18.0, 18.8, 19.0, 20.0})
          for (double rho : {2.0, 1.5, 2.5}) {
            SCOPED_TRACE("at z " + std::to_string(z) + ", radius " + std::to_string(rho));
            PK_VECTOR_t p;
            p.coord[0] = rho * k * std::cos(plane);
            p.coord[1] = rho * k * std::sin(plane);
            p.coord[2] = z * k;
            PK_range_result_t res;
            PK_range_1_r_t r{};
            ASSERT_EQ(PK_TOPOL_range_vector(face, p, nullptr, &res, &r), PK_ERROR_no_errors);
            ASSERT_EQ(res, PK_range_result_found_c);
            const double along = z * k - std::clamp(z * k, z0, z1), across = (rho - 2.0) * k;
            EXPECT_NEAR(r.distance, std::hypot(along, across), tol);
            EXPECT_GE(r.end.vector.coord[2], z0 - tol);
            EXPECT_LE(r.end.vector.coord[2], z1 + tol);
          }
      }
      EXPECT_EQ(journals, 2);
      EXPECT_EQ(points, 1);
      PK_ENTITY_delete(1, &body);
    }
}

INSTANTIATE_TEST_SUITE_P(Surfaces, RevolvedJournal, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "BSurface" : "Analytic"; });

}  // namespace
}  // namespace kivu::pk
