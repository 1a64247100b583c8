// The surface sample grid: rows x columns of evaluations over a surface's parameter box (10 x 10
// for the surface-type recognizer; one per control point for the simplified-geometry fitter), each
// with position, first and second derivatives, unit normal and the signed curvatures of the two
// parameter lines through it; two working lists; and the point-set fits and shape tests (plane,
// circle, cone or tapered extrusion, surface of revolution, curvature classes) run on them.
//
// A line of family (iso-line kind) 0 with index k is column k (u varies, v fixed at v_k); a line of
// family 1 with index k is row k (v varies, u fixed at u_k). Direction 0 runs along the first index
// (rows), direction 1 along the second (columns). Curvature component 0 (k_u) is that of the
// family-0 line through a sample, component 1 (k_v) that of the family-1 line. An undefined
// curvature holds 1/0.0001 + 1; statistics keep only values below 1/0.0001.
//
// The working lists are made with a capacity; appending past it enlarges the array (doubling it),
// so no append ever writes outside the storage, whatever size the caller chose. Reading an element
// or a sample that is not there throws std::out_of_range instead of reading outside the storage. Every test answers
// 1 for yes and 0 for no and writes its out-parameters only on yes.
#pragma once

#include <vector>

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

class SrDoubleList;

// A circle: centre, unit normal and radius.
class SrCircle {
public:
    SrCircle() = default;
    SrCircle(const QVVector& centre, const QVVector& normal, double radius)
        : m_centre(centre), m_normal(normal), m_radius(radius) {}

    const QVVector& GetCentre() const { return m_centre; }
    const QVVector& GetNormal() const { return m_normal; }
    double GetRadius() const { return m_radius; }
    // |atan2(|centre|, radius)|: the half angle of the cone whose unit normals lie on this circle
    // (0 for a cylinder, whose normals lie on a great circle about the origin).
    double GetHalfAngle() const;

private:
    QVVector m_centre;
    QVVector m_normal;
    double m_radius = 0.0;
};

// A point with a vector: a line (unit direction) or a plane (normal).
class SrPointDir {
public:
    SrPointDir() = default;
    SrPointDir(const QVVector& point, const QVVector& vector) : m_point(point), m_vector(vector) {}

    const QVVector& GetPoint() const { return m_point; }
    const QVVector& GetVector() const { return m_vector; }

private:
    QVVector m_point;
    QVVector m_vector;
};

// P + ((X - P).D) D for the line's point P and unit direction D.
QVVector GetFootOnLine(const SrPointDir& line, const QVVector& point);
// 1 when the distance from the point to its foot on the line is below the bound.
int IsNearLine(const SrPointDir& line, const QVVector& point, double bound);
// The point of line b closest to line a; the origin when the lines are parallel
// (|da x db| < 1e-10).
QVVector GetClosestPointToLine(const SrPointDir& a, const SrPointDir& b);

class SrVectorList {
public:
    explicit SrVectorList(int capacity);
    ~SrVectorList();
    SrVectorList(const SrVectorList&) = delete;
    SrVectorList& operator=(const SrVectorList&) = delete;

    // Appends at the count, enlarging the array when it is full.
    void Push(const QVVector& v);
    void Append(const QVVector& v) { Push(v); }
    // Element i of the list; std::out_of_range outside [0, count).
    QVVector At(int i) const;
    QVVector GetAt(int i) const { return At(i); }
    int Count() const { return m_count; }
    int GetCount() const { return m_count; }
    int GetCapacity() const { return m_capacity; }
    void Clear() { m_count = 0; }

    // Every item within distance x of item 0; the mean vector written on yes.
    int AreAllNearFirst(double x, QVVector* mean) const;
    // The index of the farthest item (farther than 1e-6 and gaining more than 1e-6 over the best so
    // far); -1 when none.
    int FindFarthestFrom(const QVVector& point) const;
    int FindFarthestFromLine(const SrPointDir& line) const;
    int IsCollinear(SrPointDir* line) const;
    int IsOnCircle(SrCircle* circle) const;
    int IsCoplanar(SrPointDir* plane) const;
    // Coordinate `index` of every item into the value list (cleared first).
    void GetComponents(SrDoubleList& list, int index) const;

private:
    QVVector* m_items = nullptr;
    int m_count = 0;
    int m_capacity = 0;
};

