/*
 * Answers questions about a kernel face by passing its tag to Parasolid and turning the reply into
 * a result with a value and a status. The handle stores nothing but that tag, so answers come from
 * the model as it stands at the time of the call. The containment test builds on the nearest-point
 * search and the edge list, and the interior test hands its foot point to that containment test.
 * Faceting runs from kernel tables through CollectFacets into a set the caller supplies. The one
 * state kept between calls is a pair of point-test counters shared by the whole process.
 */
#include "MIL/para/MDL/MDLFace.h"

#include <cmath>

#include "MIL/para/MDL/MDLBody.h"
#include "MIL/para/MDL/MDLEdge.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILFacetTable.h"
#include "MIL/para/MDL/MILTessFacet.h"
#include "containers/QVArray.h"

#define MDL_SOURCE_FILE MDL_SOURCE_PATH("MDLFace")

// Wraps the same tag in the generic handle. No kernel entity is made, so both handles name one
// face.
MILResult<MDLEntity> MDLFace::GetEntity() const {
    MILResult<MDLEntity> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    result.SetValue(MDLEntity(GetTag()));
    return result;
}

MILResult<int> MDLFace::GetSense() const {
    MILResult<int> result;
    PK_SURF_t surf = PK_ENTITY_null;
    PK_LOGICAL_t orientation = PK_LOGICAL_true;
    MDL_KERNEL_ON(GetTag(), PK_FACE_ask_oriented_surf(GetTag(), &surf, &orientation), result,
               "PS API Failure: [ PK_FACE_ask_oriented_surf in MDLFace::GetSense() ]");
    result.SetValue(orientation ? 1 : 0);
    return result;
}

MILResult<QVBox> MDLFace::GetBox() const {
    MILResult<QVBox> result;
    PK_BOX_t box;
    MDL_KERNEL_ON(GetTag(), PK_TOPOL_find_box(GetTag(), &box), result, "PS API Failure: [ PK_TOPOL_find_box in MDLFace::GetBox() ]");
    // The kernel box holds the low corner in entries 0 to 2 and the high corner in entries 3 to 5.
    result.SetValue(QVBox(QVPosition(box.coord[0], box.coord[1], box.coord[2]),
                          QVPosition(box.coord[3], box.coord[4], box.coord[5])));
    return result;
}

MILResult<int> MDLFace::GetUVBounds(double uv[4]) const {
    MILResult<int> result;
    PK_UVBOX_t box;
    MDL_KERNEL_ON(GetTag(), PK_FACE_find_uvbox(GetTag(), &box), result, "PS API Failure: [ PK_FACE_find_uvbox MDLFace::GetUVBounds() ]");
    // The kernel orders its box u low, v low, u high, v high, so the middle two entries change
    // places here. A face over u 0 to 2 and v 5 to 9 arrives as (0, 5, 2, 9) and leaves as (0, 2,
    // 5, 9).
    uv[0] = box.param[0];
    uv[1] = box.param[2];
    uv[2] = box.param[1];
    uv[3] = box.param[3];
    result.SetValue(1);
    return result;
}

MILResult<QVPosition> MDLFace::GetClosestPointOn(const QVPosition& p) const {
    MILResult<QVPosition> result;
    PK_TOPOL_range_vector_o_t options;
    // Fills the options with the kernel's defaults. The structure is uninitialised until then, so
    // this has to come before the call that reads it.
    PK_TOPOL_range_vector_o_m(options);
    PK_range_result_t found = PK_range_result_not_found_c;
    PK_range_1_r_t range;
    MDL_KERNEL_ON(GetTag(), PK_TOPOL_range_vector(GetTag(), MDLToVector(p), &options, &found, &range), result,
               "PS API Failure: [ PK_TOPOL_range_vector in MDLFace::GetClosestPointOn() ]");
    // No nearest point is no answer: status 3 with the origin, never a success at the origin.
    if (found == PK_range_result_found_c) {
        result.SetValue(MDLToPosition(range.end.vector));
    } else {
        result.SetStatus(MIL_NOT_APPLICABLE);
    }
    return result;
}

