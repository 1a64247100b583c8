#include "process/CMfgLocalProcess.h"

#include <cmath>
#include <memory>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/RecognitionAttribs.h"
#include "featuremodel/AqvProgress.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/FeatureLists.h"
#include "featuremodel/QVHoleRecords.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "grouping/CMfgFeatureGrouper.h"
#include "modelutil/FaceInsidePoints.h"
#include "modelutil/TopologyAccessors.h"
#include "process/CMfgBlendFeatureUtil.h"
#include "process/CMfgFeatureListUtil.h"
#include "process/CMfgMapperRegistry.h"
#include "process/CMfgMappingContext.h"
#include "process/CMfgModuleMapper.h"
#include "process/CMfgRunGuards.h"
#include "process/CMfgUserFeatureMapper.h"
#include "process/RecognitionLibrary.h"
#include "profiles/QVFaceUtil.h"

namespace {

}  // namespace

void CMfgLocalProcess::SelectUserFeaturesOnly() {
    recognizeHoles = recognizeCompoundHoles = recognizePockets = includeFilletedPockets = 0;
    recognizeGenericMilling = 0;
    userFeaturesOnly = 1;
}

void CMfgLocalProcess::SetCAxis(const double direction[3], const double point[3]) {
    for (int i = 0; i < 3; ++i) {
        cAxisDirection[i] = direction ? direction[i] : 0.0;
        cAxisPoint[i] = point ? point[i] : 0.0;
    }
    const double length = std::sqrt(cAxisDirection[0] * cAxisDirection[0] + cAxisDirection[1] * cAxisDirection[1] +
                                    cAxisDirection[2] * cAxisDirection[2]);
    cAxisGiven = length > 1e-8 ? 1 : 0;
}

void CMfgLocalProcess::GetCAxis(double direction[3], double point[3]) const {
    for (int i = 0; i < 3; ++i) {
        if (direction) direction[i] = cAxisDirection[i];
        if (point) point[i] = cAxisPoint[i];
    }
}

std::vector<CMfgMapperKind> CMfgLocalProcess::PlanMappers() const {
    std::vector<CMfgMapperKind> plan;
    GeneralRecognitionOptions general;
    options.GetMillOptions(general);
    BodyOrientationOptions orientation;
    options.GetBodyOrientation(orientation);
    double x, y, z;
    options.GetSetupDirection(x, y, z);
    const int directed = std::sqrt(x * x + y * y + z * z) > 1e-8 && options.GetSetupDirectionSwitch() == 0;
    const int fast = options.GetFastRecognition();
    if (recognizeHoles || recognizeCompoundHoles) plan.push_back(CMfgMapperKind::Hole);
    if (recognizeCAxisFeatures) plan.push_back(CMfgMapperKind::GenericMilling);
    if (recognizePockets || includeFilletedPockets) {
        if (!fast && !directed && orientation.GetBodySense() != 0) plan.push_back(CMfgMapperKind::CorePocket);
        if (general.GetUseMcPocket() == 1 || fast || orientation.GetBodySense() == 0)
            plan.push_back(CMfgMapperKind::McPocket);
    }
    if (recognizeGenericMilling) plan.push_back(CMfgMapperKind::GenericMilling);
    if (userFeaturesOnly == 1) plan.push_back(CMfgMapperKind::UserFeature);
    return plan;
}

CMfgModuleMapper* CMfgLocalProcess::CreateMapper(CMfgMapperKind kind) {
    if (kind == CMfgMapperKind::UserFeature) return new CMfgUserFeatureMapper;
    CMfgMapperRequest request{kind};
    request.process = this;
    return CreateRegisteredMapper(request);
}

void CMfgLocalProcess::WidenPicks(AQVList<int>& picks) const {
    if (selectionMode != IncludeNeighbours) return;
    const AQVList<int> given(picks);
    for (int i = 0; i < given.GetCount(); ++i) {
        QVTagList neighbours;
        GetAdjacentFacesByLoop(QVFace(given[i]), neighbours, nullptr, nullptr);
        for (int n = 0; n < neighbours.GetCount(); ++n) picks.AddUnique(neighbours[n]);
    }
}

