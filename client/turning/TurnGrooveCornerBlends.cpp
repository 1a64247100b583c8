// Groove corner blends: the chamfers and fillets taken off the turn body that sit in a groove's
// corners. Those of the two bottom corners become fillet features of the groove and their faces its
// other faces; those of the two top corners, where a wall meets the stretch beside the mouth, go to
// the element beside the mouth (replacing its blends at that end) and, as copies, to the groove.
#include <cmath>
#include <vector>

#include "MIL/para/MDL/QVEdge.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "geometry/QVTolerance.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/AaqvFeature.h"
#include "millturn/grooves/TqvEdgeElement.h"
#include "millturn/grooves/TqvTurnedProfile.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "turning/CMfgTurnFeatureMapper.h"

namespace {

constexpr int kFaceGroove = 2;

int FaceOf(const TqvEdge& edge) {
    AaqvEdge* profileEdge = nullptr;
    edge.GetEntity(profileEdge);
    return profileEdge ? profileEdge->GetModelFace().GetTag() : 0;
}

// New fillet features of the blend (none for a null blend).
CMfgPtrList FilletsOf(CflFeature* blend) {
    CMfgPtrList made;
    if (!blend) return made;
    AQVList<CflFeature*> one;
    one.Append(blend);
    CMfgMillingFeatureParameterizer().CreateBlendFeatures(one, made);
    return made;
}

AQVList<int> FacesOfBlend(CflFeature* blend) {
    AQVList<int> faces;
    if (!blend) return faces;
    AQVList<CflFeature*> one;
    one.Append(blend);
    CollectCflFeatureFaces(one, faces);
    return faces;
}

void AddOtherFaces(CMfgTurnFeature* feature, const AQVList<int>& faces) {
    AQVList<int> other;
    feature->GetOtherFaces(other);
    other.AddAllUnique(faces);
    feature->SetOtherFaces(other);
}

}  // namespace

void CMfgTurnFeatureMapper::MapGrooveCornerBlends(const AQVList<TqvFeature*>& turned, const CMfgPtrList& grooves) {
    if (!m_millTurnProcess) return;
    RecordElementsOnFaces();
    int i = 0;
    for (CMfgPtrList::POSITION pos = grooves.GetHeadPosition(); pos; ++i) {
        auto* groove = dynamic_cast<CMfgGrooveFeature*>(static_cast<CMfgFeature*>(grooves.GetNext(pos)));
        if (groove && i < turned.GetCount() && turned[i]) MapCornerBlendsOfGroove(turned[i], groove);
    }
    featuresOnFaces.clear();
}

