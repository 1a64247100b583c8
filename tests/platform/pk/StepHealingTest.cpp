// The healing of STEP reads: small solids made with OCCT and written to STEP with the faults CAD
// exports carry (a face whose wire runs the wrong way, a face turned against its shell, vertices off
// their edges, edges crossing near a corner, B-surface edges written without p-curves, a solid inside
// out, a cone without an edge at its apex, a cylinder without its seam) read into sound bodies; the
// full healing with the plane p-curves stored gives, on those solids and on the real exports, the very
// shape OCCT's default transfer gives; the light healing mends just the faulty faces and solids it
// meets (a sound solid it leaves as it is), hands a faulty shell to the full healing, and gives the
// counts, tolerances and volumes of the full healing on every fixture and real export; the missing
// p-curves it projects ahead on helper threads heal into the very shape one thread gives, and so do
// the checks of the faces it makes ahead on helper threads where no p-curve is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <optional>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <Geom_BezierCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <BRepTools.hxx>
#include <BinTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_Circle.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <gp_Trsf.hxx>
#include <gp_Pln.hxx>
#include <Geom_Surface.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <STEPControl_Controller.hxx>
#include <ShapeProcess_ShapeContext.hxx>
#include <ShapeFix_Face.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <STEPControl_Reader.hxx>
#include <STEPControl_Writer.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Wire.hxx>
#include <XSAlgo.hxx>
#include <XSAlgo_AlgoContainer.hxx>
#include <utility>

#include "BridgeTestSupport.h"
#include "pk/api/pk_part_report.h"
#include "pk/bridge/BridgeUtil.h"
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

// The solid `base` with its shell turned inwards.
TopoDS_Shape HealingInsideOut(const TopoDS_Shape& base) {
  BRep_Builder b;
  TopoDS_Solid solid;
  b.MakeSolid(solid);
  for (TopExp_Explorer sx(base, TopAbs_SHELL); sx.More(); sx.Next()) b.Add(solid, sx.Current().Reversed());
  return solid;
}

// A cone standing on its base, pointed at the top: the written file has no edge at the apex.
TopoDS_Shape HealingCone() { return BRepPrimAPI_MakeCone(5.0, 0.0, 10.0).Shape(); }

// A cylinder (radius 5, height 12) whose side is bounded by its two circles alone, without a seam
// edge, as some exporters write it.
TopoDS_Shape HealingCylinderWithoutSeam() {
  const double r = 5.0, h = 12.0;
  const Handle(Geom_CylindricalSurface) side = new Geom_CylindricalSurface(gp_Ax3(gp::XOY()), r);
  const TopoDS_Edge low = BRepBuilderAPI_MakeEdge(new Geom_Circle(gp_Ax2(gp_Pnt(0, 0, 0), gp::DZ()), r));
  const TopoDS_Edge high = BRepBuilderAPI_MakeEdge(new Geom_Circle(gp_Ax2(gp_Pnt(0, 0, h), gp::DZ()), r));
  BRep_Builder b;
  TopoDS_Face face;
  b.MakeFace(face, side, 1e-7);
  b.UpdateEdge(low, new Geom2d_Line(gp_Pnt2d(0, 0), gp_Dir2d(1, 0)), face, 1e-7);
  b.UpdateEdge(high, new Geom2d_Line(gp_Pnt2d(0, h), gp_Dir2d(1, 0)), face, 1e-7);
  b.Add(face, BRepBuilderAPI_MakeWire(low).Wire());
  b.Add(face, BRepBuilderAPI_MakeWire(TopoDS::Edge(high.Reversed())).Wire());
  const TopoDS_Shape bottom =
      BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0), gp::DZ()), BRepBuilderAPI_MakeWire(low).Wire()).Face().Reversed();
  const TopoDS_Shape top = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, h), gp::DZ()), BRepBuilderAPI_MakeWire(high).Wire());
  TopoDS_Shell shell;
  b.MakeShell(shell);
  b.Add(shell, face);
  b.Add(shell, bottom);
  b.Add(shell, top);
  TopoDS_Solid solid;
  b.MakeSolid(solid);
  b.Add(solid, shell);
  return solid;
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
      {"inside_out", [] { return HealingInsideOut(HealingBox()); }, false, true, false, 6},
      {"cone_apex_without_edge", HealingCone, false, true, true, 2},
      {"cylinder_without_seam", HealingCylinderWithoutSeam, true, true, true, 3},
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
// out; with `stored`, healed in full with the plane p-curves stored.
std::string HealingTransferredShape(const std::string& path, bool stored) {
  HealingQuiet quiet;
  STEPControl_Reader reader;
  if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) return "not read";
  reader.SetSystemLengthUnit(1000.0);
  Handle(XSAlgo_AlgoContainer) healing;
  if (stored) healing = xt::StorePlanePCurvesWhileHealing(xt::StepHealingRoad::full);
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

// The file's shape as the transfer makes it before any healing.
TopoDS_Shape TransferredWithoutHealing(const std::string& path) {
  HealingQuiet quiet;
  STEPControl_Reader reader;
  if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) return TopoDS_Shape();
  const Handle(XSAlgo_AlgoContainer) healing = XSAlgo::AlgoContainer();
  XSAlgo::SetAlgoContainer(new NoHealing);
  reader.TransferRoots();
  XSAlgo::SetAlgoContainer(healing);
  return reader.NbShapes() > 0 ? reader.OneShape() : TopoDS_Shape();
}

// Whether OCCT's check passes the file's shape as the transfer makes it before any healing.
bool ValidBeforeHealing(const std::string& path) {
  const TopoDS_Shape shape = TransferredWithoutHealing(path);
  return !shape.IsNull() && BRepCheck_Analyzer(shape).IsValid();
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

TopoDS_Shape TransferredBy(const std::string& path, xt::StepHealingRoad road);

// The shape a light healing gives with the plane p-curves kept on it, written out once they are
// dropped; `look` sees the shape and the kept p-curves before the drop.
std::string HealedWithKeptPCurves(const std::string& path,
                                  const std::function<void(const TopoDS_Shape&, const xt::KeptPlanePCurves&)>& look) {
  HealingQuiet quiet;
  STEPControl_Reader reader;
  if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) return "not read";
  reader.SetSystemLengthUnit(1000.0);
  xt::KeptPlanePCurves kept;
  const Handle(XSAlgo_AlgoContainer) healing = xt::StorePlanePCurvesWhileHealing(xt::StepHealingRoad::light, &kept);
  reader.TransferRoots();
  xt::RestoreHealing(healing);
  const TopoDS_Shape shape = reader.OneShape();
  look(shape, kept);
  xt::DropKeptPCurves(kept);
  std::ostringstream out;
  BRepTools::Write(shape, out);
  return out.str();
}

