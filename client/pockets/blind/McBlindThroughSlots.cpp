// Through slot floors: a floor open at its ends (a convex or blended outer edge) with wall edges
// along its sides and no raised inner loop, and the axis along which the slot runs.
#include <cfloat>
#include <cmath>
#include <vector>

#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketRecognitionContext.h"

int McBlindPocketRecognizer::IsSlotFloorCandidate(const QVFace& face) {
    if (face.IsNull())
        return 0;
    QVTagList outer, inner;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, &inner);
    if (outer.num_entry() == 0)
        return 0;
    McPocketRecognitionContext& context = GetContext();
    int open = 0, walled = 0;
    for (int i = 0; i < outer.num_entry(); ++i) {
        const QVCoEdge coedge(outer[i]);
        QVCoEdge out;
        CflFeature* blend = nullptr;
        int count = 0;
        if (!open && context.ResolveBlendedEdge(coedge, out, blend, count, 1))
            open = 1;
        int shape = 0;
        if (!walled && ResolveBlendedEdgeWithWidth(context, coedge, out, shape, blend, 1, 1))
            walled = 1;
    }
    if (!open || !walled)
        return 0;
    for (int i = 0; i < inner.num_entry(); ++i) {
        const int code = McPocketRunCache::GetCoEdgeConvexity(QVCoEdge(inner[i]));
        if (code != 0 && code != 2 && code != 5)
            return 0;
    }
    return 1;
}

QVUnitVector ComputeSlotAxis(const AQVList<int>& slotFaces) {
    QVVector sum(0, 0, 0);
    QVUnitVector reference;
    int haveReference = 0;
    for (int f = 0; f < slotFaces.GetCount(); ++f) {
        QVTagList outer;
        McPocketRunCache::GetFaceLoopEdges(QVFace(slotFaces[f]), &outer, nullptr);
        for (int i = 0; i < outer.num_entry(); ++i) {
            const QVCoEdge coedge(outer[i]);
            if (!slotFaces.Find(coedge.GetAdjacentFace().GetTag()))
                continue;
            QVUnitVector t = coedge.GetMidTangent();
            if (!haveReference) {
                reference = t;
                haveReference = 1;
            } else if (t % reference < -1e-8) {
                t = QVUnitVector(-1.0 * QVVector(t));
            }
            sum = sum + QVVector(t);
        }
    }
    const QVUnitVector axis = normalise(sum);
    return QVUnitVector(-1.0 * QVVector(axis));
}


namespace {

QVFace SlotBlendFace(CflFeature* blend) {
    if (blend == nullptr || blend->GetData() == nullptr || blend->GetData()->GetBlendFaces().GetCount() == 0)
        return QVFace();
    return QVFace(blend->GetData()->GetBlendFaces()[0]);
}

void AddFace(AQVList<int>& faces, const QVFace& face) {
    if (!face.IsNull())
        faces.AddUnique(face.GetTag());
}

// Sample positions of the coedges (their ends and 19 inner points each).
std::vector<QVPosition> SampleCoEdges(const QVTagList& coedges) {
    std::vector<QVPosition> points;
    QVPosition samples[100];
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const int n = SampleCoEdgePoints(QVCoEdge(coedges[i]), samples);
        points.insert(points.end(), samples, samples + n);
    }
    return points;
}

} // namespace

int GetHeightAlongDirection(const QVTagList& base, const QVTagList& other, const QVUnitVector& direction,
                            double& height) {
    height = DBL_MIN;
    const std::vector<QVPosition> a = SampleCoEdges(base);
    const std::vector<QVPosition> b = SampleCoEdges(other);
    if (a.size() < 2 || b.size() < 2)
        return 0;
    for (const QVPosition& p : b) {
        const double d = std::fabs((p - a[0]) % direction);
        if (d > height)
            height = d;
    }
    return 1;
}

int McBlindPocketRecognizer::GetSideHeight(const QVFace& floor, const AQVList<int>& sides, double& height) {
    height = 0.0;
    QVTagList floorLoop;
    McPocketRunCache::GetFaceLoopEdges(floor, &floorLoop, nullptr);
    const QVUnitVector normal = floor.GetPlaneNormal();
    int result = 0;
    for (int i = 0; i < sides.GetCount(); ++i) {
        QVTagList sideLoop;
        McPocketRunCache::GetFaceLoopEdges(QVFace(sides[i]), &sideLoop, nullptr);
        double h = 0.0;
        const int got = GetHeightAlongDirection(floorLoop, sideLoop, normal, h);
        if (i == 0) {
            if (!got)
                return 0;
            height = h;
            result = 1;
        } else if (got && h < height) {
            height = h;
        }
    }
    return result;
}

