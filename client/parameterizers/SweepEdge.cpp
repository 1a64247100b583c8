// The sweep edge of a swept face set and the iso-curve direction tests of a face.
#include <cmath>
#include <cstring>
#include <utility>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVSurface.h"
#include "featuremodel/QVCurveUtil.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/QVPocketParameterizer.h"
#include "parameterizers/QVSweepParameterizer.h"
#include "profiles/QVFaceUtil.h"

namespace {

// The dot product of two unit vectors can round to just above 1, where acos gives NaN; clamped, it
// gives angle 0. A NaN would make both angle comparisons false and the direction code -2.
double SweepEdgeAcos(double c) { return std::acos(c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c)); }

void SweepEdgeDeleteCurve(QVCurve& curve) {
    if (!curve.IsNull() && MDLIsEntity(curve.GetTag())) DeleteCurveEntity(curve);
    curve = QVCurve();
}

// The constant-u and constant-v curves of the surface through the position; 0 (and no curve kept)
// when either cannot be made.
int SweepEdgeIsoCurves(const QVSurface& surface, const QVPosition& p, int snapNegative, QVCurve& s, QVCurve& r) {
    double uv[2] = {0.0, 0.0};
    surface.GetParam(p, uv);
    for (double& t : uv) {
        // With snapNegative a parameter of -0.3 becomes 0 and 5e-9 stays; without it -0.3 stays
        // and 5e-9 becomes 0.
        if (snapNegative ? t < 0.0 : std::fabs(t) < 1e-8) t = 0.0;
    }
    surface.MakeIsoparamCurve(s, 0, uv[0]);
    surface.MakeIsoparamCurve(r, 1, uv[1]);
    // Both curves or neither: a lone curve is deleted here, so callers have nothing to free after
    // a 0.
    if (!s.IsNull() && !r.IsNull()) return 1;
    SweepEdgeDeleteCurve(s);
    SweepEdgeDeleteCurve(r);
    return 0;
}

// a1 and a2: the angles of the coedge's start tangent with the two iso-curves at p; 0 when the
// parameters cannot be had (the curves are deleted in every case).
int SweepEdgeIsoAngles(const QVCoEdge& c, const QVPosition& p, QVCurve& s, QVCurve& r, double& a1, double& a2) {
    double ts = 0.0, tr = 0.0;
    const int ok = GetCurveParamAt(s, p, &ts) && GetCurveParamAt(r, p, &tr);
    if (ok) {
        QVUnitVector us, ur;
        EvalCurveAt(s, ts, &us);
        EvalCurveAt(r, tr, &ur);
        const QVUnitVector t = c.GetStartTangent();
        // The absolute value ignores which way a curve runs: a dot product of -1 gives angle 0,
        // like +1, so both angles lie between 0 and pi/2.
        a1 = SweepEdgeAcos(std::fabs(t % us));
        a2 = SweepEdgeAcos(std::fabs(t % ur));
    }
    SweepEdgeDeleteCurve(s);
    SweepEdgeDeleteCurve(r);
    return ok;
}

// 1 when the body is a part (not 0) and every wall is one of its faces.
int SweepEdgeWallsOfBody(const AQVList<int>& walls, int body) {
    // An empty wall list counts as no match, so it is measured and not stored.
    if (body == 0 || walls.GetCount() == 0) return 0;
    for (int i = 0; i < walls.GetCount(); ++i)
        if (walls[i] == 0 || QVFace(walls[i]).GetBody().GetTag() != body) return 0;
    return 1;
}

// Head of the chain of open scopes, each holding the one before it in m_previous. Scopes must end
// in the reverse order of their making, as stack objects do, or the head would point to a scope
// that is gone.
QVSweepEdgeScope*& ActiveSweepEdgeScope() {
    static QVSweepEdgeScope* active = nullptr;
    return active;
}

int SweepEdgeSurfaceKind(int face) {
    int type = 7, fromCache = 0;
    // A failed query gives 7, a kind MeasureSingleFaceSweepEdge does not handle, so such a wall
    // ends that search with 0.
    if (!MILFace(face).GetSimplifiedSurfaceType(type, fromCache).IsOk()) return 7;
    return type;
}

}  // namespace

QVSweepEdgeScope::QVSweepEdgeScope(int body) : m_body(body), m_previous(ActiveSweepEdgeScope()) {
    ActiveSweepEdgeScope() = this;
}

