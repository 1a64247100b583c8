// The module mapper of turned parts. The mill-turn process makes one for each turned region
// record it wants mapped, hands it the record, calls Map once, reads back the per-location
// profile segments, the turning axis, the profile segment and the coincident faces of each
// input-body face, and deletes it.
//
// For each region Map has the region's turn body made through the turn interface, with the part
// face of each turn face; the region worker then runs the groove recognizer on that body and the
// turned features it reports are dispatched to the mapping operations by kind and location. The
// mapped features' faces are finally brought back to the caller's input body. A region whose turn
// body cannot be made (also when no groove recognizer is at hand) is skipped.
#pragma once

#include <map>
#include <vector>

#include "MIL/para/MDL/QVProfileSegment.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "containers/CMfgPtrList.h"
#include "process/CMfgModuleMapper.h"
#include "geometry/QVPosition.h"
#include "geometry/QVTransf.h"
#include "geometry/QVVector.h"
#include "turning/callback/TqvRecognitionParams.h"

class CflFeature;
class CMfgFeature;
class CMfgEndProfileFeature;
class CMfgGrooveFeature;
class CMfgGrooveProfileFeature;
class CMfgTurnFeature;
class TqvEdge;
class TqvEdgeElement;
class TqvFeature;
class TqvRegion;
class TqvRegionInfo;
class TqvRegionWorker;
class QVFace;

// The counterbore chain pass of a turn body over the process's active user compound hole
// templates, "CBORE-CHAIN-1" and "CBORE-CHAIN-2" held back: the holes and chains of the body are
// recognized, every chain that a template matches is cut to its first match's holes (reversed
// first when read against it), and the two chain templates are activated again from the library.
// With no other active template nothing is recognized and the two stay out. Answers the number
// of chains cut; 0 without a process.
int FitCounterboreChains(CMfgProcess* process, int body);

class CMfgTurnFeatureMapper : public CMfgModuleMapper {
public:
    CMfgTurnFeatureMapper() = default;
    // Deletes the owned profile segments and turn bodies and empties the recognizers' caches.
    ~CMfgTurnFeatureMapper() override;

    // The records to map (not owned); replaces the earlier ones.
    void SetRegionRecords(const CMfgPtrList& records);
    // 1 when at least one feature was mapped (appended to `features`), else 0. `outBody` receives
    // the region's result body (0 when none; the caller owns it). 0 at once without a body, a
    // context or the mill-turn process, and when the application answers 0 to progress code 25.
    int Map(int* workBody, CMfgPtrList& features, int* outBody, CMfgMappingContext* context) override;

    // The segments of turned location 1, 2, 3, 4, 7 or 8 (pointers, still owned by the mapper);
    // any other code leaves the list unchanged.
    void CopyLocationSegments(int location, AQVList<QVProfileSegment*>& segments) const;
    // The axis of the last region mapped, pointing the positive way.
    void GetAxisDirection(double direction[3]) const;
    void GetAxisPoint(double point[3]) const;
    // Input-body face -> the profile segment on it (segments still owned by the mapper).
    void GetFaceSegments(AQVOrderedMap<int, QVProfileSegment*>& segments) const;
    // Input-body face -> the other input-body faces that lie on the same turned face. The walk
    // stops at the first entry whose faces do not all translate.
    void GetCoincidentFaces(AQVOrderedMap<int, AQVList<int>>& faces, CMfgMappingContext* context) const;

    // The per-location segment list of a location code; null for any other code.
    AQVList<QVProfileSegment*>* LocationSegments(int location) {
        return const_cast<AQVList<QVProfileSegment*>*>(
            static_cast<const CMfgTurnFeatureMapper*>(this)->LocationSegments(location));
    }
    const AQVList<QVProfileSegment*>* LocationSegments(int location) const;
    // The turn choices of the last run, from the options of its mapping context.
    const TqvRecognitionParams& GetRecognitionParams() const { return recognitionParams; }
    // The turn callback installed while a region is recognized: the groove stages 12 to 15 become
    // the application's progress events 27 to 30, every other request goes to the groove template
    // library.
    static int TurnCallback(int request, void* argument);
    // 1 when the axis sum rule turns the direction around (sum of components below -QV_RESABS).
    static int NeedsAxisReversal(const double direction[3]);

