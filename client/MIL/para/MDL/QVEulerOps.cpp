/*
 * Edits the topology of kernel bodies with Euler operations and attaches surfaces, curves and
 * points to the result. The operators turn loops, co-edges and vertices into the fins and side
 * logicals the kernel expects; a co-edge's tag is used directly as a fin. Several of them read
 * positions or curves before the topology changes and put them back afterwards through
 * QVGeomAttacher. Surface and curve attachments run under a partition mark, so a refusal can be
 * rolled back. Results are 1 or 0, and new handles are written once the kernel call has succeeded.
 */
#include "MIL/para/MDL/QVEulerOps.h"

#include <vector>

#include "MIL/para/MDL/MDLReport.h"
#include "geometry/QVTolerance.h"
#include "pk/api/pk_delete.h"
#include "pk/api/pk_euler.h"
#include "pk/api/pk_geom.h"
#include "pk/api/pk_sweep.h"
#include "pk/api/pk_topol.h"

namespace {

// Guards the operators, so that a tag that is no longer an entity gives a plain 0 before anything
// is changed.
bool EulerIsEntity(int tag) {
    return MDLIsEntity(tag) != 0;
}

// A failed query counts as positive, so callers get an answer even for a fin the kernel does not
// accept.
bool EulerIsFinPositive(int fin) {
    PK_LOGICAL_t positive = PK_LOGICAL_true;
    if (PK_FIN_is_positive(fin, &positive) != PK_ERROR_no_errors)
        return true;
    return positive != PK_LOGICAL_false;
}

// Like the finders below, it gives 0 both for a failure and for nothing found, because
// PK_ENTITY_null is 0. Callers therefore need one test against 0.
int EulerFirstFin(int edge) {
    PK_FIN_t fin = PK_ENTITY_null;
    if (PK_EDGE_ask_first_fin(edge, &fin) != PK_ERROR_no_errors)
        return 0;
    return fin;
}

// Steps to the next fin around the edge. An edge with a single fin leads back to the same fin,
// which is reported as 0, no partner. On an edge with more than two fins this is just the next
// one, not the single opposite side.
int EulerPartnerFin(int fin) {
    PK_FIN_t other = PK_ENTITY_null;
    if (PK_FIN_ask_next_of_edge(fin, &other) != PK_ERROR_no_errors || other == fin)
        return 0;
    return other;
}

// In a loop of one fin the next fin is the fin itself; DeleteRingFace relies on this to recognize
// a ring.
int EulerNextFin(int fin) {
    PK_FIN_t next = PK_ENTITY_null;
    if (PK_FIN_ask_next_in_loop(fin, &next) != PK_ERROR_no_errors)
        return 0;
    return next;
}

int EulerPreviousFin(int fin) {
    PK_FIN_t previous = PK_ENTITY_null;
    if (PK_FIN_ask_previous_in_loop(fin, &previous) != PK_ERROR_no_errors)
        return 0;
    return previous;
}

int EulerFinFace(int fin) {
    PK_FACE_t face = PK_ENTITY_null;
    if (PK_FIN_ask_face(fin, &face) != PK_ERROR_no_errors)
        return 0;
    return face;
}

int EulerFinEdge(int fin) {
    PK_EDGE_t edge = PK_ENTITY_null;
    if (PK_FIN_ask_edge(fin, &edge) != PK_ERROR_no_errors)
        return 0;
    return edge;
}

// The fin's start (end when atEnd) vertex in its own direction; 0 on a ring edge or failure.
int EulerFinVertex(int fin, bool atEnd) {
    // Both entries start as null, so an edge without vertices gives 0 even though the query
    // succeeds.
    PK_VERTEX_t vertices[2] = {PK_ENTITY_null, PK_ENTITY_null};
    if (PK_FIN_ask_vertices(fin, vertices) != PK_ERROR_no_errors)
        return 0;
    return vertices[atEnd ? 1 : 0];
}

// The edge's start (end when atEnd) vertex; 0 on a ring edge or failure.
int EulerEdgeVertex(int edge, bool atEnd) {
    PK_VERTEX_t vertices[2] = {PK_ENTITY_null, PK_ENTITY_null};
    if (PK_EDGE_ask_vertices(edge, vertices) != PK_ERROR_no_errors)
        return 0;
    return vertices[atEnd ? 1 : 0];
}

// The vertex's position; false when it has none.
bool EulerVertexPosition(int vertex, QVPosition& position) {
    PK_POINT_t point = PK_ENTITY_null;
    // Vertex 0 is refused here, so callers can pass the result of a vertex finder straight in
    // without testing it first.
    if (vertex == 0 || PK_VERTEX_ask_point(vertex, &point) != PK_ERROR_no_errors || point == PK_ENTITY_null)
        return false;
    PK_POINT_sf_t sf;
    if (PK_POINT_ask(point, &sf) != PK_ERROR_no_errors)
        return false;
    position = QVPosition(sf.position.coord);
    return true;
}

PK_VECTOR_t EulerToVector(const QVPosition& p) {
    PK_VECTOR_t v;
    v.coord[0] = p.x();
    v.coord[1] = p.y();
    v.coord[2] = p.z();
    return v;
}

// The point of the curve nearest the position, or the position itself when none is found.
QVPosition EulerNearestOnCurve(int curve, const QVPosition& position) {
    PK_GEOM_range_vector_o_t options;
    PK_GEOM_range_vector_o_m(options);
    PK_range_result_t result = PK_range_result_not_found_c;
    PK_range_1_r_t range;
    // Falling back to the given position means that a vertex placed with this result stays where
    // it was when the search fails.
    if (PK_GEOM_range_vector(curve, EulerToVector(position), &options, &result, &range) !=
            PK_ERROR_no_errors ||
        result != PK_range_result_found_c)
        return position;
    return QVPosition(range.end.vector.coord);
}

// The fins of a loop in the kernel's order.
std::vector<int> EulerLoopFins(int loop) {
    int n = 0;
    PK_FIN_t* fins = nullptr;
    std::vector<int> out;
    if (PK_LOOP_ask_fins(loop, &n, &fins) != PK_ERROR_no_errors)
        return out;
    // The kernel allocated the array, so the tags are copied out and the memory goes back through
    // PK_MEMORY_free.
    out.assign(fins, fins + n);
    PK_MEMORY_free(fins);
    return out;
}

// The last fin of the loop, in the kernel's order, that ends at the vertex; 0 when none does.
int EulerFinEndingAt(int loop, int vertex) {
    int found = 0;
    // The search does not stop at the first match, so a vertex the loop passes twice gives the
    // later fin: if the first and third of four fins end there, the third is returned. Vertex 0 is
    // excluded because the fin of a ring edge also reports 0 and would match it.
    for (int fin : EulerLoopFins(loop))
        if (vertex != 0 && EulerFinVertex(fin, true) == vertex)
            found = fin;
    return found;
}

// The side logical of the edge deletions: true exactly when "the first fin lies on the face" and
// "the first fin runs with the edge" agree, so that the face given is the one that goes.
PK_LOGICAL_t EulerDeletedFaceSide(int firstFin, int face) {
    // If the first fin lies on the face but runs against the edge, the two values differ and the
    // side is false. If it lies on the other face and runs against the edge, both are false, they
    // agree, and the side is true. A face not next to the edge is not noticed: it is handled like
    // the one across from the first fin.
    const bool onFace = EulerFinFace(firstFin) == face;
    const bool forward = EulerIsFinPositive(firstFin);
    return onFace == forward ? PK_LOGICAL_true : PK_LOGICAL_false;
}

// A partition mark around a re-attachment: Undo returns the partition to its state at the mark;
// the mark is deleted either way, so the caller's own marks are not disturbed.
class EulerAttachmentMark {
public:
    // When the entity has no partition or the mark cannot be made, m_mark stays null and both Undo
    // and the destructor do nothing. The attachment then goes ahead without a way back.
    explicit EulerAttachmentMark(int entity) {
        PK_PARTITION_t partition = PK_ENTITY_null;
        if (PK_ENTITY_ask_partition(entity, &partition) == PK_ERROR_no_errors && partition != PK_ENTITY_null)
            PK_PARTITION_make_pmark(partition, &m_mark);
    }
    // Runs after Undo as well. In "return mark.Undo()" the rollback is finished before the
    // destructor deletes the mark it went back to.
    ~EulerAttachmentMark() {
        if (m_mark == PK_ENTITY_null)
            return;
        int nDeleted = 0;
        PK_PMARK_t* deleted = nullptr;
        if (PK_PMARK_delete(1, &m_mark, &nDeleted, &deleted) == PK_ERROR_no_errors)
            PK_MEMORY_free(deleted);
    }
    // A copy would delete the same mark a second time.
    EulerAttachmentMark(const EulerAttachmentMark&) = delete;
    EulerAttachmentMark& operator=(const EulerAttachmentMark&) = delete;

