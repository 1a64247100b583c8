/*
 * Turns bodies and faces into one triangle mesh with shared points, separate data per face, and a
 * record of which facet sides lie on which edges. Each body's OCCT shape is meshed once: curved
 * faces go to OCCT's mesher first, then plain planar faces are triangulated from the edge nodes
 * the curved ones left, so that neighbours meet node to node. If a planar face fails, the mesher
 * takes the whole body instead. The triangulations stay on the shape until the second half of
 * MeshTopols reads them face by face, applies the transforms and numbers the points through a
 * pool. A separate function times OCCT's mesher alone on a copy of the shape.
 */
#include "pk/ops/FacetMesh.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <ElSLib.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <Precision.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListIteratorOfListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Pln.hxx>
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
#include "pk/ops/PlaneMesh.h"
#include "pk/ops/ShapeCache.h"
#include "pk/store/PartOps.h"

namespace kivu::pk::ops {

using geom::Vec2;

namespace {

// Points shared between faces: one per vertex, and along each edge one per distinct node position.
class PointPool {
 public:
  // Works directly on the caller's vector, so the indices returned are positions in it. The vector
  // must outlive the pool, and nothing else may remove or reorder its points meanwhile.
  PointPool(std::vector<Vec3>& points, double tol) : points_(points), tol_(tol) {}

  // The key is the underlying TShape, which is the same for the vertex as seen from each face that
  // uses it. The position of the first call is kept, so small differences between faces do not
  // open a gap.
  int AtVertex(const TopoDS_Vertex& v, const Vec3& p) {
    const void* key = v.TShape().get();
    if (auto it = vertex_.find(key); it != vertex_.end()) return it->second;
    const int i = Add(p);
    vertex_[key] = i;
    return i;
  }
  // Compares with the points already stored for this edge and reuses one within the tolerance. The
  // search is linear, but it covers the nodes of one edge alone.
  int OnEdge(const TopoDS_Edge& e, const Vec3& p) {
    auto& list = edge_[e.TShape().get()];
    for (const auto& [i, q] : list)
      if (Distance(p, q) <= tol_) return i;
    const int i = Add(p);
    list.emplace_back(i, p);
    return i;
  }
  // Points inside a face belong to that face alone, so they are added without a search.
  int Inside(const Vec3& p) { return Add(p); }

 private:
  int Add(const Vec3& p) {
    points_.push_back(p);
    return static_cast<int>(points_.size()) - 1;
  }
  std::vector<Vec3>& points_;
  double tol_;
  std::unordered_map<const void*, int> vertex_;
  // Positions are stored next to their indices, so that OnEdge compares without going back to the
  // point vector.
  std::unordered_map<const void*, std::vector<std::pair<int, Vec3>>> edge_;
};

// The shape of one body with its mapping between tags and OCCT shapes. MeshTopols keeps one per
// body, so that all the faces asked for read the same triangulation.
struct MeshedBody {
  bridge::ShapeMap map;
  bool meshed = false;
};

Vec3 Apply(const geom::Transform& tf, const Vec3& p) { return tf.Apply(p); }
// The transform may scale, so a direction is brought back to unit length.
Vec3 ApplyDir(const geom::Transform& tf, const Vec3& d) { return Normalized(tf.ApplyVector(d)); }

// The face normal at a node: the surface normal at its parameters, oriented with the face; the
// triangles' own normal where the surface has none (poles, apexes).
bool SurfaceNormal(BRepAdaptor_Surface& ad, const TopoDS_Face& f, const gp_Pnt2d& uv, Vec3& n) {
  BRepLProp_SLProps props(ad, uv.X(), uv.Y(), 1, 1e-9);
  // At a pole or an apex the first derivatives can vanish and leave no normal. The caller then
  // fills in a mean of the facet normals.
  if (!props.IsNormalDefined()) return false;
  gp_Dir d = props.Normal();
  // The adaptor knows the surface but not the orientation of the face on it, so a reversed face
  // needs its normal turned here.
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
    // Triangles on a plane do not stray from it, so measuring them would only cost time.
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
        // Nodes are stored in the face's local frame, while the adaptor evaluates in model space.
        // The location has to be applied before the two are compared.
        c += tri->Node(n[k]).Transformed(trsf).XYZ();
        uv[k] = tri->UVNode(n[k]);
        // At a pole or an apex every u is the same point: the corner takes the u of the others.
        gp_Pnt q;
        gp_Vec du, dv;
        ad.D1(uv[k].X(), uv[k].Y(), q, du, dv);
        // The u derivative is compared with the v derivative, so the test does not depend on the
        // size of the model.
        pole[k] = du.Magnitude() < 1e-9 * (1.0 + dv.Magnitude());
      }
      c /= 3.0;
      double u = 0.0, v = 0.0;
      int nu = 0;
      for (int k = 0; k < 3; ++k) {
        // v is averaged over all three corners, u only over those away from a pole. With an apex
        // at (0, 0) and corners at (1.0, 3) and (1.4, 3), the mean is u = 1.2, v = 2; counting the
        // apex's arbitrary u would give 0.8 and measure against a point off to the side.
        v += uv[k].Y() / 3.0;
        if (!pole[k]) {
          u += uv[k].X();
          ++nu;
        }
      }
      // With no corner left to give a u there is nothing to compare with, so the triangle is
      // passed over.
      if (nu == 0) continue;
      u /= nu;
      worst = std::max(worst, gp_Pnt(c).Distance(ad.Value(u, v)));
    }
  }
  return worst;
}

