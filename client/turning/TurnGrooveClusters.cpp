// Uniform groove clusters: a row of equal outer grooves cut at equal spacing between turned
// stretches of one radius is one machining feature. The groove profiles of the row give way to a
// cluster whose members are the grooves and the elements beside them in axial order, whose
// parameters are those of its last outer element, and whose profile runs over all its members.
// Also the axial order of turned features that the clusters and end profiles sort by.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/CMfgTurnFeatureMapper.h"
#include "turning/TurnSegmentEnds.h"

namespace {

using turnseg::StartOf;

constexpr int kClusterCode = 27;
constexpr int kExternalElement = 20, kGroove = 24, kGrooveProfile = 26, kSteppedGroove = 25;

// The result is a snapshot that keeps null entries, so a caller can change or empty the list while
// it loops over the items, as AddAdjacentFeatures and SortAlongAxisInto do. Callers test for null
// themselves.
std::vector<CMfgFeature*> ItemsOf(const CMfgPtrList& list) {
    std::vector<CMfgFeature*> out;
    for (CMfgPtrList::POSITION pos = list.GetHeadPosition(); pos;)
        out.push_back(static_cast<CMfgFeature*>(list.GetNext(pos)));
    return out;
}

// The callers put back pointers that were in the list before, so this counts on RemoveAll dropping
// the entries without deleting the features.
void Refill(CMfgPtrList& list, const std::vector<CMfgFeature*>& items) {
    list.RemoveAll();
    for (CMfgFeature* f : items) list.AddTail(f);
}

// A merge sort that stays within its range whatever the comparison answers (the axial comparison
// never answers 0 and need not be consistent); stable for a consistent one.
template <typename Less>
void MergeSort(std::vector<CMfgFeature*>& items, Less less) {
    // Runs of width 1, 2, 4 and so on are merged in pairs into the buffer, which then trades
    // places with the items. Bounds are cut at n: with 5 items and width 1, the last pair has lo =
    // 4 and mid = hi = 5, so its right half is empty and the item is just copied over.
    const size_t n = items.size();
    std::vector<CMfgFeature*> buffer(n);
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            // The right item goes first only when it is strictly less, so a comparison that cannot
            // decide leaves the two in their old order.
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) buffer[k++] = less(items[j], items[i]) ? items[j++] : items[i++];
            while (i < mid) buffer[k++] = items[i++];
            while (j < hi) buffer[k++] = items[j++];
        }
        items.swap(buffer);
    }
}

// Null comes back both for a feature that is no groove profile and for one with too few members;
// the index counts from 0.
CMfgFeature* MemberAt(CMfgFeature* feature, int index) {
    auto* profile = dynamic_cast<CMfgGrooveProfileFeature*>(feature);
    if (!profile) return nullptr;
    CMfgPtrList members;
    profile->GetMemberFeatures(members);
    CMfgPtrList::POSITION at = members.FindIndex(index);
    return at ? static_cast<CMfgFeature*>(members.GetAt(at)) : nullptr;
}

// A stepped groove stands for its first member, a groove profile and a cluster for their second.
CMfgFeature* SubstituteOf(CMfgFeature* feature) {
    // Other types stand for themselves. A groove profile or cluster with fewer than two members
    // yields null, which CompareAlongAxis answers with 1.
    if (!feature) return nullptr;
    const int type = feature->GetType();
    if (type == kSteppedGroove) return MemberAt(feature, 0);
    if (type == kGrooveProfile || type == kClusterCode) return MemberAt(feature, 1);
    return feature;
}

// Signed, so points before the origin give negative values: along x from (1,0,0), the point
// (5,2,0) lies at 4 and (0,2,0) at -1.
double AxialAbout(const QVPosition& point, const QVUnitVector& direction, const QVPosition& origin) {
    return (point - origin) % direction;
}

QVPosition BottomRefOf(const CMfgTurnFeature* feature) {
    double p[3];
    feature->GetBottomRefPos(p);
    return QVPosition(p);
}

QVPosition TopRefOf(const CMfgTurnFeature* feature) {
    double p[3];
    feature->GetTopRefPos(p);
    return QVPosition(p);
}

