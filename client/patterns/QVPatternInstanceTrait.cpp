/*
 * Turns a hole feature into a position and a parameter record that can be compared with others.
 * The constructor of CMfgHolePatternInstanceTrait runs the four Record steps, which append to
 * plain lists, and builds one CMfgPatternFeatureParameter from them. Matches compares two records
 * entry by entry, so the order in which the steps append must be the same for all candidates. The
 * trait owns its position and its record, but not the feature.
 */
#include "patterns/QVPatternInstanceTrait.h"

#include <cmath>
#include <cstring>

#include "containers/CMfgPtrList.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/QVHoleRecords.h"
#include "geometry/QVPosition.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVVector.h"

// ---------------------------------------------------------------------------------------------
// Parameter record
// ---------------------------------------------------------------------------------------------

CMfgPatternFeatureParameter::CMfgPatternFeatureParameter(int category, AQVList<int> shapeCodes,
                                                         AQVList<double> dimensions, AQVList<int> chainCodes,
                                                         std::vector<Direction> directions)
    : m_category(category), m_shapeCodes(shapeCodes), m_dimensions(dimensions), m_chainCodes(chainCodes),
      m_directions(std::move(directions)) {}

CMfgPatternFeatureParameter::CMfgPatternFeatureParameter(const CMfgPatternFeatureParameter& other)
    : QVFeatureParameter(other), m_category(other.m_category), m_shapeCodes(other.m_shapeCodes),
      m_dimensions(other.m_dimensions), m_chainCodes(other.m_chainCodes), m_directions(other.m_directions) {}

