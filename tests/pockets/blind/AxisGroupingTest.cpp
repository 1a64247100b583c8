// Grouping of bottom faces by machining axis on hand-made bottom-face records: the ranks of the
// groups and the direction indices written back into the records.
#include <climits>
#include <memory>

#include "BlindTestSupport.h"

namespace blindtest {
namespace {

using AxisGroupingTest = BlindTest;

class DirectedRecognizer : public McBlindPocketRecognizer {
public:
    void SetDirections(const std::vector<QVUnitVector>& directions) {
        m_directions.RemoveAll();
        for (std::size_t i = 0; i < directions.size(); ++i)
            m_directions.SetAt(static_cast<int>(i) + 1, directions[i]);
    }
};

struct Bottom {
    QVUnitVector normal;
    double area;
    int edges = 4;
    int open = 0;
    bool separated = false;
};

struct Ranked {
    int rank;
    int direction;
    int groupDirection;
};

std::vector<Ranked> Group(const std::vector<Bottom>& bottoms, const std::vector<QVUnitVector>& directions) {
    DirectedRecognizer recognizer;
    recognizer.SetDirections(directions);
    McBlindPocketRecognizer work;
    std::vector<std::unique_ptr<McPocketBottomFace>> owned;
    for (const Bottom& b : bottoms) {
        owned.emplace_back(new McPocketBottomFace(0, b.edges, b.open, 0, 1, 0, 1, AQVList<int>(), 1, 0, 100));
        owned.back()->Normal = b.normal;
        owned.back()->Area = b.area;
        if (b.separated)
            owned.back()->Marker = INT_MAX;
        work.m_bottomFaces.Add(owned.back().get());
    }
    recognizer.GroupBottomFacesByAxis(work);
    std::vector<Ranked> ranked;
    for (const auto& record : owned)
        ranked.push_back({record->Marker, record->Rank1, record->Rank2});
    work.m_bottomFaces.RemoveAll();
    return ranked;
}

void ExpectRanks(const std::vector<Ranked>& actual, const std::vector<Ranked>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "record " << i);
        EXPECT_EQ(actual[i].rank, expected[i].rank);
        EXPECT_EQ(actual[i].direction, expected[i].direction);
        EXPECT_EQ(actual[i].groupDirection, expected[i].groupDirection);
    }
}

const QVUnitVector kZ(0, 0, 1);
const QVUnitVector kX(1, 0, 0);
const QVUnitVector kY(0, 1, 0);
const QVUnitVector kMinusZ(0, 0, -1);
const QVUnitVector kMinusX(-1, 0, 0);

TEST_F(AxisGroupingTest, GroupsAreRankedAndNumberedByDirection) {
    struct Case {
        const char* name;
        std::vector<Bottom> bottoms;
        std::vector<QVUnitVector> directions;
        std::vector<Ranked> expected;
    };
    const Case cases[] = {
        {"one group, no direction", {{kZ, 10.0}, {kZ, 5.0}}, {}, {{1, 100, 1}, {1, 100, 1}}},
        // Groups equal in count and both edge sums change places in the ranking: the sort puts
        // the compared group before the pivot.
        {"equal areas take new indices in group order",
         {{kZ, 10.0}, {kX, 10.0}},
         {kY},
         {{2, 100, 2}, {1, 100, 3}}},
        {"a settings direction keeps its index even for the largest group",
         {{kZ, 50.0}, {kX, 10.0}},
         {kY, kMinusZ},
         {{2, 2, 2}, {1, 100, 100}}},
        {"more faces rank before larger area",
         {{kX, 100.0}, {kZ, 1.0}, {kZ, 1.0}},
         {},
         {{2, 100, 1}, {1, 100, 100}, {1, 100, 100}}},
        {"equal counts rank by edges, then by open edges",
         {{kX, 1.0, 4, 0}, {kZ, 1.0, 6, 0}, {kY, 1.0, 4, 2}},
         {},
         {{3, 100, 1}, {1, 100, 2}, {2, 100, 3}}},
        {"separated-fillet bottoms open groups of their own, ranked last",
         {{kZ, 1.0, 4, 0, true}, {kZ, 1.0, 4, 0, true}, {kMinusX, 1.0}},
         {},
         {{INT_MAX, 100, 1}, {INT_MAX, 100, 2}, {1, 100, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRanks(Group(c.bottoms, c.directions), c.expected);
    }
}

TEST_F(AxisGroupingTest, NoRecordsGiveNoGroups) {
    DirectedRecognizer recognizer;
    McBlindPocketRecognizer work;
    recognizer.GroupBottomFacesByAxis(work);
    EXPECT_EQ(work.m_bottomFaces.GetCount(), 0);
}

TEST_F(AxisGroupingTest, AnalysedPartsGroupTheirBottomFaces) {
    // The open pocket's floor (axis -z) and its far wall (axis -y) form two groups of one face
    // each, of equal counts; with direction 1 = -y the wall's group takes index 1.
    const Part part = MakePart(Shape::Open, false);
    const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
    const int wall = PlanarFace(part, QVVector(0, 1, 0), QVPosition(10, 5, 7));
    McPocketRecognitionSettings settings;
    const double direction[] = {0, -1, 0};
    settings.SetPreferredDirections(1, direction);
    DirectedRecognizer recognizer;
    recognizer.SetDirections({QVUnitVector(0, -1, 0)});
    McBlindPocketRecognizer work;
    AQVList<int> candidates = Ints({wall, floor});
    recognizer.AnalyseBottomFaces(candidates, work);
    ASSERT_EQ(work.m_bottomFaces.GetCount(), 2);
    const McPocketBottomFace* wallRecord = work.m_bottomFaces[0];
    const McPocketBottomFace* floorRecord = work.m_bottomFaces[1];
    EXPECT_EQ(wallRecord->Rank1, 1);
    EXPECT_EQ(floorRecord->Rank1, 100);
    // The floor (area 150) is larger than the wall (area 50): it alone takes a new index.
    EXPECT_EQ(floorRecord->Rank2, 2);
    EXPECT_EQ(wallRecord->Rank2, 1);
    EXPECT_EQ(wallRecord->Marker + floorRecord->Marker, 3);
    recognizer.DeleteBottomFaces(work.m_bottomFaces);
}

} // namespace
} // namespace blindtest
