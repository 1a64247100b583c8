#include "pk/xt/StepHealing.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <BRepAdaptor_Surface.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepTools.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Builder.hxx>
#include <BRep_CurveOnSurface.hxx>
#include <BRep_ListOfCurveRepresentation.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Plane.hxx>
#include <ShapeAnalysis_Edge.hxx>
#include <ShapeAnalysis_Shell.hxx>
#include <ShapeAnalysis_Wire.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <ShapeFix.hxx>
#include <ShapeFix_Edge.hxx>
#include <ShapeFix_Face.hxx>
#include <ShapeFix_Wire.hxx>
#include <ShapeProcess_ShapeContext.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Wire.hxx>
#include <TopTools_MapOfShape.hxx>
#include <XSAlgo.hxx>
#include <XSAlgo_AlgoContainer.hxx>

#include "pk/xt/FaultGuard.h"

namespace kivu::pk::xt {

namespace {

// The least tolerance the healing gives a sub-shape, as in the reader's resource for STEP.
constexpr double kMinTolerance = 1e-7;

// KIVU_STEP_HEALING=full heals every transferred shape with OCCT's full healing.
bool FullHealingAsked() {
  const char* asked = std::getenv("KIVU_STEP_HEALING");
  return asked && std::string_view(asked) == "full";
}

// The p-curves stored before a healing, by address; the handles keep the addresses from being reused.
struct StoredPCurves {
  std::vector<Handle(Geom2d_Curve)> curves;
  std::unordered_set<const Geom2d_Curve*> addresses;
};

// Stores on each edge of `face` the p-curve that OCCT would otherwise compute at every ask (the edges
// of plane faces). Edges closed on the face are left as they are.
void StoreFacePCurves(const TopoDS_Face& face, StoredPCurves& stored) {
  BRep_Builder builder;
  for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
    if (BRep_Tool::Degenerated(edge) || BRep_Tool::IsClosed(edge, face)) continue;
    Standard_Boolean isStored = Standard_True;
    double first = 0, last = 0;
    const Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(edge, face, first, last, &isStored);
    if (pcurve.IsNull() || isStored) continue;
    builder.UpdateEdge(edge, pcurve, face, 0.0);
    stored.curves.push_back(pcurve);
    stored.addresses.insert(pcurve.get());
  }
}

// Stores the plane p-curves of every face of `shape`, face by face until the range's budget is spent.
// A face whose projection fails (an exception, or a fault inside OCCT) keeps the p-curves not yet
// stored unstored: the healing then meets the same failure where it meets it by default.
void StorePlanePCurves(const TopoDS_Shape& shape, const Message_ProgressRange& range, StoredPCurves& stored) {
  std::string fault;
  for (TopExp_Explorer fx(shape, TopAbs_FACE); fx.More() && !range.UserBreak(); fx.Next()) {
    const TopoDS_Face& face = TopoDS::Face(fx.Current());
    try {
      RunWithFaultGuard([&] { StoreFacePCurves(face, stored); }, fault);
    } catch (const Standard_Failure&) {
    }
  }
}

// Drops from every edge of `shape` the p-curves StorePlanePCurves stored, wherever the healing kept
// them (on the edges it copied too). Nothing else of the edges changes.
void DropStoredPCurves(const TopoDS_Shape& shape, const StoredPCurves& stored) {
  if (stored.addresses.empty()) return;
  TopTools_MapOfShape seen;
  for (TopExp_Explorer ex(shape, TopAbs_EDGE); ex.More(); ex.Next()) {
    if (!seen.Add(ex.Current())) continue;
    const Handle(BRep_TEdge) tedge = Handle(BRep_TEdge)::DownCast(ex.Current().TShape());
    if (tedge.IsNull()) continue;
    BRep_ListOfCurveRepresentation& reps = tedge->ChangeCurves();
    for (BRep_ListIteratorOfListOfCurveRepresentation it(reps); it.More();) {
      const Handle(BRep_CurveOnSurface) on = Handle(BRep_CurveOnSurface)::DownCast(it.Value());
      if (!on.IsNull() && !on->IsCurveOnClosedSurface() && stored.addresses.count(on->PCurve().get()))
        reps.Remove(it);
      else
        it.Next();
    }
  }
}

// ---- The light healing --------------------------------------------------------------------------
//
// The store keeps a solid's 3D geometry, topology, orientations and tolerances; the shape's p-curves
// serve the conversions that follow. A solid as the translation makes it needs, for that: the
// p-curves of the edges of its curved faces (the file often has none), the faces whose wires the
// checks below find faulty mended, the solid turned outwards, and edge and vertex tolerances that
// cover the p-curves' deviations. Everything else the full healing does (rebuilding every wire, face
// and shell through its history) leaves a sound solid as it is; a solid whose shell the checks find
// faulty is healed in full.

// Whether a face without a seam edge wraps round its surface in a direction the surface closes in (a
// full cylinder bounded by two circles): its wires' p-curves then span the whole period, and the face
// needs the seam the store and OCCT's tools expect of it.
bool WrapsWithoutSeam(const TopoDS_Face& face) {
  const BRepAdaptor_Surface surface(face, Standard_False);
  const bool u = surface.IsUClosed(), v = surface.IsVClosed();
  if (!u && !v) return false;
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  BRepTools::UVBounds(face, u0, u1, v0, v1);
  const auto spans = [](bool periodic, double period, double first, double last, double low, double high) {
    const double whole = periodic ? period : last - first;
    return high - low >= whole * (1 - 1e-6);
  };
  return (u && spans(surface.IsUPeriodic(), surface.IsUPeriodic() ? surface.UPeriod() : 0, surface.FirstUParameter(),
                     surface.LastUParameter(), u0, u1)) ||
         (v && spans(surface.IsVPeriodic(), surface.IsVPeriodic() ? surface.VPeriod() : 0, surface.FirstVParameter(),
                     surface.LastVParameter(), v0, v1));
}

// Gives every edge of a curved face its p-curve where the file brought none, by the projection the
// full healing makes. Edges of planes are left to the on-demand projection.
void AddMissingPCurves(const TopoDS_Face& face, double precision) {
  TopLoc_Location where;
  if (BRep_Tool::Surface(face, where)->IsKind(STANDARD_TYPE(Geom_Plane))) return;
  ShapeAnalysis_Edge edges;
  ShapeFix_Edge fix;
  for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
    if (BRep_Tool::Degenerated(edge) || edges.HasPCurve(edge, face)) continue;
    fix.FixAddPCurve(edge, face, Standard_False, precision);
  }
}

