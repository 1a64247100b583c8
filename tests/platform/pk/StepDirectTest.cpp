// The direct STEP road (shapes straight from the parsed file) gives the store bodies that OCCT's reader
// and transfer give without their healing: the sample parts and small parts written here (a block
// with a hole, a cone and a torus, B-surfaces, an inch file, an assembly of two placed instances) read
// both ways into the same faces, loops, edges, vertices, geometry types, areas and names; files it
// does not translate go OCCT's road unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <BRep_Builder.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <gp_Circ.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BinTools.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <STEPControl_Writer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS_Compound.hxx>

#include "BridgeTestSupport.h"
#include "pk/api/pk_ops.h"
#include "pk/bridge/NameAttDef.h"
#include "pk/geometry/Point.h"
#include "pk/ops/Budget.h"
#include "pk/ops/OcctReference.h"
#include "pk/store/PartOps.h"
#include "pk/xt/StepDirect.h"
#include "pk/xt/StepImport.h"
#include "pk/xt/StepModel.h"

namespace kivu::pk {
namespace {

using store::Tag;

namespace stepdirect {

// Sets an environment variable for the life of the object.
class EnvSetting {
 public:
  EnvSetting(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~EnvSetting() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }
  EnvSetting(const EnvSetting&) = delete;
  EnvSetting& operator=(const EnvSetting&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether the direct road translates the file (and why not).
bool DirectHandles(const std::string& path, std::string& why, bool metres = true) {
  xt::step::StepModel model;
  if (!model.Parse(FileText(path), why)) return false;
  ops::OperationBudget budget("test");
  xt::StepDirectShape shape;
  return xt::StepShapeFromModel(model, metres ? 1.0 : 0.001, budget, shape, why);
}

double FaceArea(Tag face) {
  PK_TOPOL_eval_mass_props_o_t o;
  PK_TOPOL_eval_mass_props_o_m(o);
  double amount = 0;
  PK_TOPOL_t t = face;
  if (PK_TOPOL_eval_mass_props(1, &t, 0.99, &o, &amount, nullptr, nullptr, nullptr, nullptr) != PK_ERROR_no_errors)
    return -1;
  return amount;
}

struct FaceDigest {
  int surface = 0;
  bool positive = true;
  std::string name;
  double area = 0;
  std::vector<std::vector<int>> loops;         // per loop: curve class of each fin's edge (0: none)
  std::vector<std::vector<geom::Vec3>> starts;  // per loop: start vertex of each fin
};
struct BodyDigest {
  int type = 0;
  std::size_t faces = 0, edges = 0, vertices = 0;
  std::vector<double> tolerances;  // of the edges, then of the vertices, in body order
  std::vector<geom::Vec3> points;  // of the vertices, in body order
  std::vector<FaceDigest> face;
};

BodyDigest Digest(Tag body, bool areas) {
  store::Session& s = bridgetest::Session();
  const Tag nameDef = bridge::NameAttDef(s);
  const store::Body* b = s.Get<store::Body>(body);
  BodyDigest d;
  d.type = static_cast<int>(b->body_type);
  d.faces = b->faces.size();
  d.edges = b->edges.size();
  d.vertices = b->vertices.size();
  for (Tag e : b->edges) d.tolerances.push_back(s.Get<store::Edge>(e)->tolerance);
  for (Tag v : b->vertices) {
    const store::Vertex* vx = s.Get<store::Vertex>(v);
    d.tolerances.push_back(vx->tolerance);
    d.points.push_back(s.Get<store::PointEnt>(vx->point)->geom->Pvec());
  }
  for (Tag f : b->faces) {
    const store::Face* face = s.Get<store::Face>(f);
    FaceDigest fd;
    if (const auto* surf = std::get_if<store::SurfaceEnt>(s.Find(face->surface))) fd.surface = surf->cls;
    fd.positive = face->positive;
    for (Tag a : store::HeaderOf(*s.Find(f)).attribs)
      if (const store::Attrib* at = s.Get<store::Attrib>(a); at && at->attdef == nameDef) fd.name = at->fields.at(0).chars;
    if (areas) fd.area = FaceArea(f);
    for (Tag l : face->loops) {
      std::vector<int> curves;
      std::vector<geom::Vec3> starts;
      for (Tag fin : store::LoopFins(s, l)) {
        const store::Fin* fi = s.Get<store::Fin>(fin);
        const store::Edge* e = fi->edge ? s.Get<store::Edge>(fi->edge) : nullptr;
        int cls = 0;
        if (e && e->curve)
          if (const auto* c = std::get_if<store::CurveEnt>(s.Find(e->curve))) cls = c->cls;
        curves.push_back(cls);
        const Tag v = e ? (fi->positive ? e->start : e->end) : fi->vertex;
        if (const store::Vertex* vx = v ? s.Get<store::Vertex>(v) : nullptr)
          starts.push_back(s.Get<store::PointEnt>(vx->point)->geom->Pvec());
      }
      fd.loops.push_back(curves);
      fd.starts.push_back(starts);
    }
    d.face.push_back(std::move(fd));
  }
  return d;
}

// The bodies of a file read by one road (direct, or OCCT's), healed or not; the parts are deleted
// again. False when the read fails (the message in `why`).
bool ReadBodies(const std::string& path, bool direct, bool areas, std::vector<BodyDigest>& out, std::string& why,
                const xt::StepReceiveOptions& options = {}, bool healed = false) {
  EnvSetting road("KIVU_STEP_DIRECT", direct ? "1" : "0");
  EnvSetting healing("KIVU_STEP_HEALING", healed ? "1" : "0");
  store::Session& s = bridgetest::Session();
  std::vector<PK_PART_t> parts;
  if (xt::ReceiveStep(path, parts, why, options) != PK_ERROR_no_errors) return false;
  for (PK_PART_t p : parts) out.push_back(Digest(p, areas));
  for (PK_PART_t p : parts) store::DeletePart(s, p);
  return true;
}

bool Near(const geom::Vec3& a, const geom::Vec3& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

// The first difference between two readings, or "".
std::string Difference(const std::vector<BodyDigest>& a, const std::vector<BodyDigest>& b) {
  if (a.size() != b.size()) return "bodies " + std::to_string(a.size()) + " vs " + std::to_string(b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    const BodyDigest &x = a[i], &y = b[i];
    std::ostringstream why;
    why << "body " << i << ": ";
    if (x.type != y.type) return why.str() + "type";
    if (x.faces != y.faces || x.edges != y.edges || x.vertices != y.vertices) {
      why << "faces/edges/vertices " << x.faces << "/" << x.edges << "/" << x.vertices << " vs " << y.faces << "/"
          << y.edges << "/" << y.vertices;
      return why.str();
    }
    for (std::size_t k = 0; k < x.tolerances.size(); ++k)
      if (std::fabs(x.tolerances[k] - y.tolerances[k]) > 1e-12 + 1e-9 * y.tolerances[k]) {
        why << "tolerance " << k << ": " << x.tolerances[k] << " vs " << y.tolerances[k];
        return why.str();
      }
    for (std::size_t k = 0; k < x.points.size(); ++k)
      if (!Near(x.points[k], y.points[k], 1e-12)) return why.str() + "vertex " + std::to_string(k) + " position";
    for (std::size_t f = 0; f < x.face.size(); ++f) {
      const FaceDigest &p = x.face[f], &q = y.face[f];
      why.str("");
      why << "body " << i << ": face " << f << ": ";
      if (p.surface != q.surface) return why.str() + "surface class " + std::to_string(p.surface) + " vs " + std::to_string(q.surface);
      if (p.positive != q.positive) return why.str() + "sense";
      if (p.name != q.name) return why.str() + "name '" + p.name + "' vs '" + q.name + "'";
      if (p.loops != q.loops) {
        why << "loops or their curve classes:";
        for (const auto* side : {&p.loops, &q.loops}) {
          why << " [";
          for (const auto& l : *side) {
            why << "(";
            for (int c : l) why << c << " ";
            why << ")";
          }
          why << "]";
        }
        return why.str();
      }
      if (std::fabs(p.area - q.area) > 1e-6 * std::max(1e-12, std::fabs(q.area)))
        return why.str() + "area " + std::to_string(p.area) + " vs " + std::to_string(q.area);
      for (std::size_t l = 0; l < p.starts.size(); ++l) {
        if (p.starts[l].size() != q.starts[l].size()) return why.str() + "loop vertices";
        for (std::size_t k = 0; k < p.starts[l].size(); ++k)
          if (!Near(p.starts[l][k], q.starts[l][k], 1e-12)) return why.str() + "vertex position";
      }
    }
  }
  return "";
}

// ---- Parts made here ------------------------------------------------------------------------------

// The text of a millimetre file with its length unit made the inch (defined over the millimetre, as
// CAD systems write it): the same numbers now mean inches.
std::string InInches(const std::string& text) {
  const std::regex mm(R"(\(\s*LENGTH_UNIT\s*\(\s*\)\s*NAMED_UNIT\s*\(\s*\*\s*\)\s*SI_UNIT\s*\(\s*\.MILLI\.\s*,\s*\.METRE\.\s*\)\s*\))");
  std::string out = std::regex_replace(text, mm, "(CONVERSION_BASED_UNIT('INCH',#900001) LENGTH_UNIT() NAMED_UNIT(#900002))");
  EXPECT_NE(out, text) << "no millimetre unit";
  const std::size_t end = out.rfind("ENDSEC;");
  out.insert(end,
             "#900001=LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(25.4),#900003);\n"
             "#900002=DIMENSIONAL_EXPONENTS(1.,0.,0.,0.,0.,0.,0.);\n"
             "#900003=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n");
  return out;
}

// Writes `shape` as STEP, in millimetres or in inches, its edges without p-curves (as most CAD systems
// write them) or with them (as OCCT writes them by default).
std::string WritePart(const std::string& name, const TopoDS_Shape& shape, bool inches = false,
                      bool assembly = false, bool pcurves = false) {
  const std::string path = bridgetest::Scratch(name);
  // The writer reports its statistics on the default messenger; the test output stays quiet.
  const Handle(Message_Messenger)& messenger = Message::DefaultMessenger();
  const Message_SequenceOfPrinters printers = messenger->Printers();
  messenger->ChangePrinters().Clear();
  STEPControl_Writer writer;  // sets up the writer's parameters first
  const int old_pcurves = Interface_Static::IVal("write.surfacecurve.mode");
  const int asm_mode = Interface_Static::IVal("write.step.assembly");
  Interface_Static::SetIVal("write.surfacecurve.mode", pcurves ? 1 : 0);
  Interface_Static::SetIVal("write.step.assembly", assembly ? 1 : 0);
  const bool ok = writer.Transfer(shape, STEPControl_AsIs) == IFSelect_RetDone && writer.Write(path.c_str()) == IFSelect_RetDone;
  Interface_Static::SetIVal("write.surfacecurve.mode", old_pcurves);
  Interface_Static::SetIVal("write.step.assembly", asm_mode);
  messenger->ChangePrinters() = printers;
  EXPECT_TRUE(ok) << name;
  if (inches) {
    const std::string text = InInches(FileText(path));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }
  return path;
}

TopoDS_Shape BlockWithHole() {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(40, 30, 20).Shape();
  const TopoDS_Shape pin = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(15, 12, -5), gp_Dir(0, 0, 1)), 4, 30).Shape();
  return BRepAlgoAPI_Cut(box, pin).Shape();
}

TopoDS_Shape ConeAndTorus() {
  TopoDS_Compound c;
  BRep_Builder b;
  b.MakeCompound(c);
  b.Add(c, BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 6, 2, 10).Shape());
  b.Add(c, BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(30, 0, 0), gp_Dir(0, 1, 0)), 8, 2).Shape());
  return c;
}

TopoDS_Shape TwoPlacedBlocks() {
  const TopoDS_Shape block = BlockWithHole();
  TopoDS_Compound c;
  BRep_Builder b;
  b.MakeCompound(c);
  gp_Trsf t1, t2;
  t1.SetTranslation(gp_Vec(100, 0, 0));
  t2.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), M_PI / 3);
  t2.SetTranslationPart(gp_Vec(0, 80, 10));
  b.Add(c, block.Moved(TopLoc_Location(t1)));
  b.Add(c, block.Moved(TopLoc_Location(t2)));
  return c;
}

