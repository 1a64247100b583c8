// Registration of profile sheets: the ties from a profile face's vertices to the pocket's boundary
// edges and from its edges to the pocket faces they stand for.
#include <limits>
#include <unordered_map>
#include <vector>

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILCurve.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVVertex.h"
#include "geometry/QVBox.h"
#include "featuremodel/ProfileEdgeRecord.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/McPocketProfiler.h"

namespace {

QVPosition VertexPoint(int vertex) {
    const MILResult<QVPosition> p = QVVertex(vertex).GetPoint();
    return p.IsOk() ? p.Value() : QVPosition();
}

int IsOnCurveOf(int edge, const QVPosition& p) {
    const MILCurve curve = QVEdge(edge).GetCurve();
    if (curve.IsNull())
        return 0;
    const MILResult<int> on = curve.IsPointOnCurve(p);
    return on.IsOk() && on.Value() ? 1 : 0;
}

int IsOnFace(int face, const QVPosition& p, int excludeEdges) {
    return IsPointOnFace(QVFace(face), p, excludeEdges) == 1 ? 1 : 0;
}

// The on-face test of one registration with the faces' boxes, each found once: a point well
// outside a face's box is off the face, and the nearest-point search on the face is spared. The
// box is widened by a hundredth of its size, far more than the test's tolerance and any rounding of
// the box, so that only points plainly away from the face are turned down here.
class FaceReach {
public:
    // The raw boxes come from the profiler, which keeps those of the part's faces for the run.
    explicit FaceReach(McPocketProfiler& profiler) : m_profiler(profiler) {}

    int IsOnFace(int face, const QVPosition& p, int excludeEdges) {
        auto it = m_boxes.find(face);
        if (it == m_boxes.end()) {
            QVBox box = m_profiler.PartFaceBox(face);
            if (!box.empty())
                box.expand(1e-5 + 0.01 * (box.high() - box.low()).len());
            it = m_boxes.emplace(face, box).first;
        }
        const QVBox& box = it->second;
        if (!box.empty()) {
            const QVPosition lo = box.low(), hi = box.high();
            if (p.x() < lo.x() || p.x() > hi.x() || p.y() < lo.y() || p.y() > hi.y() || p.z() < lo.z() ||
                p.z() > hi.z())
                return 0;
        }
        return ::IsOnFace(face, p, excludeEdges);
    }

private:
    McPocketProfiler& m_profiler;
    std::unordered_map<int, QVBox> m_boxes;
};

int IsLineEdge(int edge) {
    QVPosition point;
    QVVector direction;
    return QVEdge(edge).GetLineParams(point, direction);
}

// 1 for a straight edge shorter than the tolerance. No curve is shorter than the chord between its
// ends: an edge whose ends lie more than twice the tolerance apart is long, and its length (a
// numerical integration for most curves) is not measured.
int IsTinyLineEdge(const QVEdge& edge) {
    const MILResult<QVPosition> s = edge.MILEdge::GetStartPos();
    const MILResult<QVPosition> e = edge.MILEdge::GetEndPos();
    if (s.IsOk() && e.IsOk() && (e.Value() - s.Value()).len() > 2.0 * QV_RESABS)
        return 0;
    return edge.GetLength() < QV_RESABS && IsLineEdge(edge.GetTag()) ? 1 : 0;
}

// Drops the entries whose key no longer names a live kernel entity.
void DropStaleKeys(AQVOrderedMap<int, int>& map) {
    AQVList<int> stale;
    AQVOrderedMap<int, int>::POSITION pos = map.GetStartPosition();
    while (pos) {
        int key = 0;
        int value = 0;
        map.GetNextAssoc(pos, key, value);
        if (!MDLIsEntity(key))
            stale.Add(key);
    }
    for (int i = 0; i < stale.GetCount(); ++i)
        map.RemoveKey(stale[i]);
}

// Drops from the model's vertex and edge tie maps the entries whose key no longer names a live
// kernel entity: a profile sheet replaced by a later one leaves its vertex and edge tags behind
// otherwise, and a recycled tag would then carry a tie that belongs to nothing. Every key named an
// entity when the maps were last rid of dead keys or came since while naming one, so only the tags
// the kernel reports gone since then can be dead: those are asked about, not every tie of every
// pocket registered so far (which made a cluster's registrations quadratic in its pockets). When the
// kernel cannot name them all, every key is asked as before.
void DropStaleTies(McPocketSheetModel& model) {
    AQVOrderedMap<int, int>& vertexMap = model.m_faceMaps[McProfileVertexMap];
    AQVOrderedMap<int, int>& edgeMap = model.m_faceMaps[McProfileEdgeMap];
    unsigned long long since = model.m_tieEnds;
    std::vector<int> ended;
    const int named = MDLEntityEndsSince(&since, &ended);
    if (!model.m_tieEndsKnown || !named) {
        DropStaleKeys(vertexMap);
        DropStaleKeys(edgeMap);
    } else {
        for (const int tag : ended) {
            if (MDLIsEntity(tag))
                continue;
            vertexMap.RemoveKey(tag);
            edgeMap.RemoveKey(tag);
        }
    }
    model.m_tieEnds = since;
    model.m_tieEndsKnown = true;
}

// The distance from p to its closest point on the face; the largest double when there is none.
double DistanceToFace(int face, const QVPosition& p) {
    const MILResult<QVPosition> nearest = MILFace(face).GetClosestPointOn(p);
    return nearest.IsOk() ? (nearest.Value() - p).len() : std::numeric_limits<double>::max();
}

int ProfileFace(QVMcPocketFeature* pocket) {
    const int sheet = pocket->GetSheetBodyTag();
    if (sheet == 0 || !MDLIsEntity(sheet))
        return 0;
    return QVBody(sheet).GetFirstFace().GetTag();
}

// The ends of the edges of list 8, each measured when a search first reaches it: every vertex of a
// profile face is looked for among the same edges.
class BoundaryEdgeEnds {
public:
    explicit BoundaryEdgeEnds(const AQVList<int>& edges) : m_ends(static_cast<size_t>(edges.GetCount())) {}

