// Grooves of a turned region as groove features: widths, depth, radii, reference positions, axes,
// faces, location, kind and turn shape, the two mouth segments and the profile segments.
#include <cmath>
#include <algorithm>
#include <cstring>
#include <vector>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "geometry/QVTolerance.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/AaqvFeature.h"
#include "millturn/grooves/TqvEdgeElement.h"
#include "millturn/grooves/TqvTurnedProfile.h"
#include "modelutil/FaceInsidePoints.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/CMfgTurnFeatureMapper.h"
#include "turning/TurnSegmentEnds.h"

namespace {

using turnseg::ProfileEdgeOf;

constexpr double kPi = 3.14159265358979;
constexpr double kHalfPi = 1.5707963267949;
// Curve kind of a wall that is missing or has no coedge.
constexpr int kNoWallCurve = 8;

int FaceOfEdgeAt(const TqvFeature* feature, int i) {
    const AaqvEdge* edge = ProfileEdgeOf(feature, i);
    return edge ? edge->GetModelFace().GetTag() : 0;
}

void ToArray(const QVPosition& p, double out[3]) {
    out[0] = p.x();
    out[1] = p.y();
    out[2] = p.z();
}

// The unit normal of the face at a point inside it; 0 when there is none.
int NormalInside(int face, QVUnitVector& normal) {
    if (face == 0) return 0;
    const MILResult<QVPosition> inside = GetPointInsideFace(MILFace(face));
    if (!inside.IsOk()) return 0;
    const MILResult<QVUnitVector> n = MILFace(face).GetNormalAtPoint(inside.Value());
    if (!n.IsOk()) return 0;
    normal = n.Value();
    return 1;
}

double AngleBetween(const QVVector& a, const QVVector& b) {
    const double la = a.len(), lb = b.len();
    if (la < 1e-300 || lb < 1e-300) return 0.0;
    double c = (a % b) / (la * lb);
    c = c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
    return std::acos(c);
}

bool Near(double a, double b) { return std::fabs(a - b) < QV_RESABS; }

bool Parallel(const QVUnitVector& a, const QVUnitVector& b) {
    const double angle = AngleBetween(a, b);
    return angle < QV_RESNOR || kPi - angle < QV_RESNOR;
}

int WallCurveKind(const TqvFeature* feature, int index, int face) {
    const AaqvEdge* edge = ProfileEdgeOf(feature, index);
    if (face == 0 || !edge || edge->GetCoEdge().IsNull()) return kNoWallCurve;
    const QVEdge modelEdge = edge->GetCoEdge().GetEdge();
    return modelEdge.IsNull() ? kNoWallCurve : GetEdgeCurveKind(modelEdge);
}

bool Contains(const char* name, const char* part) { return name && std::strstr(name, part) != nullptr; }

}  // namespace

void CMfgTurnFeatureMapper::MapGroove(TqvFeature** feature, CMfgFeature** out) {
    if (out) *out = nullptr;
    if (!feature || !*feature || !out) return;
    CMfgFeatureFactory factory;
    auto* groove = dynamic_cast<CMfgGrooveFeature*>(factory.CreateFeature(24, nullptr));
    if (!groove) return;
    SetGrooveParameters(*feature, groove);
    *out = groove;
    CMfgTurnFeature* turn = groove;
    RebuildProfileSegments(feature, &turn);
    SetGrooveMouthSegments(*feature, &groove);
}

