// Solids swept and revolved from a loop of edges. The sweep draws the loop edge by edge onto a
// minimal body through the old-style interface, closes it into a planar sheet, sweeps the sheet and
// tapers its sides; the revolution turns a sheet of the loop's face about an axis.
#include <cmath>
#include <vector>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "geometry/QVTolerance.h"
#include "pk/api/pk.h"
#include "pk/api/pk_delete.h"
#include "pk/api/pk_oldstyle.h"
#include "pk/api/pk_sweep.h"

namespace {

void DeleteQuietly(int entity) {
    if (MDLIsEntity(entity)) PK_ENTITY_delete(1, &entity);
}

// The tags of an old-style tag list of n entries.
std::vector<int> ListEntries(int list, int n) {
    std::vector<int> tags(static_cast<size_t>(n > 0 ? n : 0), 0);
    if (n <= 0) return tags;
    const int first = 1;
    int ifail = 0;
    GTTGLI(&list, &first, &n, tags.data(), &ifail);
    if (ifail != 0) tags.clear();
    return tags;
}

// Scribes the edge's curve (a copy) between its ends onto the minimal body, the other way round when
// the chain does not reach its start. The closed face's list is written; the failure code returned.
int ScribeEdge(int body, const QVEdge& edge, int& faces) {
    PK_CURVE_t curve = 0;
    PK_LOGICAL_t along = PK_LOGICAL_true;
    if (PK_EDGE_ask_oriented_curve(edge.GetTag(), &curve, &along) != PK_ERROR_no_errors || curve == 0)
        return PK_ERROR_bad_value;
    // The scribe runs along its curve, which on a circle decides which of the two arcs between the
    // ends it draws: an edge that runs against its curve is drawn on a reversed copy.
    int copy = 0, ifail = 0;
    if (along) {
        COPYEN(&curve, &copy, &ifail);
    } else if (PK_CURVE_make_curve_reversed(curve, &copy) != PK_ERROR_no_errors || copy == 0) {
        ifail = PK_ERROR_unsupported_operation;
    }
    if (ifail != 0) return ifail;
    const MILResult<QVPosition> start = edge.MILEdge::GetStartPos(), end = edge.MILEdge::GetEndPos();
    if (!start.IsOk() || !end.IsOk()) {
        DeleteQuietly(copy);
        return PK_ERROR_bad_value;
    }
    const double a[3] = {start.Value().x(), start.Value().y(), start.Value().z()};
    const double b[3] = {end.Value().x(), end.Value().y(), end.Value().z()};
    SCRIBE(&body, &copy, a, b, &faces, &ifail);
    if (ifail == KI_scribe_not_connected) {
        // Drawn from its end, the edge needs its curve the other way round too, or a circle's
        // other arc between the two ends is drawn.
        int reversed = 0;
        if (PK_CURVE_make_curve_reversed(copy, &reversed) != PK_ERROR_no_errors || reversed == 0) {
            DeleteQuietly(copy);
            return PK_ERROR_unsupported_operation;
        }
        DeleteQuietly(copy);
        copy = reversed;
        SCRIBE(&body, &copy, b, a, &faces, &ifail);
    }
    // A scribe that failed did not take the copy over.
    if (ifail != 0) DeleteQuietly(copy);
    return ifail;
}

}  // namespace

void QVFace::SweepWithTaper(const QVLoop& loop, QVBody& body, const QVVector& sweep, double angle, QVFace* pair) {
    body = QVBody();
    if (!MDLIsEntity(loop.GetTag()) || !std::isfinite(angle)) return;
    int minimal = 0, ifail = 0;
    CRMINO(&minimal, &ifail);
    if (ifail != 0) return;

    // Every co-edge once: the walk ends where it began, and after as many steps as the loop has
    // edges whatever the links say.
    const QVCoEdge first = loop.GetFirstCoEdge();
    const int steps = loop.GetNumEdges();
    int faces = 0;
    ifail = first.IsNull() || steps <= 0 ? PK_ERROR_bad_value : 0;
    QVCoEdge coedge = first;
    for (int i = 0; ifail == 0 && i < steps; ++i) {
        ifail = ScribeEdge(minimal, coedge.GetEdge(), faces);
        coedge = coedge.GetNext();
        if (coedge.IsNull() || coedge == first) break;
    }
    const std::vector<int> closed = ifail == 0 ? ListEntries(faces, 1) : std::vector<int>();
    const int base = closed.empty() ? 0 : closed[0];
    if (ifail == 0 && base != 0) CRFASU(&base, &ifail);
    if (ifail != 0 || base == 0) {
        DeleteQuietly(minimal);
        return;
    }

    PK_SURF_t surface = 0;
    PK_FACE_ask_surf(base, &surface);
    PK_BODY_t sheet = 0;
    if (PK_FACE_ask_body(base, &sheet) != PK_ERROR_no_errors) {
        DeleteQuietly(minimal);
        return;
    }
    const int type = KI_list_tag_c;
    int list = 0;
    CRLIST(&type, &list, &ifail);
    const int one = 1;
    if (ifail == 0) PTTGLI(&list, &one, &one, &sheet, &ifail);
    const double vector[3] = {sweep.x(), sweep.y(), sweep.z()};
    int nLaterals = 0, laterals = 0;
    if (ifail == 0) SWEENT(&list, vector, &nLaterals, &laterals, &ifail);
    if (ifail != 0) {
        DeleteQuietly(sheet);
        return;
    }

    const std::vector<int> sides = ListEntries(laterals, nLaterals);
    if (pair) {
        pair[0] = QVFace(base);
        pair[1] = QVFace();
        QVTagList all;
        QVBody(sheet).GetAllFaces(all);
        for (int i = 0; i < all.num_entry(); ++i) {
            bool side = all[i] == base;
            for (int s : sides) side = side || s == all[i];
            if (!side) {
                pair[1] = QVFace(all[i]);
                break;
            }
        }
    }
    if (std::fabs(std::fabs(angle) - QV_PI_by_2) < QV_RESABS) {
        body = QVBody(sheet);
        return;
    }
    // The neutral plane runs through the start of the base face's first co-edge.
    const QVPosition point =
        QVFace(base).GetFirstLoop().GetFirstCoEdge().GetStartPos().GetValue();
    const double p[3] = {point.x(), point.y(), point.z()};
    const double taper = -angle;
    int state = 0, tapered = 0, nTapered = 0;
    TAPFAS(&laterals, p, vector, &taper, &state, &tapered, &nTapered, &ifail);
    if (ifail != 0 || state == PK_local_check_failed_c) {
        DeleteQuietly(sheet);
        return;
    }
    body = QVBody(sheet);
}

void QVLoop::RevolvePlanarLoop(QVBody& body, const QVPosition& axisPoint, const QVUnitVector& axisDirection,
                               double angle, const int* check) const {
    body = QVBody(MDLLoop::RevolvePlanarLoop(axisPoint, axisDirection, angle).GetValue().GetTag());
    if (check && *check != 0 && !body.IsNull() && !body.IsClean()) body.DeleteBody();
}
