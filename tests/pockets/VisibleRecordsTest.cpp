// Visible faces, visible edges and sheet features: collecting their lists, finding them through
// face and edge attributes, walking across a visible face or a blend, the outer boundary of a
// face set, and numbered sheet features built from their information records.
#include <gtest/gtest.h>

#include <vector>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "PartBuilder.h"
#include "PocketFixtures.h"
#include "PocketTestSupport.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "pockets/model/McPocketVisible.h"
#include "profiles/QVFin.h"

using pockettest::Ints;
using pockettest::Items;
using pockettest::SharedEdge;

namespace {

// Null entries are kept as entries. Callers name T because it cannot be deduced from a braced list
// containing nullptr. The list only borrows its records, which are locals of the tests, so its
// items must not be deleted through it.
template <typename T> AQVList<T*> Pointers(std::initializer_list<T*> items) {
    AQVList<T*> list;
    for (T* p : items)
        list.Add(p);
    return list;
}

} // namespace

TEST(VisibleRecords, CollectorsEmptyTheOutputAndKeepRepeats) {
    QVVisibleFace a;
    a.Faces = Ints({1, 2});
    a.SecondFaces = Ints({7});
    QVVisibleFace b;
    b.Faces = Ints({2, 3});
    AQVList<int> out = Ints({99});
    // The return value is the number of records passed in, null included, not the number of faces
    // collected: 3 records here give 4 faces. The 99 checks that old output is dropped.
    EXPECT_EQ(CollectVisibleFaceFaces(Pointers<QVVisibleFace>({&a, nullptr, &b}), out), 3);
    EXPECT_EQ(Items(out), (std::vector<int>{1, 2, 2, 3}));
    EXPECT_EQ(CollectVisibleFaceSecondFaces(Pointers<QVVisibleFace>({&a, &b}), out), 2);
    EXPECT_EQ(Items(out), (std::vector<int>{7}));
    EXPECT_EQ(CollectVisibleFaceFaces(AQVList<QVVisibleFace*>(), out), 0);
    EXPECT_EQ(out.GetCount(), 0);
    QVVisibleEdge e;
    e.Edges = Ints({4, 5});
    out = Ints({99});
    // The same record listed twice contributes its edges twice; nothing is merged.
    EXPECT_EQ(CollectVisibleEdgeEdges(Pointers<QVVisibleEdge>({&e, &e}), out), 2);
    EXPECT_EQ(Items(out), (std::vector<int>{4, 5, 4, 5}));
}

TEST(VisibleRecords, AttributesLeadFromFacesAndEdgesToTheirVisibleRecordsOnce) {
    const topotest::Part part = topotest::MakeBlindPocket();
    QVVisibleFace v;
    AttachMcPocketVisibleFace(part.faces[2], &v);
    AttachMcPocketVisibleFace(part.faces[3], &v);
    AQVList<QVVisibleFace*> faces;
    // Again the input is counted, so three faces return 3, although faces[1] carries no mark and
    // the other two lead to the same record, which is listed once.
    EXPECT_EQ(CollectVisibleFacesOfFaces(Ints({part.faces[1], part.faces[2], part.faces[3]}), faces), 3);
    ASSERT_EQ(faces.GetCount(), 1);
    EXPECT_EQ(faces[0], &v);

    QVTagList floorLoop;
    GetFaceLoopEdges(QVFace(part.faces[1]), &floorLoop, nullptr);
    QVVisibleEdge e;
    // GetFaceLoopEdges yields coedge tags, while the marks sit on edges, hence the step through
    // GetEdge.
    const int edge = QVCoEdge(floorLoop[0]).GetEdge().GetTag();
    AttachMcPocketVisibleEdge(edge, &e);
    AQVList<QVVisibleEdge*> edges;
    EXPECT_EQ(CollectVisibleEdgesOfEdges(Ints({edge, edge}), edges), 2);
    EXPECT_EQ(edges.GetCount(), 1);
    // Emptied first, because the entry left by the previous call would satisfy the checks below on
    // its own.
    edges.RemoveAll();
    CollectVisibleEdgesOfCoEdges(Ints({floorLoop[0], floorLoop[1]}), edges);
    ASSERT_EQ(edges.GetCount(), 1);
    EXPECT_EQ(edges[0], &e);

    // The marks point to v and e, which are destroyed before the part, so they are taken off while
    // both records still exist.
    RemoveMcPocketVisibleFace(part.faces[2]);
    RemoveMcPocketVisibleFace(part.faces[3]);
    RemoveMcPocketVisibleEdge(edge);
    EXPECT_EQ(GetMcPocketVisibleFace(part.faces[2]), nullptr);
    EXPECT_EQ(GetMcPocketVisibleEdge(edge), nullptr);
}

