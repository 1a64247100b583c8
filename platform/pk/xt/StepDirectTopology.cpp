// The topology of a STEP file translated into OCCT's: edges, wires of edge loops, faces, shells and
// solids, the rehearsal that starts a closed shell's checks ahead, the shape processing of each solid,
// geometric sets and composite curves as wires.
#include "pk/xt/StepDirectReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <unordered_set>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepLib_MakeEdge.hxx>
#include <BRep_Tool.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Precision.hxx>
#include <ShapeAlgo.hxx>
#include <ShapeAlgo_AlgoContainer.hxx>
#include <ShapeAlgo_ToolContainer.hxx>
#include <ShapeAnalysis_Curve.hxx>
#include <ShapeBuild_Edge.hxx>
#include <ShapeExtend_WireData.hxx>
#include <ShapeFix_EdgeProjAux.hxx>
#include <ShapeFix_Wire.hxx>
#include <ShapeProcess_ShapeContext.hxx>
#include <StepToTopoDS_GeometricTool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapOfShapeShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

namespace kivu::pk::xt::step_direct {

// Builds shapes bottom up: Solid asks Shell, which asks Face, then EdgeLoop, then Edge. The maps
// vertices_, edges_ and wires_ go from file id to shape, so that neighbouring faces share the same
// edge; Solid empties them at its start and again after a rehearsal. faces_ and names_ outlast a
// solid, so Rehearse has to put them back as they were. Finished solids and geometric sets pass
// through Heal and are kept in items_ for later asks. Input that cannot be translated goes to
// Refuse, and the code after such a call relies on it not returning.
TopoDS_Edge Direct::Edge(std::uint64_t id) {
  if (auto e = edges_.find(id); e != edges_.end()) return e->second;
  const EdgeCurve ec = EdgeOf(id);
  const Handle(Geom_Curve) c = Curve(Curve3d(ec.geometry));
  // The ends are put in the curve's own direction: with sameSense false, the file's end vertex
  // becomes v1. EdgeLoop makes up for this swap when it orients the edge.
  const std::uint64_t vs = ec.sameSense ? ec.start : ec.end, ve = ec.sameSense ? ec.end : ec.start;
  TopoDS_Vertex v1 = Vertex((vs)), v2;
  v1.Orientation(TopAbs_FORWARD);
  if (ve == vs) {
    v2 = v1;
  } else {
    v2 = Vertex((ve));
  }
  v2.Orientation(TopAbs_REVERSED);
  gp_Pnt p1 = BRep_Tool::Pnt(v1), p2 = BRep_Tool::Pnt(v2);
  if (v1.IsSame(v2)) {
    // Two file vertices may have been bound to one shape, whose point can then differ slightly
    // from either. The parameters are projected from the file's own points instead.
    p1 = VertexPoint(vs);
    p2 = VertexPoint(ve);
  }
  ShapeAnalysis_Curve sac;
  gp_Pnt proj;
  double u1 = 0, u2 = 0;
  sac.Project(c, p1, precision_, proj, u1, false);
  sac.Project(c, p2, precision_, proj, u2, false);
  // Brings the two parameters into increasing order on a closed or periodic curve. On a full
  // circle both ends may project to 0; the range then becomes 0 to 2π rather than empty.
  StepToTopoDS_GeometricTool::UpdateParam3d(c, u1, u2, precision_);
  GeomAdaptor_Curve adaptor(c);
  const double d1 = adaptor.Value(u1).Distance(BRep_Tool::Pnt(v1));
  const double d2 = adaptor.Value(u2).Distance(BRep_Tool::Pnt(v2));
  // Widens the vertex tolerance just past its distance from the curve's end, the factor leaving
  // room for rounding. A tolerance that is already larger stays, since this call never lowers one.
  builder_.UpdateVertex(v1, 1.000001 * d1);
  builder_.UpdateVertex(v2, 1.000001 * d2);
  BRepLib_MakeEdge make(c, v1, v2, u1, u2);
  if (!make.IsDone()) Refuse("an edge OCCT's edge maker refuses " + Label(id));
  TopoDS_Edge e = make.Edge();
  // Sets the computed range again, because the edge maker may shift parameters by a period on a
  // periodic curve.
  builder_.Range(e, u1, u2);
  edges_.emplace(id, e);
  return e;
}

TopoDS_Wire Direct::EdgeLoop(std::uint64_t id, std::uint64_t surfaceId, const Handle(Geom_Surface)& surface, bool plane, const TopoDS_Face& f, bool forwardWire, bool sameSense) {
  if (auto w = wires_.find(id); w != wires_.end()) return w->second;
  const Record& r = Simple(id, "EDGE_LOOP");
  std::vector<OrientedEdge> list;
  for (std::uint64_t oe : RefList(P(r, 1))) list.push_back(Oriented(oe));
  if (list.empty()) Refuse("an empty edge loop");
  // Vertices at one point at the two ends of an edge are one vertex.
  for (const OrientedEdge& oe : list) {
    const EdgeCurve ec = EdgeOf(oe.edge);
    const std::uint64_t vs = ec.sameSense ? ec.start : ec.end, ve = ec.sameSense ? ec.end : ec.start;
    // Asked before the Vertex calls below, so that the answers tell what was bound before this
    // edge needed its vertices.
    const bool boundStart = IsBound(vs), boundEnd = IsBound(ve);
    const TopoDS_Vertex v1 = Vertex((vs)), v2 = Vertex((ve));
    if (BRep_Tool::Pnt(v1).Distance(BRep_Tool::Pnt(v2)) <= Precision::Confusion()) {
      if (!boundEnd) BindVertex(ve, v1);
      else if (!boundStart) BindVertex(vs, v2);
      else BindVertex(ve, v1);
    }
  }
  // Consecutive edges meet at one vertex; where they do not but their vertices lie at one point,
  // the vertex of an edge not yet made becomes the other.
  for (std::size_t j = 0; j < list.size(); ++j) {
    const OrientedEdge& a = list[j];
    // The index wraps, so the last edge is also compared with the first: of four edges, j = 3
    // pairs with edge 0.
    const OrientedEdge& b = list[(j + 1) % list.size()];
    const EdgeCurve ea = EdgeOf(a.edge), eb = EdgeOf(b.edge);
    // vs1 is where the loop leaves edge a and vs2 where it enters edge b; vs11 and vs22 are their
    // far ends. sameSense plays no part here, as the loop's orientation refers to the edge's own
    // start and end, not to the curve's direction.
    const std::uint64_t vs1 = a.orientation ? ea.end : ea.start, vs2 = b.orientation ? eb.start : eb.end;
    const std::uint64_t vs11 = a.orientation ? ea.start : ea.end, vs22 = b.orientation ? eb.end : eb.start;
    // Edges that already share a vertex id are left alone, whichever ends meet. This also passes
    // over a loop of one edge, where a and b are the same and vs1 equals vs22.
    if (vs1 == vs2 || vs1 == vs22 || vs2 == vs11 || vs22 == vs11) continue;
    const TopoDS_Vertex v1 = Vertex((vs1)), v2 = Vertex((vs2));
    if (v1.IsSame(v2)) continue;
    if (BRep_Tool::Pnt(v1).Distance(BRep_Tool::Pnt(v2)) <= precision_) {
      // An edge in edges_ already holds its vertices, so binding its id anew would not change it.
      // The edge still to be made gives way; if both are made, the vertices stay apart.
      if (!edges_.count(a.edge)) BindVertex(vs1, v2);
      else if (!edges_.count(b.edge)) BindVertex(vs2, v1);
    }
  }
  TopoDS_Wire w;
  builder_.MakeWire(w);
  bool allPCurves = true;
  for (const OrientedEdge& oe : list) {
    TopoDS_Edge e = Edge(oe.edge);
    const EdgeCurve ec = EdgeOf(oe.edge);
    // Edge built the edge along its curve, so two reversals cancel: orientation false with
    // sameSense false gives FORWARD, true with false gives REVERSED. The orientation is set on a
    // local copy, and the one in edges_ keeps its own.
    e.Orientation(oe.orientation == ec.sameSense ? TopAbs_FORWARD : TopAbs_REVERSED);
    // Counts how often the loop runs this edge. A seam, run once each way, gives 2, and AddPCurves
    // is told so.
    const int uses = static_cast<int>(std::count_if(list.begin(), list.end(),
                                                    [&](const OrientedEdge& o) { return o.edge == oe.edge; }));
    if (!AddPCurves(e, ec.geometry, surfaceId, surface, plane, f, forwardWire, sameSense, uses)) allPCurves = false;
    builder_.Add(w, e);
  }
  w.Closed(BRep_Tool::IsClosed(w));
  if (!plane) {
    // Every edge has its p-curve from the file: their ranges come from projecting the vertices.
    if (allPCurves)
      for (TopoDS_Iterator it(w); it.More(); it.Next()) {
        const TopoDS_Edge& e = TopoDS::Edge(it.Value());
        const Handle(ShapeFix_EdgeProjAux) projection = ShapeAlgo::AlgoContainer()->ToolContainer()->EdgeProjAux();
        projection->Init(f, e);
        projection->Compute(precision_);
        if (projection->IsFirstDone() && projection->IsLastDone()) {
          // Both ends landed on one parameter, which would make an empty range, so the p-curve
          // keeps the range it has.
          if (std::fabs(projection->FirstParam() - projection->LastParam()) < Precision::PConfusion()) continue;
          builder_.Range(e, f, projection->FirstParam(), projection->LastParam());
        } else {
          // Without both end parameters the p-curve has no range to be given, so it is taken off
          // the edge for this face.
          ShapeBuild_Edge().RemovePCurve(e, f);
        }
      }
    CheckPCurves(w, f);
  }
  wires_.emplace(id, w);
  return w;
}

TopoDS_Face Direct::Face(std::uint64_t id) {
  const Instance& in = Inst(id);
  if (!IsSimple(in, "ADVANCED_FACE") && !IsSimple(in, "FACE_SURFACE"))
    Refuse("a face of type " + std::string(TypeOf(id)));
  const Record& r = m_.FirstRecord(in);
  const std::uint64_t surfaceId = AsRef(P(r, 2));
  Handle(Geom_Surface) surface;
  // A surface kept by the rehearsal is handed to the real pass once and then forgotten, so that
  // both passes build the face on the same surface object. While rehearsing, the surface is made
  // afresh.
  if (auto made = faceSurfaces_.find(id); made != faceSurfaces_.end() && !rehearsing_) {
    surface = made->second;
    faceSurfaces_.erase(made);
  } else {
    surface = Surface(surfaceId);
    if (rehearsing_ && ChecksAheadOn(surface)) faceSurfaces_[id] = surface;
  }
  const bool plane = surface->IsKind(STANDARD_TYPE(Geom_Plane));
  const bool sameSense = AsBool(P(r, 3));
  TopoDS_Face f;
  builder_.MakeFace(f, surface, Precision::Confusion());
  const std::vector<std::uint64_t> bounds = RefList(P(r, 1));
  for (std::uint64_t b : bounds) {
    const Instance& bi = Inst(b);
    if (!IsSimple(bi, "FACE_OUTER_BOUND") && !IsSimple(bi, "FACE_BOUND"))
      Refuse("a face bound of type " + std::string(TypeOf(b)));
    const Record& br = m_.FirstRecord(bi);
    const std::uint64_t loop = AsRef(P(br, 1));
    const bool forward = AsBool(P(br, 2));
    const std::string_view lt = TypeOf(loop);
    if (lt == "VERTEX_LOOP") {
      if (surface->IsKind(STANDARD_TYPE(Geom_SphericalSurface)) || surface->IsKind(STANDARD_TYPE(Geom_BSplineSurface))) {
        // The face is the whole surface.
        if (bounds.size() == 1) {
          BRepBuilderAPI_MakeFace natural(surface, precision_);
          for (TopoDS_Iterator it(natural.Face()); it.More(); it.Next()) builder_.Add(f, it.Value());
        }
        continue;
      }
      // On a torus or a plane the vertex loop is dropped without a wire.
      if (surface->IsKind(STANDARD_TYPE(Geom_ToroidalSurface)) || plane) continue;
      // A loop of one vertex: a degenerate edge at the vertex.
      const TopoDS_Vertex v = Vertex((AsRef(P(Simple(loop, "VERTEX_LOOP"), 1))));
      TopoDS_Edge e;
      builder_.MakeEdge(e);
      // One vertex serves as both ends. The two copies share its data and differ in orientation,
      // which tells the edge's start from its end.
      TopoDS_Vertex v1 = v, v2 = v;
      v1.Orientation(TopAbs_FORWARD);
      v2.Orientation(TopAbs_REVERSED);
      builder_.Add(e, v1);
      builder_.Add(e, v2);
      builder_.Degenerated(e, true);
      TopoDS_Wire w;
      builder_.MakeWire(w);
      w.Closed(true);
      builder_.Add(w, e);
      builder_.Add(f, w);
      continue;
    }
    if (lt != "EDGE_LOOP") Refuse("a loop of type " + std::string(lt));
    TopoDS_Wire w = EdgeLoop(loop, surfaceId, surface, plane, f, forward, sameSense);
    // The wire is oriented against the surface's normal, not the face's. With forward true and
    // sameSense false it is REVERSED here, and the reversed face turns it back to FORWARD when the
    // face is explored.
    w.Orientation(forward == sameSense ? TopAbs_FORWARD : TopAbs_REVERSED);
    builder_.Add(f, w);
  }
  // Has to follow the adding of the wires: the builder reverses whatever is added to an already
  // reversed shape, which would undo the orientations chosen above.
  f.Orientation(sameSense ? TopAbs_FORWARD : TopAbs_REVERSED);
  if (const Value& name = P(r, 0); name.kind == Value::Kind::String && !name.text.empty())
    names_.emplace_back(f, std::string(name.text));
  return f;
}

TopoDS_Shell Direct::Shell(std::uint64_t id) {
  const Instance& in = Inst(id);
  if (!IsSimple(in, "CLOSED_SHELL")) Refuse("a shell of type " + std::string(TypeOf(id)));
  TopoDS_Shell sh;
  builder_.MakeShell(sh);
  for (std::uint64_t f : RefList(P(m_.FirstRecord(in), 1))) {
    if (budget_.Expired()) Refuse("the time limit");
    // faces_ spans the solids of the translation, so a face shared by two shells is refused as
    // well as one listed twice in a shell.
    if (!faces_.insert(f).second) Refuse("a face used twice");
    builder_.Add(sh, Face(f));
  }
  return sh;
}

// Decides from the records alone, without building geometry, whether a first pass over the shell
// pays. It also sets weighAhead_, which stays false on the early returns and when a record cannot
// be read.
bool Direct::WorthRehearsing(std::uint64_t id) {
  weighAhead_ = false;
  if (std::clamp(g_checkThreads.load(), 1, 4) < 2) return false;
  try {
    const Instance& in = Inst(id);
    if (!IsSimple(in, "CLOSED_SHELL")) return false;
    std::size_t curved = 0;
    const std::vector<std::uint64_t> faces = RefList(P(m_.FirstRecord(in), 1));
    for (std::uint64_t f : faces) {
      const Instance& fi = Inst(f);
      if (!IsSimple(fi, "ADVANCED_FACE") && !IsSimple(fi, "FACE_SURFACE")) return false;
      const std::uint64_t surface = RefAt(m_.FirstRecord(fi), 2);
      if (surface && IsBSplineSurface(surface)) ++curved;
    }
    // True when at least half the faces lie on B-spline surfaces: 5 of 9 gives 10 >= 9, while 4 of
    // 9 gives 8 and fails. It is set even where the count below is too small for a rehearsal.
    weighAhead_ = 2 * curved >= faces.size();
    return curved >= static_cast<std::size_t>(kRehearsedFaces);
  } catch (const NotHandled&) {
    // Left to the translation, which says what it does not handle.
  }
  return false;
}

// Runs Shell once for its side effects and throws the shell away. Failures are swallowed, since
// the real pass meets the same input and reports them. Solid must clear the vertex, edge and wire
// maps afterwards, or the real pass would be given the rehearsal's shapes.
void Direct::Rehearse(std::uint64_t id) {
  rehearsedChecks_ = rehearsedProjections_ = 0;
  const std::unordered_set<std::uint64_t> faces = faces_;
  const std::size_t names = names_.size();
  rehearsing_ = true;
  std::string fault;
  try {
    RunWithFaultGuard(
        [&] {
          try {
            Shell(id);
          } catch (const NotHandled&) {
          } catch (const RehearsalStopped&) {
          }
        },
        fault);
  } catch (...) {
  }
  rehearsing_ = false;
  ahead_ = true;
  // Without this the real pass would refuse its first face as used twice.
  faces_ = faces;
  // Drops the names recorded for the discarded faces, which also keeps the index Solid took in
  // firstName valid.
  names_.resize(names);
}

TopoDS_Shape Direct::Solid(std::uint64_t id) {
  if (auto s = items_.find(id); s != items_.end()) return s->second;
  const Record& r = Simple(id, "MANIFOLD_SOLID_BREP");
  // Taken before any face is built, so that Heal follows the names of this solid's faces and not
  // those of earlier solids.
  const std::size_t firstName = names_.size();
  vertices_.clear();
  edges_.clear();
  wires_.clear();
  // The checks started ahead are finished however the solid's translation ends.
  struct Finish {
    Direct& d;
    ~Finish() {
      d.FinishChecks();
      d.faceSurfaces_.clear();
    }
  } finish{*this};
  if (WorthRehearsing(AsRef(P(r, 1)))) {
    Rehearse(AsRef(P(r, 1)));
    vertices_.clear();
    edges_.clear();
    wires_.clear();
  }
  TopoDS_Shell sh = Shell(AsRef(P(r, 1)));
  // Ends the checks before Heal works on the shell. The guard above calls FinishChecks again on
  // leaving, so a second call must do no harm.
  FinishChecks();
  // The flag rests on the record's type, CLOSED_SHELL being the one type Shell accepts; closure is
  // not measured here.
  sh.Closed(true);
  TopoDS_Solid so;
  builder_.MakeSolid(so);
  builder_.Add(so, sh);
  const TopoDS_Shape healed = Heal(so, firstName);
  items_.emplace(id, healed);
  return healed;
}

// Runs the shape processing, if one was supplied, then points names_ from firstName onwards at the
// faces that replaced the originals. Without a processing the shape comes back as it is.
TopoDS_Shape Direct::Heal(const TopoDS_Shape& shape, std::size_t firstName) {
  if (!heal_ || !*heal_) return shape;
  Handle(Standard_Transient) info;
  std::vector<TopoDS_Shape> named;
  for (std::size_t i = firstName; i < names_.size(); ++i)
    if (!names_[i].first.IsNull()) named.push_back(names_[i].first);
  // The largest tolerance allowed is never below the precision: with precision 0.01 and
  // maxTolerance_ 0.001, 0.01 is passed.
  const TopoDS_Shape healed = (*heal_)(shape, precision_, std::max(precision_, maxTolerance_), info, named);
  if (healed.IsNull()) Refuse("a shape the processing lost");
  const Handle(ShapeProcess_ShapeContext) context = Handle(ShapeProcess_ShapeContext)::DownCast(info);
  if (context.IsNull()) return healed;
  const TopTools_DataMapOfShapeShape& map = context->Map();
  if (map.IsEmpty()) return healed;
  for (std::size_t i = firstName; i < names_.size(); ++i) {
    TopoDS_Shape& face = names_[i].first;
    if (face.IsNull()) continue;
    if (map.IsBound(face)) {
      face = map.Find(face);
      continue;
    }
    for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next())
      if (map.IsBound(ex.Current())) {
        // The face has no replacement of its own on record, but one of its edges has, so the old
        // face can no longer be relied on to be in the result. The entry stays in names_ with a
        // null face, and readers of the list must expect that.
        face.Nullify();
        break;
      }
  }
  return healed;
}