// Kept plane p-curves answer for the edges of planes until they are dropped, each known for the
// projection of its edge's curve onto its face's plane, and for nothing else; dropped (one edge's
// alone or all at once), they leave the shape the healing gives without keeping them.
TEST_P(StepHealing, KeptPlanePCurvesAnswerUntilDropped) {
  const std::string path = WriteHealingFixture(GetParam());
  const TopoDS_Shape light = TransferredBy(path, xt::StepHealingRoad::light);
  ASSERT_FALSE(light.IsNull());
  std::ostringstream expected;
  BRepTools::Write(light, expected);
  int plane_edges = 0, kept_edges = 0;
  const std::string healed = HealedWithKeptPCurves(path, [&](const TopoDS_Shape& shape, const xt::KeptPlanePCurves& kept) {
    for (TopExp_Explorer fx(shape, TopAbs_FACE); fx.More(); fx.Next()) {
      const TopoDS_Face& face = TopoDS::Face(fx.Current());
      TopLoc_Location where;
      if (!BRep_Tool::Surface(face, where)->IsKind(STANDARD_TYPE(Geom_Plane))) continue;
      for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
        if (BRep_Tool::Degenerated(edge) || BRep_Tool::IsClosed(edge, face)) continue;
        ++plane_edges;
        double a = 0, b = 0;
        const Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(edge, face, a, b);
        if (!kept.IsKept(pcurve)) continue;
        ++kept_edges;
        EXPECT_TRUE(kept.IsProjectionNow(pcurve, edge, face));
        // Moved, the edge's curve is no longer what the p-curve was projected from.
        gp_Trsf shift;
        shift.SetTranslation(gp_Vec(1, 0, 0));
        EXPECT_FALSE(kept.IsProjectionNow(pcurve, TopoDS::Edge(edge.Moved(TopLoc_Location(shift))), face));
      }
    }
    // One edge's kept p-curves go alone.
    for (TopExp_Explorer fx(shape, TopAbs_FACE); fx.More(); fx.Next())
      for (TopExp_Explorer ex(fx.Current(), TopAbs_EDGE); ex.More(); ex.Next()) {
        const TopoDS_Face& face = TopoDS::Face(fx.Current());
        const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
        double a = 0, b = 0;
        if (!kept.IsKept(BRep_Tool::CurveOnSurface(edge, face, a, b))) continue;
        kept.DropFrom(edge);
        EXPECT_FALSE(kept.IsKept(BRep_Tool::CurveOnSurface(edge, face, a, b)));
        return;
      }
  });
  // The light healing leaves the stored p-curves themselves on a sound solid's plane edges.
  if (plane_edges > 0 && !GetParam().healed) {
    EXPECT_GT(kept_edges, 0);
  }
  EXPECT_TRUE(healed == expected.str());
}

// A transfer on another thread, while one thread keeps the plane p-curves, drops its own as by
// default and leaves nothing kept.
TEST(StepHealingKept, ATransferOnAnotherThreadKeepsNothing) {
  const std::string path = WriteHealingFixture(HealingFixtures().front());
  const TopoDS_Shape light = TransferredBy(path, xt::StepHealingRoad::light);
  ASSERT_FALSE(light.IsNull());
  std::ostringstream expected;
  BRepTools::Write(light, expected);
  xt::KeptPlanePCurves kept;
  const Handle(XSAlgo_AlgoContainer) healing = xt::StorePlanePCurvesWhileHealing(xt::StepHealingRoad::light, &kept);
  TopoDS_Shape shape;
  std::thread([&] {
    HealingQuiet quiet;
    STEPControl_Reader reader;
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) return;
    reader.SetSystemLengthUnit(1000.0);
    reader.TransferRoots();
    if (reader.NbShapes() > 0) shape = reader.OneShape();
  }).join();
  xt::RestoreHealing(healing);
  ASSERT_FALSE(shape.IsNull());
  for (TopExp_Explorer fx(shape, TopAbs_FACE); fx.More(); fx.Next())
    for (TopExp_Explorer ex(fx.Current(), TopAbs_EDGE); ex.More(); ex.Next()) {
      double a = 0, b = 0;
      EXPECT_FALSE(kept.IsKept(BRep_Tool::CurveOnSurface(TopoDS::Edge(ex.Current()), TopoDS::Face(fx.Current()), a, b)));
    }
  std::ostringstream out;
  BRepTools::Write(shape, out);
  EXPECT_TRUE(out.str() == expected.str());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, StepHealing, ::testing::ValuesIn(HealingFixtures()),
                         [](const ::testing::TestParamInfo<HealingFixture>& i) { return std::string(i.param.name); });

// Every real export, and the NURBS copies of the small ones (the healing of B-surface faces takes
// other ways through the fixes).
std::vector<std::string> RealHealingFiles() {
  const std::filesystem::path dir = std::filesystem::path(KIVU_DATA_DIR) / "step-real";
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::string ext = e.path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".step" || ext == ".stp") files.push_back(e.path().string());
  }
  EXPECT_FALSE(files.empty());
  std::sort(files.begin(), files.end());
  for (const char* small : {"caxif-sg1-c5-214.stp", "nist_ftc_11_asme1_rb.stp", "trimesh-base_interface_AP214.STEP"}) {
    const std::string copy = bridgetest::Scratch(std::string("healing-nurbs-") + small);
    std::string message;
    if (ops::WriteNurbsStepCopy((dir / small).string(), copy, message)) files.push_back(copy);
    else ADD_FAILURE() << small << ": " << message;
  }
  return files;
}

TEST(StepHealingRealParts, StoredPlanePCurvesHealToTheDefaultShape) {
  for (const std::string& path : RealHealingFiles()) {
    SCOPED_TRACE(path);
    const std::string healed = HealingTransferredShape(path, false);
    ASSERT_NE(healed, "not read");
    EXPECT_TRUE(healed == HealingTransferredShape(path, true));
  }
}

// ---- The light healing ------------------------------------------------------------------------

// A solid made with OCCT, on the box as it is or with every face a B-surface, damaged by `damage`.
struct LightCase {
  const char* name;
  std::function<TopoDS_Shape(const TopoDS_Shape& base)> damage;
  bool bsurface;  // the box with every face a B-surface
  bool done;      // the light healing covers it (false: the full healing is due)
  int mended;     // faces it mends
  int turned;     // solids it turns outwards
  bool pcurves;   // it adds p-curves
};

void PrintTo(const LightCase& c, std::ostream* os) { *os << c.name; }

// The box as a transfer of its STEP file translates it, before any healing (OCCT's own box lists the
// edges of its wires out of running order, which the light healing takes for a wire to mend), as it
// is or with every face a B-surface.
TopoDS_Shape LightBase(bool bsurface) {
  static const TopoDS_Shape bases[2] = {
      [] {
        const std::string path = WriteHealingFixture(HealingFixture{"light_box", HealingBox, false, true, false, 6});
        return TransferredWithoutHealing(path);
      }(),
      [] {
        const std::string path = WriteHealingFixture(HealingFixture{"light_bsurface_box", [] {
          BRepBuilderAPI_NurbsConvert convert(HealingBox(), Standard_True);
          return convert.Shape();
        }, false, true, false, 6});
        return TransferredWithoutHealing(path);
      }()};
  return bases[bsurface ? 1 : 0];
}

// The solid's faces in a new shell and solid, the first face as `change` gives it (left out when
// it gives a null shape).
TopoDS_Shape WithFirstFace(const TopoDS_Shape& base, const std::function<TopoDS_Shape(const TopoDS_Face&)>& change) {
  BRep_Builder b;
  TopoDS_Shell shell;
  b.MakeShell(shell);
  bool first = true;
  for (TopExp_Explorer fx(base, TopAbs_FACE); fx.More(); fx.Next()) {
    const TopoDS_Face& f = TopoDS::Face(fx.Current());
    const TopoDS_Shape put = first ? change(f) : TopoDS_Shape(f);
    first = false;
    if (!put.IsNull()) b.Add(shell, put);
  }
  TopoDS_Solid solid;
  b.MakeSolid(solid);
  b.Add(solid, shell);
  return solid;
}

