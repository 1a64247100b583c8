#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "RegionFixtures.h"
#include "SweepFeature/CMfgSweepMapper.h"
#include "SweepFeature/SweepEntries.h"
#include "SweepFeature/SweepMapperRegistration.h"
#include "SweepFeature/WQCSweepFeature.h"
#include "SweepFixtures.h"
#include "featuremodel/AqvProgress.h"
#include "featuremodel/CMfgSweepFeature.h"
#include "ffeature/control/AqvNotification.h"
#include "process/CMfgInteractiveProcess.h"
#include "process/CMfgMappingContext.h"
#include "process/ProcessFixtures.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "process/RecognitionLibrary.h"

namespace {

using processtest::List;

std::vector<int> g_events;
int g_stopAt = -1;

int RecordEvent(CMfgProgressRecord* record) {
    g_events.push_back(record->GetEvent());
    return record->GetEvent() == g_stopAt ? 0 : 1;
}

class SweepMapper : public ::testing::Test {
protected:
    void SetUp() override {
        mdltest::StartKernel();
        RegisterSweepMappers();
    }
    void TearDown() override {
        aqv_set_progress_callback(nullptr);
        g_stopAt = -1;
    }
};

int CloseTo(double a, double b) { return std::fabs(a - b) < 1e-6; }

std::vector<int> Sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

std::vector<int> CSFs(CMfgSweepFeature* f) {
    AQVList<int> faces;
    f->GetCSFs(faces);
    return Sorted(processtest::Items(faces));
}

int EdgeCount(int body) {
    QVTagList edges;
    return body ? QVBody(body).GetAllEdges(edges) : 0;
}

// Runs the interactive process on a copy of the body with the picks (faces of the body) and the
// end face (0 for none); the features made.
struct InteractiveRun {
    CMfgPtrList features;
    int count = 0;
    ~InteractiveRun() {
        while (!features.IsEmpty()) delete static_cast<CMfgFeature*>(features.RemoveHead());
    }
};

void RunInteractive(InteractiveRun& run, int body, const AQVList<int>& picks, int end, int volumeType) {
    CMfgInteractiveProcess process;
    CMfgRecognitionOptions options;
    SweepRecognitionOptions sweep;
    sweep.SetSweepVolumeType(volumeType);
    options.SetSweepOptions(sweep);
    process.SetOptions(options);
    process.SetSweepRequested(1);
    process.SetShellFaces(picks);
    process.SetEndFace(&end);
    int working = QVBody(body).Copy().GetTag();
    int reference = body;
    run.count = process.Run(&working, run.features, &reference);
    EXPECT_EQ(aqv_body_recognition_depth(), 0);
}

// The add-on's "Interactive Sweep": the picked faces of the user's body become one sweep feature
// whose faces, path and profiles follow the recognized sweep; a boss asked for on one picked face
// is a single-face boss sweep, its section the half disc at its start.
TEST_F(SweepMapper, TheInteractiveProcessMapsPickedFaces) {
    const double halfDisc = 3.14159265358979323846 * 9.0 / 2.0;
    struct Case {
        std::string name;
        int (*make)();
        int nurbs;
        // Picks and the end face.
        AQVList<int> (*picks)(int body);
        int (*end)(int body);
        int segments;
        double length;  // of the straight path, 0 for a bent one
        int boss = 0;        // a boss volume asked for
        int subType = 0;     // the feature's sweep sub-type
        double section = 0;  // the area of the start profile, 0 when not checked
    } cases[] = {
        {"slot walls and floor", sweeptest::MakeSlotBlock, 0,
         [](int b) {
             return sweeptest::FacesWhere(b, [](double, double y, double z) { return CloseTo(y, 7) || CloseTo(y, 13) || CloseTo(z, 6); });
         },
         [](int) { return 0; }, 1, 40.0},
        {"bar sides", sweeptest::MakeBar, 0,
         [](int b) { return sweeptest::FacesWhere(b, [](double x, double, double) { return x > 1e-6 && x < 30 - 1e-6; }); },
         [](int) { return 0; }, 1, 30.0},
        {"bar sides on B-surfaces", sweeptest::MakeBar, 1,
         [](int b) { return sweeptest::FacesWhere(b, [](double x, double, double) { return x > 1e-6 && x < 30 - 1e-6; }); },
         [](int) { return 0; }, 1, 30.0},
        {"channel with its entry face", sweeptest::MakeChannelBlock, 0,
         [](int b) { return sweeptest::FacesWhere(b, [](double, double, double z) { return z > 5.5 && z < 9.99; }); },
         [](int b) { return sweeptest::FacesWhere(b, [](double x, double, double) { return CloseTo(x, 0); })[0]; }, 3, 0.0},
        {"channel on B-surfaces", sweeptest::MakeChannelBlock, 1,
         [](int b) { return sweeptest::FacesWhere(b, [](double, double, double z) { return z > 5.5 && z < 9.99; }); },
         [](int b) { return sweeptest::FacesWhere(b, [](double x, double, double) { return CloseTo(x, 0); })[0]; }, 3, 0.0},
        {"channel without its entry face", sweeptest::MakeChannelBlock, 0,
         [](int b) { return sweeptest::FacesWhere(b, [](double, double, double z) { return z > 5.5 && z < 9.99; }); },
         [](int) { return 0; }, 3, 0.0},
        {"channel on B-surfaces without its entry face", sweeptest::MakeChannelBlock, 1,
         [](int b) { return sweeptest::FacesWhere(b, [](double, double, double z) { return z > 5.5 && z < 9.99; }); },
         [](int) { return 0; }, 3, 0.0},
        {"boss face", sweeptest::MakeBossPlate, 0,
         [](int b) {
             return sweeptest::FacesWhere(b, [](double x, double y, double z) { return CloseTo(x, 20) && CloseTo(y, 10) && z > 4.5; });
         },
         [](int) { return 0; }, 1, 30.0, 1, 3, halfDisc},
        // The half discs' straight sides in two B-curve pieces each.
        {"boss face on B-surfaces", sweeptest::MakeBossPlateOnBSurfaces, 0,
         [](int b) {
             return sweeptest::FacesWhere(b, [](double x, double y, double z) { return CloseTo(x, 20) && CloseTo(y, 10) && z > 4.5; });
         },
         [](int) { return 0; }, 1, 30.0, 1, 3, halfDisc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int body = c.nurbs ? regiontest::NurbsCopyOf(c.make()) : c.make();
        const AQVList<int> picks = c.picks(body);
        g_events.clear();
        aqv_set_progress_callback(&RecordEvent);
        InteractiveRun run;
        RunInteractive(run, body, picks, c.end(body), c.boss);
        EXPECT_EQ(g_events, (std::vector<int>{31, 32}));
        ASSERT_EQ(run.count, 1);
        auto* f = dynamic_cast<CMfgSweepFeature*>(static_cast<CMfgFeature*>(run.features.GetAt(run.features.GetHeadPosition())));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->GetType(), 28);
        // The faces name the user's body, not the working copy.
        EXPECT_EQ(CSFs(f), Sorted(processtest::Items(picks)));
        EXPECT_EQ(f->GetVolumeType(), c.boss ? 2 : 1);
        EXPECT_EQ(f->GetSweepSubType(), c.subType);
        if (c.section > 0) {
            ASSERT_NE(f->GetTopProfileSheet(), 0);
            EXPECT_NEAR(QVBody(f->GetTopProfileSheet()).GetSurfaceArea(), c.section, 1e-3);
        }
        ASSERT_EQ(f->GetPathSegments().GetCount(), c.segments);
        double s[3], e[3];
        f->GetStartPosition(s);
        f->GetEndPosition(e);
        if (c.length > 0) {
            EXPECT_NEAR(std::fabs(e[0] - s[0]), c.length, 1e-6);
        }
        EXPECT_NE(f->GetTopProfileSheet() + f->GetBottomProfileSheet(), 0);
        // The path wire runs through every segment, also when the path is open and bent.
        EXPECT_EQ(EdgeCount(f->GetPathWireBody()), c.segments);
    }
}

// One picked face of a cut is the floor of a channel: its convex neighbours bound the growth, the
// walls join the floor, and the mapped sweep is the whole slot. A boss never takes that road.
TEST_F(SweepMapper, OnePickedFloorGrowsIntoTheSlot) {
    const int body = sweeptest::MakeSlotBlock();
    const AQVList<int> floor = sweeptest::FacesWhere(body, [](double, double, double z) { return CloseTo(z, 6); });
    ASSERT_EQ(floor.GetCount(), 1);
    const AQVList<int> slot =
        sweeptest::FacesWhere(body, [](double, double y, double z) { return CloseTo(y, 7) || CloseTo(y, 13) || CloseTo(z, 6); });
    {
        InteractiveRun run;
        RunInteractive(run, body, floor, 0, 0);
        ASSERT_EQ(run.count, 1);
        auto* f = dynamic_cast<CMfgSweepFeature*>(static_cast<CMfgFeature*>(run.features.GetAt(run.features.GetHeadPosition())));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(CSFs(f), Sorted(processtest::Items(slot)));
        EXPECT_EQ(f->GetSweepSubType(), 0);
    }
    {
        InteractiveRun run;
        RunInteractive(run, body, floor, 0, 1);
        EXPECT_EQ(run.count, 0);
    }
}

// A boss asked for on the picked half-cylinder of a plate's boss is one sweep of that face along
// the boss's axis, on the analytic part and on its copy on B-surfaces alike.
TEST_F(SweepMapper, OnePickedBossFaceIsASweptBoss) {
    for (const int nurbs : {0, 1}) {
        SCOPED_TRACE(nurbs ? "on B-surfaces" : "analytic");
        const int made = sweeptest::MakeBossPlate();
        const int body = nurbs ? regiontest::NurbsCopyOf(made) : made;
        const AQVList<int> boss =
            sweeptest::FacesWhere(body, [](double x, double y, double z) { return CloseTo(x, 20) && CloseTo(y, 10) && z > 4.5; });
        ASSERT_EQ(boss.GetCount(), 1);
        InteractiveRun run;
        RunInteractive(run, body, boss, 0, 1);
        ASSERT_EQ(run.count, 1);
        auto* f = dynamic_cast<CMfgSweepFeature*>(static_cast<CMfgFeature*>(run.features.GetAt(run.features.GetHeadPosition())));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(CSFs(f), Sorted(processtest::Items(boss)));
        EXPECT_EQ(f->GetVolumeType(), 2);
        EXPECT_EQ(f->GetSweepSubType(), 3);
        double s[3], e[3];
        f->GetStartPosition(s);
        f->GetEndPosition(e);
        EXPECT_NEAR(std::fabs(e[0] - s[0]), 30.0, 1e-6);
        EXPECT_NE(f->GetTopProfileSheet(), 0);
        EXPECT_NE(f->GetBottomProfileSheet(), 0);
    }
}

// The feature's volume type and sub-type follow the requested volume and the number of the
// sweep's faces.
TEST_F(SweepMapper, SubTypesOfCutsAndBosses) {
    const int bar = sweeptest::MakeBar();
    const AQVList<int> ends = sweeptest::FacesWhere(bar, [](double x, double, double) { return CloseTo(x, 0) || CloseTo(x, 30); });
    struct Case {
        int volumeType;
        int faces;
        int expectedVolume;
        int expectedSubType;
    } cases[] = {{0, 1, 1, 2}, {0, 4, 1, 0}, {1, 1, 2, 3}, {1, 4, 2, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volumeType << ", faces " << c.faces);
        WQCSweepFeature* sweep = nullptr;
        ASSERT_EQ(aqv_sweep_recognize_pair(ends, &sweep, nullptr).GetCode(), 0);
        std::unique_ptr<WQCSweepFeature> owned(sweep);
        AQVList<int> faces;
        for (int i = 0; i < c.faces; ++i) faces.Append(sweep->GetFaces()[i]);
        sweep->SetFaces(faces);
        CMfgFaceMap identity;
        for (int face : sweeptest::Faces(bar)) identity.SetAt(face, face);
        CMfgSweepMapper mapper;
        std::unique_ptr<CMfgFeature> made(mapper.CreateSweepFeature(identity, sweep, c.volumeType));
        auto* f = dynamic_cast<CMfgSweepFeature*>(made.get());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->GetVolumeType(), c.expectedVolume);
        EXPECT_EQ(f->GetSweepSubType(), c.expectedSubType);
        EXPECT_EQ(CSFs(f).size(), static_cast<size_t>(c.faces));
    }
}

