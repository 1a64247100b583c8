/*
 * Decides which faces of a body are chamfers by sorting a face's boundary coedges into springs
 * (role 1, running along the bevel) and cross edges, then pairing springs that face each other.
 * The three candidate tests write their verdict onto the face and coedge proxies as state, kind,
 * roles and width. Later tests of neighbouring faces, the geometry builder and the post-processing
 * read those marks back, so a result can depend on which faces were decided before. Surfaces,
 * boundaries, planes and widths are read through per-recognizer caches, which assume that the
 * model does not change during the run.
 */
#include "Chamfil/Recognise/CflChamferRecognizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "Chamfil/Recognise/CflMeasures.h"
#include "Chamfil/Recognise/CflWorkScope.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILLoop.h"
#include "MIL/para/MDL/MILSurface.h"
#include "MIL/para/MDL/QVBody.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// Event indexes of the CFL event table.
constexpr int kChamferAccepted = 2;
constexpr int kChamferRunStart = 10;
constexpr int kChamferRunEnd = 11;
// Two springs whose tangents at their shared vertex agree beyond this continue each other.
constexpr double kSmoothCornerDot = 0.9;
// Opposite springs must run against each other at least this much.
constexpr double kOppositeDot = -0.5;
// Support-angle correction is skipped for angle-per-width ratios below this.
constexpr double kFlatRatio = 1e-4;
// Two plane normals closer than this in dot product point the same way.
constexpr double kSameNormalDot = 1.0 - 1e-6;

// Only the kind, the approximation flag and the second size leave this function; point, axis and
// first size are there to satisfy the call.
ChamferFaceSurface ChamferSurfaceOf(const QVFace& face) {
    ChamferFaceSurface s;
    QVPosition point;
    QVUnitVector axis;
    double first = 0.0;
    GetFaceSurfaceData(face, s.kind, s.approximated, point, axis, first, s.second);
    return s;
}

// Returns 0 when the edge has no partner, so callers must treat 0 as no face rather than as a tag.
int ChamferAcrossFace(const CoEdgeProxy& c) {
    const MILCoEdge partner = c.GetCoEdge().GetPartner();
    return partner.IsNull() ? 0 : partner.GetFace().GetTag();
}

int IsStraightCoEdge(const CoEdgeProxy& c) { return c.GetCoEdge().GetSimpleCurveKind(nullptr, nullptr) == 0 ? 1 : 0; }

QVVector LineDirectionOf(const CoEdgeProxy& c) {
    QVPosition point;
    QVVector direction;
    c.GetCoEdge().GetEdge().GetLineParams(point, direction);
    return direction;
}

// The tag itself travels in the pointer's bits. The receiver must cast it back to an integer and
// never dereference it.
void* ChamferFaceData(int face) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(face)); }

// Keeps the order of the remaining coedges and leaves both inputs untouched.
CoEdgeProxyList WithoutCoEdges(const CoEdgeProxyList& list, const CoEdgeProxyList& removed) {
    CoEdgeProxyList kept;
    for (const CoEdgeProxy& c : list)
        if (!ContainsCoEdgeProxy(removed, c)) kept.push_back(c);
    return kept;
}

// The number of groups of faces connected through shared edges.
int CountConnectedFaceGroups(const std::vector<int>& faces) {
    // -1 marks a face not reached yet. Each unreached face seeds a new group, which then spreads
    // over shared edges. With faces A, B and C where only A and B share an edge, the groups become
    // 0, 0, 1 and the result is 2.
    std::vector<int> group(faces.size(), -1);
    int groups = 0;
    for (std::size_t seed = 0; seed < faces.size(); ++seed) {
        if (group[seed] >= 0) continue;
        group[seed] = groups;
        std::vector<std::size_t> walk{seed};
        // The list grows while it is walked, so it is indexed and its size read afresh on each
        // turn; iterators would not survive the push_back.
        for (std::size_t w = 0; w < walk.size(); ++w) {
            const QVFace from(faces[walk[w]]);
            for (std::size_t k = 0; k < faces.size(); ++k) {
                if (group[k] >= 0) continue;
                if (GetSharedEdges(from, QVFace(faces[k])).num_entry() == 0) continue;
                group[k] = groups;
                walk.push_back(k);
            }
        }
        ++groups;
    }
    return groups;
}

}  // namespace

int CflChamferRecognizer::RecognizeBody(int body, AQVList<CflFeature*>& out) {
    CflNotify(kChamferRunStart, nullptr);
    CflRecognizer::RecognizeBody(body, out);
    return CflNotify(kChamferRunEnd, nullptr);
}

