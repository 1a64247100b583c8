// Outer and inner elements: one element feature per turned face that a profile stretch runs over,
// with its radii and reference positions ordered along the axis, its end types and its segment.
#include <algorithm>
#include <cmath>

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
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/CMfgTurnFeatureMapper.h"

namespace {

// FindEndFaceTags looks only at features whose class equals this value.
constexpr int kProfileFeatureKind = 1;
// Types handed to the feature factory. MapElements takes 20 for a stretch of sub type 0 and 19 for
// any other sub type, and the same choice decides which element and face lists receive the result.
constexpr int kExternalElement = 20, kInternalElement = 19;
constexpr int kThrough = 3, kBlind = 1;

void PositionToArray(const QVPosition& p, double out[3]) {
    out[0] = p.x();
    out[1] = p.y();
    out[2] = p.z();
}

// The start and end points of edge elements are multiplied by this placement before they are
// measured against the turning axis or the model faces. A missing feature gives a
// default-constructed transform.
QVTransf FrameOf(const TqvFeature* feature) {
    return feature && feature->GetFeature() ? feature->GetFeature()->GetPlacement() : QVTransf();
}

// Leaves the list as it was when there is no feature behind the profile, so callers test the count
// before they use the first or last element.
void ElementsOf(const TqvFeature* feature, AQVList<TqvEdgeElement*>& elements) {
    if (feature && feature->GetFeature()) feature->GetFeature()->GetElementList(elements);
}

int ContainsFace(const AQVList<int>& faces, int face) {
    for (int i = 0; i < faces.GetCount(); ++i)
        if (faces[i] == face) return 1;
    return 0;
}

// 1 when the two faces share an edge.
int FacesMeet(int a, int b) {
    // Tag 0 means no face, so an end face that was not found meets nothing and callers need no
    // test of their own.
    if (a == 0 || b == 0) return 0;
    return GetSharedEdges(QVFace(a), QVFace(b)).GetCount() > 0 ? 1 : 0;
}

}  // namespace

// Translates the sub type of a profile stretch into the location number stored on turn features;
// null and unknown sub types give 0. MapEndProfileAtEnd refines location 1 further, into 5 or 6 by
// side, so a new value here must not collide with those.
int CMfgTurnFeatureMapper::FeatureLocationOf(const TqvFeature* feature) {
    if (!feature) return 0;
    switch (feature->GetSubType()) {
    case 0: return 1;
    case 5: return 2;
    case 3: return 7;
    case 4: return 8;
    case 1: return 3;
    case 2: return 4;
    default: return 0;
    }
}

// Takes the end faces from the first edge of the profile features with sub type 1 (left) and 2
// (right). If several features share a sub type, the last one in the list wins.
void CMfgTurnFeatureMapper::FindEndFaceTags(const AQVList<TqvFeature*>& features) {
    // Both tags are reset first so that a region without end features does not keep the faces of
    // an earlier call. The other methods read 0 as no end face.
    leftEndFace = rightEndFace = 0;
    for (int i = 0; i < features.GetCount(); ++i) {
        const TqvFeature* f = features[i];
        if (!f || f->GetFeatureClass() != kProfileFeatureKind || f->GetEdgeCount() == 0) continue;
        const int location = f->GetSubType();
        if (location != 1 && location != 2) continue;
        TqvEdge edge;
        f->GetEdge(edge, 0);
        AaqvEdge* profileEdge = nullptr;
        edge.GetEntity(profileEdge);
        (location == 1 ? leftEndFace : rightEndFace) = profileEdge ? profileEdge->GetModelFace().GetTag() : 0;
    }
}

// Tells whether the face normal points towards the axis at some boundary edges and away from it at
// others. MapElements uses this to let one face carry several elements, and DropEndEdges uses it
// to decide which end edges to remove. Surface types other than 3 and 6 give 0 without sampling.
int CMfgTurnFeatureMapper::FaceNormalChangesSide(int face) {
    if (face == 0) return 0;
    int type = 7, fromCache = 0;
    if (!QVFace(face).GetSimplifiedSurfaceType(type, fromCache).IsOk() || (type != 3 && type != 6)) return 0;
    QVTagList edges, inner;
    GetFaceLoopEdges(QVFace(face), &edges, &inner);
    // Inner loops are sampled together with the outer one, since the change of side may show only
    // between an edge of one loop and an edge of another.
    edges.PushAll(inner);
    int first = 0, other = 0;
    for (int i = 0; i < edges.GetCount() && !other; ++i) {
        const QVCoEdge coedge(edges[i]);
        if (coedge.IsNull()) continue;
        const QVPosition m = coedge.GetMidPos();
        const QVPosition p(0.0, 0.0, m.z());
        const QVUnitVector n = QVFace(face).GetNormalAtPos(m);
        const double s = n % normalise(p - m);
        // A normal almost at right angles to the radial direction belongs to neither side and is
        // passed over. Samples of 0.4, 0.0 and -0.3 give signs 1, 0 and -1, so the face counts as
        // changing side; 0.4, 0.0 and 0.3 do not.
        const int sign = s < -1e-8 ? -1 : s > 1e-8 ? 1 : 0;
        if (sign == 0) continue;
        if (first == 0) first = sign;
        else if (sign != first) other = sign;
    }
    return first != 0 && other != 0 ? 1 : 0;
}

