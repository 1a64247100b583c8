// Shape descriptors of the recognition core's features: the face-set record, the outline shapes of
// the two end faces, the machining direction and depth, and copies of the chamfer and fillet
// features on the feature's faces. Four subclasses add the sizes of their outline kind and a
// parameter text. Texts handed out are allocated with new[]; the caller frees them with delete[].
#pragma once

#include "MIL/para/MDL/QVCoEdge.h"
#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class AQVFeatureFaceNode;
class AQVFeatureFaceSet;
class CflFeature;
class QVOutlineShape;
class QVUtilPocketFeature;

class AQS {
public:
    AQS();
    // Takes ownership of all three (each may be null) and runs the builder (direction, depth,
    // blend features).
    AQS(AQVFeatureFaceSet* faceSet, QVOutlineShape* first, QVOutlineShape* second);
    // No face set; takes ownership of the outlines; the builder is not run.
    AQS(int id, QVOutlineShape* first, QVOutlineShape* second);
    AQS(const AQS&) = delete;
    AQS& operator=(const AQS&) = delete;
    virtual ~AQS();

    // 0 plain, 1 rectangular, 2 circular, 3 irregular, 4 obround.
    virtual int GetShapeCode() const { return 0; }
    // "count#name#value#..." (empty for a plain descriptor), new[]-allocated, sized to the text.
    virtual char* GetParameterText() const;
    virtual int GetAuxValue1() const { return 0; }
    virtual int GetAuxValue2() const { return 0; }

    AQVFeatureFaceSet* GetFaceSet() const { return m_faceSet; }
    int GetId() const { return m_id; }
    QVOutlineShape* GetFirstEndOutline() const { return m_first; }
    QVOutlineShape* GetSecondEndOutline() const { return m_second; }
    QVPosition GetFirstEndPosition() const { return m_firstPosition; }
    QVPosition GetSecondEndPosition() const { return m_secondPosition; }
    // The descriptor owns what it is given; the one held before is deleted (giving the one held
    // already keeps it).
    void SetFaceSet(AQVFeatureFaceSet* faceSet);
    void SetFirstEndOutline(QVOutlineShape* outline);
    void SetSecondEndOutline(QVOutlineShape* outline);

    QVVector GetDirection() const { return m_direction; }
    void SetDirection(const QVVector& direction) { m_direction = direction; }
    double GetDepth() const { return m_depth; }
    void SetDepth(double depth) { m_depth = depth; }
    // The owned copies of the chamfer and fillet features.
    AQVList<CflFeature*>& GetBlendFeatures() { return m_blends; }
    const AQVList<CflFeature*>& GetBlendFeatures() const { return m_blends; }

    int IsDepression() const;
    int IsThrough() const;
    int IsBlind() const;
    int IsProtrusionOfKindOne() const;
    // First end node for a depression, second for a protrusion; null without face set.
    AQVFeatureFaceNode* GetBottomEndNode() const;
    AQVFeatureFaceNode* GetTopEndNode() const;
    // The paired face of that end node (0 without node), written to out and returned.
    int GetBottomFace(int& out) const;
    int GetTopFace(int& out) const;
    // Appends, each once, the non-zero paired faces of the second-chain nodes of kind 3 or 8.
    void AppendSsfFaces(AqvLinkList<int>& faces) const;
    // New end outlines and depth from two faces (0 for none).
    void SetEndFaces(int a, int b);
    // The feature name (new[]-allocated; null for a null descriptor).
    char* GetName() const;
    int IsPocket() const;

    // Direction, depth and blend features from the face set.
    void Build();
    // The depth along the direction again; nonzero when a depth was set.
    int RecomputeDepth();
    int ComputeLoopDepth();
    int ComputeCentroidDepth();
    // The six face lists of the pocket record from the three chains.
    void FillPocketFeature(QVUtilPocketFeature* record) const;
    // Appends copies of the chamfer and fillet features on the blend and first-chain faces.
    void CollectBlendFeatures();
    // Node kinds, end code, end faces, direction and depth re-derived along the direction.
    int ReclassifyAlongDirection(const QVVector& direction);

protected:
    // The depth stage of the builder and of RecomputeDepth: parameterizer or loop or centroid
    // depth, then the volume's extent along the direction.
    int MeasureDepth();

