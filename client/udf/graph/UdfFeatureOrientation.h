// The local frame of a recognised faceset feature, built from its template's orientation clues: up
// to three faces or edges of the template, each looked up in the feature's match, give a point or a
// direction, and the clue set's kind says how a frame is made of them:
//   1 three edge clues: origin at the first edge point, y towards the second, z normal to the
//     plane of the three points;
//   2 a planar face clue and an edge clue: origin on the face, z its normal, x across the
//     direction to the edge point;
//   3 a face clue and two edge clues: as kind 1 with the origin on the face;
//   4 two face clues, at most one of them not planar: origin on the planar one, z its normal, x
//     across the other's normal (or the direction to a point of the other when it is not planar).
// The clue set and the feature are reached through two small interfaces, so that the templates and
// the feature model can hand in what they hold.
#pragma once

#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVPosition.h"
#include "geometry/QVTransf.h"
#include "geometry/QVVector.h"

struct UdfFeatureFrame {
    QVPosition origin;
    QVUnitVector x_axis;
    QVUnitVector y_axis;
    QVUnitVector z_axis;
};

// A clue set with the match of one recognised feature.
class UdfOrientClues {
public:
    virtual ~UdfOrientClues() = default;
    // 0 none, 1 to 4 as above.
    virtual int GetKind() const = 0;
    // The clue of index 1 to 3: 0 when missing, 1 a face clue, 2 an edge clue.
    virtual int GetClueType(int index) const = 0;
    // The part face matched to a face clue; 0 when not found.
    virtual int MatchedClueFace(int index, QVFace& face) const = 0;
    // The point of an edge clue (the midpoint of its matched edge, or halfway between the midpoints
    // of its two); 0 when not found.
    virtual int ClueEdgePoint(int index, QVPosition& point) const = 0;
};

// The feature that receives the frame.
class UdfFrameTarget {
public:
    virtual ~UdfFrameTarget() = default;
    virtual void SetTransform(const QVTransf& transform) = 0;
    // The three axes for the feature's orientation parameters, when it keeps them.
    virtual void StoreAxes(const QVUnitVector& x, const QVUnitVector& y, const QVUnitVector& z) = 0;
};

// 1 with the frame filled when the clues give one; 0 for kind 0, a missing or wrong clue, a face or
// point not found, or a direction that comes out null (the frame is then not to be used).
int BuildFeatureFrame(const UdfOrientClues& clues, UdfFeatureFrame& frame);
// The frame's transform on the feature and its axes stored: 1; 0 without a feature.
int ApplyFeatureFrame(const UdfFeatureFrame& frame, UdfFrameTarget* feature);
// Builds and applies; 0 without clues or feature, or when no frame can be built (the feature then
// keeps its transform).
int OrientFeatureByClues(const UdfOrientClues* clues, UdfFrameTarget* feature);
