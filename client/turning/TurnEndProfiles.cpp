// End profiles: the stepped contour at an end of a turned part. From an end face inward the outer
// contour runs through elements whose radius only grows, a bore through elements whose radius only
// shrinks; such a chain becomes one end profile feature (outer type 23, bore type 22) whose members
// are the element features of the chain, with their faces, the radial faces beside them, the
// chain's profile segments and the radii and reference positions of its two ends.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "geometry/QVTolerance.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/AaqvFeature.h"
#include "millturn/grooves/TqvEdgeElement.h"
#include "millturn/grooves/TqvTurnedProfile.h"
#include "modelutil/FaceInsidePoints.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/CMfgTurnFeatureMapper.h"
#include "turning/TurnSegmentEnds.h"

namespace {

using turnseg::StartOf;
using turnseg::EndOf;
using turnseg::ProfileEdgeOf;

constexpr int kProfileKind = 1;
// Sub types of the stretches that can carry an end profile. MapEndProfiles passes over the others,
// among them 1 and 2, from which FindEndFaceTags takes the end faces.
constexpr int kOuter = 0, kInnerLeft = 3, kInnerRight = 4, kInner = 5;
// The type also fixes the expected radius trend wherever members or segments are ordered, and
// which groove faces are consulted for walls.
constexpr int kExternalEndProfile = 23, kInternalEndProfile = 22;

// Works on a copy of the pointers, so callers can clear and refill the list while they loop over
// its former items. Null items are kept.
std::vector<CMfgFeature*> ItemsOf(const CMfgPtrList& list) {
    std::vector<CMfgFeature*> out;
    for (CMfgPtrList::POSITION pos = list.GetHeadPosition(); pos;)
        out.push_back(static_cast<CMfgFeature*>(list.GetNext(pos)));
    return out;
}

QVTransf FrameOf(const TqvFeature* feature) {
    return feature && feature->GetFeature() ? feature->GetFeature()->GetPlacement() : QVTransf();
}

QVPosition TopOf(const CMfgTurnFeature* feature) {
    double p[3];
    feature->GetTopRefPos(p);
    return QVPosition(p);
}

QVPosition BottomOf(const CMfgTurnFeature* feature) {
    double p[3];
    feature->GetBottomRefPos(p);
    return QVPosition(p);
}

double MeanRadius(const CMfgTurnFeature* feature) {
    return (feature->GetTopRadius() + feature->GetBottomRadius()) / 2.0;
}

// Callers here read these segments but do not delete them: RebuildEndProfileSegments treats the
// pointers obtained through CopyProfile as the profile's own.
TurnSegmentList SegmentsOf(const CMfgTurnFeature* feature) {
    TurnSegmentList segments;
    if (feature) feature->CopyProfile(segments);
    return segments;
}

int FacesOf(CMfgFeature* feature, AQVList<int>& faces) {
    faces.RemoveAll();
    if (feature) feature->GetFaces(faces);
    return faces.GetCount();
}

// Every item of `part` is in `whole`; false at once when `part` is longer.
template <typename T>
bool ContainsAll(const AQVList<T>& whole, const AQVList<T>& part) {
    if (part.GetCount() > whole.GetCount()) return false;
    for (int i = 0; i < part.GetCount(); ++i)
        if (!whole.Find(part[i])) return false;
    return true;
}

bool ContainsAllMembers(const std::vector<CMfgFeature*>& whole, const std::vector<CMfgFeature*>& part) {
    if (part.size() > whole.size()) return false;
    for (CMfgFeature* f : part)
        if (std::find(whole.begin(), whole.end(), f) == whole.end()) return false;
    return true;
}

// Gives an empty vector for a feature that is not an end profile.
std::vector<CMfgFeature*> MembersOf(CMfgFeature* feature) {
    CMfgPtrList members;
    if (auto* profile = dynamic_cast<CMfgEndProfileFeature*>(feature)) profile->GetMemberFeatures(members);
    return ItemsOf(members);
}

// Tag 0 gives 0, so a missing end face can be passed directly.
int OnFace(int face, const QVPosition& point) {
    return face != 0 && IsPointOnFace(QVFace(face), point, 0) ? 1 : 0;
}

}  // namespace

double CMfgTurnFeatureMapper::RadiusOf(const QVPosition& point) const {
    return point.distance(AxisFootOf(point));
}

// With a zero direction there is no axis to project on, so the axis point itself is returned and
// RadiusOf becomes the distance to that point.
QVPosition CMfgTurnFeatureMapper::AxisFootOf(const QVPosition& point) const {
    const QVVector d(axisDirection);
    const double length = d.len();
    if (length < 1e-300) return QVPosition(axisPoint);
    const QVUnitVector axis = normalise(d);
    return point.project(QVPosition(axisPoint), axis);
}

