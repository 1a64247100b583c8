// Plain hole chains and grooves into machining features: which chains are mapped, the wider-hole
// flags, the relations between chain features and grooves, and the lifetime of what is mapped.
#include <gtest/gtest.h>

#include <vector>

#include "containers/AQVList.h"
#include "containers/CMfgPtrList.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/CMfgHoleGrooveFeature.h"
#include "featuremodel/QVHoleRecords.h"
#include "holes/chains/ChainTestHoles.h"
#include "holes/mapping/CMfgHoleMapper.h"

using chaintest::AlongZ;
using chaintest::HoleLayout;
using chaintest::Pool;

namespace {

// A feature that is null or of another kind fails the cast, so the list stays empty and an empty
// vector comes back. Callers therefore check the size before they index into it.
std::vector<CMfgHoleFeature*> MembersOfChainFeature(CMfgFeature* feature) {
    std::vector<CMfgHoleFeature*> out;
    CMfgPtrList members;
    if (auto* chain = dynamic_cast<CMfgHoleChain*>(feature)) chain->GetHoleFeatures(members);
    // GetNext moves pos on before the entry is used. An entry that is no hole feature becomes a
    // null element, so the size still matches the list's count.
    for (CMfgPtrList::POSITION pos = members.GetHeadPosition(); pos;)
        out.push_back(dynamic_cast<CMfgHoleFeature*>(static_cast<CMfgFeature*>(members.GetNext(pos))));
    return out;
}

// Returns -1 when the child has no such parent. That keeps "not related" apart from relation 0,
// which is what a groove feature has to its holding chain.
int ParentRelationOf(CMfgFeature* child, CMfgFeature* parent) {
    int relation = -1;
    if (!child->GetParentRelation(parent, relation)) return -1;
    return relation;
}

// Looks from the parent's side, while ParentRelationOf looks from the child's. The tests check
// both because a relation has to be entered at both ends.
int HasChild(CMfgFeature* parent, CMfgFeature* child) {
    CMfgPtrList children;
    parent->GetChildFeatures(children);
    return children.Find(child) ? 1 : 0;
}

// The chains a test maps; the features made own them afterwards, so the pool lets them go.
struct MappedChains {
    // Owns the chains and holes until Map hands the mapped ones over. What stays unmapped is still
    // the pool's to delete.
    Pool pool;
    CMfgHoleMapper mapper;
    CMfgHoleChainFeatureMap map;
    AQVList<QVHoleChain*> chains, leftovers;

    // The chain is made in the pool first, so it has an owner even if it is never mapped. An empty
    // hole list is allowed and gives a chain without holes.
    QVHoleChain* Add(std::initializer_list<QVHoleFeature*> holes, int type) {
        QVHoleChain* chain = pool.Chain(holes);
        chain->chainType = type;
        chains.Add(chain);
        return chain;
    }
    // Maps and hands the chains and their holes over to the features.
    int Map() {
        const int result = mapper.MapSimpleHoleChains(chains, map, leftovers);
        for (int i = 0; i < chains.GetCount(); ++i) {
            CMfgFeature* f = nullptr;
            // A chain without a feature has no new owner, so it must stay in the pool. In the
            // first test the type 2 chain and the empty chain take this way out.
            if (!map.Lookup(chains[i], f)) continue;
            // The holes are forgotten one by one as well as the chain, because the pool keeps
            // track of both. Any left behind would be deleted twice, by the pool and with the
            // feature.
            for (int h = 0; h < chains[i]->GetHoleCount(); ++h) pool.Forget(chains[i]->holes[h]);
            pool.ForgetChain(chains[i]);
        }
        return result;
    }
    // The result stays null when the chain is not in the map, and the tests use that to show that
    // a chain was not mapped.
    CMfgFeature* FeatureOf(QVHoleChain* chain) {
        CMfgFeature* f = nullptr;
        map.Lookup(chain, f);
        return f;
    }
    // This body runs before the members are destroyed, so the mapper's list is still there to
    // walk. It is emptied after the deletes so that the mapper does not keep pointers to deleted
    // features.
    ~MappedChains() {
        CMfgPtrList& made = mapper.GetSimpleHoleChains();
        for (CMfgPtrList::POSITION pos = made.GetHeadPosition(); pos;) delete static_cast<CMfgFeature*>(made.GetNext(pos));
        made.RemoveAll();
    }
};

// Three chains go in and one feature comes out: type 1 is mapped, type 2 is handed back in the
// leftovers, and the chain without holes appears in neither place.
TEST(HoleChainMapping, ChainsBecomeChainFeaturesExceptDoubleBlindAndEmptyChains) {
    MappedChains m;
    QVHoleChain* blind = m.Add({m.pool.Hole(AlongZ(0, 4, 1)), m.pool.Hole(AlongZ(4, 6, 2))}, 1);
    QVHoleChain* doubleBlind = m.Add({m.pool.Hole(AlongZ(10, 12, 1))}, 2);
    QVHoleChain* empty = m.Add({}, 3);
    EXPECT_EQ(m.Map(), 1);
    ASSERT_EQ(m.mapper.GetSimpleHoleChains().GetCount(), 1);
    CMfgFeature* f = m.FeatureOf(blind);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetType(), 2);
    EXPECT_EQ(f->GetCategory(), 0);
    EXPECT_EQ(dynamic_cast<CMfgHoleChain*>(f)->GetHoleChain(), blind);
    const std::vector<CMfgHoleFeature*> members = MembersOfChainFeature(f);
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0]->GetHoleFeature(), blind->holes[0]);
    // The link has to run both ways: the chain feature lists its members, and each member names
    // the chain feature as its parent.
    EXPECT_EQ(members[0]->GetParentChain(), f);
    EXPECT_EQ(m.FeatureOf(doubleBlind), nullptr);
    EXPECT_EQ(m.FeatureOf(empty), nullptr);
    ASSERT_EQ(m.leftovers.GetCount(), 1);
    EXPECT_EQ(m.leftovers[0], doubleBlind);

    // Nothing mappable: 0.
    MappedChains none;
    // A second set of mapper, map and lists is used, so nothing mapped above can count towards
    // this result.
    none.Add({none.pool.Hole(AlongZ(0, 1, 1))}, 2);
    EXPECT_EQ(none.Map(), 0);
}

