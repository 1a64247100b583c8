// Imprints of faces, bodies and curves, surface replacement inside a roll-back mark, faces made
// perpendicular to a neighbour, and curve conversion.
#include <algorithm>
#include <cmath>
#include <vector>

#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVModelOpsSupport.h"
#include "geometry/QVTolerance.h"

using namespace modelops;

namespace {

// Wraps kernel calls that imprint edges, replace face surfaces and convert curves, handing results
// back as tag lists, a new tag or 1 and 0. Surface replacements meet in ReplaceUnderMark, which
// takes a partition mark first and rolls back to it when the kernel refuses. The face imprints
// that return lists go through ImprintFaceLists and, like the body imprint, empty the kernel
// result through CollectImprint. The perpendicular functions build a plane or swept surface from a
// neighbour's coedge, feed it to the same replacement and finish with a check of the body. Their
// face deletions must come first, since the common edge is looked up on the healed body.
std::vector<int> ToTags(const QVTagList& list) {
    std::vector<int> tags;
    for (int i = 0; i < list.GetCount(); ++i) tags.push_back(list[i]);
    return tags;
}

void Append(QVTagList& list, int n, const int* tags) {
    for (int i = 0; i < n; ++i) list.push(tags[i]);
}

// A mark in the partition of the face's body when the session keeps roll-back information; 0 when
// there is none to make.
int MarkBeforeReplacement(int face) {
    PK_LOGICAL_t on = PK_LOGICAL_false;
    // Without roll-back there is no mark, and 0 tells ReplaceUnderMark to go on all the same; a
    // refused replacement is then not rolled back.
    if (PK_SESSION_is_rollback_on(&on) != PK_ERROR_no_errors || !on) return 0;
    const int body = FaceBody(face);
    if (!IsEntity(body)) return 0;
    PK_PARTITION_t partition = 0;
    if (PK_ENTITY_ask_partition(body, &partition) != PK_ERROR_no_errors || partition == 0) return 0;
    PK_PMARK_t mark = 0;
    if (PK_PARTITION_make_pmark(partition, &mark) != PK_ERROR_no_errors) return 0;
    return mark;
}

void ReleaseMark(int mark) {
    if (mark != 0) PK_PMARK_delete(1, &mark, nullptr, nullptr);
}

// Rolls the partition back to the mark. The kernel also reports what was made, modified and
// deleted on the way; those arrays are freed unread, so a caller does not learn which tags were
// affected.
void GoBackTo(int mark) {
    if (mark == 0) return;
    int nNew = 0, nMod = 0, nDel = 0;
    PK_ENTITY_t *made = nullptr, *modified = nullptr, *deleted = nullptr;
    PK_PMARK_goto(mark, &nNew, &made, &nMod, &modified, &nDel, &deleted);
    PK_MEMORY_free(made);
    PK_MEMORY_free(modified);
    PK_MEMORY_free(deleted);
}

// One kernel replacement of the faces' surfaces at the linear tolerance; undone through the mark
// when it fails.
int ReplaceUnderMark(const std::vector<int>& faces, const std::vector<int>& surfaces,
                     const std::vector<PK_LOGICAL_t>& senses, double tolerance) {
    // Needs at least one face. The mark is taken in the partition of the first face's body, so a
    // roll-back covers only faces that share that partition. It must exist before the replacement
    // starts.
    const int mark = MarkBeforeReplacement(faces[0]);
    PK_FACE_replace_surfs_3_o_t options;
    PK_FACE_replace_surfs_3_o_m(options);
    PK_FACE_replace_r_t result{};
    const PK_ERROR_code_t err = PK_FACE_replace_surfs_3(static_cast<int>(faces.size()), faces.data(), surfaces.data(),
                                                        senses.data(), tolerance, &options, &result);
    // The call can end without an error and still report a refused replacement in the status, so
    // both are tested. A replacement that succeeded only with a tolerance counts as done.
    const bool ok = err == PK_ERROR_no_errors &&
                    (result.status == PK_local_status_ok_c || result.status == PK_local_status_ok_tol_c);
    // The result is filled only by a call that went through, and its status has been read into ok
    // by now, so it can be freed here.
    if (err == PK_ERROR_no_errors) PK_FACE_replace_r_f(&result);
    // Going back must come before the mark is released, because a deleted mark can no longer be
    // returned to.
    if (!ok) GoBackTo(mark);
    ReleaseMark(mark);
    return ok ? 1 : 0;
}

// Copies the four kernel arrays in a fixed order: target edges, tool edges, target faces, tool
// faces. They are appended, so entries already in the caller's lists stay. On an error the lists
// are left untouched and 0 is returned.
int CollectImprint(PK_ERROR_code_t err, PK_imprint_r_t& result, QVTagList& first, QVTagList& second,
                   QVTagList& third, QVTagList& fourth) {
    if (err != PK_ERROR_no_errors) return 0;
    Append(first, result.n_target_edges, result.target_edges);
    Append(second, result.n_tool_edges, result.tool_edges);
    Append(third, result.n_target_faces, result.target_faces);
    Append(fourth, result.n_tool_faces, result.tool_faces);
    PK_imprint_r_f(&result);
    return 1;
}

// Shared by the face imprints in both directions and on the targets alone; imprintTool decides
// whether the tool faces are split too. An empty list on either side gives 0 before the kernel is
// called.
int ImprintFaceLists(const QVTagList& targets, const QVTagList& tools, bool imprintTool, QVTagList& first,
                     QVTagList& second, QVTagList& third, QVTagList& fourth) {
    if (targets.GetCount() == 0 || tools.GetCount() == 0) return 0;
    const std::vector<int> t = ToTags(targets), u = ToTags(tools);
    PK_imprint_o_t options;
    PK_imprint_o_m(options);
    options.o_t_version = 3;
    options.imprint_tool = imprintTool ? PK_LOGICAL_true : PK_LOGICAL_false;
    PK_imprint_r_t result{};
    const PK_ERROR_code_t err =
        PK_FACE_imprint_faces(static_cast<int>(t.size()), t.data(), static_cast<int>(u.size()), u.data(), &options,
                              &result);
    return CollectImprint(err, result, first, second, third, fourth);
}

}  // namespace

