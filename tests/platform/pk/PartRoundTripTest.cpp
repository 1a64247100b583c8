// Hand-made parts end to end: built in the store, written as text and binary part files, read back,
// checked and described. What is pinned: the description survives the trip, the read part passes the
// consistency check, the topology conventions of each part (loop types, ring edges, the apex's vertex
// loop, faces without loops), and the parameterisation of each surface type (the same (u, v) gives the
// same point before and after).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <regex>
#include <string>
#include <vector>

#include "PartFixtures.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"

namespace kivu::pk {
namespace {

namespace fs = std::filesystem;

std::string StripTags(const std::string& json) {
  return std::regex_replace(json, std::regex("\"tag\": [0-9]+"), "\"tag\": _");
}

std::string TempPath(const std::string& name) {
  const fs::path dir = fs::path(kivu::test::ProcessTempDir()) / "kivu_pk_roundtrip";
  fs::create_directories(dir);
  return (dir / name).string();
}

template <class T>
std::vector<T> Take(int n, T* a) {
  std::vector<T> v(a, a + n);
  PK_MEMORY_free(a);
  return v;
}

std::vector<PK_FACE_t> Faces(PK_BODY_t body) {
  int n = 0;
  PK_FACE_t* f = nullptr;
  EXPECT_EQ(PK_BODY_ask_faces(body, &n, &f), 0);
  return Take(n, f);
}

// The loop types of each face, in face order.
std::vector<std::multiset<int>> LoopTypes(PK_BODY_t body) {
  std::vector<std::multiset<int>> out;
  for (PK_FACE_t face : Faces(body)) {
    int n = 0;
    PK_LOOP_t* loops = nullptr;
    EXPECT_EQ(PK_FACE_ask_loops(face, &n, &loops), 0);
    std::multiset<int> types;
    for (PK_LOOP_t l : Take(n, loops)) {
      PK_LOOP_type_t t = 0;
      EXPECT_EQ(PK_LOOP_ask_type(l, &t), 0);
      types.insert(t);
    }
    out.push_back(types);
  }
  return out;
}

// Points of each face's surface at a few fixed parameter pairs inside its parameter box.
std::vector<std::vector<PK_VECTOR_t>> SurfacePoints(PK_BODY_t body) {
  std::vector<std::vector<PK_VECTOR_t>> out;
  for (PK_FACE_t face : Faces(body)) {
    PK_SURF_t surf = 0;
    EXPECT_EQ(PK_FACE_ask_surf(face, &surf), 0);
    std::vector<PK_VECTOR_t> pts;
    for (const PK_UV_t uv : {PK_UV_t{{0.1, 0.2}}, PK_UV_t{{0.7, -0.3}}, PK_UV_t{{1.3, 0.9}}}) {
      PK_VECTOR_t p{};
      EXPECT_EQ(PK_SURF_eval(surf, uv, 0, 0, PK_LOGICAL_false, &p), 0);
      pts.push_back(p);
    }
    out.push_back(pts);
  }
  return out;
}

void ExpectSamePoints(const std::vector<std::vector<PK_VECTOR_t>>& a, const std::vector<std::vector<PK_VECTOR_t>>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t f = 0; f < a.size(); ++f) {
    for (size_t k = 0; k < a[f].size(); ++k) {
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[f][k].coord[c], b[f][k].coord[c], 1e-12) << "face " << f << " point " << k;
    }
  }
}

struct Fixture {
  const char* name;
  std::function<PK_BODY_t()> make;
  const char* counts;  // the "counts" member of the description
  std::vector<std::multiset<int>> loop_types;  // per face, in face order
};

void PrintTo(const Fixture& f, std::ostream* os) { *os << f.name; }

class FixtureRoundTrip : public ::testing::TestWithParam<Fixture> {};

TEST_P(FixtureRoundTrip, WritesReadsChecksAndDescribesTheSame) {
  const Fixture& fx = GetParam();
  const PK_BODY_t body = fx.make();
  const std::string info = PartInfoJson("x", {body});
  EXPECT_NE(info.find(fx.counts), std::string::npos) << info;
  EXPECT_EQ(LoopTypes(body), fx.loop_types);
  const auto points = SurfacePoints(body);

  for (const char* ext : {".x_t", ".x_b"}) {
    SCOPED_TRACE(ext);
    const std::string path = TempPath(std::string(fx.name) + ext);
    ASSERT_TRUE(TransmitPartFile({body}, path).ok());
    std::vector<PK_PART_t> parts;
    const PartFileStatus st = ReceivePartFile(path, &parts);
    ASSERT_TRUE(st.ok()) << st.message;
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_NE(parts[0], body);
    EXPECT_EQ(StripTags(PartInfoJson("x", parts)), StripTags(info));

    std::vector<BodyCheck> checks;
    ASSERT_TRUE(CheckParts(parts, {}, &checks).ok());
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_TRUE(checks[0].report.ok()) << checks[0].report.faults[0].message;

    EXPECT_EQ(LoopTypes(parts[0]), fx.loop_types);
    ExpectSamePoints(SurfacePoints(parts[0]), points);
  }
}

