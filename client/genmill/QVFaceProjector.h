// Face projection: a body seen from a plane beyond it along a direction. The faces are projected
// onto that plane, ordered from the nearest to the farthest, faces that nearer ones hide completely
// are dropped, the silhouette (the union of the rest) is built, and every kept outline is imprinted
// on one planar sheet, the projection sheet, whose faces (the regions) are the cells of the view.
// The visibility analysis then turns the regions into visible faces (groups of regions showing one
// model face, or one flat level) and visible edges (the sheet edges between groups, with the model
// edges behind them and the side faces hanging below them).
//
// The direction points from the body towards the plane; depths are distances from the plane back
// into the body. The records live in the namespace `genmill` so that they stay apart from the
// pocket pipeline's own visible-face records.
#pragma once

#include <unordered_map>
#include <utility>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "geometry/QVBox.h"
#include "geometry/QVPosition.h"
#include "geometry/QVUnitVector.h"

namespace genmill {

// One projected model face. Owns its projected sheet.
class QVFaceProjection {
public:
    QVFaceProjection() = default;
    // A copy with its own kernel copy of the projected sheet and an edge map keyed by the copy's
    // edges.
    QVFaceProjection(const QVFaceProjection& other);
    QVFaceProjection& operator=(const QVFaceProjection&) = delete;
    ~QVFaceProjection();

    int m_face = 0;
    int m_projectedBody = 0;
    QVBox m_projectedBox;
    QVBox m_faceBox;
    double m_nearDepth = 0.0;
    double m_farDepth = 0.0;
    int m_isFlat = 0;
    int m_edgeClass = 1;
    int m_normalClass = 1;
    // 0 none, 1 flat translate, 2 exact (the loops projected or imprinted, or a cylinder or cone
    // across its axis), 3 outline, 4 box.
    int m_method = 0;
    // Projected sheet edge to model edge.
    AQVOrderedMap<int, int> m_edgeMap;
};

// The state of one analysis: the sheets and the projections.
struct QVProjectionSet {
    QVBody m_body;                 // not owned
    QVBody m_templateSheet;        // owned
    QVBody m_projectionSheet;      // handed to the visibility result
    QVBody m_silhouette;           // owned; whole once QVFaceProjector::MakeSilhouetteWhole has run
    // The projected sheets still to be united into the silhouette (all in one union, once the
    // silhouette is asked for): the first projection kept and those that surely show. They belong
    // to their projections and are copied only for that union, which most analyses never make;
    // while the silhouette has not been made, the first of them stands for it.
    AQVList<int> m_pendingSilhouette;
    // Copies of pending sheets whose projections were deleted before the union; owned.
    AQVList<int> m_pendingOwned;
    // The union of the boxes of the sheets in m_pendingSilhouette (which do not change while they
    // wait), so that it is not asked of each of them again at every step.
    QVBox m_pendingBox;
    // The silhouette's box while the silhouette is still the copy of the first projected sheet
    // (m_silhouetteBoxKnown 1); any union or subtraction that may change the silhouette forgets it.
    QVBox m_silhouetteBox;
    int m_silhouetteBoxKnown = 0;
    // 1 when the union of the waiting sheets into the silhouette is owed: it was put off where it
    // would only have been counted, and is made before the silhouette is next worked on.
    int m_unionOwed = 0;
    // The projections' own sheets (m_projectedBody) that would not unite into the silhouette: their
    // projections show, but the silhouette is not the union of them. ForgetLeftOut takes them from
    // the projections the silhouette is the union of.
    AQVList<int> m_leftOut;
    QVPosition m_planePoint;
    QVUnitVector m_direction;
    AQVList<int> m_faces;
    AQVList<QVFaceProjection*> m_projections;  // owned until moved into visible faces

    // The silhouette as it stands: the union made so far, else the first projection kept while it
    // waits; null before any projection is kept.
    QVBody CurrentSilhouette() const;
    // Takes the projections whose sheets were left out of the silhouette (m_leftOut) from `kept`, the
    // projections the silhouette is the union of, and forgets them.
    void ForgetLeftOut(AQVList<QVFaceProjection*>& kept);
    // To be called before a projected sheet is deleted: when it waits for the silhouette, a copy
    // owned by the set takes its place.
    void TakeOverPending(int sheet);
};

class QVVisibleEdge;

// The point of a projection-sheet region (a planar face) by which the visibility judges what the
// region shows: a point inside it farther than QV_RESABS from its boundary where the region has
// one, else its inner point.
QVPosition RegionPoint(int region);

// A group of projection-sheet regions showing one model face or one flat level.
class QVVisibleFace {
public:
    QVVisibleFace() = default;
    QVVisibleFace(const QVVisibleFace&) = delete;
    QVVisibleFace& operator=(const QVVisibleFace&) = delete;

