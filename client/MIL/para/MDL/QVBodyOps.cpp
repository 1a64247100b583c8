// The operations that change a body: booleans that stay or are rolled back, sections, face
// deletion, tapers, imprints, reversing, checking and repairing, transforms, deletion and the move
// into another body's partition.
#include <cmath>
#include <vector>

#include "MIL/para/MDL/CSimGeomCache.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILPartitionMark.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVBodyOps.h"
#include "geometry/QVTolerance.h"
#include "pk/api/pk.h"
#include "pk/api/pk_delete.h"
#include "pk/api/pk_euler.h"

namespace {

// The tool handle is cleared when the kernel layer consumed the tool.
void ClearConsumed(MILBody& tool) {
    // A tool that is still a live entity, as after a boolean that did not use it up, keeps its
    // tag; only a dead tag is replaced by the null body.
    if (!tool.IsNull() && !MDLIsEntity(tool.GetTag())) tool = MILBody();
}

// A failing query counts as no roll-back, which sends the callers down the path that rehearses on
// copies.
int RollbackIsOn() {
    PK_LOGICAL_t on = PK_LOGICAL_false;
    return PK_SESSION_is_rollback_on(&on) == PK_ERROR_no_errors && on ? 1 : 0;
}

void DeleteQuietly(int body) {
    if (MDLIsEntity(body)) PK_ENTITY_delete(1, &body);
}

// The faces of `copy` at the places the listed faces of `body` take in the body's face order (a
// copy keeps the order of the body it was made from). False when a face is not the body's.
bool FacesOnCopy(const QVBody& body, const QVBody& copy, const QVTagList& faces, QVTagList& onCopy) {
    // Faces are matched by place, not by tag. If the body lists 11, 12, 13 and the copy 21, 22,
    // 23, a request for face 13 finds place 2 and yields 23.
    QVTagList mine, theirs;
    body.GetAllFaces(mine);
    copy.GetAllFaces(theirs);
    // Different counts mean that places no longer correspond, so nothing is mapped.
    if (mine.num_entry() != theirs.num_entry()) return false;
    for (int i = 0; i < faces.num_entry(); ++i) {
        int at = 0;
        while (at < mine.num_entry() && mine[at] != faces[i]) ++at;
        // The faces found before this one stay in onCopy, so a caller must not use the list after
        // false.
        if (at == mine.num_entry()) return false;
        onCopy.push(theirs[at]);
    }
    return true;
}

}  // namespace

// ---- MIL layer ---------------------------------------------------------------------------------------

MILBody MILBody::Unite(MILBody& tool) {
    // The kernel layer works on a second handle with the same tag, so the caller's handle stays as
    // it was until ClearConsumed looks whether that tag is still alive.
    const MILBody used = tool;
    const MILResult<MDLBody> united = MDLBody::Unite(used);
    ClearConsumed(tool);
    return MILBody(united.GetValue().GetTag());
}

MILResult<int> MILBody::Subtract(MILBody& tool, AqvLinkList<int>& results) {
    const MILBody used = tool;
    const MILResult<int> result = MDLBody::Subtract(used, results);
    ClearConsumed(tool);
    return result;
}

MILResult<int> MILBody::Intersect(MILBody& tool, AqvLinkList<int>& results) {
    const MILBody used = tool;
    const MILResult<int> result = MDLBody::Intersect(used, results);
    ClearConsumed(tool);
    return result;
}

// The value is 1 only when there is at least one face and each has a surface. A body without faces
// gives 0, and so does the first face whose query fails; only a failed face listing passes its
// status on.
MILResult<int> MILBody::AllFacesHaveSurfaces() const {
    MILResult<int> result(0);
    AqvLinkList<int> faces;
    const MILResult<int> all = GetAllFaces(faces);
    if (!all.IsOk()) return MILResult<int>(0, all.GetStatus());
    if (faces.num_entry() == 0) return result;
    for (int i = 0; i < faces.num_entry(); ++i) {
        PK_SURF_t surface = 0;
        if (PK_FACE_ask_surf(faces[i], &surface) != PK_ERROR_no_errors || surface == 0) return result;
    }
    result.SetValue(1);
    return result;
}

// Surfaces fitted earlier describe the body at its old place, so the cache is cleared after a
// successful move. When the transform fails the body keeps its cached fits.
MILResult<int> MILBody::Transform(const QVTransf& transform) {
    if (MDLBody::Transform(transform).GetValue() == 0) return MILResult<int>(0);
    ClearBodySimGeomCache(*this);
    return MILResult<int>(1);
}

