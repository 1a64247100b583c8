/*
 * Connects the host's scene with the modelling kernel: it starts the session, receives part files,
 * draws their bodies and assemblies, renders previews and passes on small kernel services. A file
 * is received first and its bodies drawn next; facets come back through the graphical callbacks,
 * which find this object through the process-wide current pointer, while edges are sampled and
 * sent to the scene directly. Session state and part colours are shared by all objects of the
 * class. Arrays from the kernel are freed here, and arrays handed to callers are new int[] copies.
 */
#include "MIL/para/MDL/kvuPARAInterface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "MIL/para/MDL/kvuGraphicalOutput.h"
#include "geometry/QVTolerance.h"
#include "interfaces/IKIVUApp.h"
#include "interfaces/IKIVUEnt.h"
#include "interfaces/IKIVUScene.h"

namespace {

// The process-wide state of the kernel session. A failed start is not tried again: its message
// was shown once, and every later StartSession answers 0.
enum SessionState { kSessionNotStarted, kSessionRunning, kSessionFailed };
SessionState g_session = kSessionNotStarted;

// Colours of the instance expansion: one per part, shared by every instance of it.
struct PartColour {
    float rgba[4];
    std::vector<int> instances;
};
// Keyed by the part's tag. Tags belong to one session, so the map is cleared when the session
// ends; until then a part keeps its colour across files.
std::map<int, PartColour> g_partColours;

// Attribute-definition argument whose entity count bounds the facet tolerances.
constexpr int kToleranceAttdef = 2002;
// Deepest assembly nesting that the expansion follows.
constexpr int kMaxAssemblyDepth = 64;

const char* const kTextBadExtension = "AQV Error!\n Invalid file extension";
const char* const kTextReceiveFailed = "PARAAQVInterface Err! PK_PART_receive failed";
const char* const kTextFrustrumFailed = "PARAAQVInterface Err! API PK_SESSION_register_frustum failed";
const char* const kTextStartFailed = "PARAAQVInterface Err! API PK_SESSION_start failed";
const char* const kTextNotBody = "The entity is not a body or assembly. Ignoring it ...";
const char* const kTextFaceEdges = "PARAAQVInterface Err! PK_FACE_ask_edges failed";
const char* const kTextEdgeFins = "PARAAQVInterface Err! PK_EDGE_ask_fins failed";
const char* const kTextBodyEdges = "PARAAQVInterface Err! PK_BODY_ask_edges failed";
const char* const kTextReading = "Reading Part File..........";
const char* const kTextLoading = "Loading Part..........";
const char* const kTextNoState = "No Valid State Found";

struct CheckState {
    int value;
    const char* name;
};

// The position in this table is also the index that GetCheckStateValue and GetCheckStateName take.
// The table must stay as long as kCheckStateCount: a missing row would leave a value of 0 and a
// null name.
const CheckState kCheckStates[kvuPARAInterface::kCheckStateCount] = {
    {13802, "PK_BODY_state_corrupt_c"},        {13836, "PK_BODY_state_invalid_ident_c"},
    {13801, "PK_BODY_state_inside_out_c"},     {13835, "PK_BODY_state_bad_regions_c"},
    {13817, "PK_EDGE_state_open_c"},           {13837, "PK_EDGE_state_open_nmnl_c"},
    {13818, "PK_EDGE_state_bad_vertex_c"},     {13838, "PK_EDGE_state_bad_vertex_nmnl_c"},
    {13819, "PK_EDGE_state_reversed_c"},       {13840, "PK_EDGE_state_reversed_nmnl_c"},
    {13820, "PK_EDGE_state_bad_spcurve_c"},    {13839, "PK_EDGE_state_bad_sp_nmnl_c"},
    {13821, "PK_EDGE_state_vertices_touch_c"}, {13832, "PK_EDGE_state_bad_face_order_c"},
    {13831, "PK_EDGE_state_bad_wire_ed_ed_c"}, {13808, "PK_ENTITY_state_invalid_c"},
    {13822, "PK_FACE_state_bad_vertex_c"},     {13823, "PK_FACE_state_bad_edge_c"},
    {13824, "PK_FACE_state_bad_edge_order_c"}, {13825, "PK_FACE_state_no_vtx_at_sing_c"},
    {13826, "PK_FACE_state_bad_loops_c"},      {13804, "PK_FACE_state_self_int_c"},
    {13830, "PK_FACE_state_bad_wire_fa_ed_c"}, {13829, "PK_FACE_state_check_fail_c"},
    {13816, "PKFACE_state_bad_face_face_c"},   {13805, "PKGEOM_state_self_int_c"},
    {13806, "PKGEOM_state_degenerate_c"},      {13828, "PKREGION_state_bad_shells_c"},
    {13833, "PKSHELL_state_bad_topol_geom_c"}, {13834, "PKSHELL_state_bad_sh_sh_c"},
    {13827, "PKTOPOL_state_not_G1_c"},         {13810, "PKTOPOL_state_size_box_c"},
    {13812, "PKTOPOL_state_check_fail_c"},     {13803, "PKTOPOL_state_no_geom_c"},
};

void Message(const char* text) {
    AfxMessageBox(text, MB_OK);
}

// A new int[] copy of the tags, or null when there are none.
int* NewArray(const std::vector<int>& tags) {
    // The caller releases the array with delete[]. An empty list gives null, so callers go by the
    // count that comes with it.
    if (tags.empty())
        return nullptr;
    int* out = new int[tags.size()];
    std::copy(tags.begin(), tags.end(), out);
    return out;
}

// A failing query answers the null class, so callers that compare with body or assembly pass over
// the entity without a separate error branch.
int ClassOf(int entity) {
    PK_CLASS_t cls = PK_CLASS_null;
    if (PK_ENTITY_ask_class(entity, &cls) != PK_ERROR_no_errors)
        return PK_CLASS_null;
    return cls;
}

// Copies the tags out and frees the kernel's array, so callers have nothing to release. A failing
// query gives an empty list.
std::vector<int> SessionParts() {
    int n = 0;
    PK_PART_t* parts = nullptr;
    std::vector<int> out;
    if (PK_SESSION_ask_parts(&n, &parts) == PK_ERROR_no_errors && parts)
        out.assign(parts, parts + n);
    PK_MEMORY_free(parts);
    return out;
}

// The rotation by `angle` about the axis through `centre`.
int MakeRotation(const double centre[3], const double axis[3], double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // The axis must have unit length, otherwise the matrix below is not a rotation.
    const double x = axis[0], y = axis[1], z = axis[2];
    const double r[3][3] = {{c + x * x * (1 - c), x * y * (1 - c) - z * s, x * z * (1 - c) + y * s},
                            {y * x * (1 - c) + z * s, c + y * y * (1 - c), y * z * (1 - c) - x * s},
                            {z * x * (1 - c) - y * s, z * y * (1 - c) + x * s, c + z * z * (1 - c)}};
    PK_TRANSF_sf_t sf;
    for (int i = 0; i < 3; ++i) {
        double moved = 0.0;
        for (int j = 0; j < 3; ++j) {
            sf.matrix[i][j] = r[i][j];
            moved += r[i][j] * centre[j];
        }
        // The translation is centre - R centre, which keeps the centre fixed. For a quarter turn
        // about z and centre (1, 0, 0), R moves the centre to (0, 1, 0), the translation is (1,
        // -1, 0), and their sum is (1, 0, 0) again.
        sf.matrix[i][3] = centre[i] - moved;
    }
    sf.matrix[3][0] = sf.matrix[3][1] = sf.matrix[3][2] = 0.0;
    sf.matrix[3][3] = 1.0;
    // The caller owns the transform and deletes it. 0 stands for a failed creation, which
    // DeleteEntity accepts and ignores.
    PK_TRANSF_t t = 0;
    if (PK_TRANSF_create(&sf, &t) != PK_ERROR_no_errors)
        return 0;
    return t;
}

void DeleteEntity(int tag) {
    if (tag)
        PK_ENTITY_delete(1, &tag);
}

} // namespace

