#include "pk/ops/DeleteSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

KIVU_OCCT_HEADERS_BEGIN
#include <BRepCheck_Analyzer.hxx>
#include <BRepTools.hxx>
#include <BRepLib.hxx>
#include <BRep_Tool.hxx>
#include <BRepGProp.hxx>
#include <BRepGProp_Domain.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepGProp_Vinert.hxx>
#include <GProp_GProps.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_Surface.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
KIVU_OCCT_HEADERS_END

#include "pk/ops/Budget.h"
#include "pk/store/Builder.h"

namespace kivu::pk::ops::deleting {

PK_ERROR_code_t FacesOfOneBody(const char* fn, int n, const PK_FACE_t faces[], Tag& body, TagList& out, int arg) {
  if (n < 1) return Fail(fn, PK_ERROR_bad_value, 0, "no faces given", arg - 1);
  if (!faces) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, arg);
  const store::Session& s = store::TheSession();
  std::set<Tag> seen;
  body = 0;
  out.clear();
  for (int i = 0; i < n; ++i) {
    PK_ERROR_code_t err = 0;
    const store::Face* f = Lookup<store::Face>(fn, faces[i], &err, arg);
    if (!f) return err;
    if (!seen.insert(faces[i]).second) return Fail(fn, PK_ERROR_duplicate_tags, faces[i], "a face is given twice", arg);
    if (body == 0) body = f->body;
    if (f->body != body) return Fail(fn, PK_ERROR_not_in_same_body, faces[i], "the faces belong to different bodies", arg);
    out.push_back(faces[i]);
  }
  if (!s.Get<store::Body>(body)) return Fail(fn, PK_ERROR_topol_not_in_body, faces[0], nullptr, arg);
  return PK_ERROR_no_errors;
}

bool AnalysedInParallel(const TopoDS_Shape& shape) {
  TopTools_IndexedMapOfShape faces, edges;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  TopExp::MapShapes(shape, TopAbs_EDGE, edges);
  return faces.Extent() + edges.Extent() > kParallelAnalysisSize;
}

FaceKinds KindsOfFaces(const TopoDS_Shape& shape) {
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  FaceKinds kinds;
  kinds.faces = faces.Extent();
  for (int i = 1; i <= faces.Extent(); ++i) {
    const opencascade::handle<Geom_Surface> surface = BRep_Tool::Surface(TopoDS::Face(faces(i)));
    if (surface.IsNull()) continue;
    const GeomAdaptor_Surface adaptor(surface);
    switch (adaptor.GetType()) {
      case GeomAbs_Plane:
      case GeomAbs_Cylinder:
      case GeomAbs_Cone:
      case GeomAbs_Sphere:
        break;
      case GeomAbs_Torus:
        ++kinds.tori;
        break;
      default:
        ++kinds.freeform;
    }
  }
  return kinds;
}

bool HealedInParallel(const TopoDS_Shape& shape) {
  const FaceKinds kinds = KindsOfFaces(shape);
  if (AnalysedInParallel(shape) &&
      (kinds.freeform >= kParallelHealingFreeformFaces || kinds.tori >= kParallelHealingTori))
    return true;
  return kinds.freeform >= kParallelHealingFewestFreeform &&
         kinds.freeform >= kParallelHealingFreeformShare * kinds.faces;
}

bool HealedInParallel(const TopoDS_Shape& shape, const TopTools_ListOfShape& remove) {
  if (HealedInParallel(shape)) return true;
  if (!AnalysedInParallel(shape)) return false;
  TopTools_MapOfShape site, cones;
  for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next()) site.Add(it.Value());
  TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
  TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edge_faces);
  for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next())
    for (TopExp_Explorer e(it.Value(), TopAbs_EDGE); e.More(); e.Next()) {
      const TopTools_ListOfShape* faces = edge_faces.Seek(e.Current());
      if (!faces) continue;
      for (TopTools_ListOfShape::Iterator f(*faces); f.More(); f.Next()) {
        if (site.Contains(f.Value()) || cones.Contains(f.Value())) continue;
        const opencascade::handle<Geom_Surface> surface = BRep_Tool::Surface(TopoDS::Face(f.Value()));
        if (!surface.IsNull() && GeomAdaptor_Surface(surface).GetType() == GeomAbs_Cone) cones.Add(f.Value());
      }
    }
  return cones.Extent() >= kParallelHealingConeNeighbours;
}