// The pre-pass is run for its marks: the list of decided faces is dropped at the end of the block,
// while the states and roles set on the proxies stay for the frame's run that follows. The body is
// taken from the first face, hence the check for an empty list.
void CflChamferRecognizer::RecognizeEntities(const AQVList<int>& faces, AQVList<CflFeature*>& out, const int& kind) {
    if (kind != 0) {
        FaceProxyList decided;
        for (int i = 0; i < faces.GetCount(); ++i) SelectFromFaceWithNeighbours(faces[i], decided);
        if (faces.GetCount() > 0) PostProcess(MILFace(faces[0]).GetBody().GetTag(), decided);
    }
    CflRecognizer::RecognizeEntities(faces, out, kind);
}

// The returned reference stays good while further faces are added, because unordered_map does not
// move its elements when it grows. The other cached readers here rely on the same property.
const ChamferFaceSurface& CflChamferRecognizer::SurfaceOf(const FaceProxy& face) const {
    const int tag = face.GetFace().GetTag();
    if (const auto known = m_surfaces.find(tag); known != m_surfaces.end()) return known->second;
    return m_surfaces.emplace(tag, ChamferSurfaceOf(face.GetFace())).first->second;
}

const CoEdgeProxyList& CflChamferRecognizer::BoundaryOf(const QVFace& face) const {
    const int tag = face.GetTag();
    if (const auto known = m_boundaries.find(tag); known != m_boundaries.end()) return known->second;
    CoEdgeProxyList coedges;
    // The boundary needs no working record of the face itself.
    FaceProxy(nullptr, face).GetCoEdges(coedges);
    return m_boundaries.emplace(tag, std::move(coedges)).first->second;
}

// Reasons are written only while rejections are recorded; RecordWidthReason later reads them back
// to choose one for the whole face.
void CflChamferRecognizer::SetSideReason(const CoEdgeProxy& coedge, int reason) const {
    if (m_params.recordRejections) coedge.SetSideReason(reason);
}

// Looks in four places in turn: the width stored on the side, this recognizer's cache, the work
// scope, and last a new measurement. The stored width must come first, since
// IsCandidateByNeighbours may set one obtained in a different way. A stored width of zero or less
// counts as unset, and a coedge with tag 0 is measured each time because it has no key.
double CflChamferRecognizer::ChamferWidth(const CoEdgeProxy& coedge) const {
    const double stored = coedge.GetWidth();
    if (stored > 0.0) return stored;
    const int tag = coedge.GetTag();
    if (tag != 0)
        if (const auto known = m_widths.find(tag); known != m_widths.end()) return known->second;
    // The measure reads only the side geometries of the face's boundary: a width kept by the work
    // scope since the shapes last changed is the one it would give.
    double width = 0.0;
    if (tag != 0 && cfl_work::FindAcrossWidth(tag, width)) {
        m_widths.emplace(tag, width);
        return width;
    }
    // Taken before measuring, so that the width is filed under the state of the shapes it was read
    // from.
    const std::uint64_t revision = cfl_work::SideGeomRevision();
    const CoEdgeProxyList& coedges = BoundaryOf(coedge.GetCoEdge().GetFace());
    CoEdgeProxy far;
    width = MeasureAcrossWidth(coedge, coedges, far);
    if (tag != 0) {
        m_widths.emplace(tag, width);
        cfl_work::KeepAcrossWidth(tag, width, revision);
    }
    return width;
}

// On failure `width` keeps whatever the caller had in it, for a remembered answer as well as for a
// new one.
int CflChamferRecognizer::TestSpring(const CoEdgeProxy& coedge, int withRatio, double& width) const {
    // The test reads the edge's geometry and the parameters only, unless a width stored by this run
    // stands for a measured one or the rejected sides are recorded: then it is made afresh. An
    // answer kept by the work scope since the shapes last changed is the one it would give.
    const bool fromGeometry = !m_params.recordRejections && coedge.GetTag() != 0 && coedge.GetWidth() <= 0.0 &&
                              (!withRatio || coedge.GetPartner().GetWidth() <= 0.0);
    // The key holds each parameter that TestSpringGeometry compares against. A new parameter used
    // there must be added here too, or an answer found under other settings would be returned.
    const cfl_work::SpringTestKey key{coedge.GetTag(), withRatio,      m_params.minEdgeAngle, m_params.maxEdgeAngle,
                                      m_params.flatTolerance, m_params.maxWidth, m_params.widthRatio};
    int kept = 0;
    double keptWidth = 0.0;
    if (fromGeometry && cfl_work::FindSpringTest(key, kept, keptWidth)) {
        if (kept) width = keptWidth;
        return kept;
    }
    // Revision 0 doubles as the sign that the answer must not be kept.
    const std::uint64_t revision = fromGeometry ? cfl_work::SideGeomRevision() : 0;
    double found = 0.0;
    const int result = TestSpringGeometry(coedge, withRatio, found);
    if (result) width = found;
    if (revision != 0) cfl_work::KeepSpringTest(key, result, found, revision);
    return result;
}

