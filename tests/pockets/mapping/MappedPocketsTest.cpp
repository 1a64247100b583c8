// The pocket mapper end to end on OCCT parts, each also as a B-surface copy: the whole-body run
// with the registered recognizers, and the milling features it hands back with their types, face
// lists and profile sheets.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BlindFixtures.h"
#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "PocketFixtures.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "geometry/QVBox.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/pipeline/McPocketPipeline.h"
#include "pockets/through/McThroughPocketRecognizer.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgMappingContext.h"

namespace {

// Runs the pocket mapper over whole bodies and compares plain copies of the results with numbers
// worked out from the parts' dimensions. Run builds the context and face map, calls Map, copies
// each milling feature into a Mapped and then deletes the features, so a test holds values and no
// feature pointers. The recognizers are registered outside the fixture's own data, which is why
// the pipeline state is reset on both sides of each test. Most tests repeat the same checks on an
// analytic part and on its B-surface copy, so both must give the same features.
struct Mapped {
    // As the tests below use the codes, type 4 is a pocket, 6 a slot and 8 a boss; end type 1 has
    // a floor and 3 is open at both ends; volume type 1 is material taken away and 2 material
    // standing up.
    int type = 0;
    int endType = 0;
    int volumeType = 0;
    int subType = 0;
    int draftType = 0;
    double draftAngle = 0.0;
    double depth = 0.0;
    // Face tags: in the tests csf holds the walls and cef the floor, and bff is filled when the
    // floor edges are filleted.
    std::vector<int> csf, cef, ssf, bff;
    // Body tags of the profile sheets. With 0 there is no sheet, and its box and face count keep
    // their defaults.
    int bottom = 0, top = 0;
    int bottomFaces = 0, topFaces = 0;
    QVBox bottomBox, topBox;
};

class MappedPockets : public ::testing::Test {
protected:
    // The reset comes first so that it cannot touch the two registrations made after it. Just the
    // through and blind recognizers take part in these tests.
    void SetUp() override {
        ResetMcPocketPipelineState();
        RegisterMcThroughPocketRecognizers();
        RegisterMcBlindPocketRecognizer();
    }
    void TearDown() override { ResetMcPocketPipelineState(); }