// Finds which end face borders the first element of the chain and which borders the last. The
// early return leaves both outputs untouched, so the caller has to initialise them.
void CMfgTurnFeatureMapper::FindChainEndFaces(const AQVList<TqvEdgeElement*>& elements, const QVTransf& frame,
                                              int& startFace, int& endFace) const {
    if ((leftEndFace == 0 && rightEndFace == 0) || elements.GetCount() == 0) return;
    startFace = endFace = 0;
    const TqvEdgeElement* first = elements[0];
    const TqvEdgeElement* last = elements[elements.GetCount() - 1];
    const int f0 = first ? first->secondFace.GetTag() : 0, fn = last ? last->secondFace.GetTag() : 0;
    if (elements.GetCount() == 1) {
        // One element: the end face that its start point lies on is the start face.
        QVPosition start = first ? first->start : QVPosition();
        start *= frame;
        for (int end : {leftEndFace, rightEndFace}) {
            if (!FacesMeet(f0, end)) continue;
            QVPosition nearest;
            QVFace on;
            QVBody(GetBodyOfFace(QVFace(end))).GetNearestFace(nearest, start, on);
            // Both conditions are needed: the nearest face of the body must be this end face, and
            // the point must lie on it within tolerance rather than merely be closest to it.
            const int onIt = on.GetTag() == end && (nearest - start).len() < QV_RESABS;
            (onIt ? startFace : endFace) = end;
        }
        return;
    }
    // The first element is asked before the last, so an end face that borders both becomes the
    // start face.
    for (int end : {leftEndFace, rightEndFace}) {
        if (end == 0) continue;
        if (FacesMeet(f0, end)) startFace = end;
        else if (FacesMeet(fn, end)) endFace = end;
    }
}

// Gives the outer points of the chain after applying the feature's placement. The outputs keep
// their old values when the chain is empty or its first or last element is null.
// FindProfileEndSide later compares edge ends with the points that MapElements stores through this
// method.
void CMfgTurnFeatureMapper::GetChainEndPoints(const TqvFeature* feature, QVPosition& start, QVPosition& end) const {
    AQVList<TqvEdgeElement*> elements;
    ElementsOf(feature, elements);
    if (elements.GetCount() == 0 || !elements[0] || !elements[elements.GetCount() - 1]) return;
    const QVTransf frame = FrameOf(feature);
    start = elements[0]->start;
    start *= frame;
    end = elements[elements.GetCount() - 1]->end;
    end *= frame;
}

