/*
 * Turns a set of picked faces into one sweep feature appended to the caller's list. The local
 * entry reads the process options, asks the recognizer for a temporary sweep, copies what the
 * feature needs out of it and then lets it go. A single picked face may first be tried as a floor,
 * with a face set that grows while the recognized start profile gets larger; otherwise, or when
 * that finds nothing, the faces go to the recognizer as given. The end face must be set before the
 * local entry runs, since both recognition and the finished feature read it.
 */
#include "SweepFeature/CMfgSweepMapper.h"

#include <memory>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "SweepFeature/SweepEntries.h"
#include "SweepFeature/WQCSweepFeature.h"
#include "SweepFeature/WQCSweepRecognizer.h"
#include "featuremodel/AqvProgress.h"
#include "ffeature/control/AqvNotification.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgSweepFeature.h"
#include "featuremodel/PocketIdMarks.h"
#include "geometry/QVPosition.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/GeometryRecordCaches.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "process/CMfgProcess.h"
#include "profiles/QVFaceUtil.h"

namespace {

// Progress events around one sweep recognition.
constexpr int kSweepStarts = 31;
constexpr int kSweepEnds = 32;

// Gives 0 for a zero body without opening it, so callers can test the result before wrapping it in
// a face.
int FirstFaceOf(int body) { return body ? QVBody(body).GetFirstFace().GetTag() : 0; }

}  // namespace

// The clearing calls take no mapper, so the caches they empty are not tied to this one object.
CMfgSweepMapper::~CMfgSweepMapper() {
    aqv_clear_face_property_cache();
    aqv_clear_entity_list_cache();
    aqv_clear_entity_map_cache();
    aqv_clear_record_cache();
    aqv_clear_array_cache();
    aqv_clear_global_id_map();
}

int CMfgSweepMapper::Map(int*, CMfgPtrList&, int*, CMfgMappingContext*) { return 0; }

// The interactive process wins over the local one, and the automatic one comes last. The result
// can be null, which is why callers test it and otherwise keep default options.
CMfgProcess* CMfgSweepMapper::OwningProcess() const {
    if (m_interactiveProcess) return m_interactiveProcess;
    if (m_localProcess) return m_localProcess;
    return m_automaticProcess;
}

int CMfgSweepMapper::Recognize(const AQVList<int>& faces, WQCSweepFeature** sweep,
                               const SweepRecognizerSettings& settings) {
    // The recognizer is given an end face only when one was set; 0 stands for none.
    QVOutcome outcome = endFace == 0 ? aqv_sweep_recognize(faces, sweep, &settings)
                                     : aqv_sweep_recognize_with_entity(faces, &endFace, sweep, &settings);
    return aqv_status_ok(outcome);
}

int CMfgSweepMapper::MapLocal(AQVList<int>& faces, int* workBody, CMfgPtrList& features, int* outBody,
                              CMfgMappingContext* context) {
    const int body = workBody ? *workBody : 0;
    // Written ahead of the checks below, so the caller has the out body even when the call returns
    // 0.
    if (outBody) *outBody = body;
    if (body == 0) return 1;
    if (!context) return 0;

    CMfgRecognitionOptions options;
    if (CMfgProcess* process = OwningProcess()) process->GetOptions(options);
    SweepRecognitionOptions sweepOptions;
    options.GetSweepOptions(sweepOptions);
    SweepRecognizerSettings settings;
    settings.SetTolerance(sweepOptions.GetSweepTolerance());

    CMfgProgressRecord starts(kSweepStarts, nullptr);
    // Stopped by the user: nothing is made, and the run says so.
    if (aqv_invoke_progress_callback(&starts) == 0) return 0;

    // The options are read again once the start callback has returned, so the volume type follows
    // any change made while it ran. The tolerance in settings keeps the value from the first read.
    CMfgRecognitionOptions after;
    if (CMfgProcess* process = OwningProcess()) process->GetOptions(after);
    after.GetSweepOptions(sweepOptions);
    const int volumeType = sweepOptions.GetSweepVolumeType();

    WQCSweepFeature* sweep = nullptr;
    int found = 0;
    if (faces.GetCount() == 1 && volumeType == 0) found = RecognizeFromBottomFace(faces, &sweep, settings);
    if (!found) {
        delete sweep;
        sweep = nullptr;
        found = Recognize(faces, &sweep, settings);
    }

    // Sent whether or not a sweep was found, so every start event that was not refused gets its
    // end event. The callback's answer is not used here.
    CMfgProgressRecord ends(kSweepEnds, nullptr);
    aqv_invoke_progress_callback(&ends);

    // From here each return frees the sweep, so the feature must have taken all it needs by the
    // time CreateSweepFeature returns.
    std::unique_ptr<WQCSweepFeature> owned(sweep);
    if (!found || !sweep) return 0;
    CMfgFeature* feature = CreateSweepFeature(context->GetFaceMap(), sweep, volumeType);
    if (!feature) return 0;
    features.AddTail(feature);
    return 1;
}