    // The features of a whole-body run, read out; the features are deleted afterwards.
    std::vector<Mapped> Run(int body, int filleted, int extendSlot = 0) {
        std::vector<Mapped> out;
        CMfgMappingContext context(body);
        // Both tags name the same body, so the face map leads from the body to itself.
        int from = body, to = body;
        context.SetFaceMap(context.BuildFaceMap(&from, &to));
        CMfgAutomaticProcess process;
        // The same flag goes to the process here and to the mapper below, so the two agree on
        // whether blends belong to a pocket.
        process.SetIncludeFilletedPockets(filleted);
        CMfgRecognitionOptions options;
        // Read, change one, write back: the other options keep the values the process already has.
        process.GetOptions(options);
        options.SetExtendSlotProfile(extendSlot);
        process.SetOptions(options);
        CMfgPtrList features;
        {
            // Declared before the mapper, so it also hears what the mapper's construction asks of
            // the kernel. The check stands inside the block because the recorder ends with it, and
            // the features are read only after the mapper is gone.
            const mdltest::FailureRecorder recorder;
            CMfgMcPocketMapper mapper;
            mapper.SetAutomaticProcess(&process);
            mapper.SetFilletedPocketMode(filleted);
            int b = body, o = 0;
            // The result of Map is not looked at; a run without pockets shows as an empty vector,
            // which the sheet body test relies on.
            mapper.Map(&b, features, &o, &context);
            // The run asks the kernel nothing it refuses and nothing about dead entities.
            EXPECT_TRUE(recorder.Messages().empty()) << recorder.Messages().front();
        }
        // GetNext hands out the entry and moves pos on, until pos is null after the last one. An
        // entry that is no milling feature is left out, so the sizes checked in the tests count
        // milling features.
        for (auto pos = features.GetHeadPosition(); pos;) {
            auto* f = dynamic_cast<CMfgMillingFeature*>(static_cast<CMfgFeature*>(features.GetNext(pos)));
            if (!f)
                continue;
            Mapped m;
            m.type = f->GetType();
            m.endType = f->GetEndType();
            m.volumeType = f->GetVolumeType();
            m.subType = f->GetSubType();
            m.draftType = f->GetDraftType();
            m.draftAngle = f->GetDraftAngle();
            m.depth = f->GetMaxDepth();
            // One list serves all four getters and is emptied after each, so that no face of one
            // list can turn up in the next, even if a getter appends.
            AQVList<int> l;
            f->GetCSFs(l); for (int i = 0; i < l.GetCount(); ++i) m.csf.push_back(l[i]); l.RemoveAll();
            f->GetCEFs(l); for (int i = 0; i < l.GetCount(); ++i) m.cef.push_back(l[i]); l.RemoveAll();
            f->GetSSFs(l); for (int i = 0; i < l.GetCount(); ++i) m.ssf.push_back(l[i]); l.RemoveAll();
            f->GetBFFs(l); for (int i = 0; i < l.GetCount(); ++i) m.bff.push_back(l[i]); l.RemoveAll();
            m.bottom = f->GetBottomProfileSheet();
            m.top = f->GetTopProfileSheet();
            QVTagList sheetFaces;
            // Boxes and face counts are taken while the feature that names the sheet still exists;
            // the tests see only these copies.
            if (m.bottom) {
                m.bottomBox = QVBody(m.bottom).GetBox();
                QVBody(m.bottom).GetAllFaces(sheetFaces);
                m.bottomFaces = sheetFaces.GetCount();
            }
            if (m.top) {
                m.topBox = QVBody(m.top).GetBox();
                // Starts from a fresh list, so the bottom sheet's faces cannot be counted again
                // for the top: with one face each, an appended list would give 2.
                sheetFaces = QVTagList();
                QVBody(m.top).GetAllFaces(sheetFaces);
                m.topFaces = sheetFaces.GetCount();
            }
            out.push_back(m);
        }
        // A second walk over the whole list also frees the entries that the first one skipped.
        for (auto pos = features.GetHeadPosition(); pos;)
            delete static_cast<CMfgFeature*>(features.GetNext(pos));
        return out;
    }
};

// The box spans the given corners within 1e-6.
void ExpectBox(const QVBox& box, const QVPosition& low, const QVPosition& high, const char* what) {
    // Measures the distance between corner points, so 1e-6 bounds the offset as a whole and not
    // each coordinate by itself.
    EXPECT_LT((box.low() - low).len(), 1e-6) << what;
    EXPECT_LT((box.high() - high).len(), 1e-6) << what;
}

// Works on its own copy and makes a comparison independent of the order in which faces were found.
// A face listed twice still shows, since sorting keeps duplicates.
std::vector<int> Sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST_F(MappedPockets, ABlindPocketTakesItsWallsAndFloorAndItsSheetsAtFloorAndRim) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const blindtest::Part part = blindtest::MakePart(blindtest::Shape::Sharp, nurbs);
        ASSERT_NE(part.body, 0);
        // Face tags differ from part to part, so the floor is looked up by its upward direction
        // and a point on it.
        const int floor = blindtest::PlanarFace(part, blindtest::kUp, QVPosition(10, 10, 5));
        const std::vector<Mapped> mapped = Run(part.body, 0);
        // Ends the test unless there is exactly one feature, since mapped[0] would read past the
        // end of an empty vector.
        ASSERT_EQ(mapped.size(), 1u);
        const Mapped& m = mapped[0];
        EXPECT_EQ(m.type, 4);
        EXPECT_EQ(m.endType, 1);
        EXPECT_EQ(m.volumeType, 1);
        // The floor lies at z = 5 and the rim at z = 10, so the depth is 10 - 5 = 5.
        EXPECT_NEAR(m.depth, 5.0, 1e-6);
        EXPECT_EQ(Sorted(m.csf), Sorted(blindtest::PocketWalls(part)));
        EXPECT_EQ(m.cef, std::vector<int>{floor});
        EXPECT_TRUE(m.ssf.empty());
        // The bottom sheet is the floor; the top one the floor moved up to the rim.
        ASSERT_NE(m.bottom, 0);
        ASSERT_NE(m.top, 0);
        ExpectBox(m.bottomBox, QVFace(floor).GetBox().low(), QVFace(floor).GetBox().high(), "bottom sheet");
        ExpectBox(m.topBox, QVPosition(5, 5, 10), QVPosition(15, 15, 10), "top sheet");
        EXPECT_EQ(m.bottomFaces, 1);
        EXPECT_EQ(m.topFaces, 1);
    }
}

