// Stateless receiver of the co-edge searches, samples, predicates and list operations. It holds
// nothing and plays no part in the answers; callers make one on the stack per call.
#pragma once

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/LoopSampling.h"

#include <vector>

#include "geometry/QVBox.h"

// Growable array of positions owned by the caller.
class QVPositionArray {
public:
    // The capacity is never 0: an empty array holds room for one position.
    explicit QVPositionArray(int capacity = 0) { m_items.reserve(capacity > 0 ? static_cast<size_t>(capacity) : 1); }
    void Append(const QVPosition& p) { m_items.push_back(p); }
    // Appends a copy, first doubling the room when the array is full.
    void Add(const QVPosition& p) {
        if (m_items.size() == m_items.capacity()) Reserve(2 * GetSize());
        m_items.push_back(p);
    }
    // Room for n positions; nothing when there is room already.
    void Reserve(int n) {
        if (n > 0 && static_cast<size_t>(n) > m_items.capacity()) m_items.reserve(static_cast<size_t>(n));
    }
    int GetSize() const { return static_cast<int>(m_items.size()); }
    int GetCapacity() const { return static_cast<int>(m_items.capacity()); }
    const QVPosition& operator[](int i) const { return m_items[static_cast<size_t>(i)]; }

private:
    std::vector<QVPosition> m_items;
};

// Sorts a[lo..hi] in place with the pivot first in every comparison: an item goes before the
// pivot when cmp(pivot, item) < 0. Returns 1.
int QuickSortInts(int* a, int (*cmp)(int, int), int lo, int hi);
int SwapInts(int* a, int i, int j);

class GeomUtil {
public:
    GeomUtil() = default;
    ~GeomUtil() = default;

    // Co-edge surface samples. A null co-edge leaves the output as it was.
    void GetCoEdgeSampleAtFraction(const QVCoEdge& coedge, double fraction, CoEdgeSurfaceSample& out) const;
    void GetCoEdgeMidSample(const QVCoEdge& coedge, CoEdgeSurfaceSample& out) const;
    // At edge parameter t, with (u, v) on the surface of `face`.
    void GetCoEdgeSampleOnFace(const QVCoEdge& coedge, double t, const QVFace& face, CoEdgeSurfaceSample& out) const;
    void GetCoEdgeCurvatureSample(const QVCoEdge& coedge, const double* fraction, CoEdgeCurvatureSample& out) const;
    // 1 when the co-edge follows an iso-parameter line: direction 0 and the u value for constant u
    // (tested first), 1 and the v value for constant v; outputs untouched otherwise.
    int IsCoEdgeIsoParametric(const QVCoEdge& coedge, double* value, int* direction, double tolerance) const;
    // The angle between the faces' normals at the co-edges' middles, in [0, pi].
    double GetAngleBetweenCoEdgeFaces(const QVCoEdge& a, const QVCoEdge& b) const;

    // Opposite co-edges: the co-edges of a's face that lie across from it in the face's parameter
    // space (the line through the reference point perpendicular to a's direction separates the
    // candidate's start from its end or middle) and, on a face that is not convex or has holes,
    // to the left of a's direction. Tags are appended to out; a null out returns at once.
    void FindOppositeCoEdges(const QVCoEdge& a, QVTagList* out, int includeInnerLoops, int noQuadShortcut,
                             int noSideTest) const;
    void FindOppositeCoEdgesIfValid(const QVCoEdge& a, QVTagList* out, int ignored) const;
    // From the point of a's edge nearest p.
    void FindOppositeCoEdgesAtPoint(const QVCoEdge& a, QVTagList* out, const QVPosition& p,
                                    int includeInnerLoops) const;
    // From a point and direction on the face.
    void FindOppositeCoEdgesOnFace(const QVFace& face, QVTagList* out, const QVPosition& p, const QVUnitVector& d,
                                   int includeInnerLoops) const;
    // From sampled loop polylines: out is emptied, then filled. options (may be null) holds three
    // switches: outer loops only, keep only the nearest co-edges across (unless none would be
    // left), sample a's own loop only (which also skips the answer by shape). The cache keeps the
    // samples of a's face for later calls on the same face; a cache of another face is refilled.
    void FindOppositeCoEdgesBySampling(const QVCoEdge& a, QVTagList* out, const unsigned char* options,
                                       LoopSampleCache& cache) const;
    // 1 with the answer in out when a's face has a shape that gives it directly: one outer loop of
    // four co-edges and no inner loop, the co-edge two steps along a's loop. Else 0.
    int FindOppositeCoEdgesByShape(const QVCoEdge& a, int restrict, QVTagList& out) const;
    // -1 on a planar face; else a tenth of the longest polyline of the samples, at least
    // 10 x QV_RESABS.
    double GetLoopSampleStep(const QVCoEdge& a, const LoopSamples& samples) const;
    // a's partner; with stepAcross set and a smooth edge, the partner of the co-edge opposite the
    // partner on the blend face (the co-edge beyond a fillet).
    QVCoEdge GetCoEdgeAcrossSmoothEdge(const QVCoEdge& a, int stepAcross, int includeInnerLoops) const;

