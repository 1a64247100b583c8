/*
 * Runs the registered recognize, sequence and profile stages over the faces of one body and leaves
 * the resulting clusters in the caller's list. Both public entries lead to RunSheets and differ
 * only in whether the face list comes from the caller or is gathered from the body. A
 * SheetRunScope holds the sheets and the projection record while they pass from stage to stage,
 * and its destructor clears up on every way out. The stages sit in one static slot shared by all
 * runs, so they must be registered before a run can find anything.
 */
#include "pockets/pipeline/McPocketSecondGeneration.h"

#include <unordered_set>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVModelOpsSupport.h"
#include "featuremodel/CflRecords.h"
#include "holes/HoleStepAttributes.h"
#include "pockets/model/McPocketEvents.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "pockets/pipeline/McPocketPipeline.h"

namespace {

McPocketSecondGenerationStages& SheetStages() {
    static McPocketSecondGenerationStages stages;
    return stages;
}

// What a run owns and releases whatever happens: the sheets, the projection record, the cache
// attributes of the body, and switch 3, which goes back to 1.
class SheetRunScope {
public:
    explicit SheetRunScope(int body) : m_body(body) {}
    SheetRunScope(const SheetRunScope&) = delete;
    SheetRunScope& operator=(const SheetRunScope&) = delete;
    ~SheetRunScope() {
        try {
            delete record;
            record = nullptr;
            DeleteMcPocketSheetFeatures(sheets);
            sheets.RemoveAll();
            // A run that ends before AttachCaches leaves the flag false, and no attributes are
            // removed from a body that was given none.
            if (m_cachesAttached)
                RemoveUtilAttributes(m_body);
        } catch (...) {
        }
        // Stands after the try block, so the switch goes back to 1 even when one of the deletions
        // throws.
        SetQVGlobalMode(3, 1);
    }
    void AttachCaches() {
        AttachUtilAttributes(m_body);
        m_cachesAttached = true;
    }

    AQVList<McPocketSheetFeature*> sheets;
    QVVisibilityRecord* record = nullptr;

private:
    int m_body;
    bool m_cachesAttached = false;
};

// The two forms: faces null for the body run.
QVOutcome RunSheets(int bodyTag, AQVList<int>* faces, AQVList<QVMcPocketCluster*>& clusters,
                    McPocketRecognitionSettings& settings) {
    SetQVGlobalMode(3, settings.GetBodyOrientation());
    try {
        // Built first inside the try, because its destructor is what puts switch 3 back; every
        // return and throw below passes through it.
        SheetRunScope run(bodyTag);
        clusters.RemoveAll();
        QVVector direction;
        settings.GetMachiningDirection(direction);
        // Tested before the body tag, so a missing direction together with a bad tag still gives
        // code 0 and not the insufficient-data code.
        if (!settings.HasDirection() || normalise(direction) == QVNullUnitVector)
            return QVOutcome();
        if (!McPocketNamesBody(bodyTag))
            return QVOutcome(McPocketErrorCode(MCPOCKET_RECOGNITION_FAILED_insufficient_data));
        run.AttachCaches();
        AQVList<int> bodyFaces;
        if (!faces) {
            QVTagList tags;
            QVBody(bodyTag).GetAllFaces(tags);
            for (int i = 0; i < tags.num_entry(); ++i)
                bodyFaces.Add(tags[i]);
        }
        // Copies of the stages: a stage may register others while it runs.
        const McPocketSecondGenerationStages stages = SheetStages();
        if (!stages.recognize)
            return QVOutcome();
        // The scope's own list and record are passed in, so whatever the recognizer stored before
        // throwing or returning 0 is still deleted.
        const int found = stages.recognize(settings, bodyTag, faces ? *faces : bodyFaces, run.sheets, run.record);
        if (found != 0) {
            // Each later stage is optional: without a sequencer the profiler gets the sheets in
            // the recognizer's order, and without a profiler the cluster list stays empty.
            if (stages.sequence)
                stages.sequence(run.sheets);
            if (stages.profile)
                stages.profile(settings, run.sheets, run.record, clusters);
        }
    } catch (...) {
        return QVOutcome(McPocketErrorCode(MCPOCKET_ERROR_exception));
    }
    return QVOutcome();
}

} // namespace

void RegisterMcPocketSecondGeneration(McPocketSecondGenerationStages stages) {
    SheetStages() = std::move(stages);
}

QVOutcome aqv_mcpocket2_recognize_body(int body, AQVList<QVMcPocketCluster*>& clusters,
                                       McPocketRecognitionSettings& settings) {
    return RunSheets(body, nullptr, clusters, settings);
}

QVOutcome aqv_mcpocket2_recognize_faces(int body, AQVList<int>& faces, AQVList<QVMcPocketCluster*>& clusters,
                                        McPocketRecognitionSettings& settings) {
    return RunSheets(body, &faces, clusters, settings);
}

int DeleteMcPocketSheetFeatures(AQVList<McPocketSheetFeature*>& sheets) {
    // A sheet listed twice is deleted once.
    std::unordered_set<McPocketSheetFeature*> deleted;
    for (int i = 0; i < sheets.GetCount(); ++i) {
        McPocketSheetFeature* sheet = sheets[i];
        sheets[i] = nullptr;
        // The second member is true only on the first insertion. For the list A, null, A, B this
        // deletes A and B, returns 2 and leaves four null entries.
        if (sheet && deleted.insert(sheet).second)
            delete sheet;
    }
    return static_cast<int>(deleted.size());
}
