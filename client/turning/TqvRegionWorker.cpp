#include "turning/TqvRegionWorker.h"

#include <set>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "containers/AQVLinList.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/AaqvFeature.h"
#include "millturn/grooves/TqvEdgeElement.h"
#include "millturn/grooves/TqvTurnedProfile.h"
#include "modelutil/FaceSurfaceParams.h"
#include "turning/callback/TurnAttributes.h"
#include "turning/geometry/TurnAxisGeometry.h"

namespace {

TqvRegionWorker* s_worker = nullptr;

// A cylinder or cone, a torus or a surface of revolution whose axis lies on the given axis.
int IsCoaxialTurnedFace(int face, const QVUnitVector& axis, const QVPosition& point) {
    int kind = 7, approximated = 0;
    QVPosition position;
    QVUnitVector direction;
    double first = 0.0, second = 0.0;
    if (!GetFaceSurfaceParamsEx(QVFace(face), kind, approximated, position, direction, first, second).IsOk())
        return 0;
    if (kind != 1 && kind != 3 && kind != 6) return 0;
    return AreAxesCollinear(direction, position, axis, point);
}

int IsCylinderOrCone(int face) {
    int kind = 7, approximated = 0;
    QVPosition position;
    QVUnitVector direction;
    double first = 0.0, second = 0.0;
    return GetFaceSurfaceParamsEx(QVFace(face), kind, approximated, position, direction, first, second).IsOk() &&
           kind == 1;
}

void DeleteRecords(AQV_Lin_List& records) {
    for (int i = 0; i < records.num_entry(); ++i) delete static_cast<AaqvFeature*>(records[i]);
    records.clear();
}

int Mapped(const AQVOrderedMap<int, int>& map, int face) {
    int value = 0;
    return map.Lookup(face, value) ? value : 0;
}

}  // namespace

TqvRegionWorker::~TqvRegionWorker() {
    delete recogniser;
    recogniser = nullptr;
    for (int i = 0; i < segments.GetCount(); ++i) delete segments[i];
    segments.RemoveAll();
    if (!resultBody.IsNull()) resultBody.DeleteBody();
    if (!turnedBody.IsNull()) turnedBody.DeleteBody();
}

TqvGrooveOptionValues TqvRegionWorker::OptionsFrom(const TqvRecognitionParams* given) {
    const TqvRecognitionParams defaults;
    const TqvRecognitionParams& p = given ? *given : defaults;
    TqvGrooveOptionValues o;
    o.cflSize1 = p.GetFirstTolerance();
    o.signatureOption = p.GetExtraSetting();
    o.genericGrooves = p.GetGenericGrooves();
    o.cflSize2 = p.GetSecondTolerance();
    if (!given) return o;
    o.interruptionTestOff = p.GetMultipleChildGrooves();
    o.only45DegreeChamfers = p.GetOnly45DegreeChamfers();
    if ((o.generalWidthSet = p.IsGrooveBaseWidthSet())) o.generalWidth = p.GetGrooveBaseWidth();
    if ((o.idWidthSet = p.IsInnerGrooveBaseWidthSet())) o.idWidth = p.GetInnerGrooveBaseWidth();
    if ((o.odWidthSet = p.IsOuterGrooveBaseWidthSet())) o.odWidth = p.GetOuterGrooveBaseWidth();
    if ((o.faceWidthSet = p.IsFaceGrooveBaseWidthSet())) o.faceWidth = p.GetFaceGrooveBaseWidth();
    if ((o.inclinedWallSet = p.IsGrooveLeadAngleSet())) o.inclinedWall = p.GetGrooveLeadAngle();
    o.veeGrooves = p.GetVeeGrooves();
    o.grooveAngle = p.GetMaxVeeGrooveAngle();
    o.dovetailGrooves = p.GetDovetailGrooves();
    o.contourGrooves = p.GetContourGrooves();
    o.radiusGrooves = p.GetRadiusGrooves();
    o.profileDefinitionPath = p.GetProfileDefinitionPath();
    o.endBlendRatio = p.GetExtraValue();
    o.nearStraightAngle = p.GetConcaveSignatureAngle();
    return o;
}

int TqvRegionWorker::RunMillTurnRoad(int body, const TqvMillTurnRequest& request, QVBody& turned,
                                     AQVOrderedMap<int, int>& map, QVBody& result,
                                     AQVOrderedMap<int, AQVList<int>>* faceSets, AQVList<int>* faces) {
    if (body == 0) return 0;
    TqvGrooveRecognizerPort* recognizer = MakeGrooveRecognizer(body);
    if (!recognizer) return 0;
    int turnedTag = 0;
    const int ok = recognizer->RunMillTurn(request, turnedTag) && turnedTag != 0;
    if (ok) {
        turned = QVBody(turnedTag);
        recognizer->GetFaceMap(map);
        result = QVBody(recognizer->CopyResultBody());
        if (faceSets) recognizer->GetFeatureFaces(*faceSets);
        if (faces) recognizer->GetResultFaces(*faces);
    }
    delete recognizer;
    return ok;
}

