// Sheets and wire bodies from face loops and profiles, and the joining of straight segments that
// stop short of their neighbours.
#include <vector>

#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVPlanarIntersect.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/builder/ProfileBuilder.h"

namespace {

// Line ends closer than this to their neighbour count as meeting and are not rebuilt.
constexpr double kJoinGap = 1e-6;

// A copy of the coedge's edge curve that runs along the coedge.
QVCurve SheetCoEdgeCurveCopy(const QVCoEdge& coedge) {
    const QVEdge edge = coedge.GetEdge();
    const QVCurve curve = GetCurveOfEdge(edge);
    if (curve.IsNull()) return QVCurve();
    const int sense = coedge.GetSense().GetValue();
    // Either branch yields a curve that MakeSheetFromFaceLoop deletes after use, so the edge's own
    // curve must not be returned directly.
    if (GetEdgeCurveOrientation(edge) == sense) return curve.Copy();
    return curve.GetReversed();
}

}  // namespace

int ProfileBuilder::MakeSheetFromFaceLoop(const QVFace& face, const QVLoop& loop, QVBody& sheet, int reverse) const {
    if (loop.IsNull() || IsPlanarFace(face).GetValue() != 1) return 0;
    QVTagList coedges;
    loop.GetCoEdges(coedges);
    const int n = coedges.num_entry();
    std::vector<int> curves;
    std::vector<double> points;
    for (int i = 0; i < n; ++i) {
        const QVCoEdge coedge(coedges[i]);
        // A coedge without a curve still adds tag 0, which keeps the arrays in step: curves[i]
        // belongs to points[3 * i] onwards. Four coedges give 4 tags and 12 coordinates.
        curves.push_back(SheetCoEdgeCurveCopy(coedge).GetTag());
        const QVPosition start = GetCoEdgeStartPos(coedge);
        for (int k = 0; k < 3; ++k) points.push_back(start[k]);
    }
    QVUnitVector normal = face.GetPlaneNormal();
    if (reverse != 0) normal = -normal;
    if (n > 0) sheet = TheModelOps().MakeSheetFromCurveList(n, curves.data(), points.data(), normal);
    // The copies are only input for the sheet and are deleted whether or not it was made.
    for (int tag : curves) {
        QVCurve copy(tag);
        if (tag != 0) DeleteCurveEntity(copy);
    }
    return sheet.IsNull() ? 0 : 1;
}

// Edits the caller's profile before building: degenerate segments go and lines are stretched to
// meet their neighbours. Those changes remain even when 0 is returned. An open chain is refused
// unless makeOpen is non-zero.
int ProfileBuilder::MakeProfileSheet(QVSegmentList* profile, const QVUnitVector& normal, QVBody& sheet,
                                     int makeOpen) {
    if (!profile || profile->GetCount() == 0) return 0;
    RemoveDegenerateSegments(profile);
    if (profile->GetCount() == 0) return 0;
    JoinProfileLines(profile);
    AQV_Lin_List chain;
    if (!ChainProfileSegments(profile, chain, nullptr)) return 0;
    QVSegmentList ordered;
    // The ordered list borrows the profile's segments; it fixes their sequence without copying
    // them.
    for (int i = 0; i < chain.num_entry(); ++i) ordered.AddUnique(static_cast<QVProfileSegment*>(chain[i]));
    const int closed = AlignSegmentDirections(&ordered, 0.0);
    if (!closed && makeOpen == 0) return 0;
    // An open chain needs one extra entry for the line that closes it: three open segments give
    // count 4, with the closing curve at index 3.
    const int count = ordered.GetCount() + (closed ? 0 : 1);
    double* points = nullptr;
    int* curves = nullptr;
    if (!CollectProfileVertices(&ordered, points, curves, closed)) return 0;
    // Must be read before the next call, which frees both arrays and nulls the pointers.
    const int closing = closed ? 0 : curves[count - 1];
    const QVBody made = MakeSheetFromProfileArrays(sheet, normal, count, points, curves);
    if (closing != 0) {
        QVCurve line(closing);
        DeleteCurveEntity(line);
    }
    return made.IsNull() ? 0 : 1;
}

