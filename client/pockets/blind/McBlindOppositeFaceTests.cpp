// Opposite-face tests of a measuring segment swept across a wall chain: points and box corners
// projected into the segment's span, the faces that face back at the segment, edge boxes reached
// along it, and wall coedges whose in-face normal turns against it.
#include <cmath>

#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketRunCache.h"

namespace {

constexpr double kEps = 1e-8;

// The outer-loop coedges of the face of convex class (codes 0, 2 and 5), in loop order.
void CollectConvexClassOuterCoEdges(const QVFace& face, QVTagList& out) {
    // Only the outer loop is read, so convex edges around holes do not count. A null face leaves
    // the list as it is.
    if (face.IsNull())
        return;
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i) {
        const int code = McPocketRunCache::GetCoEdgeConvexity(QVCoEdge(outer[i]));
        if (code == 0 || code == 2 || code == 5)
            out.PushUnique(outer[i]);
    }
}

// 1 when a spring coedge of the list has a face normal pointing against u at its start (and, for
// the last coedge, at its end).
int SpringSideOpposes(const AQVList<int>& springs, const QVUnitVector& u) {
    // One opposing normal on the side is enough. The end is tested only for the last coedge, since
    // in a connected chain the end of each earlier coedge is the start of the next.
    for (int i = 0; i < springs.GetCount(); ++i) {
        const QVCoEdge s(springs[i]);
        if (s.IsNull())
            continue;
        if (s.GetStartFaceNormal().GetValue() % u < -QV_RESABS)
            return 1;
        if (i + 1 == springs.GetCount() && s.GetEndFaceNormal().GetValue() % u < -QV_RESABS)
            return 1;
    }
    return 0;
}

// Distance from the segment's start to the foot of the point on the segment's line. It carries no
// sign, so a foot 2 behind the start gives 2 just like one 2 ahead.
double DistanceAlong(const QVPosition& x, const PositionPair& segment) {
    const QVPosition foot = x.project(segment.GetStart(), segment.GetDirection());
    return foot.distance(segment.GetStart());
}

} // namespace

// Tests whether the point's foot on the segment's line falls strictly between the ends; how far
// the point lies off the line does not matter. On a segment from 0 to 10 a foot at 4 gives 4 * -6
// = -24 and passes, one at 12 gives 12 * 2 = 24 and fails, and one at either end fails.
int ProjectsInsideSegment(const QVPosition& position, const PositionPair& segment) {
    const QVPosition& a = segment.GetStart();
    const QVPosition& b = segment.GetEnd();
    const QVUnitVector u = segment.GetDirection();
    const QVPosition x = position.project(a, u);
    const double atA = std::fabs((x - a) % u);
    const double atB = std::fabs((x - b) % u);
    const double between = (x - a) % (x - b);
    if (atA < kEps || atB < kEps || between > kEps)
        return 0;
    return 1;
}

// Tests only the low and high corners of the face's box. A box that spans the whole segment, say
// from -5 to 15 on a segment from 0 to 10, therefore gives 0. The distance is optional and is left
// alone when the result is 0.
int FaceBoxCornerInsideSegment(const QVFace& face, const PositionPair& segment, double* distance) {
    if (face.IsNull())
        return 0;
    const QVBox box = face.GetBox();
    const QVPosition low = box.low();
    const QVPosition high = box.high();
    const int inside = ProjectsInsideSegment(low, segment) || ProjectsInsideSegment(high, segment) ? 1 : 0;
    if (inside && distance) {
        const double dLow = DistanceAlong(low, segment);
        const double dHigh = DistanceAlong(high, segment);
        *distance = dHigh < dLow - kEps ? dHigh : dLow;
    }
    return inside;
}

// The result has no duplicates but is not filtered against the input: where two listed faces meet
// in a convex edge, both appear in it.
AQVList<int> GetFacesAcrossConvexEdges(const AQVList<int>& faces) {
    AQVList<int> across;
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList convex;
        CollectConvexClassOuterCoEdges(QVFace(faces[i]), convex);
        for (int k = 0; k < convex.num_entry(); ++k) {
            const QVFace r = QVCoEdge(convex[k]).GetAdjacentFace();
            if (!r.IsNull())
                across.AddUnique(r.GetTag());
        }
    }
    return across;
}

