// A body rebuilt in place after an imprint writes only the records that change, and ends with the
// store the whole rewrite leaves: the same records under the same tags (new ones numbered alike), the
// same lists in the same order, the same geometry and tolerances, and the same next tag. Each imprint
// runs twice on one sheet, rolled back in between: once with every record written again, once the
// usual way.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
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

namespace kivu::pk {
namespace {

using store::Tag;

// A planar sheet of 3 x 2 unit squares of side 10 on z = 0 (x from 0 to 30, y from 0 to 20), six
// faces sewn along their shared edges; with `nurbs`, its B-surface copy.
Tag GridSheet(bool nurbs) {
  BRepBuilderAPI_Sewing sew;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) {
      const double x0 = 10.0 * i, y0 = 10.0 * j, x1 = x0 + 10.0, y1 = y0 + 10.0;
      BRepBuilderAPI_MakePolygon poly;
      poly.Add(gp_Pnt(x0, y0, 0));
      poly.Add(gp_Pnt(x1, y0, 0));
      poly.Add(gp_Pnt(x1, y1, 0));
      poly.Add(gp_Pnt(x0, y1, 0));
      poly.Close();
      sew.Add(BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0), gp::DZ()), poly.Wire(), true).Face());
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

}  // namespace
}  // namespace kivu::pk