// Tries the ends of each outer and inner stretch: FindProfileEndSide decides whether an end
// reaches the end of the part, then MapEndProfileAtEnd builds the feature. The element features
// must already exist, because the end profile members are looked up among them by face.
void CMfgTurnFeatureMapper::MapEndProfiles(CMfgPtrList& result, const AQVList<TqvFeature*>& profiles) {
    if (!m_millTurnProcess) return;
    RecordElementsOnFaces();
    for (int i = 0; i < profiles.GetCount(); ++i) {
        const TqvFeature* feature = profiles[i];
        if (!feature || feature->GetFeatureClass() != kProfileKind) continue;
        const int location = feature->GetSubType();
        const int last = feature->GetEdgeCount() - 1;
        int side = 0;
        if (location == kOuter || location == kInner) {
            // A contour that can reach both ends of the part: each end may give an end profile.
            if (FindProfileEndSide(feature, 0, side)) MapEndProfileAtEnd(feature, 0, side, result);
            // For a stretch with a single edge this index is 0 again, so both calls walk the same
            // way. AcceptEndProfile then refuses the second result because it covers the same
            // faces.
            if (FindProfileEndSide(feature, last, side)) MapEndProfileAtEnd(feature, last, side, result);
        } else if (location == kInnerLeft || location == kInnerRight) {
            // A bore open at one end gives one end profile at most, the first edge preferred.
            if (FindProfileEndSide(feature, 0, side))
                MapEndProfileAtEnd(feature, 0, side, result);
            else if (FindProfileEndSide(feature, last, side))
                MapEndProfileAtEnd(feature, feature->GetEdgeCount(), side, result);
        }
    }
    // The face map serves this run only; clearing it keeps its feature pointers from outliving the
    // run.
    featuresOnFaces.clear();
}

// Returns 1 if the given edge, or the model face under it, reaches an end of the part along the
// axis, and then settles the side: 1 for right, 0 for left. Edges without a model face, co-edge or
// readable end points return 0.
int CMfgTurnFeatureMapper::FindProfileEndSide(const TqvFeature* feature, int edgeIndex, int& side) const {
    const AaqvEdge* edge = ProfileEdgeOf(feature, edgeIndex);
    if (!edge) return 0;
    int face = edge->GetModelFace().GetTag();
    const QVCoEdge coedge = edge->GetCoEdge();
    if (face == 0 || coedge.IsNull()) return 0;
    const MILResult<QVPosition> s = coedge.MILCoEdge::GetStartPos(), e = coedge.MILCoEdge::GetEndPos();
    if (!s.IsOk() || !e.IsOk()) return 0;
    const QVTransf frame = FrameOf(feature);
    QVPosition start = s.Value(), end = e.Value();
    start *= frame;
    end *= frame;
    // The comparisons are made between feet on the axis, so the radius plays no part in whether an
    // end is reached.
    const QVPosition sp = AxisFootOf(start), ep = AxisFootOf(end);
    const QVBox partBox = QVBody(partBody).GetBox();
    const QVPosition lb = AxisFootOf(partBox.low()), hb = AxisFootOf(partBox.high());
    int partFace = 0;
    // The turn body's face is replaced by the part's face where one is known, so that its box is
    // compared with the box of the same body. The neighbour lookups further down use the replaced
    // tag as well.
    if (turnToPartFaces.Lookup(face, partFace) && partFace) face = partFace;
    const QVBox faceBox = QVFace(face).GetBox();
    QVPosition t = AxisFootOf(faceBox.low()), u = AxisFootOf(faceBox.high());
    // A long outer face could touch the far end of the part with its box even though this edge is
    // at the other end. For a face from 0 to 80 whose edge starts at the chain point at 80, the
    // foot at 0 is 80 away and the one at 80 is 0 away, so both t and u become 80. If neither edge
    // end is a chain end, both box ends stay in use.
    if (feature->GetSubType() == kOuter) {
        // The face-box end nearer the chain's end point stands for the face.
        const QVPosition* x = nullptr;
        if (ArePointsEqual(start, chainStartPoint) || ArePointsEqual(start, chainEndPoint))
            x = &start;
        else if (ArePointsEqual(end, chainStartPoint) || ArePointsEqual(end, chainEndPoint))
            x = &end;
        if (x) {
            const QVPosition xp = AxisFootOf(*x);
            if (t.distance(xp) < u.distance(xp) - QV_RESABS)
                u = t;
            else
                t = u;
        }
    }
    // Box limits are compared more loosely than points elsewhere in this method.
    const double tolerance = 10.0 * QV_RESABS;
    int reaches = 0;
    const QVPosition* ends[] = {&sp, &ep, &t, &u};
    const QVPosition* bounds[] = {&lb, &hb};
    for (const QVPosition* p : ends)
        for (const QVPosition* q : bounds) reaches = reaches || p->ArePosSame(*q, tolerance);
    // It is enough for one of the four feet to match one of the two part limits.
    if (!reaches) return 0;
    // Besides true contact, an edge counts when the foot of its start or end coincides with the
    // foot of a point inside the end face. This catches an edge that stops level with the end face
    // but outside its boundary.
    auto atEndFace = [&](int endFace) {
        if (endFace == 0) return 0;
        if (OnFace(endFace, end)) return 1;
        const QVPosition inside = AxisFootOf(GetFaceInteriorPoint(QVFace(endFace)));
        return sp == inside || ep == inside ? 1 : 0;
    };
    // The order of the tests sets the priority: contact with an end face counts before
    // neighbourhood, and right before left, so an edge that satisfies both sides is assigned to
    // the right.
    if (OnFace(rightEndFace, start)) {
        side = 1;
    } else if (atEndFace(rightEndFace)) {
        side = 1;
    } else if (OnFace(leftEndFace, start)) {
        side = 0;
    } else if (atEndFace(leftEndFace)) {
        side = 0;
    } else if (rightEndNeighbourFaces.Find(face)) {
        side = 1;
    } else if (leftEndNeighbourFaces.Find(face)) {
        side = 0;
    } else {
        // As a last resort, a neighbour of an end face that contains either end of the edge
        // decides. A face listed as a neighbour of both ends counts as right.
        AQVList<int> neighbours = rightEndNeighbourFaces;
        neighbours.AddAll(leftEndNeighbourFaces);
        for (int i = 0; i < neighbours.GetCount(); ++i) {
            const int n = neighbours[i];
            if (n == 0 || (!OnFace(n, start) && !OnFace(n, end))) continue;
            side = rightEndNeighbourFaces.Find(n) ? 1 : 0;
        }
    }
    return 1;
}

