/*
 * Runs feature recognition on a body and keeps its results: the features go to a container, the
 * outcomes to a message list. Initialize must come first, because it supplies the container and
 * the body tag; Recognize may then be called repeatedly, and Release undoes the attachment. Each
 * run works on a fresh copy of the body and replaces the messages of the run before. While the
 * steps work, their events reach a static relay, which turns them into progress records for the
 * application and files failure events with the current manager. The progress counters are shared
 * by the whole process, not held per manager.
 */
#include "featuremodel/CMfgFeatureManager.h"

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string>

#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/MDLRunDeadline.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFeatureContainer.h"
#include "featuremodel/CMfgRecognitionRun.h"
#include "featuremodel/CMfgWallChainFeature.h"
#include "featuremodel/PocketIdMarks.h"
#include "featuremodel/QVOutcome.h"
#include "featuremodel/SteppedGrooveGrouping.h"
#include "ffeature/control/AqvNotification.h"
#include "geometry/QVTolerance.h"
#include "modelutil/GeometryRecordCaches.h"

namespace {

// Progress counters of the relay.
int g_total = 0;
// The relay is entered anew for each event, so the counts have to live outside it. A stage start
// sets both again.
int g_done = 0;

CMfgFeatureContainer* MakeContainer() { return new CMfgFeatureContainer; }

int CorvaneCode(int index) { return make_category_error_code(CORVANE_ERROR_CATEGORY, index); }

}  // namespace

// Initialize obtains its container through this pointer, and treats a null pointer, a null result
// or an exception as failure.
CMfgFeatureContainer* (*CCorvaneManager::ms_MakeContainer)() = MakeContainer;

// The library name and the attribute-definition prefix are one store: the name a run works under
// is the prefix its attribute definitions get, and a nested run that pushes its own name gives the
// outer run's name back when it ends.
void aqv_set_library_name(const char* name) { SetAttribNamePrefix(name); }

const char* aqv_get_library_name() { return GetAttribNamePrefix(); }

CCorvaneManager::~CCorvaneManager() { m_Messages.RemoveAll(); }

int CCorvaneManager::Initialize(int* body) {
    CMfgFeatureContainer* made = nullptr;
    try {
        made = ms_MakeContainer ? ms_MakeContainer() : nullptr;
    } catch (...) {
        made = nullptr;
    }
    if (!made) return 0;
    // The old container is deleted only once the new one exists, so a failed Initialize leaves the
    // manager with its former container and body.
    delete m_pContainer;
    m_pContainer = made;
    m_nBody = body ? *body : 0;
    // The relay is static and is registered with a null second argument; it finds its manager
    // through the current-manager setting made next.
    aqv_register_notifications(&CCorvaneManager::NotificationRelay, nullptr);
    aqv_set_current_manager(this);
    // The library's state flag tells that a manager is attached to a part.
    int attached = 1;
    ExchangeQVStateFlag(&attached);
    return 1;
}

void CCorvaneManager::AddStatus(int code) { AddMessage(new QVOutcome(code, nullptr)); }

void CCorvaneManager::DeleteWorkingCopy() {
    if (m_nWorkingCopy == 0) return;
    QVBody copy(m_nWorkingCopy);
    (void)copy.DeleteBody();
    // Clearing the tag makes a second call harmless: the same body is not deleted twice.
    m_nWorkingCopy = 0;
}