// A copy of the solid whose edges have no p-curves on its B-surface faces (the file brought none).
TopoDS_Shape WithoutPCurves(const TopoDS_Shape& base) {
  const TopoDS_Shape copy = BRepBuilderAPI_Copy(base).Shape();
  for (TopExp_Explorer fx(copy, TopAbs_FACE); fx.More(); fx.Next()) {
    const TopoDS_Face& face = TopoDS::Face(fx.Current());
    TopLoc_Location where;
    if (BRep_Tool::Surface(face, where)->IsKind(STANDARD_TYPE(Geom_Plane))) continue;
    for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
      const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
      if (!BRep_Tool::IsClosed(edge, face)) BRep_Builder().UpdateEdge(edge, Handle(Geom2d_Curve)(), face, 0.0);
    }
  }
  return copy;
}

const std::vector<LightCase>& LightCases() {
  static const std::vector<LightCase> cases = [] {
    const auto sound = [](const TopoDS_Shape& base) { return base; };
    const auto reversed_wire = [](const TopoDS_Shape& base) {
      return WithFirstFace(base, [](const TopoDS_Face& f) {
        TopoDS_Shape bad = f.EmptyCopied();
        for (TopoDS_Iterator it(f); it.More(); it.Next()) BRep_Builder().Add(bad, it.Value().Reversed());
        return bad;
      });
    };
    const auto inside_out = [](const TopoDS_Shape& base) { return HealingInsideOut(base); };
    const auto reversed_face = [](const TopoDS_Shape& base) {
      return WithFirstFace(base, [](const TopoDS_Face& f) { return f.Reversed(); });
    };
    const auto open_shell = [](const TopoDS_Shape& base) {
      return WithFirstFace(base, [](const TopoDS_Face&) { return TopoDS_Shape(); });
    };
    std::vector<LightCase> all;
    for (const bool bs : {false, true}) {
      all.push_back({bs ? "bsurface_sound" : "sound", sound, bs, true, 0, 0, false});
      all.push_back({bs ? "bsurface_reversed_wire" : "reversed_wire", reversed_wire, bs, true, 1, 0, false});
      all.push_back({bs ? "bsurface_inside_out" : "inside_out", inside_out, bs, true, 0, 1, false});
      all.push_back({bs ? "bsurface_reversed_face" : "reversed_face", reversed_face, bs, false, 0, 0, false});
      all.push_back({bs ? "bsurface_open_shell" : "open_shell", open_shell, bs, false, 0, 0, false});
    }
    all.push_back({"bsurface_without_pcurves", WithoutPCurves, true, true, 0, 0, true});
    return all;
  }();
  return cases;
}

double SignedVolume(const TopoDS_Shape& shape) {
  GProp_GProps props;
  BRepGProp::VolumeProperties(shape, props);
  return props.Mass();
}

int CountOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum type) {
  TopTools_IndexedMapOfShape all;
  TopExp::MapShapes(shape, type, all);
  return all.Extent();
}

// Checks a light healing that covered `shape`: a valid solid with the counts and volume of `sound`.
void ExpectHealedLike(const TopoDS_Shape& result, const TopoDS_Shape& sound) {
  EXPECT_TRUE(BRepCheck_Analyzer(result).IsValid());
  EXPECT_EQ(CountOf(result, TopAbs_FACE), CountOf(sound, TopAbs_FACE));
  EXPECT_EQ(CountOf(result, TopAbs_EDGE), CountOf(sound, TopAbs_EDGE));
  const double volume = SignedVolume(sound);
  EXPECT_NEAR(SignedVolume(result), volume, 1e-6 * volume);
}

class LightHealing : public ::testing::TestWithParam<LightCase> {};

TEST_P(LightHealing, MendsWhatTheChecksFindAndLeavesTheRest) {
  const LightCase& c = GetParam();
  const TopoDS_Shape base = LightBase(c.bsurface);
  const TopoDS_Shape shape = c.damage(base);
  TopoDS_Shape result;
  const xt::LightHealing did = xt::HealLightly(shape, 1e-4, 1.0, Message_ProgressRange(), nullptr, result);
  ASSERT_EQ(did.done, c.done);
  if (!c.done) return;
  EXPECT_EQ(did.faces_mended, c.mended);
  EXPECT_EQ(did.solids_turned, c.turned);
  EXPECT_EQ(did.pcurves_added > 0, c.pcurves);
  if (c.mended == 0 && c.turned == 0) {
    EXPECT_TRUE(result.IsEqual(shape)) << "a sound solid was rebuilt";
  }
  ExpectHealedLike(result, base);
}

INSTANTIATE_TEST_SUITE_P(Cases, LightHealing, ::testing::ValuesIn(LightCases()),
                         [](const ::testing::TestParamInfo<LightCase>& i) { return std::string(i.param.name); });

// Solids of every kind of surface (the elementary ones, B-surfaces, surfaces of revolution and of
// extrusion; one shell with a hole through it, where a line crosses several faces), each as OCCT
// makes it and turned inside out: the light healing turns a solid exactly where OCCT's classification
// of the point at infinity finds it inside out, and only the inside-out ones.
TEST(LightHealingOrientation, TurnsTheSolidsOcctFindsInsideOut) {
  const auto profile = [] {
    TColgp_Array1OfPnt poles(1, 4);
    poles(1) = gp_Pnt(2, 0, 0);
    poles(2) = gp_Pnt(5, 0, 3);
    poles(3) = gp_Pnt(3, 0, 6);
    poles(4) = gp_Pnt(4, 0, 9);
    return BRepBuilderAPI_MakeEdge(new Geom_BezierCurve(poles)).Edge();
  };
  // The plane face between the curved side and the z axis: swept about the axis or along y.
  const auto profileFace = [&] {
    const TopoDS_Edge side = profile();
    const gp_Pnt top = BRep_Tool::Pnt(TopExp::LastVertex(side)), low = BRep_Tool::Pnt(TopExp::FirstVertex(side));
    BRepBuilderAPI_MakeWire wire;
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), low).Edge());
    wire.Add(side);
    wire.Add(BRepBuilderAPI_MakeEdge(top, gp_Pnt(0, 0, top.Z())).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, top.Z()), gp_Pnt(0, 0, 0)).Edge());
    return BRepBuilderAPI_MakeFace(wire.Wire(), Standard_True).Face();
  };
  const std::vector<std::pair<const char*, std::function<TopoDS_Shape()>>> solids = {
      {"box", [] { return BRepPrimAPI_MakeBox(10, 20, 30).Shape(); }},
      {"holed_box",
       [] {
         const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
         return BRepAlgoAPI_Cut(box, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, -1), gp::DZ()), 2, 12).Shape())
             .Shape();
       }},
      {"sphere", [] { return BRepPrimAPI_MakeSphere(7).Shape(); }},
      {"torus", [] { return BRepPrimAPI_MakeTorus(8, 2).Shape(); }},
      {"cone", [] { return BRepPrimAPI_MakeCone(4, 1, 6).Shape(); }},
      {"bsurface_holed_box",
       [] {
         const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
         const TopoDS_Shape holed =
             BRepAlgoAPI_Cut(box, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, -1), gp::DZ()), 2, 12).Shape()).Shape();
         return BRepBuilderAPI_NurbsConvert(holed, Standard_True).Shape();
       }},
      {"revolution",
       [&] {
         const TopoDS_Face face = profileFace();
         return BRepPrimAPI_MakeRevol(face, gp_Ax1(gp_Pnt(0, 0, 0), gp::DZ())).Shape();
       }},
      {"extrusion",
       [&] {
         const TopoDS_Face face = profileFace();
         return BRepPrimAPI_MakePrism(face, gp_Vec(0, 5, 0)).Shape();
       }},
  };
  for (const auto& [name, make] : solids) {
    const TopoDS_Shape made = make();
    TopoDS_Shape solid;
    for (TopExp_Explorer sx(made, TopAbs_SOLID); sx.More() && solid.IsNull(); sx.Next()) solid = sx.Current();
    ASSERT_FALSE(solid.IsNull()) << name;
    for (const bool turned : {false, true}) {
      SCOPED_TRACE(std::string(name) + (turned ? " inside out" : ""));
      const TopoDS_Shape shape = turned ? HealingInsideOut(solid) : solid;
      BRepClass3d_SolidClassifier occt(shape);
      occt.PerformInfinitePoint(1e-4);
      ASSERT_EQ(occt.State() == TopAbs_IN, turned) << "the fixture is not what it claims";
      TopoDS_Shape result;
      const xt::LightHealing did = xt::HealLightly(shape, 1e-4, 1.0, Message_ProgressRange(), nullptr, result);
      ASSERT_TRUE(did.done);
      EXPECT_EQ(did.solids_turned, turned ? 1 : 0);
      EXPECT_GT(SignedVolume(result), 0);
    }
  }
}

