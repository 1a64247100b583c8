// The measuring and sorting operations of the extruded feature analyzer: the taper angle of walls,
// the faces across a loop, the height of a face next to the start face, the reach of a coedge along
// the sweep, the classification of the faces around the profile and the swept feature body.
#include <cmath>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILEdgeConvexity.h"
#include "MIL/para/MDL/MILLoop.h"
#include "MIL/para/MDL/ModelGeometryQueries.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVSurface.h"
#include "genmill/structural/QVExtrudedFeatureAnalyzer.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/TopologyAccessors.h"

namespace {

constexpr double kExtrudedPi = 3.14159265358979323846;

bool IsExtrudedConvexClass(int code) { return code == EDGE_CONVEX || code == EDGE_SMOOTH_CONVEX; }
bool IsExtrudedConcaveClass(int code) { return code == EDGE_CONCAVE || code == EDGE_SMOOTH_CONCAVE; }

QVPosition RunCoEdgeStart(const MILCoEdge& coedge) { return coedge.GetStartPos().Value(); }
QVPosition RunCoEdgeEnd(const MILCoEdge& coedge) { return coedge.GetEndPos().Value(); }

// A coedge continues into its next when the coedge before its partner is the partner of its next:
// both run along the same neighbouring loop.
bool ContinuesIntoNext(const MILCoEdge& coedge) {
    const MILCoEdge next = coedge.GetNext();
    if (next.IsNull()) return false;
    const MILCoEdge partner = coedge.GetPartner();
    const MILCoEdge nextPartner = next.GetPartner();
    if (partner.IsNull() || nextPartner.IsNull()) return false;
    const MILCoEdge beforePartner = partner.GetPrevious();
    return !beforePartner.IsNull() && beforePartner.GetTag() == nextPartner.GetTag();
}

MILCoEdge WalkRunForward(const MILCoEdge& start) {
    MILCoEdge k = start;
    while (ContinuesIntoNext(k)) {
        const MILCoEdge next = k.GetNext();
        if (next.IsNull() || next.GetTag() == start.GetTag()) break;
        k = next;
    }
    return k;
}

MILCoEdge WalkRunBackward(const MILCoEdge& start) {
    MILCoEdge k = start;
    for (;;) {
        const MILCoEdge previous = k.GetPrevious();
        if (previous.IsNull() || previous.GetTag() == start.GetTag() || !ContinuesIntoNext(previous)) break;
        k = previous;
    }
    return k;
}

int RunCoEdgeSense(const MILCoEdge& coedge) { return coedge.GetSense().GetValue(); }

// A coedge whose edge is no line (a free-form edge that the kernel layer fits as a line is straight).
bool IsCurvedProfileCoEdge(const QVCoEdge& coedge) { return GetEdgeCurveKind(coedge.GetEdge()) != 0; }

// The foot of the point on the line through P along the unit direction.
QVPosition FootOnSweepLine(const QVPosition& x, const QVPosition& p, const QVUnitVector& n) { return p + ((x - p) % n) * n; }

} // namespace

// ---- Runs of coedges -------------------------------------------------------------------------------

QVPosition GetRunEndPosition(const QVCoEdge& coedge) {
    if (coedge.IsNull()) return QVPosition(0, 0, 0);
    return RunCoEdgeEnd(WalkRunForward(coedge));
}

QVPosition GetRunStartPosition(const QVCoEdge& coedge) {
    if (coedge.IsNull()) return QVPosition(0, 0, 0);
    return RunCoEdgeStart(WalkRunBackward(coedge));
}

int GetRunEndVertex(const QVEdge& edge) {
    const QVCoEdge first = GetEdgeFirstCoEdge(edge);
    if (first.IsNull()) return 0;
    const MILCoEdge reached = WalkRunForward(first);
    return RunCoEdgeSense(reached) == RunCoEdgeSense(first) ? edge.GetEndVertex().GetTag() : edge.GetStartVertex().GetTag();
}

