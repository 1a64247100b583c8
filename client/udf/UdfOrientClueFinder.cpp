/*
 * Picks a small set of faces and edges of a template that fixes its orientation: three points off
 * a line, or a plane's normal with a direction not parallel to it. BuildOrientClueSet stores the
 * template and the target set, which the other methods then use, and FindClues measures the
 * template's inner edges and, if those do not suffice, its faces. Measured clues are sorted and
 * grouped so that those with unique measures are tried before groups of equal ones. Each numbered
 * configuration is a search that adds its clues to the set only when it succeeds. The finder owns
 * the clues it makes until they are put in the set, when they leave its lists.
 */
#include "udf/UdfOrientClueFinder.h"

#include <algorithm>
#include <cmath>

#include "MIL/para/MDL/MILLoop.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "udf/UdfTemplateData.h"

namespace {

// Absolute tolerance, used alike for lengths, perimeters and angles by the comparisons that decide
// whether two clues are equal.
constexpr double kSameMeasure = 1e-6;

int SameMeasure(double a, double b) { return std::fabs(a - b) < kSameMeasure ? 1 : 0; }
// Exact comparison with zero: it catches a direction that was not available, not a merely short
// one.
int IsNullDirection(const QVVector& v) { return v.x() == 0 && v.y() == 0 && v.z() == 0; }
int NotParallel(const QVVector& a, const QVVector& b) { return parallel(a, b) == 0 ? 1 : 0; }

// The searches index their candidates in nested loops: they walk an array of the list's clues.
template <class T> std::vector<T*> ItemsOf(const AqvLinkList<T>& list) {
    // The array holds the same clue pointers, so it stays usable when the list is cleared or
    // changed afterwards; it owns nothing.
    std::vector<T*> out;
    out.reserve(static_cast<std::size_t>(list.GetCount()));
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(list.GetAt(i));
    return out;
}

std::vector<UdfEdgeClue*> EdgeCluesOf(const UdfClueList& list) {
    UdfEdgeClueList edges;
    SelectEdgeClues(list, edges);
    return ItemsOf(edges);
}

// The face clues of the list: all (planar < 0), the planar ones (1) or the others (0).
std::vector<UdfFaceClue*> FaceCluesOf(const UdfClueList& list, int planar) {
    UdfFaceClueList faces;
    SelectFaceClues(list, faces);
    std::vector<UdfFaceClue*> out;
    for (UdfFaceClue* f : ItemsOf(faces))
        if (planar < 0 || (f->GetSurfaceKind() == 0) == (planar == 1)) out.push_back(f);
    return out;
}

// The two overloads let Join select the merge function from the type of the list it is given.
int MergeClues(const UdfFaceClueList& from, UdfClueList& into, int clearFirst) {
    return MergeFaceCluesInto(from, into, clearFirst);
}
int MergeClues(const UdfEdgeClueList& from, UdfClueList& into, int clearFirst) {
    return MergeEdgeCluesInto(from, into, clearFirst);
}

// A list of the clues of a typed list followed by those of another.
template <class A, class B> UdfClueList Join(const AqvLinkList<A>& a, const AqvLinkList<B>& b) {
    UdfClueList out;
    MergeClues(a, out, 1);
    MergeClues(b, out, 0);
    return out;
}

template <class T, class Cmp> void SortClues(std::vector<T*>& list, Cmp cmp) {
    // The comparators return a negative number when the first clue goes first. A stable sort
    // leaves equal clues in their incoming order, so the searches, which take the first match,
    // meet them in that order.
    std::stable_sort(list.begin(), list.end(), [&](T* a, T* b) { return cmp(a, b) < 0; });
}

// Sorts a typed clue list in place.
template <class T, class Cmp> void SortClueList(AqvLinkList<T>& list, Cmp cmp) {
    // The pointers are saved in the array before the list is emptied and refilled in the new
    // order.
    std::vector<T*> items = ItemsOf(list);
    SortClues(items, cmp);
    list.clear();
    for (T* item : items) list.push(item);
}

// A point of a face: an interior point of a plane, the mass centre of another face.
int SearchFacePoint(int face, QVPosition& point) {
    if (face == 0) return 0;
    // Surface kind 0 is a plane. The result is 0, with no point to use, for tag 0 or when the mass
    // centre cannot be computed.
    if (GetFaceSurfaceKind(QVFace(face)) == 0) {
        point = GetFaceInteriorPoint(QVFace(face));
        return 1;
    }
    return GetFaceMassCentre(QVFace(face), point, 0.01) ? 1 : 0;
}

int EdgeMiddle(int edge, QVPosition& point) {
    if (edge == 0) return 0;
    point = QVEdge(edge).GetMidPos();
    return 1;
}

// Reduces a multi-edge clue to its first kept edge.
void Reduce(UdfEdgeClue* clue, int edge) {
    clue->ClearEdges();
    clue->AddEdge(edge);
}

// Guards the searches that use a face's centroid as a point: a plane is accepted as it is, a
// curved face only without inner loops. The inner loop count is the one MakeFaceClues stored,
// which may already leave out pockets.
int PlanarOrWithoutInnerLoop(UdfFaceClue* f) { return f->GetSurfaceKind() == 0 || f->GetInnerLoopCount() <= 0; }

// The face or edge of an inner loop that the edge lies on (its first fin's, else its partner's).
int FaceOfInnerLoopEdge(int edge) {
    // Looks at no more than two fins, the edge's first and its partner. A loop that is not
    // external is an inner one; 0 means that neither fin lies on such a loop.
    const QVCoEdge first = GetEdgeFirstCoEdge(QVEdge(edge));
    if (first.IsNull()) return 0;
    const QVCoEdge fins[2] = {first, QVCoEdge(first.GetPartner())};
    for (const QVCoEdge& fin : fins) {
        if (fin.IsNull()) continue;
        const QVLoop loop = fin.GetLoop();
        if (!loop.IsNull() && loop.IsExternal().GetValue() == 0) return fin.GetFace().GetTag();
    }
    return 0;
}

}  // namespace

