#include "millturn/grooves/TqvTurnedProfile.h"

#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/AaqvFeature.h"
#include "millturn/grooves/TqvEdgeElement.h"

namespace {

void PutXYZ(const QVPosition& p, double out[3]) {
    out[0] = p.x();
    out[1] = p.y();
    out[2] = p.z();
}

void PutXYZ(const QVVector& v, double out[3]) {
    out[0] = v.x();
    out[1] = v.y();
    out[2] = v.z();
}

AaqvEdge* EntityAsEdge(AaqvEntity* entity) {
    return entity && entity->IsKind(1) ? static_cast<AaqvEdge*>(entity) : nullptr;
}

AaqvVertex* EntityAsVertex(AaqvEntity* entity) {
    return entity && entity->IsKind(2) ? static_cast<AaqvVertex*>(entity) : nullptr;
}

// Sets the i-th handle to the i-th element when the counts agree.
int FillElementHandles(const AQVList<TqvEdgeElement*>& elements, AQVList<TqvEdgeElem*>& elems) {
    if (elems.GetCount() != elements.GetCount()) return 0;
    for (int i = 0; i < elems.GetCount(); ++i)
        if (elems[i]) elems[i]->Set(elements[i]);
    return 1;
}

}  // namespace

// ---- Edge elements -------------------------------------------------------------------------------

void TqvEdgeElem::GetFirstFaceTag(int& out) const {
    if (m_element) out = m_element->firstFace.GetTag();
}
void TqvEdgeElem::GetSecondFaceTag(int& out) const {
    if (m_element) out = m_element->secondFace.GetTag();
}
void TqvEdgeElem::GetThirdFaceTag(int& out) const {
    if (m_element) out = m_element->thirdFace.GetTag();
}
void TqvEdgeElem::GetCurveTag(int& out) const {
    if (m_element) out = m_element->curve.GetTag();
}
void TqvEdgeElem::GetStartPoint(double out[3]) const {
    if (m_element) PutXYZ(m_element->start, out);
}
void TqvEdgeElem::GetEndPoint(double out[3]) const {
    if (m_element) PutXYZ(m_element->end, out);
}
void TqvEdgeElem::GetFaceTags(AQVList<int>& out) const {
    if (!m_element) return;
    for (int i = 0; i < m_element->faceTags.GetCount(); ++i) out.Append(m_element->faceTags[i]);
}

// ---- Edges -----------------------------------------------------------------------------------------

TqvEdge::TqvEdge(AaqvEdge* edge) : TqvEntity(edge), m_edge(edge) {}

void TqvEdge::SetEntity(AaqvEdge* edge) {
    m_edge = edge;
    m_entity = edge;
}

void TqvEdge::GetStartVertex(TqvVertex& out) const {
    if (m_edge) out.SetEntity(EntityAsVertex(m_edge->prev));
}
void TqvEdge::GetEndVertex(TqvVertex& out) const {
    if (m_edge) out.SetEntity(EntityAsVertex(m_edge->next));
}
void TqvEdge::GetPrevEdge(TqvEdge& out) const {
    if (m_edge && m_edge->prev) out.SetEntity(EntityAsEdge(m_edge->PrevPrevRef()));
}
void TqvEdge::GetNextEdge(TqvEdge& out) const {
    if (m_edge && m_edge->next) out.SetEntity(EntityAsEdge(m_edge->NextNextRef()));
}
void TqvEdge::GetFaceNormalAt(const double point[3], double out[3]) const {
    if (m_edge) PutXYZ(m_edge->GetFaceNormalAt(QVPosition(point)), out);
}
void TqvEdge::GetTangentAt(const double point[3], double out[3]) const {
    if (m_edge) PutXYZ(m_edge->GetProfileTangentAt(QVPosition(point)), out);
}
void TqvEdge::GetCoEdgeTag(int& out) const {
    if (m_edge) out = m_edge->coEdge.GetTag();
}
void TqvEdge::GetEdgeTag(int& out) const {
    if (m_edge) out = m_edge->coEdge.IsNull() ? 0 : m_edge->coEdge.GetEdge().GetTag();
}
void TqvEdge::GetAdjacentFaceTag(int& out) const {
    if (m_edge) out = m_edge->GetAdjacentFace().GetTag();
}
void TqvEdge::GetModelFaceTag(int& out) const {
    if (m_edge) out = m_edge->modelFace.GetTag();
}
void TqvEdge::GetLength(double& out) const {
    if (m_edge) out = m_edge->GetLength();
}
int TqvEdge::IsCornerBlend() const { return m_edge && m_edge->isCornerBlend ? 1 : 0; }
int TqvEdge::GetBlendKind() const { return m_edge ? m_edge->GetBlendKind() : 2; }
int TqvEdge::GetElementCount() const { return m_edge ? m_edge->elements.GetCount() : 0; }
int TqvEdge::FillElements(AQVList<TqvEdgeElem*>& elems) const {
    return m_edge ? FillElementHandles(m_edge->elements, elems) : 0;
}

