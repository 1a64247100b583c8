// Cone faces of solids, settled geometrically: just off the face along its normal lies outside the
// material and just behind it inside, and the face uses the half of the cone where the radius
// r + v tan(a) is positive, for a real frustum and for fixtures, as read and after a write and read.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "PartFixtures.h"
#include "pk/api/pk.h"
#include "pk/api/pk_ops.h"
#include "pk/api/pk_part_report.h"

namespace kivu::pk {
namespace {

namespace fs = std::filesystem;

std::vector<PK_FACE_t> ConeFaces(PK_BODY_t body) {
  int n = 0;
  PK_FACE_t* faces = nullptr;
  EXPECT_EQ(PK_BODY_ask_faces(body, &n, &faces), 0);
  std::vector<PK_FACE_t> out;
  for (int i = 0; i < n; ++i) {
    PK_SURF_t surf = 0;
    PK_LOGICAL_t orientation = PK_LOGICAL_true;
    PK_CLASS_t cls = 0;
    if (PK_FACE_ask_oriented_surf(faces[i], &surf, &orientation) == 0 && PK_ENTITY_ask_class(surf, &cls) == 0 &&
        cls == PK_CLASS_cone)
      out.push_back(faces[i]);
  }
  PK_MEMORY_free(faces);
  return out;
}

PK_BODY_t ReadBody(const std::string& path) {
  std::vector<PK_PART_t> parts;
  const PartFileStatus st = ReceivePartFile(path, &parts);
  EXPECT_TRUE(st.ok()) << path << ": " << st.message;
  const std::vector<PK_BODY_t> bodies = BodiesOfParts(parts);
  return bodies.empty() ? 0 : bodies.front();
}

// The body written to a part file of the given extension and read back.
PK_BODY_t WrittenAndRead(PK_BODY_t body, const char* ext) {
  const fs::path dir = fs::path(kivu::test::ProcessTempDir()) / "kivu_pk_cones";
  fs::create_directories(dir);
  const std::string path = (dir / (std::string("cone") + ext)).string();
  const PartFileStatus st = TransmitPartFile({body}, path);
  EXPECT_TRUE(st.ok()) << st.message;
  return ReadBody(path);
}

struct ConeCase {
  const char* what;
  std::function<PK_BODY_t()> make;
  double v_low, v_high;  // the v range of the cone face's boundary
  double size;           // a length of the order of the body
};

TEST(XtCone, SolidConeFacesFaceOutwardsOnTheHalfInUse) {
  const std::string frustum = std::string(KIVU_DATA_DIR) + "/xt-real/aris-scara-ground.xmt_txt";
  // The real frustum: axis -z, radius 0.05 at the origin growing by 0.1 per unit along the axis, its
  // big circle 0.5 along the axis. The fixture: a cone of radius 3 at z = 0 narrowing to an apex at
  // z = 4, axis -z, so the apex is 4 behind the location.
  const ConeCase cases[] = {
      {"real frustum", [&] { return ReadBody(frustum); }, 0.0, 0.5, 0.1},
      {"real frustum through .x_b", [&] { return WrittenAndRead(ReadBody(frustum), ".x_b"); }, 0.0, 0.5, 0.1},
      {"cone to an apex", [] { return fixtures::MakeCone(3, 4); }, -4.0, 0.0, 3.0},
      {"cone to an apex through .x_t", [] { return WrittenAndRead(fixtures::MakeCone(3, 4), ".x_t"); }, -4.0, 0.0, 3.0},
  };
  for (const ConeCase& c : cases) {
    SCOPED_TRACE(c.what);
    fixtures::StartSession();
    const PK_BODY_t body = c.make();
    ASSERT_NE(body, 0);
    const std::vector<PK_FACE_t> cones = ConeFaces(body);
    ASSERT_EQ(cones.size(), 1u);
    PK_SURF_t surf = 0;
    PK_LOGICAL_t orientation = PK_LOGICAL_true;
    ASSERT_EQ(PK_FACE_ask_oriented_surf(cones[0], &surf, &orientation), 0);
    PK_CONE_sf_t sf{};
    ASSERT_EQ(PK_CONE_ask(surf, &sf), 0);
    PK_UVBOX_t box{};
    ASSERT_EQ(PK_FACE_find_uvbox(cones[0], &box), 0);
    EXPECT_NEAR(box.param[1], c.v_low, 1e-9 * c.size);
    EXPECT_NEAR(box.param[3], c.v_high, 1e-9 * c.size);
    for (double v : {box.param[1], box.param[3]})
      EXPECT_GE(sf.radius + v * std::tan(sf.semi_angle), -1e-9 * c.size) << "v " << v << " on the other half";
    // Points inside the face's box, pushed a little along and against the face normal.
    for (double fu : {0.1, 0.5, 0.8})
      for (double fv : {0.25, 0.5, 0.75}) {
        const PK_UV_t uv{{box.param[0] + fu * (box.param[2] - box.param[0]),
                          box.param[1] + fv * (box.param[3] - box.param[1])}};
        PK_VECTOR_t p[1], n;
        ASSERT_EQ(PK_SURF_eval_with_normal(surf, uv, 0, 0, PK_LOGICAL_false, p, &n), 0);
        const double s = (orientation == PK_LOGICAL_true ? 1.0 : -1.0) * 1e-3 * c.size;
        PK_ENCLOSE_t out = 0, in = 0;
        PK_TOPOL_t topol = 0;
        ASSERT_EQ(PK_BODY_contains_vector(
                      body, PK_VECTOR_t{{p[0].coord[0] + s * n.coord[0], p[0].coord[1] + s * n.coord[1],
                                         p[0].coord[2] + s * n.coord[2]}},
                      &out, &topol),
                  0);
        ASSERT_EQ(PK_BODY_contains_vector(
                      body, PK_VECTOR_t{{p[0].coord[0] - s * n.coord[0], p[0].coord[1] - s * n.coord[1],
                                         p[0].coord[2] - s * n.coord[2]}},
                      &in, &topol),
                  0);
        EXPECT_EQ(out, PK_ENCLOSE_outside_c) << "ahead of the face at (" << fu << ", " << fv << ")";
        EXPECT_EQ(in, PK_ENCLOSE_inside_c) << "behind the face at (" << fu << ", " << fv << ")";
      }
  }
}

}  // namespace
}  // namespace kivu::pk