    // Region recognition: the region's turn body and the part face of each turn face through the
    // turn interface, retried once about the reversed axis. 1 when the body was made.
    int RecognizeRegion(TqvRegionInfo* record, TqvRecognitionParams& params);
    // Removes redundant topology from the turn body; a turn face merged away hands its part face to
    // the face that took its place when that part face spans more of the axis.
    void RemapMergedTurnFaces();
    // The turn faces without a part face become the parameters' faces.
    void SetUnmatchedTurnFaces(TqvRecognitionParams& params) const;
    // Each feature (and its members) gets the part faces that share its turn faces.
    void AddCoincidentFacesToAll(CMfgPtrList& features) const;
    // Turn face -> profile segment of the recognizer's edge element on it, in the part's frame.
    void BuildTurnFaceSegments(TqvRegionWorker* worker);
    // 1 convex, 2 concave for an arc whose face normal points away from, or to, its centre; else 0.
    static void SetSegmentConvexity(QVProfileSegment* segment, int face);

    // A user turn profile feature (type 32) from a turned feature that matched a user profile
    // definition: its names, its segments in model coordinates (direction and convexity kept), the
    // faces of its edges but the first and the last, its vertices in model coordinates; location
    // 2 whichever side it lies on. The output is left alone when nothing is made.
    void MapUserTurnProfile(const TqvFeature* feature, CMfgFeature** made);
    // The dispatch of one region's turned features; 1 when the result list is not empty.
    int MapTurnedFeatures(AQVList<TqvFeature*>& features, CMfgPtrList& result);

    // Profile segments in model coordinates, ordered along the axis.
    double AxialCoordinate(const QVPosition& point) const;
    // Turns the segment so that it runs from its larger to its smaller axial coordinate.
    void OrientSegmentAlongAxis(QVProfileSegment* segment) const;
    // A new segment on the curve between the points (in the curve's frame) moved by the transform;
    // the points come back moved (and swapped when the curve was turned). Null on failure.
    static QVProfileSegment* MakeSegmentFromCurve(int curve, QVPosition& start, QVPosition& end,
                                                  const QVTransf& transform);
    static QVProfileSegment* MakeSegmentFromEdge(const TqvEdge& edge, const QVTransf& transform);
    // A segment per profile edge of the feature appended to the list, oriented along the axis.
    void MapProfileSegments(const TqvFeature* feature, AQVList<QVProfileSegment*>& segments);
    // A segment per profile edge first..last of the feature, moved by the transform, oriented along the
    // axis and given its convexity, appended to the list; the part faces of those edges added to faces.
    void CollectEdgeSegments(const TqvFeature* feature, int first, int last, const QVTransf& transform,
                             AQVList<int>& faces, AQVList<QVProfileSegment*>& segments) const;
    void MapEdgeFacesToSegment(const TqvEdge& edge, QVProfileSegment* segment);
    // Descending by the axial coordinate of the chord midpoints; near-equal ones keep their order.
    int SortSegmentsAlongAxis(AQVList<QVProfileSegment*>& segments) const;
    // Turns neighbours so that each segment starts where the one before it ends.
    void ChainSegments(AQVList<QVProfileSegment*>& segments) const;
    // Closes the gaps between neighbours with straight segments (owned by the list's owner).
    void JoinSegmentsWithLines(AQVList<QVProfileSegment*>& segments) const;
    static int ArePointsEqual(const QVPosition& a, const QVPosition& b);

