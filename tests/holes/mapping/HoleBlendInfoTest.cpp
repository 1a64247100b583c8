// The blend information of hole features: with "Associate Fillet Information" on, the mapper takes
// the chamfer or fillet at a hole's edge off a copy of the part and describes it on the hole
// feature whose faces carry it: kind, legs, and the sharp edge the suppression left with that
// point on the hole's axis.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "HoleFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "containers/CMfgPtrList.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "holes/mapping/CMfgHoleMapper.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgMappingContext.h"

using holefixtures::HoleFixture;

namespace {

constexpr double kBlendMm = 0.001;

std::vector<int> BlendRunFaces(int body) {
    QVTagList faces;
    QVBody(body).GetAllFaces(faces);
    std::vector<int> out;
    for (int i = 0; i < faces.num_entry(); ++i)
        out.push_back(faces[i]);
    return out;
}

// The hole features of the plain chains mapped from the part, with the option on.
struct BlendInfoRun {
    explicit BlendInfoRun(HoleFixture kind) {
        reference = holefixtures::MakeHoleFixture(kind, {false, kBlendMm});
        working = QVBody(reference).Copy().GetTag();
        HoleRecognitionOptions hole;
        hole.SetAssociateFilletInformation(1);
        CMfgRecognitionOptions options;
        options.SetHoleOptions(hole);
        process.SetOptions(options);
        mapper.SetAutomaticProcess(&process);
        mapper.SetMapCompoundHoles(0);
        mapper.SetSuppressHoles(0);
        CMfgMappingContext context(reference);
        int from = working, to = reference;
        context.SetFaceMap(context.BuildFaceMap(&from, &to));
        int out = 0;
        result = mapper.Map(&working, features, &out, &context);
        for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
            auto* chain = dynamic_cast<CMfgHoleChain*>(static_cast<CMfgFeature*>(features.GetNext(pos)));
            if (!chain)
                continue;
            CMfgPtrList members;
            chain->GetHoleFeatures(members);
            for (CMfgPtrList::POSITION m = members.GetHeadPosition(); m;)
                if (auto* h = dynamic_cast<CMfgHoleFeature*>(static_cast<CMfgFeature*>(members.GetNext(m))))
                    holes.push_back(h);
        }
    }
    ~BlendInfoRun() {
        for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;)
            delete static_cast<CMfgFeature*>(features.GetNext(pos));
        features.RemoveAll();
    }
    int reference = 0, working = 0, result = 0;
    CMfgAutomaticProcess process;
    CMfgHoleMapper mapper;
    CMfgPtrList features;
    std::vector<CMfgHoleFeature*> holes;
};

TEST(HoleBlendInfo, AConeAtTheEntryIsDescribedAsTheEdgeChamferItsSuppressionTookOff) {
    struct Case {
        HoleFixture part;
        double leg;    // mm, both legs (45 degrees)
        double radius; // mm, of the wall, which the suppression carries up to the top face
    } cases[] = {
        {HoleFixture::ChamferedHole, 1.0, 4.0},
        {HoleFixture::Countersink90, 2.5, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(holefixtures::HoleFixtureName(c.part));
        BlendInfoRun run(c.part);
        ASSERT_EQ(run.result, 1);
        const std::vector<int> faces = BlendRunFaces(run.working);
        std::vector<CMfgHoleFeature*> described;
        for (CMfgHoleFeature* h : run.holes)
            if (h->HasEdgeBlendInfo())
                described.push_back(h);
        ASSERT_EQ(described.size(), 1u);
        CMfgHoleEdgeBlendInfo info{};
        described[0]->GetEdgeBlendInfo(info);
        EXPECT_EQ(info.kind, 2);
        EXPECT_EQ(info.geometryType, 4);
        EXPECT_NEAR(info.firstLength, c.leg * kBlendMm, 1e-6);
        EXPECT_NEAR(info.secondLength, c.leg * kBlendMm, 1e-6);
        // The sharp edge between the top face and the wall, and its point on the axis.
        const double r = std::hypot(info.point[0], info.point[1]);
        EXPECT_NEAR(r, c.radius * kBlendMm, 1e-6);
        EXPECT_NEAR(info.point[2], 20.0 * kBlendMm, 1e-6);
        EXPECT_NEAR(info.axisPoint[0], 0.0, 1e-9);
        EXPECT_NEAR(info.axisPoint[1], 0.0, 1e-9);
        EXPECT_NEAR(info.axisPoint[2], 20.0 * kBlendMm, 1e-6);
        // The part itself keeps every face: the suppression ran on a copy.
        EXPECT_EQ(BlendRunFaces(run.working).size(), faces.size());
    }
}

} // namespace