UdfOrientClueFinder::~UdfOrientClueFinder() {
    // Clues that went into the set were taken off these lists by DetachGroupedClues, so what is
    // deleted here are the ones that were measured but not chosen.
    m_faceClues.ClearDeleteItems(1);
    m_edgeClues.ClearDeleteItems(1);
    m_edgeClues1.ClearDeleteItems(1);
}

int UdfOrientClueFinder::BuildOrientClueSet(UdfFacesetTemplateData* data, UdfOrientClueSet*& set) {
    if (!data || data->GetFeatureFaceCount() == 0) return 0;
    // A set made here stays in the caller's pointer even when 0 is returned later, so the caller
    // has to deal with it on failure too. An existing set is reused.
    if (!set) set = new UdfOrientClueSet;
    m_template = data;
    m_set = set;
    UdfEntityIdMap* ids = data->GetIdMap(0);
    if (!ids) return 0;
    // The id map is given to the set before the search begins to add clues to it.
    set->SetIdMap(ids);
    return FindClues();
}

// ---------------------------------------------------------------------------------------------
// Measuring and grouping
// ---------------------------------------------------------------------------------------------

int UdfOrientClueFinder::FindClues() {
    // Cheap evidence comes first: edges of unique length, then edges told apart by further
    // measures, and only then faces. Each stage returns as soon as a configuration succeeds.
    AQVList<int> inner;
    if (!CollectInnerEdges(inner)) return 0;
    MakeEdgeClues(inner, 0);
    UdfEdgeClueList se, pe;
    std::vector<std::vector<UdfEdgeClue*>> runs;
    GroupEdgeCluesByLength(ItemsOf(m_edgeClues), se, runs);
    // Three clues are the least that configuration 1 can use. With lengths 10, 10, 7 and 4, se
    // holds only 7 and 4 and the two tens form a run, so the run is refined at once to gain
    // candidates.
    if (se.GetCount() < 3) RefineEdgeGroups(runs, se, pe);
    int r = 0;
    if (se.GetCount() > 2) {
        r = TryConfigurationOnEdgeClues(se, 1);
        // Refining empties the runs, so a list that was already refined above is not tried a
        // second time unchanged.
        if (r == 0 && !runs.empty()) {
            RefineEdgeGroups(runs, se, pe);
            r = TryConfigurationOnEdgeClues(se, 1);
        }
    }
    // From here on each remaining run has been refined, so se holds the clues of one or two edges
    // and pe those of three or more.
    if (r == 1) return 1;
    AQVList<int> faces;
    m_template->GetFeatureFaces(faces);
    MakeFaceClues(faces);
    std::vector<UdfFaceClue*> planar;
    for (UdfFaceClue* f : ItemsOf(m_faceClues))
        if (f->GetSurfaceKind() == 0) planar.push_back(f);
    // The remaining methods all work on face clues, and only planar ones are grouped.
    if (planar.empty()) return 0;
    UdfFaceClueList sf, mf;
    GroupFaceClues(planar, sf, mf);
    // The group methods are a fallback, used when no combination of the clues in se and sf fits.
    r = TryBasicMethods(se, sf);
    if (r == 0) r = TryGroupMethods(se, sf, pe, mf);
    return r;
}

// Gathers the edges between two different feature faces and succeeds only if the faces also have a
// border. For a box pocket of a floor and four walls, 20 edge visits are made: the 8 inner edges
// twice each and the 4 rim edges once, so 8 edges are returned and boundary is 4.
int UdfOrientClueFinder::CollectInnerEdges(AQVList<int>& edges) const {
    AQVList<int> faces;
    m_template->GetFeatureFaces(faces);
    int boundary = 0, all = 0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList faceEdges;
        QVFace(faces[i]).GetEdges(faceEdges);
        for (int j = 0; j < faceEdges.GetCount(); ++j) {
            ++all;
            // An edge with the same face on both sides, such as a seam, counts as boundary and
            // gives no clue.
            QVFace a, b;
            GetEdgeFaces(QVEdge(faceEdges[j]), a, b);
            if (faces.Find(a.GetTag()) && faces.Find(b.GetTag()) && a.GetTag() != b.GetTag())
                edges.AddUnique(faceEdges[j]);
            else
                ++boundary;
        }
    }
    // Without a boundary edge the faces close on themselves, and FindClues gives up.
    return boundary > 0 && all > 0 ? 1 : 0;
}

