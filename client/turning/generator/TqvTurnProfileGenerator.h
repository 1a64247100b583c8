// The turn profile generator: turns a solid part and a turn axis into the planar half profile of
// the part's turned envelope (a sheet in a plane through the axis, on one side of it) and the
// turned solid of that profile, both in the caller's coordinates.
//
// The generator works on a copy of the part in an aligned frame: the turn axis is the X axis
// through (0.01, 0, 0), the profile lies in the upper half of the XY plane, and the part is moved
// along the axis so that it starts at or after the axis point. Holes off the axis are removed from
// the copy; the copy is then sectioned by planar canvases through the axis, the sections revolved
// into a turned body, and the profile sheet cut from that body in the XY plane and rebuilt from
// lines and arcs. Where the sections leave pieces of the part outside the turned body, or give no
// turned body at all, the envelope is made from the part's faces instead (the outline of its faces
// of revolution when it holds the part, else the slab bounds along the axis).
//
// The generator reports its stages (5, 10, 15, 20, 30, 75, 85, 90, 92, 95, 98, 100) through the
// turn profile progress report; a zero reply before the outputs are made stops it with no result.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "geometry/QVPosition.h"
#include "geometry/QVTransf.h"
#include "geometry/QVVector.h"
#include "turning/generator/HalfProfile.h"

class TqvTurnProfileGenerator {
public:
    TqvTurnProfileGenerator();
    TqvTurnProfileGenerator(const TqvTurnProfileGenerator&) = delete;
    TqvTurnProfileGenerator& operator=(const TqvTurnProfileGenerator&) = delete;
    // Deletes the working bodies and the debug bodies the run collected; the outputs stay.
    virtual ~TqvTurnProfileGenerator();

    void SetSetting1(const double& v) { m_setting1 = v; }
    void SetMinEdgeLength(const double& v) { m_minEdgeLength = v; }
    // Stores the value times 1e-9.
    void SetMinPieceVolume(const double& v) { m_minPieceVolume = v * 1e-9; }
    void SetSetting4(const int& v) { m_setting4 = v; }
    double GetMinEdgeLength() const { return m_minEdgeLength; }
    double GetMinPieceVolume() const { return m_minPieceVolume; }
    double GetShortEdgeLength() const { return m_shortEdgeLength; }
    // With 1, a part that its revolved first section does not envelop is sectioned at a sequence of
    // angles about the axis (CollectAngularSections); the pieces of the part left outside that
    // turned body are sectioned over the angles they span and absorbed, in up to six refinement
    // passes, before the envelope is made from the part's faces. 0 by default: the sweep images the
    // whole part once per angle, tens of times the cost of the part's faces' envelope.
    // A part with a thread is not swept: each section meets the thread at another place along
    // the axis, the pieces left between the angles run along the whole thread, and the sweep
    // spends its time on them to end with the envelope of the part's faces, which bounds a thread
    // by its radii.
    void SetSectionSweep(int on) { m_sectionSweep = on; }
    // The time the sweep and its refinement may take in all (seconds): past it the sweep gives up
    // and the envelope comes from the part's faces. 60 by default; a threaded part's sections cost
    // seconds each.
    void SetSectionSweepSeconds(double seconds) { m_sweepSeconds = seconds; }

    // Nonzero on success: profileSheet and turnedBody receive new bodies that the caller owns. The
    // profile sheet output must be empty when called. The part is not changed.
    int Generate(const QVBody& part, QVBody& profileSheet, QVBody& turnedBody, const QVUnitVector& axisDirection,
                 const QVPosition& axisPoint);

    // The half profile of the last run in the aligned frame (the profile sheet's loop, counter-
    // clockwise), and the frame's transforms.
    const std::vector<HalfProfileSegment>& GetHalfProfile() const { return m_profile; }
    const QVTransf& GetAlignment() const { return m_toAligned; }
    double GetPartVolume() const { return m_partVolume; }
    // How the last run made its envelope: 1 by the sections of the part, 2 by the outline of its
    // faces of revolution, 3 by the slab bounds; 0 before a run or after a failed one.
    enum Road { kNoRoad = 0, kSectionRoad = 1, kOutlineRoad = 2, kSlabRoad = 3 };
    int GetRoad() const { return m_road; }

