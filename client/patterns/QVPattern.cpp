/*
 * Holds what a pattern search found and supplies the arithmetic the searches share. The
 * constructors store the seed, members and measures; the destructors free the arrays and pair
 * records handed over to a result, while the traits it names stay with their owner. The free
 * functions measure how far a length lies from a whole number of steps and turn a transform into a
 * flat array and back.
 */
#include "patterns/QVPattern.h"

#include <cmath>

#include "geometry/QVMatrix.h"
#include "geometry/QVTransf.h"

QVPattern::QVPattern(const QVTraitList& instances, QVPatternInstanceTrait* seed, int numberOfFeatures)
    : m_seed(seed), m_instances(instances), m_numberOfFeatures(numberOfFeatures) {}

QVPattern::QVPattern(QVPatternInstanceTrait* seed, int numberOfFeatures, int variablePitch, int pitchCount,
                     double* pitches, QVTraitList* pitchGroups)
    : m_seed(seed), m_numberOfFeatures(numberOfFeatures), m_variablePitch(variablePitch), m_pitchCount(pitchCount),
      m_pitches(pitches), m_pitchGroups(pitchGroups) {}

// The variable-pitch flag doubles as the ownership flag of the two arrays: they are freed when it
// is nonzero, so they must come from new[]. Clearing the member list drops pointers and leaves the
// traits alone.
QVPattern::~QVPattern() {
    if (m_variablePitch) {
        delete[] m_pitches;
        delete[] m_pitchGroups;
    }
    m_instances.RemoveAll();
}

QVLinearPattern::QVLinearPattern(const QVTraitList& instances, QVPatternInstanceTrait* seed, double pitch,
                                 const QVVector& direction, int numberOfFeatures)
    : QVPattern(instances, seed, numberOfFeatures), m_pitch(pitch), m_direction(direction) {}

QVLinearPattern::QVLinearPattern(QVTraitList* pitchGroups, QVPatternInstanceTrait* seed, const QVVector& direction,
                                 int variablePitch, int pitchCount, double* pitches, int numberOfFeatures)
    : QVPattern(seed, numberOfFeatures, variablePitch, pitchCount, pitches, pitchGroups), m_direction(direction) {}

QVRectPattern::QVRectPattern(const QVTraitList& instances, QVPatternInstanceTrait* seed, const double pitches[2],
                             const QVVector& axis1, const QVVector& axis2, int rows, int columns, int numberOfFeatures)
    : QVPattern(instances, seed, numberOfFeatures), m_pitches{pitches[0], pitches[1]}, m_axis1(axis1), m_axis2(axis2),
      m_rows(rows), m_columns(columns) {}

QVCircPattern::QVCircPattern(const QVTraitList& instances, QVPatternInstanceTrait* seed, const double centre[3],
                             double radius, double angularPitch, const QVVector& axis, int numberOfFeatures)
    : QVPattern(instances, seed, numberOfFeatures), m_centre{centre[0], centre[1], centre[2]}, m_radius(radius),
      m_angularPitch(angularPitch), m_axis(axis) {}

QVCircPattern::QVCircPattern(QVTraitList* pitchGroups, QVPatternInstanceTrait* seed, const double centre[3],
                             double radius, const QVVector& axis, int variablePitch, int pitchCount, double* pitches,
                             int numberOfFeatures)
    : QVPattern(seed, numberOfFeatures, variablePitch, pitchCount, pitches, pitchGroups),
      m_centre{centre[0], centre[1], centre[2]}, m_radius(radius), m_axis(axis) {}

// The base gets an empty member list and a null seed, so code that handles any pattern must expect
// GetSeed() to be null here. Three pairs give a feature count of 3, although they name six traits.
QVMirrorPattern::QVMirrorPattern(const AQVList<QVMirrorFeature*>& pairs, const QVPosition& planePoint,
                                 const QVVector& planeNormal)
    : QVPattern(QVTraitList(), nullptr, pairs.GetCount()), m_pairs(pairs),
      m_planePoint{planePoint.x(), planePoint.y(), planePoint.z()},
      m_planeNormal{planeNormal.x(), planeNormal.y(), planeNormal.z()} {}

QVMirrorPattern::~QVMirrorPattern() {
    // Frees the pair records; the two traits named in each are not touched.
    for (int i = 0; i < m_pairs.GetCount(); ++i) delete m_pairs[i];
    m_pairs.RemoveAll();
}

QVPolarPattern::QVPolarPattern(const QVTraitList& instances, QVPatternInstanceTrait* seed,
                               const QVVector& referenceDirection, const QVPosition& centre, int numberOfFeatures,
                               MemberFrame* frames, int equalRadius)
    : QVPattern(instances, seed, numberOfFeatures), m_referenceDirection{referenceDirection.x(), referenceDirection.y(), referenceDirection.z()},
      m_centre{centre.x(), centre.y(), centre.z()}, m_frames(frames), m_equalRadius(equalRadius) {}

// The sign is lost: 2.5 and -2.5 both give 3. A caller that needs a direction puts the sign back
// itself.
int RoundMagnitude(double x) { return static_cast<int>(std::floor(std::fabs(x) + 0.5)); }

// The error in steps is divided by the pitch once more before the test: length 20.1 with pitch 10
// gives q = 2.01, r = 0.01 and the compared value 0.001. The pitch must not be 0. A negative
// length does not count as a multiple in the usual way: -20 gives r = -2 - 2 = -4.
bool IsMultipleOfPitch(double length, double pitch, double tolerance) {
    const double q = length / pitch;
    const double r = q - RoundMagnitude(q);
    return std::fabs(r / pitch) <= tolerance;
}

void TransfToMatrix(const QVTransf& transform, double matrix[16]) {
    const QVMatrix& m = transform.get_affine_part();
    const QVVector& t = transform.get_translation_part();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) matrix[4 * i + j] = m.element(i, j);
        matrix[4 * i + 3] = t[i];
    }
    matrix[12] = matrix[13] = matrix[14] = 0.0;
    matrix[15] = transform.get_scaling_part();
}

// Reads the layout TransfToMatrix writes, with the rows starting at 0, 4 and 8 and the translation
// in 3, 7 and 11. Slots 12 to 14 are ignored.
QVTransf TransfFromMatrix(const double matrix[16]) {
    const QVMatrix m(QVVector(matrix[0], matrix[1], matrix[2]), QVVector(matrix[4], matrix[5], matrix[6]),
                     QVVector(matrix[8], matrix[9], matrix[10]));
    return QVTransf(m, QVVector(matrix[3], matrix[7], matrix[11]), matrix[15], 0, 0, 0);
}
