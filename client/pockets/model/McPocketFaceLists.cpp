#include "pockets/model/McPocketFaceLists.h"

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/GeomUtil.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "pockets/model/McPocketRunCache.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace {

int CoEdgeCode(const QVCoEdge& c) {
    return c.IsNull() ? 8 : McPocketRunCache::GetCoEdgeConvexity(c);
}

int IsConcaveSide(int code) {
    return code == 1 || code == 3;
}

int IsConvexSide(int code) {
    return code == 0 || code == 2;
}

QVTagList OuterCoEdges(const QVFace& face) {
    QVTagList outer;
    if (!face.IsNull())
        McPocketRunCache::GetFaceLoopEdges(face, &outer, nullptr);
    return outer;
}

// The blend feature held by the face's pocket blend attribute; attributed tells whether the face
// carries the attribute at all.
CflFeature* HeldBlend(int face, int* attributed = nullptr) {
    McPocketCflFaceAttribute* mark = face ? GetMcPocketCflFaceAttribute(face) : nullptr;
    if (attributed)
        *attributed = mark ? 1 : 0;
    return mark ? mark->GetFeature() : nullptr;
}

QVUnitVector PlanarNormal(const QVFace& face) {
    if (face.IsNull() || GetFaceSurfaceKind(face) != 0)
        return QVUnitVector();
    return face.GetPlaneNormal();
}

int SharesId(const AQVList<int>& a, const AQVList<int>& b) {
    for (int i = 0; i < a.GetCount(); ++i)
        if (b.Find(a[i]))
            return 1;
    return 0;
}

void AppendPosition(const QVPosition& p, std::vector<double>& coords) {
    for (int k = 0; k < 3; ++k)
        coords.push_back(p[k]);
}

QVPosition SegmentPosition(const QVProfileSegment* segment, int which) {
    double p[3] = {0.0, 0.0, 0.0};
    if (which == 0)
        segment->GetStartPos(p);
    else if (which == 1)
        segment->GetIntermediatePos(p);
    else
        segment->GetEndPos(p);
    return QVPosition(p[0], p[1], p[2]);
}

// Closes an open outline with a line from its end e to its start s (a copy of the line is kept),
// and gives 0 when the turns at e and s, seen from the middles of the last and first curves, go
// opposite ways.
int CloseOutline(const QVPosition& lastMiddle, const QVPosition& e, const QVPosition& s,
                 const QVPosition& firstMiddle, std::vector<int>& tags, std::vector<double>& coords) {
    AppendPosition(e, coords);
    QVCurve line = TheModelOps().CreateLine(e, s);
    const QVCurve copy = line.IsNull() ? QVCurve() : line.Copy();
    tags.push_back(copy.GetTag());
    if (!line.IsNull())
        DeleteCurveEntity(line);
    const QVVector w0 = (e - lastMiddle) * (s - e);
    const QVVector w1 = (s - e) * (firstMiddle - s);
    return w0 % w1 < -QV_ANGULAR_RESOLUTION ? 0 : 1;
}

} // namespace

// --- Profile curve arrays ---------------------------------------------------------------------

int GetProfileCurvesFromCoEdges(const AQVList<int>& coedges, std::vector<int>& tags, std::vector<double>& coords,
                                int& count) {
    tags.clear();
    coords.clear();
    count = 0;
    const int n = coedges.GetCount();
    if (n == 0)
        return 0;
    const QVCoEdge first(coedges[0]);
    const QVCoEdge last(coedges[n - 1]);
    const QVPosition s = GetCoEdgeStartPos(first);
    const QVPosition e = GetCoEdgeEndPos(last);
    const bool closed = e == s;
    const GeomUtil util;
    for (int i = 0; i < n; ++i) {
        const QVCoEdge c(coedges[i]);
        QVCurve curve;
        util.GetCoEdgeOrientedCurve(c, curve);
        tags.push_back(curve.GetTag());
        AppendPosition(GetCoEdgeStartPos(c), coords);
    }
    count = closed ? n : n + 1;
    if (closed)
        return 1;
    return CloseOutline(last.GetMidPos(), e, s, first.GetMidPos(), tags, coords);
}

