// The through pocket clue record on a pocket part made with OCCT, and a clue list sorted and
// released as the through recognizer does.
#include <gtest/gtest.h>

#include <vector>

#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "PocketFixtures.h"
#include "PocketTestSupport.h"
#include "pockets/model/McThroughPocketClue.h"

using pockettest::Ints;
using pockettest::Items;

// Runs three cases through one constructor call. The loop size comes from the loop's coedge count
// when a loop is given, otherwise from the number of entities, and is 0 with neither. The flag
// comes out as 1 for an input of 1, while inputs of 2 and 0 both come out as 0.
TEST(ThroughPocketClue, TheConstructorFillsTheRecordFromWhatIsGiven) {
    const pockettest::PocketPart part = pockettest::MakeChamferedRimPocket();
    const QVFace top(part.top);
    const QVLoop outer = top.GetOuterLoop();
    ASSERT_FALSE(outer.IsNull());
    const int coedges = outer.GetNumCoEdges();
    // With no coedges, the third case would expect a size of 0 and could not be told from a clue
    // without a loop.
    ASSERT_GT(coedges, 0);
    const AQVList<int> faces = Ints({part.walls[0], part.walls[1]});
    const AQVList<int> ends = Ints({part.floor});
    // The values are arbitrary; what shows up in the record is their count, 10, as m_loopSize in
    // the second case.
    const AQVList<int> entities = Ints({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    const AQVList<int> extra = Ints({part.top});
    struct Case {
        const char* name;
        bool face, loop, entities;
        int flag;
        int hasFace, loopSize, flagOut;
    };
    for (const Case c : {Case{"nothing", false, false, false, 1, 0, 0, 1},
                         Case{"entities without a loop", false, false, true, 2, 0, 10, 0},
                         Case{"a loop wins over the entities", true, true, true, 0, 1, coedges, 0}}) {
        // A null pointer stands for a list that is not given. The last argument is null in every
        // case, so m_contextFaces stays empty.
        McThroughPocketClue clue(c.face ? top : QVFace(), c.loop ? outer : QVLoop(), QVLoop(), faces, ends,
                                 c.entities ? &entities : nullptr, c.flag, c.loop ? &extra : nullptr, nullptr);
        EXPECT_EQ(clue.m_hasFace, c.hasFace) << c.name;
        EXPECT_EQ(clue.m_face.GetTag(), c.face ? part.top : 0) << c.name;
        EXPECT_EQ(clue.m_loopSize, c.loopSize) << c.name;
        EXPECT_EQ(clue.m_flag, c.flagOut) << c.name;
        EXPECT_EQ(clue.m_faceCount, 2) << c.name;
        EXPECT_EQ(Items(clue.m_faces), Items(faces)) << c.name;
        EXPECT_EQ(Items(clue.m_endFaces), Items(ends)) << c.name;
        EXPECT_EQ(clue.m_extraFaces.GetCount(), c.loop ? 1 : 0) << c.name;
        EXPECT_EQ(clue.m_contextFaces.GetCount(), 0) << c.name;
        EXPECT_TRUE(clue.m_otherLoop.IsNull()) << c.name;
        EXPECT_EQ(clue.m_state, 0) << c.name;
    }
}

namespace {

// Larger loops first.
int ByLoopSize(McThroughPocketClue* a, McThroughPocketClue* b) {
    // A result of -1 means b has the larger loop. The expected order 9, 6, 3, 1 shows that Sort
    // then puts b ahead of a, the reverse of the qsort convention.
    return b->m_loopSize > a->m_loopSize ? -1 : 1;
}

} // namespace

TEST(ThroughPocketClue, AClueListSortsWithTheRecognizersComparatorAndItsOwnerDeletesTheClues) {
    AQVList<McThroughPocketClue*> clues;
    for (int n : {3, 9, 1, 6}) {
        // Repeated entities count too: n copies of 7 give a loop size of n.
        std::vector<int> entities(static_cast<size_t>(n), 7);
        const AQVList<int> list = Ints(entities);
        // The entity list dies at the end of each pass, while the clue lives on. The sort needs
        // only m_loopSize, which the constructor has already filled.
        clues.Add(new McThroughPocketClue(QVFace(), QVLoop(), QVLoop(), AQVList<int>(), AQVList<int>(), &list, 0,
                                          nullptr, nullptr));
    }
    clues.Sort(ByLoopSize);
    std::vector<int> sizes;
    for (int i = 0; i < clues.GetCount(); ++i)
        sizes.push_back(clues[i]->m_loopSize);
    EXPECT_EQ(sizes, (std::vector<int>{9, 6, 3, 1}));
    // Pop takes the clue out of the list without deleting it, so the caller has to.
    McThroughPocketClue* first = clues.Pop();
    EXPECT_EQ(clues.GetCount(), 3);
    delete first;
    // The clues must be deleted while the list still holds their pointers, so DeleteAll comes
    // before RemoveAll.
    clues.DeleteAll();
    clues.RemoveAll();
    EXPECT_EQ(clues.GetCount(), 0);
}
