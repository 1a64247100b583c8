/*
 * Runs OCCT's defeaturing and sewing directly on shapes converted from bodies, and reports
 * success, time and the number of faces in the result. Both runs convert first, time only the
 * algorithm, then count. Nothing is written back to the store, and a failed conversion or an OCCT
 * exception comes back as a message in the result instead of leaving the function.
 */
#include "pk/ops/DeleteReference.h"

#include <chrono>

#include <BRepAlgoAPI_Defeaturing.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>

#include "pk/bridge/Bridge.h"

namespace kivu::pk::ops {

namespace {

// Counts occurrences: a face reached through two parents in the shape counts twice.
int CountFaces(const TopoDS_Shape& s) {
  int n = 0;
  for (TopExp_Explorer ex(s, TopAbs_FACE); ex.More(); ex.Next()) ++n;
  return n;
}

}  // namespace

BareOcctRun BareDeleteFaces(PK_BODY_t body, const std::vector<PK_FACE_t>& faces) {
  BareOcctRun r;
  try {
    bridge::ShapeMap map;
    const bridge::Status st = bridge::BodyToShape(store::TheSession(), body, map);
    if (!st.ok()) {
      r.message = st.message;
      return r;
    }
    TopTools_ListOfShape remove;
    for (PK_FACE_t f : faces) remove.Append(map.ShapeOf(f));
    const auto start = std::chrono::steady_clock::now();
    BRepAlgoAPI_Defeaturing df;
    df.SetShape(map.shape);
    df.AddFacesToRemove(remove);
    df.SetRunParallel(false);
    // Recording the history is part of the work and so falls within the measured time.
    df.SetToFillHistory(true);
    df.Build();
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.ok = df.IsDone() && !df.HasErrors();
    if (!r.ok) r.message = "the defeaturing failed";
    else r.faces = CountFaces(df.Shape());
  } catch (const Standard_Failure& e) {
    r.message = e.GetMessageString();
  }
  return r;
}

BareOcctRun BareSew(const std::vector<PK_BODY_t>& sheets, double gap) {
  BareOcctRun r;
  try {
    // All sheets are converted before the clock starts, and their maps stay alive until the sewing
    // is done.
    std::vector<bridge::ShapeMap> maps(sheets.size());
    for (size_t i = 0; i < sheets.size(); ++i) {
      const bridge::Status st = bridge::BodyToShape(store::TheSession(), sheets[i], maps[i]);
      if (!st.ok()) {
        r.message = st.message;
        return r;
      }
    }
    const auto start = std::chrono::steady_clock::now();
    BRepBuilderAPI_Sewing sew(gap);
    for (const auto& m : maps) sew.Add(m.shape);
    sew.Perform();
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.ok = !sew.SewedShape().IsNull();
    if (!r.ok) r.message = "the sewing failed";
    else r.faces = CountFaces(sew.SewedShape());
  } catch (const Standard_Failure& e) {
    r.message = e.GetMessageString();
  }
  return r;
}

}  // namespace kivu::pk::ops
