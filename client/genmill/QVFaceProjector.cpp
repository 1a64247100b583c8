// The face projection's records, its projection set and the helpers its steps share.
#include "genmill/QVFaceProjector.h"

#include <cmath>
#include <utility>
#include <vector>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVModelOpsSupport.h"
#include "genmill/QVProjectionSteps.h"
#include "modelutil/ModelQueryBodies.h"
#include "modelutil/TopologyAccessors.h"

namespace genmill {

namespace projecting {

// The depth of the face's point nearest the plane point: a made projection's place in the order.
double NearestDepth(int face, const QVPosition& planePoint, const QVUnitVector& direction) {
    const MILResult<QVPosition> closest = QVFace(face).GetClosestPointOn(planePoint);
    // Only the offset along the direction counts, not the sideways distance: with direction
    // (0,0,1) and the plane point at the origin, a closest point (3,4,-5) gives depth 5. The
    // absolute value makes the sign of the direction irrelevant.
    return std::fabs(Dot(Diff(closest.GetValue(), planePoint), Vec(direction)));
}

// Deletes the body when it is still a kernel entity (a boolean may have used it up).
void DeleteIfSet(QVBody& body) {
    if (!body.IsNull() && MDLIsEntity(body.GetTag())) body.DeleteBody();
    // The handle is cleared whether or not anything was deleted, so a second call on the same
    // variable does nothing.
    body = QVBody();
}

// A null body gives an empty list, so callers can take num_entry() of the result without testing
// the body first.
QVTagList EdgesOf(const QVBody& body) {
    QVTagList edges;
    if (!body.IsNull()) body.GetAllEdges(edges);
    return edges;
}

QVTagList FacesOf(const QVBody& body) {
    QVTagList faces;
    if (!body.IsNull()) body.GetAllFaces(faces);
    return faces;
}

// 1 when the boxes are farther apart than `by` along some axis.
int BoxesApart(const QVBox& a, const QVBox& b, double by) {
    const QVPosition al = a.low(), ah = a.high(), bl = b.low(), bh = b.high();
    // One separated axis is enough, and the test is strict: with `by` 2, a box ending at x = 10
    // and one starting at x = 12 are not apart on that axis, while one starting at 12.1 is.
    for (int c = 0; c < 3; ++c)
        if (al[c] > bh[c] + by || bl[c] > ah[c] + by) return 1;
    return 0;
}

QVBox Grown(const QVBox& box, double by) {
    QVBox grown(box);
    grown.expand(by);
    return grown;
}

int CountLoops(const QVFace& face) {
    QVTagList outer, inner;
    GetFaceOuterInnerLoops(face, &outer, &inner);
    return outer.num_entry() + inner.num_entry();
}

}  // namespace projecting

using namespace projecting;

// ---- Records ------------------------------------------------------------------------------------

QVFaceProjection::QVFaceProjection(const QVFaceProjection& other)
    : m_face(other.m_face),
      m_projectedBox(other.m_projectedBox),
      m_faceBox(other.m_faceBox),
      m_nearDepth(other.m_nearDepth),
      m_farDepth(other.m_farDepth),
      m_isFlat(other.m_isFlat),
      m_edgeClass(other.m_edgeClass),
      m_normalClass(other.m_normalClass),
      m_method(other.m_method) {
    // The sheet and the edge map are not in the initializer list, so a source without a sheet, or
    // a kernel copy that fails below, leaves this record with body 0 and an empty map.
    if (other.m_projectedBody == 0) return;
    const QVBody source(other.m_projectedBody);
    const QVBody copy = source.Copy();
    if (copy.IsNull()) return;
    m_projectedBody = copy.GetTag();
    const QVTagList copyEdges = EdgesOf(copy), sourceEdges = EdgesOf(source);
    // The mapped edges of the source with their middles, taken once for all the copy's edges.
    std::vector<std::pair<QVPosition, int>> mapped;
    for (int j = 0; j < sourceEdges.num_entry(); ++j) {
        int model = 0;
        if (other.m_edgeMap.Lookup(sourceEdges[j], model)) mapped.emplace_back(QVEdge(sourceEdges[j]).GetMidPos(), model);
    }
    // The copy's edges have tags of their own, so the source's map cannot be looked up with them;
    // edges are paired by their middles instead. The first source middle within 1e-8 wins, and a
    // copy edge that matches none stays unmapped.
    for (int i = 0; i < copyEdges.num_entry() && !mapped.empty(); ++i) {
        const QVPosition mid = QVEdge(copyEdges[i]).GetMidPos();
        for (const auto& [sourceMid, model] : mapped) {
            if (!mid.is_pos_within_tol(sourceMid, 1e-8)) continue;
            m_edgeMap.SetAt(copyEdges[i], model);
            break;
        }
    }
}

// The sheet goes with the record. A set that still has this sheet waiting for its silhouette must
// take a copy first, through TakeOverPending.
QVFaceProjection::~QVFaceProjection() {
    if (m_projectedBody != 0) QVBody(m_projectedBody).DeleteBody();
    m_projectedBody = 0;
}

QVVisibilityInfo::~QVVisibilityInfo() { Destroy(); }

void QVVisibilityInfo::Destroy() {
    if (m_projectionSheet != 0) QVBody(m_projectionSheet).DeleteBody();
    if (m_silhouette != 0) QVBody(m_silhouette).DeleteBody();
    m_projectionSheet = m_silhouette = 0;
    // Visible faces point to edges and projections without owning them, and several may share one
    // projection, so each kind is deleted through its own list only.
    for (int i = 0; i < m_visibleFaces.GetCount(); ++i) delete m_visibleFaces[i];
    for (int i = 0; i < m_visibleEdges.GetCount(); ++i) delete m_visibleEdges[i];
    for (int i = 0; i < m_projections.GetCount(); ++i) delete m_projections[i];
    m_visibleFaces.RemoveAll();
    m_visibleEdges.RemoveAll();
    m_projections.RemoveAll();
}

void QVVisibilityInfo::MoveTo(QVVisibilityInfo& to) {
    // Without this test a move onto itself would destroy the very sheets and records it is meant
    // to hand over.
    if (&to == this) return;
    to.Destroy();
    to.m_projectionSheet = m_projectionSheet;
    to.m_silhouette = m_silhouette;
    to.m_visibleFaces = m_visibleFaces;
    to.m_visibleEdges = m_visibleEdges;
    to.m_projections = m_projections;
    // Both results now hold the same tags and pointers; clearing this side keeps its destructor
    // from deleting what `to` owns.
    m_projectionSheet = m_silhouette = 0;
    m_visibleFaces.RemoveAll();
    m_visibleEdges.RemoveAll();
    m_projections.RemoveAll();
}

int QVVisibilityInfo::IsOnSilhouette(int edge) const {
    if (m_silhouette == 0 || edge == 0) return 0;
    // The silhouette's edges and boxes are read anew on each call. For many edges against an
    // unchanged sheet, build one QVSilhouetteEdges and ask it repeatedly.
    return QVSilhouetteEdges(m_silhouette).Holds(edge);
}

QVSilhouetteEdges::QVSilhouetteEdges(int silhouette) {
    if (silhouette == 0) return;
    const QVTagList edges = EdgesOf(QVBody(silhouette));
    m_edges.reserve(static_cast<size_t>(edges.num_entry()));
    for (int i = 0; i < edges.num_entry(); ++i) m_edges.emplace_back(edges[i], GetEdgeBox(QVEdge(edges[i])));
}

int QVSilhouetteEdges::Holds(int edge) const {
    if (edge == 0 || m_edges.empty()) return 0;
    const QVPosition mid = QVEdge(edge).GetMidPos();
    // The box test spares the kernel query for edges that cannot hold the point. Comparing with
    // exactly 0.0 works because PointBoxDistance adds up only zero offsets inside the widened box.
    for (const auto& [e, box] : m_edges)
        if (PointBoxDistance(mid, box) == 0.0 && QVEdge(e).IsOnEdge(mid)) return 1;
    return 0;
}

double PointBoxDistance(const QVPosition& point, const QVBox& box) {
    const QVPosition low = box.low(), high = box.high();
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double x = point[k];
        double offset = 0.0;
        // Inside the widened range the offset stays 0; outside, it is measured from the unwidened
        // side. For a box from 0 to 10 on each axis, the point (13,14,5) has offsets 3, 4 and 0,
        // so the distance is 5.
        if (!(x > low[k] - QV_RESNOR && x < high[k] + QV_RESNOR)) offset = x < low[k] ? low[k] - x : x - high[k];
        sum += offset * offset;
    }
    return std::sqrt(sum);
}

