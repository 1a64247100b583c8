// Pattern results (linear, rectangular, circular), the search instances the algorithms work on,
// and the small numeric functions the algorithms share. Results name traits, never own them.
#pragma once

#include "featuremodel/QVFeature.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"
#include "patterns/QVPatternData.h"

class QVTransf;

class QVPattern : public QVFeature {
public:
    QVPattern() = default;
    QVPattern(const QVTraitList& instances, QVPatternInstanceTrait* seed, int numberOfFeatures);
    // Variable-pitch form: the two arrays (pitchCount items each) pass into the result's ownership.
    QVPattern(QVPatternInstanceTrait* seed, int numberOfFeatures, int variablePitch, int pitchCount, double* pitches,
              QVTraitList* pitchGroups);
    QVPattern(const QVPattern&) = delete;
    QVPattern& operator=(const QVPattern&) = delete;
    ~QVPattern() override;

    // 0 plain, 1 linear, 2 rectangular, 3 circular, 4 mirror, 5 polar.
    virtual int GetPatternType() const { return 0; }
    // Appends the text report to the file when DUMP_PATTERN_RESULTS is "1"; 1.
    virtual int WriteReport(const char* fileName);

    QVPatternInstanceTrait* GetSeed() const { return m_seed; }
    // The members in pattern order; a null item stands for a missing instance.
    QVTraitList& GetInstances() { return m_instances; }
    int GetNumberOfFeatures() const { return m_numberOfFeatures; }
    int IsVariablePitch() const { return m_variablePitch; }
    int GetPitchCount() const { return m_pitchCount; }
    const double* GetPitches() const { return m_pitches; }
    QVTraitList* GetPitchGroups() const { return m_pitchGroups; }

private:
    QVPatternInstanceTrait* m_seed = nullptr;
    QVTraitList m_instances;
    int m_numberOfFeatures = 0;
    int m_variablePitch = 0;
    int m_pitchCount = 0;
    double* m_pitches = nullptr;
    QVTraitList* m_pitchGroups = nullptr;
};

class QVLinearPattern : public QVPattern {
public:
    QVLinearPattern() = default;
    QVLinearPattern(const QVTraitList& instances, QVPatternInstanceTrait* seed, double pitch, const QVVector& direction,
                    int numberOfFeatures);
    QVLinearPattern(QVTraitList* pitchGroups, QVPatternInstanceTrait* seed, const QVVector& direction, int variablePitch,
                    int pitchCount, double* pitches, int numberOfFeatures);
    int GetPatternType() const override { return 1; }
    int WriteReport(const char* fileName) override;
    double GetPitch() const { return m_pitch; }
    const double* GetDirection() const { return m_direction.get_coords(); }

private:
    double m_pitch = 0.0;
    QVVector m_direction;
};

class QVRectPattern : public QVPattern {
public:
    QVRectPattern() = default;
    QVRectPattern(const QVTraitList& instances, QVPatternInstanceTrait* seed, const double pitches[2],
                  const QVVector& axis1, const QVVector& axis2, int rows, int columns, int numberOfFeatures);
    int GetPatternType() const override { return 2; }
    int WriteReport(const char* fileName) override;
    double GetPitch(int index) const { return index == 0 || index == 1 ? m_pitches[index] : 0.0; }
    // 1 the first direction, 2 the second, null for any other number.
    const double* GetAxis(int number) const {
        return number == 1 ? m_axis1.get_coords() : (number == 2 ? m_axis2.get_coords() : nullptr);
    }
    int GetRows() const { return m_rows; }
    int GetColumns() const { return m_columns; }

private:
    double m_pitches[2] = {0.0, 0.0};
    QVVector m_axis1, m_axis2;
    int m_rows = 0;
    int m_columns = 0;
};

class QVCircPattern : public QVPattern {
public:
    QVCircPattern() = default;
    QVCircPattern(const QVTraitList& instances, QVPatternInstanceTrait* seed, const double centre[3], double radius,
                  double angularPitch, const QVVector& axis, int numberOfFeatures);
    QVCircPattern(QVTraitList* pitchGroups, QVPatternInstanceTrait* seed, const double centre[3], double radius,
                  const QVVector& axis, int variablePitch, int pitchCount, double* pitches, int numberOfFeatures);
    int GetPatternType() const override { return 3; }
    int WriteReport(const char* fileName) override;
    const double* GetCentre() const { return m_centre; }
    double GetRadius() const { return m_radius; }
    // Radians.
    double GetAngularPitch() const { return m_angularPitch; }
    const double* GetAxis() const { return m_axis.get_coords(); }

private:
    double m_centre[3] = {0.0, 0.0, 0.0};
    double m_radius = 0.0;
    double m_angularPitch = 0.0;
    QVVector m_axis;
};

