/*
 * Measures the local geometry on both sides of an edge and keeps it, with roles, widths and marks,
 * in one record that the edge's two coedges share. FaceProxy and CoEdgeProxy are light handles:
 * building one finds or makes the attribute or records behind it, and its getters and setters then
 * work on that shared data. Records come from the work scope when it holds data, else from kernel
 * attributes, which a lookup table can remember by tag. Geometry, smoothness and angle are
 * evaluated on first request and dropped when a side is found on another face or surface. The
 * removal functions clear the table and the work scope along with the attribute, so neither hands
 * out a deleted one.
 */
#include "Chamfil/Recognise/CflWorkAttribs.h"

#include "Chamfil/Recognise/CflWorkScope.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILLoop.h"
#include "MIL/para/MDL/MILSurface.h"
#include "MIL/para/MDL/MDLShapeRevision.h"
#include "geometry/QVTolerance.h"

namespace {

MOD_ATTRIB_DEF* g_cflEdgeDefinition = nullptr;

// The attributes found or made while a lookup scope lives, by face and by edge tag.
struct AttribLookupTable {
    std::unordered_map<int, CflFaceAttrib*> faces;
    std::unordered_map<int, CflEdgeAttrib*> edges;
};
// Owned by the outermost CflAttribLookupScope and null outside one. The pointers in it are
// borrowed, so whoever deletes an attribute must erase its entry first.
AttribLookupTable* g_lookup = nullptr;

// Smallest derivative length for which an iso-line curvature is computed (not part-scaled).
constexpr double kIsoDerivativeFloor = 0.0001;
// The sine below which two side normals count as parallel.
constexpr double kSmoothSine = 0.1;
// Floors of the boundary curvature summary (not part-scaled).
constexpr double kCurvatureFloor = 0.0001;

// Curvature of a parametric curve, |d1 x d2| / |d1|^3; on these vectors * is the cross product and
// % the dot product. A circle of radius 5 run by angle has |d1| = |d2| = 5 at right angles, so 25
// / 125 = 0.2.
double IsoLineCurvature(const QVVector& d1, const QVVector& d2) {
    const double len = d1.len();
    // Written as a negated comparison so that a NaN length also returns 0 instead of passing into
    // the division.
    if (!(len > kIsoDerivativeFloor)) return 0.0;
    return (d1 * d2).len() / (len * len * len);
}

int SurfaceTagOfFace(int face) { return face ? MILFace(face).GetSurface().GetTag() : 0; }

int PartnerTagOf(const QVCoEdge& coedge) { return coedge.IsNull() ? 0 : coedge.GetPartner().GetTag(); }

// The loops of a face that carry its boundary: the only loop, else every outer loop, else (no loop
// is outer) every loop.
std::vector<MILLoop> BoundaryLoopsOf(const QVFace& face) {
    std::vector<MILLoop> loops;
    for (MILLoop l = face.GetFirstLoop(); !l.IsNull(); l = l.GetNext()) loops.push_back(l);
    if (loops.size() <= 1) return loops;
    std::vector<MILLoop> outer;
    for (const MILLoop& l : loops) {
        // A loop whose query fails counts as not outer. It is left out if another loop is outer,
        // but comes back through the fallback below if none is.
        const MILResult<int> external = l.IsExternal();
        if (external.GetStatus() == MIL_OK && external.GetValue() == 1) outer.push_back(l);
    }
    // A band round a torus or sphere has no outer loop: each of its rims winds once round the
    // surface, as a cylinder's do, and together they bound it.
    if (outer.empty()) return loops;
    return outer;
}

void AppendLoopCoEdges(const MILLoop& loop, CoEdgeProxyList& out) {
    AqvLinkList<int> coedges;
    loop.GetCoEdges(coedges);
    for (int i = 0; i < coedges.GetCount(); ++i) out.emplace_back(QVCoEdge(coedges[i]));
}

}  // namespace

namespace {

void EvaluateSideGeom(const QVCoEdge& coedge, double t, CflSideGeom& geom);

// The side geometry at the middle (t null) or at *t: kept by the work scope while the shapes stay
// as they were when it was evaluated.
void SideGeomOf(const QVCoEdge& coedge, const double* t, CflSideGeom& geom) {
    if (coedge.IsNull()) return;
    // The pointer t is handed on as it is, so a request for the middle (null) stays distinct from
    // one at an explicit parameter.
    if (cfl_work::FindSideGeom(coedge, t, geom)) return;
    // Read before the evaluation, so the result is filed under the state of the shapes it was
    // started from. With a revision of 0 the result goes to the caller only and is not kept.
    const std::uint64_t revision = cfl_work::SideGeomRevision();
    const double at = t ? *t : coedge.MILCoEdge::GetMidParam().GetValue();
    EvaluateSideGeom(coedge, at, geom);
    if (revision != 0) cfl_work::KeepSideGeom(coedge, t, geom, revision);
}

}  // namespace

