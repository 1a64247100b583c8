// The face-test recognizer on small parts: constant fillets, equal and unequal chamfers and a
// vertex blend, as built and as B-spline copies; the area limits; the debug notifications.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "BlendFixtures.h"
#include "CflFixtures.h"
#include "Chamfil/Recognise/CflDebugMarks.h"
#include "Chamfil/Recognise/CflFaceTest.h"
#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/ChamfilAttrib.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "MIL/para/MDL/QVFace.h"
#include "MilFixtures.h"

namespace {

using miltest::Line;

std::vector<int> g_codes;
int g_facesToProcess = -1;

int Record(int code, ...) {
    va_list args;
    va_start(args, code);
    void* data = va_arg(args, void*);
    va_end(args);
    g_codes.push_back(code);
    if (code == CodeOf(AQV_EVENT_CATEGORY, "CHAMFIL_FACES_TO_PROCESS") && data)
        g_facesToProcess = *static_cast<int*>(data);
    return 1;
}

class CflFaceTests : public ::testing::Test {
protected:
    void SetUp() override {
        miltest::StartKernel();
        g_codes.clear();
        g_facesToProcess = -1;
        aqv_register_notifications(&Record, nullptr);
        SetAttribNamePrefix("KIVU-CFT");
        ASSERT_EQ(RegisterChamfilAttribDefs(0), 1);
    }
    void TearDown() override {
        // As the end of a recognition does: the records on every body the runs visited go first.
        for (int body : s_bodies)
            DetachBodyChamfils(QVBody(body));
        s_bodies.clear();
        while (GetChamfilAttribRefCount() > 0)
            ReleaseChamfilAttribDefs();
        DeleteAllChamfilAttribs();
        aqv_register_notifications(nullptr, nullptr);
        ClearAttribNamePrefix();
    }

    static AQVList<AqvChamfil*> Run(int body, const AQVList<int>& faces = {}, double areaLimit = 0.0) {
        AQVList<AqvChamfil*> sets;
        RunCflFaceTests(body, faces, areaLimit, sets);
        s_bodies.push_back(body);
        return sets;
    }
    // The bodies the runs visited: their faces hold the records the runs made.
    static inline std::vector<int> s_bodies;
};

int CountOf(int code) {
    int n = 0;
    for (int c : g_codes)
        n += c == code ? 1 : 0;
    return n;
}

// A prism whose corner at (10, 10) is cut from (10, y0) to (x0, 10).
miltest::Prism ChamferedPrism(double y0, double x0) {
    return miltest::MakePrism({Line(0, 0), Line(10, 0), Line(10, y0), Line(x0, 10), Line(0, 10)}, 4.0, true);
}

struct PartCase {
    const char* name;
    int (*make)();
    int type;      // of the single set found; 0 for none
    double first;  // MinRadius or Angle
    double second; // MaxRadius or Offset
};

const PartCase kParts[] = {
    {"constant fillet", [] { return miltest::MakeFilletedBlock().body; }, 1, 2.0, 2.0},
    {"45 degree chamfer", [] { return ChamferedPrism(8, 8).body; }, 2, 3.14159265358979 / 4, 2.0},
    // Legs 3 and 2: 33.7 and 56.3 degrees to the neighbours, both inside the window.
    {"unequal chamfer", [] { return ChamferedPrism(7, 8).body; }, 2, -1.0, -1.0},
    // Legs 8 and 2: 14 degrees to one neighbour, outside the window.
    {"steep cut", [] { return ChamferedPrism(2, 8).body; }, 0, 0.0, 0.0},
    {"plain block", [] { return miltest::MakeBlockPrism().body; }, 0, 0.0, 0.0},
};

TEST_F(CflFaceTests, SingleBlendPartsAsBuiltAndAsBSplines) {
    for (const PartCase& c : kParts) {
        for (const bool nurbs : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (nurbs ? " (B-spline)" : ""));
            int body = c.make();
            if (nurbs)
                body = blendfixtures::NurbsCopyOf(body);
            ASSERT_NE(body, 0);
            const AQVList<AqvChamfil*> sets = Run(body);
            if (c.type == 0) {
                EXPECT_EQ(sets.GetCount(), 0);
                continue;
            }
            ASSERT_EQ(sets.GetCount(), 1);
            const AqvChamfil* set = sets[0];
            EXPECT_EQ(set->GetType(), c.type);
            EXPECT_EQ(set->GetOrigin(), 0);
            EXPECT_EQ(GetFaceChamfil(QVFace(set->GetFace()))->GetRecord(), set);
            if (c.first >= 0.0) {
                EXPECT_NEAR(set->GetParameterValue(0), c.first, 1e-4);
                EXPECT_NEAR(set->GetParameterValue(1), c.second, 1e-4);
            } else {
                EXPECT_GT(set->GetParameterValue(0), 0.5); // about 0.59 or 0.98 rad
                EXPECT_LT(set->GetParameterValue(0), 1.05);
                EXPECT_GT(set->GetParameterValue(1), 1.5); // a leg of 2 or 3
                EXPECT_LT(set->GetParameterValue(1), 3.5);
            }
        }
    }
}