// The axial length of a face of revolution: the distance between the feet, on the face's axis, of
// its extreme points along that axis; 0 for other faces.
double AxialLengthOf(int face, int kind, const double turningAxis[3]) {
    // The caller passes the kind it has already read; the one returned here in k is not looked at.
    // For kind 2 the turning axis replaces the direction read from the face.
    QVPosition point;
    QVUnitVector direction;
    int k = 7, approximated = 0;
    double first = 0.0, second = 0.0;
    GetFaceSurfaceParamsEx(QVFace(face), k, approximated, point, direction, first, second);
    if (kind == 2) direction = normalise(QVVector(turningAxis));
    else if (kind != 1 && kind != 3) return 0.0;
    const QVVector d(direction.x(), direction.y(), direction.z());
    // The extreme search needs two more directions across d. The product with x vanishes when d
    // runs along x, hence the switch to y below a length of 0.1: d = (1,0,0) gives side (0,0,1),
    // while d = (0,0,1) keeps side (0,1,0).
    QVVector side = d * QVVector(1.0, 0.0, 0.0);
    if (side.len() < 0.1) side = d * QVVector(0.0, 1.0, 0.0);
    const QVVector third = d * side;
    QVPosition high, low;
    if (!FindFaceExtremePos(QVFace(face), d, side, third, high)) return 0.0;
    if (!FindFaceExtremePos(QVFace(face), -d, side, third, low)) return 0.0;
    // Projecting both points onto the axis removes their radial offset, so feet at 10 and 14 give
    // 4 whatever the radii. A failed search above gives 0, like a face of another kind.
    return high.project(point, direction).distance(low.project(point, direction));
}

}  // namespace

// A row of groove profiles as the cluster search grows it: the first profile's neighbour elements
// fix the radius every later profile's two neighbours must have, and the first spacing the one every
// later spacing must keep (within the linear tolerance).
class UniformRun {
public:
    // The first profile may have a single neighbour, but if it has two, their radii must agree.
    // Otherwise `kept` stays empty, and Started, Extend and Finish all answer false.
    UniformRun(const CMfgTurnFeatureMapper& mapper, CMfgGrooveProfileFeature* first) : mapper(mapper) {
        CMfgTurnFeature* second = nullptr;
        mapper.GetNeighbourElements(first, reference, second);
        if (reference && (!second || CMfgTurnFeatureMapper::HaveEqualRadii(reference, second))) kept.push_back(first);
    }
    // Whether the first profile can start a row at all.
    bool Started() const { return !kept.empty(); }
    // Takes the profile into the row when it continues it; false ends the row.
    bool Extend(CMfgGrooveProfileFeature* profile) {
        // A refused profile leaves the row as it was, so Finish can still be called after a false
        // answer. Unlike the first profile, a later one needs neighbours on both sides.
        if (kept.empty()) return false;
        CMfgTurnFeature *a = nullptr, *b = nullptr;
        mapper.GetNeighbourElements(profile, a, b);
        if (!a || !b || !CMfgTurnFeatureMapper::HaveEqualRadii(reference, a) ||
            !CMfgTurnFeatureMapper::HaveEqualRadii(reference, b))
            return false;
        double d = 0.0;
        mapper.GetAxialSpacing(dynamic_cast<CMfgTurnFeature*>(kept.back()), profile, d);
        // A spacing of 0 means none has been measured yet. Grooves with middles at 10, 15 and 20
        // set it to 5 and then match it; a next one at 26 gives 6 and ends the row. The test is
        // against the first spacing, not the previous one, so small deviations cannot add up along
        // the row.
        if (spacing == 0.0)
            spacing = d;
        else if (std::fabs(d - spacing) >= QV_RESABS)
            return false;
        kept.push_back(profile);
        return true;
    }
    // A row of two profiles or more: its profiles and their grooves appended, true.
    bool Finish(CMfgPtrList& profiles, CMfgPtrList& grooves) const {
        // With fewer than two profiles neither list is touched, which CollectUniformRun relies on
        // to leave its arguments unchanged.
        if (kept.size() < 2) return false;
        for (CMfgGrooveProfileFeature* p : kept) {
            profiles.AddTail(p);
            CMfgPtrList external;
            if (CMfgGrooveFeature* groove = CMfgTurnFeatureMapper::GetGrooveOfProfile(p, external))
                grooves.AddTail(groove);
        }
        return true;
    }

private:
    // Held by reference, so a run must not outlive its mapper.
    const CMfgTurnFeatureMapper& mapper;
    CMfgTurnFeature* reference = nullptr;
    double spacing = 0.0;
    std::vector<CMfgGrooveProfileFeature*> kept;
};

