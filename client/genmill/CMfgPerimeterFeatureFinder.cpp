#include "genmill/CMfgPerimeterFeatureFinder.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVSurface.h"
#include "containers/AQVLinList.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgPerimeterFeature.h"
#include "featuremodel/QVSketch.h"
#include "genmill/FaceOrientation.h"
#include "genmill/QVFaceProjector.h"
#include "genmill/QVSilhouette.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/MDLReport.h"
#include "geometry/QVBox.h"
#include "geometry/QVInterval.h"
#include "geometry/QVIntersect3D.h"
#include "geometry/QVParBox.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"
#include "geometry/QVVector.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/PlanarLoopSheet.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVRegion.h"

namespace {

constexpr int kPerimeterFailed = 0;          // "The given function failed due to unknown reason"
constexpr int kPerimeterIncorrectSetup = 2;  // "An incorrect setup direction found during execution"

int IsNullPerimeterDirection(const QVUnitVector& d) {
    return std::fabs(d.x()) < QV_RESABS && std::fabs(d.y()) < QV_RESABS && std::fabs(d.z()) < QV_RESABS;
}

double PerimeterDot(const QVVector& a, const QVVector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// 1 when the unit vectors are parallel or opposite.
int AlongPerimeterDirection(const QVUnitVector& a, const QVUnitVector& d) {
    return std::fabs(std::fabs(PerimeterDot(a, d)) - 1.0) < QV_RESABS;
}

// The co-edges of the outer loops of a face.
QVTagList OuterLoopCoEdgesOfWall(int face) {
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    return outer;
}

// The faces adjacent to the face (all loops) that the list holds, each once.
AQVList<int> WallNeighboursInList(int face, const AQVList<int>& list) {
    QVTagList all;
    GetAdjacentFacesByLoop(QVFace(face), all, nullptr, nullptr);
    AQVList<int> kept;
    for (int i = 0; i < all.num_entry(); ++i)
        if (all[i] != face && list.Find(all[i])) kept.AddUnique(all[i]);
    return kept;
}

// Of the faces, the extent of their extreme positions along the direction; 0 for no face.
int WallExtremesAlongDirection(const AQVList<int>& faces, const QVUnitVector& d, QVPosition& low, QVPosition& high) {
    int found = 0;
    double lo = 0.0, hi = 0.0;
    const QVVector along(d[0], d[1], d[2]);
    const QVVector against(-d[0], -d[1], -d[2]);
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVPosition top, bottom;
        if (!FindFaceExtremePos(QVFace(faces[i]), along, QVNullVector, QVNullVector, top)) continue;
        if (!FindFaceExtremePos(QVFace(faces[i]), against, QVNullVector, QVNullVector, bottom)) continue;
        const double t = PerimeterDot(QVVector(top[0], top[1], top[2]), along);
        const double b = PerimeterDot(QVVector(bottom[0], bottom[1], bottom[2]), along);
        if (!found || t > hi) {
            hi = t;
            high = top;
        }
        if (!found || b < lo) {
            lo = b;
            low = bottom;
        }
        found = 1;
    }
    return found;
}

// The radius of a cylinder or cone face at its end along its own axis direction; 0 when unknown.
double WallRadiusAtAxisEnd(const QVFace& face) {
    int kind = 0, approximated = 0;
    QVPosition point;
    QVUnitVector axis;
    double radius = 0.0, halfAngle = 0.0;
    if (!GetFaceSurfaceData(face, kind, approximated, point, axis, radius, halfAngle) || kind != 1) return 0.0;
    if (std::fabs(halfAngle) < QV_RESABS) return radius;
    QVPosition extreme;
    if (!FindFaceExtremePos(face, QVVector(axis[0], axis[1], axis[2]), QVNullVector, QVNullVector, extreme)) return radius;
    const QVVector v(extreme[0] - point[0], extreme[1] - point[1], extreme[2] - point[2]);
    const double t = PerimeterDot(v, QVVector(axis[0], axis[1], axis[2]));
    const QVVector radial(v[0] - t * axis[0], v[1] - t * axis[1], v[2] - t * axis[2]);
    return radial.len();
}

// 1 when some face of the body lies along the view direction as the silhouette projection's face
// test sees it (IsFaceSeenAlong), so that the projection along it would set that face aside; also
// when the test cannot be made, so that the projection then answers.
int HasFaceSetAsideAlong(const QVBody& body, const QVUnitVector& view) {
    try {
        QVTagList faces;
        body.GetAllFaces(faces);
        for (int i = 0; i < faces.num_entry(); ++i) {
            int edgeClass = 1, normalClass = 1, along = 0;
            if (!IsFaceSeenAlong(QVFace(faces[i]), view, edgeClass, normalClass, along) && along == 1) return 1;
        }
    } catch (...) {
        return 1;
    }
    return 0;
}

// A face's surface as the same-surface test (AreFacesOnSameSurfaceEx) reads it; `read` is 0 when
// it cannot be read, and the test then finds the face on no other face's surface.
struct WallSurface {
    int read = 0;
    int kind = 7;
    QVPosition position;
    QVUnitVector direction;
    double first = 0.0, second = 0.0;
};

WallSurface ReadWallSurface(int face) {
    WallSurface w;
    int approximated = 0;
    w.read = GetFaceSurfaceParamsEx(QVFace(face), w.kind, approximated, w.position, w.direction, w.first, w.second)
                 .GetValue() != 0;
    return w;
}

// Two planes as the same-surface test compares them: one plane, whichever way each faces.
int SamePlaneEitherWay(const WallSurface& a, const WallSurface& b) {
    const QVPlaneDef pa(a.position, a.direction), pb(b.position, b.direction);
    return ArePlanesEqual(pa, pb) || ArePlanesEqual(pa, ReversedPlane(pb)) ? 1 : 0;
}

// Two surfaces of one kind about an axis (cylinders and cones, tori, extrusions and surfaces of
// revolution) whose axes differ, which the same-surface test finds on no one surface before it
// compares anything else.
int SurelyApart(const WallSurface& a, const WallSurface& b) {
    const int axial = a.kind == 1 || a.kind == 3 || a.kind == 5 || a.kind == 6;
    return axial && !IdenticalAxis(a.position, a.direction, b.position, b.direction, QV_RESABS) ? 1 : 0;
}

}  // namespace