kvuPARAInterface::kvuPARAInterface(IKIVUScene* scene, IKIVUApp* app)
    : KernelInterface(scene, app), m_previewRect{0, 0, 0, 0}, m_previewXOffset(0), m_previewYOffset(0),
      m_previewScale(1.0), m_pPreviewDevice(nullptr), m_previewTransform(0) {
    // The macros give the option records their standard values; later code changes single fields
    // and relies on the rest being initialised.
    PK_PART_receive_o_m(m_receiveOptions);
    PK_TOPOL_render_line_o_m(m_lineOptions);
    PK_TOPOL_render_facet_o_m(m_facetOptions);
    if (scene) {
        scene->GetDefaultColor(m_material.m_color);
        scene->GetDefaultHighlightColor(m_material.m_highlight);
    }
    FillCheckStates();
}

kvuPARAInterface::~kvuPARAInterface() {
    // The graphical output must not draw through an object that is gone.
    if (GetCurrentKernelInterface() == this)
        SetCurrentKernelInterface(nullptr);
}

// The names are stored with quotation marks around them, and CheckBody hands them out in that
// form.
void kvuPARAInterface::FillCheckStates() {
    for (int i = 0; i < kCheckStateCount; ++i) {
        m_checkStates[i] = kCheckStates[i].value;
        m_checkStateNames[i] = CString("\"") + kCheckStates[i].name + "\"";
    }
}

int kvuPARAInterface::GetCheckStateValue(int index) const {
    return index >= 0 && index < kCheckStateCount ? m_checkStates[index] : 0;
}

const CString& kvuPARAInterface::GetCheckStateName(int index) const {
    // The function returns a reference, so the answer for an index out of range has to be a string
    // that outlives the call.
    static const CString none;
    return index >= 0 && index < kCheckStateCount ? m_checkStateNames[index] : none;
}

void kvuPARAInterface::SetPreviewPlacement(double scale, int xOffset, int yOffset) {
    m_previewScale = scale;
    m_previewXOffset = xOffset;
    m_previewYOffset = yOffset;
}

// ---- Session --------------------------------------------------------------------------------------

int kvuPARAInterface::StartSession() {
    // A running session is reused by every object, so calling this before each operation costs
    // nothing.
    if (g_session == kSessionRunning)
        return 1;
    if (g_session == kSessionFailed)
        return 0;
    // Marked as failed in advance, so that each early return below leaves that state behind. The
    // last step alone changes it to running.
    g_session = kSessionFailed;

    // The delta callbacks and the frustrum have to be registered before PK_SESSION_start, because
    // the kernel uses them from the start on. Each failure below stops the delta store again.
    PK_DELTA_store_start();
    PK_DELTA_frustrum_t delta;
    PK_DELTA_store_fill(&delta);
    PK_DELTA_register_callbacks(delta);

    PK_SESSION_frustrum_t frustrum;
    PK_SESSION_frustrum_fill_default(&frustrum);
    // These three entries carry the output of every later render call, both facets for the scene
    // and lines for a preview.
    frustrum.gosgmt = kvuGoOutputSegment;
    frustrum.goopsg = kvuGoOpenSegment;
    frustrum.goclsg = kvuGoCloseSegment;
    frustrum.reserved_1 = nullptr;
    frustrum.reserved_2 = nullptr;
    if (PK_SESSION_register_frustrum(&frustrum) != PK_ERROR_no_errors) {
        PK_DELTA_store_stop();
        Message(kTextFrustrumFailed);
        return 0;
    }

    PK_SESSION_start_o_t options;
    options.o_t_version = 1;
    options.journal_file = nullptr;
    options.user_field = 0;
    options.check_arguments = 1;
    if (PK_SESSION_start(&options) != PK_ERROR_no_errors) {
        PK_DELTA_store_stop();
        Message(kTextStartFailed);
        return 0;
    }
    g_session = kSessionRunning;
    return 1;
}