    // 1 when the start or the end of edge i (of the list given) is at p.
    int EndsAt(const AQVList<int>& edges, int i, const QVPosition& p) {
        Ends& ends = m_ends[static_cast<size_t>(i)];
        if (!ends.known) {
            const QVEdge edge(edges[i]);
            ends.start = edge.MILEdge::GetStartPos();
            ends.end = edge.MILEdge::GetEndPos();
            ends.known = true;
        }
        return (ends.start.IsOk() && ends.start.Value() == p) || (ends.end.IsOk() && ends.end.Value() == p) ? 1 : 0;
    }

private:
    struct Ends {
        bool known = false;
        MILResult<QVPosition> start;
        MILResult<QVPosition> end;
    };
    std::vector<Ends> m_ends;
};

// The edges of list 8 in order: the first whose start or end is at p, else the first whose curve
// passes through p; 0 when none.
int FindBoundaryEdgeAt(AQVList<int>& edges, BoundaryEdgeEnds& ends, const QVPosition& p) {
    for (int i = 0; i < edges.GetCount(); ++i)
        if (ends.EndsAt(edges, i, p))
            return edges[i];
    for (int i = 0; i < edges.GetCount(); ++i)
        if (IsOnCurveOf(edges[i], p))
            return edges[i];
    return 0;
}

} // namespace

void McPocketProfiler::RegisterProfileSheet(QVMcPocketFeature* pocket, McPocketSheetModel* model) {
    if (!pocket || !model || pocket->GetKind() == 4)
        return;
    const int face = ProfileFace(pocket);
    if (face == 0)
        return;
    // The model's maps themselves: they hold the ties of every pocket registered so far.
    DropStaleTies(*model);
    AQVOrderedMap<int, int>& vertexMap = model->m_faceMaps[McProfileVertexMap];
    AQVOrderedMap<int, int>& edgeMap = model->m_faceMaps[McProfileEdgeMap];
    AQVOrderedMap<int, int> pocketMap;

    QVTagList vertices;
    GetFaceVertices(QVFace(face), vertices);
    AQVList<int>& boundary = pocket->GetEdgeList8();
    BoundaryEdgeEnds boundaryEnds(boundary);
    for (int i = 0; i < vertices.num_entry(); ++i) {
        // A closed edge without vertices (a full circle) lists none.
        if (!MDLIsEntity(vertices[i]))
            continue;
        const int edge = FindBoundaryEdgeAt(boundary, boundaryEnds, VertexPoint(vertices[i]));
        if (edge != 0)
            vertexMap.SetAt(vertices[i], edge);
    }

    QVTagList edges;
    GetFaceEdges(MILFace(face), edges);
    AQVList<int>& along = pocket->GetFaceList9();
    AQVList<int> handled;
    FaceReach reach(*this);
    for (int i = 0; i < edges.num_entry(); ++i) {
        const QVEdge edge(edges[i]);
        const QVPosition mid = edge.GetMidPos();
        // Whether the edge is a degenerate straight one, found when its middle first lies on a face.
        int tiny = -1;
        for (int k = 0; k < along.GetCount(); ++k) {
            if (!reach.IsOnFace(along[k], mid, 0))
                continue;
            if (tiny < 0)
                tiny = IsTinyLineEdge(edge);
            // A degenerate straight edge stands for a face only where it lies on that face's rim.
            if (tiny == 1 && reach.IsOnFace(along[k], mid, 1))
                continue;
            edgeMap.SetAt(edges[i], along[k]);
            pocketMap.SetAt(edges[i], along[k]);
            handled.Add(edges[i]);
            break;
        }
    }

    // The second pass runs when the model holds fewer edge ties than the profile face has edges.
    if (static_cast<double>(edges.num_entry()) - QV_RESABS > static_cast<double>(edgeMap.GetCount())) {
        AQVList<int> sides = pocket->GetFaceList5();
        pocket->AppendFaceLists5And6(sides);
        sides.AddAllUnique(pocket->GetFaceList3());
        for (int i = 0; i < edges.num_entry(); ++i) {
            if (handled.Find(edges[i]))
                continue;
            const QVEdge edge(edges[i]);
            const MILResult<QVPosition> s = edge.MILEdge::GetStartPos();
            const MILResult<QVPosition> e = edge.MILEdge::GetEndPos();
            for (int k = 0; k < sides.GetCount(); ++k) {
                if ((s.IsOk() && reach.IsOnFace(sides[k], s.Value(), 0)) ||
                    (e.IsOk() && reach.IsOnFace(sides[k], e.Value(), 0))) {
                    edgeMap.SetAt(edges[i], sides[k]);
                    pocketMap.SetAt(edges[i], sides[k]);
                    break;
                }
            }
        }
    }

    pocket->SetEdgeFaceMap(pocketMap);
}