HealingTrace::HealingTrace(const TopoDS_Shape& shape, const TopTools_ListOfShape& remove) {
  const char* folder = std::getenv("KIVU_TRACE_HEALING");
  if (!folder || !*folder) return;
  static std::atomic<long> runs{0};
  folder_ = folder;
  number_ = runs.fetch_add(1);
  started_ = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  TopoDS_Compound faces, both;
  BRep_Builder builder;
  builder.MakeCompound(faces);
  builder.MakeCompound(both);
  std::string kinds;
  for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next()) {
    builder.Add(faces, it.Value());
    const opencascade::handle<Geom_Surface> surface = BRep_Tool::Surface(TopoDS::Face(it.Value()));
    const char* kind = "other";
    if (!surface.IsNull()) switch (GeomAdaptor_Surface(surface).GetType()) {
        case GeomAbs_Plane: kind = "plane"; break;
        case GeomAbs_Cylinder: kind = "cylinder"; break;
        case GeomAbs_Cone: kind = "cone"; break;
        case GeomAbs_Sphere: kind = "sphere"; break;
        case GeomAbs_Torus: kind = "torus"; break;
        case GeomAbs_BSplineSurface: kind = "b-surface"; break;
        default: break;
      }
    kinds += kinds.empty() ? kind : std::string(" ") + kind;
  }
  builder.Add(both, shape);
  builder.Add(both, faces);
  BRepTools::Write(both, (folder_ + "/" + std::to_string(number_) + ".site.brep").c_str());
  TopTools_IndexedMapOfShape all;
  TopExp::MapShapes(shape, TopAbs_FACE, all);
  site_ = std::to_string(all.Extent()) + " faces, taking out " + std::to_string(remove.Extent()) + " (" + kinds + ")";
}

void HealingTrace::Healed(const TopoDS_Shape& result) {
  if (folder_.empty()) return;
  BRepTools::Write(result, (folder_ + "/" + std::to_string(number_) + ".healed.brep").c_str());
  TopTools_IndexedMapOfShape all;
  TopExp::MapShapes(result, TopAbs_FACE, all);
  Line(std::to_string(all.Extent()) + " faces");
}

void HealingTrace::Failed(const std::string& why) {
  if (!folder_.empty()) Line("refused: " + why);
}

void HealingTrace::Line(const std::string& outcome) {
  const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  std::fprintf(stderr, "healing run %ld: %s -> %s, %.3f s\n", number_, site_.c_str(), outcome.c_str(), now - started_);
}

bool MeasuredInParallel(const TopoDS_Shape& shape) {
  return AnalysedInParallel(shape) || KindsOfFaces(shape).freeform >= kParallelVolumeFreeformFaces;
}

