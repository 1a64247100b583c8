// The sweep feature from a classified section record: the path as sketches, its end points and
// plane normal, the profile sheets at both ends, the side faces and the codes. A candidate whose
// profile sheets contradict the mode of the call is dropped with everything made for it.
#include <cmath>

#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "SweepFeature/SweepRecognizerSupport.h"
#include "SweepFeature/SweepSectionRecord.h"
#include "SweepFeature/WQCSweepFeature.h"
#include "SweepFeature/WQCSweepRecognizer.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CoEdgeJunction.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVRegion.h"

using namespace sweep_detail;

namespace {

QVPosition SegmentPoint(const QVProfileSegment* s, int end) {
    double p[3];
    if (end)
        s->GetEndPos(p);
    else
        s->GetStartPos(p);
    return QVPosition(p);
}

// Takes k as the normal, or checks it against the one taken: 0 when they are not parallel.
int AgreeNormal(const QVVector& k, QVUnitVector& normal) {
    // Parallel tangents give a zero product, which says nothing about the plane, so it is
    // accepted.
    if (k.len() < QV_RESABS) return 1;
    const QVUnitVector unit = normalise(k);
    // A normal of zero length means none has been taken yet; the first usable product sets it and
    // later ones are checked against it.
    if (QVVector(normal).len() < QV_RESABS) {
        normal = unit;
        return 1;
    }
    return parallel(QVVector(unit), QVVector(normal)) != 0;
}

// A planar sheet bounded by the edges of the loop, in the plane of the face.
QVBody LoopSheet(const QVLoop& loop, int face) {
    QVTagList coedges, edges;
    loop.GetCoEdges(coedges);
    // An edge that the loop runs along twice is passed on once.
    for (int i = 0; i < coedges.num_entry(); ++i) edges.PushUnique(QVCoEdge(coedges[i]).GetEdge().GetTag());
    if (edges.num_entry() == 0) return QVBody();
    return QVModelOps().MakeSheetFromEdges(edges, nullptr, 0, QVFace(face).GetPlaneNormal(), 0);
}

// The handle is reset after the delete, so a second call on the same body does nothing.
void DeleteSheet(QVBody& body) {
    if (!body.IsNull()) body.DeleteBody();
    body = QVBody();
}

}  // namespace

// Returns null when the record gives no feature. The path checks come first, while nothing has
// been made; from the sketches on, each refusal must go through `drop` so that no sheet, curve or
// sketch is left behind.
WQCSweepFeature* WQCSweepRecognizer::MakeSweepFeature(SweepSectionRecord& record) {
    const AQVList<QVProfileSegment*> path(record.pathSegments);
    QVUnitVector normal;
    if (!GetPathPlaneNormal(path, normal)) return nullptr;
    if (path.GetCount() == 0 || !path[0] || !path[path.GetCount() - 1]) return nullptr;
    const QVPosition p0 = SegmentPoint(path[0], 0), p1 = SegmentPoint(path[path.GetCount() - 1], 1);
    AQVList<WQCSweepSketch*> sketches;
    MakeSketches(path, sketches);
    QVBody startBody, endBody;
    MakeEndProfiles(record, startBody, endBody);

    auto drop = [&] {
        // Nothing refers to the sheets and sketch curves of a dropped candidate.
        DeleteSheet(startBody);
        DeleteSheet(endBody);
        for (int i = 0; i < sketches.GetCount(); ++i) {
            // The tag is read from the sketch, so the curve has to go before the sketch does.
            QVCurve c(sketches[i]->GetCurveTag());
            if (!c.IsNull()) DeleteCurveEntity(c);
            delete sketches[i];
        }
        sketches.RemoveAll();
        return nullptr;
    };
    // The results of the two makers are not read; a missing sheet or an empty sketch list is what
    // shows that they failed.
    if (startBody.IsNull() || endBody.IsNull() || sketches.GetCount() == 0) return drop();

    // A sheet that fills a hole of the end face has its interior point off that face, while a
    // sheet over the face itself has it on the face.
    const QVPosition a = GetFaceInteriorPoint(startBody.GetFirstFace());
    const QVPosition b = GetFaceInteriorPoint(endBody.GetFirstFace());
    const int onA = IsPointOnFace(record.startFace, a, 1) != 0;
    const int onB = IsPointOnFace(record.endFace, b, 1) != 0;
    // Stage 3 refuses a candidate with both points on their end faces, stage 2 one with both off.
    // A mixed result, such as onA = 1 and onB = 0, passes in either stage.
    if ((record.stage == 3 && onA && onB) || (record.stage == 2 && !onA && !onB)) return drop();

    const int startTag = startBody.GetTag(), endTag = endBody.GetTag();
    const double s[3] = {p0.x(), p0.y(), p0.z()}, e[3] = {p1.x(), p1.y(), p1.z()};
    auto* feature = new WQCSweepFeature(&startTag, &endTag, s, e, record.stage);
    feature->SetSweepKind(record.pathKind);
    feature->SetSketches(sketches);
    feature->SetFaces(record.faces);
    const QVVector n(normal);
    const double direction[3] = {n.x(), n.y(), n.z()};
    feature->SetProfileNormal(direction);
    if (CoversWholeBody(record)) feature->SetRemainderKind(1);
    return feature;
}