// A face that wraps round its cylinder without a seam gets one, and the solid is valid.
TEST(LightHealingSeam, AFaceWrappingWithoutASeamGetsOne) {
  const TopoDS_Shape shape = HealingCylinderWithoutSeam();
  ASSERT_FALSE(BRepCheck_Analyzer(shape).IsValid()) << "the fixture is not what it claims";
  TopoDS_Shape result;
  const xt::LightHealing did = xt::HealLightly(shape, 1e-4, 1.0, Message_ProgressRange(), nullptr, result);
  ASSERT_TRUE(did.done);
  EXPECT_EQ(did.faces_mended, 1);
  int seams = 0;
  for (TopExp_Explorer fx(result, TopAbs_FACE); fx.More(); fx.Next())
    for (TopExp_Explorer ex(fx.Current(), TopAbs_EDGE); ex.More(); ex.Next())
      seams += BRep_Tool::IsClosed(TopoDS::Edge(ex.Current()), TopoDS::Face(fx.Current())) ? 1 : 0;
  EXPECT_EQ(seams, 2);  // the seam, once each way
  ExpectHealedLike(result, BRepPrimAPI_MakeCylinder(5.0, 12.0).Shape());
}

// A solid with one cylindrical face whose seam is cut short: a block with a through hole (the hole's
// face reversed in the shell) or a cylinder standing on its base (its side forward), notched from the
// top where the seam runs, so that the face reaches higher than the seam. Written to STEP with its
// p-curves and transferred without healing, as it is or with every face a B-surface.
TopoDS_Shape SeamSolid(bool hole, bool bsurface) {
  const auto make = [hole, bsurface] {
    const TopoDS_Shape notch = BRepPrimAPI_MakeBox(gp_Pnt(2, -1.5, 8), 8.0, 3.0, 6.0).Shape();
    const TopoDS_Shape body =
        hole ? BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(gp_Pnt(-10, -10, 0), 20.0, 20.0, 12.0).Shape(),
                               BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -1), gp::DZ()), 5.0, 14.0).Shape())
                   .Shape()
             : BRepPrimAPI_MakeCylinder(5.0, 12.0).Shape();
    const TopoDS_Shape solid = BRepAlgoAPI_Cut(body, notch).Shape();
    if (!bsurface) return solid;
    BRepBuilderAPI_NurbsConvert convert(solid, Standard_True);
    return convert.Shape();
  };
  const std::string name = std::string("seam_") + (hole ? "hole" : "cylinder") + (bsurface ? "_bsurface" : "");
  return TransferredWithoutHealing(WriteHealingFixture(HealingFixture{name.c_str(), make, false, true, false, 0}));
}

// A copy of the solid whose seam edges have their two p-curves swapped, each use of the seam given
// the other's: the wire then jumps a period on the surface at each end of the seam, and where the face
// reaches higher than the seam it still encloses an area of the right sign.
TopoDS_Shape WithSwappedSeams(const TopoDS_Shape& base) {
  const TopoDS_Shape copy = BRepBuilderAPI_Copy(base).Shape();
  for (TopExp_Explorer fx(copy, TopAbs_FACE); fx.More(); fx.Next()) {
    const TopoDS_Face face = TopoDS::Face(fx.Current().Oriented(TopAbs_FORWARD));
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(face, TopAbs_EDGE, edges);
    for (int i = 1; i <= edges.Extent(); ++i) {
      const TopoDS_Edge edge = TopoDS::Edge(edges(i).Oriented(TopAbs_FORWARD));
      if (!BRep_Tool::IsClosed(edge, face)) continue;
      double a = 0, b = 0;
      const Handle(Geom2d_Curve) first = BRep_Tool::CurveOnSurface(edge, face, a, b);
      const Handle(Geom2d_Curve) second = BRep_Tool::CurveOnSurface(TopoDS::Edge(edge.Reversed()), face, a, b);
      BRep_Builder().UpdateEdge(edge, second, first, face, BRep_Tool::Tolerance(edge));
    }
  }
  return copy;
}

// A seam with swapped p-curves is mended whichever way its face lies in the shell (the hole's face
// is reversed), on analytic and B-surface faces; the sound solid is left as it is, its seam too.
TEST(LightHealingSeam, SwappedSeamPCurvesAreMendedOnFacesEitherWayRound) {
  for (const bool hole : {true, false})
    for (const bool bsurface : {false, true}) {
      SCOPED_TRACE(std::string(hole ? "hole" : "cylinder") + (bsurface ? ", B-surfaces" : ""));
      const TopoDS_Shape sound = SeamSolid(hole, bsurface);
      ASSERT_FALSE(sound.IsNull());
      ASSERT_TRUE(BRepCheck_Analyzer(sound).IsValid()) << "the fixture is not what it claims";
      TopoDS_Shape result;
      xt::LightHealing did = xt::HealLightly(sound, 1e-4, 1.0, Message_ProgressRange(), nullptr, result);
      ASSERT_TRUE(did.done);
      EXPECT_EQ(did.faces_mended, 0);
      EXPECT_TRUE(result.IsEqual(sound)) << "a sound solid was rebuilt";

      const TopoDS_Shape swapped = WithSwappedSeams(sound);
      ASSERT_FALSE(BRepCheck_Analyzer(swapped).IsValid()) << "the fixture is not what it claims";
      did = xt::HealLightly(swapped, 1e-4, 1.0, Message_ProgressRange(), nullptr, result);
      ASSERT_TRUE(did.done);
      EXPECT_EQ(did.faces_mended, 1);
      ExpectHealedLike(result, sound);
    }
}

