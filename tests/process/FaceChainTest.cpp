// Face chains of the mapping context on a block: the four sides put in ring order from any order,
// open strips and lone faces refused, and gaps between faces that meet only at a vertex filled
// with the faces that bridge them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MIL/para/MDL/QVFace.h"
#include "ProcessFixtures.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"
#include "process/CMfgMappingContext.h"

using processtest::FaceWithNormal;
using processtest::Items;
using processtest::List;

namespace {

int Adjacent(int a, int b) { return AreFacesAdjacent(MILFace(a), MILFace(b)); }

// 1 when every face shares an edge with the next one, the last with the first.
int IsClosedRing(const std::vector<int>& faces) {
    for (size_t i = 0; i < faces.size(); ++i)
        if (!Adjacent(faces[i], faces[(i + 1) % faces.size()])) return 0;
    return 1;
}

TEST(FaceChain, OrderPutsTheSidesOfABlockInARing) {
    const int body = processtest::MakeBlock();
    const int px = FaceWithNormal(body, 1, 0, 0), nx = FaceWithNormal(body, -1, 0, 0);
    const int py = FaceWithNormal(body, 0, 1, 0), ny = FaceWithNormal(body, 0, -1, 0);
    const int top = FaceWithNormal(body, 0, 0, 1);
    ASSERT_TRUE(px && nx && py && ny && top);

    struct Case {
        std::string name;
        std::vector<int> faces;
        int expected;
    };
    const std::vector<Case> cases = {
        {"already a ring", {px, py, nx, ny}, 1},
        {"opposite sides side by side", {px, nx, py, ny}, 1},
        {"reverse order", {ny, nx, py, px}, 1},
        {"an open strip", {px, py, nx}, 0},
        {"one face does not meet itself", {px}, 0},
        {"two faces that meet form a ring of two", {top, px}, 1},
        {"no faces", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AQVList<int> list;
        for (int f : c.faces) list.Append(f);
        EXPECT_EQ(CMfgMappingContext::OrderFaceChain(list), c.expected);
        std::vector<int> got = Items(list);
        std::vector<int> sortedGot = got, sortedIn = c.faces;
        std::sort(sortedGot.begin(), sortedGot.end());
        std::sort(sortedIn.begin(), sortedIn.end());
        EXPECT_EQ(sortedGot, sortedIn);  // nothing lost or repeated, on success or failure
        if (c.expected == 1 && got.size() > 1) {
            EXPECT_EQ(got.front(), c.faces.front());
            EXPECT_TRUE(IsClosedRing(got));
        }
    }
}

// A block whose top face is cut into four quadrants by two crossing lines.
struct QuarteredTop {
    int body = 0;
    int ne = 0, nw = 0, sw = 0, se = 0;
};

QuarteredTop MakeQuarteredTop() {
    QuarteredTop q;
    q.body = processtest::MakeBlock();
    const double lines[2][6] = {{-5, 0, 10, 1, 0, 0}, {0, -5, 10, 0, 1, 0}};
    for (const auto& l : lines) {
        PK_LINE_sf_t sf;
        sf.basis_set.location = {{l[0], l[1], l[2]}};
        sf.basis_set.axis = {{l[3], l[4], l[5]}};
        PK_LINE_t line = 0;
        EXPECT_EQ(PK_LINE_create(&sf, &line), PK_ERROR_no_errors);
        EXPECT_EQ(PK_BODY_imprint_curve(q.body, line, {{0.0, 10.0}}, nullptr, nullptr, nullptr, nullptr),
                  PK_ERROR_no_errors);
    }
    for (int face : processtest::Faces(q.body)) {
        const QVUnitVector n = QVFace(face).GetPlaneNormal();
        if (n.z() < 0.5) continue;
        const QVPosition p = GetFaceInnerPoint(QVFace(face));
        int& slot = p.x() > 0 ? (p.y() > 0 ? q.ne : q.se) : (p.y() > 0 ? q.nw : q.sw);
        slot = face;
    }
    return q;
}

TEST(FaceChain, GapsAreBridgedAtTheCommonVertex) {
    const QuarteredTop q = MakeQuarteredTop();
    ASSERT_TRUE(q.ne && q.nw && q.sw && q.se);
    ASSERT_FALSE(Adjacent(q.ne, q.sw));

    {
        // Opposite quadrants meet only at the centre: the other two are put in between, once.
        AQVList<int> chain = List({q.ne, q.sw}), added;
        CMfgMappingContext::FillFaceChainGaps(chain, added);
        std::vector<int> got = Items(chain);
        ASSERT_EQ(got.size(), 4u);
        std::sort(got.begin(), got.end());
        std::vector<int> all = {q.ne, q.nw, q.sw, q.se};
        std::sort(all.begin(), all.end());
        EXPECT_EQ(got, all);
        std::vector<int> bridged = Items(added);
        std::sort(bridged.begin(), bridged.end());
        std::vector<int> expected = {q.nw, q.se};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(bridged, expected);
    }
    {
        // A chain whose neighbours all share edges stays as it is.
        AQVList<int> chain = List({q.ne, q.nw, q.sw, q.se}), added;
        CMfgMappingContext::FillFaceChainGaps(chain, added);
        EXPECT_EQ(Items(chain), (std::vector<int>{q.ne, q.nw, q.sw, q.se}));
        EXPECT_EQ(added.GetCount(), 0);
    }
    {
        // Faces with no vertex in common have nothing to bridge them.
        const int bottom = FaceWithNormal(q.body, 0, 0, -1);
        AQVList<int> chain = List({q.ne, bottom}), added;
        CMfgMappingContext::FillFaceChainGaps(chain, added);
        EXPECT_EQ(Items(chain), (std::vector<int>{q.ne, bottom}));
        EXPECT_EQ(added.GetCount(), 0);
    }
}

TEST(FaceChain, ProfileWallsThatDoNotMeetGetTheirConnectingFaces) {
    const QuarteredTop q = MakeQuarteredTop();
    ASSERT_TRUE(q.ne && q.nw && q.sw && q.se);
    auto* pocket = processtest::Milling<CMfgPocketFeature>({q.ne, q.sw}, 0, 0, 0, 1);

    // Opposite quadrants meet at the centre, where four edges meet; the faces across the side
    // wall's edges there are not classified, so one of them connects.
    int connecting = 0;
    ASSERT_EQ(CMfgMappingContext::FindConnectingFace(q.sw, q.ne, pocket, List({q.ne, q.sw}), connecting), 1);
    EXPECT_TRUE(connecting == q.nw || connecting == q.se);

    CMfgMappingContext::RebuildProfileWalls(pocket, List({q.ne, q.sw}));
    AQVList<int> sheet, ssfs;
    pocket->GetProfileSheetFaces(sheet);
    pocket->GetSSFs(ssfs);
    const std::vector<int> ring = Items(sheet);
    EXPECT_TRUE(IsClosedRing(ring));
    std::vector<int> sortedRing = ring, quadrants = {q.ne, q.nw, q.sw, q.se};
    std::sort(sortedRing.begin(), sortedRing.end());
    std::sort(quadrants.begin(), quadrants.end());
    EXPECT_EQ(sortedRing, quadrants);  // the two connecting faces, each once
    std::vector<int> added = Items(ssfs), expectedAdded = {q.nw, q.se};
    std::sort(added.begin(), added.end());
    std::sort(expectedAdded.begin(), expectedAdded.end());
    EXPECT_EQ(added, expectedAdded);
    delete pocket;

    // A ring that already closes stays as it is and gains no SSFs.
    auto* closed = processtest::Milling<CMfgPocketFeature>({q.ne, q.nw, q.sw, q.se}, 0, 0, 0, 1);
    CMfgMappingContext::RebuildProfileWalls(closed, List({q.ne, q.nw, q.sw, q.se}));
    AQVList<int> closedSheet, closedSsfs;
    closed->GetProfileSheetFaces(closedSheet);
    closed->GetSSFs(closedSsfs);
    EXPECT_EQ(Items(closedSheet), (std::vector<int>{q.ne, q.nw, q.sw, q.se}));
    EXPECT_EQ(closedSsfs.GetCount(), 0);
    // Every face across the side wall's edges is classified: nothing connects.
    EXPECT_EQ(CMfgMappingContext::FindConnectingFace(q.sw, q.ne, closed, AQVList<int>(), connecting), 0);
    delete closed;

    // Walls with no common vertex, or one where only three edges meet, have no connecting face.
    const int px = FaceWithNormal(q.body, 1, 0, 0), nx = FaceWithNormal(q.body, -1, 0, 0);
    const int ny = FaceWithNormal(q.body, 0, -1, 0);
    auto* sides = processtest::Milling<CMfgPocketFeature>({px, nx}, 0, 0, 0, 1);
    EXPECT_EQ(CMfgMappingContext::FindConnectingFace(px, nx, sides, AQVList<int>(), connecting), 0);
    EXPECT_EQ(CMfgMappingContext::FindConnectingFace(px, ny, sides, AQVList<int>(), connecting), 0);
    delete sides;
}

TEST(FaceChain, ReorderLeavesAnOpenStripAsItWas) {
    const int body = processtest::MakeBlock();
    const int px = FaceWithNormal(body, 1, 0, 0), nx = FaceWithNormal(body, -1, 0, 0);
    const int py = FaceWithNormal(body, 0, 1, 0), ny = FaceWithNormal(body, 0, -1, 0);
    AQVList<int> strip = List({px, nx, py});
    EXPECT_EQ(CMfgMappingContext::ReorderFaceRing(strip), 0);
    EXPECT_EQ(Items(strip), (std::vector<int>{px, nx, py}));
    AQVList<int> ring = List({px, nx, py, ny});
    EXPECT_EQ(CMfgMappingContext::ReorderFaceRing(ring), 1);
    EXPECT_TRUE(IsClosedRing(Items(ring)));
}

}  // namespace
