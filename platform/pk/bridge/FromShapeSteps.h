// The steps of the conversion of an OCCT shape into a body of the store (FromShape.cpp): the shape read
// into a small intermediate topology, OCCT's artefacts undone in it (faces on one surface merged,
// edges that only split one curve merged), tags claimed, geometry converted, and the store written.
// The importer holds what the steps hand one another. Internal to the bridge: includes OCCT headers.
#pragma once

#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pk/bridge/Bridge.h"
#include "pk/bridge/BridgeUtil.h"
#include "pk/bridge/ConversionTally.h"
#include "pk/bridge/FromShapeWriters.h"
#include "pk/bridge/PCurveCache.h"
#include "pk/bridge/RecordFromOcct.h"
#include "pk/geometry/OcctCache.h"
#include "pk/geometry/Point.h"
#include "pk/store/Builder.h"
#include "pk/store/PartOps.h"

#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pnt.hxx>

namespace kivu::pk::bridge::from_shape {

// Calls `f` with every edge under `s` (a face, a wire) as TopExp_Explorer(s, TopAbs_EDGE) finds
// them, depth first with orientations and locations composed, walked with the shape iterator alone:
// the explorer allocates its stack at every construction, for each face of every conversion.
template <class F>
void ForEachEdge(const TopoDS_Shape& s, F&& f) {
  for (TopoDS_Iterator it(s); it.More(); it.Next()) {
    const TopoDS_Shape& x = it.Value();
    if (x.ShapeType() == TopAbs_EDGE)
      f(TopoDS::Edge(x));
    else if (x.ShapeType() < TopAbs_EDGE)
      ForEachEdge(x, f);
  }
}

// ---- Intermediate topology --------------------------------------------------------------------------

struct IrVertex {
  gp_Pnt p;
  double tol = 0.0;
  std::vector<TopoDS_Shape> sources;
  Tag tag = 0;
};

struct IrEdge {
  Handle(Geom_Curve) curve;                 // global coordinates; null for an apex edge
  const Standard_Transient* key = nullptr;  // the OCCT curve handle as the edge holds it (identity location)
  TopLoc_Location loc;
  const Standard_Transient* raw = nullptr;  // the OCCT curve handle before any location
  double t0 = 0.0, t1 = 0.0;                // parameters at the start and end (t0 < t1)
  int v0 = -1, v1 = -1;                     // start and end vertex; -1 for a ring edge
  double tol = 0.0;
  bool apex = false;
  bool alive = true;
  std::vector<std::pair<TopoDS_Edge, bool>> segments;  // OCCT edges, and whether each runs along this edge
  std::vector<int> fins;
  Tag tag = 0;
};

struct IrFin {
  int edge = -1;  // -1 for the fin of an isolated loop
  bool positive = true;
  int loop = -1;
  int vertex = -1;  // isolated loops
  Tag tag = 0;
};

struct IrLoop {
  int face = -1;
  std::vector<int> fins;  // ring order
  bool alive = true;
  Tag tag = 0;
};

struct IrFace {
  TopoDS_Face occ;            // oriented as in its shell
  Handle(Geom_Surface) surf;  // global coordinates
  const Standard_Transient* raw = nullptr;
  TopLoc_Location loc;
  bool reversed = false;  // OCCT face normal against the surface's natural normal
  std::vector<int> loops;
  int shell = -1;
  bool alive = true;
  std::vector<TopoDS_Shape> sources;
  Tag tag = 0;
};

struct IrShell {
  TopoDS_Shape occ;
  std::vector<int> faces;
  std::vector<int> wire_edges;
  int lump = -1;
  bool outer = true;
  Tag tag = 0;    // the shell on the back of its faces
  Tag front = 0;  // solids: the void shell on the front
};

struct IrLump {
  TopoDS_Shape occ;
  std::vector<int> shells;
  Tag tag = 0;
};

inline bool IsIdentity(const geom::OcctParamMap& m) { return m.scale == 1.0 && m.offset == 0.0; }
inline bool IsIdentity(const SurfaceParamMap& m) { return !m.swapped && IsIdentity(m.u) && IsIdentity(m.v); }

// The surface placed by the location.
Handle(Geom_Surface) GlobalSurface(const Handle(Geom_Surface) & s, const TopLoc_Location& loc);
// Whether the surface is smooth round the point where a degenerate edge collapses: a pole of a sphere
// is, the apex of a cone is not.
bool SmoothAtDegenerate(const TopoDS_Edge& e, const TopoDS_Face& f, const Handle(Geom_Surface) & s);
// Whether two edge curves are the same smooth curve: one handle, or lines, circles or ellipses that
// coincide.
bool SameCurve(const IrEdge& a, const IrEdge& b, double tol);
// A curve whose closed edges can be ring edges: a circle, an ellipse, a periodic curve.
bool RingCurve(const Handle(Geom_Curve) & c);
// The parameter of p on an edge curve (projection), near `hint`.
double ParamOn(const Handle(Geom_Curve) & c, const gp_Pnt& p, double hint);

// Loops and fins keep their tags when their face keeps its tag and the old loop had fins on the same
// edges (fins: the same edge with the same sense).
void ClaimLoopsAndFins(std::vector<IrFace>& faces, std::vector<IrLoop>& loops, std::vector<IrFin>& fins,
                       const std::vector<IrEdge>& edges, const std::vector<IrVertex>& vertices,
                       const OldRecords& old, std::unordered_set<Tag>& taken);

// ---- The importer ---------------------------------------------------------------------------------

// The vertices an edge use starts and ends at (FromShapeRead.cpp).
struct UseEnds;

class Importer {
 public:
  Importer(store::Session& s, const FromShapeOptions& o) : s_(s), o_(o) {}

