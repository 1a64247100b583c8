/*
 * Decides whether a face is an edge fillet or a vertex fillet from the curvature on both sides of
 * its smooth coedges, and builds the fillet geometry for accepted faces. IsCandidate sorts the
 * smooth coedges into springs, neighbour sides and cross coedges, pairs the springs across the
 * face, and writes roles, spring sides and the blend angle to the proxies only once its refusal
 * tests are passed. Those proxies are the shared state: IsVertexCandidate reads roles that
 * IsCandidate left on the face and its neighbours, and PostProcess settles uncertain springs from
 * the roles on both sides, so it needs the candidates classified first. MakeGeometry then turns
 * topological kind, stored angle and curvature into a constant, variable or vertex fillet.
 */
#include "Chamfil/Recognise/CflFilletRecognizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Chamfil/Recognise/CflMeasures.h"
#include "Chamfil/Recognise/QVEdgeClassifier.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILSurface.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"

namespace {

constexpr double kFilletPi = 3.14159265358979323846;
// Event indexes of the CFL event table.
constexpr int kFilletAccepted = 3;
constexpr int kFilletRunStart = 8;
constexpr int kFilletRunEnd = 9;
// Curvatures below this count as flat (not part-scaled).
constexpr double kFilletFlatCurvature = 0.0001;
// Tangent within this (cross-product length) of a principal direction marks a cross coedge.
constexpr double kCrossTangentSine = 0.05;
// The sign margin of the fillet angle.
constexpr double kAngleMargin = 1e-11;
// Normals within this angle make two faces tangent at a vertex.
constexpr double kTangentVertexAngle = 0.1;
// Arcs up to this many degrees let the ball check test the normal along the spring.
constexpr double kBallArcDegrees = 110.0;
// Radii at or below this count as not measured, which also keeps them out of divisions.
constexpr double kBallRadiusFloor = 1e-8;
// Sine of the largest angle allowed between the support's normal and the direction to the ball's
// centre, about 5.7 degrees.
constexpr double kBallSine = 0.1;

int EdgeFlagCopy = 0;

// Tag of the face on the other side of the edge, 0 when the coedge has no partner.
int FilletAcrossFace(const CoEdgeProxy& c) {
    const MILCoEdge partner = c.GetCoEdge().GetPartner();
    return partner.IsNull() ? 0 : partner.GetFace().GetTag();
}

// Neighbour tags 7, 7, 7 give 1 and 7, 7, 9 give 0. Open edges count as one common neighbour with
// tag 0, and an empty list gives 0.
int HasSingleNeighbour(const CoEdgeProxyList& list) {
    if (list.empty()) return 0;
    const int first = FilletAcrossFace(list.front());
    for (const CoEdgeProxy& c : list)
        if (FilletAcrossFace(c) != first) return 0;
    return 1;
}

CoEdgeProxyList FilletOuterCoEdges(const FaceProxy& face) {
    CoEdgeProxyList list;
    face.GetCoEdges(list);
    return list;
}

CoEdgeProxyList ListWithout(const CoEdgeProxyList& list, const CoEdgeProxyList& a, const CoEdgeProxyList& b) {
    CoEdgeProxyList kept;
    for (const CoEdgeProxy& c : list)
        if (!ContainsCoEdgeProxy(a, c) && !ContainsCoEdgeProxy(b, c)) kept.push_back(c);
    return kept;
}

double MidParamOf(const CoEdgeProxy& c) { return c.GetCoEdge().MILCoEdge::GetMidParam().GetValue(); }

double StartParamOf(const CoEdgeProxy& c) {
    // The coedge's own parameters run with the edge's curve unless the coedge runs against it.
    const MILEdge e = c.GetCoEdge().MILCoEdge::GetEdge();
    const double t0 = e.GetStartParam().GetValue(), t1 = e.GetEndParam().GetValue();
    const double mid = MidParamOf(c);
    return std::fabs(mid - (t0 + t1) / 2.0) < 1e-12 ? t0 : std::min(t0, t1);
}

// Tries the four pairings of end points, since either edge may run in either direction, and
// accepts a gap below QV_RESABS.
int EdgesShareEndPosition(const CoEdgeProxy& a, const CoEdgeProxy& b) {
    const MILEdge ea = a.GetCoEdge().MILCoEdge::GetEdge(), eb = b.GetCoEdge().MILCoEdge::GetEdge();
    for (const QVPosition& p : {ea.GetStartPos().GetValue(), ea.GetEndPos().GetValue()})
        for (const QVPosition& q : {eb.GetStartPos().GetValue(), eb.GetEndPos().GetValue()})
            if (p.distance(q) < QV_RESABS) return 1;
    return 0;
}

int TouchesByEndPosition(const CoEdgeProxy& a, const CoEdgeProxyList& list) {
    const MILEdge ea = a.GetCoEdge().MILCoEdge::GetEdge();
    for (const CoEdgeProxy& c : list) {
        const MILEdge ec = c.GetCoEdge().MILCoEdge::GetEdge();
        for (const QVPosition& p : {ea.GetStartPos().GetValue(), ea.GetEndPos().GetValue()})
            for (const QVPosition& q : {ec.GetStartPos().GetValue(), ec.GetEndPos().GetValue()})
                if (p == q) return 1;
    }
    return 0;
}

double EdgeLengthOfCoEdge(const CoEdgeProxy& c) {
    return MILEdge(c.GetCoEdge().MILCoEdge::GetEdge().GetTag()).GetLength().GetValue();
}

// A missing neighbour gets 5, which matches none of the kinds 0, 1 and 4 tested here, so an open
// edge never passes for a planar support.
int SurfaceKindOfFace(int face) { return face ? GetFaceSurfaceKind(QVFace(face)) : 5; }

// The tag itself travels in the pointer; a receiver has to cast it back to an integer and must not
// dereference it.
void* FilletFaceData(int face) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(face)); }

// 1 when the face's normal stays the same along the coedge (eight samples).
int IsNormalConstantAlongCoEdge(const CoEdgeProxy& c) {
    const MILCoEdge coedge = c.GetCoEdge();
    const MILEdge e = coedge.GetEdge();
    const double t0 = e.GetStartParam().GetValue(), t1 = e.GetEndParam().GetValue();
    QVUnitVector first;
    for (int i = 0; i < 8; ++i) {
        // Dividing by 7 puts the first and the last of the eight samples on the ends of the edge.
        const double t = t0 + (t1 - t0) * i / 7.0;
        const MILResult<QVUnitVector> n = coedge.GetFaceNormalAtParam(t);
        // A normal that cannot be evaluated ends the test with the answer "constant".
        if (n.GetStatus() != MIL_OK) return 1;
        // Later samples are compared with the first one and not with the one before, so a slow
        // turn that adds up along the edge is noticed too.
        if (i == 0) {
            first = n.GetValue();
        } else if (!(std::fabs((first % n.GetValue()) - 1.0) < QV_RESABS)) {
            return 0;
        }
    }
    return 1;
}

}  // namespace

