#include "pk/ops/FacetMesh.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include <BRepBndLib.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <GeomAbs_SurfaceType.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>

#include "pk/bridge/Bridge.h"
#include "pk/bridge/BridgeUtil.h"
#include "pk/ops/Budget.h"
#include "pk/ops/OpsCommon.h"
#include "pk/ops/ShapeCache.h"
#include "pk/store/PartOps.h"

namespace kivu::pk::ops {

using geom::Vec2;

namespace {

// Points shared between faces: one per vertex, and along each edge one per distinct node position.
class PointPool {
 public:
  PointPool(std::vector<Vec3>& points, double tol) : points_(points), tol_(tol) {}

  int AtVertex(const TopoDS_Vertex& v, const Vec3& p) {
    const void* key = v.TShape().get();
    if (auto it = vertex_.find(key); it != vertex_.end()) return it->second;
    const int i = Add(p);
    vertex_[key] = i;
    return i;
  }
  int OnEdge(const TopoDS_Edge& e, const Vec3& p) {
    auto& list = edge_[e.TShape().get()];
    for (const auto& [i, q] : list)
      if (Distance(p, q) <= tol_) return i;
    const int i = Add(p);
    list.emplace_back(i, p);
    return i;
  }
  int Inside(const Vec3& p) { return Add(p); }

 private:
  int Add(const Vec3& p) {
    points_.push_back(p);
    return static_cast<int>(points_.size()) - 1;
  }
  std::vector<Vec3>& points_;
  double tol_;
  std::unordered_map<const void*, int> vertex_;
  std::unordered_map<const void*, std::vector<std::pair<int, Vec3>>> edge_;
};

struct MeshedBody {
  bridge::ShapeMap map;
  bool meshed = false;
};

Vec3 Apply(const geom::Transform& tf, const Vec3& p) { return tf.Apply(p); }
Vec3 ApplyDir(const geom::Transform& tf, const Vec3& d) { return Normalized(tf.ApplyVector(d)); }

// The face normal at a node: the surface normal at its parameters, oriented with the face; the
// triangles' own normal where the surface has none (poles, apexes).
bool SurfaceNormal(BRepAdaptor_Surface& ad, const TopoDS_Face& f, const gp_Pnt2d& uv, Vec3& n) {
  BRepLProp_SLProps props(ad, uv.X(), uv.Y(), 1, 1e-9);
  if (!props.IsNormalDefined()) return false;
  gp_Dir d = props.Normal();
  if (f.Orientation() == TopAbs_REVERSED) d.Reverse();
  n = bridge::V3(d);
  return true;
}

// The largest distance of a facet's centre from the surface point at the mean of its corners'
// parameters, over the faces of a meshed shape that are not planar.
double WorstDeviation(const TopoDS_Shape& shape) {
  double worst = 0.0;
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
    const TopoDS_Face face = TopoDS::Face(ex.Current());
    BRepAdaptor_Surface ad(face, Standard_False);
    if (ad.GetType() == GeomAbs_Plane) continue;
    TopLoc_Location loc;
    const opencascade::handle<Poly_Triangulation> tri = BRep_Tool::Triangulation(face, loc);
    if (tri.IsNull() || !tri->HasUVNodes()) continue;
    const gp_Trsf trsf = loc.Transformation();
    for (int t = 1; t <= tri->NbTriangles(); ++t) {
      int n[3];
      tri->Triangle(t).Get(n[0], n[1], n[2]);
      gp_XYZ c(0, 0, 0);
      gp_Pnt2d uv[3];
      bool pole[3];
      for (int k = 0; k < 3; ++k) {
        c += tri->Node(n[k]).Transformed(trsf).XYZ();
        uv[k] = tri->UVNode(n[k]);
        // At a pole or an apex every u is the same point: the corner takes the u of the others.
        gp_Pnt q;
        gp_Vec du, dv;
        ad.D1(uv[k].X(), uv[k].Y(), q, du, dv);
        pole[k] = du.Magnitude() < 1e-9 * (1.0 + dv.Magnitude());
      }
      c /= 3.0;
      double u = 0.0, v = 0.0;
      int nu = 0;
      for (int k = 0; k < 3; ++k) {
        v += uv[k].Y() / 3.0;
        if (!pole[k]) {
          u += uv[k].X();
          ++nu;
        }
      }
      if (nu == 0) continue;
      u /= nu;
      worst = std::max(worst, gp_Pnt(c).Distance(ad.Value(u, v)));
    }
  }
  return worst;
}

}  // namespace