    // ---- Part preparation -------------------------------------------------------------------
    // The first steps of Generate: the working copy of the part aligned to the frame, its
    // thresholds adapted, its holes off the axis removed and the canvases made about it. 0 for an
    // empty part, an axis without a direction, a stop or a generator that has a part already.
    int PreparePart(const QVBody& part, const QVUnitVector& axisDirection, const QVPosition& axisPoint);
    const QVBody& GetPartBody() const { return m_partBody; }
    // Lowers shortEdgeLength and minPieceVolume for parts smaller than 23 model units.
    void AdaptToPartSize(const QVBody& body);
    // Removes the hole chains whose axis is not the turn axis from partBody; 0 when the progress
    // reply asks to stop.
    int RemoveOffAxisHoles();

    // ---- Canvases and sheets (aligned frame) -------------------------------------------------
    // A planar rectangle through the turn axis containing the direction (or the direction to a
    // face coaxial with the axis when none is given), the part's box grown by the margin; sets
    // profileNormal. Empty for a margin within QV_RESABS of 0 or a direction along the axis.
    QVBody MakeAxialPlaneSheet(const QVUnitVector* direction, double margin);
    // 1 with the first face of partBody that is a cylinder, cone, torus or surface of revolution
    // about the turn axis.
    int FindCoaxialFace(QVFace& face) const;
    // canvasSheet, wideCanvasSheet, turnedCanvasSheet, profileSheet and their corners, once.
    int PrepareCanvases();
    // The tool's faces imprinted on the target's faces; the tool stays as it was.
    static int ImprintBodies(const QVBody& tool, const QVBody& target);
    // ImprintBodies, through a fresh canvas turned by the rotation when the target has grown past
    // 1200 edges.
    int ImprintAtAngle(const QVTransf& rotation, const QVBody& tool, const QVBody& target) const;
    // The same with the tool's faces given: the faces that can meet the target.
    int ImprintFacesAtAngle(const QVTransf& rotation, const QVTagList& toolFaces, const QVBody& target) const;
    // The face among the faces whose outer loop has a vertex at the point (and the edge count when
    // it is above 0); a one-face list gives its face.
    static int FindFaceAtCorner(const QVTagList& faces, const QVPosition& point, QVFace& face, int edgeCount);
    // The region of the body's section in the XY plane above the axis, as a new one-face sheet.
    QVBody MakeSectionProfileSheet(const QVBody& body) const;
    // One sheet per region of the body's section by the canvas, appended to sheets; 1 when the
    // list holds any.
    int CollectSectionRegionSheets(const QVBody& body, const QVBody& canvas, AQVList<int>& sheets) const;
    // The part of the face at y >= 0, as a new one-face sheet.
    QVBody GetUpperHalfFaceSheet(const QVFace& face) const;
    // One new sheet per region that the sheet's outside face encloses, appended to regions.
    int GetProfileRegionSheets(const QVBody& sheet, AQVList<int>& regions) const;

    // ---- Curves along coedges and through points ------------------------------------------------
    // The curve made to run with the coedge: an empty handle receives a copy of the edge's curve,
    // reversed when it runs against the coedge; a given curve that runs against it is replaced by
    // its reversed copy (the old curve deleted). Always 1.
    static int OrientCurveAlongCoEdge(const QVCoEdge& coedge, QVCurve& curve);
    // The oriented curve (a copy of the edge's when the handle is empty) trimmed to the coedge's
    // ends; 1 when trimmed, 0 with the oriented untrimmed curve kept (or an empty coedge).
    static int MakeTrimmedCoEdgeCurve(const QVCoEdge& coedge, QVCurve& curve);
    // 1 when every interior point lies within the tolerance of the line through the first and
    // the last point (also for two points or fewer).
    static int ArePointsOnChord(const QVPosition* points, int n, double tolerance);
    // 1 when the arc's middle lies on the same side of the chord from first to last as the middle
    // point (or both lie on the chord).
    static int ArcBulgesTowardPoint(const QVPosition& first, const QVPosition& middle, const QVPosition& last,
                                    const QVCurve& arc);
    // A line, an arc or a cubic spline through the points, from the first to the last; untrimmed
    // with keepUntrimmed 1. Empty for fewer than two points or when the kernel makes none.
    QVCurve FitCurveThroughPoints(const std::vector<QVPosition>& points, int keepUntrimmed) const;
    // 1 when the face meets a neighbour across an edge of its outer loops with normals more than
    // 170 degrees apart (a fold); edges without a partner are passed over.
    static int HasFoldedEdge(const QVFace& face);
    // 1 when some face of the body has a folded edge.
    static int HasFoldedFace(const QVBody& body);
    // 1 for a face of area below 1e-5 with a circle edge and no more line edges than circle edges.
    static int IsTinyRoundFace(const QVFace& face, double area);

