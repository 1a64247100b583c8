/*
 * Looks for a coaxial widening past the closed end of a hole chain and attaches it to the chain as
 * a recess. AnalyseChain drives the steps in a fixed order: it tells the open end from the closed
 * one, gathers a box around the closed end, picks the end whose fins lead out of the chain, then
 * builds mouth and wall faces and measures the radial depth. The steps share state through
 * members: BuildRecess and the depth methods read the axis, direction, box and face lists that
 * AddEndFaceBox and FindRecessEnd filled. Any step that fails ends the analysis before the chain
 * is touched.
 */
#include "holes/compound/QVHoleRecessAnalyzer.h"

#include <cmath>

#include "MIL/para/MDL/KernelGeometryOps.h"
#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "featuremodel/QVFeature.h"
#include "featuremodel/QVHoleRecords.h"
#include "geometry/QVTolerance.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// A missing fin yields 8, which neither of the two tests below accepts, so it counts as neither
// concave nor convex.
int RecessConvexity(int fin) { return fin ? QVCoEdge(fin).GetConvexity() : 8; }
// The codes come in pairs: 1 and 3 are concave, 0 and 2 convex. The depth methods read 0 and 1 as
// edges to measure directly, while 2 and 3 make them step on to the surface beyond.
int RecessConcave(int code) { return code == 1 || code == 3; }
int RecessConvex(int code) { return code == 0 || code == 2; }

// Kind 0 is a plane. A face whose type cannot be read gets 7 and so is handled as non-planar by
// every comparison with 0.
int RecessSurfaceKind(int face) {
    int type = 7, fromCache = 0;
    return MILFace(face).GetSurfaceType(type, fromCache).IsOk() ? type : 7;
}

int RecessFaceAcross(int fin) { return fin ? QVCoEdge(fin).GetAdjacentFace().GetTag() : 0; }
int RecessFaceOf(int fin) { return fin ? QVCoEdge(fin).GetFace().GetTag() : 0; }
int RecessPartner(int fin) { return fin ? QVCoEdge(fin).GetPartner().GetTag() : 0; }

// The fins of every loop of the face, or of its outer loops only.
AQVList<int> RecessFaceFins(int face, int outerOnly) {
    AQVList<int> fins;
    QVTagList loops;
    if (outerOnly)
        GetFaceOuterInnerLoops(QVFace(face), &loops, nullptr);
    else
        GetFaceLoops(QVFace(face), loops);
    for (int l = 0; l < loops.num_entry(); ++l) {
        QVTagList coedges;
        QVLoop(loops[l]).GetCoEdges(coedges);
        for (int i = 0; i < coedges.num_entry(); ++i) fins.AddUnique(coedges[i]);
    }
    return fins;
}

// The fins of the face whose partner lies on a face of the list, in loop order.
AQVList<int> RecessFinsBordering(int face, const AQVList<int>& faces) {
    AQVList<int> out;
    const AQVList<int> fins = RecessFaceFins(face, 0);
    for (int i = 0; i < fins.GetCount(); ++i)
        if (faces.Find(RecessFaceAcross(fins[i]))) out.Append(fins[i]);
    return out;
}

// The radius of the fin's edge circle; 0 when the edge is not a circle.
double RecessFinRadius(int fin) {
    QVPosition centre;
    QVVector axis;
    double radius = 0.0;
    if (fin) (void)MILCoEdge(fin).GetEdge().GetCircleParams(centre, axis, radius);
    return radius;
}

// Curve type 1 is a circle; a null fin or a failed type query counts as no circle.
int RecessEdgeIsCircle(int fin) {
    int type = -1;
    if (!fin) return 0;
    return MILCoEdge(fin).GetEdge().GetCurveType(type, 1).IsOk() && type == 1 ? 1 : 0;
}

double RecessBoxDiagonal(int face) {
    const QVBox box = QVFace(face).GetBox();
    return (box.high() - box.low()).len();
}

// An empty list passes as planar, so GetRecessDepth turns away an empty mouth first.
int AllRecessFacesPlanar(const AQVList<int>& faces) {
    for (int i = 0; i < faces.GetCount(); ++i)
        if (RecessSurfaceKind(faces[i]) != 0) return 0;
    return 1;
}

}  // namespace

