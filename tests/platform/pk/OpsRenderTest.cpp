// Rendering through the graphical-output entries: the segments, their order and contents as the
// host's entries read them (body and face segments, facets with vertex normals, one line output per
// edge in the form of its curve, in view coordinates), and the fault words the entries answer.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "OpsFixtures.h"
#include "StoreFixtures.h"
#include "pk/api/pk.h"
#include "pk/api/pk_ops.h"

namespace kivu::pk {
namespace {

using opstest::GoCall;
using opstest::RecordingFrustrum;

TEST(OpsRender, FacetRenderingGivesOneFaceSegmentPerFaceInsideTheBodySegment) {
  RecordingFrustrum rec;
  const storetest::HoledBlock hb = storetest::MakeHoledBlock(10, 5, 2);
  PK_TOPOL_render_facet_o_t o;
  PK_TOPOL_render_facet_o_m(o);
  ASSERT_EQ(PK_TOPOL_render_facet(1, &hb.body, nullptr, 0, &o), 0);
  const std::vector<GoCall>& calls = rec.calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls.front().entry, 'o');
  EXPECT_EQ(calls.front().segtyp, PK_GO_segment_body_c);
  EXPECT_EQ(calls.front().tags, std::vector<int>{hb.body});
  EXPECT_EQ(calls.back().entry, 'c');
  EXPECT_EQ(calls.back().segtyp, PK_GO_segment_body_c);

