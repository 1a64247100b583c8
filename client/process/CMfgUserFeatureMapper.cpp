/*
 * Turns what the recognizer finds for the selected faceset templates into features whose faces
 * belong to the reference body. Both entries end in one routine that stores the context and its
 * face map, runs the library and converts each result; the conversion steps read that stored pair,
 * so it must be set before them. Frames are related in a separate pass after all features exist,
 * because the seed of a group may come after other instances. The finished features then go to the
 * caller's list, while the mapper's own list keeps plain pointers to them.
 */
#include "process/CMfgUserFeatureMapper.h"

#include <cctype>
#include <vector>

#include "containers/AQVLinList.h"
#include "featuremodel/AqvProgress.h"
#include "featuremodel/CMfgUserFeature.h"
#include "ffeature/control/AqvNotification.h"
#include "geometry/QVTransf.h"
#include "modelutil/GeometryRecordCaches.h"
#include "process/CMfgProcess.h"
#include "udf/UdfFeature.h"
#include "udf/UdfLibrary.h"
#include "udf/UdfTemplate.h"

namespace {

// Progress codes of the run.
constexpr int kProgressStart = 44;
constexpr int kProgressMapped = 46;

// Two null names count as equal; a null and a text do not.
int SameNameIgnoringCase(const char* a, const char* b) {
    if (!a || !b) return a == b ? 1 : 0;
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return 0;
    // The loop stops where the shorter name ends, so only names that end together match: Slot
    // against slot2 leaves the terminator against 2 and gives 0.
    return *a == *b ? 1 : 0;
}

// Null when the feature has no template, when the template is not a faceset template, or when it
// carries no data. Callers take null as the reason to pass over the feature.
UdfFacesetTemplateData* DataOf(UdfFacesetFeature* recognized) {
    auto* source = recognized ? dynamic_cast<UdfFacesetTemplate*>(recognized->GetTemplate()) : nullptr;
    return source ? source->GetFacesetData() : nullptr;
}

// The transform of a frame: its absolute origin as translation and its matrix as affine part.
int AbsoluteTransf(const CMfgFeatureFrame* frame, QVTransf& out) {
    double origin[3], matrix[9];
    if (!frame || !frame->GetAbsoluteOrigin(origin) || !frame->GetAbsoluteMatrix(matrix)) return 0;
    QVMatrix m;
    // The nine numbers are stored row by row, so element (1, 2) comes from matrix[5]. RelateFrames
    // writes its result back in the same layout.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.set_element(i, j, matrix[3 * i + j]);
    out = QVTransf(m, QVVector(origin[0], origin[1], origin[2]), 1.0, 1, 0, 0);
    return 1;
}

}  // namespace

CMfgUserFeatureMapper::~CMfgUserFeatureMapper() {
    aqv_clear_record_cache();
    aqv_clear_array_cache();
    m_ownFeatures.RemoveAll();
    m_context = nullptr;
}

void CMfgUserFeatureMapper::SetContext(CMfgMappingContext* context) {
    m_context = context;
    // A null context leaves the earlier face map in place; MapUserFeatures then answers 0 because
    // the context itself is null.
    if (context) m_faceMap = context->GetFaceMap();
}

int CMfgUserFeatureMapper::Map(int* workBody, CMfgPtrList& features, int* outBody, CMfgMappingContext* context) {
    return Recognize(nullptr, workBody, features, outBody, context, m_automaticProcess);
}

int CMfgUserFeatureMapper::MapLocal(AQVList<int>& faces, int* workBody, CMfgPtrList& features, int* outBody,
                                    CMfgMappingContext* context) {
    return Recognize(&faces, workBody, features, outBody, context, m_localProcess);
}