// Arc length over radius, turned into degrees: length 15.708 on radius 10 gives 90. A radius at or
// below the floor gives 0.
double CflArcAngleDegrees(double length, double radius) {
    if (!(radius > kBallRadiusFloor)) return 0.0;
    return length / radius * 180.0 / kFilletPi;
}

CflFilletRecognizer::CflFilletRecognizer(const CflFilletParams& params) : m_params(params) {
    EdgeFlagCopy = params.edgeFlag;
}

int CflFilletRecognizer::RecognizeBody(int body, AQVList<CflFeature*>& out) {
    CflNotify(kFilletRunStart, nullptr);
    CflRecognizer::RecognizeBody(body, out);
    // The value returned comes from the end notification, not from the base class's run.
    return CflNotify(kFilletRunEnd, nullptr);
}

// Tells whether the face on this side bends across the coedge as a fillet does, and gives that
// curvature in k. Without side geometry the answer is 0 and k stays 0.
int CflFilletRecognizer::SideCurvature(const CoEdgeProxy& c, double& k) const {
    k = 0.0;
    const CflSideGeom* g = c.GetSideGeom();
    if (!g) return 0;
    const double a = g->GetAlongCurvature(), x = g->GetAcrossCurvature();
    // Holds when the two curvatures do not have clearly opposite signs. The surface then has to
    // bend more across the coedge than along it: along 0 and across 0.2 (radius 5) is accepted,
    // along 0.2 and across 0 is refused with reason 1.
    if ((a > -kFilletFlatCurvature && x > -kFilletFlatCurvature) || (a < kFilletFlatCurvature && x < kFilletFlatCurvature)) {
        if (std::fabs(x) < std::fabs(a) + m_params.curvatureTolerance) {
            c.SetSideReason(1);
            return 0;
        }
        k = x;
        return 1;
    }
    // With opposite signs, as on the inner side of a torus, comparing sizes says little. The
    // face's circular direction decides instead, and the side qualifies when the coedge runs along
    // the other parameter direction. Here k is set even if the answer is 0.
    const CflFaceCurvature& summary =
        c.GetFaceProxy().GetCurvature(m_params.relativeTolerance, m_params.curvatureSamples);
    const int dir = summary.GetCircularDirection();
    k = summary.GetMean(dir);
    return g->GetParamAlongIndex() == dir ? 0 : 1;
}

// Gives 1 when the coedge's own face is the blend side, 2 when the partner's face is, and 0 when
// neither can be told. A negative value means the same choice but uncertain, to be settled in
// PostProcess.
int CflFilletRecognizer::ClassifySmoothCoEdge(const CoEdgeProxy& s) const {
    const CoEdgeProxy partner = s.GetPartner();
    int result = 0;
    // A role given earlier, from this face or from the neighbour, wins over a new measurement, so
    // two faces tested one after the other do not both claim the edge.
    if (s.GetRole() == 1) {
        result = 1;
    } else if (partner.GetRole() == 1) {
        result = 2;
    }
    if (result != 0) return s.IsUncertain() ? -result : result;
    double k1 = 0.0, k2 = 0.0;
    int f1 = SideCurvature(s, k1);
    int f2 = SideCurvature(partner, k2);
    // Drops a side whose curvature is below the minimum, that is, whose radius is too large: a
    // minimum of 0.01 drops radii above 100. A value equal to the limit within QV_RESNOR is kept.
    // Reason 1 is not overwritten, since it was the earlier cause.
    auto limit = [this](const CoEdgeProxy& side, double k, int& flag) {
        if (std::fabs(std::fabs(k) - m_params.minCurvature) < QV_RESNOR) return;
        if (std::fabs(k) < m_params.minCurvature) {
            flag = 0;
            if (side.GetSideReason() != 1) side.SetSideReason(2);
        }
    };
    limit(s, k1, f1);
    limit(partner, k2, f2);
    if (!f1 && !f2) return 0;
    if (f1 != f2) return f1 ? 1 : 2;
    // Equal signed curvatures mean that one radius runs on over the edge, so neither side can be
    // called the blend.
    if (std::fabs(k1 - k2) < m_params.curvatureTolerance) {
        s.SetSideReason(3);
        return 0;
    }
    int g = 0;
    // The side with the smaller radius is the blend: curvatures 0.5 and 0.1 (radii 2 and 10) give
    // 1. In relaxed mode the coedge's own side is taken whichever is larger. Nearly equal sizes
    // leave 0.
    if (!(std::fabs(std::fabs(k1) - std::fabs(k2)) < m_params.curvatureTolerance))
        g = std::fabs(k1) > std::fabs(k2) || m_params.relaxed ? 1 : 2;
    if (k1 * k2 >= 0.0) return g;
    // The sides bend in opposite senses. A coedge that is iso-parametric on just one of the faces
    // points to that face, overriding the comparison of radii, and the answer goes back negative
    // as uncertain.
    const int iso1 = IsIsoParametric(s), iso2 = IsIsoParametric(partner);
    if (iso1 != iso2) g = iso1 ? 1 : 2;
    if (g == 0) s.SetSideReason(7);
    return -g;
}

// A cross coedge closes the fillet at an end and so runs along its arc. It must follow another
// parameter direction than the reference spring.
int CflFilletRecognizer::IsCrossCoEdge(const CoEdgeProxy& c, int referenceDirection) const {
    const CflSideGeom* g = c.GetSideGeom();
    if (!g) return 0;
    if (g->GetParamAlongIndex() == referenceDirection) return 0;
    // The arc of a fillet is curved, so a coedge that is flat along its own direction is refused
    // unless the mode is relaxed.
    if (!m_params.relaxed && std::fabs(g->GetAlongCurvature()) < kFilletFlatCurvature) return 0;
    // The length of the cross product is the sine of the angle between tangent and principal
    // direction; 0.05 is about 2.9 degrees. Coedges further off still pass when they are
    // iso-parametric.
    const QVVector t = g->tangent;
    if ((t * QVVector(g->direction1)).len() < kCrossTangentSine || (t * QVVector(g->direction2)).len() < kCrossTangentSine)
        return 1;
    return IsIsoParametric(c);
}

