// Boxes in any orientation.
#include "geometry/QV3DBox.h"

#include <cmath>

QV3DBox::QV3DBox() : m_originSet(0), m_cornersSet(0) {}

void QV3DBox::SetBoxOrigin(const QVPosition& origin) {
    m_origin = origin;
    m_originSet = 1;
}

// The point is copied out even when none was set; only the returned flag tells whether it means
// anything.
int QV3DBox::GetBoxOrigin(QVPosition& origin) const {
    origin = m_origin;
    return m_originSet;
}

// Each corner is the far end of one edge starting at the box origin, so lengths and directions are
// differences from m_origin.
void QV3DBox::SetBoxBoundaries(const QVPosition& xCorner, const QVPosition& yCorner, const QVPosition& zCorner) {
    m_xCorner = xCorner;
    m_yCorner = yCorner;
    m_zCorner = zCorner;
    m_cornersSet = 1;
}

int QV3DBox::GetBoxBoundaries(QVPosition& xCorner, QVPosition& yCorner, QVPosition& zCorner) const {
    xCorner = m_xCorner;
    yCorner = m_yCorner;
    zCorner = m_zCorner;
    return m_cornersSet;
}

int QV3DBox::IsBoxDataSet() const { return (m_originSet == 1 && m_cornersSet == 1) ? 1 : 0; }

double QV3DBox::GetXDirBoxLength() const { return IsBoxDataSet() ? (m_xCorner - m_origin).len() : 0.0; }

double QV3DBox::GetYDirBoxLength() const { return IsBoxDataSet() ? (m_yCorner - m_origin).len() : 0.0; }

double QV3DBox::GetZDirBoxLength() const { return IsBoxDataSet() ? (m_zCorner - m_origin).len() : 0.0; }

QVUnitVector QV3DBox::GetBoxXDir() const {
    return IsBoxDataSet() ? normalise(m_xCorner - m_origin) : QVNullUnitVector;
}

QVUnitVector QV3DBox::GetBoxYDir() const {
    return IsBoxDataSet() ? normalise(m_yCorner - m_origin) : QVNullUnitVector;
}

QVUnitVector QV3DBox::GetBoxZDir() const {
    if (!IsBoxDataSet()) return QVNullUnitVector;
    // The direction follows the right-hand rule from x and y; the z corner supplies only the
    // length. Expand relies on both agreeing when it computes the opposite corner.
    return (GetBoxXDir() * GetBoxYDir()).normalize();
}

double QV3DBox::GetAreaOfXYDirRectangle() const {
    if (!(m_originSet && m_cornersSet)) return 0.0;
    return GetXDirBoxLength() * GetYDirBoxLength();
}

double QV3DBox::GetBoxVolume() const {
    if (!IsBoxDataSet()) return 0.0;
    return GetXDirBoxLength() * GetYDirBoxLength() * GetZDirBoxLength();
}

// Lengths and directions are derived from the four points on demand, so moving the points is
// enough, and a scaling transform changes the lengths too.
int QV3DBox::Transform(const QVTransf& transform) {
    if (!IsBoxDataSet()) return 0;
    m_origin *= transform;
    m_xCorner *= transform;
    m_yCorner *= transform;
    m_zCorner *= transform;
    return 1;
}

int QV3DBox::Expand(const double& padding) {
    if (!IsBoxDataSet()) return 0;
    // K is the corner opposite the origin, M the box centre and r half the space diagonal.
    const QVPosition K = m_origin + GetBoxXDir() * GetXDirBoxLength() + GetBoxYDir() * GetYDirBoxLength() +
                         GetBoxZDir() * GetZDirBoxLength();
    const QVPosition M = (K + m_origin) / 2.0;
    const double r = (K - M).len();
    // A box whose points all coincide has no centre distance to scale; growing it would divide by
    // zero and spread not-a-number values into every point.
    if (!(r > 0.0)) return 0;
    // For a cube of side 2, r is √3, so padding 1 gives s = 2 and side 4, one unit more on each
    // face. Scaling is uniform, so in other boxes long edges grow more than short ones.
    const double s = (r + std::sqrt(3.0) * padding) / r;
    const QVVector toCentre = M - QVPosition();
    // The factors apply from left to right: centre to the coordinate origin, scale, then back.
    // Without the two shifts, scaling would also move the box.
    return Transform(GetTranslateTransf(-toCentre) * GetScaleTransf(s) * GetTranslateTransf(toCentre));
}
