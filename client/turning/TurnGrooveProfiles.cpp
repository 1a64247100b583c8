// Groove profiles: a groove that sits between turned elements (a shoulder, a short cylinder)
// becomes a groove profile whose members are the groove and those elements, and whose profile is
// one chain along the axis made of the elements' segments, its gaps closed from the profile of its
// location or by straight lines.
#include <cmath>
#include <map>
#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "geometry/QVTolerance.h"
#include "turning/CMfgTurnFeatureMapper.h"

namespace {

// Moves each groove that has a turned neighbour out of the groove list and into a new profile
// feature. MapGrooveProfiles drives the work: it indexes the elements by face, finds a groove's
// neighbours through that index, fills in the profile and lets BuildCompoundSegments make its
// chain. The index, featuresOnFaces, is shared member state that has to be filled before a lookup
// by face and is emptied when the step ends. Chain segments start as heap copies, so they can be
// marked or deleted without touching the segments kept per face.
constexpr int kGrooveProfileCode = 26;
constexpr int kFaceGrooveKind = 2, kContourTurnShape = 4;

QVPosition ProfileStart(const QVProfileSegment* segment) {
    double p[3];
    segment->GetStartPos(p);
    return QVPosition(p[0], p[1], p[2]);
}

QVPosition ProfileEnd(const QVProfileSegment* segment) {
    double p[3];
    segment->GetEndPos(p);
    return QVPosition(p[0], p[1], p[2]);
}

// Compares coordinate by coordinate, not by distance: with a tolerance of 1e-8, points 0.9e-8
// apart on all three axes still meet, though they lie about 1.56e-8 apart. A difference equal to
// the tolerance does not meet.
int ProfileEndsMeet(const QVPosition& a, const QVPosition& b, double tolerance) {
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a[i] - b[i]) >= tolerance) return 0;
    return 1;
}

// Takes a snapshot in list order, so a caller can empty or refill the list while it walks the
// result. Null entries are kept, and the cast is unchecked, so the list must hold features.
std::vector<CMfgFeature*> FeaturesOfList(const CMfgPtrList& list) {
    std::vector<CMfgFeature*> out;
    for (CMfgPtrList::POSITION pos = list.GetHeadPosition(); pos;)
        out.push_back(static_cast<CMfgFeature*>(list.GetNext(pos)));
    return out;
}

TurnSegmentList SegmentsOfFeature(CMfgTurnFeature* feature) {
    TurnSegmentList profile;
    if (feature) feature->CopyProfile(profile);
    return profile;
}

}  // namespace

// The caller owns the copy. A null segment gives null, so callers need no test of their own.
QVProfileSegment* CMfgTurnFeatureMapper::CopySegment(const QVProfileSegment* segment) {
    return segment ? new QVProfileSegment(*segment) : nullptr;
}

// Rebuilds the index from nothing. Inner elements are recorded before outer ones, and that order
// matters: FindFeatureOfFace takes the last entry, so on a face shared by both sides the outer
// element wins.
void CMfgTurnFeatureMapper::RecordElementsOnFaces() {
    featuresOnFaces.clear();
    for (const CMfgPtrList* side : {&internalElements, &externalElements})
        for (CMfgFeature* feature : FeaturesOfList(*side)) {
            auto* element = dynamic_cast<CMfgTurnFeature*>(feature);
            if (!element) continue;
            AQVList<int> faces;
            element->GetFaces(faces);
            for (int i = 0; i < faces.GetCount(); ++i) {
                std::vector<CMfgFeature*>& on = featuresOnFaces[faces[i]];
                // An element that reports the same face twice, or sits in both lists, is still
                // recorded once per face.
                bool listed = false;
                for (CMfgFeature* f : on) listed = listed || f == element;
                if (!listed) on.push_back(element);
            }
        }
}