int TqvRegionWorker::MakeRegionTurnBody(int body, TqvRegion* region, QVBody& turned, AQVOrderedMap<int, int>& map,
                                        QVBody& result) {
    if (!region) return 0;
    AQVList<int> faces;
    region->GetFaces(faces);
    const int values[3] = {region->GetIndex(), region->GetEndFlag(), region->GetRegionCount()};
    TqvMillTurnRequest request;
    region->GetAxisPosition(request.axisPoint);
    region->GetAxisDirection(request.axisDirection);
    request.regionFaces = &faces;
    request.regionValues = values;
    return RunMillTurnRoad(body, request, turned, map, result, &featureFaces, nullptr);
}

int TqvRegionWorker::MakeAxisTurnBody(int body, const double direction[3], const double point[3], QVBody& turned,
                                      AQVOrderedMap<int, int>& map, QVBody& result) {
    if (!direction || !point) return 0;
    TqvMillTurnRequest request;
    for (int i = 0; i < 3; ++i) {
        request.axisPoint[i] = point[i];
        request.axisDirection[i] = direction[i];
    }
    return RunMillTurnRoad(body, request, turned, map, result, nullptr, nullptr);
}

int TqvRegionWorker::RecognizeRegionFeatures(int body, TqvRegion* region, int turnFlag, QVBody& turned,
                                             QVBody& result, AQVOrderedMap<int, int>& map,
                                             AQVOrderedMap<int, AQVList<int>>& faceSets, AQVList<int>* faces,
                                             int switch1, int switch2, double tolerance1, double tolerance2) {
    if (!region) return 0;
    AQVList<int> regionFaces;
    region->GetFaces(regionFaces);
    const int values[3] = {region->GetIndex(), region->GetEndFlag(), region->GetRegionCount()};
    TqvMillTurnRequest request;
    region->GetAxisPosition(request.axisPoint);
    region->GetAxisDirection(request.axisDirection);
    request.regionFaces = &regionFaces;
    request.regionValues = values;
    request.option1 = turnFlag;
    request.option2 = switch1;
    request.option3 = switch2;
    request.tolerance1 = tolerance1;
    request.tolerance2 = tolerance2;
    return RunMillTurnRoad(body, request, turned, map, result, &faceSets, faces);
}

int TqvRegionWorker::BuildTurnBody(int body, TqvRegion* region) {
    if (!region || body == 0) return 0;
    AQVList<int> faces;
    region->GetFaces(faces);
    double d[3], p[3];
    region->GetAxisDirection(d);
    region->GetAxisPosition(p);
    const QVVector direction(d);
    if (direction.len() < 1e-12) return 0;
    const QVUnitVector axis = normalise(direction);
    const QVPosition point(p);
    int coaxial = 0;
    for (int i = 0; i < faces.GetCount() && !coaxial; ++i) coaxial = IsCoaxialTurnedFace(faces[i], axis, point);
    if (!coaxial) return 0;
    QVBody turned, result;
    AQVOrderedMap<int, int> map;
    if (!MakeRegionTurnBody(body, region, turned, map, result)) return 0;
    if (!turnedBody.IsNull() && turnedBody.GetTag() != turned.GetTag()) turnedBody.DeleteBody();
    turnedBody = turned;
    if (!resultBody.IsNull()) resultBody.DeleteBody();
    resultBody = result;
    faceMap = map;
    if (!resultBody.IsNull()) {
        const QVFace first = resultBody.GetFirstFace();
        const QVLoop outer = first.IsNull() ? QVLoop() : first.GetOuterLoop();
        QVTagList coedges;
        if (!outer.IsNull()) outer.GetCoEdges(coedges);
        for (int i = 0; i < coedges.GetCount(); ++i) {
            const QVCoEdge coedge(coedges[i]);
            const MILResult<QVPosition> s = coedge.MILCoEdge::GetStartPos(), e = coedge.MILCoEdge::GetEndPos();
            const int curve = coedge.GetCurve().GetTag();
            if (!s.IsOk() || !e.IsOk() || curve == 0) continue;
            double a[3] = {s.Value().x(), s.Value().y(), s.Value().z()};
            double b[3] = {e.Value().x(), e.Value().y(), e.Value().z()};
            segments.Append(new QVProfileSegment(curve, a, b, 0));
        }
    }
    return 1;
}