TopoDS_Shape Direct::GeometricSet(std::uint64_t id) {
  if (auto s = items_.find(id); s != items_.end()) return s->second;
  const Record& r = m_.FirstRecord(Inst(id));
  TopoDS_Compound c;
  builder_.MakeCompound(c);
  for (std::uint64_t e : RefList(P(r, 1))) {
    // An element listed by several sets is built once, and the sets share its shape.
    if (auto done = elements_.find(e); done != elements_.end()) {
      builder_.Add(c, done->second);
      continue;
    }
    const std::string_view t = TypeOf(e);
    TopoDS_Shape made;
    if (t == "CARTESIAN_POINT") {
      TopoDS_Vertex v;
      builder_.MakeVertex(v, Point(e), Precision::Confusion());
      made = v;
    } else if (t == "COMPOSITE_CURVE") {
      made = CompositeWire(e);
    } else if (t == "TRIMMED_CURVE" || t == "CIRCLE" || t == "ELLIPSE" || IsBSplineCurve(e)) {
      const Handle(Geom_Curve) curve = Curve(e);
      BRepBuilderAPI_MakeEdge edge(curve, curve->FirstParameter(), curve->LastParameter());
      if (!edge.IsDone()) Refuse("a curve of a set that makes no edge " + Label(e));
      made = edge.Edge();
    } else if (t == "AXIS2_PLACEMENT_3D") {
      // A placement has no shape of its own, so it is passed over rather than refused.
      continue;
    } else {
      Refuse("an element of a geometric set of type " + std::string(t));
    }
    builder_.Add(c, made);
    elements_.emplace(e, made);
  }
  // Passing the current size as the first name leaves Heal no names to follow, since a set records
  // none.
  const TopoDS_Shape healed = Heal(c, names_.size());
  items_.emplace(id, healed);
  return healed;
}