int QVModelOps::ReplaceFaceSurface(const QVFace& face, const QVSurface& surface, int sameSense) {
    return ReplaceUnderMark({face.GetTag()}, {surface.GetTag()}, {sameSense ? PK_LOGICAL_true : PK_LOGICAL_false},
                            QV_RESABS);
}

int QVModelOps::ReplaceFaceSurfaces(const QVTagList& faces, const QVTagList& surfaces, const int* senses) {
    const int n = faces.GetCount();
    // Surplus surfaces are accepted but missing ones are not, and senses must hold one entry per
    // face because its length cannot be checked here.
    if (n == 0 || surfaces.GetCount() < n || !senses) return 0;
    std::vector<PK_LOGICAL_t> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) s[static_cast<size_t>(i)] = senses[i] ? PK_LOGICAL_true : PK_LOGICAL_false;
    std::vector<int> surfs = ToTags(surfaces);
    // Cuts the surfaces to the number of faces, as the kernel reads one surface and one sense per
    // face: with 2 faces and 3 surfaces the third is ignored.
    surfs.resize(static_cast<size_t>(n));
    return ReplaceUnderMark(ToTags(faces), surfs, s, QV_RESABS);
}

// Splits both sides: the targets receive the tool's edges and the tools the targets' edges.
int QVModelOps::ImprintFaces(const QVTagList& targets, const QVTagList& tools, QVTagList& first, QVTagList& second,
                             QVTagList& third, QVTagList& fourth) {
    return ImprintFaceLists(targets, tools, true, first, second, third, fourth);
}

// Leaves the tool faces unsplit; only the targets are asked to take new edges.
int QVModelOps::ImprintFacesOnTargets(const QVTagList& targets, const QVTagList& tools, QVTagList& first,
                                      QVTagList& second, QVTagList& third, QVTagList& fourth) {
    return ImprintFaceLists(targets, tools, false, first, second, third, fourth);
}