// Works only on the two end segments, at least one of which must wrap about half a turn or more.
// Their four end points are compared along the chain axis, the two farthest apart become the
// chain's ends, and the convexity of one edge at each decides which is open: convex is open,
// concave is closed. Two convex or two concave ends give 0, so a chain open at both ends is not
// analysed further.
int QVHoleRecessAnalyzer::GetChainEndFeatures(QVHoleChain* chain, QVHoleFeature*& openEnd, QVHoleFeature*& closedEnd) {
    AQVList<QVHoleFeature*>& holes = chain->GetHoles();
    const int n = holes.GetCount();
    if (n <= 0) return 0;
    QVHoleFeature* first = holes[0];
    QVHoleFeature* last = holes[n - 1];
    if (!first || !last || !first->GetHoleParam() || !last->GetHoleParam()) return 0;
    // The normal tolerance is taken off pi so that an exact half cylinder still passes the strict
    // comparison.
    const double half = 3.14159265358979 - QV_RESNOR;
    if (!(first->GetHoleParam()->GetWrapAngle() > half || last->GetHoleParam()->GetWrapAngle() > half)) return 0;

    QVPosition points[4];
    first->GetHoleParam()->GetEnd2AxisPoint(points[0]);
    first->GetHoleParam()->GetEnd1AxisPoint(points[1]);
    last->GetHoleParam()->GetEnd2AxisPoint(points[2]);
    last->GetHoleParam()->GetEnd1AxisPoint(points[3]);
    QVHoleFeature* owners[4] = {first, first, last, last};
    const int isEnd2[4] = {1, 0, 1, 0};

    double d[3] = {0, 0, 0};
    chain->GetDirection(d);
    const QVUnitVector axis = normalise(QVVector(d[0], d[1], d[2]));
    QVPosition axisPoint;
    if (!chain->GetAxisPoint(axisPoint)) return 0;
    double along[4];
    // Signed distances along the axis make the four points comparable whatever their order in the
    // chain. With 0, 5, 5 and 12 the pair 0 and 3 wins with a distance of 12.
    for (int i = 0; i < 4; ++i) along[i] = (points[i] - axisPoint) % axis;
    double best = -1.0;
    int lo = -1, hi = -1;
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) {
            const double distance = std::fabs(along[i] - along[j]);
            // A later pair must be longer by more than the tolerance, so among equal distances the
            // first pair found stays.
            if (distance > best + QV_RESABS) {
                best = distance;
                lo = i;
                hi = j;
            }
        }
    if (lo < 0) return 0;
    // From here on lo is the end with the smaller coordinate along the chain direction, which the
    // low and high codes below rely on.
    if (along[lo] > along[hi]) std::swap(lo, hi);

    QVHoleFeature* endFeature[2] = {nullptr, nullptr};
    int endEdgeFin[2] = {0, 0};
    const int extreme[2] = {lo, hi};
    for (int e = 0; e < 2; ++e) {
        for (int i = 0; i < 4; ++i) {
            // Several ends may share the extreme point; the first in array order supplies the
            // feature and the edge. If that one has no fins the whole search fails, without trying
            // the next.
            if (!(points[i] == points[extreme[e]])) continue;
            AQVList<int>& fins = isEnd2[i] ? owners[i]->GetEnd2CoEdges() : owners[i]->GetEnd1CoEdges();
            if (fins.GetCount() == 0) return 0;
            endFeature[e] = owners[i];
            endEdgeFin[e] = fins[0];
            break;
        }
        if (!endFeature[e]) return 0;
    }
    const int low = RecessConvexity(endEdgeFin[0]);
    const int high = RecessConvexity(endEdgeFin[1]);
    if (RecessConvex(low) && RecessConcave(high)) {
        openEnd = endFeature[0];
        closedEnd = endFeature[1];
        return 1;
    }
    if (RecessConcave(low) && RecessConvex(high)) {
        openEnd = endFeature[1];
        closedEnd = endFeature[0];
        return 1;
    }
    return 0;
}

