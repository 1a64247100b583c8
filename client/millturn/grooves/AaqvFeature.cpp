#include "millturn/grooves/AaqvFeature.h"

#include <cstring>

#include "millturn/grooves/AaqvConstraint.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/AaqvProfilePlane.h"
#include "millturn/grooves/TqvTurnedProfile.h"

namespace {

char* CopyFeatureText(const char* text) {
    const std::size_t n = text ? std::strlen(text) : 0;
    char* copy = new char[n + 1];
    if (n) std::memcpy(copy, text, n);
    copy[n] = '\0';
    return copy;
}

}  // namespace

AaqvFeature::AaqvFeature() : m_name(CopyFeatureText("DUMMY")) {}

AaqvFeature::AaqvFeature(const char* name) : m_name(CopyFeatureText(name)) {}

AaqvFeature::~AaqvFeature() {
    delete[] m_name;
    for (int i = 0; i < m_segments.GetCount(); ++i) delete m_segments[i];
    m_segments.RemoveAll();
    for (int i = 0; i < m_namesHeld; ++i) delete[] m_names[i];
    delete[] m_names;
    if (!m_toolBody.IsNull()) m_toolBody.DeleteBody();
    for (int i = 0; i < m_vertexList.GetCount(); ++i) delete m_vertexList[i];
    m_vertexList.RemoveAll();
}

AaqvEdge* AaqvFeature::GetEdge(int i) const {
    const int k = 2 * i + 1;
    if (k < 1 || k >= m_entities.num_entry() - 1) return nullptr;
    auto* entity = static_cast<AaqvEntity*>(m_entities[k]);
    return entity && entity->IsKind(1) ? static_cast<AaqvEdge*>(entity) : nullptr;
}

AaqvVertex* AaqvFeature::GetVertex(int i) const {
    const int k = 2 * i;
    if (k < 0 || k >= m_entities.num_entry()) return nullptr;
    auto* entity = static_cast<AaqvEntity*>(m_entities[k]);
    return entity && entity->IsKind(2) ? static_cast<AaqvVertex*>(entity) : nullptr;
}

AaqvEntity* AaqvFeature::GetEntity(int k) const {
    if (k < 0 || k >= m_entities.num_entry()) return nullptr;
    return static_cast<AaqvEntity*>(m_entities[k]);
}

void AaqvFeature::AddEntity(AaqvEntity* entity, int atFront) {
    if (!entity) return;
    if (m_entities.num_entry() % 2 == 0)
        ++m_vertexCount;
    else
        ++m_edgeCount;
    if (atFront == 1)
        m_entities.ins(entity, 0);
    else
        m_entities.push(entity);
}

int AaqvFeature::InsertEntity(AaqvEntity* entity, AaqvEntity* anchor) {
    if (!entity || !anchor) return 0;
    int at = 0;
    if (m_entities.find(anchor, &at) && (anchor->IsKind(1) || anchor->IsKind(2))) m_entities.ins(entity, at);
    const int n = m_entities.num_entry();
    m_edgeCount = n / 2;
    m_vertexCount = n / 2 + 1;
    return 0;
}

int AaqvFeature::RemoveEntity(AaqvEntity* entity) {
    if (!entity || !m_entities.find(entity)) return 0;
    if (entity->IsKind(1))
        --m_edgeCount;
    else
        --m_vertexCount;
    return m_entities.remove(entity);
}

int AaqvFeature::FindEntity(AaqvEntity* entity, int* index) const { return m_entities.find(entity, index); }

AQVList<int> AaqvFeature::GetEdgeFaceTags(const AaqvEdge* edge) const {
    return edge ? edge->GetFaceTags() : AQVList<int>();
}

AQVList<int> AaqvFeature::GetAllFaceTags() const {
    AQVList<int> tags;
    for (int i = 0; i < m_edgeCount; ++i) {
        const AaqvEdge* edge = GetEdge(i);
        if (!edge) continue;
        for (int k = 0; k < edge->faceTags.GetCount(); ++k) tags.AddUnique(edge->faceTags[k]);
    }
    return tags;
}

void AaqvFeature::SetNames(const char* const* texts) {
    if (!texts || m_nameCount <= 0) return;
    for (int i = 0; i < m_namesHeld; ++i) delete[] m_names[i];
    delete[] m_names;
    m_names = new char*[m_nameCount];
    m_namesHeld = m_nameCount;
    for (int i = 0; i < m_nameCount; ++i) m_names[i] = CopyFeatureText(texts[i]);
}

int AaqvFeature::GetDirectionAndDimensions(QVUnitVector& direction, double& bottomWidth, double& wallDistance,
                                           double& width, double& minDepth, double& maxDepth,
                                           double& bottomRadius) const {
    direction = m_openingDirection;
    bottomWidth = m_bottomWidth;
    wallDistance = m_wallDistance;
    width = m_width;
    minDepth = m_minDepth;
    maxDepth = m_maxDepth;
    bottomRadius = m_bottomRadius;
    return 1;
}

void AaqvFeature::GetElementList(AQVList<TqvEdgeElement*>& list) const {
    if (&list != &m_elementList) list = m_elementList;
}

int AaqvFeature::SetElementList(const AQVList<TqvEdgeElement*>& list) {
    if (&list != &m_elementList) m_elementList = list;
    m_elementCount = m_elementList.GetCount();
    return m_elementCount;
}

void AaqvFeature::GetVertexList(AQVList<TqvVertex*>& list) const {
    if (&list != &m_vertexList) list = m_vertexList;
}

