// The groove's section profile: the outline of the groove's faces cut by a half-plane through the
// groove axis, one connected face set at a time, ordered along the axis and joined by straight
// connectors; the first and the last segment are shortened by the groove's entry radius.
//
// The profile that is stored in the groove holds the only references to its segments; every
// segment dropped while trimming or joining, and every profile built for a failed groove, is
// deleted here.
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "geometry/PointSetUtil.h"
#include "geometry/QVTolerance.h"
#include "holes/grooves/QVHoleGrooveFinder.h"
#include "millturn/profile/axis/AaqvBlockProfileBuilder.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVRegion.h"

namespace {

QVPosition ProfileStart(const QVProfileSegment* s) {
    double p[3];
    s->GetStartPos(p);
    return QVPosition(p[0], p[1], p[2]);
}
QVPosition ProfileEnd(const QVProfileSegment* s) {
    double p[3];
    s->GetEndPos(p);
    return QVPosition(p[0], p[1], p[2]);
}
void ProfileSetStart(QVProfileSegment* s, const QVPosition& p) { s->SetStartPos(p.get_coords()); }
void ProfileSetEnd(QVProfileSegment* s, const QVPosition& p) { s->SetEndPos(p.get_coords()); }

// Deletes the segments along with the list, so a caller that has handed the segments on must first
// empty the list with RemoveAll. A null list is accepted.
void ProfileFreeList(AQVList<QVProfileSegment*>* list) {
    if (!list) return;
    list->DeleteAll();
    delete list;
}

void ProfileFreeLists(AQV_Lin_List& lists) {
    for (int i = 0; i < lists.num_entry(); ++i) ProfileFreeList(static_cast<AQVList<QVProfileSegment*>*>(lists[i]));
    lists.clear();
}

// The entries are untyped, so the cast holds only while nothing but profile lists is pushed into
// these lists.
AQVList<QVProfileSegment*>* ProfileListAt(AQV_Lin_List& lists, int i) {
    return static_cast<AQVList<QVProfileSegment*>*>(lists[i]);
}

// A straight segment between two points, its own curve copy kept by the segment.
QVProfileSegment* ProfileLine(const QVPosition& from, const QVPosition& to) {
    QVModelOps ops;
    QVCurve line = ops.CreateLine(from, to);
    if (line.IsNull()) return nullptr;
    const int tag = line.GetTag();
    auto* segment = new QVProfileSegment(tag, from.get_coords(), to.get_coords(), 0);
    line.DeleteCurve();
    return segment;
}

}  // namespace

// Sections the connected face sets separately, orders and joins the outlines when there are
// several, trims both ends and stores the result. Returns 0 with the groove's profile untouched
// when there are no faces to section, a set gives no outline or the joined outline is empty.
int QVHoleGrooveFinder::BuildGrooveProfile(QVHoleGrooveFeature* groove) {
    if (!groove) return 0;
    AQVList<int> faces;
    groove->GetAllFaces(faces);
    QVPosition p;
    QVUnitVector u;
    groove->GetPosition(p);
    groove->GetDirection(u);
    AQVList<QVRegion*> regions;
    GroupFacesIntoRegions(faces, regions, 1);
    const int sets = regions.GetCount();
    if (sets == 0) return 0;
    AQV_Lin_List profiles;
    for (int i = 0; i < sets; ++i) {
        AQVList<QVProfileSegment*>* profile = SectionRegionProfile(regions[i]->GetFaceList(), u, p);
        if (profile) profiles.push(profile);
    }
    DeleteRegionList(regions);
    // One set without an outline fails the whole groove, since joining the others would bridge
    // over the gap it leaves.
    if (profiles.num_entry() < sets) {
        ProfileFreeLists(profiles);
        return 0;
    }
    AQVList<QVProfileSegment*> result;
    if (profiles.num_entry() == 1) {
        result = *ProfileListAt(profiles, 0);
        // The segments now belong to result; emptying the source list keeps ProfileFreeLists below
        // from deleting them.
        ProfileListAt(profiles, 0)->RemoveAll();
    } else {
        OrderRegionProfiles(u, p, profiles);
        JoinRegionProfiles(u, p, profiles, result);
    }
    ProfileFreeLists(profiles);
    if (result.GetCount() == 0) return 0;
    const double d = groove->GetEntryRadius();
    QVProfileSegment* f = result[0];
    // Both ends are copied before trimming because the plane normal at the end still needs them,
    // when the segment may already be deleted.
    const QVPosition s0 = ProfileStart(f), e0 = ProfileEnd(f);
    // With a length of 5 and a radius of 2 the start moves 2 along the chord and 3 remain. A
    // radius that reaches the length within tolerance would leave a degenerate segment, so the
    // segment is dropped instead.
    if (d < (e0 - s0).len() - QV_RESABS) {
        ProfileSetStart(f, s0 + QVVector(normalise(e0 - s0)) * d);
    } else {
        result.remove(0);
        delete f;
    }
    // A lone segment is trimmed at both ends, the second time by its already shortened length:
    // length 5 and radius 2 leave 1, while radius 3 leaves 2 after the first trim and then drops
    // the segment. An empty profile is still stored and answered with 1.
    if (result.GetCount() > 0) {
        QVProfileSegment* l = result[result.GetCount() - 1];
        const QVPosition s1 = ProfileStart(l), e1 = ProfileEnd(l);
        if (d < (e1 - s1).len() - QV_RESABS) {
            ProfileSetEnd(l, e1 + QVVector(normalise(s1 - e1)) * d);
        } else {
            result.remove(result.GetCount() - 1);
            delete l;
        }
    }
    groove->SetProfile(result);
    // The normal is the cross product of the first segment's untrimmed direction and the axis, so
    // the plane contains both; this needs a first segment that is not parallel to the axis.
    groove->SetProfilePlane(p, normalise(QVVector(normalise(e0 - s0)) * QVVector(u)));
    return 1;
}

