/*
 * Reads the kind, angle and sizes of a fillet or chamfer from the blend it owns, and manages the
 * members of a blend chain. Codes outside the known range come back as 0, the same answer as for a
 * missing blend. The geometry type fixes the layout of the value array, which GetValueCount sizes,
 * GetValues fills and GetNamedParameters turns into named sizes. The chain notes a reference for
 * each member entry and drops it when the entry goes.
 */
#include "featuremodel/CMfgFilletFeature.h"

#include <cmath>

#include "featuremodel/CflRecords.h"
#include "featuremodel/QVObject.h"

CMfgFilletFeature::~CMfgFilletFeature() {
    delete m_pBlend;
    m_pBlend = nullptr;
}

int CMfgFilletFeature::GetKind() {
    if (!m_pBlend) return 0;
    const int t = m_pBlend->GetType();
    return (t == 1 || t == 2) ? t : 0;
}

// A nonzero result also proves that the blend and its geometry exist, so the methods below use
// m_pBlend without another test once they have one.
int CMfgFilletFeature::GetGeometryType() {
    if (!m_pBlend || !m_pBlend->GetGeom()) return 0;
    const int k = m_pBlend->GetGeom()->GetKind();
    return (k >= 1 && k <= 5) ? k : 0;
}

int CMfgFilletFeature::GetAngleType() {
    if (!m_pBlend || !m_pBlend->GetGeom()) return 0;
    const int a = m_pBlend->GetGeom()->GetAngleType();
    return (a == 1 || a == 2) ? a : 0;
}

int CMfgFilletFeature::GetTopologicalType() {
    if (!m_pBlend) return 0;
    const int t = m_pBlend->GetTopologicalType();
    return (t == 1 || t == 2) ? t : 0;
}

int CMfgFilletFeature::GetValueCount() {
    switch (GetGeometryType()) {
        case 1: return 2;
        // One slot for the sample count, then four values for each sample: 3 samples give 13.
        case 2: return static_cast<const CflVariableEdgeFillet*>(m_pBlend->GetGeom())->GetSampleCount() * 4 + 1;
        case 3: return 1;
        case 4: return 3;
        default: return 0;
    }
}

void CMfgFilletFeature::GetValues(double* values) {
    const int type = GetGeometryType();
    if (type == 0 || type == 5 || !values) return;
    const std::vector<double> v = CflGeomValues(m_pBlend->GetGeom());
    const int n = GetValueCount();
    if (type == 2) {
        // The sample count is recovered from the array size, 13 giving 12 / 4 = 3. The geometry's
        // own values follow one slot later, so its value 0 lands in slot 1.
        values[0] = static_cast<double>((n - 1) / 4);
        for (int i = 1; i < n; ++i) values[i] = v[i - 1];
        return;
    }
    // Slots for which the geometry supplies no value are filled with 0, so the caller's array is
    // fully written.
    for (int i = 0; i < n; ++i) values[i] = i < static_cast<int>(v.size()) ? v[i] : 0.0;
}

int CMfgFilletFeature::GetChamferSetbacks(double& first, double& second, int sideFlag) {
    if (GetGeometryType() != 4) return 0;
    double v[3] = {0.0, 0.0, 0.0};
    GetValues(v);
    // The chamfer face and the two support planes make a triangle: the chamfer face is the side
    // opposite the apex g, the two angles at the spring edges are the bends A and B.
    const double A = sideFlag ? v[1] : v[2];
    const double B = sideFlag ? v[2] : v[1];
    // The angles of the triangle add up to pi. The signs of A and B matter only here, since the
    // cosine is the same for both signs.
    const double g = 3.14159265358979 - std::fabs(A) - std::fabs(B);
    // This is the squared sine of g. It vanishes when the support planes are parallel, as with A =
    // B = pi/2, where g is 0; the method then returns 0 and leaves both outputs untouched.
    const double d = 1.0 - std::cos(g) * std::cos(g);
    if (d < 1e-12) return 0;
    // Equal to the law of sines, width * sin(A) / sin(g). For a width of 2 with A = 30 and B = 60
    // degrees, g is 90 degrees, first is 1 and second about 1.732.
    first = v[0] * (std::cos(B) + std::cos(g) * std::cos(A)) / d;
    second = v[0] * (std::cos(A) + std::cos(g) * std::cos(B)) / d;
    return 1;
}

