/*
 * Times OCCT's reading, projection, measuring and shape conversion, and writes STEP files to
 * compare with. Some functions start from a STEP file and never touch the store; the others take
 * an entity of the session, and those given a body first turn it into an OCCT shape. The result
 * structures start with `ok` false and get it true only after the last step, so a caller must look
 * at `ok` before the numbers, which can be half summed. Where OCCT is called directly, its
 * Standard_Failure is caught and becomes a message or a false result. The round trip alone changes
 * the store, by a body it adds and deletes.
 */
#include "pk/ops/OcctReference.h"
#include "pk/ops/OpsCommon.h"

#include <chrono>
#include <ctime>
#include <cmath>
#include <limits>

#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepGProp.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GProp_GProps.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <STEPControl_Reader.hxx>
#include <STEPControl_Writer.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Shape.hxx>

#include "pk/bridge/Bridge.h"
#include "pk/geometry/OcctCache.h"
#include "pk/geometry/Surface.h"
#include "pk/store/PartOps.h"
#include "pk/store/Store.h"

namespace kivu::pk::ops {

namespace {


using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The processor time the calling thread has used, in seconds.
double ThreadSeconds() {
  // Only the difference of two calls on the same thread means anything. Work that OCCT hands to
  // other threads is not in it, so it can be less than the wall time even on an idle machine. A
  // reading of 2 s and 500000000 ns gives 2.5.
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// OCCT's reader reports on what it reads through the default messenger; the measurement keeps quiet.
class Quiet {
 public:
  // The printers are copied before the list is cleared, as the member initialiser runs before the
  // body. The messenger belongs to the whole process, so other threads' messages are silent too
  // while one of these lives.
  Quiet() : saved_(Message::DefaultMessenger()->Printers()) { Message::DefaultMessenger()->ChangePrinters().Clear(); }
  // Being a destructor, this also puts the printers back on an early return or a throw, before the
  // catch block runs.
  ~Quiet() { Message::DefaultMessenger()->ChangePrinters() = saved_; }
  Quiet(const Quiet&) = delete;
  Quiet& operator=(const Quiet&) = delete;

 private:
  Message_SequenceOfPrinters saved_;
};

}  // namespace

OcctStepReference MeasureStepWithOcct(const std::string& path, bool metres) {
  OcctStepReference r;
  try {
    Quiet quiet;
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = ThreadSeconds();
    STEPControl_Reader reader;
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) {
      r.message = "not a STEP file that can be read";
      return r;
    }
    // The unit goes to the model the reader holds, so it is set after ReadFile, and before
    // TransferRoots, which scales the lengths by it. It is given in millimetres: with 1000 a
    // length of 25 mm arrives as 0.025.
    if (metres) reader.SetSystemLengthUnit(1000.0);
    reader.TransferRoots();
    const TopoDS_Shape shape = reader.OneShape();
    r.read_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.read_cpu_seconds = ThreadSeconds() - cpu_start;
    if (shape.IsNull()) {
      r.message = "no shape";
      return r;
    }
    // The explorer visits a solid once for each place it has in the shape, so an instance used
    // twice in an assembly counts twice, in number and in volume. Faces below go the same way: one
    // shared by two solids adds its area twice.
    for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next()) {
      ++r.solids;
      GProp_GProps p;
      BRepGProp::VolumeProperties(ex.Current(), p, kMassIntegrationTolerance);
      // With no density set, the mass is the volume itself; it is signed, so a solid turned inside
      // out would take away from the sum.
      r.volume += p.Mass();
    }
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
      ++r.faces;
      GProp_GProps p;
      BRepGProp::SurfaceProperties(ex.Current(), p, kMassIntegrationTolerance);
      r.area += p.Mass();
    }
    r.ok = true;
  } catch (const Standard_Failure& f) {
    r.message = f.GetMessageString();
  }
  return r;
}

bool WriteNurbsStepCopy(const std::string& in, const std::string& out, std::string& message) {
  try {
    Quiet quiet;
    STEPControl_Reader reader;
    if (reader.ReadFile(in.c_str()) != IFSelect_RetDone) {
      message = "not a STEP file that can be read";
      return false;
    }
    reader.TransferRoots();
    const TopoDS_Shape shape = reader.OneShape();
    if (shape.IsNull()) {
      message = "no shape";
      return false;
    }
    BRepBuilderAPI_NurbsConvert convert(shape, Standard_True);
    if (!convert.IsDone()) {
      message = "the NURBS conversion failed";
      return false;
    }
    STEPControl_Writer writer;
    // The writer is asked for the file only when the transfer succeeded, so a failed transfer
    // leaves `out` untouched.
    if (writer.Transfer(convert.Shape(), STEPControl_AsIs) != IFSelect_RetDone || writer.Write(out.c_str()) != IFSelect_RetDone) {
      message = "the copy cannot be written";
      return false;
    }
    return true;
  } catch (const Standard_Failure& f) {
    message = f.GetMessageString();
    return false;
  }
}

