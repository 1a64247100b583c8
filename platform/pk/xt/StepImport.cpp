#include "pk/xt/StepImport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BRepLib.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Interface_Check.hxx>
#include <Interface_CheckIterator.hxx>
#include <Interface_CheckTool.hxx>
#include <Interface_HGraph.hxx>
#include <Interface_InterfaceModel.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Standard_Failure.hxx>
#include <Message_ProgressScope.hxx>
#include <STEPControl_Reader.hxx>
#include <STEPControl_Writer.hxx>
#include <StepData_StepModel.hxx>
#include <StepGeom_CartesianPoint.hxx>
#include <StepGeom_Circle.hxx>
#include <StepGeom_ConicalSurface.hxx>
#include <StepGeom_CylindricalSurface.hxx>
#include <StepGeom_Ellipse.hxx>
#include <StepGeom_SphericalSurface.hxx>
#include <StepGeom_ToroidalSurface.hxx>
#include <StepGeom_Vector.hxx>
#include <StepShape_Face.hxx>
#include <StepShape_ShapeDimensionRepresentation.hxx>
#include <StepShape_ShapeRepresentation.hxx>
#include <StepShape_ShapeRepresentationWithParameters.hxx>
#include <Interface_EntityIterator.hxx>
#include <Interface_Graph.hxx>
#include <TCollection_AsciiString.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TColStd_SequenceOfAsciiString.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shape.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <Transfer_TransientProcess.hxx>
#include <TransferBRep.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>
#include <XSAlgo.hxx>
#include <XSAlgo_AlgoContainer.hxx>

#include "pk/bridge/Bridge.h"
#include "pk/api/pk_deadline.h"
#include "pk/ops/Budget.h"
#include "pk/ops/GuardedCall.h"
#include "pk/store/Builder.h"
#include "pk/store/PartOps.h"
#include "pk/xt/FaultGuard.h"
#include "pk/xt/StepBounds.h"
#include "pk/xt/StepDirect.h"
#include "pk/xt/StepHealing.h"

