/*
 * Links features to the patterns that group them and stores each pattern's layout values.
 * Construction registers the pattern with its members, and that registration is what the
 * destructor consults to decide which members to delete. The linear, rectangular and circular
 * classes add pitches, axes and counts on top of the shared base, scale the lengths in place and
 * list the values as name and number pairs. Their Reset clears the layout first and then calls the
 * base, which drops the member pointers.
 */
#include "featuremodel/CMfgPatternFeature.h"

#include <algorithm>

// The count is taken from the list as passed, so null entries are included in it although they are
// skipped when registering.
CMfgPatternFeature::CMfgPatternFeature(CMfgFeature* seed, const CMfgPtrList& members, const AQVList<int>& faces)
    : m_pSeed(seed), m_nMemberCount(members.GetCount()), m_bValid(1) {
    SetCategory(7);
    for (CMfgPtrList::POSITION pos = members.GetHeadPosition(); pos;) {
        auto* member = static_cast<CMfgFeature*>(members.GetNext(pos));
        // The destructor's ownership test depends on this registration.
        if (member) member->AddPatternFeature(this);
    }
    // Repeated tags collapse: faces 4, 9, 4 are kept as 4, 9.
    m_Faces.AddAllUnique(faces);
    m_Members.AddTailList(&members);
}

// A member in two patterns survives the deletion of the first, because its list still names the
// second, and is deleted along with the second.
CMfgPatternFeature::~CMfgPatternFeature() {
    int index = 0;
    for (CMfgPtrList::POSITION pos = m_Members.GetHeadPosition(); pos && index < m_nMemberCount; ++index) {
        auto* member = static_cast<CMfgFeature*>(m_Members.GetNext(pos));
        if (!member) continue;
        // This must come before the query below, or the member would still list this pattern and
        // would not be deleted.
        member->RemovePatternFeature(this);
        CMfgPtrList patterns;
        if (member->GetPatternFeatures(patterns) == 0) delete member;
    }
    m_Members.RemoveAll();
}

void CMfgPatternFeature::GetFaces(AQVList<int>& faces) { faces.AddAllUnique(m_Faces); }

// Members are not told: their own pattern lists stay as they are. ResetPatternData is the variant
// that unregisters first.
void CMfgPatternFeature::Reset() {
    m_bValid = 0;
    m_nMemberCount = 0;
    m_Faces.RemoveAll();
    m_Members.RemoveAll();
    m_pSeed = nullptr;
}

void CMfgPatternFeature::GetMembers(CMfgPtrList& list) { list.AddTailList(&m_Members); }

// Unregistering has to come before Reset, which empties the list being walked here.
void CMfgPatternFeature::ResetPatternData() {
    for (CMfgPtrList::POSITION pos = m_Members.GetHeadPosition(); pos;) {
        auto* member = static_cast<CMfgFeature*>(m_Members.GetNext(pos));
        if (member) member->RemovePatternFeature(this);
    }
    // The call is virtual, so a derived pattern's pitches, axes and counts are zeroed too.
    Reset();
}

