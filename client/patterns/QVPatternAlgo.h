// The pattern algorithms: the base that measures every candidate against the seed, and the plain
// linear, rectangular and circular searches, each finding at most one pattern through the seed.
// Each runs as a fixed sequence of steps that answer 1 (go on) or 0 (fail).
#pragma once

#include <utility>
#include <vector>

#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"
#include "patterns/QVPattern.h"

class QVPatternAlgo {
public:
    QVPatternAlgo() = default;
    explicit QVPatternAlgo(QVInputPatternData* data);
    QVPatternAlgo(const QVPatternAlgo& other) = default;
    QVPatternAlgo& operator=(const QVPatternAlgo&) = delete;
    // Empties both lists; the instances are deleted by CleanUp, not here.
    virtual ~QVPatternAlgo();

    virtual int Prepare(void*) { return 1; }
    // Ascending by distance from the seed; the first instance goes when its distance is below 1e-8.
    virtual void SortInstances();
    // One instance per feature of the data, measured from the seed.
    virtual void BuildInstances();
    // Deletes every instance built and empties both lists.
    virtual void CleanUp();

    double GetTolerance() const { return m_tolerance; }
    QVInputPatternData* GetData() const { return m_data; }
    QVInstanceList GetInstances() const { return m_instances; }

protected:
    // 1 when the instance's feature, moved back by its offset from the seed, matches the seed.
    int MatchesSeedTranslated(QVPatternInstance* instance);
    // Drops the working instances that keep refuses; 1 while any stays.
    template <class Keep>
    int KeepInstances(Keep keep) {
        for (int i = 0; i < m_instances.GetCount();) {
            if (keep(m_instances[i]))
                ++i;
            else
                m_instances.remove(i);
        }
        return m_instances.GetCount() > 0 ? 1 : 0;
    }
    // The working instances ascending by index.
    void SortInstancesByIndex();

    double m_tolerance = 0.0;
    QVInputPatternData* m_data = nullptr;
    QVInstanceList m_instances;     // working list, not owning
    QVInstanceList m_allInstances;  // every instance built; CleanUp deletes them
    QVFeatureParameter* m_seedParameter = nullptr;
};

class QVLinearPatternAlgo : public QVPatternAlgo {
public:
    QVLinearPatternAlgo() = default;
    explicit QVLinearPatternAlgo(QVLinearPatternData* data);

    // BuildInstances, SortInstances, FindDirection, FindPitch, AssignIndices, FilterByParameters,
    // SortByIndex, then CreatePattern; 0 at the first failing step.
    int Recognize(QVLinearPattern** out);

    virtual int SortByIndex();
    virtual int FilterByParameters();
    virtual int FindPitch();
    virtual int CreatePattern(QVLinearPattern** out);
    virtual int FindDirection();
    virtual int AssignIndices();

    // The seed's parameter against the instance's, the instance moved onto the seed.
    int MatchesSeed(QVPatternInstance* instance);
    // Renumbers the non-null members by ascending first index from 0, inserting a null for every
    // missing step; the list and the seed change only when the result is as long as the list.
    static void Renumber(QVPatternInstanceTrait*& seed, QVTraitList& members);

    double GetPitch() const { return m_pitch; }
    const QVUnitVector& GetDirection() const { return m_direction; }

private:
    bool MatchesDirection(const QVVector& v) const;

    double m_pitch = 0.0;
    QVUnitVector m_direction;
    int m_count = -1;
    int m_bothSides = 0;
    int m_renumber = 0;
};

class QVRectPatternAlgo : public QVPatternAlgo {
public:
    QVRectPatternAlgo() = default;
    explicit QVRectPatternAlgo(QVRectPatternData* data);

    // BuildInstances, SortInstances, FindAxes, FindPitches, ClassifyInstances, FilterByParameters,
    // SortByGridPosition, then CreatePattern.
    int Recognize(QVRectPattern** out);

    virtual int FindAxes();
    virtual int FilterByParameters();
    virtual int ClassifyInstances();
    virtual int FindPitches();
    virtual int CreatePattern(QVRectPattern** out);

    int MatchesSeed(QVPatternInstance* instance);
    // By ascending row, then column, of each instance's grid entry.
    int SortByGridPosition();

    double GetPitch(int index) const { return index == 0 || index == 1 ? m_pitches[index] : 0.0; }
    const QVUnitVector* GetAxis(int number) const {
        return number == 1 ? &m_axis1 : (number == 2 ? &m_axis2 : nullptr);
    }
    int GetRows() const { return m_rows; }
    int GetColumns() const { return m_columns; }
    // (row, column) of the instance whose index is k.
    std::pair<int, int> GetGridEntry(int k) const { return m_grid[static_cast<size_t>(k)]; }
    void AddGridEntry(int row, int column) { m_grid.emplace_back(row, column); }
    int FindFeatureAt(int row, int column, QVPatternInstanceTrait*& feature);

    // The largest full square from the first row and column of a row-major member list.
    static QVTraitList ExtractSquare(const QVTraitList& members, int rows, int columns, int& side);

private:
    std::pair<int, int> GridOf(QVPatternInstance* instance) const;

