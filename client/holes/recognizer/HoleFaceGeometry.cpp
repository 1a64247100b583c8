// The geometry questions the hole recognizer asks of single faces and boundaries: the class of a
// face, the axis, radius and half angle of a hole face, the side of the axis a normal faces, sample
// points, split faces of one surface and the wrap angle of a boundary about the axis.
#include <cmath>
#include <unordered_map>
#include <vector>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVSurface.h"
#include "ffeature/topology/RecognitionAttributes.h"
#include "geometry/QVTolerance.h"
#include "holes/recognizer/QVHoleRecognizer.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/FaceRadii.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFaceUtil.h"
#include "profiles/QVRegion.h"

// The class is worked out once per face: a stored attribute answers first, and otherwise the
// result is attached before returning, HFC_NONE included, so a rejected face is not examined
// again.
int QVHoleRecognizer::ClassifyHoleFace(const QVFace& face, int& faceClass) {
    if (QVHoleFaceAttribute* attribute = FindHoleFaceAttribute(face.GetTag())) {
        faceClass = attribute->m_surfaceCode;
        return 1;
    }
    int type = 7;
    int approximated = 0;
    if (!face.GetSurfaceType(type, approximated).IsOk()) type = 7;
    // A surface of no analytic type may still have a simple shape, so the simplified type is
    // tried. The range test relies on the enum order from cone to revolution. Setting approximated
    // leads to a class whose parameters GetHoleFaceGeometry reads from the face and not from the
    // surface.
    if (type == MIL_SURFACE_OTHER) {
        const int refined = QVFaceUtil().GetFaceSimplifiedTypeCached(face.GetTag());
        if (refined >= MIL_SURFACE_CONE && refined <= MIL_SURFACE_REVOLUTION && refined != MIL_SURFACE_OTHER) {
            type = refined;
            approximated = 1;
        }
    }
    switch (type) {
        case MIL_SURFACE_CONE: faceClass = approximated ? HFC_CYLINDRICAL_APPROX : HFC_CYLINDRICAL; break;
        case MIL_SURFACE_SPHERE: faceClass = approximated ? HFC_SPHERICAL_APPROX : HFC_SPHERICAL; break;
        case MIL_SURFACE_TORUS: faceClass = approximated ? HFC_TOROIDAL_APPROX : HFC_TOROIDAL; break;
        // An exact surface of revolution gets no hole class, whereas an approximated one does.
        case MIL_SURFACE_REVOLUTION: faceClass = approximated ? HFC_REVOLVED_APPROX : HFC_NONE; break;
        default: faceClass = HFC_NONE; break;
    }
    AttachHoleFaceAttribute(face.GetTag(), faceClass);
    return 1;
}

// Returns 1 once the class and surface are accepted, even if the parameter query then fails; that
// shows as the zero and null values set at the top. For a torus, halfAngle carries the second
// torus parameter, which CreateHoleFeature stores as the minor radius. A sphere has no axis of its
// own, so axis stays null and the caller must bring one.
int QVHoleRecognizer::GetHoleFaceGeometry(const QVFace& face, int faceClass, double& radius, double& halfAngle,
                                          QVUnitVector& axis, QVPosition& axisPoint) {
    radius = 0.0;
    halfAngle = 0.0;
    axis = QVNullUnitVector;
    axisPoint = QVPosition();
    if (faceClass == HFC_NONE || faceClass > HFC_REVOLVED_APPROX || faceClass < 0) return 0;
    const MILSurface surface = face.GetSurface();
    if (surface.IsNull()) return 0;
    QVPosition point;
    QVUnitVector direction;
    double first = 0.0, second = 0.0;
    switch (faceClass) {
        case HFC_CYLINDRICAL:
            if (surface.GetConeParams(point, first, second, direction).IsOk()) {
                radius = first, halfAngle = second, axis = direction, axisPoint = point;
            }
            break;
        case HFC_CYLINDRICAL_APPROX:
            if (face.GetConeParams(point, first, second, direction).IsOk()) {
                radius = first, halfAngle = second, axis = direction, axisPoint = point;
            }
            break;
        case HFC_TOROIDAL:
            if (surface.GetTorusParams(point, first, second, direction).IsOk()) {
                radius = first, halfAngle = second, axis = direction, axisPoint = point;
            }
            break;
        case HFC_TOROIDAL_APPROX:
            if (face.GetTorusParams(point, first, second, direction).IsOk()) {
                radius = first, halfAngle = second, axis = direction, axisPoint = point;
            }
            break;
        case HFC_SPHERICAL:
            if (surface.GetSphereParams(point, first).IsOk()) radius = first, axisPoint = point;
            break;
        case HFC_SPHERICAL_APPROX:
            if (face.GetSphereParams(point, first) == 1) radius = first, axisPoint = point;
            break;
        case HFC_REVOLVED_APPROX:
            if (GetRevolutionParams(face, direction, point).IsOk()) axis = direction, axisPoint = point;
            break;
        default:
            break;
    }
    return 1;
}

