#include "udf/graph/UdfFaceValues.h"

#include <cmath>

#include "Chamfil/Recognise/QVEdgeClassifier.h"
#include "MIL/para/MDL/KernelGeometryOps.h"
#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/ModelGeometryQueries.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CoEdgeJunction.h"
#include "modelutil/TopologyAccessors.h"

namespace {

MOD_ATTRIB_DEF* g_entityIdDef = nullptr;

// 2 convex (codes 0, 2, 5), 1 concave (1, 3, 6), 0 neither.
int ConvexityClass(int code) {
    return ClassifyEdgeConvexity(code);
}

int EdgeCode(const QVEdge& edge) {
    return static_cast<int>(QVEdgeClassifier().GetEdgeConvexityCached(edge));
}

bool Listed(const AQVList<int>* filter, int edgeTag) {
    return !filter || filter->Find(edgeTag);
}

std::vector<QVCoEdge> LoopCoEdges(const QVLoop& loop) {
    QVTagList tags;
    loop.GetCoEdges(tags);
    std::vector<QVCoEdge> coedges;
    coedges.reserve(static_cast<std::size_t>(tags.num_entry()));
    for (int i = 0; i < tags.num_entry(); ++i)
        coedges.emplace_back(tags[i]);
    return coedges;
}

// The convex count a and the concave count b of one loop: a coedge whose next coedge borders the
// same neighbouring face is one run with it and counts once, unless that would leave nothing.
void CountLoopConvexConcave(const AQVList<int>* filter, const QVLoop& loop, int& a, int& b) {
    a = b = 0;
    int convexRuns = 0, concaveRuns = 0;
    const std::vector<QVCoEdge> coedges = LoopCoEdges(loop);
    const std::size_t n = coedges.size();
    for (std::size_t i = 0; i < n; ++i) {
        const QVCoEdge& c = coedges[i];
        const QVEdge edge = c.GetEdge();
        if (!Listed(filter, edge.GetTag()))
            continue;
        const int cls = ConvexityClass(EdgeCode(edge));
        if (cls == 0)
            continue;
        const QVCoEdge& next = coedges[(i + 1) % n];
        const int across = c.GetAdjacentFace().GetTag();
        const bool sameRun = n > 1 && across != 0 && across == next.GetAdjacentFace().GetTag();
        if (cls == 2) {
            ++a;
            convexRuns += sameRun ? 1 : 0;
        } else {
            ++b;
            concaveRuns += sameRun ? 1 : 0;
        }
    }
    if (a - convexRuns > 0)
        a -= convexRuns;
    if (b - concaveRuns > 0)
        b -= concaveRuns;
}

int CountConvexityChanges(const AQVList<int>* filter, const QVTagList& outer) {
    int changes = 0;
    for (int l = 0; l < outer.num_entry(); ++l) {
        const std::vector<QVCoEdge> coedges = LoopCoEdges(QVLoop(outer[l]));
        const std::size_t n = coedges.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (!Listed(filter, coedges[i].GetEdge().GetTag()))
                continue;
            if (ConvexityClass(EdgeCode(coedges[i].GetEdge())) !=
                ConvexityClass(EdgeCode(coedges[(i + 1) % n].GetEdge())))
                ++changes;
        }
    }
    return changes;
}

int CountTangentRuns(const AQVList<int>* filter, const QVTagList& outer) {
    const ModelQueryCoEdges query;
    int runs = 0;
    for (int l = 0; l < outer.num_entry(); ++l) {
        const std::vector<QVCoEdge> coedges = LoopCoEdges(QVLoop(outer[l]));
        const std::size_t n = coedges.size();
        int previous = 2;
        for (std::size_t i = 0; i < n; ++i) {
            const QVCoEdge& next = coedges[(i + 1) % n];
            if (!Listed(filter, next.GetEdge().GetTag()))
                continue;
            const int cls = query.ClassifyTangentCoEdgeJunction(coedges[i], next);
            if (cls == 1 && previous != 1)
                ++runs;
            previous = cls;
        }
    }
    return runs;
}

}  // namespace

int GetDtsNumber(const udf_face_values& values, int k) {
    return k >= 1 && k <= 14 ? values.dts[k - 1] : 0;
}