AQVList<int> CMfgSweepMapper::FindConvexNeighbours(int face) {
    AQVList<int> found;
    if (!face) return found;
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i) {
        const int across = QVCoEdge(outer[i]).GetAdjacentFace().GetTag();
        // Skips an edge with no face on its other side and an edge where the face meets itself.
        if (!across || across == face) continue;
        int convex = -1;
        if (GetSharedEdgeConvexity(QVFace(across), QVFace(face), convex) && convex == 1) found.AddUnique(across);
    }
    return found;
}

int CMfgSweepMapper::RecognizeFromBottomFace(const AQVList<int>& faces, WQCSweepFeature** sweep,
                                             const SweepRecognizerSettings& settings) {
    if (faces.GetCount() == 0) return 0;
    const int floor = faces[0];
    const AQVList<int> seeds = FindConvexNeighbours(floor);
    if (!floor || seeds.GetCount() < 2) return 0;
    const QVCoEdge ca = GetCoEdgeBetweenFaces(QVFace(floor), QVFace(seeds[0]), nullptr);
    const QVCoEdge cb = GetCoEdgeBetweenFaces(QVFace(floor), QVFace(seeds[1]), nullptr);
    AQVList<int> left, right;
    if (!ca.IsNull()) {
        // Walks the floor's loop both ways from the first seed's edge, collecting the faces across
        // the edges passed. Either walk reaching a seed edge ends both. With edges e0 to e3 and
        // seeds across e0 and e2, the first step takes the faces across e3 and e1, and the next
        // stands on e2 and stops.
        QVCoEdge d = CoEdgePrevious(ca), e = ca.GetNext();
        // The loop is finite; the bound guards against a loop that never returns to its start.
        for (int step = 0; step < 100000; ++step) {
            if (d.IsNull() || e.IsNull()) break;
            if (d.GetTag() == cb.GetTag() || d.GetTag() == ca.GetTag() || e.GetTag() == cb.GetTag() ||
                e.GetTag() == ca.GetTag())
                break;
            left.AddUnique(d.GetAdjacentFace().GetTag());
            right.AddUnique(e.GetAdjacentFace().GetTag());
            d = CoEdgePrevious(d);
            e = e.GetNext();
        }
    }
    AQVList<int> current;
    current.Append(floor);
    return GrowSweepFaceSet(current, left, right, seeds, sweep, settings);
}

// Keeps the candidate with the largest start profile and stops at the first pass that fails or
// does not enlarge it. Areas of 4, 6 and 6 leave the second candidate as best, because the
// comparison is strict. The three face lists are changed in place, and the caller owns the sweep
// left in best.
int CMfgSweepMapper::GrowSweepFaceSet(AQVList<int>& current, AQVList<int>& left, AQVList<int>& right,
                                      const AQVList<int>& seeds, WQCSweepFeature** best,
                                      const SweepRecognizerSettings& settings) {
    double bestArea = 0.0;
    *best = nullptr;
    for (int i = 0; i < left.GetCount(); ++i) current.AddUnique(left[i]);
    for (int i = 0; i < right.GetCount(); ++i) current.AddUnique(right[i]);
    // Each pass adds a ring of faces; the body's face count bounds the passes.
    for (int pass = 0; pass < 100000; ++pass) {
        WQCSweepFeature* candidate = nullptr;
        const int ok = Recognize(current, &candidate, settings);
        double area = 0.0;
        int accepted = 0;
        // Both sheets must hold a face before the area is taken, so FirstFaceOf cannot give 0
        // below.
        if (ok && candidate && QVBody(candidate->GetStartSheet()).GetNumFaces() > 0 &&
            QVBody(candidate->GetEndSheet()).GetNumFaces() > 0) {
            area = QVFace(FirstFaceOf(candidate->GetStartSheet())).GetArea(0.1);
            accepted = area > bestArea;
        }
        if (!accepted) {
            delete candidate;
            break;
        }
        delete *best;
        *best = candidate;
        bestArea = area;
        const int before = current.GetCount();
        // Needs current to hold the earlier rings already, since that is what keeps them from
        // being collected again.
        ExpandSideFaces(current, left, right, seeds);
        for (int i = 0; i < left.GetCount(); ++i) current.AddUnique(left[i]);
        for (int i = 0; i < right.GetCount(); ++i) current.AddUnique(right[i]);
        // Nothing new to add: the next pass would see the same faces.
        if (current.GetCount() == before) break;
    }
    return *best ? 1 : 0;
}

