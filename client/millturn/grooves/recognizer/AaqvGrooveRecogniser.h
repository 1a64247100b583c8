// The groove recognizer of one turned region. It works in a profile frame of its own: the turning
// axis is the X axis through the origin, the profile half-plane's radial direction +Y, and the
// turned profile the outer loop of a planar section face in z = 0 (Y >= 0). From that loop it
// builds an AaqvProfile, cuts it into candidate chains, lays the groove signatures that the turn
// callback supplies along them and reports the grooves it accepts as AaqvFeature records, which
// the caller moves back to the part frame with the from-profile transform.
//
// While a recognizer lives, every face of the part carries a part-link attribute holding itself
// and every face of the working copy a face-link attribute; the destructor removes both.
#pragma once

#include <functional>
#include <string>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "geometry/QVPosition.h"
#include "geometry/QVTransf.h"
#include "geometry/QVVector.h"

class AaqvEdge;
class AaqvEntity;
class AaqvFeature;
class AaqvProfile;
class AaqvVertex;
class QVTurnProfileDef;
struct QVGenericProfileSegmentDef;
class TqvEdgeElement;

namespace aaqv {
class AaqvSignature;
}

// The settings of one recognizer, copied from the turn recognition settings by the region worker;
// a limit given as a flag and a value applies only when its flag is 1.
struct AaqvGrooveOptions {
    AaqvGrooveOptions() = default;
    ~AaqvGrooveOptions();
    AaqvGrooveOptions(const AaqvGrooveOptions&) = delete;
    AaqvGrooveOptions& operator=(const AaqvGrooveOptions&) = delete;

    double largestFilletRadius = 0.01;
    int contourStepGrooveVolume = 1;
    int genericPass = 1;
    double chamferLengthRatio = 0.1;
    int interruptionTestOff = 1;
    int chamferAngleMode = 0;
    int widthLimitOn = 0;
    double widthLimit = 0.0;
    int idWidthLimitOn = 0;
    double idWidthLimit = 0.0;
    int odWidthLimitOn = 0;
    double odWidthLimit = 0.0;
    int faceWidthLimitOn = 0;
    double faceWidthLimit = 0.0;
    int minWallAngleOn = 0;
    double minWallAngle = 0.0;  // degrees
    int vGrooves = 0;
    double maxVGrooveAngle = 60.0;  // degrees
    int contourGrooves = 1;
    int radiusGrooves = 0;
    int dovetailGrooves = 0;

    // The path of the turn profile definition file (a copy; null for none).
    void SetProfileDefinitionFile(const char* path);
    const char* GetProfileDefinitionFile() const { return m_profileFile; }

private:
    char* m_profileFile = nullptr;
};

class AaqvGrooveRecogniser {
public:
    explicit AaqvGrooveRecogniser(const QVBody& part);
    ~AaqvGrooveRecogniser();
    AaqvGrooveRecogniser(const AaqvGrooveRecogniser&) = delete;
    AaqvGrooveRecogniser& operator=(const AaqvGrooveRecogniser&) = delete;

    // ---- Frame and section -------------------------------------------------------------------
    int SetupFrameFromAxis(const QVPosition& origin, const QVUnitVector& axis, const QVUnitVector& reference);
    // Moves the working body into the profile frame and cuts it to the quarter z <= 0, y >= 0;
    // 1 when exactly one piece is left there (the section body), else 0.
    int SetProfileFrame(const QVPosition& origin, const QVUnitVector& axis, const QVUnitVector& reference);
    // The profile from the section face (planar, outward normal +Z; the largest of several).
    int BuildProfile();
    // Hands the blend settings to the profile, classifies it, then makes the edge elements.
    int ApplyProfileOptions();

    // ---- Matching ------------------------------------------------------------------------------
    // Candidate chains of the profile (owned by the caller); 0 without a profile.
    int BuildCandidates(AQV_Lin_List& candidates);
    // Both signature passes; 1 when every pass finished, 0 on cancellation or failure.
    int MatchGrooves(AQV_Lin_List& candidates, AQV_Lin_List& accepted);
    int MatchSignatures(AQV_Lin_List& candidates, AQV_Lin_List& accepted, int& proceed, int genericFirst);
    // The first acceptable groove of the signature on the candidate from position start on; start
    // becomes where it begins, end where it ends. Null when none.
    AaqvFeature* MatchSignatureAt(AaqvFeature* candidate, const aaqv::AaqvSignature* signature, int& start,
                                  int& end);
    // Parent links between accepted grooves: a groove's parent is a groove whose bottom edge holds
    // both its mouth points.
    void ResolveGrooveNesting(AQV_Lin_List& accepted);
    // Appends every groove of the list whose bottom edge holds both mouth points of the groove.
    static void FindContainingGrooves(const AaqvFeature* groove, AQV_Lin_List& grooves, AQV_Lin_List& containers);
    // Sets the element lists of the result features; the list's count.
    int FinishFeatures(AQV_Lin_List& features);