int QVModelOps::IsImprintRefusedAcrossPartitions(const QVTagList& targets, const QVTagList& tools) {
    if (targets.GetCount() == 0 || tools.GetCount() == 0) return 0;
    PK_PARTITION_t a = 0, b = 0;
    // Only the first target and the first tool are compared, so each list is taken to lie in one
    // partition. A shared partition, or one that cannot be asked for, answers 0 without an imprint
    // being tried.
    if (PK_ENTITY_ask_partition(FaceBody(targets[0]), &a) != PK_ERROR_no_errors ||
        PK_ENTITY_ask_partition(FaceBody(tools[0]), &b) != PK_ERROR_no_errors || a == b)
        return 0;
    // The tool's side alone: the kernel refuses it, as it refuses the imprint both ways, exactly
    // when the target's faces would change the tool; the target is left alone on that road.
    const std::vector<int> t = ToTags(targets), u = ToTags(tools);
    PK_imprint_o_t options;
    PK_imprint_o_m(options);
    options.o_t_version = 3;
    options.imprint_target = PK_LOGICAL_false;
    options.imprint_tool = PK_LOGICAL_true;
    PK_imprint_r_t result{};
    const PK_ERROR_code_t err = PK_FACE_imprint_faces(static_cast<int>(t.size()), t.data(), static_cast<int>(u.size()),
                                                      u.data(), &options, &result);
    if (err == PK_ERROR_no_errors) PK_imprint_r_f(&result);
    // Only the mixed partition error counts as a refusal. Another kernel error also gives 0, so 0
    // does not promise that the imprint would succeed.
    return err == PK_ERROR_mixed_partitions ? 1 : 0;
}

// Works on whole bodies and imprints the tool as well, so both bodies can gain edges. The lists
// are filled in the same order as for the face imprints.
int QVModelOps::ImprintBody(const QVBody& target, const QVBody& tool, QVTagList& first, QVTagList& second,
                            QVTagList& third, QVTagList& fourth) {
    if (!IsEntity(target.GetTag()) || !IsEntity(tool.GetTag())) return 0;
    PK_BODY_imprint_o_t options;
    PK_BODY_imprint_o_m(options);
    options.o_t_version = 5;
    options.imprint_tool = PK_LOGICAL_true;
    PK_imprint_r_t result{};
    const PK_ERROR_code_t err = PK_BODY_imprint_body(target.GetTag(), tool.GetTag(), &options, &result);
    return CollectImprint(err, result, first, second, third, fourth);
}

// The 0.0 passed on means that no distance limit is set, so the kernel's default for the option
// stays in force.
int QVModelOps::ImprintEdgeCurvesNormal(const QVBody& body, const QVTagList& edges, QVTagList& newEdges,
                                        int collect) {
    return ImprintEdgeCurvesAlongNormal(body, edges, newEdges, collect, 0.0);
}

// Runs the same imprint with a tolerance of zero instead of one taken from the edges. With collect
// at 0 the list passed on stays empty, so the caller learns only whether the call succeeded.
int QVModelOps::ImprintEdgeCurvesNormalExactly(const QVBody& body, const QVTagList& edges) {
    QVTagList unused;
    return ImprintEdgeCurvesAlongNormal(body, edges, unused, 0, 0.0, 1);
}

int QVModelOps::ImprintCurvesNormal(const QVBody& body, const QVTagList& edges, QVTagList& newEdges, int collect) {
    // Far enough to reach the body from any of the edges: the diagonal of the box of both.
    if (!IsEntity(body.GetTag()) || edges.GetCount() == 0) return 0;
    QVBox box = body.GetBox();
    for (int i = 0; i < edges.GetCount(); ++i) {
        // A box made from a single point is joined on for each edge end, so the box grows to hold
        // the body and the ends of the edges.
        box |= QVBox(EdgeStart(edges[i]), EdgeStart(edges[i]));
        box |= QVBox(EdgeEnd(edges[i]), EdgeEnd(edges[i]));
    }
    // A diagonal of 10 gives a reach of 21. The added 1 keeps the reach positive even for a box
    // shrunk to a point, which matters because a distance of 0 would be read below as no limit at
    // all.
    const double reach = 2.0 * box.low().distance(box.high()) + 1.0;
    return ImprintEdgeCurvesAlongNormal(body, edges, newEdges, collect, reach);
}