const std::multiset<int> kOuter{PK_LOOP_type_outer_c};
const std::multiset<int> kOuterAndHole{PK_LOOP_type_outer_c, PK_LOOP_type_inner_c};

INSTANTIATE_TEST_SUITE_P(
    Fixtures, FixtureRoundTrip,
    ::testing::Values(
        Fixture{"Block", [] { return fixtures::MakeBlock(2, 3, 1); },
                "\"counts\": {\"regions\": 2, \"shells\": 2, \"faces\": 6, \"loops\": 6, \"fins\": 24, \"edges\": 12, "
                "\"vertices\": 8}",
                std::vector<std::multiset<int>>(6, kOuter)},
        // top and bottom: an outer loop and a hole whatever their order; the hole's face: two rings
        // that wind round the cylinder, so it has no outer loop
        Fixture{"BlockWithHole", [] { return fixtures::MakeBlockWithHole(1, 2, 0.4); },
                "\"faces\": 7, \"loops\": 10, \"fins\": 28, \"edges\": 14, \"vertices\": 8",
                {kOuterAndHole, kOuterAndHole, kOuter, kOuter, kOuter, kOuter,
                 {PK_LOOP_type_winding_c, PK_LOOP_type_winding_c}}},
        // the apex is a vertex loop of the conical face
        Fixture{"Cone", [] { return fixtures::MakeCone(1, 2); },
                "\"faces\": 2, \"loops\": 3, \"fins\": 2, \"edges\": 1, \"vertices\": 1",
                {kOuter, {PK_LOOP_type_winding_c, PK_LOOP_type_vertex_c}}},
        Fixture{"Sphere", [] { return fixtures::MakeSphere({1, 2, 3}, 0.5); },
                "\"faces\": 1, \"loops\": 0, \"fins\": 0, \"edges\": 0, \"vertices\": 0", {{}}},
        Fixture{"Torus", [] { return fixtures::MakeTorus(2, 0.5); },
                "\"faces\": 1, \"loops\": 0, \"fins\": 0, \"edges\": 0, \"vertices\": 0", {{}}},
        Fixture{"BSplineSheet", [] { return fixtures::MakeBSplineSheet(); },
                "\"body_type\": \"sheet\", \"counts\": {\"regions\": 1, \"shells\": 1, \"faces\": 1, \"loops\": 1, "
                "\"fins\": 4, \"edges\": 4, \"vertices\": 4}",
                {kOuter}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AssemblyRoundTrip, KeepsInstancesTransformsAndTheSharedBody) {
  const PK_BODY_t block = fixtures::MakeBlock(1, 1, 1);
  const PK_ASSEMBLY_t assembly = fixtures::MakeAssemblyOfTwo(block, {5, 0, 0}, {0, -7, 2});
  const std::string path = TempPath("assembly.x_t");
  ASSERT_TRUE(TransmitPartFile({assembly}, path).ok());
  std::vector<PK_PART_t> parts;
  ASSERT_TRUE(ReceivePartFile(path, &parts).ok());
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(StripTags(PartInfoJson("a", parts)), StripTags(PartInfoJson("a", {assembly})));

  int n = 0;
  PK_INSTANCE_t* inst = nullptr;
  ASSERT_EQ(PK_ASSEMBLY_ask_instances(parts[0], &n, &inst), 0);
  const std::vector<PK_INSTANCE_t> instances = Take(n, inst);
  ASSERT_EQ(instances.size(), 2u);
  const double expected[2][3] = {{5, 0, 0}, {0, -7, 2}};
  PK_PART_t shared = 0;
  for (size_t i = 0; i < 2; ++i) {
    PK_INSTANCE_sf_t sf{};
    ASSERT_EQ(PK_INSTANCE_ask(instances[i], &sf), 0);
    EXPECT_EQ(sf.assembly, parts[0]);
    if (i == 0) shared = sf.part;
    EXPECT_EQ(sf.part, shared);  // both instances place the one body
    PK_TRANSF_sf_t tf{};
    ASSERT_EQ(PK_TRANSF_ask(sf.transf, &tf), 0);
    for (int r = 0; r < 3; ++r) EXPECT_DOUBLE_EQ(tf.matrix[r][3], expected[i][r]);
  }
  EXPECT_EQ(BodiesOfParts(parts), std::vector<PK_BODY_t>{shared});
}

}  // namespace
}  // namespace kivu::pk
