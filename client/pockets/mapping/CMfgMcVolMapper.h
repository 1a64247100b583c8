// The machining-volume mapper: with a blank (the raw material the user gives) that contains the
// part, it runs the pocket pipeline in its machining-volume mode and turns every volume pocket into
// a machining-volume feature (type 7) with its solid and the stock left after it. The stock is a
// chain: blank, then the stock after each volume feature, each feature naming the stock after it.
// Neither the part nor the blank is changed; only copies are cut.
#pragma once

#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "containers/CMfgPtrList.h"
#include "process/CMfgModuleMapper.h"

class QVMcPocketCluster;
class QVMcPocketFeature;
class CMfgFeature;
class CMfgMcPocketInfo;
class CMfgMillingFeature;
class QVPosition;
class QVUnitVector;

// The volumes of a blank-part intersection and of the part agree when they differ by less than
// this share of the part's volume (boolean results carry an error that grows with the body's size).
constexpr double kMcVolumeContainmentTolerance = 1e-7;
// The absolute tolerance of volume comparisons for a part of the given volume.
double McVolumeTolerance(double partVolume);
// 1 when the blank contains the part: the volume of blank and part intersected agrees with the
// part's volume. Works on copies and deletes them; 0 when a volume or the intersection fails.
int BlankContainsPart(int blank, int part);
// Subtracts the volume from a copy of the stock and keeps, as the new stock, the piece that
// contains the part. 1 with newStock the new stock body (a new body the caller owns); 2 when the
// subtraction gave no piece (newStock 0, the stock stands); 0 when it failed or no piece contains
// the part. The stock, the volume and the part are not changed; every piece not kept is deleted.
int RemoveVolumeFromStock(int stock, int volume, int part, int& newStock);

class CMfgMcVolMapper : public CMfgModuleMapper {
public:
    CMfgMcVolMapper();
    ~CMfgMcVolMapper() override;

    void SetSlabMode(int mode) { m_slabMode = mode; }
    int GetSlabMode() const { return m_slabMode; }

    // 1 with at least one volume feature appended; 0 for a null context, no automatic process, a
    // null body, a blank that does not contain the part, a stop at the first progress question or
    // nothing found. The out body is the part.
    int Map(int* workBody, CMfgPtrList& features, int* outBody, CMfgMappingContext* context) override;
    // The volume features of the clusters' volume pockets (kind 6), within a cluster from the last
    // pocket to the first, into the mapper's feature list; the stock starts as the blank.
    int MapVolumes(AQVList<QVMcPocketCluster*>& clusters);
    // The volume feature (type 7, category 2) of a pocket's record: the record's walls kept only
    // where they lie on the volume's boundary faces, its depth, end and volume types, fillet
    // features, face lists and axis, then the draft, machining type and sub-type passes, whose
    // draft type, sub-type and draft angle go back into the record (they decide its top sheet).
    // Null for a null record or when the factory makes no milling feature.
    CMfgMillingFeature* CreateVolumeFeature(CMfgMcPocketInfo* record);
    // ---- Per-pocket records and their profile sheets ----
    // The record of a volume pocket: its face lists, axis, depth, reference points (the top one
    // the depth against the axis from the bottom one), bottom sheet with its edge-face map and
    // marks; null for a null pocket or a pocket of depth 0. The caller owns it.
    static CMfgMcPocketInfo* MakeVolumeRecord(QVMcPocketFeature* pocket);
    // Unless the first recognizer mark is set: the bottom sheet (MakeBottomSheet) and the top sheet
    // (MakeTopSheet), each with the shape of its first face when made.
    void MakeProfileShapes(CMfgMcPocketInfo* record, int copyFlag);
    // With copyFlag and a bottom sheet: the sheet becomes a kernel copy with its map carried over
    // (the pocket keeps its own); else the sheet is built from the first CEF and the wall ring. 1
    // when the record has a bottom sheet.
    int MakeBottomSheet(CMfgMcPocketInfo* record, int copyFlag);
    // The bottom sheet moved to the top reference level (straight undrafted walls), the single
    // wall cut by the top end face, else the wall section at the top reference point; 1 when made.
    int MakeTopSheet(CMfgMcPocketInfo* record);
    // The section of the record's walls in the plane through the position square to the direction;
    // 1 with the sheet and its map in the record's top sheet.
    int MakeSheetFromSection(CMfgMcPocketInfo* record, const QVPosition& position, const QVUnitVector& direction);
    // The record's sheets, maps and shapes go to the feature; the record forgets them.
    static void HandProfilesToFeature(CMfgMcPocketInfo* record, CMfgMillingFeature* feature);

    void SetBlank(int blank) { m_blank = blank; }
    void SetPart(int part) { m_part = part; }
    CMfgPtrList& GetMappedFeatures() { return m_features; }
    // The records of the features made by the running MapVolumes (empty between runs).
    int GetRecordCount() const { return m_records.GetCount(); }

private:
    void DeleteRecords();

    CMfgPtrList m_features;
    int m_part = 0;
    CMfgMappingContext* m_context = nullptr;
    // The record of each feature made, owned until the end of the run.
    AQVOrderedMap<CMfgFeature*, CMfgMcPocketInfo*> m_records;
    int m_blank = 0;
    int m_slabMode = 0;
};