int GetRunStartVertex(const QVEdge& edge) {
    const QVCoEdge first = GetEdgeFirstCoEdge(edge);
    if (first.IsNull()) return 0;
    const MILCoEdge reached = WalkRunBackward(first);
    return RunCoEdgeSense(reached) == RunCoEdgeSense(first) ? edge.GetStartVertex().GetTag() : edge.GetEndVertex().GetTag();
}

// ---- Taper angle and loop neighbours ---------------------------------------------------------------

int QVExtrudedFeatureAnalyzer::ComputeTaperAngle(const QVTagList& coedges, int mode, double& angle) const {
    int kind = EDGE_UNCLASSIFIED;
    double c = 0.0;
    bool haveFirst = false;
    bool firstWasConcave = false;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge coedge(coedges[i]);
        double alpha = 0.0;
        const int k = coedge.GetConvexity(&alpha);
        if (AreFacesOnSameSurface(coedge.GetFace(), coedge.GetAdjacentFace())) continue;
        if (!haveFirst) {
            haveFirst = true;
            c = alpha;
            kind = k;
            firstWasConcave = k == EDGE_CONCAVE;
        } else if (k == kind) {
            if (c > alpha + QV_RESABS || c < alpha - QV_RESABS) return 0;
        } else {
            const double gap = std::fabs(c - alpha);
            if (!(gap > kExtrudedPi - QV_RESABS && gap < kExtrudedPi + QV_RESABS)) return 0;
            if ((!firstWasConcave && mode == 0) || (firstWasConcave && mode == 1)) {
                kind = k;
                c = alpha;
            }
        }
    }
    double a = 0.0;
    if (coedges.num_entry() == 0) a = kExtrudedPi / 2.0;
    else if (kind == EDGE_CONCAVE) a = c - 3.0 * kExtrudedPi / 2.0;
    else a = kExtrudedPi / 2.0 - c;
    if ((mode == 1 && kind == EDGE_CONCAVE) || (mode == 0 && kind != EDGE_CONCAVE)) a = -a;
    angle = a;
    return 1;
}

int QVExtrudedFeatureAnalyzer::CollectLoopNeighbours(const QVTagList& coedges, QVFace& face, int& mode,
                                                     QVTagList& faces, int fallback) const {
    bool isOuter = true;
    bool complete = false;
    if (coedges.num_entry() > 0) {
        const QVCoEdge first(coedges[0]);
        const MILLoop loop(first.GetLoop().GetTag());
        isOuter = loop.IsExternal().GetValue() == 1;
        complete = coedges.num_entry() == first.GetLoop().GetNumEdges();
    }
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge coedge(coedges[i]);
        const int k = coedge.GetConvexity();
        const bool concave = IsExtrudedConcaveClass(k), convex = IsExtrudedConvexClass(k);
        if ((concave && mode == 0) || (convex && mode == 1) || (!concave && !convex))
            faces.PushUnique(coedge.GetAdjacentFace().GetTag());
    }
    if (faces.num_entry() == 0 && fallback == 1 && (!complete || !isOuter) && coedges.num_entry() > 0) {
        const int last = QVCoEdge(coedges[coedges.num_entry() - 1]).GetConvexity();
        auto addAll = [&]() {
            for (int i = 0; i < coedges.num_entry(); ++i) faces.PushUnique(QVCoEdge(coedges[i]).GetAdjacentFace().GetTag());
        };
        if (mode == 0 && IsExtrudedConvexClass(last)) {
            addAll();
            mode = 1;
        } else if (faces.num_entry() == 0 && mode == 1 && IsExtrudedConcaveClass(last)) {
            addAll();
            mode = 0;
        }
    }
    if (coedges.num_entry() > 0) face = QVCoEdge(coedges[0]).GetFace();
    return faces.num_entry();
}

// ---- The height of a face next to the start face ---------------------------------------------------

