// What a chain tells and keeps up beyond its tree: the corner test of concave blends, the upkeep of
// the blends' records after the body changed, and the classification of a chain's blend geometry.
#include <cmath>

#include "Chamfil/Recognise/CflChains.h"
#include "Chamfil/Recognise/CflSuppressorChains.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVVector.h"
#include "modelutil/FaceComparisons.h"

int CflChain::HasSimpleTangentCorners() const {
    const AQVList<CflFeature*> features = GetFeatures();
    for (int i = 0; i < features.GetCount(); ++i) {
        const CflFeature* f = features[i];
        if (!f || !f->GetGeom() || f->GetGeom()->GetAngleType() != 1 || !f->GetData()) continue;
        const int face = CflFirstOrZero(f->GetData()->GetBlendFaces());
        const AQVList<int> coedges = CflFaceLoopCoEdges(face);
        for (int k = 0; k < coedges.GetCount(); ++k) {
            const QVCoEdge q(coedges[k]);
            const QVCoEdge p(q.MILCoEdge::GetNext().GetTag());
            if (p.IsNull() || !(QVVector(q.GetEndTangent()) == QVVector(p.GetStartTangent()))) continue;
            const int across = CflFaceAcross(q.GetTag()), next = CflFaceAcross(p.GetTag());
            if (across != next && !AreFacesOnSameSurface(QVFace(across), QVFace(next))) return 0;
        }
    }
    return 1;
}

namespace {

// Runs the data records' step, given the body's faces, on every feature of the list that has a
// record.
void UpdateEachFeatureData(const AQVList<CflFeature*>& features,
                           void (CflFeatureData::*step)(const AQVList<int>&)) {
    AQVList<int> faces;
    CflFeatureData::GetBodyFaces(faces);
    for (int i = 0; i < features.GetCount(); ++i)
        if (features[i] && features[i]->GetData()) (features[i]->GetData()->*step)(faces);
}

}  // namespace

void CflChain::UpdateFeatureData() {
    const AQVList<CflFeature*> features = GetFeatures();
    UpdateEachFeatureData(features, &CflFeatureData::RefreshFromFaces);
    // An edge blend that lost every face on one side takes the sides of the nearest cross
    // neighbour that has both (none when no neighbour reached has both).
    for (int i = 0; i < features.GetCount(); ++i) {
        CflFeature* f = features[i];
        if (!f || f->GetTopologicalType() == 2 || !f->GetData()) continue;
        CflFeatureData* data = f->GetData();
        AQVList<int>* emptied = data->GetSide1Faces().GetCount() == 0   ? &data->GetSide1Faces()
                                : data->GetSide2Faces().GetCount() == 0 ? &data->GetSide2Faces()
                                                                        : nullptr;
        if (!emptied) continue;
        AQVList<int> sides;
        CollectNeighbourSideFaces(f, sides);
        *emptied = sides;
    }
}

void CflChain::UpdateSideFaces() { UpdateEachFeatureData(GetFeatures(), &CflFeatureData::RepairSideFaces); }

int GetChainBlendKind(CflChain* chain) {
    if (!chain) return 0;
    const double t = 0.0001;
    int r = 0;
    const AQVList<CflFeature*> features = chain->GetFeatures();
    for (int i = 0; i < features.GetCount(); ++i) {
        const CflGeom* geom = features[i] ? features[i]->GetGeom() : nullptr;
        if (!geom) continue;
        if (geom->GetKind() == 2) return 2;
        if (geom->GetKind() == 1) r = 1;
    }
    if (r == 1) return 1;

    auto chamfer = [](const CflFeature* f) {
        return f && f->GetTopologicalType() != 2 ? dynamic_cast<const CflEdgeChamfer*>(f->GetGeom()) : nullptr;
    };
    int haveFirst = 0, haveCommon = 0;
    double a0 = 0.0, b0 = 0.0, common = 0.0;
    for (int i = 0; i < features.GetCount(); ++i) {
        const CflFeature* f = features[i];
        if (!f) continue;
        const AQVList<CflEdgeFeature*>* edges = f->GetEdgeFeatures();
        if (f->IsSuppressed() && (!edges || edges->GetCount() == 0)) continue;
        if (f->GetType() != 2) continue;
        r = 3;
        const CflEdgeChamfer* g = chamfer(f);
        if (!g) continue;
        const double a = g->GetAngle1(), b = g->GetAngle2();
        if (!haveFirst) {
            a0 = a;
            b0 = b;
            haveFirst = 1;
            continue;
        }
        const int d1 = std::fabs(a0 - a) > t, d2 = std::fabs(b0 - b) > t;
        const int d3 = std::fabs(b0 - a) > t, d4 = std::fabs(a0 - b) > t;
        if (d1 && d2 && d3 && d4) return 4;
        if ((!d1 && !d2) || (!d3 && !d4)) continue;
        const double c = (!d1 || !d3) ? a : b;
        if (haveCommon && std::fabs(common - c) > t) return 4;
        common = c;
        haveCommon = 1;
    }
    if (!haveCommon) return r;

    for (int i = 0; i < features.GetCount(); ++i) {
        CflFeature* f = features[i];
        const CflEdgeChamfer* g = f && f->GetType() == 2 ? chamfer(f) : nullptr;
        if (!g) continue;
        r = 3;
        const double e1 = std::fabs(common - g->GetAngle1()), e2 = std::fabs(common - g->GetAngle2());
        if (e1 > t && e2 > t) return 4;
        CflFeatureData* data = f->GetData();
        if (!data) continue;
        int turned = 0;
        if (data->GetOrientation() == 1 && e1 > t)
            turned = 2;
        else if (data->GetOrientation() == 2 && e2 > t)
            turned = 1;
        if (!turned) continue;
        data->SetOrientation(turned);
        if (AQVList<CflEdgeFeature*>* edges = f->GetEdgeFeatures())
            for (int k = 0; k < edges->GetCount(); ++k)
                if ((*edges)[k]) (*edges)[k]->SetSide(turned);
    }
    return r;
}