QVSweepEdgeScope::~QVSweepEdgeScope() {
    ActiveSweepEdgeScope() = m_previous;
}

int QVSweepParameterizer::GetIsoDirection(QVFace& face, int& code) {
    const QVSurface surface = GetSurfaceOfFace(face);
    // A face without an outer loop (a band between two rims) has no first coedge to ask.
    const QVLoop outer = face.GetOuterLoop();
    if (surface.IsNull() || outer.IsNull()) return 0;
    const QVCoEdge c = outer.GetFirstCoEdge();
    if (c.IsNull()) return 0;
    QVPosition p = c.GetMidPos();
    QVCurve s, r;
    if (!SweepEdgeIsoCurves(surface, p, 0, s, r)) {
        // When no pair of curves can be made at the middle of the coedge, its start is tried
        // before giving up. The angles are then taken at whichever position worked.
        p = GetCoEdgeStartPos(c);
        if (!SweepEdgeIsoCurves(surface, p, 0, s, r)) return 0;
    }
    double a1 = 0.0, a2 = 0.0;
    if (!SweepEdgeIsoAngles(c, p, s, r, a1, a2)) return 0;
    // The smaller angle tells which curve the coedge follows. Along a constant-v curve that
    // crosses the u curve squarely, a1 is pi/2 and a2 is 0, giving 0; at 45 degrees to both, the
    // angles tie and give -2. The return value is 1 even for -2, so callers must look at the code
    // too.
    code = a1 > a2 ? 0 : (a2 > a1 ? 1 : -2);
    return 1;
}

int QVSweepParameterizer::GetIsoDirectionAlongEdge(QVFace& face, QVEdge& edge, int& code) {
    const QVSurface surface = GetSurfaceOfFace(face);
    const QVCoEdge c = GetEdgeFirstCoEdge(edge);
    if (surface.IsNull() || c.IsNull()) return 0;
    const QVPosition p = GetCoEdgeStartPos(c);
    QVCurve s, r;
    if (!SweepEdgeIsoCurves(surface, p, 1, s, r)) return 0;
    double a1 = 0.0, a2 = 0.0;
    if (!SweepEdgeIsoAngles(c, p, s, r, a1, a2)) return 0;
    // Reversed against GetIsoDirection: an edge along the constant-u curve has a1 near 0 and a2
    // near pi/2 and gives 0 here, where the other method gives 1.
    code = a2 > a1 ? 0 : (a1 > a2 ? 1 : -2);
    return 1;
}

int QVSweepParameterizer::AreCurvesEquidistant(const QVTagList& curves, double tolerance) {
    QVCurveUtil util;
    // Neighbours are compared, so five curves take four tests and a list of none or one passes.
    // The distance of a pair is not kept: gaps of 2 and then 3 still pass, as long as each pair is
    // parallel by itself.
    for (int i = 0; i + 1 < curves.num_entry(); ++i) {
        double distance = 0.0;
        if (!util.AreCurvesParallel(QVCurve(curves[i]), QVCurve(curves[i + 1]), distance, tolerance)) return 0;
    }
    return 1;
}

int QVSweepParameterizer::AreCurvesEquidistantAlong(const QVTagList& curves, double tolerance,
                                                    const QVTagList& cross) {
    QVCurveUtil util;
    for (int i = 0; i + 1 < curves.num_entry(); ++i) {
        double distance = 0.0;
        if (!util.AreCurvesParallelAcross(QVCurve(curves[i]), QVCurve(curves[i + 1]), distance, cross, tolerance))
            return 0;
    }
    return 1;
}

int QVSweepParameterizer::CheckIsoCurves(QVTagList& curves, QVTagList& cross, double tolerance, int mode) {
    int pass = 1;
    // Either test passing passes; both only read the curves, so the pairwise test, which needs no
    // intersections with the cross curves, is asked first and the costlier one only when it fails.
    if (mode == 0)
        pass = AreCurvesEquidistant(curves, tolerance) || AreCurvesEquidistantAlong(curves, tolerance, cross);
    else if (mode == 1)
        pass = AreCurvesEquidistant(curves, tolerance);
    // On success the curves stay with the caller, who must delete them; after a failure the caller
    // can return at once, since both lists are already freed.
    if (pass) return 1;
    DeleteCurveList(curves);
    DeleteCurveList(cross);
    return 0;
}

int QVSweepParameterizer::RejectSweepEdges(const AQVList<int>&) { return 0; }