TEST_F(MappedPockets, AFloorFilletGrowsTheBottomSheetToTheWalls) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const blindtest::Part part = blindtest::MakePart(blindtest::Shape::FloorFillets, nurbs);
        ASSERT_NE(part.body, 0);
        const int floor = blindtest::PlanarFace(part, blindtest::kUp, QVPosition(10, 10, 5));
        ASSERT_NE(floor, 0);
        // Filleted pockets are switched on here, so that the fillets are taken as blends of the
        // pocket and end up in bff, while cef still holds the flat floor alone.
        const std::vector<Mapped> mapped = Run(part.body, 1);
        ASSERT_EQ(mapped.size(), 1u);
        const Mapped& m = mapped[0];
        EXPECT_EQ(m.type, 4);
        EXPECT_EQ(m.endType, 1);
        EXPECT_EQ(m.cef, std::vector<int>{floor});
        EXPECT_FALSE(m.bff.empty());
        // The floor ends 1.5 short of the walls; the sheet reaches them.
        const QVBox floorBox = QVFace(floor).GetBox();
        // Checks the premise of the test: the floor runs from 5 + 1.5 = 6.5 to 15 - 1.5 = 13.5.
        // With a full-size floor the bottom sheet would fit without having grown.
        ExpectBox(floorBox, QVPosition(6.5, 6.5, 5), QVPosition(13.5, 13.5, 5), "floor");
        ASSERT_NE(m.bottom, 0);
        ASSERT_NE(m.top, 0);
        ExpectBox(m.bottomBox, QVPosition(5, 5, 5), QVPosition(15, 15, 5), "bottom sheet");
        ExpectBox(m.topBox, QVPosition(5, 5, 10), QVPosition(15, 15, 10), "top sheet");
    }
}

TEST_F(MappedPockets, AThroughOpeningHasNoFloorAndSheetsAtBothEnds) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const blindtest::Part part = blindtest::MakeThroughOpening(blindtest::Opening::Plain, nurbs);
        ASSERT_NE(part.body, 0);
        const std::vector<Mapped> mapped = Run(part.body, 0);
        ASSERT_EQ(mapped.size(), 1u);
        const Mapped& m = mapped[0];
        EXPECT_EQ(m.type, 4);
        // With no floor there is no end face, so the end type changes to 3 and cef stays empty;
        // the depth is the full height of 10.
        EXPECT_EQ(m.endType, 3);
        EXPECT_EQ(m.csf.size(), 4u);
        EXPECT_TRUE(m.cef.empty());
        EXPECT_NEAR(m.depth, 10.0, 1e-6);
        ASSERT_NE(m.bottom, 0);
        ASSERT_NE(m.top, 0);
        // One sheet in each end plane of the block, both over the opening.
        const double zBottom = m.bottomBox.low().z(), zTop = m.topBox.low().z();
        EXPECT_NEAR(std::fabs(zBottom - zTop), 10.0, 1e-6);
        for (const QVBox* box : {&m.bottomBox, &m.topBox}) {
            EXPECT_NEAR(box->low().x(), 5.0, 1e-6);
            EXPECT_NEAR(box->high().y(), 15.0, 1e-6);
        }
    }
}