// A spring has an edge angle within the limits, lies on a face that is flat in at least one
// direction, and has a small enough width across. The reasons 6, 4 and 5 stand for angle, width
// and width ratio; missing side geometry and double curvature fail without one.
int CflChamferRecognizer::TestSpringGeometry(const CoEdgeProxy& coedge, int withRatio, double& width) const {
    const double a = std::fabs(coedge.GetAngle());
    if (a < m_params.minEdgeAngle || a > m_params.maxEdgeAngle) {
        SetSideReason(coedge, 6);
        return 0;
    }
    const CflSideGeom* g = coedge.GetSideGeom();
    if (!g) return 0;
    const double k1 = std::fabs(g->GetAcrossCurvature());
    const double k2 = std::fabs(g->GetParamAlongIndex() == 1 ? g->vIsoCurvature : g->uIsoCurvature);
    // One curved direction is allowed, so a bevel running round a circular edge can pass; the face
    // fails only when both curvatures exceed the tolerance.
    if (k1 > m_params.flatTolerance && k2 > m_params.flatTolerance) return 0;
    const double w = ChamferWidth(coedge);
    if (w > m_params.maxWidth) {
        SetSideReason(coedge, 4);
        return 0;
    }
    // The neighbour must be wide enough compared with this face. With a ratio of 2, a width of 3
    // needs at least 6 on the other side of the edge; exactly 6 passes.
    if (withRatio && w * m_params.widthRatio > ChamferWidth(coedge.GetPartner())) {
        SetSideReason(coedge, 5);
        return 0;
    }
    width = w;
    return 1;
}

// Returns 1 for a spring, -1 for a cross edge and 0 for neither. Roles already settled win over
// the tests, except that a spring of a relaxed chamfer next door does not decide this side. The
// coedge's own test precedes its partner's, so an edge that passes from both sides is a spring
// here.
int CflChamferRecognizer::ClassifyCoEdge(const CoEdgeProxy& coedge) const {
    if (coedge.GetRole() == 1) return 1;
    const CoEdgeProxy partner = coedge.GetPartner();
    if (partner.GetRole() == 1 && !partner.GetFaceProxy().IsRelaxedChamfer()) return -1;
    double w = 0.0;
    if (TestSpring(coedge, 1, w)) return 1;
    if (partner.GetTag() != 0 && TestSpring(partner, 1, w)) return -1;
    return 0;
}

// Appends in boundary order; a coedge classified 0 ends up in neither list.
void CflChamferRecognizer::ClassifyCoEdges(const CoEdgeProxyList& coedges, CoEdgeProxyList& springs,
                                           CoEdgeProxyList& cross) const {
    for (const CoEdgeProxy& c : coedges) {
        const int kind = ClassifyCoEdge(c);
        if (kind == 1) springs.push_back(c);
        if (kind == -1) cross.push_back(c);
    }
}

// Finds by how much a curved support changes the angle between the supports, in radians. A flat
// support gives r = 0, so e = cos(sum) and the correction vanishes. With sum = pi/2 and r = 0.1, e
// is -0.1, its arc cosine about 1.671, and the correction about 0.100. Returns 0 when no angle
// fits.
int CflChamferRecognizer::SupportAngleCorrection(const CoEdgeProxy& spring, double sum, double width,
                                                 double& correction) const {
    correction = 0.0;
    // A zero width yields ratio 0, which avoids the division and leaves through the next line with
    // no correction.
    const double q = width != 0.0 ? sum / width : 0.0;
    if (q < kFlatRatio) return 1;
    const CflSideGeom* support = spring.GetPartner().GetSideGeom();
    const double k = support ? std::fabs(support->GetAcrossCurvature()) : 0.0;
    const double r = k / q;
    const double e = (r + 1.0) * std::cos(sum) - r;
    // Outside this range acos has no result. With sum = pi/2 that happens once r exceeds 1,
    // meaning the support curves more strongly than the angle turns per unit of width.
    if (e < -1.0 || e > 1.0) return 0;
    correction = std::fabs(std::acos(e) - sum);
    return 1;
}

