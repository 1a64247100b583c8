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
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CflRecords.h"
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
        CMfgHoleBlendInfo info;
        described[0]->GetEdgeBlendInfo(info);
        EXPECT_EQ(info.GetBlendType(), 2);
        EXPECT_EQ(info.GetGeomKind(), 4);
        EXPECT_NEAR(info.GetFirstSize(), c.leg * kBlendMm, 1e-6);
        EXPECT_NEAR(info.GetSecondSize(), c.leg * kBlendMm, 1e-6);
        // The sharp edge between the top face and the wall, and its point on the axis.
        double point[3], axisPoint[3];
        info.GetBlendPoint(point);
        info.GetAxisPoint(axisPoint);
        const double r = std::hypot(point[0], point[1]);
        EXPECT_NEAR(r, c.radius * kBlendMm, 1e-6);
        EXPECT_NEAR(point[2], 20.0 * kBlendMm, 1e-6);
        EXPECT_NEAR(axisPoint[0], 0.0, 1e-9);
        EXPECT_NEAR(axisPoint[1], 0.0, 1e-9);
        EXPECT_NEAR(axisPoint[2], 20.0 * kBlendMm, 1e-6);
        // The part itself keeps every face: the suppression ran on a copy.
        EXPECT_EQ(BlendRunFaces(run.working).size(), faces.size());
    }
}

} // namespace

namespace {

// The legs of an edge chamfer of width 2 between the angles pi/6 and pi/3: 1 and sqrt(3), the
// first being the leg opposite the first angle when a hole face is on the chamfer's second side;
// the signs of the angles do not change them. A constant-radius fillet gives its signed radius.
TEST(HoleBlendInfo, ChamferLegsAndFilletRadius) {
    const double pi = 3.14159265358979;
    struct Case {
        double a1, a2;
        int sideTwo;
        double first, second;
        int sign;
    } cases[] = {
        {pi / 6, pi / 3, 1, 1.0, 1.7320508075688772, 2},
        {pi / 6, pi / 3, 0, 1.7320508075688772, 1.0, 2},
        {-pi / 6, -pi / 3, 1, 1.0, 1.7320508075688772, 1},
    };
    CMfgHoleMapper mapper;
    for (const Case& c : cases) {
        CflFeature blend(2, 1, nullptr, new CflEdgeChamfer(c.a1, c.a2, 2.0));
        CMfgFilletFeature fillet;
        fillet.SetCflFeature(&blend);
        double first = 0.0, second = 0.0;
        ASSERT_EQ(mapper.GetChamferSetbacks(&fillet, first, second, c.sideTwo), 1);
        EXPECT_NEAR(first, c.first, 1e-9);
        EXPECT_NEAR(second, c.second, 1e-9);
        EXPECT_EQ(fillet.GetAngleType(), c.sign);
        EXPECT_EQ(fillet.GetGeometryType(), 4);
        fillet.SetCflFeature(nullptr);
    }
    // A new hole feature holds an empty record and says it has none.
    CMfgHoleFeature hole;
    EXPECT_EQ(hole.HasEdgeBlendInfo(), 0);
    CMfgHoleBlendInfo held;
    held.SetGeomKind(3);
    hole.GetEdgeBlendInfo(held);
    EXPECT_EQ(held.GetGeomKind(), 0);
    EXPECT_EQ(held.GetFirstSize(), 0.0);

    CflFeature round(1, 1, nullptr, new CflConstEdgeFillet(-5.0, 0.0));
    CMfgFilletFeature fillet;
    fillet.SetCflFeature(&round);
    double radius = 0.0;
    ASSERT_EQ(mapper.GetFilletRadius(&fillet, radius), 1);
    EXPECT_EQ(radius, -5.0);
    EXPECT_EQ(fillet.GetAngleType(), 1);
    fillet.SetCflFeature(nullptr);
}

}  // namespace