// Builds one end profile from the elements that follow the chosen end. A trial set of segments is
// built first to find where the contour breaks its trend; the members are cut there if needed, and
// the final segments and parameters follow. The new profile ends up either in the result list or
// deleted.
void CMfgTurnFeatureMapper::MapEndProfileAtEnd(const TqvFeature* feature, int endIndex, int side,
                                               CMfgPtrList& result) {
    if (!feature) return;
    const int type = feature->GetSubType() == kOuter ? kExternalEndProfile : kInternalEndProfile;
    CMfgPtrList members;
    // The end index serves solely to choose the walking direction, so any nonzero value means
    // starting from the last element.
    CollectEndProfileMembers(feature, type, endIndex != 0, members);
    if (members.IsEmpty()) return;
    CMfgFeatureFactory factory;
    CMfgFeature* made = factory.CreateFeature(type, nullptr);
    auto* profile = dynamic_cast<CMfgEndProfileFeature*>(made);
    if (!profile) {
        delete made;
        return;
    }
    int location = FeatureLocationOf(feature);
    profile->SetFeatureLocation(location);
    // The outer location is split by side: 6 on the right, 5 on the left. SetEndProfileParameters
    // stores this refined value at the end.
    if (location == 1) location = side == 1 ? 6 : 5;
    if (location == 2 && side == 1) rightSideEndProfiles.AddTail(profile);
    // The profile may already be in the right side list, so it is taken out before it is deleted;
    // otherwise that list would keep a dangling pointer.
    auto discard = [&]() {
        if (CMfgPtrList::POSITION at = rightSideEndProfiles.Find(profile)) rightSideEndProfiles.RemoveAt(at);
        delete profile;
    };
    // The members must be set before segments are built, because the builder selects profile edges
    // by the faces the profile holds.
    SetEndProfileMembers(profile, members);
    TurnSegmentList trial;
    BuildTurnFeatureSegments(feature, profile, trial);
    CMfgPtrList kept;
    const int trimmed = TrimMembersAtStep(profile, trial, kept);
    // The trial segments belong to this method. TrimMembersAtStep has finished comparing them, so
    // they can go; RebuildEndProfileSegments makes a new set for the profile.
    for (int i = 0; i < trial.GetCount(); ++i) delete trial[i];
    // After a cut at least two members must remain. A profile that was never cut may consist of a
    // single member.
    if (trimmed && kept.GetCount() < 2) {
        discard();
        return;
    }
    // Setting the shortened list again also recomputes the faces and walls, which still include
    // those of the dropped members.
    if (trimmed) {
        members.RemoveAll();
        members.AddTailList(&kept);
        SetEndProfileMembers(profile, members);
    }
    RebuildEndProfileSegments(feature, profile);
    CMfgPtrList final;
    profile->GetMemberFeatures(final);
    SetEndProfileParameters(profile, final, type, location);
    // The check must come before the profile is added, since it would otherwise meet itself in the
    // list and be refused for having the same faces.
    if (AcceptEndProfile(profile, result))
        result.AddTail(profile);
    else
        discard();
}

