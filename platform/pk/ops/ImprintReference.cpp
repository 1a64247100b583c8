/*
 * Runs OCCT's splitter once on two converted bodies and hands back success, seconds and face
 * count, turning an OCCT exception into a message.
 */
#include "pk/ops/ImprintReference.h"

#include <chrono>

#include <BRepAlgoAPI_Splitter.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>

#include "pk/bridge/Bridge.h"
#include "pk/ops/ResultBodies.h"
#include "pk/store/Store.h"

namespace kivu::pk::ops {

BareOcctRun BareImprint(PK_BODY_t target, PK_BODY_t tool) {
  BareOcctRun r;
  try {
    const store::Session& s = store::TheSession();
    bridge::ShapeMap target_map, tool_map;
    bridge::Status st = bridge::BodyToShape(s, target, target_map);
    // Skipped once the target has failed, so the message below is that of the first failure.
    if (st.ok()) st = bridge::BodyToShape(s, tool, tool_map);
    if (!st.ok()) {
      r.message = st.message;
      return r;
    }
    TopTools_ListOfShape args, edges;
    args.Append(target_map.shape);
    // The explorer meets an edge once per face using it, so a solid box's 12 edges are appended as
    // 24 entries.
    for (TopExp_Explorer ex(tool_map.shape, TopAbs_EDGE); ex.More(); ex.Next()) edges.Append(ex.Current());
    const auto start = std::chrono::steady_clock::now();
    BRepAlgoAPI_Splitter splitter;
    splitter.SetArguments(args);
    splitter.SetTools(edges);
    splitter.SetRunParallel(false);
    splitter.SetToFillHistory(true);
    splitter.Build();
    // Read before the result is checked, so a split that fails without throwing still reports its
    // time.
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.ok = splitter.IsDone() && !splitter.HasErrors();
    if (!r.ok) r.message = "the split failed";
    r.faces = r.ok ? FaceCount(splitter.Shape()) : 0;
  } catch (const Standard_Failure& f) {
    r.message = f.GetMessageString();
  }
  return r;
}

}  // namespace kivu::pk::ops