    AQVList<int> m_regions;      // seed region first
    AQVList<int> m_modelFaces;   // empty when nothing covers the regions
    double m_depth = 0.0;        // -1: a per-region record merged into another group
    int m_isFlat = 1;
    AQVList<QVVisibleEdge*> m_edges;            // not owned
    // Not owned: the visibility result owns them. Groups that show one face (regions of it that lie
    // apart) share its projection.
    AQVList<QVFaceProjection*> m_projections;
    int m_method = 0;
};

// One edge of the projection sheet between groups.
class QVVisibleEdge {
public:
    AQVList<int> m_sheetEdges;
    AQVList<int> m_modelEdges;
    AQVList<int> m_sideFaces;
    QVVisibleFace* m_upperFace = nullptr;  // not owned
    QVVisibleFace* m_lowerFace = nullptr;  // not owned; null outside the silhouette
};

// The result of one analysis; owns the projection sheet, the silhouette and the records.
class QVVisibilityInfo {
public:
    QVVisibilityInfo() = default;
    QVVisibilityInfo(const QVVisibilityInfo&) = delete;
    QVVisibilityInfo& operator=(const QVVisibilityInfo&) = delete;
    virtual ~QVVisibilityInfo();

    // Deletes the sheets and the records and empties the lists.
    void Destroy();

