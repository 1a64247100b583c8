// Profile sheets of filleted floors: when a pocket's floor meets its walls through fillets, the
// bottom profile sheet is built with sharp corners (the floor outline pushed out to where the walls
// would meet the floor), the top one as its copy moved along the axis, with their edge-face maps
// and shapes.
#include <cmath>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgShape.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVInterval.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"
#include "geometry/QVUnitVector.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "parameterizers/CMfgOutlineBuilder.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"

namespace {

void EdgeEnds(int edge, QVPosition& start, QVPosition& end) {
    const QVEdge e(edge);
    start = GetEdgeStartPos(e);
    end = e.GetEndPos();
}

int SameEnds(int a, int b) {
    QVPosition a0, a1, b0, b1;
    EdgeEnds(a, a0, a1);
    EdgeEnds(b, b0, b1);
    return ((a0 == b0 && a1 == b1) || (a0 == b1 && a1 == b0)) ? 1 : 0;
}

// Deletes, when it goes, the wire body of every line edge handed to it: the sheet built over the
// outline copies the curves of its edges, so the wires that carried the corner lines are no longer
// needed once the sheet is made and mapped, or once the road has failed.
class LineEdgeWires {
public:
    LineEdgeWires() = default;
    LineEdgeWires(const LineEdgeWires&) = delete;
    LineEdgeWires& operator=(const LineEdgeWires&) = delete;
    ~LineEdgeWires() {
        for (int i = 0; i < m_edges.GetCount(); ++i) {
            PK_BODY_t wire = PK_ENTITY_null;
            if (PK_EDGE_ask_body(m_edges[i], &wire) == PK_ERROR_no_errors && wire != PK_ENTITY_null)
                QVBody(wire).DeleteBody();
        }
    }
    void Hold(const QVTagList& edges) {
        for (int i = 0; i < edges.GetCount(); ++i)
            m_edges.PushUnique(edges[i]);
    }

private:
    QVTagList m_edges;
};

// The edge tags of the face's loops, each once.
AQVList<int> FaceEdges(int face) {
    AQVList<int> edges;
    QVTagList coedges;
    GetFaceAllLoopEdges(QVFace(face), &coedges);
    for (int i = 0; i < coedges.GetCount(); ++i)
        edges.AddUnique(QVCoEdge(coedges[i]).GetEdge().GetTag());
    return edges;
}

} // namespace

void CMfgMcPocketMapper::CompleteFeatureProfiles(CMfgMcPocketInfo* record, CMfgFeature* feature) {
    auto* milling = dynamic_cast<CMfgMillingFeature*>(feature);
    if (!record || !milling)
        return;
    if (record->m_pocketIntC == 0 || milling->GetBottomProfileSheet() != 0)
        return;
    // The outline builder cuts the feature's walls (across its fillets) at both ends; only
    // when that leaves no bottom sheet is the sharp floor sheet built from the record.
    CMfgOutlineBuilder().BuildOutlines(milling);
    if (milling->GetBottomProfileSheet() != 0)
        return;
    int ok = BuildSharpFloorSheet(record);
    if (ok)
        ok = BuildTopSheetByTranslation(record);
    if (!ok) {
        // Nothing reaches the feature; a sheet made on the way is deleted rather than left behind.
        for (int* sheet : {&record->m_bottomBody, &record->m_topBody}) {
            if (*sheet != 0)
                QVBody(*sheet).DeleteBody();
            *sheet = 0;
        }
        record->m_bottomEdgeFaceMap.RemoveAll();
        record->m_topEdgeFaceMap.RemoveAll();
        return;
    }
    MakeProfileShapes(record);
    // A top sheet that the general builder left without a bottom sheet gives way to the record's.
    if (milling->GetTopProfileSheet() != 0) {
        QVBody(milling->GetTopProfileSheet()).DeleteBody();
        milling->SetTopProfileSheet(0);
    }
    delete milling->GetTopShape();
    milling->SetTopShape(nullptr);
    // The feature owns the sheets and shapes now.
    HandOverProfiles(milling, record);
}

