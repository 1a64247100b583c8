// Pockets grown from bottom faces: the builders on the inner loops, the wall regions and the outer
// boundary of one bottom face, the pass over the sorted bottom faces with its progress events,
// the regrowth on faces freed later, and phase one, which grows plain bottom faces before blend
// bottom faces.
#include <climits>
#include <map>
#include <tuple>
#include <vector>

#include "MIL/para/MDL/AqvNotification.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketEvents.h"
#include "pockets/model/McPocketRunCache.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "profiles/QVFaceUtil.h"
#include "profiles/QVRegion.h"

namespace {

// Returns the application's answer to the event. The callers below treat 0 as a request to stop:
// the loop builders return without a pocket, the bottom-face pass skips its loop or breaks out of
// it.
int Notify(McPocketEvent event, void* data) {
    return aqv_notify_application(McPocketEventCode(event), data);
}

// The face handle goes with the event.
int NotifyFace(const QVFace& face) {
    // The event data is a non-const pointer, so a local copy is passed; it lives only until the
    // call returns. The inner-loop, region and outer-loop builders each send this event, so one
    // bottom face can raise it several times.
    QVFace handle(face);
    return Notify(QVMCPOCKET_FACE_PROCESSED, &handle);
}

QVTagList LoopCoEdges(int loop) {
    QVTagList coedges;
    QVLoop(loop).GetCoEdges(coedges);
    return coedges;
}

// The wall-side lists of the pockets: lists 1, 2 and 7.
void AddWallSideFaces(const AQVList<QVMcPocketFeature*>& pockets, AQVList<int>& faces) {
    // Null pockets are skipped, and a face found on several pockets or lists is added once. The
    // bottom-face pass uses the result to know which faces already serve as walls.
    for (int i = 0; i < pockets.GetCount(); ++i) {
        if (!pockets[i])
            continue;
        faces.AddAllUnique(pockets[i]->GetFaceList1());
        faces.AddAllUnique(pockets[i]->GetFaceList2());
        faces.AddAllUnique(pockets[i]->GetFaceList7());
    }
}

// The faces of the second list that share an edge with the face.
int SharesEdge(int a, int b) {
    // A tag of 0 answers 0 before the cache is asked. CollectGroupCoEdges relies on this: when
    // FindGroupFarFace finds nothing and returns 0, no further coedge joins the group.
    return a && b && McPocketRunCache::GetSharedEdges(QVFace(a), QVFace(b)).num_entry() > 0 ? 1 : 0;
}

// The adjacency answers of the sort under way on this thread, if any: the sort asks many pairs
// among the same faces, the body's top face with its many inner loops among them.
thread_local FaceAdjacencyMemo* t_sortAdjacency = nullptr;

int AreAdjacent(const QVFace& a, const QVFace& b) {
    // The memo is used only while RunBottomFacePass has installed it for its sort; a comparison
    // made at any other time goes to the run cache and gets its answer there.
    if (t_sortAdjacency) return t_sortAdjacency->SharesEdge(MILFace(a.GetTag()), MILFace(b.GetTag()));
    return McPocketRunCache::GetSharedEdges(a, b).num_entry() > 0 ? 1 : 0;
}

// The length of an outer loop is its number of edges, not a distance.
int OuterLoopSize(const QVFace& face) {
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, nullptr);
    return outer.num_entry();
}

} // namespace