// Appends to whatever the list already holds and skips features already in it, so an element lying
// on several of the faces appears once. Faces without a recorded element add nothing. The result
// follows the order of the faces, then the order of recording.
void CMfgTurnFeatureMapper::CollectFeaturesOfFaces(const AQVList<int>& faces, CMfgPtrList& features) const {
    for (int i = 0; i < faces.GetCount(); ++i) {
        auto found = featuresOnFaces.find(faces[i]);
        if (found == featuresOnFaces.end()) continue;
        for (CMfgFeature* feature : found->second)
            if (!features.Find(feature)) features.AddTail(feature);
    }
}

void CMfgTurnFeatureMapper::GetAdjacentFeatures(CMfgGrooveFeature* groove, CMfgPtrList& features) const {
    if (!groove) return;
    AQVList<int> adjacent;
    groove->GetBoundaryFaces(adjacent);
    CollectFeaturesOfFaces(adjacent, features);
}

// Tries the four pairings of ends and keeps the one with the smallest gap along the axis; radial
// distance plays no part. With a running from 0 to 10 and b from 12 to 20, the gaps are 12, 20, 2
// and 10, so a's end and b's start are chosen. When a segment is null it returns 0 and leaves both
// outputs untouched.
int CMfgTurnFeatureMapper::FindClosestEnds(const QVProfileSegment* a, const QVProfileSegment* b, QVPosition& aEnd,
                                           QVPosition& bEnd) const {
    if (!a || !b) return 0;
    const QVPosition ends[4][2] = {{ProfileStart(a), ProfileStart(b)}, {ProfileStart(a), ProfileEnd(b)}, {ProfileEnd(a), ProfileStart(b)},
                                   {ProfileEnd(a), ProfileEnd(b)}};
    double best = 0.0;
    for (int i = 0; i < 4; ++i) {
        const double gap = std::fabs(AxialCoordinate(ends[i][0]) - AxialCoordinate(ends[i][1]));
        // A later pairing must be better by more than the tolerance, so near ties keep the earlier
        // one, and rounding noise cannot change the choice.
        if (i == 0 || gap < best - QV_RESABS) {
            best = gap;
            aEnd = ends[i][0];
            bEnd = ends[i][1];
        }
    }
    return 1;
}

// Looks for a location segment that touches a at its end nearest to b. If several do, the last in
// the list is taken; if none does, the result is null and the caller draws a line instead.
const QVProfileSegment* CMfgTurnFeatureMapper::FindBridgingSegment(const QVProfileSegment* a,
                                                                  const QVProfileSegment* b,
                                                                  const TurnSegmentList& location) const {
    QVPosition at, other;
    if (!FindClosestEnds(a, b, at, other)) return nullptr;
    const QVPosition as = ProfileStart(a), ae = ProfileEnd(a);
    const QVProfileSegment* bridge = nullptr;
    for (int i = 0; i < location.GetCount(); ++i) {
        const QVProfileSegment* q = location[i];
        if (!q) continue;
        const QVPosition qs = ProfileStart(q), qe = ProfileEnd(q);
        if (!(qs == at) && !(qe == at)) continue;
        // The location profile may contain a itself, drawn in either direction. It touches its own
        // end, so without this test it could be picked as its own bridge.
        const int same = ((qs == as) && (qe == ae)) || ((qs == ae) && (qe == as));
        if (!same) bridge = q;
    }
    return bridge;
}

