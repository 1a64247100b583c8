// The chamfer/fillet clean-up of a record before its feature is made, on hand-made records over a
// pocket with filleted corners and floor and one with sharp walls.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "PocketFixtures.h"
#include "PocketTestSupport.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVBox.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "profiles/QVFaceUtil.h"

namespace {

// Walks the outer loop alone (inner loops are declined with nullptr) and returns the face across
// each co-edge, in loop order. A face that shares two edges with this one appears twice, and an
// edge between two blends yields the other blend.
std::vector<int> CleanUpNeighbours(int face) {
    QVFaceUtil util;
    QVTagList outer;
    util.GetFaceOuterInnerEdges(face, &outer, nullptr);
    std::vector<int> out;
    for (int i = 0; i < outer.GetCount(); ++i) out.push_back(QVCoEdge(outer[i]).GetAdjacentFace().GetTag());
    return out;
}

// Builds the feature by hand, so a test can pair any type, topology and side faces with a real
// blend face. The caller deletes the result.
CflFeature* CleanUpBlend(int type, int topo, double size, int blend, const std::vector<int>& side1,
                         const std::vector<int>& side2) {
    auto* data = new CflFeatureData;
    data->GetBlendFaces().Append(blend);
    for (int f : side1) data->GetSide1Faces().Append(f);
    for (int f : side2) data->GetSide2Faces().Append(f);
    // Type 2 gets a chamfer with the size passed twice; every other type gets a constant fillet
    // whose size keeps its sign. The tests rely on that sign: 1.5 and -1.5 stand for the two
    // senses.
    CflGeom* geom = type == 2 ? static_cast<CflGeom*>(new CflEdgeChamfer(size, size, 1))
                              : static_cast<CflGeom*>(new CflConstEdgeFillet(size, 0));
    return new CflFeature(type, topo, data, geom);
}

} // namespace

TEST(BlendCleanUp, TopFilletsThatReachTheTopOrFloorLeaveTheTopBlends) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const pockettest::PocketPart part = pockettest::MakeFilletedPocket(nurbs);
        ASSERT_NE(part.body, 0);
        int corner = 0;
        // Looks for a blend whose box reaches above z = 9.9. If several do, the last one wins.
        for (int b : part.blends)
            if (QVFace(b).GetBox().high().z() > 9.9) corner = b;
        ASSERT_NE(corner, 0);
        std::vector<int> walls, others;
        // Splits the faces around the corner blend into pocket walls and the rest. The walls
        // become the fillet's two sides, and the rest is what the drop decision has to look at.
        for (int f : CleanUpNeighbours(corner))
            (std::find(part.walls.begin(), part.walls.end(), f) != part.walls.end() ? walls : others).push_back(f);
        ASSERT_EQ(walls.size(), 2u);
        // Without a non-wall neighbour the last case would add nothing to the top blends and would
        // merely repeat the first.
        ASSERT_FALSE(others.empty());
        // The first row meets every condition for a drop. Each later row breaks one of them, and
        // the chamfer row also swaps the size to 45, so a failing row points to the condition that
        // was lost.
        struct Case {
            const char* name;
            int kind, type, topo;
            double size;
            bool neighboursAreTffs;
            bool dropped;
        };
        // The corner blend reaches the top face, a plane across the axis (z), off its two walls.
        const std::vector<Case> cases = {
            {"a fillet of a blind pocket", 1, 1, 1, 1.5, false, true},
            {"a through pocket", 2, 1, 1, 1.5, false, false},
            {"a chamfer", 1, 2, 1, 45, false, false},
            {"a vertex blend", 1, 1, 2, 1.5, false, false},
            {"a fillet of sense 1", 1, 1, 1, -1.5, false, false},
            {"neighbours that are top blends", 1, 1, 1, 1.5, true, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            CMfgMcPocketInfo record;
            record.m_pocketKind = c.kind;
            record.m_axis[2] = 1;
            record.m_tffFaces = pockettest::Ints({corner});
            // With its non-wall neighbours listed as top blends too, the corner no longer ends at
            // a plain face, so the fillet has to stay.
            if (c.neighboursAreTffs)
                for (int f : others) record.m_tffFaces.AddUnique(f);
            CflFeature* f = CleanUpBlend(c.type, c.topo, c.size, corner, {walls[0]}, {walls[1]});
            record.m_topFillets.Append(f);
            CMfgMcPocketMapper mapper;
            mapper.DropTopFilletsAtCefs(&record);
            // Feature and blend face must go or stay together; a face left in m_tffFaces without
            // its fillet would fail the next check.
            EXPECT_EQ(static_cast<bool>(record.m_topFillets.Find(f)), !c.dropped);
            EXPECT_EQ(static_cast<bool>(record.m_tffFaces.Find(corner)), !c.dropped);
            // A dropped fillet goes to no other list.
            EXPECT_EQ(record.m_sideFillets.GetCount() + record.m_bottomFillets.GetCount(), 0);
            delete f;
        }
    }
}