namespace {

// What the phase-one order reads of a record besides its face: the obstruction answer (found, and
// its value) and the record's values, each rule's in the order the rules read them.
struct PhaseOneKeys {
    // The obstruction rule applies only when both records have an answer, so "no answer" has to be
    // kept apart from an answer of 0.
    int blockedFound = 0;
    int blocked = 0;
    int excluded = 0;
    // Ranks and the marker sort ascending and the values descending: rank1 of 1 is grown before 2,
    // while value3 of 2 is grown before 1. Value6 counts only together with the area.
    int rank1 = 0;
    int value3 = 0;
    int value7 = 0;
    int value4 = 0;
    int value6 = 0;
    int value1 = 0;
    int value5 = 0;
    int rank2 = 0;
    int marker = 0;
};

// The tuple holds references into k and must not outlive it. Every field the comparison reads has
// to be listed here: a field left out would put records that differ in it into one tie class, and
// the sort would then not compare them.
auto KeyTuple(const PhaseOneKeys& k) {
    return std::tie(k.blockedFound, k.blocked, k.excluded, k.rank1, k.value3, k.value7, k.value4, k.value6, k.value1,
                    k.value5, k.rank2, k.marker);
}

// This ordering serves only as the key order of the map that numbers the tie classes. It is not
// the growth order, which ComparePhaseOne decides.
bool operator<(const PhaseOneKeys& a, const PhaseOneKeys& b) { return KeyTuple(a) < KeyTuple(b); }

PhaseOneKeys PhaseOneKeysOf(const McPocketBottomFace& r) {
    PhaseOneKeys k;
    // The answer is looked up by face tag in a global map, so the keys reflect what the map holds
    // at this moment; they must be read after the faces have been classified by obstruction.
    k.blockedFound = g_bottomFaceBlocked.Lookup(r.Face.GetTag(), k.blocked) ? 1 : 0;
    // A fixed 0 keeps two records without an answer equal in this field, so they can still fall
    // into the same tie class.
    if (!k.blockedFound)
        k.blocked = 0;
    // A marker of INT_MAX puts the record behind every record with another marker, unless the
    // obstruction rule has already decided.
    k.excluded = r.Marker == INT_MAX ? 1 : 0;
    k.rank1 = r.Rank1;
    k.value3 = r.Value3;
    k.value7 = r.Value7;
    k.value4 = r.Value4;
    k.value6 = r.Value6;
    k.value1 = r.Value1;
    k.value5 = r.Value5;
    k.rank2 = r.Rank2;
    k.marker = r.Marker;
    return k;
}

// The phase-one order of two records with their keys. Two records with equal keys answer 1 from
// the keys alone, asking neither an area nor the adjacency.
int ComparePhaseOne(McPocketBottomFace& a, const PhaseOneKeys& ka, McPocketBottomFace& b, const PhaseOneKeys& kb) {
    // A result of 1 means a is grown before b, and -1 the reverse. The rules run from strongest to
    // weakest and the first that decides ends the comparison. With only one obstruction answer
    // known, this rule is passed over.
    if (ka.blockedFound && kb.blockedFound) {
        if (ka.blocked == 0 && kb.blocked == 1)
            return 1;
        if (ka.blocked == 1 && kb.blocked == 0)
            return -1;
    }
    if (ka.excluded != kb.excluded)
        return ka.excluded ? -1 : 1;
    // Example: with Rank1 of 1 against 2 the first record wins whatever its later values are; with
    // equal Rank1, Value3 of 5 against 3 wins.
    if (ka.rank1 != kb.rank1)
        return ka.rank1 < kb.rank1 ? 1 : -1;
    if (ka.value3 != kb.value3)
        return ka.value3 > kb.value3 ? 1 : -1;
    if (ka.value7 != kb.value7)
        return ka.value7 > kb.value7 ? 1 : -1;
    // Whether the two faces share an edge, found only when a rule below needs it: the sort asks
    // for many pairs, and the walk of the coedges is the dearest step of a comparison.
    int adjacentKnown = 0, adjacentValue = 0;
    // The flag is separate from the value because "not adjacent" is a valid answer of 0 that
    // should not be asked for again when the second rule needs it.
    auto adjacent = [&] {
        if (!adjacentKnown) {
            adjacentValue = AreAdjacent(a.Face, b.Face);
            adjacentKnown = 1;
        }
        return adjacentValue;
    };
    // The areas too are asked only when a rule needs them: a holed face's area is that of a sheet
    // made inside its outer loop. A record gives the same area whenever it is first asked.
    auto areaA = [&a] { return a.GetArea(); };
    auto areaB = [&b] { return b.GetArea(); };
    if (ka.value4 > kb.value4 && kb.marker < ka.marker && kb.rank2 < ka.rank2 && areaA() < areaB() - 1e-8 &&
        adjacent())
        return -1;
    if (ka.value4 != kb.value4)
        return ka.value4 > kb.value4 ? 1 : -1;
    // Value6 and the area must agree before this rule decides. With Value6 of 3 against 1 and
    // areas of 50 against 20 the first record wins; with areas of 20 against 50 neither test holds
    // and the later rules decide. The 1e-8 margin keeps rounding noise between equal areas from
    // counting as a difference.
    if (ka.value4 == 0 && kb.value4 == 0) {
        if (kb.value6 < ka.value6 && areaA() > areaB() + 1e-8)
            return 1;
        if (ka.value6 < kb.value6 && areaA() < areaB() - 1e-8)
            return -1;
    }
    // Between adjacent faces a record ranked first on both the second direction and the marker is
    // grown first when its outer loop is the longer; neither rule applies unless one record is so
    // ranked, and only then is the adjacency asked.
    const bool aRankedFirst = ka.rank2 < kb.rank2 && ka.marker < kb.marker;
    const bool bRankedFirst = kb.rank2 < ka.rank2 && kb.marker < ka.marker;
    if ((aRankedFirst || bRankedFirst) && adjacent()) {
        // Example: a is ranked first and has 8 outer edges against 4, so a is grown first. With 4
        // against 8 nothing is decided here, and value1 is compared next.
        const int na = OuterLoopSize(a.Face);
        const int nb = OuterLoopSize(b.Face);
        if (aRankedFirst && nb < na)
            return 1;
        if (bRankedFirst && na < nb)
            return -1;
    }
    if (ka.value1 != kb.value1)
        return ka.value1 > kb.value1 ? 1 : -1;
    if (ka.value5 != kb.value5)
        return ka.value5 > kb.value5 ? 1 : -1;
    if (ka.rank2 != kb.rank2)
        return ka.rank2 < kb.rank2 ? 1 : -1;
    if (ka.marker != kb.marker)
        return ka.marker < kb.marker ? 1 : -1;
    return 1;
}

} // namespace

// Builds the keys afresh on each call, which suits a single comparison; the sort reads them once
// per record instead. A null record compares as 0 with anything.
int CompareBottomFacesForPhaseOne(McPocketBottomFace* a, McPocketBottomFace* b) {
    if (!a || !b)
        return 0;
    return ComparePhaseOne(*a, PhaseOneKeysOf(*a), *b, PhaseOneKeysOf(*b));
}