    // ---- Profile features ------------------------------------------------------------------------
    // The end faces, the outer profile and the inner profiles as profile features (class 1)
    // appended to the list, then the side code of every groove of the list; 1 when every step ran,
    // 0 without a profile or when the turn callback cancels.
    int AddProfileFeatures(AQV_Lin_List& features);
    int AddEndFaceFeatures(AQV_Lin_List& features, AaqvEdge*& rightFaceEdge, AaqvEdge*& leftFaceEdge);
    int AddOuterProfileFeature(AQV_Lin_List& features);
    int AddInnerProfileFeatures(AQV_Lin_List& features);

    // ---- Undercut arcs and the axial ends of the profile -----------------------------------------
    // Records every convex profile arc on a torus whose face reaches beyond the arc radially (its
    // extreme point towards +Y, or -Y, lies inside the arc) under the arc's coedge tag.
    void DetectUndercutArcs();
    // For a candidate chain that begins and ends with recorded arcs, every recorded arc not yet
    // replaced is split at its extreme (ReplaceUndercutArc); 1 when a replacement ran.
    int SplitUndercutArcs(AQV_Lin_List& candidates);
    // Imprints on the face the circle about the axis through its extreme point towards +Y (side 1)
    // or -Y (side 0) and replaces the arc after the vertex by the profile edges of the split face;
    // 1 when replaced.
    int ReplaceUndercutArc(AaqvVertex* vertex, const QVFace& face, int side);
    int GetUndercutArcCount() const { return m_undercutArcs.GetCount(); }
    // Where the curved face beside the rightmost or the leftmost profile vertex reaches further
    // along the axis than the vertex, the face is split at its axial extreme and the profile gets
    // a vertex there.
    void SplitProfileEnds();
    void SplitRightEnd(AaqvVertex* end, AaqvVertex* extreme);
    void SplitLeftEnd(AaqvVertex* end, AaqvVertex* extreme);
    // The circle of the centre, normal and radius imprinted on the face; 1 when the kernel did so.
    static int ImprintCircleOnFace(const QVPosition& centre, const QVUnitVector& normal, double radius,
                                   const QVFace& face);

    // ---- User turn profiles --------------------------------------------------------------------
    // The definitions of the turn profile definition file of the options, appended to the list
    // (the caller owns them); the list's count. A malformed file adds none and reports one line
    // naming the file and the line (through the message hook as a progress text, else to standard
    // error); the matching goes on with the built-in templates.
    int ReadProfileDefinitions(AQVList<QVTurnProfileDef*>& definitions);
    const std::string& GetDefinitionFileMessage() const { return m_definitionMessage; }
    // Every stretch of the profile that follows a definition of the file, as read and mirrored,
    // appended to the list as a user profile feature (class 2, side code 5); its groove-like
    // pieces are filled in the stock as matched grooves are. Runs before any groove signature.
    void AddUserProfileFeatures(AQV_Lin_List& features);
    void MatchUserProfile(QVTurnProfileDef* definition, AQV_Lin_List& features);
    // A new feature over the stretch furthest along the profile that follows the definition's
    // segments edge by edge; null when none.
    AaqvFeature* FindUserProfile(QVTurnProfileDef* definition) const;
    static int SegmentMatchesEdge(const AaqvEdge* edge, const QVGenericProfileSegmentDef* segment);
    // The definition reflected across a plane square to the axis, walked the same way: every end
    // point reflected across its segment's start line along X, the trim ends swapped and the
    // segments in reverse order. 0 without a definition.
    static int MirrorDefinition(QVTurnProfileDef* definition);
    // The pieces of a matched stretch that dip below the level of its second vertex and come back
    // up to it or end, each from its last rise to its fall; 1 with at least one piece.
    static int SplitUserProfile(AaqvFeature* feature, AQV_Lin_List& pieces);
    static int SetFeatureProfileSegments(AaqvFeature* feature);
    // A piece at a step (its shoulders on different surfaces) is measured from its higher end.
    static void OrientStepPiece(AaqvFeature* piece);

