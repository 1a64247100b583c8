#include "MIL/para/MDL/SrGrid.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "MIL/para/MDL/SrRecognizer.h"
#include "geometry/QVTolerance.h"

namespace sr {

int SR_GRID_ROWS = 10;
int SR_GRID_COLUMNS = 10;

namespace {

constexpr double kShortestNormal = 1e-10;
constexpr double kShortestTangent = 1e-11;
constexpr double kSpread = 1e-6;
constexpr double kParallelLines = 1e-10;
constexpr double kLargestRadius = 1e6;

// Doubles the array (at least 4 items), keeping the first `count` items.
template <class T>
void Grow(T*& items, int count, int& capacity) {
    const int larger = std::max(4, capacity * 2);
    T* bigger = new T[larger];
    std::copy(items, items + count, bigger);
    delete[] items;
    items = bigger;
    capacity = larger;
}

SrIsoLine ToIsoLine(const SrGridLine& line) { return SrIsoLine(line.family, line.parameter, line.end, line.index); }

SrGridLine ToGridLine(const SrIsoLine& line) {
    SrGridLine g;
    g.family = line.GetKind();
    g.parameter = line.GetParameter();
    g.end = line.GetEnd();
    g.index = line.GetIndex();
    return g;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

double SrCircle::GetHalfAngle() const { return std::fabs(std::atan2(m_centre.len(), m_radius)); }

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
    const double s = ((d1 * (a.GetPoint() - b.GetPoint())) % n) / (nn * nn);
    return b.GetPoint() + s * d2;
}

QVVector SrLine::Project(const SrLine& line, const QVVector& x) {
    return GetFootOnLine(SrPointDir(line.point, line.direction), x);
}

int SrLine::IsNear(const SrLine& line, const QVVector& x, double distance) {
    return IsNearLine(SrPointDir(line.point, line.direction), x, distance);
}

// ---------------------------------------------------------------------------------------------

SrVectorList::SrVectorList(int capacity)
    : m_items(capacity > 0 ? new QVVector[capacity] : nullptr), m_capacity(std::max(capacity, 0)) {}

SrVectorList::~SrVectorList() { delete[] m_items; }

QVVector SrVectorList::At(int i) const {
    if (i < 0 || i >= m_count) throw std::out_of_range("vector list index");
    return m_items[i];
}

void SrVectorList::Push(const QVVector& v) {
    if (m_count >= m_capacity) Grow(m_items, m_count, m_capacity);
    m_items[m_count++] = v;
}

int SrVectorList::AreAllNearFirst(double x, QVVector* mean) const {
    if (m_count == 0) return 0;
    QVVector sum;
    for (int i = 0; i < m_count; ++i) {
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
        if (d > kSpread && d - bestDistance > kSpread) {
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
        if (d > kSpread && d - bestDistance > kSpread) {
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
    if (ih < 0) return 0;
    const QVVector h = m_items[ih];
    const QVVector m = normalise(h - c);
    const QVVector n = normalise(e * m);
    // The perpendicular bisectors of AC and CH in the circle's plane, and their meeting point.
    const SrPointDir first(a + (c - a) / 2.0, normalise(e * n));
    const SrPointDir second(c + (h - c) / 2.0, normalise(m * n));
    const QVVector t = GetClosestPointToLine(first, second);
    const double radius = (a - t).len();
    if (radius > kLargestRadius) return 0;
    for (int i = 0; i < m_count; ++i) {
        const QVVector r = m_items[i] - t;
        if (!IsQVLinearEqual(r.len(), radius)) return 0;
        if (!IsQVAngularZero(std::fabs(n % normalise(r)))) return 0;
    }
    if (circle) *circle = SrCircle(t, normalise(n), radius);
    return 1;
}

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

void SrVectorList::GetComponents(SrDoubleList& list, int index) const {
    list.Clear();
    for (int i = 0; i < m_count; ++i) list.Push(m_items[i][index]);
}

// ---------------------------------------------------------------------------------------------

SrDoubleList::SrDoubleList(int capacity)
    : m_items(capacity > 0 ? new double[capacity] : nullptr), m_capacity(std::max(capacity, 0)) {}

SrDoubleList::~SrDoubleList() { delete[] m_items; }

double SrDoubleList::At(int i) const {
    if (i < 0 || i >= m_count) throw std::out_of_range("double list index");
    return m_items[i];
}

void SrDoubleList::Push(double v) {
    if (m_count >= m_capacity) Grow(m_items, m_count, m_capacity);
    m_items[m_count++] = v;
}

double SrDoubleList::Mean(const SrDoubleList& list) {
    if (list.Count() == 0) return 0.0;
    double sum = 0.0;
    for (int i = 0; i < list.Count(); ++i) sum += list.At(i);
    return sum / list.Count();
}

int SrDoubleList::AreAllNearMean(double x, double* mean) const {
    if (m_count == 0) return 0;
    const double m = GetMean();
    const double tolerance = std::max(std::fabs(x * m), kSpread);
    for (int i = 0; i < m_count; ++i)
        if (std::fabs(m_items[i] - m) > tolerance) return 0;
    if (mean) *mean = m;
    return 1;
}

int SrDoubleList::AreAllAtLeast(double tolerance) const {
    if (m_count == 0) return 0;
    for (int i = 0; i < m_count; ++i)
        if (m_items[i] < -tolerance) return 0;
    return 1;
}

int SrDoubleList::AreAllAtMost(double tolerance) const {
    if (m_count == 0) return 0;
    for (int i = 0; i < m_count; ++i)
        if (m_items[i] > tolerance) return 0;
    return 1;
}

SrDoubleList* SrDoubleList::GetWindowMeans(int w) const {
    auto* means = new SrDoubleList(m_count);
    if (w <= 0) return means;
    for (int i = 1; i < m_count - w; ++i) {
        double sum = 0.0;
        for (int j = i; j < i + w; ++j) sum += m_items[j];
        means->Push(sum / w);
    }
    return means;
}

SrDoubleList* SrDoubleList::Refine(int count) const {
    const int n = m_count;
    auto* refined = new SrDoubleList(count * (n > 0 ? n - 1 : 0) + n);
    for (int i = 1; i < n; ++i) {
        const double v = m_items[i];
        const double previous = m_items[i - 1];
        if (std::fabs(v - previous) < kSpread) continue;
        refined->Push(v);
        int j = 1;
        do {
            refined->Push(v + j * (previous - v) / (count + 1));
            ++j;
        } while (j <= count);
    }
    return refined;
}

// ---------------------------------------------------------------------------------------------

SrSample::SrSample()
    : curvature{UndefinedCurvature(), UndefinedCurvature()}, curvatureProduct(UndefinedCurvature()) {}

SrSample::SrSample(const QVParVector& parameters_, const QVVector& position_, int order_,
                   const QVVector derivatives[5])
    : parameters(parameters_),
      position(position_),
      su(derivatives[0]),
      sv(derivatives[1]),
      suu(derivatives[2]),
      svv(derivatives[3]),
      suv(derivatives[4]),
      order(order_),
      curvature{UndefinedCurvature(), UndefinedCurvature()},
      curvatureProduct(UndefinedCurvature()) {
    if (order >= 1) normal = normalise(su * sv);
    if (order < 2) return;
    const QVVector cross = su * sv;
    const QVVector* tangents[2] = {&su, &sv};
    const QVVector* seconds[2] = {&suu, &svv};
    for (int k = 0; k < 2; ++k) {
        const QVVector& t = *tangents[k];
        if (t.len() <= kShortestTangent) continue;
        const double tt = t % t;
        const QVVector c = ((t * *seconds[k]) * t) / (tt * tt);
        curvature[k] = cross % c < 0.0 ? -c.len() : c.len();
    }
    if (curvature[0] < CurvatureLimit() && curvature[1] < CurvatureLimit()) curvatureProduct = curvature[0] * curvature[1];
}

SrSample SampleSurface(const SrSurfaceTrait* surface, const QVParVector& uv) {
    if (!surface) return SrSample();
    const double at[2] = {uv.du(), uv.dv()};
    double p[3], d[5][3];
    int order = 0;
    if (surface->Evaluate(at, p, &order, d[0], d[1], d[2], d[3], d[4]) != 0) return SrSample();
    QVVector derivatives[5];
    for (int k = 0; k < 5; ++k) derivatives[k] = QVVector(d[k][0], d[k][1], d[k][2]);
    return SrSample(uv, QVVector(p[0], p[1], p[2]), order, derivatives);
}

SrSampleGrid* CreateSampleGrid(const SrSurfaceTrait* surface) {
    // The node spacing divides by one less than the node count, and the end-line tests read two
    // nodes of a line: settings below 2 are raised to 2.
    const int nu = std::max(SR_GRID_ROWS, 2), nv = std::max(SR_GRID_COLUMNS, 2);
    // Owned here until it is handed out, so that a surface whose evaluation throws leaves nothing.
    auto grid = std::make_unique<SrSampleGrid>(nu, nv);
    double low[2] = {0.0, 0.0}, high[2] = {0.0, 0.0};
    if (!surface || surface->GetParameterBox(low, high) != 0) low[0] = low[1] = high[0] = high[1] = 0.0;
    grid->SetIntervals(QVInterval(low[0], high[0]), QVInterval(low[1], high[1]));
    const QVInterval& u = grid->UInterval();
    const QVInterval& v = grid->VInterval();
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const double ui = u.start_pt() + (u.length() * i) / (nu - 1);
            const double vj = v.start_pt() + (v.length() * j) / (nv - 1);
            grid->SampleAt(i, j) = SampleSurface(surface, QVParVector(ui, vj));
        }
    return grid.release();
}

// ---------------------------------------------------------------------------------------------

SrSampleGrid::SrSampleGrid(int nu, int nv)
    : m_samples(new SrSample*[nu]),
      m_nu(nu),
      m_nv(nv),
      m_u(0.0, 0.0),
      m_v(0.0, 0.0),
      m_vectors(new SrVectorList(nu * nv)),
      m_doubles(new SrDoubleList(nu * nv)) {
    for (int i = 0; i < nu; ++i) m_samples[i] = new SrSample[nv];
}

SrSampleGrid::SrSampleGrid(int rows, int columns, const QVInterval& interval0, const QVInterval& interval1)
    : SrSampleGrid(std::max(rows, 2), std::max(columns, 2)) {
    SetIntervals(interval0, interval1);
}

SrSampleGrid::~SrSampleGrid() {
    delete m_vectors;
    delete m_doubles;
    for (int i = 0; i < m_nu; ++i) delete[] m_samples[i];
    delete[] m_samples;
}

void SrSampleGrid::SetIntervals(const QVInterval& u, const QVInterval& v) {
    m_u = u;
    m_v = v;
}

int SrSampleGrid::Row(int i, int j) const {
    if (i < 0 || i >= m_nu || j < 0 || j >= m_nv) throw std::out_of_range("sample grid node");
    return i;
}

SrSample SrSampleGrid::SampleCopy(int transposed, int a, int b) const {
    return transposed ? SampleAt(b, a) : SampleAt(a, b);
}

double SrSampleGrid::CurvatureAt(int transposed, int component, int a, int b) const {
    if (component < 0 || component > 1) throw std::out_of_range("curvature component");
    return (transposed ? SampleAt(b, a) : SampleAt(a, b)).curvature[component];
}

void SrSampleGrid::LinePositions(int family, int index, SrVectorList* list) const {
    if (!list) return;
    list->Clear();
    if (!IsLine(family, index)) return;
    for (int k = 0; k < PointsPerLine(family); ++k)
        list->Push(family == 0 ? m_samples[k][index].position : m_samples[index][k].position);
}

void SrSampleGrid::AllNormals(SrVectorList* list) const {
    if (!list) return;
    list->Clear();
    for (int i = 0; i < m_nu; ++i)
        for (int j = 0; j < m_nv; ++j)
            if (m_samples[i][j].normal.len() > kShortestNormal) list->Push(m_samples[i][j].normal);
}

void SrSampleGrid::CurvatureValues(int component, SrDoubleList* list) const {
    if (!list) return;
    list->Clear();
    if (component < 0 || component > 1) return;
    for (int i = 0; i < m_nu; ++i)
        for (int j = 0; j < m_nv; ++j)
            if (m_samples[i][j].curvature[component] < CurvatureLimit())
                list->Push(m_samples[i][j].curvature[component]);
}

double SrSampleGrid::MeanCurvature(int component) {
    CurvatureValues(component, m_doubles);
    return SrDoubleList::Mean(*m_doubles);
}

int SrSampleGrid::MoreCurvedFamily() {
    const double m0 = std::fabs(MeanCurvature(0));
    const double m1 = std::fabs(MeanCurvature(1));
    return m0 > m1 ? 0 : 1;
}

int SrSampleGrid::WiderEnd(int family, QVVector& direction) {
    if (family != 0 && family != 1) {
        direction = QVVector();
        return 0;
    }
    LinePositions(family, 0, m_vectors);
    const QVVector s0 = m_vectors->At(1) - m_vectors->At(0);
    const QVVector a = m_vectors->At(0);
    LinePositions(family, LineCount(family) - 1, m_vectors);
    const QVVector sL = m_vectors->At(1) - m_vectors->At(0);
    const QVVector b = m_vectors->At(0);
    direction = a - b;
    if (sL.len() > s0.len()) {
        direction = -direction;
        return 1;
    }
    return 0;
}

SrGridLine SrSampleGrid::EndLine(int family, int end) const {
    // The parameter fixed along a family-0 line is v, along a family-1 line u.
    const QVInterval& fixed = family == 0 ? m_v : m_u;
    SrGridLine line;
    line.family = family;
    line.end = end;
    line.index = end == 0 ? 0 : LineCount(family) - 1;
    line.parameter = end == 0 ? fixed.start_pt() : fixed.end_pt();
    return line;
}

// ---------------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------------

int FitCircle(const SrVectorList& points, SrCircleFit* circle) {
    SrCircle fit;
    if (!points.IsOnCircle(&fit)) return 0;
    if (circle) *circle = SrCircleFit{fit.GetCentre(), fit.GetNormal(), fit.GetRadius()};
    return 1;
}

int IsCoplanar(const SrVectorList& points, QVVector* normal) {
    SrPointDir plane;
    if (!points.IsCoplanar(&plane)) return 0;
    if (normal) *normal = plane.GetVector();
    return 1;
}

int SrSampleGrid::FitCircleToLine(const SrGridLine& line, SrCircleFit* circle) {
    if (!IsLine(line.family, line.index)) return 0;
    LinePositions(line.family, line.index, m_vectors);
    return FitCircle(*m_vectors, circle);
}

int SrSampleGrid::FitPlane(SrPlaneFit* plane) {
    SrPointDir fit;
    if (!IsPlanar(&fit)) return 0;
    if (plane) *plane = SrPlaneFit{fit.GetPoint(), fit.GetVector()};
    return 1;
}

int SrSampleGrid::FitTaperedExtrusion(SrTaperFit* taper) {
    if (!taper) return IsConical(nullptr);
    SrConeData cone;
    if (!IsConical(&cone)) return 0;
    SrTaperFit fit;
    fit.halfAngle = cone.halfAngle;
    fit.direction = cone.axis;
    fit.profile = ToGridLine(cone.endIsoLine);
    fit.profilePlanar = cone.endPlanar;
    *taper = fit;
    return 1;
}

int SrSampleGrid::FitRevolution(SrRevolutionFit* revolution) {
    if (!revolution) return IsRevolved(nullptr);
    SrRevolutionData data;
    if (!IsRevolved(&data)) return 0;
    SrRevolutionFit fit;
    fit.axisPoint = data.axisPoint;
    fit.axisDirection = data.axisDirection;
    fit.profile = ToGridLine(data.profileIsoLine);
    fit.meridian = data.profileFlag;
    *revolution = fit;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// The shape tests.

int SrSampleGrid::IsPlanar(SrPointDir* plane) {
    AllNormals(m_vectors);
    QVVector mean;
    if (!m_vectors->AreAllNearFirst(QV_ANGULAR_COMPARE_TOL, &mean)) return 0;
    if (plane) *plane = SrPointDir(m_samples[m_nu / 2][m_nv / 2].position, mean);
    return 1;
}

int SrSampleGrid::IsConical(SrConeData* cone) {
    AllNormals(m_vectors);
    SrCircle circle;
    if (!m_vectors->IsOnCircle(&circle)) return 0;
    if (!cone) return 1;
    QVVector axis = circle.GetNormal();
    const double halfAngle = circle.GetHalfAngle();
    const int d = GetStraighterDirection();
    QVVector towards;
    const int end = GetEndAlong(d, towards);
    if (towards % axis > 0.0) axis = -axis;
    SrIsoLine endLine;
    GetIsoLineEnd(d, end, endLine);
    *cone = SrConeData(halfAngle, axis, endLine);
    SetConeEndFlags(*cone);
    return 1;
}

void SrSampleGrid::SetConeEndFlags(SrConeData& cone) {
    GetIsoLinePositions(cone.endIsoLine, *m_vectors);
    SrPointDir plane;
    cone.endPlanar =
        m_vectors->IsCoplanar(&plane) && parallel(plane.GetVector(), cone.axis, QV_ANGULAR_COMPARE_TOL) != 0 ? 1 : 0;
    cone.secondFlag = 0;
}

int SrSampleGrid::IsRevolved(SrRevolutionData* revolution) {
    const int d = GetStraighterDirection();
    if (IsRevolvedAlong(d, revolution) == 1) return 1;
    return IsRevolvedAlong(1 - d, revolution);
}

int SrSampleGrid::IsRevolvedAlong(int kind, SrRevolutionData* revolution) {
    if (kind < 0 || kind > 1) return 0;
    const int count = GetIsoLineCount(kind);
    SrVectorList normals(count);
    SrVectorList centres(count);
    for (int i = 0; i < count; ++i) {
        const SrIsoLine line(kind, -1.0, -1, i);
        if (IsIsoLineDegenerate(line)) continue;  // a line collapsed to a pole
        SrCircle circle;
        if (!IsIsoLineCircle(line, &circle)) return 0;
        QVVector n = circle.GetNormal();
        if (normals.Count() > 0 && n % normals.At(0) < 0.0) n = -n;
        normals.Push(n);
        centres.Push(circle.GetCentre());
    }
    QVVector mean;
    SrPointDir axis;
    if (!normals.AreAllNearFirst(QV_ANGULAR_COMPARE_TOL, &mean)) return 0;
    if (!centres.IsCollinear(&axis)) return 0;
    if (!parallel(mean, axis.GetVector(), QV_ANGULAR_COMPARE_TOL)) return 0;
    if (revolution) {
        SrIsoLine profile;
        GetIsoLineEnd(1 - kind, 0, profile);
        *revolution = SrRevolutionData(axis.GetPoint(), mean, profile);
        SetRevolutionProfileFlag(*revolution);
    }
    return 1;
}

void SrSampleGrid::SetRevolutionProfileFlag(SrRevolutionData& revolution) {
    GetIsoLinePositions(revolution.profileIsoLine, *m_vectors);
    int flag = m_vectors->IsCoplanar(nullptr);
    if (flag) {
        m_vectors->Push(revolution.axisPoint);
        m_vectors->Push(revolution.axisPoint + revolution.axisDirection);
        flag = m_vectors->IsCoplanar(nullptr);
    }
    revolution.profileFlag = flag ? 1 : 0;
}

void SrSampleGrid::GetIsoLineEnd(int kind, int end, SrIsoLine& line) const {
    if (end == 0 || end == 1)
        line = ToIsoLine(EndLine(kind, end));
    else
        line = SrIsoLine(kind, 0.0, end, 0);
}

int SrSampleGrid::IsIsoLineCircle(const SrIsoLine& line, SrCircle* circle) {
    GetIsoLinePositions(line, *m_vectors);
    return m_vectors->IsOnCircle(circle);
}

int SrSampleGrid::IsIsoLinePlanar(const SrIsoLine& line, SrPointDir* plane) {
    GetIsoLinePositions(line, *m_vectors);
    return m_vectors->IsCoplanar(plane);
}

int SrSampleGrid::IsIsoLineDegenerate(const SrIsoLine& line) {
    GetIsoLinePositions(line, *m_vectors);
    return m_vectors->AreAllNearFirst(kSpread, nullptr);
}

int SrSampleGrid::IsIsoLineStraight(const SrIsoLine& line) {
    GetIsoLinePositions(line, *m_vectors);
    return m_vectors->IsCollinear(nullptr);
}

void SrSampleGrid::GetCurvatureProducts(SrDoubleList& list) const {
    list.Clear();
    for (int i = 0; i < m_nu; ++i)
        for (int j = 0; j < m_nv; ++j)
            if (m_samples[i][j].curvatureProduct < CurvatureLimit()) list.Push(m_samples[i][j].curvatureProduct);
}

void SrSampleGrid::GetIsoLineCurvatures(const SrIsoLine& line, SrDoubleList& list, int component) const {
    list.Clear();
    if (!IsLine(line.GetKind(), line.GetIndex()) || component < 0 || component > 1) return;
    const int count = PointsPerLine(line.GetKind());
    for (int k = 0; k < count; ++k) {
        const double c = OnIsoLine(line.GetKind(), line.GetIndex(), k).curvature[component];
        if (c < CurvatureLimit()) list.Push(c);
    }
}

int SrSampleGrid::IsDevelopable() {
    if (GetOrder() < 2) return 0;
    GetCurvatureProducts(*m_doubles);
    double mean = 0.0;
    if (!m_doubles->AreAllNearMean(QV_ANGULAR_COMPARE_TOL, &mean)) return 0;
    return std::fabs(mean) <= kSpread ? 1 : 0;
}

int SrSampleGrid::GetCurvatureSign(int component) {
    CurvatureValues(component, m_doubles);
    double mean = 0.0;
    if (m_doubles->AreAllNearMean(QV_ANGULAR_COMPARE_TOL, &mean) && std::fabs(mean) < kSpread) return 0;
    if (m_doubles->AreAllAtLeast(QV_ANGULAR_COMPARE_TOL)) return 1;
    if (m_doubles->AreAllAtMost(QV_ANGULAR_COMPARE_TOL)) return 2;
    return -1;
}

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

int SrSampleGrid::FindFirstRegularIsoLine(int kind) const {
    if (kind < 0 || kind > 1) return -1;
    const int count = GetIsoLineCount(kind);
    const int other = 1 - kind;
    auto regular = [&](int index) { return OnIsoLine(kind, index, 0).curvature[other] < CurvatureLimit(); };
    if (regular(0)) return 0;
    if (count > 1 && regular(count - 1)) return count - 1;
    for (int i = 1; i < count - 1; ++i)
        if (regular(i)) return i;
    return -1;
}

}  // namespace sr