// The sort moves indices, not records, so keys and classes stay aligned with items throughout. The
// list is refilled from the sorted indices at the end and keeps its length, null records included.
void SortBottomFacesForPhaseOne(AQVList<McPocketBottomFace*>& records) {
    const int n = records.GetCount();
    if (n == 0)
        return;
    // The records, their keys and their tie classes in contiguous arrays, read once: records with
    // equal keys answer 1 asked either way round and ask nothing, so the sort need not compare
    // them (a null record is in no class).
    std::vector<McPocketBottomFace*> items;
    std::vector<PhaseOneKeys> keys;
    std::vector<int> classes;
    items.reserve(static_cast<std::size_t>(n));
    keys.reserve(static_cast<std::size_t>(n));
    classes.reserve(static_cast<std::size_t>(n));
    std::map<PhaseOneKeys, int> classOfKeys;
    for (int i = 0; i < n; ++i) {
        McPocketBottomFace* record = records[i];
        items.push_back(record);
        // A null record gets default keys as a placeholder, so that position i means the same
        // record in all three arrays.
        keys.push_back(record ? PhaseOneKeysOf(*record) : PhaseOneKeys());
        // A new key takes the current map size as its class, and a known key returns the class it
        // already has. Keys K1, K2, K1 give classes 0, 1, 0, so the first and third records are
        // tied.
        classes.push_back(record ? classOfKeys.emplace(keys.back(), static_cast<int>(classOfKeys.size())).first->second
                                 : -1);
    }
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        order[static_cast<std::size_t>(i)] = i;
    auto compare = [&](int x, int y) {
        if (!items[x] || !items[y])
            return 0;
        return ComparePhaseOne(*items[x], keys[x], *items[y], keys[y]);
    };
    // The test against 0 keeps two null records, both of class -1, from counting as tied.
    auto tied = [&](int x, int y) { return classes[x] >= 0 && classes[x] == classes[y]; };
    aqv_detail::QuickSortTies(order, 0, n - 1, compare, tied);
    records.RemoveAll();
    for (int i : order)
        records.Append(items[static_cast<std::size_t>(i)]);
}

// The return value is the number of pockets looked at, null ones included, and not the number of
// faces found.
int CollectChamferFaces(const AQVList<QVMcPocketFeature*>& pockets, AQVList<int>& faces) {
    for (int i = 0; i < pockets.GetCount(); ++i) {
        QVMcPocketFeature* p = pockets[i];
        if (!p)
            continue;
        const AQVList<CflFeature*>& blends = p->GetCflFeatures();
        for (int k = 0; k < blends.GetCount(); ++k) {
            CflFeature* x = blends[k];
            // Only features of type 2 that carry data contribute, each with the first of its blend
            // faces.
            if (!x || x->GetType() != 2 || !x->GetData())
                continue;
            const AQVList<int>& own = x->GetData()->GetBlendFaces();
            faces.AddUnique(own.GetCount() > 0 ? own[0] : 0);
        }
    }
    return pockets.GetCount();
}

// --- Builders on the loops of one bottom face ---------------------------------------------------

AQVList<QVMcPocketFeature*> McBlindPocketRecognizer::BuildInnerLoopPockets(const QVFace& face, int& found,
                                                                         int keepBare, int search, int regrown) {
    AQVList<QVMcPocketFeature*> result;
    // An answer of 0 from the application gives an empty list without touching the loops. The
    // region and outer-loop builders begin with the same test.
    if (face.IsNull() || NotifyFace(face) == 0)
        return result;
    QVTagList inner;
    GetFaceOuterInnerLoops(face, nullptr, &inner);
    AQVList<QVMcPocketFeature*> split;
    for (int l = 0; l < inner.num_entry(); ++l) {
        const QVTagList coedges = LoopCoEdges(inner[l]);
        QVMcPocketFeature* pocket = nullptr;
        {
            McPocketRecord candidate;
            // A pocket has to pass three stages in this order: the candidate is filled from the
            // loop's coedges, its axis is computed on that candidate, and the acceptance step sets
            // the pocket. A failure at any stage leaves the loop unmarked, so
            // BuildPocketsOnOpenLoops can try it later.
            if (!FillPocketCandidate(face.GetTag(), coedges, 1, found, &candidate) ||
                !ComputePocketAxis(&candidate, search) ||
                !AcceptPocketCandidate(&candidate, 1, pocket, regrown, keepBare))
                continue;
        }
        // Later loops of this face pass this on to FillPocketCandidate. As it is a reference to
        // the caller's variable, the outer-loop builder called next receives it too.
        found = 1;
        // The mark is keyed by the loop's tag and stays even when the pocket is split or replaced
        // below, so BuildPocketsOnOpenLoops leaves this loop alone.
        m_faceMarks.SetAt(inner[l], 1);
        QVTagList boundary;
        // A loop of a single coedge cannot be divided, so its pocket is kept without asking
        // NeedsLoopSplit.
        if (coedges.num_entry() < 2 || !NeedsLoopSplit(coedges, face, pocket, boundary)) {
            result.AddUnique(pocket);
            continue;
        }
        delete pocket;
        // BuildSplitLoopPockets empties the boundary list as it works, but RecordSplitEndFaces
        // still needs the coedges if the whole pocket is rebuilt.
        const QVTagList kept(boundary);
        BuildSplitLoopPockets(boundary, face, split);
        // The pieces are given up when they rest on common floor faces, or when fewer than two
        // exist. The loop is then built again as one pocket, with the split's end faces recorded
        // on it.
        if (FloorsShared(split)) {
            // The split list is shared by the face's loops: pockets of an earlier loop that went
            // to the result already stay there; only this loop's split pockets are discarded.
            for (int i = 0; i < split.GetCount(); ++i)
                if (!result.Find(split[i]))
                    delete split[i];
            split.RemoveAll();
            McPocketRecord again;
            QVMcPocketFeature* whole = nullptr;
            if (FillPocketCandidate(face.GetTag(), coedges, 1, found, &again) && ComputePocketAxis(&again, search) &&
                AcceptPocketCandidate(&again, 1, whole, regrown, keepBare)) {
                RecordSplitEndFaces(whole, kept);
                result.AddUnique(whole);
            }
        } else {
            for (int i = 0; i < split.GetCount(); ++i)
                result.AddUnique(split[i]);
        }
    }
    return result;
}