// Gathers one curve and one parameter interval per edge, then imprints them all in a single kernel
// call. One edge that fails its checks refuses the whole request before the body is touched. New
// topology is reported only when collect is exactly 1.
int QVModelOps::ImprintEdgeCurvesAlongNormal(const QVBody& body, const QVTagList& edges, QVTagList& newEdges,
                                             int collect, double maxDistance, int exactly) {
    const int n = edges.GetCount();
    if (n == 0) return 0;
    std::vector<PK_CURVE_t> curves;
    std::vector<PK_INTERVAL_t> intervals;
    double tolerance = 0.0;
    for (int i = 0; i < n; ++i) {
        const int edge = edges[i];
        QVPosition a = EdgeStart(edge), b = EdgeEnd(edge);
        const int curve = EdgeCurve(edge);
        // The interval has to rise along the curve. For an edge running against its curve, say
        // from parameter 5 to 2, the ends are swapped so that the interval becomes 2 to 5.
        if (!EdgeRunsAlongCurve(edge)) std::swap(a, b);
        QVPosition pa, pb;
        // Both ends must lie on the curve itself: each is compared with its closest point there.
        // An edge whose vertices are off its curve would give an interval that does not match the
        // edge.
        if (!ClosestOnCurve(curve, a, pa) || pa != a || !ClosestOnCurve(curve, b, pb) || pb != b) return 0;
        PK_INTERVAL_t interval;
        if (!VectorInterval(curve, a, b, interval)) return 0;
        curves.push_back(curve);
        intervals.push_back(interval);
        // The call takes one tolerance for all curves, so the loosest edge sets it: precisions of
        // 0.00001 and 0.001 give 0.001. When exactly is set it stays 0.
        if (!exactly) tolerance = std::max(tolerance, EdgePrecision(edge));
    }
    PK_BODY_imprint_cus_normal_o_t options;
    PK_BODY_imprint_cus_normal_o_m(options);
    if (maxDistance > 0.0) options.max_distance = maxDistance;
    PK_TOPOL_track_r_t tracking{};
    const PK_ERROR_code_t err = PK_BODY_imprint_cus_normal(body.GetTag(), n, curves.data(), intervals.data(),
                                                           tolerance, &options, &tracking);
    if (err == PK_ERROR_no_errors && collect == 1)
        for (int r = 0; r < tracking.n_track_records; ++r) {
            const PK_TOPOL_track_record_t& record = tracking.track_records[r];
            // The same entity can turn up in more than one tracking record, so it is pushed only
            // once. The records belong to the kernel result and must be read before that is freed.
            for (int k = 0; k < record.n_product_topols; ++k) newEdges.PushUnique(record.product_topols[k]);
        }
    if (err == PK_ERROR_no_errors) PK_TOPOL_track_r_f(&tracking);
    return err == PK_ERROR_no_errors ? 1 : 0;
}

// Imprints the curve over its full parameter interval, not a trimmed part. The new edges and faces
// are not passed on; their arrays are freed unread and only success is reported.
int QVModelOps::ImprintCurveOnFace(const QVCurve& curve, const QVFace& face) {
    PK_INTERVAL_t interval;
    if (!IsEntity(curve.GetTag()) || PK_CURVE_ask_interval(curve.GetTag(), &interval) != PK_ERROR_no_errors) return 0;
    if (!IsEntity(face.GetTag())) return 0;
    int nEdges = 0, nFaces = 0;
    PK_EDGE_t* edges = nullptr;
    PK_FACE_t* faces = nullptr;
    const PK_ERROR_code_t err =
        PK_FACE_imprint_curve(face.GetTag(), curve.GetTag(), interval, &nEdges, &edges, &nFaces, &faces);
    // Both pointers start as null, so they hold defined values here even after a call that failed.
    PK_MEMORY_free(edges);
    PK_MEMORY_free(faces);
    return err == PK_ERROR_no_errors ? 1 : 0;
}

// ---- Faces made perpendicular to a neighbour --------------------------------------------------------