// Unites the boxes of the coedges' edges, leaving out null coedges and empty boxes. If nothing
// remains, the default-built box is returned.
QVBox GetCoEdgeListBox(const AQVList<int>& coedges) {
    QVBox box;
    int first = 1;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge coedge(coedges[i]);
        if (coedge.IsNull())
            continue;
        const QVBox edgeBox = GetEdgeBox(coedge.GetEdge());
        if (edgeBox.empty())
            continue;
        // The first box replaces the default one instead of being united with it, so the result
        // covers only real edges.
        box = first ? edgeBox : (box | edgeBox);
        first = 0;
    }
    return box;
}

// Finds the two in-plane sides of a flat box, both starting at its low corner. A side is thin when
// it is shorter than a tenth of the diagonal: a box of 100 x 50 x 2 has a diagonal of about 111.8,
// so the limit is about 11.2 and z is thin, giving the x side and then the y side.
int GetFlatBoxAxes(const AQVList<int>& coedges, PositionPair& first, PositionPair& second) {
    // Both outputs are reset before any test, so a result of 0 leaves default pairs and not those
    // of an earlier call.
    first = PositionPair();
    second = PositionPair();
    const QVBox box = GetCoEdgeListBox(coedges);
    if (box.empty())
        return 0;
    const QVPosition lo = box.low();
    const QVPosition hi = box.high();
    const double g = hi.distance(lo) / 10.0;
    const QVPosition alongX(hi.x(), lo.y(), lo.z());
    const QVPosition alongY(lo.x(), hi.y(), lo.z());
    const QVPosition alongZ(lo.x(), lo.y(), hi.z());
    // The axes are tried in the order x, y, z and the first thin one decides. A box of 100 x 2 x 2
    // is thin in y and z, so y is dropped and the z side comes back as the second pair.
    if (hi.x() - lo.x() < g + kEps) {
        first = PositionPair(lo, alongY);
        second = PositionPair(lo, alongZ);
        return 1;
    }
    if (hi.y() - lo.y() < g + kEps) {
        first = PositionPair(lo, alongX);
        second = PositionPair(lo, alongZ);
        return 1;
    }
    if (hi.z() - lo.z() < g + kEps) {
        first = PositionPair(lo, alongX);
        second = PositionPair(lo, alongY);
        return 1;
    }
    return 0;
}

// Decides in two stages. A planar face must have its normal pointing against the segment; other
// surfaces skip that test. Then a face without an attributed blend passes, while a blend face
// passes only if a spring coedge on either of its sides opposes the segment.
int FaceOpposesSegment(const QVFace& face, const PositionPair& segment) {
    if (face.IsNull())
        return 0;
    const QVUnitVector u = segment.GetDirection();
    // Planes perpendicular to the required facing, whose product with u is about 0, are rejected
    // here along with those facing the same way as u.
    if (GetFaceSurfaceKind(face) == 0 && face.GetPlaneNormal() % u > -QV_RESABS)
        return 0;
    McPocketCflFaceAttribute* attribute = GetMcPocketCflFaceAttribute(face.GetTag());
    CflFeature* feature = attribute ? attribute->GetFeature() : nullptr;
    if (!feature)
        return 1;
    const CflFeatureData* data = feature->GetData();
    if (!data)
        return 0;
    return SpringSideOpposes(data->GetSide1Edges(), u) || SpringSideOpposes(data->GetSide2Edges(), u) ? 1 : 0;
}

// The result follows the order of the face's outer loop, not that of the given list.
AQVList<int> GetFaceConvexCoEdgesInList(const QVFace& face, const AQVList<int>& coedges) {
    AQVList<int> kept;
    QVTagList convex;
    CollectConvexClassOuterCoEdges(face, convex);
    for (int i = 0; i < convex.num_entry(); ++i) {
        if (coedges.Find(convex[i]))
            kept.AddUnique(convex[i]);
    }
    return kept;
}