    // Nearest and farthest co-edges: by the 3-D distance from a's middle to each candidate's edge
    // (a itself is not skipped), or by the offset across a in the parameter space of a's face (a
    // skipped). distance and point are written when given; ties keep the earlier candidate.
    QVCoEdge FindFarthestCoEdge(const QVCoEdge& a, const QVTagList& candidates, double* distance,
                                QVPosition* point) const;
    QVCoEdge FindNearestCoEdge(const QVCoEdge& a, const QVTagList& candidates, double* distance,
                               QVPosition* point) const;
    QVCoEdge FindNearestCoEdgeInUV(const QVCoEdge& a, const QVTagList& candidates, double* distance,
                                   QVPosition* point) const;
    QVCoEdge FindFarthestCoEdgeInUV(const QVCoEdge& a, const QVTagList& candidates, double* distance,
                                    QVPosition* point) const;
    // For each co-edge, the farthest co-edge of the outer loops of the face across it that does not
    // touch it (0 when none); returns the input count.
    int CollectFarthestCoEdgesAcross(const AQVList<int>& coedges, QVTagList& out) const;
    // Removes the co-edges other than a that share an end point with it; the count left.
    int RemoveTouchingCoEdges(const QVCoEdge& a, QVTagList& list) const;

    // Convexity tests (codes of QVCoEdge::GetConvexity).
    int AnyCoEdgeConvex(const QVTagList& coedges) const;
    int AnyCoEdgeConcave(const QVTagList& coedges) const;
    int AllCoEdgesConvex(const AQVList<int>& coedges) const;
    int AllCoEdgesConvex(const QVTagList& coedges) const;
    int AllCoEdgesSmoothConcave(const AQVList<int>& coedges) const;
    int AllCoEdgesSmoothConcave(const QVTagList& coedges) const;
    int IsCoEdgeConvex(const QVCoEdge& coedge) const;
    int IsCoEdgeConcave(const QVCoEdge& coedge) const;
    int IsCoEdgeSmoothOrFlat(const QVCoEdge& coedge) const;
    // Smoothness of the co-edges' edges.
    int AllCoEdgesSmooth(const AQVList<int>& coedges) const;
    int AnyCoEdgeSmooth(const AQVList<int>& coedges) const;
    // Curve kinds.
    int AllCoEdgesCircular(const AQVList<int>& coedges) const;
    int AllCoEdgesLinear(const AQVList<int>& coedges) const;
    int AllCoEdgesLinear(const QVTagList& coedges) const;
    int CoEdgeMidTangentsDiffer(const QVTagList& coedges) const;
    // Touching and coincidence.
    int AreCoEdgesSameCircle(const QVCoEdge& a, const QVCoEdge& b) const;
    int AnyCoEdgeSameCircle(const QVTagList& coedges) const;
    int AnyCoEdgeChordParallel(const QVCoEdge& reference, const QVTagList& coedges) const;
    // The curves of the two co-edges' edges coincide: both lines on one line, both circles on one
    // circle or both ellipses on one ellipse (other kinds never coincide).
    int CoEdgesOnSameCurve(const QVCoEdge& a, const QVCoEdge& b) const;
    // 0 for an empty list; 1 as soon as a co-edge after the first lies on the first one's curve.
    int AnyCoEdgeOnSameCurve(const QVTagList& coedges) const;

