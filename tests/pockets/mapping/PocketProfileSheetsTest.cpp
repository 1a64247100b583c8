// The release of a record's two profile sheets with their shapes and maps, and the test of whether
// a blind depression's bottom sheet is significant, on sheets of the faces of the sharp pocket.
#include <gtest/gtest.h>

#include <vector>

#include "BlindFixtures.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CMfgShape.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "PocketFixtures.h"

namespace {

using blindtest::kUp;

using pockettest::KernelBodyCount;

// The sharp pocket's floor (area 100) and the block's top face around it (area 300).
struct Faces {
    blindtest::Part part;
    int floor = 0, top = 0;
};

// Both faces are looked up by the upward direction and a point on them: (10, 10, 5) lies on the
// floor and (2, 2, 10) on the rim beside the opening. The tests take a tag of 0 as a failed lookup
// and stop there.
Faces MakeFaces() {
    Faces f;
    f.part = blindtest::MakePart(blindtest::Shape::Sharp, false);
    f.floor = blindtest::PlanarFace(f.part, kUp, QVPosition(10, 10, 5));
    f.top = blindtest::PlanarFace(f.part, kUp, QVPosition(2, 2, 10));
    return f;
}

// Makes a new sheet body at each call and hands back nothing but its tag, so the caller has to see
// to it that the body is deleted.
int SheetOf(int face) { return CreateFaceSheetBody(QVFace(face)).GetTag(); }

TEST(PocketProfileSheets, BothSheetsGoWithTheirShapesAndMapsUnlessThePocketHoldsTheSheet) {
    const Faces f = MakeFaces();
    ASSERT_NE(f.floor, 0);
    ASSERT_NE(f.top, 0);
    CMfgMcPocketMapper::ReleaseProfileSheets(nullptr);
    for (bool pocketHoldsBottom : {false, true}) {
        SCOPED_TRACE(pocketHoldsBottom ? "the pocket holds the bottom sheet" : "the record's own sheets");
        // Counted before the two sheets exist: the count has to come back to this number when both
        // sheets go, and to one more when the pocket keeps the bottom sheet.
        const int bodies = KernelBodyCount();
        CMfgMcPocketInfo record;
        record.m_bottomBody = SheetOf(f.floor);
        record.m_topBody = SheetOf(f.top);
        ASSERT_NE(record.m_bottomBody, 0);
        ASSERT_NE(record.m_topBody, 0);
        // The release sets the record's tag to 0, so a copy is needed to ask afterwards whether
        // the body still lives and to delete it.
        const int bottom = record.m_bottomBody;
        record.m_bottomShape = new CMfgCircleShape(1.0);
        record.m_topShape = new CMfgCircleShape(2.0);
        record.m_bottomEdgeFaceMap.SetAt(1, 2);
        record.m_topEdgeFaceMap.SetAt(3, 4);
        QVMcPocketFeature pocket;
        if (pocketHoldsBottom) {
            // The pocket and the record now name the same body. The release must still clear the
            // record's fields, but the body itself has to survive because the pocket refers to it.
            pocket.GetBodyTagRef() = bottom;
            record.m_pocket = &pocket;
        }
        CMfgMcPocketMapper::ReleaseProfileSheets(&record);
        EXPECT_EQ(record.m_bottomBody, 0);
        EXPECT_EQ(record.m_topBody, 0);
        EXPECT_EQ(record.m_bottomShape, nullptr);
        EXPECT_EQ(record.m_topShape, nullptr);
        EXPECT_EQ(record.m_bottomEdgeFaceMap.GetCount(), 0);
        EXPECT_EQ(record.m_topEdgeFaceMap.GetCount(), 0);
        EXPECT_EQ(MDLIsEntity(bottom) != 0, pocketHoldsBottom);
        EXPECT_EQ(KernelBodyCount(), bodies + (pocketHoldsBottom ? 1 : 0));
        // A second release finds nothing to do.
        CMfgMcPocketMapper::ReleaseProfileSheets(&record);
        EXPECT_EQ(KernelBodyCount(), bodies + (pocketHoldsBottom ? 1 : 0));
        if (pocketHoldsBottom) {
            // The pocket lets go of the tag before the body is deleted, so that it does not end
            // its life holding the tag of a dead body.
            pocket.GetBodyTagRef() = 0;
            QVBody(bottom).DeleteBody();
        }
    }
}

TEST(PocketProfileSheets, OnlyATinyFloorAndSheetOfABlindDepressionAreInsignificant) {
    const Faces f = MakeFaces();
    ASSERT_NE(f.floor, 0);
    ASSERT_NE(f.top, 0);
    const int floorSheet = SheetOf(f.floor);
    const int topSheet = SheetOf(f.top);
    ASSERT_NE(floorSheet, 0);
    ASSERT_NE(topSheet, 0);
    enum Sheet { None, Floor, Top };
    // The limit is reference x 1e-6 (+ 1e-8): 200 for 2e8, 150 for 1.5e8, 50 for 5e7.
    struct Case {
        const char* name;
        int endType, volumeType;
        // The areas are summed per entry, so a face listed twice counts twice: 100 + 100 = 200 is
        // above the limit of 150, while a single 100 would be below it.
        std::vector<int> cef;
        bool vsf;
        Sheet sheet;
        double reference;
        int significant;
    } cases[] = {
        {"a floor and sheet below the limit", 1, 1, {f.floor}, false, Floor, 2e8, 0},
        {"no bottom sheet", 1, 1, {f.floor}, false, None, 2e8, 0},
        {"a floor above the limit", 1, 1, {f.floor}, false, Floor, 5e7, 1},
        {"the floor faces' areas add up", 1, 1, {f.floor, f.floor}, false, Floor, 1.5e8, 1},
        {"a sheet above the limit", 1, 1, {f.floor}, false, Top, 2e8, 1},
        {"a through pocket", 3, 1, {f.floor}, false, Floor, 2e8, 1},
        {"a protrusion", 1, 2, {f.floor}, false, Floor, 2e8, 1},
        {"no floor faces", 1, 1, {}, false, Floor, 2e8, 1},
        {"virtual side faces", 1, 1, {f.floor}, true, Floor, 2e8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMfgMcPocketInfo record;
        record.m_endType = c.endType;
        record.m_volumeType = c.volumeType;
        for (int face : c.cef)
            record.m_cefFaces.Add(face);
        if (c.vsf)
            record.m_vsfFaces.Add(f.top);
        // The two sheets are made once and lent to the records in turn: Floor has area 100, below
        // the limit of 200, and Top has 300, above it.
        record.m_bottomBody = c.sheet == Floor ? floorSheet : c.sheet == Top ? topSheet : 0;
        EXPECT_EQ(CMfgMcPocketMapper::IsBottomSheetSignificant(&record, c.reference), c.significant);
        // The next cases need the same sheet, so the record gives up the tag before it is
        // destroyed.
        record.m_bottomBody = 0;
    }
    // Without a record the answer is "significant", the same as for a pocket the test does not
    // apply to.
    EXPECT_EQ(CMfgMcPocketMapper::IsBottomSheetSignificant(nullptr, 2e8), 1);
    QVBody(floorSheet).DeleteBody();
    QVBody(topSheet).DeleteBody();
}

} // namespace