    // Always 0: the result of the failed attachment.
    int Undo() {
        if (m_mark != PK_ENTITY_null) {
            int nNew = 0, nMod = 0, nDel = 0;
            PK_ENTITY_t* made = nullptr;
            PK_ENTITY_t* changed = nullptr;
            PK_ENTITY_t* removed = nullptr;
            // The kernel reports the entities it made, changed and removed while rolling back.
            // Nobody needs the three lists here, but they have to be freed.
            if (PK_PMARK_goto(m_mark, &nNew, &made, &nMod, &changed, &nDel, &removed) == PK_ERROR_no_errors) {
                PK_MEMORY_free(made);
                PK_MEMORY_free(changed);
                PK_MEMORY_free(removed);
            }
        }
        return 0;
    }

private:
    PK_PMARK_t m_mark = PK_ENTITY_null;
};

// Gives the vertex a new point at the position; no entity check.
int EulerPlacePoint(int vertex, const QVPosition& position) {
    PK_POINT_sf_t sf;
    sf.position = EulerToVector(position);
    PK_POINT_t point = PK_ENTITY_null;
    // The new point is made before the old one is detached, so a refused creation leaves the
    // vertex as it was.
    if (PK_POINT_create(&sf, &point) != PK_ERROR_no_errors)
        return 0;
    const PK_TOPOL_t topol = vertex;
    if (PK_TOPOL_detach_geom(1, &topol) != PK_ERROR_no_errors) {
        // The vertex did not accept the change, so the point just made would otherwise stay behind
        // with no owner.
        PK_ENTITY_delete(1, &point);
        return 0;
    }
    const PK_VERTEX_t vertices[1] = {vertex};
    if (PK_VERTEX_attach_points(1, vertices, &point) != PK_ERROR_no_errors)
        return 0;
    return 1;
}

// The shared steps of AttachCurve and AttachCurveAt after the checks: the curve (reversed when
// sameSense is 0), the vertices at the given or the nearest positions, the edge and its fins
// detached and the curve attached; with repair, the edge repaired to the tolerance. Any refusal
// from the detach on rolls the partition back to its state before the first change.
int EulerAttachEdgeCurve(int edge, int curve, int sameSense, const QVPosition* ends, bool repair,
                         double tolerance) {
    // The mark has to come before the curve is reversed and the vertices are moved, because Undo
    // can take back only what happened after it.
    EulerAttachmentMark mark(edge);
    // Reversing makes a new curve and deletes the one passed in, so after a successful call with
    // sameSense 0 the caller's curve tag is dead. After a rollback the original curve exists
    // again, which is why callers test the tag before deleting it.
    if (sameSense == 0) {
        PK_CURVE_t reversed = PK_ENTITY_null;
        if (PK_CURVE_make_curve_reversed(curve, &reversed) != PK_ERROR_no_errors)
            return mark.Undo();
        const PK_ENTITY_t given = curve;
        PK_ENTITY_delete(1, &given);
        curve = reversed;
    }
    for (int end = 0; end < 2; ++end) {
        const int vertex = EulerEdgeVertex(edge, end == 1);
        // A ring edge has no vertices, so there is nothing to move.
        if (vertex == 0)
            continue;
        QVPosition position;
        if (ends) {
            // ends[0] belongs to the edge's start and ends[1] to its end, also when the curve was
            // reversed above.
            position = ends[end];
        } else {
            if (!EulerVertexPosition(vertex, position))
                continue;
            // Moves the vertex onto the curve. For a curve along the x axis, a vertex at (2, 0.1,
            // 0) goes to (2, 0, 0).
            position = EulerNearestOnCurve(curve, position);
        }
        // A refused point does not stop the work; the attachment below decides whether the edge
        // accepts the curve.
        EulerPlacePoint(vertex, position);
    }
    const PK_TOPOL_t edgeTopol = edge;
    if (PK_TOPOL_detach_geom(1, &edgeTopol) != PK_ERROR_no_errors)
        return mark.Undo();
    const int first = EulerFirstFin(edge);
    // Curves held by the fins describe the edge's former shape, so they are taken off as well. The
    // first fin and the next one around the edge are handled, and a refusal is ignored because a
    // fin need not carry a curve.
    if (first != 0) {
        const PK_TOPOL_t fin = first;
        PK_TOPOL_detach_geom(1, &fin);
        const int partner = EulerPartnerFin(first);
        if (partner != 0) {
            const PK_TOPOL_t other = partner;
            PK_TOPOL_detach_geom(1, &other);
        }
    }
    // The edge has its own precision while the curve is attached; the repair below is asked to
    // reset it through reset_precision.
    if (repair)
        PK_EDGE_set_precision(edge, 5e-9);
    const PK_EDGE_t edges[1] = {edge};
    const PK_CURVE_t curves[1] = {curve};
    // Going back to the mark restores the former curve and points, and the given curve if it was
    // replaced by its reverse.
    if (PK_EDGE_attach_curves(1, edges, curves) != PK_ERROR_no_errors)
        return mark.Undo();
    if (repair) {
        // The limit is the tolerance chosen by the caller, and curves on the fins are left out of
        // the repair. The outcome does not enter the result: 1 says that the curve was attached,
        // not that the repair changed or achieved anything.
        PK_EDGE_repair_o_t options;
        PK_EDGE_repair_o_init(&options);
        options.o_t_version = 3;
        options.have_max_tolerance = PK_LOGICAL_true;
        options.max_tolerance = tolerance;
        options.repair_fin_curves = PK_LOGICAL_false;
        options.reset_precision = PK_LOGICAL_true;
        PK_EDGE_repair(1, edges, &options, nullptr);
    }
    return 1;
}

} // namespace

