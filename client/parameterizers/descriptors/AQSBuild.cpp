// The descriptor builder: machining direction and depth of a descriptor's feature, its end
// outlines from two faces, the pocket face lists of its face set and its blend features.
#include <cmath>

#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/ModelGeometryQueries.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "featuremodel/CflRecords.h"
#include "ffeature/control/AqvControls.h"
#include "ffeature/topology/AqvFeatureFaceSet.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/QVOutlineShape.h"
#include "parameterizers/QVPocketParameterizer.h"
#include "parameterizers/QVUtilPocketFeature.h"
#include "parameterizers/descriptors/AQS.h"
#include "parameterizers/descriptors/AQSGeometry.h"

namespace {

constexpr double kPi = 3.14159265358979;

// The fallback is returned when the query reports nothing, even if the query has altered value by
// then.
int DescriptorControl(int control, int fallback) {
    int value = fallback;
    if (!aqv_get_control_state(control, value))
        return fallback;
    return value;
}

// Distance along the unit direction between two points.
double DistanceAlongDir(const QVPosition& a, const QVPosition& b, const QVVector& unit) {
    return std::fabs((a - b) % unit);
}

// Finds the foot of the perpendicular from p. The formula does not divide by the squared length,
// so the direction must have length 1.
QVPosition ProjectOntoLine(const QVPosition& p, const QVPosition& origin, const QVVector& unit) {
    return origin + unit * ((p - origin) % unit);
}

// The outer loop of the face: the first loop marked external, else the loop reached after
// count - 1 steps.
QVLoop ExternalLoopOf(int face) {
    const MILResult<int> count = CountFaceLoops(MILFace(face));
    QVLoop loop = GetFaceFirstLoop(QVFace(face));
    const int n = count.IsOk() ? count.GetValue() : 0;
    // The last loop is not tested because it is the answer anyway. With three loops the first two
    // are checked and the third is returned as it stands. A failed count gives n = 0 and so the
    // first loop.
    for (int i = 0; i < n - 1 && !loop.IsNull(); ++i) {
        const MILResult<int> external = loop.IsExternal();
        if (external.IsOk() && external.GetValue())
            return loop;
        loop = loop.GetNext();
    }
    return loop;
}

// A face without loops yields a default position, which callers cannot tell from a real point.
QVPosition FirstLoopStartPos(int face) {
    QVLoop loop = GetFaceFirstLoop(QVFace(face));
    if (loop.IsNull())
        return QVPosition();
    return GetCoEdgeStartPos(loop.GetFirstCoEdge());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Shared geometry
// ---------------------------------------------------------------------------------------------

int IsXAxisDirection(const QVVector& d) {
    // Adding each of the two opposite unit vectors tests both senses at once. (-1,0,0) passes
    // because its second sum is zero, while an unnormalised (2,0,0) fails both tests.
    return (d + QVVector(-1, 0, 0)).len() < QV_RESABS || (d + QVVector(1, 0, 0)).len() < QV_RESABS ? 1 : 0;
}

int AlignBodyAxisToXAxis(const QVPosition& point, const QVVector& direction, QVTransf& transform) {
    if (direction.len() < QV_RESABS)
        return 0;
    const QVUnitVector a = normalise(direction);
    // The helper must not be parallel to the axis, or the frame would be undefined. An axis of
    // (1,0,0) takes Y as helper and (0,0,1) takes X. At |x| = 0.9 or more, the y part is at most
    // about 0.44, so Y stays well clear.
    const QVVector helper = std::fabs(a.x()) < 0.9 ? QVVector(1, 0, 0) : QVVector(0, 1, 0);
    // The inverse carries the frame built on the direction back to the global axes. MeasureDepth
    // depends on this, since it then reads the extent along x.
    transform = GetCoordinateTransf(point, a, normalise(helper)).inverse();
    return 1;
}

// Accepts a face only if its surface kind is 1 and it has exactly two outer loops, at least one of
// them with a single edge. The three outputs are written on success only, so a caller can try
// another method after a 0.
int GetPeripheryFaceAxis(int face, QVPosition& axisPoint, int& closedLoop, int& otherLoop) {
    if (face == 0)
        return 0;
    int kind = 0, approximated = 0;
    QVPosition point;
    QVUnitVector axis;
    double first = 0.0, second = 0.0;
    if (!GetFaceSurfaceData(QVFace(face), kind, approximated, point, axis, first, second) || kind != 1)
        return 0;
    QVTagList outer;
    GetFaceOuterInnerLoops(QVFace(face), &outer, nullptr);
    if (outer.num_entry() != 2)
        return 0;
    int single = -1;
    for (int i = 0; i < 2; ++i) {
        const QVLoop loop(outer[i]);
        const MILResult<int> edges = loop.GetEdgeCount();
        // The test on single keeps the first match. If both loops have one edge, loop 0 becomes
        // the closed loop and loop 1 the other.
        if (edges.IsOk() && edges.GetValue() == 1 && single < 0)
            single = i;
    }
    if (single < 0)
        return 0;
    axisPoint = point;
    closedLoop = outer[single];
    otherLoop = outer[1 - single];
    return 1;
}

// Samples are evenly spaced in the curve parameter, not in length, and include both ends. At least
// two are needed because the step divides by count - 1. With 16 points over the range 0 to 3 the
// step is 0.2 and the last sample falls on 3.
int SampleCoEdgePoints(int coedge, QVPosition* points, int count) {
    if (count < 2 || !points)
        return 0;
    const MILCoEdge c(coedge);
    double t0 = 0.0, t1 = 0.0;
    c.GetStartEndParamsPos(&t0, &t1, nullptr, nullptr);
    for (int i = 0; i < count; ++i) {
        const MILResult<QVPosition> p = c.GetPosAtParam(t0 + (t1 - t0) * i / (count - 1));
        points[i] = p.GetValue();
    }
    return 1;
}

// Looks up the coedge the end face shares with each kind 0 node of the first chain. The order of
// the list follows the chain, which ComputeSampledDirection uses to pair two ends. The count is
// the length of the whole list, including anything it held on entry.
int CollectEndFaceWallCoEdges(int endFace, const AQVFeatureFaceSet* faceSet, AqvLinkList<int>& coedges,
                              int& count) {
    if (!faceSet)
        return 0;
    const AQVFeatureFaceChain& chain = faceSet->FirstChain();
    AQVFeatureFaceNode* node = chain.GetHead();
    for (int i = 0; node && i < chain.GetCount(); ++i, node = node->GetNext()) {
        if (node->GetKind() != 0)
            continue;
        const QVCoEdge c = GetCoEdgeBetweenFaces(QVFace(endFace), node->GetFace(), nullptr);
        if (!c.IsNull())
            coedges.PushUnique(c.GetTag());
    }
    count = coedges.num_entry();
    return count >= 1 ? 1 : 0;
}

// Reduces each end to one point, projects both points onto the axis line through A along D, and
// takes the direction from the second projection to the first. If they fall at 10 and 2 along D,
// the result is +D; if at 2 and 10, it is -D. D must have unit length for the final comparison.
int ComputeAxisDirection(int e1, int e2, const AQVFeatureFaceSet* faceSet, const QVPosition& A,
                         const QVVector& D, QVPosition& position, QVVector& direction) {
    if (!faceSet)
        return 0;
    AQVFeatureFaceNode* nodes[2] = {faceSet->FindFirstEndNode(), faceSet->FindSecondEndNode()};
    int ends[2] = {e1, e2};
    QVPosition points[2];
    int fixed[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        if (ends[k] != 0 || !nodes[k])
            continue;
        const int g = nodes[k]->GetFace().GetTag();
        // A kind 0 face can stand in for the missing end. It is left unfixed so that the second
        // loop derives its point like that of a given end face.
        if (GetFaceSurfaceKind(QVFace(g)) == 0) {
            ends[k] = g;
            continue;
        }
        AqvLinkList<int> coedges;
        int n = 0;
        QVPosition axisPoint;
        int l1 = 0, l2 = 0;
        // For other surfaces a point on an edge shared with a wall is preferred, then the point on
        // the face's own axis. With neither there is nothing to project, and the direction is left
        // as it was.
        if (CollectEndFaceWallCoEdges(g, faceSet, coedges, n)) {
            points[k] = GetCoEdgeStartPos(QVCoEdge(coedges[0]));
        } else if (GetPeripheryFaceAxis(g, axisPoint, l1, l2)) {
            points[k] = axisPoint;
        } else {
            return 0;
        }
        fixed[k] = 1;
    }
    for (int k = 0; k < 2; ++k) {
        if (fixed[k])
            continue;
        QVPosition axisPoint;
        int l1 = 0, l2 = 0;
        points[k] = GetPeripheryFaceAxis(ends[k], axisPoint, l1, l2) ? axisPoint : FirstLoopStartPos(ends[k]);
    }
    position = points[0];
    const QVUnitVector d = normalise(D);
    const QVPosition q1 = ProjectOntoLine(points[0], A, d), q2 = ProjectOntoLine(points[1], A, d);
    direction = normalise(q1 - q2);
    // The projected direction must agree with D in one sense or the other.
    if ((direction + D).len() < QV_RESABS || (direction - D).len() < QV_RESABS)
        return 1;
    // Build ignores the return value, so the cleared vector is what tells it to skip the depth
    // measurement.
    direction = QVVector();
    return 0;
}

// Tries three methods in turn: opposite plane normals of the ends, a constant angle between the
// end and its neighbours, and last the sum of the side edges leaving the end loop. The position is
// the start of the first coedge of whichever end face is used, the first one if it exists.
int ComputeEndFaceDirection(const AQVFeatureFaceSet* faceSet, QVVector& direction, QVPosition& position) {
    if (!faceSet)
        return 0;
    AQVFeatureFaceNode* n1 = faceSet->FindFirstEndNode();
    AQVFeatureFaceNode* n2 = faceSet->FindSecondEndNode();
    if (!n1 || !n2)
        return 0;
    const int e1 = n1->GetPairedFace().GetTag(), e2 = n2->GetPairedFace().GetTag();
    if (e1 == 0 && e2 == 0)
        return 0;
    const int f = e1 != 0 ? e1 : e2;
    // The sign makes the summed edges run from the second end towards the first. Edges leaving the
    // first end point the wrong way for that and are reversed by -1, while edges leaving the
    // second end already point the right way.
    const double s = e1 != 0 ? -1.0 : 1.0;
    QVLoop L = GetFaceFirstLoop(QVFace(f));
    const MILResult<int> edgeCount = L.GetEdgeCount();
    const int k = edgeCount.IsOk() ? edgeCount.GetValue() : 0;
    position = GetCoEdgeStartPos(L.GetFirstCoEdge());
    const QVUnitVector u1 = QVFace(e1).GetPlaneNormal(), u2 = QVFace(e2).GetPlaneNormal();
    int kind1 = -1, kind2 = -1, approx = 0;
    // This shortcut needs end code 0, two kind 0 faces and a result of exactly -1 from parallel.
    // The test further down accepts any nonzero result, so it also covers pairs that fail here.
    if (faceSet->GetEndCode() == 0 && GetFaceSurfaceKindAndApprox(QVFace(e1), kind1, approx) && kind1 == 0 &&
        GetFaceSurfaceKindAndApprox(QVFace(e2), kind2, approx) && kind2 == 0 && parallel(u1, u2) == -1) {
        direction = u1;
        return 1;
    }
    int i = 0;
    if (!(u1 == QVNullVector) && !(u2 == QVNullVector) && parallel(u1, u2) != 0) {
        QVCoEdge c = L.GetFirstCoEdge();
        double a = 0.0;
        // Counts neighbouring faces whose normal makes the same angle with u1 as the first
        // neighbour's does. A neighbour without a plane normal, or a differing angle, stops the
        // count. Four edges with angles 90, 90, 90 and 80 degrees give i = 3, which is short of k
        // = 4 and leads to the edge sum.
        for (int j = 0; j < k && !c.IsNull(); ++j, c = c.GetNext()) {
            const QVUnitVector m = GetPartnerCoEdge(c).GetFace().GetPlaneNormal();
            if (m == QVNullVector)
                break;
            double b = 0.0;
            u1.angle(m, b);
            if (j == 0)
                a = b;
            if (!(a - QV_RESABS < b && b < a + QV_RESABS))
                break;
            ++i;
        }
    }
    // Only a full match counts, and k > 0 keeps an empty or uncounted loop from passing as 0 == 0.
    if (i == k && k > 0) {
        direction = normalise(u1 * (-s));
        return 1;
    }
    QVVector sum;
    QVCoEdge c = L.GetFirstCoEdge();
    for (int j = 0; j < k && !c.IsNull(); ++j, c = c.GetNext()) {
        const QVCoEdge w = GetPartnerCoEdge(c);
        if (w.IsNull())
            continue;
        const QVPosition sw = GetCoEdgeStartPos(w), ew = GetCoEdgeEndPos(w);
        QVVector add;
        int usable = 1;
        // On the neighbouring face, the coedges before and after w are the ones that lead away
        // from the end loop. A neighbour that borders the end face again is skipped, as it lies in
        // the loop itself.
        const QVCoEdge around[2] = {w.GetNext(), CoEdgePrevious(w)};
        for (const QVCoEdge& nb : around) {
            if (nb.IsNull() || GetPartnerCoEdge(nb).GetFace().GetTag() == f)
                continue;
            const QVPosition ns = GetCoEdgeStartPos(nb), ne = GetCoEdgeEndPos(nb);
            // The end that touches w is taken as the start, so each edge is added pointing away
            // from the loop whatever the sense of its coedge. If neither end touches, the whole
            // contribution of this w is dropped.
            if ((ns - sw).len() < QV_RESABS || (ns - ew).len() < QV_RESABS)
                add = add + (ne - ns);
            else if ((ne - sw).len() < QV_RESABS || (ne - ew).len() < QV_RESABS)
                add = add + (ns - ne);
            else
                usable = 0;
            if (!usable)
                break;
        }
        if (usable)
            sum = sum + add;
    }
    direction = normalise(normalise(sum) * s);
    return 1;
}

// Compares the two ends through the edges they share with the walls, and points from the second
// end to the first. Entry i of both lists stands for the same wall as long as each wall meets both
// ends, hence the demand for equal counts.
int ComputeSampledDirection(const AQVFeatureFaceSet* faceSet, QVPosition& position, QVVector& direction) {
    if (!faceSet)
        return 0;
    AQVFeatureFaceNode* n1 = faceSet->FindFirstEndNode();
    AQVFeatureFaceNode* n2 = faceSet->FindSecondEndNode();
    if (!n1 || !n2)
        return 0;
    const int g1 = n1->GetFace().GetTag(), g2 = n2->GetFace().GetTag();
    if (g1 == 0 || g2 == 0)
        return 0;
    AqvLinkList<int> K1, K2;
    int k1 = 0, k2 = 0;
    if (!CollectEndFaceWallCoEdges(g1, faceSet, K1, k1) || !CollectEndFaceWallCoEdges(g2, faceSet, K2, k2) ||
        k1 != k2)
        return 0;
    QVVector sum;
    for (int i = 0; i < k1; ++i) {
        QVPosition a[16], b[16];
        if (!SampleCoEdgePoints(K1[i], a, 16) || !SampleCoEdgePoints(K2[i], b, 16))
            return 0;
        // Only the totals of the two sample sets matter. A coedge that runs the opposite way
        // visits the same points in reverse, so it gives the same sum apart from rounding.
        for (int j = 0; j < 16; ++j)
            sum = sum + (a[j] - b[j]);
        if (i == 0)
            position = a[0];
    }
    direction = normalise(sum);
    return 1;
}

// Tells whether all edges of the end loop have the same angle, counted modulo a quarter turn. The
// return value only says that the check could be made; the answer is in flag. The angle is written
// only when flag becomes 1, and it is that of the first edge.
int CheckEndLoopAngles(const AQVFeatureFaceSet* faceSet, int& flag, double& angle) {
    flag = 0;
    if (!faceSet)
        return 0;
    AQVFeatureFaceNode* n1 = faceSet->FindFirstEndNode();
    AQVFeatureFaceNode* n2 = faceSet->FindSecondEndNode();
    if (!n1 || !n2)
        return 0;
    const int e1 = n1->GetPairedFace().GetTag(), e2 = n2->GetPairedFace().GetTag();
    if (e1 == 0 && e2 == 0)
        return 0;
    const int f = e1 != 0 ? e1 : e2;
    QVLoop L = GetFaceFirstLoop(QVFace(f));
    const MILResult<int> loops = CountFaceLoops(MILFace(f));
    // Stops on the first external loop. If the search runs off the end, the result is 1 with flag
    // still 0.
    for (int i = 0; i < (loops.IsOk() ? loops.GetValue() : 0) && !L.IsNull(); ++i, L = L.GetNext()) {
        const MILResult<int> external = L.IsExternal();
        if (external.IsOk() && external.GetValue())
            break;
    }
    if (L.IsNull())
        return 1;
    const MILResult<int> edges = L.GetEdgeCount();
    const int k = edges.IsOk() ? edges.GetValue() : 0;
    QVCoEdge c = L.GetFirstCoEdge();
    double a0 = 0.0, g0 = 0.0;
    for (int j = 0; j < k && !c.IsNull(); ++j, c = c.GetNext()) {
        double a = 0.0;
        const int convexity = c.GetConvexity(&a);
        // A shift by pi is two whole quarter turns, so apart from rounding it leaves the fraction
        // g unchanged. It matters for the angle handed back from the first edge.
        if (convexity == 1)
            a -= kPi;
        if (convexity == 0)
            a += kPi;
        // Turns the angle into quarter turns and keeps the fraction. Angles of pi/4 and 3pi/4 give
        // 0.5 and 1.5, both with fraction 0.5, and therefore match.
        const double q = 2.0 * a / kPi;
        const double g = q - std::floor(q);
        if (j == 0) {
            a0 = a;
            g0 = g;
            continue;
        }
        auto near = [g0](double x) { return g0 - QV_RESABS < x && x < g0 + QV_RESABS; };
        // The fraction wraps round at 1. With g0 = 0, a rounded g of 0.9999999999 would look far
        // away without the comparison against g - 1.
        if (!near(g) && !near(g - 1.0) && !near(g + 1.0))
            return 1;
    }
    angle = a0;
    flag = 1;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Builder and depth
// ---------------------------------------------------------------------------------------------

void AQS::Build() {
    // Both end nodes are used without further checks below, so this test has to come first.
    if (!m_faceSet || !m_faceSet->FindFirstEndNode() || !m_faceSet->FindSecondEndNode())
        return;
    if (DescriptorControl(AQV_CTRL_FilletedFeature, 0))
        CollectBlendFeatures();
    QVTagList F;
    QVBody(m_faceSet->GetVolumeBody()).GetAllFaces(F);
    QVUtilPocketFeature P;
    FillPocketFeature(&P);
    QVPocketParameterizer parameterizer;
    QVUnitVector found;
    // The parameterizer gets the first say. The face-by-face search below runs only if it finds no
    // direction.
    const int ok = parameterizer.ComputeMachiningDirection(&P, found);
    const int e1 = m_faceSet->FindFirstEndNode()->GetPairedFace().GetTag();
    const int e2 = m_faceSet->FindSecondEndNode()->GetPairedFace().GetTag();
    if (ok) {
        m_direction = found;
        const int end = m_faceSet->GetEndCode();
        // For end codes 0 and 1 the first planar floor settles the sign, so that the direction
        // follows its normal. A normal of (0,0,1) with a found direction of (0,0,-1) gives -1 and
        // flips it. A product near zero leaves the sign alone.
        if (end == 0 || end == 1) {
            AQVList<int>& floors = *P.GetFloors();
            for (int i = 0; i < floors.GetCount(); ++i) {
                const MILResult<int> planar = IsPlanarFace(MILFace(floors[i]));
                if (!planar.IsOk() || !planar.GetValue())
                    continue;
                const QVUnitVector m = GetPlanarFaceNormal(MILFace(floors[i])).GetValue();
                if (m % normalise(m_direction) < -QV_RESABS)
                    m_direction = -m_direction;
                break;
            }
        } else if (end == 2) {
            // For end code 2 the sign comes from points inside the two end faces, which makes the
            // direction run from the second end to the first, as in the helpers above.
            const QVPosition p1 = GetFaceInnerPoint(QVFace(e1)), p2 = GetFaceInnerPoint(QVFace(e2));
            if (normalise(p1 - p2) % normalise(m_direction) < -QV_RESABS)
                m_direction = -m_direction;
        }
    } else {
        // The fallback looks for a face with two outer loops and lets its surface kind choose the
        // method. The counter also includes faces whose surface data cannot be read, so the end
        // face method is reserved for bodies with no such face.
        int twoLoopFaces = 0;
        for (int i = 0; i < F.num_entry(); ++i) {
            const MILResult<int> outer = CountFaceOuterLoops(MILFace(F[i]));
            if (!outer.IsOk() || outer.GetValue() != 2)
                continue;
            ++twoLoopFaces;
            int kind = 0, approximated = 0;
            QVPosition A;
            QVUnitVector D;
            double r1 = 0.0, r2 = 0.0;
            if (!GetFaceSurfaceData(QVFace(F[i]), kind, approximated, A, D, r1, r2))
                continue;
            QVPosition at;
            // Kinds 1 and 3 supply an axis, while kind 4 has its direction sampled from the edges.
            // With any other kind, Build ends here without measuring a depth.
            if (kind == 1 || kind == 3) {
                ComputeAxisDirection(e1, e2, m_faceSet, A, D, at, m_direction);
            } else if (kind == 4) {
                if (!ComputeSampledDirection(m_faceSet, at, m_direction))
                    return;
            } else {
                return;
            }
            break;
        }
        if (twoLoopFaces == 0) {
            QVPosition at;
            ComputeEndFaceDirection(m_faceSet, m_direction, at);
        }
    }
    // A direction of near-zero length marks a failed search, and no depth can be measured along
    // it.
    if (m_direction.len() > 2.0 * QV_RESABS)
        MeasureDepth();
}

// Measures again along the stored direction without searching for a new one. SetEndFaces uses it
// after replacing the outlines.
int AQS::RecomputeDepth() {
    if (m_direction == QVNullVector || !m_faceSet)
        return 0;
    return MeasureDepth();
}

// Goes from the specific to the general: the parameterizer and then the loop distances, or the
// centroid distance alone when the maximum depth control is off. The extent of the whole volume
// body comes last and needs the control on. A face set with parent id 0 and base flag 1 goes
// straight to that extent.
int AQS::MeasureDepth() {
    if (!m_faceSet)
        return 0;
    const int maxDepth = DescriptorControl(AQV_CTRL_MaxFeatureDepth, 1);
    if (!(m_faceSet->GetParentId() == 0 && m_faceSet->GetBaseFlag() == 1)) {
        QVUtilPocketFeature P;
        FillPocketFeature(&P);
        int r = 0;
        if (maxDepth) {
            QVPocketParameterizer parameterizer;
            double depth = 0.0;
            r = parameterizer.ComputeDepth(&P, normalise(m_direction), depth, nullptr, nullptr);
            // The depth is stored only on success, so a failed attempt does not overwrite the
            // member with the local zero.
            if (r)
                m_depth = depth;
            if (!r)
                r = ComputeLoopDepth();
        } else {
            r = ComputeCentroidDepth();
        }
        if (r)
            return r;
    }
    if (!maxDepth)
        return 0;
    // The body is turned before it is measured, so a copy is used to keep the feature's own volume
    // in place. Each exit from here on deletes the copy.
    QVBody K = QVBody(m_faceSet->GetVolumeBody()).Copy();
    if (K.IsNull())
        return 0;
    // Either sense of the x axis will do, because the length of the box is the same both ways. The
    // origin serves as the base point, since shifting the body does not change its extent.
    if (!IsXAxisDirection(m_direction)) {
        QVTransf align;
        if (!AlignBodyAxisToXAxis(QVPosition(0, 0, 0), m_direction, align) ||
            K.Transform(align).GetStatus() != 0) {
            K.DeleteBody();
            return 0;
        }
    }
    // Once aligned, the x range is the depth: a body from -2 to 7 gives 9.
    m_depth = K.GetBox().x_range().length();
    K.DeleteBody();
    return 1;
}

namespace {

// The depth from a periphery face (a cylinder or cone with a single closed loop); 1 when found.
int PeripheryFaceDepth(const AQVFeatureFaceSet* faceSet, const QVVector& direction, double& depth) {
    // The head of the first chain is the candidate. If that chain is empty, the first kind 3 node
    // of the second chain takes its place.
    AQVFeatureFaceNode* N = faceSet->FirstChain().GetHead();
    if (!N) {
        AQVFeatureFaceNode* node = faceSet->SecondChain().GetHead();
        for (int i = 0; node && i < faceSet->SecondChain().GetCount(); ++i, node = node->GetNext())
            if (node->GetKind() == 3) {
                N = node;
                break;
            }
    }
    int f = 0;
    // With no node, f stays 0 and GetPeripheryFaceAxis turns it down.
    if (N)
        f = N->GetPairedFace().GetTag() != 0 ? N->GetPairedFace().GetTag() : N->GetFace().GetTag();
    QVPosition Q;
    int L1 = 0, L2 = 0;
    if (!GetPeripheryFaceAxis(f, Q, L1, L2))
        return 0;
    const QVUnitVector d = normalise(direction);
    QVPosition high, low;
    // Measures from the axis point Q to the farthest extreme of the other loop, on either side.
    // Extremes at +3 and -8 along the direction give a depth of 8.
    GetCoEdgeExtremesAlongDir(QVLoop(L2).GetFirstCoEdge(), d, high, low);
    const double a = (ProjectOntoLine(high, Q, d) - Q).len(), b = (ProjectOntoLine(low, Q, d) - Q).len();
    depth = a >= b ? a : b;
    return 1;
}

} // namespace

// Takes the largest distance along the direction between any edge of one end and any edge of the
// other. It therefore gives the full depth of ends that are slanted or stepped, where the centroid
// method gives an average.
int AQS::ComputeLoopDepth() {
    if (!m_faceSet)
        return 0;
    if (PeripheryFaceDepth(m_faceSet, m_direction, m_depth))
        return 1;
    AqvLinkList<int> lists[2];
    int counts[2] = {0, 0};
    AQVFeatureFaceNode* nodes[2] = {m_faceSet->FindFirstEndNode(), m_faceSet->FindSecondEndNode()};
    if (nodes[0] && nodes[1]) {
        for (int k = 0; k < 2; ++k) {
            const int g = nodes[k]->GetPairedFace().GetTag();
            if (g != 0) {
                // A paired face supplies its whole outer loop. Without one, the edges between the
                // node's own face and the walls are used, and an end without such edges ends the
                // attempt.
                QVLoop outer = ExternalLoopOf(g);
                if (outer.IsNull())
                    continue;
                QVTagList coedges;
                outer.GetCoEdges(coedges);
                for (int i = 0; i < coedges.num_entry(); ++i)
                    lists[k].push(coedges[i]);
                const MILResult<int> edges = outer.GetEdgeCount();
                counts[k] = edges.IsOk() ? edges.GetValue() : 0;
            } else if (!CollectEndFaceWallCoEdges(nodes[k]->GetFace().GetTag(), m_faceSet, lists[k],
                                                  counts[k])) {
                return 0;
            }
        }
    }
    m_depth = 0.0;
    if (counts[0] > 0 && counts[1] > 0 && lists[0].num_entry() > 0) {
        const QVUnitVector d = normalise(m_direction);
        // A only fixes the line to project on. It cancels out of the distances, so any point would
        // serve.
        const QVPosition A = GetCoEdgeStartPos(QVCoEdge(lists[0][0]));
        for (int i = 0; i < lists[0].num_entry(); ++i) {
            QVPosition a[2];
            GetCoEdgeExtremesAlongDir(QVCoEdge(lists[0][i]), d, a[0], a[1]);
            for (int j = 0; j < lists[1].num_entry(); ++j) {
                QVPosition b[2];
                GetCoEdgeExtremesAlongDir(QVCoEdge(lists[1][j]), d, b[0], b[1]);
                for (const QVPosition& p : a)
                    for (const QVPosition& q : b) {
                        // Each pair of extremes is compared, so the order of the ends does not
                        // matter. If one end spans heights 10 to 12 and the other 0 to 3, the
                        // result is 12.
                        const double t = (ProjectOntoLine(p, A, d) - ProjectOntoLine(q, A, d)).len();
                        if (t > m_depth)
                            m_depth = t;
                    }
            }
        }
    }
    // A depth of exactly zero counts as not found, which sends MeasureDepth on to the body extent.
    return m_depth != 0.0 ? 1 : 0;
}

int AQS::ComputeCentroidDepth() {
    if (!m_faceSet)
        return 0;
    if (PeripheryFaceDepth(m_faceSet, m_direction, m_depth))
        return 1;
    AQVFeatureFaceNode* n1 = m_faceSet->FindFirstEndNode();
    AQVFeatureFaceNode* n2 = m_faceSet->FindSecondEndNode();
    const int e1 = n1 ? n1->GetPairedFace().GetTag() : 0, e2 = n2 ? n2->GetPairedFace().GetTag() : 0;
    if (e1 != 0 && e2 != 0) {
        // The sheets are temporary bodies made for their mass properties. They are deleted one by
        // one below, so that one is not left behind when the other could not be made.
        QVBody s1 = CreateFaceSheetBody(QVFace(e1)), s2 = CreateFaceSheetBody(QVFace(e2));
        if (!s1.IsNull() && !s2.IsNull()) {
            QVPosition c1, c2;
            s1.GetMassProperties(&c1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr);
            s2.GetMassProperties(&c2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr);
            // With a direction, only the part of the centre distance along it counts. Centres
            // offset by (3,0,4) along (0,0,1) give 4, whereas without a direction the result is
            // the straight distance 5.
            if (!(m_direction == QVNullVector))
                m_depth = DistanceAlongDir(c2, c1, normalise(m_direction));
            else
                m_depth = (c1 - c2).len();
        }
        if (!s1.IsNull())
            s1.DeleteBody();
        if (!s2.IsNull())
            s2.DeleteBody();
    }
    return m_depth != 0.0 ? 1 : 0;
}

// Replaces both end outlines and measures the depth again. The old outlines are owned here and are
// deleted first. A zero tag leaves that outline null and its stored position unchanged.
void AQS::SetEndFaces(int a, int b) {
    delete m_first;
    delete m_second;
    m_first = m_second = nullptr;
    if (a != 0)
        ClassifyFaceOutline(&a, m_first);
    if (b != 0)
        ClassifyFaceOutline(&b, m_second);
    if (m_first)
        m_firstPosition = m_first->GetLocation();
    if (m_second)
        m_secondPosition = m_second->GetLocation();
    const int r = RecomputeDepth();
    if (a == 0 || b == 0)
        return;
    // The normal measurement stands unless it failed or came out as practically zero.
    if (r && !(-1e-08 < m_depth && m_depth < 1e-08))
        return;
    const QVPosition pa = FirstLoopStartPos(a), pb = FirstLoopStartPos(b);
    const QVUnitVector n = QVFace(a).GetPlaneNormal();
    const QVVector v = pa - pb;
    // This is the offset between the two start points along the normal of face a. For an offset of
    // (3,4,0) and a normal of (0,1,0) it is 5 * 0.8 = 4.
    m_depth = std::fabs(v.len() * (normalise(v) % n));
}

// ---------------------------------------------------------------------------------------------
// Pocket face lists and blend features
// ---------------------------------------------------------------------------------------------

namespace {

int NodeKindIn(int v, std::initializer_list<int> set) {
    for (int x : set)
        if (x == v)
            return 1;
    return 0;
}

} // namespace

// Sorts the paired faces of the first two chains into walls, floors, sides and ends by node kind,
// then moves those that belong to blends into two lists of their own. The blend chain is read
// first, since the sorting needs its two groups.
void AQS::FillPocketFeature(QVUtilPocketFeature* record) const {
    if (!record || !m_faceSet)
        return;
    AQVList<int> wallGroup, endGroup;
    const AQVFeatureFaceChain& blend = m_faceSet->BlendChain();
    AQVFeatureFaceNode* node = blend.GetHead();
    for (int i = 0; node && i < blend.GetCount(); ++i, node = node->GetNext()) {
        const int f = node->GetFace().GetTag();
        if (f == 0)
            continue;
        if (NodeKindIn(node->GetKind(), {0, 3, 8, 10}))
            wallGroup.AddUnique(f);
        else if (NodeKindIn(node->GetKind(), {1, 4, 5, 6, 7, 9, 11}))
            endGroup.AddUnique(f);
    }
    AQVList<int> walls, floors, sides, ends, wallBlends, endBlends;
    for (int c = 0; c < 2; ++c) {
        const AQVFeatureFaceChain& chain = c == 0 ? m_faceSet->FirstChain() : m_faceSet->SecondChain();
        node = chain.GetHead();
        for (int i = 0; node && i < chain.GetCount(); ++i, node = node->GetNext()) {
            // The paired face is what gets recorded. The node's own face serves only to look up
            // the blend groups, which hold tags of that sort.
            const int p = node->GetPairedFace().GetTag(), f = node->GetFace().GetTag(), k = node->GetKind();
            if (p == 0)
                continue;
            AQVList<int>* target = nullptr;
            int wallKind = 1;
            // The same kind can mean different things in the two chains. Kinds 0 and 1 count only
            // in the first, 3 to 8 only in the second, while 9 gives floors and 10 gives walls in
            // both.
            if (c == 0) {
                if (NodeKindIn(k, {0, 10}))
                    target = &walls;
                if (NodeKindIn(k, {1, 9, 11}))
                    target = &floors, wallKind = 0;
            } else {
                if (NodeKindIn(k, {3, 8}))
                    target = &sides;
                if (k == 10)
                    target = &walls;
                if (NodeKindIn(k, {4, 5, 6, 7}))
                    target = &ends, wallKind = 0;
                if (k == 9)
                    target = &floors, wallKind = 0;
            }
            if (!target)
                continue;
            if (f != 0 && wallKind && wallGroup.Find(f))
                wallBlends.AddUnique(p);
            if (f != 0 && !wallKind && endGroup.Find(f))
                endBlends.AddUnique(p);
            target->AddUnique(p);
        }
    }
    // Blend faces are taken out only after both chains are read, because a later node could
    // otherwise put the same face back into a list.
    AQVList<int> B;
    B.AddAllUnique(wallBlends);
    B.AddAllUnique(endBlends);
    for (int i = 0; i < B.GetCount(); ++i) {
        walls.Remove(B[i]);
        floors.Remove(B[i]);
        sides.Remove(B[i]);
        ends.Remove(B[i]);
    }
    // A wall blend has to join exactly two different walls or sides; any other becomes an end
    // blend. One between a wall and a floor counts 1 and is moved. The index stays put after a
    // removal, as the next entry slides into its place.
    for (int i = 0; i < wallBlends.GetCount();) {
        const int w = wallBlends[i];
        QVTagList around;
        GetAdjacentFacesByLoop(QVFace(w), around, nullptr, nullptr);
        AQVList<int> seen;
        int count = 0;
        for (int k = 0; k < around.num_entry(); ++k)
            if (seen.AddUnique(around[k]) && (walls.Find(around[k]) || sides.Find(around[k])))
                ++count;
        if (count == 2) {
            ++i;
            continue;
        }
        endBlends.AddUnique(w);
        wallBlends.remove(i);
    }
    record->SetWalls(walls);
    record->SetFloors(floors);
    record->SetSideFaces(sides);
    record->SetEndFaces(ends);
    record->SetEndBlends(endBlends);
    record->SetWallBlends(wallBlends);
}

// Stores clones of the features found on the faces of the blend chain and then of the first chain.
// Working on clones leaves the features attached to the faces untouched.
void AQS::CollectBlendFeatures() {
    if (!m_faceSet)
        return;
    AQVList<int> S;
    const AQVFeatureFaceChain& blend = m_faceSet->BlendChain();
    AQVFeatureFaceNode* node = blend.GetHead();
    for (int i = 0; node && i < blend.GetCount(); ++i, node = node->GetNext()) {
        const int a = node->GetFace().GetTag();
        if (a == 0)
            continue;
        if (CflFeature* f = GetCflFeatureOfFace(a))
            if (CflFeature* copy = cfl_feature_clone(f))
                m_blends.Add(copy);
        // The face is noted even if it has no feature, so that the first chain does not look it up
        // again.
        S.AddUnique(a);
    }
    const AQVFeatureFaceChain& first = m_faceSet->FirstChain();
    node = first.GetHead();
    for (int i = 0; node && i < first.GetCount(); ++i, node = node->GetNext()) {
        const int a = node->GetFace().GetTag();
        if (a == 0 || S.Find(a))
            continue;
        if (CflFeature* f = GetCflFeatureOfFace(a))
            if (CflFeature* copy = cfl_feature_clone(f))
                m_blends.Add(copy);
    }
}