    // A curve from the start of the chain's first coedge to the end of its last: a trimmed copy of
    // a lone coedge's curve, the line between the ends of a nearly closed chain, else the line, arc
    // or spline through points sampled along the chain. Empty when none can be made.
    QVCurve FitCurveToCoEdgeChain(const QVTagList& chain) const;
    // The points reversed when the first does not lie at the coedge's start (within 1e-7).
    static void OrientPointChain(std::vector<QVPosition>& points, const QVCoEdge& coedge);
    // The points appended to the chain, reversed first when the last of them meets either end of
    // the chain (within 1e-6); nothing with fewer than two points on either side.
    static void JoinPointChain(std::vector<QVPosition>& chain, std::vector<QVPosition>& points);

    // ---- Region sheet clean-up (aligned frame) ------------------------------------------------
    // A region sheet is cleaned before it is stored in the profile sheet or turned: small notches
    // at the corners of its outer loop are bridged and runs of edges shorter than shortEdgeLength
    // replaced by one curve each. A replacement stands only where the rebuilt region still holds
    // every point of the edges it replaces (to 0.001 model units): a notch may be filled, the
    // region is never cut into, so that its revolved body still holds the part. A sheet of more
    // than one face is left as it is (the rebuild keeps the first face's outer loop alone).
    struct LoopCorner {
        QVPosition start;
        QVPosition end;
        int startKind = 0;
        int endKind = 0;
    };
    using LoopCornerMap = std::map<int, LoopCorner>;
    using BridgeMap = AQVOrderedMap<int, int>;
    // How the boundary turns from coedge a into coedge b, seen from the tip of d: 1 to the left (a
    // convex corner of an outer loop about its face's normal), 3 to the right, 2 neither.
    static int ClassifyCornerTurn(const QVCoEdge& a, const QVCoEdge& b, const QVVector& d);
    // The corner record of each coedge: its ends and the kinds of the corners there.
    static void ClassifyLoopCorners(const QVTagList& coedges, const QVUnitVector& normal, LoopCornerMap& corners);
    // V notches of two edges (a concave corner between two convex ones) whose outer corners lie
    // within the bridging width: a straight bridge under both coedges.
    void FindTwoEdgeNotches(const QVTagList& coedges, const LoopCornerMap& corners, BridgeMap& bridges) const;
    // Slots of three edges whose bottom is concave at both ends, no longer than the width and as
    // narrow at the top: a straight bridge under all three.
    void FindThreeEdgeNotches(const QVTagList& coedges, const LoopCornerMap& corners, BridgeMap& bridges) const;
    // The sheet rebuilt from its first face's outer loop with its notches bridged; 1 also when there
    // was nothing to bridge, 0 without a face or outer loop or when no sound rebuild is made.
    int BridgeSmallNotches(QVBody& sheet) const;
    // A new planar sheet of the loop with each run of short coedges replaced by one curve from the
    // run's start to its end (a straight one for runs under shortEdgeLength / 30); a run whose
    // curve would leave a point of it outside the new region keeps its own edges. Empty when the
    // loop has no coedge longer than shortEdgeLength past its first or the sheet cannot be made.
    QVBody MakeSheetMergingShortEdges(const QVLoop& loop, const QVUnitVector& normal) const;
    // The notches bridged and the short edges merged; 0 only for an empty handle. The handle may
    // come back holding a rebuilt sheet (the old one deleted).
    int CleanRegionSheet(QVBody& sheet) const;

