// Through pockets from clues: whether an opening becomes a new pocket of kind 2, enlarges or trims a
// pocket found before, or is dropped; for a new pocket its record (walls, start and exit faces,
// corner edges, blends), its axis and ends, and the feature made from the record.
#include <cmath>
#include <vector>

#include "MIL/para/MDL/QVEdge.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/QVPocketParameterizer.h"
#include "parameterizers/QVUtilPocketFeature.h"
#include "pockets/PocketHoleCheck.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketFaceLists.h"
#include "pockets/model/McPocketRunCache.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/through/McThroughPocketRecognizer.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"

namespace {

AQVList<int> Without(const AQVList<int>& a, const AQVList<int>& b) {
    AQVList<int> out;
    for (int i = 0; i < a.GetCount(); ++i)
        if (!b.Find(a[i]))
            out.Add(a[i]);
    return out;
}

int IsConvexClass(int code) {
    return code == 0 || code == 2 || code == 5 ? 1 : 0;
}

// The longest of the edges; the first of equally long ones within QV_RESABS wins.
double LongestEdgeLength(const AQVList<int>& edges) {
    double best = 0.0;
    for (int i = 0; i < edges.GetCount(); ++i) {
        const double length = QVEdge(edges[i]).GetLength();
        if (length > best + QV_RESABS)
            best = length;
    }
    return best;
}

QVVector AsVector(const QVUnitVector& v) {
    return QVVector(v.x(), v.y(), v.z());
}

} // namespace

AQVList<QVMcPocketFeature*> McThroughPocketRecognizer::FindPocketsWithFace(int face,
                                                                          const AQVList<QVMcPocketFeature*>& pockets) {
    AQVList<QVMcPocketFeature*> out;
    for (int i = 0; i < pockets.GetCount(); ++i) {
        QVMcPocketFeature* pocket = pockets[i];
        if (pocket && (pocket->GetFaceList1().Find(face) || pocket->GetFaceList2().Find(face)))
            out.Add(pocket);
    }
    return out;
}

double McThroughPocketRecognizer::GetWallEdgeLength(const McThroughPocketClue* clue) {
    if (!clue)
        return 0.0;
    AQVList<int> edges;
    const AQVList<int>& walls = clue->m_faces;
    for (int i = 0; i < walls.GetCount(); ++i)
        for (int j = i + 1; j < walls.GetCount(); ++j) {
            const QVTagList shared = McPocketRunCache::GetSharedEdges(QVFace(walls[i]), QVFace(walls[j]));
            for (int k = 0; k < shared.num_entry(); ++k)
                edges.AddUnique(QVCoEdge(shared[k]).GetEdge().GetTag());
        }
    return LongestEdgeLength(edges);
}

