// Merging of stacked pockets and slots: candidate selection, the list helpers, the kernel union of
// a stack and the rebuilt features, on square profile sheets above the z = 0 plane.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "MIL/para/MDL/MDLBody.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/RecognitionAttribs.h"
#include "KernelFixtures.h"
#include "ProcessFixtures.h"
#include "modelutil/TopologyAccessors.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgShape.h"
#include "modelutil/FaceInsidePoints.h"
#include "pk/api/pk.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgFeatureListUtil.h"
#include "process/CMfgModuleMapper.h"
#include "process/CMfgRecognitionOptions.h"

using processtest::FaceWithNormal;
using processtest::Items;
using processtest::List;
using processtest::Milling;

namespace {

// A square sheet of the side centred on the z axis at height z, its normal along (0, 0, nz).
int Square(double side, double z, double nz = -1.0) {
    mdltest::StartKernel();
    PK_PLANE_sf_t sf;
    sf.basis_set.location = {{0.0, 0.0, z}};
    sf.basis_set.axis = {{0.0, 0.0, nz}};
    sf.basis_set.ref_direction = {{1.0, 0.0, 0.0}};
    PK_PLANE_t plane = PK_ENTITY_null;
    EXPECT_EQ(PK_PLANE_create(&sf, &plane), PK_ERROR_no_errors);
    PK_BODY_t sheet = PK_ENTITY_null;
    const double h = side / 2.0;
    EXPECT_EQ(PK_SURF_make_sheet_body(plane, {{-h, -h, h, h}}, &sheet), PK_ERROR_no_errors);
    return sheet;
}

int PartCount() {
    int n = 0;
    PK_PART_t* parts = nullptr;
    PK_SESSION_ask_parts(&n, &parts);
    PK_MEMORY_free(parts);
    return n;
}

// An undrafted extruded pocket machined from z = 10 down by its depth, square of the side, with
// one CEF.
template <class T = CMfgPocketFeature>
T* Stacked(double side, double depth, int cef, double top = 10.0) {
    T* f = Milling<T>({}, 1);
    f->SetExtrusion(1);
    f->SetMaxDepth(depth);
    f->SetTopProfileSheet(Square(side, top));
    f->SetBottomProfileSheet(Square(side, top - depth));
    f->SetCEFs(List({cef}));
    return f;
}

// The height of a point inside the first face of the sheet.
double SheetHeight(int sheet) {
    const MILResult<QVPosition> p = GetPointInsideFace(MILFace(MDLBody(sheet).GetFirstFace().GetValue().GetTag()));
    return p.GetStatus() == MIL_OK ? p.GetValue().z() : -1e9;
}

std::vector<CMfgFeature*> Features(const CMfgPtrList& list) {
    std::vector<CMfgFeature*> out;
    for (CMfgPtrList::POSITION pos = list.GetHeadPosition(); pos;) out.push_back(static_cast<CMfgFeature*>(list.GetNext(pos)));
    return out;
}

CMfgPtrList ListOf(std::initializer_list<CMfgFeature*> features) {
    CMfgPtrList list;
    for (CMfgFeature* f : features) list.AddTail(f);
    return list;
}

int Relations(CMfgFeature* f) {
    CMfgPtrList all;
    f->GetParentFeatures(all);
    f->GetChildFeatures(all);
    f->GetInteractingFeatures(all);
    return all.GetCount();
}

// An extruded milling feature without faces.
template <class T>
T* Plain() {
    T* f = Milling<T>({});
    f->SetExtrusion(1);
    return f;
}

void DeleteAll(CMfgPtrList& list) {
    for (CMfgFeature* f : Features(list))
        if (CMfgFeature::IsLiveFeature(f)) delete f;
    list.RemoveAll();
}

}  // namespace