// Compares the new end profile with earlier ones of the same type, by faces and then by members.
// Equal face sets refuse the new one. If one set contains the other, the member lists decide, and
// the first such pair settles the result without looking at later entries.
int CMfgTurnFeatureMapper::AcceptEndProfile(CMfgFeature* made, CMfgPtrList& result) {
    if (!made) return 0;
    AQVList<int> faces;
    FacesOf(made, faces);
    const std::vector<CMfgFeature*> members = MembersOf(made);
    for (CMfgPtrList::POSITION pos = result.GetHeadPosition(); pos;) {
        // GetNext moves pos onwards, so the position of the current entry is kept for a possible
        // removal.
        CMfgPtrList::POSITION here = pos;
        auto* other = static_cast<CMfgFeature*>(result.GetNext(pos));
        if (!other || other->GetType() != made->GetType()) continue;
        AQVList<int> theirs;
        FacesOf(other, theirs);
        if (ContainsAll(theirs, faces)) {
            if (theirs.GetCount() == faces.GetCount()) return 0;
            // An earlier profile with more faces wins if it also has all the new members. If the
            // new profile has a member that the earlier one lacks, both are kept.
            return ContainsAllMembers(MembersOf(other), members) ? 0 : 1;
        }
        if (ContainsAll(faces, theirs)) {
            // The reverse case needs members to agree as well. If the new profile has faces {1, 2,
            // 3} and the earlier one {1, 2}, the earlier one is replaced only when its members are
            // all among the new ones.
            if (!ContainsAllMembers(members, MembersOf(other))) return 0;
            // The new end profile holds the earlier one, which goes.
            result.RemoveAt(here);
            // Both lists must let go of the earlier profile before it is deleted.
            if (CMfgPtrList::POSITION at = rightSideEndProfiles.Find(other)) rightSideEndProfiles.RemoveAt(at);
            delete other;
            return 1;
        }
    }
    return 1;
}

// Walks the edge elements from the chosen end inward and gathers the element features on their
// faces while the mean radius keeps the trend of the type. Elements whose face has no recorded
// feature are skipped and do not end the walk.
void CMfgTurnFeatureMapper::CollectEndProfileMembers(const TqvFeature* feature, int type, int fromLast,
                                                     CMfgPtrList& members) const {
    if (!feature || !feature->GetFeature()) return;
    AQVList<TqvEdgeElement*> elements;
    feature->GetFeature()->GetElementList(elements);
    const int n = elements.GetCount();
    if (n == 0) return;
    // A previous radius of about zero doubles as the sign that there is nothing to compare with
    // yet, which lets the first member in without a test.
    double previous = 0.0;
    int decided = 0, direction = 0, stop = 0;
    for (int i = fromLast ? n - 1 : 0; i >= 0 && i < n && !stop; i += fromLast ? -1 : 1) {
        const TqvEdgeElement* element = elements[i];
        if (!element || element->secondFace.IsNull()) continue;
        const auto found = featuresOnFaces.find(element->secondFace.GetTag());
        if (found == featuresOnFaces.end()) continue;
        for (CMfgFeature* candidate : found->second) {
            auto* f = dynamic_cast<CMfgTurnFeature*>(candidate);
            if (!f || members.Find(candidate)) continue;
            const double mean = MeanRadius(f);
            // The first candidate with a sloping segment fixes the direction, 1 when the radius
            // falls from segment start to end and 0 when it rises. Candidates of constant radius
            // leave the question open for the next one.
            if (!decided) {
                const TurnSegmentList segments = SegmentsOf(f);
                if (segments.GetCount() == 0 || !segments[0]) continue;
                const double rs = RadiusOf(StartOf(segments[0])), re = RadiusOf(EndOf(segments[0]));
                if (rs > re + QV_RESABS) {
                    direction = 1;
                    decided = 1;
                } else if (re > rs + QV_RESABS) {
                    direction = 0;
                    decided = 1;
                }
            }
            // With type 23 and cylinders of mean radius 10, 12, 12 and 11, the first three are
            // taken: 12 follows 10, the second 12 is equal, and 11 sets stop.
            if (std::fabs(previous) < QV_RESABS)
                members.AddTail(candidate);
            else if (!IsMeanRadiusInOrder(mean, previous, type))
                stop = 1;
            else if (decided && !HasRadialDirection(f, direction))
                stop = 1;
            else
                members.AddTail(candidate);
            previous = mean;
        }
    }
}

// Outer radii may grow or stay equal, inner ones may shrink or stay equal; any other type gives 0.
int CMfgTurnFeatureMapper::IsMeanRadiusInOrder(double mean, double previous, int type) {
    if (type == kExternalEndProfile) {
        // Nearly equal outer radii are judged more strictly. After 20, a mean of 19.9995 differs
        // by less than 0.001 but lies below 20 - 1e-8, so it is out of order, while exactly 20
        // passes.
        if (std::fabs(mean - previous) < 0.001) return mean > previous - 1e-8 ? 1 : 0;
        return mean > previous - QV_RESABS ? 1 : 0;
    }
    if (type == kInternalEndProfile)
        return mean < previous - QV_RESABS || std::fabs(mean - previous) < QV_RESABS ? 1 : 0;
    return 0;
}