void SetDtsNumber(udf_face_values& values, int k, int value) {
    if (k >= 1 && k <= 14)
        values.dts[k - 1] = value;
}

int udf_face_entry::GetFaceIdentifier() const {
    return m_face.IsNull() ? 0 : GetEntityIdentifier(m_face.GetTag());
}

int udf_face_entry::SumConvexityDts(int flag) const {
    int sum = GetFaceDtsNumber(1) + GetFaceDtsNumber(2) + GetFaceDtsNumber(4) + GetFaceDtsNumber(5) +
              GetFaceDtsNumber(6);
    return flag == 0 ? sum + GetFaceDtsNumber(3) : sum;
}

int udf_face_entry::SumLoopCountDts(int flag) const {
    const int sum = GetFaceDtsNumber(8) + GetFaceDtsNumber(9);
    return flag == 0 ? sum + GetFaceDtsNumber(7) : sum;
}

void CreateFaceValues(udf_face_entry& entry) {
    entry.SetValues(new udf_face_values);
    ComputeFaceValues(entry);
}

void ComputeFaceValues(udf_face_entry& entry) {
    if (!entry.GetValues())
        entry.SetValues(new udf_face_values);
    udf_face_values& v = *entry.GetValues();
    const QVFace& face = entry.GetFace();
    ComputeDtsNumbers(v, face, nullptr);
    v.surfaceType = ComputeFaceSurfaceType(face);
    ComputeFaceAxis(face, v.axisPoint, v.axisDirection);
    v.volumeSense = ComputeFaceVolumeSense(face, v.surfaceType);
    v.outerLoopLength = ComputeOuterLoopLength(face);
}

void ComputeDtsNumbers(udf_face_values& values, const QVFace& face, const AQVList<int>* filter) {
    if (face.IsNull())
        return;
    for (int k = 1; k <= 11; ++k)
        SetDtsNumber(values, k, 0);
    SetDtsNumber(values, 13, 0);
    QVTagList outer, inner;
    GetFaceOuterInnerLoops(face, &outer, &inner);
    int* d = values.dts;
    for (int i = 0; i < inner.num_entry(); ++i) {
        if (inner[i] == 0)
            continue;
        int a = 0, b = 0;
        CountLoopConvexConcave(filter, QVLoop(inner[i]), a, b);
        if (b == 0 && a > 0) {
            d[2] += a;
            d[6] += 1;
        } else if (a == 0 && b > 0) {
            d[3] += b;
            d[7] += 1;
        } else {
            d[4] += a;
            d[5] += b;
            d[8] += 1;
        }
    }
    for (int i = 0; i < outer.num_entry(); ++i) {
        if (outer[i] == 0)
            continue;
        int a = 0, b = 0;
        CountLoopConvexConcave(filter, QVLoop(outer[i]), a, b);
        d[0] += a;
        d[1] += b;
        d[9] += 1;
    }
    d[10] = CountConvexityChanges(filter, outer);
    d[12] = CountTangentRuns(filter, outer);
}

int ComputeFaceSurfaceType(const QVFace& face) {
    if (face.IsNull())
        return 6;
    int kind = 5, approximated = 0;
    QVPosition point;
    QVUnitVector axis;
    double first = 0.0, second = 0.0;
    const int read = GetFaceSurfaceData(face, kind, approximated, point, axis, first, second);
    switch (kind) {
    case 0: return 0;
    case 1:
        // A cylinder-or-cone face whose parameters cannot be read counts as a cylinder.
        return !read || (second > -QV_RESNOR && second < QV_RESNOR) ? 2 : 1;
    case 2: return 4;
    case 3: return 3;
    case 4: return 5;
    default: return 6;
    }
}

int ComputeFaceAxis(const QVFace& face, QVPosition& point, QVVector& direction) {
    point = QVPosition();
    direction = QVVector();
    if (face.IsNull())
        return 0;
    int kind = 5, approximated = 0;
    QVPosition p;
    QVUnitVector axis;
    double first = 0.0, second = 0.0;
    if (!GetFaceSurfaceData(face, kind, approximated, p, axis, first, second))
        return 0;
    if ((kind != 0 && kind != 1 && kind != 3) || axis.len() < 0.5)
        return 0;
    QVVector d(axis.x(), axis.y(), axis.z());
    if (face.GetSense().GetValue() == 0)
        d = -d;
    point = p;
    direction = d;
    return 1;
}