namespace {

// The suffix is added to the prefix: "Axis1" gives "Axis1X", "Axis1Y" and "Axis1Z".
void AddAxis(std::vector<std::pair<std::string, double>>& parameters, const std::string& prefix, const double v[3]) {
    parameters.emplace_back(prefix + "X", v[0]);
    parameters.emplace_back(prefix + "Y", v[1]);
    parameters.emplace_back(prefix + "Z", v[2]);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

CMfgLinearPatternFeature::CMfgLinearPatternFeature(CMfgFeature* seed, const CMfgPtrList& members,
                                                   const AQVList<int>& faces, double pitch, const double axis[3])
    : CMfgPatternFeature(seed, members, faces), m_dPitch(pitch) {
    std::copy(axis, axis + 3, m_Axis);
}

int CMfgLinearPatternFeature::GetDirection(double dir[3]) {
    std::copy(m_Axis, m_Axis + 3, dir);
    return 1;
}

// Scales in place, so a second call scales again: pitch 10 at factor 2 becomes 20, then 40.
void CMfgLinearPatternFeature::ScaleParameters() { m_dPitch *= GetScaleFactor(); }

// Appends to the caller's vector and returns its total size: five for an empty one, seven if it
// already held two entries.
int CMfgLinearPatternFeature::GetNamedParameters(std::vector<std::pair<std::string, double>>& parameters) {
    parameters.emplace_back("Count", GetMemberCount());
    parameters.emplace_back("Pitch", m_dPitch);
    AddAxis(parameters, "Axis", m_Axis);
    return static_cast<int>(parameters.size());
}

void CMfgLinearPatternFeature::Reset() {
    m_dPitch = 0.0;
    std::fill(m_Axis, m_Axis + 3, 0.0);
    CMfgPatternFeature::Reset();
}

CMfgRectangularPatternFeature::CMfgRectangularPatternFeature(CMfgFeature* seed, const CMfgPtrList& members,
                                                             const AQVList<int>& faces, const double pitches[2],
                                                             const double axes[2][3], int rows, int columns)
    : CMfgPatternFeature(seed, members, faces), m_dPitch1(pitches[0]), m_dPitch2(pitches[1]), m_nRows(rows),
      m_nColumns(columns) {
    std::copy(axes[0], axes[0] + 3, m_Axis1);
    std::copy(axes[1], axes[1] + 3, m_Axis2);
}

// Rows and columns are counts, and the axes give directions, so only the pitches change.
void CMfgRectangularPatternFeature::ScaleParameters() {
    m_dPitch1 *= GetScaleFactor();
    m_dPitch2 *= GetScaleFactor();
}

void CMfgRectangularPatternFeature::Reset() {
    m_dPitch1 = m_dPitch2 = 0.0;
    std::fill(m_Axis1, m_Axis1 + 3, 0.0);
    std::fill(m_Axis2, m_Axis2 + 3, 0.0);
    m_nRows = m_nColumns = 0;
    CMfgPatternFeature::Reset();
}

int CMfgRectangularPatternFeature::GetNamedParameters(std::vector<std::pair<std::string, double>>& parameters) {
    parameters.emplace_back("Count", GetMemberCount());
    parameters.emplace_back("Pitch1", m_dPitch1);
    parameters.emplace_back("Pitch2", m_dPitch2);
    parameters.emplace_back("Rows", m_nRows);
    parameters.emplace_back("Columns", m_nColumns);
    AddAxis(parameters, "Axis1", m_Axis1);
    AddAxis(parameters, "Axis2", m_Axis2);
    return static_cast<int>(parameters.size());
}

void CMfgRectangularPatternFeature::GetPitches(double& pitch1, double& pitch2) const {
    pitch1 = m_dPitch1;
    pitch2 = m_dPitch2;
}

void CMfgRectangularPatternFeature::GetAxes(double axis1[3], double axis2[3]) const {
    std::copy(m_Axis1, m_Axis1 + 3, axis1);
    std::copy(m_Axis2, m_Axis2 + 3, axis2);
}

CMfgCircularPatternFeature::CMfgCircularPatternFeature(CMfgFeature* seed, const CMfgPtrList& members,
                                                       const AQVList<int>& faces, const double centre[3],
                                                       double radius, double angularPitch, const double axis[3])
    : CMfgPatternFeature(seed, members, faces), m_dRadius(radius), m_dAngularPitch(angularPitch) {
    std::copy(centre, centre + 3, m_Centre);
    std::copy(axis, axis + 3, m_Axis);
}

int CMfgCircularPatternFeature::GetDirection(double dir[3]) {
    std::copy(m_Axis, m_Axis + 3, dir);
    return 1;
}

// The centre is scaled about the coordinate origin: (1, 2, 0) at factor 2 becomes (2, 4, 0).
void CMfgCircularPatternFeature::ScaleParameters() {
    for (double& c : m_Centre) c *= GetScaleFactor();
    m_dRadius *= GetScaleFactor();
}

void CMfgCircularPatternFeature::Reset() {
    std::fill(m_Centre, m_Centre + 3, 0.0);
    std::fill(m_Axis, m_Axis + 3, 0.0);
    m_dRadius = m_dAngularPitch = 0.0;
    CMfgPatternFeature::Reset();
}

int CMfgCircularPatternFeature::GetNamedParameters(std::vector<std::pair<std::string, double>>& parameters) {
    parameters.emplace_back("Count", GetMemberCount());
    parameters.emplace_back("AngularPitch", m_dAngularPitch);
    parameters.emplace_back("Radius", m_dRadius);
    AddAxis(parameters, "Centre", m_Centre);
    AddAxis(parameters, "Axis", m_Axis);
    return static_cast<int>(parameters.size());
}

void CMfgCircularPatternFeature::GetCentre(double centre[3]) const { std::copy(m_Centre, m_Centre + 3, centre); }
