/*
 * Starting from one non-planar face, the code gathers the faces of a hole that share its axis,
 * together with the flat steps between them. CollectChainFaces drives it: CollectFromSeed fixes
 * the axis and a point on it, WalkCoaxialFaces recurses outward through the extreme fins of each
 * surface, and StepAcrossFin decides which face lies beyond a fin. The axis, the collected faces
 * and the shoulder planes are members shared by these steps, so the axis has to be set before the
 * walk. The faces are handed out only if adjacency links all of them into one connected set.
 */
#include "holes/compound/QVHoleChainFaceCollector.h"

#include <cmath>
#include <vector>

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVVertex.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/FaceRadii.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"

namespace {

// Parallel or opposite: the clamped dot product strictly within QV_RESABS of +1 or -1.
int CollectorAxesParallel(const QVUnitVector& a, const QVUnitVector& b) {
    // A null direction gives a dot product of 0 and so counts as parallel to nothing.
    // IsCoaxialFace relies on this to send spheres to its point-on-line test.
    const double d = a % b;
    return std::fabs(d - 1.0) < QV_RESABS || std::fabs(d + 1.0) < QV_RESABS ? 1 : 0;
}

QVTagList CollectorOuterLoops(int face) {
    QVTagList outer;
    GetFaceOuterInnerLoops(QVFace(face), &outer, nullptr);
    return outer;
}

QVTagList CollectorInnerLoops(int face) {
    QVTagList inner;
    GetFaceOuterInnerLoops(QVFace(face), nullptr, &inner);
    return inner;
}

QVTagList CollectorLoopFins(int loop) {
    QVTagList fins;
    QVLoop(loop).GetCoEdges(fins);
    return fins;
}

// Callers treat a tag of 0 as no face across the fin.
int CollectorFaceAcross(int fin) { return QVCoEdge(fin).GetAdjacentFace().GetTag(); }

}  // namespace

// Types 4, 5 and 6 are asked for again in simplified form and the second answer replaces the
// first. A failure of either query gives 7, which GetFaceAxis refuses. The callers treat 0 as a
// plane, 1 as a cone, 2 as a sphere, 3 as a torus and 6 as a surface of revolution.
int QVHoleChainFaceCollector::GetFaceKind(int face) {
    int type = 7, fromCache = 0;
    const MILResult<int> asked = MILFace(face).GetSurfaceType(type, fromCache);
    if (!asked.IsOk()) return 7;
    if (type == 4 || type == 5 || type == 6) {
        int simplified = 7;
        const MILResult<int> refined = MILFace(face).GetSimplifiedSurfaceType(simplified, fromCache);
        type = refined.IsOk() ? simplified : 7;
    }
    return type;
}

// Answers 1 for kinds 1, 2, 3 and 6, so planes and unresolved surfaces have no axis here.
// Direction and point are meaningful only after a 1.
int QVHoleChainFaceCollector::GetFaceAxis(int face, QVUnitVector& direction, QVPosition& point) {
    int kind = 7, approximated = 0;
    double first = 0, second = 0;
    const MILResult<int> asked = GetFaceSurfaceParamsEx(MILFace(face), kind, approximated, point, direction, first, second);
    if (!asked.IsOk() || asked.GetValue() != 1) return 0;
    if (kind != 1 && kind != 2 && kind != 3 && kind != 6) return 0;
    // Any line through the centre is an axis of a sphere, so its direction is left null and the
    // point alone has to be compared.
    if (kind == 2) direction = QVUnitVector();
    return 1;
}

// Spheres are measured along m_axis, so the collector's axis matters for them; the other kinds are
// measured from the face alone. Other surfaces report two identical ends and success, which makes
// AcceptNextFace skip its alignment test instead of refusing the face.
int QVHoleChainFaceCollector::GetFaceAxialEnds(int face, QVPosition& end1, QVPosition& end2) {
    double r1 = 0, r2 = 0;
    MILResult<int> measured(1);
    switch (GetFaceKind(face)) {
        case 1: measured = GetConicalFaceEndRadii(MILFace(face), end1, end2, r1, r2); break;
        case 2: measured = GetSphericalFaceEndRadii(MILFace(face), m_axis, end1, end2, r1, r2); break;
        case 3: measured = GetToroidalFaceExtremeRadii(MILFace(face), end1, end2, r1, r2); break;
        case 6: measured = GetRevolvedFaceEndRadii(MILFace(face), end1, end2, r1, r2); break;
        default:
            end1 = end2 = QVPosition();
            return 1;
    }
    return measured.IsOk() && measured.GetValue() == 1 ? 1 : 0;
}