    const AQVList<QVVisibleFace*>& GetVisibleFaces() const { return m_visibleFaces; }
    const AQVList<QVVisibleEdge*>& GetVisibleEdges() const { return m_visibleEdges; }
    int GetProjectionSheet() const { return m_projectionSheet; }
    int GetSilhouetteBody() const { return m_silhouette; }
    void SetVisibleFaces(const AQVList<QVVisibleFace*>& faces) { m_visibleFaces = faces; }
    void SetVisibleEdges(const AQVList<QVVisibleEdge*>& edges) { m_visibleEdges = edges; }
    // The projections the visible faces hold, each once; owned from here on.
    void SetProjections(const AQVList<QVFaceProjection*>& projections) { m_projections = projections; }
    void SetProjectionSheet(int sheet) { m_projectionSheet = sheet; }
    void SetSilhouetteBody(int sheet) { m_silhouette = sheet; }
    // 1 when the middle of the edge lies on an edge of the silhouette.
    int IsOnSilhouette(int edge) const;
    // Hands everything this result owns to `to` (which is destroyed first) and leaves this empty.
    void MoveTo(QVVisibilityInfo& to);

private:
    int m_projectionSheet = 0;
    AQVList<QVVisibleFace*> m_visibleFaces;
    AQVList<QVVisibleEdge*> m_visibleEdges;
    AQVList<QVFaceProjection*> m_projections;
    int m_silhouette = 0;
};

// The edges of a silhouette sheet with their boxes, read once, for the questions about many edges in
// turn while the sheet stays as it is (none for no sheet).
class QVSilhouetteEdges {
public:
    explicit QVSilhouetteEdges(int silhouette);
    // 1 when the middle of the edge lies on one of them.
    int Holds(int edge) const;

private:
    std::vector<std::pair<int, QVBox>> m_edges;
};

// Distance from the point to the box; 0 inside the box widened by QV_RESNOR.
double PointBoxDistance(const QVPosition& point, const QVBox& box);
// 1 when every point within the box (an edge's, or a union of edges' boxes) lies farther than
// `reach` from the point once both are moved onto the plane through the point across the direction:
// the nearest point of an edge in the box need not be sought. An edge's box holds its ends and its
// curve's extremes, which a curve with several bulges may pass by less than a hundredth of the box's
// diagonal; the box is widened by that and by the rounding of the coordinates, and the distance
// across the plane is bounded below by the distance in space less the box's extent along the
// direction. A box holding another answers 1 only where the other does: it is widened more, comes
// nearer and reaches farther along the direction. 0 for a box with a side out of order.
int SurelyFartherInPlane(const QVBox& box, const QVPosition& point, const QVUnitVector& direction, double reach);
// The projection order: projections with a non-zero edge class first, each group from the nearest
// to the farthest; 1 when a belongs after b, else -1.
int CompareProjections(QVFaceProjection* const& a, QVFaceProjection* const& b);

// The fewest edges the planar sheet can have once the projected sheets (bodies lying in its plane)
// are all imprinted on it, in any order; a lower bound that the imprints cannot fall below. It
// counts the straight and the circular edges: of each run of overlapping straight edges along one
// line, and of each run of arcs on one circle, the edges that do not overlap, each split where a
// straight edge or an arc crosses it at a clear angle, and a straight edge also where a straight
// edge leaving it at a clear angle ends on it (a closed circle crossed at k points is k edges,
// uncrossed one); a run lying on one line counts at least the stretches it covers, split at every
// such point on them. So edges that coincide (two faces sharing a boundary) count once, and no
// vertex is counted that the imprint might not make. An arc that touches another edge, or runs
// beside it, is left out unless they only meet end to end, but for its stretches between the points
// where it is surely crossed that hold a point well away from every other edge and from the places
// where another edge comes that close. Straight edges crossing one another or an arc at a small
// angle split each other where each runs from well on one side of the other to well on its other
// side. B-curves whose data make them straight lines or circular arcs count as those; other curves
// count once each where they lie apart from the rest. The sheet's own edges count as well.
int CountLeastImprintedEdges(const QVBody& sheet, const AQVList<int>& projected);

// The most edges the union of the sheets (bodies lying in the plane through the point across the
// normal) can have, whatever the order of the union; -1 when no bound is known, as for an edge on a
// curve other than a line or a circle round the normal, or one off the plane. The union keeps or
// drops the sheets' edges and splits them only where they meet edges of other sheets: a line or
// circle meets another line or circle in two points at most, or lies on it, and then splits it at
// most at its ends; where two run within the kernel's reach of each other at a shallow angle or
// touch, the union may also join them over a stretch. Each edge thus leaves one edge more than the
// points where those of the other sheets can split it.
int CountMostUnitedEdges(const AQVList<int>& sheets, const QVPosition& planePoint, const QVUnitVector& normal);

// 1 when the sheet `inner` (lying in the plane across the normal) lies within `outer`, a one-face
// sheet in that plane bounded by one loop of straight edges that makes a convex polygon: every edge
// of `inner` is straight, so that it lies within the polygon its vertices span, and every one of
// its vertices lies on the inner side of the line of each edge of `outer`, or within `tolerance`
// of it. 0 otherwise, also for curved edges (B-curves included) on either.
int InsideConvexPolygon(const QVBody& inner, const QVBody& outer, const QVUnitVector& normal, double tolerance);

// The part of the planar sheet `body` that can take anything from a sheet lying within `box` when
// that sheet is subtracted from it: a sheet of copies of the faces whose boxes come near the box
// (within 1e-4 and a thousandth of its diagonal, far beyond the modeller's tolerances), or a copy
// of the whole body when all of them come near or the copies cannot be made; the null body when
// none comes near (the subtraction would hand such a sheet back whole). The caller owns the result.
QVBody CopyFacesNear(const QVBody& body, const QVBox& box);
// 1 when a point along the edges of the projection lies outside every one of the earlier
// projections by far more than the precision of both sheets, so that the subtraction of the
// silhouette they make up surely leaves a piece of it; 0 when no such point is found.
int ShowsAlongEdges(const QVFaceProjection& projection, const AQVList<QVFaceProjection*>& earlier);

// Whether the loop method (QVFaceProjector::ProjectLoops) can take the face's loops: 1 when it has
// one outer loop and every edge lies on a line or a conic; 0 when it has another number of outer
// loops or an edge on another curve (a sheet copy of the face has the same); -1 when some edge has
// no curve and none of the others rules the face out.
int LoopsCanProject(int face);

class QVFaceProjector {
public:
    QVFaceProjector() = default;

