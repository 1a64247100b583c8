#include "pk/ops/DeleteSupport.h"

#include <algorithm>
#include <future>
#include <set>

KIVU_OCCT_HEADERS_BEGIN
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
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

namespace {

// Judge, with the analysis (`analyse`) or without it (Measure).
ShapeVerdict Assess(const TopoDS_Shape& shape, bool analyse) {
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
  try {
    if (budget.Expired()) return cut();
    // The analysis of a large shape (a healed body) is shared among threads; whether it is valid
    // does not depend on how the work was shared.
    const bool parallel = analyse && AnalysedInParallel(shape);
    int solids = 0;
    for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next()) ++solids;
    if (parallel && solids > 0) {
      // Its volume is integrated meanwhile on a thread of its own (both only read the shape); the
      // verdict is the one the analysis and then the integration give.
      std::future<double> volume = std::async(std::launch::async, [&shape]() {
        GProp_GProps props;
        BRepGProp::VolumeProperties(shape, props);
        return props.Mass();
      });
      try {
        v.valid = BRepCheck_Analyzer(shape, Standard_True, Standard_True).IsValid();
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
      v.volume = volume.get();
      return v;
    }
    if (analyse) v.valid = BRepCheck_Analyzer(shape, Standard_True, parallel).IsValid();
    v.solids = solids;
    if (v.solids > 0) {
      if (budget.Expired()) return cut();
      GProp_GProps props;
      BRepGProp::VolumeProperties(shape, props);
      v.volume = props.Mass();
    }
  } catch (const Standard_Failure&) {
    v.valid = false;
  }
  return v;
}

}  // namespace

ShapeVerdict Judge(const TopoDS_Shape& shape) { return Assess(shape, true); }

ShapeVerdict Measure(const TopoDS_Shape& shape) { return Assess(shape, false); }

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
