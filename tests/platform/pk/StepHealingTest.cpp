// The healing of STEP reads: small solids made with OCCT and written to STEP with the faults CAD
// exports carry (a face whose wire runs the wrong way, a face turned against its shell, vertices off
// their edges, edges crossing near a corner, B-surface edges written without p-curves) read into sound
// bodies; and the transfer with the plane p-curves stored while it heals gives, on those solids and
// on the real exports, the very shape OCCT's default transfer gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Surface.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <STEPControl_Controller.hxx>
#include <STEPControl_Reader.hxx>
#include <STEPControl_Writer.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <XSAlgo.hxx>
#include <XSAlgo_AlgoContainer.hxx>

#include "BridgeTestSupport.h"
#include "pk/api/pk_part_report.h"
#include "pk/bridge/ShapeReport.h"
#include "pk/ops/OcctReference.h"
#include "pk/store/PartOps.h"
#include "pk/xt/StepHealing.h"
#include "pk/xt/StepImport.h"

namespace kivu::pk {
namespace {

using bridgetest::Session;

// ---- Fixtures ---------------------------------------------------------------------------------------

TopoDS_Shape HealingBox() { return BRepPrimAPI_MakeBox(10.0, 20.0, 30.0).Shape(); }

// The box's faces in a new shell and solid, the first face given by `first`.
TopoDS_Shape HealingBoxWithFirstFace(const std::function<TopoDS_Shape(const TopoDS_Face&)>& first) {
  BRep_Builder b;
  TopoDS_Shell shell;
  b.MakeShell(shell);
  bool done = false;
  for (TopExp_Explorer fx(HealingBox(), TopAbs_FACE); fx.More(); fx.Next()) {
    const TopoDS_Face& f = TopoDS::Face(fx.Current());
    b.Add(shell, done ? TopoDS_Shape(f) : first(f));
    done = true;
  }
  TopoDS_Solid solid;
  b.MakeSolid(solid);
  b.Add(solid, shell);
  return solid;
}

// The first face with its wire running the wrong way round.
TopoDS_Shape HealingReversedWire() {
  return HealingBoxWithFirstFace([](const TopoDS_Face& f) {
    TopoDS_Shape bad = f.EmptyCopied();
    BRep_Builder b;
    for (TopoDS_Iterator it(f); it.More(); it.Next()) b.Add(bad, it.Value().Reversed());
    return bad;
  });
}

// The first face turned against the rest of its shell.
TopoDS_Shape HealingReversedFace() {
  return HealingBoxWithFirstFace([](const TopoDS_Face& f) { return f.Reversed(); });
}

// The box with its far corner moved by `offset` (mm) and its tolerance left at OCCT's least: the
// corner's edges no longer end at it. Moved outwards along the diagonal, the two edges of each face at
// the corner run past it and cross each other.
TopoDS_Shape HealingMovedCorner(const gp_Vec& offset) {
  const TopoDS_Shape box = BRepBuilderAPI_Copy(HealingBox()).Shape();
  TopTools_IndexedMapOfShape vertices;
  TopExp::MapShapes(box, TopAbs_VERTEX, vertices);
  for (int i = 1; i <= vertices.Extent(); ++i) {
    const TopoDS_Vertex& v = TopoDS::Vertex(vertices(i));
    const gp_Pnt p = BRep_Tool::Pnt(v);
    if (p.Distance(gp_Pnt(10, 20, 30)) < 1e-9) BRep_Builder().UpdateVertex(v, p.Translated(offset), 1e-7);
  }
  return box;
}

// A cylinder with every face a B-surface (written without p-curves, see HealingFixture::pcurves).
TopoDS_Shape HealingNurbsCylinder() {
  BRepBuilderAPI_NurbsConvert convert(BRepPrimAPI_MakeCylinder(5.0, 12.0).Shape(), Standard_True);
  return convert.Shape();
}

struct HealingFixture {
  const char* name;
  std::function<TopoDS_Shape()> make;
  bool damaged;  // OCCT's check finds the made solid itself faulty
  bool pcurves;  // the file holds the p-curves of the edges
  bool healed;   // OCCT's check finds the shape faulty as the transfer translates it, before the healing
  int faces;
};

void PrintTo(const HealingFixture& f, std::ostream* os) { *os << f.name; }

const std::vector<HealingFixture>& HealingFixtures() {
  static const std::vector<HealingFixture> fixtures = {
      {"box", HealingBox, false, true, false, 6},
      {"reversed_wire", HealingReversedWire, true, true, true, 6},
      {"reversed_face", HealingReversedFace, true, true, true, 6},
      // The translation itself widens the corner's tolerance.
      {"corner_off_its_edges", [] { return HealingMovedCorner(gp_Vec(0, 0, 0.05)); }, true, true, false, 6},
      {"edges_crossing_at_a_corner", [] { return HealingMovedCorner(gp_Vec(0.02, 0.02, 0.02)); }, true, true, true, 6},
      {"bsurface_edges_without_pcurves", HealingNurbsCylinder, false, false, true, 3},
  };
  return fixtures;
}

// OCCT's writer and reader report on the default messenger; the tests keep quiet.
class HealingQuiet {
 public:
  HealingQuiet() : saved_(Message::DefaultMessenger()->Printers()) { Message::DefaultMessenger()->ChangePrinters().Clear(); }
  ~HealingQuiet() { Message::DefaultMessenger()->ChangePrinters() = saved_; }
  HealingQuiet(const HealingQuiet&) = delete;
  HealingQuiet& operator=(const HealingQuiet&) = delete;

