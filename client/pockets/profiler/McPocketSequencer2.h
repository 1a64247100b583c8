// The sequencer of the second-generation pocket road: relates the sheet features of a run (a
// sheet lies below the sheet that owns one of its outer faces) in their upper-sheet
// (m_successors) and lower-sheet (m_predecessors) lists, and reorders the run's list bottom-up:
// sheets with nothing below them first, then each sheet once every sheet below it is placed.
// Sheets caught in a cycle of relations go to the end in their sorted order. It neither creates
// nor deletes sheets.
#pragma once

#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"

class McPocketSheetFeature;
class QVVisibleFace;

class McPocketSequencer2 {
public:
    McPocketSequencer2() = default;
    McPocketSequencer2(const McPocketSequencer2&) = delete;
    McPocketSequencer2& operator=(const McPocketSequencer2&) = delete;
    virtual ~McPocketSequencer2() = default;

    // Relates and reorders the sheets in place; always 1. With at most one sheet nothing changes.
    int Sequence(AQVList<McPocketSheetFeature*>& sheets);

    // First pass, in the working order: each sheet goes below the owners of its outer faces that
    // it is a one-sided neighbour of.
    void LinkSheets();
    // Second pass, in the sorted order: each sheet goes below every owner of its outer faces that
    // is not already below it, without the one-sided test.
    void RelinkSheets();
    // Reorders the working list bottom-up by the lower-sheet lists.
    void OrderBottomUp();

    // 1 when one of a's outer faces is among b's faces, none of b's outer faces is among a's
    // faces and b is not a wall sheet (kind 2); 0 for a missing sheet.
    static int IsOneSidedNeighbour(McPocketSheetFeature* a, McPocketSheetFeature* b);
    // b into a's upper sheets and a into b's lower sheets, each once.
    static void LinkBelow(McPocketSheetFeature* a, McPocketSheetFeature* b);

    AQVList<McPocketSheetFeature*>& GetWorkingList() { return m_working; }
    AQVOrderedMap<QVVisibleFace*, McPocketSheetFeature*>& GetFaceOwners() { return m_faceOwners; }

private:
    // The owners of the sheet's outer faces in the order of those faces, each once.
    AQVList<McPocketSheetFeature*> OuterFaceOwners(McPocketSheetFeature* sheet) const;

    AQVOrderedMap<McPocketSheetFeature*, int> m_lowerCounts;
    AQVOrderedMap<QVVisibleFace*, McPocketSheetFeature*> m_faceOwners;
    AQVList<McPocketSheetFeature*> m_working;
};
