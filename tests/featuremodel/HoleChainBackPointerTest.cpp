// A deleted hole chain leaves no hole naming it, whichever of the two is deleted first.
#include <gtest/gtest.h>

#include "featuremodel/QVHoleRecords.h"

namespace {

QVHoleChain* ChainOf(std::initializer_list<QVHoleFeature*> holes) {
    auto* chain = new QVHoleChain();
    AQVList<QVHoleFeature*> list;
    for (QVHoleFeature* h : holes) {
        list.Add(h);
        h->SetChain(chain);
    }
    chain->SetHoles(list);
    return chain;
}

}  // namespace

TEST(HoleChainBackPointers, DeletingAChainClearsItsHolesBackPointers) {
    auto* a = new QVHoleFeature();
    auto* b = new QVHoleFeature();
    QVHoleChain* chain = ChainOf({a, b});
    QVHoleChain* other = ChainOf({b});  // b is listed in both but belongs to the other one now
    AQVList<QVHoleChain*> chains;
    chains.Add(chain);
    EXPECT_TRUE(aqv_delete_hole_chains(chains).IsOk());
    EXPECT_EQ(nullptr, a->GetChain());
    EXPECT_EQ(other, b->GetChain());
    delete other;
    EXPECT_EQ(nullptr, b->GetChain());
    delete a;
    delete b;
}

TEST(HoleChainBackPointers, HolesDeletedBeforeTheirChainAreNotTouched) {
    auto* a = new QVHoleFeature();
    auto* b = new QVHoleFeature();
    QVHoleChain* chain = ChainOf({a, b});
    AQVList<QVHoleFeature*> holes;
    holes.Add(a);
    EXPECT_TRUE(aqv_delete_hole_features(holes).IsOk());
    delete chain;  // reaches only b, which is still alive
    EXPECT_EQ(nullptr, b->GetChain());
    QVHoleFeature copy(*b);
    QVHoleChain* second = ChainOf({&copy});
    delete second;
    EXPECT_EQ(nullptr, copy.GetChain());
    delete b;
}