// Moves the point to the origin, reflects there, and moves back, in that order. For the plane x =
// 5, a point at x = 7 goes to 2, then to -2, and ends at 3. Going through Transform also clears
// the cached fits.
MILResult<int> MILBody::Mirror(const QVVector& normal, const QVPosition& point) {
    const QVTransf toOrigin = GetTranslateTransf(QVPosition(0, 0, 0) - point);
    const QVTransf back = GetTranslateTransf(point - QVPosition(0, 0, 0));
    QVTransf transform = toOrigin;
    transform *= GetReflectTransf(normal);
    transform *= back;
    return Transform(transform);
}

MILResult<int> MILBody::AlignToAxis(const QVPosition& point, const QVVector& direction, QVTransf& forward,
                                    QVTransf& back) {
    const MILResult<int> result = AlignToXAxis(point, direction, forward, back);
    // Only the value 1 means the body was moved, so only then are its cached fits dropped.
    if (result.GetValue() == 1) ClearBodySimGeomCache(*this);
    return result;
}

// ---- Booleans and sections ------------------------------------------------------------------------------

int QVBody::Unite(QVBody& tool) {
    // MILBody::Unite needs a MILBody it can clear, so the tool travels through a local handle. Its
    // tag is written back afterwards, which makes the caller's tool null exactly when it was used
    // up.
    MILBody milTool(tool.GetTag());
    const MILBody united = MILBody::Unite(milTool);
    tool = QVBody(milTool.GetTag());
    return united.IsNull() ? 0 : 1;
}

int QVBody::UniteAllowingPieces(QVBody& tool) {
    QVTagList tools;
    tools.push(tool.GetTag());
    // On failure the caller's tool handle is left alone; it is cleared only once the list form has
    // succeeded.
    if (!UniteAllowingPieces(tools)) return 0;
    tool = QVBody();
    return 1;
}

int QVBody::UniteAllowingPieces(QVTagList& tools) {
    PK_LOGICAL_t live = PK_LOGICAL_false;
    if (tools.num_entry() == 0 || PK_ENTITY_is(GetTag(), &live) != PK_ERROR_no_errors || live != PK_LOGICAL_true)
        return 0;
    PK_BODY_boolean_o_t options;
    PK_BODY_boolean_o_m(options);
    options.function = PK_boolean_unite_c;
    // This option lets the union succeed when the bodies do not touch: the separate pieces then
    // stay together in one result body.
    options.allow_disjoint = PK_LOGICAL_true;
    PK_boolean_r_t results{};
    std::vector<PK_BODY_t> tags;
    for (int i = 0; i < tools.num_entry(); ++i) tags.push_back(tools[i]);
    PK_TOPOL_track_r_t tracking{};
    const PK_ERROR_code_t err =
        PK_BODY_boolean_2(GetTag(), static_cast<int>(tags.size()), tags.data(), &options, &tracking, &results);
    // Leaving here keeps both the tool list and this handle as they were, so the caller can still
    // use the tags.
    if (err != PK_ERROR_no_errors) return 0;
    PK_TOPOL_track_r_f(&tracking);
    // The result may carry another tag than the target had, and the handle follows it. The tag has
    // to be read before the result structure is freed below.
    if (results.n_bodies > 0 && results.bodies[0] != GetTag()) *this = QVBody(results.bodies[0]);
    PK_boolean_r_f(&results);
    tools = QVTagList();
    return 1;
}

int QVBody::SubtractIntoPieces(QVBody& tool, QVTagList& results) {
    PK_LOGICAL_t live = PK_LOGICAL_false;
    if (PK_ENTITY_is(GetTag(), &live) != PK_ERROR_no_errors || live != PK_LOGICAL_true) return 0;
    PK_BODY_boolean_o_t options;
    PK_BODY_boolean_o_m(options);
    options.function = PK_boolean_subtract_c;
    // The opposite choice to UniteAllowingPieces: pieces that hang apart come back as separate
    // bodies, and this handle takes the first of them.
    options.allow_disjoint = PK_LOGICAL_false;
    PK_boolean_r_t answer{};
    PK_TOPOL_track_r_t tracking{};
    const PK_BODY_t tools[1] = {tool.GetTag()};
    if (PK_BODY_boolean_2(GetTag(), 1, tools, &options, &tracking, &answer) != PK_ERROR_no_errors) return 0;
    PK_TOPOL_track_r_f(&tracking);
    // With pieces 31 and 44, both are appended unless listed and this handle names 31. With no
    // pieces the handle becomes null.
    for (int i = 0; i < answer.n_bodies; ++i) results.PushUnique(answer.bodies[i]);
    *this = QVBody(answer.n_bodies > 0 ? answer.bodies[0] : 0);
    PK_boolean_r_f(&answer);
    tool = QVBody();
    return 1;
}

