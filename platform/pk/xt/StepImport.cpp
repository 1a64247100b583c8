#include "pk/xt/StepImport.h"

#include <fstream>

#include <IFSelect_ReturnStatus.hxx>
#include <BRep_Builder.hxx>
#include <Interface_InterfaceModel.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <STEPControl_Reader.hxx>
#include <STEPControl_Writer.hxx>
#include <StepData_StepModel.hxx>
#include <Standard_Failure.hxx>
#include <StepShape_Face.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shape.hxx>
#include <TransferBRep.hxx>
#include <Transfer_TransientProcess.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>

#include "pk/bridge/Bridge.h"
#include "pk/store/Builder.h"
#include "pk/store/PartOps.h"

namespace kivu::pk::xt {

namespace {

// OCCT's readers report on the default messenger, which prints to standard output; callers of the
// kernel layer print their own answers there. The printers are put back afterwards.
class QuietMessages {
 public:
  QuietMessages() {
    const Handle(Message_Messenger)& m = Message::DefaultMessenger();
    saved_ = m->Printers();
    m->ChangePrinters().Clear();
  }
  ~QuietMessages() { Message::DefaultMessenger()->ChangePrinters() = saved_; }
  QuietMessages(const QuietMessages&) = delete;
  QuietMessages& operator=(const QuietMessages&) = delete;

 private:
  Message_SequenceOfPrinters saved_;
};

PK_ERROR_code_t Failed(std::string& message, PK_ERROR_code_t code, std::string text) {
  message = std::move(text);
  return code;
}

}  // namespace

PK_ERROR_code_t ReceiveStep(const std::string& path, std::vector<PK_PART_t>& parts, std::string& message,
                            const StepReceiveOptions& options) {
  store::Session& session = store::TheSession();
  if (!session.started()) return Failed(message, PK_ERROR_not_started, "no session is running");
  {
    std::ifstream probe(path, std::ios::binary);
    if (!probe) return Failed(message, PK_ERROR_file_open_failed, "cannot open '" + path + "'");
  }
  std::vector<PK_PART_t> made;
  try {
    QuietMessages quiet;
    STEPControl_Reader reader;
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone)
      return Failed(message, PK_ERROR_bad_file_format, "'" + path + "' is not a STEP file that can be read");
    if (options.metres) reader.SetSystemLengthUnit(1000.0);
    if (reader.NbRootsForTransfer() == 0) return Failed(message, PK_ERROR_no_parts, "'" + path + "' holds no shape");
    reader.TransferRoots();
    if (reader.NbShapes() == 0) return Failed(message, PK_ERROR_no_parts, "'" + path + "' holds no shape");
    const TopoDS_Shape shape = reader.OneShape();
    if (shape.IsNull()) return Failed(message, PK_ERROR_no_parts, "'" + path + "' holds no shape");

    // The name of every face that has one, by the face the transfer made of it.
    std::vector<std::string> names;
    TopTools_DataMapOfShapeInteger name_of;
    const Handle(XSControl_TransferReader)& tr = reader.WS()->TransferReader();
    const Handle(Interface_InterfaceModel) model = reader.WS()->Model();
    if (!tr.IsNull() && !model.IsNull()) {
      const Handle(Transfer_TransientProcess)& tp = tr->TransientProcess();
      for (int i = 1; i <= model->NbEntities(); ++i) {
        Handle(StepShape_Face) f = Handle(StepShape_Face)::DownCast(model->Value(i));
        if (f.IsNull() || f->Name().IsNull() || f->Name()->Length() == 0) continue;
        const TopoDS_Shape face = TransferBRep::ShapeResult(tp, f);
        if (face.IsNull() || face.ShapeType() != TopAbs_FACE) continue;
        names.push_back(f->Name()->ToCString());
        name_of.Bind(face, static_cast<int>(names.size()) - 1);
      }
    }

    // One body per solid, per shell or face outside solids, per wire or edge outside faces.
    std::vector<TopoDS_Shape> body_shapes;
    for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next()) body_shapes.push_back(ex.Current());
    for (TopExp_Explorer ex(shape, TopAbs_SHELL, TopAbs_SOLID); ex.More(); ex.Next())
      body_shapes.push_back(ex.Current());
    for (TopExp_Explorer ex(shape, TopAbs_FACE, TopAbs_SHELL); ex.More(); ex.Next())
      body_shapes.push_back(ex.Current());
    for (TopExp_Explorer ex(shape, TopAbs_WIRE, TopAbs_FACE); ex.More(); ex.Next()) body_shapes.push_back(ex.Current());
    for (TopExp_Explorer ex(shape, TopAbs_EDGE, TopAbs_WIRE); ex.More(); ex.Next()) body_shapes.push_back(ex.Current());
    if (body_shapes.empty()) return Failed(message, PK_ERROR_no_parts, "'" + path + "' holds no solid, sheet or wire");

