// OCCT's general-fuse operations (the splitter, the booleans) on shapes whose faces all lie on
// planes. Their intersection stage then stores no p-curves on the faces for the edges it splits or
// finds in them: OCCT derives the p-curve of an edge on a plane from its 3D curve wherever one is
// asked for, the same projection the stage would have stored, so the operation builds the same
// faces, edges and vertices; what it saves is the stage's copy of every such edge with the p-curve
// stored on it, which the result's conversion back into the store does not keep on planar faces. On
// any other surface (a B-surface lying in a plane too) the faces cannot be built without them.
#pragma once

#include <BOPAlgo_PaveFiller.hxx>
#include <TopoDS_Shape.hxx>

namespace kivu::pk::ops {

// True when the shape has faces and every one lies on an OCCT plane (a B-surface lying in a plane
// does not count: OCCT derives p-curves on planes only).
bool AllFacesOnPlanes(const TopoDS_Shape& shape);

// Switch of the above, on by default; tests turn it off to compare with OCCT's p-curves made by the
// intersection stage.
bool& PlanarFusesLeavePCurves();
// How many operations have left the p-curves on planes out in this process (counted by the
// operations themselves, CountPlanarFuse).
long PlanarFusesRun();
void CountPlanarFuse();

// An OCCT general-fuse operation whose intersection stage leaves the p-curves on planes out when
// told to (LeavePlanePCurves), for arguments whose faces all lie on planes.
template <class Operation>
class PlanarFuse : public Operation {
 public:
  void LeavePlanePCurves(bool leave) { leave_ = leave && PlanarFusesLeavePCurves(); }

 protected:
  void SetAttributes() override {
    this->myDSFiller->SetAvoidBuildPCurve(leave_);
    if (leave_) CountPlanarFuse();
  }

 private:
  bool leave_ = false;
};

}  // namespace kivu::pk::ops