int CMfgPerimeterFeatureFinder::RecognizePerimeterFeatures(const QVBody& body, const QVUnitVector& direction,
                                                           CMfgPtrList& features) {
    if (body.IsNull()) return 0;
    QVUnitVector d = direction;
    int guessed = 0;
    if (IsNullPerimeterDirection(d)) {
        GetBoxSetupDirection(body.GetBox(), d);
        guessed = 1;
    }
    QVOutcome status;
    RecognizePerimeterAlong(status, body, d, features);
    if (guessed && status.code == make_category_error_code(QV_BASE_CATEGORY, kPerimeterIncorrectSetup)) {
        d = QVNullUnitVector;
        GetLargestPlanarFaceDirection(body, d);
        RecognizePerimeterAlong(status, body, d, features);
    }
    return status.code == 0 ? 1 : 0;
}

void CMfgPerimeterFeatureFinder::GetBoxSetupDirection(const QVBox& box, QVUnitVector& direction) {
    const double a = box.x_range().length(), b = box.y_range().length(), c = box.z_range().length();
    // Areas within a part in 10^9 of each other are equal: the rounding of the box's extents (a
    // face on a B-surface puts its side of the box a few ulps off the plane's) does not choose
    // between them.
    const auto larger = [](double x, double than) { return x > than * (1.0 + 1e-9); };
    direction = QVZAxis;
    double area = a * b;
    if (larger(b * c, area)) {
        direction = QVXAxis;
        area = b * c;
    }
    if (larger(a * c, area)) direction = QVYAxis;
}

void CMfgPerimeterFeatureFinder::GetLargestPlanarFaceDirection(const QVBody& body, QVUnitVector& direction) {
    if (body.IsNull()) return;
    QVTagList faces;
    body.GetAllFaces(faces);
    AQVList<int> planar;
    for (int i = 0; i < faces.num_entry(); ++i)
        if (!(QVFace(faces[i]).GetPlaneNormal() == QVNullUnitVector)) planar.Add(faces[i]);
    if (planar.GetCount() == 0) return;
    int chosen = planar[0];
    if (planar.GetCount() > 1) {
        double best = 0.0;
        chosen = 0;
        for (int i = 0; i < planar.GetCount(); ++i) {
            const QVFace face(planar[i]);
            QVBody sheet;
            if (!MakeSheetFromFaceLoop(face, face.GetOuterLoop(), sheet, 0) || sheet.IsNull()) continue;
            const double area = sheet.GetFirstFace().GetArea();
            sheet.DeleteBody();
            if (area > best + QV_RESABS) {
                best = area;
                chosen = planar[i];
            }
        }
        if (chosen == 0) return;
    }
    const QVUnitVector n = QVFace(chosen).GetPlaneNormal();
    direction = QVUnitVector(-n[0], -n[1], -n[2]);
}