// Each sketch gets its own copy of the curve, so deleting a sketch curve leaves the path segment
// intact. Segments without a curve are skipped, so there can be fewer sketches than segments.
int WQCSweepRecognizer::MakeSketches(AQVList<QVProfileSegment*> segments, AQVList<WQCSweepSketch*>& sketches) {
    for (int i = 0; i < segments.GetCount(); ++i) {
        const QVProfileSegment* segment = segments[i];
        if (!segment) continue;
        const QVCurve copy = QVCurve(segment->GetCurve()).Copy();
        if (copy.IsNull()) continue;
        const int tag = copy.GetTag();
        double s[3], e[3];
        segment->GetStartPos(s);
        segment->GetEndPos(e);
        sketches.Append(new WQCSweepSketch(&tag, s, e));
    }
    return 1;
}

int WQCSweepRecognizer::MakeEndProfiles(SweepSectionRecord& record, QVBody& startBody, QVBody& endBody) {
    const int a = record.startFace.GetTag(), b = record.endFace.GetTag();
    if (record.stage == 2) {
        MakeEndFaceProfile(startBody, a, record.faces, record.done);
        MakeEndFaceProfile(endBody, b, record.faces, record.done);
        return 1;
    }
    const int n = record.regions.GetCount();
    // Segments and regions are paired by index, so there must be at least one segment per region.
    // Leaving here makes no sheets, and MakeSweepFeature then drops the candidate.
    if (n == 0 || !record.regions[0] || !record.regions[n - 1] || record.pathSegments.GetCount() < n ||
        !record.pathSegments[0] || !record.pathSegments[n - 1])
        return 0;
    QVPosition p = SegmentPoint(record.pathSegments[0], 0), q = SegmentPoint(record.pathSegments[n - 1], 1);
    // The path may run from the end face to the start face. The points are exchanged then, so that
    // p belongs to the start face; the regions keep their order.
    if (!IsPointOnFace(QVFace(a), p, 0)) std::swap(p, q);
    MakeRegionEndProfile(startBody, a, record.regions[0]->GetFaceList(), p);
    MakeRegionEndProfile(endBody, b, record.regions[n - 1]->GetFaceList(), q);
    return 1;
}

void WQCSweepRecognizer::MakeEndFaceProfile(QVBody& body, int endFace, const AQVList<int>& sideFaces, int passages) {
    body = QVBody();
    if (!endFace) return;
    // When `passages` is set, which is the record's `done` mark, the holes are swept along with
    // the outside, so the whole face with its holes is the profile.
    if (QVFace(endFace).GetNumInnerLoops() == 0 || passages) {
        body = CreateFaceSheetBody(QVFace(endFace));
        return;
    }
    // An end face with holes: the profile of the loop along which the sweep meets it.
    for (int i = 0; i < sideFaces.GetCount(); ++i) {
        QVLoop loop;
        const QVCoEdge c = GetCoEdgeBetweenFaces(QVFace(endFace), QVFace(sideFaces[i]), &loop);
        if (c.IsNull() || loop.IsNull()) continue;
        body = LoopSheet(loop, endFace);
        return;
    }
}