    // ---- Planar side faces in the profile (aligned frame) --------------------------------------
    // A copy of the canvas with, as holes, the images in the half plane (and their mirrors below
    // the axis) of the part's planar faces that are not square to the axis; the floors of
    // depressions and their walls are left out. 1 with the result set.
    int ProjectPlanarSideFaces(const QVBody& part, QVBody& result) const;
    // The face turned about the axis into the profile plane, split there, its pieces' images and
    // their mirrors imprinted on the profile (the canvas when empty); 1 when the profile was
    // replaced.
    int AddPlanarFaceToProfile(const QVFace& face, QVBody& profile) const;
    // The sheet in the profile plane of the images of the face's outer boundary; 1 when made.
    int MakeProfilePlaneSheetOfFace(const QVFace& face, QVBody& result) const;
    // Each point turned about the axis into the upper half of the profile plane, appended to
    // images; interior points repeating the last image are dropped.
    void RotatePointsToProfilePlane(const std::vector<QVPosition>& points, std::vector<QVPosition>& images) const;

    // ---- Turning -------------------------------------------------------------------------------
    // The loop revolved a whole turn about the axis (either sense), or two 5-radian turns united.
    QVBody RevolveLoopAboutAxis(const QVLoop& loop) const;
    // The cleaned solid of the sheet's first outer loop.
    QVBody RevolveSheetProfile(const QVBody& sheet) const;
    // The turned solid of a copy of the sheet split along the axis; the sheet is not changed.
    QVBody MakeTurnedBody(const QVBody& sheet, int unused = 0) const;
    void RevolveImprintedSheet(const QVBody& sheet, QVBody& result) const;
    // The index of the body of largest volume above the floor; -1 when none.
    static int FindLargestBody(const AQVList<int>& bodies, double floor);
    // The sheet or body reduced to its connected set of faces of largest amount.
    static int KeepLargestFaceRegion(QVBody& body);
    // The union of the list's bodies (from the largest when largestFirst); united bodies leave the
    // list, bodies that would not unite stay.
    QVBody UniteTurnedBodies(AQVList<int>& bodies, int largestFirst) const;
    // Sheets lying wholly below the axis turned by half a turn about it.
    int FlipSheetsBelowAxis(const AQVList<int>& input, AQVList<int>& output) const;
    // One turned body from the section sheets (consumed): folded above the axis, united (with 0 as
    // the regions their imprints bound on the canvas, united with the extra body; with 1 from the
    // largest), revolved and checked. The extra body is used up.
    int MakeTurnedBodyFromSections(AQVList<int>& sections, QVBody extra, QVBody& result, int largestFirst) const;
    // One body from the list's bodies (consumed): with several, the regions their imprints bound on
    // the canvas united from the largest; the extra body (used up) united into it.
    QVBody UniteBodyList(AQVList<int>& bodies, QVBody extra) const;
    // The pieces of a copy of the part outside a copy of the turned body, appended to pieces; where
    // the subtraction fails, it is tried once more with the turned body turned a quarter turn
    // about the axis (the same body, its seams and edges off the part's). 1 when it ran.
    int PiecesOutsideTurned(const QVBody& part, const QVBody& turned, QVTagList& pieces) const;
    // The turned solid of the profile sheet (deleted) when it passes the kernel check; where the
    // sheet itself does not turn, the sheet rebuilt from its outer loop is turned instead.
    QVBody TurnCheckedProfile(QVBody& profile) const;
    // A new planar sheet bounded by the outer loop of the sheet's first face, its runs of short
    // edges merged where that cuts nothing off (else each coedge's own curve trimmed to it): the
    // region with its holes filled, never less. Empty when the sheet has no outer loop or the sheet
    // cannot be built.
    QVBody MakeBodyFromSheetOuterLoop(const QVBody& sheet) const;
    // Sections of the part by the canvas turned to each angle, cut from one canvas per pass and
    // revolved; the sections start from a copy of the start sheet (the canvas when it is empty).
    int CollectAngularSections(const QVBody& part, const QVBody& start, const std::vector<double>& angles,
                               QVBody& turned, int regroup) const;
    // The angles about the axis over which the body's box is seen from the axis, in steps of 0.8 to
    // 2.5 degrees by the span and pulled in by 0.2 degrees at both ends; 0 when it spans none.
    static int ComputeSectionAngles(const QVBody& body, std::vector<double>& angles);
    // The turned body of a piece off the axis by its sections over the angles it spans, grown by
    // what of the piece still sticks out of it; the pieces still outside, bar slivers, in pieces.
    int MakeTurnedBodyOffAxis(const QVBody& body, QVTagList& pieces, QVBody& turned);
    // The pieces that stick out of the turned body, each turned about the axis to bring its centroid
    // into the upper half plane, sectioned with the turned body on the canvas and revolved; the
    // turned body is replaced when that grows it, and with a part given the pieces of the part
    // outside the turned body replace the leftovers. 1 when the turned body grew.
    int AbsorbLeftoverPieces(const QVBody& part, QVBody& turned, QVTagList& leftovers);
    // The regions that the sections of the bodies bound together on the canvas, one sheet each; 1
    // when there are any.
    int ImprintBodiesOnCanvas(const AQVList<int>& bodies, AQVList<int>& regions) const;
    // 1 for a piece of two tori about the axis of one major and one minor radius: a sliver ring.
    int IsCoaxialTorusSliver(const QVBody& piece) const;
    // Keeps the pieces of volume above 1e-4 cubed model units that are no sliver ring; the others
    // are deleted.
    void DropNegligiblePieces(QVTagList& pieces) const;
    // Keeps the bodies of volume above the floor, largest first (the last of equal ones first); the
    // others leave the list (they are not deleted).
    static void SortBodiesByVolume(QVTagList& bodies, double floor);
    // The profile sheet with the body's section imprinted, when that adds faces; with refresh, the
    // sheet rebuilt from its regions that reach above the axis.
    void ImprintIntoProfileSheet(const QVBody& body, int refresh);
    int RefreshProfileSheet();
    // The turned solid of the profile sheet's largest region, when it passes the kernel check.
    QVBody MakeTurnedBodyFromProfileSheet();
    // The refinement of the first turned body: the pieces of the part outside it turned one by one
    // (all at once when small), the profile sheet they leave revolved and subtracted again, up to
    // six passes. 1 when a rebuilt turned body passed the kernel check in this pass.
    int RefineWithRemainders(QVTagList& remainders, int& pass);
    int TurnPieceList(QVTagList& pieces, int progress, QVTagList& newBodies);
    // Each piece (deleted after) turned off the axis into turnedBodies, the pieces left outside its
    // turned body turned in turn up to a few levels deep; pieces that do not turn go to
    // unturnedPieces.
    int TurnPieces(QVTagList& pieces, int progress, int depth = 0);
    // The turned body grown by the unturned pieces; 0 for an empty body.
    int AbsorbUnturnedPieces(QVBody& turned);
    // 1 when partBody has a face of revolution about a line parallel to the axis that is off it
    // by less than its radius.
    int HasEccentricRevolvedFace() const;
    // 1 when an edge of partBody runs along a helix about the axis, as a thread's do: at a constant
    // distance from it and a constant pitch, for an eighth of a turn or more.
    int HasHelicalEdge() const;
    // 1 when the revolved first section region (kept in cachedTurnedBody) envelops the part.
    int MatchesRevolvedSection();
    // 1 when every vertex of partBody, turned about the axis into the upper half of the XY plane,
    // lies on the region (a planar sheet in that plane): what the region's revolved body needs to
    // hold the part.
    int VerticesLieInRegion(const QVBody& region) const;
    // The turned body of the aligned part; the pieces of the part left outside it in remainders.
    int MakeFirstTurnedBody(QVBody& turned, QVTagList& remainders);
    // The turned body refined and united; the first turned body by MakeFirstTurnedBody with 1 (as
    // Generate asks), by MakeTurnedBodyBySectionAngles with 0.
    int BuildTurnedBody(QVBody& turned, int firstBySections);
    // The first turned body searched by sections at 0, 15, ..., 165 degrees about the axis: the
    // first angle whose section, split along the axis and revolved, gives a solid that can be
    // subtracted from the part; the pieces of the part outside it in remainders, and a copy of it
    // in turnedBodies. 0 when no angle gives one.
    int MakeTurnedBodyBySectionAngles(QVBody& turned, QVTagList& remainders);
    // The profile sheet cut from the turned body and rebuilt from lines and arcs, and the turned
    // body revolved from it.
    int MakeOutputBodies(QVBody& turned, QVBody& sheetOut, QVBody& bodyOut);
    void RebuildHalfProfile(QVBody& profileSheet, QVBody& turnedBody) const;
    // A new planar sheet of the face's loops with every free-form edge that reads as a line or a
    // circle (or lies beside a plane, cone, cylinder or torus) made a line or an arc; empty, with
    // replaced 0, when no edge needed it or the sheet cannot be built.
    QVBody RebuildFaceFromLinesAndArcs(const QVFace& face, int& replaced) const;
    // The records of the sheet's outer loop: one segment per coedge, lines and arcs in loop order.
    static int ReadHalfProfile(const QVBody& sheet, std::vector<HalfProfileSegment>& loop);

