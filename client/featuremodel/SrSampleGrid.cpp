/*
 * Decides from a grid of surface samples whether a surface is planar, conical, revolved or
 * developable. The caller fills the samples through At; the tests then copy normals, positions or
 * curvatures into a list and hand them to the fits of SrVectorList and SrValueList. Most tests
 * share the members m_vectors and m_values as scratch space, so a list fetched through
 * GetWorkVectors or GetWorkValues holds its data only until the next test runs. IsConical and
 * IsRevolved first ask GetStraighterDirection which family of iso-lines is the more curved, then
 * describe the result with iso-lines built by GetIsoLineEnd.
 */
#include "featuremodel/SrSampleGrid.h"

#include <algorithm>
#include <cmath>

#include "geometry/QVTolerance.h"

namespace {

constexpr double kShortestNormal = 1e-10;
constexpr double kRegularCurvature = 10000.0;
constexpr double kPole = 1e-6;

}  // namespace

// The clamp to 2 guarantees that positions 0 and 1 exist on each iso-line, which GetEndAlong reads
// unchecked. Members initialise in declaration order, so m_rows and m_columns must stay declared
// ahead of the containers sized from them.
SrSampleGrid::SrSampleGrid(int rows, int columns, const QVInterval& interval0,
                           const QVInterval& interval1)
    : m_rows(std::max(rows, 2)),
      m_columns(std::max(columns, 2)),
      m_interval0(interval0),
      m_interval1(interval1),
      m_samples(static_cast<size_t>(m_rows) * m_columns),
      m_vectors(m_rows * m_columns),
      m_values(m_rows * m_columns) {}

// An iso-line of kind 0 has a fixed column, so `along` steps through rows; for kind 1 the roles
// swap. Neither index is checked.
const SrSample& SrSampleGrid::OnIsoLine(int kind, int index, int along) const {
    return kind == 0 ? At(along, index) : At(index, along);
}

void SrSampleGrid::GetNormals(SrVectorList& list) const {
    list.Clear();
    // Normals too short to carry a direction are dropped, so the list may be shorter than the
    // grid, or empty, and its indices do not map back to samples.
    for (const SrSample& s : m_samples)
        if (s.normal.len() > kShortestNormal) list.Append(s.normal);
}

void SrSampleGrid::GetCurvatures(SrValueList& list, int component) const {
    list.Clear();
    for (const SrSample& s : m_samples)
        if (s.curvature[component] < kRegularCurvature) list.Append(s.curvature[component]);
}

void SrSampleGrid::GetCurvatureProducts(SrValueList& list) const {
    list.Clear();
    for (const SrSample& s : m_samples)
        if (s.curvatureProduct < kRegularCurvature) list.Append(s.curvatureProduct);
}

void SrSampleGrid::GetIsoLinePositions(const SrIsoLine& line, SrVectorList& list) const {
    list.Clear();
    // The samples along an iso-line number GetLineCount(kind), not GetIsoLineCount(kind), which is
    // the number of such lines. On a 3 x 5 grid a kind 0 line has 3 samples and there are 5 of
    // them.
    const int count = GetLineCount(line.GetKind());
    for (int i = 0; i < count; ++i) {
        const QVVector& p = OnIsoLine(line.GetKind(), line.GetIndex(), i).position;
        list.Append(p);
    }
}

void SrSampleGrid::GetIsoLineCurvatures(const SrIsoLine& line, SrValueList& list,
                                        int component) const {
    list.Clear();
    const int count = GetLineCount(line.GetKind());
    for (int i = 0; i < count; ++i) {
        const double c = OnIsoLine(line.GetKind(), line.GetIndex(), i).curvature[component];
        if (c < kRegularCurvature) list.Append(c);
    }
}

// Uses local lists because a const method cannot touch the work lists. The result also serves as
// an iso-line kind: with mean curvatures 0 and 0.2 it returns 1, and kind 1 lines run along
// direction 1, the curved one. That is why the callers look for circles among the lines of the
// returned kind.
int SrSampleGrid::GetStraighterDirection() const {
    SrValueList first(m_rows * m_columns);
    SrValueList second(m_rows * m_columns);
    GetCurvatures(first, 0);
    GetCurvatures(second, 1);
    return std::fabs(first.GetMean()) <= std::fabs(second.GetMean()) ? 1 : 0;
}