int ComputeFaceVolumeSense(const QVFace& face, int surfaceType) {
    if (face.IsNull() || (surfaceType != 1 && surfaceType != 2))
        return 0;
    const QVPosition p = GetFaceInteriorPoint(face);
    const QVUnitVector n = face.GetNormalAtPos(p);
    int kind = 5, approximated = 0;
    QVPosition axisPoint;
    QVUnitVector axis;
    double first = 0.0, second = 0.0;
    if (!GetFaceSurfaceData(face, kind, approximated, axisPoint, axis, first, second) || kind != 1 ||
        axis.len() < 0.5)
        return 0;
    const QVVector a(axis.x(), axis.y(), axis.z());
    const QVPosition q = axisPoint + a * ((p - axisPoint) % a);
    const QVVector toAxis = q - p;
    if (toAxis.len() < 1e-12)
        return 0;
    const QVUnitVector u = normalise(toAxis);
    const double d = QVVector(n) % QVVector(u);
    if (std::fabs(d) < 1e-8)
        return 0;
    return d < 0 ? 1 : -1;
}

double ComputeOuterLoopLength(const QVFace& face) {
    if (face.IsNull())
        return 0.0;
    QVTagList outer;
    GetFaceOuterInnerLoops(face, &outer, nullptr);
    double length = 0.0;
    for (int i = 0; i < outer.num_entry(); ++i) {
        if (outer[i] == 0)
            continue;
        const MILResult<double> r = MILLoop(outer[i]).GetLength();
        if (r.GetStatus() == MIL_OK)
            length += r.GetValue();
    }
    return length;
}

void InitUdfEntityIdAttribDef() {
    if (!g_entityIdDef)
        g_entityIdDef = CreateModAttribDef("UDF_ENTITY_ID_ATTRIB");
}

void FreeUdfEntityIdAttribDef() {
    DeleteModAttribDef(g_entityIdDef);
}

UdfEntityIdAttrib* FindUdfEntityIdAttrib(const MILEntity& entity) {
    if (entity.IsNull() || !g_entityIdDef)
        return nullptr;
    return dynamic_cast<UdfEntityIdAttrib*>(FindAttrib(entity, g_entityIdDef));
}

UdfEntityIdAttrib* NewUdfEntityIdAttrib(const MILEntity& entity, int id) {
    if (entity.IsNull() || !g_entityIdDef)
        return nullptr;
    return new UdfEntityIdAttrib(entity, g_entityIdDef, id);
}

UdfEntityIdAttrib* AttachUdfEntityIdAttrib(const MILEntity& entity, int id) {
    if (UdfEntityIdAttrib* existing = FindUdfEntityIdAttrib(entity))
        return existing;
    return NewUdfEntityIdAttrib(entity, id);
}

void DeleteUdfEntityIdAttrib(const MILEntity& entity) {
    if (!entity.IsNull() && g_entityIdDef)
        DetachAttrib(entity, g_entityIdDef, 1, nullptr);
}

int GetFaceNodeId(const QVFace& face) {
    if (face.IsNull())
        return -1;
    const UdfEntityIdAttrib* attrib = FindUdfEntityIdAttrib(GetFaceEntity(face));
    return attrib ? attrib->GetId() : -1;
}

void SetFaceNodeId(const QVFace& face, int id) {
    if (!face.IsNull())
        AttachUdfEntityIdAttrib(GetFaceEntity(face), id);
}

void RemoveFaceNodeId(const QVFace& face) {
    if (!face.IsNull())
        DeleteUdfEntityIdAttrib(GetFaceEntity(face));
}

int GetEdgeEntityId(const QVEdge& edge) {
    if (edge.IsNull())
        return -1;
    const UdfEntityIdAttrib* attrib = FindUdfEntityIdAttrib(GetEdgeEntity(edge));
    return attrib ? attrib->GetId() : -1;
}

void SetEdgeEntityId(const QVEdge& edge, int id) {
    if (!edge.IsNull())
        AttachUdfEntityIdAttrib(GetEdgeEntity(edge), id);
}

void RemoveEdgeEntityId(const QVEdge& edge) {
    if (!edge.IsNull())
        DeleteUdfEntityIdAttrib(GetEdgeEntity(edge));
}