namespace {

// Whether p lies farther than `distance` from the plane of a face on a plane (so farther from the
// face); false for faces on other surfaces.
bool FarFromFacePlane(PK_FACE_t face, const QVPosition& p, double distance) {
    PK_SURF_t surf = PK_ENTITY_null;
    PK_CLASS_t cls = PK_CLASS_null;
    PK_PLANE_sf_t sf;
    // The order matters: the class can be asked only of a surface already obtained, and the plane
    // data only of a surface known to be a plane. A failure anywhere answers false, meaning "not
    // known to be far", which sends the caller on to the full search instead of refusing the
    // point.
    if (PK_FACE_ask_surf(face, &surf) != PK_ERROR_no_errors || surf == PK_ENTITY_null ||
        PK_ENTITY_ask_class(surf, &cls) != PK_ERROR_no_errors || cls != PK_CLASS_plane ||
        PK_PLANE_ask(surf, &sf) != PK_ERROR_no_errors)
        return false;
    const double* o = sf.basis_set.location.coord;
    const double* n = sf.basis_set.axis.coord;
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Guards the division below. Written as a negation, the test also catches a length that is not
    // a number.
    if (!(length > 0.0))
        return false;
    // Signed height of p over the plane. The face is part of that plane, so its distance from p is
    // at least the absolute height. With location (0, 0, 0) and axis (0, 0, 1), p = (4, 7, 0.5)
    // gives h = 0.5, which is beyond a distance of 2e-6.
    const double h = ((p.x() - o[0]) * n[0] + (p.y() - o[1]) * n[1] + (p.z() - o[2]) * n[2]) / length;
    return std::fabs(h) > distance;
}

MDLFace::PointTestCounts& PointTestTally() {
    // Created with zero counts on first use and then kept for the life of the process, shared by
    // all faces.
    static MDLFace::PointTestCounts counts;
    return counts;
}

} // namespace

MDLFace::PointTestCounts MDLFace::GetPointTestCounts() {
    // Returns a copy, so a caller can take one before and one after some work and subtract them.
    return PointTestTally();
}

MILResult<int> MDLFace::IsPointOnFace(const QVPosition& p, int excludeEdges) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    // A point off the plane of a planar face by more than the tolerance below is off the face: it is
    // refused without a nearest-point search (the margin covers the rounding of the distance).
    if (FarFromFacePlane(GetTag(), p, 2e-6)) return result;
    // A point farther than the tolerance from the face's nearest point is off the face, on one of
    // its edges or not: the answer is 0 with the search's status either way. The edges (a walk of
    // each, on a face of many edges most of the work) are asked only about a point on the face,
    // and where no nearest point is found, whose status an edge holding the point overrides.
    const MILResult<QVPosition> closest = GetClosestPointOn(p);
    const bool found = closest.GetStatus() == MIL_OK;
    // Tested with a strict comparison, and only after a successful search, since a failed one
    // leaves no usable point to measure from.
    const bool near = found && p.distance(closest.GetValue()) < 1e-6;
    // Takes a point 1.5e-6 above a horizontal planar face: it passes the plane test with its 2e-6
    // margin and is refused here, adding to the count. A point 3e-6 above was already turned away
    // by the plane test, which touches neither counter.
    if (excludeEdges && found && !near) {
        ++PointTestTally().refusedByNearest;
        return result;
    }
    if (excludeEdges) {
        // Counts one per point, however many edges the loop goes through.
        ++PointTestTally().edgeQuestions;
        AqvLinkList<int> edges;
        GetEdges(edges);
        // The first edge that holds the point ends the search and leaves the value unset, before
        // the status of the nearest-point search is copied.
        for (int i = 0; i < edges.num_entry(); ++i)
            if (MDLEdge(edges[i]).IsOnEdge(p).GetValue() == 1) return result;
    }
    // Passes on the status of the search, so a caller can tell a point that is off the face from a
    // search that found nothing.
    result.SetStatus(closest.GetStatus());
    if (near) result.SetValue(1);
    return result;
}

MILResult<int> MDLFace::IsClosestPointInside(const QVPosition& p) const {
    MILResult<int> result;
    // The kernel finds the nearest point inside the face only where the foot of p on the surface lies
    // within the face; elsewhere it lies on an edge or a vertex, which the edge test would tell after
    // asking each edge in turn, and finding it walks the whole boundary: on a face of many edges, most
    // of the work of the answer.
    PK_LOGICAL_t contains = PK_LOGICAL_false;
    PK_VECTOR_t foot;
    // The foot is the projection of p onto the face's surface. It serves as the nearest point only
    // when the face contains it.
    MDL_KERNEL_ON(GetTag(), PK_FACE_contains_foot(GetTag(), MDLToVector(p), &contains, &foot), result,
               "PS API Failure: [ PK_FACE_contains_foot in MDLFace::IsClosestPointInside() ]");
    if (!contains) return result;
    // Excluding the edges makes a foot on the boundary answer 0. For a square face from 0 to 10 in
    // x and y at z = 0, p = (5, 5, 7) has the foot (5, 5, 0) and answers 1, p = (10, 5, 7) lands
    // on an edge and answers 0, and p = (12, 5, 7) has its foot outside the face.
    return IsPointOnFace(MDLToPosition(foot), 1);
}