void ComputeSideGeom(const QVCoEdge& coedge, CflSideGeom& geom) { SideGeomOf(coedge, nullptr, geom); }

void ComputeSideGeomAt(const QVCoEdge& coedge, double t, CflSideGeom& geom) { SideGeomOf(coedge, &t, geom); }

namespace {

// Every field of the record is written (the evaluation does not depend on what it held before).
void EvaluateSideGeom(const QVCoEdge& coedge, double t, CflSideGeom& geom) {
    // Works in three steps: locate the point and tangent on the coedge, evaluate the surface at
    // that point's parameters, then relate the tangent to the principal and the u and v
    // directions. The order matters, as each step feeds on the one before.
    QVPosition point;
    QVUnitVector tangent;
    const MILResult<int> located = coedge.MILCoEdge::EvalAtParam(t, &point, &tangent, nullptr);
    const MILFace face(coedge.MILCoEdge::GetFace().GetTag());
    const MILSurface surface = face.GetSurface();
    // The surface parameters of the point just evaluated (the coedge's own surface parameter query
    // would evaluate the same point again).
    double uv[2] = {0.0, 0.0};
    // When the point could not be evaluated, uv stays at (0, 0) and the surface calls below are
    // made there.
    if (located.GetStatus() == MIL_OK) surface.GetParam(point, uv);
    QVVector d1, d2;
    double k1 = -1.0, k2 = -1.0;
    QVUnitVector normal;
    surface.EvalAtPos(uv[0], uv[1], d1, k1, d2, k2, normal);
    QVVector su, sv;
    QVPosition at;
    QVUnitVector n2;
    // The normal from the first derivatives replaces the one from the curvature evaluation when
    // this call succeeds; otherwise the earlier one stands.
    if (surface.EvaluateFirstDerivatives(uv[0], uv[1], su, sv, at, n2).GetStatus() == MIL_OK) normal = n2;
    QVVector uDerivs[3], vDerivs[3];
    QVPosition p;
    double uIso = 0.0, vIso = 0.0;
    // Two derivatives in u and none in v: entries 1 and 2 are the first and second derivative
    // along the line on which u varies. On failure the curvature stays 0.
    if (surface.EvaluateDerivatives(uv[0], uv[1], 2, 0, p, uDerivs, nullptr).GetStatus() == MIL_OK)
        uIso = IsoLineCurvature(uDerivs[1], uDerivs[2]);
    if (surface.EvaluateDerivatives(uv[0], uv[1], 0, 2, p, vDerivs, nullptr).GetStatus() == MIL_OK)
        vIso = IsoLineCurvature(vDerivs[1], vDerivs[2]);
    const MILResult<int> sense = face.GetSense();
    // For a face of sense 0 the normal is turned round, and both curvatures change sign with it:
    // 0.2 becomes -0.2. The principal directions stay, since a principal direction has no
    // preferred sign.
    if (sense.GetStatus() == MIL_OK && sense.GetValue() == 0) {
        k1 = -k1;
        k2 = -k2;
        normal = -normal;
    }
    geom.point = point;
    geom.tangent = tangent;
    geom.curvature1 = k1;
    geom.direction1 = normalise(d1);
    geom.curvature2 = k2;
    geom.direction2 = normalise(d2);
    geom.normal = normal;
    geom.u = uv[0];
    geom.v = uv[1];
    geom.uDirection = normalise(su);
    geom.vDirection = normalise(sv);
    // Set whatever the kernel calls returned, so the getters of CflEdgeData do not evaluate the
    // side again until the record is reset.
    geom.computed = 1;
    geom.uIsoCurvature = uIso;
    geom.vIsoCurvature = vIso;
    const QVVector t3 = tangent;
    // Compares absolute dot products because the sign of a principal direction carries no meaning
    // here. A tie goes to direction 2.
    geom.principalAlong = std::fabs(t3 % QVVector(geom.direction2)) < std::fabs(t3 % QVVector(geom.direction1)) ? 1 : 2;
    const double s1 = t3 % QVVector(geom.uDirection), s2 = t3 % QVVector(geom.vDirection);
    const int index = std::fabs(s2) < std::fabs(s1) ? 1 : 2;
    // The magnitude tells which parameter the edge follows and the sign whether it runs with it.
    // With s1 = -0.9 and s2 = 0.3 the index is 1 and the result -1; a tie between the two goes to
    // v.
    geom.paramAlong = (index == 1 ? s1 : s2) < 0.0 ? -index : index;
    geom.paramTangent = normalise(QVVector(s1, s2, 0.0));
}

}  // namespace

