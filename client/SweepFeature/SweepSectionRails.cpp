// The rails of the section face of a swept cut's removal volume, the sweep path chosen among them,
// the side-by-side test of the rails and the profile cap of the volume; and points of a face away
// from its edges.
#include <cmath>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/MILSurface.h"
#include "SweepFeature/SweepSectionSupport.h"
#include "SweepFeature/WQCSweepRecognizer.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"

using namespace sweep_section;

// Turns the outline of a section face into two rails, judges them, and picks the end cap that
// carries the profile. A rail is an ordered list of co-edge tags; the paired tests compare entry i
// of one list with entry i of the other, so the collection order matters. Rails must be collected
// before they can be matched, chosen as the path or tested for alignment. The cap search works
// apart from the rails, on the faces of the removal volume and of the part, and relies on sample
// points kept off face edges to tell which part face lies on a cap's plane.
void WQCSweepRecognizer::CollectSectionRail(const QVCoEdge& start, int e, int f, int sectionFace, QVTagList& rail) {
    const QVTagList loop = FirstOuterLoopCoEdges(sectionFace);
    QVTagList own;
    own.push(start.GetTag());
    int current = start.GetTag();
    // Each pass appends one co-edge of the loop or ends the collection.
    for (int pass = 0; pass < loop.num_entry(); ++pass) {
        int next = 0;
        for (int i = 0; i < loop.num_entry() && !next; ++i) {
            const int candidate = loop[i];
            if (own.find(candidate)) continue;
            const int across = QVCoEdge(candidate).GetAdjacentFace().GetTag();
            // Co-edges bordering e or f separate the two rails. Skipping them ends the walk at an
            // end face instead of letting it run round into the other rail.
            if (across == e || across == f) continue;
            if (CoEdgesTouch(current, candidate)) next = candidate;
        }
        if (!next) break;
        own.push(next);
        current = next;
    }
    rail.PushAll(own);
}

int WQCSweepRecognizer::RailCurveKindsMatch(const QVTagList& railI, const QVTagList& railJ) {
    const int n = railI.num_entry() < railJ.num_entry() ? railI.num_entry() : railJ.num_entry();
    for (int i = 0; i < n; ++i) {
        const int a = GetCurveKind(GetCurveOfEdge(QVCoEdge(railI[i]).GetEdge()));
        const int b = GetCurveKind(GetCurveOfEdge(QVCoEdge(railJ[i]).GetEdge()));
        // Kinds 3 and 4 may stand against each other; other kinds must be equal. Entries past the
        // shorter list are not compared, so the caller checks the counts itself.
        if (a == b || (a == 3 && b == 4) || (a == 4 && b == 3)) continue;
        return 0;
    }
    return 1;
}

double WQCSweepRecognizer::SumCoEdgeLengths(const QVTagList& coedges) {
    double sum = 0.0;
    for (int i = 0; i < coedges.num_entry(); ++i) sum += QVCoEdge(coedges[i]).GetLength();
    return sum;
}

int WQCSweepRecognizer::IsSmoothRail(const QVTagList& rail) {
    for (int i = 0; i + 1 < rail.num_entry(); ++i) {
        QVPosition sa, ea, sb, eb;
        EdgeEnds(QVCoEdge(rail[i]).GetEdge().GetTag(), sa, ea);
        EdgeEnds(QVCoEdge(rail[i + 1]).GetEdge().GetTag(), sb, eb);
        QVVector a, b;
        if (!ChordsFromSharedEnd(sa, ea, sb, eb, a, b)) continue;
        // The chords are taken from the shared end, so a straight continuation measures 180
        // degrees and a square corner 90. Both pass; a fold back to 60 does not.
        if (AngleDegrees(a.normalize(), b.normalize()) < 70.0) return 0;
    }
    return 1;
}

QVTagList WQCSweepRecognizer::ChooseSweepPath(const QVTagList& railI, const QVTagList& railJ,
                                              const AQVList<int>&) {
    const int smoothI = IsSmoothRail(railI);
    const int smoothJ = IsSmoothRail(railJ);
    // Two smooth rails compete on length, and equal lengths give railJ. If neither is smooth, the
    // empty list returned below tells the caller there is no path.
    if (smoothI && smoothJ) return SumCoEdgeLengths(railI) > SumCoEdgeLengths(railJ) ? railI : railJ;
    if (smoothI) return railI;
    if (smoothJ) return railJ;
    return QVTagList();
}

