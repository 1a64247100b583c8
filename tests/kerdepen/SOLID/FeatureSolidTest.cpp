// The feature-solid methods and their dispatcher on hand-made feature volumes: the solid is valid,
// holds the volume the feature took from the part, its faces are matched to the record's faces,
// the dispatcher falls back in its order, and a failed attempt leaves no body behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../../MIL/para/MDL/MilFixtures.h"
#include "FeatureSolidFixtures.h"
#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/MDLMessage.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "ffeature/control/AqvAff.h"
#include "ffeature/control/AqvControls.h"
#include "geometry/QVTolerance.h"
#include "kerdepen/SOLID/FeatureSolid.h"
#include "modelutil/FaceComparisons.h"

namespace solidtest {
namespace {

constexpr double kPi = 3.1415926535898;

// The trace texts sent while a recorder lives.
std::vector<std::string>* g_traces = nullptr;

int RecordNotification(int code, ...) {
    va_list args;
    va_start(args, code);
    const char* text = static_cast<const char*>(va_arg(args, void*));
    va_end(args);
    if (g_traces && text) g_traces->emplace_back(text);
    return 1;
}

struct TraceRecorder {
    TraceRecorder() {
        g_traces = &texts;
        aqv_register_notifications(&RecordNotification, nullptr);
    }
    ~TraceRecorder() {
        aqv_register_notifications(nullptr, nullptr);
        g_traces = nullptr;
    }
    int Count(const std::string& part) const {
        int n = 0;
        for (const std::string& t : texts) n += t.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    std::vector<std::string> texts;
};

// The kernel interface's failure texts sent while a counter lives; its hook is the one in force
// after it ends, as before.
int g_failureTexts = 0;

int CountFailureText(int code, void*) {
    if (code == MIL_MESSAGE_FAILURE_TEXT) ++g_failureTexts;
    return 1;
}

struct FailureTextCounter {
    FailureTextCounter() : previous(GetMessageHook()), data(GetMessageHookData()) {
        g_failureTexts = 0;
        SetMessageHook(&CountFailureText, &g_failureTexts);
    }
    ~FailureTextCounter() { SetMessageHook(previous, data); }
    int Count() const { return g_failureTexts; }
    MILMessageHook previous;
    void* data;
};

// The relative tolerance of a solid's volume: sewing B-surfaces approximates.
double Tolerance(bool bsurface) { return bsurface ? 1e-6 : 1e-9; }

void ExpectSolidOf(const FeatureVolume& v, int solid, bool bsurface) {
    ASSERT_NE(solid, 0);
    EXPECT_TRUE(IsValid(solid));
    ASSERT_GT(v.removed, 0.0);
    EXPECT_NEAR(VolumeOf(solid), v.removed, v.removed * Tolerance(bsurface));
}

// Every entry names a face of the solid on its own face's surface.
void ExpectFacesMatched(const FeatureVolume& v, int solid) {
    const std::set<int> faces = FaceSet(solid);
    for (const AQV_AFF_FACE* lists[2] = {v.aff.firstFaces, v.aff.secondFaces}; const AQV_AFF_FACE* head : lists) {
        for (const AQV_AFF_FACE* e = head; e; e = e->next) {
            ASSERT_NE(e->otherFace, 0) << "entry of type " << e->type;
            EXPECT_EQ(faces.count(e->otherFace), 1u);
            EXPECT_TRUE(AreFacesOnSameSurface(QVFace(e->face), QVFace(e->otherFace))) << "entry of type " << e->type;
        }
    }
}

void DeleteSolid(int solid) {
    QVBody body(solid);
    if (solid) body.DeleteBody();
}

struct MethodCase {
    const char* name;
    Feature feature;
    VolumeDesc desc;
};

VolumeDesc Desc(int kind, int category, int sense) {
    VolumeDesc s;
    s.kind = kind;
    s.category = category;
    s.sense = sense;
    return s;
}

VolumeDesc Through(int kind, const QVVector& axis) {
    VolumeDesc s = Desc(kind, 2, 0);
    s.axis = axis;
    return s;
}

const MethodCase kKernelCases[] = {
    {"blind_pocket", Feature::BlindPocket, Desc(1, 0, 0)},
    {"blind_hole", Feature::BlindHole, Desc(1, 0, 0)},
    {"through_hole", Feature::ThroughHole, Through(1, QVVector(0, 0, 1))},
    {"boss", Feature::Boss, Desc(1, 0, 1)},
    {"filleted_pocket", Feature::FilletedPocket, Desc(1, 0, 0)},
    {"tapered_pocket", Feature::TaperedPocket, Desc(1, 0, 0)},
};

const MethodCase kDeleteCases[] = {
    {"blind_pocket", Feature::BlindPocket, Desc(1, 0, 0)},
    {"through_slot", Feature::ThroughSlot, Through(2, QVVector(0, 1, 0))},
    {"blind_hole", Feature::BlindHole, Desc(1, 0, 0)},
    {"through_hole", Feature::ThroughHole, Through(1, QVVector(0, 0, 1))},
    {"boss", Feature::Boss, Desc(1, 0, 1)},
    {"filleted_pocket", Feature::FilletedPocket, Desc(1, 0, 0)},
    {"tapered_pocket", Feature::TaperedPocket, Desc(1, 0, 0)},
};

// The method with a solid handed in, for the face matching of a solid made before.
VolumeDesc Tapered(double degrees) {
    VolumeDesc s = Desc(1, 0, 0);
    s.angle = kPi / 2 + degrees * kPi / 180.0;
    return s;
}

const MethodCase kSweepCases[] = {
    {"blind_pocket", Feature::BlindPocket, Desc(1, 0, 0)},
    {"blind_hole", Feature::BlindHole, Desc(1, 0, 0)},
    {"through_hole", Feature::ThroughHole, Through(5, QVVector(0, 0, 1))},
    {"boss", Feature::Boss, Desc(1, 0, 1)},
    {"filleted_pocket", Feature::FilletedPocket, Desc(1, 0, 0)},
    {"tapered_pocket", Feature::TaperedPocket, Tapered(kTaperDegrees)},
};
// B-surface copies whose profiles are straight: the side faces swept from closed B-curves are not
// laid out exactly for the volume yet, and swept B-curve sides are not tapered.
const MethodCase kSweepBSurfaceCases[] = {
    {"blind_pocket", Feature::BlindPocket, Desc(1, 0, 0)},
    {"boss", Feature::Boss, Desc(1, 0, 1)},
};

template <class Method>
struct Matcher : Method {
    Matcher(AQV_AFF* aff, int solid) : Method(aff) { this->m_solid = solid; }
};

template <class Method>
void RunMethod(const MethodCase& c, bool bsurface) {
    SCOPED_TRACE(std::string(c.name) + (bsurface ? " (B-surface)" : ""));
    std::unique_ptr<FeatureVolume> v = MakeFeatureVolume(c.feature, bsurface, c.desc);
    ASSERT_NE(v->working, 0);
    const int before = PartCount();
    Method method(&v->aff);
    EXPECT_EQ(method.create_solid(), 1);
    const int solid = method.TakeFeatureSolid();
    ExpectSolidOf(*v, solid, bsurface);
    if (solid) {
        EXPECT_EQ(PartCount(), before + 1);
        Matcher<Method> matcher(&v->aff, solid);
        EXPECT_EQ(matcher.map_faces(), 1);
        ExpectFacesMatched(*v, solid);
    }
    DeleteSolid(solid);
    EXPECT_EQ(PartCount(), before);
}

TEST(FeatureSolidKernel, ClosesTheFeatureFacesIntoTheRemovedVolume) {
    for (const MethodCase& c : kKernelCases)
        for (bool bsurface : {false, true}) RunMethod<FSC_KERNL>(c, bsurface);
}

// An opening that no plane caps (the half-round groove's rim on the top, a boss's footprint on a
// bar's crown, a slot's ends across the crown) gives no solid of the kernel
// method, and no body is made for it: a patch of the kernel's own closing it is never the
// record's volume, so none is made only to be thrown away.
TEST(FeatureSolidKernel, MakesNothingForAnOpeningNoPlaneCaps) {
    struct Case {
        const char* name;
        FeaturePart (*make)(bool);
        VolumeDesc desc;
    };
    const Case cases[] = {
        {"round groove", [](bool b) { return MakeFeaturePart(Feature::RoundGroove, b); }, Through(2, QVVector(0, 1, 0))},
        {"boss on a crown", [](bool b) { return MakeCurvedOpening(CurvedOpening::RoundBossOnCylinder, b); },
         Desc(1, 0, 1)},
        {"slot across a crown", [](bool b) { return MakeCurvedOpening(CurvedOpening::PocketAcrossCylinder, b); },
         Desc(1, 0, 0)},
    };
    for (const Case& c : cases) {
        for (bool bsurface : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (bsurface ? " (B-surface)" : ""));
            std::unique_ptr<FeatureVolume> v = MakeFeatureVolumeOf(c.make(bsurface), c.desc);
            ASSERT_NE(v->working, 0);
            const int parts = PartCount();
            const int from = miltest::NextTag();
            FSC_KERNL method(&v->aff);
            EXPECT_EQ(method.create_solid(), 0);
            EXPECT_EQ(method.GetFeatureSolid(), 0);
            EXPECT_EQ(PartCount(), parts);
            // The only tag handed out since is the one NextTag's own probe takes.
            EXPECT_EQ(miltest::NextTag(), from + 1) << "a body was made and thrown away";
        }
    }
}

TEST(FeatureSolidDeleteFaces, TheBodyWithoutTheFeatureLessTheBody) {
    for (const MethodCase& c : kDeleteCases)
        for (bool bsurface : {false, true}) RunMethod<FSC_DELFS>(c, bsurface);
}

// The method works on the part of the body near the feature: on a plate of six pockets the solid of
// one is its volume alone, the other five untouched; a hole drilled as two halves, whose half walls
// the piece's cut merges into one face, gives its whole volume.
TEST(FeatureSolidDeleteFaces, WorksNearTheFeature) {
    struct Case {
        const char* name;
        FeaturePart (*make)(bool);
    };
    const Case cases[] = {{"pocket among pockets", MakePocketAmongPockets}, {"hole of two halves", MakeHoleOfTwoHalves}};
    for (const Case& c : cases)
    for (bool bsurface : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (bsurface ? " (B-surface)" : ""));
        std::unique_ptr<FeatureVolume> v = MakeFeatureVolumeOf(c.make(bsurface), Desc(1, 0, 0));
        ASSERT_NE(v->working, 0);
        SCOPED_TRACE(std::to_string(v->aff.firstCount) + " feature faces");
        const int before = PartCount();
        FSC_DELFS method(&v->aff);
        EXPECT_EQ(method.create_solid(), 1);
        const int solid = method.TakeFeatureSolid();
        ExpectSolidOf(*v, solid, bsurface);
        EXPECT_EQ(PartCount(), before + (solid ? 1 : 0));
        if (solid) {
            Matcher<FSC_DELFS> matcher(&v->aff, solid);
            EXPECT_EQ(matcher.map_faces(), 1);
            ExpectFacesMatched(*v, solid);
        }
        DeleteSolid(solid);
    }
}

TEST(FeatureSolidSweep, SweepsTheEndFaceToTheFarEndWithItsTaper) {
    for (const MethodCase& c : kSweepCases) RunMethod<FSC_SWEEP>(c, false);
    for (const MethodCase& c : kSweepBSurfaceCases) RunMethod<FSC_SWEEP>(c, true);
}

// The generic method makes its solid from sheets; its matching is not run by the dispatcher.
const MethodCase kGenericCases[] = {
    {"blind_pocket", Feature::BlindPocket, Desc(1, 0, 0)},
    {"through_slot", Feature::ThroughSlot, Through(2, QVVector(0, 1, 0))},
    {"blind_hole", Feature::BlindHole, Desc(1, 0, 0)},
    {"boss", Feature::Boss, Desc(1, 0, 1)},
};

TEST(FeatureSolidGeneric, SewsTheSheetsOfTheVolumeIntoItsSolid) {
    for (const MethodCase& c : kGenericCases) {
        for (bool bsurface : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (bsurface ? " (B-surface)" : ""));
            std::unique_ptr<FeatureVolume> v = MakeFeatureVolume(c.feature, bsurface, c.desc);
            ASSERT_NE(v->working, 0);
            const int before = PartCount();
            FSC_GENERIC method(&v->aff);
            TraceRecorder traces;
            EXPECT_EQ(method.create_solid(), 1);
            EXPECT_EQ(traces.Count("SUCCESS"), 1);
            const int solid = method.TakeFeatureSolid();
            ExpectSolidOf(*v, solid, bsurface);
            EXPECT_EQ(PartCount(), before + (solid ? 1 : 0));
            DeleteSolid(solid);
        }
    }
}

