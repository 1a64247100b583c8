#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CollectorParts.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "featuremodel/QVFeature.h"
#include "featuremodel/QVHoleRecords.h"
#include "holes/compound/QVHoleRecessAnalyzer.h"
#include "modelutil/TopologyAccessors.h"

using comptest::CollectorPart;

namespace {

// A hole segment over the cylinder faces of one radius, drilled down: entered at its top end (its
// second end) and left at its bottom end (its first end), with the fins and faces of both ends.
struct PartSegment {
    PartSegment(const std::vector<int>& faces, double radius, double top, double bottom, double wrap) {
        for (int face : faces) hole.GetFaces().Append(face);
        for (int face : faces) {
            QVTagList loops;
            GetFaceLoops(QVFace(face), loops);
            for (int l = 0; l < loops.num_entry(); ++l) {
                QVTagList fins;
                QVLoop(loops[l]).GetCoEdges(fins);
                for (int i = 0; i < fins.num_entry(); ++i) {
                    const QVCoEdge fin(fins[i]);
                    const QVPosition start = GetCoEdgeStartPos(fin);
                    const QVPosition end = GetCoEdgeEndPos(fin);
                    if (std::fabs(start.z() - end.z()) > 1e-9) continue;  // a seam
                    const int across = fin.GetAdjacentFace().GetTag();
                    if (std::fabs(start.z() - top) < 1e-7) {
                        hole.GetEnd2CoEdges().Append(fins[i]);
                        hole.GetEnd2Faces().AddUnique(across);
                    } else if (std::fabs(start.z() - bottom) < 1e-7) {
                        hole.GetEnd1CoEdges().Append(fins[i]);
                        hole.GetEnd1Faces().AddUnique(across);
                    }
                }
            }
        }
        auto* param = new QVHoleConeParam(&hole);
        param->SetAxis(0, 0, -1);
        param->SetAxisPoint(QVPosition(0, 0, top));
        param->SetEnd2AxisPoint(QVPosition(0, 0, top));
        param->SetEnd1AxisPoint(QVPosition(0, 0, bottom));
        param->SetEnd1Radius(radius);
        param->SetEnd2Radius(radius);
        param->SetRadius(radius);
        param->SetDepth(top - bottom);
        param->SetWrapAngle(wrap);
        hole.SetHoleParam(param);
        hole.SetShape(1);
        hole.SetVolumeType(1);
    }
    QVHoleFeature hole;
};

QVHoleChain* ChainOf(std::vector<QVHoleFeature*> holes) {
    auto* chain = new QVHoleChain();
    AQVList<QVHoleFeature*> list;
    for (QVHoleFeature* hole : holes) {
        list.Append(hole);
        hole->SetChain(chain);
    }
    chain->SetHoles(list);
    chain->SetDirection(0, 0, -1);
    return chain;
}

}  // namespace

// Chains that do not end in a recess are left without one: a flat-bottomed blind hole (its bottom
// disc carries no further coaxial circle), a through hole (both ends convex), a counterbore, and a
// blind hole that wraps less than half a turn.
TEST(RecessAnalyzer, ChainsWithoutRecessKeepNone) {
    struct Case {
        const char* what;
        CollectorPart part;
        double wrap;
    };
    for (const Case& c : {Case{"flat blind hole", CollectorPart::FlatBlindHole, 6.28318530717958},
                          Case{"through hole", CollectorPart::TwoHoles, 6.28318530717958},
                          Case{"narrow wrap", CollectorPart::FlatBlindHole, 3.0}}) {
        SCOPED_TRACE(c.what);
        const int body = comptest::MakeCollectorPart(c.part);
        ASSERT_NE(body, 0);
        std::vector<int> faces = comptest::FacesOfRadius(body, 0.003);
        ASSERT_FALSE(faces.empty());
        if (c.part == CollectorPart::TwoHoles) faces.resize(1);
        const double bottom = c.part == CollectorPart::TwoHoles ? 0.0 : 0.012;
        PartSegment segment(faces, 0.003, 0.02, bottom, c.wrap);
        ASSERT_GT(segment.hole.GetEnd1CoEdges().GetCount(), 0);
        ASSERT_GT(segment.hole.GetEnd2CoEdges().GetCount(), 0);
        QVHoleChain* chain = ChainOf({&segment.hole});
        QVHoleRecessAnalyzer analyzer;
        EXPECT_EQ(analyzer.AnalyseChain(chain), 0);
        EXPECT_EQ(chain->GetRecess(), nullptr);
        delete chain;
    }

    const int body = comptest::MakeCollectorPart(CollectorPart::Counterbore);
    ASSERT_NE(body, 0);
    PartSegment bore(comptest::FacesOfRadius(body, 0.006), 0.006, 0.02, 0.015, 6.28318530717958);
    PartSegment hole(comptest::FacesOfRadius(body, 0.003), 0.003, 0.015, 0.0, 6.28318530717958);
    QVHoleChain* chain = ChainOf({&bore.hole, &hole.hole});
    RecessFinder finder;
    EXPECT_EQ(finder.FindRecess(chain), 0);
    EXPECT_EQ(chain->GetRecess(), nullptr);
    delete chain;
}

// A pin standing in a ring groove, read as a protrusion chain whose closed end is the groove
// floor: the floor is the mouth of a recess whose wall is the groove's outer cylinder, and the
// annular step between the two circles gives the depth.
class RecessOnPart : public ::testing::TestWithParam<bool> {};

TEST_P(RecessOnPart, PinInARingGrooveEndsInARecess) {
    const int body = comptest::MakeCollectorPart(CollectorPart::PinInGroove, GetParam());
    ASSERT_NE(body, 0);
    const std::vector<int> floor = comptest::PlanesAtHeight(body, 0.015);
    const std::vector<int> outerWall = comptest::FacesOfRadius(body, 0.006);
    ASSERT_EQ(floor.size(), 1u);
    ASSERT_FALSE(outerWall.empty());
    PartSegment pin(comptest::FacesOfRadius(body, 0.003), 0.003, 0.02, 0.015, 6.28318530717958);
    pin.hole.SetVolumeType(2);
    QVHoleChain* chain = ChainOf({&pin.hole});
    QVHoleRecessAnalyzer analyzer;
    ASSERT_EQ(analyzer.AnalyseChain(chain), 1);
    QVRecessFeature* recess = chain->GetRecess();
    ASSERT_NE(recess, nullptr);
    EXPECT_EQ(recess->GetKind(), 1);
    ASSERT_EQ(recess->GetRecessFaces().GetCount(), 1);
    EXPECT_EQ(recess->GetRecessFaces()[0], floor[0]);
    EXPECT_EQ(recess->GetCompanionFaces().GetCount(), static_cast<int>(outerWall.size()));
    for (int wall : outerWall) EXPECT_TRUE(recess->GetCompanionFaces().Find(wall));
    EXPECT_NEAR(analyzer.GetChainDiameter(), 0.006, 1e-12);
    AQVList<int> mouth(recess->GetRecessFaces());
    AQVList<int> walls(recess->GetCompanionFaces());
    EXPECT_NEAR(analyzer.GetRecessDepth(mouth, walls), 0.003, 1e-7);

    // Without fins at its open end the chain's ends cannot be told: no recess.
    QVHoleChain* other = ChainOf({&pin.hole});
    pin.hole.GetEnd2CoEdges().RemoveAll();
    EXPECT_EQ(analyzer.AnalyseChain(other), 0);
    EXPECT_EQ(other->GetRecess(), nullptr);
    delete other;
    delete chain;
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndNurbs, RecessOnPart, ::testing::Values(false, true));