QVOutcome& CMfgPerimeterFeatureFinder::RecognizePerimeterAlong(QVOutcome& status, const QVBody& body,
                                                               const QVUnitVector& direction, CMfgPtrList& features) {
    status.code = 0;
    if (IsNullPerimeterDirection(direction)) {
        status.code = make_category_error_code(QV_BASE_CATEGORY, kPerimeterFailed);
        return status;
    }
    // Without a face lying along the direction the attempt has its answer before any projection
    // (the projection would set no face aside): the setup is incorrect.
    if (body.IsNull() || !HasFaceSetAsideAlong(body, QVUnitVector(-direction[0], -direction[1], -direction[2]))) {
        status.code = make_category_error_code(QV_BASE_CATEGORY, kPerimeterIncorrectSetup);
        return status;
    }
    AQVList<int> setAside;
    QVSilhouette* projected = nullptr;
    const int ok = ProjectBodyAlong(body, direction, setAside, projected);
    std::unique_ptr<QVSilhouette> silhouette(projected);
    if (setAside.GetCount() == 0) {
        status.code = make_category_error_code(QV_BASE_CATEGORY, kPerimeterIncorrectSetup);
        return status;
    }
    if (ok != 1 || !silhouette || silhouette->GetSheetBody() == 0) {
        status.code = make_category_error_code(QV_BASE_CATEGORY, kPerimeterFailed);
        return status;
    }
    const int outline = silhouette->GetSheetBody();
    AQVList<int> edges;
    GetConvexVisibleEdges(*silhouette, edges);
    AQVList<int> walls;
    if (!CollectPerimeterFaces(edges, direction, setAside, outline, walls)) {
        status.code = make_category_error_code(QV_BASE_CATEGORY, kPerimeterFailed);
        return status;
    }
    const int before = features.GetCount();
    if (IsOpenFaceChain(walls)) {
        CreateOpenProfileFeatures(body, walls, direction, features);
    } else {
        const double length = GetOutlineLength(outline);
        QVBody copy = QVBody(outline).Copy();
        if (!CreatePerimeterFeature(walls, length, direction, copy.GetTag(), features) && !copy.IsNull())
            copy.DeleteBody();
    }
    // Walls that gave no feature are a failure of the attempt, not a success.
    if (features.GetCount() == before) status.code = make_category_error_code(QV_BASE_CATEGORY, kPerimeterFailed);
    return status;
}

int CMfgPerimeterFeatureFinder::ProjectBodyAlong(const QVBody& body, const QVUnitVector& direction,
                                                 AQVList<int>& setAside, QVSilhouette*& result) {
    result = nullptr;
    if (body.IsNull() || IsNullPerimeterDirection(direction)) return 0;
    QVSilhouetteProjector projector;
    projector.SetMode(1);
    const QVUnitVector v(-direction[0], -direction[1], -direction[2]);
    const QVBox box = body.GetBox();
    const double l = 1.1 * (box % v).length();
    const QVPosition corner = GetFarthestPointOnBoxAlongDirection(box, v);
    const QVPosition viewPoint(corner[0] + l * v[0], corner[1] + l * v[1], corner[2] + l * v[2]);
    QVTagList tags;
    body.GetAllFaces(tags);
    AQVList<int> faces;
    for (int i = 0; i < tags.num_entry(); ++i) faces.Add(tags[i]);
    projector.Project(body, faces, viewPoint, v, result);
    projector.GetFaceList(setAside);
    return result ? 1 : 0;
}

AQVList<int>& CMfgPerimeterFeatureFinder::GetConvexVisibleEdges(const QVSilhouette& silhouette, AQVList<int>& edges) {
    AQVList<int> all;
    const AQVList<QVVisibleEdge*>& visible = silhouette.GetVisibleEdges();
    for (int i = 0; i < visible.GetCount(); ++i) all.AddAllUnique(visible[i]->m_modelEdges);
    for (int i = 0; i < all.GetCount(); ++i) {
        const QVCoEdge first = GetEdgeFirstCoEdge(QVEdge(all[i]));
        const int convexity = first.IsNull() ? 8 : first.GetConvexity();
        if (convexity == 0 || convexity == 2) edges.AddUnique(all[i]);
    }
    return edges;
}