// Works from the edges that meet at the face's vertices, so faces touching it at just a corner are
// found too. A face bounded by ring edges alone has no vertices and therefore gets no neighbours.
void QVHoleChainFaceCollector::GetNeighbourFaces(int face, AQVList<int>& out) {
    QVTagList vertices;
    GetFaceVertices(QVFace(face), vertices);
    AQVList<int> edges;
    for (int v = 0; v < vertices.num_entry(); ++v) {
        if (!vertices[v]) continue;  // a ring edge has no vertex
        QVTagList around;
        QVVertex(vertices[v]).GetAllEdges(around);
        for (int e = 0; e < around.num_entry(); ++e) edges.AddUnique(around[e]);
    }
    for (int e = 0; e < edges.GetCount(); ++e) {
        const QVCoEdge fin(QVEdge(edges[e]).GetFirstCoEdge().GetTag());
        if (fin.GetTag() == 0) continue;
        const int own = fin.GetFace().GetTag();
        const int across = fin.GetAdjacentFace().GetTag();
        if (own == face) {
            // An edge of the face itself counts only when it lies on the outer loop, so faces
            // entered through an inner loop are not reported by way of that edge.
            if (across && IsOuterLoop(fin.GetLoop())) out.AddUnique(across);
        } else if (across == face) {
            // The edge's first fin belongs to the other face, so the loop to test is that of the
            // partner fin, which lies on this face.
            const MILCoEdge partner = fin.GetPartner();
            if (own && partner.GetTag() && IsOuterLoop(partner.GetLoop())) out.AddUnique(own);
        } else {
            // The edge merely ends at a vertex of the face, so the faces on both of its sides
            // touch the face at that corner.
            if (own) out.AddUnique(own);
            if (across) out.AddUnique(across);
        }
    }
}

// Flood fill over neighbours lying on the same surface, for holes whose wall is split into several
// faces. The list is emptied first and the starting face goes in last; tag 0 leaves it empty. A
// face refused once is not compared again from another member of the group.
void QVHoleChainFaceCollector::GetSameSurfaceGroup(int face, AQVList<int>& group) {
    group.RemoveAll();
    if (!face) return;
    AQVList<int> rejected;
    std::vector<int> pending = {face};
    AQVList<int> explored;
    explored.Append(face);
    while (!pending.empty()) {
        const int current = pending.back();
        pending.pop_back();
        AQVList<int> neighbours;
        GetNeighbourFaces(current, neighbours);
        for (int i = 0; i < neighbours.GetCount(); ++i) {
            const int n = neighbours[i];
            if (explored.Find(n) || rejected.Find(n)) continue;
            if (AreFacesOnSameSurfaceEx(QVFace(current), QVFace(n))) {
                explored.Append(n);
                group.Append(n);
                pending.push_back(n);
            } else {
                rejected.Append(n);
            }
        }
    }
    group.Append(face);
}

// Recurses across the outer loop and adds to the list without emptying it; the membership test is
// what ends the recursion. A starting face without exactly one outer loop is still added, but
// nothing is searched beyond it.
void QVHoleChainFaceCollector::GetCoplanarGroup(int face, AQVList<int>& group) {
    if (!face || group.Find(face)) return;
    group.Append(face);
    const QVTagList outer = CollectorOuterLoops(face);
    if (outer.num_entry() != 1) return;
    const QVTagList fins = CollectorLoopFins(outer[0]);
    for (int i = 0; i < fins.num_entry(); ++i) {
        const int across = CollectorFaceAcross(fins[i]);
        if (!across || group.Find(across)) continue;
        if (CollectorOuterLoops(across).num_entry() != 1) continue;
        if (!AreFacesOnSameSurfaceEx(QVFace(face), QVFace(across))) continue;
        GetCoplanarGroup(across, group);
    }
}

