#include "MIL/para/MDL/SrGrid.h"

#include <cmath>

#include "MIL/para/MDL/SrRecognizer.h"
#include "geometry/QVTolerance.h"

namespace sr {

int SR_GRID_ROWS = 10;
int SR_GRID_COLUMNS = 10;

namespace {

constexpr double kShortestNormal = 1e-10;
constexpr double kShortestTangent = 1e-11;
constexpr double kSpread = 1e-6;
constexpr double kParallelBisectors = 1e-10;
constexpr double kLargestRadius = 1e6;

// The index of the point farthest from p: farther than 1e-6 and by more than 1e-6 than any
// earlier candidate; -1 when none.
int Farthest(const SrVectorList& points, const QVVector& p) {
    int best = -1;
    double distance = -1.0;
    for (int i = 0; i < points.Count(); ++i) {
        const double d = (points.At(i) - p).len();
        if (d > kSpread && d - distance > kSpread) {
            best = i;
            distance = d;
        }
    }
    return best;
}

// The same from the line through p along the unit vector e.
int FarthestFromLine(const SrVectorList& points, const QVVector& p, const QVVector& e) {
    const SrLine line{p, e};
    int best = -1;
    double distance = -1.0;
    for (int i = 0; i < points.Count(); ++i) {
        const double d = (points.At(i) - SrLine::Project(line, points.At(i))).len();
        if (d > kSpread && d - distance > kSpread) {
            best = i;
            distance = d;
        }
    }
    return best;
}

// Every point within the distance of the first.
int AllNearFirst(const SrVectorList& points, double distance) {
    for (int i = 1; i < points.Count(); ++i)
        if ((points.At(i) - points.At(0)).len() > distance) return 0;
    return 1;
}

// The mean of a vector list (zero when empty).
QVVector Mean(const SrVectorList& points) {
    QVVector sum;
    for (int i = 0; i < points.Count(); ++i) sum += points.At(i);
    return points.Count() > 0 ? sum / points.Count() : sum;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

SrVectorList::SrVectorList(int capacity) : m_items(capacity > 0 ? new QVVector[capacity] : nullptr) {}
SrVectorList::~SrVectorList() { delete[] m_items; }

SrDoubleList::SrDoubleList(int capacity) : m_items(capacity > 0 ? new double[capacity] : nullptr) {}
SrDoubleList::~SrDoubleList() { delete[] m_items; }

double SrDoubleList::Mean(const SrDoubleList& list) {
    if (list.Count() == 0) return 0.0;
    double sum = 0.0;
    for (int i = 0; i < list.Count(); ++i) sum += list.At(i);
    return sum / list.Count();
}

QVVector SrLine::Project(const SrLine& line, const QVVector& x) {
    return line.point + ((x - line.point) % line.direction) * line.direction;
}

int SrLine::IsNear(const SrLine& line, const QVVector& x, double distance) {
    return (x - Project(line, x)).len() < distance ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------

SrSample::SrSample() : curvature{UndefinedCurvature(), UndefinedCurvature()} {}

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
      curvature{UndefinedCurvature(), UndefinedCurvature()} {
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
    const int nu = SR_GRID_ROWS, nv = SR_GRID_COLUMNS;
    auto* grid = new SrSampleGrid(nu, nv);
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
    return grid;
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

SrSample SrSampleGrid::SampleCopy(int transposed, int a, int b) const {
    return transposed ? m_samples[b][a] : m_samples[a][b];
}

double SrSampleGrid::CurvatureAt(int transposed, int component, int a, int b) const {
    return (transposed ? m_samples[b][a] : m_samples[a][b]).curvature[component];
}

void SrSampleGrid::LinePositions(int family, int index, SrVectorList* list) const {
    if (!list) return;
    list->Clear();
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

int FitCircle(const SrVectorList& points, SrCircleFit* circle) {
    if (points.Count() <= 2) return 0;
    const QVVector p = points.At(0);
    const int iq = Farthest(points, p);
    if (iq < 0) return 0;
    const QVVector q = points.At(iq);
    const QVVector e = normalise(q - p);
    const int ir = FarthestFromLine(points, p, e);
    if (ir < 0) return 0;
    const QVVector r = points.At(ir);
    const QVVector m = normalise(r - q);
    const QVVector n = normalise(e * m);
    // The perpendicular bisectors of PQ and QR in the circle's plane, and their meeting point.
    const QVVector a0 = p + (q - p) / 2.0, da = normalise(e * n);
    const QVVector b0 = q + (r - q) / 2.0, db = normalise(m * n);
    QVVector centre;
    const QVVector w = da * db;
    const double ww = w.len();
    if (ww >= kParallelBisectors) {
        const double s = (((b0 - a0) * da) % w) / (ww * ww);
        centre = b0 + s * db;
    }
    const double radius = (p - centre).len();
    if (radius > kLargestRadius) return 0;
    for (int i = 0; i < points.Count(); ++i) {
        const QVVector offset = points.At(i) - centre;
        if (!IsQVLinearEqual(offset.len(), radius)) return 0;
        if (std::fabs(normalise(offset) % n) > QV_ANGULAR_COMPARE_TOL) return 0;
    }
    if (circle) *circle = SrCircleFit{centre, n, radius};
    return 1;
}

int IsCoplanar(const SrVectorList& points, QVVector* normal) {
    if (points.Count() <= 2) return 0;
    const QVVector a = points.At(0);
    const int j = Farthest(points, a);
    if (j < 0) return 0;
    const QVVector e = normalise(points.At(j) - a);
    const int k = FarthestFromLine(points, a, e);
    if (k < 0) return 0;
    const QVVector f = normalise(e * normalise(points.At(k) - points.At(j)));
    for (int i = 1; i < points.Count(); ++i)
        if (std::fabs(f % normalise(points.At(i) - a)) > QV_ANGULAR_COMPARE_TOL) return 0;
    if (normal) *normal = f;
    return 1;
}

int SrSampleGrid::FitCircleToLine(const SrGridLine& line, SrCircleFit* circle) {
    if (line.family < 0 || line.family > 1 || line.index < 0 || line.index >= LineCount(line.family)) return 0;
    LinePositions(line.family, line.index, m_vectors);
    return FitCircle(*m_vectors, circle);
}

int SrSampleGrid::FitPlane(SrPlaneFit* plane) {
    AllNormals(m_vectors);
    if (m_vectors->Count() == 0 || !AllNearFirst(*m_vectors, QV_ANGULAR_COMPARE_TOL)) return 0;
    if (plane) *plane = SrPlaneFit{m_samples[m_nu / 2][m_nv / 2].position, Mean(*m_vectors)};
    return 1;
}

int SrSampleGrid::FitTaperedExtrusion(SrTaperFit* taper) {
    AllNormals(m_vectors);
    SrCircleFit circle;
    if (!FitCircle(*m_vectors, &circle)) return 0;
    if (!taper) return 1;
    SrTaperFit fit;
    fit.direction = circle.normal;
    fit.halfAngle = std::fabs(std::atan2(circle.centre.len(), circle.radius));
    const int family = MoreCurvedFamily();
    QVVector wider;
    const int end = WiderEnd(family, wider);
    if (fit.direction % wider > 0.0) fit.direction = -fit.direction;
    fit.profile = EndLine(family, end);
    LinePositions(family, fit.profile.index, m_vectors);
    QVVector normal;
    fit.profilePlanar =
        IsCoplanar(*m_vectors, &normal) && parallel(normal, fit.direction, QV_ANGULAR_COMPARE_TOL) != 0 ? 1 : 0;
    *taper = fit;
    return 1;
}

int SrSampleGrid::FitRevolutionOf(int family, SrRevolutionFit* revolution) {
    const int lines = LineCount(family);
    SrVectorList normals(lines);
    SrVectorList centres(lines);
    for (int k = 0; k < lines; ++k) {
        LinePositions(family, k, m_vectors);
        if (AllNearFirst(*m_vectors, kSpread)) continue;  // a line collapsed to a pole
        SrCircleFit circle;
        if (!FitCircle(*m_vectors, &circle)) return 0;
        QVVector n = circle.normal;
        if (normals.Count() > 0 && n % normals.At(0) < 0.0) n = -n;
        normals.Push(n);
        centres.Push(circle.centre);
    }
    if (normals.Count() == 0 || !AllNearFirst(normals, QV_ANGULAR_COMPARE_TOL)) return 0;
    const QVVector axis = Mean(normals);
    // The centres on one line through the first centre, the line along the axis.
    if (centres.Count() <= 1) return 0;
    const QVVector first = centres.At(0);
    const int far = Farthest(centres, first);
    if (far < 0) return 0;
    const QVVector along = normalise(centres.At(far) - first);
    for (int k = 1; k < centres.Count(); ++k)
        if ((normalise(centres.At(k) - first) * along).len() > QV_ANGULAR_COMPARE_TOL) return 0;
    if (parallel(axis, along, QV_ANGULAR_COMPARE_TOL) == 0) return 0;
    if (!revolution) return 1;
    SrRevolutionFit fit;
    fit.axisPoint = first;
    fit.axisDirection = axis;
    fit.profile = EndLine(1 - family, 0);
    LinePositions(1 - family, 0, m_vectors);
    int meridian = IsCoplanar(*m_vectors, nullptr);
    if (meridian) {
        m_vectors->Push(fit.axisPoint);
        m_vectors->Push(fit.axisPoint + fit.axisDirection);
        meridian = IsCoplanar(*m_vectors, nullptr);
    }
    fit.meridian = meridian ? 1 : 0;
    *revolution = fit;
    return 1;
}

int SrSampleGrid::FitRevolution(SrRevolutionFit* revolution) {
    const int family = MoreCurvedFamily();
    if (FitRevolutionOf(family, revolution)) return 1;
    return FitRevolutionOf(1 - family, revolution);
}

}  // namespace sr
