/*
 * Runs blind-pocket recognition for one set of faces and hooks it into the pocket pipeline.
 * Recognize filters the input down to candidate bottom faces, has them analysed into a second
 * recognizer instance, and passes the resulting records through a fixed series of phases that add,
 * grow, drop and merge pockets in one feature list. Bottom-face records are shared by pointer
 * between the two instances and are deleted once, after the last phase. Some results stay in
 * process-wide lists for readers after the run, while the scratch maps are emptied at its end, so
 * runs must not overlap.
 */
#include "pockets/blind/McBlindPocketRecognizer.h"

#include <memory>
#include <unordered_map>

#include "Chamfil/Recognise/CflWorkScope.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketRunCache.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketPipeline.h"
#include "pockets/pipeline/McPocketSuppressor.h"

AQVList<int> g_blindPocketFloorFaces;
// This map and the three containers below it are scratch data that ResetGlobals empties at the end
// of a full run; the floor-face list above stays filled for later readers.
AQVOrderedMap<int, int> g_bottomFaceRayHits;
AQVOrderedMap<int, int> g_bottomFaceBlocked;
AQVList<int> g_secondHalfFaces;
std::multimap<int, int> g_secondHalfRecords;

McBlindPocketRecognizer::McBlindPocketRecognizer() = default;

McBlindPocketRecognizer::McBlindPocketRecognizer(const McPocketRecognitionSettings& settings)
    : McPocketRecognizer(settings) {}

McBlindPocketRecognizer::~McBlindPocketRecognizer() = default;

// Copies the list but not the features it points to, so those must outlive their use by this
// recognizer.
AQVList<CflFeature*>& McBlindPocketRecognizer::SetCflFeatures(const AQVList<CflFeature*>& features) {
    m_cflFeatures = features;
    return m_cflFeatures;
}

int McBlindPocketRecognizer::Recognize(AQVList<int>* faces, AQVList<QVMcPocketFeature*>* features) {
    // The body boxes the run's rim extents are measured in hold while the run lasts, and no longer.
    struct RunBoxes {
        ExtentBodyBox& boxes;
        explicit RunBoxes(ExtentBodyBox& b) : boxes(b) {
            boxes = ExtentBodyBox();
            boxes.active = true;
        }
        // Being a destructor, this also resets the boxes on the early single-feature return.
        ~RunBoxes() { boxes = ExtentBodyBox(); }
    } runBoxes(m_extentBodyBox);
    // Stand in for null arguments, so that the phases can work on references throughout.
    AQVList<int> noFaces;
    AQVList<QVMcPocketFeature*> noFeatures;
    AQVList<int>& input = faces ? *faces : noFaces;
    // The answers about the part's own topology hold while the run lasts, and no longer.
    int partBody = m_body.IsNull() ? 0 : m_body.GetTag();
    // Without a body of its own, the recognizer takes the body of the first input face; with no
    // input the tag stays 0.
    if (partBody == 0 && input.GetCount() > 0)
        partBody = GetBodyOfFace(QVFace(input[0])).GetTag();
    const McPocketRunCache::Scope runCache(partBody);
    // The chamfer/fillet runs on one face at a time share their side geometry and clean up only
    // what each made.
    const CflWorkScope cflWork(partBody);
    AQVList<QVMcPocketFeature*>& result = features ? *features : noFeatures;
    // Taken before any phase touches the list, so it marks where the pockets of this run begin
    // behind those the caller already had.
    const int first = result.GetCount();
    McPocketRecognitionSettings settings(m_settings);
    // This mode replaces all the phases below and reports success only when RecognizeSingleFeature
    // returns exactly 1.
    if (settings.GetSteppedPocketAsIsland() != 0)
        return RecognizeSingleFeature(input, settings, result) == 1 ? 1 : 0;

    // The merged-pair numbers are those of this run only. The obstruction lists published by an
    // earlier run name faces of another run; this run's lists outlive its end, for the mapping of
    // its pockets.
    g_mergedPocketIds.RemoveAll();
    ClearObstructionLists();
    // Must be set before the candidate search, which compares face normals with these directions.
    m_directions = GetPreferredDirectionMap(m_context.settings);
    AQVList<int> candidates;
    FindCandidateBottomFaces(input, candidates);

    // Receives the lists of the analysis, so they stay apart from the members of this instance.
    // The copies taken below duplicate only the pointers: both record lists name the same objects.
    McBlindPocketRecognizer work;
    AnalyseBottomFaces(candidates, work);
    AQVList<McPocketBottomFace*> bottomFaces(work.m_bottomFaces);
    AQVList<int> phaseTwo(work.m_phaseTwoFaces);
    PublishFloorFaces(work);

    AQVList<int> isolated;
    RunPhaseOne(bottomFaces, result, isolated);
    RecognizeFaceListPockets(input, settings, result);
    RunPhaseTwo(phaseTwo, result);
    GrowPockets(first, bottomFaces, isolated, result);
    MarkUniformWallAngles(result);

    settings = m_settings;
    VisitCoreFloorFaces(work, settings, result);
    CompletePockets(settings, work, isolated, result);
    // Copied only now because CompletePockets gets the work instance by non-const reference and
    // may still change its lists.
    AQVList<int> floorFaces(work.m_floorFaces);
    FinishFloorFaces(floorFaces, result);
    if (settings.GetFastRecognition() == 1)
        RunSecondHalf(floorFaces, result);
    ReworkPocketsOnOptionAxis(result);
    // Pockets dropped here no longer reach the kind-7 merge that follows.
    DropUnsupportedKindSevenPockets(result);
    MergeKindSevenFeatures(result);

    // The records have to live until here: GrowPockets is handed them directly and CompletePockets
    // through the work instance.
    DeleteBottomFaces(bottomFaces);
    // The work instance listed the same records; none of them is valid any more.
    work.m_bottomFaces.RemoveAll();
    ResetGlobals();
    return 1;
}

