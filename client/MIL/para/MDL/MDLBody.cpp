/*
 * Implements the queries, checks and modelling operations of a body handle on top of kernel calls.
 * The queries wrap the kernel's answer in a MILResult and hand its arrays back once they are
 * copied. For an operation the kernel may refuse halfway, the booleans and DeleteFaces prepare in
 * one of two ways: with session rollback on they set a mark to return to, otherwise they rehearse
 * on copies first. The handle's tag changes along the way: a successful boolean stores the tag of
 * the result body, and DeleteBody clears it.
 */
#include "MIL/para/MDL/MDLBody.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/FaceDeletionMarks.h"
#include "pk/api/pk_boolean.h"
#include "pk/api/pk_delete.h"

#define MDL_SOURCE_FILE MDL_SOURCE_PATH("MDLBody")

MILResult<MDLEntity> MDLBody::GetEntity() const {
    MILResult<MDLEntity> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    result.SetValue(MDLEntity(GetTag()));
    return result;
}

MILResult<int> MDLBody::GetMassProperties(QVPosition* centre, double* amount, double* periphery, double* mass,
                                          double* Ixx, double* Iyy, double* Izz, double* Ixy, double* Ixz,
                                          double* Iyz) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    PK_TOPOL_eval_mass_props_o_t options;
    PK_TOPOL_eval_mass_props_o_m(options);
    options.mass = PK_mass_m_of_i_c;
    // The periphery (the length of a sheet's boundary) takes a length of every boundary edge: it is
    // asked only when wanted.
    options.periphery = periphery ? PK_mass_periphery_yes_c : PK_mass_periphery_no_c;
    options.bound = PK_mass_bound_no_c;
    options.use_facets = PK_LOGICAL_false;
    options.is_density = PK_LOGICAL_false;
    options.density = 0.0;
    options.single_1 = PK_mass_single_c;
    options.single_2 = PK_mass_single_c;
    const PK_TOPOL_t body = GetTag();
    double volume = 0.0, weight = 0.0, area = 0.0;
    // The kernel leaves the centre and the inertia unwritten for a body of no amount: they are zero then.
    PK_VECTOR_t gravity{};
    // A 3 by 3 matrix stored row by row, so an element sits at 3 * row + column: Iyy at 3 + 1 = 4,
    // Iyz at 3 + 2 = 5 and Izz at 6 + 2 = 8.
    double inertia[9] = {};
    MDL_KERNEL(PK_TOPOL_eval_mass_props(1, &body, 0.999, &options, &volume, &weight, &gravity, inertia, &area), result,
               "PS API Failure: [ PK_TOPOL_eval_mass_props in MDLBody::GetMassProperties() ]");
    if (centre) *centre = MDLToPosition(gravity);
    if (amount) *amount = volume;
    // The local called area received the kernel's periphery output, which is why it is the one
    // written here.
    if (periphery) *periphery = area;
    if (mass) *mass = weight;
    if (Ixx) *Ixx = inertia[0];
    if (Iyy) *Iyy = inertia[4];
    if (Izz) *Izz = inertia[8];
    if (Ixy) *Ixy = inertia[1];
    if (Ixz) *Ixz = inertia[2];
    if (Iyz) *Iyz = inertia[5];
    result.SetValue(1);
    return result;
}

MILResult<QVBox> MDLBody::GetBox() const {
    MILResult<QVBox> result;
    PK_BOX_t box;
    MDL_KERNEL_ON(GetTag(), PK_TOPOL_find_box(GetTag(), &box), result, "PS API Failure: [ PK_TOPOL_find_box in MDLBody::GetBox() ]");
    // The six numbers are the low corner followed by the high corner.
    result.SetValue(QVBox(QVPosition(box.coord[0], box.coord[1], box.coord[2]),
                          QVPosition(box.coord[3], box.coord[4], box.coord[5])));
    return result;
}

MILResult<int> MDLBody::GetNumFaces() const {
    MILResult<int> result;
    int n = 0;
    // With no array asked for, the kernel only counts, and there is nothing to free.
    MDL_KERNEL_ON(GetTag(), PK_BODY_ask_faces(GetTag(), &n, nullptr), result,
               "PS API Failure: [ PK_BODY_ask_faces in MDLBody::GetNumFaces() ]");
    result.SetValue(n);
    return result;
}

MILResult<MDLFace> MDLBody::GetFirstFace() const {
    MILResult<MDLFace> result;
    PK_FACE_t face = PK_ENTITY_null;
    MDL_KERNEL_ON(GetTag(), PK_BODY_ask_first_face(GetTag(), &face), result,
               "PS API Failure: [ PK_BODY_ask_first_face in MDLBody::GetFirstFace() ]");
    result.SetValue(MDLFace(face));
    return result;
}

MILResult<int> MDLBody::GetAllFaces(AqvLinkList<int>& faces) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    int n = 0;
    PK_FACE_t* found = nullptr;
    MDL_KERNEL(PK_BODY_ask_faces(GetTag(), &n, &found), result,
               "PS API Failure: [ PK_BODY_ask_faces in MDLBody::GetAllFaces() ]");
    // Appends to what the list already holds and gives the kernel's array back, so found must not
    // be used afterwards.
    MDLAppendAndFree(faces, n, found);
    result.SetValue(n);
    return result;
}

