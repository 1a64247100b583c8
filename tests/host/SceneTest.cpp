// The scene and its display entities without OpenGL: factories and identifiers, draw lists and
// deletion, pick names kept per scene, the view volume, lights and the resolution of pick hits.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <vector>

#include "host/CKIVUSelection.h"
#include "host/kvuEntity.h"
#include "host/kvuScene.h"

namespace {

// One smooth triangle: three (position, normal) pairs.
std::vector<double> SmoothTriangle(double z) {
    return {0, 0, z, 0, 0, 1, 1, 0, z, 0, 0, 1, 0, 1, z, 0, 0, 1};
}

// A smooth body with one face of one edge, registered and in the base list, the way the add-on
// renders a solid.
void RenderSolid(kvuScene& scene, long long body, long long face, long long edge) {
    const std::vector<double> tri = SmoothTriangle(0);
    const double line[6] = {0, 0, 0, 1, 0, 0};
    scene.CreateSmoothBody(body, nullptr);
    scene.CreateSmoothFace(face, static_cast<int>(tri.size()), tri.data(), nullptr);
    scene.CreateEdge(edge, 6, line, nullptr);
    ASSERT_EQ(scene.AttachChild(face, edge), 1);
    ASSERT_EQ(scene.AttachChild(body, face), 1);
    ASSERT_EQ(scene.AddToBaseListById(body), 1);
}

TEST(Scene, IdentifiersFindTheLatestEntityAndZeroFindsNone) {
    kvuScene scene;
    IKIVUEnt* unnamed = scene.CreateFace(0, 0, nullptr, nullptr);
    EXPECT_EQ(scene.FindEntity(0), nullptr);
    IKIVUEnt* first = scene.CreateEdge(7, 0, nullptr, nullptr);
    IKIVUEnt* second = scene.CreateEdge(7, 0, nullptr, nullptr);
    EXPECT_EQ(scene.FindEntity(7), second);
    // The replaced entity going away must not take the identifier of its successor with it.
    delete first;
    EXPECT_EQ(scene.FindEntity(7), second);
    delete second;
    EXPECT_EQ(scene.FindEntity(7), nullptr);
    delete unnamed;
    EXPECT_EQ(scene.PickNameCount(), 0u);
}

TEST(Scene, FactoriesReadWholeTrianglesAndCopyTheMaterial) {
    kvuScene scene;
    std::vector<double> values(35, 0.5);
    struct Case {
        int count;
        bool smooth;
        std::size_t triangles;
    } cases[] = {{30, false, 2}, {35, true, 1}, {11, false, 0}, {0, true, 0}, {36, true, 2}};
    for (const Case& c : cases) {
        std::vector<double> v(static_cast<std::size_t>(c.count), 0.5);
        if (c.smooth) {
            auto* f = static_cast<kvuSmthFace*>(scene.CreateSmoothFace(1, c.count, v.data(), nullptr));
            EXPECT_EQ(f->m_triangles.size(), c.triangles) << c.count;
            scene.DeleteEntity(f);
        } else {
            auto* f = static_cast<kvuFace*>(scene.CreateFace(1, c.count, v.data(), nullptr));
            EXPECT_EQ(f->m_triangles.size(), c.triangles) << c.count;
            scene.DeleteEntity(f);
        }
    }
    kvuMaterial red;
    const float rgba[4] = {1, 0, 0, 1};
    red.SetColor(rgba);
    auto* edge = static_cast<kvuContainer*>(scene.CreateEdge(2, 0, nullptr, &red));
    red.m_color[1] = 1.0f; // the entity keeps its own copy
    EXPECT_EQ(edge->GetMaterial().m_color[1], 0.0f);
    auto* grey = static_cast<kvuContainer*>(scene.CreateEdge(3, 0, nullptr, nullptr));
    EXPECT_FLOAT_EQ(grey->GetMaterial().m_color[0], 0.48f);
    auto* group = static_cast<kvuContainer*>(scene.CreateGroup(4, 0, nullptr, nullptr));
    EXPECT_EQ(group->GetOwnMaterial(), 1);
    scene.DeleteEntity(edge);
    scene.DeleteEntity(grey);
    scene.DeleteEntity(group);
}

TEST(Scene, ListsAndDeletionLeaveNoDanglingEntries) {
    kvuScene scene;
    RenderSolid(scene, 100, 101, 102);
    IKIVUEnt* body = scene.FindEntity(100);
    EXPECT_EQ(scene.AddToBaseList(body), 1);
    EXPECT_EQ(scene.BaseList().size(), 1u);
    IKIVUEnt* face = scene.FindEntity(101);
    IKIVUEnt* members[] = {face};
    IKIVUEnt* group = scene.CreateGroup(9, 1, members, nullptr);
    EXPECT_EQ(scene.AddToAuxList(group), 1);
    EXPECT_EQ(scene.AddToAuxList(group), 1);
    EXPECT_EQ(scene.AuxList().size(), 2u);
    EXPECT_EQ(scene.AddToBaseList(nullptr), 0);
    EXPECT_EQ(scene.AddToGroup(100, 1, members), 0); // not a group
    EXPECT_EQ(scene.AttachChild(100, 555), 0);

    // Dropping the face lets the smooth body and the group go of it, and forgets its edge too.
    EXPECT_EQ(scene.DeleteEntityById(101, 1), 1);
    EXPECT_TRUE(static_cast<kvuSmthBody*>(body)->Children().empty());
    EXPECT_EQ(group->GetMemberAt(0), nullptr);
    EXPECT_EQ(scene.FindEntity(101), nullptr);
    EXPECT_EQ(scene.FindEntity(102), nullptr);
    EXPECT_EQ(scene.DeleteEntityById(101, 1), 0);

    // A group listed twice is deleted once (a double delete would crash here under the sanitizers).
    EXPECT_EQ(scene.DeleteAllEntities(1, 1), 1);
    EXPECT_TRUE(scene.BaseList().empty());
    EXPECT_TRUE(scene.AuxList().empty());
    EXPECT_EQ(scene.IdCount(), 0u);
    EXPECT_EQ(scene.PickNameCount(), 0u);
}

TEST(Scene, EntitiesKeepTheirPickNamesAndIdentifiersInTheirOwnScene) {
    kvuScene a;
    kvuScene b;
    RenderSolid(a, 1, 2, 3);
    RenderSolid(b, 1, 2, 3);
    auto* faceA = static_cast<kvuContainer*>(a.FindEntity(2));
    auto* faceB = static_cast<kvuContainer*>(b.FindEntity(2));
    EXPECT_EQ(faceA->GetOwnerScene(), &a);
    EXPECT_EQ(a.FindByPickName(faceA->GetPickName()), faceA);
    EXPECT_EQ(b.FindByPickName(faceB->GetPickName()), faceB);
    // Names count up from 1 in each scene.
    EXPECT_EQ(faceA->GetPickName(), faceB->GetPickName());
    const std::size_t namesA = a.PickNameCount();
    const std::size_t idsA = a.IdCount();
    b.DeleteAllEntities(1, 1);
    EXPECT_EQ(a.PickNameCount(), namesA);
    EXPECT_EQ(a.IdCount(), idsA);
    EXPECT_EQ(a.FindEntity(2), faceA);
    EXPECT_EQ(a.FindByPickName(faceA->GetPickName()), faceA);
    EXPECT_EQ(b.PickNameCount(), 0u);
}

TEST(Scene, ViewVolumeStartsAtTheFirstBoxAndGrows) {
    kvuScene scene;
    scene.ExtendViewVolume(1, 2, 3, 4, 5, 6);
    double v[6];
    scene.GetViewVolume(v);
    EXPECT_EQ(std::vector<double>(v, v + 6), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    scene.ExtendViewVolume(0, 1.5, 3.5, 9, -1, 5);
    scene.GetViewVolume(v);
    EXPECT_EQ(std::vector<double>(v, v + 6), (std::vector<double>{0, 2, 3, 9, -1, 6}));
}

TEST(Scene, EightLightsAtMost) {
    kvuScene scene;
    std::vector<kvuLight*> lights;
    for (int i = 0; i < 8; ++i) {
        lights.push_back(scene.AddLight());
        ASSERT_NE(lights.back(), nullptr);
        EXPECT_EQ(lights.back()->number, 0x4000u + static_cast<unsigned>(i));
    }
    EXPECT_EQ(scene.AddLight(), nullptr);
    EXPECT_EQ(scene.RemoveLight(lights[2]), 1);
    kvuLight* again = scene.AddLight();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->number, 0x4002u);
}

// Fills the scene's selection buffer with hit records (one name each) and resolves them.
IKIVUEnt* Resolve(kvuScene& scene, const std::vector<std::pair<kvuContainer*, std::uint32_t>>& hits, int prefer,
                  int* count = nullptr) {
    std::uint32_t* buffer = scene.SelectionBuffer();
    std::size_t at = 0;
    for (const auto& [entity, depth] : hits) {
        buffer[at++] = 1;
        buffer[at++] = depth;
        buffer[at++] = depth;
        buffer[at++] = entity->GetPickName();
    }
    std::vector<IKIVUEnt*> result;
    const int n = scene.ProcessHits(static_cast<int>(hits.size()), result, prefer);
    if (count)
        *count = n;
    return result.empty() ? nullptr : result.front();
}

TEST(Scene, HitsPreferTheNearerEntityAndEdgesAtNearlyTheSameDepth) {
    kvuScene scene;
    RenderSolid(scene, 1, 2, 3);
    auto* face = static_cast<kvuContainer*>(scene.FindEntity(2));
    auto* edge = static_cast<kvuContainer*>(scene.FindEntity(3));
    auto* vertex = static_cast<kvuContainer*>(scene.CreateVertex(4, nullptr, nullptr));
    const std::uint32_t d = 1000000000u;
    struct Case {
        std::uint32_t faceDepth, edgeDepth;
        int prefer;
        kvuContainer* expected;
    } cases[] = {
        {d, d + d / 1000, 0, edge},     // within half a percent: the edge
        {d, d + d / 100, 0, face},      // the face is clearly nearer
        {d + d / 100, d, 0, edge},      // the edge is clearly nearer
        {d, d + d / 100, 1, edge},      // kinds preferred whatever the depth
    };
    for (const Case& c : cases)
        EXPECT_EQ(Resolve(scene, {{face, c.faceDepth}, {edge, c.edgeDepth}}, c.prefer), c.expected)
            << c.faceDepth << " " << c.edgeDepth;
    EXPECT_EQ(Resolve(scene, {{face, d}, {vertex, d}, {edge, d}}, 0), vertex);
    // Same kind: the nearer of two faces.
    const std::vector<double> tri = SmoothTriangle(1);
    auto* other = static_cast<kvuContainer*>(scene.CreateSmoothFace(5, 18, tri.data(), nullptr));
    EXPECT_EQ(Resolve(scene, {{face, d}, {other, d - 5}}, 0), other);

    // The filter keeps what does not match out of the result but the hits are still counted.
    scene.SetPickFilter(4);
    int count = 0;
    EXPECT_EQ(Resolve(scene, {{face, d}, {other, d + d / 10}}, 0, &count), nullptr);
    EXPECT_EQ(count, 2);
    scene.SetPickFilter(3);
    EXPECT_EQ(Resolve(scene, {{face, d}}, 0), face);
    std::vector<IKIVUEnt*> none;
    EXPECT_EQ(scene.ProcessHits(0, none, 0), 0);
    scene.DeleteEntity(vertex);
    scene.DeleteEntity(other);
}

TEST(Scene, DroppedEntitiesLeaveTheSelection) {
    kvuScene scene;
    CKIVUSelection selection;
    scene.m_onSelectionInvalid = [&selection] { selection.Clear(3); };
    RenderSolid(scene, 1, 2, 3);
    auto* face = static_cast<kvuContainer*>(scene.FindEntity(2));
    selection.Pick(face, false, 3);
    EXPECT_EQ(face->IsHighlighted(), 1);
    EXPECT_EQ(scene.DeleteEntityById(1, 1), 1);
    EXPECT_TRUE(selection.Entities().empty());
}

TEST(Selection, ClicksReplaceOrToggle) {
    kvuScene scene;
    auto* a = static_cast<kvuContainer*>(scene.CreateEdge(1, 0, nullptr, nullptr));
    auto* b = static_cast<kvuContainer*>(scene.CreateEdge(2, 0, nullptr, nullptr));
    CKIVUSelection s;
    s.Pick(a, false, 3);
    s.Pick(b, false, 3);
    EXPECT_EQ(s.Entities(), (std::vector<kvuContainer*>{b}));
    EXPECT_EQ(a->IsHighlighted(), 0);
    s.Pick(a, true, 3);
    EXPECT_EQ(s.Entities(), (std::vector<kvuContainer*>{b, a}));
    s.Pick(b, true, 3);
    EXPECT_EQ(s.Entities(), (std::vector<kvuContainer*>{a}));
    EXPECT_EQ(b->IsHighlighted(), 0);
    s.m_multiple = 1;
    s.Pick(b, false, 3);
    EXPECT_EQ(s.Entities().size(), 2u);
    // While two are selected a plain click toggles too.
    s.m_multiple = 0;
    s.Pick(b, false, 3);
    EXPECT_EQ(s.Entities(), (std::vector<kvuContainer*>{a}));
    s.Pick(b, false, 3);
    EXPECT_EQ(s.Entities(), (std::vector<kvuContainer*>{b}));
    s.Clear(3);
    EXPECT_EQ(a->IsHighlighted() + b->IsHighlighted(), 0);
    scene.DeleteEntity(a);
    scene.DeleteEntity(b);
}

} // namespace

