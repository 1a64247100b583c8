// Tolerant lexicographic ordering of vectors for ordered maps and sets.
//
// x decides first, then y, then z; two coordinates count as equal when they differ by no more than
// 1e-10, so vectors that agree within 1e-10 in every component are equivalent keys. A null pointer
// on either side gives false: a null key is equivalent to every key.
#pragma once

#include "geometry/QVVector.h"

struct CompareVector {
    static constexpr double kTolerance = 1e-10;

    bool operator()(const QVVector* p, const QVVector* q) const
    {
        if (!p || !q)
            return false;
        return (*this)(*p, *q);
    }

    bool operator()(const QVVector& p, const QVVector& q) const
    {
        for (int i = 0; i < 3; ++i) {
            const double a = p[i];
            const double b = q[i];
            if (a > b + kTolerance)
                return false;
            if (a < b - kTolerance)
                return true;
        }
        return false;
    }
};