class SrDoubleList {
public:
    explicit SrDoubleList(int capacity);
    ~SrDoubleList();
    SrDoubleList(const SrDoubleList&) = delete;
    SrDoubleList& operator=(const SrDoubleList&) = delete;

    // Appends at the count, enlarging the array when it is full.
    void Push(double v);
    void Append(double v) { Push(v); }
    // Element i of the list; std::out_of_range outside [0, count).
    double At(int i) const;
    double GetAt(int i) const { return At(i); }
    int Count() const { return m_count; }
    int GetCount() const { return m_count; }
    int GetCapacity() const { return m_capacity; }
    void Clear() { m_count = 0; }

    // The arithmetic mean of the list; 0 when it is empty.
    static double Mean(const SrDoubleList& list);
    double GetMean() const { return Mean(*this); }
    // Every value within |x * mean| (at least 1e-6) of the mean; the mean written on yes.
    int AreAllNearMean(double x, double* mean) const;
    // Every value >= -tolerance / <= tolerance; an empty list answers 0.
    int AreAllAtLeast(double tolerance) const;
    int AreAllAtMost(double tolerance) const;
    // A new list (owned by the caller) of the means of the w values starting at indices 1, 2, ...
    // while the start is below count - w: the Greville parameters of a knot vector for w =
    // order - 1.
    SrDoubleList* GetWindowMeans(int w) const;
    // A new list (owned by the caller): for each step between values that differ by at least 1e-6,
    // the later value followed by count points towards the earlier one.
    SrDoubleList* Refine(int count) const;

private:
    double* m_items = nullptr;
    int m_count = 0;
    int m_capacity = 0;
};

// The value list of the shape tests is the grid's double list.
using SrValueList = SrDoubleList;

// A reference to one grid line: family, the constant parameter along it, end (0 first line of the
// family, 1 last) and its index in the family.
struct SrGridLine {
    int family = -1;
    double parameter = -1.0;
    int end = -1;
    int index = -1;
};

// The same reference as the shape tests' record: kind, fixed parameter, end code (0 start, 1 end,
// -1 none) and the fixed grid index.
class SrIsoLine {
public:
    SrIsoLine() = default;
    SrIsoLine(int kind, double parameter, int end, int index)
        : m_kind(kind), m_parameter(parameter), m_end(end), m_index(index) {}

    int GetKind() const { return m_kind; }
    double GetParameter() const { return m_parameter; }
    int GetEnd() const { return m_end; }
    int GetIndex() const { return m_index; }

private:
    int m_kind = 0;
    double m_parameter = 0.0;
    int m_end = -1;
    int m_index = 0;
};

// A cone (or cylinder, half angle 0): half angle, axis pointing away from the end iso-line, whether
// that iso-line lies in a plane normal to the axis, and a second flag (0).
struct SrConeData {
    SrConeData() = default;
    SrConeData(double halfAngle_, const QVVector& axis_, const SrIsoLine& end_)
        : halfAngle(halfAngle_), axis(axis_), endIsoLine(end_) {}
    double halfAngle = 0.0;
    QVVector axis;
    SrIsoLine endIsoLine;
    int endPlanar = 0;
    int secondFlag = 0;
};

// A surface of revolution: axis point and direction, the profile iso-line and whether the profile
// lies in a plane through the axis.
struct SrRevolutionData {
    SrRevolutionData() = default;
    SrRevolutionData(const QVVector& point, const QVVector& direction, const SrIsoLine& profile)
        : axisPoint(point), axisDirection(direction), profileIsoLine(profile) {}
    QVVector axisPoint;
    QVVector axisDirection;
    SrIsoLine profileIsoLine;
    int profileFlag = 1;
};

// A surface whose iso-lines of one kind are scaled copies of one profile: the first and last
// iso-line of that kind, whether every iso-line has the same scale, whether the profiles' plane
// normals (or line directions) all agree, and whether they run perpendicular to the surface normal
// at each profile's first sample (set only when asked).
struct SrScaledProfileData {
    SrIsoLine firstIsoLine;
    SrIsoLine lastIsoLine;
    int sameScale = 0;
    int directionsAgree = 0;
    int perpendicular = 0;
};

// The knot data of one direction of a B-spline surface: order, count and knots.
struct SrKnotData {
    int order = 0;
    std::vector<double> knots;
};

