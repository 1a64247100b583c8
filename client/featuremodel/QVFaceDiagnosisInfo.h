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
    QVFaceDiagnosisInfo(const QVFaceDiagnosisInfo&) = delete;
    QVFaceDiagnosisInfo& operator=(const QVFaceDiagnosisInfo&) = delete;
    // Deletes the face lists.
    ~QVFaceDiagnosisInfo() override;

    static constexpr int kKind = 1;
    int GetKind() const override { return kKind; }
    // A new record holding copies of every face list.
    QVErrorInfo* Clone() const override;
    // Replaces the map by a copy of the given one: new face lists, same entries, same order.
    void Fill(const Groups& groups);

    const Groups& GetGroups() const { return m_groups; }
    int GetCount() const { return m_groups.GetCount(); }

private:
    void Clear();
    Groups m_groups;
};