// Meshes a shape with OCCT's mesher. The mesher aims at its deflection; where a facet still strays
// further from its surface than the tolerance asked, the shape is meshed again, finer, a few times at
// most (`p` keeps the finest deflections used).
PK_ERROR_code_t RunMesher(const char* fn, Tag body, const TopoDS_Shape& shape, const PK_TOPOL_facet_mesh_2_o_t& control,
                          IMeshTools_Parameters& p) {
  // At most four meshings, each with a budget of its own. The fourth result is accepted without
  // being measured.
  for (int round = 0; round < 4; ++round) {
    OperationBudget budget("faceting");
    BRepMesh_IncrementalMesh mesher(shape, p, budget.Range());
    if (budget.Fired()) return Fail(fn, PK_ERROR_operation_failed, body, kBudgetSpentMessage);
    if (!mesher.IsDone()) return Fail(fn, PK_ERROR_operation_failed, body, "the body could not be faceted");
    // The deviation is measured only if the caller bounded it. Otherwise the first mesh stands.
    if (!control.is_surface_plane_tol || round == 3) break;
    const double worst = WorstDeviation(shape);
    if (worst <= control.surface_plane_tol) break;
    // The old triangulation is removed so that the mesher starts afresh with the finer values.
    BRepTools::Clean(shape);
    // Facets at the face's boundary follow its edges' chords: both get finer.
    const double f = 0.8 * control.surface_plane_tol / worst;
    p.DeflectionInterior *= f;
    p.Deflection = std::min(p.Deflection, p.DeflectionInterior);
  }
  return PK_ERROR_no_errors;
}

// A planar face whose boundary is plain closed wires of proper edges (no internal or external parts,
// no degenerate edges, no edge met twice), each wire walkable edge to edge.
bool PlainPlanarFace(const TopoDS_Face& f) {
  BRepAdaptor_Surface ad(f, Standard_False);
  if (ad.GetType() != GeomAbs_Plane) return false;
  // The iterator gives the direct children of the face, so loose vertices or edges that are not in
  // a wire are found and make the face unsuitable.
  for (TopoDS_Iterator w(f); w.More(); w.Next()) {
    if (w.Value().ShapeType() != TopAbs_WIRE) return false;
    const TopAbs_Orientation wo = w.Value().Orientation();
    if (wo != TopAbs_FORWARD && wo != TopAbs_REVERSED) return false;
    int edges = 0;
    for (TopoDS_Iterator e(w.Value()); e.More(); e.Next()) {
      if (e.Value().ShapeType() != TopAbs_EDGE) return false;
      const TopoDS_Edge& edge = TopoDS::Edge(e.Value());
      const TopAbs_Orientation eo = edge.Orientation();
      if (eo != TopAbs_FORWARD && eo != TopAbs_REVERSED) return false;
      // IsClosed on the face marks a seam, an edge the boundary runs along twice. The loops built
      // from the wires could not represent that.
      if (BRep_Tool::Degenerated(edge) || BRep_Tool::IsClosed(edge, f)) return false;
      ++edges;
    }
    int walked = 0;
    // The wire explorer follows connections and stops where they break. If it visits fewer edges
    // than the wire holds, the wire cannot be walked as one loop. A wire without edges is refused
    // as well.
    for (BRepTools_WireExplorer we(TopoDS::Wire(w.Value()), f); we.More(); we.Next()) ++walked;
    if (edges == 0 || walked != edges) return false;
  }
  return true;
}