// Returns 0 to keep the pocket whole: when there is no pocket, when its walls share no edge with
// the face, or when they share every loop edge. In a loop of four edges, walls on only three of
// them lead to the boundary search, whose answer is returned along with the boundary.
int McBlindPocketRecognizer::NeedsLoopSplit(const QVTagList& coedges, const QVFace& face, QVMcPocketFeature* pocket,
                                            QVTagList& boundary) {
    if (!pocket)
        return 0;
    QVFaceUtil util;
    QVTagList edges;
    const AQVList<int>& walls = pocket->GetFaceList1();
    for (int i = 0; i < walls.GetCount(); ++i) {
        AQVList<int> one;
        one.Add(face.GetTag());
        util.CollectCommonEdgesWithFace(walls[i], one, edges);
    }
    if (edges.num_entry() == 0)
        return 0;
    // The walls meet the face along the whole loop when every loop edge is among the shared ones.
    int closed = 1;
    for (int i = 0; i < coedges.num_entry() && closed; ++i)
        closed = edges.find(QVCoEdge(coedges[i]).GetEdge().GetTag()) ? 1 : 0;
    if (closed)
        return 0;
    return CollectBoundaryCoEdges(nullptr, coedges, boundary);
}

void McBlindPocketRecognizer::StepAcrossBlendFace(const QVCoEdge& coedge, QVFace& face, QVCoEdge& out) {
    // These are the results for an ordinary neighbour: the adjacent face and the coedge itself.
    // They stand unless the neighbour carries a feature with faces and edges on both sides and one
    // side lists the coedge's own face.
    face = coedge.GetAdjacentFace();
    out = coedge;
    McPocketCflFaceAttribute* attrib = face.IsNull() ? nullptr : GetMcPocketCflFaceAttribute(face.GetTag());
    CflFeature* x = attrib ? attrib->GetFeature() : nullptr;
    CflFeatureData* data = x ? x->GetData() : nullptr;
    if (!data || data->GetSide1Faces().GetCount() == 0 || data->GetSide2Faces().GetCount() == 0 ||
        data->GetSide1Edges().GetCount() == 0 || data->GetSide2Edges().GetCount() == 0)
        return;
    const int own = coedge.GetFace().GetTag();
    const AQVList<int>* faces = nullptr;
    const AQVList<int>* edges = nullptr;
    if (data->GetSide1Faces().Find(own)) {
        faces = &data->GetSide1Faces();
        edges = &data->GetSide1Edges();
    } else if (data->GetSide2Faces().Find(own)) {
        faces = &data->GetSide2Faces();
        edges = &data->GetSide2Edges();
    }
    if (!faces)
        return;
    face = QVFace((*faces)[0]);
    const QVEdge edge((*edges)[0]);
    // An edge has a coedge on each of its faces. If the first one lies on another face, its
    // partner is taken, so that the returned coedge belongs to the returned face.
    QVCoEdge first(edge.GetFirstCoEdge());
    if (!first.IsNull() && first.GetFace().GetTag() != face.GetTag())
        first = QVCoEdge(first.GetPartner());
    out = first;
}

// Steps over a possible blend at the coedge, goes from the partner there to the first opposite
// coedge, then steps over a possible blend again. The face reached is the far face; 0 means that
// no partner, opposite coedge or face was found.
int McBlindPocketRecognizer::FindGroupFarFace(const QVCoEdge& coedge) {
    QVFace across;
    QVCoEdge stepped;
    StepAcrossBlendFace(coedge, across, stepped);
    const QVCoEdge partner(stepped.GetPartner());
    if (partner.IsNull())
        return 0;
    GeomUtil geom;
    QVTagList opposite;
    geom.FindOppositeCoEdges(partner, &opposite, 1, 0, 0);
    if (opposite.num_entry() == 0)
        return 0;
    QVFace far;
    QVCoEdge beyond;
    StepAcrossBlendFace(QVCoEdge(opposite[0]), far, beyond);
    return far.IsNull() ? 0 : far.GetTag();
}

void McBlindPocketRecognizer::CollectGroupCoEdges(const QVCoEdge& first, int farFace, QVTagList& remaining,
                                                  QVTagList& group) {
    group.PushUnique(first.GetTag());
    // The index advances only when nothing is removed, because a removal moves the next coedge
    // into position i.
    for (int i = 0; i < remaining.num_entry();) {
        const QVCoEdge c(remaining[i]);
        if (SharesEdge(c.GetAdjacentFace().GetTag(), farFace)) {
            group.PushUnique(c.GetTag());
            remaining.remove(c.GetTag());
            continue;
        }
        ++i;
    }
}