int QVSweepParameterizer::OrderSweepEdges(QVUtilPocketFeature* record, AQVList<int>& edges) {
    if (!record) return 0;
    const AQVList<int>& walls = *record->GetWalls();
    int currentEdge = 0, currentFace = 0;
    // The walk starts at an open end: an edge with both faces among the walls, or neither, is
    // passed over. If there is no such end, as in a closed ring, the list comes back empty and the
    // result is still 1.
    for (int i = 0; i < edges.GetCount() && !currentEdge; ++i) {
        QVFace f, g;
        GetEdgeFaces(QVEdge(edges[i]), f, g);
        const int inF = walls.Find(f.GetTag()), inG = walls.Find(g.GetTag());
        if (inF != inG) {
            currentEdge = edges[i];
            currentFace = inF ? f.GetTag() : g.GetTag();
        }
    }
    AQVList<int> ordered;
    if (currentEdge) ordered.Append(currentEdge);
    // Example: walls A, B, C and edges 3 (B to C), 1 (outside to A), 2 (A to B). Edge 1 starts on
    // A, edge 2 leads to B, edge 3 to C, and C has no other listed edge, so the order becomes 1,
    // 2, 3. The wall count bounds the steps, so a walk that runs in a circle ends.
    for (int step = 0; step < walls.GetCount() && currentEdge; ++step) {
        QVTagList faceEdges;
        GetFaceEdges(MILFace(currentFace), faceEdges);
        int next = 0;
        for (int k = 0; k < faceEdges.num_entry() && !next; ++k)
            if (faceEdges[k] != currentEdge && edges.Find(faceEdges[k])) next = faceEdges[k];
        if (!next) break;
        ordered.AddUnique(next);
        QVFace f, g;
        GetEdgeFaces(QVEdge(next), f, g);
        // Step to the face on the other side of the edge just crossed.
        currentFace = f.GetTag() == currentFace ? g.GetTag() : f.GetTag();
        currentEdge = next;
    }
    edges.RemoveAll();
    for (int i = 0; i < ordered.GetCount(); ++i) edges.Append(ordered[i]);
    return 1;
}

