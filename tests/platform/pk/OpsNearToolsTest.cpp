// A subtraction of sheets given only the tool's faces that reach the target: OCCT's cut comes out as
// with the whole tool, vertex for vertex (points and tolerances), edge for edge (tolerances, ranges
// and first vertices) and face for face (areas), in the same order, and so does the common part
// built from the same intersection. A face that reaches the target through the tolerance of one of
// its vertices stays; where nothing can be left out, or everything would be, the tool stays whole.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepGProp.hxx>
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
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "pk/ops/NearTools.h"

namespace kivu::pk {
namespace {

TopoDS_Face NearToolsRectangle(double x0, double y0, double x1, double y1, bool nurbs) {
  const TopoDS_Wire w =
      BRepBuilderAPI_MakePolygon(gp_Pnt(x0, y0, 0), gp_Pnt(x1, y0, 0), gp_Pnt(x1, y1, 0), gp_Pnt(x0, y1, 0), true)
          .Wire();
  TopoDS_Shape face = BRepBuilderAPI_MakeFace(gp_Pln(gp::Origin(), gp::DZ()), w, true).Face();
  if (nurbs) face = BRepBuilderAPI_NurbsConvert(face, true).Shape();
  return TopoDS::Face(face);
}

TopoDS_Face NearToolsDisc(double x, double y, double r, bool nurbs) {
  const gp_Circ c(gp_Ax2(gp_Pnt(x, y, 0), gp::DZ()), r);
  const TopoDS_Wire w = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(c).Edge()).Wire();
  TopoDS_Shape face = BRepBuilderAPI_MakeFace(gp_Pln(gp::Origin(), gp::DZ()), w, true).Face();
  if (nurbs) face = BRepBuilderAPI_NurbsConvert(face, true).Shape();
  return TopoDS::Face(face);
}

// A silhouette-like sheet: the strip [0, 50] x [0, 10] split at x = 10, 20, 30, 40 into five faces
// that share their edges, in one shell; as a B-surface copy, each face on a B-surface of its own.
TopoDS_Shape Strip(bool nurbs) {
  BRepAlgoAPI_Splitter split;
  TopTools_ListOfShape args, tools;
  args.Append(NearToolsRectangle(0, 0, 50, 10, false));
  for (double x : {10.0, 20.0, 30.0, 40.0})
    tools.Append(BRepBuilderAPI_MakeEdge(gp_Pnt(x, -1, 0), gp_Pnt(x, 11, 0)).Edge());
  split.SetArguments(args);
  split.SetTools(tools);
  split.Build();
  EXPECT_TRUE(split.IsDone());
  BRep_Builder b;
  TopoDS_Shell shell;
  b.MakeShell(shell);
  for (TopExp_Explorer ex(split.Shape(), TopAbs_FACE); ex.More(); ex.Next()) b.Add(shell, ex.Current());
  TopoDS_Compound c;
  b.MakeCompound(c);
  b.Add(c, shell);
  return nurbs ? BRepBuilderAPI_NurbsConvert(c, true).Shape() : TopoDS_Shape(c);
}

int FaceCountOf(const TopoDS_Shape& shape) {
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  return faces.Extent();
}

std::vector<std::string> NearToolsFacts(const TopoDS_Shape& shape) {
  std::vector<std::string> out;
  char buf[200];
  TopTools_IndexedMapOfShape vs, es, fs;
  TopExp::MapShapes(shape, TopAbs_VERTEX, vs);
  TopExp::MapShapes(shape, TopAbs_EDGE, es);
  TopExp::MapShapes(shape, TopAbs_FACE, fs);
  for (int i = 1; i <= vs.Extent(); ++i) {
    const TopoDS_Vertex& v = TopoDS::Vertex(vs(i));
    const gp_Pnt p = BRep_Tool::Pnt(v);
    std::snprintf(buf, sizeof buf, "v %.17g %.17g %.17g %.17g", p.X(), p.Y(), p.Z(), BRep_Tool::Tolerance(v));
    out.push_back(buf);
  }
  for (int i = 1; i <= es.Extent(); ++i) {
    const TopoDS_Edge& e = TopoDS::Edge(es(i));
    double a = 0, b = 0;
    BRep_Tool::Range(e, a, b);
    std::snprintf(buf, sizeof buf, "e %.17g %.17g %.17g %d", BRep_Tool::Tolerance(e), a, b,
                  vs.FindIndex(TopExp::FirstVertex(e)));
    out.push_back(buf);
  }
  for (int i = 1; i <= fs.Extent(); ++i) {
    GProp_GProps g;
    BRepGProp::SurfaceProperties(fs(i), g);
    std::snprintf(buf, sizeof buf, "f %d %.17g", static_cast<int>(fs(i).Orientation()), g.Mass());
    out.push_back(buf);
  }
  return out;
}

// The cut of the target by the tools, and the common part built from the same intersection.
struct CutFacts {
  std::vector<std::string> cut, common;
};

CutFacts CutBy(const TopoDS_Shape& target, const TopTools_ListOfShape& tools) {
  TopTools_ListOfShape args;
  args.Append(target);
  BRepAlgoAPI_Cut cut;
  cut.SetArguments(args);
  cut.SetTools(tools);
  cut.SetRunParallel(false);
  cut.Build();
  EXPECT_TRUE(cut.IsDone());
  BRepAlgoAPI_Common common(*cut.DSFiller());
  common.SetArguments(args);
  common.SetTools(tools);
  common.SetRunParallel(false);
  common.Build();
  EXPECT_TRUE(common.IsDone());
  return {NearToolsFacts(cut.Shape()), NearToolsFacts(common.Shape())};
}

// The cut of a fresh target by a fresh strip (OCCT may widen the tolerances of the shapes it is
// given), whole or by the faces that reach the target, of which there are `kept`.
CutFacts CutOfStrip(const std::function<TopoDS_Shape()>& target_of, const std::function<TopoDS_Shape()>& strip_of,
                    bool near_only, int kept) {
  const TopoDS_Shape target = target_of();
  TopTools_ListOfShape tools;
  tools.Append(strip_of());
  if (near_only) {
    TopTools_ListOfShape near;
    EXPECT_TRUE(ops::ToolsNearTarget(target, tools, near));
    EXPECT_EQ(near.Extent(), 1);
    if (near.Extent() != 1) return {};
    EXPECT_EQ(near.First().ShapeType(), TopAbs_COMPOUND);
    EXPECT_EQ(FaceCountOf(near.First()), kept);
    tools = near;
  }
  return CutBy(target, tools);
}

TEST(OpsNearTools, CutByTheFacesThatReachTheTargetIsTheCutByTheWholeTool) {
  struct Case {
    const char* name;
    std::function<TopoDS_Shape(bool)> target;
    int kept;  // faces of the strip handed to the cut
  };
  const Case cases[] = {
      {"a square across one face", [](bool n) { return NearToolsRectangle(12, 2, 18, 14, n); }, 1},
      {"a square across an edge between two faces", [](bool n) { return NearToolsRectangle(15, 2, 25, 14, n); }, 2},
      {"a disc across the strip's end", [](bool n) { return NearToolsDisc(50, 5, 3, n); }, 1},
      {"a square inside one face", [](bool n) { return NearToolsRectangle(31, 1, 39, 9, n); }, 1},
      {"a square touching the strip along its edge", [](bool n) { return NearToolsRectangle(12, 10, 18, 16, n); },
       1},
      {"a square covering two faces and more", [](bool n) { return NearToolsRectangle(1, -1, 19, 11, n); }, 2},
  };
  for (const bool nurbs : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (nurbs ? " (B-surface copy)" : ""));
      const auto target = [&] { return c.target(nurbs); };
      const auto strip = [&] { return Strip(nurbs); };
      const CutFacts all = CutOfStrip(target, strip, false, 0), some = CutOfStrip(target, strip, true, c.kept);
      EXPECT_FALSE(all.cut.empty() && all.common.empty());
      EXPECT_EQ(some.cut, all.cut);
      EXPECT_EQ(some.common, all.common);
    }
}