// A flag other than 0 leaves the session running and still answers 1.
int TerminateKernelSession(int flag) {
    if (flag != 0)
        return 1;
    // The parts are deleted while the session and its delta store still exist; after the stop
    // their tags mean nothing.
    std::vector<int> parts = SessionParts();
    if (!parts.empty())
        PK_ENTITY_delete(static_cast<int>(parts.size()), parts.data());
    PK_DELTA_store_stop();
    PK_SESSION_stop();
    // This also clears a failed state, so the next StartSession makes a new attempt.
    g_session = kSessionNotStarted;
    g_partColours.clear();
    return 1;
}

// Kind 0 is the one kind made here; other kinds give null. The caller owns the new object.
IKIVUInterface* CreateKernelInterface(int kind, IKIVUScene* scene, IKIVUApp* app) {
    if (kind != 0)
        return nullptr;
    return new kvuPARAInterface(scene, app);
}

// ---- Part files ------------------------------------------------------------------------------------

int kvuPARAInterface::FormatOfName(const char* fileName) {
    if (!fileName)
        return 0;
    // Judges by the last four characters, ignoring case: "gear.X_T" is text and "gear.x_b" is
    // binary. Other endings, null and names shorter than four characters give 0, so a non-zero
    // answer also tells callers that four characters can be cut off.
    const std::size_t n = std::strlen(fileName);
    if (n < 4)
        return 0;
    const CString ext(fileName + n - 4);
    if (ext.CompareNoCase(".x_t") == 0)
        return PK_transmit_format_text_c;
    if (ext.CompareNoCase(".x_b") == 0)
        return PK_transmit_format_binary_c;
    return 0;
}

// Answers the number of parts, or -1 after showing a message. On success the array belongs to the
// caller, who frees it with PK_MEMORY_free.
int kvuPARAInterface::ReceiveFile(const char* fileName, PK_PART_t** parts) {
    const int format = FormatOfName(fileName);
    if (!format) {
        Message(kTextBadExtension);
        return -1;
    }
    StartSession();
    // The kernel's file services add the extension that belongs to the format.
    const std::string key(fileName, std::strlen(fileName) - 4);
    if (m_pApp)
        m_pApp->SetStatusText(kTextReading, 0);

    m_receiveOptions.o_t_version = 6;
    m_receiveOptions.transmit_format = format;
    m_receiveOptions.receive_version = PK_receive_version_latest_c;
    m_receiveOptions.attdefs = PK_receive_attdefs_keep_c;
    m_receiveOptions.receive_user_fields = PK_LOGICAL_false;
    int n = 0;
    *parts = nullptr;
    if (PK_PART_receive(key.c_str(), &m_receiveOptions, &n, parts) != PK_ERROR_no_errors) {
        *parts = nullptr;
        Message(kTextReceiveFailed);
        return -1;
    }
    return n;
}

// flag goes in as the choice for assemblies: non-zero expands them into placed instances, 0 draws
// the bodies they refer to. It comes back as 1 when an assembly was expanded and 0 otherwise. A
// failed receive answers 0 and leaves both flag and the body list as they were.
int kvuPARAInterface::ReadPart(const char* fileName, IKIVUAddOnDoc*, int& flag) {
    PK_PART_t* parts = nullptr;
    const int n = ReceiveFile(fileName, &parts);
    if (n < 0)
        return 0;
    if (m_pApp)
        m_pApp->SetStatusText(kTextLoading, 0);

    std::vector<int> bodies;
    std::vector<int> assemblies;
    for (int i = 0; i < n; ++i) {
        const int part = parts[i];
        const int cls = ClassOf(part);
        if (cls == PK_CLASS_body) {
            DrawBody(part, &bodies);
        } else if (cls == PK_CLASS_assembly && flag != 0) {
            std::vector<int> transforms;
            ExpandAssembly(part, transforms);
            assemblies.push_back(part);
        } else if (cls == PK_CLASS_assembly) {
            // Here a body is drawn once, however many instances of it the assembly holds, and
            // without the instances' transforms.
            std::vector<int> members;
            std::vector<int> seen;
            CollectBodyParts(part, members, seen);
            for (int body : members)
                DrawBody(body, &bodies);
        } else {
            Message(kTextNotBody);
        }
    }
    flag = assemblies.empty() ? 0 : 1;
    // The list holds the drawn bodies first and the expanded assemblies after them, whatever their
    // order in the file. Code that indexes it depends on this.
    m_bodies = bodies;
    m_bodies.insert(m_bodies.end(), assemblies.begin(), assemblies.end());
    PK_MEMORY_free(parts);
    if (m_pApp) {
        m_pApp->SetMessage(fileName, 0);
        m_pApp->SetMessageIcon(0);
    }
    return 1;
}

// Receives without drawing and without touching m_bodies. The answer 0 covers both a failed
// receive and a file without bodies, and the output is null in both cases.
int kvuPARAInterface::ReceiveBodies(const char* fileName, int** bodies) {
    if (bodies)
        *bodies = nullptr;
    PK_PART_t* parts = nullptr;
    const int n = ReceiveFile(fileName, &parts);
    if (n < 0)
        return 0;
    std::vector<int> list;
    // Shared by all parts of the file, so that a sub-assembly used by two of them is searched
    // once.
    std::vector<int> seen;
    for (int i = 0; i < n; ++i) {
        const int cls = ClassOf(parts[i]);
        if (cls == PK_CLASS_body)
            list.push_back(parts[i]);
        else if (cls == PK_CLASS_assembly)
            CollectBodyParts(parts[i], list, seen);
    }
    PK_MEMORY_free(parts);
    if (bodies)
        *bodies = NewArray(list);
    return static_cast<int>(list.size());
}