// Each face has to pass every filter in turn: surface type, no pocket on it yet, the edge test for
// tiny faces and, if set, the direction test. The member lists are not touched.
int McBlindPocketRecognizer::FindCandidateBottomFaces(const AQVList<int>& faces, AQVList<int>& candidates) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        const McPocketRecognitionSettings settings(m_settings);
        const QVFace face(faces[i]);
        if (settings.GetCAxisFeatures() == 0) {
            if (IsPlanarFace(face).GetValue() != 1)
                continue;
        } else {
            // Neither 0 nor 1, so a face whose type is not filled in is rejected.
            int type = 7;
            int fromCache = 0;
            face.GetSimplifiedSurfaceType(type, fromCache);
            if (type == 1) {
                QVPosition origin;
                double radius = 0.0;
                // Starts non-zero, so a face whose cone parameters are not filled in is rejected
                // below.
                double halfAngle = 1.0;
                QVUnitVector axis;
                face.GetConeParams(origin, radius, halfAngle, axis);
                // Only a zero half angle passes, which means a surface without taper: a cylinder.
                if (halfAngle != 0.0)
                    continue;
            } else if (type != 0) {
                continue;
            }
        }
        if (GetPocketFeature(face.GetTag()))
            continue;
        // Below an area of 1.01e-6 a face stays a candidate only if each of its collected coedges
        // has convexity code 1, 3 or 6; one other code rejects it. Larger faces skip this test.
        if (McPocketRunCache::IsFaceAreaBelow(face, 1e-6 + 1e-8)) {
            QVTagList coedges;
            McPocketRunCache::GetFaceLoopEdges(face, &coedges, nullptr);
            bool convex = false;
            for (int c = 0; c < coedges.num_entry() && !convex; ++c) {
                if (coedges[c] == 0)
                    continue;
                const int code = McPocketRunCache::GetCoEdgeConvexity(QVCoEdge(coedges[c]));
                convex = code != 1 && code != 3 && code != 6;
            }
            if (convex)
                continue;
        }
        if (settings.GetIgnoreOtherClueDirections() != 0) {
            const QVUnitVector normal = m_context.GetCachedPlaneNormal(face);
            // The directions point into the part, against the floor's normal: a floor with normal
            // (0, 0, 1) matches the direction (0, 0, -1).
            const QVVector reversed(-normal.x(), -normal.y(), -normal.z());
            bool facing = false;
            // The map is keyed from 1, not 0; a key that is not found is passed over.
            for (int k = 1; k <= m_directions.GetCount() && !facing; ++k) {
                QVUnitVector direction;
                if (m_directions.Lookup(k, direction) && QVVector(direction) == reversed)
                    facing = true;
            }
            if (!facing)
                continue;
        }
        candidates.AddUnique(face.GetTag());
    }
    return faces.GetCount();
}

