/*
 * Runs one OCCT cut on freshly converted shapes and reports every outcome in the returned record;
 * a body that fails conversion ends the run before timing, with seconds still zero.
 */
#include "pk/ops/OpsReference.h"

#include <chrono>

#include <BRepAlgoAPI_Cut.hxx>
#include <Standard_Failure.hxx>
#include <TopTools_ListOfShape.hxx>

#include "pk/bridge/Bridge.h"
#include "pk/ops/ResultBodies.h"

namespace kivu::pk::ops {

BareOcctRun BareSubtract(PK_BODY_t target, const std::vector<PK_BODY_t>& tools) {
  BareOcctRun r;
  try {
    const store::Session& s = store::TheSession();
    bridge::ShapeMap map;
    bridge::Status st = bridge::BodyToShape(s, target, map);
    if (!st.ok()) {
      r.message = st.message;
      return r;
    }
    TopTools_ListOfShape args, tool_shapes;
    args.Append(map.shape);
    for (PK_BODY_t t : tools) {
      bridge::ShapeMap tm;
      st = bridge::BodyToShape(s, t, tm);
      if (!st.ok()) {
        r.message = st.message;
        return r;
      }
      tool_shapes.Append(tm.shape);
    }
    // The interval takes in setting up the algorithm as well as Build, but not the face count
    // below.
    const auto start = std::chrono::steady_clock::now();
    BRepAlgoAPI_Cut cut;
    cut.SetArguments(args);
    cut.SetTools(tool_shapes);
    cut.SetRunParallel(false);
    cut.Build();
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A build can finish and still have recorded errors, so both are tested.
    r.ok = cut.IsDone() && !cut.HasErrors();
    if (!r.ok) r.message = "the cut failed";
    r.faces = r.ok ? FaceCount(cut.Shape()) : 0;
  } catch (const Standard_Failure& f) {
    // If Build throws, seconds stays zero, being assigned only after it returns.
    r.message = f.GetMessageString();
  }
  return r;
}

}  // namespace kivu::pk::ops