TEST(SelectMergeCandidates, KeepsOnlyPlainExtrudedPocketsAndSlots) {
    struct Case {
        const char* name;
        std::function<CMfgFeature*()> make;
        bool candidate;
    } cases[] = {
        {"plain pocket", [] { return Plain<CMfgPocketFeature>(); }, true},
        {"plain slot", [] { return Plain<CMfgSlotFeature>(); }, true},
        {"boss", [] { return Plain<CMfgBossFeature>(); }, false},
        {"hole", [] { return new CMfgHoleFeature; }, false},
        {"not an extrusion", [] { return Milling<CMfgPocketFeature>({}); }, false},
        {"draft just inside the resolution", [] { auto* f = Plain<CMfgPocketFeature>(); f->SetDraftAngle(-0.00005); return f; }, true},
        {"draft 0.001", [] { auto* f = Plain<CMfgPocketFeature>(); f->SetDraftAngle(0.001); return f; }, false},
        {"top fillet faces", [] { auto* f = Plain<CMfgPocketFeature>(); f->SetTFFs(List({1})); return f; }, false},
        {"bottom fillet faces", [] { auto* f = Plain<CMfgPocketFeature>(); f->SetBFFs(List({1})); return f; }, false},
        {"side fillet faces", [] { auto* f = Plain<CMfgSlotFeature>(); f->SetSFFs(List({1})); return f; }, false},
        {"island",
         [] {
             auto* f = Plain<CMfgPocketFeature>();
             f->AddIsland(Milling<CMfgBossFeature>({}, 1));
             return f;
         },
         false},
        {"slot with a drafted alternative",
         [] {
             auto* f = Plain<CMfgSlotFeature>();
             auto* alternative = Plain<CMfgSlotFeature>();
             alternative->SetDraftAngle(0.01);
             f->SetNextFeature(alternative);
             return f;
         },
         false},
        {"slot with an undrafted alternative",
         [] {
             auto* f = Plain<CMfgSlotFeature>();
             f->SetNextFeature(Milling<CMfgSlotFeature>({}));
             return f;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMfgFeature* f = c.make();
        auto* first = Plain<CMfgPocketFeature>();
        auto* rejectedBefore = new CMfgHoleFeature;
        CMfgPtrList list = ListOf({first, f});
        CMfgPtrList rejected = ListOf({rejectedBefore});
        CMfgFeatureListUtil().SelectMergeCandidates(list, rejected);
        if (c.candidate) {
            EXPECT_EQ(Features(list), (std::vector<CMfgFeature*>{first, f}));
            EXPECT_EQ(Features(rejected), (std::vector<CMfgFeature*>{rejectedBefore}));
        } else {
            EXPECT_EQ(Features(list), (std::vector<CMfgFeature*>{first}));
            EXPECT_EQ(Features(rejected), (std::vector<CMfgFeature*>{rejectedBefore, f}));
        }
        delete first;
        delete f;
        delete rejectedBefore;
    }
}

TEST(CollectShallowestFeatures, TakesThoseWithinTheResolutionOfTheSmallestDepth) {
    struct Case {
        const char* name;
        std::vector<double> depths;
        std::vector<int> expected;  // indexes into depths
    } cases[] = {
        {"deepest first", {8.0, 5.0, 5.00001, 7.0, 5.0002}, {1, 2}},
        {"one alone", {3.0}, {0}},
        {"a hair below the first does not lower it", {5.00005, 4.99996}, {0, 1}},
        {"equal depths", {5.0, 5.0}, {0, 1}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CMfgFeature*> made;
        CMfgPtrList list;
        for (double d : c.depths) {
            auto* f = Milling<CMfgPocketFeature>({});
            f->SetMaxDepth(d);
            made.push_back(f);
            list.AddTail(f);
        }
        CMfgPtrList out;
        EXPECT_EQ(CMfgFeatureListUtil().CollectShallowestFeatures(list, out), static_cast<int>(c.expected.size()));
        std::vector<CMfgFeature*> expected;
        for (int i : c.expected) expected.push_back(made[i]);
        EXPECT_EQ(Features(out), expected);
        for (CMfgFeature* f : made) delete f;
    }
}

TEST(MergeListHelpers, ChainMembersMeetTheListsTheirChainsReach) {
    CMfgFeatureListUtil util;
    auto* head = Milling<CMfgSlotFeature>({});
    auto* alternative = Milling<CMfgSlotFeature>({});
    head->SetNextFeature(alternative);
    auto* parent = Milling<CMfgPocketFeature>({});
    auto* loner = Milling<CMfgPocketFeature>({});
    head->AddParentFeature(parent, 1);
    parent->AddChildFeature(head);

    CMfgPtrList members;
    util.CollectChainMembers(ListOf({head, parent, alternative}), members);
    EXPECT_EQ(Features(members), (std::vector<CMfgFeature*>{head, alternative, parent}));

    // The head meets a set holding only its alternative.
    CMfgPtrList meeting = ListOf({parent});
    EXPECT_EQ(util.CollectFeaturesMeeting(ListOf({loner, head, parent}), ListOf({alternative, parent}), meeting), 3);
    EXPECT_EQ(Features(meeting), (std::vector<CMfgFeature*>{parent, head}));

    // Related: the parent's child meets the stack through its chain; the loner has no relative.
    EXPECT_EQ(util.AreRelatedToStack(ListOf({alternative}), ListOf({parent})), 1);
    EXPECT_EQ(util.AreRelatedToStack(ListOf({parent}), ListOf({head})), 1);
    EXPECT_EQ(util.AreRelatedToStack(ListOf({parent}), ListOf({head, loner})), 0);
    EXPECT_EQ(util.AreRelatedToStack(ListOf({parent}), CMfgPtrList()), 1);

    CMfgPtrList to = ListOf({loner});
    EXPECT_EQ(util.AppendMissingFeatures(ListOf({head, loner, parent}), to), 3);
    EXPECT_EQ(Features(to), (std::vector<CMfgFeature*>{loner, head, parent}));
    util.RemoveListedFeatures(to, ListOf({head, alternative}));
    EXPECT_EQ(Features(to), (std::vector<CMfgFeature*>{loner, parent}));

    loner->SetMaxDepth(0.00005);
    parent->SetMaxDepth(-0.00005);
    head->SetMaxDepth(0.0002);
    CMfgPtrList depths = ListOf({loner, head, parent}), zero;
    util.ExtractZeroDepthFeatures(depths, zero);
    EXPECT_EQ(Features(depths), (std::vector<CMfgFeature*>{head}));
    EXPECT_EQ(Features(zero), (std::vector<CMfgFeature*>{loner, parent}));
    delete head;
    delete parent;
    delete loner;
}

TEST(DetachFeatureRelations, CutsParentChildAndMemberLinksBothWaysButKeepsIslands) {
    auto* parent = Milling<CMfgPocketFeature>({});
    auto* middle = Milling<CMfgPocketFeature>({});
    auto* child = Milling<CMfgPocketFeature>({});
    auto* member = Milling<CMfgSlotFeature>({});
    auto* island = Milling<CMfgBossFeature>({}, 1);
    middle->AddParentFeature(parent, 1);
    parent->AddChildFeature(middle);
    child->AddParentFeature(middle, 2);
    middle->AddChildFeature(child);
    middle->AddInteractingFeature(member);
    member->AddInteractingFeature(middle);
    ASSERT_EQ(middle->AddIsland(island), 1);
    child->AddInteractingFeature(member);
    member->AddInteractingFeature(child);

    EXPECT_EQ(CMfgFeatureListUtil().DetachFeatureRelations(ListOf({middle, nullptr})), 1);
    EXPECT_EQ(Relations(middle), 0);
    EXPECT_EQ(Relations(parent), 0);
    CMfgPtrList left;
    child->GetParentFeatures(left);
    EXPECT_EQ(left.GetCount(), 0);
    left.RemoveAll();
    member->GetInteractingFeatures(left);
    EXPECT_EQ(Features(left), (std::vector<CMfgFeature*>{child}));
    CMfgPtrList islands;
    middle->GetIslandList(islands);
    EXPECT_EQ(Features(islands), (std::vector<CMfgFeature*>{island}));
    for (CMfgFeature* f : std::vector<CMfgFeature*>{parent, middle, child, member}) delete f;
}

TEST(AreSideFacesClosed, EveryFaceNeedsTwoListedNeighbours) {
    const int block = processtest::MakeBlock();
    const int px = FaceWithNormal(block, 1, 0, 0), nx = FaceWithNormal(block, -1, 0, 0);
    const int py = FaceWithNormal(block, 0, 1, 0), ny = FaceWithNormal(block, 0, -1, 0);
    const int top = FaceWithNormal(block, 0, 0, 1);
    struct Case {
        const char* name;
        AQVList<int> faces;
        int closed;
    } cases[] = {
        {"three faces round a corner", List({px, py, top}), 1},
        {"four walls in a ring", List({px, py, nx, ny}), 1},
        {"open: two opposite walls and the one between", List({px, py, nx}), 0},
        {"one face", List({px}), 0},
        {"a face listed twice is one neighbour", List({px, py, py}), 0},
        {"none", List({}), 1},
    };
    CMfgFeatureListUtil util;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(util.AreSideFacesClosed(c.faces), c.closed);
    }
    EXPECT_EQ(util.CountFacesInList(List({px, py, top}), List({py, nx, top, 77})), 2);
    QVBody(block).DeleteBody();
}

TEST(MapProfileEdgesToFaces, PairsEachSheetEdgeWithTheSideFaceItLiesOn) {
    const int block = processtest::MakeBlock();
    const int top = FaceWithNormal(block, 0, 0, 1);
    const int sheet = CreateFaceSheetBody(QVFace(top)).GetTag();
    const AQVList<int> walls = List({FaceWithNormal(block, 1, 0, 0), FaceWithNormal(block, -1, 0, 0),
                                     FaceWithNormal(block, 0, 1, 0), FaceWithNormal(block, 0, -1, 0)});
    CMfgFeatureListUtil util;
    AQVOrderedMap<int, int> map;
    util.MapProfileEdgesToFaces(sheet, walls, map);
    ASSERT_EQ(map.GetCount(), 4);
    AqvLinkList<int> edges;
    MDLBody(sheet).GetAllEdges(edges);
    AQVList<int> hit;
    for (int i = 0; i < edges.num_entry(); ++i) {
        int face = 0;
        ASSERT_EQ(map.Lookup(edges[i], face), 1);
        EXPECT_TRUE(walls.Find(face));
        hit.AddUnique(face);
    }
    EXPECT_EQ(hit.GetCount(), 4);

    AQVOrderedMap<int, int> onTop;
    util.MapProfileEdgesToFaces(sheet, List({top}), onTop);  // the top face's edges lie on it too
    EXPECT_EQ(onTop.GetCount(), 4);
    AQVOrderedMap<int, int> empty;
    util.MapProfileEdgesToFaces(sheet, List({}), empty);
    util.MapProfileEdgesToFaces(0, walls, empty);
    EXPECT_EQ(empty.GetCount(), 0);
    QVBody(sheet).DeleteBody();
    QVBody(block).DeleteBody();
}

TEST(RebuildMergedFeatures, MakesFreshPocketsAndSlotsCarryingTheMergedData) {
    const int block = processtest::MakeBlock();
    const int px = FaceWithNormal(block, 1, 0, 0), nx = FaceWithNormal(block, -1, 0, 0);
    const int py = FaceWithNormal(block, 0, 1, 0), top = FaceWithNormal(block, 0, 0, 1);
    struct Case {
        const char* name;
        std::function<CMfgMillingFeature*()> make;
        int type;  // 0: nothing rebuilt
    } cases[] = {
        {"slot with three side faces in a ring: pocket", [] { return Stacked<CMfgSlotFeature>(6, 5, 1); }, 4},
        {"slot open on one side: slot", [] { return Stacked<CMfgSlotFeature>(6, 5, 1); }, 6},
        {"pocket", [] { return Stacked<CMfgPocketFeature>(6, 5, 1); }, 4},
        {"boss: skipped", [] { return Stacked<CMfgBossFeature>(6, 5, 1); }, 0},
    };
    const AQVList<int> ring = List({px, py, top}), open = List({px, py, nx});
    CMfgFeatureListUtil util;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        CMfgMillingFeature* f = c.make();
        f->SetCSFs(i == 1 ? open : ring);
        f->SetSEFs(List({31}));
        f->SetSSFs(List({32}));
        f->SetVSFs(List({33}));
        f->SetSubType(1);
        f->SetVolumeType(1);
        f->SetEndType(1);
        f->SetDraftType(0);
        const double axis[3] = {0, 0, -1};
        f->SetAxis(axis);
        auto* parent = Milling<CMfgPocketFeature>({});
        f->AddParentFeature(parent, 1);
        CMfgPtrList out;
        EXPECT_EQ(util.RebuildMergedFeatures(ListOf({f, nullptr}), out), 2);
        if (c.type == 0) {
            EXPECT_EQ(out.GetCount(), 0);
        } else {
            ASSERT_EQ(out.GetCount(), 1);
            auto* made = dynamic_cast<CMfgMillingFeature*>(Features(out)[0]);
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made->GetType(), c.type);
            double d[3] = {0, 0, 0};
            made->GetDirection(d);
            EXPECT_EQ(d[2], -1.0);
            AQVList<int> faces;
            EXPECT_EQ(Items(made->GetCEFs(faces)), (std::vector<int>{1}));
            faces.RemoveAll();
            EXPECT_EQ(Items(made->GetCSFs(faces)), Items(i == 1 ? open : ring));
            faces.RemoveAll();
            EXPECT_EQ(Items(made->GetSEFs(faces)), (std::vector<int>{31}));
            faces.RemoveAll();
            EXPECT_EQ(Items(made->GetSSFs(faces)), (std::vector<int>{32}));
            faces.RemoveAll();
            EXPECT_EQ(made->GetVSFs(faces).GetCount(), 0);
            EXPECT_EQ(made->GetMaxDepth(), 5.0);
            EXPECT_EQ(made->GetCategory(), 1);
            EXPECT_EQ(made->GetSubType(), 1);
            EXPECT_EQ(made->GetExtrusion(), 1);
            EXPECT_EQ(made->GetVolumeType(), 1);
            EXPECT_EQ(made->GetEndType(), 1);
            EXPECT_EQ(made->GetDraftType(), 1);
            EXPECT_EQ(Relations(made), 0);
            // The sheets are copies of their own, with their outlines and edge maps.
            EXPECT_NE(made->GetTopProfileSheet(), f->GetTopProfileSheet());
            EXPECT_NE(made->GetBottomProfileSheet(), f->GetBottomProfileSheet());
            EXPECT_NEAR(SheetHeight(made->GetTopProfileSheet()), 10.0, 1e-9);
            EXPECT_NEAR(SheetHeight(made->GetBottomProfileSheet()), 5.0, 1e-9);
            ASSERT_NE(made->GetTopShape(), nullptr);
            EXPECT_EQ(made->GetTopShape()->GetKind(), 1);
            EXPECT_NEAR(static_cast<CMfgRectangleShape*>(made->GetTopShape())->GetLength(), 6.0, 1e-9);
            ASSERT_NE(made->GetBottomShape(), nullptr);
            AQVOrderedMap<int, int> map;
            made->GetTopProfile(map);
            // The top square lies on the block's top face, one of the ring's side faces, and on
            // none of the open slot's.
            EXPECT_EQ(map.GetCount(), i == 1 ? 0 : 4);
            for (AQVOrderedMap<int, int>::POSITION pos = map.GetStartPosition(); pos;) {
                int edge = 0, face = 0;
                map.GetNextAssoc(pos, edge, face);
                EXPECT_EQ(face, top);
            }
        }
        DeleteAll(out);
        delete f;
        delete parent;
    }

    // The edge map is keyed by the copy's edges.
    auto* source = Stacked(6, 5, 1);
    QVBody(source->GetTopProfileSheet()).DeleteBody();
    source->SetTopProfileSheet(CreateFaceSheetBody(QVFace(top)).GetTag());
    source->SetCSFs(List({px, nx, py, FaceWithNormal(block, 0, -1, 0)}));
    auto* target = Milling<CMfgPocketFeature>({});
    util.CopyMillingFeatureData(source, target);
    AQVOrderedMap<int, int> map;
    target->GetTopProfile(map);
    EXPECT_EQ(map.GetCount(), 4);
    AqvLinkList<int> edges;
    MDLBody(target->GetTopProfileSheet()).GetAllEdges(edges);
    int face = 0;
    ASSERT_GT(edges.num_entry(), 0);
    EXPECT_EQ(map.Lookup(edges[0], face), 1);
    // Copying again replaces the target's sheets and shapes; the old ones go.
    const int parts = PartCount();
    util.CopyMillingFeatureData(source, target);
    EXPECT_EQ(PartCount(), parts);
    util.CopyMillingFeatureData(source, nullptr);
    util.CopyMillingFeatureData(nullptr, target);
    delete source;
    delete target;
    QVBody(block).DeleteBody();
}