CflEdgeData::CflEdgeData(const QVCoEdge& first) : m_first(first) {}

// Called by IsSmooth and GetAngle before they look at their cached answers. The geometry getters
// do not call it, so they return what is held. The reset writes into the same records, so pointers
// handed out earlier then show the new contents.
void CflEdgeData::RefreshIfFacesChanged() {
    // No face or surface changes while the shape revision stays.
    const std::uint64_t now = MDLShapeRevision();
    // A revision of 0 never takes this shortcut; the faces and surfaces are then compared by tag
    // on each call.
    if (now != 0 && now == m_readAt) return;
    m_readAt = now;
    const QVCoEdge partner(m_first.GetPartner());
    const int faces[2] = {m_first.IsNull() ? 0 : m_first.MILCoEdge::GetFace().GetTag(),
                          partner.IsNull() ? 0 : partner.MILCoEdge::GetFace().GetTag()};
    const int surfaces[2] = {SurfaceTagOfFace(faces[0]), SurfaceTagOfFace(faces[1])};
    // True once anything has been derived. Geometry taken before the first refresh meets stored
    // tags that are still 0, so it is dropped here and evaluated again against the tags now read.
    const bool taken = m_side1.computed || m_side2.computed || m_smooth != -1 || m_angleComputed;
    if (taken && std::equal(faces, faces + 2, m_faces) && std::equal(surfaces, surfaces + 2, m_surfaces)) return;
    if (taken) {
        m_side1 = CflSideGeom();
        m_side2 = CflSideGeom();
        m_smooth = -1;
        m_angleComputed = 0;
    }
    std::copy(faces, faces + 2, m_faces);
    std::copy(surfaces, surfaces + 2, m_surfaces);
}

const CflSideGeom& CflEdgeData::GetSide1Geom() {
    if (!m_side1.computed) ComputeSideGeom(m_first, m_side1);
    return m_side1;
}

const CflSideGeom& CflEdgeData::GetSide2Geom() {
    if (!m_side2.computed) ComputeSideGeom(QVCoEdge(m_first.GetPartner()), m_side2);
    return m_side2;
}

// Returns 1 for normals about 5.7 degrees apart or less. At 5 degrees the sine is 0.087 and the
// edge is smooth, at 6 degrees it is 0.105 and it is not.
int CflEdgeData::IsSmooth() {
    RefreshIfFacesChanged();
    if (m_smooth != -1) return m_smooth;
    m_smooth = 0;
    const QVVector n1 = GetSide1Geom().normal, n2 = GetSide2Geom().normal;
    // The sine alone cannot tell parallel from opposed normals: at 175 degrees it is 0.087 as
    // well. The positive dot product rules that case out.
    if ((n1 * n2).len() < kSmoothSine && n1 % n2 > 0.0) m_smooth = 1;
    return m_smooth;
}

// Signed angle between the side normals in radians, within -pi to pi. Perpendicular normals give
// pi/2, or -pi/2 when their cross product points against the tangent of side 1, so swapping the
// sides' normals would flip the sign.
double CflEdgeData::GetAngle() {
    RefreshIfFacesChanged();
    if (m_angleComputed) return m_angle;
    const QVVector n1 = GetSide1Geom().normal, n2 = GetSide2Geom().normal;
    const QVVector c = n1 * n2;
    m_angle = std::atan2(c.len(), n1 % n2);
    if (c % QVVector(GetSide1Geom().tangent) < 0.0) m_angle = -m_angle;
    m_angleComputed = 1;
    return m_angle;
}

// Takes the normals at one end but the sign from the tangent at the middle of the first coedge, so
// both ends are signed against the same direction. Nothing is cached, and the kernel is asked on
// each call.
double CflEdgeData::SideAngle(int atEnd) const {
    const MILCoEdge partner = m_first.GetPartner();
    const QVVector a = (atEnd ? m_first.GetEndFaceNormal() : m_first.GetStartFaceNormal()).GetValue();
    const QVVector b = (atEnd ? partner.GetEndFaceNormal() : partner.GetStartFaceNormal()).GetValue();
    const QVVector mid = m_first.MILCoEdge::GetMidTangent().GetValue();
    const QVVector c = a * b;
    const double angle = std::atan2(c.len(), a % b);
    return c % mid < 0.0 ? -angle : angle;
}

double CflEdgeData::GetStartAngle() const { return SideAngle(0); }
double CflEdgeData::GetEndAngle() const { return SideAngle(1); }

namespace {

// Edge definitions made before the kernel session started: they have no kernel definition behind
// them, so the definition is made again once the session runs; the old ones are kept until the
// definition is released, since attributes made in between still hold them.
std::vector<MOD_ATTRIB_DEF*>& RetiredEdgeDefs() {
    static std::vector<MOD_ATTRIB_DEF*> retired;
    return retired;
}

}  // namespace