// ---- QVGeomAttacher -----------------------------------------------------------------------------------

int QVGeomAttacher::AttachSurface(const QVFace& face, const QVSurface& surface, int sense) const {
    if (!EulerIsEntity(surface.GetTag()) || !EulerIsEntity(face.GetTag()))
        return 0;
    // The face has to give up its present surface before it can take another, so the mark is set
    // first. If the new surface is refused, the face gets the old one back.
    EulerAttachmentMark mark(face.GetTag());
    const PK_TOPOL_t topol = face.GetTag();
    if (PK_TOPOL_detach_geom(1, &topol) != PK_ERROR_no_errors)
        return mark.Undo();
    const PK_FACE_t faces[1] = {face.GetTag()};
    const PK_SURF_t surfs[1] = {surface.GetTag()};
    // Any sense other than 0 counts as true.
    const PK_LOGICAL_t senses[1] = {sense != 0 ? PK_LOGICAL_true : PK_LOGICAL_false};
    if (PK_FACE_attach_surfs(1, faces, surfs, senses) != PK_ERROR_no_errors)
        return mark.Undo();
    return 1;
}

int QVGeomAttacher::AttachCurve(const QVEdge& edge, const QVCurve& curve, int sameSense,
                                int useResolution) const {
    if (!EulerIsEntity(edge.GetTag()) || !EulerIsEntity(curve.GetTag()))
        return 0;
    // Passing no positions makes both vertices move to the nearest points of the curve.
    // useResolution chooses the limit for the repair: QV_RESABS, or 0.00001 when it is 0. With
    // sameSense 0 the given curve is replaced by its reverse, so its tag must not be used after
    // success.
    return EulerAttachEdgeCurve(edge.GetTag(), curve.GetTag(), sameSense, nullptr, true,
                                useResolution != 0 ? QV_RESABS : 0.00001);
}