// On a cone sampled at equal angles the wider circle has the longer spacing, so the chosen end is
// the wide one. With spacings 2 on the first line and 1 on the last it returns 0, and the vector
// runs from last to first. Equal spacings, as on a cylinder, also give 0.
int SrSampleGrid::GetEndAlong(int d, QVVector& vector) const {
    const int last = GetIsoLineCount(d) - 1;
    const double firstSpacing = (OnIsoLine(d, 0, 1).position - OnIsoLine(d, 0, 0).position).len();
    const double lastSpacing =
        (OnIsoLine(d, last, 1).position - OnIsoLine(d, last, 0).position).len();
    const int end = lastSpacing > firstSpacing ? 1 : 0;
    const QVVector& chosen = OnIsoLine(d, end == 1 ? last : 0, 0).position;
    const QVVector& other = OnIsoLine(d, end == 1 ? 0 : last, 0).position;
    vector = chosen - other;
    return end;
}

int SrSampleGrid::IsPlanar(SrPointDir* plane) {
    GetNormals(m_vectors);
    QVVector mean;
    // An empty list answers 0, so a grid without usable normals is not reported as planar.
    if (!m_vectors.AreAllNearFirst(QV_ANGULAR_COMPARE_TOL, &mean)) return 0;
    if (plane) *plane = SrPointDir(At(m_rows / 2, m_columns / 2).position, mean);
    return 1;
}

int SrSampleGrid::IsConical(SrConeData* cone) {
    GetNormals(m_vectors);
    SrCircle circle;
    // The unit normals of a cone or cylinder all make one angle with the axis, so their tips lie
    // on a circle whose normal is the axis.
    if (!m_vectors.IsOnCircle(&circle)) return 0;
    if (!cone) return 1;
    QVVector axis = circle.GetNormal();
    const double halfAngle = circle.GetHalfAngle();
    const int d = GetStraighterDirection();
    QVVector towards;
    const int end = GetEndAlong(d, towards);
    // The circle fit leaves the sign of the axis arbitrary. After this step it points away from
    // the chosen end, from the wide end of a cone towards the narrow one.
    if (towards % axis > 0.0) axis = -axis;
    SrIsoLine endLine;
    GetIsoLineEnd(d, end, endLine);
    *cone = SrConeData(halfAngle, axis, endLine);
    SetConeEndFlags(*cone);
    return 1;
}

// Needs cone.axis and cone.endIsoLine set beforehand. The plane is read only after IsCoplanar has
// succeeded, since a failed fit leaves it unwritten.
void SrSampleGrid::SetConeEndFlags(SrConeData& cone) {
    GetIsoLinePositions(cone.endIsoLine, m_vectors);
    SrPointDir plane;
    cone.endPlanar = m_vectors.IsCoplanar(&plane) &&
                             parallel(plane.GetVector(), cone.axis, QV_ANGULAR_COMPARE_TOL) != 0
                         ? 1
                         : 0;
    cone.secondFlag = 0;
}

// The more curved family is tried first; the other covers surfaces whose profile bends more than
// their circles, so the mean curvature only sets the order.
int SrSampleGrid::IsRevolved(SrRevolutionData* revolution) {
    const int d = GetStraighterDirection();
    if (IsRevolvedAlong(d, revolution) == 1) return 1;
    return IsRevolvedAlong(1 - d, revolution);
}

int SrSampleGrid::IsRevolvedAlong(int kind, SrRevolutionData* revolution) {
    const int count = GetIsoLineCount(kind);
    // These must be local lists: the two iso-line tests in the loop refill m_vectors each time.
    SrVectorList normals(count);
    SrVectorList centres(count);
    QVVector reference;
    bool haveReference = false;
    for (int i = 0; i < count; ++i) {
        const SrIsoLine line(kind, -1.0, -1, i);
        // A line shrunk to a point, such as a pole of a sphere, has no circle and is passed over
        // instead of failing the test.
        if (IsIsoLineDegenerate(line)) continue;
        SrCircle circle;
        if (!IsIsoLineCircle(line, &circle)) return 0;
        QVVector n = circle.GetNormal();
        if (!haveReference) {
            reference = n;
            haveReference = true;
        } else if (n % reference < 0.0) {
            n = -n;
        }
        normals.Append(n);
        centres.Append(circle.GetCentre());
    }
    QVVector mean;
    SrPointDir axis;
    if (!normals.AreAllNearFirst(QV_ANGULAR_COMPARE_TOL, &mean)) return 0;
    // Needs at least two distinct centres, so concentric circles in one plane answer 0.
    if (!centres.IsCollinear(&axis)) return 0;
    if (!parallel(mean, axis.GetVector(), QV_ANGULAR_COMPARE_TOL)) return 0;
    if (revolution) {
        SrIsoLine profile;
        // The profile is the first line of the other kind, the one that crosses the circles.
        GetIsoLineEnd(1 - kind, 0, profile);
        *revolution = SrRevolutionData(axis.GetPoint(), mean, profile);
        SetRevolutionProfileFlag(*revolution);
    }
    return 1;
}