// Can be called again at no harm: a definition with a non-zero tag is left alone. One with tag 0
// is replaced only if the new one gets a tag; otherwise the new one is dropped and the old stays
// in use.
void InitCflEdgeAttribDef() {
    if (g_cflEdgeDefinition && g_cflEdgeDefinition->GetTag() == 0) {
        MOD_ATTRIB_DEF* fresh = CreateModAttribDef("CflEdgeAttrib");
        if (fresh->GetTag() == 0) {
            delete fresh;
            return;
        }
        RetiredEdgeDefs().push_back(g_cflEdgeDefinition);
        g_cflEdgeDefinition = fresh;
    }
    if (!g_cflEdgeDefinition) g_cflEdgeDefinition = CreateModAttribDef("CflEdgeAttrib");
}

// Clears the pointer and the retired list, so a later InitCflEdgeAttribDef starts from nothing.
// Attributes must not be used through these definitions afterwards.
void FreeCflEdgeAttribDef() {
    if (g_cflEdgeDefinition) DeleteModAttribDef(g_cflEdgeDefinition);
    g_cflEdgeDefinition = nullptr;
    for (MOD_ATTRIB_DEF*& retired : RetiredEdgeDefs()) DeleteModAttribDef(retired);
    RetiredEdgeDefs().clear();
}

CflEdgeAttrib::CflEdgeAttrib(const QVEdge& edge, const MOD_ATTRIB_DEF* definition)
    : MOD_ATTRIB(edge.GetEntity(), definition), CflEdgeRecords(edge) {}

CflEdgeAttrib* CflEdgeAttrib::Create(const QVEdge& edge) {
    if (edge.GetTag() == 0) return nullptr;
    InitCflEdgeAttribDef();
    return new CflEdgeAttrib(edge, g_cflEdgeDefinition);
}

CflEdgeRecords::~CflEdgeRecords() {
    // Deletes through m_records, where a record stands once. In m_byCoEdge the same record is
    // usually filed under two tags and would be deleted twice.
    for (CflEdgeData* record : m_records) delete record;
    m_records.clear();
    m_byCoEdge.clear();
}

// The coedge that asks first becomes side 1. If coedge 40 with partner 41 asks, the record is
// filed under both tags; a later request for 41 finds the same record and works on its side 2.
CflEdgeData* CflEdgeRecords::GetData(const QVCoEdge& coedge) {
    const int tag = coedge.GetTag();
    for (const auto& [filed, record] : m_byCoEdge)
        if (filed == tag) return record;
    auto* record = new CflEdgeData(coedge);
    m_records.push_back(record);
    m_byCoEdge.emplace_back(tag, record);
    // The partner keeps a record it already has.
    const int partner = PartnerTagOf(coedge);
    const bool partnerFiled = std::any_of(m_byCoEdge.begin(), m_byCoEdge.end(),
                                          [partner](const auto& entry) { return entry.first == partner; });
    if (!partnerFiled) m_byCoEdge.emplace_back(partner, record);
    return record;
}

CflEdgeAttrib* FindCflEdgeAttrib(const QVEdge& edge) {
    // Run before the null test so that a definition made without a kernel tag is replaced, where
    // possible, before it is used for the search.
    InitCflEdgeAttribDef();
    if (edge.GetTag() == 0 || !g_cflEdgeDefinition) return nullptr;
    return dynamic_cast<CflEdgeAttrib*>(FindAttrib(edge.GetEntity(), g_cflEdgeDefinition));
}

CflEdgeAttrib* GetOrCreateCflEdgeAttrib(const QVEdge& edge) {
    if (CflEdgeAttrib* found = FindCflEdgeAttrib(edge)) return found;
    return CflEdgeAttrib::Create(edge);
}

// Drops the table entry and the work scope's data first, even when no attribute is found. Handles
// built earlier still hold the raw pointer and must not be used after this call.
void RemoveCflEdgeAttrib(const QVEdge& edge) {
    if (g_lookup) g_lookup->edges.erase(edge.GetTag());
    cfl_work::ForgetEdge(edge.GetTag());
    if (edge.GetTag() == 0 || !g_cflEdgeDefinition) return;
    CflEdgeAttrib* found = FindCflEdgeAttrib(edge);
    if (!found) return;
    // The attribute found is the edge's first of the definition: its kernel attributes go without
    // being looked up once more.
    RemoveStringAttribs(edge.GetEntity(), g_cflEdgeDefinition);
    delete found;
}

CflFaceAttrib* GetOrCreateCflFaceAttrib(const QVFace& face) { return GetCflFaceAttrib(face); }