// Checks the position axis by axis against the box, strictly between its limits. For a straight
// edge along x from 0 to 10 only x is tested, so a position at x = 4 passes however far it lies to
// the side, and one at x = 0 fails.
int PositionInsideEdgeBox(const QVEdge& edge, const QVPosition& position) {
    if (edge.IsNull())
        return 0;
    const QVBox box = GetEdgeBox(edge);
    if (box.empty())
        return 0;
    const QVPosition lo = box.low();
    const QVPosition hi = box.high();
    const QVPosition ends[3] = {QVPosition(hi.x(), lo.y(), lo.z()), QVPosition(lo.x(), hi.y(), lo.z()),
                                QVPosition(lo.x(), lo.y(), hi.z())};
    // The kernel pads every box by a little more than its precision (about 1e-9 of the largest
    // coordinate), so a straight edge's box has a sliver of extent across the edge too: only a
    // range longer than the linear tolerance counts as extent.
    for (int axis = 0; axis < 3; ++axis) {
        if (hi[axis] - lo[axis] <= QV_RESABS)
            continue;
        if (!ProjectsInsideSegment(position, PositionPair(lo, ends[axis])))
            return 0;
    }
    return 1;
}

// Holds when the shortest way from the position to the edge runs parallel to the segment. If no
// closest point is found the result is 0.
int EdgeFacesAlongSegment(const QVEdge& edge, const QVPosition& position, const PositionPair& segment) {
    QVPosition closest;
    if (edge.IsNull() || !GetClosestPointOnEdge(edge, position, closest, nullptr))
        return 0;
    return parallel(closest - position, segment.GetDirection()) != 0 ? 1 : 0;
}

// Tries the start and then the end of the coedge against each listed edge, stopping at the first
// hit. The box test comes first, so the closest point is computed only for edges that the end lies
// beside.
int CoEdgeEndFacesAlongSegment(const QVCoEdge& coedge, const AQVList<int>& coedges, const PositionPair& segment) {
    if (coedge.IsNull())
        return 0;
    const QVPosition start = GetCoEdgeStartPos(coedge);
    const QVPosition end = GetCoEdgeEndPos(coedge);
    int result = 0;
    for (int i = 0; i < coedges.GetCount() && !result; ++i) {
        const QVEdge edge = QVCoEdge(coedges[i]).GetEdge();
        if (PositionInsideEdgeBox(edge, start))
            result = EdgeFacesAlongSegment(edge, start, segment);
        if (!result && PositionInsideEdgeBox(edge, end))
            result = EdgeFacesAlongSegment(edge, end, segment);
    }
    return result;
}

// Exclusions come first: a straight edge along the segment, a plane across the edge that does not
// face against it, and a surface of kind 1 or 5 whose axis runs along it. What is left is decided
// by the in-face normals.
int CoEdgeTurnsAgainstSegment(const QVCoEdge& coedge, const PositionPair& segment) {
    if (coedge.IsNull() || coedge.GetFace().IsNull())
        return 0;
    const QVUnitVector u = segment.GetDirection();
    const QVEdge edge = coedge.GetEdge();
    QVPosition linePoint;
    QVVector lineDirection;
    if (GetEdgeCurveKind(edge) == 0 && edge.GetLineParams(linePoint, lineDirection) &&
        parallel(lineDirection, u) != 0)
        return 0;
    const QVFace across = coedge.GetAdjacentFace();
    if (!across.IsNull()) {
        // The starting kind matches none of the tests below, so a surface whose kind is not filled
        // in excludes nothing.
        int kind = 7;
        int approximated = 0;
        QVPosition point;
        QVUnitVector axis;
        double first = 0.0;
        double second = 0.0;
        GetFaceSurfaceParamsEx(across, kind, approximated, point, axis, first, second);
        if (kind == 0 && across.GetPlaneNormal() % u > -QV_RESABS)
            return 0;
        if ((kind == 1 || kind == 5) && parallel(axis, u) != 0)
            return 0;
    }
    const QVUnitVector normals[3] = {coedge.GetStartFaceNormal().GetValue(), coedge.GetMidFaceNormal().GetValue(),
                                     coedge.GetEndFaceNormal().GetValue()};
    const QVUnitVector tangents[3] = {coedge.GetStartTangent(), coedge.GetMidTangent(), coedge.GetEndTangent()};
    for (int i = 0; i < 3; ++i) {
        // The cross product of face normal and tangent lies in the face, across the edge. With
        // normal (0,0,1) and tangent (1,0,0) it is (0,1,0), which turns against u = (0,-1,0) with
        // a product of -1. One of the three places is enough, which catches curved edges that turn
        // only along part of their length.
        if ((normals[i] * tangents[i]) % u < -kEps)
            return 1;
    }
    return 0;
}
