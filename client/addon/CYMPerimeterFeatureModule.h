// Presenter of perimeter and open-profile features: the feature's node with a group of its faces,
// the perimeter's outline sheet and the open profile's outer sketch drawn in the view, and rows of
// set-up direction, depth, length and minimum concave radius.
#pragma once

#include "addon/YMQVModule.h"

class MILCurve;
class QVPosition;
class QVSketch;
class QVSketchEntity;

class CYMPerimeterFeatureModule : public YMQVModule {
public:
    CYMPerimeterFeatureModule() = default;
    ~CYMPerimeterFeatureModule() override;

    CDisplay GetParameters(CMfgFeature* feature, CDisplay display) override;
    // 1 for a perimeter (56) or open-profile (57) feature; 0 otherwise.
    int AddFeatureNode(CMfgFeature* feature, HTREEITEM parent, unsigned number) override;
    // Deletes the entity registered under the feature's address; 0 for null, else 1.
    int RemoveFeatureDisplay(CMfgFeature* feature, HTREEITEM root) override;

    // "Outline Profile" with the rendered outline sheet, when the perimeter has one.
    void AddOutlineNodes(HTREEITEM item, CMfgFeature* feature, IKIVUEnt* featureGroup);
    // The group of the feature's faces inside the feature group; nothing for an empty list.
    void AddFaceGroup(HTREEITEM item, IKIVUEnt* featureGroup, CMfgFeature* feature, const AQVList<int>& faces);
    // "OuterProfileSketch" with the sketch drawn as a green 3-D sketch of the active view.
    void DrawOuterProfileSketch(HTREEITEM item, CMfgFeature* feature, const QVSketch& sketch);

    // Sketch drawing, shared with the other presenters that show sketches: every entity becomes
    // straight segments (3-D sketch lines, shape 101) of the 3-D sketch entity.
    //
    // The 3-D sketch turns green with its own material, then lines are drawn from their two
    // points, circles and arcs, ellipses, splines and sampled polylines from their kernel curves
    // (nothing for an entity without a curve), points not at all. Nothing without a 3-D sketch.
    static void DrawSketch(const QVSketch& sketch, IKIVUEnt* drawing);
    static void DrawSketchLine(const QVSketchEntity& entity, IKIVUEnt* drawing);
    // An arc as 16 segments through points refined onto the curve; a full circle (start equal to
    // end) as 36 equal steps of its parameter from the start.
    static void DrawSketchCircle(const QVSketchEntity& entity, IKIVUEnt* drawing);
    // 30 + the parameter span segments between the curve points nearest the entity's start and
    // end; the whole curve when they coincide.
    static void DrawSketchEllipse(const QVSketchEntity& entity, IKIVUEnt* drawing);
    static void DrawSketchCurve(const QVSketchEntity& entity, IKIVUEnt* drawing);
    static void AddSketchLine(const QVPosition& start, const QVPosition& end, IKIVUEnt* drawing);
    // count segments between the curve points at equal parameter steps from t1 to t2.
    static void SampleCurve(const MILCurve& curve, double t1, double t2, int count, IKIVUEnt* drawing);
    // Start, middle and end refined three times onto the curve: 16 segments.
    static void DrawRefinedArc(const MILCurve& curve, const QVPosition& start, const QVPosition& end,
                               const QVPosition& middle, IKIVUEnt* drawing);
};