void SrSampleGrid::SetRevolutionProfileFlag(SrRevolutionData& revolution) {
    GetIsoLinePositions(revolution.profileIsoLine, m_vectors);
    int flag = m_vectors.IsCoplanar(nullptr);
    if (flag) {
        // Adding two points of the axis extends the test from a flat profile to one lying in a
        // plane through the axis.
        m_vectors.Append(revolution.axisPoint);
        m_vectors.Append(revolution.axisPoint + revolution.axisDirection);
        flag = m_vectors.IsCoplanar(nullptr);
    }
    revolution.profileFlag = flag ? 1 : 0;
}

// The fixed parameter of a kind 1 line belongs to interval 0, and that of a kind 0 line to
// interval 1. An end code other than 0 or 1 gives parameter 0.0 and index 0.
void SrSampleGrid::GetIsoLineEnd(int kind, int end, SrIsoLine& line) const {
    const QVInterval fixed = GetInterval(kind == 1 ? 0 : 1);
    if (end == 0)
        line = SrIsoLine(kind, fixed.low(), end, 0);
    else if (end == 1)
        line = SrIsoLine(kind, fixed.high(), end, GetIsoLineCount(kind) - 1);
    else
        line = SrIsoLine(kind, 0.0, end, 0);
}

int SrSampleGrid::IsIsoLineCircle(const SrIsoLine& line, SrCircle* circle) {
    GetIsoLinePositions(line, m_vectors);
    return m_vectors.IsOnCircle(circle);
}

int SrSampleGrid::IsIsoLinePlanar(const SrIsoLine& line, SrPointDir* plane) {
    GetIsoLinePositions(line, m_vectors);
    return m_vectors.IsCoplanar(plane);
}

int SrSampleGrid::IsIsoLineDegenerate(const SrIsoLine& line) {
    GetIsoLinePositions(line, m_vectors);
    return m_vectors.AreAllNearFirst(kPole, nullptr);
}

int SrSampleGrid::IsIsoLineStraight(const SrIsoLine& line) {
    GetIsoLinePositions(line, m_vectors);
    return m_vectors.IsCollinear(nullptr);
}

int SrSampleGrid::IsDevelopable() {
    // The order of the first sample stands for the whole grid.
    if (GetOrder() < 2) return 0;
    GetCurvatureProducts(m_values);
    double mean = 0.0;
    if (!m_values.AreAllNearMean(QV_ANGULAR_COMPARE_TOL, &mean)) return 0;
    return std::fabs(mean) <= 1e-6 ? 1 : 0;
}

int SrSampleGrid::GetCurvatureSign(int component) {
    GetCurvatures(m_values, component);
    double mean = 0.0;
    // The flat case must come first, because values near zero would also pass the one-sided tests
    // below. With no regular value every test answers 0 and the result is -1.
    if (m_values.AreAllNearMean(QV_ANGULAR_COMPARE_TOL, &mean) && std::fabs(mean) < 1e-6) return 0;
    if (m_values.AreAllAtLeast(QV_ANGULAR_COMPARE_TOL)) return 1;
    if (m_values.AreAllAtMost(QV_ANGULAR_COMPARE_TOL)) return 2;
    return -1;
}

// A zero sign is handled before a mixed one, so 0 with -1 gives 1, not -1. Two non-zero, unmixed
// signs give 2 when equal and 3 when opposite.
void SrSampleGrid::GetCurvatureSigns(int& sign0, int& sign1, int& combined) {
    sign0 = GetCurvatureSign(0);
    sign1 = GetCurvatureSign(1);
    if (sign0 == 0 && sign1 == 0)
        combined = 0;
    else if (sign0 == 0 || sign1 == 0)
        combined = 1;
    else if (sign0 == -1 || sign1 == -1)
        combined = -1;
    else if (sign0 == sign1)
        combined = 2;
    else
        combined = 3;
}

// Judges a line by its first sample alone and tries both ends before the interior: with 5 lines
// the order is 0, 4, 1, 2, 3.
int SrSampleGrid::FindFirstRegularIsoLine(int kind) const {
    const int count = GetIsoLineCount(kind);
    const int other = 1 - kind;
    auto regular = [&](int index) {
        return OnIsoLine(kind, index, 0).curvature[other] < kRegularCurvature;
    };
    if (regular(0)) return 0;
    if (count > 1 && regular(count - 1)) return count - 1;
    for (int i = 1; i < count - 1; ++i)
        if (regular(i)) return i;
    return -1;
}