    // ---- Mill-turn road ------------------------------------------------------------------------
    // The turned body of the region through the mill-turn profile recognizer, from the region's
    // outer coaxial face of revolution (or a bore face), or over the region's faces when none of
    // them is coaxial; 1 with the turned body in resultBody and the face map, the feature faces,
    // the result faces and the profile segments kept here. regionFaces and regionValues (three
    // values) may be null.
    int RunMillTurn(const QVPosition& origin, const QVUnitVector& axis, QVBody& resultBody,
                    const AQVList<int>* regionFaces, const int* regionValues, int option1, int option2, int option3,
                    double tolerance1, double tolerance2, int secondFaceSearch);
    void GetResultBody(QVBody& out) const;
    void GetFeatureFaceLists(AQVOrderedMap<int, AQVList<int>>& out) const { out = m_featureFaces; }
    void GetResultFaces(AQVList<int>& out) const;
    const AQVList<QVProfileSegment*>& GetProfileSegments() const { return m_segments; }

    // ---- Preparation and face tests --------------------------------------------------------------
    TqvEdgeElement* MakeEdgeElement(const AaqvEdge* edge) const;
    int BuildEdgeElementMap();
    void AttachEdgeElements();
    void CollectFeatureEdgeElements(AaqvFeature* feature) const;
    static int HasNoCoaxialRevolutionFace(const AQVList<int>& faces, const QVUnitVector& axis, const QVPosition& point);
    static int TouchesPlanarInnerLoop(const QVFace& face);
    static QVFace& FindLargestFace(QVFace& out, const QVTagList& faces);

    // ---- Settings and accessors ----------------------------------------------------------------
    AaqvGrooveOptions& Options() { return m_options; }
    void SetFaceMap(const AQVOrderedMap<int, int>& map) { m_faceMap = map; }
    void GetFaceMap(AQVOrderedMap<int, int>& map) const { map = m_faceMap; }
    void SetEndBlendRatio(double ratio) { m_endBlendRatio = ratio; }
    void SetNearStraightAngle(double angle) { m_nearStraightAngle = angle; }
    void SetRegionFaces(const AQVList<int>& faces);
    void GetFromProfileTransf(QVTransf& out) const { out = m_fromProfile; }
    const QVTransf& GetToProfileTransf() const { return m_toProfile; }
    QVBody& GetSectionBody() { return m_sectionBody; }
    QVBody GetWorkingBody() const { return m_workingBody; }
    AaqvProfile* GetProfile() const { return m_profile; }
    // Part face -> edge element of the profile edge on it (the recognizer's).
    const AQVOrderedMap<int, TqvEdgeElement*>& GetEdgeElementMap() const { return m_elementsByFace; }

private:
    // Cuts the working body to the quarter z <= 0, y >= 0: 1 with the section body, 0 when not
    // exactly one piece is left, -1 when the kernel could not cut.
    int CutQuarter();
    // CutBodyToQuarter on the working body scaled up about the origin by the factor (QuarterScale's),
    // the piece scaled back; -1 for a factor of 0.
    int CutScaledQuarter(QVBody& out, double factor);
    // The factor CutScaledQuarter scales the working body by; 0 when it does not scale it.
    double QuarterScale() const;
    // Cuts a body to the quarter z <= 0, y >= 0 as the section body is cut: 1 with the one piece
    // left there in out (the body itself stays), 0 when not exactly one piece is left, -1 when
    // the kernel could not cut. When the one cut by both planes loses part of the body, the body is
    // cut by one plane after the other only with twiceAfterLoss, else the cut gives -1 at once: the
    // cuts by one plane meet the same features under the kernel's tolerance, and a caller that can
    // cut the body at a larger scale goes there.
    static int CutBodyToQuarter(QVBody& body, QVBody& out, bool twiceAfterLoss);
    // The same, twiceAfterLoss asked only when the one cut loses part of the body.
    static int CutBodyToQuarter(QVBody& body, QVBody& out, const std::function<bool()>& twiceAfterLoss);

    // Replaces the edge between the two vertices by the coedges of the profile face's loop after
    // `before` up to `after` (the coedges of the edges beside it, which the face split left as they
    // were): a vertex at each inner coedge end, an edge per coedge with its edge element and the
    // removed edge's face list and part face. 0, with the profile unchanged, when the loop does not
    // lead from one to the other.
    int ReplaceEdgeByBoundary(AaqvVertex* from, AaqvEdge* removed, AaqvVertex* to, const QVCoEdge& before,
                              const QVCoEdge& after, const QVFace& partFace);

