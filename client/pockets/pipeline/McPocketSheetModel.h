// The per-cluster records of the pocket profilers: the sheet model (the first profiler's store of
// face sets, face maps and the sheet body made for the cluster) and the two cluster records, which
// own their sheet model and sheet merger. What the profilers keep in the maps and lists is theirs;
// no map or list here owns its face sets.
#pragma once

#include <memory>

#include "MIL/para/MDL/QVBody.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "pockets/pipeline/McPocketSheetMerger.h"

class QVMcPocketCluster;
class QVMcPocketFeature;
class QVVisibilityRecord;

class McPocketSheetModel {
public:
    McPocketSheetModel() = default;
    // Copies the maps, both face-set lists and the sheet body, and makes its own copy of the base
    // face set (the face ids are not copied). The copy shares the body with its source: the body
    // is deleted when the last model holding it is destroyed.
    McPocketSheetModel(const McPocketSheetModel& other);
    McPocketSheetModel& operator=(const McPocketSheetModel&) = delete;
    virtual ~McPocketSheetModel();
    void CopyFrom(const McPocketSheetModel& other);

    // The cluster's sheet body, owned from now on (a body held before is let go of as above).
    void SetBody(const QVBody& body);
    const QVBody& GetBody() const { return m_body; }
    // How many models hold the body (0 without one).
    long GetBodyHolders() const { return m_bodyHolder.use_count(); }

    AQVOrderedMap<int, int> m_faceMaps[4];
    AQVOrderedMap<QVUtilSheetFeature*, QVMcPocketFeature*> m_sheetFeatures;
    AQVOrderedMap<int, QVUtilSheetFeature*> m_faceSheets;
    AQVOrderedMap<int, int> m_extraFaceMap;
    AQVList<QVUtilSheetFeature*> m_sheets;
    AQVList<QVUtilSheetFeature*> m_mergedSheets;
    QVUtilSheetFeature* m_baseSheet = nullptr; // owned
    AQVList<int> m_faceIds;
    // The kernel's count of entity ends (see MDLEntityEndsSince) when the profile tie maps (slots 0
    // and 1) were last rid of the keys that no longer name an entity, once m_tieEndsKnown: every key
    // of those maps named an entity then or came since while naming one.
    unsigned long long m_tieEnds = 0;
    bool m_tieEndsKnown = false;

private:
    QVBody m_body;
    std::shared_ptr<void> m_bodyHolder; // deletes the body with the last holder
};

// The first profiler's record of one cluster.
class McPocketClusterInfo {
public:
    McPocketClusterInfo() = default;
    // A copy has its own sheet model and merger, copied from the source's.
    McPocketClusterInfo(const McPocketClusterInfo& other);
    McPocketClusterInfo& operator=(const McPocketClusterInfo&) = delete;
    virtual ~McPocketClusterInfo();

    // 1 when b can be reached from a through the cluster's relation map; 0 when either is not a
    // feature of the cluster.
    int IsReachable(QVMcPocketFeature* a, QVMcPocketFeature* b) const;

    QVMcPocketCluster* m_cluster = nullptr; // not owned
    McPocketSheetModel* m_sheetModel = nullptr; // owned
    McPocketSheetMerger* m_merger = nullptr;    // owned
};

// The second profiler's record of one cluster.
class McPocketClusterInfo2 {
public:
    McPocketClusterInfo2() = default;
    // The cluster and projection, and own copies of the merger and of the base face set; the
    // lists and maps start empty.
    McPocketClusterInfo2(const McPocketClusterInfo2& other);
    // The same over this record's merger and base face set; its lists and maps stay as they are.
    McPocketClusterInfo2& operator=(const McPocketClusterInfo2& other);
    virtual ~McPocketClusterInfo2();

    QVMcPocketCluster* m_cluster = nullptr; // not owned
    McPocketSheetMerger* m_merger = nullptr; // owned
    AQVList<QVUtilSheetFeature*> m_sheets;
    AQVList<McPocketSheetFeature*> m_sheetFeatures;
    AQVList<McPocketSheetFeature*> m_boundarySheetFeatures;
    QVVisibilityRecord* m_projection = nullptr; // not owned
    AQVOrderedMap<QVUtilSheetFeature*, QVMcPocketFeature*> m_sheetFeatureMap;
    AQVOrderedMap<int, QVUtilSheetFeature*> m_faceSheets;
    QVUtilSheetFeature* m_baseSheet = nullptr; // owned

private:
    void CopyOwned(const McPocketClusterInfo2& other);
};
