// The steps of the least edge count of an imprinted sheet (CountLeastImprintedEdges in
// QVFaceProjector.h) and what they hand one another. The pieces (the straight, circular and other
// edges of the sheet and of the projected sheets, in the frame of the sheet's plane) and the
// distances round them are read in QVLeastImprintedEdges.cpp; the runs of pieces that may overlap
// and the pieces chosen of each run in QVLeastEdgeRuns.cpp; the points where the chosen pieces are
// surely split in QVLeastEdgeCuts.cpp; the edges those give the sheet in QVLeastEdgeTotals.cpp.
// Each step is a member of LeastEdgeCount. Internal to the module.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "containers/AQVList.h"
#include "genmill/QVPlaneEdgeSteps.h"

namespace genmill::projecting {

// Points closer than this to one another are one vertex of any imprint: a tenth of the modeller's
// confusion distance.
constexpr double kSurelyOnePoint = 1e-8;

// An end of a piece (a segment, an arc or a curve) in the plane's coordinates.
struct PieceEnd {
    double x, y;
    int piece;
};

// A piece's box in the plane's coordinates.
struct PieceBox {
    double x0, x1, y0, y1;
};

// The root of i's set in a union of sets held as parents, halving the paths on the way.
inline int FindRoot(std::vector<int>& parent, int i) {
    while (parent[static_cast<size_t>(i)] != i) {
        parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
        i = parent[static_cast<size_t>(i)];
    }
    return i;
}

// The edges the elliptical and B-curve edges surely give the sheet: one for each curve whose middle
// lies farther than `by` from every other piece.
int CountCurvePieces(const std::vector<PlaneCurve>& curves, const std::vector<PlaneSegment>& segments,
                     const std::vector<PlaneArc>& arcs, double by);

// An ellipse or a circle that segments may cross at a shallow angle, in the plane's coordinates.
struct Conic {
    double cx, cy;              // centre
    double u1x, u1y, u2x, u2y;  // unit axes
    double r1, r2;
    double sx, sy, ex, ey, mx, my;  // start, end and middle
    double x0, x1, y0, y1;
    double precision;
    bool closed;
    int arc;  // the arc's number, -1 for an ellipse
};

// The pieces of projected sheets read in the frame of one plane, kept per sheet for the counts that
// follow: a projection pass counts again and again over a growing list of the same sheets. Valid
// while the sheets read stay as they were; a count in another frame forgets them.
struct KeptPieces {
    struct Pieces {
        std::vector<PlaneSegment> segments;
        std::vector<PlaneArc> arcs;
        std::vector<PlaneCurve> curves;
    };
    // The sheet's pieces in the frame, read now or kept from before.
    const Pieces& Of(int body, const QVPosition& origin, const QVVector& e1, const QVVector& e2, const QVVector& n);

  private:
    bool framed = false;
    QVPosition origin;
    QVVector e1, e2, n;
    std::unordered_map<int, Pieces> bodies;
};

// CountLeastImprintedEdges (QVFaceProjector.h) with the pieces of the projected sheets taken from
// `kept`, and read into it where they are not there yet.
int CountLeastImprintedEdges(const QVBody& sheet, const AQVList<int>& projected, KeptPieces& kept);

// The count over the pieces of one sheet and its projected sheets. Segments and arcs share one
// numbering (segments first, then arcs, then the other curves): `count` segments, `arcCount` arcs.
struct LeastEdgeCount {
    LeastEdgeCount(const QVPosition& origin, const QVVector& e1, const QVVector& e2, const QVVector& n)
        : origin(origin), e1(e1), e2(e2), n(n) {}

    // Reading the pieces (QVLeastImprintedEdges.cpp).
    void CollectSegments(const QVBody& sheet, const AQVList<int>& projected);
    void WidenSegmentDistances();
    void CollectArcs(const QVBody& sheet, const AQVList<int>& projected);
    void WidenArcDistances();
    void CollectCurves(const QVBody& sheet, const AQVList<int>& projected);