// Returns 1 if the normal leans towards the axis, -1 if away and 0 if neither within tolerance.
// With the axis along z through the origin, point (5, 0, 3) and normal (-1, 0, 0), the foot is (0,
// 0, 3), towards is (-1, 0, 0) and d is 1, so the result is 1.
int QVHoleRecognizer::GetRadialSide(const QVPosition& point, const QVVector& normal, const QVPosition& axisPoint,
                                    const QVUnitVector& axis, int fine) const {
    const QVPosition foot = point.project(axisPoint, axis);
    const QVUnitVector towards = normalise(foot - point);
    const double d = normal % towards;
    const double tolerance = fine ? 1e-8 : QV_RESABS;
    if (d < -tolerance) return -1;
    if (d > tolerance) return 1;
    return 0;
}

QVUnitVector QVHoleRecognizer::GetFaceNormal(const QVFace& face, const QVPosition& point) const {
    const QVUnitVector normal = face.GetNormalAtPos(point);
    return sense == 0 ? -normal : normal;
}

void QVHoleRecognizer::GetFaceSamplePoint(const QVFace& face, QVPosition& point, QVUnitVector& normal) const {
    double uv[4] = {0.0, 0.0, 0.0, 0.0};
    face.GetUVBounds(uv);
    const QVSurface surface(face.GetSurface().GetTag());
    QVUnitVector surfaceNormal;
    surface.Evaluate(0.5 * (uv[0] + uv[1]), 0.5 * (uv[2] + uv[3]), point, surfaceNormal);
    // The middle of the parameter box can fall in a cut-out or outside the trimmed boundary, so it
    // is used first only if it lies on the face. GetFaceNormal replaces the evaluated normal
    // because it applies sense.
    if (IsPointOnFace(face, point, 0)) {
        normal = GetFaceNormal(face, point);
        return;
    }
    // The middle of an edge instead: the first edge where the face has a normal (none at a point
    // the surface cannot parameterise, such as the seam's end on a closed B-surface). With none,
    // the normal at the face's point nearest the surface's middle.
    const QVPosition middle = point;
    QVTagList edges;
    face.GetEdges(edges);
    normal = QVNullUnitVector;
    for (int i = 0; i < edges.GetCount() && normal == QVNullUnitVector; ++i) {
        point = QVEdge(edges[i]).GetMidPos();
        normal = GetFaceNormal(face, point);
    }
    if (normal == QVNullUnitVector) {
        point = middle;
        normal = GetFaceNormal(face, point);
    }
}

int QVHoleRecognizer::IsPointOnAxis(const QVPosition& point, const QVPosition& axisPoint,
                                    const QVUnitVector& axis) const {
    return point.project(axisPoint, axis) == point ? 1 : 0;
}

// Floods outward from face across neighbours on the same surface. Both lists are shared by the
// whole recursion, and a tag in either is not entered again, which is what ends it. The start face
// is not added up front, so a caller that leaves it out may find it added when a neighbour looks
// back.
int QVHoleRecognizer::CollectSplitFaces(const QVFace& face, AQVList<int>& faces, AQVList<int>& excluded) {
    if (GetFaceNumOuterLoops(face) != 1) return 0;
    AQVList<int> neighbours;
    {
        // The inner scope destroys the region before the recursion below, so regions do not pile
        // up with its depth.
        AQVList<int> single;
        single.Add(face.GetTag());
        QVRegion region(single, 1);
        region.GetNeighbourFaces(neighbours);
    }
    for (int i = 0; i < neighbours.GetCount(); ++i) {
        const int n = neighbours[i];
        if (excluded.Find(n)) continue;
        const QVFace neighbour(n);
        if (GetFaceSurfaceKind(neighbour) == 0) {
            excluded.Add(n);
            continue;
        }
        if (faces.Find(n) || GetFaceNumOuterLoops(neighbour) != 1) continue;
        if (AreSplitFacesOfOneSurface(face, neighbour)) {
            faces.Add(n);
            CollectSplitFaces(neighbour, faces, excluded);
        } else {
            excluded.Add(n);
        }
    }
    return 1;
}

// Kind 4 surfaces may have the same shape without comparing equal, so they get a second test by
// sampled points; other kinds must match directly.
int QVHoleRecognizer::AreSplitFacesOfOneSurface(const QVFace& a, const QVFace& b) {
    if (AreFacesOnSameSurface(a, b)) return 1;
    if (GetFaceSurfaceKind(a) == 4 || GetFaceSurfaceKind(b) == 4) return AreFacesOnOneSurfaceBySampling(a, b);
    return 0;
}