int GetProfileCurvesFromSegments(const AQVOrderedMap<int, void*>& segments, std::vector<int>& tags,
                                 std::vector<double>& coords, int& count) {
    tags.clear();
    coords.clear();
    count = 0;
    std::vector<int> keys;
    std::vector<const QVProfileSegment*> parts;
    auto pos = segments.GetStartPosition();
    while (pos) {
        int coedge = 0;
        void* value = nullptr;
        segments.GetNextAssoc(pos, coedge, value);
        if (!value)
            continue;
        keys.push_back(coedge);
        parts.push_back(static_cast<const QVProfileSegment*>(value));
    }
    const int n = static_cast<int>(parts.size());
    if (n == 0)
        return 0;
    const QVPosition s = SegmentPosition(parts.front(), 0);
    const QVPosition firstMiddle = SegmentPosition(parts.front(), 1);
    const QVPosition e = SegmentPosition(parts.back(), 2);
    const QVPosition lastMiddle = SegmentPosition(parts.back(), 1);
    const bool closed = e == s;
    for (const QVProfileSegment* part : parts) {
        const QVCurve copy = QVCurve(part->GetCurve()).Copy();
        tags.push_back(copy.GetTag());
        AppendPosition(SegmentPosition(part, 0), coords);
    }
    count = closed ? n : n + 1;
    if (closed)
        return 1;
    const int consistent = CloseOutline(lastMiddle, e, s, firstMiddle, tags, coords);
    // An outline that starts or ends on a blend face may turn either way where it is closed.
    McPocketRecognitionContext context;
    const int blended = context.IsAttributedBlendFace(QVCoEdge(keys.front()).GetFace()) ||
                        context.IsAttributedBlendFace(QVCoEdge(keys.back()).GetFace());
    free_pocket_recognition_context(&context);
    return blended ? 1 : consistent;
}

// --- Blends across a boundary -----------------------------------------------------------------

void CollectBlendSideFaces(const AQVList<int>& coedges, const AQVList<int>& known, AQVList<int>& out) {
    if (coedges.GetCount() == 0 || known.GetCount() == 0)
        return;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVFace across = QVCoEdge(coedges[i]).GetAdjacentFace();
        if (across.IsNull())
            continue;
        int attributed = 0;
        CflFeature* blend = HeldBlend(across.GetTag(), &attributed);
        if (!attributed)
            continue;
        CflFeatureData* data = blend ? blend->GetData() : nullptr;
        if (!blend) {
            out.AddUnique(across.GetTag());
            continue;
        }
        if (!data)
            continue;
        for (const AQVList<int>* side : {&data->GetSide1Faces(), &data->GetSide2Faces()})
            for (int k = 0; k < side->GetCount(); ++k)
                if (!known.Find((*side)[k]))
                    out.AddUnique((*side)[k]);
    }
}

void CollectConvexBlendFeatures(const AQVList<CflFeature*>& candidates, const AQVList<int>& coedges,
                                AQVList<CflFeature*>& features, AQVList<int>& faces) {
    if (candidates.GetCount() == 0 || coedges.GetCount() == 0)
        return;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge c(coedges[i]);
        const QVFace across = c.GetAdjacentFace();
        const QVCoEdge partner = GetPartnerCoEdge(c);
        for (int k = 0; k < candidates.GetCount(); ++k) {
            CflFeature* f = candidates[k];
            CflFeatureData* data = f ? f->GetData() : nullptr;
            if (!data || data->GetBlendFaces().FirstOrZero() != across.GetTag())
                continue;
            AQVList<int> springs;
            springs.AddAllUnique(data->GetSide1Edges());
            springs.AddAllUnique(data->GetSide2Edges());
            if (partner.IsNull() || !springs.Find(partner.GetTag()))
                continue;
            const int code = CoEdgeCode(c);
            if ((code == 0 && f->GetType() == 2) || (code == 2 && f->GetType() == 1)) {
                features.AddUnique(f);
                faces.AddUnique(across.GetTag());
            }
        }
    }
}

