// Turn regions of a part about an axis, as the add-on's mill-turn commands ask for them: the
// region records of a caller's list, the entry functions that fill such a list and the turn
// operations they call.
#pragma once

#include "containers/AQVList.h"
#include "containers/CMfgPtrList.h"
#include "featuremodel/QVOutcome.h"

// One turned region of a part about an axis.
class TqvRegion {
public:
    explicit TqvRegion(int kind = 0) : m_nKind(kind) {}
    virtual ~TqvRegion() = default;
    int GetRegionKind() const { return m_nKind; }

private:
    int m_nKind;
};

// A record of a caller's region list: it owns its region.
class TqvRegionInfo {
public:
    TqvRegionInfo() = default;
    TqvRegionInfo(const TqvRegionInfo&) = delete;
    TqvRegionInfo& operator=(const TqvRegionInfo&) = delete;
    ~TqvRegionInfo() { delete m_pRegion; }

    // Takes the region over; an earlier one is freed.
    void SetRegion(TqvRegion* region) {
        if (region != m_pRegion) delete m_pRegion;
        m_pRegion = region;
    }
    TqvRegion* GetRegion() const { return m_pRegion; }
    void SetRegionKind(int kind) { m_nKind = kind; }
    int GetRegionKind() const { return m_nKind; }

private:
    TqvRegion* m_pRegion = nullptr;
    int m_nKind = 0;
};

// The turn operations: regions of faces, of points or of a whole body; the region list receives
// new regions that the caller owns. A null axis gives QV_FAILED and no regions.
QVOutcome aqv_turn_find_regions(int body, const AQVList<int>& faces, AQVList<TqvRegion*>& regions,
                                const double position[3], const double axis[3], int option);
QVOutcome aqv_turn_find_regions_at_points(int body, const AQVList<double*>& points, AQVList<TqvRegion*>& regions,
                                          const double position[3], const double axis[3], int option);
QVOutcome aqv_turn_find_body_regions(int body, AQVList<TqvRegion*>& regions, const double position[3],
                                     const double axis[3], int option);
QVOutcome aqv_turn_delete_body(int body);

// A new record that takes over *region, with the region's kind when it is 0, 1 or 2, else 5;
// null for a null region. *region is cleared when taken over.
TqvRegionInfo* MakeTurnRegionInfo(TqvRegion** region);
// Deletes every record of the list and removes all nodes.
void DeleteTurnRegionInfos(CMfgPtrList& records);

// Append the regions as records to the caller's list. Nothing happens for a null axis, a body with
// at most one face, or when the application answers 0 to the announcement (event 23); event 24
// follows the turn operation.
void MakeTurnRegionsFromFaces(int* body, const AQVList<int>& faces, const double axis[3], const double position[3],
                              CMfgPtrList& records);
void MakeTurnRegionsAtPoints(int* body, int* count, const double* points, const double axis[3],
                             const double position[3], CMfgPtrList& records);
void MakeBodyTurnRegions(int* body, const double axis[3], const double position[3], CMfgPtrList& records);

// 1 when the body was deleted.
int DeleteTurnBody(int body);
// Does nothing; 0.
int TurnApiPlaceholder(void*, void*, void*);