int QVGeomAttacher::AttachCurveAt(const QVEdge& edge, const QVCurve& curve, int sameSense,
                                  const QVPosition& start, const QVPosition& end) const {
    if (!EulerIsEntity(edge.GetTag()) || !EulerIsEntity(curve.GetTag()))
        return 0;
    const QVPosition ends[2] = {start, end};
    // The vertices go exactly where the caller says, with no search on the curve. Repair is off,
    // so the tolerance of 0.0 is not read.
    return EulerAttachEdgeCurve(edge.GetTag(), curve.GetTag(), sameSense, ends, false, 0.0);
}

int QVGeomAttacher::AttachPoint(const MILVertex& vertex, const QVPosition& position) const {
    if (!EulerIsEntity(vertex.GetTag()))
        return 0;
    // Moves the vertex alone: the curves of the edges that meet there stay as they are, and no
    // partition mark is set.
    return EulerPlacePoint(vertex.GetTag(), position);
}

int QVGeomAttacher::ResetPrecision(const QVEdge& edge) const {
    if (!EulerIsEntity(edge.GetTag()))
        return 0;
    PK_EDGE_reset_prec_t result = 0;
    if (PK_EDGE_reset_precision(edge.GetTag(), &result) != PK_ERROR_no_errors)
        return 0;
    // The call can succeed and still report that the precision was not reset, so the result code
    // is tested as well as the error.
    return result == PK_EDGE_reset_prec_ok_c ? 1 : 0;
}

// ---- QVEulerOps ---------------------------------------------------------------------------------------

int QVEulerOps::MergeEdgesAtVertex(const MILVertex& vertex, const QVEdge& edge, int keepCurve) const {
    if (!EulerIsEntity(vertex.GetTag()) || !EulerIsEntity(edge.GetTag()))
        return 0;
    // With keepCurve the edge must come out with the curve it had before. The merge may give up
    // that curve, so a copy is made first, together with the flag that says whether it runs with
    // the edge.
    PK_CURVE_t kept = PK_ENTITY_null;
    PK_LOGICAL_t keptRunsWithEdge = PK_LOGICAL_true;
    int far = 0;
    QVPosition farPosition;
    bool haveFarPosition = false;
    if (keepCurve) {
        PK_CURVE_t curve = PK_ENTITY_null;
        if (PK_EDGE_ask_oriented_curve(edge.GetTag(), &curve, &keptRunsWithEdge) == PK_ERROR_no_errors &&
            curve != PK_ENTITY_null && PK_ENTITY_copy(curve, &kept) != PK_ERROR_no_errors)
            kept = PK_ENTITY_null;
        const int first = EulerFirstFin(edge.GetTag());
        if (first != 0) {
            // Finds the far end of the neighbouring edge, which becomes an end of the merged edge.
            // Take the edge A to V, its neighbour V to B, and V as the vertex to remove. If the
            // first fin runs A to V, the next fin ends at B; if it runs V to A, the previous fin
            // starts at B. Both ways give B.
            if (EulerFinVertex(first, true) == vertex.GetTag()) {
                const int next = EulerNextFin(first);
                far = next != 0 ? EulerFinVertex(next, true) : 0;
            } else {
                const int previous = EulerPreviousFin(first);
                far = previous != 0 ? EulerFinVertex(previous, false) : 0;
            }
        }
        // Read now, because attaching the kept curve later moves the edge's vertices. When no
        // neighbour was found, far is 0 and no position is kept.
        haveFarPosition = EulerVertexPosition(far, farPosition);
    }
    // The result is held back because the copied curve still has to be attached or deleted,
    // whatever the merge returned.
    const bool merged = PK_VERTEX_euler_merge_edges(vertex.GetTag(), edge.GetTag()) == PK_ERROR_no_errors;
    if (keepCurve) {
        const QVGeomAttacher attacher;
        if (kept != PK_ENTITY_null &&
            attacher.AttachCurve(edge, QVCurve(kept), keptRunsWithEdge ? 1 : 0, 0) == 0 &&
            EulerIsEntity(kept)) {
            // After a failed attachment the copy belongs to no edge, so it is deleted.
            const PK_ENTITY_t copy = kept;
            PK_ENTITY_delete(1, &copy);
        }
        // This has to follow AttachCurve, which puts the edge's vertices at the nearest points of
        // the kept curve. Placing the point last returns the far vertex to where it was.
        if (haveFarPosition)
            attacher.AttachPoint(MILVertex(far), farPosition);
    }
    return merged ? 1 : 0;
}