 private:
  Message_SequenceOfPrinters saved_;
};

// The fixture written to a STEP file of its own.
std::string WriteHealingFixture(const HealingFixture& f) {
  HealingQuiet quiet;
  const std::string path = bridgetest::Scratch(std::string("healing_") + f.name + ".step");
  STEPControl_Controller::Init();  // defines the writer's settings, which a first writer would only then define
  const int mode = Interface_Static::IVal("write.surfacecurve.mode");
  Interface_Static::SetIVal("write.surfacecurve.mode", f.pcurves ? 1 : 0);
  STEPControl_Writer writer;
  const bool written =
      writer.Transfer(f.make(), STEPControl_AsIs) == IFSelect_RetDone && writer.Write(path.c_str()) == IFSelect_RetDone;
  Interface_Static::SetIVal("write.surfacecurve.mode", mode);
  EXPECT_TRUE(written) << f.name;
  return path;
}

// Drops from the edges of `shape` every stored p-curve on a plane that is the one BRep_Tool projects
// for the edge when none is stored: with or without it, the edge answers the same.
void DropProjectedPlanePCurves(const TopoDS_Shape& shape) {
  for (TopExp_Explorer fx(shape, TopAbs_FACE); fx.More(); fx.Next()) {
    const TopoDS_Face& face = TopoDS::Face(fx.Current());
    TopLoc_Location where;
    const Handle(Geom_Surface)& surface = BRep_Tool::Surface(face, where);
    for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
      const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
      if (BRep_Tool::IsClosed(edge, face)) continue;
      double a = 0, b = 0, pa = 0, pb = 0;
      Standard_Boolean isStored = Standard_False;
      const Handle(Geom2d_Curve) stored = BRep_Tool::CurveOnSurface(edge, face, a, b, &isStored);
      if (stored.IsNull() || !isStored) continue;
      const Handle(Geom2d_Curve) projected = BRep_Tool::CurveOnPlane(edge, surface, where, pa, pb);
      if (projected.IsNull() || pa != a || pb != b) continue;
      bool same = true;
      for (int i = 0; i <= 8 && same; ++i) {
        const double t = a + (b - a) * i / 8.0;
        same = stored->Value(t).Distance(projected->Value(t)) <= 1e-12;
      }
      if (same) BRep_Builder().UpdateEdge(edge, Handle(Geom2d_Curve)(), face, 0.0);
    }
  }
}

// The shape a transfer of the file gives, as OCCT writes it out in full (every sub-shape, flag,
// tolerance and curve representation), the plane p-curves BRep_Tool projects when none is stored left
// out; with `stored`, healed with the plane p-curves stored.
std::string HealingTransferredShape(const std::string& path, bool stored) {
  HealingQuiet quiet;
  STEPControl_Reader reader;
  if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) return "not read";
  reader.SetSystemLengthUnit(1000.0);
  Handle(XSAlgo_AlgoContainer) healing;
  if (stored) healing = xt::StorePlanePCurvesWhileHealing();
  reader.TransferRoots();
  if (stored) xt::RestoreHealing(healing);
  const TopoDS_Shape shape = reader.OneShape();
  DropProjectedPlanePCurves(shape);
  std::ostringstream out;
  BRepTools::Write(shape, out);
  return out.str();
}

// The shape processing that leaves a transferred shape as the translation made it.
class NoHealing : public XSAlgo_AlgoContainer {
 public:
  TopoDS_Shape ProcessShape(const TopoDS_Shape& shape, const Standard_Real, const Standard_Real, const Standard_CString,
                            const Standard_CString, Handle(Standard_Transient)&, const Message_ProgressRange&,
                            const Standard_Boolean) const override {
    return shape;
  }
};