// ---- The dispatcher -------------------------------------------------------------------------------

struct DispatchCase {
    const char* name;
    Feature feature;
    VolumeDesc desc;
    int method;                          // the method that makes the solid
    std::vector<std::string> attempts;   // the methods' own traces in order
};

TEST(FeatureSolidDispatcher, TriesTheMethodsInTheirOrder) {
    const DispatchCase cases[] = {
        {"pocket: the kernel closes it", Feature::BlindPocket, Desc(1, 0, 0), FSC_KERNEL_METHOD,
         {"FSC_KERNL::create_solid()"}},
        // The slot's faces leave an opening round three sides that no plane caps: the kernel
        // refuses and deleting the faces makes the solid.
        {"through slot: kernel refused", Feature::ThroughSlot, Through(2, QVVector(0, 1, 0)), FSC_DELFS_METHOD,
         {"FSC_KERNL::create_solid()", "ATTEMPT2: FSC_DELFAS_METHOD.", "FSC_DELFS::create_solid()"}},
        // The kernel closes the groove's half cylinder with a patch of its own, on none of the faces
        // around the groove: that is not the groove's volume, and deleting the face makes it.
        {"round groove: the kernel's patch refused", Feature::RoundGroove, Through(2, QVVector(0, 1, 0)),
         FSC_DELFS_METHOD, {"FSC_KERNL::create_solid()", "ATTEMPT2: FSC_DELFAS_METHOD.", "FSC_DELFS::create_solid()"}},
        // A corner slot without ends goes to the delete-faces method first.
        {"step: corner slot", Feature::Step, Desc(3, 0, 0), FSC_DELFS_METHOD, {"FSC_DELFS::create_solid()"}},
        {"boss", Feature::Boss, Desc(1, 0, 1), FSC_KERNEL_METHOD, {"FSC_KERNL::create_solid()"}},
    };
    for (const DispatchCase& c : cases) {
        for (bool bsurface : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (bsurface ? " (B-surface)" : ""));
            std::unique_ptr<FeatureVolume> v = MakeFeatureVolume(c.feature, bsurface, c.desc);
            ASSERT_NE(v->working, 0);
            const int before = PartCount();
            int mode = -1;
            ASSERT_TRUE(GetQVGlobalMode(1, &mode));
            int solid = -1;
            TraceRecorder traces;
            EXPECT_EQ(CreateFeatureSolid(&solid, &v->aff), solid);
            ExpectSolidOf(*v, solid, bsurface);
            ExpectFacesMatched(*v, solid);
            EXPECT_EQ(v->aff.solidMethod, c.method);
            std::vector<std::string> own;
            for (const std::string& t : traces.texts)
                for (const char* mark : {"::create_solid()", "ATTEMPT"})
                    if (t.find(mark) != std::string::npos) own.push_back(t.substr(6, t.find('\n') - 6));
            EXPECT_EQ(own, c.attempts);
            int after = -1;
            GetQVGlobalMode(1, &after);
            EXPECT_EQ(after, mode);
            EXPECT_EQ(PartCount(), before + 1);
            DeleteSolid(solid);
            EXPECT_EQ(PartCount(), before);
        }
    }
}