MILResult<double> MDLFace::GetArea() const {
    MILResult<double> result(0.0);
    MDL_REQUIRE_ENTITY(GetTag(), result);
    PK_TOPOL_eval_mass_props_o_t options;
    PK_TOPOL_eval_mass_props_o_m(options);
    // Asks for amount and mass only, and the next lines switch off periphery and error bounds, so
    // the kernel skips work whose results would be dropped.
    options.mass = PK_mass_mass_c;
    options.periphery = PK_mass_periphery_no_c;
    options.bound = PK_mass_bound_no_c;
    options.use_facets = PK_LOGICAL_false;
    options.is_density = PK_LOGICAL_false;
    options.density = 0.0;
    options.single_1 = PK_mass_single_c;
    options.single_2 = PK_mass_single_c;
    const PK_TOPOL_t face = GetTag();
    double amount = 0.0, mass = 0.0, periphery = 0.0;
    PK_VECTOR_t centre;
    double inertia[9];
    MDL_KERNEL(PK_TOPOL_eval_mass_props(1, &face, 0.9, &options, &amount, &mass, &centre, inertia, &periphery),
               result, "PS API Failure: [ PK_TOPOL_eval_mass_props in MDLFace::GetArea() ]");
    // For a face the kernel's amount is its surface area. The mass, centre, inertia and periphery
    // variables only fill the argument list.
    result.SetValue(amount);
    return result;
}

MILResult<int> MDLFace::GetMassCentre(QVPosition* centre, double accuracy) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    if (!centre) {
        result.SetStatus(MIL_INVALID_INPUT);
        return result;
    }
    // An accuracy of 0.5 is kept, while 1.5 becomes 0.999. Because the range test is negated, a
    // value that is not a number is replaced too.
    if (!(accuracy > -QV_RESABS && accuracy < 1.0 + QV_RESABS)) accuracy = 0.999;
    // The old-style mass properties of a one-face list: the centre is the fourth list handed out.
    const int listType = KI_list_tag_c;
    const int one = 1;
    const int face = GetTag();
    const int option = PK_mass_c_of_g_c;
    int list = 0, amount = 0, mass = 0, periphery = 0, gravity = 0, inertia = 0;
    int ifail = 0;
    // These older kernel calls take every argument by address, hence the named constants. Each
    // step needs the list made before it and runs only while ifail is 0, so the first failure code
    // survives to the check at the end, and the caller's centre is then left untouched.
    CRLIST(&listType, &list, &ifail);
    if (ifail == 0) PTTGLI(&list, &one, &one, &face, &ifail);
    if (ifail == 0) MASSPR(&list, &one, &option, &accuracy, &amount, &mass, &periphery, &gravity, &inertia, &ifail);
    const int three = 3;
    double xyz[3] = {0.0, 0.0, 0.0};
    // Reads three reals, starting at the first entry, from the centre-of-gravity list.
    if (ifail == 0) GTRLLI(&gravity, &one, &three, xyz, &ifail);
    if (ifail != 0) return result;
    *centre = QVPosition(xyz[0], xyz[1], xyz[2]);
    result.SetValue(1);
    return result;
}

MILResult<MDLSurface> MDLFace::GetSurface() const {
    MILResult<MDLSurface> result;
    PK_SURF_t surf = PK_ENTITY_null;
    MDL_KERNEL_ON(GetTag(), PK_FACE_ask_surf(GetTag(), &surf), result, "PS API Failure: [ PK_FACE_ask_surf in MDLFace::GetSurface() ]");
    result.SetValue(MDLSurface(surf));
    return result;
}

MILResult<MDLFace> MDLFace::GetNext() const {
    MILResult<MDLFace> result;
    PK_FACE_t next = PK_ENTITY_null;
    MDL_KERNEL_ON(GetTag(), PK_FACE_ask_next_in_body(GetTag(), &next), result,
               "PS API Failure: [ PK_FACE_ask_next_in_body in MDLFace::GetNext() ]");
    result.SetValue(MDLFace(next));
    return result;
}

