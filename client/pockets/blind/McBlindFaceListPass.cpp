// The face-list pass of the blind recognizer (overhangs and multilevel pockets): rings of parallel
// straight edges between unclaimed input faces, followed from edge to opposite edge across each
// face until the ring closes, become kind-3 pockets along the edges' direction; a ring open at both
// ends whose end faces belong to pockets already gives a second pocket the other way.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/QVPlanarIntersect.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CoEdgeJunction.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketRunCache.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "profiles/QVFaceUtil.h"

namespace {

// A face counts as claimed as soon as it carries a pocket attribute, whichever pocket that is.
int IsClaimedFace(int face) {
    return GetMcPocketFeatureFaceAttrib(face) ? 1 : 0;
}

QVVector Negated(const QVVector& v) {
    return QVVector(-v.x(), -v.y(), -v.z());
}

int IsStraightEdge(const QVEdge& edge) {
    QVPosition point;
    QVVector direction;
    return edge.GetLineParams(point, direction);
}

// The faces of the list that share the first one's surface and plane normal; empty when the first
// face is not planar.
AQVList<int> SameSurfacePlanes(const AQVList<int>& faces, int sameNormal) {
    AQVList<int> kept;
    if (faces.GetCount() == 0 || IsPlanarFace(QVFace(faces[0])).GetValue() != 1)
        return kept;
    const QVFace first(faces[0]);
    const QVVector n(first.GetPlaneNormal());
    kept.Add(faces[0]);
    for (int i = 1; i < faces.GetCount(); ++i) {
        const QVFace f(faces[i]);
        if (!McPocketRunCache::AreFacesOnSameSurface(first, f))
            continue;
        // Without sameNormal, faces on the same surface that point the other way are kept as well.
        if (sameNormal && !(QVVector(f.GetPlaneNormal()) == n))
            continue;
        kept.AddUnique(faces[i]);
    }
    return kept;
}

// The lists are turned together so that the entries of Faces9 and CornerEdges with the same index
// still belong to each other. Axis is left alone; callers must negate it themselves.
void ReverseRing(McPocketRecord* m) {
    m->WallFaces.Reverse();
    m->Faces2.Reverse();
    m->Faces9.Reverse();
    m->CornerEdges.Reverse();
}

// An end face along the ring: the nearest planar face with the wanted normal goes first.
void AddEndFace(int face, double distance, int mayAppendNear, AQVList<int>& list, double& nearest) {
    // A nearest value of about zero stands for no distance recorded yet. Distances 5, 3 and 8 with
    // mayAppendNear set give the order 3, 5, 8: the first is added, the second goes to the front,
    // the third to the end. With mayAppendNear at 0, a first face at a positive distance is
    // appended without being recorded as nearest.
    if (mayAppendNear && std::fabs(nearest) < QV_RESABS) {
        list.Add(face);
        nearest = distance;
    } else if (distance < nearest - QV_RESABS && !list.Find(face)) {
        list.InsertAt(face, 0);
        nearest = distance;
    } else {
        list.AddUnique(face);
    }
}

} // namespace

void McBlindPocketRecognizer::RecognizeFaceListPockets(AQVList<int>& faces, const McPocketRecognitionSettings& settings,
                                                       AQVList<QVMcPocketFeature*>& features) {
    if (faces.GetCount() == 0 || settings.GetMultilevelThrough() != 1)
        return;
    CollectFreeEdges(faces, features);
}

// Does more than collect: it hands the edges on to the ring search, which builds the pockets. An
// edge is taken only if neither of its faces is claimed; the neighbour need not be in the input
// list.
int McBlindPocketRecognizer::CollectFreeEdges(const AQVList<int>& faces, AQVList<QVMcPocketFeature*>& features) {
    AQVList<int> edges;
    for (int i = 0; i < faces.GetCount(); ++i) {
        if (IsClaimedFace(faces[i]))
            continue;
        QVTagList coedges;
        GetFaceAllLoopEdges(QVFace(faces[i]), &coedges);
        for (int k = 0; k < coedges.num_entry(); ++k) {
            const QVCoEdge c(coedges[k]);
            const int g = c.GetAdjacentFace().GetTag();
            if (g == 0 || IsClaimedFace(g))
                continue;
            // An edge between two listed faces is met once from each side, hence the unique add.
            edges.AddUnique(c.GetEdge().GetTag());
        }
    }
    return FindStraightEdgePockets(edges, features);
}

