// The pocket face-set record and the taper records it is measured into.
#include <gtest/gtest.h>

#include "parameterizers/QVUtilPocketFeature.h"

// The ints are read before anything is set, so a fresh record must hold zeros and empty, non-null
// lists.
TEST(QVUtilPocketFeature, ListsAreReplacedWholeAndIntsStartAtZero) {
    QVUtilPocketFeature record;
    EXPECT_EQ(record.GetWalls()->GetCount(), 0);
    EXPECT_EQ(record.GetEndBlends()->GetCount(), 0);
    EXPECT_EQ(record.GetAxisFlag(), 0);
    EXPECT_EQ(record.GetPocketKind(), 0);
    AQVList<int> first;
    first.Append(1);
    first.Append(2);
    record.SetWalls(first);
    // The setter gets a reference to the list it is about to replace. Clearing the member before
    // copying would empty the source too, and the count would drop from 2 to 0.
    record.SetWalls(*record.GetWalls());
    EXPECT_EQ(record.GetWalls()->GetCount(), 2);
    AQVList<int> second;
    second.Append(7);
    record.SetWalls(second);
    ASSERT_EQ(record.GetWalls()->GetCount(), 1);
    EXPECT_EQ((*record.GetWalls())[0], 7);

    // Two-entry and one-entry lists alternate, so swapping neighbouring constructor arguments
    // changes a count checked below.
    QVUtilPocketFeature filled(first, second, first, second, first, second, 3);
    EXPECT_EQ(filled.GetFloors()->GetCount(), 2);
    EXPECT_EQ(filled.GetWallBlends()->GetCount(), 2);
    EXPECT_EQ(filled.GetPocketKind(), 3);
    EXPECT_EQ(filled.GetAxisFlag(), 0);
}

TEST(QVPocketTaperInfo, OwnsEachRecordOnceAndCopiesSkipNulls) {
    // Allocated on the heap because the taper record takes ownership. The second add must return
    // 0, since a repeated entry would be deleted twice.
    auto* info = new QVFaceTaperInfo(QVFace(5), 0.25, 1);
    {
        QVPocketTaperInfo taper;
        EXPECT_EQ(taper.AddFaceTaperInfo(info), 1);
        EXPECT_EQ(taper.AddFaceTaperInfo(info), 0);
        EXPECT_EQ(taper.GetFaceTaperInfos()->GetCount(), 1);

        AQVList<QVFaceTaperInfo*> source;
        // This one lives on the stack, so the copy has to be a new object: storing its address
        // would make the record delete a local.
        QVFaceTaperInfo kept(QVFace(6), 0.5, 0);
        source.Append(nullptr);
        source.Append(&kept);
        taper.CopyFaceTaperInfos(source);
        // One owned record plus one copy gives 2: copying appends to what is there, and the null
        // adds no entry.
        ASSERT_EQ(taper.GetFaceTaperInfos()->GetCount(), 2);
        QVFaceTaperInfo* copy = (*taper.GetFaceTaperInfos())[1];
        EXPECT_NE(copy, &kept);
        EXPECT_EQ(copy->GetFace().GetTag(), 6);
        EXPECT_EQ(copy->GetTaperAngle(), 0.5);
        EXPECT_EQ(copy->IsMeasured(), 0);
        EXPECT_EQ(kept.GetTaperAngle(), 0.5);
    }  // the record deletes its two records once each (the sanitizer run checks it)
    QVFaceTaperInfo none;
    EXPECT_EQ(none.GetFace().GetTag(), 0);
    EXPECT_EQ(none.GetTaperAngle(), 0.0);
}