// The shape a transfer of the file gives, healed by `road`.
TopoDS_Shape TransferredBy(const std::string& path, xt::StepHealingRoad road) {
  HealingQuiet quiet;
  STEPControl_Reader reader;
  if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) return TopoDS_Shape();
  reader.SetSystemLengthUnit(1000.0);
  const Handle(XSAlgo_AlgoContainer) healing = xt::StorePlanePCurvesWhileHealing(road);
  reader.TransferRoots();
  xt::RestoreHealing(healing);
  return reader.NbShapes() > 0 ? reader.OneShape() : TopoDS_Shape();
}

// What the store takes from a shape, in an order of its own: the counts, every edge's and vertex's
// tolerance (as the store keeps it: one within the store's accuracy is none), the signed volume and
// OCCT's check.
struct KeptOfShape {
  int faces = 0, edges = 0, vertices = 0;
  std::vector<double> edge_tolerances, vertex_tolerances;
  double volume = 0;
  bool valid = false;
};

KeptOfShape KeptOf(const TopoDS_Shape& shape) {
  KeptOfShape k;
  TopTools_IndexedMapOfShape edges, vertices;
  TopExp::MapShapes(shape, TopAbs_EDGE, edges);
  TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
  k.faces = CountOf(shape, TopAbs_FACE);
  k.edges = edges.Extent();
  k.vertices = vertices.Extent();
  const auto kept = [](double t) { return std::max(t, bridge::kAccurateTolerance); };
  for (int i = 1; i <= edges.Extent(); ++i) k.edge_tolerances.push_back(kept(BRep_Tool::Tolerance(TopoDS::Edge(edges(i)))));
  for (int i = 1; i <= vertices.Extent(); ++i)
    k.vertex_tolerances.push_back(kept(BRep_Tool::Tolerance(TopoDS::Vertex(vertices(i)))));
  std::sort(k.edge_tolerances.begin(), k.edge_tolerances.end());
  std::sort(k.vertex_tolerances.begin(), k.vertex_tolerances.end());
  k.volume = SignedVolume(shape);
  k.valid = BRepCheck_Analyzer(shape).IsValid();
  return k;
}

void ExpectSameKept(const std::string& path) {
  SCOPED_TRACE(path);
  const TopoDS_Shape light = TransferredBy(path, xt::StepHealingRoad::light);
  const TopoDS_Shape full = TransferredBy(path, xt::StepHealingRoad::full);
  ASSERT_FALSE(light.IsNull());
  ASSERT_FALSE(full.IsNull());
  const KeptOfShape l = KeptOf(light), f = KeptOf(full);
  EXPECT_EQ(l.valid, f.valid);
  EXPECT_EQ(l.faces, f.faces);
  EXPECT_EQ(l.edges, f.edges);
  EXPECT_EQ(l.vertices, f.vertices);
  EXPECT_NEAR(l.volume, f.volume, 1e-6 * std::fabs(f.volume));
  for (const auto& [a, b] : {std::pair(&l.edge_tolerances, &f.edge_tolerances),
                             std::pair(&l.vertex_tolerances, &f.vertex_tolerances)}) {
    ASSERT_EQ(a->size(), b->size());
    for (size_t i = 0; i < a->size(); ++i) ASSERT_NEAR((*a)[i], (*b)[i], 1e-9 + 1e-6 * (*b)[i]) << "tolerance " << i;
  }
}

// ---- Missing p-curves projected ahead on helper threads --------------------------------------------

// The bytes of OCCT's binary form of a shape: its topology in order, every tolerance and flag, every
// curve representation of every edge in order, and all geometry to the bit.
std::string HealedBytes(const TopoDS_Shape& shape) {
  std::ostringstream out(std::ios::binary);
  BinTools::Write(shape, out);
  return out.str();
}

// The light healing of each solid of `shape` in turn, with the missing p-curves projected on
// `threads` threads: the healed solids' bytes one after the other, and what the healings did (done
// when every one was).
std::string HealedOnThreads(const TopoDS_Shape& shape, int threads, xt::LightHealing& did) {
  const int before = xt::SetLightHealingThreads(threads);
  std::string bytes;
  did = xt::LightHealing{};
  did.done = true;
  for (TopExp_Explorer sx(shape, TopAbs_SOLID); sx.More(); sx.Next()) {
    TopoDS_Shape result;
    const xt::LightHealing one = xt::HealLightly(sx.Current(), 1e-4, 1.0, Message_ProgressRange(), nullptr, result);
    did.done = did.done && one.done;
    did.pcurves_added += one.pcurves_added;
    did.pcurves_ahead += one.pcurves_ahead;
    did.faces_mended += one.faces_mended;
    did.solids_turned += one.solids_turned;
    did.faces_checked_ahead += one.faces_checked_ahead;
    if (one.done) bytes += HealedBytes(result);
  }
  xt::SetLightHealingThreads(before);
  return bytes;
}

// Heals fresh copies of `make()` on one thread and on two, three, four and eight (the projections
// ahead shared out differently among the threads): the same shape to the bit and the same
// counts, the threads beside the walk having projected p-curves ahead.
void ExpectSameHealingOnThreads(const std::function<TopoDS_Shape()>& make) {
  xt::LightHealing alone;
  const std::string one = HealedOnThreads(make(), 1, alone);
  ASSERT_TRUE(alone.done);
  EXPECT_EQ(alone.pcurves_ahead, 0);
  for (int threads : {2, 3, 4, 8}) {
    SCOPED_TRACE(threads);
    xt::LightHealing side;
    const std::string many = HealedOnThreads(make(), threads, side);
    ASSERT_TRUE(side.done);
    EXPECT_TRUE(one == many) << "the healed shapes differ";
    EXPECT_EQ(alone.pcurves_added, side.pcurves_added);
    EXPECT_EQ(alone.faces_mended, side.faces_mended);
    EXPECT_EQ(alone.solids_turned, side.solids_turned);
    EXPECT_GT(side.pcurves_ahead, 0);
  }
}

// B-surface solids whose file brought no p-curves for their edges: the box as its transfer makes it,
// the same with a face to mend (the p-curves projected ahead for it are taken back and the face mended
// from the file's state), turned inside out, and a block with a hole moved away from the origin (the
// faces' surfaces and the edges' curves placed).
TEST(LightHealingAhead, ProjectsOnThreadsWhatOneThreadProjects) {
  const TopoDS_Shape box = WithoutPCurves(LightBase(true));
  const TopoDS_Shape holed = TransferredWithoutHealing(WriteHealingFixture(HealingFixture{"ahead_holed_block", [] {
    const TopoDS_Shape block =
        BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(40, 30, 20).Shape(),
                        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(15, 12, -5), gp_Dir(0, 0, 1)), 4, 30).Shape())
            .Shape();
    return BRepBuilderAPI_NurbsConvert(block, Standard_True).Shape();
  }, false, false, false, 7}));
  gp_Trsf away;
  away.SetRotation(gp_Ax1(gp_Pnt(5, 0, 0), gp_Dir(0, 1, 1)), 0.7);
  away.SetTranslationPart(gp_Vec(100, -40, 25));
  const std::vector<std::pair<const char*, std::function<TopoDS_Shape()>>> cases = {
      {"box", [&] { return BRepBuilderAPI_Copy(box).Shape(); }},
      {"box_face_to_mend",
       [&] {
         return WithFirstFace(BRepBuilderAPI_Copy(box).Shape(), [](const TopoDS_Face& f) {
           TopoDS_Shape bad = f.EmptyCopied();
           for (TopoDS_Iterator it(f); it.More(); it.Next()) BRep_Builder().Add(bad, it.Value().Reversed());
           return bad;
         });
       }},
      {"box_inside_out", [&] { return HealingInsideOut(BRepBuilderAPI_Copy(box).Shape()); }},
      {"holed_block_moved", [&] { return BRepBuilderAPI_Copy(holed).Shape().Moved(TopLoc_Location(away)); }},
  };
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    ExpectSameHealingOnThreads(make);
  }
}