TEST(FeatureSolidDispatcher, GivesNothingAndLeavesNoBodyWhenEveryMethodFails) {
    // Two opposite sides of a block: the kernel caps none of their openings, and without them the
    // block's faces close nothing.
    FeaturePart part = MakeSplittingPart();
    ASSERT_GE(part.feature.size(), 4u);
    std::vector<int> opposite;
    for (int face : part.feature) {
        const QVBox box = QVFace(face).GetBox();
        if (std::fabs(box.high().x() - box.low().x()) < 1e-6) opposite.push_back(face);
    }
    ASSERT_EQ(opposite.size(), 2u);
    part.feature = opposite;
    std::unique_ptr<FeatureVolume> v = MakeFeatureVolumeOf(part, Desc(1, 0, 0));
    ASSERT_NE(v->working, 0);
    // The first side stands as the end face the dispatcher starts from.
    v->aff.firstFaces->type = 1;
    const int before = PartCount();
    TraceRecorder traces;
    int solid = -1;
    {
        // Each method's refusal is an ordinary answer: the kernel interface reports no failure,
        // and its hook is the caller's again afterwards.
        const FailureTextCounter failures;
        EXPECT_EQ(CreateFeatureSolid(&solid, &v->aff), 0);
        EXPECT_EQ(failures.Count(), 0);
        EXPECT_EQ(GetMessageHook(), &CountFailureText);
        EXPECT_EQ(GetMessageHookData(), &g_failureTexts);
    }
    EXPECT_EQ(solid, 0);
    EXPECT_EQ(PartCount(), before);
    EXPECT_EQ(traces.Count("FSC_KERNL::create_solid()"), 1);
    EXPECT_EQ(traces.Count("FSC_DELFS::create_solid()"), 1);
    EXPECT_EQ(traces.Count("ATTEMPT3"), 1);
}