void AaqvFeature::SetVertexList(const AQVList<TqvVertex*>& list) {
    if (&list != &m_vertexList) m_vertexList = list;
}

int AaqvFeature::NameIs(const char* name, const char* const* names, int count) {
    if (!name) return 0;
    for (int i = 0; i < count; ++i)
        if (std::strcmp(name, names[i]) == 0) return 1;
    return 0;
}

int AaqvFeature::IsVGroove() const {
    static const char* const names[] = {"ID V Groove", "OD V Groove"};
    return NameIs(m_name, names, 2);
}

int AaqvFeature::IsRadiusGroove() const {
    static const char* const names[] = {"RF Radius Groove", "OD Radius Groove",         "LF Radius Groove",
                                        "ID Radius Groove", "OD Tangent Radius Groove", "ID Tangent Radius Groove"};
    return NameIs(m_name, names, 6);
}

int AaqvFeature::IsTangentRadiusGroove() const {
    static const char* const names[] = {"OD Tangent Radius Groove", "ID Tangent Radius Groove"};
    return NameIs(m_name, names, 2);
}

int AaqvFeature::IsDoveTailGroove() const {
    static const char* const names[] = {"OD DoveTail Groove", "OD Chamfer DoveTail Groove"};
    return NameIs(m_name, names, 2);
}

int AaqvFeature::IsVirtualInclinedGroove() const {
    static const char* const names[] = {"OD Virtual Inclined Groove - Type 1", "OD Virtual Inclined Groove - Type 2",
                                        "OD Virtual Inclined Groove - Type 3"};
    return NameIs(m_name, names, 3);
}

int AaqvFeature::IsOpenGenericGroove() const {
    static const char* const names[] = {"Generic Groove"};
    return NameIs(m_name, names, 1) && (m_subType == 1 || m_subType == 2) ? 1 : 0;
}

int AaqvFeature::IsContourGroove() const {
    static const char* const names[] = {"OD Contour Groove", "ID Contour Groove", "RF Contour Groove",
                                        "LF Contour Groove"};
    return NameIs(m_name, names, 4);
}

int AaqvFeature::FirstEdgeHasConvexEnds() const {
    const AaqvEdge* edge = GetEdge(0);
    if (!edge || !edge->prev || !edge->next) return 0;
    const AaqvVertexConstraint convex(1);
    return edge->prev->Matches(&convex) && edge->next->Matches(&convex) ? 1 : 0;
}

void AaqvFeature::AssignWallIndices() {
    const int E = m_edgeCount;
    if (IsDoveTailGroove()) {
        if (FirstEdgeHasConvexEnds()) {
            m_firstWallIndex = 1;
            m_lastWallIndex = E - 2;
        } else {
            m_firstWallIndex = 0;
            m_lastWallIndex = E - 1;
        }
        const AaqvEdge* following = aaqv::EdgeAfter(GetEdge(m_firstWallIndex));
        if (!following) return;
        m_bottomIndex = m_firstWallIndex + 1 + (following->isCornerBlend ? 1 : 0);
        return;
    }
    if (E == 2) {
        m_firstWallIndex = 0;
        m_lastWallIndex = 1;
        SetTangentRadiusBottom();
        return;
    }
    if (E == 1) {
        m_firstWallIndex = 0;
        m_lastWallIndex = 0;
        return;
    }
    const AaqvEdge* first = GetEdge(0);
    if (!first) return;
    m_firstWallIndex = first->isCornerBlend ? 1 : 0;
    const AaqvEdge* following = aaqv::EdgeAfter(GetEdge(m_firstWallIndex));
    if (!following) return;
    m_bottomIndex = m_firstWallIndex + 1 + (following->isCornerBlend ? 1 : 0);
    if (IsVGroove()) m_bottomIndex = -1;
    const AaqvEdge* last = GetEdge(E - 1);
    if (!last) return;
    m_lastWallIndex = last->isCornerBlend ? E - 2 : E - 1;
    if (m_bottomIndex >= E && m_name && std::strcmp(m_name, "Generic Groove") == 0 &&
        (first->curveType != 0 || last->curveType != 0)) {
        m_firstWallIndex = 0;
        m_bottomIndex = 1;
        m_lastWallIndex = E - 1;
    }
}

void AaqvFeature::DropCornerBlends() {
    if (m_trimmed) return;
    const int n = m_entities.num_entry();
    if (m_trimEnd) {
        const int edgesBefore = m_edgeCount;
        if (n >= 2) {
            auto* vertex = static_cast<AaqvEntity*>(m_entities[n - 1]);
            auto* edge = static_cast<AaqvEntity*>(m_entities[n - 2]);
            RemoveEntity(vertex);
            RemoveEntity(edge);
        }
        m_trimmed = 1;
        if (edgesBefore == m_lastWallIndex + 1) --m_lastWallIndex;
    } else if (m_trimStart) {
        if (n >= 2) {
            auto* vertex = static_cast<AaqvEntity*>(m_entities[0]);
            auto* edge = static_cast<AaqvEntity*>(m_entities[1]);
            RemoveEntity(vertex);
            RemoveEntity(edge);
        }
        m_trimmed = 1;
        --m_virtualSideIndex;
        --m_firstWallIndex;
        --m_lastWallIndex;
        --m_bottomIndex;
    }
}

AaqvEdge* AaqvFeature::PrecedingEdge() const { return aaqv::EdgeBefore(GetEdge(0)); }

AaqvEdge* AaqvFeature::FollowingEdge() const { return aaqv::EdgeAfter(GetEdge(m_edgeCount - 1)); }
