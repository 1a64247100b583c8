// Operations on sets of positions: collinearity, the extreme positions of a set along a direction,
// ordering along a direction, the centroid, membership, freeing heap positions and unit conversion.
//
// Position lists are AQV_Lin_List of QVPosition pointers, owned by the caller; null entries are
// allowed and skipped where said. The class holds no data: callers make one on the stack, call a
// member and let it go.
#pragma once

#include "containers/AQVLinList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class PointSetUtil {
public:
    // Length unit codes of ConvertPositionUnits; 0 means that no unit is given.
    enum { UNIT_NONE = 0, UNIT_MICROMETRE = 1, UNIT_MILLIMETRE = 2, UNIT_CENTIMETRE = 3, UNIT_METRE = 4,
           UNIT_INCH = 5, UNIT_FOOT = 6 };

    PointSetUtil() {}
    ~PointSetUtil() {}

    // 1 when all positions lie on one line within QV_RESABS; 0 for a null array; 1 for a count of
    // 2 or less.
    int ArePositionsCollinear(const QVPosition* positions, int count) const;

    // low and high point to the entries of the list farthest back and farthest forward along the
    // unit direction v; with project 1 the entries are compared through their projections on a line
    // along v (the caller's entries are returned, not the projections). 0 with both null when the
    // list has fewer than two usable entries or project is neither 0 nor 1.
    int FindExtremePositionsAlongDirection(const QVVector& v, const AQV_Lin_List& list, QVPosition*& low,
                                           QVPosition*& high, int project) const;

    // Reorders the list from the low extreme along v by increasing distance from it; positions whose
    // distances differ by no more than QV_LINEAR_RESOLUTION keep their relative order. With project 1
    // the ordering uses the projections on a line along v and null entries are dropped. 0 with the
    // list unchanged when it has fewer than two positions.
    int SortPositionsAlongDirection(const QVVector& v, AQV_Lin_List& list, int project) const;

    // Adds every non-null entry to sum and divides by the number of entries (nulls included); the
    // caller sets sum to the origin first. An empty list leaves sum unchanged.
    void ComputeCentroid(const AQV_Lin_List& list, QVPosition& sum) const;

    // Deletes every entry (each made with the plain allocation operator) and empties the list.
    void DeletePositions(AQV_Lin_List& list) const;

    // 1 when some non-null entry equals p (per coordinate within QV_RESABS).
    int ContainsPosition(const QVPosition& p, const AQV_Lin_List& list) const;
    // 1 when every non-null entry of a is contained in b; 1 for an empty a.
    int ContainsAllPositions(const AQV_Lin_List& a, const AQV_Lin_List& b) const;

    // out = in / UNIT_CONV_FACTOR, coordinate by coordinate.
    void ConvertToProgramUnits(const QVPosition& in, QVPosition& out) const;
    // out = in times the factor from one unit code to another; 0 with out untouched when either
    // code is 0. Equal codes and unknown non-zero codes give the factor 1.
    static int ConvertPositionUnits(int from, int to, const QVPosition& in, QVPosition& out);
};
