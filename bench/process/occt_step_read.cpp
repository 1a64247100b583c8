// occt_step_read: OCCT's read and transfer of a STEP file as a whole process, the reference a whole
// `kivu-part recognize` run is timed against (with /usr/bin/time or hyperfine, alternating the two).
// It does what the benchmarks' OCCT reference (pk::ops::MeasureStepWithOcct) times: the default
// messenger is silenced, STEPControl_Reader reads the file, lengths are asked in metres, every root
// is transferred and the one shape taken. It then prints the solids and faces of that shape, so that a
// run can be checked to have read the part. bench/process/alternate.py times it beside the command,
// alternating the two over many runs:
//   bench/process/alternate.py 60 -- build/tools/kivu-part recognize --json FILE -- build/bench/occt_step_read FILE
//
//   occt_step_read FILE   exit status 0 and "FILE: S solids, F faces"; 1 when the file cannot be read.
#include <cstdio>

#include <IFSelect_ReturnStatus.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Shape.hxx>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: occt_step_read FILE\n", stderr);
    return 2;
  }
  try {
    Message::DefaultMessenger()->ChangePrinters().Clear();
    STEPControl_Reader reader;
    if (reader.ReadFile(argv[1]) != IFSelect_RetDone) {
      std::fprintf(stderr, "occt_step_read: %s: not a STEP file that can be read\n", argv[1]);
      return 1;
    }
    reader.SetSystemLengthUnit(1000.0);
    reader.TransferRoots();
    const TopoDS_Shape shape = reader.OneShape();
    if (shape.IsNull()) {
      std::fprintf(stderr, "occt_step_read: %s: no shape\n", argv[1]);
      return 1;
    }
    int solids = 0, faces = 0;
    for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next()) ++solids;
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) ++faces;
    std::printf("%s: %d solids, %d faces\n", argv[1], solids, faces);
  } catch (const Standard_Failure& f) {
    std::fprintf(stderr, "occt_step_read: %s: %s\n", argv[1], f.GetMessageString());
    return 1;
  }
  return 0;
}
