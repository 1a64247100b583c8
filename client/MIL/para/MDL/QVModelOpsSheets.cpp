// Planar sheet bodies from loops of curves and from profiles of points, the block of a box, and the
// explicit-topology route to a sheet.
//
// A sheet builder that fails leaves the session as it found it: the wire, the sheet, its copy and
// the planes made on the way are deleted, and so are the curves that the builder made itself.
#include <cmath>
#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVModelOpsSupport.h"
#include "geometry/QVTolerance.h"

using namespace modelops;

namespace {

// The entities a sheet attempt made; those still alive are deleted unless the attempt succeeded.
struct SheetTemporaries {
    // Holds nonzero tags in the order they were made. In SheetFromIntervals each faced wire goes
    // in before the plane meant for it, so the body is deleted first and a plane attached to it is
    // released with it.
    std::vector<int> tags;
    void Add(int tag) {
        if (tag != 0) tags.push_back(tag);
    }
    // There is no destructor doing this, so the failing path has to call it, and the paths that
    // succeed return without it to keep their body. A tag that already went with its body is
    // skipped, because DeleteEntity asks whether the entity is still alive.
    void DeleteAll() {
        for (int& tag : tags) DeleteEntity(tag);
        tags.clear();
    }
};

// ifail starts at 1, so the tag counts only after the call itself has reported 0. Callers take 0
// to mean that no plane was made.
int MakePlaneThrough(const double* point, const QVUnitVector& normal) {
    int plane = 0, ifail = 1;
    CRPLSU(point, normal.get_coords(), &plane, &ifail);
    return ifail == 0 ? plane : 0;
}

int AttachSurface(int face, int surface, bool sense) {
    const PK_LOGICAL_t s = sense ? PK_LOGICAL_true : PK_LOGICAL_false;
    return PK_FACE_attach_surfs(1, &face, &surface, &s) == PK_ERROR_no_errors ? 1 : 0;
}

// The wire of the curves with the one face it bounds, the face still without a surface; 0 when the
// curves make no such wire (whatever was made on the way is deleted).
PK_BODY_t FacedWire(int n, const std::vector<PK_CURVE_t>& curves, const std::vector<PK_INTERVAL_t>& intervals,
                    const PK_CURVE_make_wire_body_o_t& options, bool singleCurveMaySplit) {
    // The face tag is not handed back. Callers find it again through BodyFaces on the returned
    // body.
    PK_BODY_t wire = 0;
    int nNew = 0;
    PK_EDGE_t* newEdges = nullptr;
    int* index = nullptr;
    if (PK_CURVE_make_wire_body_2(n, curves.data(), intervals.data(), &options, &wire, &nNew, &newEdges, &index) !=
            PK_ERROR_no_errors ||
        wire == 0)
        return 0;
    // PK allocated both arrays. They are not needed, since the edges are asked from the body
    // below, but they still have to be given back.
    PK_MEMORY_free(newEdges);
    PK_MEMORY_free(index);
    const std::vector<int> edges = BodyEdges(wire);
    const int count = static_cast<int>(edges.size());
    // Each curve must give exactly one edge: 4 curves with 3 or 5 edges are refused. The exception
    // is a lone curve with singleCurveMaySplit set, where 2 or more edges are accepted because the
    // wire maker may have cut it into pieces.
    if (count == 0 || (count != n && !(singleCurveMaySplit && n == 1 && count >= 2))) {
        DeleteEntity(wire);
        return 0;
    }
    const PK_LOGICAL_t sense = PK_LOGICAL_true;
    const int shared = -1;
    PK_FACE_t face = 0;
    // One edge is enough to start from, as the face is made from the whole wire that the edge
    // belongs to.
    if (PK_EDGE_make_faces_from_wire(1, &edges[0], &sense, &shared, &face) != PK_ERROR_no_errors) {
        DeleteEntity(wire);
        return 0;
    }
    return wire;
}

// Steps common to both curve-loop builders: the wire, its face, the plane, the check and the second
// attempt with the plane's sense turned round. The second attempt needs the faced wire as it was before
// the first attached a surface; it is rarely needed, so the wire is made again for it then rather than
// copied beforehand for every sheet.
QVBody SheetFromIntervals(int n, const int* curves, const std::vector<PK_INTERVAL_t>& intervals,
                          const double* planePoint, const QVUnitVector& normal, double tolerance,
                          bool singleCurveMaySplit) {
    // A tolerance of exactly 0 asks for the default of 1e-6. MakeSheetFromProfile relies on this
    // by passing 0.0.
    PK_CURVE_make_wire_body_o_t options = SheetWireOptions(tolerance != 0.0 ? tolerance : 1e-6, true);
    const std::vector<PK_CURVE_t> tags(curves, curves + n);
    PK_BODY_t wire = FacedWire(n, tags, intervals, options, singleCurveMaySplit);
    if (wire == 0) return QVBody();
    SheetTemporaries made;
    made.Add(wire);
    const int plane = MakePlaneThrough(planePoint, normal);
    made.Add(plane);
    const std::vector<int> faces = BodyFaces(wire);
    bool passed = false;
    if (!faces.empty() && plane != 0) {
        // The && matters: the check runs only once the plane is attached. A sheet that fails here
        // still exists, now carrying a surface, which is why the last attempt below cannot start
        // from it.
        passed = AttachSurface(faces[0], plane, true) && SheetPassesCheck(wire);
        if (!passed) {
            PK_local_check_t result = 0;
            // Before the wire is made again, PK is asked to fit a surface to the face by itself,
            // and the result has to pass the same check.
            passed = PK_FACE_attach_surf_fitting(faces[0], PK_LOGICAL_false, &result) == PK_ERROR_no_errors &&
                     SheetPassesCheck(wire);
        }
    }
    if (passed) return QVBody(wire);
    const PK_BODY_t again = FacedWire(n, tags, intervals, options, singleCurveMaySplit);
    made.Add(again);
    const int second = MakePlaneThrough(planePoint, normal);
    made.Add(second);
    const std::vector<int> againFaces = BodyFaces(again);
    // This attempt differs from the first only in the false sense, which turns the face normal
    // against the plane's. It helps when the loop runs the other way round the given normal. If
    // FacedWire returned 0, againFaces is empty and the test fails without touching a face.
    if (second != 0 && !againFaces.empty() && AttachSurface(againFaces[0], second, false) && SheetPassesCheck(again)) {
        // The first body must go before its plane, and both must go before returning, or the
        // session would keep a rejected sheet beside the good one. Copies are passed because
        // DeleteEntity sets its argument to 0.
        int first = wire;
        DeleteEntity(first);
        // The first plane went with the first body unless it never got attached.
        int orphan = plane;
        DeleteEntity(orphan);
        return QVBody(again);
    }
    made.DeleteAll();
    return QVBody();
}

}  // namespace

