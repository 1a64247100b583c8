// Hole layers: grouping of related chains and their dependency order.
#include <gtest/gtest.h>

#include "holes/chains/ChainTestHoles.h"
#include "holes/chains/QVHoleChainBuilder.h"

using namespace chaintest;

namespace {

// Records the relation on both holes, so the two records agree whichever one the layering reads.
void EndsOn(QVHoleFeature* a, QVHoleFeature* b) {
    a->AddEndsOn(b);
    b->AddEndedOnBy(a);
}

// BuildLayers hands the layers to its caller. Clearing the list leaves no pointers to deleted
// layers; the chains stay with the pool.
void DeleteLayers(AQVList<QVHoleLayer*>& layers) {
    for (int i = 0; i < layers.GetCount(); ++i) delete layers[i];
    layers.RemoveAll();
}

}  // namespace

TEST(HoleLayers, EmptyChainListGivesNoLayerAfterOneCountEvent) {
    EventRecorder events;
    AQVList<QVHoleChain*> chains;
    QVHoleChainBuilder builder;
    AQVList<QVHoleLayer*> layers = builder.BuildLayers(chains);
    EXPECT_EQ(0, layers.GetCount());
    ASSERT_EQ(1, events.Count(8));
    // The count event is sent even when there is nothing to group.
    ASSERT_EQ(1u, events.counts.size());
    EXPECT_EQ(0, events.counts[0]);
}

// The bore goes in first. As the pin ends on the cross hole and the cross hole on the bore, the
// layer has to come out as pin, cross, bore. The lone chain has no relation and gets a layer of
// its own.
TEST(HoleLayers, ChainsComeAfterEveryChainThatEndsOnThem) {
    Pool pool;
    QVHoleFeature* bore = pool.Hole(AlongZ(0, 10, 3));
    QVHoleFeature* cross = pool.Hole(AlongZ(20, 30, 1));
    QVHoleFeature* pin = pool.Hole(AlongZ(40, 50, 1));  // ends on the cross hole
    QVHoleFeature* lone = pool.Hole(AlongZ(60, 70, 1));
    EndsOn(cross, bore);
    EndsOn(pin, cross);
    QVHoleChain* boreChain = pool.Chain({bore});
    QVHoleChain* crossChain = pool.Chain({cross});
    QVHoleChain* pinChain = pool.Chain({pin});
    QVHoleChain* loneChain = pool.Chain({lone});
    AQVList<QVHoleChain*> chains;
    chains.Add(boreChain);
    chains.Add(loneChain);
    chains.Add(crossChain);
    chains.Add(pinChain);
    EventRecorder events;
    QVHoleChainBuilder builder;
    AQVList<QVHoleLayer*> layers = builder.BuildLayers(chains);
    // The chains are moved out of the input list into the layers.
    EXPECT_EQ(0, chains.GetCount());
    ASSERT_EQ(2, layers.GetCount());
    ASSERT_EQ(3, layers[0]->GetCount());
    EXPECT_EQ(pinChain, (*layers[0])[0]);
    EXPECT_EQ(crossChain, (*layers[0])[1]);
    EXPECT_EQ(boreChain, (*layers[0])[2]);
    ASSERT_EQ(1, layers[1]->GetCount());
    EXPECT_EQ(loneChain, (*layers[1])[0]);
    EXPECT_EQ(layers[0], boreChain->GetLayer());
    EXPECT_EQ(layers[1], loneChain->GetLayer());
    // Event 11 is sent once for each layer; the stopping test further down depends on that.
    EXPECT_EQ(2, events.Count(11));
    for (QVHoleChain* c : {boreChain, crossChain, pinChain, loneChain}) {
        // A value of this name must not be left on a chain once the layers are built.
        EXPECT_FALSE(c->HasValueList() && c->GetValueList()->FindValue("ChainDegree"));
    }
    DeleteLayers(layers);
}

// Each hole ends on the other, so no order can satisfy both. The layering has to finish all the
// same and place both chains, in the order of the input.
TEST(HoleLayers, CyclesKeepTheirOrderOfDiscovery) {
    Pool pool;
    QVHoleFeature* a = pool.Hole(AlongZ(0, 10, 1));
    QVHoleFeature* b = pool.Hole(AlongZ(20, 30, 1));
    EndsOn(a, b);
    EndsOn(b, a);
    QVHoleChain* ca = pool.Chain({a});
    QVHoleChain* cb = pool.Chain({b});
    AQVList<QVHoleChain*> chains;
    chains.Add(ca);
    chains.Add(cb);
    QVHoleChainBuilder builder;
    AQVList<QVHoleLayer*> layers = builder.BuildLayers(chains);
    ASSERT_EQ(1, layers.GetCount());
    ASSERT_EQ(2, layers[0]->GetCount());
    EXPECT_EQ(ca, (*layers[0])[0]);
    EXPECT_EQ(cb, (*layers[0])[1]);
    DeleteLayers(layers);
}

