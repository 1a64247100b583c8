// The test base of the blind recognizer tests: every case starts and ends with the recognizer's
// process-wide lists and maps empty and global mode switch 3 as it was.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "BlindFixtures.h"
#include "containers/AQVList.h"
#include "geometry/QVTolerance.h"
#include "pockets/blind/McBlindPocketRecognizer.h"

namespace blindtest {

class BlindTest : public ::testing::Test {
protected:
    void SetUp() override {
        GetQVGlobalMode(3, &m_mode3);
        Reset();
    }
    void TearDown() override {
        Reset();
        SetQVGlobalMode(3, m_mode3);
    }
    static void Reset() {
        g_blindPocketFloorFaces.RemoveAll();
        ClearBottomFaceMaps();
        ClearObstructionLists();
        ClearSecondHalfRecords();
    }

private:
    int m_mode3 = 0;
};

} // namespace blindtest
