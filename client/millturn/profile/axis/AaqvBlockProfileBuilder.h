// The axis profile builder: the block profile of a set of faces about a turning axis, the outline
// of the material in one half-plane through the axis, as a planar sheet body whose single loop runs
// along the axis, out to the outline at one end, along the stepped outline and back to the axis at
// the other end. The steps are straight segments at the radius of the faces that bound the part
// over an axial interval, and pieces of the meridians of faces of revolution about the axis. In
// inner mode the builder follows the bore instead: the smallest radius over each interval.
//
// Everything the builder keeps lives in the axis frame, where the axis is the +Z axis through the
// origin and the profile lies in the half-plane y = 0, x >= 0. In the outer profile the radius -1.0
// means that no radius was measured; in the bore profile that value is 1e10.
//
// A builder is made on the caller's stack, configured, run once and destroyed. Every kernel entity
// that a run makes (the working copy of the part, its part links, span and segment curves) is gone
// when the run returns; only the sheet body goes to the caller. The run reports its stages through
// the turn callback with the requests 16 to 21: a reply of 0 to 16 to 20 ends it with 0, a reply
// of 0 to 21 turns its result into 0.
#pragma once

#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "geometry/QVBox.h"
#include "geometry/QVInterval.h"
#include "geometry/QVPosition.h"
#include "geometry/QVTransf.h"
#include "geometry/QVVector.h"
#include "turning/geometry/AxisProfileSpan.h"

// One segment of the block profile: its curve, the parameters of the piece, its two ends, the part
// face it comes from and, as its face class, its source (1 a straight step or bridge line, 2 a
// piece of a face's meridian, 0 a connector or closing line).
using TqvProfileSegmentRecord = AxisProfileSpan;

// A face measured as a whole: its axial interval and one radius (-1.0 until measured).
struct AaqvBpFaceSpan {
    QVInterval interval;
    QVFace face;
    double radius = -1.0;
    // How far the radius may lie above the face's reach: the margin that a sampled measure adds.
    double slack = 0.0;
};

// The meridian of one face of revolution: a curve in the half-plane y = 0, the parameters of the
// piece on the face, and the axial interval that the piece covers (low end first).
struct AaqvBpCurveSpan {
    QVInterval interval;
    QVFace face;
    QVCurve curve;
    QVInterval paramRange;
};

class BlockProfileMeasures;

class AaqvBlockProfileBuilder {
public:
    AaqvBlockProfileBuilder() = default;
    // Releases handles and lists only; a run releases its kernel entities itself.
    ~AaqvBlockProfileBuilder() = default;
    AaqvBlockProfileBuilder(const AaqvBlockProfileBuilder&) = delete;
    AaqvBlockProfileBuilder& operator=(const AaqvBlockProfileBuilder&) = delete;

    // Options, set between construction and the run.
    // 1: axial and radial extents of faces by extreme-point probes (kernel box as fallback).
    void SetExactExtents(int value) { m_exactExtents = value; }
    // 1: steps shorter than the minimum length, or lower than the minimum height against a
    // neighbour, are merged into their neighbours, and face spans are measured by sampling.
    void SetSimplify(int value) { m_simplify = value; }
    void SetMinStepLength(double value) { m_minStepLength = value; }
    void SetMinStepHeight(double value) { m_minStepHeight = value; }
    // 1: the bore profile (smallest radius over each interval); 0: the outer profile.
    void SetInner(int value) { m_inner = value; }