namespace {

// The coedge of `neighbour` whose partner lies in `face`; 0 when none.
int CoEdgeBetween(int neighbour, int face) {
    int nLoops = 0;
    PK_LOOP_t* loops = nullptr;
    if (!IsEntity(neighbour) || PK_FACE_ask_loops(neighbour, &nLoops, &loops) != PK_ERROR_no_errors) return 0;
    int found = 0;
    for (int loop : TakeArray(nLoops, loops)) {
        int nFins = 0;
        PK_FIN_t* fins = nullptr;
        if (PK_LOOP_ask_fins(loop, &nFins, &fins) != PK_ERROR_no_errors) continue;
        for (int fin : TakeArray(nFins, fins)) {
            // The break leaves only the inner loop. Later loops stop at their first fin in the
            // same way, so the first match is the one returned when the two faces share several
            // edges.
            if (found) break;
            const MILFace across = MILCoEdge(fin).GetAdjacentFace();
            if (across.GetTag() == face) found = fin;
        }
    }
    return found;
}

// Replaces the face's surface by a surface made for it; when the replacement is refused the
// surface is deleted again.
int ReplaceByNewSurface(int face, int surface, double tolerance) {
    if (ReplaceUnderMark({face}, {surface}, {PK_LOGICAL_true}, tolerance)) return 1;
    DeleteEntity(surface);
    return 0;
}

// Gives the face a surface that meets the neighbour at a right angle along their common edge: the
// plane through the edge holding the neighbour's normal, or the edge's curve swept along the
// normal. 1 unless the kernel call that ran last failed.
int PerpendicularSurfaceStep(int face, int neighbour, double tolerance) {
    // The coedge is taken from the neighbour and not from the face, so that the normal evaluated
    // below is the neighbour's. Without a common edge there is nothing to build on and the step
    // fails.
    const int fin = CoEdgeBetween(neighbour, face);
    if (fin == 0) return 0;
    const MILCoEdge base(fin);
    const MILResult<double> mid = base.GetMidParam();
    QVPosition p;
    QVUnitVector d, n;
    // Point, direction and normal are all taken at the middle of the coedge. For a curved edge
    // they describe the right angle there, and the plane test below decides whether they hold for
    // the rest.
    if (mid.GetStatus() != MIL_OK || base.EvalAtParam(mid.GetValue(), &p, &d, &n).GetStatus() != MIL_OK) return 0;
    PK_PLANE_sf_t sf;
    sf.basis_set.location = ToVector(p);
    // The plane's axis is the cross product of edge direction and neighbour normal, so both lie in
    // the plane. A direction of (1,0,0) with a normal of (0,0,1) gives the axis (0,-1,0).
    sf.basis_set.axis = ToVector(normalise(d * n));
    sf.basis_set.ref_direction = ToVector(d);
    PK_PLANE_t plane = 0;
    if (PK_PLANE_create(&sf, &plane) != PK_ERROR_no_errors) return 0;
    const QVUnitVector axis = normalise(d * n);
    auto onPlane = [&](const QVPosition& q) { return std::fabs((q - p) % axis) < QV_RESABS; };
    const QVPosition start = CoEdgeStart(fin), end = CoEdgeEnd(fin);
    const MILResult<QVPosition> middle = base.GetMidPos();
    // Start, middle and end must all lie on the plane within the linear tolerance. A straight edge
    // passes. A quarter arc of radius 10 on a flat neighbour has its ends about 2.93 off the plane
    // through its middle, and goes on to the swept surface.
    if (onPlane(start) && onPlane(middle.GetValue()) && onPlane(end))
        return ReplaceByNewSurface(face, plane, tolerance);
    int unused = plane;
    // The trial plane has no further use on the swept road and would otherwise stay behind in the
    // partition.
    DeleteEntity(unused);
    PK_EDGE_t edge = 0;
    PK_FIN_ask_edge(fin, &edge);
    const int curve = EdgeCurve(edge);
    if (curve == 0) return 1;
    PK_SURF_t swept = 0;
    if (PK_CURVE_sweep(curve, ToVector(-n), &swept) != PK_ERROR_no_errors) return 0;
    if (swept == 0) return 1;
    return ReplaceByNewSurface(face, swept, tolerance);
}

int BodyIsValid(int body) { return BodyPassesCheck(body); }

int DeleteFacesHealing(int body, const QVTagList& faces) {
    // Only a value of exactly 1 from DeleteFaces counts as success; other values are turned into
    // 0.
    return MDLBody(body).DeleteFaces(faces, 0).GetValue() == 1 ? 1 : 0;
}

}  // namespace

