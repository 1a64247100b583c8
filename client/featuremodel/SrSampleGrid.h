// A grid of surface samples and the shape tests that decide from them whether a free-form surface
// is a plane, a cone or cylinder, or a surface of revolution.
//
// Direction 0 runs along the first index (rows), direction 1 along the second (columns). An
// iso-line of kind 0 is a column (first index varying at a fixed second index), of kind 1 a row.
// A sample's curvature component k is that of the iso-line along direction k through it; 10001
// marks a value that the derivatives cannot define, and only values below 10000 count as regular.
#pragma once

#include <vector>

#include "featuremodel/SrValueList.h"
#include "geometry/QVInterval.h"
#include "geometry/QVVector.h"

// One surface sample.
struct SrSample {
    double u = 0.0;
    double v = 0.0;
    QVVector position;
    QVVector du;
    QVVector dv;
    QVVector duu;
    QVVector duv;
    QVVector dvv;
    int order = 1;
    QVVector normal;
    double curvature[2] = {0.0, 0.0};
    double curvatureProduct = 0.0;
};

// One iso-line of the grid: kind, fixed parameter, end code (0 start, 1 end, -1 none) and the fixed
// grid index.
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

struct SrRevolutionData {
    SrRevolutionData() = default;
    SrRevolutionData(const QVVector& point, const QVVector& direction, const SrIsoLine& profile)
        : axisPoint(point), axisDirection(direction), profileIsoLine(profile) {}
    QVVector axisPoint;
    QVVector axisDirection;
    SrIsoLine profileIsoLine;
    int profileFlag = 1;
};

class SrSampleGrid {
public:
    // rows and columns of at least 2; samples default-constructed, to be filled by the caller.
    SrSampleGrid(int rows, int columns, const QVInterval& interval0, const QVInterval& interval1);
    SrSampleGrid(const SrSampleGrid&) = delete;
    SrSampleGrid& operator=(const SrSampleGrid&) = delete;

    int GetRows() const { return m_rows; }
    int GetColumns() const { return m_columns; }
    // Grid lines per direction: rows for direction 0, columns for direction 1.
    int GetLineCount(int direction) const { return direction == 0 ? m_rows : m_columns; }
    // Iso-lines of a kind: columns for kind 0, rows for kind 1.
    int GetIsoLineCount(int kind) const { return kind == 0 ? m_columns : m_rows; }
    SrSample& At(int row, int column) { return m_samples[row * m_columns + column]; }
    const SrSample& At(int row, int column) const { return m_samples[row * m_columns + column]; }
    // The sample at position `along` of the iso-line of kind `kind` with fixed index `index`.
    const SrSample& OnIsoLine(int kind, int index, int along) const;
    QVInterval GetInterval(int direction) const { return direction == 0 ? m_interval0 : m_interval1; }
    int GetOrder() const { return m_samples.front().order; }

    // The work lists (capacity rows x columns) that the tests overwrite.
    SrVectorList& GetWorkVectors() { return m_vectors; }
    SrValueList& GetWorkValues() { return m_values; }

    // Fills (each clears the list first).
    void GetNormals(SrVectorList& list) const;
    void GetCurvatures(SrValueList& list, int component) const;
    void GetCurvatureProducts(SrValueList& list) const;
    void GetIsoLinePositions(const SrIsoLine& line, SrVectorList& list) const;
    void GetIsoLineCurvatures(const SrIsoLine& line, SrValueList& list, int component) const;

    // 1 when |mean first curvature component| <= |mean second|, else 0.
    int GetStraighterDirection() const;
    // Compares the first sample spacing of the first and the last iso-line of kind d: 1 when the
    // last one's is longer, else 0. vector runs from the first sample of the iso-line at the other
    // end to the first sample of the iso-line at the chosen end.
    int GetEndAlong(int d, QVVector& vector) const;

    int IsPlanar(SrPointDir* plane);
    int IsConical(SrConeData* cone);
    void SetConeEndFlags(SrConeData& cone);
    int IsRevolved(SrRevolutionData* revolution);
    int IsRevolvedAlong(int kind, SrRevolutionData* revolution);
    void SetRevolutionProfileFlag(SrRevolutionData& revolution);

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

private:
    int m_rows;
    int m_columns;
    QVInterval m_interval0;
    QVInterval m_interval1;
    std::vector<SrSample> m_samples;
    SrVectorList m_vectors;
    SrValueList m_values;
};