// Walks the stretch element by element, makes a turn feature for each face that passes the tests,
// and fills its parameters and profile segment. The new features go both into the shared result
// and into a local list, so that just this stretch's features can be added to the outer or inner
// records at the end.
void CMfgTurnFeatureMapper::MapElements(TqvFeature* feature, CMfgPtrList& result) {
    AQVList<TqvEdgeElement*> elements;
    ElementsOf(feature, elements);
    if (elements.GetCount() == 0) return;
    const int type = feature->GetSubType() == 0 ? kExternalElement : kInternalElement;
    CMfgPtrList madeHere;
    const QVTransf frame = FrameOf(feature);
    int startFace = 0, endFace = 0;
    FindChainEndFaces(elements, frame, startFace, endFace);
    const QVUnitVector axis = normalise(QVVector(axisDirection));
    const QVPosition origin(axisPoint);
    AQVList<int> seen;
    CMfgFeatureFactory factory;
    for (int i = 0; i < elements.GetCount(); ++i) {
        TqvEdgeElement* element = elements[i];
        if (!element) continue;
        const int face = element->secondFace.GetTag();
        // A face normally yields one element even if the profile runs over it again. The exception
        // is a face whose normal changes side, where separate runs of the profile stand for
        // different elements.
        if (ContainsFace(seen, face) && !FaceNormalChangesSide(face)) continue;
        seen.Append(face);
        // The further faces of the element are marked too, so a later element lying on one of them
        // does not produce a second feature.
        for (int k = 0; k < element->faceTags.GetCount(); ++k) seen.Append(element->faceTags[k]);
        // This test comes after the face has been marked, so faces that the recognizer already
        // holds still end up in the face list of their side.
        if (face == 0 || ContainsFace(recognizerFaces, face)) continue;
        int kind = 7, approximated = 0;
        QVPosition point;
        QVUnitVector direction;
        double first = 0.0, second = 0.0;
        GetFaceSurfaceParamsEx(QVFace(face), kind, approximated, point, direction, first, second);
        int accepted = 0;
        // Kind 2 is checked by position instead of direction: its point must lie on the turning
        // axis. A point equal to the axis point is accepted separately because it has no direction
        // to compare.
        if (kind == 2) {
            const QVUnitVector towards = normalise(point - origin);
            // Kinds 0 and 7 are refused, 7 also being the value set before the query. The
            // remaining kinds need a direction parallel to the turning axis.
            accepted = point == origin || parallel(towards, axis) != 0;
        } else if (kind != 0 && kind != 7) {
            accepted = parallel(direction, axis) != 0;
        }
        if (!accepted) continue;
        auto* made = dynamic_cast<CMfgTurnFeature*>(factory.CreateFeature(type, nullptr));
        if (!made) continue;
        AQVList<int> own;
        own.Append(face);
        made->SetOwnFaces(own);
        made->SetElementFaces(element->faceTags);
        result.AddTail(made);
        madeHere.AddTail(made);
        SetElementParameters(feature, made, element);
        SetElementSegment(frame, element, made);
    }
    GetChainEndPoints(feature, chainStartPoint, chainEndPoint);
    // The sort reads the first profile segment of each feature, so it has to follow
    // SetElementSegment.
    SortAlongAxis(result);
    // The elements of this stretch join the region's elements of their side (the result list also
    // holds other features and the elements of earlier stretches).
    CMfgPtrList& records = type == kExternalElement ? externalElements : internalElements;
    records.AddTailList(&madeHere);
    (type == kExternalElement ? externalElementFaces : internalElementFaces).AddAll(seen);
}

// Top is the end with the larger axial coordinate, whichever way the profile runs. For a start at
// 2 with radius 10 and an end at 7 with radius 12, the two are swapped: the top radius becomes 12
// and the bottom radius 10.
void CMfgTurnFeatureMapper::SetElementParameters(const TqvFeature* feature, CMfgTurnFeature* element,
                                                 const TqvEdgeElement* edgeElement) const {
    if (!feature || !element || !edgeElement) return;
    const QVTransf frame = FrameOf(feature);
    const QVUnitVector d = normalise(QVVector(axisDirection));
    const QVPosition o(axisPoint);
    AQVList<int> faces;
    element->GetFaces(faces);
    QVPosition s = edgeElement->start, e = edgeElement->end;
    s *= frame;
    e *= frame;
    auto radiusOf = [&](const QVPosition& p) {
        // The foot is built from the axial coordinate, which relies on AxialCoordinate measuring
        // from the axis point along the unit axis.
        const double a = AxialCoordinate(p);
        const QVPosition foot(o.x() + a * d.x(), o.y() + a * d.y(), o.z() + a * d.z());
        return (p - foot).len();
    };
    double rs = radiusOf(s), re = radiusOf(e);
    if (AxialCoordinate(e) > AxialCoordinate(s)) {
        std::swap(s, e);
        std::swap(rs, re);
    }
    auto footOf = [&](const QVPosition& p) {
        const double a = AxialCoordinate(p);
        return QVPosition(o.x() + a * d.x(), o.y() + a * d.y(), o.z() + a * d.z());
    };
    const QVPosition fs = footOf(s), fe = footOf(e);
    double buffer[3];
    PositionToArray(fs, buffer);
    element->SetAxisRefPos(buffer);
    PositionToArray(s, buffer);
    element->SetTopRefPos(buffer);
    PositionToArray(e, buffer);
    element->SetBottomRefPos(buffer);
    element->SetTopRadius(rs);
    element->SetBottomRadius(re);
    element->SetFeatureAxis(axisDirection);
    element->SetTurningAxis(axisDirection);
    element->SetFeatureLocation(FeatureLocationOf(feature));
    element->SetCategory(5);
    auto* elementary = dynamic_cast<CMfgElementaryFeature*>(element);
    if (!elementary || faces.GetCount() == 0) return;
    // End types from the circular co-edges that bound the face at its two ends: a convex end is open.
    QVTagList edges;
    GetFaceLoopEdges(QVFace(faces[0]), &edges, nullptr);
    // With more than two edges just the circles are kept, so that straight edges, such as the seam
    // of a cylinder, do not hide the two ends. If neither one nor two edges remain, the starting
    // value 8 stays and both ends come out blind.
    if (edges.GetCount() > 2) {
        QVTagList circles;
        for (int i = 0; i < edges.GetCount(); ++i) {
            QVPosition c;
            double r = 0.0;
            if (QVCoEdge(edges[i]).GetCircleParams(&c, &r) == 1) circles.push(edges[i]);
        }
        edges = circles;
    }
    // The face's own co-edges: their convexity is the edge's as seen from the face.
    auto convexityOf = [](int coedge) { return QVCoEdge(coedge).GetConvexity(); };
    auto footOfEdge = [&](int coedge) { return footOf(GetCoEdgeStartPos(QVCoEdge(coedge))); };
    const QVVector v = fe - fs;
    int t = 8, b = 8;
    if (edges.GetCount() == 2) {
        // v runs from top to bottom. If the second edge lies in that direction from the first, the
        // first edge is the top one; otherwise the roles are exchanged.
        const int downward = parallel(footOfEdge(edges[1]) - footOfEdge(edges[0]), v) == 1;
        t = convexityOf(edges[downward ? 0 : 1]);
        b = convexityOf(edges[downward ? 1 : 0]);
    } else if (edges.GetCount() == 1) {
        int kind = 7;
        int approximated = 0;
        GetFaceSurfaceKindAndApprox(QVFace(faces[0]), kind, approximated);
        // A face of kind 2 with a single edge has no second boundary, so the top takes the edge's
        // convexity and the bottom is set to 0, which maps to through.
        if (kind == 2) {
            t = convexityOf(edges[0]);
            b = 0;
        } else {
            // The open side of the face lies away from its single edge.
            const QVPosition mid = QVPosition((fs.x() + fe.x()) / 2, (fs.y() + fe.y()) / 2, (fs.z() + fe.z()) / 2);
            if (parallel(footOfEdge(edges[0]) - mid, v) == 1) {
                t = kBlind;
                b = convexityOf(edges[0]);
            } else {
                t = convexityOf(edges[0]);
                b = kBlind;
            }
        }
    }
    // Codes 0 and 2 make an end through; anything else, including the initial 8, makes it blind.
    elementary->SetTopEndType(t == 0 || t == 2 ? kThrough : kBlind);
    elementary->SetBottomEndType(b == 0 || b == 2 ? kThrough : kBlind);
}

