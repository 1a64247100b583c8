/*
 * Takes a body tag through blend marking, the registered recognizers, the chainer and the
 * profiler, and leaves the result as clusters in the caller's list. The stages share one feature
 * list held by a RunScope, whose destructor frees what no cluster took and resets the global
 * switches on every way out. Run serves both the body and the face entry; the two further drivers
 * string together fewer of the same steps. Registrations, the user count and the mark-removal
 * switch are process-wide, so recognizers must be registered before a run that should use them.
 * Exceptions inside a run's try block become a status code.
 */
#include "pockets/pipeline/McPocketPipeline.h"

#include <unordered_set>
#include <vector>

#include "Chamfil/Recognise/CflRecognition.h"
#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVModelOpsSupport.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "holes/HoleStepAttributes.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketCflLookup.h"
#include "pockets/model/McPocketEvents.h"
#include "pockets/model/McPocketRunCache.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketSecondGeneration.h"
#include "pockets/pipeline/McPocketPassageWalls.h"

int g_removeCflFaceMarks = 1;

// 1 when the tag names a live body: an entity whose first face lies on it.
int McPocketNamesBody(int tag) {
    if (tag == 0 || !modelops::IsEntity(tag))
        return 0;
    const QVBody body(tag);
    const QVFace first = body.GetFirstFace();
    // A body without faces is answered with 0 as well, so the runs refuse it as insufficient data.
    if (first.IsNull())
        return 0;
    // The face's owner is compared with the tag itself, so a tag that merely leads to a face of
    // some other body does not pass.
    return first.MILFace::GetBody().GetTag() == tag ? 1 : 0;
}

namespace {

// What the modules above have registered. An empty std::function tests false, and that is how a
// run knows to pass a stage over.
struct Registry {
    McPocketRecognizerFactory through;
    McPocketRecognizerFactory blind;
    McPocketRecognizerFactory cornerThrough;
    McPocketVirtualBlindRun virtualBlind;
    McPocketProfilerRun profiler;
};

// The registry is built on the first call, so a module may register from its own static
// initializer whatever the order in which the translation units start.
Registry& Stages() {
    static Registry registry;
    return registry;
}

// The number of set-ups not yet matched by a tear-down.
int g_moduleUsers = 0;

void Notify(McPocketEvent event) {
    aqv_notify_application(McPocketEventCode(event), nullptr);
}

int NamesBody(int tag) {
    return McPocketNamesBody(tag);
}

// Copies the body's face tags into the list type the stages take, in the order the body gives
// them.
AQVList<int> BodyFaces(const QVBody& body) {
    QVTagList tags;
    body.GetAllFaces(tags);
    AQVList<int> faces;
    for (int i = 0; i < tags.num_entry(); ++i)
        faces.Add(tags[i]);
    return faces;
}

// What a run builds and must release whatever happens: the chamfer/fillet features no mark holds,
// the pocket features no cluster of the caller's list holds, the cache attributes and switch 3.
class RunScope {
public:
    // Keeps a reference to the caller's list, not a copy: the destructor must see the clusters as
    // they stand when the run ends.
    RunScope(int body, AQVList<QVMcPocketCluster*>& clusters) : m_body(body), m_clusters(clusters) {}
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;
    // Exceptions from Release are swallowed because one leaving a destructor during unwinding
    // would end the program. The two switches are set after the try block, so they go back to 1
    // even when the release fails half way.
    ~RunScope() {
        try {
            Release();
        } catch (...) {
        }
        SetQVGlobalMode(3, 1);
        g_removeCflFaceMarks = 1;
    }

    void AttachCaches() {
        AttachUtilAttributes(m_body);
        m_cachesAttached = true;
    }
    void DetachCaches() {
        if (!m_cachesAttached)
            return;
        // Cleared before the removal, so a removal that throws is not tried a second time by the
        // destructor.
        m_cachesAttached = false;
        RemoveUtilAttributes(m_body);
    }

