// The curve record of the chamfer and fillet geometry routines: a curve handle, the items those
// routines keep with it and a validity flag (1 for a usable record), with the list that holds such
// records.
#pragma once

#include "MIL/para/MDL/MILCurve.h"
#include "containers/AQVLinList.h"

class CflCurveRecord {
public:
    CflCurveRecord() = default;
    explicit CflCurveRecord(const MILCurve& curve, int valid = 1) : m_curve(curve), m_valid(valid) {}
    CflCurveRecord(const CflCurveRecord&) = delete;
    CflCurveRecord& operator=(const CflCurveRecord&) = delete;
    // Empties the item list (the items are not the record's) and releases the curve handle; the
    // kernel curve itself stays.
    ~CflCurveRecord();

    const MILCurve& GetCurve() const { return m_curve; }
    void SetCurve(const MILCurve& curve) { m_curve = curve; }
    int IsValid() const { return m_valid; }
    void SetValid(int valid) { m_valid = valid; }
    AQV_Lin_List& GetItems() { return m_items; }

private:
    MILCurve m_curve;
    AQV_Lin_List m_items;
    int m_valid = 0;
};

// A list of curve records: Add appends a record unless it is null, Clear empties the list and,
// asked with 1, deletes each record first (each once).
class CflCurveRecordList {
public:
    CflCurveRecordList() = default;
    CflCurveRecordList(const CflCurveRecordList&) = delete;
    CflCurveRecordList& operator=(const CflCurveRecordList&) = delete;
    // The records are not the list's unless Clear(1) is asked for.
    ~CflCurveRecordList() = default;

    void Add(CflCurveRecord* record) { m_records.push(record); }
    void Clear(int deleteRecords) {
        if (deleteRecords == 1) {
            m_records.ClearDeleteItems(1);
            return;
        }
        m_records.ClearDeleteItems(0);
    }
    int GetCount() const { return m_records.GetCount(); }
    CflCurveRecord* operator[](int i) const { return m_records[i]; }

private:
    AqvLinkList<CflCurveRecord> m_records;
};