// The solids of a real export whose faces on B-surfaces come without p-curves, as its transfer makes
// them.
TEST(LightHealingAhead, RealPartHealsTheSameOnThreads) {
  const std::string path = std::string(KIVU_DATA_DIR) + "/step-real/framework-13_5_hinge_R_assy.stp";
  ExpectSameHealingOnThreads([&] { return TransferredWithoutHealing(path); });
}

// ---- Faces checked ahead on helper threads ----------------------------------------------------------

// The solid's faces in a new shell and solid, the face at `at` (in the order the faces are met) as
// `change` gives it.
TopoDS_Shape WithFaceAt(const TopoDS_Shape& base, int at, const std::function<TopoDS_Shape(const TopoDS_Face&)>& change) {
  BRep_Builder b;
  TopoDS_Shell shell;
  b.MakeShell(shell);
  int k = 0;
  for (TopExp_Explorer fx(base, TopAbs_FACE); fx.More(); fx.Next(), ++k) {
    const TopoDS_Face& f = TopoDS::Face(fx.Current());
    b.Add(shell, k == at ? change(f) : TopoDS_Shape(f));
  }
  TopoDS_Solid solid;
  b.MakeSolid(solid);
  b.Add(solid, shell);
  return solid;
}

// Heals fresh copies of `make()`, whose faces miss no p-curve, on one thread and on two, three,
// four and eight (checked on four at the most): the same shape to the bit and the same counts, the
// threads beside the walk having checked `ahead` faces (every face up to the first one mended, that
// one included) before the walk met them.
void ExpectSameChecksOnThreads(const std::function<TopoDS_Shape()>& make, int ahead) {
  xt::LightHealing alone;
  const std::string one = HealedOnThreads(make(), 1, alone);
  ASSERT_TRUE(alone.done);
  EXPECT_EQ(alone.faces_checked_ahead, 0);
  EXPECT_EQ(alone.pcurves_added, 0);
  for (int threads : {2, 3, 4, 8}) {
    SCOPED_TRACE(threads);
    xt::LightHealing side;
    const std::string many = HealedOnThreads(make(), threads, side);
    ASSERT_TRUE(side.done);
    EXPECT_TRUE(one == many) << "the healed shapes differ";
    EXPECT_EQ(alone.faces_mended, side.faces_mended);
    EXPECT_EQ(alone.solids_turned, side.solids_turned);
    EXPECT_EQ(side.faces_checked_ahead, ahead);
  }
}

// B-surface solids whose files brought every p-curve: a block with two holes as its transfer makes
// it (eleven faces), the same with the wire of its first, sixth or last face reversed (the faces after
// the one mended are checked in turn), turned inside out, and the B-surface copy of a real export.
TEST(LightHealingAhead, ChecksOnThreadsWhatOneThreadChecks) {
  const TopoDS_Shape block = TransferredWithoutHealing(WriteHealingFixture(HealingFixture{"checked_holed_block", [] {
    TopoDS_Shape s = BRepPrimAPI_MakeBox(40, 30, 20).Shape();
    for (const double x : {12.0, 28.0})
      s = BRepAlgoAPI_Cut(s, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, 15, -5), gp_Dir(0, 0, 1)), 4, 30).Shape()).Shape();
    return BRepBuilderAPI_NurbsConvert(s, Standard_True).Shape();
  }, false, true, false, 8}));
  const int faces = CountOf(block, TopAbs_FACE);
  ASSERT_GE(faces, 8);
  const auto reversed = [&](int at) {
    return WithFaceAt(BRepBuilderAPI_Copy(block).Shape(), at, [](const TopoDS_Face& f) {
      TopoDS_Shape bad = f.EmptyCopied();
      for (TopoDS_Iterator it(f); it.More(); it.Next()) BRep_Builder().Add(bad, it.Value().Reversed());
      return bad;
    });
  };
  {
    SCOPED_TRACE("block");
    ExpectSameChecksOnThreads([&] { return BRepBuilderAPI_Copy(block).Shape(); }, faces);
  }
  for (const int at : {0, 5, faces - 1}) {
    SCOPED_TRACE("face to mend " + std::to_string(at));
    ExpectSameChecksOnThreads([&] { return reversed(at); }, at + 1);
  }
  {
    SCOPED_TRACE("inside out");
    ExpectSameChecksOnThreads([&] { return HealingInsideOut(BRepBuilderAPI_Copy(block).Shape()); }, faces);
  }
  const std::string real = std::string(KIVU_DATA_DIR) + "/step-real/trimesh-base_interface_AP214.STEP";
  const std::string copy = bridgetest::Scratch("checked-nurbs-trimesh.step");
  std::string message;
  ASSERT_TRUE(ops::WriteNurbsStepCopy(real, copy, message)) << message;
  const TopoDS_Shape part = TransferredWithoutHealing(copy);
  SCOPED_TRACE("real export");
  ExpectSameChecksOnThreads([&] { return BRepBuilderAPI_Copy(part).Shape(); }, CountOf(part, TopAbs_FACE));
}

TEST_P(StepHealing, LightHealingKeepsWhatTheFullOneGivesTheStore) { ExpectSameKept(WriteHealingFixture(GetParam())); }

TEST(StepHealingRealParts, LightHealingKeepsWhatTheFullOneGivesTheStore) {
  for (const std::string& path : RealHealingFiles()) ExpectSameKept(path);
}

// ---- The record of the replacements ----------------------------------------------------------------

// The reader's shape processing of `shape`, as the transfer runs it: the healed shape's bytes, and
// the record it hands back.
std::string ProcessedBytes(const TopoDS_Shape& shape, Handle(Standard_Transient)& info) {
  const Handle(XSAlgo_AlgoContainer) previous = xt::StorePlanePCurvesWhileHealing();
  STEPControl_Controller::Init();
  const TopoDS_Shape healed = XSAlgo::AlgoContainer()->ProcessShape(shape, 1e-4, 1.0, "read.step.resource.name",
                                                                    "read.step.sequence", info, Message_ProgressRange());
  xt::RestoreHealing(previous);
  return healed.IsNull() ? std::string() : HealedBytes(healed);
}