    // Outer and inner elements: one element per turned face of a profile stretch, appended to the
    // result list, which is then sorted along the axis.
    static int FeatureLocationOf(const TqvFeature* feature);
    void FindEndFaceTags(const AQVList<TqvFeature*>& features);
    static int FaceNormalChangesSide(int face);
    void FindChainEndFaces(const AQVList<TqvEdgeElement*>& elements, const QVTransf& frame, int& startFace,
                           int& endFace) const;
    void GetChainEndPoints(const TqvFeature* feature, QVPosition& start, QVPosition& end) const;
    void MapElements(TqvFeature* feature, CMfgPtrList& result);
    void SetElementParameters(const TqvFeature* feature, CMfgTurnFeature* element,
                              const TqvEdgeElement* edgeElement) const;
    void SetElementSegment(const QVTransf& frame, const TqvEdgeElement* edgeElement, CMfgTurnFeature* element) const;
    // With "Face Feature": the left (right) end face of the part as a left (right) face feature
    // with the segments and faces of its profile edges, appended to the result.
    void MapFaceFeature(const TqvFeature* feature, CMfgPtrList& result);
    // With "Lock Seats": every flank of an outer or inner profile stretch that leans back over the
    // axial edge beside it (a blend between the two stepped over), inclined to the radial
    // direction within the lock seat range, becomes a lock seat (type 33) over those edges.
    void MapLockSeats(const AQVList<TqvFeature*>& features, CMfgPtrList& result);
    // 1 when the edge (index j of a stretch of the location) and the one after it form a lock seat;
    // last becomes the index of the seat's last edge.
    int IsLockSeatPair(const TqvEdge& edge, int location, int j, int& last) const;
    // With "Spherical Seats": every profile edge on a sphere centred on the turning axis becomes a
    // spherical seat (type 34).
    void MapSphericalSeats(const AQVList<TqvFeature*>& features, CMfgPtrList& result);
    int IsSphericalSeatEdge(const TqvEdge& edge) const;
    // A seat of the type over the stretch's edges first to last: their segments along the axis and
    // their faces; location 1 on the outer stretch, else 2. Made also when no segment can be made.
    void MakeSeat(const TqvFeature* feature, int first, int last, int type, CMfgFeature** out) const;
    // Drops the elements that an end profile holds as members, and deletes those whose first face
    // belongs to an outer groove.
    void RemoveAbsorbedElements(CMfgPtrList& features);
    // By the upper, then the lower end of each feature's first profile segment; nulls dropped.
    void SortAlongAxis(CMfgPtrList& features) const;
    const CMfgPtrList& GetExternalElements() const { return externalElements; }
    const CMfgPtrList& GetInternalElements() const { return internalElements; }

    // Grooves: one groove feature (type 24) per groove of the region with its widths, depth, radii,
    // reference positions, faces, location, kind and turn shape, mouth and profile segments; the
    // out-parameter gets the new groove or null.
    void MapGroove(TqvFeature** feature, CMfgFeature** out);
    void SetGrooveParameters(TqvFeature* feature, CMfgGrooveFeature* groove);
    // Kind by the groove's template name, else by the angles of its axis and walls to the turning
    // axis; turn shape by its walls' curves.
    void SetGrooveKindAndShape(const TqvFeature* feature, CMfgGrooveFeature* groove, const QVUnitVector& featureAxis,
                               const int wallFace[2]) const;
    // The segments of the two faces beside the groove's mouth; neither when one cannot be made.
    void SetGrooveMouthSegments(TqvFeature* feature, CMfgGrooveFeature** groove);
    // Replaces the feature's profile segments (and, with "Ordered Groove Profile", its ordered
    // profile) by segments of the turned feature's edges.
    void RebuildProfileSegments(TqvFeature** feature, CMfgTurnFeature** turn);
    void BuildGrooveSegments(const TqvFeature* feature, CMfgTurnFeature* turn,
                             AQVList<QVProfileSegment*>& segments, AQVList<QVProfileSegment*>* ordered);
    // Other faces' segments, then the walls', then the bottom's (or of the first edge without a
    // face); segments none of them picks are deleted.
    void OrderGrooveSegments(AQVList<QVProfileSegment*>& segments, const AQVList<int>& faces,
                             CMfgTurnFeature* groove) const;
    static void AppendSegmentsOfFaces(const AQVList<int>& faces, const AQVList<int>& segmentFaces,
                                      const AQVList<QVProfileSegment*>& segments, AQVList<QVProfileSegment*>& target);
    // A face groove touching an outer (inner) element face, directly or across groove faces, lies
    // on the outer (inner) side of its end face.
    void ResolveFaceGrooveLocation(CMfgGrooveFeature* groove);
    // From start across the groove faces of one side (23 outer, 22 inner, 0 by the start face)
    // towards an element face of that side; start becomes the face where the walk stopped.
    void WalkGrooveFaces(int& start, int stop, AQVList<int>& faces, int type) const;
    // 1 when a lies farther along the turning axis than b (by more than QV_RESABS) or they coincide.
    int IsFartherAlongAxis(const QVPosition& a, const QVPosition& b) const;
    QVPosition PickByAxialOrder(const QVPosition& a, const QVPosition& b) const;

