// Deleting one display entity by its identifier: every body, face, group and copy that still
// lists the entity, or anything it owns, lets go of it first, so nothing is deleted twice and no
// member is left dangling (the sanitizers turn either into a failure here).
#include <gtest/gtest.h>

#include <vector>

#include "host/kvuEntity.h"
#include "host/kvuScene.h"

namespace {

std::vector<double> OwnershipTriangle() {
    return {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1};
}

// Compound body 1 holds plain body 2 and edge 5; body 2 holds face 3 owning edge 4.
// Group 9 (aux list) holds the face, the edge of the face and body 2; copy entity draws face 3.
struct OwnershipScene {
    kvuScene scene;
    IKIVUEnt* group = nullptr;
    IKIVUEnt* copy = nullptr;

    OwnershipScene() {
        const std::vector<double> tri = OwnershipTriangle();
        const double line[6] = {0, 0, 0, 1, 0, 0};
        scene.CreateCompBody(1, nullptr);
        scene.CreateBody(2, nullptr);
        scene.CreateFace(3, static_cast<int>(tri.size()), tri.data(), nullptr);
        scene.CreateEdge(4, 6, line, nullptr);
        scene.CreateEdge(5, 6, line, nullptr);
        EXPECT_EQ(scene.AttachChild(3, 4), 1);
        EXPECT_EQ(scene.AttachChild(2, 3), 1);
        EXPECT_EQ(scene.AttachChild(1, 2), 1);
        EXPECT_EQ(scene.AttachChild(1, 5), 1);
        EXPECT_EQ(scene.AddToBaseListById(1), 1);
        IKIVUEnt* members[] = {scene.FindEntity(3), scene.FindEntity(4), scene.FindEntity(2)};
        group = scene.CreateGroup(9, 3, members, nullptr);
        EXPECT_EQ(scene.AddToAuxList(group), 1);
        copy = scene.CreateCopyEntity(scene.FindEntity(3), nullptr);
        EXPECT_EQ(scene.AddToAuxList(copy), 1);
    }