// The block with a hole and, apart from it, an open wire of a line and two quarter circles (a file's
// construction curves); as B-surfaces, the arcs are written as trimmed rational B-curves.
TopoDS_Shape BlockAndArcs() {
  BRepBuilderAPI_MakeWire wire;
  wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, -10, 0), gp_Pnt(20, -10, 0)).Edge());
  const gp_Circ first(gp_Ax2(gp_Pnt(20, -20, 0), gp_Dir(0, 0, 1)), 10);
  wire.Add(BRepBuilderAPI_MakeEdge(first, M_PI / 2, 0).Edge());
  const gp_Circ second(gp_Ax2(gp_Pnt(40, -20, 0), gp_Dir(0, 0, 1)), 10);
  wire.Add(BRepBuilderAPI_MakeEdge(second, M_PI, 1.5 * M_PI).Edge());
  TopoDS_Compound c;
  BRep_Builder b;
  b.MakeCompound(c);
  b.Add(c, BlockWithHole());
  b.Add(c, wire.Wire());
  return c;
}

struct MadePart {
  const char* name;
  TopoDS_Shape (*make)();
  bool nurbs;
  bool inches;
  bool assembly;
  bool metres;
  bool pcurves = false;
};

void PrintTo(const MadePart& m, std::ostream* os) { *os << m.name; }

