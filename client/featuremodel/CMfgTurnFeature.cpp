#include "featuremodel/CMfgTurnFeature.h"

#include <cstring>
#include <unordered_set>

#include "featuremodel/FeatureLists.h"

namespace {

using featurelists::RemoveAllNodesOf;

// Owned fillet features.
void DeleteFeatures(CMfgPtrList& list) { featurelists::DeleteOwnedFeatures(list); }

// Deletes each segment once, even when the list holds it more than once, and empties the list.
void DeleteSegmentsOnce(TurnSegmentList& list) {
    std::unordered_set<QVProfileSegment*> seen;
    for (int i = 0; i < list.GetCount(); ++i) seen.insert(list[i]);
    list.RemoveAll();
    for (QVProfileSegment* s : seen) delete s;
}

}  // namespace

CMfgTurnFeature::~CMfgTurnFeature() {
    DeleteSegmentsOnce(m_Profile);
    if (m_pOrderedProfile) {
        DeleteSegmentsOnce(*m_pOrderedProfile);
        delete m_pOrderedProfile;
        m_pOrderedProfile = nullptr;
    }
    DeleteFeatures(m_TopFillets);
    DeleteFeatures(m_BottomFillets);
}

void CMfgTurnFeature::GetFaces(AQVList<int>& faces) {
    faces.AddAllUnique(m_OwnFaces);
    faces.AddAllUnique(m_PrimaryFaces);
    faces.AddAllUnique(m_OtherFaces);
    faces.AddAllUnique(m_ElementFaces);
}

int CMfgTurnFeature::GetDirection(double dir[3]) {
    Copy3(m_FeatureAxis, dir);
    return 1;
}

void CMfgTurnFeature::ReplaceTracked(CMfgPtrList& field, const CMfgPtrList& list) {
    ReleaseTracked(field);
    field.AddTailList(&list);
    for (CMfgPtrList::POSITION pos = field.GetHeadPosition(); pos;)
        NoteReference(static_cast<CMfgFeature*>(field.GetNext(pos)));
}

void CMfgTurnFeature::ReleaseTracked(CMfgPtrList& field) {
    for (CMfgPtrList::POSITION pos = field.GetHeadPosition(); pos;)
        DropReference(static_cast<CMfgFeature*>(field.GetNext(pos)));
    field.RemoveAll();
}

void CMfgEndProfileFeature::OnReferencedFeatureDeleted(CMfgFeature* deleted) {
    RemoveAllNodesOf(m_Members, deleted);
    CMfgTurnFeature::OnReferencedFeatureDeleted(deleted);
}

CMfgGrooveProfileFeature::~CMfgGrooveProfileFeature() {
    DeleteQVProfile(m_PathProfile);
    if (m_pOrderedPath) {
        m_pOrderedPath->RemoveAll();
        delete m_pOrderedPath;
        m_pOrderedPath = nullptr;
    }
    ClearSegmentFaces();
    ReleaseTracked(m_Members);
    ReleaseTracked(m_Grouped);
}

void CMfgGrooveProfileFeature::OnReferencedFeatureDeleted(CMfgFeature* deleted) {
    RemoveAllNodesOf(m_Members, deleted);
    RemoveAllNodesOf(m_Grouped, deleted);
    CMfgTurnFeature::OnReferencedFeatureDeleted(deleted);
}

void CMfgGrooveProfileFeature::GetPathProfile(TurnSegmentList& profile) {
    if (m_PathProfile.GetCount() > 0) {
        profile = m_PathProfile;
        return;
    }
    if (GetType() != 26) return;
    for (CMfgPtrList::POSITION pos = m_Members.GetHeadPosition(); pos;) {
        CMfgFeature* member = static_cast<CMfgFeature*>(m_Members.GetNext(pos));
        if (!member || member->GetType() != 24) continue;
        if (CMfgTurnFeature* groove = dynamic_cast<CMfgTurnFeature*>(member)) groove->GetProfile(profile);
        return;
    }
}

