// The order of the second-generation recognizer's information records and the sequencer of its
// sheet features: links between sheets from their outer faces and the bottom-up order, with
// cycles. Records and sheets are built by hand over visible faces of no body.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/QVTolerance.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "pockets/profiler/McPocketProfiler2Sheets.h"
#include "pockets/profiler/McPocketSequencer2.h"
#include "pockets/profiler/McPocketSheetInfoOrder.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(SheetInfoOrderTest, KindFollowsTheLevelAndALevelThatIsNoNumberMakesNoSheet) {
    // A level within the length resolution of 0 is no level: nothing covers the face.
    const double t = QV_RESABS;
    struct Case {
        double level;
        int kind;
    } cases[] = {{0.0, 2},       {-0.0, 2},          {3.5, 1},
                 {-1e-12, 2},    {1e-300, 2},        {0.5 * t, 2},
                 {-0.5 * t, 2},  {t, 1},             {-t, 1},
                 {1.5 * t, 1},   {-3.5, 1},          {kNaN, 0},
                 {std::numeric_limits<double>::infinity(), 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(GetSheetInfoKind(c.level), c.kind);
    }
}

struct InfoShape {
    int kind;
    int sunk;
    double level;
};

// Records over their own visible faces.
struct Infos {
    std::vector<std::unique_ptr<QVVisibleFace>> faces;
    std::vector<std::unique_ptr<McPocketSheetFeatureInfo>> infos;
    McPocketSheetFeatureInfo* Make(const InfoShape& s) {
        faces.push_back(std::make_unique<QVVisibleFace>());
        faces.back()->Level = s.level;
        infos.push_back(std::make_unique<McPocketSheetFeatureInfo>());
        infos.back()->m_face = faces.back().get();
        infos.back()->m_kind = s.kind;
        infos.back()->m_hasLowerNeighbour = s.sunk;
        return infos.back().get();
    }
};