    // Top and bottom: the elements and grooves of the side whose end face comes first along the
    // axis have them exchanged. The side of an outer feature is that of the external end profile
    // enclosing it, of an inner one that of the inner features enclosing it.
    void OrientTopAndBottom(const CMfgPtrList& features) const;
    int OuterLocationFromEndProfiles(CMfgTurnFeature* feature, const CMfgPtrList& features) const;
    int InnerLocationFromEnclosures(CMfgTurnFeature* feature, const CMfgPtrList& features) const;
    // The lowest and highest axial coordinate of the ends of the first and last profile segments;
    // 0 (outputs untouched) without segments.
    int GetAxialExtent(CMfgTurnFeature* feature, double& lowest, double& highest) const;
    void ApplyEndFaceOrder(CMfgTurnFeature* feature, int side) const;
    // Exchanges the radii, corner blends, reference positions and, of elements, end types, and of
    // grooves the top-corner blends.
    static void SwapTopAndBottom(CMfgTurnFeature* feature);

    // Groove profiles: every groove but a face groove that has elements beside its mouth (or, a
    // contour groove, an element sharing an end of its first segment) leaves the groove list and
    // becomes the first member of a groove profile (type 26) with those elements, appended to
    // profiles; its profile is the chain of the elements' segments with the gaps closed.
    void MapGrooveProfiles(CMfgPtrList& grooves, CMfgPtrList& profiles);
    // The elements recorded on the groove's mouth faces, each once.
    void GetAdjacentFeatures(CMfgGrooveFeature* groove, CMfgPtrList& features) const;
    void CollectFeaturesOfFaces(const AQVList<int>& faces, CMfgPtrList& features) const;
    // The chain of a compound feature from the segments of its element neighbours' own faces,
    // ordered and closed; neighbourCount is the number of its own neighbours.
    void BuildCompoundSegments(CMfgTurnFeature* compound, const CMfgPtrList& neighbours, int neighbourCount);
    // A lone chain segment meeting the compound's own segments becomes the location profile's
    // segments at the joint; otherwise each gap between neighbours gets the location segment that
    // bridges it, else a straight line.
    void CloseSegmentGaps(CMfgTurnFeature* compound, int neighbourCount, AQVList<QVProfileSegment*>& chain,
                          const AQVList<QVProfileSegment*>& location) const;
    // Of the four end pairs of the two segments, the one nearest along the axis (an earlier pair
    // kept unless a later one is nearer by QV_RESABS); 0 when a segment is missing.
    int FindClosestEnds(const QVProfileSegment* a, const QVProfileSegment* b, QVPosition& aEnd,
                        QVPosition& bEnd) const;
    // The last location segment at a's closest end that is not a itself; null when none.
    const QVProfileSegment* FindBridgingSegment(const QVProfileSegment* a, const QVProfileSegment* b,
                                                const AQVList<QVProfileSegment*>& location) const;
    static QVProfileSegment* CopySegment(const QVProfileSegment* segment);
    // A groove profile's own segments, else those of its first groove member.
    static AQVList<QVProfileSegment*> ProfileOfCompound(CMfgTurnFeature* compound);