// Each curve is trimmed between two neighbouring corners, and the loop is then built by
// SheetFromIntervals. The array corners holds 3 doubles per curve, with corner i the start of
// curve i. The caller's curves are not deleted here, whatever the outcome.
QVBody QVModelOps::MakeSheetFromCurves(int n, const int* curves, const double* corners, const QVUnitVector& normal,
                                       const void*, double tolerance) {
    // Only the first tag is tested for 0 here. With several curves the others are covered in the
    // loop, where ClosestOnCurve refuses a tag that is not a live entity.
    if (!curves || n <= 0 || curves[0] == 0 || !corners) return QVBody();
    std::vector<PK_INTERVAL_t> intervals(static_cast<size_t>(n));
    // A single curve has no second corner to trim to, so its whole interval is used. Its corner
    // then serves only as the point the plane passes through.
    if (n == 1) {
        if (PK_CURVE_ask_interval(curves[0], &intervals[0]) != PK_ERROR_no_errors) return QVBody();
    } else {
        for (int i = 0; i < n; ++i) {
            const QVPosition start(corners + 3 * i);
            // The index wraps to close the loop: with n = 3, curve 2 runs from corner 2 (offset 6)
            // to corner 0 (offset 0).
            const QVPosition end(corners + 3 * ((i + 1) % n));
            QVPosition onStart, onEnd;
            // A corner has to lie on both curves that meet there. The nearest point on the curve
            // is compared with the corner, and a difference refuses the whole loop instead of
            // moving the corner.
            if (!ClosestOnCurve(curves[i], start, onStart) || onStart != start) return QVBody();
            if (!ClosestOnCurve(curves[i], end, onEnd) || onEnd != end) return QVBody();
            if (!VectorInterval(curves[i], onStart, onEnd, intervals[static_cast<size_t>(i)])) return QVBody();
        }
    }
    return SheetFromIntervals(n, curves, intervals, corners, normal, tolerance, true);
}