TEST(FeatureSolidDispatcher, TheFallbackEndsWithTheGenericMethod) {
    struct FallbackCase {
        const char* name;
        Feature feature;
        VolumeDesc desc;
        int method;
        int announced;  // the kernel method failed and the generic one was announced
    } cases[] = {
        {"pocket: the kernel closes it", Feature::BlindPocket, Desc(1, 0, 0), FSC_KERNEL_METHOD, 0},
        {"through slot: the kernel refuses", Feature::ThroughSlot, Through(2, QVVector(0, 1, 0)), FSC_GENERIC_METHOD,
         1},
        {"corner slot: straight to the generic method", Feature::Step, Desc(3, 0, 0), FSC_GENERIC_METHOD, 0},
    };
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<FeatureVolume> v = MakeFeatureVolume(c.feature, false, c.desc);
        ASSERT_NE(v->working, 0);
        const int before = PartCount();
        TraceRecorder traces;
        int solid = -1;
        EXPECT_EQ(CreateFeatureSolidFallback(&solid, &v->aff), solid);
        ExpectSolidOf(*v, solid, false);
        EXPECT_EQ(v->aff.solidMethod, c.method);
        EXPECT_EQ(traces.Count("Non FSC_GENERIC_METHOD failed"), c.announced);
        EXPECT_EQ(PartCount(), before + 1);
        DeleteSolid(solid);
    }
    EXPECT_EQ(CreateFeatureSolidFallback(nullptr, nullptr), 0);
}

