// The pocket recognizer base: the convexity codes of its context, its settings copies and its two
// entry points.
#include <gtest/gtest.h>

#include "BlindFixtures.h"
#include "MilFixtures.h"
#include "geometry/QVTolerance.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketRecognizer.h"

namespace blindtest {
namespace {

// Records what it was given; appends a marker tag to the face list and answers `answer`.
class ProbeRecognizer : public McPocketRecognizer {
public:
    using McPocketRecognizer::McPocketRecognizer;
    int Recognize(AQVList<int>* faces, AQVList<QVMcPocketFeature*>* features) override {
        given = faces;
        seen = Items(*faces);
        list = features;
        faces->Add(-7);
        return answer;
    }
    AQVList<int>* given = nullptr;
    std::vector<int> seen;
    AQVList<QVMcPocketFeature*>* list = nullptr;
    int answer = 0;
};

void ExpectCodes(const McPocketConvexityCodes& codes, std::vector<int> convex, std::vector<int> concave) {
    EXPECT_EQ(std::vector<int>(codes.ConvexCodes, codes.ConvexCodes + 3), convex);
    EXPECT_EQ(std::vector<int>(codes.ConcaveCodes, codes.ConcaveCodes + 3), concave);
}

class RecognizerBaseTest : public ::testing::Test {
protected:
    void SetUp() override { GetQVGlobalMode(3, &m_mode3); }
    void TearDown() override { SetQVGlobalMode(3, m_mode3); }

private:
    int m_mode3 = 0;
};

TEST_F(RecognizerBaseTest, ContextCodesFollowBodySenseAndModeSwitchAtConstruction) {
    struct Case {
        int bodySense;
        int mode3;
        bool swapped;
    };
    const Case cases[] = {{1, 0, false}, {1, 1, false}, {0, 0, false}, {0, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "body sense " << c.bodySense << ", switch 3 " << c.mode3);
        ASSERT_EQ(SetQVGlobalMode(3, c.mode3), 1);
        McPocketRecognitionSettings settings;
        settings.SetBodyOrientation(c.bodySense);
        ProbeRecognizer recognizer(settings);
        if (c.swapped)
            ExpectCodes(recognizer.GetContext().codes, {1, 3, 6}, {0, 2, 5});
        else
            ExpectCodes(recognizer.GetContext().codes, {0, 2, 5}, {1, 3, 6});
        ExpectCodes(recognizer.GetConvexityCodes(), {0, 2, 5}, {1, 3, 6});
        // The switch is read once: changing it later leaves the recognizer as it was.
        SetQVGlobalMode(3, 1 - c.mode3);
        if (c.swapped)
            ExpectCodes(recognizer.GetContext().codes, {1, 3, 6}, {0, 2, 5});
        else
            ExpectCodes(recognizer.GetContext().codes, {0, 2, 5}, {1, 3, 6});
    }
}

TEST_F(RecognizerBaseTest, DefaultAndCopiedSettings) {
    SetQVGlobalMode(3, 1);
    ProbeRecognizer plain;
    EXPECT_EQ(plain.GetSettings()->GetBodyOrientation(), 1);
    EXPECT_EQ(plain.GetContext().settings.GetRecognizeBlends(), 1);
    ExpectCodes(plain.GetContext().codes, {0, 2, 5}, {1, 3, 6});
    EXPECT_TRUE(plain.GetBody().IsNull());
    EXPECT_EQ(plain.GetDirections().GetCount(), 0);

    McPocketRecognitionSettings settings;
    settings.SetBodyOrientation(0);
    settings.SetRecognizeThroughSlots(1);
    const double directions[] = {0, 0, -2, 1, 0, 0};
    settings.SetPreferredDirections(2, directions);
    ProbeRecognizer copied(settings);
    EXPECT_EQ(copied.GetSettings()->GetRecognizeThroughSlots(), 1);
    EXPECT_EQ(copied.GetContext().settings.GetRecognizeThroughSlots(), 1);
    EXPECT_EQ(copied.GetContext().settings.GetPreferredDirectionCount(), 2);
    ExpectCodes(copied.GetContext().codes, {1, 3, 6}, {0, 2, 5});

    // New settings go to the recognizer only; the context's codes become the fixed table.
    McPocketRecognitionSettings other;
    other.SetRecognizeThroughSlots(0);
    EXPECT_EQ(&copied.SetSettings(other), &copied);
    EXPECT_EQ(copied.GetSettings()->GetRecognizeThroughSlots(), 0);
    EXPECT_EQ(copied.GetContext().settings.GetRecognizeThroughSlots(), 1);
    ExpectCodes(copied.GetContext().codes, {0, 2, 5}, {1, 3, 6});
}

TEST_F(RecognizerBaseTest, EntryPointsHandTheFacesToRecognizeAndAnswerOne) {
    const Part part = MakePart(Shape::Sharp, false);
    ASSERT_NE(part.body, 0);
    AQVList<QVMcPocketFeature*> features;

    // The whole body: all its faces in the body's order, in a list of the recognizer's own.
    ProbeRecognizer body;
    body.answer = 0;
    EXPECT_EQ(body.RecognizeBody(part.body, &features), 1);
    EXPECT_EQ(body.GetBody().GetTag(), part.body);
    EXPECT_EQ(body.seen, part.faces);
    EXPECT_EQ(body.list, &features);
    EXPECT_EQ(features.GetCount(), 0);

    // A face list: the caller's own list, so the recognizer's edits reach the caller.
    ProbeRecognizer faces;
    AQVList<int> mine = Ints({part.faces[0], part.faces[1]});
    EXPECT_EQ(faces.RecognizeFaces(part.body, &mine, &features), 1);
    EXPECT_EQ(faces.given, &mine);
    EXPECT_EQ(faces.GetBody().GetTag(), part.body);
    EXPECT_EQ(Items(mine), (std::vector<int>{part.faces[0], part.faces[1], -7}));
}

} // namespace
} // namespace blindtest