void CMfgTurnFeatureMapper::SetGrooveParameters(TqvFeature* feature, CMfgGrooveFeature* groove) {
    if (!feature || !groove || !feature->GetFeature()) return;
    const AaqvFeature* record = feature->GetFeature();
    double direction[3] = {0.0, 0.0, 0.0};
    double d[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    feature->GetDirectionAndDimensions(direction, d[0], d[1], d[2], d[3], d[4], d[5]);
    groove->SetTurningAxis(axisDirection);
    groove->SetBottomWidth(d[0]);
    groove->SetTopWidth(d[2]);
    groove->SetHeight(d[4]);

    const int bottomIndex = feature->GetBottomIndex();
    AQVList<int> bottom, walls, others, adjacent, all, elementFaces;
    const int bottomFace = bottomIndex != -1 ? FaceOfEdgeAt(feature, bottomIndex) : 0;
    if (bottomFace) bottom.Append(bottomFace);
    if (const AaqvEdge* edge = bottomIndex != -1 ? ProfileEdgeOf(feature, bottomIndex) : nullptr) {
        AQVList<TqvEdgeElement*> elements;
        edge->GetElements(elements);
        for (int i = 0; i < elements.GetCount(); ++i)
            if (elements[i]) elementFaces.AddAllUnique(elements[i]->faceTags);
    }
    groove->SetElementFaces(elementFaces);
    const int wallIndex[2] = {feature->GetFirstWallIndex(), feature->GetLastWallIndex()};
    int wallFace[2] = {0, 0};
    for (int w = 0; w < 2; ++w) {
        wallFace[w] = wallIndex[w] != -1 ? FaceOfEdgeAt(feature, wallIndex[w]) : 0;
        if (!wallFace[w]) continue;
        walls.Append(wallFace[w]);
        AQVList<int> alone;
        alone.Append(wallFace[w]);
        if (w == 0)
            groove->SetSideFacesA(alone);
        else
            groove->SetSideFacesB(alone);
    }
    for (int i = 0; i < feature->GetEdgeCount(); ++i) {
        const int face = FaceOfEdgeAt(feature, i);
        if (!face) continue;
        all.Append(face);
        if (!bottom.Find(face) && !walls.Find(face)) others.Append(face);
    }
    for (const TqvEdgeElement* element : {record->GetFirstElement(), record->GetLastElement()})
        if (element && !element->secondFace.IsNull()) adjacent.Append(element->secondFace.GetTag());
    groove->SetOwnFaces(bottom);
    groove->SetPrimaryFaces(walls);
    groove->SetOtherFaces(others);
    groove->SetBoundaryFaces(adjacent);

    // The feature axis: the bottom face's normal, else the opening direction in the part's frame.
    const QVTransf transform = record->GetPlacement();
    QVUnitVector featureAxis(0.0, 0.0, 1.0);
    QVUnitVector normal;
    if (bottomFace && NormalInside(bottomFace, normal)) {
        featureAxis = normal;
    } else {
        const QVVector moved = QVVector(direction[0], direction[1], direction[2]) * transform;
        if (moved.len() > 1e-12) featureAxis = normalise(moved);
    }
    // The two ends of the bottom, the one farther along the axis first.
    QVPosition first(0.0, 0.0, 0.0), second(0.0, 0.0, 0.0);
    const AaqvEdge* bottomEdge = bottomIndex != -1 ? ProfileEdgeOf(feature, bottomIndex) : nullptr;
    if (bottomEdge && !bottomEdge->GetCoEdge().IsNull()) {
        const MILResult<QVPosition> s = bottomEdge->GetCoEdge().MILCoEdge::GetStartPos();
        const MILResult<QVPosition> e = bottomEdge->GetCoEdge().MILCoEdge::GetEndPos();
        if (s.IsOk()) first = s.Value();
        if (e.IsOk()) second = e.Value();
    } else if (bottomIndex == -1 && feature->GetVertexCount() == 3) {
        TqvVertex apex;
        feature->GetVertex(apex, 1);
        double p[3] = {0.0, 0.0, 0.0};
        apex.GetPosition(p);
        first = second = QVPosition(p);
    }
    first *= transform;
    second *= transform;
    if (!IsFartherAlongAxis(first, second)) std::swap(first, second);
    const QVPosition origin(axisPoint);
    const QVUnitVector axis = normalise(QVVector(axisDirection));
    const QVPosition secondFoot = second.project(origin, axis), firstFoot = first.project(origin, axis);
    double buffer[3];
    ToArray(second, buffer);
    groove->SetBottomRefPos(buffer);
    groove->SetBottomRadius(second.distance(secondFoot));
    const double axisValues[3] = {featureAxis.x(), featureAxis.y(), featureAxis.z()};
    groove->SetFeatureAxis(axisValues);
    ToArray(first, buffer);
    groove->SetTopRefPos(buffer);
    groove->SetTopRadius(first.distance(firstFoot));
    ToArray(firstFoot, buffer);
    groove->SetAxisRefPos(buffer);

    const int location = FeatureLocationOf(feature);
    groove->SetFeatureLocation(location);
    if (location == 1 || location == 0 || location == 3 || location == 4) outerGrooveFaces.AddAll(all);
    if (location != 1) innerGrooveFaces.AddAll(all);

    SetGrooveKindAndShape(feature, groove, featureAxis, wallFace);
    if (groove->GetGrooveKind() == 2) {
        ToArray(origin, buffer);
        groove->SetAxisRefPos(buffer);
        ResolveFaceGrooveLocation(groove);
    }
    groove->SetCategory(5);
}

void CMfgTurnFeatureMapper::SetGrooveKindAndShape(const TqvFeature* feature, CMfgGrooveFeature* groove,
                                                  const QVUnitVector& featureAxis, const int wallFace[2]) const {
    const QVVector turning(axisDirection);
    const double a = AngleBetween(turning, featureAxis);
    double wallAngle[2] = {0.0, 0.0};
    int hasNormal[2] = {0, 0};
    QVUnitVector wallNormal[2];
    int curveKind[2] = {kNoWallCurve, kNoWallCurve};
    const int wallIndex[2] = {feature->GetFirstWallIndex(), feature->GetLastWallIndex()};
    for (int w = 0; w < 2; ++w) {
        if (!wallFace[w]) continue;
        hasNormal[w] = NormalInside(wallFace[w], wallNormal[w]);
        if (hasNormal[w]) wallAngle[w] = AngleBetween(turning, wallNormal[w]);
        curveKind[w] = WallCurveKind(feature, wallIndex[w], wallFace[w]);
    }
    const bool parallelWalls = hasNormal[0] && hasNormal[1] && Parallel(wallNormal[0], wallNormal[1]);
    const char* name = feature->GetName();
    int kind = 1, shape = 0;
    if (Contains(name, "Contour Groove")) {
        kind = Contains(name, "RF") || Contains(name, "LF") ? 2 : 1;
        shape = 4;
    } else if (Contains(name, "V Groove")) {
        kind = 4;
        groove->SetVeeGrooveAngle(feature->GetVAngle());
    } else if (Contains(name, "Radius Groove")) {
        kind = 5;
    } else if (Contains(name, "OD DoveTail Groove") || Contains(name, "OD Chamfer DoveTail Groove")) {
        kind = 6;
    } else {
        if (Near(a, 0.0) || Near(a, kPi)) kind = 2;
        else if (Near(a, kHalfPi)) kind = 1;
        else if (Near(wallAngle[0], kPi) || Near(wallAngle[1], kPi)) kind = 1;
        else if (Near(wallAngle[0], kHalfPi) || Near(wallAngle[1], kHalfPi)) kind = 2;
        else if (parallelWalls) kind = 3;
        else kind = 1;
        if (curveKind[0] == kNoWallCurve || curveKind[1] == kNoWallCurve) shape = 0;
        else if (curveKind[0] != 0 || curveKind[1] != 0) shape = 2;
        else if (parallelWalls) shape = 1;
        else shape = 3;
        if (Contains(name, "Generic Groove") && kind == 2) kind = 7;
    }
    groove->SetGrooveKind(kind);
    groove->SetTurnShape(shape);
}

void CMfgTurnFeatureMapper::ResolveFaceGrooveLocation(CMfgGrooveFeature* groove) {
    if (!groove) return;
    const int location = groove->GetFeatureLocation();
    const int outer = location == 4 ? 6 : (location == 3 ? 5 : 1);
    const int inner = location == 4 ? 8 : (location == 3 ? 7 : 2);
    AQVList<int> walls, bottom;
    groove->GetPrimaryFaces(walls);
    groove->GetOwnFaces(bottom);
    for (int i = 0; i < walls.GetCount(); ++i) {
        if (externalElementFaces.Find(walls[i])) {
            groove->SetFeatureLocation(outer);
            return;
        }
        if (internalElementFaces.Find(walls[i])) {
            groove->SetFeatureLocation(inner);
            return;
        }
    }
    for (int i = 0; i < walls.GetCount(); ++i) {
        QVTagList adjacent;
        GetAdjacentFacesByLoop(QVFace(walls[i]), adjacent, nullptr, nullptr);
        for (int k = 0; k < adjacent.GetCount(); ++k) {
            int face = adjacent[k];
            if (face == 0 || bottom.Find(face) || face == rightEndFace || face == leftEndFace) continue;
            if (!externalElementFaces.Find(face) && !internalElementFaces.Find(face)) {
                AQVList<int> visited;
                WalkGrooveFaces(face, walls[i], visited, 0);
            }
            if (externalElementFaces.Find(face))
                groove->SetFeatureLocation(outer);
            else if (internalElementFaces.Find(face))
                groove->SetFeatureLocation(inner);
        }
    }
}

void CMfgTurnFeatureMapper::WalkGrooveFaces(int& start, int stop, AQVList<int>& faces, int type) const {
    faces.AddUnique(stop);
    faces.AddUnique(start);
    int back = stop;
    if (type == 0) {
        if (outerGrooveFaces.Find(start)) type = 23;
        else if (innerGrooveFaces.Find(start)) type = 22;
        else return;
    }
    const AQVList<int>& elements = type == 23 ? externalElementFaces : internalElementFaces;
    const AQVList<int>& grooves = type == 23 ? outerGrooveFaces : innerGrooveFaces;
    // Every pass moves onto a face not met before, so the walk ends within the body's face count.
    for (int passes = 0; passes < 100000; ++passes) {
        QVTagList adjacent;
        GetAdjacentFacesByLoop(QVFace(start), adjacent, nullptr, nullptr);
        int last = 0, found = 0, onElement = 0;
        for (int k = 0; k < adjacent.GetCount(); ++k) {
            const int f = adjacent[k];
            if (f == back || faces.Find(f)) continue;
            last = f;
            if (elements.Find(f) || grooves.Find(f)) {
                found = f;
                onElement = elements.Find(f) ? 1 : 0;
                break;
            }
            faces.Append(f);
        }
        if (found && onElement) {
            start = found;
            break;
        }
        if (found) {
            back = start;
            faces.AddUnique(found);
            start = found;
            continue;
        }
        if (!last) break;
        QVTagList second;
        GetAdjacentFacesByLoop(QVFace(last), second, nullptr, nullptr);
        int next = 0, nextOnElement = 0;
        for (int k = 0; k < second.GetCount(); ++k) {
            const int f = second[k];
            if (faces.Find(f)) continue;
            if (elements.Find(f) || grooves.Find(f)) {
                next = f;
                nextOnElement = elements.Find(f) ? 1 : 0;
                break;
            }
            faces.Append(f);
        }
        if (!next) break;
        faces.AddUnique(start);
        if (nextOnElement) {
            start = next;
            break;
        }
        back = last;
        faces.AddUnique(next);
        start = next;
    }
    faces.Remove(stop);
    faces.Remove(start);
}

int CMfgTurnFeatureMapper::IsFartherAlongAxis(const QVPosition& a, const QVPosition& b) const {
    return PickByAxialOrder(a, b) == a ? 1 : 0;
}

QVPosition CMfgTurnFeatureMapper::PickByAxialOrder(const QVPosition& a, const QVPosition& b) const {
    return AxialCoordinate(a) > AxialCoordinate(b) + QV_RESABS ? a : b;
}

void CMfgTurnFeatureMapper::SetGrooveMouthSegments(TqvFeature* feature, CMfgGrooveFeature** groove) {
    if (!feature || !groove || !*groove || !feature->GetFeature()) return;
    const AaqvFeature* record = feature->GetFeature();
    const TqvEdgeElement* ends[2] = {record->GetFirstElement(), record->GetLastElement()};
    if (!ends[0] || !ends[1]) return;
    const QVTransf transform = record->GetPlacement();
    QVProfileSegment* made[2] = {nullptr, nullptr};
    for (int k = 0; k < 2; ++k) {
        QVPosition start = ends[k]->start, end = ends[k]->end;
        made[k] = MakeSegmentFromCurve(ends[k]->curve.GetTag(), start, end, transform);
        if (made[k]) SetSegmentConvexity(made[k], ends[k]->secondFace.GetTag());
    }
    if (!made[0] || !made[1]) {
        delete made[0];
        delete made[1];
        return;
    }
    TurnSegmentList a, b;
    a.Append(made[0]);
    b.Append(made[1]);
    (*groove)->SetBoundarySegmentA(a);
    (*groove)->SetBoundarySegmentB(b);
}

void CMfgTurnFeatureMapper::RebuildProfileSegments(TqvFeature** feature, CMfgTurnFeature** turn) {
    if (!feature || !*feature || !turn || !*turn) return;
    TurnSegmentList old;
    (*turn)->CopyProfile(old);
    for (int i = 0; i < old.GetCount(); ++i) delete old[i];
    (*turn)->SetProfile(TurnSegmentList());
    TurnSegmentList* ordered = orderedGrooveProfile ? new TurnSegmentList : nullptr;
    TurnSegmentList fresh;
    BuildGrooveSegments(*feature, *turn, fresh, ordered);
    (*turn)->SetProfile(fresh);
    (*turn)->SetOrderedProfile(ordered);
}

void CMfgTurnFeatureMapper::BuildGrooveSegments(const TqvFeature* feature, CMfgTurnFeature* turn,
                                                AQVList<QVProfileSegment*>& segments,
                                                AQVList<QVProfileSegment*>* ordered) {
    if (!feature || !turn || !feature->GetFeature()) return;
    const QVTransf transform = feature->GetFeature()->GetPlacement();
    AQVList<QVProfileSegment*> made;
    AQVList<int> faces;
    for (int i = 0; i < feature->GetEdgeCount(); ++i) {
        TqvEdge edge;
        feature->GetEdge(edge, i);
        QVProfileSegment* segment = MakeSegmentFromEdge(edge, transform);
        if (!segment) continue;
        // The ordered copy runs the edge's own way, along the profile.
        if (ordered) ordered->Append(new QVProfileSegment(*segment));
        OrientSegmentAlongAxis(segment);
        const int face = FaceOfEdgeAt(feature, i);
        SetSegmentConvexity(segment, face);
        if (ordered) (*ordered)[ordered->GetCount() - 1]->SetCurveConvexity(segment->GetCurveConvexity());
        made.Append(segment);
        faces.Append(face);
    }
    OrderGrooveSegments(made, faces, turn);
    for (int i = 0; i < made.GetCount(); ++i)
        if (made[i]) segments.Append(made[i]);
}

void CMfgTurnFeatureMapper::OrderGrooveSegments(AQVList<QVProfileSegment*>& segments, const AQVList<int>& faces,
                                                CMfgTurnFeature* groove) const {
    AQVList<int> other, walls, bottom;
    groove->GetOtherFaces(other);
    groove->GetPrimaryFaces(walls);
    groove->GetOwnFaces(bottom);
    AQVList<QVProfileSegment*> ordered;
    AppendSegmentsOfFaces(other, faces, segments, ordered);
    AppendSegmentsOfFaces(walls, faces, segments, ordered);
    if (bottom.GetCount() > 0) {
        AppendSegmentsOfFaces(bottom, faces, segments, ordered);
    } else {
        int at = 0;
        if (faces.Find(0, &at) && at < segments.GetCount()) ordered.Append(segments[at]);
    }
    for (int i = 0; i < segments.GetCount(); ++i)
        if (!ordered.Find(segments[i])) delete segments[i];
    segments = ordered;
}

void CMfgTurnFeatureMapper::AppendSegmentsOfFaces(const AQVList<int>& faces, const AQVList<int>& segmentFaces,
                                                  const AQVList<QVProfileSegment*>& segments,
                                                  AQVList<QVProfileSegment*>& target) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        int j = 0;
        if (segmentFaces.Find(faces[i], &j) && j < segments.GetCount()) target.Append(segments[j]);
    }
}

void CMfgTurnFeatureMapper::LinkNestedGrooves(const AQVList<TqvFeature*>& turned, const CMfgPtrList& grooves) {
    std::vector<CMfgFeature*> made;
    for (CMfgPtrList::POSITION pos = grooves.GetHeadPosition(); pos;)
        made.push_back(static_cast<CMfgFeature*>(grooves.GetNext(pos)));
    const int n = std::min(turned.GetCount(), static_cast<int>(made.size()));
    for (int i = 0; i < n; ++i) {
        TqvFeature* parent = nullptr;
        if (turned[i]) turned[i]->GetPartner(parent);
        if (!parent) continue;
        int j = 0;
        if (!turned.Find(parent, &j) || j >= n || j == i || !made[i] || !made[j]) continue;
        made[i]->AddParentFeature(made[j], 0);
        made[j]->AddChildFeature(made[i]);
    }
}
