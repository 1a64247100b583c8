// The parameter sets of chamfer and fillet faces found by the face tests: a fillet's two radii
// ("MinRadius" no larger than "MaxRadius") and a chamfer's "Angle" and "Offset". Both measure on
// construction; -1.0 stands for a value not measured (a corner blend, a missing spring, parallel
// neighbours of a chamfer).
#pragma once

#include "MIL/para/MDL/AqvChamfil.h"
#include "geometry/QVVector.h"

class AqvFillet : public AqvChamfil {
public:
    AqvFillet(int face, int spring1, int spring2, int origin);

    // The radius from the largest principal curvature at the middle of the two sample coedges:
    // the springs, or on a four-sided single-loop face the coedges after them (the fillet's ends).
    // The smaller of two measured radii is MinRadius; one that cannot be measured stays -1.0.
    void Compute() override;
    int GetType() const override { return 1; }
    int GetParameterCount() const override { return 2; }
    char* GetParameterName(int index) const override;
    double GetParameterValue(int index) const override;

private:
    double m_minRadius = -1.0;
    double m_maxRadius = -1.0;
};

class AqvChamfer : public AqvChamfil {
public:
    AqvChamfer(int face, int spring1, int spring2, int origin);

    // The angle between the face and its reference neighbour and the offset of the opposite spring
    // measured along that neighbour.
    void Compute() override;
    int GetType() const override { return 2; }
    int GetParameterCount() const override { return 2; }
    char* GetParameterName(int index) const override;
    double GetParameterValue(int index) const override;

    const QVVector& GetReferenceNormal() const { return m_referenceNormal; }
    const QVPosition& GetReferencePoint() const { return m_referencePoint; }

private:
    double m_angle = -1.0;
    double m_offset = -1.0;
    QVVector m_referenceNormal{0, 0, 0};
    QVPosition m_referencePoint;
};