int CompareProjections(QVFaceProjection* const& a, QVFaceProjection* const& b) {
    // Only zero or non-zero matters here, so edge classes 1 and 2 rank alike and are then ordered
    // by depth.
    const int aEdge = a->m_edgeClass != 0, bEdge = b->m_edgeClass != 0;
    if (aEdge != bEdge) return aEdge ? -1 : 1;
    // Depths within QV_RESABS of each other give 1 in either argument order; 0 is never returned.
    return a->m_nearDepth < b->m_nearDepth - QV_RESABS ? -1 : 1;
}

QVBody QVProjectionSet::CurrentSilhouette() const {
    if (!m_silhouette.IsNull() || m_pendingSilhouette.GetCount() == 0) return m_silhouette;
    // This handle still belongs to the projection, or to the set when it is a taken-over copy, so
    // the caller must not delete it.
    return QVBody(m_pendingSilhouette[0]);
}

void QVProjectionSet::TakeOverPending(int sheet) {
    // A sheet already in m_pendingOwned is the set's own copy and outlives the projections, so it
    // needs no replacement.
    if (sheet == 0 || m_pendingOwned.Find(sheet)) return;
    for (int i = 0; i < m_pendingSilhouette.GetCount(); ++i) {
        if (m_pendingSilhouette[i] != sheet) continue;
        const QVBody copy = QVBody(sheet).Copy();
        if (copy.IsNull()) {
            // With no copy to stand in, the entry is dropped, since its tag would name a deleted
            // body once the projection goes.
            m_pendingSilhouette.Remove(sheet);
        } else {
            // The copy takes the same position in the list, because the first entry stands for the
            // silhouette until that is made.
            m_pendingSilhouette[i] = copy.GetTag();
            m_pendingOwned.Add(copy.GetTag());
        }
        return;
    }
}

