// The questions the recognizers ask of a whole body: topology, box, measures, the nearest face, the
// extreme point, containment of a point and the kernel body type.
#include <cfloat>
#include <cmath>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILBody.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVBody.h"
#include "geometry/QVTolerance.h"
#include "pk/api/pk.h"

namespace {

// The distance of a coordinate from an interval, 0 inside it (within QV_RESNOR).
double DistanceOutsideInterval(double c, const QVInterval& range) {
    // The result carries a sign: for the interval 2 to 5, the coordinate 0 gives 2 and 7 gives -2.
    // DistancePositionToBox squares it, so the sign drops out there; any other use has to allow
    // for it.
    const double low = range.start_pt(), high = range.end_pt();
    if (c > low - QV_RESNOR && c < high + QV_RESNOR) return 0.0;
    return c < low ? low - c : high - c;
}

// A zero vector comes back unchanged, which avoids a division by zero; callers cannot assume the
// result has length 1.
QVVector Unit(const QVVector& v) {
    const double length = v.len();
    return length > 0.0 ? v / length : v;
}

int IsNullVector(const QVVector& v) { return v.len() == 0.0 ? 1 : 0; }

// Second and third directions for an extreme-point query along `direction`: from a point on a face
// that lies off the line through the origin along the direction.
void DeriveExtremeDirections(const MILBody& body, const QVVector& direction, QVVector& second, QVVector& third) {
    const QVVector u = Unit(direction);
    QVPosition point;
    QVTagList faces;
    body.GetAllFaces(faces);
    for (int i = 0; i < faces.num_entry(); ++i) {
        const MILFace face(faces[i]);
        const MILResult<QVBox> box = face.GetBox();
        if (!box.IsOk()) continue;
        const MILResult<QVPosition> on = face.GetClosestPointOn(box.Value().mid());
        if (!on.IsOk()) continue;
        point = on.Value();
        const QVVector offset = point - QVPosition();
        // Subtracting the projection on u leaves the part of the offset perpendicular to the
        // direction. For u = (0,0,1) and the point (3,0,4) that is (3,0,0), so the search stops
        // here; a point on the axis would leave nothing to build a second direction from.
        if ((offset - u * (offset % u)).len() > QV_RESABS) break;
    }
    // Two cross products square up the frame. With direction (0,0,1) and point (3,0,4), second
    // starts as (0.6,0,0.8), third becomes (0,1,0), and second is then recomputed as (1,0,0),
    // perpendicular to both.
    second = Unit(point - QVPosition());
    third = Unit(direction * second);
    second = Unit(third * direction);
}

}  // namespace

