// What the feature-model manager runs: a recognition run with its options and its
// regroup-after-run switch. The recognition processes derive from it; the manager needs nothing of
// them but this.
#pragma once

#include "containers/CMfgPtrList.h"
#include "featuremodel/CMfgRecognitionOptions.h"

class CMfgRecognitionRun {
public:
    CMfgRecognitionRun() = default;
    virtual ~CMfgRecognitionRun() = default;

    // Runs on the body whose tag workBody points to (on return it holds the last body produced)
    // and appends the mapped features, which then belong to the caller; referenceBody points to
    // the tag of the user's body, whose face tags the features carry. 0 when the run failed.
    virtual int Run(int* workBody, CMfgPtrList& features, int* referenceBody) = 0;

    void SetOptions(const CMfgRecognitionOptions& value) { options = value; }
    void GetOptions(CMfgRecognitionOptions& value) const { value = options; }
    void SetRegroupAfterRun(int value) { regroupAfterRun = value; }
    int GetRegroupAfterRun() const { return regroupAfterRun; }

protected:
    CMfgRecognitionOptions options;
    int regroupAfterRun = 0;
};
