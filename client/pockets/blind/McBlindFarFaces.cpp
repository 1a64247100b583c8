// Far faces: the faces on the other side of a pocket's opening loop, across its convex edges
// (the faces around the opening) or across its concave edges.
#include <cmath>

#include "MIL/para/MDL/QVEdge.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "profiles/QVFin.h"

namespace {

// Walks the opening coedges of a pocket candidate, crosses each to the face beyond, and stores the
// faces that pass a direction test in the candidate's Faces6. Both Find methods start with
// GetOpeningCoEdges, which also supplies the floor axis, and then call ReachFarFace for each
// coedge to resolve blends and decide whether a blend face is kept or stepped over. The C-axis
// setting chooses between comparing cylinder axes and comparing the face normal with the floor
// axis. Each completed run replaces Faces6, so when both methods run on one candidate the later
// result stands.
const double kPi = 3.14159265358979323846;

int IsOuterLoopCoEdge(const QVCoEdge& coedge) {
    QVTagList outer;
    GetFaceOuterInnerLoops(coedge.GetFace(), &outer, nullptr);
    return outer.find(coedge.GetLoop().GetTag()) ? 1 : 0;
}

// The cylinder's (or cone's) axis and half angle; 0 when the face is neither.
int ReadCone(const QVFace& face, QVUnitVector& axis, double& halfAngle) {
    QVPosition origin;
    double radius = 0.0;
    // A non-zero start value means that a half angle of 0, which the callers take as the mark of a
    // cylinder, has to come from the read itself.
    halfAngle = 1.0;
    return face.GetConeParams(origin, radius, halfAngle, axis).GetStatus() == 0 ? 1 : 0;
}

int SimplifiedType(const QVFace& face) {
    // The start value 7 differs from the 1 the callers compare with, so a face whose type is not
    // filled in skips their cylinder test.
    int type = 7;
    int cached = 0;
    face.GetSimplifiedSurfaceType(type, cached);
    return type;
}

// The turn of an edge on a circle of the model as its ends and middle give it: the chord's turn,
// or the rest of the full turn when the middle lies on the centre's side of the chord. False for an
// edge on a curve the model does not hold as a circle (a circle fitted to a free-form curve follows
// it only to the fit's tolerance), or when the edge gives no ends or middle.
bool EstimateArcTurn(const QVEdge& edge, const QVPosition& centre, double radius, double& turn) {
    int type = MIL_CURVE_OTHER;
    const MILResult<int> typed = edge.GetCurveType(type, 0);
    if (typed.GetStatus() != MIL_OK || type != MIL_CURVE_CIRCLE || typed.GetValue() == 1)
        return false;
    QVPosition start;
    QVPosition end;
    if (edge.GetStartEndParamsPos(nullptr, nullptr, &start, &end).GetStatus() != MIL_OK)
        return false;
    const MILResult<QVPosition> middle = edge.MILEdge::GetMidPos();
    if (middle.GetStatus() != MIL_OK)
        return false;
    // A chord is 2r sin(turn / 2), so radius 10 and chord 14.142 give a quarter turn, pi / 2. The
    // fmin keeps the ratio in the domain of asin when rounding lifts a diameter just above 2r.
    const double chordTurn = 2.0 * std::asin(std::fmin(1.0, start.distance(end) / (2.0 * radius)));
    const QVPosition chordMiddle = start + 0.5 * (end - start);
    // The chord alone cannot tell an arc from its complement: the quarter-turn chord also belongs
    // to an arc of 1.5 pi, whose middle lies on the centre's side. A closed edge has chord 0 and
    // its middle across the centre, which gives the full 2 pi.
    const bool major = (middle.GetValue() - chordMiddle) % (centre - chordMiddle) > 0.0;
    turn = major ? 2.0 * kPi - chordTurn : chordTurn;
    return true;
}

} // namespace

// The estimate can only reject; a 1 always comes from the measured length. For radius 10 that
// length must lie between about 47.12 and 56.55, with both limits drawn in by QV_RESABS, so an
// exact three-quarter arc gives 0. Passing measure as 1 skips the estimate.
int IsArcBetweenThreeQuartersAndNineTenths(const QVEdge& edge, const QVPosition& centre, double radius,
                                           int measure) {
    // The ends and middle of an edge on a circle lie on it to the rounding of their evaluation, and
    // the measured length is the radius times the turn as closely: a turn judged more than 0.05
    // half-turns clear of the window is clear of it, and the length is not measured.
    double turn = 0.0;
    if (measure != 1 && EstimateArcTurn(edge, centre, radius, turn) && (turn < 1.45 * kPi || turn > 1.85 * kPi))
        return 0;
    const double length = edge.GetLength();
    return length > 1.5 * kPi * radius + QV_RESABS && length < 1.8 * kPi * radius - QV_RESABS ? 1 : 0;
}