// Angle in radians between the fillet's normal at parameter t of r and the normal of o's face at
// the nearest point of o. The sign of the turn about r's tangent tells arcs below a half turn from
// larger ones.
double CflFilletRecognizer::FilletAngleAt(const CoEdgeProxy& r, double t, const CoEdgeProxy& o) const {
    QVPosition p;
    QVUnitVector tangent, n1;
    r.GetCoEdge().MILCoEdge::EvalAtParam(t, &p, &tangent, &n1);
    QVPosition q;
    ClosestPointOnCoEdgeEdge(o, p, q);
    const QVVector n2 = MILFace(o.GetCoEdge().MILCoEdge::GetFace().GetTag()).GetNormalAtPoint(q).GetValue();
    const QVVector c = QVVector(n1) * n2;
    const double angle = std::atan2(c.len(), QVVector(n1) % n2);
    const double m = c % QVVector(tangent);
    // The sign says nothing when the normals are parallel or their cross product is square to the
    // tangent; the plain angle between 0 and pi is returned then.
    if (std::fabs(m) <= kAngleMargin) return angle;
    const CflSideGeom* g = r.GetSideGeom();
    const bool convexAcross = g && g->GetAcrossCurvature() > 0.0;
    // For normals 90 degrees apart on a side that is convex across, a negative m gives 90 degrees
    // and a positive one 270. On a side that is not convex, or has no side geometry, it is the
    // other way round.
    return (m > kAngleMargin) == convexAcross ? 2.0 * kFilletPi - angle : angle;
}

// A stored angle is used first, with 0 meaning that none is stored. When no opposite coedge is
// found the result is 0 and the caller's angle is left as it was.
int CflFilletRecognizer::FilletAngle(const CoEdgeProxy& r, const CoEdgeProxyList& list, double& angle) const {
    const double stored = r.GetFaceProxy().GetBlendAngle();
    if (stored != 0.0) {
        angle = stored;
        return 1;
    }
    CoEdgeProxy o;
    if (!FindOppositeCoEdge(r, list, o)) return 0;
    angle = FilletAngleAt(r, MidParamOf(r), o);
    return 1;
}

// Extra angle in radians that a curved support adds. With fillet curvature 0.2, support curvature
// 0.05 and an angle of 60 degrees, b is 0.25, y is 1.25 * 0.5 - 0.25 = 0.375, whose arc cosine is
// about 68 degrees, so the correction is about 8. A flat support gives b = 0 and no correction.
double CflFilletRecognizer::SupportAngleCorrection(const CoEdgeProxy& r, double angle) const {
    const CflSideGeom* g = r.GetSideGeom();
    const CflSideGeom* s = r.GetPartner().GetSideGeom();
    const double kf = g ? std::fabs(g->GetAcrossCurvature()) : 0.0;
    const double ks = s ? std::fabs(s->GetAcrossCurvature()) : 0.0;
    // A nearly flat fillet side would make the ratio below meaningless or divide by zero.
    if (kf < kFilletFlatCurvature) return 0.0;
    const double b = ks / kf;
    // The clamp keeps acos in its domain: b = 0.25 and an angle of 180 degrees would give -1.5.
    const double y = std::clamp((b + 1.0) * std::cos(angle) - b, -1.0, 1.0);
    return std::fabs(std::acos(y) - angle);
}

// Keeps the springs that have an opposite coedge within the angle limit, splits them into the
// sides a and b, and replaces the caller's spring list by a followed by b. Gives 0 when none is
// left.
int CflFilletRecognizer::PairSprings(const FaceProxy& face, CoEdgeProxyList& springs,
                                     const CoEdgeProxyList& uncertain, int noCross, CoEdgeProxyList& a,
                                     CoEdgeProxyList& b) {
    const double limit = noCross ? m_params.maxAngle : m_params.maxAngleWithCross;
    const CoEdgeProxyList outer = FilletOuterCoEdges(face);
    CoEdgeProxyList confirmed, paired, rest;
    const QVEdgeClassifier classifier;
    for (const CoEdgeProxy& r : springs) {
        CoEdgeProxy o;
        if (!FindOppositeCoEdge(r, outer, o)) continue;
        // Measured at the middle and at the start of the spring; it is dropped only when both
        // angles are over the limit, so one good position is enough.
        if (FilletAngleAt(r, MidParamOf(r), o) > limit + QV_RESABS &&
            FilletAngleAt(r, StartParamOf(r), o) > limit + QV_RESABS)
            continue;
        // Iso-parametric springs are confirmed at once, while the others wait in rest until it is
        // known which confirmed springs they touch.
        if (IsIsoParametric(r)) {
            confirmed.push_back(r);
            if (ContainsCoEdgeProxy(springs, o) && !ContainsCoEdgeProxy(paired, o) &&
                !ContainsCoEdgeProxy(confirmed, o) && !EdgesShareEndPosition(r, o) &&
                classifier.ClassifyEdgeConvexity(QVEdge(o.GetCoEdge().MILCoEdge::GetEdge())) != 2)
                paired.push_back(o);
        } else {
            rest.push_back(r);
        }
    }
    // An opposite spring joins only if it meets a confirmed one at an end point. Coming after the
    // main loop, this sees the complete confirmed list.
    for (const CoEdgeProxy& p : paired)
        if (!ContainsCoEdgeProxy(confirmed, p) && TouchesByEndPosition(p, confirmed)) confirmed.push_back(p);
    // Without a confirmed spring the next loop builds on whichever it takes first, so the longest
    // goes first. Lengths equal within QV_RESABS keep their order through the stable sort.
    if (confirmed.empty())
        std::stable_sort(rest.begin(), rest.end(), [](const CoEdgeProxy& x, const CoEdgeProxy& y) {
            return EdgeLengthOfCoEdge(x) > EdgeLengthOfCoEdge(y) + QV_RESABS;
        });
    // A remaining spring is left out when it borders a confirmed one and also has a neighbour that
    // is not smooth. The confirmed list grows during the loop, so the order of rest affects the
    // result.
    for (const CoEdgeProxy& r : rest) {
        const CoEdgeProxy p = r.GetPrevious(), n = r.GetNext();
        const bool touching = ContainsCoEdgeProxy(confirmed, p) || ContainsCoEdgeProxy(confirmed, n);
        const bool sharp = !p.IsSmooth() || !n.IsSmooth();
        if (!(touching && sharp)) confirmed.push_back(r);
    }
    if (confirmed.empty()) {
        if (m_params.recordRejections) FileRejection(face.GetFace().GetTag(), CFL_REJECT_FILLET_ANGLE_MORE);
        return 0;
    }
    SplitByParamDirection(confirmed, a, b);
    // On a side with two or more springs the uncertain ones give way to the certain ones. A side
    // made up of uncertain springs alone is kept whole, so pruning never empties a side.
    auto prune = [&uncertain](CoEdgeProxyList& side) {
        if (side.size() < 2) return;
        CoEdgeProxyList sure;
        for (const CoEdgeProxy& c : side)
            if (!ContainsCoEdgeProxy(uncertain, c)) sure.push_back(c);
        if (!sure.empty()) side = sure;
    };
    prune(a);
    prune(b);
    springs = a;
    springs.insert(springs.end(), b.begin(), b.end());
    return 1;
}

