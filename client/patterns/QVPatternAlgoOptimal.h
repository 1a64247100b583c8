// The optimal searches: every pattern of one kind among a set of candidates at once. Every
// candidate is paired with every other; the pairs are sorted by length and cut into runs of equal
// length; the linear and rectangular searches group a run by equal or opposite pair vector, the
// circular search into chains of chords. A plain search runs per pair of each group, largest groups
// first, and the candidates of an accepted pattern are withdrawn from the following runs.
#pragma once

#include <memory>
#include <vector>

#include "patterns/QVPatternAlgo.h"

class QVPatternVectPair {
public:
    QVPatternVectPair() = default;
    QVPatternVectPair(const QVVector& vector, double length, int first, int second)
        : vector(vector), length(length), first(first), second(second) {}
    void Set(const QVVector& v, double l, int f, int s) {
        vector = v;
        length = l;
        first = f;
        second = s;
    }

    QVVector vector;  // from the first feature's position to the second's
    double length = 0.0;
    int first = -1;   // positions in the working list
    int second = -1;
};

using QVPairGroup = std::vector<QVPatternVectPair*>;

// What the three optimal searches share: the seed instance, the pairs and their groups.
class QVPairPatternAlgo : public QVPatternAlgo {
public:
    explicit QVPairPatternAlgo(QVInputPatternData* data) : QVPatternAlgo(data) {}
    QVPairPatternAlgo() = default;
    ~QVPairPatternAlgo() override;

    // The seed goes first in the working list, every mark to 0, a pair for every two positions; the
    // pairs come sorted by descending length, pairs of equal length in the order (i, j) they were
    // made in.
    virtual int CollectPairs();
    virtual int SortGroups();
    // Groups one run of pairs of equal length by equal or opposite vector; the groups made.
    int GroupRun(std::vector<QVPatternVectPair*>& run, std::vector<QVPairGroup*>& groups);

    const std::vector<QVPairGroup*>& GetGroups() const { return m_groups; }

    // Sorts the pairs by descending length, pairs of equal length in their present order (the order
    // a stable sort gives).
    static void SortPairsByDescendingLength(std::vector<QVPatternVectPair*>& pairs);

protected:
    // PATTERN_CALLBACK to the application; 0 when it answers 0.
    static int Notify(void* data);
    // Builds and sorts the instances, then collects the pairs.
    int PreparePairs();
    // The first steps of creating patterns: every working feature into features, the size of the
    // largest group as reference (announced to the application) and the gaps setting; 0 when
    // there is no group or the application stops.
    int BeginPatterns(QVTraitList& features, int& reference, int& gaps);
    // The pairs sorted by descending length and cut into runs of equal length, each handed to
    // group in order.
    template <class Group>
    void ForEachRun(Group group);
    QVPatternInstanceTrait* FeatureAt(int position);
    void DeleteGroup(QVPairGroup* group);

    std::unique_ptr<QVPatternInstance> m_seedInstance;
    std::vector<QVPatternVectPair> m_pairStore;  // every pair, by descending length (made in (i, j) order)
    std::vector<QVPatternVectPair*> m_pairs;
    bool m_pairsSorted = false;  // m_pairs is in the order of a stable sort by descending length
    std::vector<QVPairGroup*> m_groups;            // owned
    std::vector<QVPatternInstanceTrait*> m_positions;  // working list's features by position
};

class QVLinearPatternAlgoOptimal : public QVPairPatternAlgo {
public:
    explicit QVLinearPatternAlgoOptimal(QVLinearPatternDataOptimal* data);
    int Recognize(AQVList<QVLinearPattern*>& out);
    virtual int GroupPairs();
    virtual int CreatePatterns(AQVList<QVLinearPattern*>& out);

private:
    int m_mode = 0;
    int m_minimumCount = 2;
    int m_renumber = 0;
};

class QVRectPatternAlgoOptimal : public QVPairPatternAlgo {
public:
    explicit QVRectPatternAlgoOptimal(QVRectPatternDataOptimal* data);
    int Recognize(AQVList<QVRectPattern*>& out);
    virtual int GroupPairs();
    virtual int CreatePatterns(AQVList<QVRectPattern*>& out);

private:
    int m_mode = 0;
    int m_minimumRows = 2;
    int m_minimumColumns = 2;
    int m_skewAllowed = 0;
};

class QVCircPatternAlgoOptimal : public QVPairPatternAlgo {
public:
    explicit QVCircPatternAlgoOptimal(QVCircPatternDataOptimal* data);
    int Recognize(AQVList<QVCircPattern*>& out);
    virtual int GroupPairs();
    int SortGroups() override;
    virtual int CreatePatterns(AQVList<QVCircPattern*>& out);

    // Chains of chords: a pair joins the first group of its run whose chain valence stays at most 2.
    int GroupRunByChains(std::vector<QVPatternVectPair*>& run, std::vector<QVPairGroup*>& groups);
    int ChainValence(const QVPairGroup& pairs);
    int HasCrossingOrCollinearPairs(const QVPairGroup& group);
    int SplitGroupsByHull();
    // Projections on z = 0, x = 0, y = 0: the first that is not collinear, with its reference
    // direction (1,0,0), (0,1,0) or (0,0,1). 0 for fewer than two positions or all collinear.
    static int ProjectToCoordinatePlane(const std::vector<QVPosition>& positions, std::vector<QVPosition>& out,
                                        QVVector& reference);
    static int ChordMatchesPair(const QVPatternVectPair& pair, QVCircPattern* pattern);
    // Fills the empty places of the pattern with free features lying exactly there and equal to the
    // seed by their parameter; the pattern is replaced when a place was filled.
    static void FillEmptyPlaces(const QVTraitList& freeFeatures, QVPatternInstanceTrait* seed,
                                QVCircPattern*& pattern);

private:
    int m_mode = 0;
    int m_minimumCount = 3;
    QVUnitVector m_axis;
    QVPosition m_centre;
};
