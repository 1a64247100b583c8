// The sheet graph of a cluster in its face-level form: the level of every face of every sheet of
// the cluster's sheet model and, per face, its sheet. It points to the sheets; it owns nothing.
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
    AQVOrderedMap<int, int>& GetLevelMap() { return m_levels; }
    AQVOrderedMap<int, QVUtilSheetFeature*>& GetFaceSheets() { return m_faceSheets; }

private:
    QVBody m_body;
    AQVOrderedMap<int, int> m_levels;
    AQVOrderedMap<int, QVUtilSheetFeature*> m_faceSheets;
};