TEST(FeatureSolidDispatcher, NonRoleOneFaces) {
    AQV_AFF_FACE wall(1, 0), end(2, 1);
    EXPECT_EQ(IsNonRoleOneFace(&wall, nullptr, 0), 1);
    EXPECT_EQ(IsNonRoleOneFace(&wall, nullptr, 1), 0);
    EXPECT_EQ(IsNonRoleOneFace(&end, nullptr, 0), 0);
    EXPECT_EQ(IsNonRoleOneFace(nullptr, nullptr, 0), 0);
}

TEST(FeatureSolidDispatcher, RefusesRecordsItCannotStartFrom) {
    EXPECT_EQ(CreateFeatureSolid(nullptr), 0);
    int solid = -1;
    EXPECT_EQ(CreateFeatureSolid(&solid, nullptr), 0);
    EXPECT_EQ(solid, 0);
    // A virtual hole whose end face is not planar cannot be swept, and nothing else is tried.
    std::unique_ptr<FeatureVolume> v = MakeFeatureVolume(Feature::BlindHole, false, Desc(5, 0, 0));
    ASSERT_NE(v->working, 0);
    for (AQV_AFF_FACE* e = v->aff.firstFaces; e; e = e->next) e->type = e->type == 1 ? 0 : 1;
    v->aff.solidMethod = 0;
    TraceRecorder traces;
    EXPECT_EQ(CreateFeatureSolid(&v->aff), 0);
    EXPECT_EQ(v->aff.solidMethod, 0);
    EXPECT_EQ(traces.texts.size(), 0u);
}

TEST(FeatureSolidDispatcher, ASolidWhoseFacesCannotBeMatchedIsNotHandedOut) {
    for (int check : {1, 0}) {
        SCOPED_TRACE(check ? "control 404 on" : "control 404 off");
        std::unique_ptr<FeatureVolume> v = MakeFeatureVolume(Feature::BlindPocket, false, Desc(1, 0, 0));
        ASSERT_NE(v->working, 0);
        // The block's bottom, far from the pocket, as a closing face that must lie on the solid.
        QVTagList faces;
        QVBody(v->working).GetAllFaces(faces);
        for (int i = 0; i < faces.num_entry(); ++i) {
            const QVBox box = QVFace(faces[i]).GetBox();
            if (box.high().z() < 1e-6) v->aff.AddSecondFace(faces[i], 1);
        }
        int saved = 1;
        aqv_get_control_state(AQV_CTRL_SolidFaceNotFoundCheck, saved);
        aqv_set_control_state(AQV_CTRL_SolidFaceNotFoundCheck, check);
        const int before = PartCount();
        const int solid = CreateFeatureSolid(&v->aff);
        aqv_set_control_state(AQV_CTRL_SolidFaceNotFoundCheck, saved);
        EXPECT_EQ(solid != 0, check == 0);
        EXPECT_EQ(PartCount(), before + (solid ? 1 : 0));
        DeleteSolid(solid);
    }
}

}  // namespace
}  // namespace solidtest