// Requires exactly one profile segment. A constant radius fits either direction, so cylinders may
// stand between cones that slope the same way.
int CMfgTurnFeatureMapper::HasRadialDirection(CMfgTurnFeature* member, int direction) const {
    const TurnSegmentList segments = SegmentsOf(member);
    if (segments.GetCount() != 1 || !segments[0]) return 0;
    const double rs = RadiusOf(StartOf(segments[0])), re = RadiusOf(EndOf(segments[0]));
    if (std::fabs(rs - re) < QV_RESABS) return 1;
    return direction == 1 ? (rs > re + QV_RESABS ? 1 : 0) : (re > rs + QV_RESABS ? 1 : 0);
}

// Orders the members, hands them to the profile and derives its three face sets from them. The
// caller's list is reordered too, and the members themselves may have top and bottom exchanged.
void CMfgTurnFeatureMapper::SetEndProfileMembers(CMfgEndProfileFeature* profile, CMfgPtrList& members) const {
    if (!profile) return;
    const int type = profile->GetType();
    // By mean radius first, so that the axial sort meets equal neighbours in radial order.
    std::vector<CMfgFeature*> sorted = ItemsOf(members);
    std::stable_sort(sorted.begin(), sorted.end(), [](CMfgFeature* a, CMfgFeature* b) {
        auto* x = dynamic_cast<CMfgTurnFeature*>(a);
        auto* y = dynamic_cast<CMfgTurnFeature*>(b);
        return x && y && MeanRadius(y) - QV_RESABS > MeanRadius(x);
    });
    members.RemoveAll();
    for (CMfgFeature* f : sorted) members.AddTail(f);
    SortAlongAxisInto(members, 0);
    // Reversing the list alone would leave each member facing the old way. Top and bottom are
    // exchanged as well, because SetEndProfileParameters reads the top of the first member and the
    // bottom of the last as the ends of the profile.
    if (IsMemberOrderReversed(members, type)) {
        CMfgPtrList reversed;
        for (CMfgFeature* f : ItemsOf(members)) {
            SwapTopAndBottom(dynamic_cast<CMfgTurnFeature*>(f));
            reversed.AddHead(f);
        }
        members.RemoveAll();
        members.AddTailList(&reversed);
    }
    profile->SetMemberFeatures(members);
    AQVList<int> bottom, elementFaces;
    std::vector<int> candidates;
    const QVVector axis(axisDirection);
    for (CMfgFeature* f : ItemsOf(members)) {
        auto* member = dynamic_cast<CMfgTurnFeature*>(f);
        if (!member) continue;
        AQVList<int> own, elementOwn;
        member->GetOwnFaces(own);
        member->GetElementFaces(elementOwn);
        bottom.AddAll(own);
        elementFaces.AddAll(elementOwn);
        for (int i = 0; i < own.GetCount(); ++i) {
            QVTagList adjacent;
            GetAdjacentFacesByLoop(QVFace(own[i]), adjacent, nullptr, nullptr);
            for (int k = 0; k < adjacent.GetCount(); ++k) {
                const int a = adjacent[k];
                if (a == 0) continue;
                int kind = 7, approximated = 0;
                GetFaceSurfaceKindAndApprox(QVFace(a), kind, approximated);
                // Planar faces at right angles to the axis qualify as walls. Repeats are kept on
                // purpose, since the next loop recognises a wall between two members by its being
                // met twice.
                if (kind == 0 && parallel(QVVector(QVFace(a).GetPlaneNormal()), axis) != 0) candidates.push_back(a);
            }
        }
    }
    // Radial faces beside the members: one met twice, or one on a groove of the profile's side
    // that lies between the first and the last member along the axis.
    const AQVList<int>& grooveFaces = type == kExternalEndProfile ? outerGrooveFaces : innerGrooveFaces;
    AQVList<int> walls;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const int face = candidates[i];
        // Looks at later entries only. With candidates 31, 40, 31, the first 31 is taken at once,
        // 40 has to pass the groove test, and the last 31 goes on to that test too but cannot be
        // added a second time.
        if (std::find(candidates.begin() + static_cast<long>(i) + 1, candidates.end(), face) != candidates.end()) {
            walls.AddUnique(face);
            continue;
        }
        // A face met once that is itself a groove face is not taken; it has to be a neighbour of
        // one.
        if (grooveFaces.Find(face)) continue;
        QVTagList around;
        if (!GetAdjacentFaces(MILFace(face), around).IsOk()) continue;
        int beside = 0;
        for (int k = 0; k < around.GetCount() && !beside; ++k) beside = around[k] != 0 && grooveFaces.Find(around[k]);
        // The position test needs two bottom faces to span a range.
        if (!beside || bottom.GetCount() < 2) continue;
        const MILResult<QVPosition> h = GetPointInsideFace(MILFace(face));
        const MILResult<QVPosition> l = GetPointInsideFace(MILFace(bottom[0]));
        const MILResult<QVPosition> m = GetPointInsideFace(MILFace(bottom[bottom.GetCount() - 1]));
        if (!h.IsOk() || !l.IsOk() || !m.IsOk()) continue;
        const double hp = AxialCoordinate(h.Value()), lp = AxialCoordinate(l.Value()), mp = AxialCoordinate(m.Value());
        // The two distances add up to the span exactly when the wall lies between the outer
        // members. For a span from 0 to 50, a wall at 20 gives 20 + 30 - 50 = 0 and is taken; one
        // at 60 gives 60 + 10 - 50 = 20 and is not.
        if (std::fabs(std::fabs(hp - lp) + std::fabs(hp - mp) - std::fabs(lp - mp)) < QV_RESABS) walls.AddUnique(face);
    }
    profile->SetOwnFaces(bottom);
    profile->SetPrimaryFaces(walls);
    profile->SetElementFaces(elementFaces);
}

