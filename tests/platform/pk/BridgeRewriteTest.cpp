// A body rebuilt in place after an imprint writes only the records that change, and ends with the
// store the whole rewrite leaves: the same records under the same tags (new ones numbered alike), the
// same lists in the same order, the same geometry and tolerances, and the same next tag. Each imprint
// runs twice on one sheet, rolled back in between: once with every record written again, once the
// usual way. The imprints are of curves and, as the splitter makes them, of the outlines of sheets.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "BridgeTestSupport.h"
#include "StoreFixtures.h"
#include "pk/api/pk.h"
#include "pk/bridge/Bridge.h"
#include "pk/ops/ImprintPaths.h"

namespace kivu::pk {
namespace {

using store::Tag;

// The rectangle from (x0, y0) to (x1, y1) on z = 0, counter-clockwise seen from +z.
TopoDS_Wire RectangleWire(double x0, double y0, double x1, double y1) {
  BRepBuilderAPI_MakePolygon poly;
  poly.Add(gp_Pnt(x0, y0, 0));
  poly.Add(gp_Pnt(x1, y0, 0));
  poly.Add(gp_Pnt(x1, y1, 0));
  poly.Add(gp_Pnt(x0, y1, 0));
  poly.Close();
  return poly.Wire();
}

// A planar sheet of 3 x 2 unit squares of side 10 on z = 0 (x from 0 to 30, y from 0 to 20), six
// faces sewn along their shared edges; with `holes`, every square but the first (at the origin) has
// a round hole of radius 1.5 about its centre; with `nurbs`, its B-surface copy.
Tag GridSheet(bool nurbs, bool holes = false) {
  BRepBuilderAPI_Sewing sew;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) {
      const double x0 = 10.0 * i, y0 = 10.0 * j;
      BRepBuilderAPI_MakeFace mk(gp_Pln(gp_Pnt(0, 0, 0), gp::DZ()), RectangleWire(x0, y0, x0 + 10.0, y0 + 10.0), true);
      if (holes && (i > 0 || j > 0)) {
        const gp_Circ c(gp_Ax2(gp_Pnt(x0 + 5.0, y0 + 5.0, 0), gp::DZ()), 1.5);
        mk.Add(TopoDS::Wire(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(c).Edge()).Wire().Reversed()));
      }
      sew.Add(mk.Face());
    }
  sew.Perform();
  TopoDS_Shape shape = sew.SewedShape();
  if (nurbs) shape = BRepBuilderAPI_NurbsConvert(shape, true).Shape();
  Tag body = 0;
  EXPECT_TRUE(bridge::ShapeToBody(bridgetest::Session(), shape, bridge::FromShapeOptions{}, body).ok());
  return body;
}

// Whether two geometry objects are the same curve or surface: one object, or of one kind and through
// the same points at the same parameters.
template <class G>
bool SameGeometry(const std::shared_ptr<const G>& a, const std::shared_ptr<const G>& b) {
  if (a == b) return true;
  if (!a || !b || typeid(*a) != typeid(*b)) return false;
  if constexpr (std::is_same_v<G, geom::Point>) {
    return a->Pvec() == b->Pvec();
  } else if constexpr (std::is_same_v<G, geom::Curve>) {
    const geom::Interval pa = a->Param().range, pb = b->Param().range;
    if (!(pa == pb)) return false;
    for (int k = 0; k <= 4; ++k) {
      const double t = std::isfinite(pa.Length()) ? pa.low + pa.Length() * k / 4.0 : k - 2.0;
      geom::Vec3 p, q;
      if (!a->Eval(t, 0, &p) || !b->Eval(t, 0, &q) || !(p == q)) return false;
    }
    return true;
  } else {
    const geom::SurfaceParamInfo pa = a->Param(), pb = b->Param();
    if (!(pa.u.range == pb.u.range) || !(pa.v.range == pb.v.range)) return false;
    auto finite = [](double lo, double hi, int k) {
      const double l = std::isfinite(lo) ? lo : -10.0, h = std::isfinite(hi) ? hi : 10.0;
      return l + (h - l) * k / 2.0;
    };
    for (int i = 0; i <= 2; ++i)
      for (int j = 0; j <= 2; ++j) {
        geom::Vec3 p, q;
        const double u = finite(pa.u.range.low, pa.u.range.high, i), v = finite(pa.v.range.low, pa.v.range.high, j);
        if (!a->Eval(u, v, 0, 0, &p) || !b->Eval(u, v, 0, 0, &q) || !(p == q)) return false;
      }
    return true;
  }
}

// Every record of the session by tag, and the next tag it hands out.
struct Outcome {
  std::map<Tag, store::Record> records;
  Tag next = 0;
};