    // Drops from the run's list the pockets the caller's clusters hold.
    void KeepUnclustered() {
        std::unordered_set<QVMcPocketFeature*> clustered;
        for (int c = 0; c < m_clusters.GetCount(); ++c)
            if (m_clusters[c])
                for (int i = 0; i < m_clusters[c]->GetPockets().GetCount(); ++i)
                    clustered.insert(m_clusters[c]->GetPockets()[i]);
        AQVList<QVMcPocketFeature*> kept;
        for (int i = 0; i < features.GetCount(); ++i)
            if (features[i] && !clustered.count(features[i]))
                kept.AddUnique(features[i]);
        features = kept;
    }

    AQVList<CflFeature*> cflList;
    bool cflMarked = false;
    AQVList<QVMcPocketFeature*> features;

private:
    void Release() {
        // Once marked, every feature of the list is held by a mark (the marking deletes the others)
        // and may since have gone with its mark; before that the list is their only owner.
        if (!cflMarked)
            cflList.DeleteAll();
        cflList.RemoveAll();
        // Ownership is worked out from the clusters as they are now, so a run that broke off
        // during chaining still spares the pockets that had already reached a cluster.
        std::unordered_set<QVMcPocketFeature*> clustered;
        for (int c = 0; c < m_clusters.GetCount(); ++c) {
            QVMcPocketCluster* cluster = m_clusters[c];
            if (!cluster)
                continue;
            AQVList<QVMcPocketFeature*>& pockets = cluster->GetPockets();
            for (int i = 0; i < pockets.GetCount(); ++i)
                clustered.insert(pockets[i]);
        }
        // The list may name a feature twice, and the set lets the first entry alone delete it.
        // With features A, B, B and a cluster holding A, B is deleted once and A is left to the
        // caller.
        std::unordered_set<QVMcPocketFeature*> deleted;
        for (int i = 0; i < features.GetCount(); ++i) {
            QVMcPocketFeature* feature = features[i];
            if (feature && !clustered.count(feature) && deleted.insert(feature).second)
                delete feature;
        }
        features.RemoveAll();
        // Does nothing when the run has already detached them itself.
        DetachCaches();
    }

