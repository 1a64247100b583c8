#include "featuremodel/CflRecords.h"

#include <algorithm>

CflVariableEdgeFillet::CflVariableEdgeFillet(const double* radii, const double* const* positions, int count,
                                             const QVVector& direction)
    : m_radii(static_cast<std::size_t>(std::max(0, count)), 0.0),
      m_positions(static_cast<std::size_t>(std::max(0, count)), std::array<double, 3>{}),
      m_direction{direction.x(), direction.y(), direction.z()} {
    SetRadii(radii);
    SetSamplePositions(positions);
}

int CflVariableEdgeFillet::GetAngleType() const {
    for (double r : m_radii)
        if (r < 0.0) return 1;
    return 2;
}

void CflVariableEdgeFillet::SetRadii(const double* radii) {
    if (!radii) return;
    std::copy(radii, radii + m_radii.size(), m_radii.begin());
}

void CflVariableEdgeFillet::SetSamplePositions(const double* const* positions) {
    if (!positions) return;
    for (std::size_t i = 0; i < m_positions.size(); ++i)
        if (positions[i]) std::copy(positions[i], positions[i] + 3, m_positions[i].begin());
}

void CflVariableEdgeFillet::SetEndRadii(const double ends[2]) {
    if (m_radii.empty() || !ends) return;
    m_radii.front() = ends[0];
    m_radii.back() = ends[1];
}

CflGeom* CflMakeGeom(int kind, const std::vector<double>& values) {
    auto at = [&values](std::size_t i) { return i < values.size() ? values[i] : 0.0; };
    switch (kind) {
        case 1: return new CflConstEdgeFillet(at(0), at(1));
        case 2: {
            const std::size_t n = values.size() / 4;
            std::vector<double> radii(n);
            std::vector<std::array<double, 3>> points(n);
            std::vector<const double*> rows(n);
            for (std::size_t i = 0; i < n; ++i) {
                points[i] = {values[4 * i], values[4 * i + 1], values[4 * i + 2]};
                radii[i] = values[4 * i + 3];
                rows[i] = points[i].data();
            }
            return new CflVariableEdgeFillet(radii.data(), rows.data(), static_cast<int>(n), QVVector(0, 0, 0));
        }
        case 3: return new CflVertexFillet(at(0));
        case 4: return new CflEdgeChamfer(at(1), at(2), at(0));
        case 5: return new CflVertexChamfer;
        default: return nullptr;
    }
}

std::vector<double> CflGeomValues(const CflGeom* geom) {
    if (!geom) return {};
    switch (geom->GetKind()) {
        case 1: {
            const auto* g = static_cast<const CflConstEdgeFillet*>(geom);
            return {g->GetRadius(), g->GetAngle()};
        }
        case 2: {
            const auto* g = static_cast<const CflVariableEdgeFillet*>(geom);
            std::vector<double> values;
            const double* radii = g->GetRadii();
            for (int i = 0; i < g->GetSampleCount(); ++i) {
                const std::array<double, 3>& p = g->GetSamplePositions()[static_cast<std::size_t>(i)];
                values.insert(values.end(), {p[0], p[1], p[2], radii[i]});
            }
            return values;
        }
        case 3: return {static_cast<const CflVertexFillet*>(geom)->GetRadius()};
        case 4: {
            const auto* g = static_cast<const CflEdgeChamfer*>(geom);
            return {g->GetWidth(), g->GetAngle1(), g->GetAngle2()};
        }
        default: return {};
    }
}

namespace {

CflEdgeFeatureList* AdoptEdgeFeatures(AQVList<CflEdgeFeature*>* records) {
    if (auto* own = dynamic_cast<CflEdgeFeatureList*>(records)) return own;
    auto* list = new CflEdgeFeatureList;
    if (records) {
        for (int i = 0; i < records->GetCount(); ++i) list->Append((*records)[i]);
        records->RemoveAll();
        delete records;
    }
    return list;
}

}  // namespace

CflFeature::CflFeature(int type, int topologicalType, CflFeatureData* data, CflGeom* geom,
                       AQVList<CflEdgeFeature*>* edgeFeatures)
    : m_type(type), m_topologicalType(topologicalType), m_geom(geom), m_data(data),
      m_edgeFeatures(AdoptEdgeFeatures(edgeFeatures)) {}

CflFeature::~CflFeature() {
    // Unlink both ways, so that no surviving blend keeps a pointer to this one.
    const AQVList<CflFeature*> namedBy = m_namedBy;
    for (int i = 0; i < namedBy.GetCount(); ++i)
        if (namedBy[i] && namedBy[i] != this) namedBy[i]->DropNeighbour(this);
    for (const AQVList<CflFeature*>* list : {&m_resting, &m_support, &m_cross, &m_secondCross})
        for (int i = 0; i < list->GetCount(); ++i) {
            CflFeature* named = (*list)[i];
            if (!named || named == this) continue;
            for (int left = named->m_namedBy.GetCount(); left > 0 && named->m_namedBy.Remove(this); --left) {
            }
        }
    delete m_edgeFeatures;
    delete m_data;
    delete m_geom;
    m_edgeFeatures = nullptr;
    m_data = nullptr;
    m_geom = nullptr;
    m_leafChain = nullptr;
}

int CflFeature::AddTo(AQVList<CflFeature*>& list, CflFeature* feature) {
    if (list.Find(feature)) return 0;
    list.Append(feature);
    if (feature && feature != this) feature->m_namedBy.AddUnique(this);
    return 1;
}

void CflFeature::DropNeighbour(CflFeature* feature) {
    for (AQVList<CflFeature*>* list : {&m_resting, &m_support, &m_cross, &m_secondCross})
        for (int left = list->GetCount(); left > 0 && list->Remove(feature); --left) {
        }
}

CflFeature* cfl_feature_clone(const CflFeature* blend) {
    if (!blend) return nullptr;
    CflGeom* geom = blend->GetGeom() ? blend->GetGeom()->Clone() : nullptr;
    CflFeatureData* data = blend->GetData() ? blend->GetData()->Clone() : nullptr;
    auto* records = new CflEdgeFeatureList;
    const AQVList<CflEdgeFeature*>* source = blend->GetEdgeFeatures();
    for (int i = 0; source && i < source->GetCount(); ++i)
        if ((*source)[i]) records->Append(new CflEdgeFeature(*(*source)[i]));
    auto* copy = new CflFeature(blend->GetType(), blend->GetTopologicalType(), data, geom, records);
    copy->SetSuppressed(blend->IsSuppressed());
    return copy;
}

void CollectCflFeatureFaces(const AQVList<CflFeature*>& features, AQVList<int>& faces) {
    for (int i = 0; i < features.GetCount(); ++i) {
        const CflFeature* f = features[i];
        if (!f || !f->GetData()) continue;
        const AQVList<int> blendFaces = f->GetData()->GetBlendFaces();
        for (int k = 0; k < blendFaces.GetCount(); ++k) faces.AddUnique(blendFaces[k]);
    }
}
