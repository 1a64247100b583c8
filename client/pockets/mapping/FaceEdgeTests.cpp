// The face and edge questions that the later mapping phases ask about the faces around a record:
// concave edges and neighbours, edges at a face set, perpendicular edges, parallel and opposed
// planes, concave edges towards virtual side faces, the side neighbours of the start faces and
// whether a moved face meets another one. None of them changes the model.
#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/MDLCurve.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVSurface.h"
#include "geometry/QVTransf.h"
#include "geometry/QVUnitVector.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/McPocketAttribs.h"
#include "profiles/QVFaceUtil.h"

namespace {

QVTagList TestOuterCoEdges(int face) {
    QVTagList outer;
    if (face != 0)
        GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    return outer;
}

int TestIsConcave(int code) { return code == 1 || code == 3 ? 1 : 0; }

int TestIsPlanar(int face) { return face != 0 && QVFaceUtil().GetFaceKindCached(face) == 0 ? 1 : 0; }

QVVector TestAxisOf(const CMfgMcPocketInfo* record) {
    return QVVector(record->m_axis[0], record->m_axis[1], record->m_axis[2]);
}

} // namespace

void CMfgMcPocketMapper::CollectConcaveEdgesOfFaces(const AQVList<int>& faces, const AQVList<int>& cflFaces,
                                                    AQVList<int>& out) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVTagList coedges = TestOuterCoEdges(faces[i]);
        for (int c = 0; c < coedges.GetCount(); ++c) {
            const QVCoEdge coedge(coedges[c]);
            const int across = coedge.GetAdjacentFace().GetTag();
            if (across != 0 && cflFaces.Find(across) && GetMcPocketCflFaceAttribute(across))
                continue;
            if (TestIsConcave(coedge.GetConvexity()))
                out.AddUnique(coedges[c]);
        }
    }
}

void CMfgMcPocketMapper::CollectConcaveNeighboursInList(const AQVList<int>& faces, const AQVList<int>& candidates,
                                                        AQVList<int>& out) {
    if (faces.GetCount() == 0 || candidates.GetCount() == 0)
        return;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVTagList coedges = TestOuterCoEdges(faces[i]);
        for (int c = 0; c < coedges.GetCount(); ++c) {
            const QVCoEdge coedge(coedges[c]);
            if (!TestIsConcave(coedge.GetConvexity()))
                continue;
            const int across = coedge.GetAdjacentFace().GetTag();
            if (across != 0 && candidates.Find(across))
                out.AddUnique(across);
        }
    }
}

void CMfgMcPocketMapper::RemoveEdgesAtFaces(const AQVList<int>& faces, AQVList<int>& edges) {
    if (faces.GetCount() == 0 || edges.GetCount() == 0)
        return;
    for (int i = 0; i < edges.GetCount();) {
        const QVCoEdge first = GetEdgeFirstCoEdge(QVEdge(edges[i]));
        const int own = first.IsNull() ? 0 : first.GetFace().GetTag();
        const int across = first.IsNull() ? 0 : first.GetAdjacentFace().GetTag();
        if ((own != 0 && faces.Find(own)) || (across != 0 && faces.Find(across)))
            edges.remove(i);
        else
            ++i;
    }
}

int CMfgMcPocketMapper::AnyEdgePerpendicularToFace(int face, const AQVList<int>& edges) {
    if (face == 0 || edges.GetCount() == 0)
        return 0;
    const QVUnitVector n = QVFace(face).GetPlaneNormal();
    if (n == QVNullUnitVector)
        return 0;
    for (int i = 0; i < edges.GetCount(); ++i) {
        const QVCoEdge first = GetEdgeFirstCoEdge(QVEdge(edges[i]));
        if (first.IsNull())
            continue;
        const QVUnitVector t = first.GetMidTangent();
        if (t == QVNullUnitVector)
            continue;
        if (perpendicular(QVVector(t), QVVector(n)) == 1)
            return 1;
    }
    return 0;
}