void UdfOrientClueFinder::MakeEdgeClues(const AQVList<int>& edges, int edgeClass) {
    AQVList<int> faces;
    m_template->GetFeatureFaces(faces);
    for (int i = 0; i < edges.GetCount(); ++i) {
        const int edge = edges[i];
        if (edge == 0) continue;
        // An edge on an inner loop of a feature face gets no clue; if that loop belongs to a face
        // outside the template, the edge is still used.
        const int innerLoopFace = FaceOfInnerLoopEdge(edge);
        if (innerLoopFace != 0 && faces.Find(innerLoopFace)) continue;
        // The clue goes into the list of its class at once, which makes the finder its owner.
        // DetachClues reads the class again to find the right list, so the class must not change
        // afterwards.
        auto* clue = new UdfEdgeClue;
        (edgeClass == 1 ? m_edgeClues1 : m_edgeClues).push(clue);
        clue->AddEdge(edge);
        clue->SetEdgeClass(edgeClass);
        double angle = 0.0;
        // One call gives both the convexity code and the angle; codes 0, 2 and 5 are the convex
        // ones.
        const int kind = GetEdgeFirstCoEdge(QVEdge(edge)).GetConvexity(&angle);
        if (kind == 0 || kind == 2 || kind == 5) clue->SetConvexFlag(1);
        clue->SetConvexityAngle(angle);
        clue->SetLength(QVEdge(edge).GetLength());
        clue->SetCurveKind(GetEdgeCurveKind(QVEdge(edge)));
    }
}

void UdfOrientClueFinder::MakeFaceClues(const AQVList<int>& faces) {
    const int ignorePockets = m_template->GetOptions().GetIgnoreInnerLoopPockets();
    for (int i = 0; i < faces.GetCount(); ++i) {
        const int f = faces[i];
        if (f == 0) continue;
        auto* clue = new UdfFaceClue(f);
        m_faceClues.push(clue);
        QVTagList across;
        GetAdjacentFacesByLoop(QVFace(f), across, nullptr, nullptr);
        // Only neighbours that belong to the template count, each once, however many edges they
        // share with the face.
        AQVList<int> adjacent;
        for (int j = 0; j < across.GetCount(); ++j)
            if (faces.Find(across[j])) adjacent.AddUnique(across[j]);
        clue->SetAdjacentTemplateFaceCount(adjacent.GetCount());
        clue->SetSurfaceKind(GetFaceSurfaceKind(QVFace(f)));
        QVTagList outer, innerLoops;
        GetFaceOuterInnerLoops(QVFace(f), &outer, &innerLoops);
        // Perimeter and edge count are sums over all outer loops, since a face may have more than
        // one.
        double perimeter = 0.0;
        int outerEdges = 0;
        for (int j = 0; j < outer.GetCount(); ++j) {
            if (outer[j] == 0) continue;
            perimeter += QVLoop(outer[j]).GetLength().GetValue();
            outerEdges += QVLoop(outer[j]).GetEdgeCount().GetValue();
        }
        clue->SetPerimeter(perimeter);
        clue->SetOuterLoopCount(outer.GetCount());
        clue->SetOuterEdgeCount(outerEdges);
        // With the pocket option on, an inner loop that leads to a face outside the adjacent
        // template faces is not counted. Three inner loops of which one leads outside give 2; the
        // break keeps a loop with several such faces from being subtracted more than once.
        int innerCount = innerLoops.GetCount();
        if (ignorePockets)
            for (int j = 0; j < innerLoops.GetCount(); ++j) {
                if (innerLoops[j] == 0) continue;
                QVTagList beyond;
                QVLoop(innerLoops[j]).GetAdjacentFaces(beyond);
                for (int k = 0; k < beyond.GetCount(); ++k)
                    if (beyond[k] != 0 && !adjacent.Find(beyond[k])) {
                        --innerCount;
                        break;
                    }
            }
        clue->SetInnerLoopCount(innerCount);
    }
}

int UdfOrientClueFinder::CompareEdgeClueLength(UdfEdgeClue* a, UdfEdgeClue* b) {
    // Longer edges sort first: 12 against 8 gives -1. Lengths within the tolerance give 0, which
    // lets the callers go on to their next criterion.
    if (SameMeasure(a->GetLength(), b->GetLength())) return 0;
    return a->GetLength() > b->GetLength() ? -1 : 1;
}

int UdfOrientClueFinder::CompareEdgeClueCount(UdfEdgeClue* a, UdfEdgeClue* b) {
    // Fewer edges sort first, so single edges come before sets. TryGroupMethods and
    // FindFaceEdgeAndEdgeSet both rely on this order.
    if (a->GetEdgeCount() != b->GetEdgeCount()) return a->GetEdgeCount() < b->GetEdgeCount() ? -1 : 1;
    return CompareEdgeClueLength(a, b);
}

