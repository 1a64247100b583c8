#include <gtest/gtest.h>

#include "geometry/TestPocketFaces.h"

// The face-set test keeps every pocket candidate and leaves the list alone.
TEST(PocketFaceSet, KeepsEveryCandidate)
{
    for (int count : {0, 1, 12}) {
        AQVList<int> faces;
        for (int i = 0; i < count; ++i)
            faces.Append(100 + i);
        EXPECT_EQ(TestPocketFaces(&faces), 0) << count;
        ASSERT_EQ(faces.GetCount(), count);
        if (count > 0) {
            EXPECT_EQ(faces[count - 1], 100 + count - 1);
        }
    }
    EXPECT_EQ(TestPocketFaces(nullptr), 0);
}