    // The runs and the pieces chosen of them (QVLeastEdgeRuns.cpp).
    void JoinSegmentRuns();
    void ChooseSegments();
    void ChooseInRun(const std::vector<int>& run);
    void JoinArcRuns();
    void FindArcsSharing();
    void ChooseArcs();
    void ChooseInArcRun(const std::vector<int>& run);

    // The points where the chosen pieces are split (QVLeastEdgeCuts.cpp).
    void CutSegments();
    void CutAtArcCrossings();
    std::vector<Conic> ConicsToCross() const;
    void CutAtConicCrossings(const Conic& curve);

    // The edges the pieces give the sheet (QVLeastEdgeTotals.cpp).
    int CountSegmentRuns();
    int CountStraightRun(int root);
    int CountArcs();
    int CountLeftOutArc(int k, double by);
    int ArcJoinable(int k);
    bool ArcClearAt(int k, double along, const std::vector<int>& beside, double by) const;

    // The pieces and the questions the steps ask of them.
    const PlaneSegment& At(int i) const { return segments[static_cast<size_t>(i)]; }
    const PlaneArc& ArcAt(int k) const { return arcs[static_cast<size_t>(k)]; }
    double Low(int i) const { return std::fmin(At(i).ax, At(i).bx); }
    static bool SegmentBoxesApart(const PlaneSegment& a, const PlaneSegment& b, double by) {
        return std::fmin(a.ax, a.bx) > std::fmax(b.ax, b.bx) + by || std::fmin(b.ax, b.bx) > std::fmax(a.ax, a.bx) + by ||
               std::fmin(a.ay, a.by) > std::fmax(b.ay, b.by) + by || std::fmin(b.ay, b.by) > std::fmax(a.ay, a.by) + by;
    }
    double OwnOf(int p) const { return p < count ? own[static_cast<size_t>(p)] : arcOwn[static_cast<size_t>(p - count)]; }
    double& NearOf(int p) { return p < count ? near[static_cast<size_t>(p)] : arcNear[static_cast<size_t>(p - count)]; }
    bool PiecesApart(int p, int q, double by) const {
        const PieceBox& a = boxes[static_cast<size_t>(p)];
        const PieceBox& b = boxes[static_cast<size_t>(q)];
        return a.x0 > b.x1 + by || b.x0 > a.x1 + by || a.y0 > b.y1 + by || b.y0 > a.y1 + by;
    }
    // Whether a piece that `other` does not rule out ends within `by` of the point.
    bool EndsNear(double x, double y, double by, const std::function<bool(int)>& other) const;
    // Whether the pieces i and j (j an arc) are arcs of one arc run.
    bool SameArcRun(int i, int j) {
        return i >= count && FindRoot(arcParent, i - count) == FindRoot(arcParent, j - count);
    }
    // The middle of a piece, and whether a point lies within `by` of one of its ends.
    void MiddleOf(int p, double& x, double& y) const;
    bool NearAnEnd(int p, double x, double y, double by) const;
    // How the piece i meets the arc j.
    CurveMeeting Meet(int i, int j, double margin) const;
    // The distance along the first segment of i's run of the point `along` on i.
    double AlongRun(int i, double along);
    bool IsChosen(int p) const {
        return p < count ? chosen[static_cast<size_t>(p)] != 0 : arcChosen[static_cast<size_t>(p - count)] != 0;
    }
    // Whether the point lies well inside the piece, farther than `margin` from its ends; `along` is
    // its distance from the piece's start.
    bool WellInside(int p, double x, double y, double margin, double& along) const;