// A surface extruded along the straighter direction d, told by the other direction's knots: the
// first knot and the interior knots of that direction, and the first and last iso-line of kind d,
// each with a flag: 1 when its curvature values are all near a mean below 1e-6 (straight), plus 2
// when its first derivatives all point the same way.
struct SrKnotExtrusionData {
    std::vector<double> knots;
    SrIsoLine firstIsoLine;
    SrIsoLine lastIsoLine;
    int firstFlag = 0;
    int lastFlag = 0;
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
    // curvature[0] * curvature[1] when both are defined, else undefined.
    double curvatureProduct;
};

class SrSampleGrid {
public:
    SrSampleGrid(int nu, int nv);
    // rows and columns raised to at least 2; samples default, to be filled by the caller.
    SrSampleGrid(int rows, int columns, const QVInterval& interval0, const QVInterval& interval1);
    ~SrSampleGrid();
    SrSampleGrid(const SrSampleGrid&) = delete;
    SrSampleGrid& operator=(const SrSampleGrid&) = delete;

    int RowCount() const { return m_nu; }
    int ColumnCount() const { return m_nv; }
    int GetRows() const { return m_nu; }
    int GetColumns() const { return m_nv; }
    // nu for family 0, nv for family 1; a family has PointsPerLine(other family) lines.
    int PointsPerLine(int family) const { return family == 0 ? m_nu : m_nv; }
    int LineCount(int family) const { return PointsPerLine(1 - family); }
    // Grid lines per direction: rows for direction 0, columns for direction 1.
    int GetLineCount(int direction) const { return PointsPerLine(direction); }
    // Iso-lines of a kind: columns for kind 0, rows for kind 1.
    int GetIsoLineCount(int kind) const { return LineCount(kind); }

    // The sample of row i and column j by address; std::out_of_range for a node the grid does not
    // have (the analyzer and the recognition handle turn that into the answer no).
    SrSample& SampleAt(int i, int j) { return m_samples[Row(i, j)][j]; }
    const SrSample& SampleAt(int i, int j) const { return m_samples[Row(i, j)][j]; }
    SrSample& At(int i, int j) { return SampleAt(i, j); }
    const SrSample& At(int i, int j) const { return SampleAt(i, j); }
    // The sample at position `along` of the iso-line of kind `kind` with fixed index `index`.
    const SrSample& OnIsoLine(int kind, int index, int along) const {
        return kind == 0 ? SampleAt(along, index) : SampleAt(index, along);
    }
    SrSample SampleCopy(int transposed, int a, int b) const;
    double CurvatureAt(int transposed, int component, int a, int b) const;
    // The derivative order of the first sample.
    int GetOrder() const { return m_samples[0][0].order; }

    const QVInterval& UInterval() const { return m_u; }
    const QVInterval& VInterval() const { return m_v; }
    QVInterval GetInterval(int direction) const { return direction == 0 ? m_u : m_v; }
    void SetIntervals(const QVInterval& u, const QVInterval& v);

    SrVectorList* VectorList() { return m_vectors; }
    SrDoubleList* DoubleList() { return m_doubles; }
    SrVectorList& GetWorkVectors() { return *m_vectors; }
    SrDoubleList& GetWorkValues() { return *m_doubles; }

    // Whether the family is 0 or 1 and the index names one of its lines.
    bool IsLine(int family, int index) const {
        return (family == 0 || family == 1) && index >= 0 && index < LineCount(family);
    }

    // Each clears its list first; a null list is left alone. A line that the grid does not have
    // gives an empty list.
    void LinePositions(int family, int index, SrVectorList* list) const;
    void AllNormals(SrVectorList* list) const;
    void CurvatureValues(int component, SrDoubleList* list) const;
    void GetNormals(SrVectorList& list) const { AllNormals(&list); }
    void GetCurvatures(SrDoubleList& list, int component) const { CurvatureValues(component, &list); }
    void GetCurvatureProducts(SrDoubleList& list) const;
    void GetIsoLinePositions(const SrIsoLine& line, SrVectorList& list) const {
        LinePositions(line.GetKind(), line.GetIndex(), &list);
    }
    void GetIsoLineCurvatures(const SrIsoLine& line, SrDoubleList& list, int component) const;

    double MeanCurvature(int component);
    // 0 when family 0 bends more on average, else 1 (a tie gives 1).
    int MoreCurvedFamily();
    int GetStraighterDirection() { return MoreCurvedFamily(); }
    // Writes the direction towards the end line of the family whose first step is longer; 1 when
    // that is the last line, 0 when the first. A family other than 0 and 1 gives 0 and the zero
    // direction.
    int WiderEnd(int family, QVVector& direction);
    int GetEndAlong(int family, QVVector& direction) { return WiderEnd(family, direction); }

