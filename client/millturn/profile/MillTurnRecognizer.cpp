// The recognizer object: construction, settings, the two analysis drivers, the revolution of the
// profile sheet and the results handed out.
#include "millturn/profile/AAQVMillTurn.h"

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/MDLBody.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include <vector>

#include "geometry/QVTolerance.h"
#include "millturn/profile/SegmentGeometry.h"
#include "millturn/profile/axis/BlockProfileEntries.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/builder/ProfileBuilder.h"
#include "turning/callback/AqvTurnCallback.h"

QVUnitVector AAQVMillTurn::s_axisDirection;
QVPosition AAQVMillTurn::s_axisPoint;

namespace {

// A full revolution, kept just short of 2 pi so that the kernel never sees a closed sweep angle
// beyond a turn.
const double kFullTurn = 6.28318530717958;

}  // namespace

AAQVMillTurn::AAQVMillTurn() {
    s_axisDirection = QVUnitVector();
    s_axisPoint = QVPosition();
}

AAQVMillTurn::~AAQVMillTurn() {
    for (int i = 0; i < m_ownedSegments.GetCount(); ++i) {
        QVProfileSegment* segment = m_ownedSegments[i];
        if (m_profile) m_profile->Remove(segment);
        delete segment;
    }
    m_ownedSegments.RemoveAll();
    ProfileBuilder::FreeProfileSegmentList(m_profile);
    ProfileBuilder::FreeProfileSegmentList(m_extraProfile);
    if (!m_profileBody.IsNull()) m_profileBody.DeleteBody();
    delete[] m_segmentUsed;
}

void AAQVMillTurn::SetRegionFlags(int reverseAxialOrder, int value2, int orderByEndDistance) {
    m_reverseAxialOrder = reverseAxialOrder;
    m_regionValue2 = value2;
    m_orderByEndDistance = orderByEndDistance;
}

void AAQVMillTurn::SetTolerances(int useGiven, double tolerance1, double tolerance2) {
    m_useGivenTolerances = useGiven;
    m_tolerance1 = tolerance1;
    m_tolerance2 = tolerance2;
}

int AAQVMillTurn::RevolveProfileBody(const QVBody& sheet, QVBody& result) const {
    result = QVBody();
    if (sheet.IsNull()) return 0;
    const QVFace face = sheet.GetFirstFace();
    if (face.IsNull()) return 0;
    const QVLoop loop = GetFaceFirstLoop(face);
    if (loop.IsNull()) return 0;
    const int noCheck = 0;
    loop.RevolvePlanarLoop(result, s_axisPoint, s_axisDirection, kFullTurn, &noCheck);
    if (result.IsNull()) return 0;
    if (!CheckAndRepairRevolvedBody(result, sheet)) {
        result.DeleteBody();
        result = QVBody();
    }
    return result.IsNull() ? 0 : 1;
}

// Revolves the profile sheet into the result body; with mapFaces, maps the result faces back to
// the model faces and collects the faces that stand for none.
// The profile sheet made again from the profile's corners, its lines and its arcs (the kernel's own
// curves through the corners); the null body when a segment is neither or the chain does not run
// head to tail.
QVBody AAQVMillTurn::RemakeProfileSheet() const {
    if (!m_profile || m_profile->GetCount() < 2 || m_profileBody.IsNull()) return QVBody();
    std::vector<QVPosition> points;
    std::vector<int> kinds;
    std::vector<double> radii;
    std::vector<QVPosition> centres;
    const int n = m_profile->GetCount();
    for (int i = 0; i < n; ++i) {
        const QVProfileSegment* s = (*m_profile)[i];
        if (!s) return QVBody();
        const QVPosition a = SegmentStart(s);
        if (i > 0 && !(a == SegmentEnd((*m_profile)[i - 1]))) return QVBody();
        const QVCurve curve(s->GetCurve());
        const int kind = GetCurveKind(curve);
        QVPosition centre;
        QVVector axis;
        double radius = 0.0;
        if (kind == 1) {
            if (!curve.GetCircleParams(centre, axis, radius)) return QVBody();
            // The arc passes through the corner exactly.
            radius = centre.distance(a);
        } else if (kind != 0) {
            return QVBody();
        }
        points.push_back(a);
        kinds.push_back(kind);
        radii.push_back(radius);
        centres.push_back(centre);
    }
    const QVPosition last = SegmentEnd((*m_profile)[n - 1]);
    if (!(last == points.front())) {
        // The chain closes along a line from its last end back to its first start.
        points.push_back(last);
        kinds.push_back(0);
        radii.push_back(0.0);
        centres.push_back(QVPosition());
    }
    const QVUnitVector normal = m_profileBody.GetFirstFace().GetPlaneNormal();
    return TheModelOps().MakeSheetFromProfile(static_cast<int>(points.size()), points.data(), normal, kinds.data(),
                                              radii.data(), centres.data());
}