// No point inside the box can be nearer than this, which is what lets GetNearestFace skip faces.
// For a box from 0 to 1 on each axis and the position (4,5,0.5), the parts are -3, -4 and 0,
// giving 5.
double DistancePositionToBox(const QVPosition& position, const QVBox& box) {
    const double dx = DistanceOutsideInterval(position.x(), box.x_range());
    const double dy = DistanceOutsideInterval(position.y(), box.y_range());
    const double dz = DistanceOutsideInterval(position.z(), box.z_range());
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Asks GetMassProperties for the volume alone, with null for the other outputs. The status is
// passed on, and the value stays 0 unless the call is ok and also answers non-zero.
MILResult<double> MILBody::GetVolume() const {
    double amount = 0.0;
    const MILResult<int> props =
        GetMassProperties(nullptr, &amount, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    MILResult<double> result(0.0, props.GetStatus());
    if (props.IsOk() && props.GetValue()) result.SetValue(amount);
    return result;
}

// Searches the faces one by one, keeping the best point so far. If the face list cannot be read,
// its status is returned with the origin and the face argument is untouched; an empty list also
// leaves that argument as it was.
MILResult<QVPosition> MILBody::GetNearestFace(const QVPosition& position, MILFace& face) const {
    MILResult<QVPosition> result(QVPosition(0.0, 0.0, 0.0));
    QVTagList faces;
    const MILResult<int> all = GetAllFaces(faces);
    if (!all.IsOk()) {
        result.SetStatus(all.GetStatus());
        return result;
    }
    double best = DBL_MAX;
    QVPosition bestPoint(0.0, 0.0, 0.0);
    for (int i = 0; i < faces.num_entry(); ++i) {
        const MILFace candidate(faces[i]);
        // The box distance is a cheap lower bound: with a best of 2, a face whose box is 3 away
        // cannot win, so the costlier closest-point query is skipped. The first face is tested
        // against DBL_MAX.
        if (DistancePositionToBox(position, candidate.GetBox().GetValue()) >= best) continue;
        const QVPosition point = candidate.GetClosestPointOn(position).GetValue();
        const double distance = (point - position).len();
        // Requiring a gain of more than QV_RESABS keeps the earlier face when two are equally
        // near, as at a shared edge, so the result depends on the order of the face list.
        if (distance < best - QV_RESABS) {
            best = distance;
            bestPoint = point;
            face = candidate;
        }
    }
    result.SetValue(bestPoint);
    return result;
}

// The second and third directions are both input and output: a zero vector asks for that direction
// to be filled in. When both are given they go to FindExtreme as they are, with no check that they
// are perpendicular. A zero main direction gives 0 at once.
MILResult<int> MILBody::FindExtremePoint(QVPosition& point, const QVVector& direction, QVVector& second,
                                         QVVector& third) const {
    if (IsNullVector(direction)) return MILResult<int>(0);
    const int noSecond = IsNullVector(second), noThird = IsNullVector(third);
    // The two cross products agree in handedness: with direction z, a given second x yields third
    // y, and a given third y yields second x. Swapping the operands of one would flip its result.
    if (noSecond && noThird)
        DeriveExtremeDirections(*this, direction, second, third);
    else if (noThird)
        third = direction * second;
    else if (noSecond)
        second = third * direction;
    return FindExtreme(&point, direction, second, third);
}

QVFace QVBody::GetFirstFace() const { return QVFace(MILBody::GetFirstFace().GetValue().GetTag()); }

int QVBody::GetAllFaces(QVTagList& faces) const { return MILBody::GetAllFaces(faces).GetValue(); }

QVEdge QVBody::GetFirstEdge() const { return QVEdge(MILBody::GetFirstEdge().GetValue().GetTag()); }

int QVBody::GetAllEdges(QVTagList& edges) const { return MILBody::GetAllEdges(edges).GetValue(); }

int QVBody::GetAllVertices(QVTagList& vertices) const { return MILBody::GetAllVertices(vertices).GetValue(); }

QVBox QVBody::GetBox() const { return MILBody::GetBox().GetValue(); }

// The volume is written in either case, but only a positive one counts as success, so a failed
// query and a body of zero volume both give 0.
int QVBody::GetVolume(double& volume) const {
    volume = MILBody::GetVolume().GetValue();
    return volume > 0.0 ? 1 : 0;
}

double QVBody::GetSurfaceArea() const {
    if (!MDLIsEntity(GetTag())) return 0.0;
    QVTagList faces;
    GetAllFaces(faces);
    double area = 0.0;
    for (int i = 0; i < faces.num_entry(); ++i) area += QVFace(faces[i]).GetArea(0.0);
    return area;
}

// The values are the centre and nine numbers, the first of them the volume. Every difference is
// held to the same absolute QV_RESABS, whatever the size of the bodies, and a failed query on
// either body answers 0. The tenth slot is set but not compared.
int QVBody::HasSameMassProperties(const QVBody& other) const {
    QVPosition c[2];
    double v[2][10];
    const QVBody* bodies[2] = {this, &other};
    for (int k = 0; k < 2; ++k) {
        double* w = v[k];
        if (!bodies[k]->GetMassProperties(&c[k], &w[0], &w[1], &w[2], &w[3], &w[4], &w[5], &w[6], &w[7], &w[8]))
            return 0;
        w[9] = 0.0;
    }
    if ((c[0] - c[1]).len() > QV_RESABS) return 0;
    for (int i = 0; i < 9; ++i)
        if (std::fabs(v[0][i] - v[1][i]) > QV_RESABS) return 0;
    return 1;
}

QVPosition QVBody::GetNearestFace(QVPosition& nearest, const QVPosition& position, QVFace& face) const {
    // Starting from the caller's tag means that when the search picks no face, the caller gets the
    // same face back and not a null one.
    MILFace found(face.GetTag());
    nearest = MILBody::GetNearestFace(position, found).GetValue();
    face = QVFace(found.GetTag());
    return nearest;
}

int QVBody::FindExtremePoint(QVPosition& point, const QVVector& direction, const QVVector& second,
                             const QVVector& third) const {
    // The base method writes into directions that are zero, so it is given copies. The directions
    // it derives are dropped when this returns.
    QVVector d2 = second, d3 = third;
    return MILBody::FindExtremePoint(point, direction, d2, d3).GetValue();
}

// On a 0 return neither output has been touched, so code must not be read then. On success the
// topology list is added to, not cleared, which lets a caller collect entities over several
// points.
int QVBody::ClassifyPoint(const QVPosition& point, int& code, QVTagList& topology) const {
    if (!MDLIsEntity(GetTag())) return 0;
    PK_ENCLOSE_t enclosure = 0;
    PK_TOPOL_t topol = 0;
    if (PK_BODY_contains_vector(GetTag(), MDLToVector(point), &enclosure, &topol) != PK_ERROR_no_errors) return 0;
    switch (enclosure) {
        case PK_ENCLOSE_inside_c: code = 0; break;
        case PK_ENCLOSE_outside_c: code = 1; break;
        case PK_ENCLOSE_on_c: code = 2; break;
        default: code = 3; break;
    }
    if (topol != 0) topology.PushUnique(topol);
    return 1;
}

// The code 4 stands both for a failed query and for every body type not listed here, solids
// included, so it cannot be used alone as an error test.
int QVBody::GetTypeCode() const {
    PK_BODY_type_t type = 0;
    if (PK_BODY_ask_type(GetTag(), &type) != PK_ERROR_no_errors) return 4;
    switch (type) {
        case PK_BODY_type_general_c: return 0;
        case PK_BODY_type_sheet_c: return 1;
        case PK_BODY_type_acorn_c: return 2;
        case PK_BODY_type_minimum_c: return 3;
        default: return 4;
    }
}

// The search is limited to the face class: an identifier carried only by an edge or another kind
// of entity gives 0, as a null body does.
int QVBody::FindEntityByIdent(int identifier) const {
    PK_ENTITY_t entity = 0;
    if (!MDLIsEntity(GetTag()) ||
        PK_PART_find_entity_by_ident(GetTag(), PK_CLASS_face, identifier, &entity) != PK_ERROR_no_errors)
        return 0;
    return entity;
}

// The argument is ignored; GetSurfaceArea passes 0.0 merely to fill it.
double QVFace::GetArea(double) const { return MILFace::GetArea().GetValue(); }