// Consumes coedges: each turn takes one group out and tries to make one pocket of it. A group
// whose candidate fails yields no pocket, and its coedges are not tried again.
void McBlindPocketRecognizer::BuildSplitLoopPockets(QVTagList& coedges, const QVFace& face,
                                                    AQVList<QVMcPocketFeature*>& pockets) {
    if (face.IsNull())
        return;
    McPocketRecord candidate;
    while (coedges.num_entry() > 0) {
        const QVCoEdge first(coedges[0]);
        // The run of coedges that follow one another in the remaining list.
        QVTagList group;
        CollectChainedCoEdges(first, coedges, group);
        // The chain has to contain the first coedge, because this removal is what takes it off the
        // list; the loop ends only when the list is empty.
        for (int i = 0; i < group.num_entry(); ++i)
            coedges.remove(group[i]);
        // Coedges that are not in the chain still join the group when their adjacent face shares
        // an edge with the far face of the first coedge. A group can therefore hold separate runs,
        // such as two walls facing the same far wall.
        CollectGroupCoEdges(first, FindGroupFarFace(first), coedges, group);
        QVMcPocketFeature* pocket = nullptr;
        if (FillPocketCandidate(face.GetTag(), group, 1, 0, &candidate) && ComputePocketAxis(&candidate, 0) &&
            AcceptPocketCandidate(&candidate, 1, pocket, 0, 0))
            pockets.AddUnique(pocket);
    }
}

// Each pocket is compared with the first one, not with every other. Floors {5, 6}, {6} and {5}
// count as shared although the last two have none in common. Fewer than two pockets answer 1,
// which makes the caller fall back to the whole loop.
int McBlindPocketRecognizer::FloorsShared(const AQVList<QVMcPocketFeature*>& pockets) {
    if (pockets.GetCount() < 2)
        return 1;
    if (!pockets[0])
        return 0;
    const AQVList<int>& floors = pockets[0]->GetFaceList4();
    for (int i = 1; i < pockets.GetCount(); ++i) {
        if (!pockets[i])
            continue;
        bool shared = false;
        for (int k = 0; k < pockets[i]->GetFaceList4().GetCount() && !shared; ++k)
            shared = floors.Find(pockets[i]->GetFaceList4()[k]) != 0;
        if (!shared)
            return 0;
    }
    return 1;
}

void McBlindPocketRecognizer::RecordSplitEndFaces(QVMcPocketFeature* pocket, const QVTagList& coedges) {
    if (!pocket)
        return;
    AQVList<int> faces;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        int face = 0;
        if (FindSplitEndFace(QVCoEdge(coedges[i]), face) && face)
            faces.AddUnique(face);
    }
    // List 10 is left as it was when no end face is found.
    if (faces.GetCount() > 0)
        pocket->SetFaceList10(faces);
}

// The coedge is a split end when exactly one of its two neighbours in the loop resolves as a
// blended concave edge. The face comes from the neighbour that does not resolve. The face may be
// set even when the result is 0, so callers must test the result first.
int McBlindPocketRecognizer::FindSplitEndFace(const QVCoEdge& coedge, int& face) {
    if (coedge.IsNull())
        return 0;
    const QVCoEdge next(coedge.GetNext());
    const QVCoEdge previous(coedge.GetPrevious());
    if (next.IsNull() || previous.IsNull())
        return 0;
    const QVFace wall = QVCoEdge(coedge.GetPartner()).GetFace();
    QVTagList around;
    GetAdjacentFacesByLoop(wall, around, nullptr, nullptr);
    QVCoEdge r;
    CflFeature* x = nullptr;
    int mark = 0;
    const int nextResolves = m_context.ResolveBlendedConcaveEdge(next, r, x, mark, 0, 1) ? 1 : 0;
    const int previousResolves = m_context.ResolveBlendedConcaveEdge(previous, r, x, mark, 0, 1) ? 1 : 0;
    if (nextResolves == previousResolves)
        return 0;
    const QVCoEdge other = nextResolves ? previous : next;
    face = QVCoEdge(other.GetPartner()).GetFace().GetTag();
    // The face counts only if it also touches the wall on the other side of the coedge.
    return around.find(face) ? 1 : 0;
}

void McBlindPocketRecognizer::BuildRegionPockets(const QVFace& face, AQVList<QVMcPocketFeature*>& pockets) {
    if (face.IsNull() || NotifyFace(face) == 0)
        return;
    QVTagList outer;
    GetFaceOuterInnerLoops(face, &outer, nullptr);
    if (outer.num_entry() == 0)
        return;
    const QVTagList coedges = LoopCoEdges(outer[0]);
    bool convex = false;
    for (int i = 0; i < coedges.num_entry() && !convex; ++i) {
        const int code = McPocketRunCache::GetCoEdgeConvexity(QVCoEdge(coedges[i]));
        // One outer coedge with code 0 or 2 is enough to go on; without one the face makes no
        // region pocket.
        convex = code == 0 || code == 2;
    }
    if (!convex)
        return;
    McPocketRecord candidate;
    if (!FillPocketCandidate(face.GetTag(), coedges, 1, 0, &candidate))
        return;
    // The faces that stand apart from the rest: none of their vertices meets a concave edge.
    AQVList<int> kept;
    GetFacesWithoutConcaveVertices(candidate.WallFaces, kept);
    if (kept.GetCount() == 0)
        return;
    AQVList<QVRegion*> regions;
    GroupFacesIntoRegions(kept, regions, 1);
    // A single region makes no pocket here; the walls must fall into at least two separate groups.
    if (regions.GetCount() > 1) {
        for (int r = 0; r < regions.GetCount(); ++r) {
            AQVList<int> walls;
            if (!AcceptRegionPocket(face, regions[r], walls))
                continue;
            // The candidate filled from the outer loop is reused for each region, with only its
            // wall faces exchanged.
            candidate.WallFaces = walls;
            QVMcPocketFeature* pocket = nullptr;
            if (AcceptPocketCandidate(&candidate, 1, pocket, 0, 0)) {
                pockets.AddUnique(pocket);
                // These walls stay in m_claimedFaces while the outer-loop pocket of the same face
                // is built; the bottom-face pass clears the list afterwards.
                m_claimedFaces.AddAllUnique(pocket->GetFaceList1());
            }
        }
    }
    // The regions are released whether or not any became a pocket. The early returns above all
    // come before the regions are made.
    DeleteRegionList(regions);
}