// Whether OCCT's check passes the file's shape as the transfer makes it before any healing.
bool ValidBeforeHealing(const std::string& path) {
  HealingQuiet quiet;
  STEPControl_Reader reader;
  if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) return false;
  const Handle(XSAlgo_AlgoContainer) healing = XSAlgo::AlgoContainer();
  XSAlgo::SetAlgoContainer(new NoHealing);
  reader.TransferRoots();
  XSAlgo::SetAlgoContainer(healing);
  return reader.NbShapes() > 0 && BRepCheck_Analyzer(reader.OneShape()).IsValid();
}

// ---- Mends ------------------------------------------------------------------------------------------

class StepHealing : public ::testing::TestWithParam<HealingFixture> {};

TEST_P(StepHealing, DamagedSolidsReadIntoSoundBodies) {
  const HealingFixture& f = GetParam();
  EXPECT_EQ(BRepCheck_Analyzer(f.make()).IsValid(), !f.damaged) << "the fixture is not what it claims";
  const std::string path = WriteHealingFixture(f);
  EXPECT_EQ(ValidBeforeHealing(path), !f.healed) << "the file does not need what it claims";
  const bridge::ShapeReport ref = bridge::ReportStepFile(path);
  ASSERT_TRUE(ref.status.ok()) << ref.status.message;

  store::Session& s = Session();
  const Handle(XSAlgo_AlgoContainer) before = XSAlgo::AlgoContainer();
  std::vector<PK_PART_t> parts;
  std::string message;
  ASSERT_EQ(xt::ReceiveStep(path, parts, message), PK_ERROR_no_errors) << message;
  EXPECT_EQ(XSAlgo::AlgoContainer(), before) << "the default healing is not back";
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(bridgetest::BodyFaults(s, parts[0]), "");
  EXPECT_EQ(static_cast<int>(s.Get<store::Body>(parts[0])->faces.size()), f.faces);

  std::vector<BodyCheck> checks;
  ASSERT_TRUE(CheckParts(parts, ConsistencyOptions{}, &checks).ok());
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_TRUE(checks[0].report.ok()) << CheckStateName(checks[0].report.faults.front().state) << ": "
                                     << checks[0].report.faults.front().message;

  const bridge::ShapeReport back = bridge::ReportBodyShape(s, parts[0]);
  ASSERT_TRUE(back.status.ok()) << back.status.message;
  EXPECT_TRUE(back.valid) << back.fault;
  // B-surface volumes are integrated numerically, to a few parts in ten thousand.
  EXPECT_NEAR(back.volume, ref.volume, 1e-3 * ref.volume);
  for (PK_PART_t p : parts) store::DeletePart(s, p);
}

TEST_P(StepHealing, StoredPlanePCurvesHealToTheDefaultShape) {
  const std::string path = WriteHealingFixture(GetParam());
  const std::string healed = HealingTransferredShape(path, false);
  ASSERT_NE(healed, "not read");
  EXPECT_TRUE(healed == HealingTransferredShape(path, true));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, StepHealing, ::testing::ValuesIn(HealingFixtures()),
                         [](const ::testing::TestParamInfo<HealingFixture>& i) { return std::string(i.param.name); });

// Every real export, and the NURBS copies of the small ones (the healing of B-surface faces takes
// other ways through the fixes).
TEST(StepHealingRealParts, StoredPlanePCurvesHealToTheDefaultShape) {
  const std::filesystem::path dir = std::filesystem::path(KIVU_DATA_DIR) / "step-real";
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::string ext = e.path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".step" || ext == ".stp") files.push_back(e.path().string());
  }
  ASSERT_FALSE(files.empty());
  std::sort(files.begin(), files.end());
  for (const char* small : {"caxif-sg1-c5-214.stp", "nist_ftc_11_asme1_rb.stp", "trimesh-base_interface_AP214.STEP"}) {
    const std::string copy = bridgetest::Scratch(std::string("healing-nurbs-") + small);
    std::string message;
    if (ops::WriteNurbsStepCopy((dir / small).string(), copy, message)) files.push_back(copy);
    else ADD_FAILURE() << small << ": " << message;
  }
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    const std::string healed = HealingTransferredShape(path, false);
    ASSERT_NE(healed, "not read");
    EXPECT_TRUE(healed == HealingTransferredShape(path, true));
  }
}

}  // namespace
}  // namespace kivu::pk