int McThroughPocketRecognizer::ResolveOverlaps(McThroughPocketClue* clue, AQVList<QVMcPocketFeature*>& pockets) {
    const AQVList<int> walls = clue->m_faces;
    if (IsHoleFaceSet(m_settings, walls) == 1)
        return 0;
    AQVList<int> ends;
    if (!clue->m_face.IsNull())
        ends.Add(clue->m_face.GetTag());
    // The opening's own machining direction is compared only with a pocket that shares a wall face
    // and lies on the same surface as one of the opening's walls, which most openings have none of:
    // it is found when the first such pocket asks for it. The loop below changes pockets and their
    // face marks, never the part's geometry the direction is measured on.
    QVUnitVector axis;
    bool axisKnown = false;
    const auto ownAxis = [&]() -> const QVUnitVector& {
        if (!axisKnown) {
            AQVList<int> none;
            AQVList<int> wallsCopy = walls;
            QVUtilPocketFeature own(wallsCopy, none, none, ends, none, none, 2);
            QVPocketParameterizer parameterizer;
            if (!parameterizer.ComputeMachiningDirection(&own, axis))
                axis = QVUnitVector();
            axisKnown = true;
        }
        return axis;
    };

    for (int i = 0; i < walls.GetCount(); ++i) {
        const AQVList<QVMcPocketFeature*> found = FindPocketsWithFace(walls[i], pockets);
        for (int j = 0; j < found.GetCount(); ++j) {
            QVMcPocketFeature* pocket = found[j];
            AQVList<int> f = pocket->GetFaceList1();
            const AQVList<int> e = Without(walls, f);
            const AQVList<int> d = Without(f, walls);
            if (e.GetCount() == 0 || d.GetCount() == 0)
                return 0;
            // c: the pocket's own walls that continue on the surface of a wall of the opening;
            // pieces: the opening's walls on those surfaces, the continuation of the pocket's walls
            // beyond what cuts them (a passage crossing the pocket).
            AQVList<int> c;
            AQVList<int> pieces;
            for (int k = 0; k < d.GetCount(); ++k)
                for (int m = 0; m < e.GetCount(); ++m)
                    if (McPocketRunCache::AreFacesOnSameSurface(QVFace(d[k]), QVFace(e[m])) == 1) {
                        c.AddUnique(d[k]);
                        pieces.AddUnique(e[m]);
                    }
            if (c.GetCount() > 0) {
                const QVUnitVector b(pocket->GetAxis());
                const double dot = ownAxis() % b;
                if (std::fabs(dot - 1.0) > 1e-8 && std::fabs(dot + 1.0) > 1e-8)
                    continue;
                AQVList<int> both = pocket->GetThroughFaces();
                both.AddAll(clue->m_loopEntities);
                double span = 0.0;
                QVPosition low;
                QVPosition high;
                if (!m_context.GetExtremePointsAlongDirection(both, b, span, low, high))
                    continue;
                if (span > 10.0 * GetWallEdgeLength(clue) + QV_RESABS)
                    continue;
                int probe = 0;
                const QVPosition moved(low.x() + b.x() * span, low.y() + b.y() * span, low.z() + b.z() * span);
                if (m_context.IsPositionOnCoEdgeEdges(low, pocket->GetThroughFaces()))
                    probe = m_context.IsPositionOnCoEdgeEdges(moved, clue->m_loopEntities);
                else if (m_context.IsPositionOnCoEdgeEdges(low, clue->m_loopEntities))
                    probe = m_context.IsPositionOnCoEdgeEdges(moved, pocket->GetThroughFaces());
                if (probe) {
                    // The opening is the same pocket seen from its other end: the pocket takes the
                    // pieces of its walls that lie beyond the cut, and the opening is dropped.
                    f.AddAllUnique(pieces);
                    pocket->SetFaceList1(f);
                    AttachPocketFeatureFaceAttribs(pocket);
                    return 0;
                }
            } else {
                if (pocket->GetSharedWithThrough() == 1)
                    f.AddAll(pocket->GetFaceList2());
                const AQVList<int> g = Without(f, d);
                if (g.GetCount() > 0) {
                    pocket->SetSharedWithThrough(1);
                    pocket->SetFaceList1(d);
                    pocket->SetFaceList2(g);
                    AttachPocketFeatureFaceAttribs(pocket);
                    clue->m_extraFaces = g;
                    clue->m_state = 1;
                }
            }
        }
    }
    return 1;
}

int McThroughPocketRecognizer::CollectCornerEdges(McThroughPocketClue* clue, McPocketRecord& record) {
    const AQVList<int>& walls = record.WallFaces;
    const int n = walls.GetCount();
    AQVList<int> corners;
    int failed = n == 0 ? 1 : 0;
    for (int i = 0; i < n && !failed; ++i) {
        const QVFace q(walls[i]);
        const QVFace r(walls[(i + 1) % n]);
        const QVCoEdge coedge = McPocketRunCache::GetCoEdgeBetweenFaces(q, r);
        if (coedge.IsNull()) {
            failed = 1;
            break;
        }
        int edge = coedge.GetEdge().GetTag();
        if (n == 2 && corners.Find(edge)) {
            McPocketRecognitionContext context;
            QVCoEdge b;
            context.FindOppositeCoEdgeAcrossBlends(coedge, b, 0, 0, 0, 0);
            if (b.IsNull()) {
                failed = 1;
                break;
            }
            const int x = coedge.GetFace().GetTag();
            const int y = b.GetAdjacentFace().GetTag();
            if ((x == q.GetTag() && y == r.GetTag()) || (x == r.GetTag() && y == q.GetTag()))
                edge = b.GetEdge().GetTag();
        }
        corners.AddUnique(edge);
    }
    if (!failed || IsSingleWallLoop(clue) == 1) {
        record.CornerEdges = corners;
        return 1;
    }
    return 0;
}