// Walks the assembly tree depth first and adds each body that is not in the list yet. An assembly
// holding the same bolt four times therefore adds one entry.
void kvuPARAInterface::CollectBodyParts(int assembly, std::vector<int>& bodies,
                                        std::vector<int>& seen) const {
    if (std::find(seen.begin(), seen.end(), assembly) != seen.end())
        return;
    // Recorded before the descent, so that a later meeting with the same assembly returns at once,
    // even if the query below fails.
    seen.push_back(assembly);
    int n = 0;
    PK_PART_t* parts = nullptr;
    if (PK_ASSEMBLY_ask_parts(assembly, &n, &parts) != PK_ERROR_no_errors)
        return;
    for (int i = 0; i < n; ++i) {
        const int cls = ClassOf(parts[i]);
        if (cls == PK_CLASS_body) {
            if (std::find(bodies.begin(), bodies.end(), parts[i]) == bodies.end())
                bodies.push_back(parts[i]);
        } else if (cls == PK_CLASS_assembly) {
            CollectBodyParts(parts[i], bodies, seen);
        }
    }
    PK_MEMORY_free(parts);
}

// Body 0 is refused before the kernel is called. The answer is 1 when the save itself reported no
// failure.
int kvuPARAInterface::SavePart(CString& fileName, int body) {
    if (body == 0)
        return 0;
    int ifail = 0;
    const int parameter = KI_param_transmit_text_c;
    SESTPA(&body, &parameter, &ifail);
    // The name goes to the kernel without an extension, together with its length. The extension is
    // appended afterwards, so the caller's string ends up as the name of the file.
    const int length = fileName.GetLength();
    ifail = 0;
    SAVMOD(&body, &length, fileName.GetString(), &ifail);
    fileName += ".x_t";
    return ifail == 0 ? 1 : 0;
}

// ---- Drawing ----------------------------------------------------------------------------------------

int kvuPARAInterface::DrawBody(int body, std::vector<int>* bodies) {
    // Callers that draw temporary copies pass null, which keeps the copies out of the body list.
    if (bodies)
        bodies->push_back(body);
    // Starts at 0, so the type has a defined value even if the query fails.
    PK_BODY_type_t type = 0;
    PK_BODY_ask_type(body, &type);
    // Sheets and wires are shown by their edges alone. Other types take the facet path below,
    // where tolerances, body entity, faces and edges follow in this order.
    if (type == PK_BODY_type_sheet_c || type == PK_BODY_type_wire_c) {
        if (m_pScene)
            m_pScene->CreateCompBody(body, nullptr);
        DrawBodyEdges(body, nullptr);
    } else {
        // Starts as an empty box: if the kernel finds none, the extent is 0 and the optional facet
        // tolerances stay off.
        PK_BOX_t box = {{0.0, 0.0, 0.0, 0.0, 0.0, 0.0}};
        PK_TOPOL_find_box(body, &box);
        int count = 0;
        PK_ENTITY_t* entities = nullptr;
        if (PK_TOPOL_ask_entities_by_attdef(body, kToleranceAttdef, &count, &entities) != PK_ERROR_no_errors)
            count = 0;
        PK_MEMORY_free(entities);
        // Has to come before SetFacetTolerances, which writes into the options of the current
        // object and not into those of a given one.
        SetCurrentKernelInterface(this);
        SetFacetTolerances(box, count);
        // The body's entity is made before its faces, because DrawBodyFaces attaches the faces to
        // it by the body's tag.
        if (m_pScene)
            m_pScene->CreateSmoothBody(body, nullptr);
        DrawBodyFaces(body, nullptr);
    }
    if (m_pScene)
        m_pScene->AddToBaseListById(body);
    ExtendSceneBox(body);
    return 1;
}

void kvuPARAInterface::ExtendSceneBox(int body) {
    PK_BOX_t box;
    if (!m_pScene || PK_TOPOL_find_box(body, &box) != PK_ERROR_no_errors)
        return;
    const double* b = box.coord;
    // The kernel's box lists the low corner and then the high corner, while the scene wants low
    // and high per axis, hence the order 0, 3, 1, 4, 2, 5.
    m_pScene->ExtendViewVolume(b[0], b[3], b[1], b[4], b[2], b[5]);
}

int kvuPARAInterface::DrawBodyFaces(int body, const kvuMaterial* material) {
    SetCurrentKernelInterface(this);
    // Stored because the facets reach the scene through a callback that has no argument for a
    // material. A null material keeps the stored one, which therefore stays in force for later
    // bodies.
    if (material)
        m_material = *material;
    int n = 0;
    PK_FACE_t* faces = nullptr;
    if (PK_BODY_ask_faces(body, &n, &faces) != PK_ERROR_no_errors) {
        n = 0;
        faces = nullptr;
    }
    if (m_pApp)
        m_pApp->SetProgress(1, n, 1);
    // The kernel calls the graphical entries from within this call, so the face entities exist
    // when it returns and the loop below can attach them. The progress calls stand around it, and
    // each closed face adds one of its own.
    PK_TOPOL_render_facet(1, &body, nullptr, 0, &m_facetOptions);
    if (m_pApp)
        m_pApp->SetProgress(0, 0, 0);
    for (int i = 0; i < n; ++i) {
        DrawFaceEdges(faces[i], material);
        if (m_pScene)
            m_pScene->AttachChild(body, faces[i]);
    }
    PK_MEMORY_free(faces);
    return 1;
}

