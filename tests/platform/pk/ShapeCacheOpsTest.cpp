// The cached OCCT shapes of bodies against the kernel operations that change bodies: after any of
// them the cache hands out a shape made from the body's new records, the same to the last digit as a
// fresh conversion; and the imprints and booleans, whose OCCT algorithms raise the tolerances of their
// arguments' vertices and edges in place, never work on a cached shape, which stays as it was.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Pln.hxx>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "StoreFixtures.h"
#include "pk/api/pk.h"
#include "pk/bridge/Bridge.h"
#include "pk/ops/ShapeCache.h"
#include "pk/store/Store.h"

// A namespace of its own: the test sources are compiled together in batches.
namespace kivu::pk::shapecacheops {
namespace {

using store::Tag;

// A one-face sheet on z = 0, normal +z, bounded by the rectangle [x0, x1] x [y0, y1].
PK_BODY_t RectSheet(double x0, double y0, double x1, double y1) {
  BRepBuilderAPI_MakePolygon poly;
  for (const gp_Pnt& p : {gp_Pnt(x0, y0, 0), gp_Pnt(x1, y0, 0), gp_Pnt(x1, y1, 0), gp_Pnt(x0, y1, 0)}) poly.Add(p);
  poly.Close();
  const TopoDS_Face face = BRepBuilderAPI_MakeFace(gp_Pln(gp::Origin(), gp::DZ()), poly.Wire(), true).Face();
  Tag body = 0;
  const bridge::Status st = bridge::ShapeToBody(store::TheSession(), face, bridge::FromShapeOptions{}, body);
  EXPECT_TRUE(st.ok()) << st.message;
  return body;
}

// The block [0, x] x [0, y] x [0, z].
PK_BODY_t SolidBlock(double x, double y, double z) {
  PK_AXIS2_sf_t basis{};
  basis.location = {{x / 2, y / 2, 0}};
  basis.axis = {{0, 0, 1}};
  basis.ref_direction = {{1, 0, 0}};
  PK_BODY_t b = 0;
  EXPECT_EQ(PK_BODY_create_solid_block(x, y, z, &basis, &b), PK_ERROR_no_errors);
  return b;
}

std::vector<PK_FACE_t> Faces(PK_BODY_t body) {
  int n = 0;
  PK_FACE_t* faces = nullptr;
  EXPECT_EQ(PK_BODY_ask_faces(body, &n, &faces), PK_ERROR_no_errors);
  std::vector<PK_FACE_t> out(faces, faces + n);
  PK_MEMORY_free(faces);
  return out;
}

// Everything OCCT's algorithms read of a shape, sub-shape by sub-shape in the shape's own order:
// types and orientations, vertex points and tolerances, edge tolerances, ranges, flags, curve classes
// and the ends of their p-curves on each face, face tolerances and surface classes.
void Write(const TopoDS_Shape& s, const TopoDS_Face* face, std::string& out) {
  char buf[200];
  std::snprintf(buf, sizeof buf, "(%d%d", static_cast<int>(s.ShapeType()), static_cast<int>(s.Orientation()));
  out += buf;
  switch (s.ShapeType()) {
    case TopAbs_VERTEX: {
      const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(s));
      std::snprintf(buf, sizeof buf, " %.17g %.17g %.17g t%.17g", p.X(), p.Y(), p.Z(),
                    BRep_Tool::Tolerance(TopoDS::Vertex(s)));
      out += buf;
      break;
    }
    case TopAbs_EDGE: {
      const TopoDS_Edge& e = TopoDS::Edge(s);
      double a = 0, b = 0;
      const opencascade::handle<Geom_Curve> c = BRep_Tool::Curve(e, a, b);
      std::snprintf(buf, sizeof buf, " t%.17g [%.17g %.17g] %d%d%d %s", BRep_Tool::Tolerance(e), a, b,
                    BRep_Tool::SameParameter(e) ? 1 : 0, BRep_Tool::SameRange(e) ? 1 : 0,
                    BRep_Tool::Degenerated(e) ? 1 : 0, c.IsNull() ? "-" : c->DynamicType()->Name());
      out += buf;
      if (face) {
        const opencascade::handle<Geom2d_Curve> pc = BRep_Tool::CurveOnSurface(e, *face, a, b);
        if (pc.IsNull()) {
          out += " no p-curve";
        } else {
          const gp_Pnt2d p = pc->Value(a), q = pc->Value(b);
          std::snprintf(buf, sizeof buf, " %s %.17g %.17g %.17g %.17g", pc->DynamicType()->Name(), p.X(), p.Y(), q.X(),
                        q.Y());
          out += buf;
        }
      }
      break;
    }
    case TopAbs_FACE: {
      const TopoDS_Face& f = TopoDS::Face(s);
      const opencascade::handle<Geom_Surface> surface = BRep_Tool::Surface(f);
      std::snprintf(buf, sizeof buf, " t%.17g %s", BRep_Tool::Tolerance(f),
                    surface.IsNull() ? "-" : surface->DynamicType()->Name());
      out += buf;
      face = &f;
      break;
    }
    default:
      break;
  }
  for (TopoDS_Iterator it(s, false, false); it.More(); it.Next()) Write(it.Value(), face, out);
  out += ")";
}

std::string Text(const TopoDS_Shape& s) {
  std::string out;
  Write(s, nullptr, out);
  return out;
}

// The map's shape and what every mapped sub-shape stands for.
std::string Text(const bridge::ShapeMap& m) {
  std::string out = Text(m.shape);
  for (const auto& [shape, tag] : m.TagsInOrder()) out += "\n" + std::to_string(tag) + " " + Text(shape);
  return out;
}

std::shared_ptr<const bridge::ShapeMap> Cached(PK_BODY_t body) {
  bridge::Status st;
  std::shared_ptr<const bridge::ShapeMap> m = ops::SharedBodyShape(store::TheSession(), body, st);
  EXPECT_NE(m, nullptr) << st.message;
  return m;
}

std::string Fresh(PK_BODY_t body) {
  bridge::ShapeMap m;
  const bridge::Status st = bridge::BodyToShape(store::TheSession(), body, m);
  EXPECT_TRUE(st.ok()) << st.message;
  return Text(m);
}

void ImprintFaces(PK_BODY_t target, PK_BODY_t tool) {
  const std::vector<PK_FACE_t> a = Faces(target), b = Faces(tool);
  PK_imprint_o_t o;
  PK_imprint_o_m(o);
  PK_imprint_r_t r{};
  ASSERT_EQ(PK_FACE_imprint_faces(static_cast<int>(a.size()), a.data(), static_cast<int>(b.size()), b.data(), &o, &r),
            PK_ERROR_no_errors);
  PK_imprint_r_f(&r);
}

void Boolean(PK_BODY_t target, PK_BODY_t tool, PK_boolean_function_t function) {
  PK_BODY_boolean_o_t o;
  PK_BODY_boolean_o_m(o);
  o.function = function;
  PK_TOPOL_track_r_t tr{};
  PK_boolean_r_t r{};
  ASSERT_EQ(PK_BODY_boolean_2(target, 1, &tool, &o, &tr, &r), PK_ERROR_no_errors);
  EXPECT_EQ(r.result, PK_boolean_result_success_c);
  PK_TOPOL_track_r_f(&tr);
  PK_boolean_r_f(&r);
}

TEST(ShapeCacheOps, AfterEveryKindOfKernelOperationTheCacheGivesTheFreshConversion) {
  struct Case {
    const char* what;
    std::function<PK_BODY_t()> make;          // the body, made and readied for the change
    std::function<void(PK_BODY_t)> change;  // changes it through the kernel interface
  };
  const std::vector<Case> cases = {
      {"a face imprint of a sheet along an edge (the splitter)", [] { return RectSheet(0, 0, 10, 10); },
       [](PK_BODY_t b) { ImprintFaces(b, RectSheet(5, 2, 10, 8)); }},
      {"a face imprint of an outline inside the face", [] { return RectSheet(0, 0, 10, 10); },
       [](PK_BODY_t b) { ImprintFaces(b, RectSheet(2, 2, 4, 4)); }},
      {"a second face imprint on a body the first one wrote",
       [] {
         const PK_BODY_t b = RectSheet(0, 0, 10, 10);
         ImprintFaces(b, RectSheet(5, 2, 10, 8));
         return b;
       },
       [](PK_BODY_t b) { ImprintFaces(b, RectSheet(0, 4, 7, 6)); }},
      {"a union of sheets", [] { return RectSheet(0, 0, 10, 10); },
       [](PK_BODY_t b) { Boolean(b, RectSheet(5, 2, 15, 8), PK_boolean_unite_c); }},
      {"a subtraction of sheets", [] { return RectSheet(0, 0, 10, 10); },
       [](PK_BODY_t b) { Boolean(b, RectSheet(5, 2, 15, 8), PK_boolean_subtract_c); }},
      {"a subtraction of blocks", [] { return SolidBlock(10, 10, 10); },
       [](PK_BODY_t b) { Boolean(b, SolidBlock(5, 5, 20), PK_boolean_subtract_c); }},
      {"a curve imprinted along the normal", [] { return RectSheet(0, 0, 10, 10); },
       [](PK_BODY_t b) {
         const PK_LINE_t line = storetest::LineInXY(-1, 5, 1, 0);
         const PK_INTERVAL_t interval = {{0.0, 12.0}};
         PK_BODY_imprint_cus_normal_o_t o;
         PK_BODY_imprint_cus_normal_o_m(o);
         PK_TOPOL_track_r_t tr{};
         ASSERT_EQ(PK_BODY_imprint_cus_normal(b, 1, &line, &interval, 1e-6, &o, &tr), PK_ERROR_no_errors);
         PK_TOPOL_track_r_f(&tr);
       }},
      {"an edge split at a point", [] { return RectSheet(0, 0, 10, 10); },
       [](PK_BODY_t b) {
         PK_POINT_sf_t sf;
         sf.position = {{4, 0, 0}};
         PK_POINT_t point = 0;
         ASSERT_EQ(PK_POINT_create(&sf, &point), PK_ERROR_no_errors);
         int n = 0;
         PK_EDGE_t* edges = nullptr;
         ASSERT_EQ(PK_BODY_ask_edges(b, &n, &edges), PK_ERROR_no_errors);
         int split = 0;
         for (int i = 0; i < n; ++i) {
           PK_VERTEX_t v = 0;
           PK_EDGE_t e = 0;
           split += PK_EDGE_imprint_point(edges[i], point, &v, &e) == PK_ERROR_no_errors;
         }
         PK_MEMORY_free(edges);
         EXPECT_EQ(split, 1);
       }},
      {"redundant edges merged away",
       [] {
         const PK_BODY_t b = RectSheet(0, 0, 10, 10);
         ImprintFaces(b, RectSheet(5, 2, 10, 8));
         return b;
       },
       [](PK_BODY_t b) { ASSERT_EQ(PK_TOPOL_delete_redundant(b), PK_ERROR_no_errors); }},
      {"a body moved", [] { return SolidBlock(10, 10, 10); },
       [](PK_BODY_t b) {
         PK_TRANSF_sf_t sf{};
         const double m[4][4] = {{1, 0, 0, 5}, {0, 1, 0, 6}, {0, 0, 1, 7}, {0, 0, 0, 1}};
         for (int i = 0; i < 4; ++i)
           for (int j = 0; j < 4; ++j) sf.matrix[i][j] = m[i][j];
         PK_TRANSF_t t = 0;
         ASSERT_EQ(PK_TRANSF_create(&sf, &t), PK_ERROR_no_errors);
         int n = 0;
         PK_TOPOL_t* replaced = nullptr;
         PK_local_check_t check{};
         ASSERT_EQ(PK_BODY_transform(b, t, 1e-6, &n, &replaced, &check), PK_ERROR_no_errors);
         PK_MEMORY_free(replaced);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    storetest::FreshSession();
    const PK_BODY_t body = c.make();
    ASSERT_NE(body, 0);
    const std::shared_ptr<const bridge::ShapeMap> before = Cached(body);
    ASSERT_NE(before, nullptr);
    const std::string was = Text(*before);
    c.change(body);
    const std::shared_ptr<const bridge::ShapeMap> after = Cached(body);
    ASSERT_NE(after, nullptr);
    EXPECT_NE(Text(*after), was) << "the change did not reach the body";
    EXPECT_EQ(Text(*after), Fresh(body));
    EXPECT_EQ(Text(*before), was) << "the operation changed the shape cached before it";
  }
}

// OCCT's splitter and booleans raise, in place, the tolerances of the vertices and edges of their
// arguments that the other shapes come within their tolerances of (their non-destructive mode, which
// copies those instead, judges the union here otherwise). With both bodies' cached shapes in hand
// before, the imprint and the booleans must leave them as they were, and a later question about the
// target gets the shape of its new records.
TEST(ShapeCacheOps, ImprintsAndBooleansLeaveCachedShapesAsTheyWere) {
  // The tool's right side lies a little inside the target's edge x = 10, within the tolerances.
  const auto target = [] { return RectSheet(0, 0, 10, 10); };
  const auto tool = [] { return RectSheet(5, 2, 10 - 3e-8, 8); };
  {
    // The fixture does what the operations must keep away from cached shapes: OCCT's splitter on a
    // fresh conversion of the target changes it in place.
    storetest::FreshSession();
    const PK_BODY_t a = target(), b = tool();
    bridge::ShapeMap ma, mb;
    ASSERT_TRUE(bridge::BodyToShape(store::TheSession(), a, ma).ok());
    ASSERT_TRUE(bridge::BodyToShape(store::TheSession(), b, mb).ok());
    const std::string was = Text(ma.shape) + Text(mb.shape);
    BRepAlgoAPI_Splitter splitter;
    TopTools_ListOfShape args, tools;
    args.Append(ma.shape);
    tools.Append(mb.shape);
    splitter.SetArguments(args);
    splitter.SetTools(tools);
    splitter.Build();
    ASSERT_TRUE(splitter.IsDone());
    EXPECT_NE(Text(ma.shape) + Text(mb.shape), was);
  }
  const std::vector<std::pair<const char*, std::function<void(PK_BODY_t, PK_BODY_t)>>> operations = {
      {"face imprint", [](PK_BODY_t a, PK_BODY_t b) { ImprintFaces(a, b); }},
      {"union", [](PK_BODY_t a, PK_BODY_t b) { Boolean(a, b, PK_boolean_unite_c); }},
      {"subtraction", [](PK_BODY_t a, PK_BODY_t b) { Boolean(a, b, PK_boolean_subtract_c); }},
  };
  for (const auto& [what, operation] : operations) {
    SCOPED_TRACE(what);
    storetest::FreshSession();
    const PK_BODY_t a = target(), b = tool();
    const std::shared_ptr<const bridge::ShapeMap> ca = Cached(a), cb = Cached(b);
    ASSERT_TRUE(ca && cb);
    const std::string was_a = Text(*ca), was_b = Text(*cb);
    operation(a, b);
    EXPECT_EQ(Text(*ca), was_a);
    EXPECT_EQ(Text(*cb), was_b);
    const std::shared_ptr<const bridge::ShapeMap> now = Cached(a);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(Text(*now), Fresh(a));
  }
}

}  // namespace
}  // namespace kivu::pk::shapecacheops