    // The block profile of faces of one body about the axis (world coordinates). faces loses its
    // faces of undetermined surface kind. On success the sheet's tag goes to outBody, the coedge
    // that follows the axis edge in the sheet's loop to outStartCoEdge, and edgeFaceMap receives
    // for every sheet edge that comes from a part face that face; sideTwoFaces and sideOneFaces
    // (either may be null) receive the faces of meridian pieces and of straight steps. 1 or 0.
    int Build(AQVList<int>& faces, const QVVector& axisDir, const QVPosition& axisPoint, int* outBody,
              int* outStartCoEdge, AQVOrderedMap<int, int>* edgeFaceMap, AQVList<int>* sideTwoFaces,
              AQVList<int>* sideOneFaces);
    // The block profile of copies of the faces (of any bodies), sewn into one working sheet; no
    // candidate selection, no edge map. On success the sheet goes to outBody (the caller owns it)
    // and the start coedge, when found, to outStartCoEdge. 1 or 0.
    int BuildFromFaceCopies(const AQVList<int>& faces, const QVPosition& axisPoint,
                            const QVUnitVector& axisDir, QVBody& outBody, QVCoEdge& outStartCoEdge);

    // Read access for the callers that walk the result and for tests.
    const AQVList<TqvProfileSegmentRecord>& GetSegments() const { return m_segments; }
    const AQVList<AaqvBpFaceSpan>& GetFaceSpans() const { return m_faceSpans; }
    const AQVList<AaqvBpCurveSpan>& GetCurveSpans() const { return m_curveSpans; }
    int IsTransformed() const { return m_transformed; }

    // ---- Face measures (axis frame) -------------------------------------------------------------
    int IsRevolvedAboutAxis(const QVFace& face);
    int AddCurveSpan(const QVFace& face);
    int AddFaceSpan(const QVFace& face);
    int FaceProfileCurve(const QVFace& face, QVCurve& outCurve, QVInterval& outParamRange);
    int SphereProfileCurve(const QVFace& face, QVCurve& outCurve, QVInterval& outParamRange);
    int TrimProfileCurve(const QVFace& face, const QVCurve& meridian, const double pointParams[2], int family,
                         QVInterval& outParamRange);
    int CurveParamRangeOnFace(const QVCurve& meridian, const QVFace& face, int family,
                              const double paramBox[4], double& outLow, double& outHigh);
    double PlanarRadius(const QVFace& face, QVInterval& outInterval);
    double ConeRadius(const QVFace& face, QVInterval& outInterval);
    double RevolvedRadius(const QVFace& face, const QVVector& axisDir, const QVPosition& axisPoint,
                          QVInterval& outInterval);
    double GenericRadius(const QVFace& face, QVInterval& outInterval);
    double RadiusInDirection(const QVFace& face, const QVVector& direction, QVInterval& outInterval);
    int FaceAxialRange(const QVFace& face, QVInterval& outInterval);
    int FaceBox(const QVFace& face, QVBox& outBox);
    static double OuterRadiusOfBox(const QVBox& box);
    static double RadialDistance(const QVPosition& point);
    static int PerpendicularPair(const QVVector& direction, QVVector& outFirst, QVVector& outSecond);
    int TorusReachesPastEdgeCircles(const QVFace& face);