// Answers -1 when a comes before b and 1 otherwise, including for equal positions and for features
// that cannot be compared. The sorts here move an item forward only on -1, so undecided pairs keep
// their order.
int CMfgTurnFeatureMapper::CompareAlongAxis(CMfgFeature* a, CMfgFeature* b) const {
    if (!a || !b) return 1;
    // Substitutes of substitutes are followed a few steps at most.
    for (int depth = 0; depth < 4; ++depth) {
        // Both sides are replaced in each round, and a plain feature passes through unchanged. The
        // loop goes on while either side is a stepped groove or a groove profile; clusters alone
        // do not keep it running.
        const int ta = a->GetType(), tb = b->GetType();
        if (ta != kSteppedGroove && ta != kGrooveProfile && tb != kSteppedGroove && tb != kGrooveProfile) break;
        a = SubstituteOf(a);
        b = SubstituteOf(b);
        if (!a || !b) return 1;
    }
    // A cluster that is left over, because the loop stops on it, is resolved once here. A null
    // result fails the casts below and ends in 1.
    if (a->GetType() == kClusterCode) a = SubstituteOf(a);
    if (b && b->GetType() == kClusterCode) b = SubstituteOf(b);
    auto* ta = dynamic_cast<CMfgTurnFeature*>(a);
    auto* tb = dynamic_cast<CMfgTurnFeature*>(b);
    if (!ta || !tb) return 1;
    TurnSegmentList sa, sb;
    ta->CopyProfile(sa);
    tb->CopyProfile(sb);
    if (sa.GetCount() == 0 || sb.GetCount() == 0) return 1;
    // Both features are measured along the axis and from the origin of a, so that their
    // coordinates share one scale. A zero axis has no direction to normalise and is turned away
    // first.
    double d[3], o[3];
    ta->GetTurningAxis(d);
    ta->GetAxisRefPos(o);
    const QVVector dv(d);
    if (dv.len() < 1e-300) return 1;
    const QVUnitVector axis = normalise(dv);
    const QVPosition origin(o);
    auto coordinate = [&](const QVPosition& p) { return AxialAbout(p, axis, origin); };
    // Picks the segment whose start and end place the feature on the axis; a null segment on the
    // way makes the comparison answer 1.
    auto representative = [&](CMfgTurnFeature* f, const TurnSegmentList& s) -> const QVProfileSegment* {
        const int type = f->GetType();
        // Of a groove's three segments, the first that advances along the axis counts, since a
        // purely radial one has no extent there. With coordinates 10 to 10, 10 to 14 and 14 to 14,
        // the middle segment is taken; if none advances, the third is.
        if (type == kGroove && s.GetCount() == 3) {
            for (int i = 0; i < 3; ++i) {
                if (!s[i]) return nullptr;
                double p[3], q[3];
                s[i]->GetStartPos(p);
                s[i]->GetEndPos(q);
                if (std::fabs(coordinate(QVPosition(p)) - coordinate(QVPosition(q))) >= QV_RESABS) return s[i];
            }
            return s[2];
        }
        // These types are placed by whichever of their end segments starts farther along the axis,
        // the last one winning a tie: starts at 0 and 30 give the last segment, starts at 0 and
        // -30 the first.
        if (type == 22 || type == 23) {
            const QVProfileSegment* first = s[0];
            const QVProfileSegment* last = s[s.GetCount() - 1];
            if (!first || !last) return nullptr;
            return coordinate(StartOf(last)) - coordinate(StartOf(first)) > -QV_RESABS ? last : first;
        }
        return s[0];
    };
    if (!sa[0] || !sb[0]) return 1;
    // Decided without looking at coordinates, and only with the type 23 feature as a; with the two
    // swapped, the coordinates decide.
    if (ta->GetType() == 23 && tb->GetType() == kGroove && tb->GetFeatureLocation() != 1) return 1;
    const QVProfileSegment* ra = representative(ta, sa);
    const QVProfileSegment* rb = representative(tb, sb);
    if (!ra || !rb) return 1;
    double p[3], q[3];
    ra->GetStartPos(p);
    ra->GetEndPos(q);
    const double startA = coordinate(QVPosition(p)), endA = coordinate(QVPosition(q));
    rb->GetStartPos(p);
    rb->GetEndPos(q);
    const double startB = coordinate(QVPosition(p)), endB = coordinate(QVPosition(q));
    // The start decides first, and the end only when the starts agree within the tolerance. A
    // stretch 10 to 14 comes before one 10 to 20; two identical stretches answer 1 both ways
    // round.
    if (startA < startB - QV_RESABS) return -1;
    if (std::fabs(startA - startB) <= QV_RESABS) return endA < endB - QV_RESABS ? -1 : 1;
    return 1;
}