// The box built here serves as a length scale: IsAxialCircleFin multiplies its diagonal by the
// absolute tolerance. It covers the end faces of the closed end and the non-planar faces next to
// them; planar neighbours are left out, so a large flat face beside the hole does not inflate the
// tolerance.
int QVHoleRecessAnalyzer::AddEndFaceBox(QVHoleFeature* closedEnd) {
    AQVList<int> ends(closedEnd->GetEnd1Faces());
    ends.AddAllUnique(closedEnd->GetEnd2Faces());
    if (ends.GetCount() == 0) return 0;
    for (int i = 0; i < ends.GetCount(); ++i) {
        const QVBox box = QVFace(ends[i]).GetBox();
        // The first box replaces the member instead of being united with it, so the default box
        // never takes part in the union.
        m_endFaceBox = m_hasEndFaceBox ? (m_endFaceBox | box) : box;
        m_hasEndFaceBox = 1;
        QVTagList adjacent;
        GetAdjacentFacesByLoop(QVFace(ends[i]), adjacent, nullptr, nullptr);
        for (int a = 0; a < adjacent.num_entry(); ++a)
            if (RecessSurfaceKind(adjacent[a]) != 0) m_endFaceBox |= QVFace(adjacent[a]).GetBox();
    }
    return 1;
}

// An end qualifies when none of its fins borders a chain face and at least one is concave, that
// is, when it leads out of the chain into an inner corner. End 1 is tried before end 2. The output
// lists are written only on success, and otherFins may then still be empty, which the caller
// checks.
int QVHoleRecessAnalyzer::IsRecessEnd(QVHoleFeature* feature, const AQVList<int>& chainFaces, AQVList<int>& recessFins,
                                      AQVList<int>& otherFins) {
    AQVList<int>* ends[2] = {&feature->GetEnd1CoEdges(), &feature->GetEnd2CoEdges()};
    for (int e = 0; e < 2; ++e) {
        const AQVList<int>& fins = *ends[e];
        if (fins.GetCount() == 0) continue;
        int borders = 0, concave = 0;
        for (int i = 0; i < fins.GetCount() && !borders; ++i) {
            if (chainFaces.Find(RecessFaceAcross(fins[i]))) {
                borders = 1;
                break;
            }
            if (RecessConcave(RecessConvexity(fins[i]))) concave = 1;
        }
        if (borders || !concave) continue;
        recessFins = fins;
        otherFins = *ends[1 - e];
        return 1;
    }
    return 0;
}

// Expects a chain that GetChainEndFeatures has accepted, since the first and last segments are
// used without a null check. Besides the recess fins it sets the axis point, the recess direction,
// the chain diameter and the face lists that the later steps read.
int QVHoleRecessAnalyzer::FindRecessEnd(QVHoleChain* chain, AQVList<int>& recessFins) {
    AQVList<QVHoleFeature*>& holes = chain->GetHoles();
    const int n = holes.GetCount();
    QVHoleFeature* first = holes[0];
    QVHoleFeature* last = holes[n - 1];
    AQVList<int> chainFaces;
    for (int i = 0; i < n; ++i) {
        if (!holes[i]) continue;
        AQVList<int> faces;
        holes[i]->GetAllFaces(faces, 0);
        chainFaces.AddAllUnique(faces);
    }
    // Bottom faces of the end segments must not count as chain faces, or an end whose fins meet
    // its own bottom would be taken for an inner joint and rejected by IsRecessEnd.
    for (QVHoleFeature* end : {first, last}) {
        chainFaces.RemoveList(end->GetEnd1BottomFaces());
        chainFaces.RemoveList(end->GetEnd2BottomFaces());
    }
    AQVList<int> otherFins;
    QVHoleFeature* recessEnd = nullptr;
    QVHoleFeature* neighbour = nullptr;
    if (IsRecessEnd(first, chainFaces, recessFins, otherFins)) {
        recessEnd = first;
        // The neighbour is recorded only for an end segment of shape 5 in a chain of several
        // segments. GetInnerStepRadius needs its faces to measure past an end segment that joins
        // the mouth with code 3.
        if (first->GetShape() == 5 && n > 1) neighbour = holes[1];
    } else if (IsRecessEnd(last, chainFaces, recessFins, otherFins)) {
        recessEnd = last;
        if (last->GetShape() == 5 && n > 1) neighbour = holes[n - 2];
    }
    // Without fins at its other end the recess end gives no direction: no recess.
    if (!recessEnd || recessFins.GetCount() == 0 || otherFins.GetCount() == 0) return 0;

    chain->GetAxisPoint(m_axisPoint);
    const QVUnitVector axis = normalise(m_chainDirection);
    // Both points are brought onto the axis first, so their difference has no radial part and the
    // direction runs along the axis, from the recess end towards the other end of the segment.
    const QVPosition from = GetCoEdgeStartPos(QVCoEdge(recessFins[0])).project(m_axisPoint, axis);
    const QVPosition to = GetCoEdgeStartPos(QVCoEdge(otherFins[0])).project(m_axisPoint, axis);
    m_recessDirection = normalise(to - from);
    double largest = 0.0;
    for (int i = 0; i < n; ++i) {
        if (!holes[i] || !holes[i]->GetHoleParam()) continue;
        largest = std::max(largest, std::max(holes[i]->GetHoleParam()->GetEnd1Radius(),
                                             holes[i]->GetHoleParam()->GetEnd2Radius()));
    }
    // Taken from the largest end radius of all segments: radii 3 and 5 give a diameter of 10, and
    // BuildRecess then accepts depths up to 20.
    m_chainDiameter = 2.0 * largest;
    chain->GetAllFaces(m_holeFaces, 0);
    recessEnd->GetAllFaces(m_endFeatureFaces, 0);
    m_neighbourFeatureFaces.RemoveAll();
    if (neighbour) neighbour->GetAllFaces(m_neighbourFeatureFaces, 0);
    return 1;
}

