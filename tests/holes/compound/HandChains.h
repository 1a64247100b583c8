// Hole chains built by hand for the compound-hole tests: segments along one axis with their
// radii, lengths, cone angles and end types, chained in the order given.
#pragma once

#include <initializer_list>
#include <vector>

#include "containers/AQVList.h"
#include "featuremodel/QVHoleRecords.h"

// One segment read along the chain: entered at radius A (its second end), left at radius B (its
// first end). Shape codes as the hole recognizer sets them: 1 cylinder, 3 cone, 5 torus, 7 sphere.
struct HandSegment {
    int shape = 1;
    double radiusA = 0;
    double radiusB = 0;
    double length = 0;
    double halfAngle = 0;
    int entryType = 2;  // end type of the second end
    int exitType = 2;   // end type of the first end
    int volumeType = 1;
};

HandSegment Cyl(double radius, double length, int entryType = 2, int exitType = 2);
HandSegment Cone(double radiusA, double radiusB, double length, double halfAngle, int entryType = 2, int exitType = 2);

// Owns the holes and chains it makes, except those handed on (Release).
class HandChains {
public:
    HandChains() = default;
    HandChains(const HandChains&) = delete;
    HandChains& operator=(const HandChains&) = delete;
    ~HandChains();

    // A chain of the segments along the direction (segment axes along it), starting at the origin,
    // of the chain type given; appended to Chains().
    QVHoleChain* Make(std::initializer_list<HandSegment> segments, int chainType = 1,
                      const double direction[3] = nullptr);
    AQVList<QVHoleChain*>& Chains() { return m_Chains; }
    // Gives up ownership of the chain and its holes (a mapped chain belongs to its feature).
    void Release(QVHoleChain* chain);

private:
    AQVList<QVHoleChain*> m_Chains;
    std::vector<QVHoleChain*> m_OwnedChains;
    std::vector<QVHoleFeature*> m_OwnedHoles;
};
