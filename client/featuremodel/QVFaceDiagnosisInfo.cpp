/*
 * Manages the face lists that explain a refusal: the map's keys are heap-allocated lists, so
 * replacing the map has to settle who frees them. Fill and Clone allocate new lists, SetReasons
 * adopts the caller's, and both Fill and SetReasons free what the record held before.
 */
#include "featuremodel/QVFaceDiagnosisInfo.h"

QVFaceDiagnosisInfo::~QVFaceDiagnosisInfo() { Clear(); }

void QVFaceDiagnosisInfo::Clear() {
    Groups::POSITION pos = m_groups.GetStartPosition();
    while (pos) {
        AQVList<int>* faces = nullptr;
        QVCodeEntry entry{};
        m_groups.GetNextAssoc(pos, faces, entry);
        delete faces;
    }
    m_groups.RemoveAll();
}

void QVFaceDiagnosisInfo::Fill(const Groups& groups) {
    if (&groups == &m_groups) return;
    Groups copy;
    Groups::POSITION pos = groups.GetStartPosition();
    while (pos) {
        AQVList<int>* faces = nullptr;
        QVCodeEntry entry{};
        groups.GetNextAssoc(pos, faces, entry);
        copy.SetAt(faces ? new AQVList<int>(*faces) : nullptr, entry);
    }
    // The copy is complete before the old lists are freed, because the given map may share lists
    // with this one, as a map filled by GetReasons does.
    Clear();
    m_groups = copy;
}

void QVFaceDiagnosisInfo::SetReasons(const Groups& groups) {
    if (&groups == &m_groups) return;
    const Groups taken = groups;
    // Lists handed back in the new map stay alive; the others held so far are freed.
    Groups::POSITION pos = m_groups.GetStartPosition();
    while (pos) {
        AQVList<int>* faces = nullptr;
        QVCodeEntry entry{};
        m_groups.GetNextAssoc(pos, faces, entry);
        if (!taken.Contains(faces)) delete faces;
    }
    m_groups.RemoveAll();
    m_groups = taken;
}

QVErrorInfo* QVFaceDiagnosisInfo::Clone() const {
    auto* copy = new QVFaceDiagnosisInfo;
    copy->Fill(m_groups);
    return copy;
}
