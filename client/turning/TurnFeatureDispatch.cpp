// The dispatch of a region's turned features: each goes to the mapping operation of its kind and
// location, and what the later operations need of the part's two end faces is recorded.
#include "featuremodel/CMfgFeature.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/AaqvFeature.h"
#include "millturn/grooves/TqvTurnedProfile.h"
#include "turning/CMfgTurnFeatureMapper.h"

namespace {

// Kinds of a turned feature and locations of a profile feature.
constexpr int kProfileKind = 1;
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
    FindEndFaceTags(features);
    for (int i = 0; i < features.GetCount(); ++i) {
        TqvFeature* feature = features[i];
        if (!feature || feature->GetFeatureClass() != kProfileKind) continue;
        // Grooves and user turn profiles are mapped by operations of their own; profile features
        // give the elements and the segments of their location.
        const int location = feature->GetSubType();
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
        case kRightFace: MapEndFace(feature, location); break;
        default: break;
        }
    }
    return result.GetCount() > 0 ? 1 : 0;
}