// Direction 0 gives ascending order and 1 the reverse, built by adding each item at the head. Null
// entries are dropped, and any other direction leaves the list empty, because it is cleared before
// the direction is tested.
void CMfgTurnFeatureMapper::SortAlongAxisInto(CMfgPtrList& features, int direction) const {
    std::vector<CMfgFeature*> items;
    for (CMfgFeature* f : ItemsOf(features))
        if (f) items.push_back(f);
    features.RemoveAll();
    if (direction != 0 && direction != 1) return;
    MergeSort(items, [this](CMfgFeature* x, CMfgFeature* y) { return CompareAlongAxis(x, y) < 0; });
    for (CMfgFeature* f : items) {
        if (direction == 0)
            features.AddTail(f);
        else
            features.AddHead(f);
    }
}

void CMfgTurnFeatureMapper::MapUniformGrooveClusters(CMfgPtrList& profiles, CMfgPtrList& clusters) {
    if (!m_millTurnProcess) return;
    // Done before the sorting and the runs, which look up the elements beside each groove by their
    // faces.
    RecordElementsOnFaces();
    // Each groove profile holds one groove: the groove at position i is that of profile i.
    std::vector<CMfgGrooveProfileFeature*> owners;
    std::vector<CMfgFeature*> grooves;
    for (CMfgFeature* f : ItemsOf(profiles)) {
        auto* profile = dynamic_cast<CMfgGrooveProfileFeature*>(f);
        if (!profile) continue;
        CMfgPtrList members;
        profile->GetMemberFeatures(members);
        // Only type 24 members get in, and the static casts to CMfgGrooveFeature further down
        // depend on that.
        for (CMfgFeature* m : ItemsOf(members))
            if (m && m->GetType() == kGroove) {
                grooves.push_back(m);
                owners.push_back(profile);
            }
    }
    // Sorting breaks the match by position between grooves and owners, so the owner is looked up
    // by groove from here on. Should a groove occur twice, its first owner stays.
    std::map<CMfgFeature*, CMfgGrooveProfileFeature*> owner;
    for (size_t i = 0; i < grooves.size(); ++i) owner.emplace(grooves[i], owners[i]);
    std::vector<CMfgFeature*> sorted = grooves;
    MergeSort(sorted, [this](CMfgFeature* x, CMfgFeature* y) { return CompareAlongAxis(x, y) < 0; });
    // The outer grooves in axial order; a run only ever takes outer grooves after its first one.
    // `nextOuter` leads past the outer grooves a cluster took, so that no walk passes them again.
    const size_t n = sorted.size();
    // outerOf[i] counts the outer grooves before place i, which is also the index in `outer` of
    // the first one at or after i. For inner, outer, outer, inner, outer, `outer` is {1, 2, 4} and
    // outerOf is {0, 0, 1, 2, 2, 3}; a run from place 1 then starts its search at outerOf[2] = 1,
    // that is at place 2.
    std::vector<size_t> outerOf(n + 1, 0), outer;
    for (size_t i = 0; i < n; ++i) {
        outerOf[i] = outer.size();
        if (static_cast<CMfgGrooveFeature*>(sorted[i])->GetFeatureLocation() == 1) outer.push_back(i);
    }
    outerOf[n] = outer.size();
    // An entry that points to itself is still free. The extra last entry is never redirected, so
    // each walk ends there at the latest.
    std::vector<size_t> nextOuter(outer.size() + 1);
    for (size_t i = 0; i <= outer.size(); ++i) nextOuter[i] = i;
    auto liveOuter = [&](size_t i) {
        // The first loop finds the next free entry, the second points every entry passed straight
        // at it. With entries 0 and 1 of three taken, nextOuter is {1, 2, 2, 3}; a query from 0
        // answers 2 and sets entry 0 to 2, so the next query takes one step.
        size_t root = i;
        while (nextOuter[root] != root) root = nextOuter[root];
        while (nextOuter[i] != root) i = std::exchange(nextOuter[i], root);
        return root;
    };
    std::vector<char> taken(n, 0);
    std::vector<CMfgGrooveProfileFeature*> absorbed;
    for (size_t k = 0; k < n; ++k) {
        if (taken[k]) continue;
        // The first groove may be of any location. One that is not outer fails AreGroovesUniform
        // against the first outer groove it meets, so it never makes a row of two.
        auto* g = static_cast<CMfgGrooveFeature*>(sorted[k]);
        // The run grows one groove at a time and ends at the first groove that is not uniform with
        // the first or whose neighbours do not continue the row: the cluster is the longest such
        // prefix, and a first groove whose neighbours fail costs no comparison at all.
        UniformRun run(*this, owner[g]);
        std::vector<size_t> row;  // the places in `outer` of the grooves the run took after g
        for (size_t j = run.Started() ? liveOuter(outerOf[k + 1]) : outer.size(); j < outer.size();
             j = liveOuter(j + 1)) {
            // Extend comes second in the test because it changes the run: a groove that is not
            // uniform must not reach it.
            auto* h = static_cast<CMfgGrooveFeature*>(sorted[outer[j]]);
            if (!AreGroovesUniform(g, h) || !run.Extend(owner[h])) break;
            row.push_back(j);
        }
        CMfgPtrList profilesOfRun, members;
        CMfgFeature* made = nullptr;
        // Finish fails for a row of one, and then no feature is created. If the created feature is
        // not a groove profile, it is deleted and nothing is marked as taken, so the later grooves
        // can still start runs of their own.
        if (run.Finish(profilesOfRun, members)) made = CMfgFeatureFactory().CreateFeature(kClusterCode, nullptr);
        auto* cluster = dynamic_cast<CMfgGrooveProfileFeature*>(made);
        if (!cluster) {
            delete made;
            continue;
        }
        // The order matters: SetClusterParameters reads the members back from the cluster and
        // takes the last element in axial order, so they must be sorted and stored first.
        SortClusterMembers(members);
        cluster->SetMemberFeatures(members);
        SetClusterParameters(cluster);
        clusters.AddTail(cluster);
        // The cluster's grooves are g and the row's: none of them starts or joins a run again.
        taken[k] = 1;
        // outerOf[k] is the index of g itself only if g is outer; otherwise it belongs to a later
        // groove, which must stay in the walk.
        if (outerOf[k] < outer.size() && outer[outerOf[k]] == k) nextOuter[outerOf[k]] = outerOf[k] + 1;
        for (size_t j : row) {
            taken[outer[j]] = 1;
            nextOuter[j] = j + 1;
        }
        for (CMfgFeature* p : ItemsOf(profilesOfRun)) absorbed.push_back(static_cast<CMfgGrooveProfileFeature*>(p));
    }
    // The set holds each profile once, so none is deleted twice. Deletion waits until all runs are
    // done and `profiles` has been refilled, so that the list does not keep a dead pointer. The
    // grooves live on in the clusters, so deleting a profile must leave its members alone.
    const std::set<CMfgFeature*> marked(absorbed.begin(), absorbed.end());
    std::vector<CMfgFeature*> kept;
    for (CMfgFeature* f : ItemsOf(profiles))
        if (!marked.count(f)) kept.push_back(f);
    Refill(profiles, kept);
    for (CMfgFeature* p : marked) delete p;
    featuresOnFaces.clear();
}