class StepDirectMadeParts : public ::testing::TestWithParam<MadePart> {};

TEST_P(StepDirectMadeParts, ReadAlikeBothWays) {
  const MadePart& m = GetParam();
  TopoDS_Shape shape = m.make();
  if (m.nurbs) shape = BRepBuilderAPI_NurbsConvert(shape, true).Shape();
  const std::string path = WritePart(std::string(m.name) + ".step", shape, m.inches, m.assembly, m.pcurves);
  std::string why;
  ASSERT_TRUE(DirectHandles(path, why, m.metres)) << path << ": " << why;
  xt::StepReceiveOptions o;
  o.metres = m.metres;
  std::vector<BodyDigest> direct, occt;
  ASSERT_TRUE(ReadBodies(path, true, true, direct, why, o)) << why;
  ASSERT_TRUE(ReadBodies(path, false, true, occt, why, o)) << why;
  ASSERT_FALSE(direct.empty());
  EXPECT_EQ(Difference(direct, occt), "");
  // Healed as OCCT's transfer heals, the two roads give the same bodies too.
  std::vector<BodyDigest> directHealed, occtHealed;
  ASSERT_TRUE(ReadBodies(path, true, true, directHealed, why, o, true)) << why;
  ASSERT_TRUE(ReadBodies(path, false, true, occtHealed, why, o, true)) << why;
  EXPECT_EQ(Difference(directHealed, occtHealed), "");
}