// Works on the chain in place and owns its segments. A chain of one has no inner gap, so it is
// handled apart, by comparing it with the compound's path profile.
void CMfgTurnFeatureMapper::CloseSegmentGaps(CMfgTurnFeature* compound, int neighbours, TurnSegmentList& chain,
                                             const TurnSegmentList& location) const {
    if (chain.GetCount() == 1) {
        const TurnSegmentList own = ProfileOfCompound(compound);
        // The single segment is replaced only when the groove has exactly one neighbour and a path
        // profile with usable first and last segments; otherwise the chain stays as it is.
        if (neighbours != 1 || own.GetCount() == 0 || !chain[0] || !own[0] || !own[own.GetCount() - 1]) return;
        const QVPosition s = ProfileStart(chain[0]), e = ProfileEnd(chain[0]);
        const QVPosition a = ProfileStart(own[0]), b = ProfileEnd(own[own.GetCount() - 1]);
        QVPosition joint;
        // The joint is where the path starts at the segment's end, or where the path ends at the
        // segment's start. For a segment from 0 to 5 and a path from 5 to 9, it is the point at 5.
        // If neither holds, nothing is changed.
        if (a == e)
            joint = e;
        else if (b == s)
            joint = s;
        else
            return;
        delete chain[0];
        chain.RemoveAll();
        for (int i = 0; i < location.GetCount(); ++i)
            if (location[i] && (ProfileStart(location[i]) == joint || ProfileEnd(location[i]) == joint))
                chain.Append(CopySegment(location[i]));
        return;
    }
    TurnSegmentList closed;
    QVModelOps ops;
    std::vector<QVProfileSegment*> present;
    for (int i = 0; i < chain.GetCount(); ++i)
        if (chain[i]) present.push_back(chain[i]);
    // Writing the bound as i + 1 < size keeps an empty list from wrapping the unsigned count. The
    // last segment has no successor and is appended after the loop.
    for (size_t i = 0; i + 1 < present.size(); ++i) {
        QVProfileSegment* s1 = present[i];
        QVProfileSegment* s2 = present[i + 1];
        closed.Append(s1);
        const QVPosition from = ProfileEnd(s1), to = ProfileStart(s2);
        // The gap is measured from the end of one segment to the start of the next, so the chain
        // must already be sorted and run in one direction, which the caller sees to beforehand.
        if (ProfileEndsMeet(from, to, QV_RESABS)) continue;
        if (const QVProfileSegment* bridge = FindBridgingSegment(s1, s2, location)) {
            closed.Append(CopySegment(bridge));
            continue;
        }
        QVCurve line = ops.CreateLine(from, to);
        // If no line can be made, the gap stays open here and both neighbouring segments are still
        // kept.
        if (line.IsNull()) continue;
        const double p[3] = {from.x(), from.y(), from.z()}, q[3] = {to.x(), to.y(), to.z()};
        closed.Append(new QVProfileSegment(line.GetTag(), p, q, 0));
        DeleteCurveEntity(line);
    }
    if (!present.empty()) closed.Append(present.back());
    // The original segments move over by pointer, not as copies, so they must not be deleted here.
    // Null entries are dropped on the way.
    chain = closed;
}

// Gives an empty list for a compound that is not a groove profile, which makes CloseSegmentGaps
// leave a single-segment chain alone.
TurnSegmentList CMfgTurnFeatureMapper::ProfileOfCompound(CMfgTurnFeature* compound) {
    TurnSegmentList own;
    auto* profile = dynamic_cast<CMfgGrooveProfileFeature*>(compound);
    if (!profile) return own;
    profile->GetPathProfile(own);
    return own;
}