MILResult<MDLEdge> MDLBody::GetFirstEdge() const {
    MILResult<MDLEdge> result;
    PK_EDGE_t edge = PK_ENTITY_null;
    MDL_KERNEL_ON(GetTag(), PK_BODY_ask_first_edge(GetTag(), &edge), result,
               "PS API Failure: [ PK_BODY_ask_first_edge in MDLBody::GetFirstEdge() ]");
    result.SetValue(MDLEdge(edge));
    return result;
}

MILResult<int> MDLBody::GetAllEdges(AqvLinkList<int>& edges) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    int n = 0;
    PK_EDGE_t* found = nullptr;
    MDL_KERNEL(PK_BODY_ask_edges(GetTag(), &n, &found), result,
               "PS API Failure: [ PK_BODY_ask_edges in MDLBody::GetAllEdges() ]");
    MDLAppendAndFree(edges, n, found);
    result.SetValue(n);
    return result;
}

MILResult<int> MDLBody::GetAllVertices(AqvLinkList<int>& vertices) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    int n = 0;
    PK_VERTEX_t* found = nullptr;
    MDL_KERNEL(PK_BODY_ask_vertices(GetTag(), &n, &found), result,
               "PS API Failure: [ PK_BODY_ask_vertices in MDLBody::GetAllVertices() ]");
    MDLAppendAndFree(vertices, n, found);
    result.SetValue(n);
    return result;
}

MILResult<int> MDLBody::FindExtreme(QVPosition* point, QVVector first, QVVector second, QVVector third) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    PK_VECTOR_t found;
    PK_TOPOL_t where = PK_ENTITY_null;
    // The second and third directions decide between points that tie in the first. On an upright
    // block with z first, the whole top face ties; x and then y leave one corner. A refusal is
    // returned without a report.
    if (PK_BODY_find_extreme(GetTag(), MDLToVector(first), MDLToVector(second), MDLToVector(third), &found, &where) !=
        PK_ERROR_no_errors)
        return result;
    if (point) *point = MDLToPosition(found);
    result.SetValue(1);
    return result;
}

MILResult<int> MDLBody::MILCheck(int* valid) const {
    MILResult<int> result;
    // Cleared before anything can fail, so a dead tag or a failed check cannot leave the caller's
    // old 1 standing.
    if (valid) *valid = 0;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    PK_BODY_check_o_t options = MDLFullCheckOptions();
    int nFaults = 0;
    PK_check_fault_t* faults = nullptr;
    MDL_KERNEL(PK_BODY_check(GetTag(), &options, &nFaults, &faults), result,
               "PS API Failure: [ PK_BODY_check in MDLBody::MILCheck() ]");
    if (nFaults == 0 && valid) *valid = 1;
    PK_MEMORY_free(faults);
    // The value 1 says that the check ran, not that the body is good: a body with two faults gives
    // the value 1 and valid 0.
    result.SetValue(1);
    return result;
}

MILResult<int> MDLBody::CheckValid() const {
    MILResult<int> result;
    int valid = 0;
    const MILResult<int> checked = MILCheck(&valid);
    // All three are needed, since MILCheck also answers 1 for a body with faults.
    if (checked.GetStatus() == MIL_OK && checked.GetValue() == 1 && valid == 1) result.SetValue(1);
    return result;
}

MILResult<MDLBody> MDLBody::Copy() const {
    MILResult<MDLBody> result;
    PK_ENTITY_t copy = PK_ENTITY_null;
    MDL_KERNEL_ON(GetTag(), PK_ENTITY_copy(GetTag(), &copy), result, "PS API Failure: [ PK_ENTITY_copy in MDLBody::Copy() ]");
    result.SetValue(MDLBody(copy));
    return result;
}

