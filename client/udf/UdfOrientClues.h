// Orientation clues of a faceset template: the few distinctive template faces and edges from which
// every recognized feature of the template gets its coordinate frame. A face clue is one template
// face (standing also for the faces merged into it as indistinguishable from it) with its measures;
// an edge clue one or two template edges with theirs. The clues of one template are kept in a clue
// set, found again by the template's name, that says how a frame is built from the clues of groups
// 1 to 3 (the orientation method: 1 three edge positions, 2 a planar face and an edge position,
// 3 a face centroid and two edge positions, 4 two faces).
//
// Measures not yet taken read -9999999 (ints) and -9999999.9999 (doubles); 9999999 is the group of
// a clue without group.
#pragma once

#include <string>

#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class UdfEntityIdMap;

constexpr int kUdfNoClueGroup = 9999999;
constexpr int kUdfUnmeasured = -9999999;
constexpr double kUdfUnmeasuredValue = -9999999.9999;

class UdfOrientClue {
public:
    UdfOrientClue() = default;
    UdfOrientClue(const UdfOrientClue&) = delete;
    UdfOrientClue& operator=(const UdfOrientClue&) = delete;
    virtual ~UdfOrientClue() = default;
    // 1 face clue, 2 edge clue.
    virtual int GetKind() const = 0;

    int GetGroup() const { return group; }
    void SetGroup(int value) { group = value; }
    int IsFaceClue() const { return GetKind() == 1; }
    int IsEdgeClue() const { return GetKind() == 2; }

private:
    int group = kUdfNoClueGroup;
};

class UdfFaceClue : public UdfOrientClue {
public:
    explicit UdfFaceClue(int faceTag = 0) : face(faceTag) {}
    int GetKind() const override { return 1; }

    int GetFace() const { return face; }
    int GetSurfaceKind() const { return surface_kind; }
    void SetSurfaceKind(int v) { surface_kind = v; }
    double GetPerimeter() const { return perimeter; }
    void SetPerimeter(double v) { perimeter = v; }
    int GetAdjacentTemplateFaceCount() const { return adjacent_template_faces; }
    void SetAdjacentTemplateFaceCount(int v) { adjacent_template_faces = v; }
    int GetOuterEdgeCount() const { return outer_edge_count; }
    void SetOuterEdgeCount(int v) { outer_edge_count = v; }
    int GetInnerLoopCount() const { return inner_loop_count; }
    void SetInnerLoopCount(int v) { inner_loop_count = v; }
    int GetOuterLoopCount() const { return outer_loop_count; }
    void SetOuterLoopCount(int v) { outer_loop_count = v; }

    // The clue's face and its extra faces added to the list when absent; the list's count.
    int CollectFaces(AQVList<int>& list) const;
    void AddExtraFace(int tag);
    void AddExtraFaces(const AQVList<int>& list);
    int GetFaceCount() const { return extra_faces.GetCount() + 1; }
    // The face's centre, computed on first call; the query's result.
    int GetCentroid(QVPosition& out);
    // The plane normal of a planar clue (computed on first call); the null vector otherwise.
    QVUnitVector GetNormal();
    int GetConvexEdgeCount();
    int GetConcaveEdgeCount();

private:
    void CountEdges();

    int face;
    AQVList<int> extra_faces;
    int surface_kind = 5;
    int centroid_done = 0;
    int centroid_result = 0;
    int edge_counts_done = 0;
    int inner_loop_count = kUdfUnmeasured;
    int outer_loop_count = kUdfUnmeasured;
    int outer_edge_count = kUdfUnmeasured;
    int convex_edge_count = kUdfUnmeasured;
    int concave_edge_count = kUdfUnmeasured;
    int adjacent_template_faces = kUdfUnmeasured;
    double perimeter = kUdfUnmeasuredValue;
    QVPosition centroid;
    QVUnitVector normal = QVUnitVector(QVVector(0, 0, 0));
};

class UdfEdgeClue : public UdfOrientClue {
public:
    int GetKind() const override { return 2; }

    int GetEdgeClass() const { return edge_class; }
    void SetEdgeClass(int v) { edge_class = v; }
    int GetConvexFlag() const { return convex; }
    void SetConvexFlag(int v) { convex = v; }
    double GetLength() const { return length; }
    void SetLength(double v) { length = v; }
    double GetConvexityAngle() const { return convexity_angle; }
    void SetConvexityAngle(double v) { convexity_angle = v; }
    void SetCurveKind(int v) { curve_kind = v; }
    // The first edge's curve kind, taken on first need.
    int GetCurveKind();

