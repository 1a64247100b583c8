/*
 * Holds the candidates and the seed of a pattern search, and the centre and axis of a circular
 * one. GetSeed works lazily: it calls ChooseSeed only while m_seed is null and keeps the answer,
 * so SetFeatures leaves a seed already held in place. Only pointers to the traits are kept here,
 * so clearing the list destroys no trait.
 */
#include "patterns/QVPatternData.h"

#include "geometry/QVTolerance.h"

QVInputPatternData::QVInputPatternData() : m_pitchTolerance(QV_RESABS) {}

// Written out by hand, so a new field of this class must be added here too or copies lose its
// value.
QVInputPatternData::QVInputPatternData(const QVInputPatternData& other)
    : m_seed(other.m_seed), m_features(other.m_features), m_pitchTolerance(other.m_pitchTolerance),
      m_variablePitch(other.m_variablePitch), m_gapsAllowed(other.m_gapsAllowed) {}

QVInputPatternData::~QVInputPatternData() { m_features.RemoveAll(); }

QVPatternInstanceTrait* QVInputPatternData::GetSeed() {
    if (!m_seed) m_seed = ChooseSeed();
    return m_seed;
}

QVPatternInstanceTrait* QVInputPatternData::ChooseSeed() {
    const int n = m_features.GetCount();
    if (n == 0) return nullptr;
    // Positions projected on z = 0 keep x and y; on x = 0 they keep z.
    int best = 0;
    bool tie = false;
    for (int i = 1; i < n && !tie; ++i) {
        const double* b = m_features[best]->GetPosition();
        const double* p = m_features[i]->GetPosition();
        if (b[0] > p[0]) {
            best = i;
        } else if (b[0] == p[0]) {
            if (b[1] > p[1])
                best = i;
            else if (b[1] == p[1])
                tie = true;
        }
    }
    if (tie) {
        // For (0,5,3), (0,5,1), (9,9,0) the first loop stops at index 1, and this pass then picks
        // index 2 for its z of 0.
        best = 0;
        for (int i = 1; i < n; ++i)
            if (m_features[best]->GetPosition()[2] > m_features[i]->GetPosition()[2]) best = i;
    }
    return m_features[best];
}

void QVInputPatternData::SetFeatures(const QVTraitList& features) {
    // Without this test RemoveAll would empty the very list about to be copied.
    if (&features == &m_features) return;
    m_features.RemoveAll();
    m_features.AddAll(features);
}


void QVCircPatternData::SetCentreAndAxis(const double centre[3], const double axis[3]) {
    for (int i = 0; i < 3; ++i) {
        m_centre[i] = centre[i];
        m_axis[i] = axis[i];
    }
    m_centreGiven = 1;
}

void QVCircPatternData::GetCentreAndAxis(double centre[3], double axis[3]) const {
    for (int i = 0; i < 3; ++i) {
        centre[i] = m_centre[i];
        axis[i] = m_axis[i];
    }
}