// Has a side effect: while no axis is known, the face's own axis and point are adopted. A call
// made just to test a face can therefore fix the axis for the rest of the walk.
int QVHoleChainFaceCollector::IsCoaxialFace(int face) {
    QVUnitVector d;
    QVPosition p;
    if (!GetFaceAxis(face, d, p)) return 0;
    if (IsNullAxis()) {
        m_axis = d;
        m_axisPoint = p;
    }
    // Parallel is not enough. Projecting the collector's axis point onto the face's axis must
    // leave it where it is, otherwise the two axes run side by side.
    if (CollectorAxesParallel(m_axis, d)) return m_axisPoint.project(p, d) == m_axisPoint ? 1 : 0;
    if (GetFaceKind(face) == 2) return p.is_on_line(m_axis, m_axisPoint) ? 1 : 0;
    return 0;
}

// Checks that the face's ends line up with the axis point, then collects it. With the point at
// (0,0,0), ends (0,0,5) and (0,0,8) give (0,0,-5) and (0,0,-3), which are parallel and pass; ends
// (0,0,5) and (1,0,5) give a second vector of (-1,0,0) and are refused. Vectors no longer than
// QV_RESABS have no usable direction and skip the test.
int QVHoleChainFaceCollector::AcceptNextFace(int face) {
    QVPosition e1, e2;
    if (!GetFaceAxialEnds(face, e1, e2)) return 0;
    const QVVector a1 = m_axisPoint - e1;
    const QVVector a2 = e1 - e2;
    if (a1.len() > QV_RESABS && a2.len() > QV_RESABS && !CollectorAxesParallel(normalise(a1), normalise(a2))) return 0;
    // Refusing a face already held is what stops WalkCoaxialFaces from going back and forth
    // between two segments.
    if (ListHoldsFace(m_collected, face)) return 0;
    m_collected.Append(face);
    return 1;
}

// Finds the fins through which the hole goes on: those at the two axial extremes of the whole
// same-surface group. Answers 0 when the face has no outer loop or more than two, or the group has
// no boundary; a 1 can still come with an empty list.
int QVHoleChainFaceCollector::GetExitFins(int face, AQVList<int>& exits) {
    const int outerCount = CollectorOuterLoops(face).num_entry();
    if (outerCount < 1 || outerCount > 2) return 0;
    AQVList<int> group;
    GetSameSurfaceGroup(face, group);
    QVRegion region(group, 1);
    AQVList<QVBoundary*>& boundaries = region.GetBoundaryList();
    if (boundaries.GetCount() == 0) return 0;
    std::vector<int> fins;
    std::vector<QVPosition> axial;
    for (int b = 0; b < boundaries.GetCount(); ++b) {
        if (!boundaries[b]) continue;
        AQVList<int> coedges;
        GetFinCoEdgeTags(*boundaries[b], coedges);
        for (int i = 0; i < coedges.GetCount(); ++i) {
            if (!coedges[i]) continue;
            const QVCoEdge fin(coedges[i]);
            double t0 = 0, t1 = 0;
            QVPosition start, end;
            CoEdgeParamRange(fin, t0, t1, &start, &end);
            const QVPosition mid = fin.GetMidPos();
            const QVPosition ps = start.project(m_axisPoint, m_axis);
            const QVPosition pe = end.project(m_axisPoint, m_axis);
            const QVPosition pm = mid.project(m_axisPoint, m_axis);
            fins.push_back(coedges[i]);
            // Each fin is reduced to one point on the axis, the mean of its projected start, end
            // and middle, so a slanted or curved edge can be ranked by a single position.
            axial.emplace_back((ps.x() + pe.x() + pm.x()) / 3.0, (ps.y() + pe.y() + pm.y()) / 3.0,
                               (ps.z() + pe.z() + pm.z()) / 3.0);
        }
    }
    const int n = static_cast<int>(fins.size());
    std::vector<int> extremes;
    if (n == 1) {
        extremes.push_back(0);
    } else if (n >= 2) {
        double best = 0.0;
        int lo = -1, hi = -1;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) {
                const double d = axial[i].distance(axial[j]);
                // The margin keeps rounding noise from replacing a pair already found, and leaves
                // lo at -1 when all fins sit at the same height.
                if (d > best + 1e-8) {
                    best = d;
                    lo = i;
                    hi = j;
                }
            }
        if (lo >= 0) {
            extremes.push_back(lo);
            extremes.push_back(hi);
        } else if (n == 2) {
            extremes.push_back(0);
        }
    }
    // Without an axis there is no direction to rank a sphere's fins by, so each of them is an
    // exit.
    if (GetFaceKind(face) == 2 && IsNullAxis())
        for (int fin : fins) exits.AddUnique(fin);
    // Fins level with an extreme are exits as well, which covers rims split into several edges.
    // Positions 0, 4, 10 and 10 make fins 0 and 2 the extremes; fin 3 joins fin 2, and the fin at
    // 4 is left out.
    for (int e : extremes) {
        exits.AddUnique(fins[e]);
        for (int i = 0; i < n; ++i)
            if (axial[i].distance(axial[e]) <= QV_RESABS) exits.AddUnique(fins[i]);
    }
    return 1;
}