int QVBody::Subtract(QVBody& tool, QVTagList& results) {
    MILBody milTool(tool.GetTag());
    const int value = MILBody::Subtract(milTool, results).GetValue();
    tool = QVBody(milTool.GetTag());
    return value;
}

// There are two ways to the same promise. With roll-back on, the subtraction is made on the real
// bodies and undone if it does not fit; without it, copies are tried first and the real bodies are
// touched only after that trial has passed.
int QVBody::TrySubtract(QVBody& tool) {
    if (!MDLIsEntity(GetTag())) return 0;
    if (!RollbackIsOn()) {
        // A rehearsal on copies: the body changes only when the copies give one body.
        QVBody bodyCopy = Copy(), toolCopy = tool.Copy();
        QVTagList pieces;
        const int value = bodyCopy.Subtract(toolCopy, pieces);
        // All three must hold: the boolean succeeded, it left one piece, and that piece is the
        // copy itself. Two pieces, such as 31 and 44, fail the second test.
        const int stands = value == 1 && pieces.num_entry() == 1 && pieces[0] == bodyCopy.GetTag();
        // The body copy is normally one of the pieces too. DeleteQuietly tests each tag first, so
        // naming it again below does nothing once it is gone.
        for (int i = 0; i < pieces.num_entry(); ++i) DeleteQuietly(pieces[i]);
        DeleteQuietly(bodyCopy.GetTag());
        DeleteQuietly(toolCopy.GetTag());
        if (!stands) return 0;
        QVTagList results;
        return Subtract(tool, results);
    }
    MILPartitionMark mark;
    mark.Make(*this);
    // Both tags are noted before the boolean, because Subtract may change this handle and clear
    // the tool's, and the roll-back restores kernel entities but not handles.
    const int before = GetTag();
    const int toolBefore = tool.GetTag();
    QVTagList results;
    Subtract(tool, results);
    if (results.num_entry() == 1 && results[0] == GetTag()) {
        mark.Delete(*this);
        return 1;
    }
    *this = QVBody(before);
    // The handle has its old tag back by now, since the mark is given this body to find its way.
    mark.GoTo(*this);
    // The roll-back brings the tool back as well; the caller still owns it.
    tool = QVBody(toolBefore);
    // The mark has served; a kept mark would only pile up in the partition.
    mark.Delete(*this);
    return 0;
}

int QVBody::Intersect(QVBody& tool, QVTagList& results) {
    MILBody milTool(tool.GetTag());
    const int value = MILBody::Intersect(milTool, results).GetValue();
    tool = QVBody(milTool.GetTag());
    return value;
}

int QVBody::IntersectsBody(QVBody& tool) {
    QVTagList results;
    // A success with an empty result list still counts as no intersection, so both the value and
    // the count are tested.
    return Intersect(tool, results) != 0 && results.num_entry() > 0 ? 1 : 0;
}

int QVBody::Section(const QVPosition& point, const QVVector& normal, QVTagList& front, QVTagList& back) {
    return MILBody::Section(point, normal, front, back).GetValue();
}

int QVBody::SectionThroughFace(const QVFace& face, QVTagList& front, QVTagList& back) {
    // The same box centre serves as the plane's point and as the place where the normal is asked.
    // On a curved face it need not lie on the surface.
    const QVPosition centre = face.GetBox().mid();
    return Section(centre, face.GetNormalAtPos(centre), front, back);
}

// ---- Faces ---------------------------------------------------------------------------------------------------

int QVBody::DeleteFaces(const QVTagList& faces) { return MILBody::DeleteFaces(faces, 0).GetValue(); }

int QVBody::DeleteFacesLocalCheck(const QVTagList& faces) { return MILBody::DeleteFaces(faces, 1).GetValue(); }

int QVBody::DeleteFacesWithCheck(const QVTagList& faces, int localCheck) {
    return MILBody::DeleteFaces(faces, localCheck).GetValue();
}