namespace {

// The threads that integrate the volume of a large shape (or one of many free-form faces), the calling
// one included.
constexpr unsigned kVolumeThreads = 4;
// The faces a thread takes at the least: of a large shape; of one measured on threads for its free-form
// faces.
constexpr std::size_t kFacesPerVolumeThread = 16;
constexpr std::size_t kFreeformFacesPerVolumeThread = 4;

// The volume of the shape's solids as BRepGProp::VolumeProperties gives it, to the bit, with the faces
// of a large shape (`large`), or of one of many free-form faces (`freeform`), integrated on several
// threads. That integration sums one volume a face, each taken
// about the mean of the shape's vertices, in the order of the shape's faces (skipping faces that are
// neither forward nor reversed); so here, each face's volume is integrated apart about that same point
// and the volumes are added in that order. With `centre_of`, the faces are integrated about the mean of
// that shape's vertices instead (on several threads only for a large shape). With `kept`, a face whose
// volume about that point it holds is not integrated again, and the faces integrated here are kept
// there. A shape with a face without a surface (whose volume would come from its facets) or without
// vertices is left to VolumeProperties itself.
double IntegratedVolume(const TopoDS_Shape& shape, bool large, bool freeform, const TopoDS_Shape* centre_of = nullptr,
                        FaceVolumes* kept = nullptr) {
  auto whole = [&shape]() {
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
  };
  if (!large && !freeform && !centre_of && !kept) return whole();
  gp_XYZ sum(0, 0, 0);
  int vertices = 0;
  for (TopExp_Explorer ex(centre_of ? *centre_of : shape, TopAbs_VERTEX); ex.More(); ex.Next(), ++vertices)
    sum += BRep_Tool::Pnt(TopoDS::Vertex(ex.Current())).XYZ();
  if (vertices == 0) return whole();
  sum /= vertices;
  const gp_Pnt about(sum);
  std::vector<TopoDS_Face> faces;
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
    const TopoDS_Face& f = TopoDS::Face(ex.Current());
    TopLoc_Location loc;
    if (BRep_Tool::Surface(f, loc).IsNull()) return whole();
    if (f.Orientation() == TopAbs_FORWARD || f.Orientation() == TopAbs_REVERSED) faces.push_back(f);
  }
  std::vector<double> volumes(faces.size(), 0.0);
  // The faces to integrate: those whose volume about the point is not kept.
  std::vector<std::size_t> to_integrate;
  to_integrate.reserve(faces.size());
  for (std::size_t i = 0; i < faces.size(); ++i)
    if (!kept || !kept->Find(faces[i], about, volumes[i])) to_integrate.push_back(i);
  std::atomic<std::size_t> next{0};
  // The failure of the first face in order that fails, raised again once every thread is done.
  std::exception_ptr failure;
  std::size_t failed_face = faces.size();
  std::mutex failure_mutex;
  auto work = [&]() {
    for (std::size_t k = next.fetch_add(1); k < to_integrate.size(); k = next.fetch_add(1)) {
      const std::size_t i = to_integrate[k];
      try {
        BRepGProp_Face face;
        face.Load(faces[i]);
        BRepGProp_Vinert part;
        part.SetLocation(about);
        if (faces[i].NbChildren() == 0) {
          part.Perform(face);
        } else {
          BRepGProp_Domain domain;
          domain.Init(faces[i]);
          part.Perform(face, domain);
        }
        volumes[i] = part.Mass();
      } catch (...) {
        std::lock_guard<std::mutex> lock(failure_mutex);
        if (i < failed_face) {
          failed_face = i;
          failure = std::current_exception();
        }
      }
    }
  };
  std::vector<std::thread> helpers;
  const std::size_t per_thread = large ? kFacesPerVolumeThread : kFreeformFacesPerVolumeThread;
  const std::size_t extra =
      large || freeform ? std::min<std::size_t>(kVolumeThreads - 1, to_integrate.size() / per_thread) : 0;
  try {
    for (std::size_t t = 0; t < extra; ++t) helpers.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer threads share the faces.
  }
  work();
  for (std::thread& t : helpers) t.join();
  // A face the integration fails on fails the whole measure, as it does when the faces are taken in turn.
  if (failure) std::rethrow_exception(failure);
  if (kept)
    for (std::size_t i : to_integrate) kept->Keep(faces[i], about, volumes[i]);
  double volume = 0.0;
  for (double v : volumes) volume = volume + v;
  return volume;
}