    // Predicates and conversions.
    // Two of one co-edge's start, middle and end lie on the other's edge (either way round).
    int DoCoEdgesOverlap(const QVCoEdge& a, const QVCoEdge& b) const;
    // Both straight, parallel and on one line.
    int AreCoEdgesCollinear(const QVCoEdge& a, const QVCoEdge& b) const;
    // 1 when the co-edge runs the way its edge's curve runs.
    int IsCoEdgeAlongCurve(const QVCoEdge& a) const;
    // A new kernel copy of the edge's curve running the co-edge's way (the caller owns it); 1, or 0
    // with a null curve when there is no curve to copy.
    int GetCoEdgeOrientedCurve(const QVCoEdge& a, QVCurve& out) const;
    // A new profile segment (the caller's) over a copy of the co-edge's edge curve from the
    // co-edge's start to its end, the curve running the co-edge's way; null without a curve.
    QVProfileSegment* MakeProfileSegmentFromCoEdge(const QVCoEdge& a) const;
    // The same over a run of co-edges on one curve: from the first one's start to the last one's
    // end over the last one's curve; null for fewer than two co-edges.
    QVProfileSegment* MakeProfileSegmentFromCoEdges(const AQVList<int>& coedges) const;
    void CollectSmoothCoEdges(const QVTagList& coedges, QVTagList& out) const;
    int CollectPartnerCoEdges(const AQVList<int>& coedges, AQVList<int>& out) const;
    void CollectCoEdgeFaces(const AQVList<int>& coedges, AQVList<int>& out) const;
    int CollectCoEdgeAdjacentFaces(const AQVList<int>& coedges, AQVList<int>& out) const;
    // Orders the co-edges by the projections of their edges' middles on the line through p along
    // d; co-edges without an edge are dropped.
    void SortCoEdgesAlongDirection(const QVPosition& p, const QVVector& d, AQVList<int>& coedges) const;
    // Longest first (the order CompareCoEdgeLengths gives).
    void SortCoEdgesByLength(AQVList<int>& coedges) const;
    // Points of the co-edge projected on the plane: the two ends of a line, else one per 0.001
    // (scaled by the unit factor) of length plus two, or 6 points for a short curve. points is a
    // new[] array the caller frees.
    void SampleCoEdgeOnPlane(const QVCoEdge& a, const QVPosition& planePoint, const QVUnitVector& normal, int& count,
                             QVPosition*& points) const;

    // Collections (appended to lists the caller owns).
    void CollectEdgesOfCoEdges(const QVTagList& coedges, QVTagList& edges) const;
    void CollectPartnerCoEdges(const QVTagList& coedges, QVTagList& out) const;
    int CollectCoEdgeFaces(const QVTagList& coedges, QVTagList& faces) const;
    // The face of each co-edge not yet listed, only when flag is not 0; the co-edge count.
    int CollectCoEdgeFacesUnique(const QVTagList& coedges, QVTagList& faces, int& flag) const;
    void CollectPartnerFaces(const AQVList<int>& coedges, AQVList<int>& faces) const;
    void CollectConcaveCoEdges(const QVTagList& coedges, QVTagList& out) const;
    // New positions (the caller frees them) of the co-edges' starts; the co-edge count.
    int CollectCoEdgeStartPositions(const AQVList<int>& coedges, AQV_Lin_List& positions) const;
    // The tags of a that b holds, each once, in a's order.
    void IntersectCoEdgeLists(const AQVList<int>& a, const AQVList<int>& b, AQVList<int>& out) const;
    // Removes the straight co-edges parallel to a straight reference; the count left, or the
    // reference's simple curve kind when it is no line (list untouched).
    int RemoveParallelLineCoEdges(AQVList<int>& coedges, const QVCoEdge& reference) const;
    // Orders the input head to tail from its first co-edge into output; 1 when the chain closes,
    // 0 otherwise (output emptied when some co-edge cannot be linked).
    int ChainCoEdges(const AQVList<int>& input, AQVList<int>& output) const;
    // The edges of the co-edges (repeats kept) grouped into chains of edges that share vertices:
    // each chain grows from its first remaining edge at both ends; one new list of edge tags per
    // chain (the caller's); a single edge left over makes no chain.
    void GroupCoEdgeEdgesIntoChains(const AQVList<int>& coedges, AQVList<AQVList<int>*>& chains) const;