// The neighbour list may be longer than neighbourCount, since the caller also adds the elements on
// the groove's walls; the count covers only the true neighbours and decides the single-segment
// case.
void CMfgTurnFeatureMapper::BuildCompoundSegments(CMfgTurnFeature* compound, const CMfgPtrList& neighbours,
                                                  int neighbourCount) {
    if (!compound) return;
    TurnSegmentList chain;
    std::vector<const QVProfileSegment*> taken;
    for (CMfgFeature* neighbour : FeaturesOfList(neighbours)) {
        auto* element = dynamic_cast<CMfgTurnFeature*>(neighbour);
        if (!element || (element->GetType() != 19 && element->GetType() != 20)) continue;
        AQVList<int> bottom;
        element->GetOwnFaces(bottom);
        for (int i = 0; i < bottom.GetCount(); ++i) {
            QVProfileSegment* segment = nullptr;
            if (!elementFaceSegments.Lookup(bottom[i], segment) || !segment) continue;
            bool seen = false;
            // Several faces can share one segment, and an element can be listed both as a
            // neighbour and as a wall element. Comparing the stored pointers keeps such a segment
            // from entering the chain twice.
            for (const QVProfileSegment* t : taken) seen = seen || t == segment;
            if (seen) continue;
            taken.push_back(segment);
            // The convexity is set on the copy, so the segment stored for the face keeps its own
            // value.
            QVProfileSegment* copy = CopySegment(segment);
            SetSegmentConvexity(copy, bottom[i]);
            chain.Append(copy);
        }
    }
    static const TurnSegmentList none;
    const int code = compound->GetFeatureLocation();
    // Only these four location codes have their segments looked up. For others the list is empty,
    // no bridge can be found, and gaps are closed with lines.
    const TurnSegmentList* list = code == 1 || code == 2 || code == 7 || code == 8 ? LocationSegments(code) : nullptr;
    const TurnSegmentList& location = list ? *list : none;
    SortSegmentsAlongAxis(chain);
    ChainSegments(chain);
    CloseSegmentGaps(compound, neighbourCount, chain, location);
    // Closing the gaps may have added segments or replaced the only one, so the order and
    // direction are worked out again before the final joining.
    SortSegmentsAlongAxis(chain);
    ChainSegments(chain);
    JoinSegmentsWithLines(chain);
    compound->SetProfile(chain);
    if (orderedGrooveProfile) {
        auto* ordered = new TurnSegmentList;
        // The ordered list gets segments of its own, so it shares no pointers with the chain just
        // handed to the compound.
        for (int i = 0; i < chain.GetCount(); ++i)
            if (chain[i]) ordered->Append(CopySegment(chain[i]));
        compound->SetOrderedProfile(ordered);
    }
}

