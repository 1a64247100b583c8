/*
 * Wraps the kernel's C calls so that tests can work with plain int tags, vectors and geometry
 * values. The creation helpers and the part receiver first make sure that a session runs, while
 * the query helpers expect tags from a session that is already running. Arrays returned by the
 * kernel are copied into vectors and then freed here, so callers own no kernel memory. Creation
 * and geometry calls report a kernel error as a non-fatal test failure and still return, which
 * leaves the caller to cope with a zero tag. Two scoped guards replace global state, the message
 * hook and a mode switch, and put the former setting back on destruction.
 */
#include "KernelFixtures.h"

#include <gtest/gtest.h>

#include "MIL/para/MDL/MDLMessage.h"
#include "geometry/QVTolerance.h"
#include "pk/api/pk.h"

namespace mdltest {

namespace {

// The recorder that receives failure texts, or null when there is none. The static hook function
// reaches its object through this pointer.
FailureRecorder* g_recorder = nullptr;

PK_VECTOR_t Vec(double x, double y, double z) {
    PK_VECTOR_t v;
    v.coord[0] = x;
    v.coord[1] = y;
    v.coord[2] = z;
    return v;
}

PK_VECTOR_t Vec(const QVPosition& p) { return Vec(p.x(), p.y(), p.z()); }
PK_VECTOR_t Vec(const QVVector& v) { return Vec(v.x(), v.y(), v.z()); }

// A frame with the given axis and any reference direction perpendicular to it.
PK_AXIS2_sf_t Frame(const QVPosition& origin, const QVVector& axis) {
    // The axis is copied as it stands, without normalising, and the kernel expects unit vectors.
    // The zero hint expresses no preference for the reference direction.
    PK_AXIS2_sf_t frame;
    frame.location = Vec(origin);
    frame.axis = Vec(axis);
    PK_VECTOR_t hint = Vec(0.0, 0.0, 0.0);
    PK_VECTOR_perpendicular(frame.axis, hint, &frame.ref_direction);
    return frame;
}

}  // namespace

void StartKernel() {
    PK_LOGICAL_t running = PK_LOGICAL_false;
    PK_SESSION_is_running(&running);
    // A session that is already running is kept, so every helper can call this function first at
    // no risk of a second start.
    if (running) return;
    PK_SESSION_start_o_t options;
    PK_SESSION_start_o_m(options);
    // A failed assertion returns from this function only; the calling helper carries on with its
    // kernel call.
    ASSERT_EQ(PK_SESSION_start(&options), PK_ERROR_no_errors);
}

std::vector<int> ReceiveParts(const std::string& relativePath) {
    StartKernel();
    std::string key = std::string(KIVU_DATA_DIR) + "/" + relativePath;
    // The kernel is given a key without its extension: "xt/nut.x_t" becomes the data folder
    // followed by "/xt/nut".
    key = key.substr(0, key.rfind('.'));
    PK_PART_receive_o_t options;
    PK_PART_receive_o_m(options);
    int n = 0;
    PK_PART_t* parts = nullptr;
    const PK_ERROR_code_t err = PK_PART_receive(key.c_str(), &options, &n, &parts);
    EXPECT_EQ(err, PK_ERROR_no_errors) << relativePath;
    // After an error the count is taken as 0 whatever n holds, so the result is empty. The copy
    // must come before the array is freed.
    std::vector<int> out(parts, parts + (err == PK_ERROR_no_errors ? n : 0));
    PK_MEMORY_free(parts);
    return out;
}

int ReceiveBody(const std::string& relativePath) {
    const std::vector<int> parts = ReceiveParts(relativePath);
    // An empty list gives 0, the null tag, which callers can test for.
    return parts.empty() ? 0 : parts.front();
}

std::vector<int> FacesOf(int body) {
    // The count and the pointer start at 0 and null, so a query that leaves them alone yields an
    // empty vector. The other list queries rely on the same start values.
    int n = 0;
    PK_FACE_t* faces = nullptr;
    PK_BODY_ask_faces(body, &n, &faces);
    std::vector<int> out(faces, faces + n);
    PK_MEMORY_free(faces);
    return out;
}

std::vector<int> EdgesOf(int body) {
    int n = 0;
    PK_EDGE_t* edges = nullptr;
    PK_BODY_ask_edges(body, &n, &edges);
    std::vector<int> out(edges, edges + n);
    PK_MEMORY_free(edges);
    return out;
}

int MakeLine(const QVPosition& point, const QVVector& direction) {
    StartKernel();
    PK_LINE_sf_t sf;
    sf.basis_set.location = Vec(point);
    sf.basis_set.axis = Vec(direction);
    // If creation fails without setting the tag, 0 is returned along with the recorded test
    // failure. The other creation helpers follow this pattern.
    PK_LINE_t line = 0;
    EXPECT_EQ(PK_LINE_create(&sf, &line), PK_ERROR_no_errors);
    return line;
}

int MakeCircle(const QVPosition& centre, const QVVector& axis, double radius) {
    StartKernel();
    PK_CIRCLE_sf_t sf;
    sf.basis_set = Frame(centre, axis);
    sf.radius = radius;
    PK_CIRCLE_t circle = 0;
    EXPECT_EQ(PK_CIRCLE_create(&sf, &circle), PK_ERROR_no_errors);
    return circle;
}

int MakePlane(const QVPosition& point, const QVVector& normal) {
    StartKernel();
    PK_PLANE_sf_t sf;
    sf.basis_set = Frame(point, normal);
    PK_PLANE_t plane = 0;
    EXPECT_EQ(PK_PLANE_create(&sf, &plane), PK_ERROR_no_errors);
    return plane;
}

int MakeCylinder(const QVPosition& point, const QVVector& axis, double radius) {
    StartKernel();
    PK_CYL_sf_t sf;
    sf.basis_set = Frame(point, axis);
    sf.radius = radius;
    PK_CYL_t cyl = 0;
    EXPECT_EQ(PK_CYL_create(&sf, &cyl), PK_ERROR_no_errors);
    return cyl;
}

int MakeCone(const QVPosition& point, const QVVector& axis, double radius, double halfAngle) {
    StartKernel();
    PK_CONE_sf_t sf;
    sf.basis_set = Frame(point, axis);
    // The radius is measured in the plane through the given point, and the half angle is in
    // radians.
    sf.radius = radius;
    sf.semi_angle = halfAngle;
    PK_CONE_t cone = 0;
    EXPECT_EQ(PK_CONE_create(&sf, &cone), PK_ERROR_no_errors);
    return cone;
}

int MakeSphere(const QVPosition& centre, double radius) {
    StartKernel();
    PK_SPHERE_sf_t sf;
    // A sphere needs a full frame although its shape has no axis; the fixed z axis only settles
    // how the surface is parametrised.
    sf.basis_set = Frame(centre, QVVector(0.0, 0.0, 1.0));
    sf.radius = radius;
    PK_SPHERE_t sphere = 0;
    EXPECT_EQ(PK_SPHERE_create(&sf, &sphere), PK_ERROR_no_errors);
    return sphere;
}

int MakeTorus(const QVPosition& centre, const QVVector& axis, double majorRadius, double minorRadius) {
    StartKernel();
    PK_TORUS_sf_t sf;
    sf.basis_set = Frame(centre, axis);
    sf.major_radius = majorRadius;
    sf.minor_radius = minorRadius;
    PK_TORUS_t torus = 0;
    EXPECT_EQ(PK_TORUS_create(&sf, &torus), PK_ERROR_no_errors);
    return torus;
}

int MakeTrimmed(int curve, double t1, double t2) {
    int trimmed = 0;
    int ifail = 0;
    // This older kernel interface takes its inputs by address and reports errors through the last
    // argument instead of a return value. The curve must already exist, so no session is started
    // here.
    CRTRCU(&curve, &t1, &t2, &trimmed, &ifail);
    EXPECT_EQ(ifail, 0);
    return trimmed;
}

// The former hook and its data are read in the initialiser list, before the body replaces them;
// read any later, they would be this recorder's own.
FailureRecorder::FailureRecorder() : m_previousData(GetMessageHookData()), m_previousHook(GetMessageHook()) {
    g_recorder = this;
    SetMessageHook(&FailureRecorder::Record, this);
}

FailureRecorder::~FailureRecorder() {
    // The former hook goes back first, so no failure text is sent here once the recorder pointer
    // is cleared.
    SetMessageHook(m_previousHook, m_previousData);
    g_recorder = nullptr;
}

int FailureRecorder::Record(int code, void* data) {
    // For this code the data argument is the failure text and not the pointer given at
    // registration, hence the global. The text is copied, so it outlives the caller's buffer.
    if (code == MIL_MESSAGE_FAILURE_TEXT && g_recorder && data) g_recorder->m_texts.emplace_back(static_cast<const char*>(data));
    return 0;
}

std::vector<std::string> FailureRecorder::Messages() const {
    std::vector<std::string> out;
    for (const std::string& text : m_texts) {
        const std::string head = "MIL : ";
        const std::size_t end = text.find("\n\t[ File <");
        // For "MIL : Not an Entity\n\t[ File <..." the head takes 6 characters and the marker is
        // found at 19, so 13 characters from position 6 remain: "Not an Entity". A text without
        // the head or the marker, such as one cut short, is returned whole.
        out.push_back(text.compare(0, head.size(), head) == 0 && end != std::string::npos
                          ? text.substr(head.size(), end - head.size())
                          : text);
    }
    return out;
}

std::string FailureRecorder::LastMessage() const {
    const std::vector<std::string> all = Messages();
    return all.empty() ? std::string() : all.back();
}

int ClassOf(int entity) {
    PK_CLASS_t cls = PK_CLASS_null;
    PK_ENTITY_ask_class(entity, &cls);
    return cls;
}

int EdgeCurveClass(int edge) {
    PK_CURVE_t curve = PK_ENTITY_null;
    PK_EDGE_ask_curve(edge, &curve);
    // An edge without its own curve leaves the null tag here, and 0 is returned without asking the
    // kernel for the class of nothing.
    return curve ? ClassOf(curve) : 0;
}

std::vector<int> FinsOf(int edge) {
    int n = 0;
    PK_FIN_t* fins = nullptr;
    PK_EDGE_ask_fins(edge, &n, &fins);
    std::vector<int> out(fins, fins + n);
    PK_MEMORY_free(fins);
    return out;
}

std::vector<int> LoopsOf(int face) {
    int n = 0;
    PK_LOOP_t* loops = nullptr;
    PK_FACE_ask_loops(face, &n, &loops);
    std::vector<int> out(loops, loops + n);
    PK_MEMORY_free(loops);
    return out;
}

int LoopType(int loop) {
    PK_LOOP_type_t type = 0;
    PK_LOOP_ask_type(loop, &type);
    return type;
}

bool FinIsPositive(int fin) {
    PK_LOGICAL_t positive = PK_LOGICAL_false;
    PK_FIN_is_positive(fin, &positive);
    return positive != 0;
}

OrientationModeGuard::OrientationModeGuard(int mode) {
    // The present mode must be read before it is overwritten, since the destructor restores
    // exactly this value.
    GetQVGlobalMode(3, &m_saved);
    SetQVGlobalMode(3, mode);
}

OrientationModeGuard::~OrientationModeGuard() { SetQVGlobalMode(3, m_saved); }

namespace {

// Edge and fin queries return the same set of outputs, so both are converted here from kernel
// structures to plain values.
KernelGeometry FromKernel(PK_CURVE_t curve, const PK_VECTOR_t ends[2], const PK_INTERVAL_t& interval, PK_LOGICAL_t sense) {
    KernelGeometry g;
    g.curve = curve;
    for (int i = 0; i < 2; ++i) {
        g.ends[i] = QVPosition(ends[i].coord[0], ends[i].coord[1], ends[i].coord[2]);
        g.interval[i] = interval.value[i];
    }
    g.sense = sense != 0;
    return g;
}

}  // namespace

KernelGeometry EdgeGeometry(int edge) {
    // All outputs have start values, so a failed query gives curve 0 and zero ends rather than
    // indeterminate data.
    PK_CURVE_t curve = 0;
    PK_CLASS_t cls = 0;
    PK_VECTOR_t ends[2] = {};
    PK_INTERVAL_t interval = {};
    PK_LOGICAL_t sense = 1;
    EXPECT_EQ(PK_EDGE_ask_geometry(edge, PK_LOGICAL_true, &curve, &cls, ends, &interval, &sense), 0);
    return FromKernel(curve, ends, interval, sense);
}

KernelGeometry FinGeometry(int fin) {
    PK_CURVE_t curve = 0;
    PK_CLASS_t cls = 0;
    PK_VECTOR_t ends[2] = {};
    PK_INTERVAL_t interval = {};
    PK_LOGICAL_t sense = 1;
    EXPECT_EQ(PK_FIN_ask_geometry(fin, PK_LOGICAL_true, &curve, &cls, ends, &interval, &sense), 0);
    return FromKernel(curve, ends, interval, sense);
}

void EvalCurve(int curve, double t, QVPosition& position, QVVector& tangent) {
    // No derivatives are requested, so one element is enough: it receives the position, and the
    // tangent comes back separately.
    PK_VECTOR_t p[1];
    PK_VECTOR_t tan;
    EXPECT_EQ(PK_CURVE_eval_with_tangent(curve, t, 0, p, &tan), 0);
    position = QVPosition(p[0].coord[0], p[0].coord[1], p[0].coord[2]);
    tangent = QVVector(tan.coord[0], tan.coord[1], tan.coord[2]);
}

}  // namespace mdltest