// Path segments that do not join give no path arrays.
TEST_F(SweepMapper, PathArraysNeedJoinedSegments) {
    const int line = mdltest::MakeLine(QVPosition(0, 0, 0), QVVector(1, 0, 0));
    const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {2, 0, 0}, d[3] = {3, 0, 0};
    AQVList<QVProfileSegment*> joined, apart;
    joined.Append(new QVProfileSegment(line, a, b, 0));
    joined.Append(new QVProfileSegment(line, b, c, 0));
    apart.Append(new QVProfileSegment(line, a, b, 0));
    apart.Append(new QVProfileSegment(line, c, d, 0));
    double* points = nullptr;
    int* curves = nullptr;
    ASSERT_EQ(CMfgSweepMapper::BuildPathArrays(joined, points, curves), 1);
    EXPECT_EQ(points[6], 2.0);
    delete[] points;
    delete[] curves;
    EXPECT_EQ(CMfgSweepMapper::BuildPathArrays(apart, points, curves), 0);
    EXPECT_EQ(points, nullptr);
    EXPECT_EQ(curves, nullptr);
    DeleteQVProfile(joined);
    DeleteQVProfile(apart);
}

// The mapper reports its start and end; a stop at the start makes nothing and says so. On a block
// corner (a side and the top, the bottom as end face) no sweep is found.
TEST_F(SweepMapper, TheSweepMapperReportsItsStepsAndFindsNoSweepOnABlockCorner) {
    const int body = processtest::MakeBlock();
    const int working = QVBody(body).Copy().GetTag();
    const int top = processtest::FaceWithNormal(body, 0, 0, 1);
    const int bottom = processtest::FaceWithNormal(body, 0, 0, -1);
    const int side = processtest::FaceWithNormal(body, 1, 0, 0);
    struct Case {
        const char* name;
        int stopAt;
        std::vector<int> events;
    } cases[] = {
        {"the run goes on", -1, {31, 32}},
        {"the user stops at the start", 31, {31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_events.clear();
        g_stopAt = c.stopAt;
        aqv_set_progress_callback(&RecordEvent);
        CMfgInteractiveProcess p;
        p.SetSweepRequested(1);
        p.SetShellFaces(List({side, top}));
        const int end = bottom;
        p.SetEndFace(&end);
        int work = working, reference = body;
        CMfgPtrList features;
        EXPECT_EQ(p.Run(&work, features, &reference), 0);
        EXPECT_EQ(g_events, c.events);
        aqv_set_progress_callback(nullptr);
    }
    // The entry's answers without a body or without a context; the whole-body entry does nothing.
    CMfgSweepMapper mapper;
    mapper.SetEndFace(top);
    EXPECT_EQ(mapper.GetEndFace(), top);
    AQVList<int> faces = List({top});
    CMfgPtrList features;
    int none = 0, out = -1, work = working;
    CMfgMappingContext context(body);
    EXPECT_EQ(mapper.MapLocal(faces, &none, features, &out, &context), 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(mapper.MapLocal(faces, &work, features, &out, nullptr), 0);
    EXPECT_EQ(out, working);
    EXPECT_EQ(mapper.Map(&work, features, &out, &context), 0);
    EXPECT_EQ(features.GetCount(), 0);
    // A stop at the start is no success.
    g_stopAt = 31;
    aqv_set_progress_callback(&RecordEvent);
    mapper.SetEndFace(0);
    EXPECT_EQ(mapper.MapLocal(faces, &work, features, &out, &context), 0);
    EXPECT_EQ(features.GetCount(), 0);
}

}  // namespace