INSTANTIATE_TEST_SUITE_P(
    Parts, StepDirectMadeParts,
    ::testing::Values(MadePart{"block_hole", BlockWithHole, false, false, false, true},
                      MadePart{"block_hole_mm", BlockWithHole, false, false, false, false},
                      MadePart{"cone_torus", ConeAndTorus, false, false, false, true},
                      MadePart{"block_hole_bsurface", BlockWithHole, true, false, false, true},
                      MadePart{"cone_torus_bsurface", ConeAndTorus, true, false, false, true},
                      MadePart{"block_hole_inch", BlockWithHole, false, true, false, true},
                      MadePart{"block_hole_inch_mm", BlockWithHole, false, true, false, false},
                      MadePart{"two_blocks", TwoPlacedBlocks, false, false, true, true},
                      MadePart{"block_hole_pcurves", BlockWithHole, false, false, false, true, true},
                      MadePart{"cone_torus_pcurves", ConeAndTorus, false, false, false, true, true},
                      MadePart{"cone_torus_bsurface_pcurves", ConeAndTorus, true, false, false, true, true},
                      MadePart{"two_blocks_pcurves", TwoPlacedBlocks, false, false, true, true, true},
                      MadePart{"block_arcs", BlockAndArcs, false, false, false, true},
                      MadePart{"block_arcs_bsurface", BlockAndArcs, true, false, false, true}),
    [](const ::testing::TestParamInfo<MadePart>& info) { return std::string(info.param.name); });

// ---- Graphs the direct road leaves to OCCT -----------------------------------------------------------

// A change of a written part's text: the first match of `pattern` replaced by `replacement` (with
// $1... for its groups, and $ID for the id of the instance it is in).
struct Damage {
  const char* name;
  const char* pattern;
  const char* replacement;
};

std::string Damaged(const std::string& text, const Damage& d) {
  const std::regex re(d.pattern);
  std::smatch m;
  if (!std::regex_search(text, m, re)) return "";
  std::string with = m.format(d.replacement);
  const std::size_t start = text.rfind('#', static_cast<std::size_t>(m.position(0)));
  std::size_t end = start + 1;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
  const std::string id = text.substr(start, end - start);
  for (std::size_t at; (at = with.find("$ID")) != std::string::npos;) with.replace(at, 3, id);
  return text.substr(0, static_cast<std::size_t>(m.position(0))) + with +
         text.substr(static_cast<std::size_t>(m.position(0) + m.length(0)));
}

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class StepDirectDamage : public ::testing::TestWithParam<Damage> {};

