// The judgement of the shapes face deletion, sewing and capping make: a sound solid is valid and
// measured, a faulty one is not valid, whether the shape is small or as large as a healed part (whose
// analysis and volume integration are shared among threads) or small with many faces on B-surfaces
// (whose volume integration is shared among threads); the volume is OCCT's own to the bit,
// and the measure alone gives the same solids and volume; a judgement given that measure is the
// judgement of the shape alone; a shape judged about another's centre gets from the faces they share
// what that one's measure gets; faces' volumes kept from one integration give a later one about the
// same point what integrating them gives, and nothing about another point or for the face reversed.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Ax2.hxx>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "pk/ops/DeleteSupport.h"

namespace kivu::pk::judgetest {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The plate [0, 10 nx] x [0, 10 ny] x [0, 5] drilled through by a hole of radius 2 in the middle of
// each 10 x 10 square; as OCCT's NURBS conversion when asked.
TopoDS_Shape DrilledPlate(int nx, int ny, bool nurbs) {
  TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10.0 * nx, 10.0 * ny, 5).Shape();
  TopTools_ListOfShape tools;
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < ny; ++j)
      tools.Append(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10.0 * i + 5, 10.0 * j + 5, -1), gp::DZ()), 2, 7).Shape());
  TopTools_ListOfShape args;
  args.Append(plate);
  BRepAlgoAPI_Cut cut;
  cut.SetArguments(args);
  cut.SetTools(tools);
  cut.Build();
  if (!cut.IsDone()) return {};
  TopoDS_Shape s = cut.Shape();
  if (nurbs) {
    BRepBuilderAPI_NurbsConvert convert(s, Standard_True);
    if (!convert.IsDone()) return {};
    s = convert.Shape();
  }
  return s;
}

int FacesAndEdges(const TopoDS_Shape& s) {
  TopTools_IndexedMapOfShape faces, edges;
  TopExp::MapShapes(s, TopAbs_FACE, faces);
  TopExp::MapShapes(s, TopAbs_EDGE, edges);
  return faces.Extent() + edges.Extent();
}

enum class Fault { None, VertexOffItsEdges, FaceMissing };

// A copy of the solid with the fault: the last vertex moved 0.5 off the edges that end in it, or the
// solid remade without its last face.
TopoDS_Shape WithFault(const TopoDS_Shape& solid, Fault fault) {
  BRepBuilderAPI_Copy copier(solid, Standard_True, Standard_False);
  TopoDS_Shape s = copier.Shape();
  BRep_Builder bb;
  if (fault == Fault::VertexOffItsEdges) {
    TopTools_IndexedMapOfShape vertices;
    TopExp::MapShapes(s, TopAbs_VERTEX, vertices);
    const TopoDS_Vertex v = TopoDS::Vertex(vertices(vertices.Extent()));
    const gp_Pnt p = BRep_Tool::Pnt(v);
    bb.UpdateVertex(v, gp_Pnt(p.X() + 0.5, p.Y(), p.Z()), 1e-7);
  } else if (fault == Fault::FaceMissing) {
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(s, TopAbs_FACE, faces);
    TopoDS_Shell shell;
    bb.MakeShell(shell);
    for (int i = 1; i < faces.Extent(); ++i) bb.Add(shell, faces(i));
    TopoDS_Solid open;
    bb.MakeSolid(open);
    bb.Add(open, shell);
    s = open;
  }
  return s;
}