// True for a circle whose axis is parallel to the recess direction within 0.05 and whose centre
// lies on the chain axis. Needs the direction and axis point from FindRecessEnd and the box from
// AddEndFaceBox.
int QVHoleRecessAnalyzer::IsAxialCircleFin(int fin) {
    if (!RecessEdgeIsCircle(fin)) return 0;
    QVPosition centre;
    QVVector axis;
    double radius = 0;
    if (!MILCoEdge(fin).GetEdge().GetCircleParams(centre, axis, radius).IsOk()) return 0;
    if (!parallel(axis, m_recessDirection, 0.05)) return 0;
    const double tolerance = (m_endFaceBox.high() - m_endFaceBox.low()).len() * QV_RESABS;
    return centre.is_on_line(m_recessDirection, m_axisPoint, tolerance) ? 1 : 0;
}

// Goes from wall face to wall face over concave coaxial circles, starting on the face that owns
// startFin. Each step leads to a face not yet in the list, so the walk ends. Faces of the mouth
// and faces that touch the hole are never entered.
void QVHoleRecessAnalyzer::WalkRecessWall(int startFin, const AQVList<int>& mouth, AQVList<int>& walls) {
    int current = startFin;
    AQVList<int> smooth;
    int last = 0;
    while (current) {
        const int face = RecessFaceOf(current);
        last = face;
        walls.AddUnique(face);
        const AQVList<int> fins = RecessFaceFins(face, 1);
        int concave = 0;
        // Cleared for each face, so after the loop the list holds only the code 2 edges of the
        // last face reached.
        smooth.RemoveAll();
        for (int i = 0; i < fins.GetCount(); ++i) {
            const int o = fins[i];
            if (o == current) continue;
            const int across = RecessFaceAcross(o);
            if (!across || mouth.Find(across) || walls.Find(across)) continue;
            if (!IsAxialCircleFin(o)) continue;
            if (RecessFinsBordering(across, m_holeFaces).GetCount() > 0) continue;
            const int code = RecessConvexity(o);
            // The first concave edge in loop order decides the way; further ones on the same face
            // are not followed.
            if (RecessConcave(code) && !concave) concave = o;
            if (code == 2) smooth.Append(o);
        }
        current = concave ? RecessPartner(concave) : 0;
    }
    (void)last;
    for (int i = 0; i < smooth.GetCount(); ++i) {
        const int d = smooth[i];
        const int across = RecessFaceAcross(d);
        const int partner = RecessPartner(d);
        const AQVList<int> fins = RecessFaceFins(across, 1);
        // A face beyond a code 2 edge joins the walls only if its outer loop has a second such
        // edge, meaning it continues on another side as well and does not just end there.
        for (int k = 0; k < fins.GetCount(); ++k)
            if (fins[k] != partner && RecessConvexity(fins[k]) == 2) {
                walls.AddUnique(across);
                break;
            }
    }
}