// Takes over both arrays: they are freed and nulled here whatever the outcome, so the caller must
// not delete them. The sheet argument is overwritten too, with a null body on failure.
QVBody ProfileBuilder::MakeSheetFromProfileArrays(QVBody& sheet, const QVUnitVector& normal, int count,
                                                  double*& points, int*& curves) const {
    QVUnitVector side = normal;
    if (points && curves && count > 2) {
        std::vector<QVPosition> corners;
        for (int i = 0; i < count; ++i) corners.emplace_back(points + 3 * i);
        // A negative area means the corners run clockwise about the normal, so the normal is
        // flipped to suit them. The corners (0,0), (0,1), (1,1), (1,0) have area -1 about +z,
        // giving -z. Fewer than three corners enclose no polygon, so the given normal stays.
        if (GetSignedAreaOfPolygon(count, corners.data(), normal) < -QV_RESABS) side = -normal;
    }
    QVBody made;
    if (points && curves && count > 0)
        made = TheModelOps().MakeSheetFromCurves(count, curves, points, side, nullptr, 0.0);
    delete[] points;
    delete[] curves;
    points = nullptr;
    curves = nullptr;
    sheet = made;
    return made;
}

// Visits each neighbouring pair once, wrapping from last to first. The line in a pair is moved to
// meet the other segment, the earlier one if both are lines; a gap between two curves stays.
// Replacement is in place, so indices hold.
void ProfileBuilder::JoinProfileLines(QVSegmentList* profile) {
    if (!profile) return;
    const int n = profile->GetCount();
    for (int i = 0; i < n && i < profile->GetCount(); ++i) {
        const int j = i + 1 < profile->GetCount() ? i + 1 : 0;
        QVProfileSegment* a = (*profile)[i];
        QVProfileSegment* b = (*profile)[j];
        if (!a || !b || a == b) continue;
        if (a->GetCurveType() == CURVE_TYPE_LINE) {
            ExtendLineToNextStart(profile, a, b, i);
        } else if (b->GetCurveType() == CURVE_TYPE_LINE) {
            ExtendNextLineToEnd(profile, a, b, j);
        }
    }
}

void ProfileBuilder::ExtendLineToNextStart(QVSegmentList* profile, QVProfileSegment* a, QVProfileSegment* b,
                                           int i) {
    if (SegmentEndPos(a).distance(SegmentStartPos(b)) < kJoinGap) return;
    // The start is kept, so a join already made with the previous segment survives. A line
    // (0,0)-(0.9,0) before a segment starting at (1,0) becomes (0,0)-(1,0); if that start lies off
    // the line, its direction changes.
    QVProfileSegment* line = MakeLineSegment(SegmentStartPos(a), SegmentStartPos(b));
    if (!line) return;
    profile->remove(i);
    profile->InsertAt(line, i);
    // A segment that the builder did not record keeps no face; its replacement gets none either.
    int face = 0;
    // The face is carried over before the old segment is forgotten and deleted, while its entry
    // can still be looked up.
    if (segmentFaces.Lookup(a, face)) segmentFaces.SetAt(line, face);
    ForgetSegment(a);
    delete a;
}

void ProfileBuilder::ExtendNextLineToEnd(QVSegmentList* profile, QVProfileSegment* a, QVProfileSegment* b, int j) {
    if (b->GetCurveType() != CURVE_TYPE_LINE) return;
    if (SegmentEndPos(a).distance(SegmentStartPos(b)) < kJoinGap) return;
    // Mirror case: the end of b is kept and its start moves back to the end of a.
    QVProfileSegment* line = MakeLineSegment(SegmentEndPos(a), SegmentEndPos(b));
    if (!line) return;
    profile->remove(j);
    profile->InsertAt(line, j);
    int face = 0;
    if (segmentFaces.Lookup(b, face)) segmentFaces.SetAt(line, face);
    ForgetSegment(b);
    delete b;
}

// The profile is used in its given order; no chaining or alignment happens here.
int ProfileBuilder::MakeWireBodyFromProfile(const QVSegmentList* profile, QVBody& wire, int closed) const {
    if (!profile) return 0;
    double* points = nullptr;
    int* curves = nullptr;
    if (!CollectProfileVertices(profile, points, curves, closed)) return 0;
    const int n = profile->GetCount() + (closed ? 0 : 1);
    // The wire gets only the real segments, while n also counts the closing line of an open
    // profile. With three open segments, count is 3 and curves[3] stays out of the wire, so it is
    // deleted separately below.
    const int count = profile->GetCount();
    wire = TheModelOps().MakeWireFromCurves(&count, curves, points, closed);
    if (!closed && curves[n - 1] != 0) {
        QVCurve closing(curves[n - 1]);
        DeleteCurveEntity(closing);
    }
    delete[] points;
    delete[] curves;
    return wire.IsNull() ? 0 : 1;
}

// Points each segment at a fresh copy of its curve, so that it no longer shares the curve it was
// built from.
void ProfileBuilder::CopySegmentCurves(QVSegmentList* profile) const {
    if (!profile) return;
    for (int i = 0; i < profile->GetCount(); ++i) {
        QVProfileSegment* segment = (*profile)[i];
        if (segment) segment->SetCurve(QVCurve(segment->GetCurve()).Copy().GetTag());
    }
}