int CMfgLocalProcess::PassesPicks(CMfgFeature* feature, const AQVList<int>& picks) const {
    AQVList<int> faces;
    feature->GetFaces(faces);
    auto test = [&](const AQVList<int>& list) {
        if (list.GetCount() == 0) return 0;
        int all = 1, any = 0;
        for (int i = 0; i < list.GetCount(); ++i) {
            if (picks.Find(list[i]))
                any = 1;
            else
                all = 0;
        }
        return selectionMode == FacePick ? all : any;
    };
    if (test(faces)) return 1;
    auto* milling = dynamic_cast<CMfgMillingFeature*>(feature);
    if (relaxedSlotTest && feature->GetType() == 6 && milling) {
        AQVList<int> floors;
        milling->GetSSFs(floors);
        milling->GetTFFs(floors);
        milling->GetBFFs(floors);
        AQVList<int> rest(faces);
        rest.RemoveList(floors);
        if (test(rest)) return 1;
    }
    if (selectionMode == SmartFacePick && feature->GetType() == 8) {
        GeneralRecognitionOptions general;
        options.GetMillOptions(general);
        if (general.GetOpenSlotsWithIslands() || general.GetGenericProtrusions()) {
            for (int i = 0; i < faces.GetCount(); ++i) {
                QVTagList neighbours;
                GetAdjacentFacesByLoop(QVFace(faces[i]), neighbours, nullptr, nullptr);
                for (int n = 0; n < neighbours.GetCount(); ++n)
                    if (picks.Find(neighbours[n])) return 1;
            }
        }
    }
    return 0;
}

void CMfgLocalProcess::FilterLocalFeatures(CMfgPtrList& features) {
    const int marked = accumulated.IsEmpty() ? 0 : 1;
    if (marked) MarkFeatureFaces(accumulated);
    for (int i = 0; i < features.GetCount();) {
        CMfgFeature* feature = FeatureView(features).At(i);
        if (!feature) {
            ++i;
            continue;
        }
        int keep = PassesPicks(feature, pickedFaces);
        if (keep && marked) {
            AQVList<int> faces;
            feature->GetFaces(faces);
            CMfgPtrList owners;
            for (int f = 0; f < faces.GetCount(); ++f) {
                CMfgFaceAttribute* mark = FindFaceFeatureAttrib(QVFace(faces[f]));
                if (!mark) continue;
                CMfgPtrList onFace;
                mark->GetFeatures(onFace);
                for (CMfgPtrList::POSITION pos = onFace.GetHeadPosition(); pos;) {
                    void* owner = onFace.GetNext(pos);
                    if (owner && !owners.Find(owner)) owners.AddTail(owner);
                }
            }
            for (CMfgPtrList::POSITION pos = owners.GetHeadPosition(); pos && keep;) {
                AQVList<int> ownerFaces;
                static_cast<CMfgFeature*>(owners.GetNext(pos))->GetFaces(ownerFaces);
                int all = 1;
                for (int f = 0; f < faces.GetCount() && all; ++f)
                    if (!ownerFaces.Find(faces[f])) all = 0;
                if (all) keep = 0;  // a duplicate of an earlier feature
            }
            if (keep && !owners.IsEmpty() && CoversFeatureFaces(feature, owners))
                TakeOverCoveredFeatures(feature, owners, accumulated);
        }
        if (keep) {
            ++i;
            continue;
        }
        DeleteFeatureKeepingIslands(features, i);
    }
    if (marked) ClearFeatureFaceMarks();
}