// --- Direction and side tests -----------------------------------------------------------------

int ReverseDirectionAtConcaveWall(const AQVList<int>& coedges, QVUnitVector& direction,
                                  McPocketRecognitionContext context) {
    int reversed = 0;
    QVTagList across;
    for (int i = 0; i < coedges.GetCount(); ++i)
        across.PushUnique(QVCoEdge(coedges[i]).GetAdjacentFace().GetTag());
    if (across.num_entry() == 1 && across[0] != 0) {
        const QVTagList outer = OuterCoEdges(QVFace(across[0]));
        QVCoEdge concave;
        for (int i = 0; i < outer.num_entry() && concave.IsNull(); ++i)
            if (IsConcaveSide(CoEdgeCode(QVCoEdge(outer[i]))))
                concave = QVCoEdge(outer[i]);
        if (!concave.IsNull()) {
            QVCoEdge q;
            context.FindOppositeCoEdgeAcrossBlends(GetPartnerCoEdge(concave), q, 1, 0, 1, 0);
            if (!q.IsNull() && IsConcaveSide(CoEdgeCode(q))) {
                const QVUnitVector n = PlanarNormal(q.GetAdjacentFace());
                if (n != QVNullVector && parallel(n, direction) == 1) {
                    direction = -direction;
                    reversed = 1;
                }
            }
        }
    }
    free_pocket_recognition_context(&context);
    return reversed;
}

int PairFaceListsByContact(const AQVList<int>& reference, const AQVList<int>& l, const AQVList<int>& m,
                           AQVList<int>& first, AQVList<int>& second) {
    if (reference.GetCount() == 0 || l.GetCount() == 0 || m.GetCount() == 0)
        return 0;
    if (SharesId(reference, l)) {
        first.AddAllUnique(l);
        second.AddAllUnique(m);
        return 1;
    }
    if (SharesId(reference, m)) {
        first.AddAllUnique(m);
        second.AddAllUnique(l);
        return 1;
    }
    return 0;
}

// --- Floors and blends around face sets -------------------------------------------------------

int IsMixedConvexityBottomFace(const AQVList<int>& faces, const QVFace& face, QVUnitVector& normal) {
    if (faces.GetCount() == 0 || face.IsNull() || faces[0] != face.GetTag())
        return 0;
    normal = PlanarNormal(face);
    int concave = 0;
    int convex = 0;
    const QVTagList outer = OuterCoEdges(face);
    for (int i = 0; i < outer.num_entry(); ++i) {
        const int code = CoEdgeCode(QVCoEdge(outer[i]));
        concave = concave || IsConcaveSide(code);
        convex = convex || IsConvexSide(code);
    }
    if (!concave || !convex)
        return 0;
    QVTagList inner;
    GetFaceOuterInnerLoops(face, nullptr, &inner);
    for (int i = 0; i < inner.num_entry(); ++i) {
        QVTagList loop;
        QVLoop(inner[i]).GetCoEdges(loop);
        if (loop.num_entry() > 0 && CoEdgeCode(QVCoEdge(loop[0])) == 1)
            return 0;
    }
    return 1;
}