int TqvRegionWorker::Run(int body, TqvRegion* region, AQVList<TqvFeature*>& features,
                         const TqvRecognitionParams* params) {
    if (!region || !BuildTurnBody(body, region)) return 0;
    delete recogniser;
    recogniser = MakeGrooveRecognizer(turnedBody.GetTag());
    if (!recogniser) return 0;
    QVTagList faces;
    turnedBody.GetAllFaces(faces);
    int cylinder = 0;
    for (int i = 0; i < faces.GetCount() && !cylinder; ++i) cylinder = IsCylinderOrCone(faces[i]);
    if (!cylinder) return 0;
    double p[3], d[3];
    const double z[3] = {0.0, 0.0, 1.0};
    region->GetAxisPosition(p);
    region->GetAxisDirection(d);
    const int framed = recogniser->SetupFrameFromAxis(p, d, z);
    recogniser->SetFaceMap(faceMap);
    AQVList<int> regionFaces;
    if (params) params->GetFaces(regionFaces);
    recogniser->SetRegionFaces(regionFaces);
    if (!framed) return 0;
    CollectFeatures(recogniser, features, params);
    return 1;
}

int TqvRegionWorker::CollectFeatures(TqvGrooveRecognizerPort* recognizer, AQVList<TqvFeature*>& features,
                                     const TqvRecognitionParams* params) {
    if (!recognizer) return 0;
    recognizer->SetOptions(OptionsFrom(params));
    const int collect = params ? params->GetPrePassSwitch() : 0;
    const int match = params ? params->GetTemplateMatchingSwitch() : 0;
    const int post = params ? params->GetPostPassSwitch() : 0;
    recognizer->BuildProfile();
    recognizer->ApplyProfileOptions();
    AQV_Lin_List all, user, candidates, matched;
    int failed = 0;
    recognizer->AddUserProfileFeatures(user);
    all.add(user);
    user.clear();
    if (collect) recognizer->BuildCandidates(candidates);
    if (match) {
        if (!recognizer->MatchGrooves(candidates, matched)) failed = 1;
        all.add(matched);
        matched.clear();
    }
    DeleteRecords(candidates);
    if (!failed && post && !recognizer->AddProfileFeatures(all)) failed = 1;
    if (failed) {
        DeleteRecords(all);
        return 0;
    }
    all.reverse();
    recognizer->FinishFeatures(all);
    const QVTransf back = recognizer->GetFromProfileTransf();
    for (int i = 0; i < all.num_entry(); ++i)
        if (auto* record = static_cast<AaqvFeature*>(all[i])) record->SetPlacement(back);
    AQVList<TqvFeature*> made;
    MakeTurnedFeatures(all, made);
    all.clear();
    MapFeatureFaces(made);
    for (int i = 0; i < made.GetCount(); ++i) features.Append(made[i]);
    return features.GetCount();
}

void TqvRegionWorker::MapFeatureFaces(AQVList<TqvFeature*>& features) {
    // Profile entities and edge elements are shared between turned features (the recognizer's
    // profile holds them); each is rewritten once, or a second pass would map an already mapped
    // face again.
    std::set<const void*> done;
    auto mapElement = [&](TqvEdgeElement* element) {
        if (!element || !done.insert(element).second) return;
        const int second = Mapped(faceMap, element->firstFace.GetTag());
        element->secondFace = QVFace(second);
        AQVList<int> coincident;
        if (featureFaces.Lookup(second, coincident)) element->faceTags = coincident;
    };
    for (int f = 0; f < features.GetCount(); ++f) {
        TqvFeature* feature = features[f];
        if (!feature) continue;
        for (int i = 0; i < feature->GetEdgeCount(); ++i) {
            TqvEdge handle;
            feature->GetEdge(handle, i);
            AaqvEdge* edge = nullptr;
            handle.GetEntity(edge);
            if (!edge || !done.insert(edge).second) continue;
            edge->SetModelFace(QVFace(Mapped(faceMap, edge->GetModelFace().GetTag())));
            AQVList<TqvEdgeElement*> elements;
            edge->GetElements(elements);
            for (int k = 0; k < elements.GetCount(); ++k) mapElement(elements[k]);
        }
        if (feature->GetFeatureClass() == 0 && feature->GetFeature()) {
            mapElement(feature->GetFeature()->GetFirstElement());
            mapElement(feature->GetFeature()->GetLastElement());
        }
    }
}

void aqv_turn_create_worker() { s_worker = new TqvRegionWorker; }

TqvRegionWorker* aqv_turn_get_worker() { return s_worker; }

void aqv_turn_release_features(AQVList<TqvFeature*>& features) {
    for (int i = 0; i < features.GetCount(); ++i) delete features[i];
    features.RemoveAll();
    delete s_worker;
    s_worker = nullptr;
    if (GetTurnPartLinkAttribDef()) DeletePartLinkAttribDef();
    if (GetTurnHcsLinkAttribDef()) DeleteHcsLinkAttribDef();
    if (GetTurnMaxFeatAttribDef()) DeleteMaxFeatAttribDef();
}
