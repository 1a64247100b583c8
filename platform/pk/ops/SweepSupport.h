// What the sweeps, spins and tapers share: rebuilding a body in place from the result and history of
// an OCCT algorithm run on the body's shape, the validity check of a result, and the orientation of
// swept solids. Internal to the kernel layer: includes OCCT headers.
#pragma once

#include <BRepTools_History.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>

#include "pk/bridge/Bridge.h"
#include "pk/ops/OpsCommon.h"

namespace kivu::pk::ops {

// The history of every face, edge and vertex of the body's shape through an algorithm (anything with
// OCCT's IsDeleted, Modified and Generated): removed, modified, or, as some algorithms report a changed
// face, generated as a shape of its own type.
template <class Algorithm>
void FillHistory(const bridge::ShapeMap& map, Algorithm& algorithm, BRepTools_History& history) {
  TopTools_IndexedMapOfShape subs;
  for (TopAbs_ShapeEnum type : {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX}) TopExp::MapShapes(map.shape, type, subs);
  for (int i = 1; i <= subs.Extent(); ++i) {
    const TopoDS_Shape& sub = subs(i);
    if (algorithm.IsDeleted(sub)) {
      history.Remove(sub);
      continue;
    }
    bool modified = false;
    for (TopTools_ListOfShape::Iterator m(algorithm.Modified(sub)); m.More(); m.Next())
      if (!m.Value().IsSame(sub)) {
        history.AddModified(sub, m.Value());
        modified = true;
      }
    if (modified) continue;
    for (TopTools_ListOfShape::Iterator g(algorithm.Generated(sub)); g.More(); g.Next())
      if (g.Value().ShapeType() == sub.ShapeType() && !g.Value().IsSame(sub)) history.AddModified(sub, g.Value());
  }
}

// Rebuilds `body` in place from `result`, the shape an algorithm made from the body's shape `map`, with
// the history (null: none, every entity of the result is new unless it occurs unchanged), so that
// untouched and modified faces, edges and vertices keep their tags. `result_map` (may be null) receives
// the map of the new body. On failure the body is as it was.
bridge::Status RebuildWithHistory(store::Session& s, Tag body, const bridge::ShapeMap& map,
                                  const BRepTools_History* history, const TopoDS_Shape& result,
                                  bridge::ShapeMap* result_map);

template <class Algorithm>
bridge::Status RebuildSweptBody(store::Session& s, Tag body, const bridge::ShapeMap& map, Algorithm& algorithm,
                                const TopoDS_Shape& result, bridge::ShapeMap* result_map) {
  BRepTools_History history;
  FillHistory(map, algorithm, history);
  return RebuildWithHistory(s, body, map, &history, result, result_map);
}

// True when OCCT's shape check passes. A check refused by a spent operation budget is false and sets
// *cut_off (when given).
bool SweptShapeIsValid(const TopoDS_Shape& shape, bool* cut_off = nullptr);

// The shape with every solid of negative volume turned inside out (some algorithms build them so).
// With `volume`, the volume the solids enclose once turned (the sum of their measured volumes'
// sizes; 0 when there is no solid), measured on the way.
TopoDS_Shape OrientSweptSolids(const TopoDS_Shape& shape, double* volume = nullptr);

// The kernel error of a bridge status, reported through Fail.
PK_ERROR_code_t FailWithStatus(const char* fn, const bridge::Status& st, PK_ENTITY_t entity = 0);

}  // namespace kivu::pk::ops
