// The transfer of a STEP file's roots with OCCT's healing, made cheaper. Internal to the kernel layer.
//
// The store keeps a solid's 3D geometry, topology, orientations and tolerances, not its p-curves; the
// conversions that follow want the p-curves of curved faces. The light healing does only what that
// needs: it gives the edges of curved faces their missing p-curves, mends (as OCCT's healing would)
// the faces whose wires fail OCCT's cheap checks, turns inside-out solids outwards and widens the
// tolerances the p-curves need; a shape it does not cover (not a set of one-shell solids, or a shell
// whose faces disagree on their edges) takes OCCT's full healing.
//
// OCCT's transfer leaves the edges of plane faces without stored p-curves: BRep_Tool makes one by
// projecting the edge's curve onto the plane at every ask, and the healing that ends the transfer
// (ShapeFix_Shape under the reader's shape processing) asks for each such p-curve many times. Here
// the healing runs with each of them stored once beforehand (the very curve the projection gives,
// over the edge's range), and the p-curves stored so are dropped again from the healed shape: the
// result is the shape the default transfer gives, up to p-curves on planes that equal the projection
// (copies the healing made of the stored ones). The storing stops when the transfer's budget is spent,
// and an edge whose projection fails is left unstored, for the healing to meet as it does by default.
#pragma once

#include <memory>
#include <vector>

#include <Geom2d_Curve.hxx>
#include <Message_ProgressRange.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <ShapeProcess_ShapeContext.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <XSAlgo_AlgoContainer.hxx>

namespace kivu::pk::xt {

// Which healing a transfer runs: the light one (falling back to the full one where it does not do),
// or OCCT's full healing for every shape.
enum class StepHealingRoad { light, full };

// The plane p-curves the healings stored and left on the shapes they healed, for a caller that reads
// the healed shapes again before it hands them on: until DropKeptPCurves, each plane edge whose
// p-curve was stored answers it at once, where the shape without it projects the edge's curve at
// every ask.
class KeptPlanePCurves {
 public:
  KeptPlanePCurves();
  ~KeptPlanePCurves();
  KeptPlanePCurves(const KeptPlanePCurves&) = delete;
  KeptPlanePCurves& operator=(const KeptPlanePCurves&) = delete;

  // Whether `pcurve` is one of the kept p-curves.
  bool IsKept(const Handle(Geom2d_Curve)& pcurve) const;
  // Whether `pcurve`, found on `edge` for `face`, is a kept p-curve that is the projection of the
  // edge's curve (the same curve, placement and range) onto the face's plane (the same surface and
  // placement) as they are now. A kept p-curve whose edge or face changed after the storing is not.
  bool IsProjectionNow(const Handle(Geom2d_Curve)& pcurve, const TopoDS_Edge& edge, const TopoDS_Face& face) const;
  // Takes the kept p-curves off `edge` alone.
  void DropFrom(const TopoDS_Edge& edge) const;

  struct Store;
  std::unique_ptr<Store> store;
};

// Makes every STEP transfer of the process heal by `road` with the plane p-curves stored, until
// RestoreHealing; returns the shape processing it replaced. Callers restore it on every way out of
// the transfer (a fault that broke the transfer off included), so that other readers heal by OCCT's
// default. KIVU_STEP_HEALING=0 leaves the transferred shapes as the translation made them. With
// `kept`, the p-curves stored stay on the healed shapes (and on the shapes they were healed from)
// until DropKeptPCurves(*kept); without it each healing drops them from its shapes at its end.
Handle(XSAlgo_AlgoContainer) StorePlanePCurvesWhileHealing(StepHealingRoad road = StepHealingRoad::light,
                                                           KeptPlanePCurves* kept = nullptr);
void RestoreHealing(const Handle(XSAlgo_AlgoContainer)& previous);

// While alive, the next shape processing run on the thread that made it records the light
// healing's replacements (the record the processing hands back in its `info`) only when `wanted`;
// without a record the processing hands back none. For a caller that reads nothing from the record
// of some shapes (the record of a whole solid's replacements, down to its edges, costs a walk through
// the solid). The processing takes the wish as it starts, so that a fault that breaks it off (and
// jumps past this object's end) leaves every later processing recording, as by default.
//
// Made with faces (of the shape the next processing heals, kept alive by the caller until it
// returns), the light healing records only what became of those faces and of their wires and edges:
// each of them is mapped as the record of the whole shape maps it, and nothing else is (the solid
// and its shells, which the record of the whole shape maps to their rebuilt copies, walking each
// copy once more). With no faces nothing is recorded. The full healing records the whole shape.
class HealingRecord {
 public:
  explicit HealingRecord(bool wanted);
  explicit HealingRecord(const std::vector<TopoDS_Shape>& faces);
  ~HealingRecord();
  HealingRecord(const HealingRecord&) = delete;
  HealingRecord& operator=(const HealingRecord&) = delete;

 private:
  bool before_;
  const std::vector<TopoDS_Shape>* beforeFaces_;
};

// Drops the kept p-curves from every shape the healings left them on: the shapes are then as the
// healings without `kept` give them.
void DropKeptPCurves(KeptPlanePCurves& kept);

// What the light healing did to one shape.
struct LightHealing {
  bool done = false;      // false: the shape needs the full healing (`result` is then unset)
  int pcurves_added = 0;  // p-curves given to edges of curved faces not mended
  int pcurves_ahead = 0;  // of those and of the p-curves mended faces dropped, the ones projected ahead
  int faces_mended = 0;   // faces the checks found faulty, mended
  int solids_turned = 0;  // solids turned outwards
  int faces_checked_ahead = 0;  // faces whose checks the helper threads made ahead of the walk
};

// The threads (1 to 8, the caller's included; 8 unless set) the light healing projects the missing
// p-curves of curved faces on, ahead of its walk through the faces, or, where no p-curve is missing,
// checks the faces on (on 4 at the most); the shapes healed are the same on any number.
// Returns the number before.
int SetLightHealingThreads(int threads);

// Whether the replacements recorded in `context` touch nothing below the faces of `shape` but the
// faces recorded themselves: no wire, edge or vertex of a face not recorded is recorded, and none of
// the sub-shapes of a recorded face's replacement is. `mended` are the faces whose fixes recorded
// the replacements (their edges and vertices are looked at first).
bool NothingReplacedBelowFaces(const TopoDS_Shape& shape, const std::vector<TopoDS_Face>& mended,
                               const Handle(ShapeBuild_ReShape)& context);

// `context` applied to `shape`, as ShapeBuild_ReShape::Apply gives it: where nothing below the faces
// was replaced, without looking inside the faces (which the re-shape copies and compares one by one).
TopoDS_Shape ApplyMends(const TopoDS_Shape& shape, const std::vector<TopoDS_Face>& mended,
                        const Handle(ShapeBuild_ReShape)& context);

// The light healing of one transferred shape, at the transfer's precision and largest tolerance. It
// adds p-curves to the shape's own edges; every replacement is recorded in `history` (when given),
// for the transfer's map. Stops with done false when `range` is broken off.
LightHealing HealLightly(const TopoDS_Shape& shape, double precision, double max_tolerance,
                         const Message_ProgressRange& range, const Handle(ShapeProcess_ShapeContext)& history,
                         TopoDS_Shape& result);

}  // namespace kivu::pk::xt