// Starts from the faces across the recess fins, keeps those that carry coaxial circles as the
// mouth, collects the walls behind them and accepts the result by its depth. Returns a new object
// that the caller must take over, or null; nothing is allocated before the depth has passed.
QVRecessFeature* QVHoleRecessAnalyzer::BuildRecess(const AQVList<int>& recessFins) {
    m_circularAcrossFins.RemoveAll();
    for (int i = 0; i < recessFins.GetCount(); ++i) {
        const int partner = RecessPartner(recessFins[i]);
        if (partner && RecessEdgeIsCircle(partner)) m_circularAcrossFins.AddUnique(partner);
    }
    if (m_circularAcrossFins.GetCount() == 0) return nullptr;
    AQVList<int> acrossFaces;
    for (int i = 0; i < m_circularAcrossFins.GetCount(); ++i) acrossFaces.AddUnique(RecessFaceOf(m_circularAcrossFins[i]));

    AQVList<int> mouth, concaveAxial, convexAxial;
    for (int q = 0; q < acrossFaces.GetCount(); ++q) {
        const int face = acrossFaces[q];
        AQVList<int> fins = RecessFaceFins(face, 1);
        fins.RemoveList(m_circularAcrossFins);
        AQVList<int> ca, xa;
        for (int i = 0; i < fins.GetCount(); ++i) {
            // Edges between two of the across faces lie inside the candidate area and say nothing
            // about where it leads.
            if (acrossFaces.Find(RecessFaceAcross(fins[i]))) continue;
            const int code = RecessConvexity(fins[i]);
            if (!RecessConcave(code) && !RecessConvex(code)) continue;
            const int axial = IsAxialCircleFin(fins[i]);
            if (!axial) continue;
            if (RecessConcave(code)) ca.Append(fins[i]);
            else xa.Append(fins[i]);
        }
        // One concave coaxial circle is enough for a mouth face. With convex ones alone the face
        // must be non-planar, so a flat face that simply ends at an outer edge is not taken.
        if (ca.GetCount() > 0 || (xa.GetCount() > 0 && RecessSurfaceKind(face) != 0)) {
            mouth.AddUnique(face);
            concaveAxial.AddAllUnique(ca);
            convexAxial.AddAllUnique(xa);
        }
    }
    if (mouth.GetCount() == 0) return nullptr;

    AQVList<int> walls;
    for (int i = 0; i < concaveAxial.GetCount(); ++i) {
        const int partner = RecessPartner(concaveAxial[i]);
        // Planar faces across a concave edge do not start a walk; a wall has to begin on a curved
        // face.
        if (partner && RecessSurfaceKind(RecessFaceOf(partner)) != 0) WalkRecessWall(partner, mouth, walls);
    }
    // Only when no walk produced a wall are the faces across code 2 edges used instead. The list
    // may stay empty, which a curved mouth can still be measured with but a planar one cannot.
    if (walls.GetCount() == 0)
        for (int i = 0; i < convexAxial.GetCount(); ++i)
            if (RecessConvexity(convexAxial[i]) == 2) walls.AddUnique(RecessFaceAcross(convexAxial[i]));

    const double depth = GetRecessDepth(mouth, walls);
    // Written as a negated range so that zero, negative and not-a-number depths are all refused
    // along with depths that are too large.
    if (!(depth > 0.0 && depth <= 2.0 * m_chainDiameter)) return nullptr;
    auto* recess = new QVRecessFeature();
    recess->SetRecessFaces(mouth);
    recess->SetCompanionFaces(walls);
    recess->SetKind(1);
    return recess;
}

