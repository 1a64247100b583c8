// Body of the store -> OCCT shape.
//
// Faces are laid out in the parameter plane of their OCCT surface. On a surface closed in a direction
// (cylinders, cones, spheres, tori, surfaces of revolution, closed B-surfaces) each loop's trace is
// unwrapped; loops that wind round the surface are paired into OCCT wires joined by a seam along an
// iso-line through a vertex (an edge without a vertex there is split), and a winding loop with no
// partner is closed by a degenerate edge at the pole or apex on its face side. A face with no loop
// that bounds it gets the surface's natural boundary. Everything is built in the surface's own sense
// (material left of every wire) and the face is reversed at the end when the store face's normal is
// against the surface's.
#include "pk/bridge/ToShapeSteps.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>

#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

namespace kivu::pk::bridge {

template <class T>
using Handle = opencascade::handle<T>;

namespace to_shape {

// The threads the projections ahead may run on (SetProjectionThreads).
std::atomic<int> g_projection_threads{4};

Status Exporter::Run(Tag body, ShapeMap& map) {
  map = ShapeMap{};
  map_ = &map;
  map.body = body;
  const store::Body* b = s_.Get<store::Body>(body);
  if (!b) return Status::Error(PK_ERROR_wrong_entity, "not a body");

  // Plan every face first: seams decide where edges must be split.
  TraceAhead(b->faces);
  plans_.reserve(b->faces.size());
  for (Tag f : b->faces) {
    if (!s_.Get<store::Face>(f)) continue;
    FacePlan fp;
    Status st = PlanFace(f, fp);
    if (!st.ok()) return st;
    plans_.push_back(std::move(fp));
  }
  Status st = BuildEdges();
  if (!st.ok()) return st;
  ProjectAhead();
  std::unordered_map<Tag, TopoDS_Face> faces;
  faces.reserve(plans_.size());
  for (FacePlan& fp : plans_) {
    TopoDS_Face face;
    st = BuildFace(fp, face);
    // A face left without a p-curve because its projection was given up fails as a budget that fired.
    if (!st.ok() && projection_refused_)
      return Status::Error(PK_ERROR_operation_failed, st.message + ": " + ops::kBudgetSpentMessage);
    if (!st.ok()) return st;
    faces[fp.face] = face;
    map.shapes[fp.face] = face;
    map.tags.Bind(face, fp.face);
  }

  // Shells, solids and the body.
  auto make_shell = [&](Tag shell, bool solid_side) {
    const store::Shell* sh = s_.Get<store::Shell>(shell);
    TopoDS_Shell os;
    bb_.MakeShell(os);
    // The shell's edge occurrences, from the faces' (a face made forward or reversed keeps its edges'
    // uses forward or reversed).
    std::vector<const TopoDS_TShape*> edges;
    bool edges_known = true;
    auto add = [&](const TopoDS_Face& face) {
      bb_.Add(os, face);
      const auto it = face_edges_.find(face.TShape().get());
      if (it == face_edges_.end()) {
        edges_known = false;
        return;
      }
      edges.insert(edges.end(), it->second.begin(), it->second.end());
    };
    for (Tag f : sh->back_faces)
      if (auto it = faces.find(f); it != faces.end()) add(it->second);
    if (!solid_side)
      for (Tag f : sh->front_faces)
        if (std::find(sh->back_faces.begin(), sh->back_faces.end(), f) == sh->back_faces.end())
          if (auto it = faces.find(f); it != faces.end()) add(TopoDS::Face(it->second.Reversed()));
    os.Closed(edges_known ? EvenCounts(edges) : ClosedByParity(os));
    map.shapes[shell] = os;
    map.tags.Bind(os, shell);
    return os;
  };
  std::vector<TopoDS_Shape> parts;
  if (b->body_type == store::BodyType::Solid) {
    for (Tag r : b->regions) {
      const store::Region* reg = s_.Get<store::Region>(r);
      if (!reg || !reg->solid) continue;
      TopoDS_Solid so;
      bb_.MakeSolid(so);
      for (Tag sh : reg->shells) bb_.Add(so, make_shell(sh, true));
      map.shapes[r] = so;
      map.tags.Bind(so, r);
      parts.push_back(so);
    }
  } else {
    for (Tag r : b->regions) {
      const store::Region* reg = s_.Get<store::Region>(r);
      if (!reg) continue;
      for (Tag sh : reg->shells) {
        const store::Shell* shr = s_.Get<store::Shell>(sh);
        if (!shr) continue;
        if (!shr->back_faces.empty() || !shr->front_faces.empty()) parts.push_back(make_shell(sh, false));
        for (Tag e : shr->wire_edges)
          if (auto it = segments_.find(e); it != segments_.end())
            for (const Segment& p : it->second) parts.push_back(p.edge);
      }
    }
  }
  if (parts.size() == 1) {
    map.shape = parts.front();
  } else {
    TopoDS_Compound c;
    bb_.MakeCompound(c);
    for (const TopoDS_Shape& p : parts) bb_.Add(c, p);
    map.shape = c;
  }
  map.tags.Bind(map.shape, body);
  shape_passes::FinishShape(map.shape, edge_uses_, plans_.size());
  return Status{};
}

}  // namespace to_shape

using to_shape::Exporter;
using to_shape::g_projection_threads;

int SetProjectionThreads(int threads) { return g_projection_threads.exchange(std::clamp(threads, 1, 4)); }

Status BodyToShape(const store::Session& session, Tag body, ShapeMap& map) {
  const ConversionTimer timer(AddToShapeConversion);
  try {
    Exporter ex(session);
    return ex.Run(body, map);
  } catch (const Standard_Failure& f) {
    return Status::Error(PK_ERROR_bad_geometry,
                         std::string("OCCT failed while building the shape: ") + f.GetMessageString());
  } catch (const std::bad_alloc&) {
    return Status::Error(PK_ERROR_memory_full, "out of memory while building the shape");
  } catch (const std::exception& e) {
    return Status::Error(PK_ERROR_internal_error, std::string("the shape could not be built: ") + e.what());
  }
}

}  // namespace kivu::pk::bridge