    // The debug bodies: copies of intermediate bodies kept for inspection. The store belongs to the
    // generator that runs: its destructor deletes the copies and empties the store.
    static AQVList<int>& GetDebugBodyList();
    // A copy of a non-empty body joins the list.
    static void AddDebugBody(QVBody body);
    static int AddDebugBodies(const AQVList<int>& bodies);
    // Moves every debug body by the transform; the list's count.
    static int TransformDebugBodies(const QVTransf& transform);
    struct NamedBody {
        int body;
        std::string name;
    };
    static void AddNamedDebugBody(QVBody body, std::string name);
    static const std::vector<NamedBody>& GetNamedDebugBodies();
    // Deletes every debug body, named or not, and empties both stores.
    static void ReleaseDebugBodies();

private:
    int Report(int code) const;
    int AlignPart(const QVBody& part, const QVUnitVector& direction, const QVPosition& point);
    QVTransf Rotation(double angle) const;
    // The turned bodies of pieces made in one run; beyond the bound pieces stay unturned.
    int m_piecesTurned = 0;
    // 1 while the sweep's time lasts (always without a sweep running).
    int SweepTimeLeft() const;
    double m_sweepSeconds = 60.0;
    std::chrono::steady_clock::time_point m_sweepDeadline = std::chrono::steady_clock::time_point::max();
    // The envelope made from the part's faces when the sections give none that holds the part.
    int MakeFaceEnvelope(QVBody& sheet, QVBody& turned);
    int MakeOutputsFromProfile(QVBody& profileSheet, QVBody& turnedBody);
    // 1 when the turned body holds the part: nothing of the part above the piece floor lies
    // outside it; 0 when something does; -1 when neither the subtraction nor the intersection of
    // the two runs.
    int TurnedBodyHoldsPart(const QVBody& turned) const;
    // The matching tolerance of profile corners for the part's size, and whether the outline of the
    // part's faces of revolution closes and holds every point of the part's faces and edges.
    double CornerTolerance() const;
    int OutlineHoldsPart() const;