// Finds a cylinder face that is one part of a split cylinder: it continues over two smooth borders
// onto the same surface, and these borders lie a full diameter apart.
int CflFilletRecognizer::IsSplitCylinder(const FaceProxy& face, const CoEdgeProxyList& cross,
                                         const CoEdgeProxyList& springs, const CoEdgeProxyList& all,
                                         const CoEdgeProxyList& smooth) const {
    if (all.size() < 6) return 0;
    const int faceTag = face.GetFace().GetTag();
    CoEdgeProxyList collected;
    // Springs and cross coedges are left out; the borders sought are the smooth coedges that got
    // no classification as either.
    for (const CoEdgeProxy& r : ListWithout(smooth, springs, cross)) {
        const int across = FilletAcrossFace(r);
        if (SurfaceKindOfFace(across) == 4 || SurfaceKindOfFace(faceTag) == 4) continue;
        if (AreFacesOnSameSurface(QVFace(across), face.GetFace()) ||
            AreFacesOnSameSurfaceEx(QVFace(across), face.GetFace()))
            collected.push_back(r);
    }
    // A diameter can be measured only between two borders.
    if (collected.size() < 2) return 0;
    int kind = 5, approximated = 0;
    QVPosition point;
    QVUnitVector axis;
    double radius = 0.0, second = 0.0;
    GetFaceSurfaceData(face.GetFace(), kind, approximated, point, axis, radius, second);
    const MILCoEdge f = collected.front().GetCoEdge();
    const QVPosition fs = f.GetStartPos().GetValue(), fm = f.GetMidPos().GetValue(), fe = f.GetEndPos().GetValue();
    const QVUnitVector ft = f.GetStartTangent().GetValue();
    for (const CoEdgeProxy& pc : collected) {
        const MILCoEdge p = pc.GetCoEdge();
        if (ft % p.GetStartTangent().GetValue() != -1.0) continue;
        // The two borders run in opposite directions round the loop, so the start of one faces the
        // end of the other. For radius 5, a gap of 10 at any one of the three places is enough.
        const double gaps[3] = {fs.distance(p.GetEndPos().GetValue()), fm.distance(p.GetMidPos().GetValue()),
                                fe.distance(p.GetStartPos().GetValue())};
        for (double gap : gaps)
            if (std::fabs(gap - 2.0 * radius) < QV_RESABS) return 1;
    }
    return 0;
}

// Files at most one reason per face. A planar face comes first, then the reasons the smooth
// coedges collected during classification, in the order 3, 2, 1, 7; when none of them was set,
// nothing is filed.
void CflFilletRecognizer::RecordRejection(const FaceProxy& face, const CoEdgeProxyList& smooth) {
    const int tag = face.GetFace().GetTag();
    if (SurfaceKindOfFace(tag) == 0) {
        FileRejection(tag, CFL_REJECT_FILLET_PLANE_FACE);
        return;
    }
    auto any = [&smooth](int code) {
        return std::any_of(smooth.begin(), smooth.end(), [code](const CoEdgeProxy& c) { return c.GetSideReason() == code; });
    };
    if (any(3)) {
        FileRejection(tag, CFL_REJECT_FILLET_SAME_RADIUS);
    } else if (any(2)) {
        FileRejection(tag, CFL_REJECT_FILLET_RADIUS_MORE);
    } else if (any(1)) {
        FileRejection(tag, CFL_REJECT_FILLET_ACROSS_CURVATURE);
    } else if (any(7)) {
        FileRejection(tag, CFL_REJECT_FILLET_NO_SPRING_EDGE);
    }
}