// ---- Vertices --------------------------------------------------------------------------------------

TqvVertex::TqvVertex(AaqvVertex* vertex) : TqvEntity(vertex), m_vertex(vertex) {}

void TqvVertex::SetEntity(AaqvVertex* vertex) {
    m_vertex = vertex;
    m_entity = vertex;
}

void TqvVertex::GetNextEdge(TqvEdge& out) const {
    if (m_vertex) out.SetEntity(EntityAsEdge(m_vertex->next));
}
void TqvVertex::GetPrevEdge(TqvEdge& out) const {
    if (m_vertex) out.SetEntity(EntityAsEdge(m_vertex->prev));
}
void TqvVertex::GetNextVertex(TqvVertex& out) const {
    if (m_vertex && m_vertex->next) out.SetEntity(EntityAsVertex(m_vertex->NextNextRef()));
}
void TqvVertex::GetPrevVertex(TqvVertex& out) const {
    if (m_vertex && m_vertex->prev) out.SetEntity(EntityAsVertex(m_vertex->PrevPrevRef()));
}
void TqvVertex::GetPosition(double out[3]) const {
    if (m_vertex) PutXYZ(m_vertex->GetPosition(), out);
}

// ---- Turned features -------------------------------------------------------------------------------

TqvFeature::TqvFeature(AaqvFeature* feature) : m_feature(feature) {}

TqvFeature::~TqvFeature() {
    delete m_feature;
    m_feature = nullptr;
    m_partner = nullptr;
    TqvSegmentFaceMap::POSITION pos = m_segmentFaces.GetStartPosition();
    while (pos) {
        QVProfileSegment* segment = nullptr;
        AQVList<int> faces;
        m_segmentFaces.GetNextAssoc(pos, segment, faces);
        delete segment;
    }
    m_segmentFaces.RemoveAll();
}

void TqvFeature::SetSegmentFaces(const TqvSegmentFaceMap& map) {
    if (&map == &m_segmentFaces) return;
    TqvSegmentFaceMap::POSITION pos = m_segmentFaces.GetStartPosition();
    while (pos) {
        QVProfileSegment* segment = nullptr;
        AQVList<int> faces;
        m_segmentFaces.GetNextAssoc(pos, segment, faces);
        if (!map.Contains(segment)) delete segment;
    }
    m_segmentFaces = map;
}

const char* TqvFeature::GetName() const { return m_feature ? m_feature->GetName() : nullptr; }
char** TqvFeature::GetNames() const { return m_feature ? m_feature->GetNames() : nullptr; }
int TqvFeature::GetNameCount() const { return m_feature ? m_feature->GetNameCount() : 0; }
int TqvFeature::GetVertexCount() const { return m_feature ? m_feature->GetVertexCount() : 0; }
int TqvFeature::GetEdgeCount() const { return m_feature ? m_feature->GetEdgeCount() : 0; }
int TqvFeature::GetEntityCount() const { return m_feature ? m_feature->GetEntityCount() : 0; }
double TqvFeature::GetVAngle() const { return m_feature ? m_feature->GetVAngle() : 0.0; }

int TqvFeature::GetFeatureClass() const {
    const int c = m_feature ? m_feature->GetFeatureClass() : 3;
    return c >= 0 && c <= 2 ? c : 3;
}

int TqvFeature::GetSubType() const {
    const int s = m_feature ? m_feature->GetSubType() : 6;
    return s >= 0 && s <= 5 ? s : 6;
}

void TqvFeature::GetEdge(TqvEdge& out, int i) const {
    if (m_feature) out.SetEntity(m_feature->GetEdge(i));
}

void TqvFeature::GetVertex(TqvVertex& out, int i) const {
    if (m_feature && i >= 0) out.SetEntity(m_feature->GetVertex(i));
}

void TqvFeature::GetEntity(TqvEntity& out, int k) const {
    if (!m_feature || k < 0) return;
    AaqvEntity* entity = m_feature->GetEntity(k);
    // A typed handle keeps its typed field in step with the entity.
    if (auto* edge = dynamic_cast<TqvEdge*>(&out)) {
        edge->SetEntity(EntityAsEdge(entity));
    } else if (auto* vertex = dynamic_cast<TqvVertex*>(&out)) {
        vertex->SetEntity(EntityAsVertex(entity));
    } else {
        out.SetEntity(entity);
    }
}