// An edge between two faces comes up once for each of them and is attached to both. Answers 0 when
// the edges or one of the curves could not be asked.
int kvuPARAInterface::DrawFaceEdges(int face, const kvuMaterial* material) {
    int n = 0;
    PK_EDGE_t* edges = nullptr;
    if (PK_FACE_ask_edges(face, &n, &edges) != PK_ERROR_no_errors) {
        Message(kTextFaceEdges);
        return 0;
    }
    int result = 1;
    for (int i = 0; i < n; ++i) {
        const int edge = edges[i];
        PK_CURVE_t curve = 0;
        // Ends the loop rather than the function, so that the edge array is still freed below.
        if (PK_EDGE_ask_curve(edge, &curve) != PK_ERROR_no_errors) {
            result = 0;
            break;
        }
        if (curve) {
            PK_INTERVAL_t interval;
            if (PK_EDGE_find_interval(edge, &interval) == PK_ERROR_no_errors)
                DrawEdge(edge, curve, interval, material);
        } else {
            // An edge without a curve of its own is drawn from its first fin's curve.
            int nFins = 0;
            // Stays null when the query fails, so the free below is reached on each path with
            // either the kernel's array or null.
            PK_FIN_t* fins = nullptr;
            if (PK_EDGE_ask_fins(edge, &nFins, &fins) != PK_ERROR_no_errors) {
                Message(kTextEdgeFins);
            } else if (nFins > 0) {
                PK_CURVE_t finCurve = 0;
                PK_CLASS_t cls = PK_CLASS_null;
                PK_VECTOR_t ends[2];
                PK_INTERVAL_t interval;
                PK_LOGICAL_t sense = PK_LOGICAL_true;
                if (PK_FIN_ask_geometry(fins[0], PK_LOGICAL_true, &finCurve, &cls, ends, &interval, &sense) ==
                        PK_ERROR_no_errors &&
                    finCurve)
                    DrawEdge(edge, finCurve, interval, material);
            }
            PK_MEMORY_free(fins);
        }
        if (m_pScene)
            m_pScene->AttachChild(face, edge);
    }
    PK_MEMORY_free(edges);
    return result;
}

// The counterpart of DrawFaceEdges for bodies shown without faces: the edges hang directly under
// the body. An edge whose curve or interval cannot be asked is left out and the loop goes on.
int kvuPARAInterface::DrawBodyEdges(int body, const kvuMaterial* material) {
    int n = 0;
    PK_EDGE_t* edges = nullptr;
    if (PK_BODY_ask_edges(body, &n, &edges) != PK_ERROR_no_errors) {
        Message(kTextBodyEdges);
        return 0;
    }
    for (int i = 0; i < n; ++i) {
        PK_CURVE_t curve = 0;
        PK_INTERVAL_t interval;
        if (PK_EDGE_ask_curve(edges[i], &curve) == PK_ERROR_no_errors && curve &&
            PK_EDGE_find_interval(edges[i], &interval) == PK_ERROR_no_errors)
            DrawEdge(edges[i], curve, interval, material);
        if (m_pScene)
            m_pScene->AttachChild(body, edges[i]);
    }
    PK_MEMORY_free(edges);
    return 1;
}

int kvuPARAInterface::DrawEdge(int edge, int curve, const PK_INTERVAL_t& interval,
                               const kvuMaterial* material) {
    // The chord tolerance and angle are those of the facet options, so the edges of a solid follow
    // the same settings as its facets. This is why DrawBody sets the tolerances before it draws.
    const PK_TOPOL_facet_mesh_2_o_t& c = m_facetOptions.control;
    int n = 0;
    PK_VECTOR_t* vectors = nullptr;
    if (PK_CURVE_output_vectors(curve, interval, 0, c.curve_chord_tol, c.curve_chord_ang, 0.0, &n,
                                &vectors) != PK_ERROR_no_errors)
        return 0;
    // The points are flattened to x, y, z triples for the scene, so 5 points become 15 doubles.
    // The kernel's array can be freed once they are copied, and an edge without points is passed
    // as count 0 and null.
    std::vector<double> points(static_cast<std::size_t>(n > 0 ? n : 0) * 3);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k)
            points[static_cast<std::size_t>(3 * i + k)] = vectors[i].coord[k];
    PK_MEMORY_free(vectors);
    if (m_pScene)
        m_pScene->CreateEdge(edge, 3 * n, points.empty() ? nullptr : points.data(), material);
    return 1;
}

IKIVUEnt* kvuPARAInterface::RenderBodyFaces(int body, int replace, const kvuMaterial* material) {
    if (!m_pScene)
        return nullptr;
    // The old entity must go before the new one is created, because both carry the body's tag as
    // their id.
    if (replace)
        m_pScene->DeleteEntityById(body, 1);
    IKIVUEnt* entity = m_pScene->CreateSmoothBody(body, material);
    DrawBodyFaces(body, material);
    return entity;
}

// Works like RenderBodyFaces, but makes an entity from edges alone. Without a scene it answers
// null and draws nothing.
IKIVUEnt* kvuPARAInterface::RenderBodyEdges(int body, int replace, const kvuMaterial* material) {
    if (!m_pScene)
        return nullptr;
    if (replace)
        m_pScene->DeleteEntityById(body, 1);
    IKIVUEnt* entity = m_pScene->CreateCompBody(body, material);
    DrawBodyEdges(body, material);
    return entity;
}

// ---- Assemblies -------------------------------------------------------------------------------------