void AddPocketIfNeighbourBottomParallel(const AQVList<int>& faces, QVMcPocketFeature* pocket,
                                        const AQVList<QVMcPocketFeature*>& pockets, const QVVector& direction,
                                        AQVList<QVMcPocketFeature*>& result) {
    if (faces.GetCount() == 0 || pockets.GetCount() == 0 || !pocket)
        return;
    QVTagList coedges;
    for (int f = 0; f < faces.GetCount(); ++f)
        coedges.PushAll(OuterCoEdges(QVFace(faces[f])));
    for (int i = 0; i < coedges.num_entry(); ++i) {
        McPocketRecognitionContext context;
        QVCoEdge beyond;
        CflFeature* blend = nullptr;
        int count = 0;
        int added = 0;
        if (context.ResolveBlendedEdge(QVCoEdge(coedges[i]), beyond, blend, count, 1) && !beyond.IsNull()) {
            const QVFace r = beyond.GetFace();
            for (int g = 0; g < pockets.GetCount() && pocket->GetKind() == 1 && !added; ++g) {
                QVMcPocketFeature* other = pockets[g];
                if (!other || other == pocket)
                    continue;
                const AQVList<int> floors(other->GetFaceList4());
                AQVList<int> all(other->GetFaceList1());
                all.AddAllUnique(other->GetFaceList4());
                QVUnitVector n;
                if (floors.GetCount() > 0 && all.GetCount() > 1 && IsMixedConvexityBottomFace(floors, r, n) &&
                    parallel(n, direction) != 0) {
                    result.Add(pocket);
                    added = 1;
                }
            }
        }
        free_pocket_recognition_context(&context);
        if (added)
            return;
    }
}

int CollectPlanarFacesBeyondBlends(const AQVList<int>& faces, const AQVList<int>& excluded, AQVList<int>& found) {
    if (faces.GetCount() == 0 || excluded.GetCount() == 0)
        return 0;
    McPocketRecognitionContext context;
    for (int f = 0; f < faces.GetCount(); ++f) {
        const QVTagList outer = OuterCoEdges(QVFace(faces[f]));
        for (int i = 0; i < outer.num_entry(); ++i) {
            QVCoEdge reached;
            CflFeature* blend = nullptr;
            int count = 0;
            if (!context.ResolveBlendedConcaveEdge(QVCoEdge(outer[i]), reached, blend, count, 0, 1) ||
                reached.IsNull())
                continue;
            const QVFace face = reached.GetFace();
            if (!excluded.Find(face.GetTag()) && GetFaceSurfaceKind(face) == 0)
                found.AddUnique(face.GetTag());
        }
    }
    free_pocket_recognition_context(&context);
    return found.GetCount() > 1 ? 1 : 0;
}

void CollectCflFeaturesOfConcaveNeighbours(const AQVList<int>& faces, AQVList<CflFeature*>& cfls) {
    for (int f = 0; f < faces.GetCount(); ++f) {
        const QVTagList outer = OuterCoEdges(QVFace(faces[f]));
        for (int i = 0; i < outer.num_entry(); ++i) {
            const QVCoEdge c(outer[i]);
            if (!IsConcaveSide(McPocketRunCache::GetEdgeConvexity(c.GetEdge())))
                continue;
            const int across = c.GetAdjacentFace().GetTag();
            if (across == 0 || faces.Find(across))
                continue;
            if (CflFeature* blend = HeldBlend(across))
                cfls.AddUnique(blend);
        }
    }
}

void CollectCflFeaturesOfFaces(const AQVList<int>& faces, AQVList<CflFeature*>& cfls) {
    for (int f = 0; f < faces.GetCount(); ++f)
        if (CflFeature* blend = HeldBlend(faces[f]))
            cfls.AddUnique(blend);
}

int AllCoEdgesReachConvexBeyondBlends(const AQVList<int>& coedges) {
    if (coedges.GetCount() == 0)
        return 0;
    McPocketRecognitionContext context;
    int all = 1;
    for (int i = 0; i < coedges.GetCount() && all; ++i) {
        QVCoEdge o;
        context.FindOppositeCoEdgeAcrossBlends(QVCoEdge(coedges[i]), o, 0, 0, 0, 0);
        if (o.IsNull() || coedges.Find(o.GetTag()) || !IsConvexSide(CoEdgeCode(o)))
            all = 0;
    }
    free_pocket_recognition_context(&context);
    return all;
}