TEST_F(MappedPockets, ABossOnAPlateIsAProtrusionWithItsTopAsEnd) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(30, 20, 5)).Shape();
        const TopoDS_Shape boss = BRepPrimAPI_MakeBox(gp_Pnt(10, 5, 5), gp_Pnt(20, 15, 9)).Shape();
        // The boss stands on the plate's top at z = 5 and reaches z = 9, so its depth is 9 - 5 =
        // 4. Fusing removes the faces where the two boxes touch and leaves the boss four walls and
        // a top.
        const int body = pockettest::ToBody(BRepAlgoAPI_Fuse(plate, boss).Shape(), nurbs);
        ASSERT_NE(body, 0);
        const std::vector<Mapped> mapped = Run(body, 0);
        ASSERT_EQ(mapped.size(), 1u);
        const Mapped& m = mapped[0];
        EXPECT_EQ(m.type, 8);
        EXPECT_EQ(m.volumeType, 2);
        EXPECT_EQ(m.csf.size(), 4u);
        EXPECT_NEAR(m.depth, 4.0, 1e-6);
        ASSERT_NE(m.bottom, 0);
        ASSERT_NE(m.top, 0);
        // The body has no face under the boss, so this sheet cannot be a plain copy of one; it has
        // to close the outline of the walls at z = 5.
        ExpectBox(m.bottomBox, QVPosition(10, 5, 5), QVPosition(20, 15, 5), "bottom sheet");
        ExpectBox(m.topBox, QVPosition(10, 5, 9), QVPosition(20, 15, 9), "top sheet");
    }
}

// The frustum over the square [5, 15]^2 at z = 5 whose sides lean out by the angle up to z = 12.
TopoDS_Shape DraftedTool(double angle) {
    // The tool is 12 - 5 = 7 high, so each side moves out by 7 * tan(angle), about 0.061 for half
    // a degree. It ends 2 above the block's top at z = 10, which keeps its upper face clear of the
    // rim.
    const double grow = 7.0 * std::tan(angle);
    const gp_Pnt low[4] = {gp_Pnt(5, 5, 5), gp_Pnt(15, 5, 5), gp_Pnt(15, 15, 5), gp_Pnt(5, 15, 5)};
    const gp_Pnt high[4] = {gp_Pnt(5 - grow, 5 - grow, 12), gp_Pnt(15 + grow, 5 - grow, 12),
                            gp_Pnt(15 + grow, 15 + grow, 12), gp_Pnt(5 - grow, 15 + grow, 12)};
    BRepBuilderAPI_Sewing sewing;
    // The last argument of the polygon closes it, and that of the face asks for a plane. Each side
    // is a flat trapezoid because both squares share one centre line.
    auto quad = [&](const gp_Pnt& a, const gp_Pnt& b, const gp_Pnt& c, const gp_Pnt& d) {
        sewing.Add(BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakePolygon(a, b, c, d, true).Wire(), true).Face());
    };
    // The lower square is walked backwards and the upper one forwards, so that both normals point
    // out of the solid, down and up.
    quad(low[0], low[3], low[2], low[1]);
    quad(high[0], high[1], high[2], high[3]);
    // The remainder leads the last side back to the first corner: i = 3 joins corners 3 and 0.
    for (int i = 0; i < 4; ++i)
        quad(low[i], low[(i + 1) % 4], high[(i + 1) % 4], high[i]);
    // The six faces were built one by one and share no edges. Sewing joins them along the edges
    // that coincide into the closed shell that the solid needs.
    sewing.Perform();
    return BRepBuilderAPI_MakeSolid(TopoDS::Shell(sewing.SewedShape())).Solid();
}