    int CopyEdges(AQVList<int>& out) const;
    int GetEdgeCount() const { return edges.GetCount(); }
    int GetEdge(int i) const { return i >= 0 && i < edges.GetCount() ? edges[i] : 0; }
    void AddEdge(int tag);
    int AddEdges(const AQVList<int>& list);
    void RemoveEdge(int tag) { edges.Remove(tag); }
    void ClearEdges() { edges.RemoveAll(); }
    // One edge: its middle; two: the midpoint of their middles. 0 for another count.
    int GetPosition(QVPosition& out) const;

private:
    AQVList<int> edges;
    int edge_class = 0;
    int convex = 0;
    int curve_kind = 8;
    double length = kUdfUnmeasuredValue;
    double convexity_angle = kUdfUnmeasuredValue;
};

// Clue lists hold clue pointers without owning them (ClearDeleteItems(1) deletes them): a list of
// clues of both kinds, and one of face clues or of edge clues only.
typedef AqvLinkList<UdfOrientClue> UdfClueList;
typedef AqvLinkList<UdfFaceClue> UdfFaceClueList;
typedef AqvLinkList<UdfEdgeClue> UdfEdgeClueList;

// Moves between the typed lists and the list of all clues keep list order, skip null clues and
// add a clue only when the target does not hold it yet; each returns the number of clues that the
// target gained. With clearFirst 1 the list of all clues is emptied first (its clues are not
// deleted). The select steps take the clues of one kind (1 face, 2 edge) out of a list of all.
int MergeFaceCluesInto(const UdfFaceClueList& faceClues, UdfClueList& allClues, int clearFirst);
int MergeEdgeCluesInto(const UdfEdgeClueList& edgeClues, UdfClueList& allClues, int clearFirst);
int SelectFaceClues(const UdfClueList& allClues, UdfFaceClueList& faceClues);
int SelectEdgeClues(const UdfClueList& allClues, UdfEdgeClueList& edgeClues);

// Middle of one edge, or midpoint of the middles of two; 0 for another count or a null edge.
int EdgeMidPositionOfOneOrTwo(const AQVList<int>& edges, QVPosition& out);

class UdfOrientClueSet {
public:
    UdfOrientClueSet() = default;
    UdfOrientClueSet(const UdfOrientClueSet&) = delete;
    UdfOrientClueSet& operator=(const UdfOrientClueSet&) = delete;
    // Deletes every clue.
    ~UdfOrientClueSet();

    // A null text changes nothing.
    void SetName(const char* text);
    // 1 when the text is not empty and equals the name ignoring case.
    int HasName(const char* text) const;
    void SetIdMap(const UdfEntityIdMap* map) { id_map = map; }
    const UdfEntityIdMap* GetIdMap() const { return id_map; }
    void SetMethod(int value) { method = value; }
    int GetMethod() const { return method; }
    int HasMethod() const { return method != 0; }

    // Takes the clue.
    void AddClue(UdfOrientClue* clue, int group);
    int AddClues(const UdfClueList& list);
    int SetClueGroup(UdfOrientClue* clue, int group);
    // Out of the set; deleted (and the pointer nulled) with the flag.
    void RemoveClue(UdfOrientClue*& clue, int deleteIt);
    UdfOrientClue* FindClueByGroup(int group) const;
    int HasGroup(int group) const { return FindClueByGroup(group) != nullptr; }
    UdfFaceClue* FindFaceClue(int face) const;
    int GetClueCount() const { return clues.GetCount(); }
    void CopyClues(UdfClueList& out) const { out = clues; }
    void CopyGroupedClues(UdfClueList& out) const { out = grouped; }
    int RemoveUngroupedClues(int deleteThem);

    int MapFaceClue(const UdfFaceClue* clue, const UdfEntityIdMap* entities, int& face) const;
    int MapEdgeClue(const UdfEdgeClue* clue, const UdfEntityIdMap* entities, AQVList<int>& edges) const;
    int GetMappedNormal(const UdfFaceClue* clue, const UdfEntityIdMap* entities, QVPosition& point,
                        QVUnitVector& normal) const;
    int GetMappedEdgePosition(const UdfEdgeClue* clue, const UdfEntityIdMap* entities, QVPosition& point) const;

    static int IsValidGroup(int group, int allowNoGroup);

private:
    std::string name;
    int named = 0;
    const UdfEntityIdMap* id_map = nullptr;  // not owned
    UdfClueList clues;                       // owned
    UdfClueList grouped;
    int method = 0;
};