    // 0: faces that can face along the direction are projected; 1: faces that can face against it,
    // and only edges on the silhouette become visible edges.
    void SetMode(int mode) { m_mode = mode; }
    int GetMode() const { return m_mode; }
    // The faces the orientation test set aside as lying along the direction, in the last analysis.
    void GetSideFaces(AQVList<int>& faces) const { faces = m_sideFaces; }
    // 1 when the last analysis stopped because the silhouette or the projection sheet outgrew
    // what the body's own edges can make of them (outlines traced from a mesh add an edge per
    // grid cell, and every later boolean grows with them).
    int WasTooComplex() const { return m_tooComplex; }
    // The most edges the silhouette or the projection sheet may have; 0: no limit.
    void SetEdgeLimit(int limit) { m_edgeLimit = limit; }
    // 1, for a caller that throws inexact results away (a visible edge without a model edge): the
    // analysis stops as soon as its result is sure to be one. Once the projections are made, when
    // one of them will surely leave the silhouette an edge that no model edge lies behind (Analyse
    // then answers 0), or in the visibility pass at the first visible edge left without a model
    // edge (the result then holds the visible edges so far). 0 (the default): it runs to the end.
    void SetStopWhenInexact(int on) { m_stopWhenInexact = on; }
    // 1 when the last analysis stopped that way.
    int WasInexact() const { return m_inexact; }

    // A planar sheet of the plane through the point with the normal, cut to the part inside the box.
    int MakeBoundedPlaneSheet(const QVPosition& point, const QVUnitVector& normal, const QVBox& box, QVBody& out);
    int CreateProjectionSet(const QVBody& body, const AQVList<int>& faces, const QVPosition& planePoint,
                            const QVUnitVector& direction, QVProjectionSet*& out);
    int BuildProjections(QVProjectionSet* set);
    // The set's silhouette is made when it is asked for: this unites the projected sheets still
    // waiting into it (BuildProjections leaves those that surely show waiting while the edge limit
    // is far).
    void MakeSilhouetteWhole(QVProjectionSet& set);
    int ReleaseProjectionSet(QVProjectionSet* set);

    int CreateProjection(int face, const QVPosition& planePoint, const QVUnitVector& direction,
                         QVFaceProjection*& out);
    void ComputeProjectionDepths(QVFaceProjection& projection, const QVPosition& planePoint,
                                 const QVUnitVector& direction);
    int ProjectFace(QVFaceProjection& projection, const QVPosition& planePoint, const QVUnitVector& direction,
                    const QVBody& templateSheet);
    int ProjectFlatFace(int face, const QVPosition& planePoint, const QVUnitVector& direction, QVBody& out);
    int ProjectLoops(int face, const QVBody& templateSheet, QVBody& out);
    // The face's loops projected exactly onto the plane (one kernel step, no imprint): for faces
    // whose normals all lie on one side of it, the outer projected loop less the others; bands
    // without an outer loop (round a surface of revolution) too, the projected loop enclosing the
    // others taken as the outer one.
    int ProjectLoopsExactly(int face, const QVPosition& planePoint, const QVUnitVector& direction, QVBody& out);
    // The projection of a face on a cylinder or a cone whose axis lies across the direction and whose
    // parameters span a rectangle: bounded by arcs round the axis at two heights (or at one height
    // and the apex) and by the straight lines of the surface between them, or a band between two
    // whole circles. Each end arc lies in a plane holding the direction and projects onto a segment
    // across the axis, reaching the surface's outline where the arc turns through it; the face's
    // radius changes along the axis in proportion, so the projection is the trapezoid between the two
    // segments (the triangle from the apex), whether or not the face's normals lie on one side of the
    // plane. Analytic faces only; 0 for any other face, and when a segment has no length.
    int ProjectAcrossAxis(int face, const QVPosition& planePoint, const QVUnitVector& direction, QVBody& out);
    int ProjectOutline(int face, const QVPosition& planePoint, const QVUnitVector& direction, QVBody& out);
    int ProjectFaceBox(int face, const QVPosition& planePoint, const QVUnitVector& direction, QVBody& out);
    void ImprintProjection(const QVBody& projected, const QVBody& projectionSheet);
    // Imprints the outlines of the projected sheets on the projection sheet all at once.
    void ImprintAll(const QVTagList& projectedSheets, const QVBody& projectionSheet);