int CMfgUserFeatureMapper::Recognize(const AQVList<int>* faces, int* workBody, CMfgPtrList& features, int* outBody,
                                     CMfgMappingContext* context, CMfgProcess* process) {
    if (!context || !process) return 0;
    const int body = workBody ? *workBody : 0;
    if (outBody) *outBody = body;
    m_context = context;
    if (body == 0) return 0;
    m_faceMap = context->GetFaceMap();

    CMfgProgressRecord progress(kProgressStart, nullptr);
    if (aqv_invoke_progress_callback(&progress) == 0) return 0;

    // Each selected template once.
    AQV_Lin_List* selected = CMfgProcess::GetSelectedFacesetTemplates();
    // The list is null until StartUserFeatureTemplates has made it, and again after
    // EndUserFeatureTemplates.
    if (!selected) return 0;
    UdfTemplateList templates;
    for (int i = 0; i < selected->num_entry(); ++i)
        if (auto* source = static_cast<UdfFacesetTemplate*>((*selected)[i])) templates.AddUnique(source);

    UdfFeatureList recognized;
    try {
        if (faces)
            udf_recognize_templates_local(body, *faces, templates, recognized);
        else
            udf_recognize_templates(body, templates, recognized);
        udf_compute_feature_orientations(recognized);
        progress.SetCode(kProgressMapped);
    } catch (...) {
        // The library may have filled part of the list before it threw, so whatever is there is
        // released and nothing reaches the caller.
        udf_delete_features(recognized);
        return 0;
    }
    // The answer is not looked at here: recognition is done, and its results are still mapped and
    // handed over.
    aqv_invoke_progress_callback(&progress);
    MapUserFeatures(recognized);
    // Has to follow the mapping, which reads faces, flags and placement out of these objects.
    udf_delete_features(recognized);
    features.AddTailList(&m_ownFeatures);
    return m_ownFeatures.IsEmpty() ? 0 : 1;
}

int CMfgUserFeatureMapper::MapUserFeatures(AQVList<UdfFacesetFeature*>& recognized) {
    if (!m_context) return 0;
    // The features of an earlier call belong to its caller (who may have deleted them): only the
    // features made now are related and handed over.
    m_ownFeatures.RemoveAll();
    for (int i = 0; i < recognized.GetCount(); ++i) {
        UdfFacesetFeature* found = recognized[i];
        if (!found || !DataOf(found)) continue;
        auto* feature = new CMfgUserFeature(found->GetFeatureName());
        feature->SetCategory(6);
        AQVList<int> slot1, slot2, bottom, contour;
        found->GetFeatureFaces(slot1);
        found->GetBaseFaces(slot2);
        found->GetBottomAndContourFaces(bottom, contour);
        AQVList<int> base, own, bottomOut, contourOut;
        // The recognizer answers with faces of the working body. All four lists pass through the
        // stored face map before the feature gets them.
        m_context->MapFaceTags(m_faceMap, slot2, base, 0);
        m_context->MapFaceTags(m_faceMap, slot1, own, 0);
        m_context->MapFaceTags(m_faceMap, bottom, bottomOut, 0);
        m_context->MapFaceTags(m_faceMap, contour, contourOut, 0);
        feature->SetBaseFaces(base);
        feature->SetFeatureFaces(own);
        feature->SetBottomAndContourFaces(bottomOut, contourOut);
        feature->SetSeedFlag(found->IsSeedFeature());
        feature->SetSameSizeFlag(found->IsSameSized());
        SetFeatureFrame(found, feature);
        // Runs after SetSeedFlag because it may raise the flag to 1; in the opposite order the
        // recognizer's own flag would overwrite that.
        BuildTemplateFaceMap(found, feature);
        m_ownFeatures.AddTail(feature);
    }
    RelateFramesByTemplate();
    return m_ownFeatures.IsEmpty() ? 0 : 1;
}

void CMfgUserFeatureMapper::SetFeatureFrame(UdfFacesetFeature* recognized, CMfgUserFeature* feature) {
    if (!recognized || !feature) return;
    const UdfFeaturePlacement* placement = recognized->GetPlacement();
    double matrix[9], origin[3];
    // Without a full rotation and translation no frame is attached. RelateFrames then skips the
    // feature, or leaves its whole group unrelated when the feature is the seed.
    if (!placement || !placement->GetRotation(matrix) || !placement->GetTranslation(origin)) return;
    auto* frame = new CMfgFeatureFrame;
    frame->SetAbsolute(origin, matrix);
    feature->SetFrame(frame);
}

