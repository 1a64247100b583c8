#include "featuremodel/CflFeatureData.h"

#include <set>

#include "MIL/para/MDL/MDLBody.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/TopologyAccessors.h"

int CflFeatureData::CurrentBody = 0;

namespace {

int FaceOfFin(int fin) { return fin ? MILCoEdge(fin).GetFace().GetTag() : 0; }

QVPosition FinMid(int fin) { return MILCoEdge(fin).GetMidPos().GetValue(); }

// Bound of the walks round a loop.
constexpr int kMaxSteps = 1000000;

}  // namespace

int CflFirstOrZero(const AQVList<int>& list) { return list.GetCount() > 0 ? list[0] : 0; }

void CflKeepPresent(AQVList<int>& list, const AQVList<int>& tags) {
    AQVList<int> kept;
    for (int i = 0; i < list.GetCount(); ++i)
        if (tags.Find(list[i])) kept.Add(list[i]);
    list = kept;
}

void CflAddFacesAcrossFins(AQVList<int>& faces, const AQVList<int>& fins) {
    for (int i = 0; i < fins.GetCount(); ++i) {
        const int partner = MILCoEdge(fins[i]).GetPartner().GetTag();
        const int face = FaceOfFin(partner);
        if (face) faces.AddUnique(face);
    }
}

CflFeatureData::CflFeatureData() = default;

CflFeatureData::CflFeatureData(const AQVList<int>& blendFaces, const AQVList<int>& side1Fins,
                               const AQVList<int>& side2Fins, const AQVList<int>& fourthFins,
                               const AQVList<int>& fifthFins)
    : m_blendFaces(blendFaces), m_side1Fins(side1Fins), m_side2Fins(side2Fins), m_fourthFins(fourthFins),
      m_fifthFins(fifthFins) {
    if (m_blendFaces.GetCount() == 0) return;
    CurrentBody = MILFace(m_blendFaces[0]).GetBody().GetTag();
    CflAddFacesAcrossFins(m_side1Faces, m_side1Fins);
    CflAddFacesAcrossFins(m_side2Faces, m_side2Fins);
    CflAddFacesAcrossFins(m_fourthFaces, m_fourthFins);
    CflAddFacesAcrossFins(m_fifthFaces, m_fifthFins);
    if (m_side1Fins.GetCount() > 0) m_ref1 = FinMid(m_side1Fins[0]);
    if (m_side2Fins.GetCount() > 0) m_ref2 = FinMid(m_side2Fins[0]);
}

CflFeatureData::CflFeatureData(const CflFeatureData* other) {
    if (!other) return;
    CopyFrom(*other, false);
    if (m_blendFaces.GetCount() > 0) {
        CurrentBody = MILFace(m_blendFaces[0]).GetBody().GetTag();
        m_ref1 = other->m_ref1;
        m_ref2 = other->m_ref2;
    }
}

CflFeatureData::CflFeatureData(const CflFeatureData& other) { CopyFrom(other, true); }

CflFeatureData& CflFeatureData::operator=(const CflFeatureData& other) {
    if (this != &other) CopyFrom(other, true);
    return *this;
}

void CflFeatureData::CopyFrom(const CflFeatureData& o, bool points) {
    m_blendFaces = o.m_blendFaces;
    m_side1Faces = o.m_side1Faces;
    m_side2Faces = o.m_side2Faces;
    m_side1Fins = o.m_side1Fins;
    m_side2Fins = o.m_side2Fins;
    m_fourthFaces = o.m_fourthFaces;
    m_fourthFins = o.m_fourthFins;
    m_fifthFins = o.m_fifthFins;
    m_fifthFaces = o.m_fifthFaces;
    m_flagA = o.m_flagA;
    m_flagB = o.m_flagB;
    m_side1Support = o.m_side1Support;
    m_side2Support = o.m_side2Support;
    m_endKind = o.m_endKind;
    m_orientation = o.m_orientation;
    if (points) {
        m_ref1 = o.m_ref1;
        m_ref2 = o.m_ref2;
    }
}

int CflFeatureData::HasSupportOtherThan1Or4() const {
    auto ok = [](int k) { return k == 1 || k == 4; };
    return ok(m_side1Support) && ok(m_side2Support) ? 0 : 1;
}

void CflFeatureData::RefreshFromFaces(const AQVList<int>& faces) {
    CflKeepPresent(m_blendFaces, faces);
    CflKeepPresent(m_side1Faces, faces);
    CflKeepPresent(m_side2Faces, faces);
    CflKeepPresent(m_fourthFaces, faces);
    AQVList<int> fins;
    for (int i = 0; i < m_blendFaces.GetCount(); ++i) {
        AqvLinkList<int> coedges;
        MILFace(m_blendFaces[i]).GetCoEdges(coedges);
        for (int j = 0; j < coedges.GetCount(); ++j) fins.AddUnique(coedges[j]);
    }
    CflKeepPresent(m_side1Fins, fins);
    CflKeepPresent(m_side2Fins, fins);
    CflKeepPresent(m_fourthFins, fins);
    CflKeepPresent(m_fifthFins, fins);
    CflAddFacesAcrossFins(m_side1Faces, m_side1Fins);
    CflAddFacesAcrossFins(m_side2Faces, m_side2Fins);
    CflAddFacesAcrossFins(m_fourthFaces, m_fourthFins);
    CflAddFacesAcrossFins(m_fifthFaces, m_fifthFins);
}