MILResult<int> MDLBody::DeleteBody() {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    const PK_ENTITY_t tag = GetTag();
    MDL_KERNEL(PK_ENTITY_delete(1, &tag), result, "PS API Failure: [ PK_ENTITY_delete in MDLBody::DeleteBody() ]");
    // Only this handle is cleared, and only once the kernel has deleted the body. Other handles
    // with the same tag keep the dead number, so their holders have to ask MDLIsEntity before
    // using it.
    SetTag(PK_ENTITY_null);
    result.SetValue(1);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Modelling operations: booleans, sectioning, face and blend deletion, solids from faces,
// transforms and the tidying of redundant topology.
// ---------------------------------------------------------------------------------------------

namespace {

int RollbackOn() {
    PK_LOGICAL_t on = PK_LOGICAL_false;
    // A failed query counts as rollback off, which sends the booleans and DeleteFaces to the
    // rehearsal.
    return PK_SESSION_is_rollback_on(&on) == PK_ERROR_no_errors && on ? 1 : 0;
}

// A rollback mark on the partition of the entity; 0 when none could be made.
PK_PMARK_t MakeMark(int entity) {
    PK_PARTITION_t partition = PK_ENTITY_null;
    if (PK_ENTITY_ask_partition(entity, &partition) != PK_ERROR_no_errors) return PK_ENTITY_null;
    PK_PMARK_t mark = PK_ENTITY_null;
    if (PK_PARTITION_make_pmark(partition, &mark) != PK_ERROR_no_errors) return PK_ENTITY_null;
    return mark;
}

void DeleteMark(PK_PMARK_t mark) {
    if (mark == PK_ENTITY_null) return;
    int n = 0;
    PK_PMARK_t* deleted = nullptr;
    if (PK_PMARK_delete(1, &mark, &n, &deleted) == PK_ERROR_no_errors) PK_MEMORY_free(deleted);
}

// Rolls back to the mark, then deletes it.
void RollBack(PK_PMARK_t mark) {
    // A null mark is allowed and does nothing, so callers without rollback can come here without a
    // test of their own.
    if (mark == PK_ENTITY_null) return;
    int n1 = 0, n2 = 0, n3 = 0;
    PK_ENTITY_t *made = nullptr, *changed = nullptr, *removed = nullptr;
    // The three lists name what going back created, changed and removed. Nobody here needs them,
    // but the kernel allocated them, so they are freed.
    if (PK_PMARK_goto(mark, &n1, &made, &n2, &changed, &n3, &removed) == PK_ERROR_no_errors) {
        PK_MEMORY_free(made);
        PK_MEMORY_free(changed);
        PK_MEMORY_free(removed);
    }
    DeleteMark(mark);
}

std::vector<int> Tags(const AqvLinkList<int>& list) {
    std::vector<int> tags;
    for (int i = 0; i < list.num_entry(); ++i) tags.push_back(list[i]);
    return tags;
}

// The faces of the body, sorted; empty when they cannot be had.
std::vector<int> SortedFaces(int body) {
    int n = 0;
    PK_FACE_t* faces = nullptr;
    // An empty answer also stands for a failed query. RunBoolean then tidies the whole result
    // body, because it cannot tell new faces from old ones.
    if (PK_BODY_ask_faces(body, &n, &faces) != PK_ERROR_no_errors) return {};
    std::vector<int> out(faces, faces + n);
    PK_MEMORY_free(faces);
    // The order is a precondition of the binary search in RunBoolean.
    std::sort(out.begin(), out.end());
    return out;
}

// The faces with the faces next to them across an edge, sorted.
std::vector<int> WithNeighbours(const std::vector<int>& faces) {
    std::vector<int> out(faces);
    for (int f : faces) {
        int ne = 0;
        PK_EDGE_t* edges = nullptr;
        // A face or edge that cannot be asked is passed over: its neighbours are missing from the
        // answer, but the rest is still gathered.
        if (PK_FACE_ask_edges(f, &ne, &edges) != PK_ERROR_no_errors) continue;
        for (int i = 0; i < ne; ++i) {
            int nf = 0;
            PK_FACE_t* next = nullptr;
            if (PK_EDGE_ask_faces(edges[i], &nf, &next) != PK_ERROR_no_errors) continue;
            out.insert(out.end(), next, next + nf);
            PK_MEMORY_free(next);
        }
        PK_MEMORY_free(edges);
    }
    std::sort(out.begin(), out.end());
    // Duplicates are the normal case, since an edge names the faces on both of its sides. For the
    // top of a block the list starts with 1 face and its 4 edges add 8, which makes 9 entries for
    // 5 different faces. Unique drops only adjacent equals, hence the sort before it.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// The kernel's unite, subtract and intersect share this signature, which lets RunBoolean take the
// operation as an argument.
typedef PK_ERROR_code_t (*BooleanCall)(PK_BODY_t, int, const PK_BODY_t[], int*, PK_BODY_t**);

enum class BooleanKind { kUnite, kSubtract, kIntersect };

// A boolean that succeeds with exactly one body (unite) or at least one (subtract, intersect).
bool Accepted(BooleanKind kind, PK_ERROR_code_t error, int n) {
    if (error != PK_ERROR_no_errors) return false;
    return kind == BooleanKind::kUnite ? n == 1 : n >= 1;
}

}  // namespace

// The three booleans share one course: mark or rehearsal, the kernel call, and the restoring of
// the body (and removal of the tool) when the kernel refuses.
static MILResult<int> RunBoolean(MDLBody body, int& newTag, MDLBody tool, BooleanKind kind, BooleanCall call,
                                 AqvLinkList<int>* results, const char* text, int line) {
    // newTag is written only on success. The callers set it to the body's own tag beforehand, so
    // they can store it back after a failure without losing the body.
    MILResult<int> result;
    const int rollback = RollbackOn();
    PK_PMARK_t mark = PK_ENTITY_null;
    if (rollback) {
        mark = MakeMark(body.GetTag());
        // Subtraction does not start without a mark. Unite and intersect go on, and should the
        // kernel then refuse, they leave by the early return below the call.
        if (mark == PK_ENTITY_null && kind == BooleanKind::kSubtract) {
            result.SetStatus(MIL_KERNEL_FAILED);
            return result;
        }
    } else {
        MDLBody bodyCopy = body.Copy().GetValue();
        MDLBody toolCopy = tool.Copy().GetValue();
        // Without a copy of the body there is no rehearsal, and the tool's copy is not needed.
        if (bodyCopy.GetTag() == PK_ENTITY_null && MDLIsEntity(toolCopy.GetTag())) toolCopy.DeleteBody();
        if (bodyCopy.GetTag() != PK_ENTITY_null) {
            const PK_BODY_t tools[1] = {toolCopy.GetTag()};
            int n = 0;
            PK_BODY_t* bodies = nullptr;
            const PK_ERROR_code_t error = call(bodyCopy.GetTag(), 1, tools, &n, &bodies);
            PK_MEMORY_free(bodies);
            // The boolean may have used up either copy, so each is tested before it is deleted.
            if (MDLIsEntity(bodyCopy.GetTag())) bodyCopy.DeleteBody();
            // The rehearsal passes only with exactly one body. A subtraction that would leave two
            // pieces ends here with MIL_KERNEL_FAILED, before the real body is touched.
            if (error != PK_ERROR_no_errors || n != 1) {
                if (MDLIsEntity(toolCopy.GetTag())) toolCopy.DeleteBody();
                ReportMILFailure(text, MDL_SOURCE_FILE, line);
                result.SetStatus(MIL_KERNEL_FAILED);
                return result;
            }
        }
    }
    // The target's faces before the boolean: those of the result that are not among them are what
    // the boolean made, and redundant topology is removed only around them and their neighbours.
    const std::vector<int> before = SortedFaces(body.GetTag());
    const PK_BODY_t tools[1] = {tool.GetTag()};
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    PK_ERROR_code_t error = PK_ERROR_no_errors;
    try {
        error = call(body.GetTag(), 1, tools, &n, &bodies);
    } catch (...) {
        // A kernel call that throws counts as a failed call without bodies.
        error = PK_ERROR_operation_failed;
        n = 0;
        bodies = nullptr;
    }
    if (Accepted(kind, error, n)) {
        DeleteMark(mark);
        // The first body becomes the body of the handle. When a subtraction splits the target, the
        // other pieces reach the caller only through the results list, which holds the first one
        // too.
        newTag = bodies[0];
        if (before.empty()) {
            MDLBody(newTag).RemoveRedundantTopology();
        } else {
            // The faces the boolean made, and those it cut or extended, which keep their tags but
            // border the new ones.
            std::vector<int> made;
            for (int f : SortedFaces(newTag))
                if (!std::binary_search(before.begin(), before.end(), f)) made.push_back(f);
            // With faces 10, 11 and 12 before and 10, 12 and 30 after, made holds only 30, and
            // WithNeighbours adds the faces that border it. If the boolean made no new face the
            // list is empty and nothing is tidied.
            MDLBody(newTag).RemoveRedundantTopologyAround(WithNeighbours(made));
        }
        if (results)
            for (int i = 0; i < n; ++i) results->PushUnique(bodies[i]);
        PK_MEMORY_free(bodies);
        result.SetValue(1);
        return result;
    }
    PK_MEMORY_free(bodies);
    // Without a mark there is no state to return to, so the result goes back with no report and no
    // status set here, and the tool is left alone.
    if (rollback && mark == PK_ENTITY_null) return result;
    if (rollback) {
        RollBack(mark);
        // Going back can revive a tool that the call had used up. It is deleted afterwards, so
        // with rollback the tool is gone whether the boolean worked or not.
        if (MDLIsEntity(tool.GetTag())) tool.DeleteBody();
    }
    ReportMILFailure(text, MDL_SOURCE_FILE, line);
    // A subtraction without an error but with no body means that the tool took away all of the
    // target, as when a block lies wholly inside it. That gets a status of its own, so the caller
    // can tell it from a kernel refusal.
    result.SetStatus(kind == BooleanKind::kSubtract && error == PK_ERROR_no_errors && n == 0 ? MIL_NO_BODY_LEFT
                                                                                          : MIL_KERNEL_FAILED);
    return result;
}

MILResult<MDLBody> MDLBody::Unite(MDLBody tool) {
    MILResult<MDLBody> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    int tag = GetTag();
    const MILResult<int> r = RunBoolean(*this, tag, tool, BooleanKind::kUnite, PK_BODY_unite_bodies, nullptr,
                                        "PS API Failure: [ PK_BODY_unite_bodies in MDLBody::Unite() ]", __LINE__);
    // Stored in either case: the result's tag after success, the unchanged one otherwise.
    SetTag(tag);
    result.SetStatus(r.GetStatus());
    if (r.GetValue() == 1) result.SetValue(*this);
    return result;
}

MILResult<int> MDLBody::Subtract(MDLBody tool, AqvLinkList<int>& results) {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    int tag = GetTag();
    const MILResult<int> r = RunBoolean(*this, tag, tool, BooleanKind::kSubtract, PK_BODY_subtract_bodies, &results,
                      "PS API Failure: [ PK_BODY_subtract_bodies in MDLBody::Subtract() ]", __LINE__);
    SetTag(tag);
    return r;
}

MILResult<int> MDLBody::Intersect(MDLBody tool, AqvLinkList<int>& results) {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    int tag = GetTag();
    const MILResult<int> r = RunBoolean(*this, tag, tool, BooleanKind::kIntersect, PK_BODY_intersect_bodies, &results,
                      "PS API Failure: [ PK_BODY_intersect_bodies in MDLBody::Intersect() ]", __LINE__);
    SetTag(tag);
    return r;
}

namespace {

// The frame of a section plane through the point with the normal; false for a normal of no length.
bool SectionPlaneFrame(const QVPosition& point, const QVVector& normal, PK_PLANE_sf_t& frame) {
    // A vector this short has no usable direction. Longer ones are passed on unscaled, so the
    // caller is expected to give a unit normal.
    if (normal.len() < QV_RESNOR) return false;
    PK_VECTOR_t zero;
    zero.coord[0] = zero.coord[1] = zero.coord[2] = 0.0;
    // The kernel wants a reference direction at right angles to the axis. Any such direction will
    // do, since turning the plane about its own normal does not move the cut.
    PK_VECTOR_t reference;
    if (PK_VECTOR_perpendicular(MDLToVector(normal), zero, &reference) != PK_ERROR_no_errors ||
        MDLToQVVector(reference).len() < QV_RESNOR)
        return false;
    frame.basis_set.location = MDLToVector(point);
    frame.basis_set.axis = MDLToVector(normal);
    frame.basis_set.ref_direction = reference;
    return true;
}

}  // namespace

MILResult<int> MDLBody::Section(const QVPosition& point, const QVVector& normal, AqvLinkList<int>& front,
                                AqvLinkList<int>& back) {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    PK_PLANE_sf_t frame;
    if (!SectionPlaneFrame(point, normal, frame)) return result;
    PK_PLANE_t plane = PK_ENTITY_null;
    MDL_KERNEL(PK_PLANE_create(&frame, &plane), result, "PS API Failure: [ PK_PLANE_create in MDLBody::Section() ]");
    // The cut is made on a copy, so this body stays whole and the pieces in front and back are
    // separate bodies.
    MDLBody copy = Copy().GetValue();
    // The options are filled by hand, without a default macro, so a member added to the struct has
    // to be set here too.
    PK_BODY_section_o_t options;
    options.o_t_version = 4;
    options.keep = PK_section_keep_both_c;
    options.reserved_1 = 0.0;
    options.reserved_2 = options.reserved_3 = options.reserved_4 = PK_LOGICAL_false;
    options.fence = PK_section_fence_none_c;
    options.tolerance = 1e-5;
    options.reserved_5 = 0.0;
    options.reserved_6 = options.reserved_7 = PK_LOGICAL_false;
    PK_section_r_t pieces{};
    const PK_ERROR_code_t sectioned = PK_BODY_section_with_surf(copy.GetTag(), plane, &options, &pieces);
    // The plane served only the section, whether or not it was made.
    PK_ENTITY_delete(1, &plane);
    if (sectioned != PK_ERROR_no_errors) {
        // After a refusal no piece is handed out, so the copy is removed if it is still there.
        if (copy.GetTag() != PK_ENTITY_null && MDLIsEntity(copy.GetTag())) copy.DeleteBody();
        return result;
    }
    for (int i = 0; i < pieces.n_front_bodies; ++i) front.PushUnique(pieces.front_bodies[i]);
    for (int i = 0; i < pieces.n_back_bodies; ++i) back.PushUnique(pieces.back_bodies[i]);
    // Frees the arrays inside the result and therefore has to follow the two loops that read them.
    // The bodies live on.
    PK_section_r_f(&pieces);
    result.SetValue(1);
    return result;
}

MILResult<int> MDLBody::SectionBehindTwoPlanes(const QVPosition& point, const QVVector& first,
                                               const QVVector& second, int& quarter) {
    MILResult<int> result;
    // There are three answers: 1 with the piece in quarter; -1 when the cut ran but reports the
    // piece as lost; and 0 when the cut failed or left the question open. In the last two cases
    // quarter stays 0.
    result.SetValue(0);
    quarter = 0;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    PK_PLANE_sf_t frames[2];
    if (!SectionPlaneFrame(point, first, frames[0]) || !SectionPlaneFrame(point, second, frames[1])) return result;
    PK_PLANE_t planes[2] = {PK_ENTITY_null, PK_ENTITY_null};
    if (PK_PLANE_create(&frames[0], &planes[0]) != PK_ERROR_no_errors ||
        PK_PLANE_create(&frames[1], &planes[1]) != PK_ERROR_no_errors) {
        // The first plane may exist when the second was refused, so each is tested and deleted on
        // its own.
        for (PK_PLANE_t plane : planes)
            if (plane != PK_ENTITY_null) PK_ENTITY_delete(1, &plane);
        return result;
    }
    PK_BODY_t piece = PK_ENTITY_null;
    bool decided = false, lost = false;
    const PK_ERROR_code_t cut =
        kivu::pk::SectionBehindTwoPlanes(GetTag(), planes[0], planes[1], 1e-5, &piece, &decided, &lost);
    // Both planes served only the cut and go before its outcome is looked at, so no branch below
    // has to remember them.
    PK_ENTITY_delete(2, planes);
    if (cut == PK_ERROR_no_errors && decided && piece != PK_ENTITY_null) {
        quarter = piece;
        result.SetValue(1);
    } else if (cut == PK_ERROR_no_errors && lost) {
        result.SetValue(-1);
    }
    return result;
}

namespace {

// The kernel's face deletion with the system's healing mode; false when it failed, a local check
// refused, or the body fell apart.
bool DeleteKernelFaces(const std::vector<int>& faces, int localCheck) {
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    PK_local_check_t* checks = nullptr;
    const PK_ERROR_code_t error =
        PK_FACE_delete(static_cast<int>(faces.size()), faces.data(), PK_FACE_heal_shrink_c,
                       localCheck ? PK_LOGICAL_true : PK_LOGICAL_false, PK_LOGICAL_true, &n, &bodies, &checks);
    // Two or more bodies mean that the body fell apart; none reported is accepted. The kernel may
    // have changed the body by the time this turns out false, so it is the caller that has to keep
    // a mark or rehearse first.
    bool ok = error == PK_ERROR_no_errors && n <= 1;
    // Looking at the first check is enough, since at most one body is left at this point.
    if (ok && n > 0 && checks && (checks[0] == PK_local_check_failed_c || checks[0] == PK_local_check_negated_c))
        ok = false;
    PK_MEMORY_free(bodies);
    PK_MEMORY_free(checks);
    return ok;
}

}  // namespace

MILResult<int> MDLBody::DeleteFaces(const AqvLinkList<int>& faces, int localCheck) {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    if (faces.num_entry() == 0) return result;
    const std::vector<int> tags = Tags(faces);
    const int rollback = RollbackOn();
    PK_PMARK_t mark = PK_ENTITY_null;
    bool ok = true;
    if (rollback) {
        mark = MakeMark(GetTag());
    } else {
        // Rehearsal: the marks travel with the copy and name its faces to delete.
        for (int face : tags) PutMdlDelFasAttrib(MDLFace(face));
        // The copy's faces have tags of their own, so the caller's list says nothing about them;
        // the marks are the only link. If the faces 40 and 41 are marked, the copy carries the
        // marks on, say, 95 and 96, and those two go into copied. The copy must be made between
        // putting and removing the marks: earlier it would carry none, and later cleaning would
        // leave them on the originals.
        MDLBody copy = Copy().GetValue();
        for (int face : tags) RemoveMdlDelFasAttrib(MDLFace(face));
        std::vector<int> copied;
        AqvLinkList<int> copyFaces;
        if (copy.GetTag() != PK_ENTITY_null) copy.GetAllFaces(copyFaces);
        for (int i = 0; i < copyFaces.num_entry(); ++i) {
            const MDLFace face(copyFaces[i]);
            if (!HasMdlDelFasAttrib(face)) continue;
            RemoveMdlDelFasAttrib(face);
            copied.push_back(copyFaces[i]);
        }
        // No marked face on the copy, for instance because copying failed, counts as a failed
        // rehearsal, so the real body is not touched.
        ok = !copied.empty() && DeleteKernelFaces(copied, localCheck);
        if (copy.GetTag() != PK_ENTITY_null && MDLIsEntity(copy.GetTag())) copy.DeleteBody();
    }
    // With rollback this is the first attempt, guarded by the mark; without it, the same deletion
    // has already worked on the copy.
    if (ok) ok = DeleteKernelFaces(tags, localCheck);
    if (!ok) {
        if (rollback && mark == PK_ENTITY_null) return result;
        // After a rehearsal the mark is null and this does nothing.
        RollBack(mark);
        MDL_FAIL(result, "PS API Failure: [ PK_FACE_delete in MDLBody::DeleteFaces() ]", MIL_KERNEL_FAILED);
        return result;
    }
    // The kernel's deletion has merged what it left redundant around the openings; the rest of the
    // body is as it was and is not looked at again.
    DeleteMark(mark);
    result.SetValue(1);
    return result;
}

MILResult<int> MDLBody::DeleteBlends(const AqvLinkList<int>& blends) {
    MILResult<int> result;
    if (blends.num_entry() == 0) return result;
    const std::vector<int> tags = Tags(blends);
    const int rollback = RollbackOn();
    // Unlike DeleteFaces, there is no rehearsal without rollback: the kernel works on the body at
    // once.
    const PK_PMARK_t mark = rollback && GetTag() != PK_ENTITY_null ? MakeMark(GetTag()) : PK_ENTITY_null;
    PK_FACE_delete_blends_o_t options;
    options.o_t_version = 7;
    options.check_loops = PK_check_loops_yes_c;
    options.cap_kind = PK_blend_delete_first_c;
    options.delete_kind = PK_blend_delete_second_c;
    options.n_unblend_edges = 0;
    options.reserved_1 = options.reserved_2 = options.reserved_3 = options.reserved_4 = nullptr;
    options.local_op = PK_local_op_default_c;
    options.n_reserved = 0;
    options.reserved_5 = options.reserved_6 = nullptr;
    PK_TOPOL_track_r_t tracking{};
    PK_TOPOL_local_r_t local{};
    const PK_ERROR_code_t error =
        PK_FACE_delete_blends(static_cast<int>(tags.size()), tags.data(), 1e-5, &options, &tracking, &local);
    PK_TOPOL_track_r_f(&tracking);
    // Both the error code and the local status have to be good. The status is read before the next
    // line frees the record that holds it.
    const bool ok = error == PK_ERROR_no_errors && local.status == PK_local_status_ok_c;
    PK_TOPOL_local_r_f(&local);
    if (ok) {
        // As for face deletion: the kernel merged what the healing left redundant.
        DeleteMark(mark);
        result.SetValue(1);
        return result;
    }
    if (rollback && mark == PK_ENTITY_null) return result;
    RollBack(mark);
    MDL_FAIL(result, "PS API Failure: [ PK_FACE_delete_blends in MDLBody::DeleteBlends() ]", MIL_KERNEL_FAILED);
    return result;
}

MILResult<MDLBody> MDLBody::CreateBodyFromFaces(const AqvLinkList<int>& faces, int retry) {
    MILResult<MDLBody> result;
    int nBefore = 0;
    PK_PART_t* before = nullptr;
    // Without the list of the parts that were there before, no part can be told to be new: the
    // clean-up is skipped rather than risk deleting the caller's bodies.
    const bool knownBefore = PK_SESSION_ask_parts(&nBefore, &before) == PK_ERROR_no_errors;
    if (faces.num_entry() == 0) {
        PK_MEMORY_free(before);
        return result;
    }
    const std::vector<int> tags = Tags(faces);
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    PK_local_check_t* checks = nullptr;
    PK_ERROR_code_t error = PK_FACE_make_solid_bodies(static_cast<int>(tags.size()), tags.data(),
                                                      PK_FACE_heal_grow_c, PK_LOGICAL_true, &n, &bodies, &checks);
    // The second attempt heals in another way, and runs only when the first ended in an error and
    // retry is exactly 1. The arrays of the first are freed and reset, so that the clean-up at the
    // end does not free them twice.
    if (error != PK_ERROR_no_errors && retry == 1) {
        PK_MEMORY_free(bodies);
        PK_MEMORY_free(checks);
        bodies = nullptr;
        checks = nullptr;
        n = 0;
        error = PK_FACE_make_solid_bodies(static_cast<int>(tags.size()), tags.data(), PK_FACE_heal_yes_c,
                                          PK_LOGICAL_true, &n, &bodies, &checks);
    }
    // After an error no body counts as a result, whatever the kernel wrote into n.
    if (error != PK_ERROR_no_errors) n = 0;
    // Only a single result is returned and kept; several results are all deleted, since none of
    // them reaches the caller.
    const int kept = n == 1 && bodies ? bodies[0] : PK_ENTITY_null;
    // Stray sheets and bodies that the kernel left behind do not survive the call.
    int nAfter = 0;
    PK_PART_t* after = nullptr;
    if (!knownBefore || PK_SESSION_ask_parts(&nAfter, &after) != PK_ERROR_no_errors) nAfter = 0;
    for (int i = 0; i < nAfter; ++i) {
        // A part stays if it is the kept body or was there before. With 1 and 2 before, 1, 2, 7
        // and 8 after, and 7 kept, only 8 is deleted. When several bodies came out, kept is null
        // and all of them go.
        bool old = after[i] == kept;
        for (int j = 0; j < nBefore && !old; ++j) old = before[j] == after[i];
        if (!old) MDLBody(after[i]).DeleteBody();
    }
    // Needed when the loop above was skipped for want of a part list; bodies it did delete fail
    // the liveness test.
    for (int i = 0; n > 1 && bodies && i < n; ++i)
        if (MDLIsEntity(bodies[i])) MDLBody(bodies[i]).DeleteBody();
    PK_MEMORY_free(before);
    PK_MEMORY_free(after);
    PK_MEMORY_free(checks);
    PK_MEMORY_free(bodies);
    if (n == 1) {
        result.SetValue(MDLBody(kept));
        return result;
    }
    MDL_FAIL(result, "PS API Failure: [ PK_FACE_make_solid_bodies in MDLBody::CreateBodyFromFaces() ]",
             MIL_KERNEL_FAILED);
    return result;
}

MILResult<int> MDLBody::Transform(const QVTransf& transform) {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    PK_TRANSF_sf_t matrix;
    const QVMatrix& affine = transform.get_affine_part();
    const QVVector& shift = transform.get_translation_part();
    for (int r = 0; r < 3; ++r) {
        // The indices are swapped because the kernel keeps the images of the axes in columns. The
        // shift goes into the fourth column: a move by (5, 0, 0) puts 5 into matrix[0][3]. The
        // bottom row is fixed at 0, 0, 0, 1.
        for (int c = 0; c < 3; ++c) matrix.matrix[r][c] = affine.element(c, r);
        matrix.matrix[r][3] = shift[r];
        matrix.matrix[3][r] = 0.0;
    }
    matrix.matrix[3][3] = 1.0;
    PK_TRANSF_t kernelTransform = PK_ENTITY_null;
    MDL_KERNEL(PK_TRANSF_create(&matrix, &kernelTransform), result,
               "PS API Failure: [ PK_TRANSF_create in MDLBody::Transform() ]");
    int nReplaced = 0;
    PK_TOPOL_t* replaced = nullptr;
    PK_local_check_t check;
    const PK_ERROR_code_t error = PK_BODY_transform(GetTag(), kernelTransform, QV_RESABS, &nReplaced, &replaced, &check);
    PK_MEMORY_free(replaced);
    // The transform entity served only this call, whether or not the body moved.
    PK_ENTITY_delete(1, &kernelTransform);
    if (error != PK_ERROR_no_errors) {
        MDL_FAIL(result, "PS API Failure: [ PK_BODY_transform in MDLBody::Transform() ]", MIL_KERNEL_FAILED);
        return result;
    }
    result.SetValue(1);
    return result;
}

MILResult<int> MDLBody::AlignToXAxis(const QVPosition& point, const QVVector& direction, QVTransf& forward,
                                     QVTransf& inverse) {
    // Turning by a about x brings the direction into the xz plane with z not negative, and turning
    // by b about y then lays it on x. For (0, 1, 0) both angles are 90 degrees: y goes to z, then
    // z goes to x. For (3, 0, 4), a is 0 and b is about 53.13 degrees. A zero direction gives two
    // zero angles, so the body is only shifted.
    const double a = std::atan2(direction.y(), direction.z());
    const double b = std::atan2(std::sqrt(direction.y() * direction.y() + direction.z() * direction.z()), direction.x());
    const QVVector toPoint(point.x(), point.y(), point.z());
    // The point moves to the origin first, so that both turns are about the point and leave it
    // there.
    forward = GetTranslateTransf(-toPoint);
    forward *= GetRotateTransf(a, QVXAxis);
    forward *= GetRotateTransf(b, QVYAxis);
    // The same three steps undone in reverse order: both angles negated, then the shift back to
    // the point.
    inverse = GetRotateTransf(-b, QVYAxis);
    inverse *= GetRotateTransf(-a, QVXAxis);
    inverse *= GetTranslateTransf(toPoint);
    MILResult<int> result;
    // Only the value of the move is passed on, not its status. Both transforms are filled even
    // when the move fails, so the value has to be checked before relying on them.
    result.SetValue(Transform(forward).GetValue());
    return result;
}

MILResult<int> MDLBody::RemoveRedundantTopology() {
    MILResult<int> result;
    MDL_KERNEL_ON(GetTag(), PK_TOPOL_delete_redundant(GetTag()), result,
               "PS API Failure: [ PK_TOPOL_delete_redundant in MDLBody::RemoveRedundantTopology() ]");
    result.SetValue(1);
    return result;
}

MILResult<int> MDLBody::RemoveRedundantTopologyAround(const std::vector<int>& faces) {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    // Tags that are no longer alive are left out of the kernel call. When none remain the call is
    // skipped and the answer is still 1, as there is nothing to tidy.
    std::vector<PK_FACE_t> alive;
    for (int f : faces)
        if (MDLIsEntity(f)) alive.push_back(f);
    if (!alive.empty())
        MDL_KERNEL(PK_FACE_delete_redundant_around(static_cast<int>(alive.size()), alive.data()), result,
                   "PS API Failure: [ PK_TOPOL_delete_redundant in MDLBody::RemoveRedundantTopology() ]");
    result.SetValue(1);
    return result;
}

MILResult<int> ImprintBodyOnCopies(const MDLBody& body, const MDLBody& tool, AqvLinkList<int>& edges) {
    MILResult<int> result;
    result.SetValue(0);
    MDL_REQUIRE_ENTITY(body.GetTag(), result);
    MDL_REQUIRE_ENTITY(tool.GetTag(), result);
    PK_ENTITY_t target = PK_ENTITY_null, imprinted = PK_ENTITY_null;
    MDL_KERNEL(PK_ENTITY_copy(body.GetTag(), &target), result,
               "PS API Failure: [ PK_ENTITY_copy in ImprintBodyOnCopies() ]");
    if (PK_ENTITY_copy(tool.GetTag(), &imprinted) != PK_ERROR_no_errors) {
        // The target copy already exists here and would otherwise stay behind in the session.
        PK_ENTITY_delete(1, &target);
        MDL_FAIL(result, "PS API Failure: [ PK_ENTITY_copy in ImprintBodyOnCopies() ]", MIL_KERNEL_FAILED);
        return result;
    }
    PK_BODY_imprint_o_t options;
    PK_BODY_imprint_o_m(options);
    PK_imprint_r_t imprint{};
    const PK_ERROR_code_t err = PK_BODY_imprint_body(target, imprinted, &options, &imprint);
    // The tool's copy served only the imprint and goes at once. The target's copy outlives a
    // successful call, because the edges handed out belong to it and not to the body passed in.
    PK_ENTITY_delete(1, &imprinted);
    if (err != PK_ERROR_no_errors) {
        PK_ENTITY_delete(1, &target);
        MDL_FAIL(result, "PS API Failure: [ PK_BODY_imprint_body in ImprintBodyOnCopies() ]", MIL_KERNEL_FAILED);
        return result;
    }
    // Copied out before the record is freed below. An imprint that leaves no edges on the target
    // adds nothing and still gives the value 1.
    for (int i = 0; i < imprint.n_target_edges; ++i) edges.push(imprint.target_edges[i]);
    PK_imprint_r_f(&imprint);
    result.SetValue(1);
    return result;
}