int CMfgMcPocketMapper::FaceNonPlanarOrParallelInList(int face, const AQVList<int>& faces) {
    if (!TestIsPlanar(face))
        return 1;
    const QVVector n(QVFace(face).GetPlaneNormal());
    for (int i = 0; i < faces.GetCount(); ++i) {
        if (!TestIsPlanar(faces[i]))
            continue;
        if (parallel(QVVector(QVFace(faces[i]).GetPlaneNormal()), n) != 0)
            return 1;
    }
    return 0;
}

int CMfgMcPocketMapper::FaceHasOpposedPlanarFace(int face, const AQVList<int>& faces) {
    if (!TestIsPlanar(face))
        return 0;
    const QVVector n(QVFace(face).GetPlaneNormal());
    for (int i = 0; i < faces.GetCount(); ++i) {
        if (faces[i] == face || !TestIsPlanar(faces[i]))
            continue;
        if (parallel(QVVector(QVFace(faces[i]).GetPlaneNormal()), n) == -1)
            return 1;
    }
    return 0;
}

int CMfgMcPocketMapper::FaceHasConcaveEdgeToVsf(int face, const CMfgMcPocketInfo* record) {
    if (face == 0 || !record || !TestIsPlanar(face))
        return 0;
    const QVTagList coedges = TestOuterCoEdges(face);
    for (int c = 0; c < coedges.GetCount(); ++c) {
        const QVCoEdge coedge(coedges[c]);
        if (coedge.GetConvexity() != 1)
            continue;
        const int across = coedge.GetAdjacentFace().GetTag();
        if (across != 0 && (record->m_vsfFaces.Find(across) || record->m_auxVirtualFaces.Find(across)))
            return 1;
    }
    return 0;
}

void CMfgMcPocketMapper::CollectSefSideNeighbours(const CMfgMcPocketInfo* record, AQVList<int>& out) {
    if (!record)
        return;
    const QVVector axis = TestAxisOf(record);
    AQVList<int> around;
    for (int i = 0; i < record->m_sefFaces.GetCount(); ++i) {
        const int sef = record->m_sefFaces[i];
        if (!TestIsPlanar(sef) || parallel(QVVector(QVFace(sef).GetPlaneNormal()), axis) != 0)
            continue;
        const QVTagList coedges = TestOuterCoEdges(sef);
        for (int c = 0; c < coedges.GetCount(); ++c) {
            const int across = QVCoEdge(coedges[c]).GetAdjacentFace().GetTag();
            if (across != 0)
                around.AddUnique(across);
        }
    }
    for (int i = 0; i < around.GetCount(); ++i) {
        const int f = around[i];
        if (record->m_ninthFaces.Find(f) || record->m_bffFaces.Find(f) || record->m_tffFaces.Find(f))
            continue;
        out.AddUnique(f);
    }
}

int CMfgMcPocketMapper::TranslatedFaceMeetsFace(int p, int q, const QVVector& v) {
    if (p == 0 || q == 0)
        return 0;
    QVBody sheet = CreateFaceSheetBody(QVFace(q));
    if (sheet.IsNull())
        return 0;
    int meets = 0;
    if (sheet.Transform(GetTranslateTransf(v)).IsOk()) {
        const QVFace moved = sheet.GetFirstFace();
        QVSurface a = GetSurfaceOfFace(QVFace(p));
        QVSurface b = moved.IsNull() ? QVSurface() : GetSurfaceOfFace(moved);
        QVSurface aCopy = a.IsNull() ? QVSurface() : a.Copy();
        QVSurface bCopy = b.IsNull() ? QVSurface() : b.Copy();
        if (!aCopy.IsNull() && !bCopy.IsNull()) {
            QVTagList curves;
            if (QVGeomUtil().SurfaceSurfaceXn(aCopy, bCopy, curves) == 1 && curves.GetCount() > 0)
                meets = 1;
            for (int i = 0; i < curves.GetCount(); ++i) {
                MDLCurve curve(curves[i]);
                curve.DeleteCurve();
            }
        }
        if (!aCopy.IsNull())
            aCopy.Delete();
        if (!bCopy.IsNull())
            bCopy.Delete();
    }
    sheet.DeleteBody();
    return meets;
}