// The flag compares a later hole with the radius at the first hole's second end. In the bore chain
// 5 is more than 2.5, so the second member gets 1; in the plain chain 2 is not more than 2, so it
// stays 0.
TEST(HoleChainMapping, StepsWiderThanTheFirstHolesSecondEndAreFlagged) {
    MappedChains m;
    // A counterbore read from the bottom: r 2.5 through, then an r 5 bore; and a plain chain of
    // two pieces of one radius.
    QVHoleChain* bore = m.Add({m.pool.Hole(AlongZ(0, 15, 2.5)), m.pool.Hole(AlongZ(15, 20, 5))}, 3);
    QVHoleChain* plain = m.Add({m.pool.Hole(AlongZ(0, 8, 2)), m.pool.Hole(AlongZ(8, 16, 2))}, 3);
    m.Map();
    const std::vector<CMfgHoleFeature*> b = MembersOfChainFeature(m.FeatureOf(bore));
    const std::vector<CMfgHoleFeature*> p = MembersOfChainFeature(m.FeatureOf(plain));
    ASSERT_EQ(b.size(), 2u);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(b[0]->GetWiderFlag(), 0);
    EXPECT_EQ(b[1]->GetWiderFlag(), 1);
    EXPECT_EQ(p[0]->GetWiderFlag(), 0);
    EXPECT_EQ(p[1]->GetWiderFlag(), 0);
}

