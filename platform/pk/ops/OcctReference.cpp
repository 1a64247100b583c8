#include "pk/ops/OcctReference.h"

#include <chrono>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#pragma GCC diagnostic ignored "-Wdeprecated-enum-enum-conversion"
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Shape.hxx>
#pragma GCC diagnostic pop

namespace kivu::pk::ops {

namespace {

// OCCT's reader reports on what it reads through the default messenger; the measurement keeps quiet.
class Quiet {
 public:
  Quiet() : saved_(Message::DefaultMessenger()->Printers()) { Message::DefaultMessenger()->ChangePrinters().Clear(); }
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
    STEPControl_Reader reader;
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) {
      r.message = "not a STEP file that can be read";
      return r;
    }
    if (metres) reader.SetSystemLengthUnit(1000.0);
    reader.TransferRoots();
    const TopoDS_Shape shape = reader.OneShape();
    r.read_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (shape.IsNull()) {
      r.message = "no shape";
      return r;
    }
    for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next()) {
      ++r.solids;
      GProp_GProps p;
      BRepGProp::VolumeProperties(ex.Current(), p);
      r.volume += p.Mass();
    }
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
      ++r.faces;
      GProp_GProps p;
      BRepGProp::SurfaceProperties(ex.Current(), p);
      r.area += p.Mass();
    }
    r.ok = true;
  } catch (const Standard_Failure& f) {
    r.message = f.GetMessageString();
  }
  return r;
}

}  // namespace kivu::pk::ops
