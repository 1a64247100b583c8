// The detail record of a status that tells why faces were refused: an ordered map from a diagnosis
// entry of the code tables to the faces it applies to. The record owns its face lists; copies
// (Fill, Clone) are deep, so that a status record copied by value never shares a list with the
// record it came from.
#pragma once

#include "MIL/para/MDL/QVCodeCategory.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "featuremodel/QVOutcome.h"

class QVFaceDiagnosisInfo : public QVErrorInfo {
public:
    using Groups = AQVOrderedMap<AQVList<int>*, QVCodeEntry>;

    QVFaceDiagnosisInfo() = default;
    // Deep copies: new face lists with the same tags, reasons and order.
    QVFaceDiagnosisInfo(const QVFaceDiagnosisInfo& other) : QVErrorInfo() { Fill(other.m_groups); }
    QVFaceDiagnosisInfo& operator=(const QVFaceDiagnosisInfo& other) {
        if (this != &other) Fill(other.m_groups);
        return *this;
    }
    // Deletes the face lists.
    ~QVFaceDiagnosisInfo() override;

    static constexpr int kKind = 0;  // face diagnosis
    int GetKind() const override { return kKind; }
    // A new record holding copies of every face list.
    QVErrorInfo* Clone() const override;
    // Replaces the map by a copy of the given one: new face lists, same entries, same order.
    void Fill(const Groups& groups);
    // Replaces the map by the given one, taking over its face lists (the caller no longer owns them).
    void SetReasons(const Groups& groups);
    // The map as it stands (the same lists, still owned by the record).
    void GetReasons(Groups& groups) const { groups = m_groups; }

    const Groups& GetGroups() const { return m_groups; }
    int GetCount() const { return m_groups.GetCount(); }

private:
    void Clear();
    Groups m_groups;
};
