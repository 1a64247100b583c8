// Questions of shape and position about one or two curves, and whole-sketch operations that copy a
// sketch through a transform, project it onto a plane or take the entities one sketch lacks.
//
// Comparisons of a measured value d with a reference r under tolerance t are strict on both sides
// (r < d + t and r > d - t), so a tolerance of 0 accepts nothing. Every working curve that a test
// makes is deleted from the kernel before it returns.
#pragma once

#include "MIL/para/MDL/QVCurve.h"
#include "containers/AQVLinList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVTransf.h"
#include "geometry/QVVector.h"

class QVCoEdge;
class QVEdge;
class QVFace;
class QVRegion;
class QVSketch;
class QVSketchUnknown;

class QVCurveUtil {
public:
    QVCurveUtil() = default;
    ~QVCurveUtil() = default;

    // 1 when samples of the shorter curve lie at one distance from the other (relative tolerance
    // f of the first distance), or the first moved by the vector between the start points lies on
    // the second; lines and circles in closed form.
    int AreCurvesParallel(const QVCurve& a, const QVCurve& b, double& distance, double f);
    // The same for two edges over the shorter edge's span; edges that share an end are never
    // parallel.
    int AreEdgesParallel(const QVEdge& a, const QVEdge& b, double& distance, double f);
    // The same over the spans a1..b1 on the first curve and a2..b2 on the second; no translation
    // test.
    int AreCurveSpansParallel(const QVCurve& a, const QVCurve& b, double& distance, const QVPosition& a1,
                              const QVPosition& b1, const QVPosition& a2, const QVPosition& b2, double f);
    // 1 when every cross curve meets both curves, all at one distance between the first points
    // found on each (relative tolerance f of the first cross curve's distance), which is written;
    // two lines are taken as whole lines and two circles as whole circles. An empty list answers 1
    // with distance 0.
    int AreCurvesParallelAcross(const QVCurve& a, const QVCurve& b, double& distance, const QVTagList& crossCurves,
                                double f);
    int GetParallelLinesDistance(const QVCurve& a, const QVCurve& b, double& distance);
    // Parallel axes, one plane: the difference of the radii.
    int GetCoplanarCirclesDistance(const QVCurve& a, const QVCurve& b, double& distance);
    static int AreCurvesCoincident(const QVCurve& a, const QVCurve& b);
    // 2 when the face normal at the position points away from the circle's centre, 1 towards it,
    // 0 otherwise or for a curve that is no circle.
    int GetCircleSideOfFace(const QVCurve& curve, const QVPosition& position, const QVFace& face);
    static int IsCurveClosed(const QVCurve& curve);
    static int IsCurveClosedNonPeriodic(const QVCurve& curve);
    // Exactly two curves meeting end to end at both ends (within 1e-8).
    int IsClosedCurvePair(QVTagList& curves);
    // A new curve (owned by the caller): the curve moved by the transform.
    static int TransformCurve(const QVCurve& curve, const QVTransf& transform, QVCurve& out);
    // The first co-edge of the boundary whose edge passes within QV_RESABS of the position; 0 for
    // a null boundary or when none does.
    static int FindCoEdgeThroughPoint(const QVTagList* boundary, const QVPosition& position, QVCoEdge& coedge);
    // Where the curve, starting at a position on the region's outer boundary, crosses the far
    // side: on the first boundary with a co-edge through the position, the co-edges of that
    // co-edge's face lying opposite it (inner loops included) are intersected with the curve; the
    // first intersection that succeeds decides: start := position, and with exactly one point
    // crossing := that point and the answer 1, otherwise 0. 0 for a null region or when no
    // intersection succeeds. Built with the region code (the profiles module).
    int FindOppositeCrossing(const QVCurve& curve, const QVPosition& position, QVRegion* region, QVPosition& start,
                             QVPosition& crossing);
    // A new cubic curve (owned by the caller) through n + 1 samples of the curve, each moved by the
    // distance across the curve in the plane of the axis: towards the axis when towardsAxis is
    // non-zero, away from it otherwise; a sample whose side cannot be told stays. 1 with out set; 0
    // (out untouched) for a null curve, n below 1 or a failed fit.
    static int OffsetCurveAboutAxis(const QVCurve& curve, const QVVector& axisDirection, const QVPosition& axisPoint,
                                    int towardsAxis, double distance, int n, QVCurve& out);

    // Fits to 10 samples of the curve; 1 when the samples fit.
    int FitLineToCurve(const QVCurve& curve, QVPosition& point, QVUnitVector& direction);
    int FitCircleToCurve(const QVCurve& curve, QVPosition& centre, QVUnitVector& normal, double& radius);
    int FitEllipseToCurve(const QVCurve& curve, QVPosition& centre, QVUnitVector& major, QVUnitVector& minor,
                          double& majorRadius, double& minorRadius);

    // Whether the curve runs along an iso-parameter line of the face: direction 0 when the u of
    // five samples (projected onto the face) agrees and no v does, 1 for constant v and no u;
    // otherwise direction is left alone. uv receives the last sample's parameters.
    void GetIsoParameterDirection(const QVFace& face, const QVCurve& curve, int& direction, double uv[2]);

    // Sketch copies; the target is expected to be empty and only gains entities.
    static void TransformSketch(const QVTransf& transform, const QVSketch& source, QVSketch& target);
    static void ProjectSketchOnPlane(const QVSketch& source, const QVUnitVector& normal, const QVPosition& point,
                                     QVSketch& target);
    // Clones into the target every entity of a that has no equal in d; b plays no part.
    static void SubtractSketch(const QVSketch& a, const QVSketch& b, const QVSketch& d, QVSketch& target);
};

// Deletes every curve of the list from the kernel, then empties the list.
void DeleteCurveList(QVTagList& curves);
// A new polyline entity (owned by the caller) of n points over the edge's parameter range, with
// the edge's start and end positions.
QVSketchUnknown* MakeSketchPolylineFromEdge(const QVEdge& edge, int n, QVSketch* sketch);
// A new polyline entity of n points between the curve's points closest to start and end, which
// become its start and end.
QVSketchUnknown* MakeSketchPolylineFromCurve(const QVCurve& curve, const QVPosition& start, const QVPosition& end,
                                             int n, QVSketch* sketch);
