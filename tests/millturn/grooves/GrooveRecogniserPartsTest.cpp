// The groove recognizer on the real turned parts, framed on each part's main turning axis: the run
// ends, every groove it reports has a name and a positive width, and it leaves no body behind, nor
// a link attribute on the part's faces.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "KernelFixtures.h"
#include "TurnedFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "containers/AQVLinList.h"
#include "millturn/grooves/AaqvFeature.h"
#include "millturn/grooves/AaqvGrooveTemplates.h"
#include "millturn/grooves/recognizer/AaqvGrooveRecogniser.h"
#include "pk/api/pk.h"
#include "turning/callback/AqvTurnCallback.h"
#include "turning/callback/TurnAttributes.h"

namespace {

// A null array argument asks the kernel for the count alone, so no array comes back that would
// have to be freed.
int PartsInSession() {
    int n = 0;
    PK_SESSION_ask_parts(&n, nullptr);
    return n;
}

// Answers for the turn callback: requests 0 to 5 go to the built-in library, with the argument
// taken as a template list. The rest get 1, which lets the run go on.
int PartsLibraryCallback(int request, void* argument) {
    if (request >= 0 && request <= 5)
        return aaqv::aqv_groove_template_library(request, static_cast<AQV_Lin_List*>(argument));
    return 1;
}

class GrooveRecogniserOnTurnedPart : public ::testing::TestWithParam<std::string> {};

TEST_P(GrooveRecogniserOnTurnedPart, EndsAndLeavesNothingBehind) {
    TurnCallbackScope scope(PartsLibraryCallback);
    for (int body : turntest::ReceiveStepParts(GetParam())) {
        QVPosition point;
        QVUnitVector axis;
        if (!turntest::MainTurningAxis(body, point, axis)) {
            turntest::DeleteBody(body);
            continue;
        }
        // Counted after the STEP file was received, so the bodies still waiting in the loop are in
        // both counts and only what the run adds shows up as a difference.
        const int before = PartsInSession();
        int grooves = 0, profiled = 0;
        {
            // The inner block ends the recogniser and both lists before the parts are counted
            // again, so whatever their destructors release is not counted as left behind.
            AaqvGrooveRecogniser recogniser{QVBody(body)};
            recogniser.Options().vGrooves = recogniser.Options().radiusGrooves = 1;
            recogniser.Options().dovetailGrooves = 1;
            // The steps build on each other, and the first that answers 0 stops the chain. The
            // body then counts as unprofiled, but the checks for leftovers below still run on it.
            if (recogniser.SetupFrameFromAxis(point, axis, QVUnitVector(0, 0, 1)) && recogniser.BuildProfile() &&
                recogniser.ApplyProfileOptions()) {
                profiled = 1;
                AQV_Lin_List candidates, accepted;
                recogniser.BuildCandidates(candidates);
                recogniser.MatchGrooves(candidates, accepted);
                recogniser.FinishFeatures(accepted);
                grooves = accepted.num_entry();
                for (int i = 0; i < accepted.num_entry(); ++i) {
                    auto* g = static_cast<AaqvFeature*>(accepted[i]);
                    EXPECT_NE(g->GetName(), nullptr);
                    EXPECT_GT(g->GetBottomWidth(), 0.0) << g->GetName();
                    delete g;
                }
                // The records of both lists are deleted here by the test, which works only while
                // no record stands in both lists.
                for (int i = 0; i < candidates.num_entry(); ++i) delete static_cast<AaqvFeature*>(candidates[i]);
            }
        }
        std::printf("%s body %d: profile %d, %d grooves\n", GetParam().c_str(), body, profiled, grooves);
        EXPECT_EQ(PartsInSession(), before) << "the run left bodies behind";
        // The faces are asked before the body is deleted, since their tags mean nothing
        // afterwards.
        for (int face : mdltest::FacesOf(body)) {
            QVFace linked;
            EXPECT_TRUE(GetPartLinkedFace(linked, QVFace(face)).IsNull()) << "face " << face << " keeps its link";
        }
        turntest::DeleteBody(body);
    }
}

INSTANTIATE_TEST_SUITE_P(Shared, GrooveRecogniserOnTurnedPart, ::testing::ValuesIn(turntest::TurnedPartFiles()),
                         [](const auto& info) {
                             // A path without a slash is kept whole, because npos + 1 wraps to 0.
                             // Test names may hold only letters, digits and underscores, so
                             // "a/b-1.stp" becomes "b_1_stp".
                             std::string name = info.param.substr(info.param.find('/') + 1);
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