TEST(OpsNearTools, FacesReachingTheTargetStayAndOtherwiseTheToolIsWhole) {
  for (const bool nurbs : {false, true}) {
    SCOPED_TRACE(nurbs ? "B-surface copy" : "planes");
    TopTools_ListOfShape near;
    {
      // A vertex of the strip's last face whose tolerance reaches a square beyond the strip's end:
      // that face stays, and the cut is the whole tool's.
      const auto target = [&] { return NearToolsRectangle(50.5, 0, 55, 10, nurbs); };
      const auto strip = [&] {
        const TopoDS_Shape shape = Strip(nurbs);
        TopTools_IndexedMapOfShape vertices;
        TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
        for (int i = 1; i <= vertices.Extent(); ++i) {
          const TopoDS_Vertex& v = TopoDS::Vertex(vertices(i));
          if (BRep_Tool::Pnt(v).Distance(gp_Pnt(50, 0, 0)) < 1e-9) BRep_Builder().UpdateVertex(v, 0.6);
        }
        return shape;
      };
      const CutFacts all = CutOfStrip(target, strip, false, 0), some = CutOfStrip(target, strip, true, 1);
      EXPECT_EQ(some.cut, all.cut);
      EXPECT_EQ(some.common, all.common);
    }
    near.Clear();
    const auto declines = [&](const TopoDS_Shape& target, const TopTools_ListOfShape& tools) {
      return !ops::ToolsNearTarget(target, tools, near) && near.IsEmpty();
    };
    TopTools_ListOfShape strip;
    strip.Append(Strip(nurbs));
    // Every face reaches a square across the whole strip: nothing to leave out.
    EXPECT_TRUE(declines(NearToolsRectangle(-1, 2, 51, 8, nurbs), strip));
    // A square beside the strip reaches none of its faces.
    EXPECT_TRUE(declines(NearToolsRectangle(10, 20, 20, 30, nurbs), strip));
    // Two tools meet one another as well as the target.
    TopTools_ListOfShape two = strip;
    two.Append(NearToolsRectangle(100, 0, 110, 10, nurbs));
    EXPECT_TRUE(declines(NearToolsRectangle(12, 2, 18, 14, nurbs), two));
    // A tool holding an edge beside its faces.
    BRep_Builder b;
    TopoDS_Compound mixed;
    b.MakeCompound(mixed);
    b.Add(mixed, strip.First());
    b.Add(mixed, BRepBuilderAPI_MakeEdge(gp_Pnt(0, 20, 0), gp_Pnt(50, 20, 0)).Edge());
    TopTools_ListOfShape odd;
    odd.Append(mixed);
    EXPECT_TRUE(declines(NearToolsRectangle(12, 2, 18, 14, nurbs), odd));
  }
}

}  // namespace
}  // namespace kivu::pk