int CMfgPerimeterFeatureFinder::CollectPerimeterFaces(const AQVList<int>& edges, const QVUnitVector& direction,
                                                      const AQVList<int>& setAside, int outlineSheet,
                                                      AQVList<int>& faces) {
    AQVList<int> sides;
    CollectSideFaces(edges, direction, setAside, sides);
    AQVList<int> sameSurface;
    CollectOnSameSurfaceAsAny(setAside, sides, sameSurface);
    AQVList<int> split;
    AddOutlineSplitFaces(sameSurface, sides, direction, outlineSheet, split);
    sides.AddAllUnique(split);
    RemoveConcaveStepFaces(sides, direction);
    faces = sides;
    return faces.GetCount() > 0 ? 1 : 0;
}

void CMfgPerimeterFeatureFinder::CollectSideFaces(const AQVList<int>& edges, const QVUnitVector& direction,
                                                  const AQVList<int>& setAside, AQVList<int>& faces) {
    if (IsNullPerimeterDirection(direction)) return;
    for (int i = 0; i < edges.GetCount(); ++i) {
        const QVCoEdge q = GetEdgeFirstCoEdge(QVEdge(edges[i]));
        if (q.IsNull()) continue;
        const QVCoEdge p = GetPartnerCoEdge(q);
        for (const QVCoEdge& c : {q, p}) {
            if (c.IsNull()) continue;
            const QVUnitVector n = CoEdgeFaceNormalAtMid(c);
            const int face = c.GetFace().GetTag();
            if (std::fabs(PerimeterDot(n, direction)) < QV_RESABS && setAside.Find(face)) {
                faces.AddUnique(face);
                break;
            }
        }
    }
}

int CMfgPerimeterFeatureFinder::IsOnSameSurfaceAsAny(int face, AQVList<int> faces) {
    for (int i = 0; i < faces.GetCount(); ++i)
        if (AreFacesOnSameSurfaceEx(QVFace(face), QVFace(faces[i])) == 1) return 1;
    return 0;
}

void CMfgPerimeterFeatureFinder::CollectOnSameSurfaceAsAny(const AQVList<int>& faces, const AQVList<int>& others,
                                                           AQVList<int>& onSame) {
    // Each face's surface is read once here, where the pairwise test reads both surfaces of every
    // pair: a body with many faces set aside asks it of every face against every side face. The
    // pairs that the surfaces read settle (one unreadable, kinds apart, two planes) are answered
    // as the test answers them, and so are those of one kind about an axis whose axes the test
    // finds apart; the rest go to the test itself.
    std::vector<WallSurface> read(static_cast<size_t>(others.GetCount()));
    for (int j = 0; j < others.GetCount(); ++j) read[static_cast<size_t>(j)] = ReadWallSurface(others[j]);
    for (int i = 0; i < faces.GetCount(); ++i) {
        const WallSurface a = ReadWallSurface(faces[i]);
        if (!a.read) continue;
        for (int j = 0; j < others.GetCount(); ++j) {
            const WallSurface& b = read[static_cast<size_t>(j)];
            if (!b.read) continue;
            int same = 0;
            if (a.kind == 4 || b.kind == 4 || (a.kind == b.kind && !SurelyApart(a, b)))
                same = a.kind == 0 && b.kind == 0 ? SamePlaneEitherWay(a, b)
                                                  : AreFacesOnSameSurfaceEx(QVFace(faces[i]), QVFace(others[j])) == 1;
            if (same) {
                onSame.Add(faces[i]);
                break;
            }
        }
    }
}

void CMfgPerimeterFeatureFinder::AddOutlineSplitFaces(const AQVList<int>& sameSurface, const AQVList<int>& sideFaces,
                                                      const QVUnitVector& direction, int outlineSheet,
                                                      AQVList<int>& faces) {
    if (IsNullPerimeterDirection(direction) || outlineSheet == 0) return;
    faces = sameSurface;
    for (int i = 0; i < sameSurface.GetCount(); ++i) {
        const int f = sameSurface[i];
        if (sideFaces.Find(f)) continue;
        const QVTagList outer = OuterLoopCoEdgesOfWall(f);
        int keep = 0;
        for (int c = 0; c < outer.num_entry() && !keep; ++c) {
            const QVCoEdge coedge(outer[c]);
            const QVEdge edge = coedge.GetEdge();
            const int straightAlong = AlongPerimeterDirection(coedge.GetMidTangent(), direction) &&
                                      GetEdgeCurveKind(edge) == 0;
            if (!straightAlong && IsEdgeOnSheetOutline(outlineSheet, edge.GetTag())) keep = 1;
        }
        if (!keep) faces.Remove(f);
    }
}

