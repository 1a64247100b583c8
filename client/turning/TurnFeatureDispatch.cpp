// The dispatch of a region's turned features: each goes to the mapping operation of its kind and
// location, and what the later operations need of the part's two end faces is recorded.
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/AaqvFeature.h"
#include "millturn/grooves/TqvTurnedProfile.h"
#include "turning/CMfgTurnFeatureMapper.h"

namespace {

// Kinds of a turned feature and locations of a profile feature.
constexpr int kGrooveKind = 0, kProfileKind = 1, kUserProfileKind = 2;
constexpr int kOuter = 0, kLeftFace = 1, kRightFace = 2, kInnerLeft = 3, kInnerRight = 4, kInner = 5;

int FaceOfEdge(const TqvEdge& edge) {
    AaqvEdge* profileEdge = nullptr;
    edge.GetEntity(profileEdge);
    return profileEdge ? profileEdge->GetModelFace().GetTag() : 0;
}

}  // namespace

void CMfgTurnFeatureMapper::MapEndFace(TqvFeature* feature, int location) {
    const int left = location == kLeftFace;
    MapProfileSegments(feature, left ? leftEndSegments : rightEndSegments);
    int& face = left ? leftEndFace : rightEndFace;
    if (feature->GetEdgeCount() == 0) {
        face = 0;
        return;
    }
    TqvEdge first;
    feature->GetEdge(first, 0);
    AaqvEdge* profileEdge = nullptr;
    first.GetEntity(profileEdge);
    if (profileEdge) {
        const MILResult<QVPosition> start = profileEdge->GetCoEdge().MILCoEdge::GetStartPos();
        if (start.IsOk()) {
            QVPosition point = start.Value();
            if (feature->GetFeature()) point *= feature->GetFeature()->GetPlacement();
            (left ? leftEndPoint : rightEndPoint) = point;
        }
    }
    face = FaceOfEdge(first);
    if (feature->GetVertexCount() == 0) return;
    TqvVertex vertex;
    feature->GetVertex(vertex, 0);
    TqvEdge before, after;
    vertex.GetPrevEdge(before);
    vertex.GetNextEdge(after);
    AQVList<int>& neighbours = left ? leftEndNeighbourFaces : rightEndNeighbourFaces;
    if (left) {
        neighbours.Append(FaceOfEdge(after));
        neighbours.Append(FaceOfEdge(before));
    } else {
        neighbours.Append(FaceOfEdge(before));
        neighbours.Append(FaceOfEdge(after));
    }
}

int CMfgTurnFeatureMapper::MapTurnedFeatures(AQVList<TqvFeature*>& features, CMfgPtrList& result) {
    if (!m_millTurnProcess) return 0;
    rightSideEndProfiles.RemoveAll();
    FindEndFaceTags(features);
    CMfgPtrList grooves, userProfiles;
    AQVList<TqvFeature*> grooveFeatures, profileStretches;
    for (int i = 0; i < features.GetCount(); ++i) {
        TqvFeature* feature = features[i];
        if (feature && feature->GetFeatureClass() == kGrooveKind) {
            CMfgFeature* groove = nullptr;
            MapGroove(&features[i], &groove);
            if (groove) {
                grooves.AddTail(groove);
                grooveFeatures.Append(features[i]);
            }
            continue;
        }
        if (feature && feature->GetFeatureClass() == kUserProfileKind) {
            CMfgFeature* user = nullptr;
            MapUserTurnProfile(feature, &user);
            if (user) userProfiles.AddTail(user);
            continue;
        }
        if (!feature || feature->GetFeatureClass() != kProfileKind) continue;
        // Grooves and user turn profiles are mapped by operations of their own; profile features
        // give the elements and the segments of their location.
        const int location = feature->GetSubType();
        if (location == kOuter || location == kInnerLeft || location == kInnerRight || location == kInner)
            profileStretches.Append(feature);
        switch (location) {
        case kOuter:
            MapElements(feature, result);
            MapProfileSegments(feature, outerSegments);
            break;
        case kInner:
            MapElements(feature, result);
            MapProfileSegments(feature, innerSegments);
            break;
        case kInnerRight:
            MapElements(feature, result);
            MapProfileSegments(feature, rightSegments);
            break;
        case kInnerLeft:
            MapElements(feature, result);
            MapProfileSegments(feature, leftSegments);
            break;
        case kLeftFace:
        case kRightFace:
            if (faceFeatures) MapFaceFeature(feature, result);
            MapEndFace(feature, location);
            break;
        default: break;
        }
    }
    // The corner blends of the grooves, then the end profiles of the outer and inner stretches.
    MapGrooveCornerBlends(grooveFeatures, grooves);
    CMfgPtrList endProfiles;
    MapEndProfiles(endProfiles, profileStretches);
    result.AddTailList(&endProfiles);
    // Top and bottom by the order of the end faces, over the elements and the grooves.
    CMfgPtrList oriented;
    oriented.AddTailList(&result);
    oriented.AddTailList(&grooves);
    OrientTopAndBottom(oriented);
    LinkNestedGrooves(grooveFeatures, grooves);
    // Grooves between elements become groove profiles; the others stay plain grooves. Rows of
    // equal groove profiles become clusters.
    CMfgPtrList grooveProfiles;
    MapGrooveProfiles(grooves, grooveProfiles);
    if (uniformGrooveClusters) {
        CMfgPtrList clusters;
        MapUniformGrooveClusters(grooveProfiles, clusters);
        result.AddTailList(&clusters);
    }
    grooves.AddTailList(&grooveProfiles);
    // The grooves follow the elements and end-face features, the user turn profiles come last;
    // then all lie in axial order.
    result.AddTailList(&grooves);
    result.AddTailList(&userProfiles);
    // The seats of the outer and inner stretches, lock seats first.
    if (lockSeats) {
        CMfgPtrList seats;
        MapLockSeats(profileStretches, seats);
        result.AddTailList(&seats);
    }
    if (sphericalSeats) {
        CMfgPtrList seats;
        MapSphericalSeats(profileStretches, seats);
        result.AddTailList(&seats);
    }
    RemoveAbsorbedElements(result);
    SortAlongAxis(result);
    return result.GetCount() > 0 ? 1 : 0;
}