TEST(HoleLayers, RelationsInsideOneChainDoNotHoldItBack) {
    Pool pool;
    QVHoleFeature* a1 = pool.Hole(AlongZ(0, 5, 1));
    QVHoleFeature* a2 = pool.Hole(AlongZ(5, 10, 1));
    QVHoleFeature* b = pool.Hole(AlongZ(20, 30, 1));
    // Counted as a dependency, this would make chain A wait for itself.
    EndsOn(a2, a1);  // both in chain A
    EndsOn(b, a1);
    QVHoleFeature* orphan = pool.Hole(AlongZ(40, 50, 1));  // in no chain
    // The orphan has no chain that could come first, so this relation must not hold back b's
    // chain.
    EndsOn(orphan, b);
    QVHoleChain* ca = pool.Chain({a1, a2});
    QVHoleChain* cb = pool.Chain({b});
    AQVList<QVHoleChain*> chains;
    chains.Add(ca);
    chains.Add(cb);
    QVHoleChainBuilder builder;
    AQVList<QVHoleLayer*> layers = builder.BuildLayers(chains);
    ASSERT_EQ(1, layers.GetCount());
    ASSERT_EQ(2, layers[0]->GetCount());
    // b ends on a1, the one relation between the two chains, so B goes first although A was given
    // first.
    EXPECT_EQ(cb, (*layers[0])[0]);
    EXPECT_EQ(ca, (*layers[0])[1]);
    DeleteLayers(layers);
}

TEST(HoleLayers, SplitChainsStayInTheLayerOfTheirChain) {
    Pool pool;
    QVHoleChain* main = pool.Chain({pool.Hole(AlongZ(0, 10, 1))});
    QVHoleChain* other = pool.Chain({pool.Hole(AlongZ(20, 30, 1))});
    QVHoleChain* split = pool.Chain({pool.Hole(AlongZ(10, 12, 2))});
    AQVList<QVHoleChain*> linked;
    linked.Add(split);
    // No hole here ends on another, so this link alone pulls split into main's layer, past other,
    // which stood before it in the input.
    main->AddSplitChains(linked);
    AQVList<QVHoleChain*> chains;
    chains.Add(main);
    chains.Add(other);
    chains.Add(split);
    QVHoleChainBuilder builder;
    AQVList<QVHoleLayer*> layers = builder.BuildLayers(chains);
    ASSERT_EQ(2, layers.GetCount());
    ASSERT_EQ(2, layers[0]->GetCount());
    EXPECT_EQ(main, (*layers[0])[0]);
    EXPECT_EQ(split, (*layers[0])[1]);
    EXPECT_EQ(other, (*layers[1])[0]);
    DeleteLayers(layers);
}

TEST(HoleLayers, StoppedLayeringReleasesTheUnplacedChains) {
    Pool pool;
    QVHoleFeature* a = pool.Hole(AlongZ(0, 5, 1));
    QVHoleFeature* b = pool.Hole(AlongZ(20, 25, 1));
    AQVList<QVHoleFeature*> holes = HoleList({a, b});
    EventRecorder events;
    // The two holes are unrelated and need two layers, so stopping at the first layer event leaves
    // the second chain built but not placed.
    events.StopAt(11);
    QVHoleChainBuilder builder;
    AQVList<QVHoleLayer*> layers;
    // A stop still answers 1, and the layer made before it is handed over.
    ASSERT_EQ(1, builder.BuildChainsAndLayers(holes, layers));
    ASSERT_EQ(1, layers.GetCount());
    ASSERT_EQ(1, layers[0]->GetCount());
    QVHoleChain* placed = (*layers[0])[0];
    // The builder made this chain, so the pool has to take it over; the layer is deleted
    // separately.
    pool.Adopt(placed);
    EXPECT_EQ(placed, a->GetChain());
    // The second chain was in no result list: it is gone, and its hole does not name it.
    EXPECT_EQ(nullptr, b->GetChain());
    DeleteLayers(layers);
}

TEST(HoleLayers, LayerAssignmentPointsChainsAtTheLayer) {
    Pool pool;
    QVHoleChain* c1 = pool.Chain({pool.Hole(AlongZ(0, 5, 1))});
    QVHoleChain* c2 = pool.Chain({pool.Hole(AlongZ(10, 15, 1))});
    AQVList<QVHoleChain*> chains;
    chains.Add(c1);
    chains.Add(c2);
    QVHoleLayer layer;
    // Assigning a list also sets the back pointers of its chains, so the layer must stay in place
    // while they refer to it.
    layer = chains;
    EXPECT_EQ(2, layer.GetCount());
    EXPECT_EQ(&layer, c1->GetLayer());
    EXPECT_EQ(&layer, c2->GetLayer());
}