TEST(DeleteJudge, SoundAndFaultySolidsOfEverySize) {
  struct Case {
    const char* name;
    int nx, ny;
    bool large;     // past the size whose analysis is shared among threads
    bool freeform;  // of B-surfaces, enough faces for the volume to be integrated on threads
  };
  const std::vector<Case> sizes = {
      {"one hole", 1, 1, false, false}, {"four holes", 2, 2, false, true}, {"seventy holes", 10, 7, true, true}};
  const std::vector<std::pair<Fault, const char*>> faults = {
      {Fault::None, "sound"}, {Fault::VertexOffItsEdges, "vertex off its edges"}, {Fault::FaceMissing, "face missing"}};
  for (const Case& c : sizes)
    for (bool nurbs : {false, true}) {
      const TopoDS_Shape plate = DrilledPlate(c.nx, c.ny, nurbs);
      ASSERT_FALSE(plate.IsNull()) << c.name;
      // The volume of the plate less its holes; OCCT integrates over B-surfaces to a few parts in a
      // thousand.
      const double volume = 100.0 * c.nx * c.ny * 5 - c.nx * c.ny * kPi * 4 * 5;
      for (const auto& [fault, what] : faults) {
        const std::string name = std::string(c.name) + (nurbs ? " (B-surfaces), " : ", ") + what;
        const TopoDS_Shape shape = WithFault(plate, fault);
        EXPECT_EQ(ops::deleting::AnalysedInParallel(shape), c.large) << name << ": " << FacesAndEdges(shape);
        EXPECT_EQ(ops::deleting::MeasuredInParallel(shape), c.large || (nurbs && c.freeform)) << name;
        const ops::deleting::ShapeVerdict v = ops::deleting::Judge(shape);
        EXPECT_FALSE(v.cut_off) << name;
        EXPECT_EQ(v.valid, fault == Fault::None) << name;
        // The same answer as OCCT's analysis on one thread.
        EXPECT_EQ(v.valid, BRepCheck_Analyzer(shape, Standard_True, Standard_False).IsValid()) << name;
        EXPECT_EQ(v.solids, 1) << name;
        // The volume OCCT's integration gives on one thread, to the bit: a verdict compares volumes.
        GProp_GProps props;
        BRepGProp::VolumeProperties(shape, props);
        EXPECT_EQ(v.volume, props.Mass()) << name;
        if (fault == Fault::None) {
          EXPECT_NEAR(v.volume, volume, (nurbs ? 5e-3 : 1e-9) * volume) << name;
        }
        // The measure without the analysis finds what the judgement found, and says nothing of validity.
        const ops::deleting::ShapeVerdict m = ops::deleting::Measure(shape);
        EXPECT_FALSE(m.valid) << name;
        EXPECT_FALSE(m.cut_off) << name;
        EXPECT_EQ(m.solids, v.solids) << name;
        EXPECT_EQ(m.volume, v.volume) << name;
        // Judged after that measure, it is judged as it is judged alone.
        const ops::deleting::ShapeVerdict after = ops::deleting::Judge(shape, m);
        EXPECT_EQ(after.valid, v.valid) << name;
        EXPECT_EQ(after.solids, v.solids) << name;
        EXPECT_EQ(after.volume, v.volume) << name;
        EXPECT_FALSE(after.cut_off) << name;
        EXPECT_FALSE(after.unmeasured) << name;
      }
      // A shell without a solid has no volume to measure: judged after its measure, its faces are
      // still analysed.
      TopoDS_Shell shell;
      for (TopExp_Explorer ex(WithFault(plate, Fault::VertexOffItsEdges), TopAbs_SHELL); ex.More(); ex.Next())
        shell = TopoDS::Shell(ex.Current());
      ASSERT_FALSE(shell.IsNull());
      const ops::deleting::ShapeVerdict bare = ops::deleting::Judge(shell);
      const ops::deleting::ShapeVerdict bare_after = ops::deleting::Judge(shell, ops::deleting::Measure(shell));
      EXPECT_FALSE(bare.valid) << c.name;
      EXPECT_EQ(bare_after.valid, bare.valid) << c.name;
      EXPECT_EQ(bare_after.solids, 0) << c.name;
    }
  // Nothing to judge.
  const ops::deleting::ShapeVerdict none = ops::deleting::Judge(TopoDS_Shape());
  EXPECT_FALSE(none.valid);
  EXPECT_EQ(none.solids, 0);
}

// The shape with the vertex (3, 0, 5) put on its edge from (0, 0, 5) to (10, 0, 5): the same faces,
// the edge in two, one vertex more.
TopoDS_Shape WithEdgeSplit(const TopoDS_Shape& shape) {
  TopTools_ListOfShape args, tools;
  args.Append(shape);
  tools.Append(BRepBuilderAPI_MakeVertex(gp_Pnt(3, 0, 5)).Vertex());
  BRepAlgoAPI_Splitter split;
  split.SetArguments(args);
  split.SetTools(tools);
  split.Build();
  if (!split.IsDone()) return {};
  for (TopExp_Explorer ex(split.Shape(), TopAbs_SOLID); ex.More();) return ex.Current();
  return {};
}

int Vertices(const TopoDS_Shape& s) {
  TopTools_IndexedMapOfShape vertices;
  TopExp::MapShapes(s, TopAbs_VERTEX, vertices);
  return vertices.Extent();
}

// Each drilled plate (one hole, 70 holes; each also of B-surfaces) with the same plate with one of its
// edges split, handed to `check` under the case's name.
void ForEachSplitPlate(
    const std::function<void(const std::string&, const TopoDS_Shape&, const TopoDS_Shape&, bool)>& check) {
  for (const auto& [nx, ny] : {std::pair{1, 1}, std::pair{10, 7}})
    for (bool nurbs : {false, true}) {
      const std::string name = std::to_string(nx * ny) + (nurbs ? " holes (B-surfaces)" : " holes");
      const TopoDS_Shape plate = DrilledPlate(nx, ny, nurbs);
      ASSERT_FALSE(plate.IsNull()) << name;
      const TopoDS_Shape split = WithEdgeSplit(plate);
      ASSERT_FALSE(split.IsNull()) << name;
      check(name, plate, split, nurbs);
    }
}

