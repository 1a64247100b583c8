/*
 * Finds as many linear, rectangular or circular patterns as it can in one set of features, not
 * just one through the seed. The features are paired, pairs of equal vector or chord length are
 * gathered into groups, and the largest groups are tried first, a pair giving the axis, pitch or
 * starting feature for a single-pattern search. Pairs name features by place in m_positions, and
 * the mark on a feature (0 free, -1 taken) keeps a found pattern's members out of later ones.
 * Grouping must come before sorting and sorting before creation. The application is notified along
 * the way and can stop the search by answering 0.
 */
#include "patterns/QVPatternAlgoOptimal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "containers/AQVLinList.h"
#include "geometry/PointSetUtil.h"
#include "geometry/QVConvexHull.h"
#include "geometry/QVIntersect3D.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"
#include "patterns/QVPairVectorGroups.h"
#include "patterns/QVPatternEntries.h"

namespace {

QVPosition TraitAt(QVPatternInstanceTrait* t) { return QVPosition(t->GetPosition()); }

// The cast truncates toward zero, so a mark of exactly -1 counts as taken but -0.9999999 becomes 0
// and does not. NearlyTaken accepts a small error on either side of -1.
bool Taken(QVPatternInstanceTrait* t) { return static_cast<int>(t->GetMark()) == -1; }

bool NearlyTaken(QVPatternInstanceTrait* t) { return std::fabs(t->GetMark() + 1.0) < QV_RESABS; }

// Marks the pattern's members taken and removes every taken feature from the list.
void TakeMembers(QVPattern* pattern, QVTraitList& list) {
    QVTraitList& members = pattern->GetInstances();
    // A null member is an empty place of the pattern and has nothing to mark. The marks must be
    // set before the list is filtered, because the second loop knows the members only by them.
    for (int i = 0; i < members.GetCount(); ++i)
        if (members[i]) members[i]->SetMark(-1);
    // The index moves on only when an entry stays, since a removal brings the next entry to the
    // same index.
    for (int i = 0; i < list.GetCount();) {
        if (Taken(list[i]))
            list.remove(i);
        else
            ++i;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shared pair machinery
// ---------------------------------------------------------------------------------------------

namespace {

// A length as a sort key: its bits complemented, so that ascending keys are descending lengths (a
// length is never negative, so the order of its bits is the order of the numbers). A zero of either
// sign is taken as zero.
std::uint64_t LengthKey(double length) {
    // The comparison also holds for -0.0, which is replaced by +0.0. Without this the sign bit of
    // -0.0 would be complemented to 0, giving a key below those of all positive lengths, and a
    // zero length would sort as the longest.
    if (length == 0.0) length = 0.0;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &length, sizeof bits);
    return ~bits;
}

// Undoes LengthKey bit for bit, so MakePairs gets the measured length back exactly without
// computing the distance a second time.
double KeyLength(std::uint64_t key) {
    const std::uint64_t bits = ~key;
    double length = 0.0;
    std::memcpy(&length, &bits, sizeof length);
    return length;
}

// A pair's key beside its place in a list of pairs.
struct PlaceKey {
    // The place has 32 bits, so a list sorted this way must hold no more than 2^32 pairs.
    std::uint64_t bits;
    std::uint32_t place;
};

// A pair's key beside the positions of its two features.
struct EndsKey {
    std::uint64_t bits;
    std::uint32_t first, second;
};

// Sorts the keys stably by their bits. Many keys (the hundreds of thousands of pairs of a large
// hole grid) are sorted by their digits, sixteen bits at a time from the lowest, each pass keeping
// the order of the last, which costs a fraction of a comparison sort; fewer than a digit has values
// by comparison, where the digit counts would cost more than the sort.
constexpr size_t kDigitSortFrom = size_t{1} << 16;

template <class Key>
void SortKeys(std::vector<Key>& keys) {
    const size_t n = keys.size();
    if (n < kDigitSortFrom) {
        std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.bits < b.bits; });
        return;
    }
    constexpr int digitBits = 16;
    constexpr std::uint64_t digitMask = (std::uint64_t{1} << digitBits) - 1;
    std::vector<Key> spare(n);
    // Digit d is counted in slot d + 1, so that after the running sums slot d holds the index
    // where digit d starts. With digits 3, 3, 5 the slots 4 and 6 count 2 and 1, and the sums give
    // start 0 for digit 3 and start 2 for digit 5.
    std::vector<size_t> counts(digitMask + 2);
    for (int shift = 0; shift < 64; shift += digitBits) {
        std::fill(counts.begin(), counts.end(), 0);
        for (const Key& k : keys) ++counts[((k.bits >> shift) & digitMask) + 1];
        // A digit that every key shares leaves the order as it is.
        if (counts[((keys.front().bits >> shift) & digitMask) + 1] == n) continue;
        for (size_t b = 0; b + 1 < counts.size(); ++b) counts[b + 1] += counts[b];
        // Going forward through the keys and raising the start after each placement keeps keys of
        // equal digit in their former order. The later passes depend on that, because they must
        // not disturb what the lower digits have settled.
        for (const Key& k : keys) spare[counts[(k.bits >> shift) & digitMask]++] = k;
        // The result of a pass is always swapped back into keys, so a skipped pass needs no copy
        // and the sorted order ends up in keys however many passes ran.
        keys.swap(spare);
    }
}

}  // namespace

// The keys are sorted with the pairs' places beside them rather than through the pair pointers.
void QVPairPatternAlgo::SortPairsByDescendingLength(std::vector<QVPatternVectPair*>& pairs) {
    const size_t n = pairs.size();
    if (n < 2) return;
    std::vector<PlaceKey> keys(n);
    for (size_t i = 0; i < n; ++i) keys[i] = {LengthKey(pairs[i]->length), static_cast<std::uint32_t>(i)};
    SortKeys(keys);
    std::vector<QVPatternVectPair*> sorted(n);
    for (size_t i = 0; i < n; ++i) sorted[i] = pairs[keys[i].place];
    pairs.swap(sorted);
}

QVPairPatternAlgo::QVPairPatternAlgo(QVInputPatternData* data) : QVPatternAlgo(data) {}

QVPairPatternAlgo::QVPairPatternAlgo() = default;

// The groups are owned here, while m_pairs only points at pairs held elsewhere. The seed's
// instance belongs to m_seedInstance, which is destroyed before the base class is, so it is first
// taken out of the base's list, where it would otherwise remain as a dangling pointer.
QVPairPatternAlgo::~QVPairPatternAlgo() {
    for (QVPairGroup* g : m_groups) delete g;
    m_groups.clear();
    m_pairs.clear();
    if (m_seedInstance && m_instances.GetCount() > 0 && m_instances[0] == m_seedInstance.get()) m_instances.remove(0);
}

