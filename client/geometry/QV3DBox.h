// A box in any orientation: an origin corner and the three corners adjacent to it.
//
// The box is set when both its origin and its three corners have been given. Its X and Y directions
// run from the origin to the X and Y corners; its Z direction is X x Y (not taken from the Z
// corner). The boxes the fitting code builds are rectangular with X x Y pointing from the origin
// towards the Z corner; nothing forces that on a box set by hand.
#pragma once

#include "geometry/QVPosition.h"
#include "geometry/QVTransf.h"
#include "geometry/QVUnitVector.h"

class QV3DBox {
public:
    // All four points at the coordinate origin, nothing set.
    QV3DBox();
    ~QV3DBox() {}
    QV3DBox(const QV3DBox&) = default;
    QV3DBox& operator=(const QV3DBox&) = default;

    void SetBoxOrigin(const QVPosition& origin);
    // Copies the origin out (also when unset); returns the origin-set flag.
    int GetBoxOrigin(QVPosition& origin) const;
    void SetBoxBoundaries(const QVPosition& xCorner, const QVPosition& yCorner, const QVPosition& zCorner);
    // Copies the three corners out; returns the corners-set flag.
    int GetBoxBoundaries(QVPosition& xCorner, QVPosition& yCorner, QVPosition& zCorner) const;
    int IsBoxDataSet() const;

    // Distances from the origin to the X, Y and Z corners; 0 while the box is not set.
    double GetXDirBoxLength() const;
    double GetYDirBoxLength() const;
    double GetZDirBoxLength() const;
    // The directions; QVNullUnitVector while the box is not set.
    QVUnitVector GetBoxXDir() const;
    QVUnitVector GetBoxYDir() const;
    QVUnitVector GetBoxZDir() const;

    // X length times Y length once origin and corners are set, else 0.
    double GetAreaOfXYDirRectangle() const;
    // X, Y and Z lengths multiplied once the box is set, else 0.
    double GetBoxVolume() const;

    // Applies the transform to the origin and the three corners; 0 and no change when not set.
    int Transform(const QVTransf& transform);
    // Enlarges the box about its centre so that its half diagonal grows by sqrt(3) times the
    // padding. 0 and no change when the box is not set or has no extent (all four points coincide).
    int Expand(const double& padding);

private:
    QVPosition m_origin;
    QVPosition m_xCorner;
    QVPosition m_yCorner;
    QVPosition m_zCorner;
    int m_originSet;
    int m_cornersSet;
};