void McBlindPocketRecognizer::PublishFloorFaces(McBlindPocketRecognizer& work) {
    // A run without bottom faces publishes an empty list: the faces of an earlier run may belong
    // to another body, and the mappers read the list after every run.
    g_blindPocketFloorFaces.RemoveAll();
    // Phase-two faces are not published on their own either when there are no bottom-face records.
    if (work.m_bottomFaces.GetCount() == 0)
        return;
    CollectBottomFaceTags(work.m_bottomFaces, g_blindPocketFloorFaces);
    g_blindPocketFloorFaces.AddAll(work.m_phaseTwoFaces);
    // Each core floor face takes out the first listing of its face that is left, in one walk of the
    // list: taking them out one by one walked the whole list for each, and both lists grow with the
    // part's pockets.
    std::unordered_map<int, int> taken;
    // Counts how many listings of each face are to go. With the list 5, 7, 5 and one core face 5,
    // the first 5 is removed, the count is used up and the walk stops, leaving 7, 5.
    for (int i = 0; i < work.m_coreFloorFaces.GetCount(); ++i)
        ++taken[work.m_coreFloorFaces[i]];
    for (int i = 0; i < g_blindPocketFloorFaces.GetCount() && !taken.empty();) {
        const auto it = taken.find(g_blindPocketFloorFaces[i]);
        if (it == taken.end()) {
            ++i;
            continue;
        }
        // The index stays where it is, because the next entry has moved into this place.
        g_blindPocketFloorFaces.remove(i);
        if (--it->second == 0)
            taken.erase(it);
    }
}

void McBlindPocketRecognizer::VisitCoreFloorFaces(McBlindPocketRecognizer&,
                                                  const McPocketRecognitionSettings&,
                                                  AQVList<QVMcPocketFeature*>&) {}

void McBlindPocketRecognizer::FinishFloorFaces(const AQVList<int>&, AQVList<QVMcPocketFeature*>&) {}

// Null entries are skipped but counted in the result. Any other list naming the same records holds
// dangling pointers afterwards and must be emptied by the caller, as Recognize does for its work
// instance.
int McBlindPocketRecognizer::DeleteBottomFaces(AQVList<McPocketBottomFace*>& records) {
    const int count = records.GetCount();
    for (int i = 0; i < count; ++i) {
        // A sheet body that no pocket took goes with its record.
        if (records[i])
            records[i]->ReleaseRegionBody();
        delete records[i];
    }
    records.RemoveAll();
    return count;
}

// Empties just the two ray maps; the wall registry has its own function, which is why ResetGlobals
// calls both.
void ClearBottomFaceMaps() {
    g_bottomFaceRayHits.RemoveAll();
    g_bottomFaceBlocked.RemoveAll();
}

void ClearObstructionLists() {
    g_obstructedBottomFaces.RemoveAll();
    g_freeBottomFaces.RemoveAll();
    g_bottomFaceObstructionSwitch = 0;
}

// The map and the face list describe the same walls, so they are emptied together.
void ClearSecondHalfRecords() {
    g_secondHalfRecords.clear();
    g_secondHalfFaces.RemoveAll();
}

// Leaves the published floor faces, the obstruction lists and the merged-pocket numbers alone,
// since they are read after the run.
void McBlindPocketRecognizer::ResetGlobals() {
    ClearBottomFaceMaps();
    ClearSecondHalfRecords();
    ClearFaceMarks();
}

// Works on a fresh candidate, and each step runs only if the one before it succeeded. The feature
// is handed over only in the last step, so a refusal in the first two leaves it as it was.
int McBlindPocketRecognizer::RebuildPocketFeature(QVMcPocketFeature* feature) {
    if (!feature || feature->GetFaceList4().GetCount() == 0)
        return 0;
    const int floor = feature->GetFaceList4()[0];
    QVTagList outer;
    GetFaceOuterInnerLoops(QVFace(floor), &outer, nullptr);
    if (outer.num_entry() == 0)
        return 0;
    QVTagList coedges;
    QVLoop(outer[0]).GetCoEdges(coedges);
    McPocketRecord candidate;
    // A non-null pointer makes AcceptPocketCandidate refill this feature instead of making a new
    // one.
    QVMcPocketFeature* refilled = feature;
    return FillPocketCandidate(floor, coedges, 0, 0, &candidate) && ComputePocketAxis(&candidate, 0) &&
                   AcceptPocketCandidate(&candidate, 0, refilled, 0, 0)
               ? 1
               : 0;
}