int WQCSweepRecognizer::AreRailsAligned(const QVTagList& railI, const QVTagList& railJ, int e, int f, int) {
    const QVUnitVector ne = UnitPlaneNormal(e);
    const QVUnitVector nf = UnitPlaneNormal(f);
    const double dot = static_cast<const QVVector&>(ne) % static_cast<const QVVector&>(nf);
    if (!Within(dot, 1.0) && !Within(dot, -1.0)) return 0;
    const int n = railI.num_entry() < railJ.num_entry() ? railI.num_entry() : railJ.num_entry();
    for (int i = 0; i < n; ++i) {
        QVPosition sa, ea, sb, eb;
        EdgeEnds(QVCoEdge(railI[i]).GetEdge().GetTag(), sa, ea);
        EdgeEnds(QVCoEdge(railJ[i]).GetEdge().GetTag(), sb, eb);
        const auto midpoint = [](const QVPosition& p, const QVPosition& q) { return p + (q - p) * 0.5; };
        // Finds which ends of the two edges belong together, since they may run in opposite
        // directions. For edges (0,0)-(10,0) and (0,2)-(10,2), d1 is 10 and d2 is 0, so start is
        // paired with start; with the second edge reversed, d1 is 0 and d2 is 10, and start is
        // paired with end.
        const double d1 = midpoint(sa, sb).distance(midpoint(ea, eb));
        const double d2 = midpoint(sa, eb).distance(midpoint(sb, ea));
        QVVector u, v;
        if (!(d2 < d1)) {
            u = sa - eb;
            v = ea - sb;
        } else {
            u = sa - sb;
            v = ea - eb;
        }
        for (const QVVector& w : {u, v}) {
            // A vector joining paired ends must lie in the end planes, so its component along
            // their normal has to vanish. One pair of ends shifted along the normal is enough to
            // reject the rails.
            const double along = static_cast<const QVVector&>(w.normalize()) % static_cast<const QVVector&>(ne);
            if (std::fabs(along) >= QV_RESABS) return 0;
        }
    }
    return 1;
}

int WQCSweepRecognizer::IsPointOnFaceEdge(int face, const QVPosition& position) {
    QVTagList edges;
    GetFaceEdges(MILFace(face), edges);
    for (int i = 0; i < edges.num_entry(); ++i) {
        QVPosition closest;
        if (GetClosestPointOnEdge(QVEdge(edges[i]), position, closest, nullptr) &&
            closest.distance(position) < QV_RESABS)
            return 1;
    }
    return 0;
}

// Tries 20 points on the diagonal of the parameter box, from its low corner up to 95 percent, and
// returns the first whose projection onto the face is off the edges. The projection is needed
// because the box can reach beyond the trimmed face. If no point qualifies, the interior point is
// projected and returned without the edge test.
QVPosition WQCSweepRecognizer::GetFaceSamplePoint(int face) {
    const MILFace f(face);
    double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
    if (GetFaceUVBox(QVFace(face), u0, u1, v0, v1)) {
        const MILSurface surface = f.GetSurface();
        for (int i = 0; i < 20; ++i) {
            const double u = u0 + i * (u1 - u0) / 20.0;
            const double v = v0 + i * (v1 - v0) / 20.0;
            QVPosition at;
            QVUnitVector normal;
            if (surface.Evaluate(u, v, at, normal).GetStatus() != 0) continue;
            const QVPosition onFace = f.GetClosestPointOn(at).GetValue();
            if (!IsPointOnFaceEdge(face, onFace)) return onFace;
        }
    }
    return f.GetClosestPointOn(InteriorPoint(face)).GetValue();
}

int WQCSweepRecognizer::AreCapsAlike(int h, int o) {
    const QVTagList loopH = FirstOuterLoopCoEdges(h);
    const QVTagList loopO = FirstOuterLoopCoEdges(o);
    if (loopH.num_entry() != loopO.num_entry()) return 0;
    const auto straight = [](const QVTagList& loop) {
        int count = 0;
        for (int i = 0; i < loop.num_entry(); ++i) {
            QVPosition point;
            QVVector direction;
            const MILEdge edge{QVCoEdge(loop[i]).GetEdge().GetTag()};
            const MILResult<int> line = edge.GetLineParams(point, direction);
            if (line.IsOk() && line.GetValue() == 1) ++count;
        }
        return count;
    };
    if (straight(loopH) != straight(loopO)) return 0;
    const double a = QVFace(h).GetArea();
    const double b = QVFace(o).GetArea();
    if (a == 0.0) return 0;
    // The difference is measured against h, so the order of the arguments matters slightly. Areas
    // 100 and 102 differ by 0.02 and pass; 100 and 105 differ by 0.05 and fail.
    return std::fabs(a - b) / a > 0.03 + QV_RESABS ? 0 : 1;
}