int UdfOrientClueFinder::CompareEdgeClues(UdfEdgeClue* a, UdfEdgeClue* b) {
    // The criteria apply in turn: length, convex before the rest, larger angle, class 0, curve
    // kind 0. A result of 0 means that the clues cannot be told apart, and RankEdgeGroup then
    // merges them into one.
    if (const int c = CompareEdgeClueLength(a, b)) return c;
    if (a->GetConvexFlag() != b->GetConvexFlag()) return a->GetConvexFlag() == 1 ? -1 : 1;
    if (!SameMeasure(a->GetConvexityAngle(), b->GetConvexityAngle()))
        return a->GetConvexityAngle() > b->GetConvexityAngle() ? -1 : 1;
    // Only zero against nonzero matters for class and curve kind; two different nonzero kinds
    // compare equal.
    if ((a->GetEdgeClass() == 0) != (b->GetEdgeClass() == 0)) return a->GetEdgeClass() == 0 ? -1 : 1;
    if ((a->GetCurveKind() == 0) != (b->GetCurveKind() == 0)) return a->GetCurveKind() == 0 ? -1 : 1;
    return 0;
}

int UdfOrientClueFinder::CompareFaceClues(UdfFaceClue* a, UdfFaceClue* b) {
    // Planes come first, then more outer edges, more adjacent template faces, longer perimeter and
    // more concave edges. A plane with six outer edges thus precedes one with four, even if the
    // latter has the longer perimeter.
    if ((a->GetSurfaceKind() == 0) != (b->GetSurfaceKind() == 0)) return a->GetSurfaceKind() == 0 ? -1 : 1;
    if (a->GetOuterEdgeCount() != b->GetOuterEdgeCount()) return a->GetOuterEdgeCount() > b->GetOuterEdgeCount() ? -1 : 1;
    if (a->GetAdjacentTemplateFaceCount() != b->GetAdjacentTemplateFaceCount())
        return a->GetAdjacentTemplateFaceCount() > b->GetAdjacentTemplateFaceCount() ? -1 : 1;
    if (!SameMeasure(a->GetPerimeter(), b->GetPerimeter())) return a->GetPerimeter() > b->GetPerimeter() ? -1 : 1;
    if (a->GetConcaveEdgeCount() != b->GetConcaveEdgeCount())
        return a->GetConcaveEdgeCount() > b->GetConcaveEdgeCount() ? -1 : 1;
    return 0;
}

int UdfOrientClueFinder::CompareFaceClueCount(UdfFaceClue* a, UdfFaceClue* b) {
    // Fewer faces sort first, so the head of a sorted list has the smallest group.
    if (a->GetFaceCount() != b->GetFaceCount()) return a->GetFaceCount() < b->GetFaceCount() ? -1 : 1;
    return CompareFaceClues(a, b);
}

// Splits the clues by length alone. Lengths that occur once go to se with their own group number,
// longest first; repeated ones go to runs, without a number until they are ranked. The list is
// taken by value, so sorting does not disturb the caller's.
void UdfOrientClueFinder::GroupEdgeCluesByLength(std::vector<UdfEdgeClue*> list, UdfEdgeClueList& se,
                                                 std::vector<std::vector<UdfEdgeClue*>>& runs) {
    SortClues(list, CompareEdgeClueLength);
    std::vector<UdfEdgeClue*> run;
    double reference = 0.0;
    auto close = [&]() {
        if (run.size() == 1) {
            run.front()->SetGroup(NextEdgeGroup());
            se.push(run.front());
        } else if (run.size() > 1) {
            runs.push_back(run);
        }
        run.clear();
    };
    for (UdfEdgeClue* clue : list) {
        // The reference is the length of the run's first clue, not of the previous one, so a run
        // cannot drift away by small steps. The first test keeps the initial 0 from matching,
        // which also means that clues of about zero length do not join.
        if (reference > QV_RESABS && std::fabs(reference - clue->GetLength()) < QV_RESABS) {
            run.push_back(clue);
            continue;
        }
        close();
        run.push_back(clue);
        reference = clue->GetLength();
    }
    // The last run has no following clue to close it.
    close();
}

void UdfOrientClueFinder::RefineEdgeGroups(std::vector<std::vector<UdfEdgeClue*>>& runs, UdfEdgeClueList& se,
                                           UdfEdgeClueList& pe) {
    for (const std::vector<UdfEdgeClue*>& run : runs) {
        // Within each run the single edges are appended before the pairs, so the searches meet
        // them first.
        UdfEdgeClueList s1, s2;
        RankEdgeGroup(run, s1, s2, pe);
        se.AddAll(s1);
        se.AddAll(s2);
    }
    // Ranking deletes merged clues, so the runs may now hold pointers to deleted objects. Clearing
    // them also tells FindClues that the refinement is done.
    runs.clear();
}

void UdfOrientClueFinder::RankEdgeGroup(std::vector<UdfEdgeClue*> list, UdfEdgeClueList& s1,
                                        UdfEdgeClueList& s2, UdfEdgeClueList& pe) {
    // Sorting puts indistinguishable clues side by side, so comparing with the current
    // representative is enough. In a run of five equal lengths, three convex and two concave but
    // otherwise alike, the convex ones become one clue of three edges in pe and the others one of
    // two edges in s2.
    SortClues(list, CompareEdgeClues);
    UdfClueList merged;
    UdfEdgeClue* representative = nullptr;
    auto close = [&]() {
        if (!representative) return;
        representative->SetGroup(NextEdgeGroup());
        const int n = representative->GetEdgeCount();
        (n == 1 ? s1 : n == 2 ? s2 : pe).push(representative);
    };
    for (UdfEdgeClue* clue : list) {
        if (representative && CompareEdgeClues(representative, clue) == 0) {
            // The representative takes over the edges before the clue is marked for deletion; it
            // is itself not among the merged ones.
            AQVList<int> edges;
            clue->CopyEdges(edges);
            representative->AddEdges(edges);
            merged.push(clue);
            continue;
        }
        close();
        representative = clue;
    }
    close();
    // Merged clues leave the finder's lists and are deleted, so pointers to them held elsewhere
    // are no longer valid.
    DetachClues(merged, 1);
}

