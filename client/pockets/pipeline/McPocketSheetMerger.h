// The sheet merger of the pocket profilers: given the face set being processed, it finds the face
// sets next to it across its outer boundary at the next group number, merges their faces into the
// first of them, moves the processed face set's faces into that group and records which face sets
// were absorbed. It merges by itself (own mode) or hands the work to a sheet solver (solver mode),
// which the face-deletion code provides through RegisterMcPocketSheetSolver. No list or map of the
// merger owns its face sets.
#pragma once

#include <functional>
#include <memory>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "pockets/model/McPocketSheetRecords.h"

// Face tag to group number, for one body.
class McPocketFaceGroupMap {
public:
    McPocketFaceGroupMap(int bodyTag, const AQVOrderedMap<int, int>& groups) : m_bodyTag(bodyTag), m_groups(groups) {}
    // The group of the face; -1 when the face is not in the map.
    int GetGroup(const QVFace& face) const;
    // Stores the group (adding the face when absent); the stored value.
    int& SetGroup(const QVFace& face, int group);
    // 1 when the face was in the map.
    int RemoveFace(const QVFace& face);
    int GetBodyTag() const { return m_bodyTag; }
    const AQVOrderedMap<int, int>& GetGroups() const { return m_groups; }

private:
    int m_bodyTag;
    AQVOrderedMap<int, int> m_groups;
};

// The options handed to the sheet solver on every run.
struct McPocketSheetMergeOptions {
    int first = 1;
    int second = 1;
    int third = -1;
};

// The face-deletion solver variant for sheets, as the merger uses it in solver mode.
class McPocketSheetSolver {
public:
    virtual ~McPocketSheetSolver() = default;
    // Builds the solver's own group map for the body from every face of every face set.
    virtual McPocketFaceGroupMap* Init(const QVBody& body, const AQVList<QVUtilSheetFeature*>& sheets) = 0;
    virtual int Run(McPocketFaceGroupMap* map, QVUtilSheetFeature* sheet, const McPocketSheetMergeOptions& options) = 0;
    virtual const AQVList<int>& GetTargetFaces() const = 0;
    virtual const AQVList<int>& GetAbsorbedFaces() const = 0;
};

using McPocketSheetSolverFactory = std::function<std::unique_ptr<McPocketSheetSolver>()>;
// Replaces the solver that solver-mode mergers make; an empty function unregisters it.
void RegisterMcPocketSheetSolver(McPocketSheetSolverFactory factory);
// Whether solver-mode mergers have a solver to make.
bool HasMcPocketSheetSolver();

class McPocketSheetMerger {
public:
    McPocketSheetMerger() = default;
    // A copy has its own group map (own mode) and shares the source's solver with its group map
    // (solver mode): the solver lives until the last merger holding it is destroyed.
    McPocketSheetMerger(const McPocketSheetMerger& other);
    McPocketSheetMerger& operator=(const McPocketSheetMerger& other);
    ~McPocketSheetMerger();

    void SetOwnMode(int value) { m_ownMode = value; }
    int GetOwnMode() const { return m_ownMode; }

    // Builds the face-to-group map (own mode: every face of every face set, the last face set
    // listing a face deciding its group; solver mode: the solver's) and the face owners.
    McPocketFaceGroupMap* Init(const QVBody& body, const AQVList<QVUtilSheetFeature*>& sheets);
    // One merge step for the face set: 1 when it found adjacent face sets (the face set is then
    // marked used), 0 otherwise with nothing changed. The map and options serve the solver mode.
    int Run(McPocketFaceGroupMap* map, QVUtilSheetFeature* sheet, const McPocketSheetMergeOptions& options);

    AQVList<QVUtilSheetFeature*>& GetAbsorbed();
    AQVList<QVUtilSheetFeature*>& GetTargets();
    AQVList<QVUtilSheetFeature*>& GetAdjacent() { return m_adjacent; }
    McPocketFaceGroupMap* GetGroupMap() const { return m_groupMap; }
    McPocketSheetMergeOptions& GetOptions() { return m_options; }
    QVUtilSheetFeature* GetCurrent() const { return m_current; }
    // The face set that holds the face now, or null.
    QVUtilSheetFeature* GetFaceOwner(int face) const;
    const McPocketSheetSolver* GetSolver() const { return m_solver.get(); }

private:
    void CopyFrom(const McPocketSheetMerger& other);
    void ReleaseGroupMap();
    void CollectAdjacentSheets();
    void FloodSameGroup(int face, AQVList<int>& collection) const;
    void MapFacesToSheets(const AQVList<int>& faces, AQVList<QVUtilSheetFeature*>& target) const;
    void RegroupCurrentFaces();
    void MergeIntoTarget();
    void RecordAbsorbed();

    int m_ownMode = 1;
    std::shared_ptr<McPocketSheetSolver> m_solver;
    McPocketSheetMergeOptions m_options;
    McPocketFaceGroupMap* m_groupMap = nullptr; // made by Init: owned in own mode, the solver's in solver mode
    bool m_ownsGroupMap = false;
    QVUtilSheetFeature* m_current = nullptr;
    AQVList<QVUtilSheetFeature*> m_targets;
    AQVList<QVUtilSheetFeature*> m_absorbed;
    AQVList<QVUtilSheetFeature*> m_adjacent;
    AQVOrderedMap<int, QVUtilSheetFeature*> m_faceOwners;
};
