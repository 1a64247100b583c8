// The work record of one run of the section path: the cap faces and faces it works from, the
// segment regions in order from the start face, the chains of edges inside those regions, the path
// as profile segments, the faces where the path starts and ends, and its codes. It lives on the
// stack of one run and releases everything it owns.
#pragma once

#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "containers/AQVList.h"

class QVRegion;

// A chain of edges joined at common vertices (tags).
class QVEdgeRegion {
public:
    QVEdgeRegion() = default;
    explicit QVEdgeRegion(const AQVList<int>& edges) : m_edges(edges) {}
    AQVList<int>& GetEdges() { return m_edges; }
    const AQVList<int>& GetEdges() const { return m_edges; }
    // The sum of the edges' lengths.
    double GetLength() const;

private:
    AQVList<int> m_edges;
};

// The ordering of edge regions: 1 when both hold the same number of edges and the first is longer
// than the second by more than QV_RESABS; 0 otherwise (also for a null region), so that regions of
// one edge count come out longest first.
int CompareEdgeRegionsByLength(QVEdgeRegion* a, QVEdgeRegion* b);
// Sorts the list with the comparison above.
void SortEdgeRegions(AQVList<QVEdgeRegion*>& regions);
// Deletes every region of the list and empties it.
void DeleteEdgeRegions(AQVList<QVEdgeRegion*>& regions);

class SweepSectionRecord {
public:
    SweepSectionRecord() = default;
    SweepSectionRecord(const SweepSectionRecord&) = delete;
    SweepSectionRecord& operator=(const SweepSectionRecord&) = delete;
    // Deletes the path segments, the regions, the edge regions and the edge lists.
    ~SweepSectionRecord();

    AQVList<int> capFaces;
    AQVList<int> faces;
    AQVList<QVRegion*> regions;
    AQVList<QVEdgeRegion*> edgeRegions;
    AQVList<AQVList<int>*> regionEdgeLists;
    AQVList<QVProfileSegment*> pathSegments;
    // Where the path starts (null: at the first cap face) and ends.
    QVFace startFace;
    QVFace endFace;
    // 2 from the main and the pair entries, 3 from the end-face and loop-band sweeps; copied into
    // the feature's remainder kind.
    int stage = 0;
    // Set by the path builders; copied into the feature's sweep kind.
    int pathKind = 3;
    int done = 0;
};
