// Hostile STEP files, made here around a small box: numbers, counts and structures no sound file
// holds (units, lengths, degrees, knots, poles, lists, repeated faces, unbounded faces, zero radii,
// references that lead back, deep and cyclic assemblies, reads that would take gigabytes) are refused
// in one line that names the file and the entity, before OCCT's reader, transfer or healing can
// hang or take the memory; faults outside the shape (presentation) are warnings and the box reads;
// messages show the file's bytes only as printable text.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "pk/store/PartOps.h"
#include "pk/xt/StepImport.h"

namespace kivu::pk {
namespace {

using bridgetest::Session;

// ---- A box written by hand ---------------------------------------------------------------------------

struct BoxFile {
  std::string unit = "(LENGTH_UNIT() NAMED_UNIT(*) SI_UNIT(.MILLI.,.METRE.))";
  std::string extra;  // instances added before ENDSEC (ids from 100000 on are free)
  int curvePoles = 0;  // the first edge a B-curve of this many poles (degree `degree`), else a line
  int degree = 3;
  std::string multiplicity;  // the first inner multiplicity of that B-curve, when given
  bool descending = false;   // its first two inner knots swapped
  int faceRepeats = 0;       // the first face listed this many times more in the shell
  bool unboundedFace = false;  // the first face without bounds
  bool oneLine = false;        // the data section written as one line
};

class Writer {
 public:
  int Add(const std::string& text) {
    out_ += "#" + std::to_string(++n_) + "=" + text + ";\n";
    return n_;
  }
  static std::string Ref(int id) { return "#" + std::to_string(id); }
  std::string out_;
  int n_ = 1000;
};

std::string Num(double v) {
  char t[32];
  std::snprintf(t, sizeof t, "%.6f", v);
  return t;
}

std::string Point(Writer& w, double x, double y, double z) {
  return Writer::Ref(w.Add("CARTESIAN_POINT('',(" + Num(x) + "," + Num(y) + "," + Num(z) + "))"));
}

std::string Joined(std::string text, bool oneLine) {
  if (oneLine) std::erase(text, '\n');
  return text;
}

std::string BoxText(const BoxFile& b) {
  Writer w;
  const double size[3] = {10, 20, 30};
  auto corner = [&](int i) { return std::vector<double>{i & 4 ? size[0] : 0, i & 2 ? size[1] : 0, i & 1 ? size[2] : 0}; };
  std::vector<std::string> vertex;
  for (int i = 0; i < 8; ++i) {
    const auto c = corner(i);
    vertex.push_back(Writer::Ref(w.Add("VERTEX_POINT(''," + Point(w, c[0], c[1], c[2]) + ")")));
  }
  std::vector<std::pair<std::pair<int, int>, std::string>> edges;
  auto edge = [&](int a, int c) -> std::string {
    const int lo = std::min(a, c), hi = std::max(a, c);
    for (const auto& [key, id] : edges)
      if (key == std::make_pair(lo, hi)) return "ORIENTED_EDGE('',*,*," + id + (a < c ? ",.T.)" : ",.F.)");
    const auto p = corner(lo), q = corner(hi);
    std::string curve;
    if (edges.empty() && b.curvePoles > 0) {
      std::string poles, mults, knots;
      for (int i = 0; i < b.curvePoles; ++i) {
        const double t = static_cast<double>(i) / (b.curvePoles - 1);
        poles += (i ? "," : "") + Point(w, p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t, p[2] + (q[2] - p[2]) * t);
      }
      const int inner = b.curvePoles - b.degree - 1;
      for (int i = 0; i < inner + 2; ++i) {
        const bool end = i == 0 || i == inner + 1;
        std::string m = std::to_string(end ? b.degree + 1 : 1);
        if (i == 1 && !b.multiplicity.empty()) m = b.multiplicity;
        mults += (i ? "," : "") + m;
        int k = i;
        if (b.descending && (i == 1 || i == 2)) k = 3 - i;
        knots += (i ? "," : "") + std::to_string(k) + ".";
      }
      curve = Writer::Ref(w.Add("B_SPLINE_CURVE_WITH_KNOTS(''," + std::to_string(b.degree) + ",(" + poles +
                                "),.UNSPECIFIED.,.F.,.F.,(" + mults + "),(" + knots + "),.UNSPECIFIED.)"));
    } else {
      const double len = std::max({std::abs(q[0] - p[0]), std::abs(q[1] - p[1]), std::abs(q[2] - p[2])});
      const std::string dir = Writer::Ref(w.Add("DIRECTION('',(" + Num((q[0] - p[0]) / len) + "," +
                                                Num((q[1] - p[1]) / len) + "," + Num((q[2] - p[2]) / len) + "))"));
      curve = Writer::Ref(w.Add("LINE(''," + Point(w, p[0], p[1], p[2]) + "," + Writer::Ref(w.Add("VECTOR(''," + dir + ",1.)")) + ")"));
    }
    const std::string id = Writer::Ref(w.Add("EDGE_CURVE(''," + vertex[lo] + "," + vertex[hi] + "," + curve + ",.T.)"));
    edges.push_back({{lo, hi}, id});
    return "ORIENTED_EDGE('',*,*," + id + (a < c ? ",.T.)" : ",.F.)");
  };
  struct Quad {
    int v[4];
    double o[3], n[3], x[3];
  };
  const Quad quads[] = {{{0, 1, 3, 2}, {0, 0, 0}, {-1, 0, 0}, {0, 0, 1}},  {{4, 6, 7, 5}, {10, 0, 0}, {1, 0, 0}, {0, 0, 1}},
                        {{0, 4, 5, 1}, {0, 0, 0}, {0, -1, 0}, {1, 0, 0}},  {{2, 3, 7, 6}, {0, 20, 0}, {0, 1, 0}, {1, 0, 0}},
                        {{0, 2, 6, 4}, {0, 0, 0}, {0, 0, -1}, {1, 0, 0}},  {{1, 5, 7, 3}, {0, 0, 30}, {0, 0, 1}, {1, 0, 0}}};
  std::vector<std::string> faces;
  for (const Quad& q : quads) {
    std::string loop;
    for (int i = 0; i < 4; ++i) loop += (i ? "," : "") + Writer::Ref(w.Add(edge(q.v[i], q.v[(i + 1) % 4])));
    const std::string bound = Writer::Ref(w.Add("FACE_OUTER_BOUND(''," + Writer::Ref(w.Add("EDGE_LOOP('',(" + loop + "))")) + ",.T.)"));
    auto dir = [&](const double* d) { return Writer::Ref(w.Add("DIRECTION('',(" + Num(d[0]) + "," + Num(d[1]) + "," + Num(d[2]) + "))")); };
    const std::string plane = Writer::Ref(w.Add("PLANE('',"+ Writer::Ref(w.Add("AXIS2_PLACEMENT_3D(''," + Point(w, q.o[0], q.o[1], q.o[2]) + "," + dir(q.n) + "," + dir(q.x) + ")")) + ")"));
    const bool unbounded = b.unboundedFace && faces.empty();
    faces.push_back(Writer::Ref(w.Add("ADVANCED_FACE('',(" + (unbounded ? std::string() : bound) + ")," + plane + ",.T.)")));
  }
  std::string list;
  for (const std::string& f : faces) list += (list.empty() ? "" : ",") + f;
  for (int i = 0; i < b.faceRepeats; ++i) list += "," + faces.front();
  const int brep = w.Add("MANIFOLD_SOLID_BREP(''," + Writer::Ref(w.Add("CLOSED_SHELL('',(" + list + "))")) + ")");
  return "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('box'),'2;1');\nFILE_NAME('box','2026-01-01',(''),(''),'','','');\n"
         "FILE_SCHEMA(('AUTOMOTIVE_DESIGN { 1 0 10303 214 1 1 1 1 }'));\nENDSEC;\nDATA;\n"
         "#1=APPLICATION_CONTEXT('automotive design');\n#2=PRODUCT_CONTEXT('',#1,'mechanical');\n"
         "#3=PRODUCT('box','box','',(#2));\n#4=PRODUCT_DEFINITION_FORMATION('','',#3);\n"
         "#5=PRODUCT_DEFINITION_CONTEXT('part definition',#1,'design');\n#6=PRODUCT_DEFINITION('design','',#4,#5);\n"
         "#7=PRODUCT_DEFINITION_SHAPE('','',#6);\n#8=SHAPE_DEFINITION_REPRESENTATION(#7,#9);\n"
         "#9=ADVANCED_BREP_SHAPE_REPRESENTATION('',(" + Writer::Ref(brep) + "),#10);\n"
         "#10=(GEOMETRIC_REPRESENTATION_CONTEXT(3) GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((#12)) "
         "GLOBAL_UNIT_ASSIGNED_CONTEXT((#11,#13)) REPRESENTATION_CONTEXT('',''));\n"
         "#11=" + b.unit + ";\n#12=UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(1.E-07),#11,'distance_accuracy_value','');\n"
         "#13=(NAMED_UNIT(*) PLANE_ANGLE_UNIT() SI_UNIT($,.RADIAN.));\n#14=(LENGTH_UNIT() NAMED_UNIT(*) SI_UNIT($,.METRE.));\n"
         "#15=AXIS2_PLACEMENT_3D('',#16,$,$);\n#16=CARTESIAN_POINT('',(0.,0.,0.));\n" +
         Joined(w.out_ + b.extra, b.oneLine) + "ENDSEC;\nEND-ISO-10303-21;\n";
}

BoxFile Unit(const std::string& factor) {
  BoxFile b;
  b.unit = "(CONVERSION_BASED_UNIT('unit',#17) LENGTH_UNIT() NAMED_UNIT(*))";
  b.extra = "#17=LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(" + factor + "),#14);\n";
  return b;
}
BoxFile Spline(int poles, int degree = 3) {
  BoxFile b;
  b.curvePoles = poles;
  b.degree = degree;
  return b;
}
BoxFile Extra(const std::string& extra) {
  BoxFile b;
  b.extra = extra;
  return b;
}
BoxFile OneLine(BoxFile b) {
  b.oneLine = true;
  return b;
}
// A B-surface of `n` by `n` poles on a plane, of degrees `ud` and `vd`.
std::string Surface(int n, int ud = 3, int vd = 3) {
  std::string text, rows, um, uk;
  int id = 200000;
  for (int i = 0; i < n; ++i) {
    std::string row;
    for (int j = 0; j < n; ++j) {
      text += "#" + std::to_string(++id) + "=CARTESIAN_POINT('',(" + std::to_string(i) + ".," + std::to_string(j) + ".,0.));\n";
      row += (j ? ",#" : "#") + std::to_string(id);
    }
    rows += (i ? ",(" : "(") + row + ")";
  }
  auto knots = [&](int d, std::string& m, std::string& k) {
    const int inner = n - d - 1;
    for (int i = 0; i < inner + 2; ++i) {
      m += (i ? "," : "") + std::to_string(i == 0 || i == inner + 1 ? d + 1 : 1);
      k += (i ? "," : "") + std::to_string(i) + ".";
    }
  };
  std::string vm, vk;
  knots(std::max(ud, 1), um, uk);
  knots(std::max(vd, 1), vm, vk);
  return text + "#100000=B_SPLINE_SURFACE_WITH_KNOTS(''," + std::to_string(ud) + "," + std::to_string(vd) + ",(" + rows +
         "),.UNSPECIFIED.,.F.,.F.,.F.,(" + um + "),(" + vm + "),(" + uk + "),(" + vk + "),.UNSPECIFIED.);\n";
}
// `depth` assemblies, each the only component of the one before.
std::string NestedAssemblies(int depth) {
  std::string text;
  for (int i = 0; i <= depth; ++i) {
    const int base = 300000 + 4 * i;
    text += "#" + std::to_string(base) + "=PRODUCT('p','p','',(#2));\n#" + std::to_string(base + 1) +
            "=PRODUCT_DEFINITION_FORMATION('','',#" + std::to_string(base) + ");\n#" + std::to_string(base + 2) +
            "=PRODUCT_DEFINITION('design','',#" + std::to_string(base + 1) + ",#5);\n";
    if (i > 0)
      text += "#" + std::to_string(base + 3) + "=NEXT_ASSEMBLY_USAGE_OCCURRENCE('u','u','',#" + std::to_string(base - 2) +
              ",#" + std::to_string(base + 2) + ",$);\n";
  }
  return text;
}

std::string WriteScratch(const std::string& name, const std::string& text) {
  const std::string path = bridgetest::Scratch(name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// ---- Refusals ----------------------------------------------------------------------------------------

struct Hostile {
  const char* name;
  std::function<BoxFile()> file;
  PK_ERROR_code_t code;
  const char* says;
  std::function<void(xt::StepReadLimits&)> limits = nullptr;
};
void PrintTo(const Hostile& c, std::ostream* os) { *os << c.name; }

class StepBounds : public ::testing::TestWithParam<Hostile> {};

// Each file is refused by both roads (the direct one and OCCT's) with one line naming the file and
// the entity, and the session is left as it was.
TEST_P(StepBounds, RefusesInOneLineNamingTheEntity) {
  store::Session& s = Session();
  const Hostile& c = GetParam();
  const xt::StepReadLimits before = xt::StepLimits();
  xt::StepReadLimits limits = before;
  if (c.limits) c.limits(limits);
  xt::SetStepLimits(limits);
  const std::string path = WriteScratch(std::string("bounds_") + c.name + ".stp", BoxText(c.file()));
  for (const char* direct : {"1", "0"}) {
    setenv("KIVU_STEP_DIRECT", direct, 1);
    const size_t parts_before = s.FindPartition(s.current_partition())->state.parts.size();
    std::vector<PK_PART_t> parts;
    std::string message;
    EXPECT_EQ(xt::ReceiveStep(path, parts, message), c.code) << message;
    EXPECT_NE(message.find("'" + path + "': "), std::string::npos) << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    EXPECT_TRUE(parts.empty());
    EXPECT_EQ(s.FindPartition(s.current_partition())->state.parts.size(), parts_before);
  }
  unsetenv("KIVU_STEP_DIRECT");
  xt::SetStepLimits(before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StepBounds,
    ::testing::Values(
        // Units: 1e308 m looped in the healing's plane p-curves; 0 and 1e-30 m read as a box of 1e6 m
        // with its edges dropped; -1 m read as a mirrored box.
        Hostile{"unit_1e308", [] { return Unit("1.E308"); }, PK_ERROR_bad_geometry, "entity #11 is a length unit of 1e+308 m"},
        Hostile{"unit_0", [] { return Unit("0."); }, PK_ERROR_bad_geometry, "entity #11 is a length unit of 0 m"},
        Hostile{"unit_negative", [] { return Unit("-1."); }, PK_ERROR_bad_geometry, "is a length unit of -1 m"},
        Hostile{"unit_1e_minus_30", [] { return Unit("1.E-30"); }, PK_ERROR_bad_geometry, "is a length unit of 1e-30 m"},
        Hostile{"unit_10_km", [] { return Unit("10000."); }, PK_ERROR_bad_geometry, "outside 1e-06 to 1000 m per unit"},
        // B-curves: the edge was dropped silently and the box became sheets.
        Hostile{"degree_0", [] { return Spline(8, 0); }, PK_ERROR_bad_geometry, "has a B-spline degree of 0"},
        Hostile{"degree_negative", [] { return Spline(8, -1); }, PK_ERROR_bad_geometry, "has a B-spline degree of -1"},
        Hostile{"degree_2147483647", [] { return Spline(8, 2147483647); }, PK_ERROR_bad_geometry, "degree of 2147483647"},
        Hostile{"degree_26", [] { return Spline(30, 26); }, PK_ERROR_bad_geometry, "degree of 26, outside 1 to 25"},
        Hostile{"descending_knots",
                [] {
                  BoxFile b = Spline(8);
                  b.descending = true;
                  return b;
                },
                PK_ERROR_bad_geometry, "has knots that decrease"},
        Hostile{"multiplicity_2147483647",
                [] {
                  BoxFile b = Spline(8);
                  b.multiplicity = "2147483647";
                  return b;
                },
                PK_ERROR_bad_geometry, "has a knot multiplicity of 2147483647"},
        Hostile{"multiplicities_past_the_poles",
                [] {
                  BoxFile b = Spline(8);
                  b.multiplicity = "2";
                  return b;
                },
                PK_ERROR_bad_geometry, "has knots that do not fit the poles"},
        // Poles past the limits (set low here): a B-curve of 10^6 poles ran for over 900 s and took
        // 3.7 GB; a B-surface's count is its rows times its columns.
        Hostile{"curve_poles", [] { return Spline(2'000); }, PK_ERROR_file_too_large,
                "is a B-curve of 2000 poles, more than the limit of 1000",
                [](xt::StepReadLimits& l) { l.curvePoles = 1'000; }},
        // The B-curve of the hang between two corners of the box, at a tenth of its million poles
        // with the limit set ten times lower.
        Hostile{"curve_of_100000_poles", [] { return Spline(100'000); }, PK_ERROR_file_too_large,
                "is a B-curve of 100000 poles, more than the limit of 10000",
                [](xt::StepReadLimits& l) { l.curvePoles = 10'000; }},
        // The same curve at the default limits is within the pole count and refused for the memory
        // its read would take.
        Hostile{"curve_of_100000_poles_at_the_default_limits", [] { return Spline(100'000); }, PK_ERROR_file_too_large,
                "reading it would take about"},
        Hostile{"surface_poles", [] { return Extra(Surface(40)); }, PK_ERROR_file_too_large,
                "entity #100000 is a B-surface of 1600 poles, more than the limit of 1000",
                [](xt::StepReadLimits& l) { l.surfacePoles = 1'000; }},
        Hostile{"surface_degree_0", [] { return Extra(Surface(6, 0, 3)); }, PK_ERROR_bad_geometry,
                "entity #100000 has a B-spline degree of 0"},
        // Memory: a B-curve within the pole limit whose read would take some twenty times the file.
        Hostile{"memory", [] { return Spline(20'000); }, PK_ERROR_file_too_large, "reading it would take about"},
        Hostile{"memory_limit_set_lower", [] { return Spline(2'000); }, PK_ERROR_file_too_large,
                "more than the limit of 4 MB", [](xt::StepReadLimits& l) { l.memoryBytes = 4u << 20; }},
        // A line of 208 MB took 1.96 GB: here one line of 100,000 points with the limit set lower.
        Hostile{"one_line_of_many_points",
                [] {
                  std::string points;
                  for (int i = 0; i < 100'000; ++i)
                    points += "#" + std::to_string(400'000 + i) + "=CARTESIAN_POINT('',(1.,2.,3.));";
                  BoxFile b = Extra(points);
                  b.oneLine = true;
                  return b;
                },
                PK_ERROR_file_too_large, "more than the limit of 8 MB",
                [](xt::StepReadLimits& l) { l.memoryBytes = 8u << 20; }},
        // Lists: a shell listing one face 2,000,000 times and a point of 1,000,000 coordinates ran
        // for over 600 s inside OCCT's parser, whose time grows with the square of a list's length.
        Hostile{"face_listed_again_and_again",
                [] {
                  BoxFile b;
                  b.faceRepeats = 20'000;
                  return b;
                },
                PK_ERROR_bad_geometry, "is a shell that lists face #"},
        Hostile{"point_of_many_coordinates",
                [] {
                  std::string c = "1.";
                  for (int i = 1; i < 100'000; ++i) c += ",1.";
                  return Extra("#100000=CARTESIAN_POINT('',(" + c + "));\n");
                },
                PK_ERROR_bad_geometry, "entity #100000 is a point of 100000 coordinates"},
        Hostile{"long_list",
                [] {
                  std::string c = "#16";
                  for (int i = 1; i < 5'000; ++i) c += ",#16";
                  return Extra("#100000=POLYLINE('',(" + c + "));\n");
                },
                PK_ERROR_file_too_large, "entity #100000 holds a list of 5000 members, more than the limit of 1000",
                [](xt::StepReadLimits& l) { l.surfacePoles = 1'000; }},
        // Faces and radii that make a solid of nothing.
        Hostile{"face_without_bounds",
                [] {
                  BoxFile b;
                  b.unboundedFace = true;
                  return b;
                },
                PK_ERROR_bad_geometry, "is a face without bounds on an unbounded surface"},
        Hostile{"circle_of_radius_0", [] { return Extra("#100000=CIRCLE('',#15,0.);\n"); }, PK_ERROR_bad_geometry,
                "entity #100000 has a radius of 0, below the resolution"},
        Hostile{"cylinder_of_negative_radius", [] { return Extra("#100000=CYLINDRICAL_SURFACE('',#15,-2.);\n"); },
                PK_ERROR_bad_geometry, "entity #100000 has a radius of -2"},
        Hostile{"far_point", [] { return Extra("#100000=CARTESIAN_POINT('',(0.,1.E7,0.));\n"); }, PK_ERROR_bad_geometry,
                "entity #100000 has a length of 1e+07, far outside the size box"},
        // References that lead back: OCCT's load check recursed 174,600 frames down such a chain.
        Hostile{"oriented_edge_on_itself", [] { return Extra("#100000=ORIENTED_EDGE('',*,*,#100000,.T.);\n"); },
                PK_ERROR_bad_geometry, "entity #100000 refers to itself"},
        Hostile{"references_in_a_ring",
                [] {
                  return Extra("#100000=ORIENTED_EDGE('',*,*,#100001,.T.);\n#100001=ORIENTED_EDGE('',*,*,#100002,.T.);\n"
                               "#100002=ORIENTED_EDGE('',*,*,#100000,.T.);\n");
                },
                PK_ERROR_bad_geometry, "is led back to by its own references"},
        // Assemblies: 1,000 nested ones overflowed the direct road's recursion.
        Hostile{"nested_assemblies", [] { return Extra(NestedAssemblies(1'000)); }, PK_ERROR_file_too_large,
                "nests assemblies more than 100 deep"},
        Hostile{"assembly_in_itself",
                [] {
                  return Extra(NestedAssemblies(2) +
                               "#399999=NEXT_ASSEMBLY_USAGE_OCCURRENCE('u','u','',#300010,#300002,$);\n");
                },
                PK_ERROR_bad_geometry, "is an assembly that contains itself"}),
    [](const ::testing::TestParamInfo<Hostile>& i) { return std::string(i.param.name); });

// ---- Reads -------------------------------------------------------------------------------------------

int FacesOf(store::Session& s, PK_PART_t body) { return static_cast<int>(s.Get<store::Body>(body)->faces.size()); }

// Files at the bounds read as what they describe: a box whose edge is a B-curve of 10^4 poles, a
// unit of an inch, assemblies 100 deep, a data section of one line holding a name of a megabyte.
TEST(StepBoundsReads, FilesWithinTheBoundsReadAsTheyAre) {
  store::Session& s = Session();
  const struct {
    const char* name;
    BoxFile file;
    int bodies;
  } cases[] = {{"long_curve", Spline(10'000), 1},
               {"inch", Unit("25.4"), 1},
               {"micrometre", Unit("0.001"), 1},
               {"assemblies_100_deep", Extra(NestedAssemblies(99)), 1},
               {"one_line_with_a_name_of_a_megabyte", OneLine(Extra("#100000=PRODUCT('" + std::string(1 << 20, 'x') + "','n','',(#2));")), 1}};
  for (const auto& c : cases) {
    const std::string path = WriteScratch(std::string("within_") + c.name + ".stp", BoxText(c.file));
    std::vector<PK_PART_t> parts;
    std::string message;
    ASSERT_EQ(xt::ReceiveStep(path, parts, message), PK_ERROR_no_errors) << c.name << ": " << message;
    ASSERT_EQ(static_cast<int>(parts.size()), c.bodies) << c.name;
    EXPECT_EQ(FacesOf(s, parts[0]), 6) << c.name;
    EXPECT_EQ(s.Get<store::Body>(parts[0])->edges.size(), 12u) << c.name;
    for (PK_PART_t p : parts) store::DeletePart(s, p);
  }
}

// A CAD system's presentation entity with a parameter of the wrong type (a curve set of an
// annotation naming a product) was refused as damaged; the box reads on both roads, the fault a
// warning. The same fault in an entity of the shape still refuses the file.
TEST(StepBoundsReads, FaultsOutsideTheShapeAreWarnings) {
  store::Session& s = Session();
  const std::string path = WriteScratch(
      "presentation_fault.stp",
      BoxText(Extra("#100000=GEOMETRIC_CURVE_SET('',(#3));\n#100001=DRAUGHTING_MODEL('',(#100000),#10);\n")));
  for (const char* direct : {"1", "0"}) {
    setenv("KIVU_STEP_DIRECT", direct, 1);
    std::vector<PK_PART_t> parts;
    std::string message;
    ASSERT_EQ(xt::ReceiveStep(path, parts, message), PK_ERROR_no_errors) << message;
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(FacesOf(s, parts[0]), 6);
    if (std::string(direct) == "0") {
      EXPECT_NE(message.find("warning: entity #100000: Parameter n0.1 (elements) : Entity has illegal type"),
                std::string::npos)
          << message;
    }
    for (PK_PART_t p : parts) store::DeletePart(s, p);
  }
  // A vertex on a product: a fault of the shape's own entity.
  std::string text = BoxText({});
  const std::string vertex = "VERTEX_POINT('',#";
  const size_t at = text.find(vertex) + vertex.size() - 1;
  text.replace(at, text.find(')', at) - at, "#3");
  setenv("KIVU_STEP_DIRECT", "0", 1);
  std::vector<PK_PART_t> parts;
  std::string message;
  EXPECT_EQ(xt::ReceiveStep(WriteScratch("shape_fault.stp", text), parts, message), PK_ERROR_bad_file_format);
  EXPECT_NE(message.find("is damaged: entity #"), std::string::npos) << message;
  unsetenv("KIVU_STEP_DIRECT");
}

// ---- Messages ----------------------------------------------------------------------------------------

// Control bytes, C1 controls and bytes that are not UTF-8 are escaped; UTF-8 text stays; lines are cut.
TEST(StepMessages, ShowOnlyPrintableText) {
  EXPECT_EQ(xt::PrintableMessage("a\x1b[2Jb\tc\x7f"), "a\\x1B[2Jb\\x09c\\x7F");
  EXPECT_EQ(xt::PrintableMessage("caf\xc3\xa9 \xc2\x9b \xff"), "caf\xc3\xa9 \\xC2\\x9B \\xFF");
  EXPECT_EQ(xt::PrintableMessage("one\ntwo"), "one\ntwo");
  const std::string cut = xt::PrintableMessage(std::string(1000, 'x'));
  EXPECT_EQ(cut, std::string(400, 'x') + "...");
  // Through a read: a file name holding an escape sequence.
  Session();
  std::vector<PK_PART_t> parts;
  std::string message;
  EXPECT_EQ(xt::ReceiveStep(bridgetest::Scratch("no\x1b]0;such\x07.stp"), parts, message), PK_ERROR_file_open_failed);
  EXPECT_EQ(message.find('\x1b'), std::string::npos) << message;
  EXPECT_NE(message.find("no\\x1B]0;such\\x07.stp"), std::string::npos) << message;
}

}  // namespace
}  // namespace kivu::pk