OcctProjectionReference ProjectWithOcct(PK_SURF_t surf, const std::vector<PK_VECTOR_t>& points) {
  OcctProjectionReference r;
  const store::Session& s = store::TheSession();
  const store::SurfaceEnt* se = s.Get<store::SurfaceEnt>(surf);
  if (!se || !se->geom || !se->geom->IsEvaluable()) return r;
  const geom::OcctSurfaceCache& oc = geom::OcctSurface(*se->geom);  // built before the clock starts
  if (oc.surface.IsNull()) return r;
  try {
    const auto start = Clock::now();
    double u1, u2, v1, v2;
    oc.surface->Bounds(u1, u2, v1, v2);
    const double big = 1e5;
    // A plane or a cylinder has bounds near 2e100, on which no search can start, so each range is
    // cut to at most -1e5 to 1e5. A cylinder keeps its angle from 0 to 2 pi and only its length is
    // cut. Feet beyond the cut are not found.
    u1 = std::max(u1, -big), u2 = std::min(u2, big), v1 = std::max(v1, -big), v2 = std::min(v2, big);
    GeomAPI_ProjectPointOnSurf projector;
    projector.Init(oc.surface, u1, u2, v1, v2);
    r.feet.reserve(points.size());
    for (const PK_VECTOR_t& p : points) {
      projector.Perform(gp_Pnt(p.coord[0], p.coord[1], p.coord[2]));
      PK_VECTOR_t foot;
      if (projector.IsDone() && projector.NbPoints() > 0) {
        const gp_Pnt q = projector.NearestPoint();
        foot.coord[0] = q.X(), foot.coord[1] = q.Y(), foot.coord[2] = q.Z();
      } else {
        // A point without an answer still gets an entry, so that feet[i] belongs to points[i].
        // Such points do not make `ok` false.
        foot.coord[0] = foot.coord[1] = foot.coord[2] = std::numeric_limits<double>::quiet_NaN();
        ++r.failures;
      }
      r.feet.push_back(foot);
    }
    r.seconds = Since(start);
    r.ok = true;
  } catch (const Standard_Failure&) {
    r.ok = false;
  }
  return r;
}

bool WriteStepOfBody(PK_BODY_t body, bool nurbs, const std::string& out, std::string& message) {
  bridge::ShapeMap map;
  // The conversion reports through its status, and its message is passed on; the failures caught
  // below are those of the NURBS conversion and the writer.
  const bridge::Status st = bridge::BodyToShape(store::TheSession(), body, map);
  if (!st.ok()) {
    message = st.message;
    return false;
  }
  try {
    Quiet quiet;
    TopoDS_Shape shape = map.shape;
    if (nurbs) {
      BRepBuilderAPI_NurbsConvert convert(map.shape, Standard_True);
      if (!convert.IsDone()) {
        message = "the NURBS conversion failed";
        return false;
      }
      shape = convert.Shape();
    }
    STEPControl_Writer writer;
    if (writer.Transfer(shape, STEPControl_AsIs) != IFSelect_RetDone || writer.Write(out.c_str()) != IFSelect_RetDone) {
      message = "the file cannot be written";
      return false;
    }
    return true;
  } catch (const Standard_Failure& f) {
    message = f.GetMessageString();
    return false;
  }
}

OcctMassReference MassWithOcct(PK_BODY_t body) {
  OcctMassReference r;
  bridge::ShapeMap map;
  if (!bridge::BodyToShape(store::TheSession(), body, map).ok()) return r;
  try {
    // The clock takes in both integrals, volume and area, so the time is not that of either alone.
    const auto start = Clock::now();
    GProp_GProps v, a;
    BRepGProp::VolumeProperties(map.shape, v, kMassIntegrationTolerance);
    BRepGProp::SurfaceProperties(map.shape, a, kMassIntegrationTolerance);
    r.seconds = Since(start);
    r.volume = v.Mass();
    r.area = a.Mass();
    r.ok = true;
  } catch (const Standard_Failure&) {
    r.ok = false;
  }
  return r;
}

OcctMassReference FaceAreasWithOcct(PK_BODY_t body, const std::vector<PK_FACE_t>& faces) {
  OcctMassReference r;
  bridge::ShapeMap map;
  if (!bridge::BodyToShape(store::TheSession(), body, map).ok()) return r;
  std::vector<TopoDS_Shape> shapes;
  for (PK_FACE_t f : faces) {
    shapes.push_back(map.ShapeOf(f));
    // All shapes are looked up before the clock starts. One face without a shape, such as a face
    // of another body, ends the call with `ok` false and no area. An empty list is no failure and
    // gives area 0; a face listed twice counts twice.
    if (shapes.back().IsNull()) return r;
  }
  try {
    const auto start = Clock::now();
    for (const TopoDS_Shape& f : shapes) {
      GProp_GProps a;
      BRepGProp::SurfaceProperties(f, a, kMassIntegrationTolerance);
      r.area += a.Mass();
    }
    r.seconds = Since(start);
    r.ok = true;
  } catch (const Standard_Failure&) {
    r.ok = false;
  }
  return r;
}

RoundTripTiming TimeRoundTrip(PK_BODY_t body) {
  RoundTripTiming r;
  store::Session& s = store::TheSession();
  bridge::ShapeMap map;
  auto start = Clock::now();
  if (!bridge::BodyToShape(s, body, map).ok()) return r;
  r.to_shape_seconds = Since(start);
  start = Clock::now();
  store::Tag copy = 0;
  const bool back = bridge::ShapeToBody(s, map.shape, bridge::FromShapeOptions{}, copy).ok();
  r.from_shape_seconds = Since(start);
  // The copy is deleted after the clock was read, so its removal is not in the time, and also when
  // the conversion failed but left a tag.
  if (copy) store::DeletePart(s, copy);
  r.ok = back && copy != 0;
  return r;
}

}  // namespace kivu::pk::ops
