// The whole pocket pipeline as the pocket mapper's registration and the library's start set it up
// (virtual blind, through, blind recognizers and the profiler) on the pocket parts made with OCCT,
// each also as a B-surface copy: per part the pockets' kinds, the areas of their walls, floors and
// end faces, the area, plane and facing of each pocket's profile sheet and the island links; the
// copy gives what the analytic part gives, with the same axis and start face.
#include "ThroughTestSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>

#include "BlindFixtures.h"
#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVBox.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/blind/McVirtualBlindPocketRecognizer.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/profiler/McPocketProfiler.h"
#include "pockets/through/McThroughPocketRecognizer.h"

namespace {

double Area(const AQVList<int>& faces) {
    double area = 0.0;
    for (int i = 0; i < faces.GetCount(); ++i)
        area += QVFace(faces[i]).GetArea(0.01);
    return area;
}

// What a pocket of a run is: kind, wall, floor and end-face areas, the profile sheet's area (0 for
// none; -1 in a wanted pocket: not checked), the height of its plane along z (the sheets of these
// parts lie square to an axis) and its facing (the dot product of the sheet's normal with the
// pocket's axis), the numbers of enclosing (parent) and island (child) pockets; of the run alone,
// the axis (checked where a wanted pocket gives one) and the height of the start face (face list 5;
// 0 without one).
struct Found {
    int kind;
    double walls;
    double floors;
    double ends;
    double sheet;
    double sheetZ;
    double facing = 0.0;
    int parents = 0;
    int children = 0;
    QVVector axis{};
    double startZ = 0.0;
};

bool Before(const Found& a, const Found& b) {
    return std::tie(a.kind, a.walls, a.floors) < std::tie(b.kind, b.walls, b.floors);
}

// One pipeline run on the body: the clusters' sizes and their pockets in kind, wall and floor order.
std::vector<Found> RunPipeline(int body, std::vector<int>& clusterSizes) {
    ResetMcPocketPipelineState();
    RegisterMcVirtualBlindPocketRecognizer();
    RegisterMcPocketProfilerStage();
    RegisterMcThroughPocketRecognizers();
    RegisterMcBlindPocketRecognizer();
    aqv_mcpocket_initialize();
    McPocketRecognitionSettings settings;
    settings.SetRecognizeVirtualBlindPockets(1);
    AQVList<QVMcPocketCluster*> clusters;
    EXPECT_TRUE(aqv_mcpocket_recognize_body(body, clusters, &settings).IsOk());
    std::vector<Found> found;
    clusterSizes.clear();
    for (int c = 0; c < clusters.GetCount(); ++c) {
        clusterSizes.push_back(clusters[c]->GetPockets().GetCount());
        for (int k = 0; k < clusters[c]->GetPockets().GetCount(); ++k) {
            QVMcPocketFeature* p = clusters[c]->GetPockets()[k];
            Found f{p->GetKind(), Area(p->GetFaceList1()), Area(p->GetFaceList4()),
                    Area(p->GetFaceList5()) + Area(p->GetFaceList6()), 0.0, 0.0};
            f.parents = p->GetParentPockets().GetCount();
            f.children = p->GetChildPockets().GetCount();
            f.axis = p->GetAxis();
            if (p->GetFaceList5().GetCount() > 0)
                f.startZ = QVFace(p->GetFaceList5()[0]).GetBox().mid().z();
            if (p->GetSheetBodyTag()) {
                QVTagList faces;
                QVBody(p->GetSheetBodyTag()).GetAllFaces(faces);
                QVBox box;
                for (int i = 0; i < faces.num_entry(); ++i) {
                    f.sheet += QVFace(faces[i]).GetArea(0.01);
                    if (i == 0)
                        box = QVFace(faces[i]).GetBox();
                    else
                        box |= QVFace(faces[i]).GetBox();
                }
                f.sheetZ = box.mid().z();
                if (faces.num_entry() > 0 && f.axis.len() > 0.0)
                    f.facing = QVFace(faces[0]).GetPlaneNormal() % (f.axis / f.axis.len());
            }
            found.push_back(f);
        }
    }
    std::sort(clusterSizes.begin(), clusterSizes.end());
    std::sort(found.begin(), found.end(), Before);
    aqv_mcpocket_delete_clusters(clusters);
    aqv_mcpocket_terminate(body);
    ResetMcPocketPipelineState();
    return found;
}

struct Case {
    const char* name;
    std::function<int(bool)> make; // the part's body
    std::vector<int> clusters;     // the clusters' pocket counts, ascending
    std::vector<Found> pockets;    // in kind, wall and floor order; sheetZ and facing checked where sheet > 0
};

int Blind(blindtest::Shape s, bool n) { return blindtest::MakePart(s, n).body; }
int Through(throughtest::Shape s, bool n) { return throughtest::MakePart(s, n).body; }

} // namespace