    int m_body;
    AQVList<QVMcPocketCluster*>& m_clusters;
    bool m_cachesAttached = false;
};

// The chamfer and fillet stage over the given region (the whole body when region is null): fills
// the run's list, marks the faces, flips the senses when asked. Answers the recognition status.
QVOutcome MarkBlends(const QVBody& body, const AQVList<int>* given, const McPocketRecognitionSettings& settings,
                     AQVList<CflFeature*>& cflList, bool& marked) {
    QVOutcome status;
    AQVList<int> region;
    if (given) {
        // Blends are looked for on a wider region than the given faces, because a chamfer or
        // fillet beside a given face need not be among them.
        ExtendFacesByBoxOverlap(BodyFaces(body), *given, region);
        status = aqv_cfl_recognize_chamfers_fillets(region, cflList, nullptr, nullptr, nullptr);
    } else {
        status = aqv_cfl_recognize_body_chamfers_fillets(body.GetTag(), cflList, nullptr, nullptr);
        region = BodyFaces(body);
    }
    if (!status.IsOk()) {
        // What a failed stage left may be half made: the run goes on without it.
        cflList.DeleteAll();
        cflList.RemoveAll();
    }
    // Called after a failed stage too, then with an empty list.
    MarkMcPocketCflFaces(region, cflList);
    // Set once the marking has returned: from here the marks own the features, and Release drops
    // the pointers without deleting them.
    marked = true;
    if (settings.GetBodyOrientation() == 0 && settings.GetUseAttachedBlendFeatures() == 0)
        NegateCflFeatureSizes(cflList);
    return status;
}

std::unique_ptr<McPocketRecognizer> Build(const McPocketRecognizerFactory& factory,
                                          const McPocketRecognitionSettings& settings, AQVList<CflFeature*>* cfl) {
    if (!factory)
        return nullptr;
    return factory(settings, cfl);
}

// Builds, runs once and destroys the recognizer of a stage (nothing when none is registered).
void RunStage(const McPocketRecognizerFactory& factory, const McPocketRecognitionSettings& settings,
              AQVList<CflFeature*>* cfl, int body, AQVList<int>* faces, AQVList<QVMcPocketFeature*>& features) {
    // The recognizer lives for this one call and is destroyed on return or exception. The features
    // it appended stay in the run's list, which owns them until they are chained.
    std::unique_ptr<McPocketRecognizer> recognizer = Build(factory, settings, cfl);
    if (!recognizer)
        return;
    if (faces) {
        AQVList<int> given(*faces); // the caller's faces are read, never changed
        recognizer->RecognizeFaces(body, &given, &features);
    }
    else
        recognizer->RecognizeBody(body, &features);
}

// The two forms: faces null for the body run.
// The library's state flag reads 1 while a pocket run is under way; the run gives back the value it
// found, also when it ends by an exception.
class StateFlagScope {
public:
    // Swaps 1 in and keeps the value found, which the destructor swaps back: a flag found at 0
    // reads 1 during the run and 0 after it.
    StateFlagScope() {
        int on = 1;
        m_previous = ExchangeQVStateFlag(&on);
    }
    ~StateFlagScope() { ExchangeQVStateFlag(&m_previous); }
    StateFlagScope(const StateFlagScope&) = delete;
    StateFlagScope& operator=(const StateFlagScope&) = delete;

private:
    int m_previous = 0;
};

QVOutcome Run(int bodyTag, AQVList<int>* faces, AQVList<QVMcPocketCluster*>& clusters,
              const McPocketRecognitionSettings* given) {
    // Declared first and therefore destroyed last: the flag stays on while RunScope cleans up, and
    // the early return below restores it too.
    const StateFlagScope stateFlag;
    QVOutcome status;
    const McPocketRecognitionSettings settings = given ? McPocketRecognitionSettings(*given)
                                                       : McPocketRecognitionSettings();
    if (!NamesBody(bodyTag)) {
        // No RunScope exists yet on this way out, so the switch is put back by hand. The caller's
        // list is left as it was.
        g_removeCflFaceMarks = 1;
        return QVOutcome(McPocketErrorCode(MCPOCKET_RECOGNITION_FAILED_insufficient_data));
    }
    const QVBody body(bodyTag);
    try {
        // Emptied before the scope is built, so that clusters from an earlier run do not count as
        // owners of this run's features.
        clusters.RemoveAll();
        RunScope run(bodyTag, clusters);
        // A failure code from this stage is kept and returned at the end, unless an exception
        // below replaces it.
        if (settings.GetRecognizeBlends() != 0)
            status = MarkBlends(body, faces, settings, run.cflList, run.cflMarked);
        run.AttachCaches();
        // Must come before any recognizer is built: the McPocketRecognizer constructor derives its
        // context's convexity codes from this switch when the orientation is not 1.
        SetQVGlobalMode(3, settings.GetBodyOrientation());
        const Registry& stages = Stages();
        if (!faces && settings.GetRecognizeVirtualBlindPockets() != 0) {
            Notify(QVMCPOCKET_START_VIRTUAL_BLIND_POCKET_RECOGNIZER);
            if (stages.virtualBlind)
                stages.virtualBlind(settings, run.cflList, run.features);
            Notify(QVMCPOCKET_END_VIRTUAL_BLIND_POCKET_RECOGNIZER);
        }
        {
            // The recognizers look at the same unchanged part one after the other: what one of
            // them asked about its faces and edges is answered for the next from the first answer.
            const McPocketRunCache::Share shared(bodyTag);
            if (settings.GetRecognizeThroughPockets() != 0) {
                Notify(QVMCPOCKET_START_THROUGH_POCKET_RECOGNIZER);
                RunStage(stages.through, settings, nullptr, bodyTag, faces, run.features);
                Notify(QVMCPOCKET_END_THROUGH_POCKET_RECOGNIZER);
            }
            if (settings.GetRecognizeBlindPockets() != 0) {
                Notify(QVMCPOCKET_START_BLIND_POCKET_RECOGNIZER);
                RunStage(stages.blind, settings, faces ? nullptr : &run.cflList, bodyTag, faces, run.features);
                Notify(QVMCPOCKET_END_BLIND_POCKET_RECOGNIZER);
            }
            if (settings.GetRecognizeCornerThroughPockets() != 0)
                RunStage(stages.cornerThrough, settings, nullptr, bodyTag, faces, run.features);
            // Needs the through and the open pockets together, so it follows all the recognizers.
            // It also deletes the pockets it joins, so it must come before the chainer, which
            // could otherwise put a deleted pocket into a cluster.
            JoinPassageWallsToThroughPockets(run.features);
        }
        McPocketChainer chainer;
        if (!faces && settings.GetMachiningVolumeMode() != 0)
            chainer.SetKeepUnmatched(1);
        chainer.Chain(run.features, clusters);
        // The clusters own their pockets from here on: the profiler may take pockets out of a
        // cluster and delete them, so the run keeps only those no cluster took.
        run.KeepUnclustered();
        // A face run drops the caches before profiling; a body run keeps them through the profiler
        // until the scope ends.
        if (faces)
            run.DetachCaches();
        Notify(QVMCPOCKET_START_PROFILER);
        if (stages.profiler)
            stages.profiler(settings, bodyTag, clusters);
        Notify(QVMCPOCKET_END_PROFILER);
        // Waits until the profiler is done, since removing the marks deletes the blend features
        // they hold. The pointers left in the run's blend list are then stale, and Release only
        // forgets them.
        if (g_removeCflFaceMarks != 0 && settings.GetRecognizeBlends() != 0)
            RemoveMcPocketCflFaceMarks(body);
    } catch (...) {
        // The scope has already been unwound here, so unclustered features are gone and the
        // switches reset. Clusters made before the exception stay in the caller's list and are
        // still the caller's to delete.
        status = QVOutcome(McPocketErrorCode(MCPOCKET_ERROR_exception));
    }
    return status;
}

} // namespace