void kvuPARAInterface::ExpandAssembly(int assembly, std::vector<int>& transforms) {
    // The list grows by one entry per level, so its size is the nesting depth. Deeper levels are
    // dropped silently, which also bounds the recursion.
    if (static_cast<int>(transforms.size()) >= kMaxAssemblyDepth)
        return;
    int n = 0;
    PK_INSTANCE_t* instances = nullptr;
    if (PK_ASSEMBLY_ask_instances(assembly, &n, &instances) != PK_ERROR_no_errors)
        return;
    for (int i = 0; i < n; ++i) {
        const int instance = instances[i];
        PK_INSTANCE_sf_t sf;
        if (PK_INSTANCE_ask(instance, &sf) != PK_ERROR_no_errors)
            continue;
        // The group carries the instance's tag and is made before its contents, which are added to
        // it by that tag further down.
        if (m_pScene)
            m_pScene->CreateGroup(instance, 0, nullptr, nullptr);
        const int cls = ClassOf(sf.part);
        if (cls == PK_CLASS_body) {
            // The instance is drawn from a copy because TransformBody moves the body itself;
            // moving the part would displace every other instance of it.
            PK_ENTITY_t copy = 0;
            if (PK_ENTITY_copy(sf.part, &copy) != PK_ERROR_no_errors)
                copy = 0;
            // The instance's own transform first, then the enclosing ones from the innermost out. A
            // copy that cannot be placed is not drawn at a wrong place.
            bool placed = copy != 0;
            if (placed && sf.transf)
                placed = TransformBody(copy, sf.transf) == PK_ERROR_no_errors;
            // Counts down from the end of the list: with [A, B] and the instance's own transform
            // T, the copy receives T, then B, then A. A 0 entry stands for no transform and is
            // skipped.
            for (std::size_t k = transforms.size(); placed && k-- > 0;)
                if (transforms[k])
                    placed = TransformBody(copy, transforms[k]) == PK_ERROR_no_errors;
            if (copy && !placed)
                DeleteEntity(copy);
            if (placed) {
                DrawBody(copy, nullptr);
                // The entity can be looked up only after DrawBody has created it. It may still be
                // null, and the steps below allow for that.
                IKIVUEnt* entity = m_pScene ? m_pScene->FindEntity(copy) : nullptr;
                if (entity)
                    m_pScene->AddToGroup(instance, 1, &entity);
                // The first placed instance of a part chooses the colour and later ones find it in
                // the map. Red and blue are random in steps of 0.01 and capped at 0.8, so a draw
                // of 93 gives 0.8; green is fixed at 0.3.
                auto found = g_partColours.find(sf.part);
                if (found == g_partColours.end()) {
                    PartColour colour;
                    colour.rgba[0] = static_cast<float>(std::min((std::rand() % 100) / 100.0, 0.8));
                    colour.rgba[1] = 0.3f;
                    colour.rgba[2] = static_cast<float>(std::min((std::rand() % 100) / 100.0, 0.8));
                    colour.rgba[3] = 0.0f;
                    found = g_partColours.emplace(sf.part, colour).first;
                }
                if (entity) {
                    entity->SetColor(found->second.rgba);
                    entity->SetOwnMaterial(1);
                }
                found->second.instances.push_back(instance);
            }
        } else if (cls == PK_CLASS_assembly) {
            // Pushed even when it is 0, because the size of the list also serves as the depth. The
            // pop after the recursion restores the list for the next instance.
            transforms.push_back(sf.transf);
            ExpandAssembly(sf.part, transforms);
            transforms.pop_back();
            int nChildren = 0;
            PK_INSTANCE_t* children = nullptr;
            // Runs after the recursion, since the children's groups do not exist before it. A
            // child without an entity, for example one below the depth limit, is passed over.
            if (m_pScene && PK_ASSEMBLY_ask_instances(sf.part, &nChildren, &children) == PK_ERROR_no_errors) {
                for (int k = 0; k < nChildren; ++k) {
                    IKIVUEnt* child = m_pScene->FindEntity(children[k]);
                    if (child)
                        m_pScene->AddToGroup(instance, 1, &child);
                }
            }
            PK_MEMORY_free(children);
        }
        if (m_pScene)
            m_pScene->AddToBaseListById(instance);
    }
    PK_MEMORY_free(instances);
}

// ---- Preview ----------------------------------------------------------------------------------------

int kvuPARAInterface::PreviewPart(const char* fileName, CDC* device, const RECT* rect) {
    // With neither a name nor a device the call only prepares for later previews: it stores the
    // rectangle, starts the session and resets the receive and line options. The answer is then
    // that of StartSession.
    if (!fileName && !device) {
        if (rect)
            m_previewRect = *rect;
        const int started = StartSession();
        PK_PART_receive_o_m(m_receiveOptions);
        PK_TOPOL_render_line_o_m(m_lineOptions);
        return started;
    }
    if (!fileName)
        return 0;
    // The line output of the render finds its device, scale and offsets through the current
    // object, so this is set before anything is drawn.
    SetCurrentKernelInterface(this);
    m_pPreviewDevice = device;
    // The picture fits the rectangle it is drawn into.
    if (rect)
        m_previewRect = *rect;
    const int format = FormatOfName(fileName);
    if (!format)
        return 0;
    const std::string key(fileName, std::strlen(fileName) - 4);
    m_receiveOptions.o_t_version = 6;
    m_receiveOptions.transmit_format = format;
    m_receiveOptions.receive_version = PK_receive_version_latest_c;
    m_receiveOptions.attdefs = PK_receive_attdefs_keep_c;
    m_receiveOptions.receive_user_fields = PK_LOGICAL_false;

    // Taken before the receive, so that the clean-up can tell the preview's parts from those the
    // user has open.
    const std::vector<int> before = SessionParts();
    int n = 0;
    PK_PART_t* parts = nullptr;
    if (PK_PART_receive(key.c_str(), &m_receiveOptions, &n, &parts) != PK_ERROR_no_errors) {
        m_pPreviewDevice = nullptr;
        return 0;
    }
    int answer = 0;
    if (n >= 1) {
        // From here to the matching reset the callbacks draw lines on the device instead of
        // collecting facets. If the flag stayed set, later renders would add no faces to the
        // scene.
        SetPreviewFlag(1);
        PK_BOX_t box = {{0.0, 0.0, 0.0, 0.0, 0.0, 0.0}};
        PK_TOPOL_find_box(parts[0], &box);
        // Turning about the middle of the box tilts the body in place. Only the first part of the
        // file is shown.
        const double centre[3] = {0.5 * (box.coord[0] + box.coord[3]), 0.5 * (box.coord[1] + box.coord[4]),
                                  0.5 * (box.coord[2] + box.coord[5])};
        const double xAxis[3] = {1.0, 0.0, 0.0};
        const double yAxis[3] = {0.0, -1.0, 0.0};
        // Two turns of 30 degrees, the first about x and the second about the negative y
        // direction, give a slanted view.
        const int first = MakeRotation(centre, xAxis, 0.5235987755982984);
        const int second = MakeRotation(centre, yAxis, 0.5235987755982984);
        PK_TRANSF_t view = 0;
        // If a rotation could not be made, the view stays 0 and the part is drawn without one. The
        // two factors can be deleted once the product exists, but the view itself has to live
        // until the render has returned.
        if (first && second)
            PK_TRANSF_transform(first, second, &view);
        DeleteEntity(first);
        DeleteEntity(second);
        m_previewTransform = view;
        PK_TOPOL_render_line(1, &parts[0], nullptr, view, &m_lineOptions);
        DeleteEntity(view);
        m_previewTransform = 0;
        SetPreviewFlag(0);
        answer = 1;
    }
    PK_MEMORY_free(parts);
    // Every part the receive brought into the session goes, also the bodies an assembly instances.
    std::vector<int> received;
    // Compares the session's parts with the earlier list, because the array from the receive names
    // the top parts alone and deleting just those would leave the rest behind.
    for (int part : SessionParts())
        if (std::find(before.begin(), before.end(), part) == before.end())
            received.push_back(part);
    if (!received.empty())
        PK_ENTITY_delete(static_cast<int>(received.size()), received.data());
    m_pPreviewDevice = nullptr;
    return answer;
}

