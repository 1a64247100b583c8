/*
 * Checks the feature container's listing, ownership, removal, insertion and set-up grouping with a
 * fake feature whose answers each test chooses. Tests hand heap features to the container and read
 * them back through its getters. Where ownership matters, a shared death counter is compared with
 * the number of objects made. A fake's member and island lists are reached through its virtual
 * collectors, so a test fills them before the call that reads them. The counter is declared ahead
 * of the container, because destructors still write to it while the container is torn down.
 */
#include <gtest/gtest.h>

#include "featuremodel/CMfgFeatureContainer.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgFeature.h"

namespace {

// A feature with a chosen type, direction, volume type, members and islands; counts deaths.
class FakeFeature : public CMfgFeature {
public:
    FakeFeature(int type, int* deaths = nullptr) : m_type(type), m_deaths(deaths) {}
    ~FakeFeature() override {
        if (m_deaths) ++*m_deaths;
        // Aggregates own their end and groove profile members, as the turn block does.
        if (m_type == 29)
            while (!members.IsEmpty()) {
                // Taking the head off shortens the list, so the loop ends. A member of another
                // type, such as the type 20 element in the block test, is only dropped here,
                // because the container deletes it.
                CMfgFeature* m = static_cast<CMfgFeature*>(members.RemoveHead());
                const int t = m->GetType();
                if (t == 22 || t == 23 || t == 25 || t == 26 || t == 27) delete m;
            }
    }
    int GetType() override { return m_type; }
    void GetFaces(AQVList<int>&) override {}
    // Without a direction it returns 0 and leaves the caller's array as it was.
    int GetDirection(double d[3]) override {
        if (!hasDirection) return 0;
        for (int i = 0; i < 3; ++i) d[i] = dir[i];
        return 1;
    }
    // Appends to whatever the caller's list already holds, but returns only the number of members
    // added here.
    int CollectAggregateMembers(CMfgPtrList& list) override {
        list.AddTailList(&members);
        return members.GetCount();
    }
    int CollectIslandFeatures(CMfgPtrList& list) override {
        list.AddTailList(&islands);
        return islands.GetCount();
    }
    int GetFeatureVolumeType() override { return volume; }

