// The equality test of pattern candidates: two candidates may be instances of one pattern only
// when the parameter of one matches the parameter of the other.
#pragma once

#include <array>
#include <vector>

#include "containers/AQVList.h"

class QVFeatureParameter {
public:
    QVFeatureParameter() = default;
    QVFeatureParameter(const QVFeatureParameter&) = default;
    QVFeatureParameter& operator=(const QVFeatureParameter&) = default;
    virtual ~QVFeatureParameter() = default;

    // Non-zero when other describes a feature equal to this one. matrix: an optional 4 x 4 row-major
    // placement (16 doubles) carrying the other feature onto this one; null when there is none.
    virtual int Matches(QVFeatureParameter* other, const double* matrix) = 0;
    virtual const char* GetTypeName() const = 0;
};

// The recorded properties of a hole-family feature: its category, its kind code followed by a
// volume and an atomic code per member hole, four dimensions per member hole (radius, torus minor
// radius, depth, cone half angle), its chain code and its direction.
class CMfgPatternFeatureParameter : public QVFeatureParameter {
public:
    using Direction = std::array<double, 3>;

    CMfgPatternFeatureParameter(int category, AQVList<int> shapeCodes, AQVList<double> dimensions,
                                AQVList<int> chainCodes, std::vector<Direction> directions);
    CMfgPatternFeatureParameter(const CMfgPatternFeatureParameter& other);

    // Equal category and list counts, directions equal or opposite within QV_RESABS on the dot
    // product of the unit vectors (two null directions pass), equal codes and dimensions strictly
    // within QV_RESABS. The matrix is not used: the test does not depend on where the features are.
    int Matches(QVFeatureParameter* other, const double* matrix) override;
    const char* GetTypeName() const override { return "MfgPatternFeatureParameter"; }

    int GetCategory() const { return m_category; }
    // Each appends the items of one list, in order, to the caller's list.
    void GetShapeCodes(AQVList<int>& out) const { out.AddAll(m_shapeCodes); }
    void GetDimensions(AQVList<double>& out) const { out.AddAll(m_dimensions); }
    void GetChainCodes(AQVList<int>& out) const { out.AddAll(m_chainCodes); }
    void GetDirections(std::vector<Direction>& out) const {
        out.insert(out.end(), m_directions.begin(), m_directions.end());
    }

private:
    int m_category;
    AQVList<int> m_shapeCodes;
    AQVList<double> m_dimensions;
    AQVList<int> m_chainCodes;
    std::vector<Direction> m_directions;
};