void CMfgTurnFeatureMapper::MapCornerBlendsOfGroove(const TqvFeature* feature, CMfgGrooveFeature* groove) {
    if (!feature || !groove || !feature->GetFeature()) return;
    auto edgeAt = [&](int index, TqvEdge& edge) {
        if (index < 0 || index >= feature->GetEdgeCount()) return 0;
        feature->GetEdge(edge, index);
        return 1;
    };
    TqvEdge bottomEdge, firstWall, secondWall;
    const int hasBottom = edgeAt(feature->GetBottomIndex(), bottomEdge);
    const int hasFirst = edgeAt(feature->GetFirstWallIndex(), firstWall);
    const int hasSecond = edgeAt(feature->GetLastWallIndex(), secondWall);
    const int b = hasBottom ? FaceOf(bottomEdge) : 0;
    if (!b) return;
    const int w1 = hasFirst ? FaceOf(firstWall) : 0, w2 = hasSecond ? FaceOf(secondWall) : 0;
    const QVTransf frame = feature->GetFeature()->GetPlacement();
    QVPosition p1(0.0, 0.0, 0.0), p2(0.0, 0.0, 0.0);
    if (hasFirst) GetCornerPoint(bottomEdge, firstWall, p1);
    if (hasSecond) GetCornerPoint(bottomEdge, secondWall, p2);
    p1 *= frame;
    p2 *= frame;
    // Which corner comes first: for a face groove the one farther from the axis, otherwise the
    // one farther along it.
    const int flag = groove->GetGrooveKind() == kFaceGroove ? RadiusOf(p1) > RadiusOf(p2) + 1e-8
                                                            : IsFartherAlongAxis(p1, p2);
    CflFeature* k1 = FindBlendBetweenFaces(b, w1);
    CflFeature* k2 = FindBlendBetweenFaces(b, w2);
    CMfgPtrList s1 = FilletsOf(k1), s2 = FilletsOf(k2);
    AQVList<int> bottomBlendFaces = FacesOfBlend(k1);
    bottomBlendFaces.AddAllUnique(FacesOfBlend(k2));
    if (bottomBlendFaces.GetCount() > 0) groove->SetOtherFaces(bottomBlendFaces);
    CMfgPtrList& firstBottom = flag ? s1 : s2;
    CMfgPtrList& secondBottom = flag ? s2 : s1;
    if (!firstBottom.IsEmpty()) ReplaceCornerBlends(groove, firstBottom, 1);
    if (!secondBottom.IsEmpty()) ReplaceCornerBlends(groove, secondBottom, 0);

    // The top corners, where a wall meets the stretch beside the mouth.
    const TqvEdgeElement* firstBoundary = feature->GetFeature()->GetFirstElement();
    const TqvEdgeElement* secondBoundary = feature->GetFeature()->GetLastElement();
    const int m1 = firstBoundary ? firstBoundary->secondFace.GetTag() : 0;
    const int m2 = secondBoundary ? secondBoundary->secondFace.GetTag() : 0;
    // The first wall's corner lies by the second boundary element's face and the second wall's by
    // the first's; a profile whose boundary elements run the other way round has each wall's blend
    // by the other face, which is taken when the expected one has none.
    int mouth1 = m2, mouth2 = m1;
    CflFeature* t1 = FindBlendBetweenFaces(m2, w1);
    if (!t1 && (t1 = FindBlendBetweenFaces(m1, w1))) mouth1 = m1;
    CflFeature* t2 = FindBlendBetweenFaces(m1, w2);
    if (!t2 && (t2 = FindBlendBetweenFaces(m2, w2))) mouth2 = m2;
    auto* n1 = dynamic_cast<CMfgTurnFeature*>(FindFeatureOfFace(mouth1));
    auto* n2 = dynamic_cast<CMfgTurnFeature*>(FindFeatureOfFace(mouth2));
    CMfgPtrList top1 = FilletsOf(t1), top2 = FilletsOf(t2);
    const AQVList<int> l1 = FacesOfBlend(t1), l2 = FacesOfBlend(t2);
    AQVList<int> allBlendFaces = bottomBlendFaces;
    allBlendFaces.AddAllUnique(l1);
    allBlendFaces.AddAllUnique(l2);
    // A groove's top corner list: first 1 is the first corner's; what it held before is deleted.
    auto setTopCorner = [&](CMfgPtrList fillets, int first) {
        CMfgPtrList old;
        if (first) {
            groove->GetSideFilletFeaturesA(old);
            groove->SetSideFilletFeaturesA(fillets);
        } else {
            groove->GetSideFilletFeaturesB(old);
            groove->SetSideFilletFeaturesB(fillets);
        }
        DeleteFeatures(old);
    };
    // The element beside the mouth takes the blend at its end (its second end when the corner
    // comes first); the groove holds copies of its own.
    int handed1 = 0, handed2 = 0;
    if (!top1.IsEmpty() && n1) {
        AddOtherFaces(n1, l1);
        ReplaceCornerBlends(n1, top1, flag ? 0 : 1);
        handed1 = 1;
        setTopCorner(FilletsOf(t1), flag ? 1 : 0);
    }
    if (!top2.IsEmpty() && n2) {
        AddOtherFaces(n2, l2);
        ReplaceCornerBlends(n2, top2, flag ? 1 : 0);
        handed2 = 1;
        setTopCorner(FilletsOf(t2), flag ? 0 : 1);
    }
    if (groove->GetGrooveKind() == kFaceGroove) {
        // A face groove lists both top corners whether or not an element lies beside them.
        setTopCorner(FilletsOf(t1), flag ? 1 : 0);
        setTopCorner(FilletsOf(t2), flag ? 0 : 1);
        if (allBlendFaces.GetCount() > 0) groove->SetOtherFaces(allBlendFaces);
    }
    if (!handed1) DeleteFeatures(top1);
    if (!handed2) DeleteFeatures(top2);
}