void WQCSweepRecognizer::MakeRegionEndProfile(QVBody& body, int endFace, const AQVList<int>& regionFaces,
                                              const QVPosition& at) {
    body = QVBody();
    if (regionFaces.GetCount() == 0 || !endFace) return;
    QVLoop loop;
    // The first face of the region decides which loop of the end face is used; without a shared
    // co-edge the body stays null.
    const QVCoEdge c = GetCoEdgeBetweenFaces(QVFace(endFace), QVFace(regionFaces[0]), &loop);
    if (c.IsNull() || loop.IsNull()) return;
    const QVTagList inner = InnerCoEdges(endFace);
    // A loop whose shared co-edge is among the inner ones is used as it is. Any other loop is used
    // only if none of its co-edges falls in convexity class 2.
    int usable = FindTagInList(inner, c.GetTag(), nullptr) ? 1 : 0;
    if (!usable) {
        QVTagList coedges;
        loop.GetCoEdges(coedges);
        usable = 1;
        for (int i = 0; i < coedges.num_entry() && usable; ++i)
            if (ClassifyEdgeConvexity(QVCoEdge(coedges[i]).GetConvexity()) == 2) usable = 0;
    }
    if (usable) body = LoopSheet(loop, endFace);
    // Also reached when the loop was usable but gave no sheet: the profile is then taken from the
    // region faces at the given point, with the end face's normal.
    if (body.IsNull()) {
        QVBody sheet;
        if (GetProfileBody(regionFaces, at, QVVector(QVFace(endFace).GetPlaneNormal()), sheet)) body = sheet;
    }
}

// Fails only when two usable tangent products disagree. An empty or straight path passes without
// setting the normal, so success does not mean that one was found.
int WQCSweepRecognizer::GetPathPlaneNormal(const AQVList<QVProfileSegment*>& segments, QVUnitVector& normal) {
    const int n = segments.GetCount();
    if (n == 0) return 1;
    if (n == 1) return segments[0] ? GetCurvePlaneNormal(QVCurve(segments[0]->GetCurve()), normal) : 1;
    for (int i = 0; i < n; ++i) {
        const QVProfileSegment* s = segments[i];
        // The index wraps, so the last segment is also compared with the first. For a line along x
        // followed by a tangent arc that ends along y, the joint gives a zero product and the
        // wrapped pair y * x supplies the normal -z.
        const QVProfileSegment* t = segments[(i + 1) % n];
        if (!s || !t) continue;
        const QVUnitVector t1 = CurveEvalTangentAt(QVCurve(s->GetCurve()), SegmentPoint(s, 1));
        const QVUnitVector t2 = CurveEvalTangentAt(QVCurve(t->GetCurve()), SegmentPoint(t, 0));
        if (!AgreeNormal(QVVector(t1) * QVVector(t2), normal)) return 0;
    }
    return 1;
}

int WQCSweepRecognizer::GetCurvePlaneNormal(const QVCurve& curve, QVUnitVector& normal) {
    const int kind = GetCurveKind(curve);
    // These kinds pass with the normal left untouched, as does a curve whose interval cannot be
    // read.
    if (kind == 0 || kind == 1 || kind == 2) return 1;
    QVInterval range;
    if (!GetCurveInterval(curve, range)) return 1;
    const double lo = range.low(), hi = range.high();
    // Neighbouring tangents are compared at fifths of the range: for 0 to 10 the samples lie at 0,
    // 2, 4, 6 and 8.
    for (int i = 0; i < 4; ++i) {
        QVUnitVector a, b;
        EvalCurveAt(curve, lo + (hi - lo) * i / 5.0, &a);
        EvalCurveAt(curve, lo + (hi - lo) * (i + 1) / 5.0, &b);
        if (!AgreeNormal(QVVector(a) * QVVector(b), normal)) return 0;
    }
    return 1;
}

// Compares counts, so neither list may hold a face twice. A box swept from one side to the other
// has 2 cap faces and 4 side faces, which equals the 6 faces of its body.
int WQCSweepRecognizer::CoversWholeBody(SweepSectionRecord& record) {
    if (record.stage != 2 || record.startFace.IsNull()) return 0;
    const QVBody body(record.startFace.GetBody().GetTag());
    return body.GetNumFaces() == record.capFaces.GetCount() + record.faces.GetCount() ? 1 : 0;
}