// Links faces through shared ids: the recognized feature's entity map gives the id of an instance
// face, and the template's id map gives the template face with that id. The result is keyed by the
// reference face and holds the template face. A face without an id, without a template face or
// without a reference face gets no entry.
void CMfgUserFeatureMapper::BuildTemplateFaceMap(UdfFacesetFeature* recognized, CMfgUserFeature* feature) {
    UdfFacesetTemplateData* data = DataOf(recognized);
    if (!data || !feature || !m_context) return;
    UdfEntityIdMap* templateFaces = data->GetIdMap(2);
    UdfEntityIdMap* entities = recognized->GetEntityMap();
    if (!templateFaces || !entities) return;

    const int seed = recognized->IsSeedFeature();
    AQVList<int> slot1;
    recognized->GetFeatureFaces(slot1);
    AQVOrderedMap<int, int> map;
    AQVList<int> rememberedTemplate, rememberedPart;
    for (int i = 0; i < slot1.GetCount(); ++i) {
        const int face = slot1[i];
        if (face == 0) continue;
        const UdfEntityIdMap::Id id = entities->GetId(face);
        if (id == 0) continue;
        const int t = templateFaces->GetTag(id);
        if (t == 0) continue;
        // For a seed the template face also serves as the reference face, so nothing has to be
        // mapped.
        int p = t;
        if (!seed) {
            AQVList<int> one, mapped;
            one.Append(face);
            m_context->MapFaceTags(m_faceMap, one, mapped, 0);
            if (mapped.GetCount() == 0) continue;
            // When the face maps to several reference faces, only the first enters the
            // correspondence.
            p = mapped[0];
        }
        rememberedTemplate.Append(t);
        rememberedPart.Append(p);
        map.SetAt(p, t);
    }
    if (!seed && data->GetMarksReleased() == 0) {
        // An instance that lies on the template's own faces is the seed.
        int count = 0;
        // With template faces 11, 12, 13 and part faces 12, 13, 11, every part face is found and
        // count reaches 3; if the template has 3 feature faces, the feature becomes the seed, and
        // the entry 12 to 11 is replaced by 12 to 12. With part faces 11, 12, 40 the count stays
        // at 2 and the flag is left as it was, though 11 and 12 now map to themselves.
        for (int i = 0; i < rememberedPart.GetCount(); ++i) {
            const int p = rememberedPart[i];
            if (!rememberedTemplate.Find(p)) continue;
            map.SetAt(p, p);
            ++count;
        }
        if (count == data->GetFeatureFaceCount()) feature->SetSeedFlag(1);
    }
    feature->SetFaceCorrespondence(map);
}

void CMfgUserFeatureMapper::RelateFramesByTemplate() {
    std::vector<CMfgUserFeature*> own;
    for (CMfgPtrList::POSITION pos = m_ownFeatures.GetHeadPosition(); pos;)
        own.push_back(static_cast<CMfgUserFeature*>(m_ownFeatures.GetNext(pos)));
    // Only neighbours in the list form a run. Template names A, a, B, A give three groups: the
    // first two features, the third, and the fourth.
    size_t start = 0;
    while (start < own.size()) {
        size_t end = start + 1;
        while (end < own.size() && own[start] && own[end] &&
               SameNameIgnoringCase(own[start]->GetTemplateName(), own[end]->GetTemplateName()))
            ++end;
        CMfgPtrList group;
        for (size_t i = start; i < end; ++i) {
            if (!own[i]) continue;
            // When several features of a run carry the flag, the last of them ends up at the head
            // and serves as the reference.
            if (own[i]->GetSeedFlag())
                group.AddHead(own[i]);
            else
                group.AddTail(own[i]);
        }
        RelateFrames(group);
        start = end;
    }
}

void CMfgUserFeatureMapper::RelateFrames(CMfgPtrList& group) {
    if (group.IsEmpty()) return;
    auto* seed = static_cast<CMfgUserFeature*>(group.GetAt(group.GetHeadPosition()));
    // The head is the seed only if it is flagged. A run without a seed, or whose seed has no
    // frame, gets no relative frames.
    if (!seed || !seed->GetSeedFlag() || !seed->GetFrame()) return;
    const double zero[3] = {0, 0, 0};
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    seed->GetFrame()->SetRelative(zero, identity);
    QVTransf s;
    if (!AbsoluteTransf(seed->GetFrame(), s)) return;
    const QVTransf inverse = s.inverse();
    CMfgPtrList::POSITION pos = group.GetHeadPosition();
    group.GetNext(pos);
    while (pos) {
        auto* member = static_cast<CMfgUserFeature*>(group.GetNext(pos));
        QVTransf t;
        // A member without a frame passes null here, gets 0 and is skipped; the walk goes on with
        // the next one.
        if (!member || !AbsoluteTransf(member->GetFrame(), t)) continue;
        // The member's placement as seen from the seed. With both unrotated, a seed at (10, 0, 0)
        // and a member at (25, 5, 0) give the relative origin (15, 5, 0).
        const QVTransf r = inverse * t;
        const QVMatrix& m = r.get_affine_part();
        const QVVector& v = r.get_translation_part();
        double matrix[9];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) matrix[3 * i + j] = m.element(i, j);
        const double origin[3] = {v.x(), v.y(), v.z()};
        member->GetFrame()->SetRelative(origin, matrix);
    }
}