Outcome Take() {
  const store::Session& s = bridgetest::Session();
  Outcome o;
  for (const auto& [ptag, part] : s.partitions())
    for (const auto& [tag, rec] : part.state.records) o.records.emplace(tag, *rec);
  o.next = s.PeekNextTag();
  return o;
}

// The first difference between two outcomes ("" when there is none). Geometry made anew on each road
// is compared by what it is; everything else field by field.
std::string Difference(const Outcome& whole, const Outcome& planned) {
  if (whole.next != planned.next)
    return "next tag " + std::to_string(whole.next) + " against " + std::to_string(planned.next);
  for (const auto& [tag, rec] : whole.records)
    if (!planned.records.count(tag)) return "record " + std::to_string(tag) + " is missing";
  for (const auto& [tag, rec] : planned.records) {
    auto w = whole.records.find(tag);
    if (w == whole.records.end()) return "record " + std::to_string(tag) + " is extra";
    store::Record a = w->second, b = rec;
    bool same_geometry = true;
    if (auto* pa = std::get_if<store::PointEnt>(&a); pa && std::holds_alternative<store::PointEnt>(b)) {
      auto* pb = std::get_if<store::PointEnt>(&b);
      same_geometry = SameGeometry(pa->geom, pb->geom);
      pa->geom = pb->geom = nullptr;
    } else if (auto* ca = std::get_if<store::CurveEnt>(&a); ca && std::holds_alternative<store::CurveEnt>(b)) {
      auto* cb = std::get_if<store::CurveEnt>(&b);
      same_geometry = SameGeometry(ca->geom, cb->geom);
      ca->geom = cb->geom = nullptr;
    } else if (auto* sa = std::get_if<store::SurfaceEnt>(&a); sa && std::holds_alternative<store::SurfaceEnt>(b)) {
      auto* sb = std::get_if<store::SurfaceEnt>(&b);
      same_geometry = SameGeometry(sa->geom, sb->geom);
      sa->geom = sb->geom = nullptr;
    }
    if (!same_geometry) return "the geometry of record " + std::to_string(tag) + " differs";
    if (!(a == b)) return "record " + std::to_string(tag) + " differs";
  }
  return "";
}

PK_CURVE_t Circle(double x, double y, double r) {
  PK_CIRCLE_sf_t sf;
  sf.basis_set.location = {{x, y, 0}};
  sf.basis_set.axis = {{0, 0, 1}};
  sf.basis_set.ref_direction = {{1, 0, 0}};
  sf.radius = r;
  PK_CIRCLE_t circle = 0;
  EXPECT_EQ(PK_CIRCLE_create(&sf, &circle), PK_ERROR_no_errors);
  return circle;
}

struct Imprint {
  const char* name;
  std::function<PK_CURVE_t()> curve;
  PK_INTERVAL_t interval;
  size_t faces_after;  // of the six
};

TEST(BridgeRewrite, AnImprintOnASheetLeavesTheRecordsTheWholeRewriteLeaves) {
  const std::vector<Imprint> imprints = {
      // A circle inside the first square: that face alone is split, its edges untouched.
      {"one face", [] { return Circle(5, 5, 2); }, {{0.0, 2.0 * M_PI}}, 7},
      // A line across the lower row: three faces split, their shared edges and the outer ones cut.
      {"several faces", [] { return storetest::LineInXY(0, 4, 1, 0); }, {{0.0, 30.0}}, 9},
      // A line across the upper left square, from the outer edge to the edge it shares with its
      // neighbour: both edges are split where the line ends.
      {"ending on edges", [] { return storetest::LineInXY(0, 13, 1, 0); }, {{0.0, 10.0}}, 7},
  };
  for (const bool nurbs : {false, true})
    for (const Imprint& im : imprints) {
      SCOPED_TRACE(std::string(im.name) + (nurbs ? ", B-surfaces" : ", planes"));
      storetest::FreshSession();
      store::Session& s = bridgetest::Session();
      const Tag body = GridSheet(nurbs);
      ASSERT_NE(body, 0);
      ASSERT_EQ(s.Get<store::Body>(body)->faces.size(), 6u);
      const PK_CURVE_t curve = im.curve();
      const Tag mark = s.MakeMark(s.current_partition());
      const Outcome before = Take();
      Outcome results[2];
      for (const bool whole : {true, false}) {
        const bool was = bridge::SetWholeRewrite(whole);
        int n_edges = 0, n_vertices = 0;
        PK_EDGE_t* edges = nullptr;
        PK_VERTEX_t* vertices = nullptr;
        const PK_ERROR_code_t e =
            PK_BODY_imprint_curve(body, curve, im.interval, &n_edges, &edges, &n_vertices, &vertices);
        bridge::SetWholeRewrite(was);
        ASSERT_EQ(e, PK_ERROR_no_errors);
        PK_MEMORY_free(edges);
        PK_MEMORY_free(vertices);
        EXPECT_GT(n_edges, 0);
        EXPECT_EQ(s.Get<store::Body>(body)->faces.size(), im.faces_after);
        EXPECT_EQ(bridgetest::BodyFaults(s, body), "");
        results[whole ? 0 : 1] = Take();
        if (whole) {
          ASSERT_TRUE(s.GotoMark(mark, nullptr));
          ASSERT_EQ(Difference(before, Take()), "") << "the roll-back";
        }
      }
      EXPECT_EQ(Difference(results[0], results[1]), "");
    }
}

