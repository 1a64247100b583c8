/*
 * Trims a lone cutting tool down to the faces whose bounding boxes overlap the target's box.
 * ToolsNearTarget boxes the target once, then has the recursive walk ask about each face and
 * counts the answers, which decide whether the trimmed copy replaces the tool. The test errs
 * towards keeping: overlapping boxes don't prove contact, but separate ones rule it out.
 */
#include "pk/ops/NearTools.h"

#include <BRepBndLib.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <TopAbs.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS_Iterator.hxx>

namespace kivu::pk::ops {

namespace {

// Far beyond the tolerances, as the boxes of bodies that lie apart are widened.
constexpr double kMargin = 1e-6;

}  // namespace

Bnd_Box ReachOf(const TopoDS_Shape& shape) {
  Bnd_Box box;
  // With false, any stored mesh is ignored and the geometry sets the box.
  BRepBndLib::Add(shape, box, false);
  for (TopExp_Explorer ex(shape, TopAbs_EDGE); ex.More(); ex.Next()) BRepBndLib::Add(ex.Current(), box, false);
  for (TopExp_Explorer ex(shape, TopAbs_VERTEX); ex.More(); ex.Next()) BRepBndLib::Add(ex.Current(), box, false);
  box.Enlarge(kMargin);
  return box;
}

namespace {

TopoDS_Shape FacesThatReachPlaced(const TopoDS_Shape& shape, const TopLoc_Location& loc, TopAbs_Orientation orient,
                                  const std::function<bool(const TopoDS_Shape&)>& reaches,
                                  const std::function<void(const TopoDS_Shape&)>& left, bool& sound) {
  switch (shape.ShapeType()) {
    case TopAbs_FACE: {
      // The placed copy serves only the callbacks; a face that stays is returned as its container
      // stores it.
      const TopoDS_Shape placed = shape.Moved(loc);
      if (reaches(placed)) return shape;
      left(placed.Oriented(TopAbs::Compose(orient, shape.Orientation())));
      return TopoDS_Shape();
    }
    case TopAbs_SHELL:
    case TopAbs_COMPOUND: {
      TopoDS_Shape copy = shape.EmptyCopied();
      BRep_Builder b;
      bool any = false;
      // Placement and orientation build up on the way down, so a face nested several containers
      // deep is still tested where it really lies.
      const TopLoc_Location inner = loc * shape.Location();
      const TopAbs_Orientation o = TopAbs::Compose(orient, shape.Orientation());
      for (TopoDS_Iterator it(shape, false, false); it.More(); it.Next()) {
        const TopoDS_Shape part = FacesThatReachPlaced(it.Value(), inner, o, reaches, left, sound);
        if (part.IsNull()) continue;
        b.Add(copy, part);
        any = true;
      }
      return any ? copy : TopoDS_Shape();
    }
    default:
      // The walk goes on after this, so callbacks may still run and the result lacks this member;
      // callers must check `sound` before using it.
      sound = false;
      return TopoDS_Shape();
  }
}

}  // namespace

// `sound` is only ever lowered, so the caller sets it true first.
TopoDS_Shape FacesThatReach(const TopoDS_Shape& shape, const std::function<bool(const TopoDS_Shape&)>& reaches,
                            const std::function<void(const TopoDS_Shape&)>& left, bool& sound) {
  return FacesThatReachPlaced(shape, TopLoc_Location(), TopAbs_FORWARD, reaches, left, sound);
}

bool ToolsNearTarget(const TopoDS_Shape& target, const TopTools_ListOfShape& tools, TopTools_ListOfShape& near) {
  if (tools.Extent() != 1) return false;
  const Bnd_Box reach = ReachOf(target);
  // Every face would count as outside a void box.
  if (reach.IsVoid()) return false;
  int kept = 0, left = 0;
  bool sound = true;
  const TopoDS_Shape part = FacesThatReach(
      tools.First(),
      [&](const TopoDS_Shape& face) {
        const Bnd_Box face_reach = ReachOf(face);
        // A face without a box can't be shown to lie apart, so it stays.
        const bool near = face_reach.IsVoid() || !reach.IsOut(face_reach);
        ++(near ? kept : left);
        return near;
      },
      [](const TopoDS_Shape&) {}, sound);
  // Six faces with two apart give kept 4, left 2 and go on; six kept give left 0 and stop here.
  if (!sound || left == 0 || kept == 0) return false;
  near.Clear();
  near.Append(part);
  return true;
}

}  // namespace kivu::pk::ops