void UdfOrientClueFinder::GroupFaceClues(std::vector<UdfFaceClue*> planar, UdfFaceClueList& sf,
                                         UdfFaceClueList& mf) {
    // Works like RankEdgeGroup, but absorbed clues are not deleted: they stay in m_faceClues until
    // the destructor runs. A representative with one face goes to sf, one with more to mf.
    SortClues(planar, CompareFaceClues);
    UdfFaceClue* representative = nullptr;
    auto close = [&]() {
        if (!representative) return;
        representative->SetGroup(NextFaceGroup());
        (representative->GetFaceCount() == 1 ? sf : mf).push(representative);
    };
    for (UdfFaceClue* clue : planar) {
        if (representative && CompareFaceClues(representative, clue) == 0) {
            AQVList<int> faces;
            clue->CollectFaces(faces);
            representative->AddExtraFaces(faces);
            continue;
        }
        close();
        representative = clue;
    }
    close();
}

void UdfOrientClueFinder::DetachClues(const UdfClueList& list, int deleteThem) {
    for (int i = 0; i < list.GetCount(); ++i) {
        UdfOrientClue* clue = list.GetAt(i);
        // The list is of mixed type, so the dynamic type, and for edges the class, tells which
        // member list holds the clue. With deleteThem 0 the clue survives and is no longer the
        // finder's to delete.
        if (auto* f = dynamic_cast<UdfFaceClue*>(clue)) {
            m_faceClues.remove(f);
        } else if (auto* e = dynamic_cast<UdfEdgeClue*>(clue)) {
            (e->GetEdgeClass() == 1 ? m_edgeClues1 : m_edgeClues).remove(e);
        }
        if (deleteThem == 1) delete clue;
    }
}

void UdfOrientClueFinder::DetachGroupedClues() {
    // Releases the clues now held by the set without deleting them. Otherwise the destructor would
    // delete objects that the set still refers to.
    UdfClueList grouped;
    m_set->CopyGroupedClues(grouped);
    DetachClues(grouped, 0);
}

// ---------------------------------------------------------------------------------------------
// Configuration searches
// ---------------------------------------------------------------------------------------------

void UdfOrientClueFinder::AddToSet(const std::vector<UdfOrientClue*>& chosen) {
    // Positions count from 1 in the order given. The searches list faces before edges, so the
    // position also reflects the kind of clue.
    for (std::size_t i = 0; i < chosen.size(); ++i) m_set->AddClue(chosen[i], static_cast<int>(i) + 1);
}

int UdfOrientClueFinder::TryConfiguration(const UdfClueList& list, int configuration) {
    if (!m_set) return 0;
    // Maps a configuration to the method stored in the set; entry 0 is a filler. Configurations
    // that use a group share the method of their plain counterpart: 5 and 6 give 2 as
    // configuration 2 does, 7 gives 3, 8 gives 4 and 9 gives 1.
    static const int methods[] = {0, 1, 2, 3, 4, 2, 2, 3, 4, 1};
    int found = 0;
    switch (configuration) {
        case 1: found = FindThreeEdgePositions(list); break;
        case 2: found = FindFaceAndEdge(list); break;
        case 3: found = FindFaceAndTwoEdges(list); break;
        case 4: found = FindTwoFaces(list); break;
        case 5: found = FindFaceAndEdgeSet(list); break;
        case 6: found = FindEdgeAndFaceSet(list); break;
        case 7: found = FindFaceEdgeAndEdgeSet(list); break;
        case 8: found = FindFaceAndFaceSet(list); break;
        case 9: found = FindTwoEdgesAndEdgeSet(list); break;
        default: break;
    }
    // An unknown configuration also ends here, before the table is indexed. The searches add clues
    // only just before they return 1, so a failed one has added none.
    if (!found) {
        m_set->SetMethod(0);
        return 0;
    }
    m_set->SetMethod(methods[configuration]);
    // Must follow a successful search, since it reads from the set which clues to release.
    DetachGroupedClues();
    return 1;
}

int UdfOrientClueFinder::TryConfigurationOnEdgeClues(const UdfEdgeClueList& edges, int configuration) {
    UdfClueList fresh;
    // The searches take the mixed list type, so the edge clues are copied into one; the clue
    // objects are shared.
    MergeEdgeCluesInto(edges, fresh, 1);
    return TryConfiguration(fresh, configuration);
}