TEST(UniteStackedFeatures, UnitesWhatReachesTheBaseFloorAndLeavesTheRest) {
    struct Case {
        const char* name;
        std::function<CMfgMillingFeature*()> member;
        std::function<void(CMfgMillingFeature* base, CMfgMillingFeature* member, int oldTop, int oldBottom,
                           const CMfgPtrList& changed)>
            check;
    } cases[] = {
        {"a member above the base's floor is left as it was",
         [] { return Stacked(2, 8, 102, 20.0); },
         [](CMfgMillingFeature*, CMfgMillingFeature* m, int oldTop, int oldBottom, const CMfgPtrList& changed) {
             EXPECT_EQ(changed.GetCount(), 0);
             EXPECT_EQ(m->GetMaxDepth(), 8.0);
             EXPECT_EQ(m->GetTopProfileSheet(), oldTop);
             EXPECT_EQ(m->GetBottomProfileSheet(), oldBottom);
         }},
        {"a through member is tried from its bottom profile",
         [] {
             auto* m = Stacked(2, 10, 102, 20.0);
             m->SetEndType(3);
             return m;
         },
         [](CMfgMillingFeature*, CMfgMillingFeature* m, int oldTop, int, const CMfgPtrList& changed) {
             EXPECT_EQ(Features(changed), (std::vector<CMfgFeature*>{m}));
             EXPECT_EQ(m->GetMaxDepth(), 5.0);
             EXPECT_EQ(m->GetTopProfileSheet(), oldTop);
             EXPECT_NEAR(SheetHeight(m->GetBottomProfileSheet()), 5.0, 1e-9);
         }},
        {"a member as deep as the base gives its floor and loses its links",
         [] {
             auto* m = Stacked(2, 5, 102);
             m->SetCSFs(List({7}));
             m->SetVSFs(List({8}));
             return m;
         },
         [](CMfgMillingFeature* base, CMfgMillingFeature* m, int, int, const CMfgPtrList& changed) {
             EXPECT_EQ(Features(changed), (std::vector<CMfgFeature*>{m}));
             EXPECT_EQ(m->GetMaxDepth(), 0.0);
             EXPECT_NEAR(SheetHeight(m->GetTopProfileSheet()), 5.0, 1e-9);
             EXPECT_EQ(Relations(m), 0);
             CMfgFeature* next = nullptr;
             m->GetNextFeature(next);
             EXPECT_EQ(next, nullptr);
             AQVList<int> faces;
             EXPECT_EQ(Items(base->GetCEFs(faces)), (std::vector<int>{102, 101}));
             faces.RemoveAll();
             EXPECT_EQ(Items(base->GetCSFs(faces)), (std::vector<int>{7}));
             faces.RemoveAll();
             EXPECT_EQ(Items(base->GetVSFs(faces)), (std::vector<int>{8}));
         }},
    };
    CMfgFeatureListUtil util;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int parts = PartCount();
        auto* base = Stacked(6, 5, 101);
        CMfgMillingFeature* member = c.member();
        auto* parent = Milling<CMfgPocketFeature>({});
        member->AddParentFeature(parent, 1);
        parent->AddChildFeature(member);
        auto* alternative = Milling<CMfgPocketFeature>({});
        member->SetNextFeature(alternative);
        const int oldTop = member->GetTopProfileSheet(), oldBottom = member->GetBottomProfileSheet();
        const int baseTop = base->GetTopProfileSheet();

        CMfgPtrList shallow = ListOf({base}), stack = ListOf({member, base}), changed;
        util.UniteStackedFeatures(shallow, stack, changed);
        c.check(base, member, oldTop, oldBottom, changed);
        // The base always takes its profiles from the union, which is gone again.
        EXPECT_NE(base->GetTopProfileSheet(), baseTop);
        EXPECT_NEAR(SheetHeight(base->GetTopProfileSheet()), 10.0, 1e-9);
        EXPECT_NEAR(SheetHeight(base->GetBottomProfileSheet()), 5.0, 1e-9);
        EXPECT_EQ(PartCount(), parts + 4);

        CMfgFeature* next = nullptr;
        member->GetNextFeature(next);
        if (!next) delete alternative;
        delete member;
        delete base;
        delete parent;
        EXPECT_EQ(PartCount(), parts);
    }

    // A stack of one: nothing happens.
    auto* lone = Stacked(6, 5, 101);
    const int sheet = lone->GetTopProfileSheet();
    CMfgPtrList one = ListOf({lone}), changed;
    util.UniteStackedFeatures(one, one, changed);
    EXPECT_EQ(lone->GetTopProfileSheet(), sheet);
    EXPECT_EQ(changed.GetCount(), 0);
    delete lone;
}

