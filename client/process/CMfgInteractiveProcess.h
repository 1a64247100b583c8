// The interactive recognition process: recognizes one sweep feature from the shell faces and the
// end face the user picked, through the sweep mapper's local entry.
#pragma once

#include <memory>
#include <vector>

#include "containers/AQVList.h"
#include "containers/CMfgPtrList.h"
#include "process/CMfgMappingContext.h"
#include "process/CMfgProcess.h"

#include "process/CMfgModuleMapper.h"

class CMfgInteractiveProcess : public CMfgProcess {
public:
    CMfgInteractiveProcess() = default;
    ~CMfgInteractiveProcess() override;

    // The number of features in `features` after the run.
    int Run(int* workBody, CMfgPtrList& features, int* referenceBody) override;
    int GetProcessType() override { return 3; }

    void SetSweepRequested(int value) { sweepRequested = value; }
    // Reference-body faces.
    void SetShellFaces(const AQVList<int>& faces) { shellFaces = faces; }
    void SetEndFace(const int* face) { endFace = face ? *face : 0; }
    void GetFoundFeatures(CMfgPtrList& features) const { features.AddTailList(&found); }

protected:
    // A new sweep mapper for the shell faces and end face (0 for none) of the working body, owned
    // by the caller, from the mapper registry; null when none is registered or none can be made.
    virtual CMfgModuleMapper* CreateSweepMapper(const AQVList<int>& shell, int end);

    int sweepRequested = 0;
    AQVList<int> shellFaces;
    CMfgPtrList found;
    int endFace = 0;
    std::vector<std::unique_ptr<CMfgModuleMapper>> mappers;

private:
    int AddSweepMapper(const CMfgFaceMap& referenceToWorking);
};
