/*
 * Measures chamfer and fillet faces from the face tag, two spring coedges and origin code held by
 * the base class. Each constructor makes a sheet body from the face and then runs Compute, which
 * stores two numbers that the indexed name and value getters hand out in the same order. A fillet
 * samples surface curvature at two coedges, while a chamfer solves a triangle between its face and
 * the two neighbouring faces.
 */
#include "Chamfil/Recognise/AqvChamfilSets.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILLoop.h"
#include "MIL/para/MDL/MILSurface.h"
#include "geometry/QVTolerance.h"
#include "modelutil/ModelQueryBodies.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// The result comes from new[], so whoever receives a parameter name must release it with delete[].
char* CopyParameterName(const char* name) {
    char* copy = new char[std::strlen(name) + 1];
    std::strcpy(copy, name);
    return copy;
}

int SheetOfFace(int face) { return face ? ModelQueryFaces().MakeFaceSheetBody(QVFace(face), 0).GetTag() : 0; }

// 1 over the larger principal curvature of the face at the coedge's middle; -1.0 when flat.
double RadiusAtCoEdge(int face, int coedge) {
    const MILResult<QVPosition> mid = MILCoEdge(coedge).GetMidPos();
    if (mid.GetStatus() != MIL_OK) return -1.0;
    QVVector d1, d2;
    double k1 = 0.0, k2 = 0.0;
    QVUnitVector n;
    if (MILFace(face).GetSurface().EvalAtPoint(mid.GetValue(), d1, k1, d2, k2, n).GetStatus() != MIL_OK) return -1.0;
    // The absolute value makes convex and concave faces measure alike: on a cylinder of radius 5
    // the curvatures 0.2 and 0 give 5.0.
    const double m = std::max(std::fabs(k1), std::fabs(k2));
    return m > QV_RESABS ? 1.0 / m : -1.0;
}

int CountLoops(int face) {
    int loops = 0;
    for (MILLoop l = MILFace(face).GetFirstLoop(); !l.IsNull(); l = l.GetNext()) ++loops;
    return loops;
}

QVVector NormalOfFaceAt(int face, const QVPosition& p) { return MILFace(face).GetNormalAtPoint(p).GetValue(); }

// A failed measurement reads as 0.0, the same as parallel vectors.
double AngleBetween(const QVVector& a, const QVVector& b) {
    double angle = 0.0;
    return a.angle(b, angle) ? angle : 0.0;
}

}  // namespace

AqvFillet::AqvFillet(int face, int spring1, int spring2, int origin) : AqvChamfil(face, spring1, spring2, origin) {
    SetSheet(SheetOfFace(face));
    Compute();
}

void AqvFillet::Compute() {
    m_minRadius = m_maxRadius = -1.0;
    const int face = GetFace();
    if (!face || !GetSpring1() || !GetSpring2() || GetOrigin() == 2) return;
    int a = GetSpring1(), b = GetSpring2();
    if (CountLoops(face) == 1 && GetFaceNumEdges(QVFace(face)) == 4) {
        a = MILCoEdge(a).GetNext().GetTag();
        b = MILCoEdge(b).GetNext().GetTag();
    }
    const double ra = RadiusAtCoEdge(face, a), rb = RadiusAtCoEdge(face, b);
    // The names hold: when both ends were measured the smaller radius is MinRadius. A radius that
    // could not be measured stays -1.0 in its own place.
    m_minRadius = ra;
    m_maxRadius = rb;
    // Swapping only measured values keeps -1.0 from being sorted as a radius: 3 and 2 become 2 and
    // 3, but 3 and -1.0 stay in place.
    if (ra >= 0.0 && rb >= 0.0 && ra > rb) std::swap(m_minRadius, m_maxRadius);
}

char* AqvFillet::GetParameterName(int index) const {
    if (index == 0) return CopyParameterName("MinRadius");
    if (index == 1) return CopyParameterName("MaxRadius");
    return nullptr;
}

// An index out of range gives 0.0, unlike the -1.0 of a value not measured.
double AqvFillet::GetParameterValue(int index) const {
    if (index == 0) return m_minRadius;
    if (index == 1) return m_maxRadius;
    return 0.0;
}

AqvChamfer::AqvChamfer(int face, int spring1, int spring2, int origin) : AqvChamfil(face, spring1, spring2, origin) {
    SetSheet(SheetOfFace(face));
    Compute();
}

void AqvChamfer::Compute() {
    m_angle = m_offset = -1.0;
    if (!GetSpring1() || !GetSpring2() || GetOrigin() == 2) return;
    const MILCoEdge s1(GetSpring1()), s2(GetSpring2());
    const int across2 = s2.GetPartner().GetFace().GetTag();
    const bool secondPlanar = across2 && GetFaceSurfaceKind(QVFace(across2)) == 0;
    // The reference side is spring 2 when the face across it is planar, even if both are;
    // otherwise it is spring 1, whatever its surface.
    const MILCoEdge a = secondPlanar ? s2 : s1;
    const MILCoEdge b = secondPlanar ? s1 : s2;
    const int face = GetFace();
    const QVPosition pa = a.GetMidPos().GetValue();
    const QVVector faceNormal = NormalOfFaceAt(face, pa);
    const MILCoEdge partnerA = a.GetPartner(), partnerB = b.GetPartner();
    const int neighbourA = partnerA.GetFace().GetTag(), neighbourB = partnerB.GetFace().GetTag();
    const QVVector normalA = NormalOfFaceAt(neighbourA, partnerA.GetMidPos().GetValue());
    if (faceNormal.len() < QV_RESNOR || normalA.len() < QV_RESNOR) return;
    m_angle = AngleBetween(faceNormal, normalA);
    const QVVector ta = a.GetMidTangent().GetValue();
    const QVVector u = normalise(ta * faceNormal);
    QVPosition closest;
    double t = 0.0;
    MILEdge(b.GetEdge().GetTag()).GetClosestPointOn(pa, closest, t);
    const double d = pa.distance(closest);
    const QVVector v = normalise(ta * normalA);
    const QVVector tb = b.GetMidTangent().GetValue();
    const QVVector normalB = NormalOfFaceAt(neighbourB, partnerB.GetMidPos().GetValue());
    const QVVector w = normalise(tb * normalB);
    const double alpha = AngleBetween(v, w), beta = AngleBetween(w, u);
    // The offset divides by this sine, which vanishes for parallel and opposite directions alike.
    // The angle is already set here, so both values are reset together.
    if (std::fabs(std::sin(alpha)) < QV_RESABS) {
        m_angle = m_offset = -1.0;
        return;
    }
    // Law of sines in the triangle of the chamfer width d and the two neighbour directions. With
    // square neighbours, a 45 degree chamfer and d = 1.414, this is 0.7071 * 1.414 / 1 = 1.0.
    // Supplementary angles have equal sines, so a reversed direction does not change the size.
    m_offset = std::sin(beta) * std::fabs(d) / std::sin(alpha);
    // The reference normal and point are written only after a full measurement; an earlier return
    // leaves their previous values.
    m_referenceNormal = normalA;
    m_referencePoint = GetFaceInnerPoint(QVFace(neighbourA));
}

char* AqvChamfer::GetParameterName(int index) const {
    if (index == 0) return CopyParameterName("Angle");
    if (index == 1) return CopyParameterName("Offset");
    return nullptr;
}

double AqvChamfer::GetParameterValue(int index) const {
    if (index == 0) return m_angle;
    if (index == 1) return m_offset;
    return 0.0;
}