int QVEulerOps::MergeVertices(const QVEdge& edge, const MILVertex& vertex) const {
    if (!EulerIsEntity(edge.GetTag()) || !EulerIsEntity(vertex.GetTag()))
        return 0;
    // Finds the end that will disappear, the one that is not the given vertex. On an edge from A
    // to B with vertex A, the start matches, so other becomes B and A later moves to B's place.
    int other = EulerEdgeVertex(edge.GetTag(), false);
    if (other == vertex.GetTag())
        other = EulerEdgeVertex(edge.GetTag(), true);
    QVPosition position;
    // The position must be read before the merge, since the vertex that holds it does not outlive
    // the merge.
    const bool havePosition = EulerVertexPosition(other, position);
    if (PK_EDGE_euler_merge_vertices(edge.GetTag(), vertex.GetTag()) != PK_ERROR_no_errors)
        return 0;
    // The surviving vertex takes the place of the one merged into it.
    if (havePosition)
        QVGeomAttacher().AttachPoint(vertex, position);
    return 1;
}

int QVEulerOps::DeleteEdgeWithFace(const QVEdge& edge, const QVFace& face) const {
    if (!EulerIsEntity(edge.GetTag()))
        return 0;
    // The first fin settles which side of the edge the face is on, so an edge without fins cannot
    // be handled. The face has to border this edge: its tag is compared with the first fin's face
    // and not checked otherwise.
    const int first = EulerFirstFin(edge.GetTag());
    if (first == 0)
        return 0;
    return PK_EDGE_euler_delete_with_face(edge.GetTag(), EulerDeletedFaceSide(first, face.GetTag())) ==
                   PK_ERROR_no_errors
               ? 1
               : 0;
}

int QVEulerOps::DeleteRingFace(const QVEdge& edge, const QVFace& face) const {
    if (!EulerIsEntity(edge.GetTag()))
        return 0;
    const int first = EulerFirstFin(edge.GetTag());
    if (first == 0)
        return 0;
    // The side is worked out before any merging, while the fins and faces are still as the caller
    // saw them.
    const PK_LOGICAL_t side = EulerDeletedFaceSide(first, face.GetTag());
    const int next = EulerNextFin(first);
    // Next and previous are the same other fin only when the loop has exactly two. With one fin,
    // next is the fin itself and the edge is already a ring; with three or more they differ, and
    // the kernel call below decides.
    if (next != 0 && next != first && next == EulerPreviousFin(first)) {
        // Two edges bound the face: the other one goes, and the edge closes on itself.
        if (MergeVertices(QVEdge(EulerFinEdge(next)), MILVertex(EulerFinVertex(first, true))) == 0)
            return 0;
        // Take the edge from A to B and the other edge from B to A. Merging the other edge's
        // vertices removes A and moves B to its place, so the remaining edge starts and ends at B.
        // Removing B then turns it into a ring, the form the next call works on. The fin's vertex
        // is asked for again because the merge changed the topology.
        if (PK_VERTEX_euler_merge_edges(EulerFinVertex(first, true), edge.GetTag()) != PK_ERROR_no_errors)
            return 0;
    }
    return PK_EDGE_euler_delete_ring_face(edge.GetTag(), side) == PK_ERROR_no_errors ? 1 : 0;
}

int QVEulerOps::DeleteEdgeMakeLoop(const QVEdge& edge, QVLoop& newLoop) const {
    if (!EulerIsEntity(edge.GetTag()))
        return 0;
    // newLoop is written on success alone, so the caller's handle survives a refusal.
    PK_LOOP_t loop = PK_ENTITY_null;
    if (PK_EDGE_euler_delete_make_loop(edge.GetTag(), PK_LOGICAL_true, &loop) != PK_ERROR_no_errors)
        return 0;
    newLoop = QVLoop(loop);
    return 1;
}

int QVEulerOps::UnslitFace(const QVFace& face, const QVEdge& edge) const {
    if (!EulerIsEntity(face.GetTag()) || !EulerIsEntity(edge.GetTag()))
        return 0;
    return PK_FACE_euler_unslit(face.GetTag(), edge.GetTag()) == PK_ERROR_no_errors ? 1 : 0;
}