// Works in a fixed order: drop old messages and caches, copy the body, run the process, hand its
// features to the container, then regroup and build wall chains. Failures return 0 with a status:
// index 7 when the copy fails, 8 when the run fails, 10 for an exception. A null process returns 0
// without a status.
int CCorvaneManager::Recognize(CMfgRecognitionRun* process) {
    try {
        if (!aqv_get_library_name()) aqv_set_library_name("Corvane");
        ClearMessages();
        // No cached geometry record or pocket mark of an earlier run may answer for this body.
        aqv_clear_record_cache();
        aqv_clear_array_cache();
        aqv_clear_global_id_map();

        // The run ends by its deadline: past it, the steps that only refine what it found are skipped.
        const MDLRunDeadline deadline(QVBody(m_nBody).GetNumFaces());
        // The process gets this copy to work on, and the original body only as a reference.
        const int copy = QVBody(m_nBody).Copy().GetTag();
        // The copy of the previous run is of no use any more.
        DeleteWorkingCopy();
        m_nWorkingCopy = copy;
        if (copy == 0) {
            AddStatus(CorvaneCode(7));
            return 0;
        }
        if (!process) return 0;

        CMfgRecognitionOptions options;
        process->GetOptions(options);
        // Both option objects are local, so the flag takes effect only after mill is put back into
        // options and options into the process.
        if (options.GetFastRecognition() == 1) {
            GeneralRecognitionOptions mill;
            options.GetMillOptions(mill);
            mill.SetFastRecognitionActive(1);
            options.SetMillOptions(mill);
            process->SetOptions(options);
        }

        CMfgPtrList features;
        // Run receives the address of this local, so the manager's own body tag cannot be changed
        // through it. The working copy is passed by its member instead, so a tag that Run replaces
        // is the one deleted later.
        int referenceBody = m_nBody;
        if (process->Run(&m_nWorkingCopy, features, &referenceBody) == 0) {
            // Features a failing run handed back are still ours to free.
            while (!features.IsEmpty()) delete static_cast<CMfgFeature*>(features.RemoveHead());
            // Features of earlier runs stay in the container; only the list of the latest run is
            // emptied, since this run has no results.
            if (m_pContainer) m_pContainer->ClearCurrent();
            AddStatus(CorvaneCode(8));
            return 0;
        }
        AddAllFeatures(features);

        if (aqv_check_user_abort() == 0 && process->GetRegroupAfterRun()) RegroupFeatures();

        // The options are read again, so the choice below follows what the process holds after the
        // run and not the values fetched before it.
        process->GetOptions(options);
        if (options.GetUseWallChainInformation() && m_pContainer && !MDLSkipPastDeadline("wall chains")) {
            CMfgPtrList all;
            // Takes in the features of earlier runs that are still in the container, not just
            // those of this run.
            m_pContainer->GetAllFeatures(all);
            BuildWallChains(all);
        }
        // Success also leaves a message, with code 0, so a filled message list does not mean
        // failure.
        AddStatus(0);
        return 1;
    } catch (...) {
        AddStatus(CorvaneCode(10));
        return 0;
    }
}

int CCorvaneManager::RegroupFeatures() {
    if (!aqv_get_library_name()) aqv_set_library_name("Corvane");
    return 1;
}

int CCorvaneManager::GroupSteppedGrooves(const AQVList<int>& edges, CMfgPtrList& groups) {
    return m_pContainer ? GroupGroovesAtEdges(*m_pContainer, edges, groups) : 0;
}

// Exceptions in the first part are swallowed so that the definitions, the state flag and the
// current manager are still reset.
void CCorvaneManager::Release() {
    try {
        DeleteWorkingCopy();
        delete m_pContainer;
        m_pContainer = nullptr;
        m_nBody = 0;
        ClearMessages();
    } catch (...) {
    }
    // The simplified-geometry cache makes its attribute definitions again at its next use.
    ReleaseSimGeomDefinitions();
    int released = 0;
    ExchangeQVStateFlag(&released);
    // Another manager may have become the current one since, and it must stay registered.
    if (aqv_get_current_manager() == this) aqv_set_current_manager(nullptr);
}

void CCorvaneManager::ResetTolerances(int) { ComputeQVTolerances(1.0); }

// The manager keeps the message; the pointer dies when the messages are cleared, which the next
// Recognize does at its start.
QVOutcome* CCorvaneManager::GetFirstMessage() const {
    CMfgPtrList::POSITION pos = m_Messages.GetHeadPosition();
    return pos ? static_cast<QVOutcome*>(m_Messages.GetAt(pos)) : nullptr;
}

QVOutcome* CCorvaneManager::GetMessageAt(int index) const {
    if (index < 0) return nullptr;
    CMfgPtrList::POSITION pos = m_Messages.FindIndex(index);
    return pos ? static_cast<QVOutcome*>(m_Messages.GetAt(pos)) : nullptr;
}

void CCorvaneManager::ClearMessages() {
    while (!m_Messages.IsEmpty()) delete static_cast<QVOutcome*>(m_Messages.RemoveHead());
}

