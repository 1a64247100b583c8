/*
 * Checks that a face diagnosis record takes ownership of the heap lists used as keys of its map,
 * and that clones and assigned records get lists of their own. One helper builds a list of face
 * tags, the other walks the map and turns it into plain vectors that can be compared. The test
 * then follows the lists through hand-over, cloning, deletion of the source, assignment and
 * self-assignment.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MIL/para/MDL/QVCodeCategory.h"
#include "featuremodel/QVFaceDiagnosisInfo.h"

namespace {

AQVList<int>* DiagnosisFaces(const std::vector<int>& tags) {
    auto* list = new AQVList<int>;
    for (int t : tags) list->Append(t);
    return list;
}

// With keys given, the list addresses are collected too, in the same order as the contents, so a
// test can tell shared lists from copied ones.
std::vector<std::vector<int>> DiagnosisLists(const QVFaceDiagnosisInfo& info, std::vector<const AQVList<int>*>* keys) {
    std::vector<std::vector<int>> lists;
    for (auto pos = info.GetGroups().GetStartPosition(); pos;) {
        AQVList<int>* faces = nullptr;
        QVCodeEntry entry{};
        info.GetGroups().GetNextAssoc(pos, faces, entry);
        if (keys) keys->push_back(faces);
        std::vector<int> tags;
        for (int i = 0; i < faces->GetCount(); ++i) tags.push_back((*faces)[i]);
        lists.push_back(tags);
    }
    return lists;
}

TEST(FaceDiagnosisInfo, TakesOverItsListsAndCopiesDeep) {
    QVFaceDiagnosisInfo::Groups map;
    AQVList<int>* planes = DiagnosisFaces({4, 7});
    map.SetAt(planes, CFL_REJECTION_CATEGORY.GetEntry(0));
    map.SetAt(DiagnosisFaces({9}), CFL_REJECTION_CATEGORY.GetEntry(5));
    auto* info = new QVFaceDiagnosisInfo;
    info->SetReasons(map);
    EXPECT_EQ(info->GetKind(), 0);
    std::vector<const AQVList<int>*> keys;
    EXPECT_EQ(DiagnosisLists(*info, &keys), (std::vector<std::vector<int>>{{4, 7}, {9}}));
    EXPECT_EQ(keys[0], planes);  // taken over, not copied

    std::unique_ptr<QVErrorInfo> clone(info->Clone());
    auto* copy = dynamic_cast<QVFaceDiagnosisInfo*>(clone.get());
    ASSERT_NE(copy, nullptr);
    std::vector<const AQVList<int>*> copyKeys;
    delete info;  // the clone keeps its own lists
    EXPECT_EQ(DiagnosisLists(*copy, &copyKeys), (std::vector<std::vector<int>>{{4, 7}, {9}}));
    // By now planes has been freed, so only its address is compared. The clone's lists were
    // allocated while it was still alive, so a deep copy cannot have the same address.
    EXPECT_NE(copyKeys[0], planes);

    QVFaceDiagnosisInfo assigned;
    assigned = *copy;
    QVFaceDiagnosisInfo& same = assigned;  // self-assignment through an alias, as the compiler accepts it
    assigned = same;                        // itself: nothing changes
    EXPECT_EQ(DiagnosisLists(assigned, nullptr), (std::vector<std::vector<int>>{{4, 7}, {9}}));
    // Handing back its own map keeps the lists alive.
    QVFaceDiagnosisInfo::Groups own;
    assigned.GetReasons(own);
    // The map handed in names the very lists the record already owns; freeing the old ones before
    // checking for that would leave dangling keys.
    assigned.SetReasons(own);
    EXPECT_EQ(DiagnosisLists(assigned, nullptr), (std::vector<std::vector<int>>{{4, 7}, {9}}));
    QVFaceDiagnosisInfo empty;
    EXPECT_EQ(empty.GetCount(), 0);
}

}  // namespace