// Graphs that parse but that the translator does not take (entities of the wrong type where a curve,
// point or vertex belongs, curves and units that name themselves, B-curves whose knots do not fit)
// are answered "not handled", and the file then reads exactly as OCCT's road reads it.
TEST_P(StepDirectDamage, GoesOcctsRoad) {
  const Damage& d = GetParam();
  const std::string clean = WritePart(std::string("damage_") + d.name + ".step",
                                      BRepBuilderAPI_NurbsConvert(BlockWithHole(), true).Shape(), true);
  const std::string text = Damaged(FileText(clean), d);
  ASSERT_FALSE(text.empty()) << "no match for " << d.pattern;
  const std::string path = bridgetest::Scratch(std::string("damaged_") + d.name + ".step");
  std::ofstream(path, std::ios::binary) << text;
  std::string why;
  xt::step::StepModel model;
  ASSERT_TRUE(model.Parse(text, why)) << why;
  EXPECT_FALSE(DirectHandles(path, why));
  EXPECT_FALSE(why.empty());
  std::vector<BodyDigest> direct, occt;
  std::string why_direct, why_occt;
  const bool a = ReadBodies(path, true, false, direct, why_direct);
  const bool b = ReadBodies(path, false, false, occt, why_occt);
  ASSERT_EQ(a, b) << why_direct << " / " << why_occt;
  EXPECT_EQ(Difference(direct, occt), "");
}