namespace {

// A smooth-face value run: each vertex as point then normal (the normals do not matter here).
std::vector<double> PlaneTestTriangles(std::initializer_list<std::array<double, 9>> triangles) {
    std::vector<double> values;
    for (const auto& t : triangles)
        for (int k = 0; k < 3; ++k) {
            values.insert(values.end(), {t[3 * k], t[3 * k + 1], t[3 * k + 2]});
            values.insert(values.end(), {0.0, 0.0, 1.0});
        }
    return values;
}

} // namespace

TEST(Scene, SmoothFacePlaneAcceptsEitherWindingAndRefusesABend) {
    kvuScene scene;
    struct Case {
        const char* name;
        std::vector<double> values;
        int planar;
    } cases[] = {
        {"one triangle", PlaneTestTriangles({{1, 0, 0, 0, 0, 0, 0, 1, 0}}), 1},
        {"opposite windings", PlaneTestTriangles({{1, 0, 0, 0, 0, 0, 0, 1, 0}, {1, 1, 0, 0, 1, 0, 1, 0, 0}}), 1},
        {"bent", PlaneTestTriangles({{1, 0, 0, 0, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 0, 0, 0, 0, 1}}), 0},
        {"no triangles", {}, 1},
    };
    for (const Case& c : cases) {
        auto* face = static_cast<kvuSmthFace*>(
            scene.CreateSmoothFace(1, static_cast<int>(c.values.size()), c.values.data(), nullptr));
        double n[3] = {9, 9, 9}, u[3] = {7, 7, 7}, p[3] = {5, 5, 5};
        EXPECT_EQ(face->GetPlane(n, u, p), c.planar) << c.name;
        if (c.values.empty()) {
            EXPECT_EQ(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 0.0);
            EXPECT_EQ(u[0], 7.0) << "no direction is given out";
            EXPECT_EQ(p[0], 5.0) << "no point is given out";
        } else {
            // (p0 - p1) × (p2 - p1) normalised, the direction from p1 to p0, and p0.
            EXPECT_DOUBLE_EQ(n[2], 1.0) << c.name;
            EXPECT_DOUBLE_EQ(u[0], 1.0) << c.name;
            EXPECT_DOUBLE_EQ(p[0], 1.0) << c.name;
        }
        scene.DeleteEntity(face);
    }
}