// Judge, with the analysis (`analyse`) or without it (Measure); the volume integrated (about the centre
// of `centre_of` when given), or taken from the `measured` shape when given.
ShapeVerdict Assess(const TopoDS_Shape& shape, bool analyse, const ShapeVerdict* measured = nullptr,
                    const TopoDS_Shape* centre_of = nullptr, FaceVolumes* kept = nullptr) {
  ShapeVerdict v;
  if (shape.IsNull()) return v;
  // Neither the analyzer nor the volume integration takes a progress range: the budget is polled
  // between them.
  OperationBudget budget("shape check");
  auto cut = [&]() {
    v.valid = false;
    v.cut_off = true;
    return v;
  };
  bool integrating = false;  // the failure, if any, is the volume integration's
  try {
    if (budget.Expired()) return cut();
    // The analysis asks for the curve of every edge of a face on a plane many times over; where the
    // edge keeps none there, each asking projects it anew (StorePlaneCurves). A projection that
    // fails here fails in the analysis too, which answers for it.
    if (analyse) {
      try {
        StorePlaneCurves(shape);
      } catch (const Standard_Failure&) {
        // The curves not kept are projected by the analysis as they were.
      }
    }
    // The analysis of a large shape (a healed body) is shared among threads; whether it is valid
    // does not depend on how the work was shared.
    const bool large = AnalysedInParallel(shape);
    const bool parallel = analyse && large;
    // The volume of a shape of many free-form faces is integrated on threads, whatever its size.
    const bool freeform = !large && KindsOfFaces(shape).freeform >= kParallelVolumeFreeformFaces;
    int solids = 0;
    for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next()) ++solids;
    if (analyse && (large || freeform) && solids > 0 && !measured) {
      // Its volume is integrated meanwhile on threads of its own (both only read the shape); the
      // verdict is the one the analysis and then the integration give.
      std::future<double> volume = std::async(std::launch::async, [&shape, large, freeform, centre_of, kept]() {
        return IntegratedVolume(shape, large, freeform, centre_of, kept);
      });
      try {
        v.valid = BRepCheck_Analyzer(shape, Standard_True, parallel).IsValid();
      } catch (const Standard_Failure&) {
        volume.wait();
        v.valid = false;
        return v;
      }
      v.solids = solids;
      if (budget.Expired()) {
        volume.wait();
        return cut();
      }
      integrating = true;
      v.volume = volume.get();
      return v;
    }
    if (analyse) v.valid = BRepCheck_Analyzer(shape, Standard_True, parallel).IsValid();
    v.solids = solids;
    if (v.solids > 0) {
      if (budget.Expired()) return cut();
      if (measured) {
        // The integration would give the measure's volume again, or fail again.
        if (measured->unmeasured) {
          v.valid = false;
          v.unmeasured = true;
        } else {
          v.volume = measured->volume;
        }
        return v;
      }
      integrating = true;
      v.volume = IntegratedVolume(shape, large, freeform, centre_of, kept);
    }
  } catch (const Standard_Failure&) {
    v.valid = false;
    v.unmeasured = integrating;
  }
  return v;
}

}  // namespace

int StorePlaneCurves(const TopoDS_Shape& shape) {
  int stored = 0;
  TopTools_MapOfShape seen;
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
    const TopoDS_Face& face = TopoDS::Face(ex.Current());
    if (!seen.Add(face)) continue;
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
      const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
      Standard_Real first = 0.0, last = 0.0;
      Standard_Boolean kept = Standard_False;
      // A curve given but not kept is the projection OCCT makes for an edge on a plane.
      if (BRep_Tool::CurveOnSurface(edge, face, first, last, &kept).IsNull() || kept) continue;
      BRepLib::BuildPCurveForEdgeOnPlane(edge, face);
      ++stored;
    }
  }
  return stored;
}

bool FaceVolumes::Find(const TopoDS_Face& face, const gp_Pnt& about, double& volume) const {
  if (!SamePoint(about)) return false;
  const double* v = volumes_.Seek(face);
  if (!v) return false;
  volume = *v;
  ++given_;
  return true;
}

void FaceVolumes::Keep(const TopoDS_Face& face, const gp_Pnt& about, double volume) {
  if (!SamePoint(about)) {
    volumes_.Clear();
    about_ = about;
    held_ = true;
  }
  volumes_.Bind(face, volume);
}

