/*
 * Implements a placement record with two separately flagged frames, a user feature that owns its
 * template name and its frame, and a chain that owns a list of features. The frame's setters and
 * getters go through two shared helpers, so both frames follow the same rules for null arguments
 * and unset values. The chain notes a reference for each member it takes in and drops it when the
 * member leaves, and a member deleted elsewhere is taken out of the list through the deletion
 * callback.
 */
#include "featuremodel/CMfgUserFeature.h"

#include <cstring>

namespace {

int CopyOut(int set, const double* from, double* to, int n) {
    if (!to || !set) return 0;
    std::memcpy(to, from, sizeof(double) * static_cast<std::size_t>(n));
    return 1;
}

// One flag covers origin and matrix together, so a frame can't end up with a new origin beside an
// old matrix: both pointers are tested before either copy.
void CopyIn(int& set, double* origin, double* matrix, const double* o, const double* m) {
    if (!o || !m) {
        set = 0;
        return;
    }
    std::memcpy(origin, o, sizeof(double) * 3);
    std::memcpy(matrix, m, sizeof(double) * 9);
    set = 1;
}

}  // namespace

void CMfgFeatureFrame::SetAbsolute(const double origin[3], const double matrix[9]) {
    CopyIn(m_absoluteSet, m_absoluteOrigin, m_absoluteMatrix, origin, matrix);
}

void CMfgFeatureFrame::SetRelative(const double origin[3], const double matrix[9]) {
    CopyIn(m_relativeSet, m_relativeOrigin, m_relativeMatrix, origin, matrix);
}

int CMfgFeatureFrame::GetAbsoluteOrigin(double origin[3]) const { return CopyOut(m_absoluteSet, m_absoluteOrigin, origin, 3); }
int CMfgFeatureFrame::GetAbsoluteMatrix(double matrix[9]) const { return CopyOut(m_absoluteSet, m_absoluteMatrix, matrix, 9); }
int CMfgFeatureFrame::GetRelativeOrigin(double origin[3]) const { return CopyOut(m_relativeSet, m_relativeOrigin, origin, 3); }
int CMfgFeatureFrame::GetRelativeMatrix(double matrix[9]) const { return CopyOut(m_relativeSet, m_relativeMatrix, matrix, 9); }

CMfgUserFeature::CMfgUserFeature(const char* templateName) {
    if (!templateName) return;
    const std::size_t n = std::strlen(templateName);
    m_pTemplateName = new char[n + 1];
    // The count n + 1 takes the terminating zero along.
    std::memcpy(m_pTemplateName, templateName, n + 1);
}

CMfgUserFeature::~CMfgUserFeature() {
    delete[] m_pTemplateName;
    m_pTemplateName = nullptr;
    delete m_pFrame;
    m_pFrame = nullptr;
}

void CMfgUserFeature::SetFrame(CMfgFeatureFrame* frame) {
    // Without this test, passing the held frame again would delete it and then store the dangling
    // pointer.
    if (frame == m_pFrame) return;
    delete m_pFrame;
    m_pFrame = frame;
}

void CMfgUserFeature::GetInverseFaceCorrespondence(AQVOrderedMap<int, int>& map) const {
    AQVOrderedMap<int, int>::POSITION pos = m_Correspondence.GetStartPosition();
    // The guard limits the loop to the number of entries, whatever the position does. The caller's
    // map is not cleared first, so its other entries stay.
    for (int guard = m_Correspondence.GetCount(); pos && guard > 0; --guard) {
        int key = 0, value = 0;
        m_Correspondence.GetNextAssoc(pos, key, value);
        map.SetAt(value, key);
    }
}

CMfgFeatureChain::~CMfgFeatureChain() {
    // Members are owned; one listed twice (through SetFeatures) is deleted once.
    while (!m_Members.IsEmpty()) {
        CMfgFeature* member = static_cast<CMfgFeature*>(m_Members.RemoveHead());
        if (!member) continue;
        while (CMfgPtrList::POSITION pos = m_Members.Find(member)) m_Members.RemoveAt(pos);
        DropReference(member);
        if (IsLiveFeature(member)) delete member;
    }
}

void CMfgFeatureChain::OnReferencedFeatureDeleted(CMfgFeature* deleted) {
    while (CMfgPtrList::POSITION pos = m_Members.Find(deleted)) m_Members.RemoveAt(pos);
    CMfgFeature::OnReferencedFeatureDeleted(deleted);
}

void CMfgFeatureChain::GetFaces(AQVList<int>& faces) {
    for (CMfgPtrList::POSITION pos = m_Members.GetHeadPosition(); pos;) {
        CMfgFeature* member = static_cast<CMfgFeature*>(m_Members.GetNext(pos));
        if (!member) continue;
        // Each member fills a list of its own, so its GetFaces never sees the faces gathered so
        // far; the merge then removes repeats between members.
        AQVList<int> own;
        member->GetFaces(own);
        faces.AddAllUnique(own);
    }
}

void CMfgFeatureChain::AddFeature(CMfgFeature* feature) {
    // A chain holding itself would recurse without end in GetFaces.
    if (!feature || feature == this || m_Members.Find(feature)) return;
    m_Members.AddTail(feature);
    NoteReference(feature);
}

void CMfgFeatureChain::SetFeatures(const CMfgPtrList& list) {
    // The references are dropped while the list still names the old members. These are not
    // deleted, so they pass to the caller.
    for (CMfgPtrList::POSITION pos = m_Members.GetHeadPosition(); pos;)
        DropReference(static_cast<CMfgFeature*>(m_Members.GetNext(pos)));
    m_Members.RemoveAll();
    for (CMfgPtrList::POSITION pos = list.GetHeadPosition(); pos;) {
        CMfgFeature* f = static_cast<CMfgFeature*>(list.GetNext(pos));
        // A repeated pointer is stored again here, unlike in AddFeature, which is why the
        // destructor and the deletion callback remove every occurrence.
        if (f == this) continue;
        m_Members.AddTail(f);
        NoteReference(f);
    }
}