// The faces of a shape: plain planar faces, and the rest gathered in a compound for the mesher. True
// when the rest is not empty.
bool SplitPlanarFaces(const TopoDS_Shape& shape, std::vector<TopoDS_Face>& planar, TopoDS_Compound& rest) {
  BRep_Builder bb;
  bb.MakeCompound(rest);
  bool any = false;
  // Keeps a face that the explorer meets twice from being meshed twice. The map ignores
  // orientation.
  TopTools_MapOfShape seen;
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
    if (!seen.Add(ex.Current())) continue;
    const TopoDS_Face f = TopoDS::Face(ex.Current());
    if (PlainPlanarFace(f)) {
      planar.push_back(f);
    } else {
      // The compound refers to the same underlying faces, so what the mesher attaches to them is
      // also seen through the body's shape.
      bb.Add(rest, f);
      any = true;
    }
  }
  return any;
}

// Triangulates plain planar faces from their edges' polygons: an edge that a meshed neighbour face
// already carries takes that face's nodes, any other edge is divided here once (its chords within the
// deflection and the angle) and shared by the planar faces on it. The triangles join the loops' nodes
// only, so that neighbouring facets meet node to node; each face gets its triangulation and each edge
// its polygon on it, as the mesher would leave them.
class PlanarMesher {
 public:
  // Needs the whole body and not just the planar faces, since the ancestor map is how a curved
  // neighbour's nodes are found. Build it after the mesher has run on the other faces.
  PlanarMesher(const TopoDS_Shape& shape, const IMeshTools_Parameters& p) : p_(p) {
    TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edge_faces_);
  }

  // Gathers the nodes of the boundary loops, triangulates them in the plane and attaches the
  // result to the face and its edges. Returns false when the boundary does not form proper loops
  // or cannot be triangulated; nothing has been attached to this face by then.
  bool Mesh(const TopoDS_Face& face) {
    BRepAdaptor_Surface ad(face, Standard_False);
    const gp_Pln pln = ad.Plane();
    const TopLoc_Location floc = face.Location();
    // Nodes are gathered in model space, but a triangulation is stored in the frame of the face
    // without its location. This undoes the location.
    const gp_Trsf to_local = floc.Transformation().Inverted();
    std::vector<gp_Pnt> xyz;
    std::vector<Vec2> uv;
    std::vector<PlaneLoop> loops;
    // Gives each vertex a single node, so that consecutive edges of a loop join by index and not
    // by comparing positions.
    std::unordered_map<const void*, int> at_vertex;
    struct EdgeNodes {
      TopoDS_Edge edge;
      std::vector<int> nodes;  // along the edge's parameter
    };
    std::vector<EdgeNodes> edges;
    // Keeps xyz and uv in step: the same index names the model point and its coordinates in the
    // plane.
    auto add = [&](const gp_Pnt& q) {
      xyz.push_back(q);
      double u = 0.0, v = 0.0;
      ElSLib::Parameters(pln, q, u, v);
      uv.push_back({u, v});
      return static_cast<int>(xyz.size()) - 1;
    };
    auto vertex_node = [&](const TopoDS_Vertex& v, const gp_Pnt& q) {
      const void* key = v.TShape().get();
      if (auto it = at_vertex.find(key); it != at_vertex.end()) return it->second;
      const int n = add(q);
      at_vertex[key] = n;
      return n;
    };
    for (TopoDS_Iterator w(face); w.More(); w.Next()) {
      PlaneLoop loop;
      int first = -1, last = -1;
      for (BRepTools_WireExplorer we(TopoDS::Wire(w.Value()), face); we.More(); we.Next()) {
        const TopoDS_Edge& e = we.Current();
        const std::vector<gp_Pnt>* pts = EdgePoints(e);
        if (!pts || pts->size() < 2) return false;
        TopoDS_Vertex v1, v2;
        // With the edge set to forward, v1 belongs to the first parameter and v2 to the last,
        // matching the order in which EdgePoints gives its points.
        TopExp::Vertices(TopoDS::Edge(e.Oriented(TopAbs_FORWARD)), v1, v2);
        if (v1.IsNull() || v2.IsNull()) return false;
        EdgeNodes en{e, {}};
        // The first and last points take the nodes of the vertices, and those between get new
        // ones. On a closed edge v1 and v2 are the same vertex, so both ends fall on one node.
        for (size_t k = 0; k < pts->size(); ++k) {
          if (k == 0) en.nodes.push_back(vertex_node(v1, (*pts)[k]));
          else if (k + 1 == pts->size()) en.nodes.push_back(vertex_node(v2, (*pts)[k]));
          else en.nodes.push_back(add((*pts)[k]));
        }
        // The stored polygon keeps the parameter order, while the loop needs the order of the
        // walk. Hence the copy that is turned for a reversed edge.
        std::vector<int> along = en.nodes;
        if (e.Orientation() == TopAbs_REVERSED) std::reverse(along.begin(), along.end());
        if (first < 0) first = along.front();
        else if (along.front() != last) return false;  // the walk does not join up
        last = along.back();
        // The last node is left out because the next edge begins with it. A square of four
        // straight edges, two points each, gives a loop of four nodes.
        loop.insert(loop.end(), along.begin(), along.end() - 1);
        edges.push_back(std::move(en));
      }
      // The walk must end on the node where it began, and fewer than three nodes enclose no area.
      // A face turned away here sends the whole body to the mesher.
      if (last != first || loop.size() < 3) return false;
      loops.push_back(std::move(loop));
    }
    std::vector<std::array<int, 3>> tris;
    if (!TriangulatePlaneLoops(uv, loops, tris)) return false;
    opencascade::handle<Poly_Triangulation> tri =
        new Poly_Triangulation(static_cast<int>(xyz.size()), static_cast<int>(tris.size()), Standard_True);
    // OCCT numbers nodes and triangles from 1 while the vectors here start at 0, hence the shifts
    // by one in this block.
    for (size_t i = 0; i < xyz.size(); ++i) {
      tri->SetNode(static_cast<int>(i) + 1, xyz[i].Transformed(to_local));
      tri->SetUVNode(static_cast<int>(i) + 1, gp_Pnt2d(uv[i].u, uv[i].v));
    }
    for (size_t t = 0; t < tris.size(); ++t)
      tri->SetTriangle(static_cast<int>(t) + 1, Poly_Triangle(tris[t][0] + 1, tris[t][1] + 1, tris[t][2] + 1));
    tri->Deflection(p_.Deflection);
    BRep_Builder bb;
    bb.UpdateFace(face, tri);
    // Stores which nodes each edge passes through. MeshTopols later needs these polygons to share
    // points with the neighbouring faces and to name the edge along a facet side.
    for (const EdgeNodes& en : edges) {
      TColStd_Array1OfInteger nodes(1, static_cast<int>(en.nodes.size()));
      for (size_t k = 0; k < en.nodes.size(); ++k) nodes(static_cast<int>(k) + 1) = en.nodes[k] + 1;
      opencascade::handle<Poly_PolygonOnTriangulation> poly = new Poly_PolygonOnTriangulation(nodes);
      bb.UpdateEdge(en.edge, poly, tri, floc);
    }
    return true;
  }

 private:
  // The points of an edge from its first vertex to its last, in model space.
  const std::vector<gp_Pnt>* EdgePoints(const TopoDS_Edge& e) {
    const void* key = e.TShape().get();
    // An edge between two planar faces is divided for the first and looked up for the second, so
    // both get identical points.
    if (auto it = points_.find(key); it != points_.end()) return &it->second;
    std::vector<gp_Pnt> pts;
    // The neighbour's division comes first because it is already fixed. Dividing the edge anew
    // could place the points elsewhere and leave cracks between the faces.
    if (!FromNeighbour(e, pts)) {
      BRepAdaptor_Curve c(e);
      const double t0 = c.FirstParameter(), t1 = c.LastParameter();
      if (c.GetType() == GeomAbs_Line) {
        pts = {c.Value(t0), c.Value(t1)};
      } else {
        const double min_len = p_.MinSize > 0.0 ? p_.MinSize : Precision::Confusion();
        GCPnts_TangentialDeflection td(c, t0, t1, p_.Angle, p_.Deflection, 2, Precision::PConfusion(), min_len);
        for (int i = 1; i <= td.NbPoints(); ++i) pts.push_back(td.Value(i));
        // A closed edge needs two points between its ends at least.
        if (pts.size() < 4 && pts.front().Distance(pts.back()) <= BRep_Tool::Tolerance(e)) {
          pts.clear();
          // Five points at the quarters of the parameter range, the last falling on the first. A
          // full circle gives points at 0, 90, 180, 270 and 360 degrees, hence a loop of four
          // nodes, where two points would enclose nothing.
          for (int i = 0; i <= 4; ++i) pts.push_back(c.Value(t0 + (t1 - t0) * i / 4.0));
        }
      }
    }
    if (pts.size() < 2) return nullptr;
    // An unordered_map leaves its elements in place when it grows, so the pointer stays valid
    // while other edges are added.
    return &(points_[key] = std::move(pts));
  }

  // The nodes of the edge's polygon on a neighbour face's triangulation, in the edge's order.
  bool FromNeighbour(const TopoDS_Edge& e, std::vector<gp_Pnt>& pts) const {
    const TopTools_ListOfShape* faces = edge_faces_.Seek(e);
    if (!faces) return false;
    for (TopTools_ListIteratorOfListOfShape fi(*faces); fi.More(); fi.Next()) {
      const TopoDS_Face& nf = TopoDS::Face(fi.Value());
      TopLoc_Location loc;
      const opencascade::handle<Poly_Triangulation> tri = BRep_Tool::Triangulation(nf, loc);
      // Neighbours not yet meshed are passed over, including planar faces still waiting for their
      // turn.
      if (tri.IsNull()) continue;
      for (TopExp_Explorer x(nf, TopAbs_EDGE); x.More(); x.Next()) {
        // IsSame ignores orientation, which is needed because the neighbour usually uses the edge
        // the other way round.
        if (!x.Current().IsSame(e)) continue;
        const opencascade::handle<Poly_PolygonOnTriangulation> poly =
            BRep_Tool::PolygonOnTriangulation(TopoDS::Edge(x.Current()), tri, loc);
        if (poly.IsNull() || poly->NbNodes() < 2) continue;
        const gp_Trsf trsf = loc.Transformation();
        for (int k = 1; k <= poly->NbNodes(); ++k) pts.push_back(tri->Node(poly->Node(k)).Transformed(trsf));
        // The polygon may run against the edge, and the caller relies on parameter order. Stored
        // parameters settle it where present; otherwise the first point is compared with the two
        // end vertices.
        bool reverse;
        if (poly->HasParameters()) {
          reverse = poly->Parameter(poly->NbNodes()) < poly->Parameter(1);
        } else {
          TopoDS_Vertex v1, v2;
          TopExp::Vertices(TopoDS::Edge(e.Oriented(TopAbs_FORWARD)), v1, v2);
          // On a closed edge both ends are the same vertex, so distances cannot tell the
          // direction. The points are dropped and the edge is divided from its curve.
          if (v1.IsNull() || v2.IsNull() || v1.IsSame(v2)) {
            pts.clear();
            return false;
          }
          reverse = pts.front().Distance(BRep_Tool::Pnt(v1)) > pts.front().Distance(BRep_Tool::Pnt(v2));
        }
        if (reverse) std::reverse(pts.begin(), pts.end());
        return true;
      }
    }
    return false;
  }

  IMeshTools_Parameters p_;
  TopTools_IndexedDataMapOfShapeListOfShape edge_faces_;
  // Points already found for an edge, in model space and in parameter order, keyed by TShape.
  std::unordered_map<const void*, std::vector<gp_Pnt>> points_;
};

}  // namespace

