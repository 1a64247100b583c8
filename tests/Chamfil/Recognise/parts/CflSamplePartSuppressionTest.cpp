// Chamfer and fillet suppression on sample parts, as an application runs it: the blends of every
// solid are recognized and chained, and each of the two ways (the chain suppressor with its
// defaults, blend-face removal feature by feature) runs on its own copy of the body. Whatever a
// way does, the body afterwards passes the kernel check or keeps its faces and volume; the counts
// it reports agree with the records it marks; the chain suppressor leaves every face but the blend
// faces it takes off with its tag; and each way takes off at least as much as it does now, on the
// parts as they are and on copies of some of them whose faces are all B-surfaces.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "Chamfil/Recognise/CflChains.h"
#include "Chamfil/Recognise/CflRecognition.h"
#include "featuremodel/CflRecords.h"
#include "featuremodel/QVOutcome.h"
#include "BlendFixtures.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"
#include "pk/api/pk_topol.h"

namespace {

using blendfixtures::CheckFaults;
using blendfixtures::Faces;
using blendfixtures::Volume;




int SurfaceClass(int face) {
    PK_SURF_t surf = 0;
    PK_CLASS_t cls = 0;
    if (PK_FACE_ask_surf(face, &surf) != PK_ERROR_no_errors || PK_ENTITY_ask_class(surf, &cls) != PK_ERROR_no_errors)
        return 0;
    return cls;
}

enum class Way { Chains, Features };

struct SamplePart {
    const char* file; // under the sample data folder
    bool nurbs;       // run on a copy whose faces and edges are all B-surfaces and B-curves
    int blends;       // recognized on the part's solids
    int chains;       // root chains built from them
    int byChains;     // chains the chain suppressor takes off, at least
    int byFeatures;   // blends that blend-face removal takes off, at least
};

void PrintTo(const SamplePart& part, std::ostream* os) {
    *os << part.file << (part.nurbs ? " (B-surface copy)" : "");
}

// The blends, chains and what each way takes off now: chamfers go only by the chain suppressor.
const SamplePart kParts[] = {
    {"xt/asme97-han-part1/part.xmt_txt", false, 2, 2, 0, 2},
    {"step/hcadnet-case3.stp", false, 16, 9, 9, 4},
    {"step/hcadnet-case6.stp", false, 4, 4, 4, 0},
    {"mfcad/0-0-0-3-4-23.step", false, 3, 3, 3, 0},
    {"xt/asme97-han-part1/part.xmt_txt", true, 2, 2, 0, 2},
    {"step/hcadnet-case6.stp", true, 4, 4, 4, 0},
    {"mfcad/0-0-0-3-4-23.step", true, 3, 3, 3, 0},
};

struct WayRun {
    int blends = 0, chains = 0, suppressed = 0;
};

// One way on a copy of the body; the copy is deleted afterwards.
WayRun RunWay(int original, Way way) {
    WayRun run;
    int body = 0;
    EXPECT_EQ(PK_ENTITY_copy(original, &body), PK_ERROR_no_errors);
    if (body == 0)
        return run;
    AQVList<CflFeature*> blends;
    aqv_cfl_recognize_body_chamfers_fillets(body, blends, nullptr, nullptr);
    AQVList<CflChain*> chains;
    aqv_cfl_build_chains(blends, chains, nullptr);
    run.blends = blends.GetCount();
    run.chains = chains.GetCount();
    std::map<int, int> classBefore;
    for (int i = 0; i < blends.GetCount(); ++i)
        for (int k = 0; k < blends[i]->GetData()->GetBlendFaces().GetCount(); ++k) {
            const int face = blends[i]->GetData()->GetBlendFaces()[k];
            classBefore[face] = SurfaceClass(face);
        }
    const std::vector<int> facesBefore = Faces(body);
    const double volumeBefore = Volume(body);

    if (way == Way::Chains) {
        const QVOutcome status = aqv_cfl_suppress_chains(body, chains, nullptr);
        for (int i = 0; i < chains.GetCount(); ++i)
            run.suppressed += chains[i]->IsSuppressed();
        EXPECT_EQ(status.GetCode() == 0, run.suppressed == chains.GetCount()) << "status " << status.GetCode();
    } else {
        int count = -1;
        const QVOutcome status = aqv_cfl_suppress_features(body, blends, &count);
        for (int i = 0; i < blends.GetCount(); ++i)
            run.suppressed += blends[i]->IsSuppressed();
        if (blends.GetCount() > 0) {
            EXPECT_EQ(count, run.suppressed);
        }
        if (status.GetCode() == 0) {
            EXPECT_GT(run.suppressed, 0) << "success without a suppressed blend";
        }
    }

    const std::vector<int> facesAfter = Faces(body);
    if (run.suppressed == 0) {
        EXPECT_EQ(facesAfter, facesBefore);
        EXPECT_NEAR(Volume(body), volumeBefore, 1e-9 * std::fabs(volumeBefore) + 1e-15);
    }
    EXPECT_EQ(CheckFaults(body), 0);
    // A blend marked suppressed keeps no blend face on its own surface kind.
    const std::set<int> present(facesAfter.begin(), facesAfter.end());
    for (int i = 0; i < blends.GetCount(); ++i) {
        if (!blends[i]->IsSuppressed() || way == Way::Chains)
            continue;
        for (int k = 0; k < blends[i]->GetData()->GetBlendFaces().GetCount(); ++k) {
            const int face = blends[i]->GetData()->GetBlendFaces()[k];
            if (present.count(face)) {
                EXPECT_NE(SurfaceClass(face), classBefore[face]) << "blend " << i << " face " << face;
            }
        }
    }
    if (way == Way::Chains) {
        std::set<int> taken;
        for (int i = 0; i < chains.GetCount(); ++i) {
            if (!chains[i]->IsSuppressed())
                continue;
            const AQVList<int> faces = chains[i]->GetBlendFaces();
            for (int k = 0; k < faces.GetCount(); ++k) {
                EXPECT_FALSE(present.count(faces[k])) << "chain " << i << " face " << faces[k];
                taken.insert(faces[k]);
            }
        }
        // The faces the blends rested on survive with their tags: on these parts no face but a
        // blend face merges away when the blends go.
        for (const int face : facesBefore)
            if (!taken.count(face)) {
                EXPECT_TRUE(present.count(face)) << "face " << face << " lost its tag";
            }
    }
    chains.DeleteAll();
    blends.DeleteAll();
    PK_ENTITY_delete(1, &body);
    return run;
}

class CflSamplePartSuppression : public ::testing::TestWithParam<SamplePart> {
protected:
    void SetUp() override {
        ASSERT_TRUE(kivu::pk::EnsureSession().ok());
        aqv_cfl_initialize();
    }
    void TearDown() override {
        aqv_cfl_terminate();
        if (!parts.empty())
            PK_ENTITY_delete(static_cast<int>(parts.size()), parts.data());
    }
    std::vector<PK_PART_t> parts;
};

TEST_P(CflSamplePartSuppression, EachWayLeavesASoundBodyAndTakesOffWhatItDidBefore) {
    const SamplePart& part = GetParam();
    const std::string path = std::string(KIVU_DATA_DIR) + "/" + part.file;
    const auto status = kivu::pk::ReceivePartFile(path, &parts);
    ASSERT_TRUE(status.ok()) << path << ": " << status.message;
    if (part.nurbs) {
        std::string message;
        const std::vector<PK_PART_t> copy = blendfixtures::NurbsCopyOfParts(parts, &message);
        EXPECT_FALSE(copy.empty()) << message;
        PK_ENTITY_delete(static_cast<int>(parts.size()), parts.data());
        parts = copy;
        ASSERT_FALSE(parts.empty());
    }
    WayRun chains, features;
    for (const int body : kivu::pk::BodiesOfParts(parts)) {
        PK_BODY_type_t type = 0;
        ASSERT_EQ(PK_BODY_ask_type(body, &type), PK_ERROR_no_errors);
        if (type != PK_BODY_type_solid_c)
            continue;
        ASSERT_EQ(CheckFaults(body), 0);
        {
            SCOPED_TRACE("chain suppressor");
            const WayRun r = RunWay(body, Way::Chains);
            chains.blends += r.blends;
            chains.chains += r.chains;
            chains.suppressed += r.suppressed;
        }
        {
            SCOPED_TRACE("blend-face removal");
            features.suppressed += RunWay(body, Way::Features).suppressed;
        }
    }
    EXPECT_EQ(chains.blends, part.blends);
    EXPECT_EQ(chains.chains, part.chains);
    EXPECT_GE(chains.suppressed, part.byChains);
    EXPECT_GE(features.suppressed, part.byFeatures);
}

std::string PartName(const ::testing::TestParamInfo<SamplePart>& info) {
    std::string name = std::string(info.param.file) + (info.param.nurbs ? "_nurbs" : "");
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Parts, CflSamplePartSuppression, ::testing::ValuesIn(kParts), PartName);

} // namespace