    // End profiles: the stepped contour at each end of the part that an outer or inner profile
    // reaches, its radius only growing (outer, type 23) or only shrinking (bore, type 22) inward,
    // as one feature whose members are the element features of the stretch; an end profile that
    // repeats or lies inside an earlier one is dropped, one that holds an earlier one replaces it.
    void MapEndProfiles(CMfgPtrList& result, const AQVList<TqvFeature*>& profiles);
    // 1 when the profile's edge at the index reaches an axial extreme of the part; side becomes 1
    // for the right end, 0 for the left (left alone when neither end face nor neighbour tells).
    int FindProfileEndSide(const TqvFeature* feature, int edgeIndex, int& side) const;
    // An end index of 0 walks the profile from its first edge, any other from its last.
    void MapEndProfileAtEnd(const TqvFeature* feature, int endIndex, int side, CMfgPtrList& result);
    int AcceptEndProfile(CMfgFeature* made, CMfgPtrList& result);
    // The element features met from the profile's end inward while the mean radius keeps its
    // trend and the radial direction of the first member holds.
    void CollectEndProfileMembers(const TqvFeature* feature, int type, int fromLast, CMfgPtrList& members) const;
    static int IsMeanRadiusInOrder(double mean, double previous, int type);
    int HasRadialDirection(CMfgTurnFeature* member, int direction) const;
    // Orders the members along the axis (reversed, with their tops and bottoms exchanged, so that an
    // outer end profile starts at its smallest radius and a bore at its largest), stores them and
    // the bottom, wall and element faces they give.
    void SetEndProfileMembers(CMfgEndProfileFeature* profile, CMfgPtrList& members) const;
    int IsMemberOrderReversed(const CMfgPtrList& members, int type) const;
    // The members before the first segment that breaks the radial trend of the trial segments; 1
    // when there is such a segment.
    int TrimMembersAtStep(CMfgEndProfileFeature* profile, const AQVList<QVProfileSegment*>& segments,
                          CMfgPtrList& kept) const;
    void RebuildEndProfileSegments(const TqvFeature* feature, CMfgTurnFeature* profile);
    void SetEndProfileParameters(CMfgTurnFeature* profile, const CMfgPtrList& members, int type, int location) const;
    int IsOnEndFace(const QVPosition& point) const;
    // Profile segments of an end profile from the profile's edges on its faces, chained along the
    // axis and read from the part end inward: the trial list keeps each segment's direction, the
    // final one turns each segment too when the order is reversed.
    void BuildTurnFeatureSegments(const TqvFeature* feature, CMfgTurnFeature* turn, AQVList<QVProfileSegment*>& segments);
    void BuildEndProfileSegments(const TqvFeature* feature, CMfgTurnFeature* turn, AQVList<QVProfileSegment*>& segments);
    // 1 when the profile holds more model edges on the feature's faces than the feature has faces.
    int CollectProfileEdges(const TqvFeature* feature, CMfgTurnFeature* turn, AQVList<int>& edges) const;
    void DropEndEdges(CMfgTurnFeature* turn, AQVList<int>& edges) const;
    // Ascending by the axial coordinate of a point inside each face.
    void SortFacesAlongAxis(AQVList<int>& faces) const;
    double RadiusOf(const QVPosition& point) const;
    QVPosition AxisFootOf(const QVPosition& point) const;
    const CMfgPtrList& GetRightSideEndProfiles() const { return rightSideEndProfiles; }