// Builds a temporary section body, walks its loop from the edge on the axis round to that edge
// again, and turns the other edges into segments that follow the axis direction. The caller owns
// the returned list and its segments; null means no outline.
AQVList<QVProfileSegment*>* QVHoleGrooveFinder::SectionRegionProfile(const AQVList<int>& faces,
                                                                      const QVUnitVector& axis,
                                                                      const QVPosition& point) {
    if (faces.GetCount() == 0) return nullptr;
    // The bore profile of copies of the faces: the smallest radius over each axial interval.
    AaqvBlockProfileBuilder builder;
    builder.SetInner(1);
    QVBody body;
    QVCoEdge start;
    if (!builder.BuildFromFaceCopies(faces, point, axis, body, start) || body.IsNull() || start.IsNull()) {
        if (!body.IsNull()) body.DeleteBody();
        return nullptr;
    }
    const int startTag = start.GetTag();
    QVTagList edges;
    body.GetAllEdges(edges);
    if (edges.num_entry() < 2) {
        body.DeleteBody();
        return nullptr;
    }
    const QVCoEdge s(startTag);
    const QVCoEdge n = s.GetNext();
    // The axis edge is a neighbour of the start coedge: the next one if its midpoint lies on the
    // axis, otherwise the previous one is taken. It only closes the section, so the walk below
    // leaves it out.
    const QVCoEdge a = n.GetMidPos().is_on_line(axis, point) ? n : CoEdgePrevious(s);
    AQVList<int> collected;
    for (QVCoEdge e = a.GetNext(); !e.IsNull() && e.GetTag() != a.GetTag(); e = e.GetNext()) {
        collected.Add(e.GetTag());
        if (collected.GetCount() > edges.num_entry()) break;  // a loop that does not close
    }
    int reversed = 0;
    // The rest of the loop runs against the axis edge. If that edge goes from height 0 to 10 along
    // the axis, the outline comes back from 10 to 0, so its order is turned round here and each
    // segment is flipped below.
    if (parallel(axis, GetCoEdgeEndPos(a) - GetCoEdgeStartPos(a)) == 1) {
        AQVList<int> backwards;
        for (int i = collected.GetCount() - 1; i >= 0; --i) backwards.Add(collected[i]);
        collected = backwards;
        reversed = 1;
    }
    auto* profile = new AQVList<QVProfileSegment*>();
    for (int i = 0; i < collected.GetCount(); ++i) {
        const QVCoEdge e(collected[i]);
        if (e.IsNull()) continue;
        const QVPosition start = GetCoEdgeStartPos(e), end = GetCoEdgeEndPos(e);
        const QVCurve curve = e.GetCurve();
        if (curve.IsNull()) continue;
        QVCurve reversedCopy;
        int tag = curve.GetTag();
        // Sense 0 means the coedge runs against its curve; a reversed copy makes the curve agree
        // with the start and end points passed to the segment.
        if (e.GetSense().GetValue() == 0) {
            reversedCopy = curve.GetReversed();
            if (!reversedCopy.IsNull()) tag = reversedCopy.GetTag();
        }
        auto* segment = new QVProfileSegment(tag, start.get_coords(), end.get_coords(), 0);
        if (reversed) segment->ReverseProfileCurve(0);
        profile->Add(segment);
        if (!reversedCopy.IsNull()) reversedCopy.DeleteCurve();
    }
    // The coedges and curves read above belong to this body, so it can go only after the last
    // segment is made.
    body.DeleteBody();
    if (profile->GetCount() == 0) {
        delete profile;
        return nullptr;
    }
    return profile;
}

