// The geometry functions on the sample parts: every edge's interval runs between its vertices in the
// edge's direction, every face lies to the left of its loops in its surface's parameter space (the
// rule that decides which side of a boundary belongs to a face), and boxes hold their topology.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "pk/api/pk.h"
#include "pk/geometry/Numeric.h"
#include "pk/geometry/TopolGeom.h"
#include "pk/store/Store.h"

namespace kivu::pk::geom {
namespace {

using store::Tag;

store::Session& S() { return store::TheSession(); }

struct SampleStats {
  int edges = 0, edge_faults = 0;
  int fins = 0, side_faults = 0;
  int faces = 0, box_faults = 0;
  std::string first_fault;
};

std::vector<Tag> BodiesOf(const std::vector<Tag>& parts) {
  std::vector<Tag> bodies;
  for (Tag p : parts) {
    if (S().Get<store::Body>(p)) {
      bodies.push_back(p);
    } else if (const store::Assembly* a = S().Get<store::Assembly>(p)) {
      for (Tag in : a->sub_instances)
        if (const store::Instance* i = S().Get<store::Instance>(in)) {
          auto more = BodiesOf({i->part});
          for (Tag b : more)
            if (std::find(bodies.begin(), bodies.end(), b) == bodies.end()) bodies.push_back(b);
        }
    }
  }
  return bodies;
}

void CheckBody(Tag body, SampleStats& st) {
  const store::Body* b = S().Get<store::Body>(body);
  ASSERT_TRUE(b);
  double box[6];
  ASSERT_TRUE(TopolBox(S(), body, box));
  const double size = std::max({box[3] - box[0], box[4] - box[1], box[5] - box[2]});
  const double tol = 1e-6 * std::max(1.0, size);
  // Edges: the interval's ends are the vertices, in the edge's direction.
  for (Tag et : b->edges) {
    const store::Edge* e = S().Get<store::Edge>(et);
    CurveUse use;
    if (!e || !e->start || !EdgeCurveUse(S(), *e, use)) continue;
    ++st.edges;
    Vec3 ps, pe, a[1], z[1];
    ASSERT_TRUE(VertexPosition(S(), e->start, ps) && VertexPosition(S(), e->end, pe));
    ASSERT_TRUE(use.geom->Eval(use.interval.low, 0, a) && use.geom->Eval(use.interval.high, 0, z));
    const Vec3 first = use.along ? a[0] : z[0], last = use.along ? z[0] : a[0];
    const double vt = std::max({tol, e->tolerance, 1e-7 * size});
    if (Distance(first, ps) > vt || Distance(last, pe) > vt) {
      if (st.first_fault.empty()) st.first_fault = "edge " + std::to_string(et);
      ++st.edge_faults;
    }
    for (int k = 0; k < 3; ++k)
      if (ps[k] < box[k] - tol || ps[k] > box[k + 3] + tol) ++st.box_faults;
  }
  // Faces: a point just left of each fin (face normal up) is in the face, one just right is not.
  for (Tag ft : b->faces) {
    const store::Face* f = S().Get<store::Face>(ft);
    FaceDomain d;
    if (!f || !BuildFaceDomain(S(), *f, d)) continue;
    ++st.faces;
    double fbox[6];
    if (!TopolBox(S(), ft, fbox)) continue;
    const double fsize = std::max({fbox[3] - fbox[0], fbox[4] - fbox[1], fbox[5] - fbox[2]});
    for (Tag lt : f->loops) {
      const store::Loop* l = S().Get<store::Loop>(lt);
      Tag fin = l ? l->first_fin : 0;
      for (int guard = 0; fin && guard < 100000; ++guard) {
        const store::Fin* fi = S().Get<store::Fin>(fin);
        CurveUse use;
        if (fi && FinCurveUse(S(), *fi, use)) {
          // A fin whose edge the face uses twice has the face on both sides.
          const store::Fin* other = S().Get<store::Fin>(fi->other);
          const bool twice = other && other != fi && S().Get<store::Loop>(other->loop) &&
                             S().Get<store::Loop>(other->loop)->face == ft;
          const double t = 0.5 * (use.interval.low + use.interval.high);
          Vec3 c[2];
          Vec2 uv{};
          Vec3 n;
          if (!twice && use.geom->Eval(t, 1, c) && d.surface->Parameterise(c[0], uv) && d.surface->Normal(uv.u, uv.v, n)) {
            ++st.fins;
            const Vec3 tan = Normalized(c[1]) * (use.along ? 1.0 : -1.0);
            const Vec3 up = d.along_natural ? n : -n;
            const Vec3 left = Normalized(Cross(up, tan));
            const double eps = 1e-3 * fsize;
            Vec2 in{}, out{};
            const bool okIn = d.surface->Parameterise(c[0] + left * eps, in);
            const bool okOut = d.surface->Parameterise(c[0] - left * eps, out);
            // Unwrap next to the boundary point so that a periodic seam does not matter.
            if (okIn && okOut && (!DomainContains(d, in) || DomainContains(d, out))) {
              if (st.first_fault.empty()) st.first_fault = "face " + std::to_string(ft) + " fin " + std::to_string(fin);
              ++st.side_faults;
            }
          }
        }
        fin = fi ? fi->forward : 0;
        if (fin == l->first_fin) break;
      }
    }
  }
}

class GeomSample : public ::testing::TestWithParam<std::string> {};

TEST_P(GeomSample, EdgesFacesAndBoxesFitTogether) {
  S().Stop();
  S().Start();
  std::string path = std::string(KIVU_DATA_DIR) + "/xt/" + GetParam();
  const std::string key = path.substr(0, path.rfind('.'));
  PK_PART_receive_o_t opts;
  PK_PART_receive_o_m(opts);
  int n = 0;
  PK_PART_t* parts = nullptr;
  ASSERT_EQ(PK_PART_receive(key.c_str(), &opts, &n, &parts), PK_ERROR_no_errors) << GetParam();
  std::vector<Tag> list(parts, parts + n);
  PK_MEMORY_free(parts);
  SampleStats st;
  for (Tag body : BodiesOf(list)) CheckBody(body, st);
  EXPECT_GT(st.faces, 0);
  EXPECT_GT(st.fins, 0);
  EXPECT_EQ(st.edge_faults, 0) << st.edges << " edges, first fault at " << st.first_fault;
  EXPECT_EQ(st.side_faults, 0) << st.fins << " fins, first fault at " << st.first_fault;
  EXPECT_EQ(st.box_faults, 0);
}

INSTANTIATE_TEST_SUITE_P(Samples, GeomSample,
                         ::testing::Values("nut.x_t", "ring.x_t", "asme97-han-part1/part.xmt_txt",
                                           "asme97-han-part2/part.xmt_txt", "blockhole_M.x_t", "LONGBAR.x_t",
                                           "rci_std.x_t", "Ansys_logo_2D.x_t", "gingerbread.x_t"));

}  // namespace
}  // namespace kivu::pk::geom