// A registration holds for all later runs until it is replaced or ResetMcPocketPipelineState
// clears it.
void RegisterMcPocketRecognizer(McPocketRecognizerSlot slot, McPocketRecognizerFactory factory) {
    switch (slot) {
    case McPocketRecognizerSlot::Through:
        Stages().through = std::move(factory);
        break;
    case McPocketRecognizerSlot::Blind:
        Stages().blind = std::move(factory);
        break;
    case McPocketRecognizerSlot::CornerThrough:
        Stages().cornerThrough = std::move(factory);
        break;
    }
}

void RegisterMcPocketVirtualBlindRecognizer(McPocketVirtualBlindRun run) {
    Stages().virtualBlind = std::move(run);
}

void RegisterMcPocketProfiler(McPocketProfilerRun run) {
    Stages().profiler = std::move(run);
}

QVOutcome aqv_mcpocket_initialize() {
    try {
        DefineMcPocketCflFaceAttribute();
        DefineMcPocketEdgeAttribute();
        DefineMcPocketSupportFaceAttrib();
        DefineMcPocketFeatureFaceAttrib();
        // Counted after all four definitions succeeded, so a set-up that returned the exception
        // code adds no user.
        ++g_moduleUsers;
    } catch (...) {
        return QVOutcome(McPocketErrorCode(MCPOCKET_ERROR_exception));
    }
    return QVOutcome();
}

QVOutcome aqv_mcpocket_terminate(int bodyTag) {
    try {
        const QVBody body(bodyTag);
        if (!body.IsNull() && NamesBody(bodyTag))
            RemoveMcPocketCflFaceMarks(body);
        // The guard keeps a surplus tear-down from driving the count below zero. With two users,
        // the first call goes from 2 to 1 and returns below; the second reaches 0 and deletes the
        // definitions.
        if (g_moduleUsers > 0)
            --g_moduleUsers;
        if (g_moduleUsers > 0)
            return QVOutcome();
        DeleteMcPocketCflFaceAttributeDef();
        DeleteMcPocketEdgeAttributeDef();
        DeleteMcPocketFeatureFaceAttribDef();
        DeleteMcPocketSupportFaceAttribDef();
        DeleteMcPocketVisibleFaceAttribDef();
        DeleteMcPocketVisibleEdgeAttribDef();
        McPocketModuleTearDown();
    } catch (...) {
        return QVOutcome(McPocketErrorCode(MCPOCKET_ERROR_exception));
    }
    return QVOutcome();
}