void RemoveCflFaceAttrib(const QVFace& face) {
    if (g_lookup) g_lookup->faces.erase(face.GetTag());
    cfl_work::ForgetFace(face.GetTag());
    DeleteCflFaceAttrib(face);
}

CflAttribLookupScope::CflAttribLookupScope() {
    // A nested scope finds the table in place, stays a non-owner and leaves it alone in its
    // destructor. Only the owner deletes it, so the outermost scope has to be the last to end.
    if (g_lookup) return;
    g_lookup = new AttribLookupTable;
    m_owner = true;
}

CflAttribLookupScope::~CflAttribLookupScope() {
    if (!m_owner) return;
    delete g_lookup;
    g_lookup = nullptr;
}

namespace {

// The attribute of the entity `tag` as `make` finds or makes it; from `kept` while a scope lives.
template <class Attrib, class Make>
Attrib* KeptOrMade(std::unordered_map<int, Attrib*>* kept, int tag, Make make) {
    // Tag 0 bypasses the table, since all null entities would share that one key.
    if (!kept || tag == 0) return make();
    const auto found = kept->find(tag);
    if (found != kept->end()) return found->second;
    Attrib* attrib = make();
    // A null result is not remembered, so the next request tries to make the attribute again.
    if (attrib) kept->emplace(tag, attrib);
    return attrib;
}

// The face's attribute, made when missing.
CflFaceAttrib* FaceAttribOf(const QVFace& face) {
    // The work scope takes precedence: while it holds data, neither the lookup table nor the
    // kernel attribute is consulted here.
    if (cfl_work::HoldsWorkData()) return cfl_work::FaceAttribOf(face);
    return KeptOrMade(g_lookup ? &g_lookup->faces : nullptr, face.GetTag(),
                      [&] { return GetOrCreateCflFaceAttrib(face); });
}

// The records of the coedge's edge: the work scope's, else its attribute, made when missing.
CflEdgeRecords* EdgeAttribOf(const QVCoEdge& coedge) {
    const QVEdge edge(coedge.MILCoEdge::GetEdge());
    if (cfl_work::HoldsWorkData()) return cfl_work::EdgeRecordsOf(edge);
    return KeptOrMade(g_lookup ? &g_lookup->edges : nullptr, edge.GetTag(),
                      [&] { return GetOrCreateCflEdgeAttrib(edge); });
}

}  // namespace

void RemoveEdgeAttribsOfFace(const QVFace& face) {
    if (face.GetTag() == 0) return;
    AqvLinkList<int> edges;
    face.GetEdges(edges);
    for (int i = 0; i < edges.GetCount(); ++i) RemoveCflEdgeAttrib(QVEdge(edges[i]));
}

FaceProxy::FaceProxy(const QVFace& face) : m_face(face), m_attrib(FaceAttribOf(face)) {}

void FaceProxy::GetCoEdges(CoEdgeProxyList& out) const {
    if (m_face.GetTag() == 0) return;
    for (const MILLoop& loop : BoundaryLoopsOf(m_face)) AppendLoopCoEdges(loop, out);
}

void FaceProxy::GetAllCoEdges(CoEdgeProxyList& out) const {
    if (m_face.GetTag() == 0) return;
    for (MILLoop l = m_face.GetFirstLoop(); !l.IsNull(); l = l.GetNext()) AppendLoopCoEdges(l, out);
}

void FaceProxy::GetCoEdgesOfRole(int role, CoEdgeProxyList& out) const {
    CoEdgeProxyList all;
    GetCoEdges(all);
    FilterCoEdgesByRole(all, role, out);
}

void FaceProxy::GetSupportCoEdges(CoEdgeProxyList& out) const {
    CoEdgeProxyList all;
    GetCoEdges(all);
    // One pass per role fixes the order of the groups, with loop order kept inside each. A coedge
    // has a single role on its side, so it is appended at most once.
    for (int role : {1, 4, 2, 3, 5}) FilterCoEdgesByRole(all, role, out);
}

