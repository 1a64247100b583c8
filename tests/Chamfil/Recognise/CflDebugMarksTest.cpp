#include <gtest/gtest.h>

#include "Chamfil/Recognise/CflDebugMarks.h"
#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/MDLEntity.h"
#include "MIL/para/MDL/MILAttrib.h"
#include "MilFixtures.h"

namespace {

TEST(DebugMarks, AFaceCountsAsMarkedOnlyDuringARecognitionAndWithTheMarkString) {
    const miltest::Prism block = miltest::MakeBlockPrism();
    const int face = block.sides[0];
    // Before any recognition started there is no definition: nothing is marked.
    MarkForDebug(face);
    EXPECT_EQ(IsFaceDebugMarked(face), 0);

    CreateDebugAttribDef(block.body);
    EXPECT_EQ(IsFaceDebugMarked(face), 0);
    MarkForDebug(face);
    EXPECT_EQ(IsFaceDebugMarked(face), 1);
    EXPECT_EQ(IsFaceDebugMarked(block.sides[1]), 0);
    // A nested start keeps the definition and with it the mark.
    CreateDebugAttribDef(block.body);
    EXPECT_EQ(IsFaceDebugMarked(face), 1);
    ReleaseDebugAttribDef();
    EXPECT_EQ(IsFaceDebugMarked(face), 0);
    // The definition is found again under its name, mark and all.
    CreateDebugAttribDef(block.body);
    EXPECT_EQ(IsFaceDebugMarked(face), 1);
    ReleaseDebugAttribDef();
}

} // namespace