INSTANTIATE_TEST_SUITE_P(
    Graphs, StepDirectDamage,
    ::testing::Values(
        // An edge whose curve is the edge itself.
        Damage{"edge_curve_self", R"((EDGE_CURVE\s*\(\s*'[^']*'\s*,\s*#\d+\s*,\s*#\d+\s*,\s*)#\d+)", "$1$ID"},
        // A vertex whose point is a direction.
        Damage{"vertex_direction", R"((VERTEX_POINT\s*\(\s*'[^']*'\s*,\s*)#\d+)", "$1#900002"},
        // A conversion-based unit defined over itself.
        Damage{"unit_self", R"(LENGTH_MEASURE_WITH_UNIT\(LENGTH_MEASURE\(25\.4\),#900003\))",
               "LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(25.4),$ID)"},
        // A B-curve with one multiplicity too many.
        Damage{"bcurve_knots", R"((B_SPLINE_CURVE_WITH_KNOTS\s*\([^;]*?\.\w+\.\s*,\s*\.\w\.\s*,\s*\.\w\.\s*,\s*\()(\d+))",
               "$1$2,1"},
        // A face bound whose loop is a vertex point.
        Damage{"bound_vertex", R"((FACE_(?:OUTER_)?BOUND\s*\(\s*'[^']*'\s*,\s*)#\d+)", "$1#900002"}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// A change of a written part's text: the last `from` made `to`.
struct LateChange {
  const char* name;
  const char* from;
  const char* to;
};

void PrintTo(const LateChange& c, std::ostream* os) { *os << c.name; }

class StepDirectEarlyRefusal : public ::testing::TestWithParam<LateChange> {};

// A file holding an entity the reader does not translate, in the second of two solids, is refused
// before anything of it is made: the shape processing never runs, not even on the first solid.
TEST_P(StepDirectEarlyRefusal, ProcessesNothing) {
  const LateChange& c = GetParam();
  std::string text = FileText(WritePart(std::string("early_") + c.name + ".step", ConeAndTorus()));
  const std::size_t at = text.rfind(c.from);
  ASSERT_NE(at, std::string::npos) << c.from;
  text.replace(at, std::string(c.from).size(), c.to);
  xt::step::StepModel model;
  std::string why;
  ASSERT_TRUE(model.Parse(text, why)) << why;
  int processed = 0;
  const xt::StepShapeProcessing processing = [&](const TopoDS_Shape& shape, double, double,
                                                 Handle(Standard_Transient)&, const std::vector<TopoDS_Shape>&) {
    ++processed;
    return shape;
  };
  ops::OperationBudget budget("test");
  xt::StepDirectShape shape;
  EXPECT_FALSE(xt::StepShapeFromModel(model, 0.001, budget, shape, why, &processing));
  EXPECT_EQ(processed, 0);
  EXPECT_NE(why.find(std::string(c.to).substr(0, std::string(c.to).size() - 1)), std::string::npos) << why;
}

INSTANTIATE_TEST_SUITE_P(
    Entities, StepDirectEarlyRefusal,
    ::testing::Values(LateChange{"surface", "TOROIDAL_SURFACE(", "DEGENERATE_TOROIDAL_SURFACE("},
                      LateChange{"edge_curve", "CIRCLE(", "OFFSET_CURVE_3D("},
                      LateChange{"face", "ADVANCED_FACE(", "ORIENTED_FACE("},
                      LateChange{"loop", "EDGE_LOOP(", "POLY_LOOP("},
                      LateChange{"edge", "EDGE_CURVE(", "SUBEDGE("}),
    [](const ::testing::TestParamInfo<LateChange>& info) { return std::string(info.param.name); });

// ---- Composite curves ------------------------------------------------------------------------------

// Curves and composite curve segments (in millimetres and radians) for the composite curves below: a
// line from the origin to (10,0,0), a quarter circle on to (15,5,0), a line on to (15,13,0), a
// B-curve on to (5,20,0); the third also as a line running back, used against its sense.
constexpr const char* kCompositePieces = R"(#900001=CARTESIAN_POINT('',(0.,0.,0.));
#900002=DIRECTION('',(1.,0.,0.));
#900003=DIRECTION('',(0.,0.,1.));
#900004=VECTOR('',#900002,1.);
#900005=LINE('',#900001,#900004);
#900006=TRIMMED_CURVE('',#900005,(PARAMETER_VALUE(0.)),(PARAMETER_VALUE(10.)),.T.,.PARAMETER.);
#900007=CARTESIAN_POINT('',(10.,5.,0.));
#900008=AXIS2_PLACEMENT_3D('',#900007,#900003,#900002);
#900009=CIRCLE('',#900008,5.);
#900010=TRIMMED_CURVE('',#900009,(PARAMETER_VALUE(4.71238898038469)),(PARAMETER_VALUE(6.28318530717959)),.T.,.PARAMETER.);
#900011=CARTESIAN_POINT('',(15.,5.,0.));
#900012=DIRECTION('',(0.,1.,0.));
#900013=VECTOR('',#900012,1.);
#900014=LINE('',#900011,#900013);
#900015=TRIMMED_CURVE('',#900014,(PARAMETER_VALUE(0.)),(PARAMETER_VALUE(8.)),.T.,.PARAMETER.);
#900016=CARTESIAN_POINT('',(15.,13.,0.));
#900017=CARTESIAN_POINT('',(15.,20.,0.));
#900018=CARTESIAN_POINT('',(5.,20.,0.));
#900019=B_SPLINE_CURVE_WITH_KNOTS('',2,(#900016,#900017,#900018),.UNSPECIFIED.,.F.,.F.,(3,3),(0.,1.),.UNSPECIFIED.);
#900020=COMPOSITE_CURVE_SEGMENT(.CONTINUOUS.,.T.,#900006);
#900021=COMPOSITE_CURVE_SEGMENT(.CONTINUOUS.,.T.,#900010);
#900022=COMPOSITE_CURVE_SEGMENT(.CONTINUOUS.,.T.,#900015);
#900023=COMPOSITE_CURVE_SEGMENT(.CONTINUOUS.,.T.,#900019);
#900025=DIRECTION('',(0.,-1.,0.));
#900026=VECTOR('',#900025,1.);
#900027=LINE('',#900016,#900026);
#900028=TRIMMED_CURVE('',#900027,(PARAMETER_VALUE(0.)),(PARAMETER_VALUE(8.)),.T.,.PARAMETER.);
#900029=COMPOSITE_CURVE_SEGMENT(.CONTINUOUS.,.F.,#900028);
)";

struct CompositeCase {
  const char* name;
  const char* curves;  // entities from #900100 on; #900100 is the curve the geometric set holds
};

void PrintTo(const CompositeCase& c, std::ostream* os) { *os << c.name; }

class StepDirectComposite : public ::testing::TestWithParam<CompositeCase> {};

// A geometric set beside the solid holds a composite curve: both roads make the same wire of it (its
// edges in order, reversed where a segment runs against its curve, joined at their ends).
TEST_P(StepDirectComposite, ReadsAlikeBothWays) {
  const CompositeCase& c = GetParam();
  const std::string clean = WritePart(std::string("composite_") + c.name + ".step", BlockWithHole());
  std::string text = FileText(clean);
  const std::regex rep(R"((ADVANCED_BREP_SHAPE_REPRESENTATION\s*\(\s*'[^']*'\s*,\s*\())");
  std::string with = std::regex_replace(text, rep, "$1#900200,", std::regex_constants::format_first_only);
  ASSERT_NE(with, text) << "no solid representation";
  with.insert(with.rfind("ENDSEC;"),
              std::string(kCompositePieces) + c.curves + "\n#900200=GEOMETRIC_SET('',(#900100,#900006));\n");
  const std::string path = bridgetest::Scratch(std::string("composite_") + c.name + "_set.step");
  std::ofstream(path, std::ios::binary) << with;
  std::string why;
  ASSERT_TRUE(DirectHandles(path, why, false)) << why;
  xt::StepReceiveOptions o;
  o.metres = false;
  for (const bool healed : {false, true}) {
    SCOPED_TRACE(healed ? "healed" : "not healed");
    std::vector<BodyDigest> direct, occt;
    ASSERT_TRUE(ReadBodies(path, true, true, direct, why, o, healed)) << why;
    ASSERT_TRUE(ReadBodies(path, false, true, occt, why, o, healed)) << why;
    // The solid, and a wire body or two besides.
    ASSERT_GE(occt.size(), 2u);
    EXPECT_EQ(Difference(direct, occt), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Curves, StepDirectComposite,
    ::testing::Values(
        CompositeCase{"chain", "#900100=COMPOSITE_CURVE('',(#900020,#900021,#900022,#900023),.F.);"},
        CompositeCase{"against_sense", "#900100=COMPOSITE_CURVE('',(#900020,#900021,#900029,#900023),.F.);"},
        CompositeCase{"disordered", "#900100=COMPOSITE_CURVE('',(#900022,#900020,#900023,#900021),.F.);"},
        CompositeCase{"last_discontinuous",
                      "#900101=COMPOSITE_CURVE_SEGMENT(.DISCONTINUOUS.,.T.,#900019);\n"
                      "#900100=COMPOSITE_CURVE('',(#900020,#900021,#900022,#900101),.F.);"},
        CompositeCase{"whole_circle",
                      "#900101=COMPOSITE_CURVE_SEGMENT(.CONTINUOUS.,.T.,#900009);\n"
                      "#900100=COMPOSITE_CURVE('',(#900101),.F.);"},
        // A segment that is a composite curve itself, taken in its sense and against it.
        CompositeCase{"nested",
                      "#900101=COMPOSITE_CURVE('',(#900020,#900021),.F.);\n"
                      "#900102=COMPOSITE_CURVE_SEGMENT(.CONTINUOUS.,.T.,#900101);\n"
                      "#900103=COMPOSITE_CURVE_SEGMENT(.CONTINUOUS.,.T.,#900028);\n"
                      "#900104=COMPOSITE_CURVE('',(#900103),.F.);\n"
                      "#900105=COMPOSITE_CURVE_SEGMENT(.CONTINUOUS.,.F.,#900104);\n"
                      "#900100=COMPOSITE_CURVE('',(#900102,#900105,#900023),.F.);"}),
    [](const ::testing::TestParamInfo<CompositeCase>& info) { return std::string(info.param.name); });

// ---- Sample parts ---------------------------------------------------------------------------------

std::vector<std::string> SampleParts() {
  std::vector<std::string> files;
  const std::string root = KIVU_DATA_DIR;
  for (const char* folder : {"/step-real", "/step"}) {
    std::vector<std::string> here;
    for (const auto& e : std::filesystem::directory_iterator(root + folder)) {
      const std::string ext = e.path().extension().string();
      if (ext == ".stp" || ext == ".step" || ext == ".STEP") here.push_back(e.path().string());
    }
    std::sort(here.begin(), here.end());
    files.insert(files.end(), here.begin(), here.end());
  }
  std::vector<std::string> mfcad;
  for (const auto& e : std::filesystem::directory_iterator(root + "/mfcad"))
    if (e.path().extension() == ".step") mfcad.push_back(e.path().string());
  std::sort(mfcad.begin(), mfcad.end());
  mfcad.resize(std::min<std::size_t>(mfcad.size(), 10));
  files.insert(files.end(), mfcad.begin(), mfcad.end());
  return files;
}

// Every sample part reads into the same bodies both ways, without healing and healed.
TEST(StepDirect, SamplePartsReadAlikeBothWays) {
  const std::vector<std::string> files = SampleParts();
  ASSERT_GE(files.size(), 30u);
  int handled = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    std::string why;
    const bool direct_handles = DirectHandles(path, why);
    if (direct_handles) ++handled;
    RecordProperty(std::filesystem::path(path).filename().string(), direct_handles ? "direct" : why);
    std::vector<BodyDigest> direct, occt;
    std::string why_direct, why_occt;
    const bool a = ReadBodies(path, true, true, direct, why_direct);
    const bool b = ReadBodies(path, false, true, occt, why_occt);
    ASSERT_EQ(a, b) << why_direct << " / " << why_occt;
    EXPECT_EQ(Difference(direct, occt), "");
    std::vector<BodyDigest> directHealed, occtHealed;
    ASSERT_EQ(ReadBodies(path, true, true, directHealed, why_direct, {}, true),
              ReadBodies(path, false, true, occtHealed, why_occt, {}, true))
        << why_direct << " / " << why_occt;
    EXPECT_EQ(Difference(directHealed, occtHealed), "") << "healed";
  }
  RecordProperty("handled", handled);
}

// ---- Checks of p-curves on B-surfaces run ahead on helper threads ---------------------------------

// The bytes of OCCT's binary form of a shape: its topology in order, every vertex and edge tolerance and
// flag, every curve representation of every edge in order, and all geometry to the bit.
std::string ShapeBytes(const TopoDS_Shape& shape) {
  std::ostringstream out(std::ios::binary);
  BinTools::Write(shape, out);
  return out.str();
}

// Reads `path` with the checks of p-curves on `threads` threads; the bytes of the shape, and how many
// checks were run ahead.
std::string ReadOnThreads(const std::string& path, int threads, std::size_t& prepared) {
  const int before = xt::SetStepCheckThreads(threads);
  xt::step::StepModel model;
  std::string why;
  EXPECT_TRUE(model.Parse(FileText(path), why)) << why;
  ops::OperationBudget budget("test");
  xt::StepDirectShape shape;
  const bool read = xt::StepShapeFromModel(model, 1.0, budget, shape, why);
  xt::SetStepCheckThreads(before);
  EXPECT_TRUE(read) << why;
  prepared = shape.preparedChecks;
  return read ? ShapeBytes(shape.shape) : std::string();
}

// A block with a hole and a boss and, apart from it, a cone and a torus (seams, a pole, p-curves that
// run round their surfaces): every face a B-surface.
TopoDS_Shape BossBlockConeTorus() {
  const TopoDS_Shape block = BlockWithHole();
  const TopoDS_Shape boss = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(30, 20, 19), gp_Dir(0, 0, 1)), 5, 8).Shape();
  TopoDS_Compound c;
  BRep_Builder b;
  b.MakeCompound(c);
  b.Add(c, BRepAlgoAPI_Fuse(block, boss).Shape());
  b.Add(c, ConeAndTorus().Moved(TopLoc_Location(gp_Trsf())));
  return BRepBuilderAPI_NurbsConvert(c, true).Shape();
}