// Looks first for a spring that carries on into the blend across a cross edge, and falls back to
// comparing the faces across the springs.
CoEdgeProxy FaceProxy::GetReferenceSpring() const {
    CoEdgeProxyList cross, springs;
    GetCoEdgesOfRole(6, cross);
    GetCoEdgesOfRole(1, springs);
    auto acrossFace = [](const CoEdgeProxy& c) { return c.GetPartner().GetCoEdge().MILCoEdge::GetFace().GetTag(); };
    for (const CoEdgeProxy& c : cross) {
        for (int next : {0, 1}) {
            const CoEdgeProxy r = c.GetNeighbour(next);
            // The partner runs the opposite way along the edge, so the coedge after c meets the
            // one before its partner at the same vertex. That is why the direction is swapped. If
            // both are springs and border the same face, r is the answer.
            const CoEdgeProxy q = c.GetPartner().GetNeighbour(next ? 0 : 1);
            if (r.IsSpring() && q.IsSpring() && acrossFace(r) == acrossFace(q)) return r;
        }
    }
    CoEdgeProxy best;
    int bar = 10;
    for (const CoEdgeProxy& s : springs) {
        int kind = 5, fromCache = 0;
        const int across = acrossFace(s);
        // A spring with no face across, or whose surface kind cannot be read, is ranked as kind 5.
        if (across == 0 || MILFace(across).GetSurfaceType(kind, fromCache).GetStatus() != MIL_OK) kind = 5;
        // The strict comparison lets the first spring in boundary order win a tie: kinds 5, 2, 2
        // pick the second spring. A kind of 10 or more is never picked.
        if (kind < bar) {
            bar = kind;
            best = s;
        }
    }
    return best;
}

// Asking for the face across makes its attribute if it is missing. Only states above 0 count, so a
// neighbour not tested yet is treated as neither chamfer nor fillet.
int FaceProxy::HasMixedCrossNeighbour() const {
    CoEdgeProxyList cross;
    GetCoEdgesOfRole(6, cross);
    for (const CoEdgeProxy& c : cross) {
        const FaceProxy other = c.GetPartner().GetFaceProxy();
        if (other.IsChamfer() != IsChamfer() || other.IsFillet() != IsFillet()) return 1;
    }
    return 0;
}

// The summary is kept on the face attribute without its arguments: once valid, later calls get it
// back whatever tolerance or sample count they pass.
const CflFaceCurvature& FaceProxy::GetCurvature(double relativeTolerance, int samplesPerCoEdge) const {
    static const CflFaceCurvature kNone;
    if (!m_attrib) return kNone;
    CflFaceCurvature& summary = m_attrib->curvature;
    if (summary.valid) return summary;
    CoEdgeProxyList boundary;
    GetCoEdges(boundary);
    const int m = static_cast<int>(boundary.size());
    const int n = std::max(1, samplesPerCoEdge);
    // Leaves valid unset, so a face without boundary coedges is looked at again on the next call.
    if (m == 0) return summary;
    const CflSideGeom* g0 = boundary.front().GetSideGeom();
    const double c1 = g0 ? g0->GetCurvature1() : 0.0, c2 = g0 ? g0->GetCurvature2() : 0.0;
    // The tolerance scales with the reference curvature, taken at the middle of the first boundary
    // coedge, down to a floor. With 0.2 and a relative tolerance of 0.01 it is 0.002; with 0.005
    // the product 0.00005 is raised to 0.0001.
    const double t1 = std::max(std::fabs(c1 * relativeTolerance), kCurvatureFloor);
    const double t2 = std::max(std::fabs(c2 * relativeTolerance), kCurvatureFloor);
    int constant1 = 1, constant2 = 1;
    double s1 = 0.0, s2 = 0.0;
    for (const CoEdgeProxy& c : boundary) {
        const MILEdge edge = c.GetCoEdge().MILCoEdge::GetEdge();
        const double a = edge.GetStartParam().GetValue(), b = edge.GetEndParam().GetValue();
        // Spaces the samples evenly inside the edge and leaves out its ends. Three samples on 0 to
        // 8 give h = 2 and the parameters 2, 4 and 6.
        const double h = (b - a) / (n + 1);
        for (int i = 0; i < n; ++i) {
            CflSideGeom sample;
            if (n == 1) {
                // A single sample is the middle one, which the edge's record already keeps, so no
                // separate evaluation at a parameter is needed.
                if (const CflSideGeom* kept = c.GetSideGeom()) sample = *kept;
            } else {
                sample = c.GetSideGeomAt(a + (i + 1) * h);
            }
            if (std::fabs(sample.GetCurvature1() - c1) > t1) constant1 = 0;
            if (std::fabs(sample.GetCurvature2() - c2) > t2) constant2 = 0;
            s1 += sample.GetCurvature1();
            s2 += sample.GetCurvature2();
        }
    }
    // A direction that is practically straight at the reference point is never reported as
    // constant, even if all samples agree; a plane thus gets 0 for both flags.
    if (std::fabs(c1) < kCurvatureFloor) constant1 = 0;
    if (std::fabs(c2) < kCurvatureFloor) constant2 = 0;
    // Each sample weighs the same whatever the length of its edge: 4 coedges with 3 samples each
    // divide the sum by 12.
    summary.mean1 = s1 / (n * m);
    summary.mean2 = s2 / (n * m);
    summary.constant1 = constant1;
    summary.constant2 = constant2;
    summary.valid = 1;
    return summary;
}