int QVBody::DeleteBlends(const QVTagList& blends) { return MILBody::DeleteBlends(blends).GetValue(); }

QVBody QVBody::CreateBodyFromFaces(const QVTagList& faces, int retry) {
    return QVBody(MDLBody::CreateBodyFromFaces(faces, retry).GetValue().GetTag());
}

int QVBody::DeleteFaceFromSheetBody(const QVFace& face) {
    if (!MDLIsEntity(GetTag())) return 0;
    return PK_FACE_delete_from_sheet_body(face.GetTag()) == PK_ERROR_no_errors ? 1 : 0;
}

int QVBody::DeleteFacesFromSheet(const QVTagList& faces) {
    if (!MDLIsEntity(GetTag())) return 0;
    // An empty list is answered before the kernel is called, but after the body test: a dead body
    // gives 0 even with no faces to delete.
    if (faces.num_entry() == 0) return 1;
    std::vector<PK_FACE_t> tags;
    for (int i = 0; i < faces.num_entry(); ++i) tags.push_back(faces[i]);
    return PK_FACE_delete_from_sheet(static_cast<int>(tags.size()), tags.data()) == PK_ERROR_no_errors ? 1 : 0;
}

// Removes redundant topology after a taper around the faces it tapered, which keep their tags (and
// their neighbours, which the taper may have cut or extended); the whole body when none of them is
// left to say where the change was.
static void RemoveRedundantAroundTaper(QVBody& body, const QVTagList& faces) {
    // Tags that did not survive the taper are left out, so the clean-up is never handed a dead
    // face.
    std::vector<int> alive;
    for (int i = 0; i < faces.num_entry(); ++i)
        if (MDLIsEntity(faces[i])) alive.push_back(faces[i]);
    if (alive.empty())
        body.RemoveRedundantTopology();
    else
        body.RemoveRedundantTopologyAround(alive);
}

int QVBody::TaperFacesSafely(const QVTagList& faces, const QVPosition& point, const QVVector& direction,
                             double angle) {
    if (!MDLIsEntity(GetTag())) return 0;
    if (RollbackIsOn()) {
        MILPartitionMark mark;
        // The mark must stand before the first change, as it is the state a failed taper returns
        // to.
        mark.Make(*this);
        if (TaperFacesOldStyle(*this, faces, point, direction, angle)) {
            // Once the taper has succeeded the mark has no more use. The removal of redundant
            // topology comes after it and is not covered by any roll-back here.
            mark.Delete(*this);
            RemoveRedundantAroundTaper(*this, faces);
            return 1;
        }
        // This also undoes a taper that ran through but failed its local check.
        mark.GoTo(*this);
        mark.Delete(*this);
        return 0;
    }
    // Without roll-back the taper is rehearsed on a copy, which goes whatever the outcome.
    QVBody copy = Copy();
    if (copy.IsNull()) return 0;
    QVTagList onCopy;
    // The mapping comes first, so when a listed face is not one of this body's the taper is not
    // even tried, neither on the copy nor on the body.
    const int rehearsed =
        FacesOnCopy(*this, copy, faces, onCopy) && TaperFacesOldStyle(copy, onCopy, point, direction, angle);
    copy.DeleteBody();
    // Catches a copy that DeleteBody did not remove; after a successful deletion the handle is
    // null and nothing happens.
    DeleteQuietly(copy.GetTag());
    // The real taper repeats the rehearsed one with the body's own faces, and its own answer still
    // decides.
    if (!rehearsed || !TaperFacesOldStyle(*this, faces, point, direction, angle)) return 0;
    RemoveRedundantAroundTaper(*this, faces);
    return 1;
}

int QVBody::ImprintCurve(const QVCurve& curve, const QVInterval& interval, QVTagList& edges, QVTagList& vertices) {
    if (!MDLIsEntity(GetTag())) return 0;
    PK_INTERVAL_t range;
    range.value[0] = interval.start_pt();
    range.value[1] = interval.end_pt();
    int nEdges = 0, nVertices = 0;
    PK_EDGE_t* newEdges = nullptr;
    PK_VERTEX_t* newVertices = nullptr;
    if (PK_BODY_imprint_curve(GetTag(), curve.GetTag(), range, &nEdges, &newEdges, &nVertices, &newVertices) !=
        PK_ERROR_no_errors)
        return 0;
    // The kernel's arrays are copied into the caller's lists first and freed after.
    for (int i = 0; i < nEdges; ++i) edges.PushUnique(newEdges[i]);
    for (int i = 0; i < nVertices; ++i) vertices.PushUnique(newVertices[i]);
    PK_MEMORY_free(newEdges);
    PK_MEMORY_free(newVertices);
    return 1;
}