// Keeps the springs that have a valid opposite and splits them into two sides. On success
// `springs` is cut down to the kept ones and both sides are filled. On failure the sides are
// untouched, and `springs` can only have grown, which happens in relaxed mode alone.
int CflChamferRecognizer::PairSprings(const FaceProxy& face, CoEdgeProxyList& springs, CoEdgeProxyList& side1,
                                      CoEdgeProxyList& side2, int relaxed) {
    if (!relaxed && springs.size() < 2) return 0;
    const CoEdgeProxyList& faceCoEdges = BoundaryOf(face);
    CoEdgeProxyList kept;
    int supportFailed = 0, variableFailed = 0, nonParallelFailed = 0;
    int added = 0;
    for (std::size_t i = 0; i < springs.size(); ++i) {
        // A copy, because the push_back below may reallocate the list that b comes from.
        const CoEdgeProxy b = springs[i];
        CoEdgeProxy o;
        if (!FindOppositeCoEdge(b, springs, o)) {
            // The count of added springs bounds the re-examination below, so the loop ends even if
            // new opposites keep turning up.
            if (!relaxed || added > static_cast<int>(faceCoEdges.size())) continue;
            CoEdgeProxy candidate;
            double w = 0.0;
            // The relaxed pairing looks for a partner in the whole boundary. It accepts a sharp
            // edge whose neighbour passes the full spring test from its own side, while this face
            // passes without the width ratio; that is how two narrow faces side by side can still
            // be paired.
            if (FindOppositeCoEdge(b, faceCoEdges, candidate) && !ContainsCoEdgeProxy(springs, candidate) &&
                TestSpring(candidate.GetPartner(), 1, w) && TestSpring(candidate, 0, w) && !candidate.IsSmooth()) {
                springs.push_back(candidate);
                ++added;
                --i;  // examine b again with its new opposite
            }
            continue;
        }
        const CflSideGeom* gb = b.GetSideGeom();
        const CflSideGeom* go = o.GetSideGeom();
        // For unit tangents, -0.5 means directions at least 120 degrees apart, as expected of two
        // sides traversed in opposite senses round one loop.
        if (!gb || !go || gb->paramTangent % go->paramTangent > kOppositeDot) continue;
        const double ab = b.GetAngle(), ao = o.GetAngle();
        // Both edges must bend the same way; a step, with one angle positive and the other
        // negative, is no bevel.
        if ((ab > 0.0) != (ao > 0.0)) continue;
        // The two edge angles add up to the turn between the supports: 45 + 45 and 30 + 60 degrees
        // both give 90.
        double sum = std::fabs(ab) + std::fabs(ao);
        if (m_params.correctSupportAngle == 1) {
            double cb = 0.0, co = 0.0;
            // Both corrections start from the uncorrected sum, so the order of the two springs
            // does not matter.
            if (!SupportAngleCorrection(b, sum, ChamferWidth(b), cb) ||
                !SupportAngleCorrection(o, sum, ChamferWidth(o), co))
                continue;
            sum -= cb + co;
        }
        // This flag and the two below only serve to name a reason if no spring is kept in the end;
        // one failing spring does not reject the face by itself.
        if (sum > m_params.maxSupportAngle || sum < m_params.minSupportAngle) {
            supportFailed = 1;
            continue;
        }
        if (m_params.checkConstantAngle) {
            const CflEdgeData* data = b.GetAttrib() ? b.GetAttrib()->GetData(b.GetCoEdge()) : nullptr;
            const double m = std::fabs(ab);
            // Without edge data the start and end angles fall back to the angle itself, so the
            // edge counts as constant.
            const double st = data ? std::fabs(data->GetStartAngle()) : m;
            const double en = data ? std::fabs(data->GetEndAngle()) : m;
            // Written as negated comparisons so that an angle that is not a number fails as well.
            if (!(std::fabs(st - m) < QV_RESABS) || !(std::fabs(m - en) < QV_RESABS)) {
                variableFailed = 1;
                continue;
            }
        }
        if (m_params.checkParallelSprings) {
            // Directions can be compared only between two lines. If either edge is curved, both
            // must follow a parameter line of the surface instead, and a failure there sets no
            // flag.
            if (!IsStraightCoEdge(b) || !IsStraightCoEdge(o)) {
                if (!IsIsoParametric(b) || !IsIsoParametric(o)) continue;
            } else if (parallel(LineDirectionOf(b), LineDirectionOf(o)) == 0) {
                nonParallelFailed = 1;
                continue;
            }
        }
        kept.push_back(b);
    }
    if (!kept.empty()) {
        CoEdgeProxyList s1, s2;
        SplitByParamDirection(kept, s1, s2);
        // Both sides must be occupied and no kept spring may drop out of the split; otherwise the
        // face is refused as a cliff.
        if (!s1.empty() && !s2.empty() && s1.size() + s2.size() == kept.size()) {
            const CoEdgeProxy& f = s1.front();
            const CoEdgeProxy& g = s2.front();
            // A closed edge such as a full circle is its own next and previous coedge. It has no
            // neighbours to compare, so the check below is skipped for it.
            auto hasNeighbours = [](const CoEdgeProxy& c) {
                return c.GetCoEdge().MILCoEdge::GetNext().GetTag() != c.GetTag() &&
                       c.GetCoEdge().MILCoEdge::GetPrevious().GetTag() != c.GetTag();
            };
            if (hasNeighbours(f) && hasNeighbours(g)) {
                const double wf = ChamferWidth(f), wpf = ChamferWidth(f.GetPartner());
                const double wg = ChamferWidth(g), wpg = ChamferWidth(g.GetPartner());
                auto continues = [](const CoEdgeProxy& c) {
                    return AreCoEdgesTangentContinuous(c.GetCoEdge(), QVCoEdge(c.GetCoEdge().MILCoEdge::GetNext())) &&
                           AreCoEdgesTangentContinuous(c.GetCoEdge(),
                                                       QVCoEdge(c.GetCoEdge().MILCoEdge::GetPrevious()));
                };
                // Refuses a face that is wider than one of its supports when both leading springs
                // also run on smoothly at both ends. Either condition alone is accepted, and no
                // reason is filed.
                if ((wf > wpf + QV_RESABS || wg > wpg + QV_RESABS) && continues(f) && continues(g)) return 0;
            }
            springs = kept;
            side1 = s1;
            side2 = s2;
            return 1;
        }
        if (m_params.recordRejections)
            FileRejection(kept.front().GetCoEdge().MILCoEdge::GetFace().GetTag(), CFL_REJECT_CHAMFER_CLIFF);
        return 0;
    }
    if (m_params.recordRejections && !springs.empty()) {
        const int tag = springs.front().GetCoEdge().MILCoEdge::GetFace().GetTag();
        // At most one reason is filed per call, in this order of precedence. The width reasons
        // wait for the relaxed attempt, since a failed strict one is followed by it.
        if (nonParallelFailed) {
            FileRejection(tag, CFL_REJECT_CHAMFER_NON_PARALLEL);
        } else if (supportFailed) {
            FileRejection(tag, CFL_REJECT_CHAMFER_SUPPORT_ANGLE);
        } else if (variableFailed) {
            FileRejection(tag, CFL_REJECT_CHAMFER_VARIABLE_ANGLE);
        } else if (relaxed) {
            RecordWidthReason(tag, faceCoEdges);
        }
    }
    return 0;
}