int CMfgFilletFeature::GetNamedParameters(std::vector<std::pair<std::string, double>>& p) {
    // The entries are appended to whatever the caller's vector holds, so the result is the growth
    // in size.
    const std::size_t before = p.size();
    const int type = GetGeometryType();
    if (type == 0) return 0;
    p.emplace_back("Kind", static_cast<double>(GetKind()));
    std::vector<double> v(static_cast<std::size_t>(GetValueCount()), 0.0);
    if (!v.empty()) GetValues(v.data());
    auto at = [&v](std::size_t i) { return i < v.size() ? v[i] : 0.0; };
    switch (type) {
        case 1:
            p.emplace_back("FilletRadius", std::fabs(at(0)));
            p.emplace_back("FilletAngle", at(1));
            break;
        case 2: {
            const int n = static_cast<int>(at(0));
            double lo = 0.0, hi = 0.0;
            for (int i = 0; i < n; ++i) {
                // The radius is the last of a sample's four values, so three samples have theirs
                // in slots 4, 8 and 12.
                const double r = std::fabs(at(static_cast<std::size_t>(4 + 4 * i)));
                // The first sample sets both bounds; otherwise the starting 0 would remain the
                // minimum. Without samples both stay 0.
                if (i == 0 || r < lo) lo = r;
                if (i == 0 || r > hi) hi = r;
            }
            p.emplace_back("FilletSamples", static_cast<double>(n));
            p.emplace_back("FilletMinRadius", lo);
            p.emplace_back("FilletMaxRadius", hi);
            // The value array has no slot for the angle of a variable fillet, so it is read from
            // the geometry.
            const auto* geom = static_cast<const CflVariableEdgeFillet*>(m_pBlend->GetGeom());
            p.emplace_back("FilletAngle", geom->GetAngle());
            break;
        }
        case 3:
            p.emplace_back("VertexFilletRadius", std::fabs(at(0)));
            break;
        case 4: {
            p.emplace_back("ChamferWidth", at(0));
            double first = 0.0, second = 0.0;
            if (GetChamferSetbacks(first, second)) {
                p.emplace_back("ChamferDistance1", std::fabs(first));
                p.emplace_back("ChamferDistance2", std::fabs(second));
            }
            p.emplace_back("ChamferAngle1", std::fabs(at(1)));
            p.emplace_back("ChamferAngle2", std::fabs(at(2)));
            break;
        }
        // Only geometry type 5 gets here, and it returns before the Concave entry is added.
        default:
            p.emplace_back("VertexChamfer", 1.0);
            return static_cast<int>(p.size() - before);
    }
    const int angle = GetAngleType();
    if (angle == 1 || angle == 2) p.emplace_back("Concave", angle == 1 ? 1.0 : 0.0);
    return static_cast<int>(p.size() - before);
}

CMfgFilletFeature* CMfgFilletFeature::Clone() {
    if (!m_pBlend) return nullptr;
    CMfgFilletFeature* copy = new CMfgFilletFeature;
    // The copy receives its own blend, as each feature deletes the one it holds. If the blend
    // cannot be cloned, the copy is still returned with its face lists but without a blend.
    if (CflFeature* blend = cfl_feature_clone(m_pBlend)) copy->SetCflFeature(blend);
    copy->m_nSupport = m_nSupport;
    copy->m_Faces = m_Faces;
    copy->m_SideOne = m_SideOne;
    copy->m_SideTwo = m_SideTwo;
    copy->m_Fourth = m_Fourth;
    return copy;
}

CMfgCflChain::~CMfgCflChain() {
    // Both pointers refer to the same chain object, so it is deleted once, through its base, and
    // both are cleared.
    delete m_pChainObject;
    m_pChainObject = nullptr;
    m_pChain = nullptr;
    while (!m_Members.IsEmpty()) {
        CMfgFeature* member = static_cast<CMfgFeature*>(m_Members.RemoveHead());
        if (!member) continue;
        // The member is already off the list and its reference dropped before it is deleted, so
        // the chain keeps no link to a dead feature.
        DropReference(member);
        delete member;
    }
}

void CMfgCflChain::AddMemberFeatures(CMfgPtrList& members) {
    // Walking a copy keeps the loop bounded even if the caller's list changes while members are
    // appended.
    const CMfgPtrList snapshot(members);
    for (CMfgPtrList::POSITION pos = snapshot.GetHeadPosition(); pos;) {
        CMfgFeature* member = static_cast<CMfgFeature*>(snapshot.GetNext(pos));
        m_Members.AddTail(member);
        NoteReference(member);
    }
}

void CMfgCflChain::OnReferencedFeatureDeleted(CMfgFeature* deleted) {
    // A feature may be listed more than once. Each entry noted its own reference in
    // AddMemberFeatures, so each one removed drops one.
    while (CMfgPtrList::POSITION pos = m_Members.Find(deleted)) {
        m_Members.RemoveAt(pos);
        DropReference(deleted);
    }
    CMfgFeature::OnReferencedFeatureDeleted(deleted);
}

void CMfgCflChain::AttachCflChain(CflChain* chain, QVObject* owner, int kind) {
    m_pChain = chain;
    m_pChainObject = owner;
    m_nChainKind = kind;
}

int CMfgCflChain::GetChainKind() {
    if (!m_pChain) return 0;
    // The kind was stored when the chain was attached; a later change of the chain's blend type
    // does not show here.
    return (m_nChainKind == 1 || m_nChainKind == 2) ? m_nChainKind : 0;
}
