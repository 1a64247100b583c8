/*
 * Checks merging and filtering of clue lists and the grouping of clues in a UdfOrientClueSet. The
 * list tests build their input from short names such as "f1 e0", run one operation and compare the
 * result as a string of names, so a wrong order, a repeat or a foreign pointer shows in the text.
 * ClueNames owns those clues and the lists refer to them by raw pointer. The set test runs as one
 * sequence on a single set, where later expectations depend on the groups that earlier steps left.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "udf/UdfOrientClues.h"

namespace {

// The clues of a list, by name, in list order: f0, f1 for face clues, e0, e1 for edge clues.
class ClueNames {
public:
    // The face clues get the values 100 and 101, so a test can read a clue back through GetFace
    // and tell which one it holds.
    ClueNames() {
        for (int i = 0; i < 2; ++i) {
            faces.push_back(std::make_unique<UdfFaceClue>(100 + i));
            edges.push_back(std::make_unique<UdfEdgeClue>());
        }
    }
    std::string Of(const UdfClueList& list) const {
        std::string out;
        for (int i = 0; i < list.GetCount(); ++i) out += (out.empty() ? "" : " ") + NameOf(list.GetAt(i));
        return out;
    }
    // Copies the typed list into a UdfClueList first, so that both kinds of list are named by the
    // same code.
    template <class T> std::string Of(const AqvLinkList<T>& list) const {
        UdfClueList all;
        for (int i = 0; i < list.GetCount(); ++i) all.push(list.GetAt(i));
        return Of(all);
    }
    // "f1 e0 -": the named clues in order, "-" a null item (a copy of the list would drop it).
    void Mixed(const std::string& names, UdfClueList& list) const {
        list.clear();
        std::istringstream in(names);
        for (std::string token; in >> token;) {
            // The digit after the letter is the index: "f1" gives 1. It is not range checked, so
            // names may use only 0 and 1, the clues the constructor makes.
            const std::size_t k = token.size() > 1 ? static_cast<std::size_t>(token[1] - '0') : 0;
            // Face and edge clue pointers have no common type in a conditional expression; casting
            // one to the base class lets the other convert to it.
            UdfOrientClue* clue = token == "-" ? nullptr
                                  : token[0] == 'f' ? static_cast<UdfOrientClue*>(faces[k].get())
                                                    : edges[k].get();
            // Goes through the underlying list, which takes the null item as it is.
            list.List().push(clue);
        }
    }

    // These own the clues. A list operation that deleted one would leave a dangling pointer here
    // and a second delete at the end of the test.
    std::vector<std::unique_ptr<UdfFaceClue>> faces;
    std::vector<std::unique_ptr<UdfEdgeClue>> edges;

private:
    // Compares addresses, not contents. A null or a pointer that is not one of the fixture's clues
    // gives "?", which no expected string contains.
    std::string NameOf(const UdfOrientClue* clue) const {
        for (std::size_t k = 0; k < faces.size(); ++k)
            if (clue == faces[k].get()) return "f" + std::to_string(k);
        for (std::size_t k = 0; k < edges.size(); ++k)
            if (clue == edges[k].get()) return "e" + std::to_string(k);
        return "?";
    }
};

TEST(UdfClueLists, MergesIntoTheListOfAllCluesAddEachClueOnceInOrder) {
    ClueNames n;
    UdfFaceClueList faces;
    // The source offers f1 twice and then a null, so a merge into a list without face clues must
    // gain 2, not 3 or 4.
    faces.push(n.faces[1].get()).push(n.faces[0].get()).push(n.faces[1].get());
    faces.List().push(nullptr);
    UdfEdgeClueList edges;
    edges.push(n.edges[0].get()).push(n.edges[1].get());

    struct Case {
        const char* what;
        const char* before;
        int faceList;  // 1 merges the face clues, 0 the edge clues
        int clearFirst;
        int gained;
        const char* after;
    };
    // Clearing comes before the count: with "e1 f0" and clearFirst set, f0 is dropped and added
    // again, so the gain is 2 and the order is that of the source, "f1 f0". Without clearing,
    // clues already held keep their place and count nothing.
    const std::vector<Case> cases = {
        {"into an empty list", "", 1, 0, 2, "f1 f0"},
        {"a second time gains nothing", "f1 f0", 1, 0, 0, "f1 f0"},
        {"after what the list holds", "e1", 1, 0, 2, "e1 f1 f0"},
        {"cleared first: the distinct clues of the source", "e1 f0", 1, 1, 2, "f1 f0"},
        {"edge clues after face clues", "f1 f0", 0, 0, 2, "f1 f0 e0 e1"},
        {"edge clues already there", "e1 e0", 0, 0, 0, "e1 e0"},
        {"edge clues over a cleared list", "f0 e1", 0, 1, 2, "e0 e1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UdfClueList all;
        n.Mixed(c.before, all);
        const int gained = c.faceList ? MergeFaceCluesInto(faces, all, c.clearFirst)
                                      : MergeEdgeCluesInto(edges, all, c.clearFirst);
        EXPECT_EQ(gained, c.gained);
        EXPECT_EQ(n.Of(all), c.after);
    }
    // Clearing never deleted a clue: the lists still read their clues.
    EXPECT_EQ(n.faces[1]->GetFace(), 101);
}

TEST(UdfClueLists, SelectTakesTheCluesOfOneKindOnly) {
    ClueNames n;
    UdfClueList all;
    // Holds both kinds mixed, a null and f1 twice. Selecting faces gives f1 and f0 in order of
    // first appearance, a gain of 2.
    n.Mixed("e1 f1 - e0 f0 f1", all);
    UdfFaceClueList faces;
    EXPECT_EQ(SelectFaceClues(all, faces), 2);
    EXPECT_EQ(n.Of(faces), "f1 f0");
    // The target is not emptied by a selection: both face clues are still there, so a second run
    // gains nothing.
    EXPECT_EQ(SelectFaceClues(all, faces), 0);
    UdfEdgeClueList edges;
    // With e0 already in the target only e1 is gained, and it goes behind e0 although it comes
    // first in the source.
    edges.push(n.edges[0].get());
    EXPECT_EQ(SelectEdgeClues(all, edges), 1);
    EXPECT_EQ(n.Of(edges), "e0 e1");
    // A list of edge clues gives no face clue, and the other way round.
    UdfClueList onlyEdges, onlyFaces;
    n.Mixed("e0 e1", onlyEdges);
    n.Mixed("f0 f1", onlyFaces);
    UdfFaceClueList none;
    EXPECT_EQ(SelectFaceClues(onlyEdges, none), 0);
    UdfEdgeClueList noEdges;
    EXPECT_EQ(SelectEdgeClues(onlyFaces, noEdges), 0);
    EXPECT_EQ(noEdges.GetCount(), 0);
}

TEST(UdfClueSets, GroupsNamesAndRemovalKeepBothListsInStep) {
    UdfOrientClueSet set;
    auto* face = new UdfFaceClue(7);
    auto* edge = new UdfEdgeClue;
    auto* loose = new UdfEdgeClue;
    set.AddClue(face, 1);
    set.AddClue(edge, 2);
    set.AddClue(loose, kUdfNoClueGroup);
    EXPECT_EQ(set.GetClueCount(), 3);
    EXPECT_EQ(set.FindClueByGroup(1), face);
    EXPECT_EQ(set.FindClueByGroup(2), edge);
    // One clue does carry the no-group value, yet searching by that value finds nothing.
    EXPECT_EQ(set.FindClueByGroup(kUdfNoClueGroup), nullptr);
    EXPECT_EQ(set.FindFaceClue(7), face);
    EXPECT_EQ(set.FindFaceClue(0), nullptr);

    // Out of range: refused, the group stays; the no-group value takes the clue out of the grouped.
    EXPECT_EQ(set.SetClueGroup(edge, kUdfNoClueGroup + 1), 0);
    EXPECT_EQ(edge->GetGroup(), 2);
    EXPECT_EQ(set.SetClueGroup(edge, kUdfNoClueGroup), 1);
    EXPECT_EQ(set.HasGroup(2), 0);
    // A clue taken out of the grouped ones can get a group again, here 3 instead of its former 2.
    EXPECT_EQ(set.SetClueGroup(edge, 3), 1);
    EXPECT_EQ(set.FindClueByGroup(3), edge);
    UdfClueList grouped;
    set.CopyGroupedClues(grouped);
    // The clues in groups 1 and 3; the loose one is not copied.
    EXPECT_EQ(grouped.GetCount(), 2);

    // The call sets its argument to null, so it gets a separate base-class pointer. The variable
    // face keeps the old address and is not used after this.
    UdfOrientClue* gone = face;
    set.RemoveClue(gone, 1);
    EXPECT_EQ(gone, nullptr);
    EXPECT_EQ(set.FindClueByGroup(1), nullptr);
    EXPECT_EQ(set.RemoveUngroupedClues(1), 2);
    EXPECT_EQ(set.GetClueCount(), 1);
    EXPECT_EQ(set.FindClueByGroup(3), edge);

    EXPECT_EQ(set.HasName("Slot"), 0);
    set.SetName("Slot");
    // A null name leaves "Slot" in place, as the next check shows; that check also ignores letter
    // case.
    set.SetName(nullptr);
    EXPECT_EQ(set.HasName("sLOT"), 1);
    EXPECT_EQ(set.HasName(""), 0);
    EXPECT_EQ(set.HasName("Slots"), 0);
}

}  // namespace