    const store::Tag name_def = names.empty() ? 0 : bridge::NameAttDef(session);
    store::Builder builder(session);
    for (const TopoDS_Shape& sub : body_shapes) {
      bridge::FromShapeOptions o;
      bridge::ShapeMap map;
      store::Tag body = 0;
      const bridge::Status st = bridge::ShapeToBody(session, sub, o, body, &map);
      if (!st.ok()) {
        for (PK_PART_t p : made) store::DeletePart(session, p);
        return Failed(message, st.code, "'" + path + "': " + st.message);
      }
      made.push_back(body);
      if (!name_def) continue;
      // Names: a face merged from several named faces keeps the first name.
      for (TopExp_Explorer ex(sub, TopAbs_FACE); ex.More(); ex.Next()) {
        const int* n = name_of.Seek(ex.Current());
        const store::Tag face = n ? map.TagOf(ex.Current()) : 0;
        if (!face || !session.Get<store::Face>(face)) continue;
        bool named = false;
        for (store::Tag a : store::HeaderOf(*session.Find(face)).attribs)
          if (const store::Attrib* at = session.Get<store::Attrib>(a); at && at->attdef == name_def) named = true;
        if (named) continue;
        store::AttribField field;
        field.type = store::FieldType::String;
        field.chars = names[*n];
        builder.Attribute(face, name_def, {field});
      }
    }
  } catch (const Standard_Failure& f) {
    for (PK_PART_t p : made) store::DeletePart(session, p);
    return Failed(message, PK_ERROR_bad_file_format, "'" + path + "' cannot be read: " + f.GetMessageString());
  } catch (const std::exception& e) {
    for (PK_PART_t p : made) store::DeletePart(session, p);
    return Failed(message, PK_ERROR_internal_error, "'" + path + "' cannot be read: " + e.what());
  }
  parts.insert(parts.end(), made.begin(), made.end());
  message.clear();
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t SendStep(const std::vector<PK_PART_t>& bodies, const std::string& path, std::string& message,
                         const StepSendOptions& options) {
  store::Session& session = store::TheSession();
  if (!session.started()) return Failed(message, PK_ERROR_not_started, "no session is running");
  if (bodies.empty()) return Failed(message, PK_ERROR_bad_value, "no bodies to write");
  try {
    std::vector<TopoDS_Shape> shapes;
    for (PK_PART_t b : bodies) {
      if (!session.Get<store::Body>(b)) return Failed(message, PK_ERROR_wrong_entity, "a part to write is not a body");
      bridge::ShapeMap map;
      const bridge::Status st = bridge::BodyToShape(session, b, map);
      if (!st.ok()) return Failed(message, st.code, st.message);
      shapes.push_back(map.shape);
    }
    TopoDS_Shape all = shapes.front();
    if (shapes.size() > 1) {
      TopoDS_Compound c;
      BRep_Builder bb;
      bb.MakeCompound(c);
      for (const TopoDS_Shape& sh : shapes) bb.Add(c, sh);
      all = c;
    }
    QuietMessages quiet;
    STEPControl_Writer writer;
    const int assembly = Interface_Static::IVal("write.step.assembly");
    Interface_Static::SetIVal("write.step.assembly", options.assembly && shapes.size() > 1 ? 1 : 0);
    writer.Model()->SetLocalLengthUnit(options.metres ? 1000.0 : 1.0);
    const IFSelect_ReturnStatus transferred = writer.Transfer(all, STEPControl_AsIs);
    Interface_Static::SetIVal("write.step.assembly", assembly);
    if (transferred != IFSelect_RetDone)
      return Failed(message, PK_ERROR_bad_geometry, "the bodies cannot be written as STEP");
    if (writer.Write(path.c_str()) != IFSelect_RetDone)
      return Failed(message, PK_ERROR_file_write_failed, "cannot write '" + path + "'");
  } catch (const Standard_Failure& f) {
    return Failed(message, PK_ERROR_file_write_failed, std::string("STEP output failed: ") + f.GetMessageString());
  }
  message.clear();
  return PK_ERROR_no_errors;
}

}  // namespace kivu::pk::xt