// Groups the straight edges by direction, then traces rings inside each group, starting from the
// shortest edge left. The groups are owned here and deleted at the end, so nothing may leave the
// loops below by returning early.
int McBlindPocketRecognizer::FindStraightEdgePockets(const AQVList<int>& edges, AQVList<QVMcPocketFeature*>& features) {
    AQVList<McPocketAxisInfo*> groups;
    for (int i = 0; i < edges.GetCount(); ++i) {
        const QVEdge e(edges[i]);
        if (!IsStraightEdge(e))
            continue;
        const QVVector t(QVCoEdge(e.GetFirstCoEdge()).GetMidTangent());
        McPocketAxisInfo* group = nullptr;
        for (int g = 0; g < groups.GetCount() && !group; ++g) {
            const QVVector d(groups[g]->Axis);
            // Opposite directions share a group, because the sense of an edge's first coedge says
            // nothing about the ring.
            if (d == t || d == Negated(t))
                group = groups[g];
        }
        if (group) {
            group->Value1 += 1;
            group->Faces.AddUnique(edges[i]);
        } else {
            group = new McPocketAxisInfo(QVUnitVector(t.x(), t.y(), t.z()), 1, 0, 0, 0);
            group->Faces.Add(edges[i]);
            groups.Add(group);
        }
    }
    for (int g = 0; g < groups.GetCount(); ++g) {
        AQVList<int> kept(groups[g]->Faces);
        FilterStraightEdges(kept);
        std::vector<int> sorted;
        for (int i = 0; i < kept.GetCount(); ++i)
            sorted.push_back(kept[i]);
        // Shortest first, and stable so that edges of equal length keep their list order and the
        // results do not vary between runs.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](int a, int b) { return QVEdge(a).GetLength() < QVEdge(b).GetLength(); });
        // A ring needs at least three edges, so smaller groups cannot give one.
        if (sorted.size() <= 2)
            continue;
        AQVList<int> remaining;
        for (int e : sorted)
            remaining.Add(e);
        while (remaining.GetCount() > 2) {
            const int e0 = remaining[0];
            McPocketRecord m;
            const int ok = TraceStraightEdgeRing(e0, groups[g]->Axis, &m);
            // The trace fills CornerEdges even when it fails, so edges already walked are not used
            // as a start again. Removing e0 as well guarantees that the list shrinks on each pass
            // and the loop ends.
            remaining.RemoveList(m.CornerEdges);
            remaining.Remove(e0);
            if (!ok)
                continue;
            SetRingTurnSense(&m);
            // Rings that turn the other way (Kind 4) or enclose no area (Kind 0) are dropped here.
            if (m.Kind != 3)
                continue;
            int twin = 0;
            int good = OrientStraightEdgeCandidate(&m, twin);
            if (good && m.Faces3.GetCount() == 0) {
                int allConvex = 1;
                for (int k = 0; k < m.CornerEdges.GetCount() && allConvex; ++k) {
                    // One edge with a code other than 0 or 2 is enough to keep the ring.
                    const int code = McPocketRunCache::GetCoEdgeConvexity(
                        QVCoEdge(QVEdge(m.CornerEdges[k]).GetFirstCoEdge()));
                    allConvex = code == 0 || code == 2;
                }
                if (allConvex)
                    good = 0;
            }
            if (!good)
                continue;
            QVMcPocketFeature* first = nullptr;
            m_context.BuildPocketFeature(m, first);
            features.AddUnique(first);
            if (twin != 1 || m.Faces6.GetCount() == 0)
                continue;
            // The second pocket reuses the same record turned round: ring, axis and end faces must
            // all change over together. This is done only after the first pocket has been built
            // from the record.
            ReverseRing(&m);
            m.Axis = QVUnitVector(-m.Axis.x(), -m.Axis.y(), -m.Axis.z());
            // The new Faces5 must be taken from Faces6 before the next line overwrites it.
            const AQVList<int> ends = SameSurfacePlanes(m.Faces6, 0);
            m.Faces6 = m.Faces5;
            m.Faces5 = ends;
            m.ReversedTwin = 1;
            QVMcPocketFeature* second = nullptr;
            m_context.BuildPocketFeature(m, second);
            features.AddUnique(second);
        }
    }
    for (int g = 0; g < groups.GetCount(); ++g)
        delete groups[g];
    return 1;
}