// Solids with a face to mend and turned inside out, on analytic surfaces and on B-surfaces without
// p-curves: a healing whose record is not wanted hands back none and heals to the very bytes of the
// healing that records, whose record maps the replaced faces; the wish holds for the one processing
// that follows it (a later one in the scope records, as one after the scope does).
TEST(LightHealingRecord, UnwantedRecordIsLeftOutOfTheSameHealing) {
  const auto mend = [](const TopoDS_Shape& base) {
    return WithFirstFace(base, [](const TopoDS_Face& f) {
      TopoDS_Shape bad = f.EmptyCopied();
      for (TopoDS_Iterator it(f); it.More(); it.Next()) BRep_Builder().Add(bad, it.Value().Reversed());
      return bad;
    });
  };
  const std::vector<std::pair<const char*, std::function<TopoDS_Shape()>>> cases = {
      {"face_to_mend", [&] { return mend(BRepBuilderAPI_Copy(LightBase(false)).Shape()); }},
      {"bsurface_face_to_mend", [&] { return mend(WithoutPCurves(BRepBuilderAPI_Copy(LightBase(true)).Shape())); }},
      {"inside_out", [&] { return HealingInsideOut(BRepBuilderAPI_Copy(LightBase(false)).Shape()); }},
      {"bsurface_inside_out",
       [&] { return HealingInsideOut(WithoutPCurves(BRepBuilderAPI_Copy(LightBase(true)).Shape())); }},
  };
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    Handle(Standard_Transient) recorded, unrecorded, inScope, again;
    const std::string withRecord = ProcessedBytes(make(), recorded);
    std::string withoutRecord, laterInScope, afterScope;
    {
      const xt::HealingRecord none(false);
      withoutRecord = ProcessedBytes(make(), unrecorded);
      laterInScope = ProcessedBytes(make(), inScope);
    }
    afterScope = ProcessedBytes(make(), again);
    ASSERT_FALSE(withRecord.empty());
    for (const std::string* other : {&withoutRecord, &laterInScope, &afterScope})
      EXPECT_TRUE(withRecord == *other) << "the healed shapes differ";
    EXPECT_TRUE(unrecorded.IsNull());
    for (const Handle(Standard_Transient)* info : {&recorded, &inScope, &again}) {
      const Handle(ShapeProcess_ShapeContext) context = Handle(ShapeProcess_ShapeContext)::DownCast(*info);
      ASSERT_FALSE(context.IsNull());
      EXPECT_FALSE(context->Map().IsEmpty());
    }
  }
}


// The reader's shape processing of `shape`, its record made for `faces` alone when given: the healed
// shape, and the record it hands back.
TopoDS_Shape ProcessedRecording(const TopoDS_Shape& shape, const std::vector<TopoDS_Shape>* faces,
                                Handle(ShapeProcess_ShapeContext)& record) {
  const Handle(XSAlgo_AlgoContainer) previous = xt::StorePlanePCurvesWhileHealing();
  STEPControl_Controller::Init();
  Handle(Standard_Transient) info;
  TopoDS_Shape healed;
  {
    std::optional<xt::HealingRecord> only;
    if (faces) only.emplace(*faces);
    healed = XSAlgo::AlgoContainer()->ProcessShape(shape, 1e-4, 1.0, "read.step.resource.name", "read.step.sequence",
                                                   info, Message_ProgressRange());
  }
  xt::RestoreHealing(previous);
  record = Handle(ShapeProcess_ShapeContext)::DownCast(info);
  return healed;
}

// Solids whose light healing mends a face (its wire reversed; on a B-surface without p-curves; a
// cylinder without its seam, whose mend makes a new face, wire and edges) or turns the solid: a record
// made for some faces (all of them, every other one) maps each of those faces and each of their wires
// and edges to what the record of the whole shape maps it to (a sub-shape of the healed shape in the
// same place, turned the same way) or leaves it out as that record does, and maps no solid; the healed
// shapes are the same.
TEST(LightHealingRecord, RecordOfSomeFacesMapsThemAsTheWholeRecordDoes) {
  const auto mend = [](const TopoDS_Shape& base) {
    return WithFirstFace(base, [](const TopoDS_Face& f) {
      TopoDS_Shape bad = f.EmptyCopied();
      for (TopoDS_Iterator it(f); it.More(); it.Next()) BRep_Builder().Add(bad, it.Value().Reversed());
      return bad;
    });
  };
  const std::vector<std::pair<const char*, std::function<TopoDS_Shape()>>> cases = {
      {"face_to_mend", [&] { return mend(BRepBuilderAPI_Copy(LightBase(false)).Shape()); }},
      {"bsurface_face_to_mend", [&] { return mend(WithoutPCurves(BRepBuilderAPI_Copy(LightBase(true)).Shape())); }},
      {"cylinder_without_seam", [] { return HealingCylinderWithoutSeam(); }},
      {"inside_out", [&] { return HealingInsideOut(BRepBuilderAPI_Copy(LightBase(false)).Shape()); }},
  };
  const TopAbs_ShapeEnum types[] = {TopAbs_FACE, TopAbs_WIRE, TopAbs_EDGE};
  for (const auto& [name, make] : cases) {
    for (const int step : {1, 2}) {
      SCOPED_TRACE(std::string(name) + (step == 1 ? ", every face" : ", every other face"));
      const TopoDS_Shape whole = make(), some = make();
      TopTools_IndexedMapOfShape wholeFaces, someFaces;
      TopExp::MapShapes(whole, TopAbs_FACE, wholeFaces);
      TopExp::MapShapes(some, TopAbs_FACE, someFaces);
      std::vector<TopoDS_Shape> named;
      std::vector<int> namedAt;
      for (int i = 1; i <= someFaces.Extent(); i += step) {
        named.push_back(someFaces(i));
        namedAt.push_back(i);
      }
      Handle(ShapeProcess_ShapeContext) wholeRecord, someRecord;
      const TopoDS_Shape wholeHealed = ProcessedRecording(whole, nullptr, wholeRecord);
      const TopoDS_Shape someHealed = ProcessedRecording(some, &named, someRecord);
      ASSERT_FALSE(wholeHealed.IsNull());
      ASSERT_FALSE(someHealed.IsNull());
      EXPECT_TRUE(HealedBytes(wholeHealed) == HealedBytes(someHealed)) << "the healed shapes differ";
      ASSERT_FALSE(wholeRecord.IsNull());
      ASSERT_FALSE(someRecord.IsNull());
      const TopTools_DataMapOfShapeShape& wholeMap = wholeRecord->Map();
      const TopTools_DataMapOfShapeShape& someMap = someRecord->Map();
      EXPECT_FALSE(wholeMap.IsEmpty());
      int mapped = 0;
      for (const int at : namedAt) {
        for (const TopAbs_ShapeEnum type : types) {
          TopTools_IndexedMapOfShape wholeSubs, someSubs, wholeResult, someResult;
          TopExp::MapShapes(wholeFaces(at), type, wholeSubs);
          TopExp::MapShapes(someFaces(at), type, someSubs);
          TopExp::MapShapes(wholeHealed, type, wholeResult);
          TopExp::MapShapes(someHealed, type, someResult);
          ASSERT_EQ(wholeSubs.Extent(), someSubs.Extent());
          for (int i = 1; i <= wholeSubs.Extent(); ++i) {
            SCOPED_TRACE("face " + std::to_string(at) + ", sub-shape " + std::to_string(i) + " of type " +
                         std::to_string(static_cast<int>(type)));
            ASSERT_EQ(wholeMap.IsBound(wholeSubs(i)), someMap.IsBound(someSubs(i)));
            if (!someMap.IsBound(someSubs(i))) continue;
            ++mapped;
            const TopoDS_Shape& wholeTo = wholeMap.Find(wholeSubs(i));
            const TopoDS_Shape& someTo = someMap.Find(someSubs(i));
            EXPECT_EQ(wholeResult.FindIndex(wholeTo), someResult.FindIndex(someTo));
            EXPECT_EQ(wholeTo.Orientation(), someTo.Orientation());
          }
        }
      }
      if (std::string(name) != "inside_out") {
        EXPECT_GT(mapped, 0) << "no face of the fixture is replaced";
      }
      for (TopExp_Explorer sx(some, TopAbs_SOLID); sx.More(); sx.Next()) EXPECT_FALSE(someMap.IsBound(sx.Current()));
    }
  }
}