  // Faces: opened and closed once each, facets only inside their face's segment.
  int faces_seen = 0;
  int open_face = 0;
  std::map<int, int> facets_of;
  for (size_t i = 1; i + 1 < calls.size(); ++i) {
    const GoCall& c = calls[i];
    if (c.entry == 'o') {
      ASSERT_EQ(c.segtyp, PK_GO_segment_face_c);
      ASSERT_EQ(open_face, 0);
      open_face = c.tags.at(0);
      ++faces_seen;
    } else if (c.entry == 'c') {
      ASSERT_EQ(c.segtyp, PK_GO_segment_face_c);
      EXPECT_EQ(c.tags.at(0), open_face);
      open_face = 0;
    } else {
      ASSERT_EQ(c.segtyp, PK_GO_segment_facet_c);
      EXPECT_EQ(c.tags.at(0), open_face);
      EXPECT_EQ(c.lntp, (std::vector<int>{PK_GO_line_type_facet_normals_c, 1, 3}));
      ASSERT_EQ(c.ngeom, 6);
      // Three corners, then their unit normals; the corners turn anticlockwise about the normals.
      const double* g = c.geom.data();
      const double u[3] = {g[3] - g[0], g[4] - g[1], g[5] - g[2]};
      const double v[3] = {g[6] - g[0], g[7] - g[1], g[8] - g[2]};
      const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      for (int k = 0; k < 3; ++k) {
        const double* nk = g + 9 + 3 * k;
        EXPECT_NEAR(nk[0] * nk[0] + nk[1] * nk[1] + nk[2] * nk[2], 1.0, 1e-9);
        EXPECT_GT(n[0] * nk[0] + n[1] * nk[1] + n[2] * nk[2], 0.0);
      }
      ++facets_of[open_face];
    }
  }
  EXPECT_EQ(faces_seen, 7);
  EXPECT_EQ(facets_of.size(), 7u);
}

TEST(OpsRender, LineRenderingGivesEachEdgeInTheFormOfItsCurve) {
  RecordingFrustrum rec;
  const storetest::HoledBlock hb = storetest::MakeHoledBlock(10, 5, 2);
  PK_TOPOL_render_line_o_t o;
  PK_TOPOL_render_line_o_m(o);
  ASSERT_EQ(PK_TOPOL_render_line(1, &hb.body, nullptr, 0, &o), 0);
  const std::vector<GoCall>& calls = rec.calls();
  ASSERT_GE(calls.size(), 2u);
  // The body's box comes with the body segment: [-10, 10]^2 x [0, 5].
  ASSERT_EQ(calls.front().segtyp, PK_GO_segment_body_c);
  ASSERT_EQ(calls.front().geom.size(), 6u);
  const double box[6] = {-10, -10, 0, 10, 10, 5};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(calls.front().geom[i], box[i], 1e-6);
  std::map<int, int> by_type;
  std::set<int> edges;
  for (size_t i = 1; i + 1 < calls.size(); ++i) {
    const GoCall& c = calls[i];
    ASSERT_EQ(c.entry, 's');
    ASSERT_EQ(c.segtyp, PK_GO_segment_line_first_c);
    ++by_type[c.lntp.at(0)];
    edges.insert(c.tags.at(0));
    if (c.lntp[0] == PK_GO_line_type_circle_c) {
      ASSERT_EQ(c.geom.size(), 7u);
      EXPECT_NEAR(c.geom[0], 0, 1e-12);  // centre on the axis
      EXPECT_NEAR(std::fabs(c.geom[5]), 1.0, 1e-12);  // axis along z
      EXPECT_NEAR(c.geom[6], 2.0, 1e-12);  // radius
    }
    if (c.lntp[0] == PK_GO_line_type_line_c) {
      EXPECT_EQ(c.ngeom, 2);
    }
  }
  EXPECT_EQ(by_type[PK_GO_line_type_line_c], 12);
  EXPECT_EQ(by_type[PK_GO_line_type_circle_c], 2);
  EXPECT_EQ(edges.size(), 14u);  // one output per edge
}

TEST(OpsRender, ViewTransformAndPolylinesAreInViewCoordinates) {
  RecordingFrustrum rec;
  const storetest::HoledBlock hb = storetest::MakeHoledBlock(10, 5, 2);
  PK_TRANSF_sf_t sf{};
  for (int i = 0; i < 4; ++i) sf.matrix[i][i] = 1;
  sf.matrix[0][3] = 100;
  PK_TRANSF_t view = 0;
  ASSERT_EQ(PK_TRANSF_create(&sf, &view), 0);
  PK_TOPOL_render_line_o_t o;
  PK_TOPOL_render_line_o_m(o);
  o.exact_conics = PK_LOGICAL_false;
  ASSERT_EQ(PK_TOPOL_render_line(1, &hb.body, nullptr, view, &o), 0);
  const std::vector<GoCall>& calls = rec.calls();
  EXPECT_NEAR(calls.front().geom[0], 90, 1e-6);
  EXPECT_NEAR(calls.front().geom[3], 110, 1e-6);
  for (size_t i = 1; i + 1 < calls.size(); ++i) {
    const GoCall& c = calls[i];
    ASSERT_EQ(c.lntp.at(0), PK_GO_line_type_polyline_c);
    ASSERT_EQ(c.geom.size(), 3u * c.ngeom);
    for (int k = 0; k < c.ngeom; ++k) EXPECT_GE(c.geom[3 * k], 90 - 1e-9);
  }
}

TEST(OpsRender, FaultWordsOfTheEntriesAreHonoured) {
  {
    // Entries that decline every segment: the rendering runs to its end.
    RecordingFrustrum rec(PK_GO_fault_unhandled_c);
    const storetest::Block b = storetest::MakeBlock();
    ASSERT_EQ(PK_TOPOL_render_facet(1, &b.body, nullptr, 0, nullptr), 0);
    EXPECT_EQ(rec.calls().back().segtyp, PK_GO_segment_body_c);
  }
  {
    // Any other fault stops it at once.
    RecordingFrustrum rec(7);
    const storetest::Block b = storetest::MakeBlock();
    EXPECT_EQ(PK_TOPOL_render_facet(1, &b.body, nullptr, 0, nullptr), PK_ERROR_operation_failed);
    EXPECT_EQ(rec.calls().size(), 1u);
  }
  // Without graphical-output entries nothing can be drawn.
  storetest::FreshSession();
  const storetest::Block b = storetest::MakeBlock();
  EXPECT_EQ(PK_TOPOL_render_line(1, &b.body, nullptr, 0, nullptr), PK_ERROR_frustrum_not_registered);
}

}  // namespace
}  // namespace kivu::pk