int McThroughPocketRecognizer::IsSingleWallLoop(McThroughPocketClue* clue) {
    if (!clue || clue->m_faces.GetCount() != 1 || clue->m_loop.IsNull())
        return 0;
    QVTagList coedges;
    clue->m_loop.GetCoEdges(coedges);
    AQVList<int> own;
    AQVList<int> beyond;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        CflFeature* x = nullptr;
        int n = 0;
        const QVCoEdge c(coedges[i]);
        const QVCoEdge across = m_context.GetCoEdgeAcrossBlend(c, x, n);
        if (across.IsNull())
            continue;
        own.AddUnique(c.GetFace().GetTag());
        beyond.AddUnique(across.GetFace().GetTag());
    }
    return own.GetCount() == 1 && beyond.GetCount() == 1 ? 1 : 0;
}

namespace {

AQVList<int> ListOf(const std::vector<int>& tags) {
    AQVList<int> list;
    for (const int t : tags)
        list.Append(t);
    return list;
}

} // namespace

int McThroughPocketRecognizer::HasThroughBoundary(McThroughPocketClue* clue, McPocketRecord& record) {
    const AQVList<int>& walls = record.WallFaces;
    if (walls.GetCount() == 0)
        return 0;
    const std::vector<std::vector<int>> boundaries = McPocketRunCache::GetRegionBoundaryCoEdges(walls);
    if (boundaries.size() < 2)
        return 0;
    // A boundary that runs past an end face and is all circles is not a through boundary. The kind
    // of a coedge's curve is found by fitting samples of it, so it is asked only of a boundary that
    // reaches an end face, and only until one coedge is not a circle.
    for (const std::vector<int>& coedges : boundaries) {
        int exitAcross = 0;
        for (std::size_t i = 0; i < coedges.size() && !exitAcross; ++i)
            if (clue->m_endFaces.Find(QVCoEdge(coedges[i]).GetAdjacentFace().GetTag()))
                exitAcross = 1;
        if (!exitAcross)
            continue;
        int allCircles = coedges.empty() ? 0 : 1;
        for (std::size_t i = 0; i < coedges.size() && allCircles; ++i)
            if (QVCoEdge(coedges[i]).GetSimpleCurveKind(nullptr, nullptr) != 1)
                allCircles = 0;
        if (allCircles)
            return 0;
    }
    const int start = clue->m_face.GetTag();
    for (const std::vector<int>& tags : boundaries) {
        if (static_cast<int>(tags.size()) < walls.GetCount() || clue->m_contextFaces.GetCount() > 0)
            continue;
        const AQVList<int> k = ListOf(tags);
        int ok = 1;
        for (int i = 0; ok && i < k.GetCount(); ++i) {
            const QVCoEdge c(k[i]);
            if (c.GetAdjacentFace().GetTag() != start ||
                !IsConvexClass(McPocketRunCache::GetCoEdgeConvexity(c)))
                ok = 0;
        }
        if (ok && AllFacesTouchCoEdgeList(walls, k) && AllCoEdgesReachConvexBeyondBlends(k))
            return 1;
    }
    return 0;
}