// A chain whose hole ends on another chain's hole becomes the child of that chain. The relation is
// 1 for a plain ending and 2 when the ending hole's end faces include a bottom face of the other
// hole.
TEST(HoleChainMapping, ChainsEndingOnOthersBecomeTheirChildren) {
    struct Case {
        const char* name;
        bool sharesBottomFace;
        int relation;
    } cases[] = {{"ends on the other chain", false, 1}, {"ends on its bottom face", true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MappedChains m;
        HoleLayout boreSpec = AlongZ(0, 20, 5);
        // End 1 is the high end of a hole made by AlongZ, so face 70 closes the bore at z 20. The
        // cross hole's end 2 lies at the same height, which is why its end2Faces get the shared
        // face.
        boreSpec.end1BottomFaces = {70};
        QVHoleFeature* boreHole = m.pool.Hole(boreSpec);
        HoleLayout crossSpec = AlongZ(20, 30, 2);
        if (c.sharesBottomFace) crossSpec.end2Faces = {70};
        QVHoleFeature* crossHole = m.pool.Hole(crossSpec);
        QVHoleFeature* besideHole = m.pool.Hole(AlongZ(40, 44, 1));
        // The ending is entered on both holes, as is the adjacency below, so the relations can be
        // found from either side.
        crossHole->AddEndsOn(boreHole);
        boreHole->AddEndedOnBy(crossHole);
        crossHole->AddAdjacentHole(besideHole);
        besideHole->AddAdjacentHole(crossHole);
        QVHoleChain* bore = m.Add({boreHole}, 3);
        QVHoleChain* cross = m.Add({crossHole}, 1);
        QVHoleChain* beside = m.Add({besideHole}, 1);
        m.Map();
        // A copy is passed, so the fixture's own list of chains stays as it was whatever the call
        // does to its argument.
        AQVList<QVHoleChain*> related(m.chains);
        EXPECT_EQ(m.mapper.SetChainRelations(related, m.map), 1);
        CMfgFeature* fb = m.FeatureOf(bore);
        CMfgFeature* fc = m.FeatureOf(cross);
        CMfgFeature* fs = m.FeatureOf(beside);
        EXPECT_EQ(ParentRelationOf(fc, fb), c.relation);
        EXPECT_TRUE(HasChild(fb, fc));
        // The relation has one direction. If the bore were also a child of the cross chain, the
        // two features would form a cycle.
        EXPECT_EQ(ParentRelationOf(fb, fc), -1);
        CMfgPtrList interacting;
        fs->GetInteractingFeatures(interacting);
        // Holes that are merely adjacent make their features interacting ones, without a parent
        // and child.
        EXPECT_TRUE(interacting.Find(fc));
    }
}

TEST(HoleChainMapping, GroovesRelateOnlyToMappedChainsAndForgetTheirChainsGroove) {
    MappedChains m;
    QVHoleChain* holder = m.Add({m.pool.Hole(AlongZ(0, 20, 4))}, 3);
    // This chain is made straight in the pool and never added to the chains to map, so it has no
    // entry in the map when the groove asks for it.
    QVHoleChain* unmapped = m.pool.Chain({m.pool.Hole(AlongZ(30, 32, 2))});
    auto* groove = new QVHoleGrooveFeature;
    groove->AddHoldingChain(holder);
    groove->AddEndingChain(unmapped);
    AQVList<QVHoleGrooveFeature*> grooves;
    grooves.Add(groove);
    // The chain lists the groove too, and through this entry the groove is deleted together with
    // its chain further down.
    holder->grooves.Add(groove);
    m.Map();

    CMfgPtrList out;
    AQVList<QVHoleGrooveFeature*> none;
    // An empty list of grooves gives 0 and adds nothing, so the count of 1 checked below comes
    // from the second call alone.
    EXPECT_EQ(m.mapper.MapHoleGrooves(none, m.map, out), 0);
    EXPECT_EQ(m.mapper.MapHoleGrooves(grooves, m.map, out), 1);
    ASSERT_EQ(out.GetCount(), 1);
    CMfgPtrList::POSITION first = out.GetHeadPosition();
    auto* grooveFeature = dynamic_cast<CMfgHoleGrooveFeature*>(static_cast<CMfgFeature*>(out.GetNext(first)));
    ASSERT_NE(grooveFeature, nullptr);
    EXPECT_EQ(grooveFeature->GetType(), 55);
    EXPECT_EQ(grooveFeature->GetHoleGroove(), groove);
    CMfgFeature* chainFeature = m.FeatureOf(holder);
    EXPECT_EQ(ParentRelationOf(grooveFeature, chainFeature), 0);
    EXPECT_TRUE(HasChild(chainFeature, grooveFeature));
    CMfgPtrList children;
    grooveFeature->GetChildFeatures(children);
    EXPECT_EQ(children.GetCount(), 0) << "the ending chain has no feature";

    // The chain feature goes first: it deletes its chain with the groove; the groove feature must
    // not keep the deleted groove.
    m.mapper.GetSimpleHoleChains().RemoveAll();
    delete chainFeature;
    EXPECT_EQ(grooveFeature->GetHoleGroove(), nullptr);
    AQVList<int> faces;
    // With its groove gone the feature must still answer: it gives an empty list of faces instead
    // of reading the deleted groove.
    grooveFeature->GetFaces(faces);
    EXPECT_EQ(faces.GetCount(), 0);
    // The groove feature was put in the test's own list and not in the mapper's, so the test has
    // to delete it.
    delete grooveFeature;
}

TEST(HoleChainMapping, LeftoverChainsGoWithTheirHoles) {
    Pool pool;
    CMfgHoleMapper mapper;
    QVHoleFeature* a = pool.Hole(AlongZ(0, 2, 1));
    QVHoleFeature* b = pool.Hole(AlongZ(2, 4, 1));
    QVHoleChain* chain = pool.Chain({a, b});
    AQVList<QVHoleChain*> leftovers;
    leftovers.Add(chain);
    // A null entry must be skipped, and it must not keep the list from ending up empty.
    leftovers.Add(nullptr);
    // The mapper deletes both holes and the chain, so the pool has to let go of them first or it
    // would delete them a second time.
    pool.Forget(a);
    pool.Forget(b);
    pool.ForgetChain(chain);
    mapper.DeleteChainsAndHoles(leftovers);
    EXPECT_EQ(leftovers.GetCount(), 0);
}

}  // namespace