int QVEulerOps::CloseZip(const QVEdge& first, const QVEdge& second) const {
    return PK_EDGE_euler_close_zip(first.GetTag(), second.GetTag()) == PK_ERROR_no_errors ? 1 : 0;
}

int QVEulerOps::OpenZip(const QVEdge& edge, const QVCoEdge& coedge, QVEdge& newEdge,
                        MILVertex& newVertex) const {
    if (!EulerIsEntity(edge.GetTag()) || !EulerIsEntity(coedge.GetTag()))
        return 0;
    QVPosition position;
    // The new vertex is to lie where the co-edge ends. That place is read first, because opening
    // the zip changes which fins and vertices meet there.
    const bool havePosition = EulerVertexPosition(EulerFinVertex(coedge.GetTag(), true), position);
    PK_VERTEX_t vertex = PK_ENTITY_null;
    PK_EDGE_t made = PK_ENTITY_null;
    if (PK_EDGE_euler_open_zip(edge.GetTag(), coedge.GetTag(), &vertex, &made) != PK_ERROR_no_errors)
        return 0;
    // The topology is complete from here on, so the outputs are set and each later exit returns 1.
    // Giving the new edge a curve is attempted, but a failure there does not turn the result into
    // 0.
    newEdge = QVEdge(made);
    newVertex = MILVertex(vertex);
    const QVGeomAttacher attacher;
    if (havePosition)
        attacher.AttachPoint(newVertex, position);
    // The new edge lies along the first: it gets a copy of the first edge's curve, running the way
    // the fins of the slot say.
    PK_CURVE_t curve = PK_ENTITY_null;
    PK_LOGICAL_t firstOrientation = PK_LOGICAL_true;
    if (PK_EDGE_ask_oriented_curve(edge.GetTag(), &curve, &firstOrientation) != PK_ERROR_no_errors ||
        curve == PK_ENTITY_null)
        return 1;
    // The new edge gets its own copy, since attaching may replace the curve by its reverse and
    // delete the one passed in.
    PK_CURVE_t copy = PK_ENTITY_null;
    if (PK_ENTITY_copy(curve, &copy) != PK_ERROR_no_errors)
        return 1;
    PK_CURVE_t newCurve = PK_ENTITY_null;
    PK_LOGICAL_t newOrientation = PK_LOGICAL_true;
    // An edge that has no curve yet has no orientation to report, so it counts as running forward.
    if (PK_EDGE_ask_oriented_curve(made, &newCurve, &newOrientation) != PK_ERROR_no_errors ||
        newCurve == PK_ENTITY_null)
        newOrientation = PK_LOGICAL_true;
    // After the opening, the two fins that follow the co-edge are the sides of the slot: one goes
    // out along one edge and the other comes back along the other edge.
    const int after = EulerNextFin(coedge.GetTag());
    const int twoAfter = after != 0 ? EulerNextFin(after) : 0;
    // Because the slot's fins run opposite ways, the two edges are parallel when one fin agrees
    // and the other does not. If the first agrees and the second does not, the values differ and
    // the copy is used as it is. If both agree, the edges run against each other and the copy is
    // reversed.
    const bool firstAgrees = EulerIsFinPositive(after) == (firstOrientation != PK_LOGICAL_false);
    const bool newAgrees = EulerIsFinPositive(twoAfter) == (newOrientation != PK_LOGICAL_false);
    if (attacher.AttachCurve(newEdge, QVCurve(copy), firstAgrees != newAgrees ? 1 : 0, 0) == 0 &&
        EulerIsEntity(copy))
        PK_ENTITY_delete(1, &copy);
    return 1;
}

int QVEulerOps::SplitVertex(const MILVertex& vertex, const QVCoEdge& first, const QVCoEdge& second,
                            QVEdge& newEdge, MILVertex& newVertex) const {
    if (!EulerIsEntity(vertex.GetTag()) || !EulerIsEntity(first.GetTag()) || !EulerIsEntity(second.GetTag()))
        return 0;
    // Both vertices end up at the same place, so the new edge starts with no length. No curve is
    // attached to it here.
    QVPosition position;
    const bool havePosition = EulerVertexPosition(vertex.GetTag(), position);
    PK_VERTEX_t vertexMade = PK_ENTITY_null;
    PK_EDGE_t edgeMade = PK_ENTITY_null;
    if (PK_VERTEX_euler_split(vertex.GetTag(), first.GetTag(), second.GetTag(), &vertexMade, &edgeMade) !=
        PK_ERROR_no_errors)
        return 0;
    newEdge = QVEdge(edgeMade);
    newVertex = MILVertex(vertexMade);
    if (havePosition)
        QVGeomAttacher().AttachPoint(newVertex, position);
    return 1;
}