// Here the caller already knows the parameter range of each curve, so no corners are needed or
// compared. A gap between neighbours shows up only when the wire is made or its edges are counted.
QVBody QVModelOps::MakeSheetFromBoundedCurves(int n, const int* curves, const QVInterval* bounds,
                                              const QVUnitVector& normal, double tolerance) {
    if (!curves || !bounds || n <= 0 || curves[0] == 0) return QVBody();
    std::vector<PK_INTERVAL_t> intervals(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        intervals[static_cast<size_t>(i)].value[0] = bounds[i].low();
        intervals[static_cast<size_t>(i)].value[1] = bounds[i].high();
    }
    PK_VECTOR_t start[1];
    // With no corner given, the start of the first curve fixes where the plane lies. Zero
    // derivatives are requested, so one vector is room enough.
    if (PK_CURVE_eval(curves[0], bounds[0].low(), 0, start) != PK_ERROR_no_errors) return QVBody();
    // The last argument is false, so even a single curve must come back as exactly one edge.
    return SheetFromIntervals(n, curves, intervals, start[0].coord, normal, tolerance, false);
}

// Segment i joins point i to the next one, the last returning to point 0. The arrays must have
// room for n tags and 3n doubles. On success the caller owns the curves; on failure those already
// made are deleted and their tags are 0 again, though coordinates may be partly filled.
int QVModelOps::CreateProfileCurves(int n, const QVPosition* points, const QVVector& normal, const int* kinds,
                                    const double* radii, const QVPosition* centres, int* curves,
                                    double* coordinates) {
    if (n < 1 || !points || !kinds || !curves || !coordinates) return 0;
    for (int i = 0; i < n; ++i) curves[i] = 0;
    for (int i = 0; i < n; ++i) {
        const QVPosition& p = points[i];
        const QVPosition& q = points[(i + 1) % n];
        int curve = 0, ifail = 1;
        // Kind 0 is a line and kind 1 an arc. For another kind, or an arc without radii or
        // centres, neither branch runs, ifail stays 1 and the failure path below is taken.
        if (kinds[i] == 0) {
            const QVVector d = q - p;
            CRLICU(p.get_coords(), d.get_coords(), &curve, &ifail);
        } else if (kinds[i] == 1 && radii && centres) {
            const QVPosition& c = centres[i];
            const QVUnitVector u1 = normalise(p - c);
            // The direction to the middle of the chord gives the turning sense. With c = (0,0,0),
            // p = (1,0,0) and q = (0,1,0) the middle is (0.5,0.5,0), u1 * u2 points along +z, and
            // the circle runs from p to q by the quarter turn, not by three quarters. An arc
            // therefore takes the shorter way round.
            const QVUnitVector u2 = normalise(interpolate(0.5, p, q) - c);
            const QVVector cross = u1 * u2;
            // A half circle (the midpoint at the centre) turns about the profile normal.
            const QVUnitVector axis = cross == QVNullVector ? normalise(normal) : normalise(cross);
            // The radius is not compared with the distance from c to p here. In
            // MakeSheetFromProfile a mismatch is caught later, when MakeSheetFromCurves finds that
            // the corner is off the circle.
            double radius = radii[i];
            CRCICU(c.get_coords(), axis.get_coords(), &radius, &curve, &ifail);
        }
        if (ifail != 0 || curve == 0) {
            for (int k = 0; k < i; ++k) DeleteEntity(curves[k]);
            return 0;
        }
        curves[i] = curve;
        for (int k = 0; k < 3; ++k) coordinates[3 * i + k] = p[k];
    }
    return 1;
}

QVBody QVModelOps::MakeSheetFromProfile(int n, const QVPosition* points, const QVUnitVector& normal, const int* kinds,
                                        const double* radii, const QVPosition* centres) {
    // Two points are enough, for example a half circle closed by its chord. One point would give a
    // segment that starts and ends in the same place.
    if (n < 2 || !points || normal.len() < QV_RESABS || !kinds) return QVBody();
    for (int i = 0; i < n; ++i)
        if (kinds[i] == 1 && (!radii || !centres)) return QVBody();
    std::vector<int> curves(static_cast<size_t>(n), 0);
    std::vector<double> coordinates(static_cast<size_t>(3 * n), 0.0);
    if (!CreateProfileCurves(n, points, normal, kinds, radii, centres, curves.data(), coordinates.data()))
        return QVBody();
    // The points double as the corners, so the lines and full circles made above are trimmed to
    // their segments there.
    const QVBody sheet = MakeSheetFromCurves(n, curves.data(), coordinates.data(), normal, nullptr, 0.0);
    // The sheet's edges hold copies of the profile's curves.
    for (int& c : curves) DeleteEntity(c);
    return sheet;
}