TEST(BlendCleanUp, SlotSidesAndSideBlendFacesLeaveTheirLists) {
    const pockettest::PocketPart part = pockettest::MakeChamferedRimPocket();
    ASSERT_NE(part.body, 0);
    ASSERT_EQ(part.walls.size(), 4u);
    // Two walls that meet at a sharp vertical edge.
    int a = part.walls[0], b = 0, shared = 0;
    QVFaceUtil util;
    QVTagList outer;
    util.GetFaceOuterInnerEdges(a, &outer, nullptr);
    // A nonzero b doubles as the stop flag, so the first wall found across an edge is taken. The
    // edge's tag is stored rather than the co-edge's, since each of the two walls has its own
    // co-edge there.
    for (int i = 0; i < outer.GetCount() && !b; ++i) {
        const int across = QVCoEdge(outer[i]).GetAdjacentFace().GetTag();
        if (std::find(part.walls.begin(), part.walls.end(), across) != part.walls.end()) {
            b = across;
            shared = QVCoEdge(outer[i]).GetEdge().GetTag();
        }
    }
    ASSERT_TRUE(b && shared);
    CMfgMcPocketInfo record;
    record.m_pocketKind = 1;
    record.m_ninthFaces = pockettest::Ints(part.walls);
    // The second id belongs to neither wall, so a count of one afterwards shows that the list was
    // filtered and not emptied.
    record.m_eighthIds = pockettest::Ints({shared, 12345});
    record.m_ssfFaces = pockettest::Ints({a, b});
    // Both fillets run from a slot side to the floor and differ in the sign of their size. The one
    // with 1.5 leaves with its blend face, while the one with -1.5 stays although its wall b is
    // dropped.
    CflFeature* sense2 = CleanUpBlend(1, 1, 1.5, part.blends[0], {a}, {part.floor});
    CflFeature* sense1 = CleanUpBlend(1, 1, -1.5, part.blends[1], {b}, {part.floor});
    record.m_bottomFillets.Append(sense2);
    record.m_bottomFillets.Append(sense1);
    record.m_bffFaces = pockettest::Ints({part.blends[0], part.blends[1]});
    record.DropSlotSides();
    // Four walls less the two slot sides a and b leave two. The slot side list itself ends empty.
    EXPECT_EQ(record.m_ninthFaces.GetCount(), 2);
    EXPECT_FALSE(record.m_ninthFaces.Find(a));
    EXPECT_FALSE(record.m_ninthFaces.Find(b));
    EXPECT_EQ(record.m_eighthIds.GetCount(), 1);
    EXPECT_EQ(record.m_ssfFaces.GetCount(), 0);
    EXPECT_FALSE(record.m_bottomFillets.Find(sense2));
    EXPECT_TRUE(record.m_bottomFillets.Find(sense1));
    EXPECT_FALSE(record.m_bffFaces.Find(part.blends[0]));
    EXPECT_TRUE(record.m_bffFaces.Find(part.blends[1]));
    delete sense1;
    delete sense2;

    struct Case {
        int kind;
        bool cleared;
    };
    // The first blend is listed as both side and top blend. For kind 1 it leaves the top blends,
    // taking the count from 2 to 1; for kind 2 both entries remain. The second blend is in the top
    // list only and survives either way.
    for (const Case& c : std::vector<Case>{{1, true}, {2, false}}) {
        CMfgMcPocketInfo r;
        r.m_pocketKind = c.kind;
        r.m_sffFaces = pockettest::Ints({part.blends[0]});
        r.m_tffFaces = pockettest::Ints({part.blends[0], part.blends[1]});
        r.RemoveSideFilletFacesFromTffs();
        EXPECT_EQ(r.m_tffFaces.GetCount(), c.cleared ? 1 : 2) << c.kind;
        EXPECT_TRUE(r.m_tffFaces.Find(part.blends[1]));
    }
}