struct QVExtrudedFeatureAnalyzer::HeightProbe {
    QVBox box;
    double taper = 0.0;
    QVFace face;          // the adjacent face Q
    QVCoEdge partner;     // the partner s (on Q) of the start face's coedge
    QVUnitVector normal;  // the start face's plane normal n
    int minimum = 0;      // b
    int sigma = 0;        // 1 for a convex edge between the faces
    int outerLoops = 0;   // Q's outer loop count
    double R = 0.0;       // the straight measurement
    QVVector vMin = QVVector(0, 0, 0);
    QVVector vMax = QVVector(0, 0, 0);
};

namespace {

// Whether the unit vector points along -n (sigma 1) or +n (sigma 0) within QV_RESABS.
bool PointsAlongSweep(const QVVector& u, const QVUnitVector& n, int sigma) {
    return sigma == 1 ? (u + n).len() <= QV_RESABS : (u - n).len() <= QV_RESABS;
}

// X and its foot on the line through P along n, from the run's start or, when that is P or its
// foot is, from the run's end; false when the point or its foot lies within 1e-8 of P.
bool RunMeasurePoint(const QVCoEdge& coedge, const QVPosition& p, const QVUnitVector& n, bool runs, QVPosition& x,
              QVPosition& foot) {
    x = runs ? GetRunStartPosition(coedge) : GetCoEdgeStartPos(coedge);
    foot = FootOnSweepLine(x, p, n);
    if (x == p || foot == p) {
        x = runs ? GetRunEndPosition(coedge) : GetCoEdgeEndPos(coedge);
        foot = FootOnSweepLine(x, p, n);
    }
    return !((p - x).len() < 1e-8 || (p - foot).len() < 1e-8);
}

} // namespace

int QVExtrudedFeatureAnalyzer::MeasureStraightEdgeHeight(HeightProbe& probe, const QVCoEdge& coedge) const {
    const QVPosition p = GetCoEdgeStartPos(probe.partner);
    QVPosition x, foot;
    if (!RunMeasurePoint(coedge, p, probe.normal, true, x, foot)) return 0;
    if (std::fabs(probe.taper) < QV_RESABS && probe.outerLoops == 1 &&
        !(probe.box >> x.project_on_plane(p, probe.normal)))
        return 0;
    const QVVector h = foot - p;
    const double length = h.len();
    if (length == 0.0) return 0;
    const QVVector u = h / length;
    if (probe.minimum) {
        if (probe.R != 0.0 && probe.R <= length) return 1;
    } else if (!(length > probe.R)) {
        return probe.R != 0.0 ? 1 : 0;
    }
    if (PointsAlongSweep(u, probe.normal, probe.sigma)) probe.R = length;
    return probe.R != 0.0 ? 1 : 0;
}

int QVExtrudedFeatureAnalyzer::MeasureCurvedEdgeHeight(HeightProbe& probe, const QVCoEdge& coedge) const {
    const QVPosition p = GetCoEdgeStartPos(probe.partner);
    QVPosition x, foot;
    if (!RunMeasurePoint(coedge, p, probe.normal, false, x, foot)) return 0;
    if (std::fabs(probe.taper) < QV_RESABS && probe.outerLoops == 1 &&
        !(probe.box >> x.project_on_plane(p, probe.normal)))
        return 0;
    const QVUnitVector e = probe.sigma == 1 ? -probe.normal : probe.normal;
    QVPosition e1, e2;
    if (!coedge.GetExtremePoints(e, e1, e2).IsOk()) return 0;
    const QVVector hMin = FootOnSweepLine(e2, p, probe.normal) - p;
    const QVVector hMax = FootOnSweepLine(e1, p, probe.normal) - p;
    auto along = [&](const QVVector& h) {
        const double l = h.len();
        return l <= QV_RESABS || PointsAlongSweep(h / l, probe.normal, probe.sigma);
    };
    if (probe.minimum) {
        if (hMin.len() != 0.0 && (hMin.len() < probe.vMin.len() || probe.vMin.len() == 0.0) && along(hMin)) {
            probe.vMin = hMin;
            return 1;
        }
    } else if (hMax.len() != 0.0 && hMax.len() > probe.vMax.len() && along(hMax)) {
        probe.vMax = hMax;
        return 1;
    }
    return 0;
}

