/*
 * Wraps integer tags in short-lived kernel objects, asks each one question and gives back plain
 * ints or vectors of tags. An answer that comes as a MILResult counts only while IsOk holds;
 * otherwise a neutral value stands in for it. Some queries build on others: the outer-loop count
 * runs over the filtered loop list, and the planarity test reads the surface kind. No state is
 * kept between calls.
 */
#include "ffeature/topology/AqvKernel.h"

#include <set>

#include "MIL/para/MDL/MILBody.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILLoop.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "containers/AQVLinList.h"

namespace aqvk {

namespace {

std::vector<int> ToVector(const AqvLinkList<int>& list) {
    std::vector<int> out;
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(list[i]);
    return out;
}

}  // namespace

int FaceHasSurface(int face) { return face && MILFace(face).GetSurface().GetTag() != 0 ? 1 : 0; }

int FaceSurfaceKindAndApprox(int face, int& kind, int& approximated) {
    int type = 7, fromCache = 0;
    const MILResult<int> r = MILFace(face).GetSurfaceType(type, fromCache);
    // The outputs stay untouched on this path, so a caller that ignores the return must preset
    // them, as IsPlanar does with kind 5.
    if (!r.IsOk() || r.GetValue() != 1) return 0;
    switch (type) {
        case 0: case 1: case 2: case 3: kind = type; break;
        case 4: case 5: case 6: kind = 4; break;
        default: kind = 5; break;
    }
    approximated = fromCache ? 1 : 0;
    return 1;
}

std::vector<int> BodyFaces(int body) {
    AqvLinkList<int> faces;
    MDLBody(body).GetAllFaces(faces);
    return ToVector(faces);
}

std::vector<int> FaceLoops(int face) {
    AqvLinkList<int> loops;
    MDLFace(face).GetAllLoops(loops);
    std::vector<int> out;
    for (int i = 0; i < loops.GetCount(); ++i) {
        // A loop is left out only on a definite yes; when the query itself fails, the loop is
        // kept.
        const MILResult<int> degenerate = MILLoop(loops[i]).IsDegenerate();
        if (degenerate.IsOk() && degenerate.GetValue() == 1) continue;
        out.push_back(loops[i]);
    }
    return out;
}

int CountOuterLoops(int face) {
    int n = 0;
    for (int loop : FaceLoops(face)) n += LoopIsOuter(loop);
    return n;
}

int LoopIsOuter(int loop) {
    const MILResult<int> r = MILLoop(loop).IsExternal();
    return r.IsOk() && r.GetValue() == 1 ? 1 : 0;
}

int LoopFace(int loop) { return MILLoop(loop).GetFace().GetTag(); }

int LoopFirstCoEdge(int loop) { return MILLoop(loop).GetFirstCoEdge().GetTag(); }

int LoopEdgeCount(int loop) {
    const MILResult<int> r = MILLoop(loop).GetEdgeCount();
    return r.IsOk() ? r.GetValue() : 0;
}

int LoopVertexCheck(int loop) {
    if (!loop) return -1;
    AqvLinkList<int> coedges;
    MILLoop(loop).GetCoEdges(coedges);
    const int n = coedges.GetCount();
    if (n == 0) return -1;
    std::set<int> vertices;
    for (int i = 0; i < n; ++i) {
        const int v = MILCoEdge(coedges[i]).GetStartVertex().GetTag();
        if (v) vertices.insert(v);
    }
    // A closed edge without vertices, such as a full circle, would otherwise compare 0 vertices
    // with 1 co-edge and give 1.
    if (n == 1 && vertices.empty()) return 0;
    // Four co-edges with four distinct start vertices give 0; if the loop passes one vertex twice,
    // 3 differs from 4 and the answer is 1.
    return static_cast<int>(vertices.size()) == n ? 0 : 1;
}

int CoEdgeNext(int coedge) { return MILCoEdge(coedge).GetNext().GetTag(); }

int CoEdgePartner(int coedge) { return MILCoEdge(coedge).GetPartner().GetTag(); }

int CoEdgeFace(int coedge) { return MILCoEdge(coedge).GetFace().GetTag(); }

int CoEdgeConvexityCode(int coedge, double* angle) { return QVCoEdge(coedge).GetConvexity(angle); }

int CoEdgeBetweenFaces(int face, int other) {
    if (!face || !other) return 0;
    AqvLinkList<int> coedges;
    MILFace(face).GetCoEdges(coedges);
    for (int i = 0; i < coedges.GetCount(); ++i) {
        // When the faces share several edges, the first match in the kernel's co-edge order wins.
        if (MILCoEdge(coedges[i]).GetAdjacentFace().GetTag() == other) return coedges[i];
    }
    return 0;
}

int IsPlanar(int face) {
    int kind = 5, approximated = 0;
    return FaceSurfaceKindAndApprox(face, kind, approximated) && kind == 0 ? 1 : 0;
}

}  // namespace aqvk
