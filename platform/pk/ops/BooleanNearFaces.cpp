/*
 * Splits a union's target into faces the tools may touch and faces that can skip the boolean, then
 * merges the skipped ones back into its result. PartForUnion fills a NearFacesUnion, whose near
 * shape goes into the boolean. JointsKept must then pass on that operation before WithKeptFaces
 * reads its history and builds the final compound.
 */
#include "pk/ops/BooleanNearFaces.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>

#include "pk/ops/NearTools.h"

namespace kivu::pk::ops {

namespace {

std::atomic<long> g_run{0};

}  // namespace

bool PartForUnion(const TopoDS_Shape& target, const TopTools_ListOfShape& tools, NearFacesUnion& out) {
  if (!NearFaceUnions() || target.IsNull()) return false;
  std::vector<Bnd_Box> reach;
  for (TopTools_ListOfShape::Iterator it(tools); it.More(); it.Next())
    for (TopExp_Explorer ex(it.Value(), TopAbs_FACE); ex.More(); ex.Next()) {
      reach.push_back(ReachOf(ex.Current()));
      // A void box counts as out of every other box, so this tool face would seem to reach nothing
      // and faces it cuts could be skipped.
      if (reach.back().IsVoid()) return false;
    }
  NearFacesUnion part;
  bool sound = true;
  part.near = FacesThatReach(
      target,
      [&](const TopoDS_Shape& face) {
        const Bnd_Box face_reach = ReachOf(face);
        // A target face without a usable box goes to the near side, where the boolean still
        // handles it.
        return face_reach.IsVoid() ||
               std::any_of(reach.begin(), reach.end(), [&](const Bnd_Box& t) { return !t.IsOut(face_reach); });
      },
      [&](const TopoDS_Shape& face) { part.kept.push_back(face); }, sound);
  if (!sound || part.near.IsNull() || part.kept.empty()) return false;
  for (TopExp_Explorer ex(target, TopAbs_FACE); ex.More(); ex.Next()) part.faces.push_back(ex.Current());
  // Where a near face and a kept face meet: the edges and vertices of kept faces that near faces hold too.
  TopTools_IndexedMapOfShape near_edges, near_vertices;
  TopExp::MapShapes(part.near, TopAbs_EDGE, near_edges);
  TopExp::MapShapes(part.near, TopAbs_VERTEX, near_vertices);
  for (const TopoDS_Shape& face : part.kept) {
    // The map compares shapes without orientation, so an edge the two faces run along in opposite
    // directions still matches.
    for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next())
      if (near_edges.Contains(ex.Current())) part.joints.Add(ex.Current());
    // Faces can touch at a vertex without sharing an edge, so vertices are looked up separately.
    for (TopExp_Explorer ex(face, TopAbs_VERTEX); ex.More(); ex.Next())
      if (near_vertices.Contains(ex.Current())) part.joints.Add(ex.Current());
  }
  out = std::move(part);
  return true;
}

bool JointsKept(BRepAlgoAPI_BooleanOperation& op, const NearFacesUnion& part) {
  TopTools_IndexedMapOfShape edges, vertices;
  TopExp::MapShapes(op.Shape(), TopAbs_EDGE, edges);
  TopExp::MapShapes(op.Shape(), TopAbs_VERTEX, vertices);
  for (TopTools_MapOfShape::Iterator it(part.joints); it.More(); it.Next()) {
    const TopoDS_Shape& s = it.Value();
    // A replaced joint would leave the kept face on the old edge or vertex and its neighbour on
    // the new one, no longer connected.
    if (op.IsDeleted(s) || !op.Modified(s).IsEmpty()) return false;
    if (!(s.ShapeType() == TopAbs_EDGE ? edges : vertices).Contains(s)) return false;
  }
  return true;
}

TopoDS_Shape WithKeptFaces(BRepAlgoAPI_BooleanOperation& op, const NearFacesUnion& part) {
  // Each face of the result placed at the first target face it comes of, kept faces at their own
  // place, faces of the tools alone last, in the result's order: the target's order, as the whole
  // union is given it.
  const int last = std::numeric_limits<int>::max();
  TopTools_DataMapOfShapeInteger place;
  TopTools_MapOfShape kept;
  for (const TopoDS_Shape& f : part.kept) kept.Add(f);
  std::vector<std::pair<int, TopoDS_Shape>> faces;
  for (int i = 0; i < static_cast<int>(part.faces.size()); ++i) {
    const TopoDS_Shape& f = part.faces[i];
    if (kept.Contains(f)) {
      faces.emplace_back(i, f);
      continue;
    }
    const TopTools_ListOfShape& images = op.Modified(f);
    // Where target faces 2 and 5 share one image, it stays at 2, the first bound.
    for (TopTools_ListOfShape::Iterator it(images); it.More(); it.Next())
      if (!place.IsBound(it.Value())) place.Bind(it.Value(), i);
    // An untouched face has no images and stands for itself.
    if (images.IsEmpty() && !op.IsDeleted(f) && !place.IsBound(f)) place.Bind(f, i);
  }
  for (TopExp_Explorer ex(op.Shape(), TopAbs_FACE); ex.More(); ex.Next()) {
    const int* at = place.Seek(ex.Current());
    faces.emplace_back(at ? *at : last, ex.Current());
  }
  // With f0 and f2 kept, f1 split into A and B, and tool face T, the list f0, f2, A, B, T becomes
  // f0, A, B, f2, T; stability keeps A before B.
  std::stable_sort(faces.begin(), faces.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  BRep_Builder b;
  TopoDS_Compound all;
  b.MakeCompound(all);
  for (const auto& f : faces) b.Add(all, f.second);
  return all;
}

bool& NearFaceUnions() {
  static bool on = true;
  return on;
}

long NearFaceUnionsRun() { return g_run.load(); }

void CountNearFaceUnion() { ++g_run; }

}  // namespace kivu::pk::ops
