// The section of a pocket's walls is the same whether the walls are given analytically or as the
// same surfaces in B-surface form (every face and edge of the copy a B-surface and a B-curve):
// the same segments, of the same kinds and lengths, closed into the same sheet. The section planes
// run through the walls, level with their rim, and beyond them (above the block and below the
// floor), where a wall's bounded B-surface and its B-curve edges do not reach.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BuilderFixtures.h"
#include "KernelFixtures.h"
#include "MIL/para/MDL/QVEdge.h"
#include "RegionFixtures.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/builder/ProfileBuilder.h"

namespace {

struct Section {
    int built = 0;
    double area = 0.0;
    // The segments of each curve type, by QV_CURVE_TYPE.
    int types[4] = {0, 0, 0, 0};
    // The edges of the profile sheet.
    struct Piece {
        QVPosition mid;
        int kind = -1;
        double length = 0.0;
    };
    std::vector<Piece> edges;
};

Section SectionOf(int body, double height, size_t walls) {
    Section out;
    const std::vector<int> loop = buildertest::WallLoop(body);
    EXPECT_EQ(loop.size(), walls);
    if (loop.size() != walls) return out;
    AQV_Lin_List records;
    buildertest::WallRecords(loop, records);
    QVBody sheet = buildertest::SectionSheet(height);
    QVSegmentList* segments = nullptr;
    ProfileBuilder builder;
    out.built = builder.BuildProfileSegments(records, sheet, segments, 0, 0, 0, 0, 0);
    for (int i = 0; segments && i < segments->GetCount(); ++i) {
        const int type = static_cast<int>((*segments)[i]->GetCurveType());
        if (type >= 0 && type < 4) ++out.types[type];
    }
    const QVBody profile = builder.PeekBody();
    if (out.built && !profile.IsNull()) {
        out.area = buildertest::SheetArea(profile);
        QVTagList edges;
        profile.GetAllEdges(edges);
        for (int i = 0; i < edges.num_entry(); ++i) {
            const QVEdge edge(edges[i]);
            out.edges.push_back({edge.GetMidPos(), GetEdgeCurveKind(edge), edge.GetLength()});
        }
    }
    ProfileBuilder::FreeProfileSegmentList(segments);
    ProfileBuilder::DeleteSectionRecords(records);
    sheet.DeleteBody();
    return out;
}

struct PocketCase {
    const char* name;
    int (*make)();
    size_t walls;
    double area;
};

TEST(BSurfaceSection, CopiesGiveTheAnalyticSectionAtEveryHeight) {
    mdltest::StartKernel();
    const PocketCase pockets[] = {
        {"rectangular pocket", buildertest::MakeRectPocket, 4, 32.0},
        {"rounded pocket", buildertest::MakeRoundedPocket, 8, 32.0 - (4.0 - M_PI)},
        {"obround slot", buildertest::MakeObroundSlot, 4, 8.0 + M_PI},
    };
    // The pockets run from the floor at z = 5 to the top at z = 10.
    const double heights[] = {7.0, 10.0, 11.5, 4.0};
    for (const PocketCase& c : pockets) {
        const int analytic = c.make();
        const int copy = regiontest::NurbsCopyOf(analytic);
        ASSERT_NE(copy, 0) << c.name;
        for (double h : heights) {
            const std::string at = std::string(c.name) + " at z = " + std::to_string(h);
            const Section a = SectionOf(analytic, h, c.walls);
            const Section b = SectionOf(copy, h, c.walls);
            ASSERT_EQ(a.built, 1) << at;
            EXPECT_EQ(b.built, 1) << at;
            EXPECT_NEAR(a.area, c.area, 1e-4) << at;
            EXPECT_NEAR(b.area, a.area, 1e-4) << at;
            for (int t = 0; t < 4; ++t) EXPECT_EQ(b.types[t], a.types[t]) << at << ": segments of type " << t;
            ASSERT_EQ(b.edges.size(), a.edges.size()) << at;
            for (const Section::Piece& p : a.edges) {
                const Section::Piece* match = nullptr;
                for (const Section::Piece& q : b.edges)
                    if (q.mid.distance(p.mid) < 1e-6) match = &q;
                ASSERT_NE(match, nullptr) << at << ": no sheet edge through " << p.mid.x() << " " << p.mid.y();
                EXPECT_EQ(match->kind, p.kind) << at;
                EXPECT_NEAR(match->length, p.length, 1e-6) << at;
            }
        }
        buildertest::DeleteBody(copy);
        buildertest::DeleteBody(analytic);
    }
}

}  // namespace