QVFace WQCSweepRecognizer::FindProfileCap(const QVBody& volume, const QVBody& body, int first, int second) {
    QVTagList faces, candidates;
    volume.GetAllFaces(faces);
    CollectEndPlaneFaces(faces, first, second, candidates);
    if (candidates.num_entry() != 2 || !candidates[0] || !candidates[1]) return QVFace();
    const int h = candidates[0];
    const int o = candidates[1];
    if (!AreCapsAlike(h, o)) return QVFace();
    const QVPosition sh = GetFaceSamplePoint(h);
    const QVPosition so = GetFaceSamplePoint(o);
    const QVUnitVector nh = UnitPlaneNormal(h);
    const QVUnitVector no = UnitPlaneNormal(o);
    QVTagList partFaces;
    body.GetAllFaces(partFaces);
    int fh = 0, fo = 0;
    // For each cap, keeps the first part face in body order whose sample point lies on the cap's
    // plane. The scan stops as soon as both are found.
    for (int i = 0; i < partFaces.num_entry() && (!fh || !fo); ++i) {
        const QVPosition s = GetFaceSamplePoint(partFaces[i]);
        if (!fh && s.is_on_plane(sh, nh)) fh = partFaces[i];
        if (!fo && s.is_on_plane(so, no)) fo = partFaces[i];
    }
    if (!fh || !fo) return QVFace(h);
    // The cap whose part face is larger wins, and equal areas give o. The areas compared are those
    // of the part faces, as the caps themselves have already passed as alike.
    int cap = QVFace(fh).GetArea() > QVFace(fo).GetArea() ? h : o;
    const QVTagList outline = FirstOuterLoopCoEdges(cap);
    // An outline of two co-edges, exactly one of them circular, reverses the choice just made.
    if (outline.num_entry() == 2) {
        const int k0 = QVCoEdge(outline[0]).GetCurveCircleParams(nullptr, nullptr);
        const int k1 = QVCoEdge(outline[1]).GetCurveCircleParams(nullptr, nullptr);
        if ((k0 == 0 && k1 == 1) || (k0 == 1 && k1 == 0)) cap = cap == h ? o : h;
    }
    return QVFace(cap);
}

void WQCSweepRecognizer::FindClosestLoopEdge(const QVPosition& position, int face, QVEdge& edge) {
    QVTagList outerLoops;
    GetFaceOuterInnerLoops(QVFace(face), &outerLoops, nullptr);
    double best = 0.0;
    int kept = 0;
    for (int l = 0; l < outerLoops.num_entry(); ++l) {
        QVTagList coedges;
        QVLoop(outerLoops[l]).GetCoEdges(coedges);
        for (int i = 0; i < coedges.num_entry(); ++i) {
            const QVEdge e = QVCoEdge(coedges[i]).GetEdge();
            QVPosition closest;
            if (!GetClosestPointOnEdge(e, position, closest, nullptr)) continue;
            const double d = closest.distance(position);
            // A later edge must be closer by more than the tolerance to replace the kept one, so
            // near ties stay with the first edge in loop order. If no edge gives a closest point,
            // the caller's edge is left unchanged.
            if (!kept || d < best - kTightTolerance) {
                kept = e.GetTag();
                best = d;
            }
        }
    }
    if (kept) edge = QVEdge(kept);
}

int WQCSweepRecognizer::AreEdgeListsParallel(const QVTagList& a, const QVTagList& b) {
    if (a.num_entry() == 0 || b.num_entry() == 0 || a.num_entry() != b.num_entry()) return 0;
    for (int i = 0; i < a.num_entry(); ++i) {
        QVPosition sa, ea, sb, eb;
        EdgeEnds(QVCoEdge(a[i]).GetEdge().GetTag(), sa, ea);
        EdgeEnds(QVCoEdge(b[i]).GetEdge().GetTag(), sb, eb);
        const double angle = AngleDegrees((ea - sa).normalize(), (eb - sb).normalize());
        // Edges may run in opposite directions: 2 and 178 degrees both pass, 10 fails. The angle
        // is taken between end-to-end chords, so the bulge of a curved edge has no influence.
        if (angle > 4.0 && angle < 176.0) return 0;
    }
    return 1;
}