// ---- The projector ------------------------------------------------------------------------------

int QVFaceProjector::MakeBoundedPlaneSheet(const QVPosition& point, const QVUnitVector& normal, const QVBox& box,
                                           QVBody& out) {
    if (normal == QVNullUnitVector) return 0;
    QVModelOps& ops = TheModelOps();
    QVSurface plane;
    if (!ops.CreatePlane(point, Vec(normal), plane) || plane.IsNull()) return 0;
    // The full sheet reaches well beyond the box; the box, thickened across the plane so that a box
    // lying in the plane still cuts it, then bounds the face kept.
    const QVPosition low = box.low(), high = box.high();
    const double diagonal = low.distance(high);
    // A box shrunk to a point has no usable diagonal, so a margin of 1 keeps the sheet and the
    // cutter from having no extent.
    const double margin = diagonal > QV_RESABS ? diagonal : 1.0;
    double corners[8][2];
    int n = 0;
    for (int i = 0; i < 8; ++i) {
        // The three bits of i pick low or high for each axis: i = 5 takes high x, low y and high
        // z.
        const QVPosition c((i & 1) ? high[0] : low[0], (i & 2) ? high[1] : low[1], (i & 4) ? high[2] : low[2]);
        // n advances only when the parameters are found, so a failed corner's slot is reused and
        // the first n entries are all valid.
        if (plane.GetParam(OnPlane(c, point, normal), corners[n])) ++n;
    }
    if (n == 0) {
        plane.Delete();
        return 0;
    }
    double u0 = corners[0][0], u1 = u0, v0 = corners[0][1], v1 = v0;
    for (int i = 1; i < n; ++i) {
        u0 = std::fmin(u0, corners[i][0]);
        u1 = std::fmax(u1, corners[i][0]);
        v0 = std::fmin(v0, corners[i][1]);
        v1 = std::fmax(v1, corners[i][1]);
    }
    QVBox cutter = box;
    const QVVector n3 = Vec(normal);
    // For the normal (0,0,1) and a flat 30 by 40 box at z = 0, the margin is 50 and the cutter
    // runs from z = -50 to z = 50.
    cutter |= box + QVVector(n3[0] * margin, n3[1] * margin, n3[2] * margin);
    cutter |= box - QVVector(n3[0] * margin, n3[1] * margin, n3[2] * margin);
    // A plane square to the box cuts it in a rectangle of its parameters: that sheet is made
    // directly (the plane becomes its surface), without imprinting a block on the whole plane.
    QVBody direct;
    if (ops.MakeSheetOfPlaneInBox(plane, cutter, direct) && !direct.IsNull()) {
        out = direct;
        return 1;
    }
    const QVParBox range(QVInterval(u0 - margin, u1 + margin), QVInterval(v0 - margin, v1 + margin));
    QVBody full;
    const int made = ops.MakeSheetFromSurface(plane, range, full);
    QVBody found;
    const int ok = made && !full.IsNull() && ModelQueryBox().FindFaceBoundedByBoxImprint(cutter, full, found);
    // The full sheet is only an intermediate, so it and the plane are released before the outcome
    // is tested, on success and failure alike.
    DeleteIfSet(full);
    plane.Delete();
    if (!ok || found.IsNull()) {
        DeleteIfSet(found);
        return 0;
    }
    out = found;
    return 1;
}