int CMfgPerimeterFeatureFinder::IsEdgeOnSheetOutline(int outlineSheet, int edge) {
    if (outlineSheet == 0) return 0;
    const QVFace face = QVBody(outlineSheet).GetFirstFace();
    if (face.IsNull()) return 0;
    const QVUnitVector n = face.GetPlaneNormal();
    if (n == QVNullUnitVector) return 0;
    QVTagList sheetEdges;
    QVBody(outlineSheet).GetAllEdges(sheetEdges);
    if (sheetEdges.num_entry() == 0) return 0;
    const QVPosition planePoint = QVEdge(sheetEdges[0]).GetMidPos();
    const QVPosition mid = QVEdge(edge).GetMidPos();
    const double offset = PerimeterDot(QVVector(mid[0] - planePoint[0], mid[1] - planePoint[1], mid[2] - planePoint[2]), n);
    const QVPosition x(mid[0] - offset * n[0], mid[1] - offset * n[1], mid[2] - offset * n[2]);
    for (int i = 0; i < sheetEdges.num_entry(); ++i) {
        const QVEdge e(sheetEdges[i]);
        if (PointToBoxDistance(x, GetEdgeBox(e)) == 0.0 && e.IsOnEdge(x)) return 1;
    }
    return 0;
}

double CMfgPerimeterFeatureFinder::PointToBoxDistance(const QVPosition& point, const QVBox& box) {
    const QVInterval ranges[3] = {box.x_range(), box.y_range(), box.z_range()};
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double x = point[k], low = ranges[k].low(), high = ranges[k].high();
        double offset = 0.0;
        if (!(x > low - QV_RESNOR && x < high + QV_RESNOR)) offset = (low > x ? low : high) - x;
        sum += offset * offset;
    }
    return std::sqrt(sum);
}

int CMfgPerimeterFeatureFinder::RemoveConcaveStepFaces(AQVList<int>& faces, const QVUnitVector& direction) {
    AQVList<int> steps;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVTagList outer = OuterLoopCoEdgesOfWall(faces[i]);
        for (int c = 0; c < outer.num_entry(); ++c) {
            const QVCoEdge coedge(outer[c]);
            const int convexity = coedge.GetConvexity();
            if ((convexity == 1 || convexity == 3) && !AlongPerimeterDirection(coedge.GetMidTangent(), direction)) {
                steps.AddUnique(faces[i]);
                break;
            }
        }
    }
    faces.RemoveList(steps);
    return 1;
}

int CMfgPerimeterFeatureFinder::IsOpenFaceChain(const AQVList<int>& faces) {
    const int n = faces.GetCount();
    int open = 0;
    if (n == 1) {
        QVTagList coedges;
        GetFaceAllLoopEdges(QVFace(faces[0]), &coedges);
        if (coedges.num_entry() == 0) return 0;
        const QVEdge first = QVCoEdge(coedges[0]).GetEdge();
        if (!(GetEdgeStartPos(first) == first.GetEndPos())) open = 1;
    }
    for (int i = 0; i < n && !open; ++i) {
        const AQVList<int> neighbours = WallNeighboursInList(faces[i], faces);
        if (neighbours.GetCount() == 0 || (neighbours.GetCount() == 1 && n != 2)) open = 1;
    }
    return open;
}

int CMfgPerimeterFeatureFinder::CreatePerimeterFeature(const AQVList<int>& faces, double length,
                                                       const QVUnitVector& direction, int sheetCopy,
                                                       CMfgPtrList& features) {
    if (sheetCopy == 0) return 0;
    auto* feature = dynamic_cast<CMfgPerimeterFeature*>(CMfgFeatureFactory().CreateFeature(56, nullptr));
    if (!feature) return 0;
    const double d[3] = {direction[0], direction[1], direction[2]};
    feature->SetSetUpDirection(d);
    feature->SetFaceList(faces);
    feature->SetProfileBody(sheetCopy);
    const QVFace first = QVBody(sheetCopy).GetFirstFace();
    if (!first.IsNull()) feature->SetArea(first.GetArea());
    feature->SetDepth(GetExtentAlongDirection(faces, direction));
    feature->SetMinConcaveRadius(GetMinimumConcaveRadius(faces, direction));
    feature->SetLength(length);
    if (features.IsEmpty())
        features.AddHead(feature);
    else
        features.AddTail(feature);
    return 1;
}

double CMfgPerimeterFeatureFinder::GetExtentAlongDirection(const AQVList<int>& faces, const QVUnitVector& direction) {
    QVPosition low, high;
    if (!WallExtremesAlongDirection(faces, direction, low, high)) return 0.0;
    return std::fabs(PerimeterDot(QVVector(high[0] - low[0], high[1] - low[1], high[2] - low[2]), direction));
}