    // Every pair of segments whose extents along the frame's first axis come within `by` of each
    // other, once each (the lower index first): swept in the order of their lowest first
    // coordinate, so that outlines of thousands of edges cost little more than the pairs that
    // meet.
    template <typename F>
    void ForPairs(double by, const F& f) const {
        for (size_t p = 0; p < byLow.size(); ++p) {
            const int i = byLow[p];
            const double reach = std::fmax(At(i).ax, At(i).bx) + by;
            for (size_t q = p + 1; q < byLow.size() && Low(byLow[q]) <= reach; ++q) f(std::min(i, byLow[q]), std::max(i, byLow[q]));
        }
    }
    // Every pair of pieces with an arc among them whose boxes come within `by` along the first
    // axis, once each (the lower number first), swept as the segments are.
    template <typename F>
    void ForArcPairs(double by, const F& f) const {
        if (arcCount == 0) return;
        for (size_t p = 0; p < piecesByLow.size(); ++p) {
            const int i = piecesByLow[p];
            const double reach = boxes[static_cast<size_t>(i)].x1 + by;
            if (i >= count) {
                for (size_t q = p + 1; q < piecesByLow.size() && boxes[static_cast<size_t>(piecesByLow[q])].x0 <= reach; ++q)
                    f(std::min(i, piecesByLow[q]), std::max(i, piecesByLow[q]));
                continue;
            }
            for (auto q = std::upper_bound(arcPlaces.begin(), arcPlaces.end(), p);
                 q != arcPlaces.end() && boxes[static_cast<size_t>(piecesByLow[*q])].x0 <= reach; ++q)
                f(i, piecesByLow[*q]);
        }
    }

    // Where the projected sheets' pieces are kept between counts, if anywhere.
    KeptPieces* kept = nullptr;

    // The frame of the sheet's plane.
    QVPosition origin;
    QVVector e1, e2, n;

    // The segments, in the order of their lowest first coordinate in `byLow`; round each the
    // distance its own tolerance sets (`own`) and that of the pieces near it (`near`).
    std::vector<PlaneSegment> segments;
    int count = 0;
    std::vector<int> byLow;
    std::vector<double> own, near;
    double largest = 0.0;
    // The arcs, with the boxes of all pieces in the one numbering, those pieces in the order of their
    // boxes' lowest first coordinate (`piecesByLow`) and where the arcs sit in that order.
    std::vector<PlaneArc> arcs;
    int arcCount = 0;
    std::vector<PieceBox> boxes;
    std::vector<double> arcOwn, arcNear;
    std::vector<int> piecesByLow;
    std::vector<size_t> arcPlaces;
    // The largest distance round any piece.
    double nearest = 0.0;
    // The elliptical and B-curve edges, numbered from `curveBase`, and the ends of every piece
    // ordered along the frame's first axis.
    std::vector<PlaneCurve> curves;
    int curveBase = 0;
    std::vector<PieceEnd> ends;

    // The segment runs (a union of sets over the segments), each run's segments under its root, the
    // segments chosen and those joined to the stretch before them; per root, whether the run lies on
    // one line and its distance.
    std::vector<int> parent;
    std::vector<std::vector<int>> runs;
    std::vector<char> chosen, joined;
    std::vector<int> runOfChosen;
    std::vector<char> straightRun;
    std::vector<double> runClose;
    // The arc runs, the arcs that may share an edge with a piece beside them and where along them
    // that piece touches, the arcs chosen and those joined.
    std::vector<int> arcParent;
    std::vector<char> arcShares;
    std::vector<std::vector<double>> arcTouches;
    std::vector<std::vector<int>> arcRuns;
    std::vector<char> arcChosen, arcJoined;

    // The points where each chosen segment is split, with the distances within which they may become
    // one vertex; on straight runs, the points gathered along the run's first segment; the same for
    // the arcs.
    std::vector<std::vector<double>> cuts;
    std::vector<double> spacing;
    std::vector<std::vector<std::pair<double, double>>> runPoints;
    std::vector<std::vector<double>> arcCuts;
    std::vector<double> arcSpacing;
};

}  // namespace genmill::projecting