int McBlindPocketRecognizer::WalkSideAcrossBlend(const QVFace& floor, CflFeature* blend, AQVList<int>& slotFaces,
                                                 AQVList<int>& topFaces, AQVList<int>& sideFaces) {
    const QVFace blendFace = SlotBlendFace(blend);
    if (blendFace.IsNull())
        return 0;
    McPocketRecognitionContext& context = GetContext();
    AddFace(slotFaces, floor);
    AddFace(slotFaces, blendFace);
    QVTagList all;
    GetAdjacentFacesByLoop(blendFace, all, nullptr, nullptr);
    int result = 0;
    for (int i = 0; i < all.num_entry(); ++i) {
        const QVFace f(all[i]);
        if (f.GetTag() == floor.GetTag() || !AreFacesOpposed(f, floor))
            continue;
        sideFaces.AddUnique(f.GetTag());
        const QVCoEdge border = McPocketRunCache::GetCoEdgeBetweenFaces(f, blendFace);
        QVCoEdge out;
        CflFeature* crossed = nullptr;
        int count = 0;
        if (border.IsNull() || context.ResolveBlendedEdge(border, out, crossed, count, 1))
            continue;
        AddFace(slotFaces, f);
        QVCoEdge opposite;
        context.FindOppositeCoEdgeOnFace(border, opposite);
        if (!opposite.IsNull() && context.ResolveBlendedEdge(opposite, out, crossed, count, 1)) {
            AddFace(slotFaces, SlotBlendFace(crossed));
            AddFace(topFaces, out.GetFace());
            result = 1;
        }
    }
    return result;
}

int McBlindPocketRecognizer::WalkSideAcrossEdges(const QVFace& floor, const QVCoEdge& coedge, AQVList<int>& slotFaces,
                                                 AQVList<int>& topFaces, AQVList<int>& sideFaces) {
    QVCoEdge current = coedge;
    int result = 0;
    for (int pass = 0; pass < 2; ++pass) {
        McPocketRecognitionContext context;
        AddFace(slotFaces, floor);
        QVCoEdge resolved;
        int shape = 0;
        CflFeature* blend = nullptr;
        if (!ResolveBlendedEdgeWithWidth(context, current, resolved, shape, blend, 0, 1) || resolved.IsNull())
            return result;
        AddFace(slotFaces, resolved.GetFace());
        AddFace(slotFaces, SlotBlendFace(blend));
        QVCoEdge opposite;
        context.FindOppositeCoEdgeOnFace(resolved, opposite);
        if (opposite.IsNull())
            return result;
        const int code = McPocketRunCache::GetCoEdgeConvexity(opposite);
        if (pass == 0 && (code == 1 || code == 3)) {
            current = opposite;
            continue;
        }
        if (pass == 0 && (code == 0 || code == 2))
            return 0;
        if (pass == 0)
            continue; // any other edge: the second pass repeats from the same coedge
        QVCoEdge out;
        CflFeature* crossed = nullptr;
        int count = 0;
        if (!context.ResolveBlendedEdge(opposite, out, crossed, count, 1))
            return result;
        AddFace(topFaces, out.GetFace());
        AddFace(slotFaces, SlotBlendFace(crossed));
        if (AddIfOpposed(floor, opposite.GetFace(), sideFaces))
            result = 1;
    }
    return result;
}