// A one-face sheet on z = 0 bounded by the rectangle from (x0, y0) to (x1, y1).
Tag RewriteToolSheet(double x0, double y0, double x1, double y1) {
  const TopoDS_Face f = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0), gp::DZ()), RectangleWire(x0, y0, x1, y1), true);
  Tag body = 0;
  EXPECT_TRUE(bridge::ShapeToBody(bridgetest::Session(), f, bridge::FromShapeOptions{}, body).ok());
  return body;
}

struct ToolOutline {
  const char* name;
  double x0, y0, x1, y1;  // the tool sheet's rectangle
  size_t faces_after;     // of the grid's six
};

TEST(BridgeRewrite, TheSplitterImprintingAnOutlineLeavesTheRecordsTheWholeRewriteLeaves) {
  const std::vector<ToolOutline> outlines = {
      // Inside the square without a hole: that face alone is split along the closed outline.
      {"inside one face", 1, 1, 4, 4, 7},
      // Against the edge the first square shares with the second (whose hole it keeps clear of): the
      // second is split, the shared edge cut where the outline meets it.
      {"touching a face's boundary", 10, 2, 13, 5, 7},
      // Across that edge: both squares are split, the edge cut twice.
      {"across two faces", 7, 2, 13, 4, 8},
  };
  for (const bool nurbs : {false, true})
    for (const bool local : {true, false})
      for (const ToolOutline& out : outlines) {
        SCOPED_TRACE(std::string(out.name) + (nurbs ? ", B-surfaces" : ", planes") +
                     (local ? ", the faces near the outline" : ", the whole sheet"));
        storetest::FreshSession();
        store::Session& s = bridgetest::Session();
        const Tag target = GridSheet(nurbs, true), tool = RewriteToolSheet(out.x0, out.y0, out.x1, out.y1);
        ASSERT_NE(target, 0);
        ASSERT_NE(tool, 0);
        ASSERT_EQ(s.Get<store::Body>(target)->faces.size(), 6u);
        const store::TagList target_faces = s.Get<store::Body>(target)->faces;
        const store::TagList tool_faces = s.Get<store::Body>(tool)->faces;
        const Tag mark = s.MakeMark(s.current_partition());
        const Outcome before = Take();
        Outcome results[2];
        for (const bool whole : {true, false}) {
          const bool was = bridge::SetWholeRewrite(whole), was_direct = ops::ImprintDirectPaths(),
                     was_local = ops::ImprintLocalSplits();
          ops::ImprintDirectPaths() = false;
          ops::ImprintLocalSplits() = local;
          PK_imprint_o_t o;
          PK_imprint_o_m(o);
          o.imprint_tool = PK_LOGICAL_true;
          PK_imprint_r_t r{};
          const int n_target = static_cast<int>(target_faces.size()), n_tool = static_cast<int>(tool_faces.size());
          const PK_ERROR_code_t e =
              PK_FACE_imprint_faces(n_target, target_faces.data(), n_tool, tool_faces.data(), &o, &r);
          ops::ImprintDirectPaths() = was_direct;
          ops::ImprintLocalSplits() = was_local;
          bridge::SetWholeRewrite(was);
          ASSERT_EQ(e, PK_ERROR_no_errors);
          EXPECT_GT(r.n_target_edges, 0);
          PK_imprint_r_f(&r);
          EXPECT_EQ(s.Get<store::Body>(target)->faces.size(), out.faces_after);
          EXPECT_EQ(bridgetest::BodyFaults(s, target), "");
          results[whole ? 0 : 1] = Take();
          if (whole) {
            ASSERT_TRUE(s.GotoMark(mark, nullptr));
            ASSERT_EQ(Difference(before, Take()), "") << "the roll-back";
          }
        }
        EXPECT_EQ(Difference(results[0], results[1]), "");
      }
}

}  // namespace
}  // namespace kivu::pk