int TqvFeature::FindEntity(TqvEntity& e, int* index) const {
    if (!m_feature || !e.GetEntity()) return 0;
    return m_feature->FindEntity(e.GetEntity(), index);
}

void TqvFeature::GetBodyTag(int& out) const {
    if (m_feature) out = m_feature->GetBody().GetTag();
}

int TqvFeature::GetDirectionAndDimensions(double direction[3], double& bottomWidth, double& wallDistance,
                                          double& width, double& minDepth, double& maxDepth,
                                          double& bottomRadius) const {
    if (!m_feature) return 0;
    QVUnitVector u;
    const int answer =
        m_feature->GetDirectionAndDimensions(u, bottomWidth, wallDistance, width, minDepth, maxDepth, bottomRadius);
    PutXYZ(u, direction);
    return answer;
}

int TqvFeature::HasSeparateWalls() const { return m_feature ? m_feature->HasSeparateWalls() : 0; }
int TqvFeature::GetVirtualSideIndex() const { return m_feature ? m_feature->GetVirtualSideIndex() : 0; }
int TqvFeature::GetFirstWallIndex() const { return m_feature ? m_feature->GetFirstWallIndex() : 0; }
int TqvFeature::GetLastWallIndex() const { return m_feature ? m_feature->GetLastWallIndex() : 0; }
int TqvFeature::GetBottomIndex() const { return m_feature ? m_feature->GetBottomIndex() : 0; }

void TqvFeature::GetClosingClass(int& out) const {
    if (!m_feature) return;
    const int c = m_feature->ClassifyOrientation();
    out = c >= 0 && c <= 3 ? c : 4;
}

void TqvFeature::ComputeClosingPoint(double out[3]) const {
    if (!m_feature) return;
    QVPosition q;
    m_feature->ComputeClosingPoint(q, nullptr);
    PutXYZ(q, out);
}

void TqvFeature::GetClosingPoint(double out[3]) const {
    if (m_feature) PutXYZ(m_feature->GetClosingPoint(), out);
}

void TqvFeature::GetClosingPoint2(double out[3]) const {
    if (m_feature) PutXYZ(m_feature->GetClosingPoint2(), out);
}

void TqvFeature::GetPlacement(double matrix[9], double translation[3], double& scale, int& rotate, int& reflect,
                              int& shear) const {
    if (!m_feature) return;
    const QVTransf t = m_feature->GetPlacement();
    const QVMatrix& m = t.get_affine_part();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) matrix[3 * i + j] = m.element(i, j);
    PutXYZ(t.get_translation_part(), translation);
    scale = t.get_scaling_part();
    rotate = t.get_rotate_flag();
    reflect = t.get_reflect_flag();
    shear = t.get_shear_flag();
}

int TqvFeature::GetTrimEnd() const { return m_feature ? m_feature->GetTrimEnd() : 0; }
int TqvFeature::GetTrimStart() const { return m_feature ? m_feature->GetTrimStart() : 0; }

void TqvFeature::GetFirstElement(TqvEdgeElem& out) const {
    if (m_feature) out.Set(m_feature->GetFirstElement());
}
void TqvFeature::GetLastElement(TqvEdgeElem& out) const {
    if (m_feature) out.Set(m_feature->GetLastElement());
}
void TqvFeature::SetFirstElement(TqvEdgeElem& e) {
    if (!m_feature) return;
    TqvEdgeElement* element = nullptr;
    e.GetElement(element);
    m_feature->SetFirstElement(element);
}
void TqvFeature::SetLastElement(TqvEdgeElem& e) {
    if (!m_feature) return;
    TqvEdgeElement* element = nullptr;
    e.GetElement(element);
    m_feature->SetLastElement(element);
}

int TqvFeature::GetElementCount() const { return m_feature ? m_feature->GetElementCount() : 0; }

int TqvFeature::FillElements(AQVList<TqvEdgeElem*>& elems) const {
    if (!m_feature) return 0;
    AQVList<TqvEdgeElement*> elements;
    m_feature->GetElementList(elements);
    return FillElementHandles(elements, elems);
}

void TqvFeature::GetSegments(AQVList<QVProfileSegment*>& out) const {
    if (m_feature) out = m_feature->GetSegments();
}

void TqvFeature::GetVertices(AQVList<TqvVertex*>& out) const {
    if (m_feature) m_feature->GetVertexList(out);
}