// The points are passed untransformed together with the frame, unlike in SetElementParameters,
// which moves them itself. If no segment can be made, the element gets an empty profile.
void CMfgTurnFeatureMapper::SetElementSegment(const QVTransf& frame, const TqvEdgeElement* edgeElement,
                                              CMfgTurnFeature* element) const {
    if (!edgeElement || !element) return;
    QVPosition s = edgeElement->start, e = edgeElement->end;
    TurnSegmentList segments;
    if (QVProfileSegment* segment = MakeSegmentFromCurve(edgeElement->curve.GetTag(), s, e, frame)) {
        OrientSegmentAlongAxis(segment);
        SetSegmentConvexity(segment, edgeElement->secondFace.GetTag());
        segments.Append(segment);
    }
    element->SetProfile(segments);
}

void CMfgTurnFeatureMapper::SortAlongAxis(CMfgPtrList& features) const {
    // By the upper end of each feature's first profile segment, ties broken by its lower end.
    std::vector<CMfgFeature*> list;
    // Null entries are not collected, so they are gone from the list after it is rebuilt.
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;)
        if (auto* f = static_cast<CMfgFeature*>(features.GetNext(pos))) list.push_back(f);
    // Returns 0 when the feature is not a turn feature or has no first segment, and leaves s and e
    // unset by it.
    auto ends = [&](CMfgFeature* f, double& s, double& e) {
        auto* turn = dynamic_cast<CMfgTurnFeature*>(f);
        TurnSegmentList segments;
        if (turn) turn->CopyProfile(segments);
        if (segments.GetCount() == 0 || !segments[0]) return 0;
        double a[3], b[3];
        segments[0]->GetStartPos(a);
        segments[0]->GetEndPos(b);
        s = AxialCoordinate(QVPosition(a));
        e = AxialCoordinate(QVPosition(b));
        return 1;
    };
    std::stable_sort(list.begin(), list.end(), [&](CMfgFeature* x, CMfgFeature* y) {
        double sx = 0, ex = 0, sy = 0, ey = 0;
        if (!ends(x, sx, ex) || !ends(y, sy, ey)) return false;
        if (sx < sy - QV_RESABS) return true;
        // Starts within tolerance count as equal: for features spanning 50 to 30 and 50 to 40, the
        // one ending at 30 comes first.
        if (std::fabs(sx - sy) <= QV_RESABS) return ex < ey - QV_RESABS;
        return false;
    });
    features.RemoveAll();
    for (CMfgFeature* f : list) features.AddTail(f);
}