// ---- Kernel services --------------------------------------------------------------------------------

int kvuPARAInterface::GetEntityBox(IKIVUEnt* entity, double* box) {
    if (!entity || !box)
        return PK_ERROR_null_arg_address;
    // The scene's ids are wider than kernel tags. An id that is not positive or does not fit an
    // int is refused here, since the cast would turn it into some other tag.
    const long long id = entity->GetId();
    if (id <= 0 || id > std::numeric_limits<int>::max())
        return PK_ERROR_not_an_entity;
    PK_BOX_t b;
    const PK_ERROR_code_t err = PK_TOPOL_find_box(static_cast<int>(id), &b);
    if (err != PK_ERROR_no_errors)
        return err;
    for (int i = 0; i < 6; ++i)
        box[i] = b.coord[i];
    return PK_ERROR_no_errors;
}

// Flag 0 turns a tag into its identifier and answers -1 on failure; the class and part are not
// used then. Flag 1 finds the entity of the given class and identifier within the part and answers
// 0 on failure, as do other flags.
int kvuPARAInterface::MapIdentifier(int tagOrIdentifier, int flag, int entityClass, int part) {
    if (flag == 0) {
        int identifier = -1;
        if (PK_ENTITY_ask_identifier(tagOrIdentifier, &identifier) != PK_ERROR_no_errors)
            return -1;
        return identifier;
    }
    if (flag == 1) {
        PK_ENTITY_t entity = 0;
        if (PK_PART_find_entity_by_ident(part, entityClass, tagOrIdentifier, &entity) != PK_ERROR_no_errors)
            return 0;
        return entity;
    }
    return 0;
}

// The outputs are written on success only. The array may be declined with null; otherwise the
// caller releases it with delete[].
int kvuPARAInterface::AskParts(int* count, int** parts) {
    if (!count)
        return PK_ERROR_null_arg_address;
    int n = 0;
    PK_PART_t* list = nullptr;
    const PK_ERROR_code_t err = PK_SESSION_ask_parts(&n, &list);
    if (err != PK_ERROR_no_errors)
        return err;
    const std::vector<int> copy(list, list + n);
    PK_MEMORY_free(list);
    *count = n;
    if (parts)
        *parts = NewArray(copy);
    return PK_ERROR_no_errors;
}

// Answers the tag of a new copy that the caller owns, or 0 for an index out of range or a failed
// copy. The listed body stays as it is.
int kvuPARAInterface::CopyListedBody(int index) {
    if (index < 0 || index >= static_cast<int>(m_bodies.size()))
        return 0;
    int copy = 0;
    int ifail = 0;
    COPYEN(&m_bodies[static_cast<std::size_t>(index)], &copy, &ifail);
    return ifail == 0 ? copy : 0;
}

// Hands the original tags to the caller and keeps copies in their place, so that the list survives
// when the caller changes or deletes the originals.
int kvuPARAInterface::TakeBodyList(int** bodies) {
    if (bodies)
        *bodies = nullptr;
    const int n = static_cast<int>(m_bodies.size());
    if (n <= 0)
        return n;
    // Has to be filled before the loop below, which overwrites the list with the copies.
    if (bodies)
        *bodies = NewArray(m_bodies);
    for (int& body : m_bodies) {
        int copy = 0;
        int ifail = 0;
        COPYEN(&body, &copy, &ifail);
        // A body that could not be copied is not kept: the caller owns the original now.
        body = ifail == 0 ? copy : 0;
    }
    return n;
}

// Unlike TakeBodyList, this hands out the very tags that the list keeps: the array is the
// caller's, the bodies stay shared.
int kvuPARAInterface::GetBodyList(int** bodies) {
    if (bodies)
        *bodies = NewArray(m_bodies);
    return static_cast<int>(m_bodies.size());
}

// Lists the direct children of the assembly behind the instance; deeper levels are not searched. A
// non-zero kind selects children that are assemblies, 0 those that are bodies. An instance of a
// body has no children and answers 0.
int kvuPARAInterface::GetChildInstances(int kind, int instance, int** instances) {
    if (instances)
        *instances = nullptr;
    PK_INSTANCE_sf_t sf;
    if (PK_INSTANCE_ask(instance, &sf) != PK_ERROR_no_errors || ClassOf(sf.part) != PK_CLASS_assembly)
        return 0;
    int n = 0;
    PK_INSTANCE_t* children = nullptr;
    if (PK_ASSEMBLY_ask_instances(sf.part, &n, &children) != PK_ERROR_no_errors)
        return 0;
    const int wanted = kind != 0 ? PK_CLASS_assembly : PK_CLASS_body;
    std::vector<int> list;
    for (int i = 0; i < n; ++i) {
        PK_INSTANCE_sf_t child;
        if (PK_INSTANCE_ask(children[i], &child) == PK_ERROR_no_errors && ClassOf(child.part) == wanted)
            list.push_back(children[i]);
    }
    PK_MEMORY_free(children);
    if (instances)
        *instances = NewArray(list);
    return static_cast<int>(list.size());
}