int QVEulerOps::MakeEdgeFace(const QVLoop& loop, const MILVertex& a, const MILVertex& b, QVEdge& newEdge,
                             QVFace& newFace) const {
    if (!EulerIsEntity(loop.GetTag()))
        return 0;
    // The kernel wants fins, not vertices, so each vertex is replaced by the fin of this loop that
    // ends there. A vertex that is not on the loop gives 0 and the call is refused before anything
    // changes. Where the loop passes a vertex more than once, the last such fin is taken.
    const int finA = EulerFinEndingAt(loop.GetTag(), a.GetTag());
    const int finB = EulerFinEndingAt(loop.GetTag(), b.GetTag());
    if (finA == 0 || finB == 0)
        return 0;
    PK_FACE_t face = PK_ENTITY_null;
    PK_EDGE_t edge = PK_ENTITY_null;
    if (PK_LOOP_euler_make_edge_face(loop.GetTag(), finA, finB, &face, &edge) != PK_ERROR_no_errors)
        return 0;
    // This method attaches neither a curve to the new edge nor a surface to the new face.
    newEdge = QVEdge(edge);
    newFace = QVFace(face);
    return 1;
}

int QVEulerOps::SplitEdge(const QVEdge& edge, const MILVertex& vertex, MILVertex& newVertex,
                          QVEdge& newEdge) const {
    if (!EulerIsEntity(edge.GetTag()))
        return 0;
    PK_LOGICAL_t atStart = PK_LOGICAL_false;
    // The given vertex tells the kernel which end of the edge to split: on an edge from A to B, A
    // gives true, B gives false, and any other vertex is refused. A null vertex is tested for
    // separately because a ring edge reports 0 for both ends and would match it.
    if (vertex.GetTag() != 0 && EulerEdgeVertex(edge.GetTag(), false) == vertex.GetTag())
        atStart = PK_LOGICAL_true;
    else if (vertex.GetTag() == 0 || EulerEdgeVertex(edge.GetTag(), true) != vertex.GetTag())
        return 0;
    PK_VERTEX_t vertexMade = PK_ENTITY_null;
    PK_EDGE_t edgeMade = PK_ENTITY_null;
    if (PK_EDGE_euler_split(edge.GetTag(), atStart, &vertexMade, &edgeMade) != PK_ERROR_no_errors)
        return 0;
    newVertex = MILVertex(vertexMade);
    newEdge = QVEdge(edgeMade);
    return 1;
}

int QVEulerOps::DeleteMakeEdge(const QVLoop& first, const QVLoop& second, const MILVertex& a,
                               const MILVertex& b, QVEdge& newEdge) const {
    if (!EulerIsEntity(first.GetTag()) || !EulerIsEntity(second.GetTag()))
        return 0;
    // Each vertex is looked up in its own loop, a in the first and b in the second, so swapping
    // the loops without swapping the vertices gives 0. One new edge then joins the two loops.
    const int finA = EulerFinEndingAt(first.GetTag(), a.GetTag());
    const int finB = EulerFinEndingAt(second.GetTag(), b.GetTag());
    if (finA == 0 || finB == 0)
        return 0;
    PK_EDGE_t edge = PK_ENTITY_null;
    if (PK_LOOP_euler_delete_make_edge(first.GetTag(), finA, second.GetTag(), finB, &edge) !=
        PK_ERROR_no_errors)
        return 0;
    newEdge = QVEdge(edge);
    return 1;
}

int QVEulerOps::MakeEdge(const QVLoop& loop, const QVCoEdge& coedge, MILVertex& newVertex,
                         QVEdge& newEdge) const {
    if (!EulerIsEntity(loop.GetTag()) || !EulerIsEntity(coedge.GetTag()))
        return 0;
    PK_VERTEX_t vertex = PK_ENTITY_null;
    PK_EDGE_t edge = PK_ENTITY_null;
    if (PK_LOOP_euler_make_edge(loop.GetTag(), coedge.GetTag(), &vertex, &edge) != PK_ERROR_no_errors)
        return 0;
    // Neither the new vertex nor the new edge is given geometry here.
    newVertex = MILVertex(vertex);
    newEdge = QVEdge(edge);
    return 1;
}

int QVEulerOps::MakeFaceFromLoop(const QVLoop& loop, QVFace& newFace) const {
    if (!EulerIsEntity(loop.GetTag()))
        return 0;
    PK_FACE_t face = PK_ENTITY_null;
    if (PK_LOOP_euler_make_face(loop.GetTag(), &face) != PK_ERROR_no_errors)
        return 0;
    newFace = QVFace(face);
    return 1;
}

int QVEulerOps::DeleteVertex(const MILVertex& vertex) const {
    if (!EulerIsEntity(vertex.GetTag()))
        return 0;
    return PK_VERTEX_euler_delete(vertex.GetTag()) == PK_ERROR_no_errors ? 1 : 0;
}