// An outer profile should start at its smaller radius and a bore at its larger one. An outer list
// going from 30 at the first top to 20 at the last bottom is therefore reversed, while equal radii
// leave either type as it is.
int CMfgTurnFeatureMapper::IsMemberOrderReversed(const CMfgPtrList& members, int type) const {
    if (members.IsEmpty()) return 0;
    auto* first = dynamic_cast<CMfgTurnFeature*>(static_cast<CMfgFeature*>(members.GetAt(members.GetHeadPosition())));
    auto* last = dynamic_cast<CMfgTurnFeature*>(static_cast<CMfgFeature*>(members.GetAt(members.GetTailPosition())));
    if (!first || !last) return 0;
    const double rp = RadiusOf(TopOf(first)), rq = RadiusOf(BottomOf(last));
    if (type == kInternalEndProfile) return rp > rq - QV_RESABS ? 0 : 1;
    if (type == kExternalEndProfile) return rp > rq + QV_RESABS ? 1 : 0;
    return 1;
}

// Looks for the first segment that runs against the overall radius trend. If there is one, it
// fills kept with the members before it and returns 1; otherwise it returns 0 and kept stays
// untouched.
int CMfgTurnFeatureMapper::TrimMembersAtStep(CMfgEndProfileFeature* profile, const TurnSegmentList& segments,
                                            CMfgPtrList& kept) const {
    if (!profile) return 0;
    const int n = segments.GetCount();
    if (n < 2 || !segments[0] || !segments[n - 1]) return 0;
    QVPosition a = StartOf(segments[0]), b = StartOf(segments[n - 1]);
    // When two segments start at the same radius their starts cannot show a trend, so their ends
    // are compared instead.
    if (n == 2 && std::fabs(RadiusOf(a) - RadiusOf(b)) < QV_RESABS) {
        a = EndOf(segments[0]);
        b = EndOf(segments[n - 1]);
    }
    const double r1 = RadiusOf(a), r2 = RadiusOf(b);
    // The trend says how the radius must change from start to end of each segment: 1 for rising, 0
    // for falling. Starts of radius 10 at 0 and radius 20 at 50 give trend 0, so a segment from 12
    // to 10 follows it and one from 10 to 12 is a step.
    const int along = AxialCoordinate(b) - AxialCoordinate(a) > 0.0;
    int trend = 0;
    if (r1 < r2 - QV_RESABS)
        trend = along ? 0 : 1;
    else if (r1 > r2 + QV_RESABS)
        trend = along ? 1 : 0;
    for (int i = 0; i < n; ++i) {
        const QVProfileSegment* s = segments[i];
        if (!s) continue;
        const QVPosition g = StartOf(s), h = EndOf(s);
        const double rg = RadiusOf(g), rh = RadiusOf(h);
        // A segment that has axial length but almost constant radius is held to 1e-8, so that a
        // very slight slope the wrong way is still noticed.
        const double tolerance =
            std::fabs(rg - rh) < 0.001 && std::fabs(AxialCoordinate(h) - AxialCoordinate(g)) >= 1e-8 ? 1e-8 : QV_RESABS;
        // Constant radius fits both trends.
        const bool follows = trend == 1 ? (rh > rg + tolerance || std::fabs(rh - rg) < tolerance)
                                        : (rg > rh + tolerance || std::fabs(rg - rh) < tolerance);
        if (follows) continue;
        // The step: the members before the one whose segment it is stay.
        CMfgPtrList members, before;
        profile->GetMemberFeatures(members);
        for (CMfgFeature* f : ItemsOf(members)) {
            const TurnSegmentList own = SegmentsOf(dynamic_cast<CMfgTurnFeature*>(f));
            if (own.GetCount() == 0 || !own[0]) continue;
            const QVPosition os = StartOf(own[0]), oe = EndOf(own[0]);
            // The segment is matched in either sense, because the member's copy may run the other
            // way. If no member has it, every member with a first segment is kept and the result
            // is still 1.
            if ((ArePointsEqual(os, g) && ArePointsEqual(oe, h)) || (ArePointsEqual(os, h) && ArePointsEqual(oe, g)))
                break;
            before.AddTail(f);
        }
        kept.AddTailList(&before);
        return 1;
    }
    return 0;
}