int UdfOrientClueFinder::TryBasicMethods(const UdfEdgeClueList& se, const UdfFaceClueList& sf) {
    const int nf = sf.GetCount(), ne = se.GetCount();
    // Each combination tried here needs a planar face that is unlike the others.
    if (nf == 0) return 0;
    const UdfClueList m = Join(sf, se);
    // The order decides which result wins: face and edge, two faces, face and two edges, then the
    // two that need an edge set. With one face and two edge clues, configurations 2, 3, 5 and 7
    // are tried and 4 is skipped. The edge sets found here are the clues of two edges, since
    // larger ones are in pe.
    if (ne > 0 && TryConfiguration(m, 2)) return 1;
    if (nf > 1 && TryConfiguration(m, 4)) return 1;
    if (ne > 1 && TryConfiguration(m, 3)) return 1;
    if (ne > 0 && TryConfiguration(m, 5)) return 1;
    if (ne > 1 && TryConfiguration(m, 7)) return 1;
    return 0;
}

int UdfOrientClueFinder::TryGroupMethods(const UdfEdgeClueList& se, const UdfFaceClueList& sf,
                                         UdfEdgeClueList& pe, UdfFaceClueList& mf) {
    // The candidates are the sorted lists' heads; only their counts matter here.
    SortClueList(pe, CompareEdgeClueCount);
    SortClueList(mf, CompareFaceClueCount);
    const int ka = pe.GetCount() == 0 ? 0 : pe.GetAt(0)->GetEdgeCount();
    const int kf = mf.GetCount() == 0 ? 0 : mf.GetAt(0)->GetFaceCount();
    if (pe.GetCount() == 0 && mf.GetCount() == 0) return 0;
    const int nf = sf.GetCount(), ne = se.GetCount();
    // Below this line at most one of ne and nf is above 0, so the branches need not weigh one
    // against the other.
    if (ne > 0 && nf > 0) return 0;
    if (pe.GetCount() > 0 && mf.GetCount() > 0) {
        if (ne > 0) {
            // The smaller group wins and a tie goes to the edges: kf 3 against ka 4 selects the
            // face set, 4 against 4 does not. Configuration 9 needs two edge clues besides the
            // set.
            if (kf < ka) return TryConfiguration(Join(se, mf), 6);
            if (ne > 1) return TryConfiguration(Join(se, pe), 9);
            return 0;
        }
        // Here ne is 0, so the single face is paired with a face set or an edge set by the same
        // rule.
        if (nf > 0) return kf < ka ? TryConfiguration(Join(sf, mf), 8) : TryConfiguration(Join(sf, pe), 5);
        return 0;
    }
    if (mf.GetCount() > 0) {
        if (ne > 0) return TryConfiguration(Join(se, mf), 6);
        if (nf > 0) return TryConfiguration(Join(sf, mf), 8);
        return 0;
    }
    if (ne > 1) return TryConfiguration(Join(se, pe), 9);
    if (nf > 0) return TryConfiguration(Join(sf, pe), 5);
    return 0;
}

int UdfOrientClueFinder::FindThreeEdgePositions(const UdfClueList& list) {
    const std::vector<UdfEdgeClue*> e = EdgeCluesOf(list);
    // Takes the first three clues whose positions are distinct and not on one line. With positions
    // (0, 0, 0), (1, 0, 0) and (2, 0, 0) the differences are parallel, so the third is passed
    // over; (0, 1, 0) in its place is accepted.
    if (e.size() < 3) return 0;
    for (std::size_t k = 0; k < e.size(); ++k) {
        QVPosition p1;
        if (!e[k]->GetPosition(p1)) continue;
        for (std::size_t i = k + 1; i < e.size(); ++i) {
            QVPosition p2;
            // Equal points are excluded first, because their difference is a zero vector without a
            // direction to test.
            if (!e[i]->GetPosition(p2) || p2 == p1) continue;
            for (std::size_t j = i + 1; j < e.size(); ++j) {
                QVPosition p3;
                if (!e[j]->GetPosition(p3) || p3 == p1 || p3 == p2) continue;
                if (NotParallel(p2 - p1, p3 - p1)) {
                    AddToSet({e[k], e[i], e[j]});
                    return 1;
                }
            }
        }
    }
    return 0;
}

int UdfOrientClueFinder::FindFaceAndEdge(const UdfClueList& list) {
    // Only planes qualify, since the test needs a normal.
    const std::vector<UdfFaceClue*> f = FaceCluesOf(list, 1);
    const std::vector<UdfEdgeClue*> e = EdgeCluesOf(list);
    if (f.empty() || e.empty()) return 0;
    for (UdfFaceClue* p : f) {
        QVPosition c;
        const QVUnitVector n = p->GetNormal();
        if (!p->GetCentroid(c) || IsNullDirection(n)) continue;
        for (UdfEdgeClue* q : e) {
            QVPosition at;
            if (!q->GetPosition(at) || at == c) continue;
            // The edge must lie off the line through the centroid along the normal. For centroid
            // (0, 0, 0) and normal (0, 0, 1), an edge at (0, 0, 5) adds no second direction, while
            // one at (3, 0, 5) does.
            if (NotParallel(at - c, n)) {
                AddToSet({p, q});
                return 1;
            }
        }
    }
    return 0;
}