// ---- Putting the mends in ----------------------------------------------------------------------------

// A solid, the replacements made on it and the faces whose fixes made them.
struct Replaced {
  TopoDS_Shape shape;
  Handle(ShapeBuild_ReShape) context = new ShapeBuild_ReShape;
  std::vector<TopoDS_Face> mended;
};

// The first face of `shape` mended by OCCT's face fix into `r`.
Replaced FirstFaceFixed(const TopoDS_Shape& shape) {
  Replaced r;
  r.shape = shape;
  const TopoDS_Face face = TopoDS::Face(TopExp_Explorer(shape, TopAbs_FACE).Current());
  const Handle(ShapeFix_Face) fix = new ShapeFix_Face;
  fix->SetContext(r.context);
  fix->SetPrecision(1e-4);
  fix->SetMaxTolerance(1.0);
  fix->Init(face);
  fix->Perform();
  r.mended.push_back(face);
  return r;
}

// The re-shape's shortcut where nothing below the faces was replaced gives the bytes the whole
// re-shape gives, on faces replaced by hand (a face alone: the shortcut; an edge or a vertex of it
// too: the whole re-shape) and mended by OCCT's fix (a wire running the wrong way, on analytic and
// B-surface faces; a cylinder without its seam, whose new seam splits the circles its ends share).
TEST(LightHealingMends, PuttingTheMendsInGivesWhatTheWholeReShapeGives) {
  const auto reversedWires = [](const TopoDS_Face& f) {
    TopoDS_Shape bad = f.EmptyCopied();
    for (TopoDS_Iterator it(f); it.More(); it.Next()) BRep_Builder().Add(bad, it.Value().Reversed());
    return bad;
  };
  // The first face of the box replaced by its copy with the wires reversed, and `below` (a sub-shape
  // of that face) replaced by a copy of it.
  const auto byHand = [&](TopAbs_ShapeEnum below) {
    Replaced r;
    r.shape = BRepBuilderAPI_Copy(LightBase(false)).Shape();
    const TopoDS_Face face = TopoDS::Face(TopExp_Explorer(r.shape, TopAbs_FACE).Current());
    r.context->Replace(face, reversedWires(face));
    if (below != TopAbs_SHAPE) {
      const TopoDS_Shape sub = TopExp_Explorer(face, below).Current();
      r.context->Replace(sub, BRepBuilderAPI_Copy(sub).Shape());
    }
    r.mended.push_back(face);
    return r;
  };
  const auto mend = [&](const TopoDS_Shape& base) { return WithFirstFace(base, reversedWires); };
  struct Case {
    const char* name;
    std::function<Replaced()> make;
    int shortcut;  // 1: taken, 0: not, -1: either
  };
  const std::vector<Case> cases = {
      {"face_alone", [&] { return byHand(TopAbs_SHAPE); }, 1},
      {"face_and_edge", [&] { return byHand(TopAbs_EDGE); }, 0},
      {"face_and_vertex", [&] { return byHand(TopAbs_VERTEX); }, 0},
      {"wire_the_wrong_way", [&] { return FirstFaceFixed(mend(BRepBuilderAPI_Copy(LightBase(false)).Shape())); }, -1},
      {"bsurface_wire_the_wrong_way",
       [&] { return FirstFaceFixed(mend(WithoutPCurves(BRepBuilderAPI_Copy(LightBase(true)).Shape()))); }, -1},
      {"cylinder_without_seam", [] { return FirstFaceFixed(HealingCylinderWithoutSeam()); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Replaced whole = c.make(), quick = c.make();
    const bool below = !xt::NothingReplacedBelowFaces(quick.shape, quick.mended, quick.context);
    if (c.shortcut >= 0) {
      EXPECT_EQ(!below, c.shortcut == 1);
    }
    const std::string wholeBytes = HealedBytes(whole.context->Apply(whole.shape));
    const std::string quickBytes = HealedBytes(xt::ApplyMends(quick.shape, quick.mended, quick.context));
    EXPECT_TRUE(wholeBytes == quickBytes) << "the shapes differ";
    EXPECT_FALSE(quickBytes == HealedBytes(quick.shape)) << "nothing was put in";
  }
}


// Kept plane p-curves dropped leave none on the healed shape nor on the shape it was healed from,
// whose edges the two share or the mends replaced (the circles a cylinder without its seam shares with
// its plane ends are split by the new seam), on the box with a face to mend and on that cylinder.
TEST(StepHealingKept, DroppedFromTheHealedShapeAndTheShapeHealedFrom) {
  const auto reversedWires = [](const TopoDS_Face& f) {
    TopoDS_Shape bad = f.EmptyCopied();
    for (TopoDS_Iterator it(f); it.More(); it.Next()) BRep_Builder().Add(bad, it.Value().Reversed());
    return bad;
  };
  const std::vector<std::pair<const char*, std::function<TopoDS_Shape()>>> cases = {
      {"face_to_mend", [&] { return WithFirstFace(BRepBuilderAPI_Copy(LightBase(false)).Shape(), reversedWires); }},
      {"cylinder_without_seam", [] { return HealingCylinderWithoutSeam(); }},
  };
  const auto keptOn = [](const TopoDS_Shape& shape, const xt::KeptPlanePCurves& kept) {
    int count = 0;
    for (TopExp_Explorer fx(shape, TopAbs_FACE); fx.More(); fx.Next())
      for (TopExp_Explorer ex(fx.Current(), TopAbs_EDGE); ex.More(); ex.Next()) {
        double a = 0, b = 0;
        Standard_Boolean stored = Standard_True;
        const Handle(Geom2d_Curve) pcurve =
            BRep_Tool::CurveOnSurface(TopoDS::Edge(ex.Current()), TopoDS::Face(fx.Current()), a, b, &stored);
        if (stored && kept.IsKept(pcurve)) ++count;
      }
    return count;
  };
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    const TopoDS_Shape shape = make();
    DropProjectedPlanePCurves(shape);  // as a transfer gives the plane faces
    xt::KeptPlanePCurves kept;
    const Handle(XSAlgo_AlgoContainer) previous = xt::StorePlanePCurvesWhileHealing(xt::StepHealingRoad::light, &kept);
    STEPControl_Controller::Init();
    Handle(Standard_Transient) info;
    const TopoDS_Shape healed = XSAlgo::AlgoContainer()->ProcessShape(
        shape, 1e-4, 1.0, "read.step.resource.name", "read.step.sequence", info, Message_ProgressRange());
    xt::RestoreHealing(previous);
    ASSERT_FALSE(healed.IsNull());
    EXPECT_FALSE(healed.IsSame(shape)) << "the fixture needs no mend";
    EXPECT_GT(keptOn(healed, kept) + keptOn(shape, kept), 0) << "no p-curve was kept";
    xt::DropKeptPCurves(kept);
    EXPECT_EQ(keptOn(healed, kept), 0);
    EXPECT_EQ(keptOn(shape, kept), 0);
  }
}

}  // namespace
}  // namespace kivu::pk