int QVHoleRecessAnalyzer::AnalyseChain(QVHoleChain*& chain) {
    if (!chain) return 0;
    // Each chain is judged on its own faces and its own end box.
    m_holeFaces.RemoveAll();
    m_endFeatureFaces.RemoveAll();
    m_neighbourFeatureFaces.RemoveAll();
    m_circularAcrossFins.RemoveAll();
    m_endFaceBox = QVBox();
    m_hasEndFaceBox = 0;
    m_chainDiameter = 0.0;
    double d[3] = {0, 0, 0};
    chain->GetDirection(d);
    m_chainDirection = QVVector(d[0], d[1], d[2]);

    QVHoleFeature* openEnd = nullptr;
    QVHoleFeature* closedEnd = nullptr;
    // This check comes first because it also guarantees the non-null end segments and the readable
    // axis point that FindRecessEnd uses.
    if (!GetChainEndFeatures(chain, openEnd, closedEnd)) return 0;
    if (!AddEndFaceBox(closedEnd)) return 0;
    AQVList<int> recessFins;
    if (!FindRecessEnd(chain, recessFins) || recessFins.GetCount() == 0) return 0;
    QVRecessFeature* recess = BuildRecess(recessFins);
    if (!recess) return 0;
    chain->SetRecess(recess);
    return 1;
}

// Depth

double QVHoleRecessAnalyzer::GetRecessDepth(AQVList<int>& mouth, AQVList<int>& walls) {
    if (mouth.GetCount() == 0) return 0.0;
    return AllRecessFacesPlanar(mouth) ? GetPlanarRecessDepth(mouth, walls) : GetCurvedRecessDepth(mouth, walls);
}

void QVHoleRecessAnalyzer::SortFacesByBoxDiagonal(AQVList<int>& faces) {
    faces.Sort([](int a, int b) { return RecessBoxDiagonal(b) > RecessBoxDiagonal(a) ? 1 : -1; });
}

// Measures on the mouth face with the longest box diagonal, as the radius where it meets the walls
// minus the radius where it meets the end segment: 10 and 6 give 4.
double QVHoleRecessAnalyzer::GetPlanarRecessDepth(AQVList<int>& mouth, AQVList<int>& walls) {
    SortFacesByBoxDiagonal(mouth);
    const int m = mouth[0];
    double outer = 0, inner = 0;
    if (!GetOuterStepRadius(m, walls, outer) || !GetInnerStepRadius(m, inner)) return 0.0;
    return outer - inner;
}

// A code 1 edge is the step itself, so its radius is used. At a code 3 edge the corner is rounded
// and the edge lies beside the step, so the mouth surface is intersected with the surface past the
// rounding: with a cylinder of radius 10 square to the mouth plane the result is 10, even if the
// edge has radius 9. Convex edges give no radius.
int QVHoleRecessAnalyzer::GetOuterStepRadius(int face, const AQVList<int>& walls, double& radius) {
    const AQVList<int> fins = RecessFinsBordering(face, walls);
    if (fins.GetCount() == 0) return 0;
    const int f = fins[0];
    const int code = RecessConvexity(f);
    if (code == 1) {
        radius = RecessFinRadius(f);
        return 1;
    }
    if (code == 3) {
        const QVCoEdge g = GeomUtil().GetCoEdgeAcrossSmoothEdge(QVCoEdge(f), 1, 1);
        return GetIntersectionCircleRadius(face, g.GetFace().GetTag(), g.GetTag(), radius);
    }
    return 0;
}

// Mirrors the outer measurement on the hole side. For code 3 the end segment's own face is skipped
// and the mouth is intersected with the neighbour segment's face behind it, so this fails when
// FindRecessEnd recorded no neighbour.
int QVHoleRecessAnalyzer::GetInnerStepRadius(int face, double& radius) {
    const AQVList<int> fins = RecessFinsBordering(face, m_endFeatureFaces);
    if (fins.GetCount() == 0) return 0;
    const int f = fins[0];
    const int code = RecessConvexity(f);
    if (code == 1) {
        radius = RecessFinRadius(f);
        return 1;
    }
    if (code == 3) {
        const int k = RecessFaceAcross(f);
        const AQVList<int> beyond = RecessFinsBordering(k, m_neighbourFeatureFaces);
        if (beyond.GetCount() == 0) return 0;
        const int g = beyond[0];
        return GetIntersectionCircleRadius(face, RecessFaceAcross(g), g, radius);
    }
    return 0;
}

