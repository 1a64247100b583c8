// The automatic recognition process: recognizes every requested feature family on a whole body.
// Run builds the ordered list of family mappers from the family switches and the options, runs
// them one after the other on the working copy with one mapping context, reconciles each mapper's
// features with those of the mappers before it, runs the optional generic milling and pattern
// mappers, hands the features over and orders, filters and corrects the result.
#pragma once

#include <vector>

#include "containers/CMfgPtrList.h"
#include "process/CMfgProcess.h"

class CMfgFeature;
class CMfgModuleMapper;

// The family mappers a process can ask for.
enum class CMfgMapperKind {
    Hole,
    StructuralFeature,
    McVolume,
    CorePocket,
    McPocket,
    UserFeature,
    GenericMilling,
    Pattern,
    Sweep
};

class CMfgAutomaticProcess : public CMfgProcess {
public:
    // One entry of the mapper list: its family and whether it is counted (the last counted mapper
    // gets the corner protrusion back in corner-island mode 2).
    struct PlannedMapper {
        CMfgMapperKind kind;
        int counted;
    };

    CMfgAutomaticProcess() = default;
    // Forgets the accumulated features without deleting them.
    ~CMfgAutomaticProcess() override { accumulated.RemoveAll(); }

    // The number of features in `features` after the run; 0 when the run fails before mapping.
    int Run(int* workBody, CMfgPtrList& features, int* referenceBody) override;
    int GetProcessType() override { return 0; }

    void SetRecognizePatterns(int value) { recognizePatterns = value; }
    void SetRecognizeMcVolumes(int value) { recognizeMcVolumes = value; }
    void SetRecognizeMcVolumeSlabs(int value) { recognizeMcVolumeSlabs = value; }
    int GetRecognizeMcVolumes() const { return recognizeMcVolumes; }
    int GetRecognizeMcVolumeSlabs() const { return recognizeMcVolumeSlabs; }
    // Switches every family off but the user-defined features.
    void SelectUserFeaturesOnly();

    // The mapper list the process's switches and options ask for, in running order.
    std::vector<PlannedMapper> PlanMappers() const;
    // 1 when the structural options ask for end cuts, end slots or locking features: the run then
    // maps holes and structural features only.
    int IsStructuralMode() const;
    // 1 when a mapper planned after position `index` of `plan` takes the body with the features
    // suppressed and its family has a registered factory (the pocket mappers, the structural-feature
    // mapper).
    static int LaterMapperTakesSuppressedBody(const std::vector<PlannedMapper>& plan, size_t index);

    // Settles the features of one mapper against the features mapped before: duplicates of
    // earlier features are deleted (their islands take their place), and a pocket or slot that
    // covers earlier features takes them over as its interpretations.
    void ReconcileMappedFeatures(CMfgPtrList& features);
    // Takes off the category-4 members of generic milling chains the faces that earlier features
    // own; members left without faces leave their chain, and chains left empty are deleted.
    void ReconcileFeatureChains(CMfgPtrList& chains);
    // Makes the member (interacting) links of the members of every feature chain of the list
    // symmetric, dropping those to a parent, a child or a feature outside the list.
    void RelinkChainMembers(CMfgPtrList& features);

protected:
    // A new mapper of the family, owned by the caller: the user-feature mapper, else the one the
    // family's registered factory makes (CMfgMapperRegistry.h); null for a family whose mapper is
    // not part of this build or not registered (that family then yields nothing).
    virtual CMfgModuleMapper* CreateMapper(CMfgMapperKind kind);

    CMfgPtrList accumulated;
    int recognizeUserFeatures = 0;
    int recognizePatterns = 0;
    int recognizeMcVolumes = 0;
    int recognizeMcVolumeSlabs = 0;
    // What CreateMapper tells the factory about the mappers after the one it makes.
    int suppressedBodyTaken = 1;

private:
    // Corner-island mode: 1 with corner islands in slots off, plus 2 with them off in pockets.
    int CornerIslandMode(const GeneralRecognitionOptions& general) const;
    int SetupMode(const CMfgRecognitionOptions& o) const;
};