// B-surface parts whose files carry p-curves (OCCT's writer's) and whose files carry none: read with the
// checks run ahead on helper threads, the shapes are those read on one thread, to the bit; the checks
// ahead are taken where the p-curves are checked.
TEST(StepDirect, ChecksOnHelperThreadsReadTheSameShapes) {
  const TopoDS_Shape shape = BossBlockConeTorus();
  struct Case {
    const char* name;
    bool pcurves;
  };
  for (const Case& c : {Case{"threads_pcurves.step", true}, Case{"threads_bare.step", false}}) {
    SCOPED_TRACE(c.name);
    const std::string path = WritePart(c.name, shape, false, false, c.pcurves);
    std::size_t serialPrepared = 0, parallelPrepared = 0;
    const std::string serial = ReadOnThreads(path, 1, serialPrepared);
    ASSERT_FALSE(serial.empty());
    EXPECT_EQ(serialPrepared, 0u);
    for (int round = 0; round < 3; ++round) {
      const std::string parallel = ReadOnThreads(path, 4, parallelPrepared);
      EXPECT_TRUE(parallel == serial) << "round " << round;
    }
    if (c.pcurves) {
      EXPECT_GT(parallelPrepared, 0u);
    }
  }
}

// Real parts read into the same shape on one thread and on four, as they are and as all-B-surface
// copies (OCCT's NURBS conversion, p-curves written). On the copies every check is measured ahead, on
// the helper threads: those of the first two need a projection at every check; the p-curves of
// ctc_01's copy fit almost everywhere, and its few projections run ahead with the measures. The
// hinge's own file has a few faces on B-surfaces among many on planes and cylinders: its rehearsal
// measures its checks itself, and starts the projections they call for (none: its p-curves fit).
TEST(StepDirect, RealPartsReadTheSameOnHelperThreads) {
  const std::string root = std::string(KIVU_DATA_DIR) + "/step-real/";
  for (const char* name : {"nist_ftc_11_asme1_rb.stp", "odri-body_structure_top_master_board.STEP",
                           "nist_ctc_01_asme1_rd.stp", "framework-13_5_hinge_R_assy.stp"}) {
    SCOPED_TRACE(name);
    const std::string copy = bridgetest::Scratch(std::string("nurbs_") + name);
    std::string message;
    ASSERT_TRUE(ops::WriteNurbsStepCopy(root + name, copy, message)) << message;
    for (const std::string& path : {root + name, copy}) {
      std::size_t one = 0, four = 0;
      const std::string serial = ReadOnThreads(path, 1, one);
      EXPECT_FALSE(serial.empty());
      EXPECT_TRUE(ReadOnThreads(path, 4, four) == serial) << path;
      EXPECT_EQ(one, 0u);
      if (path == copy) {
        EXPECT_GT(four, 10u);
      }
    }
  }
}

}  // namespace stepdirect
}  // namespace
}  // namespace kivu::pk