double CMfgPerimeterFeatureFinder::GetMinimumConcaveRadius(const AQVList<int>& faces, const QVUnitVector& direction) {
    double r = std::numeric_limits<double>::max();
    int found = 0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVFace face(faces[i]);
        if (GetFaceSurfaceKind(face) != 1) continue;
        const QVTagList outer = OuterLoopCoEdgesOfWall(faces[i]);
        int qualifies = 0;
        for (int c = 0; c < outer.num_entry() && !qualifies; ++c) {
            const QVCoEdge coedge(outer[c]);
            const int convexity = coedge.GetConvexity();
            if ((convexity == 0 || convexity == 3) && AlongPerimeterDirection(coedge.GetMidTangent(), direction))
                qualifies = 1;
        }
        if (!qualifies) continue;
        const double rho = WallRadiusAtAxisEnd(face);
        if (rho < r - 1e-8) {
            r = rho;
            found = 1;
        }
    }
    if (!found || std::fabs(r) < QV_RESABS) r = -1.0;
    return r;
}

double CMfgPerimeterFeatureFinder::GetOutlineLength(int sheet) {
    double total = 0.0;
    QVTagList edges;
    QVBody(sheet).GetAllEdges(edges);
    for (int i = 0; i < edges.num_entry(); ++i) total += QVEdge(edges[i]).GetLength();
    return total;
}

int CMfgPerimeterFeatureFinder::CreateOpenProfileFeatures(const QVBody& body, const AQVList<int>& faces,
                                                          const QVUnitVector& direction, CMfgPtrList& features) {
    AQVList<QVRegion*> regions;
    GroupFacesIntoRegions(faces, regions, 1);
    int sheet = 0;
    if (!MakeProjectionSheet(body, direction, sheet)) {
        if (sheet) QVBody(sheet).DeleteBody();
        DeleteRegionList(regions);
        return 0;
    }
    int answer = 1;
    for (int i = 0; i < regions.GetCount(); ++i) {
        QVRegion* region = regions[i];
        if (!region || region->GetFaceList().GetCount() == 0) continue;
        const AQVList<int> set(region->GetFaceList());
        AQVList<int> curves;
        const double length = GetProjectedProfileLength(sheet, set, curves);
        QVSketch sketch;
        AddCurvesToSketch(curves, sketch);
        answer = CreateOpenProfileFeature(set, length, direction, sketch, features);
        // The sketch may already have used up a B-curve it was given (its span taken as the curve
        // itself): only the curves still there are deleted.
        for (int c = 0; c < curves.GetCount(); ++c) {
            QVCurve curve(curves[c]);
            if (MDLIsEntity(curves[c])) DeleteCurveEntity(curve);
        }
    }
    QVBody(sheet).DeleteBody();
    DeleteRegionList(regions);
    return answer;
}

int CMfgPerimeterFeatureFinder::MakeProjectionSheet(const QVBody& body, const QVUnitVector& direction, int& sheet) {
    sheet = 0;
    if (body.IsNull() || IsNullPerimeterDirection(direction)) return 0;
    const QVUnitVector v(-direction[0], -direction[1], -direction[2]);
    QVBox box = body.GetBox();
    const QVPosition lo = box.low(), hi = box.high();
    const double grow = 0.1 * lo.distance(hi);
    box = QVBox(QVPosition(lo[0] - grow, lo[1] - grow, lo[2] - grow), QVPosition(hi[0] + grow, hi[1] + grow, hi[2] + grow));
    const double l = 1.1 * (box % v).length();
    const QVPosition corner = GetFarthestPointOnBoxAlongDirection(box, v);
    const QVPosition origin(corner[0] + l * v[0], corner[1] + l * v[1], corner[2] + l * v[2]);
    QVSurface plane;
    if (!TheModelOps().CreatePlane(origin, QVVector(v[0], v[1], v[2]), plane) || plane.IsNull()) return 0;
    // The sheet spans the parameters of the enlarged box's corners on the plane. Along an axis these
    // are those of the corners of the box's projection; along a slanted direction the corners of the
    // projection's own box lie off the plane, and theirs would bound a sheet narrower than the part.
    const QVPosition grownLow = box.low(), grownHigh = box.high();
    double low[2] = {0, 0}, high[2] = {0, 0};
    for (int k = 0; k < 8; ++k) {
        const QVPosition corner((k & 1) ? grownHigh[0] : grownLow[0], (k & 2) ? grownHigh[1] : grownLow[1],
                                (k & 4) ? grownHigh[2] : grownLow[2]);
        double uv[2] = {0, 0};
        plane.GetParam(corner.project_on_plane(origin, v), uv);
        for (int c = 0; c < 2; ++c) {
            low[c] = k == 0 ? uv[c] : std::fmin(low[c], uv[c]);
            high[c] = k == 0 ? uv[c] : std::fmax(high[c], uv[c]);
        }
    }
    const QVParBox range(QVInterval(low[0], high[0]), QVInterval(low[1], high[1]));
    QVBody made;
    const int ok = TheModelOps().MakeSheetFromSurface(plane, range, made);
    plane.Delete();
    if (!ok || made.IsNull()) return 0;
    sheet = made.GetTag();
    return 1;
}