ShapeVerdict Judge(const TopoDS_Shape& shape, FaceVolumes* kept) { return Assess(shape, true, nullptr, nullptr, kept); }

ShapeVerdict Measure(const TopoDS_Shape& shape, FaceVolumes* kept) { return Assess(shape, false, nullptr, nullptr, kept); }

ShapeVerdict JudgeAbout(const TopoDS_Shape& shape, const TopoDS_Shape& centre_of, FaceVolumes* kept) {
  return Assess(shape, true, nullptr, &centre_of, kept);
}

ShapeVerdict Judge(const TopoDS_Shape& shape, const ShapeVerdict& measured) {
  if (measured.cut_off) return Judge(shape);
  return Assess(shape, true, &measured);
}

PK_ERROR_code_t ReplaceBody(const char* fn, Tag body, const bridge::ShapeMap& map, const TopoDS_Shape& result,
                            const BRepTools_History* history, bool merge_edges) {
  bridge::FromShapeOptions o;
  o.replace = body;
  o.old_map = &map;
  o.history = history;
  o.merge_edges = merge_edges;
  Tag out = 0;
  const bridge::Status st = bridge::ShapeToBody(store::TheSession(), result, o, out);
  if (!st.ok()) return Fail(fn, st.code, body, st.message.c_str());
  return PK_ERROR_no_errors;
}

void CopyAttributes(store::Session& s, Tag from, Tag to) {
  const store::Record* r = s.Find(from);
  if (!r || !s.Find(to)) return;
  store::Builder b(s, s.PartitionOf(to));
  const TagList attribs = store::HeaderOf(*r).attribs;  // a copy: the builder may move records
  for (Tag a : attribs)
    if (const store::Attrib* at = s.Get<store::Attrib>(a)) {
      const Tag def = at->attdef;
      const auto fields = at->fields;
      b.Attribute(to, def, fields);
    }
}

TagList BodyEdges(Tag body) {
  const store::Body* b = store::TheSession().Get<store::Body>(body);
  return b ? b->edges : TagList{};
}

TagList BodyFaces(Tag body) {
  const store::Body* b = store::TheSession().Get<store::Body>(body);
  return b ? b->faces : TagList{};
}

Tag FaceOfLoopFin(Tag fin) {
  const store::Session& s = store::TheSession();
  const store::Fin* f = s.Get<store::Fin>(fin);
  const store::Loop* l = f ? s.Get<store::Loop>(f->loop) : nullptr;
  return l ? l->face : 0;
}

void FacesGo(const store::Session& s, const TagList& faces, std::set<Tag>& gone, std::set<Tag>& geometry) {
  for (Tag f : faces) {
    const store::Face* face = s.Get<store::Face>(f);
    geometry.insert(face->surface);
    gone.insert(f);
    for (Tag loop : face->loops) {
      gone.insert(loop);
      for (Tag fin : store::LoopFins(s, loop)) gone.insert(fin);
    }
  }
}

void NewEdgesAndFaces(Tag body, const TagList& edges_before, const TagList& faces_before, TagList& new_edges,
                      TagList& touched_faces) {
  const store::Session& s = store::TheSession();
  const std::set<Tag> old_edges(edges_before.begin(), edges_before.end());
  const std::set<Tag> old_faces(faces_before.begin(), faces_before.end());
  std::set<Tag> fresh;
  for (Tag e : BodyEdges(body))
    if (!old_edges.count(e)) {
      new_edges.push_back(e);
      fresh.insert(e);
    }
  for (Tag f : BodyFaces(body)) {
    bool touched = !old_faces.count(f);
    const store::Face* face = s.Get<store::Face>(f);
    for (size_t i = 0; face && !touched && i < face->loops.size(); ++i)
      for (Tag fin : store::LoopFins(s, face->loops[i])) {
        const store::Fin* rec = s.Get<store::Fin>(fin);
        if (rec && fresh.count(rec->edge)) {
          touched = true;
          break;
        }
      }
    if (touched) touched_faces.push_back(f);
  }
}

}  // namespace kivu::pk::ops::deleting