// Returns the coaxial face that continues the hole beyond the fin, or 0 where the chain ends. A
// curved face across the fin is itself the candidate; a plane is treated as a step, and the
// candidate is sought on its far side.
int QVHoleChainFaceCollector::StepAcrossFin(int finTag) {
    const QVCoEdge fin(finTag);
    const QVCoEdge partner(fin.GetPartner().GetTag());
    if (partner.GetTag() == 0) return 0;
    const int plane = partner.GetFace().GetTag();
    if (!plane) return 0;
    const QVTagList outer = CollectorOuterLoops(plane);
    const QVTagList inner = CollectorInnerLoops(plane);
    const int kind = GetFaceKind(plane);
    int candidate = 0;
    if (kind != 0) {
        candidate = plane;
    } else {
        AQVList<int> coplanar;
        GetCoplanarGroup(plane, coplanar);
        const int partnerLoop = partner.GetLoop().GetTag();
        int arrivesOnOuter = 0;
        for (int i = 0; i < outer.num_entry(); ++i)
            if (outer[i] == partnerLoop) arrivesOnOuter = 1;
        if (inner.num_entry() > 1) {
            return 0;
        } else if (inner.num_entry() == 1) {
            // The step is a ring, crossed from whichever loop was reached to the other one. Coming
            // down a wide bore, the walk arrives on the outer loop and goes on through the inner
            // loop into the narrower bore; coming up the narrow bore, it does the reverse.
            if (arrivesOnOuter) {
                for (int i = 0; i < inner.num_entry() && !candidate; ++i) {
                    const QVTagList fins = CollectorLoopFins(inner[i]);
                    const int across = fins.num_entry() > 0 ? CollectorFaceAcross(fins[0]) : 0;
                    if (across && IsCoaxialFace(across)) candidate = across;
                }
            } else if (outer.num_entry() > 0) {
                const QVTagList fins = CollectorLoopFins(outer[0]);
                // An outer loop of several edges is not followed, so a plane with a more complex
                // outline, such as a part's outside face, ends the chain.
                if (fins.num_entry() == 1) {
                    const int across = CollectorFaceAcross(fins[0]);
                    if (across && IsCoaxialFace(across)) candidate = across;
                }
            }
        } else if (outer.num_entry() > 0) {
            const QVTagList fins = CollectorLoopFins(outer[0]);
            // A disc of one or two edges closes the hole.
            if (fins.num_entry() <= 2) return 0;
            QVPosition centre;
            QVVector radiusVector;
            // This handles a ring cut into pieces, which has no inner loop. Arriving on an arc of
            // radius 8, the loop passes over the straight cuts and takes the face behind the
            // concentric arc of radius 5. An arc of equal radius belongs to the same rim and is
            // skipped.
            if (partner.GetSimpleCurveKind(&centre, &radiusVector) == 1) {
                for (int i = 0; i < fins.num_entry(); ++i) {
                    if (fins[i] == partner.GetTag()) continue;
                    QVPosition otherCentre;
                    QVVector otherRadius;
                    if (QVCoEdge(fins[i]).GetSimpleCurveKind(&otherCentre, &otherRadius) != 1) continue;
                    if (!(otherCentre == centre)) continue;
                    if (std::fabs(otherRadius.len() - radiusVector.len()) < QV_RESABS) continue;
                    const int across = CollectorFaceAcross(fins[i]);
                    if (across) candidate = across;
                }
            }
        }
        if (!candidate) return 0;
        const QVUnitVector normal = QVFace(plane).GetPlaneNormal();
        // Only planes square to the axis become shoulders, together with their coplanar
        // neighbours. CollectChainFaces later has to reach every one of them.
        if (CollectorAxesParallel(normal, m_axis)) {
            m_shoulders.AddUnique(plane);
            for (int i = 0; i < coplanar.GetCount(); ++i) m_shoulders.AddUnique(coplanar[i]);
        }
    }
    // A sphere reached directly has no direction to compare, so it qualifies when its centre lies
    // on the axis within QV_RESABS. With no axis known yet, the chain cannot continue through it.
    if (kind == 2) {
        if (IsNullAxis()) return 0;
        QVPosition centre;
        double radius = 0;
        if (!MILFace(candidate).GetSphereParams(centre, radius).IsOk()) return 0;
        return centre.distance(centre.project(m_axisPoint, m_axis)) <= QV_RESABS ? candidate : 0;
    }
    return IsCoaxialFace(candidate) ? candidate : 0;
}