QVOutcome aqv_mcpocket_recognize_body(int body, AQVList<QVMcPocketCluster*>& clusters,
                                      const McPocketRecognitionSettings* settings) {
    return Run(body, nullptr, clusters, settings);
}

QVOutcome aqv_mcpocket_recognize_faces(int body, AQVList<int>& faces, AQVList<QVMcPocketCluster*>& clusters,
                                       const McPocketRecognitionSettings* settings) {
    // The address is never null, so an empty list still means a face run over no faces, not a run
    // over the whole body.
    return Run(body, &faces, clusters, settings);
}

QVOutcome aqv_mcpocket_delete_clusters(AQVList<QVMcPocketCluster*>& clusters) {
    try {
        for (int i = 0; i < clusters.GetCount(); ++i) {
            QVMcPocketCluster* cluster = clusters[i];
            if (!cluster)
                continue;
            // The loop walks a copy, so it does not depend on the cluster's own list while the
            // pockets are being deleted. A pocket must belong to one cluster only, or it would be
            // deleted twice.
            AQVList<QVMcPocketFeature*> pockets(cluster->GetPockets());
            for (int k = 0; k < pockets.GetCount(); ++k)
                delete pockets[k];
            // Emptied first, so the cluster's destructor finds no pointers to deleted pockets.
            cluster->GetPockets().RemoveAll();
            delete cluster;
            // If a later deletion throws, the list is not emptied; the null entry makes a repeated
            // call skip this cluster.
            clusters[i] = nullptr;
        }
    } catch (...) {
        return QVOutcome(McPocketErrorCode(MCPOCKET_ERROR_exception));
    }
    clusters.RemoveAll();
    return QVOutcome();
}

// The output must be a different list from both inputs, because it is cleared before they are
// read.
void ExtendFacesByBoxOverlap(const AQVList<int>& bodyFaces, const AQVList<int>& given, AQVList<int>& out) {
    out.RemoveAll();
    out.AddAllUnique(given);
    std::vector<QVBox> boxes;
    // Boxes are taken from the given faces alone, so the region grows by one step and does not
    // spread. If B overlaps given face A, and C overlaps only B, the result is A, B.
    for (int i = 0; i < out.GetCount(); ++i)
        boxes.push_back(QVFace(out[i]).GetBox());
    for (int i = 0; i < bodyFaces.GetCount(); ++i) {
        const int face = bodyFaces[i];
        if (out.Find(face))
            continue;
        const QVBox box = QVFace(face).GetBox();
        if (box.empty())
            continue;
        for (const QVBox& other : boxes) {
            // The overlap test intersects a copy, leaving the face's box whole for the next
            // comparison. Ranges 0 to 2 and 1 to 5 along an axis leave 1 to 2; the boxes overlap
            // when something is left on every axis.
            QVBox common = box;
            common &= other;
            if (!common.empty()) {
                out.Add(face);
                break;
            }
        }
    }
}

// Deletes the definitions whatever the user count says, so anyone still using the module has to
// call aqv_mcpocket_initialize again.
void ResetMcPocketPipelineState() {
    Stages() = Registry();
    g_removeCflFaceMarks = 1;
    g_moduleUsers = 0;
    DeleteMcPocketCflFaceAttributeDef();
    DeleteMcPocketEdgeAttributeDef();
    DeleteMcPocketFeatureFaceAttribDef();
    DeleteMcPocketSupportFaceAttribDef();
    DeleteMcPocketVisibleFaceAttribDef();
    DeleteMcPocketVisibleEdgeAttribDef();
    McPocketModuleTearDown();
    RegisterMcPocketSecondGeneration({});
    SetQVGlobalMode(3, 1);
}