double QVExtrudedFeatureAnalyzer::GetAdjacentFaceHeight(const QVFace& start, const QVFace& adjacent, int expectedClass,
                                                        int minimum) const {
    const QVCoEdge c = GetCoEdgeBetweenFaces(start, adjacent, nullptr);
    if (c.IsNull()) return 0.0;
    double alpha = 0.0;
    const int k = c.GetConvexity(&alpha);
    double t = 0.0;
    if (k == EDGE_CONCAVE) t = alpha - 3.0 * kExtrudedPi / 2.0;
    else if (k == EDGE_CONVEX) t = kExtrudedPi / 2.0 - alpha;
    if ((m_mode == 1 && k == EDGE_CONCAVE) || (m_mode == 0 && k == EDGE_CONVEX)) t = -t;

    HeightProbe probe;
    probe.box = start.GetBox();
    int sigma = 0;
    if (!GetSharedEdgeConvexity(start, adjacent, sigma)) return 0.0;
    if (expectedClass == 0) {
        if (k != EDGE_CONCAVE) return 0.0;
    } else if (expectedClass == 1) {
        if (k != EDGE_CONVEX) return 0.0;
    } else {
        return 0.0;
    }
    if (GetFaceSurfaceKind(adjacent) == 0 && GetFaceNumEdges(adjacent) <= 2) return 0.0;

    probe.taper = t;
    probe.face = adjacent;
    probe.partner = GetPartnerCoEdge(c);
    probe.normal = start.GetPlaneNormal();
    probe.minimum = minimum;
    probe.sigma = sigma;
    probe.outerLoops = CountFaceOuterLoops(MILFace(adjacent.GetTag())).GetValue();
    const QVEdge shared = probe.partner.GetEdge();
    const int vs = shared.GetStartVertex().GetTag(), ve = shared.GetEndVertex().GetTag();

    QVTagList outer, inner;
    GetFaceLoopEdges(adjacent, &outer, &inner);
    int ns = 0, nc = 0, nco = 0, nci = 0;
    for (int i = 0; i < outer.num_entry(); ++i) {
        if (outer[i] == probe.partner.GetTag()) continue;
        const QVCoEdge other(outer[i]);
        const QVEdge edge = other.GetEdge();
        const int rs = GetRunStartVertex(edge), re = GetRunEndVertex(edge);
        bool straight = !IsCurvedProfileCoEdge(other);
        if (probe.outerLoops != 2 && (vs == rs || vs == re || ve == rs || ve == re)) straight = true;
        if (straight) {
            if (MeasureStraightEdgeHeight(probe, other)) ++ns;
        } else if (MeasureCurvedEdgeHeight(probe, other)) {
            ++nc;
            ++nco;
        }
    }
    if (m_followInnerLoops != 0) {
        for (int i = 0; i < inner.num_entry(); ++i) {
            if (inner[i] == probe.partner.GetTag()) continue;
            const QVCoEdge other(inner[i]);
            if (IsCurvedProfileCoEdge(other)) {
                if (MeasureCurvedEdgeHeight(probe, other)) {
                    ++nc;
                    ++nci;
                    nco = 0;
                }
            } else if (MeasureStraightEdgeHeight(probe, other)) {
                ++ns;
            }
        }
    }
    return SelectAdjacentFaceHeight(AdjacentHeightCounts{ns, nc, nco, nci}, probe.R, probe.vMin.len(),
                                    probe.vMax.len(), minimum);
}

double SelectAdjacentFaceHeight(const AdjacentHeightCounts& counts, double straight, double nearest, double farthest,
                                int minimum) {
    if (counts.straight == 0 && counts.outerCurved == 0) {
        // A face measured only through curved coedges of inner loops: the extent that the flag asks
        // for (without the flag only the farthest extent is ever recorded).
        if (counts.innerCurved > 0) return minimum ? nearest : farthest;
        return straight;
    }
    if (counts.curved > 0 && (counts.outerCurved > 0 || counts.innerCurved > 0)) {
        if (minimum) return counts.straight == 0 ? nearest : std::fmin(straight, nearest);
        return counts.straight == 0 ? farthest : std::fmax(straight, farthest);
    }
    return straight;
}