TopoDS_Wire Direct::CompositeWire(std::uint64_t id) {
  // depth_ holds the composite curves being built. The id is taken out at the end, so a curve may
  // be used twice in a row but not inside itself.
  if (!depth_.insert(id).second) Refuse("composite curves that contain themselves");
  const Record& r = Simple(id, "COMPOSITE_CURVE");
  const Handle(ShapeExtend_WireData) data = new ShapeExtend_WireData;
  bool closed = false;
  for (std::uint64_t segment : RefList(P(r, 1))) {
    const Record& sr = Simple(segment, "COMPOSITE_CURVE_SEGMENT");
    const Value& transition = P(sr, 0);
    if (transition.kind != Value::Kind::Enum) Refuse("a segment transition that is not an enumeration");
    // Overwritten by each segment, so the last one decides: its transition describes the join back
    // to the first, and anything but DISCONTINUOUS there means a closed curve.
    closed = transition.text != "DISCONTINUOUS";
    const bool sameSense = AsBool(P(sr, 1));
    const std::uint64_t parent = AsRef(P(sr, 2));
    if (TypeOf(parent) == "COMPOSITE_CURVE") {
      const TopoDS_Wire inner = CompositeWire(parent);
      const int at = data->NbEdges() + 1;
      for (TopoDS_Iterator it(inner); it.More(); it.Next()) {
        TopoDS_Edge e = TopoDS::Edge(it.Value());
        if (sameSense) {
          data->Add(e);
        } else {
          e.Reverse();
          // Inserting at a fixed place turns the order round. With 2 edges present, at is 3: a is
          // appended (0 means at the end), b goes in before a, c before b, giving c, b, a.
          data->Add(e, at > data->NbEdges() ? 0 : at);
        }
      }
      continue;
    }
    // A line is unbounded, so its first and last parameters would not give an edge with ends.
    if (TypeOf(parent) == "LINE") Refuse("a segment of a composite curve on a line");
    const Handle(Geom_Curve) curve = Curve(Curve3d(parent));
    BRepBuilderAPI_MakeEdge make(curve, curve->FirstParameter(), curve->LastParameter());
    if (!make.IsDone()) Refuse("a segment of a composite curve that makes no edge " + Label(segment));
    TopoDS_Edge e = make.Edge();
    if (!sameSense) e.Reverse();
    data->Add(e);
  }
  if (data->NbEdges() == 0) Refuse("a composite curve without segments " + Label(id));
  const Handle(ShapeFix_Wire) fix = new ShapeFix_Wire;
  fix->Load(data);
  fix->SetPrecision(precision_);
  fix->ClosedWireMode() = closed;
  // Reordering comes first, because FixConnected joins each edge to its neighbour in the list. The
  // joining is needed since edges made separately above have vertices of their own; closed mode
  // extends it to the last and first edge.
  fix->FixReorder();
  fix->FixConnected(precision_);
  depth_.erase(id);
  return data->Wire();
}

}  // namespace kivu::pk::xt::step_direct
