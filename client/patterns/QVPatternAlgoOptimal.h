// The optimal searches: every pattern of one kind among a set of candidates at once. Every
// candidate is paired with every other; the linear and rectangular searches group the pairs by
// equal or opposite pair vector (QVPairVectorGroups: one pass over the vectors, a group's pairs
// listed only when a search reaches it), the circular search sorts the pairs by length, cuts them
// into runs of equal length and groups each run into chains of chords. A plain search runs per pair of each group, largest groups
// first, and the candidates of an accepted pattern are withdrawn from the following runs.
#pragma once

#include <memory>
#include <vector>

#include "patterns/QVPatternAlgo.h"
#include "patterns/QVPatternVectPair.h"

class QVPairVectorGroups;

using QVPairGroup = std::vector<QVPatternVectPair*>;

// What the three optimal searches share: the seed instance, the pairs and their groups.
class QVPairPatternAlgo : public QVPatternAlgo {
public:
    explicit QVPairPatternAlgo(QVInputPatternData* data);
    QVPairPatternAlgo();
    ~QVPairPatternAlgo() override;

    // The seed goes first in the working list, every mark to 0, a pair for every two positions; the
    // pairs come sorted by descending length, pairs of equal length in the order (i, j) they were
    // made in.
    virtual int CollectPairs();
    virtual int SortGroups();
    // Groups one run of pairs of equal length by equal or opposite vector; the groups made.
    int GroupRun(std::vector<QVPatternVectPair*>& run, std::vector<QVPairGroup*>& groups);

    const std::vector<QVPairGroup*>& GetGroups() const { return m_groups; }

    // The linear and rectangular searches group their pairs by vector unless told to keep every
    // pair and group it within runs of equal length (the same groups, for comparisons); they keep
    // the pairs too where the vector table cannot take the candidates (a missing feature, a
    // feature at two places, coordinates past the table's range).
    void SetGroupingByRuns(bool byRuns) { m_groupByRuns = byRuns; }

    // Sorts the pairs by descending length, pairs of equal length in their present order (the order
    // a stable sort gives).
    static void SortPairsByDescendingLength(std::vector<QVPatternVectPair*>& pairs);

protected:
    // PATTERN_CALLBACK to the application; 0 when it answers 0.
    static int Notify(void* data);
    // Builds and sorts the instances, then collects the pairs.
    int PreparePairs();
    // The steps of CollectPairs before the pairs: the seed first in the working list, every mark
    // to 0, the application told of the data and of each position; the positions in pos.
    int CollectPositions(std::vector<QVPosition>& pos);
    // The pairs of the positions, sorted as CollectPairs gives them.
    void MakePairs(const std::vector<QVPosition>& pos);
    // Builds and sorts the instances and collects the positions; then groups the pairs by vector
    // when the table takes them (m_byVector), else collects the pairs. 0 as CollectPairs.
    int PrepareGroups();
    // The vector groups in the order the runs would make them (longer front pair first, then its
    // positions), and the same order sorted as SortGroups sorts (more pairs first, then the
    // shorter front pair).
    std::vector<size_t> VectorGroupsAsMade() const;
    void SortVectorGroups(std::vector<size_t>& order) const;
    // The groups a search walks, in its order, whether grouped by vector or kept as pair lists:
    // their number, the k-th group's number of pairs and its front pair's vector, and the first
    // pair of the k-th group, in its order, with either end at position a or b and neither end
    // taken (null for none).
    size_t SearchGroupCount() const;
    size_t SearchGroupSize(size_t k) const;
    QVVector SearchGroupFront(size_t k) const;
    const QVPatternVectPair* FirstFreePairTouching(size_t k, int a, int b);
    // The pairs of the k-th group in its order, handed to visit until it answers false.
    template <class Visit>
    void ForPairsOf(size_t k, Visit visit);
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
    bool m_groupByRuns = false;
    bool m_byVector = false;                          // the pairs are grouped by vector, not kept
    std::shared_ptr<QVPairVectorGroups> m_vectorGroups;
    std::vector<size_t> m_vectorOrder;                // vector groups kept, in the search order
    std::vector<QVPatternVectPair> m_touching;        // FirstFreePairTouching's finds
};

class QVLinearPatternAlgoOptimal : public QVPairPatternAlgo {
public:
    explicit QVLinearPatternAlgoOptimal(QVLinearPatternDataOptimal* data);
    int Recognize(AQVList<QVLinearPattern*>& out);
    virtual int GroupPairs();
    virtual int CreatePatterns(AQVList<QVLinearPattern*>& out);

private:
    // GroupPairs' drops on the vector groups.
    int GroupVectors();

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