int QVSweepParameterizer::FindSweepEdge(QVUtilPocketFeature* record, QVEdge& edge, double* taper,
                                        QVUnitVector* direction, int mode) {
    if (!record) return 0;
    if (taper) *taper = 0.0;
    // Cleared before any test, so an early return leaves a null edge and not the caller's old one.
    // The direction is not reset: it keeps its old value unless a uniform taper is found.
    edge = QVEdge();
    const double t = m_options.GetSweepTolerance();
    AQVList<int> walls;
    const AQVList<int>& blends = *record->GetWallBlends();
    for (int i = 0; i < record->GetWalls()->GetCount(); ++i)
        if (!blends.Find((*record->GetWalls())[i])) walls.Append((*record->GetWalls())[i]);
    // A wall blend between exactly two walls belongs to the walls.
    const AQVList<int> plainWalls = walls;
    // Neighbours are looked up in the copy made before this loop, so a blend taken in earlier does
    // not count as a wall for the next one. A blend touching one wall and another blend has one
    // match and stays out.
    for (int i = 0; i < blends.GetCount(); ++i) {
        QVTagList adjacent;
        GetAdjacentFacesByLoop(QVFace(blends[i]), adjacent, nullptr, nullptr);
        AQVList<int> met;
        for (int k = 0; k < adjacent.num_entry(); ++k)
            if (plainWalls.Find(adjacent[k])) met.AddUnique(adjacent[k]);
        if (met.GetCount() == 2) walls.AddUnique(blends[i]);
    }
    if (walls.GetCount() == 0) return 0;

    AQVList<int> lateral;
    for (int i = 0; i < walls.GetCount(); ++i) {
        QVTagList outer, inner;
        GetFaceLoopEdges(QVFace(walls[i]), &outer, &inner);
        for (const QVTagList* loop : {&outer, &inner})
            for (int k = 0; k < loop->num_entry(); ++k) {
                const QVCoEdge c((*loop)[k]);
                const int across = c.GetAdjacentFace().GetTag();
                // The face across may also be a blend that was not taken in above. AddUnique is
                // needed because an edge between two walls is met once from each of them.
                if (blends.Find(across) || walls.Find(across)) lateral.AddUnique(c.GetEdge().GetTag());
            }
    }
    // With one or two walls each edge is kept, so two walls that meet in two edges still give a
    // pair to compare below.
    if (walls.GetCount() > 2) {
        // One edge per pair of faces.
        AQVList<int> kept;
        for (int i = 0; i < lateral.GetCount(); ++i) {
            const QVCoEdge c = GetEdgeFirstCoEdge(QVEdge(lateral[i]));
            const int f = c.GetFace().GetTag(), g = c.GetAdjacentFace().GetTag();
            int seen = 0;
            for (int k = 0; k < kept.GetCount() && !seen; ++k) {
                const QVCoEdge d = GetEdgeFirstCoEdge(QVEdge(kept[k]));
                const int p = d.GetFace().GetTag(), q = d.GetAdjacentFace().GetTag();
                // The first coedge can lie on either face, so the pair is compared both ways
                // round.
                seen = (p == f && q == g) || (p == g && q == f);
            }
            if (!seen) kept.Append(lateral[i]);
        }
        lateral = kept;
    }
    const int n = lateral.GetCount();
    // Each test overwrites congruent and the first failure ends the loop, so 1 at the end means
    // that the pairs tested by AreEdgesParallel all passed. With a single edge there is no pair,
    // congruent stays 0 and the taper is computed.
    int notParallel = 0, congruent = 0;
    QVCurveUtil util;
    for (int i = 0; i + 1 < n; ++i) {
        const QVEdge a(lateral[i]), b(lateral[i + 1]);
        if (GetEdgeCurveKind(a) == 0 && GetEdgeCurveKind(b) == 0) {
            auto startTangent = [](const QVEdge& e) {
                const QVCurve curve = GetCurveOfEdge(e);
                double p = 0.0;
                QVUnitVector u;
                if (GetCurveParamAt(curve, GetEdgeStartPos(e), &p)) EvalCurveAt(curve, p, &u);
                return u;
            };
            QVUnitVector ta = startTangent(a);
            const QVUnitVector tb = startTangent(b);
            // Edges may run opposite ways; turning one tangent makes 180 degrees count as 0.
            if ((ta % tb) < 0.0) ta = -ta;
            double angle = 0.0;
            QVVector(ta).angle(QVVector(tb), angle);
            if (!(std::fabs(angle - 1e-6) < QV_RESABS)) {
                notParallel = 1;
                break;
            }
        }
        double distance = 0.0;
        congruent = util.AreEdgesParallel(a, b, distance, t);
        if (!congruent) break;
    }

    // Returns before the taper step, so taper stays 0 here. It also ensures that lateral[0] exists
    // further down.
    if (notParallel == 0 && n == 0) {
        // A single swept face: an edge along which its iso-curves run equidistant.
        return FindSingleFaceSweepEdge(walls, t, mode, edge);
    }

    // Edges that are not parallel may come from tapered walls. Without an axis the search fails;
    // with one, a taper that is not uniform leaves the outputs alone and an edge is still chosen.
    if (notParallel == 1 || congruent == 0) {
        QVPocketParameterizer pp;
        QVUnitVector d;
        if (pp.ComputeWallAxisDirection(walls, record, d) == 0) return 0;
        QVPocketTaperInfo info;
        pp.ComputeWallTaper(record, QVVector(d), &info);
        if (info.IsUniform() == 1) {
            if (taper) *taper = info.GetTaperAngle();
            if (direction) *direction = d;
        }
    }
    if (RejectSweepEdges(lateral) == 1) return 0;
    // The first edge is the fallback when none is straight: for curved, straight, straight the
    // second is taken, for curved, curved the first.
    edge = QVEdge(lateral[0]);
    for (int i = 0; i < n; ++i) {
        if (GetEdgeCurveKind(QVEdge(lateral[i])) == 0) {
            edge = QVEdge(lateral[i]);
            break;
        }
    }
    return 1;
}