    // Uniform groove clusters: a row of two or more equal outer grooves whose groove profiles lie
    // between elements of one radius at equal spacing becomes one cluster (type 27) of the grooves
    // and those elements; the groove profiles it replaces leave the list and are deleted.
    void MapUniformGrooveClusters(CMfgPtrList& profiles, CMfgPtrList& clusters);
    int AreGroovesUniform(CMfgGrooveFeature* a, CMfgGrooveFeature* b) const;
    int HaveMatchingFaces(CMfgFeature* a, CMfgFeature* b) const;
    int CollectUniformRun(CMfgPtrList& profiles, CMfgPtrList& grooves) const;
    void GetNeighbourElements(CMfgGrooveProfileFeature* profile, CMfgTurnFeature*& first,
                              CMfgTurnFeature*& second) const;
    void GetAdjacentFeaturesOfProfile(CMfgGrooveProfileFeature* profile, CMfgPtrList& features) const;
    static CMfgGrooveFeature* GetGrooveOfProfile(CMfgGrooveProfileFeature* profile, CMfgPtrList& external);
    static int SplitProfileMembers(const CMfgPtrList& members, CMfgPtrList& external, CMfgPtrList& grooves);
    static int HaveEqualRadii(CMfgTurnFeature* a, CMfgTurnFeature* b);
    int GetAxialSpacing(CMfgTurnFeature* a, CMfgTurnFeature* b, double& distance) const;
    // The cluster's members: its grooves, the elements beside them, all in axial order.
    void SortClusterMembers(CMfgPtrList& members) const;
    void SetClusterParameters(CMfgGrooveProfileFeature* cluster);
    void SetClusterSegments(CMfgGrooveProfileFeature* cluster);
    void AddAdjacentFeatures(CMfgPtrList& members) const;
    // -1 when a comes first along the axis, else 1 (never 0): by the upper, then the lower end of
    // a representative segment of each.
    int CompareAlongAxis(CMfgFeature* a, CMfgFeature* b) const;
    // Direction 0 in axial order, 1 reversed.
    void SortAlongAxisInto(CMfgPtrList& features, int direction) const;

    // Groove corner blends: the chamfers and fillets taken off the turn body that sit in a groove's
    // corners become fillet features, those of the bottom corners on the groove, those of the top
    // corners on the groove and on the element beside its mouth.
    void MapGrooveCornerBlends(const AQVList<TqvFeature*>& turned, const CMfgPtrList& grooves);
    void MapCornerBlendsOfGroove(const TqvFeature* feature, CMfgGrooveFeature* groove);
    static int GetCornerPoint(const TqvEdge& a, const TqvEdge& b, QVPosition& point);
    CMfgFeature* FindFeatureOfFace(int face) const;
    static void ReplaceCornerBlends(CMfgTurnFeature* feature, const CMfgPtrList& blends, int first);
    static void DeleteFeatures(CMfgPtrList& features);
    // The turned blend whose two sides hold both faces, its face list grown by the faces of the
    // blends concentric with it and of its size when a face has one outer loop; null when none.
    CflFeature* FindBlendBetweenFaces(int a, int b);
    void CollectConcentricBlendFaces(CflFeature* blend, AQVList<int>& faces) const;
    static int GetBlendCircle(CflFeature* blend, QVPosition& centre, double& radius);
    void SetTurnedBlends(const AQVList<CflFeature*>& blends) { turnedBlends = blends; }

    // A groove found inside another one (its partner) becomes its child; the lists run in parallel.
    static void LinkNestedGrooves(const AQVList<TqvFeature*>& turned, const CMfgPtrList& grooves);