    std::vector<IKIVUEnt*> Members() const {
        std::vector<IKIVUEnt*> out;
        for (int i = 0; IKIVUEnt* m = group->GetMemberAt(i); ++i)
            out.push_back(m);
        return out;
    }
};

TEST(EntityOwnership, DeletingByIdentifierReleasesTheEntityAndWhatItOwnsEverywhere) {
    struct Case {
        long long deleted;
        std::vector<long long> gone;      // identifiers no longer registered
        std::vector<long long> members;   // the group's members left, by identifier
        bool copyKeepsSource;
    };
    const Case cases[] = {
        {4, {4}, {3, 2}, true},          // an edge of a face inside a body inside a compound body
        {3, {3, 4}, {2}, false},         // a face of a plain body, with its edge
        {2, {2, 3, 4}, {}, false},       // a plain body held by a compound body and by the group
        {5, {5}, {3, 4, 2}, true},       // an edge of the compound body
        {1, {1, 2, 3, 4, 5}, {}, false}, // the listed compound body with everything below it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleted);
        OwnershipScene s;
        EXPECT_EQ(s.scene.DeleteEntityById(c.deleted, 1), 1);
        for (long long id : c.gone)
            EXPECT_EQ(s.scene.FindEntity(id), nullptr) << id;
        std::vector<long long> left;
        for (IKIVUEnt* m : s.Members())
            left.push_back(m->GetId());
        EXPECT_EQ(left, c.members);
        EXPECT_EQ(static_cast<kvuCopyEntity*>(s.copy)->m_source != nullptr, c.copyKeepsSource);
        // Drawing the survivors and deleting the rest touch only live entities.
        EXPECT_EQ(s.scene.DeleteAllEntities(1, 1), 1);
        EXPECT_EQ(s.scene.IdCount(), 0u);
    }
}

TEST(EntityOwnership, NestedGroupsLetGoOfADeletedBody) {
    OwnershipScene s;
    // The way the add-on nests them: a listed root group holding a feature group holding a body.
    IKIVUEnt* body = s.scene.FindEntity(2);
    IKIVUEnt* inner = s.scene.CreateGroup(20, 1, &body, nullptr);
    IKIVUEnt* root = s.scene.CreateGroup(21, 1, &inner, nullptr);
    IKIVUEnt* self = root;
    root->AddMembers(1, &self); // a group holding itself does not loop
    ASSERT_EQ(s.scene.AddToAuxList(root), 1);
    EXPECT_EQ(s.scene.DeleteEntityById(3, 1), 1); // the body's face
    EXPECT_TRUE(static_cast<kvuBody*>(body)->Children().empty());
    EXPECT_EQ(s.scene.DeleteEntityById(2, 1), 1);
    EXPECT_EQ(inner->GetMemberAt(0), nullptr);
    EXPECT_EQ(root->GetMemberAt(0), inner);
    EXPECT_EQ(s.scene.DeleteAllEntities(1, 1), 1);
    // The scene deletes its listed entities; its maker may delete the unlisted inner group before
    // the scene goes.
    EXPECT_EQ(s.scene.DeleteEntity(inner), 1);
}

TEST(EntityOwnership, TheSceneDeletesTheGroupsItMadeThatAreStillAlive) {
    // Groups on neither list, nested and holding the scene's faces, as the add-on's tree nodes keep
    // them; one deleted by its maker, one with the listed entities: the scene deletes the rest once
    // when it goes (a leak or a second delete fails the sanitizer run).
    OwnershipScene s;
    EXPECT_EQ(s.scene.GroupCount(), 1u);
    IKIVUEnt* face = s.scene.FindEntity(3);
    IKIVUEnt* chain = s.scene.CreateGroup(0, 1, &face, nullptr);
    IKIVUEnt* member = s.scene.CreateGroup(0, 1, &face, nullptr);
    IKIVUEnt* single = s.scene.CreateGroup(0, 0, nullptr, nullptr);
    IKIVUEnt* dropped = s.scene.CreateGroup(0, 1, &face, nullptr);
    chain->AddMembers(1, &member);
    single->AddMembers(1, &chain);
    EXPECT_EQ(s.scene.GroupCount(), 5u);
    EXPECT_EQ(s.scene.DeleteEntity(dropped), 1);
    EXPECT_EQ(s.scene.GroupCount(), 4u);
    // The listed group 9 goes with the lists.
    EXPECT_EQ(s.scene.DeleteAllEntities(1, 1), 1);
    EXPECT_EQ(s.scene.GroupCount(), 3u);
}

TEST(EntityOwnership, TheSceneDeletesBodiesThatOnlyAGroupHolds) {
    // A profile sheet drawn under a tree node: a smooth body with its face and edge, named only by
    // an unlisted group. After the lists are emptied they are still alive, and the scene deletes
    // each once when it goes (a leak or a second delete fails the sanitizer run).
    std::size_t alive = 0;
    {
        kvuScene scene;
        const std::vector<double> tri = OwnershipTriangle();
        const double line[6] = {0, 0, 0, 1, 0, 0};
        IKIVUEnt* sheet = scene.CreateSmoothBody(21, nullptr);
        scene.CreateSmoothFace(22, static_cast<int>(tri.size()), tri.data(), nullptr);
        scene.CreateEdge(23, 6, line, nullptr);
        EXPECT_EQ(scene.AttachChild(22, 23), 1);
        EXPECT_EQ(scene.AttachChild(21, 22), 1);
        IKIVUEnt* node = scene.CreateGroup(0, 1, &sheet, nullptr);
        IKIVUEnt* listed = scene.CreateBody(24, nullptr);
        ASSERT_EQ(scene.AddToBaseList(listed), 1);
        EXPECT_EQ(scene.DeleteAllEntities(1, 1), 1);
        ASSERT_NE(node, nullptr);
        alive = scene.LiveCount();
    }
    EXPECT_EQ(alive, 4u); // the group, the body, its face and the face's edge
}

TEST(EntityOwnership, AListedChildLeavesTheListsWithItsOwner) {
    OwnershipScene s;
    IKIVUEnt* face = s.scene.FindEntity(3);
    ASSERT_EQ(s.scene.AddToBaseList(face), 1);
    EXPECT_EQ(s.scene.DeleteEntityById(2, 1), 1);
    ASSERT_EQ(s.scene.BaseList().size(), 1u);
    EXPECT_EQ(s.scene.BaseList().front()->GetId(), 1);
    EXPECT_EQ(s.scene.DeleteAllEntities(1, 1), 1);
}

} // namespace