// Checks the controls before any shape is touched. arg is the position of the options in the
// public call, passed on to Fail.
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
  // Values are checked before support, and only for controls switched on. A maximum facet width of
  // -1 is therefore reported as bad data, and one of 5 as unsupported. Infinity and NaN are
  // rejected too.
  for (const auto& p : pairs)
    if (p.on && !(std::isfinite(p.value) && p.value > 0.0))
      return Fail(fn, PK_ERROR_bad_option_data, 0, "a tolerance switched on is not positive", arg);
  // The mesher is given no setting for these bounds, so they are refused here and not silently
  // ignored. A minimum facet width is accepted and becomes the mesher's MinSize.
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
  // A body is replaced by its faces, in the order of its list, and each keeps the index of the
  // topology it came from to find its transform later.
  for (size_t i = 0; i < topols.size(); ++i) {
    const Tag t = topols[i];
    if (const store::Body* b = s.Get<store::Body>(t)) {
      for (Tag f : b->faces) items.push_back({f, t, i});
    } else if (const store::Face* f = s.Get<store::Face>(t)) {
      // A single face still brings in its whole body, which is then meshed in full, so its
      // boundary nodes are those its neighbours have.
      items.push_back({t, f->body, i});
    } else {
      return Fail(fn, s.ClassOfTag(t) == PK_CLASS_null ? PK_ERROR_not_an_entity : PK_ERROR_wrong_entity, t,
                  "only bodies and faces can be faceted", 2);
    }
  }
  // One OCCT shape per body, meshed once with controls that fit its size.
  std::map<Tag, MeshedBody> shapes;
  for (const Item& it : items) {
    // Several items can belong to one body. Meshing it again would discard the triangulation the
    // earlier items rely on.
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
    // The default deflection follows the size of the body: a diagonal of 200 gives 0.2. The floor
    // of 1e-6 keeps tiny bodies from asking for a deflection near zero. Meshing happens before the
    // transforms, so all these lengths are in model units.
    const double base = std::max(diag * 1e-3, 1e-6);
    p.Deflection = control.is_curve_chord_tol ? control.curve_chord_tol : base;
    // Interior values default to the boundary ones, so setting just the curve tolerance governs
    // the surface as well.
    p.DeflectionInterior = control.is_surface_plane_tol ? control.surface_plane_tol : p.Deflection;
    // Improved quality halves the default angle, in radians. It has no effect where the caller
    // gives an angle of their own.
    const double angle = control.quality == PK_facet_quality_improved_c ? 0.25 : 0.5;
    p.Angle = control.is_curve_chord_ang ? control.curve_chord_ang : angle;
    p.AngleInterior = control.is_surface_plane_ang ? control.surface_plane_ang : p.Angle;
    if (control.is_min_facet_width) p.MinSize = control.min_facet_width;
    // Deflections are taken as absolute lengths and not as fractions of the edge size, which
    // matches the meaning of the tolerances.
    p.Relative = Standard_False;
    p.InParallel = Standard_False;
    try {
      // Planar faces are triangulated here from their edges' polygons; the mesher takes the others.
      // Should a planar face fail, the whole body goes to the mesher as it stands.
      std::vector<TopoDS_Face> planar;
      TopoDS_Compound rest;
      bool any_rest = SplitPlanarFaces(bs.map.shape, planar, rest);
      for (int attempt = 0; attempt < 2; ++attempt) {
        // The first attempt gives the mesher just the faces that are not plain planar, the second
        // the whole body.
        const TopoDS_Shape& target = attempt == 0 ? static_cast<const TopoDS_Shape&>(rest) : bs.map.shape;
        if (attempt == 1) {
          // Planar faces finished in the first attempt are wiped too. Leaving them would mix two
          // divisions of the same edges.
          BRepTools::Clean(bs.map.shape);
          planar.clear();
          any_rest = true;
        }
        // Each attempt starts from the original parameters, because RunMesher lowers them as it
        // refines. The planar faces then use the refined values.
        IMeshTools_Parameters q = p;
        if (any_rest)
          if (PK_ERROR_code_t e = RunMesher(fn, it.body, target, control, q)) {
            BRepTools::Clean(bs.map.shape);
            return e;
          }
        // Nothing planar is left to do, which is also how the second attempt ends.
        if (planar.empty()) break;
        OperationBudget budget("faceting");
        PlanarMesher pm(bs.map.shape, q);
        bool whole = true;
        for (const TopoDS_Face& f : planar) {
          // The budget is looked at between planar faces, and running out fails the whole call
          // after the body has been cleared.
          if (budget.Expired()) {
            BRepTools::Clean(bs.map.shape);
            return Fail(fn, PK_ERROR_operation_failed, it.body, kBudgetSpentMessage);
          }
          if (!pm.Mesh(f)) {
            whole = false;
            break;
          }
        }
        if (whole) break;
      }
    } catch (const Standard_Failure& f) {
      BRepTools::Clean(bs.map.shape);
      return Fail(fn, PK_ERROR_operation_failed, it.body, f.GetMessageString());
    }
    bs.meshed = true;
  }

  // The result is reset only after each body has been meshed, so the meshing errors above leave
  // the caller's mesh as it was.
  out = FacetMesh{};
  // The product is 1e-6. It applies to positions after the transform, since that is what the pool
  // receives.
  PointPool pool(out.points, 1e-9 * 1e3);
  for (const Item& it : items) {
    const MeshedBody& bs = shapes[it.body];
    const geom::Transform tf = transforms.empty() ? geom::Transform::Identity() : transforms[it.transform];
    FacetMesh::FaceRange range;
    range.face = it.face;
    range.first = static_cast<int>(out.facets.size());
    const TopoDS_Shape fs = bs.map.ShapeOf(it.face);
    if (fs.IsNull() || fs.ShapeType() != TopAbs_FACE) {
      // A face without facets still gets a range, so the list of faces has one entry per item, in
      // the same order.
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
    // Maps each node of this face to its point in the shared list. Nodes count from 1, so entry 0
    // is unused, and -1 means not assigned yet.
    std::vector<int> point_of(static_cast<size_t>(nn) + 1, -1);
    // Node pair (either order) -> edge tag.
    std::unordered_map<uint64_t, Tag> side_edge;
    // Packs the smaller node in the upper half and the larger in the lower, so sides (7, 3) and
    // (3, 7) give the same key.
    auto pair_key = [](int a, int b) {
      return (static_cast<uint64_t>(static_cast<uint32_t>(std::min(a, b))) << 32) |
             static_cast<uint32_t>(std::max(a, b));
    };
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
        // A node at a corner is met once per edge ending there, and the first assignment stands.
        if (n < 1 || n > nn || point_of[n] >= 0) continue;
        const Vec3 p = bridge::V3(tri->Node(n).Transformed(trsf));
        const Vec3 q = Apply(tf, p);
        // The nodes of a degenerate edge, as at the pole of a sphere, all become the one point of
        // its vertex. For other edges the end nodes are matched to the vertices by position, both
        // ways round because the polygon may run either way. What is left goes to the pool of the
        // edge.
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
        // Records consecutive nodes as lying on this edge. The facets below look up their sides
        // here.
        side_edge[pair_key(a, b)] = etag;
      }
    }
    // Data per node of this face: its point, the face normal and the surface parameters.
    BRepAdaptor_Surface adaptor(face, Standard_False);
    std::vector<int> data_of(static_cast<size_t>(nn) + 1, -1);
    std::vector<bool> normal_ok(static_cast<size_t>(nn) + 1, false);
    for (int n = 1; n <= nn; ++n) {
      // Nodes that no edge polygon mentioned lie inside the face and get a point of their own.
      if (point_of[n] < 0) point_of[n] = pool.Inside(Apply(tf, bridge::V3(tri->Node(n).Transformed(trsf))));
      FacetData d;
      d.point = point_of[n];
      const gp_Pnt2d uv = tri->HasUVNodes() ? tri->UVNode(n) : gp_Pnt2d(0, 0);
      d.uv = {uv.X(), uv.Y()};
      Vec3 nrm;
      // Data entries are not shared between faces, so two faces meeting at a sharp edge share the
      // point there while each keeps its own normal.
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
          // The node goes in without the transform, because the stored surface lives in model
          // space. If no parameters are found, OCCT's values remain.
          if (se->geom->Parameterise(bridge::V3(tri->Node(n).Transformed(trsf)), ruv)) d.uv = ruv;
        }
    }
    // Facets, turned so that they run anticlockwise about the face normal.
    for (int t = 1; t <= tri->NbTriangles(); ++t) {
      int n1, n2, n3;
      tri->Triangle(t).Get(n1, n2, n3);
      // The stored triangles follow the surface and not the orientation of the face, so a reversed
      // face needs them turned.
      if (face.Orientation() == TopAbs_REVERSED) std::swap(n2, n3);
      const Vec3& a = out.points[point_of[n1]];
      const Vec3& b = out.points[point_of[n2]];
      const Vec3& c = out.points[point_of[n3]];
      const Vec3 geo = Cross(b - a, c - a);
      // Triangles with two corners on a degenerate edge end up here, since those corners have
      // become the same point. Dropping them gives a clean fan around the pole.
      if (Norm(geo) <= 0.0) continue;  // a sliver with no area
      Vec3 avg = out.data[data_of[n1]].normal + out.data[data_of[n2]].normal + out.data[data_of[n3]].normal;
      // Compares the winding with the normals at the corners. A mirroring transform reverses the
      // winding while the normals are carried along as vectors, so such facets are turned back
      // here.
      if (Dot(geo, avg) < 0.0 && Norm(avg) > 0.0) std::swap(n2, n3);
      FacetTri f;
      f.face = it.face;
      const int ns[3] = {n1, n2, n3};
      for (int k = 0; k < 3; ++k) {
        f.data[k] = data_of[ns[k]];
        const int a2 = ns[k], b2 = ns[(k + 1) % 3];
        // Looked up after the last swap, so that side k runs from corner k to the next one in the
        // final order. A side inside the face gets 0.
        auto se = side_edge.find(pair_key(a2, b2));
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
      // Turns a data index back into a node number: if node 1 has data 40, data 42 belongs to node
      // 3. Unit normals are summed, so each facet counts alike whatever its area.
      for (int k = 0; k < 3; ++k) sum[static_cast<size_t>(f.data[k] - data_base + 1)] += g;
    }
    for (int n = 1; n <= nn; ++n)
      if (!normal_ok[n]) out.data[data_of[n]].normal = Normalized(sum[n]);
    // The facets of a face are consecutive, so first and count describe them fully. Triangles
    // dropped as slivers are not counted.
    range.count = static_cast<int>(out.facets.size()) - range.first;
    out.faces.push_back(range);
  }
  return PK_ERROR_no_errors;
}

}  // namespace kivu::pk::ops