int QVEulerOps::DeleteFaces(const QVTagList& faces, int option, int nGroups, const QVTagList* groups,
                            QVTagList& closingFaces) const {
    // The tags are copied because the kernel takes one plain array. They must stay in it until the
    // delete call has returned.
    std::vector<int> deleted;
    for (int i = 0; i < faces.GetCount(); ++i)
        deleted.push_back(faces[i]);
    // The coedges beside the openings, on the side that stays.
    std::vector<int> kept;
    // This has to happen before the deletion, while the fins can still be traced to the faces that
    // go. Each group lists edges around an opening, and groups may be null, in which case no
    // closing face is looked for.
    for (int g = 0; groups && g < nGroups; ++g) {
        for (int i = 0; i < groups[g].GetCount(); ++i) {
            int fin = EulerFirstFin(groups[g][i]);
            if (fin == 0)
                continue;
            // If the first fin lies on a face that is to be deleted, it goes with that face, so
            // the fin across the edge is kept instead. An edge without a partner fin is left out.
            if (faces.find(EulerFinFace(fin)))
                fin = EulerPartnerFin(fin);
            if (fin != 0)
                kept.push_back(fin);
        }
    }
    if (deleted.empty())
        return 0;
    int nBodies = 0;
    PK_BODY_t* bodies = nullptr;
    PK_local_check_t* checks = nullptr;
    // Healing is switched off, so the kernel is not asked to close the openings by extending or
    // growing neighbouring faces. Any option other than 0 sets the first logical to true.
    const PK_ERROR_code_t err = PK_FACE_delete(
        static_cast<int>(deleted.size()), deleted.data(), PK_FACE_heal_no_c,
        option != 0 ? PK_LOGICAL_true : PK_LOGICAL_false, PK_LOGICAL_false, &nBodies, &bodies, &checks);
    if (err != PK_ERROR_no_errors)
        return 0;
    PK_MEMORY_free(bodies);
    PK_MEMORY_free(checks);
    // A deletion that leaves anything but one body is reported as 0, and closingFaces stays as it
    // was.
    if (nBodies != 1)
        return 0;
    QVTagList found;
    // The kept fins survived, and across each of them now lies the face that fills the opening. An
    // opening with four edges filled by one face finds it four times, and PushUnique records it
    // once.
    for (int fin : kept) {
        const int partner = EulerPartnerFin(fin);
        const int face = partner != 0 ? EulerFinFace(partner) : 0;
        if (face != 0)
            found.PushUnique(face);
    }
    // The caller's entries stay; faces found here are added when they are not yet in the list.
    closingFaces.PushAllUnique(found);
    return 1;
}

int QVEulerOps::SlitEdge(const QVCoEdge& coedge, QVFace& newFace, QVEdge& newEdge) const {
    if (!EulerIsEntity(coedge.GetTag()))
        return 0;
    PK_FACE_t face = PK_ENTITY_null;
    PK_EDGE_t edge = PK_ENTITY_null;
    // The slit is asked for on the edge, so the co-edge's direction along it is passed on as the
    // sense. The two co-edges of an ordinary edge therefore give opposite senses.
    const PK_LOGICAL_t sense = EulerIsFinPositive(coedge.GetTag()) ? PK_LOGICAL_true : PK_LOGICAL_false;
    if (PK_EDGE_euler_slit(EulerFinEdge(coedge.GetTag()), sense, &face, &edge) != PK_ERROR_no_errors)
        return 0;
    newFace = QVFace(face);
    newEdge = QVEdge(edge);
    return 1;
}

int QVEulerOps::SlitEdgeBySense(const QVCoEdge& coedge, int side, QVFace& newFace, QVEdge& newEdge) const {
    const int edge = EulerFinEdge(coedge.GetTag());
    // side is meant relative to the co-edge, while the kernel wants a value relative to the edge,
    // so it is turned over when the two run in opposite directions.
    bool logical = side == 1;
    QVPosition coedgeStart, edgeStart;
    const bool haveCoedgeStart = EulerVertexPosition(EulerFinVertex(coedge.GetTag(), false), coedgeStart);
    const bool haveEdgeStart = EulerVertexPosition(EulerEdgeVertex(edge, false), edgeStart);
    // Direction is judged by where the two start. For an edge from P to Q and a co-edge from Q to
    // P the starts differ, so side 1 becomes false and side 0 becomes true. On a ring edge there
    // are no start positions, and on an edge closed at one vertex they coincide, so side is used
    // as given.
    if (haveCoedgeStart && haveEdgeStart && !(coedgeStart == edgeStart))
        logical = !logical;
    PK_FACE_t face = PK_ENTITY_null;
    PK_EDGE_t edgeMade = PK_ENTITY_null;
    if (PK_EDGE_euler_slit(edge, logical ? PK_LOGICAL_true : PK_LOGICAL_false, &face, &edgeMade) !=
        PK_ERROR_no_errors)
        return 0;
    newFace = QVFace(face);
    newEdge = QVEdge(edgeMade);
    return 1;
}

int QVEulerOps::DeleteEdge(const QVEdge& edge) const {
    if (!EulerIsEntity(edge.GetTag()))
        return 0;
    // Uses the kernel's general edge deletion instead of an Euler operation, with the local
    // operation update left at its default.
    PK_EDGE_delete_o_t options;
    PK_EDGE_delete_o_init(&options);
    options.o_t_version = 2;
    options.update = PK_local_op_default_c;
    const PK_EDGE_t edges[1] = {edge.GetTag()};
    return PK_EDGE_delete(1, edges, &options) == PK_ERROR_no_errors ? 1 : 0;
}