int CMfgLocalProcess::Run(int* workBody, CMfgPtrList& features, int* referenceBody) {
    int reference = referenceBody ? *referenceBody : 0;
    int working = workBody ? *workBody : 0;

    // 1-2: recognition on the reference body; the options of the run.
    aqv_begin_body_recognition(reference, "TRXL-AQV");
    CMfgRecognitionOptions run;
    GetOptions(run);
    GeneralRecognitionOptions general;
    run.GetMillOptions(general);
    // The comparison mode of the simplified geometry is the run's, and it stays so after the run.
    SetQVGlobalMode(2, run.GetSimplifiedGeometry() ? 1 : 0);
    double setup[3];
    run.GetSetupDirection(setup[0], setup[1], setup[2]);
    const int setupGiven = std::sqrt(setup[0] * setup[0] + setup[1] * setup[1] + setup[2] * setup[2]) > 1e-8;

    // 3-4: the picks and the mapper list.
    WidenPicks(pickedFaces);
    std::vector<std::unique_ptr<CMfgModuleMapper>> mappers;
    BodyOrientationOptions orientation;
    run.GetBodyOrientation(orientation);
    // The C-axis generic milling mapper is planned before the pockets, the plain one after them.
    CMfgModuleMapper* cAxisMapper = nullptr;
    CMfgModuleMapper* plainMillingMapper = nullptr;
    int millingSeen = 0;
    for (CMfgMapperKind kind : PlanMappers()) {
        const int isMilling = kind == CMfgMapperKind::GenericMilling;
        const int isCAxis = isMilling && recognizeCAxisFeatures && millingSeen == 0;
        millingSeen += isMilling;
        std::unique_ptr<CMfgModuleMapper> mapper(CreateMapper(kind));
        if (!mapper) continue;
        if (kind == CMfgMapperKind::Hole || kind == CMfgMapperKind::McPocket)
            mapper->SetBodySense(orientation.GetBodySense());
        if (isCAxis) {
            // The C-axis step recognizes against the process's axis.
            mapper->SetSetupAxis(cAxisDirection, cAxisPoint);
            mapper->SetUseDirection(1);
            cAxisMapper = mapper.get();
        }
        else if (isMilling)
            plainMillingMapper = mapper.get();
        mappers.push_back(std::move(mapper));
    }
    const int claimFaces = recognizeCAxisFeatures && recognizeGenericMilling;
    claimedFaces.RemoveAll();
    CMfgPtrList cAxisLeftovers;

    // 5, 7: the context and the current face list on the working body.
    const int workingAfterSetUp = working;
    CMfgMappingContext context(reference);
    context.SetFaceMap(context.BuildFaceMap(&working, &reference));
    AQVList<int> current;
    context.TranslateFaceList(&reference, &working, pickedFaces, current);
    // 6: in directed mode the faces near the region each pick forms along the set-up direction
    // replace the picks; their reference faces are the directed faces.
    const int directed = setupGiven && run.GetSetupDirectionSwitch() == 0;
    AQVList<int> directedFaces;
    if (directed) {
        SetQVGlobalMode(3, orientation.GetBodySense());
        AQVList<int> near;
        QVFaceUtil().CollectFacesAlongDirection(working, current, near, QVUnitVector(setup[0], setup[1], setup[2]));
        current = near;
        context.MapFaceTags(context.GetFaceMap(), current, directedFaces, 0);
        SetQVGlobalMode(3, 1);
    }
    context.SetOptions(&run);

    // 8: the mapping loop; each mapper sees the faces the earlier ones left.
    for (size_t index = 0; index < mappers.size(); ++index) {
        CMfgModuleMapper* mapper = mappers[index].get();
        mapper->SetLocalProcess(this);
        mapper->SetLocalMode(selectionMode);
        if (current.GetCount() == 0) break;
        if (mapper == plainMillingMapper && !cAxisLeftovers.IsEmpty()) {
            // What the C-axis step left that no later mapper claimed joins the features.
            TrimGenericMillingPockets(cAxisLeftovers);
            KeepUnclaimedFeatures(cAxisLeftovers);
            accumulated.AddTailList(&cAxisLeftovers);
            cAxisLeftovers.RemoveAll();
        }
        mapper->AddInputFeatures(accumulated);
        CMfgPtrList mapped;
        int outBody = 0;
        runFaces = current;
        if (!mapper->MapLocal(current, &working, mapped, &outBody, &context)) {
            FeatureView::DeleteAll(mapped);
            continue;
        }
        // An out body that is no live entity is not taken.
        if (outBody != 0 && MDLIsEntity(outBody)) working = outBody;
        AQVList<int> cAxisPocketFaces;
        if (mapper == cAxisMapper) {
            SplitCAxisFeatures(mapped, cAxisLeftovers);
            for (int f = 0; f < cAxisLeftovers.GetCount(); ++f)
                if (CMfgFeature* left = FeatureView(cAxisLeftovers).At(f); left && left->GetType() == 4)
                    left->GetFaces(cAxisPocketFaces);
            // Without a plain generic milling step nobody takes the leftovers up: the C-axis mapper
            // takes its generic features back.
            if (!plainMillingMapper) cAxisMapper->RemoveGenericFeatures(cAxisLeftovers);
        }
        // The plain generic milling step's features are trimmed by the earlier ones instead of
        // being filtered against the picks.
        if (mapper == plainMillingMapper)
            TrimGenericMillingPockets(mapped);
        else
            FilterLocalFeatures(mapped);
        if (claimFaces && index > 0 && mapper != cAxisMapper && mapper != plainMillingMapper)
            RecordClaimedFaces(mapped);
        // Faces of hole chains still in the selection are taken; later mappers do not see them.
        AQVList<int> holeFaces;
        CollectSelectedHoleFaces(mapped, holeFaces);
        accumulated.AddTailList(&mapped);
        // The faces of the body handed on whose reference faces were picked.
        const CMfgFaceMap map = context.GetFaceMap();
        QVTagList bodyFaces;
        MILBody(working).GetAllFaces(bodyFaces);
        AQVList<int> next;
        for (int f = 0; f < bodyFaces.GetCount(); ++f) {
            int r = 0;
            if (!map.Lookup(bodyFaces[f], r)) continue;
            if (directed ? directedFaces.Find(r)
                         : pickedFaces.Find(r) && !holeFaces.Find(r) && !cAxisPocketFaces.Find(r))
                next.AddUnique(bodyFaces[f]);
        }
        current = next;
    }
    // Leftovers of the C-axis step that no plain generic milling step took up are not kept.
    FeatureView::DeleteAll(cAxisLeftovers);
    claimedFaces.RemoveAll();

    // 9: chamfers and fillets on the picked faces that no feature covers.
    if (!(setupGiven && run.GetSetupDirectionSwitch() == 0) &&
        (run.GetRecognizeFillets() == 1 || run.GetRecognizeChamfers() == 1)) {
        CMfgBlendFeatureUtil blends;
        blends.BeginBlendRecognition();
        blends.RecognizeBlendFeaturesOnFaces(pickedFaces, accumulated, run.GetRecognizeFillets() == 1,
                                             run.GetRecognizeChamfers() == 1, run.GetIsolatedFilletAngle());
        blends.EndBlendRecognition();
    }

    // 10: the mappers go; the features are handed over with the last body.
    mappers.clear();
    if (workBody) *workBody = working;
    features.AddTailList(&accumulated);
    accumulated.RemoveAll();

    // 11-12: grouping (the C-axis step only while the application lets the run go on),
    // interpretation order and the direction filters.
    {
        CMfgFeatureGrouper grouper(&run);
        if (recognizeCAxisFeatures && !aqv_check_user_abort())
            grouper.RegroupCAxisPockets(reference, features, recognizeCAxisFeatures);
        grouper.Run(features);
    }
    CMfgFeatureListUtil().OrderInterpretations(features);
    if (general.GetPreferredDirectionCount() > 0) {
        double directions[3 * GeneralRecognitionOptions::kMaxPreferredDirections];
        const int n = general.GetPreferredDirections(directions);
        CMfgFeaturePostProcessor post;
        post.SetDirections(n, directions);
        post.SetRemoveInvalid(general.GetIgnoreOtherClueDirections());
        post.Run(features);
    }
    if (setupGiven && run.GetSetupDirectionSwitch()) {
        CMfgFeaturePostProcessor post;
        post.SetDirections(1, setup);
        post.SetRemoveInvalid(1);
        post.Run(features);
    }

    // 13: bosses inside pockets and slots become their islands.
    if (general.GetIsolatedCornerProtrusions() == 0 && bossPocketPass == 1) {
        int body = workingAfterSetUp;
        RunBossPocketPass(&body, features, &reference);
    }

    // 14: recognition on the reference body ends.
    aqv_end_body_recognition(reference);
    return features.GetCount();
}

