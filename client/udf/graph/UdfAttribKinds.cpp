// What each attribute and relation kind measures on a graph's nodes and arcs, and its text form.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "geometry/QVVector.h"
#include "udf/graph/UdfAttrib.h"
#include "udf/graph/UdfGraph.h"

namespace {

// Fifteen digits put this within about 1e-14 of pi, far inside the 1e-10 used by the tests below.
constexpr double kPi = 3.14159265358979;

// The separate declaration carries the attribute that makes the compiler check the arguments
// against the format.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    // vsnprintf stays within the buffer and cuts a longer result to 255 characters.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Reals are written with six decimals, so a right angle appears as 1.570796 and the default
// tolerance as 0.000001.
template <class T> void WriteReal(std::ostream& out, const udf_value_attrib_double<T>& a) {
    out << Format("<attribute id=\"%d\" name=\"%s\">\n", a.type_id(), a.name()) << Format("<high>%lf</high>\n", a.high())
        << Format("<low>%lf</low>\n", a.low()) << Format("<Value>%lf</Value>\n", a.value())
        << Format("<Level>%d</Level>\n", a.level()) << Format("<Tol>%lf</Tol>\n", a.tolerance()) << "</attribute>\n";
}

// Integer kinds have no high and low. The tolerance is written all the same, although their
// comparison does not use it.
template <class T> void WriteInt(std::ostream& out, const udf_value_attrib_int<T>& a) {
    out << Format("<attribute id=\"%d\" name=\"%s\">\n", a.type_id(), a.name()) << Format("<Value>%d</Value>\n", a.value())
        << Format("<Level>%d</Level>\n", a.level()) << Format("<Tol>%lf</Tol>\n", a.tolerance()) << "</attribute>\n";
}

// The two ends are written as node or arc ids; a relation not bound to a pair writes -1 for both.
template <class T> void WriteRelation(std::ostream& out, const udf_angle_relation<T>& r) {
    const int first = r.parent1() ? r.parent1()->GetId() : -1;
    const int second = r.parent2() ? r.parent2()->GetId() : -1;
    out << Format("<relation id=\"%d\" name=\"%s\">\n", r.type_id(), r.name()) << Format("<Parent1>%d</Parent1>\n", first)
        << Format("<Parent2>%d</Parent2>\n", second) << Format("<Value>%lf</Value>\n", r.value())
        << Format("<Level>%d</Level>\n", r.level()) << Format("<Tol>%lf</Tol>\n", r.tolerance()) << "</relation>\n";
}

// May be null, so the angle kinds test the result before they look at any angle.
const udf_edge_values* ValuesOf(const udf_arc& arc) {
    return arc.GetData().GetValues();
}

}  // namespace

// The remainder of a near multiple can fall at either end of the range: an angle just above pi
// leaves almost 0, one just below leaves almost pi/2. Both ends are therefore tested. The sign is
// ignored, and 0 itself counts as a multiple.
bool IsRightMultiple(double angle) {
    const double h = kPi / 2.0;
    const double r = std::fmod(std::fabs(angle), h);
    return r < 1e-10 || std::fabs(r - h) < 1e-10;
}

// Lines have no sense of direction, so an obtuse angle is folded back: 3pi/4 becomes pi/4, and
// opposite vectors give about 0.
double LineAngle(const QVVector& a, const QVVector& b) {
    double theta = 0.0;
    if (!a.angle(b, theta))
        theta = 0.0;
    if (theta >= kPi / 2.0)
        theta = std::fabs(theta - kPi);
    return theta;
}

// --- node attributes ---

int udf_dts::evaluate(const udf_node& node) const {
    // The kind number doubles as the DTS number, so udf_dts11 reads number 11; renumbering these
    // kinds would change what they measure.
    return node.GetEntry().GetFaceDtsNumber(kind_number());
}

int udf_surface_type::evaluate(const udf_node& node) const {
    return node.GetEntry().GetSurfaceType();
}

int udf_volume_sense::evaluate(const udf_node& node) const {
    return node.GetEntry().GetVolumeSense();
}

// --- arc attributes ---

int udf_convexity::evaluate(const udf_arc& arc) const {
    return arc.GetData().GetConvexity();
}

double udf_arc_length::evaluate(const udf_arc& arc) const {
    const QVCoEdge coedge = arc.GetData().GetCoEdge();
    // This kind applies to every arc, so an arc without a coedge must still get a value.
    return coedge.IsNull() ? 0.0 : coedge.GetEdge().GetLength();
}

// Splits the arcs of constant angle with udf_right_angle: the same tests but for the last, which
// is reversed, so an arc gets at most one of the two.
bool udf_angle::applies_to(const udf_arc& arc) const {
    const udf_edge_values* v = ValuesOf(arc);
    return v && arc.GetData().IsAngleConstant() && !IsRightMultiple(arc.GetData().GetAngle());
}
// Comparing a part's arc with a template's calls this without asking applies_to first, so the arc
// may be one the kind would not be attached to.
double udf_angle::evaluate(const udf_arc& arc) const {
    return arc.GetData().GetAngle();
}

bool udf_right_angle::applies_to(const udf_arc& arc) const {
    const udf_edge_values* v = ValuesOf(arc);
    return v && arc.GetData().IsAngleConstant() && IsRightMultiple(arc.GetData().GetAngle());
}
double udf_right_angle::evaluate(const udf_arc& arc) const {
    return arc.GetData().GetAngle();
}

