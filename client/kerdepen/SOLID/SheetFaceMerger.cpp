#include "kerdepen/SOLID/SheetFaceMerger.h"

#include <cmath>
#include <exception>

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILPartitionMark.h"
#include "MIL/para/MDL/QVEulerOps.h"
#include "MIL/para/MDL/QVSurface.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"

namespace {

int Next(int c) { return c ? MILCoEdge(c).GetNext().GetTag() : 0; }
int Previous(int c) { return c ? MILCoEdge(c).GetPrevious().GetTag() : 0; }
// The partner co-edge; 0 for a co-edge on the sheet's boundary.
int Partner(int c) {
    const int p = c ? MILCoEdge(c).GetPartner().GetTag() : 0;
    return p == c ? 0 : p;
}
int FaceOf(int c) { return c ? MILCoEdge(c).GetFace().GetTag() : 0; }
int EdgeOf(int c) { return c ? MILCoEdge(c).GetEdge().GetTag() : 0; }
int EndVertex(int c) { return c ? MILCoEdge(c).GetEndVertex().GetTag() : 0; }
int LoopSize(int c) {
    const QVLoop loop(MILCoEdge(c).GetLoop().GetTag());
    return loop.IsNull() ? 0 : loop.GetNumEdges();
}

// The vertex at the end of s joins only its edge and the next one, both between the same faces.
bool OnlyTwoEdgesAtEnd(int s) {
    const int r = Partner(s), n = Next(s);
    return r && n && Previous(r) == Partner(n) && LoopSize(s) > 2;
}

// 1 when the co-edge and the next one run on as one curve: two lines along one line, or two arcs
// of one circle. Only then can the edges become one without changing the sheet's shape.
bool RunOnAsOne(int c, int n) {
    if (!c || !n || !QVCoEdge(c).IsTangentTo(QVCoEdge(n))) return false;
    QVPosition ca, cb;
    QVVector ra, rb;
    const int ka = QVCoEdge(c).GetSimpleCurveKind(&ca, &ra), kb = QVCoEdge(n).GetSimpleCurveKind(&cb, &rb);
    if (ka != kb) return false;
    if (ka == 0) return true;
    return ka == 1 && (ca - cb).len() < QV_RESABS && std::fabs(ra.len() - rb.len()) < QV_RESABS;
}

// At the end of s: the vertex goes (a closed loop of two) or the two edges there become one.
void RemoveVertexAtEnd(const QVEulerOps& euler, int s, int keepCurveFlag) {
    const int vertex = EndVertex(s), n = Next(s);
    if (!vertex || !MDLIsEntity(vertex)) return;
    if (n == Partner(s)) {
        euler.DeleteVertex(MILVertex(vertex));
    } else {
        // Interior edges between the same two faces: the merged edge goes with the next deletion.
        euler.MergeEdgesAtVertex(MILVertex(vertex), QVEdge(EdgeOf(n)), keepCurveFlag);
    }
}

// Faces that become one keep the surviving face's surface: they must lie on one surface that
// reaches over both (one surface entity, or one plane, cylinder, cone, sphere or torus).
bool OneSurface(int a, int b) {
    const QVSurface sa = GetSurfaceOfFace(QVFace(a)), sb = GetSurfaceOfFace(QVFace(b));
    if (sa.IsNull() || sb.IsNull()) return false;
    if (sa.GetTag() == sb.GetTag()) return true;
    const int kind = sa.GetType();
    return kind >= 0 && kind <= 3 && sb.GetType() == kind && AreFacesOnSameSurface(QVFace(a), QVFace(b));
}

}  // namespace

int SheetFaceMerger::MergeFaces(const QVTagList& faces, QVTagList& facesOut) {
    const QVEulerOps euler;
    QVTagList kept(faces);
    // The boundary corners: the ends of boundary co-edges whose next co-edge is interior, where an
    // interior edge meets the boundary.
    QVTagList corners, interior;
    for (int i = 0; i < kept.num_entry(); ++i) {
        QVTagList coedges;
        GetFaceAllLoopEdges(QVFace(kept[i]), &coedges);
        for (int j = 0; j < coedges.num_entry(); ++j) {
            const int c = coedges[j];
            const int across = Partner(c) ? FaceOf(Partner(c)) : 0;
            if (!across || !kept.find(across)) {
                const int n = Next(c);
                const int nAcross = Partner(n) ? FaceOf(Partner(n)) : 0;
                if (nAcross && kept.find(nAcross)) corners.PushUnique(EndVertex(c));
                continue;
            }
            const int edge = EdgeOf(c);
            const int first = MILEdge(edge).GetFirstCoEdge().GetTag();
            if (kept.find(FaceOf(first)) && Partner(first) && kept.find(FaceOf(Partner(first))))
                interior.PushUnique(edge);
        }
    }
    for (int i = 0; i < interior.num_entry(); ++i) {
        const int edge = interior[i];
        if (!MDLIsEntity(edge)) continue;
        const int s = MILEdge(edge).GetFirstCoEdge().GetTag();
        const int r = Partner(s);
        if (!s || !r) continue;
        if (OnlyTwoEdgesAtEnd(s)) {
            RemoveVertexAtEnd(euler, s, 0);
            continue;
        }
        if (OnlyTwoEdgesAtEnd(r)) {
            RemoveVertexAtEnd(euler, r, 0);
            continue;
        }
        const int face = FaceOf(s);
        if (face != FaceOf(r) && !OneSurface(face, FaceOf(r))) continue;
        if (Next(s) == Previous(s) && Next(r) == Previous(r)) {
            euler.DeleteRingFace(QVEdge(edge), QVFace(face));
            kept.remove(face);
        } else if (face != FaceOf(r)) {
            euler.DeleteEdgeWithFace(QVEdge(edge), QVFace(face));
            kept.remove(face);
        } else {
            QVLoop loop;
            euler.DeleteEdgeMakeLoop(QVEdge(edge), loop);
        }
    }
    // The vertices left between two edges of the same faces where interior edges met the boundary.
    for (int i = 0; i < kept.num_entry(); ++i) {
        QVTagList coedges;
        GetFaceAllLoopEdges(QVFace(kept[i]), &coedges);
        for (int j = 0; j < coedges.num_entry(); ++j) {
            const int c = coedges[j];
            if (!MDLIsEntity(c)) continue;
            const int n = Next(c);
            const int vertex = EndVertex(c);
            const bool twoEdges = Partner(c) ? OnlyTwoEdgesAtEnd(c)
                                             : (n && !Partner(n) && LoopSize(c) > 2 && vertex && corners.find(vertex));
            if (!twoEdges || !corners.find(vertex) || !RunOnAsOne(c, n)) continue;
            if (n && n != c) euler.MergeEdgesAtVertex(MILVertex(vertex), QVEdge(EdgeOf(n)), 1);
        }
    }
    facesOut = kept;
    return 1;
}

int SheetFaceMerger::MergeSheetFaces(const QVBody& sheet) {
    if (sheet.IsNull() || !MDLIsEntity(sheet.GetTag())) return 0;
    QVTagList faces;
    sheet.GetAllFaces(faces);
    BeforeMerge(sheet, faces);
    MILPartitionMark mark;
    mark.Make(sheet);
    int result = 0;
    QVTagList left;
    try {
        result = MergeFaces(faces, left);
    } catch (const std::exception&) {
        result = 0;
    }
    if (result == 1 && left.num_entry() == 1) result = AfterMerge(left, sheet);
    if (result == 0) mark.GoTo(sheet);
    mark.Delete(sheet);
    return result;
}