// Proxies are equal when they share an attribute, so two proxies without one also match.
int ContainsFaceProxy(const FaceProxyList& list, const FaceProxy& proxy) {
    return std::find(list.begin(), list.end(), proxy) != list.end() ? 1 : 0;
}

// A null coedge gets no records, and the getters then answer with 0 or null while the setters do
// nothing.
CoEdgeProxy::CoEdgeProxy(const QVCoEdge& coedge)
    : m_coedge(coedge), m_attrib(coedge.IsNull() ? nullptr : EdgeAttribOf(coedge)) {}

int CoEdgeProxy::IsFirstSide() const {
    const CflEdgeData* d = Data();
    return d && IsFirstSideOf(*d) ? 1 : 0;
}

int CoEdgeProxy::GetRole() const {
    const CflEdgeData* d = Data();
    if (!d) return 0;
    return IsFirstSideOf(*d) ? d->role1 : d->role2;
}

int CoEdgeProxy::IsSpringOnEitherSide() const {
    const CflEdgeData* d = Data();
    return d && (d->role1 == 1 || d->role2 == 1) ? 1 : 0;
}

// Writes only the side this coedge stands for; the partner's role in the same record is untouched.
void CoEdgeProxy::SetRole(int role) const {
    CflEdgeData* d = Data();
    if (!d) return;
    (IsFirstSideOf(*d) ? d->role1 : d->role2) = role;
}

void CoEdgeProxy::SetBothRoles(int role) const {
    if (CflEdgeData* d = Data()) d->role1 = d->role2 = role;
}

int CoEdgeProxy::IsUncertain() const {
    const CflEdgeData* d = Data();
    return d && d->uncertain > 0 ? 1 : 0;
}

// One mark serves the whole edge, so it is also seen through the partner. IsUncertain reads a mark
// of 0 or below as not uncertain.
void CoEdgeProxy::SetUncertain(int mark) const {
    if (CflEdgeData* d = Data()) d->uncertain = mark;
}

// Without a record the answer is 0, while a fresh record starts at 1.
int CoEdgeProxy::GetSpringSide() const {
    const CflEdgeData* d = Data();
    return d ? d->springSide : 0;
}

void CoEdgeProxy::SetSpringSide(int side) const {
    if (CflEdgeData* d = Data()) d->springSide = side;
}

int CoEdgeProxy::IsSmooth() const {
    CflEdgeData* d = Data();
    return d ? d->IsSmooth() : 0;
}

double CoEdgeProxy::GetAngle() const {
    CflEdgeData* d = Data();
    return d ? d->GetAngle() : 0.0;
}

// Points into the edge's record, so it must not outlive that record. The geometry is not checked
// against the current faces here; IsSmooth and GetAngle do that.
const CflSideGeom* CoEdgeProxy::GetSideGeom() const {
    CflEdgeData* d = Data();
    if (!d) return nullptr;
    return IsFirstSideOf(*d) ? &d->GetSide1Geom() : &d->GetSide2Geom();
}

CflSideGeom CoEdgeProxy::GetSideGeomAt(double t) const {
    CflSideGeom geom;
    ComputeSideGeomAt(m_coedge, t, geom);
    return geom;
}

double CoEdgeProxy::GetWidth() const {
    const CflEdgeData* d = Data();
    if (!d) return 0.0;
    return IsFirstSideOf(*d) ? d->width1 : d->width2;
}

void CoEdgeProxy::SetWidth(double width) const {
    CflEdgeData* d = Data();
    if (!d) return;
    (IsFirstSideOf(*d) ? d->width1 : d->width2) = width;
}

int CoEdgeProxy::GetSideReason() const {
    const CflEdgeData* d = Data();
    if (!d) return 0;
    return IsFirstSideOf(*d) ? d->sideReason1 : d->sideReason2;
}

void CoEdgeProxy::SetSideReason(int reason) const {
    CflEdgeData* d = Data();
    if (!d) return;
    (IsFirstSideOf(*d) ? d->sideReason1 : d->sideReason2) = reason;
}

CoEdgeProxy CoEdgeProxy::GetPartner() const {
    if (m_coedge.IsNull()) return CoEdgeProxy();
    // Both coedges lie on the same edge, so the records are passed on without a new look-up.
    // GetNext and GetPrevious reach other edges and have to look theirs up.
    return CoEdgeProxy(m_attrib, QVCoEdge(m_coedge.GetPartner()));
}

CoEdgeProxy CoEdgeProxy::GetNext() const {
    if (m_coedge.IsNull()) return CoEdgeProxy();
    return CoEdgeProxy(QVCoEdge(m_coedge.MILCoEdge::GetNext()));
}