// Decides only for a face with a single loop made up entirely of springs; a second loop or one
// other coedge passes it at once. For such a face the supports of both sides must fall into at
// least two groups that share no edge.
int CflChamferRecognizer::HasTwoSupportFaces(const FaceProxy& face, const CoEdgeProxyList& side1,
                                             const CoEdgeProxyList& side2) const {
    const CoEdgeProxyList& coedges = BoundaryOf(face);
    int loops = 0;
    for (MILLoop l = face.GetFace().GetFirstLoop(); !l.IsNull(); l = l.GetNext()) ++loops;
    const bool allSprings = std::all_of(coedges.begin(), coedges.end(), [](const CoEdgeProxy& c) { return c.IsSpring(); });
    if (!allSprings || loops != 1) return 1;
    if (side1.empty() || side2.empty()) return 0;
    std::vector<int> faces;
    for (const CoEdgeProxyList* side : {&side1, &side2})
        for (const CoEdgeProxy& c : *side) {
            // Edges without a face across are left out, and a face met along several springs is
            // entered once.
            const int across = ChamferAcrossFace(c);
            if (across && std::find(faces.begin(), faces.end(), across) == faces.end()) faces.push_back(across);
        }
    return CountConnectedFaceGroups(faces) >= 2 ? 1 : 0;
}

// Rejects an approximated surface whose springs are all straight lines. Surfaces of kind 0 are
// exempt, and one curved spring is enough to keep the face.
int CflChamferRecognizer::IsApproximatedStraightBand(const FaceProxy& face, const CoEdgeProxyList& side1,
                                                     const CoEdgeProxyList& side2) const {
    const ChamferFaceSurface& s = SurfaceOf(face);
    if (s.kind == 0 || !s.approximated || side1.empty() || side2.empty()) return 0;
    for (const CoEdgeProxyList* side : {&side1, &side2})
        for (const CoEdgeProxy& c : *side)
            if (!IsStraightCoEdge(c)) return 0;
    return 1;
}

const ChamferFacePlane& CflChamferRecognizer::PlaneOf(int face) const {
    if (const auto known = m_planes.find(face); known != m_planes.end()) return known->second;
    ChamferFacePlane plane;
    // A failed read is treated like a face that is not planar. Origin and normal mean something
    // only when `planar` is 1, which SameOrientedPlane checks first.
    const MILResult<int> read = MILFace(face).GetPlaneParams(plane.origin, plane.normal);
    plane.planar = read.GetStatus() == MIL_OK && read.GetValue() == 1 ? 1 : 0;
    return m_planes.emplace(face, plane).first->second;
}

const std::vector<int>& CflChamferRecognizer::FacesOfBody(int body) const {
    if (const auto known = m_bodyFaces.find(body); known != m_bodyFaces.end()) return known->second;
    QVTagList tags;
    QVBody(body).GetAllFaces(tags);
    std::vector<int> faces;
    for (int i = 0; i < tags.num_entry(); ++i) faces.push_back(tags[i]);
    return m_bodyFaces.emplace(body, std::move(faces)).first->second;
}

