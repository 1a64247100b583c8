// A pair of pattern candidates: the vector and distance between their positions and the places of
// the two in a search's working list.
#pragma once

#include "geometry/QVVector.h"

class QVPatternVectPair {
public:
    QVPatternVectPair() = default;
    QVPatternVectPair(const QVVector& vector, double length, int first, int second)
        : vector(vector), length(length), first(first), second(second) {}
    void Set(const QVVector& v, double l, int f, int s) {
        vector = v;
        length = l;
        first = f;
        second = s;
    }

    QVVector vector;  // from the first feature's position to the second's
    double length = 0.0;
    int first = -1;   // positions in the working list
    int second = -1;
};