// Keeps the boundaries whose wrap is strictly within the angle tolerance of a full turn. full is
// not cleared first, and the result is 1 even when nothing qualifies. Measuring can also set
// axisTouched on the candidate, even for a boundary that is not selected.
int QVHoleRecognizer::SelectFullBoundaries(AQVList<QVBoundary*>& boundaries, AQVList<QVBoundary*>& full,
                                           QVHoleCandidate& candidate) {
    const double tolerance = options.GetAngleTolerance();
    for (int i = 0; i < boundaries.GetCount(); ++i) {
        const double w = GetBoundaryWrapAngle(boundaries[i], candidate);
        if (HOLE_FULL_TURN - tolerance < w && w < HOLE_FULL_TURN + tolerance) full.Add(boundaries[i]);
    }
    return 1;
}

namespace {

// The sample points of a run of co-edges: four along a single co-edge (start, quarter, middle,
// three quarters), else the start and middle of each.
void HrCoEdgeSamplePoints(const std::vector<QVCoEdge>& coedges, std::vector<QVPosition>& points) {
    // A lone closed circle sampled just at start and middle would give two opposite directions,
    // whose turn cannot be measured. Four points give quarter turns: 4 * pi/2 = 2 pi.
    if (coedges.size() == 1) {
        double t0 = 0.0, t1 = 0.0;
        QVPosition start;
        coedges[0].GetStartEndParamsPos(&t0, &t1, &start, nullptr);
        points.push_back(start);
        for (double f : {0.25, 0.5, 0.75}) {
            QVPosition p;
            coedges[0].GetParamInfo(t0 + f * (t1 - t0), &p, nullptr);
            points.push_back(p);
        }
        return;
    }
    for (const QVCoEdge& c : coedges) {
        if (c.IsNull()) continue;
        points.push_back(GetCoEdgeStartPos(c));
        points.push_back(c.GetMidPos());
    }
}

}  // namespace

// Sums the signed turns between successive radial directions, closing from the last back to the
// first, and returns the spread between the highest and lowest running sum. Directions at 0, 90,
// 180 and 270 degrees climb to 2 pi. A half cylinder's outline goes 0, 90, 180 and back 180, 90,
// 0, so the sum climbs to pi and returns to 0, and the spread is pi. Neighbouring points must be
// less than half a turn apart.
double QVHoleRecognizer::WrapAngleOfPoints(const std::vector<QVPosition>& points, const QVUnitVector& axis,
                                           const QVPosition& axisPoint, QVHoleCandidate* candidate) const {
    std::vector<QVUnitVector> radial;
    for (const QVPosition& p : points) {
        const QVVector v = p - axisPoint;
        const QVVector r = v - (v % axis) * axis;
        const QVUnitVector along = normalise(v);
        // A point on the axis has no radial direction, so it is left out of the turn. If a
        // candidate is given, it remembers the last such point.
        if (r == QVNullVector && (along == axis || along == -axis)) {
            if (candidate) {
                candidate->axisTouched = 1;
                candidate->axisTouchPoint = p;
            }
            continue;
        }
        radial.push_back(normalise(r));
    }
    double sum = 0.0, maximum = 0.0, minimum = 0.0;
    const size_t n = radial.size();
    for (size_t i = 0; i < n; ++i) {
        const QVUnitVector& a = radial[i];
        const QVUnitVector& b = radial[(i + 1) % n];
        const QVVector cross = a * b;
        // Equal directions add no turn, as along a straight side edge, and a null cross product
        // has no direction to compare with the axis.
        if (cross == QVNullVector) continue;
        double dot = a % b;
        // Rounding can lift the dot product just above 1, where acos gives NaN.
        if (dot > 1.0) dot = 1.0;
        const double angle = std::acos(dot);
        if (normalise(cross) == axis)
            sum += angle;
        else
            sum -= angle;
        if (sum > maximum + QV_RESABS) maximum = sum;
        if (sum < minimum - QV_RESABS) minimum = sum;
    }
    double wrap = std::fabs(maximum) + std::fabs(minimum);
    if (wrap > HOLE_FULL_TURN + 1e-11) wrap = HOLE_FULL_TURN;
    return wrap;
}

