// Point containment with the boxes that leave out the edges and faces far from the point and the solid
// regions it lies outside gives, at every point, the answer of measuring every edge and face and
// classifying every region: on OCCT-made bodies and their B-surface copies, at points just off every
// face, edge and vertex (within the containment tolerance and a little beyond it) and over a grid
// through and around each body.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <TopoDS.hxx>
#include <gp_Vec.hxx>

#include "BridgeTestSupport.h"
#include "OcctFixtures.h"
#include "StoreFixtures.h"
#include "pk/api/pk.h"
#include "pk/api/pk_ops.h"
#include "pk/bridge/Bridge.h"
#include "pk/ops/Pick.h"
#include "pk/store/Store.h"

namespace kivu::pk {
namespace {

constexpr double kOn = 1e-7;  // the distance within which containment finds a point on the boundary

struct Answer {
  PK_ENCLOSE_t where = 0;
  PK_TOPOL_t topol = 0;
  bool operator==(const Answer& o) const { return where == o.where && topol == o.topol; }
};

Answer Contains(PK_BODY_t body, const gp_Pnt& p) {
  Answer a;
  const PK_VECTOR_t v{{p.X(), p.Y(), p.Z()}};
  EXPECT_EQ(PK_BODY_contains_vector(body, v, &a.where, &a.topol), 0);
  return a;
}

// Points near the body's boundary and around it: off each face at a few of its parameters along its
// normal by half the tolerance and by three times it either way, off each edge and each vertex by half
// the tolerance and by three times it, and over a grid across the body's box and beyond it.
std::vector<gp_Pnt> Probes(PK_BODY_t body) {
  std::vector<gp_Pnt> out;
  bridge::ShapeMap map;
  if (!bridge::BodyToShape(bridgetest::Session(), body, map).ok()) return out;
  const store::Body* b = bridgetest::Session().Get<store::Body>(body);
  const double face_offs[] = {0.5 * kOn, 3 * kOn, -3 * kOn};
  const double offs[] = {0.5 * kOn, 3 * kOn};
  for (store::Tag t : b->faces) {
    const TopoDS_Face f = TopoDS::Face(map.ShapeOf(t));
    double u0, u1, v0, v1;
    BRepTools::UVBounds(f, u0, u1, v0, v1);
    const BRepAdaptor_Surface s(f);
    for (double a : {0.3, 0.8})
      for (double c : {0.15, 0.6}) {
        const gp_Pnt2d uv(u0 + a * (u1 - u0), v0 + c * (v1 - v0));
        BRepClass_FaceClassifier in(f, uv, 1e-9);
        if (in.State() != TopAbs_IN) continue;
        gp_Pnt p;
        gp_Vec du, dv;
        s.D1(uv.X(), uv.Y(), p, du, dv);
        const gp_Vec n = du.Crossed(dv);
        if (n.Magnitude() < 1e-12) continue;
        for (double o : face_offs) out.push_back(p.Translated(n.Normalized() * o));
      }
  }
  const gp_Vec skew = gp_Vec(1, 2, 3).Normalized();
  for (store::Tag t : b->edges) {
    auto it = map.edges.find(t);
    if (it == map.edges.end()) continue;
    for (const TopoDS_Edge& e : it->second) {
      if (BRep_Tool::Degenerated(e)) continue;
      const BRepAdaptor_Curve c(e);
      const gp_Pnt p = c.Value(c.FirstParameter() + 0.37 * (c.LastParameter() - c.FirstParameter()));
      for (double o : offs) out.push_back(p.Translated(skew * o));
    }
  }
  for (store::Tag t : b->vertices) {
    const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(map.ShapeOf(t)));
    for (double o : offs) out.push_back(p.Translated(skew * -o));
  }
  Bnd_Box box;
  BRepBndLib::Add(map.shape, box);
  double lo[3], hi[3];
  box.Get(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
  const int n = 4;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k) {
        const double w[3] = {(i + 0.3) / (n - 1), (j + 0.4) / (n - 1), (k + 0.2) / (n - 1)};
        double c[3];
        for (int a = 0; a < 3; ++a) c[a] = lo[a] + (1.5 * w[a] - 0.25) * (hi[a] - lo[a]);
        out.emplace_back(c[0], c[1], c[2]);
      }
  return out;
}

TEST(OpsContainment, BoxesGiveTheAnswersOfMeasuringEveryShape) {
  struct Case {
    const char* name;
    std::function<PK_BODY_t(bool)> make;
    bool solid;
  };
  const std::vector<Case> cases = {
      // Planes and cylinders, with circles and lines; faces with holes.
      {"holed plate", [](bool nurbs) { return occttest::HoledPlate(nurbs); }, true},
      // A sphere's patch and cylinders meeting planes.
      {"rounded corner block", [](bool nurbs) { return occttest::RoundedCornerBlock(nurbs); }, true},
      // Intersection curves of two cylinders; a hole through a seam.
      {"cross-holed cylinder", [](bool nurbs) { return occttest::CrossHoledCylinder(nurbs); }, true},
      // A cone's face reaching its apex.
      {"cone sector", [](bool nurbs) { return occttest::ConeSectorSheet(0.0, 2.0, nurbs); }, false},
      // A patch whose middle rises above its boundary (a B-surface either way).
      {"bulged sheet", [](bool nurbs) { return occttest::RectangleSheet(0, 0, 10, 6, 2.0, nurbs); }, false},
  };
  for (const Case& c : cases)
    for (bool nurbs : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (nurbs ? " (B-surfaces)" : ""));
      storetest::FreshSession();
      const PK_BODY_t body = c.make(nurbs);
      ASSERT_NE(body, 0);
      const std::vector<gp_Pnt> probes = Probes(body);
      ASSERT_GT(probes.size(), 80u);
      std::vector<Answer> boxed, measured;
      for (const gp_Pnt& p : probes) boxed.push_back(Contains(body, p));
      const bool before = ops::SetContainmentBoxes(false);
      for (const gp_Pnt& p : probes) measured.push_back(Contains(body, p));
      ops::SetContainmentBoxes(before);
      std::set<int> kinds;  // what the points were found to be: 0 outside, 1 inside, 2.. on a class of entity
      for (size_t i = 0; i < probes.size(); ++i) {
        SCOPED_TRACE("point " + std::to_string(i) + ": " + std::to_string(probes[i].X()) + " " +
                     std::to_string(probes[i].Y()) + " " + std::to_string(probes[i].Z()));
        EXPECT_EQ(boxed[i].where, measured[i].where);
        EXPECT_EQ(boxed[i].topol, measured[i].topol);
        if (measured[i].where == PK_ENCLOSE_on_c) {
          PK_CLASS_t cls = 0;
          PK_ENTITY_ask_class(measured[i].topol, &cls);
          kinds.insert(2 + static_cast<int>(cls));
        } else {
          kinds.insert(measured[i].where == PK_ENCLOSE_inside_c ? 1 : 0);
        }
      }
      // The points reach every kind of answer: outside, inside (solids), on a vertex, an edge, a face.
      const std::set<int> expected = c.solid ? std::set<int>{0, 1, 2 + PK_CLASS_vertex, 2 + PK_CLASS_edge, 2 + PK_CLASS_face}
                                             : std::set<int>{0, 2 + PK_CLASS_vertex, 2 + PK_CLASS_edge, 2 + PK_CLASS_face};
      EXPECT_EQ(kinds, expected);
    }
}

}  // namespace
}  // namespace kivu::pk