int CMfgMcPocketMapper::BuildSharpFloorSheet(CMfgMcPocketInfo* record) {
    if (!record || record->m_cefFaces.GetCount() != 1)
        return 0;
    const int floor = record->m_cefFaces[0];
    QVTagList outline;
    AQVList<int> floorSide, wallSide, cornerLines;
    // Declared before the sheet is mapped, so the corner lines outlive the mapping that reads them.
    LineEdgeWires wires;
    int allConvex = 0;
    SplitBottomBlendSprings(record, outline, floorSide, wallSide, allConvex);
    if (allConvex == 1) {
        outline = QVTagList();
        QVTagList outer;
        GetFaceLoopEdges(QVFace(floor), &outer, nullptr);
        for (int i = 0; i < outer.GetCount(); ++i)
            outline.push(QVCoEdge(outer[i]).GetEdge().GetTag());
        if (outline.GetCount() == 0)
            return 0;
    } else {
        if (floorSide.GetCount() == 0 || wallSide.GetCount() == 0)
            return 0;
        if (AllCoEdgesStraight(wallSide) != 1)
            return 0;
        QVTagList corners;
        const int built = BuildCornerEdges(wallSide, floorSide, floor, corners, cornerLines);
        // Every line edge made, also one that a coincident pair cancels; they go on every return.
        wires.Hold(corners);
        if (built != 1 || corners.GetCount() == 0)
            return 0;
        RemoveCoincidentEdgePairs(corners);
        outline.PushAll(corners);
    }
    const QVUnitVector normal = QVFace(floor).GetPlaneNormal();
    QVModelOps ops;
    const QVBody sheet = ops.MakeSheetFromEdges(outline, nullptr, 0, normal, 0);
    if (sheet.IsNull())
        return 0;
    record->m_bottomBody = sheet.GetTag();
    return MapFloorSheetEdgesToFaces(record, wallSide, cornerLines);
}

void CMfgMcPocketMapper::SplitBottomBlendSprings(CMfgMcPocketInfo* record, QVTagList& outline,
                                                 AQVList<int>& floorSide, AQVList<int>& wallSide,
                                                 int& allConvex) {
    if (!record || record->m_cefFaces.GetCount() == 0)
        return;
    const int n = record->m_bottomFillets.GetCount();
    if (n == 0)
        return;
    const int floor = record->m_cefFaces[0];
    QVTagList outer;
    GetFaceLoopEdges(QVFace(floor), &outer, nullptr);
    for (int i = 0; i < outer.GetCount(); ++i)
        outline.push(QVCoEdge(outer[i]).GetEdge().GetTag());
    int convexCount = 0;
    for (int i = 0; i < n; ++i) {
        CflFeature* c = record->m_bottomFillets[i];
        if (!c || !c->GetGeom() || !c->GetData())
            continue;
        CflFeatureData* data = c->GetData();
        const int blendFace = data->GetBlendFaces().FirstOrZero();
        const QVCoEdge e = GetCoEdgeBetweenFaces(QVFace(floor), QVFace(blendFace), nullptr);
        const int convexity = e.IsNull() ? 8 : e.GetConvexity();
        if (c->GetGeom()->GetAngleType() == 2) {
            if (convexity == 2) {
                floorSide.RemoveAll();
                wallSide.RemoveAll();
                return;
            }
            if (convexity == 0)
                ++convexCount;
            continue;
        }
        const AQVList<int>& side1 = data->GetSide1Edges();
        const AQVList<int>& side2 = data->GetSide2Edges();
        if (side1.GetCount() != 1 || side2.GetCount() != 1)
            continue;
        const int e1 = QVCoEdge(side1[0]).GetEdge().GetTag();
        const int e2 = QVCoEdge(side2[0]).GetEdge().GetTag();
        if (outline.find(e1)) {
            outline.remove(e1);
            floorSide.AddAll(side1);
            wallSide.AddAll(side2);
        } else {
            outline.remove(e2);
            floorSide.AddAll(side2);
            wallSide.AddAll(side1);
        }
    }
    allConvex = convexCount == n ? 1 : 0;
}