namespace {

// The first face of a body's list that holds a point, edges included; the face in a given place is
// asked first. A face can hold the point only when its box, grown past the on-face tolerance, does;
// the box test spares the closest-point query on nearly every face, which keeps large bodies from
// costing faces x faces such queries. A face without a box is always asked. The boxes are made only
// when a search needs them.
class FirstHolderSearch {
public:
    explicit FirstHolderSearch(const QVTagList& faces) : faces(faces) {}

    // The point lies inside a face of another body off its edges, and the face in `place` is most
    // often that face's copy: it is asked first whether it holds the point off its edges too. Faces
    // of one body meet only on edges, so no other face holds a point inside that face, and the
    // search in list order would find that same face.
    int Find(const QVPosition& p, int place) {
        if (place >= 0 && place < faces.num_entry() && IsPointOnFace(QVFace(faces[place]), p, 1))
            return faces[place];
        if (boxes.empty()) {
            boxes.reserve(faces.num_entry());
            for (int j = 0; j < faces.num_entry(); ++j) {
                QVBox box = QVFace(faces[j]).GetBox();
                if (!box.empty()) box.expand(1e-5);
                boxes.push_back(box);
            }
        }
        for (int j = 0; j < faces.num_entry(); ++j)
            if (MayHold(boxes[j], p) && IsPointOnFace(QVFace(faces[j]), p, 0)) return faces[j];
        return 0;
    }

private:
    static bool MayHold(const QVBox& box, const QVPosition& p) {
        if (box.empty()) return true;
        const QVPosition lo = box.low(), hi = box.high();
        return p.x() >= lo.x() && p.x() <= hi.x() && p.y() >= lo.y() && p.y() <= hi.y() && p.z() >= lo.z() &&
               p.z() <= hi.z();
    }