// Depth-first walk through every exit of the face. The 0 answer means that the exits of this face
// could not be found; dead ends, and failures deeper in the recursion, still give 1.
int QVHoleChainFaceCollector::WalkCoaxialFaces(int face) {
    AQVList<int> exits;
    if (!GetExitFins(face, exits)) return 0;
    for (int i = 0; i < exits.GetCount(); ++i) {
        const int next = StepAcrossFin(exits[i]);
        if (!next || !AcceptNextFace(next)) continue;
        AQVList<int> group;
        GetSameSurfaceGroup(next, group);
        // Adding the whole group at once means that the other pieces of a split wall are refused
        // by AcceptNextFace if the walk meets them again.
        for (int g = 0; g < group.GetCount(); ++g) m_collected.AddUnique(group[g]);
        WalkCoaxialFaces(next);
    }
    return 1;
}

int QVHoleChainFaceCollector::CollectFromSeed(int seed) {
    QVUnitVector d;
    QVPosition p;
    if (!GetFaceAxis(seed, d, p)) return 0;
    m_axis = d;
    AQVList<int> group;
    GetSameSurfaceGroup(seed, group);
    const QVPosition start = GetCoEdgeStartPos(GetFaceFirstLoop(QVFace(seed)).GetFirstCoEdge());
    // Places the reference point on the axis level with the start of the seed's first edge,
    // instead of wherever the surface's own origin lies.
    m_axisPoint = start.project(p, m_axis);
    m_collected.AddUnique(seed);
    for (int i = 0; i < group.GetCount(); ++i) m_collected.AddUnique(group[i]);
    int walked = WalkCoaxialFaces(seed);
    // A lone sphere gives no axis and may have no boundary to leave by, yet it counts as a
    // complete chain.
    if (IsNullAxis() && m_collected.GetCount() == 1 && GetFaceKind(m_collected[0]) == 2) walked = 1;
    return walked;
}

// Answers 0 for a planar seed, a failed walk or a set that is not connected, and leaves the output
// list untouched in those cases. On success the faces are appended in the order in which adjacency
// reaches them, starting from the last one collected.
int QVHoleChainFaceCollector::CollectChainFaces(int seed, AQVList<int>& out) {
    const MILResult<int> planar = IsPlanarFace(MILFace(seed));
    if (planar.GetValue() == 1) return 0;
    if (!CollectFromSeed(seed)) return 0;
    const AQVList<int> faces(m_collected);
    const AQVList<int> shoulders(m_shoulders);
    if (faces.GetCount() == 0) return 0;
    const int total = faces.GetCount() + shoulders.GetCount();
    AQVList<int> visited;
    int current = faces[faces.GetCount() - 1];
    visited.Append(current);
    int step = 0;
    // The visited list doubles as the queue, with step as its read position. For bores A and B
    // joined by shoulder S, total is 3: B reaches S, then S reaches A, and the third entry
    // completes the set. If step catches up with the list first, some face cannot be reached and
    // the answer is 0.
    while (current) {
        ++step;
        AQVList<int> group;
        if (GetFaceKind(current) == 0)
            GetCoplanarGroup(current, group);
        else
            GetSameSurfaceGroup(current, group);
        for (int i = 0; i < group.GetCount(); ++i)
            if (faces.Find(group[i])) visited.AddUnique(group[i]);
        QVTagList adjacent;
        GetAdjacentFacesByLoop(QVFace(current), adjacent, nullptr, nullptr);
        for (int i = 0; i < adjacent.num_entry(); ++i)
            if (faces.Find(adjacent[i])) visited.AddUnique(adjacent[i]);
        for (int i = 0; i < adjacent.num_entry(); ++i)
            if (shoulders.Find(adjacent[i])) visited.AddUnique(adjacent[i]);
        if (visited.GetCount() == total) {
            out.AddAll(visited);
            return 1;
        }
        current = step < total && visited.GetCount() != step ? visited[step] : 0;
    }
    return 0;
}