int CMfgMcPocketMapper::AllCoEdgesStraight(const AQVList<int>& coedges) {
    if (coedges.GetCount() == 0)
        return 0;
    for (int i = 0; i < coedges.GetCount(); ++i)
        if (GetEdgeCurveKind(QVCoEdge(coedges[i]).GetEdge()) != 0)
            return 0;
    return 1;
}

int CMfgMcPocketMapper::BuildCornerEdges(const AQVList<int>& wallSide, const AQVList<int>& floorSide,
                                         int floorFace, QVTagList& outline, AQVList<int>& cornerLines) {
    const int n = wallSide.GetCount();
    if (n == 0 || floorSide.GetCount() != n)
        return 0;
    const QVFace floor(floorFace);
    const QVPosition p = GetFaceInnerPoint(floor);
    const QVUnitVector normal = floor.GetPlaneNormal();
    for (int i = 0; i < n; ++i) {
        QVPosition w0, w1;
        EdgeEnds(QVCoEdge(wallSide[i]).GetEdge().GetTag(), w0, w1);
        const QVPosition projected[2] = {w0.project_on_plane(p, normal), w1.project_on_plane(p, normal)};
        int ok = 0;
        const int line = MakeLineEdge(projected[0], projected[1], ok);
        if (ok) {
            outline.push(line);
            cornerLines.Add(line);
        }
        QVPosition f0, f1;
        EdgeEnds(QVCoEdge(floorSide[i]).GetEdge().GetTag(), f0, f1);
        const QVPosition spring[2] = {f0, f1};
        ConnectSpringEnds(projected, spring, outline);
    }
    return outline.GetCount() > 0 ? 1 : 0;
}

void CMfgMcPocketMapper::ConnectSpringEnds(const QVPosition projected[2], const QVPosition spring[2],
                                           QVTagList& outline) {
    const double d0 = (spring[0] - projected[0]).len();
    const double d1 = (spring[0] - projected[1]).len();
    const int first = d1 > d0 ? 0 : 1;
    int ok = 0;
    const int a = MakeLineEdge(spring[0], projected[first], ok);
    if (ok)
        outline.push(a);
    const int b = MakeLineEdge(spring[1], projected[1 - first], ok);
    if (ok)
        outline.push(b);
}

int CMfgMcPocketMapper::MakeLineEdge(const QVPosition& start, const QVPosition& end, int& ok) {
    ok = 0;
    QVModelOps ops;
    QVCurve curve = ops.CreateLine(start, end);
    if (curve.IsNull())
        return 0;
    QVInterval interval;
    QVBody wire;
    const int made = GetCurveInterval(curve, interval, &start, &end) && MakeCurveWireBody(curve, interval, wire);
    // The wire holds its own copy of the line; the line itself belongs to no body.
    DeleteCurveEntity(curve);
    if (!made)
        return 0;
    QVTagList edges;
    wire.GetAllEdges(edges);
    if (edges.GetCount() == 0) {
        wire.DeleteBody();
        return 0;
    }
    ok = 1;
    return edges[0];
}

void CMfgMcPocketMapper::RemoveCoincidentEdgePairs(QVTagList& edges) {
    AQVList<int> coincident;
    for (int i = 0; i < edges.GetCount(); ++i)
        for (int j = 0; j < i; ++j)
            if (SameEnds(edges[i], edges[j])) {
                coincident.Add(edges[i]);
                coincident.Add(edges[j]);
            }
    for (int i = 0; i < coincident.GetCount(); ++i)
        edges.remove(coincident[i]);
}

int CMfgMcPocketMapper::FindEdgeWithSameEnds(const AQVList<int>& edges, int edge, int& index) {
    for (int i = 0; i < edges.GetCount(); ++i)
        if (SameEnds(edges[i], edge)) {
            index = i;
            return 1;
        }
    return 0;
}