int QVFaceProjector::CreateProjectionSet(const QVBody& body, const AQVList<int>& faces, const QVPosition& planePoint,
                                         const QVUnitVector& direction, QVProjectionSet*& out) {
    out = nullptr;
    if (body.IsNull() || direction == QVNullUnitVector) return 0;
    auto* set = new QVProjectionSet;
    set->m_body = body;
    set->m_direction = direction;
    set->m_planePoint = planePoint;
    set->m_faces = faces;
    QVBox projected = GetProjectedBox(body.GetBox(), planePoint, direction);
    const QVPosition low = projected.low(), high = projected.high();
    // A tenth of the diagonal is added on every side, so that the body's outlines fall inside the
    // sheet and not on its border: a diagonal of 50 moves each side out by 5.
    const double grow = 0.1 * low.distance(high);
    projected = QVBox(QVPosition(low[0] - grow, low[1] - grow, low[2] - grow),
                      QVPosition(high[0] + grow, high[1] + grow, high[2] + grow));
    QVBody sheet;
    if (!MakeBoundedPlaneSheet(planePoint, direction, projected, sheet)) {
        delete set;
        return 0;
    }
    set->m_projectionSheet = sheet;
    // The copy is taken before any outline is imprinted, so the template keeps the plain sheet
    // while the projection sheet is split up.
    set->m_templateSheet = sheet.Copy();
    out = set;
    return 1;
}

int QVFaceProjector::ReleaseProjectionSet(QVProjectionSet* set) {
    if (!set) return 0;
    DeleteIfSet(set->m_templateSheet);
    DeleteIfSet(set->m_silhouette);
    // The pending sheets belong to their projections, but for copies taken over from deleted ones.
    for (int i = 0; i < set->m_pendingOwned.GetCount(); ++i) {
        QVBody owned(set->m_pendingOwned[i]);
        DeleteIfSet(owned);
    }
    set->m_pendingOwned.RemoveAll();
    set->m_pendingSilhouette.RemoveAll();
    // The visibility pass takes the projection sheet; a set released without it deletes it here.
    DeleteIfSet(set->m_projectionSheet);
    // Whatever is still listed is deleted together with its sheet, so projections handed on to a
    // visibility result must have left this list before the release.
    for (int i = 0; i < set->m_projections.GetCount(); ++i) delete set->m_projections[i];
    set->m_projections.RemoveAll();
    delete set;
    return 1;
}

}  // namespace genmill
