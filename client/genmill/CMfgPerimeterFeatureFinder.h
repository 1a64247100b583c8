// The perimeter feature step: seen along one set-up direction, the side walls that form the part's
// outline become one perimeter feature when they close round the part, else one open-profile
// feature per connected set of them.
//
// The walls are the faces that the silhouette projection (QVSilhouette.h) sets aside as lying
// along the direction and that meet the outline; walls with a concave step across the direction
// are left out. The finder keeps no state; each call makes and deletes its own projection and
// sheets. The new features go to the caller's list, which owns them (a perimeter feature owns the
// copy of the outline sheet it holds).
#pragma once

#include "containers/AQVList.h"
#include "containers/CMfgPtrList.h"
#include "featuremodel/QVOutcome.h"

class QVBody;
class QVBox;
class QVPosition;
#include "genmill/QVSilhouette.h"
class QVSketch;
class QVUnitVector;

class CMfgPerimeterFeatureFinder {
public:
    // Appends the features found along the direction to `features`; a null direction is guessed
    // from the body's box and, when no wall lies along that guess, once more from the largest
    // planar face. 1 when the last attempt ended with success, else 0 (at once for a null body).
    int RecognizePerimeterFeatures(const QVBody& body, const QVUnitVector& direction, CMfgPtrList& features);
    // The axis normal to the box's largest face; on equal areas Z, then X, is kept.
    void GetBoxSetupDirection(const QVBox& box, QVUnitVector& direction);
    // Minus the outward normal of the planar face whose outer loop encloses the largest area; left
    // unchanged when the body has no planar face.
    void GetLargestPlanarFaceDirection(const QVBody& body, QVUnitVector& direction);
    // One attempt along the direction; the status is written to `status` and returned: success
    // when a feature was made; "QV_INCORRECT_SETUP" when no face lies along the direction;
    // "QV_FAILED" otherwise (no projection, no wall, or walls that gave no feature).
    QVOutcome& RecognizePerimeterAlong(QVOutcome& status, const QVBody& body, const QVUnitVector& direction,
                                       CMfgPtrList& features);
    // 1 when a projection result was made; the faces set aside as walls go to `setAside`.
    int ProjectBodyAlong(const QVBody& body, const QVUnitVector& direction, AQVList<int>& setAside,
                         QVSilhouette*& result);
    // The model edges of the visible edges whose first co-edge is convex or smooth convex.
    AQVList<int>& GetConvexVisibleEdges(const QVSilhouette& silhouette, AQVList<int>& edges);
    // The perimeter faces; 1 when there is any.
    int CollectPerimeterFaces(const AQVList<int>& edges, const QVUnitVector& direction, const AQVList<int>& setAside,
                              int outlineSheet, AQVList<int>& faces);
    void CollectSideFaces(const AQVList<int>& edges, const QVUnitVector& direction, const AQVList<int>& setAside,
                          AQVList<int>& faces);
    int IsOnSameSurfaceAsAny(int face, AQVList<int> faces);
    // Appends to `onSame`, in their order, the faces that lie on the surface of one of `others`
    // (IsOnSameSurfaceAsAny of each), each surface read once.
    void CollectOnSameSurfaceAsAny(const AQVList<int>& faces, const AQVList<int>& others, AQVList<int>& onSame);
    void AddOutlineSplitFaces(const AQVList<int>& sameSurface, const AQVList<int>& sideFaces,
                              const QVUnitVector& direction, int outlineSheet, AQVList<int>& faces);
    int IsEdgeOnSheetOutline(int outlineSheet, int edge);
    double PointToBoxDistance(const QVPosition& point, const QVBox& box);
    // Takes out every face that meets a neighbour along a concave edge running across the
    // direction; 1.
    int RemoveConcaveStepFaces(AQVList<int>& faces, const QVUnitVector& direction);
    // 1 when the faces do not close round the part.
    int IsOpenFaceChain(const AQVList<int>& faces);
    int CreatePerimeterFeature(const AQVList<int>& faces, double length, const QVUnitVector& direction, int sheetCopy,
                               CMfgPtrList& features);
    double GetExtentAlongDirection(const AQVList<int>& faces, const QVUnitVector& direction);
    // The smallest radius of the cylinder and cone walls that run along the direction and meet a
    // neighbour along a convex or smooth concave edge; -1 when none.
    double GetMinimumConcaveRadius(const AQVList<int>& faces, const QVUnitVector& direction);
    double GetOutlineLength(int sheet);

    // Open profiles: one feature per connected set of the faces. 0 when no projection plane sheet
    // could be made; else 1, or the result of the last feature creation.
    int CreateOpenProfileFeatures(const QVBody& body, const AQVList<int>& faces, const QVUnitVector& direction,
                                  CMfgPtrList& features);
    int MakeProjectionSheet(const QVBody& body, const QVUnitVector& direction, int& sheet);
    // The length of the faces' profile projected onto the sheet, its curves (kernel copies, owned
    // by the caller) into `curves`; 0 when nothing could be projected.
    double GetProjectedProfileLength(int sheet, const AQVList<int>& faces, AQVList<int>& curves);
    // Projected bodies of the faces on the sheet's plane (owned by the caller): a face lying along
    // the sheet's normal gives a wire of its trace, any other face its projected sheet. 1 when at
    // least one body was made.
    int ProjectFacesOnSheet(int sheet, const AQVList<int>& faces, AQVList<int>& bodies);
    double CollectProfileCurves(const AQVList<int>& bodies, AQVList<int>& curves);
    void AddCurvesToSketch(const AQVList<int>& curves, QVSketch& sketch);
    int CreateOpenProfileFeature(const AQVList<int>& faces, double length, const QVUnitVector& direction,
                                 const QVSketch& sketch, CMfgPtrList& features);
};
