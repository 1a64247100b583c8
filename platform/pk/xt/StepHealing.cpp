#include "pk/xt/StepHealing.h"

#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

#include <BRep_Builder.hxx>
#include <BRep_CurveOnSurface.hxx>
#include <BRep_ListOfCurveRepresentation.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopTools_MapOfShape.hxx>
#include <XSAlgo.hxx>
#include <XSAlgo_AlgoContainer.hxx>

#include "pk/xt/FaultGuard.h"

namespace kivu::pk::xt {

namespace {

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

// The reader's shape processing, run on the shape with its plane p-curves stored.
class StoredPlanePCurvesContainer : public XSAlgo_AlgoContainer {
 public:
  TopoDS_Shape ProcessShape(const TopoDS_Shape& shape, const Standard_Real precision, const Standard_Real maxTolerance,
                            const Standard_CString resources, const Standard_CString sequence,
                            Handle(Standard_Transient)& info, const Message_ProgressRange& range,
                            const Standard_Boolean nonManifold) const override {
    if (const char* h = std::getenv("KIVU_STEP_HEALING"); shape.IsNull() || (h && std::string(h) == "0")) return shape;
    StoredPCurves stored;
    StorePlanePCurves(shape, range, stored);
    const TopoDS_Shape result = XSAlgo_AlgoContainer::ProcessShape(shape, precision, maxTolerance, resources, sequence,
                                                                   info, range, nonManifold);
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
