// The root of the feature model of one part: runs a recognition process on a copy of the part's
// body, keeps the resulting features in its container and the status records of the run, and
// relays the library's notifications to the application's progress callback.
#pragma once

#include "containers/AQVList.h"
#include "containers/CMfgPtrList.h"
#include "featuremodel/AqvProgress.h"
#include "featuremodel/CMfgObject.h"

class CMfgFeatureContainer;
class CMfgRecognitionRun;
class QVOutcome;

void aqv_set_library_name(const char* name);
const char* aqv_get_library_name();

class CCorvaneManager : public CMfgObject {
public:
    CCorvaneManager() = default;
    CCorvaneManager(const CCorvaneManager&) = delete;
    CCorvaneManager& operator=(const CCorvaneManager&) = delete;
    // Frees the message nodes only; Release comes first.
    ~CCorvaneManager() override;

    // Makes a new container (the old one is replaced only once the new one exists), stores the
    // body, registers the relay and becomes the current manager. 0 when no container can be made.
    int Initialize(int* body);
    // Runs the process on a new copy of the body; 1 on success.
    int Recognize(CMfgRecognitionRun* process);
    int RegroupFeatures();
    // Groups the container's grooves that the edges touch into stepped grooves (see
    // GroupGroovesAtEdges), appended to `groups`; the caller owns them. The number made; 0 without a
    // container.
    int GroupSteppedGrooves(const AQVList<int>& edges, CMfgPtrList& groups);
    // Deletes the working copy and the container, clears the messages and releases the attribute
    // definitions of the simplified-geometry cache; never throws.
    void Release();

    void SetProgressCallback(AqvProgressCallback callback) { aqv_set_progress_callback(callback); }
    void SetContinue(int value) { aqv_set_continue_flag(value); }
    void ResetTolerances(int unit);

    void AddMessage(QVOutcome* message) { m_Messages.AddTail(message); }
    QVOutcome* GetFirstMessage() const;
    // The message at the position (from 0, in the order they came), or null past the end. The last
    // message of a run is its own status; the records before it are what the run's steps reported.
    QVOutcome* GetMessageAt(int index) const;
    int GetMessageCount() const { return m_Messages.GetCount(); }
    void ClearMessages();

    void AddAllFeatures(CMfgPtrList& features);
    void BuildWallChains(CMfgPtrList& features);

    CMfgFeatureContainer* GetContainer() const { return m_pContainer; }
    int GetBody() const { return m_nBody; }
    int GetWorkingCopy() const { return m_nWorkingCopy; }

    static int NotificationRelay(int code, ...);

    // Makes the container; a test can make it fail to show that Initialize keeps the old one.
    static CMfgFeatureContainer* (*ms_MakeContainer)();

private:
    void AddStatus(int code);
    void DeleteWorkingCopy();

    CMfgFeatureContainer* m_pContainer = nullptr;
    int m_nBody = 0;
    int m_nWorkingCopy = 0;
    CMfgPtrList m_Messages;  // QVOutcome records, owned
};
