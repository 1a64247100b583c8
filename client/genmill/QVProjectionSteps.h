// The steps of the face projection (QVFaceProjector.h) and what they share: the records and the
// projection set (QVFaceProjector.cpp), the projection of one face (QVProjectFace.cpp,
// QVProjectAcrossAxis.cpp), the tests of whether a projection surely shows (QVShownProjections.cpp)
// or surely leaves the silhouette an edge without a model edge (QVUnmappedOutline.cpp), the
// silhouette steps (QVSilhouetteUnion.cpp), the imprints (QVProjectionImprint.cpp), the pass that
// projects until the analysis is sure to stop (QVProjectionPass.cpp) and the projections built one
// after another (QVBuildProjections.cpp). The edge counts of sheets in one plane have headers of their
// own: QVPlaneEdgeSteps.h and QVLeastEdgeSteps.h. Internal to the module.
#pragma once

#include <cmath>
#include <functional>
#include <unordered_map>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "containers/AQVList.h"
#include "genmill/QVFaceProjector.h"
#include "geometry/QVBox.h"
#include "geometry/QVPosition.h"
#include "geometry/QVUnitVector.h"
#include "geometry/QVVector.h"

namespace genmill {

// The files of the module are compiled in batches: the steps keep to a namespace of their own.
namespace projecting {

inline double Dot(const QVVector& a, const QVVector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline QVVector Vec(const QVUnitVector& u) { return QVVector(u[0], u[1], u[2]); }
inline QVVector Diff(const QVPosition& a, const QVPosition& b) {
    return QVVector(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}
inline QVPosition Moved(const QVPosition& p, const QVVector& v, double s) {
    return QVPosition(p[0] + s * v[0], p[1] + s * v[1], p[2] + s * v[2]);
}
inline double Length(const QVVector& v) { return std::sqrt(Dot(v, v)); }

// The point projected onto the plane through planePoint with the normal.
inline QVPosition OnPlane(const QVPosition& p, const QVPosition& planePoint, const QVUnitVector& normal) {
    const QVVector n = Vec(normal);
    return Moved(p, n, -Dot(Diff(p, planePoint), n));
}

// The depth of the face's point nearest the plane point: a made projection's place in the order.
double NearestDepth(int face, const QVPosition& planePoint, const QVUnitVector& direction);

// Deletes the body when it is still a kernel entity (a boolean may have used it up).
void DeleteIfSet(QVBody& body);

QVTagList EdgesOf(const QVBody& body);
QVTagList FacesOf(const QVBody& body);

// 1 when the boxes are farther apart than `by` along some axis.
int BoxesApart(const QVBox& a, const QVBox& b, double by);

// The box grown by `by` on every side.
QVBox Grown(const QVBox& box, double by);

// The number of loops of the face.
int CountLoops(const QVFace& face);

// Sheet edge to model edge, matched by the projected middle of the model edge; with `wholeEdges` by
// its projected ends as well, for a projection across a cylinder's or cone's axis (an end arc that
// turns through the outline there has its middle's projection at the end of its segment, where a side
// of the projection begins that no model edge need lie behind).
void RebuildEdgeMap(QVFaceProjection& projection, const QVPosition& planePoint, const QVUnitVector& direction,
                    bool wholeEdges = false);

// ---- Whether a projection surely shows (QVShownProjections.cpp) ---------------------------------

// The projections among those that can come before one whose boxes may hold the point, into the list.
using HoldingPoint = std::function<void(const QVPosition&, AQVList<QVFaceProjection*>&)>;

// 1 when some of the projection surely lies outside all the projections before it, and so outside
// the silhouette they make up: the silhouette step cannot then find it hidden. The starts and
// middles of its edges are tried, first for one away from the boxes of the earlier projections,
// then for one outside the faces of those whose boxes hold it and farther than `margin` from their
// edges.
int IsSurelyShown(const QVFaceProjection& projection, const AQVList<QVFaceProjection*>& earlier, double margin);

// 1 when each of the projections can come before `later` in the projection order as the projection
// pass (QVFaceProjector::ProjectUntilSureToStop) sees it: of an earlier group, or of its group
// and no deeper than its depth and the order's tolerance.
int AllCanComeBefore(const AQVList<QVFaceProjection*>& projections, const QVFaceProjection& later);

// 1 when the point lies outside the projected sheet and farther than `margin` from its edges.
int IsSurelyOutside(const QVFaceProjection& projection, const QVPosition& p, double margin);

// A point tried beside an earlier projection's edge: the edge's middle, the direction across the
// edge (of the length given), the side the point lies on (+1 or -1) and the distance off the edge;
// for a point found covered, how far it lies inside the projection covering it.
struct BesidePoint {
    QVPosition middle;
    QVVector across;
    double length = 0.0, side = 0.0, off = 0.0, depth = 0.0;
    QVPosition At(double d) const { return Moved(middle, across, side * d / length); }
};

// 1 when a point just beside an edge of one of the `earlier` projections, on the side away from
// its faces, shows: it lies well inside the projection and surely outside every projection that can
// come before it (`holding`). The projection then shows through a hole of an earlier one, or
// through a gap between earlier ones, even where its own edges all lie under them. The points lie
// ten margins off the edge, or a thousandth of its length when more. Those that lie well inside
// the projection but not outside the others go into `covered` where a gap narrower than that
// distance may lie between them and the edge.
int ShowsBesideEarlier(const QVFaceProjection& projection, const AQVList<QVFaceProjection*>& earlier,
                       const QVUnitVector& normal, double margin, const HoldingPoint& holding,
                       std::vector<BesidePoint>& covered);

// 1 when one of the points at a half, a quarter and so on of the distance off the edge of a point
// that ShowsBesideEarlier found covered, down to above one margin and a fifth, shows: those find
// gaps narrower than that distance (outlines of neighbouring faces traced from a mesh may stop a few
// margins short of each other).
int ShowsThroughNarrowGap(const QVFaceProjection& projection, const std::vector<BesidePoint>& covered, double margin,
                          const HoldingPoint& holding);

// ---- Outline edges without a model edge (QVUnmappedOutline.cpp) ---------------------------------

// 1 when a straight boundary edge of the projected sheet of `projection` will surely bound the
// outer region of the projection sheet with no model edge behind it, whatever the other
// projections (`others`, this one among them or not) and the imprints make of the rest; projections
// not made yet stand in as boxes that surely hold them widened by `margin` (`unmade`).
// `covered`, when given, keeps across calls what the others were found to be at each edge's middle:
// the projection that covered it (was not surely outside it), while it is among the others with the
// same sheet, covers it again, and those surely outside it are so again (the analysis repeats the
// test as projections are made, the others growing).
struct CoveredOutline {
    struct Middle {
        QVPosition at;
        const QVFaceProjection* by = nullptr;  // the one that covered it
        int byBody = 0;
        std::unordered_map<const QVFaceProjection*, int> outside;  // with their sheets
    };
    std::unordered_map<int, Middle> middles;  // by edge tag
};
int HasUnmappedOutlineEdge(const QVFaceProjection& projection, const AQVList<QVFaceProjection*>& others,
                           const std::vector<QVBox>& unmade, const QVUnitVector& normal, const QVBox& sheetBox,
                           double margin, CoveredOutline* covered = nullptr);

// 1 when some projection not in `dropped` has an edge that will surely lie on the silhouette with
// no model edge behind it (HasUnmappedOutlineEdge), against all the others not in `dropped`: those
// the silhouette step drops later are hidden ones and take nothing from the test.
int HasSurelyUnmappedOutline(const AQVList<QVFaceProjection*>& projections, const AQVList<QVFaceProjection*>& dropped,
                             const QVUnitVector& normal, const QVBox& sheetBox);

}  // namespace projecting
}  // namespace genmill