    AQVFeatureFaceSet* m_faceSet = nullptr;
    int m_id = -1;
    QVOutlineShape* m_first = nullptr;
    QVOutlineShape* m_second = nullptr;
    QVPosition m_firstPosition;
    QVPosition m_secondPosition;
    QVVector m_direction;
    double m_depth = 0.0;
    AQVList<CflFeature*> m_blends;
};

// The sizes shared by the obround and rectangular descriptors: the outline's first two entries as
// length (the larger) and width, its third as corner, and their parameter text.
class LengthWidthCornerAQS : public AQS {
public:
    LengthWidthCornerAQS() = default;
    LengthWidthCornerAQS(AQVFeatureFaceSet* faceSet, QVOutlineShape* first, QVOutlineShape* second);
    LengthWidthCornerAQS(int id, QVOutlineShape* first, QVOutlineShape* second);
    ~LengthWidthCornerAQS() override = default;

    char* GetParameterText() const override;

    double GetLength() const { return m_length; }
    double GetWidth() const { return m_width; }
    double GetCorner() const { return m_corner; }
    void UpdateFromOutline();
    void SetEndFaces(int a, int b);

private:
    double m_length = 0.0;
    double m_width = 0.0;
    double m_corner = 0.0;
};

class OBROUND_SHP_AQS : public LengthWidthCornerAQS {
public:
    using LengthWidthCornerAQS::LengthWidthCornerAQS;
    ~OBROUND_SHP_AQS() override = default;

    int GetShapeCode() const override { return 4; }
};

class RECTANGULAR_SHP_AQS : public LengthWidthCornerAQS {
public:
    using LengthWidthCornerAQS::LengthWidthCornerAQS;
    ~RECTANGULAR_SHP_AQS() override = default;

    int GetShapeCode() const override { return 1; }
    int IsSquare() const { return GetLength() == GetWidth() ? 1 : 0; }
};

class CIRCULAR_SHP_AQS : public AQS {
public:
    CIRCULAR_SHP_AQS() = default;
    CIRCULAR_SHP_AQS(AQVFeatureFaceSet* faceSet, QVOutlineShape* first, QVOutlineShape* second);
    CIRCULAR_SHP_AQS(int id, QVOutlineShape* first, QVOutlineShape* second);
    ~CIRCULAR_SHP_AQS() override = default;

    int GetShapeCode() const override { return 2; }
    char* GetParameterText() const override;
    int GetAuxValue2() const override { return 0; }

    double GetFirstRadius() const { return m_firstRadius; }
    double GetSecondRadius() const { return m_secondRadius; }
    void UpdateRadii();
    void SetEndFaces(int a, int b);
    int HasEqualRadii() const;
    int LacksFirstRadius() const { return m_firstRadius <= 0.0 ? 1 : 0; }

private:
    double m_firstRadius = 0.0;
    double m_secondRadius = 0.0;
};

class IRREGULAR_SHP_AQS : public AQS {
public:
    IRREGULAR_SHP_AQS() = default;
    IRREGULAR_SHP_AQS(AQVFeatureFaceSet* faceSet, QVOutlineShape* first, QVOutlineShape* second);
    IRREGULAR_SHP_AQS(int id, QVOutlineShape* first, QVOutlineShape* second);
    ~IRREGULAR_SHP_AQS() override = default;

    int GetShapeCode() const override { return 3; }

    double GetBoundLength() const { return m_boundLength; }
    double GetBoundWidth() const { return m_boundWidth; }
    double GetCorner() const { return m_corner; }
    // The extents of the volume across the direction, and the names of the outlines' first two
    // entries.
    void ComputeBoundSize();
    void SetEndFaces(int a, int b);

private:
    double m_boundLength = 0.0;
    double m_boundWidth = 0.0;
    double m_corner = 0.0;
};

// The descriptor class that the end outlines' names select: obround, rectangle, circle, irregular
// when every outline given carries that name, else a plain descriptor.
AQS* CreateShapeDescriptor(AQVFeatureFaceSet* faceSet, QVOutlineShape* first, QVOutlineShape* second);

// The chamfer or fillet feature recorded on the face by the chamfer and fillet library's
// feature-face attribute, or null (also for a bare mark).
CflFeature* GetCflFeatureOfFace(int face);
// Attaches the feature-face attribute of each feature to its first blend face (a face holding one
// keeps it) / removes and frees the attributes of the features' blend faces, so that nothing stays
// on the body. The features are not owned.
void AttachCflFeatureFaceAttribs(const AQVList<CflFeature*>& features);
void DetachCflFeatureFaceAttribs(const AQVList<CflFeature*>& features);
