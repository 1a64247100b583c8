// The orientation clue finder: chooses, once per template, the two or three template faces and
// edges whose geometry fixes a frame on every recognized feature.
//
// Every inner edge of the template's feature faces (an edge between two of them, not on an inner
// loop of one) becomes an edge clue and every feature face a face clue; the clues are measured and
// sorted, clues that cannot be told apart are merged, and the distinctive ones get groups. Then
// the configuration searches look, in a fixed order, for a set of clues whose positions and
// directions are independent: the first that succeeds gives the set its clues (groups 1, 2, 3) and
// its orientation method.
#pragma once

#include <vector>

#include "udf/UdfOrientClues.h"

class UdfFacesetTemplateData;

class UdfOrientClueFinder {
public:
    UdfOrientClueFinder() = default;
    UdfOrientClueFinder(const UdfOrientClueFinder&) = delete;
    UdfOrientClueFinder& operator=(const UdfOrientClueFinder&) = delete;
    // Deletes the clues that no set took.
    ~UdfOrientClueFinder();

    // 1 when a configuration was found; the set is created when the pointer is null (the caller owns
    // it either way).
    int BuildOrientClueSet(UdfFacesetTemplateData* data, UdfOrientClueSet*& set);

    // Runs configuration 1 to 9 on the list; on success the set has the clues and the method.
    int TryConfiguration(const UdfClueList& list, int configuration);
    // The edge clues copied into a fresh list of all clues.
    int TryConfigurationOnEdgeClues(const UdfEdgeClueList& edges, int configuration);
    int TryBasicMethods(const UdfEdgeClueList& se, const UdfFaceClueList& sf);
    // Sorts pe and mf in place.
    int TryGroupMethods(const UdfEdgeClueList& se, const UdfFaceClueList& sf, UdfEdgeClueList& pe,
                        UdfFaceClueList& mf);

    // The set being filled (for the searches when used alone).
    void SetTarget(UdfFacesetTemplateData* data, UdfOrientClueSet* set) {
        m_template = data;
        m_set = set;
    }

    // Clue order: -1 when the first clue comes first, 1 when the second does, 0 when alike.
    static int CompareEdgeClueLength(UdfEdgeClue* a, UdfEdgeClue* b);
    static int CompareEdgeClueCount(UdfEdgeClue* a, UdfEdgeClue* b);
    static int CompareEdgeClues(UdfEdgeClue* a, UdfEdgeClue* b);
    static int CompareFaceClues(UdfFaceClue* a, UdfFaceClue* b);
    static int CompareFaceClueCount(UdfFaceClue* a, UdfFaceClue* b);

    // Edge clues of unique length (each given a group) and runs of equal-length clues.
    void GroupEdgeCluesByLength(std::vector<UdfEdgeClue*> list, UdfEdgeClueList& se,
                                std::vector<std::vector<UdfEdgeClue*>>& runs);
    void GroupFaceClues(std::vector<UdfFaceClue*> planar, UdfFaceClueList& sf, UdfFaceClueList& mf);

private:
    int FindClues();
    int CollectInnerEdges(AQVList<int>& edges) const;
    void MakeEdgeClues(const AQVList<int>& edges, int edgeClass);
    void MakeFaceClues(const AQVList<int>& faces);
    void RefineEdgeGroups(std::vector<std::vector<UdfEdgeClue*>>& runs, UdfEdgeClueList& se, UdfEdgeClueList& pe);
    void RankEdgeGroup(std::vector<UdfEdgeClue*> list, UdfEdgeClueList& s1, UdfEdgeClueList& s2,
                       UdfEdgeClueList& pe);
    void DetachClues(const UdfClueList& list, int deleteThem);
    void DetachGroupedClues();
    void AddToSet(const std::vector<UdfOrientClue*>& chosen);

    int FindThreeEdgePositions(const UdfClueList& list);
    int FindFaceAndEdge(const UdfClueList& list);
    int FindFaceAndTwoEdges(const UdfClueList& list);
    int FindTwoFaces(const UdfClueList& list);
    int FindFaceAndEdgeSet(const UdfClueList& list);
    int FindEdgeAndFaceSet(const UdfClueList& list);
    int FindFaceEdgeAndEdgeSet(const UdfClueList& list);
    int FindFaceAndFaceSet(const UdfClueList& list);
    int FindTwoEdgesAndEdgeSet(const UdfClueList& list);

    int NextEdgeGroup() { return m_nextEdgeGroup++; }
    int NextFaceGroup() { return m_nextFaceGroup++; }

    UdfFacesetTemplateData* m_template = nullptr;  // not owned
    UdfOrientClueSet* m_set = nullptr;             // not owned
    // The clues made, owned while they are in these lists.
    UdfFaceClueList m_faceClues;
    UdfEdgeClueList m_edgeClues;
    UdfEdgeClueList m_edgeClues1;
    int m_nextEdgeGroup = 40000;
    int m_nextFaceGroup = 10000;
};