// Replaces the profile's segments by a newly built set. The old ones are deleted here, and the
// empty profile set straight after keeps the feature from pointing at them while the builder runs.
void CMfgTurnFeatureMapper::RebuildEndProfileSegments(const TqvFeature* feature, CMfgTurnFeature* profile) {
    if (!feature || !profile) return;
    TurnSegmentList old;
    profile->CopyProfile(old);
    for (int i = 0; i < old.GetCount(); ++i) delete old[i];
    profile->SetProfile(TurnSegmentList());
    TurnSegmentList fresh;
    BuildEndProfileSegments(feature, profile, fresh);
    profile->SetProfile(fresh);
}

// Takes the overall dimensions from the two ends of the ordered member list, so it depends on the
// order made by SetEndProfileMembers.
void CMfgTurnFeatureMapper::SetEndProfileParameters(CMfgTurnFeature* profile, const CMfgPtrList& members, int type,
                                                    int location) const {
    if (!profile || members.IsEmpty()) return;
    auto* head = dynamic_cast<CMfgTurnFeature*>(static_cast<CMfgFeature*>(members.GetAt(members.GetHeadPosition())));
    auto* tail = dynamic_cast<CMfgTurnFeature*>(static_cast<CMfgFeature*>(members.GetAt(members.GetTailPosition())));
    if (head) profile->SetTopRadius(head->GetTopRadius());
    profile->SetBottomRadius(tail ? tail->GetBottomRadius() : 0.0);
    const QVPosition top = head ? TopOf(head) : QVPosition(0, 0, 0), bottom = tail ? BottomOf(tail) : QVPosition(0, 0, 0);
    double p[3] = {top.x(), top.y(), top.z()}, q[3] = {bottom.x(), bottom.y(), bottom.z()};
    // A lone outer member: the top reference position is the one on the part's end face.
    if (members.GetCount() == 1 && type == kExternalEndProfile && IsOnEndFace(bottom) && !IsOnEndFace(top)) {
        profile->SetTopRefPos(q);
        profile->SetBottomRefPos(p);
    } else {
        profile->SetTopRefPos(p);
        profile->SetBottomRefPos(q);
    }
    profile->SetAxisRefPos(axisPoint);
    profile->SetTurningAxis(axisDirection);
    const QVVector along = AxisFootOf(bottom) - AxisFootOf(top);
    // The feature axis points from the top foot to the bottom foot: feet at 100 and 60 on z give
    // (0, 0, -1). If both feet coincide there is no direction, and the axis is left unchanged.
    if (along.len() > 1e-300) {
        const QVUnitVector unit = normalise(along);
        const double d[3] = {unit.x(), unit.y(), unit.z()};
        profile->SetFeatureAxis(d);
    }
    profile->SetCategory(5);
    profile->SetFeatureLocation(location);
}

int CMfgTurnFeatureMapper::IsOnEndFace(const QVPosition& point) const {
    return OnFace(leftEndFace, point) || OnFace(rightEndFace, point) ? 1 : 0;
}

// Sorts the faces by rising axial coordinate of a point inside them, using a selection sort that
// moves the face tags and their coordinates together.
void CMfgTurnFeatureMapper::SortFacesAlongAxis(AQVList<int>& faces) const {
    const int n = faces.GetCount();
    std::vector<double> at(static_cast<size_t>(n));
    // The coordinates are computed once up front, so that no face has to be sampled again for each
    // comparison. Tag 0 sorts as coordinate 0.
    for (int i = 0; i < n; ++i) at[i] = faces[i] ? AxialCoordinate(GetFaceInteriorPoint(QVFace(faces[i]))) : 0.0;
    for (int i = 0; i < n; ++i) {
        int best = -1;
        double low = at[i];
        for (int j = i + 1; j < n; ++j)
            if (at[j] < low) {
                low = at[j];
                best = j;
            }
        if (best < 0) continue;
        std::swap(at[i], at[best]);
        const int face = faces[i];
        faces[i] = faces[best];
        faces[best] = face;
    }
}

// Collects the model edge tags of the profile edges lying on the feature's faces, in profile
// order. The result 1 means there are more edges than faces, for instance four edges on three
// faces, and tells the builder to filter by edge as well as by face.
int CMfgTurnFeatureMapper::CollectProfileEdges(const TqvFeature* feature, CMfgTurnFeature* turn,
                                               AQVList<int>& edges) const {
    if (!feature || !turn) return 0;
    AQVList<int> faces;
    turn->GetFaces(faces);
    // For type 24 the edges are collected regardless of their face.
    const int grooves = turn->GetType() == 24;
    for (int i = 0; i < feature->GetEdgeCount(); ++i) {
        const AaqvEdge* edge = ProfileEdgeOf(feature, i);
        if (!edge || edge->GetCoEdge().IsNull()) continue;
        const int face = edge->GetModelFace().GetTag();
        if (!grooves && (face == 0 || !faces.Find(face))) continue;
        const QVEdge model = edge->GetCoEdge().GetEdge();
        edges.Append(model.IsNull() ? 0 : model.GetTag());
    }
    return edges.GetCount() > faces.GetCount() ? 1 : 0;
}