    double m_pitches[2] = {0.0, 0.0};
    QVUnitVector m_axis1, m_axis2;
    int m_rows = -1;
    int m_columns = -1;
    std::vector<std::pair<int, int>> m_grid;
    int m_bothSides = 0;
};

class QVCircPatternAlgo : public QVPatternAlgo {
public:
    QVCircPatternAlgo() = default;
    explicit QVCircPatternAlgo(QVCircPatternData* data);
    ~QVCircPatternAlgo() override;

    // BuildInstances, FindCircle, SortInstances, FindPitch, AssignIndices, FilterByParameters,
    // SortByIndex; then the same steps on the second circle when there is one; the pattern of the
    // circle that holds more candidates.
    int Recognize(QVCircPattern** out);

    // Angles about the axis from the seed, ascending; the sense of the axis is chosen so that the
    // nearest candidate lies counterclockwise.
    void SortInstances() override;
    virtual int FindCircle();
    virtual int FilterByParameters();
    virtual int AssignIndices();
    virtual int FindPitch();
    virtual int CreatePattern(QVCircPattern** out);
    int SortByIndex();

    int MatchesSeed(QVPatternInstance* instance);
    int MatchesSeedOnSecondCircle(QVPatternInstance* instance);

    double GetPitch() const { return m_pitch; }
    const QVPosition& GetCentre() const { return m_centre; }
    const QVUnitVector& GetAxis() const { return m_axis; }

private:
    int SortSecondInstances();
    int FindSecondPitch();
    int AssignSecondIndices();
    int FilterSecondByParameters();
    int SortSecondByIndex();
    int CreateSecondPattern(QVCircPattern** out);

    void AngleSort(QVInstanceList& list, const QVVector& radiusVector, bool dotTest);
    int AssignIndicesOn(QVInstanceList& list, const QVVector& radiusVector, double radius, double pitch, bool owned);
    int BuildPattern(QVInstanceList& list, const QVPosition& centre, double radius, double pitch, bool withRenumber,
                     QVCircPattern** out);
    int MatchesAbout(QVPatternInstance* instance, const QVPosition& centre);

    double m_pitch = 0.0;
    QVPosition m_centre;
    double m_radius = 0.0;
    QVVector m_radiusVector;
    QVUnitVector m_axis;
    double m_secondRadius = 0.0;
    QVPosition m_secondCentre;
    QVVector m_secondRadiusVector;
    double m_secondPitch = 0.0;
    int m_hasSecondCircle = 0;
    int m_secondCircleValid = 1;
    QVInstanceList m_secondInstances;  // owned copies
    int m_bothSides = 0;
    int m_centreGiven = 0;
};

class QVMirrorPatternAlgo : public QVPatternAlgo {
public:
    QVMirrorPatternAlgo() = default;
    explicit QVMirrorPatternAlgo(QVMirrorPatternData* data);
    ~QVMirrorPatternAlgo() override;

    // BuildInstances, SortInstances, the matching; CreatePattern when a pair was found.
    int Recognize(QVMirrorPattern** out);
    // One instance per side feature: its distance from the plane and its offset from its foot.
    void BuildInstances() override;
    // The second side by increasing distance from the plane.
    void SortInstances() override;
    void CleanUp() override;
    virtual int CreatePattern(QVMirrorPattern** out);

    const QVPosition& GetPlanePoint() const { return m_planePoint; }
    const QVUnitVector& GetPlaneNormal() const { return m_planeNormal; }

private:
    int MatchPairs();

    QVTraitList m_firstSide, m_secondSide;
    bool m_hasPlane = false;
    QVPosition m_planePoint;
    QVUnitVector m_planeNormal;
    QVInstanceList m_firstInstances, m_secondInstances;  // owned
    AQVList<QVMirrorFeature*> m_pairs;                    // handed to the pattern
};

class QVPolarPatternAlgo : public QVPatternAlgo {
public:
    QVPolarPatternAlgo() = default;
    explicit QVPolarPatternAlgo(QVPolarPatternData* data);

    // BuildInstances, SortInstances, FitFrame, FilterMatching, the angular sort, then CreatePattern.
    int Recognize(QVPolarPattern** out);

    virtual int FilterMatching();
    virtual int CreatePattern(QVPolarPattern** out);
    // Centre, plane normal and reference direction through the seed and two candidates, unless the
    // data gives the frame.
    virtual int FitFrame();
    int MatchesSeed(QVPatternInstance* instance);
    // By increasing angle about the centre; at exactly equal angles the nearer first.
    int SortByAngle();
    // The angle of a position from the reference direction, in [0, 2 pi) about the normal.
    double AngleOf(const QVPosition& p) const;

    const QVUnitVector& GetReferenceDirection() const { return m_referenceDirection; }
    const QVUnitVector& GetNormal() const { return m_normal; }
    const QVPosition& GetCentre() const { return m_centre; }

private:
    QVUnitVector m_referenceDirection;
    QVUnitVector m_normal;
    QVPosition m_centre;
    int m_numberOfFeatures = -1;
};

// Comparators for the list's quicksort: an item goes before the pivot when cmp(pivot, item) < 0.
template <class Key>
auto AscendingBy(Key key) {
    return [key](QVPatternInstance* pivot, QVPatternInstance* item) {
        const double a = key(pivot), b = key(item);
        return b < a ? -1 : (b > a ? 1 : 0);
    };
}
