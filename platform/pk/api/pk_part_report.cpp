// Whole-file services (see pk_part_report.h). Everything here goes through the public PK_ functions,
// so the answers are what any caller of the interface would see.
#include "pk/api/pk_part_report.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string_view>

#include "pk/api/pk_attrib.h"
#include "pk/api/pk_geom.h"
#include "pk/api/pk_internal.h"
#include "pk/api/pk_ops.h"
#include "pk/api/pk_part.h"
#include "pk/api/pk_session.h"
#include "pk/api/pk_tokens.h"
#include "pk/api/pk_topol.h"
#include "pk/store/Store.h"
#include "pk/xt/StepImport.h"

namespace kivu::pk {
namespace {

// ---- Error messages -----------------------------------------------------------------------------
// While a whole-file service runs, the kernel's error handler is ours: it keeps the message of the
// first failure so that the status can say what went wrong. The caller's handler is put back after.
std::string g_first_message;
// Zero doubles as "nothing kept yet": KeepFirstError stores only while this is 0, so it has to be
// reset together with the message.
PK_ERROR_code_t g_first_code = 0;

// Handler registered by ErrorCapture. It hands back the code it was given (0 for a null record),
// whether or not it kept the message.
PK_ERROR_code_t KeepFirstError(PK_ERROR_sf_t* error) {
  // Later failures in the same capture are passed over, so the kept code and text both belong to
  // the first one.
  if (error && g_first_code == 0) {
    g_first_code = error->code;
    g_first_message = error->message ? error->message : "";
    // A message "bad token" from PK_PART_receive is kept as "PK_PART_receive: bad token"; without
    // a function name the message stands alone.
    if (error->function && *error->function) g_first_message = std::string(error->function) + ": " + g_first_message;
  }
  return error ? error->code : 0;
}

// Scope guard around the kernel's error callbacks. The kept message lives in globals that the
// constructor clears, so a capture made inside another one wipes what the outer one had kept; the
// services below therefore call EnsureSession before making their own.
class ErrorCapture {
 public:
  ErrorCapture() {
    // Must come before the registration below; otherwise saved_ would hold our own handler and the
    // destructor could not give the caller's back.
    PK_ERROR_ask_callbacks(&saved_);
    g_first_code = 0;
    g_first_message.clear();
    PK_ERROR_frustrum_t mine;
    mine.handler_fn = &KeepFirstError;
    PK_ERROR_register_callbacks(mine);
  }
  // Runs on every way out of a service, early error returns included, so the caller's handler
  // comes back without a call at each return.
  ~ErrorCapture() { PK_ERROR_register_callbacks(saved_); }
  // A copy would put the saved handler back when it died, while the first capture was still
  // counting on ours.
  ErrorCapture(const ErrorCapture&) = delete;
  ErrorCapture& operator=(const ErrorCapture&) = delete;

  // Joins the service's own sentence with the kept kernel message, as in "the part file could not
  // be read: PK_PART_receive: ...". With code 0 the message stays empty even if something was
  // captured, so the result can be returned directly on success too.
  PartFileStatus Status(PK_ERROR_code_t code, const std::string& what) const {
    PartFileStatus st;
    st.code = code;
    if (code != 0) st.message = g_first_message.empty() ? what : what + ": " + g_first_message;
    return st;
  }

