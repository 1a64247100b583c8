#include "pk/ops/NearTools.h"

#include <BRepBndLib.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Iterator.hxx>

namespace kivu::pk::ops {

namespace {

// Far beyond the tolerances, as the boxes of bodies that lie apart are widened.
constexpr double kMargin = 1e-6;

}  // namespace

Bnd_Box ReachOf(const TopoDS_Shape& shape) {
  Bnd_Box box;
  BRepBndLib::Add(shape, box, false);
  for (TopExp_Explorer ex(shape, TopAbs_EDGE); ex.More(); ex.Next()) BRepBndLib::Add(ex.Current(), box, false);
  for (TopExp_Explorer ex(shape, TopAbs_VERTEX); ex.More(); ex.Next()) BRepBndLib::Add(ex.Current(), box, false);
  box.Enlarge(kMargin);
  return box;
}

namespace {

struct Filter {
  const Bnd_Box& target;
  int kept = 0, left = 0;
  bool sound = true;

  // The shape with the faces apart from the target left out: a face stands for itself, a shell or
  // compound is copied empty (its type, placement and orientation) and given what stays of each of
  // its members as they are placed in it. Null when nothing stays.
  TopoDS_Shape operator()(const TopoDS_Shape& shape) {
    switch (shape.ShapeType()) {
      case TopAbs_FACE: {
        const Bnd_Box reach = ReachOf(shape);
        if (reach.IsVoid() || !target.IsOut(reach)) {
          ++kept;
          return shape;
        }
        ++left;
        return TopoDS_Shape();
      }
      case TopAbs_SHELL:
      case TopAbs_COMPOUND: {
        TopoDS_Shape copy = shape.EmptyCopied();
        BRep_Builder b;
        bool any = false;
        for (TopoDS_Iterator it(shape, false, false); it.More(); it.Next()) {
          const TopoDS_Shape part = (*this)(it.Value());
          if (part.IsNull()) continue;
          b.Add(copy, part);
          any = true;
        }
        return any ? copy : TopoDS_Shape();
      }
      default:
        sound = false;
        return TopoDS_Shape();
    }
  }
};

}  // namespace

bool ToolsNearTarget(const TopoDS_Shape& target, const TopTools_ListOfShape& tools, TopTools_ListOfShape& near) {
  if (tools.Extent() != 1) return false;
  const Bnd_Box reach = ReachOf(target);
  if (reach.IsVoid()) return false;
  Filter filter{reach};
  const TopoDS_Shape part = filter(tools.First());
  if (!filter.sound || filter.left == 0 || filter.kept == 0) return false;
  near.Clear();
  near.Append(part);
  return true;
}

}  // namespace kivu::pk::ops