int CMfgGrooveProfileFeature::SetPathProfile(const TurnSegmentList& profile) {
    DeleteQVProfile(m_PathProfile);
    for (int i = 0; i < profile.GetCount(); ++i)
        if (profile[i]) m_PathProfile.Append(new QVProfileSegment(*profile[i]));
    return m_PathProfile.GetCount();
}

void CMfgGrooveProfileFeature::ClearSegmentFaces() {
    AQVOrderedMap<QVProfileSegment*, int>::POSITION pos = m_SegmentFaces.GetStartPosition();
    for (int guard = m_SegmentFaces.GetCount(); pos && guard > 0; --guard) {
        QVProfileSegment* key = nullptr;
        int face = 0;
        m_SegmentFaces.GetNextAssoc(pos, key, face);
        delete key;
    }
    m_SegmentFaces.RemoveAll();
}

void CMfgGrooveProfileFeature::SetSegmentFaces(const AQVOrderedMap<QVProfileSegment*, int>& map) {
    ClearSegmentFaces();
    AQVOrderedMap<QVProfileSegment*, int>::POSITION pos = map.GetStartPosition();
    for (int guard = map.GetCount(); pos && guard > 0; --guard) {
        QVProfileSegment* key = nullptr;
        int face = 0;
        map.GetNextAssoc(pos, key, face);
        if (key) m_SegmentFaces.SetAt(new QVProfileSegment(*key), face);
    }
}

CMfgUserTurnProfileFeature::~CMfgUserTurnProfileFeature() {
    FreeNames();
    FreeVertices();
}

void CMfgUserTurnProfileFeature::FreeNames() {
    for (int i = 0; i < m_nHeldNames; ++i) delete[] m_pNames[i];
    delete[] m_pNames;
    m_pNames = nullptr;
    m_nHeldNames = 0;
}

void CMfgUserTurnProfileFeature::FreeVertices() {
    for (int i = 0; i < m_nHeldVertices; ++i) delete[] m_pVertices[i];
    delete[] m_pVertices;
    m_pVertices = nullptr;
    m_nHeldVertices = 0;
}

void CMfgUserTurnProfileFeature::SetNames(const char* const* names) {
    if (!names || m_nNames <= 0) return;
    FreeNames();
    m_pNames = new char*[m_nNames];
    m_nHeldNames = m_nNames;
    for (int i = 0; i < m_nNames; ++i) {
        const char* text = names[i] ? names[i] : "";
        const std::size_t n = std::strlen(text);
        m_pNames[i] = new char[n + 1];
        std::memcpy(m_pNames[i], text, n + 1);
    }
}

const char* CMfgUserTurnProfileFeature::GetName(int i) const {
    return i >= 0 && i < m_nHeldNames ? m_pNames[i] : nullptr;
}

void CMfgUserTurnProfileFeature::SetVertices(double** vertices) {
    if (vertices == m_pVertices) {
        m_nHeldVertices = vertices ? m_nVertices : 0;
        return;
    }
    FreeVertices();
    m_pVertices = vertices;
    // The array holds as many positions as the vertex count says when it is handed over.
    m_nHeldVertices = vertices && m_nVertices > 0 ? m_nVertices : 0;
}

CMfgGrooveFeature::~CMfgGrooveFeature() {
    DeleteFeatures(m_SideFilletsA);
    DeleteFeatures(m_SideFilletsB);
    DeleteQVProfile(m_SegmentA);
    DeleteQVProfile(m_SegmentB);
}

const char* GetGrooveKindLabel(int kind) {
    switch (kind) {
        case 1: return "Groove ";
        case 2: return "Face Groove ";
        case 3: return "Neck Groove";
        case 4: return "Vee Groove ";
        case 5: return "Radius Groove ";
        case 6: return "DoveTail Groove ";
        case 7: return "Generic Groove ";
        default: return "";
    }
}
