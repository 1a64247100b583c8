/*
 * Keeps what is known about one recognized feature: its part faces, the id map to its template,
 * its seed flag and its placement. The constructor stores the faces and translates the template's
 * angle face sets into part faces. ClaimSeedFaces can then turn the feature into the template's
 * own instance, and SetPlacementFromTransf depends on that result, so the claim has to come first.
 * The template is only borrowed and must still exist when its data are asked for, while the entity
 * map, the placement and the blend features are deleted with the feature.
 */
#include "udf/UdfFeature.h"

#include <cstdio>
#include <cstring>

#include "MIL/para/MDL/MILBody.h"
#include "MIL/para/MDL/MILFace.h"
#include "featuremodel/CflRecords.h"
#include "udf/UdfAttribute.h"
#include "udf/UdfTemplate.h"

void UdfFeaturePlacement::SetTransform(const double t[3], const double r[9]) {
    if (!t || !r) {
        valid = 0;
        return;
    }
    // The sizes come from the member arrays, 3 and 9 doubles. The parameters are plain pointers
    // despite their array notation, so sizeof t would give the size of a pointer.
    std::memcpy(translation, t, sizeof translation);
    std::memcpy(rotation, r, sizeof rotation);
    valid = 1;
}

// The axes have a flag of their own, independent of SetTransform. A null argument clears it and
// leaves the old axes in place, but GetAxes no longer hands them out.
void UdfFeaturePlacement::SetAxes(const double first[3], const double second[3], const double third[3]) {
    if (!first || !second || !third) {
        axesValid = 0;
        return;
    }
    std::memcpy(axes[0], first, sizeof axes[0]);
    std::memcpy(axes[1], second, sizeof axes[1]);
    std::memcpy(axes[2], third, sizeof axes[2]);
    axesValid = 1;
}

int UdfFeaturePlacement::GetRotation(double out[9]) const {
    if (!out || valid != 1) return 0;
    std::memcpy(out, rotation, sizeof rotation);
    return 1;
}

int UdfFeaturePlacement::GetTranslation(double out[3]) const {
    if (!out || valid != 1) return 0;
    std::memcpy(out, translation, sizeof translation);
    return 1;
}

int UdfFeaturePlacement::GetAxes(double first[3], double second[3], double third[3]) const {
    if (!first || !second || !third || axesValid != 1) return 0;
    std::memcpy(first, axes[0], sizeof axes[0]);
    std::memcpy(second, axes[1], sizeof axes[1]);
    std::memcpy(third, axes[2], sizeof axes[2]);
    return 1;
}

const char* UdfFeatureBase::GetFeatureName() const { return m_template ? m_template->GetFeatureName() : nullptr; }

UdfFeatureBase::~UdfFeatureBase() { m_blendFeatures.DeleteAll(); }

// Takes over the given pointers. With A and B held and B and C given, A is deleted, B survives and
// the list becomes B, C. The deletion has to precede RemoveAll, which forgets the old pointers.
// AddUnique stores a feature listed twice only once, so the destructor does not delete it twice.
void UdfFeatureBase::SetBlendFeatures(const AQVList<CflFeature*>& features) {
    for (int i = 0; i < m_blendFeatures.GetCount(); ++i)
        if (!features.Find(m_blendFeatures[i])) delete m_blendFeatures[i];
    m_blendFeatures.RemoveAll();
    for (int i = 0; i < features.GetCount(); ++i) m_blendFeatures.AddUnique(features[i]);
}

int UdfFeatureBase::WriteReport(const char* path) {
    // Append mode creates a missing file and lets the reports of several features follow each
    // other in one file.
    std::FILE* file = path ? std::fopen(path, "a") : nullptr;
    if (!file) return 0;
    const char* name = GetFeatureName();
    std::fprintf(file, "\nFeature : %s\n", name ? name : "(no template)");
    std::fputs(m_solidBody != 0 ? "Feature Solid : Success\n" : "Feature Solid : Failed\n", file);
    std::fputs(m_suppressed != 0 ? "Suppresion : Success\n" : "Suppression : Failed\n", file);
    return std::fclose(file);
}

UdfFacesetFeature::UdfFacesetFeature(UdfFacesetTemplate* source, const AQVList<int>& featureFaces,
                                     const AQVList<int>& baseFaces, UdfEntityIdMap* entityMap)
    : m_featureFaces(featureFaces), m_baseFaces(baseFaces), m_entityMap(entityMap) {
    // The template pointer belongs to the base class, so it cannot be set in the initializer list.
    // It has to be set before the next call, which reads it through TemplateData.
    m_template = source;
    DeriveTemplateFaceLists();
}