double QVHoleRecognizer::GetBoundaryWrapAngle(const AQVList<QVFin*>* boundary, QVHoleCandidate& candidate) {
    if (!boundary || boundary->GetCount() == 0) return 0.0;
    const QVFin* first = (*boundary)[0];
    if (!first) return 0.0;
    std::vector<QVCoEdge> coedges;
    for (int i = 0; i < boundary->GetCount(); ++i)
        if (const QVFin* fin = (*boundary)[i]) coedges.push_back(fin->GetCoEdge());
    std::vector<QVPosition> points;
    HrCoEdgeSamplePoints(coedges, points);
    const QVFace face = first->GetCoEdge().GetFace();
    int faceClass = HFC_NONE;
    ClassifyHoleFace(face, faceClass);
    double radius = 0.0, halfAngle = 0.0;
    QVUnitVector axis;
    QVPosition axisPoint;
    GetHoleFaceGeometry(face, faceClass, radius, halfAngle, axis, axisPoint);
    // A sphere gives no axis, so the candidate's is used together with the sphere's centre as axis
    // point.
    if (faceClass == HFC_SPHERICAL || faceClass == HFC_SPHERICAL_APPROX) axis = candidate.axis;
    return WrapAngleOfPoints(points, axis, axisPoint, &candidate);
}

// Unlike in GetBoundaryWrapAngle, the axis comes from the feature's record, which must therefore
// be set beforehand; the first co-edge's face supplies just the axis point. With no candidate
// passed on, points on the axis are skipped unrecorded.
double QVHoleRecognizer::GetEdgesWrapAngle(QVHoleFeature* feature, const AQVList<int>& coedgeTags) {
    if (!feature || !feature->GetHoleParam() || coedgeTags.GetCount() == 0) return 0.0;
    std::vector<QVCoEdge> coedges;
    for (int i = 0; i < coedgeTags.GetCount(); ++i) coedges.push_back(QVCoEdge(coedgeTags[i]));
    std::vector<QVPosition> points;
    HrCoEdgeSamplePoints(coedges, points);
    double a[3] = {0.0, 0.0, 0.0};
    feature->GetHoleParam()->GetAxis(a);
    const QVUnitVector axis(a[0], a[1], a[2]);
    const QVFace face = coedges[0].GetFace();
    int faceClass = HFC_NONE;
    ClassifyHoleFace(face, faceClass);
    double radius = 0.0, halfAngle = 0.0;
    QVUnitVector faceAxis;
    QVPosition axisPoint;
    GetHoleFaceGeometry(face, faceClass, radius, halfAngle, faceAxis, axisPoint);
    return WrapAngleOfPoints(points, axis, axisPoint, nullptr);
}

namespace {

// ok stays 0 for a face that could not be measured, so a failure is remembered like a result.
struct ConeFaceEnds {
    int ok = 0;
    QVPosition c1, c2;
    double r1 = 0.0, r2 = 0.0;
};

// Number of live ConeFaceEndRadiiMemo objects. Answers are kept while it is above 0, so scopes may
// nest.
int g_coneEndScopes = 0;

std::unordered_map<int, ConeFaceEnds>& ConeEndAnswers() {
    static std::unordered_map<int, ConeFaceEnds> answers;
    return answers;
}

ConeFaceEnds MeasureConeFaceEnds(const QVFace& face) {
    ConeFaceEnds ends;
    double s1 = 0.0, s2 = 0.0;
    const MILResult<int> result = GetConicalFaceEndRadii(face, ends.c1, ends.c2, s1, s2);
    if (!result.IsOk() || result.GetValue() != 1) return ends;
    ends.ok = 1;
    // Radii under 1e-6 become exactly 0, so a cone's tip can be tested as zero: 4e-7 becomes 0,
    // while 2e-6 stays.
    ends.r1 = s1 < 1e-6 ? 0.0 : s1;
    ends.r2 = s2 < 1e-6 ? 0.0 : s2;
    return ends;
}

}  // namespace

ConeFaceEndRadiiMemo::ConeFaceEndRadiiMemo() { ++g_coneEndScopes; }

// The outermost scope empties the map. Answers are found by face tag and not refreshed, so the
// faces must keep their shape while a scope is alive.
ConeFaceEndRadiiMemo::~ConeFaceEndRadiiMemo() {
    if (--g_coneEndScopes == 0) ConeEndAnswers().clear();
}

// On failure 0 is returned with the four outputs untouched. Without a live scope, or for a null
// face, the face is measured afresh.
int GetConeFaceEndRadii(const QVFace& face, QVPosition& c1, QVPosition& c2, double& r1, double& r2) {
    ConeFaceEnds ends;
    if (g_coneEndScopes > 0 && !face.IsNull()) {
        auto& answers = ConeEndAnswers();
        const auto found = answers.find(face.GetTag());
        ends = found != answers.end() ? found->second : (answers[face.GetTag()] = MeasureConeFaceEnds(face));
    } else {
        ends = MeasureConeFaceEnds(face);
    }
    if (!ends.ok) return 0;
    c1 = ends.c1;
    c2 = ends.c2;
    r1 = ends.r1;
    r2 = ends.r2;
    return 1;
}
