// Face neighbourhood records of the generic milling recognizer: the faces across the outer and
// inner loops of a face sorted by the convexity of the edge to them, the coaxial test against the
// set-up axis, and the list operations the phases run over the records.
#include "genmill/GenerMillRecognizer.h"

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// Codes 1 (concave) and 3 (smoothly concave) count as concave.
int GMIsConcaveCode(int code) { return code == 1 || code == 3 ? 1 : 0; }

int GMHasInnerLoopCoEdges(int face) {
    QVTagList inner;
    GetFaceLoopEdges(QVFace(face), nullptr, &inner);
    return inner.num_entry() > 0 ? 1 : 0;
}

}  // namespace

GenerMillFaceInfo* GenerMillRecognizer::FillOuterLoopNeighbours(GenerMillFaceInfo* info,
                                                                const QVTagList& coedges) {
    if (!info) return info;
    const int n = coedges.num_entry();
    for (int i = 0; i < n; ++i) {
        const QVCoEdge coedge(coedges[i]);
        const int across = coedge.GetAdjacentFace().GetTag();
        const int code = coedge.GetConvexity();
        // An open edge has no face across it: nothing to list.
        if (across == 0) continue;
        if (!m_faces.Find(across)) {
            if (m_growFaces == 1) {
                m_faces.Add(across);
                m_inputFaces.AddUnique(across);
            } else if (m_useDirection == 1 || GMHasInnerLoopCoEdges(across)) {
                m_loopHostFaces.AddUnique(across);
            }
        }
        if (GMIsConcaveCode(code))
            info->m_concaveOuterFaces.AddUnique(across);
        else
            info->m_otherOuterFaces.AddUnique(across);
    }
    info->m_outerCoEdgeCount = n;
    return info;
}

GenerMillFaceInfo* GenerMillRecognizer::FillInnerLoopNeighbours(GenerMillFaceInfo* info,
                                                                const QVTagList& coedges) {
    if (!info) return info;
    const int n = coedges.num_entry();
    for (int i = 0; i < n; ++i) {
        const QVCoEdge coedge(coedges[i]);
        const int across = coedge.GetAdjacentFace().GetTag();
        if (across == 0) continue;
        if (m_growFaces == 1 && !m_faces.Find(across)) {
            m_faces.Add(across);
            m_inputFaces.AddUnique(across);
        }
        if (GMIsConcaveCode(coedge.GetConvexity()))
            info->m_concaveInnerFaces.AddUnique(across);
        else
            info->m_otherInnerFaces.AddUnique(across);
    }
    info->m_innerCoEdgeCount = n;
    return info;
}

// A cylinder, cone or torus whose axis lies on the set-up axis line, in either sense.
int GenerMillRecognizer::IsCoaxialFace(int face) {
    if (m_useDirection == 0 || face == 0) return 0;
    const int kind = GetFaceSurfaceKind(QVFace(face));
    if (kind != 1 && kind != 3) return 0;
    QVPosition point;
    QVUnitVector axis;
    const MILFace milFace(face);
    if (kind == 1) {
        double radius = 0.0, halfAngle = 0.0;
        if (!milFace.GetConeParams(point, radius, halfAngle, axis).IsOk()) return 0;
    } else {
        double major = 0.0, minor = 0.0;
        if (!milFace.GetTorusParams(point, major, minor, axis).IsOk()) return 0;
    }
    if (!(axis == m_direction) && !(axis == -m_direction)) return 0;
    return point.project(m_position, m_direction) == point ? 1 : 0;
}

void GenerMillRecognizer::SplitOwnedLoopHosts(AQVList<int>& out) {
    for (int i = 0; i < m_faces.GetCount(); ++i) {
        const int face = m_faces[i];
        if (m_faceOwners.Contains(face)) {
            const GenerMillFaceInfo* info = FindFaceInfo(face);
            if (info && info->m_innerCoEdgeCount != 0) m_loopHostFaces.AddUnique(face);
        } else {
            out.Add(face);
        }
    }
}

void GenerMillRecognizer::PutCoaxialFacesFirst(AQVList<int>& faces) {
    if (m_useDirection == 0) return;
    AQVList<int> coaxial, others;
    const int n = faces.GetCount();
    for (int i = 0; i < n; ++i) {
        const int face = faces[i];
        const GenerMillFaceInfo* info = FindFaceInfo(face);
        if (info && info->m_isCoaxial == 1)
            coaxial.Add(face);
        else
            others.Add(face);
    }
    faces.RemoveAll();
    faces.AddAll(coaxial);
    faces.AddAll(others);
}

// The faces reached from the face over neighbours of the same surface kind on the same surface.
// The group is computed once and shared by every member that has a record.
void GenerMillRecognizer::GetSameSurfaceGroup(int face, AQVList<int>& out) {
    GenerMillFaceInfo* info = FindFaceInfo(face);
    if (!info) return;
    if (info->m_sameSurfaceDone == 0) {
        AQVList<int> group;
        group.Add(face);
        for (int i = 0; i < group.GetCount(); ++i) {
            const QVFace member(group[i]);
            const int kind = GetFaceSurfaceKind(member);
            QVTagList adjacent;
            GetAdjacentFacesByLoop(member, adjacent, nullptr, nullptr);
            for (int k = 0; k < adjacent.num_entry(); ++k) {
                const int other = adjacent[k];
                if (other == 0 || group.Find(other)) continue;
                if (GetFaceSurfaceKind(QVFace(other)) == kind && AreFacesOnSameSurfaceEx(member, QVFace(other)) == 1)
                    group.Add(other);
            }
        }
        const int n = group.GetCount();
        for (int i = 0; i < n; ++i) {
            GenerMillFaceInfo* memberInfo = FindFaceInfo(group[i]);
            if (!memberInfo) continue;
            memberInfo->m_sameSurfaceDone = 1;
            memberInfo->m_sameSurfaceFaces = group;
            memberInfo->m_sameSurfaceFaces.Remove(group[i]);
        }
    }
    out = info->m_sameSurfaceFaces;
}

void GenerMillRecognizer::DeleteFaceInfos() {
    AQVOrderedMap<int, GenerMillFaceInfo*>::POSITION pos = m_faceInfos.GetStartPosition();
    while (pos) {
        int face = 0;
        GenerMillFaceInfo* info = nullptr;
        m_faceInfos.GetNextAssoc(pos, face, info);
        delete info;
    }
    m_faceInfos.RemoveAll();
}