// Sizes, location, kind and flag are compared first and face counts next; the geometric comparison
// of the faces, which costs the most, runs only when all of these agree.
int CMfgTurnFeatureMapper::AreGroovesUniform(CMfgGrooveFeature* a, CMfgGrooveFeature* b) const {
    if (!a || !b) return 0;
    auto near = [](double x, double y) { return std::fabs(x - y) < QV_RESABS; };
    if (!near(a->GetTopWidth(), b->GetTopWidth()) || !near(a->GetBottomWidth(), b->GetBottomWidth()) ||
        !near(a->GetHeight(), b->GetHeight()) || !near(a->GetBottomRadius(), b->GetBottomRadius()) ||
        !near(a->GetTopRadius(), b->GetTopRadius()))
        return 0;
    if (a->GetFeatureLocation() != b->GetFeatureLocation() || a->GetGrooveKind() != b->GetGrooveKind()) return 0;
    // The uneven-top flag of a groove.
    if ((a->GetBoundaryFlag() != 0) != (b->GetBoundaryFlag() != 0)) return 0;
    AQVList<int> fa, fb;
    if (a->GetPrimaryFaces(fa).GetCount() != b->GetPrimaryFaces(fb).GetCount()) return 0;
    // The getters add to the list they are given, so both lists are emptied to have each test
    // count one group of faces.
    fa.RemoveAll();
    fb.RemoveAll();
    if (a->GetOwnFaces(fa).GetCount() != b->GetOwnFaces(fb).GetCount()) return 0;
    fa.RemoveAll();
    fb.RemoveAll();
    if (a->GetOtherFaces(fa).GetCount() != b->GetOtherFaces(fb).GetCount()) return 0;
    return HaveMatchingFaces(a, b);
}