    // The point-set fits; each answers 1 for yes, 0 for no, and writes its record only on yes.
    int FitCircleToLine(const SrGridLine& line, SrCircleFit* circle);
    int FitPlane(SrPlaneFit* plane);
    int FitTaperedExtrusion(SrTaperFit* taper);
    int FitRevolution(SrRevolutionFit* revolution);

    // The shape tests of the simplified-geometry fitter, in the records it uses.
    int IsPlanar(SrPointDir* plane);
    int IsConical(SrConeData* cone);
    void SetConeEndFlags(SrConeData& cone);
    int IsRevolved(SrRevolutionData* revolution);
    int IsRevolvedAlong(int kind, SrRevolutionData* revolution);
    void SetRevolutionProfileFlag(SrRevolutionData& revolution);

    // End 0: the first iso-line of the kind at the start of the fixed direction's interval; end
    // 1: the last one at the interval's end; any other end: parameter 0 and index 0.
    void GetIsoLineEnd(int kind, int end, SrIsoLine& line) const;
    int IsIsoLineCircle(const SrIsoLine& line, SrCircle* circle);
    int IsIsoLinePlanar(const SrIsoLine& line, SrPointDir* plane);
    int IsIsoLineDegenerate(const SrIsoLine& line);
    int IsIsoLineStraight(const SrIsoLine& line);

    int IsDevelopable();
    // 0 all near a mean below 1e-6; 1 all >= -tol; 2 all <= tol; -1 otherwise.
    int GetCurvatureSign(int component);
    void GetCurvatureSigns(int& sign0, int& sign1, int& combined);
    int FindFirstRegularIsoLine(int kind) const;

    // Scaled profiles (derivative order 2 needed): the other kind than the straighter direction
    // first, then that one. Along a kind, every iso-line's curvatures must be a constant multiple
    // of a regular reference iso-line's (within 5 x the linear comparison tolerance); unless the
    // multiples are all alike they must grow linearly along the iso-lines; then
    // SetProfileDirectionFlags decides. The record is written on yes only.
    int IsScaledProfile(SrScaledProfileData* data);
    int IsScaledProfileAlong(int kind, SrScaledProfileData* data);
    // Every iso-line of the first iso-line's kind must be planar, straight or collapsed (else 0);
    // records whether their plane normals or line directions agree and, with checkPerpendicular,
    // whether they are perpendicular to the surface normals at their first samples.
    int SetProfileDirectionFlags(SrScaledProfileData& data, int checkPerpendicular);
    // The knots of a direction (0 or 1), as the grid builder of a B-spline surface records them.
    void SetKnotData(int direction, const SrKnotData& knots);
    const SrKnotData& GetKnotData(int direction) const { return m_knots[direction == 0 ? 0 : 1]; }
    // Extrusion from knots: along the straighter direction, the other direction's knot vector must
    // have no repeated interior knot (consecutive knots closer than 1e-6); the record, written on
    // yes, gets its knots and end iso-lines and then its end flags.
    int IsExtrudedByKnots(SrKnotExtrusionData* data);
    void SetExtrusionEndFlags(SrKnotExtrusionData& data);

private:
    SrGridLine EndLine(int family, int end) const;
    // i, once (i, j) is checked to be a node of the grid.
    int Row(int i, int j) const;

    SrSample** m_samples;
    int m_nu;
    int m_nv;
    QVInterval m_u;
    QVInterval m_v;
    SrVectorList* m_vectors;
    SrDoubleList* m_doubles;
    SrKnotData m_knots[2];
};

// The sample of one node: the default sample when the surface is null or cannot be evaluated there.
SrSample SampleSurface(const SrSurfaceTrait* surface, const QVParVector& uv);
// A new grid (owned by the caller) of the surface, every node evaluated; grid size settings below
// 2 count as 2.
SrSampleGrid* CreateSampleGrid(const SrSurfaceTrait* surface);

// Point-set tests on a vector list, shared by the fits (1 yes, 0 no).
// A circle through the points (more than two of them).
int FitCircle(const SrVectorList& points, SrCircleFit* circle);
// The points in one plane (more than two, not all near one line); the unit normal written on yes.
int IsCoplanar(const SrVectorList& points, QVVector* normal);

}  // namespace sr