int UdfOrientClueFinder::FindFaceAndTwoEdges(const UdfClueList& list) {
    // Curved faces are allowed because only the centroid is used: it forms a triangle with the two
    // edge positions, and no normal is needed.
    const std::vector<UdfFaceClue*> f = FaceCluesOf(list, -1);
    const std::vector<UdfEdgeClue*> e = EdgeCluesOf(list);
    if (f.empty() || e.empty()) return 0;
    for (UdfFaceClue* p : f) {
        QVPosition c;
        if (!PlanarOrWithoutInnerLoop(p) || !p->GetCentroid(c)) continue;
        for (std::size_t k = 0; k < e.size(); ++k) {
            QVPosition p2;
            if (!e[k]->GetPosition(p2) || p2 == c) continue;
            for (std::size_t j = k + 1; j < e.size(); ++j) {
                QVPosition p3;
                if (!e[j]->GetPosition(p3) || p3 == c || p3 == p2) continue;
                if (NotParallel(p2 - c, p3 - c)) {
                    AddToSet({p, e[k], e[j]});
                    return 1;
                }
            }
        }
    }
    return 0;
}

int UdfOrientClueFinder::FindTwoFaces(const UdfClueList& list) {
    const std::vector<UdfFaceClue*> planar = FaceCluesOf(list, 1);
    if (planar.empty()) return 0;
    // Planes are placed first, so all[j] is a plane for each j below planar.size(), and a later
    // index reaches the remaining planes and then the curved faces.
    std::vector<UdfFaceClue*> all(planar);
    for (UdfFaceClue* f : FaceCluesOf(list, 0)) all.push_back(f);
    for (std::size_t j = 0; j < planar.size(); ++j) {
        UdfFaceClue* p = all[j];
        const QVUnitVector n = p->GetNormal();
        if (IsNullDirection(n)) continue;
        for (std::size_t i = j + 1; i < all.size(); ++i) {
            UdfFaceClue* q = all[i];
            QVVector v;
            // A plane contributes its normal, a curved face the direction from the first centroid
            // to its own. Either must differ in direction from the first plane's normal.
            if (q->GetSurfaceKind() != 0) {
                QVPosition c1, c2;
                // Once a curved face is reached, only curved ones follow, and they all need this
                // centroid, so the rest can be given up for this plane.
                if (!p->GetCentroid(c1)) break;
                if (!q->GetCentroid(c2) || c2 == c1) continue;
                v = c2 - c1;
            } else {
                v = q->GetNormal();
                if (IsNullDirection(v)) continue;
            }
            if (NotParallel(n, v)) {
                AddToSet({p, q});
                return 1;
            }
        }
    }
    return 0;
}

int UdfOrientClueFinder::FindFaceAndEdgeSet(const UdfClueList& list) {
    const std::vector<UdfFaceClue*> f = FaceCluesOf(list, 1);
    const std::vector<UdfEdgeClue*> e = EdgeCluesOf(list);
    if (f.empty() || e.empty()) return 0;
    for (UdfFaceClue* p : f) {
        QVPosition c;
        const QVUnitVector n = p->GetNormal();
        if (!p->GetCentroid(c) || IsNullDirection(n)) continue;
        for (UdfEdgeClue* q : e) {
            // Single edges belong to configuration 2; this search takes only sets.
            if (q->GetEdgeCount() <= 1) continue;
            int kept = 0, first = 0, all = 1;
            for (int i = 0; i < q->GetEdgeCount() && all; ++i) {
                QVPosition m;
                // The edges of a set compare equal, so one cannot be preferred: each middle must
                // lie off the normal line through the centroid, or the whole set is rejected.
                if (!EdgeMiddle(q->GetEdge(i), m) || m == c || !NotParallel(m - c, n)) {
                    all = 0;
                    break;
                }
                if (kept++ == 0) first = q->GetEdge(i);
            }
            if (!all) continue;
            // Reduction discards the other edges, so it happens only once the set has passed.
            // Rejected sets stay whole for the configurations tried later.
            Reduce(q, first);
            AddToSet({p, q});
            return 1;
        }
    }
    return 0;
}

int UdfOrientClueFinder::FindEdgeAndFaceSet(const UdfClueList& list) {
    const std::vector<UdfFaceClue*> f = FaceCluesOf(list, 1);
    const std::vector<UdfEdgeClue*> e = EdgeCluesOf(list);
    if (f.empty() || e.empty()) return 0;
    for (UdfEdgeClue* r : e) {
        QVPosition at;
        // The edge clue may have one or two edges; larger sets are not used as the fixed point.
        if (r->GetEdgeCount() >= 3 || !r->GetPosition(at)) continue;
        for (UdfFaceClue* s : f) {
            AQVList<int> faces;
            s->CollectFaces(faces);
            // A clue without faces must not pass just because there is nothing to test.
            int all = faces.GetCount() > 0;
            for (int i = 0; i < faces.GetCount() && all; ++i) {
                QVPosition q;
                const QVVector n = QVFace(faces[i]).GetPlaneNormal();
                // Each face is tested with its own interior point and normal, not with those of
                // the representative, as all of them have to work with the edge.
                if (!SearchFacePoint(faces[i], q) || q == at || IsNullDirection(n) || !NotParallel(at - q, n)) all = 0;
            }
            if (!all) continue;
            // The face clue keeps all its faces, unlike the edge sets, which are reduced. The face
            // goes first, as in configuration 2, whose method number this one shares.
            AddToSet({s, r});
            return 1;
        }
    }
    return 0;
}