    // Read-back of the region recognition.
    int GetTurnBody() const { return turnBody; }
    const AQVOrderedMap<int, int>& GetTurnToPartFaces() const { return turnToPartFaces; }
    const AQVOrderedMap<int, AQVList<int>>& GetCoincidentPartFaces() const { return coincidentPartFaces; }
    const AQVOrderedMap<int, QVProfileSegment*>& GetElementFaceSegments() const { return elementFaceSegments; }
    int GetLeftEndFace() const { return leftEndFace; }
    int GetRightEndFace() const { return rightEndFace; }
    void SetAxis(const double point[3], const double direction[3]);

protected:
    CMfgPtrList mappedFeatures;
    CMfgPtrList regionRecords;
    int partBody = 0;
    double axisDirection[3] = {0.0, 0.0, 0.0};
    double axisPoint[3] = {0.0, 0.0, 0.0};
    // Turn-body face -> segment (owned).
    AQVOrderedMap<int, QVProfileSegment*> turnFaceSegments;
    // Per location: 1 outer diameter, 2 inner diameter, 8 right, 7 left, 3 left face, 4 right
    // face (owned).
    AQVList<QVProfileSegment*> outerSegments, innerSegments, rightSegments, leftSegments, leftEndSegments,
        rightEndSegments;
    AQVOrderedMap<int, int> turnToPartFaces;
    AQVOrderedMap<int, AQVList<int>> coincidentPartFaces;
    AQVOrderedMap<int, int> partToInputFaces;
    AQVOrderedMap<int, int> turnToInputFaces;
    AQVList<int> recognizerFaces;
    AQVList<int> turnBodies;
    // Face of a profile edge element -> the segment made from that edge (not owning).
    AQVOrderedMap<int, QVProfileSegment*> elementFaceSegments;
    int turnBody = 0;
    int leftEndFace = 0;
    int rightEndFace = 0;
    AQVList<int> leftEndNeighbourFaces, rightEndNeighbourFaces;
    QVPosition leftEndPoint, rightEndPoint;
    QVPosition chainStartPoint, chainEndPoint;
    // Outer (type 20) and inner (type 19) element features of the region, and their faces.
    CMfgPtrList externalElements, internalElements;
    AQVList<int> externalElementFaces, internalElementFaces, outerGrooveFaces, innerGrooveFaces;
    // The bore end profiles (type 22) at the right end face of the latest region (not owned).
    CMfgPtrList rightSideEndProfiles;
    // The turn option "Uniform Groove Cluster" of the run.
    int uniformGrooveClusters = 1;
    // While groove profiles, corner blends, end profiles and clusters are made: face -> the
    // elements on it.
    std::map<int, std::vector<CMfgFeature*>> featuresOnFaces;
    // Records the inner, then the outer elements on their faces.
    void RecordElementsOnFaces();
    TqvRecognitionParams recognitionParams;
    // The turn options "Ordered Groove Profile", "Face Feature" and "Suppress Fillets And
    // Chamfers" of the run.
    int orderedGrooveProfile = 0;
    int faceFeatures = 0;
    // The turn options "Lock Seats" and "Spherical Seats" and the lock seat range (degrees).
    int lockSeats = 0;
    int sphericalSeats = 0;
    double minLockSeatAngle = 10.0;
    double maxLockSeatAngle = 45.0;
    int suppressTurnedBlends = 0;
    // The turn option "User Defined Compound Hole In Turn ID" of the run.
    int userCompoundHolesInTurn = 0;
    // The hole chains that the latest MapCounterboreChains fitted to a template match.
    int fittedCounterboreChains = 0;
    // The chamfers and fillets about the axis taken off the latest region's turn body (owned).
    AQVList<CflFeature*> turnedBlends;

public:
    // With "Suppress Fillets And Chamfers": the chamfers (on 45-degree cones only) and fillets of
    // the turn body whose first face is a face of the region coaxial with the turning axis leave
    // the region's faces and are suppressed on the turn body; they become turnedBlends when any
    // chain was built.
    void TakeTurnedBlends(int body, TqvRegion* region);
    // 1 when the face is a cylinder or cone, sphere, torus or surface of revolution on the
    // turning axis.
    int IsCoaxialFace(int face) const;
    // With "User Defined Compound Hole In Turn ID": the active user compound hole templates, less
    // "CBORE-CHAIN-1" and "CBORE-CHAIN-2", are matched over the hole chains of the turn body and
    // each matched chain is cut to its match; the two chain templates are active afterwards
    // (unless no other template was active, when they stay out).
    void MapCounterboreChains();
    int GetFittedCounterboreChainCount() const { return fittedCounterboreChains; }

private:
    // One region record of Map: recognition, the worker's run and the dispatch of what it found.
    void MapRegionRecord(TqvRegionInfo* record, CMfgPtrList& result, const AQVOrderedMap<int, int>& context);
    void MapEndFace(TqvFeature* feature, int location);
    // The segments of the profile's edges on the end profile's faces, sorted, chained and closed
    // along the axis, then read from the part end inward (each segment turned too with turnEach).
    void BuildChainedEndSegments(const TqvFeature* feature, CMfgTurnFeature* turn,
                                 AQVList<QVProfileSegment*>& segments, int turnEach);
    // The latest region's result body until Map hands it out.
    int m_resultBody = 0;
};
