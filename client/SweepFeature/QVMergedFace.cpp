/*
 * Grows groups of adjacent faces on one surface and, on demand, turns a group into a one-face
 * sheet body with an edge map. The constructor spreads from a start face through
 * CollectMergeableNeighbours and then stores a pointer to the group in an attribute on each face,
 * which FindForFace and GetOrCreate read back. Build runs at the first request for the merged face
 * and keeps its result. The free functions collect groups for face lists and delete them, taking
 * the attributes off first because the destructor leaves them in place.
 */
#include "SweepFeature/QVMergedFace.h"

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "SweepFeature/SweepSectionSupport.h"
#include "SweepFeature/SweepRecognizerSupport.h"
#include "ffeature/topology/RecognitionAttributes.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"

using namespace sweep_detail;

QVMergedFace::QVMergedFace(int face) {
    AQVList<int> work;
    if (face) work.Append(face);
    // The list grows while it is scanned, and adding only new faces makes the scan end. For two
    // halves A and B of a cylinder, A adds B, B finds only A again, and the group is {A, B}. The
    // start face stays first. Face 0 gives an empty group, which Build refuses.
    for (int i = 0; i < work.GetCount(); ++i) {
        AQVList<int> next;
        CollectMergeableNeighbours(work[i], next);
        work.AddAllUnique(next);
    }
    m_faces.AddAll(work);
    AttachToFaces();
}

QVMergedFace::~QVMergedFace() {
    m_faces.RemoveAll();
    m_edgeMap.RemoveAll();
    sweep_section::DeleteBodyIfAlive(m_body);
}

// A failed build leaves the group unbuilt and the merged face at 0, so the next request tries
// again from the start.
int QVMergedFace::Build() {
    if (m_built) return 1;
    if (m_faces.GetCount() == 0) return 0;
    QVTagList sheets;
    for (int i = 0; i < m_faces.GetCount(); ++i) {
        const QVBody sheet = CreateFaceSheetBody(QVFace(m_faces[i]));
        if (sheet.IsNull()) {
            sweep_section::DeleteBodiesExcept(sheets, 0);
            return 0;
        }
        sheets.push(sheet.GetTag());
    }
    // A group of one face has nothing to sew: its sheet is the body to merge.
    QVBody sewn;
    if (sheets.num_entry() == 1)
        sewn = QVBody(sheets[0]);
    else if (TheModelOps().SewBodies(sheets, sewn, 0, 1) != 1)
        sewn = QVBody();
    // The merge must leave the group as one face, else the body's first face stands for part of it.
    const int merged = !sewn.IsNull() && sewn.IsSheet() && RemoveBodyRedundantTopology(sewn) &&
                       sewn.GetNumFaces() == 1;
    // For a group of one face the sewn body is the only sheet itself, so its tag must be spared
    // here. If the merge failed, it is deleted separately just below.
    sweep_section::DeleteBodiesExcept(sheets, sewn.GetTag());
    if (!merged) {
        sweep_section::DeleteBodyIfAlive(sewn);
        return 0;
    }
    m_body = sewn;
    // Must be set before MapEdges, which reads the merged face and leaves the map empty when it is
    // 0.
    m_mergedFace = m_body.GetFirstFace().GetTag();
    MapEdges();
    m_built = 1;
    return 1;
}

void QVMergedFace::MapEdges() {
    m_edgeMap.RemoveAll();
    if (!m_mergedFace) return;
    QVTagList groupEdges;
    // An edge between two faces of the group turns up once for each of them, hence the check
    // before adding.
    for (int i = 0; i < m_faces.GetCount(); ++i) {
        QVTagList edges;
        GetFaceEdges(QVFace(m_faces[i]), edges);
        for (int k = 0; k < edges.num_entry(); ++k)
            if (!FindTagInList(groupEdges, edges[k], nullptr)) groupEdges.push(edges[k]);
    }
    QVTagList mergedEdges;
    GetFaceEdges(QVFace(m_mergedFace), mergedEdges);
    for (int i = 0; i < mergedEdges.num_entry(); ++i) {
        // Only the middle is tested, so a merged edge made of several pieces maps to one of them:
        // with pieces from 0 to 4 and from 4 to 10, the middle at 5 picks the second.
        const QVPosition middle = QVEdge(mergedEdges[i]).GetMidPos();
        int onEdge = 0;
        for (int k = 0; k < groupEdges.num_entry() && !onEdge; ++k)
            if (QVEdge(groupEdges[k]).IsOnEdge(middle)) onEdge = groupEdges[k];
        m_edgeMap.SetAt(mergedEdges[i], onEdge);
    }
}

int QVMergedFace::GetMergedFaceTag() {
    if (!m_built) Build();
    return m_mergedFace;
}

void QVMergedFace::ForEachEdgeMapping(QVMergedFaceEdgeReceiver& receiver) const {
    AQVOrderedMap<int, int>::POSITION pos = m_edgeMap.GetStartPosition();
    while (pos) {
        int mergedEdge = 0, faceEdge = 0;
        m_edgeMap.GetNextAssoc(pos, mergedEdge, faceEdge);
        receiver.Receive(mergedEdge, faceEdge);
    }
}

