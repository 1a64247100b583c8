// The base of the recognition processes as the feature-model manager runs them: the options of
// the run, the family flags and the regroup-after-run switch. The concrete processes derive from
// it and implement Run.
#pragma once

#include "containers/AQVList.h"
#include "containers/CMfgPtrList.h"

// Milling options of a run; the mode flag asks the pocket recognizer for fast recognition.
class GeneralRecognitionOptions {
public:
    void SetModeFlag(int value) { m_nModeFlag = value; }
    int GetModeFlag() const { return m_nModeFlag; }

private:
    int m_nModeFlag = 0;
};

class CMfgRecognitionOptions {
public:
    // 1 asks for fast recognition.
    int GetModeSwitch() const { return m_nModeSwitch; }
    void SetModeSwitch(int value) { m_nModeSwitch = value; }
    void GetMillOptions(GeneralRecognitionOptions& options) const { options = m_MillOptions; }
    void SetMillOptions(const GeneralRecognitionOptions& options) { m_MillOptions = options; }
    // "Use Wall-Chain Information For Milling and Hole Feature".
    int GetUseWallChain() const { return m_bUseWallChain; }
    void SetUseWallChain(int value) { m_bUseWallChain = value; }

private:
    int m_nModeSwitch = 0;
    GeneralRecognitionOptions m_MillOptions;
    int m_bUseWallChain = 0;
};

class CMfgProcess {
public:
    CMfgProcess() = default;
    CMfgProcess(const CMfgProcess&) = delete;
    CMfgProcess& operator=(const CMfgProcess&) = delete;
    virtual ~CMfgProcess() { markedFaces.RemoveAll(); }

    // Runs on the body whose tag workBody points to and appends the mapped features (their
    // ownership passes to the caller); referenceBody points to the tag of the user's body.
    // Nonzero on success, 0 when nothing was recognized or the run failed.
    virtual int Run(int* workBody, CMfgPtrList& features, int* referenceBody) = 0;
    // 0 automatic, 1 local, 2 mill-turn, 3 interactive.
    virtual int GetProcessType() = 0;

    void SetOptions(const CMfgRecognitionOptions& value) { options = value; }
    void GetOptions(CMfgRecognitionOptions& value) const { value = options; }
    void SetRegroupAfterRun(int value) { regroupAfterRun = value; }
    int GetRegroupAfterRun() const { return regroupAfterRun; }

    void SetRecognizeHoles(int value) { recognizeHoles = value; }
    void SetRecognizeCompoundHoles(int value) { recognizeCompoundHoles = value; }
    void SetRecognizePockets(int value) { recognizePockets = value; }
    void SetIncludeFilletedPockets(int value) { includeFilletedPockets = value; }
    void SetRecognizeGenericMilling(int value) { recognizeGenericMilling = value; }
    void SetRecognizeCAxisFeatures(int value) { recognizeCAxisFeatures = value; }
    void SetBossPocketPass(int value) { bossPocketPass = value; }

protected:
    CMfgRecognitionOptions options;
    int regroupAfterRun = 0;
    AQVList<int> markedFaces;
    int recognizeHoles = 1;
    int recognizeCompoundHoles = 1;
    int recognizePockets = 1;
    int includeFilletedPockets = 1;
    int recognizeGenericMilling = 0;
    int recognizeCAxisFeatures = 0;
    int bossPocketPass = 1;
};