// Tests the face as an edge fillet and remembers the outcome on it. Until the last refusal is
// passed it changes only side reasons and the fillet state, so a refused face leaves the roles of
// its coedges untouched.
int CflFilletRecognizer::IsCandidate(const FaceProxy& face) {
    if (face.IsChamfer() && !face.IsRelaxedChamfer()) return 0;
    // A relaxed chamfer gets a second chance as a fillet, but only when it is listed among the
    // excluded faces.
    if (face.IsChamfer() && face.IsRelaxedChamfer() && !ContainsFaceProxy(cfl_excluded_faces, face)) return 0;
    // A face tested before answers from its stored state. One accepted as a vertex fillet has kind
    // 2 and therefore gives 0 here.
    if (face.IsFilletTested()) return face.IsFillet() && face.GetTopologicalKind() == 1 ? 1 : 0;
    const int tag = face.GetFace().GetTag();
    auto refuseWithoutSmoothCoEdge = [&] {
        if (m_params.recordRejections)
            FileRejection(tag, SurfaceKindOfFace(tag) == 0 ? CFL_REJECT_FILLET_PLANE_FACE : CFL_REJECT_FILLET_NO_SMOOTH_EDGE);
        return 0;
    };
    // A face an earlier run of the work scope found without a smooth coedge (its smooth list is kept
    // only past the single-neighbour test) is refused as then, without listing its loops again: a
    // large face with many loops is the neighbour of each face asked about one at a time.
    if (IsKnownWithoutSmoothCoEdge(face.GetFace(), CflFaceCoEdgeList::AllLoops)) {
        face.SetFilletState(0);
        return refuseWithoutSmoothCoEdge();
    }
    CoEdgeProxyList all;
    face.GetAllCoEdges(all);
    if (HasSingleNeighbour(all)) return 0;
    // Set ahead of the tests, so that each return of 0 below leaves the face refused.
    face.SetFilletState(0);
    CoEdgeProxyList smooth;
    FilterSmoothCoEdgesOfFace(face.GetFace(), CflFaceCoEdgeList::AllLoops, all, smooth);
    if (smooth.empty()) return refuseWithoutSmoothCoEdge();
    CoEdgeProxyList springs, nbr, uncertain;
    // A negative result goes into two lists: uncertain, and the list of the side it points to.
    for (const CoEdgeProxy& s : smooth) {
        const int result = ClassifySmoothCoEdge(s);
        if (result == 1 || result == -1) springs.push_back(s);
        if (result == 2 || result == -2) nbr.push_back(s);
        if (result < 0) uncertain.push_back(s);
    }
    CoEdgeProxyList cross;
    // Gives the direction in which the fillet runs; without a spring, a neighbour-side coedge on
    // the same face serves as well.
    const CoEdgeProxy* reference = !springs.empty() ? &springs.front() : !nbr.empty() ? &nbr.front() : nullptr;
    if (reference && reference->GetSideGeom()) {
        const int direction = reference->GetSideGeom()->GetParamAlongIndex();
        for (const CoEdgeProxy& c : ListWithout(smooth, springs, nbr))
            if (IsCrossCoEdge(c, direction)) cross.push_back(c);
    }
    const int noCross = cross.empty() ? 1 : 0;
    CoEdgeProxyList open;
    // Results of -1 are already in springs, so with springs empty the uncertain list holds only -2
    // coedges. Two cross coedges are taken as enough sign of a fillet to try these as springs, and
    // open remembers that they were borrowed.
    if (springs.empty() && cross.size() > 1) {
        springs = uncertain;
        open = springs;
    }
    if (springs.empty()) {
        if (m_params.recordRejections) RecordRejection(face, smooth);
        return 0;
    }
    CoEdgeProxyList a, b;
    if (!PairSprings(face, springs, uncertain, noCross, a, b)) return 0;
    int kind = 5, approximated = 0;
    QVPosition point;
    QVUnitVector axis;
    double first = 0.0, second = 0.0;
    GetFaceSurfaceData(face.GetFace(), kind, approximated, point, axis, first, second);
    if (kind == 1 && IsSplitCylinder(face, cross, springs, all, smooth)) return 0;
    CoEdgeProxyList exceeded;
    // Only for faces without cross coedges. An uncertain spring may lie against a curved support,
    // so its angle is tested again with the correction added.
    if (noCross && m_params.checkSpringAngle) {
        double angle = 0.0;
        if (!a.empty() && FilletAngle(a.front(), b, angle)) {
            for (const CoEdgeProxyList* side : {&a, &b})
                for (const CoEdgeProxy& x : *side)
                    if (ContainsCoEdgeProxy(uncertain, x) && SupportAngleCorrection(x, angle) + angle > m_params.maxAngle)
                        exceeded.push_back(x);
        }
        // The face is refused only if this applies to all its springs; otherwise it is kept and
        // the springs over the limit get role 3 below.
        if (exceeded.size() == a.size() + b.size()) return 0;
    }
    // With springs on one side only, the coedge opposite the first of them stands in for the other
    // side and is listed in open, so that its role shows it was not found as a spring.
    if (b.empty()) {
        CoEdgeProxy o;
        if (FindOppositeCoEdge(a.front(), FilletOuterCoEdges(face), o)) {
            b.push_back(o);
            open.push_back(o);
            springs.push_back(o);
        }
    }
    CoEdgeProxyList blendSides;
    for (const CoEdgeProxy& c : open)
        if (ContainsCoEdgeProxy(nbr, c)) blendSides.push_back(c);
    // The mark is written only for springs that survived the pairing; PostProcess collects its
    // work from it.
    for (const CoEdgeProxy& c : springs)
        if (ContainsCoEdgeProxy(uncertain, c)) c.SetUncertain(1);
    for (const CoEdgeProxy& c : a) {
        c.SetSpring();
        c.SetSpringSide(1);
    }
    for (const CoEdgeProxy& c : b) {
        c.SetSpring();
        c.SetSpringSide(0);
    }
    for (const CoEdgeProxy& c : cross) c.SetCrossBothSides();
    // These three loops overwrite the roles that SetSpring has just given, and the last one wins:
    // a borrowed coedge that is also a neighbour side gets 3 or 2 first and ends with 5. Their
    // order must be kept.
    for (const CoEdgeProxy& c : open) c.SetRole(c.IsSmooth() ? 3 : 2);
    for (const CoEdgeProxy& c : exceeded) c.SetRole(3);
    for (const CoEdgeProxy& c : blendSides) c.SetRole(5);
    if (!a.empty() && !b.empty()) {
        double angle = 0.0;
        // Stored for reuse: later FilletAngle calls and the final pass of PostProcess read this
        // value instead of measuring again.
        if (FilletAngle(a.front(), b, angle)) face.SetBlendAngle(angle);
    }
    // An accepted fillet gives up its relaxed chamfer state, so the face does not count as both.
    if (face.IsChamfer() && face.IsRelaxedChamfer()) face.SetChamferState(0);
    face.SetFilletState(1);
    face.SetTopologicalKind(1);
    CflNotify(kFilletAccepted, FilletFaceData(tag));
    return 1;
}

// Tests the face as the corner where fillets meet. It needs coedges with role 6 that bend clearly
// in both directions.
int CflFilletRecognizer::IsVertexCandidate(const FaceProxy& face) {
    if (face.IsChamfer()) return 0;
    const int edgeResult = IsCandidate(face);
    const CoEdgeProxyList loop = FilletOuterCoEdges(face);
    if (HasSingleNeighbour(loop)) return 0;
    CoEdgeProxyList vertexCross;
    for (const CoEdgeProxy& a : loop) {
        // Called for its effect and not for its result: a neighbour accepted as an edge fillet
        // marks its cross coedges on both sides, and so on this face too. The role is read only
        // after that.
        IsCandidate(a.GetPartner().GetFaceProxy());
        const CflSideGeom* g = a.GetSideGeom();
        if (a.GetRole() == 6 && g && std::fabs(g->GetAcrossCurvature()) > m_params.minCurvature &&
            std::fabs(g->GetAlongCurvature()) > m_params.minCurvature)
            vertexCross.push_back(a);
    }
    if (vertexCross.empty()) return 0;
    int nCross = static_cast<int>(vertexCross.size()), nLoop = static_cast<int>(loop.size());
    // The face also passed as an edge fillet, so stricter counting applies. Joints where the loop
    // runs on tangentially are discounted: 5 coedges with 3 cross ones and one smooth joint
    // leading into a cross coedge leave 4 and 2, and the face is refused.
    if (edgeResult) {
        int tangentVertices = 0, tangentCross = 0;
        // Starts at a cross coedge and takes as many steps as the loop has coedges, so each joint
        // is looked at once.
        CoEdgeProxy p = vertexCross.front();
        const int steps = nLoop;
        for (int i = 0; i < steps; ++i) {
            const CoEdgeProxy s = p.GetNext();
            if (QVVector(p.GetCoEdge().MILCoEdge::GetEndTangent().GetValue()) ==
                QVVector(s.GetCoEdge().MILCoEdge::GetStartTangent().GetValue())) {
                ++tangentVertices;
                if (ContainsCoEdgeProxy(vertexCross, s)) ++tangentCross;
            }
            p = s;
        }
        nCross -= tangentCross;
        nLoop -= tangentVertices;
        if (nCross < 3 && nLoop > 3) return 0;
    }
    // Checks whether all edges of the loop lie on one circle, by centre and radius. Such a face
    // needs just one cross coedge; any other needs two.
    int sameCircle = 1;
    QVPosition centre0;
    QVVector axis0;
    double radius0 = 0.0;
    QVEdge(loop.front().GetCoEdge().MILCoEdge::GetEdge()).GetCircleParams(centre0, axis0, radius0);
    for (const CoEdgeProxy& c : loop) {
        QVPosition centre;
        QVVector axis;
        double radius = 0.0;
        QVEdge(c.GetCoEdge().MILCoEdge::GetEdge()).GetCircleParams(centre, axis, radius);
        if (!(centre == centre0) || !(std::fabs(radius - radius0) < QV_RESABS)) {
            sameCircle = 0;
            break;
        }
    }
    if (!sameCircle && nCross < 2) return 0;
    face.SetFilletState(1);
    // Replaces the kind 1 that IsCandidate may have set above.
    face.SetTopologicalKind(2);
    // A vertex fillet has no springs, so role 1 left over from the edge test is taken away.
    for (const CoEdgeProxy& c : loop)
        if (c.GetRole() == 1) c.ClearRole();
    CflNotify(kFilletAccepted, FilletFaceData(face.GetFace().GetTag()));
    return 1;
}

