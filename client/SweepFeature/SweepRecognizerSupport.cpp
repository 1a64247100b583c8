#include "SweepFeature/SweepRecognizerSupport.h"

#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"

namespace sweep_detail {

int Within(double x, double r) { return (x > r - QV_RESABS && x < r + QV_RESABS) ? 1 : 0; }

int IsPlanar(int face) { return face != 0 && IsPlanarFace(MILFace(face)).GetValue() == 1 ? 1 : 0; }

QVTagList OuterCoEdges(int face) {
    QVTagList outer;
    if (face) GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    return outer;
}

QVTagList InnerCoEdges(int face) {
    QVTagList inner;
    if (face) GetFaceLoopEdges(QVFace(face), nullptr, &inner);
    return inner;
}

AQVList<int> FaceEdges(int face) {
    QVTagList edges;
    if (face) GetFaceEdges(MILFace(face), edges);
    AQVList<int> out;
    for (int i = 0; i < edges.num_entry(); ++i) out.AddUnique(edges[i]);
    return out;
}

AQVList<int> SharedCoEdges(int face, int other) {
    AQVList<int> out;
    if (!face || !other) return out;
    QVTagList outer, inner;
    GetFaceLoopEdges(QVFace(face), &outer, &inner);
    for (const QVTagList* loop : {&outer, &inner})
        for (int k = 0; k < loop->num_entry(); ++k)
            if (QVCoEdge((*loop)[k]).GetAdjacentFace().GetTag() == other) out.AddUnique((*loop)[k]);
    return out;
}

AQVList<int> AdjacentFaces(int face) {
    AQVList<int> out;
    if (!face) return out;
    QVTagList all;
    GetAdjacentFacesByLoop(QVFace(face), all, nullptr, nullptr);
    for (int i = 0; i < all.num_entry(); ++i)
        if (all[i] != 0 && all[i] != face) out.AddUnique(all[i]);
    return out;
}

AQVList<int> OuterAdjacentFaces(int face) {
    AQVList<int> out;
    if (!face) return out;
    QVTagList all, outer;
    GetAdjacentFacesByLoop(QVFace(face), all, &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i)
        if (outer[i] != 0 && outer[i] != face) out.AddUnique(outer[i]);
    return out;
}

int IsConnectedFaceSet(const AQVList<int>& faces) {
    if (faces.GetCount() == 0) return 0;
    AQVList<int> reached;
    reached.Append(faces[0]);
    for (int i = 0; i < reached.GetCount(); ++i) {
        const AQVList<int> next = AdjacentFaces(reached[i]);
        for (int k = 0; k < next.GetCount(); ++k)
            if (faces.Find(next[k])) reached.AddUnique(next[k]);
    }
    for (int i = 0; i < faces.GetCount(); ++i)
        if (!reached.Find(faces[i])) return 0;
    return 1;
}

void EdgeFaces(int edge, int& first, int& second) {
    QVFace a, b;
    if (edge) GetEdgeFaces(QVEdge(edge), a, b);
    first = a.GetTag();
    second = b.GetTag();
}

int EdgeStartVertex(int edge) { return edge ? GetEdgeStartVertex(QVEdge(edge)).GetTag() : 0; }
int EdgeEndVertex(int edge) { return edge ? GetEdgeEndVertex(QVEdge(edge)).GetTag() : 0; }

int EdgesShareVertex(int a, int b) {
    const int as = EdgeStartVertex(a), ae = EdgeEndVertex(a);
    const int bs = EdgeStartVertex(b), be = EdgeEndVertex(b);
    auto same = [](int x, int y) { return x != 0 && x == y; };
    return same(as, bs) || same(as, be) || same(ae, bs) || same(ae, be) ? 1 : 0;
}

void AddAllUnique(AQVList<int>& to, const AQVList<int>& from) {
    for (int i = 0; i < from.GetCount(); ++i) to.AddUnique(from[i]);
}

QVUnitVector CurveTangentAt(const QVCurve& curve, const QVPosition& p) {
    double t = 0.0;
    QVUnitVector tangent;
    if (GetCurveParamAt(curve, p, &t)) EvalCurveTangent(curve, t, tangent);
    return tangent;
}

QVUnitVector CurveEvalTangentAt(const QVCurve& curve, const QVPosition& p) {
    double t = 0.0;
    QVUnitVector tangent;
    if (GetCurveParamAt(curve, p, &t)) EvalCurveAt(curve, t, &tangent);
    return tangent;
}

AQVList<int> ToList(const QVTagList& tags) {
    AQVList<int> out;
    for (int i = 0; i < tags.num_entry(); ++i) out.Append(tags[i]);
    return out;
}

}  // namespace sweep_detail
