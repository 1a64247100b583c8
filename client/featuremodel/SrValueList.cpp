/*
 * Stores growing lists of numbers and vectors and fits means, lines, circles and planes to them.
 * The vector fits share one scheme: item 0 is the base, FindFarthestFrom picks a second point and,
 * for circles and planes, FindFarthestFromLine a third, so the shape is built on widely spaced
 * points. Each fit then checks the items against that shape and writes its result last. In the
 * vector arithmetic, * between two vectors is the cross product and % the dot product.
 */
#include "featuremodel/SrValueList.h"

#include <algorithm>
#include <cmath>

#include "geometry/QVTolerance.h"

namespace {

// Serves both as the floor of the tolerance about a mean and as the smallest distance, gain or
// step that counts as real.
constexpr double kLeastSpread = 1e-6;
constexpr double kParallelLines = 1e-10;
constexpr double kLargestRadius = 1e6;

// Allocates before releasing, so a failed allocation leaves the old array in place. The floor of 4
// spares tiny lists repeated growth: capacity 1 goes to 4, then 8.
template <class T>
void Grow(T*& items, int count, int& capacity) {
    const int larger = std::max(4, capacity * 2);
    T* bigger = new T[larger];
    std::copy(items, items + count, bigger);
    delete[] items;
    items = bigger;
    capacity = larger;
}

}  // namespace

// For example, unit normals on a circle of radius 0.866 centred 0.5 from the origin give
// atan2(0.5, 0.866), about 30 degrees, returned in radians.
double SrCircle::GetHalfAngle() const { return std::fabs(std::atan2(m_centre.len(), m_radius)); }

// The direction must have unit length, since it enters twice: doubling it would make the offset
// from the line's point four times too long.
QVVector GetFootOnLine(const SrPointDir& line, const QVVector& point) {
    const QVVector& p = line.GetPoint();
    const QVVector& d = line.GetVector();
    return p + ((point - p) % d) * d;
}

int IsNearLine(const SrPointDir& line, const QVVector& point, double bound) {
    return (point - GetFootOnLine(line, point)).len() < bound ? 1 : 0;
}

QVVector GetClosestPointToLine(const SrPointDir& a, const SrPointDir& b) {
    const QVVector& d1 = a.GetVector();
    const QVVector& d2 = b.GetVector();
    const QVVector n = d1 * d2;
    const double nn = n.len();
    if (nn < kParallelLines) return QVVector();
    // The cross product n is perpendicular to both lines, and s is the signed distance along b.
    // For a the x axis and b through (3, 5, 0) along y, s is -5 and the point is (3, 0, 0).
    const double s = ((d1 * (a.GetPoint() - b.GetPoint())) % n) / (nn * nn);
    return b.GetPoint() + s * d2;
}

// ---------------------------------------------------------------------------------------------

SrValueList::SrValueList(int capacity)
    : m_values(new double[std::max(capacity, 1)]), m_capacity(std::max(capacity, 1)) {}

SrValueList::~SrValueList() { delete[] m_values; }

void SrValueList::Append(double value) {
    if (m_count >= m_capacity) Grow(m_values, m_count, m_capacity);
    m_values[m_count++] = value;
}

double SrValueList::GetMean() const {
    if (m_count == 0) return 0.0;
    double sum = 0.0;
    for (int i = 0; i < m_count; ++i) sum += m_values[i];
    return sum / m_count;
}

// The tolerance is relative to the mean: x = 0.001 and mean 200 allow 0.2, while a mean of 0
// leaves only the 1e-6 floor.
int SrValueList::AreAllNearMean(double x, double* mean) const {
    if (m_count == 0) return 0;
    const double m = GetMean();
    const double tolerance = std::max(std::fabs(x * m), kLeastSpread);
    for (int i = 0; i < m_count; ++i)
        if (std::fabs(m_values[i] - m) > tolerance) return 0;
    if (mean) *mean = m;
    return 1;
}

int SrValueList::AreAllAtLeast(double tolerance) const {
    if (m_count == 0) return 0;
    for (int i = 0; i < m_count; ++i)
        if (m_values[i] < -tolerance) return 0;
    return 1;
}

int SrValueList::AreAllAtMost(double tolerance) const {
    if (m_count == 0) return 0;
    for (int i = 0; i < m_count; ++i)
        if (m_values[i] > tolerance) return 0;
    return 1;
}

SrValueList* SrValueList::GetWindowMeans(int w) const {
    auto* means = new SrValueList(m_count);
    // Gives an empty list, not null, and keeps the division below away from zero.
    if (w <= 0) return means;
    // The first and last values enter no window. For 0, 0, 0, 1, 2, 2, 2 and w = 2 the means are
    // 0, 0.5, 1.5 and 2.
    for (int i = 1; i < m_count - w; ++i) {
        double sum = 0.0;
        for (int j = i; j < i + w; ++j) sum += m_values[j];
        means->Append(sum / w);
    }
    return means;
}

// Points within a step run backwards from the later value: 0, 3 with count 2 gives 3, 2, 1. The
// capacity covers the case where no step is skipped.
SrValueList* SrValueList::Refine(int count) const {
    const int n = m_count;
    auto* refined = new SrValueList(count * (n > 0 ? n - 1 : 0) + n);
    for (int i = 1; i < n; ++i) {
        const double v = m_values[i];
        const double previous = m_values[i - 1];
        if (std::fabs(v - previous) < kLeastSpread) continue;
        refined->Append(v);
        int j = 1;
        do {
            refined->Append(v + j * (previous - v) / (count + 1));
            ++j;
        } while (j <= count);
    }
    return refined;
}