// Keeps an edge only if it has two coedges, both lie in the outer loops of their faces, and
// neither runs into a concave neighbour with junction code 0 or 2. The index moves on only when an
// edge is kept, since a removal shifts the next one into its place. The lower-case remove takes an
// index, while Remove takes a value.
void McBlindPocketRecognizer::FilterStraightEdges(AQVList<int>& edges) {
    ModelQueryCoEdges junctions;
    for (int i = 0; i < edges.GetCount();) {
        const QVEdge edge(edges[i]);
        const QVCoEdge a(edge.GetFirstCoEdge());
        const QVCoEdge b = GetPartnerCoEdge(a);
        bool keep = !a.IsNull() && !b.IsNull();
        for (const QVCoEdge& c : {a, b}) {
            if (!keep)
                break;
            QVTagList outer;
            GetFaceOuterInnerLoops(c.GetFace(), &outer, nullptr);
            keep = outer.find(c.GetLoop().GetTag()) != 0;
            const QVCoEdge previous(c.GetPrevious());
            const QVCoEdge next(c.GetNext());
            QVCoEdge r;
            if (keep && !previous.IsNull() && m_context.IsConcaveWallEdge(previous, r)) {
                // The two coedges are passed in loop order, here the previous one first and below
                // the next one last.
                const int j = junctions.ClassifyTangentCoEdgeJunction(previous, c);
                keep = !(j == 0 || j == 2);
            }
            if (keep && !next.IsNull() && m_context.IsConcaveWallEdge(next, r)) {
                const int j = junctions.ClassifyTangentCoEdgeJunction(c, next);
                keep = !(j == 0 || j == 2);
            }
        }
        if (keep)
            ++i;
        else
            edges.remove(i);
    }
}

// Walks from an edge to the opposite edge of the same face, crosses to the partner coedge on the
// next face, and repeats. Four walls round a box give four edges and four faces, and the walk
// closes when the fourth crossing lands on e0 again. It returns 0 for an open walk or one with
// fewer than three faces.
int McBlindPocketRecognizer::TraceStraightEdgeRing(int e0, const QVUnitVector& d, McPocketRecord* m) {
    if (!m || e0 == 0)
        return 0;
    const QVVector along(d);
    const QVVector against = Negated(along);
    AQVList<int> edges;
    edges.Add(e0);
    AQVList<int> unclaimed;
    AQVList<int> claimed;
    AQVList<int> ring;
    QVCoEdge q(QVEdge(e0).GetFirstCoEdge());
    // Starts on the coedge that runs along d, so the walk's sense does not depend on which coedge
    // of the edge is listed first. The edge filter has already dropped edges without a partner.
    if (QVVector(q.GetMidTangent()) == against)
        q = GetPartnerCoEdge(q);
    // This point stays fixed for the whole walk, so the opposite edges are all looked up at the
    // level of the first edge's middle.
    const QVPosition p = q.GetMidPos();
    auto take = [&](const QVCoEdge& c) {
        const int f = c.GetFace().GetTag();
        (IsClaimedFace(f) ? claimed : unclaimed).AddUnique(f);
        // The ring notes each step, even if a face comes up twice, while the claimed and unclaimed
        // lists hold a face once.
        ring.Add(f);
    };
    take(q);
    GeomUtil geom;
    QVFaceUtil faceUtil;
    int closed = 0;
    while (!q.IsNull()) {
        const QVFace g = q.GetFace();
        const int withInner = faceUtil.FaceHasNonConvexInnerEdge(g.GetTag()) ? 1 : 0;
        QVTagList opposite;
        geom.FindOppositeCoEdgesAtPoint(q, &opposite, p, withInner);
        if (opposite.num_entry() == 0)
            break;
        QVCoEdge o(opposite[0]);
        if (opposite.num_entry() > 1) {
            o = geom.FindNearestCoEdge(q, opposite, nullptr, nullptr);
            QVCoEdge r;
            // If the nearest edge is not a concave wall edge, its whole loop is passed over and
            // the nearest edge of the other loops is taken. With no other loop the walk ends open.
            if (withInner && !o.IsNull() && !m_context.IsConcaveWallEdge(o, r)) {
                QVTagList rest;
                const int loop = o.GetLoop().GetTag();
                for (int i = 0; i < opposite.num_entry(); ++i)
                    if (QVCoEdge(opposite[i]).GetLoop().GetTag() != loop)
                        rest.push(opposite[i]);
                o = rest.num_entry() > 0 ? geom.FindNearestCoEdge(q, rest, nullptr, nullptr) : QVCoEdge();
            }
        }
        if (o.IsNull())
            break;
        const QVVector t(o.GetMidTangent());
        if (!(t == along) && !(t == against))
            break;
        q = GetPartnerCoEdge(o);
        if (q.IsNull())
            break;
        const int edge = q.GetEdge().GetTag();
        // Meeting any edge already passed closes the ring, not only e0. This also bounds the walk,
        // as each further step has to add a new edge.
        if (edge == e0 || edges.Find(edge)) {
            closed = 1;
            break;
        }
        take(q);
        edges.Add(edge);
    }
    // Set before the test below because the caller needs the walked edges after a failure too.
    m->CornerEdges = edges;
    if (!closed || ring.GetCount() <= 2)
        return 0;
    m->WallFaces = unclaimed;
    m->Faces2 = claimed;
    m->Faces9 = ring;
    // The axis is opposite to d, the direction in which the starting coedge runs; the turn sense
    // below negates it again to get d back.
    m->Axis = QVUnitVector(against.x(), against.y(), against.z());
    return 1;
}

