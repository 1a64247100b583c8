// The geometric consistency check on hand-made parts: every sound fixture passes (and the check really
// looked at it), and each kind of misfit is caught with the right state and the entities at fault.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "PartFixtures.h"
#include "pk/api/pk_consistency.h"
#include "pk/api/pk_tokens.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/Point.h"
#include "pk/geometry/Surface.h"
#include "pk/store/Builder.h"
#include "pk/store/Store.h"

namespace kivu::pk {
namespace {

using fixtures::Vec3;
using store::Tag;

store::Session& S() { return store::TheSession(); }

ConsistencyReport Check(PK_BODY_t body, int max_faults = 1) {
  ConsistencyOptions opt;
  opt.max_faults = max_faults;
  ConsistencyReport rep;
  EXPECT_EQ(CheckBodyConsistency(body, opt, &rep), PK_ERROR_no_errors);
  return rep;
}

std::string Describe(const ConsistencyReport& r) {
  return r.ok() ? "no fault" : std::string(CheckStateName(r.faults[0].state)) + ": " + r.faults[0].message;
}

struct SoundCase {
  const char* name;
  std::function<PK_BODY_t()> make;
  int loops_checked;  // loops whose orientation the check can decide
};

void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.name; }

class SoundFixture : public ::testing::TestWithParam<SoundCase> {};

TEST_P(SoundFixture, PassesAndIsReallyChecked) {
  const SoundCase& c = GetParam();
  const PK_BODY_t body = c.make();
  const ConsistencyReport r = Check(body);
  EXPECT_TRUE(r.ok()) << Describe(r);
  EXPECT_EQ(r.loops_checked, c.loops_checked);
  EXPECT_LT(r.max_deviation, 1e-9);
  EXPECT_EQ(r.skipped, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, SoundFixture,
    ::testing::Values(SoundCase{"Block", [] { return fixtures::MakeBlock(2, 3, 1); }, 6},
                      // top and bottom: outer + hole; four sides; the hole face's two winding loops
                      SoundCase{"BlockWithHole", [] { return fixtures::MakeBlockWithHole(1, 2, 0.4); }, 10},
                      // the cone's face runs round its apex: only the base disc is decided
                      SoundCase{"Cone", [] { return fixtures::MakeCone(1, 2); }, 1},
                      SoundCase{"Sphere", [] { return fixtures::MakeSphere({1, 2, 3}, 0.5); }, 0},
                      SoundCase{"Torus", [] { return fixtures::MakeTorus(2, 0.5); }, 0},
                      SoundCase{"BSplineSheet", [] { return fixtures::MakeBSplineSheet(); }, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Misfits ----------------------------------------------------------------------------------------

const store::Body& BodyOf(Tag b) { return *S().Get<store::Body>(b); }

// The face of the body whose plane normal is closest to n.
Tag PlanarFaceFacing(Tag body, const Vec3& n) {
  Tag best = 0;
  double best_dot = -2;
  for (Tag f : BodyOf(body).faces) {
    const auto* sf = S().Get<store::SurfaceEnt>(S().Get<store::Face>(f)->surface);
    const auto* plane = dynamic_cast<const geom::Plane*>(sf->geom.get());
    if (!plane) continue;
    Vec3 normal = plane->Data().normal;
    if (!S().Get<store::Face>(f)->positive) normal = -normal;
    if (geom::Dot(normal, n) > best_dot) best_dot = geom::Dot(normal, n), best = f;
  }
  return best;
}

Tag FaceOnSurfaceKind(Tag body, geom::SurfaceKind kind) {
  for (Tag f : BodyOf(body).faces) {
    const auto* sf = S().Get<store::SurfaceEnt>(S().Get<store::Face>(f)->surface);
    if (sf->geom->Kind() == kind) return f;
  }
  return 0;
}

Vec3 PointOfVertex(Tag v) {
  return S().Get<store::PointEnt>(S().Get<store::Vertex>(v)->point)->geom->Pvec();
}

struct Misfit {
  const char* name;
  // Builds a sound fixture, spoils it and returns the body with the entities the fault must name.
  std::function<PK_BODY_t(Tag& e1, Tag& e2)> make;
  PK_check_state_t state;
};

void PrintTo(const Misfit& m, std::ostream* os) { *os << m.name; }

class MisfitCase : public ::testing::TestWithParam<Misfit> {};

TEST_P(MisfitCase, IsCaughtWithItsEntities) {
  const Misfit& m = GetParam();
  Tag e1 = 0, e2 = 0;
  const PK_BODY_t body = m.make(e1, e2);
  const ConsistencyReport r = Check(body);
  ASSERT_FALSE(r.ok()) << m.name << " went unnoticed";
  const ConsistencyFault& f = r.faults[0];
  EXPECT_EQ(f.state, m.state) << Describe(r);
  if (e1) {
    EXPECT_EQ(f.entity_1, e1) << Describe(r);
  }
  if (e2) {
    EXPECT_EQ(f.entity_2, e2) << Describe(r);
  }
  EXPECT_FALSE(f.message.empty());
  EXPECT_EQ(r.faults.size(), 1u);  // stops at the first fault by default
}

// A vertex moved 1e-4 off the lines of its three edges (and the planes of its three faces).
PK_BODY_t MovedVertex(Tag& e1, Tag& e2) {
  const PK_BODY_t body = fixtures::MakeBlock(1, 1, 1);
  const Tag v = BodyOf(body).vertices[6];
  store::Builder b;
  b.SetVertexPoint(v, b.Point(body, std::make_shared<geom::Point>(PointOfVertex(v) + Vec3{1e-4, 0, 0})));
  e2 = v;  // the first edge of the chain that meets it is named with it
  for (Tag e : BodyOf(body).edges) {
    const auto* edge = S().Get<store::Edge>(e);
    if (edge->start == v || edge->end == v) {
      e1 = e;
      break;
    }
  }
  return body;
}

// The top face's plane lifted by 1e-4: its edges no longer lie on it.
PK_BODY_t LiftedPlane(Tag& e1, Tag&) {
  const PK_BODY_t body = fixtures::MakeBlock(1, 1, 1);
  const Tag top = PlanarFaceFacing(body, {0, 0, 1});
  store::Builder b;
  geom::PlaneData d{{0, 0, 1 + 1e-4}, {0, 0, 1}, {1, 0, 0}};
  b.SetFaceSurface(top, b.Surface(body, PK_CLASS_plane, std::make_shared<geom::Plane>(d)), true);
  e1 = top;
  return body;
}

// A face whose sense is flipped: its loops now run clockwise about its normal.
PK_BODY_t FlippedFaceSense(Tag& e1, Tag&) {
  const PK_BODY_t body = fixtures::MakeBlock(1, 2, 3);
  e1 = PlanarFaceFacing(body, {1, 0, 0});
  S().Mut<store::Face>(e1)->positive = false;
  return body;
}

// The hole's face with its sense flipped: the winding loops of a cylinder decide it.
PK_BODY_t FlippedHoleSense(Tag& e1, Tag&) {
  const PK_BODY_t body = fixtures::MakeBlockWithHole(1, 2, 0.4);
  e1 = FaceOnSurfaceKind(body, geom::SurfaceKind::Cylinder);
  S().Mut<store::Face>(e1)->positive = true;
  return body;
}

// The top face's hole loop made to run anticlockwise, as if it were a second outer loop.
PK_BODY_t HoleLoopAnticlockwise(Tag& e1, Tag& e2) {
  const PK_BODY_t body = fixtures::MakeBlockWithHole(1, 2, 0.4);
  e1 = PlanarFaceFacing(body, {0, 0, 1});
  for (Tag l : S().Get<store::Face>(e1)->loops) {
    auto* fin = S().Mut<store::Fin>(S().Get<store::Loop>(l)->first_fin);
    if (S().Get<store::Edge>(fin->edge)->start == 0) {  // the ring edge's fin
      fin->positive = true;
      e2 = l;
    }
  }
  return body;
}

// An edge whose line points from its end to its start while its sense says it runs along it.
PK_BODY_t ReversedLine(Tag& e1, Tag&) {
  const PK_BODY_t body = fixtures::MakeBlock(1, 1, 1);
  e1 = BodyOf(body).edges[0];
  const auto* edge = S().Get<store::Edge>(e1);
  const Vec3 a = PointOfVertex(edge->start), b = PointOfVertex(edge->end);
  store::Builder bl;
  geom::LineData d{b, geom::Normalized(a - b)};
  bl.SetEdgeCurve(e1, bl.Curve(body, PK_CLASS_line, std::make_shared<geom::Line>(d, '+')));
  return body;
}

// A tolerant edge (no edge curve, a trimmed line on each fin) whose second fin curve strays 1e-3.
Tag MakeTolerant(PK_BODY_t body, Tag e, double stray) {
  const auto* edge = S().Get<store::Edge>(e);
  const Vec3 a = PointOfVertex(edge->start), b = PointOfVertex(edge->end);
  store::Builder bl;
  std::vector<Tag> fins;
  for (Tag f = edge->first_fin; f;) {
    fins.push_back(f);
    f = S().Get<store::Fin>(f)->other;
    if (f == edge->first_fin) break;
  }
  for (size_t k = 0; k < fins.size(); ++k) {
    const Vec3 off = k == 1 ? Vec3{0, 0, stray} : Vec3{};
    geom::LineData ld{a + off, geom::Normalized(b - a)};
    auto basis = std::make_shared<geom::Line>(ld);
    geom::TrimmedCurveData td{basis, a + off, b + off, 0.0, geom::Distance(a, b)};
    const Tag c = bl.Curve(body, PK_CLASS_trcurve, std::make_shared<geom::TrimmedCurve>(td));
    S().Mut<store::Fin>(fins[k])->curve = c;
  }
  auto* m = S().Mut<store::Edge>(e);
  m->curve = 0;
  m->tolerance = 1e-5;
  return fins.size() > 1 ? fins[1] : 0;
}

PK_BODY_t StrayFinCurve(Tag& e1, Tag& e2) {
  const PK_BODY_t body = fixtures::MakeBlock(1, 1, 1);
  e1 = BodyOf(body).edges[3];
  e2 = MakeTolerant(body, e1, 1e-3);
  return body;
}

// A loop ring broken: a fin of the top face's loop leads into another face's loop.
PK_BODY_t BrokenLoopRing(Tag& e1, Tag&) {
  const PK_BODY_t body = fixtures::MakeBlock(1, 1, 1);
  const auto& faces = BodyOf(body).faces;
  const Tag fin = S().Get<store::Loop>(S().Get<store::Face>(faces[0])->loops[0])->first_fin;
  S().Mut<store::Fin>(fin)->forward = S().Get<store::Loop>(S().Get<store::Face>(faces[1])->loops[0])->first_fin;
  e1 = body;
  return body;
}

INSTANTIATE_TEST_SUITE_P(
    Block, MisfitCase,
    ::testing::Values(Misfit{"MovedVertex", MovedVertex, PK_EDGE_state_bad_vertex_c},
                      Misfit{"LiftedPlane", LiftedPlane, PK_FACE_state_bad_edge_c},
                      Misfit{"FlippedFaceSense", FlippedFaceSense, PK_FACE_state_bad_loops_c},
                      Misfit{"FlippedHoleSense", FlippedHoleSense, PK_FACE_state_bad_loops_c},
                      Misfit{"HoleLoopAnticlockwise", HoleLoopAnticlockwise, PK_FACE_state_bad_loops_c},
                      Misfit{"ReversedLine", ReversedLine, PK_EDGE_state_reversed_c},
                      Misfit{"StrayFinCurve", StrayFinCurve, PK_EDGE_state_bad_spcurve_c},
                      Misfit{"BrokenLoopRing", BrokenLoopRing, PK_BODY_state_corrupt_c}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Consistency, TolerantEdgeWithinItsToleranceIsSound) {
  const PK_BODY_t body = fixtures::MakeBlock(1, 1, 1);
  MakeTolerant(body, BodyOf(body).edges[3], 4e-6);  // the fin curves differ by less than the tolerance
  const ConsistencyReport r = Check(body);
  EXPECT_TRUE(r.ok()) << Describe(r);
  EXPECT_GT(r.max_deviation, 1e-6);  // the fin curves were compared
}

TEST(Consistency, ReportsUpToMaxFaultsAndRejectsBadTags) {
  const PK_BODY_t body = fixtures::MakeBlock(1, 1, 1);
  for (Tag f : BodyOf(body).faces) S().Mut<store::Face>(f)->positive = false;  // inside out
  EXPECT_EQ(Check(body, 100).faults.size(), 6u);

  ConsistencyReport r;
  EXPECT_EQ(CheckBodyConsistency(0, {}, &r), PK_ERROR_not_an_entity);
  EXPECT_EQ(CheckBodyConsistency(BodyOf(body).faces[0], {}, &r), PK_ERROR_wrong_entity);
  EXPECT_EQ(CheckBodyConsistency(body, {}, nullptr), PK_ERROR_null_arg_address);
}

}  // namespace
}  // namespace kivu::pk