// Hands data to the application's pattern callback and returns its answer, which the callers read
// as go on (nonzero) or stop (0). What data points to depends on the step: the input data, a
// position, a count, a finished pattern or null.
int QVPairPatternAlgo::Notify(void* data) {
    return aqv_notify_application(CodeOf(PATTERN_EVENT_CATEGORY, "PATTERN_CALLBACK"), data);
}

// Null is returned both for a place out of range and for a place that holds no feature, so one
// null test at the caller covers both.
QVPatternInstanceTrait* QVPairPatternAlgo::FeatureAt(int position) {
    if (position < 0 || position >= static_cast<int>(m_positions.size())) return nullptr;
    return m_positions[static_cast<size_t>(position)];
}

void QVPairPatternAlgo::DeleteGroup(QVPairGroup* group) { delete group; }

// Fills m_positions and pos so that the same index means the same feature in both. The seed goes
// to place 0 and the other instances follow in the order of SortInstances, which must have run
// before. Fails without data, when the application refuses, or when there is no instance besides
// the seed, since then no pair exists.
int QVPairPatternAlgo::CollectPositions(std::vector<QVPosition>& pos) {
    if (!m_data) return 0;
    if (!Notify(m_data)) return 0;
    if (m_instances.GetCount() == 0) return 0;
    m_seedInstance = std::make_unique<QVPatternInstance>(m_data->GetSeed(), 0.0, QVVector());
    m_instances.InsertAt(m_seedInstance.get(), 0);
    // Groups of an earlier run refer to features by the old places, which are about to be
    // replaced, so they are deleted before m_positions is refilled.
    for (QVPairGroup* g : m_groups) delete g;
    m_groups.clear();
    const int n = m_instances.GetCount();
    m_positions.clear();
    for (int i = 0; i < n; ++i) {
        m_positions.push_back(m_instances[i]->GetFeature());
        // Clears what an earlier search may have left, as a feature still marked -1 would be
        // passed over as taken.
        if (m_positions.back()) m_positions.back()->SetMark(0);
    }
    pos.clear();
    // An instance without a feature still gets an entry, a default position, so that the indices
    // of pos and m_positions stay aligned.
    for (QVPatternInstanceTrait* t : m_positions) pos.push_back(t ? TraitAt(t) : QVPosition());
    // The application gets the address of a copy, so nothing it writes there reaches pos.
    for (QVPosition p : pos)
        if (!Notify(&p)) return 0;
    return 1;
}

int QVPairPatternAlgo::CollectPairs() {
    std::vector<QVPosition> pos;
    if (!CollectPositions(pos)) return 0;
    MakePairs(pos);
    return 1;
}

void QVPairPatternAlgo::MakePairs(const std::vector<QVPosition>& pos) {
    const int n = static_cast<int>(pos.size());
    // The pairs are made in the order (i, j) and sorted stably by descending length, which is the
    // order the runs take them in: the lengths are sorted first, beside the two positions, and the
    // store is then filled in that order, so that the runs and the groups read it in sequence.
    const size_t total = static_cast<size_t>(n) * static_cast<size_t>(n > 0 ? n - 1 : 0) / 2;
    std::vector<EndsKey> keys;
    keys.reserve(total);
    for (int i = 0; i < n; ++i) {
        const QVPosition& p = pos[static_cast<size_t>(i)];
        for (int j = i + 1; j < n; ++j)
            keys.push_back({LengthKey(p.distance(pos[static_cast<size_t>(j)])), static_cast<std::uint32_t>(i),
                            static_cast<std::uint32_t>(j)});
    }
    SortKeys(keys);
    // The store is filled completely before addresses are taken from it, because growing it could
    // move the pairs. m_pairs points into m_pairStore from here on, so the store must not be
    // changed while the pairs or the groups made of them are in use.
    m_pairStore.clear();
    m_pairStore.reserve(total);
    for (const EndsKey& k : keys) {
        const int i = static_cast<int>(k.first), j = static_cast<int>(k.second);
        // The vector runs from the first place to the second, and the first is always the lower
        // place. Its direction therefore follows the order of the instances and not the geometry,
        // which is why GroupRun also accepts the reversed vector.
        m_pairStore.emplace_back(pos[k.second] - pos[k.first], KeyLength(k.bits), i, j);
    }
    m_pairs.clear();
    m_pairs.reserve(m_pairStore.size());
    for (QVPatternVectPair& pair : m_pairStore) m_pairs.push_back(&pair);
    m_pairsSorted = true;
}

// Chooses how the linear and rectangular searches hold their groups. When a table of vector groups
// is there, m_byVector is set and no single pairs are made. Otherwise, or when m_groupByRuns asks
// for it, all pairs are made and grouped run by run. The SearchGroup functions, ForPairsOf and
// FirstFreePairTouching hide the difference from the pattern steps.
int QVPairPatternAlgo::PrepareGroups() {
    BuildInstances();
    SortInstances();
    m_byVector = false;
    m_vectorOrder.clear();
    if (m_groupByRuns) return CollectPairs();
    std::vector<QVPosition> pos;
    if (!CollectPositions(pos)) return 0;
    // The table tells the ends of a pair by their places: every place must hold a feature of its
    // own.
    std::vector<QVPatternInstanceTrait*> features(m_positions);
    // Works on a copy, because sorting m_positions itself would break the places. Equal pointers
    // become neighbours, so one pass finds a repeated feature, and two nulls count as a repeat as
    // well. The test of the front looks for a single null.
    std::sort(features.begin(), features.end());
    const bool distinct = std::adjacent_find(features.begin(), features.end()) == features.end() &&
                          (features.empty() || features.front() != nullptr);
    if (distinct) m_vectorGroups = QVPairVectorGroups::For(pos);
    m_byVector = m_vectorGroups != nullptr;
    if (!m_byVector) MakePairs(pos);
    return 1;
}

// Returns indices into the vector table in the order in which GroupRun would have made the same
// groups. The drops in GroupVectors and the ties in SortVectorGroups depend on this order, so both
// ways of grouping try the groups in the same sequence.
std::vector<size_t> QVPairPatternAlgo::VectorGroupsAsMade() const {
    std::vector<size_t> order(m_vectorGroups->Count());
    for (size_t g = 0; g < order.size(); ++g) order[g] = g;
    // The runs go from the longest pairs down, and a run makes its groups in the order of their
    // first pairs: longer front pairs first, then the fronts' positions.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const QVPatternVectPair& x = m_vectorGroups->At(a).front;
        const QVPatternVectPair& y = m_vectorGroups->At(b).front;
        if (x.length != y.length) return x.length > y.length;
        if (x.first != y.first) return x.first < y.first;
        return x.second < y.second;
    });
    return order;
}

