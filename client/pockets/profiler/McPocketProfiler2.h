// The second-generation pocket profiler: the sheets of a run, ordered bottom-up by the sequencer,
// become one cluster of pocket features appended to the caller's list. Every sheet not merged into
// another gets one pocket; once a sheet's pocket is made, the sheet graph lifts it into the level
// above, and the sheets it meets there are merged into one, whose later pocket holds their faces.
#pragma once

#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "pockets/model/McPocketRecognitionSettings.h"
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/McPocketSheetGraph.h"

class McPocketSheetFeature;
class QVMcPocketCluster;
class QVUtilSheetFeature;
class QVVisibilityRecord;

// The state of one profiler run: the cluster record (cluster, util sheets, pending and remaining
// sheets, projection and the viewing-face sheet it owns), the sheet graph and the sheet of each
// util sheet.
struct McPocketProfiler2Run {
    McPocketClusterInfo2 info;
    McPocketSheetGraph* graph = nullptr; // owned
    AQVOrderedMap<QVUtilSheetFeature*, McPocketSheetFeature*> sheetOf;

    McPocketProfiler2Run() = default;
    McPocketProfiler2Run(const McPocketProfiler2Run&) = delete;
    McPocketProfiler2Run& operator=(const McPocketProfiler2Run&) = delete;
    ~McPocketProfiler2Run() { delete graph; }

    // The pending sheets in the sequencer's order and those that still get a pocket of their own.
    AQVList<McPocketSheetFeature*>& Pending() { return info.m_sheetFeatures; }
    AQVList<McPocketSheetFeature*>& Remaining() { return info.m_boundarySheetFeatures; }
};

class McPocketProfiler2 {
public:
    explicit McPocketProfiler2(const McPocketRecognitionSettings& settings);
    McPocketProfiler2(const McPocketProfiler2&) = delete;
    McPocketProfiler2& operator=(const McPocketProfiler2&) = delete;
    virtual ~McPocketProfiler2() = default;

    // Makes one cluster of the sheets and appends it to the list (once, also when it stays empty),
    // then takes the rejected pockets out of every cluster of the list. Always 1; the sheets and
    // the record stay the caller's.
    int Profile(AQVList<McPocketSheetFeature*>& sheets, QVVisibilityRecord** record,
                AQVList<QVMcPocketCluster*>& clusters);

    // The steps of a run.
    void BuildSheetGraph(McPocketProfiler2Run& run);
    // The util sheet of the viewing face (the face of the viewing body whose box is the body's),
    // appended to the util sheets at the top level; nothing without one.
    void AddTopSheet(McPocketProfiler2Run& run);
    void CreatePockets(McPocketProfiler2Run& run);
    int ProfileSheet(McPocketProfiler2Run& run, QVUtilSheetFeature* util);
    int MergeSiblingSheets(McPocketProfiler2Run& run);

    // --- The pocket of a sheet ------------------------------------------------------------------
    // A pocket feature of the util sheet's sheet appended to the run's cluster (its id the
    // cluster's count plus 1): 1, or 0 (the pocket deleted) when the util sheet has no sheet, when
    // the wall faces form holes or when there is no cluster.
    int MakePocket(McPocketProfiler2Run& run, QVUtilSheetFeature* util);
    // Faces around the opening (list 6: the faces of the nearest sheet above, else the cover
    // faces of the sheet's outer faces) and across the rim (list 5).
    void SetBoundingFaces(McPocketProfiler2Run& run, QVMcPocketFeature* pocket, QVUtilSheetFeature* util);
    // One clone of the blend feature of every blend face around the sheet.
    void SetBlendData(QVMcPocketFeature* pocket, const McPocketSheetFeature* sheet);
    // 1 when the faces form holes (the hole recognizer's answer with the run's settings).
    int IsHoleFaceList(const AQVList<int>& faces);

private:
    McPocketRecognitionContext m_context;
    McPocketRecognitionSettings m_settings;
};