    // ---- Section curves --------------------------------------------------------------------------
    static int GetClosedCurvePeriod(const QVCurve& curve, int& closed, double& period);
    static int IsCircleAboutAxis(const QVCurve& curve, double* radius, QVPosition* centre);
    static void GetIsoParamUVBox(const QVFace& face, const double uv[2], int alongV, double box[4]);
    // The face's one section curve in the half-plane (a new curve the caller deletes) with its
    // parameter range on the face; 0 when the section gives no curve or more than one.
    int SectionFaceOfRevolution(const QVFace& face, QVCurve& curve, QVInterval* range);
    // The rectangle in the plane y = 0 from the axis to beyond twice the face's largest x, and from
    // below twice its lowest z (or below 0) to above twice its highest z (or above 0); always 1.
    static int MakeSectionSheet(const QVFace& face, QVBody& sheet);
    // The two points where the face's section in the half-plane crosses the planes z = low and
    // z = high of the face's box: for every section curve, its one crossing with the line from the
    // axis out to twice the box's width at that height, or the line's far end when that lies on the
    // curve (the last curve that gives a point wins). The points stay as they were where no curve
    // gives one; 1 when the section gave a curve, 0 when it gave none or no sheet was made.
    static int FindSectionEndPoints(const QVFace& face, QVPosition points[2]);
    // 1 when the meridian passes over the face's crown: the face normal's sense toward the axis
    // changes between the ends of the meridian's range on the face, or along it.
    static int MeridianNeedsAxisClip(const QVCurve& meridian, const QVFace& face, const double range[2],
                                     const QVPosition& axisPoint, const QVUnitVector& axis);
    // Cuts the meridian's range in the box (family 1 the v range, 0 the u range) at the face's
    // extreme point along the axis, at its low end for an inward face, else at its high end.
    static void AdjustParamBoxAtAxis(const QVFace& face, int family, const QVCurve& meridian,
                                     const QVUnitVector& axis, const QVPosition& axisPoint, double box[4]);
    // 1 when a torus or surface of revolution has mixed radial sense or a meridian over its crown;
    // gives the face's own axis.
    static int NeedsAxisAdjustment(const QVFace& face, const QVCurve& meridian, int family, const double box[4],
                                   QVPosition& axisPoint, QVUnitVector& axis);

    // ---- Extreme points and bore radii -----------------------------------------------------------
    static int FindFaceExtremePoint(const QVFace& face, const QVVector& d1, const QVVector& d2,
                                    const QVVector& d3, QVPosition* point);
    double InnerRadiusOfPlanarFace(const QVFace& face, QVInterval* axialRange);
    static double MinCornerRadius(const QVBox& box);

    // ---- Segment construction --------------------------------------------------------------------
    int BuildSegments(QVBody* outBody);
    int SegmentOver(double z0, double z1, TqvProfileSegmentRecord& segment, double& outRadius,
                    int& outIsCurvePiece);
    double OuterFaceSpanRadius(double z0, double z1, QVFace& outFace);
    int OuterSegmentOver(double& inOutRadius, const QVFace& face, double z0, double z1,
                         TqvProfileSegmentRecord& segment, int& outIsCurvePiece);
    void MergeShortSteps(double z0, double z1, TqvProfileSegmentRecord& segment, double radius,
                         const std::vector<double>& stations, std::size_t& stationCursor,
                         AQVOrderedMap<int, int>& mergeCounts);
    void AppendSegment(TqvProfileSegmentRecord& segment);
    int ClipCurveSpan(AaqvBpCurveSpan& span, double z0, double z1, QVPosition outPoints[3],
                      QVInterval& outParamRange);
    static int CurveCrossingAtZ(const QVCurve& curve, const QVInterval& paramRange, double z,
                                QVPosition& outPoint, double& outParam);

    // ---- Bore profile slab -----------------------------------------------------------------------
    double InnerFaceSpanRadius(double a, double b, QVFace& limitFace);
    int InnerSlabSegment(double& limit, const QVFace& limitFace, double a, double b,
                         TqvProfileSegmentRecord* segment, int& isCurvePiece);
    int AcceptCurveSpanAgainstLimit(const QVFace& curveFace, const QVFace& limitFace, double radius,
                                    const TqvProfileSegmentRecord* section, AQVList<int> candidates);
    int IsLimitFaceInsideSection(const QVCoEdge& coedge, const QVFace& curveFace, const QVFace& limitFace,
                                 const TqvProfileSegmentRecord* section);
    // 1 when the surface points of the limit face over its parameter box, turned into the profile
    // half-plane, lie in the region between the axis and the section's curve piece.
    int IsFaceInsideSectionRegion(const QVFace& limitFace, const TqvProfileSegmentRecord& section);