namespace kivu::pk::xt {

namespace {

// The deepest nesting of lists a STEP file may have.
constexpr int kMaxStepNesting = 256;
// The longest list OCCT's reader is given in a file the parser here refused: OCCT's reader takes
// time that grows with the square of a list's length (2 s for 20,000 members).
constexpr std::size_t kLongestListForOcct = 20'000;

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

// OCCT's messages as one line: line breaks become spaces, surrounding blanks go.
std::string OneLine(const char* text) {
  std::string line = text ? text : "";
  for (char& c : line)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  const size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

// ---- Nesting ----------------------------------------------------------------------------------------
//
// OCCT's reader descends into nested lists recursively, one stack frame set per level: a file nesting
// lists some tens of thousands deep overflows the stack of the thread that reads it (about 5,000
// levels already on a 1 MB thread stack). Files that CAD systems write nest a few levels (a B-surface's
// control points are a list of lists inside a complex entity). Deeper files are refused before the read.

//
// An instance id defined twice sends OCCT's reader into a second pass over the file's records that
// reads array entries it never wrote for damaged files; with what an earlier read left in memory, that
// pass can loop without end (the same file reads at once in a fresh process). Such a file is refused
// by OCCT's load check in any case, so it is refused before the read. Two ids are the same to OCCT's
// reader when they are the same as its 32-bit integers (#4294967308 is #12 there), and #0 is an id
// like any other. Ids repeated across the scopes of a file (&SCOPE) send the reader into that pass
// too, and a stray "&SCOPE" in a damaged file reads as one, so a file with scopes is held to the same
// rule (no part file has any).

struct TextScan {
  long nested_past = 0;  // the line where the first list past the limit opens, 0 when none does
  long bytes = 0;        // the length of the text
  bool binary = false;   // a zero byte, which no STEP text holds
  std::uint64_t twice = 0;  // an instance id defined a second time (#0 among them)
  std::int32_t twice_read_as = 0;  // that id as OCCT's reader takes it
  long twice_line = 0;      // the line of that second definition, 0 when no id is defined twice
  std::size_t longest = 0;  // the members of the longest list
};

namespace {

// Where instances are defined, by id and offset: "#12=" or "#12 =" wherever OCCT's reader takes it for
// a definition (outside strings and comments; a damaged file may have one inside a list).
struct Definition {
  std::uint64_t id;
  std::int32_t read_as;  // the id as OCCT's reader takes it (see ReadAs)
  std::size_t at;
};

// An id as OCCT's reader takes it: converted to a long, saturating, and then cut to 32 bits.
std::int32_t ReadAs(std::uint64_t id) {
  constexpr std::uint64_t kLongMax = 0x7fffffffffffffffULL;
  return id > kLongMax ? -1 : static_cast<std::int32_t>(static_cast<std::uint32_t>(id));
}

// The digits of an instance id at `p` (after its '#'), and whether an '=' follows them; ids past
// 19 digits are not definitions (no file has as many instances).
bool DefinitionAt(const char* p, const char* end, std::uint64_t& id, const char*& after) {
  id = 0;
  int digits = 0;
  while (p < end && *p >= '0' && *p <= '9') {
    if (++digits > 19) return false;
    id = id * 10 + static_cast<std::uint64_t>(*p - '0');
    ++p;
  }
  after = p;
  if (digits == 0) return false;
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  return p < end && *p == '=';
}

// The quote that closes a string whose text starts at `p`, as OCCT's reader finds it: the first quote
// followed, past blanks, double quotes and line ends, by ',' or ')' (a quote inside, written '', is
// followed by the other one); null when the text ends first. In a sound file every string ends so.
const char* StringClose(const char* p, const char* end) {
  for (;;) {
    const void* quote = std::memchr(p, '\'', static_cast<std::size_t>(end - p));
    if (!quote) return nullptr;
    const char* q = static_cast<const char*>(quote);
    const char* next = q + 1;
    while (next < end && (*next == ' ' || *next == '"' || *next == '\n' || *next == '\r')) ++next;
    if (next < end && (*next == ',' || *next == ')')) return q;
    p = q + 1;
  }
}

}  // namespace

// One pass over the file's text, stopping at the first list past the limit, and gathering the instance
// definitions. Parentheses and definitions count outside strings ('...', with '' for a quote inside,
// closed as OCCT's reader closes them) and comments (/* ... */). The text between the characters that
// matter is skipped in bulk, and lines are counted only for the answer.
TextScan ScanText(std::string_view text, int limit) {
  TextScan scan;
  scan.bytes = static_cast<long>(text.size());
  scan.binary = text.find('\0') != std::string_view::npos;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  int depth = 0;
  std::vector<Definition> definitions;
  // The commas of each open list (a list of n members holds n - 1).
  std::vector<std::size_t> commas(static_cast<std::size_t>(limit) + 2, 0);
  std::size_t most = 0;
  for (const char* p = begin; p < end; ++p) {
    switch (*p) {
      case ',':
        ++commas[static_cast<std::size_t>(depth)];
        break;
      case '#': {
        std::uint64_t id = 0;
        const char* after = p + 1;
        if (DefinitionAt(p + 1, end, id, after))
          definitions.push_back({id, ReadAs(id), static_cast<std::size_t>(p - begin)});
        p = after - 1;
        break;
      }
      case '(':
        if (++depth > limit) {
          scan.nested_past = 1 + static_cast<long>(std::count(begin, p, '\n'));
          return scan;
        }
        commas[static_cast<std::size_t>(depth)] = 0;
        break;
      case ')':
        most = std::max(most, commas[static_cast<std::size_t>(depth)]);
        if (depth > 0) --depth;
        break;
      case '\'': {
        // A string the text ends in ends the scan.
        const char* close = StringClose(p + 1, end);
        p = close ? close : end - 1;
        break;
      }
      case '/':
        if (p + 1 < end && p[1] == '*') {
          // A comment ends at the first "*/" after its opening "/*"; one the text ends in ends the scan.
          const std::size_t close = text.find("*/", static_cast<std::size_t>(p - begin) + 2);
          p = close == std::string_view::npos ? end - 1 : begin + close + 1;
        }
        break;
      default:
        break;
    }
  }
  scan.longest = most + 1;
  // The first id defined twice, by the place of its second definition.
  std::sort(definitions.begin(), definitions.end(), [](const Definition& a, const Definition& b) {
    return a.read_as != b.read_as ? a.read_as < b.read_as : a.at < b.at;
  });
  std::size_t second = text.size();
  for (std::size_t i = 1; i < definitions.size(); ++i)
    if (definitions[i].read_as == definitions[i - 1].read_as && definitions[i].at < second) {
      second = definitions[i].at;
      scan.twice = definitions[i].id;
      scan.twice_read_as = definitions[i].read_as;
    }
  if (second < text.size()) scan.twice_line = 1 + static_cast<long>(std::count(begin, begin + second, '\n'));
  return scan;
}

// The whole file in `text`, read once for the scan and the parse. False when the file cannot be
// opened; a file that opens but does not read (a folder) reads as what came before the failure.
bool ReadWholeFile(const std::string& path, std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool sized = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
  // One byte past the size, so that a file of the size it had reads to its end in one pass.
  text.resize(sized ? static_cast<std::size_t>(st.st_size) + 1 : std::size_t{1} << 16);
  std::size_t used = 0;
  for (;;) {
    if (used == text.size()) text.resize(2 * text.size());
    const ssize_t n = ::read(fd, text.data() + used, text.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    used += static_cast<std::size_t>(n);
  }
  ::close(fd);
  text.resize(used);
  return true;
}

// ---- The load check ---------------------------------------------------------------------------------
//
// What OCCT found wrong while it read the file: the model's global check (syntax errors, references
// to entities the file does not hold, identifiers defined twice) and the checks of the entities whose
// parameters did not read. A damaged entity of the shape is left half filled (null references where
// its points, curves or bounds should be) and OCCT's transfer follows those into a crash, so a file
// with such a fault is refused before the transfer. Faults of other entities are warnings: files
// written by CAD systems carry them in tolerances, presentation, PMI, styling, units and product data
// that OCCT reads past, and their shapes transfer soundly.

bool IsShapeEntity(const Handle(Standard_Transient)& entity) {
  if (entity.IsNull()) return false;
  const char* name = entity->DynamicType()->Name();
  return std::strncmp(name, "StepGeom_", 9) == 0 || std::strncmp(name, "StepShape_", 10) == 0;
}

// The representations whose items the transfer makes the shape of: shape representations, but for
// those of dimensions and parameters (PMI).
bool IsShapeRepresentation(const Handle(Standard_Transient)& entity) {
  return entity->IsKind(STANDARD_TYPE(StepShape_ShapeRepresentation)) &&
         !entity->IsKind(STANDARD_TYPE(StepShape_ShapeDimensionRepresentation)) &&
         !entity->IsKind(STANDARD_TYPE(StepShape_ShapeRepresentationWithParameters));
}

// Which entities (by number) the shape is made of: everything the shape representations lead to,
// down their references. Presentation, PMI and styling refer to the shape, never the other way.
std::vector<bool> ShapeEntities(const Handle(Interface_InterfaceModel)& model, const Interface_Graph& graph) {
  const int n = model->NbEntities();
  std::vector<bool> reached(static_cast<std::size_t>(n) + 1, false);
  std::vector<int> stack;
  for (int i = 1; i <= n; ++i)
    if (const Handle(Standard_Transient)& e = model->Value(i); !e.IsNull() && IsShapeRepresentation(e)) {
      reached[static_cast<std::size_t>(i)] = true;
      stack.push_back(i);
    }
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    for (Interface_EntityIterator it = graph.Shareds(model->Value(i)); it.More(); it.Next()) {
      const int j = model->Number(it.Value());
      if (j < 1 || j > n || reached[static_cast<std::size_t>(j)]) continue;
      reached[static_cast<std::size_t>(j)] = true;
      stack.push_back(j);
    }
  }
  return reached;
}

// The faults of OCCT's load check: the first that refuses the file, with the count of such faults
// (empty when there is none), and, one line each, those that do not (`warnings`, when given).
std::string LoadFault(STEPControl_Reader& reader, std::vector<std::string>* warnings = nullptr) {
  const Handle(Interface_InterfaceModel) model = reader.Model();
  if (model.IsNull()) return "the file holds no data section";
  std::string first;
  int count = 0;
  const Handle(Interface_Check) global = model->GlobalCheck();
  if (!global.IsNull())
    for (int i = 1; i <= global->NbFails(); ++i)
      if (++count == 1) first = OneLine(global->CFail(i));
  // The entities' checks as the work session lists them, over the graph it already holds (its own
  // listing copies the whole graph first).
  Interface_CheckIterator checks;
  Handle(Interface_HGraph) graph;
  if (model->NbEntities() > 0)
    if (graph = reader.WS()->HGraph(); !graph.IsNull()) checks = Interface_CheckTool(graph).AnalyseCheckList();
  std::vector<bool> shape;
  for (checks.Start(); checks.More(); checks.Next()) {
    const Handle(Interface_Check)& check = checks.Value();
    const int number = checks.Number();
    if (check.IsNull() || !check->HasFailed() || number < 1 || number > model->NbEntities()) continue;
    const Handle(Standard_Transient) entity = model->Value(number);
    if (shape.empty() && !graph.IsNull()) shape = ShapeEntities(model, graph->Graph());
    const bool ofShape = IsShapeEntity(entity) && (shape.empty() || shape[static_cast<std::size_t>(number)]);
    const Handle(TCollection_HAsciiString) label = model->StringLabel(entity);
    for (int i = 1; i <= check->NbFails(); ++i) {
      const std::string line =
          "entity " + std::string(label.IsNull() ? "?" : label->ToCString()) + ": " + OneLine(check->CFail(i));
      if (!ofShape) {
        if (warnings) warnings->push_back(line);
        continue;
      }
      if (++count == 1) first = line;
    }
  }
  if (count == 0) return {};
  if (first.empty()) first = "a fault without a message";
  return count == 1 ? first : first + " (" + std::to_string(count) + " faults in all)";
}

// ---- Sizes -----------------------------------------------------------------------------------------
//
// Points, radii and vector lengths far outside the kernel's size box (500 m about the origin) come
// only from damaged numbers; OCCT's healing of such a shape projects every edge with precision gone
// and runs for minutes on one face. The file's largest length unit turns its numbers into metres; a
// length beyond ten size boxes, or one that is not a number (an overflowing exponent reads as
// infinite), refuses the file before the transfer.

constexpr double kSizeBoxMetres = 500.0;
constexpr double kFarMetres = 10.0 * kSizeBoxMetres;

// Metres in the largest length unit the file names. A unit this layer does not know counts as a
// micrometre and a file without a length unit as millimetres (OCCT's default), so that the limit
// errs on the side of reading.
double LargestLengthUnitMetres(STEPControl_Reader& reader) {
  TColStd_SequenceOfAsciiString lengths, angles, solid_angles;
  reader.FileUnits(lengths, angles, solid_angles);
  struct Unit {
    const char* name;
    double metres;
  };
  static const Unit kUnits[] = {{"metre", 1.0},          {"meter", 1.0},         {"millimetre", 1e-3},
                                {"millimeter", 1e-3},    {"centimetre", 1e-2},   {"centimeter", 1e-2},
                                {"decimetre", 1e-1},     {"decimeter", 1e-1},    {"micrometre", 1e-6},
                                {"micrometer", 1e-6},    {"micron", 1e-6},       {"inch", 0.0254},
                                {"foot", 0.3048},        {"feet", 0.3048},       {"yard", 0.9144},
                                {"mil", 0.0000254},      {"kilometre", 1e3},     {"kilometer", 1e3},
                                {"mile", 1609.344}};
  double largest = 0;
  for (int i = 1; i <= lengths.Length(); ++i) {
    TCollection_AsciiString name = lengths.Value(i);
    name.LowerCase();
    double metres = 1e-6;
    for (const Unit& u : kUnits)
      if (name.IsEqual(u.name)) metres = u.metres;
    largest = std::max(largest, metres);
  }
  return largest > 0 ? largest : 1e-3;
}

// The kinds of entity whose lengths FarGeometry reads.
enum class LengthKind { None, Point, Circle, Ellipse, Cylinder, Cone, Sphere, Torus, Vector };

// The kind of an entity of type `type` (subtypes count as their base).
LengthKind LengthKindOf(const Handle(Standard_Type)& type) {
  if (type->SubType(STANDARD_TYPE(StepGeom_CartesianPoint))) return LengthKind::Point;
  if (type->SubType(STANDARD_TYPE(StepGeom_Circle))) return LengthKind::Circle;
  if (type->SubType(STANDARD_TYPE(StepGeom_Ellipse))) return LengthKind::Ellipse;
  if (type->SubType(STANDARD_TYPE(StepGeom_CylindricalSurface))) return LengthKind::Cylinder;
  if (type->SubType(STANDARD_TYPE(StepGeom_ConicalSurface))) return LengthKind::Cone;
  if (type->SubType(STANDARD_TYPE(StepGeom_SphericalSurface))) return LengthKind::Sphere;
  if (type->SubType(STANDARD_TYPE(StepGeom_ToroidalSurface))) return LengthKind::Torus;
  if (type->SubType(STANDARD_TYPE(StepGeom_Vector))) return LengthKind::Vector;
  return LengthKind::None;
}

// The first point, radius or vector length beyond the limit; empty when there is none. A file holds
// few types of entity: each type's kind is found once.
std::string FarGeometry(STEPControl_Reader& reader) {
  const Handle(Interface_InterfaceModel) model = reader.Model();
  if (model.IsNull()) return {};
  const double unit = LargestLengthUnitMetres(reader);
  const double limit = kFarMetres / unit;
  std::unordered_map<const Standard_Type*, LengthKind> kinds;
  std::vector<double> values;
  for (int i = 1; i <= model->NbEntities(); ++i) {
    const Handle(Standard_Transient)& entity = model->Value(i);
    if (entity.IsNull()) continue;
    const Handle(Standard_Type)& type = entity->DynamicType();
    auto [kind, fresh] = kinds.try_emplace(type.get(), LengthKind::None);
    if (fresh) kind->second = LengthKindOf(type);
    Standard_Transient* e = entity.get();
    values.clear();
    switch (kind->second) {
      case LengthKind::None:
        continue;
      case LengthKind::Point: {
        const auto* p = static_cast<StepGeom_CartesianPoint*>(e);
        for (int k = 1; k <= p->NbCoordinates(); ++k) values.push_back(p->CoordinatesValue(k));
        break;
      }
      case LengthKind::Circle:
        values.push_back(static_cast<StepGeom_Circle*>(e)->Radius());
        break;
      case LengthKind::Ellipse:
        values = {static_cast<StepGeom_Ellipse*>(e)->SemiAxis1(), static_cast<StepGeom_Ellipse*>(e)->SemiAxis2()};
        break;
      case LengthKind::Cylinder:
        values.push_back(static_cast<StepGeom_CylindricalSurface*>(e)->Radius());
        break;
      case LengthKind::Cone:
        values.push_back(static_cast<StepGeom_ConicalSurface*>(e)->Radius());
        break;
      case LengthKind::Sphere:
        values.push_back(static_cast<StepGeom_SphericalSurface*>(e)->Radius());
        break;
      case LengthKind::Torus:
        values = {static_cast<StepGeom_ToroidalSurface*>(e)->MajorRadius(),
                  static_cast<StepGeom_ToroidalSurface*>(e)->MinorRadius()};
        break;
      case LengthKind::Vector:
        values.push_back(static_cast<StepGeom_Vector*>(e)->Magnitude());  // a line's parameter scale, a length
        break;
    }
    for (double v : values)
      if (!(std::fabs(v) <= limit)) {
        const Handle(TCollection_HAsciiString) label = model->StringLabel(entity);
        char text[64];
        std::snprintf(text, sizeof text, "%g", v);
        return "entity " + std::string(label.IsNull() ? "?" : label->ToCString()) + " has a length of " + text +
               ", far outside the size box";
      }
  }
  return {};
}

// Walks the transferred shape the way the conversion into the store will (every face's surface, its
// wires in walking order, each edge's curve and p-curve on the face), so that a fault OCCT meets on
// damaged geometry it let through happens here, under the guard, and not in the conversion. Edges
// without a 3D curve get it built, as the conversion would. Stops when the budget is spent.
// With `kept`, the healings' plane p-curves are still on the shape: an edge answers its kept p-curve
// where the conversion (after they are dropped) will project the edge's curve onto the plane. A kept
// p-curve that is that projection was made under the guard from the same curve and plane; any other
// is projected here again. An edge without a 3D curve loses its kept p-curves before the curve is
// built, so that the curve is built from the p-curves the conversion will find.
void WalkLikeTheConversion(const TopoDS_Shape& shape, ops::OperationBudget& budget,
                           const KeptPlanePCurves* kept = nullptr) {
  for (TopExp_Explorer fx(shape, TopAbs_FACE); fx.More() && !budget.Expired(); fx.Next()) {
    const TopoDS_Face& face = TopoDS::Face(fx.Current());
    TopLoc_Location where;
    const Handle(Geom_Surface)& surface = BRep_Tool::Surface(face, where);
    for (TopoDS_Iterator it(face); it.More(); it.Next()) {
      if (it.Value().ShapeType() != TopAbs_WIRE) continue;
      for (BRepTools_WireExplorer wx(TopoDS::Wire(it.Value()), face); wx.More(); wx.Next()) {
      }
    }
    for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
      const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
      double a = 0, b = 0;
      TopLoc_Location at;
      if (BRep_Tool::Curve(edge, at, a, b).IsNull() && !BRep_Tool::Degenerated(edge)) {
        if (kept) kept->DropFrom(edge);
        BRepLib::BuildCurve3d(edge);
      }
      const Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(edge, face, a, b);
      if (kept && !pcurve.IsNull() && kept->IsKept(pcurve) && !kept->IsProjectionNow(pcurve, edge, face)) {
        TopoDS_Edge along = edge;
        if (face.Orientation() == TopAbs_REVERSED) along.Reverse();
        BRep_Tool::CurveOnPlane(along, surface, where, a, b);
      }
      BRep_Tool::IsClosed(edge, face);
    }
  }
}

// Readers whose work a fault broke off: their data are in an unknown state and destroying them could
// fault again, outside any guard; they are kept, unused, for the life of the process.
void Abandon(std::unique_ptr<STEPControl_Reader> reader) {
  static std::mutex mutex;
  static std::vector<std::unique_ptr<STEPControl_Reader>>* kept = new std::vector<std::unique_ptr<STEPControl_Reader>>;
  std::lock_guard<std::mutex> lock(mutex);
  kept->push_back(std::move(reader));
}

// The store bodies of a transferred shape: one body per solid, per shell or face outside solids, per
// wire or edge outside faces, with the names of the faces in `name_of`. The bodies made are in `made`
// (deleted by the caller on failure).
PK_ERROR_code_t BodiesFromShape(store::Session& session, const std::string& path, const TopoDS_Shape& shape,
                                const std::vector<std::string>& names, const TopTools_DataMapOfShapeInteger& name_of,
                                std::vector<PK_PART_t>& made, std::string& message) {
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
  return PK_ERROR_no_errors;
}

// KIVU_STEP_DIRECT=0 reads every file through OCCT's road, for comparisons.
bool DirectRoadOff() {
  const char* d = std::getenv("KIVU_STEP_DIRECT");
  return d && std::string(d) == "0";
}


// Shapes the direct road made before a fault inside OCCT broke it off: their data are in an unknown
// state and destroying them could fault again, outside any guard; they are kept for the life of the
// process.
void AbandonShape(StepDirectShape&& shape) {
  static std::mutex mutex;
  static std::vector<StepDirectShape>* kept = new std::vector<StepDirectShape>;
  std::lock_guard<std::mutex> lock(mutex);
  kept->push_back(std::move(shape));
}

// The file read by the direct road (from its parsed graph, `model`) into bodies of `session`; no answer when the
// road does not handle the file (OCCT's road then reads it as if the direct one had not been tried).
std::optional<PK_ERROR_code_t> ReceiveDirect(store::Session& session, const std::string& path,
                                             const step::StepModel& model, const StepReceiveOptions& options,
                                             std::vector<PK_PART_t>& parts, std::string& message) {
  std::string why;
  QuietMessages quiet;
  // The healing's parameters (precisions, the same-parameter mode). The reader's own parameters and
  // its STEP protocol, whose set-up is a sixth of a small part's read, wait for the full healing
  // (see StepHealing.cpp), the only part of this road that reads them.
  XSAlgo::Init();
  ops::OperationBudget budget("STEP transfer");
  StepDirectShape direct;
  bool handled = false;
  std::string fault;
  // The plane p-curves the healings store stay on the shape through the walk below, which then asks
  // for them instead of projecting each edge again; they are dropped before the conversion. The
  // direct road's healings share no edges (each solid has its own), so that keeping one healing's
  // p-curves leaves what the next heals as it was.
  KeptPlanePCurves kept;
  // Each solid is processed as OCCT's transfer processes it (with the plane p-curves stored, and
  // not at all under KIVU_STEP_HEALING=0), within the transfer's budget.
  Message_ProgressScope scope(budget.Range(), "STEP transfer", 1, true);
  const StepShapeProcessing processing = [&](const TopoDS_Shape& shape, double precision, double maxTolerance,
                                             Handle(Standard_Transient)& info,
                                             const std::vector<TopoDS_Shape>& recordFaces) {
    const HealingRecord record(recordFaces);
    return XSAlgo::AlgoContainer()->ProcessShape(shape, precision, maxTolerance, "read.step.resource.name",
                                                 "read.step.sequence", info, scope.Next());
  };
  const Handle(XSAlgo_AlgoContainer) healing = StorePlanePCurvesWhileHealing(StepHealingRoad::light, &kept);
  try {
    const bool ran = RunWithFaultGuard(
        [&] {
          handled = StepShapeFromModel(model, options.metres ? 1.0 : 0.001, budget, direct, why, &processing,
                                       Interface_Static::RVal("read.maxprecision.val"));
          if (handled && !budget.Fired()) WalkLikeTheConversion(direct.shape, budget, &kept);
          DropKeptPCurves(kept);
        },
        fault);
    RestoreHealing(healing);
    if (!ran) {
      AbandonShape(std::move(direct));
      return std::nullopt;
    }
  } catch (const Standard_Failure&) {
    RestoreHealing(healing);
    return std::nullopt;
  } catch (const std::exception&) {
    RestoreHealing(healing);
    return std::nullopt;
  }
  if (budget.Fired())
    return Failed(message, PK_ERROR_operation_failed,
                  "'" + path + "': the transfer stopped at its time limit (operation budget)");
  if (!handled) return std::nullopt;

  std::vector<std::string> names;
  TopTools_DataMapOfShapeInteger name_of;
  for (const auto& [face, name] : direct.names) {
    names.push_back(name);
    name_of.Bind(face, static_cast<int>(names.size()) - 1);
  }
  std::vector<PK_PART_t> made;
  PK_ERROR_code_t code = PK_ERROR_no_errors;
  if (!ops::GuardedCallMayCommit()) return Failed(message, PK_ERROR_operation_failed, "'" + path + "': the read was given up");
  try {
    code = BodiesFromShape(session, path, direct.shape, names, name_of, made, message);
  } catch (const Standard_Failure& f) {
    code = Failed(message, PK_ERROR_bad_file_format, "'" + path + "' cannot be read: " + f.GetMessageString());
  } catch (const std::exception& e) {
    code = Failed(message, PK_ERROR_internal_error, "'" + path + "' cannot be read: " + e.what());
  }
  if (code != PK_ERROR_no_errors) {
    for (PK_PART_t p : made) store::DeletePart(session, p);
    return code;
  }
  parts.insert(parts.end(), made.begin(), made.end());
  message.clear();
  return PK_ERROR_no_errors;
}

// The length of the valid UTF-8 sequence at `p` (2 to 4 bytes) that is not a C1 control
// (U+0080..U+009F, which terminals take as controls too), or 0.
std::size_t Utf8Run(const unsigned char* p, const unsigned char* end) {
  const unsigned char c = *p;
  const std::size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
  if (n == 0 || static_cast<std::size_t>(end - p) < n) return 0;
  for (std::size_t i = 1; i < n; ++i)
    if ((p[i] & 0xC0) != 0x80) return 0;
  if (c == 0xC2 && p[1] < 0xA0) return 0;  // C1 controls
  if ((c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] > 0x9F) || (c == 0xF0 && p[1] < 0x90) ||
      (c == 0xF4 && p[1] > 0x8F))
    return 0;  // overlong forms, surrogates, past U+10FFFF
  return n;
}

}  // namespace

