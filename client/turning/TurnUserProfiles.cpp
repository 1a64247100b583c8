// User turn profile features: a stretch of the turned profile that matched one of the user's own
// profile definitions becomes a feature with the definition's names, the matched profile in model
// coordinates, the faces between its two end edges and its corner points.
#include <vector>

#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/AaqvFeature.h"
#include "millturn/grooves/TqvTurnedProfile.h"
#include "turning/CMfgTurnFeatureMapper.h"

void CMfgTurnFeatureMapper::MapUserTurnProfile(const TqvFeature* feature, CMfgFeature** made) {
    if (!feature || !made || !feature->GetFeature()) return;
    const QVTransf transform = feature->GetFeature()->GetPlacement();
    AQVList<QVProfileSegment*> source;
    feature->GetSegments(source);
    // The segments keep the direction and convexity of the user's profile.
    TurnSegmentList segments;
    for (int i = 0; i < source.GetCount(); ++i) {
        const QVProfileSegment* from = source[i];
        if (!from) continue;
        double s[3], e[3];
        from->GetStartPos(s);
        from->GetEndPos(e);
        QVPosition start(s[0], s[1], s[2]), end(e[0], e[1], e[2]);
        QVProfileSegment* segment = MakeSegmentFromCurve(from->GetCurve(), start, end, transform);
        if (!segment) continue;
        segment->SetCurveConvexity(from->GetCurveConvexity());
        segments.Append(segment);
    }
    CMfgFeatureFactory factory;
    auto* user = dynamic_cast<CMfgUserTurnProfileFeature*>(factory.CreateFeature(32, nullptr));
    if (!user) {
        for (int i = 0; i < segments.GetCount(); ++i) delete segments[i];
        return;
    }
    user->SetNameCount(feature->GetNameCount());
    user->SetNames(feature->GetNames());
    user->SetCategory(5);
    user->SetFeatureLocation(2);
    user->SetProfile(segments);
    // The first and the last edge only bound the match; the faces between them are the profile's.
    AQVList<int> walls;
    for (int i = 1; i + 1 < feature->GetEdgeCount(); ++i) {
        TqvEdge edge;
        feature->GetEdge(edge, i);
        AaqvEdge* profileEdge = nullptr;
        edge.GetEntity(profileEdge);
        const int face = profileEdge ? profileEdge->GetModelFace().GetTag() : 0;
        if (face) walls.AddUnique(face);
    }
    user->SetPrimaryFaces(walls);
    AQVList<TqvVertex*> vertices;
    feature->GetVertices(vertices);
    if (vertices.GetCount() > 0) {
        auto** points = new double*[vertices.GetCount()];
        for (int i = 0; i < vertices.GetCount(); ++i) {
            points[i] = nullptr;
            if (!vertices[i]) continue;
            double p[3];
            vertices[i]->GetPosition(p);
            QVPosition moved(p[0], p[1], p[2]);
            moved *= transform;
            points[i] = new double[3]{moved.x(), moved.y(), moved.z()};
        }
        user->SetVertexCount(vertices.GetCount());
        user->SetVertices(points);
    }
    *made = user;
}