 private:
  PK_ERROR_frustrum_t saved_{};
};

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes above 0x7F are where char is signed.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// ---- JSON ---------------------------------------------------------------------------------------
std::string Quote(std::string_view s) {
  // The surrounding quotes are part of the result, so callers paste it in directly as a key or a
  // value. Bytes of 0x80 and above are copied as they are, which leaves UTF-8 text intact.
  std::string out = "\"";
  for (char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        // Compared as unsigned: with a signed char, the bytes of a UTF-8 sequence would be
        // negative and be taken for control characters.
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
          out += buf;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// Gives the shortest text that reads back as the same double, independent of the locale. JSON has
// no infinity or NaN, so those become null.
std::string Number(double v) {
  if (!std::isfinite(v)) return "null";
  char buf[32];
  // std::to_chars writes no terminator, hence the string built from the pointer range. The
  // shortest form of a double needs at most 24 characters, so 32 are enough.
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

// Takes over an array handed out by the kernel: the values are copied and the array is released
// here, so the caller must not use or free it afterwards.
template <class T>
std::vector<T> Take(int n, T* array) {
  std::vector<T> v;
  if (array && n > 0) v.assign(array, array + n);
  PK_MEMORY_free(array);
  return v;
}

// Runs one of the "ask" functions that share this signature. A failing query gives an empty list,
// so callers cannot tell it from an entity that has none.
std::vector<PK_ENTITY_t> List(PK_ERROR_code_t (*fn)(PK_ENTITY_t, int*, PK_ENTITY_t**), PK_ENTITY_t of) {
  int n = 0;
  PK_ENTITY_t* a = nullptr;
  if (fn(of, &n, &a) != 0) return {};
  return Take(n, a);
}

// Like List, but passes null for the array, so there is nothing to release. A failing query counts
// as 0.
int Count(PK_ERROR_code_t (*fn)(PK_ENTITY_t, int*, PK_ENTITY_t**), PK_ENTITY_t of) {
  int n = 0;
  return fn(of, &n, nullptr) == 0 ? n : 0;
}

// Wire, acorn and minimum bodies share the name "wire", and a type not listed here is reported as
// "general".
const char* BodyTypeName(PK_BODY_type_t t) {
  switch (t) {
    case PK_BODY_type_solid_c: return "solid";
    case PK_BODY_type_sheet_c: return "sheet";
    case PK_BODY_type_wire_c:
    case PK_BODY_type_acorn_c:
    case PK_BODY_type_minimum_c: return "wire";
    case PK_BODY_type_general_c: return "general";
    case PK_BODY_type_empty_c: return "empty";
    default: return "general";
  }
}

// Each string returned here must also stand in kSurfaceKeys: CountObject prints the keys of that
// table and would silently drop a count stored under another one.
const char* SurfaceKey(PK_CLASS_t c) {
  switch (c) {
    case PK_CLASS_plane: return "plane";
    case PK_CLASS_cyl: return "cylinder";
    case PK_CLASS_cone: return "cone";
    case PK_CLASS_sphere: return "sphere";
    case PK_CLASS_torus: return "torus";
    case PK_CLASS_bsurf: return "bsurf";
    case PK_CLASS_offset: return "offset";
    case PK_CLASS_swept: return "swept";
    case PK_CLASS_spun: return "spun";
    case PK_CLASS_blendsf: return "blend";
    default: return "other";
  }
}

// Tied to kCurveKeys in the same way as SurfaceKey is to kSurfaceKeys.
const char* CurveKey(PK_CLASS_t c) {
  switch (c) {
    case PK_CLASS_line: return "line";
    case PK_CLASS_circle: return "circle";
    case PK_CLASS_ellipse: return "ellipse";
    case PK_CLASS_bcurve: return "bcurve";
    case PK_CLASS_icurve: return "intersection";
    case PK_CLASS_spcurve: return "spcurve";
    case PK_CLASS_trcurve: return "trimmed";
    default: return "other";
  }
}

// The order here is the order of the fields in the JSON.
constexpr const char* kSurfaceKeys[] = {"plane", "cylinder", "cone",  "sphere", "torus", "bsurf",
                                        "offset", "swept",   "spun",  "blend",  "other"};
constexpr const char* kCurveKeys[] = {"line",         "circle",  "ellipse", "bcurve",
                                      "intersection", "spcurve", "trimmed", "other"};

// Prints every key of the table, with 0 where nothing was counted, so readers find the same fields
// for each body: {plane: 6} gives "plane": 6, "cylinder": 0 and so on. N is deduced from the
// array, so a longer table needs no change here.
template <size_t N>
std::string CountObject(const char* const (&keys)[N], const std::map<std::string, int>& counts) {
  std::string out = "{";
  for (size_t i = 0; i < N; ++i) {
    auto it = counts.find(keys[i]);
    if (i) out += ", ";
    out += Quote(keys[i]) + ": " + std::to_string(it == counts.end() ? 0 : it->second);
  }
  return out + "}";
}

// The amount (volume, area or length) and periphery of one topology, as the kernel measures them.
bool Measure(PK_TOPOL_t topol, double* amount, double* periphery) {
  // A null periphery switches that measurement off in the options as well. Mass is switched off
  // too, so mass, c_of_g and m_of_i merely fill the argument list.
  PK_TOPOL_eval_mass_props_o_t o;
  PK_TOPOL_eval_mass_props_o_m(o);
  o.mass = PK_mass_no_c;
  o.periphery = periphery ? PK_mass_periphery_yes_c : PK_mass_periphery_no_c;
  double mass = 0.0, m_of_i[9] = {};
  PK_VECTOR_t c_of_g{};
  return PK_TOPOL_eval_mass_props(1, &topol, 0.99999, &o, amount, &mass, &c_of_g, m_of_i, periphery) == 0;
}

// The name of an entity (its name attribute), or null.
std::string NameJson(PK_ENTITY_t entity) {
  PK_ATTDEF_t def = 0;
  // Every way of having no name ends in the bare word null, while a name that exists is quoted, so
  // a reader can tell a missing name from an empty one.
  if (PK_ATTDEF_find("SDL/TYSA_NAME", &def) != 0 || def == 0) return "null";
  PK_LOGICAL_t found = PK_LOGICAL_false;
  PK_ATTRIB_t attrib = 0;
  if (PK_ENTITY_ask_first_attrib(entity, def, &found, &attrib) != 0 || !found) return "null";
  char* text = nullptr;
  if (PK_ATTRIB_ask_string(attrib, 0, &text) != 0 || !text) return "null";
  std::string out = Quote(text);
  // The text is a kernel allocation; Quote has already copied it.
  PK_MEMORY_free(text);
  return out;
}

// Returns a fragment that begins with a comma, to be appended inside an object that is still open
// and already has a field. No faces gives an empty list.
std::string FacesJson(const std::vector<PK_FACE_t>& faces) {
  std::string out = ", \"faces\": [";
  for (size_t i = 0; i < faces.size(); ++i) {
    const PK_FACE_t f = faces[i];
    PK_SURF_t surf = 0;
    PK_CLASS_t cls = 0;
    std::string kind = "null";
    // The kind stays null unless the face has a surface and its class can be read.
    if (PK_FACE_ask_surf(f, &surf) == 0 && surf && PK_ENTITY_ask_class(surf, &cls) == 0) kind = Quote(SurfaceKey(cls));
    double area = 0.0;
    const std::string area_text = Measure(f, &area, nullptr) ? Number(area) : "null";
    out += std::string(i ? ", " : "") + "{\"tag\": " + std::to_string(f) + ", \"surface\": " + kind +
           ", \"area\": " + area_text + ", \"loops\": " + std::to_string(Count(&PK_FACE_ask_loops, f)) +
           ", \"name\": " + NameJson(f) + "}";
  }
  return out + "]";
}

// Builds the object field by field. A query that fails shows up as null or 0 in its own field and
// does not stop the rest of the description.
std::string BodyJson(PK_BODY_t body, bool with_faces) {
  std::string out = "{\"tag\": " + std::to_string(body) + ", \"class\": \"body\"";
  PK_BODY_type_t type = 0;
  PK_BODY_ask_type(body, &type);
  out += ", \"body_type\": " + Quote(BodyTypeName(type));

  // These three are fetched as lists because their members are visited again below; the other
  // kinds of topology are just counted.
  const std::vector<PK_FACE_t> faces = List(&PK_BODY_ask_faces, body);
  const std::vector<PK_EDGE_t> edges = List(&PK_BODY_ask_edges, body);
  const std::vector<PK_FIN_t> fins = List(&PK_BODY_ask_fins, body);
  out += ", \"counts\": {\"regions\": " + std::to_string(Count(&PK_BODY_ask_regions, body)) +
         ", \"shells\": " + std::to_string(Count(&PK_BODY_ask_shells, body)) +
         ", \"faces\": " + std::to_string(faces.size()) +
         ", \"loops\": " + std::to_string(Count(&PK_BODY_ask_loops, body)) +
         ", \"fins\": " + std::to_string(fins.size()) + ", \"edges\": " + std::to_string(edges.size()) +
         ", \"vertices\": " + std::to_string(Count(&PK_BODY_ask_vertices, body)) + "}";

  // Distinct surfaces of the faces, and distinct curves of the edges and fins, by kind.
  std::set<PK_SURF_t> surfs;
  // A set, because several faces may lie on one surface: two faces on the same cylinder count as
  // "cylinder": 1.
  for (PK_FACE_t f : faces) {
    PK_SURF_t s = 0;
    if (PK_FACE_ask_surf(f, &s) == 0 && s) surfs.insert(s);
  }
  std::map<std::string, int> surf_counts;
  for (PK_SURF_t s : surfs) {
    PK_CLASS_t c = 0;
    PK_ENTITY_ask_class(s, &c);
    ++surf_counts[SurfaceKey(c)];
  }
  std::set<PK_CURVE_t> curves;
  for (PK_EDGE_t e : edges) {
    PK_CURVE_t c = 0;
    if (PK_EDGE_ask_curve(e, &c) == 0 && c) curves.insert(c);
  }
  // Curves found through fins join the same set as those of the edges, so a curve reached both
  // ways still counts once.
  for (PK_FIN_t f : fins) {
    PK_CURVE_t c = 0;
    PK_LOGICAL_t along = PK_LOGICAL_false;
    if (PK_FIN_ask_oriented_curve(f, &c, &along) == 0 && c) curves.insert(c);
  }
  std::map<std::string, int> curve_counts;
  for (PK_CURVE_t c : curves) {
    PK_CLASS_t cls = 0;
    PK_ENTITY_ask_class(c, &cls);
    ++curve_counts[CurveKey(cls)];
  }
  out += ", \"surfaces\": " + CountObject(kSurfaceKeys, surf_counts);
  out += ", \"curves\": " + CountObject(kCurveKeys, curve_counts);

  PK_BOX_t box{};
  if (PK_TOPOL_find_box(body, &box) == 0) {
    out += ", \"box\": [";
    for (int i = 0; i < 6; ++i) out += (i ? ", " : "") + Number(box.coord[i]);
    out += "]";
  } else {
    out += ", \"box\": null";
  }

  // Volume and area: a solid's amount is its volume and its periphery the area of its boundary; a
  // sheet's amount is its area; a wire has neither (and a body without faces measures nothing).
  double volume = 0.0, area = 0.0;
  std::string volume_text = "0", area_text = "0";
  if (type == PK_BODY_type_solid_c) {
    double amount = 0.0, periphery = 0.0;
    // A solid without faces reports null for both values rather than 0. For a cube of side 2 the
    // amount is 8 and the periphery 24.
    const bool ok = !faces.empty() && Measure(body, &amount, &periphery);
    volume = amount;
    area = periphery;
    volume_text = ok ? Number(volume) : "null";
    area_text = ok ? Number(area) : "null";
  } else if (!faces.empty()) {
    // Bodies that are not solids keep the volume "0" set above; with faces, the amount measured is
    // their area.
    area_text = Measure(body, &area, nullptr) ? Number(area) : "null";
  }
  out += ", \"volume\": " + volume_text + ", \"area\": " + area_text;
  if (with_faces) out += FacesJson(faces);
  return out + "}";
}

// Describes a body directly and an assembly by recursion through its instances. A part instanced
// twice is written out in full at both places.
std::string PartJson(PK_PART_t part, int depth, bool faces) {
  PK_CLASS_t cls = 0;
  PK_ENTITY_ask_class(part, &cls);
  if (cls == PK_CLASS_body) return BodyJson(part, faces);
  std::string out = "{\"tag\": " + std::to_string(part);
  // The depth limit ends the recursion: an assembly nested more than 64 levels down is closed as
  // "other" without its instances. Bodies are handled before this test, at whatever depth they
  // sit.
  if (cls != PK_CLASS_assembly || depth > 64) return out + ", \"class\": \"other\"}";
  out += ", \"class\": \"assembly\", \"instances\": [";
  const std::vector<PK_INSTANCE_t> instances = List(&PK_ASSEMBLY_ask_instances, part);
  for (size_t i = 0; i < instances.size(); ++i) {
    PK_INSTANCE_sf_t sf{};
    if (i) out += ", ";
    out += "{\"tag\": " + std::to_string(instances[i]);
    if (PK_INSTANCE_ask(instances[i], &sf) == 0 && sf.part) out += ", \"part\": " + PartJson(sf.part, depth + 1, faces);
    out += "}";
  }
  return out + "]}";
}

// out keeps the order and seen keeps the bodies unique. Both are passed down the recursion, so a
// body met again under another assembly keeps its first place.
void CollectBodies(PK_PART_t part, int depth, std::vector<PK_BODY_t>& out, std::set<PK_BODY_t>& seen) {
  PK_CLASS_t cls = 0;
  if (PK_ENTITY_ask_class(part, &cls) != 0) return;
  if (cls == PK_CLASS_body) {
    if (seen.insert(part).second) out.push_back(part);
    return;
  }
  if (cls != PK_CLASS_assembly || depth > 64) return;
  for (PK_INSTANCE_t inst : List(&PK_ASSEMBLY_ask_instances, part)) {
    PK_INSTANCE_sf_t sf{};
    if (PK_INSTANCE_ask(inst, &sf) == 0 && sf.part) CollectBodies(sf.part, depth + 1, out, seen);
  }
}

}  // namespace

PartFileStatus EnsureSession() {
  PK_LOGICAL_t running = PK_LOGICAL_false;
  PK_SESSION_is_running(&running);
  // A running session is left as it is, with the frustrum and the error handler it already has.
  if (running) return {};
  ErrorCapture capture;
  PK_SESSION_frustrum_t frustrum;
  PK_SESSION_frustrum_fill_default(&frustrum);
  // Has to precede PK_SESSION_start, because registration is refused once the session runs.
  PK_ERROR_code_t err = PK_SESSION_register_frustrum(&frustrum);
  if (err) return capture.Status(err, "the kernel's frustrum could not be registered");
  PK_SESSION_start_o_t options;
  PK_SESSION_start_o_m(options);
  err = PK_SESSION_start(&options);
  return capture.Status(err, "the kernel session could not be started");
}

namespace {
// The part-file extensions: the current ones and the older long forms, with their formats.
struct Extension {
  // Lower case is required: ExtensionOf compares this with a lower-cased name.
  const char* text;
  int format;
};
constexpr Extension kExtensions[] = {{".x_t", PK_transmit_format_text_c},
                                     {".x_b", PK_transmit_format_binary_c},
                                     {".xmt_txt", PK_transmit_format_text_c},
                                     {".xmt_bin", PK_transmit_format_binary_c}};

const Extension* ExtensionOf(const std::string& path) {
  const std::string lower = Lower(path);
  for (const Extension& e : kExtensions) {
    const size_t n = std::strlen(e.text);
    // The strict comparison refuses a name that is nothing but the extension. For "A.X_T" the size
    // is 5, and the last 4 characters match ".x_t".
    if (lower.size() > n && lower.compare(lower.size() - n, n, e.text) == 0) return &e;
  }
  return nullptr;
}
}  // namespace

int PartFormatOfName(const std::string& path) {
  const Extension* e = ExtensionOf(path);
  return e ? e->format : 0;
}

namespace {
// Kept apart from kExtensions because STEP has no transmit format here: PartFormatOfName answers 0
// for such names, and TransmitPartFile therefore refuses them.
bool IsStepName(const std::string& path) {
  const std::string lower = Lower(path);
  for (const char* ext : {".step", ".stp"}) {
    const size_t n = std::strlen(ext);
    if (lower.size() > n && lower.compare(lower.size() - n, n, ext) == 0) return true;
  }
  return false;
}
}  // namespace

// Parts are appended, so what *parts already holds stays. With a null pointer the file is still
// received into the session, but its tags are not reported.
PartFileStatus ReceivePartFile(const std::string& path, std::vector<PK_PART_t>* parts) {
  if (IsStepName(path)) {
    PartFileStatus st = EnsureSession();
    if (!st.ok()) return st;
    // Collected separately, so that a failing read adds nothing to *parts.
    std::vector<PK_PART_t> got;
    std::string message;
    const PK_ERROR_code_t err = xt::ReceiveStep(path, got, message);
    if (err) return {err, "the STEP file could not be read: " + message};
    if (parts) parts->insert(parts->end(), got.begin(), got.end());
    return {0, message};  // the read's warnings, if any
  }
  const int format = PartFormatOfName(path);
  if (format == 0) return {PK_ERROR_bad_file_format, "the file name does not end in a part-file extension (.x_t, .x_b)"};
  // Comes after the name check, so a name with an unknown extension starts no session, and before
  // the capture, because EnsureSession may make one of its own and reset the shared message.
  PartFileStatus st = EnsureSession();
  if (!st.ok()) return st;
  ErrorCapture capture;
  PK_PART_receive_o_t options;
  PK_PART_receive_o_m(options);
  options.transmit_format = format;
  int n = 0;
  PK_PART_t* received = nullptr;
  // The file named is read, whatever the case of its extension, and no neighbour of the same stem.
  const PK_ERROR_code_t err = ReceivePartsFromFile(path, &options, &n, &received);
  if (err) return capture.Status(err, "the part file could not be read");
  std::vector<PK_PART_t> got = Take(n, received);
  if (parts) parts->insert(parts->end(), got.begin(), got.end());
  return {};
}

PartFileStatus TransmitPartFile(const std::vector<PK_PART_t>& parts, const std::string& path) {
  const int format = PartFormatOfName(path);
  if (format == 0) return {PK_ERROR_bad_file_format, "the file name does not end in a part-file extension (.x_t, .x_b)"};
  // Refused here with a plain sentence, before the error handler is replaced.
  if (parts.empty()) return {PK_ERROR_no_parts, "there is no part to write"};
  ErrorCapture capture;
  PK_PART_transmit_o_t options;
  PK_PART_transmit_o_m(options);
  // Binary files are written in the neutral (big-endian) layout, which every reader takes.
  options.transmit_format = format == PK_transmit_format_text_c ? format : PK_transmit_format_neutral_c;
  // Written under the name asked for, whatever the case of its extension: no other file is made or
  // replaced on the way.
  const PK_ERROR_code_t err = TransmitPartsToFile(static_cast<int>(parts.size()), parts.data(), path, &options);
  if (err) return capture.Status(err, "the part file could not be written");
  return {};
}

// One set serves all the parts: if assembly 20 instances body 10, the list {20, 10} gives body 10
// once, at the assembly's place.
std::vector<PK_BODY_t> BodiesOfParts(const std::vector<PK_PART_t>& parts) {
  std::vector<PK_BODY_t> out;
  std::set<PK_BODY_t> seen;
  for (PK_PART_t p : parts) CollectBodies(p, 0, out, seen);
  return out;
}

// Looks at the next tag without using it up, so calling this changes nothing.
int NextEntityTag() { return store::TheSession().PeekNextTag(); }

int DeleteOrphansFrom(int first) {
  // Tags are collected first and deleted afterwards, because deleting geometry edits the very
  // orphan lists walked here.
  std::vector<PK_ENTITY_t> made;
  for (const auto& [tag, partition] : store::TheSession().partitions())
    for (store::Tag g : partition.state.orphans)
      if (g >= first) made.push_back(g);
  if (made.empty()) return 0;
  // PK_ENTITY_delete checks the whole list before it changes anything, so one refused tag leaves
  // all of them in place and the answer is 0.
  return PK_ENTITY_delete(static_cast<int>(made.size()), made.data()) == PK_ERROR_no_errors
             ? static_cast<int>(made.size())
             : 0;
}

// The file name is only quoted into the result; the file itself is not opened.
std::string PartInfoJson(const std::string& file_name, const std::vector<PK_PART_t>& parts, bool faces) {
  std::string out = "{\"file\": " + Quote(file_name) + ", \"parts\": [";
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? ", " : "") + PartJson(parts[i], 0, faces);
  return out + "]}";
}

// The status says whether the checks could be run; what they found is in the reports. The first
// body that cannot be checked ends the loop, and the checks finished before it stay in *checks.
PartFileStatus CheckParts(const std::vector<PK_PART_t>& parts, const ConsistencyOptions& options,
                          std::vector<BodyCheck>* checks) {
  ErrorCapture capture;
  for (PK_BODY_t body : BodiesOfParts(parts)) {
    BodyCheck check;
    check.body = body;
    const PK_ERROR_code_t err = CheckBodyConsistency(body, options, &check.report);
    if (err) return capture.Status(err, "body " + std::to_string(body) + " could not be checked");
    if (checks) checks->push_back(std::move(check));
  }
  return {};
}

}  // namespace kivu::pk