// The analytic pair divides arcs in the same way but depends on the isAnalytic flag instead of a
// constant angle. The two pairs are independent, so one arc can carry a kind from each.
bool udf_analytic_angle::applies_to(const udf_arc& arc) const {
    const udf_edge_values* v = ValuesOf(arc);
    return v && v->isAnalytic && !IsRightMultiple(v->analyticAngle);
}
double udf_analytic_angle::evaluate(const udf_arc& arc) const {
    return arc.GetData().GetAnalyticAngle();
}

bool udf_right_analytic_angle::applies_to(const udf_arc& arc) const {
    const udf_edge_values* v = ValuesOf(arc);
    // The order matters: `v` is dereferenced only after the null test.
    return v && v->isAnalytic && IsRightMultiple(v->analyticAngle);
}
double udf_right_analytic_angle::evaluate(const udf_arc& arc) const {
    return arc.GetData().GetAnalyticAngle();
}

// --- relations ---

bool udf_coaxial::measure(const udf_node& a, const udf_node& b, double& value) const {
    // Both nodes must have surface type 0, planes. Any angle between them is then reported; it is
    // `holds` that accepts only values up to 1e-10, while a comparison sets the raw value against
    // the stored one.
    const int type = a.GetEntry().GetSurfaceType();
    if (type != b.GetEntry().GetSurfaceType() || type != 0)
        return false;
    value = LineAngle(a.GetEntry().GetAxisDirection(), b.GetEntry().GetAxisDirection());
    return true;
}

// A yes-or-no relation: anything but a match returns false, so the only value it ever reports is
// 0. Types 0 and 1, planes and cones, are the ones it accepts.
bool udf_codefined::measure(const udf_node& a, const udf_node& b, double& value) const {
    const udf_face_entry& ea = a.GetEntry();
    const udf_face_entry& eb = b.GetEntry();
    const int type = ea.GetSurfaceType();
    if (type != eb.GetSurfaceType() || (type != 0 && type != 1))
        return false;
    const QVVector da = ea.GetAxisDirection();
    if (!parallel(da, eb.GetAxisDirection()))
        return false;
    const QVPosition pa = ea.GetAxisPoint();
    const QVPosition pb = eb.GetAxisPoint();
    // Equal points give a null difference with no direction to normalise, and with parallel axes
    // they already settle the match.
    if (!(pa == pb)) {
        const QVVector u = normalise(pa - pb);
        // For cones the line joining the points must run along the axis; for planes it must lie in
        // the plane. With normals along z, plane points (0,0,0) and (5,0,0) pass, while (0,0,0)
        // and (0,0,5) are parallel planes apart and fail.
        if (type == 1 ? !parallel(u, da) : !perpendicular(u, da))
            return false;
    }
    value = 0.0;
    return true;
}

bool udf_parallel_edge::measure(const udf_arc& a, const udf_arc& b, double& value) const {
    // All four pairings are tested, since two arcs may meet at either end whichever way each one
    // runs.
    const bool shareEnd = a.GetSource() == b.GetSource() || a.GetSource() == b.GetTarget() ||
                          a.GetTarget() == b.GetSource() || a.GetTarget() == b.GetTarget();
    if (!shareEnd)
        return false;
    // Curve type 0, the straight one, is required of both arcs, because a single direction
    // describes the whole edge only there.
    const int type = a.GetData().GetCurveType();
    if (type != b.GetData().GetCurveType() || type != 0)
        return false;
    // Arcs running in opposite directions still measure about 0 and count as parallel.
    value = LineAngle(a.GetData().GetDirection(), b.GetData().GetDirection());
    return true;
}

// --- text forms ---

#define UDF_WRITE(Kind, T, Writer)                                                                  \
    void Kind::write_xml(std::ostream& out, const T*) const { Writer(out, *this); }

// Each line defines the write_xml that the header declares for its kind, and the writer has to
// suit the kind's value base. A new kind needs a line here too, or the program will not link.
UDF_WRITE(udf_surface_type, udf_node, WriteInt)
UDF_WRITE(udf_volume_sense, udf_node, WriteInt)
UDF_WRITE(udf_convexity, udf_arc, WriteInt)
UDF_WRITE(udf_arc_length, udf_arc, WriteReal)
UDF_WRITE(udf_angle, udf_arc, WriteReal)
UDF_WRITE(udf_analytic_angle, udf_arc, WriteReal)
UDF_WRITE(udf_right_angle, udf_arc, WriteReal)
UDF_WRITE(udf_right_analytic_angle, udf_arc, WriteReal)
UDF_WRITE(udf_dts1, udf_node, WriteInt)
UDF_WRITE(udf_dts2, udf_node, WriteInt)
UDF_WRITE(udf_dts3, udf_node, WriteInt)
UDF_WRITE(udf_dts4, udf_node, WriteInt)
UDF_WRITE(udf_dts5, udf_node, WriteInt)
UDF_WRITE(udf_dts6, udf_node, WriteInt)
UDF_WRITE(udf_dts7, udf_node, WriteInt)
UDF_WRITE(udf_dts8, udf_node, WriteInt)
UDF_WRITE(udf_dts9, udf_node, WriteInt)
UDF_WRITE(udf_dts11, udf_node, WriteInt)
UDF_WRITE(udf_dts13, udf_node, WriteInt)
UDF_WRITE(udf_coaxial, udf_node, WriteRelation)
UDF_WRITE(udf_codefined, udf_node, WriteRelation)
UDF_WRITE(udf_parallel_edge, udf_arc, WriteRelation)

#undef UDF_WRITE
