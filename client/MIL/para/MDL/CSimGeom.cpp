/*
 * Turns fitted curve and surface records into single-line texts and takes the parameters back out
 * of such lines. Each WriteText fills a new buffer through FormatText. The parameter readers hand
 * ParseText their accepted kinds, real count and flag setting, let it fill a local TextValues, and
 * copy that out with the Put overloads. Writers and readers share no layout table: value order and
 * count are spelled out on both sides, so a change to one must be matched in the other. Nothing is
 * kept between calls.
 */
#include "MIL/para/MDL/CSimGeom.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

// A new[] copy of the formatted text.
template <class... Args>
char* FormatText(const char* format, Args... args) {
    // The first pass only measures: snprintf with a null buffer returns the length without the
    // terminator, so "102" gives 3 and four chars are allocated. A zero or negative count still
    // yields a buffer of one char.
    const int n = std::snprintf(nullptr, 0, format, args...);
    char* text = new char[n > 0 ? n + 1 : 1];
    std::snprintf(text, n > 0 ? n + 1 : 1, format, args...);
    return text;
}

// Any orientation other than 1, such as -1 or 2, is written as 0. GetParams still hands out the
// value as stored.
int WrittenFlag(int orientation) { return orientation == 1 ? 1 : 0; }

// A cone, kind 3, becomes 103 on the route; ParseText takes the 100 off again.
int RouteCode(int kind, bool route) { return route ? kind + 100 : kind; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Curves.
// ---------------------------------------------------------------------------------------------

int CSimGeomLinearCurve::WriteText(char** text) const {
    *text = FormatText("%d %.16lf %.16lf %.16lf %.16lf %.16lf %.16lf", GetType(), m_point.x(), m_point.y(),
                       m_point.z(), m_direction.x(), m_direction.y(), m_direction.z());
    return 1;
}

// The start, end and middle positions are available only here, since the text carries just the
// point and direction.
int CSimGeomLinearCurve::GetParams(QVPosition& point, QVUnitVector& direction, QVPosition& start, QVPosition& end,
                                   QVPosition& middle) const {
    point = m_point;
    direction = m_direction;
    start = m_start;
    end = m_end;
    middle = m_middle;
    return 1;
}

int CSimGeomCircularCurve::WriteText(char** text) const {
    // Measured from the start position, not taken from m_radiusVector, so the text follows m_start
    // if the two differ in length.
    const double radius = m_start.distance(m_centre);
    *text = FormatText("%d %.16lf %.16lf %.16lf %.16lf %.16lf %.16lf %.16lf", GetType(), m_centre.x(), m_centre.y(),
                       m_centre.z(), m_normal.x(), m_normal.y(), m_normal.z(), radius);
    return 1;
}

int CSimGeomCircularCurve::GetParams(QVPosition& centre, QVVector& radiusVector, QVUnitVector& normal,
                                     QVPosition& start, QVPosition& end, QVPosition& middle) const {
    centre = m_centre;
    radiusVector = m_radiusVector;
    normal = m_normal;
    start = m_start;
    end = m_end;
    middle = m_middle;
    return 1;
}

// Ten reals follow the code: three each for centre, normal and semi-axis, then the ratio.
// ReadEllipticalCurveText counts on exactly this number.
int CSimGeomEllipticalCurve::WriteText(char** text) const {
    *text = FormatText("%d %.16lf %.16lf %.16lf %.16lf %.16lf %.16lf %.16lf %.16lf %.16lf %.16lf", GetType(),
                       m_centre.x(), m_centre.y(), m_centre.z(), m_normal.x(), m_normal.y(), m_normal.z(),
                       m_semiAxis.x(), m_semiAxis.y(), m_semiAxis.z(), m_ratio);
    return 1;
}

int CSimGeomEllipticalCurve::GetParams(QVPosition& centre, QVVector& semiAxis, QVUnitVector& normal, double& ratio,
                                       QVPosition& start, QVPosition& end, QVPosition& middle) const {
    centre = m_centre;
    semiAxis = m_semiAxis;
    normal = m_normal;
    ratio = m_ratio;
    start = m_start;
    end = m_end;
    middle = m_middle;
    return 1;
}

// The text records only that the curve is a parabola; its points and normal are reachable through
// GetParams alone.
int CSimGeomParabolicCurve::WriteText(char** text) const {
    *text = FormatText("%d", GetType());
    return 1;
}

int CSimGeomParabolicCurve::GetParams(QVPosition& secondPoint, QVPosition& vertex, QVUnitVector& normal,
                                      QVPosition& start, QVPosition& end) const {
    secondPoint = m_secondPoint;
    vertex = m_vertex;
    normal = m_normal;
    start = m_start;
    end = m_end;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Surfaces.
// ---------------------------------------------------------------------------------------------

int CSimGeomSurface::GetAxis(QVUnitVector&, QVPosition&) const { return 0; }

int CSimGeomPlanarSurface::WriteText(char** text, bool route) const {
    *text = FormatText("%d %.16lf %.16lf %.16lf %.16lf %.16lf %.16lf", RouteCode(GetType(), route), m_point.x(),
                       m_point.y(), m_point.z(), m_normal.x(), m_normal.y(), m_normal.z());
    return 1;
}

int CSimGeomPlanarSurface::GetParams(QVPosition& point, QVUnitVector& normal) const {
    point = m_point;
    normal = m_normal;
    return 1;
}

// The base version returns 0 and sets nothing, so callers holding a CSimGeomSurface must test the
// result before using the outputs.
int CSimGeomCylindricalSurface::GetAxis(QVUnitVector& direction, QVPosition& point) const {
    direction = m_axis;
    point = m_axisPoint;
    return 1;
}

// The constant 0.0 fills the half-angle place so that cylinders and cones share one layout and one
// reader. It has to be a double, because the format reads a real there.
int CSimGeomCylindricalSurface::WriteText(char** text, bool route) const {
    *text = FormatText("%d %.16lf %.16lf %.16lf %.16lf %.16lf %.16lf %.16lf %.16lf %d", RouteCode(GetType(), route),
                       m_axisPoint.x(), m_axisPoint.y(), m_axisPoint.z(), m_axis.x(), m_axis.y(), m_axis.z(),
                       m_radiusVector.len(), 0.0, WrittenFlag(m_orientation));
    return 1;
}

int CSimGeomCylindricalSurface::GetParams(QVPosition& axisPoint, QVVector& radiusVector, QVUnitVector& axis,
                                          int& orientation) const {
    axisPoint = m_axisPoint;
    radiusVector = m_radiusVector;
    axis = m_axis;
    orientation = m_orientation;
    return 1;
}

int CSimGeomConicalSurface::GetAxis(QVUnitVector& direction, QVPosition& point) const {
    direction = m_axis;
    point = m_axisPoint;
    return 1;
}

// The angle is in radians and loses its sign: sine 0.5 with cosine 0.866 gives about 0.5236, and
// so does sine -0.5. Only GetParams keeps the signed sine and cosine.
int CSimGeomConicalSurface::WriteText(char** text, bool route) const {
    *text = FormatText("%d %.16lf %.16lf %.16lf %.16lf %.16lf %.16lf %.16lf %.16lf %d", RouteCode(GetType(), route),
                       m_axisPoint.x(), m_axisPoint.y(), m_axisPoint.z(), m_axis.x(), m_axis.y(), m_axis.z(),
                       m_radiusVector.len(), std::fabs(std::atan2(m_sin, m_cos)), WrittenFlag(m_orientation));
    return 1;
}

int CSimGeomConicalSurface::GetParams(QVPosition& axisPoint, QVVector& radiusVector, QVUnitVector& axis,
                                      double& sinHalfAngle, double& cosHalfAngle, int& orientation) const {
    axisPoint = m_axisPoint;
    radiusVector = m_radiusVector;
    axis = m_axis;
    sinHalfAngle = m_sin;
    cosHalfAngle = m_cos;
    orientation = m_orientation;
    return 1;
}

int CSimGeomToroidalSurface::GetAxis(QVUnitVector& direction, QVPosition& point) const {
    direction = m_axis;
    point = m_centre;
    return 1;
}

// The layout is that of a cone, eight reals and a flag, with the major and minor radii in the last
// two real places. Only the kind code tells the two apart.
int CSimGeomToroidalSurface::WriteText(char** text, bool route) const {
    *text = FormatText("%d %.16lf %.16lf %.16lf %.16lf %.16lf %.16lf %.16lf %.16lf %d", RouteCode(GetType(), route),
                       m_centre.x(), m_centre.y(), m_centre.z(), m_axis.x(), m_axis.y(), m_axis.z(), m_major, m_minor,
                       WrittenFlag(m_orientation));
    return 1;
}

int CSimGeomToroidalSurface::GetParams(QVPosition& centre, QVUnitVector& axis, double& majorRadius,
                                       double& minorRadius, int& orientation) const {
    centre = m_centre;
    axis = m_axis;
    majorRadius = m_major;
    minorRadius = m_minor;
    orientation = m_orientation;
    return 1;
}

int CSimGeomSphericalSurface::WriteText(char** text, bool route) const {
    *text = FormatText("%d %.16lf %.16lf %.16lf %.16lf %d", RouteCode(GetType(), route), m_centre.x(), m_centre.y(),
                       m_centre.z(), m_radius, WrittenFlag(m_orientation));
    return 1;
}

int CSimGeomSphericalSurface::GetParams(QVPosition& centre, double& radius, int& orientation) const {
    centre = m_centre;
    radius = m_radius;
    orientation = m_orientation;
    return 1;
}

int CSimGeomExtrudeSurface::WriteText(char** text, bool route) const {
    *text = FormatText("%d %.16lf %.16lf %.16lf %.16lf", RouteCode(GetType(), route), m_direction.x(),
                       m_direction.y(), m_direction.z(), m_halfAngle);
    return 1;
}

int CSimGeomExtrudeSurface::GetParams(QVUnitVector& direction, double& halfAngle) const {
    direction = m_direction;
    halfAngle = m_halfAngle;
    return 1;
}

// The point goes before the axis here, while GetParams and the constructor take the axis first.
int CSimGeomRevolvedSurface::WriteText(char** text, bool route) const {
    *text = FormatText("%d %.16lf %.16lf %.16lf %.16lf %.16lf %.16lf", RouteCode(GetType(), route), m_axisPoint.x(),
                       m_axisPoint.y(), m_axisPoint.z(), m_axis.x(), m_axis.y(), m_axis.z());
    return 1;
}

int CSimGeomRevolvedSurface::GetParams(QVUnitVector& axis, QVPosition& axisPoint) const {
    axis = m_axis;
    axisPoint = m_axisPoint;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// No-fit texts and readers.
// ---------------------------------------------------------------------------------------------

int WriteNoSimGeomCurveText(char** text) {
    *text = FormatText("%d", 0);
    return 1;
}

// Kind 0 is in no parameter reader's list, so ParseText refuses both forms.
int WriteNoSimGeomSurfaceText(char** text, bool route) {
    *text = FormatText("%d", route ? 100 : 0);
    return 1;
}

namespace {

// Reads the integer at `at` (leading white space skipped) and moves past it; false, with `at`
// unmoved, when there is none or it does not fit an int.
bool ReadInt(const char*& at, int& value) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old ERANGE would otherwise reject
    // a good number.
    errno = 0;
    const long v = std::strtol(at, &end, 10);
    // The INT_MIN and INT_MAX tests matter where long is wider than int; without them the cast
    // could change the value.
    if (end == at || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    at = end;
    return true;
}

// The same for a finite real.
bool ReadReal(const char*& at, double& value) {
    char* end = nullptr;
    const double v = std::strtod(at, &end);
    // strtod also accepts "nan" and "inf" and returns an infinity on overflow; the finite test
    // turns all of these away.
    if (end == at || !std::isfinite(v)) return false;
    value = v;
    at = end;
    return true;
}

// Looks at the leading integer only and does not check the rest of the line. The route's 100 stays
// in, so a text starting with 102 answers 102, not 2.
int ReadKind(const char* text) {
    if (!text) return 0;
    int code = 0;
    return ReadInt(text, code) ? code : -1;
}

// The values of one simplified-geometry text: the kind code, `reals` reals and, when `flag` is
// set, a final integer. The text must hold exactly these values and nothing but white space
// after them, its kind code (less 100 on the recognizer route) must be one of `kinds`, and every
// real must be finite: the texts come from attributes of part files, so anything else is refused
// and the caller's outputs are left alone.
struct TextValues {
    int code = 0;
    // Ten places fit the longest layout, the ellipse. ParseText does not check its count against
    // this size, so a kind with more reals needs a larger array.
    double real[10] = {};
    int last = 0;
};

// On failure values may be partly filled, which is why the readers pass a local and touch their
// outputs only after success.
bool ParseText(const char* text, std::initializer_list<int> kinds, int reals, bool flag, TextValues& values) {
    if (!text) return false;
    const char* at = text;
    if (!ReadInt(at, values.code)) return false;
    // Both 3 and 103 give kind 3, whereas 203 gives 103 and matches nothing. values.code keeps the
    // number as read.
    const int kind = values.code >= 100 ? values.code - 100 : values.code;
    bool known = false;
    for (int k : kinds) known = known || k == kind;
    if (!known) return false;
    for (int i = 0; i < reals; ++i)
        if (!ReadReal(at, values.real[i])) return false;
    // A last value of "1.0" reads as 1 and leaves ".0" behind, which the end test below then
    // refuses.
    if (flag && !ReadInt(at, values.last)) return false;
    while (*at != '\0' && std::isspace(static_cast<unsigned char>(*at))) ++at;
    // Stopping short of the terminator means surplus text: a plane line with a seventh real fails
    // here.
    return *at == '\0';
}

// The destination's type selects the overload. Each takes three consecutive reals, so t.real + 3
// addresses the second triple of a line.
void Put(const double* v, QVPosition& p) { p = QVPosition(v[0], v[1], v[2]); }
void Put(const double* v, QVVector& p) { p = QVVector(v[0], v[1], v[2]); }
// Unit vectors keep the three values as written (the readers do not renormalise).
void Put(const double* v, QVUnitVector& p) {
    p.x() = v[0];
    p.y() = v[1];
    p.z() = v[2];
}
// The array parameter is really a pointer, so the caller must supply room for three doubles.
void Put(const double* v, double axis[3]) {
    axis[0] = v[0];
    axis[1] = v[1];
    axis[2] = v[2];
}

// Mirrors WrittenFlag on the reading side: a stored 2 or -1 comes out as 0.
int Flag(int value) { return value == 1 ? 1 : 0; }

}  // namespace

int ReadSimGeomCurveKind(const char* text) { return ReadKind(text); }

// Curve and surface codes overlap, 1 being both line and plane, and the text does not say which it
// is. The caller must know whether it came from an edge or a face.
int ReadSimGeomSurfaceKind(const char* text) { return ReadKind(text); }

int ReadLinearCurveText(const char* text, QVPosition& point, QVUnitVector& direction) {
    TextValues t;
    if (!ParseText(text, {1}, 6, false, t)) return 0;
    Put(t.real, point);
    Put(t.real + 3, direction);
    return 1;
}

// The normal comes back as a plain QVVector, although the record that wrote it holds a unit
// vector.
int ReadCircularCurveText(const char* text, QVPosition& centre, QVVector& normal, double& radius) {
    TextValues t;
    if (!ParseText(text, {2}, 7, false, t)) return 0;
    Put(t.real, centre);
    Put(t.real + 3, normal);
    radius = t.real[6];
    return 1;
}

int ReadEllipticalCurveText(const char* text, QVPosition& centre, QVVector& semiAxis, QVVector& normal,
                            double& ratio) {
    TextValues t;
    if (!ParseText(text, {3}, 10, false, t)) return 0;
    // The text holds the normal before the semi-axis vector.
    Put(t.real, centre);
    Put(t.real + 3, normal);
    Put(t.real + 6, semiAxis);
    // Index 9 is the last of the ten reals, after three triples.
    ratio = t.real[9];
    return 1;
}

int ReadPlanarSurfaceText(const char* text, QVPosition& point, QVUnitVector& normal) {
    TextValues t;
    if (!ParseText(text, {1}, 6, false, t)) return 0;
    Put(t.real, point);
    Put(t.real + 3, normal);
    return 1;
}

int ReadConicalSurfaceText(const char* text, QVPosition& axisPoint, double axis[3], double& radius,
                           double& halfAngle, int& flag) {
    TextValues t;
    // Both kinds pass, and the kind is not reported. "2 0 0 0 0 0 1 5 0 1" gives radius 5,
    // half-angle 0 and flag 1; use ReadSimGeomSurfaceKind to tell a cylinder from a cone.
    if (!ParseText(text, {2, 3}, 8, true, t)) return 0;
    Put(t.real, axisPoint);
    Put(t.real + 3, axis);
    radius = t.real[6];
    halfAngle = t.real[7];
    flag = Flag(t.last);
    return 1;
}

int ReadToroidalSurfaceText(const char* text, QVPosition& centre, double axis[3], double& majorRadius,
                            double& minorRadius, int& flag) {
    TextValues t;
    // The count and flag match the conical reader's, so the kind list alone keeps a cone's
    // half-angle from being taken for a minor radius.
    if (!ParseText(text, {4}, 8, true, t)) return 0;
    Put(t.real, centre);
    Put(t.real + 3, axis);
    majorRadius = t.real[6];
    minorRadius = t.real[7];
    flag = Flag(t.last);
    return 1;
}

int ReadSphericalSurfaceText(const char* text, QVPosition& centre, double& radius, int& flag) {
    TextValues t;
    // Four reals, centre and radius, with the flag straight after them since a sphere has no axis.
    if (!ParseText(text, {5}, 4, true, t)) return 0;
    Put(t.real, centre);
    radius = t.real[3];
    flag = Flag(t.last);
    return 1;
}

int ReadExtrudeSurfaceText(const char* text, QVUnitVector& direction, double& halfAngle) {
    TextValues t;
    // No flag is expected, so an extrusion text with an extra integer at the end is refused.
    if (!ParseText(text, {6}, 4, false, t)) return 0;
    Put(t.real, direction);
    halfAngle = t.real[3];
    return 1;
}

// Outputs follow the order of the text, point then axis, the reverse of
// CSimGeomRevolvedSurface::GetParams.
int ReadRevolvedSurfaceText(const char* text, QVPosition& axisPoint, QVUnitVector& axis) {
    TextValues t;
    if (!ParseText(text, {7}, 6, false, t)) return 0;
    Put(t.real, axisPoint);
    Put(t.real + 3, axis);
    return 1;
}