// `text` as printable text: control bytes and bytes that are not UTF-8 become \xNN (line breaks
// between the lines of a message stay), and each line is cut after kLongestLine bytes.
std::string PrintableMessage(const std::string& text) {
  constexpr std::size_t kLongestLine = 400;
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  std::size_t line = 0;
  bool cut = false;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    if (*p == '\n') {
      out += '\n';
      line = 0;
      cut = false;
      ++p;
      continue;
    }
    std::size_t n = 1;
    std::string piece;
    if (*p >= 0x20 && *p < 0x7F) {
      piece.assign(1, static_cast<char>(*p));
    } else if (const std::size_t run = *p >= 0x80 ? Utf8Run(p, end) : 0; run) {
      piece.assign(reinterpret_cast<const char*>(p), run);
      n = run;
    } else {
      piece = std::string("\\x") + kHex[*p >> 4] + kHex[*p & 15];
    }
    p += n;
    if (cut) continue;
    if (line + piece.size() > kLongestLine) {
      out += "...";
      cut = true;
      continue;
    }
    out += piece;
    line += piece.size();
  }
  return out;
}

namespace {

// The warnings of a read that succeeded, one line each, at most kShownWarnings of them.
std::string Warnings(const std::string& path, const std::vector<std::string>& warnings) {
  constexpr std::size_t kShownWarnings = 20;
  std::string text;
  for (std::size_t i = 0; i < warnings.size() && i < kShownWarnings; ++i)
    text += (i ? "\n'" : "'") + path + "': warning: " + warnings[i] + " (outside the shape, read past)";
  if (warnings.size() > kShownWarnings)
    text += "\n'" + path + "': " + std::to_string(warnings.size() - kShownWarnings) + " more warnings";
  return text;
}

// The read itself, on the guarded call's thread (see ReceiveStep).
PK_ERROR_code_t ReadStep(const std::string& path, std::vector<PK_PART_t>& parts, std::string& message,
                         const StepReceiveOptions& options) {
  store::Session& session = store::TheSession();
  if (!session.started()) return Failed(message, PK_ERROR_not_started, "no session is running");
  {
    std::string text;
    if (!ReadWholeFile(path, text)) return Failed(message, PK_ERROR_file_open_failed, "cannot open '" + path + "'");
    const TextScan scan = ScanText(text, kMaxStepNesting);
    if (scan.nested_past)
      return Failed(message, PK_ERROR_file_too_large,
                    "'" + path + "' nests lists more than " + std::to_string(kMaxStepNesting) + " deep (line " +
                        std::to_string(scan.nested_past) + ")");
    if (scan.bytes == 0) return Failed(message, PK_ERROR_bad_file_format, "'" + path + "' is empty");
    if (scan.binary)
      return Failed(message, PK_ERROR_bad_file_format, "'" + path + "' is not a STEP file: it holds binary data");
    if (scan.twice_line)
      return Failed(message, PK_ERROR_bad_file_format,
                    "'" + path + "' is damaged: instance #" + std::to_string(scan.twice) + " is defined twice (" +
                        (scan.twice_read_as >= 0 && scan.twice == static_cast<std::uint64_t>(scan.twice_read_as)
                             ? std::string()
                             : "as #" + std::to_string(scan.twice_read_as) + ", ") +
                        "line " + std::to_string(scan.twice_line) + ")");
    // The file's graph, parsed in linear time, is held to the bounds before either road reads it.
    const StepReadLimits limits = StepLimits();
    step::StepModel model;
    std::string why;
    if (model.Parse(text, why, kMaxStepNesting)) {
      const std::size_t bytes = text.size();
      std::string().swap(text);  // the model keeps copies of the texts it shows
      if (const step::BrokenBound broken = step::FindBrokenBound(model, bytes, limits); broken.code)
        return Failed(message, broken.code, "'" + path + "': " + broken.why);
      if (!DirectRoadOff())
        if (const std::optional<PK_ERROR_code_t> direct = ReceiveDirect(session, path, model, options, parts, message))
          return *direct;
    } else if (scan.longest > kLongestListForOcct) {
      // OCCT's reader takes time that grows with the square of a list's length; a file that is not
      // well-formed and holds such lists is refused as it is.
      return Failed(message, PK_ERROR_bad_file_format, "'" + path + "' is not a STEP file that can be read: " + why);
    }
  }
  std::vector<PK_PART_t> made;
  std::vector<std::string> warnings;
  auto owned = std::make_unique<STEPControl_Reader>();
  try {
    QuietMessages quiet;
    STEPControl_Reader& reader = *owned;
    IFSelect_ReturnStatus read = IFSelect_RetError;
    std::string fault;
    if (!RunWithFaultGuard([&] { read = reader.ReadFile(path.c_str()); }, fault)) {
      Abandon(std::move(owned));
      return Failed(message, PK_ERROR_bad_file_format, "'" + path + "' cannot be read: the reader broke off (" + fault + ")");
    }
    if (read != IFSelect_RetDone) {
      const std::string why = reader.Model().IsNull() ? std::string() : LoadFault(reader);
      return Failed(message, PK_ERROR_bad_file_format,
                    "'" + path + "' is not a STEP file that can be read" + (why.empty() ? "" : ": " + why));
    }
    if (const std::string damage = LoadFault(reader, &warnings); !damage.empty())
      return Failed(message, PK_ERROR_bad_file_format, "'" + path + "' is damaged: " + damage);
    if (const std::string far = FarGeometry(reader); !far.empty())
      return Failed(message, PK_ERROR_bad_geometry, "'" + path + "': " + far);
    if (options.metres) reader.SetSystemLengthUnit(1000.0);
    int roots = 0;
    TopoDS_Shape shape;
    ops::OperationBudget budget("STEP transfer");
    // The healing runs with the plane p-curves stored; the default comes back on every way out,
    // a fault that broke the transfer off included.
    const Handle(XSAlgo_AlgoContainer) healing = StorePlanePCurvesWhileHealing();
    bool ran = false;
    try {
      ran = RunWithFaultGuard(
          [&] {
            roots = reader.NbRootsForTransfer();
            if (roots == 0) return;
            reader.TransferRoots(budget.Range());
            if (!budget.Fired() && reader.NbShapes() > 0) shape = reader.OneShape();
            if (!shape.IsNull()) WalkLikeTheConversion(shape, budget);
          },
          fault);
    } catch (...) {
      RestoreHealing(healing);
      throw;
    }
    RestoreHealing(healing);
    if (!ran) {
      Abandon(std::move(owned));
      return Failed(message, PK_ERROR_bad_file_format, "'" + path + "' cannot be read: the transfer broke off (" + fault + ")");
    }
    if (budget.Fired())
      return Failed(message, PK_ERROR_operation_failed,
                    "'" + path + "': the transfer stopped at its time limit (operation budget)");
    if (roots == 0 || shape.IsNull()) return Failed(message, PK_ERROR_no_parts, "'" + path + "' holds no shape");

    // The name of every face that has one, by the face the transfer made of it.
    std::vector<std::string> names;
    TopTools_DataMapOfShapeInteger name_of;
    const Handle(XSControl_TransferReader)& tr = reader.WS()->TransferReader();
    const Handle(Interface_InterfaceModel) model = reader.WS()->Model();
    if (!tr.IsNull() && !model.IsNull()) {
      const Handle(Transfer_TransientProcess)& tp = tr->TransientProcess();
      for (int i = 1; i <= model->NbEntities(); ++i) {
        const Handle(Standard_Transient)& entity = model->Value(i);
        if (entity.IsNull() || !entity->IsKind(STANDARD_TYPE(StepShape_Face))) continue;
        const Handle(StepShape_Face) f(static_cast<StepShape_Face*>(entity.get()));
        if (f->Name().IsNull() || f->Name()->Length() == 0) continue;
        const TopoDS_Shape face = TransferBRep::ShapeResult(tp, f);
        if (face.IsNull() || face.ShapeType() != TopAbs_FACE) continue;
        names.push_back(f->Name()->ToCString());
        name_of.Bind(face, static_cast<int>(names.size()) - 1);
      }
    }

    if (!ops::GuardedCallMayCommit())
      return Failed(message, PK_ERROR_operation_failed, "'" + path + "': the read was given up");
    const PK_ERROR_code_t made_code = BodiesFromShape(session, path, shape, names, name_of, made, message);
    if (made_code != PK_ERROR_no_errors) {
      for (PK_PART_t p : made) store::DeletePart(session, p);
      return made_code;
    }
  } catch (const Standard_Failure& f) {
    for (PK_PART_t p : made) store::DeletePart(session, p);
    return Failed(message, PK_ERROR_bad_file_format, "'" + path + "' cannot be read: " + f.GetMessageString());
  } catch (const std::exception& e) {
    for (PK_PART_t p : made) store::DeletePart(session, p);
    return Failed(message, PK_ERROR_internal_error, "'" + path + "' cannot be read: " + e.what());
  }
  parts.insert(parts.end(), made.begin(), made.end());
  message = Warnings(path, warnings);
  return PK_ERROR_no_errors;
}

}  // namespace