int UdfOrientClueFinder::FindFaceEdgeAndEdgeSet(const UdfClueList& list) {
    const std::vector<UdfFaceClue*> f = FaceCluesOf(list, -1);
    std::vector<UdfEdgeClue*> e = EdgeCluesOf(list);
    // Single edges now precede the sets, which the break below depends on.
    SortClues(e, CompareEdgeClueCount);
    if (f.empty() || e.empty()) return 0;
    for (UdfFaceClue* p : f) {
        QVPosition c;
        if (!PlanarOrWithoutInnerLoop(p) || !p->GetCentroid(c)) continue;
        for (std::size_t k = 0; k < e.size(); ++k) {
            // The first set in the sorted list means that no single edge is left for the second
            // point.
            if (e[k]->GetEdgeCount() > 1) break;
            QVPosition p2;
            if (!e[k]->GetPosition(p2) || p2 == c) continue;
            for (std::size_t j = k + 1; j < e.size(); ++j) {
                UdfEdgeClue* r = e[j];
                if (r->GetEdgeCount() <= 1) continue;
                int all = 1;
                for (int i = 0; i < r->GetEdgeCount() && all; ++i) {
                    QVPosition m;
                    // Each middle must form a true triangle with the face's centroid and the
                    // single edge, so it may not coincide with either or lie on their line.
                    if (!EdgeMiddle(r->GetEdge(i), m) || m == c || m == p2 || !NotParallel(m - c, p2 - c)) all = 0;
                }
                if (!all) continue;
                Reduce(r, r->GetEdge(0));
                AddToSet({p, e[k], r});
                return 1;
            }
        }
    }
    return 0;
}

int UdfOrientClueFinder::FindFaceAndFaceSet(const UdfClueList& list) {
    const std::vector<UdfFaceClue*> planar = FaceCluesOf(list, 1);
    if (planar.empty()) return 0;
    std::vector<UdfFaceClue*> all(planar);
    for (UdfFaceClue* f : FaceCluesOf(list, 0)) all.push_back(f);
    for (std::size_t j = 0; j < planar.size(); ++j) {
        UdfFaceClue* q = all[j];
        const QVUnitVector n = q->GetNormal();
        // The first face has to be a single plane with a known normal; groups serve only as the
        // second clue.
        if (q->GetFaceCount() >= 2 || IsNullDirection(n)) continue;
        for (std::size_t i = j + 1; i < all.size(); ++i) {
            UdfFaceClue* r = all[i];
            const int planarR = r->GetSurfaceKind() == 0;
            QVPosition c;
            // The planes were placed first, so only curved faces remain after this one, and none
            // can be tested without the centroid.
            if (!planarR && !q->GetCentroid(c)) break;
            AQVList<int> faces;
            r->CollectFaces(faces);
            int kept = faces.GetCount() > 0;
            for (int k = 0; k < faces.GetCount() && kept; ++k) {
                QVVector v;
                if (!planarR) {
                    QVPosition point;
                    if (!SearchFacePoint(faces[k], point) || point == c) {
                        kept = 0;
                        break;
                    }
                    v = point - c;
                } else {
                    // For planes the normals alone are compared, so no point on the face is
                    // needed.
                    v = QVFace(faces[k]).GetPlaneNormal();
                    if (IsNullDirection(v)) {
                        kept = 0;
                        break;
                    }
                }
                // One face of the group that is parallel to the first normal rejects the group.
                if (!NotParallel(n, v)) kept = 0;
            }
            if (!kept) continue;
            AddToSet({q, r});
            return 1;
        }
    }
    return 0;
}

int UdfOrientClueFinder::FindTwoEdgesAndEdgeSet(const UdfClueList& list) {
    const std::vector<UdfEdgeClue*> e = EdgeCluesOf(list);
    // Two clues supply the fixed points and the third must be a set, so fewer than three cannot
    // succeed.
    if (e.size() < 3) return 0;
    for (std::size_t k = 0; k < e.size(); ++k) {
        QVPosition p1;
        if (e[k]->GetEdgeCount() >= 3 || !e[k]->GetPosition(p1)) continue;
        for (std::size_t i = k + 1; i < e.size(); ++i) {
            QVPosition p2;
            if (e[i]->GetEdgeCount() >= 3 || !e[i]->GetPosition(p2) || p2 == p1) continue;
            for (std::size_t j = i + 1; j < e.size(); ++j) {
                UdfEdgeClue* r = e[j];
                // The set is sought after the two fixed edges in the list. TryGroupMethods joins
                // se before pe, so the large sets stand at the end.
                if (r->GetEdgeCount() <= 1) continue;
                int all = 1;
                for (int m = 0; m < r->GetEdgeCount() && all; ++m) {
                    QVPosition mid;
                    // With fixed points (0, 0, 0) and (4, 0, 0), a set with an edge middle at (2,
                    // 0, 0) fails as a whole, whatever its other edges are.
                    if (!EdgeMiddle(r->GetEdge(m), mid) || mid == p1 || mid == p2 || !NotParallel(mid - p1, p2 - p1))
                        all = 0;
                }
                if (!all) continue;
                // Done after the test, since the loop above reads every edge of the set; the set
                // of clues then holds three single points, as in configuration 1.
                Reduce(r, r->GetEdge(0));
                AddToSet({e[k], e[i], r});
                return 1;
            }
        }
    }
    return 0;
}