void CMfgTurnFeatureMapper::RemoveAbsorbedElements(CMfgPtrList& features) {
    // Members stay with their end profile; an element absorbed by a groove has no other owner and
    // is deleted.
    CMfgPtrList dropped, members;
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        auto* feature = static_cast<CMfgFeature*>(features.GetNext(pos));
        if (!feature) continue;
        const int type = feature->GetType();
        // The elements an end profile is made of live on in it.
        if (type == 22 || type == 23) {
            CMfgPtrList own;
            feature->CollectAggregateMembers(own);
            for (CMfgPtrList::POSITION m = own.GetHeadPosition(); m;) {
                auto* member = static_cast<CMfgFeature*>(own.GetNext(m));
                if (member && (member->GetType() == 19 || member->GetType() == 20) && !dropped.Find(member)) {
                    dropped.AddTail(member);
                    members.AddTail(member);
                }
            }
        }
        // An element on a face of an outer groove is part of that groove.
        auto* turn = dynamic_cast<CMfgTurnFeature*>(feature);
        if ((type == 19 || type == 20) && turn) {
            AQVList<int> faces, other;
            turn->GetFaces(faces);
            turn->GetOtherFaces(other);
            int first = 0;
            for (int i = 0; i < faces.GetCount() && !first; ++i)
                if (!other.Find(faces[i])) first = faces[i];
            if (first && outerGrooveFaces.Find(first) && !dropped.Find(feature)) dropped.AddTail(feature);
        }
    }
    if (dropped.IsEmpty()) return;
    CMfgPtrList kept;
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        auto* feature = static_cast<CMfgFeature*>(features.GetNext(pos));
        if (!dropped.Find(feature)) kept.AddTail(feature);
    }
    features.RemoveAll();
    features.AddTailList(&kept);
    for (CMfgPtrList::POSITION pos = dropped.GetHeadPosition(); pos;) {
        auto* feature = static_cast<CMfgFeature*>(dropped.GetNext(pos));
        if (members.Find(feature)) continue;
        for (CMfgPtrList* side : {&externalElements, &internalElements})
            if (CMfgPtrList::POSITION at = side->Find(feature)) side->RemoveAt(at);
        delete feature;
    }
}

void CMfgTurnFeatureMapper::MapFaceFeature(const TqvFeature* feature, CMfgPtrList& result) {
    if (!feature || !feature->GetFeature()) return;
    const int location = feature->GetSubType();
    if (location != kLeftFace && location != kRightFace) return;
    const QVTransf transform = feature->GetFeature()->GetPlacement();
    TurnSegmentList segments;
    AQVList<int> faces;
    CollectEdgeSegments(feature, 0, feature->GetEdgeCount() - 1, transform, faces, segments);
    if (segments.GetCount() == 0) return;
    CMfgFeatureFactory factory;
    auto* made = dynamic_cast<CMfgTurnFeature*>(factory.CreateFeature(location == kLeftFace ? 30 : 31, nullptr));
    if (!made) {
        for (int i = 0; i < segments.GetCount(); ++i) delete segments[i];
        return;
    }
    made->SetCategory(5);
    made->SetFeatureLocation(location == kLeftFace ? 3 : 4);
    made->SetProfile(segments);
    made->SetPrimaryFaces(faces);
    result.AddTail(made);
}
