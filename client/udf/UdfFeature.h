// A recognized user-defined feature: which template it came from, which part faces correspond to
// the template's faces, whether it is the template's own instance (the seed), whether it has the
// template's size and where it lies relative to the template (its placement).
#pragma once

#include "containers/AQVList.h"
#include "ffeature/topology/QVFeature.h"
#include "geometry/QVTransf.h"
#include "udf/UdfTemplateData.h"

class CflFeature;
class UdfTemplateBase;
class UdfFacesetTemplate;

// Translation and row-major rotation of an instance, and the three axes of its frame. New: both
// flags 0, zero translation, identity rotation, zero axes.
struct UdfFeaturePlacement {
    int valid = 0;
    int axesValid = 0;
    double translation[3] = {0, 0, 0};
    double rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double axes[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};

    // With both given: copies them and sets valid; else clears valid and keeps the values.
    void SetTransform(const double t[3], const double r[9]);
    void SetAxes(const double first[3], const double second[3], const double third[3]);
    // Copy out and 1 when the output is given and valid is set; else 0 and nothing written.
    int GetRotation(double out[9]) const;
    int GetTranslation(double out[3]) const;
    int GetAxes(double first[3], double second[3], double third[3]) const;
};

class UdfFeatureBase : public QVFeature {
public:
    UdfFeatureBase() = default;
    UdfFeatureBase(const UdfFeatureBase&) = delete;
    UdfFeatureBase& operator=(const UdfFeatureBase&) = delete;
    // Deletes the blend features.
    ~UdfFeatureBase() override;

    virtual void GetFeatureFaces(AQVList<int>& faces) = 0;
    virtual void GetBaseFaces(AQVList<int>& faces) = 0;
    // Faces that count as base faces rather than feature faces: none for the faceset feature.
    virtual void GetFacesMovedToBase(AQVList<int>&) {}
    // Appends "\nFeature : %s\n", "Feature Solid : Success|Failed\n" and
    // "Suppresion : Success\n" or "Suppression : Failed\n" to the file at `path`; 0 when it cannot be
    // opened, else the result of closing it (0 on success).
    virtual int WriteReport(const char* path);
    virtual int IsFacesetFeature() { return 0; }

    UdfTemplateBase* GetTemplate() const { return m_template; }
    // The template's feature name; null without a template.
    const char* GetFeatureName() const;
    void SetSuppressed(int value) { m_suppressed = value; }
    int IsSuppressed() const { return m_suppressed; }
    void SetSolidBody(int body) { m_solidBody = body; }
    int GetSolidBody() const { return m_solidBody; }
    // Replaces the blend features by the given ones, which the feature then owns (the ones it had
    // are deleted unless they are among the new ones).
    void SetBlendFeatures(const AQVList<CflFeature*>& features);
    const AQVList<CflFeature*>& GetBlendFeatures() const { return m_blendFeatures; }

protected:
    UdfTemplateBase* m_template = nullptr;  // not owned

private:
    int m_suppressed = 0;
    int m_solidBody = 0;
    AQVList<CflFeature*> m_blendFeatures;  // owned
};

class UdfFacesetFeature : public UdfFeatureBase {
public:
    UdfFacesetFeature() = default;
    // Takes ownership of the entity map (template entity id -> part face); derives the bottom and
    // contour faces from the template's angle face sets.
    UdfFacesetFeature(UdfFacesetTemplate* source, const AQVList<int>& featureFaces, const AQVList<int>& baseFaces,
                      UdfEntityIdMap* entityMap);
    UdfFacesetFeature(const UdfFacesetFeature&) = delete;
    UdfFacesetFeature& operator=(const UdfFacesetFeature&) = delete;
    ~UdfFacesetFeature() override;

    // Replace the list's contents by a copy.
    void GetFeatureFaces(AQVList<int>& faces) override { faces = m_featureFaces; }
    void GetBaseFaces(AQVList<int>& faces) override { faces = m_baseFaces; }
    void GetBottomAndContourFaces(AQVList<int>& bottom, AQVList<int>& contour) const {
        bottom = m_bottomFaces;
        contour = m_contourFaces;
    }
    int IsFacesetFeature() override { return 1; }
    UdfEntityIdMap* GetEntityMap() const { return m_entityMap; }
    int IsSeedFeature() const { return m_seed; }
    // Makes the feature its template's seed when the template has met none yet and every feature
    // face carries the template's mark (the identity of its name text): the marks then leave the
    // feature faces (the objects are shared with the part's faces) and the template's own feature
    // faces (deleted there), the template data counts as released and the feature as same-sized.
    // The seed flag.
    int ClaimSeedFaces();
    void SetSameSized(int value) { m_sameSized = value; }
    int IsSameSized() const { return m_sameSized; }
    UdfFeaturePlacement* GetPlacement() const { return m_placement; }
    // The seed always gets the identity; another feature the transform's rotation and
    // translation. 1.
    int SetPlacementFromTransf(const QVTransf& transform);
    int SetPlacement(const UdfFeaturePlacement& placement);

private:
    UdfFacesetTemplateData* TemplateData() const;
    void DeriveTemplateFaceLists();

    AQVList<int> m_featureFaces;
    AQVList<int> m_baseFaces;
    AQVList<int> m_bottomFaces;
    AQVList<int> m_contourFaces;
    UdfEntityIdMap* m_entityMap = nullptr;
    int m_seed = 0;
    UdfFeaturePlacement* m_placement = nullptr;
    int m_sameSized = 0;
};