int QVBody::ImprintBody(const QVBody& tool, QVTagList& edges) const {
    return MILBody::ImprintBody(tool, edges).GetValue() == 1 ? 1 : 0;
}

// ---- Orientation, checks and lifetime ------------------------------------------------------------------

void QVBody::ReverseSheet() {
    if (!MDLIsEntity(GetTag())) return;
    PK_BODY_type_t type = 0;
    if (PK_BODY_ask_type(GetTag(), &type) != PK_ERROR_no_errors) return;
    if (type == PK_BODY_type_sheet_c) {
        QVTagList edges;
        MILBody::GetAllEdges(edges);
        // The edges were listed before the first reversal, so the walk does not depend on the
        // topology it is changing.
        for (int i = 0; i < edges.num_entry(); ++i) PK_EDGE_reverse(edges[i]);
        return;
    }
    const int body = GetTag();
    int ifail = 0;
    NEGENT(&body, &ifail);
}

int QVBody::IsClean() const { return MILBody::IsClean().GetValue(); }

int QVBody::CheckAndRepair() {
    if (!MDLIsEntity(GetTag())) return 0;
    PK_BODY_check_o_t options = MDLFullCheckOptions();
    int nFaults = 0;
    PK_check_fault_t* faults = nullptr;
    std::vector<int> edges;
    if (PK_BODY_check(GetTag(), &options, &nFaults, &faults) == PK_ERROR_no_errors) {
        // Only faults with the bad-edge state are taken up, and their second entity is the edge.
        // Other faults are not repaired, but they still make the closing IsClean answer 0.
        for (int i = 0; i < nFaults; ++i)
            if (faults[i].state == PK_FACE_state_bad_edge_c) edges.push_back(faults[i].entity_2);
    }
    PK_MEMORY_free(faults);
    // With no bad edges the count is 0 and the pointer is never read.
    RepairEdges(static_cast<int>(edges.size()), edges.data());
    return IsClean();
}

void QVBody::RepairEdges(int n, const int* edges) {
    for (int i = 0; i < n; ++i) {
        // An edge an earlier repair replaced is passed over.
        if (!MDLIsEntity(edges[i])) continue;
        PK_EDGE_repair_o_t repair;
        // The initialiser fills the whole structure, so it has to run before the single fields are
        // set.
        PK_EDGE_repair_o_init(&repair);
        repair.o_t_version = 3;
        repair.have_max_tolerance = PK_LOGICAL_true;
        // The repair may raise an edge's tolerance up to 0.00001 and no further.
        repair.max_tolerance = 1e-5;
        repair.repair_fin_curves = PK_LOGICAL_false;
        repair.reset_precision = PK_LOGICAL_true;
        PK_TOPOL_track_r_t tracking{};
        const PK_EDGE_t edge = edges[i];
        // The outcome of a single repair is not looked at; CheckAndRepair judges the whole body by
        // a new check afterwards.
        PK_EDGE_repair(1, &edge, &repair, &tracking);
        PK_TOPOL_track_r_f(&tracking);
    }
}

int QVBody::DeleteBody() { return MILBody::DeleteBody().GetValue(); }

int QVBody::MoveIntoPartitionOf(const QVBody& other) {
    if (!MDLIsEntity(GetTag()) || !MDLIsEntity(other.GetTag())) return 0;
    PK_PARTITION_t from = PK_ENTITY_null, to = PK_ENTITY_null;
    if (PK_ENTITY_ask_partition(GetTag(), &from) != PK_ERROR_no_errors ||
        PK_ENTITY_ask_partition(other.GetTag(), &to) != PK_ERROR_no_errors || to == PK_ENTITY_null)
        return 0;
    // Bodies that already share a partition need no move, and this counts as success.
    if (from == to) return 1;
    if (PK_BODY_change_partition(GetTag(), to) != PK_ERROR_no_errors) return 0;
    // The kernel leaves a body that is no part of its own (one of an assembly) where it is.
    PK_PARTITION_t now = PK_ENTITY_null;
    // The partition is asked again because a call without error does not prove that the body
    // moved.
    return PK_ENTITY_ask_partition(GetTag(), &now) == PK_ERROR_no_errors && now == to ? 1 : 0;
}