  Status Run(const TopoDS_Shape& shape, Tag& body, ShapeMap* map);

 private:
  // Reading.
  Status Classify(const TopoDS_Shape& shape);
  int VertexIndex(const TopoDS_Vertex& v);
  int EdgeIndex(const TopoDS_Edge& e);
  void ReadFace(const TopoDS_Face& f, int shell);
  int MakeFin(const TopoDS_Edge& e, int k, const UseEnds* at);
  void ReadWire(const TopoDS_Face& f, const TopoDS_Wire& w, std::vector<std::vector<int>>& chains,
                std::vector<TopoDS_Edge>& degenerate);
  void JoinChains(int fi, std::vector<std::vector<int>>& chains, bool any_degenerate, std::set<int>& loop_vertices);
  void AddApexLoops(int fi, const TopoDS_Face& f, const Handle(Geom_Surface)& surf,
                    const std::vector<TopoDS_Edge>& degenerate, const std::set<int>& loop_vertices);
  void ReadWireEdges(const TopoDS_Shape& shape, int shell);
  int FinStart(const IrFin& f) const;
  int FinEnd(const IrFin& f) const;

  // Clean-up.
  void MergeFaces();
  void KeepShapePCurves();
  bool MergeFaceGroup(const std::vector<int>& group, const std::set<int>& shared);
  void MergeEdges();
  void CountUses();

  // Tags and records.
  void ClaimTags();
  Status ConvertGeometry();
  void WriteStore(Tag& body);
  void WritePlanned(Tag& body, Tag partition);
  template <class W>
  void BuildRecords(W& b, Tag body);
  // The steps of BuildRecords (FromShapeRecords.cpp).
  template <class TagOf, class Alive>
  static std::vector<size_t> InOldOrder(const std::unordered_map<Tag, size_t>& old_pos, size_t n, TagOf tag_of,
                                        Alive alive);
  template <class W>
  void BuildRegionsAndShells(W& b, Tag body);
  template <class W>
  void BuildFaces(W& b, Tag body, const std::vector<size_t>& face_order);
  template <class W>
  void BuildVertices(W& b, Tag body, const std::vector<size_t>& vertex_order);
  template <class W>
  void BuildEdge(W& b, Tag body, size_t ei, bool wire);
  template <class W>
  void BuildLoopsAndFins(W& b, Tag body, const std::vector<size_t>& face_order);
  template <class W>
  void OrderEdgeRing(W& b, size_t ei);
  template <class W>
  void KeepOldOrders(W& w, store::Body& nb);
  void EraseLostAttributes();
  bool NumberInPlan(PlanWriter& plan);
  void NumberNewRecords(Tag body);
  void ForgetLostMembers(Tag body);
  void FillMap(Tag body, ShapeMap& map);
  template <class W>
  void Restore(W& w, Tag tag);
  template <class W>
  Tag ReinsertGeometry(W& b, Tag body, Tag old_geom);

  store::Session& s_;
  const FromShapeOptions& o_;
  store::BodyType type_ = store::BodyType::Solid;

  TopTools_IndexedMapOfShape vmap_, emap_;
  std::vector<int> edge_of_occ_;  // emap index - 1 -> IR edge (-1 for seams and degenerate edges)
  std::vector<char> edge_kind_;   // 0 regular, 1 seam, 2 degenerate
  std::vector<IrVertex> vertices_;
  std::vector<IrEdge> edges_;
  std::vector<IrFin> fins_;
  std::vector<IrLoop> loops_;
  std::vector<IrFace> faces_;
  std::vector<IrShell> shells_;
  std::vector<IrLump> lumps_;
  std::vector<int> vertex_uses_;
  TopTools_IndexedMapOfShape face_seen_;

  // Tags.
  TopTools_DataMapOfShapeInteger claim_;
  OldRecords old_;
  std::unordered_set<Tag> taken_;

  // Geometry.
  struct SurfaceSlot {
    const Standard_Transient* raw = nullptr;
    TopLoc_Location loc;
    Handle(Geom_Surface) global;
    Tag reuse = 0;
    RecordGeom rec;
    int normal_sign = 1;
    Tag tag = 0;
  };
  struct CurveSlot {
    const Standard_Transient* raw = nullptr;
    TopLoc_Location loc;
    Handle(Geom_Curve) global;
    double t0 = 0, t1 = 0;
    Tag reuse = 0;
    bool tolerant = false;  // the curve the bridge made for a tolerant edge (which has no curve record)
    RecordGeom rec;
    Tag tag = 0;
  };
  std::vector<SurfaceSlot> surfaces_;
  std::vector<int> face_surface_;
  std::vector<CurveSlot> curves_;
  std::vector<int> edge_curve_;
  std::unordered_map<Tag, Tag> reinserted_;
};

}  // namespace kivu::pk::bridge::from_shape