MILResult<MDLBody> MDLFace::GetBody() const {
    MILResult<MDLBody> result;
    PK_BODY_t body = PK_ENTITY_null;
    MDL_KERNEL_ON(GetTag(), PK_FACE_ask_body(GetTag(), &body), result, "PS API Failure: [ PK_FACE_ask_body in MDLFace::GetBody() ]");
    result.SetValue(MDLBody(body));
    return result;
}

MILResult<MDLLoop> MDLFace::GetFirstLoop() const {
    MILResult<MDLLoop> result;
    PK_LOOP_t loop = PK_ENTITY_null;
    MDL_KERNEL_ON(GetTag(), PK_FACE_ask_first_loop(GetTag(), &loop), result,
               "PS API Failure: [ PK_FACE_ask_first_loop in MDLFace::GetFirstLoop() ]");
    result.SetValue(MDLLoop(loop));
    return result;
}

MILResult<int> MDLFace::GetAllLoops(AqvLinkList<int>& loops) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    int n = 0;
    PK_LOOP_t* found = nullptr;
    MDL_KERNEL(PK_FACE_ask_loops(GetTag(), &n, &found), result,
               "PS API Failure: [ PK_FACE_ask_loops in MDLFace::GetAllLoops() ]");
    MDLAppendAndFree(loops, n, found);
    // Counts only this face's loops: a list that came in with 3 entries and gains 2 holds 5, and
    // the value is 2.
    result.SetValue(n);
    return result;
}

MILResult<int> MDLFace::GetNumEdges() const {
    MILResult<int> result;
    int n = 0;
    // With a null pointer in place of the array, the kernel returns just the count, and there is
    // nothing to free.
    MDL_KERNEL_ON(GetTag(), PK_FACE_ask_edges(GetTag(), &n, nullptr), result,
               "PS API Failure: [ PK_FACE_ask_edges in MDLFace::GetNumEdges() ]");
    result.SetValue(n);
    return result;
}

MILResult<int> MDLFace::GetEdges(AqvLinkList<int>& edges) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    int n = 0;
    PK_EDGE_t* found = nullptr;
    MDL_KERNEL(PK_FACE_ask_edges(GetTag(), &n, &found), result,
               "PS API Failure: [ PK_FACE_ask_edges in MDLFace::GetEdges() ]");
    MDLAppendAndFree(edges, n, found);
    result.SetValue(n);
    return result;
}

MILResult<int> MDLFace::GetExtremePos(const QVVector& d1, const QVVector& d2, const QVVector& d3,
                                      QVPosition& extreme) const {
    MILResult<int> result;
    PK_VECTOR_t point;
    PK_TOPOL_t where = PK_ENTITY_null;
    // The kernel looks for the farthest point along d1 and uses d2, then d3, to choose among
    // points that tie. The entity on which the point lies is also returned but not passed on.
    MDL_KERNEL_ON(GetTag(), PK_FACE_find_extreme(GetTag(), MDLToVector(d1), MDLToVector(d2), MDLToVector(d3), &point, &where),
               result, "PS API Failure: [ PK_FACE_find_extreme in MDLFace::GetExtremePos() ]");
    extreme = MDLToPosition(point);
    result.SetValue(1);
    return result;
}

MILResult<int> MDLFace::Highlight(int) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    // The hook gets the address of this handle object, not a copy. The cast only removes const to
    // fit the hook's parameter.
    result.SetValue(CallMessageHook(MIL_MESSAGE_HIGHLIGHT_FACE, const_cast<MDLFace*>(this)));
    return result;
}

MILResult<MDLBody> MDLFace::CreateSheetBody() const {
    MILResult<MDLBody> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    const PK_FACE_t face = GetTag();
    PK_BODY_t sheet = PK_ENTITY_null;
    MDL_KERNEL(PK_FACE_make_sheet_body(1, &face, &sheet), result,
               "PS API Failure: [ PK_FACE_make_sheet_body in MDLFace::CreateSheetBody() ]");
    // The new body stays in the kernel session when the returned handle goes away, because handles
    // own nothing. Whoever receives it decides when to delete it.
    result.SetValue(MDLBody(sheet));
    return result;
}

MILResult<int> MDLFace::RemoveRedundantTopology() const {
    MILResult<int> result;
    // Although the method is const, this changes the model. Handles kept elsewhere to faces, edges
    // or vertices that get merged away then hold tags that are no longer alive.
    MDL_KERNEL_ON(GetTag(), PK_TOPOL_delete_redundant(GetTag()), result,
               "PS API Failure: [ PK_TOPOL_delete_redundant in MDLFace::RemoveRedundantTopology() ]");
    result.SetValue(1);
    return result;
}