TEST(MergeIntersectingFeatures, StackedPocketsAreRebuiltWithTheUpperSliceInTheShallowOne) {
    struct Case {
        const char* name;
        double deep;
        std::vector<double> depths;  // of the rebuilt features, in order
    } cases[] = {
        {"depths 5 and 8: the deep one keeps 3", 8.0, {5.0, 3.0}},
        {"depths 5 and 5: the second is used up", 5.0, {5.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int parts = PartCount();
        auto* drafted = Stacked(8, 2, 100);
        drafted->SetDraftAngle(0.001);
        auto* wide = Stacked(6, 5, 101);
        auto* narrow = Stacked(2, c.deep, 102);
        narrow->AddParentFeature(wide, 1);
        wide->AddChildFeature(narrow);
        // Alternatives along another axis: the union cuts them off their chains.
        std::vector<CMfgFeature*> alternatives;
        for (CMfgMillingFeature* f : {wide, narrow}) {
            auto* alternative = Stacked(2, 1, 103);
            const double x[3] = {1, 0, 0};
            alternative->SetAxis(x);
            f->SetNextFeature(alternative);
            alternatives.push_back(alternative);
        }
        auto* hole = new CMfgHoleFeature;
        CMfgPtrList features = ListOf({drafted, wide, hole, narrow});

        CMfgFeatureListUtil().MergeIntersectingFeatures(features);

        EXPECT_FALSE(CMfgFeature::IsLiveFeature(wide));
        EXPECT_FALSE(CMfgFeature::IsLiveFeature(narrow));
        for (CMfgFeature* alternative : alternatives) EXPECT_FALSE(CMfgFeature::IsLiveFeature(alternative));
        const std::vector<CMfgFeature*> result = Features(features);
        ASSERT_EQ(result.size(), 2 + c.depths.size());
        EXPECT_EQ(result[0], drafted);
        EXPECT_EQ(result[1], hole);
        EXPECT_EQ(drafted->GetMaxDepth(), 2.0);
        for (size_t i = 0; i < c.depths.size(); ++i) {
            SCOPED_TRACE(i);
            auto* rebuilt = dynamic_cast<CMfgMillingFeature*>(result[2 + i]);
            ASSERT_NE(rebuilt, nullptr);
            EXPECT_EQ(rebuilt->GetType(), 4);
            EXPECT_NEAR(rebuilt->GetMaxDepth(), c.depths[i], 1e-12);
            EXPECT_EQ(Relations(rebuilt), 0);
        }
        // The shallow one carries the united top: the wide square, on the common plane.
        auto* first = static_cast<CMfgMillingFeature*>(result[2]);
        EXPECT_NEAR(SheetHeight(first->GetTopProfileSheet()), 10.0, 1e-9);
        ASSERT_NE(first->GetTopShape(), nullptr);
        ASSERT_EQ(first->GetTopShape()->GetKind(), 1);
        EXPECT_NEAR(static_cast<CMfgRectangleShape*>(first->GetTopShape())->GetLength(), 6.0, 1e-9);
        AQVList<int> cefs;
        first->GetCEFs(cefs);
        EXPECT_TRUE(cefs.Find(101));
        EXPECT_EQ(cefs.Find(102) ? 1 : 0, c.depths.size() == 1 ? 1 : 0);
        if (c.depths.size() == 2) {
            auto* second = static_cast<CMfgMillingFeature*>(result[3]);
            EXPECT_NEAR(SheetHeight(second->GetTopProfileSheet()), 5.0, 1e-9);
            EXPECT_NEAR(SheetHeight(second->GetBottomProfileSheet()), 2.0, 1e-9);
        }
        DeleteAll(features);
        EXPECT_EQ(PartCount(), parts);
    }
}

TEST(MergeIntersectingFeatures, LeavesTheListAsItWasWhenNothingStacks) {
    struct Case {
        const char* name;
        std::function<void(CMfgMillingFeature* wide, CMfgMillingFeature* narrow)> change;
    } cases[] = {
        {"a pocket with draft 0.001 is no candidate", [](CMfgMillingFeature*, CMfgMillingFeature* n) { n->SetDraftAngle(0.001); }},
        {"directions differing in the last digit",
         [](CMfgMillingFeature*, CMfgMillingFeature* n) {
             const double axis[3] = {0, 0, std::nextafter(1.0, 0.0)};
             n->SetAxis(axis);
         }},
        {"tops on different planes",
         [](CMfgMillingFeature*, CMfgMillingFeature* n) {
             QVBody(n->GetTopProfileSheet()).DeleteBody();
             n->SetTopProfileSheet(Square(2, 9));
         }},
        {"not related", [](CMfgMillingFeature* w, CMfgMillingFeature* n) {
             CMfgFeatureListUtil().DetachFeatureRelations(ListOf({w, n}));
         }},
        {"a single candidate",
         [](CMfgMillingFeature*, CMfgMillingFeature* n) { n->SetExtrusion(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* wide = Stacked(6, 5, 101);
        auto* narrow = Stacked(2, 8, 102);
        narrow->AddParentFeature(wide, 1);
        wide->AddChildFeature(narrow);
        c.change(wide, narrow);
        const int wideTop = wide->GetTopProfileSheet(), narrowTop = narrow->GetTopProfileSheet();
        const int parts = PartCount();
        CMfgPtrList features = ListOf({narrow, wide});

        CMfgFeatureListUtil().MergeIntersectingFeatures(features);

        EXPECT_EQ(Features(features), (std::vector<CMfgFeature*>{narrow, wide}));
        EXPECT_EQ(wide->GetMaxDepth(), 5.0);
        EXPECT_EQ(narrow->GetMaxDepth(), 8.0);
        EXPECT_EQ(wide->GetTopProfileSheet(), wideTop);
        EXPECT_EQ(narrow->GetTopProfileSheet(), narrowTop);
        EXPECT_EQ(PartCount(), parts);
        DeleteAll(features);
    }
}

namespace {

// Hands the process a wide pocket and, as its child, a narrow deeper one from the same plane.
class StackMapper : public CMfgModuleMapper {
public:
    int Map(int* workBody, CMfgPtrList& features, int* outBody, CMfgMappingContext*) override {
        *outBody = *workBody;
        auto* wide = Stacked(6, 5, 101);
        auto* narrow = Stacked(2, 8, 102);
        narrow->AddParentFeature(wide, 1);
        wide->AddChildFeature(narrow);
        features.AddTail(wide);
        features.AddTail(narrow);
        return 1;
    }
};

class StackProcess : public CMfgAutomaticProcess {
protected:
    CMfgModuleMapper* CreateMapper(CMfgMapperKind kind) override {
        return kind == CMfgMapperKind::Hole ? new StackMapper : nullptr;
    }
};

}  // namespace

TEST(MergeIntersectingFeatures, TheAutomaticProcessMergesWhenTheOptionIsSet) {
    for (int merge : {0, 1}) {
        SCOPED_TRACE(merge);
        const int body = processtest::MakeBlock();
        DefineFaceFeatureAttrib(MILEntity(body));
        int work = QVBody(body).Copy().GetTag(), reference = body;
        StackProcess process;
        CMfgRecognitionOptions options;
        options.SetMergeIntersectingPockets(merge);
        process.SetOptions(options);
        CMfgPtrList features;
        EXPECT_EQ(process.Run(&work, features, &reference), 2);
        std::vector<double> depths;
        for (CMfgFeature* f : Features(features))
            if (auto* m = dynamic_cast<CMfgMillingFeature*>(f)) depths.push_back(m->GetMaxDepth());
        EXPECT_EQ(depths, merge ? (std::vector<double>{5.0, 3.0}) : (std::vector<double>{5.0, 8.0}));
        DeleteAll(features);
        if (work != body) QVBody(work).DeleteBody();
        QVBody(body).DeleteBody();
    }
}