// A feature and its mirror image.
class QVMirrorFeature {
public:
    QVMirrorFeature(QVPatternInstanceTrait* first, QVPatternInstanceTrait* second) : first(first), second(second) {}
    virtual ~QVMirrorFeature() = default;
    QVPatternInstanceTrait* first;
    QVPatternInstanceTrait* second;
};

// Pairs of equal features on the two sides of a plane; no seed, no members, one count per pair.
class QVMirrorPattern : public QVPattern {
public:
    QVMirrorPattern() = default;
    // The pairs pass into the pattern's ownership.
    QVMirrorPattern(const AQVList<QVMirrorFeature*>& pairs, const QVPosition& planePoint, const QVVector& planeNormal);
    ~QVMirrorPattern() override;
    int GetPatternType() const override { return 4; }
    int WriteReport(const char* fileName) override;
    AQVList<QVMirrorFeature*>& GetMirrorFeatures() { return m_pairs; }
    const double* GetPlanePoint() const { return m_planePoint; }
    const double* GetPlaneNormal() const { return m_planeNormal; }

private:
    AQVList<QVMirrorFeature*> m_pairs;
    double m_planePoint[3] = {0.0, 0.0, 0.0};
    double m_planeNormal[3] = {0.0, 0.0, 0.0};
};

// Equal features about a centre, each with its radius and its angle from the reference direction.
class QVPolarPattern : public QVPattern {
public:
    // One record per member, seed first: radius, angle in radians in [0, 2 pi), -1.
    struct MemberFrame {
        double radius;
        double angle;
        double unused;
    };
    QVPolarPattern() = default;
    // The member records pass into the pattern's ownership.
    QVPolarPattern(const QVTraitList& instances, QVPatternInstanceTrait* seed, const QVVector& referenceDirection,
                   const QVPosition& centre, int numberOfFeatures, MemberFrame* frames, int equalRadius);
    ~QVPolarPattern() override { delete[] m_frames; }
    int GetPatternType() const override { return 5; }
    int WriteReport(const char* fileName) override;
    const double* GetReferenceDirection() const { return m_referenceDirection; }
    const double* GetCentre() const { return m_centre; }
    const MemberFrame* GetMemberFrame(int i) const { return m_frames ? &m_frames[i] : nullptr; }
    int HasEqualRadius() const { return m_equalRadius; }

private:
    double m_referenceDirection[3] = {0.0, 0.0, 0.0};
    double m_centre[3] = {0.0, 0.0, 0.0};
    MemberFrame* m_frames = nullptr;
    int m_equalRadius = 0;
};

// One candidate during a search: its trait, its distance from the seed (an angle in the circular
// search), its signed step number and the vector from the seed's position to its own.
class QVPatternInstance {
public:
    QVPatternInstance() = default;
    QVPatternInstance(QVPatternInstanceTrait* feature, double distance, const QVVector& offset)
        : m_feature(feature), m_distance(distance), m_offset(offset) {}
    QVPatternInstance(const QVPatternInstance&) = default;
    QVPatternInstance& operator=(const QVPatternInstance&) = default;
    virtual ~QVPatternInstance() = default;

    QVPatternInstanceTrait* GetFeature() const { return m_feature; }
    void SetFeature(QVPatternInstanceTrait* f) { m_feature = f; }
    double GetDistance() const { return m_distance; }
    void SetDistance(double d) { m_distance = d; }
    double GetIndex() const { return m_index; }
    void SetIndex(double i) { m_index = i; }
    QVVector GetOffset() const { return m_offset; }
    void SetOffset(const QVVector& v) { m_offset = v; }

private:
    QVPatternInstanceTrait* m_feature = nullptr;
    double m_distance = 0.0;
    double m_index = 0.0;
    QVVector m_offset;
};

using QVInstanceList = AQVList<QVPatternInstance*>;

// floor(|x| + 0.5).
int RoundMagnitude(double x);
// q = length / pitch; true when |(q - RoundMagnitude(q)) / pitch| <= tolerance.
bool IsMultipleOfPitch(double length, double pitch, double tolerance);
// The transform as a 4 x 4 row-major array: the affine part at 4i + j, the translation at 4i + 3,
// zeros at 12 to 14 and the scale at 15.
void TransfToMatrix(const QVTransf& transform, double matrix[16]);
QVTransf TransfFromMatrix(const double matrix[16]);