    bool hasDirection = false;
    double dir[3] = {0, 0, 0};
    int volume = 1;
    CMfgPtrList members, islands;

private:
    int m_type;
    int* m_deaths;
};

// The vector is stored as given, without being normalised, so tests can pass (0,0,1) and (0,0,2)
// to see whether length matters. The caller has to hand the new feature to an owner.
FakeFeature* Directed(int type, double x, double y, double z, int volume = 1) {
    FakeFeature* f = new FakeFeature(type);
    f->hasDirection = true;
    f->dir[0] = x;
    f->dir[1] = y;
    f->dir[2] = z;
    f->volume = volume;
    return f;
}

TEST(Container, CurrentAndAllFeaturesAndLookups) {
    CMfgFeatureContainer c;
    FakeFeature* a = new FakeFeature(4);
    FakeFeature* b = new FakeFeature(6);
    FakeFeature* d = new FakeFeature(4);
    c.AddFeature(a);
    // Clearing empties only the current list: a stays among all features, so later counts are 2
    // current (b and d) and 3 in total.
    c.ClearCurrent();
    c.AddFeature(b);
    c.AddFeature(d);
    CMfgPtrList current, all;
    EXPECT_EQ(c.GetCurrentFeatures(current), 2);
    EXPECT_EQ(c.GetAllFeatures(all), 3);
    // Indices run from 0 to 2 here; one step outside at either end gives null instead of failing.
    EXPECT_EQ(c.GetFeatureAt(-1), nullptr);
    EXPECT_EQ(c.GetFeatureAt(3), nullptr);
    EXPECT_EQ(c.GetFeatureAt(1), b);
    EXPECT_EQ(c.GetFeatureIndex(d), 2);
    EXPECT_EQ(c.GetFeatureIndex(nullptr), -1);
    CMfgPtrList pockets;
    EXPECT_EQ(c.GetFeaturesOfType(4, &pockets), 2);
    // The list is optional: with a null pointer the matches are only counted.
    EXPECT_EQ(c.GetFeaturesOfType(6, nullptr), 1);
}

TEST(Container, OwnsFeaturesOfEveryCategoryAndTheirConstituents) {
    int deaths = 0;
    {
        CMfgFeatureContainer c;
        for (int category : {0, 5, 8, 9, 12}) {
            FakeFeature* f = new FakeFeature(45, &deaths);
            f->SetCategory(category);
            // This list goes out of scope in each round while the constituent lives on, so
            // afterwards it is reachable only through the feature that lists it.
            CMfgPtrList parts;
            parts.AddTail(new FakeFeature(45, &deaths));
            f->AddConstituentFeatures(parts);
            c.AddFeature(f);
        }
        CMfgPtrList constituents;
        EXPECT_EQ(c.GetConstituentFeatures(constituents), 5);
    }
    // Five categories with one feature and one constituent each make ten objects, so a missed
    // category would give fewer than 10.
    EXPECT_EQ(deaths, 10);
}

// The end profile lists groove, element and g1, and groove lists g1 and g2. Opening both profiles
// gives g1, g2 and element, which is three members although g1 is met twice.
TEST(Container, TurnedMembersExpandAndBlockOwnedProfilesDieOnce) {
    int deaths = 0;
    {
        CMfgFeatureContainer c;
        FakeFeature* end = new FakeFeature(23, &deaths);
        FakeFeature* groove = new FakeFeature(26, &deaths);
        FakeFeature* g1 = new FakeFeature(24, &deaths);
        FakeFeature* g2 = new FakeFeature(24, &deaths);
        FakeFeature* element = new FakeFeature(20, &deaths);
        groove->members.AddTail(g1);
        groove->members.AddTail(g2);
        end->members.AddTail(groove);
        end->members.AddTail(element);
        end->members.AddTail(g1);
        end->SetCategory(5);
        c.AddFeature(end);
        CMfgPtrList turned;
        EXPECT_EQ(c.GetTurnedMembers(turned), 3);

        // A block whose end profile has no members of its own: the block deletes the profile.
        FakeFeature* block = new FakeFeature(29, &deaths);
        FakeFeature* lone = new FakeFeature(22, &deaths);
        FakeFeature* outer = new FakeFeature(20, &deaths);
        block->members.AddTail(lone);
        block->members.AddTail(outer);
        block->SetCategory(5);
        c.AddFeature(block);
        CMfgPtrList after;
        // The three members from before plus the block's two, lone and outer. With nothing to open
        // up, lone counts as a member itself.
        EXPECT_EQ(c.GetTurnedMembers(after), 5);
        EXPECT_EQ(c.CheckOwnershipLists(), "");
        // The end profile, the groove profile and its members are not deleted by the fake end
        // profile, so groove was never the container's: free it here.
        end->members.RemoveAll();
        delete groove;
    }
    // The eight are end, groove, g1, g2, element, block, lone and outer. Since g1 sits in two
    // lists and lone is held by the block as well, a second deletion of either would show up here
    // or crash.
    EXPECT_EQ(deaths, 8);
}

// Both profiles list themselves and each other, so an expansion that did not remember what it had
// opened would never finish. Only element is no profile, hence one turned member.
TEST(Container, ProfilesListingEachOtherOrThemselvesAreOpenedOnce) {
    int deaths = 0;
    {
        CMfgFeatureContainer c;
        FakeFeature* end = new FakeFeature(23, &deaths);
        FakeFeature* groove = new FakeFeature(26, &deaths);
        FakeFeature* element = new FakeFeature(20, &deaths);
        end->members.AddTail(end);
        end->members.AddTail(groove);
        groove->members.AddTail(end);
        groove->members.AddTail(groove);
        groove->members.AddTail(element);
        end->SetCategory(5);
        c.AddFeature(end);
        CMfgPtrList turned;
        // An assertion, not an expectation, because the next line reads the head of the list and
        // needs it to exist.
        ASSERT_EQ(c.GetTurnedMembers(turned), 1);
        EXPECT_EQ(turned.GetAt(turned.GetHeadPosition()), element);
    }
    // The end profile (listed), the element (a turned member) and the groove profile (opened up,
    // kept by the container) each die once.
    EXPECT_EQ(deaths, 3);
}

TEST(Container, RemoveFeatureDetachesAndDeletesOnlyUnlistedIslands) {
    int deaths = 0;
    CMfgFeatureContainer c;
    FakeFeature* pocket = new FakeFeature(4, &deaths);
    FakeFeature* listedIsland = new FakeFeature(8, &deaths);
    FakeFeature* island = new FakeFeature(8, &deaths);
    FakeFeature* parent = new FakeFeature(4, &deaths);
    pocket->islands.AddTail(listedIsland);
    // This island is never added to the container, so the pocket's island list is the only way to
    // it.
    pocket->islands.AddTail(island);
    pocket->AddParentFeature(parent, 1);
    parent->AddChildFeature(pocket);
    c.AddFeature(parent);
    c.AddFeature(pocket);
    c.AddFeature(listedIsland);
    c.RemoveFeature(pocket);
    // The pocket and the unlisted island die. The other island survives because the container
    // lists it as a feature of its own, which also leaves two features: parent and listedIsland.
    EXPECT_EQ(deaths, 2);
    CMfgPtrList children;
    EXPECT_EQ(parent->GetChildFeatures(children), 0);
    EXPECT_EQ(c.GetFeatureCount(), 2);
    c.RemoveFeature(nullptr);

    // A feature that is also a turned member stays alive there.
    FakeFeature* end = new FakeFeature(22, &deaths);
    FakeFeature* element = new FakeFeature(19, &deaths);
    end->members.AddTail(element);
    end->SetCategory(5);
    c.AddFeature(end);
    c.AddFeature(element);
    // The element is held twice, as a listed feature and as a member of the end profile. Removal
    // ends only the first, so the death count stays at 2.
    c.RemoveFeature(element);
    CMfgPtrList turned;
    EXPECT_EQ(c.GetTurnedMembers(turned), 1);
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(c.CheckOwnershipLists(), "");
}

// Features whose directions point the same way share a set-up whatever the vector's length, while
// the opposite direction opens a new one. The first set-up holds (0,0,1), (0,0,2) and the chained
// (0,0,5); the slot, the downward pocket and the two hole chains get one each, five in all.
TEST(Container, SetupsByDirection) {
    CMfgFeatureContainer c;
    c.AddFeature(Directed(4, 0, 0, 1));
    c.AddFeature(Directed(4, 0, 0, 2));
    c.AddFeature(Directed(6, 1, 0, 0));
    c.AddFeature(Directed(4, 0, 0, -1));
    c.AddFeature(Directed(8, 0, 1, 0, 2));  // a boss: no set-up
    c.AddFeature(Directed(40, 0, 1, 0));    // a chamfer-fillet chain: no set-up
    c.AddFeature(new CMfgHoleChain);
    c.AddFeature(new CMfgHoleChain);
    // Not added to the container: it is reached, and later freed, only through the slot's next
    // link.
    FakeFeature* chained = Directed(6, 0, 0, 5);
    c.GetFeatureAt(2)->SetNextFeature(chained);  // follows the slot
    AQVList<CMfgSetup*> setups;
    c.GetSetups(setups);
    ASSERT_EQ(setups.GetCount(), 5);
    EXPECT_EQ(setups[0]->GetFeatureCount(), 3);
    EXPECT_EQ(setups[1]->GetFeatureCount(), 1);
    EXPECT_EQ(setups[2]->GetFeatureCount(), 1);
    EXPECT_EQ(setups[3]->GetFeatureCount(), 1);
    EXPECT_EQ(setups[4]->GetFeatureCount(), 1);
    // The caller gives the set-ups back this way; the array comes back empty and can be used again
    // below.
    c.FreeSetups(setups);
    EXPECT_EQ(setups.GetCount(), 0);

    // A chain of next features that loops back behind its start (a -> b -> d -> b) puts each
    // feature into its set-up once.
    CMfgFeatureContainer loop;
    FakeFeature* a = Directed(4, 0, 0, 1);
    FakeFeature* b = Directed(4, 0, 0, 3);
    FakeFeature* d = Directed(6, 1, 0, 0);
    loop.AddFeature(a);
    a->SetNextFeature(b);
    b->SetNextFeature(d);
    d->SetNextFeature(b);
    loop.GetSetups(setups);
    ASSERT_EQ(setups.GetCount(), 2);
    // Here a and b point the same way and share the first set-up, while d has the second.
    // Following the link from d back to b must not count b again.
    EXPECT_EQ(setups[0]->GetFeatureCount(), 2);
    EXPECT_EQ(setups[1]->GetFeatureCount(), 1);
    loop.FreeSetups(setups);
    // The link is cut before the container goes, because deleting a feature also deletes the one
    // after it and b would be reached a second time.
    d->SetNextFeature(nullptr);  // a owns b and b owns d; the loop back is no ownership
}

TEST(Container, InsertionsTouchOnlyAllFeatures) {
    CMfgFeatureContainer c;
    FakeFeature* a = new FakeFeature(4);
    FakeFeature* b = new FakeFeature(4);
    FakeFeature* x = new FakeFeature(4);
    FakeFeature* y = new FakeFeature(4);
    FakeFeature* z = new FakeFeature(4);
    c.AddFeature(a);
    c.AddFeature(b);
    // The order grows from a b to a x b, then a y x b, and finally z a y x b. The current list
    // still holds only a and b, the two that came in through AddFeature.
    c.InsertFeatureBefore(x, b);
    c.InsertFeatureAfter(y, a);
    c.AddFeatureAtHead(z);
    EXPECT_EQ(c.GetFeatureIndex(z), 0);
    EXPECT_EQ(c.GetFeatureIndex(a), 1);
    EXPECT_EQ(c.GetFeatureIndex(y), 2);
    EXPECT_EQ(c.GetFeatureIndex(x), 3);
    CMfgPtrList current;
    EXPECT_EQ(c.GetCurrentFeatures(current), 2);
}

}  // namespace

#include "featuremodel/CMfgFilletFeature.h"

namespace {

// There is no expectation in the body: the container is destroyed at the end of each round, and
// the test passes if that works with the chain listed first and with the blend listed first.
TEST(Container, ChainAndItsMembersListedTogetherAreDeletedOnce) {
    // The post-processor's blends may reach the container beside the chain that owns them.
    for (bool chainFirst : {true, false}) {
        CMfgFeatureContainer c;
        CMfgCflChain* chain = new CMfgCflChain;
        CMfgFilletFeature* blend = new CMfgFilletFeature;
        blend->SetCategory(9);
        chain->SetCategory(9);
        CMfgPtrList members;
        members.AddTail(blend);
        chain->AddMemberFeatures(members);
        if (chainFirst) {
            c.AddFeature(chain);
            c.AddFeature(blend);
        } else {
            c.AddFeature(blend);
            c.AddFeature(chain);
        }
    }  // the address sanitizer reports a second deletion
}

}  // namespace
