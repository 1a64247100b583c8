#include "udf/UdfTemplateData.h"

#include <cstring>
#include <vector>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVBody.h"
#include "modelutil/FaceLoops.h"

// ---------------------------------------------------------------------------------------------
// UdfEntityIdMap
// ---------------------------------------------------------------------------------------------

namespace {

// Hands the entries of the map to visit(id, tag) in the map's order, at most as many as it holds,
// until visit returns nonzero.
template <class Visit>
void VisitEntries(const AQVOrderedMap<UdfEntityIdMap::Id, int>& map, Visit visit) {
    AQVOrderedMap<UdfEntityIdMap::Id, int>::POSITION pos = map.GetStartPosition();
    for (int guard = map.GetCount(); pos && guard > 0; --guard) {
        UdfEntityIdMap::Id id = 0;
        int tag = 0;
        map.GetNextAssoc(pos, id, tag);
        if (visit(id, tag)) return;
    }
}

}  // namespace

UdfEntityIdMap::UdfEntityIdMap(const UdfEntityIdMap& other) {
    if (other.m_map) m_map = new AQVOrderedMap<Id, int>(*other.m_map);
}

UdfEntityIdMap& UdfEntityIdMap::operator=(const UdfEntityIdMap& other) {
    if (this == &other) return *this;
    Release();
    m_map = new AQVOrderedMap<Id, int>;
    if (other.m_map) *m_map = *other.m_map;
    return *this;
}

void UdfEntityIdMap::Release() {
    delete m_map;
    m_map = nullptr;
}

int UdfEntityIdMap::GetTag(Id id) const {
    int tag = 0;
    if (m_map && m_map->Lookup(id, tag)) return tag;
    return 0;
}

UdfEntityIdMap::Id UdfEntityIdMap::GetId(int tag) const {
    if (!m_map) return 0;
    Id found = 0;
    VisitEntries(*m_map, [&](Id id, int value) {
        if (value != tag) return 0;
        found = id;
        return 1;
    });
    return found;
}

void UdfEntityIdMap::Set(Id id, int tag) {
    if (!m_map) m_map = new AQVOrderedMap<Id, int>;
    m_map->SetAt(id, tag);
}

int UdfEntityIdMap::RemoveId(Id id) { return m_map && id != 0 ? m_map->RemoveKey(id) : 0; }

int UdfEntityIdMap::GetIds(Id* out) const {
    if (!m_map || !out) return 0;
    int n = 0;
    VisitEntries(*m_map, [&](Id id, int) {
        out[n++] = id;
        return 0;
    });
    return n;
}

int UdfEntityIdMap::GetTags(int* out) const {
    if (!m_map || !out) return 0;
    int n = 0;
    VisitEntries(*m_map, [&](Id, int tag) {
        out[n++] = tag;
        return 0;
    });
    return n;
}

// ---------------------------------------------------------------------------------------------
// UdfTemplateDataBase
// ---------------------------------------------------------------------------------------------

UdfTemplateDataBase::UdfTemplateDataBase(const UdfTemplateDataBase& other) { SetFeatureName(other.m_name); }

UdfTemplateDataBase::~UdfTemplateDataBase() {
    delete[] m_name;
    m_name = nullptr;
}

void UdfTemplateDataBase::SetFeatureName(const char* text) {
    if (!text) return;
    const std::size_t n = std::strlen(text);
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    delete[] m_name;
    m_name = copy;
}

// ---------------------------------------------------------------------------------------------
// UdfFacesetTemplateData
// ---------------------------------------------------------------------------------------------

namespace {

UdfEntityIdMap* CopyOf(const UdfEntityIdMap* map) { return map ? new UdfEntityIdMap(*map) : new UdfEntityIdMap; }

}  // namespace

UdfFacesetTemplateData::UdfFacesetTemplateData(int body, const AQVList<int>& featureFaces, const char* name,
                                               const UdfFacesetTemplateOptions* options, const UdfEntityIdMap* ids)
    : m_body(body), m_featureFaces(featureFaces) {
    SetFeatureName(name);
    if (options) m_options = *options;
    ComputeBaseFaces();
    m_templateIds = CopyOf(ids);
}