int CflFilletRecognizer::IsPartlyTangent(const CoEdgeProxy& c) const {
    if (c.GetRole() == 7) return 1;
    const CoEdgeProxy p = c.GetPartner();
    if (p.GetTag() == 0) return 0;
    const MILCoEdge mc = c.GetCoEdge(), mp = p.GetCoEdge();
    double angle = 0.0;
    const QVVector cs = mc.GetStartFaceNormal().GetValue(), ce = mc.GetEndFaceNormal().GetValue();
    const QVVector ps = mp.GetStartFaceNormal().GetValue(), pe = mp.GetEndFaceNormal().GetValue();
    // Partner coedges run in opposite directions, so the start of one is the same vertex as the
    // end of the other, and the normals are compared crosswise.
    const bool atStart = cs.angle(pe, angle) && angle < kTangentVertexAngle;
    angle = 0.0;
    const bool atEnd = ps.angle(ce, angle) && angle < kTangentVertexAngle;
    // Tangent at both ends or at neither is not partly tangent.
    if (atStart == atEnd) return 0;
    // At the tangent vertex the springs have to go on along both faces: the coedge before c and
    // the one after its partner meet there.
    if (atStart) return c.GetPrevious().GetRole() == 1 && p.GetNext().GetRole() == 1 ? 1 : 0;
    return c.GetNext().GetRole() == 1 && p.GetPrevious().GetRole() == 1 ? 1 : 0;
}

// Gives up an uncertain spring lying on a surface that continues beyond the cross coedge. The
// change is carried over each role 6 coedge into the adjoining fillet, one face deep, where role 3
// also becomes 5.
void CflFilletRecognizer::ReleaseSameSurfaceSpring(const CoEdgeProxy& h) const {
    h.SetRole(5);
    h.SetUncertain(0);
    for (const CoEdgeProxy& c : FilletOuterCoEdges(h.GetFaceProxy())) {
        if (c.GetRole() != 6) continue;
        const FaceProxy across = c.GetPartner().GetFaceProxy();
        if (!across.IsFillet()) continue;
        for (const CoEdgeProxy& o : FilletOuterCoEdges(across))
            if (o.GetRole() == 3) o.SetRole(5);
    }
}

// Settles uncertain springs in two passes: first whole chains of them running over several faces,
// then single ones by the roles on the two sides of the edge.
void CflFilletRecognizer::PostProcess(int, FaceProxyList& candidates) {
    const int n = static_cast<int>(candidates.size());
    for (const FaceProxy& face : candidates)
        for (const CoEdgeProxy& c : FilletOuterCoEdges(face))
            if (!c.IsSmooth() && IsPartlyTangent(c)) c.SetPartlyTangentBothSides();
    // Collected beforehand, because the loops below change roles and marks while they run.
    CoEdgeProxyList uncertain;
    for (const FaceProxy& face : candidates)
        for (const CoEdgeProxy& c : FilletOuterCoEdges(face))
            if (c.IsUncertain()) uncertain.push_back(c);
    auto step = [](const CoEdgeProxy& x, int forward) { return forward ? x.GetNext() : x.GetPrevious(); };
    for (const CoEdgeProxy& start : uncertain) {
        // A chain begun at another coedge may already have settled this one.
        if (!start.IsUncertain()) continue;
        CoEdgeProxy h = start, g = start.GetPartner();
        int forward = -1;
        // Looks for an end of a chain: role 6 beside h and a role 1 coedge beside its partner at
        // the same vertex. The walk then leads away from that vertex.
        if (h.GetPrevious().GetRole() == 6 && g.GetNext().GetRole() == 1) {
            forward = 1;
        } else if (h.GetNext().GetRole() == 6 && g.GetPrevious().GetRole() == 1) {
            forward = 0;
        } else {
            continue;
        }
        const CflSideGeom* gh = h.GetSideGeom();
        // A side that is not convex across is checked first: if its surface continues beyond the
        // cross coedge, the spring is released and no chain is built.
        if (!(gh && gh->GetAcrossCurvature() > 0.0)) {
            const CoEdgeProxy q = forward ? h.GetPrevious() : h.GetNext();
            if (AreFacesOnSameSurface(QVFace(FilletAcrossFace(q)), QVFace(h.GetCoEdge().MILCoEdge::GetFace().GetTag()))) {
                ReleaseSameSurfaceSpring(h);
                continue;
            }
        }
        CoEdgeProxyList chain;
        int i = 0;
        // h and g move in opposite loop directions because partners run against each other, and a
        // role 6 coedge is crossed into the next face. The walk ends when h and g are no longer
        // partners; the count stops it on a closed ring.
        do {
            ++i;
            chain.push_back(h);
            const CoEdgeProxy a = step(h, forward);
            const CoEdgeProxy b = step(g, 1 - forward);
            h = a.GetRole() == 6 ? step(a.GetPartner(), forward) : a;
            g = b.GetRole() == 6 ? step(b.GetPartner(), 1 - forward) : b;
        } while (h.GetPartner() == g && i <= n);
        // The coedges on the partner side just beyond the two ends of the chain.
        const CoEdgeProxy d = step(chain.front().GetPartner(), forward);
        const CoEdgeProxy e = step(chain.back().GetPartner(), 1 - forward);
        // When both lie on the same face, the chain is left uncertain if e is smooth without being
        // a spring, or if d and e are springs of different sides.
        if (d.GetCoEdge().MILCoEdge::GetFace().GetTag() == e.GetCoEdge().MILCoEdge::GetFace().GetTag()) {
            if (e.GetRole() != 1 && e.IsSmooth()) continue;
            if (d.GetRole() == 1 && e.GetRole() == 1 && d.GetSpringSide() != e.GetSpringSide()) continue;
        }
        // The partner side is taken as the blend along the whole chain, and clearing the mark
        // keeps these coedges out of the second pass.
        for (const CoEdgeProxy& x : chain) {
            x.SetRole(4);
            x.GetPartner().SetRole(5);
            x.SetUncertain(0);
        }
    }
    // Takes what the chains left over. A coedge whose pair of roles matches none of the cases
    // stays uncertain.
    for (const CoEdgeProxy& b : uncertain) {
        if (!b.IsUncertain()) continue;
        const CoEdgeProxy p = b.GetPartner();
        const FaceProxy across = p.GetFaceProxy();
        const bool cross = p.GetNext().GetRole() == 6 || p.GetPrevious().GetRole() == 6;
        const int rb = b.GetRole(), rp = p.GetRole();
        if (cross && rb == 1 && rp == 5) {
            b.SetRole(4);
            b.SetUncertain(0);
        } else if (rb == 3 && rp == 5) {
            b.SetRole(4);
            b.SetUncertain(0);
        } else if ((rb == 3 || rb == 5) && rp == 0 && across.IsFillet()) {
            b.SetRole(4);
            b.SetUncertain(0);
        } else if (rb == 5 && !across.IsFillet()) {
            const double angle = b.GetFaceProxy().GetBlendAngle();
            // No fillet lies beyond this coedge, so the angle decides: with the support's
            // correction added it must stay within the maximum to become a spring with role 1;
            // otherwise it gets role 3.
            b.SetRole(SupportAngleCorrection(b, angle) + angle > m_params.maxAngle ? 3 : 1);
            b.SetUncertain(0);
        }
    }
}