namespace {

// Both planes are one, with their materials on the same side.
int SameOrientedPlane(const ChamferFacePlane& a, const ChamferFacePlane& b) {
    // The limit allows normals to differ by about 0.0014 radians. Opposite normals give about -1
    // and fail, which keeps apart faces whose material lies on different sides.
    if (!a.planar || !b.planar || QVVector(a.normal) % QVVector(b.normal) < kSameNormalDot) return 0;
    // Only the offset along the normal counts, so the two origins may lie any distance apart
    // within the plane.
    return std::fabs((b.origin - a.origin) % QVVector(a.normal)) <= 10.0 * QV_RESABS ? 1 : 0;
}

}  // namespace

// 1 when two of the face's coedges pass the spring test, whatever the widths beside them: the face is
// itself a bevel between slanted neighbours, not a face of the stock.
int CflChamferRecognizer::IsBevelLike(int face) const {
    int springs = 0;
    double width = 0.0;
    // The counter rises only for coedges that pass, and the walk stops at the second one. The
    // measured width is not used.
    for (const CoEdgeProxy& c : BoundaryOf(QVFace(face)))
        if (TestSpring(c, 0, width) && ++springs == 2) return 1;
    return 0;
}

// A planar face lying on the plane of another face of the body, material on the same side, is a piece
// of that face's surface cut apart by features beside it (a strip of top face between an edge chamfer
// and a groove), not a bevel of an edge between its neighbours. Another face on the plane that is a
// bevel itself (a second piece of one chamfer cut through, or the same bevel elsewhere on the part)
// does not count.
int CflChamferRecognizer::LiesOnStockPlane(const FaceProxy& face) const {
    const int tag = face.GetFace().GetTag();
    // This reference is held while PlaneOf adds planes of other faces to the same cache, which
    // requires a container that keeps its elements in place.
    const ChamferFacePlane& plane = PlaneOf(tag);
    if (!plane.planar) return 0;
    for (const int other : FacesOfBody(face.GetFace().GetBody().GetTag())) {
        // The plane comparison goes first because it is cheap; the bevel test may have to measure
        // widths.
        if (other == tag || !SameOrientedPlane(plane, PlaneOf(other))) continue;
        if (!IsBevelLike(other)) return 1;
    }
    return 0;
}

// The order is the reverse of the spring test, which checks angle, then width, then ratio. The
// coedge that got furthest therefore names the reason; nothing is filed if no coedge carries one
// of the three.
void CflChamferRecognizer::RecordWidthReason(int face, const CoEdgeProxyList& coedges) {
    auto any = [&coedges](int reason) {
        return std::any_of(coedges.begin(), coedges.end(),
                           [reason](const CoEdgeProxy& c) { return c.GetSideReason() == reason; });
    };
    if (any(5)) {
        FileRejection(face, CFL_REJECT_CHAMFER_WIDTHRATIO_MORE);
    } else if (any(4)) {
        FileRejection(face, CFL_REJECT_CHAMFER_WIDTH_MORE);
    } else if (any(6)) {
        FileRejection(face, CFL_REJECT_CHAMFER_EDGE_ANGLE);
    }
}

int CflChamferRecognizer::IsCandidate(const FaceProxy& face) {
    const ChamferFaceSurface& s = SurfaceOf(face);
    if (s.kind == 1 && std::fabs(s.second) < QV_RESABS) return 0;
    // A face decided earlier answers from its marks. Only kind 1 counts, so a vertex chamfer is
    // not taken for an edge chamfer.
    if (face.IsChamferTested()) return face.IsChamfer() && face.GetTopologicalKind() == 1 ? 1 : 0;
    // The negative verdict is written first, so each early return below leaves it standing.
    face.SetChamferState(0);
    const CoEdgeProxyList& coedges = BoundaryOf(face);
    CoEdgeProxyList springs, cross, side1, side2;
    ClassifyCoEdges(coedges, springs, cross);
    int relaxed = 0;
    // A failed strict attempt leaves `springs` as it was, so the relaxed one starts from the same
    // classification.
    if (!PairSprings(face, springs, side1, side2, 0)) {
        relaxed = 1;
        if (springs.empty() || !PairSprings(face, springs, side1, side2, 1)) {
            // With fewer than two springs the strict pairing returns before it can file a reason.
            if (m_params.recordRejections && springs.size() < 2) RecordWidthReason(face.GetFace().GetTag(), coedges);
            return 0;
        }
    }
    if (!HasTwoSupportFaces(face, side1, side2)) return 0;
    if (IsApproximatedStraightBand(face, side1, side2)) return 0;
    if (LiesOnStockPlane(face)) return 0;
    // Roles are set only after the last check, because ClassifyCoEdge on neighbouring faces would
    // take the springs of a refused face as settled.
    for (const CoEdgeProxyList* side : {&side1, &side2})
        for (const CoEdgeProxy& c : *side) c.SetSpring();
    // MakeGeometry asks for the width of this same coedge and gets the stored value.
    if (!side1.empty()) side1.front().SetWidth(ChamferWidth(side1.front()));
    face.SetChamferState(1);
    face.SetTopologicalKind(1);
    face.SetRelaxedChamfer(relaxed);
    CflNotify(kChamferAccepted, ChamferFaceData(face.GetFace().GetTag()));
    return 1;
}