// Whether the checks find the face needing a mend of its own: a wire out of order, open, with gaps,
// small or crossing edges, a lacking or missing degenerated edge; no wire at all; a face wrapping
// round its surface without a seam; or wires running so that the face is not bounded.
bool FaceNeedsMend(const TopoDS_Face& face, double precision) {
  int wires = 0;
  bool seam = false;
  for (TopoDS_Iterator it(face); it.More(); it.Next()) {
    if (it.Value().ShapeType() != TopAbs_WIRE) return true;
    ++wires;
    ShapeAnalysis_Wire wire(TopoDS::Wire(it.Value()), face, precision);
    if (wire.CheckOrder() || wire.CheckConnected() || wire.CheckSmall(precision) || wire.CheckDegenerated() ||
        wire.CheckClosed() || wire.CheckLacking() || wire.CheckSelfIntersection())
      return true;
    for (TopExp_Explorer ex(it.Value(), TopAbs_EDGE); ex.More() && !seam; ex.Next())
      seam = BRep_Tool::IsClosed(TopoDS::Edge(ex.Current()), face);
  }
  if (wires == 0) return true;
  if (!seam && WrapsWithoutSeam(face)) return true;
  BRepTopAdaptor_FClass2d inside(face, precision);
  return inside.PerformInfinitePoint() != TopAbs_OUT;
}

// Mends one face as the full healing would, its replacement recorded in `context`.
void MendFace(const TopoDS_Face& face, double precision, double max_tolerance,
              const Handle(ShapeBuild_ReShape)& context) {
  Handle(ShapeFix_Face) fix = new ShapeFix_Face;
  fix->SetContext(context);
  fix->SetPrecision(precision);
  fix->SetMinTolerance(kMinTolerance);
  fix->SetMaxTolerance(max_tolerance);
  const Handle(ShapeFix_Wire)& wire = fix->FixWireTool();
  wire->ModifyTopologyMode() = Standard_False;
  wire->ModifyGeometryMode() = Standard_True;
  wire->ClosedWireMode() = Standard_True;
  wire->PreferencePCurveMode() = Standard_True;
  wire->FixSameParameterMode() = 0;
  wire->FixTailMode() = 0;
  fix->Init(face);
  fix->Perform();
}

// Whether every shell of `shape` is closed and uses each edge once each way.
bool ShellsSound(const TopoDS_Shape& shape) {
  for (TopExp_Explorer sx(shape, TopAbs_SHELL); sx.More(); sx.Next()) {
    ShapeAnalysis_Shell check;
    if (check.CheckOrientedShells(sx.Current(), Standard_True) || check.HasFreeEdges()) return false;
  }
  return true;
}

// The solid with its shell turned outwards (the finite side inside).
TopoDS_Shape OutwardSolid(const TopoDS_Solid& solid, double precision) {
  BRepClass3d_SolidClassifier classifier(solid);
  classifier.PerformInfinitePoint(precision);
  if (classifier.State() != TopAbs_IN) return solid;
  TopoDS_Solid turned;
  BRep_Builder builder;
  builder.MakeSolid(turned);
  for (TopoDS_Iterator it(solid); it.More(); it.Next()) builder.Add(turned, it.Value().Reversed());
  return turned;
}