TEST(FixturePipeline, EveryPartGivesItsPocketsAndProfileSheetsOnBothForms) {
    using B = blindtest::Shape;
    using T = throughtest::Shape;
    const double pi = M_PI;
    const Case cases[] = {
        // Blind pockets [5, 15]^2 down to z = 5: the floor is the sheet.
        // The floor sheet of a blind pocket faces out of the floor, against the axis.
        {"sharp pocket", [](bool n) { return Blind(B::Sharp, n); }, {1}, {{1, 200, 100, 300, 100, 5, -1}}},
        // Floor fillets of radius 1.5: the planar floor 7 x 7 is the sheet.
        {"floor fillets", [](bool n) { return Blind(B::FloorFillets, n); }, {1}, {{1, -1, 49, -1, 49, 5, -1}}},
        // Vertical corners of radius 2: the sheet is the rounded rectangle.
        {"corner radii", [](bool n) { return Blind(B::CornerRadii, n); }, {1},
         {{1, -1, 100 - 16 + 4 * pi, -1, 100 - 16 + 4 * pi, 5, -1}}},
        // The boss [9, 11]^2 up to z = 8: an island pocket (kind 4) on its top beside the pocket,
        // the island the pocket's child; the island's section sheet faces along the axis.
        {"island boss", [](bool n) { return Blind(B::Boss, n); }, {2},
         {{1, 200, 96, -1, 100, 5, -1, 0, 1}, {4, 4 * 2 * 3, 4, -1, 4, 8, 1, 1, 0}}},
        // A pocket in the floor of a pocket: one cluster of two, each with its own sheet.
        {"pocket in a pocket", [](bool n) { return Blind(B::Stepped, n); }, {2},
         {{1, 4 * 4 * 3, 16, -1, 16, 2, -1}, {1, 200, 84, -1, 100, 5, -1}}},
        // Through holes: kind 2 with the two plate faces as ends and the hole's outline as sheet,
        // which faces along the pocket's axis as the section plane it is cut from.
        {"rectangular through hole", [](bool n) { return Through(T::SquareHole, n); }, {1},
         {{2, 2 * (6 + 8) * 5, 0, -1, 48, -1, 1}}},
        {"through hole, filleted top edge", [](bool n) { return Through(T::FilletedHole, n); }, {1},
         {{2, -1, 0, -1, 48, -1, 1}}},
        {"slot with two curved end walls", [](bool n) { return Through(T::Obround, n); }, {1},
         {{2, (2 * 8 + 4 * pi) * 5, 0, -1, 32 + 4 * pi, -1, 1}}},
        {"slot with split curved end walls", [](bool n) { return Through(T::SplitObround, n); }, {1},
         {{2, (2 * 8 + 4 * pi) * 5, 0, -1, 32 + 4 * pi, -1, 1}}},
        // The common part of two discs of radius 5 six apart: two arcs of half angle acos(3/5);
        // both plate faces give a clue that ties with the other's.
        {"lens-shaped through hole", [](bool n) { return Through(T::Lens, n); }, {1},
         {{2, 2 * 10 * std::acos(0.6) * 5, 0, -1, 2 * (25 * std::acos(0.6) - 12), -1, 1}}},
        // The tube's bore (its annular end faces as ends) and the radial hole through its wall,
        // each in a cluster of its own.
        {"tube with a radial hole", [](bool n) { return Through(T::Tube, n); }, {1, 1},
         {{2, -1, 0, -1, -1, -1}, {2, -1, 0, -1, 49 * pi, 30, 1}}},
        // A blind hole gives no clue and no pocket.
        {"blind hole", [](bool n) { return Through(T::BlindHole, n); }, {}, {}},
        // The quarter-cylinder cut of the corner: kind 8 with the sheet between arc and chord.
        {"quarter-cylinder corner cut", [](bool n) { return Through(T::QuarterRound, n); }, {1},
         {{8, 0.5 * pi * 5 * 10, 0, -1, 25 * (pi / 4 - 0.5), 10, 1}}},
        {"through hole and blind pocket", [](bool n) { return Through(T::ThroughAndBlind, n); }, {2},
         {{1, 4 * 10 * 3, 100, -1, 100, 2, -1}, {2, 4 * 10 * 5, 0, -1, 100, -1, 1}}},
        // A floor half covered by the slab [5, 10] x [5, 15] x [7, 8]: the sheet is the slab's top.
        {"floor covered by an overhang", [](bool n) { return blindtest::MakeOverhangPocket(n).body; }, {1},
         {{1, -1, -1, -1, 50, 8, -1}}},
        // The passage [8, 12] x [5, 8] along x leaves through the side x = 20 and the chamfer x + z = 26
        // above it, which the run marks as a blend: the chamfer stays an exit face and the axis runs
        // along the passage. Walls: the floor 20 x 4, the top 18 x 4, two sides of 20 x 1 below the
        // chamfer and 19 x 2 beside it; ends: the face x = 0 without the 4 x 3 opening, the side below
        // the chamfer 20 x 6 without 4 x 1, the chamfer 20 x 4 sqrt 2 without 4 x 2 sqrt 2.
        {"passage leaving through a chamfer", [](bool n) { return Through(T::ChamferExit, n); }, {1},
         {{2, 80 + 72 + 2 * 58, 0, 188 + 116 + 72 * std::sqrt(2.0), 12, -1, 1, 0, 0, {-1, 0, 0}}}},
    };
    for (const Case& c : cases) {
        std::vector<Found> forms[2];
        std::vector<int> sizes[2];
        for (const bool nurbs : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (nurbs ? ", B-surface copy" : ""));
            const int body = c.make(nurbs);
            ASSERT_NE(body, 0);
            forms[nurbs] = RunPipeline(body, sizes[nurbs]);
            EXPECT_EQ(sizes[nurbs], c.clusters);
            ASSERT_EQ(forms[nurbs].size(), c.pockets.size());
            for (size_t i = 0; i < c.pockets.size(); ++i) {
                SCOPED_TRACE(i);
                const Found& want = c.pockets[i];
                const Found& got = forms[nurbs][i];
                EXPECT_EQ(got.kind, want.kind);
                // -1: a figure this case leaves to the other checks.
                for (auto [w, g] : {std::pair{want.walls, got.walls}, {want.floors, got.floors}, {want.ends, got.ends}}) {
                    if (w >= 0) {
                        EXPECT_NEAR(g, w, 1e-3 * std::max(1.0, w));
                    }
                }
                if (want.sheet >= 0) {
                    EXPECT_NEAR(got.sheet, want.sheet, 1e-3 * std::max(1.0, want.sheet));
                }
                if (want.sheet > 0 && want.sheetZ >= 0) {
                    EXPECT_NEAR(got.sheetZ, want.sheetZ, 1e-6);
                }
                if (want.sheet > 0 && want.facing != 0) {
                    EXPECT_NEAR(got.facing, want.facing, 1e-6);
                }
                EXPECT_EQ(got.parents, want.parents);
                EXPECT_EQ(got.children, want.children);
                if (want.axis.len() > 0) {
                    EXPECT_NEAR((got.axis - want.axis).len(), 0.0, 1e-6);
                }
            }
        }
        SCOPED_TRACE(std::string(c.name) + ": the B-surface copy against the analytic part");
        ASSERT_EQ(forms[1].size(), forms[0].size());
        for (size_t i = 0; i < forms[0].size(); ++i) {
            EXPECT_EQ(forms[1][i].kind, forms[0][i].kind);
            EXPECT_NEAR(forms[1][i].walls, forms[0][i].walls, 1e-6 * std::max(1.0, forms[0][i].walls));
            EXPECT_NEAR(forms[1][i].floors, forms[0][i].floors, 1e-6 * std::max(1.0, forms[0][i].floors));
            EXPECT_NEAR(forms[1][i].ends, forms[0][i].ends, 1e-6 * std::max(1.0, forms[0][i].ends));
            EXPECT_NEAR(forms[1][i].sheet, forms[0][i].sheet, 1e-6 * std::max(1.0, forms[0][i].sheet));
            EXPECT_NEAR(forms[1][i].sheetZ, forms[0][i].sheetZ, 1e-6);
            EXPECT_NEAR(forms[1][i].facing, forms[0][i].facing, 1e-6);
            EXPECT_NEAR((forms[1][i].axis - forms[0][i].axis).len(), 0.0, 1e-6);
            EXPECT_NEAR(forms[1][i].startZ, forms[0][i].startZ, 1e-6);
        }
    }
}