void McPocketProfiler::RegisterSectionProfileSheet(QVMcPocketFeature* pocket, McPocketSheetModel* model,
                                                   const AQV_Lin_List& records) {
    if (!pocket || !model || pocket->GetKind() == 4)
        return;
    const int face = ProfileFace(pocket);
    if (face == 0)
        return;
    // The model's maps themselves: they hold the ties of every pocket registered so far.
    DropStaleTies(*model);
    AQVOrderedMap<int, int>& vertexMap = model->m_faceMaps[McProfileVertexMap];
    AQVOrderedMap<int, int>& edgeMap = model->m_faceMaps[McProfileEdgeMap];
    AQVOrderedMap<int, int> pocketMap;

    QVTagList vertices;
    GetFaceVertices(QVFace(face), vertices);
    AQVList<int>& boundary = pocket->GetEdgeList8();
    for (int i = 0; i < vertices.num_entry(); ++i) {
        if (!MDLIsEntity(vertices[i]))
            continue;
        const QVPosition p = VertexPoint(vertices[i]);
        for (int k = 0; k < boundary.GetCount(); ++k) {
            if (QVEdge(boundary[k]).IsOnEdge(p) || IsOnCurveOf(boundary[k], p)) {
                vertexMap.SetAt(vertices[i], boundary[k]);
                break;
            }
        }
    }

    QVTagList edges;
    GetFaceEdges(MILFace(face), edges);
    AQVList<int>& along = pocket->GetFaceList9();
    FaceReach reach(*this);
    for (int i = 0; i < edges.num_entry(); ++i) {
        const QVEdge edge(edges[i]);
        const QVPosition mid = edge.GetMidPos();
        int tie = 0;
        for (int k = 0; k < along.GetCount() && tie == 0; ++k)
            if (reach.IsOnFace(along[k], mid, 0))
                tie = along[k];
        if (tie == 0) {
            const MILResult<QVPosition> s = edge.MILEdge::GetStartPos();
            const MILResult<QVPosition> e = edge.MILEdge::GetEndPos();
            double best = std::numeric_limits<double>::max();
            for (int r = 0; r < records.num_entry(); ++r) {
                const ProfileEdgeRecord* record = static_cast<const ProfileEdgeRecord*>(records[r]);
                if (!record || !s.IsOk() || !e.IsOk())
                    continue;
                int firstTag = 0;
                int secondTag = 0;
                if (!record->GetStartCurve(firstTag) || !record->GetEndCurve(secondTag))
                    continue;
                const MILCurve first(firstTag);
                const MILCurve second(secondTag);
                const bool forward = first.IsPointOnCurve(s.Value()).Value() && second.IsPointOnCurve(e.Value()).Value();
                const bool backward = first.IsPointOnCurve(e.Value()).Value() && second.IsPointOnCurve(s.Value()).Value();
                if (!forward && !backward)
                    continue;
                const double d = DistanceToFace(record->GetTag(), mid);
                if (d < best - 1e-8) {
                    best = d;
                    tie = record->GetTag();
                }
            }
        }
        if (tie == 0) {
            double best = std::numeric_limits<double>::max();
            for (int k = 0; k < along.GetCount(); ++k) {
                const double d = DistanceToFace(along[k], mid);
                if (d < best - 1e-8) {
                    best = d;
                    tie = along[k];
                }
            }
        }
        if (tie != 0) {
            edgeMap.SetAt(edges[i], tie);
            pocketMap.SetAt(edges[i], tie);
        }
    }

    pocket->SetEdgeFaceMap(pocketMap);
}