// Faces are paired by their place in axial order, then compared by surface kind and axial length.
// Position is left out on purpose of the test, since the grooves of a row lie at different places.
int CMfgTurnFeatureMapper::HaveMatchingFaces(CMfgFeature* a, CMfgFeature* b) const {
    if (!a || !b) return 0;
    AQVList<int> fa, fb;
    a->GetFaces(fa);
    b->GetFaces(fb);
    SortFacesAlongAxis(fa);
    SortFacesAlongAxis(fb);
    if (fa.GetCount() != fb.GetCount()) return 0;
    for (int i = 0; i < fa.GetCount(); ++i) {
        // A zero tag matches only another zero tag and is not used to build a face.
        if (fa[i] == 0 && fb[i] == 0) continue;
        if (fa[i] == 0 || fb[i] == 0) return 0;
        int ka = 7, kb = 7, approximated = 0;
        GetFaceSurfaceKindAndApprox(QVFace(fa[i]), ka, approximated);
        GetFaceSurfaceKindAndApprox(QVFace(fb[i]), kb, approximated);
        if (ka != kb) return 0;
        // Kind 0 needs no more than the same kind on both sides. The same holds for kinds above 3,
        // for which AxialLengthOf gives 0 on both sides.
        if (ka == 0) continue;
        if (std::fabs(AxialLengthOf(fa[i], ka, axisDirection) - AxialLengthOf(fb[i], kb, axisDirection)) >= QV_RESABS)
            return 0;
    }
    return 1;
}

// Cuts `profiles` down to the longest row that starts at its first entry: if the fourth of five
// does not continue the row, three remain. An entry that is no groove profile has no neighbours
// and ends the row. On 0 both lists are as they were.
int CMfgTurnFeatureMapper::CollectUniformRun(CMfgPtrList& profiles, CMfgPtrList& grooves) const {
    if (profiles.GetCount() < 2) return 0;
    const std::vector<CMfgFeature*> candidates = ItemsOf(profiles);
    UniformRun run(*this, dynamic_cast<CMfgGrooveProfileFeature*>(candidates[0]));
    for (size_t i = 1; i < candidates.size() && run.Extend(dynamic_cast<CMfgGrooveProfileFeature*>(candidates[i]));)
        ++i;
    CMfgPtrList kept;
    if (!run.Finish(kept, grooves)) return 0;
    Refill(profiles, ItemsOf(kept));
    return 1;
}

void CMfgTurnFeatureMapper::GetNeighbourElements(CMfgGrooveProfileFeature* profile, CMfgTurnFeature*& first,
                                                 CMfgTurnFeature*& second) const {
    // Both stay null unless one or two features are found; three or more count as no clear
    // neighbours, which keeps a row from starting or continuing there.
    first = second = nullptr;
    CMfgPtrList features;
    GetAdjacentFeaturesOfProfile(profile, features);
    const std::vector<CMfgFeature*> found = ItemsOf(features);
    if (found.size() == 2) {
        first = dynamic_cast<CMfgTurnFeature*>(found[0]);
        second = dynamic_cast<CMfgTurnFeature*>(found[1]);
    } else if (found.size() == 1) {
        first = dynamic_cast<CMfgTurnFeature*>(found[0]);
    }
}

void CMfgTurnFeatureMapper::GetAdjacentFeaturesOfProfile(CMfgGrooveProfileFeature* profile,
                                                         CMfgPtrList& features) const {
    if (!profile) return;
    AQVList<int> adjacent;
    profile->GetProfileFaceList(adjacent);
    CollectFeaturesOfFaces(adjacent, features);
}

CMfgGrooveFeature* CMfgTurnFeatureMapper::GetGrooveOfProfile(CMfgGrooveProfileFeature* profile,
                                                             CMfgPtrList& external) {
    // Only the first groove is returned. The profile's type 20 members are added to `external`
    // along the way, so a caller that wants those of one profile passes an empty list.
    if (!profile) return nullptr;
    CMfgPtrList members, grooves;
    profile->GetMemberFeatures(members);
    SplitProfileMembers(members, external, grooves);
    return grooves.IsEmpty() ? nullptr
                             : dynamic_cast<CMfgGrooveFeature*>(static_cast<CMfgFeature*>(grooves.GetAt(grooves.GetHeadPosition())));
}