// Larger groups come first, and among equals the shorter front pair, so that a basic pitch is
// tried before its multiples. Sizes and lengths 4/10, 4/5, 6/20 become 6/20, 4/5, 4/10. Full ties
// keep the order they came in.
void QVPairPatternAlgo::SortVectorGroups(std::vector<size_t>& order) const {
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const QVPairVectorGroups::Group& x = m_vectorGroups->At(a);
        const QVPairVectorGroups::Group& y = m_vectorGroups->At(b);
        if (x.size != y.size) return x.size > y.size;
        return x.front.length < y.front.length;
    });
}

// Here k counts groups in search order. For vector groups it goes through m_vectorOrder, which
// leaves out the dropped groups, and must not be used as an index into the table itself.
size_t QVPairPatternAlgo::SearchGroupCount() const { return m_byVector ? m_vectorOrder.size() : m_groups.size(); }

size_t QVPairPatternAlgo::SearchGroupSize(size_t k) const {
    return m_byVector ? m_vectorGroups->At(m_vectorOrder[k]).size : m_groups[k]->size();
}

QVVector QVPairPatternAlgo::SearchGroupFront(size_t k) const {
    if (m_byVector) return m_vectorGroups->At(m_vectorOrder[k]).front.vector;
    return m_groups[k]->empty() ? QVVector() : m_groups[k]->front()->vector;
}

// Visits the pairs of group k until visit answers false. That ends this group only: a caller that
// wants to end the whole search needs a flag of its own, as the status variable in the
// CreatePatterns methods.
template <class Visit>
void QVPairPatternAlgo::ForPairsOf(size_t k, Visit visit) {
    if (m_byVector) {
        for (const QVPatternVectPair& pair : m_vectorGroups->PairsOf(m_vectorOrder[k]))
            if (!visit(&pair)) return;
        return;
    }
    for (QVPatternVectPair* pair : *m_groups[k])
        if (!visit(pair)) return;
}

// Looks for the first pair of group k that has both ends free and one end at the feature of place
// a or b. For vector groups the answer points into m_touching, so it holds only until the next
// call; the rectangular search uses it before it asks again.
const QVPatternVectPair* QVPairPatternAlgo::FirstFreePairTouching(size_t k, int a, int b) {
    QVPatternInstanceTrait* fa = FeatureAt(a);
    QVPatternInstanceTrait* fb = FeatureAt(b);
    // Features are compared and not places, because in groups made by runs the same feature may
    // stand at more than one place.
    auto usable = [&](const QVPatternVectPair& q) {
        QVPatternInstanceTrait* f = FeatureAt(q.first);
        QVPatternInstanceTrait* s = FeatureAt(q.second);
        return f && s && !Taken(f) && !Taken(s) && (f == fa || f == fb || s == fa || s == fb);
    };
    if (m_byVector) {
        // Every place holds a feature of its own, so the pairs that touch the features are those
        // that touch the places.
        m_vectorGroups->PairsTouching(m_vectorOrder[k], a, b, m_touching);
        for (const QVPatternVectPair& q : m_touching)
            if (usable(q)) return &q;
        return nullptr;
    }
    for (QVPatternVectPair* q : *m_groups[k])
        if (usable(*q)) return q;
    return nullptr;
}

// Passes runs of pairs of nearly equal length to group, longest first. The callback must leave run
// empty, as GroupRun and GroupRunByChains do, because the next pair is appended to the same
// vector.
template <class Group>
void QVPairPatternAlgo::ForEachRun(Group group) {
    // Pairs made by CollectPairs come sorted; others are sorted here.
    if (!m_pairsSorted) SortPairsByDescendingLength(m_pairs);
    std::vector<QVPatternVectPair*> run;
    run.reserve(2000);
    for (QVPatternVectPair* pair : m_pairs) {
        // The length is compared with the first pair of the run and not with the last one, so
        // small steps cannot add up. With lengths 0, 0.6 and 1.2 tolerances below the first, the
        // third pair starts a new run.
        if (!run.empty() && !(std::fabs(pair->length - run.front()->length) < QV_RESABS)) group(run);
        run.push_back(pair);
    }
    if (!run.empty()) group(run);
}

// Puts the pairs of one run into groups of equal or opposite vectors. With the seed at 0 and
// features at 10 and -10 on a line, the pairs from the seed have vectors +10 and -10 and share a
// group. Only groups made from this run are searched, so a group never spans two runs. The new
// groups are owned by the caller's list.
int QVPairPatternAlgo::GroupRun(std::vector<QVPatternVectPair*>& run, std::vector<QVPairGroup*>& groups) {
    std::vector<QVPairGroup*> made;
    for (QVPatternVectPair* pair : run) {
        QVPairGroup* home = nullptr;
        const QVVector reversed = -pair->vector;
        for (QVPairGroup* g : made) {
            const QVVector& v = g->front()->vector;
            if (v == pair->vector || v == reversed) {
                home = g;
                break;
            }
        }
        if (!home) {
            home = new QVPairGroup;
            made.push_back(home);
            groups.push_back(home);
        }
        home->push_back(pair);
    }
    run.clear();
    return static_cast<int>(made.size());
}

// The circular search always works on single pairs, since neighbours on a circle are equally far
// apart but their vectors differ, and a grouping by vector would tear them apart.
int QVPairPatternAlgo::PreparePairs() {
    BuildInstances();
    SortInstances();
    return CollectPairs();
}

// Lists all features, the seed included, and takes the size of the first group as the reference
// for mode 2. That is the largest size only because the groups are already sorted. The reference
// is read again after the notification, so a value the application writes into it counts.
int QVPairPatternAlgo::BeginPatterns(QVTraitList& features, int& reference, int& gaps) {
    for (int i = 0; i < m_instances.GetCount(); ++i) features.Append(m_instances[i]->GetFeature());
    if (SearchGroupCount() == 0) return 0;
    reference = static_cast<int>(SearchGroupSize(0));
    if (!Notify(&reference)) return 0;
    gaps = m_data ? m_data->AreGapsAllowed() : 1;
    return 1;
}