void AAQVMillTurn::RevolveAndMap(int mapFaces) {
    RevolveProfileBody(m_profileBody, m_resultBody);
    if (m_resultBody.IsNull()) {
        // A sheet whose revolution fails the body check is made again from the profile's corners,
        // lines and arcs, and revolved once more.
        QVBody remade = RemakeProfileSheet();
        if (!remade.IsNull() && RevolveProfileBody(remade, m_resultBody)) {
            m_profileBody.DeleteBody();
            m_profileBody = remade;
        } else if (!remade.IsNull()) {
            remade.DeleteBody();
        }
    }
    if (m_resultBody.IsNull() || !mapFaces) return;
    MatchResultFacesToSegments();
    CollectUnmappedFaces();
}

int AAQVMillTurn::Analyse(ProfileBuilder& builder) {
    if (m_faces.GetCount() == 0 || m_coaxialEdges.GetCount() == 0) return 0;
    const QVPosition P = GetEdgeStartPos(QVEdge(m_coaxialEdges[0]));
    const QVPosition O = s_axisPoint.project_on_plane(P, s_axisDirection);
    m_radialDirection = normalise(P - O);
    // The section plane holds the axis and the radial direction; its normal is square to both.
    const QVUnitVector planeNormal = normalise(QVVector(s_axisDirection) * QVVector(m_radialDirection));
    QVBody sheet = MakeHalfPlaneSheet(O, planeNormal);
    if (sheet.IsNull()) return 0;
    if (aqv_call_turn_callback(23, nullptr) == 0) {
        sheet.DeleteBody();
        return 0;
    }
    if (!BuildSectionProfile(sheet, builder)) {
        sheet.DeleteBody();
        return 0;
    }
    if (m_includeNeighbourFaces) BuildNeighbourProfile(sheet);
    const QVUnitVector N = sheet.GetFirstFace().GetPlaneNormal();
    sheet.DeleteBody();
    if (!m_profile || m_profile->GetCount() == 0) return 0;

    RemoveDuplicateSegments();
    // Faces that are no faces of revolution (a thread's helicoids, a knurl's facets) leave gaps in
    // the section and stray pieces of the faces they cut; a profile that does not chain, or whose
    // chain does not close into a sheet, is traced along its outline and closed through the axis or
    // by an outer cap, as on the face-list road.
    int assembled = m_useFaceList;
    if (m_useFaceList) {
        AssembleFaceListProfile();
    } else {
        AQV_Lin_List chain;
        const double tolerance = 1e-8;
        const int chained = builder.ChainProfileSegments(m_profile, chain, &tolerance);
        if (chained) {
            m_profile->RemoveAll();
            for (int i = 0; i < chain.num_entry(); ++i)
                m_profile->AddUnique(static_cast<QVProfileSegment*>(chain[i]));
        } else {
            AssembleFaceListProfile();
            assembled = 1;
        }
    }
    if (aqv_call_turn_callback(24, nullptr) == 0) return 0;

    StraightenLineSegments();
    int R = OrientProfileIntoSheet(builder, N, 1e-6);
    if (!R && !assembled && m_profile->GetCount() > 0) {
        AssembleFaceListProfile();
        StraightenLineSegments();
        R = OrientProfileIntoSheet(builder, N, 1e-6);
    }
    CopySegmentCurves();
    if (m_regionKind != 0 && R != 0) ApplyBlockProfiles();
    if (!m_profileBody.IsNull() && R != 0) {
        if (aqv_call_turn_callback(25, nullptr) == 0) return 0;
        RevolveAndMap(1);
    }
    return m_resultBody.IsNull() ? 0 : 1;
}

