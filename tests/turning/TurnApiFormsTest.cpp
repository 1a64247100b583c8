// The boolean forms of the turn interface answer 1 exactly when the wrapped entry succeeds, pass
// the record's region on, and answer 0 for a missing record without calling the entry.
#include <gtest/gtest.h>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "TurnedFixtures.h"
#include "featuremodel/TurnRegions.h"
#include "turning/TurnApiForms.h"
#include "turning/TurnInterface.h"
#include "turning/callback/TqvGrooveRecognizerPort.h"

namespace {

// The factory is a plain function, so the test steers and watches the ports through these globals:
// g_made counts the ports made, g_succeed picks the outcome of a run, and g_lastFaces holds the
// region faces of the latest run.
int g_made = 0;
int g_succeed = 1;
AQVList<int> g_lastFaces;

// A recognizer that turns the part into a copy of itself, or fails when told to.
class CopyPort : public TqvGrooveRecognizerPort {
public:
    explicit CopyPort(int body) : m_body(body) {}
    int RunMillTurn(const TqvMillTurnRequest& request, int& turnedBody) override {
        // A request may come without region faces; storing an empty list then keeps the faces of
        // an earlier run from showing through. The list is stored before the failure exit, so the
        // face count can be checked in failing rounds too.
        g_lastFaces = request.regionFaces ? *request.regionFaces : AQVList<int>();
        // turnedBody stays unwritten on failure, which the check that turned is still 0 relies on.
        if (!g_succeed) return 0;
        // The copy has its own tag, so the test can delete each result and go on using the input
        // body.
        turnedBody = QVBody(m_body).Copy().GetTag();
        return turnedBody != 0;
    }
    // The remaining overrides leave their output containers untouched, and the steps that report
    // success answer 1, so in this port only the run itself can fail.
    void GetFaceMap(AQVOrderedMap<int, int>&) const override {}
    int CopyResultBody() const override { return 0; }
    void GetFeatureFaces(AQVOrderedMap<int, AQVList<int>>&) const override {}
    void GetResultFaces(AQVList<int>&) const override {}
    int SetupFrameFromAxis(const double*, const double*, const double*) override { return 1; }
    void SetFaceMap(const AQVOrderedMap<int, int>&) override {}
    void SetRegionFaces(const AQVList<int>&) override {}
    void SetOptions(const TqvGrooveOptionValues&) override {}
    int BuildProfile() override { return 1; }
    void ApplyProfileOptions() override {}
    void AddUserProfileFeatures(AQV_Lin_List&) override {}
    void BuildCandidates(AQV_Lin_List&) override {}
    int MatchGrooves(AQV_Lin_List&, AQV_Lin_List&) override { return 1; }
    int AddProfileFeatures(AQV_Lin_List&) override { return 1; }
    void FinishFeatures(AQV_Lin_List&) override {}
    QVTransf GetFromProfileTransf() const override { return QVTransf(); }
    int GetWorkingBody() const override { return m_body; }
    void GetEdgeElements(AQVOrderedMap<int, TqvEdgeElement*>&) const override {}

private:
    int m_body;
};

TqvGrooveRecognizerPort* MakeCopyPort(int body) {
    // Counting here rather than in the run also catches a port that is made but never run.
    ++g_made;
    return new CopyPort(body);
}

void DeleteIfMade(int& tag) {
    if (tag) QVBody(tag).DeleteBody();
    // Resetting the tag lets the next call start from 0, so a non-zero tag after it must come from
    // that call.
    tag = 0;
}

}  // namespace

TEST(TurnApiForms, AnswerWhetherTheEntrySucceeded) {
    mdltest::StartKernel();
    const int body = turntest::MakeFixtureBody(turntest::Fixtures().front(), false);
    ASSERT_NE(body, 0);
    const double z[3] = {0, 0, 1}, origin[3] = {0, 0, 0};
    AQVList<int> faces;
    // Exactly one face goes into the region, which is the count expected back in g_lastFaces.
    faces.Append(turntest::FacesWithin(body, 0, 20).front());
    TqvRegionInfo record;
    auto* region = new TqvRegion(faces, 0);
    // The region forms take no axis argument, unlike the body form, so the direction travels with
    // the region.
    region->SetAxisDirection(z);
    record.SetRegion(region);
    TqvRegionInfo empty;
    SetGrooveRecognizerFactory(&MakeCopyPort);

    // The value is both the outcome set for the port and the answer expected from each form.
    for (const int succeed : {1, 0}) {
        g_succeed = succeed;
        AQVOrderedMap<int, int> map;
        AQVOrderedMap<int, AQVList<int>> sets;
        int turned = 0, result = 0;
        EXPECT_EQ(RecognizeTurnBodyFeatures(body, z, origin, &turned, map, &result), succeed);
        EXPECT_EQ(turned != 0, succeed == 1);
        DeleteIfMade(turned);
        // Without this the count below could be met by faces left from an earlier run.
        g_lastFaces.RemoveAll();
        EXPECT_EQ(RecognizeTurnRegionFeatures(body, &record, &turned, map, &result), succeed);
        EXPECT_EQ(g_lastFaces.GetCount(), 1);  // the record's region went through
        DeleteIfMade(turned);
        const int flag = 0;
        EXPECT_EQ(RecognizeTurnRegion(body, &record, &flag, &turned, &result, map, sets, nullptr, nullptr, nullptr,
                                      nullptr, nullptr),
                  succeed);
        DeleteIfMade(turned);
    }
    // Bad input: what the entry refuses the form answers 0; a missing record or region never
    // reaches the entry.
    g_succeed = 1;
    // The loop above has made ports, so the count restarts here. With g_succeed back at 1, a 0
    // below cannot come from a port told to fail.
    g_made = 0;
    AQVOrderedMap<int, int> map;
    AQVOrderedMap<int, AQVList<int>> sets;
    int turned = 0, result = 0;
    EXPECT_EQ(RecognizeTurnBodyFeatures(body, nullptr, origin, &turned, map, &result), 0);
    EXPECT_EQ(RecognizeTurnRegionFeatures(body, nullptr, &turned, map, &result), 0);
    EXPECT_EQ(RecognizeTurnRegionFeatures(body, &empty, &turned, map, &result), 0);
    EXPECT_EQ(RecognizeTurnRegion(body, nullptr, nullptr, &turned, &result, map, sets, nullptr, nullptr, nullptr,
                                  nullptr, nullptr),
              0);
    EXPECT_EQ(RecognizeTurnRegion(body, &empty, nullptr, &turned, &result, map, sets, nullptr, nullptr, nullptr,
                                  nullptr, nullptr),
              0);
    EXPECT_EQ(g_made, 0);
    EXPECT_EQ(turned, 0);
    EXPECT_EQ(TurnApiPlaceholder(nullptr, nullptr, nullptr), 0);
    // The same arguments succeeded in the first round, so the 0 below is due to the missing
    // factory alone. Clearing it also keeps this port out of tests that run later in the same
    // process.
    SetGrooveRecognizerFactory(nullptr);
    EXPECT_EQ(RecognizeTurnBodyFeatures(body, z, origin, &turned, map, &result), 0);
    turntest::DeleteBody(body);
}