// Answers 1 when type name, category, list lengths, directions, codes and dimensions all agree,
// else 0. The second argument is not used. Positions play no part, so equal holes at different
// places match.
int CMfgPatternFeatureParameter::Matches(QVFeatureParameter* other, const double*) {
    if (!other || std::strcmp(other->GetTypeName(), GetTypeName()) != 0) return 0;
    auto* o = dynamic_cast<CMfgPatternFeatureParameter*>(other);
    if (!o || o->GetCategory() != m_category) return 0;
    AQVList<int> shapes, chains;
    AQVList<double> dims;
    std::vector<Direction> dirs;
    o->GetShapeCodes(shapes);
    o->GetDimensions(dims);
    o->GetChainCodes(chains);
    o->GetDirections(dirs);
    // The lengths must agree before the loops below, which index both records with one counter.
    if (shapes.GetCount() != m_shapeCodes.GetCount() || dims.GetCount() != m_dimensions.GetCount() ||
        chains.GetCount() != m_chainCodes.GetCount() || dirs.size() != m_directions.size())
        return 0;
    for (size_t i = 0; i < dirs.size(); ++i) {
        const QVUnitVector a = normalise(QVVector(dirs[i][0], dirs[i][1], dirs[i][2]));
        const QVUnitVector b = normalise(QVVector(m_directions[i][0], m_directions[i][1], m_directions[i][2]));
        const bool za = a.x() == 0.0 && a.y() == 0.0 && a.z() == 0.0;
        const bool zb = b.x() == 0.0 && b.y() == 0.0 && b.z() == 0.0;
        // Two missing directions count as equal. If only one is zero, the dot product is 0 and the
        // test below rejects the pair.
        if (za && zb) continue;
        // For unit vectors this is the cosine of the angle between them: (0,0,1) and (0,0,-1) give
        // -1, which counts as a match, so a hole may point either way along its line. QV_RESABS
        // limits the cosine here, not the angle.
        const double d = a.x() * b.x() + a.y() * b.y() + a.z() * b.z();
        const bool same = d > 1.0 - QV_RESABS && d < 1.0 + QV_RESABS;
        const bool opposite = d > -1.0 - QV_RESABS && d < -1.0 + QV_RESABS;
        if (!same && !opposite) return 0;
    }
    for (int i = 0; i < shapes.GetCount(); ++i)
        if (shapes[i] != m_shapeCodes[i]) return 0;
    for (int i = 0; i < chains.GetCount(); ++i)
        if (chains[i] != m_chainCodes[i]) return 0;
    for (int i = 0; i < dims.GetCount(); ++i) {
        const double a = dims[i], b = m_dimensions[i];
        // Both bounds are exclusive. Written as a negated range, the test also rejects a NaN, for
        // which both comparisons are false.
        if (!(a > b - QV_RESABS && a < b + QV_RESABS)) return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Hole trait
// ---------------------------------------------------------------------------------------------

namespace {

// Gives the member holes in chain order, and an empty vector for null or for a feature that is not
// a CMfgHoleChain. Entries that are not CMfgHoleFeature objects are left out.
std::vector<CMfgHoleFeature*> MemberHoles(CMfgFeature* feature) {
    std::vector<CMfgHoleFeature*> out;
    auto* chain = dynamic_cast<CMfgHoleChain*>(feature);
    if (!chain) return out;
    CMfgPtrList holes;
    chain->GetHoleFeatures(holes);
    for (CMfgPtrList::POSITION pos = holes.GetHeadPosition(); pos;)
        if (auto* h = dynamic_cast<CMfgHoleFeature*>(static_cast<CMfgFeature*>(holes.GetNext(pos)))) out.push_back(h);
    return out;
}

// Maps the feature type to a code from 0 to 6. The codes do not follow the order of the types: 14
// gives 0, while 10 gives 1. Unlisted types share -1.
int KindCode(int type) {
    switch (type) {
        case 14: return 0;
        case 10: return 1;
        case 11: return 2;
        case 12: return 3;
        case 13: return 4;
        case 15: return 5;
        case 16: return 6;
        default: return -1;
    }
}

// Volume type 1 gives 0, 2 gives 1, and any other value gives -1.
int VolumeCode(int volumeType) { return volumeType == 1 ? 0 : (volumeType == 2 ? 1 : -1); }

// The atomic type of a member hole is its shape code: 1 cylinder, 2 spline cylinder, 3 cone,
// 4 spline cone, 5 torus, 6 spline torus, 7 sphere.
int AtomicCode(int atomicType) {
    // The cone and torus types come first in the codes and the cylinders after them, so cone 3
    // gives 0 and cylinder 1 gives 4.
    switch (atomicType) {
        case 3: return 0;
        case 4: return 1;
        case 5: return 2;
        case 6: return 3;
        case 1: return 4;
        case 2: return 5;
        case 7: return 6;
        default: return -1;
    }
}

// A hole without a record gives 0, which AtomicCode turns into -1.
int AtomicType(CMfgHoleFeature* hole) {
    const QVHoleFeature* record = hole->GetHoleFeature();
    return record ? record->GetShape() : 0;
}

}  // namespace

void CMfgHolePatternInstanceTrait::RecordShapeCodes(CMfgFeature* feature, AQVList<int>& codes) {
    if (!feature) return;
    // The list holds the kind code and then a volume and an atomic code for each member hole. A
    // feature of type 10 with one hole of volume type 1 and atomic type 3 gives 1, 0, 0.
    codes.Append(KindCode(feature->GetType()));
    for (CMfgHoleFeature* h : MemberHoles(feature)) {
        codes.Append(VolumeCode(h->GetVolumeType()));
        codes.Append(AtomicCode(AtomicType(h)));
    }
}

void CMfgHolePatternInstanceTrait::RecordDimensions(CMfgFeature* feature, AQVList<double>& dimensions) {
    if (!feature) return;
    // Each member hole adds four values in this order, so two holes give eight. Matches applies
    // the same tolerance to all four, the cone half angle included.
    for (CMfgHoleFeature* h : MemberHoles(feature)) {
        dimensions.Append(h->GetRadius());
        dimensions.Append(h->GetMinorRadius());
        dimensions.Append(h->GetDepth());
        dimensions.Append(h->GetConeHalfAngle());
    }
}

void CMfgHolePatternInstanceTrait::RecordChainType(CMfgFeature* feature, AQVList<int>& codes) {
    if (!feature) return;
    auto* chain = dynamic_cast<CMfgHoleChain*>(feature);
    // A feature that is not a hole chain counts as chain type 0 and so records -1; chain type 1
    // records 0.
    codes.Append((chain ? chain->GetChainType() : 0) - 1);
}

void CMfgHolePatternInstanceTrait::RecordDirection(CMfgFeature* feature,
                                                   std::vector<CMfgPatternFeatureParameter::Direction>& directions) {
    if (!feature) return;
    // Stays zero when there is no chain to ask. The entry is still appended, so each non-null
    // feature records exactly one direction, and Matches treats two zero directions as equal.
    CMfgPatternFeatureParameter::Direction d{0.0, 0.0, 0.0};
    auto* chain = dynamic_cast<CMfgHoleChain*>(feature);
    if (chain && chain->GetHoleChain()) chain->GetHoleChain()->GetDirection(d.data());
    directions.push_back(d);
}

// Computes the position and the record once; later changes to the feature do not reach them. A
// null feature gives position (0, 0, 0), category 0 and empty lists.
CMfgHolePatternInstanceTrait::CMfgHolePatternInstanceTrait(CMfgFeature* feature)
    : CMfgPatternInstance(feature), m_position(new double[3]{0.0, 0.0, 0.0}), m_parameter(nullptr) {
    auto* chain = dynamic_cast<CMfgHoleChain*>(feature);
    if (chain && chain->GetHoleChain()) {
        const QVPosition origin = chain->GetHoleChain()->GetOrigin();
        const QVPosition axis = chain->GetHoleChain()->GetAxisPosition();
        // Takes the mid-point coordinate by coordinate: an origin at z = 0 and an axis position at
        // z = 10 give z = 5. Without a chain the zeros set above remain.
        for (int i = 0; i < 3; ++i) m_position[i] = (origin[i] + axis[i]) / 2.0;
    }
    AQVList<int> shapes, chains;
    AQVList<double> dims;
    std::vector<CMfgPatternFeatureParameter::Direction> dirs;
    RecordShapeCodes(feature, shapes);
    RecordDimensions(feature, dims);
    RecordChainType(feature, chains);
    RecordDirection(feature, dirs);
    m_parameter = new CMfgPatternFeatureParameter(feature ? feature->GetCategory() : 0, shapes, dims, chains, dirs);
}

CMfgHolePatternInstanceTrait::~CMfgHolePatternInstanceTrait() {
    // Both were allocated by the constructor, and the class cannot be copied, so they are freed
    // once. Pointers from GetPosition and GetParameter end with the trait.
    delete[] m_position;
    delete m_parameter;
}

void CMfgHolePatternInstanceTrait::GetFaceIds(AQVList<int>& faces) {
    if (!m_feature) return;
    // The faces go into a local list first, so that the merge can skip ids the caller's list
    // already holds, for example from another candidate.
    AQVList<int> own;
    m_feature->GetFaces(own);
    faces.AddAllUnique(own);
}
