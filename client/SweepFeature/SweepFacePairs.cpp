// Requests that start from the two end faces of a swept shape, and two tests on face pairs.
#include "SweepFeature/SweepRecognizerSupport.h"
#include "SweepFeature/WQCSweepFeature.h"
#include "SweepFeature/WQCSweepRecognizer.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"

using namespace sweep_detail;

// Only the first face of the set is tested, and an empty set counts as lying in the plane.
int WQCSweepRecognizer::IsFaceInPairPlane(const AQVList<int>& faces, const AQVList<int>& pair) {
    if (faces.GetCount() == 0) return 1;
    const int f0 = faces[0];
    if (!IsPlanar(f0) || pair.GetCount() != 2) return 0;
    const int a = pair[0], b = pair[1];
    if (!IsPlanar(a) && !IsPlanar(b)) return 0;
    const QVUnitVector na = IsPlanar(a) ? QVFace(a).GetPlaneNormal() : QVUnitVector();
    const QVPosition ia = GetFaceInteriorPoint(QVFace(a)), ib = GetFaceInteriorPoint(QVFace(b));
    const QVPosition i0 = GetFaceInteriorPoint(QVFace(f0));
    // The dot product of a unit direction with the normal is near 0 when the direction runs in the
    // plane. With normal (0,0,1), an offset (3,4,0) gives 0 and passes, while (0,3,4) gives 0.8
    // and does not.
    const double da = normalise(i0 - ia) % na;
    const double db = normalise(i0 - ib) % na;
    return Within(da, 0.0) || Within(db, 0.0) ? 1 : 0;
}

// Appends the pair to `out` with the smaller measure first. The measure is the area of the first
// face made by sweeping the outer loop 0.001 along the face normal; a sweep that makes no face
// counts as 0.
int WQCSweepRecognizer::OrderFacePairBySweptArea(const AQVList<int>& pair, AQVList<int>& out) {
    if (pair.GetCount() != 2) return 0;
    double measure[2] = {0.0, 0.0};
    for (int i = 0; i < 2; ++i) {
        const QVFace face(pair[i]);
        QVBody swept;
        QVFace made[2];
        QVFace::SweepWithTaper(face.GetOuterLoop(), swept, 0.001 * QVVector(face.GetPlaneNormal()), 0.0, made);
        measure[i] = made[0].IsNull() ? 0.0 : made[0].GetArea(0.1);
        // The sweep is a measuring aid only.
        if (!swept.IsNull()) swept.DeleteBody();
    }
    // Measures 2 and 5 keep the given order, 5 and 2 swap it, and so do equal ones: 5 > 5 -
    // QV_RESABS holds.
    if (!(measure[0] > measure[1] - QV_RESABS)) {
        out.Append(pair[0]);
        out.Append(pair[1]);
    } else {
        out.Append(pair[1]);
        out.Append(pair[0]);
    }
    return 1;
}

int WQCSweepRecognizer::RecognizeFacePair(const AQVList<int>& faces, WQCSweepFeature** out) {
    if (out) *out = nullptr;
    if (!out || faces.GetCount() != 2) return 0;
    int result = 0;
    if (settings.endFaceCheck == 1) {
        // With the check on, end faces whose holes do not match are refused; with it off, the
        // holes are not looked at here.
        if (!HaveMatchingInnerLoops(faces)) return 0;
        const int ia = QVFace(faces[0]).GetNumInnerLoops(), ib = QVFace(faces[1]).GetNumInnerLoops();
        if (ia > 0 && ia == ib)
            result = RecognizeCapSweepWithHoles(faces, out);
        else
            result = RecognizeBetweenEndFaces(faces, out);
    } else {
        result = RecognizeBetweenEndFaces(faces, out);
    }
    return result != 0 ? 1 : 0;
}

int WQCSweepRecognizer::RecognizeFromBoundaryEndFaces(const AQVList<int>& faces, WQCSweepFeature** out) {
    if (out) *out = nullptr;
    if (!out || faces.GetCount() == 0) return 0;
    AQVList<int> ends;
    {
        QVRegion region(faces, 1);
        AQVList<QVBoundary*>& boundaries = region.GetBoundaryList();
        for (int b = 0; b < boundaries.GetCount(); ++b) {
            if (!boundaries[b]) continue;
            AQVList<int> edges;
            GetFinEdgeTags(*boundaries[b], edges);
            // One edge stands for its whole boundary: the face on it that is outside the set is
            // taken as an end face. The wall of a tube has two boundaries and so yields its two
            // caps.
            if (edges.GetCount() == 0) continue;
            QVTagList around;
            CollectEdgeFinFaces(QVEdge(edges[0]), around);
            for (int k = 0; k < around.num_entry(); ++k)
                if (!faces.Find(around[k])) ends.Append(around[k]);
        }
    }
    if (ends.GetCount() != 2 || !HaveMatchingInnerLoops(ends)) return 0;
    // Set only once the end faces are accepted; the changed setting stays with this recognizer
    // after the call.
    settings.endFaceCheck = 0;
    const int ia = QVFace(ends[0]).GetNumInnerLoops(), ib = QVFace(ends[1]).GetNumInnerLoops();
    if (ia > 0 && ia == ib) return RecognizeCapSweepWithHoles(ends, out);
    return RecognizeRegions(faces, out);
}

int WQCSweepRecognizer::RecognizeBetweenEndFaces(const AQVList<int>& faces, WQCSweepFeature** out) {
    if (out) *out = nullptr;
    if (!out || faces.GetCount() != 2) return 0;
    const int a = faces[0], b = faces[1];
    QVTagList aroundA;
    GetAdjacentFacesByLoop(QVFace(a), aroundA, nullptr, nullptr);
    // Each neighbour of the first end face is tried as the start of a side wall until one yields a
    // feature.
    for (int i = 0; i < aroundA.num_entry() && !*out; ++i) {
        const int r = aroundA[i];
        if (r == b || r == 0 || r == a) continue;
        QVTagList frontier;
        {
            QVTagList all, outer;
            GetAdjacentFacesByLoop(QVFace(r), all, &outer, nullptr);
            for (int k = 0; k < outer.num_entry(); ++k)
                if (outer[k] != a) frontier.PushUnique(outer[k]);
        }
        AQVList<int> collected;
        collected.Append(r);
        int reached = 0;
        // Reaching b here means that r alone spans the two end faces; its other neighbours join
        // the side faces.
        for (int k = 0; k < frontier.num_entry(); ++k) {
            if (frontier[k] == b)
                reached = 1;
            else
                collected.AddUnique(frontier[k]);
        }
        if (!reached) {
            // A copy, because the outer loop still walks aroundA.
            QVTagList previous = aroundA;
            reached = FindFacePathBetween(a, b, frontier, previous, collected);
        }
        if (!reached) continue;
        // The list grows while it is walked, so the fill spreads over outer loops until it adds
        // nothing new; a and b stop it. On a box, r brings in its two side neighbours, and walking
        // those adds the fourth side.
        for (int k = 0; k < collected.GetCount(); ++k) {
            const AQVList<int> next = OuterAdjacentFaces(collected[k]);
            for (int m = 0; m < next.GetCount(); ++m)
                if (next[m] != a && next[m] != b) collected.AddUnique(next[m]);
        }
        endFaces = faces;
        shellFaces = collected;
        RecognizeRegions(collected, out);
    }
    return *out ? 1 : 0;
}