int McBlindPocketRecognizer::FindSlotSides(const QVFace& floor, const QVTagList& coedges, AQVList<int>& slotFaces,
                                           AQVList<int>& topFaces) {
    if (coedges.num_entry() != 2 || floor.IsNull())
        return 0;
    McPocketRecognitionContext context;
    double heights[2] = {0.0, 0.0};
    AQVList<int> allSides;
    for (int i = 0; i < 2; ++i) {
        const QVCoEdge coedge(coedges[i]);
        QVCoEdge resolved;
        int shape = 0;
        CflFeature* blend = nullptr;
        if (!ResolveBlendedEdgeWithWidth(context, coedge, resolved, shape, blend, 0, 1))
            continue;
        AQVList<int> sides;
        const int walked = blend && shape == 1 ? WalkSideAcrossBlend(floor, blend, slotFaces, topFaces, sides)
                                               : WalkSideAcrossEdges(floor, coedge, slotFaces, topFaces, sides);
        if (!walked || sides.GetCount() == 0)
            break;
        GetSideHeight(floor, sides, heights[i]);
        allSides.AddAllUnique(sides);
    }
    return AreTopFacesPlain(topFaces) && std::fabs(heights[0] - heights[1]) < QV_RESABS &&
                   HaveEqualBlendOffsetsOnUniformFaces(allSides)
               ? 1
               : 0;
}

int FindSlotStartPos(const QVFace& floor, const AQVList<int>& frontFaces, QVPosition& position) {
    if (floor.IsNull())
        return 0;
    for (int f = 0; f < frontFaces.GetCount(); ++f) {
        const QVFace end(frontFaces[f]);
        McPocketRecognitionContext context;
        QVTagList outer;
        McPocketRunCache::GetFaceLoopEdges(end, &outer, nullptr);
        for (int i = 0; i < outer.num_entry(); ++i) {
            const QVCoEdge r(outer[i]);
            QVCoEdge out;
            CflFeature* blend = nullptr;
            int count = 0;
            if (!context.ResolveBlendedEdge(r, out, blend, count, 1))
                continue;
            if (blend) {
                if (blend->GetData() && out.GetFace().GetTag() == floor.GetTag()) {
                    position = r.GetMidPos();
                    return 1;
                }
                continue;
            }
            const QVCoEdge border = McPocketRunCache::GetCoEdgeBetweenFaces(floor, end);
            if (!border.IsNull()) {
                position = border.GetMidPos();
                return 1;
            }
        }
    }
    return 0;
}

AQVList<CflFeature*> CollectEndBlendsOf(const AQVList<int>& endFaces, const AQVList<int>& slotFaces) {
    AQVList<CflFeature*> blends;
    AQVList<int> remaining(slotFaces), blendFaces;
    for (int f = 0; f < endFaces.GetCount(); ++f) {
        QVTagList outer;
        McPocketRunCache::GetFaceLoopEdges(QVFace(endFaces[f]), &outer, nullptr);
        for (int i = 0; i < outer.num_entry(); ++i) {
            McPocketRecognitionContext context;
            QVCoEdge out;
            CflFeature* blend = nullptr;
            int count = 0;
            if (!context.ResolveBlendedEdge(QVCoEdge(outer[i]), out, blend, count, 1) || blend == nullptr)
                continue;
            const int d = out.GetFace().GetTag();
            if (!slotFaces.Find(d))
                continue;
            remaining.Remove(d);
            if (blend->GetData() && blend->GetData()->GetBlendFaces().GetCount() > 0)
                blendFaces.AddUnique(blend->GetData()->GetBlendFaces()[0]);
            blends.AddUnique(blend);
        }
    }
    // The vertex blends at the corners where a curved slot face meets the end blends.
    if (remaining.GetCount() == 0 || blendFaces.GetCount() == 0)
        return blends;
    for (int i = 0; i < remaining.GetCount(); ++i) {
        const QVFace face(remaining[i]);
        if (GetFaceSurfaceKind(face) != 1)
            continue;
        McPocketRecognitionContext context;
        CflFeature* own = nullptr;
        if (!context.GetFaceCflFeature(face.GetTag(), own) || own == nullptr || own->GetData() == nullptr)
            continue;
        const AQVList<int>& corners = own->GetData()->GetFourthIdListFaces();
        for (int k = 0; k < corners.GetCount(); ++k) {
            CflFeature* vertex = nullptr;
            if (!context.GetFaceCflFeature(corners[k], vertex) || vertex == nullptr || vertex->GetTopologicalType() != 2)
                continue;
            for (int b = 0; b < blendFaces.GetCount(); ++b)
                if (!McPocketRunCache::GetCoEdgeBetweenFaces(QVFace(blendFaces[b]), QVFace(corners[k]))
                         .IsNull()) {
                    blends.AddUnique(vertex);
                    break;
                }
        }
    }
    return blends;
}