// ---------------------------------------------------------------------------------------------

SrVectorList::SrVectorList(int capacity)
    : m_items(new QVVector[std::max(capacity, 1)]), m_capacity(std::max(capacity, 1)) {}

SrVectorList::~SrVectorList() { delete[] m_items; }

void SrVectorList::Append(const QVVector& item) {
    if (m_count >= m_capacity) Grow(m_items, m_count, m_capacity);
    m_items[m_count++] = item;
}

int SrVectorList::AreAllNearFirst(double x, QVVector* mean) const {
    if (m_count == 0) return 0;
    QVVector sum;
    for (int i = 0; i < m_count; ++i) {
        // Distances are taken from item 0, so two accepted items may be up to 2x apart.
        if ((m_items[i] - m_items[0]).len() > x) return 0;
        sum += m_items[i];
    }
    if (mean) *mean = sum / m_count;
    return 1;
}

int SrVectorList::FindFarthestFrom(const QVVector& point) const {
    int best = -1;
    double bestDistance = -1.0;
    for (int i = 0; i < m_count; ++i) {
        const double d = (m_items[i] - point).len();
        // Requiring a real gain keeps rounding noise from deciding: among near-equal distances the
        // lowest index wins.
        if (d > kLeastSpread && d - bestDistance > kLeastSpread) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

int SrVectorList::FindFarthestFromLine(const SrPointDir& line) const {
    int best = -1;
    double bestDistance = -1.0;
    for (int i = 0; i < m_count; ++i) {
        const double d = (m_items[i] - GetFootOnLine(line, m_items[i])).len();
        if (d > kLeastSpread && d - bestDistance > kLeastSpread) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

int SrVectorList::IsCollinear(SrPointDir* line) const {
    if (m_count < 2) return 0;
    const QVVector a = m_items[0];
    const int j = FindFarthestFrom(a);
    if (j < 0) return 0;
    const QVVector d = normalise(m_items[j] - a);
    // The cross product of two unit vectors has the sine of their angle as length, so points on
    // either side of item 0 pass alike.
    for (int i = 1; i < m_count; ++i)
        if ((d * normalise(m_items[i] - a)).len() > QV_ANGULAR_COMPARE_TOL) return 0;
    if (line) *line = SrPointDir(a, d);
    return 1;
}

int SrVectorList::IsOnCircle(SrCircle* circle) const {
    if (m_count < 3) return 0;
    const QVVector a = m_items[0];
    const int ic = FindFarthestFrom(a);
    if (ic < 0) return 0;
    const QVVector c = m_items[ic];
    const QVVector e = normalise(c - a);
    const int ih = FindFarthestFromLine(SrPointDir(a, e));
    // No item off the line a-c means the points are collinear and define no circle.
    if (ih < 0) return 0;
    const QVVector h = m_items[ih];
    const QVVector m = normalise(h - c);
    const QVVector n = normalise(e * m);
    // The centre is where the perpendicular bisectors of a-c and c-h meet. For (0,0,0), (2,0,0),
    // (1,1,0) they pass through (1,0,0) and (1.5,0.5,0) and meet at (1,0,0), with radius 1.
    const SrPointDir first(a + (c - a) / 2.0, normalise(e * n));
    const SrPointDir second(c + (h - c) / 2.0, normalise(m * n));
    const QVVector t = GetClosestPointToLine(first, second);
    const double radius = (a - t).len();
    // A nearly straight run fits a huge circle, which is rejected here.
    if (radius > kLargestRadius) return 0;
    for (int i = 0; i < m_count; ++i) {
        const QVVector r = m_items[i] - t;
        if (!IsQVLinearEqual(r.len(), radius)) return 0;
        // Equal distance alone would accept any point of a sphere about t; this also demands that
        // the spoke lies in the circle's plane.
        if (!IsQVAngularZero(std::fabs(n % normalise(r)))) return 0;
    }
    if (circle) *circle = SrCircle(t, normalise(n), radius);
    return 1;
}

// Collinear points answer 0, because they leave the plane undetermined. The flatness check is
// angular, as seen from item 0, not a distance from the plane.
int SrVectorList::IsCoplanar(SrPointDir* plane) const {
    if (m_count < 3) return 0;
    const QVVector a = m_items[0];
    const int j = FindFarthestFrom(a);
    if (j < 0) return 0;
    const QVVector e = normalise(m_items[j] - a);
    const int k = FindFarthestFromLine(SrPointDir(a, e));
    if (k < 0) return 0;
    const QVVector f = normalise(e * normalise(m_items[k] - m_items[j]));
    for (int i = 0; i < m_count; ++i)
        if (!IsQVAngularZero(std::fabs(f % normalise(m_items[i] - a)))) return 0;
    if (plane) *plane = SrPointDir(m_items[0], f);
    return 1;
}

void SrVectorList::GetComponents(SrValueList& list, int index) const {
    list.Clear();
    for (int i = 0; i < m_count; ++i) list.Append(m_items[i][index]);
}
