// The shape of a parsed STEP file (StepModel.h) built straight from its graph, without OCCT's reader,
// transfer or healing: the roots, assemblies and locations, solids, shells, faces, wires, edges and
// vertices, geometry, units, tolerances and edge ranges as OCCT's transfer makes them before its
// shape healing. Internal to the kernel layer.
//
// Only what this reader knows is translated: any entity type, parameter or structure outside it (and
// any file whose data OCCT's reader would find damaged: a dangling reference, a length far outside
// the size box) answers "not handled", and the caller reads the file through OCCT instead.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <Standard_Transient.hxx>
#include <TopoDS_Shape.hxx>

#include "pk/ops/Budget.h"
#include "pk/xt/StepModel.h"

namespace kivu::pk::xt {

struct StepDirectShape {
  // The shape OCCT's transfer of every root gives (one root's shape, or a compound of them all).
  TopoDS_Shape shape;
  // Every face made from a named face entity (the face the processing made of it, or a null shape
  // when none answers to it), with its name, in file order.
  std::vector<std::pair<TopoDS_Shape, std::string>> names;
  // How many checks of p-curves on B-surfaces were made ahead on helper threads and taken.
  std::size_t preparedChecks = 0;
};

// The threads (1 to 4, the caller's included) the checks of p-curves on B-surfaces may run on; the
// shapes read are the same on any number. Returns the number before.
int SetStepCheckThreads(int threads);

// The shape processing OCCT's transfer applies to each translated solid or set: the shape, the
// precision and largest tolerance of its representation, and the processing's record of what it
// replaced (a ShapeProcess_ShapeContext) in `info`. `recordFaces` are the faces of the shape the
// reader follows through the record (the named ones), the only entries it reads: the record's map of
// each of them and of their wires and edges. Where there are none the processing may leave `info`
// unset.
using StepShapeProcessing =
    std::function<TopoDS_Shape(const TopoDS_Shape& shape, double precision, double maxTolerance,
                               Handle(Standard_Transient)& info, const std::vector<TopoDS_Shape>& recordFaces)>;

// Builds the shape of `model` with lengths in units of `unitMetres` metres (1 for metres, 0.001 for
// millimetres), each solid and set passed through `processing` when given (`maxTolerance` is the
// largest tolerance it may give, below the representation's precision never). False, with `why` saying
// what was not handled, when the file is not one this reader translates; the budget is polled between
// faces, and an expired budget also answers false.
bool StepShapeFromModel(const step::StepModel& model, double unitMetres, ops::OperationBudget& budget,
                        StepDirectShape& result, std::string& why, const StepShapeProcessing* processing = nullptr,
                        double maxTolerance = 0);

}  // namespace kivu::pk::xt
