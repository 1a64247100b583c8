// The sample grid of the surface-type recognizer: a fixed 10 x 10 grid of evaluations over a
// surface's parameter box, each with position, first and second derivatives, unit normal and the
// signed curvatures of the two parameter lines through it; two fixed-capacity working lists; and
// the point-set fits (plane, circle, tapered extrusion, surface of revolution) run on them.
//
// A line of family 0 with index k is column k (u varies, v fixed at v_k); a line of family 1 with
// index k is row k (v varies, u fixed at u_k). Curvature component 0 (k_u) is that of the family-0
// line through a sample, component 1 (k_v) that of the family-1 line. An undefined curvature holds
// 1/0.0001 + 1; statistics keep only values below 1/0.0001.
//
// The classes live in their own namespace: the feature model carries shape tests of its own under
// some of the same names.
#pragma once

#include "geometry/QVInterval.h"
#include "geometry/QVParVector.h"
#include "geometry/QVVector.h"

class SrSurfaceTrait;

namespace sr {

// The limit below which a curvature counts, and the value of an undefined curvature.
inline double CurvatureLimit() { return 1.0 / 0.0001; }
inline double UndefinedCurvature() { return 1.0 / 0.0001 + 1.0; }

// The process-wide grid size settings (10 and 10).
extern int SR_GRID_ROWS;
extern int SR_GRID_COLUMNS;

class SrVectorList {
public:
    explicit SrVectorList(int capacity);
    ~SrVectorList();
    SrVectorList(const SrVectorList&) = delete;
    SrVectorList& operator=(const SrVectorList&) = delete;

    // No capacity check: callers keep within the capacity they asked for.
    void Push(const QVVector& v) { m_items[m_count++] = v; }
    QVVector At(int i) const { return m_items[i]; }
    int Count() const { return m_count; }
    void Clear() { m_count = 0; }

private:
    QVVector* m_items = nullptr;
    int m_count = 0;
};

class SrDoubleList {
public:
    explicit SrDoubleList(int capacity);
    ~SrDoubleList();
    SrDoubleList(const SrDoubleList&) = delete;
    SrDoubleList& operator=(const SrDoubleList&) = delete;

    void Push(double v) { m_items[m_count++] = v; }
    double At(int i) const { return m_items[i]; }
    int Count() const { return m_count; }
    void Clear() { m_count = 0; }

    // The arithmetic mean of the list; 0 when it is empty.
    static double Mean(const SrDoubleList& list);

private:
    double* m_items = nullptr;
    int m_count = 0;
};

// A reference to one grid line: family, the constant parameter along it, end (0 first line of the
// family, 1 last) and its index in the family.
struct SrGridLine {
    int family = -1;
    double parameter = -1.0;
    int end = -1;
    int index = -1;
};

// A line through a point with a unit direction.
struct SrLine {
    QVVector point;
    QVVector direction;

    // P + ((X - P).D) D.
    static QVVector Project(const SrLine& line, const QVVector& x);
    // 1 when the point is closer than the distance to its projection on the line.
    static int IsNear(const SrLine& line, const QVVector& x, double distance);
};

struct SrCircleFit {
    QVVector centre;
    QVVector normal;
    double radius = -1.0;
};

struct SrPlaneFit {
    QVVector point;
    QVVector normal;
};

struct SrTaperFit {
    double halfAngle = -1.0;
    QVVector direction;
    SrGridLine profile;
    int profilePlanar = 0;
};

struct SrRevolutionFit {
    QVVector axisPoint;
    QVVector axisDirection;
    SrGridLine profile;
    int meridian = 0;
};

struct SrConeFit {
    QVVector point;
    QVVector axis;
    double radius = -1.0;
    double halfAngle = -1.0;
};

struct SrTorusFit {
    QVVector centre;
    QVVector axis;
    double majorRadius = -1.0;
    double minorRadius = -1.0;
};

struct SrSphereFit {
    QVVector centre;
    double radius = -1.0;
};

class SrSample {
public:
    // Parameters (0, 0), everything zero, order -1, both curvatures undefined.
    SrSample();
    // derivatives: Su, Sv, Suu, Svv, Suv. The normal and the curvatures follow from them.
    SrSample(const QVParVector& parameters, const QVVector& position, int order, const QVVector derivatives[5]);

    QVParVector parameters;
    QVVector position;
    QVVector su, sv, suu, svv, suv;
    int order = -1;
    QVVector normal;
    double curvature[2];
};

class SrSampleGrid {
public:
    SrSampleGrid(int nu, int nv);
    ~SrSampleGrid();
    SrSampleGrid(const SrSampleGrid&) = delete;
    SrSampleGrid& operator=(const SrSampleGrid&) = delete;

    int RowCount() const { return m_nu; }
    int ColumnCount() const { return m_nv; }
    // nu for family 0, nv for family 1; a family has PointsPerLine(other family) lines.
    int PointsPerLine(int family) const { return family == 0 ? m_nu : m_nv; }
    int LineCount(int family) const { return PointsPerLine(1 - family); }

    SrSample& SampleAt(int i, int j) { return m_samples[i][j]; }
    const SrSample& SampleAt(int i, int j) const { return m_samples[i][j]; }
    SrSample SampleCopy(int transposed, int a, int b) const;
    double CurvatureAt(int transposed, int component, int a, int b) const;

    const QVInterval& UInterval() const { return m_u; }
    const QVInterval& VInterval() const { return m_v; }
    void SetIntervals(const QVInterval& u, const QVInterval& v);

    SrVectorList* VectorList() { return m_vectors; }
    SrDoubleList* DoubleList() { return m_doubles; }

    // Each clears its list first; a null list is left alone.
    void LinePositions(int family, int index, SrVectorList* list) const;
    void AllNormals(SrVectorList* list) const;
    void CurvatureValues(int component, SrDoubleList* list) const;

    double MeanCurvature(int component);
    // 0 when family 0 bends more on average, else 1 (a tie gives 1).
    int MoreCurvedFamily();
    // Writes the direction towards the end line of the family whose first step is longer; 1 when
    // that is the last line, 0 when the first.
    int WiderEnd(int family, QVVector& direction);

    // The point-set fits; each answers 1 for yes, 0 for no, and writes its record only on yes.
    int FitCircleToLine(const SrGridLine& line, SrCircleFit* circle);
    int FitPlane(SrPlaneFit* plane);
    int FitTaperedExtrusion(SrTaperFit* taper);
    int FitRevolution(SrRevolutionFit* revolution);

private:
    int FitRevolutionOf(int family, SrRevolutionFit* revolution);
    SrGridLine EndLine(int family, int end) const;

    SrSample** m_samples;
    int m_nu;
    int m_nv;
    QVInterval m_u;
    QVInterval m_v;
    SrVectorList* m_vectors;
    SrDoubleList* m_doubles;
};

// The sample of one node: the default sample when the surface is null or cannot be evaluated there.
SrSample SampleSurface(const SrSurfaceTrait* surface, const QVParVector& uv);
// A new grid (owned by the caller) of the surface, every node evaluated.
SrSampleGrid* CreateSampleGrid(const SrSurfaceTrait* surface);

// Point-set tests on a vector list, shared by the fits (1 yes, 0 no).
// A circle through the points (more than two of them).
int FitCircle(const SrVectorList& points, SrCircleFit* circle);
// The points in one plane (more than two, not all near one line); the unit normal written on yes.
int IsCoplanar(const SrVectorList& points, QVVector* normal);

}  // namespace sr