void McThroughPocketRecognizer::TrimFarExitFaces(McPocketRecord& record) {
    if (record.Faces5.GetCount() != 1 || record.Faces6.GetCount() <= 1 || record.CornerEdges.GetCount() <= 4)
        return;
    const double l = LongestEdgeLength(record.CornerEdges);
    const QVFace start(record.Faces5[0]);
    if (GetFaceSurfaceKind(start) != 0)
        return;
    const QVPosition s = McPocketRunCache::GetFaceInnerPoint(start);
    const AQVList<int> exits = record.Faces6;
    for (int i = 0; i < exits.GetCount(); ++i) {
        const QVFace x(exits[i]);
        if (GetFaceSurfaceKind(x) != 0)
            continue;
        const QVPosition p = McPocketRunCache::GetFaceInnerPoint(x);
        const QVUnitVector n = x.GetPlaneNormal();
        const double distance =
            std::fabs((s.x() - p.x()) * n.x() + (s.y() - p.y()) * n.y() + (s.z() - p.z()) * n.z());
        if (distance > 10.0 * l - QV_RESABS)
            record.Faces6.Remove(exits[i]);
    }
}

int McThroughPocketRecognizer::ComputeAxisAndEnds(McThroughPocketClue* clue, McPocketRecord& record) {
    AQVList<int> walls = record.WallFaces;
    AQVList<int> ends = record.Faces6;
    ends.AddAllUnique(record.Faces5);
    // A chamfer or fillet that is itself a start or exit face is the face the opening passes
    // through, not a blend of its walls: counted with the walls, the outline the walls cut in it
    // would pull the axis towards its normal.
    AQVList<int> blends;
    for (int i = 0; i < record.Blends.GetCount(); ++i) {
        CflFeature* feature = record.Blends[i];
        if (!feature || !feature->GetData())
            continue;
        const int face = feature->GetData()->GetBlendFaces().FirstOrZero();
        if (!ends.Find(face))
            blends.AddUnique(face);
    }
    AQVList<int> none;
    QVUtilPocketFeature u(walls, none, none, ends, blends, none, 2);
    QVPocketParameterizer parameterizer;
    QVUnitVector axis;
    const int k = parameterizer.ComputeWallAxisDirection(walls, &u, axis);
    if (k == 0)
        return 0;
    if (k == 3)
        u.SetAxisFlag(m_settings.GetNonUniformDraftAngle());
    double cone = 0.0;
    axis = QVUnitVector();
    if (clue->m_flag == 1) {
        QVPocketTaperInfo taper;
        if (!parameterizer.ComputeConicalTaper(&u, axis, &taper)) {
            if (!parameterizer.ComputeMachiningDirection(&u, axis))
                return 0;
        } else {
            cone = taper.GetTaperAngle();
        }
    } else if (!parameterizer.ComputeMachiningDirection(&u, axis)) {
        return 0;
    }
    if (axis.len() < 0.5)
        return 0;
    if (!clue->m_loop.IsNull()) {
        const QVCoEdge first = clue->m_loop.GetFirstCoEdge();
        // A loop on a start face square to the axis runs across it: its tangent's component along
        // the axis is zero up to rounding, whose sign differs between a part and its B-surface copy.
        if (!first.IsNull() && (first.GetMidTangent() % axis) < -QV_RESABS)
            axis = QVUnitVector(-axis.x(), -axis.y(), -axis.z());
    }
    int reversed = 0;
    if (k == 2 && walls.GetCount() > 0) {
        const QVFace wall(walls[0]);
        const QVUnitVector normal = wall.GetNormalAtPos(McPocketRunCache::GetFaceInnerPoint(wall));
        if ((normal % axis) > QV_RESABS) {
            axis = QVUnitVector(-axis.x(), -axis.y(), -axis.z());
            reversed = 1;
        }
    }
    if (record.CornerEdges.GetCount() == 2 && record.Faces9.GetCount() == 2) {
        const QVTagList shared = McPocketRunCache::GetSharedEdges(QVFace(record.Faces9[0]), QVFace(record.Faces9[1]));
        AQVList<int> sharedEdges;
        for (int i = 0; i < shared.num_entry(); ++i)
            sharedEdges.AddUnique(QVCoEdge(shared[i]).GetEdge().GetTag());
        if (sharedEdges.Find(record.CornerEdges[0]) && sharedEdges.Find(record.CornerEdges[1])) {
            record.Axis = axis;
            QVTagList loopCoEdges;
            if (!clue->m_loop.IsNull())
                clue->m_loop.GetCoEdges(loopCoEdges);
            m_context.OrientPocketWallPair(record, loopCoEdges);
        }
    }
    if (clue->m_flag != 1) {
        // The taper is that of the walls and of the blends between two walls: a chamfer or fillet
        // along the rim leans away from the axis by its nature and would make every rounded
        // opening fail the one-taper test.
        AQVList<int> wallBlends;
        for (int i = 0; i < record.Blends.GetCount(); ++i) {
            CflFeatureData* data = record.Blends[i] ? record.Blends[i]->GetData() : nullptr;
            if (data && record.WallFaces.ContainsAll(data->GetSide1Faces()) &&
                record.WallFaces.ContainsAll(data->GetSide2Faces()) && data->GetSide1Faces().GetCount() > 0 &&
                data->GetSide2Faces().GetCount() > 0)
                wallBlends.AddUnique(data->GetBlendFaces().FirstOrZero());
        }
        QVUtilPocketFeature tapered(walls, none, none, ends, wallBlends, none, 2);
        tapered.SetAxisFlag(u.GetAxisFlag());
        QVPocketTaperInfo taper;
        if (!parameterizer.ComputeWallTaper(&tapered, AsVector(axis), &taper))
            return 0;
        if (m_settings.GetNonUniformDraftAngle() != 1 && taper.IsUniform() != 1)
            return 0;
    }
    double depth = 0.0;
    QVPosition e1;
    QVPosition e2;
    if (!parameterizer.ComputeDepth(&u, axis, depth, &e1, &e2))
        return 0;
    if (reversed) {
        for (int i = 0; i < record.Faces5.GetCount(); ++i)
            if (IsPointOnFace(QVFace(record.Faces5[i]), e1, 0) == 1) {
                const AQVList<int> swap = record.Faces5;
                record.Faces5 = record.Faces6;
                record.Faces6 = swap;
                break;
            }
    }
    record.Axis = axis;
    record.Depth = cone;
    record.ReferencePoint = e2;
    if (clue->m_contextFaces.GetCount() > 0)
        record.AuxValue = depth;
    return 1;
}