// Wraps the part in a new empty assembly, with transform 0 for no displacement. The answer is the
// kernel's error code and not a yes or no.
int kvuPARAInterface::CreateInstance(int part, int* instance) {
    if (!instance)
        return PK_ERROR_null_arg_address;
    PK_ASSEMBLY_t assembly = 0;
    PK_ERROR_code_t err = PK_ASSEMBLY_create_empty(&assembly);
    if (err != PK_ERROR_no_errors)
        return err;
    PK_INSTANCE_sf_t sf;
    sf.assembly = assembly;
    sf.transf = 0;
    sf.part = part;
    err = PK_INSTANCE_create(&sf, instance);
    // An assembly that could not take the instance is not left behind.
    if (err != PK_ERROR_no_errors)
        DeleteEntity(assembly);
    return err;
}

void kvuPARAInterface::FillBodyCheckOptions(PK_BODY_check_o_t& options) {
    PK_BODY_check_o_m(options);
    options.o_t_version = 1;
    // The kernel may report up to ten faults; CheckBody passes on their number and names the
    // first.
    options.max_faults = 10;
    options.geom = PK_check_geom_yes_c;
    options.bgeom = PK_check_bgeom_yes_c;
    options.mesh = PK_check_mesh_yes_c;
    options.top_geo = PK_check_top_geo_yes_c;
    options.size_box = PK_check_size_box_yes_c;
    options.fa_X = PK_check_fa_X_yes_c;
    options.loops = PK_check_loops_yes_c;
    options.fa_fa = PK_check_fa_fa_yes_c;
    options.sh = PK_check_sh_yes_c;
}

// Answers 0 when the check could not be carried out, with both outputs unchanged. The text is
// replaced only when a fault is reported, so a caller who reuses the string should go by the
// count.
int kvuPARAInterface::CheckBody(int body, int* faultCount, CString& text) {
    PK_BODY_check_o_t options;
    FillBodyCheckOptions(options);
    int n = 0;
    PK_check_fault_t* faults = nullptr;
    const PK_ERROR_code_t err = PK_BODY_check(body, &options, &n, &faults);
    if (err == PK_ERROR_check_not_run || err == PK_ERROR_check_failed) {
        PK_MEMORY_free(faults);
        return 0;
    }
    if (err != PK_ERROR_no_errors)
        n = 0;
    if (faultCount)
        *faultCount = n;
    if (n > 0 && faults) {
        const int state = faults[0].state;
        // Set before the search, so that a state missing from the table still gets a text.
        text = kTextNoState;
        for (int i = 0; i < kCheckStateCount; ++i)
            if (m_checkStates[i] == state) {
                text = m_checkStateNames[i];
                break;
            }
    }
    PK_MEMORY_free(faults);
    return 1;
}

// Answers the kernel's error code; the copy is a separate entity that the caller has to delete.
int kvuPARAInterface::CopyEntity(int tag, int* copy) {
    if (!copy)
        return PK_ERROR_null_arg_address;
    return PK_ENTITY_copy(tag, copy);
}

int kvuPARAInterface::DeleteEntities(int count, const int* tags) {
    if (count > 0 && tags)
        PK_ENTITY_delete(count, tags);
    return 1;
}

// Moves the body itself and answers the kernel's error code, so 0 means success here.
// ExpandAssembly compares with PK_ERROR_no_errors for this reason.
int kvuPARAInterface::TransformBody(int body, int transform) {
    return PK_BODY_transform(body, transform, QV_RESABS, nullptr, nullptr, nullptr);
}

// The faces are deleted under a partition mark. A deletion that the kernel refuses, or whose local
// check finds the healed body invalid or inside out, is rolled back and answered with the kernel's
// error (PK_ERROR_operation_failed for a refusal by the check); the mark is deleted in both cases,
// so that nothing of the attempt stays in the partition.
int kvuPARAInterface::DeleteFaces(int* faces, int count, int option, int flagA, int flagB, int* newFaceCount,
                                  int* firstFault) {
    // Cleared before the arguments are checked, so the outputs are defined on every return. A
    // count below 1 counts as nothing to do and answers 0.
    if (newFaceCount)
        *newFaceCount = 0;
    if (firstFault)
        *firstFault = 0;
    if (count < 1)
        return 0;
    if (!faces)
        return PK_ERROR_null_arg_address;
    PK_BODY_t body = PK_ENTITY_null;
    PK_PARTITION_t partition = PK_ENTITY_null;
    PK_PMARK_t mark = PK_ENTITY_null;
    // The mark has to be set before the deletion, since it is the state to return to. If the body,
    // the partition or the mark cannot be had, mark stays null and the deletion runs without a
    // rollback.
    if (PK_FACE_ask_body(faces[0], &body) == PK_ERROR_no_errors &&
        PK_ENTITY_ask_partition(body, &partition) == PK_ERROR_no_errors)
        PK_PARTITION_make_pmark(partition, &mark);
    int n = 0;
    PK_BODY_t* results = nullptr;
    PK_local_check_t* faults = nullptr;
    PK_ERROR_code_t error = PK_FACE_delete(count, faces, option, flagA ? PK_LOGICAL_true : PK_LOGICAL_false,
                                           flagB ? PK_LOGICAL_true : PK_LOGICAL_false, &n, &results, &faults);
    // Read before the arrays are freed. Only the first check result is looked at, and it reaches
    // the caller even when the deletion is rolled back below.
    const int fault = error == PK_ERROR_no_errors && n > 0 && faults ? faults[0] : 0;
    if (firstFault)
        *firstFault = fault;
    PK_MEMORY_free(results);
    PK_MEMORY_free(faults);
    // A check result of failed or negated is turned into an error here, so that it takes the same
    // rollback path as a refusal by the kernel.
    if (error == PK_ERROR_no_errors && (fault == PK_local_check_failed_c || fault == PK_local_check_negated_c))
        error = PK_ERROR_operation_failed;
    if (error == PK_ERROR_no_errors) {
        if (newFaceCount)
            *newFaceCount = n;
    } else if (mark != PK_ENTITY_null) {
        PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    // Comes after the rollback, which still needs the mark.
    if (mark != PK_ENTITY_null)
        PK_PMARK_delete(1, &mark, nullptr, nullptr);
    return error;
}