int QVSweepParameterizer::FindSingleFaceSweepEdge(const AQVList<int>& walls, double tolerance, int mode,
                                                  QVEdge& edge) {
    QVSweepEdgeScope* scope = ActiveSweepEdgeScope();
    // The wall check is repeated on each call, since a scope can be open while walls of another
    // body are searched.
    if (!scope || !SweepEdgeWallsOfBody(walls, scope->m_body))
        return MeasureSingleFaceSweepEdge(walls, tolerance, mode, edge);
    QVSweepEdgeScope::Key key;
    std::get<0>(key).reserve(static_cast<size_t>(walls.GetCount()));
    // The order is part of the key because the search depends on it: a later wall can replace the
    // edge an earlier one gave.
    for (int i = 0; i < walls.GetCount(); ++i) std::get<0>(key).push_back(walls[i]);
    // The bits are compared, not the value, so tolerances match only when exactly equal and the
    // map's ordering holds for any double.
    std::memcpy(&std::get<1>(key), &tolerance, sizeof tolerance);
    std::get<2>(key) = mode;
    const auto kept = scope->m_answers.find(key);
    if (kept != scope->m_answers.end()) {
        // Failures are answered from here too. The edge is written even when null, so the caller
        // gets the same outputs as from a measurement.
        edge = kept->second.edge != 0 ? QVEdge(kept->second.edge) : QVEdge();
        return kept->second.result;
    }
    QVSweepEdgeScope::Answer answer;
    answer.result = MeasureSingleFaceSweepEdge(walls, tolerance, mode, edge);
    answer.edge = edge.GetTag();
    scope->m_answers.emplace(std::move(key), answer);
    return answer.result;
}

int QVSweepParameterizer::MeasureSingleFaceSweepEdge(const AQVList<int>& walls, double t, int mode, QVEdge& edge) {
    QVCurveUtil util;
    for (int i = 0; i < walls.GetCount(); ++i) {
        QVFace w(walls[i]);
        const int k = SweepEdgeSurfaceKind(walls[i]);
        QVCurve guide;
        QVTagList u, v;
        QVUnitVector axis;
        if (k == 0 || k == 3 || k == 4 || k == 5 || k == 6) {
            QVTagList outer;
            GetFaceLoopEdges(w, &outer, nullptr);
            if (outer.num_entry() == 0) continue;
            QVEdge e0 = QVCoEdge(outer[0]).GetEdge();
            // Neither direction test writes the code when it fails, so this start value, like -2,
            // ends the search at the check below without looking at their return values.
            int code = -10;
            if (k == 5)
                GetIsoDirectionAlongEdge(w, e0, code);
            else
                GetIsoDirection(w, code);
            if (code != 0 && code != 1) return 0;
            QVFaceUtil().MakeFaceIsoCurves(walls[i], 5, 5, u, v);
            if (code == 0) {
                // CheckIsoCurves has already deleted both lists when it fails, so this return
                // leaks no curves.
                if (!CheckIsoCurves(u, v, t, mode)) return 0;
                if (u.num_entry() > 0) guide = QVCurve(u[0]);
            } else {
                if (!CheckIsoCurves(v, u, t, mode)) return 0;
                if (v.num_entry() > 0) guide = QVCurve(v[0]);
            }
        } else if (k == 1) {
            QVPosition p;
            double radius = 0.0, half = 0.0;
            // A half angle within QV_RESABS of zero means a cylinder; a real cone ends the search.
            // The axis is kept for the edge test below.
            if (!MILFace(walls[i]).GetConeParams(p, radius, half, axis).IsOk() || !(std::fabs(half) < QV_RESABS))
                return 0;
        } else {
            return 0;
        }
        // A wall with two outer loops passes its tests but gives no edge, which is one way to get
        // 1 with a null edge.
        if (GetFaceNumOuterLoops(w) != 2) {
            QVTagList outer;
            GetFaceLoopEdges(w, &outer, nullptr);
            for (int x = 0; x < outer.num_entry(); ++x) {
                const QVEdge candidate = QVCoEdge(outer[x]).GetEdge();
                if (k == 1) {
                    QVPosition s, e;
                    // The chord between the end points is what is compared: with axis (0,0,1),
                    // ends (5,0,0) and (5,0,10) give (0,0,-10), which is parallel.
                    if (GetEdgeEndPoints(candidate, &s, &e) == 2 && parallel(s - e, axis) != 0) {
                        edge = candidate;
                        break;
                    }
                } else {
                    const QVCurve curve = GetCurveOfEdge(candidate);
                    double distance = 0.0;
                    // The guide is null when no iso-curve was made; it and the curve kinds are
                    // checked before the measuring test.
                    if (!guide.IsNull() && GetCurveKind(curve) == GetCurveKind(guide) &&
                        util.AreCurvesParallel(guide, curve, distance, t)) {
                        edge = candidate;
                        break;
                    }
                }
            }
        }
        // The guide is one of these curves, so they must live until the edge loop is done.
        DeleteCurveList(u);
        DeleteCurveList(v);
    }
    return 1;
}