int CMfgTurnFeatureMapper::GetCornerPoint(const TqvEdge& a, const TqvEdge& b, QVPosition& point) {
    TqvVertex ends[2][2];
    a.GetStartVertex(ends[0][0]);
    a.GetEndVertex(ends[0][1]);
    b.GetStartVertex(ends[1][0]);
    b.GetEndVertex(ends[1][1]);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            if (!ends[0][i].GetVertexEntity() || !ends[1][j].GetVertexEntity()) continue;
            double p[3], q[3];
            ends[0][i].GetPosition(p);
            ends[1][j].GetPosition(q);
            if (QVPosition(p) == QVPosition(q)) {
                point = QVPosition(p);
                return 1;
            }
        }
    return 1;
}

CMfgFeature* CMfgTurnFeatureMapper::FindFeatureOfFace(int face) const {
    const auto found = featuresOnFaces.find(face);
    if (face == 0 || found == featuresOnFaces.end() || found->second.empty()) return nullptr;
    return found->second.back();
}

void CMfgTurnFeatureMapper::ReplaceCornerBlends(CMfgTurnFeature* feature, const CMfgPtrList& blends, int first) {
    if (!feature) return;
    CMfgPtrList old;
    if (first) {
        feature->GetTopFilletFeatures(old);
        feature->SetTopFilletFeatures(blends);
    } else {
        feature->GetBottomFilletFeatures(old);
        feature->SetBottomFilletFeatures(blends);
    }
    // A blend listed again is kept.
    for (CMfgPtrList::POSITION pos = old.GetHeadPosition(); pos;) {
        CMfgPtrList::POSITION here = pos;
        if (blends.Find(old.GetNext(pos))) old.RemoveAt(here);
    }
    DeleteFeatures(old);
}

void CMfgTurnFeatureMapper::DeleteFeatures(CMfgPtrList& features) {
    while (!features.IsEmpty()) delete static_cast<CMfgFeature*>(features.RemoveHead());
}

CflFeature* CMfgTurnFeatureMapper::FindBlendBetweenFaces(int a, int b) {
    if (turnedBlends.GetCount() == 0 || a == 0 || b == 0) return nullptr;
    CflFeature* found = nullptr;
    for (int i = 0; i < turnedBlends.GetCount() && !found; ++i) {
        CflFeature* blend = turnedBlends[i];
        if (!blend || !blend->GetData()) continue;
        AQVList<int> sides = blend->GetData()->GetSide1Faces();
        sides.AddAll(blend->GetData()->GetSide2Faces());
        if (sides.Find(a) && sides.Find(b)) found = blend;
    }
    if (!found) return nullptr;
    auto oneOuterLoop = [](int face) {
        const MILResult<int> loops = CountFaceOuterLoops(MILFace(face));
        return loops.IsOk() && loops.Value() == 1;
    };
    if (oneOuterLoop(a) || oneOuterLoop(b)) {
        AQVList<int> concentric;
        CollectConcentricBlendFaces(found, concentric);
        found->GetData()->GetBlendFaces().AddAllUnique(concentric);
    }
    return found;
}

void CMfgTurnFeatureMapper::CollectConcentricBlendFaces(CflFeature* blend, AQVList<int>& faces) const {
    QVPosition centre;
    double radius = 0.0;
    if (!GetBlendCircle(blend, centre, radius)) return;
    for (int i = 0; i < turnedBlends.GetCount(); ++i) {
        CflFeature* other = turnedBlends[i];
        if (!other || other == blend) continue;
        QVPosition c;
        double r = 0.0;
        if (!GetBlendCircle(other, c, r) || !(c == centre) || std::fabs(r - radius) >= QV_RESABS) continue;
        const AQVList<int>* own = other->GetData() ? &other->GetData()->GetBlendFaces() : nullptr;
        faces.AddUnique(own && own->GetCount() > 0 ? (*own)[0] : 0);
    }
}

int CMfgTurnFeatureMapper::GetBlendCircle(CflFeature* blend, QVPosition& centre, double& radius) {
    if (!blend || !blend->GetEdgeFeatures()) return 0;
    const AQVList<int> edges = blend->GetEdgeFeatures()->GetEdgeTags();
    if (edges.GetCount() == 0 || edges[0] == 0) return 0;
    const QVEdge edge(edges[0]);
    if (GetEdgeCurveKind(edge) != 1) return 0;
    QVVector axis;
    return edge.GetCircleParams(centre, axis, radius) == 1 ? 1 : 0;
}