    QVBody m_partBody;
    QVBody m_canvasSheet;
    QVBody m_wideCanvasSheet;
    QVBody m_turnedCanvasSheet;
    QVBody m_profileSheet;
    QVPosition m_canvasCorner;
    QVPosition m_wideCanvasCorner;
    QVPosition m_profileCorner;
    QVPosition m_axisPoint;
    QVUnitVector m_axisDirection;
    QVUnitVector m_profileNormal;
    double m_setting1 = 1.0;
    double m_minEdgeLength = 0.001;
    double m_minPieceVolume = 1e-11;
    double m_modelUnit = 0.001;
    double m_shortEdgeLength = 0.0003;
    int m_setting4 = 1;
    AQVList<int> m_turnedBodies;
    AQVList<int> m_unturnedPieces;
    AQVList<int> m_turnedRegions;
    double m_minRegionArea = 0.0;
    double m_partVolume = 0.0;
    QVBody m_cachedTurnedBody;
    int m_cachedTurnedBodyUsed = 0;
    double m_angleStep = 5.0;
    int m_sectionSweep = 0;
    AQVOrderedMap<int, int> m_pieceMap;
    QVTransf m_toAligned;
    QVTransf m_fromAligned;
    std::vector<HalfProfileSegment> m_profile;
    int m_road = kNoRoad;
};
