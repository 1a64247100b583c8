// Lists of doubles and of 3-D vectors on which the surface-shape tests work, with their statistics
// and fits (mean, spread, collinearity, coplanarity, points on one circle), and the small result
// records of those fits.
//
// Both lists are created with a capacity and a count of 0. Appending past the capacity enlarges the
// array (doubling it), so no append ever writes outside the storage, whatever size the caller chose.
// Every test answers 1 for yes and 0 for no and writes its out-parameters only on yes.
#pragma once

#include "geometry/QVVector.h"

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

class SrValueList {
public:
    explicit SrValueList(int capacity);
    SrValueList(const SrValueList&) = delete;
    SrValueList& operator=(const SrValueList&) = delete;
    ~SrValueList();

    void Append(double value);
    double GetAt(int index) const { return m_values[index]; }
    int GetCount() const { return m_count; }
    int GetCapacity() const { return m_capacity; }
    void Clear() { m_count = 0; }

    // Sum over count; 0 for an empty list.
    double GetMean() const;
    // Every value within |x * mean| (at least 1e-6) of the mean; the mean written on yes.
    int AreAllNearMean(double x, double* mean) const;
    // Every value >= -tolerance / <= tolerance; an empty list answers 0.
    int AreAllAtLeast(double tolerance) const;
    int AreAllAtMost(double tolerance) const;
    // A new list (owned by the caller) of the means of the w values starting at indices 1, 2, ...
    // while the start is below count - w: the Greville parameters of a knot vector for w =
    // order - 1.
    SrValueList* GetWindowMeans(int w) const;
    // A new list (owned by the caller): for each step between values that differ by at least 1e-6,
    // the later value followed by count points towards the earlier one.
    SrValueList* Refine(int count) const;

private:
    double* m_values;
    int m_count = 0;
    int m_capacity;
};

class SrVectorList {
public:
    explicit SrVectorList(int capacity);
    SrVectorList(const SrVectorList&) = delete;
    SrVectorList& operator=(const SrVectorList&) = delete;
    ~SrVectorList();

    void Append(const QVVector& item);
    QVVector GetAt(int index) const { return m_items[index]; }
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
    void GetComponents(SrValueList& list, int index) const;

private:
    QVVector* m_items;
    int m_count = 0;
    int m_capacity;
};