// Gives a new geometry object, or null when the topological kind is neither 1 nor 2 or the data
// needed is lacking.
CflGeom* CflFilletRecognizer::MakeGeometry(const FaceProxy& face, const CoEdgeProxyList& side1,
                                           const CoEdgeProxyList& side2, const CoEdgeProxyList& cross) {
    switch (face.GetTopologicalKind()) {
        case 1: return MakeEdgeFillet(face, side1, side2);
        case 2: {
            if (cross.empty()) return nullptr;
            const CflSideGeom* g = cross.front().GetSideGeom();
            const double a = g ? g->GetAlongCurvature() : 0.0;
            // The first cross coedge supplies the radius with its sign: curvature 0.25 gives 4. A
            // flat or missing curvature gives radius 0.
            return new CflVertexFillet(std::fabs(a) > QV_RESABS ? 1.0 / a : 0.0);
        }
        default: return nullptr;
    }
}

CflGeom* CflFilletRecognizer::MakeConstEdgeFillet(double k, double angle) const {
    // A flat face has no finite radius. Otherwise the radius keeps the sign of k, so -0.2 gives
    // -5.
    if (std::fabs(k) <= QV_RESABS) return nullptr;
    return new CflConstEdgeFillet(1.0 / k, angle);
}

// Tries the cheap way first: if the curvature is constant in one parameter direction, one radius
// describes the fillet. Only otherwise is the radius sampled along the springs.
CflGeom* CflFilletRecognizer::MakeEdgeFillet(const FaceProxy& face, const CoEdgeProxyList& s1,
                                             const CoEdgeProxyList& s2) {
    if (s1.empty()) return nullptr;
    const CoEdgeProxy& p = s1.front();
    const CflSideGeom* g = p.GetSideGeom();
    const int along = g ? g->GetParamAlongIndex() : 1;
    const int across = along == 1 ? 2 : 1;
    const CflFaceCurvature& summary = face.GetCurvature(m_params.relativeTolerance, m_params.curvatureSamples);
    const int constAcross = summary.IsConstant(across), constAlong = summary.IsConstant(along);
    // The direction across the spring is preferred; the one along it is used only when the
    // curvature across varies.
    double k = constAcross ? summary.GetMean(across) : summary.GetMean(along);
    double angle = 0.0;
    if (!s2.empty()) FilletAngle(p, s2, angle);
    if (constAcross || constAlong) return MakeConstEdgeFillet(k, angle);
    CflVariableEdgeFillet* v = MakeVariableEdgeFillet(s1, s2, angle);
    if (!v) return nullptr;
    if (v->GetSampleCount() == 0) return v;
    const double* radii = v->GetRadii();
    const double r0 = radii[0];
    // The tolerance scales with the first radius: 5 with a relative tolerance of 0.001 allows
    // 0.005. A first radius of 0 allows nothing, and the strict comparison then keeps the variable
    // form.
    const double tol = std::fabs(r0 * m_params.relativeTolerance);
    bool constant = true;
    for (int i = 1; i < v->GetSampleCount(); ++i)
        if (!(std::fabs(r0 - radii[i]) < tol)) constant = false;
    if (!constant) return v;
    // The samples all agree, so the variable fillet is replaced by a constant one with the first
    // radius.
    delete v;
    if (r0 != 0.0) k = 1.0 / r0;
    return MakeConstEdgeFillet(k, angle);
}