    // Projections, nearest points and extremes.
    // A straight co-edge: the foot on its line; else the closest point of its edge's curve.
    QVPosition ProjectPointOnCoEdge(const QVCoEdge& coedge, const QVPosition& point) const;
    QVPosition FindNearestProjectionOnCoEdges(const AQVList<int>& coedges, const QVPosition& point) const;
    QVCoEdge FindCoEdgeNearestByMidPoint(const QVCoEdge& reference, const QVTagList& candidates) const;
    // The candidate whose middle lies farthest from the plane of the reference's face at its middle.
    void FindFarthestCoEdgeFromPlane(const QVCoEdge& reference, const QVTagList& candidates, QVCoEdge& result) const;
    QVCoEdge FindNearestCoEdgeOnSameSurfaceKind(const QVCoEdge& reference, const QVTagList& candidates,
                                                double* distance, QVPosition* point) const;
    // The farthest along and against the direction of 21 samples.
    int GetCoEdgeExtremePoints(const QVCoEdge& coedge, const QVUnitVector& direction, QVPosition& along,
                               QVPosition& against) const;
};

// Samples of the co-edge, more for longer curves (3 to 100; the two ends of a line); the array's
// size, or 0 when the parameter range cannot be read.
int SampleCoEdgeByLength(const QVCoEdge& coedge, QVPositionArray& points);
// n evenly spaced samples and their parameters; 0 for a null co-edge or n = 1.
int SampleCoEdgeEvenly(const QVCoEdge& coedge, int& n, QVPosition* points, double* params);
// The point of the edge farthest along d measured from o (ties within the margin keep the earlier).
int GetCoEdgeFarthestPointAlong(const QVCoEdge& coedge, const QVVector& d, const QVPosition& o, QVPosition& result,
                                double margin);
// The shortest distance between the chords of the two co-edges.
void CoEdgeSegmentDistance(QVCoEdge first, QVCoEdge second, double& distance);
// The smallest chord distance over the pairs of straight co-edges; untouched when there is none.
void MinLinearCoEdgeDistance(const AQVList<int>& a, const AQVList<int>& b, double& distance);
// The union of the box with the boxes of the co-edges' edges; the co-edge count.
int AddCoEdgesToBox(const AQVList<int>& coedges, QVBox& box);
// The largest distance of a vertex of the co-edge's edge from the curves of the edges there: the
// vertex where the co-edge starts along its curve, or the other one.
int GetCoEdgeVertexGap(const QVCoEdge& coedge, double& gap);
int GetCoEdgeOtherVertexGap(const QVCoEdge& coedge, double& gap);

// Groups of co-edges connected through next and previous in their loops (and, by vertex, through
// the co-edges of the other edges at their ends); one new list per group, owned by the caller.
void GroupCoEdgesByLoop(const AQVList<int>& coedges, AQVList<AQVList<int>*>& groups);
void GroupCoEdgesByVertex(const AQVList<int>& coedges, AQVList<AQVList<int>*>& groups);
// Deletes every list the entries point to and nulls the entries; the entry count.
int DeleteGroupLists(AQVList<AQVList<int>*>& groups);

// -1 when b's edge is longer than a's, else 1 (never 0).
int CompareCoEdgeLengths(int a, int b);
// Every co-edge shares an end point with some other one of the list (1 for fewer than two).
int AreCoEdgesConnected(const AQVList<int>& coedges);
// Every co-edge not smooth-flat joins its faces at a right angle (1 for an empty list).
int AllCoEdgesPerpendicular(const AQVList<int>& coedges);
// The summed length of the distinct edges of the co-edges.
double GetCoEdgesTotalLength(const AQVList<int>& coedges);

// Brings start, end and middle parameters on a periodic direction into one monotonic run.
void UnwrapPeriodicParams(double* start, double* end, double* middle, double period);

// 1 when the two co-edges share an end point (either end of each).
int CoEdgesShareEndPoint(const QVCoEdge& a, const QVCoEdge& b);
// 1 when the mode is 0; in any other mode the loop relation of the two co-edges is not asked
// for and the answer is 0.
int CheckCoEdgeLoopRelation(const QVCoEdge& a, const QVCoEdge& b, int& mode);
// 1 when every co-edge is straight and runs along or against the first.
int AreLinearCoEdgesParallel(const AQVList<int>& coedges);
// 1 when the angle (radians) lies within 10 degrees of 0 or of a full turn.
int IsAngleNearFlat(double angle);