int CMfgMcPocketMapper::MapFloorSheetEdgesToFaces(CMfgMcPocketInfo* record, const AQVList<int>& wallSide,
                                                  const AQVList<int>& cornerLines) {
    if (!record || record->m_cefFaces.GetCount() != 1 || record->m_bottomBody == 0)
        return 0;
    const int floor = record->m_cefFaces[0];
    const QVFace sheetFace = QVBody(record->m_bottomBody).GetFirstFace();
    const AQVList<int> sheetEdges = FaceEdges(sheetFace.GetTag());
    const AQVList<int> floorEdges = FaceEdges(floor);
    AQVOrderedMap<int, int> map;
    for (int i = 0; i < sheetEdges.GetCount(); ++i) {
        const int e = sheetEdges[i];
        int index = -1;
        if (FindEdgeWithSameEnds(floorEdges, e, index)) {
            QVFace a, b;
            GetEdgeFaces(QVEdge(floorEdges[index]), a, b);
            AQVList<int> faces;
            if (!a.IsNull())
                faces.AddUnique(a.GetTag());
            if (!b.IsNull())
                faces.AddUnique(b.GetTag());
            if (faces.GetCount() == 2) {
                faces.Remove(floor);
                map.SetAt(e, faces[0]);
                continue;
            }
        }
        if (FindEdgeWithSameEnds(cornerLines, e, index) && index < wallSide.GetCount())
            map.SetAt(e, QVCoEdge(wallSide[index]).GetFace().GetTag());
    }
    record->m_bottomEdgeFaceMap = map;
    return 1;
}

int CMfgMcPocketMapper::BuildTopSheetByTranslation(CMfgMcPocketInfo* record) {
    if (!record || record->m_draftType == 0 || !(std::abs(record->m_draftAngle) < QV_RESABS))
        return 0;
    if (record->m_cefFaces.GetCount() != 1 || record->m_bottomBody == 0)
        return 0;
    const QVVector d(record->m_axis[0], record->m_axis[1], record->m_axis[2]);
    const QVPosition q = record->m_topCentroid.project(record->m_bottomCentroid, d);
    const QVVector t = q - record->m_bottomCentroid;
    QVBody copy = QVBody(record->m_bottomBody).Copy();
    if (copy.IsNull())
        return 0;
    if (copy.Transform(GetTranslateTransf(t)).GetStatus() != MIL_OK) {
        copy.DeleteBody();
        return 0;
    }
    record->m_topBody = copy.GetTag();
    return MapTopSheetEdgesToFaces(record);
}

int CMfgMcPocketMapper::MapTopSheetEdgesToFaces(CMfgMcPocketInfo* record) {
    if (!record || record->m_topBody == 0 || record->m_bottomBody == 0)
        return 0;
    const AQVOrderedMap<int, int> bottomMap = record->m_bottomEdgeFaceMap;
    const QVUnitVector normal = QVBody(record->m_bottomBody).GetFirstFace().GetPlaneNormal();
    QVTagList topEdges, bottomEdges;
    QVBody(record->m_topBody).GetAllEdges(topEdges);
    QVBody(record->m_bottomBody).GetAllEdges(bottomEdges);
    AQVOrderedMap<int, int> map;
    for (int i = 0; i < topEdges.GetCount(); ++i) {
        const QVPosition ma = QVEdge(topEdges[i]).GetMidPos();
        for (int j = 0; j < bottomEdges.GetCount(); ++j) {
            const QVPosition mb = QVEdge(bottomEdges[j]).GetMidPos();
            if (!((mb - ma).len() < QV_RESABS || parallel(mb - ma, normal) != 0))
                continue;
            int face = 0;
            if (bottomMap.Lookup(bottomEdges[j], face))
                map.SetAt(topEdges[i], face);
            break;
        }
    }
    record->m_topEdgeFaceMap = map;
    return 1;
}

int CMfgMcPocketMapper::MakeProfileShapes(CMfgMcPocketInfo* record) {
    if (!record)
        return 0;
    CMfgMillingFeatureParameterizer parameterizer;
    record->m_topShape = nullptr;
    record->m_bottomShape = nullptr;
    if (record->m_topBody != 0)
        parameterizer.CreateMfgShapeFromFace(QVBody(record->m_topBody).GetFirstFace(), record->m_topShape);
    if (record->m_bottomBody != 0)
        parameterizer.CreateMfgShapeFromFace(QVBody(record->m_bottomBody).GetFirstFace(),
                                             record->m_bottomShape);
    return 1;
}