// --- Further drivers: the blind run alone and the body run without profiler ---------------------

QVOutcome aqv_mcpocket_recognize_blind_pockets(int* bodyTag, AQVList<QVMcPocketCluster*>& clusters,
                                               const McPocketRecognitionSettings* given) {
    QVOutcome status;
    // The run's scope puts switch 3 and the removal switch to 1 when it ends; this run leaves both
    // as it found them.
    int mode = 1;
    GetQVGlobalMode(3, &mode);
    const int removal = g_removeCflFaceMarks;
    try {
        clusters.RemoveAll();
        // This return and the next come before a RunScope exists, so neither switch has been
        // changed and nothing needs restoring. The caller's list is already empty.
        if (given && (given->GetRecognizeBlends() != 0 || given->GetRecognizeThroughPockets() != 0))
            return status;
        if (!bodyTag || !NamesBody(*bodyTag))
            return QVOutcome(McPocketErrorCode(MCPOCKET_RECOGNITION_FAILED_insufficient_data));
        McPocketRecognitionSettings settings = given ? McPocketRecognitionSettings(*given)
                                                     : McPocketRecognitionSettings();
        // Matters for null settings, whose defaults may have these on; settings passed in by the
        // caller have both at 0 by now.
        settings.SetRecognizeBlends(0);
        settings.SetRecognizeThroughPockets(0);
        RunScope run(*bodyTag, clusters);
        run.AttachCaches();
        if (settings.GetRecognizeBlindPockets() != 0)
            RunStage(Stages().blind, settings, nullptr, *bodyTag, nullptr, run.features);
        McPocketChainer chainer;
        // KeepUnclustered is not needed here: no profiler follows that could delete a clustered
        // pocket before the scope compares the lists.
        chainer.Chain(run.features, clusters);
    } catch (...) {
        status = QVOutcome(McPocketErrorCode(MCPOCKET_ERROR_exception));
    }
    // The scope was closed with the try block and has set both switches to 1, so the saved values
    // must be written after it.
    SetQVGlobalMode(3, mode);
    g_removeCflFaceMarks = removal;
    return status;
}

QVOutcome aqv_mcpocket_chain_body(int bodyTag, AQVList<QVMcPocketCluster*>& clusters,
                                  const McPocketRecognitionSettings* given) {
    QVOutcome status;
    const McPocketRecognitionSettings settings = given ? McPocketRecognitionSettings(*given)
                                                       : McPocketRecognitionSettings();
    if (!NamesBody(bodyTag)) {
        g_removeCflFaceMarks = 1;
        return QVOutcome(McPocketErrorCode(MCPOCKET_RECOGNITION_FAILED_insufficient_data));
    }
    const QVBody body(bodyTag);
    try {
        clusters.RemoveAll();
        RunScope run(bodyTag, clusters);
        if (settings.GetRecognizeBlends() != 0)
            status = MarkBlends(body, nullptr, settings, run.cflList, run.cflMarked);
        run.AttachCaches();
        SetQVGlobalMode(3, settings.GetBodyOrientation());
        const Registry& stages = Stages();
        if (settings.GetRecognizeThroughPockets() != 0)
            RunStage(stages.through, settings, nullptr, bodyTag, nullptr, run.features);
        if (settings.GetRecognizeBlindPockets() != 0)
            RunStage(stages.blind, settings, nullptr, bodyTag, nullptr, run.features);
        // The blend features go with their marks here, before chaining; the scope's list of them
        // is not read again, only emptied.
        if (g_removeCflFaceMarks != 0 && settings.GetRecognizeBlends() != 0)
            RemoveMcPocketCflFaceMarks(body);
        McPocketChainer chainer;
        chainer.Chain(run.features, clusters);
        // Detaching inside the try block lets a failed removal show in the status; the scope's
        // destructor would swallow it.
        run.DetachCaches();
    } catch (...) {
        status = QVOutcome(McPocketErrorCode(MCPOCKET_ERROR_exception));
    }
    return status;
}