UdfFacesetFeature::~UdfFacesetFeature() {
    delete m_entityMap;
    m_entityMap = nullptr;
    delete m_placement;
    m_placement = nullptr;
}

// Null without a template and also for a template that is not a faceset one, so callers test one
// pointer for both cases.
UdfFacesetTemplateData* UdfFacesetFeature::TemplateData() const {
    auto* source = dynamic_cast<UdfFacesetTemplate*>(m_template);
    return source ? source->GetFacesetData() : nullptr;
}

void UdfFacesetFeature::DeriveTemplateFaceLists() {
    UdfFacesetTemplateData* data = TemplateData();
    if (!data) return;
    UdfEntityIdMap* ids = data->GetIdMap(0);
    if (!ids || !m_entityMap) return;
    AQVList<int> reference, variable;
    data->GetAngleFaceSets(reference, variable);
    // Goes from template face to entity id to part face. If template face 12 has id 3 and the
    // entity map gives part face 57 for id 3, then 57 is appended. A face without an id or without
    // a counterpart is skipped, so the result can be shorter than the input and positions in the
    // two lists need not correspond.
    auto derive = [&](const AQVList<int>& from, AQVList<int>& to) {
        for (int i = 0; i < from.GetCount(); ++i) {
            const UdfEntityIdMap::Id id = ids->GetId(from[i]);
            if (id == 0) continue;
            const int part = m_entityMap->GetTag(id);
            if (part != 0) to.Append(part);
        }
    };
    derive(reference, m_bottomFaces);
    derive(variable, m_contourFaces);
}

int UdfFacesetFeature::ClaimSeedFaces() {
    if (m_seed == 1) return 1;
    UdfFacesetTemplateData* data = TemplateData();
    // Released marks mean that another feature has already claimed the template, so each template
    // gets one seed at most. The early returns from here on give 0, since a seed has left above.
    if (!data || data->GetMarksReleased() == 1) return m_seed;
    const void* owner = data->GetFeatureName();
    if (m_featureFaces.GetCount() == 0 || !owner) return m_seed;
    // All faces are checked before anything changes. If the last of five faces lacks the mark, the
    // first four keep theirs and the feature stays an ordinary one.
    for (int i = 0; i < m_featureFaces.GetCount(); ++i) {
        const UdfAttribute* mark = FindUdfFaceAttribute(m_featureFaces[i]);
        if (!mark || mark->GetOwnerMark() != owner) return m_seed;
    }
    m_seed = 1;
    // On a copy of the part the marks stay with the part's faces, which outlive the copy and delete
    // them with the template; on the part itself nothing else holds them, so they go now.
    auto* source = dynamic_cast<UdfFacesetTemplate*>(m_template);
    const int partBody = source ? source->GetPartBody() : 0;
    for (int i = 0; i < m_featureFaces.GetCount(); ++i) {
        const MILFace face(m_featureFaces[i]);
        const int onPart = partBody != 0 && face.GetBody().GetTag() == partBody;
        RemoveUdfAttribute(face.GetEntity(), onPart ? 1 : 0);
    }
    AQVList<int> own;
    data->GetFeatureFaces(own);
    RemoveUdfFaceAttributes(own, 1);
    data->SetMarksReleased(1);
    m_sameSized = 1;
    return 1;
}

int UdfFacesetFeature::SetPlacementFromTransf(const QVTransf& transform) {
    if (!m_placement) m_placement = new UdfFeaturePlacement;
    double rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double translation[3] = {0, 0, 0};
    // The flag is read at the time of the call, so a placement set before ClaimSeedFaces keeps its
    // transform. Element (1, 2) of the matrix lands at rotation[5], the row-major order of
    // UdfFeaturePlacement.
    if (!m_seed) {
        const QVMatrix& m = transform.get_affine_part();
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) rotation[3 * i + j] = m.element(i, j);
        const QVVector& t = transform.get_translation_part();
        translation[0] = t.x();
        translation[1] = t.y();
        translation[2] = t.z();
    }
    m_placement->SetTransform(translation, rotation);
    return 1;
}

int UdfFacesetFeature::SetPlacement(const UdfFeaturePlacement& placement) {
    // The whole structure is copied, flags included, so an invalid placement makes this one
    // invalid too. The caller keeps its own object.
    if (!m_placement) m_placement = new UdfFeaturePlacement;
    *m_placement = placement;
    return 1;
}