// The opening is what remains of the boundary fins once the outer-loop coedges of the first floor
// face are taken out. A return of 1 means the coedges were gathered, not that the floor has a
// plane; the cylinder tests therefore check the length of axis before relying on it.
int McBlindPocketRecognizer::GetOpeningCoEdges(McPocketRecord* candidate, AQVList<int>& coedges,
                                               QVUnitVector& axis) {
    if (!candidate || !candidate->BoundaryFins || candidate->FloorFaces.GetCount() == 0)
        return 0;
    const QVFace bottom(candidate->FloorFaces[0]);
    QVTagList outer;
    QVTagList inner;
    m_context.CollectFaceLoopCoEdges(bottom, outer, inner);
    GetFinCoEdgeTags(*candidate->BoundaryFins, coedges);
    for (int i = 0; i < outer.num_entry(); ++i)
        coedges.Remove(outer[i]);
    QVPosition point;
    axis = QVUnitVector();
    m_context.GetFacePlane(bottom, point, axis);
    return 1;
}

// Only raises keep, so the caller must clear it first. The far face must carry a blend and be
// reached directly, with p the partner of q. If p is on an outer loop, q must also belong to a
// wall and the far face must be absent from Faces3; on another loop no more is asked.
void McBlindPocketRecognizer::KeepFarBlendFace(McPocketRecord* candidate, const QVCoEdge& q, const QVFace& r,
                                               const QVCoEdge& p, int& keep) {
    CflFeature* blend = nullptr;
    if (r.IsNull() || !m_context.GetFaceCflFeature(r.GetTag(), blend) || !blend)
        return;
    if (p != GetPartnerCoEdge(q))
        return;
    if (IsOuterLoopCoEdge(p)) {
        if (candidate->WallFaces.Find(q.GetFace().GetTag()) && !candidate->Faces3.Find(r.GetTag()))
            keep = 1;
    } else {
        keep = 1;
    }
}

// Returns 1 with p and r untouched when there is no blend to step over or keep is set. Otherwise
// it moves both to the far side of the blend, and returns 0 when nothing was crossed on the way or
// no opposite coedge is found, which makes the caller drop this coedge.
int McBlindPocketRecognizer::StepAcrossFarBlend(QVCoEdge& p, QVFace& r, int crossed, int keep) {
    CflFeature* blend = nullptr;
    if (r.IsNull() || !m_context.GetFaceCflFeature(r.GetTag(), blend) || !blend || keep != 0)
        return 1;
    if (crossed == 0)
        return 0;
    QVCoEdge opposite;
    m_context.FindOppositeCoEdgeAcrossBlends(p, opposite, 0, 0, 0, 0);
    if (opposite.IsNull())
        return 0;
    p = GetPartnerCoEdge(opposite);
    r = p.GetFace();
    return 1;
}

// This is a filter that passes by default: the axes are compared only when the floor gave no
// usable axis, the candidate has depth and the far face is of type 1. Then a non-zero half angle
// fails, and the two axis directions may agree or be opposite.
int McBlindPocketRecognizer::IsCoaxialFarCylinder(McPocketRecord* candidate, const QVUnitVector& axis,
                                                  const QVFace& r) {
    if (!candidate || candidate->FloorFaces.GetCount() == 0)
        return 0;
    if (axis.len() < 0.5 && candidate->HasDepth != 0 && SimplifiedType(r) == 1) {
        QVUnitVector bottomAxis;
        QVUnitVector farAxis;
        double bottomHalf = 0.0;
        double farHalf = 1.0;
        ReadCone(QVFace(candidate->FloorFaces[0]), bottomAxis, bottomHalf);
        ReadCone(r, farAxis, farHalf);
        if (farHalf != 0.0)
            return 0;
        const QVVector a(farAxis);
        const QVVector b(bottomAxis);
        return a == b || a == -b ? 1 : 0;
    }
    return 1;
}

// With the dot product d, 0.7 passes, 0 fails, and -0.7 passes only when GetSteppedPocketFlag2 is
// non-zero. A face square to the axis, within QV_RESABS, is thus refused under either setting.
int McBlindPocketRecognizer::FarFaceFacesAxis(const QVCoEdge& p, const QVUnitVector& axis,
                                              const McPocketRecognitionSettings& settings) {
    const QVFace face = p.GetFace();
    double d = axis % m_context.GetFaceNormalAtPosition(face, p.GetMidPos());
    const QVEdge edge = p.GetEdge();
    QVPosition centre;
    QVVector circleAxis;
    double radius = 0.0;
    if (edge.MILEdge::GetCircleParams(centre, circleAxis, radius).GetStatus() == 0 && radius > 0.0) {
        if (IsArcBetweenThreeQuartersAndNineTenths(edge, centre, radius)) {
            const double de = axis % m_context.GetFaceNormalAtPosition(face, GetCoEdgeEndPos(p));
            const double ds = axis % m_context.GetFaceNormalAtPosition(face, GetCoEdgeStartPos(p));
            // On such a long arc the normal at the middle may not speak for the ends. The end's
            // value takes precedence if it is no lower than the middle's within tolerance; the
            // start is considered only when the end falls short.
            if (de > d - QV_RESABS)
                d = de;
            else if (ds > d - QV_RESABS)
                d = ds;
        }
    }
    if (d >= QV_RESABS)
        return 1;
    if (settings.GetSteppedPocketFlag2() == 0)
        return 0;
    return d > -QV_RESABS ? 0 : 1;
}

