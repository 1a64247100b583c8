/*
 * Receives the kernel's graphical callbacks during a render and turns them into scene faces or
 * preview lines. In a normal render, opening a face empties the shared facet buffer, facet output
 * appends to it, and closing the face hands the gathered corners to the scene. With the preview
 * flag set, opening a body fits the picture into the rectangle and line output is drawn at once on
 * the device. The callbacks reach the session object through a process-wide pointer, so that
 * pointer and the flag must be set before the render starts.
 */
#include "MIL/para/MDL/kvuGraphicalOutput.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "MIL/para/MDL/kvuPARAInterface.h"
#include "afx/afxwin.h"
#include "interfaces/IKIVUApp.h"
#include "interfaces/IKIVUScene.h"

namespace {

constexpr int kBlock = 1000;          // doubles per block of the vertex buffer
constexpr int kFacetDoubles = 18;     // three (position, normal) pairs
constexpr double kTurn = 6.283185308; // a full turn, as the arc sampling counts it

// Not owned. The destructor of the session object resets it when it still points to that object.
kvuPARAInterface* g_current = nullptr;
int g_preview = 0;

// The facets of the face being rendered.
struct FacetBuffer {
    std::vector<double> values; // capacity = blocks x 1000, size = used
    int blocks = 0;

    // Swapping with an empty vector gives the memory back, which clear() would not promise. The
    // block count has to return to 0 with it, because Append takes it as the measure of the
    // capacity.
    void Empty() {
        std::vector<double>().swap(values);
        blocks = 0;
    }
    // Appends one facet, growing by one block when it would not fit; false when the buffer cannot
    // grow (the facet is dropped).
    bool Append(const double* positions, const double* normals) {
        const std::size_t used = values.size();
        // 55 facets fill 990 doubles of the first block; the 56th would need 1008, so the capacity
        // is raised to 2000.
        if (used + kFacetDoubles > static_cast<std::size_t>(blocks) * kBlock) {
            try {
                values.reserve(static_cast<std::size_t>(blocks + 1) * kBlock);
            } catch (const std::bad_alloc&) {
                return false;
            }
            // Counted after the reserve has succeeded, so that the block count does not claim room
            // that the vector lacks.
            ++blocks;
        }
        // Stores each corner as position then normal, three doubles each. The room is reserved by
        // now, so these inserts do not reallocate.
        for (int c = 0; c < 3; ++c) {
            values.insert(values.end(), positions + 3 * c, positions + 3 * c + 3);
            values.insert(values.end(), normals + 3 * c, normals + 3 * c + 3);
        }
        return true;
    }
};

FacetBuffer g_buffer;

bool IsLineSegment(int type) {
    return (type >= PK_GO_segment_line_first_c && type <= PK_GO_segment_line_last_c) ||
           (type >= PK_GO_segment_line_2_first_c && type <= PK_GO_segment_line_2_last_c);
}

// A device coordinate: truncated towards zero, kept inside the int range (NaN gives 0).
int DeviceCoordinate(double value) {
    if (!(value == value))
        return 0;
    // The value is clamped before the cast, because converting a double outside the int range is
    // undefined behaviour.
    constexpr double limit = 1073741824.0;
    return static_cast<int>(std::max(-limit, std::min(limit, value)));
}

struct Vec {
    double x, y, z;
};

Vec At(const double* g) {
    return Vec{g[0], g[1], g[2]};
}
Vec operator-(const Vec& a, const Vec& b) {
    return Vec{a.x - b.x, a.y - b.y, a.z - b.z};
}
double Dot(const Vec& a, const Vec& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec Cross(const Vec& a, const Vec& b) {
    return Vec{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(const Vec& a) {
    return std::sqrt(Dot(a, a));
}
// Answers false for a zero, NaN or infinite length and leaves out untouched. The negated
// comparison is what catches NaN.
bool Unit(const Vec& a, Vec& out) {
    const double n = Length(a);
    if (!(n > 0.0) || !std::isfinite(n))
        return false;
    out = Vec{a.x / n, a.y / n, a.z / n};
    return true;
}

// Draws model points on the preview device of the current object.
class PreviewPen {
public:
    explicit PreviewPen(const kvuPARAInterface& object)
        : m_device(object.GetPreviewDevice()), m_scale(object.GetPreviewScale()),
          m_x(object.GetPreviewXOffset()), m_y(object.GetPreviewYOffset()) {}

    // Must be asked before Move or Line, which use the device without testing it.
    bool Ready() const { return m_device != nullptr; }
    void Move(const Vec& p) { m_device->MoveTo(X(p), Y(p)); }
    void Line(const Vec& p) { m_device->LineTo(X(p), Y(p)); }

private:
    // Projects along z: the z coordinate plays no part, and x and y are scaled first and then
    // shifted by the offsets in device units.
    int X(const Vec& p) const { return DeviceCoordinate(m_scale * p.x + m_x); }
    int Y(const Vec& p) const { return DeviceCoordinate(m_scale * p.y + m_y); }

    CDC* m_device;
    double m_scale;
    int m_x;
    int m_y;
};

// The angle of a point about the centre in the frame (u, v) of a conic of radius r (the major
// radius of an ellipse).
double AngleOf(const Vec& point, const Vec& centre, const Vec& u, const Vec& v, double r) {
    const Vec d = point - centre;
    // r must be above 0, which the drawing functions check. For an ellipse, dividing by the major
    // radius gives the cosine of the parameter angle, the same angle that DrawConic steps through.
    double c = Dot(d, u) / r;
    // Snapped because acos is very steep near 1 and -1: an error of 1e-8 in the cosine would
    // already turn the angle by about 1.4e-4.
    if (std::fabs(c - 1.0) <= 1e-8)
        c = 1.0;
    if (std::fabs(c + 1.0) <= 1e-8)
        c = -1.0;
    c = std::max(-1.0, std::min(1.0, c));
    double angle = std::acos(c);
    // acos covers just the half turn on the side of v. A point in the direction of -v has cosine 0
    // and first gets 1.571; the correction makes it 4.712.
    if (Dot(d, v) < 0.0)
        angle = kTurn - angle;
    return angle;
}

// Draws the conic from `start` to `end` (radians) as a polyline of twelve segments per turn.
void DrawConic(PreviewPen& pen, const Vec& centre, const Vec& u, const Vec& v, double r1, double r2,
               double start, double end) {
    const double sweep = end - start;
    // A sweep of 2 radians gives 2 / 6.283 x 12 = 3.8, so three segments. A sweep below a twelfth
    // of a turn, a NaN or an absurdly large value falls back to a single chord, which also keeps
    // the division by count valid.
    const double steps = std::floor(sweep / kTurn * 12.0);
    const int count = steps >= 1.0 && steps <= 1e6 ? static_cast<int>(steps) : 1;
    // Runs to count inclusive: n segments need n + 1 points, and the last one lands on the end
    // angle.
    for (int i = 0; i <= count; ++i) {
        const double a = start + i * sweep / count;
        const double cu = std::cos(a) * r1;
        const double sv = std::sin(a) * r2;
        const Vec p{centre.x + cu * u.x + sv * v.x, centre.y + cu * u.y + sv * v.y,
                    centre.z + cu * u.z + sv * v.z};
        if (i == 0)
            pen.Move(p);
        else
            pen.Line(p);
    }
}

// Start and end angles of an arc in the frame (u, v); the end comes after the start.
void ArcAngles(const Vec& startPoint, const Vec& endPoint, const Vec& centre, const Vec& u, const Vec& v,
               double r, double& start, double& end) {
    start = AngleOf(startPoint, centre, u, v, r);
    end = AngleOf(endPoint, centre, u, v, r);
    // A start of 5 with an end of 1 becomes 5 to 7.283, so the arc runs on through the direction
    // of u instead of backwards.
    if (start > end)
        end += kTurn;
}

// Circles (3002 arc, 3003 full): centre, axis, radius[, start, end].
void DrawCircle(PreviewPen& pen, const double* g, int n, bool arc) {
    // The bounds are the doubles read below: 3 + 3 + 1 = 7 for a full circle, and 13 with the
    // start and end points of an arc.
    if (n < (arc ? 13 : 7))
        return;
    const Vec centre = At(g);
    const double r = g[6];
    Vec axis;
    if (!(r > 0.0) || !Unit(At(g + 3), axis))
        return;
    Vec u;
    // For an arc u points at the start point, so the start angle comes out as 0. A full circle may
    // begin anywhere, so whichever perpendicular of the axis the kernel returns will do.
    if (arc) {
        if (!Unit(At(g + 7) - centre, u))
            return;
    } else {
        PK_VECTOR_t a = {{axis.x, axis.y, axis.z}};
        PK_VECTOR_t hint = {{0.0, 0.0, 0.0}};
        PK_VECTOR_t perp;
        if (PK_VECTOR_perpendicular(a, hint, &perp) != PK_ERROR_no_errors)
            return;
        u = Vec{perp.coord[0], perp.coord[1], perp.coord[2]};
    }
    // With u perpendicular to the unit axis, v is a unit vector too, and growing angles turn
    // counter-clockwise about the axis.
    const Vec v = Cross(axis, u);
    double start = 0.0;
    double end = kTurn;
    if (arc)
        ArcAngles(At(g + 7), At(g + 10), centre, u, v, r, start, end);
    DrawConic(pen, centre, u, v, r, r, start, end);
}

// Ellipses (3004 arc, 3005 full): centre, major and minor directions, major and minor radius
// [, start, end].
void DrawEllipse(PreviewPen& pen, const double* g, int n, bool arc) {
    // Centre, two directions and two radii take 11 doubles; the end points of an arc bring it to
    // 17.
    if (n < (arc ? 17 : 11))
        return;
    const Vec centre = At(g);
    Vec u, v;
    const double r1 = g[9];
    const double r2 = g[10];
    if (!(r1 > 0.0) || !Unit(At(g + 3), u) || !Unit(At(g + 6), v))
        return;
    double start = 0.0;
    double end = kTurn;
    if (arc)
        ArcAngles(At(g + 11), At(g + 14), centre, u, v, r1, start, end);
    DrawConic(pen, centre, u, v, r1, r2, start, end);
}

// A line output of a preview, by its line type.
void DrawPreviewLine(const kvuPARAInterface& object, int ngeom, const double* g, int lineType) {
    // A new pen for each output picks up the placement that FitPreview stored when the body
    // segment was opened.
    PreviewPen pen(object);
    if (!pen.Ready() || !g || ngeom <= 0)
        return;
    switch (lineType) {
    case PK_GO_line_type_line_c:
        if (ngeom < 2)
            return;
        pen.Move(At(g));
        pen.Line(At(g + 3));
        return;
    case PK_GO_line_type_polyline_c:
        if (ngeom < 2)
            return;
        pen.Move(At(g));
        for (int i = 1; i < ngeom; ++i)
            pen.Line(At(g + 3 * i));
        return;
    case PK_GO_line_type_arc_c:
    case PK_GO_line_type_circle_c:
        DrawCircle(pen, g, ngeom, lineType == PK_GO_line_type_arc_c);
        return;
    case PK_GO_line_type_ellipse_arc_c:
    case PK_GO_line_type_ellipse_c:
        DrawEllipse(pen, g, ngeom, lineType == PK_GO_line_type_ellipse_arc_c);
        return;
    default:
        return;
    }
}

// Fits the preview picture of a body with this view box into the current object's rectangle.
void FitPreview(kvuPARAInterface& object, const double* box) {
    const RECT& r = object.GetPreviewRect();
    const double width = static_cast<double>(r.right) - r.left;
    const double height = static_cast<double>(r.bottom) - r.top;
    const double dx = box[3] - box[0];
    const double dy = box[4] - box[1];
    const double extent = std::max(dx, dy);
    // A body without extent in the view plane is drawn at scale 1 rather than divided by zero.
    const double scale = extent > 0.0 && std::isfinite(extent) ? width / extent * 0.95 : 1.0;
    // The offset centres the picture and cancels the box's low corner. For a square rectangle from
    // 0 to 200 and a box 10 to 30 in x and 0 to 10 in y, the scale is 9.5 and x is 5 - 95 = -90,
    // so the body spans 5 to 195 across.
    const int x = DeviceCoordinate((width - scale * dx) * 0.5 + (r.left - scale * box[0]));
    const int y = DeviceCoordinate((height - scale * dy) * 0.5 + (r.top - scale * box[1]));
    object.SetPreviewPlacement(scale, x, y);
}

} // namespace

void SetCurrentKernelInterface(kvuPARAInterface* object) {
    g_current = object;
}
kvuPARAInterface* GetCurrentKernelInterface() {
    return g_current;
}
void SetPreviewFlag(int flag) {
    g_preview = flag;
}
int GetPreviewFlag() {
    return g_preview;
}

int GetFacetBufferUsed() {
    return static_cast<int>(g_buffer.values.size());
}
int GetFacetBufferCapacity() {
    return g_buffer.blocks * kBlock;
}

void kvuGoOpenSegment(const int* segmentType, const int*, const int*, const int* geometryCount,
                      const double* geometry, const int*, const int*, int* fault) {
    if (!fault)
        return;
    *fault = 0;
    const int type = segmentType ? *segmentType : 0;
    // In a preview the body segment alone has an effect: its geometry is the view box, and the
    // placement made from it is needed before the first line is drawn. Other segments are answered
    // as handled.
    if (g_preview) {
        if (type == PK_GO_segment_body_c && g_current && geometry && geometryCount && *geometryCount >= 6)
            FitPreview(*g_current, geometry);
        return;
    }
    // Emptied on opening as well as on closing, so that facets left from a face that was not
    // closed cannot run into this one.
    if (type == PK_GO_segment_face_c)
        g_buffer.Empty();
    else if (type != PK_GO_segment_body_c)
        *fault = PK_GO_fault_unhandled_c;
}

void kvuGoOutputSegment(const int* segmentType, const int*, const int*, const int* geometryCount,
                        const double* geometry, const int* lineTypeCount, const int* lineTypes, int* fault) {
    if (!fault)
        return;
    *fault = 0;
    const int type = segmentType ? *segmentType : 0;
    const int ngeom = geometryCount ? *geometryCount : 0;
    const int nlntp = lineTypes && lineTypeCount ? *lineTypeCount : 0;
    // Outside a preview, line output is accepted and dropped without a fault; the edges of the
    // scene come from the interface's DrawEdge instead.
    if (IsLineSegment(type)) {
        if (type == PK_GO_segment_line_first_c && nlntp >= 4 && lineTypes[3] == PK_GO_line_type_skip_c)
            return;
        if (g_preview && g_current && nlntp >= 1)
            DrawPreviewLine(*g_current, ngeom, geometry, lineTypes[0]);
        return;
    }
    if (type == PK_GO_segment_facet_c) {
        // Accepts the one layout that Append can read: facet normals announced with the values 1
        // and 3, and at least six vectors. With six, the positions fill doubles 0 to 8 and the
        // normals start at double 9.
        const bool oneTriangle = nlntp >= 3 && lineTypes[0] == PK_GO_line_type_facet_normals_c &&
                                 lineTypes[1] == 1 && lineTypes[2] == 3;
        if (!oneTriangle || !geometry || ngeom < 6) {
            *fault = PK_GO_fault_unhandled_c;
            return;
        }
        // The normals are the second half of the geometry.
        if (!g_buffer.Append(geometry, geometry + static_cast<std::size_t>(ngeom / 2) * 3))
            *fault = PK_GO_fault_unhandled_c;
        return;
    }
    if (type == PK_GO_segment_ignored_1_c || type == PK_GO_segment_ignored_2_c)
        return;
    *fault = PK_GO_fault_unhandled_c;
}

void kvuGoCloseSegment(const int* segmentType, const int* tagCount, const int* tags, const int*,
                       const double*, const int*, const int*, int* fault) {
    if (!fault)
        return;
    *fault = 0;
    if (g_preview)
        return;
    const int type = segmentType ? *segmentType : 0;
    if (type == PK_GO_segment_face_c) {
        // The first tag becomes the id of the scene's face, under which DrawBodyFaces later
        // attaches it to the body. A face without facets still gets its entity, with count 0 and a
        // null pointer.
        if (g_current && tags && tagCount && *tagCount >= 1) {
            if (IKIVUScene* scene = g_current->GetScene()) {
                const int used = static_cast<int>(g_buffer.values.size());
                scene->CreateSmoothFace(tags[0], used, used > 0 ? g_buffer.values.data() : nullptr,
                                        &g_current->GetCurrentMaterial());
            }
            if (IKIVUApp* app = g_current->GetApp())
                app->SetProgress(2, 0, 0);
        }
        // Done whether or not there was a scene to take the facets, so the memory is released
        // after every closed face.
        g_buffer.Empty();
        return;
    }
    if (type != PK_GO_segment_body_c)
        *fault = PK_GO_fault_unhandled_c;
}

void FillFacetTolerances(PK_TOPOL_render_facet_o_t& o, const PK_BOX_t& box, int count) {
    // Resets the whole record first, so that tolerances chosen for the previous body do not carry
    // over to this one.
    PK_TOPOL_render_facet_o_m(o);
    PK_TOPOL_facet_mesh_2_o_t& c = o.control;
    c.is_min_facet_width = PK_LOGICAL_false;
    c.is_max_facet_width = PK_LOGICAL_false;
    c.is_curve_chord_tol = PK_LOGICAL_false;
    c.is_curve_chord_max = PK_LOGICAL_false;
    c.is_curve_chord_ang = PK_LOGICAL_false;
    c.is_surface_plane_tol = PK_LOGICAL_false;
    c.is_surface_plane_ang = PK_LOGICAL_false;
    c.is_facet_plane_tol = PK_LOGICAL_false;
    c.is_facet_plane_ang = PK_LOGICAL_false;
    c.is_local_density_tol = PK_LOGICAL_false;
    c.is_local_density_ang = PK_LOGICAL_false;

    const double* b = box.coord;
    // A box of 18 x 36 x 90 gives h = 10, hence a chord tolerance of 0.1 and a plane tolerance of
    // 0.5. A body that is flat along one axis has h = 0 and leaves with the optional tolerances
    // off.
    const double h = std::min(std::min(b[3] - b[0], b[4] - b[1]), b[5] - b[2]) / 1.8;
    if (!(h > 0.0) || count >= 20000)
        return;
    c.is_curve_chord_ang = PK_LOGICAL_true;
    c.curve_chord_ang = 0.39269908169872375;
    double precision = 0.0;
    PK_SESSION_ask_precision(&precision);
    if (h * 0.01 > precision) {
        c.is_curve_chord_tol = PK_LOGICAL_true;
        c.curve_chord_tol = h * 0.01;
    }
    if (h * 0.05 > precision) {
        c.is_surface_plane_tol = PK_LOGICAL_true;
        c.surface_plane_tol = h * 0.05;
    }
}

void SetFacetTolerances(const PK_BOX_t& box, int count) {
    // Without a current object there is no record to fill and the call does nothing, so the object
    // has to be set before this is called.
    if (g_current)
        FillFacetTolerances(g_current->FacetRenderOptions(), box, count);
}
