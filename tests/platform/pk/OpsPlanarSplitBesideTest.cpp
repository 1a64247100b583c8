// The plane split of a sheet along a quarter disk's outline and a rectangle whose side passes
// outside the quarter's arc, nearest to it at the side's middle, a little beyond the splitter's reach
// (the sum of the edges' tolerances and the confusion distance, 3e-7): the splitter finds nothing
// between the two, and the split in the plane makes its faces, wherever the sheet lies and whatever
// the circle's size.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepTools_History.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "PlanarSplitSheets.h"
#include "pk/ops/PlanarFaceSplit.h"

namespace planar_split_beside_test {

using kivu::pk::ops::CompareFaceSplits;
using kivu::pk::ops::PlanarFaceSplit;

using planar_split_sheets::Frame;
using planar_split_sheets::SquareSheet;

TEST(PlanarSplitBeside, ARectanglesSideJustBeyondTheReachOfACircleGivesTheSplittersFaces) {
  const std::vector<std::pair<const char*, Frame>> frames = {
      {"at the origin", Frame{gp_Ax3(gp_Pnt(0, 0, 0), gp::DZ(), gp::DX())}},
      {"far off, tilted", Frame{gp_Ax3(gp_Pnt(2.5, -1.75, 0.8), gp_Dir(0.2, -0.3, 1.0), gp_Dir(1.0, 0.0, -0.2))}}};
  struct Gap {
    double gap;
    bool planar;  // split in the plane; else refused, or the splitter's faces all the same
  };
  const std::vector<Gap> gaps = {{2.9e-7, false}, {3.04e-7, true}, {3.07e-7, true}, {3.2e-7, true}};
  for (const auto& [where, frame] : frames)
    for (const double r : {0.0025, 0.0065, 0.05})
      for (const double half : {1e-4, 5e-4})
        for (const Gap& g : gaps) {
          char trace[200];
          std::snprintf(trace, sizeof trace, "%s, radius %g, side %g long, gap %g", where, r, 2.0 * half, g.gap);
          SCOPED_TRACE(trace);
          const double size = 4.0 * r, x = r + g.gap, w = 0.5 * r;
          const TopoDS_Shell sheet = SquareSheet(frame, size);
          const gp_Circ circ(gp_Ax2(frame.axes.Location(), frame.axes.Direction(), frame.axes.XDirection()), r);
          // A quarter of the disk, its arc facing the rectangle.
          const gp_Pnt centre = frame.At(0, 0), a0 = frame.At(r * std::cos(M_PI / 4), -r * std::sin(M_PI / 4)),
                       a1 = frame.At(r * std::cos(M_PI / 4), r * std::sin(M_PI / 4));
          std::vector<TopoDS_Edge> edges = {BRepBuilderAPI_MakeEdge(circ, -M_PI / 4, M_PI / 4).Edge(),
                                            BRepBuilderAPI_MakeEdge(a1, centre).Edge(),
                                            BRepBuilderAPI_MakeEdge(centre, a0).Edge()};
          const gp_Pnt corners[4] = {frame.At(x, -half), frame.At(x, half), frame.At(x + w, half), frame.At(x + w, -half)};
          for (int k = 0; k < 4; ++k) edges.push_back(BRepBuilderAPI_MakeEdge(corners[k], corners[(k + 1) % 4]).Edge());
          TopoDS_Shape out;
          opencascade::handle<BRepTools_History> own;
          std::string why;
          const bool made = PlanarFaceSplit(sheet, edges, out, own, &why);
          if (g.planar) {
            ASSERT_TRUE(made) << why;
          }
          if (!made) continue;
          // The quarter disk, the rectangle and the rest of the sheet, each valid.
          std::vector<double> areas;
          for (TopExp_Explorer ex(out, TopAbs_FACE); ex.More(); ex.Next()) {
            GProp_GProps p;
            BRepGProp::SurfaceProperties(ex.Current(), p);
            areas.push_back(std::abs(p.Mass()));
            EXPECT_TRUE(BRepCheck_Analyzer(ex.Current()).IsValid());
          }
          std::sort(areas.begin(), areas.end());
          const double disk = 0.25 * M_PI * r * r, rect = 2.0 * half * w, all = size * size;
          ASSERT_EQ(areas.size(), 3u);
          EXPECT_NEAR(areas[0], std::min(disk, rect), 1e-9 * all);
          EXPECT_NEAR(areas[1], std::max(disk, rect), 1e-9 * all);
          EXPECT_NEAR(areas[2], all - disk - rect, 1e-9 * all);
          // The splitter's faces, edges and lengths.
          BRepAlgoAPI_Splitter splitter;
          TopTools_ListOfShape args, tools;
          args.Append(sheet);
          for (const TopoDS_Edge& e : edges) tools.Append(e);
          splitter.SetArguments(args);
          splitter.SetTools(tools);
          splitter.SetRunParallel(false);
          splitter.SetToFillHistory(true);
          splitter.Build();
          ASSERT_TRUE(splitter.IsDone());
          EXPECT_EQ(CompareFaceSplits(sheet, *own, *splitter.History()), "");
        }
}

}  // namespace planar_split_beside_test