// Accepts a face that joins chamfers smoothly across at least two edges and whose other edges are
// all springs against one common face. It applies to faces not yet accepted, and returns 0 for one
// that already is.
int CflChamferRecognizer::IsCandidateByNeighbours(const FaceProxy& face) {
    if (face.IsChamfer()) return 0;
    face.SetChamferState(0);
    const CoEdgeProxyList& coedges = BoundaryOf(face);
    CoEdgeProxyList smooth;
    FilterSmoothCoEdgesOfFace(face.GetFace(), CflFaceCoEdgeList::BoundaryLoops, coedges, smooth);
    if (smooth.size() < 2) return 0;
    for (const CoEdgeProxy& c : smooth)
        if (!IsCandidate(c.GetPartner().GetFaceProxy())) return 0;
    CoEdgeProxyList left = WithoutCoEdges(coedges, smooth);
    CoEdgeProxyList springs, cross;
    ClassifyCoEdges(coedges, springs, cross);
    if (springs.empty()) return 0;
    const int target = ChamferAcrossFace(springs.front());
    for (const CoEdgeProxy& s : springs) {
        if (ChamferAcrossFace(s) != target) return 0;
        // What remains after removing smooth edges and springs must be nothing: a single
        // unexplained coedge refuses the face.
        left = WithoutCoEdges(left, CoEdgeProxyList{s});
    }
    if (!left.empty()) return 0;
    CoEdgeProxyList side1, side2;
    SplitByParamDirection(springs, side1, side2);
    for (const CoEdgeProxyList* side : {&side1, &side2})
        for (const CoEdgeProxy& c : *side) c.SetSpring();
    for (const CoEdgeProxy& c : smooth) c.SetCrossBothSides();
    if (!side1.empty()) {
        // Width measured at the start of the first spring, straight across the face.
        auto startGeom = [](const CoEdgeProxy& c) {
            return c.GetSideGeomAt(c.GetCoEdge().MILCoEdge::GetEdge().GetStartParam().GetValue());
        };
        const CflSideGeom g0 = startGeom(side1.front());
        const QVVector p0(g0.u, g0.v, 0.0), t0 = g0.paramTangent;
        QVVector foot = p0;
        double best = 0.0;
        // Works in the surface's parameter plane and looks for the start point farthest from the
        // first spring's tangent line. From p0 = (0, 0) with t0 = (1, 0), a start at (3, 2) leaves
        // w = (0, 2) once the part along t0 is removed, so the foot is (0, 2).
        for (const CoEdgeProxy& c : coedges) {
            const CflSideGeom g = startGeom(c);
            const QVVector d = QVVector(g.u, g.v, 0.0) - p0;
            const QVVector w = d - (d % t0) * t0;
            if (w.len() > best + 1e-11) {
                best = w.len();
                foot = p0 + w;
            }
        }
        QVPosition across;
        QVUnitVector n;
        // The foot is carried back onto the surface, so the stored width is a straight distance in
        // space and not a parameter difference.
        MILFace(face.GetFace().GetTag()).GetSurface().Evaluate(foot.x(), foot.y(), across, n);
        side1.front().SetWidth(across.distance(g0.point));
    }
    face.SetChamferState(1);
    face.SetTopologicalKind(1);
    CflNotify(kChamferAccepted, ChamferFaceData(face.GetFace().GetTag()));
    return 1;
}

// Accepts a corner face when each of its coedges is the end of an edge chamfer and at least three
// different chamfers meet there. Unlike the other two tests, a refusal writes no state on the
// face.
int CflChamferRecognizer::IsVertexCandidate(const FaceProxy& face) {
    const CoEdgeProxyList& coedges = BoundaryOf(face);
    CoEdgeProxyList counted;
    std::vector<int> neighbours;
    for (const CoEdgeProxy& c : coedges) {
        const CoEdgeProxy partner = c.GetPartner();
        if (partner.GetTag() == 0 || partner.GetRole() == 1) continue;
        const FaceProxy across = partner.GetFaceProxy();
        if (!IsCandidate(across)) continue;
        // On the neighbouring chamfer the shared edge must sit between two springs, which makes it
        // an end of that chamfer. The roles are read after IsCandidate, which sets them.
        if (partner.GetPrevious().GetRole() != 1 || partner.GetNext().GetRole() != 1) continue;
        counted.push_back(c);
        if (std::find(neighbours.begin(), neighbours.end(), across.GetFace().GetTag()) == neighbours.end())
            neighbours.push_back(across.GetFace().GetTag());
    }
    if (neighbours.size() < 3 || counted.size() != coedges.size()) return 0;
    for (const CoEdgeProxy& c : counted) c.SetCrossBothSides();
    face.SetChamferState(1);
    face.SetTopologicalKind(2);
    CflNotify(kChamferAccepted, ChamferFaceData(face.GetFace().GetTag()));
    return 1;
}