// The list passes: empty and null records are counted and change nothing, a second attach leaves
// one mark per entity, and detaching takes the marks off (an unmarked entity is passed over).
TEST(VisibleRecords, ListPassesMarkEveryEntityOnceAndTakeTheMarksOff) {
    const topotest::Part part = topotest::MakeBlindPocket();
    QVTagList floorLoop;
    GetFaceLoopEdges(QVFace(part.faces[1]), &floorLoop, nullptr);
    const int e1 = QVCoEdge(floorLoop[0]).GetEdge().GetTag(), e2 = QVCoEdge(floorLoop[1]).GetEdge().GetTag();
    QVVisibleFace v, empty;
    v.Faces = Ints({part.faces[2], part.faces[3]});
    QVVisibleEdge e;
    e.Edges = Ints({e1, e2});
    const AQVList<QVVisibleFace*> faces = Pointers<QVVisibleFace>({&v, nullptr, &empty});
    const AQVList<QVVisibleEdge*> edges = Pointers<QVVisibleEdge>({&e, nullptr});

    EXPECT_EQ(AttachVisibleFaceAttribs(faces), 3);
    EXPECT_EQ(AttachVisibleEdgeAttribs(edges), 2);
    // Kept to compare with the mark found after the second pass; an equal pointer means it was not
    // replaced.
    const McPocketVisibleFaceAttrib* first = GetMcPocketVisibleFaceAttrib(part.faces[2]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(AttachVisibleFaceAttribs(faces), 3);
    EXPECT_EQ(AttachVisibleEdgeAttribs(edges), 2);
    // The second pass finds the marks and adds none: the first pass's mark is still the face's own.
    EXPECT_EQ(GetMcPocketVisibleFaceAttrib(part.faces[2]), first);
    // One removal must leave the face without any mark, which would fail if the second pass had
    // added another. It also gives the next call a mix: faces[2] is unmarked and faces[3] still
    // marked, and both must lead to v afterwards.
    RemoveMcPocketVisibleFaceAttrib(part.faces[2]);
    EXPECT_EQ(GetMcPocketVisibleFaceAttrib(part.faces[2]), nullptr);
    AttachMcPocketVisibleFaceAttribs(&v);
    for (int face : {part.faces[2], part.faces[3]})
        EXPECT_EQ(GetMcPocketVisibleFace(face), &v);
    EXPECT_EQ(GetMcPocketVisibleFace(part.faces[1]), nullptr);
    EXPECT_EQ(GetMcPocketVisibleEdge(e1), &e);
    EXPECT_EQ(GetMcPocketVisibleEdge(e2), &e);

    v.Faces.Add(part.faces[1]);  // unmarked: detaching passes it over
    EXPECT_EQ(DetachVisibleFaceAttribs(faces), 3);
    EXPECT_EQ(DetachVisibleEdgeAttribs(edges), 2);
    for (int face : {part.faces[1], part.faces[2], part.faces[3]})
        EXPECT_EQ(GetMcPocketVisibleFace(face), nullptr);
    EXPECT_EQ(GetMcPocketVisibleEdge(e1), nullptr);
    EXPECT_EQ(GetMcPocketVisibleEdge(e2), nullptr);
}

// Stepping from one side of a visible edge to the other, then the test for a lower neighbour.
// OtherVisibleFaceOfEdge writes to its output only when it finds a face, so callers must set that
// pointer beforehand.
TEST(VisibleRecords, NeighboursAcrossAVisibleEdge) {
    QVVisibleFace low, high, other;
    low.Level = 2.0;
    high.Level = 5.0;
    QVVisibleEdge between;
    between.FirstFace = &low;
    between.SecondFace = &high;
    QVVisibleFace* out = &other;
    OtherVisibleFaceOfEdge(&between, &high, out);
    EXPECT_EQ(out, &low);
    OtherVisibleFaceOfEdge(&between, &low, out);
    EXPECT_EQ(out, &high);
    out = &other;
    OtherVisibleFaceOfEdge(&between, &other, out);
    EXPECT_EQ(out, &other);
    QVVisibleEdge halfOpen;
    halfOpen.FirstFace = &low;
    // SecondFace was left unset, so there is nothing to step to from low, and out keeps &other
    // instead of becoming null.
    OtherVisibleFaceOfEdge(&halfOpen, &low, out);
    EXPECT_EQ(out, &other);

    // Only the first visible face of each edge counts, at a level of its own, lower by more
    // than the resolution.
    struct Case {
        double level;
        double neighbour;
        int expected;
    };
    // A level of 0 counts as no level on either side: a neighbour at 0 is not lower than 5, and a
    // face at 0 has no lower neighbour even at -3. A gap of half of QV_RESABS is too small to
    // count.
    const Case cases[] = {
        {5.0, 2.0, 1}, {5.0, 0.0, 0}, {5.0, 5.0 - QV_RESABS / 2, 0}, {5.0, 7.0, 0}, {0.0, -3.0, 0},
    };
    for (const Case& c : cases) {
        QVVisibleFace v, n;
        v.Level = c.level;
        n.Level = c.neighbour;
        QVVisibleEdge e;
        e.FirstFace = &n;
        e.SecondFace = &v;
        // A null edge ahead of the real one must be passed over without ending the search.
        v.Edges.Add(nullptr);
        v.Edges.Add(&e);
        EXPECT_EQ(HasLowerVisibleNeighbour(&v), c.expected) << c.level << " " << c.neighbour;
    }
    QVVisibleFace v;
    v.Level = 5.0;
    QVVisibleEdge reversed;
    // Here low is 3 below v but sits in SecondFace. The first face is v itself, so no lower
    // neighbour is reported.
    reversed.FirstFace = &v;
    reversed.SecondFace = &low;
    v.Edges.Add(&reversed);
    EXPECT_EQ(HasLowerVisibleNeighbour(&v), 0);
    EXPECT_EQ(HasLowerVisibleNeighbour(nullptr), 0);
}

TEST(VisibleRecords, ABlendVisibleFaceHoldsOnlyBlendFacesAndLeadsAcrossTheBlend) {
    const pockettest::PocketPart part = pockettest::MakeFilletedPocket();
    McPocketRecognitionContext context;
    // A floor fillet: a blend sharing an edge with the floor and one with a wall.
    int blend = 0, wall = 0;
    // Takes the first blend that touches both the floor and some wall, which passes over blends
    // that do not reach the floor. SharedEdge returns 0 when two faces have no common edge.
    for (int b : part.blends)
        for (int w : part.walls)
            if (!blend && SharedEdge(b, part.floor) && SharedEdge(b, w)) {
                blend = b;
                wall = w;
            }
    ASSERT_NE(blend, 0);
    const int floorEdge = SharedEdge(blend, part.floor);
    const int wallEdge = SharedEdge(blend, wall);

    QVVisibleFace v;
    CflFeature* x = nullptr;
    EXPECT_EQ(IsBlendVisibleFace(context, &v, x), 0); // no second faces
    v.SecondFaces = Ints({blend});
    // On success x is set to the blend's feature, which FindVisibleEdgeAcrossBlend takes below.
    EXPECT_EQ(IsBlendVisibleFace(context, &v, x), 1);
    EXPECT_NE(x, nullptr);
    // A nonzero Mark is enough to refuse the face, though its second faces have not changed.
    v.Mark = 1;
    EXPECT_EQ(IsBlendVisibleFace(context, &v, x), 0);
    v.Mark = 0;
    // One face that is no blend spoils the whole list.
    v.SecondFaces = Ints({blend, part.floor});
    EXPECT_EQ(IsBlendVisibleFace(context, &v, x), 0);
    v.SecondFaces = Ints({blend});

    QVVisibleEdge atFloor, atWall, unrelated;
    atFloor.SecondEdges = Ints({floorEdge});
    atWall.SecondEdges = Ints({wallEdge});
    v.Edges.Add(&atFloor);
    // An edge without second edges sits between the two, so the edge across has to be found by its
    // geometry and not by its place in the list.
    v.Edges.Add(&unrelated);
    v.Edges.Add(&atWall);
    QVVisibleEdge* out = nullptr;
    FindVisibleEdgeAcrossBlend(context, &atFloor, &v, out, x);
    EXPECT_EQ(out, &atWall);
    FindVisibleEdgeAcrossBlend(context, &atWall, &v, out, x);
    EXPECT_EQ(out, &atFloor);
    QVVisibleFace plain;
    // With the floor in place of a blend there is nothing to cross, and the result is the edge the
    // walk started from.
    plain.SecondFaces = Ints({part.floor});
    FindVisibleEdgeAcrossBlend(context, &atFloor, &plain, out, x);
    EXPECT_EQ(out, &atFloor);
}

TEST(VisibleRecords, TheOppositeVisibleEdgeLiesAcrossTheSlotFloor) {
    const topotest::Part slot = topotest::MakeThroughSlot();
    McPocketRecognitionContext context;
    const int floor = slot.faces[3];
    QVVisibleFace v;
    v.Faces = Ints({floor});
    QVVisibleEdge left, right;
    left.Edges = Ints({SharedEdge(floor, slot.faces[4])});
    left.FirstFace = &v;
    right.Edges = Ints({SharedEdge(floor, slot.faces[5])});
    // The mark is the link from the slot's edge back to right: v.Edges is left empty, so the
    // opposite record cannot be found through v.
    AttachMcPocketVisibleEdge(right.Edges[0], &right);

    QVVisibleEdge* out = nullptr;
    FindOppositeVisibleEdge(context, &left, out, 0);
    EXPECT_EQ(out, &right);
    left.Faces = Ints({slot.faces[4]});
    FindOppositeVisibleEdge(context, &left, out, 0); // a face list and no force: stays
    EXPECT_EQ(out, &left);
    // A last argument of 1 makes the search go ahead in spite of the face list.
    FindOppositeVisibleEdge(context, &left, out, 1);
    EXPECT_EQ(out, &right);
    // A marked visible face stops the search even when forced, and the result falls back to the
    // starting edge.
    v.Mark = 1;
    FindOppositeVisibleEdge(context, &left, out, 1);
    EXPECT_EQ(out, &left);
    // right is destroyed before the slot, so its mark must not stay behind on the edge.
    RemoveMcPocketVisibleEdge(right.Edges[0]);
}

TEST(VisibleRecords, TheOuterBoundaryOfAFaceSetLeavesItsHolesOut) {
    const topotest::Part part = topotest::MakeBlindPocket();
    QVTagList outer, inner;
    GetFaceLoopEdges(QVFace(part.faces[0]), &outer, &inner);
    ASSERT_EQ(outer.num_entry(), 4);
    ASSERT_EQ(inner.num_entry(), 4);
    AQVList<int> boundary;
    // The top face has 8 coedges, 4 around the outside and 4 around the pocket's opening. A count
    // of 4 with each outer one found means the opening was left out.
    EXPECT_EQ(GetFaceSetOuterBoundary(Ints({part.faces[0]}), boundary), 4);
    for (int i = 0; i < outer.num_entry(); ++i)
        EXPECT_TRUE(boundary.Find(outer[i])) << i;

    // The floor and walls together: their one boundary is the rim.
    QVUtilSheetFeature sheet;
    // Edges with both sides in the set drop out: the 4 between floor and walls and the 4 between
    // neighbouring walls. That leaves the 4 at the rim.
    sheet.SetFaces(Ints({part.faces[1], part.faces[2], part.faces[3], part.faces[4], part.faces[5]}));
    boundary.RemoveAll();
    EXPECT_EQ(GetSheetOuterBoundary(&sheet, boundary), 4);
    // The coedges returned are those on the walls' side, so the face across each of them is the
    // top.
    for (int i = 0; i < boundary.GetCount(); ++i)
        EXPECT_EQ(QVCoEdge(boundary[i]).GetAdjacentFace().GetTag(), part.faces[0]);
    EXPECT_EQ(GetSheetOuterBoundary(nullptr, boundary), 0);
}

TEST(SheetFeatures, AreNumberedInTheirListAndKindFourTakesTheListsCrosswise) {
    AQVList<McPocketSheetFeature*> sheets;
    EXPECT_EQ(BuildSheetFeature(nullptr, sheets), 0);
    QVVisibleFace top, bottom, side;
    top.Level = 8.0;
    bottom.Level = 3.0;

    // Both kinds get the same input, with m_face at level 8 and the lower face at level 3, so the
    // resulting level tells which one was used. The distinct values 4 and 5 would show up two
    // swapped fields.
    auto fill = [&](McPocketSheetFeatureInfo& info, int kind) {
        info.m_kind = kind;
        info.m_face = &top;
        info.m_faces = Pointers<QVVisibleFace>({&side});
        info.m_lowerFaces = Pointers<QVVisibleFace>({&bottom});
        info.m_hasRegionFaces = 4;
        info.m_spare = 5;
    };
    McPocketSheetFeatureInfo plain;
    fill(plain, 1);
    ASSERT_EQ(BuildSheetFeature(&plain, sheets), 1);
    // The same information record may be built twice. There is no check for duplicates, and each
    // sheet's number is its place in the list counted from 1.
    ASSERT_EQ(BuildSheetFeature(&plain, sheets), 1);
    ASSERT_EQ(sheets.GetCount(), 2);
    EXPECT_EQ(sheets[0]->m_number, 1);
    EXPECT_EQ(sheets[1]->m_number, 2);
    EXPECT_EQ(sheets[0]->m_level, 8.0);
    EXPECT_EQ(sheets[0]->m_faces[0], &side);
    EXPECT_EQ(sheets[0]->m_neighbourFaces[0], &bottom);
    EXPECT_EQ(sheets[0]->m_hasRegionFaces * 10 + sheets[0]->m_spare, 45);

    McPocketSheetFeatureInfo crosswise;
    fill(crosswise, 4);
    ASSERT_EQ(BuildSheetFeature(&crosswise, sheets), 1);
    EXPECT_EQ(sheets[2]->m_number, 3);
    // For kind 4 the sheet's faces come from m_lowerFaces and its neighbours from m_faces. The
    // level follows the first crossed face, 3.0, not m_face with 8.0.
    EXPECT_EQ(sheets[2]->m_faces[0], &bottom);
    EXPECT_EQ(sheets[2]->m_neighbourFaces[0], &side);
    EXPECT_EQ(sheets[2]->m_level, 3.0);

    // Without a first visible face in the crossed list nothing is added.
    crosswise.m_lowerFaces.RemoveAll();
    EXPECT_EQ(BuildSheetFeature(&crosswise, sheets), 0);
    // A null first entry is refused just like an empty list, and neither attempt changes the sheet
    // list.
    crosswise.m_lowerFaces.Add(nullptr);
    EXPECT_EQ(BuildSheetFeature(&crosswise, sheets), 0);
    EXPECT_EQ(sheets.GetCount(), 3);
    // The caller owns the sheets. The visible faces they point to are locals and are not deleted
    // with them.
    for (int i = 0; i < sheets.GetCount(); ++i)
        delete sheets[i];
}

namespace {

// Goes up with each CountedBoundary made and down with each destroyed, so 0 after a scope means
// that all were deleted.
int g_liveBoundaries = 0;

// The override on the destructor compiles only because the base destructor is virtual, so deleting
// through a QVBoundary pointer still lowers the count.
class CountedBoundary : public QVBoundary {
public:
    CountedBoundary() { ++g_liveBoundaries; }
    ~CountedBoundary() override { --g_liveBoundaries; }
};

} // namespace

TEST(SheetFeatures, CopiesOwnTheirFaceSetAndInfoRecordsTheirBoundariesOnly) {
    McPocketSheetFeature fresh;
    EXPECT_EQ(fresh.m_number, -1);
    EXPECT_EQ(fresh.m_level, -1.0);
    EXPECT_EQ(fresh.m_utilSheet, nullptr);
    EXPECT_EQ(fresh.m_faces.GetCount(), 0);
    // Copying a sheet without a face set must leave the copy's pointer null.
    const McPocketSheetFeature bare(fresh);
    EXPECT_EQ(bare.m_utilSheet, nullptr);

    QVVisibleFace face;
    McPocketSheetFeature sheet;
    sheet.m_number = 3;
    sheet.m_level = 2.5;
    sheet.m_kind = 4;
    sheet.m_faces.Add(&face);
    sheet.m_successors.Add(&fresh);
    sheet.m_utilSheet = new QVUtilSheetFeature;
    EXPECT_EQ(sheet.m_utilSheet->GetGroup(), -1);
    EXPECT_EQ(sheet.m_utilSheet->GetUsed(), 0);
    sheet.m_utilSheet->SetFaces(Ints({7, 8}));
    sheet.m_utilSheet->SetGroup(2);
    sheet.m_utilSheet->SetUsed(1);
    // Made on the heap so that the copy can be destroyed while the original is still in use.
    auto* copy = new McPocketSheetFeature(sheet);
    ASSERT_NE(copy->m_utilSheet, nullptr);
    // The face set is duplicated, not shared; with a shared one, deleting the copy would leave the
    // original with a dangling pointer.
    EXPECT_NE(copy->m_utilSheet, sheet.m_utilSheet);
    EXPECT_EQ(Items(copy->m_utilSheet->GetFaces()), (std::vector<int>{7, 8}));
    EXPECT_EQ(copy->m_utilSheet->GetGroup() * 10 + copy->m_utilSheet->GetUsed(), 21);
    EXPECT_EQ(copy->m_number * 10 + copy->m_kind, 34);
    EXPECT_EQ(copy->m_level, 2.5);
    // Visible faces and successors, unlike the face set, are copied as plain pointers to the same
    // objects.
    EXPECT_EQ(copy->m_faces[0], &face);
    EXPECT_EQ(copy->m_successors[0], &fresh);
    delete copy; // its own face set only
    // Reading the original's set after the copy is gone shows that it was left intact.
    EXPECT_EQ(sheet.m_utilSheet->GetFaces().GetCount(), 2);

    QVVisibleFace kept;
    {
        McPocketSheetFeatureInfo info;
        // The same local face is entered in two fields. The record must not delete it when the
        // scope ends, unlike the boundaries, which it owns.
        info.m_face = &kept;
        info.m_faces.Add(&kept);
        info.m_boundaries.Add(new CountedBoundary);
        // A null boundary between two real ones checks that the clean-up copes with it; the live
        // count is therefore 2, not 3.
        info.m_boundaries.Add(nullptr);
        info.m_boundaries.Add(new CountedBoundary);
        EXPECT_EQ(g_liveBoundaries, 2);
    }
    EXPECT_EQ(g_liveBoundaries, 0);
    kept.Level = 1.0; // still alive
    EXPECT_EQ(kept.Level, 1.0);
}