void RegisterMcBlindPocketRecognizer() {
    RegisterMcPocketRecognizer(McPocketRecognizerSlot::Blind,
                               [](const McPocketRecognitionSettings& settings, AQVList<CflFeature*>* blends) {
                                   auto recognizer = std::make_unique<McBlindPocketRecognizer>(settings);
                                   // Without a blend list the recognizer simply runs with an empty
                                   // one.
                                   if (blends)
                                       recognizer->SetCflFeatures(*blends);
                                   return std::unique_ptr<McPocketRecognizer>(std::move(recognizer));
                               });
    RegisterMcPocketFeatureRebuild([](QVMcPocketFeature* feature) {
        // Each rebuild uses a short-lived recognizer with default settings and no chamfer or
        // fillet features, independent of any run's recognizer.
        McBlindPocketRecognizer recognizer{McPocketRecognitionSettings()};
        return recognizer.RebuildPocketFeature(feature);
    });
}

void UnregisterMcBlindPocketRecognizer() {
    RegisterMcPocketRecognizer(McPocketRecognizerSlot::Blind, McPocketRecognizerFactory());
    RegisterMcPocketFeatureRebuild(McPocketFeatureRebuild());
}

// Repeats matter to PublishFloorFaces, which removes one listing per core face. Records on faces
// 4, 4 and 9 append 4, 4, 9 here, but 4, 9 in GetBottomFaceTags.
int CollectBottomFaceTags(const AQVList<McPocketBottomFace*>& records, AQVList<int>& faces) {
    for (int i = 0; i < records.GetCount(); ++i)
        if (records[i])
            faces.Add(records[i]->Face.GetTag());
    return records.GetCount();
}

AQVList<int>& GetBottomFaceTags(const AQVList<McPocketBottomFace*>& records, AQVList<int>& faces) {
    for (int i = 0; i < records.GetCount(); ++i)
        if (records[i])
            faces.AddUnique(records[i]->Face.GetTag());
    return faces;
}

// The keys are dropped and a value found in both maps is added once: values 8 and 9 in the first
// and 9 and 7 in the second add 7, 8 and 9 once each.
void CollectAnalysisMapValues(const McPocketBottomFace& record, AQVList<int>& values) {
    const AQVOrderedMap<int, int>* maps[2] = {&record.Map1, &record.Map2};
    for (const AQVOrderedMap<int, int>* map : maps) {
        auto pos = map->GetStartPosition();
        while (pos) {
            int key = 0;
            int value = 0;
            map->GetNextAssoc(pos, key, value);
            values.AddUnique(value);
        }
    }
}

// The lowest matching index wins. The result 100 means no match, which holds while the map has
// fewer than 100 directions; before Recognize has filled the map, every lookup gives 100.
int McBlindPocketRecognizer::FindDirectionIndex(const QVUnitVector& direction) const {
    for (int k = 1; k <= m_directions.GetCount(); ++k) {
        QVUnitVector d;
        if (m_directions.Lookup(k, d) && QVVector(d) == QVVector(direction))
            return k;
    }
    return 100;
}

// The second half's passes.
void McBlindPocketRecognizer::RunSecondHalf(AQVList<int>& faces, AQVList<QVMcPocketFeature*>& features) {
    RecognizeBareFaces(faces, features);
}
// Pockets may be removed from the list and deleted here, and likewise in the next method, so
// pointers or positions taken from the list earlier must not be used afterwards.
void McBlindPocketRecognizer::ReworkPocketsOnOptionAxis(AQVList<QVMcPocketFeature*>& features) {
    DropCoaxialStepPockets(features);
}
void McBlindPocketRecognizer::DropUnsupportedKindSevenPockets(AQVList<QVMcPocketFeature*>& features) {
    DropPocketsWithLongBlendEdges(features);
}