// The light healing of a transferred shape: true with `result` set when it did all the shape needs,
// every replacement recorded in `history` (a face mended, a solid turned) so that the transfer's map
// leads from the file's entities to the healed shapes; false when the shape needs the full healing
// (it is not a set of one-shell solids, a shell is faulty, or the range was broken off).
bool HealLightly(const TopoDS_Shape& shape, double precision, double max_tolerance, const Message_ProgressRange& range,
                 const Handle(ShapeProcess_ShapeContext)& history, TopoDS_Shape& result) {
  std::vector<TopoDS_Shape> solids;
  if (shape.ShapeType() == TopAbs_SOLID) {
    solids.push_back(shape);
  } else if (shape.ShapeType() == TopAbs_COMPOUND) {
    for (TopoDS_Iterator it(shape); it.More(); it.Next()) {
      if (it.Value().ShapeType() != TopAbs_SOLID) return false;
      solids.push_back(it.Value());
    }
  } else {
    return false;
  }
  if (solids.empty()) return false;
  for (const TopoDS_Shape& solid : solids) {
    int shells = 0;
    for (TopoDS_Iterator it(solid); it.More(); it.Next()) {
      if (it.Value().ShapeType() != TopAbs_SHELL) return false;
      ++shells;
    }
    if (shells != 1) return false;
  }

  const Handle(ShapeBuild_ReShape) context = new ShapeBuild_ReShape;
  bool mended = false;
  TopTools_MapOfShape seen;
  for (TopExp_Explorer fx(shape, TopAbs_FACE); fx.More(); fx.Next()) {
    if (range.UserBreak()) return false;
    const TopoDS_Face& face = TopoDS::Face(fx.Current());
    if (!seen.Add(face)) continue;
    AddMissingPCurves(face, precision);
    if (!FaceNeedsMend(face, precision)) continue;
    MendFace(face, precision, max_tolerance, context);
    mended = true;
  }
  TopoDS_Shape healed = mended ? context->Apply(shape) : shape;
  if (!ShellsSound(healed)) return false;

  bool turned = false;
  for (TopExp_Explorer sx(healed, TopAbs_SOLID); sx.More(); sx.Next()) {
    const TopoDS_Solid& solid = TopoDS::Solid(sx.Current());
    const TopoDS_Shape outward = OutwardSolid(solid, precision);
    if (outward.IsEqual(solid)) continue;
    context->Replace(solid, outward);
    turned = true;
  }
  if (turned) healed = context->Apply(healed);
  if (range.UserBreak()) return false;
  ShapeFix::SameParameter(healed, Standard_False, precision, range);
  if (range.UserBreak()) return false;
  if (mended || turned) history->RecordModification(context);
  result = healed;
  return true;
}

// The reader's shape processing: the light healing, or the full one where that does not do, both run
// on the shape with its plane p-curves stored.
class StoredPlanePCurvesContainer : public XSAlgo_AlgoContainer {
 public:
  TopoDS_Shape ProcessShape(const TopoDS_Shape& shape, const Standard_Real precision, const Standard_Real maxTolerance,
                            const Standard_CString resources, const Standard_CString sequence,
                            Handle(Standard_Transient)& info, const Message_ProgressRange& range,
                            const Standard_Boolean nonManifold) const override {
    if (shape.IsNull() || std::string_view(std::getenv("KIVU_STEP_HEALING") ? std::getenv("KIVU_STEP_HEALING") : "") == "0") return shape;
    StoredPCurves stored;
    StorePlanePCurves(shape, range, stored);
    TopoDS_Shape result;
    bool light = false;
    if (!FullHealingAsked()) {
      const Handle(ShapeProcess_ShapeContext) history = new ShapeProcess_ShapeContext(shape, resources);
      history->SetDetalisation(TopAbs_EDGE);
      try {
        light = HealLightly(shape, precision, maxTolerance, range, history, result);
      } catch (const Standard_Failure&) {
        light = false;
      }
      if (light) info = history;
    }
    if (!light)
      result = XSAlgo_AlgoContainer::ProcessShape(shape, precision, maxTolerance, resources, sequence, info, range,
                                                  nonManifold);
    DropStoredPCurves(result, stored);
    if (!result.IsSame(shape)) DropStoredPCurves(shape, stored);
    return result;
  }
};

}  // namespace

Handle(XSAlgo_AlgoContainer) StorePlanePCurvesWhileHealing() {
  const Handle(XSAlgo_AlgoContainer) previous = XSAlgo::AlgoContainer();
  XSAlgo::SetAlgoContainer(new StoredPlanePCurvesContainer);
  return previous;
}

void RestoreHealing(const Handle(XSAlgo_AlgoContainer)& previous) { XSAlgo::SetAlgoContainer(previous); }

}  // namespace kivu::pk::xt