// Removes the outermost edges where the face at that end changes its normal side. The lowest face
// is paired with the last edge and the highest with the first, which expects the profile edges to
// run against the axis.
void CMfgTurnFeatureMapper::DropEndEdges(CMfgTurnFeature* turn, AQVList<int>& edges) const {
    if (!turn || edges.GetCount() == 0) return;
    AQVList<int> faces;
    turn->GetFaces(faces);
    if (faces.GetCount() == 0) return;
    SortFacesAlongAxis(faces);
    const int first = faces[0], last = faces[faces.GetCount() - 1];
    const int lastEdge = edges[edges.GetCount() - 1], firstEdge = edges[0];
    if (FaceNormalChangesSide(first)) edges.Remove(lastEdge);
    // The count is tested again because the removal above may have emptied the list.
    if (FaceNormalChangesSide(last) && edges.GetCount() > 0) edges.Remove(firstEdge);
}

// Both builders chain the segments of the profile's edges on the feature's faces along the axis and
// read them from the part end inward.
static void OrderFromPartEnd(const CMfgTurnFeatureMapper& mapper, int type, TurnSegmentList& segments, int turnEach) {
    if (segments.GetCount() == 0 || !segments[0] || !segments[segments.GetCount() - 1]) return;
    const double r0 = mapper.RadiusOf(StartOf(segments[0]));
    const double r1 = mapper.RadiusOf(EndOf(segments[segments.GetCount() - 1]));
    // An outer contour must begin at the smaller radius, a bore at the larger. An outer chain from
    // 30 to 20 is turned round; equal radii, and types other than these two, stay as they are.
    const bool reverse = type == kExternalEndProfile ? !(r0 < r1 + 1e-8) : type == kInternalEndProfile && !(r0 > r1 - 1e-8);
    if (!reverse) return;
    TurnSegmentList reversed;
    for (int i = segments.GetCount() - 1; i >= 0; --i) {
        // Turning each segment as well keeps the end of one at the start of the next after the
        // order is reversed. Without it the segments keep their orientation along the axis.
        if (turnEach && segments[i]) segments[i]->ReverseProfileCurve(0);
        reversed.Append(segments[i]);
    }
    segments = reversed;
}

// Variant used for the trial in MapEndProfileAtEnd: segments are reordered but not turned, the
// orientation in which TrimMembersAtStep compares them.
void CMfgTurnFeatureMapper::BuildTurnFeatureSegments(const TqvFeature* feature, CMfgTurnFeature* turn,
                                                     TurnSegmentList& segments) {
    BuildChainedEndSegments(feature, turn, segments, 0);
}

// Variant for the final profile, where a reversed chain also has its segments turned.
void CMfgTurnFeatureMapper::BuildEndProfileSegments(const TqvFeature* feature, CMfgTurnFeature* turn,
                                                    TurnSegmentList& segments) {
    BuildChainedEndSegments(feature, turn, segments, 1);
}

// Makes segments for the profile edges on the feature's faces, joins them into a chain and appends
// them to the caller's list. The caller takes over the new segments: the trial ones are deleted
// after use, the final ones are stored in the profile.
void CMfgTurnFeatureMapper::BuildChainedEndSegments(const TqvFeature* feature, CMfgTurnFeature* turn,
                                                    TurnSegmentList& segments, int turnEach) {
    if (!feature || !turn) return;
    AQVList<int> faces, edges;
    turn->GetFaces(faces);
    const int filter = CollectProfileEdges(feature, turn, edges);
    if (filter) DropEndEdges(turn, edges);
    const QVTransf frame = FrameOf(feature);
    TurnSegmentList made;
    for (int i = 0; i < feature->GetEdgeCount(); ++i) {
        const AaqvEdge* edge = ProfileEdgeOf(feature, i);
        if (!edge) continue;
        const int face = edge->GetModelFace().GetTag();
        if (face == 0 || !faces.Find(face)) continue;
        if (filter) {
            const QVEdge model = edge->GetCoEdge().IsNull() ? QVEdge() : edge->GetCoEdge().GetEdge();
            // An edge whose face belongs to the feature is still left out here if DropEndEdges
            // removed it or it has no model edge.
            if (model.IsNull() || !edges.Find(model.GetTag())) continue;
        }
        TqvEdge handle;
        feature->GetEdge(handle, i);
        QVProfileSegment* segment = MakeSegmentFromEdge(handle, frame);
        if (!segment) continue;
        OrientSegmentAlongAxis(segment);
        SetSegmentConvexity(segment, face);
        made.Append(segment);
    }
    // Sorting comes first, so that chaining and the joining lines work on segments that are
    // neighbours along the axis.
    SortSegmentsAlongAxis(made);
    ChainSegments(made);
    JoinSegmentsWithLines(made);
    TurnSegmentList kept;
    // Null entries are dropped because OrderFromPartEnd does nothing when the first or last
    // segment is null.
    for (int i = 0; i < made.GetCount(); ++i)
        if (made[i]) kept.Append(made[i]);
    OrderFromPartEnd(*this, turn->GetType(), kept, turnEach);
    segments.AddAll(kept);
}