QVBody QVModelOps::CreateBlockBodyFromBox(QVUnitVector, QVBox box) {
    const QVPosition lo = box.low(), hi = box.high();
    const double dx = std::fabs(hi.x() - lo.x()), dy = std::fabs(hi.y() - lo.y()), dz = std::fabs(hi.z() - lo.z());
    // The solid is placed by the centre of its base, not by a corner. For a box from (0,0,0) to
    // (4,2,6) the base is (2,1,0), the sizes are 4, 2 and 6, and the axis points along +z.
    const QVPosition base = lo + 0.5 * (QVPosition(hi.x(), hi.y(), lo.z()) - lo);
    const QVUnitVector axis = normalise(QVVector(0.0, 0.0, dz));
    int body = 0, ifail = 1;
    CRBXSO(base.get_coords(), axis.get_coords(), &dx, &dy, &dz, &body, &ifail);
    return ifail == 0 ? QVBody(body) : QVBody();
}

// Describes the fixed graph of a sheet with one edge. Entity 0 leads to 1 and 2, these to 3 and 4,
// and both of those share entity 5 with opposite senses. An array may be null and is then skipped,
// so a first call can fetch just the counts.
int QVModelOps::GetSingleEdgeSheetTopology(int& nEntities, int& nRelations, int* classes, int* parents,
                                           int* children, int* senses) {
    static const int kClasses[6] = {5005, 5004, 5004, 5003, 5003, 5002};
    static const int kRelations[6][3] = {{0, 1, 0}, {0, 2, 0}, {1, 3, 0}, {2, 4, 0}, {3, 5, 1}, {4, 5, -1}};
    nEntities = 6;
    nRelations = 6;
    for (int i = 0; i < 6; ++i) {
        if (classes) classes[i] = kClasses[i];
        if (parents) parents[i] = kRelations[i][0];
        if (children) children[i] = kRelations[i][1];
        if (senses) senses[i] = kRelations[i][2];
    }
    return 1;
}

// Works like GetSingleEdgeSheetTopology for a loop of nEdges edges. The counts are set before the
// arrays are tested, so a call with null arrays yields the sizes to allocate: 4 edges need 13
// entities and 20 relations. Here one null array is enough for none to be filled.
int QVModelOps::GetProfileSheetTopology(int nEdges, int& nEntities, int& nRelations, int* classes, int* parents,
                                        int* children, int* senses) {
    const int n = nEdges;
    nEntities = 2 * n + 5;
    nRelations = 4 * n + 4;
    if (!classes || !parents || !children || !senses || n < 1) return 1;
    classes[0] = 5005;
    classes[1] = classes[2] = 5004;
    classes[3] = classes[4] = 5003;
    // Entities 5 to n+4 are the edges and n+5 to 2n+4 their end points. The relations below use
    // the same offsets.
    for (int k = 0; k < n; ++k) {
        classes[5 + k] = 5002;
        classes[n + 5 + k] = 5001;
    }
    int r = 0;
    auto relate = [&](int p, int c, int s) {
        parents[r] = p;
        children[r] = c;
        senses[r] = s;
        ++r;
    };
    relate(0, 1, 0);
    relate(0, 2, 0);
    relate(1, 3, 0);
    relate(2, 4, 0);
    for (int k = 0; k < n; ++k) relate(3, 5 + k, 1);
    // The second side lists the same edges backwards and with sense -1, since a loop seen from
    // behind runs the other way. For n = 3 the order is 7, 6, 5.
    for (int k = n - 1; k >= 0; --k) relate(4, 5 + k, -1);
    for (int k = 0; k < n; ++k) {
        relate(5 + k, n + 5 + k, 0);
        // Each edge ends where the next one starts, and the last wraps round. For n = 3, edge
        // entity 7 gets 10 and then 8.
        relate(5 + k, k == n - 1 ? n + 5 : n + 6 + k, 0);
    }
    return 1;
}