UdfFacesetTemplateData::UdfFacesetTemplateData(const UdfFacesetTemplateData& other)
    : UdfTemplateDataBase(other),
      m_body(other.m_body),
      m_featureFaces(other.m_featureFaces),
      m_baseFaces(other.m_baseFaces),
      m_options(other.m_options),
      m_templateIds(CopyOf(other.m_templateIds)),
      m_targetGraphIds(CopyOf(other.m_targetGraphIds)),
      m_partIds(other.m_partIds ? new UdfEntityIdMap(*other.m_partIds) : nullptr),
      m_marksReleased(other.m_marksReleased),
      m_markFaces(other.m_markFaces),
      m_referenceFaces(other.m_referenceFaces),
      m_variableAngleFaces(other.m_variableAngleFaces) {}

UdfFacesetTemplateData::~UdfFacesetTemplateData() {
    delete m_templateIds;
    delete m_targetGraphIds;
    delete m_partIds;
    m_templateIds = m_targetGraphIds = m_partIds = nullptr;
}

UdfEntityIdMap* UdfFacesetTemplateData::GetIdMap(int kind) const {
    switch (kind) {
        case 0: return m_templateIds;
        case 1: return m_targetGraphIds;
        case 2: return m_partIds;
        default: return nullptr;
    }
}

void UdfFacesetTemplateData::ComputeBaseFaces() {
    for (int i = 0; i < m_featureFaces.GetCount(); ++i) {
        QVTagList neighbours;
        if (!GetAdjacentFaces(MILFace(m_featureFaces[i]), neighbours).IsOk()) continue;
        for (int j = 0; j < neighbours.GetCount(); ++j) {
            const int face = neighbours[j];
            if (face != 0 && !m_featureFaces.Find(face)) m_baseFaces.AddUnique(face);
        }
    }
}

int UdfFacesetTemplateData::IsConnected() const {
    const int n = m_featureFaces.GetCount();
    if (n == 0) return 0;
    // One walk through shared edges from the first face; every face must be reached.
    std::vector<int> reached(static_cast<size_t>(n), 0);
    std::vector<int> stack{0};
    reached[0] = 1;
    int count = 1;
    while (!stack.empty()) {
        const int at = stack.back();
        stack.pop_back();
        for (int j = 0; j < n; ++j) {
            if (reached[static_cast<size_t>(j)]) continue;
            if (m_featureFaces[j] == m_featureFaces[at] ||
                AreFacesAdjacent(MILFace(m_featureFaces[at]), MILFace(m_featureFaces[j]))) {
                reached[static_cast<size_t>(j)] = 1;
                ++count;
                stack.push_back(j);
            }
        }
    }
    return count == n ? 1 : 0;
}

UdfFacesetTemplateData* UdfFacesetTemplateData::BuildTemplateBody() const {
    if (m_body == 0 || !m_templateIds) return nullptr;
    QVTagList bodyFaces;
    if (!QVBody(m_body).MILBody::GetAllFaces(bodyFaces).IsOk() || bodyFaces.GetCount() == 0) return nullptr;

    auto* t = new UdfFacesetTemplateData;
    t->m_body = m_body;
    t->m_options = m_options;
    t->m_marksReleased = m_marksReleased;
    t->m_markFaces = m_markFaces;
    t->CopyFeatureName(*this);
    t->m_templateIds = new UdfEntityIdMap;
    UdfEntityIdMap part;
    // The template faces in the body's face order, numbered from 1 unless the selection brought
    // its own ids.
    UdfEntityIdMap::Id counter = 0;
    const int numbered = m_templateIds->GetCount() == 0;
    for (int i = 0; i < bodyFaces.GetCount(); ++i) {
        const int face = bodyFaces[i];
        const int isFeature = m_featureFaces.Find(face);
        if (!isFeature && !m_baseFaces.Find(face)) continue;
        const UdfEntityIdMap::Id id = numbered ? ++counter : m_templateIds->GetId(face);
        if (id > 0) {
            t->m_templateIds->Set(id, face);
            part.Set(id, face);
        }
        (isFeature ? t->m_featureFaces : t->m_baseFaces).Append(face);
    }
    t->m_partIds = new UdfEntityIdMap(m_partIds ? *m_partIds : part);
    for (int i = 0; i < m_featureFaces.GetCount(); ++i) {
        const int face = m_featureFaces[i];
        if (face == 0) continue;
        if (m_referenceFaces.Find(face))
            t->m_referenceFaces.Append(face);
        else if (m_variableAngleFaces.Find(face))
            t->m_variableAngleFaces.Append(face);
    }
    return t;
}