PK_ERROR_code_t CheckMeshControls(const char* fn, const PK_TOPOL_facet_mesh_2_o_t& c, int arg) {
  if (c.max_facet_sides < 3) return Fail(fn, PK_ERROR_bad_option_data, 0, "facets have at least three sides", arg);
  if (c.quality != PK_facet_quality_standard_c && c.quality != PK_facet_quality_improved_c)
    return Fail(fn, PK_ERROR_bad_option_data, 0, "unknown facet quality", arg);
  const struct {
    PK_LOGICAL_t on;
    double value;
  } pairs[] = {{c.is_min_facet_width, c.min_facet_width},     {c.is_max_facet_width, c.max_facet_width},
               {c.is_curve_chord_tol, c.curve_chord_tol},     {c.is_curve_chord_max, c.curve_chord_max},
               {c.is_curve_chord_ang, c.curve_chord_ang},     {c.is_surface_plane_tol, c.surface_plane_tol},
               {c.is_surface_plane_ang, c.surface_plane_ang}, {c.is_facet_plane_tol, c.facet_plane_tol},
               {c.is_facet_plane_ang, c.facet_plane_ang},     {c.is_local_density_tol, c.local_density_tol},
               {c.is_local_density_ang, c.local_density_ang}};
  for (const auto& p : pairs)
    if (p.on && !(std::isfinite(p.value) && p.value > 0.0))
      return Fail(fn, PK_ERROR_bad_option_data, 0, "a tolerance switched on is not positive", arg);
  if (c.is_max_facet_width || c.is_curve_chord_max || c.is_facet_plane_tol || c.is_facet_plane_ang ||
      c.is_local_density_tol || c.is_local_density_ang)
    return Fail(fn, PK_ERROR_unsupported_operation, 0,
                "facet widths, chord lengths, facet planarity and local density cannot be bounded", arg);
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t MeshTopols(const char* fn, const std::vector<Tag>& topols, const std::vector<geom::Transform>& transforms,
                           const PK_TOPOL_facet_mesh_2_o_t& control, FacetMesh& out) {
  const store::Session& s = store::TheSession();
  // The faces asked for, each with its body and transform.
  struct Item {
    Tag face, body;
    size_t transform;
  };
  std::vector<Item> items;
  for (size_t i = 0; i < topols.size(); ++i) {
    const Tag t = topols[i];
    if (const store::Body* b = s.Get<store::Body>(t)) {
      for (Tag f : b->faces) items.push_back({f, t, i});
    } else if (const store::Face* f = s.Get<store::Face>(t)) {
      items.push_back({t, f->body, i});
    } else {
      return Fail(fn, s.ClassOfTag(t) == PK_CLASS_null ? PK_ERROR_not_an_entity : PK_ERROR_wrong_entity, t,
                  "only bodies and faces can be faceted", 2);
    }
  }
  // One OCCT shape per body, meshed once with controls that fit its size.
  std::map<Tag, MeshedBody> shapes;
  for (const Item& it : items) {
    if (shapes.count(it.body)) continue;
    MeshedBody& bs = shapes[it.body];
    bridge::Status st;
    const bridge::ShapeMap* cached = BodyShape(s, it.body, st);
    if (!cached) return Fail(fn, st.code, it.body, st.message.c_str());
    bs.map = *cached;
    BRepTools::Clean(bs.map.shape);  // facets of an earlier call
    Bnd_Box box;
    BRepBndLib::Add(bs.map.shape, box);
    double diag = 1.0;
    if (!box.IsVoid()) diag = std::sqrt(box.SquareExtent());
    IMeshTools_Parameters p;
    const double base = std::max(diag * 1e-3, 1e-6);
    p.Deflection = control.is_curve_chord_tol ? control.curve_chord_tol : base;
    p.DeflectionInterior = control.is_surface_plane_tol ? control.surface_plane_tol : p.Deflection;
    const double angle = control.quality == PK_facet_quality_improved_c ? 0.25 : 0.5;
    p.Angle = control.is_curve_chord_ang ? control.curve_chord_ang : angle;
    p.AngleInterior = control.is_surface_plane_ang ? control.surface_plane_ang : p.Angle;
    if (control.is_min_facet_width) p.MinSize = control.min_facet_width;
    p.Relative = Standard_False;
    p.InParallel = Standard_False;
    try {
      // The mesher aims at its deflection; where a facet still strays further from its surface than
      // the tolerance asked, the body is faceted again, finer, a few times at most.
      for (int round = 0; round < 4; ++round) {
        OperationBudget budget("faceting");
        BRepMesh_IncrementalMesh mesher(bs.map.shape, p, budget.Range());
        if (budget.Fired()) {
          // No half-made facets stay on the shape.
          BRepTools::Clean(bs.map.shape);
          return Fail(fn, PK_ERROR_operation_failed, it.body, kBudgetSpentMessage);
        }
        if (!mesher.IsDone()) return Fail(fn, PK_ERROR_operation_failed, it.body, "the body could not be faceted");
        if (!control.is_surface_plane_tol || round == 3) break;
        const double worst = WorstDeviation(bs.map.shape);
        if (worst <= control.surface_plane_tol) break;
        BRepTools::Clean(bs.map.shape);
        // Facets at the face's boundary follow its edges' chords: both get finer.
        const double f = 0.8 * control.surface_plane_tol / worst;
        p.DeflectionInterior *= f;
        p.Deflection = std::min(p.Deflection, p.DeflectionInterior);
      }
    } catch (const Standard_Failure& f) {
      return Fail(fn, PK_ERROR_operation_failed, it.body, f.GetMessageString());
    }
    bs.meshed = true;
  }

  out = FacetMesh{};
  PointPool pool(out.points, 1e-9 * 1e3);
  for (const Item& it : items) {
    const MeshedBody& bs = shapes[it.body];
    const geom::Transform tf = transforms.empty() ? geom::Transform::Identity() : transforms[it.transform];
    FacetMesh::FaceRange range;
    range.face = it.face;
    range.first = static_cast<int>(out.facets.size());
    const TopoDS_Shape fs = bs.map.ShapeOf(it.face);
    if (fs.IsNull() || fs.ShapeType() != TopAbs_FACE) {
      out.faces.push_back(range);
      continue;  // a face without a surface has no facets
    }
    const TopoDS_Face face = TopoDS::Face(fs);
    TopLoc_Location loc;
    const opencascade::handle<Poly_Triangulation> tri = BRep_Tool::Triangulation(face, loc);
    if (tri.IsNull() || tri->NbTriangles() == 0) {
      out.faces.push_back(range);
      continue;
    }
    const gp_Trsf trsf = loc.Transformation();
    const int nn = tri->NbNodes();
    std::vector<int> point_of(static_cast<size_t>(nn) + 1, -1);
    std::map<std::pair<int, int>, Tag> side_edge;  // node pair (either order) -> edge tag
    // Nodes on the face's edges: shared points, keyed by vertex and by edge.
    for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
      const TopoDS_Edge e = TopoDS::Edge(ex.Current());
      const opencascade::handle<Poly_PolygonOnTriangulation>& poly = BRep_Tool::PolygonOnTriangulation(e, tri, loc);
      if (poly.IsNull()) continue;
      TopoDS_Vertex v1, v2;
      TopExp::Vertices(TopoDS::Edge(e.Oriented(TopAbs_FORWARD)), v1, v2);
      const TColStd_Array1OfInteger& nodes = poly->Nodes();
      const Tag etag = bs.map.TagOf(e);
      const bool degenerate = BRep_Tool::Degenerated(e);
      for (int k = nodes.Lower(); k <= nodes.Upper(); ++k) {
        const int n = nodes(k);
        if (n < 1 || n > nn || point_of[n] >= 0) continue;
        const Vec3 p = bridge::V3(tri->Node(n).Transformed(trsf));
        const Vec3 q = Apply(tf, p);
        if (degenerate) point_of[n] = pool.AtVertex(v1, q);
        else if (k == nodes.Lower() && !v1.IsNull() && Distance(p, bridge::V3(BRep_Tool::Pnt(v1))) < 1e-6)
          point_of[n] = pool.AtVertex(v1, q);
        else if (k == nodes.Upper() && !v2.IsNull() && Distance(p, bridge::V3(BRep_Tool::Pnt(v2))) < 1e-6)
          point_of[n] = pool.AtVertex(v2, q);
        else if (k == nodes.Lower() && !v2.IsNull() && Distance(p, bridge::V3(BRep_Tool::Pnt(v2))) < 1e-6)
          point_of[n] = pool.AtVertex(v2, q);
        else if (k == nodes.Upper() && !v1.IsNull() && Distance(p, bridge::V3(BRep_Tool::Pnt(v1))) < 1e-6)
          point_of[n] = pool.AtVertex(v1, q);
        else
          point_of[n] = pool.OnEdge(e, q);
      }
      for (int k = nodes.Lower(); k < nodes.Upper(); ++k) {
        const int a = nodes(k), b = nodes(k + 1);
        side_edge[{std::min(a, b), std::max(a, b)}] = etag;
      }
    }
    // Data per node of this face: its point, the face normal and the surface parameters.
    BRepAdaptor_Surface adaptor(face, Standard_False);
    std::vector<int> data_of(static_cast<size_t>(nn) + 1, -1);
    std::vector<bool> normal_ok(static_cast<size_t>(nn) + 1, false);
    for (int n = 1; n <= nn; ++n) {
      if (point_of[n] < 0) point_of[n] = pool.Inside(Apply(tf, bridge::V3(tri->Node(n).Transformed(trsf))));
      FacetData d;
      d.point = point_of[n];
      const gp_Pnt2d uv = tri->HasUVNodes() ? tri->UVNode(n) : gp_Pnt2d(0, 0);
      d.uv = {uv.X(), uv.Y()};
      Vec3 nrm;
      if (tri->HasUVNodes() && SurfaceNormal(adaptor, face, uv, nrm)) {
        d.normal = ApplyDir(tf, nrm);
        normal_ok[n] = true;
      }
      data_of[n] = static_cast<int>(out.data.size());
      out.data.push_back(d);
    }
    // Record parameters of the nodes: OCCT's (u, v) mapped back to the store surface's.
    if (const auto* sf = s.Get<store::Face>(it.face); sf && sf->surface) {
      const store::SurfaceEnt* se = s.Get<store::SurfaceEnt>(sf->surface);
      if (se && se->geom)
        for (int n = 1; n <= nn; ++n) {
          FacetData& d = out.data[static_cast<size_t>(data_of[n])];
          geom::Vec2 ruv;
          if (se->geom->Parameterise(bridge::V3(tri->Node(n).Transformed(trsf)), ruv)) d.uv = ruv;
        }
    }
    // Facets, turned so that they run anticlockwise about the face normal.
    for (int t = 1; t <= tri->NbTriangles(); ++t) {
      int n1, n2, n3;
      tri->Triangle(t).Get(n1, n2, n3);
      if (face.Orientation() == TopAbs_REVERSED) std::swap(n2, n3);
      const Vec3& a = out.points[point_of[n1]];
      const Vec3& b = out.points[point_of[n2]];
      const Vec3& c = out.points[point_of[n3]];
      const Vec3 geo = Cross(b - a, c - a);
      if (Norm(geo) <= 0.0) continue;  // a sliver with no area
      Vec3 avg = out.data[data_of[n1]].normal + out.data[data_of[n2]].normal + out.data[data_of[n3]].normal;
      if (Dot(geo, avg) < 0.0 && Norm(avg) > 0.0) std::swap(n2, n3);
      FacetTri f;
      f.face = it.face;
      const int ns[3] = {n1, n2, n3};
      for (int k = 0; k < 3; ++k) {
        f.data[k] = data_of[ns[k]];
        const int a2 = ns[k], b2 = ns[(k + 1) % 3];
        auto se = side_edge.find({std::min(a2, b2), std::max(a2, b2)});
        f.side_edge[k] = se == side_edge.end() ? 0 : se->second;
      }
      out.facets.push_back(f);
    }
    // Nodes where the surface has no normal take the mean of their facets' normals (data indices of
    // this face's nodes are consecutive from that of node 1).
    const int data_base = data_of[1];
    std::vector<Vec3> sum(static_cast<size_t>(nn) + 1);
    for (size_t fi = static_cast<size_t>(range.first); fi < out.facets.size(); ++fi) {
      const FacetTri& f = out.facets[fi];
      const Vec3& a = out.points[out.data[f.data[0]].point];
      const Vec3& b = out.points[out.data[f.data[1]].point];
      const Vec3& c = out.points[out.data[f.data[2]].point];
      const Vec3 g = Normalized(Cross(b - a, c - a));
      for (int k = 0; k < 3; ++k) sum[static_cast<size_t>(f.data[k] - data_base + 1)] += g;
    }
    for (int n = 1; n <= nn; ++n)
      if (!normal_ok[n]) out.data[data_of[n]].normal = Normalized(sum[n]);
    range.count = static_cast<int>(out.facets.size()) - range.first;
    out.faces.push_back(range);
  }
  return PK_ERROR_no_errors;
}

}  // namespace kivu::pk::ops
