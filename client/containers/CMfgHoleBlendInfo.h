// The description of the first blend accepted at a hole's rim: a point of the blend, the foot of
// that point on the hole's axis, the blend type (1 fillet, 2 chamfer, 0 neither), the size sign
// (1 when a signed value of the blend's geometry is negative, 2 when none is, 0 without one), the
// geometry kind (1 constant-radius edge fillet, 2 variable-radius edge fillet, 3 vertex fillet,
// 4 edge chamfer, 5 vertex chamfer, 0 none) and two sizes (the radius of a constant-radius fillet
// as first size; the two legs of an edge chamfer). A plain value record, copied whole; the setters
// store what they are given and the point accessors take arrays of three doubles, x first.
#pragma once

class CMfgHoleBlendInfo {
public:
    CMfgHoleBlendInfo() = default;

    void SetBlendPoint(const double* point) {
        for (int i = 0; i < 3; ++i) m_blendPoint[i] = point[i];
    }
    void GetBlendPoint(double* point) const {
        for (int i = 0; i < 3; ++i) point[i] = m_blendPoint[i];
    }
    void SetAxisPoint(const double* point) {
        for (int i = 0; i < 3; ++i) m_axisPoint[i] = point[i];
    }
    void GetAxisPoint(double* point) const {
        for (int i = 0; i < 3; ++i) point[i] = m_axisPoint[i];
    }
    void SetBlendType(int type) { m_blendType = type; }
    int GetBlendType() const { return m_blendType; }
    void SetSizeSign(int sign) { m_sizeSign = sign; }
    int GetSizeSign() const { return m_sizeSign; }
    void SetGeomKind(int kind) { m_geomKind = kind; }
    int GetGeomKind() const { return m_geomKind; }
    void SetFirstSize(double size) { m_firstSize = size; }
    double GetFirstSize() const { return m_firstSize; }
    void SetSecondSize(double size) { m_secondSize = size; }
    double GetSecondSize() const { return m_secondSize; }

private:
    double m_blendPoint[3] = {0.0, 0.0, 0.0};
    double m_axisPoint[3] = {0.0, 0.0, 0.0};
    int m_blendType = 0;
    int m_sizeSign = 0;
    int m_geomKind = 0;
    double m_secondSize = 0.0;
    double m_firstSize = 0.0;
};