// Floor faces, members of Faces2 and repeats are left out. Members of Faces3 are left out only
// when HasDepth is exactly 1.
void McBlindPocketRecognizer::AddFarFace(McPocketRecord* candidate, const QVFace& r, AQVList<int>& faces) {
    const int tag = r.GetTag();
    if (r.IsNull() || faces.Find(tag) || candidate->FloorFaces.Find(tag) || candidate->Faces2.Find(tag))
        return;
    if (candidate->HasDepth == 1 && candidate->Faces3.Find(tag))
        return;
    faces.Add(tag);
}

int McBlindPocketRecognizer::ReachFarFace(McPocketRecord* candidate, const QVCoEdge& q, int concave, int keepBlends,
                                          QVCoEdge& p, QVFace& r) {
    CflFeature* blend = nullptr;
    int crossed = 0;
    const int resolved = concave != 0 ? m_context.ResolveBlendedConcaveEdge(q, p, blend, crossed, 0, 1)
                                      : m_context.ResolveBlendedEdge(q, p, blend, crossed, 1);
    if (!resolved || p.IsNull())
        return 0;
    r = p.GetFace();
    int keep = 0;
    if (keepBlends == 1)
        KeepFarBlendFace(candidate, q, r, p, keep);
    // The keep decision has to come before this step, since stepping replaces the p and r it was
    // judged on.
    return StepAcrossFarBlend(p, r, crossed, keep) ? 1 : 0;
}

void McBlindPocketRecognizer::FindFarFaces(McPocketRecord* candidate, int keepBlends) {
    AQVList<int> loop;
    QVUnitVector axis;
    if (!candidate || !GetOpeningCoEdges(candidate, loop, axis))
        return;
    const McPocketRecognitionSettings settings(m_settings);
    AQVList<int> far;
    for (int i = 0; i < loop.GetCount(); ++i) {
        QVCoEdge p;
        QVFace r;
        if (!ReachFarFace(candidate, QVCoEdge(loop[i]), 0, keepBlends, p, r))
            continue;
        const int passes = settings.GetCAxisFeatures() != 0 ? IsCoaxialFarCylinder(candidate, axis, r)
                                                            : FarFaceFacesAxis(p, axis, settings);
        if (!passes)
            continue;
        AddFarFace(candidate, r, far);
    }
    // Assigned even when no face passed, so an earlier result is cleared; only the early return
    // above leaves Faces6 as it was.
    candidate->Faces6 = far;
}

// Unlike the convex search, this one tests the normal at the coedge middle only, without the arc
// ends or the stepped-pocket setting, and it does not exclude members of Faces2 or Faces3.
void McBlindPocketRecognizer::FindFarFacesAcrossConcaveRim(McPocketRecord* candidate, int keepBlends) {
    AQVList<int> loop;
    QVUnitVector axis;
    if (!candidate || !GetOpeningCoEdges(candidate, loop, axis))
        return;
    const McPocketRecognitionSettings settings(m_settings);
    AQVList<int> far;
    for (int i = 0; i < loop.GetCount(); ++i) {
        QVCoEdge p;
        QVFace u;
        if (!ReachFarFace(candidate, QVCoEdge(loop[i]), 1, keepBlends, p, u))
            continue;
        if (settings.GetCAxisFeatures() == 0) {
            if (axis % m_context.GetFaceNormalAtPosition(u, p.GetMidPos()) < QV_RESABS)
                continue;
        } else if (axis.len() < 0.5 && candidate->HasDepth != 0 && SimplifiedType(u) == 1) {
            QVUnitVector bottomAxis;
            QVUnitVector farAxis;
            double bottomHalf = 0.0;
            double farHalf = 1.0;
            ReadCone(QVFace(candidate->FloorFaces[0]), bottomAxis, bottomHalf);
            ReadCone(u, farAxis, farHalf);
            // Here the far axis must point the same way as the floor's; an opposite axis is
            // refused, which IsCoaxialFarCylinder would accept.
            if (farHalf != 0.0 || !(QVVector(farAxis) == QVVector(bottomAxis)))
                continue;
        }
        if (!u.IsNull() && !candidate->FloorFaces.Find(u.GetTag()))
            far.AddUnique(u.GetTag());
    }
    candidate->Faces6 = far;
}