double CMfgPerimeterFeatureFinder::GetProjectedProfileLength(int sheet, const AQVList<int>& faces, AQVList<int>& curves) {
    AQVList<int> bodies;
    ProjectFacesOnSheet(sheet, faces, bodies);
    const double length = CollectProfileCurves(bodies, curves);
    for (int i = 0; i < bodies.GetCount(); ++i) QVBody(bodies[i]).DeleteBody();
    return length;
}

namespace {

// The trace a plane face lying along the sheet's normal leaves on the sheet: the segment, on the
// line where the face's plane meets the sheet's, between the face's two extremes along that line.
// A plane face seen edge-on covers exactly that segment, holes and all. 0 when the face is not a
// plane or the segment has no length.
int TracePlaneFaceOnSheet(const QVPosition& planePoint, const QVUnitVector& normal, int face, int& wire) {
    wire = 0;
    QVPosition facePoint;
    QVUnitVector faceNormal;
    if (!GetPlanarFaceParams(QVFace(face), facePoint, faceNormal) || faceNormal == QVNullUnitVector) return 0;
    const QVVector along = QVVector(faceNormal) * QVVector(normal);
    if (along.len() < 0.5) return 0;
    QVPosition ends[2];
    if (!FindFaceExtremePos(QVFace(face), QVVector(-along[0], -along[1], -along[2]), QVNullVector, QVNullVector,
                            ends[0]) ||
        !FindFaceExtremePos(QVFace(face), along, QVNullVector, QVNullVector, ends[1]))
        return 0;
    // Both ends moved along the normal onto the sheet's plane.
    const QVPosition from = ends[0].project_on_plane(planePoint, normal);
    const QVPosition to = ends[1].project_on_plane(planePoint, normal);
    double corners[6];
    for (int c = 0; c < 3; ++c) {
        corners[c] = from[c];
        corners[3 + c] = to[c];
    }
    if (from.distance(to) < QV_RESABS) return 0;
    QVCurve line = TheModelOps().CreateLine(from, to);
    if (line.IsNull()) return 0;
    const int count = 1, tag = line.GetTag();
    // The wire takes a copy of the line.
    const QVBody trace = TheModelOps().MakeWireFromCurves(&count, &tag, corners, 0);
    DeleteCurveEntity(line);
    if (trace.IsNull()) return 0;
    wire = trace.GetTag();
    return 1;
}

// The trace a face lying along the sheet's normal leaves on the sheet, as a wire moved onto the
// sheet's plane. A plane face gives the segment it covers (its edges may all climb along the normal,
// as a disc's or a ring's standing on edge do, or run at many heights, as a toothed flank's do).
// Another face gives, of its edges that run across the normal at one height (a wall's top or bottom
// edges), the level whose edges are longest together, so that a wall's top and bottom are not both
// counted. 0 when the face gives neither.
int TraceFaceOnSheet(const QVPosition& planePoint, const QVUnitVector& normal, int face, int& wire) {
    wire = 0;
    if (TracePlaneFaceOnSheet(planePoint, normal, face, wire)) return 1;
    const QVVector n(normal[0], normal[1], normal[2]);
    auto height = [&](const QVPosition& p) { return PerimeterDot(QVVector(p[0], p[1], p[2]), n); };
    std::vector<double> levels, lengths;
    std::vector<QVTagList> groups;
    AqvLinkList<int> faceEdges;
    GetFaceEdges(QVFace(face), faceEdges);
    for (int i = 0; i < faceEdges.num_entry(); ++i) {
        const QVEdge edge(faceEdges[i]);
        if (GetCurveOfEdge(edge).IsNull()) continue;
        const double h = height(edge.GetMidPos());
        if (std::fabs(height(GetEdgeStartPos(edge)) - h) > QV_RESABS || std::fabs(height(edge.GetEndPos()) - h) > QV_RESABS)
            continue;
        size_t g = 0;
        while (g < levels.size() && std::fabs(levels[g] - h) > QV_RESABS) ++g;
        if (g == levels.size()) {
            levels.push_back(h);
            lengths.push_back(0.0);
            groups.emplace_back();
        }
        if (groups[g].PushUnique(faceEdges[i])) lengths[g] += edge.GetLength();
    }
    if (levels.empty()) return 0;
    size_t best = 0;
    for (size_t g = 1; g < levels.size(); ++g)
        if (lengths[g] > lengths[best] + QV_RESABS) best = g;
    QVBody trace;
    if (!TheModelOps().MakeWireFromEdges(groups[best], trace) || trace.IsNull()) return 0;
    const double shift = height(planePoint) - levels[best];
    trace.Transform(GetTranslateTransf(QVVector(shift * n[0], shift * n[1], shift * n[2])));
    wire = trace.GetTag();
    return 1;
}

}  // namespace