// ---- The reach of a coedge along a direction -------------------------------------------------------

int QVExtrudedFeatureAnalyzer::MeasureCoEdgeHeight(const QVBox& box, double taperAngle, const QVCoEdge& reference,
                                                   const QVCoEdge& coedge, double& distance,
                                                   const QVUnitVector& direction, int selector, int negate) const {
    if (reference.IsNull() || coedge.IsNull()) return 0;
    const QVPosition p = GetCoEdgeStartPos(reference);
    const QVPosition a = GetCoEdgeStartPos(coedge), z = GetCoEdgeEndPos(coedge);
    const QVPosition y = p == a ? z.project_on_plane(p, direction) : a.project_on_plane(p, direction);
    if (std::fabs(taperAngle) < QV_RESABS && !(box >> y)) return 0;
    if (!IsCurvedProfileCoEdge(coedge)) {
        const double h1 = std::fabs((p - a) % direction), h2 = std::fabs((p - z) % direction);
        distance = h1;
        if ((selector == 1 && h1 > h2) || (selector == 0 && h2 > h1)) distance = h2;
        return 1;
    }
    const QVUnitVector e = negate ? -direction : direction;
    QVPosition e1, e2;
    if (!coedge.GetExtremePoints(e, e1, e2).IsOk()) return 0;
    const double length = selector == 1 ? (FootOnSweepLine(e2, p, direction) - p).len() : (FootOnSweepLine(e1, p, direction) - p).len();
    if (length == 0.0) return 0;
    distance = length;
    return 1;
}

// ---- Profile classification and the feature body ---------------------------------------------------

QVOutcome QVExtrudedFaceSet::ClassifyProfileFaces(int startFace, const QVTagList& profile, int sense, int mode,
                                                  AQVList<int>& faces) {
    AQVList<int> caps, walls, opposite, border;
    int flag = 1;
    if ((sense == 1 && mode == 1) || (sense == -1 && mode == 0)) {
        opposite.AddUnique(startFace);
        flag = 0;
    } else {
        faces.AddUnique(startFace);
        caps.AddUnique(startFace);
    }
    for (int i = 0; i < profile.num_entry(); ++i) {
        const QVCoEdge coedge(profile[i]);
        bool convex = IsExtrudedConvexClass(coedge.GetConvexity());
        if (flag == 0) convex = !convex;
        const int across = coedge.GetAdjacentFace().GetTag();
        if ((mode == 1 && convex) || (mode == 0 && !convex)) {
            faces.AddUnique(across);
            walls.AddUnique(across);
        } else {
            border.AddUnique(across);
        }
    }
    SetCapFaces(caps);
    SetWallFaces(walls);
    SetOppositeCapFaces(opposite);
    SetBorderFaces(border);
    return QVOutcome(0);
}

QVOutcome QVExtrudedFaceSet::MakeFeatureBody(int profileSheet) {
    m_profileBody = profileSheet;
    QVBody swept;
    // The taper angle is signed as seen from the profile face: the sides of a sweep against the
    // face's normal narrow for a negative angle, those of a sweep along it widen. The kernel leans the
    // sides by the sweep direction alone (a positive angle narrows), so the sign follows the sense.
    double angle = m_taperAngle;
    if (profileSheet != 0) {
        const QVUnitVector n = GetPlanarFaceNormal(MILFace(QVBody(profileSheet).GetFirstFace().GetTag())).Value();
        if (n % m_sweepVector < 0.0) angle = -angle;
    }
    if (profileSheet != 0 && QVBody(profileSheet).SweepWithTaper(m_sweepVector, angle, swept) == 1 &&
        !swept.IsNull()) {
        m_featureBody = swept.GetTag();
        return QVOutcome(0);
    }
    return QVOutcome(IqvErrorCode(kIqvSweepFailed));
}