// Sorts the profiles by their first start point along the axis, so that JoinRegionProfiles meets
// neighbours in turn. If a profile is null or empty, or the sort fails, the order stays as it was.
void QVHoleGrooveFinder::OrderRegionProfiles(const QVUnitVector& axis, const QVPosition& point,
                                             AQV_Lin_List& profiles) {
    (void)point;
    const int n = profiles.num_entry();
    std::vector<QVPosition*> starts;
    AQV_Lin_List positions;
    for (int i = 0; i < n; ++i) {
        AQVList<QVProfileSegment*>* profile = ProfileListAt(profiles, i);
        if (!profile || profile->GetCount() == 0 || !(*profile)[0]) break;
        auto* start = new QVPosition(ProfileStart((*profile)[0]));
        starts.push_back(start);
        positions.push(start);
    }
    if (static_cast<int>(starts.size()) == n) {
        PointSetUtil util;
        if (util.SortPositionsAlongDirection(axis, positions, 0)) {
            AQV_Lin_List sorted;
            for (int i = 0; i < positions.num_entry(); ++i) {
                for (int k = 0; k < n; ++k) {
                    // Matching by pointer instead of by coordinates keeps profiles apart whose
                    // start points coincide, so none is pushed twice.
                    if (starts[static_cast<std::size_t>(k)] == positions[i]) sorted.push(profiles[k]);
                }
            }
            profiles = sorted;
        }
    }
    // The positions list merely refers to these points, so they are freed once, here, after the
    // matching.
    for (QVPosition* start : starts) delete start;
}

// Moves the segments of the ordered profiles into result and leaves the profile lists empty for
// the caller to free. At a join, the shorter of the two facing end segments gives way to a
// connector parallel to the axis, and the longer one is cut back to meet it.
void QVHoleGrooveFinder::JoinRegionProfiles(const QVUnitVector& axis, const QVPosition& point, AQV_Lin_List& profiles,
                                            AQVList<QVProfileSegment*>& result) {
    (void)point;
    // Each profile is appended once: a profile between two others keeps the trims of both of its
    // joins, and the connector of each join goes between the two profiles it joins.
    const int n = profiles.num_entry();
    for (int i = 0; i < n; ++i) {
        AQVList<QVProfileSegment*>* s = ProfileListAt(profiles, i);
        AQVList<QVProfileSegment*>* t = i + 1 < n ? ProfileListAt(profiles, i + 1) : nullptr;
        QVProfileSegment* connector = nullptr;
        if (s && t && s->GetCount() > 0 && t->GetCount() > 0) {
            QVProfileSegment* a = (*s)[s->GetCount() - 1];
            QVProfileSegment* b = (*t)[0];
            const QVPosition aStart = ProfileStart(a), bEnd = ProfileEnd(b);
            // Takes a as the shorter, ties included. As (radius, height), a from (6,4) to (3,4)
            // and b from (3,9) to (8,9) give q = (6,9): the connector runs from (6,4) to (6,9), a
            // goes and b starts at q.
            if (a->GetSegmentLength() < b->GetSegmentLength() + QV_RESABS) {
                const QVPosition q = aStart.project_on_plane(bEnd, axis);
                connector = ProfileLine(aStart, q);
                s->remove(s->GetCount() - 1);
                delete a;
                // Both end segments reach the same radius, so nothing of b is left and the
                // connector replaces the two.
                if (q == bEnd) {
                    t->remove(0);
                    delete b;
                } else {
                    ProfileSetStart(b, q);
                }
            } else {
                // The mirrored case: a from (8,4) to (3,4) and b from (3,9) to (6,9) give q =
                // (6,4). Now a ends at q, b goes and the connector runs from q to (6,9).
                const QVPosition q = bEnd.project_on_plane(aStart, QVUnitVector(-axis));
                connector = ProfileLine(q, bEnd);
                t->remove(0);
                delete b;
                if (q == aStart) {
                    s->remove(s->GetCount() - 1);
                    delete a;
                } else {
                    ProfileSetEnd(a, q);
                }
            }
        }
        if (s) {
            result.AddAll(*s);
            // Ownership has passed to result; without this the caller's ProfileFreeLists would
            // delete segments still in use.
            s->RemoveAll();
        }
        if (connector) result.Add(connector);
    }
}
