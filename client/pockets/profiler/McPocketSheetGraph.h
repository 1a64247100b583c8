// The sheet graph of a cluster: the level of every face of every sheet of the cluster's sheet model
// and, per face, its sheet; it lifts a sheet into the level above it. It points to the sheets; it
// owns nothing.
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"

class QVUtilSheetFeature;

class McPocketSheetGraph {
public:
    McPocketSheetGraph() = default;
    McPocketSheetGraph(const McPocketSheetGraph&) = delete;
    McPocketSheetGraph& operator=(const McPocketSheetGraph&) = delete;
    virtual ~McPocketSheetGraph() = default;

    // Records every face of every sheet (null sheets skipped) with the sheet's level (its group
    // number); a face held by two sheets keeps the later one.
    void Initialise(const QVBody& body, const AQVList<QVUtilSheetFeature*>& sheets);
    const QVBody& GetBody() const { return m_body; }
    // 1 the face-level graph, 0 the general graph; both answer the level queries below from the
    // levels of the faces.
    int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    // The unprocessed sheets of the nearest level above the sheet's that touch it: the faces across
    // its outer boundary (top-sheet faces left out) of the smallest level above its own (its own
    // level when none lies above), grown through neighbouring faces of that level. Empty when
    // there is none.
    AQVList<QVUtilSheetFeature*> GetNextLevelSheets(QVUtilSheetFeature* sheet);
    // Absorbs the sheet into the first of its next-level sheets: its faces take that sheet's level
    // in `levels` and belong to it, that sheet's faces become the union of the sheet's and all
    // next-level sheets' faces, the other next-level sheets' faces belong to it too. The merge
    // target list becomes that sheet, the merged list the absorbed sheet and the other next-level
    // sheets; the absorbed sheet is marked processed. 0 when there is no next-level sheet.
    int Advance(AQVOrderedMap<int, int>& levels, QVUtilSheetFeature* sheet);
    const AQVList<QVUtilSheetFeature*>& GetMergeTargets() const { return m_mergeTargets; }
    const AQVList<QVUtilSheetFeature*>& GetMergedSheets() const { return m_merged; }
    AQVOrderedMap<int, int>& GetLevelMap() { return m_levels; }
    AQVOrderedMap<int, QVUtilSheetFeature*>& GetFaceSheets() { return m_faceSheets; }

private:
    QVBody m_body;
    int m_mode = 1;
    AQVList<QVUtilSheetFeature*> m_mergeTargets;
    AQVList<QVUtilSheetFeature*> m_merged;
    AQVOrderedMap<int, int> m_levels;
    AQVOrderedMap<int, QVUtilSheetFeature*> m_faceSheets;
};