int QVPairPatternAlgo::SortGroups() {
    if (m_byVector) {
        SortVectorGroups(m_vectorOrder);
        return 1;
    }
    // The comparison reads the front pair, so no group may be empty. GroupRun ensures this by
    // adding a pair to a group as soon as it makes one.
    std::stable_sort(m_groups.begin(), m_groups.end(), [](const QVPairGroup* a, const QVPairGroup* b) {
        if (a->size() != b->size()) return a->size() > b->size();
        return a->front()->length < b->front()->length;
    });
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Linear
// ---------------------------------------------------------------------------------------------

QVLinearPatternAlgoOptimal::QVLinearPatternAlgoOptimal(QVLinearPatternDataOptimal* data) : QVPairPatternAlgo(data) {
    if (!data) return;
    if (QVPatternInstanceTrait* seed = data->GetSeed()) m_seedParameter = seed->GetParameter();
    m_mode = data->GetMode();
    m_minimumCount = data->GetMinimumCount();
    m_renumber = data->GetRenumber();
}

int QVLinearPatternAlgoOptimal::Recognize(AQVList<QVLinearPattern*>& out) {
    if (!PrepareGroups() || !GroupPairs() || !SortGroups()) return 0;
    return CreatePatterns(out);
}

// Makes the groups and drops those too small for a pattern of the minimum count. A full row of n
// equally spaced features has n - 1 pairs of its pitch: features at 0, 10, 20 and 30 give three
// pairs of length 10. Dropped groups are deleted here, and the kept ones remain owned by m_groups.
int QVLinearPatternAlgoOptimal::GroupPairs() {
    if (m_byVector) return GroupVectors();
    int count = static_cast<int>(m_pairs.size());
    if (!Notify(&count) || count == 0) return 0;
    ForEachRun([this](std::vector<QVPatternVectPair*>& run) { GroupRun(run, m_groups); });
    if (!Notify(nullptr)) return 0;
    const int gaps = m_data->AreGapsAllowed();
    std::vector<QVPairGroup*> kept;
    for (size_t i = 0; i < m_groups.size(); ++i) {
        QVPairGroup* g = m_groups[i];
        const int s = static_cast<int>(g->size());
        bool drop;
        if (gaps == 1) {
            drop = s < m_minimumCount - 1;
            // Gaps spread a row over several small groups. Features at 0, 10, 30 and 40 with a
            // minimum of 4 give two pairs of 10, two of 30 and one each of 20 and 40, all below
            // three, yet they run the same way and so all stay.
            if (drop) {
                // A small group stays when another remaining group runs the same way.
                auto sameWay = [&](QVPairGroup* other) {
                    return other != g && parallel(other->front()->vector, g->front()->vector) == 1;
                };
                // Only groups after i are read from m_groups, because those before it may already
                // be deleted. The earlier survivors are looked up in kept.
                for (size_t k = 0; k < m_groups.size() && drop; ++k)
                    if (k > i && sameWay(m_groups[k])) drop = false;
                for (QVPairGroup* other : kept)
                    if (drop && sameWay(other)) drop = false;
            }
        } else {
            drop = s <= m_minimumCount - 1;
        }
        if (drop)
            DeleteGroup(g);
        else
            kept.push_back(g);
    }
    m_groups = kept;
    return 1;
}

// The drops of GroupPairs on the vector groups, taken in the order the runs make them.
int QVLinearPatternAlgoOptimal::GroupVectors() {
    const size_t n = m_positions.size();
    // The pairs themselves are not made in this mode, so their number is computed for the
    // notification. Five features give 5 * 4 / 2 = 10.
    int count = static_cast<int>(n * (n - 1) / 2);
    if (!Notify(&count) || count == 0) return 0;
    if (!Notify(nullptr)) return 0;
    const std::vector<size_t> made = VectorGroupsAsMade();
    const int gaps = m_data->AreGapsAllowed();
    m_vectorOrder.clear();
    for (size_t i = 0; i < made.size(); ++i) {
        const QVPairVectorGroups::Group& g = m_vectorGroups->At(made[i]);
        const int s = static_cast<int>(g.size);
        bool drop;
        if (gaps == 1) {
            drop = s < m_minimumCount - 1;
            auto sameWay = [&](size_t other) {
                return other != made[i] && parallel(m_vectorGroups->At(other).front.vector, g.front.vector) == 1;
            };
            for (size_t k = i + 1; k < made.size() && drop; ++k)
                if (sameWay(made[k])) drop = false;
            // m_vectorOrder holds the groups kept so far and plays the part of kept in GroupPairs.
            // A dropped group is only left out of it and remains in the table, so nothing is
            // deleted here.
            for (size_t other : m_vectorOrder)
                if (drop && sameWay(other)) drop = false;
        } else {
            drop = s <= m_minimumCount - 1;
        }
        if (!drop) m_vectorOrder.push_back(made[i]);
    }
    return 1;
}

// Tries the free pairs of the groups as the start of a row: the first feature as seed, the vector
// as axis, the length as pitch. A finished pattern takes its features out of candidates, so later
// pairs that touch them are skipped. The result is 1 even when no pattern was found, and 0 when
// the application refuses one; patterns appended before that stay in out.
int QVLinearPatternAlgoOptimal::CreatePatterns(AQVList<QVLinearPattern*>& out) {
    QVTraitList candidates;
    int reference = 0, gaps = 1;
    if (!BeginPatterns(candidates, reference, gaps)) return 0;
    int status = 1;
    for (size_t k = 0; k < SearchGroupCount() && status; ++k) {
        // Mode 2 accepts only groups as large as the reference. The sizes descend, so the first
        // smaller group ends the search.
        if (m_mode == 2 && static_cast<int>(SearchGroupSize(k)) < reference) break;
        // Candidates only leave: with one left no later pair can make a pattern.
        if (candidates.GetCount() <= 1) break;
        ForPairsOf(k, [&](const QVPatternVectPair* pair) {
            if (candidates.GetCount() <= 1) return false;
            QVPatternInstanceTrait* a = FeatureAt(pair->first);
            QVPatternInstanceTrait* b = FeatureAt(pair->second);
            if (!a || !b || Taken(a) || Taken(b)) return true;
            QVLinearPatternData data;
            data.SetSeed(a);
            data.SetAxis(pair->vector.get_coords());
            data.SetMaxSkip(-1);
            data.SetNumberOfFeatures(-1);
            data.SetPitch(pair->length);
            data.SetVariablePitch(0);
            // The seed is just the first feature of a pair and may lie in the middle of its row,
            // so the search has to go both ways from it.
            data.SetBothSides(1);
            data.SetFeatures(candidates);
            data.SetRenumber(m_renumber);
            data.SetGapsAllowed(gaps);
            QVLinearPattern* pattern = nullptr;
            aqv_pattern_recognize_linear(&data, &pattern);
            if (!pattern) return true;
            if (!Notify(pattern)) {
                delete pattern;
                status = 0;
                return false;
            }
            // Only mode 1 holds a pattern to the minimum count. The rejected pattern's features
            // are not marked, so they stay free for other pairs.
            if (m_mode == 1 && pattern->GetNumberOfFeatures() < m_minimumCount) {
                delete pattern;
                return true;
            }
            // From here on out holds the pattern, and the marks make the Taken test above skip the
            // remaining pairs of its features.
            TakeMembers(pattern, candidates);
            out.Append(pattern);
            return true;
        });
    }
    return status;
}

// ---------------------------------------------------------------------------------------------
// Rectangular
// ---------------------------------------------------------------------------------------------

QVRectPatternAlgoOptimal::QVRectPatternAlgoOptimal(QVRectPatternDataOptimal* data) : QVPairPatternAlgo(data) {
    if (!data) return;
    if (QVPatternInstanceTrait* seed = data->GetSeed()) m_seedParameter = seed->GetParameter();
    m_mode = data->GetMode();
    m_minimumRows = data->GetMinimumRows();
    m_minimumColumns = data->GetMinimumColumns();
    m_skewAllowed = data->GetSkewAllowed();
}

int QVRectPatternAlgoOptimal::Recognize(AQVList<QVRectPattern*>& out) {
    if (!PrepareGroups() || !GroupPairs() || !SortGroups()) return 0;
    return CreatePatterns(out);
}

int QVRectPatternAlgoOptimal::GroupPairs() {
    if (m_byVector) {
        const size_t n = m_positions.size();
        int count = static_cast<int>(n * (n - 1) / 2);
        if (!Notify(&count) || count == 0) return 0;
        // A group has to serve only one of the two directions, so the smaller of the two minimums
        // is the one that counts.
        const int m = std::min(m_minimumRows, m_minimumColumns);
        m_vectorOrder.clear();
        for (size_t g : VectorGroupsAsMade())
            if (m_data->AreGapsAllowed() != 0 || static_cast<int>(m_vectorGroups->At(g).size) > m - 1)
                m_vectorOrder.push_back(g);
        return 1;
    }
    int count = static_cast<int>(m_pairs.size());
    if (!Notify(&count) || count == 0) return 0;
    ForEachRun([this](std::vector<QVPatternVectPair*>& run) { GroupRun(run, m_groups); });
    if (m_data->AreGapsAllowed() == 0) {
        const int m = std::min(m_minimumRows, m_minimumColumns);
        std::vector<QVPairGroup*> kept;
        for (QVPairGroup* g : m_groups) {
            if (static_cast<int>(g->size()) <= m - 1)
                DeleteGroup(g);
            else
                kept.push_back(g);
        }
        m_groups = kept;
    }
    return 1;
}

// A pair gives the first axis and pitch, and a second pair that shares a feature with it gives the
// other. All groups are searched for that second pair, from the largest down, so the most frequent
// fitting direction wins. A found grid removes its features from candidates, and a refusal by the
// application ends the search with 0.
int QVRectPatternAlgoOptimal::CreatePatterns(AQVList<QVRectPattern*>& out) {
    QVTraitList candidates;
    int reference = 0, gaps = 1;
    if (!BeginPatterns(candidates, reference, gaps)) return 0;
    int status = 1;
    for (size_t k = 0; k < SearchGroupCount() && status; ++k) {
        if (SearchGroupSize(k) == 0) continue;
        const QVVector dir = SearchGroupFront(k);
        if (m_mode == 2 && static_cast<int>(SearchGroupSize(k)) < reference) break;
        // Candidates only leave: with one left no later pair can make a pattern.
        if (candidates.GetCount() <= 1) break;
        ForPairsOf(k, [&](const QVPatternVectPair* pair) {
            if (candidates.GetCount() <= 1) return false;
            // Here b is the pair's first feature and becomes the seed, so the first axis, whose
            // vector runs from first to second, starts at the seed and points to a.
            QVPatternInstanceTrait* a = FeatureAt(pair->second);
            QVPatternInstanceTrait* b = FeatureAt(pair->first);
            if (!a || !b || Taken(a) || Taken(b)) return true;
            const QVPatternVectPair* second = nullptr;
            for (size_t gi = 0; gi < SearchGroupCount() && !second; ++gi) {
                if (SearchGroupSize(gi) == 0) continue;
                // Every pair of a group runs the same way: one direction test serves the group.
                const QVVector v = SearchGroupFront(gi);
                // Take the pair (0,0)-(10,0) in a grid with pitches 10 and 20. The group of
                // (0,0)-(0,20) is perpendicular and passes, and the group of the diagonal
                // (0,0)-(10,20) passes only when skew is allowed. A parallel group never serves as
                // second axis.
                if (!(perpendicular(v, dir) || (m_skewAllowed && parallel(v, dir) == 0))) continue;
                second = FirstFreePairTouching(gi, pair->second, pair->first);
            }
            // In mode 1 a single row cannot satisfy two minimums of 2 or more, so the search is
            // spared. In the other cases it goes on with the second axis and pitch left unset.
            if (!second && m_mode == 1 && m_minimumRows >= 2 && m_minimumColumns >= 2) return true;
            QVRectPatternData data;
            data.SetSeed(b);
            data.SetAxis1(pair->vector.get_coords());
            data.SetPitch(0, pair->length);
            if (second) {
                data.SetAxis2(second->vector.get_coords());
                data.SetPitch(1, second->length);
            }
            data.SetBothSides(1);
            data.SetFeatures(candidates);
            data.SetGapsAllowed(gaps);
            QVRectPattern* pattern = nullptr;
            aqv_pattern_recognize_rectangular(&data, &pattern);
            if (!pattern) return true;
            if (!Notify(pattern)) {
                delete pattern;
                status = 0;
                return false;
            }
            if ((pattern->GetRows() >= m_minimumRows && pattern->GetColumns() >= m_minimumColumns) || m_mode != 1) {
                TakeMembers(pattern, candidates);
                out.Append(pattern);
            } else {
                delete pattern;
            }
            return true;
        });
    }
    return status;
}

// ---------------------------------------------------------------------------------------------
// Circular
// ---------------------------------------------------------------------------------------------

QVCircPatternAlgoOptimal::QVCircPatternAlgoOptimal(QVCircPatternDataOptimal* data) : QVPairPatternAlgo(data) {
    if (!data) return;
    if (QVPatternInstanceTrait* seed = data->GetSeed()) m_seedParameter = seed->GetParameter();
    m_mode = data->GetMode();
    m_minimumCount = data->GetMinimumCount();
    m_axis = QVUnitVector(QVVector(data->GetAxis()));
    m_centre = QVPosition(data->GetCentre());
}

// The split must come before the sort, because it appends groups and shrinks existing ones, and
// CreatePatterns relies on descending sizes.
int QVCircPatternAlgoOptimal::Recognize(AQVList<QVCircPattern*>& out) {
    if (!PreparePairs() || !GroupPairs() || !SplitGroupsByHull() || !SortGroups()) return 0;
    return CreatePatterns(out);
}

int QVCircPatternAlgoOptimal::GroupPairs() {
    int count = static_cast<int>(m_pairs.size());
    if (!Notify(&count) || count == 0) return 0;
    ForEachRun([this](std::vector<QVPatternVectPair*>& run) { GroupRunByChains(run, m_groups); });
    if (!Notify(nullptr)) return 0;
    // Mode 1 keeps only groups that can hold the minimum: an open arc of 4 equally spaced features
    // has 3 chords between neighbours. The step fails when no group is left. In other modes every
    // group goes on.
    if (m_mode == 1) {
        std::vector<QVPairGroup*> kept;
        for (QVPairGroup* g : m_groups) {
            if (static_cast<int>(g->size()) >= m_minimumCount - 1 && !HasCrossingOrCollinearPairs(*g))
                kept.push_back(g);
            else
                DeleteGroup(g);
        }
        m_groups = kept;
        if (m_groups.empty()) return 0;
    }
    return 1;
}

// Measures how strongly the pairs of a group meet at their features. For each pair it counts
// itself and the later pairs at its second feature (j) and at its first (k); the result rises to
// the larger one when both exceed it. The chain A-B, B-C gives 2, and a further pair B-D gives 3.
int QVCircPatternAlgoOptimal::ChainValence(const QVPairGroup& pairs) {
    int count = 0;
    for (size_t p = 0; p < pairs.size(); ++p) {
        QVPatternInstanceTrait* r = FeatureAt(pairs[p]->second);
        QVPatternInstanceTrait* s = FeatureAt(pairs[p]->first);
        if (!r || !s) continue;
        int j = 1, k = 1;
        for (size_t q = p + 1; q < pairs.size(); ++q) {
            QVPatternInstanceTrait* a = FeatureAt(pairs[q]->first);
            QVPatternInstanceTrait* b = FeatureAt(pairs[q]->second);
            if (!a || !b) continue;
            if (a == r || b == r)
                ++j;
            else if (a == s || b == s)
                ++k;
        }
        if (count < j && count < k) count = std::max(j, k);
    }
    return count;
}

int QVCircPatternAlgoOptimal::GroupRunByChains(std::vector<QVPatternVectPair*>& run, std::vector<QVPairGroup*>& groups) {
    // The valence of a group with one more pair, from counts kept per pair of the group: for each
    // pair, 1 plus the later pairs that touch its second feature (j), and 1 plus those that touch
    // its first feature but not its second (k). Appending a pair only raises the counts of the
    // pairs it touches, so the test costs one pass over the group instead of a pass per pair.
    struct Chain {
        QVPairGroup* group;
        std::vector<int> j, k;
    };
    std::vector<Chain> made;
    made.reserve(1000);
    // A pair joins the first group whose valence stays at 2 or less with it, as on a circle a
    // feature meets the chords to its two neighbours. The four sides of a square all end up in one
    // group, while a third equally long pair at a corner of the first side is refused with valence
    // 3 and looks further.
    for (QVPatternVectPair* pair : run) {
        QVPatternInstanceTrait* pa = FeatureAt(pair->first);
        QVPatternInstanceTrait* pb = FeatureAt(pair->second);
        Chain* home = nullptr;
        for (Chain& c : made) {
            if (c.group->empty()) continue;
            int count = 0;
            const bool present = pa && pb;
            for (size_t p = 0; p < c.group->size(); ++p) {
                QVPatternInstanceTrait* r = FeatureAt((*c.group)[p]->second);
                QVPatternInstanceTrait* s = FeatureAt((*c.group)[p]->first);
                if (!r || !s) continue;
                // These are copies, as the pair is only on trial; the stored counts are raised
                // below, once its group is settled.
                int j = c.j[p], k = c.k[p];
                if (present && (pa == r || pb == r))
                    ++j;
                else if (present && (pa == s || pb == s))
                    ++k;
                if (count < j && count < k) count = std::max(j, k);
            }
            // The new pair would be the last of the group, with no later pairs and so with both
            // counts at 1, which lifts a result of 0 to 1.
            if (present && count < 1) count = 1;
            if (count <= 2) {
                home = &c;
                break;
            }
        }
        if (!home) {
            made.push_back({new QVPairGroup, {}, {}});
            groups.push_back(made.back().group);
            // The pointer is taken after push_back, since growing made can move its entries. The
            // groups themselves are separate objects and keep their addresses.
            home = &made.back();
        }
        if (pa && pb)
            for (size_t p = 0; p < home->group->size(); ++p) {
                QVPatternInstanceTrait* r = FeatureAt((*home->group)[p]->second);
                QVPatternInstanceTrait* s = FeatureAt((*home->group)[p]->first);
                if (pa == r || pb == r)
                    ++home->j[p];
                else if (pa == s || pb == s)
                    ++home->k[p];
            }
        home->group->push_back(pair);
        home->j.push_back(1);
        home->k.push_back(1);
    }
    run.clear();
    return static_cast<int>(made.size());
}

// Tells whether a group cannot be the neighbour chords of one circle. The diagonals of a regular
// pentagon are equally long and form a closed chain like its sides, but they cross each other, so
// their group is refused while the sides pass.
int QVCircPatternAlgoOptimal::HasCrossingOrCollinearPairs(const QVPairGroup& group) {
    auto unit = [](const QVPosition& from, const QVPosition& to) { return normalise(to - from); };
    // Two unit vectors are opposite when their dot product is -1 within 1e-8. Seen from the
    // crossing point, the two ends of a pair lie in opposite directions only when the point is
    // between them.
    auto opposite = [](const QVUnitVector& a, const QVUnitVector& b) {
        return std::fabs(a.x() * b.x() + a.y() * b.y() + a.z() * b.z() + 1.0) < 1e-8;
    };
    for (size_t p = 0; p < group.size(); ++p) {
        QVPatternInstanceTrait* f1 = FeatureAt(group[p]->second);
        QVPatternInstanceTrait* f2 = FeatureAt(group[p]->first);
        if (!f1 || !f2) continue;
        const QVPosition F1 = TraitAt(f1), F2 = TraitAt(f2);
        const QVUnitVector u = unit(F1, F2);
        int c = 0;
        for (size_t q = p + 1; q < group.size(); ++q) {
            QVPatternInstanceTrait* g1 = FeatureAt(group[q]->second);
            QVPatternInstanceTrait* g2 = FeatureAt(group[q]->first);
            // Pairs that share a feature are left out, because neighbouring chords meet there
            // without crossing.
            if (!g1 || !g2 || g1 == f1 || g1 == f2 || g2 == f1 || g2 == f2) continue;
            const QVPosition G1 = TraitAt(g1), G2 = TraitAt(g2);
            const QVUnitVector v = unit(G1, G2);
            QVPosition x;
            if (QVIntersectLineLine(F1, G1, u, v, x) && opposite(unit(x, F2), unit(x, F1)) &&
                opposite(unit(x, G2), unit(x, G1)))
                return 1;
            // Counts the pairs that lie on the line of pair p. The second one settles it, since a
            // line meets a circle in two points at most; a single one is let through.
            if (parallel(u, v) == 1 && parallel(unit(G1, F1), unit(G1, F2)) == 1 && ++c >= 2) return 1;
        }
    }
    return 0;
}

// Flattens the points by zeroing one coordinate, trying z, x and y until the points are not all on
// one line. The points (5,0,0), (5,1,0) and (5,0,1) collapse to a line for z = 0 but not for x =
// 0, so the reference is the y axis. It returns 0 for fewer than two points or when all three
// tries are collinear.
int QVCircPatternAlgoOptimal::ProjectToCoordinatePlane(const std::vector<QVPosition>& positions,
                                                       std::vector<QVPosition>& out, QVVector& reference) {
    if (positions.size() < 2) return 0;
    reference = QVVector();
    PointSetUtil util;
    const int zeroed[3] = {2, 0, 1};  // z = 0, then x = 0, then y = 0
    const QVVector references[3] = {QVVector(1, 0, 0), QVVector(0, 1, 0), QVVector(0, 0, 1)};
    for (int k = 0; k < 3; ++k) {
        std::vector<QVPosition> projected = positions;
        for (QVPosition& p : projected) p[zeroed[k]] = 0.0;
        if (util.ArePositionsCollinear(projected.data(), static_cast<int>(projected.size()))) continue;
        reference = references[k];
        out = projected;
        return 1;
    }
    return 0;
}

// Separates circles of equal chord length that ended up in one group: pairs that touch a point the
// hull fit puts into removed move to a new group. The new group goes to the end of m_groups and is
// reached by this same loop, so it can be split again. The loop therefore goes by index, as an
// iterator would not survive the push_back.
int QVCircPatternAlgoOptimal::SplitGroupsByHull() {
    for (size_t gi = 0; gi < m_groups.size(); ++gi) {
        QVPairGroup* group = m_groups[gi];
        std::vector<QVPosition> ends;
        for (QVPatternVectPair* pair : *group) {
            if (QVPatternInstanceTrait* f = FeatureAt(pair->first)) ends.push_back(TraitAt(f));
            if (QVPatternInstanceTrait* s = FeatureAt(pair->second)) ends.push_back(TraitAt(s));
        }
        std::vector<QVPosition> projected;
        QVVector reference;
        // Points that are collinear in all three planes have no usable hull, and their group stays
        // whole.
        if (!ProjectToCoordinatePlane(ends, projected, reference)) continue;
        AQV_Lin_List points, removed;
        // The lists hold addresses into projected, so that vector must stay unchanged until the
        // removed points have been compared.
        for (QVPosition& p : projected) points.add(&p);
        QVConvexHull hull;
        if (!hull.FitConvexHull2D(reference, points, removed) || removed.num_entry() == 0) continue;
        // The two coordinates of the projection plane.
        const int c0 = reference.x() != 0.0 ? 0 : (reference.y() != 0.0 ? 1 : 0);
        const int c1 = reference.x() != 0.0 ? 1 : (reference.y() != 0.0 ? 2 : 2);
        auto* split = new QVPairGroup;
        for (int h = 0; h < removed.num_entry(); ++h) {
            const QVPosition* hp = static_cast<const QVPosition*>(removed[h]);
            if (!hp) continue;
            for (size_t p = 0; p < group->size();) {
                QVPatternInstanceTrait* f = FeatureAt((*group)[p]->first);
                QVPatternInstanceTrait* s = FeatureAt((*group)[p]->second);
                auto same = [&](QVPatternInstanceTrait* t) {
                    const QVPosition q = TraitAt(t);
                    // Only the two coordinates of the plane are compared, because the third was
                    // zeroed in the projected point but not in the feature's position.
                    return std::fabs(q[c0] - (*hp)[c0]) < QV_RESABS && std::fabs(q[c1] - (*hp)[c1]) < QV_RESABS;
                };
                if (f && s && (same(f) || same(s))) {
                    split->push_back((*group)[p]);
                    group->erase(group->begin() + static_cast<long>(p));
                } else {
                    ++p;
                }
            }
        }
        // When every pair touched a removed point, nothing would remain to separate, so the pairs
        // go back and the group stays as one, though their order in it may have changed.
        if (!group->empty()) {
            m_groups.push_back(split);
        } else {
            group->insert(group->end(), split->begin(), split->end());
            delete split;
        }
    }
    return 1;
}

int QVCircPatternAlgoOptimal::SortGroups() {
    std::stable_sort(m_groups.begin(), m_groups.end(), [](const QVPairGroup* x, const QVPairGroup* y) {
        if (!x || !y || x->empty() || y->empty()) return false;
        if (x->size() != y->size()) return x->size() > y->size();
        // Lengths that differ by no more than QV_RESABS do not decide the order, unlike in the
        // base class, where the exact lengths are compared.
        return x->front()->length < y->front()->length - QV_RESABS;
    });
    return 1;
}

// Checks that the pair is the step between neighbours of the pattern, judged by the first two
// adjacent members that are both present. On a circle of six features with radius 10 neighbours
// are 10 apart and every second one 17.32, so a pair of 17.32 does not match. Without two adjacent
// members the answer is 0.
int QVCircPatternAlgoOptimal::ChordMatchesPair(const QVPatternVectPair& pair, QVCircPattern* pattern) {
    QVTraitList& members = pattern->GetInstances();
    for (int i = 0; i + 1 < members.GetCount(); ++i) {
        if (!members[i] || !members[i + 1]) continue;
        const double d = TraitAt(members[i]).distance(TraitAt(members[i + 1]));
        return std::fabs(d - pair.length) < QV_RESABS ? 1 : 0;
    }
    return 0;
}

// Puts free features into the empty places of a found circle. Place k is expected where the first
// member lands after a turn by k times the pitch about the axis, for example at 180 degrees for
// place 3 and a pitch of 60. Without a member at place 0 there is nothing to turn, and the pattern
// stays as it is.
void QVCircPatternAlgoOptimal::FillEmptyPlaces(const QVTraitList& freeFeatures, QVPatternInstanceTrait* seed,
                                               QVCircPattern*& pattern) {
    if (!pattern || !seed) return;
    QVTraitList members = pattern->GetInstances();
    std::vector<int> empty;
    for (int i = 0; i < members.GetCount(); ++i)
        if (!members[i]) empty.push_back(i);
    if (empty.empty() || !members[0]) return;
    const QVPosition first = TraitAt(members[0]);
    const QVUnitVector axis = normalise(QVVector(pattern->GetAxis()));
    const QVPosition centre(pattern->GetCentre());
    QVFeatureParameter* seedParameter = seed->GetParameter();
    int filled = 0;
    for (int k : empty) {
        const QVPosition expected = first * GetRotateTransf(k * pattern->GetAngularPitch(), centre, axis);
        for (int i = 0; i < freeFeatures.GetCount(); ++i) {
            QVPatternInstanceTrait* f = freeFeatures[i];
            if (!f || NearlyTaken(f) || members.Find(f, nullptr)) continue;
            if (!(TraitAt(f) == expected)) continue;
            // A feature at an empty place joins only when it is equal to the seed: a hole of another
            // kind or size at a bolt circle's free place is no member of it.
            double matrix[16];
            // A turn by 0 gives the identity matrix, so the two parameters are compared as they
            // stand.
            TransfToMatrix(GetRotateTransf(0.0, centre, axis), matrix);
            if (!seedParameter || !seedParameter->Matches(f->GetParameter(), matrix)) continue;
            // The null is removed and the feature inserted at the same index, so the places after
            // it keep their numbers and the remaining entries of empty stay valid.
            members.remove(k);
            members.InsertAt(f, k);
            ++filled;
            break;
        }
    }
    if (filled == 0) return;
    // The pattern is replaced by a new one with the filled list and the raised count. The old one
    // is deleted, and the caller's pointer, passed by reference, then names the new one.
    auto* replaced = new QVCircPattern(members, seed, pattern->GetCentre(), pattern->GetRadius(),
                                       pattern->GetAngularPitch(), QVVector(pattern->GetAxis()),
                                       pattern->GetNumberOfFeatures() + filled);
    delete pattern;
    pattern = replaced;
}

// Two lists are kept: freeList with all features not yet in a pattern, which the circle is
// searched in, and candidates with those of the current group. The result is 1 even when no circle
// was found; a refusal by the application returns 0 at once and leaves earlier patterns in out.
int QVCircPatternAlgoOptimal::CreatePatterns(AQVList<QVCircPattern*>& out) {
    QVTraitList freeList;
    int reference = 0, gaps = 1;
    if (!BeginPatterns(freeList, reference, gaps)) return 0;
    int found = 0;
    for (QVPairGroup* group : m_groups) {
        QVTraitList candidates;
        for (QVPatternVectPair* pair : *group)
            for (int end : {pair->first, pair->second}) {
                QVPatternInstanceTrait* f = FeatureAt(end);
                if (f && !NearlyTaken(f)) candidates.AddUnique(f);
            }
        // In mode 2 the reference sinks until a group yields a pattern. With sizes 6, 4 and 3 and
        // nothing found among the 6, the group of 4 is tried; if it gives a circle, the group of 3
        // ends the search.
        if (m_mode == 2 && static_cast<int>(group->size()) < reference) {
            if (found == 1) break;
            reference = static_cast<int>(group->size());
        }
        for (QVPatternVectPair* pair : *group) {
            if (freeList.GetCount() <= 1 || candidates.GetCount() == 0) break;
            QVPatternInstanceTrait* a = FeatureAt(pair->second);
            QVPatternInstanceTrait* b = FeatureAt(pair->first);
            if (!a || !b || Taken(a) || Taken(b)) continue;
            QVCircPatternData data;
            data.SetPitch(0.0);
            data.SetMaxSkip(-1);
            data.SetVariablePitch(0);
            data.SetBothSides(1);
            data.SetRenumber(1);
            data.SetPitchTolerance(m_tolerance);
            const QVUnitVector unitAxis = normalise(m_axis);
            if (!(unitAxis == QVNullUnitVector)) {
                // The given centre is moved along the axis into the plane of feature a, so circles
                // at different heights can share one axis. With centre (0,0,0), the z axis and a
                // at (10,0,5) the centre becomes (0,0,5). Without an axis the circle is left to
                // the search.
                const QVPosition c = m_centre.project_on_plane(TraitAt(a), unitAxis);
                data.SetCentreAndAxis(c.get_coords(), unitAxis.get_coords());
            }
            data.SetFeatures(candidates);
            // The seed is read while the data holds the group's candidates, before the free list
            // replaces them. FillEmptyPlaces compares other features with this one.
            QVPatternInstanceTrait* seed = data.GetSeed();
            data.SetFeatures(freeList);
            data.SetGapsAllowed(gaps);
            QVCircPattern* pattern = nullptr;
            aqv_pattern_recognize_circular(&data, &pattern);
            if (!pattern) continue;
            if (!Notify(pattern)) {
                delete pattern;
                return 0;
            }
            // A mismatch gives up the whole group, not just this pair, since its chords are all
            // about equally long.
            if (m_mode == 2 && !ChordMatchesPair(*pair, pattern)) {
                delete pattern;
                break;
            }
            // This must come before the test of the minimum, as the filled places count: five
            // members and one filled place satisfy a minimum of 6.
            FillEmptyPlaces(freeList, seed, pattern);
            if (m_mode == 1 && pattern->GetNumberOfFeatures() < m_minimumCount) {
                delete pattern;
                continue;
            }
            TakeMembers(pattern, freeList);
            // TakeMembers has filtered only freeList. The marks it set are used here to drop the
            // same features from candidates, whose emptiness ends the group.
            for (int i = 0; i < candidates.GetCount();) {
                if (Taken(candidates[i]))
                    candidates.remove(i);
                else
                    ++i;
            }
            out.Append(pattern);
            found = 1;
        }
    }
    return 1;
}