    const QVTagList& faces;
    std::vector<QVBox> boxes;
};

}  // namespace

int CMfgLocalProcess::BuildFaceCorrespondence(int* bodyA, int* bodyB) {
    QVTagList facesA, facesB;
    if (bodyA && *bodyA) MILBody(*bodyA).GetAllFaces(facesA);
    if (facesA.num_entry() == 0) return 0;
    if (bodyB && *bodyB) MILBody(*bodyB).GetAllFaces(facesB);
    if (facesB.num_entry() == 0) return 0;
    FirstHolderSearch search(facesB);
    for (int i = 0; i < facesA.num_entry(); ++i) {
        const int a = facesA[i];
        const int b = search.Find(GetFaceInteriorPoint(QVFace(a)), i);
        if (!faceCorrespondence.Contains(a)) faceCorrespondence.SetAt(a, b);
    }
    return 1;
}

int CMfgLocalProcess::BuildCopyCorrespondence(int* body, int* copy) {
    QVTagList faces, copyFaces;
    if (body && *body) MILBody(*body).GetAllFaces(faces);
    if (copy && *copy) MILBody(*copy).GetAllFaces(copyFaces);
    if (faces.num_entry() == 0 || copyFaces.num_entry() != faces.num_entry())
        return BuildFaceCorrespondence(body, copy);
    FirstHolderSearch search(copyFaces);
    for (int i = 0; i < faces.num_entry(); ++i) {
        const int a = faces[i];
        // A point found inside face a off its edges lies so inside its copy, the face in a's place
        // on the same geometry, which the search would find first. A face without such a point
        // takes its corner point, or none, and the search as BuildFaceCorrespondence makes it.
        const MILResult<QVPosition> inside = GetPointInsideFace(QVFace(a));
        int b = 0;
        if (inside.GetStatus() == MIL_OK)
            b = copyFaces[i];
        else
            b = search.Find(inside.GetStatus() == MIL_NOT_APPLICABLE ? GetPointInsideFaceAtCorner(QVFace(a))
                                                                    : inside.Value(),
                            i);
        if (!faceCorrespondence.Contains(a)) faceCorrespondence.SetAt(a, b);
    }
    return 1;
}

int CMfgLocalProcess::TranslateFaces(const AQVList<int>& in, AQVList<int>& out) const {
    for (int i = 0; i < in.GetCount(); ++i) {
        int image = 0;
        if (faceCorrespondence.Lookup(in[i], image)) out.Append(image);
    }
    return in.GetCount();
}

void CMfgLocalProcess::SplitCAxisFeatures(CMfgPtrList& features, CMfgPtrList& leftovers) {
    for (int i = 0; i < features.GetCount();) {
        CMfgFeature* feature = FeatureView(features).At(i);
        const int type = feature ? feature->GetType() : 0;
        if (type == 5 || (type >= 52 && type <= 54)) {
            ++i;
            continue;
        }
        features.RemoveAt(features.FindIndex(i));
        if (feature) leftovers.AddTail(feature);
    }
}

