// Pattern candidates as the searches see them: a position, a parameter record and the working
// values the searches write (mark, first and second index). CMfgHolePatternInstanceTrait is the
// candidate made of a hole-family feature.
#pragma once

#include "containers/AQVList.h"
#include "featuremodel/QVObject.h"
#include "patterns/QVFeatureParameter.h"

class CMfgFeature;

class QVPatternInstanceTrait : public QVObject {
public:
    QVPatternInstanceTrait() = default;
    // Copies the three working values; the copy has no value bag of its own.
    QVPatternInstanceTrait(const QVPatternInstanceTrait& other)
        : QVObject(), m_mark(other.m_mark), m_firstIndex(other.m_firstIndex), m_secondIndex(other.m_secondIndex) {}
    ~QVPatternInstanceTrait() override = default;

    // x, y and z of the candidate's position.
    virtual const double* GetPosition() = 0;
    virtual QVFeatureParameter* GetParameter() = 0;

    // 0 free, -1 taken by a pattern.
    double GetMark() const { return m_mark; }
    void SetMark(double value) { m_mark = value; }
    double GetFirstIndex() const { return m_firstIndex; }
    void SetFirstIndex(double value) { m_firstIndex = value; }
    double GetSecondIndex() const { return m_secondIndex; }
    void SetSecondIndex(double value) { m_secondIndex = value; }

private:
    double m_mark = 0.0;
    double m_firstIndex = 0.0;
    double m_secondIndex = 0.0;
};

// A candidate that stands for a feature of the feature model (not owned).
class CMfgPatternInstance : public QVPatternInstanceTrait {
public:
    explicit CMfgPatternInstance(CMfgFeature* feature = nullptr) : m_feature(feature) {}
    CMfgFeature* GetFeature() const { return m_feature; }
    // Appends the candidate's face ids to the list.
    virtual void GetFaceIds(AQVList<int>& faces) = 0;

protected:
    CMfgFeature* m_feature;
};

// A hole-family feature as a candidate: the mid-point of its chain's origin and axis position, and
// the parameter record of its kind, member holes, chain type and direction.
class CMfgHolePatternInstanceTrait : public CMfgPatternInstance {
public:
    explicit CMfgHolePatternInstanceTrait(CMfgFeature* feature);
    ~CMfgHolePatternInstanceTrait() override;
    CMfgHolePatternInstanceTrait(const CMfgHolePatternInstanceTrait&) = delete;
    CMfgHolePatternInstanceTrait& operator=(const CMfgHolePatternInstanceTrait&) = delete;

    const double* GetPosition() override { return m_position; }
    QVFeatureParameter* GetParameter() override { return m_parameter; }
    // The feature's faces, appended without repeats; nothing without a feature.
    void GetFaceIds(AQVList<int>& faces) override;

    // The recording steps of the constructor; each does nothing for a null feature.
    static void RecordShapeCodes(CMfgFeature* feature, AQVList<int>& codes);
    static void RecordDimensions(CMfgFeature* feature, AQVList<double>& dimensions);
    static void RecordChainType(CMfgFeature* feature, AQVList<int>& codes);
    static void RecordDirection(CMfgFeature* feature, std::vector<CMfgPatternFeatureParameter::Direction>& directions);

private:
    double* m_position;
    CMfgPatternFeatureParameter* m_parameter;
};