// Integrated about the mean of its own vertices, a shape's volume on B-surfaces moves with that point
// by far more than the faces it does not share with another shape hold; about the other's point, it
// moves by those faces alone (here none).
TEST(DeleteJudge, AShapeJudgedAboutAnothersCentreGetsTheSameFromTheFacesTheyShare) {
  ForEachSplitPlate([](const std::string& name, const TopoDS_Shape& plate, const TopoDS_Shape& split, bool nurbs) {
      ASSERT_EQ(Vertices(split), Vertices(plate) + 1) << name;
      const ops::deleting::ShapeVerdict own = ops::deleting::Measure(plate);
      const ops::deleting::ShapeVerdict about = ops::deleting::JudgeAbout(split, plate);
      EXPECT_TRUE(about.valid) << name;
      EXPECT_FALSE(about.cut_off) << name;
      EXPECT_EQ(about.solids, 1) << name;
      EXPECT_NEAR(about.volume, own.volume, 1e-12 * own.volume) << name;
      // Judged alone, about its own point.
      const ops::deleting::ShapeVerdict alone = ops::deleting::Judge(split);
      EXPECT_TRUE(alone.valid) << name;
      if (nurbs)
        EXPECT_GT(std::abs(alone.volume - own.volume), 1e-6 * own.volume) << name;
      else
        EXPECT_NEAR(alone.volume, own.volume, 1e-12 * own.volume) << name;
  });
}


int IntegratedFaces(const TopoDS_Shape& s) {
  int n = 0;
  for (TopExp_Explorer ex(s, TopAbs_FACE); ex.More(); ex.Next())
    n += ex.Current().Orientation() == TopAbs_FORWARD || ex.Current().Orientation() == TopAbs_REVERSED;
  return n;
}

void ExpectSameVerdict(const ops::deleting::ShapeVerdict& a, const ops::deleting::ShapeVerdict& b,
                       const std::string& name) {
  EXPECT_EQ(a.valid, b.valid) << name;
  EXPECT_EQ(a.solids, b.solids) << name;
  EXPECT_EQ(a.volume, b.volume) << name;  // to the bit
  EXPECT_EQ(a.cut_off, b.cut_off) << name;
  EXPECT_EQ(a.unmeasured, b.unmeasured) << name;
}

// The judgements of a merge (the merged shape about the healed one's point, then the healed one
// measured or judged) share the volumes of the faces both shapes hold; each gives what it gives
// alone. A shape integrated about another point, or its faces reversed, gets nothing kept.
TEST(DeleteJudge, FaceVolumesKeptAboutOnePointGiveWhatIntegratingTheFacesGives) {
  ForEachSplitPlate([](const std::string& name, const TopoDS_Shape& plate, const TopoDS_Shape& split, bool) {
      const int faces = IntegratedFaces(plate);

      ops::deleting::FaceVolumes kept;
      ExpectSameVerdict(ops::deleting::JudgeAbout(split, plate, &kept), ops::deleting::JudgeAbout(split, plate),
                        name + ", merged shape");
      EXPECT_EQ(kept.Given(), 0u) << name;
      // The plate's own measure takes from the split shape's integration every face the split left
      // as it was (all but the faces along the split edge).
      ExpectSameVerdict(ops::deleting::Measure(plate, &kept), ops::deleting::Measure(plate), name + ", measure");
      EXPECT_GE(kept.Given(), static_cast<std::size_t>(faces - 2)) << name;
      EXPECT_LT(kept.Given(), static_cast<std::size_t>(faces)) << name;
      // Now every face of the plate is kept: judged, it integrates none of them.
      const std::size_t before = kept.Given();
      ExpectSameVerdict(ops::deleting::Judge(plate, &kept), ops::deleting::Judge(plate), name + ", judgement");
      EXPECT_EQ(kept.Given() - before, static_cast<std::size_t>(faces)) << name;

      // The split shape about its own point: nothing kept for it (on B-surfaces the volumes about the
      // plate's point differ from its own by far more than a bit).
      const std::size_t about_plate = kept.Given();
      ExpectSameVerdict(ops::deleting::Measure(split, &kept), ops::deleting::Measure(split), name + ", own point");
      EXPECT_EQ(kept.Given(), about_plate) << name;

      // The plate reversed, about the same point: its faces reversed are other faces, whose volumes
      // are the negated ones.
      ops::deleting::FaceVolumes forward;
      const ops::deleting::ShapeVerdict upright = ops::deleting::Measure(plate, &forward);
      const TopoDS_Shape reversed = plate.Reversed();
      const ops::deleting::ShapeVerdict inverted = ops::deleting::Measure(reversed, &forward);
      ExpectSameVerdict(inverted, ops::deleting::Measure(reversed), name + ", reversed");
      EXPECT_LT(inverted.volume, 0.0) << name;
      EXPECT_NEAR(inverted.volume, -upright.volume, 1e-9 * upright.volume) << name;
      EXPECT_EQ(forward.Given(), 0u) << name;
  });
}

}  // namespace
}  // namespace kivu::pk::judgetest