void CMfgSweepMapper::ExpandSideFaces(const AQVList<int>& current, AQVList<int>& left, AQVList<int>& right,
                                      const AQVList<int>& seeds) {
    for (AQVList<int>* side : {&left, &right}) {
        // New faces are gathered apart from the list being walked, so one call adds one ring only.
        // Seeds are left out, which keeps the growth from passing through them.
        AQVList<int> grown;
        for (int i = 0; i < side->GetCount(); ++i) {
            QVTagList around;
            GetAdjacentFacesByLoop(QVFace((*side)[i]), around, nullptr, nullptr);
            for (int k = 0; k < around.num_entry(); ++k)
                if (around[k] && !seeds.Find(around[k]) && !current.Find(around[k])) grown.AddUnique(around[k]);
        }
        for (int i = 0; i < grown.GetCount(); ++i) side->AddUnique(grown[i]);
    }
}

int CMfgSweepMapper::BuildPathArrays(const AQVList<QVProfileSegment*>& segments, double*& points, int*& curves) {
    const int n = segments.GetCount();
    // Neighbouring segments share a node: two segments need three nodes, nine doubles, starting at
    // 0, 3 and 6.
    points = new double[3 * n + 3];
    curves = new int[n > 0 ? n : 1];
    for (int i = 0; i < n; ++i) {
        double start[3], end[3];
        segments[i]->GetStartPos(start);
        segments[i]->GetEndPos(end);
        // Node i was written as the end of segment i - 1, so this compares the new start with the
        // previous end.
        if (i > 0 && !(QVPosition(start) == QVPosition(points + 3 * i))) {
            delete[] points;
            delete[] curves;
            // Nulled so that the caller's own delete[] stays harmless after a failure.
            points = nullptr;
            curves = nullptr;
            return 0;
        }
        for (int k = 0; k < 3; ++k) {
            points[3 * i + k] = start[k];
            points[3 * i + 3 + k] = end[k];
        }
        curves[i] = segments[i]->GetCurve();
    }
    return 1;
}

CMfgFeature* CMfgSweepMapper::CreateSweepFeature(const CMfgFaceMap& context, WQCSweepFeature* sweep, int volumeType) {
    if (!sweep) return nullptr;
    const CMfgFaceMap map = context;
    auto* feature = dynamic_cast<CMfgSweepFeature*>(CMfgFeatureFactory().CreateFeature(28, nullptr));
    if (!feature) return nullptr;
    feature->SetStartPosition(sweep->GetStartPointAddress());
    feature->SetEndPosition(sweep->GetEndPointAddress());
    feature->SetTopProfileSheet(sweep->GetStartSheet());
    feature->SetBottomProfileSheet(sweep->GetEndSheet());
    {
        CMfgMillingFeatureParameterizer parameterizer;
        CMfgShape* top = nullptr;
        CMfgShape* bottom = nullptr;
        // A sheet without a face leaves its shape null, and the feature is given that null.
        if (const int face = FirstFaceOf(sweep->GetStartSheet())) parameterizer.CreateMfgShapeFromFace(QVFace(face), top);
        if (const int face = FirstFaceOf(sweep->GetEndSheet())) parameterizer.CreateMfgShapeFromFace(QVFace(face), bottom);
        feature->SetTopShape(top);
        feature->SetBottomShape(bottom);
    }
    AQVList<QVProfileSegment*> segments;
    const AQVList<WQCSweepSketch*>& sketches = sweep->GetSketches();
    for (int i = 0; i < sketches.GetCount(); ++i) {
        const WQCSweepSketch* sketch = sketches[i];
        if (!sketch) continue;
        // The segment takes a kernel copy of the sketch's curve.
        const int curve = sketch->GetCurveTag();
        segments.Append(new QVProfileSegment(curve, sketch->GetStart(), sketch->GetEnd(), 0));
    }
    feature->SetPathSegments(segments);
    feature->SetEndFace(endFace);

    double* points = nullptr;
    int* curves = nullptr;
    // Stays 0 when there are no segments or they do not join up; the feature is still made, with
    // its segments but no wire.
    int wire = 0;
    const int n = segments.GetCount();
    if (n > 0 && BuildPathArrays(segments, points, curves)) {
        // Only a path whose last node is its first is closed; an open path ends at its last node.
        const int closed = QVPosition(points + 3 * n) == QVPosition(points) ? 1 : 0;
        wire = QVModelOps().MakeWireFromCurves(&n, curves, points, closed).GetTag();
    }
    delete[] points;
    delete[] curves;
    feature->SetPathWireBody(wire);

    // The sweep's faces are translated through the face map, so the feature carries the mapped
    // tags and not the recognizer's own.
    AQVList<int> original;
    CMfgMappingContext().MapFaceTags(map, sweep->GetFaces(), original, 0);
    feature->SetCSFs(original);

    // Counts the recognized faces, not the picked ones: one picked floor that grew to three faces
    // is not single and, with volume type 0, gets subtype 0 instead of 2.
    const int single = sweep->GetFaces().GetCount() == 1;
    if (volumeType == 1) {
        feature->SetVolumeType(2);
        feature->SetSweepSubType(single ? 3 : 5);
    } else {
        feature->SetVolumeType(1);
        feature->SetSweepSubType(single ? 2 : 0);
    }
    return feature;
}