CoEdgeProxy CoEdgeProxy::GetPrevious() const {
    if (m_coedge.IsNull()) return CoEdgeProxy();
    return CoEdgeProxy(QVCoEdge(m_coedge.MILCoEdge::GetPrevious()));
}

void FilterSmoothCoEdges(const CoEdgeProxyList& source, CoEdgeProxyList& target) {
    for (const CoEdgeProxy& c : source)
        if (c.IsSmooth()) target.push_back(c);
}

void FilterSmoothCoEdgesOfFace(const QVFace& face, CflFaceCoEdgeList list, const CoEdgeProxyList& source,
                               CoEdgeProxyList& target) {
    const int tag = face.GetTag();
    std::vector<int> kept;
    if (tag != 0 && cfl_work::FindSmoothCoEdges(tag, static_cast<int>(list), kept)) {
        // Walks the source rather than the kept tags, so the caller gets its own proxies in its
        // own order.
        for (const CoEdgeProxy& c : source)
            if (std::find(kept.begin(), kept.end(), c.GetTag()) != kept.end()) target.push_back(c);
        return;
    }
    const std::uint64_t revision = cfl_work::SideGeomRevision();
    // The target may already hold entries from the caller; only those appended from here on belong
    // to this face and are kept.
    const std::size_t before = target.size();
    FilterSmoothCoEdges(source, target);
    if (tag == 0 || revision == 0) return;
    for (std::size_t i = before; i < target.size(); ++i) kept.push_back(target[i].GetTag());
    cfl_work::KeepSmoothCoEdges(tag, static_cast<int>(list), kept, revision);
}

// False means either that the list holds a smooth coedge or that nothing is kept for the face, so
// it must not be read as proof that one exists.
bool IsKnownWithoutSmoothCoEdge(const QVFace& face, CflFaceCoEdgeList list) {
    std::vector<int> kept;
    return face.GetTag() != 0 && cfl_work::FindSmoothCoEdges(face.GetTag(), static_cast<int>(list), kept) &&
           kept.empty();
}

void FilterCoEdgesByRole(const CoEdgeProxyList& source, int role, CoEdgeProxyList& target) {
    for (const CoEdgeProxy& c : source)
        if (c.GetRole() == role) target.push_back(c);
}

void AppendCoEdgeTags(const CoEdgeProxyList& list, AQVList<int>& tags) {
    for (const CoEdgeProxy& c : list) tags.Add(c.GetTag());
}

void SplitByParamDirection(const CoEdgeProxyList& list, CoEdgeProxyList& side1, CoEdgeProxyList& side2) {
    if (list.empty()) return;
    const CflSideGeom* first = list.front().GetSideGeom();
    if (!first) return;
    const QVVector ref = first->paramTangent;
    for (const CoEdgeProxy& c : list) {
        const CflSideGeom* g = c.GetSideGeom();
        if (!g) continue;
        // With a reference of (1, 0, 0), a tangent of (0.8, 0.6, 0) gives 0.8 and goes to side 1,
        // (-1, 0, 0) goes to side 2, and (0, 1, 0) is left out of both.
        const double d = g->paramTangent % ref;
        if (d > QV_RESABS) {
            side1.push_back(c);
        } else if (d < -QV_RESABS) {
            side2.push_back(c);
        }
    }
}

// Steps round the loop and picks up listed coedges as it meets them. In a loop 10, 11, 12, 13
// started at 10, the list 13, 11 becomes 11, 13. An empty list returns 1 at once.
int OrderAlongLoop(CoEdgeProxyList& list, const QVCoEdge& start) {
    CoEdgeProxyList left = list;
    const CoEdgeProxyList kept = list;
    list.clear();
    MILCoEdge q = start;
    while (!left.empty()) {
        q = q.GetNext();
        const auto hit = std::find_if(left.begin(), left.end(), [&q](const CoEdgeProxy& c) { return c.GetTag() == q.GetTag(); });
        if (hit != left.end()) {
            list.push_back(*hit);
            const int tag = hit->GetTag();
            // Removes all entries with this tag, so a coedge listed twice appears once in the
            // result.
            left.erase(std::remove_if(left.begin(), left.end(), [tag](const CoEdgeProxy& c) { return c.GetTag() == tag; }),
                       left.end());
        }
        // Ends the walk when a listed coedge is not in this loop; without it the search would
        // circle for ever. The null test covers a chain that stops.
        if (q.GetTag() == start.GetTag() || q.IsNull()) {
            list = kept;
            return 0;
        }
    }
    return 1;
}

// Compares coedge tags, so the two coedges of one edge count as different entries although they
// share a record.
int ContainsCoEdgeProxy(const CoEdgeProxyList& list, const CoEdgeProxy& proxy) {
    return std::find(list.begin(), list.end(), proxy) != list.end() ? 1 : 0;
}