TEST(BlendCleanUp, ATopBlendThatACefBordersOffItsSpringEdgesStopsBeingACsf) {
    const pockettest::PocketPart part = pockettest::MakeChamferedRimPocket();
    ASSERT_NE(part.body, 0);
    const int chamfer = part.blends[0];
    // The top's co-edge on the chamfer, and another co-edge of the top.
    QVFaceUtil util;
    QVTagList outer, inner;
    // Both loops are needed, because the top may meet the chamfer on an inner loop, around the
    // pocket's opening.
    util.GetFaceOuterInnerEdges(part.top, &outer, &inner);
    int onChamfer = 0, other = 0;
    for (const QVTagList* list : {&outer, &inner})
        for (int i = 0; i < list->GetCount(); ++i) {
            const int c = (*list)[i];
            // The lists hold co-edge tags, so these are the top's own co-edges. The chamfer test
            // comes first, which keeps other from ever being a co-edge on the chamfer.
            if (QVCoEdge(c).GetAdjacentFace().GetTag() == chamfer) onChamfer = c;
            else if (!other) other = c;
        }
    ASSERT_TRUE(onChamfer && other);
    struct Case {
        const char* name;
        // Co-edges given to the blend as its side 1 spring edges; side 2 gets none in any case.
        std::vector<int> spring;
        int kind;
        bool removed;
    };
    const std::vector<Case> cases = {
        {"the CEF meets it off its spring edges", {other}, 1, true},
        {"the CEF meets it at a spring edge", {onChamfer}, 1, false},
        {"no spring edges", {}, 1, false},
        {"a through pocket", {other}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMfgMcPocketInfo record;
        record.m_pocketKind = c.kind;
        // The top is both CSF and CEF, and the chamfer both CSF and top blend. The top touches the
        // chamfer at onChamfer: with spring edges {other} that contact is off the spring edges and
        // the chamfer leaves the CSFs, with {onChamfer} it is on one and the chamfer stays.
        record.m_csfFaces = pockettest::Ints({part.top, chamfer});
        record.m_tffFaces = pockettest::Ints({chamfer});
        record.m_cefFaces = pockettest::Ints({part.top});
        CflFeature* f = CleanUpBlend(2, 1, 45, chamfer, {part.walls[0]}, {part.top});
        for (int e : c.spring) f->GetData()->GetSide1Edges().Append(e);
        record.m_topFillets.Append(f);
        record.RemoveTopBlendFacesFromCsfs();
        EXPECT_EQ(static_cast<bool>(record.m_csfFaces.Find(chamfer)), !c.removed);
        // Only the CSF entry of the blend may change: the bordering CEF keeps its own place among
        // the CSFs, and the chamfer remains a top blend in every case.
        EXPECT_TRUE(record.m_csfFaces.Find(part.top));
        EXPECT_TRUE(record.m_tffFaces.Find(chamfer));
        delete f;
    }
}