// Kind comes from the sign of the area that the edge middles enclose, seen about the negated axis:
// 100 gives 3, -100 gives 4, and exactly 0 gives 0. Without edges, Kind is left as it was.
void McBlindPocketRecognizer::SetRingTurnSense(McPocketRecord* m) {
    if (!m || m->CornerEdges.GetCount() == 0)
        return;
    const QVUnitVector n(-m->Axis.x(), -m->Axis.y(), -m->Axis.z());
    std::vector<QVPosition> points;
    for (int i = 0; i < m->CornerEdges.GetCount(); ++i) {
        const QVPosition mid = QVEdge(m->CornerEdges[i]).GetMidPos();
        const double h = n % QVVector(mid.x(), mid.y(), mid.z());
        // The edges can sit at different heights, so the height along the axis is taken out to
        // bring the points into one plane.
        points.push_back(mid - h * QVVector(n));
    }
    const double area = GetSignedAreaOfPolygon(static_cast<int>(points.size()), points.data(), n);
    m->Kind = area > 0.0 ? 3 : area < 0.0 ? 4 : 0;
}

// Settles which end of the ring becomes Faces5. In each accepted case the normals of Faces5 point
// along Axis, and Faces6 holds the faces of the other end. It returns 0 if both ends are closed or
// either end has no face.
int McBlindPocketRecognizer::OrientStraightEdgeCandidate(McPocketRecord* m, int& twin) {
    if (!m)
        return 0;
    int along = 0;
    int against = 0;
    if (FindRingEndFaces(m, along, against) == 1)
        return 0;
    const AQVList<int> x(m->Faces5);
    const AQVList<int> y(m->Faces6);
    if (x.GetCount() == 0 || y.GetCount() == 0)
        return 0;
    const int claimed = IsClaimedFace(y[0]);
    // Both ends are open and the lower one leads to a claimed face: the direction stays, and a
    // second pocket is wanted if the upper end face is claimed too.
    if (along == 0 && against == 0 && claimed) {
        const AQVList<int> kept = SameSurfacePlanes(x, 1);
        if (kept.GetCount() == 0)
            return 0;
        m->Faces5 = kept;
        m->Faces6 = y;
        twin = IsClaimedFace(x[0]);
    } else if (along == 1 && against == 0) {
        const AQVList<int> kept = SameSurfacePlanes(x, 1);
        if (kept.GetCount() == 0)
            return 0;
        m->Faces5 = kept;
        m->Faces6 = y;
        twin = 0;
    } else {
        // Reached when only the end against the axis is closed, or when both are open and the
        // lower end face is unclaimed. Axis, ring and end faces are all turned, so the former
        // lower faces now point along the new axis.
        m->Axis = QVUnitVector(-m->Axis.x(), -m->Axis.y(), -m->Axis.z());
        const AQVList<int> kept = SameSurfacePlanes(y, 1);
        if (kept.GetCount() == 0)
            return 0;
        m->Faces5 = kept;
        ReverseRing(m);
        m->Faces6 = x;
        twin = 0;
    }
    return 1;
}