TEST_F(CflFaceTests, VertexBlendIsACornerFilletAmongThreeEdgeFillets) {
    for (const bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-spline" : "as built");
        blendfixtures::BlendFixtureOptions options;
        options.nurbs = nurbs;
        const int body = blendfixtures::MakeBlendFixture(blendfixtures::BlendFixture::CornerBlend, options);
        ASSERT_NE(body, 0);
        const AQVList<AqvChamfil*> sets = Run(body);
        int edgeFillets = 0, corners = 0;
        for (int i = 0; i < sets.GetCount(); ++i) {
            const AqvChamfil* set = sets[i];
            EXPECT_EQ(set->GetType(), 1);
            if (set->GetOrigin() == 2) {
                ++corners;
                EXPECT_EQ(set->GetParameterValue(0), -1.0); // a corner blend is not measured
            } else {
                ++edgeFillets;
                EXPECT_NEAR(set->GetParameterValue(1), 3.0, 1e-3);
            }
        }
        EXPECT_EQ(edgeFillets, 3);
        EXPECT_EQ(corners, 1);
    }
}

TEST_F(CflFaceTests, GivenFacesUseTheGivenAreaLimit) {
    const miltest::Prism part = ChamferedPrism(8, 8);
    const int chamfer = part.sides[2];
    const double area = QVFace(chamfer).GetArea();
    const AQVList<int> faces = cfltest::FaceList({part.sides[1], chamfer, part.sides[3]});
    // Planar faces above 0.3 of the limit are not examined at all.
    EXPECT_EQ(Run(part.body, faces, area / 0.3 - 0.5).GetCount(), 0);
    EXPECT_EQ(g_facesToProcess, 3);
    const AQVList<AqvChamfil*> sets = Run(part.body, faces, area / 0.3 + 0.5);
    ASSERT_EQ(sets.GetCount(), 1);
    EXPECT_EQ(sets[0]->GetFace(), chamfer);
}

TEST_F(CflFaceTests, ChamferLargerThanBothNeighboursIsRejected) {
    // A 45 degree cut with legs of 9: its neighbours are strips 1 wide.
    const miltest::Prism part = ChamferedPrism(1, 1);
    const AQVList<int> faces = cfltest::FaceList({part.sides[1], part.sides[2], part.sides[3]});
    CflFaceTester tester(faces, 1000.0, 10.0);
    tester.BuildTestFaces();
    EXPECT_EQ(tester.ClassifyTestFaces(), 1); // the cut itself passes the first chamfer test
    tester.CleanUpTestFaces();
    AQVList<AqvChamfil*> sets;
    EXPECT_EQ(tester.CollectParameterSets(sets), 0);
    EXPECT_EQ(GetFaceChamfil(QVFace(part.sides[2])), nullptr);
}

TEST_F(CflFaceTests, MarkedFaceIsReportedByEveryPassWhileTheDefinitionLives) {
    const miltest::Prism part = ChamferedPrism(8, 8);
    const int debugCode = CodeOf(COMMON_EVENT_CATEGORY, "DEBUG_APPLICATION");
    // The library start created the definition.
    MarkForDebug(part.sides[2]);
    ASSERT_EQ(IsFaceDebugMarked(part.sides[2]), 1);
    EXPECT_EQ(Run(part.body).GetCount(), 1);
    EXPECT_EQ(CountOf(debugCode), 4); // build, classify, clean-up, collect
    EXPECT_EQ(g_facesToProcess, 7);

    // After the library end (which detaches the body's records first) the mark is not seen and
    // nothing is reported.
    DetachBodyChamfils(QVBody(part.body));
    while (GetChamfilAttribRefCount() > 0)
        ReleaseChamfilAttribDefs();
    EXPECT_EQ(IsFaceDebugMarked(part.sides[2]), 0);
    g_codes.clear();
    NotifyIfDebugMarked(part.sides[2]);
    EXPECT_EQ(CountOf(debugCode), 0);
}

} // namespace