TEST(SheetInfoOrderTest, PairsAnswerByWallThenSunkThenLevel) {
    const double t = QV_RESABS;
    struct Case {
        const char* what;
        InfoShape a, b;
        int expected; // -1: b goes ahead of a
    } cases[] = {
        {"wall b ahead", {1, 0, 4}, {2, 0, 0}, -1},
        {"wall a stays", {2, 0, 0}, {1, 1, 4}, 1},
        {"two walls", {2, 0, 0}, {2, 0, 0}, 1},
        {"sunk b ahead", {1, 0, 9}, {1, 1, 2}, -1},
        {"sunk a stays ahead of a deeper b", {1, 1, 2}, {1, 0, 9}, 1},
        {"near-zero level ahead", {1, 0, 4}, {1, 0, t / 2}, -1},
        {"deeper ahead", {1, 0, 4}, {1, 0, 6}, -1},
        {"shallower behind", {1, 0, 6}, {1, 0, 4}, 1},
        {"equal levels", {1, 0, 4}, {1, 0, 4}, 1},
        {"level not a number behind", {1, 0, kNaN}, {1, 0, 4}, -1},
        {"number ahead of a level that is none", {1, 0, 4}, {1, 0, kNaN}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Infos infos;
        McPocketSheetFeatureInfo* a = infos.Make(c.a);
        McPocketSheetFeatureInfo* b = infos.Make(c.b);
        EXPECT_EQ(CompareSheetInfos(a, b), c.expected);
    }
    Infos infos;
    McPocketSheetFeatureInfo* a = infos.Make({1, 0, 4});
    EXPECT_EQ(CompareSheetInfos(a, nullptr), 1);
    EXPECT_EQ(CompareSheetInfos(nullptr, a), -1);
}

// A total order sorts every arrangement of the same records into one list.
TEST(SheetInfoOrderTest, EveryArrangementSortsToTheSameList) {
    Infos infos;
    const InfoShape shapes[] = {{1, 0, 3}, {1, 1, 5}, {2, 0, 0}, {1, 0, 0.0}, {1, 0, 8}, {1, 1, 1}};
    std::vector<McPocketSheetFeatureInfo*> items;
    for (const InfoShape& s : shapes)
        items.push_back(infos.Make(s));
    // Wall, sunk levels deepest first, the near-zero level, then the rest deepest first.
    const std::vector<McPocketSheetFeatureInfo*> expected{items[2], items[1], items[5],
                                                          items[3], items[4], items[0]};
    std::vector<McPocketSheetFeatureInfo*> arrangement(items);
    std::sort(arrangement.begin(), arrangement.end());
    int arrangements = 0;
    do {
        AQVList<McPocketSheetFeatureInfo*> list;
        for (McPocketSheetFeatureInfo* i : arrangement)
            list.Add(i);
        list.Sort(CompareSheetInfos);
        std::vector<McPocketSheetFeatureInfo*> sorted;
        for (int i = 0; i < list.GetCount(); ++i)
            sorted.push_back(list[i]);
        ASSERT_EQ(sorted, expected) << "arrangement " << arrangements;
        ++arrangements;
    } while (std::next_permutation(arrangement.begin(), arrangement.end()));
    EXPECT_EQ(arrangements, 720);
}

TEST(SheetInfoOrderTest, InfosOfTheFlatFacesWithALevelThatIsANumber) {
    // Faces: a top at level 0, a floor at 9 beside a nearer face at 4, a sloped face, a face whose
    // level is no number, and a missing entry.
    QVVisibilityRecord record;
    auto face = [&](double level, int flat) {
        auto* v = new QVVisibleFace;
        v->Level = level;
        v->Mark = flat;
        record.m_visibleFaces.Add(v);
        return v;
    };
    QVVisibleFace* top = face(0.0, 1);
    QVVisibleFace* floor = face(9.0, 1);
    QVVisibleFace* nearer = face(4.0, 1);
    face(6.0, 0);
    face(kNaN, 1);
    record.m_visibleFaces.Add(nullptr);
    auto* rim = new QVVisibleEdge;
    rim->FirstFace = nearer;
    rim->SecondFace = floor;
    record.m_visibleEdges.Add(rim);
    floor->Edges.Add(rim);
    nearer->Edges.Add(rim);

    AQVList<McPocketSheetFeatureInfo*> infos;
    const QVUnitVector down(0, 0, -1);
    ASSERT_EQ(CollectSheetInfos(&record, down, infos), 3);
    ASSERT_EQ(infos.GetCount(), 3);
    struct Expected {
        QVVisibleFace* face;
        int kind;
        int sunk;
    } expected[] = {{top, 2, 0}, {floor, 1, 1}, {nearer, 1, 0}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(infos[i]->m_face, expected[i].face);
        EXPECT_EQ(infos[i]->m_kind, expected[i].kind);
        EXPECT_EQ(infos[i]->m_hasLowerNeighbour, expected[i].sunk);
        EXPECT_NEAR(infos[i]->m_direction.z(), -1.0, 1e-12);
    }
    // Sorted: the wall record, the sunk floor, then the nearer face.
    infos.Sort(CompareSheetInfos);
    EXPECT_EQ(infos[0]->m_face, top);
    EXPECT_EQ(infos[1]->m_face, floor);
    EXPECT_EQ(infos[2]->m_face, nearer);
    EXPECT_EQ(CollectSheetInfos(nullptr, down, infos), 0);
    for (int i = 0; i < infos.GetCount(); ++i)
        delete infos[i];
}

// Sheets numbered from 1 over visible faces of their own; outer faces name faces of other sheets.
struct Sheets {
    std::vector<std::unique_ptr<QVVisibleFace>> faces;
    std::vector<std::unique_ptr<McPocketSheetFeature>> sheets;
    McPocketSheetFeature* Make(double level, int kind = 1) {
        sheets.push_back(std::make_unique<McPocketSheetFeature>());
        McPocketSheetFeature* s = sheets.back().get();
        s->m_number = static_cast<int>(sheets.size());
        s->m_level = level;
        s->m_kind = kind;
        faces.push_back(std::make_unique<QVVisibleFace>());
        faces.back()->Level = level;
        s->m_faces.Add(faces.back().get());
        return s;
    }
    // a reaches b: b's face is one of a's outer faces.
    static void Reaches(McPocketSheetFeature* a, McPocketSheetFeature* b) {
        a->m_neighbourFaces.Add(b->m_faces[0]);
    }
    // a lies below b by hand.
    static void Below(McPocketSheetFeature* a, McPocketSheetFeature* b) {
        McPocketSequencer2::LinkBelow(a, b);
    }
};

std::vector<int> Numbers(const AQVList<McPocketSheetFeature*>& list) {
    std::vector<int> out;
    for (int i = 0; i < list.GetCount(); ++i)
        out.push_back(list[i] ? list[i]->m_number : 0);
    return out;
}

TEST(SheetSequencerTest, BottomUpOrderPlacesEachSheetAfterTheSheetsBelowItAndCyclesLast) {
    struct Case {
        const char* what;
        int count;
        std::vector<std::pair<int, int>> below; // (a, b): sheet a lies below sheet b
        std::vector<int> expected;
    } cases[] = {
        {"no relations keep the order", 3, {}, {1, 2, 3}},
        {"a chain is reversed", 3, {{3, 2}, {2, 1}}, {3, 2, 1}},
        {"freed later in the same pass", 3, {{1, 3}}, {1, 2, 3}},
        {"freed earlier waits a pass", 3, {{3, 1}}, {2, 3, 1}},
        {"two below one", 3, {{2, 1}, {3, 1}}, {2, 3, 1}},
        {"a cycle of two goes last", 4, {{2, 3}, {3, 2}}, {1, 4, 2, 3}},
        {"a cycle of three and a sheet above it", 4, {{1, 2}, {2, 3}, {3, 1}, {3, 4}}, {1, 2, 3, 4}},
        {"a cycle under a free chain", 4, {{4, 3}, {1, 2}, {2, 1}}, {4, 3, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sheets sheets;
        McPocketSequencer2 sequencer;
        for (int i = 0; i < c.count; ++i)
            sequencer.GetWorkingList().Add(sheets.Make(1.0 + i));
        for (const auto& [a, b] : c.below)
            Sheets::Below(sheets.sheets[a - 1].get(), sheets.sheets[b - 1].get());
        sequencer.OrderBottomUp();
        EXPECT_EQ(Numbers(sequencer.GetWorkingList()), c.expected);
    }
}

TEST(SheetSequencerTest, SequenceLinksSheetsByTheirOuterFacesAndOrdersThemBottomUp) {
    // A floor (level 10) with two islands (level 4) that reach it, under a top face at level 0.
    {
        Sheets s;
        McPocketSheetFeature* top = s.Make(0.0);
        McPocketSheetFeature* floor = s.Make(10.0);
        McPocketSheetFeature* left = s.Make(4.0, 4);
        McPocketSheetFeature* right = s.Make(4.0, 4);
        Sheets::Reaches(floor, top);
        Sheets::Reaches(left, floor);
        Sheets::Reaches(right, floor);
        AQVList<McPocketSheetFeature*> list;
        for (McPocketSheetFeature* x : {top, floor, left, right})
            list.Add(x);
        McPocketSequencer2 sequencer;
        EXPECT_EQ(sequencer.Sequence(list), 1);
        EXPECT_EQ(Numbers(list), (std::vector<int>{3, 4, 2, 1}));
        EXPECT_EQ(Numbers(floor->m_predecessors), (std::vector<int>{3, 4}));
        EXPECT_EQ(Numbers(floor->m_successors), (std::vector<int>{1}));
        EXPECT_EQ(Numbers(top->m_predecessors), (std::vector<int>{2}));
        EXPECT_EQ(top->m_successors.GetCount(), 0);
    }
    // Two sheets that reach each other are linked once, the earlier of the sorted order (the
    // deeper) below the other.
    {
        Sheets s;
        McPocketSheetFeature* shallow = s.Make(2.0);
        McPocketSheetFeature* deep = s.Make(7.0);
        Sheets::Reaches(shallow, deep);
        Sheets::Reaches(deep, shallow);
        AQVList<McPocketSheetFeature*> list;
        list.Add(shallow);
        list.Add(deep);
        McPocketSequencer2 sequencer;
        sequencer.Sequence(list);
        EXPECT_EQ(Numbers(list), (std::vector<int>{2, 1}));
        EXPECT_EQ(Numbers(deep->m_successors), (std::vector<int>{1}));
        EXPECT_EQ(deep->m_predecessors.GetCount(), 0);
        EXPECT_EQ(Numbers(shallow->m_predecessors), (std::vector<int>{2}));
        EXPECT_EQ(shallow->m_successors.GetCount(), 0);
    }
    // A wall sheet is no upper sheet in the one-sided pass, and becomes one in the second.
    {
        Sheets s;
        McPocketSheetFeature* wall = s.Make(0.0, 2);
        McPocketSheetFeature* floor = s.Make(5.0);
        Sheets::Reaches(floor, wall);
        EXPECT_EQ(McPocketSequencer2::IsOneSidedNeighbour(floor, wall), 0);
        EXPECT_EQ(McPocketSequencer2::IsOneSidedNeighbour(wall, floor), 0);
        AQVList<McPocketSheetFeature*> list;
        list.Add(floor);
        list.Add(wall);
        McPocketSequencer2 sequencer;
        sequencer.Sequence(list);
        EXPECT_EQ(Numbers(floor->m_successors), (std::vector<int>{1}));
        EXPECT_EQ(Numbers(list), (std::vector<int>{2, 1}));
    }
    // An empty list and a single sheet stay as they are, with no relations.
    {
        Sheets s;
        McPocketSheetFeature* only = s.Make(3.0);
        Sheets::Reaches(only, only);
        AQVList<McPocketSheetFeature*> list;
        McPocketSequencer2 sequencer;
        EXPECT_EQ(sequencer.Sequence(list), 1);
        EXPECT_EQ(list.GetCount(), 0);
        list.Add(only);
        EXPECT_EQ(sequencer.Sequence(list), 1);
        EXPECT_EQ(Numbers(list), (std::vector<int>{1}));
        EXPECT_EQ(only->m_successors.GetCount(), 0);
        EXPECT_EQ(only->m_predecessors.GetCount(), 0);
    }
}

TEST(SecondProfilerSheetsTest, LevelIndicesUtilSheetsAndMergedSheets) {
    const double t = QV_RESABS;
    Sheets s;
    const double levels[] = {0.0, 5.0, 5.0 + t / 2, 9.0, 0.0, 3.0};
    AQVList<McPocketSheetFeature*> list;
    int modelFace = 100;
    for (double level : levels) {
        McPocketSheetFeature* sheet = s.Make(level);
        sheet->m_faces[0]->Faces.Add(++modelFace);
        list.Add(sheet);
    }
    // A blend neighbour of sheet 2.
    auto blend = std::make_unique<QVVisibleFace>();
    blend->Faces.Add(500);
    list[1]->m_regionFaces.Add(blend.get());

    AQVList<McPocketSheetFeature*> sorted(list);
    const AQVOrderedMap<McPocketSheetFeature*, int> indices = AssignLevelIndices(sorted);
    EXPECT_EQ(Numbers(sorted), (std::vector<int>{1, 5, 4, 2, 3, 6}));
    const int expected[] = {0, 2, 2, 1, 0, 3};
    for (int i = 0; i < list.GetCount(); ++i) {
        SCOPED_TRACE(i + 1);
        int index = -1;
        ASSERT_TRUE(indices.Lookup(list[i], index));
        EXPECT_EQ(index, expected[i]);
    }

    AQVList<QVUtilSheetFeature*> utils;
    MakeUtilSheets(list, utils);
    ASSERT_EQ(utils.GetCount(), 6);
    for (int i = 0; i < list.GetCount(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(list[i]->m_utilSheet, utils[i]);
        EXPECT_EQ(utils[i]->GetGroup(), expected[i]);
        EXPECT_EQ(utils[i]->GetFaces()[0], 101 + i);
    }
    ASSERT_EQ(utils[1]->GetFaces().GetCount(), 2);
    EXPECT_EQ(utils[1]->GetFaces()[1], 500);
    const AQVOrderedMap<QVUtilSheetFeature*, McPocketSheetFeature*> owners = MapUtilSheets(list);
    McPocketSheetFeature* owner = nullptr;
    ASSERT_TRUE(owners.Lookup(utils[3], owner));
    EXPECT_EQ(owner, list[3]);
    // Made again, each sheet holds only its new util sheet (the old ones are deleted with it).
    AQVList<QVUtilSheetFeature*> again;
    MakeUtilSheets(list, again);
    EXPECT_EQ(list[0]->m_utilSheet, again[0]);

    // Merges: faces and outer faces go over, repeats stay; island sheets take and give nothing.
    McPocketSheetFeature* target = list[1];
    McPocketSheetFeature* source = list[2];
    Sheets::Reaches(source, list[0]);
    MergeSheetFaces(target, source);
    MergeSheetFaces(target, source);
    EXPECT_EQ(target->m_faces.GetCount(), 3);
    EXPECT_EQ(target->m_neighbourFaces.GetCount(), 2);
    McPocketSheetFeature* island = s.Make(4.0, 4);
    MergeSheetFaces(island, source);
    MergeSheetFaces(target, island);
    EXPECT_EQ(island->m_faces.GetCount(), 1);
    EXPECT_EQ(target->m_faces.GetCount(), 3);
}

} // namespace