// Returns 1 only when both ends are closed, and then leaves Faces5 and Faces6 unwritten. Otherwise
// it returns 0 with the faces pointing along the axis in Faces5 and those pointing against it in
// Faces6.
int McBlindPocketRecognizer::FindRingEndFaces(McPocketRecord* m, int& along, int& against) {
    if (!m)
        return 0;
    const QVVector v(m->Axis);
    const QVVector minus = Negated(v);
    ModelQueryCoEdges junctions;
    AQVList<int> upper;
    AQVList<int> lower;
    double nearestUp = 0.0;
    double nearestDown = 0.0;
    QVPosition p;
    for (int i = 0; i < m->CornerEdges.GetCount(); ++i) {
        QVCoEdge r(QVEdge(m->CornerEdges[i]).GetFirstCoEdge());
        QVCoEdge s = GetPartnerCoEdge(r);
        // After the swap r runs along the axis and s against it. So the coedge after r and the one
        // before s lie at the axis end, and the other two neighbours at the opposite end; the
        // tests below rely on this.
        if (QVVector(r.GetMidTangent()) == minus)
            std::swap(r, s);
        if (r.IsNull() || s.IsNull())
            continue;
        const QVCoEdge rp(r.GetPrevious());
        const QVCoEdge rn(r.GetNext());
        const QVCoEdge sn(s.GetNext());
        const QVCoEdge sp(s.GetPrevious());
        QVCoEdge partner;
        auto closes = [&](const QVCoEdge& c, const QVCoEdge& first, const QVCoEdge& second) {
            return !c.IsNull() && m_context.IsConcaveWallEdge(c, partner) &&
                   junctions.ClassifyTangentCoEdgeJunction(first, second) == 2;
        };
        if (against == 0 && (closes(rp, rp, r) || closes(sn, s, sn)))
            against = 1;
        if (along == 0 && (closes(rn, r, rn) || closes(sp, sp, s)))
            along = 1;
        if (along == 1 && against == 1)
            return 1;
        // Distances for the whole ring are measured from the middle of the first edge, so they can
        // be compared between edges.
        if (i == 0)
            p = r.GetMidPos();
        const int fn = rn.IsNull() ? 0 : rn.GetAdjacentFace().GetTag();
        const int fp = rp.IsNull() ? 0 : rp.GetAdjacentFace().GetTag();
        const int gp = sp.IsNull() ? 0 : sp.GetAdjacentFace().GetTag();
        const int gn = sn.IsNull() ? 0 : sn.GetAdjacentFace().GetTag();
        // With the axis +z and p at z = 5, an end edge at z = 10 gives 5 along the axis, and one
        // at z = 0 gives 5 in the opposite direction.
        auto distance = [&](const QVCoEdge& c, const QVVector& direction) {
            const QVCoEdge across = GetPartnerCoEdge(c);
            return (across.GetMidPos() - p) % direction;
        };
        auto faces = [&](int f, const QVVector& normal) {
            const QVFace face(f);
            return f != 0 && IsPlanarFace(face).GetValue() == 1 && QVVector(face.GetPlaneNormal()) == normal;
        };
        if (faces(fn, v))
            AddEndFace(fn, distance(rn, v), 1, upper, nearestUp);
        // Both sides of the corner often meet the same end face; the comparison keeps it from
        // being handled twice.
        if (gp != fn && faces(gp, v))
            AddEndFace(gp, distance(sp, v), 0, upper, nearestUp);
        if (faces(fp, minus))
            AddEndFace(fp, distance(rp, minus), 1, lower, nearestDown);
        if (gn != fp && faces(gn, minus))
            AddEndFace(gn, distance(sn, minus), 0, lower, nearestDown);
    }
    m->Faces6 = lower;
    m->Faces5 = upper;
    return 0;
}
