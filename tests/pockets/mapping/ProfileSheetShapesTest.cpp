// The profile phase's first step on hand-made records: which bottom sheets are let go, which are
// kept, and that a sheet let go which the pocket does not hold is deleted; the axis class.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <gp_Pln.hxx>

#include <vector>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVBody.h"
#include "PocketFixtures.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "process/CMfgAutomaticProcess.h"

TEST(ProfileSheetRelease, UnfitBottomSheetsAreLetGoAndFreedUnlessThePocketHoldsThem) {
    struct Case {
        const char* name;
        int keep, kind, mapEntries;  // the sheet has four edges
        int intC = 0, tied = 0, merged = 0, extend = 0;
        bool pocketsOwn = false;
        bool released;
        int keepMark = 0, profilerMark = 0;  // the recognizer's keep mark, the profiler's mark
    };
    const std::vector<Case> cases = {
        {"a fitting sheet of a mapped feature", 1, 1, 4, 0, 0, 0, 0, false, false},
        {"an edge count off its map", 1, 1, 3, 0, 0, 0, 0, false, true},
        {"off its map, in a kind-7 pocket", 1, 7, 3, 0, 0, 0, 0, false, false},
        {"off its map with the floor flag", 1, 1, 3, 1, 0, 0, 0, false, false},
        {"off its map, slot profiles extended", 1, 1, 3, 0, 0, 0, 1, false, false},
        {"off its map, extended, but kind 2", 1, 2, 3, 0, 0, 0, 1, false, true},
        {"a sub-feature's record", 0, 1, 4, 0, 0, 0, 0, false, true},
        {"a sub-feature's record tied to its top faces", 0, 1, 4, 0, 1, 0, 0, false, false},
        {"a merged record", 0, 1, 3, 0, 0, 1, 0, false, false},
        {"the pocket's own sheet", 0, 1, 4, 0, 0, 0, 0, true, true},
        // As the bottom-sheet step keeps them: a sheet off its map that the recognizer marked to
        // stay, and any sheet of a pocket the profiler marked.
        {"off its map, marked to stay by the recognizer", 1, 1, 3, 0, 0, 0, 0, false, false, 1, 0},
        {"a sub-feature's record, marked by the profiler", 0, 1, 3, 0, 0, 0, 0, false, false, 0, 1},
    };
    for (bool nurbs : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (nurbs ? ", B-surface sheet" : ""));
            const int sheet = pockettest::ToBody(
                BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 0, 4, 0, 4).Shape(), nurbs);
            ASSERT_NE(sheet, 0);
            QVMcPocketFeature pocket;
            pocket.SetKind(c.kind);
            if (c.pocketsOwn) pocket.GetBodyTagRef() = sheet;
            CMfgMcPocketInfo record;
            record.m_pocket = &pocket;
            record.m_bottomBody = sheet;
            for (int i = 0; i < c.mapEntries; ++i) record.m_bottomEdgeFaceMap.SetAt(1000 + i, 1);
            record.m_pocketIntC = c.intC;
            record.m_tiedTopFaces = c.tied;
            record.m_builtFromFaces = c.merged;
            record.m_pocketIntB = c.keepMark;
            record.m_pocketIntA = c.profilerMark;
            CMfgAutomaticProcess process;
            CMfgRecognitionOptions options;
            process.GetOptions(options);
            options.SetExtendSlotProfile(c.extend);
            process.SetOptions(options);
            CMfgMcPocketMapper mapper;
            mapper.SetAutomaticProcess(&process);
            mapper.ReleaseUnfitBottomSheet(&record, c.keep);
            EXPECT_EQ(record.m_bottomBody, c.released ? 0 : sheet);
            EXPECT_EQ(record.m_bottomEdgeFaceMap.GetCount(), c.released ? 0 : c.mapEntries);
            // A sheet let go lives on only when its pocket holds it.
            EXPECT_EQ(static_cast<bool>(MDLIsEntity(sheet)), !c.released || c.pocketsOwn);
            if (!c.pocketsOwn && MDLIsEntity(sheet)) QVBody(sheet).DeleteBody();
        }
    }
    // A null sheet is unfit for a mapped feature, except in a kind-7 pocket.
    CMfgMcPocketMapper mapper;
    CMfgMcPocketInfo record;
    record.m_bottomEdgeFaceMap.SetAt(1, 1);
    mapper.ReleaseUnfitBottomSheet(&record, 1);
    EXPECT_EQ(record.m_bottomEdgeFaceMap.GetCount(), 0);
    mapper.ReleaseUnfitBottomSheet(nullptr, 1);
}

TEST(ProfileSheetRelease, TheAxisClassIsStoredAsGivenUpToThree) {
    const std::vector<std::pair<int, int>> cases = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {7, 4}, {-1, 4}};
    for (auto [given, stored] : cases) {
        CMfgMcPocketInfo record;
        CMfgMcPocketMapper::StoreAxisClass(&record, given);
        EXPECT_EQ(record.m_axisClass, stored) << given;
    }
    CMfgMcPocketMapper::StoreAxisClass(nullptr, 1);
}