    // ---- Groove volume, commit and splice ------------------------------------------------------
    // Closes the groove's cross-section by a planar sheet and turns it about X over the section
    // body's quarter into the groove's filling, kept for the commit; the sheet stays on the groove.
    // 1 when the filling was made.
    int BuildGrooveVolume(AaqvFeature* groove);
    // The shoulder flag and the elements and faces of the edges before and after the groove.
    void RecordGrooveNeighbours(AaqvFeature* groove);
    // Makes a filled groove final: its volume in the section body becomes the groove's body, its
    // entities are tied to the faces of that volume, the section body takes the filling and the
    // profile and the chain are spliced across the groove's mouth; the chains beside it are
    // re-pointed. 1 when committed.
    int CommitGroove(AaqvFeature* candidate, int start, AaqvFeature* groove, AQV_Lin_List& candidates);
    int LinkGrooveEntitiesToFaces(AaqvFeature* groove, const QVBody& volume);
    // Every face of the body gets a face link pointing to itself.
    static void RefreshFaceLinks(const QVBody& body);
    // Replaces the groove's entities and the edges into and out of it by the entities of the filled
    // boundary between the edges before and after the groove; 0 when a needed entity is missing.
    int SpliceProfileAfterGroove(AaqvFeature* candidate, int start, int count, int torusCorner);
    // Profile edges whose coedge is no longer one of the profile face's take the coedge of the face
    // that runs between the same two points.
    void ResyncProfileCoEdges();
    // The groove's edges take the coedges of the stock body's profile face between their vertices.
    static void MoveGrooveEdgesTo(AaqvFeature* groove, const QVBody& stock);
    // The planar +Z face of the section body (the largest of several); the null face when none.
    QVFace FindProfileFace() const;
    // The groove's commit when its volume cannot be made: the chain gives up its entities up to the
    // groove's last vertex, so that the scan goes on behind the groove, and the profile stays.
    static int ReleaseChainUpToGroove(AaqvFeature* candidate, AaqvFeature* groove);
    // 1 when the groove passes the acceptance tests run after its match.
    int AcceptGroove(AaqvFeature* groove, AaqvFeature* candidate, int generic);
    int CheckGrooveWidthLimit(AaqvFeature* groove) const;
    int CheckVGrooveAngle(AaqvFeature* groove) const;
    int CheckInclinedWallAngles(AaqvFeature* groove) const;
    int CheckRadiusGrooveConvexity(AaqvFeature* groove) const;
    int CheckDoveTailSymmetry(AaqvFeature* groove) const;
    int CheckVirtualInclinedWalls(AaqvFeature* groove) const;
    // 1 when the groove's shoulders lie on different surfaces (a neighbour is then preferred).
    static int ShoulderTest(AaqvFeature* groove);

    // An arc recorded by DetectUndercutArcs: the vertex in front of it, its face and the side the
    // face reaches beyond it (1 +Y, 0 -Y).
    struct UndercutArc {
        AaqvVertex* vertex = nullptr;
        QVFace face;
        int side = 0;
        int replaced = 0;
    };
    AQVOrderedMap<int, UndercutArc> m_undercutArcs;
    AQVList<int> m_undercutArcTags;

    QVBody m_part;
    QVBody m_workingBody;
    QVBody m_sectionBody;
    AaqvProfile* m_profile = nullptr;
    QVTransf m_toProfile;
    QVTransf m_fromProfile;
    int m_vGrooveSide = -1;
    int m_skipShapeTests = 0;
    AaqvGrooveOptions m_options;
    AQVList<QVProfileSegment*> m_segments;
    AQVOrderedMap<int, int> m_faceMap;
    double m_endBlendRatio = 1.0;
    double m_nearStraightAngle = 0.0;
    AQVOrderedMap<int, TqvEdgeElement*> m_elementsByFace;
    AQVList<TqvEdgeElement*> m_splicedElements;
    AQVList<int> m_regionFaces;
    QVBody m_resultBody;
    AQVOrderedMap<int, AQVList<int>> m_featureFaces;
    AQVList<int> m_resultFaces;
    std::string m_definitionMessage;
    // The ends of the profile found by the profile features.
    AaqvVertex* m_rightEndVertex = nullptr;
    AaqvVertex* m_leftEndVertex = nullptr;
    AaqvVertex* m_outerStart = nullptr;
    AaqvVertex* m_outerEnd = nullptr;
    // The neighbours of the groove being committed.
    int m_shoulder = 0;
    AQVList<TqvEdgeElement*> m_leftShoulderElements;
    AQVList<TqvEdgeElement*> m_rightShoulderElements;
    AQVList<int> m_leftShoulderFaces;
    AQVList<int> m_rightShoulderFaces;
    // Entities taken out of the profile by splices; grooves still point to them, so they live as
    // long as the recognizer.
    AQVList<AaqvEntity*> m_retired;
    // The volumes of committed grooves and the stock each was cut from (the groove's edges run on
    // the stock's profile face).
    QVTagList m_grooveBodies;
    // The filling of the groove being committed (made by BuildGrooveVolume).
    QVBody m_fill;
};