void McBlindPocketRecognizer::CollectOuterBoundaryCoEdges(const QVFace& face, QVTagList& outer, QVTagList& inner,
                                                          QVTagList& coedges) {
    GetFaceOuterInnerLoops(face, &outer, &inner);
    // Starting below zero lets even a loop whose box has no extent be chosen. Of loops with
    // diagonals 10 and 25 the second is taken; on a tie the earlier one stays. With no outer loop,
    // coedges is left unchanged.
    double best = -1.0;
    for (int l = 0; l < outer.num_entry(); ++l) {
        const QVTagList loop = LoopCoEdges(outer[l]);
        QVBox box;
        for (int i = 0; i < loop.num_entry(); ++i)
            box |= QVCoEdge(loop[i]).GetEdge().GetBox().GetValue();
        const double diagonal = (box.high() - box.low()).len();
        if (diagonal > best) {
            best = diagonal;
            coedges = loop;
        }
    }
}

AQVList<QVMcPocketFeature*> McBlindPocketRecognizer::BuildOuterLoopPocket(const QVFace& face, int& found,
                                                                        int keepBare, int search, int regrown) {
    AQVList<QVMcPocketFeature*> result;
    if (face.IsNull() || NotifyFace(face) == 0)
        return result;
    QVTagList outer;
    QVTagList inner;
    QVTagList coedges;
    CollectOuterBoundaryCoEdges(face, outer, inner, coedges);
    m_stopFeatures = 0;
    if (outer.num_entry() == 0)
        return result;
    QVMcPocketFeature* pocket = nullptr;
    {
        McPocketRecord candidate;
        if (FillPocketCandidate(face.GetTag(), coedges, 0, found, &candidate) && ComputePocketAxis(&candidate, search) &&
            AcceptPocketCandidate(&candidate, 0, pocket, regrown, keepBare))
            result.Add(pocket);
    }
    // The new pocket's top faces may include faces rejected earlier, and pockets grown on those
    // are added to the same result. Without a pocket this call does nothing.
    RetryRejectedTopFaces(pocket, result);
    return result;
}

// --- The bottom-face pass -----------------------------------------------------------------------

int McBlindPocketRecognizer::RetryRejectedTopFaces(QVMcPocketFeature* pocket, AQVList<QVMcPocketFeature*>& pockets) {
    if (!pocket)
        return 0;
    // A copy of the list is walked, so pockets built inside the loop cannot disturb the iteration.
    const AQVList<int> tops(pocket->GetFaceList6());
    for (int i = 0; i < tops.GetCount(); ++i) {
        const int top = tops[i];
        if (!m_rejectedFaces.Find(top) || GetMcPocketFeatureFaceAttrib(top))
            continue;
        int found = 0;
        pockets.AddAll(BuildInnerLoopPockets(QVFace(top), found, 0, 0, 0));
        AQVList<QVMcPocketFeature*> outer = BuildOuterLoopPocket(QVFace(top), found, 0, 0, 0);
        ApplyProfileFlag(outer, 1);
        pockets.AddAll(outer);
    }
    return 1;
}

// A face is free when it belongs to neither a pocket nor a blend feature. An attribute without a
// feature does not count against it.
int McBlindPocketRecognizer::IsFreeBottomFace(const QVFace& face) {
    if (GetMcPocketFeatureFaceAttrib(face.GetTag()))
        return 0;
    McPocketCflFaceAttribute* attrib = GetMcPocketCflFaceAttribute(face.GetTag());
    return attrib && attrib->GetFeature() ? 0 : 1;
}

// Only a wallAxesOk of 0 has an effect: it clears the flag on every pocket. The result is the
// length of the list, null entries included.
int McBlindPocketRecognizer::ApplyProfileFlag(AQVList<QVMcPocketFeature*>& pockets, int wallAxesOk) {
    if (wallAxesOk == 0)
        for (int i = 0; i < pockets.GetCount(); ++i)
            if (pockets[i])
                pockets[i]->SetAuxFlag2(0);
    return pockets.GetCount();
}

// Gathers the neighbours across the outer loops only, each once, and puts the concavity question
// to the whole set in one call.
int McBlindPocketRecognizer::AllOuterNeighboursConcave(const AQVList<int>& faces) {
    AQVList<int> neighbours;
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList all;
        QVTagList outer;
        GetAdjacentFacesByLoop(QVFace(faces[i]), all, &outer, nullptr);
        for (int k = 0; k < outer.num_entry(); ++k)
            if (outer[k])
                neighbours.AddUnique(outer[k]);
    }
    return AreCurvedWallsConcave(neighbours);
}