// A face that already carries the attribute is redirected to this group.
void QVMergedFace::AttachToFaces() {
    for (int i = 0; i < m_faces.GetCount(); ++i)
        if (QVMergedFaceAttribute* a = GetOrCreateMergedFaceAttribute(m_faces[i])) a->SetMergedFace(this);
}

void QVMergedFace::DefineAttribute(int owner) { DefineMergedFaceAttribute(owner); }

void QVMergedFace::DeleteAttributeDefinition() { DeleteMergedFaceAttributeDef(); }

QVMergedFace* QVMergedFace::FindForFace(int face) {
    const QVMergedFaceAttribute* a = face ? FindMergedFaceAttribute(face) : nullptr;
    return a ? a->GetMergedFace() : nullptr;
}

// Without the attribute definition nothing is ever found, so each call grows another group for the
// caller to own.
QVMergedFace* QVMergedFace::GetOrCreate(int face) {
    if (QVMergedFace* found = FindForFace(face)) return found;
    return new QVMergedFace(face);
}

int QVMergedFace::AppendFacesTo(AQVList<int>& list) const {
    list.AddAll(m_faces);
    return list.GetCount();
}

// For two halves of one cylinder, the first call grows the group and the second finds it, so one
// group is added while the result is 2.
int CollectMergedFaces(const AQVList<int>& faces, AQVList<QVMergedFace*>& groups) {
    for (int i = 0; i < faces.GetCount(); ++i) groups.AddUnique(QVMergedFace::GetOrCreate(faces[i]));
    return faces.GetCount();
}

// The attributes come off before the group is deleted, else its faces would still lead to freed
// memory. The list must hold each group once, since a repeated entry would be deleted twice.
void DeleteMergedFaces(AQVList<QVMergedFace*>& groups) {
    for (int i = 0; i < groups.GetCount(); ++i) {
        QVMergedFace* group = groups[i];
        if (!group) continue;
        AQVList<int> faces(group->GetFaces());
        RemoveMergedFaceAttributes(&faces);
        delete group;
    }
    groups.RemoveAll();
}

int CollectMergedFaceTags(const AQVList<QVMergedFace*>& groups, AQVList<int>& faces) {
    for (int i = 0; i < groups.GetCount(); ++i)
        if (groups[i]) faces.AddAllUnique(groups[i]->GetFaces());
    return groups.GetCount();
}

// Null and empty groups add no face but still count in the result, so it can exceed the number of
// faces added.
int CollectFirstFaces(const AQVList<QVMergedFace*>& groups, AQVList<int>& firstFaces) {
    for (int i = 0; i < groups.GetCount(); ++i)
        if (groups[i] && groups[i]->GetFaces().GetCount() > 0) firstFaces.Add(groups[i]->GetFaces()[0]);
    return groups.GetCount();
}

void CollectOuterNeighbours(const AQVList<int>& faces, AQVList<int>& neighbours) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        AQVList<int> around;
        GetOuterNeighbours(faces[i], around);
        neighbours.AddAll(around);
    }
}

// Neighbours are gathered with repeats; the local list reduces them to one entry per group before
// they reach the caller's list.
void CollectNeighbourMergedFaces(const AQVList<int>& faces, AQVList<QVMergedFace*>& groups) {
    AQVList<int> neighbours;
    CollectOuterNeighbours(faces, neighbours);
    AQVList<QVMergedFace*> found;
    CollectMergedFaces(neighbours, found);
    groups.AddAll(found);
}

void GetOuterNeighbours(int face, AQVList<int>& out) { out.AddAllUnique(OuterAdjacentFaces(face)); }

void CollectMergeableNeighbours(int face, AQVList<int>& out) {
    AQVList<int> around;
    GetOuterNeighbours(face, around);
    for (int i = 0; i < around.GetCount(); ++i)
        if (AreFacesOnSameSurfaceEx(QVFace(face), QVFace(around[i])) && CanMergeFaces(face, around[i]))
            out.Append(around[i]);
}

// Reads the surface of the first face only, so both faces must already be known to share it, as
// CollectMergeableNeighbours checks beforehand. If the surface data cannot be read, the faces are
// kept apart.
int CanMergeFaces(int first, int second) {
    if (GetFaceSurfaceKind(QVFace(first)) != 1) return 1;
    int kind = 0, approximated = 0;
    QVPosition origin;
    QVUnitVector axis;
    double a = 0.0, b = 0.0;
    if (!GetFaceSurfaceData(QVFace(first), kind, approximated, origin, axis, a, b)) return 0;
    // From a point of each face toward the axis: the face normal points along it on a bore and
    // against it on a boss.
    auto side = [&](int face) {
        // The vector runs from the point to its foot on the axis. For the z axis through the
        // origin and the point (5, 0, 3), the foot is (0, 0, 3) and the vector (-5, 0, 0); a
        // normal of (1, 0, 0) runs against it, as on a boss.
        const QVPosition p = GetFaceInteriorPoint(QVFace(face));
        const QVVector toAxis = (origin + QVVector(axis) * ((p - origin) % QVVector(axis))) - p;
        return parallel(toAxis, QVVector(QVFace(face).GetNormalAtPos(p)));
    };
    const int sa = side(first), sb = side(second);
    // Only a clear 1 against -1 separates the faces; any other pair of results lets them merge.
    return (sa == 1 && sb == -1) || (sa == -1 && sb == 1) ? 0 : 1;
}