int CMfgPerimeterFeatureFinder::ProjectFacesOnSheet(int sheet, const AQVList<int>& faces, AQVList<int>& bodies) {
    if (sheet == 0) return 0;
    const QVFace sheetFace = QVBody(sheet).GetFirstFace();
    QVPosition planePoint;
    QVUnitVector normal;
    if (sheetFace.IsNull() || !GetPlanarFaceParams(sheetFace, planePoint, normal) || normal == QVNullUnitVector)
        return 0;
    genmill::QVFaceProjector projector;
    for (int i = 0; i < faces.GetCount(); ++i) {
        int sideOn = 0;
        CanFaceAlong(QVFace(faces[i]), normal, sideOn);
        int made = 0;
        if (sideOn == 1) {
            // A wall seen edge-on projects onto a curve, not an area.
            TraceFaceOnSheet(planePoint, normal, faces[i], made);
        } else {
            genmill::QVFaceProjection projection;
            projection.m_face = faces[i];
            projector.ComputeProjectionDepths(projection, planePoint, normal);
            if (projector.ProjectFace(projection, planePoint, normal, QVBody(sheet))) {
                made = projection.m_projectedBody;
                projection.m_projectedBody = 0;
            }
        }
        if (made != 0 && !bodies.AddUnique(made)) QVBody(made).DeleteBody();
    }
    return bodies.GetCount() > 0 ? 1 : 0;
}

double CMfgPerimeterFeatureFinder::CollectProfileCurves(const AQVList<int>& bodies, AQVList<int>& curves) {
    // Lengths are summed from 0: a profile without curves has no length.
    double total = 0.0;
    for (int b = 0; b < bodies.GetCount(); ++b) {
        double sum = 0.0;
        QVTagList edges;
        QVBody(bodies[b]).GetAllEdges(edges);
        for (int e = 0; e < edges.num_entry(); ++e) {
            const QVEdge edge(edges[e]);
            if (edge.IsNull()) continue;
            const double length = edge.GetLength();
            if (length < -QV_RESABS) continue;
            QVCurve curve = GetCurveOfEdge(edge);
            if (curve.IsNull()) continue;
            const QVCurve copy = curve.Copy();
            if (!copy.IsNull()) curves.AddUnique(copy.GetTag());
            sum += length;
        }
        total += sum;
    }
    return total;
}

void CMfgPerimeterFeatureFinder::AddCurvesToSketch(const AQVList<int>& curves, QVSketch& sketch) {
    for (int i = 0; i < curves.GetCount(); ++i) {
        const QVCurve curve(curves[i]);
        if (curve.IsNull()) continue;
        QVInterval interval;
        if (!GetCurveInterval(curve, interval)) continue;
        sketch.AddCurveSpan(curve, interval.low(), interval.high());
    }
}

int CMfgPerimeterFeatureFinder::CreateOpenProfileFeature(const AQVList<int>& faces, double length,
                                                         const QVUnitVector& direction, const QVSketch& sketch,
                                                         CMfgPtrList& features) {
    auto* feature = dynamic_cast<CMfgOpenProfileFeature*>(CMfgFeatureFactory().CreateFeature(57, nullptr));
    if (!feature) return 0;
    const double d[3] = {direction[0], direction[1], direction[2]};
    feature->SetSetUpDirection(d);
    feature->SetFaceList(faces);
    feature->SetDepth(GetExtentAlongDirection(faces, direction));
    feature->SetMinConcaveRadius(GetMinimumConcaveRadius(faces, direction));
    feature->SetLength(length);
    feature->SetProfileSketch(sketch);
    if (features.IsEmpty())
        features.AddHead(feature);
    else
        features.AddTail(feature);
    return 1;
}