void CMfgTurnFeatureMapper::MapGrooveProfiles(CMfgPtrList& grooves, CMfgPtrList& profiles) {
    if (!m_millTurnProcess) return;
    // The elements are known on their faces while this step runs, the inner ones first.
    RecordElementsOnFaces();
    std::vector<CMfgTurnFeature*> elements;
    for (const CMfgPtrList* side : {&internalElements, &externalElements})
        for (CMfgFeature* feature : FeaturesOfList(*side))
            if (auto* element = dynamic_cast<CMfgTurnFeature*>(feature)) elements.push_back(element);
    const std::vector<CMfgFeature*> all = FeaturesOfList(grooves);
    // The list is emptied and refilled below with what stays a separate feature. A groove taken
    // into a profile is left out and lives on as a member of that profile; null entries disappear.
    grooves.RemoveAll();
    for (CMfgFeature* feature : all) {
        auto* groove = dynamic_cast<CMfgGrooveFeature*>(feature);
        if (!feature) continue;
        if (!groove || groove->GetGrooveKind() == kFaceGrooveKind) {
            grooves.AddTail(feature);
            continue;
        }
        CMfgPtrList neighbours;
        GetAdjacentFeatures(groove, neighbours);
        const TurnSegmentList own = SegmentsOfFeature(groove);
        if (neighbours.IsEmpty() && groove->GetTurnShape() == kContourTurnShape && own.GetCount() > 0 && own[0]) {
            // A contour groove touches the element whose first segment shares an end with its own.
            const QVPosition s = ProfileStart(own[0]), t = ProfileEnd(own[0]);
            for (CMfgTurnFeature* element : elements) {
                const TurnSegmentList theirs = SegmentsOfFeature(element);
                if (theirs.GetCount() == 0 || !theirs[0]) continue;
                const QVPosition es = ProfileStart(theirs[0]), ee = ProfileEnd(theirs[0]);
                if (ProfileEndsMeet(es, s, 1e-8) || ProfileEndsMeet(ee, s, 1e-8) || ProfileEndsMeet(es, t, 1e-8) ||
                    ProfileEndsMeet(ee, t, 1e-8)) {
                    neighbours.AddTail(element);
                    break;
                }
            }
        }
        if (neighbours.IsEmpty()) {
            grooves.AddTail(groove);
            continue;
        }
        // From here the groove has at least one neighbour, which the later read of the list's head
        // relies on.
        CMfgFeatureFactory factory;
        auto* profile = dynamic_cast<CMfgGrooveProfileFeature*>(factory.CreateFeature(kGrooveProfileCode, nullptr));
        if (!profile) {
            grooves.AddTail(groove);
            continue;
        }
        AQVList<int> walls, bottom, others, elementFaces;
        groove->GetPrimaryFaces(walls);
        groove->GetOwnFaces(bottom);
        groove->GetOtherFaces(others);
        groove->GetElementFaces(elementFaces);
        // The profile's own faces are the groove's own faces plus those of its neighbours, without
        // repeats: {4, 5} and {5, 9} give {4, 5, 9}.
        for (CMfgFeature* neighbour : FeaturesOfList(neighbours)) {
            AQVList<int> faces;
            neighbour->GetFaces(faces);
            bottom.AddAllUnique(faces);
        }
        // Sorting comes before the head is read for the location and before the members are
        // listed, so both follow the order along the axis.
        SortAlongAxis(neighbours);
        profile->SetCategory(5);
        profile->SetPrimaryFaces(walls);
        profile->SetOwnFaces(bottom);
        profile->SetOtherFaces(others);
        profile->SetElementFaces(elementFaces);
        AQVList<int> adjacent;
        groove->GetBoundaryFaces(adjacent);
        profile->SetProfileFaceList(adjacent);
        double top[3], low[3], axis[3], point[3];
        groove->GetTopRefPos(top);
        groove->GetBottomRefPos(low);
        groove->GetTurningAxis(axis);
        groove->GetAxisRefPos(point);
        profile->SetTopRefPos(top);
        profile->SetBottomRefPos(low);
        profile->SetTopRadius(groove->GetTopRadius());
        profile->SetBottomRadius(groove->GetBottomRadius());
        profile->SetTurningAxis(axis);
        profile->SetAxisRefPos(point);
        // The feature axis points from the top reference to the bottom one. When the two coincide,
        // the line from the start of the groove's profile to its end is used. From top (0, 0, 5)
        // to bottom (0, 0, 2) the difference is (0, 0, -3) and the axis (0, 0, -1).
        double direction[3] = {low[0] - top[0], low[1] - top[1], low[2] - top[2]};
        if (std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]) <
                QV_RESABS &&
            own.GetCount() > 1 && own[0] && own[own.GetCount() - 1]) {
            const QVPosition a = ProfileStart(own[0]), b = ProfileEnd(own[own.GetCount() - 1]);
            for (int i = 0; i < 3; ++i) direction[i] = b[i] - a[i];
        }
        const double length =
            std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
        // Guards the division: if the fallback is also too short, no axis is set.
        if (length >= QV_RESABS) {
            for (double& d : direction) d /= length;
            profile->SetFeatureAxis(direction);
        }
        // Must come before BuildCompoundSegments, which reads this path back when the chain has a
        // single segment.
        profile->SetPathProfile(own);
        if (orderedGrooveProfile && groove->GetOrderedProfile()) {
            auto* ordered = new TurnSegmentList(*groove->GetOrderedProfile());
            profile->SetOrderedPathProfile(ordered);
        }
        auto* first = dynamic_cast<CMfgTurnFeature*>(static_cast<CMfgFeature*>(neighbours.GetAt(neighbours.GetHeadPosition())));
        profile->SetFeatureLocation(first ? first->GetFeatureLocation() : groove->GetFeatureLocation());
        // The chain runs over the neighbours and the elements on the groove's walls.
        CMfgPtrList chainNeighbours;
        chainNeighbours.AddTailList(&neighbours);
        // Wall elements lengthen the chain only; they are not added to the profile's members.
        CMfgPtrList onWalls;
        CollectFeaturesOfFaces(walls, onWalls);
        chainNeighbours.AddTailList(&onWalls);
        BuildCompoundSegments(profile, chainNeighbours, neighbours.GetCount());
        CMfgPtrList members;
        members.AddTail(groove);
        members.AddTailList(&neighbours);
        profile->SetMemberFeatures(members);
        profiles.AddTail(profile);
    }
    // The index holds plain pointers to features, so it is not kept beyond this step; a later step
    // has to record the elements afresh.
    featuresOnFaces.clear();
}