// Called for a bottom face that yielded no pocket; the face is noted only if its outer neighbours
// pass the concavity test.
void McBlindPocketRecognizer::NoteIsolatedBottomFace(const QVFace& face, AQVList<int>& isolated) {
    AQVList<int> one;
    one.Add(face.GetTag());
    if (AllOuterNeighboursConcave(one))
        isolated.AddUnique(face.GetTag());
}

// Takes up the inner loops that BuildInnerLoopPockets left unmarked. It must run before the pass
// clears m_faceMarks, or loops that already have a pocket would be built a second time.
void McBlindPocketRecognizer::BuildPocketsOnOpenLoops(const QVFace& face, AQVList<QVMcPocketFeature*>& features) {
    if (face.IsNull())
        return;
    QVTagList inner;
    GetFaceOuterInnerLoops(face, nullptr, &inner);
    for (int l = 0; l < inner.num_entry(); ++l) {
        int mark = 0;
        if (m_faceMarks.Lookup(inner[l], mark) && mark == 1)
            continue;
        QVMcPocketFeature* pocket = nullptr;
        if (BuildLoopPocket(inner[l], pocket) && pocket)
            features.AddUnique(pocket);
    }
}

// A stable partition: Value8 of 0, 1, 0, 1 on records A, B, C, D gives B, D, A, C, so the sorted
// order survives within each part. Null records are dropped here, but only when the setting is on.
void McBlindPocketRecognizer::PutAxisSearchFacesFirst(AQVList<McPocketBottomFace*>& records) {
    if (m_settings.GetCAxisFeatures() == 0)
        return;
    AQVList<McPocketBottomFace*> first;
    AQVList<McPocketBottomFace*> others;
    for (int i = 0; i < records.GetCount(); ++i) {
        if (!records[i])
            continue;
        (records[i]->Value8 == 1 ? first : others).Add(records[i]);
    }
    first.AddAll(others);
    records = first;
}

void McBlindPocketRecognizer::MarkPhaseOneFaces(const AQVList<McPocketBottomFace*>& records) {
    for (int i = 0; i < records.GetCount(); ++i)
        if (records[i])
            m_phaseOneFaces.AddUnique(records[i]->Face.GetTag());
}

void McBlindPocketRecognizer::RunBottomFacePass(AQVList<McPocketBottomFace*>& records,
                                                AQVList<QVMcPocketFeature*>& features, AQVList<int>& isolated,
                                                int regrown) {
    // Split the faces into covered and open ones first: the sort below puts the open ones first.
    ClassifyBottomFacesByObstruction(records);
    {
        // Nothing changes a face's loops while the records are sorted.
        FaceAdjacencyMemo adjacency;
        // Clears the thread's pointer on every way out of the block. Being declared after the memo
        // it is destroyed before it, so the pointer does not outlive what it points to.
        struct Installed {
            explicit Installed(FaceAdjacencyMemo* memo) { t_sortAdjacency = memo; }
            ~Installed() { t_sortAdjacency = nullptr; }
        } installed(&adjacency);
        SortBottomFacesForPhaseOne(records);
    }
    // Has to follow the sort, which would otherwise undo this grouping.
    PutAxisSearchFacesFirst(records);
    MarkPhaseOneFaces(records);
    int count = records.GetCount();
    // If the application answers 0 to the count, no face is processed, but the phase-one marks are
    // still removed below.
    if (Notify(QVMCPOCKET_BLIND_PHASEONE_FACES_TO_PROCESS, &count) != 0)
        BuildBottomFacePockets(records, features, isolated, regrown);
    m_phaseOneFaces.RemoveAll();
}

void McBlindPocketRecognizer::BuildBottomFacePockets(AQVList<McPocketBottomFace*>& records,
                                                     AQVList<QVMcPocketFeature*>& features, AQVList<int>& isolated,
                                                     int regrown) {
    // Collects wall faces over the whole pass. Only records with a sheet body consult it; the
    // other records are checked through IsFreeBottomFace.
    AQVList<int> claimed;
    const int count = records.GetCount();
    for (int i = 0; i < count; ++i) {
        McPocketBottomFace* record = records[i];
        // An answer of 0 ends the pass at this record; the features already added stay in the
        // list.
        if (Notify(QVMCPOCKET_BLIND_PHASEONE_FACE_PROCESSED, record) == 0)
            break;
        if (!record)
            continue;
        if (!record->Body.IsNull()) {
            // A bottom face with a sheet body makes its pocket from the sheet's edge maps; a face
            // already claimed as a wall makes none.
            if (claimed.Find(record->Face.GetTag())) {
                record->ReleaseRegionBody();
                continue;
            }
            AQVList<QVMcPocketFeature*> sheetPockets = BuildSheetPocket(record);
            AddWallSideFaces(sheetPockets, claimed);
            ApplyProfileFlag(sheetPockets, record->Value7);
            features.AddAll(sheetPockets);
            continue;
        }
        const int search = record->Value8 != 0 ? 1 : 0;
        const QVFace face = record->Face;
        // Checked at the record's turn and not beforehand, because a pocket grown from an earlier
        // record may have taken this face.
        if (!IsFreeBottomFace(face))
            continue;
        const int before = features.GetCount();
        // Both lists hold working state of a single bottom face, so they are emptied before the
        // builders start.
        m_claimedFaces.RemoveAll();
        m_faceMarks.RemoveAll();
        int found = 0;
        AQVList<QVMcPocketFeature*> loops = BuildInnerLoopPockets(face, found, 0, search, regrown);
        BuildRegionPockets(face, loops);
        features.AddAll(loops);
        AddWallSideFaces(loops, claimed);
        // The outer boundary comes after the inner loops and regions, so that the builder runs
        // with their found flag and their claimed walls in place.
        AQVList<QVMcPocketFeature*> outer = BuildOuterLoopPocket(face, found, 0, search, regrown);
        m_claimedFaces.RemoveAll();
        ApplyProfileFlag(outer, record->Value7);
        features.AddAll(outer);
        AddWallSideFaces(outer, claimed);
        BuildPocketsOnOpenLoops(face, features);
        m_faceMarks.RemoveAll();
        // Pockets from any of the four builders count. The event carries only the last feature
        // added, even when the face produced several.
        if (features.GetCount() > before) {
            if (Notify(QVMCPOCKET_POST_FEATURE_RECOG, features[features.GetCount() - 1]) == 0)
                break;
        } else {
            NoteIsolatedBottomFace(face, isolated);
        }
    }
}

