/*
 * Implements the clues that stand for template faces and edges, the lists that carry them and the
 * set that finally owns them. A clue holds tags and measures; the centroid, normal, edge counts
 * and curve kind are fetched on first need and then kept. The set holds its clues in one owning
 * list and lists those with a real group a second time, so a group change has to go through the
 * set to keep both in step. To place a recognized feature, the set translates a clue's template
 * tags into the feature's tags by way of shared ids, then reads positions and normals from the
 * mapped geometry.
 */
#include "udf/UdfOrientClues.h"

#include <algorithm>
#include <cctype>

#include "MIL/para/MDL/MILLoop.h"
#include "modelutil/TopologyAccessors.h"
#include "udf/UdfTemplateData.h"

namespace {

QVPosition Midpoint(const QVPosition& a, const QVPosition& b) {
    return QVPosition((a.x() + b.x()) / 2, (a.y() + b.y()) / 2, (a.z() + b.z()) / 2);
}

// The comparison is exact, without tolerance, because a vector built from three zeros serves as
// the mark for a normal not yet taken.
int IsNullVector(const QVVector& v) { return v.x() == 0 && v.y() == 0 && v.z() == 0; }

// A point of a face: an interior point of a plane, the mass centre of another face.
int ClueFacePoint(int face, QVPosition& point) {
    if (face == 0) return 0;
    if (GetFaceSurfaceKind(QVFace(face)) == 0) {
        point = GetFaceInteriorPoint(QVFace(face));
        return 1;
    }
    return GetFaceMassCentre(QVFace(face), point, 0.01) ? 1 : 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Face and edge clues
// ---------------------------------------------------------------------------------------------

int UdfFaceClue::CollectFaces(AQVList<int>& list) const {
    // The result counts the whole list, including what the caller had in it: a list {5} given to a
    // clue of face 7 with extra faces 7 and 9 becomes {5, 7, 9} and returns 3.
    if (face != 0) list.AddUnique(face);
    for (int i = 0; i < extra_faces.GetCount(); ++i) list.AddUnique(extra_faces[i]);
    return list.GetCount();
}

void UdfFaceClue::AddExtraFace(int tag) {
    // The clue's own face is not filtered out here, and GetFaceCount adds 1 for it to the number
    // of extra faces, so callers should pass other faces only.
    if (tag != 0) extra_faces.AddUnique(tag);
}

void UdfFaceClue::AddExtraFaces(const AQVList<int>& list) {
    for (int i = 0; i < list.GetCount(); ++i) AddExtraFace(list[i]);
}

int UdfFaceClue::GetCentroid(QVPosition& out) {
    if (!centroid_done) {
        // Set before the query so that a failure is remembered too and the query is not repeated.
        // After a failure the result is 0 and the point must not be used.
        centroid_done = 1;
        centroid_result = face != 0 && GetFaceMassCentre(QVFace(face), centroid, 0.001) ? 1 : 0;
    }
    out = centroid;
    return centroid_result;
}

QVUnitVector UdfFaceClue::GetNormal() {
    // The surface kind starts at 5, so SetSurfaceKind(0) has to come before this call for a normal
    // to be fetched. A normal that is still null is asked for again on the next call.
    if (surface_kind == 0 && IsNullVector(normal)) normal = QVFace(face).GetPlaneNormal();
    return normal;
}

void UdfFaceClue::CountEdges() {
    if (edge_counts_done) return;
    edge_counts_done = 1;
    // The counters start at the unmeasured value -9999999, so they must be zeroed before anything
    // is added to them.
    convex_edge_count = concave_edge_count = 0;
    QVTagList outer;
    // Passing no list for the inner loops limits both counts to the outer boundary; edges around
    // holes do not contribute.
    GetFaceOuterInnerLoops(QVFace(face), &outer, nullptr);
    for (int i = 0; i < outer.GetCount(); ++i) {
        if (outer[i] == 0) continue;
        QVTagList coedges;
        QVLoop(outer[i]).GetCoEdges(coedges);
        for (int j = 0; j < coedges.GetCount(); ++j) {
            const int kind = QVCoEdge(coedges[j]).GetConvexity();
            // Codes in neither group are left out, so the two counts can add up to less than the
            // number of coedges: codes 0, 1, 4 and 5 give 2 convex and 1 concave.
            if (kind == 0 || kind == 2 || kind == 5) ++convex_edge_count;
            else if (kind == 1 || kind == 3 || kind == 6) ++concave_edge_count;
        }
    }
}

int UdfFaceClue::GetConvexEdgeCount() {
    CountEdges();
    return convex_edge_count;
}

int UdfFaceClue::GetConcaveEdgeCount() {
    CountEdges();
    return concave_edge_count;
}

int UdfEdgeClue::GetCurveKind() {
    // The value 8 means not yet taken. A clue without edges keeps it, so the kind can still be
    // fetched once an edge has been added.
    if (curve_kind == 8 && edges.GetCount() > 0) curve_kind = GetEdgeCurveKind(QVEdge(edges[0]));
    return curve_kind;
}

int UdfEdgeClue::CopyEdges(AQVList<int>& out) const {
    out = edges;
    return out.GetCount();
}

void UdfEdgeClue::AddEdge(int tag) {
    if (tag != 0) edges.AddUnique(tag);
}

int UdfEdgeClue::AddEdges(const AQVList<int>& list) {
    for (int i = 0; i < list.GetCount(); ++i) AddEdge(list[i]);
    // This is the length of the given list, not the number of edges gained: {4, 4, 0} on an empty
    // clue adds one edge and returns 3.
    return list.GetCount();
}

int UdfEdgeClue::GetPosition(QVPosition& out) const { return EdgeMidPositionOfOneOrTwo(edges, out); }

int EdgeMidPositionOfOneOrTwo(const AQVList<int>& edges, QVPosition& out) {
    const int n = edges.GetCount();
    // The count is tested first so that the first element is read only when there is one. On each
    // failure the output point stays as it was.
    if ((n != 1 && n != 2) || edges[0] == 0) return 0;
    const QVPosition first = QVEdge(edges[0]).GetMidPos();
    if (n == 1) {
        out = first;
        return 1;
    }
    if (edges[1] == 0) return 0;
    // Both edges weigh the same whatever their lengths: middles (0, 0, 0) and (4, 2, 0) give (2,
    // 1, 0).
    out = Midpoint(first, QVEdge(edges[1]).GetMidPos());
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Clue lists
// ---------------------------------------------------------------------------------------------

namespace {

template <class T> int MergeInto(const AqvLinkList<T>& from, UdfClueList& allClues, int clearFirst) {
    if (clearFirst == 1) allClues.clear();
    // Taken after the optional clearing, so the difference is the real gain: merging four clues
    // into a list that already holds one of them returns 3.
    const int before = allClues.GetCount();
    for (int i = 0; i < from.GetCount(); ++i) allClues.add(from.GetAt(i));
    return allClues.GetCount() - before;
}

template <class T> int SelectOfKind(const UdfClueList& allClues, int kind, AqvLinkList<T>& out) {
    const int before = out.GetCount();
    for (int i = 0; i < allClues.GetCount(); ++i) {
        UdfOrientClue* clue = allClues.GetAt(i);
        // The kind names the class: 1 is always a face clue, 2 an edge clue.
        if (clue && clue->GetKind() == kind) out.add(static_cast<T*>(clue));
    }
    return out.GetCount() - before;
}

}  // namespace

int MergeFaceCluesInto(const UdfFaceClueList& faceClues, UdfClueList& allClues, int clearFirst) {
    return MergeInto(faceClues, allClues, clearFirst);
}

int MergeEdgeCluesInto(const UdfEdgeClueList& edgeClues, UdfClueList& allClues, int clearFirst) {
    return MergeInto(edgeClues, allClues, clearFirst);
}

int SelectFaceClues(const UdfClueList& allClues, UdfFaceClueList& faceClues) {
    return SelectOfKind(allClues, 1, faceClues);
}

int SelectEdgeClues(const UdfClueList& allClues, UdfEdgeClueList& edgeClues) {
    return SelectOfKind(allClues, 2, edgeClues);
}

// ---------------------------------------------------------------------------------------------
// Clue set
// ---------------------------------------------------------------------------------------------

UdfOrientClueSet::~UdfOrientClueSet() {
    // Emptied first because it points to the same clues that the next line deletes; it owns none
    // of them.
    grouped.clear();
    clues.ClearDeleteItems(1);
}

void UdfOrientClueSet::SetName(const char* text) {
    if (!text) return;
    name = text;
    named = 1;
}

int UdfOrientClueSet::HasName(const char* text) const {
    // Equal lengths are established before the loop, which therefore can index both texts by the
    // same position. An empty text never matches, even after SetName was given one.
    if (!text || !*text || !named || name.size() != std::char_traits<char>::length(text)) return 0;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != std::tolower(static_cast<unsigned char>(text[i])))
            return 0;
    return 1;
}

int UdfOrientClueSet::IsValidGroup(int group, int allowNoGroup) {
    // With the flag the range is 1 to 9999999, without it 1 to 9999998, since the top value means
    // no group.
    return group >= 1 && group <= (allowNoGroup ? kUdfNoClueGroup : kUdfNoClueGroup - 1) ? 1 : 0;
}

void UdfOrientClueSet::AddClue(UdfOrientClue* clue, int group) {
    if (!clue) return;
    // The clue has to be in the list before its group is set, because SetClueGroup enters a clue
    // among the grouped ones only when it finds it here.
    clues.push(clue);
    SetClueGroup(clue, group);
}

int UdfOrientClueSet::AddClues(const UdfClueList& list) {
    for (int i = 0; i < list.GetCount(); ++i)
        if (UdfOrientClue* clue = list.GetAt(i)) AddClue(clue, clue->GetGroup());
    return list.GetCount();
}

int UdfOrientClueSet::SetClueGroup(UdfOrientClue* clue, int group) {
    if (!clue || !IsValidGroup(group, 1)) return 0;
    clue->SetGroup(group);
    // A clue outside the set just gets the number. For a member, removing it before pushing keeps
    // it from being listed twice when it moves from group 1 to group 2, and takes it out for good
    // when it loses its group.
    if (!clues.find(clue)) return 1;
    grouped.remove(clue);
    if (group != kUdfNoClueGroup) grouped.push(clue);
    return 1;
}

// Without the flag, ownership goes back to the caller, whose pointer stays valid.
void UdfOrientClueSet::RemoveClue(UdfOrientClue*& clue, int deleteIt) {
    if (!clue) return;
    clues.remove(clue);
    grouped.remove(clue);
    if (deleteIt == 1) {
        delete clue;
        clue = nullptr;
    }
}

UdfOrientClue* UdfOrientClueSet::FindClueByGroup(int group) const {
    if (!IsValidGroup(group, 0)) return nullptr;
    // Several clues may share a group; the first one in the list is returned.
    for (int i = 0; i < grouped.GetCount(); ++i)
        if (UdfOrientClue* clue = grouped.GetAt(i); clue && clue->GetGroup() == group) return clue;
    return nullptr;
}

UdfFaceClue* UdfOrientClueSet::FindFaceClue(int face) const {
    if (face == 0) return nullptr;
    // Only a clue's main face is compared, so a face merged into a clue as an extra face is not
    // found.
    for (int i = 0; i < clues.GetCount(); ++i)
        if (auto* f = dynamic_cast<UdfFaceClue*>(clues.GetAt(i)); f && f->GetFace() == face) return f;
    return nullptr;
}

int UdfOrientClueSet::RemoveUngroupedClues(int deleteThem) {
    const int before = GetClueCount();
    UdfClueList kept;
    for (int i = 0; i < clues.GetCount(); ++i) {
        UdfOrientClue* clue = clues.GetAt(i);
        if (clue->GetGroup() != kUdfNoClueGroup) {
            kept.push(clue);
        } else if (deleteThem == 1) {
            delete clue;
        }
    }
    // The grouped list needs no update, since SetClueGroup keeps clues without group out of it.
    // Clues dropped without the delete flag are then the caller's to delete.
    clues = kept;
    return before;
}

int UdfOrientClueSet::MapFaceClue(const UdfFaceClue* clue, const UdfEntityIdMap* entities, int& face) const {
    face = 0;
    if (!id_map || !entities || !clue || clue->GetFace() == 0) return 0;
    // The set's own map turns the template tag into an id and the other map turns that id into a
    // tag: 120 might become id 7 and then 845. A 0 from either step means failure.
    const UdfEntityIdMap::Id id = id_map->GetId(clue->GetFace());
    face = id != 0 ? entities->GetTag(id) : 0;
    return face != 0 ? 1 : 0;
}

int UdfOrientClueSet::MapEdgeClue(const UdfEdgeClue* clue, const UdfEntityIdMap* entities, AQVList<int>& edges) const {
    if (!id_map || !entities || !clue) return 0;
    for (int i = 0; i < clue->GetEdgeCount(); ++i) {
        const int edge = clue->GetEdge(i);
        const UdfEntityIdMap::Id id = edge != 0 ? id_map->GetId(edge) : 0;
        const int mapped = id != 0 ? entities->GetTag(id) : 0;
        // One unmapped edge fails the whole clue, though edges mapped before it remain in the
        // caller's list. Two edges that map to the same tag leave a single entry.
        if (mapped == 0) return 0;
        edges.AddUnique(mapped);
    }
    return 1;
}

int UdfOrientClueSet::GetMappedNormal(const UdfFaceClue* clue, const UdfEntityIdMap* entities, QVPosition& point,
                                      QVUnitVector& normal) const {
    int face = 0;
    if (!clue || clue->GetSurfaceKind() != 0 || !MapFaceClue(clue, entities, face)) return 0;
    if (!ClueFacePoint(face, point)) return 0;
    normal = QVFace(face).GetPlaneNormal();
    // The point and normal have already been written when a null normal is reported as failure, so
    // callers must go by the result.
    return IsNullVector(normal) ? 0 : 1;
}

int UdfOrientClueSet::GetMappedEdgePosition(const UdfEdgeClue* clue, const UdfEntityIdMap* entities,
                                            QVPosition& point) const {
    AQVList<int> edges;
    if (!MapEdgeClue(clue, entities, edges)) return 0;
    return EdgeMidPositionOfOneOrTwo(edges, point);
}