MILResult<int> MDLFace::Check() const {
    MILResult<int> result;
    if (IsNull()) {
        MDL_FAIL(result, MIL_TEXT_NULL_ENTITY, MIL_NULL_ENTITY);
        return result;
    }
    PK_FACE_check_o_t options;
    PK_FACE_check_o_m(options);
    options.o_t_version = 3;
    // A short list is enough, since only whether the count is zero matters to the answer.
    options.max_faults = 5;
    options.geom = PK_check_geom_yes_c;
    options.bgeom = PK_check_bgeom_yes_c;
    options.mesh = PK_check_mesh_yes_c;
    options.top_geo = PK_check_top_geo_yes_c;
    options.size_box = PK_check_size_box_yes_c;
    options.fa_X = PK_check_fa_X_yes_c;
    options.corrupt = PK_check_corrupt_yes_c;
    options.nmnl_geom = PK_check_nmnl_geom_yes_c;
    options.tolerances = PK_check_tolerances_yes_c;
    int nFaults = 0;
    PK_check_fault_t* faults = nullptr;
    MDL_KERNEL(PK_FACE_check(GetTag(), &options, &nFaults, &faults), result,
               "PS API Failure: [ PK_FACE_check_o_m in MDLFace::Check() ]");
    // The fault array was allocated by the kernel and goes back to it. The count was stored
    // separately, so it can still be read afterwards.
    PK_MEMORY_free(faults);
    result.SetValue(nFaults == 0 ? 1 : 0);
    return result;
}

// The facets in the temporary array are plain pointers, and this function deletes them only when
// it gives up. In that case the caller's set is left unchanged.
MILResult<int> CollectFacets(const PK_TOPOL_facet_2_r_t& tables, MILFaceFacetSet& facets) {
    QVArray<MILTessFacet*> made;
    MILResult<int> result = ReadFacetTables(tables, made);
    if (result.GetValue() == 0 || made.GetSize() == 0) {
        for (int i = 0; i < made.GetSize(); ++i) delete made[i];
        result.SetValue(0);
        return result;
    }
    // Entries may be null: a null first entry gives the set face tag 0, and the loop below skips
    // null ones.
    facets.SetFaceTag(made[0] ? made[0]->GetFaceTag() : 0);
    for (int i = 0; i < made.GetSize(); ++i)
        if (made[i]) facets.AddFacet(made[i]);
    return result;
}

MILResult<int> MDLFace::Facet(double, double tolerance2, MILFaceFacetSet& facets) const {
    MILResult<int> result(1);
    if (IsNull()) {
        MDL_FAIL(result, MIL_TEXT_NULL_ENTITY, MIL_NULL_ENTITY);
        return result;
    }
    PK_TOPOL_facet_2_o_t options;
    PK_TOPOL_facet_2_o_m(options);
    // A tolerance takes effect only with its flag set. The same value limits both the gap between
    // a chord and its curve and the gap between a facet and the surface.
    options.control.is_curve_chord_tol = PK_LOGICAL_true;
    options.control.curve_chord_tol = tolerance2;
    options.control.is_surface_plane_tol = PK_LOGICAL_true;
    options.control.surface_plane_tol = tolerance2;
    options.control.quality = PK_facet_quality_improved_c;
    // Selects the tables the kernel returns. CollectFacets has only these to work from, so
    // dropping a choice takes that data away from it.
    options.choice.facet_fin = PK_LOGICAL_true;
    options.choice.fin_data = PK_LOGICAL_true;
    options.choice.data_point_idx = PK_LOGICAL_true;
    options.choice.data_normal_idx = PK_LOGICAL_true;
    options.choice.point_vec = PK_LOGICAL_true;
    options.choice.normal_vec = PK_LOGICAL_true;
    options.choice.facet_face = PK_LOGICAL_true;
    const PK_TOPOL_t face = GetTag();
    PK_TOPOL_facet_2_r_t tables;
    // A kernel error becomes value 0 here, and there are no tables to release on this path.
    if (PK_TOPOL_facet_2(1, &face, nullptr, &options, &tables) != PK_ERROR_no_errors) {
        result.SetValue(0);
        return result;
    }
    result = CollectFacets(tables, facets);
    // Releases the tables' memory, so it must follow CollectFacets, which reads them.
    PK_TOPOL_facet_2_r_f(&tables);
    return result;
}