void McBlindPocketRecognizer::GrowPockets(int first, AQVList<McPocketBottomFace*>& bottomFaces,
                                          AQVList<int>& isolated, AQVList<QVMcPocketFeature*>& features) {
    AQVList<QVMcPocketFeature*> loops;
    // A negative start index means the whole list. Only features of kind 4 take part in merging.
    for (int i = first < 0 ? 0 : first; i < features.GetCount(); ++i)
        if (features[i] && features[i]->GetKind() == 4)
            loops.AddUnique(features[i]);
    AQVList<int> freed;
    // A merge needs at least two pockets. Otherwise freed stays empty and the regrowth below
    // returns at once.
    if (loops.GetCount() > 1)
        MergePocketPairs(loops, features, freed);
    GrowPocketsOnFaces(freed, bottomFaces, isolated, features);
}

void McBlindPocketRecognizer::GrowPocketsOnFaces(AQVList<int>& faces, AQVList<McPocketBottomFace*>& bottomFaces,
                                                 AQVList<int>& isolated, AQVList<QVMcPocketFeature*>& features) {
    if (faces.GetCount() == 0)
        return;
    AQVList<int> candidates;
    FindCandidateBottomFaces(faces, candidates);
    for (int i = 0; i < candidates.GetCount();) {
        CflFeature* blend = nullptr;
        // Faces belonging to a blend feature are taken out before the analysis, so the regrowth
        // works on plain faces only.
        if (m_context.GetFaceCflFeature(candidates[i], blend) && blend) {
            candidates.remove(i);
            continue;
        }
        ++i;
    }
    // A separate recognizer does the analysis, so its records do not mix with those of this one.
    McBlindPocketRecognizer work;
    AnalyseBottomFaces(candidates, work);
    AQVList<McPocketBottomFace*> records(work.m_bottomFaces);
    // The records live on in bottomFaces and in the local list, so work must no longer list them
    // when it goes out of scope.
    work.m_bottomFaces.RemoveAll();
    bottomFaces.AddAll(records);
    // The last argument marks the pass as a regrowth and reaches the acceptance step of the inner
    // and outer loop builders; phase one passes 0.
    RunBottomFacePass(records, features, isolated, 1);
}

void McBlindPocketRecognizer::RunPhaseOne(AQVList<McPocketBottomFace*>& bottomFaces,
                                          AQVList<QVMcPocketFeature*>& features, AQVList<int>& isolated) {
    AQVList<int> chamfers;
    // Faces that are the first blend face of a type 2 feature on an existing pocket are left out
    // of both groups below.
    CollectChamferFaces(features, chamfers);
    AQVList<McPocketBottomFace*> plain;
    AQVList<McPocketBottomFace*> blends;
    for (int i = 0; i < bottomFaces.GetCount(); ++i) {
        McPocketBottomFace* record = bottomFaces[i];
        if (!record || chamfers.Find(record->Face.GetTag()))
            continue;
        McPocketCflFaceAttribute* attrib = GetMcPocketCflFaceAttribute(record->Face.GetTag());
        (attrib && attrib->GetFeature() ? blends : plain).Add(record);
    }
    // New pockets are kept apart from features, so that the second chamfer search looks only at
    // what the plain pass has grown.
    AQVList<QVMcPocketFeature*> grown;
    if (plain.GetCount() > 0)
        RunBottomFacePass(plain, grown, isolated, 0);
    AQVList<int> grownChamfers;
    CollectChamferFaces(grown, grownChamfers);
    if (grownChamfers.GetCount() > 0) {
        for (int i = 0; i < blends.GetCount();) {
            // The plain pass may have attached chamfers whose faces are waiting as blend records;
            // these are removed before the blend pass starts. Null records were filtered out
            // above, so each entry can be read directly.
            if (grownChamfers.Find(blends[i]->Face.GetTag())) {
                blends.remove(i);
                continue;
            }
            ++i;
        }
    }
    // Runs even when no blend record is left, in which case the application receives a face count
    // of 0.
    RunBottomFacePass(blends, grown, isolated, 0);
    features.AddAll(grown);
}