void CflFeatureData::RepairSideFaces(const AQVList<int>& faces) {
    const int before1 = m_side1Faces.GetCount();
    const int before2 = m_side2Faces.GetCount();
    CflKeepPresent(m_side1Faces, faces);
    CflKeepPresent(m_side2Faces, faces);
    // The face of the current body on which the point lies, when it lies on exactly one.
    auto faceAt = [](const QVPosition& p) {
        AQVList<int> all;
        GetBodyFaces(all);
        int found = 0, count = 0;
        for (int i = 0; i < all.GetCount(); ++i) {
            const MILResult<int> on = MDLFace(all[i]).IsPointOnFace(p, 0);
            if (on.IsOk() && on.GetValue()) {
                found = all[i];
                ++count;
            }
        }
        return count == 1 ? found : 0;
    };
    if (before1 > 0 && m_side1Faces.GetCount() == 0) {
        if (const int f = faceAt(m_ref1)) m_side1Faces.Add(f);
    }
    if (before2 > 0 && m_side2Faces.GetCount() == 0) {
        if (const int f = faceAt(m_ref2)) m_side2Faces.Add(f);
    }
}

void CflFeatureData::GetBodyFaces(AQVList<int>& faces) {
    if (!CurrentBody) return;
    AqvLinkList<int> all;
    MDLBody(CurrentBody).GetAllFaces(all);
    for (int i = 0; i < all.GetCount(); ++i) faces.Add(all[i]);
}

int CflSupportUsesFins(int kind) { return kind == 1 || kind == 3 || kind == 4 ? 1 : 0; }

int CflIsSupportKind(int kind) { return kind >= 1 && kind <= 5 ? 1 : 0; }

CflEdgeFeature::CflEdgeFeature(int edge, int sameSense) : m_edge(edge) {
    const int fin = MILEdge(edge).GetFirstCoEdge().GetTag();
    m_face1 = FaceOfFin(fin);
    m_face2 = FaceOfFin(MILCoEdge(fin).GetPartner().GetTag());
    if (sameSense == 0) {
        std::swap(m_face1, m_face2);
        m_orientation = 2;
    }
    m_mid = MILEdge(edge).GetMidPos().GetValue();
    m_point1 = GetFaceInteriorPoint(QVFace(m_face1));
    m_point2 = GetFaceInteriorPoint(QVFace(m_face2));
    const MILResult<double> length = MILEdge(edge).GetLength();
    m_length = length.IsOk() ? length.GetValue() : 0.0;
}

std::vector<CflEdgeFeature*> CflEdgeFeature::CopyList(const std::vector<CflEdgeFeature*>& records) {
    std::vector<CflEdgeFeature*> out;
    for (const CflEdgeFeature* r : records)
        if (r) out.push_back(new CflEdgeFeature(*r));
    return out;
}

int aqv_cfl_sides_broken(const CflGeom* geom, const CflFeatureData* data) {
    if (!geom || !data) return 0;
    if (data->IsFlagA()) return 1;
    if (geom->GetKind() == 2 || data->HasSupportOtherThan1Or4()) return 0;
    for (const AQVList<int>* side : {&data->GetSide1Edges(), &data->GetSide2Edges()}) {
        if (side->GetCount() == 0) continue;
        const int first = (*side)[0];
        std::set<int> run{first};
        int c = CoEdgePrevious(QVCoEdge(first)).GetTag();
        for (int i = 0; c && c != first && side->Find(c) && i < kMaxSteps; ++i) {
            run.insert(c);
            c = CoEdgePrevious(QVCoEdge(c)).GetTag();
        }
        c = QVCoEdge(first).GetNext().GetTag();
        for (int i = 0; c && c != first && side->Find(c) && i < kMaxSteps; ++i) {
            run.insert(c);
            c = QVCoEdge(c).GetNext().GetTag();
        }
        if (static_cast<int>(run.size()) < side->GetCount()) return 1;
    }
    return 0;
}

CflEdgeFeature* CflEdgeFeatureList::FindByEdge(int edge) const {
    for (int i = 0; i < GetCount(); ++i) {
        CflEdgeFeature* record = (*this)[i];
        if (record && record->m_edge == edge) return record;
    }
    return nullptr;
}

void CflEdgeFeatureList::ResetEdgeFeature(int edge) {
    if (CflEdgeFeature* record = FindByEdge(edge)) {
        record->m_edge = 0;
        record->m_face1 = 0;
        record->m_face2 = 0;
    }
}

AQVList<int> CflEdgeFeatureList::GetEdgeTags() const {
    AQVList<int> tags;
    for (int i = 0; i < GetCount(); ++i)
        if (const CflEdgeFeature* record = (*this)[i]) tags.Append(record->m_edge);
    return tags;
}
