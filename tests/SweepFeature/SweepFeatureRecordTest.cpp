// The sweep feature record and its sketch list: the index range test and the removal by index,
// the sketches a feature owns, and the settings a recognizer copies and hands on.
#include <gtest/gtest.h>

#include <vector>

#include "SweepFeature/SweepPartialResult.h"
#include "SweepFeature/WQCSweepFeature.h"
#include "SweepFeature/WQCSweepRecognizer.h"

namespace {

TEST(SweepSketchList, IndexRangeAndRemovalByIndex) {
    struct Range {
        int first, index, last, expected;
    };
    const Range ranges[] = {
        {0, -1, 2, -1}, {0, 0, 2, 0}, {0, 1, 2, 0}, {0, 2, 2, 0}, {0, 3, 2, 1},
        {5, 4, 7, -1},  {5, 8, 7, 1}, {0, 0, -1, 1},  // the range of an empty list holds no index
    };
    for (const Range& r : ranges)
        EXPECT_EQ(CheckIndexRange(r.first, r.index, r.last), r.expected)
            << r.first << " <= " << r.index << " <= " << r.last;

    // Removal by index from a list of three sketches: an index outside the list changes nothing, one
    // inside takes that sketch out without deleting it.
    WQCSweepSketch a, b, c;
    struct Removal {
        int index;
        int answer;
        std::vector<const WQCSweepSketch*> left;
    };
    const Removal removals[] = {
        {-1, 0, {&a, &b, &c}}, {3, 0, {&a, &b, &c}}, {0, 1, {&b, &c}}, {1, 1, {&a, &c}}, {2, 1, {&a, &b}},
    };
    for (const Removal& r : removals) {
        SCOPED_TRACE(r.index);
        AQVList<WQCSweepSketch*> list;
        list.Append(&a);
        list.Append(&b);
        list.Append(&c);
        EXPECT_EQ(RemoveSketchAt(list, r.index), r.answer);
        std::vector<const WQCSweepSketch*> left;
        for (int i = 0; i < list.GetCount(); ++i) left.push_back(list[i]);
        EXPECT_EQ(left, r.left);
    }
    AQVList<WQCSweepSketch*> empty;
    EXPECT_EQ(RemoveSketchAt(empty, 0), 0);
}

// A sketch that counts its deletions.
struct CountedSketch : WQCSweepSketch {
    explicit CountedSketch(int& counter) : deleted(counter) {}
    ~CountedSketch() override { ++deleted; }
    int& deleted;
};

// Sketches handed to a feature are the feature's: replacing the list deletes those not handed over
// again, and deleting the feature deletes the rest.
TEST(SweepFeatureRecord, TheFeatureOwnsTheSketchesItIsGiven) {
    int deleted = 0;
    CountedSketch* first = new CountedSketch(deleted);
    CountedSketch* second = new CountedSketch(deleted);
    CountedSketch* third = new CountedSketch(deleted);
    WQCSweepFeature* feature = new WQCSweepFeature();
    AQVList<WQCSweepSketch*> sketches;
    sketches.Append(first);
    sketches.Append(second);
    feature->SetSketches(sketches);
    sketches.RemoveAll();
    sketches.Append(second);
    sketches.Append(third);
    feature->SetSketches(sketches);
    EXPECT_EQ(deleted, 1);
    ASSERT_EQ(feature->GetSketches().GetCount(), 2);
    EXPECT_EQ(feature->GetSketches()[0], second);
    EXPECT_EQ(feature->GetSweepValue(), 0.0);
    delete feature;
    EXPECT_EQ(deleted, 3);
}

// A recognizer copies every word of the settings it is given, and hands the tolerance and the
// end-face check on to a record of its caller's.
TEST(SweepRecognizerSettings, EveryWordIsCopiedAndHandedOn) {
    SweepRecognizerSettings given;
    StoreTolerance(given, 0.25);
    SetOptionFlag(given, 1);
    given.SetIgnoreTaperAngle(0);
    given.SetClosedFaceSetCheck(1);
    WQCSweepRecognizer recognizer(&given);
    EXPECT_EQ(recognizer.GetTolerance(), 0.25);
    EXPECT_EQ(recognizer.GetInnerLoops(), 1);
    EXPECT_EQ(recognizer.GetThirdOption(), 0);
    EXPECT_EQ(recognizer.GetFourthOption(), 1);
    recognizer.SetOptionFlag(0);
    EXPECT_EQ(recognizer.GetOptions().GetEndFaceCheck(), 0);
    EXPECT_EQ(given.GetEndFaceCheck(), 1);

    const WQCSweepRecognizer defaults(nullptr);
    EXPECT_EQ(defaults.GetTolerance(), 0.01);
    EXPECT_EQ(defaults.GetInnerLoops(), 0);
    EXPECT_EQ(defaults.GetThirdOption(), 1);
    EXPECT_EQ(defaults.GetFourthOption(), 0);

    SweepRecognizerSettings passedOn;
    StoreTolerance(passedOn, recognizer.GetTolerance());
    EXPECT_EQ(passedOn.GetTolerance(), 0.25);

    // A partial result keeps copies of the lists it is given.
    SweepPartialResult partial;
    EXPECT_EQ(partial.GetFirstFace(), 0);
    EXPECT_EQ(partial.GetFirstBody(), 0);
    EXPECT_EQ(partial.GetSecondBody(), 0);
    AQVList<int> faces;
    faces.Append(7);
    partial.SetFaces(faces);
    faces.Append(8);
    EXPECT_EQ(partial.GetFaces().GetCount(), 1);
}

}  // namespace