int AAQVMillTurn::OrientProfileIntoSheet(ProfileBuilder& builder, const QVUnitVector& normal, double retryTolerance) {
    const MillTurnSegmentList before(*m_profile);
    const int result = builder.OrientClosedProfile(m_profile, normal, &builder, 1, 0, 0.0, retryTolerance);
    for (int i = 0; i < before.GetCount(); ++i)
        if (!m_profile->Find(before[i])) {
            m_segmentFaces.RemoveKey(before[i]);
            m_auxSegmentFaces.RemoveKey(before[i]);
            m_extraSegmentFaces.RemoveKey(before[i]);
            m_closingSegments.Remove(before[i]);
        }
    if (result) {
        if (!m_profileBody.IsNull()) m_profileBody.DeleteBody();
        m_profileBody = builder.GetBody();
    }
    return result;
}

int AAQVMillTurn::AnalyseAlongAxisProfile(const AQVList<int>& faces) {
    AQVList<int> work(faces);
    AQVOrderedMap<int, int> edgeFaces;
    int body = 0;
    int coedge = 0;
    const QVOutcome outcome =
        aqv_turn_make_block_profile(work, s_axisDirection.get_coords(), s_axisPoint.get_coords(), &body, &coedge,
                                    &edgeFaces, nullptr, nullptr, 0);
    if (!outcome.IsOk()) return 0;
    const QVBody blockProfile(body);
    const QVFace bore = FindCoaxialInnerFace(faces, s_axisPoint, s_axisDirection);
    int built = 0;
    if (!bore.IsNull()) built = BuildProfileFromAxisProfile(QVCoEdge(coedge), blockProfile, bore, faces);
    if (bore.IsNull() || !built) {
        if (!m_profileBody.IsNull() && m_profileBody.GetTag() != body) m_profileBody.DeleteBody();
        m_profileBody = blockProfile;
    } else if (body != 0) {
        QVBody(body).DeleteBody();
    }
    RevolveAndMap(built);
    return 1;
}

void AAQVMillTurn::ExportProfileSegments(MillTurnSegmentList& out) const {
    if (!m_profile) return;
    for (int i = 0; i < m_profile->GetCount(); ++i) {
        const QVProfileSegment* segment = (*m_profile)[i];
        if (!segment) continue;
        double start[3];
        double end[3];
        segment->GetStartPos(start);
        segment->GetEndPos(end);
        out.Append(new QVProfileSegment(segment->GetCurve(), start, end, 0));
    }
}

void AAQVMillTurn::GetProfileBodyCopy(QVBody& out) const {
    out = m_profileBody.IsNull() ? QVBody() : m_profileBody.Copy();
}

void AAQVMillTurn::GetSameSurfaceFaces(AQVOrderedMap<int, AQVList<int>>& out) {
    if (!m_sameSurfaceFacesDone) BuildSameSurfaceFaces();
    out = m_sameSurfaceFaces;
}

void AAQVMillTurn::GetNewResultFaces(AQVList<int>& out) const {
    out.RemoveAll();
    for (int i = 0; i < m_newResultFaces.GetCount(); ++i) out.AddUnique(m_newResultFaces[i]);
}

int AAQVMillTurn::IsBodyUsableForProfile(const MillTurnSegmentList& segments, const QVBody& body) const {
    if (segments.GetCount() == 0) return 0;
    if (body.IsNull()) return 1;
    int valid = 0;
    MDLBody(body.GetTag()).MILCheck(&valid);
    return valid ? 1 : 0;
}

QVProfileSegment* AAQVMillTurn::MakeLineSegment(const QVPosition& a, const QVPosition& b) const {
    QVCurve line = TheModelOps().CreateLine(a, b);
    if (line.IsNull()) return nullptr;
    auto* segment = new QVProfileSegment(line.GetTag(), a.get_coords(), b.get_coords(), 0);
    DeleteCurveEntity(line);
    return segment;
}

// Takes the segment out of the profile; it stays alive in the owned segments.
void AAQVMillTurn::TakeOutOfProfile(QVProfileSegment* segment) {
    if (m_profile) m_profile->Remove(segment);
    m_ownedSegments.AddUnique(segment);
}