// Builds bare topology first, then gives it points, curves and one surface, and checks the result.
// It returns the body tag, or 0 after deleting the body. The arrays parents, children and senses
// are parallel, with nRelations entries each.
int QVModelOps::MakeSheetFromTopology(int, int nEntities, const int* classes, const double* points, const int* curves,
                                      const int* surfaces, int nRelations, const int* parents, const int* children,
                                      const int* senses) {
    if (!points || !curves || !surfaces || !parents || !children || !senses || !classes) return 0;
    std::vector<PK_TOPOL_sense_t> tokens(static_cast<size_t>(nRelations > 0 ? nRelations : 0));
    for (int r = 0; r < nRelations; ++r)
        tokens[static_cast<size_t>(r)] = senses[r] < 0 ? 18541 : (senses[r] > 0 ? 18542 : 18540);
    PK_BODY_t body = 0;
    PK_TOPOL_t* topols = nullptr;
    if (PK_BODY_create_sheet_topology(nEntities, classes, nRelations, parents, children, tokens.data(), &body,
                                      &topols) != PK_ERROR_no_errors ||
        body == 0)
        return 0;
    PK_MEMORY_free(topols);
    // DeleteEntity needs an int it can set to 0, so the body is tracked in this variable, which
    // the lambda captures by reference.
    int sheet = body;
    auto fail = [&]() {
        DeleteEntity(sheet);
        return 0;
    };
    // Inverts the 4n + 4 of GetProfileSheetTopology: 20 relations give 4 points. The 6 relations
    // of the single-edge sheet give 2 / 4 = 0, so no points are read for it.
    const int nPoints = (nRelations - 4) / 4;
    std::vector<PK_POINT_t> made;
    for (int i = 0; i < nPoints; ++i) {
        PK_POINT_sf_t sf;
        for (int k = 0; k < 3; ++k) sf.position.coord[k] = points[3 * i + k];
        PK_POINT_t point = 0;
        if (PK_POINT_create(&sf, &point) != PK_ERROR_no_errors) return fail();
        made.push_back(point);
    }
    const std::vector<int> faces = BodyFaces(sheet);
    // The topology comes with two faces back to back. One is removed next, leaving an open sheet,
    // so fewer than two means there is nothing to remove.
    if (faces.size() < 2) return fail();
    PK_SESSION_set_check_self_int(PK_LOGICAL_true);
    if (PK_FACE_delete_from_sheet_body(faces[1]) != PK_ERROR_no_errors) return fail();
    const std::vector<int> edges = BodyEdges(sheet);
    // Point i goes to the first vertex of edge i. An edge without vertices is an error here, but
    // with no points made, as for the single-edge sheet, the loop does not run.
    for (size_t i = 0; i < edges.size() && i < made.size(); ++i) {
        PK_VERTEX_t v[2] = {0, 0};
        if (PK_EDGE_ask_vertices(edges[i], v) != PK_ERROR_no_errors || v[0] == 0) return fail();
        if (PK_VERTEX_attach_points(1, &v[0], &made[i]) != PK_ERROR_no_errors) return fail();
    }
    const int nCurves = static_cast<int>(edges.size());
    // Each curve must meet the next, the last being paired with the first. Only the number of hits
    // counts, so the arrays are freed before the result is tested and no exit can leak them. The
    // array curves needs one entry per edge.
    for (int i = 0; i < nCurves; ++i) {
        const int a = curves[i], b = curves[(i + 1) % nCurves];
        PK_INTERVAL_t ia, ib;
        if (PK_CURVE_ask_interval(a, &ia) != PK_ERROR_no_errors || PK_CURVE_ask_interval(b, &ib) != PK_ERROR_no_errors)
            return fail();
        int nHits = 0;
        PK_VECTOR_t* hits = nullptr;
        double *t1 = nullptr, *t2 = nullptr;
        PK_intersect_vector_t* types = nullptr;
        PK_CURVE_intersect_curve_o_t options;
        PK_CURVE_intersect_curve_o_m(options);
        const PK_ERROR_code_t err = PK_CURVE_intersect_curve(a, ia, b, ib, &options, &nHits, &hits, &t1, &t2, &types);
        PK_MEMORY_free(hits);
        PK_MEMORY_free(t1);
        PK_MEMORY_free(t2);
        PK_MEMORY_free(types);
        if (err != PK_ERROR_no_errors || nHits == 0) return fail();
    }
    std::vector<PK_EDGE_t> edgeTags(edges.begin(), edges.end());
    std::vector<PK_CURVE_t> curveTags(curves, curves + nCurves);
    if (PK_EDGE_attach_curves(nCurves, edgeTags.data(), curveTags.data()) != PK_ERROR_no_errors) return fail();
    const std::vector<int> left = BodyFaces(sheet);
    // Only surfaces[0] is read, as one face is left. It is attached with the sense reversed.
    if (left.empty() || !AttachSurface(left[0], surfaces[0], false)) return fail();
    PK_BODY_check_o_t check;
    PK_BODY_check_o_m(check);
    // The limit only caps how many faults are reported; a single one already refuses the sheet.
    check.max_faults = 25;
    int nFaults = 0;
    PK_check_fault_t* faults = nullptr;
    const PK_ERROR_code_t err = PK_BODY_check(sheet, &check, &nFaults, &faults);
    PK_MEMORY_free(faults);
    if (err != PK_ERROR_no_errors || nFaults != 0) return fail();
    return sheet;
}