    // ---- Connection and closing ------------------------------------------------------------------
    static void SortBreakpoints(std::vector<double>& values, int first, int last);
    static int MakeLineSegment(const QVPosition& a, const QVPosition& b, TqvProfileSegmentRecord* segment);
    static int IntersectAndTrimSegments(TqvProfileSegmentRecord& first, TqvProfileSegmentRecord& second,
                                        int trim);
    int ConnectSegments();
    int CloseProfileToAxis(double tolerance);

    // ---- Sheet and edge mapping ------------------------------------------------------------------
    int MakeProfileSheet(QVBody* sheet);
    int MapEdgesToFaces(const QVBody& sheet, AQVOrderedMap<int, int>* edgeFaceMap, AQVList<int>* sideTwoFaces,
                        AQVList<int>* sideOneFaces);
    static int OrientAndFindStartCoEdge(QVBody& sheet, const QVVector& axisDir, const QVPosition& axisPoint,
                                        int* startCoEdge);

    // ---- Axis frame and working body -------------------------------------------------------------
    int PrepareAxisFrame(const QVPosition& axisPoint, const QVVector& axisDir, const AQVList<int>& faces,
                         AQVList<int>* workFaces);
    int PrepareAxisFrameFromFaceCopies(const QVPosition& axisPoint, const QVUnitVector& axisDir,
                                       const AQVList<int>& faces, AQVList<int>* workFaces);
    int MapWorkFacesToInput(const AQVList<int>& faces, AQVList<int>* workFaces);
    int TransformToWorld(QVBody& body);
    void Cleanup();
    void ReleaseWorkGeometry();

    // ---- Candidate faces -------------------------------------------------------------------------
    int SelectCandidateFaces(const AQVList<int>& faces, AQVList<int>* candidates);
    int CollectHoleFaces(const AQVList<int>& faces, AQVList<int>& excluded);
    int CollectRecessWallFaces(const QVFace& face, AQVList<int>& excluded);
    int CheckPlanarFace(const QVFace& face, AQVList<int>& excluded);

private:
    int ScanFaces(const AQVList<int>& faces);
    // AddFaceSpan, or the span that a run of the same shape measured.
    int MeasureFaceSpan(const QVFace& face);
    // The settings that the measures of a run depend on: the builder's options, the hole-face
    // finder and the process-wide tolerances.
    std::vector<double> MeasureSettings() const;
    // Removes the part links from the faces of the working body.
    void RemovePartLinks();
    // The face of the part that a work face stands for (itself in an untransformed run).
    QVFace PartFaceOf(const QVFace& workFace) const;

    AQVList<AaqvBpCurveSpan> m_curveSpans;
    AQVList<AaqvBpFaceSpan> m_faceSpans;
    AQVList<TqvProfileSegmentRecord> m_segments;
    QVBody m_workBody;
    QVTransf m_toAxisFrame;
    QVTransf m_toWorld;
    int m_transformed = 0;
    int m_exactExtents = 0;
    int m_simplify = 0;
    int m_inner = 0;
    double m_minStepLength = 0.0;
    double m_minStepHeight = 0.0;
    QVTagList m_scratchTags;
    QVTagList m_spanCurves;
    QVTagList m_extraWorkBodies; // face copies that did not sew into the working body
    QVBody m_linkedPart;         // the caller's body whose faces carry this run's links
    int m_linked = 0;            // 1 while the working body's faces carry part links
    double m_stationTol = 0.0;   // the station tolerance of the running segment construction
    BlockProfileMeasures* m_measures = nullptr;  // the measures of the running Build, kept or kept for later
};

// The hole faces that the outer block profile leaves out: a routine of the hole recognition (a
// module above this one) that appends to excluded the faces of the holes it finds among faces.
// Without one no face is dropped as a hole face.
using BlockProfileHoleFaceFinder = int (*)(const AQVList<int>& faces, AQVList<int>& excluded);
void SetBlockProfileHoleFaceFinder(BlockProfileHoleFaceFinder finder);
BlockProfileHoleFaceFinder GetBlockProfileHoleFaceFinder();
