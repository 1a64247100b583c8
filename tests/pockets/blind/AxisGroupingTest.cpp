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

// --- Holed floors: the areas inside their outer loops asked only when the groups need them -------

struct HoledCase {
    const char* name;
    double tolerance;  // QV_RESABS while the grouping runs
    double otherArea;  // the area of the other group's floor (axis -x)
    bool sheetsMade;   // whether the areas inside the holed floors' outer loops were asked
};

// The round-boss pocket scaled by 1e-3 (lengths as in metres): its top (outer loop 0.02 x 0.02, a
// square hole 0.01 x 0.01) and its floor (0.01 x 0.01 around a boss of radius 0.002).
constexpr double kScale = 1e-3;

// The top and the floor form one group (axis -z); a floor of the given area on axis -x forms the
// other (the first group, tested against no amount, may start the list or join it, and either way
// the second decides). Returns the records' marker, rank and index, and in `sheets` whether the
// holed floors had their areas asked. With `exact` the holed floors come with the areas that
// McPocketBottomFace::GetArea gives them, as the grouping saw them before it used bounds.
std::vector<Ranked> GroupHoled(int top, int floor, double otherArea, double tolerance, bool exact,
                               std::vector<bool>& sheets) {
    McBlindPocketRecognizer recognizer;
    McBlindPocketRecognizer work;
    std::vector<std::unique_ptr<McPocketBottomFace>> owned;
    for (const int face : {top, floor}) {
        owned.emplace_back(new McPocketBottomFace(face, 4, 0, 0, 1, 1, 1, AQVList<int>(), 1, 0, 100));
        owned.back()->Normal = QVFace(face).GetPlaneNormal();
        if (exact) {
            McPocketBottomFace fresh(face, 4, 0, 0, 1, 1, 1, AQVList<int>(), 1, 0, 100);
            owned.back()->Area = fresh.GetArea();
            owned.back()->SheetTried = true;
        }
    }
    owned.emplace_back(new McPocketBottomFace(0, 4, 0, 0, 1, 0, 1, AQVList<int>(), 1, 0, 100));
    owned.back()->Normal = kX;
    owned.back()->Area = otherArea;
    for (const auto& record : owned)
        work.m_bottomFaces.Add(record.get());
    const double saved = QV_RESABS;
    QV_RESABS = tolerance;
    recognizer.GroupBottomFacesByAxis(work);
    QV_RESABS = saved;
    std::vector<Ranked> ranked;
    sheets.clear();
    for (const auto& record : owned) {
        ranked.push_back({record->Marker, record->Rank1, record->Rank2});
        sheets.push_back(record->SheetTried);
    }
    work.m_bottomFaces.RemoveAll();
    return ranked;
}

TEST_F(AxisGroupingTest, HoledFloorsGroupAsWithTheirAreas) {
    const double r = QV_RESABS;
    const HoledCase cases[] = {
        // Every amount (5e-4 inside the outer loops) within the tolerance of none: every group is
        // among the largest.
        {"all groups below the tolerance", 6e-4, 5e-5, false},
        // The other floor outgrows the holed ones' faces and the boxes of their holes.
        {"a floor above every bound", r, 2e-3, false},
        // 4.5e-4 lies between the holed faces' own areas and their bounds: the areas decide.
        {"a floor inside the bounds", r, 4.5e-4, true},
        // 4e-4 + 1e-4 inside the outer loops: the groups tie within the tolerance.
        {"a tie within the tolerance", r, 5e-4, true},
        {"a floor just short of the tie", r, 5e-4 - 10 * r, true},
    };
    for (const bool nurbs : {false, true}) {
        const Part part = MakeRoundBossPocket(nurbs, kScale);
        const int top = PlanarFace(part, kUp, QVPosition(1, 1, 10) * kScale);
        const int floor = PlanarFace(part, kUp, QVPosition(6, 6, 5) * kScale);
        ASSERT_NE(top, 0);
        ASSERT_NE(floor, 0);
        for (const HoledCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (nurbs ? " (B-surfaces)" : ""));
            std::vector<bool> sheets;
            std::vector<bool> unused;
            const std::vector<Ranked> grouped = GroupHoled(top, floor, c.otherArea, c.tolerance, false, sheets);
            const std::vector<Ranked> expected = GroupHoled(top, floor, c.otherArea, c.tolerance, true, unused);
            ExpectRanks(grouped, expected);
            EXPECT_EQ(sheets[0], c.sheetsMade);
            EXPECT_EQ(sheets[1], c.sheetsMade);
        }
    }
}

TEST_F(AxisGroupingTest, HoledFloorAreasMatchTheirOuterLoops) {
    // The areas the bounds stand in for: 4e-4 and 1e-4 inside the outer loops of the analytic part.
    const Part part = MakeRoundBossPocket(false, kScale);
    const int top = PlanarFace(part, kUp, QVPosition(1, 1, 10) * kScale);
    const int floor = PlanarFace(part, kUp, QVPosition(6, 6, 5) * kScale);
    McPocketBottomFace topRecord(top, 4, 0, 0, 1, 1, 1, AQVList<int>(), 1, 0, 100);
    McPocketBottomFace floorRecord(floor, 4, 0, 0, 1, 1, 1, AQVList<int>(), 1, 0, 100);
    EXPECT_NEAR(topRecord.GetArea(), 4e-4, 1e-12);
    EXPECT_NEAR(floorRecord.GetArea(), 1e-4, 1e-12);
}

} // namespace
} // namespace blindtest