// Builds the geometry from the kind stored on the face and returns a new object that the caller
// takes over, or null for a kind other than 1 or 2. An empty side contributes zeros.
CflGeom* CflChamferRecognizer::MakeGeometry(const FaceProxy& face, const CoEdgeProxyList& side1,
                                            const CoEdgeProxyList& side2, const CoEdgeProxyList&) {
    switch (face.GetTopologicalKind()) {
        case 1: {
            const double a1 = side1.empty() ? 0.0 : side1.front().GetAngle();
            const double a2 = side2.empty() ? 0.0 : side2.front().GetAngle();
            const double w = side1.empty() ? 0.0 : ChamferWidth(side1.front());
            return new CflEdgeChamfer(a1, a2, w);
        }
        case 2: return new CflVertexChamfer;
        default: return nullptr;
    }
}

// The three passes must stay in this order: clearing false springs changes which edges are framed
// by springs, and the exclusions read the cross roles set in the second pass.
void CflChamferRecognizer::PostProcess(int, FaceProxyList& candidates) {
    // Spring corners: of two springs meeting at a corner, the one leading to an accepted chamfer
    // is that chamfer's cross edge, not a spring of this face.
    for (const FaceProxy& face : candidates) {
        CoEdgeProxyList springs;
        face.GetCoEdgesOfRole(1, springs);
        for (const CoEdgeProxy& s : springs) {
            const CoEdgeProxy n = s.GetNext();
            if (n.GetRole() != 1) continue;
            const QVVector end = s.GetCoEdge().MILCoEdge::GetEndTangent().GetValue();
            const QVVector start = n.GetCoEdge().MILCoEdge::GetStartTangent().GetValue();
            // A dot product above 0.9 means a bend of less than about 26 degrees, so the two
            // springs are one continued side and not a corner.
            if (end % start > kSmoothCornerDot) continue;
            const int sChamfer = s.GetPartner().GetFaceProxy().IsChamfer();
            const int nChamfer = n.GetPartner().GetFaceProxy().IsChamfer();
            // If both springs lead to chamfers, or neither does, nothing tells them apart and both
            // keep their role.
            if (sChamfer && !nChamfer) s.ClearRole();
            if (nChamfer && !sChamfer) n.ClearRole();
        }
    }
    // Cross edges between faces of the same kind, framed by springs.
    for (const FaceProxy& face : candidates) {
        const CoEdgeProxyList& coedges = BoundaryOf(face);
        for (const CoEdgeProxy& c : coedges) {
            if (c.IsSpringOnEitherSide()) continue;
            const CoEdgeProxy partner = c.GetPartner();
            if (partner.GetTag() == 0) continue;
            if (partner.GetFaceProxy().IsChamfer() != face.IsChamfer()) continue;
            const int sn = c.GetNext().IsSpring(), sp = c.GetPrevious().IsSpring();
            const int tn = partner.GetNext().IsSpring(), tp = partner.GetPrevious().IsSpring();
            // A smooth edge needs a spring at one end on each face; a sharp one needs springs at
            // both ends on both faces.
            if (c.IsSmooth()) {
                if ((sn || sp) && (tn || tp)) c.SetCrossBothSides();
            } else if (sn && sp && tn && tp) {
                c.SetCrossBothSides();
            }
        }
    }
    // Exclusions of doubtful relaxed chamfers.
    for (const FaceProxy& face : candidates) {
        if (!face.IsChamfer() || !face.IsRelaxedChamfer()) continue;
        const ChamferFaceSurface& s = SurfaceOf(face);
        CoEdgeProxyList cross, springs;
        face.GetCoEdgesOfRole(6, cross);
        face.GetCoEdgesOfRole(1, springs);
        bool exclude = (s.kind == 1 && s.second == 0.0) || cross.empty();
        if (!exclude) {
            // At least one cross edge must lead to a chamfer that is not excluded. Exclusions made
            // earlier in this loop count, so the order of the candidates can affect the outcome.
            exclude = std::none_of(cross.begin(), cross.end(), [](const CoEdgeProxy& c) {
                const FaceProxy other = c.GetPartner().GetFaceProxy();
                return other.IsChamfer() && !ContainsFaceProxy(cfl_excluded_faces, other);
            });
        }
        if (!exclude) {
            // A relaxed chamfer also gives way when one of its springs borders a fillet or a
            // strictly paired chamfer.
            exclude = std::any_of(springs.begin(), springs.end(), [](const CoEdgeProxy& c) {
                const FaceProxy other = c.GetPartner().GetFaceProxy();
                return (other.IsChamfer() || other.IsFillet()) && !other.IsRelaxedChamfer();
            });
        }
        // Exclusion only adds the face to the shared list; its chamfer state and roles stay set,
        // so readers must consult the list as well.
        if (exclude) cfl_excluded_faces.push_back(face);
    }
}