// The surface changes on face, but validity is judged on the body that holds checked, which the
// caller may choose differently. A body that fails the check is reported as 0 and is not restored
// here.
int MakeFacePerpendicular(const QVFace& face, const QVFace& checked, const QVFace& neighbour, int) {
    if (!PerpendicularSurfaceStep(face.GetTag(), neighbour.GetTag(), QV_RESABS)) return 0;
    return BodyIsValid(FaceBody(checked.GetTag()));
}

int DeleteFaceAndMakeFacePerpendicular(const QVFace& face, const QVFace&, const QVFace& neighbour,
                                       const QVFace& deleted) {
    // The body is looked up before the deletion and its tag is used again for the final check.
    const int body = FaceBody(face.GetTag());
    QVTagList doomed;
    doomed.push(deleted.GetTag());
    if (!DeleteFacesHealing(body, doomed)) return 0;
    // The common edge is searched for only now, so one that came about through the healing is
    // found too. The replacement runs at 1e-5 instead of the linear tolerance used without a
    // deletion.
    if (!PerpendicularSurfaceStep(face.GetTag(), neighbour.GetTag(), 1e-5)) return 0;
    return BodyIsValid(body);
}

int MakeFacesPerpendicular(const QVTagList& faces, const QVTagList& partners, const QVTagList& neighbours,
                           const QVTagList& deleted) {
    // The lists run in parallel: entry i of neighbours belongs to entry i of faces, so unequal
    // lengths are refused before anything is changed.
    if (partners.GetCount() != faces.GetCount() || neighbours.GetCount() != faces.GetCount()) return 0;
    int body = 0;
    // One body stands for the whole request, taken from the first face or, without faces, from the
    // first face to delete. The entries are expected to belong to that body. With both lists empty
    // there is nothing to do and the result is 0.
    if (faces.GetCount() > 0) body = FaceBody(faces[0]);
    else if (deleted.GetCount() > 0) body = FaceBody(deleted[0]);
    else return 0;
    if (deleted.GetCount() > 0 && !DeleteFacesHealing(body, deleted)) return 0;
    int last = 1;
    for (int i = 0; i < faces.GetCount(); ++i) last = PerpendicularSurfaceStep(faces[i], neighbours[i], 1e-5);
    if (!last) return 0;
    return BodyIsValid(body);
}

// The free function form of the imprint that splits the targets only.
int ImprintFaceSets(const QVTagList& targets, const QVTagList& tools, QVTagList& first, QVTagList& second,
                    QVTagList& third, QVTagList& fourth) {
    return ImprintFaceLists(targets, tools, false, first, second, third, fourth);
}

// Makes a new B-curve over the curve's full interval and returns its tag, or 0 on failure; the
// original curve remains. The result may be an approximation within 0.001, and the kernel's answer
// on whether it is exact is not passed on.
int ConvertCurveToBCurve(int curve) {
    PK_INTERVAL_t interval;
    if (!IsEntity(curve) || PK_CURVE_ask_interval(curve, &interval) != PK_ERROR_no_errors) return 0;
    PK_BCURVE_t bcurve = 0;
    PK_LOGICAL_t exact = PK_LOGICAL_false;
    if (PK_CURVE_make_bcurve(curve, interval, PK_LOGICAL_false, PK_LOGICAL_false, 0.001, &bcurve, &exact) !=
        PK_ERROR_no_errors)
        return 0;
    return bcurve;
}

// The line starts at a and points towards b. The points must differ, since equal points give no
// direction. If the kernel refuses, a null curve is returned.
QVCurve CreateLineThroughPoints(const QVPosition& a, const QVPosition& b) {
    PK_LINE_sf_t sf;
    sf.basis_set.location = ToVector(a);
    sf.basis_set.axis = ToVector(normalise(b - a));
    PK_LINE_t line = 0;
    if (PK_LINE_create(&sf, &line) != PK_ERROR_no_errors) return QVCurve();
    return QVCurve(line);
}