CflVariableEdgeFillet* CflFilletRecognizer::MakeVariableEdgeFillet(const CoEdgeProxyList& s1,
                                                                   const CoEdgeProxyList& s2, double angle) const {
    if (s1.empty()) return nullptr;
    CoEdgeProxy o;
    // The opposite coedge is needed only to put the spring chain in order; without a second side
    // it is searched among all coedges of the face.
    if (!s2.empty()) {
        o = s2.front();
    } else {
        CoEdgeProxyList all;
        s1.front().GetFaceProxy().GetAllCoEdges(all);
        if (!FindOppositeCoEdge(s1.front(), all, o)) return nullptr;
    }
    CoEdgeProxyList chain = s1;
    OrderAlongLoop(chain, o.GetCoEdge());
    const CoEdgeProxy p = chain.front();
    // It is enough that the rolling-ball test holds with either side taken first.
    if (!IsBallConsistent(s1, s2) && !IsBallConsistent(s2, s1)) return nullptr;
    const int m = std::max(1, m_params.radiusSamples);
    // m samples inside each coedge and one at each end of the chain: 2 coedges with m = 3 give 8.
    const int n = m * static_cast<int>(chain.size()) + 2;
    std::vector<double> radius(static_cast<std::size_t>(n), 0.0), curvature(static_cast<std::size_t>(n), 0.0);
    std::vector<QVPosition> position(static_cast<std::size_t>(n));
    const CflSideGeom* gp = p.GetSideGeom();
    const double sign = gp && gp->GetAcrossCurvature() < 0.0 ? -1.0 : 1.0;
    const double tolerance = m_params.relativeTolerance;
    // The curvature along the end coedge is stored first as a fallback, and a radius that can be
    // measured there replaces it, together with the position.
    auto endSample = [&](const CoEdgeProxy& e, std::size_t index) {
        if (const CflSideGeom* ge = e.GetSideGeom()) {
            curvature[index] = ge->GetAlongCurvature();
            position[index] = ge->point;
        }
        double r = 0.0;
        QVPosition at;
        MeasureRadiusAtCoEdge(e, &tolerance, m_params.curvatureSamples, r, at);
        if (r != 0.0) {
            radius[index] = r;
            curvature[index] = 1.0 / r;
            position[index] = at;
        }
    };
    endSample(p.GetPrevious(), 0);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const CoEdgeProxy& w = chain[i];
        const MILEdge e = w.GetCoEdge().MILCoEdge::GetEdge();
        const double t0 = e.GetStartParam().GetValue(), t1 = e.GetEndParam().GetValue();
        for (int j = 0; j < m; ++j) {
            // Divides by m + 1 so that the coedge's own ends are left out: range 0 to 4 with m = 3
            // gives 1, 2 and 3. Neighbouring coedges therefore do not sample their common vertex
            // twice.
            const double t = t0 + (j + 1) * (t1 - t0) / (m + 1);
            // Index 0 belongs to the end sample, hence the 1 added: with m = 3 the first sample of
            // the second coedge goes to index 4.
            const std::size_t k = static_cast<std::size_t>(j) + i * static_cast<std::size_t>(m) + 1;
            QVPosition at;
            e.GetParamInfo(t, &at, nullptr);
            position[k] = at;
            double r = 0.0;
            if (MeasureRadiusAtPosition(w, &tolerance, m_params.curvatureSamples, at, r, nullptr, nullptr) && r != 0.0) {
                radius[k] = r;
            } else {
                // Without a measured radius the curvature across is kept, and the loop at the end
                // turns it into a radius.
                curvature[k] = w.GetSideGeomAt(t).GetAcrossCurvature();
            }
        }
    }
    endSample(chain.back().GetNext(), static_cast<std::size_t>(n - 1));
    std::vector<std::array<double, 3>> points(static_cast<std::size_t>(n));
    std::vector<const double*> rows(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        // Fills only the places without a measured radius; a flat place keeps radius 0.
        if (std::fabs(curvature[i]) > QV_RESABS && radius[i] == 0.0) radius[i] = std::fabs(1.0 / curvature[i]);
        // All samples get the sign of the first coedge's curvature across, so a radius cannot
        // change sign along one fillet.
        radius[i] = sign < 0.0 ? -std::fabs(radius[i]) : std::fabs(radius[i]);
        points[i] = {position[i].x(), position[i].y(), position[i].z()};
        // Points into the points array, which already has its full size, so the addresses hold
        // until the constructor below has run.
        rows[i] = points[i].data();
    }
    const QVVector direction = gp ? QVVector(gp->tangent) : QVVector(1, 0, 0);
    auto* v = new CflVariableEdgeFillet(radius.data(), rows.data(), n, direction);
    v->SetAngle(angle);
    return v;
}

// Checks that a ball of the measured radius touches the support: its centre must then lie on the
// support's normal at the contact point. Cases in which the check would say nothing are passed as
// consistent.
int CflFilletRecognizer::IsBallConsistent(const CoEdgeProxyList& first, const CoEdgeProxyList& second) const {
    auto planeSupported = [](const CoEdgeProxyList& list, CoEdgeProxy& found) {
        for (const CoEdgeProxy& c : list)
            if (SurfaceKindOfFace(FilletAcrossFace(c)) == 0 && c.IsSmooth()) {
                found = c;
                return true;
            }
        return false;
    };
    CoEdgeProxy a;
    // A smooth coedge against a plane is the best place to check, looked for in the first list and
    // then in the second. Failing that, the first coedge of the first list is used.
    if (!planeSupported(first, a) && !planeSupported(second, a)) {
        if (first.empty()) return 0;
        a = first.front();
    }
    const CflSideGeom* g = a.GetSideGeom();
    if (!g) return 0;
    const QVPosition p = g->point;
    const double tolerance = m_params.relativeTolerance;
    double rho = 0.0;
    QVPosition centre;
    QVUnitVector axis;
    MeasureRadiusAtPosition(a, &tolerance, m_params.curvatureSamples, p, rho, &centre, &axis);
    const int h = SurfaceKindOfFace(a.GetCoEdge().MILCoEdge::GetFace().GetTag());
    double arcDegrees = 0.0;
    // The coedge after the spring shows how far the fillet's arc reaches. If it is not circular
    // the angle stays 0 and counts as a small arc below.
    if (h != 0) {
        const CoEdgeProxy next = a.GetNext();
        QVPosition c;
        QVVector circleAxis;
        double r = 0.0;
        const QVEdge edge(next.GetCoEdge().MILCoEdge::GetEdge());
        if (edge.GetCircleParams(c, circleAxis, r) && r > kBallRadiusFloor)
            arcDegrees = CflArcAngleDegrees(edge.GetLength(), r);
    }
    int check = 1;
    if (h != 0) {
        // On a small arc of a surface other than kind 4 the check is made only if the normal stays
        // the same along the spring.
        if (arcDegrees <= kBallArcDegrees + QV_RESABS && h != 4) {
            check = IsNormalConstantAlongCoEdge(a);
        } else if (h == 4) {
            auto planeOrCylinder = [](const CoEdgeProxyList& list) {
                if (list.empty()) return false;
                const int kind = SurfaceKindOfFace(FilletAcrossFace(list.front()));
                return kind == 0 || kind == 1;
            };
            // On a kind 4 face, supports of kind 0 or 1 on both sides make the check unnecessary,
            // unless the surface is nearly flat across the spring.
            check = planeOrCylinder(first) && planeOrCylinder(second) ? 0 : 1;
            if (std::fabs(g->GetAcrossCurvature()) < kFilletFlatCurvature) check = 1;
        }
    }
    // Needs a measured radius and axis and a spring that is straight along its direction;
    // otherwise the result is 1 without a comparison.
    if (check && !m_params.relaxed && rho > kBallRadiusFloor && !(QVVector(axis) == QVVector(0, 0, 0)) &&
        std::fabs(g->GetAlongCurvature()) < kFilletFlatCurvature) {
        const CflSideGeom* support = a.GetPartner().GetSideGeom();
        if (support && (QVVector(support->normal) * normalise(p - centre)).len() > kBallSine) return 0;
    }
    return 1;
}