// The whole read (the parse, the transfer and the healings) runs as a guarded call bounded by the
// run's deadline (pk/api/pk_deadline.h; a read outside a run has the deadline of a run on a body not
// known yet): a read that does not end by then is given up and the file refused. The read touches
// the store only at its end, after asking whether it was given up.
PK_ERROR_code_t ReceiveStep(const std::string& path, std::vector<PK_PART_t>& parts, std::string& message,
                            const StepReceiveOptions& options) {
  if (!store::TheSession().started()) return Failed(message, PK_ERROR_not_started, "no session is running");
  struct Read {
    PK_ERROR_code_t code = PK_ERROR_no_errors;
    std::vector<PK_PART_t> parts;
    std::string message;
  };
  auto read = std::make_shared<Read>();
  ops::OperationBudget bound("STEP read", ops::OperationBudget::Lasting{RunDeadlineSeconds(0)});
  const ops::GuardedEnd end = ops::RunGuarded(bound, "STEP read", [read, path, options](const Message_ProgressRange&) {
    read->code = ReadStep(path, read->parts, read->message, options);
  });
  if (end != ops::GuardedEnd::kFinished) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.4g", bound.Seconds());
    const PK_ERROR_code_t code =
        Failed(message, PK_ERROR_operation_failed,
               "'" + path + "' cannot be read: the read did not end within its time limit of " + seconds +
                   " s (the run's deadline)");
    message = PrintableMessage(message);
    return code;
  }
  parts.insert(parts.end(), read->parts.begin(), read->parts.end());
  message = PrintableMessage(read->message);
  return read->code;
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