namespace kivu::pk::ops {

// Times OCCT's mesher on the whole body, with the default tolerances MeshTopols uses at standard
// quality. It goes round the planar triangulation and the repeated refinement, so it serves as a
// yardstick. When no shape can be had, the result comes back as it was initialised.
OcctMeshReference MeshWithOcct(PK_BODY_t body) {
  OcctMeshReference out;
  const store::Session& s = store::TheSession();
  bridge::Status st;
  const bridge::ShapeMap* cached = BodyShape(s, body, st);
  if (!cached) return out;
  try {
    // The copy duplicates the geometry and leaves out any mesh, so the facets attached to the
    // cached shape are neither used nor disturbed.
    const TopoDS_Shape shape = BRepBuilderAPI_Copy(cached->shape, Standard_True, Standard_False).Shape();
    BRepTools::Clean(shape);
    Bnd_Box box;
    BRepBndLib::Add(shape, box);
    const double diag = box.IsVoid() ? 1.0 : std::sqrt(box.SquareExtent());
    IMeshTools_Parameters p;
    p.Deflection = p.DeflectionInterior = std::max(diag * 1e-3, 1e-6);
    p.Angle = p.AngleInterior = 0.5;
    // The clock starts after the copying and the measuring of the box, so the time is that of the
    // mesher and the setup of its budget.
    const auto t = std::chrono::steady_clock::now();
    OperationBudget budget("faceting");
    BRepMesh_IncrementalMesh mesher(shape, p, budget.Range());
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    // A run cut short by the budget does not count as successful, even if the mesher says it is
    // done. Triangles are still counted, so their number means a full mesh only when ok is true.
    out.ok = mesher.IsDone() && !budget.Fired();
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
      TopLoc_Location loc;
      const opencascade::handle<Poly_Triangulation> tri = BRep_Tool::Triangulation(TopoDS::Face(ex.Current()), loc);
      if (!tri.IsNull()) out.triangles += tri->NbTriangles();
    }
  } catch (const Standard_Failure&) {
    out.ok = false;
  }
  return out;
}

}  // namespace kivu::pk::ops
