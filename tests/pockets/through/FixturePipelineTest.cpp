// The whole pocket pipeline as the pocket mapper's registration and the library's start set it up
// (virtual blind, through, blind recognizers and the profiler) on the pocket parts made with OCCT,
// each also as a B-surface copy: per part the pockets' kinds, the areas of their walls, floors and
// end faces, and the area and plane of each pocket's profile sheet; the copy gives what the
// analytic part gives.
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
// none) and the height of its plane along z (the sheets of these parts lie square to an axis).
struct Found {
    int kind;
    double walls;
    double floors;
    double ends;
    double sheet;
    double sheetZ;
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
    std::vector<Found> pockets;    // in kind, wall and floor order; sheetZ checked where sheet > 0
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
        {"sharp pocket", [](bool n) { return Blind(B::Sharp, n); }, {1}, {{1, 200, 100, 300, 100, 5}}},
        // Floor fillets of radius 1.5: the planar floor 7 x 7 is the sheet.
        {"floor fillets", [](bool n) { return Blind(B::FloorFillets, n); }, {1}, {{1, -1, 49, -1, 49, 5}}},
        // Vertical corners of radius 2: the sheet is the rounded rectangle.
        {"corner radii", [](bool n) { return Blind(B::CornerRadii, n); }, {1},
         {{1, -1, 100 - 16 + 4 * pi, -1, 100 - 16 + 4 * pi, 5}}},
        // The boss [9, 11]^2 up to z = 8: an island pocket (kind 4) on its top beside the pocket.
        {"island boss", [](bool n) { return Blind(B::Boss, n); }, {2},
         {{1, 200, 96, -1, 100, 5}, {4, 4 * 2 * 3, 4, -1, 4, 8}}},
        // A pocket in the floor of a pocket: one cluster of two, each with its own sheet.
        {"pocket in a pocket", [](bool n) { return Blind(B::Stepped, n); }, {2},
         {{1, 4 * 4 * 3, 16, -1, 16, 2}, {1, 200, 84, -1, 100, 5}}},
        // Through holes: kind 2 with the two plate faces as ends and the hole's outline as sheet.
        {"rectangular through hole", [](bool n) { return Through(T::SquareHole, n); }, {1},
         {{2, 2 * (6 + 8) * 5, 0, -1, 48, -1}}},
        {"through hole, filleted top edge", [](bool n) { return Through(T::FilletedHole, n); }, {1},
         {{2, -1, 0, -1, 48, -1}}},
        {"slot with two curved end walls", [](bool n) { return Through(T::Obround, n); }, {1},
         {{2, (2 * 8 + 4 * pi) * 5, 0, -1, 32 + 4 * pi, -1}}},
        // A blind hole gives no clue and no pocket.
        {"blind hole", [](bool n) { return Through(T::BlindHole, n); }, {}, {}},
        // The quarter-cylinder cut of the corner: kind 8 with the sheet between arc and chord.
        {"quarter-cylinder corner cut", [](bool n) { return Through(T::QuarterRound, n); }, {1},
         {{8, 0.5 * pi * 5 * 10, 0, -1, 25 * (pi / 4 - 0.5), 10}}},
        {"through hole and blind pocket", [](bool n) { return Through(T::ThroughAndBlind, n); }, {2},
         {{1, 4 * 10 * 3, 100, -1, 100, 2}, {2, 4 * 10 * 5, 0, -1, 100, -1}}},
        // A floor half covered by the slab [5, 10] x [5, 15] x [7, 8]: the sheet is the slab's top.
        {"floor covered by an overhang", [](bool n) { return blindtest::MakeOverhangPocket(n).body; }, {1},
         {{1, -1, -1, -1, 50, 8}}},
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
                EXPECT_NEAR(got.sheet, want.sheet, 1e-3 * std::max(1.0, want.sheet));
                if (want.sheet > 0 && want.sheetZ >= 0) {
                    EXPECT_NEAR(got.sheetZ, want.sheetZ, 1e-6);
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
        }
    }
}