int McThroughPocketRecognizer::MakePocket(McThroughPocketClue* clue, QVMcPocketFeature*& pocket,
                                          AQVList<QVMcPocketFeature*>& pockets) {
    pocket = nullptr;
    if (!clue || ResolveOverlaps(clue, pockets) == 0)
        return 0;
    McPocketRecord record;
    record.Kind = 2;
    record.HasDepth = clue->m_flag;
    record.WallFaces = clue->m_faces;
    record.Faces9 = clue->m_faces;
    record.Faces2 = clue->m_extraFaces;
    if (CollectCornerEdges(clue, record) != 1 && HasThroughBoundary(clue, record) != 1)
        return 0;
    if (clue->m_contextFaces.GetCount() > 0)
        record.Faces5 = clue->m_contextFaces;
    else if (!clue->m_face.IsNull())
        record.Faces5.Add(clue->m_face.GetTag());
    record.Faces6 = clue->m_endFaces;
    QVTagList none;
    m_context.CollectPocketCflFeatures(&record, none);
    TrimFarExitFaces(record);
    if (ComputeAxisAndEnds(clue, record) != 1)
        return 0;
    // The face-set rejection test of this system rejects no pocket, whatever the skip switch says.
    QVMcPocketFeature* feature = nullptr;
    if (!m_context.BuildPocketFeature(record, feature) || !feature)
        return 0;
    if (clue->m_state == 1)
        feature->SetSharedWithThrough(1);
    feature->SetThroughFaces(clue->m_loopEntities);
    pocket = feature;
    return 1;
}