    // The whole analysis; the caller sets `out` to null before the call and owns what it receives,
    // also when the answer is 0.
    int Analyse(const QVBody& body, const AQVList<int>& faces, const QVPosition& planePoint,
                const QVUnitVector& direction, QVVisibilityInfo*& out);
    // Analyse, then a copy of the silhouette into `silhouettes` and a sheet of every uncovered region
    // into `uncovered`; the caller owns those bodies.
    int AnalyseAndReport(const QVBody& body, const AQVList<int>& faces, const QVPosition& planePoint,
                         const QVUnitVector& direction, AQVList<int>& silhouettes, AQVList<int>& uncovered,
                         QVVisibilityInfo*& out);
    int ComputeVisibility(QVProjectionSet* set, QVVisibilityInfo*& out);
    int MapEdgeToModel(QVProjectionSet* set, const QVPosition& mid, const AQVList<QVFaceProjection*>& projections,
                       QVVisibleEdge* edge, const AQVList<int>& excluded);
    int IsLowerSideReachable(const AQVList<QVFaceProjection*>& upper, const AQVList<QVFaceProjection*>& lower);

private:
    // Unites the projected sheet into the silhouette, or sets a copy of it aside for the silhouette
    // when it surely shows; 0 when nothing of it is left outside the silhouette (the projection is
    // hidden). `kept` are the projections the silhouette is the union of; `surelyShown` 1 when the
    // projection pass found that the projection shows beside all that can come before it.
    // A projection that shows but whose sheet would not unite is noted in the set's m_leftOut, and
    // the projections the unions made here left out are taken from `kept`.
    int AddToSilhouette(QVProjectionSet& set, const QVFaceProjection& projection, AQVList<QVFaceProjection*>& kept,
                        int surelyShown);
    // 1 when the silhouette united with the sheets waiting for it surely keeps within the edge
    // limit (CountMostUnitedEdges), so that the union need not be made to count its edges.
    int SilhouetteSurelyWithinLimit(const QVProjectionSet& set) const;
    // 1 when the projection sheet and the projection together come near the edge limit: from there
    // on the silhouette is kept whole and checked against the limit at every step.
    int IsNearEdgeLimit(const QVProjectionSet& set, const QVFaceProjection& projection) const;
    // 1 when the projection sheet and the projection together come near the edge limit and the
    // projection surely shows beside the kept ones (so that the silhouette step keeps it and it
    // is imprinted in any case; `surelyShown` when that is known already): it is then imprinted
    // before the silhouette step.
    int ImprintGoesFirst(const QVProjectionSet& set, const QVFaceProjection& projection,
                         const AQVList<QVFaceProjection*>& kept, int surelyShown) const;
    // ProjectFace, with the depth of the face's point nearest the plane given when it is known.
    int ProjectFaceAtDepth(QVFaceProjection& projection, const QVPosition& planePoint, const QVUnitVector& direction,
                           const QVBody& templateSheet, const double* nearDepth);
    // Projects the set's faces in projection order until those that surely show beside the ones
    // that can come before them (or through a hole of one of them, or a gap between them) give the
    // projection sheet more edges than the limit once they are imprinted (CountLeastImprintedEdges),
    // and then answers 1, or (for a caller that throws inexact results away) until one of the
    // projections made will surely leave the silhouette an edge without a model edge however the
    // rest turn out, and then answers 2; else projects them all and answers 0. The projections
    // made go into `projected`, those that could not be made also into `dropped`, those that
    // surely show into `surelyShown`; `least` is the last count taken (over the sheet and the
    // outlines that surely show), -1 when none was.
    int ProjectUntilSureToStop(QVProjectionSet& set, AQVList<QVFaceProjection*>& projected,
                               AQVList<QVFaceProjection*>& dropped, AQVList<QVFaceProjection*>& surelyShown,
                               int& least);

    int m_buildSilhouette = 1;
    int m_mode = 0;
    int m_edgeLimit = 0;
    int m_tooComplex = 0;
    int m_stopWhenInexact = 0;
    int m_inexact = 0;
    AQVList<int> m_sideFaces;
    // The edges of a projected sheet with their boxes, and the union of those boxes, as the mapping
    // of visible edges onto model edges reads them. The sheets do not change while the visible
    // edges are mapped, and every visible edge of a visible face searches the same projections, so
    // each sheet's edges and boxes are read once per visibility pass (held here for its length).
    struct EdgeBox {
        int edge = 0;
        int boxed = 0;  // 0 when the edge has no box: its nearest point is always sought
        QVBox box;
    };
    struct SheetEdgeBoxes {
        std::vector<EdgeBox> edges;
        int allBoxed = 1;
        QVBox box;  // the union of the edges' boxes, when all have one
    };
    const SheetEdgeBoxes& EdgeBoxesOf(const QVFaceProjection& projection);
    std::unordered_map<const QVFaceProjection*, SheetEdgeBoxes> m_edgeBoxes;
};

}  // namespace genmill
