// The turned-region run on the real turned parts: from the largest outer face of revolution and from
// the largest inner one about each part's main axis, and from the outer one over the part's face
// list (also with the neighbour faces and the block-profile correction), the run gives a result,
// leaves no body behind, and the result is a solid whose faces map to faces of the part.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/MDLMessage.h"
#include "MillTurnTestSupport.h"
#include "TurnedFixtures.h"
#include "millturn/profile/MillTurnRuns.h"
#include "millturn/profile/TurnedFaceTests.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"
#include "turning/geometry/TurnAxisGeometry.h"

namespace {

// The largest face of revolution about the axis whose normal points away from it (side 1) or
// toward it (side 2); 0 when there is none.
int LargestTurnedFace(int body, const QVPosition& point, const QVUnitVector& axis, int side) {
    int best = 0;
    double bestArea = 0.0;
    for (int face : mdltest::FacesOf(body)) {
        const int kind = RecognizerSurfaceKind(QVFace(face));
        if (kind != 1 && kind != 3) continue;
        int k = 7;
        int approximated = 0;
        QVPosition p;
        QVUnitVector a;
        double first = 0.0;
        double second = 0.0;
        GetFaceSurfaceData(QVFace(face), k, approximated, p, a, first, second);
        if (!AreAxesCollinear(axis, point, a, p)) continue;
        if (GetFaceSideAboutAxis(QVFace(face), point, axis) != side) continue;
        const double area = QVFace(face).GetArea();
        if (area > bestArea) {
            best = face;
            bestArea = area;
        }
    }
    return best;
}

// The kernel failures the interface layer reports while a run goes on: a run asks nothing of an
// entity that is not there (such as the end coedge of a face whose end circle a thread cuts).
std::vector<std::string> g_failures;

int CountFailure(int code, void* data) {
    if (code == MIL_MESSAGE_FAILURE_TEXT && data) g_failures.emplace_back(static_cast<const char*>(data));
    return 1;
}

class TurnedPartRun : public ::testing::TestWithParam<std::string> {};

TEST_P(TurnedPartRun, EndsAndLeavesNoBodyBehind) {
    for (int body : turntest::ReceiveStepParts(GetParam())) {
        QVPosition point;
        QVUnitVector axis;
        if (!turntest::MainTurningAxis(body, point, axis)) continue;
        const std::vector<int> faces = mdltest::FacesOf(body);
        const std::set<int> part(faces.begin(), faces.end());
        AQVList<int> all;
        for (int face : faces) all.Append(face);
        // From the outer and the inner face over the whole body, and from the outer face over the
        // body's face list, plainly and with the neighbour faces and the block-profile correction.
        for (int road : {1, 2, 3, 4}) {
            const int side = road == 2 ? 2 : 1;
            const int seed = LargestTurnedFace(body, point, axis, side);
            if (!seed) continue;
            const int before = mttest::SessionParts();
            MillTurnRunResults results;
            MillTurnRunOptions options;
            options.direction = &axis;
            if (road >= 3) options.faces = &all;
            if (road == 4) {
                options.includeNeighbourFaces = 1;
                options.regionKind = 1;
            }
            g_failures.clear();
            MILMessageHook previous = GetMessageHook();
            void* previousData = GetMessageHookData();
            SetMessageHook(CountFailure, nullptr);
            const int ok = RunTurnedRegion(QVFace(seed), options, results);
            SetMessageHook(previous, previousData);
            // The block-profile correction of road 4 may meet a boolean that fails, which leaves the
            // profile body as it was; the roads before it make no boolean.
            if (road < 4) {
                EXPECT_TRUE(g_failures.empty()) << g_failures.size() << " kernel failures from face " << seed
                                                << " (road " << road << "), first: "
                                                << (g_failures.empty() ? "" : g_failures.front());
            }
            // Every road of every part gives a result: a thread's helicoids or a knurl's facets,
            // which leave stray pieces in the section, are traced past and closed.
            EXPECT_EQ(ok, 1) << "no result from face " << seed << " (road " << road << ")";
            double volume = 0.0;
            int mapped = 0;
            if (ok) {
                ASSERT_FALSE(results.resultBody.IsNull());
                results.resultBody.GetVolume(volume);
                EXPECT_GT(volume, 0.0);
                for (int resultFace : mdltest::FacesOf(results.resultBody.GetTag())) {
                    int model = 0;
                    if (!results.resultFaceMap.Lookup(resultFace, model)) continue;
                    EXPECT_TRUE(part.count(model)) << "face " << resultFace << " maps to " << model;
                    ++mapped;
                }
            }
            std::printf("%s body %d seed %d (road %d): result %d, %d segments, volume %g, %d faces mapped\n",
                        GetParam().c_str(), body, seed, road, ok, results.segments.GetCount(), volume, mapped);
            ReleaseMillTurnRunResults(results);
            EXPECT_EQ(mttest::SessionParts(), before) << "the run from face " << seed << " left bodies behind";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shared, TurnedPartRun, ::testing::ValuesIn(turntest::TurnedPartFiles()),
                         [](const auto& info) {
                             std::string name = info.param.substr(info.param.find('/') + 1);
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
