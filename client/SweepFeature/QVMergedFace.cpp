#include "SweepFeature/QVMergedFace.h"

#include "MIL/para/MDL/QVFace.h"
#include "SweepFeature/SweepRecognizerSupport.h"
#include "ffeature/topology/RecognitionAttributes.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"

using namespace sweep_detail;

QVMergedFace::QVMergedFace(int face) {
    AQVList<int> work;
    if (face) work.Append(face);
    for (int i = 0; i < work.GetCount(); ++i) {
        AQVList<int> next;
        CollectMergeableNeighbours(work[i], next);
        work.AddAllUnique(next);
    }
    m_faces.AddAll(work);
    AttachToFaces();
}

QVMergedFace::~QVMergedFace() { m_faces.RemoveAll(); }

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

QVMergedFace* QVMergedFace::GetOrCreate(int face) {
    if (QVMergedFace* found = FindForFace(face)) return found;
    return new QVMergedFace(face);
}

int QVMergedFace::AppendFacesTo(AQVList<int>& list) const {
    list.AddAll(m_faces);
    return list.GetCount();
}

int CollectMergedFaces(const AQVList<int>& faces, AQVList<QVMergedFace*>& groups) {
    for (int i = 0; i < faces.GetCount(); ++i) groups.AddUnique(QVMergedFace::GetOrCreate(faces[i]));
    return faces.GetCount();
}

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

void GetOuterNeighbours(int face, AQVList<int>& out) { out.AddAllUnique(OuterAdjacentFaces(face)); }

void CollectMergeableNeighbours(int face, AQVList<int>& out) {
    AQVList<int> around;
    GetOuterNeighbours(face, around);
    for (int i = 0; i < around.GetCount(); ++i)
        if (AreFacesOnSameSurfaceEx(QVFace(face), QVFace(around[i])) && CanMergeFaces(face, around[i]))
            out.Append(around[i]);
}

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
        const QVPosition p = GetFaceInteriorPoint(QVFace(face));
        const QVVector toAxis = (origin + QVVector(axis) * ((p - origin) % QVVector(axis))) - p;
        return parallel(toAxis, QVVector(QVFace(face).GetNormalAtPos(p)));
    };
    const int sa = side(first), sb = side(second);
    return (sa == 1 && sb == -1) || (sa == -1 && sb == 1) ? 0 : 1;
}