// Members of other types go into neither list, yet the returned count covers all entries, null
// ones included.
int CMfgTurnFeatureMapper::SplitProfileMembers(const CMfgPtrList& members, CMfgPtrList& external, CMfgPtrList& grooves) {
    for (CMfgFeature* f : ItemsOf(members)) {
        if (!f) continue;
        if (f->GetType() == kExternalElement) external.AddTail(f);
        else if (f->GetType() == kGroove) grooves.AddTail(f);
    }
    return members.GetCount();
}

int CMfgTurnFeatureMapper::HaveEqualRadii(CMfgTurnFeature* a, CMfgTurnFeature* b) {
    if (!a || !b) return 0;
    // Both radii must agree: an element with 20 and 20 does not match one with 20 and 18.
    return std::fabs(a->GetTopRadius() - b->GetTopRadius()) < QV_RESABS &&
                   std::fabs(a->GetBottomRadius() - b->GetBottomRadius()) < QV_RESABS
               ? 1
               : 0;
}

// The distance has no sign and is left untouched when a feature is null.
int CMfgTurnFeatureMapper::GetAxialSpacing(CMfgTurnFeature* a, CMfgTurnFeature* b, double& distance) const {
    if (!a || !b) return 0;
    // Midway between the two reference positions: the grooves of one row may have their tops and
    // bottoms set from different end faces, and the spacing of their bottoms would then differ by
    // a groove's width.
    auto middle = [this](CMfgTurnFeature* f) {
        // Say one groove has its top foot at 10 and its bottom foot at 14, and the next has them
        // at 24 and 20. The middles 12 and 22 give the true spacing of 10, where the bottoms alone
        // would give 6.
        const QVPosition top = AxisFootOf(TopRefOf(f)), bottom = AxisFootOf(BottomRefOf(f));
        return QVPosition((top.x() + bottom.x()) / 2, (top.y() + bottom.y()) / 2, (top.z() + bottom.z()) / 2);
    };
    distance = middle(a).distance(middle(b));
    return 1;
}

// Whatever elements the list held are dropped and gathered afresh from the faces beside the
// grooves, so the result depends only on the grooves passed in.
void CMfgTurnFeatureMapper::SortClusterMembers(CMfgPtrList& members) const {
    std::vector<CMfgFeature*> kept;
    for (CMfgFeature* f : ItemsOf(members))
        if (f && (f->GetType() == kGroove || f->GetType() == kGrooveProfile)) kept.push_back(f);
    CMfgPtrList beside;
    for (CMfgFeature* f : kept) {
        AQVList<int> adjacent;
        if (auto* groove = dynamic_cast<CMfgGrooveFeature*>(f))
            groove->GetBoundaryFaces(adjacent);
        else if (auto* profile = dynamic_cast<CMfgGrooveProfileFeature*>(f))
            profile->GetProfileFaceList(adjacent);
        CollectFeaturesOfFaces(adjacent, beside);
    }
    std::vector<CMfgFeature*> elements = ItemsOf(beside);
    MergeSort(elements, [this](CMfgFeature* x, CMfgFeature* y) { return CompareAlongAxis(x, y) < 0; });
    for (CMfgFeature* f : elements) kept.push_back(f);
    Refill(members, kept);
    // Sorts grooves and elements together; the elements were sorted among themselves before, and
    // pairs this pass cannot decide keep that order.
    SortAlongAxisInto(members, 0);
}