// Clearing first makes the current features exactly those added here. The caller's list is
// emptied, as ownership passes to the container.
void CCorvaneManager::AddAllFeatures(CMfgPtrList& features) {
    if (m_pContainer) m_pContainer->ClearCurrent();
    while (!features.IsEmpty()) {
        CMfgFeature* f = static_cast<CMfgFeature*>(features.RemoveHead());
        if (m_pContainer) m_pContainer->AddFeature(f);
    }
}

void CCorvaneManager::BuildWallChains(CMfgPtrList& features) {
    CMfgWallChainFeature builder;
    builder.BuildWallChains(features);
}

// Reads one pointer argument for every code, so the sender must always pass one, null if it has no
// data. The answer is the application's where the event is forwarded, and 1 where it is handled
// here.
int CCorvaneManager::NotificationRelay(int code, ...) {
    va_list args;
    va_start(args, code);
    void* data = va_arg(args, void*);
    va_end(args);

    int answer = 1;
    CMfgProgressRecord record(0, nullptr);
    auto invoke = [&]() { answer = aqv_invoke_progress_callback(&record); };
    auto percent = [&](double p) {
        // Rounds to the nearest whole number: 33.4 gives 33 and 99.6 gives 100, which the next
        // line lowers to just under 100.
        double value = std::floor(p + 0.5);
        if (value > 100.0 - QV_RESABS) value = 100.0;
        CMfgCallBackInfo* info = new CMfgCallBackInfo;
        info->SetProgress(value);
        record.SetInfo(info);
        invoke();
    };
    auto count = [&]() {
        // Raising the total whenever the count catches up keeps the ratio from passing 1. With 4
        // items announced, the first three give 0.25, 0.5 and 0.75, and the fourth raises the
        // total to 5 and gives 0.8.
        g_done = g_done + 1;
        if (g_done >= g_total) g_total = g_total + 1;
    };
    auto start = [&]() {
        // For the events that start a stage, data points to an int with the number of items to
        // come.
        g_total = data ? *static_cast<int*>(data) : 0;
        g_done = 0;
    };
    // No item may have been announced yet, so a zero total counts as no progress.
    auto ratio = [&]() { return g_total != 0 ? static_cast<double>(g_done) / static_cast<double>(g_total) : 0.0; };
    auto is = [&](const QVCodeCategory& category, const char* name) { return IsCodeOf(code, category, name); };

    try {
        if (is(WHL_EVENT_CATEGORY, "QVHOLE_POST_FEATURE_RECOG")) {
            record.SetCode(3);
            invoke();
        } else if (is(WHL_EVENT_CATEGORY, "QVHOLE_CHAINS_TO_PROCESS")) {
            start();
        } else if (is(WHL_EVENT_CATEGORY, "QVHOLE_POST_SUPPRESS")) {
            if (g_done >= g_total) g_total = g_total + 1;
            record.SetCode(13);
            // Here data carries the position itself and the done counter is not advanced. Value 3
            // of 12 gives 2.5, reported as 3.
            const double value = data ? static_cast<double>(*static_cast<int*>(data)) : 0.0;
            percent(g_total != 0 ? value / g_total * 10.0 : 0.0);
        } else if (is(WHL_EVENT_CATEGORY, "QVHOLE_LAYER_CREATED")) {
            start();
        } else if (is(WHL_EVENT_CATEGORY, "QVHOLE_CHAIN_FEATURE_PROCESSED")) {
            count();
            record.SetCode(13);
            // Each stage fills its own band of the scale, here 10 to 20: 2 of 4 done gives 15.
            percent(10.0 + ratio() * 10.0);
        } else if (is(WHL_EVENT_CATEGORY, "QVHOLE_FEATURES_TO_PROCESS")) {
            start();
        } else if (is(WHL_EVENT_CATEGORY, "QVHOLE_POST_SUPPRESS_LAYER")) {
            count();
            record.SetCode(9);
            percent(25.0 + ratio() * 75.0);
        } else if (is(UDF_EVENT_CATEGORY, "UDF_POST_ONE_RECOGNITION")) {
            record.SetCode(45);
            invoke();
        } else if (is(AQV_EVENT_CATEGORY, "PRE_FEATURE_EXTRACT")) {
            record.SetCode(12);
            invoke();
        } else if (is(AQV_EVENT_CATEGORY, "AFF_POTENTIAL_FEAT_COUNT")) {
            start();
        } else if (is(COMMON_EVENT_CATEGORY, "POST_ONE_FEATURE_EXTRACT")) {
            count();
            record.SetCode(14);
            percent(ratio() * 100.0);
        } else if (is(MCPOCKET_EVENT_CATEGORY, "QVMCPOCKET_THROUGH_CLUES_TO_PROCESS")) {
            // The pocket stages share one scale: through pockets 0 to 10, blind phase one 10 to
            // 30, phase two 30 to 50 and the profiler from 50 up. Each stage restarts the
            // counters, so its ratio covers only its own band.
            start();
        } else if (is(MCPOCKET_EVENT_CATEGORY, "QVMCPOCKET_THROUGH_CLUE_PROCESSED")) {
            count();
            record.SetCode(12);
            percent(ratio() * 10.0);
        } else if (is(MCPOCKET_EVENT_CATEGORY, "QVMCPOCKET_END_THROUGH_POCKET_RECOGNIZER")) {
            record.SetCode(12);
            // Counting alone stops short of the band's end, as 4 of 4 items report 8, so the end
            // event sets 10 outright.
            percent(10.0);
        } else if (is(MCPOCKET_EVENT_CATEGORY, "QVMCPOCKET_BLIND_PHASEONE_FACES_TO_PROCESS")) {
            start();
        } else if (is(MCPOCKET_EVENT_CATEGORY, "QVMCPOCKET_BLIND_PHASEONE_FACE_PROCESSED")) {
            count();
            record.SetCode(12);
            percent(10.0 + ratio() * 20.0);
        } else if (is(MCPOCKET_EVENT_CATEGORY, "QVMCPOCKET_BLIND_PHASETWO_FACES_TO_PROCESS")) {
            start();
        } else if (is(MCPOCKET_EVENT_CATEGORY, "QVMCPOCKET_BLIND_PHASETWO_FACE_PROCESSED")) {
            count();
            record.SetCode(12);
            percent(30.0 + ratio() * 20.0);
        } else if (is(MCPOCKET_EVENT_CATEGORY, "QVMCPOCKET_END_BLIND_POCKET_RECOGNIZER")) {
            record.SetCode(14);
            percent(50.0);
        } else if (is(MCPOCKET_EVENT_CATEGORY, "QVMCPOCKET_PROFILER_CLUSTERS_TO_PROCESS")) {
            start();
        } else if (is(MCPOCKET_EVENT_CATEGORY, "QVMCPOCKET_PROFILER_CLUSTER_PROCESSED")) {
            count();
            record.SetCode(12);
            percent(50.0 + ratio() * 50.0);
        } else if (is(COMMON_EVENT_CATEGORY, "POST_RECOGNITION")) {
            // The core-pocket face map follows the recognized body; nothing goes to the application.
        } else if (is(MCPOCKET_EVENT_CATEGORY, "QVMCPOCKET_POST_FEATURE_RECOG")) {
            record.SetCode(14);
            invoke();
        } else if (is(COMMON_EVENT_CATEGORY, "PRE_GENAQV_GET_PARTDOC")) {
            record.SetCode(22);
            invoke();
        } else if (is(PATTERN_EVENT_CATEGORY, "PATTERN_CALLBACK")) {
            record.SetCode(48);
            invoke();
        } else if (is(QV_BASE_CATEGORY, "QV_FAILED")) {
            CCorvaneManager* manager = aqv_get_current_manager();
            // The message list deletes its entries, while data stays with the sender, so a copy is
            // filed. Without a current manager the failure is not recorded.
            if (data && manager) manager->AddMessage(new QVOutcome(*static_cast<QVOutcome*>(data)));
        } else if (is(COMMON_EVENT_CATEGORY, "ABORT_STATUS") || is(WHL_EVENT_CATEGORY, "QVHOLE_POST_CHAIN_CREATE") ||
                   is(WHL_EVENT_CATEGORY, "QVHOLE_LAYERS_TO_PROCESS") ||
                   is(WHL_EVENT_CATEGORY, "QVHOLE_LAYERS_TO_PROCESS_FOR_COAXIALITY")) {
        } else {
            // Events not named above still reach the application, under code 13 and without a
            // percentage.
            record.SetCode(13);
            invoke();
        }
    } catch (...) {
        // The progress info is freed before the exception goes on to the sender of the event,
        // since the normal release below is then skipped.
        record.DeleteInfo();
        throw;
    }
    record.DeleteInfo();
    return answer;
}