void CMfgLocalProcess::RecordClaimedFaces(CMfgPtrList& features) {
    for (int i = 0; i < features.GetCount(); ++i) {
        CMfgFeature* feature = FeatureView(features).At(i);
        if (!feature) continue;
        AQVList<int> faces;
        feature->GetFaces(faces);
        for (int f = 0; f < faces.GetCount(); ++f) claimedFaces.SetAt(faces[f], feature);
    }
}

void CMfgLocalProcess::KeepUnclaimedFeatures(CMfgPtrList& features) {
    for (int i = 0; i < features.GetCount();) {
        CMfgFeature* feature = FeatureView(features).At(i);
        int claimed = 0;
        if (feature) {
            AQVList<int> faces;
            feature->GetFaces(faces);
            for (int f = 0; f < faces.GetCount() && !claimed; ++f) claimed = claimedFaces.Contains(faces[f]);
        }
        if (!claimed) {
            ++i;
            continue;
        }
        features.RemoveAt(features.FindIndex(i));
        CMfgFeatureGrouper().DetachFeature(feature);
        delete feature;
    }
}

void CMfgLocalProcess::TrimGenericMillingPockets(CMfgPtrList& features) {
    CMfgPtrList earlier(accumulated);
    earlier.AddTailList(&priorFeatures);
    if (earlier.IsEmpty()) return;
    MarkFeatureFaces(earlier);
    for (int i = 0; i < features.GetCount();) {
        CMfgFeature* feature = FeatureView(features).At(i);
        auto* pocket = dynamic_cast<CMfgMillingFeature*>(feature);
        if (!pocket || feature->GetType() != 4) {
            ++i;
            continue;
        }
        AQVList<int> faces;
        pocket->GetFaces(faces);
        AQVList<int> owned;
        for (int f = 0; f < faces.GetCount(); ++f) {
            CMfgFaceAttribute* mark = FindFaceFeatureAttrib(QVFace(faces[f]));
            CMfgPtrList owners;
            if (mark) mark->GetFeatures(owners);
            // A face counts as owned by an earlier feature, not by the pocket itself.
            for (CMfgPtrList::POSITION pos = owners.GetHeadPosition(); pos;)
                if (owners.GetNext(pos) != feature) {
                    owned.Append(faces[f]);
                    break;
                }
        }
        if (owned.GetCount() > 0) {
            // Every face list that makes up the pocket's faces gives up the owned faces.
            AQVList<int> list;
            auto trim = [&](auto get, auto set) {
                list.RemoveAll();
                (pocket->*get)(list);
                list.RemoveList(owned);
                (pocket->*set)(list);
            };
            trim(&CMfgMillingFeature::GetCSFs, &CMfgMillingFeature::SetCSFs);
            trim(&CMfgMillingFeature::GetCEFs, &CMfgMillingFeature::SetCEFs);
            trim(&CMfgMillingFeature::GetBFFs, &CMfgMillingFeature::SetBFFs);
            trim(&CMfgMillingFeature::GetTFFs, &CMfgMillingFeature::SetTFFs);
            trim(&CMfgMillingFeature::GetSFFs, &CMfgMillingFeature::SetSFFs);
            trim(&CMfgMillingFeature::GetToolFFs, &CMfgMillingFeature::SetToolFFs);
            trim(&CMfgMillingFeature::GetEndFFs, &CMfgMillingFeature::SetEndFFs);
        }
        AQVList<int> left;
        pocket->GetFaces(left);
        if ((owned.GetCount() > 0 || faces.GetCount() == 0) && left.GetCount() == 0) {
            features.RemoveAt(features.FindIndex(i));
            CMfgFeatureGrouper().DetachFeature(feature);
            delete feature;
            continue;
        }
        ++i;
    }
    ClearFeatureFaceMarks();
}

void CMfgLocalProcess::CollectSelectedHoleFaces(CMfgPtrList& features, AQVList<int>& faces) {
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        auto* feature = static_cast<CMfgFeature*>(features.GetNext(pos));
        if (!feature || feature->GetCategory() != 0) continue;
        auto* chain = dynamic_cast<CMfgHoleChain*>(feature);
        QVHoleChain* record = chain ? chain->GetHoleChain() : nullptr;
        if (!record || record->suppressible != 1) continue;
        AQVList<int> own;
        feature->GetFaces(own);
        faces.AddAllUnique(own);
    }
}