void CMfgTurnFeatureMapper::SetClusterParameters(CMfgGrooveProfileFeature* cluster) {
    if (!cluster) return;
    CMfgPtrList members;
    cluster->GetMemberFeatures(members);
    AQVList<int> walls, bottom, others, elementFaces;
    CMfgTurnFeature *external = nullptr, *groove = nullptr;
    // The face getters add to their lists, so these end up with the faces of all members, while
    // `external` and `groove` keep the last of their type. Members must therefore arrive in axial
    // order.
    for (CMfgFeature* f : ItemsOf(members)) {
        auto* member = dynamic_cast<CMfgTurnFeature*>(f);
        if (!member) continue;
        member->GetPrimaryFaces(walls);
        member->GetOwnFaces(bottom);
        member->GetOtherFaces(others);
        member->GetElementFaces(elementFaces);
        if (member->GetType() == kExternalElement) external = member;
        if (member->GetType() == kGroove) groove = member;
    }
    // Without an outer element there is nothing to take radii and positions from, and the cluster
    // is left with neither parameters nor segments.
    if (!external) return;
    double axis[3];
    external->GetTurningAxis(axis);
    QVVector along(0.0, 0.0, 0.0);
    // The feature axis points from the top foot to the bottom foot of the last groove: feet at x =
    // 10 and x = 14 give (1,0,0). If the feet coincide there is no direction to normalise, and the
    // element's own direction is used.
    if (groove) along = AxisFootOf(BottomRefOf(groove)) - AxisFootOf(TopRefOf(groove));
    if (groove && along.len() > 1e-300) {
        const QVUnitVector unit = normalise(along);
        const double d[3] = {unit.x(), unit.y(), unit.z()};
        cluster->SetFeatureAxis(d);
    } else {
        double d[3] = {0.0, 0.0, 0.0};
        external->GetDirection(d);
        cluster->SetFeatureAxis(d);
    }
    cluster->SetTurningAxis(axis);
    cluster->SetTopRadius(external->GetTopRadius());
    cluster->SetBottomRadius(external->GetBottomRadius());
    double p[3];
    external->GetTopRefPos(p);
    cluster->SetTopRefPos(p);
    external->GetBottomRefPos(p);
    cluster->SetBottomRefPos(p);
    external->GetAxisRefPos(p);
    cluster->SetAxisRefPos(p);
    cluster->SetTurnShape(external->GetTurnShape());
    cluster->SetFeatureLocation(external->GetFeatureLocation());
    cluster->SetOwnFaces(bottom);
    cluster->SetOtherFaces(others);
    cluster->SetPrimaryFaces(walls);
    cluster->SetElementFaces(elementFaces);
    cluster->SetCategory(5);
    // The chain of the elements' segments, then the members' own segments.
    CMfgPtrList neighbours;
    for (CMfgFeature* f : ItemsOf(members))
        if (f && f->GetType() != kGroove && f->GetType() != kGrooveProfile) neighbours.AddTail(f);
    BuildCompoundSegments(cluster, neighbours, neighbours.GetCount());
    SetClusterSegments(cluster);
}

void CMfgTurnFeatureMapper::SetClusterSegments(CMfgGrooveProfileFeature* cluster) {
    if (!cluster) return;
    CMfgPtrList members;
    // This list is a working copy: the neighbours added to it contribute segments to the profile
    // but do not become members of the cluster.
    cluster->GetMemberFeatures(members);
    AddAdjacentFeatures(members);
    SortAlongAxisInto(members, 0);
    TurnSegmentList path;
    // Stays null when the ordered profile is not wanted, and that null is then stored in the
    // cluster too.
    TurnSegmentList* ordered = orderedGrooveProfile ? new TurnSegmentList : nullptr;
    for (CMfgFeature* f : ItemsOf(members)) {
        auto* member = dynamic_cast<CMfgTurnFeature*>(f);
        if (!member) continue;
        TurnSegmentList own;
        member->CopyProfile(own);
        path.AddAll(own);
        if (!ordered) continue;
        // A member without an ordered profile gives its plain one, so that the ordered chain has
        // no gap at that member.
        const TurnSegmentList* memberOrdered = member->GetOrderedProfile();
        ordered->AddAll(memberOrdered && memberOrdered->GetCount() > 0 ? *memberOrdered : own);
    }
    cluster->SetPathProfile(path);
    // The former list is deleted here, before the setter replaces the pointer to it; the new list
    // passes to the cluster.
    if (TurnSegmentList* old = cluster->GetOrderedPathProfile()) delete old;
    cluster->SetOrderedPathProfile(ordered);
}

void CMfgTurnFeatureMapper::AddAdjacentFeatures(CMfgPtrList& members) const {
    CMfgPtrList external, grooves;
    SplitProfileMembers(members, external, grooves);
    for (CMfgFeature* g : ItemsOf(grooves)) {
        CMfgPtrList beside;
        GetAdjacentFeatures(dynamic_cast<CMfgGrooveFeature*>(g), beside);
        // An element between two grooves is found from both sides; the lookup keeps it from
        // entering twice and giving its segments twice.
        for (CMfgFeature* f : ItemsOf(beside))
            if (!members.Find(f)) members.AddTail(f);
    }
}