int AllFacesTouchCoEdgeList(const AQVList<int>& faces, const AQVList<int>& coedges) {
    if (faces.GetCount() == 0 || coedges.GetCount() == 0)
        return 0;
    for (int f = 0; f < faces.GetCount(); ++f) {
        const QVTagList outer = OuterCoEdges(QVFace(faces[f]));
        int touches = 0;
        for (int i = 0; i < outer.num_entry() && !touches; ++i)
            touches = coedges.Find(outer[i]) ? 1 : 0;
        if (!touches)
            return 0;
    }
    return 1;
}

// --- Runs of connected pockets ----------------------------------------------------------------

namespace {

AQVList<int> PocketFaceSet(const QVMcPocketFeature* pocket) {
    AQVList<int> faces;
    faces.AddAllUnique(pocket->GetFaceList1());
    faces.AddAllUnique(pocket->GetFaceList3());
    faces.AddAllUnique(pocket->GetFaceList2());
    return faces;
}

} // namespace

int AllFacesOnSameSurface(const AQVList<int>& a, const AQVList<int>& b) {
    if (a.GetCount() == 0 || b.GetCount() == 0)
        return 0;
    for (int i = 0; i < a.GetCount(); ++i)
        for (int k = 0; k < b.GetCount(); ++k)
            if (!AreFacesOnSameSurfaceEx(QVFace(a[i]), QVFace(b[k])))
                return 0;
    return 1;
}

void ChainConnectedPockets(AQVList<QVMcPocketFeature*>& candidates, AQVList<QVMcPocketFeature*>& chain) {
    if (candidates.GetCount() == 0)
        return;
    chain.Add(candidates[0]);
    for (int i = 0; i < chain.GetCount(); ++i)
        candidates.Remove(chain[i]);
    for (int c = 0; c < chain.GetCount(); ++c) {
        QVMcPocketFeature* current = chain[c];
        if (!current)
            continue;
        const AQVList<int> floors(current->GetFaceList4());
        const AQVList<int> faces = PocketFaceSet(current);
        QVMcPocketFeature* follower = nullptr;
        for (int k = 0; k < candidates.GetCount() && !follower; ++k) {
            QVMcPocketFeature* other = candidates[k];
            if (!other || other == current)
                continue;
            const AQVList<int> otherFaces = PocketFaceSet(other);
            if (SharesId(faces, otherFaces) && AllFacesOnSameSurface(floors, other->GetFaceList4()))
                follower = other;
        }
        if (!follower)
            return;
        chain.Add(follower);
        candidates.Remove(follower);
    }
}

void MergePocketRun(const AQVList<QVMcPocketFeature*>& run, QVMcPocketCluster* cluster, QVMcPocketFeature*& lead) {
    if (run.GetCount() == 0 || !cluster || !run[0])
        return;
    lead = run[0];
    lead->SetIslandMergeMark(1);
    AQVList<int> floors(lead->GetFaceList4());
    AQVList<int> walls(lead->GetFaceList1());
    AQVList<int> sides(lead->GetFaceList3());
    for (int i = 1; i < run.GetCount(); ++i) {
        QVMcPocketFeature* other = run[i];
        if (!other)
            continue;
        floors.AddAllUnique(other->GetFaceList4());
        walls.AddAllUnique(other->GetFaceList1());
        sides.AddAllUnique(other->GetFaceList3());
        cluster->GetPockets().Remove(other);
    }
    lead->SetFaceList4(floors);
    lead->SetFaceList1(walls);
    lead->SetFaceList3(sides);
    sides.AddAllUnique(walls);
    AQVList<int> ring;
    if (sides.GetCount() > 0)
        ring.Add(sides[0]);
    for (int i = 0; i < sides.GetCount(); ++i) {
        const int f = sides[i];
        for (int k = 0; k < ring.GetCount(); ++k) {
            if (ring[k] != f && GetSharedEdges(QVFace(ring[k]), QVFace(f)).num_entry() > 0) {
                ring.AddUnique(f);
                break;
            }
        }
    }
    lead->SetFaceList9(ring);
}