// Takes the radius of the first circle among the intersection curves of the two surfaces. If the
// surfaces yield no curve, the fin's own radius stands in and the call still succeeds; curves
// without any circle among them make it fail.
int QVHoleRecessAnalyzer::GetIntersectionCircleRadius(int a, int b, int fin, double& radius) {
    QVTagList curves;
    QVGeomUtil().SurfaceSurfaceXn(QVSurface(MILFace(a).GetSurface().GetTag()), QVSurface(MILFace(b).GetSurface().GetTag()),
                                  curves);
    if (curves.num_entry() == 0) {
        radius = RecessFinRadius(fin);
        return 1;
    }
    int found = 0;
    for (int i = 0; i < curves.num_entry() && !found; ++i) {
        int type = -1;
        if (!MILCurve(curves[i]).GetType(type).IsOk() || type != 1) continue;
        QVPosition centre;
        QVVector axis;
        double r = 0;
        if (QVCurve(curves[i]).GetCircleParams(centre, axis, r)) {
            radius = r;
            found = 1;
        }
    }
    // The intersection curves are made for this measurement only.
    for (int i = 0; i < curves.num_entry(); ++i) DeleteLiveEntity(curves[i]);
    return found;
}

double QVHoleRecessAnalyzer::GetCurvedRecessDepth(AQVList<int>& mouth, AQVList<int>& walls) {
    return walls.GetCount() > 0 ? GetBlendedRecessDepth(mouth, walls) : GetOppositeEdgeDepth(mouth);
}

// Used for a curved mouth without walls, such as a cone: the radius of the far edge minus that of
// the edge at the hole. Edges of radius 8 and 5 give 3; a face that narrows gives a negative
// value, which BuildRecess refuses.
double QVHoleRecessAnalyzer::GetOppositeEdgeDepth(AQVList<int>& mouth) {
    const int m = mouth[0];
    const AQVList<int> toEnd = RecessFinsBordering(m, m_endFeatureFaces);
    if (toEnd.GetCount() == 0) return 0.0;
    const int f = toEnd[0];
    const double r1 = RecessFinRadius(f);
    QVTagList opposite;
    GeomUtil().FindOppositeCoEdges(QVCoEdge(f), &opposite, 1, 0, 0);
    if (opposite.num_entry() == 0) return 0.0;
    return RecessFinRadius(opposite[0]) - r1;
}

// Here the curved mouth face only joins the end segment to the first wall face n, so both radii
// are taken on n: r1 at its far edge, r2 where its surface meets the end segment's surface. With
// 12 and 9 the depth is 3. The mouth must meet the end segment with code 3, otherwise the result
// is 0.
double QVHoleRecessAnalyzer::GetBlendedRecessDepth(AQVList<int>& mouth, AQVList<int>& walls) {
    const int m = mouth[0];
    const AQVList<int> toWalls = RecessFinsBordering(m, walls);
    const AQVList<int> toEnd = RecessFinsBordering(m, m_endFeatureFaces);
    if (toWalls.GetCount() == 0 || toEnd.GetCount() == 0) return 0.0;
    const int a = toWalls[0];
    const int b = toEnd[0];
    if (RecessConvexity(b) != 3) return 0.0;
    const int n = RecessFaceAcross(a);
    QVTagList opposite;
    // The partner of a is the same edge seen from n, so the search crosses the wall face and not
    // the mouth.
    GeomUtil().FindOppositeCoEdges(QVCoEdge(RecessPartner(a)), &opposite, 1, 0, 0);
    if (opposite.num_entry() == 0) return 0.0;
    const int q = opposite[0];
    double r1 = 0.0;
    switch (RecessConvexity(q)) {
        case 1:
        case 3:
            return 0.0;
        case 0:
            r1 = RecessFinRadius(q);
            break;
        case 2: {
            const QVCoEdge g = GeomUtil().GetCoEdgeAcrossSmoothEdge(QVCoEdge(q), 1, 1);
            if (!GetIntersectionCircleRadius(n, g.GetFace().GetTag(), g.GetTag(), r1)) return 0.0;
            break;
        }
        default:
            // With any other code r1 stays 0, so the difference cannot come out positive for a
            // real radius r2 and no recess results.
            break;
    }
    double r2 = 0.0;
    if (!GetIntersectionCircleRadius(n, RecessFaceAcross(b), b, r2)) return 0.0;
    return r1 - r2;
}
