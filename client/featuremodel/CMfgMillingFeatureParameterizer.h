// The computations of the milling parameterizer that the milling feature model asks for: the
// minimum fillet radii and the edge contour. A short-lived object made on the stack per computation;
// it carries only the run's recognition options.
#pragma once

#include "containers/AQVList.h"

class CMfgFeature;
class CMfgMillingFeature;
class CMfgRecognitionOptions;
class CMfgShape;
class QVFace;

class CMfgMillingFeatureParameterizer {
public:
    // The smallest radius of the side, bottom or top fillet features; -1.0 when there is none.
    double ComputeMinSideFilletRadius(CMfgMillingFeature* feature);
    double ComputeMinBottomFilletRadius(CMfgMillingFeature* feature);
    double ComputeMinTopFilletRadius(CMfgMillingFeature* feature);
    // The ids of the edge contour of a blind feature into ids (emptied first); without bodies.
    void ComputeContour(CMfgFeature* feature, AQVList<int>& ids, AQVList<int>* tags, int makeBodies);
    // The outline shape of a planar profile-sheet face, classified on a sheet copy of the face
    // with its redundant edges merged: one circular edge gives a circle of that radius, four
    // straight edges meeting at right angles a sharp-cornered rectangle (length the longer side),
    // any other planar outline an irregular shape with the face's bounding extents. A new shape
    // (the caller owns it) is written to `shape` only when one is made: a null or non-planar face
    // leaves it unchanged.
    void CreateMfgShapeFromFace(QVFace face, CMfgShape*& shape);

    // The recognition options of the run (not owned; null for none).
    void SetOptions(CMfgRecognitionOptions* options) { m_pOptions = options; }
    CMfgRecognitionOptions* GetOptions() const { return m_pOptions; }
    // Recomputes what the profile of one end of a milling feature (top 1, bottom 0) lets it
    // derive: a missing outline shape is made from the end's profile sheet (1 when one was
    // stored). The sheets and their edge maps come from the pocket mappers' profile geometry,
    // which this build does not have: they, and a shape already stored, stay as they are (0).
    int Recompute(CMfgFeature* feature, int top);

private:
    CMfgRecognitionOptions* m_pOptions = nullptr;
};