// A pocket whose walls all lean out by half a degree is one pocket with a uniform draft of that
// angle and its floor as bottom sheet; a slot cut along y through the block, open at the top, is a
// blind slot with its two walls and its floor and both profile sheets.
TEST_F(MappedPockets, DraftedPocketAndThroughSlotTable) {
    // acos(-1) is pi, so this is about 0.008727, in radians like the draft angle it is compared
    // with.
    const double halfDegree = 0.5 * std::acos(-1.0) / 180.0;
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 20, 10)).Shape();
    struct Case {
        const char* name;
        TopoDS_Shape tool;
        int type;
        int endType;
        int walls;
        double depth;
        double draft;
    };
    // The slot's tool runs from y = -1 to 21 and up to z = 11, past the block on every open side.
    // No end wall is left, just two walls and the floor at z = 5, with a depth of 10 - 5 = 5.
    const Case cases[] = {
        {"drafted pocket", DraftedTool(halfDegree), 4, 1, 4, 5.0, halfDegree},
        {"slot along the block", BRepPrimAPI_MakeBox(gp_Pnt(5, -1, 5), gp_Pnt(15, 21, 11)).Shape(), 6, 1, 2, 5.0, 0.0},
    };
    for (const Case& c : cases) {
        for (bool nurbs : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (nurbs ? ", B-surfaces" : ", analytic"));
            const int body = pockettest::ToBody(BRepAlgoAPI_Cut(block, c.tool).Shape(), nurbs);
            ASSERT_NE(body, 0);
            const std::vector<Mapped> mapped = Run(body, 0);
            ASSERT_EQ(mapped.size(), 1u);
            const Mapped& m = mapped[0];
            EXPECT_EQ(m.type, c.type);
            EXPECT_EQ(m.endType, c.endType);
            EXPECT_EQ(m.volumeType, 1);
            EXPECT_EQ(static_cast<int>(m.csf.size()), c.walls);
            EXPECT_EQ(m.cef.size(), 1u);
            EXPECT_NEAR(m.depth, c.depth, 1e-6);
            EXPECT_EQ(m.draftType, 1);
            // The sign of the angle is left open. Straight walls count as a uniform draft too: the
            // slot has draft type 1 with an angle of 0.
            EXPECT_NEAR(std::fabs(m.draftAngle), c.draft, 1e-6);
            EXPECT_NE(m.bottom, 0);
            EXPECT_NE(m.top, 0);
            // The slot's floor runs the block's full 20 along y, so this square box fits the
            // drafted pocket only.
            if (c.type == 4) {
                ExpectBox(m.bottomBox, QVPosition(5, 5, 5), QVPosition(15, 15, 5), "bottom sheet");
            }
            // Each round makes its own body, so it is deleted before the next one.
            QVBody(body).DeleteBody();
        }
    }
}

// The blind recognizer's merged-pocket marks are keyed by feature ids, which a later run hands out
// again: the mapper's end empties them.
TEST_F(MappedPockets, TheMapperLeavesNoMergedPocketMarksBehind) {
    {
        // The inner block makes the mapper's destructor run before the count is read. The mark is
        // set by hand, with no run, so the destructor alone must empty the map.
        CMfgMcPocketMapper mapper;
        g_mergedPocketIds.SetAt(12345, 1);
    }
    EXPECT_EQ(g_mergedPocketIds.GetCount(), 0);
}

TEST_F(MappedPockets, ASheetBodyGivesNoPocketsAndNoKernelQueries) {
    const int sheet = pockettest::ToBody(BRepBuilderAPI_MakeFace(gp_Pln(), 0, 10, 0, 10).Shape(), false);
    ASSERT_NE(sheet, 0);
    // Makes sure the part really is a sheet; on a solid an empty result would mean something else.
    ASSERT_EQ(QVBody(sheet).IsSheet(), 1);
    // The recorder inside Run checks the other half of the claim, that the kernel refused nothing.
    EXPECT_TRUE(Run(sheet, 1).empty());
    QVBody(sheet).DeleteBody();
}

} // namespace
namespace {

// With the filleted-pocket mode on, the chamfers of the rim are blends and the pocket reaches the
// top face; with it off they are plain faces and the walls end where the chamfers begin.
TEST_F(MappedPockets, TheFilletedPocketModeDecidesWhetherRimChamfersBelongToThePocket) {
    const pockettest::PocketPart part = pockettest::MakeChamferedRimPocket();
    ASSERT_NE(part.body, 0);
    // The same body is run twice with only the mode changed, so the difference in depth comes from
    // the mode alone.
    const std::vector<Mapped> withBlends = Run(part.body, 1);
    ASSERT_EQ(withBlends.size(), 1u);
    EXPECT_EQ(withBlends[0].type, 4);
    EXPECT_NEAR(withBlends[0].depth, 5.0, 1e-6);
    const std::vector<Mapped> plain = Run(part.body, 0);
    // The number of features is left open with the mode off; only the first one is looked at.
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(plain[0].type, 4);
    // Walls that end below the chamfers lose the chamfer's height of 1, so the depth is 5 - 1 = 4.
    EXPECT_NEAR(plain[0].depth, 4.0, 1e-6);
}

} // namespace
